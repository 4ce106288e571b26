// The office test building read through the Tamsel32 stand-in and listed and
// read through Modax32, as the program will: the real Parsek32 and keyword
// table file, no fixture tables.
#include "OfficeFixture.h"

#include "Andlow.h"
#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "modax/Plant.h"
#include "parsek/Parsek32.h"
#include "platform/tamsel32/ModelTables.h"
#include "platform/tamsel32/Tamsel32.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace tamsel::testing;

TEST_F(OfficeModel, ListsSpacesReadsAndSetsWindowWidth)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());

    std::vector<std::string> spaces;
    for (int i = 0; i < BDLExpGetCommandNumOccurences(kSpace); ++i)
        spaces.emplace_back(Modax_GetComponentName(kSpace, i));
    EXPECT_EQ(spaces, (std::vector<std::string>{"Office 1", "Lobby", "Office 2", "Conference"}));

    const int width = keywordNamed(kWindow, "WIDTH");
    const int setback = keywordNamed(kWindow, "SETBACK");
    ASSERT_GT(width, 0);
    ASSERT_GT(setback, 0);
    const int south = positionNamed(kWindow, "Office 1 S Win");
    const int north = positionNamed(kWindow, "Office 1 N Win");
    ASSERT_GE(south, 0);
    ASSERT_GE(north, 0);

    float value = 0;
    int reserved = -1;
    EXPECT_EQ(Modax_RetrieveFloat(Modax_ComKeyArrToDBID(kWindow, width, -1), value, reserved, south, -1), 5);
    EXPECT_EQ(value, 30.f);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(Modax_RetrieveFloat(Modax_ComKeyArrToDBID(kWindow, width, -1), value, reserved, north, -1), 5);
    EXPECT_EQ(value, 20.f);
    // Not given in the input: the default's status, not the user's.
    const int setbackStatus = Modax_GetDataStatus(Modax_ComKeyArrToDBID(kWindow, setback, -1), south);
    EXPECT_NE(setbackStatus, 5);
    EXPECT_NE(setbackStatus, 0);

    // The same read through the component model's own call.
    const int ref = TamselGetReferenceIndex(kWindow, south, 0);
    ASSERT_GT(ref, 0);
    float raw = 0;
    EXPECT_EQ(TamselRetrieveData(kWindow, width, &raw, ref, -1, 0, -1, -1, -1, 0, 2), 5);
    EXPECT_EQ(raw, 30.f);
    EXPECT_STREQ(BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(kWindow, ref, 0, -1, -1, -1)), "Office 1 S Win");

    std::string text;
    int status = 0;
    EXPECT_EQ(Modax_RetrieveStringAndStatus(
                  Modax_ComKeyArrToDBID(kWindow, width, -1), text, status, reserved, -1, true, 1, 0, south, false, ""),
        1);
    EXPECT_EQ(text, "30.0");
    EXPECT_EQ(status, 5);

    // A set through the component model: stored, and the queue holds
    // exactly that change.
    BDLExpResetModStruct();
    const float wider = 32.f;
    ASSERT_NE(TamselSetData(kWindow, width, &wider, ref, 0, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(TamselRetrieveData(kWindow, width, &raw, ref, -1, 0, -1, -1, -1, 0, 2), 5);
    EXPECT_EQ(raw, 32.f);
    const int* mods = BDLExpGetBDLMods();
    ASSERT_NE(mods, nullptr);
    ASSERT_EQ(mods[0], 1);
    EXPECT_EQ(mods[1 + 1], kWindow);
    EXPECT_EQ(mods[1 + 2], width);
    EXPECT_EQ(mods[1 + 4], ref);

    // Out of range: refused with an error record, the value and the queue kept.
    const float negative = -4.f;
    EXPECT_EQ(TamselSetData(kWindow, width, &negative, ref, 0, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(TamselRetrieveData(kWindow, width, &raw, ref, -1, 0, -1, -1, -1, 0, 2), 5);
    EXPECT_EQ(raw, 32.f);
    ASSERT_EQ(BDLExpGetNumBDLErrors(), 1);
    const int* error = BDLExpGetBDLErrorStruct(0);
    EXPECT_EQ(error[0], width);
    EXPECT_EQ(error[2], ref);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(error + 3), 128).find("Range"), std::string::npos);
    EXPECT_EQ(BDLExpGetBDLMods()[0], 1);

    // Given back to its default through Modax32: queued, and the component
    // server defaults the window again at once, so WIDTH holds its built-in
    // default (status 1), which for this required keyword is no value.
    const long widthId = Modax_ComKeyArrToDBID(kWindow, width, -1);
    EXPECT_EQ(Modax_RestoreDefault(widthId, 0, south), 1);
    EXPECT_EQ(BDLExpGetBDLMods()[0], 1);
    EXPECT_EQ(BDLExpGetBDLMods()[1 + 5], 0);
    EXPECT_EQ(Modax_GetDataStatus(widthId, south), 1);
    EXPECT_EQ(Modax_DataUndefinedOrReserved(widthId, south), 1);
}

// From the program's start: the engine-family class loads the processor,
// the office building is read, and a failed later read keeps it in force.
TEST_F(OfficeModel, StartsFromInitZEF2AndAFailedReadKeepsTheModel)
{
    CZEF2BaseClass zef2;
    ASSERT_EQ(zef2.InitZEF2(TALVANE_ENGINE_DIR, "BDLKEY.BIN", "", "Parsek32.dll", "ZEFSim32.dll", ""), 1);
    ASSERT_EQ(read(), 0);
    ASSERT_EQ(BDLExpGetCommandNumOccurences(kSpace), 4);
    // The read started Modax32 on the new tables.
    EXPECT_STREQ(Modax_GetComponentName(kSpace, 1), "Lobby");
    static std::vector<int> messages;
    messages.clear();
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "absent.inp", 0);
    EXPECT_EQ(ReadParsekInputFile(0, 0, 12, 1, 0,
                  [](int type, int, int, int) {
                      messages.push_back(type);
                      return 0;
                  }),
        -1);
    EXPECT_EQ(messages, std::vector<int>{4});
    EXPECT_NE(BDLDataValid(), 0);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), 4);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 1);
}

