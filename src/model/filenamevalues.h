#pragma once
// The values a file's path gives its model: File_Dir, File_Name, File_Ext.
#include <QString>
#include <QStringView>

struct TFileNameValues {
    QString Dir;    // the folder, ending in "/"
    QString Name;   // the name without its extension
    QString Ext;    // from the name's last dot on; empty when it has none
};

TFileNameValues FileNameValuesOf(const QString& fileName);
// The one of the three values that `key` names (compared ignoring case);
// empty for any other key.
QString FileNameValueOf(const QString& fileName, QStringView key);
// Whether `key` is File_Dir, File_Name or File_Ext (ignoring case).
bool IsFileNameValue(QStringView key);
