// The 3DMF model reader. The file is streamed chunk by chunk, field by field and row by row; it is
// never held in memory whole. Every damaged file ends in a runtime error naming what is wrong, and
// counts are checked against the bytes the file still holds before anything is allocated for them.

#include "QD3D/ThreeDMF.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/StructPack.h"

namespace
{

// Chunk tags as 32-bit values, compared against the words that Read32 returns.
constexpr uint32_t kChunk_3DMF = Q3Cookie("3DMF");
constexpr uint32_t kChunk_toc = Q3Cookie("toc ");
constexpr uint32_t kChunk_bgng = Q3Cookie("bgng");
constexpr uint32_t kChunk_cntr = Q3Cookie("cntr");
constexpr uint32_t kChunk_endg = Q3Cookie("endg");
constexpr uint32_t kChunk_tmsh = Q3Cookie("tmsh");
constexpr uint32_t kChunk_atar = Q3Cookie("atar");
constexpr uint32_t kChunk_attr = Q3Cookie("attr");
constexpr uint32_t kChunk_kdif = Q3Cookie("kdif");
constexpr uint32_t kChunk_kxpr = Q3Cookie("kxpr");
constexpr uint32_t kChunk_txsu = Q3Cookie("txsu");
constexpr uint32_t kChunk_txmm = Q3Cookie("txmm");
constexpr uint32_t kChunk_txpm = Q3Cookie("txpm");
constexpr uint32_t kChunk_shdr = Q3Cookie("shdr");
constexpr uint32_t kChunk_rfrn = Q3Cookie("rfrn");

// Attribute types and array positions of 'atar'.
constexpr uint32_t kAttrSurfaceUV = 1;
constexpr uint32_t kAttrShadingUV = 2;
constexpr uint32_t kAttrNormal = 3;
constexpr uint32_t kAttrDiffuseColor = 5;
constexpr uint32_t kAttrTypeMax = 12;
constexpr uint32_t kArrayTriangles = 0;
constexpr uint32_t kArrayVertices = 2;

// Bytes of slack allowed on top of MAX_3DMF_READ_EXPANSION x the file length.
constexpr uint64_t kReadExpansionSlack = 1 << 20;

// Every structural error becomes a std::runtime_error carrying the message, which Load3DMFFile
// catches as a std::exception and reports.
[[noreturn]] void Fail(const char* message)
{
	throw std::runtime_error(message);
}

// Running out of bytes or failing to seek is a std::out_of_range, which Load3DMFFile also catches
// as a std::exception.
[[noreturn]] void FailPastEnd()
{
	throw std::out_of_range("Read past end of stream!");
}

// Reverses the bytes of count consecutive 4-byte words in place; memcpy lets the words sit at any
// alignment.
void SwapWords32(void* data, size_t count)
{
	auto* p = (uint8_t*) data;
	for (size_t i = 0; i < count; i++, p += 4)
	{
		uint32_t w;
		std::memcpy(&w, p, 4);
		w = __builtin_bswap32(w);
		std::memcpy(p, &w, 4);
	}
}

void SwapWords16(void* data, size_t count)
{
	auto* p = (uint8_t*) data;
	for (size_t i = 0; i < count; i++, p += 2)
	{
		uint16_t w;
		std::memcpy(&w, p, 2);
		w = __builtin_bswap16(w);
		std::memcpy(p, &w, 2);
	}
}

// Where a referenced object starts, as an absolute file offset, and its type; ReadChunk only uses
// the offset.
struct TocEntry
{
	uint64_t offset;
	uint32_t type;
};

// The parse state for one stream: depth counts open bgng and cntr levels, nesting counts the
// ReadChunk calls in progress, and currentMesh receives the attribute, colour and texture chunks
// that follow a tmsh.
class MetaFileReader
{
public:
	MetaFileReader(Q3MetaFile* metaFile, std::istream& stream) : metaFile(metaFile), stream(stream) {}

	void Parse();

private:
	Q3MetaFile* metaFile;
	std::istream& stream;
	uint64_t fileLength = 0;
	uint64_t position = 0;      // tracked here so that no read needs to ask the stream
	uint64_t bytesRead = 0;     // includes re-reads through references and skips
	int depth = 0;
	int nesting = 0;
	TriMeshData* currentMesh = nullptr;
	std::unordered_map<uint32_t, TocEntry> toc;
	// Maps the file offset of a txsu chunk to its texture index, so that a txsu reached again
	// through a reference reuses the same texture.
	std::unordered_map<uint64_t, int32_t> textureMap;

