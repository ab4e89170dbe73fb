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
    const wchar_t* (*Option)(void*, const wchar_t*, const wchar_t*) = nullptr;
    const wchar_t* (*Inform)(void*, size_t) = nullptr;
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
            resolve(g_api.Get, "MediaInfo_Get") && resolve(g_api.Option, "MediaInfo_Option") &&
            resolve(g_api.Inform, "MediaInfo_Inform"))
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

bool ReadMediaInfo(TTagList& model, const QString& fileName)
{
    QString codec;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_handle) return false;
        const std::wstring name = fileName.toStdWString();
        g_api.Open(g_handle, name.c_str());
        // Current library versions leave the older "Codec" fields empty; the
        // "Format" fields carry the same description there.
        auto report = [&](const wchar_t* tmpl, const wchar_t* current) {
            g_api.Option(g_handle, L"Inform", tmpl);
            QString r = text(g_api.Inform(g_handle, 0));
            if (Trim(r).isEmpty() || Trim(r) == QLatin1String("/")) {
                g_api.Option(g_handle, L"Inform", current);
                r = text(g_api.Inform(g_handle, 0));
            }
            return r;
        };
        const int duration = StrToIntDef(text(g_api.Get(g_handle, 1, 0, L"Duration", 1, 0)), 0);
        if (duration > 0)
            codec = report(L"Video;%Codec/String% %Codec_Profile% %Width%x%Height%(%DisplayAspectRatio/String%) "
                           L"%FrameRate/String% / ",
                           L"Video;%Format% %Format_Profile% %Width%x%Height%(%DisplayAspectRatio/String%) "
                           L"%FrameRate/String% / ");
        codec += report(L"Audio;%Codec/String%", L"Audio;%Format%");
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
