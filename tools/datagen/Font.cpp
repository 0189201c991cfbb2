// Bitmap font: rasterises a free font with FreeType into the 512x256 atlas and writes its glyph description.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>

#include "Content.h"
#include "lib/SflWriter.h"

namespace Content {

namespace {
constexpr int kAtlasWidth = 512;
constexpr int kAtlasHeight = 256;
constexpr int kPadding = 2;

// FreeType is started by the first Face call and shut down by Font_Close. Faces are cached by file
// name until then, so every caller shares one FT_Face per file, and its pixel size is whatever the
// last caller set.
FT_Library gLibrary = nullptr;
std::map<std::string, FT_Face> gFaces;

// Returns the cached face, or opens it from the font directory on first use. Returns null if
// FreeType cannot start or the file fails to open. A failed open is not cached, so the next call
// tries again.
FT_Face Face(const std::string& fileName)
{
	if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) return nullptr;
	auto it = gFaces.find(fileName);
	if (it != gFaces.end()) return it->second;
	FT_Face face = nullptr;
	std::string path = std::string(VERDIL_FONT_DIR) + "/" + fileName;
	if (FT_New_Face(gLibrary, path.c_str(), 0, &face) != 0) return nullptr;
	gFaces[fileName] = face;
	return face;
}

// Decodes UTF-8 into code points; invalid bytes become '?'.
std::vector<uint32_t> DecodeUtf8(const std::string& s)
{
	std::vector<uint32_t> out;
	for (size_t i = 0; i < s.size();) {
		unsigned char c = static_cast<unsigned char>(s[i]);
		// The lead byte's high bits give the number of continuation bytes: 0xxxxxxx gives 0,
		// 110xxxxx gives 1, 1110xxxx gives 2 and 11110xxx gives 3. A stray continuation byte or
		// anything from 0xF8 up gives -1.
		int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
		// For single bytes the added 1 makes the test never true. For longer sequences it is true
		// when the last needed byte lies past the end. Such a lead byte becomes '?' and only that
		// one byte is skipped, so decoding resumes at the next byte.
		if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
			out.push_back('?');
			i++;
			continue;
		}
		// Masking with 0x3F >> extra keeps the lead byte's payload: 5 bits for two-byte forms, 4
		// for three, 3 for four. Example: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | (0xA9 &
		// 0x3F) = 0xE9.
		uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
		for (int k = 1; k <= extra; k++) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
		out.push_back(cp);
		i += extra + 1;
	}
	return out;
}

// The three characters of the game's own 8-bit set above ASCII that its texts use.
struct ExtraGlyph {
	int codepoint;   // in the font's 8-bit set
	uint32_t unicode;
};
// codepoint is what the glyph description records; unicode is what FreeType is asked to render for
// it.
constexpr ExtraGlyph kExtraGlyphs[] = {{0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}};
}  // namespace

bool Font_Open(const std::string& fileName) { return Face(fileName) != nullptr; }

// Sums each glyph's advance, which is 26.6 fixed point; >> 6 drops the fraction per glyph. There
// is no kerning, characters FreeType cannot load add nothing, and a missing face gives 0. It also
// resets the shared face's pixel size.
int Font_TextWidth(const std::string& utf8, int pixelSize, const std::string& fontFile)
{
	FT_Face face = Face(fontFile);
	if (!face) return 0;
	FT_Set_Pixel_Sizes(face, 0, pixelSize);
	int pen = 0;
	for (uint32_t cp : DecodeUtf8(utf8)) {
		if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) continue;
		pen += static_cast<int>(face->glyph->advance.x >> 6);
	}
	return pen;
}

int Font_DrawText(Image& image, int x, int y, const std::string& utf8, int pixelSize, RGBA color,
                  const std::string& fontFile)
{
	FT_Face face = Face(fontFile);
	if (!face) return 0;
	FT_Set_Pixel_Sizes(face, 0, pixelSize);
	// y is the top of the line. Each glyph's top row lands at y + ascender - bitmap_top; for
	// example, ascender 30 and bitmap_top 22 put it at y + 8.
	int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
	int pen = x;
	for (uint32_t cp : DecodeUtf8(utf8)) {
		if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
		FT_GlyphSlot g = face->glyph;
		const FT_Bitmap& bm = g->bitmap;
		int left = pen + g->bitmap_left, top = y + ascender - g->bitmap_top;
		for (unsigned r = 0; r < bm.rows; r++)
			for (unsigned c = 0; c < bm.width; c++) {
				// Rows are stepped by pitch, not width, because bitmap rows can be padded. Each
				// byte is coverage, used as blend alpha v / 255, and zero coverage is skipped.
				unsigned char v = bm.buffer[r * bm.pitch + c];
				if (v) image.Blend(left + static_cast<int>(c), top + static_cast<int>(r), color, v / 255.0f);
			}
		pen += static_cast<int>(g->advance.x >> 6);
	}
	return pen - x;
}

