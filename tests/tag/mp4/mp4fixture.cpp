/*
 * Helpers that write test bytes to a file and load them into a new TVkTagMP4, handing back the
 * object even when the load reports failure.
 */
#include "mp4fixture.h"

#include "support/testsupport.h"

std::unique_ptr<TVkTagMP4> LoadMp4(const QString& path, int mode, bool preferApple, bool* loaded)
{
    auto tag = std::make_unique<TVkTagMP4>();
    tag->SetFileName(path);
    const bool ok = tag->LoadFromFile(mode, preferApple);
    if (loaded) *loaded = ok;
    return tag;
}

std::unique_ptr<TVkTagMP4> LoadMp4Bytes(const QString& path, const QByteArray& bytes, int mode, bool preferApple)
{
    WriteAll(path, bytes);
    return LoadMp4(path, mode, preferApple);
}
