// The key-object file of a run: the model's components by the key types the
// result catalogue names, written through the engine's key-object writer so
// that the file and the engine's results name components alike.
#include "platform/tamsel32/Tamsel32.h"

#include "platform/tamsel32/TamselState.h"

#include "ResultFileWriter.h"
#include "engine/EconomicsReports.h"
#include "engine/SystemReports.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// BDL command and key type of every component kind the results are kept by.
struct KeyKind
{
    int command;
    int keyType;
};
constexpr KeyKind kKeyKinds[] = {
    {8, 2070}, // SPACE
    {55, 2019}, // ZONE
    {48, zefsim::engine::kSystemKeyType},
    {63, 2061}, // PUMP
    {64, 2062}, // CIRCULATION-LOOP
    {65, 2063}, // CHILLER
    {66, 2064}, // BOILER
    {68, 2066}, // HEAT-REJECTION
    {75, 2085}, // ELEC-METER
    {76, 2086}, // FUEL-METER
    {77, 2087}, // STEAM-METER
    {78, 2088}, // CHW-METER
    {86, 2001}, // COMPONENT-COST
    {89, zefsim::engine::kUtilityRateKeyType},
};

// A component's TYPE code as the simulation data file holds it (the TYPE's
// ordinal from 1), 0 for a command without TYPE.
int typeCode(const tamsel::Tables& t, int command, int reference)
{
    return t.typeKeyword(command) > 0 ? t.typeOrdinal(command, reference) + 1 : 0;
}

int keyIdOf(const tamsel::Tables& t, const KeyKind& kind, int reference)
{
    const int type = typeCode(t, kind.command, reference);
    if (kind.keyType == zefsim::engine::kUtilityRateKeyType)
        return zefsim::engine::utilityKeyId(type);
    return type;
}

// The run's result base: the project folder and the input name without its
// extension.
fs::path keyFilePath(const std::string& projectDir, const std::string& inputFile)
{
    std::string folder = projectDir, name = inputFile;
    for (std::string* text : {&folder, &name})
        for (char& c : *text)
            if (c == '\\')
                c = '/';
    fs::path base = fs::path(folder) / name;
    base = base.parent_path() / base.stem();
    base += ".NHK";
    return base;
}

int failed(const std::string& why)
{
    tamsel::model().errors = {tamsel::makeError(0, 0, 0, "TamselWriteNHKFile: " + why)};
    return 0;
}

} // namespace

extern "C" {

int TamselWriteNHKFile(const char* projectDir, const char* engineDir, const char* inputFile)
{
    (void)engineDir;
    tamsel::model().errors.clear();
    const tamsel::Tables t = tamsel::tables();
    if (!t.valid())
        return failed("no model is loaded.");
    if (!projectDir || !inputFile || !*inputFile)
        return failed("no project folder or input file name was given.");

    zefsim::KeyObjectFileWriter writer;
    for (const KeyKind& kind : kKeyKinds) {
        if (!t.validCommand(kind.command))
            continue;
        std::vector<zefsim::KeyObjectFileWriter::Component> components;
        const int count = t.componentCount(kind.command);
        for (int i = 0; i < count; ++i) {
            const int reference = t.reference(kind.command, i);
            const std::string name = reference > 0 ? t.componentName(kind.command, reference) : std::string();
            if (!name.empty())
                components.push_back({name, keyIdOf(t, kind, reference)});
        }
        if (!components.empty())
            writer.add(kind.keyType, tamsel::unpackName(t.command(kind.command).name()), std::move(components));
    }
    const fs::path path = keyFilePath(projectDir, inputFile);
    try {
        if (!writer.write(path))
            return failed(path.string() + " cannot be written.");
    } catch (const std::exception& e) {
        return failed(path.string() + " cannot be written: " + e.what());
    }
    return 1;
}

} // extern "C"
