// The choreography of the level intros and the win and lose scenes, stepped without a window: which
// creatures and models each scene makes, how they move, and when each script ends.
#include "Items/Particles.h"
#include "Screens/LevelIntro.h"
#include "Screens/SceneActors.h"
#include "Screens/ScreenFramework.h"
#include "Screens/WinLose.h"
#include "Skeleton/SkeletonDef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One frame at 60 fps. Every script here is stepped in these fixed steps, so the expected times
// can be off by up to a frame and tolerances are given in frames.
constexpr float kStep = 1.0f / 60.0f;

// Returns the live items of one kind in the order they lie in gScreenItems. The tests rely on that
// order to pair the i-th creature with the i-th model and to check letters left to right.
std::vector<const ScreenItem*> ItemsOfKind(uint8_t kind)
{
	std::vector<const ScreenItem*> out;
	for (const ScreenItem& item : gScreenItems)
		if (item.used && item.kind == kind)
			out.push_back(&item);
	return out;
}

// Steps a level's intro to its end; returns the seconds it ran.
float RunIntro(int level)
{
	LevelIntro_BeginScript(level);
	float t = 0;
	// Gives up after 3600 frames, a minute of script time, and returns -1, which then fails the
	// EXPECT_NEAR against LevelIntroSeconds.
	for (int frame = 0; frame < 60 * 60; frame++)
	{
		t += kStep;
		// t grows before the step, so a script that ends on its first step reports one frame, not
		// zero.
		if (LevelIntro_StepScript(kStep))
			return t;
	}
	return -1;
}

// Resets both before and after each test, clearing scene actors and cues first and then screen
// items, so nothing from one test shows up in the counts of the next.
class SceneScripts : public testing::Test
{
protected:
	void SetUp() override { Reset(); }
	void TearDown() override { Reset(); }
	static void Reset()
	{
		Scene_Reset();
		Screen_DeleteAllItems();
	}
};

}  // namespace

TEST_F(SceneScripts, EveryIntroMakesItsCreatureAndModelsAndEndsOnTime)
{
	// Level, creature, models, and whether the models end at rest in a row on the ground.
	struct Case
	{
		int level;
		int creature;
		int creatures;
		int models;
		bool restInARow;
	};
	// A creature of -1 with a count of 0 marks intros that make no skeleton. Level 9 is the only
	// one with seven models.
	const Case cases[] = {
		{0, SKELETON_TYPE_ANT, 6, 6, false},   {1, SKELETON_TYPE_BOXERFLY, 1, 6, true},
		{2, SKELETON_TYPE_PONDFISH, 1, 6, true}, {3, SKELETON_TYPE_FOOT, 1, 6, false},
		{4, SKELETON_TYPE_DRAGONFLY, 1, 6, false}, {5, SKELETON_TYPE_FLYINGBEE, 1, 6, true},
		{6, -1, 0, 6, true}, {7, SKELETON_TYPE_WINGEDFIREANT, 1, 6, true},
		{8, -1, 0, 6, true}, {9, -1, 0, 7, true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.level);
		// All cases share one fixture, so the reset is repeated per case; without it the previous
		// level's items would inflate the counts.
		Reset();
		EXPECT_EQ(LevelIntroCreature(c.level), c.creature);
		const float seconds = RunIntro(c.level);
		// 1.5 frames of slack: the loop stops on the first frame at or past the script's end,
		// which is at most one frame late, plus float drift in the running sum.
		EXPECT_NEAR(seconds, LevelIntroSeconds(c.level), 1.5f * kStep);

		const auto creatures = ItemsOfKind(kScreenItem_Skeleton);
		const auto models = ItemsOfKind(kScreenItem_Model);
		ASSERT_EQ(int(creatures.size()), c.creatures);
		for (const ScreenItem* creature : creatures)
			EXPECT_EQ(creature->group, c.creature);
		ASSERT_EQ(int(models.size()), c.models);
		// Only intros whose models end in a row are checked for placement; in the others the
		// models ride, scatter or trail behind a creature.
		if (!c.restInARow)
			continue;
		for (size_t i = 0; i < models.size(); i++)
		{
			EXPECT_FALSE(models[i]->hidden);
			EXPECT_FLOAT_EQ(models[i]->position.y, INTRO_GROUND_Y);
			EXPECT_FLOAT_EQ(models[i]->heading, 0);
			if (i > 0)   // left to right in reading order, 100 apart
			{
				EXPECT_FLOAT_EQ(models[i]->position.x - models[i - 1]->position.x, 100);
			}
		}
	}
}

