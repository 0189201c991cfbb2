// Format strings, record conversion and the shared stream readers and writer.
#include "Toolbox/MemStream.h"
#include "Toolbox/StructPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Mirel;

namespace {

// Prefixes the message with its exception kind; invalid_argument and out_of_range are caught
// before the general std::exception, so each keeps its own label.
template <typename F>
std::string ThrownKindAndMessage(F&& f)
{
	try
	{
		f();
	}
	catch (const std::invalid_argument& e)
	{
		return std::string("invalid_argument: ") + e.what();
	}
	catch (const std::out_of_range& e)
	{
		return std::string("out_of_range: ") + e.what();
	}
	catch (const std::exception& e)
	{
		return std::string("other: ") + e.what();
	}
	return "(nothing thrown)";
}

// Each format returns its byte length: for example ">i32c3f2H8I" is 4 + 32 + 12 + 4 + 32 = 84.
// Whitespace is skipped, ">0h" still counts one h, a trailing count with no code adds nothing, and
// x, ?, b, B and c each take one byte.
TEST(StructPack, MeasuresFormatsInUse)
{
	struct Case { const char* format; size_t length; };
	const Case cases[] = {
		{">hBB", 4}, {"<8B4H2B", 18}, {">ii9f", 44}, {">B32cxh", 36}, {">i32c3f2H8I", 84},
		{">I5i3f2i", 44}, {">3H4bH", 12}, {">hxxiiihxxi4h", 32}, {">fH4bH", 12}, {">Hhi4h", 16},
		{">IiIIIbb", 22}, {">2hi", 8}, {"> 2 h\ti\r\n", 8}, {">0h", 2}, {">h", 2}, {">", 0}, {">4", 0},
		{">qQd", 24}, {">?bBcx", 5},
	};
	for (const Case& c : cases)
		EXPECT_EQ(SwapStructFields(c.format, nullptr), c.length) << c.format;
}

TEST(StructPack, FormatErrors)
{
	struct Case { const char* format; const char* message; };
	// A field at an offset it may not use is refused: h at offset 1, i at offset 3, and d at
	// offset 2.
	const Case cases[] = {
		{"hBB", "invalid_argument: first format char must be endianness indicator"},
		{"", "invalid_argument: first format char must be endianness indicator"},
		{">bh", "invalid_argument: illegal word alignment in structpack format"},
		{">3bi", "invalid_argument: illegal word alignment in structpack format"},
		{">hd", "invalid_argument: illegal word alignment in structpack format"},
		{">z", "invalid_argument: unknown format char in structpack format"},
		{">h-h", "invalid_argument: unknown format char in structpack format"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ThrownKindAndMessage([&] { SwapStructFields(c.format, nullptr); }), c.message) << c.format;
	// A null format has its own message, separate from the endianness check.
	EXPECT_EQ(ThrownKindAndMessage([] { SwapStructFields(nullptr, nullptr); }),
		"invalid_argument: can't unpack without a format");
}

TEST(StructPack, BigEndianRecordIsReversedFieldByField)
{
	// ">B32cxh": a byte, 32 characters, a pad byte, then the only field that changes.
	std::vector<unsigned char> record(36);
	for (size_t i = 0; i < record.size(); i++)
		record[i] = static_cast<unsigned char>(i);
	std::vector<unsigned char> expected = record;
	// In ">B32cxh" only the h at bytes 34 and 35 changes, so just those two bytes swap.
	std::swap(expected[34], expected[35]);
	EXPECT_EQ(SwapStructFields(">B32cxh", record.data()), 36u);
	EXPECT_EQ(record, expected);

	// ">ii9f": eleven 4-byte words, each reversed.
	const unsigned char bigEndian[] = {0x00, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00};
	// Only a, b and f[0] get bytes; every other float stays zero and is unchanged by swapping.
	struct { int32_t a, b; float f[9]; } skeletonRecord{};
	std::memcpy(&skeletonRecord, bigEndian, sizeof(bigEndian));
	SwapStructFields(">ii9f", &skeletonRecord);
	EXPECT_EQ(skeletonRecord.a, 0x0102);
	EXPECT_EQ(skeletonRecord.b, -2);
	// The word 3F 80 00 00 is the IEEE single-precision encoding of 1.0.
	EXPECT_EQ(skeletonRecord.f[0], 1.0f);

	// 8-byte fields.
	const unsigned char big64[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
	uint64_t q;
	std::memcpy(&q, big64, 8);
	SwapStructFields(">Q", &q);
	EXPECT_EQ(q, 0x0102030405060708ull);
}

TEST(StructPack, LittleEndianFormatOnlyMeasures)
{
	std::vector<unsigned char> record(18, 0);
	for (size_t i = 0; i < record.size(); i++)
		record[i] = static_cast<unsigned char>(i * 7);
	std::vector<unsigned char> before = record;
	// A '<' format returns its length, 18, and leaves the bytes as they were.
	EXPECT_EQ(SwapStructFields("<8B4H2B", record.data()), 18u);
	EXPECT_EQ(record, before);
}

TEST(StructPack, SwapStructArray)
{
	uint16_t pairs[4] = {0x0100, 0x0200, 0x0300, 0x0400};
	// The arguments are format, record size, count and data; the result is the total bytes
	// converted, 4 × 2 = 8.
	EXPECT_EQ(SwapStructArray(">2H", 4, 2, pairs), 8u);
	EXPECT_EQ(pairs[0], 1);
	EXPECT_EQ(pairs[3], 4);

	// ">hBB" is 4 bytes; a declared record size of 6 converts two records (8 bytes) and then fails.
	unsigned char records[12] = {0x12, 0x34, 1, 2, 0x56, 0x78, 3, 4, 0xAA, 0xBB, 5, 6};
	EXPECT_EQ(ThrownKindAndMessage([&] { SwapStructArray(">hBB", 6, 2, records); }),
		"invalid_argument: unexpected length after byteswap");
	const unsigned char afterwards[12] = {0x34, 0x12, 1, 2, 0x78, 0x56, 3, 4, 0xAA, 0xBB, 5, 6};
	// The records are stepped by the format's measured 4 bytes, not by the declared 6; the error
	// comes after both are converted, because 2 × 4 = 8 does not match 6 × 2 = 12.
	EXPECT_EQ(std::memcmp(records, afterwards, 12), 0) << "the swaps already done stay done";

	// A count of 0 with null data converts nothing and returns 0.
	EXPECT_EQ(SwapStructArray(">h", 2, 0, nullptr), 0u);
}

TEST(StructPack, SwapIntArray)
{
	uint32_t words[3] = {0x01000000, 0x02000000, 0x78563412};
	// Each element has its bytes reversed whatever its value: 0x78563412 becomes 0x12345678, and
	// the result is 4 × 3 = 12 bytes.
	EXPECT_EQ(SwapIntArray(4, 3, words), 12u);
	EXPECT_EQ(words[0], 1u);
	EXPECT_EQ(words[1], 2u);
	EXPECT_EQ(words[2], 0x12345678u);

	uint16_t shorts[2] = {0x3412, 0xFFFE};
	EXPECT_EQ(SwapIntArray(2, 2, shorts), 4u);
	EXPECT_EQ(shorts[0], 0x1234);
	// 0xFFFE becomes 0xFEFF, since the bytes are reversed with no sign handling.
	EXPECT_EQ(shorts[1], 0xFEFF);
}

TEST(StreamReaders, ReadExactAndReadByte)
{
	const char data[] = {1, 2, 3};
	memstream in(data, sizeof(data));
	char buffer[2];
	ReadExact(in, buffer, 2);
	EXPECT_EQ(buffer[1], 2);
	EXPECT_EQ(ReadByte(in), 3);
	// Reading the fourth byte of a three-byte stream throws out_of_range.
	EXPECT_EQ(ThrownKindAndMessage([&] { ReadByte(in); }), "out_of_range: Read past end of stream!");

	memstream again(data, sizeof(data));
	char big[4];
	// ReadExact asking for 4 of 3 bytes throws rather than returning a partial read.
	EXPECT_EQ(ThrownKindAndMessage([&] { ReadExact(again, big, 4); }), "out_of_range: Read past end of stream!");
}

TEST(StreamReaders, PascalStrings)
{
	struct Case { std::string bytes; int padding; std::string text; std::streamoff consumed; };
	// The length byte plus the text is padded up to a multiple of padding: "\x02ab" is 3 bytes, so
	// padding 2 consumes 4, and "\x01a" with padding 4 consumes 4.
	const Case cases[] = {
		{std::string("\x03" "abcZ", 5), 2, "abc", 4},
		{std::string("\x02" "abZZ", 5), 2, "ab", 4},
		{std::string("\x02" "abZZ", 5), 1, "ab", 3},
		{std::string("\x00" "ZZ", 3), 2, "", 2},
		{std::string("\x00" "ZZ", 3), 1, "", 1},
		{std::string("\x01" "aZZZZ", 6), 4, "a", 4},
	};
	for (const Case& c : cases)
	{
		std::istringstream in(c.bytes);
		EXPECT_EQ(ReadPascalString(in, c.padding), c.text);
		EXPECT_EQ(in.tellg(), c.consumed) << "padding " << c.padding << " length " << c.text.size();
	}

	std::istringstream truncated(std::string("\x05" "ab", 3));
	EXPECT_EQ(ThrownKindAndMessage([&] { ReadPascalString(truncated, 1); }), "out_of_range: Read past end of stream!");
	std::istringstream missingPad(std::string("\x02" "ab", 3));
	// A pad byte that padding 2 requires but the stream lacks also fails as a read past the end.
	EXPECT_EQ(ThrownKindAndMessage([&] { ReadPascalString(missingPad, 2); }), "out_of_range: Read past end of stream!");
}

TEST(StreamReaders, FixedPascalStrings)
{
	std::istringstream in(std::string("\x03" "abcdefgh" "\x09" "xyzw", 14));
	// The field is the length byte plus a fixed 8 bytes, so 9 bytes are consumed whatever the
	// length; a length of 9 in a 4-byte field is cut to 4, ending at 9 + 1 + 4 = 14.
	EXPECT_EQ(ReadFixedPascalString(in, 8), "abc");
	EXPECT_EQ(in.tellg(), 9);
	EXPECT_EQ(ReadFixedPascalString(in, 4), "xyzw") << "a length beyond the field is cut to the field";
	EXPECT_EQ(in.tellg(), 14);
}

TEST(StreamReaders, WritePascalStringRoundTrips)
{
	for (int padding : {1, 2, 4})
		for (size_t length : {0, 1, 2, 3, 254, 255})
		{
			std::string text(length, 'q');
			std::stringstream io;
			WritePascalString(io, text, padding);
			std::string written = io.str();
			// Writing pads the output to a multiple of padding, and reading consumes exactly what
			// was written.
			EXPECT_EQ(written.size() % size_t(padding), 0u);
			EXPECT_EQ(ReadPascalString(io, padding), text);
			EXPECT_EQ(io.tellg(), std::streamoff(written.size()));
		}

	std::ostringstream out;
	// 255 characters fit the length byte and round-trip in the loop above; 256 characters throw
	// out_of_range.
	EXPECT_EQ(ThrownKindAndMessage([&] { WritePascalString(out, std::string(256, 'x'), 1); }),
		"out_of_range: WritePascalString: must be <255 characters!");
}

TEST(StreamReaders, Extended80)
{
	struct Case { std::vector<unsigned char> bytes; double value; };
	// The format is a sign bit, a 15-bit exponent biased by 16383, and a 64-bit mantissa with an
	// explicit integer bit. For 0x400E the exponent is 15, and the mantissa's top 16 bits, 0xAC44,
	// give 44100.
	const Case cases[] = {
		{{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
		{{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 22050.0},
		{{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0},
		{{0xBF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, -1.5},
		{{0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 1}, 0.5 + std::ldexp(1.0, -64)},
		{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
	};
	for (const Case& c : cases)
	{
		memstream in(c.bytes.data(), c.bytes.size());
		EXPECT_EQ(ReadExtended80(in), c.value);
	}

	const unsigned char negativeZero[10] = {0x80};
	// A sign bit with everything else zero gives negative zero, which compares equal to 0.0 but
	// keeps its sign.
	double z = ConvertExtended80(negativeZero);
	EXPECT_EQ(z, 0.0);
	EXPECT_TRUE(std::signbit(z));
	// An all-ones exponent gives infinity here even though mantissa bits are set, with its sign
	// taken from the top bit.
	const unsigned char infinity[10] = {0x7F, 0xFF, 0x12, 0x34};
	EXPECT_EQ(ConvertExtended80(infinity), INFINITY);
	const unsigned char minusInfinity[10] = {0xFF, 0xFF};
	EXPECT_EQ(ConvertExtended80(minusInfinity), -INFINITY);

	const unsigned char shortValue[4] = {0x40, 0x0E, 0xAC, 0x44};
	memstream in(shortValue, sizeof(shortValue));
	EXPECT_EQ(ThrownKindAndMessage([&] { ReadExtended80(in); }), "out_of_range: Read past end of stream!");
}

TEST(StreamReaders, BigEndianIntegers)
{
	const unsigned char bytes[] = {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00, 0xAB, 0xCD};
	memstream in(bytes, sizeof(bytes));
	// After 8 bytes and then 2, nothing is left, so the 32-bit read throws.
	EXPECT_EQ(ReadBigEndian64(in), 0x0005160700020000ull);
	EXPECT_EQ(ReadBigEndian16(in), 0xABCD);
	EXPECT_THROW(ReadBigEndian32(in), std::out_of_range);
}

TEST(MemStream, ReadsWritesAndSeeksInsideItsRange)
{
	char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
	memstream io(buffer, sizeof(buffer));

	// Seeking 2 back from the end lands on index 6, 'g'; the next two seeks give 1 + 2 = 3, 'd'.
	io.seekg(-2, std::ios::end);
	EXPECT_EQ(io.get(), 'g');
	io.seekg(1, std::ios::beg);
	io.seekg(2, std::ios::cur);
	EXPECT_EQ(io.tellg(), 3);
	EXPECT_EQ(io.get(), 'd');

	io.seekp(6);
	io.write("XY", 2);
	EXPECT_TRUE(io.good());
	EXPECT_EQ(buffer[6], 'X');
	EXPECT_EQ(buffer[7], 'Y');
	io.put('Z');
	// Writing past the 8-byte range sets badbit and leaves the buffer unchanged.
	EXPECT_TRUE(io.bad()) << "writing past the range fails";
	EXPECT_EQ(std::string(buffer, 8), "abcdefXY");

	memstream reader(buffer, sizeof(buffer));
	// Seeking to 9 or to -1 fails, while 8, exactly the end, is allowed, and reading there returns
	// eof.
	reader.seekg(9);
	EXPECT_TRUE(reader.fail()) << "seeking outside the range fails";
	reader.clear();
	reader.seekg(-1, std::ios::beg);
	EXPECT_TRUE(reader.fail());
	reader.clear();
	reader.seekg(8);
	EXPECT_TRUE(reader.good());
	EXPECT_EQ(reader.get(), std::char_traits<char>::eof());
}

}  // namespace
