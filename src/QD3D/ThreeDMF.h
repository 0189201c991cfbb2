// The 3DMF model reader: the binary metafile subset the game's models use (triangle meshes with
// vertex attributes, diffuse and transparency colours, texture shaders with pixmaps, groups,
// containers and references), read into a Q3MetaFile of textures, meshes and per-model mesh lists.

#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>

#include "QD3D/TriMesh.h"

namespace Mirel { struct FSSpec; }
using Mirel::FSSpec;

// Pixel types of a Pixmap.
enum
{
	kQ3PixelTypeRGB32 = 0,
	kQ3PixelTypeARGB32 = 1,
	kQ3PixelTypeRGB16 = 2,      // 1-5-5-5
	kQ3PixelTypeARGB16 = 3,     // 1-5-5-5
	kQ3PixelTypeRGB16_565 = 4,
	kQ3PixelTypeRGB24 = 5,
	kQ3PixelTypeRGBA32 = 6,
};

enum
{
	kQ3EndianBig = 0,
	kQ3EndianLittle = 1,
};

enum
{
	kQ3ShaderUVBoundaryWrap = 0,
	kQ3ShaderUVBoundaryClamp = 1,
};

// A pixmap read from a file always has tightly packed rows, bitOrder 0 and byteOrder little.
struct Pixmap
{
	uint8_t* image;     // tagged block 'IMAG', rowBytes x height bytes
	uint32_t width;
	uint32_t height;
	uint32_t rowBytes;
	uint32_t pixelSize; // bits per pixel
	uint32_t pixelType;
	uint32_t bitOrder;
	uint32_t byteOrder;
};

struct MetaTexture
{
	Pixmap* pixmap;     // null until the texture's pixels have been read
	uint32_t wrapModeU;
	uint32_t wrapModeV;
};

// Owns its textures' pixmaps and all its meshes; models list (don't own) meshes in file order.
struct Q3MetaFile
{
	int32_t numTextures;
	MetaTexture* textures;   // in order of first appearance
	int32_t numMeshes;
	TriMeshData** meshes;    // every mesh, in file order
	int32_t numModels;
	MeshList* models;        // one per top-level group
};

// A zero chunk type: padding at the end of a file. Ends parsing normally.
class Q3MetaFile_EarlyEOFException : public std::runtime_error
{
public:
	Q3MetaFile_EarlyEOFException() : std::runtime_error("Early EOF in 3DMF") {}
};

// Limits that keep damaged files from running away: how deeply groups, containers and references
// may nest, and how many times its own length a file may make the reader read by following
// references.
constexpr int MAX_3DMF_NESTING = 64;
constexpr int MAX_3DMF_READ_EXPANSION = 16;

// Opens the FSSpec's data fork read-only and parses it. Null when the fork can't be opened; damaged
// content raises a runtime error (nothing half-built is returned).
Q3MetaFile* Load3DMFFile(const FSSpec* spec);

// Parses a whole 3DMF byte stream, positions 0 .. end. Errors as Load3DMFFile.
Q3MetaFile* Load3DMFStream(std::istream& stream);

// Frees the textures' pixels, the meshes and all lists. GL textures are the caller's.
void Free3DMFFile(Q3MetaFile* metaFile);

// Fills fully transparent texels with the colour of their opaque neighbours (alpha stays 0) so that
// filtering shows no dark fringe. Only pixmaps with an alpha channel are changed.
void EdgePadding(Pixmap* pixmap);
