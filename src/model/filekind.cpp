#include "model/filekind.h"
#include "platform/masks.h"
#include "platform/streams.h"
#include "platform/strutils.h"
#include "platform/textfile.h"
#include "settings/optionstore.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3v1.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <vector>

namespace {

// The extension from the last "." after the last "/", with its dot.
QString extensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QChar('.'));
    if (dot < 0 || dot < path.lastIndexOf(QChar('/'))) return QString();
    return path.mid(dot);
}

QString changeExtension(const QString& path, const QString& ext)
{
    const QString old = extensionOf(path);
    return path.left(path.size() - old.size()) + ext;
}

bool fileExists(const QString& path) { return QFileInfo(path).isFile(); }

// Whether a file of the candidate's name exists, its extension (from `extAt`)
// compared without regard to ASCII case, as the image a sheet is named after
// is found: "a.cue" is the sheet of "a.FLAC" (CueFileNameFor), so the sheet
// must find that image too, or it would be read once more as a sheet of its
// own. The exact name is tried first; only then is the folder listed.
// `candidate` becomes the name found.
bool fileExistsAnyCaseExtension(QString& candidate, qsizetype extAt)
{
    if (fileExists(candidate)) return true;
    const qsizetype slash = candidate.lastIndexOf(QChar('/'));
    const QString folder = slash >= 0 ? candidate.left(slash + 1) : QString();
    const QStringView wanted = QStringView(candidate).mid(slash + 1);
    const qsizetype stemLength = extAt - (slash + 1);
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (name.size() != wanted.size() || QStringView(name).left(stemLength) != wanted.left(stemLength) ||
            !SameText(name.mid(stemLength), wanted.mid(stemLength).toString()))
            continue;
        candidate = folder + name;
        return true;
    }
    return false;
}

// One mask of the extension gate: "*" and a tail. A tail without "*" and
// "[" (plain characters and "?") can only match the path's last characters.
struct TGateMask {
    QString Mask;
    bool PlainTail = false;
};

// The masks of the option's extension lines ("mp3", "flac|fla", ".m4?"),
// made once per list of lines (and thread) rather than for every file.
const std::vector<TGateMask>& gateMasks(const QStringList& lines)
{
    thread_local QStringList madeFrom;
    thread_local std::vector<TGateMask> masks;
    thread_local bool made = false;
    if (made && madeFrom == lines) return masks;
    masks.clear();
    for (const QString& raw : lines) {
        const QString line = Trim(raw);
        if (line.isEmpty()) continue;
        for (const QString& ext : line.split(QChar('|'))) {
            TGateMask m;
            m.Mask = ext.startsWith(QChar('.')) ? QChar('*') + ext : QStringLiteral("*.") + ext;
            m.PlainTail = !ext.contains(QChar('*')) && !ext.contains(QChar('['));
            masks.push_back(std::move(m));
        }
    }
    madeFrom = lines;
    made = true;
    return masks;
}

// MatchesMask for "*" and a plain tail: the tail against the path's end, a
// character at a time as the mask matcher compares them.
bool matchesPlainTail(const QString& path, QStringView tail)
{
    if (path.size() < tail.size()) return false;
    const qsizetype at = path.size() - tail.size();
    for (qsizetype i = 0; i < tail.size(); ++i)
        if (tail[i] != QChar('?') && tail[i].toCaseFolded() != path[at + i].toCaseFolded()) return false;
    return true;
}

bool isAudioCueSheet(const QString& path)
{
    QString text;
    try {
        text = ReadTextFile(path, TTextEncoding::Ansi).text.toUpper();
    } catch (const std::exception&) {
        return false;   // an unreadable sheet goes on to the content probe, which gives 0
    }
    return text.contains(QLatin1String("FILE ")) && text.contains(QLatin1String("TRACK ")) &&
           text.contains(QLatin1String("INDEX ")) && text.contains(QLatin1String(" AUDIO"));
}

