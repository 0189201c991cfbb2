// TGA writer: header, palette, raw or run-length pixel data.

#include "lib/TgaWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

// Turns RGBA bytes into Truevision TGA file bytes. TgaFromRGBA converts top-down RGBA into the
// stored layout of a chosen image type: palette indices, grey bytes, 1-5-5-5 words or B,G,R[,A].
// WriteTGA checks that layout, writes the 18-byte header and palette, reorders rows for the chosen
// orientation, then emits them raw or as EncodeTgaRLE packets. WriteTGAFile writes that byte
// vector to disk. Packets are made from one stream over the whole image, so runs may cross row
// ends. For pixels A A A B C C the packets are 0x82 A, 0x00 B, 0x81 C.
std::vector<uint8_t> EncodeTgaRLE(const uint8_t* pixels, size_t count, size_t bytesPerPixel)
{
	std::vector<uint8_t> out;
	auto same = [&](size_t a, size_t b) {
		return std::memcmp(pixels + a * bytesPerPixel, pixels + b * bytesPerPixel, bytesPerPixel) == 0;
	};

	size_t i = 0;
	while (i < count)
	{
		size_t run = 1;
		while (i + run < count && run < 128 && same(i, i + run))
			run++;

		if (run >= 2)
		{
			out.push_back((uint8_t) (0x80 | (run - 1)));
			out.insert(out.end(), pixels + i * bytesPerPixel, pixels + (i + 1) * bytesPerPixel);
			i += run;
			continue;
		}

		// Literal packet: up to the next pair of equal pixels.
		size_t literal = 1;
		while (i + literal < count && literal < 128 && !(i + literal + 1 < count && same(i + literal, i + literal + 1)))
			literal++;
		out.push_back((uint8_t) (literal - 1));
		out.insert(out.end(), pixels + i * bytesPerPixel, pixels + (i + literal) * bytesPerPixel);
		i += literal;
	}
	return out;
}

std::vector<uint8_t> WriteTGA(const TgaImage& image)
{
	const bool colorMapped = image.imageType == TGA_IMAGETYPE_RAW_CMAP || image.imageType == TGA_IMAGETYPE_RLE_CMAP;
	// Computed before the checks below and used only once they pass.
	const size_t bytesPerPixel = image.bpp / 8;
	const size_t rowBytes = bytesPerPixel * image.width;

	if (image.bpp % 8 != 0 || bytesPerPixel < 1 || bytesPerPixel > 4)
		throw std::invalid_argument("TgaImage: bpp must be 8, 16, 24 or 32");
	if (image.pixels.size() != rowBytes * image.height)
		throw std::invalid_argument("TgaImage: pixel buffer size doesn't match width x height x bpp");
	// Colour-mapped files carry one-byte indices, so at most 256 palette entries.
	if (colorMapped && (image.bpp != 8 || image.palette.size() % 3 != 0 || image.palette.size() > 3 * 256))
		throw std::invalid_argument("TgaImage: colour-mapped images have 8-bit indices and up to 256 B,G,R entries");

	std::vector<uint8_t> out;
	const size_t paletteCount = colorMapped ? image.palette.size() / 3 : 0;

	out.push_back(0);                              // id field length
	// The header fields that follow add up to 18 bytes: id length, map type, image type, a 5-byte
	// colour map spec (origin, length, 24-bit entry size), then x/y origin, width, height, depth
	// and descriptor.
	out.push_back(colorMapped ? 1 : 0);            // colour map type
	out.push_back(image.imageType);
	out.push_back(0);                              // palette origin
	out.push_back(0);
	out.push_back((uint8_t) (paletteCount & 0xFF));
	out.push_back((uint8_t) (paletteCount >> 8));
	out.push_back(colorMapped ? 24 : 0);
	for (uint16_t v : {(uint16_t) 0, (uint16_t) 0, image.width, image.height})
	{
		out.push_back((uint8_t) (v & 0xFF));
		out.push_back((uint8_t) (v >> 8));
	}
	out.push_back(image.bpp);
	out.push_back((uint8_t) ((image.topDown ? TGA_DESCRIPTOR_TOPDOWN : 0) | (image.alphaBit ? TGA_DESCRIPTOR_ALPHABIT : 0)));

	out.insert(out.end(), image.palette.begin(), image.palette.end());

	// Rows in stored order.
	std::vector<uint8_t> stored;
	stored.reserve(image.pixels.size());
	for (size_t r = 0; r < image.height; r++)
	{
		// pixels is always top-down. For the usual bottom-up order, the last row is written first.
		size_t row = image.topDown ? r : image.height - 1 - r;
		stored.insert(stored.end(), image.pixels.begin() + row * rowBytes, image.pixels.begin() + (row + 1) * rowBytes);
	}

	// The RLE variants are recognised by the RLE bit in the image type, not by a list of types.
	if (image.imageType & TGA_IMAGETYPE_RLE_BIT)
	{
		std::vector<uint8_t> packets = EncodeTgaRLE(stored.data(), (size_t) image.width * image.height, bytesPerPixel);
		out.insert(out.end(), packets.begin(), packets.end());
	}
	else
	{
		out.insert(out.end(), stored.begin(), stored.end());
	}
	return out;
}

