// TGA reader: header, palette, raw or run-length pixel data, row order, palette expansion and the
// conversion to R,G,B,A bytes.

#include "QD3D/TGA.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "System/Alerts.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/Memory.h"
#include "Toolbox/StructPack.h"

using namespace Mirel;

namespace
{

// Closes the file on every way out of ReadTGA, fatal assertions included.
struct FileCloser
{
	// Set to -1 once ReadTGA has closed the file itself, so the destructor does not close it
	// again; any negative value skips FSClose.
	SInt16 refNum;
	~FileCloser()
	{
		if (refNum >= 0)
			FSClose(refNum);
	}
};

// Owns one Toolbox block and disposes of it when the holder goes out of scope, including on
// assertion or exception. Release hands the block out and leaves the holder empty, so the
// destructor then disposes of nullptr.
struct PtrHolder
{
	Ptr p = nullptr;
	~PtrHolder() { DisposePtr(p); }
	Ptr Release()
	{
		Ptr out = p;
		p = nullptr;
		return out;
	}
};

// Bytes between the current position and the end of file; ReadTGA uses this to refuse images that
// the remaining data cannot hold.
SInt32 BytesLeftInFile(SInt16 refNum)
{
	SInt32 eof = 0, pos = 0;
	GetEOF(refNum, &eof);
	GetFPos(refNum, &pos);
	return eof - pos;
}

// Reads the rest of the file into one block and expands its packets into destination, which must
// hold width*height*bpp/8 bytes. A header's low 7 bits give the pixel count minus 1, so 1 to 128
// pixels. The high bit marks one pixel repeated; otherwise that many literal pixels follow. E.g.
// header 0x83 with 24-bit pixels writes the next 3 bytes four times and consumes 4 bytes.
void DecompressRLE(SInt16 refNum, const TGAHeader& header, uint8_t* destination)
{
	SInt32 eof = 0, pos = 0;
	OSErr err = GetEOF(refNum, &eof);
	if (err == noErr)
		err = GetFPos(refNum, &pos);
	GAME_ASSERT(err == noErr);

	const size_t bytesPerPixel = header.bpp / 8;
	const size_t pixelCount = (size_t) header.width * header.height;

	PtrHolder compressed;
	compressed.p = NewPtr(eof - pos);
	SInt32 compressedLength = eof - pos;
	err = FSRead(refNum, &compressedLength, compressed.p);
	GAME_ASSERT(err == noErr);
	GAME_ASSERT(compressedLength == eof-pos);

	const uint8_t* in = (const uint8_t*) compressed.p;
	const uint8_t* eod = in + compressedLength;
	uint8_t* out = destination;
	size_t pixelsProcessed = 0;

	// Stops as soon as the image is full, so any bytes after the last packet are ignored.
	while (pixelsProcessed < pixelCount)
	{
		GAME_ASSERT(in < eod);
		const uint8_t packetHeader = *in++;
		const size_t packetLength = (packetHeader & 0x7F) + 1;
		// No packet may run past the last pixel, which keeps out inside destination.
		GAME_ASSERT(pixelsProcessed + packetLength <= pixelCount);

		if (packetHeader & 0x80)
		{
			GAME_ASSERT(in + bytesPerPixel <= eod);
			for (size_t i = 0; i < packetLength; i++)
			{
				std::memcpy(out, in, bytesPerPixel);
				out += bytesPerPixel;
			}
			in += bytesPerPixel;
		}
		else
		{
			const size_t packetBytes = packetLength * bytesPerPixel;
			GAME_ASSERT(in + packetBytes <= eod);
			std::memcpy(out, in, packetBytes);
			out += packetBytes;
			in += packetBytes;
		}

		pixelsProcessed += packetLength;
	}
}

// Expands each 8-bit index into the 3 palette bytes it names, copied unchanged, so they keep the
// palette's byte order. A palette with any other colour size is fatal.
Ptr ConvertColormappedToBGR(const TGAHeader& header, const uint8_t* indices, const uint8_t* palette)
{
	const size_t bytesPerColor = header.paletteBitsPerColor / 8;
	const size_t paletteColorCount = header.paletteColorCountHi * 256u + header.paletteColorCountLo;
	GAME_ASSERT(bytesPerColor == 3);

	const size_t pixelCount = (size_t) header.width * header.height;
	Ptr bgr = NewPtr((Size) (pixelCount * 3));
	auto* out = (uint8_t*) bgr;

	for (size_t i = 0; i < pixelCount; i++)
	{
		const size_t colorIndex = indices[i];
		// The new block has no holder, so it is disposed of before the fatal assertion.
		if (!(colorIndex < paletteColorCount))
		{
			DisposePtr(bgr);
			GAME_ASSERT(colorIndex < paletteColorCount);
		}
		std::memcpy(out + 3 * i, palette + 3 * colorIndex, 3);
	}

	return bgr;
}

} // namespace

