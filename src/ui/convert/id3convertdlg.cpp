/*
 * Builds the ID3 conversion dialog: four radio groups in a grid above a help, all, selected and
 * cancel footer. Of keeps one dialog per window in a dynamic property, so the choices persist.
 * RadioGroupVersion2Click holds the enabling rule. It runs after construction, on clicks in the
 * version and ID3v1 groups, and on every show. VersionText and EncodingText turn the chosen items
 * into text for callers. The footer and reject end the dialog with ResultAll, ResultSelected or
 * ResultCancel.
 */
#include "ui/convert/id3convertdlg.h"

#include "platform/help.h"
#include "ui/convert/dialogfooter.h"
#include "ui/convert/radiogroup.h"
#include "ui/main/formmain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The key under which the window holds its dialog; Of reads it and sets it.
const char* const kDialogProperty = "orvID3ConvertDlg";
constexpr int kHelpContext = 1400;

// Enables an item; a chosen item that is disabled goes back to item 0.
void enableItem(TRadioGroup& group, int item, bool on)
{
    group.Button(item)->setEnabled(on);
    // Enabling leaves the check alone; only disabling an item that is checked moves the check.
    if (!on && group.ItemIndex() == item) group.SetItemIndex(0);
}

} // namespace

TID3ConvertDlg::TID3ConvertDlg(TFormMain& form) : QDialog(&form), FForm(form)
{
    setWindowTitle(QStringLiteral("ID3の設定変換ダイアログ"));
    // No context help hint is listed, so help comes only from the footer button and F1.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    RadioGroupVersion2 = new TRadioGroup(QStringLiteral("ID3v2バージョン"),
                                         {QStringLiteral("そのまま"), QStringLiteral("削除する"), QStringLiteral("v2.3"),
                                          QStringLiteral("v2.4")},
                                         this);
    // Made in the order Tab visits them: down the left column, then the
    // encodings in the middle, then the ID3v1 tag on the right.
    RadioGroupUnsync = new TRadioGroup(
        QStringLiteral("非同期化フラグ"),
        {QStringLiteral("そのまま"), QStringLiteral("非同期化あり"), QStringLiteral("非同期化なし")}, this);
    RadioGroupEncode = new TRadioGroup(QStringLiteral("文字コード"),
                                       {QStringLiteral("そのまま"), QStringLiteral("ISO-8859-1"), QStringLiteral("UTF-16"),
                                        QStringLiteral("UTF-16BE (only v2.4)"), QStringLiteral("UTF-8 (only v2.4)"),
                                        QStringLiteral("自動")},
                                       this);
    RadioGroupV1tag = new TRadioGroup(QStringLiteral("ID3v1タグ"),
                                      {QStringLiteral("そのまま"), QStringLiteral("追加する"), QStringLiteral("削除する")},
                                      this);
    // Every group starts on item 0 (keep), so ItemIndex starts at 0 rather than -1.
    for (TRadioGroup* g : {RadioGroupVersion2, RadioGroupEncode, RadioGroupUnsync, RadioGroupV1tag}) g->SetItemIndex(0);
    RadioGroupVersion2->Clicked = [this] { RadioGroupVersion2Click(); };
    // A click in the ID3v1 group reruns the same enabling rule as a version click.
    RadioGroupV1tag->Clicked = [this] { RadioGroupVersion2Click(); };

    auto* groups = new QGridLayout;
    groups->addWidget(RadioGroupVersion2, 0, 0);
    // The encoding group spans both rows of the middle column; version and unsync stack on the
    // left.
    groups->addWidget(RadioGroupEncode, 0, 1, 2, 1);
    groups->addWidget(RadioGroupUnsync, 1, 0);
    groups->addWidget(RadioGroupV1tag, 0, 2);

    JvFooterBtnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
    JvFooterBtnAll = new QPushButton(QStringLiteral("すべて(&A)"), this);
    JvFooterBtnSelected = new QPushButton(QStringLiteral("選択範囲(&S)"), this);
    JvFooterBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto* footer = new QHBoxLayout;
    footer->addWidget(JvFooterBtnHelp);
    footer->addStretch();
    for (QPushButton* b : {JvFooterBtnAll, JvFooterBtnSelected, JvFooterBtnCancel}) footer->addWidget(b);
    // Focus never makes a button default; ChooseDefaultButton alone decides what Enter presses.
    for (QPushButton* b : {JvFooterBtnHelp, JvFooterBtnAll, JvFooterBtnSelected, JvFooterBtnCancel})
        b->setAutoDefault(false);
    connect(JvFooterBtnHelp, &QPushButton::clicked, this, [this] { FormHelp(); });
    connect(JvFooterBtnAll, &QPushButton::clicked, this, [this] { done(ResultAll); });
    connect(JvFooterBtnSelected, &QPushButton::clicked, this, [this] { done(ResultSelected); });
    connect(JvFooterBtnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { FormHelp(); });

    auto* main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addStretch();
    main->addLayout(footer);
    // With version on keep (0), which is not Version24, UTF-16BE and UTF-8 start disabled.
    RadioGroupVersion2Click();
    resize(434, 246);
}

