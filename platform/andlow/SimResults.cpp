/*
 * Keeps named results in a tree of components, results and column entries, and carries the tree to
 * and from a text file. SetRulesetVariable finds or creates the path with ResultFor and then
 * writes the column; GetRulesetVariableData walks the same path without creating anything. ToText
 * and FromText mirror each other item by item, so a change of layout has to be made in both.
 * Reader throws at the first item that does not fit, and FromText replaces the record once the
 * whole text has been read.
 */
#include "SimResults.h"

#include "common/AtomicFile.h"
#include "common/IOException.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* kFileTag = "ZEF2-RESULTS";
// ToText writes this number and FromText refuses a different one, so a changed layout needs a new
// number to keep older files from being misread.
constexpr int kFileVersion = 1;
// Bounds that no sound file exceeds; a count beyond them is damage.
constexpr long kMaxCount = 10'000'000;

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Two passes, so an exact match further down wins over a looser one before it: with "zone" and
// "ZONE" in the list, ZONE finds the second and Zone the first. Among equal names the earliest
// item is returned.
template <class T> T* findByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name)
{
    for (const auto& item : items)
        if (item->GetName() == name)
            return item.get();
    for (const auto& item : items)
        if (equalNoCase(item->GetName(), name))
            return item.get();
    return nullptr;
}

// Writes the four escapes that Reader::quoted understands. Line breaks have to be escaped, as
// Reader refuses a raw one inside quotes; tabs and other bytes pass as they are.
void putQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

// Without a precision, to_chars gives the shortest text that reads back as the same float,
// whatever the locale: 0.1f becomes 0.1. Reader::number reads it with from_chars.
void putFloat(std::string& out, float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Reads the file's items: words and quoted texts, with the line of each.
class Reader
{
public:
    // Keeps references to both strings, so they have to outlive the reader.
    Reader(const std::string& text, const std::string& fileName) : m_text(text), m_fileName(fileName) { }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error(m_fileName + ", line " + std::to_string(m_line) + ": " + what);
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    // Ends at white space alone. A leading quote is refused, so a quoted name that happens to read
    // END or SET is not taken for a keyword.
    std::string word()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail("the file ends early");
        if (m_text[m_pos] == '"')
            fail("a word was expected, a quoted text was found");
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    void expect(const char* keyword)
    {
        const std::string w = word();
        if (w != keyword)
            fail(std::string("\"") + keyword + "\" was expected, \"" + w + "\" was found");
    }
    // One word read whole as a value of type T; `what` names the kind in the message.
    template <class T> T parsed(const char* what)
    {
        const std::string w = word();
        T value{};
        const auto r = std::from_chars(w.data(), w.data() + w.size(), value);
        // from_chars stops at the first character that does not fit, so the end is compared too:
        // 1.5 read as a count stops at the point and is refused. A number out of T's range sets
        // ec.
        if (r.ec != std::errc() || r.ptr != w.data() + w.size())
            fail(std::string(what) + " was expected, \"" + w + "\" was found");
        return value;
    }
    // Accepts 0 to kMaxCount. FromText uses it as a loop bound and adds items one at a time, so a
    // count larger than the items that follow ends in an error at the first one missing.
    long count()
    {
        const long value = parsed<long>("a count");
        if (value < 0 || value > kMaxCount)
            fail("a count was expected, \"" + std::to_string(value) + "\" was found");
        return value;
    }
    int integer() { return parsed<int>("an integer"); }
    float number() { return parsed<float>("a number"); }
    std::string quoted()
    {
        skipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '"')
            fail("a quoted text was expected");
        ++m_pos;
        std::string out;
        while (true) {
            // A raw line break counts as a missing quote, so the message names the line where the
            // text began.
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                fail("a quoted text is not closed");
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                fail("a quoted text is not closed");
            const char e = m_text[m_pos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '"':
            case '\\':
                out += e;
                break;
            default:
                fail("unknown escape in a quoted text");
            }
        }
    }

private:
    // The one place where m_line advances. That is enough, since words stop at white space and
    // quoted texts hold no raw line break.
    void skipBlanks()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
            if (m_text[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
    }

    const std::string& m_text;
    const std::string& m_fileName;
    std::size_t m_pos = 0;
    int m_line = 1;
};

} // namespace

// ---- CZ2RPSimResult ----------------------------------------------------------

CZ2RPSimEntry& CZ2RPSimResult::column(int column)
{
    // With three entries, -1 becomes 2. An empty result needs its own case: 0 - 1 would stay -1,
    // EnsureColumn would ignore it and the index below would be out of range.
    if (column < 0)
        column = m_entries.empty() ? 0 : static_cast<int>(m_entries.size()) - 1;
    EnsureColumn(column);
    return m_entries[static_cast<std::size_t>(column)];
}