	// ---- stream ----
	void Read(void* buffer, size_t n)
	{
		Mirel::ReadExact(stream, buffer, n);
		// Both counters advance by exactly n, so position can always be compared with fileLength
		// without querying the stream.
		position += n;
		bytesRead += n;
	}

	uint32_t Read32()
	{
		uint32_t v;
		Read(&v, 4);
		return __builtin_bswap32(v);
	}

	uint16_t Read16()
	{
		uint16_t v;
		Read(&v, 2);
		return __builtin_bswap16(v);
	}

	uint64_t Read64()
	{
		uint64_t v;
		Read(&v, 8);
		return __builtin_bswap64(v);
	}

	float ReadFloat()
	{
		uint32_t bits = Read32();
		float f;
		std::memcpy(&f, &bits, 4);
		return f;
	}

	// Relies on position never exceeding fileLength, which SeekTo and Skip check before moving.
	uint64_t Remaining() const { return fileLength - position; }

	void Skip(uint64_t n)
	{
		if (n > Remaining())
			FailPastEnd();
		// Skipping seeks instead of reading, but the skipped bytes still count toward the
		// expansion limit checked in ReadChunk.
		SeekTo(position + n);
		bytesRead += n;
	}

	void SeekTo(uint64_t offset)
	{
		if (offset > fileLength)
			FailPastEnd();
		// Clears any eof or fail flag left by an earlier read; otherwise the seek itself would
		// fail.
		stream.clear();
		stream.seekg((std::streamoff) offset, std::ios::beg);
		if (!stream)
			FailPastEnd();
		position = offset;
	}

	// Refuses a count-driven read that the rest of the file can't possibly hold, before allocating.
	void RequireRemaining(uint64_t n, const char* message)
	{
		if (n > Remaining())
			Fail(message);
	}

