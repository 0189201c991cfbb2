// Particle groups in a real window with the generated content: the eight textures load clamped and are
// freed again, a glowing particle lights the pixels around it additively and nothing else, the splash
// makes its drops and always plays its sound, and full pools move and draw frame after frame without a
// single heap allocation.
#include "Items/Particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Audio/Sound.h"
#include "Objects/ObjectNodes.h"
#include "Objects/Pool.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "System/StartUp.h"
#include "Terrain/SuperTileTestKit.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "support/GLTestWindow.h"

#include "support/AllocationCounting.h"

namespace {

using GLTestWindow::Near;
using GLTestWindow::ReadPixel;

// Passed to QD3D_DrawScene as the draw callback, so the frame holds nothing but the particle
// groups; the ViewSetup argument is not used.
void DrawParticlesOnly(ViewSetup*)
{
	DrawParticleGroup();
}

class ParticleWindow : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Without a GL context the test is skipped rather than failed. TearDown still runs after a
		// skip, which is why it checks view and savedPresent before using them.
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		Mirel::InitToolboxLayer();
		// Points the data folder at the build's generated images, where InitParticleGroups loads
		// the particle textures from.
		gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Images");
		DeleteAllObjNodes();
		InitObjectList();
		savedPresent = gPresentFrame;
		gPresentFrame = [] {};   // keep the frame in the back buffer for reading
		gFadeFactor = 1;

		ViewDef def;
		QD3D_DefaultViewDef(&def);
		// An opaque black clear means any lit pixel can only come from a particle. The glow test
		// checks a corner against exactly {0, 0, 0, 255}.
		for (float& c : def.clearColor)
			c = 0;
		def.clearColor[3] = 1;
		// The camera sits on the z axis looking at the origin, so a particle at the origin lands
		// on the window's centre pixel.
		def.cameraFrom = Point3D{0, 0, 600};
		def.cameraTo = Point3D{0, 0, 0};
		def.useFog = false;
		QD3D_SetupWindow(&def, &view);
		// Runs after QD3D_SetupWindow, so a GL context exists when the textures are created.
		InitParticleGroups();
	}
	void TearDown() override
	{
		// Groups and textures are freed first, then the window setup is disposed. Freeing twice is
		// harmless: a test may already have called FreeParticleGroups.
		FreeParticleGroups();
		if (view)
			QD3D_DisposeWindowSetup(&view);
		if (savedPresent)
			gPresentFrame = savedPresent;
		DeleteAllObjNodes();
	}

	ViewSetup* view = nullptr;
	void (*savedPresent)() = nullptr;
};

TEST_F(ParticleWindow, TheEightTexturesLoadClampedAndAreFreed)
{
	// Each texture must not repeat in either direction. This is checked on the texture bound
	// through Render_UseTexture.
	ASSERT_TRUE(gParticleTexturesLoaded);
	GLuint names[NUM_PARTICLE_TEXTURES];
	for (int i = 0; i < NUM_PARTICLE_TEXTURES; i++) {
		names[i] = gParticleTextureNames[i];
		ASSERT_NE(names[i], 0u) << i;
		Render_UseTexture(names[i]);
		GLint wrapS = 0, wrapT = 0;
		glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
		glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
		EXPECT_NE(wrapS, GL_REPEAT) << i;
		EXPECT_NE(wrapT, GL_REPEAT) << i;
	}
	Render_UseTexture(0);

	// The last argument is the image index. The group's mesh must use that texture's GL name. The
	// low byte of a group id indexes gParticleGroups.
	const int32_t id = NewParticleGroup(PARTICLE_TYPE_PLAIN, 0, 0, 0, 10, 0, 0, 5);
	EXPECT_EQ(gParticleGroups[id & 0xFF].mesh->glTextureName, names[5]);

	// Once the textures are loaded, a second init keeps the same GL names and does not reload
	// them.
	InitParticleGroups();   // a second call loads nothing more
	EXPECT_EQ(gParticleTextureNames[0], names[0]);

	// Freeing deletes every GL texture, zeroes the names and clears the loaded flag.
	FreeParticleGroups();
	for (int i = 0; i < NUM_PARTICLE_TEXTURES; i++) {
		EXPECT_EQ(gParticleTextureNames[i], 0u);
		EXPECT_FALSE(glIsTexture(names[i])) << i;
	}
	EXPECT_FALSE(gParticleTexturesLoaded);
}

