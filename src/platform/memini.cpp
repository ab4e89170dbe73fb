/*
 * Keeps an INI file in memory as an ordered list of sections, each a list of name=value lines.
 * load reads the whole file, remembering the detected encoding and BOM, and SetStrings parses it
 * into sections. The Read and Write methods then work on these lists only. Nothing reaches disk
 * until UpdateFile writes every section back through GetStrings. Section names are matched with
 * AnsiCompareText on each lookup.
 */
#include "platform/memini.h"
#include "platform/exceptions.h"
#include "platform/strutils.h"

#include <QFileInfo>
#include <QLocale>

TMemIniFile::TMemIniFile(const QString& fileName, TTextEncoding fallback)
    : FFileName(fileName), FEncoding(fallback)
{
    load();
}

void TMemIniFile::load()
{
    FSections.clear();
    // With no file name the object starts empty and reads nothing.
    if (FFileName.isEmpty()) return;
    const TTextFileContent c = ReadTextFile(FFileName, FEncoding, true, true);
    // The encoding found in the file replaces the fallback, so UpdateFile writes the file back in
    // it.
    FEncoding = c.encoding;
    FHadBom = c.hadBom;
    TStringList lines;
    lines.SetText(c.text);
    SetStrings(lines);
}

const TMemIniFile::Section* TMemIniFile::find(const QString& name) const
{
    for (const auto& s : FSections)
        if (AnsiCompareText(s->name, name) == 0) return s.get();
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::find(const QString& name)
{
    // Reuses the const lookup so that the name comparison lives in one place.
    return const_cast<Section*>(std::as_const(*this).find(name));
}

TMemIniFile::Section& TMemIniFile::addSection(const QString& name)
{
    // A repeated section name returns the existing section, so two [Tags] headers in a file merge
    // their lines into one section.
    if (Section* s = find(name)) return *s;
    FSections.append(std::make_shared<Section>());
    FSections.last()->name = name;
    return *FSections.last();
}

void TMemIniFile::SetStrings(const TStringList& list)
{
    Clear();
    Section* current = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        const QString s = Trim(list[i]);
        if (s.isEmpty() || s[0] == QChar(';')) continue;
        // A header needs both brackets after trimming. "[Tags" is no header and is kept as a line
        // of the current section.
        if (s[0] == QChar('[') && s[s.size() - 1] == QChar(']')) {
            current = &addSection(Trim(s.mid(1, s.size() - 2)));
        } else if (current) {
            const qsizetype j = s.indexOf(QChar('='));
            // Spaces around "=" are trimmed, so " Size = 8 " becomes "Size=8".
            if (j >= 0) current->lines.Add(Trim(s.left(j)) + QChar('=') + Trim(s.mid(j + 1)));
            else current->lines.Add(s);
        }
    }
}

void TMemIniFile::GetStrings(TStringList& list) const
{
    list.Clear();
    for (const auto& s : FSections) {
        list.Add(QChar('[') + s->name + QChar(']'));
        list.AddStrings(s->lines);
        // Each section is followed by an empty line.
        list.Add(QString());
    }
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    if (const Section* s = find(section)) {
        const int i = s->lines.IndexOfName(ident);
        if (i >= 0) return s->lines.ValueFromIndex(i);
    }
    return def;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Section& s = addSection(section);
    const QString line = ident + QChar('=') + value;
    const int i = s.lines.IndexOfName(ident);
    // An existing key keeps its place; a new one goes to the end of its section, which is created
    // if missing.
    if (i >= 0) s.lines.SetStrings(i, line);
    else s.lines.Add(line);
}

int TMemIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    QString v = ReadString(section, ident, QString());
    // A C-style hex value such as "0x1F" is rewritten to "$1F" before StrToIntDef.
    if (v.size() > 2 && v[0] == QChar('0') && (v[1] == QChar('x') || v[1] == QChar('X')))
        v = QChar('$') + v.mid(2);
    return StrToIntDef(v, def);
}

void TMemIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TMemIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // Any non-zero integer reads as true; otherwise the default goes through StrToIntDef as 1 or
    // 0.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TMemIniFile::ReadFloat(const QString& section, const QString& ident, double def) const
{
    bool ok = false;
    // Parsed in the C locale, so "1.5" reads the same on every system, while "1,5" gives def.
    const double d = QLocale::c().toDouble(Trim(ReadString(section, ident, QString())), &ok);
    return ok ? d : def;
}

void TMemIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    // Fifteen significant digits in "g" form: 0.1 is written as "0.1" and 1e20 as "1e+20".
    WriteString(section, ident, QLocale::c().toString(value, 'g', 15));
}

bool TMemIniFile::SectionExists(const QString& section) const { return find(section) != nullptr; }

bool TMemIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const Section* s = find(section);
    return s && s->lines.IndexOfName(ident) >= 0;
}

void TMemIniFile::ReadSection(const QString& section, TStringList& strings) const
{
    strings.Clear();
    if (const Section* s = find(section))
        for (int i = 0; i < s->lines.Count(); ++i) {
            const QString n = s->lines.Names(i);
            if (!n.isEmpty()) strings.Add(n);
        }
}

void TMemIniFile::ReadSections(TStringList& strings) const
{
    strings.Clear();
    for (const auto& s : FSections) strings.Add(s->name);
}

void TMemIniFile::ReadSectionValues(const QString& section, TStringList& strings) const
{
    strings.Clear();
    if (const Section* s = find(section)) strings.AddStrings(s->lines);
}

void TMemIniFile::EraseSection(const QString& section)
{
    for (int i = 0; i < FSections.size(); ++i)
        if (AnsiCompareText(FSections[i]->name, section) == 0) {
            // Section names are unique (addSection reuses a match), so removing the first match
            // removes the section.
            FSections.removeAt(i);
            return;
        }
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    if (Section* s = find(section)) {
        const int i = s->lines.IndexOfName(ident);
        if (i >= 0) s->lines.Delete(i);
    }
}

void TMemIniFile::Clear() { FSections.clear(); }

void TMemIniFile::UpdateFile()
{
    TStringList lines;
    GetStrings(lines);
    // A BOM is written for every encoding except Ansi, whatever the file held when it was read.
    const bool bom = FEncoding != TTextEncoding::Ansi;
    WriteTextFile(FFileName, lines.Text(), FEncoding, bom);
    FHadBom = bom;
}

void TMemIniFile::Rename(const QString& fileName, bool reload)
{
    FFileName = fileName;
    // Without reload the contents stay, so the next UpdateFile writes them under the new name.
    if (reload) load();
}
