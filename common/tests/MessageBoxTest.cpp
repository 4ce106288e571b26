/*
 * Checks how a message box gets its answer without anyone to click a button: from the flags alone,
 * from an installed handler, or from the stderr fallback. The first test covers the mapping from
 * flags to answer, the second takes ShowMessageBox through a handler's scope and out of it again.
 */
#include "common/MessageBox.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using talvane::common::DefaultMessageBoxAnswer;

TEST(MessageBox, DefaultAnswerIsTheDefaultButton)
{
    struct Case
    {
        unsigned flags;
        int answer;
    };
    // Without a default-button flag the first button of the set answers, so kYesNo gives kYes.
    // With kDefaultButton2 the second one does, so kAbortRetryIgnore gives kRetry.
    const Case cases[] = {
        {mbox::kOk | mbox::kIconError, reply::kOk},
        {mbox::kOkCancel, reply::kOk},
        {mbox::kOkCancel | mbox::kDefaultButton2, reply::kCancel},
        {mbox::kYesNo | mbox::kIconQuestion, reply::kYes},
        {mbox::kYesNo | mbox::kDefaultButton2, reply::kNo},
        {mbox::kYesNoCancel | mbox::kDefaultButton3, reply::kCancel},
        {mbox::kAbortRetryIgnore | mbox::kDefaultButton2, reply::kRetry},
        {mbox::kRetryCancel, reply::kRetry},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMessageBoxAnswer(c.flags), c.answer) << c.flags;
}

TEST(MessageBox, HandlerAnswersAndIsRestored)
{
    {
        talvane::common::ScopedMessageBoxHandler handler([](const MessageBoxRequest& request) {
            EXPECT_EQ(request.text, "Save changes?");
            EXPECT_EQ(request.caption, "Talvane");
            EXPECT_EQ(request.flags, mbox::kYesNo | mbox::kIconQuestion);
            return reply::kNo;
        });
        EXPECT_EQ(ShowMessageBox("Save changes?", "Talvane", mbox::kYesNo | mbox::kIconQuestion), reply::kNo);
    }
    // Without a handler the box is written to stderr and the default button answers.
    ::testing::internal::CaptureStderr();
    // The CRLF in the text must come out as a single line feed.
    EXPECT_EQ(ShowMessageBox("Line one\r\nLine two", "Caption", mbox::kYesNo | mbox::kDefaultButton2), reply::kNo);
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Caption: Line one\nLine two"), std::string::npos) << output;
}

} // namespace
