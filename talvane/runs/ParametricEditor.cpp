/*
 * Edits a project's list of parametric runs in place and lays the keyword values of its runs side
 * by side. The name, title and label edits make their checks first and change the list only when
 * these pass, so a refusal leaves it as it was and hands back a message. The label edit keeps a
 * base run ahead of the runs based on it, and the grid builder relies on that order when it passes
 * values on to later runs. The builder also writes a row number into each keyword, which
 * ChooseFromGrid searches for, so the grid has to be built before a cell can be chosen.
 */
#include "talvane/runs/ParametricEditor.h"

#include "talvane/runs/RunFiles.h"

#include "common/StringFormat.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

namespace talvane::runs {

namespace {

// The size test comes first because std::equal would otherwise read past the end of a shorter b.
// The cast to unsigned char is needed because std::tolower is undefined for negative characters.
bool equalsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Same number and the same rest without regard to case.
bool sameLabel(const std::string& a, const std::string& b)
{
    // Splits a label into its leading digits, stripped of zeros, and the rest: "007b" gives "7"
    // and "b", so it equals "7B". The digits stay text, so a long number cannot overflow; a number
    // of zeros alone becomes empty.
    const auto split = [](const std::string& label) {
        std::size_t i = 0;
        while (i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])))
            ++i;
        const std::string digits = label.substr(0, i);
        const std::size_t first = digits.find_first_not_of('0');
        return std::make_pair(first == std::string::npos ? std::string() : digits.substr(first), label.substr(i));
    };
    const auto [na, ra] = split(a);
    const auto [nb, rb] = split(b);
    return na == nb && equalsNoCase(ra, rb);
}

std::string labelChangeRefusal(const CParametricRun& dependent, const std::string& dependentLabel,
    const CParametricRun& base, const std::string& baseLabel)
{
    return talvane::common::FormatString(
        "Unable to perform the run label change.\n\"%s - %s\" is based on \"%s - %s\".", dependentLabel.c_str(),
        dependent.name.c_str(), baseLabel.c_str(), base.name.c_str());
}

} // namespace

int AddParametricRun(ParametricRunList& list)
{
    // Copied before AddRun, because afterwards the last run in the list is the new one.
    const std::string last = list.Count() > 0 ? list.Run(list.Count() - 1).label : std::string();
    CParametricRun& run = list.AddRun();
    run.name = "Run #" + std::to_string(list.Count());
    run.label = NextRunLabel(last);
    // A label counted up into a folder separator or the like names no file.
    if (!RunLabelProblem(run.label).empty())
        run.label = std::to_string(list.Count());
    run.selected = true;
    return list.Count() - 1;
}

int AddParametricComponent(CParametricRun& run)
{
    CParametricComponent& component = run.AddComponent();
    component.title = "Parameter #" + std::to_string(run.ComponentCount());
    component.kind = 1;
    return run.ComponentCount() - 1;
}

bool ApplyRunNameEdit(ParametricRunList& list, int runIndex, const std::string& name, std::string& message)
{
    // The run being edited is left out of the comparison, so a change of case alone in its own
    // name is accepted.
    for (int i = 0; i < list.Count(); ++i)
        if (i != runIndex && list.Run(i).NameEquals(name)) {
            message = FormatUIString(39, 30, {name});
            return false;
        }
    list.Run(runIndex).name = name;
    return true;
}

bool ApplyComponentTitleEdit(CParametricRun& run, int componentIndex, const std::string& title, std::string& message)
{
    // Titles have to differ only within one run; two runs may each hold a component with the same
    // title.
    for (int i = 0; i < run.ComponentCount(); ++i)
        if (i != componentIndex && equalsNoCase(run.components[static_cast<std::size_t>(i)]->title, title)) {
            message = FormatUIString(39, 30, {title});
            return false;
        }
    run.components.at(static_cast<std::size_t>(componentIndex))->title = title;
    return true;
}

