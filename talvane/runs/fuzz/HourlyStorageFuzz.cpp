// The hourly results storage on any model and meter values the bytes make:
// years, schedules, holidays, loads and hourly values of any size (NaN and
// infinities too), missing and short results. Every problem is reported,
// never a crash; the files it writes are whole.
#include "talvane/runs/HourlyStorage.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace talvane::runs;

namespace {

// The input's bytes taken in turn; zeros once they run out.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) { }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int small(int limit) { return byte() % (limit + 1); }
    int word()
    {
        const int high = byte();
        return high << 8 | byte();
    }
    float number()
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | byte();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string text()
    {
        std::string s;
        for (int n = small(12); n > 0; --n)
            s += static_cast<char>(byte());
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

HourlySchedule schedule(Bytes& in)
{
    HourlySchedule s;
    for (int w = in.small(3); w > 0; --w) {
        HourlySchedule::Week week;
        week.throughMonth = in.small(14);
        week.throughDay = in.small(33);
        const float fraction = in.number();
        for (auto& day : week.days)
            day.fill(fraction);
        week.days[in.small(7)][in.small(23)] = in.number();
        s.weeks.push_back(week);
    }
    return s;
}

const fs::path& folder()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("hourly-storage-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    const int flags = in.small(3);
    HourlyModelData model;
    model.runYear = in.byte() < 16 ? in.word() - 32768 : 1950 + in.small(150);
    model.officeElectric = in.number();
    model.cookingElectric = in.number();
    model.cookingGas = in.number();
    model.officeSchedule = schedule(in);
    model.cookingSchedule = schedule(in);
    model.holidayType = in.small(4);
    for (int n = in.small(6); n > 0; --n)
        model.listedHolidays.emplace_back(in.small(14) - 1, in.small(33) - 1);
    for (int n = in.small(3); n > 0; --n)
        model.siteTags.emplace_back(in.text(), in.text());
    if (in.small(15) == 0)
        model.failure = "a space value is missing";

    // Meter results: per meter a count of annual values; per query one value
    // for every hour but one, which gets another; or nothing at all.
    const int annualCount = in.small(15);
    const float annualValue = in.number();
    const float hourValue = in.number(), oddValue = in.number();
    const int oddHour = in.word() % 8760;
    const bool hourlyFails = in.small(7) == 0;
    HourlyResultSource results;
    results.annual = [&](int) { return std::vector<float>(annualCount, annualValue); };
    results.hourly = [&](const std::vector<std::pair<int, int>>& queries) {
        std::vector<float> out;
        if (hourlyFails)
            return out;
        for (std::size_t q = 0; q < queries.size(); ++q) {
            out.insert(out.end(), 8760, hourValue);
            out[q * 8760 + oddHour] = oddValue;
        }
        return out;
    };
    std::vector<std::string> messages;
    StoreHourlyResults(
        flags, (folder() / "run").string(), model, results, [&](const std::string& m) { messages.push_back(m); });
    return 0;
}
