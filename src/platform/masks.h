#pragma once
// File-mask matching as the class library does it: case-insensitive, "*" any
// run of characters, "?" one character, "[abc]", "[a-z]" and "[!a-z]" sets.
#include <QString>

bool MatchesMask(const QString& text, const QString& mask);