// Deletes a component after its children (deepest first, the highest
// reference of each command first so the ones still to go keep theirs).
void deleteWithChildren(int command, int reference)
{
    const int n =
        BDLGetNumChildrenAndOrAssignments(command, reference - BDLExpGetFirstCommandReference(command), 0, 1, 0, -1, 0);
    std::vector<int> children(n);
    if (n > 0) {
        ASSERT_EQ(
            BDLGetChildRefs(command, n, children.data(), reference - BDLExpGetFirstCommandReference(command), -1, 0),
            1);
    }
    std::sort(children.rbegin(), children.rend());
    for (const int child : children)
        deleteWithChildren(BDLExpGetCommandFromReference(child), child);
    Modax_DeleteComponent(command, reference - BDLExpGetFirstCommandReference(command));
}

// Every reference of the model resolves: names, parents and LIKEs name
// existing components, and no value names a deleted or undefined symbol.
void expectConsistent()
{
    const BDLPointerBlock* block = GetBDLStruct();
    const tamsel::Tables t(block);
    for (int c = 1; c <= t.commandCount(); ++c) {
        const auto cmd = t.command(c);
        if (cmd.aliasOf() != 0)
            continue;
        for (int i = 0; i < cmd.componentCount(); ++i) {
            const int ref = cmd.firstComponent() + i;
            const auto row = t.component(ref);
            const auto name = t.symbol(row.nameSymbol());
            if (row.nameSymbol() != 0) { // a named component
                ASSERT_TRUE(name.valid()) << c << "/" << i;
                EXPECT_EQ(name.kindCode(), cmd.kindCode()) << t.symbolName(row.nameSymbol());
                EXPECT_EQ(name.ordinal(), i + 1) << t.symbolName(row.nameSymbol());
            }
            for (const int other : {std::abs(static_cast<int>(row.parent())), static_cast<int>(row.liked())})
                EXPECT_TRUE(other == 0 || BDLExpGetCommandFromReference(other) > 0) << t.symbolName(row.nameSymbol());
            const int first = t.firstKeywordIndex(c);
            for (int k = first; first > 0 && k < first + cmd.keywordsPerSet(); ++k) {
                const auto key = t.keyword(k);
                if (key.valueType() != 2 && key.valueType() != 10)
                    continue;
                for (int e = 0; e < std::max(1, static_cast<int>(key.valueCount())); ++e) {
                    tamsel::Word w = 0;
                    if (t.read(c, k, ref, e, w) == 0 || t.isMarker(w) || w <= 0)
                        continue;
                    const auto sym = t.symbol(w);
                    EXPECT_TRUE(sym.valid() && sym.kindCode() != 1000000) << t.symbolName(row.nameSymbol());
                    if (sym.valid() && sym.kindCode() < 100) {
                        EXPECT_NE(sym.definedLine(), 0) << t.symbolName(w);
                    }
                }
            }
        }
    }
}

