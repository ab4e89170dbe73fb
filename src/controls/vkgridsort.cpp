// Sorting the data rows by a column with a quicksort that exchanges whole rows
// and keeps the current cell on its row's data.
#include "controls/vkgridmodel.h"

#include "controls/gridnumbers.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Letters a to z compared as A to Z, every other character by its code.
int CompareTextAscii(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        ushort x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return int(x) - int(y);
    }
    return int(a.size() - b.size());
}

int CompareExact(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return int(a[i].unicode()) - int(b[i].unicode());
    return int(a.size() - b.size());
}

// Restores the cursor shown before the sort, also when a comparison raises.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

int TVkGridModel::DefaultSortCompare(TVkGridModel& Grid, int Row1, int Row2)
{
    if (Grid.SortCol < 0) return 0;
    const QString s1 = Grid.Cells(Grid.SortCol, Row1);
    const QString s2 = Grid.Cells(Grid.SortCol, Row2);
    long double n1 = 0, n2 = 0;
    const bool num1 = TryStrToFloat(s1, n1);
    const bool num2 = TryStrToFloat(s2, n2);
    int result;
    if (num1 && num2) result = n1 > n2 ? 1 : (n1 == n2 ? 0 : -1);
    // A number against a text: numbers come first, so that the comparison
    // stays an order in a column that mixes both.
    else if (num1 != num2) result = num1 ? -1 : 1;
    else result = Grid.SortIgnoreCase ? CompareTextAscii(s1, s2) : CompareExact(s1, s2);
    if (Grid.SortReverse) result = -result;
    return result;
}

void TVkGridModel::Sort()
{
    // Without a sort column every row compares equal: nothing to do.
    if (SortCol < 0) return;
    BusyCursor busy;
    CustomSort(&TVkGridModel::DefaultSortCompare);
}

void TVkGridModel::CustomSort(TGridSortCompare Compare)
{
    TGridUpdateLock lock(*this);
    QuickSortRows(FixedRows(), RowCount() - 1, Compare);
}

void TVkGridModel::QuickSortRows(int L, int R, TGridSortCompare Compare)
{
    if (L >= R) return;
    int curRow = Row();
    int I;
    do {
        I = L;
        int J = R;
        int P = (L + R) / 2;
        do {
            while (I < R && Compare(*this, I, P) < 0) ++I;
            while (J > L && Compare(*this, J, P) > 0) --J;
            if (I <= J) {
                ExchangeRows(I, J, SortWithFixed);
                if (I == curRow) curRow = J;
                else if (J == curRow) curRow = I;
                if (I == P) P = J;
                else if (J == P) P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) {
            SetRow(curRow);
            QuickSortRows(L, J, Compare);
            curRow = Row();
        }
        L = I;
    } while (I < R);
    SetRow(curRow);
}
