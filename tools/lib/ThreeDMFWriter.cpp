// Writer for the 3DMF subset the game reads. Big-endian throughout.

#include "lib/ThreeDMFWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

//============================================================================
// Texture helpers
//============================================================================

uint32_t ThreeDMFTexture::BytesPerPixel() const
{
	// Builds 3DMF binary files in memory as big-endian bytes. ThreeDMFBuilder appends fields;
	// chunks start with a type code and a size field, which EndChunk patches once the payload is
	// known. FileWriter walks the content and writes the header, then the group or container
	// nesting, then per mesh a tmsh chunk with its atar attribute arrays, an attribute set and
	// optionally a texture. With shared textures, repeat uses become rfrn references, and a table
	// of contents placed at the end gives each shared texture's offset, which is patched into the
	// header. Write3DMF and Write3DMFFile return or store the result.
	switch (pixelType)
	{
		case kQ3PixelTypeRGB16:
		case kQ3PixelTypeARGB16:
			return 2;
		case kQ3PixelTypeRGB32:
		case kQ3PixelTypeARGB32:
			return 4;
		default:
			throw std::invalid_argument("ThreeDMFTexture: the reader only takes RGB32, ARGB32, RGB16 and ARGB16 pixmaps");
	}
}

ThreeDMFTexture ThreeDMFTexture::FromRGBA(uint32_t width, uint32_t height, const uint8_t* rgba, bool withAlpha)
{
	ThreeDMFTexture texture;
	texture.width = width;
	texture.height = height;
	texture.pixelType = withAlpha ? kQ3PixelTypeARGB32 : kQ3PixelTypeRGB32;
	// Always 4 bytes per pixel; when alpha is not kept, the alpha byte is forced to 0xFF.
	texture.pixels.resize((size_t) width * height * 4);
	for (size_t i = 0; i < (size_t) width * height; i++)
	{
		// Little-endian ARGB word: bytes B, G, R, A.
		texture.pixels[4 * i + 0] = rgba[4 * i + 2];
		texture.pixels[4 * i + 1] = rgba[4 * i + 1];
		texture.pixels[4 * i + 2] = rgba[4 * i + 0];
		texture.pixels[4 * i + 3] = withAlpha ? rgba[4 * i + 3] : 0xFF;
	}
	return texture;
}

//============================================================================
// Builder
//============================================================================

void ThreeDMFBuilder::U16(uint16_t v)
{
	U8((uint8_t) (v >> 8));
	U8((uint8_t) v);
}

void ThreeDMFBuilder::U32(uint32_t v)
{
	U16((uint16_t) (v >> 16));
	U16((uint16_t) v);
}

void ThreeDMFBuilder::U64(uint64_t v)
{
	U32((uint32_t) (v >> 32));
	U32((uint32_t) v);
}

void ThreeDMFBuilder::F32(float v)
{
	uint32_t bits;
	// Copies the float's bit pattern unchanged, so the value is written as its IEEE bytes in
	// big-endian order.
	std::memcpy(&bits, &v, 4);
	U32(bits);
}

void ThreeDMFBuilder::Raw(const void* data, size_t n)
{
	auto* p = (const uint8_t*) data;
	bytes.insert(bytes.end(), p, p + n);
}

void ThreeDMFBuilder::Type(const char (&code)[5])
{
	U32(Q3Cookie(code));
}

void ThreeDMFBuilder::PatchU32(size_t at, uint32_t v)
{
	for (int i = 0; i < 4; i++)
		bytes.at(at + i) = (uint8_t) (v >> (24 - 8 * i));
}

void ThreeDMFBuilder::PatchU64(size_t at, uint64_t v)
{
	PatchU32(at, (uint32_t) (v >> 32));
	PatchU32(at + 4, (uint32_t) v);
}

