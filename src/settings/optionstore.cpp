/*
 * Loads every option from the settings INI into a TOptions and writes it back, through small
 * Section and SectionWriter helpers that bind one section name and type each key read or write.
 * Stored indices and numbers are clamped into the ranges of their choice controls, spin edits and
 * slider as they are read. Three setters keep the history option and modification-time editing
 * from being on together, queuing notice codes that OptionNoticeText turns into text.
 * CreateOptions sets the run's delimiter before LoadOptions copies it into EditDelim. The current
 * options live behind an atomic shared pointer to an immutable copy, which PublishOptions replaces
 * and CurrentOptions loads.
 */
#include "settings/optionstore.h"

#include "settings/optiongrid.h"
#include "settings/optionlists.h"
#include "common/delimitedtext.h"
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "platform/strutils.h"

#include <atomic>

namespace {

// Item counts of the choice controls: a radio group clamps a stored index into
// -1 .. count-1, a fixed combo box takes an index outside its items as "none".
constexpr int kCOMMlangItems = 3;
constexpr int kPOPMeditItems = 2;
constexpr int kMP4ReadItems = 2;
constexpr int kCueSheetItems = 6;
constexpr int kFLACWriteKeysItems = 4;
constexpr int kSortIgnoreTheItems = 3;
constexpr int kPOPM_RItems = 3;
constexpr int kPOPM_WItems = 4;
// Ranges of the spin edits and the slider.
constexpr int kWriteCountMin = 1, kWriteCountMax = 5;
constexpr int kUndoMin = 1, kUndoMax = 999;
constexpr int kDeltaHeightMin = -3, kDeltaHeightMax = 3;

const QString kCue = QStringLiteral("cue");
const QString kDotCue = QStringLiteral(".cue");

// Out-of-range values are pinned to the nearest end. With 3 items, 7 gives 2, -5 gives -1 and 1
// stays 1.
int radioIndex(int value, int items) { return qBound(-1, value, items - 1); }
// Out-of-range values are not pinned but become -1. With 3 items, 3 gives -1 and 2 stays 2.
int comboIndex(int value, int items) { return value >= 0 && value < items ? value : -1; }

// Reading and writing the typed values of one section.
class Section {
public:
    // Keeps only a reference to the ini, so a Section must not outlive the file object it reads.
    Section(const TMemIniFile& ini, const QString& name) : FIni(ini), FName(name) {}
    bool Bool(const char* key, bool def) const { return FIni.ReadBool(FName, QLatin1String(key), def); }
    int Int(const char* key, int def) const { return FIni.ReadInteger(FName, QLatin1String(key), def); }
    QString Str(const char* key, const QString& def) const { return FIni.ReadString(FName, QLatin1String(key), def); }
    // A colour is stored and read back as an integer key through Int, so its default is a plain
    // integer too.
    TColor Color(const char* key, TColor def) const { return Int(key, def); }

private:
    const TMemIniFile& FIni;
    QString FName;
};

class SectionWriter {
public:
    SectionWriter(TMemIniFile& ini, const QString& name) : FIni(ini), FName(name) {}
    void Bool(const char* key, bool v) { FIni.WriteBool(FName, QLatin1String(key), v); }
    void Int(const char* key, int v) { FIni.WriteInteger(FName, QLatin1String(key), v); }
    void Str(const char* key, const QString& v) { FIni.WriteString(FName, QLatin1String(key), v); }
    // Colours as "0x" and at least four upper-case hexadecimal digits.
    void Color(const char* key, TColor v) { Str(key, QStringLiteral("0x") + IntToHex(quint32(v), 4)); }

private:
    TMemIniFile& FIni;
    QString FName;
};

// The test ignores case, so ".CUE" or "Cue" already counts. ["mp3", "m4a"] becomes ["mp3", "m4a",
// "cue"], while [".CUE"] is left unchanged.
void ensureCueExtension(QStringList& lines)
{
    for (const QString& l : lines)
        if (SameText(l, kCue) || SameText(l, kDotCue)) return;
    lines.append(kCue);
}

// "FLACenabledCR": every "|"-separated name of every checked item, in order.
QString flacEnabledCrText(const QList<TCheckItem>& items)
{
    TStringList names, parts;
    for (const TCheckItem& item : items) {
        if (!item.Checked) continue;
        // Each checked item's text may hold several names separated by "|".
        SplitDelimitedText(item.Text, parts, QStringLiteral("|"), QChar(0));
        names.AddStrings(parts);
    }
    // For example, checked items "a|b" and "c", with an unchecked "d" between them, give the comma
    // text of a, b, c.
    return names.CommaText();
}

} // namespace