TEST_F(OfficeModel, DeletesASpaceWithItsWallsAndWindows)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int office2 = TamselGetReferenceIndex(kSpace, positionNamed(kSpace, "Office 2"), 0);
    const int windows = BDLExpGetCommandNumOccurences(kWindow);
    ASSERT_GT(office2, 0);
    deleteWithChildren(kSpace, office2);

    std::vector<std::string> spaces;
    for (int i = 0; i < BDLExpGetCommandNumOccurences(kSpace); ++i)
        spaces.emplace_back(Modax_GetComponentName(kSpace, i));
    EXPECT_EQ(spaces, (std::vector<std::string>{"Office 1", "Lobby", "Conference"}));
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kWindow), windows - 1);
    EXPECT_EQ(positionNamed(kWindow, "Office 2 S Win"), -1);
    // The conference room was LIKE the deleted space: its link is gone, its
    // own wall still belongs to it (as a proposed parent, negative).
    const int conference = TamselGetReferenceIndex(kSpace, 2, 0);
    EXPECT_EQ(Modax_ObjectIsLinked(kSpace, 2, 0), 0);
    int child = 0;
    ASSERT_EQ(BDLGetChildRefs(kSpace, 1, &child, 2, 10, 0), 1);
    EXPECT_STREQ(BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(10, child, 0, -1, -1, -1)), "Conference West");
    EXPECT_GT(conference, 0);
    expectConsistent();
}

// Components of another file join the model in force.
TEST_F(OfficeModel, ImportAddsComponentsToTheModel)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    // A space needs its height: nothing defaults it.
    std::ofstream(dir.path() / "extra.inp") << "\"Atrium\" = SPACE\n   HEIGHT = 10 AREA/PERSON = 80 ..\nEND ..\n";
    EXPECT_EQ(ImportParsekInputFile("extra.inp", 1, nullptr), 0);
    ASSERT_EQ(BDLExpGetCommandNumOccurences(kSpace), 5);
    EXPECT_STREQ(Modax_GetComponentName(kSpace, 4), "Atrium");
    EXPECT_EQ(ImportParsekInputFile("absent.inp", 1, nullptr), -1);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), 5);
}