size_t ThreeDMFBuilder::Header(uint16_t minorVersion, uint64_t tocOffset)
{
	Type("3DMF");
	// 16 counts the header bytes after this field: two 2-byte version fields, 4-byte flags and the
	// 8-byte TOC offset. The header is 24 bytes in all.
	U32(16);
	U16(1);
	U16(minorVersion);
	U32(0);
	// Returns the position of the TOC offset so Write can patch it once the TOC's place is known.
	size_t tocField = Size();
	U64(tocOffset);
	return tocField;
}

size_t ThreeDMFBuilder::BeginChunk(const char (&type)[5])
{
	Type(type);
	// The handle is the offset of the size field. EndChunk stores the number of bytes after that
	// field, so a 12-byte payload gives a size of 12.
	size_t handle = Size();
	U32(0);
	return handle;
}

void ThreeDMFBuilder::EndChunk(size_t handle)
{
	PatchU32(handle, (uint32_t) (Size() - handle - 4));
}

void ThreeDMFBuilder::EmptyChunk(const char (&type)[5])
{
	Type(type);
	U32(0);
}

void ThreeDMFBuilder::Mesh(const ThreeDMFMesh& mesh)
{
	const size_t numPoints = mesh.points.size();
	const size_t numTriangles = mesh.triangles.size() / 3;

	if (mesh.triangles.size() % 3 != 0)
		throw std::invalid_argument("ThreeDMFMesh: triangle index count is not a multiple of 3");
	if (!mesh.normals.empty() && mesh.normals.size() != numPoints)
		throw std::invalid_argument("ThreeDMFMesh: one normal per point");
	if (!mesh.uvs.empty() && mesh.uvs.size() != 2 * numPoints)
		throw std::invalid_argument("ThreeDMFMesh: one UV pair per point");
	if (!mesh.colors.empty() && mesh.colors.size() != 3 * numPoints)
		throw std::invalid_argument("ThreeDMFMesh: one RGB colour per point");
	if (!mesh.faceNormals.empty() && mesh.faceNormals.size() != numTriangles)
		throw std::invalid_argument("ThreeDMFMesh: one face normal per triangle");
	for (uint32_t index : mesh.triangles)
	{
		if (index >= numPoints)
			throw std::invalid_argument("ThreeDMFMesh: point index out of range");
	}

	// One vertex attribute array for each optional per-point list present; face normals are
	// counted separately, in the triangle attribute count.
	const int vertexAttributeTypes = (!mesh.uvs.empty()) + (!mesh.normals.empty()) + (!mesh.colors.empty());

	size_t tmsh = BeginChunk("tmsh");
	U32((uint32_t) numTriangles);
	U32(mesh.faceNormals.empty() ? 0 : 1);
	U32(0); // edges
	U32(0); // edge attribute types
	U32((uint32_t) numPoints);
	U32((uint32_t) vertexAttributeTypes);

	for (uint32_t index : mesh.triangles)
	{
		// The index width is chosen from the point count, so every index here fits: 1 byte up to
		// 255 points, 2 up to 65535, otherwise 4.
		if (numPoints <= 255)
			U8((uint8_t) index);
		else if (numPoints <= 65535)
			U16((uint16_t) index);
		else
			U32(index);
	}

	// Used as is when there are no points, so an empty mesh writes a zero box flagged empty.
	BoundingBox bounds = {{0, 0, 0}, {0, 0, 0}, 1};
	if (numPoints)
		Q3BoundingBox_SetFromPoints3D(&bounds, mesh.points.data(), (int) numPoints, sizeof(Point3D));

	for (const Point3D& p : mesh.points)
	{
		F32(p.x);
		F32(p.y);
		F32(p.z);
	}

	F32(bounds.min.x);
	F32(bounds.min.y);
	F32(bounds.min.z);
	F32(bounds.max.x);
	F32(bounds.max.y);
	F32(bounds.max.z);
	U32(bounds.isEmpty);
	EndChunk(tmsh);

	auto attributeArray = [&](uint32_t type, uint32_t positionOfArray) {
		size_t handle = BeginChunk("atar");
		U32(type);
		U32(0);
		U32(positionOfArray);
		U32(0); // position in array
		U32(0); // use flag
		return handle;
	};

	if (!mesh.faceNormals.empty())
	{
		// The second argument is the array position: 0 for the per-triangle face normals, 2 for
		// the per-vertex arrays below.
		size_t h = attributeArray(3, 0);
		for (const Vector3D& n : mesh.faceNormals)
		{
			F32(n.x);
			F32(n.y);
			F32(n.z);
		}
		EndChunk(h);
	}

	if (!mesh.uvs.empty())
	{
		size_t h = attributeArray(1, 2);
		for (size_t i = 0; i < numPoints; i++)
		{
			F32(mesh.uvs[2 * i]);
			// V is flipped on output, so an input v of 0.25 is written as 0.75.
			F32(1.0f - mesh.uvs[2 * i + 1]);
		}
		EndChunk(h);
	}

	if (!mesh.normals.empty())
	{
		size_t h = attributeArray(3, 2);
		for (const Vector3D& n : mesh.normals)
		{
			F32(n.x);
			F32(n.y);
			F32(n.z);
		}
		EndChunk(h);
	}

	if (!mesh.colors.empty())
	{
		size_t h = attributeArray(5, 2);
		for (float c : mesh.colors)
			F32(c);
		EndChunk(h);
	}
}

