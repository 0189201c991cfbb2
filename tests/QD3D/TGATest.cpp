// TGA reader: every stored variant through the writer, run-length packets, row order, conversion,
// and the result or assertion of each kind of damage.

#include <gtest/gtest.h>

#include <cstring>

#include "QD3D/DataFolderFixture.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/TGA.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/Memory.h"
#include "lib/TgaWriter.h"

namespace
{

// Fixture on DataFolderFixture. Every read goes through the same file, Images/t.tga, so each call
// to Read overwrites whatever the previous call wrote.
class TGA : public DataFolderFixture
{
protected:
	// Holds the status, a copy of the pixel block and the header that ReadTGA filled. The pixels
	// member stays empty whenever err is not noErr.
	struct Result
	{
		Mirel::OSErr err;
		std::vector<uint8_t> pixels;
		TGAHeader header;
	};

	// Writes the bytes, then reads them back through the colon path that names the same file. On
	// success it copies the block and disposes the Ptr, so no Ptr outlives the call. On failure
	// the pointer is left alone.
	Result Read(const std::vector<uint8_t>& file, bool convert)
	{
		WriteBytes("Images/t.tga", file);
		Mirel::FSSpec spec = Spec(":Images:t.tga");
		// The braces zero err and header before ReadTGA runs.
		Result r{};
		Mirel::Ptr pixels = nullptr;
		r.err = ReadTGA(&spec, &pixels, &r.header, convert);
		if (r.err == Mirel::noErr)
		{
			// The length comes from GetPtrSize, so the vector holds exactly the allocated block,
			// and size comparisons in the tests check the reader's allocation.
			r.pixels.assign((uint8_t*) pixels, (uint8_t*) pixels + Mirel::GetPtrSize(pixels));
			Mirel::DisposePtr(pixels);
		}
		return r;
	}

	// Runs a read that must stop with the given assertion, and checks that the file was closed.
	::testing::AssertionResult ReadFails(const std::vector<uint8_t>& file, const std::string& expression)
	{
		// The leak check runs only when the expected assertion actually fired. A wrong or missing
		// assertion is therefore reported as that, not as an open file.
		int open = Mirel::GetRefNumTable().GetAllocatedCount();
		// The read converts, so damage that only the conversion stage detects can be reached too.
		auto result = FatalAssertion([&] { Read(file, true); }, expression);
		if (result && Mirel::GetRefNumTable().GetAllocatedCount() != open)
			return ::testing::AssertionFailure() << "file left open";
		return result;
	}
};

// Deterministic bytes: each byte is (i*7 + seed*13)/3, truncated to 8 bits. For example, seed 1
// gives byte 0 = 13/3 = 4 and byte 1 = 20/3 = 6. When there is more than one row, the whole second
// row is then overwritten with copies of pixel 0, so the encoder meets at least one long run.
std::vector<uint8_t> Rgba(int width, int height, uint32_t seed)
{
	std::vector<uint8_t> rgba((size_t) width * height * 4);
	for (size_t i = 0; i < rgba.size(); i++)
		rgba[i] = (uint8_t) ((i * 7 + seed * 13) / 3);
	// A few runs for the run-length encoder.
	for (int x = 0; x < width && height > 1; x++)
		std::memcpy(&rgba[(size_t) width * 4 + 4 * x], &rgba[0], 4);
	return rgba;
}

// Builds the 18-byte little-endian TGA header. Byte 1 (colour-map type) is always 0 and the x/y
// origin bytes 8-11 are 0. Only the low byte of the palette origin is set, from origin. Example:
// width 300 becomes bytes 0x2C, 0x01.
std::vector<uint8_t> HeaderBytes(uint8_t imageType, uint16_t width, uint16_t height, uint8_t bpp, uint8_t descriptor,
                                 uint16_t paletteCount = 0, uint8_t paletteBits = 0, uint8_t idLength = 0, uint8_t origin = 0)
{
	return {idLength, 0, imageType, origin, 0, (uint8_t) (paletteCount & 0xFF), (uint8_t) (paletteCount >> 8), paletteBits,
	        0, 0, 0, 0, (uint8_t) (width & 0xFF), (uint8_t) (width >> 8), (uint8_t) (height & 0xFF), (uint8_t) (height >> 8),
	        bpp, descriptor};
}

// a is taken by value, so the caller's vector is unchanged and the result can be returned
// directly.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

} // namespace

