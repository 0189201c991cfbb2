// Writer for every TGA variant the game's reader accepts: colour-mapped (24-bit palette), true-colour
// (16, 24, 32 bits) and grey (8 bits), raw or run-length encoded, rows bottom-up or top-down.
//
// Typical use:
//   WriteTGAFile("Data/Images/Textures/12.tga", TgaFromRGBA(w, h, rgba, TGA_IMAGETYPE_RLE_RGB, 32));

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QD3D/TGA.h"

struct TgaImage
{
	uint8_t imageType = TGA_IMAGETYPE_RAW_RGB; // 1, 2, 3, 9, 10 or 11
	uint16_t width = 0;
	uint16_t height = 0;
	uint8_t bpp = 32;           // 8 (grey or palette index), 16, 24 or 32
	bool topDown = false;       // store rows top-down (else bottom-up, the usual TGA order)
	bool alphaBit = false;      // 16-bit pixels carry an alpha bit
	// Pixels in the stored layout, rows top-down: B,G,R[,A] bytes, little-endian 1-5-5-5 words, grey
	// bytes or palette indices.
	std::vector<uint8_t> pixels;
	std::vector<uint8_t> palette; // B,G,R triples, colour-mapped images only
};

// The file image. Throws std::invalid_argument on inconsistent images.
std::vector<uint8_t> WriteTGA(const TgaImage& image);
// Writes the file (creating parent folders); throws std::runtime_error when it can't be written.
void WriteTGAFile(const std::string& path, const TgaImage& image);

// An image of the given type and depth from R,G,B,A bytes (rows top-down). Grey takes the red
// channel; 16-bit keeps the top 5 bits per channel and, with an alpha bit, alpha >= 128; colour-mapped
// images build a palette of the distinct colours (at most 256, else std::invalid_argument).
TgaImage TgaFromRGBA(uint16_t width, uint16_t height, const uint8_t* rgba, uint8_t imageType, uint8_t bpp,
                     bool alphaBit = false);

// Run-length packets for `count` pixels of `bytesPerPixel` bytes (the TGA packet scheme).
std::vector<uint8_t> EncodeTgaRLE(const uint8_t* pixels, size_t count, size_t bytesPerPixel);
