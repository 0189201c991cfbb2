// Texture file preparation: power-of-two padding, black key-out with edge padding, grey to alpha.

#include <gtest/gtest.h>

#include "QD3D/DataFolderFixture.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/TextureFiles.h"
#include "System/StartUp.h"
#include "support/GLTestWindow.h"
#include "Toolbox/Memory.h"
#include "lib/TgaWriter.h"

namespace
{

// Prepare writes a 32-bit RLE TGA as texture 7 and prepares it. It stores the returned block in
// held so TearDown disposes it even when an assertion ends the test early.
class TextureFiles : public DataFolderFixture
{
protected:
	TexturePixels Prepare(uint16_t w, uint16_t h, const std::vector<uint8_t>& rgba, uint32_t flags)
	{
		WriteTGAFile(Folder("Images/Textures/7.tga"), TgaFromRGBA(w, h, rgba.data(), TGA_IMAGETYPE_RLE_RGB, 32));
		Mirel::FSSpec spec = Spec(":Images:Textures:7.tga");
		TexturePixels t = QD3D_PrepareTextureFile(&spec, flags);
		held = t.pixels;
		return t;
	}

	void TearDown() override
	{
		// held may still be nullptr when a test never called Prepare or already released it.
		Mirel::DisposePtr(held);
		DataFolderFixture::TearDown();
	}

	Mirel::Ptr held = nullptr;
};

// Row-major, 4 bytes per texel, stepping by the prepared (padded) width. With width 128, texel
// (100, 0) starts at byte 400.
const uint8_t* Texel(const TexturePixels& t, int x, int y)
{
	return (const uint8_t*) t.pixels + 4 * ((size_t) y * t.width + x);
}

} // namespace

// 100x50 rounds up to 128x64. The original texels keep their value, and the padding on the right
// and bottom is zero, alpha included.
TEST_F(TextureFiles, PowerOfTwoPadsRightAndBottom)
{
	std::vector<uint8_t> rgba(100 * 50 * 4, 0x80);
	TexturePixels t = Prepare(100, 50, rgba, kTextureFlagPowerOfTwo);
	EXPECT_EQ(t.width, 128);
	EXPECT_EQ(t.height, 64);
	EXPECT_EQ(Texel(t, 99, 49)[0], 0x80);
	EXPECT_EQ(Texel(t, 100, 0)[3], 0);
	EXPECT_EQ(Texel(t, 0, 50)[0], 0);
	EXPECT_FALSE(t.withAlpha);

	// Releases the first block and nulls held before the second Prepare, so TearDown never
	// disposes it twice.
	Mirel::DisposePtr(held);
	held = nullptr;
	std::vector<uint8_t> square(64 * 32 * 4, 1);
	// 64x32 is already a power of two in both directions and keeps its size. KeepAlpha is what
	// turns withAlpha on.
	t = Prepare(64, 32, square, kTextureFlagPowerOfTwo | kTextureFlagKeepAlpha);
	EXPECT_EQ(t.width, 64);
	EXPECT_EQ(t.height, 32);
	EXPECT_TRUE(t.withAlpha);
}

// Only pure black is keyed out: the (0,0,1) texel stays and becomes opaque. The red texel's own
// alpha of 17 is replaced by 255, so source alpha does not survive this flag.
TEST_F(TextureFiles, KeyOutBlackPadsTheEdge)
{
	// Black next to opaque red: after padding the black texel holds red with alpha 0.
	std::vector<uint8_t> rgba = {0, 0, 0, 255, 255, 0, 0, 17, 0, 0, 1, 0};
	TexturePixels t = Prepare(3, 1, rgba, kTextureFlagKeyOutBlack);
	EXPECT_TRUE(t.withAlpha);
	EXPECT_EQ(std::vector<uint8_t>(Texel(t, 0, 0), Texel(t, 0, 0) + 12),
	          (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 1, 255}));
}

// The result is white, with alpha taken from the blue byte (30) rather than red or green.
TEST_F(TextureFiles, GrayscaleToAlphaTakesBlue)
{
	std::vector<uint8_t> rgba = {10, 20, 30, 40};
	TexturePixels t = Prepare(1, 1, rgba, kTextureFlagGrayscaleToAlpha);
	EXPECT_TRUE(t.withAlpha);
	EXPECT_EQ(std::vector<uint8_t>(Texel(t, 0, 0), Texel(t, 0, 0) + 4), (std::vector<uint8_t>{255, 255, 255, 30}));
}

TEST_F(TextureFiles, MissingFileIsFatal)
{
	Mirel::FSSpec spec = Spec(":Images:Textures:404.tga");
	EXPECT_TRUE(FatalAssertion([&] { QD3D_PrepareTextureFile(&spec, 0); }, "err == noErr"));
}

// Needs a real GL context, so it skips without one. gDataFolderSpec is switched to a Skeletons
// folder and restored at the end. Only EXPECT checks sit in between, so the restore is always
// reached.
TEST_F(TextureFiles, LoadTextureFileUploadsThePreparedImage)
{
	if (!GLTestWindow::Acquire())
		GTEST_SKIP() << "no GL window";

	std::vector<uint8_t> rgba(100 * 50 * 4, 0x80);
	WriteTGAFile(Folder("Images/Textures/12.tga"), TgaFromRGBA(100, 50, rgba.data(), TGA_IMAGETYPE_RAW_RGB, 24));
	Mirel::FSSpec saved = gDataFolderSpec;
	std::filesystem::create_directories(root / "Skeletons");
	gDataFolderSpec = Spec(":Skeletons");

	// ClampU must show up as clamp-to-edge on S only, while T keeps repeat. PowerOfTwo pads the
	// 100x50 image to 128x64 before upload.
	GLuint name = QD3D_LoadTextureFile(12, kTextureFlagPowerOfTwo | kTextureFlagClampU);
	GLint width = 0, height = 0, wrapS = 0, wrapT = 0;
	glBindTexture(GL_TEXTURE_2D, name);
	glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
	glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
	EXPECT_NE(name, 0u);
	EXPECT_EQ(width, 128);
	EXPECT_EQ(height, 64);
	EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
	EXPECT_EQ(wrapT, GL_REPEAT);
	glBindTexture(GL_TEXTURE_2D, 0);
	glDeleteTextures(1, &name);

	EXPECT_TRUE(FatalAssertion([] { QD3D_LoadTextureFile(13, 0); }, "err == noErr"));
	gDataFolderSpec = saved;
}
