#include "model/filenamevalues.h"

#include <QFileInfo>

TFileNameValues FileNameValuesOf(const QString& fileName)
{
    const QFileInfo fi(fileName);
    TFileNameValues v;
    v.Dir = fi.path();
    if (!v.Dir.endsWith(QChar('/'))) v.Dir += QChar('/');
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QChar('.'));
    v.Name = dot >= 0 ? name.left(dot) : name;
    v.Ext = dot >= 0 ? name.mid(dot) : QString();
    return v;
}

QString TFileNameValues::ValueOf(QStringView key) const
{
    if (key.compare(QLatin1StringView("File_Dir"), Qt::CaseInsensitive) == 0) return Dir;
    if (key.compare(QLatin1StringView("File_Name"), Qt::CaseInsensitive) == 0) return Name;
    if (key.compare(QLatin1StringView("File_Ext"), Qt::CaseInsensitive) == 0) return Ext;
    return QString();
}

bool IsFileNameValue(QStringView key)
{
    return key.compare(QLatin1StringView("File_Dir"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1StringView("File_Name"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1StringView("File_Ext"), Qt::CaseInsensitive) == 0;
}
