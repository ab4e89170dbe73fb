/*
 * Builds seeded save cases, runs each one through the tag model as the main window would, and
 * judges the result. A refused save must leave the file's bytes as they were. A successful save
 * must keep the audio, read back the new value and leave no other file in the folder. TSaveRunner
 * must exist before Run is called, because its constructor installs the frame table, options,
 * window target and message handler the model uses. Run's outcomes then go to CheckWithMutagen and
 * CheckWithTools. Both look only at saves that succeeded with no fault yet, and each sets at most
 * one fault per outcome.
 */
#include "model/savefuzz/savecase.h"

#include "model/commands/id3conversion.h"
#include "model/frames/frametable.h"
#include "model/pictures.h"
#include "model/taglist.h"
#include "platform/dialogs.h"
#include "platform/memini.h"
#include "platform/messages.h"
#include "settings/optionstore.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

QList<TEdit> EditsFor(TFormat format)
{
    // Every format gets the four tag and picture edits; MP3 adds the five ID3 conversions, so MP3
    // has 9 edits and FLAC and MP4 have 4.
    QList<TEdit> edits{TEdit::Title, TEdit::LongComment, TEdit::AddPicture, TEdit::RemovePictures};
    if (format == TFormat::Mp3) edits += {TEdit::ToV23, TEdit::ToV24, TEdit::RemoveId3v2, TEdit::AddV1, TEdit::RemoveV1};
    return edits;
}

QString EditName(TEdit edit)
{
    // Indexed by the TEdit value, so the order must match the enum; the mutagen script also keys
    // its untouched-value table on these names.
    static const char* const names[] = {"title",   "long-comment",  "add-picture", "remove-pictures", "to-v2.3",
                                        "to-v2.4", "remove-id3v2", "add-v1",      "remove-v1"};
    return QString::fromLatin1(names[int(edit)]);
}

TSaveCase MakeCase(TFormat format, quint32 seed, int damage, int edit)
{
    // The format is mixed into the seed, so one seed can pick different bases per format; the
    // quint32 product wraps modulo 2^32.
    TRandom r(seed * 2654435761u + quint32(format) * 97u + 1u);
    const QList<TSample> bases = BaseSamples(format);
    return MakeCaseFrom(bases[r.Below(bases.size())], seed, damage, edit);
}

TSaveCase MakeCaseFrom(const TSample& base, quint32 seed, int damage, int edit)
{
    const TFormat format = base.Format;
    // A generator of its own: the same base, seed, damage and edit always give the same bytes,
    // edit and value.
    TRandom r(seed * 40503u + quint32(format) * 7919u + 3u);
    TSaveCase c;
    c.Sample = base;
    // damage >= 0 applies exactly that kind; -1 applies 0 to 3 random kinds (Below(4)), repeats
    // allowed; any other negative value, as the tests' -2, applies none.
    if (damage >= 0) {
        ApplyDamage(c.Sample, damage, r);
    } else if (damage == -1) {
        for (int i = 0, n = r.Below(4); i < n; ++i) ApplyDamage(c.Sample, r.Below(DamageKinds(format)), r);
    }
    const QList<TEdit> edits = EditsFor(format);
    // A forced edit wraps: for FLAC, edit 5 gives 5 % 4 = 1, LongComment; a negative edit draws
    // one after the damages have drawn theirs.
    c.Edit = edit >= 0 ? edits[edit % edits.size()] : edits[r.Below(edits.size())];
    if (c.Edit == TEdit::LongComment) {
        // Longer than any padding the samples have, in more than one script.
        const QString piece = QStringLiteral("comment %1 コメント ").arg(seed);
        while (c.Value.size() < 2500 + r.Below(20000)) c.Value += piece;
        // Drops the trailing space of the last piece, so the value typed ends in a word.
        c.Value = c.Value.trimmed();
    } else {
        c.Value = QStringLiteral("Title %1 題名").arg(seed);
    }
    // For example "mp3 seed 7: base+damage / title", naming format, seed, sample with its damages,
    // and edit for failure messages.
    c.Sample.Name = QStringLiteral("%1 seed %2: %3 / %4").arg(FormatName(format)).arg(seed).arg(c.Sample.Name, EditName(c.Edit));
    return c;
}

