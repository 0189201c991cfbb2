// Scenario tests of the dragonfly: only on the forest levels; the bug mounts it by landing on it (the ball
// and a dying bug do not); ridden it flies under the steering table of every preference with the pitch held
// to ±0.6, never faster than 900 nor lower than 80 over the floor; the height watch calls for a bat on
// levels 3 and 4 only; shots fly straight, live 1.8 s, burst on the ground or a solid and report a hit on
// the nest; riderless it sinks to the floor and attracts jumps again.
#include "Player/RideTestKit.h"

#include <algorithm>
#include <cmath>

#include "Items/ItemCommon.h"

namespace {

constexpr float kLimit = 2.8797934f / 30;   // the steering clamp in one 1/30 s frame

struct SteerCase
{
	int preference;
	float sx, sy;
	bool keys;
	float turn, climb;
};

// Unit steering: the analog factor, the key factor, the clamp, and each preference's negations.
TEST(DragonFlySteering, TableOfPreferencesFactorsAndClamp)
{
	const SteerCase cases[] = {
		{0, 10, 10, false, 0.03f, -0.03f},
		{1, 10, 10, false, 0.03f, 0.03f},
		{2, 10, 10, false, -0.03f, -0.03f},
		{3, 10, 10, false, -0.03f, 0.03f},
		{3, -10, -10, false, 0.03f, -0.03f},
		{0, 10, -20, true, 0.018f, 0.036f},
		{0, 1000, -1000, false, kLimit, kLimit},
		{2, -1000, 1000, true, kLimit, -kLimit},
	};
	for (const SteerCase& c : cases) {
		const DragonFlySteer s = DragonFlySteering(c.sx, c.sy, c.keys, c.preference, 1.0f / 30);
		EXPECT_NEAR(s.turn, c.turn, 1e-6f) << "preference " << c.preference << " sx " << c.sx;
		EXPECT_NEAR(s.climb, c.climb, 1e-6f) << "preference " << c.preference << " sy " << c.sy;
	}
}

class DragonFly : public RideScenario
{
protected:
	void SetUp() override
	{
		RideScenario::SetUp();
		if (IsSkipped())
			return;
		gLevelKind = LEVEL_KIND_FOREST;
		gLevelIndex = 3;
	}

	// A dragonfly waiting at (x, z) facing north (−z).
	ObjNode* MakeDragonFly(float x = kPX, float z = 2800)
	{
		return Add(AddDragonFly, Keep(Item(18, x, z)));
	}