	// ---- structure ----
	void ReadHeader();
	void ReadTableOfContents(uint64_t tocOffset);
	uint32_t ReadChunk();
	void NewGroup();
	void Parse_tmsh(uint32_t chunkSize);
	void Parse_atar(uint32_t chunkSize);
	void Parse_txsu(uint64_t chunkStart, uint32_t chunkSize);
	void Parse_texture(uint32_t chunkType, uint32_t chunkSize);
	Pixmap* ParsePixmap(uint32_t chunkType, uint32_t chunkSize);
	MetaTexture* LastTexture();
};

// Measures the file by seeking to its end, reads the header, then reads top-level chunks until
// position lands exactly on the end.
void MetaFileReader::Parse()
{
	stream.clear();
	stream.seekg(0, std::ios::end);
	std::streamoff end = stream.tellg();
	if (end < 0)
		FailPastEnd();
	fileLength = (uint64_t) end;
	SeekTo(0);

	ReadHeader();

	try
	{
		while (position != fileLength)
			ReadChunk();
	}
	catch (const Q3MetaFile_EarlyEOFException&)
	{
		// Zero padding at the end of the file: keep everything read so far.
	}
}

// The header is the magic word, a length of 16, version 1.5 or 1.6, a flags word that must be 0,
// and a 64-bit table-of-contents offset.
void MetaFileReader::ReadHeader()
{
	if (Read32() != kChunk_3DMF)
		Fail("Not a 3DMF file");
	if (Read32() != 16)
		Fail("Bad header length");

	uint16_t major = Read16();
	uint16_t minor = Read16();
	if (major != 1 || (minor != 5 && minor != 6))
		Fail("Unsupported 3DMF version");

	if (Read32() != 0)
		Fail("Database or Stream aren't supported");

	uint64_t tocOffset = Read64();
	if (tocOffset != 0)
	{
		// The table is read before any chunk, so every rfrn can be resolved; afterwards reading
		// resumes at the first chunk after the header.
		uint64_t resumeAt = position;
		ReadTableOfContents(tocOffset);
		SeekTo(resumeAt);
	}
}

void MetaFileReader::ReadTableOfContents(uint64_t tocOffset)
{
	SeekTo(tocOffset);

	if (Read32() != kChunk_toc)
		Fail("Expecting toc magic here");

	// Skips 20 bytes of fields that are not used.
	Skip(4 + 8 + 4 + 4); // chunk size, next TOC, reference seed, type seed

	if (Read32() != 1)
		Fail("only QD3D 1.5 3DMF TOCs are recognized");
	if (Read32() != 16)
		Fail("incorrect tocEntrySize");

	uint32_t numEntries = Read32();
	// Entries are read one by one, so a corrupt count runs into the end of the file, not into memory.
	for (uint32_t i = 0; i < numEntries; i++)
	{
		uint32_t refID = Read32();
		TocEntry entry;
		entry.offset = Read64();
		entry.type = Read32();
		// A duplicate reference ID overwrites the earlier entry.
		toc[refID] = entry;
	}
}

// Appends an empty MeshList; every later tmsh is added to the last model in the list.
void MetaFileReader::NewGroup()
{
	Q3GrowArray(&metaFile->models, &metaFile->numModels, kQ3CookieGroupList);
	metaFile->models[metaFile->numModels - 1] = {0, nullptr};
}

// txmm, txpm and shdr chunks apply to the texture created most recently.
MetaTexture* MetaFileReader::LastTexture()
{
	if (metaFile->numTextures <= 0)
		Fail("txmm/txpm: no txsu opened");
	return &metaFile->textures[metaFile->numTextures - 1];
}

// Reads one chunk header, handles the payload (recursing for groups, containers and references),
// and returns the chunk type so that the bgng loop can stop at endg.
uint32_t MetaFileReader::ReadChunk()
{
	if (depth < 0)
		Fail("depth underflow");

	// The destructor runs on every exit, exceptions included, so nesting always equals the number
	// of ReadChunk calls in progress.
	struct NestingGuard
	{
		int& n;
		explicit NestingGuard(int& n) : n(n) { ++n; }
		~NestingGuard() { --n; }
	} guard(nesting);

	if (nesting > MAX_3DMF_NESTING)
		Fail("3DMF groups, containers or references nested too deeply");
	// For a 1000-byte file the limit is 16 × 1000 + 1048576 = 1064576 bytes read; a reference
	// cycle keeps re-reading until it hits this limit or the nesting limit.
	if (bytesRead > MAX_3DMF_READ_EXPANSION * fileLength + kReadExpansionSlack)
		Fail("3DMF references expand far beyond the file");

	// The start offset is taken before the header is read; Parse_txsu uses it as the identity of a
	// texture.
	const uint64_t chunkStart = position;
	const uint32_t chunkType = Read32();
	const uint32_t chunkSize = Read32();

	switch (chunkType)
	{
		case 0:
			// The exception passes up through every nested ReadChunk to Parse, so a zero type
			// inside a group also ends the whole parse, keeping what was built.
			throw Q3MetaFile_EarlyEOFException();

		case kChunk_bgng:
		{
			// Only groups opened at depth 1 start a model: the outermost bgng is read at depth 0,
			// and each group directly inside it becomes one model.
			if (depth == 1)
				NewGroup();
			depth++;
			// The bgng payload itself is skipped; the group's children follow it as separate
			// chunks, up to the matching endg.
			Skip(chunkSize);
			while (ReadChunk() != kChunk_endg)
			{
			}
			depth--;
			// Clearing the mesh stops attribute chunks after the group from attaching to a mesh
			// inside it.
			currentMesh = nullptr;
			break;
		}

		case kChunk_cntr:
		{
			if (depth == 1)
				NewGroup();
			depth++;
			const uint64_t end = position + chunkSize;
			// A child that overshoots the container's end stops the loop instead of reading on forever.
			while (position < end)
				ReadChunk();
			depth--;
			currentMesh = nullptr;
			break;
		}

		case kChunk_endg:
			if (chunkSize != 0)
				Fail("illegal endg size");
			break;

		case kChunk_tmsh:
		{
			if (currentMesh)
				Fail("nested meshes not supported");
			Parse_tmsh(chunkSize);
			if (!currentMesh)
				Fail("currentMesh wasn't get set by Parse_tmsh?");
			// A mesh that comes before any group gets a model created for it.
			if (metaFile->numModels == 0)
				NewGroup();
			MeshList& group = metaFile->models[metaFile->numModels - 1];
			Q3GrowArray(&group.meshes, &group.numMeshes, kQ3CookieGroupMeshes);
			group.meshes[group.numMeshes - 1] = currentMesh;
			break;
		}

		case kChunk_atar:
			Parse_atar(chunkSize);
			break;

		case kChunk_attr:
			if (chunkSize != 0)
				Fail("illegal attr size");
			break;

		case kChunk_kdif:
		{
			if (chunkSize != 12)
				Fail("illegal kdif size");
			if (!currentMesh)
				Fail("stray kdif");
			currentMesh->diffuseColor[0] = ReadFloat();
			currentMesh->diffuseColor[1] = ReadFloat();
			currentMesh->diffuseColor[2] = ReadFloat();
			break;
		}

		case kChunk_kxpr:
		{
			if (chunkSize != 12)
				Fail("illegal kxpr size");
			if (!currentMesh)
				Fail("stray kxpr");
			float r = ReadFloat();
			float g = ReadFloat();
			float b = ReadFloat();
			// Transparency is stored as the diffuse alpha and must be grey, with equal components.
			if (r != g || g != b)
				Fail("kxpr: expecting all components to be equal");
			currentMesh->diffuseColor[3] = r;
			break;
		}

		case kChunk_txsu:
			Parse_txsu(chunkStart, chunkSize);
			break;

		case kChunk_txmm:
		case kChunk_txpm:
			Parse_texture(chunkType, chunkSize);
			break;

		case kChunk_shdr:
		{
			if (chunkSize != 8)
				Fail("illegal shdr size");
			// The wrap modes are stored as read, without checking their range.
			MetaTexture* texture = LastTexture();
			texture->wrapModeU = Read32();
			texture->wrapModeV = Read32();
			break;
		}

		case kChunk_rfrn:
		{
			if (chunkSize != 4)
				Fail("illegal rfrn size");
			uint32_t refID = Read32();
			// The read resumes just after the 4-byte ID; following a reference reads exactly one
			// chunk at the target offset.
			uint64_t resumeAt = position;
			auto found = toc.find(refID);
			if (found == toc.end())
				throw std::out_of_range("rfrn: reference ID not in the table of contents");
			SeekTo(found->second.offset);
			ReadChunk();
			SeekTo(resumeAt);
			break;
		}

		case kChunk_toc:
			Skip(chunkSize);
			break;

		default:
			Fail("unrecognized 3DMF chunk");
	}

	return chunkType;
}

// The minimum of 52 bytes is the six 4-byte counts (24) plus the bounds that come after the
// arrays: six floats and a flag (28).
void MetaFileReader::Parse_tmsh(uint32_t chunkSize)
{
	if (chunkSize < 52)
		Fail("Illegal tmsh size");
	if (currentMesh)
		Fail("current mesh already set");

	uint32_t numTriangles = Read32();
	Read32(); // triangle attribute type count
	uint32_t numEdges = Read32();
	uint32_t numEdgeAttributeTypes = Read32();
	uint32_t numPoints = Read32();
	Read32(); // vertex attribute type count

	if (numEdges != 0)
		Fail("edges are not supported");
	if (numEdgeAttributeTypes != 0)
		Fail("edge attributes are not supported");

	// The index width depends on the point count: 200 points give 1-byte indices, 1000 give 2-byte
	// indices and 70000 give 4-byte indices.
	const size_t indexSize = numPoints <= 255 ? 1 : numPoints <= 65535 ? 2 : 4;
	const uint64_t indexBytes = (uint64_t) numTriangles * 3 * indexSize;
	const uint64_t pointBytes = (uint64_t) numPoints * sizeof(Point3D);
	// With 100 triangles of 2-byte indices the indices take 600 bytes; these, the points and the
	// 28 bytes of bounds must all fit in what is left of the file before TriMesh_New allocates.
	RequireRemaining(indexBytes + pointBytes + 28, "tmsh: triangle or point count exceeds the file size");

	// The mesh is listed in metaFile->meshes at once, so Free3DMFFile frees it if a later read in
	// this chunk throws.
	currentMesh = TriMesh_New((int) numTriangles, (int) numPoints, 0);
	Q3GrowArray(&metaFile->meshes, &metaFile->numMeshes, kQ3CookieMeshList);
	metaFile->meshes[metaFile->numMeshes - 1] = currentMesh;

	uint32_t* triangles = currentMesh->triangles;
	const size_t numIndices = (size_t) numTriangles * 3;

	if (indexSize == 4)
	{
		Read(triangles, numIndices * 4);
		SwapWords32(triangles, numIndices);
	}
	else if (indexSize == 2)
	{
		std::vector<uint16_t> narrow(numIndices);
		Read(narrow.data(), numIndices * 2);
		for (size_t i = 0; i < numIndices; i++)
			triangles[i] = __builtin_bswap16(narrow[i]);
	}
	else
	{
		std::vector<uint8_t> narrow(numIndices);
		Read(narrow.data(), numIndices);
		for (size_t i = 0; i < numIndices; i++)
			triangles[i] = narrow[i];
	}

	// Every index is checked against the point count, so later code can index points without
	// further checks.
	for (size_t i = 0; i < numIndices; i++)
	{
		if (triangles[i] >= numPoints)
			Fail("3DMF parser: vertex index out of range");
	}

	Read(currentMesh->points, pointBytes);
	// Each point is swapped as three 4-byte words.
	SwapWords32(currentMesh->points, (size_t) numPoints * 3);

	BoundingBox& bounds = currentMesh->bounds;
	bounds.min.x = ReadFloat();
	bounds.min.y = ReadFloat();
	bounds.min.z = ReadFloat();
	bounds.max.x = ReadFloat();
	bounds.max.y = ReadFloat();
	bounds.max.z = ReadFloat();
	bounds.isEmpty = Read32() != 0 ? 1 : 0;
}

void MetaFileReader::Parse_atar(uint32_t chunkSize)
{
	// Twenty bytes cover the five header words; the per-point or per-triangle data follows them.
	if (chunkSize < 20)
		Fail("Illegal atar size");
	if (!currentMesh)
		Fail("no current mesh");

	uint32_t attributeType = Read32();
	if (Read32() != 0)
		Fail("expected zero here");
	uint32_t positionOfArray = Read32();
	uint32_t positionInArray = Read32();
	uint32_t useFlag = Read32();

	if (attributeType < 1 || attributeType > kAttrTypeMax)
		Fail("illegal attribute type");
	if (positionOfArray > 2)
		Fail("illegal position of array");
	if (useFlag > 1)
		Fail("unrecognized attribute use flag");
	if (positionOfArray != kArrayTriangles && positionOfArray != kArrayVertices)
		Fail("only face or vertex attributes are supported");

	TriMeshData* mesh = currentMesh;
	const size_t numPoints = (size_t) mesh->numPoints;

	// Surface and shading UVs are both stored as the mesh's single UV array, and V is flipped
	// (0.25 becomes 0.75).
	if (positionOfArray == kArrayVertices && (attributeType == kAttrSurfaceUV || attributeType == kAttrShadingUV))
	{
		if (mesh->vertexUVs)
			Fail("current mesh already had a vertex UV array");
		mesh->vertexUVs = (float*) __Q3NewBlock(sizeof(float) * 2 * numPoints, kQ3CookieUVs);
		Read(mesh->vertexUVs, numPoints * 8);
		SwapWords32(mesh->vertexUVs, numPoints * 2);
		for (size_t i = 0; i < numPoints; i++)
			mesh->vertexUVs[2 * i + 1] = 1.0f - mesh->vertexUVs[2 * i + 1];
	}
	else if (positionOfArray == kArrayVertices && attributeType == kAttrNormal)
	{
		if (positionInArray != 0)
			Fail("PIA must be 0 for normals");
		if (mesh->vertexNormals)
			Fail("current mesh already had a vertex normal array");
		mesh->vertexNormals = (Vector3D*) __Q3NewBlock(sizeof(Vector3D) * numPoints, kQ3CookieNormals);
		Read(mesh->vertexNormals, numPoints * 12);
		SwapWords32(mesh->vertexNormals, numPoints * 3);
		mesh->hasVertexNormals = true;
	}
	else if (positionOfArray == kArrayVertices && attributeType == kAttrDiffuseColor)
	{
		if (mesh->vertexColors)
			Fail("current mesh already had a vertex color array");
		// Each file colour is RGB; alpha is set to 1 when it is widened to four floats.
		mesh->vertexColors = (float*) __Q3NewBlock(sizeof(float) * 4 * numPoints, kQ3CookieColors);
		for (size_t i = 0; i < numPoints; i++)
		{
			float rgb[3];
			Read(rgb, 12);
			SwapWords32(rgb, 3);
			mesh->vertexColors[4 * i + 0] = rgb[0];
			mesh->vertexColors[4 * i + 1] = rgb[1];
			mesh->vertexColors[4 * i + 2] = rgb[2];
			mesh->vertexColors[4 * i + 3] = 1.0f;
		}
		mesh->hasVertexColors = true;
	}
	else if (positionOfArray == kArrayTriangles && attributeType == kAttrNormal)
	{
		// Face normals are not kept; their 12 bytes per triangle are skipped.
		Skip((uint64_t) mesh->numTriangles * 12);
	}
	else
	{
		Fail("unsupported combo");
	}
}

// A txsu has no payload. It creates a texture, or finds the existing one by chunk offset, and
// marks the current mesh as waiting for that texture.
void MetaFileReader::Parse_txsu(uint64_t chunkStart, uint32_t chunkSize)
{
	if (chunkSize != 0)
		Fail("illegal txsu size");

	int32_t index;
	auto found = textureMap.find(chunkStart);
	if (found != textureMap.end())
	{
		index = found->second;
	}
	else
	{
		Q3GrowArray(&metaFile->textures, &metaFile->numTextures, kQ3CookieTextures);
		index = metaFile->numTextures - 1;
		metaFile->textures[index] = {nullptr, kQ3ShaderUVBoundaryWrap, kQ3ShaderUVBoundaryWrap};
		textureMap[chunkStart] = index;
	}

	if (currentMesh)
	{
		if (currentMesh->textureIndex >= 0)
			Fail("txmm: current mesh already has a texture");
		if (currentMesh->textureMode != kTextureModeNone)
			Fail("txmm: current mesh already has a texturing mode");
		currentMesh->textureIndex = index;
		currentMesh->textureMode = kTextureModePending;
	}
}

// A texture's pixels are read only once; when a reference leads to the same pixel chunk again, it
// is skipped.
void MetaFileReader::Parse_texture(uint32_t chunkType, uint32_t chunkSize)
{
	MetaTexture* texture = LastTexture();

	if (texture->pixmap)
	{
		Skip(chunkSize); // the same pixels, read before
		return;
	}

	texture->pixmap = ParsePixmap(chunkType, chunkSize);
}

// The txmm header has eight 4-byte fields (32 bytes) and the txpm header has seven (28); the rows
// of pixels follow the header.
Pixmap* MetaFileReader::ParsePixmap(uint32_t chunkType, uint32_t chunkSize)
{
	const uint64_t chunkEnd = position + chunkSize;

	uint32_t width, height, fileRowBytes, pixelType, bitOrder, byteOrder;
	uint32_t headerSize;

	if (chunkType == kChunk_txmm)
	{
		headerSize = 32;
		if (chunkSize < headerSize)
			Fail("incorrect chunk header size");
		uint32_t useMipmapping = Read32();
		pixelType = Read32();
		bitOrder = Read32();
		byteOrder = Read32();
		width = Read32();
		height = Read32();
		fileRowBytes = Read32();
		uint32_t offset = Read32();
		if (useMipmapping != 0)
			Fail("mipmapping not supported");
		if (offset != 0)
			Fail("unsupported texture offset");
	}
	else if (chunkType == kChunk_txpm)
	{
		headerSize = 28;
		if (chunkSize < headerSize)
			Fail("incorrect chunk header size");
		width = Read32();
		height = Read32();
		fileRowBytes = Read32();
		Read32(); // pixel size: implied by the pixel type
		pixelType = Read32();
		bitOrder = Read32();
		byteOrder = Read32();
	}
	else
	{
		Fail("ParsePixmap: Illegal chunkType");
	}

	uint64_t imageBytes = (uint64_t) fileRowBytes * height;
	// The image is padded to a multiple of 4 bytes: a row size of 6 with 3 rows gives 18, padded
	// to 20, so a txpm chunk must be exactly 48 bytes.
	uint64_t paddedImageBytes = (imageBytes + 3) & ~(uint64_t) 3;
	if ((uint64_t) chunkSize != headerSize + paddedImageBytes)
		Fail("incorrect chunk size");

	if (bitOrder != 0)
		Fail("unsupported bit order");

	uint32_t bytesPerPixel;
	switch (pixelType)
	{
		case kQ3PixelTypeRGB16:
		case kQ3PixelTypeARGB16:
			bytesPerPixel = 2;
			break;
		case kQ3PixelTypeRGB32:
		case kQ3PixelTypeARGB32:
			bytesPerPixel = 4;
			break;
		default:
			// Fail never returns, so bytesPerPixel is always set after this switch.
			Fail("unrecognized pixel type");
	}

	// A file row shorter than the pixels it must hold would make the rows run into each other.
	const uint64_t rowBytes = (uint64_t) width * bytesPerPixel;
	if (rowBytes > fileRowBytes)
		Fail("incorrect row bytes");
	RequireRemaining(chunkEnd - position, "texture chunk exceeds the file size");

	// Blocks come zero-filled, so if allocating the image throws, pixmap->image is still null and
	// __Q3FreeBlock ignores it in the handler below.
	auto* pixmap = (Pixmap*) __Q3NewBlock(sizeof(Pixmap), kQ3CookiePixmap);
	try
	{
		pixmap->width = width;
		pixmap->height = height;
		pixmap->pixelType = pixelType;
		pixmap->byteOrder = byteOrder;
		pixmap->bitOrder = 0;
		// Rows are stored packed: with a width of 3 in ARGB16 the row size is 6, and a file row
		// size of 8 leaves 2 bytes to skip per row.
		pixmap->rowBytes = (uint32_t) rowBytes;
		pixmap->pixelSize = 8 * bytesPerPixel;
		pixmap->image = (uint8_t*) __Q3NewBlock(rowBytes * height, kQ3CookieImage);

		const uint64_t rowPadding = fileRowBytes - rowBytes;
		for (uint32_t y = 0; y < height; y++)
		{
			Read(pixmap->image + y * rowBytes, rowBytes);
			if (rowPadding)
				Skip(rowPadding);
		}

		// Moves past the final alignment padding of the chunk.
		SeekTo(chunkEnd);

		// The pixels are converted to little-endian and byteOrder is updated, so EdgePadding picks
		// the matching alpha mask.
		if (pixmap->byteOrder != kQ3EndianLittle)
		{
			size_t numPixels = (size_t) width * height;
			if (bytesPerPixel == 2)
				SwapWords16(pixmap->image, numPixels);
			else
				SwapWords32(pixmap->image, numPixels);
			pixmap->byteOrder = kQ3EndianLittle;
		}

		EdgePadding(pixmap);
	}
	catch (...)
	{
		__Q3FreeBlock(pixmap->image, kQ3CookieImage);
		__Q3FreeBlock(pixmap, kQ3CookiePixmap);
		throw;
	}

	return pixmap;
}

//============================================================================
// Edge padding
//============================================================================

template <typename Word>
void PadEdges(uint8_t* image, uint32_t width, uint32_t height, uint32_t rowBytes, Word alphaMask)
{
	// Keeps the colour bits and clears the alpha bits, so a filled texel stays fully transparent.
	const Word keep = (Word) ~alphaMask;
	const size_t stride = rowBytes / sizeof(Word);
	Word* pixels = (Word*) image;

	// Only a texel whose whole word is 0 counts as empty. Each sweep fills it from a neighbour
	// that the sweep has not yet reached, so colour spreads one texel per pass: in a row 0,0,C the
	// first pass fills the middle texel and the second pass fills the first.
	for (int pass = 0; pass < 8; pass++)
	{
		for (uint32_t y = 0; y < height; y++)
		{
			Word* row = pixels + y * stride;
			for (uint32_t x = 0; x + 1 < width; x++)
			{
				if (row[x] == 0)
					row[x] = row[x + 1] & keep;
			}
			for (uint32_t x = width - 1; x >= 1; x--)
			{
				if (row[x] == 0)
					row[x] = row[x - 1] & keep;
			}
		}

		for (uint32_t x = 0; x < width; x++)
		{
			for (uint32_t y = 0; y + 1 < height; y++)
			{
				Word& texel = pixels[y * stride + x];
				if (texel == 0)
					texel = pixels[(y + 1) * stride + x] & keep;
			}
			for (uint32_t y = height - 1; y >= 1; y--)
			{
				Word& texel = pixels[y * stride + x];
				if (texel == 0)
					texel = pixels[(y - 1) * stride + x] & keep;
			}
		}
	}
}

} // namespace