TEST_F(ParticleWindow, AGlowingParticleLightsItsSpotAdditively)
{
	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();
	// A group of size 60 using image 3, with no gravity, magnet, size loss or alpha loss.
	const int32_t id = NewParticleGroup(PARTICLE_TYPE_PLAIN, 0, 0, 0, 60, 0, 0, 3);   // a white radial glow
	const Point3D centre = {0, 0, 0};
	const Vector3D still = {0, 0, 0};
	// AddParticleToGroup returns false when it accepts the particle and true when it refuses it.
	ASSERT_FALSE(AddParticleToGroup(id, &centre, &still, 1, 1));
	QD3D_DrawScene(view, DrawParticlesOnly);
	const RGBA8 once = ReadPixel(W / 2, H / 2);
	// The centre's channels must sum to more than 180, that is, an average above 60 per channel.
	EXPECT_GT(once.r + once.g + once.b, 3 * 60);
	EXPECT_TRUE(Near(ReadPixel(4, 4), RGBA8{0, 0, 0, 255}, 2));
	// One queued mesh with two triangles is one quad for the single particle.
	EXPECT_EQ(gRenderStats.meshesQueued, 1);
	EXPECT_EQ(gRenderStats.trianglesQueued, 2);

	// A second particle on the same spot adds its light (until the channel saturates).
	ASSERT_FALSE(AddParticleToGroup(id, &centre, &still, 1, 1));
	QD3D_DrawScene(view, DrawParticlesOnly);
	const RGBA8 twice = ReadPixel(W / 2, H / 2);
	EXPECT_GE(twice.r + twice.g + twice.b, once.r + once.g + once.b);
	// Either red was already at 255 or the second quad raised it. That holds only if blending adds
	// light instead of replacing it.
	EXPECT_TRUE(twice.r == 255 || twice.r > once.r);
}

TEST_F(ParticleWindow, TheSplashMakesItsDropsAndAlwaysPlaysItsSound)
{
	ASSERT_EQ(InitSoundChannels(), Mirel::noErr);
	LoadSoundBank(SOUND_BANK_MAIN);
	// Counts the effect channels now playing EFFECT_SPLASH. It is used to show that each
	// SpawnSplash call starts its sound.
	auto splashesPlaying = [] {
		int n = 0;
		for (int c = 0; c < GetEffectChannelCount(); c++)
			n += GetEffectChannelInfo(c).effectNum == EFFECT_SPLASH;
		return n;
	};

	// At fourth argument 1 the splash makes one group of 30 drops. The fifth argument shows up as
	// the sound's volume factor of 4.
	SpawnSplash(100, 50, -200, 1, 4);
	ASSERT_EQ(gParticleGroupPool->allocated, 1);
	const ParticleGroupRecord& g = gParticleGroups[Pool_First(gParticleGroupPool)];
	EXPECT_EQ(g.pool->allocated, 30);
	EXPECT_EQ(g.gravityPull, 800);
	EXPECT_EQ(g.particleSize, 40);
	EXPECT_FLOAT_EQ(g.sizeLoss, -0.6f);
	EXPECT_EQ(g.mesh->glTextureName, gParticleTextureNames[2]);
	for (int p = Pool_First(g.pool); p >= 0; p = Pool_Next(g.pool, p)) {
		// Each drop starts within 65 of the splash's x and exactly at its y. It rises at 500 to
		// 800 units per second and has a size factor of 1 to 2.
		EXPECT_LE(std::fabs(g.pos[p].x - 100), 65);
		EXPECT_EQ(g.pos[p].y, 50);
		EXPECT_GE(g.vel[p].y, 500);
		EXPECT_LE(g.vel[p].y, 800);
		EXPECT_GE(g.sizeFactor[p], 1);
		EXPECT_LE(g.sizeFactor[p], 2);
	}
	EXPECT_EQ(splashesPlaying(), 1);
	for (int c = 0; c < GetEffectChannelCount(); c++) {
		if (GetEffectChannelInfo(c).effectNum == EFFECT_SPLASH) {
			EXPECT_EQ(GetEffectChannelInfo(c).volumeFactor, 4);
		}
	}

	// Too small for a single drop, and with every group taken: no drops, but the sound all the same.
	SpawnSplash(0, 0, 0, 1.0f / 31, 1);
	EXPECT_EQ(splashesPlaying(), 2);
	// Takes every free group slot: NewParticleGroup returns -1 once the pool is full. The next
	// splash then has no group to put drops in.
	while (NewParticleGroup(0, 0, 0, 0, 1, 0, 0, 0) != -1) {}
	const int liveBefore = g.pool->allocated;
	SpawnSplash(0, 0, 0, 1, 1);
	EXPECT_EQ(splashesPlaying(), 3);
	// The full pool left the splash group from the first call untouched.
	EXPECT_EQ(g.pool->allocated, liveBefore);

	StopAllEffectChannels();
	DisposeAllSoundBanks();
}

