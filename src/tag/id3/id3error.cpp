/*
 * Raises the library's exceptions and never returns. ID3Error puts a non-empty component name in
 * front, ID3ErrorFmt formats first and hands the text to ID3Error, and ID3Assert throws the
 * assertion type.
 */
#include "tag/id3/id3error.h"

#include "platform/strutils.h"

void ID3Error(const QString& message, const QString& componentName)
{
    if (componentName.isEmpty()) throw EJvID3Error(message);
    throw EJvID3Error(Format(QStringLiteral("%0:s: %1:s"), {componentName, message}));
}

void ID3ErrorFmt(const QString& format, std::initializer_list<QVariant> args, const QString& componentName)
{
    ID3Error(Format(format, args), componentName);
}

void ID3Assert(const QString& message)
{
    throw EID3AssertionFailed(message);
}
