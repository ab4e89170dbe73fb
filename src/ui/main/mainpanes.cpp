#include "ui/main/mainpanes.h"

#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "ui/main/objecttag.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A filter list's key box: a frame name wider than the box ends in "…"
// instead of being cut through a character (the style draws it uncut).
class TFilterKeyBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

const TInfoLabelDef kInfoLabels[] = {
    {"File_Size", "サイズ"},      {"File_Sec", "演奏時間"},   {"Codec_Info", "コーデック"},
    {"Bitrate", "ビットレート"},  {"SamplingRate", "サンプリング"}, {"ChannelMode", "チャンネル"},
    {"FrameCount", "フレーム数"}, {"STAT_MTIME", "更新日時"}, {"STAT_CTIME", "作成日時"},
};

QVBoxLayout* vbox(QWidget* w, int margin = 0)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(margin, margin, margin, margin);
    l->setSpacing(0);
    return l;
}

// A folding panel: a raised frame with a header line (caption and arrow) and
// the content below it.
void buildFoldingPanel(TFoldingPanel& p, QWidget* parent, const QString& objectName, const QString& caption,
                       QWidget* content)
{
    p.Base = new QFrame(parent);
    p.Base->setObjectName(objectName + QStringLiteral("Base"));
    p.Base->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p.Base->setLineWidth(1);
    QVBoxLayout* l = vbox(p.Base, 1);
    p.Header = new QFrame(p.Base);
    p.Header->setObjectName(objectName + QStringLiteral("Header"));
    p.Header->setAutoFillBackground(true);
    p.Header->setBackgroundRole(QPalette::Midlight);
    auto* hl = new QHBoxLayout(p.Header);
    const int pad = p.Header->fontMetrics().height() / 6;
    hl->setContentsMargins(pad * 2, pad, pad * 2, pad);
    p.HeaderText = new QLabel(caption, p.Header);
    p.Arrow = new QLabel(QStringLiteral("▽"), p.Header);
    p.Arrow->setObjectName(QStringLiteral("Label") + objectName + QStringLiteral("Arrow"));
    hl->addWidget(p.HeaderText, 1);
    hl->addWidget(p.Arrow);
    l->addWidget(p.Header);
    p.Content = content;
    content->setParent(p.Base);
    l->addWidget(content, 1);
}

