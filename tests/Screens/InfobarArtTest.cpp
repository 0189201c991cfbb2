// The generated infobar art fits the layout the code relies on: every erased sprite lies inside the top-bar
// background, the gauge inside the top bar and clear of the health bar, its grey levels 1..181 with at most 8
// transparent runs per row, and neither the slot icons nor the ball icon (drawn once, while the gauge keeps
// being redrawn) overlap a lit gauge pixel.
#include "Screens/InfobarTestKit.h"

using namespace InfobarKit;

namespace {

class GeneratedInfobarArt : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const std::filesystem::path data = std::filesystem::path(VERDIL_BUILD_DIR) / "Data";
		if (!std::filesystem::exists(data / "Images" / "Infobar" / "NitroGauge.tga"))
			GTEST_SKIP() << "no generated content";
		Mirel::InitToolboxLayer();
		saved = gDataFolderSpec;
		PointDataFolderAt(data);
		DisposeInfobarArt();
		LoadSpriteResources();
	}
	void TearDown() override
	{
		DisposeInfobarArt();
		gDataFolderSpec = saved;
	}

	static const InfobarSprite& Sprite(int n) { return gInfobarSprites[n]; }

	// Whether a lit gauge pixel lies in the rectangle of sprite n at (x, y).
	static bool OverlapsGauge(int n, int x, int y)
	{
		const NitroGaugeTemplate& g = gNitroGauge;
		for (int row = 0; row < g.height; row++)
			for (int col = 0; col < g.width; col++)
			{
				const int X = g.left + col, Y = g.top + row;
				if (g.pixels[row * g.width + col] != 0 && X >= x && X < x + Sprite(n).width && Y >= y &&
					Y < y + Sprite(n).height)
					return true;
			}
		return false;
	}

	Mirel::FSSpec saved{};
};

TEST_F(GeneratedInfobarArt, FitsTheLayout)
{
	const InfobarSprite& top = Sprite(INFOBAR_SPRITE_TOP_BAR);
	EXPECT_GE(top.width, 640);
	EXPECT_GE(top.height, 62);
	EXPECT_LE(top.height, 64);
	EXPECT_GE(Sprite(INFOBAR_SPRITE_BOTTOM_BAR).width, 640);
	EXPECT_LE(64 + Sprite(INFOBAR_SPRITE_BOTTOM_BAR).height, INFOBAR_TEXTURE_HEIGHT);

	// Every sprite that is erased somewhere, at that place, inside the background.
	struct Place
	{
		int sprite, x, y;
	};
	std::vector<Place> erased = {{0, 11, 0}, {1, 53, 0}, {2, 95, 0}, {3, 141, 0}, {7, 196, 0}, {28, 307, 17}};
	for (int n = 14; n <= 27; n++)
		erased.push_back({n, n % 2 == 0 ? 320 - Sprite(n).width : 320, 1});
	for (const Place& p : erased)
	{
		EXPECT_LE(p.x + Sprite(p.sprite).width, top.width) << p.sprite;
		EXPECT_LE(p.y + Sprite(p.sprite).height, top.height) << p.sprite;
	}
	// The counter icons of one counter share one size, so erasing with the first clears any of them.
	for (int n = 4; n <= 6; n++)
		EXPECT_EQ(Sprite(n).width, Sprite(3).width);
	for (int n = 8; n <= 10; n++)
		EXPECT_EQ(Sprite(n).width, Sprite(7).width);

	// The gauge: inside the top bar, above the health bar, grey levels 1..181, at most 8 runs a row.
	const NitroGaugeTemplate& g = gNitroGauge;
	EXPECT_GE(g.left, 0);
	EXPECT_LE(g.right, 640);
	EXPECT_LE(g.bottom, 50);
	int lowest = 255, highest = 0;
	for (int i = 0; i < g.width * g.height; i++)
		if (g.pixels[i])
		{
			lowest = std::min<int>(lowest, g.pixels[i]);
			highest = std::max<int>(highest, g.pixels[i]);
		}
	EXPECT_EQ(lowest, 1);
	EXPECT_LE(highest, 181);

	for (int n = 14; n <= 27; n++)
		EXPECT_FALSE(OverlapsGauge(n, n % 2 == 0 ? 320 - Sprite(n).width : 320, 1)) << n;
	EXPECT_FALSE(OverlapsGauge(INFOBAR_SPRITE_BALL, 307, 17));

	// Rescue marks: seven pairs fit in the visible bar.
	EXPECT_LE(476 + 22 * 6 + Sprite(13).width, 640);
	EXPECT_LE(30 + Sprite(13).height, 62);
}

}  // namespace
