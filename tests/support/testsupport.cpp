/*
 * Helpers for tests that work on copies of fixture files, run outside programs and small Python
 * scripts as checkers, and wait for asynchronous work. Checker output comes back through
 * RunProcess as an exit code and captured output. The audio and picture helpers turn it into short
 * texts that tests compare, such as a checksum with a byte count or a list of pictures.
 */
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utime.h>

QString FixturePath(const QString& name)
{
    // ORV_FIXTURES overrides the fixture folder compiled in from the source tree.
    QString dir = qEnvironmentVariable("ORV_FIXTURES");
    if (dir.isEmpty()) dir = QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures");
    return QDir(dir).filePath(name);
}

QString CopyFixture(const QString& name, const QString& dir)
{
    const QString target = QDir(dir).filePath(QFileInfo(name).fileName());
    // QFile::copy does not overwrite an existing file, so an old copy is removed first.
    QFile::remove(target);
    return CopyFixtureTo(name, target);
}

QString CopyFixtureTo(const QString& name, const QString& target)
{
    QDir().mkpath(QFileInfo(target).path());
    if (!QFile::copy(FixturePath(name), target))
        throw std::runtime_error("cannot copy fixture " + name.toStdString() + " to " + target.toStdString());
    // The copy is made readable and writable by its owner, so tests may change it even when the
    // fixture itself is read-only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

ProcessResult RunProcess(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    ProcessResult r;
    // When the program does not start, the default result is returned.
    if (!p.waitForStarted(10000)) return r;
    if (!input.isEmpty()) p.write(input);
    // Closing the write channel gives the child end of input, so a checker reading standard input
    // does not wait forever.
    p.closeWriteChannel();
    // The checkers run in seconds; the bound is only there to end a hung one,
    // and it is wide because a loaded machine runs them many times slower. A
    // checker cut off is a failure: its half output must never pass as a
    // result.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "timed out: " + program.toUtf8();
        return r;
    }
    // A crash gives -1 instead of an exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult RunPython(const QString& script, const QStringList& args)
{
    return RunProcess(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
}

QString DecodedAudioMd5(const QString& path)
{
    const ProcessResult r = RunProcess(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                        QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-f"),
                                        QStringLiteral("md5"), QStringLiteral("-")});
    // With -f md5, ffmpeg prints one line, MD5= followed by the hash of the decoded audio stream,
    // so the check covers the samples and not the container or tags.
    const QString md5 = QString::fromLatin1(r.out).trimmed();
    if (r.exitCode != 0 || !md5.startsWith(QStringLiteral("MD5="))) {
        // A file that no longer decodes is exactly what these checks look for:
        // fail here instead of handing back a value that equals another failure.
        ADD_FAILURE() << "ffmpeg could not decode the audio of " << path.toStdString() << ": "
                      << r.err.toStdString();
        return QStringLiteral("<undecodable %1>").arg(path);
    }
    return md5;
}

QString AudioBytesMd5(const QString& path)
{
    // The script hashes only the audio payload. For MP3 it skips a leading ID3 tag, whose size is
    // read seven bits per byte plus a footer when flagged, and a trailing 128-byte TAG block. For
    // FLAC it skips metadata blocks up to the one flagged last; otherwise it walks the top-level
    // boxes and joins the mdat payloads. It prints the hash and the payload length, so a change to
    // the tags alone leaves the result the same.
    const ProcessResult r = RunPython(
        "import hashlib,struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "p=sys.argv[1].lower()\n"
        "if p.endswith('.mp3'):\n"
        "  s=0\n"
        "  if d[:3]==b'ID3':\n"
        "    n=0\n"
        "    for b in d[6:10]: n=n*128+b\n"
        "    s=10+n+(10 if d[5]&0x10 else 0)\n"
        "  e=len(d)-128 if d[-128:-125]==b'TAG' else len(d)\n"
        "  a=d[s:e]\n"
        "elif p.endswith('.flac'):\n"
        "  i=4\n"
        "  while True:\n"
        "    h=d[i]; n=int.from_bytes(d[i+1:i+4],'big'); i+=4+n\n"
        "    if h&0x80: break\n"
        "  a=d[i:]\n"
        "else:\n"
        "  a=b''; i=0\n"
        "  while i+8<=len(d):\n"
        "    n,t=struct.unpack('>I4s',d[i:i+8]); h=8\n"
        "    if n==1: n=struct.unpack('>Q',d[i+8:i+16])[0]; h=16\n"
        "    if n==0: n=len(d)-i\n"
        "    if t==b'mdat': a+=d[i+h:i+n]\n"
        "    i+=n\n"
        "print(hashlib.md5(a).hexdigest(), len(a))\n",
        {path});
    return QString::fromUtf8(r.out).trimmed();
}

QString MutagenPictures(const QString& path, bool bytes)
{
    // For each picture it prints the MIME type, the picture type and either the byte length or the
    // width and height. These come from the PNG header or a JPEG frame header, with '?' when none
    // is found, and m4a cover art is reported with type 0.
    const ProcessResult r = RunPython(
        "import mutagen,sys,struct\n"
        "f=mutagen.File(sys.argv[1])\n"
        "def dims(d):\n"
        "  if sys.argv[2]=='bytes': return '%d'%len(d)\n"
        "  if d[:8]==b'\\x89PNG\\r\\n\\x1a\\n': return '%dx%d'%struct.unpack('>II',d[16:24])\n"
        "  i=2\n"
        "  while i<len(d):\n"
        "    m,n=d[i+1],struct.unpack('>H',d[i+2:i+4])[0]\n"
        "    if m in (0xC0,0xC1,0xC2): h,w=struct.unpack('>HH',d[i+5:i+9]); return '%dx%d'%(w,h)\n"
        "    i+=2+n\n"
        "  return '?'\n"
        "if hasattr(f,'pictures'): ps=[(p.mime,p.type,p.data) for p in f.pictures]\n"
        "elif sys.argv[1].endswith('.m4a'):\n"
        "  ps=[('image/png' if c.imageformat==14 else 'image/jpeg',0,bytes(c)) for c in f.tags.get('covr',[])]\n"
        "else: ps=[(p.mime,p.type,p.data) for p in f.tags.getall('APIC')]\n"
        "print(','.join('%s:%d:%s'%(m,t,dims(d)) for m,t,d in ps))\n",
        {path, bytes ? QStringLiteral("bytes") : QStringLiteral("dims")});
    return QString::fromUtf8(r.out).trimmed();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + path.toStdString());
    f.write(data);
}

void SetModificationTime(const QString& path, const QDateTime& when)
{
    // The access and modification times are both set, in whole seconds.
    const time_t t = time_t(when.toSecsSinceEpoch());
    struct utimbuf u {t, t};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &u), 0) << path.toStdString();
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The time limit is checked only between rounds, so a wait can run over ms by one round of
        // event processing.
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);   // no busy loop while a worker does the work
    }
    return true;
}