// Grows, never shrinks: column 4 of a two-column result makes five entries, with 2 to 4 undefined.
// Growing may move the entries, so pointers from GetEntry and references to entries do not outlast
// it.
void CZ2RPSimResult::EnsureColumn(int column)
{
    if (column >= 0 && static_cast<std::size_t>(column) >= m_entries.size())
        m_entries.resize(static_cast<std::size_t>(column) + 1);
}

void CZ2RPSimResult::AddData(float value, int col)
{
    CZ2RPSimEntry& entry = column(col);
    entry.defined = true;
    entry.numbers.push_back(value);
}

// Numbers already in the entry stay. An entry may hold both kinds, and GetRulesetVariableData then
// returns the numbers and leaves out the texts.
void CZ2RPSimResult::AddData(const std::string& text, int col)
{
    CZ2RPSimEntry& entry = column(col);
    entry.defined = true;
    entry.texts.push_back(text);
}

void CZ2RPSimResult::SetData(int col, float value)
{
    CZ2RPSimEntry& entry = column(col);
    // A whole new entry is assigned, so the column's earlier numbers and texts both go.
    entry = CZ2RPSimEntry{true, {value}, {}};
}

void CZ2RPSimResult::SetData(int col, const std::string& text)
{
    CZ2RPSimEntry& entry = column(col);
    entry = CZ2RPSimEntry{true, {}, {text}};
}

const CZ2RPSimEntry* CZ2RPSimResult::GetEntry(int column) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= m_entries.size())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(column)];
}

// ---- CZ2RPSimComponentResults ------------------------------------------------

CZ2RPSimResult& CZ2RPSimComponentResults::AddResult(std::string name, std::string format)
{
    // Each result has its own allocation, so the returned reference stays good while more are
    // added. Names are not checked for duplicates; FindResult returns the first of equal names.
    m_results.push_back(std::make_unique<CZ2RPSimResult>(std::move(name), std::move(format)));
    return *m_results.back();
}

CZ2RPSimResult* CZ2RPSimComponentResults::FindResult(const std::string& name) { return findByName(m_results, name); }

const CZ2RPSimResult* CZ2RPSimComponentResults::FindResult(const std::string& name) const
{
    return findByName(m_results, name);
}

// ---- CZ2RPSimulationResults --------------------------------------------------

void CZ2RPSimulationResults::RemoveAll()
{
    m_runs.clear();
    m_components.clear();
}

CZ2RPSimComponentResults& CZ2RPSimulationResults::AddComponent(std::string name, int reference)
{
    m_components.push_back(std::make_unique<CZ2RPSimComponentResults>(std::move(name), reference));
    return *m_components.back();
}

CZ2RPSimComponentResults* CZ2RPSimulationResults::FindComponent(const std::string& name)
{
    return findByName(m_components, name);
}

const CZ2RPSimComponentResults* CZ2RPSimulationResults::FindComponent(const std::string& name) const
{
    return findByName(m_components, name);
}

bool CZ2RPSimulationResults::GetRulesetVariableData(int /*flag*/, int column, const std::string& name, bool& numeric,
    std::vector<float>& values, std::vector<std::string>& texts, const std::string& set) const
{
    // Cleared before the lookup, so a caller that gets false has no values left from an earlier
    // call; numeric keeps what it held.
    values.clear();
    texts.clear();
    const CZ2RPSimComponentResults* component = FindComponent(set);
    const CZ2RPSimResult* result = component ? component->FindResult(name) : nullptr;
    const CZ2RPSimEntry* entry = result ? result->GetEntry(column) : nullptr;
    // An entry marked defined but holding nothing, as the file line C 1 0 0 gives, counts as
    // missing.
    if (!entry || !entry->defined || (entry->numbers.empty() && entry->texts.empty()))
        return false;
    numeric = !entry->numbers.empty();
    if (numeric)
        values = entry->numbers;
    else
        texts = entry->texts;
    return true;
}

// Matches names as findByName does: setting Zone where ZONE exists changes ZONE and keeps its
// spelling. A set made here gets reference 0, a variable an empty format.
CZ2RPSimResult& CZ2RPSimulationResults::ResultFor(const std::string& name, const std::string& set)
{
    CZ2RPSimComponentResults* component = FindComponent(set);
    if (!component)
        component = &AddComponent(set);
    CZ2RPSimResult* result = component->FindResult(name);
    return result ? *result : component->AddResult(name);
}

