// The picture dialog's controls, settings, showing and closing.
#include "ui/picturedialog/modpicturedlg.h"

#include "model/pictures.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/memini.h"
#include "settings/formbounds.h"
#include "settings/settingsini.h"
#include "ui/main/formmain.h"
#include "ui/picturedialog/encoderunner.h"
#include "ui/picturedialog/previewpanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The settings section that both readSettings and writeSettings use.
const QString kSection = QStringLiteral("ModPictureDlg");
// The main form's property that holds this dialog, so that Of can find it; the constructor sets
// it.
const char* const kDialogProperty = "orvModPictureDlg";

// Single and page step are equal, so a click on the track moves the slider as far as an arrow key
// does.
QSlider* horizontalSlider(int min, int max, int step, int value, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setPageStep(step);
    s->setValue(value);
    return s;
}

// The side panel in a box that scrolls it up and down: on a small screen the
// dialog stays within its designed minimum height and the panel's groups keep
// their sizes. A scroll bar, while one is needed, stands beside the panel.
QScrollArea* scrollingSide(QWidget* panel, QWidget* parent)
{
    auto* box = new QScrollArea(parent);
    box->setObjectName(QStringLiteral("ScrollBoxSide"));
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setWidgetResizable(true);
    box->setWidget(panel);
    // setFixedWidth on the panel also set its minimum width, so this is the panel's designed
    // width.
    const int width = panel->minimumWidth();
    box->setFixedWidth(width);
    QScrollBar* bar = box->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::rangeChanged, box, [box, bar, width](int min, int max) {
        // A scroll range that is not empty (max > min) means the bar shows, so the box widens by
        // the bar's width and the bar never covers the panel. Example: a panel 140 wide with a
        // 17-pixel bar gives 157; when the range empties again the box goes back to 140.
        box->setFixedWidth(width + (max > min ? bar->sizeHint().width() : 0));
    });
    return box;
}

} // namespace

