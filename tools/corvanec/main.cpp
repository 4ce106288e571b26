// corvanec: compiles the building database's schema source into the
// database file the library reads.
//
//   corvanec <schema source> <database file>
//
// A fault in the source stops it with "file:line:column: error: ..." and
// exit status 1; the database file is then left as it was.
#include "common/AtomicFile.h"
#include "platform/corvane32/Schema.h"

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: corvanec <schema source> <database file>\n";
        return 2;
    }
    try {
        const corvane::Schema schema = corvane::ParseSchemaFile(argv[1]);
        const std::filesystem::path out = argv[2];
        if (out.has_parent_path())
            std::filesystem::create_directories(out.parent_path());
        talvane::common::WriteFileAtomically(out, corvane::CompileSchema(schema));
    } catch (const corvane::SchemaError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << argv[2] << ": error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