QString OptionNoticeText(int notice)
{
    // Any code other than the two notices gives an empty string.
    switch (notice) {
    case onEditMTIMEDisabled:
        return QString::fromUtf16(u"更新日時の編集機能と同時利用はできません。\n更新日時の編集機能を利用不可にします。");
    case onUseHistoryDisabled:
        return QString::fromUtf16(u"データベース機能と同時利用はできません。\nデータベース機能を利用不可にします。");
    default: return QString();
    }
}

void SetUseHistory(TOptions& o, bool value, QList<int>& notices)
{
    // An unchanged value returns at once, so no notice is queued even if both options are already
    // on.
    if (o.UseHistory == value) return;
    o.UseHistory = value;
    // Turning history on while modification-time editing is on switches off that editing and its
    // MTIMEnochange companion, and queues onEditMTIMEDisabled.
    if (o.UseHistory && o.EditMTIME) {
        notices.append(onEditMTIMEDisabled);
        o.EditMTIME = false;
        o.MTIMEnochange = false;
    }
}

void SetEditMTIME(TOptions& o, bool value, QList<int>& notices)
{
    if (o.EditMTIME == value) return;
    o.EditMTIME = value;
    // Turning editing on while history is on switches history off. MTIMEnochange is left as it is.
    if (o.UseHistory && o.EditMTIME) {
        notices.append(onUseHistoryDisabled);
        o.UseHistory = false;
    }
}

void SetMTIMEnochange(TOptions& o, bool value, QList<int>& notices)
{
    if (o.MTIMEnochange == value) return;
    o.MTIMEnochange = value;
    // The box shares the click handler of the modification-time box.
    if (o.UseHistory && o.EditMTIME) {
        notices.append(onUseHistoryDisabled);
        o.UseHistory = false;
    }
}

