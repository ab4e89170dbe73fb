#pragma once
// A small stand-in for the ID3 genre table and conversions, so the option
// tests do not depend on the ID3 library: genre n is named "Genre<n>" except
// 0 "Blues", 13 "Pop", 17 "Rock"; "(n)" references become names joined by CR LF.
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "settings/genreservices.h"

#include <QRegularExpression>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline QString FakeGenreName(int n)
{
    switch (n) {
    case 0: return QStringLiteral("Blues");
    case 13: return QStringLiteral("Pop");
    case 17: return QStringLiteral("Rock");
    default: return QStringLiteral("Genre%1").arg(n);
    }
}

inline void InstallFakeGenres()
{
    TGenreServices s;
    s.ID3_Genres = [](TStringList& list, bool withExtended) {
        list.Clear();
        const int last = withExtended ? 191 : 79;
        // Not in number order, as a real table sorted by name would not be.
        for (int n = last; n >= 0; --n) list.AddObject(FakeGenreName(n), reinterpret_cast<void*>(qintptr(n)));
    };
    s.GenreToNiceGenre = [](const QString& v) {
        QStringList names;
        static const QRegularExpression ref(QStringLiteral("\\((\\d+)\\)"));
        auto it = ref.globalMatch(v);
        while (it.hasNext()) names.append(FakeGenreName(it.next().captured(1).toInt()));
        return names.isEmpty() ? v : names.join(QStringLiteral("\r\n"));
    };
    s.NiceGenreToGenre = [](const QString& t) {
        QString r;
        for (const QString& part : QString(t).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).split(QChar(' '))) {
            for (int n = 0; n < 80; ++n)
                if (FakeGenreName(n) == part) r += QStringLiteral("(%1)").arg(n);
        }
        return r.isEmpty() ? t : r;
    };
    SetGenreServices(s);
}

// An in-memory settings file from INI text.
inline TMemIniFile IniFromText(const QString& text)
{
    TMemIniFile ini{QString()};
    TStringList lines;
    lines.SetText(text);
    ini.SetStrings(lines);
    return ini;
}
