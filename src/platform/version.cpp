/*
 * Builds the version record once, on the first call, from build macros and fixed text, and returns
 * that same object afterwards.
 */
#include "platform/version.h"
#include "platform/versioninfo.h"

const TVersionInfo& ProgramVersionInfo()
{
    static const TVersionInfo info{
        QStringLiteral(ORV_PRODUCT_NAME),
        QStringLiteral("Tag editor for audio files"),
        QStringLiteral(ORV_FILE_VERSION),
        QStringLiteral("VELKOR"),
        QStringLiteral("Copyright (C) VELKOR"),
        QString(),
    };
    return info;
}