QList<int> LoadOptions(const TMemIniFile& ini, TOptions& o)
{
    QList<int> notices;
    // CreateOptions sets Delimiter before calling this, so the dialog's editable delimiter starts
    // from the run's value.
    o.EditDelim = o.Delimiter;

    LoadFilenameCharGrid(ini, o.FilenameChar);
    LoadUserReplaceGrid(ini, o.UserReplace);
    LoadAssociateGrid(ini, o.Associate);

    const Section opt(ini, kSectionOption);
    // A missing extension key keeps the current list.
    if (ini.ValueExists(kSectionOption, QStringLiteral("extension")))
        o.Extension = CommaTextToList(opt.Str("extension", QString()));
    // This runs even when the key is missing, so the list held from before also gains "cue" when
    // it lacks it.
    ensureCueExtension(o.Extension);
    o.EditCTIME = opt.Bool("editCTIME", false);
    SetEditMTIME(o, opt.Bool("editMTIME", false), notices);
    SetMTIMEnochange(o, opt.Bool("MTIMEnochange", false), notices);
    // The default is the built-in list passed through comma text, so it splits the same way a
    // stored value does.
    o.UpperIgnore = CommaTextToList(opt.Str("UpperIgnore", ListToCommaText(DefaultUpperIgnore())));

    LoadScriptReplace(ini, o.ScriptReplace);

    o.NoQuote = opt.Bool("NoQuote", true);
    // A stored index outside the 3 items, such as 5, gives -1.
    o.SortIgnoreThe = comboIndex(opt.Int("SortIgnoreThe", stMoveToEnd), kSortIgnoreTheItems);
    o.SortInfoTabs = opt.Bool("SortInfoTabs", true);
    o.ExtractionInfoTabs = opt.Bool("ExtractionInfoTabs", true);
    o.FileDelConfirm = opt.Bool("FileDelConfirm", true);
    o.COMMlangR = radioIndex(opt.Int("COMMlangR", 0), kCOMMlangItems);
    o.COMMlangW = radioIndex(opt.Int("COMMlangW", 0), kCOMMlangItems);
    o.COMMlangSt = opt.Str("COMMlangSt", QStringLiteral("eng"));
    o.ID3DelimFB2K = opt.Bool("ID3DelimFB2K", false);
    o.POPM_R = comboIndex(opt.Int("POPM_R", poMediaMonkey), kPOPM_RItems);
    o.POPM_W = comboIndex(opt.Int("POPM_W", 0), kPOPM_WItems);
    o.POPMedit = radioIndex(opt.Int("POPMedit", 0), kPOPMeditItems);
    o.WordWrap = opt.Bool("WordWrap", true);
    // For example, stored 9 gives 5 and stored 0 gives 1.
    o.WriteCountMax = qBound(kWriteCountMin, opt.Int("WriteCountMax", 3), kWriteCountMax);
    // For example, stored 0 gives 1 and stored 5000 gives 999.
    o.UndoMax = qBound(kUndoMin, opt.Int("UndoMax", 100), kUndoMax);
    o.UndoGroup = opt.Bool("UndoGroup", true);
    o.UpdateCheck = opt.Bool("UpdateCheck", true);
    // The default follows the modification-time box as just loaded.
    SetUseHistory(o, opt.Bool("UseHistory", !o.EditMTIME), notices);
    o.UseMediaInfo = opt.Bool("UseMediaInfo", false);
    o.MP4Read = radioIndex(opt.Int("MP4Read", 0), kMP4ReadItems);
    o.NoUseMultiMP4 = opt.Bool("NoUseMultiMP4", true);
    // This key is read from the TagSelectDlg section, not from "option". Its default of -1 passes
    // radioIndex unchanged.
    o.FLACWriteKeys = radioIndex(Section(ini, kSectionTagSelectDlg).Int("FLACWriteKeys", -1), kFLACWriteKeysItems);
    o.CueSheet = radioIndex(opt.Int("CueSheet", 0), kCueSheetItems);

    const Section grid(ini, kSectionStrGridMP3);
    // The defaults here are fixed integers. SaveOptions writes these keys as "0x" hexadecimal
    // strings.
    o.UnderlineColor = grid.Color("UnderlineColor", 0x0000FF);
    o.StripedColor = grid.Color("stripedColor", 0xFFF1EC);
    o.StripedColor2 = grid.Color("stripedColor2", 0xFFFFFF);
    o.EditCtrlColor = grid.Color("EditCtrlColor", 0xFDF1FE);
    o.FindRectColor = grid.Color("findRectColor", 0xF0CAA6);
    // With no stored value, DetailColor, PicBackColor, WidthMin and WidthMax keep whatever `o`
    // already holds.
    o.DetailColor = grid.Color("detailColor", o.DetailColor);
    o.PicBackColor = grid.Color("PicBackColor", o.PicBackColor);
    o.ReadOnlyColor = grid.Color("readOnlyColor", 0x808080);
    o.ReadOnlyBkColor = grid.Color("readOnlyBkColor", 0xE8E8E8);
    o.GenreNumColor = grid.Color("GenreNumColor", 0xFF0000);
    o.CommonColor = grid.Color("CommonColor", 0x800000);
    o.UseROBkColor = grid.Bool("UseROBkColor", true);
    o.UseGenreNumColor = grid.Bool("UseGenreNumColor", true);
    o.HideCommonText = grid.Bool("HideCommonText", true);
    // The default is -1. Stored 5 gives 3 and stored -9 gives -3.
    o.DeltaHeight = qBound(kDeltaHeightMin, grid.Int("deltaHeight", -1), kDeltaHeightMax);
    o.WidthMin = grid.Int("WidthMin", o.WidthMin);
    o.WidthMax = grid.Int("WidthMax", o.WidthMax);

    LoadGenreList(ini, o.GenreList);
    LoadUserGenreList(ini, o.UserGenreList);
    return notices;
}

