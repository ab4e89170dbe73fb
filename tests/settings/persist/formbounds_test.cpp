/*
 * Tests restoring and saving window positions, border-style rules and dock layouts against two
 * fixed monitors. It uses a fake control and a fake dock site that record the calls made on them.
 * A position is clamped into the work area of the monitor under the window's centre, and a dialog
 * border stores only its place. Docked controls go back on the site in the saved order and with
 * their saved sizes, or float when there is no site.
 */
#include "settings/formbounds.h"
#include "platform/memini.h"
#include "platform/stringlist.h"

#include <gtest/gtest.h>

namespace {

// Two monitors side by side; the first has a task bar of 40 pixels at its top.
const QList<TMonitor> kMonitors = {
    {QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040)},
    {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)},
};

// A control whose state is plain public fields, so a test can set a docked or floating state
// directly and inspect where it was docked, beside what and with which alignment.
class FakeControl : public TBoundsControl {
public:
    FakeControl(QString name, QRect bounds, TFormBorderStyle style = bsSizeable, bool dockable = false)
        : FName(std::move(name)), FBounds(bounds), FStyle(style), FDockable(dockable) {}
    QString Name() const override { return FName; }
    QRect Bounds() const override { return FBounds; }
    void SetBounds(const QRect& r) override { FBounds = r; }
    TFormBorderStyle BorderStyle() const override { return FStyle; }
    bool Dockable() const override { return FDockable; }
    bool Visible() const override { return FVisible; }
    void SetVisible(bool v) override { FVisible = v; }
    bool Floating() const override { return FFloating; }
    int DockOrientation() const override { return FOrientation; }
    void SetDockOrientation(int o) override { FOrientation = o; }
    TDockSizes DockSizes() const override { return FSizes; }
    void SetDockSizes(const TDockSizes& s) override { FSizes = s; }
    // Sets LRDockWidth to 1 on purpose, so a test can see whether the loader puts the saved sizes
    // back after docking rather than before.
    void ManualDock(TDockSite& site, TBoundsControl* drop, TAlign align) override
    {
        FFloating = false;
        DockedTo = site.Name();
        DroppedBeside = drop;
        DockAlign = align;
        FSizes.LRDockWidth = 1;   // a platform that changes the sizes while docking
    }
    void ManualFloat(const QRect& r) override
    {
        FFloating = true;
        FBounds = r;
        Floated = true;
    }

    QString FName;
    QRect FBounds;
    TFormBorderStyle FStyle;
    bool FDockable;
    bool FVisible = true;
    // A new control counts as floating until ManualDock is called.
    bool FFloating = true;
    int FOrientation = doNoOrient;
    TDockSizes FSizes;
    QString DockedTo;
    TBoundsControl* DroppedBeside = nullptr;
    TAlign DockAlign = alCustom;
    bool Floated = false;
};

class FakeSite : public TDockSite {
public:
    QString Name() const override { return "Site"; }
    // Screen coordinates are the client coordinates moved by (100, 200), so a docked control's
    // expected bounds show that conversion.
    QPoint ClientToScreen(const QPoint& p) const override { return p + QPoint(100, 200); }
    QSize Size() const override { return FSize; }
    void SetSize(const QSize& s) override { FSize = s; }
    QList<TBoundsControl*> DockClients() const override { return Clients; }
    QSize FSize{300, 400};
    QList<TBoundsControl*> Clients;
};

TMemIniFile emptyIni() { return TMemIniFile(QString()); }

} // namespace

