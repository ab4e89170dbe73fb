/*
 * Supplies the MP4 box column of the mapping edits with its help and choices. A fixed table of
 * atom help lines is sorted once and shared: lookups find a line by name prefix, and each
 * drop-down is built from it, hiding names that other rows already use. Further helpers shorten,
 * hint and prepare the editing of freeform "----" names.
 */
#include "model/frames/mappinghelp.h"

#include "model/frames/tagframe.h"
#include "platform/stringlist.h"

// Always the first item of a choice; its leading blanks make the name that AtomHelpName cuts from
// it empty.
const QString AtomClearItem = QStringLiteral("     :(Clear)");

namespace {
// Each line is a box name, a blank, a type tag and a description; a name may list alternatives
// split by '|'.
const char* const kAtomHelpLines[] = {
    "\u00A9ART :(str) Artist",
    "\u00A9nam :(str) Title",
    "\u00A9alb :(str) Album",
    "\u00A9gen|gnre :(str) Genre",
    "trkn :(num)[/tot] Track number",
    "disk :(num)[/tot] Disk number",
    "\u00A9cmt :(str) Comment",
    "\u00A9day :(num|UTC) Year",
    "\u00A9lyr :(str) Lyrics",
    "\u00A9wrt :(str) Composer",
    "cprt :(str) Copyright",
    "\u00A9grp :(str) Grouping",
    "tmpo :(num) Tempo/BPM",
    "aART :(str) Album artist",
    "cpil :(bool) Compilation",
    "rtng :(1of3) iTunes ('remove', 'clean', 'explicit')",
    "stik :(1of7) iTunes ('Movie', 'Music Video', 'TV Show'...)",
    "desc :(str) Description",
    "tvnn :(str) TV Network name",
    "tvsh :(str) TV Show name",
    "tven :(str) TV Episode",
    "tvsn :(num) TV Season number",
    "tves :(num) TV Episode number",
    "pcst :(bool) Podcast flag",
    "catg :(str) Podcast category",
    "keyw :(str) Podcast keyword",
    "purl :(URL) Podcast feed URL",
    "egid :(URL) Episode's URL",
    "purd :(UTC) Set Universal Coordinated Time of purchase",
    "\u00A9too :(str) Name of the encoder",
    "\u00A9enc :(str) Person/company who encoded the file",
    "pgap :(bool) Gapless playback flag",
    "sonm :(str) Title sort order",
    "soal :(str) Album sort order",
    "soar :(str) Artist sort order",
    "soaa :(str) Album Artist sort order",
    "soco :(str) Composer sort order",
    "sosn :(str) TV Episode sort order",
    "ldes :(str) Long description",
    "shwm :(bool) Show Work & Movement",
    "\u00A9wrk :(str) Work Name",
    "\u00A9mvi :(num) Movement Index",
    "\u00A9mvc :(num) Movement Total",
    "\u00A9mvn :(str) Movement Name",
    "chpl :(list) Chapter",
    "---- :(str) reverse DNS style(example; ----:com.apple.iTunes:PRODUCER )",
};

const QString kFreeform = QStringLiteral("----");
} // namespace

QString ValueKindLabel(int32_t kind)
{
    switch (kind) {
    case vkText: case vkMultiLine: case vkUserText: return QStringLiteral("(text) ");
    case vkTextList: case vkPairList: return QStringLiteral("(texts) ");
    case vkFlag: return QStringLiteral("(bool) ");
    case vkNumber: case vkCounter: case vkRating: return QStringLiteral("(num) ");
    case vkDateTime: return QStringLiteral("(time) ");
    case vkUrl: case vkUserUrl: return QStringLiteral("(URL) ");
    case vkRawData: case vkPicture: return QStringLiteral("(bin) ");
    // Kinds not named above give "(xxx) " from 20 upward and "(else) " below.
    default: return kind >= 20 ? QStringLiteral("(xxx) ") : QStringLiteral("(else) ");
    }
}

const QStringList& AtomHelpList()
{
    // Built and sorted in TStringList's order on the first call; later calls return the same list.
    static const QStringList lines = [] {
        TStringList list;
        for (const char* line : kAtomHelpLines) list.Add(QString::fromUtf8(line));
        list.Sort();
        return list.ToQStringList();
    }();
    return lines;
}