void Font_Close()
{
	// Faces are released before the library that owns them, and the cache is emptied so a later
	// Face call starts over.
	for (auto& [name, face] : gFaces) FT_Done_Face(face);
	gFaces.clear();
	if (gLibrary) FT_Done_FreeType(gLibrary);
	gLibrary = nullptr;
}

// Builds the atlas by shelf packing: glyphs in code-point order, left to right, a new shelf when a row is full.
// The pixel size is the largest that fits every glyph, tried from large to small.
void Font_Generate(Output& out)
{
	const std::string fontFile = "DejaVuSans-Bold.ttf";
	FT_Face face = Face(fontFile);
	if (!face) {
		out.problems.push_back("Images/Textures/3000.tga: cannot open font " + fontFile);
		return;
	}
	std::vector<std::pair<int, uint32_t>> chars;  // (code point in the font's set, unicode)
	for (int c = 32; c < 127; c++) chars.push_back({c, static_cast<uint32_t>(c)});
	for (const ExtraGlyph& e : kExtraGlyphs) chars.push_back({e.codepoint, e.unicode});

	// Tries 15 sizes, 40 down to 12 in steps of 2, each packed into a fresh atlas. The first size
	// where every glyph fits is written, and larger sizes that overflowed leave nothing behind.
	for (int size = 40; size >= 12; size -= 2) {
		FT_Set_Pixel_Sizes(face, 0, size);
		// The background is opaque black and coverage is written as equal grey channels, so the
		// atlas is a coverage map for WriteGreyTga.
		Image atlas(kAtlasWidth, kAtlasHeight, RGBA{0, 0, 0, 255});
		SflFont font;
		font.description = "Verdil bitmap font: DejaVu Sans Bold " + std::to_string(size) + "px";
		int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
		font.base = ascender;
		font.lineHeight = static_cast<float>(face->size->metrics.height >> 6);
		int penX = kPadding, penY = kPadding, shelf = 0;
		bool fits = true;
		// Packs 98 glyphs: ASCII 32 to 126, then the three extras.
		for (auto [code, unicode] : chars) {
			// A glyph that cannot render rejects this size as well. If it fails at every size, the
			// run ends with the "do not fit" problem.
			if (FT_Load_Char(face, unicode, FT_LOAD_RENDER) != 0) {
				fits = false;
				break;
			}
			FT_GlyphSlot g = face->glyph;
			int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
			// Wraps when the glyph plus padding passes the right edge. Example: penX 490, w 22
			// gives 514 > 512, so the glyph starts a new shelf 2 below the tallest glyph of the
			// current one.
			if (penX + w + kPadding > kAtlasWidth) {
				penX = kPadding;
				penY += shelf + kPadding;
				shelf = 0;
			}
			if (penY + h + kPadding > kAtlasHeight) {
				fits = false;
				break;
			}
			for (int r = 0; r < h; r++)
				for (int c = 0; c < w; c++) {
					uint8_t v = g->bitmap.buffer[r * g->bitmap.pitch + c];
					atlas.Set(penX + c, penY + r, RGBA{v, v, v, 255});
				}
			SflGlyph glyph;
			glyph.codepoint = code;
			glyph.x = static_cast<float>(penX);
			glyph.y = static_cast<float>(penY);
			glyph.w = static_cast<float>(w);
			glyph.h = static_cast<float>(h);
			glyph.xOffset = static_cast<float>(g->bitmap_left);
			// Offset from the line top down to the glyph's top row, matching the placement
			// Font_DrawText uses.
			glyph.yOffset = static_cast<float>(ascender - g->bitmap_top);
			glyph.xAdvance = static_cast<float>(g->advance.x >> 6);
			font.glyphs.push_back(glyph);
			penX += w + kPadding;
			shelf = std::max(shelf, h);
		}
		if (!fits) continue;
		out.WriteGreyTga("Images/Textures/3000.tga", atlas);
		std::string text = SflWriter_Format(font);
		// The atlas TGA is already written by this point, so an empty description leaves the
		// texture without its .sfl.
		if (text.empty())
			out.problems.push_back("Images/Textures/3000.sfl: font description could not be formatted");
		else
			out.WriteText("Images/Textures/3000.sfl", text);
		return;
	}
	out.problems.push_back("Images/Textures/3000.tga: glyphs do not fit the atlas at any size");
}

}  // namespace Content