// Ten stored variants, each in both row orders, make 20 round trips. The alpha bit is exercised
// only with the 16-bit run-length variant.
TEST_F(TGA, EveryVariantRoundTrips)
{
	struct Variant
	{
		uint8_t imageType, bpp;
		bool alphaBit;
	} variants[] = {
		{TGA_IMAGETYPE_RAW_CMAP, 8, false}, {TGA_IMAGETYPE_RLE_CMAP, 8, false},
		{TGA_IMAGETYPE_RAW_GRAYSCALE, 8, false}, {TGA_IMAGETYPE_RLE_GRAYSCALE, 8, false},
		{TGA_IMAGETYPE_RAW_RGB, 16, false}, {TGA_IMAGETYPE_RLE_RGB, 16, true},
		{TGA_IMAGETYPE_RAW_RGB, 24, false}, {TGA_IMAGETYPE_RLE_RGB, 24, false},
		{TGA_IMAGETYPE_RAW_RGB, 32, false}, {TGA_IMAGETYPE_RLE_RGB, 32, false},
	};

	for (const Variant& v : variants)
		for (bool topDown : {false, true})
		{
			SCOPED_TRACE(testing::Message() << "type " << (int) v.imageType << " bpp " << (int) v.bpp << " topDown " << topDown);
			const int w = 5, h = 3;
			// Seeding with the image type gives each variant different pixel data.
			std::vector<uint8_t> rgba = Rgba(w, h, v.imageType);
			// Masking every byte to 0xC0 leaves 4 values per channel. That is at most 4^4 = 256
			// distinct RGBA values, which stays within the 256-entry palette limit checked in the
			// damage cases.
			if (v.imageType == TGA_IMAGETYPE_RAW_CMAP || v.imageType == TGA_IMAGETYPE_RLE_CMAP)
				for (size_t i = 0; i < rgba.size(); i++)
					rgba[i] &= 0xC0; // few enough colours for a palette
			TgaImage image = TgaFromRGBA(w, h, rgba.data(), v.imageType, v.bpp, v.alphaBit);
			image.topDown = topDown;
			std::vector<uint8_t> file = WriteTGA(image);

			// Unconverted: the stored layout, top-down, palettes expanded to B,G,R.
			Result raw = Read(file, false);
			ASSERT_EQ(raw.err, Mirel::noErr);
			// Types with (type & 3) == 1 are colour-mapped, 1 and 9. They come back as raw RGB
			// because the palette is expanded. The others only lose the RLE bit, so 10 becomes 2
			// and 11 becomes 3.
			EXPECT_EQ(raw.header.imageType, (v.imageType & 3) == 1 ? TGA_IMAGETYPE_RAW_RGB : (v.imageType & ~TGA_IMAGETYPE_RLE_BIT));
			// The reader reports top-down for every input, including files written bottom-up.
			EXPECT_TRUE(raw.header.imageDescriptor & TGA_DESCRIPTOR_TOPDOWN);
			if (!image.palette.empty())
			{
				ASSERT_EQ(raw.header.bpp, 24);
				// Each output pixel must equal the three palette bytes that the stored index
				// selects.
				for (size_t i = 0; i < (size_t) w * h; i++)
					ASSERT_EQ(0, std::memcmp(&raw.pixels[3 * i], &image.palette[3 * image.pixels[i]], 3)) << i;
			}
			else
			{
				ASSERT_EQ(raw.pixels, image.pixels);
			}

			// Converted: R,G,B,A.
			Result converted = Read(file, true);
			ASSERT_EQ(converted.err, Mirel::noErr);
			EXPECT_EQ(converted.header.imageType, TGA_IMAGETYPE_CONVERTED_RGBA);
			EXPECT_EQ(converted.header.bpp, 32);
			ASSERT_EQ(converted.pixels.size(), (size_t) w * h * 4);
			for (size_t i = 0; i < (size_t) w * h; i++)
			{
				const uint8_t* got = &converted.pixels[4 * i];
				const uint8_t* want = &rgba[4 * i];
				// 16-bit channels keep 5 bits, rescaled to 0-255. For example, 200 >> 3 = 25, and
				// 25*255/31 = 205. Alpha is 255 or 0 around the 128 threshold only when the alpha
				// bit was written; otherwise it is opaque.
				if (v.bpp == 16)
				{
					for (int c = 0; c < 3; c++)
						ASSERT_EQ(got[c], (want[c] >> 3) * 255 / 31);
					ASSERT_EQ(got[3], v.alphaBit ? (want[3] >= 128 ? 255 : 0) : 255);
				}
				else if (v.imageType == TGA_IMAGETYPE_RAW_GRAYSCALE || v.imageType == TGA_IMAGETYPE_RLE_GRAYSCALE)
				{
					ASSERT_EQ(got[0], want[0]);
					ASSERT_EQ(got[2], want[0]);
					ASSERT_EQ(got[3], 255);
				}
				else
				{
					ASSERT_EQ(0, std::memcmp(got, want, 3)) << i;
					// Only 32-bit files carry the source alpha; 24-bit gives 255.
					ASSERT_EQ(got[3], v.bpp == 32 ? want[3] : 255);
				}
			}
		}
}

