#pragma once
// TVkTabControl: the tab strip of the main window's views, on QTabBar. It adds
// a close button over the active tab, renaming a tab in place, moving a tab by
// dragging it and copying it by dragging with Ctrl, events that may refuse or
// take over each change, and a Modified flag. Qt's tab bar switches tabs on
// its own; the control asks CanChange before it lets a click, key or wheel
// through, so that OnChanging can refuse the switch.
#include <QColor>
#include <QPixmap>
#include <QTabBar>
#include <functional>

class QLineEdit;
class QToolButton;

class TVkTabControl : public QTabBar {
public:
    explicit TVkTabControl(QWidget* parent = nullptr);
    ~TVkTabControl() override;

    bool AllowTabMoving = false;
    bool AllowTabCopy = false;
    bool CloseButton() const { return FCloseButton; }
    void SetCloseButton(bool value);
    QColor MoveDividerColor;
    std::function<void(TVkTabControl* Sender, int Index, bool& AllowClose)> OnTabClosing;
    std::function<void(TVkTabControl* Sender, int Index)> OnTabClosed;
    std::function<void(TVkTabControl* Sender, int FromIndex, int ToIndex)> OnTabMoved;
    std::function<void(TVkTabControl* Sender, int Index, const QString& NewName)> OnTabAdded;
    std::function<void(TVkTabControl* Sender, int Index, const QString& NewName, bool& AllowRename)> OnTabRename;
    std::function<void(TVkTabControl* Sender)> OnModified;
    std::function<void(TVkTabControl* Sender)> OnDblClick;
    std::function<void(TVkTabControl* Sender, bool& AllowChange)> OnChanging;
    std::function<void(TVkTabControl* Sender)> OnChange;

    bool Modified() const { return FModified; }
    void SetModified(bool value);
    int TabIndex() const { return currentIndex(); }
    QPixmap CloseButtonGlyph() const;
    void GoEditTabName();
    virtual void TabClose(int Index);
    virtual void TabAdd(int NewIndex, const QString& TabName);
    virtual void TabMove(int NewIndex);
    virtual void TabRename(int Index, const QString& NewName);
    bool CanChange();

    // State visible to tests and owners.
    QToolButton* CloseButtonWidget() const { return FXPCloseButton; }
    QLineEdit* EditWindow() const { return FEditWindow; }
    int LastNewIndex() const { return FLastNewIndex; }
    bool Dragging() const { return FDragging; }

protected:
    virtual bool CanCloseTab(int Index);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton* FXPCloseButton = nullptr;
    QLineEdit* FEditWindow = nullptr;
    int FEditIndex = -1;
    bool FCloseButton = false;
    bool FModified = false;
    int FLastNewIndex = -1;
    bool FLastBefore = true;
    // The control's own drag: pending after a press, dragging past 5 pixels.
    bool FDragPending = false;
    bool FDragging = false;
    bool FDragAccepted = false;
    QPoint FDragStart;

    void PlaceCloseButton(int Index);
    void CloseButtonClick();
    void SetTabIndexQuietly(int Index);
    void DragOver(QPoint pos, bool ctrl);
    void DragDrop(QPoint pos, bool ctrl);
    void DragCanceled();
    void EndDrag();
    bool Vertical() const;
};