void SaveOptions(TMemIniFile& ini, const TOptions& o)
{
    // Writes the values as `o` holds them, with no clamping. The sections and keys match those
    // LoadOptions reads, plus FLACenabledCR built from the checked CrLfFLAC items.
    SaveFilenameCharGrid(ini, o.FilenameChar);
    SaveUserReplaceGrid(ini, o.UserReplace);
    SaveAssociateGrid(ini, o.Associate);

    SectionWriter opt(ini, kSectionOption);
    opt.Str("extension", ListToCommaText(o.Extension));
    opt.Bool("editCTIME", o.EditCTIME);
    opt.Bool("editMTIME", o.EditMTIME);
    opt.Bool("MTIMEnochange", o.MTIMEnochange);
    opt.Str("UpperIgnore", ListToCommaText(o.UpperIgnore));

    SaveScriptReplace(ini, o.ScriptReplace);

    opt.Bool("NoQuote", o.NoQuote);
    opt.Int("SortIgnoreThe", o.SortIgnoreThe);
    opt.Bool("SortInfoTabs", o.SortInfoTabs);
    opt.Bool("ExtractionInfoTabs", o.ExtractionInfoTabs);
    opt.Bool("FileDelConfirm", o.FileDelConfirm);
    opt.Int("COMMlangR", o.COMMlangR);
    opt.Int("COMMlangW", o.COMMlangW);
    opt.Str("COMMlangSt", o.COMMlangSt);
    opt.Bool("ID3DelimFB2K", o.ID3DelimFB2K);
    opt.Int("POPM_R", o.POPM_R);
    opt.Int("POPM_W", o.POPM_W);
    opt.Int("POPMedit", o.POPMedit);
    opt.Bool("WordWrap", o.WordWrap);
    opt.Int("UndoMax", o.UndoMax);
    opt.Bool("UndoGroup", o.UndoGroup);
    opt.Bool("UpdateCheck", o.UpdateCheck);
    opt.Bool("UseHistory", o.UseHistory);
    opt.Int("WriteCountMax", o.WriteCountMax);
    opt.Bool("UseMediaInfo", o.UseMediaInfo);
    opt.Int("MP4Read", o.MP4Read);
    opt.Bool("NoUseMultiMP4", o.NoUseMultiMP4);
    // Written to the TagSelectDlg section, where LoadOptions reads it.
    SectionWriter(ini, kSectionTagSelectDlg).Int("FLACWriteKeys", o.FLACWriteKeys);
    opt.Str("FLACenabledCR", flacEnabledCrText(o.CrLfFLAC));
    opt.Int("CueSheet", o.CueSheet);

    SectionWriter grid(ini, kSectionStrGridMP3);
    grid.Color("UnderlineColor", o.UnderlineColor);
    grid.Color("stripedColor", o.StripedColor);
    grid.Color("stripedColor2", o.StripedColor2);
    grid.Color("EditCtrlColor", o.EditCtrlColor);
    grid.Color("findRectColor", o.FindRectColor);
    grid.Color("detailColor", o.DetailColor);
    grid.Color("readOnlyColor", o.ReadOnlyColor);
    grid.Color("readOnlyBkColor", o.ReadOnlyBkColor);
    grid.Color("PicBackColor", o.PicBackColor);
    grid.Color("GenreNumColor", o.GenreNumColor);
    grid.Color("CommonColor", o.CommonColor);
    grid.Bool("UseROBkColor", o.UseROBkColor);
    grid.Bool("UseGenreNumColor", o.UseGenreNumColor);
    grid.Bool("HideCommonText", o.HideCommonText);
    grid.Int("deltaHeight", o.DeltaHeight);
    grid.Int("WidthMin", o.WidthMin);
    grid.Int("WidthMax", o.WidthMax);

    SaveGenreList(ini, o.GenreList);
    SaveUserGenreList(ini, o.UserGenreList);
}

TOptions CreateOptions(const TMemIniFile& ini, QList<int>* notices)
{
    TOptions o;
    // A stored empty string is treated like a missing key, so the delimiter is never empty after
    // this.
    const QString stored = ini.ReadString(kSectionOption, QStringLiteral("delimiter"), kLineBreakMark);
    o.Delimiter = stored.isEmpty() ? kLineBreakMark : stored;
    const QList<int> n = LoadOptions(ini, o);
    // A null `notices` discards the notices that loading raised.
    if (notices) *notices = n;
    return o;
}

TOptionDialogState ReadOptionDialogState(const TMemIniFile& ini, const TOptionDialogState& current, int pageCount)
{
    const Section s(ini, kSectionOption);
    TOptionDialogState st;
    st.Width = s.Int("Width", current.Width);
    st.Height = s.Int("Height", current.Height);
    st.LeftWidth = s.Int("LeftWidth", current.LeftWidth);
    st.LastPageIdx = s.Int("LastPageIdx", 0);
    // For example, with 5 pages a stored 7 or -1 gives page 0. Unlike the sizes, the page index
    // defaults to 0 rather than to `current`.
    if (st.LastPageIdx < 0 || st.LastPageIdx >= pageCount) st.LastPageIdx = 0;
    return st;
}

void WriteOptionDialogState(TMemIniFile& ini, const TOptionDialogState& state, const QString& editDelim)
{
    SectionWriter s(ini, kSectionOption);
    s.Int("Width", state.Width);
    s.Int("Height", state.Height);
    s.Int("LeftWidth", state.LeftWidth);
    s.Int("LastPageIdx", state.LastPageIdx);
    // The delimiter is saved here, from the dialog's text, and not by SaveOptions.
    s.Str("delimiter", editDelim);
}

namespace {
// A function-local static, initialised once on first use, which the language makes thread-safe. It
// starts as a default-constructed TOptions.
std::atomic<std::shared_ptr<const TOptions>>& current()
{
    static std::atomic<std::shared_ptr<const TOptions>> c{std::make_shared<const TOptions>()};
    return c;
}
} // namespace

// The returned pointer shares ownership, so a caller's snapshot stays valid and unchanged after a
// later publish.
std::shared_ptr<const TOptions> CurrentOptions() { return current().load(); }

// Copies `options` into a new immutable object and swaps it in atomically. Readers holding the old
// pointer keep the old object until they release it.
void PublishOptions(const TOptions& options) { current().store(std::make_shared<const TOptions>(options)); }