void ThreeDMFBuilder::MeshAttributes(const ThreeDMFMesh& mesh)
{
	// An empty attribute set chunk comes first, followed by its diffuse and, when needed,
	// transparency entries.
	EmptyChunk("attr");

	Type("kdif");
	U32(12);
	F32(mesh.diffuse[0]);
	F32(mesh.diffuse[1]);
	F32(mesh.diffuse[2]);

	// Transparency is written only when alpha differs from 1, with the same value in all three
	// channels.
	if (mesh.alpha != 1.0f)
	{
		Type("kxpr");
		U32(12);
		F32(mesh.alpha);
		F32(mesh.alpha);
		F32(mesh.alpha);
	}
}

void ThreeDMFBuilder::Pixmap(const ThreeDMFTexture& texture)
{
	const uint32_t bytesPerPixel = texture.BytesPerPixel();
	const size_t rowBytes = (size_t) texture.width * bytesPerPixel;
	// A fileRowBytes of 0 means tightly packed rows.
	const size_t fileRowBytes = texture.fileRowBytes ? texture.fileRowBytes : rowBytes;

	if (texture.pixels.size() != rowBytes * texture.height)
		throw std::invalid_argument("ThreeDMFTexture: pixel buffer size doesn't match width x height");
	if (fileRowBytes < rowBytes)
		throw std::invalid_argument("ThreeDMFTexture: file row bytes shorter than a row");

	size_t handle;
	if (texture.mipmapForm)
	{
		handle = BeginChunk("txmm");
		U32(0); // no mipmaps
		U32(texture.pixelType);
		U32(0); // bit order
		U32(texture.byteOrder);
		U32(texture.width);
		U32(texture.height);
		U32((uint32_t) fileRowBytes);
		U32(0); // offset
	}
	else
	{
		handle = BeginChunk("txpm");
		U32(texture.width);
		U32(texture.height);
		U32((uint32_t) fileRowBytes);
		U32(8 * bytesPerPixel);
		U32(texture.pixelType);
		U32(0); // bit order
		U32(texture.byteOrder);
	}

	// Stored pixels are little-endian words. For any other byte order, each pixel's bytes are
	// reversed as they are written.
	const bool swap = texture.byteOrder != kQ3EndianLittle;
	for (uint32_t y = 0; y < texture.height; y++)
	{
		const uint8_t* row = texture.pixels.data() + y * rowBytes;
		if (!swap)
		{
			Raw(row, rowBytes);
		}
		else
		{
			for (size_t x = 0; x < rowBytes; x += bytesPerPixel)
				for (uint32_t b = 0; b < bytesPerPixel; b++)
					U8(row[x + bytesPerPixel - 1 - b]);
		}
		// Each row is padded with zeros from rowBytes up to fileRowBytes.
		for (size_t pad = rowBytes; pad < fileRowBytes; pad++)
			U8(0);
	}

	// Pads the chunk payload to a multiple of 4. A 3x1 RGB16 txpm has 28 header bytes + 6 pixel
	// bytes = 34, so 2 zero bytes are added.
	while ((Size() - handle - 4) % 4 != 0)
		U8(0);

	EndChunk(handle);
}

