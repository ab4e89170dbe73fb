/*
 * Saves and restores window positions, sizes and docking states in an ini file, working only
 * through the TBoundsControl and TDockSite interfaces and a list of monitors. Loading reads the
 * keys, calls SetBounds and then ClampFormToMonitor, which finds the monitor under the window's
 * centre and clamps each axis into its work area. Dockable controls are sent to LoadDockState and
 * SaveDockState instead. A dock site stores its size and its clients' names ordered by Left + Top;
 * on load it docks each client beside the one loaded before it, then reapplies their stored
 * bounds. The file wrappers open the maker-wide settings file for a single call.
 */
#include "settings/formbounds.h"

#include "common/settingslocation.h"
#include "platform/memini.h"
#include "platform/stringlist.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Readers and writers share these key names, so renaming one leaves values already stored unread.
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kVisible = QStringLiteral("Visible");
const QString kDocking = QStringLiteral("Docking");
const QString kDockOrientation = QStringLiteral("DockOrientation");
const QString kUndockWidth = QStringLiteral("UndockWidth");
const QString kUndockHeight = QStringLiteral("UndockHeight");
const QString kLRDockWidth = QStringLiteral("LRDockWidth");
const QString kTBDockHeight = QStringLiteral("TBDockHeight");
const QString kDockClient = QStringLiteral("DockClient");
// The settings folder of the maker's programs, for the file-backed wrappers.
const QString kMakerSubfolder = QStringLiteral("VELKOR/");
// A key no real position reaches: marks a client as already listed.
constexpr int kTaken = 2000000000;

// Other styles write no size and keep their current size on load.
bool storesSize(TFormBorderStyle style)
{
    return style == bsSizeable || style == bsToolWindow || style == bsSizeToolWin;
}

// An empty section falls back to the name: orName("", "Main") gives "Main".
QString orName(const QString& section, const QString& name) { return section.isEmpty() ? name : section; }

// Places along one axis: the position inside [workStart, workEnd) of the work
// area, or the monitor's own start edge when it lies before the work area or
// does not fit in it.
int clampAxis(int pos, int size, int workStart, int workEnd, int monitorStart)
{
    // Work area [48, 1920) on a monitor starting at 0: pos 1800 with size 300 gives 1620; pos 10
    // gives 0; size 2000 also gives 0.
    if (pos < workStart || size > workEnd - workStart) return monitorStart;
    if (pos + size > workEnd) return workEnd - size;
    return pos;
}

} // namespace

QList<TMonitor> ScreenMonitors()
{
    QList<TMonitor> monitors;
    // Without a GUI application the list is empty, and ClampRectToMonitor then places every window
    // at (0, 0).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return monitors;
    for (const QScreen* s : QGuiApplication::screens()) monitors.append({s->geometry(), s->availableGeometry()});
    return monitors;
}

int MonitorIndexAt(const QPoint& p, const QList<TMonitor>& monitors)
{
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect& b = monitors[i].BoundsRect;
        // Half-open test: with bounds starting at 0 and width 1920, x = 1920 is outside this
        // monitor and can match the next one.
        if (b.left() <= p.x() && p.x() < b.left() + b.width() && b.top() <= p.y() && p.y() < b.top() + b.height())
            return i;
    }
    return -1;
}

QPoint ClampRectToMonitor(const QRect& bounds, const QPoint& p, const QList<TMonitor>& monitors)
{
    // (-1, -1) is reserved to mean the current position, so it cannot be asked for as a real
    // target.
    const QPoint at = p == QPoint(-1, -1) ? bounds.topLeft() : p;
    const int w = bounds.width(), h = bounds.height();
    // The monitor is chosen by the window's centre: a window at (100, 100) of size 400×200 is
    // tested at (300, 200).
    const int i = MonitorIndexAt(QPoint(at.x() + w / 2, at.y() + h / 2), monitors);
    // A centre on no monitor resets both coordinates, not just the one that is off-screen.
    if (i < 0) return QPoint(0, 0);
    const QRect& work = monitors[i].WorkareaRect;
    const QRect& mon = monitors[i].BoundsRect;
    return QPoint(clampAxis(at.x(), w, work.left(), work.left() + work.width(), mon.left()),
                  clampAxis(at.y(), h, work.top(), work.top() + work.height(), mon.top()));
}

