// Andlow stand-in, the engine-family class library: CZEF2BaseClass loads the
// BDL processor and chooses the simulation engine at start-up, keeps the
// errors of its work for the program's error list and offers the editing
// hooks of a compliance rule set.
//
// Rule sets are not part of this build: no rule set can be read, so none is
// ever active, and each rule-set call fails with a message saying so (and an
// entry in the error store).
#pragma once

#include <string>
#include <vector>

// One entry of the error store: what the error list shows.
struct CZEF2BaseError
{
    std::string message;
    int code = 0;
    int severity = 7;

    const std::string& GetMessage() const { return message; }
    int GetErrorCode() const { return code; }
};

class CZEF2BaseClass
{
public:
    // Error codes of the store.
    static constexpr int kErrorLibraryMissing = 1;
    static constexpr int kErrorLibraryIncomplete = 2;
    static constexpr int kErrorEngineUnknown = 3;
    static constexpr int kErrorFileMissing = 4;
    static constexpr int kErrorNotAvailable = 5;

    CZEF2BaseClass() = default;
    ~CZEF2BaseClass();
    CZEF2BaseClass(const CZEF2BaseClass&) = delete;
    CZEF2BaseClass& operator=(const CZEF2BaseClass&) = delete;

    void PutLanguage(int language) { language_ = language; }
    int GetLanguage() const { return language_; }

    // Loads the BDL processor (a Windows library name such as "Parsek32.dll"
    // is looked for as "libParsek32.so") and chooses the simulation engine by
    // name; checks that the keyword table file exists (a relative name is
    // taken in zef2Path). 1 when ready; 0 with the reason in the error store.
    int InitZEF2(const char* zef2Path, const char* bdlKeyFile, const char* rdKeyFile, const char* processorLibrary,
        const char* engineLibrary, const char* settingsFile);
    bool IsReady() const { return ready_; }
    const std::string& GetZEF2Path() const { return zef2Path_; }

    // Rule sets: reading one fails (0) until rule sets are part of the build.
    int Z2_RuleProcRead(const char* path, int flag, int* result);

    // Editing hooks of an active rule set, which cannot be active yet: each
    // fails as its callers expect and says why.
    // Nonzero with a message to show.
    int PostBDLModProcessing(std::string& message, int option);
    // 0: no symbol value was defaulted.
    int DefaultSymbolValues(long id, int reference);
    // 0 (the value is refused) with the message.
    int PassesRangeCheck(long id, float value, std::string& message, int reference);
    // Nonzero with a message to show.
    int EvaluateInputRulelist(std::string& message);

    // The number of stored errors of a severity (-1: every severity).
    int GetErrorCount(int severity) const;
    // Every stored error (message and code), oldest first.
    std::vector<CZEF2BaseError> GetErrorData() const { return errors_; }
    void ClearErrors() { errors_.clear(); }

    // The Linux file name of a library given by its Windows name.
    static std::string LinuxLibraryName(const std::string& name);

private:
    void addError(std::string message, int code);
    std::string notAvailable(const char* call);

    int language_ = 0;
    bool ready_ = false;
    void* processor_ = nullptr;
    std::string zef2Path_;
    std::vector<CZEF2BaseError> errors_;
};
