// Reads the office building, the reference building beside it and the
// generated buildings of the reading benchmark and keeps every file the read writes (listing, control file,
// standard data file) in a folder, so that two builds of the processor can
// be compared byte for byte:
//   bench_parsek_outputs OUT-DIR OFFICE-DATA-DIR [SPACES...]
#include "control/RunSetup.h"

#include "GeneratedBuilding.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace parsek;

// Reads `input` in `dir` and copies the files the read made to `out`.
int readAndKeep(const fs::path& dir, const std::string& input, const fs::path& out)
{
    std::set<fs::path> before;
    for (const auto& f : fs::directory_iterator(dir))
        before.insert(f.path().filename());
    auto ctx = std::make_unique<ParsekContext>();
    initBdl(*ctx);
    ctx->block.words[0] = 1;
    test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.string() + "/", input,
        (dir / "user.lib").string());
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    // Twice: the second read must write what the first one wrote.
    const int first = readBdl(*ctx);
    fs::create_directories(out / "first");
    for (const auto& f : fs::directory_iterator(dir))
        if (!before.contains(f.path().filename()))
            fs::copy_file(f.path(), out / "first" / f.path().filename(), fs::copy_options::overwrite_existing);
    const int second = readBdl(*ctx);
    fs::current_path(cwd);
    for (const auto& f : fs::directory_iterator(dir))
        if (!before.contains(f.path().filename()))
            fs::copy_file(f.path(), out / f.path().filename(), fs::copy_options::overwrite_existing);
    std::cout << input << ": " << first << " / " << second << " abort-level diagnostics\n";
    return first == second ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: bench_parsek_outputs OUT-DIR OFFICE-DATA-DIR [SPACES...]\n";
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    int status = 0;
    // A building of the tests' data, its folder copied to a scratch folder.
    const auto readFolder = [&](const fs::path& data, const std::string& input, const std::string& name) {
        test::ScratchDir dir;
        for (const auto& f : fs::directory_iterator(data))
            fs::copy_file(f.path(), dir.path() / f.path().filename());
        status |= readAndKeep(dir.path(), input, out / name);
    };
    const fs::path office = fs::absolute(argv[2]).lexically_normal();
    readFolder(office, "office.inp", "office");
    const fs::path reference = (office.has_filename() ? office : office.parent_path()).parent_path() / "reference";
    if (fs::exists(reference / "reference.inp"))
        readFolder(reference, "reference.inp", "reference");
    for (int i = 3; i < argc; ++i) {
        test::ScratchDir dir;
        std::ofstream(dir.path() / "big.inp") << bench::generatedBuilding(std::stoi(argv[i]));
        std::ofstream(dir.path() / "user.lib") << "";
        status |= readAndKeep(dir.path(), "big.inp", out / ("spaces-" + std::string(argv[i])));
    }
    return status;
}
