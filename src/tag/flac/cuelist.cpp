#include "tag/flac/cuelist.h"

#include "platform/strutils.h"

#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <algorithm>

namespace {

const QString kFile = QStringLiteral("FILE ");
const QString kTrack = QStringLiteral("TRACK ");
const QString kCrLf = QStringLiteral("\r\n");

// How every line is compared: trimmed of blanks and control characters and in
// upper case; values are still taken from the line as written.
QString Normalise(const QString& line)
{
    return AnsiUpperCase(Trim(line));
}

bool IsFileLine(const QString& norm)
{
    return norm.startsWith(kFile);
}

// The disc part of a sheet ends at its first FILE line; in a sheet whose FILE
// line is missing or damaged, at its first TRACK line, so that the tracks'
// own lines are still read and written as theirs.
bool EndsDiscPart(const QString& norm)
{
    return IsFileLine(norm) || norm.startsWith(kTrack);
}

// Track number of an audio TRACK line, or -1 for any other line (data tracks
// included). The number is the word after "TRACK ", so one-digit numbers work
// too. A number that is not one, or lies beyond what a sheet can number, gives
// 0: the track's lines then belong to no slot.
int TrackNumber(const QString& norm)
{
    if (!norm.startsWith(kTrack) || !norm.contains(QStringLiteral(" AUDIO"))) return -1;
    const QString rest = norm.mid(kTrack.size());
    const qsizetype blank = rest.indexOf(QChar(' '));
    bool ok = false;
    const int n = rest.left(blank < 0 ? rest.size() : blank).toInt(&ok);
    return ok && n <= TVkCueList::MaxTrackNumber ? qMax(n, 0) : 0;
}

// A value written in double quotes may hold doubled quotes; text after the
// closing quote is dropped. Text without a closing quote stays as it is.
QString Unquote(const QString& s)
{
    if (!s.startsWith(QChar('"'))) return s;
    QString r;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] != QChar('"')) {
            r += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == QChar('"')) {
            r += QChar('"');
            ++i;
        } else {
            return r;
        }
    }
    return s;
}

QString ValueOf(const QString& line, const QString& command)
{
    return Unquote(Trim(Trim(line).mid(command.size())));
}

// ReplayGain values are numbers and stay unquoted; everything else is quoted.
QString Written(const QString& command, const QString& value)
{
    if (command.startsWith(QStringLiteral("REM REPLAYGAIN_"))) return value;
    QString v = value;
    v.replace(QChar('"'), QStringLiteral("\"\""));
    return QChar('"') + v + QChar('"');
}

QString JoinLines(const TStringList& list)
{
    QString r;
    for (int i = 0; i < list.Count(); ++i) r += list[i] + kCrLf;
    return r;
}

QString FileTypeFor(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QChar('.'));
    const QString ext = dot > fileName.lastIndexOf(QChar('/')) ? fileName.mid(dot).toLower() : QString();
    if (ext == QStringLiteral(".mp3")) return QStringLiteral(" MP3");
    if (ext.startsWith(QStringLiteral(".aif"))) return QStringLiteral(" AIFF");
    return QStringLiteral(" WAVE");
}

} // namespace

QString CueFileNameFor(const QString& audioFileName)
{
    const QString candidate = audioFileName + QStringLiteral(".cue");
    if (QFileInfo::exists(candidate)) return candidate;
    const qsizetype dot = audioFileName.lastIndexOf(QChar('.'));
    if (dot > audioFileName.lastIndexOf(QChar('/'))) return audioFileName.left(dot) + QStringLiteral(".cue");
    return candidate;
}

QStringList CueSheetNamesFor(const QString& audioFileName)
{
    QStringList names{audioFileName + QStringLiteral(".cue")};
    const qsizetype dot = audioFileName.lastIndexOf(QChar('.'));
    if (dot > audioFileName.lastIndexOf(QChar('/'))) names << audioFileName.left(dot) + QStringLiteral(".cue");
    return names;
}

