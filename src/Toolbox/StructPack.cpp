// Big-endian record conversion by format string, and the binary-stream routines the readers share.

#include "Toolbox/StructPack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Mirel {

namespace {

// Element size of a format character, 0 for a character that is not one.
size_t ElementSize(char c)
{
	switch (c)
	{
		case '?': case 'b': case 'B': case 'c': case 'x':
			return 1;
		case 'h': case 'H':
			return 2;
		case 'i': case 'I': case 'l': case 'L': case 'f':
			return 4;
		case 'q': case 'Q': case 'd':
			return 8;
		default:
			return 0;
	}
}

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void ReverseBytes(unsigned char* p, size_t n)
{
	std::reverse(p, p + n);
}

}  // namespace

//
// SwapStructFields
//
size_t SwapStructFields(const char* format, void* record)
{
	if (!format)
		throw std::invalid_argument("can't unpack without a format");

	// Only the first character sets the byte order; with '<' no byte moves and the call just
	// validates and measures.
	bool reverse;
	if (format[0] == '>')
		reverse = true;
	else if (format[0] == '<')
		reverse = false;
	else
		throw std::invalid_argument("first format char must be endianness indicator");

	unsigned char* field = static_cast<unsigned char*>(record);
	size_t total = 0;
	size_t count = 0;

	for (const char* c = format + 1; *c; c++)
	{
		if (IsBlank(*c))
			continue;

		// Digits build a repeat count for the next format character, so '12h' means twelve 2-byte
		// elements.
		if (*c >= '0' && *c <= '9')
		{
			// Counts beyond any real record are refused rather than allowed to wrap.
			if (count > (std::numeric_limits<size_t>::max() - 9) / 10 / 8)
				throw std::invalid_argument("repeat count too large in structpack format");
			count = count * 10 + size_t(*c - '0');
			continue;
		}

		size_t size = ElementSize(*c);
		if (size == 0)
			throw std::invalid_argument("unknown format char in structpack format");
		// Alignment is measured from the record start, not from the memory address: '>bh' throws
		// because h would sit at offset 1.
		if (total % size != 0)
			throw std::invalid_argument("illegal word alignment in structpack format");

		// A missing count and a count of 0 both give one element; '>hh2i' swaps two shorts and two
		// ints and returns 12.
		size_t n = std::max<size_t>(count, 1);
		// With a null record only total grows, which is how callers measure a format.
		if (field)
		{
			if (reverse && size >= 2)
				for (size_t k = 0; k < n; k++)
					ReverseBytes(field + k * size, size);
			field += size * n;
		}
		total += size * n;
		count = 0;
	}

	return total;
}

//
// SwapStructArray
//
size_t SwapStructArray(const char* format, size_t recordSize, size_t count, void* records)
{
	// Records are stepped by the format's own length, so a wrong recordSize is reported only after
	// all count records were swapped.
	unsigned char* record = static_cast<unsigned char*>(records);
	size_t total = 0;
	for (size_t i = 0; i < count; i++)
	{
		size_t length = SwapStructFields(format, record);
		record += length;
		total += length;
	}

	if (total != recordSize * count)
		throw std::invalid_argument("unexpected length after byteswap");
	return total;
}

//
// SwapIntArray
//
size_t SwapIntArray(size_t elementSize, size_t count, void* elements)
{
	unsigned char* p = static_cast<unsigned char*>(elements);
	if (elementSize >= 2)
		for (size_t i = 0; i < count; i++)
			ReverseBytes(p + i * elementSize, elementSize);
	return elementSize * count;
}

// ---- Stream routines ----

void ReadExact(std::istream& stream, void* buffer, size_t n)
{
	if (n == 0)
		return;
	// A request too large for std::streamsize is refused with the past-end message instead of
	// being cast to a negative count.
	if (n > size_t(std::numeric_limits<std::streamsize>::max()))
		throw std::out_of_range("Read past end of stream!");
	stream.read(static_cast<char*>(buffer), std::streamsize(n));
	// A short read sets eof and leaves gcount below n; both are reported as truncation.
	if (stream.eof() || size_t(stream.gcount()) != n)
		throw std::out_of_range("Read past end of stream!");
}

