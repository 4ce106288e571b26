/*
 * Keeps the texts of the user interface in a table addressed by group and index, filled from a
 * text file. Load reads the entries and stores them through SetString; GetString looks one up and
 * tells the user when it is missing or empty. LoadUIStrings and GetUIString work on the single
 * table that UIStrings creates on first use, so loading has to come before the first lookup.
 */
#include "common/UIStringData.h"

#include "common/Context.h"
#include "common/FileFunctions.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"

using talvane::common::FormatString;

const char* CUIStringGroup::GetString(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    // The pointer belongs to the stored string, so a later SetString on this group can leave it
    // dangling, by replacing the string or by growing the list.
    return m_strings[static_cast<std::size_t>(index)].c_str();
}

void CUIStringGroup::SetString(int index, std::string text)
{
    if (index < 0)
        return;
    // Indexes skipped over become empty strings, which CUIStringData::GetString reports just as it
    // does missing ones.
    if (index >= GetSize())
        m_strings.resize(static_cast<std::size_t>(index) + 1);
    m_strings[static_cast<std::size_t>(index)] = std::move(text);
}

const CUIStringGroup* CUIStringData::GetGroup(int group) const
{
    if (group < 0 || group >= GetSize())
        return nullptr;
    return m_groups[static_cast<std::size_t>(group)].get();
}

int CUIStringData::Load(std::string_view fileName)
{
    RemoveAll();
    if (!FileExists(fileName))
        return 0;
    CQVTextFile file;
    try {
        if (!file.OpenFile(fileName, CQVTextFile::modeRead, nullptr, ';'))
            return 0;
        // Numbers beyond the limits would make the table absurdly large.
        auto readNumber = [&file](int limit) {
            // Only the upper limit is checked here, because a negative group number is the regular
            // end marker; a negative index is refused separately below.
            const std::int32_t value = file.ReadLong();
            if (value > limit)
                file.ThrowError(TextFileError::kExpectingInteger, FormatString("%d", value));
            return value;
        };
        // Each entry is a group number, an index and a quoted text. The values 2, 0, "Open", -1
        // create groups 0 to 2, store "Open" as string 0 of group 2 and end the loop. Entries read
        // before a failure stay in the table although 0 is returned.
        for (std::int32_t group = readNumber(kMaxGroup); group >= 0; group = readNumber(kMaxGroup)) {
            while (GetSize() <= group)
                m_groups.push_back(std::make_unique<CUIStringGroup>());
            const std::int32_t index = readNumber(kMaxIndex);
            if (index < 0)
                file.ThrowError(TextFileError::kExpectingInteger, FormatString("%d", index));
            std::string text = file.ReadQuotedString(true);
            ExpandEscapeSequences(text);
            m_groups[static_cast<std::size_t>(group)]->SetString(index, std::move(text));
        }
        file.CloseFile();
        return 1;
    } catch (const CQVFileException& e) {
        ReportTextFileError(e, "UI String Data Error");
    } catch (const CQVIOException&) {
        // The end of the file before the end marker, or a read failure.
    } catch (const std::exception&) {
        ShowMessageBox("Unknown error Reading UI String Data", {}, mbox::kOk | mbox::kIconError);
    }
    file.AbandonFile();
    return 0;
}

const char* CUIStringData::GetString(int group, int index) const
{
    const CUIStringGroup* strings = GetGroup(group);
    const char* text = strings ? strings->GetString(index) : nullptr;
    if (text && *text)
        return text;
    ShowMessageBox(FormatString("Error retrieving UI string:  group=%d, string=%d", group, index), {}, mbox::kOk);
    // Null when the group or index does not exist, but an empty string when that is what is
    // stored, so callers must allow for both.
    return text;
}

namespace talvane::common {

CUIStringData& UIStrings()
{
    auto& ctx = detail::context();
    // Keeps two first calls from each creating a table. The lock ends on return and does not cover
    // what callers do with the reference.
    std::lock_guard lock(ctx.mutex);
    if (!ctx.uiStrings)
        ctx.uiStrings = std::make_unique<CUIStringData>();
    return *ctx.uiStrings;
}

} // namespace talvane::common

int LoadUIStrings(std::string_view fileName) { return talvane::common::UIStrings().Load(fileName); }

const char* GetUIString(int group, int index) { return talvane::common::UIStrings().GetString(group, index); }
