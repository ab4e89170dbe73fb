/*
 * Supplies the built-in values of the option lists and the text rules that read the options. The
 * constructor fills the list fields from the Default functions here and in optionlists, and sets
 * both delimiters to the line-break mark. Genre values go through GenreHooks with the delimiter
 * swapped for CR LF around the call, file names pass through the FilenameChar rules row by row,
 * and the genre choices join the checked built-in genres with the user's lines.
 */
#include "settings/options.h"

#include "settings/genreservices.h"
#include "settings/optionlists.h"
#include "common/propercase.h"
#include "common/widthkana.h"
#include "platform/stringlist.h"
#include "platform/strutils.h"

QStringList DefaultExtensions()
{
    return {QStringLiteral("mp3"), QStringLiteral("mp4"), QStringLiteral("m4?"), QStringLiteral("flac|fla"),
            QStringLiteral("cue")};
}

QStringList DefaultUpperIgnore()
{
    TStringList l;
    l.SetCommaText(QStringLiteral("in,into,on,of,off,for,at,as,with,up,to,from,and,or,a,an,the,by,aka,"
                                  "USA,UK,NY,NYC,TV,MTV,BBC,DVD,CD,BD,I,II,III,IV,V,VI,VII,VIII,IX"));
    return l.ToQStringList();
}

QStringList DefaultScriptReplace()
{
    return {
        QString::fromUtf16(u"[スクリプト置換のサンプル]"),
        QStringLiteral("#rfRegular | rfMatchCase"),
        QString::fromUtf16(u"(\\S)/\t$1 /\t\t/の前に空白を追加"),
        QString::fromUtf16(u"/(\\S)\t/ $1\t\t/の後に空白を追加"),
        QString::fromUtf16(u"^\\((.+?)\\)$\t$1\t行頭、行末の () を削除"),
    };
}

TOptions::TOptions()
    : Extension(DefaultExtensions()),
      UpperIgnore(DefaultUpperIgnore()),
      ScriptReplace(DefaultScriptReplace()),
      FilenameChar(DefaultFilenameCharGrid()),
      UserReplace(DefaultUserReplaceGrid()),
      Associate(DefaultAssociateGrid()),
      GenreList(DefaultGenreList()),
      Delimiter(kLineBreakMark),
      EditDelim(kLineBreakMark)
{
}

QString TOptions::ReplaceDelimiterWith(const QString& text, const QString& separator) const
{
    return StringReplace(text, Delimiter, separator, rfReplaceAll);
}

QString TOptions::ReplaceWithDelimiter(const QString& text, const QString& separator) const
{
    return StringReplace(text, separator, Delimiter, rfReplaceAll);
}

QString TOptions::GenreToDisplay(const QString& value) const
{
    static const QString crlf = QStringLiteral("\r\n");
    // With the delimiter ";", "(17);(20)" becomes "(17)\r\n(20)" for the conversion, and the CR LF
    // pairs in its result turn back into ";". An empty delimiter skips the swap.
    const bool hasDelimiter = !Delimiter.isEmpty() && value.contains(Delimiter);
    QString t = hasDelimiter ? ReplaceDelimiterWith(value, crlf) : value;
    t = GenreHooks::GenreToNiceGenre(t);
    if (hasDelimiter) t = ReplaceWithDelimiter(t, crlf);
    return t;
}

QString TOptions::DisplayToGenre(const QString& text) const
{
    static const QString crlf = QStringLiteral("\r\n");
    const bool hasDelimiter = !Delimiter.isEmpty() && text.contains(Delimiter);
    QString t = hasDelimiter ? ReplaceDelimiterWith(text, crlf) : text;
    // A value already in reference form, such as "(Rock)" or "(255)", stays as typed.
    const bool referenceForm = t.size() >= 3 && t.startsWith(QChar('(')) && t.endsWith(QChar(')'));
    if (!referenceForm) t = GenreHooks::NiceGenreToGenre(t);
    if (hasDelimiter) t = ReplaceWithDelimiter(t, crlf);
    return t;
}

QString TOptions::ApplySortIgnoreThe(const QString& text) const
{
    switch (SortIgnoreThe) {
    case stIgnore: return StripLeadingArticle(text);
    case stMoveToEnd: return MoveArticleToEnd(text);
    default: return text;
    }
}

// Picks the owner identifier of the rating frame from POPM_R; a value outside the three choices
// gives an empty id.
QByteArray TOptions::GetPopmOwnerId() const
{
    switch (POPM_R) {
    case poMediaMonkey: return QByteArrayLiteral("no@email");
    case poWinamp: return QByteArrayLiteral("rating@winamp.com");
    case poWindowsMediaPlayer: return QByteArrayLiteral("Windows Media Player 9 Series");
    default: return QByteArray();
    }
}

QString TOptions::GetGenreList(TStringList& list, const TTextWidthFunc& textWidth) const
{
    list.Clear();
    for (const TCheckItem& g : GenreList)
        if (g.Checked) list.Add(g.Text);
    for (const QString& line : UserGenreList) {
        const QString t = Trim(line);
        if (!t.isEmpty()) list.Add(t);
    }
    QString widest;
    int best = -1;
    for (int i = 0; i < list.Count(); ++i) {
        // Without a width function the character count is used; on equal widths the first entry is
        // kept, since only a larger width replaces it.
        const int w = textWidth ? textWidth(list[i]) : int(list[i].size());
        if (w > best) {
            best = w;
            widest = list[i];
        }
    }
    return widest;
}

QString TOptions::ReplaceInvalidFileChars(const QString& text, bool keepPath) const
{
    // The folder separator of a path. The colon and the backslash are ordinary
    // characters of a Linux path but stay replaced, so that names remain portable.
    static const QString separator = QStringLiteral("/");
    QString result = text;
    // Rules apply in row order, each on the result of the one before, starting below the fixed
    // header rows.
    for (int r = FilenameChar.FixedRows; r < FilenameChar.RowCount(); ++r) {
        const QString from = FilenameChar.Cell(0, r);
        if (from.isEmpty()) continue;
        // With keepPath the "/" rule is skipped, so folder separators survive.
        if (keepPath && from == separator) continue;
        QString to = FilenameChar.Cell(1, r);
        // An empty replacement cell means the full-width form of the character, from ToFullWidth.
        if (to.isEmpty()) to = ToFullWidth(from);
        result = StringReplace(result, from, to, rfReplaceAll);
    }
    return result;
}
