// The loading path shared by the four kinds of screen definitions: the check
// for the required files, the choice between the binary cache and the text,
// the cache header and its validity rule, and the rewriting of the cache.
//
// Each kind plugs in through one entry of a table (Definitions.cpp): the
// caption of its missing-files message, a maker of a fresh empty root and the
// text parser that fills it. The root serialises its own body; the header is
// written and checked here.
//
// A read never serves a half-built or stale root: the cache or the text is
// read into a fresh root, which replaces the kind's root only when the read
// succeeded. A cache that cannot be opened, is not current, or is damaged in
// its body is passed over for the text; a cache that cannot be written is
// logged and the read still succeeds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CQVArchive;

enum DefinitionKind {
    kDialogDefinitions = 0,
    kAirSystemDiagramDefinitions = 1,
    kPictureIDDefinitions = 2,
    kBDLDefaultDefinitions = 3,
    kDefinitionKindCount = 4,
};

// The root of one kind's definitions.
class DefinitionRoot
{
public:
    virtual ~DefinitionRoot() = default;
    // The cache body, in the kind's fixed order, with the structure version
    // the header gave.
    virtual void Serialize(CQVArchive& archive, int version) = 0;
};

// A root of type T: T has Serialize(CQVArchive&, int version).
template <class T> class DefinitionRootOf : public DefinitionRoot
{
public:
    void Serialize(CQVArchive& archive, int version) override { data.Serialize(archive, version); }
    T data;
};

// How a kind is read. parseText fills a fresh root from the text file and
// returns false on failure, having reported the failure itself.
struct DefinitionKindEntry
{
    const char* caption = ""; // of the missing-files message
    std::unique_ptr<DefinitionRoot> (*makeRoot)() = nullptr;
    bool (*parseText)(DefinitionRoot& root, const std::string& textPath, int uniqueIds) = nullptr;
};

// The entry of a kind whose root is T and whose parser is Parse.
template <class T, bool (*Parse)(T&, const std::string&, int)>
DefinitionKindEntry MakeDefinitionKindEntry(const char* caption)
{
    return {caption, []() -> std::unique_ptr<DefinitionRoot> { return std::make_unique<DefinitionRootOf<T>>(); },
        [](DefinitionRoot& root, const std::string& textPath, int uniqueIds) {
            return Parse(static_cast<DefinitionRootOf<T>&>(root).data, textPath, uniqueIds);
        }};
}

// Replaces a kind's entry and returns the previous one (tests plug in their
// own parsers this way). The kind's current root stays until the next read.
DefinitionKindEntry SetDefinitionKindEntry(int kind, DefinitionKindEntry entry);

// The kind's current root when it is of type T, else null.
template <class T> const T* GetDefinitionRoot(int kind);
const DefinitionRoot* GetDefinitionRootBase(int kind);
template <class T> const T* GetDefinitionRoot(int kind)
{
    auto* root = dynamic_cast<const DefinitionRootOf<T>*>(GetDefinitionRootBase(kind));
    return root ? &root->data : nullptr;
}

// Reads one kind: 1 on success, 0 when a required file is missing (after one
// message listing them) or the text could not be parsed (the definitions in
// force stay). The parent window is not used (messages go through
// ShowMessageBox); it may be null.
int ReadDefinitions(void* parent, const std::string& keyPath, const std::string& textPath, const std::string& cachePath,
    int forceText, int kind, int uniqueIds);

// Whether the cache's header matches the text and key files (names without
// regard to case, modification times and sizes) and its structure version
// is the expected one. A cache that cannot be read is not current.
int IsCacheCurrent(
    const std::string& keyPath, const std::string& textPath, const std::string& cachePath, int expectedVersion);

// Storing: writes the structure version and the name (without folder), time
// and size of the kind's remembered text file and of the key file; throws
// CQVIOException when a file's status cannot be had. Loading: reads the
// version into `version` and passes over the rest.
void SerializeCacheHeader(CQVArchive& archive, int& version, int kind);

// Writes the kind's current root to its remembered cache path, atomically.
// Returns 1; throws CQVIOException (or CQVArchiveException) on failure.
int WriteDefinitionCache(int kind);

void RememberDefinitionFiles(
    const std::string& keyPath, const std::string& textPath, const std::string& cachePath, int kind);
// The kind's remembered text and cache paths and the key path; 0 when no
// read of the kind has passed its required-files check.
int GetDefinitionFiles(int kind, std::string& textPath, std::string& keyPath);
int GetDefinitionFiles(int kind, std::string& textPath, std::string& keyPath, std::string& cachePath);

// The file name after the last '/' or '\'.
std::string StripDirectory(std::string_view path);

// Where the loading path's notes go (a cache passed over or not written).
// By default they go to stderr. Returns the previous handler.
using FormbookLogHandler = std::function<void(const std::string&)>;
FormbookLogHandler SetFormbookLogHandler(FormbookLogHandler handler);
void FormbookLog(const std::string& text);
