// Text meshes and the bitmap font.
//
// Invariants: gFontGlyphs holds the glyphs of the last parsed font file; code points the file does not
// list are all zero (they draw nothing and do not advance). gFontTexture is 0 exactly when no font
// texture is loaded.

#include "QD3D/TextMesh.h"

#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "QD3D/TextureFiles.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"

#include <cstdio>
#include <cstring>

// TextMesh_Init checks this to skip reloading, and TextMesh_SetMesh asserts it is set.
GLuint gFontTexture = 0;
float gFontLineHeight = 0;
// Indexed directly by each character's byte value.
FontGlyph gFontGlyphs[MAX_CODEPOINTS];

static constexpr const char* kFontPath = ":Images:Textures:3000.sfl";
// Slot given to every shadow node. TextMesh_Create asserts that the text node's sort key is below
// this value.
static constexpr int16_t kShadowSlot = 32767;

//============================================================================
// Font file
//============================================================================

// Moves past the current line (LF, CR or CR LF); text must follow.
static const char* SkipLine(const char* data)
{
	while (*data && *data != '\n' && *data != '\r')
		data++;
	// A CR followed by LF is skipped as one line break, so CR, LF and CR LF files parse alike.
	if (*data == '\r')
		data++;
	if (*data == '\n')
		data++;
	GAME_ASSERT(*data);
	return data;
}

// Reads a skipped first line, then a line whose second number is the line height, then a glyph
// count. One line per glyph follows: code point, atlas x, y, w, h, x and y offset, and advance.
void TextMesh_ParseSFL(const char* data)
{
	// Cleared first so glyphs of a previously parsed font do not survive.
	std::memset(gFontGlyphs, 0, sizeof(gFontGlyphs));

	data = SkipLine(data);   // the first line is not used

	int unused = 0;
	int nArgs = std::sscanf(data, "%d %f", &unused, &gFontLineHeight);
	GAME_ASSERT(nArgs == 2);
	data = SkipLine(data);

	int numGlyphs = 0;
	nArgs = std::sscanf(data, "%d", &numGlyphs);
	GAME_ASSERT(nArgs == 1);
	// Code points are range-checked one by one below; a code point listed twice keeps its last
	// line.
	GAME_ASSERT(numGlyphs <= MAX_CODEPOINTS);
	data = SkipLine(data);

	for (int i = 0; i < numGlyphs; i++) {
		int codepoint = 0;
		FontGlyph g{};
		nArgs = std::sscanf(data, "%d %f %f %f %f %f %f %f", &codepoint, &g.x, &g.y, &g.w, &g.h, &g.xOffset,
		                    &g.yOffset, &g.xAdvance);
		GAME_ASSERT(nArgs == 8);
		GAME_ASSERT(codepoint >= 0);
		GAME_ASSERT(codepoint < MAX_CODEPOINTS);
		gFontGlyphs[codepoint] = g;
		data = SkipLine(data);
	}
}

void TextMesh_SetFontTexture(GLuint texture)
{
	gFontTexture = texture;
}

void TextMesh_Init()
{
	using namespace Mirel;

	if (gFontTexture)   // already loaded (the font stays until TextMesh_Dispose)
		return;

	// Texture file 3000 is loaded with grey turned into alpha, before the font description is
	// read.
	gFontTexture = QD3D_LoadTextureFile(3000, kTextureFlagGrayscaleToAlpha);

	Mirel::FSSpec spec;
	SInt16 refNum = 0;
	OSErr err = Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, kFontPath, &spec);
	if (err == noErr)
		err = Mirel::FSpOpenDF(&spec, fsRdPerm, &refNum);
	if (err != noErr)
		ShowFatalAlert("Error %d when trying to open %s", (int)err, kFontPath);

	SInt32 eof = 0;
	Mirel::GetEOF(refNum, &eof);
	// A negative length is read as an empty file. The one extra byte allocated holds the
	// terminator that TextMesh_ParseSFL needs.
	if (eof < 0)
		eof = 0;
	char* buffer = reinterpret_cast<char*>(Mirel::NewPtrClear(eof + 1));
	GAME_ASSERT(buffer);
	SInt32 count = eof;
	err = Mirel::FSRead(refNum, &count, buffer);
	GAME_ASSERT(err == noErr);
	buffer[eof] = '\0';
	Mirel::FSClose(refNum);

	TextMesh_ParseSFL(buffer);
	Mirel::DisposePtr(reinterpret_cast<Mirel::Ptr>(buffer));
}