// The component model's own calls: references, symbols, markers, the
// reference list, and a call that needs a part not built yet.
TEST_F(OfficeModel, ComponentModelCallsAnswerFromTheTables)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int lobby = TamselGetReferenceIndex(kSpace, 1, 0);
    ASSERT_GT(lobby, 0);
    EXPECT_EQ(BDLExpGetCommandFromReference(lobby), kSpace);
    const int symbol = BDLComRefToSymbolIndex(kSpace, lobby, 0, -1, -1, -1);
    EXPECT_EQ(BDLExpSymbolNameToIndex("Lobby   ", BDLExpGetSymbolTypeOfCommand(kSpace), 0), symbol);
    EXPECT_EQ(BDLExpGetRefFromComAndSym(kSpace, symbol), lobby);
    EXPECT_EQ(BDLExpSymbolIndexToValue(symbol), 2);
    EXPECT_GT(BDLExpIsDuplicateUName("Lobby", -1), 0);
    EXPECT_EQ(BDLExpIsDuplicateUName("Atrium", -1), 0);
    EXPECT_EQ(BDLExpGetCommandFromSymbolType(BDLExpGetSymbolTypeOfCommand(kSpace)), kSpace);
    EXPECT_GT(BDLExpCanCreateAnother(kSpace), 0);

    // The active component: chosen, and following a deletion before it.
    ASSERT_EQ(SetActiveBDLReference(lobby + 2, 0), 1);
    EXPECT_EQ(GetActiveBDLReference(kSpace), lobby + 2);
    Modax_DeleteComponent(kSpace, 0);
    EXPECT_EQ(GetActiveBDLReference(kSpace), lobby + 1);
    Tamsel32_InitializeActiveRefs();
    EXPECT_EQ(GetActiveBDLReference(kSpace), TamselGetReferenceIndex(kSpace, 2, 0));

    for (const auto& [value, kind] :
        {std::pair{-99999.f, 1}, {-88888.f, 2}, {-77777.f, 3}, {-66666.f, 4}, {0.f, 0}, {-99999.5f, 0}})
        EXPECT_EQ(IsBDLReservedValue(value), kind) << value;

    Tamsel_ClearReferenceList();
    int position = 0;
    for (int i = 0; i < 5000 && position >= 0; ++i)
        position = Tamsel_AddToReferenceList(i + 1);
    EXPECT_EQ(position, 4999);
    EXPECT_LT(Tamsel_AddToReferenceList(1), 0);
    EXPECT_EQ(Tamsel_GetReferenceInList(4999), 5000);
    EXPECT_EQ(Tamsel_GetReferenceInList(5000), 0);

    // The key file of a run on the office, beside its input.
    EXPECT_EQ(TamselWriteNHKFile(dir.path().c_str(), TALVANE_ENGINE_DIR, "office.inp"), 1);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 0);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "office.NHK"));
}

// Components are created through the processor's component server: a new
// name under a chosen parent, with every check done before anything changes.
TEST_F(OfficeModel, CreatesComponentsThroughTheProcessor)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    constexpr int kFloor = 7;
    const int floor2 = TamselGetReferenceIndex(kFloor, 1, 0);
    const int spaces = BDLExpGetCommandNumOccurences(kSpace);
    ASSERT_GT(floor2, 0);

    const int atrium = TamselCreateObject(kSpace, floor2, "Atrium");
    ASSERT_GT(atrium, 0);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 0);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), spaces + 1);
    EXPECT_EQ(BDLExpGetCommandFromReference(atrium), kSpace);
    EXPECT_STREQ(Modax_GetComponentName(kSpace, spaces), "Atrium");
    EXPECT_EQ(tamsel::Tables(GetBDLStruct()).component(atrium).parent(), floor2);
    // A new component holds no values yet: it can be given them.
    const float height = 14.0f;
    EXPECT_EQ(
        TamselSetData(kSpace, keywordNamed(kSpace, "HEIGHT"), &height, atrium, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0), 1);

    // Refusals change nothing and say why.
    struct Refusal
    {
        int command, parent;
        const char* name;
        const char* why;
    };
    for (const Refusal& r :
        {Refusal{kSpace, 0, "Lobby", "already in use"}, Refusal{kSpace, 0, "", "needs a name"},
            Refusal{kSpace, 999999, "Atrium 2", "parent"},
            Refusal{kSpace, 0, "A name of more than thirty-two characters", "longer"}, Refusal{0, 0, "X", "command"}}) {
        EXPECT_LE(TamselCreateObject(r.command, r.parent, r.name), 0) << r.name;
        ASSERT_EQ(BDLExpGetNumBDLErrors(), 1) << r.name;
        EXPECT_NE(std::string(reinterpret_cast<const char*>(BDLExpGetBDLErrorStruct(0) + 3), 128).find(r.why),
            std::string::npos)
            << r.name;
    }
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), spaces + 1);

    // A copy takes the source's given values; a missing source is refused.
    const int lobby = TamselGetReferenceIndex(kSpace, 1, 0);
    const int widthKeyword = keywordNamed(kSpace, "WIDTH");
    ASSERT_EQ(BDLExpCopyComponent(kSpace, lobby, atrium), 0);
    float lobbyWidth = 0, atriumWidth = 0;
    ASSERT_GT(TamselRetrieveData(kSpace, widthKeyword, &lobbyWidth, lobby, 0, 0, -1, -1, -1, 0, 2), 0);
    ASSERT_GT(TamselRetrieveData(kSpace, widthKeyword, &atriumWidth, atrium, 0, 0, -1, -1, -1, 0, 2), 0);
    EXPECT_EQ(atriumWidth, 20.0f);
    EXPECT_EQ(lobbyWidth, 20.0f);
    EXPECT_NE(BDLExpCopyComponent(kSpace, 999999, atrium), 0);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 1);
    expectConsistent();
}

