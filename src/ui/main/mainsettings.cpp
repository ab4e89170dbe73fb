// The main window's settings: read in a fixed order when the window is first
// shown, written back in a fixed order while it closes.
#include "common/envfolders.h"
#include "common/programinfo.h"
#include "common/versioncompare.h"
#include "controls/uistateini.h"
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/frames/frametable.h"
#include "model/framerelations.h"
#include "model/tagdatabase.h"
#include "model/views/columnlayout.h"
#include "model/views/filterkeys.h"
#include "platform/exceptions.h"
#include "platform/memini.h"
#include "settings/fontpersist.h"
#include "settings/formbounds.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/main/toolbarlayout.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {

// kInfomation's text is the section name exactly as stored, and the version written in
// WriteSettings and the version read in ReadTabsSettings both use it, so the two must change
// together.
const QString kFormMain = QStringLiteral("FormMain");
const QString kHeaderPanel = QStringLiteral("HeaderPanel");
const QString kSubPanel = QStringLiteral("SubPanel");
const QString kStrGridMP3 = QStringLiteral("StrGridMP3");
const QString kUserColList = QStringLiteral("UserColList");
const QString kActionManager = QStringLiteral("ActionManager");
const QString kInfomation = QStringLiteral("Infomation");
const QString kLastFolders = QStringLiteral("LastFolders");
// The designed filter keys of the three lists, in order. Each is the read default and also the
// fallback when a stored key is not among the combo items.
const char* const kDefaultKeys[3] = {"TCON", "TSOP", "TSOA"};

// The window as the bounds persistence sees it.
class TWindowBounds : public TBoundsControl {
public:
    // Wraps the form for LoadFormBounds and SaveFormBounds. It holds a reference, so each use is a
    // local that lives for one load or save only.
    explicit TWindowBounds(QWidget& w) : FWindow(w) {}
    QString Name() const override { return FWindow.objectName(); }
    QRect Bounds() const override
    {
        // While the window is shown, normalGeometry gives its restored rectangle, so a maximized
        // window stores the size it returns to rather than the whole screen. An invalid result
        // falls back to the current geometry.
        const QRect g = FWindow.isVisible() ? FWindow.normalGeometry() : FWindow.geometry();
        return g.isValid() ? g : FWindow.geometry();
    }
    void SetBounds(const QRect& r) override { FWindow.setGeometry(r); }

private:
    QWidget& FWindow;
};

// Copies item by item in order; neither conversion drops duplicates or empty strings.
QStringList toQStringList(const TStringList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list[i];
    return out;
}

TStringList toStringList(const QStringList& list)
{
    TStringList out;
    for (const QString& s : list) out.Add(s);
    return out;
}

// The texts of all items in index order, so an index into this list matches the combo's current
// index. This is how the filter combos' indexes are mapped to key ids.
QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Reads a font key; a missing key or an unreadable value leaves the font as it is.
QFont readFont(const TMemIniFile& ini, const QString& section, const QFont& current)
{
    // Starts from the current font, so the read only overrides what the stored text holds. Any
    // Exception from the parse discards the partial result.
    TFont font = QFontToFont(current);
    try {
        CommaTextToFont(ini, font, section, QStringLiteral("font"));
    } catch (const Exception&) {
        return current;
    }
    return FontToQFont(font);
}

// Sizes of one splitter pane, keeping the others.
void setPaneSize(QSplitter* splitter, int index, int size)
{
    // Returns untouched when the splitter has no pane at that index.
    QList<int> sizes = splitter->sizes();
    if (index >= sizes.size()) return;
    int total = 0;
    for (int s : sizes) total += s;
    // Pane 0 trades with pane 1, and any other pane trades with pane 0. For example, sizes {200,
    // 800} with index 0 and size 300 give a delta of 100 and {300, 700}. The other pane is clamped
    // at 0.
    const int delta = size - sizes[index];
    sizes[index] = size;
    // Take the difference from the stretching pane (the table column or the table).
    const int other = index == 0 ? 1 : 0;
    if (other < sizes.size()) sizes[other] = qMax(0, sizes[other] - delta);
    (void)total;
    splitter->setSizes(sizes);
}

