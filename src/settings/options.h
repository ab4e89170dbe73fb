#pragma once
// The option values of the program. One TOptions value is the whole state of
// the options: the options dialog shows and edits a copy, and every other part
// of the program reads the current, immutable snapshot (optionstore.h).
//
// Each field names the settings key it is stored under (section "option" unless
// said otherwise) and the control of the options dialog that shows it.
#include "platform/graphics.h"
#include "settings/optiongrid.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TStringList;

// One item of a check list: its text and its check mark.
struct TCheckItem {
    QString Text;
    bool Checked = false;
    bool operator==(const TCheckItem&) const = default;
};

// Choices of the option "SortIgnoreThe".
enum TSortIgnoreThe { stUnchanged = 0, stIgnore = 1, stMoveToEnd = 2 };
// Choices of the option "POPM_R".
enum TPopmOwner { poMediaMonkey = 0, poWinamp = 1, poWindowsMediaPlayer = 2 };

// Text width in pixels in the options dialog's font (for GetGenreList).
using TTextWidthFunc = std::function<int(const QString&)>;

// The line-break placeholder of the tag model, also the default delimiter.
inline const QString kLineBreakMark = QString(QChar(0x23CE));

struct TOptions {
    TOptions();

    // ---- section "option" ----------------------------------------------
    QStringList Extension;           // "extension"     MemoExt lines: extension masks
    bool EditCTIME = false;          // "editCTIME"     CheckBoxEditCTIME
    bool EditMTIME = false;          // "editMTIME"     CheckBoxEditMTIME
    bool MTIMEnochange = false;      // "MTIMEnochange" CheckBoxEditMTIMEnc
    QStringList UpperIgnore;         // "UpperIgnore"   MemoUpperIgnore lines
    QStringList ScriptReplace;       // [ScriptReplace] MemoScriptReplace lines
    bool NoQuote = true;             // "NoQuote"       CheckBoxQuote
    int SortIgnoreThe = stMoveToEnd; // "SortIgnoreThe" ComboBoxSortThe ItemIndex (-1 = none)
    bool SortInfoTabs = true;        // "SortInfoTabs"  ActionSortInfo (JvCheckBoxSortInfo)
    bool ExtractionInfoTabs = true;  // "ExtractionInfoTabs" ActionExtractInfo
    bool FileDelConfirm = true;      // "FileDelConfirm" JvCheckBoxDelConfirm
    int COMMlangR = 0;               // "COMMlangR"     RadioGroupCOMMlangR
    int COMMlangW = 0;               // "COMMlangW"     RadioGroupCOMMlangW
    QString COMMlangSt = QStringLiteral("eng"); // "COMMlangSt" ComboBoxCOMMlang text
    bool ID3DelimFB2K = false;       // "ID3DelimFB2K"  JvCheckBoxID3DelimFB2K
    int POPM_R = poMediaMonkey;      // "POPM_R"        ComboBoxPOPM_R ItemIndex
    int POPM_W = 0;                  // "POPM_W"        ComboBoxPOPM_W ItemIndex
    int POPMedit = 0;                // "POPMedit"      RadioGroupPOPMedit: 0 number, 1 stars
    bool WordWrap = true;            // "WordWrap"      JvCheckBoxWordWrap
    int WriteCountMax = 3;           // "WriteCountMax" JvSpinEditOverwriteMax, 1..5
    int UndoMax = 100;               // "UndoMax"       JvSpinEditUndoMax, 1..999
    bool UndoGroup = true;           // "UndoGroup"     JvCheckBoxUndoGroup
    bool UpdateCheck = true;         // "UpdateCheck"   JvCheckBoxUpdate
    bool UseHistory = false;         // "UseHistory"    JvCheckBoxUseHistory (default: not editMTIME)
    bool UseMediaInfo = false;       // "UseMediaInfo"  JvCheckBoxUseMediaInfo
    int MP4Read = 0;                 // "MP4Read"       RadioGroupMP4Read: 0 Apple, 1 Nero
    bool NoUseMultiMP4 = true;       // "NoUseMultiMP4" JvCheckBoxNoMultiMP4
    // "FLACenabledCR" (written only): CheckListBoxCrLfFLAC, filled by the frame table.
    QList<TCheckItem> CrLfFLAC;
    int CueSheet = 0;                // "CueSheet"      RadioGroupCueSheet, 0..5