TEST_F(SceneScripts, LevelNumberIntroDropsLevelThenItsDigitsEveryHalfSecond)
{
	LevelIntro_BeginScript(9);
	const auto models = ItemsOfKind(kScreenItem_Model);
	ASSERT_EQ(models.size(), 7u);
	const int types[7] = {11, 12, 13, 12, 11, 2, 1};   // L E V E L 1 0
	for (int i = 0; i < 7; i++)
		EXPECT_EQ(models[size_t(i)]->type, types[i]);
	// With seven models 100 apart, a first x of -300 puts the row at -300 to 300, centred on 0.
	EXPECT_FLOAT_EQ(models[0]->position.x, -300);
	// Level 9's 9.0 s is 0.5 s longer than level 6's 8.5 s, one more half-second stagger for its
	// seventh model.
	EXPECT_FLOAT_EQ(LevelIntroSeconds(6), 8.5f);
	EXPECT_FLOAT_EQ(LevelIntroSeconds(9), 9.0f);

	// Each appears 800 above its place at 1 s + 0.5 s per model before it, and falls at 400 per second.
	float t = 0;
	// Runs to about 2.4 s. Model 2 appeared at 1 + 0.5 * 2 = 2.0 s and has fallen about 0.4 s;
	// model 3 is due at 2.5 s and is still hidden.
	while (t < 1.0f + 0.5f * 2 + 0.4f)
	{
		LevelIntro_StepScript(kStep);
		t += kStep;
	}
	EXPECT_FALSE(models[2]->hidden);
	EXPECT_TRUE(models[3]->hidden);
	// Expected y is ground + 800 - 160 = ground + 640. The tolerance of two frames of fall, about
	// 13.3, covers the step that crosses 2.0 s.
	EXPECT_NEAR(models[2]->position.y, INTRO_GROUND_Y + 800 - 400 * 0.4f, 400 * 2 * kStep);
}

TEST_F(SceneScripts, TrainingAntsMarchOutOfStepCarryingTheirModels)
{
	LevelIntro_BeginScript(0);
	const auto ants = ItemsOfKind(kScreenItem_Skeleton);
	const auto loads = ItemsOfKind(kScreenItem_Model);
	ASSERT_EQ(ants.size(), 6u);
	std::vector<float> startX;
	for (size_t i = 0; i < ants.size(); i++)
	{
		EXPECT_EQ(ants[i]->type, 7);   // marching
		EXPECT_FLOAT_EQ(ants[i]->scale, 1.2f);
		// Reads ant i at actor slot 2 * i, which assumes each ant's actor is followed by its
		// load's. Phases of 0, 1/6 … 5/6 keep the legs out of step.
		EXPECT_FLOAT_EQ(gSceneTimeline.actors[2 * i].animPhase, float(i) / 6.0f);
		startX.push_back(ants[i]->position.x);
	}
	// The gaps are 150 between ants 0 to 4 and 300 before the last, so ant 4 starts at -2000 and
	// ant 0 at -2600.
	EXPECT_FLOAT_EQ(startX[5], -1700);
	EXPECT_FLOAT_EQ(startX[5] - startX[4], 300);
	for (int i = 1; i < 5; i++)
		EXPECT_FLOAT_EQ(startX[size_t(i)] - startX[size_t(i) - 1], 150);

	for (int frame = 0; frame < 120; frame++)
		LevelIntro_StepScript(kStep);
	for (size_t i = 0; i < ants.size(); i++)
	{
		// 120 frames are 2 s, so 500 moved means 250 per second. Each load keeps its ant's x and
		// sits above it.
		EXPECT_NEAR(ants[i]->position.x - startX[i], 250 * 2.0f, 1.0f);
		EXPECT_FLOAT_EQ(loads[i]->position.x, ants[i]->position.x);
		EXPECT_GT(loads[i]->position.y, ants[i]->position.y);
	}
}

TEST_F(SceneScripts, ForestFootStampsAfterOneSecondAndScattersTheWord)
{
	LevelIntro_BeginScript(3);
	const ScreenItem* foot = ItemsOfKind(kScreenItem_Skeleton)[0];
	const auto letters = ItemsOfKind(kScreenItem_Model);
	// 55 frames are about 0.92 s, just before the one-second stamp, so the foot is still hidden
	// and the letters still on the ground.
	for (int frame = 0; frame < 55; frame++)
		LevelIntro_StepScript(kStep);
	EXPECT_TRUE(foot->hidden);
	for (const ScreenItem* letter : letters)
		EXPECT_FLOAT_EQ(letter->position.y, INTRO_GROUND_Y);

	// By about 2.9 s the foot has come down to the ground, and the first and last letters have
	// been thrown past ±350.
	for (int frame = 0; frame < 120; frame++)
		LevelIntro_StepScript(kStep);
	EXPECT_FALSE(foot->hidden);
	EXPECT_FLOAT_EQ(foot->position.y, INTRO_GROUND_Y);
	EXPECT_LT(letters.front()->position.x, -250 - 100);
	EXPECT_GT(letters.back()->position.x, 250 + 100);
}

