/*
 * Looks up ISO 639-2 rows through the shared TVkID3TermFinder instance, then turns a found row
 * index into its code or name from ISO_639_2Table. Code lookups first require exactly three bytes,
 * so other lengths give false or an empty name without searching.
 */
#include "tag/id3/iso639.h"

#include "tag/id3/id3termfinder.h"

int ISO_639_2CodeToIndex(const QByteArray& code)
{
    return TVkID3TermFinder::Instance().ISO_639_2CodeToIndex(code);
}

int ISO_639_2NameToIndex(const QString& name)
{
    return TVkID3TermFinder::Instance().ISO_639_2NameToIndex(name);
}

bool ISO_639_2IsCode(const QByteArray& code)
{
    return code.size() == 3 && ISO_639_2CodeToIndex(code) >= 0;
}

QString ISO_639_2CodeToName(const QByteArray& code)
{
    if (code.size() != 3) return {};
    const int i = ISO_639_2CodeToIndex(code);
    return i < 0 ? QString() : QString::fromUtf8(ISO_639_2Table[i].name);
}

QByteArray ISO_639_2NameToCode(const QString& name)
{
    const int i = ISO_639_2NameToIndex(name);
    // A name not found gives an empty code rather than a row.
    return i < 0 ? QByteArray() : QByteArray(ISO_639_2Table[i].code);
}

void ISO_639_2Names(TStringList& strings)
{
    TVkID3TermFinder::Instance().ISO_639_2Names(strings);
}
