/*
 * Checks the pure helpers behind message dialogs: the result a timed-out dialog gives for its
 * default button, the closing notice and countdown caption, and the placement of a dialog on a
 * monitor's work area. A swappable message handler records each request, so the dialog functions
 * run without showing a window.
 */
#include "common/messagedialogs.h"
#include "common/monitorclamp.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(MessageDialogs, TimeoutResultByDefaultButton)
{
    const std::pair<unsigned, int> cases[] = {
        {mbYes, 6}, {mbNo, 7}, {mbOK, 1}, {mbCancel, 2}, {mbAbort, 3}, {mbRetry, 4}, {mbIgnore, 5},
        {mbAll, 12}, {mbNoToAll, 13}, {mbYesToAll, 14}, {mbHelp, 9}, {mbClose, 8}, {1u << 12, 0}, {0, 0}};
    // A bit outside the known buttons, or no button at all, gives 0.
    for (const auto& [button, result] : cases) EXPECT_EQ(TimeoutResultOf(button), result) << button;
}

TEST(MessageDialogs, NoticeAndCountdownTexts)
{
    EXPECT_EQ(ClosingNotice(10, false), QStringLiteral("\n\nThis dialog closes after 10 seconds."));
    EXPECT_EQ(ClosingNotice(10, true), QStringLiteral("\n\n10秒後に自動で閉じます"));
    // The remaining time rounds to the nearest second and stops at 0. For example, 3000 - 499 =
    // 2501 ms shows 3, 3000 - 501 = 2499 ms shows 2, and 4200 elapsed gives 0, not a negative
    // number.
    const std::pair<quint32, const char*> cases[] = {
        {0, "Tag (remain 3 sec)"}, {499, "Tag (remain 3 sec)"}, {501, "Tag (remain 2 sec)"},
        {1000, "Tag (remain 2 sec)"}, {3000, "Tag (remain 0 sec)"}, {4200, "Tag (remain 0 sec)"}};
    for (const auto& [elapsed, caption] : cases)
        EXPECT_EQ(CountdownCaption(QStringLiteral("Tag"), 3000, elapsed), QString::fromLatin1(caption)) << elapsed;
}

TEST(MessageDialogs, TextGetsTheNoticeInTheUsersLanguage)
{
    QString seen;
    // The previous handler is kept so that it, and the locale saved below, can be restored at the
    // end. The EXPECT checks do not abort the test, so the restore still runs.
    const TMessageHandler old = SetMessageHandler([&](const TMessageRequest& r) {
        seen = r.text;
        EXPECT_TRUE(r.atCursor);
        EXPECT_EQ(r.defaultResult, mrCancel);
        return r.defaultResult;
    });
    const QLocale oldLocale;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(MessageDlgAtCursor(QStringLiteral("新"), mtInformation, mbOKCancel, mbCancel, 10), mrCancel);
    EXPECT_EQ(seen, QStringLiteral("新\n\n10秒後に自動で閉じます"));
    // A German locale falls back to the English notice, so only Japanese selects the other text.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MessageDlgAtCursor(QStringLiteral("New"), mtInformation, mbOKCancel, mbCancel, 10);
    EXPECT_EQ(seen, QStringLiteral("New\n\nThis dialog closes after 10 seconds."));
    SetMessageHandler([&](const TMessageRequest& r) {
        seen = r.text;
        EXPECT_FALSE(r.atCursor);
        return r.defaultResult;
    });
    // Centred dialogs default to OK, whatever buttons they show.
    EXPECT_EQ(MessageDlgCentered(QStringLiteral("Q"), mtConfirmation, mbYesNo, nullptr, 0), mrOk);
    EXPECT_EQ(seen, QStringLiteral("Q"));   // no time-out: no notice
    QLocale::setDefault(oldLocale);
    SetMessageHandler(old);
}

TEST(MessageDialogs, Placement)
{
    // x = 100 + (801 - 300) / 2 = 350 and y = 100 + (601 - 200) / 2 = 300, with the half dropped.
    EXPECT_EQ(CenteredTopLeft(QRect(100, 100, 801, 601), QSize(300, 200)), QPoint(350, 300));
    EXPECT_EQ(CenteredTopLeft(QRect(0, 0, 100, 100), QSize(301, 201)), QPoint(-100, -50));   // truncated toward zero

    // Each entry holds a monitor's full rectangle and then its work area.
    const QVector<TMonitorArea> monitors{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                         {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)}};
    struct Case {
        QPoint asked;
        QSize size;
        QPoint got;
    };
    // In the second case 1700 + 300 passes 1920, so x becomes 1920 - 300 = 1620, and 900 + 200
    // passes 1040, so y becomes 840. In the fifth case y becomes 1024 - 200 = 824.
    const Case cases[] = {
        {{100, 100}, {300, 200}, {100, 100}},          // fits
        {{1700, 900}, {300, 200}, {1620, 840}},        // near the right and bottom edges: moved in
        {{-50, 10}, {300, 200}, {0, 10}},              // left of the work area: the monitor's edge
        {{2000, 0}, {300, 200}, {2000, 0}},            // second monitor, above its work area: its top edge
        {{2000, 900}, {300, 200}, {2000, 824}},
        {{100, 100}, {2000, 200}, {0, 100}},           // wider than the work area
        {{5000, 5000}, {300, 200}, {0, 0}},            // centre on no monitor
    };
    // Only the x of the request is streamed on failure, and it differs from case to case.
    for (const Case& c : cases) EXPECT_EQ(ClampToMonitorWorkArea(c.asked, c.size, monitors), c.got) << c.asked.x();
}

} // namespace