QString CueCommandForTag(const QString& tagName)
{
    const QString name = AnsiUpperCase(tagName);
    QString cmd;
    if (name == QStringLiteral("CATALOG") || name == QStringLiteral("PERFORMER") || name == QStringLiteral("TITLE")
        || name == QStringLiteral("ISRC") || name == QStringLiteral("FILE") || name.startsWith(QStringLiteral("REM "))) {
        cmd = name;
    } else if (name == QStringLiteral("ARTIST") || name.contains(QStringLiteral("ALBUMARTIST"))
               || name.contains(QStringLiteral("ALBUM ARTIST"))) {
        cmd = QStringLiteral("PERFORMER ");
    } else if (name == QStringLiteral("ALBUM")) {
        cmd = QStringLiteral("TITLE ");
    } else {
        cmd = QStringLiteral("REM ") + name;
    }
    if (!cmd.endsWith(QChar(' '))) cmd += QChar(' ');
    return cmd;
}

TTextFileContent ReadCueFile(const QString& fileName)
{
    return ReadTextFile(fileName, TTextEncoding::Ansi, false, true);
}

void TVkCueList::LoadCueFile(const QString& fileName)
{
    const TTextFileContent content = ReadCueFile(fileName);
    const QString& text = content.text;
    SetText(text);
    Encoding = content.encoding;
    HadBom = content.hadBom;
    PlainAscii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    const qsizetype lf = text.indexOf(QChar('\n')), cr = text.indexOf(QChar('\r'));
    if (cr >= 0 && (lf < 0 || cr < lf)) LineBreak = cr + 1 == lf ? QStringLiteral("\r\n") : QStringLiteral("\r");
    else if (lf >= 0) LineBreak = QStringLiteral("\n");
    EndsWithBreak = text.isEmpty() || text.endsWith(QChar('\n')) || text.endsWith(QChar('\r'));
}

QString TVkCueList::FileText() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) text += LineBreak;
        text += Strings(i);
    }
    if (EndsWithBreak && Count() > 0) text += LineBreak;
    return text;
}

int TVkCueList::TrackSlots() const
{
    int highest = 0;
    for (int i = 0; i < Count(); ++i) highest = qMax(highest, TrackNumber(Normalise(Strings(i))));
    return highest;
}

QStringList TVkCueList::trackValues(const QString& cmd) const
{
    QStringList values;
    int track = 0;
    bool inDisc = true;
    for (int i = 0; i < Count(); ++i) {
        const QString& line = Strings(i);
        const QString norm = Normalise(line);
        if (EndsDiscPart(norm)) inDisc = false;
        if (inDisc) continue;
        const int k = TrackNumber(norm);
        if (k >= 0) {
            track = k;
            while (values.size() < track) values << QString();
        } else if (norm.startsWith(cmd) && track > 0 && track <= values.size()) {
            values[track - 1] = ValueOf(line, cmd);
        }
    }
    return values;
}

QStringList TVkCueList::fileNames(const QString& cmd) const
{
    QStringList names;
    for (int i = 0; i < Count(); ++i) {
        const QString& line = Strings(i);
        if (!IsFileLine(Normalise(line))) continue;
        // The file name is what stands before the last blank (the file type follows it).
        QString name = Trim(line).mid(cmd.size());
        const qsizetype blank = name.lastIndexOf(QChar(' '));
        name = blank >= 0 ? name.left(blank + 1) : QString();
        names << Unquote(Trim(name));
    }
    return names;
}

QString TVkCueList::GetCommandValues(const QString& tagName, bool disc, TStringList* list)
{
    const QString cmd = CueCommandForTag(tagName);
    const bool isFile = cmd.startsWith(kFile);
    if (disc && !isFile) {
        // The first line of the command in the disc part.
        for (int i = 0; i < Count(); ++i) {
            const QString& line = Strings(i);
            const QString norm = Normalise(line);
            if (EndsDiscPart(norm)) break;
            if (!norm.startsWith(cmd)) continue;
            const QString value = ValueOf(line, cmd);
            if (list) {
                list->Clear();
                list->Add(value);
            }
            return value;
        }
        return QString();
    }
    TStringList temp;
    TStringList* values = list ? list : &temp;
    values->Clear();
    for (const QString& value : disc ? fileNames(cmd) : trackValues(cmd)) values->Add(value);
    if (!isFile && TrackCount < values->Count()) TrackCount = values->Count();
    return JoinLines(*values);
}

