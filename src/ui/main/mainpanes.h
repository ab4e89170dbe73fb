#pragma once
// The widgets of the main window, by the names the rest of the program uses
// for them. Built once by BuildMainPanes; the window owns them through Qt's
// parent chain. The themes (tree, table, filters, pictures, ...) take the
// widget of their pane from here and fill it.
#include <QHash>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;
class TVkStrGrid;
class TVkTabControl;

// One folding panel of the left column: a header line with an arrow label and
// the content below it.
struct TFoldingPanel {
    QFrame* Base = nullptr;       // PanelPictureBase / PanelInfoBase
    QFrame* Header = nullptr;     // PanelPictureHeader / PanelInfoHeader
    QLabel* HeaderText = nullptr;
    QLabel* Arrow = nullptr;      // LabelPictureArrow / LabelInfoArrow
    QWidget* Content = nullptr;   // JvPanelPicture / PanelInfo
};

struct TMainPanes {
    // ---- left column: folder tree, artwork, file information -------------
    QSplitter* MainSplitter = nullptr;    // left column | filter header and table
    QWidget* JvPanelTree = nullptr;
    QTreeView* JvTreeView1 = nullptr;
    // At the foot of the tree panel while a reading runs.
    QWidget* PanelReadProgress = nullptr;
    QProgressBar* ProgressBarRead = nullptr;
    QPushButton* ButtonReadAbort = nullptr;
    QSplitter* SplitterV = nullptr;       // the folder tree over the artwork panel
    TFoldingPanel Picture;
    QWidget* JvPanelPicture = nullptr;    // the artwork area (Picture.Content)
    QLabel* Image1 = nullptr;
    QScrollBar* ScrollBarPic = nullptr;
    TFoldingPanel Info;
    QWidget* PanelInfo = nullptr;         // Info.Content
    // Value labels of the information panel by key ("STAT_MTIME", "File_Size", ...).
    QHash<QString, QLabel*> InfoLabels;

    // ---- filter header and tag table --------------------------------------
    QWidget* PanelBase = nullptr;
    QSplitter* BaseSplitter = nullptr;    // filter header over tabs and table
    QWidget* JvPanelHeader = nullptr;
    QSplitter* HeaderSplitter = nullptr;  // the three filter panels side by side
    QWidget* JvPanelFilter[3] = {};
    QComboBox* ComboBoxFilter[3] = {};
    QListWidget* ListBoxFilter[3] = {};
    QListWidget* ListBoxABC = nullptr;    // first-letter jump list, hidden
    TVkTabControl* VkTabControl1 = nullptr;
    TVkStrGrid* StrGridMP3 = nullptr;

    // ---- details panel floating over the table ----------------------------
    // Hidden at start; its text on the left, the current file's thumbnails on
    // the right, parted by a splitter. The strip's width 0 means hidden (see
    // ThumbnailStripWidth); its Tag keeps the last width above 0.
    QFrame* PanelDetail = nullptr;
    QFrame* PanelDetailCaption = nullptr;
    QToolButton* SpeedButtonCloseDetail = nullptr;
    QSplitter* SplitterDetail = nullptr;
    QPlainTextEdit* MemoDetail = nullptr;
    QWidget* PanelThumbnail = nullptr;
    QListWidget* ListViewThumbnail = nullptr;
    QWidget* Panel4 = nullptr;            // the size slider under its caption, at the strip's bottom
    QSlider* JvxSliderThumbSize = nullptr;

    // ---- tool bar with the incremental search ----------------------------
    QToolBar* ActionToolBar1 = nullptr;
    QSplitter* SplitterIncSearch = nullptr;
    QWidget* PanelIncSearch = nullptr;
    QLabel* LabelIncSearch = nullptr;
    QComboBox* JvComboBoxIncSearch = nullptr;
    QComboBox* ComboBoxAndOr = nullptr;   // "And" / "Or"
    QComboBox* ComboBoxKeys = nullptr;    // "すべて" / "選択列のみ"

    // ---- status bar -------------------------------------------------------
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};
    QProgressBar* ProgressBarSave = nullptr;

    // ---- timers -----------------------------------------------------------
    QTimer* TimerStart = nullptr;         // one-shot 200 ms, Tag = pending deferred action
    QTimer* TimerUpdateFilter = nullptr;  // one-shot 500 ms, Tag 99 at rest
};

// Builds every pane of `window` (its central widget, tool bar and status bar).
void BuildMainPanes(QMainWindow& window, TMainPanes& panes);

// The width of the details panel's thumbnail strip as shown: 0 while the strip
// or the panel is hidden.
int ThumbnailStripWidth(const TMainPanes& panes);
// Shows the strip `width` pixels wide beside the details text (the text gets
// the rest of the panel), or hides it for a width of 0 or less.
void SetThumbnailStripWidth(TMainPanes& panes, int width);

// Keys of the information panel's value labels, in display order, with their captions.
struct TInfoLabelDef {
    const char* Key;
    const char* Caption;
};
const TInfoLabelDef* InfoLabelDefs(int& count);
