/*
 * Works out one hour's cooling from a water economiser, and keeps the hour-by-hour thermal state
 * of a ground-loop field. A field is queried first and advanced afterwards: leavingWater,
 * leavingWaterPerWatt and fieldHeatWithin read the stored history without changing it, then
 * endHour, called once per hour, records the heat settled on. Parallel fields are nested objects
 * of the same class; shares splits the heat among them, while the methods named own deal with one
 * field by itself.
 */
#include "HeatExchangers.h"
#include "PhysicalConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zefsim::engine {

double economiserTowerTarget(const WaterEconomiser& e, double chilledWaterSupply)
{
    return std::max(kEconomiserFreezeGuard, chilledWaterSupply - e.approach);
}

double operateEconomiser(const WaterEconomiser& e, double load, double chilledWaterSupply, double condenserWater)
{
    if (!e.present() || load <= 0)
        return 0.0;
    // The comparisons are negated so that a NaN is rejected too.
    if (!(e.chilledWaterFlow > 0) || !(e.effectiveness > 0) || e.effectiveness > 1 || !(e.approach >= 0))
        throw std::invalid_argument(
            "water economiser " + e.name + ": its flow, effectiveness (0 to 1) and approach must be given");
    const double rate = e.chilledWaterFlow * constants::kWaterDensity * constants::kWaterSpecificHeat; // W/K
    const double returning = chilledWaterSupply + load / rate;
    if (condenserWater + e.approach >= returning)
        return 0.0;
    // At a rate of 4,000 W/K, a 20 kW load on a 7 C supply returns at 12 C; condenser water at 8 C
    // and effectiveness 0.8 then give 0.8 x 4,000 x 4 = 12.8 kW, capacity permitting.
    return std::min({load, e.capacity, e.effectiveness * rate * (returning - condenserWater)});
}

} // namespace zefsim::engine

