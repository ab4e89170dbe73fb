// The pages of the options dialog about files and tags: the file page, the
// association table, the two replacement pages, the genres and the tag kinds
// with their ID3v2, FLAC/Cue and MP4 pages.
#include "controls/vkstrgrid.h"
#include "tag/id3/iso639.h"
#include "ui/options/associategrid.h"
#include "ui/options/optiondlg.h"
#include "ui/options/optionpageparts.h"
#include "ui/convert/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wraps a null-terminated UTF-16 literal, so the Japanese captions can stay in the source as
// u"..." literals with no separate encoding step.
QString jp(const char16_t* s) { return QString::fromUtf16(s); }

// The rows of a rule grid: exactly ten, header included.
constexpr int kRuleGridRows = 10;

// Builds a two-column editable grid of ten rows, whose first row is a fixed header. fixedCols is 1
// for the file-name grid and 0 for the replacement grid. Scroll bars are off, so the height is
// fixed to show every row, and eventFilter sets the column widths later.
TVkStrGrid* ruleGrid(QWidget* parent, const QString& name, int fixedCols)
{
    auto* grid = new TVkStrGrid(parent);
    grid->setObjectName(name);
    grid->SetColCount(2);
    grid->SetRowCount(kRuleGridRows);
    grid->SetFixedRows(1);
    grid->SetFixedCols(fixedCols);
    grid->SetOptions(DefaultGridOptions | goEditing);
    grid->SetScrollBars(ssNone);
    // The font is set first because the next two lines work from the row height and then read it.
    // These grids take their parent group's font.
    grid->Font = parent->font();
    grid->FontToDefaultRowHeight(2);
    // Example: a row height of 20 and a frame width of 1 give 10 * 20 + 9 + 2 = 211 pixels.
    grid->setFixedHeight(kRuleGridRows * grid->DefaultRowHeight() + 9 + 2 * grid->frameWidth());
    return grid;
}

} // namespace

