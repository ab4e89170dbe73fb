/*
 * Answers questions about the running program and its platform. Version strings come from a block
 * built in memory from ProgramVersionInfo, only for the running executable. That block is then
 * looked up through SelectVersionTranslation and a "llllcccc" key, as a Windows version resource
 * is. Locale, environment, build-date, font, library and PE-header queries are independent
 * helpers, and several Windows queries return fixed answers.
 */
#include "common/programinfo.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <cstring>
#include <dlfcn.h>

QString CleanExePath(const QString& exeName)
{
    QString s = exeName;
    s.replace(QStringLiteral("/./"), QStringLiteral("/"));
    return s;
}

QString GetExePath()
{
    // Without a QCoreApplication, the path falls back to the target of the /proc/self/exe link.
    return CleanExePath(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

// The low 10 bits hold the primary language: 0x0411 & 0x3FF = 0x11.
bool IsJapaneseLcid(quint32 lcid) { return (lcid & 0x3FF) == 0x11; }

// Only Japanese and one other identifier are distinguished; every other locale maps to 0x0409.
quint16 UserDefaultLangId() { return QLocale().language() == QLocale::Japanese ? 0x0411 : 0x0409; }

bool IsJapaneseUI() { return IsJapaneseLcid(UserDefaultLangId()); }

TVersionTranslation SelectVersionTranslation(const QVector<TVersionTranslation>& table, quint16 userLangId)
{
    // An empty table gives {0, 0}, and a one-entry table gives that entry. In the loop, an exact
    // match returns at once. Table {0x0409, 0x0809} with user 0x0C09 matches neither exactly, but
    // both share primary 0x09, so the later one, 0x0809, wins.
    if (table.isEmpty()) return {0, 0};
    TVersionTranslation candidate = table.first();
    if (table.size() < 2) return candidate;
    for (const TVersionTranslation& t : table) {
        if (t.Language == userLangId) return t;
        if ((t.Language & 0x3FF) == (userLangId & 0x3FF)) candidate = t;
    }
    return candidate;
}

namespace {

// A version block: the translation table and one string table per pair, keyed
// "llllcccc" in lower-case hexadecimal as the block names them.
struct VersionBlock {
    QVector<TVersionTranslation> translations;
    QHash<QString, QHash<QString, QString>> tables;
};

// Only the running program carries a version block on Linux: it is compiled in.
bool readVersionBlock(const QString& fileName, VersionBlock& block)
{
    // Paths are compared in absolute form, so a relative name of the program also matches.
    if (QFileInfo(fileName).absoluteFilePath() != QFileInfo(GetExePath()).absoluteFilePath()) return false;
    const TVersionInfo& v = ProgramVersionInfo();
    block.translations = {{0x0409, 1200}};
    block.tables[QStringLiteral("040904b0")] = {
        {QStringLiteral("ProductName"), v.ProductName},       {QStringLiteral("FileDescription"), v.FileDescription},
        {QStringLiteral("FileVersion"), v.FileVersion},       {QStringLiteral("CompanyName"), v.CompanyName},
        {QStringLiteral("LegalCopyright"), v.LegalCopyright}, {QStringLiteral("Comments"), v.Comments},
    };
    return true;
}

QString withExtension(const QString& fileName, const QString& ext)
{
    const QFileInfo fi(fileName);
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name such as ".profile" whole. "/opt/app/prog" becomes "/opt/app/prog.jpn",
    // and "lib.dll" becomes "lib.jpn".
    const QString base = dot > 0 ? name.left(dot) : name;
    return fi.path() + QLatin1Char('/') + base + ext;
}

} // namespace

QString GetVersionInfoString(const QString& key, const QString& fileName)
{
    const QString k = key.isEmpty() ? QStringLiteral("FileVersion") : key;
    QString file = fileName.isEmpty() ? GetExePath() : fileName;
    if (IsJapaneseUI()) {
        const QString jpn = withExtension(file, QStringLiteral(".jpn"));
        // A ".jpn" sibling is only used when it exists as a file. It then has no block of its own,
        // so it reaches the fallback below.
        if (QFileInfo(jpn).isFile()) file = jpn;
    }
    VersionBlock block;
    if (!readVersionBlock(file, block)) {
        if (QFileInfo(file).suffix().compare(QLatin1String("dll"), Qt::CaseInsensitive) == 0) return QStringLiteral("???");
        if (!readVersionBlock(GetExePath(), block)) return QStringLiteral("???");
    }
    if (block.translations.isEmpty()) return QStringLiteral("???");
    const TVersionTranslation t = SelectVersionTranslation(block.translations, UserDefaultLangId());
    // Both numbers are written as 4 lower-case hex digits: (0x0409, 1200) gives "040904b0".
    const QString id = QStringLiteral("%1%2").arg(t.Language, 4, 16, QLatin1Char('0')).arg(t.CodePage, 4, 16, QLatin1Char('0'));
    const auto table = block.tables.constFind(id);
    if (table == block.tables.constEnd()) return QStringLiteral("???");
    return table->value(k, QStringLiteral("???"));
}

bool IsWindowsVistaOrLater() { return true; }
bool IsUacEnabled() { return false; }
QString GetUncPathOfDrive(QChar) { return QString(); }

static QString firstVariable(const char* a, const char* b)
{
    const QString v = qEnvironmentVariable(a);
    // An unset variable and an empty one both pass on to the second name.
    return v.isEmpty() ? qEnvironmentVariable(b) : v;
}

QString GetComputerNameFromEnv() { return firstVariable("COMPUTERNAME", "HOSTNAME"); }
QString GetUserNameFromEnv() { return firstVariable("USERNAME", "USER"); }

QDate ParseBuildDate(const QString& text)
{
    bool ok = false;
    // The text follows the __DATE__ layout "Mmm dd yyyy", with the day padded by a space ("Jun  5
    // 2020" reads day " 5"). An unreadable year becomes 2009 and an unreadable day 1.
    int year = text.mid(7, 4).trimmed().toInt(&ok);
    if (!ok) year = 2009;
    int day = text.mid(4, 2).trimmed().toInt(&ok);
    if (!ok) day = 1;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov"};
    // Only 11 names are listed, so "Dec" and any unknown name both give month 12.
    int month = 12;
    for (int i = 0; i < 11; ++i)
        if (text.left(3) == QLatin1String(months[i])) month = i + 1;
    const QDate d(year, month, day);
    // "Feb 30 2020" builds an invalid date and raises.
    if (!d.isValid()) throw EConvertError(QStringLiteral("\"%1\" is not a valid date").arg(text));
    return d;
}

// __DATE__ is the date this file was compiled.
QDate GetBuildDate() { return ParseBuildDate(QStringLiteral(__DATE__)); }

QString GetSystemErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

void ApplyUIFont(QFont* font)
{
    // Returning early when the font already has this family stops repeated calls from adding a
    // point each time.
    static const QString meiryo = QStringLiteral("メイリオ");
    QFont appFont;
    QFont* f = font;
    // A null argument works on a copy of the application font, which is installed at the end.
    if (!f) {
        appFont = QGuiApplication::font();
        f = &appFont;
    }
    if (f->family().compare(meiryo, Qt::CaseInsensitive) == 0) return;
    // The size is read before the family changes, so both branches start from the original size.
    const qreal size = f->pointSizeF();
    if (QFontDatabase::families().contains(meiryo, Qt::CaseInsensitive)) {
        f->setFamily(meiryo);
        f->setPointSizeF(size + 1);
    } else {
        f->setFamily(QStringLiteral("Tahoma"));
        f->setPointSizeF(size);
    }
    if (!font) QGuiApplication::setFont(appFont);
}

// RTLD_NOW resolves all symbols at load, so an unresolved symbol makes this call return null
// rather than failing later.
void* LoadModule(const QString& fileName) { return ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW); }

bool IsPe64BitFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead);
    auto next = [&file](quint8& b) { return file.Read(&b, 1) == 1; };
    quint8 b = 0;
    // Looks for the bytes 'P', 'E', 0, 0, then reads the two-byte machine field. Its little-endian
    // bytes 0x64 0x86 make 0x8664. Any byte that cannot be read ends the scan with false.
    for (int tries = 0; tries < 512; ++tries) {
        if (!next(b)) return false;
        if (b != 0x50) continue;
        if (!next(b)) return false;
        if (b != 0x45) continue;
        quint8 z1 = 0, z2 = 0;
        if (!next(z1) || !next(z2)) return false;
        if (z1 != 0 || z2 != 0) continue;
        quint8 m1 = 0, m2 = 0;
        if (!next(m1) || !next(m2)) return false;
        return m1 == 0x64 && m2 == 0x86;
    }
    return false;
}