namespace zefsim::engine {

double exponentialIntegral(double x)
{
    if (!(x > 0))
        throw std::invalid_argument("exponential integral: the argument must be positive");
    if (x <= 1.0) // Abramowitz and Stegun 5.1.53
        return -std::log(x) - 0.57721566 +
            x * (0.99999193 + x * (-0.24991055 + x * (0.05519968 + x * (-0.00976004 + x * 0.00107857))));
    // Abramowitz and Stegun 5.1.56
    const double num = x * x + 2.334733 * x + 0.250621, den = x * x + 3.330657 * x + 1.681534;
    // The fraction approximates x e^x E1(x), hence the division. Where e^x overflows, as at x =
    // 1000, the result is 0.
    return num / den / (x * std::exp(x));
}

GroundLoopField::GroundLoopField(const GroundLoop& loop) : loop_(loop)
{
    if (!(loop.boreLength > 0) || loop.bores < 1 || !(loop.conductivity > 0) || !(loop.volumetricHeatCapacity > 0) ||
        !(loop.boreRadius > 0) || !(loop.boreResistance >= 0))
        throw std::invalid_argument(
            "ground loop " + loop.name + ": its bore length, bore count and the soil's conductivity must be positive");
    perMetre_ = 1.0 / (loop.boreLength * loop.bores);
    pondWater_ = loop.groundTemperature;
    for (const GroundLoop& other : loop.parallel)
        parallel_.emplace_back(other);
    loop_.parallel.clear();
}

std::vector<double> GroundLoopField::shares(double heat) const
{
    // Field i leaves at a_i + b_i q_i; one temperature T for all with the
    // q_i adding to the heat: T = (heat + sum a_i / b_i) / sum 1 / b_i.
    std::vector<double> a{ownLeavingWater(0.0)}, b{ownPerWatt()};
    for (const GroundLoopField& f : parallel_) {
        a.push_back(f.leavingWater(0.0));
        b.push_back(f.leavingWaterPerWatt());
    }
    double sumA = 0, sumB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sumA += a[i] / b[i];
        sumB += 1.0 / b[i];
    }
    // With a = 12 and 14 C, b = 0.001 K/W for both and 4,000 W, t is 15 C and the shares are 3,000
    // and 1,000 W. With no heat they are 1,000 and -1,000 W: the fields still exchange heat.
    const double t = (heat + sumA) / sumB;
    std::vector<double> q(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        q[i] = (t - a[i]) / b[i];
    return q;
}

double GroundLoopField::leavingWater(double heat) const
{
    if (parallel_.empty())
        return ownLeavingWater(heat);
    return ownLeavingWater(shares(heat).front());
}

void GroundLoopField::endHour(double heat, const WeatherHour* weather)
{
    if (parallel_.empty()) {
        ownEndHour(heat, weather);
        return;
    }
    // Taken before any field closes its hour, because the shares depend on the histories that the
    // calls below extend.
    const std::vector<double> q = shares(heat);
    ownEndHour(q[0], weather);
    for (std::size_t i = 0; i < parallel_.size(); ++i)
        parallel_[i].endHour(q[i + 1], weather);
}

double GroundLoopField::leavingWaterPerWatt() const
{
    double conductance = 1.0 / ownPerWatt();
    for (const GroundLoopField& f : parallel_)
        conductance += 1.0 / f.leavingWaterPerWatt();
    return 1.0 / conductance;
}

double GroundLoopField::response(double hours) const
{
    if (hours <= 0)
        return 0.0;
    const double alpha = loop_.conductivity / loop_.volumetricHeatCapacity;
    const double x = loop_.boreRadius * loop_.boreRadius / (4.0 * alpha * hours * 3600.0);
    return exponentialIntegral(x) / (4.0 * std::numbers::pi * loop_.conductivity);
}

double GroundLoopField::ownLeavingWater(double heat) const
{
    if (loop_.kind != GroundLoopKind::bores)
        return pondWater_ + heat * perMetre_ * kPondCoilResistance;
    const double q = heat * perMetre_;
    // After 2 whole days and 5 hours of today, now is 54 and the current hour starts at 53.
    const double now = double(days_.size() * 24 + today_.size() + 1); // hours, the end of the current hour
    double wall = 0, previous = 0;
    // Adds the response to the change in load since the previous step, so the steps must come in
    // time order.
    const auto step = [&](double load, double start) {
        wall += (load - previous) * response(now - start);
        previous = load;
    };
    for (std::size_t d = 0; d < days_.size(); ++d)
        step(days_[d], double(24 * d));
    for (std::size_t h = 0; h < today_.size(); ++h)
        step(today_[h], double(24 * days_.size() + h));
    step(q, now - 1.0);
    return loop_.groundTemperature + wall + q * loop_.boreResistance;
}

void GroundLoopField::ownEndHour(double heat, const WeatherHour* weather)
{
    if (loop_.kind != GroundLoopKind::bores) {
        if (!weather)
            throw std::invalid_argument("ground loop " + loop_.name + ": a pond or lake needs the hour's weather");
        PondData pond;
        pond.groundConductivity = loop_.conductivity;
        pond.groundTemperature = loop_.groundTemperature;
        if (loop_.kind == GroundLoopKind::pond) {
            pond.area = kPondAreaPerMetre * loop_.boreLength * loop_.bores;
            pond.depth = kPondDepth;
            pondWater_ = pondHour(pond, pondWater_, heat, *weather);
        } else {
            pond.area = 1.0; // the lake's own balance, per square metre
            pond.depth = kLakeDepth;
            pondWater_ = pondHour(pond, pondWater_, 0.0, *weather);
        }
        return;
    }
    today_.push_back(heat * perMetre_);
    // Folding at 24 hours leaves the elapsed time unchanged: one more day replaces 24 entries of
    // today_.
    if (today_.size() == 24) {
        double mean = 0;
        for (double q : today_)
            mean += q / 24.0;
        days_.push_back(mean);
        today_.clear();
    }
}

// The slope of ownLeavingWater: past loads drop out, and the current hour's load acts through a
// one-hour response, so the two methods must change together.
double GroundLoopField::ownPerWatt() const
{
    return perMetre_ *
        (loop_.kind != GroundLoopKind::bores ? kPondCoilResistance : response(1.0) + loop_.boreResistance);
}

double fieldHeatWithin(const GroundLoopField& field, double heat, double limit)
{
    if (heat <= 0 || field.leavingWater(heat) <= limit)
        return heat;
    // Inverts the linear relation: 20 C with no heat, 0.002 K/W and a 30 C limit leave room for
    // 5,000 W. A field already above the limit gives a negative room, clamped to 0.
    const double room = (limit - field.leavingWater(0.0)) / field.leavingWaterPerWatt();
    return std::clamp(room, 0.0, heat);
}

} // namespace zefsim::engine
