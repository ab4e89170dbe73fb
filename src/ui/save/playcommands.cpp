// Handing a file to another program: the desktop's application for its type,
// or, with a modifier key held, the user's association table. Programs start
// with an argument list; the file's path is one argument of its own, never
// part of a command line a shell would read.
#include "common/launching.h"
#include "common/weblinks.h"
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "platform/launch.h"
#include "platform/masks.h"
#include "platform/strutils.h"
#include "settings/optionlists.h"
#include "settings/optionstore.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/main/formmain.h"
#include "ui/save/savecommands.h"
#include "ui/table/tagtable.h"

#include <QProcess>
#include <QTreeView>

namespace {

// Maps modifier words to the bits of ModifierMask (Ctrl 1, Shift 2, Alt 4) by substring, so
// "Ctrl+Shift" gives 3. Blank words give 0, so such a row never applies.
int modifierMaskOf(const QString& words)
{
    const QString w = Trim(words);
    return (w.contains(QLatin1String("Ctrl")) ? 1 : 0) | (w.contains(QLatin1String("Shift")) ? 2 : 0) |
           (w.contains(QLatin1String("Alt")) ? 4 : 0);
}

// Each '|'-separated pattern becomes a mask: "mp3|.flac" gives "*.mp3" and "*.flac". A blank list
// matches no file.
bool extensionMatches(const QString& patterns, const QString& path)
{
    const QString list = Trim(patterns);
    if (list.isEmpty()) return false;
    for (const QString& p : list.split(QLatin1Char('|'))) {
        const QString mask = p.startsWith(QLatin1Char('.')) ? QLatin1Char('*') + p : QStringLiteral("*.") + p;
        if (MatchesMask(path, mask)) return true;
    }
    return false;
}

// Short rows read as empty cells instead of going out of range.
QString cell(const QStringList& row, int col) { return col < row.size() ? row[col] : QString(); }

} // namespace

// The first row in table order that passes every check wins. A row applies when any of its
// modifier bits is held: a "Ctrl" row (1) with Ctrl+Shift held (3) passes.
QStringList AssociatedCommandFor(const QList<QStringList>& rows, const QString& path, int modifierMask)
{
    for (const QStringList& row : rows) {
        if ((modifierMaskOf(cell(row, acModifier)) & modifierMask) == 0) continue;
        if (!extensionMatches(cell(row, acExtension), path)) continue;
        QString program = Trim(cell(row, acProgram));
        if (program.isEmpty()) continue;
        // Removes one pair of surrounding quotes; the size check keeps a lone quote from being cut
        // to nothing.
        if (program.size() > 1 && program.startsWith(QLatin1Char('"')) && program.endsWith(QLatin1Char('"')))
            program = program.mid(1, program.size() - 2);
        QString arguments = Trim(cell(row, acArguments));
        // Without %1, the path goes first as its own argument: "-q" becomes "\"%1\" -q", which
        // splits into the path and "-q".
        if (!arguments.contains(QLatin1String("%1"))) arguments = QStringLiteral("\"%1\" ") + arguments;
        QStringList command{program};
        // Splitting happens before the path is put in, so spaces or quotes in the path never make
        // it more than one argument.
        for (QString arg : QProcess::splitCommand(arguments)) command << arg.replace(QLatin1String("%1"), path);
        return command;
    }
    return {};
}

void TSaveCommands::ActionPlayExecute(QObject*)
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    TTreeNode* node = nullptr;
    // The file comes from the tree's current node when the tree has focus, otherwise from the
    // table's current row.
    if (TreeIsActive()) {
        if (browser) node = browser->Model()->NodeOf(FForm.Panes.JvTreeView1->currentIndex());
    } else if (TTagTable* table = TTagTable::Of(FForm)) {
        const int row = table->Grid().Row();
        if (row >= 0 && row < table->Grid().RowCount()) node = table->RowNode(row);
    }
    if (!node || !node->Data()) return;
    const QString path = node->Data()->FileName;
    const int mask = ModifierMask();
    // With no modifier held, the desktop opens the file with its own application.
    if (mask == 0) {
        if (OpenDocument) OpenDocument(path);
        else ::OpenDocument(path);
        return;
    }
    const TOptionGrid& table = CurrentOptions()->Associate;
    // Skips the table's fixed header rows; std::min keeps the start in range when the table has
    // fewer rows than that.
    const QList<QStringList> rows = table.Rows.mid(std::min<qsizetype>(table.FixedRows, table.Rows.size()));
    const QStringList command = AssociatedCommandFor(rows, path, mask);
    if (command.isEmpty()) return;
    // The replaceable hooks are used first when set; otherwise the platform functions run.
    if (StartProgram) StartProgram(command.first(), command.mid(1));
    else RunCommandLine(command, false, 5, false, QString());
}

void TSaveCommands::ActionGoWWWExecute(QObject*)
{
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return;
    // The current cell's text is opened as the address, and an empty cell does nothing.
    const QString text = table->GetCellText(table->Grid().Col(), table->Grid().Row());
    if (text.isEmpty()) return;
    if (OpenAddress) OpenAddress(text);
    else OpenUrlInBrowser(text);
}
