// What the processor asks of the program that hosts it: message boxes and a
// place to log. A headless default writes boxes to the log instead of showing
// them; tests install their own.
#pragma once

#include <string>
#include <string_view>

namespace parsek {

// Box styles and answers with the values the host library expects.
inline constexpr unsigned kBoxOkCancelExclamation = 0x2031; // OK/Cancel, exclamation, task-modal
inline constexpr unsigned kBoxOkStop = 0x2010; // OK, stop icon, task-modal
inline constexpr unsigned kBoxOkError = 0x2010; // OK, error icon, task-modal
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;

class HostInterface
{
public:
    virtual ~HostInterface() = default;
    // Shows a box and returns the button chosen.
    virtual int messageBox(std::string_view text, std::string_view caption, unsigned style) = 0;
    virtual void log(std::string_view line) = 0;
};

// Writes every box and log line to standard error and answers OK.
class HeadlessHost final : public HostInterface
{
public:
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override;
    void log(std::string_view line) override;
};

} // namespace parsek
