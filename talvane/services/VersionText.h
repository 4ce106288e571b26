// The program's version in the forms it is shown and stored in: beside the
// program title, in the About box, and in the project's building database.
// Every form comes from the product version the program was built with plus
// the fixed build number; the free-resource query of the geometry code
// lives here too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace talvane::shell {

// The build number appended to every version text.
inline constexpr int kProgramBuildNumber = 4690;

// The program's title as the version texts show it.
const char* GetProgramTitle();

// The fixed part of a version block: each version as two 32-bit words, a
// major/minor word (high and low 16-bit halves) and a patch/tweak word.
struct VersionFixedInfo
{
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
};

// A module's version block: the fixed information and its first
// translation (language and code page).
struct ModuleVersionBlock
{
    VersionFixedInfo fixedInfo;
    std::uint16_t language = 0x0409; // English (United States)
    std::uint16_t codePage = 1252; // Western European
};

// The fixed information of major.minor.patch.tweak (each below 65536).
VersionFixedInfo MakeVersionFixedInfo(unsigned major, unsigned minor, unsigned patch, unsigned tweak = 0);

// The version block the program was built with, or none when the build gave
// it no product version.
std::optional<ModuleVersionBlock> BuiltInVersionBlock();
// Replaces what the program's own module reports as its version block (none:
// the module has no version); tests use it. ResetProgramVersionBlock goes
// back to the built-in one.
void SetProgramVersionBlock(std::optional<ModuleVersionBlock> block);
void ResetProgramVersionBlock();

// Reads the version block of the program's module.
class CModuleVersionReader
{
public:
    CModuleVersionReader() = default;
    ~CModuleVersionReader() { Release(); }
    CModuleVersionReader(const CModuleVersionReader&) = delete;
    CModuleVersionReader& operator=(const CModuleVersionReader&) = delete;

    // Loads the block of the module at modulePath (the running program: its
    // path, or empty) and its first translation. False, holding nothing, when
    // the module has no version block or is another module.
    bool Open(const std::string& modulePath = {});
    // Frees the block.
    void Release();
    bool IsOpen() const { return m_block.has_value(); }

    // Copies the fixed information; false when no block is held.
    bool GetFixedInfo(VersionFixedInfo& info) const;
    // The first translation as one word with the halves as the block's
    // string tables name it: language in the high half, code page in the low
    // half (0x040904E4 for U.S. English, 1252; 0 when no block is held).
    std::uint32_t GetTranslation() const { return m_translation; }

    // The product version as "major.minorpatch" ("%u.%u%u", so 2.4.7 reads
    // 2.47), with build "major.minorpatch, build tweak"; empty when no block
    // is held.
    std::string GetVersionNumberText(bool withBuild) const;

private:
    std::optional<ModuleVersionBlock> m_block;
    std::uint32_t m_translation = 0;
};

// Title and version: "title version" without build, "title version.4690"
// with build, "title version<UI string (3, 7)>4690" with build in the long
// form; "?" in place of the version when it cannot be read. Returns whether
// the version was read.
bool GetProgramVersionText(std::string& out, bool withBuild, bool longForm);
// The About box line: title, UI string (3, 6), the version (UI string (3, 8)
// when unreadable), UI string (3, 7) and "4690", joined as they are. Returns
// whether the version was read.
bool GetAboutVersionText(std::string& out);
// "version.4690", or "?.4690" when the version cannot be read; returns
// whether it was read.
bool GetVersionNumberWithBuild(std::string& out);

// Writes the program's version text (with build, short form) into the
// Project's program-version property of the building database, as a
// user-defined value of the active Project. Does nothing without a Project
// object. Returns the number of Project objects.
int StoreProgramVersion();

// The free percentage of the system, GDI (kind 1) or user (kind 2)
// resources of old systems that count them; this system has no such limit,
// so always 99.
int GetFreeSystemResourcesPercent(int kind);

} // namespace talvane::shell