TID3ConvertDlg* TID3ConvertDlg::Of(TFormMain& form)
{
    // A missing property gives a null pointer; the dialog is then built once with the window as
    // its parent.
    auto* dlg = static_cast<TID3ConvertDlg*>(form.property(kDialogProperty).value<QObject*>());
    if (!dlg) {
        dlg = new TID3ConvertDlg(form);
        form.setProperty(kDialogProperty, QVariant::fromValue<QObject*>(dlg));
    }
    return dlg;
}

QString TID3ConvertDlg::VersionText() const
{
    const int v = RadioGroupVersion2->ItemIndex();
    // Item 2 gives its caption "v2.3"; keep, remove and -1 give an empty string.
    return v == Version23 || v == Version24 ? RadioGroupVersion2->ItemText(v) : QString();
}

QString TID3ConvertDlg::EncodingText() const
{
    const int e = RadioGroupEncode->ItemIndex();
    // Both keep and -1 (nothing checked) give an empty string.
    if (e <= EncodeKeep) return QString();
    QString text = RadioGroupEncode->ItemText(e);
    const qsizetype paren = text.indexOf(QChar('('));
    // For "UTF-16BE (only v2.4)", truncating at the parenthesis leaves "UTF-16BE ", and the loop
    // chops the trailing space; "自動" has no parenthesis and stays whole.
    if (paren >= 0) text.truncate(paren);
    while (text.endsWith(QChar(' '))) text.chop(1);
    return text;
}

void TID3ConvertDlg::RadioGroupVersion2Click()
{
    const int v = RadioGroupVersion2->ItemIndex();
    const bool removing = v == VersionRemove;
    RadioGroupEncode->setEnabled(!removing);
    RadioGroupUnsync->setEnabled(!removing);
    // A removed tag has no encoding or flag to change.
    if (removing) {
        RadioGroupEncode->SetItemIndex(EncodeKeep);
        RadioGroupUnsync->SetItemIndex(UnsyncKeep);
    }
    // While the tag is removed, a checked add falls back to keep; remove stays available.
    enableItem(*RadioGroupV1tag, V1Add, !removing);
    // UTF-16BE and UTF-8 exist only in ID3v2.4.
    enableItem(*RadioGroupEncode, EncodeUtf16BE, v == Version24);
    // Choosing v2.3 while UTF-8 (4) is checked disables item 4 and returns the encoding to keep
    // (0).
    enableItem(*RadioGroupEncode, EncodeUtf8, v == Version24);
}

void TID3ConvertDlg::FormShow()
{
    // The table selection can change between showings, so the default is chosen at each show.
    QPushButton* def = ChooseDefaultButton(FForm, JvFooterBtnAll, JvFooterBtnSelected);
    if (def->isEnabled()) def->setFocus();
    // The groups are public and keep their choices between showings, so the rule is applied again
    // to whatever they hold.
    RadioGroupVersion2Click();
}

void TID3ConvertDlg::FormHelp()
{
    CloseHelpWindow();
    ShowHelpContext(kHelpContext);
}

void TID3ConvertDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs after the base handling, each time the dialog appears.
    FormShow();
}

// Esc and the close box would otherwise end with QDialog::Rejected (0); here they give
// ResultCancel.
void TID3ConvertDlg::reject() { done(ResultCancel); }
