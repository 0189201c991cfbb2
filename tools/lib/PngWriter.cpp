// PNG writer: signature, IHDR, one IDAT holding a zlib stream of stored deflate blocks, IEND.
#include "PngWriter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace {

// Deflate's stored blocks hold at most 65535 bytes each.
constexpr size_t kMaxStoredBlock = 65535;

void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
	// Most significant byte first, as PNG requires for lengths, sizes and CRCs.
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body)
{
	PutBE32(out, static_cast<uint32_t>(body.size()));
	// The CRC covers the type and body but not the length, so the range starts after the length
	// word.
	const size_t start = out.size();
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), body.begin(), body.end());
	PutBE32(out, PngCrc32(out.data() + start, out.size() - start));
}

}  // namespace

uint32_t PngCrc32(const uint8_t* data, size_t size, uint32_t crc)
{
	// The table is built once, on the first call, from the reflected CRC-32 polynomial that PNG
	// uses.
	static const std::array<uint32_t, 256> table = [] {
		std::array<uint32_t, 256> t{};
		for (uint32_t n = 0; n < 256; n++)
		{
			uint32_t c = n;
			for (int k = 0; k < 8; k++)
				c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
			t[n] = c;
		}
		return t;
	}();
	// Inverting on entry and exit lets a caller pass an earlier result back in to continue the
	// same CRC over more bytes.
	crc = ~crc;
	for (size_t i = 0; i < size; i++)
		crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
	return ~crc;
}

std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& pixels, int channels)
{
	if (width <= 0 || height <= 0 || (channels != 3 && channels != 4))
		throw std::invalid_argument("PNG: empty picture or unsupported channel count");
	const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
	// Rows are read tightly packed; any bytes beyond width × height × channels are ignored.
	if (pixels.size() < rowBytes * static_cast<size_t>(height))
		throw std::invalid_argument("PNG: fewer pixels than the picture's size");

	std::vector<uint8_t> raw;   // filter type 0 (none) before each row
	raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
	for (int y = 0; y < height; y++)
	{
		raw.push_back(0);
		const uint8_t* row = pixels.data() + rowBytes * static_cast<size_t>(y);
		raw.insert(raw.end(), row, row + rowBytes);
	}

	std::vector<uint8_t> z = {0x78, 0x01};   // zlib header: deflate, 32 KB window, no dictionary
	uint32_t a = 1, b = 0;                    // Adler-32 of the uncompressed bytes
	for (uint8_t byte : raw)
	{
		// 65521 is the Adler-32 modulus; reducing after every byte keeps both sums far below
		// overflow.
		a = (a + byte) % 65521;
		b = (b + a) % 65521;
	}
	size_t pos = 0;
	// raw always holds at least one filter byte, so at least one block is written. Each block
	// header is a byte with only the final bit, then LEN and its complement little-endian; 100000
	// bytes give blocks of 65535 and 34465.
	do
	{
		const size_t n = std::min(kMaxStoredBlock, raw.size() - pos);
		const bool last = pos + n == raw.size();
		z.push_back(last ? 1 : 0);
		z.push_back(static_cast<uint8_t>(n));
		z.push_back(static_cast<uint8_t>(n >> 8));
		z.push_back(static_cast<uint8_t>(~n));
		z.push_back(static_cast<uint8_t>(~n >> 8));
		z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
		pos += n;
	} while (pos < raw.size());
	// The Adler-32 checksum closes the zlib stream, big-endian, with b in the high half.
	PutBE32(z, (b << 16) | a);

	std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	std::vector<uint8_t> header;
	PutBE32(header, static_cast<uint32_t>(width));
	PutBE32(header, static_cast<uint32_t>(height));
	// Colour type 6 is RGBA and 2 is RGB; compression and filter method are both 0.
	header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});   // 8 bits, no interlace
	PutChunk(png, "IHDR", header);
	PutChunk(png, "IDAT", z);
	PutChunk(png, "IEND", {});
	return png;
}

void WritePNGFile(const std::string& path, const std::vector<uint8_t>& png)
{
	const std::filesystem::path target(path);
	std::error_code ec;
	if (target.has_parent_path())
		std::filesystem::create_directories(target.parent_path(), ec);
	// Writing to a .tmp file and renaming keeps a failed write from leaving a partial PNG at the
	// target. A create_directories error is ignored here and shows up when the file cannot be
	// opened.
	const std::filesystem::path temporary = target.string() + ".tmp";
	{
		std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
		stream.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
		// Closing before the check makes a failed final flush count as an error.
		stream.close();
		if (!stream)
		{
			std::filesystem::remove(temporary, ec);
			throw std::runtime_error("cannot write " + path);
		}
	}
	std::filesystem::rename(temporary, target, ec);
	if (ec)
	{
		std::filesystem::remove(temporary, ec);
		throw std::runtime_error("cannot write " + path);
	}
}