// Builds four pages in turn: files, string replacement, script replacement and genres. Each page
// comes from addPage and is filled with controls parented to it. Only after that are its controls
// tied to TOptions members through FBindings, so every binding refers to a widget that already
// exists.
void TOptionDlg::buildFilePages()
{
    // ---- ファイル関連
    QWidget* files = addPage(opFiles, jp(u"ファイル関連"), 1601);
    auto* filesLayout = new QHBoxLayout(files);
    auto* extGroup = new QGroupBox(jp(u"対象とする拡張子"), files);
    auto* extLayout = new QVBoxLayout(extGroup);
    // takesTabs defaults to false, so Tab leaves this memo instead of inserting a TAB.
    MemoExt = Memo(extGroup, QStringLiteral("MemoExt"));
    extLayout->addWidget(MemoExt, 1);
    extLayout->addWidget(Note(extGroup, jp(u"1行に1つ。? と * が使えます。\n| 区切りで複数指定できます。")));
    filesLayout->addWidget(extGroup, 2);

    auto* right = new QVBoxLayout;
    auto* timeGroup = new QGroupBox(jp(u"ファイルの日時"), files);
    auto* timeLayout = new QVBoxLayout(timeGroup);
    CheckBoxEditCTIME = Check(timeGroup, QStringLiteral("CheckBoxEditCTIME"), jp(u"作成日時を編集可能にする"));
    CheckBoxEditMTIME = Check(timeGroup, QStringLiteral("CheckBoxEditMTIME"), jp(u"更新日時を編集可能にする(非推奨)"));
    CheckBoxEditMTIMEnc = Check(timeGroup, QStringLiteral("CheckBoxEditMTIMEnc"), jp(u"更新日時を変えない(非推奨)"));
    timeLayout->addWidget(CheckBoxEditCTIME);
    timeLayout->addWidget(CheckBoxEditMTIME);
    // Indented places this check box under the modification-time check box above it, marking it as
    // a control that depends on that one.
    timeLayout->addWidget(Indented(CheckBoxEditMTIMEnc));
    right->addWidget(timeGroup);
    JvCheckBoxDelConfirm = Check(files, QStringLiteral("JvCheckBoxDelConfirm"), jp(u"ファイルを削除する前に確認する"));
    right->addWidget(JvCheckBoxDelConfirm);
    auto* charGroup = new QGroupBox(jp(u"ファイル名使用不可文字の置換"), files);
    auto* charLayout = new QVBoxLayout(charGroup);
    StrGridFilenameChar = ruleGrid(charGroup, QStringLiteral("StrGridFilenameChar"), 1);
    // The viewport is watched, not the grid itself. Its Resize events reach
    // TOptionDlg::eventFilter, which divides the width between the two columns because the grid
    // has no scroll bars.
    StrGridFilenameChar->viewport()->installEventFilter(this);
    charLayout->addWidget(StrGridFilenameChar);
    charLayout->addWidget(Note(charGroup, jp(u"変換文字が空欄のときは全角文字に変換します。")));
    right->addWidget(charGroup);
    right->addStretch(1);
    filesLayout->addLayout(right, 3);

    // The binding call matches the widget kind: Lines for memos, Check for check boxes and Grid
    // for string grids. Each call pairs one control with one TOptions member.
    FBindings.Lines(MemoExt, &TOptions::Extension);
    FBindings.Check(CheckBoxEditCTIME, &TOptions::EditCTIME);
    FBindings.Check(CheckBoxEditMTIME, &TOptions::EditMTIME);
    FBindings.Check(CheckBoxEditMTIMEnc, &TOptions::MTIMEnochange);
    FBindings.Check(JvCheckBoxDelConfirm, &TOptions::FileDelConfirm);
    FBindings.Grid(StrGridFilenameChar, &TOptions::FilenameChar);

    // ---- 文字列置換
    QWidget* replace = addPage(opReplace, jp(u"文字列置換"), 1603);
    auto* replaceLayout = new QHBoxLayout(replace);
    auto* upperGroup = new QGroupBox(jp(u"単語の先頭を大文字にする変換の例外"), replace);
    auto* upperLayout = new QVBoxLayout(upperGroup);
    MemoUpperIgnore = Memo(upperGroup, QStringLiteral("MemoUpperIgnore"));
    upperLayout->addWidget(Note(upperGroup, jp(u"そのまま残す単語(1行に1つ)")));
    upperLayout->addWidget(MemoUpperIgnore, 1);
    replaceLayout->addWidget(upperGroup, 2);
    auto* userGroup = new QGroupBox(jp(u"よく使う置換"), replace);
    auto* userLayout = new QVBoxLayout(userGroup);
    userLayout->addWidget(Note(userGroup, jp(u"正規表現の使用が可能")));
    // Passes 0 fixed columns, where the file-name grid passes 1.
    StrGridUserReplace = ruleGrid(userGroup, QStringLiteral("StrGridUserReplace"), 0);
    StrGridUserReplace->viewport()->installEventFilter(this);
    // The same text is used both as the grid's Hint, enabled through ShowHint, and as the Note
    // added below the grid.
    StrGridUserReplace->Hint = jp(u"検索文字列は | 区切りで複数指定が可能");
    StrGridUserReplace->ShowHint = true;
    userLayout->addWidget(StrGridUserReplace);
    userLayout->addWidget(Note(userGroup, jp(u"検索文字列は | 区切りで複数指定が可能")));
    userLayout->addStretch(1);
    replaceLayout->addWidget(userGroup, 3);
    FBindings.Lines(MemoUpperIgnore, &TOptions::UpperIgnore);
    FBindings.Grid(StrGridUserReplace, &TOptions::UserReplace);

    // ---- スクリプト置換
    QWidget* script = addPage(opScript, jp(u"スクリプト置換"), 1604);
    auto* scriptLayout = new QVBoxLayout(script);
    scriptLayout->addWidget(Note(script, jp(u"置換スクリプト([名前] の行から次の [名前] の行までが1つの置換です)")));
    MemoScriptReplace = Memo(script, QStringLiteral("MemoScriptReplace"), true);   // TABs part the script's fields
    // Without wrapping, each script line stays on one visual line, so TAB-separated fields keep
    // their columns.
    MemoScriptReplace->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops fall every eight widths of 'x'; at 7 px per 'x' they fall every 56 px.
    MemoScriptReplace->setTabStopDistance(MemoScriptReplace->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 8);
    scriptLayout->addWidget(MemoScriptReplace, 1);
    FBindings.Lines(MemoScriptReplace, &TOptions::ScriptReplace);

    // ---- ジャンル
    QWidget* genre = addPage(opGenre, jp(u"ジャンル"), 1605);
    auto* genreLayout = new QHBoxLayout(genre);
    auto* id3Group = new QGroupBox(jp(u"使用するID3v1ジャンル"), genre);
    auto* id3Layout = new QVBoxLayout(id3Group);
    // A plain QListWidget created empty; no items are added here. It is bound with CheckList to
    // GenreList at the end of this method.
    CheckListBoxGenre = new QListWidget(id3Group);
    CheckListBoxGenre->setObjectName(QStringLiteral("CheckListBoxGenre"));
    id3Layout->addWidget(CheckListBoxGenre);
    genreLayout->addWidget(id3Group, 1);
    auto* userGenreGroup = new QGroupBox(jp(u"ユーザー定義ジャンル"), genre);
    auto* userGenreLayout = new QVBoxLayout(userGenreGroup);
    MemoUserGenre = Memo(userGenreGroup, QStringLiteral("MemoUserGenre"));
    userGenreLayout->addWidget(MemoUserGenre, 1);
    userGenreLayout->addWidget(Note(userGenreGroup, jp(u"1行に1つ。ジャンルの選択肢に加わります。")));
    genreLayout->addWidget(userGenreGroup, 1);
    FBindings.CheckList(CheckListBoxGenre, &TOptions::GenreList);
    FBindings.Lines(MemoUserGenre, &TOptions::UserGenreList);
}

