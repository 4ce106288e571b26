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
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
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
            EXPECT_EQ(request.flags, MB_YESNO | MB_ICONQUESTION);
            return IDNO;
        });
        EXPECT_EQ(ShowMessageBox("Save changes?", "Talvane", MB_YESNO | MB_ICONQUESTION), IDNO);
    }
    // Without a handler the box is written to stderr and the default button answers.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("Line one\r\nLine two", "Caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Caption: Line one\nLine two"), std::string::npos) << output;
}

} // namespace
