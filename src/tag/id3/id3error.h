#pragma once
// Errors of the ID3 code. Every failure of a tag, frame or stream operation is
// raised as EJvID3Error with an English text; a named component puts its name in
// front ("<name>: <message>").
#include "platform/exceptions.h"

#include <QVariant>
#include <initializer_list>

class EJvID3Error : public Exception { using Exception::Exception; };
// The general error of the component library ("Not active", bad identifier size).
class EJVCLException : public Exception { using Exception::Exception; };
// A broken internal assumption (the class library's assertion failure).
class EID3AssertionFailed : public Exception { using Exception::Exception; };

// Raises EJvID3Error; with a non-empty component name the text is "%0:s: %1:s".
[[noreturn]] void ID3Error(const QString& message, const QString& componentName = QString());
[[noreturn]] void ID3ErrorFmt(const QString& format, std::initializer_list<QVariant> args,
                              const QString& componentName = QString());
[[noreturn]] void ID3Assert(const QString& message);

// Message texts used in more than one place.
namespace id3msg {
inline const char* const NoController = "No controller specified";
inline const char* const UnknownEncoding = "Unknown encoding";
inline const char* const UnknownVersion = "Unknown version";
inline const char* const NotActive = "Controller is not active";
inline const char* const VersionNotSupported = "Version not supported";
inline const char* const CouldNotRead = "Could not read data from stream";
inline const char* const NoTempStream = "No temp stream";
}
