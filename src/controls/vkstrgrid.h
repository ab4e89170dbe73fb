#pragma once
// TVkStrGrid: the string grid control of every table. The grid itself
// (TVkGridModel) holds the cells and all behaviour; this widget paints the
// visible cells, turns mouse, wheel and key events into the grid's input,
// keeps its two scroll bars on the grid's cell-counted ranges, supplies the
// in-place editor and shows cell hints.
#include "controls/vkgridmodel.h"

#include <QAbstractScrollArea>

class QLineEdit;
class QTimer;

class TVkStrGrid : public QAbstractScrollArea, public TVkGridModel {
    Q_OBJECT
public:
    explicit TVkStrGrid(QWidget* parent = nullptr);
    ~TVkStrGrid() override;

    // The hint of the control: the text before the first "|" is the tooltip,
    // the rest the long hint. Shown only while ShowHint is on.
    QString Hint;
    bool ShowHint = false;

    QLineEdit* InplaceEditor() const { return FEditor; }
    // The mouse cursor index last set by the grid (see gridcursors.h).
    int CurrentCursorIndex() const { return FCursorIndex; }

    // Grid hooks.
    void InvalidateGrid() override;
    void InvalidatePixels(const QRect& r) override;
    void SetRedraw(bool on) override;
    void Repaint() override;
    bool IsEnabled() const override { return isEnabled(); }
    void SetMouseCursor(int cursorId) override;
    void ShowEditor() override;
    void HideEditor() override;
    void UpdateEditor() override;
    bool InplaceEditorShowing() const override;
    void InplaceEditorCopy() override;
    void InplaceEditorPaste(const QString& text) override;
    void ShowFillHint(QPoint clientPos, const QString& hint) override;
    void HideFillHint() override;

protected:
    void ApplyScrollInfo(bool vertical) override;
    void FollowCurrentCell() override;

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // With goTabs the grid keeps Tab and Shift+Tab to move between its cells.
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int, int) override {}
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* FEditor = nullptr;
    int FEditCol = -1;
    int FEditRow = -1;
    int FWheelDelta = 0;
    int FCursorIndex = 0;
    bool FApplyingScroll = false;
    // While a selection is dragged, the table keeps scrolling with the mouse
    // resting beyond its edge.
    QTimer* FSelectScroll = nullptr;
    QPoint FLastMouse;

    void onScrollAction(bool vertical, int action);
    void commitEditor();
    void placeEditor();
};

// Keyboard and mouse state of a Qt input event as a grid shift state.
TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
