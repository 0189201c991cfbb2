// The 3DMF reader: round trips through the writer, index widths, pixmaps, references, and the error
// text of every kind of damage.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "QD3D/FatalAlertExpect.h"
#include "QD3D/ThreeDMF.h"
#include "lib/ThreeDMFWriter.h"

namespace
{

// Frees through Free3DMFFile. unique_ptr never calls its deleter on null, which matters because
// Free3DMFFile throws on a null pointer.
struct MetaFileDeleter
{
	void operator()(Q3MetaFile* f) const { Free3DMFFile(f); }
};
using MetaFilePtr = std::unique_ptr<Q3MetaFile, MetaFileDeleter>;

// Parses from a binary string stream. Any exception from Load3DMFStream passes through to the
// caller.
MetaFilePtr Load(const std::vector<uint8_t>& bytes)
{
	std::istringstream stream(std::string(bytes.begin(), bytes.end()), std::ios::binary);
	return MetaFilePtr(Load3DMFStream(stream));
}

// Returns the exception text, or "(loaded)" when parsing succeeds, so a file that loads fails
// every expected-message comparison. The loaded file is freed at once by the temporary's
// destructor.
std::string LoadError(const std::vector<uint8_t>& bytes)
{
	try
	{
		Load(bytes);
	}
	catch (const std::exception& e)
	{
		return e.what();
	}
	return "(loaded)";
}

// Four points at depth z form two triangles that share the edge from point 0 to point 2. UVs are
// optional so meshes without them can be built.
ThreeDMFMesh Quad(float z, bool uvs = true)
{
	ThreeDMFMesh mesh;
	mesh.points = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
	mesh.triangles = {0, 1, 2, 0, 2, 3};
	if (uvs)
		mesh.uvs = {0.25f, 0.25f, 1, 0.3f, 1, 1, 0, 0.7f};
	return mesh;
}

// Bytes follow i*37 + seed, truncated to 8 bits. The alpha's top bit is then forced on: byte 3 of
// each ARGB32 texel, or the high byte (offset 1) of each little-endian ARGB16 texel.
ThreeDMFTexture Checker(uint32_t w, uint32_t h, uint32_t pixelType, uint32_t seed)
{
	ThreeDMFTexture t;
	t.width = w;
	t.height = h;
	t.pixelType = pixelType;
	t.pixels.resize((size_t) w * h * t.BytesPerPixel());
	for (size_t i = 0; i < t.pixels.size(); i++)
		t.pixels[i] = (uint8_t) (i * 37 + seed);
	// Keep every texel opaque so edge padding leaves them alone.
	for (size_t p = 0; p < (size_t) w * h; p++)
	{
		if (pixelType == kQ3PixelTypeARGB32)
			t.pixels[4 * p + 3] |= 0x80;
		if (pixelType == kQ3PixelTypeARGB16)
			t.pixels[2 * p + 1] |= 0x80;
	}
	return t;
}

void ExpectMeshMatches(const TriMeshData* got, const ThreeDMFMesh& want)
{
	ASSERT_EQ(got->numPoints, (int) want.points.size());
	ASSERT_EQ(got->numTriangles, (int) want.triangles.size() / 3);
	for (size_t i = 0; i < want.triangles.size(); i++)
		ASSERT_EQ(got->triangles[i], want.triangles[i]);
	for (size_t i = 0; i < want.points.size(); i++)
	{
		ASSERT_EQ(got->points[i].x, want.points[i].x);
		ASSERT_EQ(got->points[i].y, want.points[i].y);
		ASSERT_EQ(got->points[i].z, want.points[i].z);
	}

	ASSERT_EQ(got->vertexUVs != nullptr, !want.uvs.empty());
	for (size_t i = 0; i < want.uvs.size(); i += 2)
	{
		ASSERT_EQ(got->vertexUVs[i], want.uvs[i]);
		// 1 - (1 - v) repeats both float flips, so rounding matches. For v = 0.3f the result need
		// not equal v exactly.
		ASSERT_EQ(got->vertexUVs[i + 1], 1.0f - (1.0f - want.uvs[i + 1])); // flipped in the file, back here
	}

	ASSERT_EQ(got->hasVertexNormals, !want.normals.empty());
	for (size_t i = 0; i < want.normals.size(); i++)
	{
		ASSERT_EQ(got->vertexNormals[i].x, want.normals[i].x);
		ASSERT_EQ(got->vertexNormals[i].z, want.normals[i].z);
	}

	ASSERT_EQ(got->hasVertexColors, !want.colors.empty());
	for (size_t i = 0; i < want.colors.size() / 3; i++)
	{
		for (int c = 0; c < 3; c++)
			ASSERT_EQ(got->vertexColors[4 * i + c], want.colors[3 * i + c]);
		// The file gives RGB per vertex; the loaded mesh stores RGBA with alpha forced to 1.
		ASSERT_EQ(got->vertexColors[4 * i + 3], 1.0f);
	}

	EXPECT_EQ(got->diffuseColor[0], want.diffuse[0]);
	EXPECT_EQ(got->diffuseColor[1], want.diffuse[1]);
	EXPECT_EQ(got->diffuseColor[2], want.diffuse[2]);
	EXPECT_EQ(got->diffuseColor[3], want.alpha);
	// A textured mesh is left pending with GL name 0, since loading uploads nothing.
	EXPECT_EQ(got->textureMode, want.texture >= 0 ? kTextureModePending : kTextureModeNone);
	EXPECT_EQ(got->glTextureName, 0u);

	// Bounds are checked against the same helper run on the wanted points. An empty point list
	// must yield isEmpty.
	BoundingBox box;
	Q3BoundingBox_SetFromPoints3D(&box, want.points.data(), (int) want.points.size(), sizeof(Point3D));
	EXPECT_EQ(got->bounds.isEmpty, want.points.empty() ? 1u : 0u);
	if (!want.points.empty())
	{
		EXPECT_EQ(got->bounds.min.x, box.min.x);
		EXPECT_EQ(got->bounds.max.y, box.max.y);
	}
}

// Whatever the file's byte order or row padding, the loaded pixmap is expected to be
// little-endian, with rowBytes packed to width times texel size. Its bytes must equal the
// texture's own packed bytes.
void ExpectPixelsMatch(const Pixmap* got, const ThreeDMFTexture& want)
{
	ASSERT_NE(got, nullptr);
	EXPECT_EQ(got->width, want.width);
	EXPECT_EQ(got->height, want.height);
	EXPECT_EQ(got->pixelType, want.pixelType);
	EXPECT_EQ(got->rowBytes, want.width * want.BytesPerPixel());
	EXPECT_EQ(got->pixelSize, 8 * want.BytesPerPixel());
	EXPECT_EQ(got->byteOrder, (uint32_t) kQ3EndianLittle);
	EXPECT_EQ(got->bitOrder, 0u);
	ASSERT_EQ(0, std::memcmp(got->image, want.pixels.data(), want.pixels.size()));
}

// Two textures and four meshes across two models. The last mesh reuses texture 0, which covers the
// shared path. The meshes also spread vertex normals, face normals, vertex colours, diffuse and
// alpha across them.
ThreeDMFContent TwoModelsSharingATexture()
{
	ThreeDMFContent content;
	content.textures.push_back(Checker(4, 4, kQ3PixelTypeARGB32, 1));
	content.textures.push_back(Checker(8, 2, kQ3PixelTypeRGB16, 2));
	content.textures[0].wrapModeU = kQ3ShaderUVBoundaryClamp;
	content.textures[1].mipmapForm = false;
	content.textures[1].byteOrder = kQ3EndianLittle;

	ThreeDMFModel& a = content.models.emplace_back();
	a.meshes.push_back(Quad(0));
	a.meshes[0].texture = 0;
	a.meshes[0].normals = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
	a.meshes.push_back(Quad(1, false));
	a.meshes[1].colors = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f};
	a.meshes[1].diffuse[1] = 0.25f;
	a.meshes[1].alpha = 0.5f;