void buildLeftColumn(TMainPanes& p, QWidget* parent)
{
    p.JvPanelTree = new QWidget(parent);
    p.JvPanelTree->setObjectName(QStringLiteral("JvPanelTree"));
    QVBoxLayout* l = vbox(p.JvPanelTree);
    p.JvTreeView1 = new QTreeView(p.JvPanelTree);
    p.JvTreeView1->setObjectName(QStringLiteral("JvTreeView1"));
    p.JvTreeView1->setHeaderHidden(true);
    p.JvTreeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p.JvTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    p.JvTreeView1->setProperty("HelpContext", 1110);

    // Artwork: the picture over its scroll bar (one position per embedded picture).
    auto* pictureArea = new QWidget;
    pictureArea->setObjectName(QStringLiteral("JvPanelPicture"));
    pictureArea->setAutoFillBackground(true);
    QVBoxLayout* pl = vbox(pictureArea);
    p.Image1 = new QLabel(pictureArea);
    p.Image1->setObjectName(QStringLiteral("Image1"));
    p.Image1->setAlignment(Qt::AlignCenter);
    p.Image1->setMinimumSize(1, 1);
    p.Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    p.Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    p.ScrollBarPic = new QScrollBar(Qt::Horizontal, pictureArea);
    p.ScrollBarPic->setObjectName(QStringLiteral("ScrollBarPic"));
    p.ScrollBarPic->hide();
    pl->addWidget(p.Image1, 1);
    pl->addWidget(p.ScrollBarPic);
    p.JvPanelPicture = pictureArea;

    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("PanelInfo"));
    auto* grid = new QGridLayout(info);
    const int gap = info->fontMetrics().height() / 4;
    grid->setContentsMargins(gap * 2, gap, gap * 2, gap);
    grid->setHorizontalSpacing(gap * 3);
    grid->setVerticalSpacing(0);
    int row = 0;
    for (const TInfoLabelDef& d : kInfoLabels) {
        auto* caption = new QLabel(QString::fromUtf8(d.Caption), info);
        auto* value = new QLabel(info);
        value->setObjectName(QStringLiteral("Label") + QLatin1String(d.Key));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long value is cut at the column's edge; it never widens the column.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        p.InfoLabels.insert(QLatin1String(d.Key), value);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    p.PanelInfo = info;

    // The two folding panels stand at the bottom of the column; their heights
    // are set by folding and unfolding.
    buildFoldingPanel(p.Picture, p.JvPanelTree, QStringLiteral("PanelPicture"), QStringLiteral("アートワーク"),
                      pictureArea);
    buildFoldingPanel(p.Info, p.JvPanelTree, QStringLiteral("PanelInfo"), QStringLiteral("ファイル情報"), info);
    p.Picture.Arrow->setObjectName(QStringLiteral("LabelPictureArrow"));
    p.Info.Arrow->setObjectName(QStringLiteral("LabelInfoArrow"));
    // The user sizes the artwork panel with the splitter above it; the tree
    // takes what the column gains or loses, and the panel never shrinks below
    // its header.
    p.SplitterV = new QSplitter(Qt::Vertical, p.JvPanelTree);
    p.SplitterV->setObjectName(QStringLiteral("SplitterV"));
    p.SplitterV->setChildrenCollapsible(false);
    p.SplitterV->addWidget(p.JvTreeView1);
    p.SplitterV->addWidget(p.Picture.Base);
    p.SplitterV->setStretchFactor(0, 1);
    p.SplitterV->setStretchFactor(1, 0);
    l->addWidget(p.SplitterV, 1);
    l->addWidget(p.Info.Base);

    // The reading's progress, shown at the foot of the tree panel while a
    // reading runs: showing and hiding it resizes only this column, never the
    // table, whose relayout and repaint would cost the opening its time.
    p.PanelReadProgress = new QWidget(p.JvPanelTree);
    p.PanelReadProgress->setObjectName(QStringLiteral("PanelReadProgress"));
    p.PanelReadProgress->setFixedHeight(35);
    // Its width never widens the column: shown in a narrow column, it would
    // move the splitter and make the whole window lay out and paint anew.
    p.PanelReadProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* rl = new QHBoxLayout(p.PanelReadProgress);
    rl->setContentsMargins(4, 4, 4, 4);
    p.ProgressBarRead = new QProgressBar(p.PanelReadProgress);
    p.ProgressBarRead->setObjectName(QStringLiteral("ProgressBarRead"));
    p.ProgressBarRead->setRange(0, 0);   // a marquee: how long a reading takes is not known
    p.ProgressBarRead->setTextVisible(false);
    p.ProgressBarRead->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);   // the button's room comes first
    p.ButtonReadAbort = new QPushButton(QStringLiteral("ファイル読み込み中止"), p.PanelReadProgress);
    p.ButtonReadAbort->setObjectName(QStringLiteral("ButtonReadAbort"));
    // 119 by 21 pixels, or wider where the font needs it for the whole text.
    p.ButtonReadAbort->setFixedHeight(21);
    p.ButtonReadAbort->setMinimumWidth(119);
    rl->addWidget(p.ProgressBarRead, 1);
    rl->addWidget(p.ButtonReadAbort);
    p.PanelReadProgress->hide();
    l->addWidget(p.PanelReadProgress);
}

void buildFilterHeader(TMainPanes& p, QWidget* parent)
{
    p.JvPanelHeader = new QWidget(parent);
    p.JvPanelHeader->setObjectName(QStringLiteral("JvPanelHeader"));
    p.JvPanelHeader->setProperty("HelpContext", 1400);
    QVBoxLayout* l = vbox(p.JvPanelHeader);
    p.HeaderSplitter = new QSplitter(Qt::Horizontal, p.JvPanelHeader);
    p.HeaderSplitter->setObjectName(QStringLiteral("Splitter3"));
    l->addWidget(p.HeaderSplitter);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QWidget(p.HeaderSplitter);
        panel->setObjectName(QStringLiteral("JvPanelFilter%1").arg(i + 1));
        QVBoxLayout* pl = vbox(panel);
        auto* combo = new TFilterKeyBox(panel);
        combo->setObjectName(QStringLiteral("ComboBoxFilter%1").arg(i + 1));
        QFont bold = combo->font();
        bold.setBold(true);
        combo->setFont(bold);
        combo->setMaxVisibleItems(32);
        auto* list = new QListWidget(panel);
        list->setObjectName(QStringLiteral("ListBoxFilter%1").arg(i + 1));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setUniformItemSizes(true);
        pl->addWidget(combo);
        pl->addWidget(list, 1);
        p.JvPanelFilter[i] = panel;
        p.ComboBoxFilter[i] = combo;
        p.ListBoxFilter[i] = list;
        p.HeaderSplitter->addWidget(panel);
    }
    p.ListBoxABC = new QListWidget(p.JvPanelHeader);
    p.ListBoxABC->setObjectName(QStringLiteral("ListBoxABC"));
    p.ListBoxABC->hide();
}

