#pragma once
// The settings of tag conversion that templates and names read: the date
// delimiter, the digit choices for track and disc numbers, and the templates and
// switches of the folder-name and file-name pages. A plain value: the
// conversion dialog fills one from its controls before every expansion.
#include <QList>
#include <QString>

// One user conversion row: a switch, a target frame ("TSOA" or "TSOA" followed
// by a blank and a description) and a template whose expansion the frame gets.
struct TUserConversionRow {
    QString Switch;     // on when it reads as an integer above 0
    QString Target;
    QString Template;
};

struct TConvertSettings {
    QString DateDelimiter = QStringLiteral("-");
    // Digit choices: 0 (or less) keeps the number as it is, 1 to 3 is the least
    // number of digits.
    int TrackDigits = 0;
    int DiscDigits = 0;

    // Folder names. "\" in a folder template separates folders.
    QString DirName = QStringLiteral("%TPE2|TPE1%\\(%YYYY%) %TALB%");
    QString DirNameCompilation = QStringLiteral("%TPE2|TPE1%\\(%YYYY%) %TALB%");
    bool SpaceToUnderscoreInDir = false;

    // File names (without the extension).
    QString FileName = QStringLiteral("%TRCK% %TIT2%");
    QString FileNameCompilation = QStringLiteral("%TRCK% %TIT2% (%TPE2%)");
    bool AddDiscPrefix = true;
    QString DiscPrefix = QStringLiteral("%TPOS%-");
    int FileNameMaxLength = 64;   // 8 to 256 characters, the extension not counted
    bool SpaceToUnderscore = false;

    // Tags from file paths: which fields are stored, and whether "_" reads as a blank.
    bool StoreTitle = true;
    bool StoreDisc = true;
    bool StoreTrack = true;
    bool StoreArtist = false;
    bool StoreAlbum = false;
    bool UnderscoreAsBlank = true;

    // User conversion rows, evaluated top to bottom.
    QList<TUserConversionRow> UserRows;

    static constexpr int MinFileNameLength = 8;
    static constexpr int MaxFileNameLength = 256;
};