// The docked sizes fall back to the effective undocked ones, not to the bounds directly: all
// stored values 0 with bounds 300×200 give 300, 200, 300, 200.
TDockSizes EffectiveDockSizes(const TBoundsControl& control)
{
    const TDockSizes stored = control.DockSizes();
    const QRect b = control.Bounds();
    TDockSizes e;
    e.UndockWidth = stored.UndockWidth > 0 ? stored.UndockWidth : b.width();
    e.UndockHeight = stored.UndockHeight > 0 ? stored.UndockHeight : b.height();
    e.LRDockWidth = stored.LRDockWidth > 0 ? stored.LRDockWidth : e.UndockWidth;
    e.TBDockHeight = stored.TBDockHeight > 0 ? stored.TBDockHeight : e.UndockHeight;
    return e;
}

// Only the position moves; the size is kept even when it is larger than the work area.
void ClampFormToMonitor(TBoundsControl& control, const QPoint& p, const QList<TMonitor>& monitors)
{
    const QRect b = control.Bounds();
    const QPoint at = ClampRectToMonitor(b, p, monitors);
    control.SetBounds(QRect(at, b.size()));
}

void LoadFormBounds(const TMemIniFile& ini, TBoundsControl& form, const QString& section, int defaultLeft,
                    int defaultTop, TDockSite* dockSite, const QList<TMonitor>& monitors)
{
    const QRect current = form.Bounds();
    QString sec = section;
    // With no section, the form's name is used and any defaults passed in are replaced by its
    // current position.
    if (sec.isEmpty()) {
        sec = form.Name();
        defaultLeft = current.left();
        defaultTop = current.top();
    }
    // The dock state keeps its own defaults, so defaultLeft and defaultTop do not apply here.
    if (form.Dockable()) {
        LoadDockState(ini, form, sec, dockSite, false, nullptr, monitors);
        return;
    }
    const int left = ini.ReadInteger(sec, kLeft, defaultLeft);
    const int top = ini.ReadInteger(sec, kTop, defaultTop);
    int width = current.width(), height = current.height();
    if (storesSize(form.BorderStyle())) {
        width = ini.ReadInteger(sec, kWidth, width);
        height = ini.ReadInteger(sec, kHeight, height);
    }
    form.SetBounds(QRect(left, top, width, height));
    // The bounds are set first so that the clamp works from the stored position and size.
    ClampFormToMonitor(form, QPoint(-1, -1), monitors);
}

void SaveFormBounds(TMemIniFile& ini, const TBoundsControl& form, const QString& section)
{
    const QString sec = orName(section, form.Name());
    if (form.Dockable()) {
        SaveDockState(ini, form, sec);
        return;
    }
    // A maximised window stores its maximised bounds: the state is not looked at.
    const QRect b = form.Bounds();
    ini.WriteInteger(sec, kLeft, b.left());
    ini.WriteInteger(sec, kTop, b.top());
    if (storesSize(form.BorderStyle())) {
        ini.WriteInteger(sec, kWidth, b.width());
        ini.WriteInteger(sec, kHeight, b.height());
    }
}