	ThreeDMFModel& b = content.models.emplace_back();
	b.meshes.push_back(Quad(2));
	b.meshes[0].texture = 1;
	b.meshes[0].faceNormals = {{0, 0, 1}, {0, 0, 1}};
	b.meshes.push_back(Quad(3));
	b.meshes[1].texture = 0; // shared: reached through a reference
	return content;
}

} // namespace

// Both grouping layouts must load into the same structure. The flat meshes list follows file
// order, and each model points into it.
TEST(ThreeDMF, RoundTripInEveryGroupingForm)
{
	for (ThreeDMFLayout layout : {ThreeDMFLayout::Containers, ThreeDMFLayout::BeginEndGroups})
	{
		ThreeDMFContent content = TwoModelsSharingATexture();
		content.layout = layout;
		MetaFilePtr file = Load(Write3DMF(content));

		ASSERT_EQ(file->numModels, 2);
		ASSERT_EQ(file->numMeshes, 4);
		ASSERT_EQ(file->numTextures, 2); // the shared one counts once
		ASSERT_EQ(file->models[0].numMeshes, 2);
		ASSERT_EQ(file->models[1].numMeshes, 2);
		EXPECT_EQ(file->models[0].meshes[0], file->meshes[0]);
		EXPECT_EQ(file->models[1].meshes[1], file->meshes[3]);

		for (int m = 0; m < 2; m++)
			for (int i = 0; i < 2; i++)
				ExpectMeshMatches(file->models[m].meshes[i], content.models[m].meshes[i]);

		// Meshes without a texture get textureIndex -1.
		EXPECT_EQ(file->meshes[0]->textureIndex, 0);
		EXPECT_EQ(file->meshes[1]->textureIndex, -1);
		EXPECT_EQ(file->meshes[2]->textureIndex, 1);
		EXPECT_EQ(file->meshes[3]->textureIndex, 0);

		ExpectPixelsMatch(file->textures[0].pixmap, content.textures[0]);
		ExpectPixelsMatch(file->textures[1].pixmap, content.textures[1]);
		EXPECT_EQ(file->textures[0].wrapModeU, (uint32_t) kQ3ShaderUVBoundaryClamp);
		EXPECT_EQ(file->textures[0].wrapModeV, (uint32_t) kQ3ShaderUVBoundaryWrap);
	}
}