void buildTableColumn(TMainPanes& p, QWidget* parent)
{
    p.PanelBase = new QWidget(parent);
    p.PanelBase->setObjectName(QStringLiteral("PanelBase"));
    QVBoxLayout* l = vbox(p.PanelBase);
    p.BaseSplitter = new QSplitter(Qt::Vertical, p.PanelBase);
    l->addWidget(p.BaseSplitter);
    buildFilterHeader(p, p.BaseSplitter);
    p.BaseSplitter->addWidget(p.JvPanelHeader);

    auto* tableArea = new QWidget(p.BaseSplitter);
    QVBoxLayout* tl = vbox(tableArea);
    p.VkTabControl1 = new TVkTabControl(tableArea);
    p.VkTabControl1->setObjectName(QStringLiteral("VkTabControl1"));
    p.VkTabControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    tl->addWidget(p.VkTabControl1);
    p.StrGridMP3 = new TVkStrGrid(tableArea);
    p.StrGridMP3->setObjectName(QStringLiteral("StrGridMP3"));
    p.StrGridMP3->setContextMenuPolicy(Qt::CustomContextMenu);
    p.StrGridMP3->ShowHint = true;
    p.StrGridMP3->setProperty("HelpContext", 1200);
    tl->addWidget(p.StrGridMP3, 1);

    p.BaseSplitter->addWidget(tableArea);
    p.BaseSplitter->setStretchFactor(0, 0);
    p.BaseSplitter->setStretchFactor(1, 1);
}

// The thumbnail strip: the pictures in icon view over the size slider, which
// sits under its caption at the strip's bottom.
void buildThumbnailStrip(TMainPanes& p, QWidget* parent)
{
    p.PanelThumbnail = new QWidget(parent);
    p.PanelThumbnail->setObjectName(QStringLiteral("PanelThumbnail"));
    QVBoxLayout* l = vbox(p.PanelThumbnail);
    p.ListViewThumbnail = new QListWidget(p.PanelThumbnail);
    p.ListViewThumbnail->setObjectName(QStringLiteral("ListViewThumbnail"));
    p.ListViewThumbnail->setViewMode(QListView::IconMode);
    p.ListViewThumbnail->setResizeMode(QListView::Adjust);
    p.ListViewThumbnail->setMovement(QListView::Static);
    p.Panel4 = new QWidget(p.PanelThumbnail);
    p.Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* sl = new QVBoxLayout(p.Panel4);
    const int gap = p.Panel4->fontMetrics().height() / 6;
    sl->setContentsMargins(gap, gap, gap, gap);
    sl->setSpacing(gap);
    auto* caption = new QLabel(QStringLiteral("サムネイルサイズ"), p.Panel4);
    caption->setObjectName(QStringLiteral("LabelThumbSize"));
    p.JvxSliderThumbSize = new QSlider(Qt::Horizontal, p.Panel4);
    p.JvxSliderThumbSize->setObjectName(QStringLiteral("JvxSliderThumbSize"));
    p.JvxSliderThumbSize->setRange(30, 300);
    p.JvxSliderThumbSize->setValue(30);
    sl->addWidget(caption);
    sl->addWidget(p.JvxSliderThumbSize);
    l->addWidget(p.ListViewThumbnail, 1);
    l->addWidget(p.Panel4);
    // Narrow enough for any width the user gives the strip.
    p.PanelThumbnail->setMinimumWidth(1);
}