    // ---- section "TagSelectDlg" ----------------------------------------
    int FLACWriteKeys = -1;          // "FLACWriteKeys" RadioGroupFLACWriteKeys, -1 = none

    // ---- section "StrGridMP3" ------------------------------------------
    TColor UnderlineColor = 0x0000FF;   // JvPanelUnderlineColor Color
    TColor StripedColor = 0xFFF1EC;     // "stripedColor"  JvPanelStripedColor
    TColor StripedColor2 = 0xFFFFFF;    // "stripedColor2" JvPanelStripedColor2
    TColor EditCtrlColor = 0xFDF1FE;    // JvPanelEditCtrlColor
    TColor FindRectColor = 0xF0CAA6;    // "findRectColor" JvPanelFindColor
    TColor DetailColor = clWindow;      // "detailColor"   JvPanelDetailColor (default: MemoDetail's colour)
    TColor PicBackColor = clBtnFace;    // JvPanelPicBackColor (default: JvPanelPicture's colour)
    TColor ReadOnlyColor = 0x808080;    // "readOnlyColor" JvPanelReadOnlyColor Font.Color
    TColor ReadOnlyBkColor = 0xE8E8E8;  // "readOnlyBkColor" JvPanelReadOnlyColor Color
    TColor GenreNumColor = 0xFF0000;    // JvPanelGenreNumColor Font.Color
    TColor CommonColor = 0x800000;      // JvPanelCommonColor Font.Color
    bool UseROBkColor = true;           // JvCheckBoxReadOnlyBkColor
    bool UseGenreNumColor = true;       // JvCheckBoxGenreNumColor
    bool HideCommonText = true;         // JvCheckBoxHideCommon
    int DeltaHeight = -1;               // "deltaHeight"   JvxSliderPitch, -3..3
    int WidthMin = 16;                  // "WidthMin"      JvSpinEditWidthMin
    int WidthMax = 360;                 // "WidthMax"      JvSpinEditWidthMax

    // ---- grids and lists (optionlists.cpp) -----------------------------
    TOptionGrid FilenameChar;        // [invalidChar]        StrGridFilenameChar
    TOptionGrid UserReplace;         // [StrGridUserReplace] StrGridUserReplace
    TOptionGrid Associate;           // [StrGridAssociate]   StrGridAssociate
    QList<TCheckItem> GenreList;     // [GenreList]          CheckListBoxGenre
    QStringList UserGenreList;       // [UserGenreList]      MemoUserGenre

    // ---- the multi-value delimiter ---------------------------------------
    // The delimiter in force for the whole run (FDelimiter): fixed when the
    // store is created, never changed afterwards.
    QString Delimiter;
    // The delimiter as the dialog shows it (EditDelim); stored under "delimiter"
    // at the end of the run and so in force from the next start.
    QString EditDelim;

    // ---- accessors: rules that turn an option into a text operation ---------
    QString ReplaceDelimiterWith(const QString& text, const QString& separator) const;
    QString ReplaceWithDelimiter(const QString& text, const QString& separator) const;
    QString GenreToDisplay(const QString& value) const;
    QString DisplayToGenre(const QString& text) const;
    QString ApplySortIgnoreThe(const QString& text) const;
    QByteArray GetPopmOwnerId() const;
    // Fills `list` with the genre choices; returns the widest entry.
    QString GetGenreList(TStringList& list, const TTextWidthFunc& textWidth) const;
    QString ReplaceInvalidFileChars(const QString& text, bool keepPath) const;

    bool operator==(const TOptions&) const = default;
};

// The design contents of the extension list.
QStringList DefaultExtensions();
// The built-in exception words of proper case ("UpperIgnore").
QStringList DefaultUpperIgnore();
// The five built-in lines of the script replacements.
QStringList DefaultScriptReplace();