QString AtomHelpName(const QString& line) { return line.section(QLatin1Char(' '), 0, 0); }

// This is a prefix match, so the first sorted line starting with the text wins: "so" returns
// whichever "so…" line sorts first.
QString AtomHelpLineOf(const QString& name)
{
    if (name.isEmpty()) return QString();
    for (const QString& line : AtomHelpList())
        if (line.startsWith(name)) return line;
    return QString();
}

// Each help line is offered unless a different row already holds its name, compared without case.
// The line naming this row's own box is selected. For example, with column {"trkn", "disk"} and
// row 1, the trkn line is hidden and the disk line is selected at its index in Items.
TAtomChoice BuildAtomChoice(const QStringList& column, int row)
{
    TAtomChoice choice;
    choice.Items << AtomClearItem;
    const auto firstRowHolding = [&column](const QString& name) {
        for (int r = 0; r < column.size(); ++r)
            if (column[r].compare(name, Qt::CaseInsensitive) == 0) return r;
        return -1;
    };
    for (const QString& line : AtomHelpList()) {
        const int holder = firstRowHolding(AtomHelpName(line).trimmed());
        if (holder >= 0 && holder != row) continue;
        choice.Items << line;
        if (holder == row) {
            choice.Selected = int(choice.Items.size()) - 1;
            choice.Text = line;
        }
    }
    // If no line matched, Selected is still 0 (the Clear item), and the text falls back to the
    // row's own cell, or to empty for a row outside the column.
    if (choice.Selected == 0) choice.Text = row >= 0 && row < column.size() ? column[row] : QString();
    return choice;
}

bool IsFreeformName(const QString& text) { return text.startsWith(kFreeform); }

QString Mp4BoxDisplayText(const QString& text)
{
    // Drops the first five characters, then everything before the next colon, keeping that colon.
    // "----:com.apple.iTunes:PRODUCER" becomes ":PRODUCER".
    if (!IsFreeformName(text)) return text;
    QString shown = text.mid(5);
    const int colon = int(shown.indexOf(QLatin1Char(':')));
    if (colon >= 1) shown = shown.mid(colon);
    return shown;
}

QString Mp4BoxHint(const QString& text)
{
    QString hint = text;
    // A name with a help line shows the whole line. Empty, freeform and unknown names are shown
    // unchanged, apart from '|' becoming a box-drawing bar.
    if (!text.isEmpty() && !IsFreeformName(text)) {
        const QString line = AtomHelpLineOf(text);
        if (!line.isEmpty()) hint = line;
    }
    return hint.replace(QLatin1Char('|'), QChar(0x2502));
}

TFreeformStart FreeformEditStart(const QString& text)
{
    // With two colons, everything after the second is selected: "----:a:X" selects "X". With one
    // colon, a colon is appended; with none, ":com.apple.iTunes:" is appended. In both of those
    // cases the caret goes to the end with nothing selected.
    TFreeformStart start{text, 0, 0};
    const int first = int(text.indexOf(QLatin1Char(':')));
    if (first < 0) {
        start.Text += QStringLiteral(":com.apple.iTunes:");
    } else {
        const int second = int(text.indexOf(QLatin1Char(':'), first + 1));
        if (second >= 0) {
            start.SelStart = second + 1;
            start.SelLength = int(text.size()) - start.SelStart;
            return start;
        }
        start.Text += QLatin1Char(':');
    }
    start.SelStart = int(start.Text.size());
    return start;
}

QString CutAtBlank(const QString& text)
{
    // "trkn :(num)" gives "trkn"; text without a blank comes back whole.
    const int blank = int(text.indexOf(QLatin1Char(' ')));
    return blank < 0 ? text : text.left(blank);
}

QString FreeformNamePart(const QString& text)
{
    // The part after the later of the last ':' and the last ';': "a:b;c" gives "c", and text with
    // neither comes back whole.
    const int at = int(std::max(text.lastIndexOf(QLatin1Char(':')), text.lastIndexOf(QLatin1Char(';'))));
    return at < 0 ? text : text.mid(at + 1);
}
