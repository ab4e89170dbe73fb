#pragma once
// Helpers for grid tests: a grid without a window that counts its repaints.
#include "controls/vkgridmodel.h"

class TTestGrid : public TVkGridModel {
public:
    // 10 columns of 50 pixels and rows of 20 pixels in a 300 x 200 client area.
    explicit TTestGrid(int cols = 10, int rows = 20)
    {
        SetDefaultColWidth(50);
        SetDefaultRowHeight(20);
        SetColCount(cols);
        SetRowCount(rows);
        SetClientSize(300, 200);
        WMSize();
    }
    int Repaints = 0;
    void Repaint() override { ++Repaints; }
    // Fills every cell with "c,r".
    void Number()
    {
        for (int r = 0; r < RowCount(); ++r)
            for (int c = 0; c < ColCount(); ++c) SetCells(c, r, QString("%1,%2").arg(c).arg(r));
    }
    // A column's texts from the first data row down.
    QStringList Column(int c) const
    {
        QStringList out;
        for (int r = FixedRows(); r < RowCount(); ++r) out << Cells(c, r);
        return out;
    }
    void SetColumn(int c, const QStringList& texts)
    {
        SetRowCount(FixedRows() + int(texts.size()));
        for (int i = 0; i < texts.size(); ++i) SetCells(c, FixedRows() + i, texts[i]);
    }
};