TModPictureDlg::TModPictureDlg(TFormMain& form)
    : QDialog(&form, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FForm(form)
{
    // FormCreate.
    setObjectName(QStringLiteral("ModPictureDlg"));
    setWindowTitle(QStringLiteral("埋め込み画像設定ダイアログ"));
    setModal(true);
    setAcceptDrops(true);
    // Of reads this back with dynamic_cast, so an object of another class under the same property
    // yields null.
    form.setProperty(kDialogProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    FEncoder = new TEncodeRunner(this);
    // The runner is a child of the dialog, so it is deleted with it, and its outcomes always reach
    // encodeFinished on the dialog's thread.
    FEncoder->Done = [this](const TEncodeOutcome& outcome) { encodeFinished(outcome); };
    try {
        TempPictureFile = CreatePrivateTempFile(QStringLiteral("$$pic"), QStringLiteral(".jpg"));
    } catch (const Exception&) {
        // The temp path stays empty so that the destructor deletes nothing and Execute hands back
        // an empty PreparedFile.
        TempPictureFile.clear();   // every encoding then fails, and nothing can be added
    }
    buildControls();
    buildActions();
    readSettings();
}

TModPictureDlg::~TModPictureDlg()
{
    // FormDestroy: the settings were written at the last close; the temp files go.
    if (!TempPictureFile.isEmpty()) {
        // This drops the four characters of ".jpg" and removes both extensions, because the
        // encoded file may be written with either format. Example: "a.jpg" gives the stem "a", and
        // both "a.png" and "a.jpg" are removed.
        const QString stem = TempPictureFile.left(TempPictureFile.size() - 4);
        QFile::remove(stem + QStringLiteral(".png"));
        QFile::remove(stem + QStringLiteral(".jpg"));
    }
}

TModPictureDlg* TModPictureDlg::Of(const TFormMain& form)
{
    return dynamic_cast<TModPictureDlg*>(form.property(kDialogProperty).value<QObject*>());
}

// The multiplication comes before the division so small values keep their precision. Example: with
// a 26-pixel font, designed(140) = 140 * 26 / 13 = 280; with a 13-pixel font it stays 140.
int TModPictureDlg::designed(int pixels) const
{
    // The designed sizes were made for a font 13 pixels high.
    return pixels * fontMetrics().height() / 13;
}

void TModPictureDlg::buildControls()
{
    // This is only the first minimum; the end of buildControls raises it to what the layout and
    // the side panel need.
    setMinimumSize(designed(423), designed(431));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    JvPanelBack = new TPreviewPanel(this);
    JvPanelBack->setObjectName(QStringLiteral("JvPanelBack"));
    JvPanelBack->setToolTip(QStringLiteral("マウス押している間は編集後イメージを表示"));
    JvPanelBack->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(JvPanelBack, 1);
    top->addWidget(scrollingSide(buildSidePanel(), this));
    main->addLayout(top, 1);
    main->addWidget(buildBottomPanel());

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel0 = new QLabel(QStringLiteral("画像のサイズ"), StatusBar1);
    StatusPanel0->setFixedWidth(designed(100));
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(designed(6), designed(4), designed(6), designed(4));
    JvFooterBtnHelp = new QPushButton(QStringLiteral("ヘルプ(&H)"), this);
    JvFooterBtnAdd = new QPushButton(QStringLiteral("追加(&A)"), this);
    JvFooterBtnReplace = new QPushButton(QStringLiteral("置換(&R)"), this);
    JvFooterBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    // None of the buttons becomes the dialog's default when it gets focus, so Enter does not press
    // Add or Replace without the user meaning to.
    for (QPushButton* b : {JvFooterBtnHelp, JvFooterBtnAdd, JvFooterBtnReplace, JvFooterBtnCancel})
        b->setAutoDefault(false);
    footer->addWidget(JvFooterBtnHelp);
    footer->addStretch(1);
    footer->addWidget(JvFooterBtnAdd);
    footer->addWidget(JvFooterBtnReplace);
    footer->addWidget(JvFooterBtnCancel);
    main->addLayout(footer);
    main->addWidget(StatusBar1);
    // The designed minimum grows where the controls need more: up to the
    // height that shows the side panel whole, as far as the screen allows
    // (below that the panel scrolls).
    const int whole = main->totalMinimumSize().height() - top->minimumSize().height() + Panel3->minimumSizeHint().height();
    const QScreen* screen = FForm.screen();
    const int room = screen ? screen->availableGeometry().height() - style()->pixelMetric(QStyle::PM_TitleBarHeight)
                            : whole;
    // Example: whole is 600 and room is 540, so the minimum height becomes 540 and the side panel
    // scrolls; with room 700 it becomes 600 and the panel shows unscrolled.
    setMinimumSize(minimumSize().expandedTo(main->totalMinimumSize()).expandedTo(QSize(0, std::min(whole, room))));

    // The result codes are 1 for Add, 6 for Replace and 2 for Cancel; Execute returns them as
    // ModalResult, and done turns any other code into 2.
    connect(JvFooterBtnAdd, &QPushButton::clicked, this, [this] { done(1); });
    connect(JvFooterBtnReplace, &QPushButton::clicked, this, [this] { done(6); });
    connect(JvFooterBtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(JvFooterBtnHelp, &QPushButton::clicked, this, [this] { FormHelp(); });

    // The preview panel reports its mouse and size events through these callbacks, not through
    // signals.
    JvPanelBack->MouseMoved = [this](Qt::MouseButtons b, const QPoint& p) { JvPanelBackMouseMove(b, p); };
    JvPanelBack->MousePressed = [this](Qt::MouseButton, const QPoint& p) { JvPanelBackMouseDown(p); };
    JvPanelBack->MouseReleased = [this](Qt::MouseButton, const QPoint& p) { JvPanelBackMouseUp(p); };
    JvPanelBack->MouseLeft = [this] { ShapeBackMouseLeave(); };
    JvPanelBack->Resized = [this] { FormResize(); };
    // Both filters lead to eventFilter, which forgets the hovered edge when the mouse enters
    // either panel.
    Panel2->installEventFilter(this);
    Panel3->installEventFilter(this);
}

QWidget* TModPictureDlg::buildSidePanel()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // scrollingSide reads the minimum width that this call sets, so the width must be set before
    // the panel is wrapped.
    Panel3->setFixedWidth(designed(140));
    auto* side = new QVBoxLayout(Panel3);
    side->setContentsMargins(designed(4), designed(4), designed(4), designed(4));

    auto* mime = new QGroupBox(QStringLiteral("画像フォーマット"), Panel3);
    auto* mimeLayout = new QHBoxLayout(mime);
    RadioGroupMIME = new QButtonGroup(this);
    const char* formats[] = {"png", "jpg"};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(formats[i]), mime);
        // The button ids are 0 for png and 1 for jpg; the settings store and restore this id.
        RadioGroupMIME->addButton(r, i);
        mimeLayout->addWidget(r);
    }
    side->addWidget(mime);

    auto* target = new QGroupBox(QStringLiteral("変更先"), Panel3);
    auto* targetLayout = new QVBoxLayout(target);
    RadioGroupTarget = new QButtonGroup(this);
    const QString targets[] = {QStringLiteral("現在の曲"), QStringLiteral("アルバム全曲"), QStringLiteral("選択した曲")};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(targets[i], target);
        RadioGroupTarget->addButton(r, i);
        targetLayout->addWidget(r);
    }
    // The third target, id 2, is the default; Execute returns checkedId as TargetSet, so it is 0,
    // 1 or 2.
    RadioGroupTarget->button(2)->setChecked(true);
    side->addWidget(target);
    side->addStretch(1);

    JvGroupBoxTrim = new QGroupBox(QStringLiteral("自動トリミング"), Panel3);
    JvGroupBoxTrim->setToolTip(QStringLiteral("左上の色で囲まれている部分をトリミングする"));
    auto* trim = new QVBoxLayout(JvGroupBoxTrim);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral(" 敏<<"), JvGroupBoxTrim));
    header->addStretch(1);
    header->addWidget(new QLabel(QStringLiteral("感度"), JvGroupBoxTrim));
    header->addStretch(1);
    header->addWidget(new QLabel(QStringLiteral(">>鈍 "), JvGroupBoxTrim));
    trim->addLayout(header);
    // The values set here are only defaults; readSettings replaces them with the stored ones and
    // connects the sliders only after that.
    JvxSliderCropC = horizontalSlider(20, 120, 10, 32, JvGroupBoxTrim);
    JvxSliderCropC->setObjectName(QStringLiteral("JvxSliderCropC"));
    JvxSliderCropR = horizontalSlider(10, 60, 5, 32, JvGroupBoxTrim);
    JvxSliderCropR->setObjectName(QStringLiteral("JvxSliderCropR"));
    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel(QStringLiteral("色"), JvGroupBoxTrim);
    colorLabel->setToolTip(QStringLiteral("同じ色とみなす誤差範囲"));
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(JvxSliderCropC, 1);
    trim->addLayout(colorRow);
    auto* ratioRow = new QHBoxLayout;
    auto* ratioLabel = new QLabel(QStringLiteral("割合"), JvGroupBoxTrim);
    ratioLabel->setToolTip(QStringLiteral("ライン上で別カラーの占める割合"));
    ratioRow->addWidget(ratioLabel);
    ratioRow->addWidget(JvxSliderCropR, 1);
    trim->addLayout(ratioRow);
    auto* buttons = new QHBoxLayout;
    ButtonAutoTrim = new QPushButton(QStringLiteral("実行(&E)"), JvGroupBoxTrim);
    ButtonNoTrim = new QPushButton(QStringLiteral("戻す"), JvGroupBoxTrim);
    ButtonNoTrim->setToolTip(QStringLiteral("トリミングを解除する"));
    for (QPushButton* b : {ButtonAutoTrim, ButtonNoTrim}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    trim->addLayout(buttons);
    side->addWidget(JvGroupBoxTrim);

    auto* resize = new QGroupBox(QStringLiteral("サイズ"), Panel3);
    auto* resizeLayout = new QVBoxLayout(resize);
    LabelSize = new QLabel(resize);
    LabelSize->setObjectName(QStringLiteral("LabelSize"));
    LabelSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resizeLayout->addWidget(LabelSize);
    resizeLayout->addWidget(new QLabel(QStringLiteral("リサイズ[%]"), resize));
    JvSpinEditResize = new QDoubleSpinBox(resize);
    JvSpinEditResize->setRange(1, 100);
    JvSpinEditResize->setDecimals(1);
    JvSpinEditResize->setValue(100);
    resizeLayout->addWidget(JvSpinEditResize);
    side->addWidget(resize);

    connect(ButtonAutoTrim, &QPushButton::clicked, this, [this] { ActionAutoCropExecute(); });
    connect(ButtonNoTrim, &QPushButton::clicked, this, [this] { FormResize(); });
    connect(JvSpinEditResize, &QDoubleSpinBox::valueChanged, this, [this] { JvSpinEditResizeChange(); });
    // Only a click made by the user passes true; readSettings applies the stored format with
    // false.
    connect(RadioGroupMIME, &QButtonGroup::idClicked, this, [this] { RadioGroupMIMEClick(true); });
    return Panel3;
}