// The kind the first bytes of a file (up to 10) tell.
quint16 kindOfHead(const char* head, qint64 size, const QString& path, const QString& ext)
{
    if (size >= 8 && std::memcmp(head + 4, "ftyp", 4) == 0) return fkMP4;
    if (size >= 4 && std::memcmp(head, "fLaC", 4) == 0) return fkFLAC;
    try {
        const bool hasTag = size == 10 && std::memcmp(head, "ID3", 3) == 0;
        const TVkID3Version version = hasTag ? MajorToVersion(quint8(head[3])) : iveLowerThan2_2;
        if (hasTag) {
            switch (version) {
            case ive2_2: return fkID3v22;
            case ive2_3: return fkID3v23;
            case ive2_4: return fkID3v24;
            default: break;
            }
        }
        if (ext == QLatin1String(".mp3")) return fkID3v23;
        if (FileHasID3v1Tag(path)) return fkID3v23;
    } catch (const std::exception&) {
        return fkNone;
    }
    return fkNone;
}

// `keep`: receives the open file when a kind was found.
quint16 probeContent(const QString& path, const QString& ext, std::unique_ptr<TFileStream>* keep)
{
    // One read of the first bytes answers the MP4, FLAC and ID3v2 tests.
    std::unique_ptr<TFileStream> f;
    char head[10];
    qint64 got = 0;
    try {
        f = std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyWrite);
        got = f->Read(head, 10);
    } catch (const std::exception&) {
        return fkNone;   // unreadable: no test below could read it either
    }
    const quint16 kind = kindOfHead(head, got, path, ext);
    if (kind != fkNone && keep) *keep = std::move(f);
    return kind;
}

} // namespace

bool PassesExtensionGate(const QString& path, const QStringList& lines)
{
    for (const TGateMask& m : gateMasks(lines))
        if (m.PlainTail ? matchesPlainTail(path, QStringView(m.Mask).mid(1)) : MatchesMask(path, m.Mask)) return true;
    return false;
}

bool FindSiblingFile(QString& path, const QString& ext)
{
    QString candidate = changeExtension(path, ext);
    if (fileExistsAnyCaseExtension(candidate, candidate.size() - ext.size())) {
        path = candidate;
        return true;
    }
    candidate = changeExtension(path, QString());
    if (SameText(extensionOf(candidate), ext) && fileExists(candidate)) {
        path = candidate;
        return true;
    }
    return false;
}

quint16 DetectFileKind(QString& path, bool contentTest, const QStringList& extensionLines)
{
    return DetectFileKind(path, contentTest, extensionLines, nullptr);
}

quint16 DetectFileKind(QString& path, bool contentTest, const QStringList& extensionLines,
                       std::unique_ptr<TFileStream>* opened)
{
    const QString ext = extensionOf(path).toLower();
    if (!contentTest) {
        if (ext == QLatin1String(".mp3")) return fkID3v23;
        if (ext == QLatin1String(".fla") || ext == QLatin1String(".flac")) return fkFLAC;
        static const QStringList mp4{".mp4", ".m4a", ".m4v", ".m4b", ".m4p"};
        if (mp4.contains(ext)) return fkMP4;
        if (ext == QLatin1String(".cue")) {
            QString flac = changeExtension(path, QStringLiteral(".flac"));
            QString fla = changeExtension(path, QStringLiteral(".fla"));
            if (fileExistsAnyCaseExtension(flac, flac.size() - 5) || fileExistsAnyCaseExtension(fla, fla.size() - 4))
                return fkFLAC;
            return fkCueSheet;
        }
        return fkNone;
    }
    if (!PassesExtensionGate(path, extensionLines)) return fkNone;
    QString probe = path;
    if (ext == QLatin1String(".cue")) {
        if (FindSiblingFile(path, QStringLiteral(".flac")) || FindSiblingFile(path, QStringLiteral(".fla"))) {
            probe = path;
        } else if (isAudioCueSheet(path)) {
            return fkCueSheet;
        }
    }
    return probeContent(probe, extensionOf(probe).toLower(), opened);
}

quint16 DetectFileKind(QString& path, bool contentTest)
{
    return DetectFileKind(path, contentTest, CurrentOptions()->Extension);
}