TSaveRunner::TSaveRunner()
{
    // The frame table, options, main-window target and message handler are process-wide state the
    // model reads during a save; the destructor resets them.
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    PublishOptions(TOptions());
    SetMainWindowTarget(this);
    // Every message the model raises is answered at once with its default result, so no save waits
    // on an answer.
    SetMessageHandler([](const TMessageRequest& request) { return DefaultResultOf(request); });
    // A write past the size limit fails with EFBIG instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

TSaveRunner::~TSaveRunner()
{
    // Cleared first so that no message posted later is delivered to a destroyed runner.
    SetMainWindowTarget(nullptr);
    SetMessageHandler(nullptr);
    PublishOptions(TOptions());
}

bool TSaveRunner::event(QEvent* e)
{
    // Only the writer's completion message is handled here; every other event goes to QObject.
    if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
    auto* m = static_cast<TPostedMessage*>(e);
    // LParam carries the save's result: Run counts 1 or 2 as a successful save, any other value as
    // a refusal; FCode stays -1 until this arrives.
    FCode = int(m->LParam);
    auto* model = static_cast<TTagList*>(m->WParam);
    // WParam is the model that saved; it is refreshed with the result and then frees its format
    // tag, the steps the main window takes on this message.
    model->RefreshAfterSave(FCode);
    model->FreeFormatTag();
    return true;
}

namespace {

// The file size limit of this process, for the length of one save.
class TSizeLimit {
public:
    explicit TSizeLimit(qint64 bytes)
    {
        // Zero or a negative size sets no limit, and the destructor then restores nothing.
        if (bytes <= 0) return;
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit lower = FOld;
        // Only the soft limit is lowered and the hard one kept, so the old soft limit can be set
        // back; a size above the hard limit makes setrlimit fail, and FActive stays false.
        lower.rlim_cur = rlim_t(bytes);
        FActive = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~TSizeLimit()
    {
        if (FActive) setrlimit(RLIMIT_FSIZE, &FOld);
    }

private:
    rlimit FOld{};
    bool FActive = false;
};

// What the edit does to the model; false when the model takes no such edit.
bool StartEdit(TTagList& m, const TSaveCase& c)
{
    QString value = c.Value;
    switch (c.Edit) {
    // True when the model takes the value; SaveTags's own result is ignored, and the save is
    // judged by the completion message instead.
    case TEdit::Title: return m.SetTagValue(QStringLiteral("TIT2"), value) && (m.SaveTags() || true);
    case TEdit::LongComment: return m.SetTagValue(QStringLiteral("COMM"), value) && (m.SaveTags() || true);
    case TEdit::AddPicture:
        m.ChangePicture(FixturePath(QStringLiteral("cover.jpg")), 3, QStringLiteral("front"), -1);
        return true;
    // A null list removes every picture.
    case TEdit::RemovePictures: m.SetPictures(nullptr); return true;
    case TEdit::ToV23:
    case TEdit::ToV24:
    case TEdit::RemoveId3v2:
    case TEdit::AddV1:
    case TEdit::RemoveV1: {
        TID3ConvertChoices choices;
        // ApplyID3Conversion's codes for the target version and for the ID3v1 tag; AddV1 and
        // RemoveV1 differ from the others only in V1Tag.
        choices.Version = c.Edit == TEdit::ToV23 ? 2 : c.Edit == TEdit::ToV24 ? 3 : c.Edit == TEdit::RemoveId3v2 ? 1 : 0;
        choices.V1Tag = c.Edit == TEdit::AddV1 ? 1 : c.Edit == TEdit::RemoveV1 ? 2 : 0;
        ApplyID3Conversion(m, choices);
        // A title too, so that every conversion writes the tag.
        if (c.Edit != TEdit::RemoveId3v2) m.SetTagValue(QStringLiteral("TIT2"), value);
        m.SaveTags();
        return true;
    }
    }
    // Reached only for a value outside the enum, which Run then treats as an edit that never
    // started.
    return false;
}

int PictureCount(const TTagList& m)
{
    QList<TPictureListItem> list;
    m.GetPictures(list);
    return int(list.size());
}

QString LeftOvers(const QString& dir, const QString& file)
{
    QStringList extra;
    // Hidden files and directories are listed too, so a leftover temporary file or folder is seen;
    // only the saved file and any .cue file are excused, and an empty result means nothing was
    // left.
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot))
        if (name != file && !name.endsWith(QLatin1String(".cue"))) extra << name;
    return extra.isEmpty() ? QString() : QStringLiteral("left beside the file: ") + extra.join(QStringLiteral(", "));
}

} // namespace

