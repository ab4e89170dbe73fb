#include "model/pictures/picturefileext.h"

#include <gtest/gtest.h>

TEST(PictureFileExt, OnlyAWholePictureExtensionOfTheLastPartCounts)
{
    const struct {
        const char* name;
        bool picture;
    } cases[] = {
        {"/music/Cover.JPG", true},  {"front.jpeg", true},  {"scan.tif", true},  {"scan.TIFF", true},
        {"art.png", true},           {"a.gif", true},       {"x.bmp", true},     {"x.dib", true},
        {"http://h/i/c.png", true},  {"song.mp3", false},   {"noextension", false},
        // parts of the extension list are no extensions
        {"notes.c", false},          {"x.p", false},        {"x.jp", false},     {"x.pn", false},
        {"x.png2", false},           {"x.", false},
        // a dot in a folder name is no extension; a query string is part of the extension
        {"/pics.jpg/readme", false}, {"http://h/c.jpg?w=300", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPictureFileExt(QString::fromUtf8(c.name)), c.picture) << c.name;
}
