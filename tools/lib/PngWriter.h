// Writer for PNG images, 8 bits per channel, RGB or RGBA, without a compression library: the image data
// goes into stored (uncompressed) deflate blocks, which every PNG reader accepts.
//
// Typical use:
//   WritePNGFile("icons/48x48/apps/verdil.png", EncodePNG(48, 48, rgba, 4));

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file image of a width x height picture of `channels` (3: R,G,B; 4: R,G,B,A) bytes per pixel, rows
// top-down. Throws std::invalid_argument for an empty picture, other channel counts or a short buffer.
std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& pixels, int channels);

// Writes the file (creating parent folders) through a temporary beside it, so that a failed write leaves
// any previous file whole; throws std::runtime_error when it can't be written.
void WritePNGFile(const std::string& path, const std::vector<uint8_t>& png);

// The CRC-32 of PNG chunks (and of zip and gzip): polynomial 0xEDB88320, starting from `crc`.
uint32_t PngCrc32(const uint8_t* data, size_t size, uint32_t crc = 0);