void WriteTGAFile(const std::string& path, const TgaImage& image)
{
	std::vector<uint8_t> bytes = WriteTGA(image);

	std::filesystem::path p(path);
	if (p.has_parent_path())
		std::filesystem::create_directories(p.parent_path());

	std::ofstream file(p, std::ios::binary | std::ios::trunc);
	file.write((const char*) bytes.data(), (std::streamsize) bytes.size());
	// The stream state is checked after writing, so a file that could not be opened also throws
	// here.
	if (!file)
		throw std::runtime_error("WriteTGAFile: can't write " + path);
}

TgaImage TgaFromRGBA(uint16_t width, uint16_t height, const uint8_t* rgba, uint8_t imageType, uint8_t bpp, bool alphaBit)
{
	TgaImage image;
	image.imageType = imageType;
	image.width = width;
	image.height = height;
	image.bpp = bpp;
	image.alphaBit = alphaBit;

	const size_t count = (size_t) width * height;
	const bool colorMapped = imageType == TGA_IMAGETYPE_RAW_CMAP || imageType == TGA_IMAGETYPE_RLE_CMAP;
	const bool grey = imageType == TGA_IMAGETYPE_RAW_GRAYSCALE || imageType == TGA_IMAGETYPE_RLE_GRAYSCALE;

	if (colorMapped)
	{
		image.bpp = 8;
		// Palette entries are assigned in first-seen order. Only R, G and B form the key, so
		// pixels differing only in alpha share an entry.
		std::map<uint32_t, uint8_t> indexOf;
		for (size_t i = 0; i < count; i++)
		{
			const uint8_t* p = rgba + 4 * i;
			uint32_t key = (uint32_t) p[0] << 16 | p[1] << 8 | p[2];
			auto found = indexOf.find(key);
			if (found == indexOf.end())
			{
				// Throws when the 257th distinct colour appears.
				if (indexOf.size() == 256)
					throw std::invalid_argument("TgaFromRGBA: more than 256 colours for a colour-mapped image");
				found = indexOf.emplace(key, (uint8_t) indexOf.size()).first;
				// Palette entries are stored as B, G, R to match the file layout.
				image.palette.insert(image.palette.end(), {p[2], p[1], p[0]});
			}
			image.pixels.push_back(found->second);
		}
		return image;
	}

	for (size_t i = 0; i < count; i++)
	{
		const uint8_t* p = rgba + 4 * i;
		if (grey)
		{
			if (bpp != 8)
				throw std::invalid_argument("TgaFromRGBA: grey images are 8-bit");
			image.pixels.push_back(p[0]);
		}
		else if (bpp == 16)
		{
			// Keeps the top 5 bits of each channel: red in bits 10-14, green in 5-9, blue in 0-4.
			// White gives 0x7FFF, and 0xFFFF with the alpha bit set.
			uint16_t word = (uint16_t) ((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
			if (alphaBit && p[3] >= 128)
				word |= 0x8000;
			// Low byte first, as the header's little-endian 1-5-5-5 words require.
			image.pixels.push_back((uint8_t) (word & 0xFF));
			image.pixels.push_back((uint8_t) (word >> 8));
		}
		else if (bpp == 24)
		{
			image.pixels.insert(image.pixels.end(), {p[2], p[1], p[0]});
		}
		else if (bpp == 32)
		{
			image.pixels.insert(image.pixels.end(), {p[2], p[1], p[0], p[3]});
		}
		else
		{
			throw std::invalid_argument("TgaFromRGBA: true-colour images are 16, 24 or 32 bits");
		}
	}
	return image;
}