// Zero for a pane that does not exist, and the writers store that zero as is.
int paneSize(const QSplitter* splitter, int index)
{
    const QList<int> sizes = splitter->sizes();
    return index < sizes.size() ? sizes[index] : 0;
}

} // namespace

// ------------------------------------------------------------------ showing

void TFormMain::FormShow()
{
    // The filter combos are filled before ReadHeaderSettings and ReadTabsSettings, because both
    // take their key list from the first combo's items.
    const auto opt = CurrentOptions();
    TMemIniFile& ini = SettingsIni();

    // The tag cache opens only when reading through it is on and modification
    // times are not edited; otherwise it stays closed for the whole run.
    if (!opt->EditMTIME && opt->UseHistory) TagDatabase->Open(GetAppDataFolder());

    Action(QStringLiteral("ActionExtractInfo"))->setChecked(opt->ExtractionInfoTabs);
    Action(QStringLiteral("ActionSortInfo"))->setChecked(opt->SortInfoTabs);

    TStringList genres;
    const QFontMetrics fm(font());
    // WidestGenre receives what GetGenreList returns when given a measure of each string's width
    // in the window font. The list itself is kept as a QStringList.
    WidestGenre = opt->GetGenreList(genres, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    GenreList = toQStringList(genres);

    TWindowBounds bounds(*this);
    LoadFormBounds(ini, bounds);

    // The filter keys the three lists can be built on.
    if (const auto table = CurrentFrameTable()) {
        const QStringList items = BuildFilterKeyItems(*table);
        for (QComboBox* combo : Panes.ComboBoxFilter) {
            combo->clear();
            combo->addItems(items);
            // Index -1 leaves every list without a key until ReadHeaderSettings picks the stored
            // ones.
            combo->setCurrentIndex(-1);
        }
    }

    setPaneSize(Panes.SplitterIncSearch, 1,
                ini.ReadInteger(kFormMain, QStringLiteral("IncSearchWidth"), Designed(404)));
    // Only a stored 1 selects the second item; any other value, including out-of-range ones,
    // selects the first.
    Panes.ComboBoxKeys->setCurrentIndex(ini.ReadInteger(kFormMain, QStringLiteral("IncSearchKeys"), 0) == 1 ? 1 : 0);
    TStringList incSearch;
    LoadStringsFromIni(ini, incSearch, QStringLiteral("IncSearch"));
    Panes.JvComboBoxIncSearch->clear();
    Panes.JvComboBoxIncSearch->addItems(toQStringList(incSearch));
    // Adding items to the empty editable box makes the first item current and shows it in the edit
    // field. Clearing the text starts the search empty while keeping the history as items.
    Panes.JvComboBoxIncSearch->setCurrentText(QString());

    ReadHeaderSettings();

    LoadStringsFromIni(ini, Files.FolderHistory, QStringLiteral("history"));
    // Read here as well as by the deferred start-up, so that closing writes back what was stored.
    Menus.MLastFolders->setChecked(ini.ReadBool(kLastFolders, QStringLiteral("Enabled"), true));

    ReadTabsSettings();
    ReadToolBarSettings();
    ReadTableSettings();
    ReadPanelSettings();
    ApplyTreeFont();

    // Each hook is optional and skipped when unset.
    if (Hooks.ApplyCurrentTab) Hooks.ApplyCurrentTab();
    ActionOptionExecute(nullptr);

    // Value labels start empty until a file fills them.
    for (QLabel* label : std::as_const(Panes.InfoLabels)) label->clear();

    UpdateColumnActions();
    Panes.JvTreeView1->setFocus();
    Panes.StrGridMP3->setEnabled(true);

    // A deferred action 1 already queued is requested now that the panes are set up.
    if (FDeferredActions.contains(1)) RequestDeferredAction(1);
    if (Hooks.StartAutoUpdate) Workers.AutoUpdateThread = Hooks.StartAutoUpdate();
}

void TFormMain::ReadHeaderSettings()
{
    const TMemIniFile& ini = SettingsIni();
    // A height of 0 or less hides the header and unchecks its action. The tag keeps the height to
    // use when the header is shown again. A height below the first combo's size hint is replaced
    // by Designed(128), so a header saved hidden with 0 reopens at that size rather than as a
    // sliver.
    const int height = ini.ReadInteger(kHeaderPanel, QStringLiteral("Height"), Designed(116));
    Action(QStringLiteral("ActionShowHeader"))->setChecked(height > 0);
    SetTagOf(Panes.JvPanelHeader, height < Panes.ComboBoxFilter[0]->sizeHint().height() ? Designed(128) : height);
    Panes.JvPanelHeader->setVisible(height > 0);
    if (height > 0) setPaneSize(Panes.BaseSplitter, 0, height);

    const QStringList items = comboItems(Panes.ComboBoxFilter[0]);
    for (int k = 0; k < 3; ++k) {
        const QString key = ini.ReadString(kHeaderPanel, QStringLiteral("Key%1").arg(k + 1), QLatin1String(kDefaultKeys[k]));
        // A stored key not among the items falls back to the list's default key. If that also
        // fails, the negative index is passed on unchanged.
        int index = IndexOfFilterKey(items, key);
        if (index < 0) index = IndexOfFilterKey(items, QLatin1String(kDefaultKeys[k]));
        Panes.ComboBoxFilter[k]->setCurrentIndex(index);
    }
    for (int k = 0; k < 3; ++k) {
        // Without the hook, the tooltip lists the sort frames related to the key's frame id, with
        // "NULL" when no frame table is current.
        if (Hooks.SetFilterComboHint) {
            Hooks.SetFilterComboHint(k);
        } else {
            const auto table = CurrentFrameTable();
            const QString id = table ? GetFilterKeyFrameId(*table, items, Panes.ComboBoxFilter[k]->currentIndex())
                                     : QStringLiteral("NULL");
            Panes.ComboBoxFilter[k]->setToolTip(GetRelatedSortFrames(id));
        }
    }
}

void TFormMain::ReadTabsSettings()
{
    TMemIniFile& ini = SettingsIni();
    TStringList captions;
    LoadStringsFromIni(ini, captions, kUserColList);
    // Inserts an empty-captioned first tab when no captions are stored or an old-format section
    // for an empty caption exists. "ColsList - " plus an empty caption trims to exactly "ColsList
    // -", so the loop below migrates that section into the first tab.
    if (captions.Count() == 0 || ini.SectionExists(QStringLiteral("ColsList -"))) captions.Insert(0, QString());

    TVkTabControl* tabs = Panes.VkTabControl1;
    // The tab handlers are detached and signals blocked while tabs are removed, added and
    // selected, so no tab switch runs on half-built TabLayouts. Both handlers are put back at the
    // end.
    const auto onChange = tabs->OnChange;
    const auto onChanging = tabs->OnChanging;
    tabs->OnChange = nullptr;
    tabs->OnChanging = nullptr;
    {
        const QSignalBlocker block(tabs);
        while (tabs->count() > 0) tabs->removeTab(0);
        TabLayouts.clear();
        for (int i = 0; i < captions.Count(); ++i) {
            tabs->addTab(QString());
            // TabLayouts stays parallel to the tabs: entry i holds the column layout of tab i.
            TabLayouts.push_back(std::make_unique<TUserTable>());
        }
    }

    // Layouts written before 1.1.5.2 still call the chapter column "IPLS".
    const bool renameOld = IsNewerVersion(QStringLiteral("1.1.5.2"),
                                          ini.ReadString(kInfomation, QStringLiteral("Version"), QStringLiteral("0")));
    const QStringList filterItems = comboItems(Panes.ComboBoxFilter[0]);
    const int defaultWidth = Panes.StrGridMP3->DefaultColWidth();
    for (int i = 0; i < captions.Count(); ++i) {
        const QString caption = captions[i].trimmed();
        tabs->setTabText(i, caption);
        const QString oldSection = (QStringLiteral("ColsList - ") + caption).trimmed();
        // A section in the old "ColsList - caption" form is loaded with renaming on and then
        // erased. The next WriteTabsSettings therefore stores that layout only under the numbered
        // UserColList_i name.
        if (ini.SectionExists(oldSection)) {
            LoadColumnLayout(*TabLayouts[size_t(i)], ini, oldSection, true, filterItems, defaultWidth);
            ini.EraseSection(oldSection);
        } else {
            LoadColumnLayout(*TabLayouts[size_t(i)], ini, kUserColList + QStringLiteral("_") + QString::number(i),
                             renameOld, filterItems, defaultWidth);
        }
    }

    // last is read as a tab index first and, failing that, as a caption. With tabs "" and "Rock",
    // last "rock" gives 1. Last "5" with three tabs is out of range, matches no caption and ends
    // at 0, as does any other miss.
    const QString last = ini.ReadString(kUserColList, QStringLiteral("last"), QString());
    bool ok = false;
    int index = last.toInt(&ok);
    if (!ok || index < 0 || index >= tabs->count()) {
        index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).compare(last, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        if (index <= 0) index = 0;
    }
    {
        const QSignalBlocker block(tabs);
        // Selecting under the blocker keeps the change signal from firing before the handlers are
        // restored.
        tabs->setCurrentIndex(index);
    }
    tabs->OnChange = onChange;
    tabs->OnChanging = onChanging;
}

void TFormMain::ReadToolBarSettings()
{
    TMemIniFile& ini = SettingsIni();
    // The designed layout is written under ToolbarInitialKey on every start and deleted again in
    // WriteSettings. An empty stored layout leaves the designed tool bars in place.
    ini.WriteString(kActionManager, ToolbarInitialKey, BytesToHexText(DesignedToolBarLayout()));
    const QByteArray stored = HexTextToBytes(ini.ReadString(kActionManager, QStringLiteral("layout"), QString()));
    // A layout that cannot be read keeps the designed tool bars; the rest of
    // the start goes on.
    if (!stored.isEmpty()) LoadToolBars(stored, ToolBars(), *Actions);
}

void TFormMain::ReadTableSettings()
{
    const TMemIniFile& ini = SettingsIni();
    TVkStrGrid* grid = Panes.StrGridMP3;
    // These keys mirror the ones WriteSettings stores in the StrGridMP3 section; each default
    // applies when its key is missing.
    SearchSort.SortColId = ini.ReadString(kStrGridMP3, QStringLiteral("SortCol"), QString());
    grid->SortReverse = ini.ReadBool(kStrGridMP3, QStringLiteral("RevSort"), false);
    Action(QStringLiteral("ActionAutoRowHeight"))->setChecked(ini.ReadBool(kStrGridMP3, QStringLiteral("AutoRowHeight"), true));
    Action(QStringLiteral("ActionTRCKthru"))->setChecked(ini.ReadBool(kStrGridMP3, QStringLiteral("TRCKthru"), false));
    Action(QStringLiteral("ActionTRCKautoXX"))->setChecked(ini.ReadBool(kStrGridMP3, QStringLiteral("TRCKautoXX"), true));
    // The details panel's thumbnail strip opens this wide.
    SetTagOf(Panes.PanelThumbnail, ini.ReadInteger(kStrGridMP3, QStringLiteral("ThumbnailWidth"), Designed(109)));
    // A missing ThumbSize keeps the slider's current value, which BuildMainPanes sets to 30 within
    // its range of 30 to 300.
    Panes.JvxSliderThumbSize->setValue(ini.ReadInteger(kStrGridMP3, QStringLiteral("ThumbSize"), Panes.JvxSliderThumbSize->value()));
    grid->Font = readFont(ini, kStrGridMP3, grid->Font);
    // Column 1 is a hidden fixed column.
    grid->SetColWidths(1, -grid->GridLineWidth());
    // Runs after the grid font is read, so the font it applies is the stored one.
    ActionFontExecute(nullptr);
}

void TFormMain::ReadPanelSettings()
{
    const TMemIniFile& ini = SettingsIni();
    // Sets the left column's width; the difference is taken from the table column, the splitter's
    // other pane.
    setPaneSize(Panes.MainSplitter, 0, ini.ReadInteger(kSubPanel, QStringLiteral("Width"), Designed(209)));
    // Kept in FPicHeight rather than applied here; WritePanelSettings stores that field back.
    FPicHeight = ini.ReadInteger(kSubPanel, QStringLiteral("PicHeight"), Designed(84));
    QPalette pal = Panes.JvPanelPicture->palette();
    // The artwork area's background is a diagonal cross hatch in the options' picture colour.
    pal.setBrush(QPalette::Window, QBrush(ColorToQColor(CurrentOptions()->PicBackColor), Qt::DiagCrossPattern));
    Panes.JvPanelPicture->setPalette(pal);
    Action(QStringLiteral("ActionShowPicture"))->setChecked(ini.ReadBool(kSubPanel, QStringLiteral("ShowPicture"), true));
    Action(QStringLiteral("ActionShowInfo"))->setChecked(ini.ReadBool(kSubPanel, QStringLiteral("ShowInfo"), false));
    // The two checked states are set before the execute handlers run with a null sender.
    ActionShowPictureExecute(nullptr);
    ActionShowInfoExecute(nullptr);
    Panes.JvTreeView1->setFont(readFont(ini, kSubPanel, Panes.JvTreeView1->font()));
}

// ------------------------------------------------------------------ closing

void TFormMain::WriteSettings()
{
    TMemIniFile& ini = SettingsIni();
    // The version written here is what the next ReadTabsSettings compares against 1.1.5.2.
    ini.WriteString(kInfomation, QStringLiteral("Version"), GetVersionInfoString(QString(), QString()));

    TWindowBounds bounds(*this);
    SaveFormBounds(ini, bounds);
    // Counterparts of the keys FormShow reads. IncSearchKeys stores the combo's current index, and
    // the read turns any value other than 1 into 0.
    ini.WriteInteger(kFormMain, QStringLiteral("IncSearchWidth"), paneSize(Panes.SplitterIncSearch, 1));
    ini.WriteInteger(kFormMain, QStringLiteral("IncSearchKeys"), Panes.ComboBoxKeys->currentIndex());

    ini.DeleteKey(kActionManager, ToolbarInitialKey);
    // The layout is stored as hex text, the same form ReadToolBarSettings turns back into bytes.
    ini.WriteString(kActionManager, QStringLiteral("layout"), BytesToHexText(SaveToolBars(ToolBars())));

    TStringList incSearch;
    for (int i = 0; i < Panes.JvComboBoxIncSearch->count(); ++i) incSearch.Add(Panes.JvComboBoxIncSearch->itemText(i));
    SaveStringsToIni(ini, &incSearch, QStringLiteral("IncSearch"), false);
    SaveStringsToIni(ini, &Files.FolderHistory, QStringLiteral("history"), false);

    ini.WriteBool(kLastFolders, QStringLiteral("Enabled"), Menus.MLastFolders->isChecked());
    // Only top folders that do not lie inside another top folder are stored under LastFolders.
    const TStringList lastFolders = toStringList(FoldersOpenAtExit(Hooks.TopFolders ? Hooks.TopFolders() : QStringList()));
    SaveStringsToIni(ini, &lastFolders, kLastFolders, false);

    WritePanelSettings();

    ini.WriteInteger(kHeaderPanel, QStringLiteral("Height"),
                     Panes.JvPanelHeader->isHidden() ? 0 : paneSize(Panes.BaseSplitter, 0));
    const auto table = CurrentFrameTable();
    const QStringList items = comboItems(Panes.ComboBoxFilter[0]);
    for (int k = 0; k < 3; ++k)
        ini.WriteString(kHeaderPanel, QStringLiteral("Key%1").arg(k + 1),
                        table ? GetFilterKeyFrameId(*table, items, Panes.ComboBoxFilter[k]->currentIndex())
                              : QStringLiteral("NULL"));

    TVkStrGrid* grid = Panes.StrGridMP3;
    FontToCommaText(ini, QFontToFont(grid->Font), kStrGridMP3, QStringLiteral("font"));
    ini.WriteString(kStrGridMP3, QStringLiteral("SortCol"), SearchSort.SortColId);
    ini.WriteBool(kStrGridMP3, QStringLiteral("RevSort"), grid->SortReverse);
    ini.WriteBool(kStrGridMP3, QStringLiteral("AutoRowHeight"), Action(QStringLiteral("ActionAutoRowHeight"))->isChecked());
    ini.WriteBool(kStrGridMP3, QStringLiteral("TRCKthru"), Action(QStringLiteral("ActionTRCKthru"))->isChecked());
    ini.WriteBool(kStrGridMP3, QStringLiteral("TRCKautoXX"), Action(QStringLiteral("ActionTRCKautoXX"))->isChecked());
    // Only a shown strip updates the tag, so a hidden strip stores the last width above 0 rather
    // than 0.
    if (ThumbnailStripWidth(Panes) > 0) SetTagOf(Panes.PanelThumbnail, ThumbnailStripWidth(Panes));
    ini.WriteInteger(kStrGridMP3, QStringLiteral("ThumbnailWidth"), TagOf(Panes.PanelThumbnail));
    ini.WriteInteger(kStrGridMP3, QStringLiteral("ThumbSize"), Panes.JvxSliderThumbSize->value());

    WriteTabsSettings();
}

void TFormMain::WritePanelSettings()
{
    TMemIniFile& ini = SettingsIni();
    ini.WriteInteger(kSubPanel, QStringLiteral("Width"), paneSize(Panes.MainSplitter, 0));
    ini.WriteInteger(kSubPanel, QStringLiteral("PicHeight"), FPicHeight);
    FontToCommaText(ini, QFontToFont(Panes.JvTreeView1->font()), kSubPanel, QStringLiteral("font"));
    ini.WriteBool(kSubPanel, QStringLiteral("ShowPicture"), Action(QStringLiteral("ActionShowPicture"))->isChecked());
    ini.WriteBool(kSubPanel, QStringLiteral("ShowInfo"), Action(QStringLiteral("ActionShowInfo"))->isChecked());
}

void TFormMain::WriteTabsSettings()
{
    TMemIniFile& ini = SettingsIni();
    TVkTabControl* tabs = Panes.VkTabControl1;
    // The current tab's layout is captured first so its latest column changes reach TabLayouts
    // before saving.
    if (tabs->currentIndex() >= 0 && Hooks.CaptureCurrentTab) Hooks.CaptureCurrentTab(false);
    if (ini.SectionExists(kUserColList)) ini.EraseSection(kUserColList);
    ini.WriteInteger(kUserColList, QStringLiteral("last"), tabs->currentIndex());
    TStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions.Add(tabs->tabText(i));
    // The loop below erases numbered sections from the tab count upward until the first missing
    // one. With five tabs last run and three now, it erases UserColList_3 and UserColList_4.
    SaveStringsToIni(ini, &captions, kUserColList, false);

    // Layout sections beyond the tabs are left from a run with more tabs.
    for (int n = tabs->count(); ini.SectionExists(kUserColList + QStringLiteral("_") + QString::number(n)); ++n)
        ini.EraseSection(kUserColList + QStringLiteral("_") + QString::number(n));

    const auto table = CurrentFrameTable();
    const QStringList items = comboItems(Panes.ComboBoxFilter[0]);
    const auto keyId = [&](int index) {
        return table ? GetFilterKeyFrameId(*table, items, index) : QStringLiteral("NULL");
    };
    // Bounded by both sizes, so a tab without a layout entry, or an entry without a tab, is
    // skipped.
    for (size_t i = 0; i < TabLayouts.size() && int(i) < tabs->count(); ++i)
        SaveColumnLayout(*TabLayouts[i], ini, kUserColList + QStringLiteral("_") + QString::number(i), keyId);
}

QStringList FoldersOpenAtExit(const QStringList& topFolders)
{
    QStringList list = topFolders;
    // A folder below another open folder is reopened with it.
    for (int i = 0; i < list.size(); ++i) {
        // The added slash keeps "/m/a" from swallowing "/m/ab". Equal entries never match each
        // other's prefix, so duplicates all stay. For example, "/m", "/m/x" and "/n" give "/m" and
        // "/n".
        if (list[i].isEmpty()) continue;
        const QString prefix = list[i].endsWith(QLatin1Char('/')) ? list[i] : list[i] + QLatin1Char('/');
        for (int j = 0; j < list.size(); ++j)
            if (j != i && list[j].startsWith(prefix)) list[j].clear();
    }
    // Cleared entries are removed back to front so removals do not shift indexes still to visit.
    // Entries that were empty on input are removed too.
    for (int i = list.size() - 1; i >= 0; --i)
        if (list[i].isEmpty()) list.removeAt(i);
    return list;
}

// Integer scaling by the font height: with a 16-pixel font, Designed(209) is 3344 / 13 = 257, with
// the remainder dropped.
int TFormMain::Designed(int pixels) const
{
    // The designed sizes were made for a font 13 pixels high.
    return pixels * fontMetrics().height() / 13;
}