// Geometry of the office building: objects by type and filter, blocks
// checked for reserved coordinates, and the change rules.
TEST_F(OfficeModel, GeometryObjectsBlocksAndChangeRules)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int width = keywordNamed(kWindow, "WIDTH");
    const int overhang = keywordNamed(kWindow, "OVERHANG-D");
    ASSERT_GT(overhang, 0);

    // Every window twice (slots 0 and 1); none has an overhang.
    EXPECT_EQ(Modax_GetNumObjects(12), 2 * BDLExpGetCommandNumOccurences(kWindow));
    EXPECT_EQ(Modax_GetNumObjects(14), 0);
    const int south = TamselGetReferenceIndex(kWindow, positionNamed(kWindow, "Office 1 S Win"), 0);
    const float deep = 2.f;
    ASSERT_NE(TamselSetData(kWindow, overhang, &deep, south, 0, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0), 0);
    int ref = 0;
    EXPECT_EQ(Modax_GetNumObjects(14), 1);
    EXPECT_EQ(Modax_GetGeometry(14, 0, ref), nullptr); // no block computed yet
    EXPECT_EQ(ref, south);

    // A wall without a parent is no object.
    const int walls = Modax_GetNumObjects(4);
    ASSERT_GT(walls, 0);
    const tamsel::TablesEditor ed(GetBDLStruct());
    auto wall = ed.component(TamselGetReferenceIndex(10, 0, 0));
    const int parent = wall.parent();
    wall.parent() = 0;
    EXPECT_EQ(Modax_GetNumObjects(4), walls - 1);
    wall.parent() = parent;

    // A block in the free end of the work array, named by the window's slot 0.
    const int pos = ed.block()->storageControl[0] + 10;
    const float points[] = {0, 0, 0, 30, 0, 0};
    *ed.word(pos) = 2;
    std::memcpy(ed.word(pos + 1), points, sizeof points);
    *ed.word(ed.component(south).block() + 1) = pos; // header word 1: slot 0
    EXPECT_EQ(Modax_GetGeometryPtrByRefIdx(12, south, 0), pos);
    const int* block = Modax_GetGeometryByRefIdx(12, south, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(Modax_GetGeometryWallChildInPlaneByRefIdx(south), block);
    const float reserved = -99999.f;
    std::memcpy(ed.word(pos + 4), &reserved, sizeof reserved); // the second point's x
    EXPECT_EQ(Modax_GetGeometryByRefIdx(12, south, 0), nullptr);
    *ed.word(ed.component(south).block() + 1) = 0;

    // Change rules; POLYGON takes every keyword.
    EXPECT_EQ(Modax_BDLComKeyRequiresGeometryRecalc(kWindow, width), 1);
    EXPECT_EQ(Modax_BDLComKeyRequiresGeometryRecalc(kWindow, keywordNamed(kWindow, "GLASS-TYPE")), 0);
    EXPECT_EQ(Modax_BDLComKeyRequiresGeometryRecalc(kSpace, kModaxParentKeyword), 1);
    EXPECT_EQ(Modax_BDLComKeyRequiresGeometryRecalc(40, Modax_GetFirstKeywordIndex(40) + 1), 1);
    EXPECT_EQ(Modax_BDLComKeyRequiresGeometryRefresh(kSpace, keywordNamed(kSpace, "ZONE-TYPE")), 1);
    EXPECT_EQ(Modax_BDLComKeyRequiresDaylightGeometryRefresh(kSpace, keywordNamed(kSpace, "DAYLIGHTING")), 1);
    EXPECT_EQ(Modax_BDLComKeyRequiresDaylightGeometryRefresh(kSpace, keywordNamed(kSpace, "ZONE-TYPE")), 0);
    EXPECT_EQ(Modax_BDLModRequiresGeometryRecalc(BDLExpGetBDLMods()), 1); // the overhang set above
    EXPECT_EQ(Modax_BDLModRequiresGeometryRefresh(BDLExpGetBDLMods()), 0);
    EXPECT_EQ(Modax_BDLModRequiresGeometryRecalc(nullptr), 0);
    EXPECT_EQ(Modax_CommandHasGeometry(41), 1);
    EXPECT_EQ(Modax_CommandHasGeometry(7), 0);
}