TEST_F(SceneScripts, SkyIntroTowsTheWordBehindTheDragonflyWhileTheCameraPullsBack)
{
	LevelIntro_BeginScript(4);
	const ScreenItem* dragonfly = ItemsOfKind(kScreenItem_Skeleton)[0];
	const auto letters = ItemsOfKind(kScreenItem_Model);
	EXPECT_FLOAT_EQ(dragonfly->position.x, -900);
	EXPECT_FLOAT_EQ(dragonfly->position.y, 700);
	EXPECT_FLOAT_EQ(dragonfly->scale, 1.5f);
	// The eye is copied before stepping so the pull-back can be measured from it.
	const Point3D eye = gScreenCamera.from;
	// 300 frames are 5 s, so the camera should have moved 50 back along z at 10 per second.
	for (int frame = 0; frame < 300; frame++)
		LevelIntro_StepScript(kStep);
	EXPECT_GT(dragonfly->position.x, 0);
	EXPECT_NEAR(gScreenCamera.from.z, eye.z - 10 * 5.0f, 0.1f);   // the sweep: back 10 per second
	for (size_t i = 0; i < letters.size(); i++)
	{
		EXPECT_LT(letters[i]->position.x, dragonfly->position.x);
		if (i > 0)
		{
			EXPECT_GT(letters[i]->position.x, letters[i - 1]->position.x);
		}
	}
}

TEST_F(SceneScripts, EndScenesPlaceTheirFiguresAndPullTheCameraBack)
{
	struct Case
	{
		bool lose;
		int figures[3];   // the three skeleton types of the scene
	};
	const Case cases[] = {
		{true, {SKELETON_TYPE_WINGEDFIREANT, SKELETON_TYPE_DOODLEBUG, SKELETON_TYPE_ANTKING}},
		{false, {SKELETON_TYPE_LADYBUG, SKELETON_TYPE_DOODLEBUG, SKELETON_TYPE_ANTKING}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lose);
		Reset();
		if (c.lose)   // the lose scene's lava drops, as the scene sets them up (no textures here)
		{
			gParticleTexturesLoaded = true;
			InitParticleGroups();
		}
		// The camera starts at a known z. After 600 frames (10 s) at 50 per second it should reach
		// 700 + 500 = 1200.
		gScreenCamera.from = {0, 0, 700};
		EndScene_Begin(c.lose);
		const auto figures = ItemsOfKind(kScreenItem_Skeleton);
		// Each of the three types must appear at least once, and the next loop forbids any other
		// type. Several figures may share a type.
		for (int type : c.figures)
			EXPECT_TRUE(std::any_of(figures.begin(), figures.end(), [&](const ScreenItem* f) { return f->group == type; }))
				<< type;
		for (const ScreenItem* f : figures)
			EXPECT_TRUE(std::find(std::begin(c.figures), std::end(c.figures), f->group) != std::end(c.figures));

		std::vector<Point3D> before;
		for (const ScreenItem* f : figures)
			before.push_back(f->position);
		for (int frame = 0; frame < 600; frame++)
			EndScene_Step(kStep, c.lose);
		EXPECT_NEAR(gScreenCamera.from.z, 700 + 50 * 10.0f, 0.5f);
		// Over 10 s the lose scene should have burst about once per LAVA_EMIT_INTERVAL, within one
		// burst; the win scene never bursts.
		EXPECT_NEAR(EndScene_LavaBursts(), c.lose ? 10.0f / LAVA_EMIT_INTERVAL : 0, 1);
		int moved = 0;
		for (size_t i = 0; i < figures.size(); i++)
			moved += std::fabs(figures[i]->position.x - before[i].x) > 1 ? 1 : 0;
		EXPECT_GE(moved, 2);   // the fliers circle
		// Freed in both cases, though only the lose case set the groups up.
		FreeParticleGroups();
	}
}

TEST_F(SceneScripts, CuesFireInTimeOrderAndLandingStopsAFallingActor)
{
	SceneActor* a = Scene_AddModel(1, 0, {0, 100, 0}, 1, 0.5f);
	a->lands = true;
	a->floorY = 0;
	Scene_AddCue(1.0f, a, {0, -200, 0}, 0, 3);
	Scene_AddCue(0.9f, a, {0, 50, 0}, 0, 0);   // added later, fires first
	// The actor is hidden until its time comes.
	EXPECT_TRUE(a->item->hidden);
	// 30 frames are 0.5 s, before either cue. The actor shows by then but still sits at its
	// starting y of 100.
	for (int frame = 0; frame < 30; frame++)
		Scene_Step(kStep);
	EXPECT_FALSE(a->item->hidden);
	EXPECT_FLOAT_EQ(a->item->position.y, 100);
	// 32 more frames reach about 1.03 s, past both cue times. The velocity is the later cue's
	// -200, so cues apply in time order, not in the order they were added.
	for (int frame = 0; frame < 32; frame++)
		Scene_Step(kStep);
	EXPECT_TRUE(gSceneTimeline.cues[0].fired && gSceneTimeline.cues[1].fired);
	EXPECT_FLOAT_EQ(a->velocity.y, -200);
	// Falling at 200 per second from about 100, the actor passes floorY within about half a
	// second. Landing must clamp y to the floor, zero the heading and set landed.
	for (int frame = 0; frame < 60; frame++)
		Scene_Step(kStep);
	EXPECT_FLOAT_EQ(a->item->position.y, 0);
	EXPECT_FLOAT_EQ(a->item->heading, 0);   // a spinning actor lands upright
	EXPECT_TRUE(a->landed);
}
