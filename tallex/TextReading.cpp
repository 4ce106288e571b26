#include "TextReading.h"

#include <system_error>
#include <thread>

namespace tallex {

bool openTextFile(CQVTextFile& file, const std::filesystem::path& path, const RetryPolicy& retry)
{
    int attempts = retry.attempts < 1 ? 1 : retry.attempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Only a regular file: a folder reads as nothing, a pipe or a device
        // need never end (nor let the open return).
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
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
