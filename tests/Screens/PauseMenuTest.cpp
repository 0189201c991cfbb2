// The pause menu over a level: the music and effects wait while it is open and go on after it, its
// picture shows the highlighted entry over the frozen scene (and hides while the scene is looked at),
// and the mouse is read in the same logical screen the picture is drawn in.
#include "Audio/Mixer.h"
#include "Audio/Sound.h"
#include "Audio/SoundManager.h"
#include "Persistence/Prefs.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "Screens/PauseMenu.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const RGBA8 kBlue = {0, 0, 255, 255};

class PauseMenuTest : public testing::Test
{
protected:
	ViewSetup* view = nullptr;
	void (*savedPresent)() = nullptr;

	void SetUp() override
	{
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		Mirel::InitToolboxLayer();
		gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Skeletons");
		gMusicPaused = false;
		ASSERT_EQ(InitSoundChannels(), Mirel::noErr);
		gPrefs.force4x3 = 0;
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
	}

	void TearDown() override
	{
		if (PauseMenu_IsOpen())
			PauseMenu_Close();
		if (view)
			QD3D_DisposeWindowSetup(&view);
		if (savedPresent)
			gPresentFrame = savedPresent;
		StopSong();
		DisposeAllSoundBanks();
		Mirel::ShutdownToolboxLayer();
	}

	RGBA8 DrawAndRead(int x, int y)
	{
		QD3D_DrawScene(view, PauseMenu_DrawLevel);
		return GLTestWindow::ReadPixel(x, y);
	}

	static int MusicState() { return Mirel::GetSndChannelSettings(GetMusicSndChannel()).state; }
	static int EffectState(int16_t c) { return Mirel::GetSndChannelSettings(GetEffectSndChannel(c)).state; }
};

}  // namespace

TEST_F(PauseMenuTest, MusicAndEffectsWaitWhileTheMenuIsOpenAndGoOnAfterIt)
{
	LoadSoundBank(SOUND_BANK_MAIN);
	PlaySong(SONG_MENU, true);
	const int16_t effect = PlayEffect(EFFECT_CHECKPOINT);
	ASSERT_GE(effect, 0);
	const bool effectWasPlaying = EffectState(effect) == cmixer::CM_STATE_PLAYING;
	ASSERT_EQ(MusicState(), cmixer::CM_STATE_PLAYING);

	PauseMenu_Open();
	EXPECT_EQ(MusicState(), cmixer::CM_STATE_PAUSED);
	if (effectWasPlaying)
	{
		EXPECT_EQ(EffectState(effect), cmixer::CM_STATE_PAUSED);
	}

	PauseMenu_Close();
	EXPECT_EQ(MusicState(), cmixer::CM_STATE_PLAYING);
	if (effectWasPlaying)
	{
		EXPECT_EQ(EffectState(effect), cmixer::CM_STATE_PLAYING);
	}

	// Music the player switched off stays off after the menu.
	ToggleMusicPause();
	PauseMenu_Open();
	PauseMenu_Close();
	EXPECT_EQ(MusicState(), cmixer::CM_STATE_PAUSED);
}

TEST_F(PauseMenuTest, ThePictureOfTheHighlightedEntryLiesOverTheLevel)
{
	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();
	EXPECT_TRUE(GLTestWindow::Near(DrawAndRead(W / 2, H / 2), kBlue));

	PauseMenu_Open();
	GLuint textures[NUM_PAUSE_TEXTURES];
	for (int i = 0; i < NUM_PAUSE_TEXTURES; i++)
	{
		textures[i] = PauseMenu_EntryTexture(i);
		EXPECT_NE(textures[i], 0u);
		for (int j = 0; j < i; j++)
			EXPECT_NE(textures[i], textures[j]);
	}
	EXPECT_EQ(PauseMenu_ShownTexture(), textures[PAUSE_RESUME]);
	EXPECT_FALSE(GLTestWindow::Near(DrawAndRead(W / 2, H / 2), kBlue));
	EXPECT_TRUE(GLTestWindow::Near(DrawAndRead(2, 2), kBlue));   // the picture is 0.4 of the width

	PauseMenu_Show(PAUSE_QUIT, 1);
	EXPECT_EQ(PauseMenu_ShownTexture(), textures[PAUSE_QUIT]);

	PauseMenu_Show(PAUSE_QUIT, -30);   // a camera key hides the picture
	EXPECT_TRUE(GLTestWindow::Near(DrawAndRead(W / 2, H / 2), kBlue));

	EXPECT_TRUE(FatalAssertion([] { PauseMenu_Open(); }, "Pause quad already created!"));

	PauseMenu_Close();
	EXPECT_FALSE(PauseMenu_IsOpen());
	EXPECT_EQ(PauseMenu_ShownTexture(), 0u);
	EXPECT_TRUE(GLTestWindow::Near(DrawAndRead(W / 2, H / 2), kBlue));
}

TEST(PauseMenuLayout, TheMouseIsReadInTheLogicalScreen)
{
	struct Case
	{
		int w, h;
		bool force4x3;
		PauseScreenRect rect;
	};
	const Case cases[] = {
		{1280, 720, false, {0, 0, 1280, 720}},
		{1280, 720, true, {160, 0, 960, 720}},
		{640, 720, true, {0, 120, 640, 480}},
	};
	for (const Case& c : cases)
	{
		const PauseScreenRect r = PauseMenu_ScreenRect(c.w, c.h, c.force4x3);
		EXPECT_FLOAT_EQ(r.x, c.rect.x);
		EXPECT_FLOAT_EQ(r.y, c.rect.y);
		EXPECT_FLOAT_EQ(r.width, c.rect.width);
		EXPECT_FLOAT_EQ(r.height, c.rect.height);
	}

	// On a 4:3 screen inside a wide window the first entry lies just below the rect's centre.
	const PauseScreenRect r = PauseMenu_ScreenRect(1280, 720, true);
	float x, y;
	PauseMenu_WindowToUnit(r, 640, 360, &x, &y);
	EXPECT_NEAR(x, 0, 1e-5);
	EXPECT_NEAR(y, 0, 1e-5);
	PauseMenu_WindowToUnit(r, 640, 360 + 0.02f * 360, &x, &y);
	EXPECT_EQ(PauseEntryAt(x, y), PAUSE_RESUME);
	PauseMenu_WindowToUnit(r, 160 - 10, 360 + 0.02f * 360, &x, &y);   // in the side bar
	EXPECT_EQ(PauseEntryAt(x, y), PAUSE_NONE);
	PauseMenu_WindowToUnit(r, 160, 0, &x, &y);
	EXPECT_NEAR(x, -4.0f / 3.0f, 1e-5);
	EXPECT_NEAR(y, 1, 1e-5);
}