// Descriptor 0 means bottom-up and B,G,R storage. The first stored row (1..6) becomes output row
// 1, and each pixel's bytes are reversed: 1,2,3 turns into 3,2,1 with alpha 255.
TEST_F(TGA, BottomUpRowsAreExchanged)
{
	// 2x2, 24-bit, bottom-up: the first stored row is the bottom one.
	std::vector<uint8_t> file = Concat(HeaderBytes(TGA_IMAGETYPE_RAW_RGB, 2, 2, 24, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
	Result r = Read(file, true);
	ASSERT_EQ(r.err, Mirel::noErr);
	EXPECT_EQ(r.pixels, (std::vector<uint8_t>{9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}));

	// Byte 17 is the descriptor. Marking the file top-down and reading without conversion returns
	// the bytes exactly as stored.
	file[17] = TGA_DESCRIPTOR_TOPDOWN;
	r = Read(file, false);
	EXPECT_EQ(r.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// A packet byte with the high bit set repeats one pixel (low 7 bits + 1) times: 0x83 gives 3 + 1 =
// 4 copies. Without the high bit, that many + 1 pixels follow literally. After 8 pixels the image
// is full and the two trailing 0xFF bytes are never read.
TEST_F(TGA, RunLengthPackets)
{
	// 0x83 + one pixel writes it 4 times; 0x03 + four pixels copies them; extra bytes are ignored.
	std::vector<uint8_t> file = Concat(HeaderBytes(TGA_IMAGETYPE_RLE_GRAYSCALE, 8, 1, 8, TGA_DESCRIPTOR_TOPDOWN),
	                                   {0x83, 9, 0x03, 1, 2, 3, 4, 0xFF, 0xFF});
	Result r = Read(file, false);
	ASSERT_EQ(r.err, Mirel::noErr);
	EXPECT_EQ(r.pixels, (std::vector<uint8_t>{9, 9, 9, 9, 1, 2, 3, 4}));
	EXPECT_EQ(r.header.imageType, TGA_IMAGETYPE_RAW_GRAYSCALE);
}

// 0x7FFF read little-endian has every 5-bit channel at 31, giving 255. The clear top bit does not
// matter without the alpha-bit descriptor, so alpha is 255. With the alpha bit, 0x0000 gives alpha
// 0.
TEST_F(TGA, SixteenBitAlpha)
{
	std::vector<uint8_t> file = Concat(HeaderBytes(TGA_IMAGETYPE_RAW_RGB, 1, 1, 16, TGA_DESCRIPTOR_TOPDOWN), {0xFF, 0x7F});
	EXPECT_EQ(Read(file, true).pixels, (std::vector<uint8_t>{255, 255, 255, 255}));

	file = Concat(HeaderBytes(TGA_IMAGETYPE_RAW_RGB, 1, 1, 16, TGA_DESCRIPTOR_TOPDOWN | TGA_DESCRIPTOR_ALPHABIT), {0, 0});
	EXPECT_EQ(Read(file, true).pixels, (std::vector<uint8_t>{0, 0, 0, 0}));
}

// A missing file gives fnfErr, here with a null header pointer. Image type 4 gives badFormat, and
// 10 bytes, fewer than the 18-byte header, give eofErr.
TEST_F(TGA, ResultCodes)
{
	Mirel::FSSpec missing = Spec(":Images:none.tga");
	Mirel::Ptr pixels = nullptr;
	EXPECT_EQ(ReadTGA(&missing, &pixels, nullptr, true), Mirel::fnfErr);

	EXPECT_EQ(Read(HeaderBytes(4, 1, 1, 8, 0), true).err, badFormat);
	std::vector<uint8_t> shortHeader(10, 0);
	EXPECT_EQ(Read(shortHeader, true).err, Mirel::eofErr);
}

TEST_F(TGA, DamagedFilesStopWithTheirAssertion)
{
	const uint8_t top = TGA_DESCRIPTOR_TOPDOWN;
	// Sixteen 3-byte entries, so indices 0-15 are valid and 16 is one past the end.
	std::vector<uint8_t> palette16(16 * 3, 0x40);
	// Worked sizes for the cases below. A 2x2 24-bit image needs 12 bytes and gets 3. A
	// 65535x65535 32-bit image needs 17,179,344,900 bytes. In RLE, 0x84 asks for 5 pixels in a
	// 4-pixel row. For 24-bit data, a run needs 3 bytes and the raw packet 0x01 needs 2*3 = 6
	// bytes.
	struct Case
	{
		const char* expression;
		std::vector<uint8_t> file;
	} cases[] = {
		{"header.idFieldLength == 0", Concat(HeaderBytes(2, 1, 1, 24, top, 0, 0, 1), {0, 0, 0, 0})},
		{"8 == header.bpp", Concat(HeaderBytes(1, 1, 1, 16, top, 1, 24), {0, 0, 0, 0, 0})},
		{"header.paletteOriginLo == 0 && header.paletteOriginHi == 0", HeaderBytes(1, 1, 1, 8, top, 1, 24, 0, 1)},
		{"paletteColorCount <= 256", HeaderBytes(1, 1, 1, 8, top, 257, 24)},
		{"readCount == paletteBytes", Concat(HeaderBytes(1, 1, 1, 8, top, 4, 24), {0, 0, 0})},
		{"readCount == pixelDataLength", Concat(HeaderBytes(2, 2, 2, 24, top), {1, 2, 3})},
		{"readCount == pixelDataLength", Concat(HeaderBytes(2, 65535, 65535, 32, top), {1, 2, 3})},
		{"bytesPerColor == 3", Concat(HeaderBytes(1, 1, 1, 8, top, 1, 32), {0, 0, 0, 0, 0})},
		{"colorIndex < paletteColorCount", Concat(Concat(HeaderBytes(1, 2, 1, 8, top, 16, 24), palette16), {3, 16})},
		{"colorIndex < paletteColorCount", Concat(Concat(HeaderBytes(9, 2, 1, 8, top, 16, 24), palette16), {0x81, 16})},
		{"in < eod", Concat(HeaderBytes(11, 4, 1, 8, top), {0x81, 5})},
		{"pixelsProcessed + packetLength <= pixelCount", Concat(HeaderBytes(11, 4, 1, 8, top), {0x84, 5})},
		{"in + bytesPerPixel <= eod", Concat(HeaderBytes(10, 2, 1, 24, top), {0x81, 1, 2})},
		{"in + packetBytes <= eod", Concat(HeaderBytes(10, 2, 1, 24, top), {0x01, 1, 2, 3, 4})},
		{"TGA: Unsupported bpp for conversion to RGBA", Concat(HeaderBytes(2, 1, 1, 40, top), {1, 2, 3, 4, 5})},
	};

	for (const Case& c : cases)
		EXPECT_TRUE(ReadFails(c.file, c.expression)) << c.expression;
}

// 0xFF asks for a run of 128 pixels, but the image needs 65535² pixels from 4 bytes of data. This
// refusal arrives as an exception, not a fatal assertion, hence ThrowsMessage.
TEST_F(TGA, RunLengthImageTooBigForItsDataIsRefused)
{
	std::vector<uint8_t> file = Concat(HeaderBytes(10, 65535, 65535, 32, TGA_DESCRIPTOR_TOPDOWN), {0xFF, 1, 2, 3, 4});
	EXPECT_TRUE(ThrowsMessage([&] { Read(file, true); }, "TGA: run-length data too short for the image size"));
}

// With single-byte pixels, {1,1,1,2,3,4,4} encodes as a run of 3 (0x82), a raw pair 2,3 (0x01) and
// a run of 2 (0x81).
TEST(TgaWriter, RunLengthEncoderUsesBothPacketKinds)
{
	const uint8_t pixels[] = {1, 1, 1, 2, 3, 4, 4};
	std::vector<uint8_t> packets = EncodeTgaRLE(pixels, 7, 1);
	EXPECT_EQ(packets, (std::vector<uint8_t>{0x82, 1, 0x01, 2, 3, 0x81, 4}));

	// 300 equal pixels split into runs of 128, 128 and 44. 0xFF is 127 + 1, and 0xAB is 0x80 | 43,
	// giving 44.
	std::vector<uint8_t> many(300, 7);
	packets = EncodeTgaRLE(many.data(), many.size(), 1);
	EXPECT_EQ(packets, (std::vector<uint8_t>{0xFF, 7, 0xFF, 7, 0xAB, 7}));
}
