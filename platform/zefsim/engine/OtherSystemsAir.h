// The air of the zones of other systems, for the moisture the air through an
// opening between two zones of different systems carries.
//
// The systems are simulated one after another, each over the whole year, so
// a system cannot see the zone air of a system simulated after it in the
// same pass. The run therefore goes over the systems whose zones meet through
// an opening again and again (HvacRun.cpp), each taking the other systems'
// zone air of the same hour as the latest pass left it (Gauss-Seidel over
// the systems), until no zone's air changes by more than kSettled in any
// hour; then the year is simulated once more for the results.
//
// Zones joined by a wide opening are nearly one air, and the passes then
// close in slowly, by much the same share each time: from the third pass on
// each pass starts from the last two mixed by Anderson's method (depth one:
// the share of the last step that best cancels the change in the residual,
// in the least-squares sense over every hour), which takes a third or so
// off the passes such zones need. Two zones of the reference office joined
// by an open partition of 300 ft2 settle in about 30 passes, zones joined by
// a narrow opening in 3 or 4.
//
// A zone's figure is its system's own while its system runs (its air after
// the coils with the zone's moisture); in the hours its system does not run,
// or before any pass has reached it, it is not known (NaN), and the air from
// it is taken as the receiving zone's own air (no moisture carried). The
// loads part's figure for a served space (its air with no system taking any
// moisture out) is never used in its place.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace zefsim::engine {

struct OtherSystemsAir
{
    // The change (kg/kg) in every hour of every zone under which the passes
    // have settled.
    static constexpr double kSettled = 1e-5;
    // At most this many passes before the results' year.
    static constexpr int kMaxPasses = 40;

    // By space (as the loads results): the zone's air (kg/kg) hour by hour;
    // empty for a space no zone of another system takes air from.
    std::vector<std::vector<float>> bySpace;
    // The largest change in a zone's air recorded since the last reset (kg/kg).
    double change = 0;

    // Keeps the hours of the space given (a run of `hours`).
    void keep(std::size_t space, std::size_t hours)
    {
        if (bySpace.size() <= space)
            bySpace.resize(space + 1);
        if (bySpace[space].empty())
            bySpace[space].assign(hours, std::numeric_limits<float>::quiet_NaN());
    }
    bool kept(std::size_t space) const { return space < bySpace.size() && !bySpace[space].empty(); }
    // The zone's air at hour h, NaN where it is not known.
    double at(std::size_t space, std::size_t h) const
    {
        if (!kept(space) || h >= bySpace[space].size())
            return std::numeric_limits<double>::quiet_NaN();
        return bySpace[space][h];
    }
    // Records a zone's air at hour h (NaN: its system did not run).
    void record(std::size_t space, std::size_t h, double w)
    {
        if (!kept(space) || h >= bySpace[space].size())
            return;
        float& old = bySpace[space][h];
        const float now = float(w);
        if (std::isnan(old) != std::isnan(now))
            change = std::max(change, std::isnan(now) ? std::abs(double(old)) : std::abs(double(now)));
        else if (!std::isnan(now))
            change = std::max(change, std::abs(double(now) - double(old)));
        old = now;
    }
};

} // namespace zefsim::engine