// Without sharing, texture 0 is written a second time and loads as a third texture, index 2.
TEST(ThreeDMF, UnsharedTexturesAreSeparate)
{
	ThreeDMFContent content = TwoModelsSharingATexture();
	content.shareTexturesByReference = false;
	MetaFilePtr file = Load(Write3DMF(content));
	EXPECT_EQ(file->numTextures, 3);
	EXPECT_EQ(file->meshes[3]->textureIndex, 2);
	ExpectPixelsMatch(file->textures[2].pixmap, content.textures[0]);
}

// A mesh with no group still gets one model. Trailing zero bytes and minor version 5 must not
// disturb it.
TEST(ThreeDMF, MeshOutsideAnyGroupMakesOneGroup)
{
	ThreeDMFContent content;
	content.layout = ThreeDMFLayout::Bare;
	content.models.emplace_back().meshes.push_back(Quad(5));
	content.models[0].meshes[0].alpha = 0.5f;
	content.trailingZeroBytes = 12; // zero padding after the last chunk ends parsing quietly
	content.minorVersion = 5;

	MetaFilePtr file = Load(Write3DMF(content));
	ASSERT_EQ(file->numModels, 1);
	ASSERT_EQ(file->models[0].numMeshes, 1);
	ExpectMeshMatches(file->models[0].meshes[0], content.models[0].meshes[0]);

	// Several bare meshes, each closed by a top-level container, all land in that first group.
	content.models[0].meshes.push_back(Quad(6));
	file = Load(Write3DMF(content));
	ASSERT_EQ(file->numModels, 1);
	EXPECT_EQ(file->models[0].numMeshes, 2);
}

// The index width follows the point count, not the largest index used: 256 points already take 2
// bytes although index 255 fits in one.
TEST(ThreeDMF, IndexWidthFollowsPointCount)
{
	struct Case
	{
		uint32_t numPoints;
		uint32_t indexBytes;
	} cases[] = {{255, 1}, {256, 2}, {65535, 2}, {65536, 4}};

	for (const Case& c : cases)
	{
		ThreeDMFContent content;
		content.layout = ThreeDMFLayout::Bare;
		ThreeDMFMesh& mesh = content.models.emplace_back().meshes.emplace_back();
		for (uint32_t i = 0; i < c.numPoints; i++)
			mesh.points.push_back({(float) i, (float) (i % 7), -(float) i});
		mesh.triangles = {0, c.numPoints - 1, c.numPoints / 2, c.numPoints - 2, 1, 0};

		std::vector<uint8_t> bytes = Write3DMF(content);
		// The tmsh chunk follows the 24-byte file header; its size tells the index width.
		uint32_t tmshSize = (uint32_t) bytes[28] << 24 | bytes[29] << 16 | bytes[30] << 8 | bytes[31];
		EXPECT_EQ(tmshSize, 24 + 6 * c.indexBytes + 12 * c.numPoints + 28) << c.numPoints;

		MetaFilePtr file = Load(bytes);
		ExpectMeshMatches(file->meshes[0], mesh);
	}
}

