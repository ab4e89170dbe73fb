// The pages of the options dialog about the window and the program: the view,
// the colours, and everything else.
#include "ui/options/colourpanel.h"
#include "ui/options/optiondlg.h"
#include "ui/options/optionpageparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The same helper as in the file pages: it turns a null-terminated UTF-16 literal into a QString.
QString jp(const char16_t* s) { return QString::fromUtf16(s); }

// Creates a named spin box owned by parent, with the inclusive range min to max. setRange pulls
// QSpinBox's initial value of 0 into that range, so 1..999 starts at 1.
QSpinBox* spin(QWidget* parent, const QString& name, int min, int max)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    return s;
}

// A character code in upper-case hexadecimal.
class THexSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Only the display changes here. When the caller sets display base 16, as the delimiter box
    // does, the spin box already parses and prints hexadecimal, and this override upper-cases the
    // output, so 47 shows as 2F. The prefix then adds 0x in front.
    QString textFromValue(int value) const override { return QString::number(value, 16).toUpper(); }
};

// An empty caption, which is the default, falls back to the standard colour-change text; any other
// caption replaces it.
QPushButton* colourButton(QWidget* parent, const QString& name, const QString& caption = QString())
{
    auto* b = new QPushButton(caption.isEmpty() ? QString::fromUtf16(u"色変更") : caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// Builds the view page: a form of table settings, then the delimiter group. The bottom stretch
// keeps both groups at their natural height. The bindings follow the layout.
void TOptionDlg::buildViewPages()
{
    QWidget* page = addPage(opView, jp(u"表示"), 1610);
    auto* layout = new QVBoxLayout(page);

    auto* tableGroup = new QGroupBox(jp(u"編集テーブル"), page);
    auto* tableForm = new QFormLayout(tableGroup);
    JvxSliderPitch = new QSlider(Qt::Horizontal, tableGroup);
    JvxSliderPitch->setObjectName(QStringLiteral("JvxSliderPitch"));
    // Seven positions from -3 to +3, with one tick each. Page step 1 makes PageUp and clicks on
    // the groove move one position, just as the arrow keys do.
    JvxSliderPitch->setRange(-3, 3);
    JvxSliderPitch->setPageStep(1);
    JvxSliderPitch->setTickPosition(QSlider::TicksBelow);
    JvxSliderPitch->setTickInterval(1);
    auto* pitchRow = new QHBoxLayout;
    // The end labels are fixed text and do not change if the slider's range changes.
    pitchRow->addWidget(new QLabel(QStringLiteral("-3"), tableGroup));
    pitchRow->addWidget(JvxSliderPitch, 1);
    pitchRow->addWidget(new QLabel(QStringLiteral("+3"), tableGroup));
    tableForm->addRow(jp(u"セル高さ補正"), pitchRow);

    // Both boxes accept any value from -1000000 to 1000000. The label placed between them reads as
    // min < cell width < max.
    JvSpinEditWidthMin = spin(tableGroup, QStringLiteral("JvSpinEditWidthMin"), -1000000, 1000000);
    JvSpinEditWidthMax = spin(tableGroup, QStringLiteral("JvSpinEditWidthMax"), -1000000, 1000000);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(JvSpinEditWidthMin);
    widthRow->addWidget(new QLabel(jp(u"< セル幅 <"), tableGroup));
    widthRow->addWidget(JvSpinEditWidthMax);
    widthRow->addStretch(1);
    tableForm->addRow(jp(u"列幅の自動調整"), widthRow);

    ComboBoxSortThe = Combo(tableGroup, QStringLiteral("ComboBoxSortThe"),
                            {jp(u"そのまま"), jp(u"無視する"), jp(u"末尾に移動する")});
    tableForm->addRow(jp(u"先頭の \"The\"、\"A\" (絞り込み・ソート)"), ComboBoxSortThe);
    // (&S) and (&N) make S and N the mnemonic keys of these check boxes; the ampersand itself is
    // not shown.
    JvCheckBoxSortInfo = Check(tableGroup, QStringLiteral("JvCheckBoxSortInfo"), jp(u"ソート条件を各タブ毎に記憶する(&S)"));
    JvCheckBoxExtractInfo =
        Check(tableGroup, QStringLiteral("JvCheckBoxExtractInfo"), jp(u"絞り込み項目を各タブ毎に記憶する(&N)"));
    tableForm->addRow(JvCheckBoxSortInfo);
    tableForm->addRow(JvCheckBoxExtractInfo);
    JvCheckBoxWordWrap = Check(tableGroup, QStringLiteral("JvCheckBoxWordWrap"), jp(u"コメント・歌詞の編集で行を折り返す"));
    tableForm->addRow(JvCheckBoxWordWrap);
    layout->addWidget(tableGroup);

    auto* delimGroup = new QGroupBox(jp(u"複数の値の区切り文字"), page);
    auto* delimLayout = new QHBoxLayout(delimGroup);
    EditDelim = new QLineEdit(delimGroup);
    EditDelim->setObjectName(QStringLiteral("EditDelim"));
    QFont big = EditDelim->font();
    // The delimiter is shown larger: its pixel size is the dialog's line height times 16/13 using
    // integer division, so 20 gives 320/13 = 24 px. The box is at most four line heights wide.
    big.setPixelSize(fontMetrics().height() * 16 / 13);
    EditDelim->setFont(big);
    EditDelim->setMaximumWidth(fontMetrics().height() * 4);
    JvSpinEditDelim = new THexSpinBox(delimGroup);
    JvSpinEditDelim->setObjectName(QStringLiteral("JvSpinEditDelim"));
    JvSpinEditDelim->setRange(0x21, 0xFEFC);
    JvSpinEditDelim->setDisplayIntegerBase(16);
    JvSpinEditDelim->setPrefix(QStringLiteral("0x"));
    // Set after setRange because QSpinBox's default range ends at 99, so a value set earlier would
    // have been clamped.
    JvSpinEditDelim->setValue(0x23CE);
    delimLayout->addWidget(EditDelim);
    delimLayout->addWidget(JvSpinEditDelim);
    delimLayout->addWidget(new QLabel(jp(u"次回の起動から有効です"), delimGroup));
    delimLayout->addStretch(1);
    layout->addWidget(delimGroup);
    layout->addStretch(1);

    FBindings.Slider(JvxSliderPitch, &TOptions::DeltaHeight);
    FBindings.Spin(JvSpinEditWidthMin, &TOptions::WidthMin);
    FBindings.Spin(JvSpinEditWidthMax, &TOptions::WidthMax);
    FBindings.ComboIndex(ComboBoxSortThe, &TOptions::SortIgnoreThe);
    FBindings.Check(JvCheckBoxSortInfo, &TOptions::SortInfoTabs);
    FBindings.Check(JvCheckBoxExtractInfo, &TOptions::ExtractionInfoTabs);
    FBindings.Check(JvCheckBoxWordWrap, &TOptions::WordWrap);
    FBindings.Text(EditDelim, &TOptions::EditDelim);
}

// Builds the colour page as a two-column grid. Each row has a colour panel on the left and its
// buttons on the right, sometimes with a check box. The panel and buttons lambdas share row, and
// only buttons advances it. Every panel call must therefore be followed by exactly one buttons
// call, or two panels would land in the same cell.
void TOptionDlg::buildColourPage()
{
    QWidget* page = addPage(opColors, jp(u"色"), 1611);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);
    int row = 0;
    const auto panel = [&](TColourPanel*& p, const QString& name, const QString& caption) {
        p = new TColourPanel(caption, page);
        p->setObjectName(name);
        grid->addWidget(p, row, 0);
    };
    // The buttons are added in list order, then the optional extra widget, then a stretch that
    // keeps them all at the left.
    const auto buttons = [&](QList<QPushButton*> list, QWidget* extra = nullptr) {
        auto* box = new QHBoxLayout;
        for (QPushButton* b : list) box->addWidget(b);
        if (extra) box->addWidget(extra);
        box->addStretch(1);
        grid->addLayout(box, row++, 1);
    };

    panel(JvPanelUnderlineColor, QStringLiteral("JvPanelUnderlineColor"), jp(u"現在行下線の色"));
    // The assignment inside the braces stores the new button in its member and puts the same
    // pointer into the list.
    buttons({ButtonUnderlineColor = colourButton(page, QStringLiteral("ButtonUnderlineColor"))});
    panel(JvPanelStripedColor, QStringLiteral("JvPanelStripedColor"), jp(u"背景の縞模様(1)"));
    buttons({ButtonStripedColor = colourButton(page, QStringLiteral("ButtonStripedColor"))});
    panel(JvPanelStripedColor2, QStringLiteral("JvPanelStripedColor2"), jp(u"背景の縞模様(2)"));
    buttons({ButtonStripedColor2 = colourButton(page, QStringLiteral("ButtonStripedColor2"))});
    panel(JvPanelReadOnlyColor, QStringLiteral("JvPanelReadOnlyColor"), jp(u"編集不可セルの文字色"));
    JvCheckBoxReadOnlyBkColor = Check(page, QStringLiteral("JvCheckBoxReadOnlyBkColor"), jp(u"背景色を指定する"));
    // The read-only row has two buttons, one for the text colour and one for the background
    // colour, followed by the check box that decides whether a background colour is specified.
    buttons({ButtonReadOnlyColor = colourButton(page, QStringLiteral("ButtonReadOnlyColor"), jp(u"文字色")),
             ButtonReadOnlyBkColor = colourButton(page, QStringLiteral("ButtonReadOnlyBkColor"), jp(u"背景色"))},
            JvCheckBoxReadOnlyBkColor);
    panel(JvPanelFindColor, QStringLiteral("JvPanelFindColor"), jp(u"検索・置換対象範囲"));
    buttons({ButtonFindColor = colourButton(page, QStringLiteral("ButtonFindColor"))});
    panel(JvPanelGenreNumColor, QStringLiteral("JvPanelGenreNumColor"), jp(u"ID3v1ジャンルの文字色"));
    JvCheckBoxGenreNumColor =
        Check(page, QStringLiteral("JvCheckBoxGenreNumColor"), jp(u"ID3v1形式ジャンルを文字列に変換して表示"));
    buttons({ButtonGenreNumColor = colourButton(page, QStringLiteral("ButtonGenreNumColor"), jp(u"文字色"))},
            JvCheckBoxGenreNumColor);
    panel(JvPanelCommonColor, QStringLiteral("JvPanelCommonColor"), jp(u"共通データの文字色"));
    JvCheckBoxHideCommon =
        Check(page, QStringLiteral("JvCheckBoxHideCommon"), jp(u"同一アルバムで共通データの場合は先頭行のみ表示"));
    buttons({ButtonCommonColor = colourButton(page, QStringLiteral("ButtonCommonColor"), jp(u"文字色"))},
            JvCheckBoxHideCommon);
    panel(JvPanelEditCtrlColor, QStringLiteral("JvPanelEditCtrlColor"), jp(u"編集コントロールの背景"));
    buttons({ButtonEditCtrlColor = colourButton(page, QStringLiteral("ButtonEditCtrlColor"))});
    panel(JvPanelDetailColor, QStringLiteral("JvPanelDetailColor"), jp(u"詳細タグリストの背景"));
    buttons({ButtonDetailColor = colourButton(page, QStringLiteral("ButtonDetailColor"))});
    panel(JvPanelPicBackColor, QStringLiteral("JvPanelPicBackColor"), jp(u"画像の背景"));
    buttons({ButtonPicBackColor = colourButton(page, QStringLiteral("ButtonPicBackColor"))});
    // Spare width is shared 2:3 between the panel column and the button column.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);

    // Two panels show a text colour on a fixed background.
    JvPanelGenreNumColor->SetColor(0xE8E8E8);
    JvPanelCommonColor->SetColor(0xE8E8E8);

    FBindings.PanelColor(JvPanelUnderlineColor, &TOptions::UnderlineColor);
    FBindings.PanelColor(JvPanelStripedColor, &TOptions::StripedColor);
    FBindings.PanelColor(JvPanelStripedColor2, &TOptions::StripedColor2);
    FBindings.PanelColor(JvPanelEditCtrlColor, &TOptions::EditCtrlColor);
    FBindings.PanelColor(JvPanelFindColor, &TOptions::FindRectColor);
    FBindings.PanelColor(JvPanelDetailColor, &TOptions::DetailColor);
    FBindings.PanelColor(JvPanelPicBackColor, &TOptions::PicBackColor);
    // The read-only panel is bound twice: its font colour to ReadOnlyColor and its panel colour to
    // ReadOnlyBkColor. The genre-number and common panels bind only their font colour and keep the
    // background set above.
    FBindings.PanelFontColor(JvPanelReadOnlyColor, &TOptions::ReadOnlyColor);
    FBindings.PanelColor(JvPanelReadOnlyColor, &TOptions::ReadOnlyBkColor);
    FBindings.PanelFontColor(JvPanelGenreNumColor, &TOptions::GenreNumColor);
    FBindings.PanelFontColor(JvPanelCommonColor, &TOptions::CommonColor);
    FBindings.Check(JvCheckBoxReadOnlyBkColor, &TOptions::UseROBkColor);
    FBindings.Check(JvCheckBoxGenreNumColor, &TOptions::UseGenreNumColor);
    FBindings.Check(JvCheckBoxHideCommon, &TOptions::HideCommonText);
}

// Builds the miscellaneous page: four check boxes, the undo group and the concurrent-write spin
// box, followed by their bindings.
void TOptionDlg::buildOtherPage()
{
    QWidget* page = addPage(opOther, jp(u"その他"), 1612);
    auto* layout = new QVBoxLayout(page);
    JvCheckBoxUpdate = Check(page, QStringLiteral("JvCheckBoxUpdate"), jp(u"起動時に新しいバージョンを確認する"));
    JvCheckBoxIniSameDir = Check(page, QStringLiteral("JvCheckBoxIniSameDir"),
                                 jp(u"INIファイルを実行ファイルと同じフォルダに作成する"));
    JvCheckBoxUseHistory =
        Check(page, QStringLiteral("JvCheckBoxUseHistory"), jp(u"データベース機能を使って読み込みを高速にする"));
    CheckBoxQuote = Check(page, QStringLiteral("CheckBoxQuote"),
                          jp(u"クリップボードコピー時にダブルクオーテーション「\"」で括らない"));
    for (QWidget* w : {JvCheckBoxUpdate, JvCheckBoxIniSameDir, JvCheckBoxUseHistory, CheckBoxQuote}) layout->addWidget(w);

    auto* undoGroup = new QGroupBox(jp(u"元に戻す"), page);
    auto* undoForm = new QFormLayout(undoGroup);
    // The range is 1 to 999, and the suffix appears after the number. LabelUndoCount, placed
    // beside the box for the current count, is left empty here.
    JvSpinEditUndoMax = spin(undoGroup, QStringLiteral("JvSpinEditUndoMax"), 1, 999);
    JvSpinEditUndoMax->setSuffix(jp(u" 千"));
    LabelUndoCount = new QLabel(undoGroup);
    LabelUndoCount->setObjectName(QStringLiteral("LabelUndoCount"));
    auto* undoRow = new QHBoxLayout;
    undoRow->addWidget(JvSpinEditUndoMax);
    undoRow->addWidget(new QLabel(jp(u"現在の件数:"), undoGroup));
    undoRow->addWidget(LabelUndoCount);
    undoRow->addStretch(1);
    undoForm->addRow(jp(u"最大数"), undoRow);
    JvCheckBoxUndoGroup = Check(undoGroup, QStringLiteral("JvCheckBoxUndoGroup"), jp(u"一度に変更した単位でまとめて元に戻す"));
    undoForm->addRow(JvCheckBoxUndoGroup);
    layout->addWidget(undoGroup);

    // The range 1 to 5 matches the bounds stated in the label beside the box.
    JvSpinEditOverwriteMax = spin(page, QStringLiteral("JvSpinEditOverwriteMax"), 1, 5);
    auto* writeRow = new QHBoxLayout;
    writeRow->addWidget(new QLabel(jp(u"同時書き込み数（1～5）"), page));
    writeRow->addWidget(JvSpinEditOverwriteMax);
    writeRow->addStretch(1);
    layout->addLayout(writeRow);
    layout->addStretch(1);

    FBindings.Check(JvCheckBoxUpdate, &TOptions::UpdateCheck);
    FBindings.Check(JvCheckBoxUseHistory, &TOptions::UseHistory);
    FBindings.Check(CheckBoxQuote, &TOptions::NoQuote);
    FBindings.Spin(JvSpinEditUndoMax, &TOptions::UndoMax);
    FBindings.Check(JvCheckBoxUndoGroup, &TOptions::UndoGroup);
    FBindings.Spin(JvSpinEditOverwriteMax, &TOptions::WriteCountMax);
}