void LoadDockState(const TMemIniFile& ini, TBoundsControl& control, const QString& section, TDockSite* dockSite,
                   bool skipDocking, TBoundsControl* dropControl, const QList<TMonitor>& monitors)
{
    const QString sec = orName(section, control.Name());
    const QRect current = control.Bounds();
    // Width and height are read first because they also serve as defaults for the four dock sizes
    // below.
    const int width = ini.ReadInteger(sec, kWidth, current.width());
    const int height = ini.ReadInteger(sec, kHeight, current.height());
    const int left = ini.ReadInteger(sec, kLeft, current.left());
    const int top = ini.ReadInteger(sec, kTop, current.top());
    control.SetBounds(QRect(left, top, width, height));

    TDockSizes sizes;
    sizes.UndockWidth = ini.ReadInteger(sec, kUndockWidth, width);
    sizes.UndockHeight = ini.ReadInteger(sec, kUndockHeight, height);
    sizes.LRDockWidth = ini.ReadInteger(sec, kLRDockWidth, width);
    sizes.TBDockHeight = ini.ReadInteger(sec, kTBDockHeight, height);
    control.SetDockSizes(sizes);

    const bool docking = ini.ReadBool(sec, kDocking, false);
    // With skipDocking, bounds and sizes are restored but the control is neither docked, floated
    // nor clamped.
    if (docking && skipDocking) return;
    // A control that was docked but has no site here falls through to the floating path.
    if (docking && dockSite) {
        const int orientation = ini.ReadInteger(sec, kDockOrientation, doNoOrient);
        control.SetDockOrientation(orientation);
        // Horizontal maps to the bottom edge, vertical to the right edge, and anything else to
        // alNone.
        const TAlign side = orientation == doHorizontal ? alBottom : orientation == doVertical ? alRight : alNone;
        // A docked control's stored Left/Top are client coordinates of the site, so they are
        // converted to screen coordinates before docking.
        control.SetBounds(QRect(dockSite->ClientToScreen(QPoint(left, top)), QSize(width, height)));
        // Docking must not change the sizes the control takes at the edges.
        const TDockSizes before = EffectiveDockSizes(control);
        control.ManualDock(*dockSite, dropControl, side);
        TDockSizes after = control.DockSizes();
        // Only the edge sizes are put back; the undocked sizes keep whatever ManualDock left in
        // place.
        after.LRDockWidth = before.LRDockWidth;
        after.TBDockHeight = before.TBDockHeight;
        control.SetDockSizes(after);
        return;
    }
    // Floats at the clamped position but with the stored width and height, which can differ from
    // the bounds after clamping.
    ClampFormToMonitor(control, QPoint(-1, -1), monitors);
    const QRect b = control.Bounds();
    control.ManualFloat(QRect(b.left(), b.top(), width, height));
}

void SaveDockState(TMemIniFile& ini, const TBoundsControl& control, const QString& section)
{
    const QString sec = orName(section, control.Name());
    const QRect b = control.Bounds();
    ini.WriteBool(sec, kVisible, control.Visible());
    ini.WriteInteger(sec, kLeft, b.left());
    ini.WriteInteger(sec, kTop, b.top());
    ini.WriteInteger(sec, kWidth, b.width());
    ini.WriteInteger(sec, kHeight, b.height());
    ini.WriteBool(sec, kDocking, !control.Floating());
    // The orientation is written only while docked, so an older value can remain; it is read only
    // when Docking is true.
    if (!control.Floating()) ini.WriteInteger(sec, kDockOrientation, control.DockOrientation());
    // The effective sizes are stored, so unset values reach the file as concrete numbers.
    const TDockSizes e = EffectiveDockSizes(control);
    ini.WriteInteger(sec, kUndockWidth, e.UndockWidth);
    ini.WriteInteger(sec, kUndockHeight, e.UndockHeight);
    ini.WriteInteger(sec, kLRDockWidth, e.LRDockWidth);
    ini.WriteInteger(sec, kTBDockHeight, e.TBDockHeight);
}

void SaveDockClients(TMemIniFile& ini, const TDockSite& site, const QString& section, const QString& listKey)
{
    const QString sec = orName(section, site.Name());
    const QString key = listKey.isEmpty() ? kDockClient : listKey;
    const QSize size = site.Size();
    // With the default list key, this writes "DockClient_W" and "DockClient_H".
    ini.WriteInteger(sec, key + QStringLiteral("_W"), size.width());
    ini.WriteInteger(sec, key + QStringLiteral("_H"), size.height());

    const QList<TBoundsControl*> clients = site.DockClients();
    QList<qint64> order;
    for (const TBoundsControl* c : clients) {
        const QRect b = c->Bounds();
        // The 64-bit sum keeps Left + Top from overflowing int.
        order.append(qint64(b.left()) + b.top());
        // An empty section stores each client under its own name, which is where LoadDockClients
        // looks for it.
        SaveDockState(ini, *c, QString());
    }
    // Selection by the smallest Left + Top; on equal keys the earlier client.
    TStringList names;
    // One pass per client picks the smallest remaining key and marks it taken. Keys [50, 10, 50]
    // give the order 1, 0, 2.
    for (int n = 0; n < clients.size(); ++n) {
        int best = 0;
        for (int i = 1; i < clients.size(); ++i)
            if (order[i] < order[best]) best = i;
        names.Add(clients[best]->Name());
        order[best] = kTaken;
    }
    ini.WriteString(sec, key, names.CommaText());
}