QWidget* TModPictureDlg::buildBottomPanel()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(designed(70));
    auto* grid = new QHBoxLayout(Panel2);
    grid->setContentsMargins(designed(8), designed(4), designed(8), designed(4));
    grid->addWidget(new QLabel(QStringLiteral("圧縮"), Panel2));
    JvxSlider1 = horizontalSlider(1, 100, 5, 50, Panel2);
    JvxSlider1->setObjectName(QStringLiteral("JvxSlider1"));
    grid->addWidget(JvxSlider1, 1);
    grid->addSpacing(designed(12));
    grid->addWidget(new QLabel(QStringLiteral("タイプ"), Panel2));
    ComboBoxPictureType = new QComboBox(Panel2);
    // The index equals the type number from 0 to 20, and Execute and its result depend on that
    // when they set and read currentIndex.
    for (int t = 0; t <= 20; ++t) ComboBoxPictureType->addItem(PictureTypeName(t));
    ComboBoxPictureType->setCurrentIndex(3);
    grid->addWidget(ComboBoxPictureType, 1);
    // Only a type the user picks replaces the one the picture came with.
    connect(ComboBoxPictureType, &QComboBox::currentIndexChanged, this, [this] { FTypePicked = true; });
    connect(JvxSlider1, &QSlider::valueChanged, this, [this] { JvxSlider1Change(); });
    return Panel2;
}