unsigned char ReadByte(std::istream& stream)
{
	unsigned char b;
	ReadExact(stream, &b, 1);
	return b;
}

std::string ReadPascalString(std::istream& stream, int padding)
{
	size_t length = ReadByte(stream);
	std::string text(length, '\0');
	ReadExact(stream, text.data(), length);

	// Worked: padding 2 with L = 4 gives used = 5 % 2 = 1 and reads one pad byte; L = 3 gives used
	// 0 and reads none.
	if (padding > 1)
	{
		size_t used = (length + 1) % size_t(padding);
		for (size_t k = used; used != 0 && k < size_t(padding); k++)
			ReadByte(stream);
	}
	return text;
}

std::string ReadFixedPascalString(std::istream& stream, int width)
{
	size_t length = ReadByte(stream);
	// A non-positive width reads only the length byte and yields an empty string.
	size_t fieldWidth = width > 0 ? size_t(width) : 0;
	std::string field(fieldWidth, '\0');
	ReadExact(stream, field.data(), fieldWidth);
	// The whole field is consumed whatever L says: with width 31, L = 3 keeps three characters and
	// L = 40 keeps all 31.
	field.resize(std::min(length, fieldWidth));
	return field;
}

double ConvertExtended80(const unsigned char b[10])
{
	bool negative = b[0] & 0x80;
	// With exponent bias 16383 and a 64-bit mantissa that holds its integer bit, the value is
	// mantissa × 2^(exponent − 16446); the high word therefore scales by 2^(exponent − 16414).
	int exponent = ((b[0] & 0x7F) << 8) | b[1];
	uint32_t mantissaHigh = (uint32_t(b[2]) << 24) | (uint32_t(b[3]) << 16) | (uint32_t(b[4]) << 8) | b[5];
	uint32_t mantissaLow = (uint32_t(b[6]) << 24) | (uint32_t(b[7]) << 16) | (uint32_t(b[8]) << 8) | b[9];

	double value;
	if (exponent == 0x7FFF)
		value = std::numeric_limits<double>::infinity();
	else if (exponent == 0 && mantissaHigh == 0 && mantissaLow == 0)
		value = 0.0;
	else
		value = std::ldexp(double(mantissaHigh), exponent - 16414) + std::ldexp(double(mantissaLow), exponent - 16446);

	return negative ? -value : value;
}

double ReadExtended80(std::istream& stream)
{
	unsigned char bytes[10];
	ReadExact(stream, bytes, sizeof(bytes));
	return ConvertExtended80(bytes);
}

void WritePascalString(std::ostream& stream, const std::string& text, int padding)
{
	if (text.size() >= 256)
		throw std::out_of_range("WritePascalString: must be <255 characters!");

	unsigned char length = static_cast<unsigned char>(text.size());
	stream.put(char(length));
	stream.write(text.data(), std::streamsize(text.size()));

	if (padding > 1)
	{
		// Padding mirrors ReadPascalString, so the bytes written here read back exactly.
		size_t used = (text.size() + 1) % size_t(padding);
		if (used != 0)
			for (size_t k = used; k < size_t(padding); k++)
				stream.put('\0');
	}
}

uint16_t ReadBigEndian16(std::istream& stream)
{
	unsigned char b[2];
	ReadExact(stream, b, 2);
	return uint16_t((b[0] << 8) | b[1]);
}

uint32_t ReadBigEndian32(std::istream& stream)
{
	unsigned char b[4];
	ReadExact(stream, b, 4);
	return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

uint64_t ReadBigEndian64(std::istream& stream)
{
	// Reading the high word into its own variable fixes the order of the two reads.
	uint64_t high = ReadBigEndian32(stream);
	return (high << 32) | ReadBigEndian32(stream);
}

}  // namespace Mirel
