// Tests of the bitmap-font description writer.
#include <gtest/gtest.h>

#include "lib/SflWriter.h"

namespace {
// Two glyphs: code 65 and code 0x92, which the writer must print as the plain decimal 146, not as
// a signed char.
SflFont TwoGlyphs()
{
	SflFont f;
	f.description = "test font";
	f.base = 20;
	f.lineHeight = 25.5f;
	f.glyphs.push_back({65, 2, 3, 10, 12, 1, 4, 11});
	f.glyphs.push_back({0x92, 20, 3, 4, 6, 1, 2, 5});
	return f;
}
}  // namespace

TEST(SflWriter, WritesHeaderGlyphLinesAndAClosingLine)
{
	std::string text = SflWriter_Format(TwoGlyphs());
	// Expected layout: the description, then the base and the line height, then the glyph count,
	// then one line per glyph (code as an integer, the other seven fields with three decimals),
	// then "end".
	EXPECT_EQ(text,
	          "test font\n"
	          "20 25.500\n"
	          "2\n"
	          "65 2.000 3.000 10.000 12.000 1.000 4.000 11.000\n"
	          "146 20.000 3.000 4.000 6.000 1.000 2.000 5.000\n"
	          "end\n");
}

TEST(SflWriter, RefusesFontsTheReaderWouldReject)
{
	SflFont tooMany = TwoGlyphs();
	// Each refusal shows as an empty string: 257 glyphs, a code of 256, or a description with a
	// line break that would split the header line.
	tooMany.glyphs.assign(257, SflGlyph{});
	EXPECT_EQ(SflWriter_Format(tooMany), "");

	SflFont badCode = TwoGlyphs();
	badCode.glyphs[1].codepoint = 256;
	EXPECT_EQ(SflWriter_Format(badCode), "");

	SflFont badHeader = TwoGlyphs();
	badHeader.description = "two\nlines";
	EXPECT_EQ(SflWriter_Format(badHeader), "");

	// Writing fails both for a font Format refuses and for a folder that does not exist.
	EXPECT_FALSE(SflWriter_Write(badCode, "/nonexistent-folder/x.sfl"));
	EXPECT_FALSE(SflWriter_Write(TwoGlyphs(), "/nonexistent-folder/x.sfl"));
}
