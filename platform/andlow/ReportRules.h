// The reporting rule set: the rule processor's rule lists, which compute
// rule-set variables from the building, and report lists, which write HTML.
//
// A reporting rule set is a rule processor file (platform/pravik32/README.md)
// with two more kinds of entry:
//
//   VARIABLE name                 a rule-set variable: a number that rule
//                                 lists set and report lists read, kept per
//                                 component (SYSTEM:name, ZONE:name, ...) or
//                                 for the whole report (REPORT:name)
//   REPORT listname [ALWAYS]      a report list, up to ENDREPORT, of lines
//     HTML "text"                 text written as it stands, with {{ref}}
//     ONERROR "text"              what is written in place of the list when
//   ENDREPORT                     its component's rule lists failed or one
//                                 of its values cannot be read; {{ERROR}}
//                                 is the reason
//
// A {{ref}} is Component:Property, an element [n], an offset +n or -n (numbers
// only) and a format |%.1f holding exactly one floating-point conversion:
// {{ZONE:DESIGN_COOL_T|%.1f}}, {{ZONE:qcrNonPlenumChildIdx+1|%.0f}}. "_" in a
// name stands for "-" of the keyword (DESIGN-COOL-T). Values are written with
// HTML's special characters escaped. A BDL value that is not defined shows
// "-"; a variable that no rule list set fails the list.
#pragma once

#include "platform/pravik32/RuleSet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace andlow {

// One value a report list writes.
struct ReportField
{
    std::string component;
    std::string property;
    int element = 0;
    double offset = 0;
    std::string format; // empty: the value as the building holds it
};

// A piece of a report line: text, or a field.
struct ReportPiece
{
    bool isField = false;
    std::string text;
    ReportField field;
};

struct ReportList
{
    std::string name;
    int line = 0;
    bool always = false; // written even when its component's rule lists failed
    std::vector<std::vector<ReportPiece>> lines;
    bool hasOnError = false;
    std::vector<ReportPiece> onError;
};

class ReportRules
{
public:
    // Reads a rule set. False with "file:line:column: reason" in error; this
    // object then stays as it was.
    bool Read(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& fileName, std::string& error);

    const pravik::RuleSet& Rules() const { return *rules_; }
    std::unique_ptr<pravik::RuleSet> TakeRules();
    bool HasReportList(const std::string& name) const { return reports_.count(name) != 0; }
    const ReportList* FindReportList(const std::string& name) const;
    const std::vector<std::string>& Variables() const { return variables_; }
    std::vector<std::string> ReportListNames() const;

private:
    std::unique_ptr<pravik::RuleSet> rules_ = std::make_unique<pravik::RuleSet>();
    std::map<std::string, ReportList> reports_;
    std::vector<std::string> variables_;
};

// True when the format holds exactly one floating-point conversion (%f, %e,
// %g with flags, width and precision) and no other conversion but "%%".
bool IsNumberFormat(const std::string& format);

} // namespace andlow
