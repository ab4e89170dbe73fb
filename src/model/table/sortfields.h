#pragma once
// What the row sort builds its keys from, without copying values: the typed
// sort field of a cell as a view into the stored value (or into a text built
// for it), and the number parsing of sort keys with a fast path for plain
// digits. Used by MakeSortKey and SortOrder only.
#include <QString>
#include <QStringView>

class TTagFrame;
struct TOptions;

struct TSortFieldView {
    bool Numeric = false;
    quint64 Number = 0;
    QStringView Text;     // a view into the value or into `storage`
    bool Empty = false;   // a text field without value: after every value
};

// The sort field of a cell of `frame` whose stored text is `value`. A text
// that differs from the value (an article moved to the end, a genre named) is
// built into `storage`, which must outlive the result.
TSortFieldView SortFieldOf(QStringView value, qint32 playLength, const TTagFrame& frame, int disc, int track,
                           int width, const TOptions& options, QString& storage);

// StrToIntBeforeSlash of a view.
int IntBeforeSlash(QStringView text, int def);