// ---- settings -------------------------------------------------------------------------------

void TModPictureDlg::readSettings()
{
    // Without an open settings file every read returns its default and writeSettings writes
    // nothing.
    const TMemIniFile* ini = SettingsIniOpen() ? &SettingsIni() : nullptr;
    auto read = [ini](const char* key, int def) {
        return ini ? ini->ReadInteger(kSection, QLatin1String(key), def) : def;
    };
    {
        // The sliders stay silent while the stored values load, and their auto-crop connections
        // come only after it, so loading never crops.
        const QSignalBlocker c(JvxSliderCropC), r(JvxSliderCropR);
        JvxSliderCropC->setValue(read("AutoCropColor", JvxSliderCropC->value()));
        JvxSliderCropR->setValue(read("AutoCropRatio", JvxSliderCropR->value()));
    }
    connect(JvxSliderCropC, &QSlider::valueChanged, this, [this] { ActionAutoCropExecute(); });
    connect(JvxSliderCropR, &QSlider::valueChanged, this, [this] { ActionAutoCropExecute(); });
    // A stored size below the minimum is raised to it.
    resize(std::max(read("Width", 360), minimumWidth()), std::max(read("Height", 360), minimumHeight()));
    const int mime = read("MIMEItemIndex", 1);
    // Any stored value other than 0 selects jpg. Example: -1, which writeSettings stores when no
    // button is checked, gives jpg.
    if (QAbstractButton* b = RadioGroupMIME->button(mime == 0 ? 0 : 1)) b->setChecked(true);
    RadioGroupMIMEClick(false);
}

void TModPictureDlg::writeSettings()
{
    if (!SettingsIniOpen()) return;
    TMemIniFile& ini = SettingsIni();
    ini.WriteInteger(kSection, QStringLiteral("Width"), width());
    ini.WriteInteger(kSection, QStringLiteral("Height"), height());
    ini.WriteInteger(kSection, QStringLiteral("MIMEItemIndex"), RadioGroupMIME->checkedId());
    ini.WriteInteger(kSection, QStringLiteral("AutoCropColor"), JvxSliderCropC->value());
    ini.WriteInteger(kSection, QStringLiteral("AutoCropRatio"), JvxSliderCropR->value());
}

// ---- showing and closing --------------------------------------------------------------------