// The alpha mask follows the byte order: for ARGB32 it is 0xFF000000 in little-endian and
// 0x000000FF in big-endian. Pixel types without alpha are returned unchanged.
void EdgePadding(Pixmap* pixmap)
{
	const bool little = pixmap->byteOrder == kQ3EndianLittle;
	uint32_t bytesPerPixel;
	uint32_t mask;

	switch (pixmap->pixelType)
	{
		case kQ3PixelTypeARGB32:
			if (pixmap->rowBytes < 4 * pixmap->width)
				Fail("EdgePadding ARGB32: incorrect rowBytes");
			bytesPerPixel = 4;
			mask = little ? 0xFF000000 : 0x000000FF;
			break;

		case kQ3PixelTypeARGB16:
			if (pixmap->rowBytes < 2 * pixmap->width)
				Fail("EdgePadding ARGB16: incorrect rowBytes");
			bytesPerPixel = 2;
			mask = little ? 0x8000 : 0x0080;
			break;

		case kQ3PixelTypeRGBA32:
			if (pixmap->rowBytes < 4 * pixmap->width)
				Fail("EdgePadding RGBA32: incorrect rowBytes");
			bytesPerPixel = 4;
			mask = little ? 0x000000FF : 0xFF000000;
			break;

		case kQ3PixelTypeRGB32:
		case kQ3PixelTypeRGB16:
		case kQ3PixelTypeRGB16_565:
		case kQ3PixelTypeRGB24:
			return;

		default:
			Fail("EdgePadding: pixel type unsupported");
	}

	if (pixmap->rowBytes % bytesPerPixel != 0)
		Fail("EdgePadding: rowBytes is not a multiple of pixel bytesize");

	// An empty image returns here, because PadEdges starts its backward sweeps at width - 1 and
	// height - 1.
	if (pixmap->width == 0 || pixmap->height == 0)
		return;

	if (bytesPerPixel == 4)
		PadEdges<uint32_t>(pixmap->image, pixmap->width, pixmap->height, pixmap->rowBytes, mask);
	else
		PadEdges<uint16_t>(pixmap->image, pixmap->width, pixmap->height, pixmap->rowBytes, (uint16_t) mask);
}

