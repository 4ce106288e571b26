// Drawing listing lines without shaping them: a line of printable ASCII (and
// the mark shown for a control character) in a font that draws each of these
// characters as a glyph of its own is drawn from a table of glyphs and
// advances, pixel for pixel as QPainter::drawText draws it, at a fraction of
// the cost. Any other line is left to drawText.
#pragma once

#include <QRawFont>

#include <array>

class QFont;
class QPainter;
class QPointF;
class QString;

namespace talvane::skimlet {

class FixedPitchText
{
public:
    FixedPitchText() = default;
    explicit FixedPitchText(const QFont& font);

    // Draws `text` with its baseline starting at `origin`, leaving out glyphs
    // that start beyond `right`. False (and nothing drawn) when the font or
    // a character of the text is not for this way of drawing.
    bool draw(QPainter& painter, const QPointF& origin, const QString& text, qreal right) const;

    // Whether the font draws its plain characters apart (no table of it joins,
    // replaces or moves them by their neighbours).
    bool usable() const { return m_usable; }

private:
    static constexpr int kCharacters = 0x7f - 0x20 + 1; // printable ASCII, then the control mark

    QRawFont m_font;
    std::array<quint32, kCharacters> m_glyphs{};
    mutable std::array<qreal, kCharacters> m_advances{}; // negative until first drawn
    bool m_usable = false;
};

// True when a font's OpenType tables turn on, for Latin or default-script
// text, no feature that could change how plain characters are drawn next to
// each other (ligatures, contextual forms, kerning), and it has no older
// kerning or morphing table. Tables that cannot be read count as such.
bool DrawsCharactersApart(const QRawFont& font);

} // namespace talvane::skimlet