// The office building's plant: none at first, then loops and equipment
// added to its input.
TEST_F(OfficeModel, PlantLoopsEquipmentAndPumps)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    {
        CBDLPlant plant;
        std::vector<CBDLCirculationLoop*> loops;
        for (int type = 1; type <= 9; ++type) {
            EXPECT_TRUE(plant.Loops(type).empty());
            EXPECT_EQ(plant.GetLoops(loops, type), 0);
        }
        EXPECT_EQ(plant.GetLoopTypeAbbreviation(7), std::string("WLHP"));
        EXPECT_EQ(plant.GetLoopTypeAbbreviation(0), nullptr);
        EXPECT_EQ(plant.GetLoopTypeAbbreviation(10), nullptr);
    }

    std::ifstream in(dir.path() / "office.inp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string plantInput = R"(
"Loop Pump" = PUMP ..
"CHW Loop" = CIRCULATION-LOOP
   TYPE         = CHW
   LOOP-PUMP    = "Loop Pump" ..
"CHW Secondary" = CIRCULATION-LOOP
   TYPE         = CHW
   SUBTYPE      = SECONDARY
   PRIMARY-LOOP = "CHW Loop" ..
"WLHP Loop" = CIRCULATION-LOOP
   TYPE         = WLHP ..
"Chiller Pump" = PUMP ..
"Chiller 1" = CHILLER
   TYPE         = ELEC-OPEN-CENT
   CHW-LOOP     = "CHW Loop"
   CHW-PUMP     = "Chiller Pump" ..
"Boiler 1" = BOILER
   HW-LOOP      = "WLHP Loop" ..
)";
    text.insert(text.rfind("END .."), plantInput);
    std::ofstream(dir.path() / "plant.inp") << text;
    ASSERT_GE(read("plant.inp"), 0);
    ASSERT_EQ(Modax32_Init(""), 1);

    CBDLPlant plant;
    std::vector<CBDLCirculationLoop*> loops;
    ASSERT_EQ(plant.GetLoops(loops, 7), 1);
    const int wlhp = loops[0]->reference;
    EXPECT_EQ(plant.GetEquipmentType(64, wlhp), 7);
    EXPECT_EQ(plant.GetLoops(loops, -1), 3);
    ASSERT_EQ(plant.GetLoops(loops, 1), 2);
    CBDLCirculationLoop* chw = loops[0];
    EXPECT_EQ(plant.GetLoops(loops, 1, 2), 1);
    ASSERT_EQ(chw->secondaryLoops.size(), 1u);
    EXPECT_EQ(chw->secondaryLoops[0], loops[0]);
    ASSERT_EQ(chw->roles[0].size(), 1u); // the chiller serves it
    EXPECT_EQ(chw->roles[0][0]->command, 65);
    EXPECT_EQ(chw->roles[0][0]->typeValue, 1);
    ASSERT_NE(chw->pump, nullptr);
    ASSERT_EQ(chw->roles[0][0]->pumps.size(), 1u);
    EXPECT_NE(chw->roles[0][0]->pumps[0], chw->pump);
    ASSERT_EQ(plant.Loops(7)[0]->roles[0].size(), 1u); // the boiler heats the WLHP loop
    EXPECT_EQ(plant.Loops(7)[0]->roles[0][0]->command, 66);
    EXPECT_EQ(plant.GetPumpPointer(BDLComRefToSymbolIndex(64, chw->reference, 0, -1, -1, -1)), nullptr);

    // Deleting the first CHW loop: the later loops follow their components.
    const int first = chw->reference;
    Modax_DeleteComponent(64, first - BDLExpGetFirstCommandReference(64));
    plant.DecrementReferenceIndicesFollowingDeletion(first);
    EXPECT_STREQ(
        BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(64, plant.Loops(7)[0]->reference, 0, -1, -1, -1)), "WLHP Loop");
    EXPECT_STREQ(BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(64, plant.Loops(1)[1]->reference, 0, -1, -1, -1)),
        "CHW Secondary");
}

} // namespace