//============================================================================
// Loading and freeing
//============================================================================

Q3MetaFile* Load3DMFStream(std::istream& stream)
{
	// The block is zero-filled, so all counts start at 0 and all arrays at null, and Free3DMFFile
	// can free a partly built file.
	auto* metaFile = (Q3MetaFile*) __Q3NewBlock(sizeof(Q3MetaFile), kQ3CookieMetaFile);

	try
	{
		MetaFileReader reader(metaFile, stream);
		reader.Parse();
	}
	catch (...)
	{
		Free3DMFFile(metaFile);
		throw;
	}

	return metaFile;
}

Q3MetaFile* Load3DMFFile(const FSSpec* spec)
{
	Mirel::SInt16 refNum = -1;
	// A data fork that can't be opened returns null instead of throwing.
	if (Mirel::FSpOpenDF(spec, Mirel::fsRdPerm, &refNum) != Mirel::noErr)
		return nullptr;

	// The file is closed on every way out, including a damaged-content error.
	struct FileCloser
	{
		Mirel::SInt16 refNum;
		~FileCloser() { Mirel::FSClose(refNum); }
	} closer{refNum};

	try
	{
		return Load3DMFStream(Mirel::GetStream(refNum));
	}
	catch (const std::exception& error)
	{
		// The damage is reported and the exception is thrown on, so the caller still sees the
		// failure.
		Mirel::ReportDamagedFile(*spec, error.what());
		throw;
	}
}

