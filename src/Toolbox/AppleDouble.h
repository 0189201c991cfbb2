// Locating the resource fork inside an AppleDouble side file.
//
// Layout (big-endian): magic 0x00051607, version 0x00020000, 16 filler bytes, a 16-bit entry count,
// then entries of ID, offset from the start of the file and length (32 bits each). Entry 2 is the
// resource fork; other entries are ignored.
#pragma once

#include <cstdint>
#include <istream>

namespace Mirel {

constexpr uint64_t APPLEDOUBLE_MAGIC_AND_VERSION = 0x0005160700020000ull;
constexpr size_t APPLEDOUBLE_FILLER_SIZE = 16;
constexpr uint32_t APPLEDOUBLE_RESOURCE_FORK_ENTRY = 2;

// Reads the header from the stream's current position (the start of the side file) and leaves the
// stream at the first byte of the resource fork. Returns that offset.
// Throws std::runtime_error "No ADF magic" / "Didn't find entry ID=2 in ADF", and std::out_of_range
// "Read past end of stream!" for a truncated header or a fork that starts beyond the end of the stream.
uint32_t SeekToAppleDoubleResourceFork(std::istream& stream);

}  // namespace Mirel