int ApplyRunLabelEdit(ParametricRunList& list, int runIndex, const std::string& label, std::string& message)
{
    CParametricRun& run = list.Run(runIndex);
    // An unchanged label ends here, before the checks, so it raises no message. A change from "7"
    // to "07" goes on, but is not taken for a duplicate of itself because the loop skips this run.
    if (label == run.label)
        return runIndex;
    if (const std::string problem = RunLabelProblem(label); !problem.empty()) {
        message = problem;
        return -1;
    }
    for (int i = 0; i < list.Count(); ++i)
        if (i != runIndex && sameLabel(list.Run(i).label, label)) {
            message = FormatUIString(39, 31, {label});
            return -1;
        }
    if (run.baseRun && CompareRunLabels(label, run.baseRun->label) < 0) {
        message = labelChangeRefusal(run, run.label, *run.baseRun, run.baseRun->label);
        return -1;
    }
    // Dependents are found by the address in baseRun, not by label. They have to stay behind this
    // run, because BuildParametricGrid hands inherited values only to later runs and
    // ParametricSeries looks for dependents only there.
    for (int i = 0; i < list.Count(); ++i) {
        const CParametricRun& other = list.Run(i);
        if (other.baseRun == &run && CompareRunLabels(label, other.label) >= 0) {
            message = labelChangeRefusal(other, other.label, run, run.label);
            return -1;
        }
    }
    // Only the owning pointer moves. The run object keeps its address, so the baseRun pointers of
    // the runs based on it stay valid; replacing the object by a copy would leave them dangling.
    std::unique_ptr<CParametricRun> moved = std::move(list.runs[static_cast<std::size_t>(runIndex)]);
    list.runs.erase(list.runs.begin() + runIndex);
    moved->label = label;
    // The search runs on the list without the moved run, so the position found is also its final
    // index. With labels 1, 2 and 3, changing the first to 5 leaves 2 and 3, finds none greater
    // and returns 2. The index is taken before the insert, which invalidates the iterator.
    auto at = std::find_if(list.runs.begin(), list.runs.end(),
        [&](const auto& other) { return CompareRunLabels(other->label, label) > 0; });
    const int index = static_cast<int>(at - list.runs.begin());
    list.runs.insert(at, std::move(moved));
    return index;
}

void SetParametricComponentType(CParametricComponent& component, int command, const std::string& typeName)
{
    component.command = command;
    // A type name that differs just in case keeps the names and keywords. The flag below is set
    // either way, so choosing the same type again turns the selection of every component back on.
    if (!equalsNoCase(component.typeName, typeName)) {
        component.DeleteContents();
        component.typeName = typeName;
    }
    component.allComponents = command == kParameterCommand ? 0 : 1;
}

ProjectValueReader ModelValueReader()
{
    return [](long id, int command, int position) {
        std::string text;
        int status = 0;
        int reserved = 0;
        const int keyword = Modax_DBIDToKeyword(id);
        // The value keyword of the PARAMETER command is read with a fixed keyword type instead of
        // the one BDLExpGetKeywordType reports.
        const int type = command == kParameterCommand && keyword == kParameterValueKeyword
            ? kParameterTypeKeyword
            : BDLExpGetKeywordType(keyword);
        Modax_RetrieveStringAndStatus(id, text, status, reserved, type, true, 3, -1, position, true, "");
        return text;
    };
}