// 8-bit pixels are grey copied to all three channels. 16-bit pixels are little-endian words with
// red in bits 10-14, green in bits 5-9 and blue in bits 0-4. 24- and 32-bit pixels are B,G,R[,A],
// reordered to R,G,B[,A].
Ptr ConvertToRGBA(const TGAHeader& header, const uint8_t* pixels)
{
	const size_t pixelCount = (size_t) header.width * header.height;

	// Any other depth is fatal before anything is allocated.
	if (header.bpp != 8 && header.bpp != 16 && header.bpp != 24 && header.bpp != 32)
		GAME_ASSERT_MESSAGE(false, "TGA: Unsupported bpp for conversion to RGBA");

	Ptr rgbaBlock = NewPtr((Size) (pixelCount * 4));
	auto* rgba = (uint8_t*) rgbaBlock;

	switch (header.bpp)
	{
		case 8:
			for (size_t i = 0; i < pixelCount; i++)
			{
				rgba[4 * i + 0] = rgba[4 * i + 1] = rgba[4 * i + 2] = pixels[i];
				rgba[4 * i + 3] = 0xFF;
			}
			break;

		case 16:
		{
			const bool hasAlphaBit = header.imageDescriptor & TGA_DESCRIPTOR_ALPHABIT;
			for (size_t i = 0; i < pixelCount; i++)
			{
				const uint16_t word = (uint16_t) (pixels[2 * i] | pixels[2 * i + 1] << 8);
				// Scales 5 bits to 8: 31 becomes 255, and 16 becomes 16*255/31 = 131.
				rgba[4 * i + 0] = (uint8_t) (((word >> 10) & 0x1F) * 255 / 31);
				rgba[4 * i + 1] = (uint8_t) (((word >> 5) & 0x1F) * 255 / 31);
				rgba[4 * i + 2] = (uint8_t) ((word & 0x1F) * 255 / 31);
				// Without the descriptor's alpha bit every pixel is opaque; with it, a set bit 15
				// is opaque and a clear one fully transparent.
				rgba[4 * i + 3] = !hasAlphaBit || (word & 0x8000) ? 0xFF : 0x00;
			}
			break;
		}

		case 24:
			for (size_t i = 0; i < pixelCount; i++)
			{
				rgba[4 * i + 0] = pixels[3 * i + 2];
				rgba[4 * i + 1] = pixels[3 * i + 1];
				rgba[4 * i + 2] = pixels[3 * i + 0];
				rgba[4 * i + 3] = 0xFF;
			}
			break;

		case 32:
			for (size_t i = 0; i < pixelCount; i++)
			{
				rgba[4 * i + 0] = pixels[4 * i + 2];
				rgba[4 * i + 1] = pixels[4 * i + 1];
				rgba[4 * i + 2] = pixels[4 * i + 0];
				rgba[4 * i + 3] = pixels[4 * i + 3];
			}
			break;
	}

	return rgbaBlock;
}

