#include "model/mediainfo.h"
#include "model/taglist.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"

#include <QMutex>
#include <dlfcn.h>
#include <string>

namespace {

// The library's C interface, wide-character variants.
struct MediaInfoApi {
    void* (*New)() = nullptr;
    void (*Delete)(void*) = nullptr;
    size_t (*Open)(void*, const wchar_t*) = nullptr;
    void (*Close)(void*) = nullptr;
    const wchar_t* (*Get)(void*, int, size_t, const wchar_t*, int, int) = nullptr;
};

QMutex g_mutex;   // one handle for the program: one report at a time
void* g_library = nullptr;
void* g_handle = nullptr;
MediaInfoApi g_api;

template <typename F>
bool resolve(F& fn, const char* name)
{
    fn = reinterpret_cast<F>(dlsym(g_library, name));
    return fn != nullptr;
}

QString text(const wchar_t* w) { return w ? QString::fromWCharArray(w) : QString(); }

void unload()
{
    if (g_handle && g_api.Delete) g_api.Delete(g_handle);
    g_handle = nullptr;
    if (g_library) dlclose(g_library);
    g_library = nullptr;
    g_api = MediaInfoApi{};
}

} // namespace

void StartMediaInfo()
{
    QMutexLocker lock(&g_mutex);
    if (!g_handle) {
        g_library = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
        if (g_library && resolve(g_api.New, "MediaInfo_New") && resolve(g_api.Delete, "MediaInfo_Delete") &&
            resolve(g_api.Open, "MediaInfo_Open") && resolve(g_api.Close, "MediaInfo_Close") &&
            resolve(g_api.Get, "MediaInfo_Get"))
            g_handle = g_api.New();
        if (!g_handle) unload();
    }
    if (!g_handle && CurrentOptions()->UseMediaInfo) {
        TOptions o = *CurrentOptions();
        o.UseMediaInfo = false;
        PublishOptions(o);
    }
}

bool MediaInfoLoaded()
{
    QMutexLocker lock(&g_mutex);
    return g_handle != nullptr;
}

namespace {

// Stream kinds and report kinds of the library's C interface.
constexpr int kGeneral = 0, kVideo = 1, kAudio = 2, kText = 1, kByName = 0;

// The report templates with the field names of older library versions, and
// the same reports with the names current versions fill instead.
const QString kVideoReport = QStringLiteral(
    "%Codec/String% %Codec_Profile% %Width%x%Height%(%DisplayAspectRatio/String%) %FrameRate/String% / ");
const QString kVideoReportCurrent =
    QStringLiteral("%Format% %Format_Profile% %Width%x%Height%(%DisplayAspectRatio/String%) %FrameRate/String% / ");
const QString kAudioReport = QStringLiteral("%Codec/String%");
const QString kAudioReportCurrent = QStringLiteral("%Format%");

// Call with g_mutex held and the file open.
QString field(int kind, size_t stream, const QString& name)
{
    const std::wstring w = name.toStdWString();
    return text(g_api.Get(g_handle, kind, stream, w.c_str(), kText, kByName));
}

// One stream's report: every %Field% of the template replaced by the
// stream's value of that field.
QString streamReport(int kind, size_t stream, const QString& report)
{
    QString out;
    qsizetype at = 0;
    while (at < report.size()) {
        const qsizetype open = report.indexOf(QChar('%'), at);
        const qsizetype close = open < 0 ? -1 : report.indexOf(QChar('%'), open + 1);
        if (close < 0) {
            out += report.mid(at);
            break;
        }
        out += report.mid(at, open - at) + field(kind, stream, report.mid(open + 1, close - open - 1));
        at = close + 1;
    }
    return out;
}

// The reports of every stream of a kind, one after the other as the library's
// own report joins them. A stream whose older codec field is empty (as current
// library versions leave it) is described by the current field names.
QString kindReport(int kind, const QString& report, const QString& current)
{
    const int count = StrToIntDef(field(kGeneral, 0, kind == kVideo ? QStringLiteral("VideoCount")
                                                                     : QStringLiteral("AudioCount")),
                                  0);
    QString out;
    for (int i = 0; i < count; ++i) {
        const bool old = !field(kind, size_t(i), QStringLiteral("Codec/String")).isEmpty();
        out += streamReport(kind, size_t(i), old ? report : current);
    }
    return out;
}

} // namespace

bool ReadMediaInfo(TTagList& model, const QString& fileName)
{
    QString codec;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_handle) return false;
        const std::wstring name = fileName.toStdWString();
        g_api.Open(g_handle, name.c_str());
        const int duration = StrToIntDef(field(kVideo, 0, QStringLiteral("Duration")), 0);
        if (duration > 0) codec = kindReport(kVideo, kVideoReport, kVideoReportCurrent);
        codec += kindReport(kAudio, kAudioReport, kAudioReportCurrent);
        codec = codec.trimmed();
        g_api.Close(g_handle);
    }
    model.SetValues(QStringLiteral("Codec_Info"), codec);
    return true;
}

void StopMediaInfo()
{
    QMutexLocker lock(&g_mutex);
    unload();
}

void ShutdownTagIO()
{
    StopMediaInfo();
    WaitForMP4Writers(10000);
    FlacWaitForWriters(10000);
}
