#pragma once
// The lookups over the ID3 term tables: frame identifiers of both lengths,
// language codes and names, genre names. Each finder is one object for the
// whole program, built completely on first use (so that two threads meeting
// there both get the finished tables) and only read afterwards. The unit's
// free functions (ID3_StringToFrameID, ID3_Genres, ISO_639_2CodeToIndex, …)
// delegate to TVkID3TermFinder; the ID3v1 tag's genre names come from
// TJvID3TermFinder, whose frame identifiers end at the version 2.2 meta frames.
#include "tag/id3/id3types.h"
#include "platform/stringhash.h"

#include <QByteArray>
#include <unordered_map>
#include <QString>
#include <QVector>

class TStringList;

class TVkID3TermFinder {
public:
    static const TVkID3TermFinder& Instance();
    virtual ~TVkID3TermFinder() = default;
    TVkID3TermFinder(const TVkID3TermFinder&) = delete;
    TVkID3TermFinder& operator=(const TVkID3TermFinder&) = delete;

    // Genre names in alphabetical order with their numbers; with the extension
    // an empty entry numbered 255 comes first.
    void ID3Genres(TStringList& strings, bool withExtension) const;
    // The genre named `text` (any case; "psychadelic" is 67); 255 when unknown.
    int ID3GenreToID(const QString& text, bool withExtension) const;
    // The genre whose name begins `text` at a word boundary; not found gives
    // 12 ("Other") without the extension and 255 with it.
    int ID3LongGenreToID(const QString& text, bool withExtension) const;
    // Four- and three-character identifiers: error for characters outside 0-9
    // and A-Z, unknown for a well-formed identifier not in the table.
    TVkID3FrameID ID3LongTextToFrameID(const QByteArray& text) const;
    TVkID3FrameID ID3ShortTextToFrameID(const QByteArray& text) const;
    // Row of a language code (any case) or of the first row with a name; -1 when none.
    int ISO_639_2CodeToIndex(const QByteArray& code) const;
    int ISO_639_2NameToIndex(const QString& name) const;
    // The distinct language names in alphabetical order.
    void ISO_639_2Names(TStringList& strings) const;

protected:
    // `frameKinds`: the kinds from fiErrorFrame on whose identifiers are known.
    explicit TVkID3TermFinder(int frameKinds);

private:
    struct TGenre {
        QString name;
        int id;
    };
    // The five lists: identifiers of both lengths, language codes and names,
    // genre names (sorted ignoring case).
    struct TLists {
        // Looked up for every frame read: hashed with the cheap functors, not Qt's seeded hash.
        std::unordered_map<QByteArray, TVkID3FrameID, TByteArrayHash> longIDs, shortIDs;
        std::unordered_map<QByteArray, int, TByteArrayHash> languageCodes;
        std::unordered_map<QString, int, TStringHash> languageNames;   // lower-cased name -> first row
        QStringList sortedLanguageNames;
        QVector<TGenre> genres;
    } FLists;

    static bool IsIDText(const QByteArray& text);
};

class TJvID3TermFinder : public TVkID3TermFinder {
public:
    static const TJvID3TermFinder& Instance();

private:
    TJvID3TermFinder();
};
