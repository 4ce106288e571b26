// The building as the reporting rule set sees it: BDL commands are the
// components (SYSTEM, ZONE, SPACE, CONSTRUCTION, ...; "_" stands for "-" in
// names), their keywords the properties, the components of a command its
// objects, in order. NAME reads a component's name. The rule set's variables
// are properties of every component too, and of the pseudo-component REPORT
// (the whole report).
//
// Rule lists only read the building: a keyword is never written, no
// component is made; they write only the variables.
//
// A list runs for one component (the focus). A command's "active" object
// while it runs is the component related to the focus: the focus itself, the
// ancestor of that command (a zone's SYSTEM), or the component of that
// command the focus (or an ancestor) names (a zone's SPACE). A command with
// no related component has no active object and its values cannot be read.
#pragma once

#include "platform/pravik32/RuleSet.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace andlow {

// The component of the report's own variables.
inline constexpr int kReportComponent = 100000;

class BDLReportDatabase : public pravik::Database
{
public:
    explicit BDLReportDatabase(std::vector<std::string> variables) : variables_(std::move(variables)) { }

    // The component a list runs for: an absolute reference (0: none).
    void SetFocus(int reference);
    // The command of an absolute reference (0 when none).
    static int CommandOf(int reference);

    // Sets a variable of a component (command 0: the report's own).
    bool SetVariable(int command, int reference, const std::string& name, double value);
    bool GetVariable(int command, int reference, const std::string& name, double& value) const;
    // Starts a report: forgets the variables, and the names of components
    // looked up for the report before (the building may have changed).
    void StartReport()
    {
        values_.clear();
        namesByCommand_.clear();
        relatedCache_.clear();
    }
    bool IsVariable(const std::string& name) const;

    // A value as a report shows it: numbers as numbers, the rest as text.
    // False when the element has no value.
    bool ReadForReport(const std::string& component, const std::string& property, int element, pravik::Value& value,
        std::string& error);

    int ComponentID(const std::string& name) override;
    long PropertyID(int component, const std::string& name) override;
    std::vector<std::string> PropertyNames(int component) override;
    int DataType(long propertyID) override;
    int ElementCount(long propertyID) override;
    int ReferencedComponent(long) override { return 0; }
    int NumObjects(int component) override;
    int ActiveIndex(int component) override;
    int Status(long id, int object) override;
    bool Read(long id, int object, pravik::Value& value) override;
    int Write(long id, int object, const pravik::Value& value, int status) override;
    bool RestoreDefault(long id, int object) override;
    int CreateObject(int, const std::string&) override { return -1; }
    std::string ObjectName(int component, int index) override;

private:
    // The absolute reference of an object (-1: the active one); 0 when none.
    int referenceOf(int component, int object);
    int related(int command);
    // The absolute reference of a command's component by name (0: none).
    int referenceNamed(int command, const std::string& name);

    std::vector<std::string> variables_;
    int focus_ = 0;
    std::map<int, int> relatedCache_; // command -> absolute reference (0: none)
    std::map<int, std::map<std::string, int>> namesByCommand_;
    std::map<std::tuple<int, int, std::string>, double> values_; // (command, reference, name)
};

} // namespace andlow
