#pragma once
// Classifying a file into its tag kind: the low byte is the format (1 MPEG audio
// with ID3, 2 FLAC, 4 MP4, 8 cue sheet; 0 not handled), the high byte of an MPEG
// kind the ID3v2 major version (a file without an ID3v2 tag counts as 3).
#include <QString>
#include <QStringList>
#include <memory>

class TFileStream;

enum : quint16 {
    fkNone = 0x0000,
    fkID3v22 = 0x0201,
    fkID3v23 = 0x0301,
    fkID3v24 = 0x0401,
    fkFLAC = 0x0002,
    fkMP4 = 0x0004,
    fkCueSheet = 0x0008,
};

// Replaces the path's extension by `ext` (with its ".") when such a file exists
// (its extension in any letter case: "a.cue" finds "a.FLAC"), or drops the last extension when what remains ends in `ext` and exists
// ("album.flac.cue" finds "album.flac"). True when `path` was replaced.
bool FindSiblingFile(QString& path, const QString& ext);

// Whether the path passes the option's extension list (`extensionLines`, one
// group of "|"-separated extensions per line).
bool PassesExtensionGate(const QString& path, const QStringList& extensionLines);

// With `contentTest` off only the extension counts. With it on, the extension
// must pass the option's extension list (`extensionLines`, one group of
// "|"-separated extensions per line) and the first bytes decide; a cue sheet with
// a FLAC file beside it gives the FLAC kind and `path` becomes the FLAC file.
quint16 DetectFileKind(QString& path, bool contentTest);
quint16 DetectFileKind(QString& path, bool contentTest, const QStringList& extensionLines);
// As above; when the first bytes decided the kind, `opened` receives the file
// they were read from, still open, so that the model reads it without opening
// it again (TTagList's `opened`).
quint16 DetectFileKind(QString& path, bool contentTest, const QStringList& extensionLines,
                       std::unique_ptr<TFileStream>* opened);
