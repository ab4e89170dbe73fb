#pragma once
// The distinct item texts of a filter list being built, each with its files.
// Texts equal ignoring case are one row, shown in the first spelling met. The
// build looks up one text per value of every file, so the table hashes the
// case-folded text cheaply and keeps the rows in one open-addressed table
// instead of a node per text.
#include "model/filters/filteritems.h"

#include <QString>
#include <QStringView>
#include <vector>

class TFilterRows {
public:
    struct TRow {
        QString Text;
        QString Folded;
        quint64 Hash = 0;
        THandleList Files;
    };

    // The row of `text`, added when no row has it yet.
    int RowOf(QStringView text);
    // Adds `file` to row `row` unless it is the row's last file already.
    void AddFile(int row, TNodeHandle file);
    std::vector<TRow>& Rows() { return FRows; }
    // Adds the rows of a table built from files that follow this table's:
    // each text joins the row of its text or becomes a new row, in order.
    void Append(TFilterRows&& other);

private:
    std::vector<TRow> FRows;
    std::vector<int> FSlots;   // row + 1; 0 is a free slot
    QString FFolded;           // scratch: the folded text being looked up
    int FLast = -1;            // the row found last: values repeat from file to file

    quint64 fold(QStringView text);
    void grow();
};