namespace {

constexpr int kSystem = 48;
constexpr int kZone = 55;

// The reference building (the office with its systems and plant).
class ReferenceModel : public OfficeModel
{
protected:
    void SetUp() override
    {
        for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / f, fs::copy_options::overwrite_existing);
    }
    static int named(int command, const char* name)
    {
        const int position = positionNamed(command, name);
        return position < 0 ? 0 : BDLExpGetFirstCommandReference(command) + position;
    }
    static int symbolOf(int command, const char* name)
    {
        return BDLComRefToSymbolIndex(command, named(command, name), 0, -1, -1, -1);
    }
    static int setParent(int command, int reference, int symbol)
    {
        return TamselSetData(command, kTamselParentKeyword, &symbol, reference, 0, 1, -1, 5, 0, 0, 0, 0, 1, 1, 1);
    }
};

} // namespace

TEST_F(ReferenceModel, AZoneMovesToAnotherSystemAndIsWrittenUnderIt)
{
    ASSERT_EQ(read("reference.inp"), 0);
    Modax_SetBlockSource(&GetBDLStruct);
    ASSERT_EQ(Modax32_Init(""), 1);
    const int zone = kZone;
    const int system = kSystem;
    const int office2 = named(zone, "Office 2 Zone");
    ASSERT_GT(office2, 0);
    ASSERT_EQ(BDLExpGetParentReference(office2), named(system, "Floor 2 VAV"));

    BDLExpResetModStruct();
    ASSERT_NE(setParent(zone, office2, symbolOf(system, "Lobby PSZ")), 0);
    EXPECT_EQ(BDLExpGetParentReference(office2), named(system, "Lobby PSZ"));
    EXPECT_EQ(BDLExpGetNumBDLMods(), 1);
    expectConsistent();

    // Written under its new system, and read back there.
    const std::string saved = (dir.path() / "moved.inp").string();
    ASSERT_NE(WriteBDLToFile(saved.c_str(), 0, 0), 0);
    ASSERT_EQ(read("moved.inp"), 0);
    EXPECT_EQ(BDLExpGetParentReference(named(zone, "Office 2 Zone")), named(system, "Lobby PSZ"));
    EXPECT_EQ(BDLExpGetParentReference(named(zone, "Conference Zone")), named(system, "Floor 2 VAV"));
}

TEST_F(ReferenceModel, AParentOfAnotherKindIsRefusedAndNothingChanges)
{
    ASSERT_EQ(read("reference.inp"), 0);
    Modax_SetBlockSource(&GetBDLStruct);
    ASSERT_EQ(Modax32_Init(""), 1);
    const int zone = kZone;
    const int office2 = named(zone, "Office 2 Zone");
    const int before = BDLExpGetParentReference(office2);
    BDLExpResetModStruct();
    // A space, a zone, no symbol at all.
    for (const int symbol : {symbolOf(kSpace, "Lobby"), symbolOf(zone, "Lobby Zone"), 0}) {
        EXPECT_EQ(setParent(zone, office2, symbol), 0) << symbol;
        EXPECT_EQ(BDLExpGetParentReference(office2), before);
        ASSERT_NE(BDLExpGetBDLErrorStruct(0), nullptr);
        EXPECT_NE(std::string(reinterpret_cast<const char*>(BDLExpGetBDLErrorStruct(0) + 3), 128).find("parent"),
            std::string::npos);
    }
    EXPECT_EQ(BDLExpGetNumBDLMods(), 0);
}
