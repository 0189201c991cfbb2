// Writer for the 3DMF subset the game's reader accepts: triangle meshes with UV, normal and colour
// arrays, diffuse and transparency colours, texture shaders with pixmaps (both header forms, either
// byte order, padded rows), groups, containers, a table of contents and references to shared textures.
//
// Typical use:
//   ThreeDMFContent content;
//   content.textures.push_back(ThreeDMFTexture::FromRGBA(w, h, rgbaBytes));
//   ThreeDMFModel& model = content.models.emplace_back();
//   ThreeDMFMesh& mesh = model.meshes.emplace_back();
//   mesh.points = {...}; mesh.triangles = {...}; mesh.uvs = {...}; mesh.texture = 0;
//   Write3DMFFile("Data/Models/Foo.3dmf", content);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QD3D/QD3DMath.h"
#include "QD3D/ThreeDMF.h"

struct ThreeDMFTexture
{
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t pixelType = kQ3PixelTypeARGB32;   // RGB32, ARGB32, RGB16 or ARGB16
	// Pixels as the reader hands them on: tightly packed rows in file order, each pixel a
	// little-endian 16- or 32-bit word (ARGB32: bytes B, G, R, A; ARGB16: bit 15 alpha, 5-5-5 colour).
	std::vector<uint8_t> pixels;
	uint32_t wrapModeU = kQ3ShaderUVBoundaryWrap;
	uint32_t wrapModeV = kQ3ShaderUVBoundaryWrap;

	// How the pixmap is stored.
	bool mipmapForm = true;                    // 'txmm' header, else 'txpm'
	uint32_t byteOrder = kQ3EndianBig;         // big-endian files are swapped by the reader
	uint32_t fileRowBytes = 0;                 // 0: tightly packed; else at least width x pixel bytes

	// ARGB32 (or RGB32 when opaque) from R, G, B, A bytes.
	static ThreeDMFTexture FromRGBA(uint32_t width, uint32_t height, const uint8_t* rgba, bool withAlpha = true);
	uint32_t BytesPerPixel() const;
};

struct ThreeDMFMesh
{
	std::vector<uint32_t> triangles;  // 3 point indices per triangle
	std::vector<Point3D> points;
	std::vector<Vector3D> normals;    // empty or one per point
	std::vector<float> uvs;           // empty or (u, v) per point as the game sees them; written as (u, 1 - v)
	std::vector<float> colors;        // empty or (r, g, b) per point
	std::vector<Vector3D> faceNormals; // empty or one per triangle (the reader skips them)
	float diffuse[3] = {1, 1, 1};
	float alpha = 1;                  // written as a transparency colour when not 1
	int texture = -1;                 // index into ThreeDMFContent::textures, -1 none
};

struct ThreeDMFModel
{
	std::vector<ThreeDMFMesh> meshes;
};

enum class ThreeDMFLayout
{
	Containers,     // outer 'cntr' holding one 'cntr' per model, one 'cntr' per mesh
	BeginEndGroups, // the same with 'bgng' ... 'endg' groups
	Bare,           // meshes at the top level, in no group (one model only)
};

struct ThreeDMFContent
{
	std::vector<ThreeDMFTexture> textures;
	std::vector<ThreeDMFModel> models;
	ThreeDMFLayout layout = ThreeDMFLayout::Containers;
	// A texture used by several meshes is written once and reached through references (with a
	// table of contents); otherwise each use writes its own copy.
	bool shareTexturesByReference = true;
	uint16_t minorVersion = 6;        // 5 or 6
	uint32_t trailingZeroBytes = 0;   // zero padding after the last chunk
};

// Low-level chunk builder, also used by tests to make damaged files.
class ThreeDMFBuilder
{
public:
	std::vector<uint8_t> bytes;

	void U8(uint8_t v) { bytes.push_back(v); }
	void U16(uint16_t v);
	void U32(uint32_t v);
	void U64(uint64_t v);
	void F32(float v);
	void Raw(const void* data, size_t n);
	void Type(const char (&code)[5]);

	// '3DMF' header; returns the offset of the TOC-offset field for PatchU64.
	size_t Header(uint16_t minorVersion = 6, uint64_t tocOffset = 0);
	// Chunk header with a size to be patched by EndChunk; returns the handle for EndChunk.
	size_t BeginChunk(const char (&type)[5]);
	void EndChunk(size_t handle);
	void EmptyChunk(const char (&type)[5]);
	void PatchU32(size_t at, uint32_t v);
	void PatchU64(size_t at, uint64_t v);
	size_t Size() const { return bytes.size(); }

	void Mesh(const ThreeDMFMesh& mesh);          // tmsh and its atar chunks
	void MeshAttributes(const ThreeDMFMesh& mesh); // attr, kdif, kxpr
	void Pixmap(const ThreeDMFTexture& texture);  // txmm or txpm
	// 'toc ' chunk with (refID, offset, type) entries.
	void TableOfContents(const std::vector<std::pair<uint32_t, uint64_t>>& entries, uint32_t objectType);
};

// Whole file image. Throws std::invalid_argument on inconsistent content (mismatched array sizes,
// bad texture index, index out of range, Bare layout with several models).
std::vector<uint8_t> Write3DMF(const ThreeDMFContent& content);
// Writes the file (creating parent folders); throws std::runtime_error when it can't be written.
void Write3DMFFile(const std::string& path, const ThreeDMFContent& content);

// A mesh's writer form; UVs, normals and colours come along when present.
ThreeDMFMesh ThreeDMFMeshFromTriMesh(const TriMeshData* mesh);
