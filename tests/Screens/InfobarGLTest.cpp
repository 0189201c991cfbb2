// The infobar in a real window (software GL under Xvfb, 640 x 480 so that the logical screen maps 1:1 to
// pixels): one sub-image upload per frame of exactly the dirty rectangle, none without a change, the top quad
// and the bottom quad per the bottom-bar preference and the boss bar.
#include "Screens/InfobarTestKit.h"

#include "Objects/ObjNode.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "support/GLTestWindow.h"

using namespace InfobarKit;
using GLTestWindow::Near;
using GLTestWindow::ReadPixel;

namespace {

RGBA8 AsRGBA8(Pixel p) { return RGBA8{p.r, p.g, p.b, p.a}; }
const RGBA8 kClear = {0, 0, 255, 255};

class InfobarOnScreen : public InfobarFixture
{
protected:
	void SetUp() override
	{
		if (!GLTestWindow::Acquire(640, 480))
			GTEST_SKIP() << "no GL window";
		// The view loads the game's own textures from the built content; the infobar art comes from the kit.
		Mirel::InitToolboxLayer();
		gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Skeletons");
		savedPrefs = gPrefs;
		gPrefs.force4x3 = 0;
		gPrefs.bottomBar = 0;
		gFadeFactor = 1;
		savedPresent = gPresentFrame;
		gPresentFrame = [] {};   // keep each frame in the back buffer for reading

		ViewDef def;
		QD3D_DefaultViewDef(&def);
		def.clearColor[0] = 0;
		def.clearColor[1] = 0;
		def.clearColor[2] = 1;
		def.useFog = false;
		QD3D_SetupWindow(&def, &view);
		InfobarFixture::SetUp();
	}

	void TearDown() override
	{
		if (!view)
			return;
		QD3D_DisposeWindowSetup(&view);
		gPresentFrame = savedPresent;
		gPrefs = savedPrefs;
		InfobarFixture::TearDown();
	}

	// One frame; returns the uploads it made.
	uint32_t Frame()
	{
		const uint32_t before = gInfobarUploadStats.uploads;
		RefreshInfobar();
		QD3D_DrawScene(view, nullptr);
		return gInfobarUploadStats.uploads - before;
	}

	ViewSetup* view = nullptr;
	void (*savedPresent)() = nullptr;
	PrefsType savedPrefs{};
};

TEST_F(InfobarOnScreen, OneUploadOfTheDirtyRectanglePerFrame)
{
	InitInfobar();
	ASSERT_NE(gInfobarTextureName, 0u);
	EXPECT_EQ(Frame(), 1u);
	EXPECT_FALSE(gInfobarDirty);
	EXPECT_TRUE(Near(ReadPixel(20, 20), AsRGBA8(SpriteColor(0))));
	EXPECT_TRUE(Near(ReadPixel(62, 20), AsRGBA8(SpriteColor(1))));
	EXPECT_TRUE(Near(ReadPixel(104, 20), AsRGBA8(BackgroundAt(104, 20))));   // 3 lives: two spare icons
	EXPECT_TRUE(Near(ReadPixel(300, 53), AsRGBA8(kRed)));
	EXPECT_TRUE(Near(ReadPixel(365, 53), AsRGBA8(kRed)));
	EXPECT_TRUE(Near(ReadPixel(600, 30), AsRGBA8(BackgroundAt(600, 30))));
	// Bottom bar hidden and no boss on this level: the 3D pane's clear colour shows below.
	EXPECT_TRUE(Near(ReadPixel(300, 450), kClear));
	EXPECT_TRUE(Near(ReadPixel(20, 470), kClear));

	// Nothing changed: no upload.
	const uint64_t bytes = gInfobarUploadStats.bytes;
	EXPECT_EQ(Frame(), 0u);
	EXPECT_EQ(gInfobarUploadStats.bytes, bytes);

	// A health change uploads exactly the bar, 7 rows x 92 pixels; two changes in one frame, one upload.
	gPlayerInfo.health = 0.5f;
	gInfobarUpdateBits |= INFOBAR_UPDATE_HEALTH;
	EXPECT_EQ(Frame(), 1u);
	EXPECT_EQ(gInfobarUploadStats.bytes - bytes, 7u * 92u * 4u);
	EXPECT_TRUE(Near(ReadPixel(319, 53), AsRGBA8(kRed)));
	EXPECT_TRUE(Near(ReadPixel(320, 53), AsRGBA8(kYellow)));
	EXPECT_TRUE(Near(ReadPixel(321, 53), AsRGBA8(kYellow)));
	EXPECT_TRUE(Near(ReadPixel(340, 53), AsRGBA8(kBlack)));

	gPlayerInfo.health = 0.25f;
	gPlayerInfo.lives = 1;
	gInfobarUpdateBits |= INFOBAR_UPDATE_HEALTH | INFOBAR_UPDATE_LIVES;
	EXPECT_EQ(Frame(), 1u);
	EXPECT_TRUE(Near(ReadPixel(20, 20), AsRGBA8(BackgroundAt(20, 20))));
	EXPECT_TRUE(Near(ReadPixel(300, 53), AsRGBA8(kBlack)));

	// Between levels there is nothing to upload or draw.
	FreeInfobar();
	EXPECT_EQ(Frame(), 0u);
	EXPECT_TRUE(Near(ReadPixel(20, 20), kClear));
}

TEST_F(InfobarOnScreen, BottomBarFollowsThePreference)
{
	gPrefs.bottomBar = 1;
	InitInfobar();
	Frame();
	EXPECT_TRUE(Near(ReadPixel(20, 430), AsRGBA8(kBottomBarColor)));
	EXPECT_TRUE(Near(ReadPixel(600, 470), AsRGBA8(kBottomBarColor)));

	// The quad's shape was fixed when the infobar was made; hiding the bar later hides the quad.
	gPrefs.bottomBar = 0;
	Frame();
	EXPECT_TRUE(Near(ReadPixel(20, 430), kClear));
}

TEST_F(InfobarOnScreen, HiddenBottomBarShowsTheBossBarOnceDrawn)
{
	gLevelIndex = 6;
	ObjNode queen{};
	queen.Health = 3.5f;
	InitLevelCounters();
	SetInfobarBoss(&queen);   // the boss is made after the level's counters are set up
	InitInfobar();
	gInfobarUpdateBits = 0;
	gInfobarBossBarShown = false;   // as if the level had started before any boss bit
	Frame();
	EXPECT_TRUE(Near(ReadPixel(300, 450), kClear));

	gInfobarUpdateBits |= INFOBAR_UPDATE_BOSS;
	Frame();
	// The boss-bar quad covers only (220, 440)-(420, 460): red up to 218 + 100, black after.
	EXPECT_TRUE(Near(ReadPixel(260, 450), AsRGBA8(kBossRed)));
	EXPECT_TRUE(Near(ReadPixel(360, 450), AsRGBA8(kBlack)));
	EXPECT_TRUE(Near(ReadPixel(215, 450), kClear));
	EXPECT_TRUE(Near(ReadPixel(300, 465), kClear));
}

}  // namespace