// Writes the sample, starts the edit, waits for the completion message, then checks the outcome.
// The first fault found is kept and later checks are skipped.
TSaveOutcome TSaveRunner::Run(const TSaveCase& c, const QString& dir)
{
    TSaveOutcome out;
    out.Name = c.Sample.Name;
    out.Format = c.Sample.Format;
    out.Edit = c.Edit;
    out.Value = c.Value;
    out.Damaged = c.Sample.Damaged;
    const QString fileName = QStringLiteral("sample") + FormatSuffix(c.Sample.Format);
    out.Path = QDir(dir).filePath(fileName);
    WriteAll(out.Path, c.Sample.Bytes);
    // The copy of the input lies beside `dir`, not in it: for dir ".../3" it is ".../3-input.mp3",
    // so LeftOvers never sees it, and the later checks can still read the file as it was.
    out.InputPath = QDir::cleanPath(dir) + QStringLiteral("-input") + FormatSuffix(c.Sample.Format);
    WriteAll(out.InputPath, c.Sample.Bytes);
    // Sets only read bits, so no one may write the file; the owner's write bit is given back at
    // the end.
    if (c.ReadOnly) QFile::setPermissions(out.Path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // -1 marks that no completion message has arrived for this case yet.
    FCode = -1;
    bool started = false;
    int picturesBefore = 0;
    std::unique_ptr<TTagList> model;
    try {
        // Reading the file happens inside the try block, so a throw while loading counts as a
        // refused save.
        model = std::make_unique<TTagList>(out.Path, false, 0, 0);
        picturesBefore = PictureCount(*model);
        // The limit lasts to the end of the try block, covering the edit and the wait for the
        // writer thread, and is lifted before the file is read back.
        TSizeLimit limit(c.SizeLimit);
        started = StartEdit(*model, c);
        // A writer thread posts its message when it ends; a refusal on this
        // thread has posted it already.
        QElapsedTimer t;
        t.start();
        // Waits up to 30 s while a writer thread runs, else 200 ms; processEvents delivers the
        // posted message to event(), which sets FCode, so a refusal already posted ends the loop
        // at once.
        while (FCode < 0 && t.elapsed() < (model->IsBeingWritten() ? 30000 : 200))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } catch (...) {
        // The save thread takes a raised save as a failed one: the file must be as it was.
        FCode = 0;
    }
    // Still writing after the wait: the result cannot be judged, so this fault takes precedence.
    if (model && model->IsBeingWritten()) out.Fault = QStringLiteral("the save never ended");
    out.Saved = FCode == 1 || FCode == 2;
    // An edit that started and left EditFlags nonzero, yet posted no result, counts as a fault.
    if (started && FCode < 0 && out.Fault.isEmpty() && model && model->EditFlags.load() != 0)
        out.Fault = QStringLiteral("no completion message");
    if (out.Fault.isEmpty()) out.Fault = LeftOvers(dir, fileName);

    const QByteArray after = ReadAll(out.Path);
    // An earlier fault is kept as it is; none of the branches below replaces it.
    if (!out.Fault.isEmpty()) {
    } else if (!out.Saved) {
        if (after != c.Sample.Bytes) out.Fault = QStringLiteral("save refused, but the file changed");
    } else if (c.ReadOnly || c.SizeLimit > 0) {
        // The file was only allowed to stay as it was or to fit the limit.
        if (c.ReadOnly && after != c.Sample.Bytes) out.Fault = QStringLiteral("read-only file changed");
    }
    // A save with nothing to change (pictures removed from a file whose tag
    // could not be read) may leave the file as it was, damage and all.
    if (out.Fault.isEmpty() && out.Saved && after != c.Sample.Bytes)
        out.Fault = CompareAudio(c.Sample.Format, c.Sample.Bytes, after, c.Sample.Audio);
    // Reads back through the same model; only the check matching the edit can fire.
    if (out.Fault.isEmpty() && out.Saved && model) {
        // The program's own reading of the saved file.
        if (c.Edit == TEdit::Title && model->Values(QStringLiteral("TIT2")) != c.Value)
            out.Fault = QStringLiteral("read back as title: \"%1\"").arg(model->Values(QStringLiteral("TIT2")).left(60));
        if (c.Edit == TEdit::LongComment && model->Values(QStringLiteral("COMM")) != c.Value)
            out.Fault = QStringLiteral("comment read back with %1 characters").arg(model->Values(QStringLiteral("COMM")).size());
        // Recorded for every saved case; CheckWithMutagen compares it with mutagen's count for the
        // picture edits.
        out.Pictures = PictureCount(*model);
        if (c.Edit == TEdit::AddPicture && out.Pictures != picturesBefore + 1)
            out.Fault = QStringLiteral("%1 pictures read back, %2 before the one added").arg(out.Pictures).arg(picturesBefore);
        if (c.Edit == TEdit::RemovePictures && out.Pictures != 0)
            out.Fault = QStringLiteral("%1 pictures read back after removing them").arg(out.Pictures);
    }
    // Gives the owner write access back once every check is done.
    if (c.ReadOnly) QFile::setPermissions(out.Path, QFile::ReadOwner | QFile::WriteOwner);
    return out;
}

void CheckWithMutagen(QList<TSaveOutcome>& outcomes)
{
    // Runs as a python3 program: each input line holds format, saved path, input copy and edit
    // name, separated by tabs. It prints one JSON object per line, in input order. The object
    // holds the title, comments, picture count, ID3 version, ID3v1 presence and an error if the
    // read failed. For the edits in its table it adds at most three untouched values lost and
    // three gained since the input copy. The ID3 conversions are not in the table, so they get no
    // lost or gained check.
    static const char* const script = R"(
import sys, json, hashlib
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.flac import FLAC
from mutagen.mp4 import MP4
def h(d):
    return hashlib.md5(bytes(d)).hexdigest()[:12]
def read(fmt, path):
    r = {}
    try:
        if fmt == 'mp3':
            d = open(path, 'rb').read()
            r['v1'] = len(d) >= 128 and d[-128:-125] == b'TAG'
            try:
                t = ID3(path, load_v1=False)
                r['version'] = t.version[1]
                r['title'] = [str(x) for f in t.getall('TIT2') for x in f.text]
                r['comments'] = [str(x) for f in t.getall('COMM') for x in f.text]
                r['pictures'] = len(t.getall('APIC'))
                o = []
                for f in t.values():
                    k = f.HashKey
                    if k.startswith('APIC'): o.append(('picture', '%s|%s|%d|%s' % (k, f.mime, f.type, h(f.data))))
                    elif k.startswith('COMM'): o.append(('comment', k + '=' + '|'.join(map(str, f.text))))
                    elif k == 'TIT2': o.append(('title', k + '=' + '|'.join(map(str, f.text))))
                    elif hasattr(f, 'text'): o.append(('', k + '=' + '|'.join(map(str, f.text))))
                    # A counter of 0 and none are one (the counter is left out for some owners).
                    elif k.startswith('POPM'): o.append(('', '%s=%d/%d' % (k, f.rating, getattr(f, 'count', 0) or 0)))
                    else: o.append(('', k + '=' + f.pprint()))
                r['others'] = o
            except ID3NoHeaderError:
                r['version'] = 0
                r['title'] = []; r['comments'] = []; r['pictures'] = 0; r['others'] = []
        elif fmt == 'flac':
            f = FLAC(path)
            t = f.tags
            # A file with a cue sheet keeps its track titles in the sheet.
            r['title'] = [v for k, v in t] if t else []
            r['comments'] = (list(t.get('comment', [])) + list(t.get('description', []))) if t else []
            r['pictures'] = len(f.pictures)
            kind = {'title': 'title', 'comment': 'comment', 'description': 'comment'}
            # The embedded cue sheet is written anew from the tag values; its
            # tracks give the track numbers and hold the titles.
            if t and any(k.lower() == 'cuesheet' for k, v in t):
                kind.update({'cuesheet': 'sheet', 'tracknumber': 'sheet', 'title': 'sheet'})
            r['others'] = [(kind.get(k.lower(), ''), k.lower() + '=' + v) for k, v in (t or [])] + \
                [('picture', '%d|%s|%s|%s' % (p.type, p.mime, p.desc, h(p.data))) for p in f.pictures]
        else:
            f = MP4(path)
            t = f.tags or {}
            r['title'] = [str(x) for x in t.get('\xa9nam', [])]
            r['comments'] = [str(x) for x in t.get('\xa9cmt', [])]
            r['pictures'] = len(t.get('covr', []))
            kind = {'\xa9nam': 'title', '\xa9cmt': 'comment', 'covr': 'picture'}
            def show(v):
                if isinstance(v, str): return v
                if isinstance(v, bytes) and getattr(v, 'dataformat', 0) == 1: return v.decode('utf-8', 'replace')
                if isinstance(v, bytes): return '%d:%s' % (getattr(v, 'dataformat', getattr(v, 'imageformat', -1)), h(v))
                return repr(v)
            def values(vs):
                vs = vs if isinstance(vs, list) else [vs]
                # Several texts of one item are joined into one value (the
                # default of the multi-value option), with the delimiter.
                if len(vs) > 1 and all(isinstance(v, str) or getattr(v, 'dataformat', 0) == 1 for v in vs):
                    return ['\u23ce'.join(v if isinstance(v, str) else bytes(v).decode('utf-8', 'replace') for v in vs)]
                return vs
            r['others'] = [(kind.get(k, ''), k + '=' + show(v)) for k, vs in t.items() for v in values(vs)]
    except Exception as e:
        r['error'] = type(e).__name__ + ': ' + str(e)[:200]
    return r
for line in sys.stdin.read().splitlines():
    fmt, path, before, edit = line.split('\t')
    r = read(fmt, path)
    b = read(fmt, before)
    r['readBefore'] = 'error' not in b
    # The values the edit did not touch, as they were and as they are.
    touched = {'title': ['title'], 'long-comment': ['comment'], 'add-picture': ['picture'],
               'remove-pictures': ['picture'], 'add-v1': ['title'], 'remove-v1': ['title']}.get(edit)
    if touched is not None and 'others' in r and 'others' in b:
        touched.append('sheet')
        was = sorted(v for k, v in b['others'] if k not in touched)
        now = sorted(v for k, v in r['others'] if k not in touched)
        r['lost'] = [v for v in was if v not in now][:3]
        r['gained'] = [v for v in now if v not in was][:3]
    # mutagen gives up on a movie whose tracks it cannot walk and sees no tags.
    if fmt == 'mp4' and b.get('title') == [] and b.get('pictures') == 0 and b'udta' in open(before, 'rb').read():
        r['readBefore'] = False
    print(json.dumps(r))
)";
    // Only saved, fault-free outcomes are sent, and `saved` keeps their order so that output line
    // i answers saved[i].
    QList<TSaveOutcome*> saved;
    QByteArray input;
    for (TSaveOutcome& o : outcomes)
        if (o.Saved && o.Fault.isEmpty()) {
            saved.append(&o);
            input += (FormatName(o.Format) + QLatin1Char('\t') + o.Path + QLatin1Char('\t') + o.InputPath + QLatin1Char('\t') +
                      EditName(o.Edit) + QLatin1Char('\n')).toUtf8();
        }
    // With nothing saved, python is not started.
    if (saved.isEmpty()) return;
    const ProcessResult result = RunProcess(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script)}, input);
    const QList<QByteArray> lines = result.out.split('\n');
    for (int i = 0; i < saved.size(); ++i) {
        TSaveOutcome& o = *saved[i];
        // A missing line gives an empty string, hence an empty object, which is reported as no
        // answer with the end of python's error output.
        const QJsonObject r = QJsonDocument::fromJson(lines.value(i)).object();
        const auto texts = [&](const char* key) {
            QStringList list;
            for (const QJsonValue& v : r.value(QLatin1String(key)).toArray()) list << v.toString();
            return list;
        };
        const auto seen = [&](const char* key) {
            for (const QString& text : texts(key))
                if (text.contains(o.Value)) return true;
            return false;
        };
        // What mutagen could not read before the save it need not read after it.
        if (r.isEmpty()) o.Fault = QStringLiteral("mutagen gave no answer: %1").arg(QString::fromUtf8(result.err.right(300)));
        else if (!r.value(QLatin1String("readBefore")).toBool()) continue;
        else if (r.contains(QLatin1String("error"))) o.Fault = QStringLiteral("mutagen cannot read it: ") + r.value(QLatin1String("error")).toString();
        else if (o.Edit == TEdit::Title && !seen("title"))
            o.Fault = QStringLiteral("mutagen sees the title as [%1]").arg(texts("title").join(QStringLiteral("|")).left(80));
        else if (o.Edit == TEdit::LongComment && !seen("comments"))
            o.Fault = QStringLiteral("mutagen does not see the long comment");
        else if ((o.Edit == TEdit::AddPicture || o.Edit == TEdit::RemovePictures) && r.value(QLatin1String("pictures")).toInt() != o.Pictures)
            o.Fault = QStringLiteral("mutagen sees %1 pictures, the program %2").arg(r.value(QLatin1String("pictures")).toInt()).arg(o.Pictures);
        else if ((o.Edit == TEdit::ToV23 && r.value(QLatin1String("version")).toInt() != 3) ||
                 (o.Edit == TEdit::ToV24 && r.value(QLatin1String("version")).toInt() != 4) ||
                 (o.Edit == TEdit::RemoveId3v2 && r.value(QLatin1String("version")).toInt() != 0))
            o.Fault = QStringLiteral("mutagen sees ID3v2.%1").arg(r.value(QLatin1String("version")).toInt());
        else if ((o.Edit == TEdit::AddV1 && !r.value(QLatin1String("v1")).toBool()) ||
                 (o.Edit == TEdit::RemoveV1 && r.value(QLatin1String("v1")).toBool()))
            o.Fault = QStringLiteral("the ID3v1 tag is %1").arg(r.value(QLatin1String("v1")).toBool() ? "still there" : "missing");
        else if (!o.Damaged && !texts("lost").isEmpty())
            o.Fault = QStringLiteral("mutagen no longer sees [%1], now [%2]")
                          .arg(texts("lost").join(QStringLiteral("; ")).left(300), texts("gained").join(QStringLiteral("; ")).left(300));
    }
}

