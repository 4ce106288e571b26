/*
 * Prints the indexes of both libraries as tables in the listing, straight from the rows and line
 * counters held in memory.
 */
#include "control/LibraryContents.h"

#include "control/Diagnostics.h"
#include "control/SymbolTable.h"

#include <string>

namespace parsek {

namespace {

void listIndex(ParsekContext& ctx, const LibraryIndex& index, const std::string& title)
{
    listingRecord(ctx, " ");
    listingRecord(ctx, " ");
    // The title is right-aligned in 13 columns, so it must not be longer: the subtraction is
    // unsigned.
    listingRecord(ctx,
        " " + std::string(13 - title.size(), ' ') + title + " Library listing:  (Current Line is" +
            formatI(index.lineCounter, 5) + ")");
    // The blanks align the headings with the row fields: name at column 10, type at 44, line at
    // 62.
    listingRecord(ctx, " Entry   Name" + std::string(30, ' ') + "Entry Type" + std::string(8, ' ') + "Line Number");
    listingRecord(ctx, " ");
    listingRecord(ctx, " ");
    for (std::int32_t e = 1; e <= index.count; ++e) {
        const auto row = index.row(e);
        listingRecord(ctx,
            " " + formatI(e, 4) + "    " + unpackText(row.name(), 32) + "  " +
                unpackText(KINDNAME(ctx, row.kindCode()), 16) + "  " + formatI(row.line(), 6));
    }
}

} // namespace

void LIBCONTENTS(ParsekContext& ctx)
{
    listIndex(ctx, ctx.run.libraries.standard, "ZEF-2 Default");
    listIndex(ctx, ctx.run.libraries.user, "User Custom ");
}

} // namespace parsek
