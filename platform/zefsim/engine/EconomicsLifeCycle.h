// Life-cycle costs of the building's components (COMPONENT-COST) and of its
// energy, by the present-worth method of NIST Handbook 135 (Fuller and
// Petersen, "Life-Cycle Costing Manual for the Federal Energy Management
// Program", 1995), in constant money at a real discount rate d over a study
// period of N years:
// - initial cost: FIRST-COST + LABOR-COST + UNIT-COST x QUANTITY, at year 0;
// - maintenance: MAINTENANCE-COST each year, times the uniform present-worth
//   factor UPV = ((1 + d)^N - 1) / (d (1 + d)^N) (N when d = 0);
// - replacements: REPLACE-COST at the end of each LIFE before the study
//   period ends, each times the single present-worth factor 1 / (1 + d)^t;
// - residual value: the share of its life the last installation (the
//   replacement, or the initial cost when none) has left at the end of the
//   study, straight-line, discounted from year N and taken off;
// - energy: the year's utility bills times UPV (the simulated year repeated).
// A LIFE of 0 is a component that lasts the study: no replacement, no
// residual value.
//
// The input holds no discount rate or study period: the engine takes a real
// discount rate of 3 % and a study period of 25 years, the floor of the
// discount rate and the longest study period of the US federal life-cycle
// cost rules (10 CFR 436, subpart A).
//
// The economics report file (".erp") gets report 3006 "LIFE-CYCLE COSTS": one
// instance per COMPONENT-COST (key type 2001, the title names it), table 1:
// word 1 the initial cost, 2 the annual maintenance, 3 the life (years), 4
// the present worth of maintenance, 5 of replacements, 6 of the residual
// value (taken off), 7 the life-cycle cost; and report 3007 "BUILDING
// LIFE-CYCLE COST", one instance without a name, table 1: word 1 the
// discount rate, 2 the study period (years), 3 the initial costs, 4 the
// present worth of maintenance, 5 of replacements less residual values, 6
// the year's utility bills, 7 their present worth, 8 the building's
// life-cycle cost. (The building has a report of its own: an instance
// without a name answers every query of its report.)
#pragma once

#include <string>
#include <vector>

#include "ResultFileWriterFwd.h"

namespace zefsim::engine {

inline constexpr int kLifeCycleReport = 3006, kBuildingLifeCycleReport = 3007, kComponentCostKeyType = 2001;

struct ComponentCost
{
    std::string name;
    double firstCost = 0, laborCost = 0, unitCost = 0, quantity = 1;
    double life = 20; // years; 0: lasts the study
    double maintenance = 0; // a year
    double replaceCost = 0;

    double initial() const { return firstCost + laborCost + unitCost * quantity; }
};

struct LifeCycleTerms
{
    double discountRate = 0.03; // real, a year
    int studyYears = 25;
};

struct ComponentLifeCycle
{
    std::string name;
    double initial = 0, annualMaintenance = 0, life = 0;
    double maintenance = 0, replacements = 0, residual = 0; // present worths
    double total = 0; // initial + maintenance + replacements - residual
};

struct LifeCycle
{
    LifeCycleTerms terms;
    std::vector<ComponentLifeCycle> components;
    double initial = 0, maintenance = 0, replacements = 0; // replacements net of residual values
    double annualEnergyCost = 0, energy = 0; // the year's bills, their present worth
    double total = 0;
};

// 1 / (1 + d)^t.
double singlePresentWorth(double discountRate, double years);
// Sum of 1 / (1 + d)^t for t = 1..n.
double uniformPresentWorth(double discountRate, int years);

// Throws std::invalid_argument naming the component whose figures are not
// finite or negative, or when the terms are out of range.
LifeCycle lifeCycle(const std::vector<ComponentCost>& components, double annualEnergyCost, const LifeCycleTerms& terms);

void addLifeCycleReport(zefsim::ReportFileWriter& writer, const LifeCycle& lifeCycle);
// The COMPONENT-COSTs as key objects of the run's key-object file.
void addComponentCostKeyObjects(zefsim::KeyObjectFileWriter& writer, const LifeCycle& lifeCycle);

} // namespace zefsim::engine