// 4 pixel types × 2 chunk forms × 2 byte orders × 3 row paddings give 48 loads. Each must produce
// the same packed little-endian pixmap.
TEST(ThreeDMF, EveryPixelTypeFormAndByteOrder)
{
	for (uint32_t pixelType : {kQ3PixelTypeRGB32, kQ3PixelTypeARGB32, kQ3PixelTypeRGB16, kQ3PixelTypeARGB16})
		for (bool mipmapForm : {true, false})
			for (uint32_t byteOrder : {kQ3EndianBig, kQ3EndianLittle})
				for (uint32_t extraRowBytes : {0u, 2u, 6u})
				{
					ThreeDMFContent content;
					content.textures.push_back(Checker(3, 5, pixelType, pixelType * 11 + byteOrder));
					content.textures[0].mipmapForm = mipmapForm;
					content.textures[0].byteOrder = byteOrder;
					content.textures[0].fileRowBytes = 3 * content.textures[0].BytesPerPixel() + extraRowBytes;
					content.models.emplace_back().meshes.push_back(Quad(0));
					content.models[0].meshes[0].texture = 0;

					MetaFilePtr file = Load(Write3DMF(content));
					SCOPED_TRACE(testing::Message() << "type " << pixelType << " txmm " << mipmapForm
					                                << " order " << byteOrder << " extra " << extraRowBytes);
					ExpectPixelsMatch(file->textures[0].pixmap, content.textures[0]);
				}
}

TEST(ThreeDMF, BigEndianARGB16IsSwappedAndPaddedRowsSkipped)
{
	// txpm, width 4, height 2, 16-bit pixels, file row bytes 10: chunk size 28 + 20.
	ThreeDMFBuilder b;
	b.Header();
	b.EmptyChunk("txsu");
	size_t h = b.BeginChunk("txpm");
	for (uint32_t v : {4u, 2u, 10u, 16u, (uint32_t) kQ3PixelTypeARGB16, 0u, (uint32_t) kQ3EndianBig})
		b.U32(v);
	for (int y = 0; y < 2; y++)
	{
		for (int x = 0; x < 4; x++)
			b.U16((uint16_t) (0x8000 | (y * 4 + x)));
		b.U16(0xDEAD); // row padding
	}
	b.EndChunk(h);
	ASSERT_EQ(b.bytes.size(), 24u + 8 + 8 + 48);

	MetaFilePtr file = Load(b.bytes);
	const Pixmap* pixmap = file->textures[0].pixmap;
	ASSERT_NE(pixmap, nullptr);
	// After loading, the padding word 0xDEAD is gone (rowBytes 8) and each big-endian texel reads
	// back in host order as 0x8000 | i.
	EXPECT_EQ(pixmap->byteOrder, (uint32_t) kQ3EndianLittle);
	EXPECT_EQ(pixmap->rowBytes, 8u);
	uint16_t texels[8];
	std::memcpy(texels, pixmap->image, 16);
	for (int i = 0; i < 8; i++)
		EXPECT_EQ(texels[i], 0x8000 | i);
}

// The writer stores 1 - v, so 0.75 is held in the file as 0.25, and the reader flips it back.
TEST(ThreeDMF, UVPairIsFlipped)
{
	ThreeDMFContent content;
	content.layout = ThreeDMFLayout::Bare;
	ThreeDMFMesh& mesh = content.models.emplace_back().meshes.emplace_back(Quad(0));
	mesh.uvs = {0.25f, 0.75f, 0, 0, 1, 1, 0.5f, 0.5f}; // file holds (0.25, 0.25) for point 0
	MetaFilePtr file = Load(Write3DMF(content));
	EXPECT_EQ(file->meshes[0]->vertexUVs[0], 0.25f);
	EXPECT_EQ(file->meshes[0]->vertexUVs[1], 0.75f);
}

//============================================================================
// Damaged files
//============================================================================

namespace
{

// A file of one bare mesh followed by the given chunks.
std::vector<uint8_t> MeshThen(const std::function<void(ThreeDMFBuilder&)>& more)
{
	ThreeDMFBuilder b;
	b.Header();
	b.Mesh(Quad(0));
	more(b);
	return b.bytes;
}

// Only the file header, then the given chunks; there is no mesh for attribute chunks to attach to.
std::vector<uint8_t> Chunks(const std::function<void(ThreeDMFBuilder&)>& chunks)
{
	ThreeDMFBuilder b;
	b.Header();
	chunks(b);
	return b.bytes;
}

// Writes type, size and words. The size defaults to 4 per word; passing one lets the declared
// length disagree with the data. ~0u means unset, so 0xFFFFFFFF itself cannot be passed as a size.
void RawChunk(ThreeDMFBuilder& b, const char (&type)[5], std::initializer_list<uint32_t> words, uint32_t size = ~0u)
{
	b.Type(type);
	b.U32(size != ~0u ? size : (uint32_t) words.size() * 4);
	for (uint32_t w : words)
		b.U32(w);
}

// Writes the five atar words in file order.
void Atar(ThreeDMFBuilder& b, uint32_t type, uint32_t zero, uint32_t positionOfArray, uint32_t pia, uint32_t use)
{
	RawChunk(b, "atar", {type, zero, positionOfArray, pia, use});
}

// A txsu followed by one pixmap chunk whose declared size is header*4 + dataBytes + sizeAdjust,
// filled with 0xFF. For example, 8 words, 4 bytes and an adjust of 4 declare 40 bytes where 36
// follow.
std::vector<uint8_t> PixmapChunk(const char (&type)[5], std::vector<uint32_t> header, uint32_t dataBytes, int sizeAdjust = 0)
{
	return Chunks([&](ThreeDMFBuilder& b) {
		b.EmptyChunk("txsu");
		b.Type(type);
		b.U32((uint32_t) (header.size() * 4 + dataBytes + sizeAdjust));
		for (uint32_t w : header)
			b.U32(w);
		for (uint32_t i = 0; i < dataBytes; i++)
			b.U8(0xFF);
	});
}

// Raw big-endian words with no file header, for damaging the header itself.
std::vector<uint8_t> Header(std::initializer_list<uint32_t> words)
{
	ThreeDMFBuilder b;
	for (uint32_t w : words)
		b.U32(w);
	return b.bytes;
}

} // namespace