	// The bug dropped onto a waiting dragonfly until it rides it.
	ObjNode* Mount(float x = kPX, float z = 2800)
	{
		ObjNode* fly = MakeDragonFly(x, z);
		DropBug(fly->Position.x, fly->Position.y + 250, fly->Position.z);
		EXPECT_TRUE(StepUntil(60, [&] { return gRiddenDragonFly == fly; }));
		return fly;
	}
};

TEST_F(DragonFly, OnlyOnTheForestLevelsAndWaitsAsAJumpTarget)
{
	TerrainItemEntry& item = Keep(Item(18, kPX, kPZ, 4));
	for (int kind : {LEVEL_KIND_LAWN, LEVEL_KIND_POND, LEVEL_KIND_NIGHT}) {
		gLevelKind = int16_t(kind);
		EXPECT_TRUE(Fatal([&] { AddDragonFly(&item, kPX, kPZ); }, "AddDragonFly: wrong level")) << kind;
	}
	gLevelKind = LEVEL_KIND_FOREST;
	ObjNode* fly = Add(AddDragonFly, item);
	ASSERT_TRUE(fly);
	EXPECT_FLOAT_EQ(fly->Position.y, 80);
	EXPECT_NEAR(fly->Rotation.y, 4 * 3.14159265f / 8, 1e-5f);
	EXPECT_EQ(fly->CollisionType, 0x101208u);
	EXPECT_EQ(fly->TriggerFaces, SIDE_TOP);
	EXPECT_EQ(fly->Variant, 2);
	EXPECT_EQ(gTriggerTable[2], DoTrig_DragonFly);
}

TEST_F(DragonFly, TheBugLandingOnItRidesItButNotTheBallNorADyingBug)
{
	ObjNode* fly = MakeDragonFly();
	ObjNode* ball = MakeBall({kPX, 0, kPZ});
	EXPECT_TRUE(DoTrig_DragonFly(fly, ball, SIDE_BOTTOM));   // blocks without a ride
	EXPECT_EQ(gRiddenDragonFly, nullptr);
	DeleteObject(ball);

	ObjNode* bug = MakeBug({kPX, 0, kPZ});
	gPlayerIsDead = true;
	EXPECT_TRUE(DoTrig_DragonFly(fly, bug, SIDE_BOTTOM));
	EXPECT_EQ(gRiddenDragonFly, nullptr);
	gPlayerIsDead = false;
	DeleteObject(bug);
	Frames(1);

	DropBug(fly->Position.x, fly->Position.y + 250, fly->Position.z);
	ASSERT_TRUE(StepUntil(60, [&] { return gRiddenDragonFly == fly; }));
	EXPECT_EQ(fly->MoveFunc, nullptr);
	EXPECT_EQ(fly->CollisionType, 0u);
	EXPECT_EQ(BugAnim(), BUGANIM_RIDEDRAGONFLY);
	Frames(5);
	EXPECT_EQ(gRiddenDragonFly, fly);                     // the ride goes on
	EXPECT_LT(fly->Position.z, 2800);                     // flying ahead, the bug on board
	EXPECT_NEAR(gPlayerNode->Position.z, fly->Position.z, 200);
}

TEST_F(DragonFly, PitchStaysInItsLimitsUnderEveryPreferenceAndSpeedAndFloorHold)
{
	for (uint8_t preference = 0; preference < 4; preference++) {
		gPrefs.dragonflySteering = preference;
		ObjNode* fly = Mount();
		ASSERT_TRUE(fly);
		float minPitch = 0, maxPitch = 0, maxSpeed = 0, lowest = 1e9f;
		for (int key : {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP}) {
			for (int i = 0; i < 30; i++) {
				Frame({key, SDL_SCANCODE_LEFT});
				minPitch = std::min(minPitch, fly->Rotation.x);
				maxPitch = std::max(maxPitch, fly->Rotation.x);
				maxSpeed = std::max(maxSpeed, fly->Speed);
				lowest = std::min(lowest, fly->Position.y - Floor(fly->Position.x, fly->Position.z));
			}
		}
		EXPECT_FLOAT_EQ(minPitch, -0.6f) << int(preference);
		EXPECT_FLOAT_EQ(maxPitch, 0.6f) << int(preference);
		EXPECT_LE(maxSpeed, 900.0f) << int(preference);
		EXPECT_GT(maxSpeed, 890.0f) << int(preference);
		EXPECT_GE(lowest, 80.0f - 0.01f) << int(preference);
		// Forward held last: under normal and invert-X it dives (pitch −0.6 … climb negative), inverted Y climbs.
		const bool invertY = preference & 1;
		EXPECT_FLOAT_EQ(fly->Rotation.x, invertY ? 0.6f : -0.6f) << int(preference);
		DeleteAllObjNodes();
		gRiddenDragonFly = nullptr;
	}
	gPrefs.dragonflySteering = 0;
}

struct HeightCase
{
	int level;
	float y;
	bool bat;
};

TEST_F(DragonFly, HeightWatchCallsForABatOnTheForestLevelsOnly)
{
	// The floor is 0 here: on level 3 the watch is absolute y 5000, on level 4 4000 above the floor.
	const HeightCase cases[] = {
		{3, 4900, false}, {3, 5100, true}, {4, 3900, false}, {4, 4100, true}, {2, 9000, false},
	};
	for (const HeightCase& c : cases) {
		gLevelIndex = int16_t(c.level);
		ObjNode* fly = MakeDragonFly();
		fly->Position.y = c.y;
		gRiddenDragonFly = fly;
		BatCalls().clear();
		UpdateRiddenDragonFly(fly, nullptr);
		ASSERT_EQ(BatCalls().size(), c.bat ? 1u : 0u) << c.level << " " << c.y;
		if (c.bat) {
			EXPECT_FLOAT_EQ(BatCalls()[0].y, fly->Position.y + 100);
			EXPECT_FLOAT_EQ(BatCalls()[0].x, fly->Position.x);
		}
		DeleteObject(fly);
		gRiddenDragonFly = nullptr;
	}
	gRideHooks.makeBat = nullptr;   // no hook: nothing happens
	ObjNode* fly = MakeDragonFly();
	fly->Position.y = 6000;
	UpdateRiddenDragonFly(fly, nullptr);
}

TEST_F(DragonFly, ShotsFlyStraightLiveTheirTimeAndBurstOnGroundOrSolid)
{
	ObjNode* fly = MakeDragonFly(kPX, kPZ);
	fly->Position.y = 2000;
	RebuildObjectTransform(fly);
	Frames(1);                                            // its joints up there too

	// Level flight: straight at 3870 along the velocity, gone after 1.8 s in the open air.
	fly->Velocity = {300, 0, 0};
	ObjNode* shot = FireDragonFlyShot(fly);
	ASSERT_TRUE(shot);
	EXPECT_EQ(shot->CollisionType, COLLTYPE_HURTSENEMY);
	EXPECT_FLOAT_EQ(shot->Velocity.x, DRAGONFLY_SHOT_SPEED);
	const Point3D start = shot->Position;
	Frames(10);
	EXPECT_NEAR(shot->Position.x - start.x, DRAGONFLY_SHOT_SPEED * 10 / 30, 1);
	EXPECT_FLOAT_EQ(shot->Position.y, start.y);
	int frames = 0;
	EXPECT_TRUE(StepUntil(60, [&] { return !IsLive(shot); }, &frames));
	EXPECT_NEAR(frames + 10, 54, 1);                      // 1.8 s of 1/30 s frames, in single precision

	// Straight down: it bursts on the floor, sparks flying.
	fly->Velocity = {0, -300, 0};
	shot = FireDragonFlyShot(fly);
	ASSERT_TRUE(StepUntil(30, [&] { return !IsLive(shot); }, &frames));
	EXPECT_LT(frames, 20);
	EXPECT_GT(LiveParticles(PFLAG_FIRE | PFLAG_BOUNCE), 0);

	// Into a solid model: the nest is reported, any other solid is not.
	for (int type : {7, 6}) {
		ObjNode* target = Items::MakeItemModel(0, type, kPX + 1200, 2000, kPZ, 0, 100, nullptr, 0, 1);
		ASSERT_TRUE(target);
		target->CollisionType = COLLTYPE_SOLID;
		target->CollisionSides = SIDE_ALL;
		SetObjectBoxExtents(target, 200, -200, -200, 200, 200, -200);
		NestHits().clear();
		fly->Velocity = {300, 0, 0};
		shot = FireDragonFlyShot(fly);
		ASSERT_TRUE(StepUntil(30, [&] { return !IsLive(shot); }, &frames));
		EXPECT_LT(frames, 12) << type;                    // well before its life is out
		ASSERT_EQ(NestHits().size(), type == 7 ? 1u : 0u) << type;
		if (type == 7) {
			EXPECT_EQ(NestHits()[0], target);
		}
		DeleteObject(target);
	}
}

TEST_F(DragonFly, RiderlessItSinksToTheFloorAndAttractsJumpsAgain)
{
	ObjNode* fly = Mount();
	ASSERT_TRUE(fly);
	Frames(20);                                           // up to speed
	gRiddenDragonFly = fly;
	Frame({SDL_SCANCODE_LALT});                           // the rider jumps off
	EXPECT_EQ(gRiddenDragonFly, nullptr);
	EXPECT_EQ(fly->State, 1);
	EXPECT_EQ(fly->MoveFunc, MoveDragonFly);
	EXPECT_EQ(fly->CollisionType, COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY);
	EXPECT_EQ(fly->Rotation.x, 0);
	fly->Position.y += 600;                               // from higher up, to see it sink
	ASSERT_TRUE(StepUntil(120, [&] { return fly->State == 0; }));
	EXPECT_FLOAT_EQ(fly->Position.y, Floor(fly->Position.x, fly->Position.z) + 80);
	EXPECT_EQ(fly->CollisionType & (COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER), COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER);
	const Point3D landed = fly->Position;
	Frames(10);
	EXPECT_FLOAT_EQ(fly->Position.x, landed.x);           // and waits
}

}  // namespace
