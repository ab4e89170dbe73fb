#include "common/kelvra.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Kelvra, TextDataIsUtf16WithItsNull)
{
    EXPECT_EQ(KelvraTextData(QStringLiteral("abc")), QByteArray("a\0b\0c\0\0\0", 8));
    EXPECT_EQ(KelvraTextData(QString()).size(), 2);
    EXPECT_EQ(KelvraTextData(QStringLiteral("曲")), QByteArray("\xf2\x66\0\0", 4));
}

TEST(Kelvra, RequestsWithoutWindowOrDocumentEndQuietly)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("chart1.kvr"));
    EXPECT_TRUE(KelvraSendText(dir.filePath(QStringLiteral("missing.kvr")), QStringLiteral("abc"), 1, false, true, true));
    EXPECT_FALSE(KelvraThreadBusy());
    WriteAll(doc, "graph");
    for (int code : {2, 3, 5, 0}) {
        // No window exists to send to; code 0 finds no program for ".kvr" here either.
        EXPECT_TRUE(KelvraSendText(doc, QStringLiteral("abc"), code, false, true, true));
        EXPECT_FALSE(KelvraThreadBusy());
    }
    // Without waiting, the text may go away at once: the thread has its own copy.
    {
        QString text = QStringLiteral("temporary");
        StartKelvraThread(doc, KelvraTextData(text), 4, true, false, false);
    }
    EXPECT_TRUE(StartKelvraThread(doc, QByteArray(), 4, true, false, true));
    EXPECT_EQ(KelvraLaunchArguments(QStringLiteral("\"/opt/K K/kelvra\" --open"), QStringLiteral("/d/a b.kvr")),
              (QStringList{QStringLiteral("/opt/K K/kelvra"), QStringLiteral("--open"), QStringLiteral("/d/a b.kvr")}));
    EXPECT_FALSE(KelvraReserved(1, QStringLiteral("a"), QStringLiteral("b")));
}

} // namespace
