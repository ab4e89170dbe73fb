#pragma once
// The tool-bar layout in the program's own format: which actions each tool bar
// shows, in which order, and whether the tool bar is visible. Stored in the
// settings file as hexadecimal text ("ActionManager" "layout").
//
// The stream is UTF-8 text:
//   OrvandelleToolBars 1
//   bar <object name> <1 visible | 0 hidden>
//   item <action name>      (one per button, in order)
//   sep                     (a separator)
//   end
// A stream that does not follow this form is damaged and changes nothing.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QToolBar;
class TMainActions;

struct TToolBarItems {
    QString Name;
    bool Visible = true;
    QStringList Items;   // action names, "-" for a separator
};

QByteArray ToolBarLayoutToStream(const QList<TToolBarItems>& bars);
// False for a damaged stream (then `bars` is left empty).
bool StreamToToolBarLayout(const QByteArray& stream, QList<TToolBarItems>& bars);

// The items a tool bar shows now (its own widgets, such as the search panel, left out).
TToolBarItems ToolBarItemsOf(const QToolBar& bar);
// Puts `items` on the tool bar in place of its buttons; its own widgets stay at the end.
// Names that are not actions of the table are skipped.
void ApplyToolBarItems(QToolBar& bar, const TToolBarItems& items, const TMainActions& actions);

// Saves / loads all the given tool bars. Loading a damaged stream, or one that
// names none of the tool bars, returns false and changes nothing.
QByteArray SaveToolBars(const QList<QToolBar*>& bars);
bool LoadToolBars(const QByteArray& stream, const QList<QToolBar*>& bars, const TMainActions& actions);

// Hexadecimal text of a byte stream as the settings file stores it (two
// upper-case digits per byte), and back; text that is not such hexadecimal
// gives an empty stream.
QString BytesToHexText(const QByteArray& bytes);
QByteArray HexTextToBytes(const QString& text);
