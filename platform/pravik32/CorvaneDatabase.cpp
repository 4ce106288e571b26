// The rule processor over the building database of the program.
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/RuleSet.h"

namespace pravik {

namespace {

// Holds no data of its own: calls go straight to the BDX functions, so one instance can serve
// every caller. Failure is told through return values, not exceptions: 0 for an unknown id, -1 for
// a refused write, false for a missing value.
class Corvane final : public Database
{
public:
    int ComponentID(const std::string& name) override { return BDX_GetDBComponentID(name.c_str()); }

    long PropertyID(int component, const std::string& name) override
    {
        if (component <= 0 || name.empty())
            return 0;
        return BDX_GetDatabaseID(name.c_str(), component, 0, 0);
    }

    std::vector<std::string> PropertyNames(int component) override
    {
        std::vector<std::string> out;
        const int n = BDX_GetNumPropertyTypes(component);
        // Property types count from 1 to n inclusive, not from 0.
        for (int p = 1; p <= n; ++p) {
            std::string text;
            // A property without a text form is skipped, so the list can be shorter than n and a
            // position in it is not a property number.
            if (!BDX_DBIDToDBCompParamString(corvane::MakeDatabaseID(component, p, 0), text))
                continue;
            // Only the part after the first colon is kept: "Zone:Area" gives "Area", the form
            // PropertyID takes beside its component.
            const size_t colon = text.find(':');
            out.push_back(colon == std::string::npos ? text : text.substr(colon + 1));
        }
        return out;
    }

    int DataType(long id) override
    {
        const BDPropertyType* t = BDX_GetPropertyTypeFromDBID(id, nullptr);
        // With -1 an unknown id reaches the default branch of Read and Write and is refused there.
        return t ? t->dataType : -1;
    }

    int ElementCount(long id) override
    {
        const BDPropertyType* t = BDX_GetPropertyTypeFromDBID(id, nullptr);
        // A count of 0 makes even element 0 count as past the end when a rule refers to it.
        return t ? t->numValues : 0;
    }

    int ReferencedComponent(long id) override
    {
        const BDPropertyType* t = BDX_GetPropertyTypeFromDBID(id, nullptr);
        return t ? t->refComponent : 0;
    }

    int NumObjects(int component) override { return BDX_GetNumObjects(component, 0, nullptr); }
    int ActiveIndex(int component) override { return BDX_GetActiveObjectIndex(component, 0); }
    int Status(long id, int object) override { return BDX_GetBDDataStatus(id, object, 0, nullptr); }

    bool Read(long id, int object, Value& value) override
    {
        // Types 0 and 2 travel as int, 1 as float, 3 and 4 as std::string. Write must keep the
        // same grouping, because the pointer it passes has to match the type.
        switch (DataType(id)) {
        case 0:
        case 2: {
            int v = 0;
            // The call fills v; a zero return means no value, and the caller's value stays
            // untouched.
            if (!BDX_SetDataInteger(id, &v, 0, -1, object, nullptr, 0))
                return false;
            value = Value::Number(v);
            return true;
        }
        case 1: {
            float v = 0;
            if (!BDX_SetDataFloat(id, &v, 0, -1, object, nullptr, 0))
                return false;
            value = Value::Number(v);
            return true;
        }
        case 3:
        case 4: {
            std::string v;
            if (!BDX_SetDataString(id, &v, 0, 0, -1, object, 0, 0, 0, nullptr))
                return false;
            value = Value::Text(v);
            return true;
        }
        default:
            return false;
        }
    }

    int Write(long id, int object, const Value& value, int status) override
    {
        switch (DataType(id)) {
        case 0:
        case 2: {
            if (value.isText)
                return -1;
            // The cast cuts off a fraction, so 2.7 would become 2. The rule evaluator refuses
            // fractions and numbers beyond the int range before it calls Write.
            const int v = static_cast<int>(value.number);
            return BDX_SetBDData(id, 0, &v, 0, object, status, 0, 1, nullptr);
        }
        case 1: {
            if (value.isText)
                return -1;
            const float v = static_cast<float>(value.number);
            return BDX_SetBDData(id, 1, &v, 0, object, status, 0, 1, nullptr);
        }
        case 3:
        case 4:
            if (!value.isText)
                return -1;
            return BDX_SetBDData(id, DataType(id), &value.text, 0, object, status, 0, 1, nullptr);
        default:
            return -1;
        }
    }

    bool RestoreDefault(long id, int object) override
    {
        int status = 0;
        return BDX_DefaultProperty(id, &status, object, 0) != 0;
    }

    int CreateObject(int component, const std::string& name) override
    {
        // An empty name is handed on as a null pointer, not as an empty string.
        BDObject* o = BDX_CreateObject(component, name.empty() ? nullptr : name.c_str(), nullptr, 0, 1, 1, 0, 0, 0);
        return o ? BDX_GetObjectIndex(component, o, 0) : -1;
    }

    std::string ObjectName(int component, int index) override
    {
        const BDObject* o = BDX_GetObject(component, nullptr, index, 0, 0);
        return o ? o->GetName() : std::string();
    }
};

} // namespace

Database& CorvaneDatabase()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good between evaluations.
    static Corvane database;
    return database;
}

} // namespace pravik