void LoadDockClients(const TMemIniFile& ini, TDockSite& site, const TFindDockClient& find, const QString& section,
                     const QString& listKey, const QList<TMonitor>& monitors)
{
    const QString sec = orName(section, site.Name());
    const QString key = listKey.isEmpty() ? kDockClient : listKey;
    // The site is shown before its clients are docked into it.
    site.SetVisible(true);
    TStringList names;
    names.SetCommaText(ini.ReadString(sec, key, QString()));

    QList<TBoundsControl*> clients;
    TBoundsControl* previous = nullptr;
    for (int i = 0; i < names.Count(); ++i) {
        // Without a finder, every listed name is skipped.
        TBoundsControl* c = find ? find(names[i]) : nullptr;
        if (!c || !c->Dockable()) continue;   // not one of the program's dockable controls
        // Each client docks beside the client loaded before it; the first one gets a null drop
        // control.
        LoadDockState(ini, *c, QString(), &site, false, previous, monitors);
        // Visibility is read from the client's own section and defaults to shown.
        c->SetVisible(ini.ReadBool(c->Name(), kVisible, true));
        clients.append(c);
        previous = c;
    }
    const QSize size = site.Size();
    // The site size is applied after all clients are docked.
    site.SetSize(QSize(ini.ReadInteger(sec, key + QStringLiteral("_W"), size.width()),
                       ini.ReadInteger(sec, key + QStringLiteral("_H"), size.height())));
    // Twice: docking one client can move those docked before it.
    for (int pass = 0; pass < 2; ++pass)
        for (TBoundsControl* c : clients) {
            const QRect b = c->Bounds();
            const QString own = c->Name();
            // Reapplies each client's stored bounds after the site has taken its final size.
            c->SetBounds(QRect(ini.ReadInteger(own, kLeft, b.left()), ini.ReadInteger(own, kTop, b.top()),
                               ini.ReadInteger(own, kWidth, b.width()), ini.ReadInteger(own, kHeight, b.height())));
        }
}

namespace {
// The settings file in the maker-wide subfolder, used by every file wrapper below.
QString makerSettingsPath() { return GetSettingsIniPath(false, kMakerSubfolder, false); }

// Moves the window diagonally: an offset of 20 adds 20 to both Left and Top.
void shift(TBoundsControl& form, int offset)
{
    const QRect b = form.Bounds();
    form.SetBounds(b.translated(offset, offset));
}
} // namespace

void LoadFormBoundsFromFile(TBoundsControl& form, const QString& section, int defaultLeft, int defaultTop,
                            TDockSite* dockSite)
{
    // The file is opened read-only for this one load and is never written back.
    const TMemIniFile ini(makerSettingsPath());
    LoadFormBounds(ini, form, section, defaultLeft, defaultTop, dockSite);
}

void LoadFormBoundsFromFileDefault(TBoundsControl& form, TDockSite* dockSite)
{
    // The empty section makes the form's name the section and its current position the default.
    LoadFormBoundsFromFile(form, QString(), 0, 0, dockSite);
}

void LoadFormBoundsFromFileOffset(TBoundsControl& form, int offset, const QString& section)
{
    LoadFormBoundsFromFile(form, section, 0, 0, nullptr);
    // The shift comes after the clamp, so it can push the window past the work area.
    shift(form, offset);
}

void LoadFormBoundsOffset(const TMemIniFile& ini, TBoundsControl& form, int offset, const QString& section)
{
    LoadFormBounds(ini, form, section, 0, 0, nullptr);
    shift(form, offset);
}

void SaveFormBoundsToFile(const TBoundsControl& form, const QString& section)
{
    // Opened as UTF-8; UpdateFile writes the file once the bounds have been set.
    TMemIniFile ini(makerSettingsPath(), TTextEncoding::UTF8);
    SaveFormBounds(ini, form, section);
    ini.UpdateFile();
}