TEST(ThreeDMF, DamagedFilesNameTheirFault)
{
	// Writes the header, then points its TOC field at the end of the bytes written so far, where
	// the given TOC words follow.
	auto tocAt = [](std::initializer_list<uint32_t> tocWords) {
		ThreeDMFBuilder b;
		size_t field = b.Header();
		b.PatchU64(field, b.Size());
		for (uint32_t w : tocWords)
			b.U32(w);
		return b.bytes;
	};

	struct Case
	{
		const char* message;
		std::vector<uint8_t> file;
	} cases[] = {
		{"Not a 3DMF file", Header({Q3Cookie("3DMG"), 16, 0x00010006, 0, 0, 0})},
		{"Bad header length", Header({Q3Cookie("3DMF"), 12, 0x00010006, 0, 0, 0})},
		{"Unsupported 3DMF version", Header({Q3Cookie("3DMF"), 16, 0x00010007, 0, 0, 0})},
		{"Unsupported 3DMF version", Header({Q3Cookie("3DMF"), 16, 0x00020006, 0, 0, 0})},
		{"Database or Stream aren't supported", Header({Q3Cookie("3DMF"), 16, 0x00010006, 2, 0, 0})},
		{"Read past end of stream!", Header({Q3Cookie("3DMF"), 16, 0x00010006})},
		{"Expecting toc magic here", tocAt({Q3Cookie("tocx"), 0, 0, 0, 0, 0, 1, 16, 0})},
		{"only QD3D 1.5 3DMF TOCs are recognized", tocAt({Q3Cookie("toc "), 0, 0, 0, 0, 0, 2, 16, 0})},
		{"incorrect tocEntrySize", tocAt({Q3Cookie("toc "), 0, 0, 0, 0, 0, 1, 12, 0})},
		{"Read past end of stream!", tocAt({Q3Cookie("toc "), 0, 0, 0, 0, 0, 1, 16, 1000})},
		{"illegal endg size", Chunks([](auto& b) { RawChunk(b, "endg", {0}); })},
		{"unrecognized 3DMF chunk", Chunks([](auto& b) { RawChunk(b, "blah", {}); })},
		{"nested meshes not supported", MeshThen([](auto& b) { b.Mesh(Quad(1)); })},
		{"Illegal tmsh size", Chunks([](auto& b) { RawChunk(b, "tmsh", {0, 0, 0, 0, 0, 0}); })},
		{"edges are not supported", Chunks([](auto& b) { RawChunk(b, "tmsh", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}); })},
		{"edge attributes are not supported", Chunks([](auto& b) { RawChunk(b, "tmsh", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}); })},
		{"3DMF parser: vertex index out of range", Chunks([](auto& b) {
			 ThreeDMFBuilder m;
			 m.Mesh(Quad(0));
			 // A 4-point mesh uses one-byte indices, so this single byte sets the first triangle's
			 // first index to 4, one past the last point.
			 m.bytes[8 + 24] = 4; // first index of a 4-point mesh
			 b.Raw(m.bytes.data(), m.bytes.size());
		 })},
		{"tmsh: triangle or point count exceeds the file size", Chunks([](auto& b) { RawChunk(b, "tmsh", {0xFFFFFFFF, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 1}); })},
		{"Read past end of stream!", Chunks([](auto& b) {
			 ThreeDMFBuilder m;
			 m.Mesh(Quad(0));
			 // Dropping the last 5 bytes leaves the tmsh declaring more data than the stream
			 // holds.
			 b.Raw(m.bytes.data(), m.bytes.size() - 5);
		 })},
		{"illegal attr size", MeshThen([](auto& b) { RawChunk(b, "attr", {0}); })},
		{"illegal kdif size", MeshThen([](auto& b) { RawChunk(b, "kdif", {0, 0}); })},
		{"stray kdif", Chunks([](auto& b) { RawChunk(b, "kdif", {0, 0, 0}); })},
		{"illegal kxpr size", MeshThen([](auto& b) { RawChunk(b, "kxpr", {0}); })},
		{"stray kxpr", Chunks([](auto& b) { RawChunk(b, "kxpr", {0, 0, 0}); })},
		{"kxpr: expecting all components to be equal", MeshThen([](auto& b) { b.Type("kxpr"); b.U32(12); b.F32(0.5f); b.F32(0.5f); b.F32(0.4f); })},
		{"Illegal atar size", MeshThen([](auto& b) { RawChunk(b, "atar", {1, 0, 2, 0}); })},
		{"no current mesh", Chunks([](auto& b) { Atar(b, 1, 0, 2, 0, 0); })},
		{"expected zero here", MeshThen([](auto& b) { Atar(b, 1, 1, 2, 0, 0); })},
		{"illegal attribute type", MeshThen([](auto& b) { Atar(b, 13, 0, 2, 0, 0); })},
		{"illegal attribute type", MeshThen([](auto& b) { Atar(b, 0, 0, 2, 0, 0); })},
		{"illegal position of array", MeshThen([](auto& b) { Atar(b, 1, 0, 3, 0, 0); })},
		{"unrecognized attribute use flag", MeshThen([](auto& b) { Atar(b, 1, 0, 2, 0, 2); })},
		{"only face or vertex attributes are supported", MeshThen([](auto& b) { Atar(b, 1, 0, 1, 0, 0); })},
		{"unsupported combo", MeshThen([](auto& b) { Atar(b, 4, 0, 2, 0, 0); })},
		{"unsupported combo", MeshThen([](auto& b) { Atar(b, 1, 0, 0, 0, 0); })},
		{"PIA must be 0 for normals", MeshThen([](auto& b) { Atar(b, 3, 0, 2, 1, 0); })},
		{"current mesh already had a vertex UV array", Chunks([](auto& b) {
			 // Quad(0) already carries UVs, so this second vertex UV attribute of 4 × 2 floats is
			 // a duplicate.
			 ThreeDMFMesh m = Quad(0);
			 b.Mesh(m);
			 Atar(b, 2, 0, 2, 0, 0);
			 for (int i = 0; i < 8; i++)
				 b.F32(0);
		 })},
		{"current mesh already had a vertex normal array", Chunks([](auto& b) {
			 ThreeDMFMesh m = Quad(0, false);
			 m.normals.assign(4, {0, 1, 0});
			 b.Mesh(m);
			 Atar(b, 3, 0, 2, 0, 0);
		 })},
		{"current mesh already had a vertex color array", Chunks([](auto& b) {
			 ThreeDMFMesh m = Quad(0, false);
			 m.colors.assign(12, 1);
			 b.Mesh(m);
			 Atar(b, 5, 0, 2, 0, 0);
		 })},
		{"illegal txsu size", Chunks([](auto& b) { RawChunk(b, "txsu", {0}); })},
		{"txmm: current mesh already has a texture", MeshThen([](auto& b) { b.EmptyChunk("txsu"); b.EmptyChunk("txsu"); })},
		{"txmm/txpm: no txsu opened", Chunks([](auto& b) { b.Pixmap(Checker(1, 1, kQ3PixelTypeRGB32, 0)); })},
		{"txmm/txpm: no txsu opened", Chunks([](auto& b) { RawChunk(b, "shdr", {0, 0}); })},
		{"illegal shdr size", Chunks([](auto& b) { b.EmptyChunk("txsu"); RawChunk(b, "shdr", {0}); })},
		{"illegal rfrn size", Chunks([](auto& b) { RawChunk(b, "rfrn", {1, 2}); })},
		{"rfrn: reference ID not in the table of contents", Chunks([](auto& b) { RawChunk(b, "rfrn", {7}); })},
		{"incorrect chunk header size", PixmapChunk("txmm", {0, 0, 0, 0, 1, 1, 4}, 0)},
		{"incorrect chunk header size", PixmapChunk("txpm", {1, 1, 4, 32, 0, 0}, 0)},
		{"mipmapping not supported", PixmapChunk("txmm", {1, 0, 0, 0, 1, 1, 4, 0}, 4)},
		{"unsupported texture offset", PixmapChunk("txmm", {0, 0, 0, 0, 1, 1, 4, 8}, 4)},
		{"incorrect chunk size", PixmapChunk("txmm", {0, 0, 0, 0, 1, 1, 4, 0}, 4, 4)},
		{"incorrect chunk size", PixmapChunk("txpm", {3, 1, 6, 16, 2, 0, 0}, 6)}, // 6 bytes of data must be padded to 8
		{"unsupported bit order", PixmapChunk("txmm", {0, 0, 1, 0, 1, 1, 4, 0}, 4)},
		{"unrecognized pixel type", PixmapChunk("txmm", {0, 4, 0, 0, 1, 1, 4, 0}, 4)},
		{"unrecognized pixel type", PixmapChunk("txpm", {1, 1, 4, 32, 6, 0, 0}, 4)},
		{"incorrect row bytes", PixmapChunk("txpm", {2, 2, 4, 32, 0, 0, 0}, 8)},
		{"Read past end of stream!", Chunks([](auto& b) { RawChunk(b, "toc ", {}, 100); })},
		{"3DMF groups, containers or references nested too deeply", Chunks([](auto& b) {
			 // Opens one more bgng than MAX_3DMF_NESTING allows, with no endg.
			 for (int i = 0; i < MAX_3DMF_NESTING + 1; i++)
			 {
				 b.Type("bgng");
				 b.U32(0);
			 }
		 })},
	};

	// Messages must match exactly.
	for (const Case& c : cases)
		EXPECT_EQ(LoadError(c.file), c.message);
}

