/*
 * Reads folder locations from environment variables and converts between folders and the "%NAME%"
 * macros in kMacros. ReplaceFolderMacros does the text substitution with values it is given.
 * ExpandFolderMacros supplies those values from the environment. It looks names up without regard
 * to case, reads them once, and keeps them for the rest of the run.
 */
#include "common/envfolders.h"
#include "platform/fileops.h"

#include <QDir>
#include <QProcessEnvironment>
#include <mutex>

QString EnsureTrailingSlash(const QString& path)
{
    // An empty path becomes "/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString GetTempFolder() { return EnsureTrailingSlash(TempFolderPath()); }

static QString folderFromVariable(const char* name)
{
    const QString v = qEnvironmentVariable(name);
    // An unset or empty variable gives an empty string, not "/".
    return v.isEmpty() ? QString() : EnsureTrailingSlash(v);
}

QString GetWindowsFolder() { return folderFromVariable("WINDIR"); }
QString GetSystemRootFolder() { return folderFromVariable("SYSTEMROOT"); }

QString GetAppDataFolder()
{
    // APPDATA wins over XDG_CONFIG_HOME. Then comes HOME's ".config", and last the temporary
    // folder.
    for (const char* var : {"APPDATA", "XDG_CONFIG_HOME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) return EnsureTrailingSlash(v);
    }
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty()) return EnsureTrailingSlash(QDir(home).filePath(QStringLiteral(".config")));
    return GetTempFolder();
}

// When folders are turned back into macros, an earlier entry claims any text that it matches
// before later entries are tried. So a folder whose path contains another's must come first, as
// the "(x86)" entries precede their plain forms.
static const TFolderMacro kMacros[] = {
    {"%APPDATA%", "APPDATA"},
    {"%TEMP%", "TEMP"},
    {"%TMP%", "TMP"},
    {"%LOCALAPPDATA%", "LOCALAPPDATA"},
    {"%COMMONPROGRAMFILES(x86)%", "COMMONPROGRAMFILES(x86)"},
    {"%COMMONPROGRAMFILES%", "COMMONPROGRAMFILES"},
    {"%PROGRAMFILES(X86)%", "PROGRAMFILES(X86)"},
    {"%PROGRAMFILES%", "PROGRAMFILES"},
    {"%PROGRAMDATA%", "PROGRAMDATA"},
    {"%SystemRoot%", "SystemRoot"},
    {"%windir%", "windir"},
    {"%PUBLIC%", "PUBLIC"},
    {"%USERPROFILE%", "USERPROFILE"},
};

const TFolderMacro* FolderMacros(int& count)
{
    count = int(std::size(kMacros));
    return kMacros;
}

QString ReplaceFolderMacros(const QString& text, bool expand, const QStringList& values)
{
    QString result = text;
    // The loop stops at the shorter of the table and `values`; macros without a value are left
    // alone.
    for (int i = 0; i < int(std::size(kMacros)) && i < values.size(); ++i) {
        const QString macro = QString::fromLatin1(kMacros[i].Macro);
        // Expanding with an empty value removes the macro. Collapsing skips empty values, because
        // replacing an empty string would insert the macro between every character.
        if (expand)
            result.replace(macro, values[i], Qt::CaseInsensitive);
        else if (!values[i].isEmpty())
            result.replace(values[i], macro, Qt::CaseInsensitive);
    }
    return result;
}

// Environment variable names are matched without regard to case, as the
// Windows environment does; on Linux the exact name wins when both exist.
static QString environmentValue(const char* name)
{
    // An exact-name match is taken before the case-insensitive search.
    if (qEnvironmentVariableIsSet(name)) return qEnvironmentVariable(name);
    const QString wanted = QString::fromLatin1(name);
    for (const QString& entry : QProcessEnvironment::systemEnvironment().keys())
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return qEnvironmentVariable(entry.toLocal8Bit().constData());
    return QString();
}

QString ExpandFolderMacros(const QString& text, bool expand)
{
    static QStringList values;
    static std::once_flag once;
    // Concurrent first calls fill `values` only once. Environment changes made after that are
    // never seen.
    std::call_once(once, [] {
        for (const TFolderMacro& m : kMacros) values.append(environmentValue(m.Variable));
    });
    return ReplaceFolderMacros(text, expand, values);
}

// The one-argument form always expands.
QString ExpandFolderMacros(const QString& text) { return ExpandFolderMacros(text, true); }
