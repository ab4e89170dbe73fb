#pragma once
// The names that count as placeholders in a conversion template: the date names
// and "File_Ext" first, then "%ID%" for every frame of the frame table, in its
// order. Lookups ignore case the way tag-model key lookups do.
#include <QSet>
#include <QString>
#include <QStringList>

class TFrameTable;

class TTemplateNames {
public:
    TTemplateNames() = default;
    // The names as given, each with its "%" signs ("%TIT2%").
    explicit TTemplateNames(const QStringList& names);
    // The six fixed names followed by the frames of `table`.
    static TTemplateNames FromFrameTable(const TFrameTable& table);
    // From the frame table in force (only the fixed names when there is none).
    static TTemplateNames FromCurrentFrameTable();

    const QStringList& Names() const { return FNames; }
    // True when "%" + key + "%" is one of the names, ignoring case.
    bool ContainsKey(QStringView key) const;

private:
    QStringList FNames;
    QSet<QString> FFolded;   // the names case-folded, for constant-time lookups
};

// The names that precede the frame names, in their order.
QStringList FixedTemplateNames();
