#include "TextReading.h"

#include <system_error>
#include <thread>

namespace tallex {

bool openTextFile(CQVTextFile& file, const std::filesystem::path& path, const RetryPolicy& retry)
{
    int attempts = retry.attempts < 1 ? 1 : retry.attempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            return false;
        if (file.OpenFile(path.string(), CQVTextFile::modeRead, &ec, ';'))
            return true;
        if (!std::filesystem::exists(path, ec) || attempt == attempts)
            return false;
        std::this_thread::sleep_for(retry.pause);
    }
    return false;
}

void skipOptionalComma(CQVTextFile& file)
{
    file.SkipBlanksAndComments();
    if (file.GetChar() != ',')
        file.UngetChar();
}

} // namespace tallex