void CheckWithTools(TSaveOutcome& o)
{
    // Only saves that succeeded with no fault yet are checked.
    if (!o.Saved || !o.Fault.isEmpty()) return;
    // Empty when the tool reads the file, else what it says.
    const auto metaflac = [&](const QString& path) {
        const ProcessResult r = RunProcess(QStringLiteral("metaflac"), {QStringLiteral("--list"), path});
        return r.exitCode == 0 ? QString() : QStringLiteral("metaflac cannot read it: ") + QString::fromUtf8(r.err.left(200));
    };
    const auto ffprobe = [&](const QString& path) {
        const ProcessResult r = RunProcess(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                                       QStringLiteral("stream=codec_name"), path});
        // ffprobe passes only with exit code 0 and a codec_name line in its output, so a file it
        // opens without finding a stream still fails.
        return r.exitCode == 0 && r.out.contains("codec_name") ? QString()
                                                                : QStringLiteral("ffprobe cannot read it: ") + QString::fromUtf8(r.err.left(200));
    };
    // A save may leave a file as unreadable to a tool as it was, never make it so.
    QList<std::function<QString(const QString&)>> tools{ffprobe};
    // Put in front, metaflac is tried before ffprobe on FLAC files, and the first fault found ends
    // the check.
    if (o.Format == TFormat::Flac) tools.prepend(metaflac);
    for (const auto& complaint : tools) {
        const QString after = complaint(o.Path);
        // The input copy is tried only when the saved file fails, so a readable file costs one run
        // per tool; a fault needs the input to have been readable.
        if (!after.isEmpty() && complaint(o.InputPath).isEmpty()) {
            o.Fault = after;
            return;
        }
    }
}
