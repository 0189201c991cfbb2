// TGA images: raw and run-length encoded; colour-mapped, true-colour and grey; 8, 16, 24 and 32 bits;
// rows stored bottom-up or top-down. ReadTGA returns tightly packed, top-down pixels.

#pragma once

#include <cstdint>

#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxTypes.h"

// The 18-byte file header, little-endian ("<8B4H2B").
struct TGAHeader
{
	uint8_t idFieldLength;
	uint8_t colorMapType;
	uint8_t imageType;
	uint8_t paletteOriginLo;
	uint8_t paletteOriginHi;
	uint8_t paletteColorCountLo;
	uint8_t paletteColorCountHi;
	uint8_t paletteBitsPerColor;
	uint16_t xOrigin;
	uint16_t yOrigin;
	uint16_t width;
	uint16_t height;
	uint8_t bpp;
	uint8_t imageDescriptor;  // 0x20: rows top-down; 0x01: 16-bit pixels carry an alpha bit
};
static_assert(sizeof(TGAHeader) == 18);

constexpr const char* TGA_HEADER_FORMAT = "<8B4H2B";

enum
{
	TGA_IMAGETYPE_RAW_CMAP = 1,
	TGA_IMAGETYPE_RAW_RGB = 2,
	TGA_IMAGETYPE_RAW_GRAYSCALE = 3,
	TGA_IMAGETYPE_RLE_CMAP = 9,
	TGA_IMAGETYPE_RLE_RGB = 10,
	TGA_IMAGETYPE_RLE_GRAYSCALE = 11,
	TGA_IMAGETYPE_CONVERTED_RGBA = 255, // never in a file
};

constexpr uint8_t TGA_DESCRIPTOR_TOPDOWN = 0x20;
constexpr uint8_t TGA_DESCRIPTOR_ALPHABIT = 0x01;
constexpr uint8_t TGA_IMAGETYPE_RLE_BIT = 0x08;

// Result code for an image type this reader doesn't know.
constexpr Mirel::OSErr badFormat = -206;

// Reads a whole TGA file. On noErr, *outPixels is a Toolbox pointer block the caller disposes of
// (rows top-down, no padding; B,G,R[,A] / grey / 16-bit words, or R,G,B,A when converted) and
// *outHeader (if given) describes it. An unopenable or short file returns the file system's error,
// an unknown image type badFormat; broken content is a fatal assertion.
Mirel::OSErr ReadTGA(const Mirel::FSSpec* spec, Mirel::Ptr* outPixels, TGAHeader* outHeader, bool convertToRGBA);

// Width x height R,G,B,A pixels from an 8-, 16-, 24- or 32-bit top-down image (a new block).
Mirel::Ptr ConvertToRGBA(const TGAHeader& header, const uint8_t* pixels);
