#include "common/regfindrep.h"

#include <QRegularExpression>

#include "common/foldedtext.h"
#include "common/regexreplacement.h"

const QString DefaultWordSeparators = QStringLiteral("-+*/=!?`\"#$%&';:()^~\\|,.<>{}[]@ \t\n\r");
QString WordSeparators = DefaultWordSeparators;

namespace {

thread_local QString gLastError;

// A match that needs more backtracking than this is given up (a pattern such as
// "^(\w+\s?)*$" on a long text would otherwise run for ages).
const char kMatchLimit[] = "(*LIMIT_MATCH=1000000)";

QString emptyPatternMessage()
{
    return QStringLiteral("検索する文字列が空です。");
}

QString matchLimitMessage()
{
    return QStringLiteral("正規表現の照合が複雑すぎるため中断しました。");
}

// The engine takes settings such as "(*LIMIT_MATCH=n)" only at the start of a
// pattern, where the last one given wins: a pattern that named its own match
// limit would lift the program's (kMatchLimit). The other start settings (line
// ends, "(*UCP)"...) cannot raise a limit.
bool setsMatchLimit(QStringView pattern)
{
    while (pattern.startsWith(u"(*")) {
        if (pattern.startsWith(u"(*LIMIT_MATCH=")) return true;
        const qsizetype close = pattern.indexOf(u')');
        if (close < 0) return false;
        pattern = pattern.mid(close + 1);
    }
    return false;
}

bool ignoresCase(RegFindRepFlags flags)
{
    return !(flags & rfMatchCase);
}

// ---- plain matching ---------------------------------------------------------

bool isWordBoundary(QChar c)
{
    return c.unicode() > 0x1F73 || WordSeparators.contains(c);
}

// The first occurrence of `pattern` in the folded `text` at or after `offset`
// that passes the whole-word rule when asked; -1 when there is none. A replace
// that has put new text before `offset` passes its folded end as `before`
// (empty at the start of the text): the whole-word rule looks at that in place
// of the text's own character.
qsizetype findPlain(const QString& text, const QString& pattern, RegFindRepFlags flags, qsizetype offset,
                    const QString* before = nullptr)
{
    if (pattern.isEmpty()) return -1;
    const qsizetype resume = std::max<qsizetype>(offset, 0);
    for (;;) {
        const qsizetype p = text.indexOf(pattern, std::max<qsizetype>(offset, 0));
        if (p < 0 || !(flags & rfWholeWord)) return p;
        const qsizetype after = p + pattern.size();
        const bool left = p == resume && before ? before->isEmpty() || isWordBoundary(before->back())
                                                : p == 0 || isWordBoundary(text[p - 1]);
        const bool right = after >= text.size() || isWordBoundary(text[after]);
        if (left && right) return p;
        // The next candidate may overlap the rejected one.
        offset = p + 1;
    }
}

TFoldedText foldForPlain(const QString& text, RegFindRepFlags flags)
{
    return FoldText(text, ignoresCase(flags), flags & rfIgnoreKana, flags & rfIgnoreWidth);
}

// ---- regular expressions ----------------------------------------------------

QString crLfToLf(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// The pattern compiled last on this thread: find and replace run one pattern
// over many cells, and compiling it anew for each cell costs more than matching.
QRegularExpression compiledPattern(const QString& pattern, QRegularExpression::PatternOptions options)
{
    thread_local QRegularExpression last;
    if (last.pattern() != pattern || last.patternOptions() != options) {
        last = QRegularExpression(pattern, options);
        last.optimize();
    }
    return last;
}

// A compiled pattern and the text it runs on (folded for kana and width when
// asked), with the way back to positions in the text itself.
class TRegexRun {
public:
    TRegexRun(const QString& pattern, RegFindRepFlags flags, const QString& text)
        : FText(text), FFold(flags & (rfIgnoreKana | rfIgnoreWidth))
    {
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (flags & rfMultiLine) options |= QRegularExpression::MultilineOption;
        if (ignoresCase(flags)) options |= QRegularExpression::CaseInsensitiveOption;
        const QString body = FFold ? FoldPatternLiterals(pattern, flags & rfIgnoreKana, flags & rfIgnoreWidth) : pattern;
        // LF, CR and CR LF all end lines.
        FRe = compiledPattern(QLatin1String(kMatchLimit) + QStringLiteral("(*ANYCRLF)") + body, options);
        if (pattern.isEmpty()) {
            gLastError = emptyPatternMessage();
        } else if (const QString refusal = RegularPatternRefusal(pattern); !refusal.isEmpty()) {
            gLastError = refusal;
        } else if (!FRe.isValid()) {
            gLastError = QStringLiteral("正規表現が正しくありません: %1").arg(FRe.errorString());
        } else if (FFold) {
            FFolded = FoldText(text, false, flags & rfIgnoreKana, flags & rfIgnoreWidth);
        }
    }

    bool IsValid() const { return !FRe.pattern().isEmpty() && FRe.isValid() && gLastError.isEmpty(); }
    const QRegularExpression& Re() const { return FRe; }
    const QString& Subject() const { return FFold ? FFolded.text : FText; }

    // Positions in the subject and in the text itself.
    qsizetype ToSubject(int pos) const { return FFold ? FFolded.FoldedPosition(pos) : pos; }
    int Start(const QRegularExpressionMatch& m, int group = 0) const
    {
        return FFold ? FFolded.OriginalStart(m.capturedStart(group)) : int(m.capturedStart(group));
    }
    int End(const QRegularExpressionMatch& m, int group = 0) const
    {
        return FFold ? FFolded.OriginalEnd(m.capturedStart(group), m.capturedEnd(group)) : int(m.capturedEnd(group));
    }

    // The match's groups as positions in the text itself.
    TMatchGroups Groups(const QRegularExpressionMatch& m) const
    {
        TMatchGroups g;
        g.input = &FText;
        for (int n = 0; n <= m.lastCapturedIndex(); ++n) {
            const bool took = m.capturedStart(n) >= 0;
            g.starts.append(took ? Start(m, n) : -1);
            g.ends.append(took ? End(m, n) : -1);
        }
        const QStringList names = FRe.namedCaptureGroups();
        g.groupNumber = [names](const QString& name) { return name.isEmpty() ? -1 : int(names.indexOf(name)); };
        return g;
    }

    // A match that failed for the engine's limits, not for want of a match.
    static bool Failed(const QRegularExpressionMatch& m)
    {
        if (m.isValid()) return false;
        gLastError = matchLimitMessage();
        return true;
    }

    // After a global match ended: true when it ended at an engine error rather
    // than at the last match (the iterator does not tell the two apart).
    bool EndedInError(qsizetype lastStart, qsizetype lastEnd) const
    {
        qsizetype from = lastEnd;
        if (lastStart >= 0 && lastEnd == lastStart) ++from;
        if (from > Subject().size()) return false;
        return Failed(FRe.match(Subject(), from));
    }

private:
    QString FText;
    bool FFold;
    TFoldedText FFolded;
    QRegularExpression FRe;
};

int findRegular(const QString& text, const QString& pattern, RegFindRepFlags flags, int start, QString* matchText)
{
    const QString input = crLfToLf(text);
    TRegexRun run(pattern, flags, input);
    if (!run.IsValid() || start < 0 || input.isEmpty() || start > input.size()) return 0;
    const QRegularExpressionMatch m = run.Re().match(run.Subject(), run.ToSubject(start));
    if (TRegexRun::Failed(m) || !m.hasMatch()) return 0;
    const int from = run.Start(m);
    const int end = run.End(m);
    if (end <= 0) return 0;
    if (matchText) *matchText = input.mid(from, end - from);
    return end;
}

int countRegular(const QString& text, const QString& pattern, RegFindRepFlags flags)
{
    TRegexRun run(pattern, flags, crLfToLf(text));
    if (!run.IsValid()) return 0;
    int count = 0;
    qsizetype lastStart = -1, lastEnd = 0;
    auto it = run.Re().globalMatch(run.Subject());
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        lastStart = m.capturedStart();
        lastEnd = m.capturedEnd();
        ++count;
    }
    if (count == 0) {
        // Only the first match tells an error from no match.
        TRegexRun::Failed(run.Re().match(run.Subject()));
        return 0;
    }
    run.EndedInError(lastStart, lastEnd);
    return count;
}

int replaceRegular(QString& text, const QString& pattern, const QString& replacement, RegFindRepFlags flags)
{
    TRegexRun run(pattern, flags, text);
    if (!run.IsValid()) return 0;
    const QRegularExpressionMatch first = run.Re().match(run.Subject());
    if (TRegexRun::Failed(first) || !first.hasMatch()) return 0;

    const QString templ = DecodeEscape(RewriteGroupBackslashes(replacement, run.Re().captureCount()));
    QString result;
    int prev = 0;
    int count = 0;
    qsizetype lastStart = -1, lastEnd = 0;
    auto it = run.Re().globalMatch(run.Subject());
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        lastStart = m.capturedStart();
        lastEnd = m.capturedEnd();
        if (m.capturedLength() == 0) continue;   // empty matches are not replaced
        const int from = std::max(run.Start(m), prev);
        result += QStringView(text).mid(prev, from - prev);
        result += SubstituteMatch(templ, run.Groups(m));
        prev = run.End(m);
        ++count;
    }
    // A match that hit the engine's limits leaves the text as it was.
    if (run.EndedInError(lastStart, lastEnd)) return count;
    result += QStringView(text).mid(prev);
    text = result;
    return count;
}

} // namespace