// A later TextMesh_Init loads the texture again; the glyph table is left as it is.
void TextMesh_Dispose()
{
	if (gFontTexture) {
		Render_DeleteTexture(gFontTexture);
		gFontTexture = 0;
	}
}

//============================================================================
// Meshes
//============================================================================

void TextMesh_DefaultStyle(TextStyle* style)
{
	*style = TextStyle{};
	// Zeroing the style first leaves the shadow colour's RGB at 0, so the default shadow is opaque
	// black, 2 units right and 2 down.
	style->slot = 100;
	style->shadowOffset[0] = 2;
	style->shadowOffset[1] = -2;
	style->color[0] = style->color[1] = style->color[2] = style->color[3] = 1;
	style->align = kTextMeshAlignLeft;
	style->scale = 0.5f;
	style->withShadow = true;
	style->shadowColor[3] = 1;
}

// Builds or refills a mesh with one textured quad (2 triangles, 4 points) per character other than
// space and newline. A null style uses an all-zero style, and null text gives an empty mesh.
TriMeshData* TextMesh_SetMesh(const TextStyle* style, const char* text, TriMeshData* mesh)
{
	static const TextStyle kNoStyle{};
	if (!style)
		style = &kNoStyle;
	if (!text)
		text = "";

	GAME_ASSERT(gFontTexture);

	int numQuads = 0;
	float width = 0;
	// This first pass only measures: quad count, and the advance of all characters except
	// newlines, for alignment. E.g. centred text of width 40 at penStart.x 10 starts at x = -10.
	for (const unsigned char* c = (const unsigned char*) text; *c; c++) {
		if (*c == '\n')
			continue;
		if (*c != ' ')
			numQuads++;
		width += gFontGlyphs[*c].xAdvance + style->extraAdvance;
	}

	float startX = style->penStart.x;
	if (style->align == kTextMeshAlignCenter)
		startX -= width * 0.5f;
	else if (style->align == kTextMeshAlignRight)
		startX -= width;
	float penX = startX;
	float penY = style->penStart.y + 0.7f * gFontLineHeight;
	const float z = style->penStart.z;

	if (mesh) {
		// A reused mesh may be larger than needed; its counts are cut to this text, and the
		// storage beyond them goes unused.
		GAME_ASSERT(mesh->numTriangles >= numQuads*2);
		GAME_ASSERT(mesh->numPoints >= numQuads*4);
		GAME_ASSERT(mesh->vertexUVs);
		mesh->numTriangles = 2 * numQuads;
		mesh->numPoints = 4 * numQuads;
	} else {
		mesh = TriMesh_New(2 * numQuads, 4 * numQuads, kMeshHasUVs);
	}

	mesh->textureMode = kTextureModeBlended;
	mesh->glTextureName = gFontTexture;

	const float invW = 1.0f / FONT_TEXTURE_WIDTH, invH = 1.0f / FONT_TEXTURE_HEIGHT;
	int p = 0;
	uint32_t* tri = mesh->triangles;
	for (const unsigned char* c = (const unsigned char*) text; *c; c++) {
		if (*c == '\n') {
			// Each newline returns the pen to the aligned start and moves it down one line height.
			penX = startX;
			penY -= gFontLineHeight;
			continue;
		}
		const FontGlyph& g = gFontGlyphs[*c];
		if (*c != ' ') {
			const float left = penX + g.xOffset;
			const float right = left + g.w;
			// Y grows upward: yOffset moves the glyph's top down from the pen line, and h extends
			// it further down.
			const float top = penY - g.yOffset;
			const float bottom = top - g.h;
			mesh->points[p + 0] = Point3D{left, bottom, z};
			mesh->points[p + 1] = Point3D{right, bottom, z};
			mesh->points[p + 2] = Point3D{right, top, z};
			mesh->points[p + 3] = Point3D{left, top, z};
			float* uv = mesh->vertexUVs + 2 * p;
			// UVs divide atlas pixels by the texture size. Bottom vertices take v at y+h and top
			// vertices at y, so atlas rows count downward.
			uv[0] = g.x * invW;
			uv[1] = (g.y + g.h) * invH;
			uv[2] = (g.x + g.w) * invW;
			uv[3] = (g.y + g.h) * invH;
			uv[4] = (g.x + g.w) * invW;
			uv[5] = g.y * invH;
			uv[6] = g.x * invW;
			uv[7] = g.y * invH;
			// Two triangles per quad, 0-1-2 and 0-2-3, wound the way the points run: left-bottom,
			// right-bottom, right-top, left-top.
			tri[0] = p;
			tri[1] = p + 1;
			tri[2] = p + 2;
			tri[3] = p;
			tri[4] = p + 2;
			tri[5] = p + 3;
			tri += 6;
			p += 4;
		}
		// Spaces add no quad but still advance the pen.
		penX += g.xAdvance + style->extraAdvance;
	}

	GAME_ASSERT(p == mesh->numPoints);
	TriMesh_CalcBounds(mesh);
	return mesh;
}

