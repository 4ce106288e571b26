/*
 * Brings component costs and a year's energy bills to present worth, then writes them out.
 * lifeCycle does all the costing: the uniform factor covers what recurs yearly, maintenance and
 * energy, and the single factor covers replacements and residual values at their own dates. The
 * two add functions read the finished LifeCycle and do no costing of their own.
 */
#include "EconomicsLifeCycle.h"

#include <cmath>
#include <stdexcept>

#include "ResultFileWriter.h"

namespace zefsim::engine {

double singlePresentWorth(double discountRate, double years) { return 1.0 / std::pow(1.0 + discountRate, years); }

double uniformPresentWorth(double discountRate, int years)
{
    if (years <= 0)
        return 0.0;
    // At a rate of 0 the formula below is 0/0; its limit is the number of years.
    if (std::abs(discountRate) < 1e-12)
        return years;
    // At 3 % over 25 years growth is about 2.094 and the factor about 17.41.
    const double growth = std::pow(1.0 + discountRate, years);
    return (growth - 1.0) / (discountRate * growth);
}

LifeCycle lifeCycle(const std::vector<ComponentCost>& components, double annualEnergyCost, const LifeCycleTerms& terms)
{
    // Written as a negated comparison so that a NaN rate is refused as well. At -1 the discount
    // base 1 + d would be 0.
    if (!(terms.discountRate > -1.0) || !std::isfinite(terms.discountRate) || terms.studyYears < 1)
        throw std::invalid_argument("life-cycle costs: the discount rate must exceed -100 % and the study last a year");
    if (!std::isfinite(annualEnergyCost))
        throw std::invalid_argument("life-cycle costs: the year's utility bills are not a number");
    const double d = terms.discountRate;
    const int n = terms.studyYears;
    const double upv = uniformPresentWorth(d, n);
    LifeCycle lc;
    lc.terms = terms;
    for (const ComponentCost& c : components) {
        for (double v : {c.firstCost, c.laborCost, c.unitCost, c.quantity, c.life, c.maintenance, c.replaceCost})
            if (!std::isfinite(v) || v < 0)
                throw std::invalid_argument("COMPONENT-COST " + c.name + ": a cost, quantity or life below 0");
        ComponentLifeCycle r;
        r.name = c.name;
        r.initial = c.initial();
        r.annualMaintenance = c.maintenance;
        r.life = c.life;
        r.maintenance = c.maintenance * upv;
        if (c.life > 0) {
            // Replaced at the end of each life that ends before the study does;
            // the last installation's unused life is its residual value.
            double installedAt = 0, installedCost = r.initial;
            // The margin stops rounding in the summed t from adding a replacement at the study's
            // end: a life of 5 in 25 years is replaced at 5, 10, 15 and 20, not at 25.
            for (double t = c.life; t < n - 1e-9; t += c.life) {
                r.replacements += c.replaceCost * singlePresentWorth(d, t);
                installedAt = t;
                installedCost = c.replaceCost;
            }
            // A life of 10 in 25 years is last installed at 20, leaving (20 + 10 - 25) / 10 = 0.5
            // of the replacement cost. A life of 40 is never replaced and leaves 15 / 40 of the
            // initial cost.
            const double unused = std::max(0.0, installedAt + c.life - n) / c.life;
            r.residual = installedCost * unused * singlePresentWorth(d, n);
        }
        r.total = r.initial + r.maintenance + r.replacements - r.residual;
        lc.initial += r.initial;
        lc.maintenance += r.maintenance;
        // Residuals are netted here, so the building total below must not subtract them again.
        lc.replacements += r.replacements - r.residual;
        lc.components.push_back(std::move(r));
    }
    lc.annualEnergyCost = annualEnergyCost;
    lc.energy = annualEnergyCost * upv;
    lc.total = lc.initial + lc.maintenance + lc.replacements + lc.energy;
    return lc;
}

void addLifeCycleReport(ReportFileWriter& w, const LifeCycle& lc)
{
    // Writes one instance holding a single record in table 1. The order of `words` fixes the word
    // numbers in the file, so reordering a caller's list changes the report's layout.
    const auto record = [&](int report, const char* title, const std::string& name,
                            std::initializer_list<double> words) {
        const int instance = w.beginReport(report, title, name);
        w.restartRecord(instance);
        std::vector<Word> data;
        for (double v : words)
            data.push_back(floatWord(static_cast<float>(v)));
        w.dataRecord(instance, 1, data);
        w.endRecord(instance);
    };
    for (const ComponentLifeCycle& c : lc.components)
        record(kLifeCycleReport, "LIFE-CYCLE COSTS", c.name,
            {c.initial, c.annualMaintenance, c.life, c.maintenance, c.replacements, c.residual, c.total});
    record(kBuildingLifeCycleReport, "BUILDING LIFE-CYCLE COST", "",
        {lc.terms.discountRate, double(lc.terms.studyYears), lc.initial, lc.maintenance, lc.replacements,
            lc.annualEnergyCost, lc.energy, lc.total});
}

void addComponentCostKeyObjects(KeyObjectFileWriter& writer, const LifeCycle& lc)
{
    std::vector<KeyObjectFileWriter::Component> components;
    for (const ComponentLifeCycle& c : lc.components)
        components.push_back({c.name, 0});
    // Without components no COMPONENT-COST entry is added at all.
    if (!components.empty())
        writer.add(kComponentCostKeyType, "COMPONENT-COST", std::move(components));
}

} // namespace zefsim::engine
