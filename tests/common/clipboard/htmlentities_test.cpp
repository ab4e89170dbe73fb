#include <gtest/gtest.h>

#include "common/htmlentities.h"
#include "support/testsupport.h"

namespace {

struct Case {
    const char* in;
    const char16_t* out;
};

TEST(HtmlEntities, DecodesNamedReferencesByExactName)
{
    const Case cases[] = {
        {"", u""},
        {"plain text", u"plain text"},
        {"a &lt;b&gt; &amp; &quot;c&quot;", u"a <b> & \"c\""},
        {"&Eacute;&eacute;", u"\u00C9\u00E9"},
        {"&Dagger;&dagger;", u"\u2021\u2020"},
        {"&lArr;&larr;", u"\u21D0\u2190"},
        {"&yuml;&Yuml;", u"\u00FF\u0178"},
        {"&Omega;&omega;", u"\u03A9\u03C9"},
        {"&sigmaf;&sigma;", u"\u03C2\u03C3"},
        {"&nbsp;&shy;&ensp;&emsp;&thinsp;", u"\u00A0\u00AD\u2002\u2003\u2009"},
        {"&zwnj;&zwj;&lrm;&rlm;&lang;&rang;", u"\u200C\u200D\u200E\u200F\u2329\u232A"},
        {"&lt;&lt;&lt;", u"<<<"},
        // Not references of the table: left as they are.
        {"& lone, &lt without semicolon, &bogus; &LT; &EACUTE;", u"& lone, &lt without semicolon, &bogus; &LT; &EACUTE;"},
        {"&sup2; &sup; &notin; &not; &lang;", u"\u00B2 \u2283 \u2209 \u00AC \u2329"},
        {"&Acirc;&rsaquo;&euro;", u"\u00C2\u203A\u20AC"},
        // Numeric references, but none that would put a control character
        // (a TAB or line break changes the table) or no character at all.
        {"Don&#39;t &#x2011; &#X41;&#12354;&#x1F600;", u"Don't \u2011 A\u3042\U0001F600"},
        {"&#9;&#10;&#13;&#127;&#x9F;&#xD800;&#x110000;&#;&#x;&#12a;",
         u"&#9;&#10;&#13;&#127;&#x9F;&#xD800;&#x110000;&#;&#x;&#12a;"},
        // One pass: the text a reference stands for is not read again.
        {"&amp;lt;", u"&lt;"},
        {"&amp;quot;", u"&quot;"},
        {"&amp;amp;", u"&amp;"},
        {"&amp;#39;", u"&#39;"},
        {"&amp;lsaquo;&amp;rsaquo;", u"&lsaquo;&rsaquo;"},
        {"&&lt;;", u"&<;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHtmlEntities(QString::fromUtf8(c.in)), QString::fromUtf16(c.out)) << c.in;
}

TEST(HtmlEntities, DecodesEveryHtml4Name)
{
    // Python's table of the HTML 4 names is the independent reference.
    const ProcessResult r = RunPython(QStringLiteral(
        "import html.entities as h\n"
        "for n, c in sorted(h.name2codepoint.items()): print(n, c)\n"));
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 252);
    for (const QString& line : lines) {
        const QStringList f = line.split(u' ');
        const QString decoded = DecodeHtmlEntities(u'&' + f[0] + u';');
        EXPECT_EQ(decoded, QString(QChar(char16_t(f[1].toUInt())))) << qPrintable(f[0]);
    }
}

} // namespace