// Builds the association page: four notes above a TAssociateGrid and one note below it. The grid's
// editors Edit1, ComboBox1 and JvFilenameEdit1 are copied into the dialog's members of the same
// names. Those members therefore point at the grid's own widgets rather than new ones.
void TOptionDlg::buildAssociatePage()
{
    QWidget* page = addPage(opAssociate, jp(u"関連付け"), 1602);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Note(page, jp(u"修飾キーを押しながら再生したときに起動するアプリケーション")));
    layout->addWidget(Note(page, jp(u"拡張子: ? と * が使えます。| 区切りで複数指定できます。"
                                    u"複数の行が該当するときは上の行が優先されます。")));
    layout->addWidget(Note(page, jp(u"実行アプリケーション: 検索パス上にないときはフルパスで指定します。")));
    layout->addWidget(Note(page, jp(u"引数: ファイル名は %1 と書きます。")));
    StrGridAssociate = new TAssociateGrid(page);
    StrGridAssociate->setObjectName(QStringLiteral("StrGridAssociate"));
    // Takes the dialog's own font, whereas ruleGrid uses the font of its parent group.
    StrGridAssociate->Font = font();
    StrGridAssociate->FontToDefaultRowHeight(2);
    layout->addWidget(StrGridAssociate, 1);
    layout->addWidget(Note(page, jp(u"同じセルを2回クリックすると編集できます。Ctrl+V で貼り付け、Ctrl+X で切り取り。")));
    Edit1 = StrGridAssociate->Edit1;
    ComboBox1 = StrGridAssociate->ComboBox1;
    JvFilenameEdit1 = StrGridAssociate->JvFilenameEdit1;
    FBindings.Grid(StrGridAssociate, &TOptions::Associate);
}

