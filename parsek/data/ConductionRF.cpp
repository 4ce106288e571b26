/*
 * Runs the response factor computation on a layer table in the run's units and reports an outcome
 * other than Done as a diagnostic.
 */
#include "data/ConductionRF.h"

#include "bdlfile/Units.h"
#include "control/Diagnostics.h"

namespace parsek {

void RFCALC(ParsekContext& ctx, std::string_view layersName, LayerTable& table, ResponseFactors& out)
{
    RfOptions options;
    options.metric = ctx.tables.unitSystem[0] != 0;
    if (options.metric) {
        constexpr int kUValueClass = 6;
        // The 1e-7 tolerance is converted like a U-value for a metric run; otherwise the options
        // keep their own default. Unit classes count from 1, hence the index less one.
        options.tolerance = bdlkey::convertValue(
            kUValueClass, ctx.tables.unitFactors[kUValueClass - 1], 1e-7f, bdlkey::UnitDirection::ToMetric);
    }
    std::array<Word, 8> name{};
    // Eight words hold 32 characters; a longer name is cut.
    packText(layersName, name);
    switch (computeResponseFactors(table, options, out)) {
    case RfOutcome::Done:
        break;
    case RfOutcome::TooManyLayers: {
        std::array<Word, 4> what{};
        packText("MATERIAL LAYERS ", what);
        const Word count[1] = {kMaxLayers}, most[1] = {kMaxLayers - 1};
        DIAGMSG2(ctx, Msg2::NumberAboveMaximum, what, count, most);
        break;
    }
    case RfOutcome::NoRoot:
        DIAGMSG2(ctx, Msg2::CannotSimulateLayersGivenWallToo, name);
        break;
    case RfOutcome::TooManyRoots:
    case RfOutcome::NotSettled:
        DIAGMSG2(ctx, Msg2::CanNotSimulateLayersGivenWall, name);
        break;
    }
}

} // namespace parsek