TEST_F(ParticleWindow, FullPoolsMoveAndDrawWithoutAllocating)
{
#if !VERDIL_COUNT_ALLOCATIONS
	// The allocation counter is compiled out in this build, so there is nothing to measure.
	GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
	// The floor repeats heights 0, 20 and 40 under a flat ceiling at 400. Bouncing particles are
	// caught between the two.
	TestPlayfield map(20, 20, true);
	map.SetHeights(TERRAIN_LAYER_FLOOR, [](int r, int c) { return 20.0f * ((r + c) % 3); });
	map.SetHeights(TERRAIN_LAYER_CEILING, [](int, int) { return 400.0f; });
	NewObjectParams def{};
	def.Category = EVENT_GENRE;
	def.Slot = 100;
	def.Scale = 1;
	def.Coord = {1600, 100, 1600};
	gPlayerNode = MakeNewObject(&def);
	AllocateCollisionBoxMemory(gPlayerNode, 1);
	gPlayerNode->CollisionBoxes[0] = {1550, 1650, 1650, 1550, 150, 50};
	gParticleHurtPlayer = [](ObjNode*, float, bool, bool, bool, float) {};
	const Point3D eye = {1600, 300, 2600};
	QD3D_SetCameraPositionAndTarget(view, &eye, &def.Coord);

	// 45 plain groups with every flag, 5 magnet groups; particles bounce between floor and ceiling for ever.
	for (int g = 0; g < PARTICLE_GROUP_POOL; g++) {
		const uint8_t type = g < 5 ? PARTICLE_TYPE_MAGNET : PARTICLE_TYPE_PLAIN;
		// Gravity 500, magnet 3000 and size 8, with no size or alpha loss. No particle ever dies,
		// so the pools stay full for the whole count.
		const int32_t id = NewParticleGroup(type, PFLAG_BOUNCE | PFLAG_CEILING | PFLAG_HURTPLAYER, 500, 3000, 8, 0,
			0, uint8_t(g % NUM_PARTICLE_TEXTURES));
		for (int p = 0; p < PARTICLES_PER_GROUP; p++) {
			const Point3D where = {1200 + 4.0f * p, 100 + float(g), 1200 + 16.0f * g};
			const Vector3D delta = {float(p % 7) * 10 - 30, 200, float(p % 5) * 10 - 20};
			ASSERT_FALSE(AddParticleToGroup(id, &where, &delta, 1, 1));
		}
	}
	auto frame = [&] {
		MoveParticleGroups();
		ParticleHitObject(gPlayerNode, PFLAG_HURTENEMY);
		QD3D_DrawScene(view, DrawParticlesOnly);
	};
	// Warm-up frames run before counting starts, so any allocation made on first use is not
	// counted.
	for (int i = 0; i < 3; i++)
		frame();

	gAllocations = 0;
	tCounting = true;
	for (int i = 0; i < 100; i++)
		frame();
	tCounting = false;
	EXPECT_EQ(gAllocations.load(), 0);
	// All groups are still alive after 100 frames, so the zero count covers full pools.
	EXPECT_EQ(gParticleGroupPool->allocated, PARTICLE_GROUP_POOL);
	EXPECT_GT(gRenderStats.meshesQueued, 0);

	gParticleHurtPlayer = HurtPlayer;
	gPlayerNode = nullptr;
#endif
}

}  // namespace