void Free3DMFFile(Q3MetaFile* metaFile)
{
	// Throws on a null metaFile before anything is freed.
	__Q3GetCookie(metaFile);

	for (int32_t i = 0; i < metaFile->numTextures; i++)
	{
		Pixmap* pixmap = metaFile->textures[i].pixmap;
		if (!pixmap)
			continue;
		__Q3FreeBlock(pixmap->image, kQ3CookieImage);
		__Q3FreeBlock(pixmap, kQ3CookiePixmap);
		metaFile->textures[i].pixmap = nullptr;
	}

	for (int32_t i = 0; i < metaFile->numMeshes; i++)
		TriMesh_Free(metaFile->meshes[i]);

	// Model lists only refer to meshes that were already freed through metaFile->meshes, so only
	// the lists themselves are freed here.
	for (int32_t i = 0; i < metaFile->numModels; i++)
		__Q3FreeBlock(metaFile->models[i].meshes, kQ3CookieGroupMeshes);

	__Q3FreeBlock(metaFile->textures, kQ3CookieTextures);
	__Q3FreeBlock(metaFile->meshes, kQ3CookieMeshList);
	__Q3FreeBlock(metaFile->models, kQ3CookieGroupList);
	__Q3FreeBlock(metaFile, kQ3CookieMetaFile);
}
