// Layered constructions: the layout of the response records the LAYERS type
// module (components/LayersModule.h) places in the work array; LAYDATA writes
// those records for a library run; RFLIST lists one series.
#pragma once

#include "control/ComponentData.h"
#include "data/ConductionRF.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace parsek {

// LAYERS keyword positions.
inline constexpr int kLayersFilmKeyword = 1;
inline constexpr int kLayersMaterialKeyword = 2; // 2-11: layers 1-10
inline constexpr int kLayersThicknessKeyword = 12; // 12-21: layers 1-10
inline constexpr int kLayersKeywords = 21;
inline constexpr int kMaterialKeywords = 5; // thickness, conductivity, density, specific heat, resistance

// Words of the response record ahead of a series' terms, and of a record of
// resistance-only layers.
inline constexpr int kSeriesHeadWords = 6;
inline constexpr int kResistanceRecordWords = 13;

// One series of a response record in the work array, addressed by the
// position of its U-value (what header word 1 of LAYERS and CONSTRUCTION
// holds): the U-value, the term count N, the common ratio, the sums of the
// X, Y and Z terms, then N triples (X, Y, Z). The record's first series is
// followed by the inside film resistance and the second series (without the
// film) in the same layout.
class ResponseSeries
{
public:
    ResponseSeries(const WorkArray& ia, std::int32_t u) : m_ia(&ia), m_u(u) { }

    std::int32_t u() const { return m_u; }
    // The U-value and the term count lie in the array.
    bool present() const { return m_u > 0 && m_ia->contains(m_u + 1); }
    // The term count as stored (0 when not present), whether it is one the
    // array could hold, and the count clamped to that.
    std::int32_t storedTerms() const { return present() ? m_ia->i32(m_u + 1) : 0; }
    bool termsInRange() const { return storedTerms() >= 0 && storedTerms() <= m_ia->size() / 3; }
    std::int32_t terms() const { return std::clamp(storedTerms(), 0, m_ia->size() / 3); }
    // Words from the U-value through the last triple, and whether they all
    // lie in the array.
    std::int32_t words() const { return kSeriesHeadWords + 3 * terms(); }
    bool whole() const { return present() && m_ia->contains(m_u, words()); }
    // Positions of the common ratio and of the X of triple i (Y and Z follow).
    std::int32_t ratio() const { return m_u + 2; }
    std::int32_t triple(std::int32_t i) const { return m_u + kSeriesHeadWords + 3 * i; }
    // In a first series: the film resistance's position and the second series.
    std::int32_t film() const { return m_u + words(); }
    ResponseSeries second() const { return {*m_ia, film() + 1}; }

private:
    const WorkArray* m_ia;
    std::int32_t m_u;
};

// A data section of the simulation data file as its two records: the count
// record (count, words) and the data record; an empty section is (0, 1), (0).
struct SectionRecords
{
    std::int32_t count = 0;
    std::vector<Word> data;

    std::array<Word, 2> countRecord() const { return {count, data.empty() ? 1 : static_cast<Word>(data.size())}; }
    std::vector<Word> dataRecord() const { return data.empty() ? std::vector<Word>{0} : data; }
};

// The data builders' own listings (layer tables, response factors, fits)
// are written at diagnostic print level above 4 unless the listing is off.
bool dataListingWanted(const ParsekContext& ctx);

// Calls f(component, block) for every component of a kind that has a block,
// in component order.
template <class F> void forEachComponentBlock(ParsekContext& ctx, std::int32_t kind, F f)
{
    const auto cmd = ctx.command(kind);
    for (std::int32_t c = 0; c < cmd.componentCount(); ++c) {
        const std::int32_t component = cmd.firstComponent() + c;
        const std::int32_t block = componentBlock(ctx, component, kind);
        if (block > 0)
            f(component, block);
    }
}

// The library-run record of one LAYERS component: its name (16 characters),
// L, two zeros and the response record, with the four words past the record
// written as 0. L = 3N + 3N' + 24.
std::vector<Word> layDataRecord(WordsIn name, WordsIn responseRecord);

// The library-run LAYERS section from every LAYERS component in component
// order (components without a record are skipped).
SectionRecords LAYDATA(ParsekContext& ctx);

// The listing lines of one series (its words from the U-value on), and
// RFLIST that writes those of the series at work-array position p + 1.
std::vector<std::string> responseFactorLines(WordsIn series);
void RFLIST(ParsekContext& ctx, int mode, std::int32_t p);

} // namespace parsek