void InitWordSeparators()
{
    WordSeparators = DefaultWordSeparators;
}

QString AddWordSeparators(const QString& chars)
{
    QString add = chars;
    for (qsizetype i = add.size() - 1; i >= 0; --i)
        if (WordSeparators.contains(add[i])) add.remove(i, 1);
    WordSeparators += add;
    return WordSeparators;
}

QString RemoveWordSeparators(const QString& chars)
{
    for (qsizetype i = WordSeparators.size() - 1; i >= 0; --i)
        if (chars.contains(WordSeparators[i])) WordSeparators.remove(i, 1);
    return WordSeparators;
}

void SetWordSeparators(const QString& chars)
{
    WordSeparators = chars;
}

QString NormalizeForCompare(const QString& text, RegFindRepFlags flags)
{
    return FoldString(text, ignoresCase(flags), flags & rfIgnoreKana, flags & rfIgnoreWidth);
}

int FindMatchFrom(const QString& text, const QString& pattern, RegFindRepFlags flags, bool normaliseText, int start,
                  QString* matchText)
{
    gLastError.clear();
    if (flags & rfRegular) return findRegular(text, pattern, flags, start, matchText);

    const QString folded = NormalizeForCompare(pattern, flags);
    if (folded.isEmpty()) {
        gLastError = emptyPatternMessage();
        return 0;
    }
    start = std::max(start, 0);
    if (!normaliseText) {
        const qsizetype p = findPlain(text, folded, flags, start);
        return p < 0 ? 0 : int(p + folded.size());
    }
    const TFoldedText ft = foldForPlain(text, flags);
    const qsizetype p = findPlain(ft.text, folded, flags, ft.FoldedPosition(start));
    return p < 0 ? 0 : ft.OriginalEnd(p, p + folded.size());
}

