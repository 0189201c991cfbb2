// Big-endian record conversion by format string, and the binary-stream routines the readers share.
//
// A format string starts with a byte-order indicator, '>' (big-endian data: every element of 2 bytes
// or more is byte-reversed on this little-endian host) or '<' (little-endian data: nothing changes,
// the format only measures). Then fields: an optional decimal repeat count and one format character.
// Blanks (space, tab, CR, LF) are ignored; a missing count and a count of 0 both mean one element.
//
//   ?  b  B  c  x     1 byte (boolean, signed/unsigned byte, character, pad)
//   h  H              2 bytes
//   i  I  l  L  f     4 bytes
//   q  Q  d           8 bytes
//
// A field may only start at an offset that is a multiple of its element size.
// Every failure is std::invalid_argument; a record stopped part-way stays partly converted.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace Mirel {

// Converts one record in place (or only validates and measures when record is null). Returns the
// byte length of the format.
size_t SwapStructFields(const char* format, void* record);

// Converts `count` consecutive records; throws "unexpected length after byteswap" when the format's
// length times count differs from recordSize times count (after converting what it could).
size_t SwapStructArray(const char* format, size_t recordSize, size_t count, void* records);

// Byte-reverses `count` consecutive elements of `elementSize` bytes. Returns elementSize * count.
size_t SwapIntArray(size_t elementSize, size_t count, void* elements);

// ---- Stream routines (failures: std::out_of_range "Read past end of stream!") ----

void ReadExact(std::istream& stream, void* buffer, size_t n);
unsigned char ReadByte(std::istream& stream);

// Length byte L, L bytes, then pad bytes so that L + 1 + pad is a multiple of `padding`.
std::string ReadPascalString(std::istream& stream, int padding);

// Length byte L, then always `width` bytes; the string is the first min(L, width) of them.
std::string ReadFixedPascalString(std::istream& stream, int width);

// 10-byte big-endian IEEE 754 extended value to double.
double ReadExtended80(std::istream& stream);
double ConvertExtended80(const unsigned char bytes[10]);

// Length byte, bytes, zero pad bytes as ReadPascalString expects. 256 bytes or more:
// std::out_of_range "WritePascalString: must be <255 characters!".
void WritePascalString(std::ostream& stream, const std::string& text, int padding);

// Big-endian integers read with ReadExact.
uint16_t ReadBigEndian16(std::istream& stream);
uint32_t ReadBigEndian32(std::istream& stream);
uint64_t ReadBigEndian64(std::istream& stream);

}  // namespace Mirel
