/*
 * Loads Screen Data files into a tree of component types, groups and properties, and looks forms
 * up in it. CDataFormData::Read opens the file and loops over component headers, while Reader
 * consumes one record at a time and hands back the token that ended it, so control passes on
 * without rereading. Names are turned into database IDs during the read, and a name that can't be
 * resolved stops it. The two sets are function statics, shared by their callers, and the form
 * layout later writes positions into them.
 */
#include "talvane/sheets/DataFormData.h"

#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "talvane/services/GlobalIDs.h"

#include <cstdlib>

namespace {

constexpr char kComponentHeader[] = "HDR_COMP";
constexpr char kGroupHeader[] = "HDR_GROUP";
constexpr char kHeaderStart[] = "HDR_";
constexpr char kEndHeader[] = "HDR_END";
constexpr char kErrorCaption[] = "Screen Data Error";
constexpr int kKeywordNotFound = 9999;
constexpr long kMaxElement = 998;

// A text shorter than the start yields a shorter substring, so it compares unequal instead of
// failing.
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A keyword name with an optional element "[n]" (from 1): the keyword index
// and the element (-1 when none is named); 9999 when the name is unknown.
int keywordAndElement(const std::string& name, int command, int subtype, int& element)
{
    element = -1;
    std::string keyword = name;
    // An empty name has no bracket, so back() isn't reached for it.
    if (const auto open = name.find('['); open != std::string::npos && name.back() == ']') {
        const std::string digits = name.substr(open + 1, name.size() - open - 2);
        char* end = nullptr;
        const long n = std::strtol(digits.c_str(), &end, 10);
        // Element numbers stop below the whole-keyword mark (999).
        if (digits.empty() || *end != '\0' || n < 1 || n > kMaxElement)
            return kKeywordNotFound;
        // Files count elements from 1 and the library from 0: "KEY[3]" gives keyword "KEY" and
        // element 2.
        element = int(n - 1);
        keyword = name.substr(0, open);
    }
    return RDKEYGetBDLKeywordIndex(keyword.c_str(), command, subtype > 0 ? subtype : 0);
}

// Parses one component record at a time from a file it doesn't own; the file must outlive it. The
// kind decides which library resolves the names.
class Reader
{
public:
    Reader(CQVTextFile& file, int kind) : m_file(file), m_kind(kind) { }

    // Reads a component record after its header; the token that follows it.
    std::string ReadComponent(CDFDComponentType& component)
    {
        const std::string name = m_file.ReadToken(true);
        if (m_kind == CDataFormData::kBuildingDatabase) {
            component.type = BDX_GetDBComponentID(name.c_str());
            if (component.type >= 1) {
                const char* text = BDX_GetClass(component.type);
                component.displayName = text ? text : "";
            }
        } else {
            component.type = RDKEYGetBDLCommandIndex(name.c_str(), 1);
            // The unknown-name mark 9999 is positive, so it is turned into 0 to let the one test
            // below reject both kinds of bad name.
            if (component.type == kKeywordNotFound)
                component.type = 0;
            if (component.type >= 1) {
                const char* text = GetComponentTypeName(component.type);
                component.displayName = text ? text : "";
            }
        }
        if (component.type < 1)
            m_file.ThrowError(TextFileError::kInvalidLineHeader, kComponentHeader);
        component.subtype = m_file.ReadLong();
        component.moduleMask = m_file.ReadLong();
        std::string token = m_file.ReadToken(true);
        // Each pass reads one group. The inner loop stops at any "HDR_" token: another "HDR_GROUP"
        // goes round again, and anything else ends the component and is returned for the caller to
        // judge.
        while (token == kGroupHeader) {
            auto group = std::make_unique<CDFDPropertyGroup>();
            group->heading = quoted();
            for (token = m_file.ReadToken(true); !startsWith(token, kHeaderStart); token = m_file.ReadToken(true))
                group->properties.push_back(ReadProperty(token, component));
            // The group joins the component only once its properties are complete; an exception on
            // the way drops it.
            component.groups.push_back(std::move(group));
        }
        return token;
    }

private:
    // A quoted string after blanks or a comma.
    std::string quoted()
    {
        // ReadQuotedString must start at the quote, so the blanks and the comma that may separate
        // it from the previous value are passed first.
        m_file.SkipBlanksAndComments();
        m_file.SkipDelimiters();
        return m_file.ReadQuotedString();
    }