TEST(FormBounds, ClampIntoTheWorkAreaOfTheCentresMonitor)
{
    struct Case {
        QRect bounds;
        QPoint at;
        QPoint expect;
    };
    // Worked case three: the centre (1900, 900) is on the first monitor. The right edge 2300
    // passes 1920, so x becomes 1920 - 800 = 1120, and the bottom 1200 passes 1080, so y becomes
    // 1080 - 600 = 480. With a position given, the rectangle is moved there first and its new
    // centre picks the monitor. At (2500, 500) the centre is (2900, 800), giving x = 3200 - 800 =
    // 2400 and y = 984 - 600 = 384.
    const Case cases[] = {
        {QRect(100, 100, 800, 600), {-1, -1}, {100, 100}},          // already inside
        {QRect(100, 10, 800, 600), {-1, -1}, {100, 0}},             // above the work area: monitor's top edge
        {QRect(1500, 600, 800, 600), {-1, -1}, {1120, 480}},        // past the right and bottom edges
        {QRect(0, 0, 800, 600), {1800, 100}, {1920, 100}},          // centre on the second monitor, left of its work area
        {QRect(0, 0, 800, 600), {2500, 500}, {2400, 384}},          // inside the second monitor's work area
        {QRect(0, 0, 2000, 600), {-1, -1}, {0, 0}},                 // wider than the work area
        {QRect(1900, 50, 1400, 600), {-1, -1}, {1920, 50}},         // wider than the second's work area
        {QRect(5000, 5000, 100, 100), {-1, -1}, {0, 0}},            // on no monitor
        {QRect(10, 100, 100, 100), {-1, 300}, {0, 300}},            // one coordinate -1 is used as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampRectToMonitor(c.bounds, c.at, kMonitors), c.expect)
            << c.bounds.x() << "," << c.bounds.y() << " at " << c.at.x() << "," << c.at.y();
    // Monitor rectangles include their left and top edges but not their right and bottom ones, so
    // (1920, 1024) lies just below the second monitor and right of the first.
    EXPECT_EQ(MonitorIndexAt({1919, 1079}, kMonitors), 0);
    EXPECT_EQ(MonitorIndexAt({1920, 0}, kMonitors), 1);
    EXPECT_EQ(MonitorIndexAt({1920, 1024}, kMonitors), -1);
}

TEST(FormBounds, FormBoundsByBorderStyle)
{
    TMemIniFile ini = emptyIni();
    // First start: no section keeps the position and size, clamped.
    FakeControl main("FormMain", QRect(-50, 100, 800, 600));
    LoadFormBounds(ini, main, QString(), 0, 0, nullptr, kMonitors);
    EXPECT_EQ(main.Bounds(), QRect(0, 100, 800, 600));

    main.SetBounds(QRect(2000, 30, 900, 700));
    SaveFormBounds(ini, main);
    FakeControl again("FormMain", QRect(0, 0, 10, 10));
    // The empty section name makes the loader use the control's own name, which is the section
    // SaveFormBounds wrote to.
    LoadFormBounds(ini, again, QString(), 0, 0, nullptr, kMonitors);
    EXPECT_EQ(again.Bounds(), QRect(2000, 30, 900, 700));

    // A dialog border stores only its place; a hand-written width is ignored.
    FakeControl dlg("TagMapDlg", QRect(10, 60, 300, 200), bsDialog);
    SaveFormBounds(ini, dlg);
    TStringList keys;
    ini.ReadSection("TagMapDlg", keys);
    EXPECT_EQ(keys.ToQStringList(), QStringList({"Left", "Top"}));
    ini.WriteInteger("TagMapDlg", "Width", 999);
    dlg.SetBounds(QRect(0, 0, 300, 200));
    LoadFormBounds(ini, dlg, QString(), 0, 0, nullptr, kMonitors);
    EXPECT_EQ(dlg.Bounds(), QRect(10, 60, 300, 200));

    // A named section takes the caller's defaults; hexadecimal values read too.
    ini.WriteString("Other", "Left", "0x20");
    FakeControl other("X", QRect(500, 500, 100, 100));
    // Left comes from the stored hexadecimal 0x20, so its default 7 is unused, while the missing
    // Top takes the default 70.
    LoadFormBounds(ini, other, "Other", 7, 70, nullptr, kMonitors);
    EXPECT_EQ(other.Bounds(), QRect(32, 70, 100, 100));
    LoadFormBoundsOffset(ini, other, 5, "Other");
    EXPECT_EQ(other.Bounds().topLeft(), QPoint(5, 5));   // no screen here: (0, 0), then shifted
}

TEST(FormBounds, DockStates)
{
    TMemIniFile ini = emptyIni();
    FakeSite site;
    FakeControl panel("Panel", QRect(10, 20, 200, 150), bsSizeToolWin, true);
    panel.FFloating = false;
    panel.FOrientation = doVertical;
    panel.FSizes = {0, 0, 250, 0};
    SaveDockState(ini, panel);
    // The stored values are doVertical as 2, the undocked width and TBDockHeight from the bounds'
    // 200 by 150, and LRDockWidth from the sizes.
    EXPECT_EQ(ini.ReadString("Panel", "Docking", ""), "1");
    EXPECT_EQ(ini.ReadString("Panel", "DockOrientation", ""), "2");
    EXPECT_EQ(ini.ReadString("Panel", "UndockWidth", ""), "200");
    EXPECT_EQ(ini.ReadString("Panel", "LRDockWidth", ""), "250");
    EXPECT_EQ(ini.ReadString("Panel", "TBDockHeight", ""), "150");

    FakeControl loaded("Panel", QRect(0, 0, 1, 1), bsSizeToolWin, true);
    // The vertical orientation docks the control at the right of the site, and the stored place
    // (10, 20) becomes (110, 220) through the site's ClientToScreen.
    LoadFormBounds(ini, loaded, QString(), 0, 0, &site, kMonitors);
    EXPECT_EQ(loaded.DockedTo, "Site");
    EXPECT_EQ(loaded.DockAlign, alRight);
    EXPECT_EQ(loaded.Bounds(), QRect(110, 220, 200, 150));   // the site's screen coordinates
    EXPECT_EQ(loaded.DockSizes().LRDockWidth, 250);         // docking did not change it

    // Without a dock site the control floats at its bounds, also when stored as docked.
    FakeControl floating("Panel", QRect(0, 0, 1, 1), bsSizeToolWin, true);
    // Floating runs through the same clamping: the centre (110, 95) is on the first monitor, whose
    // work area starts at 40.
    LoadFormBounds(ini, floating, QString(), 0, 0, nullptr, kMonitors);
    EXPECT_TRUE(floating.Floated);
    EXPECT_EQ(floating.Bounds(), QRect(10, 0, 200, 150));   // above the work area: the monitor's top edge
}

TEST(FormBounds, FloatingControlLeavesAnOldOrientation)
{
    TMemIniFile ini = emptyIni();
    ini.WriteInteger("Panel", "DockOrientation", 1);
    FakeControl panel("Panel", QRect(300, 300, 200, 150), bsSizeToolWin, true);
    // The control is floating, so saving writes Docking 0 and keeps the orientation already stored
    // rather than writing its own.
    SaveDockState(ini, panel);
    EXPECT_EQ(ini.ReadString("Panel", "Docking", ""), "0");
    EXPECT_EQ(ini.ReadString("Panel", "DockOrientation", ""), "1");
    FakeSite site;
    FakeControl back("Panel", QRect(0, 0, 1, 1), bsSizeToolWin, true);
    // A stored floating state floats the control even with a site available, and the stored
    // orientation 1 is not applied.
    LoadDockState(ini, back, QString(), &site, false, nullptr, kMonitors);
    EXPECT_TRUE(back.Floated);
    EXPECT_EQ(back.DockOrientation(), doNoOrient);
    EXPECT_EQ(back.Bounds(), QRect(300, 300, 200, 150));
}

TEST(FormBounds, DockClientsInPositionOrder)
{
    TMemIniFile ini = emptyIni();
    FakeSite site;
    FakeControl a("A", QRect(50, 0, 10, 10), bsSizeToolWin, true);
    FakeControl b("B", QRect(0, 50, 10, 10), bsSizeToolWin, true);
    FakeControl c("C", QRect(0, 0, 10, 10), bsSizeToolWin, true);
    // All three are marked docked before saving, and the list is ordered by position, with C at
    // the origin first.
    for (FakeControl* f : {&a, &b, &c}) f->FFloating = false;
    site.Clients = {&a, &b, &c};
    SaveDockClients(ini, site);
    EXPECT_EQ(ini.ReadString("Site", "DockClient", ""), "C,A,B");   // A and B tie: site order
    EXPECT_EQ(ini.ReadString("Site", "DockClient_W", ""), "300");

    ini.WriteString("Site", "DockClient", "C,Nothing,A,B");
    // The target site starts at 300 by 400; its loaded size of 300 by 500 takes the saved width
    // and this height.
    ini.WriteInteger("Site", "DockClient_H", 500);
    FakeSite target;
    FakeControl a2("A", QRect(), bsSizeToolWin, true), b2("B", QRect(), bsSizeToolWin, true),
        c2("C", QRect(), bsSizeToolWin, true);
    const TFindDockClient find = [&](const QString& n) -> TBoundsControl* {
        if (n == "A") return &a2;
        if (n == "B") return &b2;
        if (n == "C") return &c2;
        return nullptr;
    };
    // Each client is docked beside the one docked before it, so the unknown name between C and A
    // breaks nothing. a2 also takes the bounds saved for A.
    LoadDockClients(ini, target, find, QString(), QString(), kMonitors);
    EXPECT_EQ(c2.DockedTo, "Site");
    EXPECT_EQ(c2.DroppedBeside, nullptr);
    EXPECT_EQ(a2.DroppedBeside, &c2);   // the unknown name is skipped
    EXPECT_EQ(b2.DroppedBeside, &a2);
    EXPECT_EQ(a2.Bounds(), QRect(50, 0, 10, 10));
    EXPECT_EQ(target.Size(), QSize(300, 500));
}
