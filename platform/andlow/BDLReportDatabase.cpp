/*
 * Turns the names a rule set uses into packed numeric IDs, then resolves each ID against the BDL
 * model or a map of variable values. ComponentID and PropertyID build the ID; Read, Write and
 * RestoreDefault unpack it, and referenceOf turns an object number into an absolute reference. A
 * negative object number means the active object, which related finds from the focus and caches.
 * SetFocus therefore comes before such reads, and StartReport before a report on a changed model.
 */
#include "BDLReportDatabase.h"

#include "modax/KeywordTypes.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>

namespace andlow {

namespace {

// Property IDs: component x 10^9 + property x 1000 + element. Properties are
// keywords (their global index), variables (from kVariableBase) and NAME.
constexpr long kComponentFactor = 1000000000L;
// Component 7, keyword 42, element 3 packs to 7000042003. The largest property, 999999, times 1000
// stays below 10^9, so a property never spills into the component.
constexpr long kPropertyFactor = 1000L;
// A variable's property is this base plus its position in variables_, so an ID holds only for the
// same variable list.
constexpr int kVariableBase = 900000;
constexpr int kNameProperty = 999999;
// A keyword's elements (the model's DBIDs keep 999 for the whole keyword).
constexpr int kMaxElements = 999;
// How far up a component's parents the related components are looked for.
constexpr int kMaxDepth = 16;

int componentOf(long id) { return static_cast<int>(id / kComponentFactor); }
int propertyOf(long id) { return static_cast<int>((id % kComponentFactor) / kPropertyFactor); }
int elementOf(long id) { return static_cast<int>(id % kPropertyFactor); }

std::string bdlName(std::string name)
{
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

int keywordType(int keyword) { return BDLExpGetKeywordType(keyword); }

} // namespace

int BDLReportDatabase::CommandOf(int reference)
{
    return reference > 0 ? std::max(0, BDLExpGetCommandFromReference(reference)) : 0;
}

void BDLReportDatabase::SetFocus(int reference)
{
    focus_ = reference;
    // These references were found from the old focus. namesByCommand_ does not depend on the focus
    // and is kept.
    relatedCache_.clear();
}

bool BDLReportDatabase::IsVariable(const std::string& name) const
{
    return std::find(variables_.begin(), variables_.end(), name) != variables_.end();
}

bool BDLReportDatabase::SetVariable(int command, int reference, const std::string& name, double value)
{
    if (!IsVariable(name))
        return false;
    // Command 0 is stored under kReportComponent with reference 0, the same key RestoreDefault
    // builds, so the two must change together.
    values_[{command == 0 ? kReportComponent : command, command == 0 ? 0 : reference, name}] = value;
    return true;
}

// A variable that was never set gives false and leaves value as it was; it does not read as zero.
bool BDLReportDatabase::GetVariable(int command, int reference, const std::string& name, double& value) const
{
    const auto it = values_.find({command == 0 ? kReportComponent : command, command == 0 ? 0 : reference, name});
    if (it == values_.end())
        return false;
    value = it->second;
    return true;
}

int BDLReportDatabase::ComponentID(const std::string& name)
{
    if (name == "REPORT")
        return kReportComponent;
    const int command = RDKEYGetBDLCommandIndex(bdlName(name).c_str(), 1);
    return command > 0 && command != kRDKEYNotFound && Modax_IsValidBDLCommand(command) ? command : 0;
}

long BDLReportDatabase::PropertyID(int component, const std::string& name)
{
    if (component <= 0)
        return 0;
    // Variables are searched first, so one spelled like a keyword or NAME hides it. The third
    // variable of component 7 gets 7900002000.
    for (std::size_t i = 0; i < variables_.size(); ++i)
        if (variables_[i] == name)
            return component * kComponentFactor + (kVariableBase + static_cast<long>(i)) * kPropertyFactor;
    if (component == kReportComponent)
        return 0;
    if (name == "NAME")
        return component * kComponentFactor + kNameProperty * kPropertyFactor;
    const int keyword = Modax_GetKeywordIndexByName(component, bdlName(name).c_str());
    // An index at or above the base would be read back as a variable, so it is refused.
    if (keyword <= 0 || keyword >= kVariableBase)
        return 0;
    return component * kComponentFactor + keyword * kPropertyFactor;
}

std::vector<std::string> BDLReportDatabase::PropertyNames(int) { return variables_; }

int BDLReportDatabase::DataType(long id)
{
    const int property = propertyOf(id);
    if (property >= kVariableBase && property < kNameProperty)
        return 1;
    if (property == kNameProperty)
        return 3;
    const int type = keywordType(property);
    if (modax::isNumericType(type))
        return 1;
    return 3;
}

// Keywords answer a fixed upper bound, not their real length; Read tells whether an element has a
// value.
int BDLReportDatabase::ElementCount(long id)
{
    const int property = propertyOf(id);
    return property >= kVariableBase ? 1 : kMaxElements;
}

int BDLReportDatabase::NumObjects(int component)
{
    if (component == kReportComponent)
        return 1;
    return std::max(0, BDLExpGetCommandNumOccurences(component));
}

int BDLReportDatabase::related(int command)
{
    // A stored 0 counts as an answer too, so a fruitless search is not repeated for the same
    // focus.
    if (const auto it = relatedCache_.find(command); it != relatedCache_.end())
        return it->second;
    // The whole parent chain is tried for the command itself before any keyword is read, so an
    // ancestor wins over a component that is merely named. Within each pass the one nearest the
    // focus wins.
    int found = 0;
    // The focus or one of its parents.
    for (int r = focus_, depth = 0; r > 0 && depth < kMaxDepth && !found; r = BDLExpGetParentReference(r), ++depth)
        if (CommandOf(r) == command)
            found = r;
    // A component the focus or a parent names.
    for (int r = focus_, depth = 0; r > 0 && depth < kMaxDepth && !found; r = BDLExpGetParentReference(r), ++depth) {
        const int own = CommandOf(r);
        const int first = Modax_GetFirstKeywordIndex(own);
        const int count = RDKEYGetNumKeywords(own - 1, 1);
        // Zero-based place of r among the components of its own command, which the value call
        // below expects.
        const int position = r - BDLExpGetFirstCommandReference(own);
        for (int k = first; k > 0 && k < first + count && !found; ++k) {
            // Keywords limited to code words are skipped, so that a code word is not taken for a
            // component's name.
            if (!modax::isSymbolicType(keywordType(k)) || modax::keywordTypeInfo(keywordType(k)).codeWordOnly)
                continue;
            std::string name;
            int status = 0, reserved = 0;
            if (Modax_RetrieveStringAndStatus(Modax_ComKeyArrToDBID(own, k, 0), name, status, reserved, -1, false, 0, 0,
                    position, true, "") != 1 ||
                name.empty())
                continue;
            found = referenceNamed(command, name);
        }
    }
    relatedCache_[command] = found;
    return found;
}

int BDLReportDatabase::referenceNamed(int command, const std::string& name)
{
    auto [it, fresh] = namesByCommand_.try_emplace(command);
    // The names are listed once per command; an empty list is kept as well.
    if (fresh) {
        const int n = NumObjects(command);
        const int first = BDLExpGetFirstCommandReference(command);
        // Components without a name are skipped but still counted in i, so the references stay
        // right. When names repeat, emplace keeps the first.
        for (int i = 0; i < n; ++i)
            if (const char* other = Modax_GetComponentName(command, i))
                it->second.emplace(other, first + i);
    }
    const auto found = it->second.find(name);
    return found == it->second.end() ? 0 : found->second;
}

int BDLReportDatabase::ActiveIndex(int component)
{
    if (component == kReportComponent)
        return 0;
    const int r = related(component);
    // With the command's first component at reference 40 and the related one at 42, the index is
    // 2.
    return r > 0 ? r - BDLExpGetFirstCommandReference(component) : -1;
}

// REPORT gives 0, the same as no object, so callers must test the component before they treat 0 as
// a failure.
int BDLReportDatabase::referenceOf(int component, int object)
{
    if (component == kReportComponent)
        return 0;
    if (object < 0)
        return related(component);
    if (object >= NumObjects(component))
        return 0;
    return BDLExpGetFirstCommandReference(component) + object;
}

int BDLReportDatabase::Status(long id, int object)
{
    // The full read is done and its value dropped, so the status cannot disagree with Read.
    pravik::Value v;
    return Read(id, object, v) ? 1 : 0;
}

bool BDLReportDatabase::Read(long id, int object, pravik::Value& value)
{
    const int component = componentOf(id);
    const int property = propertyOf(id);
    const int reference = referenceOf(component, object);
    // Variables are handled before the general reference check, because REPORT has reference 0 and
    // still has values.
    if (property >= kVariableBase && property < kNameProperty) {
        if (component != kReportComponent && reference <= 0)
            return false;
        double v = 0;
        if (!GetVariable(component == kReportComponent ? 0 : component, reference,
                variables_[std::size_t(property - kVariableBase)], v))
            return false;
        value = pravik::Value::Number(v);
        return true;
    }
    if (reference <= 0)
        return false;
    const int position = reference - BDLExpGetFirstCommandReference(component);
    if (property == kNameProperty) {
        const char* name = Modax_GetComponentName(component, position);
        if (!name)
            return false;
        value = pravik::Value::Text(name);
        return true;
    }
    const long dbid = Modax_ComKeyArrToDBID(component, property, elementOf(id));
    const int type = keywordType(property);
    int reserved = 0;
    if (modax::isNumericType(type)) {
        float v = 0;
        // A nonzero reserved counts as no value even when the call itself succeeds.
        if (Modax_RetrieveFloat(dbid, v, reserved, position, type) == 0 || reserved)
            return false;
        value = pravik::Value::Number(v);
        return true;
    }
    std::string text;
    int status = 0;
    if (Modax_RetrieveStringAndStatus(dbid, text, status, reserved, type, false, 0, 0, position, true, "") != 1 ||
        reserved)
        return false;
    value = pravik::Value::Text(text);
    return true;
}

// Returns 1 when stored and -1 when refused: for keywords, NAME, text values, and components where
// no object is found.
int BDLReportDatabase::Write(long id, int object, const pravik::Value& value, int)
{
    const int component = componentOf(id);
    const int property = propertyOf(id);
    if (property < kVariableBase || property >= kNameProperty || value.isText)
        return -1;
    const int reference = referenceOf(component, object);
    if (component != kReportComponent && reference <= 0)
        return -1;
    SetVariable(component == kReportComponent ? 0 : component, reference,
        variables_[std::size_t(property - kVariableBase)], value.number);
    return 1;
}

bool BDLReportDatabase::RestoreDefault(long id, int object)
{
    const int component = componentOf(id);
    const int property = propertyOf(id);
    if (property < kVariableBase || property >= kNameProperty)
        return false;
    const int reference = referenceOf(component, object);
    // Erasing a variable that was not set is no error. Afterwards a read of it fails until it is
    // set again.
    values_.erase(
        {component, component == kReportComponent ? 0 : reference, variables_[std::size_t(property - kVariableBase)]});
    return true;
}

std::string BDLReportDatabase::ObjectName(int component, int index)
{
    if (component == kReportComponent)
        return "REPORT";
    const char* name = Modax_GetComponentName(component, index);
    return name ? name : "";
}

bool BDLReportDatabase::ReadForReport(
    const std::string& component, const std::string& property, int element, pravik::Value& value, std::string& error)
{
    const int c = ComponentID(component);
    if (c <= 0) {
        error = "unknown component '" + component + "'";
        return false;
    }
    const long id = PropertyID(c, property);
    if (id <= 0) {
        error = "unknown property '" + component + ":" + property + "'";
        return false;
    }
    // This has to be checked before the element is added to the ID: 1000 would carry into the
    // property and address the next keyword.
    if (element >= ElementCount(id)) {
        error = component + ":" + property + "[" + std::to_string(element) + "] is past its elements";
        return false;
    }
    // From here on, false with an empty error means that the names are known but there is no
    // value.
    error.clear();
    return Read(id + element, -1, value);
}

} // namespace andlow
