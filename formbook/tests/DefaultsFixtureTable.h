// A small BDL language of its own for the defaults tests and fuzz target:
// a command with two keyword sets whose keywords differ (TANK), a command
// with one set (ROOM), an alias of it (ROOM-QV) and END. Compiled with the
// keyword-table compiler and loaded into Kevrin32.
#pragma once

#include "bdlfile/KeyTableFile.h"
#include "platform/kevrin32/Kevrin32.h"
#include "tools/bdlkeyc/BdlSource.h"
#include "tools/bdlkeyc/Compiler.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace defaultstest {

inline constexpr const char* kFixtureLanguage = R"(SYMBOLS rows=40 capacity=100
UNIT 9 factor=0.0929 english="ft2" metric="m2"
LIST 100 TANK-KIND type-list
  COLD 1
  HOT 2
END
COMMAND 1 TANK class=8 kind=5 cap=10 types=-2
COMMAND 2 ROOM class=8 kind=6 cap=10
COMMAND 3 ROOM-QV alias=ROOM class=8
COMMAND 4 END class=20
KEYWORDS TANK
  TYPESET COLD
  TYPE        pos=1 type=2 list=TANK-KIND default=required
  CHILL-RATE  pos=2 type=1 default=0
  TYPESET HOT
  TYPE        pos=1 type=2 list=TANK-KIND default=required
  HEAT-RATE   pos=2 type=1 default=0
END
KEYWORDS ROOM
  AREA        type=1 uc=9 default=0
  HEIGHT      type=1 default=0
  SHAPE       type=6 default=0
END
)";

// Compiles the fixture language into `path` and loads it.
inline void loadFixtureTable(const std::filesystem::path& path)
{
    bdlkeyc::Source source;
    bdlkeyc::parseText(kFixtureLanguage, "fixture.bdl", source);
    bdlkey::writeKeyTableFile(path, bdlkeyc::compile(source).english);
    if (!RDKEY_LoadKeywordFile(path.string().c_str()))
        throw std::runtime_error(std::string("fixture keyword table: ") + RDKEY_GetLastError());
}

} // namespace defaultstest