// Builds the tag-kind page and the three format pages ID3v2, FLAC/Cue and MP4. Each page is laid
// out first and bound to TOptions members at its end.
void TOptionDlg::buildTagPages()
{
    // ---- タグ種別
    QWidget* kinds = addPage(opTagKinds, jp(u"タグ種別"), 1606);
    auto* kindsLayout = new QVBoxLayout(kinds);
    kindsLayout->addWidget(Note(kinds, jp(u"表示するフレームと、タグ形式ごとのフィールド名は表示オプションで設定します。")));
    // The stretch added after the button keeps it at its natural width on the left of its row.
    Button1 = new QPushButton(kinds);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Button1);
    buttonRow->addStretch(1);
    kindsLayout->addLayout(buttonRow);
    kindsLayout->addWidget(Note(kinds, jp(u"各タグ形式の設定は、下の項目(ID3v2、FLAC/Cue、MP4)にあります。")));
    kindsLayout->addStretch(1);

    // ---- ID3v2
    QWidget* id3 = addPage(opID3v2, QStringLiteral("ID3v2"), 1607);
    auto* id3Layout = new QVBoxLayout(id3);
    auto* commGroup = new QGroupBox(jp(u"コメント・歌詞 (COMM, USLT)"), id3);
    auto* commLayout = new QGridLayout(commGroup);
    // Each TRadioGroup takes its caption, its choices in order and its parent. The two groups sit
    // side by side in row 0 of the grid.
    RadioGroupCOMMlangR = new TRadioGroup(jp(u"指定言語のフレームがないときの読み込み"),
                                          {jp(u"最初のフレーム"), jp(u"最後のフレーム"), jp(u"新規作成")}, commGroup);
    RadioGroupCOMMlangW = new TRadioGroup(
        jp(u"書き込み時の言語"), {jp(u"変更しない"), jp(u"指定言語に変更する"), jp(u"指定言語で新規作成する")}, commGroup);
    commLayout->addWidget(RadioGroupCOMMlangR, 0, 0);
    commLayout->addWidget(RadioGroupCOMMlangW, 0, 1);
    ComboBoxCOMMlang = new QComboBox(commGroup);
    ComboBoxCOMMlang->setObjectName(QStringLiteral("ComboBoxCOMMlang"));
    // Editable with NoInsert: a typed code becomes the current text but is never appended to the
    // list. The box is bound with ComboText, so a code outside the table can still be held.
    ComboBoxCOMMlang->setEditable(true);
    ComboBoxCOMMlang->setInsertPolicy(QComboBox::NoInsert);
    // The list holds the code field of the first ISO_639_2Count table entries, read as Latin-1
    // byte strings.
    for (int i = 0; i < ISO_639_2Count; ++i) ComboBoxCOMMlang->addItem(QString::fromLatin1(ISO_639_2Table[i].code));
    auto* langRow = new QHBoxLayout;
    langRow->addWidget(new QLabel(jp(u"指定言語 (ISO 639-2)"), commGroup));
    langRow->addWidget(ComboBoxCOMMlang);
    langRow->addStretch(1);
    // The language row spans both columns of row 1, under the two radio groups.
    commLayout->addLayout(langRow, 1, 0, 1, 2);
    id3Layout->addWidget(commGroup);
    JvCheckBoxID3DelimFB2K = Check(id3, QStringLiteral("JvCheckBoxID3DelimFB2K"),
                                   jp(u"複数入力時の区切りをfoobar2000互換にする(/ の前後にスペースを追加)"));
    id3Layout->addWidget(JvCheckBoxID3DelimFB2K);
    auto* popmGroup = new QGroupBox(jp(u"評価 (POPM)"), id3);
    auto* popmLayout = new QHBoxLayout(popmGroup);
    auto* popmForm = new QFormLayout;
    // Both POPM combos are bound with ComboIndex, unlike the language box, so a stored value
    // refers to a position in these lists and the item order matters.
    ComboBoxPOPM_R = Combo(popmGroup, QStringLiteral("ComboBoxPOPM_R"),
                           {QStringLiteral("MediaMonkey"), QStringLiteral("Winamp"), QStringLiteral("Windows Media Player")});
    ComboBoxPOPM_W = Combo(popmGroup, QStringLiteral("ComboBoxPOPM_W"),
                           {jp(u"読み込んだフレームを上書き"), jp(u"指定したフレームを上書き・作成"),
                            jp(u"ほかの評価フレームを削除"), jp(u"すべての評価フレームに同じ値を書き込む")});
    popmForm->addRow(jp(u"読み込むフレーム"), ComboBoxPOPM_R);
    popmForm->addRow(jp(u"書き込み方法"), ComboBoxPOPM_W);
    popmLayout->addLayout(popmForm, 1);
    RadioGroupPOPMedit = new TRadioGroup(jp(u"表示・編集"), {jp(u"数値 (1～255)"), jp(u"5段階の星")}, popmGroup);
    popmLayout->addWidget(RadioGroupPOPMedit);
    id3Layout->addWidget(popmGroup);
    id3Layout->addStretch(1);
    FBindings.Radio(RadioGroupCOMMlangR, &TOptions::COMMlangR);
    FBindings.Radio(RadioGroupCOMMlangW, &TOptions::COMMlangW);
    FBindings.ComboText(ComboBoxCOMMlang, &TOptions::COMMlangSt);
    FBindings.Check(JvCheckBoxID3DelimFB2K, &TOptions::ID3DelimFB2K);
    FBindings.ComboIndex(ComboBoxPOPM_R, &TOptions::POPM_R);
    FBindings.ComboIndex(ComboBoxPOPM_W, &TOptions::POPM_W);
    FBindings.Radio(RadioGroupPOPMedit, &TOptions::POPMedit);

    // ---- FLAC/Cue
    QWidget* flac = addPage(opFlacCue, QStringLiteral("FLAC/Cue"), 1608);
    // The two radio groups stack in column 0, rows 0 and 1, and the line-break list spans both
    // rows in column 1. The empty row 2 and column 1 take the spare height and width.
    auto* flacLayout = new QGridLayout(flac);
    RadioGroupFLACWriteKeys = new TRadioGroup(
        jp(u"複数のフィールド名 (| 区切り) に対応する項目の書き込み"),
        {jp(u"すべてのフィールドに書き込む"), jp(u"最初のフィールドのみ"), jp(u"最初のフィールドのみ (ほかは削除)"),
         jp(u"存在するフィールドに書き込む")},
        flac);
    RadioGroupCueSheet = new TRadioGroup(
        jp(u"変更した CueSheet の保存先"),
        {jp(u"読み込んだ場所"), jp(u"埋め込み (FLACのみ)"), jp(u"外部ファイル UTF-8 (BOM付き)"),
         jp(u"外部ファイル UTF-16LE (BOM付き)"), jp(u"外部ファイル UTF-16BE (BOM付き)"), jp(u"外部ファイル Shift-JIS")},
        flac);
    auto* crlfGroup = new QGroupBox(jp(u"改行を含めてよいフィールド"), flac);
    auto* crlfLayout = new QVBoxLayout(crlfGroup);
    // Created empty, like the genre list; its entries are not added here.
    CheckListBoxCrLfFLAC = new QListWidget(crlfGroup);
    CheckListBoxCrLfFLAC->setObjectName(QStringLiteral("CheckListBoxCrLfFLAC"));
    crlfLayout->addWidget(CheckListBoxCrLfFLAC);
    flacLayout->addWidget(RadioGroupFLACWriteKeys, 0, 0);
    flacLayout->addWidget(RadioGroupCueSheet, 1, 0);
    flacLayout->addWidget(crlfGroup, 0, 1, 2, 1);
    flacLayout->setRowStretch(2, 1);
    flacLayout->setColumnStretch(1, 1);
    FBindings.Radio(RadioGroupFLACWriteKeys, &TOptions::FLACWriteKeys);
    FBindings.Radio(RadioGroupCueSheet, &TOptions::CueSheet);
    FBindings.CheckList(CheckListBoxCrLfFLAC, &TOptions::CrLfFLAC);

    // ---- MP4
    QWidget* mp4 = addPage(opMP4, QStringLiteral("MP4"), 1609);
    auto* mp4Layout = new QVBoxLayout(mp4);
    RadioGroupMP4Read = new TRadioGroup(jp(u"読み込み"), {jp(u"Apple形式優先"), jp(u"Nero形式優先")}, mp4);
    // The stretch keeps the radio group at its natural width.
    auto* readRow = new QHBoxLayout;
    readRow->addWidget(RadioGroupMP4Read);
    readRow->addStretch(1);
    mp4Layout->addLayout(readRow);
    JvCheckBoxUseMediaInfo = Check(mp4, QStringLiteral("JvCheckBoxUseMediaInfo"),
                                   jp(u"MediaInfo ライブラリでコーデックなどの詳細情報を取得する"));
    mp4Layout->addWidget(JvCheckBoxUseMediaInfo);
    // Kept for its settings key; the choice is not offered.
    JvCheckBoxNoMultiMP4 = Check(mp4, QStringLiteral("JvCheckBoxNoMultiMP4"),
                                 jp(u"同じ名前のアトムを複数作らない (複数の値は1行にまとめる)"));
    // Hidden before it is added to the layout. An explicitly hidden widget takes no space and does
    // not appear when the page is shown, yet it is still bound at the end of this method.
    JvCheckBoxNoMultiMP4->hide();
    mp4Layout->addWidget(JvCheckBoxNoMultiMP4);
    mp4Layout->addStretch(1);
    FBindings.Radio(RadioGroupMP4Read, &TOptions::MP4Read);
    FBindings.Check(JvCheckBoxUseMediaInfo, &TOptions::UseMediaInfo);
    FBindings.Check(JvCheckBoxNoMultiMP4, &TOptions::NoUseMultiMP4);
}

// Catches Resize events on the viewports of the two rule grids. A null grid pointer is skipped. A
// matching grid splits the viewport width so that the two columns, each plus one pixel, fill it
// exactly: a width of 301 gives 149 and 150. The event always goes on to QDialog::eventFilter, so
// it is never consumed here.
bool TOptionDlg::eventFilter(QObject* watched, QEvent* e)
{
    // The two rule grids share their width between their two columns.
    if (e->type() == QEvent::Resize) {
        for (TVkStrGrid* grid : {StrGridFilenameChar, StrGridUserReplace}) {
            if (!grid || watched != grid->viewport()) continue;
            const int width = grid->viewport()->width();
            grid->SetColWidths(0, width / 2 - 1);
            grid->SetColWidths(1, width - width / 2 - 1);
        }
    }
    return QDialog::eventFilter(watched, e);
}
