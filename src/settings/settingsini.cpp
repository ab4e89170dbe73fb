/*
 * Holds the program's one settings object in a function-local unique_ptr. OpenSettingsIni fills
 * it, SettingsIni hands it out, and CloseSettingsIni or DiscardSettingsIni frees it, with or
 * without writing it.
 */
#include "settings/settingsini.h"

#include "common/settingslocation.h"
#include "platform/exceptions.h"
#include "platform/memini.h"

#include <QFileInfo>
#include <memory>

namespace {
std::unique_ptr<TMemIniFile>& instance()
{
    static std::unique_ptr<TMemIniFile> ini;
    return ini;
}
} // namespace

QString ProgramSettingsIniPath()
{
    return GetSettingsIniPath(false, QStringLiteral("VELKOR/Orvandelle/"), false);
}

TMemIniFile& OpenSettingsIni(const QString& path)
{
    auto ini = std::make_unique<TMemIniFile>(path, TTextEncoding::Ansi);
    const bool exists = QFileInfo::exists(path);
    const bool utf8WithBom = ini->Encoding() == TTextEncoding::UTF8 && ini->HadBom();
    ini->SetEncoding(TTextEncoding::UTF8);
    // The file is read with Ansi as the fallback encoding and then switched to UTF-8. An existing
    // file not already UTF-8 with a mark is rewritten at once.
    if (exists && !utf8WithBom) ini->UpdateFile();
    // Replaces any object already open, without writing that one first.
    instance() = std::move(ini);
    return *instance();
}

TMemIniFile& SettingsIni()
{
    if (!instance()) throw Exception(QStringLiteral("The settings file is not open."));
    return *instance();
}

bool SettingsIniOpen() { return bool(instance()); }

void CloseSettingsIni()
{
    if (!instance()) return;
    instance()->UpdateFile();
    instance().reset();
}

void DiscardSettingsIni() { instance().reset(); }
