#pragma once
// Window bounds and docking states in the settings file, and keeping a window
// inside the work area of its monitor.
//
// Section keys: "Left", "Top", "Width", "Height" (integers); for dockable
// controls also "Visible", "Docking", "DockOrientation", "UndockWidth",
// "UndockHeight", "LRDockWidth", "TBDockHeight". A dock site keeps the
// names of its clients under a list key ("DockClient") with "_W" and "_H".
//
// The functions work on rectangles and on the small interfaces below, which
// the windows implement; so they need no screen and no widget of their own.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class TMemIniFile;

enum TFormBorderStyle { bsNone = 0, bsSingle = 1, bsSizeable = 2, bsDialog = 3, bsToolWindow = 4, bsSizeToolWin = 5 };
enum TDockOrientation { doNoOrient = 0, doHorizontal = 1, doVertical = 2 };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// A monitor: its full bounds and its work area (without task bars and docks).
struct TMonitor {
    QRect BoundsRect;
    QRect WorkareaRect;
};
// The monitors of the screen, in the platform's order (empty without a GUI).
QList<TMonitor> ScreenMonitors();

// Index of the first monitor whose bounds hold the point, or -1.
int MonitorIndexAt(const QPoint& p, const QList<TMonitor>& monitors = ScreenMonitors());
// The top-left corner for a window of `bounds` placed at `p` ((-1, -1): where
// it is) so that it lies inside the work area of the monitor that holds its
// centre. A window wider (higher) than the work area, or left of (above) it,
// goes to the monitor's own left (top) edge; one on no monitor to (0, 0).
QPoint ClampRectToMonitor(const QRect& bounds, const QPoint& p, const QList<TMonitor>& monitors);

// Stored sizes of a dockable control; 0 or less means "not set".
struct TDockSizes {
    int UndockWidth = 0;
    int UndockHeight = 0;
    int LRDockWidth = 0;
    int TBDockHeight = 0;
};

class TDockSite;

// A form or dockable control as bounds persistence sees it.
class TBoundsControl {
public:
    virtual ~TBoundsControl() = default;
    virtual QString Name() const = 0;
    // Left, Top (screen coordinates for a form, the parent's client coordinates
    // for a docked control), Width, Height.
    virtual QRect Bounds() const = 0;
    virtual void SetBounds(const QRect& r) = 0;
    virtual TFormBorderStyle BorderStyle() const { return bsSizeable; }
    // True for controls that dock (DragKind dkDock).
    virtual bool Dockable() const { return false; }
    virtual bool Visible() const { return true; }
    virtual void SetVisible(bool) {}
    virtual bool Floating() const { return true; }
    virtual int DockOrientation() const { return doNoOrient; }
    virtual void SetDockOrientation(int) {}
    virtual TDockSizes DockSizes() const { return {}; }
    virtual void SetDockSizes(const TDockSizes&) {}
    // Docks into `site` beside `dropControl` (may be null) on side `align`.
    virtual void ManualDock(TDockSite&, TBoundsControl* /*dropControl*/, TAlign) {}
    // Lets the control float at a screen rectangle.
    virtual void ManualFloat(const QRect& screenRect) { SetBounds(screenRect); }
};

// A control that other controls dock into.
class TDockSite {
public:
    virtual ~TDockSite() = default;
    virtual QString Name() const = 0;
    virtual QPoint ClientToScreen(const QPoint& p) const = 0;
    virtual QSize Size() const = 0;
    virtual void SetSize(const QSize& s) = 0;
    virtual void SetVisible(bool) {}
    // The docked clients in the site's order.
    virtual QList<TBoundsControl*> DockClients() const = 0;
};

// The sizes the control takes when it floats or docks: a stored value when
// positive, else the current size (undocked) or the undocked size (docked).
TDockSizes EffectiveDockSizes(const TBoundsControl& control);

// Moves the control to `p` ((-1, -1): keeps it) inside its monitor's work area.
void ClampFormToMonitor(TBoundsControl& control, const QPoint& p = QPoint(-1, -1),
                        const QList<TMonitor>& monitors = ScreenMonitors());

// An empty section means the control's Name; then the defaults of Left and Top
// are its current position, else `defaultLeft` and `defaultTop`. Only the three
// sizeable border styles store their size. Dockable controls go through the
// dock state. The result is clamped into its monitor's work area.
void LoadFormBounds(const TMemIniFile& ini, TBoundsControl& form, const QString& section = QString(),
                    int defaultLeft = 0, int defaultTop = 0, TDockSite* dockSite = nullptr,
                    const QList<TMonitor>& monitors = ScreenMonitors());
void SaveFormBounds(TMemIniFile& ini, const TBoundsControl& form, const QString& section = QString());

// Restores bounds and dock sizes, then docks the control into `dockSite` when
// it was docked (unless `skipDocking`), else clamps it and lets it float.
void LoadDockState(const TMemIniFile& ini, TBoundsControl& control, const QString& section, TDockSite* dockSite,
                   bool skipDocking, TBoundsControl* dropControl,
                   const QList<TMonitor>& monitors = ScreenMonitors());
void SaveDockState(TMemIniFile& ini, const TBoundsControl& control, const QString& section = QString());

// The docked clients of a site: its size, each client's dock state (in the
// client's own section) and the client names ordered by Left + Top.
void SaveDockClients(TMemIniFile& ini, const TDockSite& site, const QString& section = QString(),
                     const QString& listKey = QString());
// Finds a client by name; null for a name that is not a dockable control of
// the program (such a name is skipped).
using TFindDockClient = std::function<TBoundsControl*(const QString& name)>;
void LoadDockClients(const TMemIniFile& ini, TDockSite& site, const TFindDockClient& find,
                     const QString& section = QString(), const QString& listKey = QString(),
                     const QList<TMonitor>& monitors = ScreenMonitors());

// The same against the maker-wide settings folder's settings file, opened for
// the one call (and written back by the saving form).
void LoadFormBoundsFromFile(TBoundsControl& form, const QString& section, int defaultLeft, int defaultTop,
                            TDockSite* dockSite);
void LoadFormBoundsFromFileDefault(TBoundsControl& form, TDockSite* dockSite);
void LoadFormBoundsFromFileOffset(TBoundsControl& form, int offset, const QString& section);
void LoadFormBoundsOffset(const TMemIniFile& ini, TBoundsControl& form, int offset, const QString& section);
void SaveFormBoundsToFile(const TBoundsControl& form, const QString& section);
