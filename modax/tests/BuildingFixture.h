// A small building in a table block: spaces with LIKEs, walls that are their
// children, an interior wall NEXT-TO a space, a zone naming one and a
// command whose required reference names walls.
#pragma once

#include "ModelFixture.h"

namespace modaxtest {

constexpr int kSpace = 8, kWall = 10, kInteriorWall = 13, kZone = 55, kPumpUser = 20, kDoor = 33;
constexpr int kSpaceKind = 70, kWallKind = 20, kZoneKind = 90;
// Global keyword indices (row - 100).
constexpr int kArea = 10, kAzimuth = 12, kNextTo = 13, kZoneSpace = 14, kSpaceList = 15, kPumpWall = 16;

// Spaces S1-S4 (rows 40-43; S2 LIKE S1, S3 LIKE S2, S4 LIKE S3), walls
// W1-W3 (rows 50-52) in S2, S3, S4, interior wall IW1 (row 55) in S1 NEXT-TO
// S4, zone Z1 (row 60) naming S3 twice.
struct Building : TableBlock
{
    Building() : TableBlock(60)
    {
        const auto command = [&](int c, const char* name, int kind, int keywordRow, int keywords, int first, int count,
                                 int own, int parent) {
            auto r = cmd(c);
            pack(r.name(), name);
            r.kindCode() = kind;
            r.firstKeywordRow() = keywordRow;
            r.keywordsPerSet() = keywords;
            r.firstComponent() = first;
            r.componentCount() = count;
            r.capacity() = 10;
            r.headerWords() = 2;
            r.valueLength() = 10;
            r.defaultLength() = 10;
            r.ownLink() = own;
            r.parentLink() = parent;
        };
        command(kSpace, "SPACE", kSpaceKind, 110, 1, 40, 4, 8, 0);
        command(kWall, "EXTERIOR-WALL", kWallKind, 112, 1, 50, 3, 10, 8);
        command(kInteriorWall, "INTERIOR-WALL", 46, 113, 1, 55, 1, 10, 8);
        command(kZone, "ZONE", kZoneKind, 114, 1, 60, 1, 0, 0);
        command(kPumpUser, "PUMP-USER", 0, 116, 2, 0, 0, 0, 0);
        command(kDoor, "DOOR", 55, 118, 0, 0, 0, 0, 10);
        cmd(kZone).keywordsPerSet() = 2;
        addKeyword(110, "AREA", 1, 1, 1);
        addKeyword(112, "AZIMUTH", 1, 1, 1);
        addKeyword(113, "NEXT-TO", 2, 1, 1, kSpaceKind);
        addKeyword(114, "SPACE", 2, 2, 1, kSpaceKind);
        addKeyword(115, "SPACE-LIST", 12, 0, 3, kSpaceKind);
        addKeyword(116, "WALL", 10, 1, 1, kWallKind);
        addKeyword(117, "OPTIONS", 20, 0, 2);
        // Required: a zone's SPACE, a pump user's WALL.
        cmd(kZone).defaultArrays() = 6001;
        at(6001 + 3 * 10 + 1 - 1) = F(-99999.f);
        at(6001 + 3 * 10 + 1) = F(-99999.f);
        cmd(kPumpUser).defaultArrays() = 6101;
        at(6101 + 3 * 10 + 1 - 1) = F(-99999.f);

        const char* spaces[] = {"S1", "S2", "S3", "S4"};
        for (int i = 0; i < 4; ++i) {
            addSymbol(3 + i, spaces[i], kSpaceKind, i + 1);
            addComponent(40 + i, 3 + i, 2001 + 100 * i, 0, i > 0 ? 40 + i - 1 : 0);
            setValue(2001 + 100 * i, 1, 0, 5, F(100.f * (i + 1)));
        }
        const char* walls[] = {"W1", "W2", "W3"};
        for (int i = 0; i < 3; ++i) {
            addSymbol(10 + i, walls[i], kWallKind, i + 1);
            addComponent(50 + i, 10 + i, 3001 + 100 * i, i == 2 ? -43 : 41 + i); // W3's parent proposed
            setValue(3001 + 100 * i, 1, 0, 5, F(90.f * i));
        }
        addSymbol(13, "IW1", 46, 1);
        addComponent(55, 13, 3501, 40);
        setValue(3501, 1, 0, 5, 6); // NEXT-TO S4
        addSymbol(14, "Z1", kZoneKind, 1);
        addComponent(60, 14, 4001);
        setValue(4001, 1, 0, 5, 5); // S3
        setValue(4001, 1, 1, 5, 5);
        setValue(4001, 3, 0, 1, F(-99999.f)); // no list yet: both value words reserved
        at(4001 + 2 + 3 + 10) = F(-99999.f);
        cmd(kSpace).currentComponent() = 43;
    }
};

} // namespace modaxtest
