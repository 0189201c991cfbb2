// Test kit for the infobar: a synthetic art set with known sizes and colours written to a scratch data folder,
// a fixture that loads it and makes a level's image without GL, and pixel probes of the CPU image.
//
// The art: solid sprites of distinct colours; the top-bar background (29) is a pattern that differs at every
// pixel so that erasing can be checked; slot sprites are 4 rows high (rows 1-4) and the gauge template
// (40 x 10 at x 300-339, rows 6-15) has two transparent runs per row, so that slots, gauge and ball icon
// (rows 17-42) never overlap.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Persistence/Prefs.h"
#include "Screens/Infobar.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/TgaWriter.h"

namespace InfobarKit {

struct Pixel
{
	uint8_t r, g, b, a;
	bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
	return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

constexpr Pixel kRed = {0xF7, 0x00, 0x18, 255};
constexpr Pixel kYellow = {0xFF, 0xF7, 0x00, 255};
constexpr Pixel kBlack = {0, 0, 0, 255};
constexpr Pixel kGreen = {0x00, 0xBD, 0x29, 255};
constexpr Pixel kBossRed = {0xDD, 0x08, 0x06, 255};

constexpr int kGaugeW = 40, kGaugeH = 10;
constexpr int kGaugeLeft = 320 - kGaugeW / 2, kGaugeTop = 6;

inline int SpriteWidth(int n)
{
	if (n <= 2) return 40;
	if (n <= 10) return 50;
	if (n <= 12) return 44;
	if (n == 13) return 20;
	if (n <= 27) return (n % 2 == 0) ? 30 : 36;   // left slot variants 30 wide, right 36
	if (n == 28) return 26;
	return 640;
}

inline int SpriteHeight(int n)
{
	if (n <= 2) return 40;
	if (n <= 10) return 44;
	if (n <= 12) return 44;
	if (n == 13) return 20;
	if (n <= 27) return 4;
	if (n == 28) return 26;
	return n == 29 ? 62 : 60;
}

// The solid colour of sprite n (never pure black).
inline Pixel SpriteColor(int n) { return Pixel{uint8_t(5 + 8 * n), uint8_t(250 - 7 * n), uint8_t(60 + n), 255}; }

// The top-bar background differs at every pixel of the bar.
inline Pixel BackgroundAt(int x, int y) { return Pixel{uint8_t(x & 0xFF), uint8_t(x >> 8 | y << 2), 200, 255}; }
constexpr Pixel kBottomBarColor = {50, 60, 150, 255};

// Grey value of the gauge template at (x, row): 0 in the two transparent runs, else a ramp 1..181 along x.
inline int GaugeGrey(int x, int)
{
	if ((x >= 10 && x < 15) || (x >= 25 && x < 30))
		return 0;
	return 1 + x * 180 / (kGaugeW - 1);
}

inline Pixel ImagePixel(int x, int y)
{
	const uint8_t* p = reinterpret_cast<const uint8_t*>(gInfobarTexture + x + y * INFOBAR_TEXTURE_WIDTH);
	return Pixel{p[0], p[1], p[2], p[3]};
}

// True when every pixel of the rectangle of sprite n's size at (x, y) shows its solid colour.
inline ::testing::AssertionResult ShowsSprite(int n, int x, int y)
{
	for (int row = 0; row < SpriteHeight(n); row++)
		for (int col = 0; col < SpriteWidth(n); col++)
			if (ImagePixel(x + col, y + row) != SpriteColor(n))
				return ::testing::AssertionFailure() << "sprite " << n << " missing at (" << x + col << ", " << y + row
				                                     << "): " << ImagePixel(x + col, y + row);
	return ::testing::AssertionSuccess();
}

// True when the rectangle shows the top-bar background.
inline ::testing::AssertionResult ShowsBackground(int x, int y, int w, int h)
{
	for (int row = 0; row < h; row++)
		for (int col = 0; col < w; col++)
			if (ImagePixel(x + col, y + row) != BackgroundAt(x + col, y + row))
				return ::testing::AssertionFailure() << "not background at (" << x + col << ", " << y + row << ")";
	return ::testing::AssertionSuccess();
}

inline void WriteRGBA(const std::filesystem::path& path, int w, int h, const std::vector<uint8_t>& rgba)
{
	WriteTGAFile(path.string(), TgaFromRGBA(uint16_t(w), uint16_t(h), rgba.data(), TGA_IMAGETYPE_RAW_RGB, 32));
}

// Writes the whole art set into <root>/Images/Infobar; `gauge` replaces the gauge template when given.
inline void WriteArt(const std::filesystem::path& root)
{
	const std::filesystem::path folder = root / "Images" / "Infobar";
	std::filesystem::create_directories(folder);
	std::filesystem::create_directories(root / "Skeletons");
	for (int n = 0; n < INFOBAR_NUM_SPRITES; n++)
	{
		const int w = SpriteWidth(n), h = SpriteHeight(n);
		std::vector<uint8_t> rgba(size_t(w) * h * 4);
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
			{
				Pixel p = n == 29 ? BackgroundAt(x, y) : n == 30 ? kBottomBarColor : SpriteColor(n);
				// The rescue mark carries the two kinds of black: a see-through corner and a drawn one.
				if (n == 13 && x == 0 && y == 0)
					p = {0, 0, 0, 255};
				if (n == 13 && x == 1 && y == 0)
					p = {0, 0, 0, 0};
				uint8_t* out = &rgba[(size_t(y) * w + x) * 4];
				out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
			}
		WriteRGBA(folder / (std::to_string(128 + n) + ".tga"), w, h, rgba);
	}
	std::vector<uint8_t> grey(size_t(kGaugeW) * kGaugeH * 4);
	for (int y = 0; y < kGaugeH; y++)
		for (int x = 0; x < kGaugeW; x++)
			grey[(size_t(y) * kGaugeW + x) * 4] = uint8_t(GaugeGrey(x, y));
	WriteTGAFile((folder / "NitroGauge.tga").string(),
		TgaFromRGBA(kGaugeW, kGaugeH, grey.data(), TGA_IMAGETYPE_RAW_GRAYSCALE, 8));
}

inline void PointDataFolderAt(const std::filesystem::path& root)
{
	gDataFolderSpec = Mirel::ToFSSpec(root / "Skeletons");
}

// A scratch data folder with the synthetic art loaded, a level's counters reset and its image made (no GL).
class InfobarFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Mirel::InitToolboxLayer();
		std::string pattern = (std::filesystem::temp_directory_path() / "verdil-infobar-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		root = std::filesystem::canonical(pattern);
		WriteArt(root);
		savedData = gDataFolderSpec;
		PointDataFolderAt(root);
		DisposeInfobarArt();
		LoadSpriteResources();
		ASSERT_TRUE(gInfobarArtLoaded);

		gLevelIndex = 0;
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		gPlayerIsBug = true;
		SetInfobarBoss(nullptr);
		InitLevelCounters();
		InitInfobarImage();
	}

	void TearDown() override
	{
		FreeInfobar();
		DisposeInfobarArt();
		SetInfobarBoss(nullptr);
		gDataFolderSpec = savedData;
		gLevelIndex = 0;
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		gPlayerIsBug = true;
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}

	// As if the frame's upload had happened.
	static void MarkUploaded() { gInfobarDirty = false; }

	static void Refresh(uint32_t bits)
	{
		gInfobarUpdateBits |= bits;
		RefreshInfobar();
	}

	std::filesystem::path root;
	Mirel::FSSpec savedData{};
};

}  // namespace InfobarKit