void CZ2RPSimulationResults::SetRulesetVariable(
    int /*flag*/, int column, const std::string& name, float value, const std::string& set)
{
    // A negative column becomes 0 here, before SetData could take it as the last column: with
    // three columns, -1 writes column 0, not 2.
    ResultFor(name, set).SetData(column < 0 ? 0 : column, value);
}

void CZ2RPSimulationResults::SetRulesetVariable(
    int /*flag*/, int column, const std::string& name, const std::string& text, const std::string& set)
{
    ResultFor(name, set).SetData(column < 0 ? 0 : column, text);
}

// Puts a count in front of each list, so the reader knows how many items to expect. A column with
// the number 3.5 becomes C 1 1 3.5 0 (defined, one number, no texts), an undefined empty one C 0 0
// 0.
std::string CZ2RPSimulationResults::ToText() const
{
    std::string out = std::string(kFileTag) + " " + std::to_string(kFileVersion) + "\n";
    out += "RUNS " + std::to_string(m_runs.size()) + "\n";
    for (const std::string& run : m_runs) {
        putQuoted(out, run);
        out += '\n';
    }
    out += "SETS " + std::to_string(m_components.size()) + "\n";
    for (const auto& component : m_components) {
        out += "SET ";
        putQuoted(out, component->GetName());
        out += " " + std::to_string(component->GetReference()) + " " + std::to_string(component->GetResults().size()) +
            "\n";
        for (const auto& result : component->GetResults()) {
            out += "VAR ";
            putQuoted(out, result->GetName());
            out += ' ';
            putQuoted(out, result->GetFormat());
            out += " " + std::to_string(result->GetEntries().size()) + "\n";
            for (const CZ2RPSimEntry& entry : result->GetEntries()) {
                out += entry.defined ? "C 1 " : "C 0 ";
                out += std::to_string(entry.numbers.size());
                for (float v : entry.numbers) {
                    out += ' ';
                    putFloat(out, v);
                }
                out += ' ' + std::to_string(entry.texts.size());
                for (const std::string& t : entry.texts) {
                    out += ' ';
                    putQuoted(out, t);
                }
                out += '\n';
            }
        }
    }
    // Shows that the file is complete: one cut off after its last column would satisfy the counts,
    // and only the missing END gives it away.
    out += "END\n";
    return out;
}

bool CZ2RPSimulationResults::FromText(const std::string& text, const std::string& fileName, std::string* error)
{
    try {
        Reader in(text, fileName);
        in.expect(kFileTag);
        if (in.integer() != kFileVersion)
            in.fail("the file's version is not one this program reads");
        std::vector<std::string> runs;
        in.expect("RUNS");
        for (long n = in.count(); n > 0; --n)
            runs.push_back(in.quoted());
        std::vector<std::unique_ptr<CZ2RPSimComponentResults>> components;
        in.expect("SETS");
        for (long s = in.count(); s > 0; --s) {
            in.expect("SET");
            std::string name = in.quoted();
            const int reference = in.integer();
            auto component = std::make_unique<CZ2RPSimComponentResults>(std::move(name), reference);
            for (long r = in.count(); r > 0; --r) {
                in.expect("VAR");
                std::string varName = in.quoted();
                std::string format = in.quoted();
                CZ2RPSimResult& result = component->AddResult(std::move(varName), std::move(format));
                for (long c = in.count(); c > 0; --c) {
                    in.expect("C");
                    CZ2RPSimEntry entry;
                    const int defined = in.integer();
                    if (defined != 0 && defined != 1)
                        in.fail("a column's state must be 0 or 1");
                    entry.defined = defined == 1;
                    for (long k = in.count(); k > 0; --k)
                        entry.numbers.push_back(in.number());
                    for (long k = in.count(); k > 0; --k)
                        entry.texts.push_back(in.quoted());
                    result.Entries().push_back(std::move(entry));
                }
            }
            components.push_back(std::move(component));
        }
        in.expect("END");
        if (!in.atEnd())
            in.fail("text follows the end of the record");
        // Both moves come after the last check that can fail, so runs and components change
        // together or not at all.
        m_runs = std::move(runs);
        m_components = std::move(components);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

bool CZ2RPSimulationResults::WriteRulesetVariables(const std::string& path, std::string* error) const
{
    try {
        talvane::common::AtomicFile file(path);
        file.Write(ToText());
        file.Commit();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

// An empty file opens without trouble and is then refused by FromText, which finds no tag. The
// path is passed on as the file name for messages.
bool CZ2RPSimulationResults::ReadRulesetVariables(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "Unable to open results file: " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error)
            *error = "Unable to read results file: " + path;
        return false;
    }
    return FromText(ss.str(), path, error);
}
