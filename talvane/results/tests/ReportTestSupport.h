// Helpers of the report tests: a scratch folder for definition files and a
// message-box handler that records what was shown.
#pragma once

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "talvane/results/ReportDocument.h"

#include <string>
#include <vector>

namespace reports::test {

struct ShownBoxes
{
    std::vector<std::string> texts;
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        texts.push_back(r.text);
        return reply::kOk;
    }};
    bool contains(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Writes the definition into the folder's "Report.txt" and reads it.
inline int readReport(CQV2Report& report, const talvane::testing::TempDir& dir, const std::string& text)
{
    report.folder = dir.folder();
    return report.ReadDefinitions(dir.write("Report.txt", text));
}

} // namespace reports::test