TEST(ThreeDMF, ReferenceLoopsAndBlowUpsAreRefused)
{
	// A reference whose target is itself.
	{
		ThreeDMFBuilder b;
		size_t field = b.Header();
		size_t self = b.Size();
		// TOC entry 1 points at this same rfrn, so following it recurses until the nesting limit
		// trips.
		RawChunk(b, "rfrn", {1});
		b.PatchU64(field, b.Size());
		b.TableOfContents({{1, self}}, Q3Cookie("rfrn"));
		EXPECT_EQ(LoadError(b.bytes), "3DMF groups, containers or references nested too deeply");
	}

	// Containers that each reference the one below twice: 2^40 meshes from a few hundred bytes.
	{
		ThreeDMFBuilder b;
		size_t field = b.Header();
		std::vector<std::pair<uint32_t, uint64_t>> toc;
		toc.emplace_back(1, b.Size());
		size_t h = b.BeginChunk("cntr");
		b.Mesh(Quad(0, false));
		b.EndChunk(h);
		// Each level's container references the level below twice, doubling the meshes per level.
		// The loader must refuse it before expanding.
		for (uint32_t level = 2; level <= 40; level++)
		{
			toc.emplace_back(level, b.Size());
			size_t c = b.BeginChunk("cntr");
			RawChunk(b, "rfrn", {level - 1});
			RawChunk(b, "rfrn", {level - 1});
			b.EndChunk(c);
		}
		b.PatchU64(field, b.Size());
		b.TableOfContents(toc, Q3Cookie("cntr"));
		EXPECT_EQ(LoadError(b.bytes), "3DMF references expand far beyond the file");
	}
}

