#pragma once
// TConvertDlg: the dialog in which the user sets up a conversion between tags
// and file names before the conversion commands apply it: four pages (folder
// name from tags, file name from tags, tags from the file's path, user
// conversion rows), the number formats and date delimiter, a live sample for
// the tag table's current row, the reference list of placeholders that can be
// dragged into the template edits, and the footer buttons that choose all rows
// (result 12), the selected rows (1) or nothing (2).
//
// The controls are the conversion's settings: Settings() reads them into the
// plain settings value the conversion engine (model/tagconvert) works on.
// Created at the first use and kept until the window goes; its settings are
// read when it is made and written to the settings object when it closes.
#include "controls/gridtypes.h"
#include "model/tagconvert/convertsettings.h"
#include "model/tagconvert/pathfields.h"
#include "model/tagconvert/templatenames.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class TFormMain;
class TMemIniFile;
class TRadioGroup;
class TTagList;
class TVkStrGrid;

class TConvertDlg : public QDialog {
public:
    // Modal results of the footer buttons.
    static constexpr int ResultAll = 12;
    static constexpr int ResultSelected = 1;
    static constexpr int ResultCancel = 2;

    explicit TConvertDlg(TFormMain& form);
    ~TConvertDlg() override;

    // The window's dialog, made at the first call.
    static TConvertDlg* Of(TFormMain& form);

    // ---- pages ----
    QTabWidget* PageControl1;
    QWidget* TabSheetToDirName;
    QWidget* TabSheetToFileName;
    QWidget* TabSheetFromFileName;
    QWidget* TabSheetUser;
    // ---- folder and file pages ----
    QLineEdit* LabeledEditDirName;
    QLineEdit* LabeledEditDirNameTCMP;
    QCheckBox* CheckBoxSpaceDir;
    QLineEdit* LabeledEditFileName;
    QLineEdit* LabeledEditFileNameTCMP;
    QCheckBox* CheckBoxAddTPOS;
    QLineEdit* EditFileNameTPOS;
    QCheckBox* CheckBoxSpace;
    QSpinBox* JvSpinEditFileNameMaxLen;
    // ---- from-name page ----
    QCheckBox* CheckBoxTIT2;
    QCheckBox* CheckBoxTPOS;
    QCheckBox* CheckBoxTRCK;
    QCheckBox* CheckBoxTPE1;
    QCheckBox* CheckBoxTALB;
    QCheckBox* CheckBoxUnder;
    QLabel* LabelTIT2;
    QLabel* LabelTPOS;
    QLabel* LabelTRCK;
    QLabel* LabelTPE1;
    QLabel* LabelTALB;
    // ---- user page ----
    TVkStrGrid* StrGridUserConv;
    QComboBox* JvComboBoxUser;
    QLineEdit* EditUser;
    // ---- bottom strip, reference panel, footer ----
    TRadioGroup* RadioGroupTPOS;
    TRadioGroup* RadioGroupTRCK;
    QLineEdit* LabeledEditDateDelim;
    QLabel* LabelSample;
    QSplitter* Splitter1;
    QWidget* Panel4;
    TVkStrGrid* StrGridRef;
    QPushButton* JvFooterBtnHelp;
    QPushButton* JvFooterBtnAll;
    QPushButton* JvFooterBtnSelected;
    QPushButton* JvFooterBtnCancel;

    // ---- the conversion ----
    // The settings as the controls hold them now.
    TConvertSettings Settings() const;
    // The placeholders of the reference list.
    const TTemplateNames& Names() const { return FNames; }
    QString ExpandTemplate(const QString& templateText, const TTagList& tags) const;
    QString MakeFolderName(const TTagList& tags) const;
    QString MakeFileName(const TTagList& tags) const;
    TPathFields SplitPathToFields(const QString& path) const;
    // Recomputes the sample for the tag table's current row.
    void SampleDraw();

    // Reads and writes the dialog's sections of a settings file.
    void ReadSettings(const TMemIniFile& ini);
    void WriteSettings(TMemIniFile& ini);

    // ---- the user grid (convertgrids.cpp) ----
    // The data rows of the user grid, top to bottom.
    QList<TUserConversionRow> UserRows() const;
    // The row the chooser and the template edit are over (0: none).
    int EditorRow() const { return FEditorRow; }
    // Row selection: places the editors on the grid's current row.
    void StrGridUserConvClick();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildLayout();
    QWidget* buildDirPage();
    QWidget* buildFilePage();
    QWidget* buildFromNamePage();
    QWidget* buildUserPage();
    QWidget* buildBottomStrip();
    QWidget* buildReferencePanel();
    QWidget* buildFooter();
    void connectSample();
    void FormShow();
    void FormHelp();
    void PageControl1Change();
    void PageControl1Resize();

    // convertgrids.cpp
    void buildReferenceRows();
    void buildChooserItems();
    void setUpUserGrid();
    void loadUserRows(const TMemIniFile& ini);
    void saveUserRows(TMemIniFile& ini);
    void placeEditors();
    void StrGridUserConvMouseUp(int x, int y);
    void StrGridUserConvDrawCell(int col, int row, const QRect& rect);
    void StrGridUserConvRowMoved(int from, int to);
    void StrGridRefMouseDown(TMouseButton button, int x, int y);
    void StrGridRefDblClick();
    void StrGridRefMouseMove(int x, int y);
    void StrGridRefDrawCell(int col, int row, const QRect& rect);
    void registerDropTarget(QLineEdit* edit);

    TFormMain& FForm;
    TTemplateNames FNames;
    int FEditorRow = 0;
    // The user grid's cell of the last press, and whether rows moved since.
    TGridCoord FUserDownCell{-1, -1};
    bool FRowMovedSinceDown = false;
    // The template edit that had the focus when the reference list was pressed.
    QLineEdit* FFocusEdit = nullptr;
    int FFocusStart = 0;
    int FFocusLength = 0;
    bool FPlacing = false;
    int FPlaceholderRows = 6;
    int FPanelWidth = 0;   // the reference panel's width as the settings gave it
    bool FPanelPlaced = false;
    // The least widths of the columns that fill their grids' width.
    int FRefDescriptionWidth = 0;
    int FRefDescriptionShown = 0;   // what the panel makes room for at first
    int FUserTemplateWidth = 0;
};
