/*
 * Converts tool-bar layouts between live QToolBar objects, lists of TToolBarItems and a line-based
 * text stream, and converts that stream to and from hexadecimal text. Saving goes from each bar
 * through ToolBarItemsOf to ToolBarLayoutToStream. Loading goes through StreamToToolBarLayout to
 * ApplyToolBarItems. The parser builds into a local list, so a bad stream leaves the bars
 * untouched. Embedded widgets of a bar are skipped when reading and keep their place when writing.
 */
#include "ui/main/toolbarlayout.h"

#include "ui/main/actiontable.h"

#include <QAction>
#include <QToolBar>
#include <QWidgetAction>

namespace {
// The header line that every stream must start with; the parser compares it exactly.
const QByteArray kMagic = "OrvandelleToolBars 1";

// A tool bar's own widget (the search panel) is a QWidgetAction; buttons are actions of the table.
bool isOwnWidget(const QAction* a) { return qobject_cast<const QWidgetAction*>(a) != nullptr; }
} // namespace

QByteArray ToolBarLayoutToStream(const QList<TToolBarItems>& bars)
{
    // For example, a visible bar "Main" holding Open, a separator and Save gives the header, then
    // "bar Main 1", "item Open", "sep", "item Save" and "end", each ending in a newline.
    QByteArray out = kMagic + '\n';
    for (const TToolBarItems& b : bars) {
        out += "bar " + b.Name.toUtf8() + (b.Visible ? " 1\n" : " 0\n");
        for (const QString& item : b.Items)
            out += item == QLatin1String("-") ? QByteArray("sep\n") : "item " + item.toUtf8() + '\n';
        out += "end\n";
    }
    return out;
}

bool StreamToToolBarLayout(const QByteArray& stream, QList<TToolBarItems>& bars)
{
    bars.clear();
    QList<QByteArray> lines = stream.split('\n');
    // The final newline makes split yield an empty last element, which is dropped here; any other
    // empty line makes the parse fail.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty() || lines.first() != kMagic) return false;
    QList<TToolBarItems> result;
    bool inBar = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (!inBar) {
            const QList<QByteArray> parts = line.split(' ');
            // A bar line needs exactly three space-separated parts, so a bar whose name contains a
            // space cannot be loaded.
            if (parts.size() != 3 || parts[0] != "bar" || parts[1].isEmpty() || (parts[2] != "0" && parts[2] != "1"))
                return false;
            result.append({QString::fromUtf8(parts[1]), parts[2] == "1", {}});
            inBar = true;
        } else if (line == "end") {
            inBar = false;
        } else if (line == "sep") {
            result.last().Items.append(QStringLiteral("-"));
        } else if (line.startsWith("item ") && line.size() > 5 && !line.mid(5).contains(' ')) {
            result.last().Items.append(QString::fromUtf8(line.mid(5)));
        } else {
            return false;
        }
    }
    // A stream that ends inside a bar, without its "end", is rejected as a whole.
    if (inBar) return false;
    // `bars` is filled only on success; the clear at the start leaves it empty on every failure.
    bars = result;
    return true;
}

TToolBarItems ToolBarItemsOf(const QToolBar& bar)
{
    TToolBarItems items{bar.objectName(), !bar.isHidden(), {}};
    for (QAction* a : bar.actions()) {
        // QWidgetAction entries are left out, so they are never saved and ApplyToolBarItems never
        // removes them.
        if (isOwnWidget(a)) continue;
        items.Items.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    }
    return items;
}

void ApplyToolBarItems(QToolBar& bar, const TToolBarItems& items, const TMainActions& actions)
{
    // The first embedded widget is the anchor: new items are inserted before it, so widgets stay
    // after the buttons. With no widget the anchor is null, and inserting before null appends at
    // the end.
    QAction* firstOwn = nullptr;
    for (QAction* a : bar.actions()) {
        if (isOwnWidget(a)) {
            if (!firstOwn) firstOwn = a;
            continue;
        }
        bar.removeAction(a);
        // Separator actions are deleted once removed from the bar. Table actions are only taken
        // off the bar, not deleted.
        if (a->isSeparator()) delete a;
    }
    for (const QString& item : items.Items) {
        if (item == QLatin1String("-")) {
            bar.insertSeparator(firstOwn);
        } else if (QAction* a = actions.Action(item)) {
            bar.insertAction(firstOwn, a);
        }
    }
    // Visibility is set from the items even when none of them could be placed.
    bar.setVisible(items.Visible);
}

QByteArray SaveToolBars(const QList<QToolBar*>& bars)
{
    QList<TToolBarItems> items;
    for (const QToolBar* b : bars) items.append(ToolBarItemsOf(*b));
    return ToolBarLayoutToStream(items);
}

bool LoadToolBars(const QByteArray& stream, const QList<QToolBar*>& bars, const TMainActions& actions)
{
    QList<TToolBarItems> items;
    if (!StreamToToolBarLayout(stream, items)) return false;
    // This first pass requires at least one saved bar name to match a given bar, so a stream made
    // for other bars changes nothing. Saved bars without a match are ignored.
    bool any = false;
    for (const TToolBarItems& i : items)
        for (const QToolBar* b : bars)
            if (b->objectName() == i.Name) any = true;
    if (!any) return false;
    for (const TToolBarItems& i : items)
        for (QToolBar* b : bars)
            if (b->objectName() == i.Name) ApplyToolBarItems(*b, i, actions);
    return true;
}

// For example, the bytes 0x0a and 0xff give "0AFF".
QString BytesToHexText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray HexTextToBytes(const QString& text)
{
    // Surrounding whitespace is trimmed and lower-case digits are accepted. An odd length or any
    // non-hex character gives an empty array, which then fails StreamToToolBarLayout's header
    // check.
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.size() % 2 != 0) return {};
    for (char c : latin)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    return QByteArray::fromHex(latin);
}