TEST(ThreeDMF, TrailingZeroChunkKeepsWhatWasRead)
{
	ThreeDMFBuilder b;
	b.Header();
	b.Mesh(Quad(0));
	// An all-zero chunk header stops parsing. The junk chunk after it is never read and the mesh
	// read earlier is kept.
	b.U32(0);
	b.U32(0);
	RawChunk(b, "junk", {1, 2, 3}); // never reached
	MetaFilePtr file = Load(b.bytes);
	EXPECT_EQ(file->numMeshes, 1);
}

TEST(ThreeDMF, FreeRefusesNull)
{
	EXPECT_TRUE(ThrowsMessage([] { Free3DMFFile(nullptr); }, "__Q3GetCookie: got null pointer"));
}

//============================================================================
// Edge padding
//============================================================================

namespace
{

// Fills only the layout fields; pixelSize stays zero. The pixmap borrows image and does not own
// it.
Pixmap MakePixmap(uint32_t type, uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t byteOrder, uint8_t* image)
{
	Pixmap p{};
	p.image = image;
	p.width = width;
	p.height = height;
	p.rowBytes = rowBytes;
	p.pixelType = type;
	p.byteOrder = byteOrder;
	return p;
}

} // namespace

TEST(EdgePadding, TransparentTexelsTakeNeighbourColourWithZeroAlpha)
{
	// ARGB32 little-endian: 3x3, only the centre is opaque red.
	uint32_t texels[9] = {};
	// Little-endian ARGB with alpha FF and red FF. Every other texel of the 3x3 grid touches the
	// centre, so all of them become red with alpha 0 (0x00FF0000).
	texels[4] = 0xFFFF0000;
	Pixmap p = MakePixmap(kQ3PixelTypeARGB32, 3, 3, 12, kQ3EndianLittle, (uint8_t*) texels);
	EdgePadding(&p);
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(texels[i], i == 4 ? 0xFFFF0000 : 0x00FF0000) << i;

	// RGBA32 read big-endian: the alpha bits are the word's top byte.
	uint32_t rgba[2] = {0, 0xFF0000FF}; // bytes FF 00 00 FF: red, opaque
	Pixmap q = MakePixmap(kQ3PixelTypeRGBA32, 2, 1, 8, kQ3EndianBig, (uint8_t*) rgba);
	EdgePadding(&q);
	EXPECT_EQ(rgba[0], 0x000000FFu);

	// ARGB16 little-endian: bit 15 is alpha.
	uint16_t argb16[4] = {0, 0, 0, 0xFC00};
	Pixmap r = MakePixmap(kQ3PixelTypeARGB16, 2, 2, 4, kQ3EndianLittle, (uint8_t*) argb16);
	EdgePadding(&r);
	EXPECT_EQ(argb16[0], 0x7C00);
	EXPECT_EQ(argb16[2], 0x7C00);
}