void ThreeDMFBuilder::TableOfContents(const std::vector<std::pair<uint32_t, uint64_t>>& entries, uint32_t objectType)
{
	size_t handle = BeginChunk("toc ");
	U64(0);                      // next TOC
	// Reference IDs run from 1 to entries.size(), so the next free ID is entries.size() + 1.
	U32((uint32_t) entries.size() + 1); // reference seed
	U32(0);                      // type seed
	U32(1);                      // entry type
	// Each entry below is a 4-byte ID, an 8-byte offset and a 4-byte type: 16 bytes.
	U32(16);                     // entry size
	U32((uint32_t) entries.size());
	for (const auto& [refID, offset] : entries)
	{
		U32(refID);
		U64(offset);
		U32(objectType);
	}
	EndChunk(handle);
}

//============================================================================
// Whole files
//============================================================================

namespace
{

struct FileWriter
{
	const ThreeDMFContent& content;
	ThreeDMFBuilder out;
	// This map and toc grow together, so reference IDs come out as 1, 2, 3 in order of first use.
	std::map<int, uint32_t> sharedTextureRef;        // texture -> reference ID of its txsu
	std::vector<std::pair<uint32_t, uint64_t>> toc;  // reference ID -> txsu offset

	explicit FileWriter(const ThreeDMFContent& content) : content(content) {}

	size_t BeginGroup()
	{
		if (content.layout == ThreeDMFLayout::BeginEndGroups)
		{
			// In this layout, a bgng chunk wraps an empty grup and the group is closed later by a
			// separate endg. There is no size to patch, so 0 is returned as a dummy handle.
			size_t h = out.BeginChunk("bgng");
			out.EmptyChunk("grup"); // the group object, skipped by the reader
			out.EndChunk(h);
			return 0;
		}
		// Otherwise a cntr container is left open, and its size covers everything written until
		// EndGroup.
		return out.BeginChunk("cntr");
	}

	void EndGroup(size_t handle)
	{
		if (content.layout == ThreeDMFLayout::BeginEndGroups)
			out.EmptyChunk("endg");
		else
			out.EndChunk(handle);
	}

	void Texture(int index)
	{
		// A negative index means the mesh has no texture.
		if (index < 0)
			return;
		if (index >= (int) content.textures.size())
			throw std::invalid_argument("ThreeDMFMesh: texture index out of range");

		if (content.shareTexturesByReference)
		{
			auto found = sharedTextureRef.find(index);
			// A texture already written is replaced by a 4-byte rfrn holding its reference ID.
			if (found != sharedTextureRef.end())
			{
				out.Type("rfrn");
				out.U32(4);
				out.U32(found->second);
				return;
			}
			uint32_t refID = (uint32_t) toc.size() + 1;
			sharedTextureRef[index] = refID;
			// Records the offset of the txsu chunk about to be written, the first use of this
			// texture.
			toc.emplace_back(refID, (uint64_t) out.Size());
		}

		const ThreeDMFTexture& texture = content.textures[index];
		out.EmptyChunk("txsu");
		// A shader chunk is written only when either wrap mode differs from plain wrapping.
		if (texture.wrapModeU != kQ3ShaderUVBoundaryWrap || texture.wrapModeV != kQ3ShaderUVBoundaryWrap)
		{
			out.Type("shdr");
			out.U32(8);
			out.U32(texture.wrapModeU);
			out.U32(texture.wrapModeV);
		}
		out.Pixmap(texture);
	}

	void MeshBody(const ThreeDMFMesh& mesh)
	{
		// Order per mesh: geometry with its attribute arrays, then the attribute set, then the
		// texture.
		out.Mesh(mesh);
		out.MeshAttributes(mesh);
		Texture(mesh.texture);
	}

