/*
 * Stores command shortcut codes in an ini section and reads them back, carrying codes from older
 * settings versions over to their current values, and builds the key texts the shortcut editor
 * offers. ReadShortCuts reads the settings version once and passes every code it reads through
 * MigrateShortCut. WriteShortCuts writes the codes unchanged. AllKeyTexts lists the candidate
 * keys, and FreeKeyTexts removes the ones already in use.
 */
#include "settings/shortcutstore.h"

#include "common/versioncompare.h"
#include "platform/memini.h"

#include <QSet>

namespace {

// Section name as settings files hold it; respelling it would stop the version of existing files
// from being found.
const QString kInfomation = QStringLiteral("Infomation");

constexpr TShortCut kCtrlUp = scCtrl | 0x26;
constexpr TShortCut kCtrlDown = scCtrl | 0x28;
// A letter's character code is its virtual-key code, so Ctrl+E is 0x4000 | 0x45 = 16453.
constexpr TShortCut kCtrlE = scCtrl | 'E';
constexpr TShortCut kCtrlT = scCtrl | 'T';
constexpr TShortCut kAltLeft = scAlt | 0x25;
constexpr TShortCut kAltRight = scAlt | 0x27;
constexpr TShortCut kShiftCtrlLeft = scShift | scCtrl | 0x25;
constexpr TShortCut kShiftCtrlRight = scShift | scCtrl | 0x27;

// True when the settings were last written by a version before `version`.
bool writtenBefore(const QString& settingsVersion, const char* version)
{
    return IsNewerVersion(QLatin1String(version), settingsVersion);
}

} // namespace

void WriteShortCuts(TMemIniFile& ini, const QString& section, const QList<TShortCutItem>& items)
{
    // Codes of 0 are written too, so a command with no shortcut is stored explicitly rather than
    // left to a default.
    for (const TShortCutItem& item : items) ini.WriteInteger(section, item.Name, item.Code);
}

// The Ctrl+Up/Ctrl+Down rule runs first, so those codes are cleared for every name and version.
// The rules after it replace a code only when both the read value and the version match.
TShortCut MigrateShortCut(const QString& name, TShortCut read, const QString& settingsVersion)
{
    // Ctrl+Up and Ctrl+Down belong to the table's own keys.
    if (read == kCtrlUp || read == kCtrlDown) return 0;
    // A read 0 becomes Ctrl+E only when the file records no version; in a file with a version, 0
    // is the user's own choice and stays.
    if (name == QLatin1String("ActionEditCell") && read == 0 && settingsVersion.isEmpty()) return kCtrlE;
    if (name == QLatin1String("ActionAddTabAfter") && read == 0 && writtenBefore(settingsVersion, "1.1.3"))
        return kCtrlT;
    if (name == QLatin1String("ActionTabMoveLeft") && read == kAltLeft && writtenBefore(settingsVersion, "1.3.3"))
        return kShiftCtrlLeft;
    if (name == QLatin1String("ActionTabMoveRight") && read == kAltRight && writtenBefore(settingsVersion, "1.3.3"))
        return kShiftCtrlRight;
    return read;
}

void ReadShortCuts(const TMemIniFile& ini, const QString& section, QList<TShortCutItem>& items)
{
    const QString version = ini.ReadString(kInfomation, QStringLiteral("Version"), QString());
    for (TShortCutItem& item : items) {
        // The item's current code is the default, so a missing entry keeps it. Masking turns a
        // stored 0x14053 into 0x4053 (Ctrl+S).
        const TShortCut read = TShortCut(ini.ReadInteger(section, item.Name, item.Code) & 0xFFFF);
        item.Code = MigrateShortCut(item.Name, read, version);
    }
}

QStringList AllKeyTexts()
{
    QStringList keys{kNoShortCutText};
    const auto letters = [&keys](const QString& prefix) {
        for (char c = 'A'; c <= 'Z'; ++c) keys.append(prefix + QLatin1Char(c));
    };
    const auto functionKeys = [&keys](const QString& prefix) {
        for (int n = 1; n <= 12; ++n) keys.append(prefix + QStringLiteral("F%1").arg(n));
    };
    letters(QStringLiteral("Ctrl+"));
    letters(QStringLiteral("Ctrl+Alt+"));
    letters(QStringLiteral("Shift+Ctrl+"));
    letters(QStringLiteral("Shift+Alt+"));
    letters(QStringLiteral("Shift+Ctrl+Alt+"));
    functionKeys(QString());
    functionKeys(QStringLiteral("Ctrl+"));
    functionKeys(QStringLiteral("Shift+"));
    functionKeys(QStringLiteral("Shift+Ctrl+"));
    keys << QStringLiteral("Ins") << QStringLiteral("Shift+Ins") << QStringLiteral("Ctrl+Ins") << QStringLiteral("Del")
         << QStringLiteral("Shift+Del") << QStringLiteral("Ctrl+Del") << QStringLiteral("Alt+BkSp")
         << QStringLiteral("Shift+Alt+BkSp");
    return keys;
}

QStringList FreeKeyTexts(const QStringList& all, const QList<TShortCut>& used, const QStringList& secondary)
{
    QSet<QString> taken;
    for (TShortCut code : used)
        if (code != 0) taken.insert(ShortCutToText(code).toCaseFolded());
    for (const QString& s : secondary) taken.insert(s.toCaseFolded());
    QStringList free;
    for (const QString& key : all)
        if (!taken.contains(key.toCaseFolded())) free.append(key);
    return free;
}