TEST(EdgePadding, OpaqueTypesUntouchedAndBadLayoutsRefused)
{
	// RGB32 has no alpha, so padding must leave every texel, including the zero ones, untouched.
	uint32_t texels[4] = {0, 0xFF123456, 0, 0};
	Pixmap p = MakePixmap(kQ3PixelTypeRGB32, 2, 2, 8, kQ3EndianLittle, (uint8_t*) texels);
	EdgePadding(&p);
	EXPECT_EQ(texels[0], 0u);

	struct Case
	{
		uint32_t type, width, rowBytes;
		const char* message;
	} cases[] = {
		{kQ3PixelTypeARGB32, 1, 6, "EdgePadding: rowBytes is not a multiple of pixel bytesize"},
		{kQ3PixelTypeARGB32, 2, 4, "EdgePadding ARGB32: incorrect rowBytes"},
		{kQ3PixelTypeARGB16, 2, 2, "EdgePadding ARGB16: incorrect rowBytes"},
		{kQ3PixelTypeRGBA32, 2, 4, "EdgePadding RGBA32: incorrect rowBytes"},
		{7, 1, 4, "EdgePadding: pixel type unsupported"},
	};
	// Each bad layout reuses texels with height 1. For example, rowBytes 6 is not a multiple of 4,
	// and ARGB32 width 2 needs 8.
	for (const Case& c : cases)
	{
		Pixmap bad = MakePixmap(c.type, c.width, 1, c.rowBytes, kQ3EndianLittle, (uint8_t*) texels);
		EXPECT_TRUE(ThrowsMessage([&] { EdgePadding(&bad); }, c.message));
	}
}

//============================================================================
// Through the file system
//============================================================================

#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

#include "QD3D/DataFolderFixture.h"

// The fork must be closed after a successful load and after a damaged load throws. A missing file
// returns nullptr instead of throwing.
TEST_F(DataFolderFixture, Load3DMFFileOpensTheDataFork)
{
	ThreeDMFContent content = TwoModelsSharingATexture();
	Write3DMFFile(Folder("Models/Two.3dmf"), content);

	int openBefore = Mirel::GetRefNumTable().GetAllocatedCount();
	FSSpec spec = Spec(":Models:Two.3dmf");
	MetaFilePtr file(Load3DMFFile(&spec));
	ASSERT_TRUE(file);
	EXPECT_EQ(file->numModels, 2);
	EXPECT_EQ(file->numTextures, 2);
	EXPECT_EQ(Mirel::GetRefNumTable().GetAllocatedCount(), openBefore);

	FSSpec missing = Spec(":Models:Missing.3dmf");
	EXPECT_EQ(Load3DMFFile(&missing), nullptr);

	// A damaged file raises its error and still closes the fork.
	std::vector<uint8_t> bytes = Write3DMF(content);
	// Halving the bytes cuts the file mid-chunk, so reading runs past the end.
	bytes.resize(bytes.size() / 2);
	WriteBytes("Models/Half.3dmf", bytes);
	FSSpec half = Spec(":Models:Half.3dmf");
	EXPECT_TRUE(ThrowsMessage([&] { Load3DMFFile(&half); }, "Read past end of stream!"));
	EXPECT_EQ(Mirel::GetRefNumTable().GetAllocatedCount(), openBefore);
}