QString TVkCueList::GetValue(const QString& tagName, TStringList* list)
{
    TStringList temp;
    TStringList* values = list ? list : &temp;
    GetCommandValues(tagName, false, values);
    const QString discValue = GetCommandValues(tagName, true, nullptr);
    QString result = discValue;
    if (values->Count() > 0) {
        for (int i = 0; i < values->Count(); ++i)
            if ((*values)[i].isEmpty()) values->SetStrings(i, discValue);
        result = (*values)[0];
        const QString all = JoinLines(*values);
        for (int i = 1; i < values->Count(); ++i) {
            if ((*values)[i] != (*values)[0]) {
                result = all;
                break;
            }
        }
        if (result != all) {
            values->Clear();
            values->Add(result);
        }
    }
    return result;
}

void TVkCueList::SetValue(const QString& tagName, const QString& value)
{
    const bool perTrack = value.contains(kCrLf);
    SetCommandValue(tagName, value, !perTrack);
    SetCommandValue(tagName, QString(), perTrack);
}

void TVkCueList::SetCommandValue(const QString& tagName, const QString& value, bool disc)
{
    const QString cmd = CueCommandForTag(tagName);
    const bool isFile = cmd.startsWith(kFile);
    TStringList values;
    if (isFile || !disc) values.SetText(value);
    if (!disc) {
        setTrackValues(cmd, values);
        return;
    }
    int pos = 0;
    if (!isFile && !value.isEmpty()) {
        // The new disc line goes first, so the removal below never meets it.
        Insert(0, cmd + Written(cmd, value));
        pos = 1;
    }
    int fileCounter = 0;
    bool inDisc = true;
    while (pos < Count()) {
        const QString norm = Normalise(Strings(pos));
        if (EndsDiscPart(norm)) inDisc = false;
        if (isFile && IsFileLine(norm)) {
            if (fileCounter < values.Count()) {
                const QString& name = values[fileCounter++];
                SetStrings(pos, kFile + Written(cmd, name) + FileTypeFor(name));
            }
        } else if (inDisc && norm.startsWith(cmd)) {
            Delete(pos);
            continue;
        }
        ++pos;
    }
}

void TVkCueList::setTrackValues(const QString& cmd, const TStringList& values)
{
    const QStringList current = trackValues(cmd);
    const auto valueOf = [&](int k) { return k >= 1 && k <= values.Count() ? values[k - 1] : QString(); };
    // A track whose value stays as it is keeps its lines untouched.
    const auto unchanged = [&](int k) { return k >= 1 && valueOf(k) == current.value(k - 1); };

    // The track each line belongs to (0: none, or the disc part: -1), and
    // the last command line of each track, the one its value is read from.
    QVector<int> trackOf(Count(), -1);
    QHash<int, int> lastLine;
    int track = 0;
    bool inDisc = true;
    for (int i = 0; i < Count(); ++i) {
        const QString norm = Normalise(Strings(i));
        if (EndsDiscPart(norm)) inDisc = false;
        if (inDisc) continue;
        const int k = TrackNumber(norm);
        if (k >= 0) track = k;
        trackOf[i] = track;
        if (k < 0 && norm.startsWith(cmd)) lastLine[track] = i;
    }
    // From the end, so that a line inserted or removed moves none still to come.
    for (int i = Count() - 1; i >= 0; --i) {
        const int t = trackOf[i];
        if (t < 0 || unchanged(t)) continue;
        const QString line = Strings(i);
        const QString norm = Normalise(line);
        const int k = TrackNumber(norm);
        const QString v = valueOf(t);
        if (k >= 0) {
            // A track without a line of the command gets one right below its TRACK line.
            if (!v.isEmpty() && !lastLine.contains(t)) {
                int blanks = 0;
                while (blanks < line.size() && line[blanks] == QChar(' ')) ++blanks;
                Insert(i + 1, QString(2 * blanks, QChar(' ')) + cmd + Written(cmd, v));
            }
        } else if (norm.startsWith(cmd)) {
            // The line read for the track takes the new value where it stands;
            // the others, and lines of no track, go.
            if (t >= 1 && !v.isEmpty() && lastLine.value(t) == i) {
                qsizetype indent = 0;
                while (indent < line.size() && (line[indent] == QChar(' ') || line[indent] == QChar('\t'))) ++indent;
                SetStrings(i, line.left(indent) + cmd + Written(cmd, v));
            } else {
                Delete(i);
            }
        }
    }
}
