#pragma once
// The first-letter jump list of a filter list: one entry per run of items
// whose last TAB-separated part begins with the same letter (ignoring case),
// after the entry " すべて" for the top.
#include <QList>
#include <QString>
#include <QStringList>

struct TJumpEntry {
    QString Text;
    int Index = 0;   // the filter item the entry scrolls to
};

QList<TJumpEntry> BuildJumpEntries(const QStringList& itemTexts);

struct TJumpLayout {
    int Columns = 1;
    int Rows = 0;
};
// Columns and rows for `count` entries: columns are added while a column would hold more than 16 rows; the remainder then adds a row or a column.
TJumpLayout JumpListLayout(int count);
