// The data tool's `render` command: a generated model file drawn by the game's renderer into a PNG that
// holds a picture (not a blank or uniform frame), and its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Runs the built data tool with its output thrown away and returns its exit code, or -1 when the
// shell did not exit normally (for example, killed by a signal), so a crash never passes for a
// code the tests expect.
int RunDataTool(const std::string& args)
{
	const std::string cmd = std::string(VERDIL_BUILD_DIR) + "/verdil-data " + args + " >/dev/null 2>&1";
	const int status = std::system(cmd.c_str());
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t BE32(const std::vector<uint8_t>& b, size_t at)
{
	// Reads four bytes big-endian, the byte order of PNG chunk lengths and IHDR sizes.
	return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Decodes the tool's own PNG form (8-bit RGB, stored deflate blocks, filter 0) into RGB rows.
bool DecodeStoredPng(const fs::path& file, int& width, int& height, std::vector<uint8_t>& rgb)
{
	std::ifstream in(file, std::ios::binary);
	const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// 8 signature bytes plus a 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) is the
	// smallest file worth reading.
	if (b.size() < 8 + 25 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
	std::vector<uint8_t> z;
	// Each chunk takes 12 bytes around its data (length, type, CRC), so the next chunk starts at
	// at + 12 + length; all IDAT data is joined before inflating.
	for (size_t at = 8; at + 12 <= b.size();) {
		const uint32_t length = BE32(b, at);
		if (at + 12 + length > b.size()) return false;
		const std::string type(b.begin() + at + 4, b.begin() + at + 8);
		if (type == "IHDR") {
			width = int(BE32(b, at + 8));
			height = int(BE32(b, at + 12));
			// Bit depth 8 and colour type 2 (RGB) are the only form this decoder reads.
			if (b[at + 16] != 8 || b[at + 17] != 2) return false;
		}
		if (type == "IDAT") z.insert(z.end(), b.begin() + at + 8, b.begin() + at + 8 + length);
		at += 12 + length;
	}
	std::vector<uint8_t> raw;
	// Skips the two-byte zlib header, then copies stored deflate blocks, each a one-byte header
	// with the final-block bit, a little-endian length and its complement.
	for (size_t at = 2; at + 5 <= z.size();) {
		const bool last = z[at] & 1;
		const size_t n = z[at + 1] | (z[at + 2] << 8);
		if (at + 5 + n > z.size()) return false;
		raw.insert(raw.end(), z.begin() + at + 5, z.begin() + at + 5 + n);
		at += 5 + n;
		if (last) break;
	}
	// Each row is one filter byte plus three bytes per pixel: 64 wide gives 193 bytes a row.
	const size_t stride = size_t(width) * 3 + 1;
	if (width <= 0 || height <= 0 || raw.size() != stride * height) return false;
	rgb.clear();
	for (int y = 0; y < height; y++) {
		if (raw[y * stride] != 0) return false;
		rgb.insert(rgb.end(), raw.begin() + y * stride + 1, raw.begin() + (y + 1) * stride);
	}
	return true;
}

fs::path Scratch()
{
	const fs::path dir = fs::path(VERDIL_BUILD_DIR) / "test-scratch" / "render";
	fs::create_directories(dir);
	return dir;
}
}  // namespace

TEST(RenderCommand, DrawsOneModelAndAContactSheetOfAGeneratedFile)
{
	// Drawing needs an X display; without one the test is skipped instead of failing.
	if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
	const fs::path models = fs::path(VERDIL_BUILD_DIR) / "Data" / "Models" / "Global_Models1.3dmf";
	ASSERT_TRUE(fs::exists(models));

	struct Case {
		std::string options;
		int width, height, cell;
	};
	// Type 2 is textured; the whole file has 11 models, so a 4 x 3 grid.
	for (const Case& c : {Case{"--type 2 --cell 64", 64, 64, 64}, Case{"--cell 48", 4 * 48, 3 * 48, 48}}) {
		SCOPED_TRACE(c.options);
		const fs::path out = Scratch() / "picture.png";
		fs::remove(out);
		ASSERT_EQ(RunDataTool("render " + models.string() + " " + out.string() + " " + c.options), 0);
		int width = 0, height = 0;
		std::vector<uint8_t> rgb;
		ASSERT_TRUE(DecodeStoredPng(out, width, height, rgb));
		EXPECT_EQ(width, c.width);
		EXPECT_EQ(height, c.height);
		// The model covers part of the background: many distinct colours, and the centre is not background.
		std::set<uint32_t> colours;
		for (size_t i = 0; i + 2 < rgb.size(); i += 3) colours.insert((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
		EXPECT_GT(colours.size(), 20u);
		// Pixel index of the first cell's middle: for the 48-pixel sheet, (24 x 192 + 24) x 3; the
		// top-left pixel stands for the background.
		const size_t centre = (size_t(c.cell / 2) * width + c.cell / 2) * 3;
		EXPECT_NE(rgb[centre], rgb[0]) << "nothing drawn in the middle of the first cell";
	}
}

TEST(RenderCommand, RefusesMissingFilesBadTypesAndBadOptions)
{
	const fs::path models = fs::path(VERDIL_BUILD_DIR) / "Data" / "Models" / "Global_Models1.3dmf";
	const std::string out = (Scratch() / "refused.png").string();
	// A missing input file exits with 1, while malformed options below exit with 2.
	EXPECT_EQ(RunDataTool("render " + (Scratch() / "none.3dmf").string() + " " + out), 1);
	EXPECT_EQ(RunDataTool("render " + models.string() + " " + out + " --type x"), 2);
	EXPECT_EQ(RunDataTool("render " + models.string() + " " + out + " --colour 3"), 2);
	EXPECT_EQ(RunDataTool("render " + models.string() + " " + out + " --cell 4"), 2);
	// The unknown model type is only checked where a display exists.
	if (std::getenv("DISPLAY")) {
		EXPECT_EQ(RunDataTool("render " + models.string() + " " + out + " --type 99"), 1);
	}
}