int CountMatches(const QString& text, const QString& pattern, RegFindRepFlags flags)
{
    gLastError.clear();
    if (flags & rfRegular) return countRegular(text, pattern, flags);

    const QString folded = NormalizeForCompare(pattern, flags);
    if (folded.isEmpty()) {
        gLastError = emptyPatternMessage();
        return 0;
    }
    const QString subject = NormalizeForCompare(text, flags);
    int count = 0;
    for (qsizetype p = findPlain(subject, folded, flags, 0); p >= 0; p = findPlain(subject, folded, flags, p + folded.size()))
        ++count;
    return count;
}

int ReplaceAllMatches(QString& text, const QString& pattern, const QString& replacement, RegFindRepFlags flags)
{
    gLastError.clear();
    if (flags & rfRegular) return replaceRegular(text, pattern, replacement, flags);

    const QString folded = NormalizeForCompare(pattern, flags);
    if (folded.isEmpty()) {
        gLastError = emptyPatternMessage();
        return 0;
    }
    // The text is folded once and the result built in one pass (folding the
    // whole text again after each replacement made a long cell cost the square
    // of its length). The search goes on behind each replaced match, so
    // inserted text is never replaced again; the whole-word rule sees the
    // replaced text before the next candidate.
    const TFoldedText ft = foldForPlain(text, flags);
    QString result;
    QString before;
    int count = 0;
    int prev = 0;   // the text before this position is in the result
    for (qsizetype p = findPlain(ft.text, folded, flags, 0); p >= 0;) {
        const int from = ft.OriginalStart(p);
        const int end = ft.OriginalEnd(p, p + folded.size());
        result += QStringView(text).mid(prev, from - prev);
        result += replacement;
        prev = end;
        ++count;
        // Two units: a half-width kana letter folds together with its mark.
        if (flags & rfWholeWord) before = NormalizeForCompare(result.right(2), flags);
        p = findPlain(ft.text, folded, flags, ft.FoldedPosition(end), &before);
    }
    if (count == 0) return 0;
    result += QStringView(text).mid(prev);
    text = result;
    return count;
}

int ReplaceTextCRLF(QString& text, const QString& pattern, const QString& replacement, RegFindRepFlags flags)
{
    QString copy = crLfToLf(text);
    const int count = ReplaceAllMatches(copy, pattern, replacement, flags);
    if (count > 0) {
        copy.replace(u'\n', QStringLiteral("\r\n"));
        text = copy;
    }
    return count;
}

QString RegFindRepLastError()
{
    return gLastError;
}

QString RegularPatternRefusal(const QString& pattern)
{
    if (!setsMatchLimit(pattern)) return QString();
    return QStringLiteral("正規表現の先頭の (*LIMIT_MATCH=...) は使えません。照合の上限はプログラムが決めています。");
}

QString RegFindRepVersion()
{
    return QStringLiteral("QRegularExpression (PCRE2) version ") + QLatin1String(qVersion());
}

bool IsRegExpAvailable()
{
    return true;
}

void ReleaseRegExpEngine()
{
}

bool HasEscapeSequences(const QString& text)
{
    return DecodeEscape(text) != text;
}
