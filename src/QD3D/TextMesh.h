// Text meshes and the bitmap font: one textured quad per visible character, cut from a 512x256 font
// texture described by the glyph file ":Images:Textures:3000.sfl"; text objects with drop shadows.

#pragma once

#include "QD3D/QD3DMath.h"
#include "QD3D/TriMesh.h"

#include <GL/gl.h>
#include <cstdint>

struct ObjNode;

constexpr int MAX_CODEPOINTS = 256;
constexpr int FONT_TEXTURE_WIDTH = 512;
constexpr int FONT_TEXTURE_HEIGHT = 256;

struct FontGlyph
{
	float x, y, w, h;          // rectangle in texture pixels, y from the top
	float xOffset, yOffset;    // placement of the rectangle relative to the pen
	float xAdvance;            // pen advance
};

enum
{
	kTextMeshAlignLeft = 0,
	kTextMeshAlignCenter = 1,
	kTextMeshAlignRight = 2,
};

struct TextStyle
{
	int16_t slot;
	Point3D position;
	Point3D penStart;
	float shadowOffset[2];
	float color[4];
	int32_t align;
	float scale;
	float extraAdvance;
	bool withShadow;
	float shadowColor[4];
};

extern GLuint gFontTexture;
extern float gFontLineHeight;
extern FontGlyph gFontGlyphs[MAX_CODEPOINTS];

void TextMesh_Init();
void TextMesh_Dispose();
// Parses a zero-terminated glyph file; fatal on a malformed one (the font is trusted game data).
void TextMesh_ParseSFL(const char* data);
// Installs a font texture made elsewhere (tests, tools). 0 unloads.
void TextMesh_SetFontTexture(GLuint texture);

void TextMesh_DefaultStyle(TextStyle* style);
TriMeshData* TextMesh_SetMesh(const TextStyle* style, const char* text, TriMeshData* mesh);
TriMeshData* TextMesh_NewMesh(const TextStyle* style, const char* text);
ObjNode* TextMesh_Create(const TextStyle* style, const char* text);
