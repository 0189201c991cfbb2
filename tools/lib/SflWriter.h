// Writer of the bitmap-font description (".sfl"): a text file naming each glyph's rectangle in the font atlas.
//
// Layout: a header line (ignored by the reader), "<base> <lineHeight>", the glyph count, one line per glyph
// "<codepoint> <x> <y> <w> <h> <xOffset> <yOffset> <xAdvance>" (pixels, y from the atlas top; the glyph's top sits
// yOffset below the line's top), and a closing line, because the reader expects text after every glyph line.
#pragma once

#include <string>
#include <vector>

struct SflGlyph {
	int codepoint = 0;  // 0..255
	float x = 0, y = 0, w = 0, h = 0;
	float xOffset = 0, yOffset = 0, xAdvance = 0;
};

struct SflFont {
	std::string description;  // first line, free text without line breaks
	int base = 0;             // baseline distance from the line top, in pixels
	float lineHeight = 0;
	std::vector<SflGlyph> glyphs;
};

// Returns the file's text; an empty string when the font cannot be written (more than 256 glyphs, a code point
// outside 0..255, or a line break in the description).
std::string SflWriter_Format(const SflFont& font);
// Writes the file; false on a write failure or an unwritable font.
bool SflWriter_Write(const SflFont& font, const std::string& path);
