// Exceptions for file input and output that is not a parse error: a file that
// cannot be opened, read or written, and the end of a file reached while more
// data was expected (readers' callers treat CQVEndOfFile as the normal end of
// the data).
#pragma once

#include <stdexcept>
#include <string>

class CQVIOException : public std::runtime_error
{
public:
    enum class Cause { generic, notFound, accessDenied, diskFull, endOfFile };

    CQVIOException(Cause cause, std::string fileName, int osError = 0, const std::string& detail = {});

    Cause GetCause() const { return m_cause; }
    const std::string& GetFileName() const { return m_fileName; }
    int GetOSError() const { return m_osError; } // errno value, 0 when none
    bool IsEndOfFile() const { return m_cause == Cause::endOfFile; }

    static Cause CauseFromErrno(int error);

private:
    Cause m_cause;
    std::string m_fileName;
    int m_osError;
};

class CQVEndOfFile : public CQVIOException
{
public:
    explicit CQVEndOfFile(std::string fileName) : CQVIOException(Cause::endOfFile, std::move(fileName)) { }
};