TriMeshData* TextMesh_NewMesh(const TextStyle* style, const char* text)
{
	return TextMesh_SetMesh(style, text, nullptr);
}

static ObjNode* MakeTextObject(const TextStyle* style, const char* text)
{
	// The mesh carries the style colour as its diffuse colour. After the attach the node owns it,
	// and the flags draw it unlit, fog-free and without depth writes.
	TriMeshData* mesh = TextMesh_SetMesh(style, text, nullptr);
	for (int i = 0; i < 4; i++)
		mesh->diffuseColor[i] = style->color[i];

	NewObjectParams def{};
	def.ModelGroup = 0xFF;
	def.Slot = (uint16_t)style->slot;
	def.Coord = style->position;
	def.Flags = STATUS_BIT_UNLIT | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE;
	def.MoveCall = nullptr;
	def.Rot = 0;
	def.Scale = style->scale;
	ObjNode* node = MakeNewDisplayGroupObject(&def);
	AttachGeometryToDisplayGroupObject(node, 1, &mesh, kAttachGeometry_TransferMeshOwnership);
	RebuildObjectTransform(node);
	return node;
}

ObjNode* TextMesh_Create(const TextStyle* style, const char* text)
{
	GAME_ASSERT(style);
	ObjNode* textNode = MakeTextObject(style, text);

	if (style->withShadow) {
		TextStyle shadowStyle = *style;
		// The offset is applied in mesh space, before the node's scale, and the shadow sits 0.1
		// lower in z.
		shadowStyle.penStart.x += style->shadowOffset[0];
		shadowStyle.penStart.y += style->shadowOffset[1];
		shadowStyle.position.z -= 0.1f;
		shadowStyle.slot = kShadowSlot;
		for (int i = 0; i < 4; i++)
			shadowStyle.color[i] = style->shadowColor[i];
		GAME_ASSERT_MESSAGE(textNode->SortKey < (uint16_t)kShadowSlot, "text node slot must precede shadow node slot!");
		// The shadow is a separate node with the same text, stored in the text node's Shadow
		// field.
		textNode->Shadow = MakeTextObject(&shadowStyle, text);
	}
	return textNode;
}