// The details panel: a raised frame floating over the table, hidden until the
// details command shows it; a caption line with a close button, and under it
// the text beside the thumbnail strip.
void buildDetailPanel(TMainPanes& p, QWidget* parent)
{
    p.PanelDetail = new QFrame(parent);
    p.PanelDetail->setObjectName(QStringLiteral("PanelDetail"));
    p.PanelDetail->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p.PanelDetail->setAutoFillBackground(true);
    QVBoxLayout* l = vbox(p.PanelDetail, 1);
    p.PanelDetailCaption = new QFrame(p.PanelDetail);
    p.PanelDetailCaption->setObjectName(QStringLiteral("PanelDetailCaption"));
    p.PanelDetailCaption->setAutoFillBackground(true);
    p.PanelDetailCaption->setBackgroundRole(QPalette::Highlight);
    auto* cl = new QHBoxLayout(p.PanelDetailCaption);
    cl->setContentsMargins(4, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("タグ、ファイル情報の詳細"), p.PanelDetailCaption);
    title->setForegroundRole(QPalette::HighlightedText);
    p.SpeedButtonCloseDetail = new QToolButton(p.PanelDetailCaption);
    p.SpeedButtonCloseDetail->setObjectName(QStringLiteral("SpeedButtonCloseDetail"));
    p.SpeedButtonCloseDetail->setText(QStringLiteral("×"));
    p.SpeedButtonCloseDetail->setAutoRaise(true);
    p.SpeedButtonCloseDetail->setFocusPolicy(Qt::NoFocus);
    cl->addWidget(title, 1);
    cl->addWidget(p.SpeedButtonCloseDetail);

    p.SplitterDetail = new QSplitter(Qt::Horizontal, p.PanelDetail);
    p.SplitterDetail->setObjectName(QStringLiteral("SplitterDetail"));
    p.MemoDetail = new QPlainTextEdit(p.SplitterDetail);
    p.MemoDetail->setObjectName(QStringLiteral("MemoDetail"));
    p.MemoDetail->setReadOnly(true);
    p.MemoDetail->setLineWrapMode(QPlainTextEdit::NoWrap);
    p.MemoDetail->setFrameStyle(QFrame::NoFrame);
    buildThumbnailStrip(p, p.SplitterDetail);
    p.SplitterDetail->addWidget(p.MemoDetail);
    p.SplitterDetail->addWidget(p.PanelThumbnail);
    // The text takes what the panel gains; dragging the strip to nothing hides it.
    p.SplitterDetail->setStretchFactor(0, 1);
    p.SplitterDetail->setStretchFactor(1, 0);
    p.SplitterDetail->setCollapsible(0, false);
    p.SplitterDetail->setCollapsible(1, true);
    l->addWidget(p.PanelDetailCaption);
    l->addWidget(p.SplitterDetail, 1);
    p.PanelDetail->resize(223, 179);
    p.PanelDetail->hide();
}

