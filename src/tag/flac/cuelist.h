#pragma once
// A cue sheet held as its text lines, with tag values read and written per disc
// (the lines before the first FILE line) or per track (the lines of each audio
// TRACK block). Lines keep their own text; only the lines a write touches change.
#include "platform/stringlist.h"
#include "platform/textfile.h"

#include <QString>
#include <QStringList>

class TVkCueList : public TStringList {
public:
    TVkCueList() = default;

    // Track numbers run from 1 to 99 in a cue sheet. A TRACK line with a larger
    // number gets no slot, so no number written in a sheet can make the work
    // per sheet grow beyond its lines.
    static constexpr int MaxTrackNumber = 99;

    // Highest number of track slots a per-track query has found (1 at least).
    int TrackCount = 1;
    // How the sheet's file was encoded when it was read (a sheet not read from
    // a file counts as the system code page without byte-order mark).
    TTextEncoding Encoding = TTextEncoding::Ansi;
    bool HadBom = false;
    // The file held nothing beyond ASCII: it reads the same in every 8-bit
    // code page and in UTF-8, so a save may choose UTF-8 for new text.
    bool PlainAscii = false;
    // The file's line break (the first one it holds; CR LF for a sheet not
    // read from a file) and whether its last line ended with one: a save
    // writes the sheet back with the same line ends.
    QString LineBreak = QStringLiteral("\r\n");
    bool EndsWithBreak = true;

    // The sheet's lines as its file is to hold them: joined by LineBreak.
    QString FileText() const;

    // Reads a cue file (ReadCueFile) and keeps its encoding for a later save.
    // Raises EFOpenError when the file cannot be read.
    void LoadCueFile(const QString& fileName);
    // Number of track slots the sheet's audio TRACK lines give: the highest
    // track number (0 without tracks).
    int TrackSlots() const;

    // Disc value (disc = true) or per-track values of one tag's command. The
    // per-track result is every slot's value followed by CR LF; `list`, when
    // given, receives the values.
    QString GetCommandValues(const QString& tagName, bool disc, TStringList* list = nullptr);
    // The tag's value over the whole sheet: one plain value when every track
    // agrees (tracks without their own value take the disc value), otherwise one
    // line per track. `list` receives the per-track values.
    QString GetValue(const QString& tagName, TStringList* list = nullptr);
    // A value holding CR LF is a list of per-track values, any other a disc value;
    // the other level of the command is cleared.
    void SetValue(const QString& tagName, const QString& value);
    // Writes the disc value or the per-track values of one command, removing
    // the old ones of that level. Per track, a track whose value stays the
    // same keeps its lines as they are, and a new value takes the place of
    // the line it replaces (a track without one gets it below its TRACK line).
    void SetCommandValue(const QString& tagName, const QString& value, bool disc);

private:
    // Each track slot's value of a command (the last of its lines in the
    // track; empty without one), up to the highest track number.
    QStringList trackValues(const QString& cmd) const;
    // The file name of every FILE line, in order.
    QStringList fileNames(const QString& cmd) const;
    void setTrackValues(const QString& cmd, const TStringList& values);
};

// Reads a cue file's text: a byte-order mark selects the encoding. Without
// one, text beyond ASCII that is valid UTF-8 is read as UTF-8 (the system
// encoding of Linux desktops, and what programs here write); anything else is
// read in the system code page, as sheets made on other systems are. Raises
// EFOpenError when the file cannot be read.
TTextFileContent ReadCueFile(const QString& fileName);

// The cue file that belongs to an audio file: "<name>.cue" beside it when such a
// file exists, else the audio file name with its extension replaced by ".cue".
QString CueFileNameFor(const QString& audioFileName);
// Both names the reader tries for the sheet beside an audio file
// ("b.flac.cue", then "b.cue"), whether they exist or not.
QStringList CueSheetNamesFor(const QString& audioFileName);
// The cue command (ending with a blank) under which a tag name is stored.
QString CueCommandForTag(const QString& tagName);
