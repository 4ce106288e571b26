#include "skimlet/app/FixedPitchText.h"

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace talvane::skimlet {
namespace {

constexpr char16_t kControlMark = 0x00B7; // shown for a control character of a damaged or binary file

// The table slot of a character, or none for a character not in the table.
std::optional<int> slotOf(char16_t c)
{
    if (c >= 0x20 && c < 0x7f)
        return c - 0x20;
    if (c == kControlMark)
        return 0x7f - 0x20;
    return std::nullopt;
}

// Reads big-endian numbers of an OpenType table; a read beyond its end fails.
class TableReader
{
public:
    explicit TableReader(const QByteArray& table) : m_table(table) { }

    std::optional<quint16> u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_table.size())
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_table.constData()) + at;
        return static_cast<quint16>(bytes[0] << 8 | bytes[1]);
    }
    std::optional<QByteArray> tag(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_table.size())
            return std::nullopt;
        return m_table.mid(at, 4);
    }

private:
    const QByteArray& m_table;
};

// Features a shaper turns on by default for horizontal text that may join,
// replace or move a glyph by its neighbours.
bool changesNeighbours(const QByteArray& feature)
{
    for (const char* tag :
        {"abvm", "blwm", "calt", "clig", "curs", "dist", "kern", "liga", "ltra", "ltrm", "rclt", "rlig", "rvrn"})
        if (feature == tag)
            return true;
    return false;
}

// Whether a language system (at `langSys`) of a GSUB or GPOS table turns on
// such a feature; none when the table cannot be read.
std::optional<bool> langSysChangesNeighbours(const TableReader& table, qsizetype langSys, qsizetype featureList)
{
    const auto required = table.u16(langSys + 2);
    const auto count = table.u16(langSys + 4);
    const auto features = table.u16(featureList);
    if (!required || !count || !features)
        return std::nullopt;
    if (*required != 0xffff)
        return true; // a feature applied whatever is asked
    for (int i = 0; i < *count; ++i) {
        const auto index = table.u16(langSys + 6 + 2 * i);
        if (!index || *index >= *features)
            return std::nullopt;
        const auto tag = table.tag(featureList + 2 + 6 * *index);
        if (!tag)
            return std::nullopt;
        if (changesNeighbours(*tag))
            return true;
    }
    return false;
}

// Whether a GSUB or GPOS table turns on such a feature for Latin or
// default-script text, in any language; none when it cannot be read.
std::optional<bool> layoutChangesNeighbours(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    const TableReader table(bytes);
    const auto scriptOffset = table.u16(4);
    const auto featureOffset = table.u16(6);
    if (!scriptOffset || !featureOffset)
        return std::nullopt;
    const qsizetype scriptList = *scriptOffset;
    const qsizetype featureList = *featureOffset;
    const auto scripts = table.u16(scriptList);
    if (!scripts)
        return std::nullopt;
    for (int i = 0; i < *scripts; ++i) {
        const auto tag = table.tag(scriptList + 2 + 6 * i);
        const auto offset = table.u16(scriptList + 6 + 6 * i);
        if (!tag || !offset)
            return std::nullopt;
        if (*tag != "latn" && *tag != "DFLT" && *tag != "dflt")
            continue;
        const qsizetype script = scriptList + *offset;
        const auto defaultLangSys = table.u16(script);
        const auto langSysCount = table.u16(script + 2);
        if (!defaultLangSys || !langSysCount)
            return std::nullopt;
        QVarLengthArray<qsizetype, 8> langSystems;
        if (*defaultLangSys != 0)
            langSystems.append(script + *defaultLangSys);
        for (int k = 0; k < *langSysCount; ++k) {
            const auto langSys = table.u16(script + 4 + 6 * k + 4); // after the record's tag
            if (!langSys)
                return std::nullopt;
            langSystems.append(script + *langSys);
        }
        for (const qsizetype langSys : langSystems) {
            const auto changes = langSysChangesNeighbours(table, langSys, featureList);
            if (!changes || *changes)
                return changes;
        }
    }
    return false;
}

} // namespace

bool DrawsCharactersApart(const QRawFont& font)
{
    if (!font.isValid())
        return false;
    for (const char* older : {"kern", "kerx", "morx", "mort"})
        if (!font.fontTable(older).isEmpty())
            return false;
    for (const char* layout : {"GSUB", "GPOS"}) {
        const auto changes = layoutChangesNeighbours(font.fontTable(layout));
        if (!changes || *changes)
            return false;
    }
    return true;
}

FixedPitchText::FixedPitchText(const QFont& font) : m_font(QRawFont::fromFont(font))
{
    if (!DrawsCharactersApart(m_font))
        return;
    QString characters;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        characters += QChar(c);
    characters += QChar(kControlMark);
    const QList<quint32> glyphs = m_font.glyphIndexesForString(characters);
    if (glyphs.size() != kCharacters)
        return;
    std::copy(glyphs.begin(), glyphs.end(), m_glyphs.begin());
    m_advances.fill(-1);
    // A character the font lacks is drawn from another font: not here.
    m_usable = std::none_of(m_glyphs.begin(), m_glyphs.end(), [](quint32 glyph) { return glyph == 0; });
}

bool FixedPitchText::draw(QPainter& painter, const QPointF& origin, const QString& text, qreal right) const
{
    if (!m_usable)
        return false;
    QVarLengthArray<quint32, 256> glyphs;
    QVarLengthArray<QPointF, 256> positions;
    qreal x = 0;
    for (const QChar c : text) {
        const auto slot = slotOf(c.unicode());
        if (!slot)
            return false;
        const auto at = static_cast<std::size_t>(*slot);
        if (m_advances[at] < 0) {
            // Read when first drawn: reading one loads its glyph.
            QPointF advance;
            if (!m_font.advancesForGlyphIndexes(&m_glyphs[at], &advance, 1))
                return false;
            m_advances[at] = advance.x();
        }
        // A glyph may reach an advance beyond its own: one starting within
        // an advance of `right` is drawn.
        if (origin.x() + x - m_advances[at] <= right) {
            glyphs.append(m_glyphs[at]);
            positions.append(QPointF(x, 0));
        }
        x += m_advances[at];
    }
    if (glyphs.isEmpty())
        return true;
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(glyphs.size()));
    painter.drawGlyphRun(origin, run);
    return true;
}

} // namespace talvane::skimlet
