/*
 * Turns message boxes into lines on std::clog, with each line break in the text made a blank, and
 * answers OK without waiting for anyone.
 */
#include "control/HostInterface.h"

#include <iostream>

namespace parsek {

int HeadlessHost::messageBox(std::string_view text, std::string_view caption, unsigned)
{
    std::string flat(text);
    for (char& c : flat)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::clog << "Parsek32 [" << caption << "] " << flat << '\n';
    return kAnswerOk;
}

void HeadlessHost::log(std::string_view line) { std::clog << "Parsek32: " << line << '\n'; }

} // namespace parsek
