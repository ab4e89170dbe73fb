#pragma once
// The program's own version information, compiled in.
#include <QString>

struct TVersionInfo {
    QString ProductName;
    QString FileDescription;
    QString FileVersion;      // "major.minor.release.build"
    QString CompanyName;
    QString LegalCopyright;
    QString Comments;
};

const TVersionInfo& ProgramVersionInfo();
