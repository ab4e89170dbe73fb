#pragma once
// A tag model to expand templates for, with the frame table and options in force.
#include "model/support/modelenv.h"
#include "model/tagconvert/convertsettings.h"
#include "model/tagconvert/templatenames.h"
#include "model/taglist.h"

#include <QStringList>

class TagConvertTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        names = TTemplateNames::FromCurrentFrameTable();
    }
    // A one-track ID3v2.4 file at `path` holding `lines` (and its extension).
    void reset(const QStringList& lines, const QString& path = QStringLiteral("/music/in/a.mp3"))
    {
        tags.Clear();
        tags.Kind = 0x0401;
        tags.TrackCount = 1;
        tags.EditFlags = 0;
        tags.FileName = path;
        const qsizetype dot = path.lastIndexOf(QChar('.'));
        if (dot > path.lastIndexOf(QChar('/'))) tags.Add(QStringLiteral("File_Ext=") + path.mid(dot));
        for (const QString& l : lines) tags.Add(l);
    }

    TTagList tags;
    TConvertSettings settings;
    TTemplateNames names;
};