void buildToolBar(QMainWindow& window, TMainPanes& p)
{
    p.ActionToolBar1 = new QToolBar(QStringLiteral("ツールバー"), &window);
    p.ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    window.addToolBar(Qt::TopToolBarArea, p.ActionToolBar1);

    // The incremental search sits at the right end of the main tool bar; the
    // splitter lets the user widen it into the tool bar.
    p.SplitterIncSearch = new QSplitter(Qt::Horizontal);
    p.SplitterIncSearch->setObjectName(QStringLiteral("SplitterIncSearch"));
    p.SplitterIncSearch->setChildrenCollapsible(false);
    auto* spacer = new QWidget(p.SplitterIncSearch);
    spacer->setMinimumWidth(0);
    p.PanelIncSearch = new QWidget(p.SplitterIncSearch);
    p.PanelIncSearch->setObjectName(QStringLiteral("PanelIncSearch"));
    auto* sl = new QHBoxLayout(p.PanelIncSearch);
    sl->setContentsMargins(2, 0, 2, 0);
    p.LabelIncSearch = new QLabel(QStringLiteral("検索"), p.PanelIncSearch);
    p.JvComboBoxIncSearch = new QComboBox(p.PanelIncSearch);
    p.JvComboBoxIncSearch->setObjectName(QStringLiteral("JvComboBoxIncSearch"));
    p.JvComboBoxIncSearch->setEditable(true);
    p.JvComboBoxIncSearch->setInsertPolicy(QComboBox::NoInsert);
    p.JvComboBoxIncSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    p.ComboBoxAndOr = new QComboBox(p.PanelIncSearch);
    p.ComboBoxAndOr->setObjectName(QStringLiteral("ComboBoxAndOr"));
    p.ComboBoxAndOr->addItems({QStringLiteral("And"), QStringLiteral("Or")});
    p.ComboBoxKeys = new QComboBox(p.PanelIncSearch);
    p.ComboBoxKeys->setObjectName(QStringLiteral("ComboBoxKeys"));
    p.ComboBoxKeys->addItems({QStringLiteral("すべて"), QStringLiteral("選択列のみ")});
    p.ComboBoxKeys->setCurrentIndex(1);
    // The two choice boxes are always as wide as their longest item; only the
    // search text gives up room, and no less than a few characters.
    for (QComboBox* box : {p.ComboBoxAndOr, p.ComboBoxKeys}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    p.JvComboBoxIncSearch->setMinimumContentsLength(6);
    sl->addWidget(p.LabelIncSearch);
    sl->addWidget(p.JvComboBoxIncSearch, 1);
    sl->addWidget(p.ComboBoxAndOr);
    sl->addWidget(p.ComboBoxKeys);
    p.SplitterIncSearch->addWidget(spacer);
    p.SplitterIncSearch->addWidget(p.PanelIncSearch);
    p.SplitterIncSearch->setStretchFactor(0, 1);
    p.SplitterIncSearch->setStretchFactor(1, 0);
    // The panel is never narrower than its boxes need (its layout's minimum):
    // a window too narrow for it and the buttons moves the panel into the
    // tool bar's overflow menu instead of squeezing the boxes unreadable.
    p.SplitterIncSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void buildStatusBar(QMainWindow& window, TMainPanes& p)
{
    p.StatusBar1 = new QStatusBar(&window);
    p.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    window.setStatusBar(p.StatusBar1);
    for (int i = 0; i < 3; ++i) {
        p.StatusPanels[i] = new QLabel(p.StatusBar1);
        p.StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        p.StatusBar1->addPermanentWidget(p.StatusPanels[i], i == 0 ? 3 : 1);
    }
    p.ProgressBarSave = new QProgressBar(p.StatusBar1);
    p.ProgressBarSave->setObjectName(QStringLiteral("ProgressBarSave"));
    p.ProgressBarSave->setMaximumHeight(p.StatusBar1->fontMetrics().height() + 4);
    p.StatusBar1->addPermanentWidget(p.ProgressBarSave, 2);
    p.ProgressBarSave->hide();
}

} // namespace

int ThumbnailStripWidth(const TMainPanes& p)
{
    if (!p.PanelDetail->isVisible() || p.PanelThumbnail->isHidden()) return 0;
    return p.SplitterDetail->sizes().value(1);
}

void SetThumbnailStripWidth(TMainPanes& p, int width)
{
    if (width <= 0) {
        p.PanelThumbnail->hide();
        return;
    }
    p.PanelThumbnail->show();
    // The text gets the rest; a hidden panel is laid out again when shown, and
    // the strip (which does not stretch) keeps its width then.
    const int total = p.SplitterDetail->width() - p.SplitterDetail->handleWidth();
    p.SplitterDetail->setSizes({std::max(1, total - width), width});
}

const TInfoLabelDef* InfoLabelDefs(int& count)
{
    count = int(std::size(kInfoLabels));
    return kInfoLabels;
}

void BuildMainPanes(QMainWindow& window, TMainPanes& p)
{
    p.MainSplitter = new QSplitter(Qt::Horizontal, &window);
    p.MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    p.MainSplitter->setChildrenCollapsible(false);
    buildLeftColumn(p, p.MainSplitter);
    buildTableColumn(p, p.MainSplitter);
    buildDetailPanel(p, p.PanelBase);
    p.MainSplitter->addWidget(p.JvPanelTree);
    p.MainSplitter->addWidget(p.PanelBase);
    p.MainSplitter->setStretchFactor(0, 0);
    p.MainSplitter->setStretchFactor(1, 1);
    window.setCentralWidget(p.MainSplitter);

    buildToolBar(window, p);
    buildStatusBar(window, p);

    p.TimerStart = new QTimer(&window);
    p.TimerStart->setObjectName(QStringLiteral("TimerStart"));
    p.TimerStart->setSingleShot(true);
    p.TimerStart->setInterval(200);
    p.TimerUpdateFilter = new QTimer(&window);
    p.TimerUpdateFilter->setObjectName(QStringLiteral("TimerUpdateFilter"));
    p.TimerUpdateFilter->setSingleShot(true);
    p.TimerUpdateFilter->setInterval(500);
    SetTagOf(p.TimerUpdateFilter, 99);
}
