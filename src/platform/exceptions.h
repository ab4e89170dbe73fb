#pragma once
// Exception classes of the program. Errors inside one operation are raised as
// exceptions and reported by whoever started the operation.
#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// Raised by lists for a bad index or a forbidden operation on a sorted list.
class EListError : public Exception { using Exception::Exception; };
// Raised by streams: short reads and writes, failed seeks.
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
// Raised when a file cannot be opened or created.
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
// Raised for a file that exists but cannot be read as the expected format.
class EFormatError : public Exception { using Exception::Exception; };
// Raised by the file helpers (rename, replace, trash).
class EFileError : public Exception { using Exception::Exception; };

// Text of errno for messages.
QString SysErrorMessage(int err);
// Raised by conversions of text to numbers or dates.
class EConvertError : public Exception { using Exception::Exception; };
