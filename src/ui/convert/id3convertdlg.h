#pragma once
// TID3ConvertDlg: the dialog in which the user chooses how the ID3 tags of MP3
// files are converted: the ID3v2 version (keep, remove, 2.3, 2.4), the text
// encoding, the unsynchronisation flag and the ID3v1 tag (keep, add, remove),
// and whether all rows (result 12) or the selected rows (1) are converted;
// Cancel, Esc and the close box give 2. It only collects the choices; they
// stay in the dialog between showings and are not stored in the settings.
//
// An item that cannot go with the version chosen (UTF-16BE and UTF-8 outside
// ID3v2.4, every encoding, unsynchronisation and adding an ID3v1 tag while the
// ID3v2 tag is removed) is disabled; a chosen item that becomes disabled goes
// back to "keep", so that no choice the tag format cannot hold is applied.
#include <QDialog>

class QPushButton;
class TFormMain;
class TRadioGroup;

class TID3ConvertDlg : public QDialog {
public:
    static constexpr int ResultAll = 12;
    static constexpr int ResultSelected = 1;
    static constexpr int ResultCancel = 2;

    // Items of the groups.
    enum { VersionKeep = 0, VersionRemove = 1, Version23 = 2, Version24 = 3 };
    enum { EncodeKeep = 0, EncodeLatin1 = 1, EncodeUtf16 = 2, EncodeUtf16BE = 3, EncodeUtf8 = 4, EncodeAuto = 5 };
    enum { UnsyncKeep = 0, UnsyncSet = 1, UnsyncClear = 2 };
    enum { V1Keep = 0, V1Add = 1, V1Remove = 2 };

    explicit TID3ConvertDlg(TFormMain& form);
    // The window's dialog, made at the first call.
    static TID3ConvertDlg* Of(TFormMain& form);

    TRadioGroup* RadioGroupVersion2;
    TRadioGroup* RadioGroupEncode;
    TRadioGroup* RadioGroupUnsync;
    TRadioGroup* RadioGroupV1tag;
    QPushButton* JvFooterBtnHelp;
    QPushButton* JvFooterBtnAll;
    QPushButton* JvFooterBtnSelected;
    QPushButton* JvFooterBtnCancel;

    // The tag style text of the chosen version ("v2.3", "v2.4"), empty otherwise.
    QString VersionText() const;
    // The encoding name of the chosen encoding item ("UTF-8", "自動"), empty for keep.
    QString EncodingText() const;

    // The enabling rule for the current choices.
    void RadioGroupVersion2Click();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void FormHelp();
    TFormMain& FForm;
};