    // Resolves the name to a database ID within its component, then reads the line's four values
    // in file order. The types, units and help IDs aren't in the file; they are looked up from the
    // ID, so it has to be settled first.
    std::unique_ptr<CDFDProperty> ReadProperty(const std::string& name, const CDFDComponentType& component)
    {
        auto p = std::make_unique<CDFDProperty>();
        if (m_kind == CDataFormData::kBuildingDatabase) {
            p->databaseId = BDX_GetDatabaseID(name.c_str(), component.type, 0, 0);
        } else {
            int element = -1;
            const int keyword = keywordAndElement(name, component.type, component.subtype, element);
            // An unknown keyword becomes 0 so that the test below catches it like a failed lookup.
            // Without "[n]" the element is 999, which marks the whole keyword; the view recognises
            // that mark in the ID's last three digits.
            p->databaseId = keyword == kKeywordNotFound
                ? 0
                : Modax_ComKeyArrToDBID(component.type, keyword, element < 0 ? 999 : element);
        }
        if (p->databaseId < 1)
            m_file.ThrowError(TextFileError::kInvalidKey, name);
        p->editable = m_file.ReadLong();
        p->formatCode = m_file.ReadLong();
        p->label = quoted();
        p->tooltip = quoted();
        if (m_kind == CDataFormData::kBuildingDatabase) {
            p->dataType = BDX_GetBDDataType(p->databaseId);
            p->itemHelpId = BDX_GetItemHelpID(p->databaseId);
            p->topicHelpId = BDX_GetTopicHelpID(p->databaseId);
        } else {
            const int keyword = Modax_DBIDToKeyword(p->databaseId);
            p->dataType = RDKEYGetKeywordType(keyword);
            p->unitsCode = RDKEYGetKeywordUnits(keyword);
            p->symbolType = GetBDLSymbolType(0, keyword);
        }
        return p;
    }

    CQVTextFile& m_file;
    int m_kind;
};

} // namespace

// Destroys the forms, so a pointer got from FindComponentType must not be used afterwards.
void CDataFormData::Empty()
{
    m_loaded = 0;
    // Last first, as each owner lets go of what it lists.
    while (!m_types.empty())
        m_types.pop_back();
}

int CDataFormData::Read(std::string_view path)
{
    // Runs before the checks, so that even a missing file or an unknown kind leaves no old forms
    // behind.
    Empty();
    if (!FileExists(path) || (m_kind != kBDL && m_kind != kBuildingDatabase))
        return 0;
    CQVTextFile file;
    if (!file.OpenFile(path, CQVTextFile::modeRead, nullptr, ';'))
        return 0;
    Reader reader(file, m_kind);
    try {
        std::string token = file.ReadToken(true);
        while (token == kComponentHeader) {
            auto component = std::make_unique<CDFDComponentType>();
            token = reader.ReadComponent(*component);
            // Added only after its record was read to the end: if the third component fails, the
            // first two stay and the third is dropped.
            m_types.push_back(std::move(component));
        }
        // Any other token here, such as a misspelt header, leaves the set unloaded without a
        // message from this method.
        if (startsWith(token, kEndHeader))
            m_loaded = 1;
    } catch (const CQVFileException& e) {
        file.AbandonFile();
        ReportTextFileError(e, kErrorCaption);
    } catch (const CQVIOException&) {
        // The end of the file before "HDR_END", or a read that failed: the
        // data stays unloaded, and the view says so.
        file.AbandonFile();
    } catch (const std::exception&) {
        file.AbandonFile();
        ShowMessageBox("Unknown error Reading Screen Data", "", mbox::kOk);
    }
    if (file.IsOpen())
        file.CloseFile();
    return m_loaded;
}

// File order decides between several fits: for subtype 2, a form with subtype -1 listed ahead of
// one with subtype 2 wins, so special forms must come before general ones.
const CDFDComponentType* CDataFormData::FindComponentType(int mask, int type, int subtype) const
{
    for (const auto& c : m_types)
        if ((c->moduleMask & mask) != 0 && c->type == type && (c->subtype == -1 || c->subtype == subtype))
            return c.get();
    return nullptr;
}

CDataFormData& BuildingDatabaseFormData()
{
    // Created on the first call and kept until the program ends; it starts empty and unloaded.
    static CDataFormData data(CDataFormData::kBuildingDatabase);
    return data;
}

CDataFormData& BDLFormData()
{
    static CDataFormData data(CDataFormData::kBDL);
    return data;
}