std::vector<ParamGridRow> BuildParametricGrid(ParametricRunList& list, const ProjectValueReader& projectValue)
{
    std::vector<ParamGridRow> rows;
    // Maps each key to its 1-based row, so that the same keyword on an equally described selection
    // in another run shares the row. Selections of one type with different first names get rows of
    // their own.
    std::map<std::tuple<std::string, std::string, std::string, std::string>, int> rowOf;
    const int runCount = list.Count();
    for (int k = 0; k < runCount; ++k) {
        CParametricRun& run = list.Run(k);
        for (auto& component : run.components) {
            std::string description =
                component->componentNames.empty() ? FormatUIString(40, 7) : component->componentNames.front();
            if (component->allComponents)
                description += FormatUIString(40, 8);
            else if (component->componentNames.size() > 1)
                description += FormatUIString(40, 9, {std::to_string(component->componentNames.size())});
            // The last component of the type, in reference order, that the selection holds.
            int referenced = -1;
            const std::vector<std::string> names = ComponentNamesOf(component->command);
            for (int i = 0; i < static_cast<int>(names.size()); ++i)
                if (!names[static_cast<std::size_t>(i)].empty() &&
                    component->ContainsName(names[static_cast<std::size_t>(i)]))
                    referenced = i;
            for (auto& keyword : component->keywords) {
                const std::string element =
                    keyword->element < 0 ? FormatUIString(40, 10) : std::to_string(keyword->element);
                const auto key = std::make_tuple(component->typeName, description, keyword->keywordName, element);
                int row = 0;
                if (const auto found = rowOf.find(key); found != rowOf.end()) {
                    row = found->second;
                } else {
                    ParamGridRow added;
                    added.typeName = component->typeName;
                    added.description = description;
                    added.keywordName = keyword->keywordName;
                    added.elementText = element;
                    added.numeric = keyword->valueKind == 2;
                    // Read once, when the row is first met. If no component was found above, the
                    // text stays empty, and so do the cells that later fall back to it.
                    if (projectValue && referenced >= 0)
                        added.projectValue = projectValue(keyword->databaseID, component->command, referenced);
                    added.runs.resize(static_cast<std::size_t>(runCount));
                    rows.push_back(std::move(added));
                    row = static_cast<int>(rows.size());
                    rowOf.emplace(key, row);
                }
                keyword->gridRow = row;
                std::string text;
                if (keyword->valueKind == 2) {
                    Modax_FloatToString(text, keyword->numericValue, 3, true);
                } else if (keyword->valueKind == 3) {
                    text = keyword->symbolText;
                } else {
                    text = keyword->stringValue;
                }
                ParamGridRow& target = rows[static_cast<std::size_t>(row - 1)];
                // Replaces what an earlier base run passed down. If run 0 sets 5 and run 1, based
                // on it, sets 7, run 1 shows 7 as its own, and a run 2 based on run 1 ends with 7
                // too, because the later pass overwrites the earlier one.
                target.runs[static_cast<std::size_t>(k)] = {text, GridValueKind::Own};
                for (int later = k + 1; later < runCount; ++later)
                    if (list.Run(later).IsBasedOn(&run))
                        target.runs[static_cast<std::size_t>(later)] = {text, GridValueKind::Inherited};
            }
        }
    }
    // Has to wait until the last run is through, since a cell still empty could receive an own or
    // inherited value until then.
    for (ParamGridRow& row : rows)
        for (ParamGridCell& cell : row.runs)
            if (cell.kind == GridValueKind::None)
                cell = {row.projectValue, GridValueKind::Project};
    return rows;
}

GridChoice ChooseFromGrid(const ParametricRunList& list, int row, int column)
{
    GridChoice choice;
    if (column < 5 || column - 5 >= list.Count())
        return choice;
    // Column 7 gives run index 2. The run stays chosen even if none of its own keywords lies on
    // the row, as with an inherited or project value; component and keyword are then -1.
    choice.run = column - 5;
    const CParametricRun& run = list.Run(choice.run);
    for (int c = 0; c < run.ComponentCount(); ++c) {
        const auto& keywords = run.components[static_cast<std::size_t>(c)]->keywords;
        for (int k = 0; k < static_cast<int>(keywords.size()); ++k)
            if (keywords[static_cast<std::size_t>(k)]->gridRow == row) {
                choice.component = c;
                choice.keyword = k;
                return choice;
            }
    }
    return choice;
}

} // namespace talvane::runs
