// Small helpers shared by the common library's tests.
#pragma once

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"

#include <vector>

namespace talvane::common::testing {

using talvane::testing::readFile;
using talvane::testing::TempDir;

// Records every message box and answers it with the box's default button.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder()
        : m_scope([this](const MessageBoxRequest& request) {
              boxes.push_back(request);
              return DefaultMessageBoxAnswer(request.flags);
          })
    {
    }
    std::vector<MessageBoxRequest> boxes;

private:
    ScopedMessageBoxHandler m_scope;
};

} // namespace talvane::common::testing
