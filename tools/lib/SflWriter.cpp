// Writer of the bitmap-font description (".sfl").
#include "lib/SflWriter.h"

#include <cstdio>
#include <fstream>

namespace {
constexpr size_t kMaxGlyphs = 256;

// Formats with three decimals, so 1.5f becomes "1.500" and 0.0004f becomes "0.000"; the 32-byte
// buffer takes any float this format produces.
std::string FormatFloat(float v)
{
	char buf[32];
	std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
	return buf;
}
}  // namespace

std::string SflWriter_Format(const SflFont& font)
{
	// The empty string is the failure signal that SflWriter_Write tests. A font that passes these
	// checks never formats to empty, because the count and "end" lines are always appended.
	if (font.glyphs.size() > kMaxGlyphs) return {};
	if (font.description.find_first_of("\r\n") != std::string::npos) return {};
	std::string out = (font.description.empty() ? std::string("font") : font.description) + "\n";
	out += std::to_string(font.base) + " " + FormatFloat(font.lineHeight) + "\n";
	out += std::to_string(font.glyphs.size()) + "\n";
	for (const SflGlyph& g : font.glyphs) {
		// The check runs inside the loop, so a bad glyph anywhere throws away the text built so
		// far and the whole call fails.
		if (g.codepoint < 0 || g.codepoint > 255) return {};
		out += std::to_string(g.codepoint);
		for (float v : {g.x, g.y, g.w, g.h, g.xOffset, g.yOffset, g.xAdvance}) out += " " + FormatFloat(v);
		out += "\n";
	}
	out += "end\n";
	return out;
}

bool SflWriter_Write(const SflFont& font, const std::string& path)
{
	std::string text = SflWriter_Format(font);
	if (text.empty()) return false;
	// Binary mode writes each "\n" as one byte on every platform; the final stream state also
	// catches a failed write.
	std::ofstream f(path, std::ios::binary);
	if (!f) return false;
	f.write(text.data(), static_cast<std::streamsize>(text.size()));
	return static_cast<bool>(f);
}