TPictureDialogResult TModPictureDlg::Execute(const TPictureDialogRequest& request)
{
    // PictureDialogSource hands out ImageSrc only while the dialog is visible.
    ImageSrc = request.Source;
    setWindowTitle(request.Caption);
    // A type the list does not name (an ID3v2 byte above 20, a FLAC number)
    // shows as its number and stays the picture's type unless one is picked.
    FRequestType = request.PictureType;
    // An empty name marks a type the list does not hold. Example: for type 25 the box shows "Type
    // 25" with no current index, and 25 is returned unless the user picks a type.
    const bool named = !PictureTypeName(FRequestType).isEmpty();
    // (A FLAC type is a 32-bit number without sign.)
    ComboBoxPictureType->setPlaceholderText(named ? QString() : QStringLiteral("Type %1").arg(quint32(FRequestType)));
    ComboBoxPictureType->setCurrentIndex(named ? FRequestType : -1);
    FTypePicked = false;
    // A call while the dialog already shows only refreshes it and returns an empty result; exec is
    // never entered a second time.
    if (isVisible()) {
        FormShow();
        return {};
    }
    // Left edge on the window's left edge, bottom edge on its bottom edge, inside the monitor.
    const QRect main = FForm.frameGeometry();
    // The top is the main window's bottom edge minus the dialog's frame height, so the two bottom
    // edges line up before the rect is clamped to a monitor.
    const QRect wanted(QPoint(main.left(), main.top() + main.height() - frameGeometry().height()), frameGeometry().size());
    move(ClampRectToMonitor(wanted, wanted.topLeft(), ScreenMonitors()));
    FormShow();
    TPictureDialogResult result;
    result.ModalResult = exec();
    result.TargetSet = RadioGroupTarget->checkedId();
    // A type counts as picked only if the user chose one and an index is set; otherwise the type
    // that came with the request goes back unchanged, even a type without a name.
    const bool picked = FTypePicked && ComboBoxPictureType->currentIndex() >= 0;
    result.PictureType = picked ? ComboBoxPictureType->currentIndex() : FRequestType;
    result.Description = PictureTypeName(result.PictureType);
    // This is the temp file's path; it is empty when creating the file failed.
    result.PreparedFile = TempPictureFile;
    return result;
}

void TModPictureDlg::FormShow()
{
    // Each showing starts with no hovered edge and no close waiting, then runs the replace test
    // and applies the resize, and the footer follows.
    HoverEdges = 0;
    FCloseResult = 0;
    startReplaceTest();
    JvSpinEditResizeChange();
    updateFooter();
}

void TModPictureDlg::done(int result)
{
    // FormClose: every close cuts the picture to the frame. Cancel, Esc and the
    // close box go at once; Add and Replace wait for the last encoding and
    // close only when it succeeded.
    if (result != 1 && result != 6) result = 2;
    // A request after the dialog was hidden is ignored.
    if (!isVisible()) return;
    writeSettings();
    // The trim is applied on the first close request and on every cancel, but not when another
    // request comes while a close already waits.
    if (FCloseResult == 0 || result == 2) ApplyManualTrim();
    if (result == 2) {
        FCloseResult = 0;
        QDialog::done(2);
        return;
    }
    // With no encoding running or waiting, the last outcome decides: the dialog closes only if
    // that encoding is valid.
    if (!Encoding()) {
        // Nothing more to wait for: a picture whose encoding failed stays here.
        FCloseResult = 0;
        if (FEncodedValid) QDialog::done(result);
        return;
    }
    FCloseResult = result;
    updateFooter();   // encodeFinished closes when the last encoding succeeded
}

// Busy also counts a job that waits in the slot, so a close waits for the newest request and not
// only for the job that runs.
bool TModPictureDlg::Encoding() const { return FEncoder->Busy(); }

void TModPictureDlg::updateFooter()
{
    const bool waiting = FCloseResult != 0;
    JvFooterBtnAdd->setEnabled(FEncodedValid && !waiting);
    // Replace also needs FReplaceAllowed; both buttons stay off while a close waits, so a second
    // request cannot come in.
    JvFooterBtnReplace->setEnabled(FEncodedValid && FReplaceAllowed && !waiting);
    // While Add or Replace waits, nothing may change what it waits for.
    for (QWidget* w : {static_cast<QWidget*>(JvPanelBack), Panel2, Panel3}) w->setEnabled(!waiting);
    if (waiting)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

bool TModPictureDlg::eventFilter(QObject* watched, QEvent* e)
{
    // Entering the side or the bottom panel forgets the edge under the mouse.
    if ((watched == Panel2 || watched == Panel3) && e->type() == QEvent::Enter) ShapeBackMouseLeave();
    // The base call is returned, so the panels still get every event, Enter included.
    return QDialog::eventFilter(watched, e);
}

void BindPictureDialogTheme(TFormMain& form)
{
    // The dialog is a child of the form and Of can find it, so it is created even when there is no
    // artwork panel to bind.
    auto* dialog = new TModPictureDlg(form);
    TArtworkPanel* panel = TArtworkPanel::Of(form);
    if (!panel) return;
    panel->PictureDialog = [dialog](const TPictureDialogRequest& request) { return dialog->Execute(request); };
    // Outside a showing the source is a null QImage, so a stale picture never leaks out.
    panel->PictureDialogSource = [dialog] { return dialog->isVisible() ? dialog->ImageSrc : QImage(); };
}
