// The infobar image on the CPU: health and boss bar columns, lives, counters, lady bugs, slots and the ball
// icon in their places, the gauge's fill order and redraw threshold, the dirty rectangle, and the failures.
#include "Screens/InfobarTestKit.h"

#include "Objects/ObjNode.h"
#include "QD3D/FatalAlertExpect.h"
#include "Terrain/Terrain.h"

#include <cmath>

using namespace InfobarKit;

namespace {

class InfobarImage : public InfobarFixture
{
};

//---------------------------------------------------------------------------------------------
// Health bar
//---------------------------------------------------------------------------------------------

// Columns 274..365 of the rows 50..56: red to e, a 2-pixel yellow marker while e + 2 < 364, black to 366.
void ExpectHealthColumns(int e)
{
	for (int y = 50; y <= 56; y++)
		for (int x = 274; x < 366; x++)
		{
			Pixel want = x < e ? kRed : (e + 2 < 364 && x < e + 2) ? kYellow : kBlack;
			ASSERT_EQ(ImagePixel(x, y), want) << "x " << x << " y " << y << " e " << e;
		}
	// Nothing outside the bar is touched.
	EXPECT_TRUE(ShowsBackground(274, 49, 92, 1));
	EXPECT_TRUE(ShowsBackground(274, 57, 92, 1));
	EXPECT_TRUE(ShowsBackground(273, 50, 1, 7));
	EXPECT_TRUE(ShowsBackground(366, 50, 1, 7));
}

TEST_F(InfobarImage, HealthBarColumnsAfterOneHitFromFullHealth)
{
	// Damage in single precision and the red end the bar must show.
	struct Case
	{
		float health;
		int e;
	};
	const Case cases[] = {
		{1.0f - 0.04f, 362}, {1.0f - 0.05f, 361}, {1.0f - 0.1f, 356}, {1.0f - 0.12f, 354}, {1.0f - 0.15f, 352},
		{1.0f - 0.2f, 347}, {1.0f - 0.25f, 343}, {1.0f - 0.3f, 338}, {1.0f - 0.4f, 329}, {1.0f - 0.5f, 320},
		{1.0f - 1.0f / 60.0f, 364}, {1.0f - 0.5f * 0.2f, 356}, {1.0f - 0.5f * 0.12f, 360},
		{1.0f, 366}, {0.0f, 274},
	};
	for (const Case& c : cases)
	{
		gPlayerInfo.health = c.health;
		EXPECT_EQ(HealthBarEnd(c.health), c.e) << c.health;
		Refresh(INFOBAR_UPDATE_HEALTH);
		ExpectHealthColumns(c.e);
	}
}

TEST_F(InfobarImage, HealthOutsideItsRangeStaysInTheGroove)
{
	gPlayerInfo.health = -0.3f;
	Refresh(INFOBAR_UPDATE_HEALTH);
	ExpectHealthColumns(274);
	gPlayerInfo.health = 1.7f;
	Refresh(INFOBAR_UPDATE_HEALTH);
	ExpectHealthColumns(366);
}

//---------------------------------------------------------------------------------------------
// Boss bar
//---------------------------------------------------------------------------------------------

// Frame 220..419 × 84..103 black; red 222 .. 218 + a - 1 on rows 86..101; the rest of the inside black.
void ExpectBossColumns(int a)
{
	for (int y = 84; y < 104; y++)
		for (int x = 220; x < 420; x++)
		{
			const bool inner = y >= 86 && y < 102;
			const Pixel want = inner && x >= 222 && x < 218 + a ? kBossRed : kBlack;
			ASSERT_EQ(ImagePixel(x, y), want) << "x " << x << " y " << y << " a " << a;
		}
	// (Columns 218-219 of the inner rows turn black once a < 2: the black inside starts at 218 + a.)
	EXPECT_EQ(ImagePixel(217, 90), kBottomBarColor);
	EXPECT_EQ(ImagePixel(420, 90), kBottomBarColor);
	EXPECT_EQ(ImagePixel(300, 83), kBottomBarColor);
	EXPECT_EQ(ImagePixel(300, 104), kBottomBarColor);
}

TEST_F(InfobarImage, BossBarColumnsByLevelAndHealth)
{
	ObjNode boss{};
	struct Case
	{
		int level;
		float health;   // < 0: no boss object yet
		int a;
	};
	const Case cases[] = {
		{4, -1, 200},    {4, 1.0f, 200},   {4, 1.0f - 0.02f, 196}, {4, 0.01f, 2}, {4, 0.0f, 0},
		{6, 7.0f, 200},  {6, 7.0f - 0.7f, 180},
		{9, 5.0f, 200},  {9, 5.0f - 0.6f, 176},   // 4.4 / 5 in single precision
		{9, -1, 200},
	};
	for (const Case& c : cases)
	{
		gLevelIndex = int16_t(c.level);
		boss.Health = c.health;
		SetInfobarBoss(c.health >= 0 ? &boss : nullptr);
		gInfobarBossBarShown = false;
		Refresh(INFOBAR_UPDATE_BOSS);
		EXPECT_TRUE(gInfobarBossBarShown);
		ExpectBossColumns(c.a);
	}
}

TEST_F(InfobarImage, BossBitDrawsNothingOffTheBossLevels)
{
	ObjNode boss{};
	boss.Health = 0.5f;
	SetInfobarBoss(&boss);
	for (int level : {0, 1, 2, 3, 5, 7, 8})
	{
		gLevelIndex = int16_t(level);
		MarkUploaded();
		Refresh(INFOBAR_UPDATE_BOSS);
		EXPECT_FALSE(gInfobarDirty) << level;
		EXPECT_FALSE(gInfobarBossBarShown) << level;
		EXPECT_LT(InfobarBossFraction(), 0.0f);
	}
	EXPECT_EQ(ImagePixel(300, 90), kBottomBarColor);
}

TEST_F(InfobarImage, BossPastFullHealthOrBrokenStaysInsideItsBox)
{
	ObjNode boss{};
	gLevelIndex = 6;
	SetInfobarBoss(&boss);
	boss.Health = 30.0f;
	Refresh(INFOBAR_UPDATE_BOSS);
	ExpectBossColumns(200);
	boss.Health = std::nanf("");
	Refresh(INFOBAR_UPDATE_BOSS);
	ExpectBossColumns(0);
}

//---------------------------------------------------------------------------------------------
// Lives, counters, lady bugs
//---------------------------------------------------------------------------------------------
TEST_F(InfobarImage, SpareLifeIconsCountLivesBeyondTheCurrentOne)
{
	for (int lives = 0; lives <= 6; lives++)
	{
		gPlayerInfo.lives = int16_t(lives);
		Refresh(INFOBAR_UPDATE_LIVES);
		for (int i = 0; i < 3; i++)
		{
			if (lives - 1 > i)
				EXPECT_TRUE(ShowsSprite(i, 11 + 42 * i, 0)) << lives;
			else
				EXPECT_TRUE(ShowsBackground(11 + 42 * i, 0, 40, 40)) << lives;
		}
	}
}

TEST_F(InfobarImage, CounterIconsShowOneToFourOrMoreAndEraseAtZero)
{
	for (int count : {1, 2, 3, 4, 7})
	{
		gPlayerInfo.collectibleB = int16_t(count);
		gLevelCounters.collectibleC = int16_t(count);
		Refresh(INFOBAR_UPDATE_COLLECTIBLE_B | INFOBAR_UPDATE_COLLECTIBLE_C);
		EXPECT_TRUE(ShowsSprite(2 + std::min(count, 4), 141, 0)) << count;
		EXPECT_TRUE(ShowsSprite(6 + std::min(count, 4), 196, 0)) << count;
	}
	gPlayerInfo.collectibleB = 0;
	gLevelCounters.collectibleC = 0;
	MarkUploaded();
	Refresh(INFOBAR_UPDATE_COLLECTIBLE_B | INFOBAR_UPDATE_COLLECTIBLE_C);
	EXPECT_TRUE(ShowsBackground(141, 0, 50, 44));
	EXPECT_TRUE(ShowsBackground(196, 0, 50, 44));
	// Erased with sprite 3's (and 7's) size: exactly those rectangles.
	EXPECT_EQ(gInfobarDirtyRect.left, 141);
	EXPECT_EQ(gInfobarDirtyRect.right, 246);
	EXPECT_EQ(gInfobarDirtyRect.bottom, 44);
}

TEST_F(InfobarImage, AddingCollectiblesSetsTheirBitsAndCountersStopAtTheirLimit)
{
	gInfobarUpdateBits = 0;
	AddCollectibleA();
	EXPECT_EQ(gInfobarUpdateBits, 0u);   // counter A is not shown
	AddCollectibleB();
	AddCollectibleC();
	AddLadyBugRescued();
	EXPECT_EQ(gInfobarUpdateBits,
		INFOBAR_UPDATE_COLLECTIBLE_B | INFOBAR_UPDATE_COLLECTIBLE_C | INFOBAR_UPDATE_LADYBUGS);
	EXPECT_EQ(gLevelCounters.collectibleA, 1);
	EXPECT_EQ(gPlayerInfo.collectibleB, 1);
	EXPECT_EQ(gLevelCounters.collectibleC, 1);
	EXPECT_EQ(gLevelCounters.ladyBugsRescued, 1);

	gLevelCounters.collectibleA = gLevelCounters.collectibleC = gLevelCounters.money = 32767;
	gPlayerInfo.collectibleB = 32767;
	AddCollectibleA();
	AddCollectibleB();
	AddCollectibleC();
	AddMoney();
	EXPECT_EQ(gLevelCounters.collectibleA, 32767);
	EXPECT_EQ(gPlayerInfo.collectibleB, 32767);
	EXPECT_EQ(gLevelCounters.collectibleC, 32767);
	EXPECT_EQ(gLevelCounters.money, 32767);
	EXPECT_TRUE(HaveMoney());
}

TEST_F(InfobarImage, LadyBugIconAndMarks)
{
	gLevelCounters.ladyBugsInLevel = 5;
	Refresh(INFOBAR_UPDATE_LADYBUGS);
	EXPECT_TRUE(ShowsSprite(11, 396, 0));
	EXPECT_TRUE(ShowsBackground(476, 7, 20, 20));

	for (int i = 0; i < 5; i++)
		AddLadyBugRescued();
	RefreshInfobar();
	EXPECT_TRUE(ShowsSprite(12, 396, 0));   // all rescued
	// Marks in pairs: even i on row 7, odd on row 30, 22 apart. Pixel (0, 0) of the mark is see-through
	// black, pixel (1, 0) is black with zero alpha and is drawn black.
	const int places[5][2] = {{476, 7}, {476, 30}, {498, 7}, {498, 30}, {520, 7}};
	for (const auto& p : places)
	{
		EXPECT_EQ(ImagePixel(p[0], p[1]), BackgroundAt(p[0], p[1]));
		EXPECT_EQ(ImagePixel(p[0] + 1, p[1]), (Pixel{0, 0, 0, 0}));
		EXPECT_EQ(ImagePixel(p[0] + 5, p[1] + 5), SpriteColor(13));
		EXPECT_EQ(ImagePixel(p[0] + 19, p[1] + 19), SpriteColor(13));
	}
	EXPECT_TRUE(ShowsBackground(520, 30, 20, 20));
}

TEST_F(InfobarImage, LevelCountersResetEachLevelButCounterB)
{
	TerrainItemEntry items[4] = {};
	items[0].type = 1;
	items[1].type = 2;
	items[2].type = 1;
	items[3].type = 1;
	TerrainItemEntry* master = items;
	TerrainItemEntry** savedList = gMapItemList;
	const int16_t savedCount = gNumMapItems;
	gMapItemList = &master;
	gNumMapItems = 4;

	GetKey(2);
	AddMoney();
	AddCollectibleA();
	AddCollectibleB();
	AddCollectibleC();
	AddLadyBugRescued();
	gInfobarBossBarShown = true;
	InitLevelCounters();

	EXPECT_EQ(gLevelCounters.ladyBugsInLevel, 3);
	EXPECT_FALSE(HaveKey(2));
	EXPECT_FALSE(HaveMoney());
	EXPECT_EQ(gLevelCounters.collectibleA, 0);
	EXPECT_EQ(gLevelCounters.collectibleC, 0);
	EXPECT_EQ(gLevelCounters.ladyBugsRescued, 0);
	EXPECT_EQ(gLevelCounters.lastGaugeValue, -1);
	EXPECT_FALSE(gInfobarBossBarShown);
	EXPECT_EQ(gPlayerInfo.collectibleB, 1);

	gMapItemList = savedList;
	gNumMapItems = savedCount;
}

//---------------------------------------------------------------------------------------------
// Slots and the ball icon
//---------------------------------------------------------------------------------------------
TEST_F(InfobarImage, PickupsTakeTheLeftSlotThenTheRightThenNone)
{
	EXPECT_TRUE(ShowsSprite(14, 320 - 30, 1));
	EXPECT_TRUE(ShowsSprite(15, 320, 1));

	gInfobarUpdateBits = 0;
	AddMoney();
	EXPECT_EQ(gInfobarUpdateBits, INFOBAR_UPDATE_FORM);
	for (int key = 0; key < 5; key++)
		GetKey(key);
	RefreshInfobar();
	EXPECT_TRUE(ShowsSprite(16, 320 - 30, 1));   // money first, left
	EXPECT_TRUE(ShowsSprite(19, 320, 1));        // key 0, right
	for (int key = 0; key < 5; key++)
		EXPECT_TRUE(HaveKey(key)) << key;          // keys 1-4 held without an icon

	UseKey(0);
	RefreshInfobar();
	EXPECT_FALSE(HaveKey(0));
	EXPECT_TRUE(ShowsSprite(15, 320, 1));
	UseKey(3);   // held without an icon: the slots stay as they are
	EXPECT_EQ(gInfobarLeftSlot, 16);
	EXPECT_EQ(gInfobarRightSlot, 15);

	AddMoney();   // the icons follow pickups: a second coin fills the right slot
	EXPECT_EQ(gLevelCounters.money, 2);
	EXPECT_EQ(gInfobarRightSlot, 17);
	SpendMoney();
	SpendMoney();
	RefreshInfobar();
	EXPECT_FALSE(HaveMoney());
	EXPECT_TRUE(ShowsSprite(14, 320 - 30, 1));
	EXPECT_TRUE(ShowsSprite(15, 320, 1));
}

TEST_F(InfobarImage, BallFormSwapsTheSlotIconsForTheBallIcon)
{
	GetKey(1);
	RefreshInfobar();
	EXPECT_TRUE(ShowsSprite(20, 320 - 30, 1));

	gPlayerIsBug = false;
	Refresh(INFOBAR_UPDATE_FORM);
	EXPECT_TRUE(gInfobarBallIconShown);
	EXPECT_TRUE(ShowsSprite(28, 307, 17));
	EXPECT_TRUE(ShowsBackground(320 - 30, 1, 66, 4));

	// A pickup as a ball changes no icon and sets no bit; turning back shows it.
	gInfobarUpdateBits = 0;
	AddMoney();
	EXPECT_EQ(gInfobarUpdateBits, 0u);
	Refresh(INFOBAR_UPDATE_BALLTIME);   // same gauge value: nothing at all
	EXPECT_TRUE(ShowsBackground(320, 1, 36, 4));

	gPlayerIsBug = true;
	Refresh(INFOBAR_UPDATE_FORM);
	EXPECT_FALSE(gInfobarBallIconShown);
	EXPECT_TRUE(ShowsBackground(307, 17, 26, 26));
	EXPECT_TRUE(ShowsSprite(20, 320 - 30, 1));
	EXPECT_TRUE(ShowsSprite(17, 320, 1));
}

//---------------------------------------------------------------------------------------------
// The gauge
//---------------------------------------------------------------------------------------------

// Every template pixel: green once lit, yellow in the 3-step band while 3 <= c <= 177, else black;
// transparent pixels keep the background.
void ExpectGauge(int c)
{
	for (int row = 0; row < kGaugeH; row++)
		for (int x = 0; x < kGaugeW; x++)
		{
			const int v = GaugeGrey(x, row);
			const int X = kGaugeLeft + x, Y = kGaugeTop + row;
			if (v == 0)
			{
				ASSERT_EQ(ImagePixel(X, Y), BackgroundAt(X, Y)) << x;
				continue;
			}
			const int t = v - 1;
			const Pixel want = t <= c ? kGreen : (c >= 3 && c <= 177 && t <= c + 3) ? kYellow : kBlack;
			ASSERT_EQ(ImagePixel(X, Y), want) << "c " << c << " x " << x << " v " << v;
		}
}

TEST_F(InfobarImage, GaugeLightsInGreyValueOrder)
{
	ExpectGauge(180);   // full at the start
	for (float ballTime : {0.0f, 2.0f / 180.0f, 0.02f, 0.25f, 0.5f, 0.75f, 178.0f / 180.0f, 0.999f})
	{
		gPlayerInfo.ballTime = ballTime;
		Refresh(INFOBAR_UPDATE_FORM);
		ExpectGauge(NitroGaugeValue(ballTime));
	}
	// No yellow band when nearly empty or nearly full.
	for (int c : {2, 178})
	{
		gPlayerInfo.ballTime = (float(c) + 0.5f) / 180.0f;
		Refresh(INFOBAR_UPDATE_FORM);
		ASSERT_EQ(NitroGaugeValue(gPlayerInfo.ballTime), c);
		for (int row = 0; row < kGaugeH; row++)
			for (int x = 0; x < kGaugeW; x++)
				EXPECT_NE(ImagePixel(kGaugeLeft + x, kGaugeTop + row), kYellow) << c;
	}
	// A negative ball time counts as empty and is set to 0.
	gPlayerInfo.ballTime = -0.2f;
	Refresh(INFOBAR_UPDATE_FORM);
	EXPECT_EQ(gPlayerInfo.ballTime, 0.0f);
	ExpectGauge(0);
}

TEST_F(InfobarImage, GaugeRedrawsOnlyOnAChangeOfTwoStepsUnlessTheFormChanged)
{
	gPlayerInfo.ballTime = 0.5f;
	Refresh(INFOBAR_UPDATE_FORM);
	EXPECT_EQ(gLevelCounters.lastGaugeValue, 90);

	MarkUploaded();
	gPlayerInfo.ballTime = 0.505f;   // still 90
	Refresh(INFOBAR_UPDATE_BALLTIME);
	EXPECT_FALSE(gInfobarDirty);
	Refresh(INFOBAR_UPDATE_FORM);
	EXPECT_TRUE(gInfobarDirty);

	MarkUploaded();
	gPlayerInfo.ballTime = 91.5f / 180.0f;   // one step
	Refresh(INFOBAR_UPDATE_BALLTIME);
	EXPECT_FALSE(gInfobarDirty);
	ExpectGauge(90);
	gPlayerInfo.ballTime = 92.5f / 180.0f;   // two steps from the last drawn value
	Refresh(INFOBAR_UPDATE_BALLTIME);
	EXPECT_TRUE(gInfobarDirty);
	ExpectGauge(92);
	EXPECT_EQ(gLevelCounters.lastGaugeValue, 92);
}

//---------------------------------------------------------------------------------------------
// Dirty rectangle
//---------------------------------------------------------------------------------------------
TEST_F(InfobarImage, DirtyRectangleCoversExactlyWhatChanged)
{
	MarkUploaded();
	RefreshInfobar();
	EXPECT_FALSE(gInfobarDirty);   // no bits: nothing to upload

	gPlayerInfo.health = 0.5f;
	Refresh(INFOBAR_UPDATE_HEALTH);
	ASSERT_TRUE(gInfobarDirty);
	EXPECT_EQ(gInfobarDirtyRect.top, 50);
	EXPECT_EQ(gInfobarDirtyRect.left, 274);
	EXPECT_EQ(gInfobarDirtyRect.bottom, 57);
	EXPECT_EQ(gInfobarDirtyRect.right, 366);

	// A second change before the upload: the union of both.
	gPlayerInfo.lives = 1;
	Refresh(INFOBAR_UPDATE_LIVES);
	EXPECT_EQ(gInfobarDirtyRect.top, 0);
	EXPECT_EQ(gInfobarDirtyRect.left, 11);
	EXPECT_EQ(gInfobarDirtyRect.bottom, 57);
	EXPECT_EQ(gInfobarDirtyRect.right, 366);

	// After the upload, a new rectangle starts from scratch.
	MarkUploaded();
	gPlayerInfo.ballTime = 0.1f;
	Refresh(INFOBAR_UPDATE_BALLTIME);
	EXPECT_EQ(gInfobarDirtyRect.top, 1);                // the slot icons are redrawn with the gauge
	EXPECT_EQ(gInfobarDirtyRect.left, 320 - 30);
	EXPECT_EQ(gInfobarDirtyRect.bottom, kGaugeTop + kGaugeH);
	EXPECT_EQ(gInfobarDirtyRect.right, 356);
}

TEST_F(InfobarImage, FillWritesTheColourBytesInOrder)
{
	FillInfobarRect(100, 500, 102, 503, 0x11223344u);
	EXPECT_EQ(ImagePixel(500, 100), (Pixel{0x11, 0x22, 0x33, 0x44}));
	EXPECT_EQ(ImagePixel(502, 101), (Pixel{0x11, 0x22, 0x33, 0x44}));
	EXPECT_EQ(ImagePixel(503, 101), kBottomBarColor);
	EXPECT_EQ(ImagePixel(502, 102), kBottomBarColor);
}

//---------------------------------------------------------------------------------------------
// Failures
//---------------------------------------------------------------------------------------------
TEST_F(InfobarImage, MisuseIsFatal)
{
	EXPECT_TRUE(FatalAssertion([] { GetKey(5); }, "illegal key ID#"));
	EXPECT_TRUE(FatalAssertion([] { UseKey(-1); }, "illegal key ID#"));
	EXPECT_TRUE(FatalAssertion([] { DrawSprite(31, 0, 0); }, "illegal sprite #"));
	EXPECT_TRUE(FatalAssertion([] { GetSpriteWidth(-1); }, "illegal sprite #"));
	EXPECT_TRUE(FatalAssertion([] { DrawSprite(13, 1010, 0); },
		"out <= gInfobarTexture + INFOBAR_TEXTURE_WIDTH * INFOBAR_TEXTURE_HEIGHT"));
	EXPECT_TRUE(FatalAssertion([] { DrawSprite(13, 0, 120); },
		"out <= gInfobarTexture + INFOBAR_TEXTURE_WIDTH * INFOBAR_TEXTURE_HEIGHT"));
	EXPECT_TRUE(FatalAssertion([] { EraseSprite(13, -1, 0); }, "out >= gInfobarTexture"));
	// Erasing below the top bar would read past the background.
	EXPECT_TRUE(FatalAssertion([] { EraseSprite(13, 0, 50); }, "top-bar background covers the erased area"));

	FreeInfobar();
	DisposeInfobarArt();
	EXPECT_TRUE(FatalAssertion([] { InitInfobarImage(); }, "gInfobarArtLoaded"));
	EXPECT_TRUE(FatalAssertion([] { GetSpriteWidth(0); }, "gInfobarArtLoaded"));
}

class InfobarArtFiles : public InfobarFixture
{
protected:
	void WriteGauge(int w, int h, const std::vector<uint8_t>& grey, uint8_t type, uint8_t bpp)
	{
		std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
		for (size_t i = 0; i < grey.size(); i++)
			rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey[i];
		WriteTGAFile((root / "Images" / "Infobar" / "NitroGauge.tga").string(),
			TgaFromRGBA(uint16_t(w), uint16_t(h), rgba.data(), type, bpp));
	}