// Runs header, type check, palette, pixel data, close, row flip, palette expansion and optional
// RGBA conversion in that order. Each step updates header, so the returned header describes the
// returned pixels, not the file.
OSErr ReadTGA(const FSSpec* spec, Ptr* outPixels, TGAHeader* outHeader, bool convertToRGBA)
{
	SInt16 refNum = -1;
	OSErr err = FSpOpenDF(spec, fsRdPerm, &refNum);
	if (err != noErr)
		return err;

	FileCloser closer{refNum};

	TGAHeader header;
	SInt32 readCount = sizeof(header);
	err = FSRead(refNum, &readCount, &header);
	if (err != noErr || readCount != (SInt32) sizeof(header))
		return err != noErr ? err : (OSErr) eofErr;
	SwapStructFields(TGA_HEADER_FORMAT, &header); // little-endian: measures only

	switch (header.imageType)
	{
		case TGA_IMAGETYPE_RAW_CMAP:
		case TGA_IMAGETYPE_RAW_RGB:
		case TGA_IMAGETYPE_RAW_GRAYSCALE:
		case TGA_IMAGETYPE_RLE_CMAP:
		case TGA_IMAGETYPE_RLE_RGB:
		case TGA_IMAGETYPE_RLE_GRAYSCALE:
			break;
		default:
			return badFormat;
	}

	// An ID field would lie between the header and the palette, so only files without one are
	// read.
	GAME_ASSERT(header.idFieldLength == 0);

	const bool isColorMapped = header.imageType == TGA_IMAGETYPE_RAW_CMAP || header.imageType == TGA_IMAGETYPE_RLE_CMAP;
	PtrHolder palette;
	size_t paletteColorCount = 0;

	if (isColorMapped)
	{
		GAME_ASSERT(8 == header.bpp);
		// The palette must start at entry 0 because the pixel indices are used directly as offsets
		// into it.
		GAME_ASSERT(header.paletteOriginLo == 0 && header.paletteOriginHi == 0);
		paletteColorCount = header.paletteColorCountHi * 256u + header.paletteColorCountLo;
		GAME_ASSERT(paletteColorCount <= 256);

		// E.g. 256 colours of 24 bits give 256 * 3 = 768 bytes.
		const SInt32 paletteBytes = (SInt32) (paletteColorCount * (header.paletteBitsPerColor / 8));
		palette.p = NewPtr(paletteBytes);
		readCount = paletteBytes;
		FSRead(refNum, &readCount, palette.p);
		GAME_ASSERT(readCount == paletteBytes);
	}

	const size_t bytesPerPixel = header.bpp / 8;
	const size_t pixelCount = (size_t) header.width * header.height;
	const size_t pixelDataLength = bytesPerPixel * pixelCount;
	const bool isRLE = header.imageType & TGA_IMAGETYPE_RLE_BIT;

	// Refuse before allocating what the file can't possibly hold. A raw image needs every byte; a
	// run-length packet yields at most 128 pixels.
	const SInt32 bytesLeft = BytesLeftInFile(refNum);
	if (!isRLE && pixelDataLength > (size_t) bytesLeft)
		GAME_ASSERT_MESSAGE(false, "readCount == pixelDataLength");
	// A loose bound of 128 pixels per remaining byte: 1,000 bytes left allow at most 128,000
	// pixels.
	if (isRLE && pixelCount > 128 * (size_t) bytesLeft)
		throw std::runtime_error("TGA: run-length data too short for the image size");
	// NewPtr takes a Size, so a length above its maximum could not be requested.
	if (pixelDataLength > (size_t) std::numeric_limits<Size>::max())
		throw std::runtime_error("TGA: image too large");

	PtrHolder pixels;
	pixels.p = NewPtr((Size) pixelDataLength);

	if (isRLE)
	{
		DecompressRLE(refNum, header, (uint8_t*) pixels.p);
		// Clears the run-length bit so the header describes the now raw data; e.g. type 10 becomes
		// 2.
		header.imageType &= (uint8_t) ~TGA_IMAGETYPE_RLE_BIT;
	}
	else
	{
		readCount = (SInt32) pixelDataLength;
		err = FSRead(refNum, &readCount, pixels.p);
		GAME_ASSERT(readCount == (SInt32) pixelDataLength);
		GAME_ASSERT(err == noErr);
	}

	// Closes the file before the conversions, then tells FileCloser not to close it a second time.
	FSClose(refNum);
	closer.refNum = -1;

	if (!(header.imageDescriptor & TGA_DESCRIPTOR_TOPDOWN))
	{
		const size_t rowBytes = bytesPerPixel * header.width;
		auto* rows = (uint8_t*) pixels.p;
		// Swaps row top with row height-1-top until they meet. An odd middle row stays put, and a
		// height of 0 or 1 swaps nothing.
		for (size_t top = 0, bottom = header.height ? header.height - 1u : 0; top < bottom; top++, bottom--)
			std::swap_ranges(rows + top * rowBytes, rows + (top + 1) * rowBytes, rows + bottom * rowBytes);
		header.imageDescriptor |= TGA_DESCRIPTOR_TOPDOWN;
	}

	if (isColorMapped)
	{
		Ptr bgr = ConvertColormappedToBGR(header, (const uint8_t*) pixels.p, (const uint8_t*) palette.p);
		// Both old blocks leave their holders before being freed and the holder takes the new one,
		// so each block has one owner throughout.
		DisposePtr(pixels.Release());
		DisposePtr(palette.Release());
		pixels.p = bgr;
		// Expanded pixels are 3 bytes each, so bpp takes the palette's colour size and the type
		// becomes raw true-colour.
		header.bpp = header.paletteBitsPerColor;
		header.imageType = TGA_IMAGETYPE_RAW_RGB;
	}

	if (convertToRGBA)
	{
		Ptr rgba = ConvertToRGBA(header, (const uint8_t*) pixels.p);
		DisposePtr(pixels.Release());
		pixels.p = rgba;
		header.imageType = TGA_IMAGETYPE_CONVERTED_RGBA;
		header.bpp = 32;
	}

	if (outHeader)
		*outHeader = header;
	*outPixels = pixels.Release();
	return noErr;
}
