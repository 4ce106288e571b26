// bdllibm: writes the metric twin of the English default library.
//   bdllibm <BDLKEY.BIN> <ZAZUVI.DAT> <ZAZUVIm.DAT>
// The output is written beside its target and renamed over it, so a failed
// run never leaves a half-written library.
#include "tools/bdllib/Library.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bdllibm <BDLKEY.BIN> <ZAZUVI.DAT> <ZAZUVIm.DAT>\n");
        return 2;
    }
    try {
        const kevrin::Dictionary dictionary = kevrin::Dictionary::load(argv[1]);
        const bdllib::Library english = bdllib::readLibrary(argv[2]);
        const std::string metric = bdllib::metricLibrary(english, dictionary);
        const std::filesystem::path target = argv[3];
        std::filesystem::path temp = target;
        temp += ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << metric;
            out.flush();
            if (!out) {
                std::fprintf(stderr, "%s: error: cannot write the library\n", temp.string().c_str());
                return 1;
            }
        }
        std::filesystem::rename(temp, target);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