	static void Reload()
	{
		FreeInfobar();
		DisposeInfobarArt();
		LoadSpriteResources();
	}
};

TEST_F(InfobarArtFiles, SkipTableHoldsTheTransparentRunsOfEachRow)
{
	for (int row = 0; row < kGaugeH; row++)
	{
		const uint32_t* skips = gNitroGauge.skips + row * gNitroGaugeMaxSkipsPerRow;
		EXPECT_EQ(skips[0], 5u);
		EXPECT_EQ(skips[1], 5u);
		EXPECT_EQ(skips[2], 0u);
	}
	EXPECT_EQ(gNitroGauge.left, 300);
	EXPECT_EQ(gNitroGauge.right, 340);
	EXPECT_EQ(gNitroGauge.top, 6);
	EXPECT_EQ(gNitroGauge.bottom, 16);

	// Eight runs in a row are fine (including one at each end); a ninth is fatal.
	std::vector<uint8_t> eight = {0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 0};
	WriteGauge(16, 1, eight, TGA_IMAGETYPE_RAW_GRAYSCALE, 8);
	Reload();
	EXPECT_EQ(gNitroGauge.skips[7], 2u);

	std::vector<uint8_t> nine = {0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0};
	WriteGauge(17, 1, nine, TGA_IMAGETYPE_RAW_GRAYSCALE, 8);
	EXPECT_TRUE(FatalAssertion([] { Reload(); }, "skipsThisRow < gNitroGaugeMaxSkipsPerRow"));
}

TEST_F(InfobarArtFiles, BrokenArtIsFatal)
{
	std::vector<uint8_t> grey(16 * 2, 7);
	WriteGauge(16, 2, grey, TGA_IMAGETYPE_RAW_RGB, 24);
	EXPECT_TRUE(FatalAssertion([] { Reload(); }, "tga.imageType == TGA_IMAGETYPE_RAW_GRAYSCALE"));

	std::filesystem::remove(root / "Images" / "Infobar" / "NitroGauge.tga");
	EXPECT_TRUE(FatalAssertion([] { Reload(); }, "err == noErr"));

	std::vector<uint8_t> wide(700, 9);
	WriteGauge(700, 1, wide, TGA_IMAGETYPE_RAW_GRAYSCALE, 8);
	EXPECT_TRUE(FatalAssertion([] { Reload(); },
		"g.left >= 0 && g.right <= INFOBAR_TEXTURE_WIDTH && g.bottom <= INFOBAR_TEXTURE_HEIGHT"));

	std::filesystem::remove(root / "Images" / "Infobar" / "140.tga");
	EXPECT_TRUE(FatalAssertion([] { Reload(); }, "!err"));
	DisposeInfobarArt();
}

TEST_F(InfobarArtFiles, TheGaugeTemplateIsLoadedOnce)
{
	EXPECT_TRUE(gInfobarArtLoaded);
	LoadSpriteResources();   // already loaded: nothing happens
	EXPECT_TRUE(gInfobarArtLoaded);
	EXPECT_EQ(GetSpriteWidth(29), 640);
	EXPECT_EQ(GetSpriteWidth(28), 26);
}

}  // namespace