	void Write()
	{
		// The TOC offset starts at 0 and is patched only if a TOC is written.
		size_t tocField = out.Header(content.minorVersion, 0);

		if (content.layout == ThreeDMFLayout::Bare)
		{
			if (content.models.size() > 1)
				throw std::invalid_argument("ThreeDMFContent: the bare layout holds one model only");
			const auto& meshes = content.models.empty() ? std::vector<ThreeDMFMesh>() : content.models[0].meshes;
			// A single mesh is written bare, with no container around it.
			if (meshes.size() == 1)
			{
				MeshBody(meshes[0]);
			}
			else
			{
				// Each mesh still needs a container to close it; top-level containers make no group.
				for (const ThreeDMFMesh& mesh : meshes)
				{
					size_t h = out.BeginChunk("cntr");
					MeshBody(mesh);
					out.EndChunk(h);
				}
			}
		}
		else
		{
			// Nesting is three levels deep: one outer group, one group per model, and one per
			// mesh.
			size_t outer = BeginGroup();
			for (const ThreeDMFModel& model : content.models)
			{
				size_t group = BeginGroup();
				for (const ThreeDMFMesh& mesh : model.meshes)
				{
					size_t h = BeginGroup();
					MeshBody(mesh);
					EndGroup(h);
				}
				EndGroup(group);
			}
			EndGroup(outer);
		}

		if (!toc.empty())
		{
			// The TOC goes after all objects; its start offset is patched into the header field
			// saved by Header.
			out.PatchU64(tocField, out.Size());
			out.TableOfContents(toc, Q3Cookie("txsu"));
		}

		// Optional zero bytes after everything else, including the TOC.
		for (uint32_t i = 0; i < content.trailingZeroBytes; i++)
			out.U8(0);
	}
};

} // namespace

std::vector<uint8_t> Write3DMF(const ThreeDMFContent& content)
{
	FileWriter writer(content);
	writer.Write();
	return std::move(writer.out.bytes);
}

void Write3DMFFile(const std::string& path, const ThreeDMFContent& content)
{
	std::vector<uint8_t> bytes = Write3DMF(content);

	std::filesystem::path p(path);
	if (p.has_parent_path())
		std::filesystem::create_directories(p.parent_path());

	std::ofstream file(p, std::ios::binary | std::ios::trunc);
	file.write((const char*) bytes.data(), (std::streamsize) bytes.size());
	if (!file)
		throw std::runtime_error("Write3DMFFile: can't write " + path);
}

ThreeDMFMesh ThreeDMFMeshFromTriMesh(const TriMeshData* mesh)
{
	ThreeDMFMesh out;
	const size_t numPoints = (size_t) mesh->numPoints;

	out.points.assign(mesh->points, mesh->points + numPoints);
	out.triangles.assign(mesh->triangles, mesh->triangles + 3 * (size_t) mesh->numTriangles);
	if (mesh->vertexNormals && mesh->hasVertexNormals)
		out.normals.assign(mesh->vertexNormals, mesh->vertexNormals + numPoints);
	if (mesh->vertexUVs)
		out.uvs.assign(mesh->vertexUVs, mesh->vertexUVs + 2 * numPoints);
	if (mesh->vertexColors && mesh->hasVertexColors)
	{
		// Source colours are read with a stride of 4 floats per point; only the first three are
		// kept.
		for (size_t i = 0; i < numPoints; i++)
			for (int c = 0; c < 3; c++)
				out.colors.push_back(mesh->vertexColors[4 * i + c]);
	}
	out.diffuse[0] = mesh->diffuseColor[0];
	out.diffuse[1] = mesh->diffuseColor[1];
	out.diffuse[2] = mesh->diffuseColor[2];
	// Mesh transparency comes from the fourth diffuse component.
	out.alpha = mesh->diffuseColor[3];
	out.texture = mesh->textureIndex;
	return out;
}
