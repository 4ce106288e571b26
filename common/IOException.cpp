/*
 * Composes the message of a file error once, as the exception is built, and sorts errno values
 * into the few causes that callers branch on.
 */
#include "common/IOException.h"

#include <cerrno>
#include <cstring>

namespace {

std::string describe(CQVIOException::Cause cause, const std::string& fileName, int osError, const std::string& detail)
{
    std::string text = fileName.empty() ? std::string("(no file)") : fileName;
    text += ": ";
    if (!detail.empty())
        text += detail;
    else if (cause == CQVIOException::Cause::endOfFile)
        text += "unexpected end of file";
    else if (osError != 0)
        text += std::strerror(osError);
    else
        text += "file error";
    // With a detail of "cannot open" and ENOENT for a.txt, the text reads "a.txt: cannot open (No
    // such file or directory)".
    if (!detail.empty() && osError != 0) {
        text += " (";
        text += std::strerror(osError);
        text += ")";
    }
    return text;
}

} // namespace

// The base class is initialised before the members, so describe still sees the file name that is
// moved into m_fileName afterwards.
CQVIOException::CQVIOException(Cause cause, std::string fileName, int osError, const std::string& detail)
    : std::runtime_error(describe(cause, fileName, osError, detail)), m_cause(cause), m_fileName(std::move(fileName)),
      m_osError(osError)
{
}

CQVIOException::Cause CQVIOException::CauseFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Cause::notFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::accessDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return Cause::diskFull;
    default:
        return Cause::generic;
    }
}
