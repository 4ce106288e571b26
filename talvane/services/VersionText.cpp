/*
 * Turns one block of version numbers into the texts that are shown and stored. The block is the
 * built-in one or a replacement from SetProgramVersionBlock, and CModuleVersionReader copies it on
 * Open. Each text function opens a fresh reader, so a replacement takes effect from the next call.
 * The text functions fill their output even when no version can be read and report that through
 * the return value. StoreProgramVersion writes the short form to the project database.
 */
#include "talvane/services/VersionText.h"

#include "talvane/services/GlobalIDs.h"

#include "common/StringFormat.h"
#include "common/UIStringData.h"
#include "platform/corvane32/Corvane32.h"

#include <filesystem>
#include <system_error>

namespace talvane::shell {

namespace {

// UI strings of the version texts.
constexpr int kVersionTextGroup = 3;
constexpr int kBeforeVersionText = 6; // between the title and the version in the About line
constexpr int kBeforeBuildText = 7; // before the build number
constexpr int kUnknownVersionText = 8; // in place of an unreadable version in the About line

// What the program's module reports as its version block.
struct VersionSource
{
    // Tells "replaced by no version" from "not replaced"; an empty block alone could mean either.
    bool overridden = false;
    std::optional<ModuleVersionBlock> block;
};

VersionSource& versionSource()
{
    static VersionSource source;
    return source;
}

std::optional<ModuleVersionBlock> programVersionBlock()
{
    const VersionSource& source = versionSource();
    return source.overridden ? source.block : BuiltInVersionBlock();
}

// True for an empty path and for a path of the running program.
bool isProgramModule(const std::string& modulePath)
{
    if (modulePath.empty())
        return true;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Compares the files themselves, not the spelling of the paths, so a link to the running
    // program also matches. Any error, such as a path that does not exist, counts as another
    // module.
    return !error && std::filesystem::equivalent(modulePath, self, error) && !error;
}

// A missing text has been reported by the look-up; it joins as nothing.
std::string uiText(int index)
{
    const char* text = GetUIString(kVersionTextGroup, index);
    return text ? text : "";
}

// The version number without build, empty when unreadable.
std::string programVersionNumber()
{
    CModuleVersionReader reader;
    if (!reader.Open())
        return {};
    return reader.GetVersionNumberText(false);
}

} // namespace

const char* GetProgramTitle() { return "Talvane"; }

VersionFixedInfo MakeVersionFixedInfo(unsigned major, unsigned minor, unsigned patch, unsigned tweak)
{
    VersionFixedInfo info;
    // The major number takes the high half and the minor the low half: 2.4.7 gives 0x00020004 here
    // and 0x00070000 below. The masks keep a part above 65535 from spilling into its neighbour;
    // 65536 would become 0.
    info.productVersionMS = (major & 0xFFFFu) << 16 | (minor & 0xFFFFu);
    info.productVersionLS = (patch & 0xFFFFu) << 16 | (tweak & 0xFFFFu);
    info.fileVersionMS = info.productVersionMS;
    info.fileVersionLS = info.productVersionLS;
    return info;
}

std::optional<ModuleVersionBlock> BuiltInVersionBlock()
{
#if defined(TALVANE_PRODUCT_VERSION_MAJOR)
    ModuleVersionBlock block;
    block.fixedInfo = MakeVersionFixedInfo(TALVANE_PRODUCT_VERSION_MAJOR, TALVANE_PRODUCT_VERSION_MINOR,
        TALVANE_PRODUCT_VERSION_PATCH, TALVANE_PRODUCT_VERSION_TWEAK);
    return block;
#else
    return std::nullopt;
#endif
}

void SetProgramVersionBlock(std::optional<ModuleVersionBlock> block) { versionSource() = {true, std::move(block)}; }

// Clears overridden too, so the built-in block is reported again.
void ResetProgramVersionBlock() { versionSource() = {}; }

bool CModuleVersionReader::Open(const std::string& modulePath)
{
    // Drops any earlier block first, so a failed Open leaves the reader empty.
    Release();
    if (!isProgramModule(modulePath))
        return false;
    m_block = programVersionBlock();
    if (!m_block)
        return false;
    // Widened before the shift: a 16-bit value would be promoted to signed int, and a language of
    // 0x8000 or more would reach its sign bit.
    m_translation = static_cast<std::uint32_t>(m_block->language) << 16 | m_block->codePage;
    return true;
}

void CModuleVersionReader::Release()
{
    m_block.reset();
    m_translation = 0;
}

bool CModuleVersionReader::GetFixedInfo(VersionFixedInfo& info) const
{
    if (!m_block)
        return false;
    info = m_block->fixedInfo;
    return true;
}

std::string CModuleVersionReader::GetVersionNumberText(bool withBuild) const
{
    VersionFixedInfo info;
    if (!GetFixedInfo(info))
        return {};
    // Undoes the packing: 0x00020004 gives major 2 and minor 4.
    const unsigned major = info.productVersionMS >> 16, minor = info.productVersionMS & 0xFFFFu;
    const unsigned patch = info.productVersionLS >> 16, tweak = info.productVersionLS & 0xFFFFu;
    // The text is stored in projects as it stands: minor and patch run
    // together (2.4.7 reads 2.47).
    if (withBuild)
        return talvane::common::FormatString("%u.%u%u, build %u", major, minor, patch, tweak);
    return talvane::common::FormatString("%u.%u%u", major, minor, patch);
}

bool GetProgramVersionText(std::string& out, bool withBuild, bool longForm)
{
    const std::string version = programVersionNumber();
    const bool read = !version.empty();
    const std::string shown = read ? version : "?";
    const char* title = GetProgramTitle();
    // Without build, longForm has no effect. For 2.4.7 the short form with build reads "Talvane
    // 2.47.4690".
    if (!withBuild)
        out = talvane::common::FormatString("%s %s", title, shown.c_str());
    else if (longForm)
        out = talvane::common::FormatString(
            "%s %s%s%d", title, shown.c_str(), uiText(kBeforeBuildText).c_str(), kProgramBuildNumber);
    else
        out = talvane::common::FormatString("%s %s.%d", title, shown.c_str(), kProgramBuildNumber);
    return read;
}

bool GetAboutVersionText(std::string& out)
{
    const std::string version = programVersionNumber();
    const bool read = !version.empty();
    // No spaces are added here, so any separation has to come from the UI strings. An unreadable
    // version is replaced by a UI string, not by the "?" of the other forms.
    out = std::string(GetProgramTitle()) + uiText(kBeforeVersionText) + (read ? version : uiText(kUnknownVersionText)) +
        uiText(kBeforeBuildText) + std::to_string(kProgramBuildNumber);
    return read;
}

bool GetVersionNumberWithBuild(std::string& out)
{
    const std::string version = programVersionNumber();
    const bool read = !version.empty();
    out = talvane::common::FormatString("%s.%d", read ? version.c_str() : "?", kProgramBuildNumber);
    return read;
}

int StoreProgramVersion()
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    if (ids.Project <= 0)
        return 0;
    // This count is returned even when the property ID is not set and nothing is written.
    const int projects = BDX_GetNumObjects(ids.Project, 0, nullptr);
    if (projects > 0 && ids.Project_ProgramVersion > 0) {
        std::string text;
        // The result is not checked, so with an unreadable version the project stores "Talvane
        // ?.4690".
        GetProgramVersionText(text, true, false);
        if (text.empty())
            text = "<unknown>";
        BDX_SetBDData(ids.Project_ProgramVersion, 3, &text, 0, -1, 7, 0, 1, nullptr);
    }
    return projects;
}

int GetFreeSystemResourcesPercent(int /*kind*/) { return 99; }

} // namespace talvane::shell
