#pragma once
// TOptionDlg: the options dialog. It shows the options on twelve pages chosen
// through a page tree, and is bound to the option store without being it: it
// loads its controls from the current options and the settings file, and saves
// them back. The current options (settings/optionstore.h) are what the rest of
// the program reads, worker threads included; the dialog publishes what its
// controls hold when they take effect:
//   OK          saves every option into the settings file and publishes them;
//   Cancel/Esc  reads every option again from the settings file;
//   close box   keeps the controls as they are (published, saved at the end of
//               the run or the next OK).
// Handlers with an effect on the main window (colours, the rating column)
// publish at once, so the window shows the change while the dialog is open.
#include "platform/graphics.h"
#include "settings/options.h"
#include "settings/optionstore.h"
#include "ui/options/optionbindings.h"

#include <QDialog>
#include <QList>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAssociateGrid;
class TColourPanel;
class TFilenameEdit;
class TMemIniFile;
class TRadioGroup;
class TVkStrGrid;

// What the dialog reaches of the program around it. Unset functions are skipped.
struct TOptionDlgHost {
    // The settings object the options are loaded from and saved to.
    std::function<TMemIniFile&()> Settings;
    // Repaints the tag table (stripe, read-only and genre colours changed).
    std::function<void()> RepaintTable;
    // Repaints the table's column whose header holds `key` (the rating display changed).
    std::function<void(const QString& key)> RepaintColumn;
    std::function<void(TColor)> SetUnderlineColor;
    std::function<void(TColor)> SetPictureBackColor;
    // Applies the table font again, without asking (the row-height correction changed).
    std::function<void()> ApplyTableFont;
    // Entries in the undo list.
    std::function<int()> UndoCount;
    // The program file (the settings file may be kept in its folder).
    std::function<QString()> ExePath;
    // Lets the user choose a colour; false when cancelled.
    std::function<bool(TColor& color, QWidget* parent)> ChooseColor;
    // Whether the media-information library could be loaded.
    std::function<bool()> MediaInfoAvailable;
    // Opens the help page of a help context.
    std::function<void(int helpContext)> ShowHelp;
    // The main window's actions the dialog shows: the display options, and the
    // two switches that keep sort and filter items per tab.
    QAction* TagSelectAction = nullptr;
    QAction* SortInfoAction = nullptr;
    QAction* ExtractInfoAction = nullptr;
};

// The dialog's pages, in the order of their index ("LastPageIdx").
enum TOptionPage {
    opFiles, opAssociate, opReplace, opScript, opGenre, opTagKinds, opID3v2, opFlacCue, opMP4, opView, opColors,
    opOther, kOptionPageCount
};

// What the delimiter controls show for a delimiter text put into them: a text
// of several characters is cut to its first one when the code box takes it.
QString ShownDelimiter(const QString& text);

class TOptionDlg : public QDialog {
    Q_OBJECT
public:
    // Builds the pages, restores the window state from the settings and shows
    // the current options (FormCreate).
    explicit TOptionDlg(TOptionDlgHost host, QWidget* parent = nullptr);
    ~TOptionDlg() override;

    // The options as the controls hold them (fields without a control keep
    // their current values).
    TOptions ControlOptions() const;
    // Puts options into the controls, running the handlers that setting a
    // control by code runs (the delimiter's).
    void ShowOptions(const TOptions& options);
    // Makes what the controls hold the current options.
    void PublishControls();

    void ButtonOKClick();
    void ButtonCancelClick();
    TOptionDialogState WindowState() const;

    int ActivePageIndex() const;
    void SetActivePage(int index);
    int HelpContext() const { return FHelpContext; }
    // The colour choice of a colour button or panel (ButtonColorClick).
    void ButtonColorClick(QObject* sender);
    // Opens the cell editor of the association table; null when none opens.
    QWidget* ShowAssociateEditor(int col, int row);

