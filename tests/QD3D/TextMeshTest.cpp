// The font file reader, text meshes and text objects (no window: meshes are only built, not drawn).
#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/TextMesh.h"
#include "QD3D/TriMesh.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Line height 20; 'A' is 10 wide with advance 12, 'B' is 8 wide with advance 10, space advances 5.
const char* const kFont =
	"test font\r\n"
	"16 20.0\r\n"
	"3\n"
	"65 0 0 10 16 1 2 12\n"
	"66 20 32 8 16 0 2 10\r"
	"32 0 0 0 0 0 0 5\n"
	"end\n";

class TextMesh : public ::testing::Test
{
protected:
	void SetUp() override
	{
		TextMesh_ParseSFL(kFont);
		TextMesh_SetFontTexture(77);   // a name only: nothing is drawn
		DeleteAllObjNodes();
		InitObjectList();
	}
	void TearDown() override
	{
		DeleteAllObjNodes();
		TextMesh_SetFontTexture(0);
	}
};

TEST_F(TextMesh, FontFileGivesGlyphsAndLineHeight)
{
	EXPECT_FLOAT_EQ(gFontLineHeight, 20);
	const FontGlyph& b = gFontGlyphs['B'];
	EXPECT_FLOAT_EQ(b.x, 20);
	EXPECT_FLOAT_EQ(b.y, 32);
	EXPECT_FLOAT_EQ(b.w, 8);
	EXPECT_FLOAT_EQ(b.xAdvance, 10);
	EXPECT_FLOAT_EQ(gFontGlyphs['C'].xAdvance, 0);   // not listed: all zero
}

TEST_F(TextMesh, BrokenFontFilesAreFatal)
{
	EXPECT_TRUE(FatalAssertion([] { TextMesh_ParseSFL("x\n1 2\n1\n300 0 0 1 1 0 0 1\nend\n"); },
	                           "codepoint < MAX_CODEPOINTS"));
	EXPECT_TRUE(FatalAssertion([] { TextMesh_ParseSFL("x\n1 2\n1\n65 0 0 1 1 0 0 1\n"); }, "*data"));
	EXPECT_TRUE(FatalAssertion([] { TextMesh_ParseSFL("x\n1 2\n257\n65 0 0 1 1 0 0 1\nend\n"); },
	                           "numGlyphs <= MAX_CODEPOINTS"));
	EXPECT_TRUE(FatalAssertion([] { TextMesh_ParseSFL("x\n1 2\n1\n65 0 0 1\nend\n"); }, "nArgs == 8"));
}

TEST_F(TextMesh, SpacesAdvanceWithoutAQuad)
{
	TriMeshData* m = TextMesh_NewMesh(nullptr, "A B");
	ASSERT_EQ(m->numTriangles, 4);
	ASSERT_EQ(m->numPoints, 8);
	EXPECT_EQ(m->textureMode, kTextureModeBlended);
	EXPECT_EQ(m->glTextureName, 77u);
	// 'A' at pen x 0: left = 0 + 1, top = 0.7 * 20 - 2.
	EXPECT_FLOAT_EQ(m->points[0].x, 1);
	EXPECT_FLOAT_EQ(m->points[3].y, 12);
	EXPECT_FLOAT_EQ(m->points[0].y, -4);
	// 'B' after 12 + 5.
	EXPECT_FLOAT_EQ(m->points[4].x, 17);
	// Its UVs cut (20, 32)-(28, 48) out of the 512 x 256 texture; (left, bottom) has (x, y + h).
	EXPECT_FLOAT_EQ(m->vertexUVs[8], 20.0f / 512);
	EXPECT_FLOAT_EQ(m->vertexUVs[9], 48.0f / 256);
	EXPECT_FLOAT_EQ(m->vertexUVs[13], 32.0f / 256);
	TriMesh_Free(m);
}

TEST_F(TextMesh, CentringUsesTheWidthOfTheWholeString)
{
	TextStyle style;
	TextMesh_DefaultStyle(&style);
	style.align = kTextMeshAlignCenter;
	TriMeshData* m = TextMesh_NewMesh(&style, "AB\nAB");
	// Four letters, 44 wide: both lines start at -22, the second one line lower.
	EXPECT_FLOAT_EQ(m->points[0].x, -22 + 1);
	EXPECT_FLOAT_EQ(m->points[8].x, -22 + 1);
	EXPECT_FLOAT_EQ(m->points[8].y, m->points[0].y - 20);
	TriMesh_Free(m);

	style.align = kTextMeshAlignRight;
	m = TextMesh_NewMesh(&style, "AB");
	EXPECT_FLOAT_EQ(m->points[0].x, -22 + 1);
	TriMesh_Free(m);
}

TEST_F(TextMesh, RefillingAMeshNeedsRoom)
{
	TriMeshData* m = TextMesh_NewMesh(nullptr, "AAAAAAAAAA");
	TextMesh_SetMesh(nullptr, "BBB", m);
	EXPECT_EQ(m->numPoints, 12);
	EXPECT_FLOAT_EQ(m->points[0].x, 0);   // 'B' has no x offset
	m->numTriangles = 20;
	m->numPoints = 40;
	EXPECT_TRUE(FatalAssertion([&] { TextMesh_SetMesh(nullptr, "AAAAAAAAAAAA", m); },
	                           "mesh->numTriangles >= numQuads*2"));
	TriMesh_Free(m);

	TextMesh_SetFontTexture(0);
	EXPECT_TRUE(FatalAssertion([] { TextMesh_NewMesh(nullptr, "A"); }, "gFontTexture"));
}

TEST_F(TextMesh, TextObjectsCarryTheirShadow)
{
	TextStyle style;
	TextMesh_DefaultStyle(&style);
	style.position = Point3D{5, 6, 7};
	style.color[0] = 0.25f;
	ObjNode* text = TextMesh_Create(&style, "AB");
	ASSERT_NE(text->Shadow, nullptr);
	ObjNode* shadow = text->Shadow;
	EXPECT_EQ(text->SortKey, 100);
	EXPECT_EQ(shadow->SortKey, 32767);
	EXPECT_FLOAT_EQ(text->Meshes[0]->diffuseColor[0], 0.25f);
	EXPECT_FLOAT_EQ(shadow->Meshes[0]->diffuseColor[0], 0);
	EXPECT_FLOAT_EQ(shadow->Position.z, 6.9f);
	EXPECT_FLOAT_EQ(shadow->Meshes[0]->points[0].x, text->Meshes[0]->points[0].x + 2);
	EXPECT_FLOAT_EQ(text->Scale.x, 0.5f);
	EXPECT_EQ(text->DrawMods.statusBits, 0u);
	EXPECT_TRUE(text->StatusBits & STATUS_BIT_NOZWRITE);
	EXPECT_EQ(text->OwnsMesh[0], 1);

	DeleteObject(text);
	EXPECT_EQ(gFirstNodePtr, nullptr);   // the shadow went with it

	style.slot = 32767;
	EXPECT_TRUE(FatalAssertion([&] { TextMesh_Create(&style, "A"); }, "text node slot must precede shadow node slot!"));
}

}  // namespace