    // ---- the controls, named as the settings keys' table names them ----
    QTreeWidget* JvTreeView1 = nullptr;
    QSplitter* Splitter = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QPushButton* ButtonHelp = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    // Files
    QPlainTextEdit* MemoExt = nullptr;
    QCheckBox* CheckBoxEditCTIME = nullptr;
    QCheckBox* CheckBoxEditMTIME = nullptr;
    QCheckBox* CheckBoxEditMTIMEnc = nullptr;
    QCheckBox* JvCheckBoxDelConfirm = nullptr;
    TVkStrGrid* StrGridFilenameChar = nullptr;
    // Association
    TAssociateGrid* StrGridAssociate = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TFilenameEdit* JvFilenameEdit1 = nullptr;
    // Replacements
    QPlainTextEdit* MemoUpperIgnore = nullptr;
    TVkStrGrid* StrGridUserReplace = nullptr;
    QPlainTextEdit* MemoScriptReplace = nullptr;
    // Genres
    QListWidget* CheckListBoxGenre = nullptr;
    QPlainTextEdit* MemoUserGenre = nullptr;
    // Tag kinds
    QPushButton* Button1 = nullptr;
    TRadioGroup* RadioGroupCOMMlangR = nullptr;
    TRadioGroup* RadioGroupCOMMlangW = nullptr;
    QComboBox* ComboBoxCOMMlang = nullptr;
    QCheckBox* JvCheckBoxID3DelimFB2K = nullptr;
    QComboBox* ComboBoxPOPM_R = nullptr;
    QComboBox* ComboBoxPOPM_W = nullptr;
    TRadioGroup* RadioGroupPOPMedit = nullptr;
    TRadioGroup* RadioGroupFLACWriteKeys = nullptr;
    TRadioGroup* RadioGroupCueSheet = nullptr;
    QListWidget* CheckListBoxCrLfFLAC = nullptr;
    TRadioGroup* RadioGroupMP4Read = nullptr;
    QCheckBox* JvCheckBoxUseMediaInfo = nullptr;
    QCheckBox* JvCheckBoxNoMultiMP4 = nullptr;
    // View
    QSlider* JvxSliderPitch = nullptr;
    QSpinBox* JvSpinEditWidthMin = nullptr;
    QSpinBox* JvSpinEditWidthMax = nullptr;
    QCheckBox* JvCheckBoxWordWrap = nullptr;
    QLineEdit* EditDelim = nullptr;
    QSpinBox* JvSpinEditDelim = nullptr;
    QComboBox* ComboBoxSortThe = nullptr;
    QCheckBox* JvCheckBoxSortInfo = nullptr;
    QCheckBox* JvCheckBoxExtractInfo = nullptr;
    // Colours
    TColourPanel* JvPanelUnderlineColor = nullptr;
    TColourPanel* JvPanelStripedColor = nullptr;
    TColourPanel* JvPanelStripedColor2 = nullptr;
    TColourPanel* JvPanelReadOnlyColor = nullptr;
    TColourPanel* JvPanelFindColor = nullptr;
    TColourPanel* JvPanelGenreNumColor = nullptr;
    TColourPanel* JvPanelCommonColor = nullptr;
    TColourPanel* JvPanelEditCtrlColor = nullptr;
    TColourPanel* JvPanelDetailColor = nullptr;
    TColourPanel* JvPanelPicBackColor = nullptr;
    QPushButton* ButtonUnderlineColor = nullptr;
    QPushButton* ButtonStripedColor = nullptr;
    QPushButton* ButtonStripedColor2 = nullptr;
    QPushButton* ButtonReadOnlyColor = nullptr;
    QPushButton* ButtonReadOnlyBkColor = nullptr;
    QPushButton* ButtonFindColor = nullptr;
    QPushButton* ButtonGenreNumColor = nullptr;
    QPushButton* ButtonCommonColor = nullptr;
    QPushButton* ButtonEditCtrlColor = nullptr;
    QPushButton* ButtonDetailColor = nullptr;
    QPushButton* ButtonPicBackColor = nullptr;
    QCheckBox* JvCheckBoxReadOnlyBkColor = nullptr;
    QCheckBox* JvCheckBoxGenreNumColor = nullptr;
    QCheckBox* JvCheckBoxHideCommon = nullptr;
    // Other
    QCheckBox* JvCheckBoxUpdate = nullptr;
    QCheckBox* JvCheckBoxIniSameDir = nullptr;
    QCheckBox* JvCheckBoxUseHistory = nullptr;
    QSpinBox* JvSpinEditUndoMax = nullptr;
    QLabel* LabelUndoCount = nullptr;
    QCheckBox* JvCheckBoxUndoGroup = nullptr;
    QSpinBox* JvSpinEditOverwriteMax = nullptr;
    QCheckBox* CheckBoxQuote = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;
    void reject() override;

private:
    TOptionDlgHost FHost;
    TOptionBindings FBindings;
    QList<QWidget*> FPages;
    QList<int> FPageHelp;
    int FHelpContext = 0;
    bool FClosingByBox = false;
    int FIniSameDirTag = -1;   // the place box's state when shown (-1: not shown)
    // The two switches as last loaded or saved, for Cancel to bring back.
    bool FSortInfoLoaded = true;
    bool FExtractInfoLoaded = true;
    // The options as last loaded or saved.
    TOptions FLoaded;

    QWidget* addPage(TOptionPage page, const QString& caption, int helpContext);
    void buildTree();
    void buildFilePages();
    void buildAssociatePage();
    void buildTagPages();
    void buildViewPages();
    void buildColourPage();
    void buildOtherPage();
    void connectHandlers();

    void FormShow();
    void FormClose();
    void JvTreeView1Change(QTreeWidgetItem* node);
    void selectNodeOfPage();
    void JvCheckBoxUseHistoryClick();
    void CheckBoxEditMTIMEClick();
    void JvCheckBoxNoMultiClick();
    void JvCheckBoxReadOnlyBkColorClick();
    void RadioGroupPOPMeditClick();
    void EditDelimChange();
    void JvSpinEditDelimChange();
    void showNotices(const QList<int>& notices);
    void recordSwitches();
    TColourPanel* panelOf(QObject* sender) const;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
