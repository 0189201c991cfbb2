// Scenario tests of the hive works on the hive's own models: the detonator → hive door → firecracker and
// gated container chain set off by landing on a plunger, the plunger's state when the detonator is made
// again, falling and respawning honeycomb platforms, a moving platform carrying its rider, floor spikes
// and the honey tubes' flowing texture.
#include "Enemies/CreatureTestKit.h"

#include <cstring>
#include <iterator>

#include "Items/HiveWorks.h"
#include "Items/Items.h"
#include "Items/Triggers.h"
#include "QD3D/ModelGroups.h"
#include "System/Alerts.h"
#include "support/FatalAlerts.h"

namespace {

// Fixture for the hive works. Every test runs on a hive level with the detonator table cleared.
// Map items live in the fixture's own array, so the objects that point back at them through
// MapItem keep a valid target for the whole test.
class HiveWorks : public CreatureFixture
{
protected:
	// Item divides these by ITEM_COORD_SCALE and truncates to uint16_t. Add multiplies back, so
	// objects stand at the values truncated to that grid.
	static constexpr float kX = 2400, kZ = 1600;     // where the works stand, east of the player

	void SetUp() override
	{
		SetUpLevel(LEVEL_KIND_HIVE, {});
		// A skipped level setup leaves the globals alone, and the test body is not run.
		if (IsSkipped())
			return;
		// A detonator left fired by an earlier test would make doors, firecrackers and gated
		// containers disappear as soon as they are added, so the table starts empty.
		std::memset(gDetonatorFired, 0, sizeof(gDetonatorFired));
	}

	void TearDown() override
	{
		// Cleared before the base teardown, so the next fixture on the same globals starts clean
		// as well.
		std::memset(gDetonatorFired, 0, sizeof(gDetonatorFired));
		CreatureFixture::TearDown();
	}

	// A map item of the type at world (x, z), marked in use as the item window does; kept for the test.
	TerrainItemEntry& Item(uint16_t type, float x, float z, uint8_t p0 = 0, uint8_t p1 = 0, uint8_t p2 = 0,
		uint8_t p3 = 0)
	{
		// This is only an EXPECT. The test reports the overflow but keeps running.
		EXPECT_LT(mNumItems, kMaxItems);
		mItems[mNumItems] = TerrainItemEntry{uint16_t(x / ITEM_COORD_SCALE), uint16_t(z / ITEM_COORD_SCALE), type,
			{p0, p1, p2, p3}, ITEM_FLAGS_INUSE};
		return mItems[mNumItems++];
	}

	// Runs the item's routine from the dispatch table and returns the live object that carries the item.
	static ObjNode* Add(TerrainItemEntry& item)
	{
		// Dispatches on item.type to the same add routine the item window uses, and expects it to
		// report success. The object is then found by its MapItem pointer, so Add gives null when
		// the routine succeeds without making an object.
		EXPECT_TRUE(gTerrainItemAddRoutines[item.type](&item, item.x * ITEM_COORD_SCALE, item.y * ITEM_COORD_SCALE));
		return FindObject([&](ObjNode* n) { return n->MapItem == &item; });
	}

	// Looks only at level-specific models in the genre display group. The hive door's broken model
	// is found this way, because it comes into being without going through Add.
	static ObjNode* Model(int type)
	{
		return FindObject([&](ObjNode* n) {
			return n->Category == DISPLAY_GROUP_GENRE && n->ModelGroup == MODEL_GROUP_LEVELSPECIFIC && n->ModelType == type;
		});
	}

	// The player, moving for real, dropped from `y` onto the point.
	void DropPlayerAt(float x, float y, float z)
	{
		PutPlayerAt(x, y, z);
		// The velocity is zeroed so that motion from an earlier push or ride does not carry into
		// the drop.
		gPlayerNode->Velocity = {0, 0, 0};
		LetThePlayerMove();
	}

	// Runs fn, which must stop the game with exactly this fatal alert text.
	static ::testing::AssertionResult Fatal(const std::function<void()>& fn, const std::string& text)
	{
		return FatalAlertText(fn, text);
	}

	static constexpr int kMaxItems = 16;
	TerrainItemEntry mItems[kMaxItems]{};
	int mNumItems = 0;
};

// Door and firecracker carry number 3 in parm[0], and the gated container carries it in parm[2]
// with parm[3] bit 0x2. The other door carries 4 and must survive. The detonator's parm[1] of 2
// picks model 4 + 2, and the door's parm[2] of 1 picks model 10 + 1.
TEST_F(HiveWorks, LandingOnThePlungerFiresTheDetonatorAndItsDoorFirecrackerAndContainerFollow)
{
	TerrainItemEntry& detonator = Item(ITEM_TYPE_DETONATOR, kX, kZ, 3, 2);
	ObjNode* base = Add(detonator);
	ASSERT_TRUE(base);
	EXPECT_EQ(base->ModelType, 4 + 2);
	ObjNode* plunger = base->ChainedNode;
	ASSERT_TRUE(plunger);
	EXPECT_EQ(plunger->Variant, TRIGGER_KIND_DETONATOR);
	EXPECT_FLOAT_EQ(plunger->Position.y, base->Position.y - DETONATOR_PLUNGER_UP);

	ObjNode* door = Add(Item(ITEM_TYPE_HIVE_DOOR, kX + 2000, kZ, 3, 0, 1));
	ObjNode* otherDoor = Add(Item(ITEM_TYPE_HIVE_DOOR, kX + 2000, kZ + 3000, 4));
	ObjNode* firecracker = Add(Item(28, kX + 800, kZ + 800, 3));
	ObjNode* gated = Add(Item(ITEM_TYPE_POWERUP_CONTAINER, kX - 600, kZ + 800, 0, 0, 3, 0x2));
	ASSERT_TRUE(door && otherDoor && firecracker && gated);
	EXPECT_EQ(door->ModelType, 10 + 1);

	// Walking into its side only blocks: the plunger is set off from above.
	DropPlayerAt(kX - 100, 0, kZ);
	// The player is pushed at +x for 30 frames against the base's side. Only a landing from above
	// counts, so no trigger event is logged.
	for (int i = 0; i < 30; i++) {
		gPlayerNode->Velocity.x = 300;
		Frames(1);
	}
	EXPECT_LT(gPlayerNode->Position.x, kX - 30);
	EXPECT_EQ(CountEvents("EVENT trigger item=detonator"), 0);

	DropPlayerAt(kX, 260, kZ);
	ASSERT_TRUE(StepUntil(30, [] { return CountEvents("EVENT trigger item=detonator number=3") == 1; }));
	// Triggering only starts the plunger sinking. The fired flag waits for the plunger to reach
	// the bottom, while the item is already marked triggered and the plunger is plain solid.
	EXPECT_FALSE(gDetonatorFired[3]);
	EXPECT_TRUE(detonator.flags & ITEM_FLAGS_TRIGGERED);
	EXPECT_EQ(plunger->CollisionType, COLLTYPE_SOLID);

	// The plunger sinks 56 at 140 a second: 0.4 s, then the detonator has fired.
	const float top = plunger->Position.y;
	// Eleven frames are 0.367 s, which sinks 51.3 of the 56, so the detonator has not fired yet.
	// The twelfth frame passes 0.4 s, so by frame 13 the flag is set and the plunger rests at
	// DETONATOR_PLUNGER_DOWN.
	Frames(11);
	EXPECT_FALSE(gDetonatorFired[3]);
	EXPECT_NEAR(top - plunger->Position.y, 140.0f * 11 / 30, 0.01f);
	Frames(2);
	ASSERT_TRUE(gDetonatorFired[3]);
	EXPECT_FLOAT_EQ(plunger->Position.y, base->Position.y - DETONATOR_PLUNGER_DOWN);
	EXPECT_EQ(CountEvents("EVENT detonator number=3"), 1);
	EXPECT_EQ(CountEvents("EVENT trigger item=detonator"), 1);

	// One more frame lets the door, firecracker and container see the fired flag on their own
	// move.
	Frames(1);
	EXPECT_FALSE(Alive(door));
	EXPECT_FALSE(Alive(firecracker));
	EXPECT_FALSE(Alive(gated));
	EXPECT_TRUE(Alive(otherDoor));
	// The broken door uses model 15 plus the door's parm[2]. It takes over the door's map item,
	// mItems[1], and frames the opening with 4 solid boxes.
	ObjNode* broken = Model(15 + 1);
	ASSERT_TRUE(broken);
	EXPECT_EQ(broken->MapItem, &mItems[1]);
	EXPECT_EQ(broken->NumCollisionBoxes, 4);
	EXPECT_EQ(broken->CollisionType, COLLTYPE_SOLID);
	EXPECT_EQ(CountEvents("EVENT hive-door number=3"), 1);
}

TEST_F(HiveWorks, AMadeAgainDetonatorShowsItsPlungerDownAndSolidAndItsDoorBroken)
{
	TerrainItemEntry& detonator = Item(ITEM_TYPE_DETONATOR, kX, kZ, 7);
	TerrainItemEntry& doorItem = Item(ITEM_TYPE_HIVE_DOOR, kX + 2000, kZ, 7);
	ObjNode* base = Add(detonator);
	ASSERT_TRUE(base && Add(doorItem));
	// The trigger is called directly from below instead of by a landing. After 15 frames, more
	// than the 12 the sinking takes, the detonator has fired.
	ASSERT_TRUE(gTriggerTable[TRIGGER_KIND_DETONATOR](base->ChainedNode, gPlayerNode, SIDE_BOTTOM));
	Frames(15);
	ASSERT_TRUE(gDetonatorFired[7]);

	// Both leave the item area and come back.
	DeleteAllObjNodes();
	// Deleting every object stands in for both leaving the item area. The player is recreated and
	// held still so that it touches nothing.
	CreatePlayerAtLevelStart();
	gPlayerNode->MoveFunc = nullptr;
	base = Add(detonator);
	ASSERT_TRUE(base);
	ObjNode* plunger = base->ChainedNode;
	EXPECT_FLOAT_EQ(plunger->Position.y, base->Position.y - DETONATOR_PLUNGER_DOWN);
	EXPECT_EQ(plunger->CollisionType, COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK);
	// A plunger made already down returns true, so it keeps blocking, but it logs no second
	// trigger event.
	EXPECT_TRUE(gTriggerTable[TRIGGER_KIND_DETONATOR](plunger, gPlayerNode, SIDE_BOTTOM));   // blocks, does nothing
	EXPECT_EQ(CountEvents("EVENT trigger item=detonator"), 1);
	ObjNode* door = Add(doorItem);
	ASSERT_TRUE(door);
	// The door came back with its number already fired, so it is made straight in the broken
	// model, 15 + 0.
	EXPECT_EQ(door->ModelType, 15);
}

TEST_F(HiveWorks, BrokenDoorBoxesFrameTheOpeningAndTurnWithTheDoor)
{
	gDetonatorFired[1] = 1;
	struct Case
	{
		uint8_t turns;
		CollisionBox jamb, lintel;   // the first and second box, relative to the door
	};
	// Each box is given as left, right, front, back, top, bottom relative to the door. With one
	// turn the x and z spans swap, for example the jamb's −1022…−224 in x becomes 1022…224 in z.
	// Two turns mirror the jamb to 224…1022 in x, and the symmetric lintel stays the same.
	const Case cases[] = {
		{0, {-1022, -224, 210, -210, 952, 0}, {-224, 224, 210, -210, 952, 427}},
		{1, {-210, 210, 1022, 224, 952, 0}, {-210, 210, 224, -224, 952, 427}},
		{2, {224, 1022, 210, -210, 952, 0}, {-224, 224, 210, -210, 952, 427}},
	};
	for (const Case& c : cases) {
		ObjNode* door = Add(Item(ITEM_TYPE_HIVE_DOOR, kX, kZ, 1, c.turns));
		ASSERT_TRUE(door);
		ASSERT_EQ(door->NumCollisionBoxes, 4);
		const Point3D& p = door->Position;
		// Only the jamb and the lintel are checked, not the last two of the four boxes.
		for (int i = 0; i < 2; i++) {
			const CollisionBox& want = i ? c.lintel : c.jamb;
			const CollisionBox& b = door->CollisionBoxes[i];
			EXPECT_FLOAT_EQ(b.left - p.x, want.left) << int(c.turns) << " box " << i;
			EXPECT_FLOAT_EQ(b.right - p.x, want.right) << int(c.turns) << " box " << i;
			EXPECT_FLOAT_EQ(b.front - p.z, want.front) << int(c.turns) << " box " << i;
			EXPECT_FLOAT_EQ(b.back - p.z, want.back) << int(c.turns) << " box " << i;
			EXPECT_FLOAT_EQ(b.top - p.y, want.top) << int(c.turns) << " box " << i;
			EXPECT_FLOAT_EQ(b.bottom - p.y, want.bottom) << int(c.turns) << " box " << i;
		}
		DeleteObject(door);
	}
}

TEST_F(HiveWorks, PlatformSizesHeightsAndKinds)
{
	struct Case
	{
		uint8_t p0, p1, p3;
		int model;
		float y, scale, top, bottom, side;
		uint32_t collision;
	};
	// An odd parm[0] gives model 1, a collision type without the trigger bits, and Variant 0. An
	// even parm[0] makes the platform a honeycomb trigger.
	const Case cases[] = {
		{0, 0, 0, 0, -550, 2.0f, 130, -600, 400, 0xC8238},
		{1, 4, 0x2, 1, -200, 1.3f, 84, -390, 260, 0xC0030},
		{0, 2, 0x3, 0, -100, 1.3f, 84, -390, 260, 0xC8238},
	};
	for (const Case& c : cases) {
		ObjNode* p = Add(Item(ITEM_TYPE_HONEYCOMB_PLATFORM, kX, kZ, c.p0, c.p1, 0, c.p3));
		ASSERT_TRUE(p);
		EXPECT_EQ(p->ModelType, c.model);
		EXPECT_FLOAT_EQ(p->Position.y, c.y);
		EXPECT_FLOAT_EQ(p->Scale.x, c.scale);
		EXPECT_EQ(p->CollisionType, c.collision);
		EXPECT_EQ(p->BoxTop, c.top);
		EXPECT_EQ(p->BoxBottom, c.bottom);
		EXPECT_EQ(p->BoxRight, c.side);
		EXPECT_EQ(p->Variant, c.p0 & 1 ? 0 : TRIGGER_KIND_HONEYCOMB_PLATFORM);
		DeleteObject(p);
	}
}

TEST_F(HiveWorks, LandingOnAFallingPlatformDropsItAndOnlyARespawningOneComesBack)
{
	for (const bool respawns : {false, true}) {
		SCOPED_TRACE(respawns ? "respawning" : "falling for good");
		// Bit 0 of parm[3] makes a fallen platform respawn.
		ObjNode* p = Add(Item(ITEM_TYPE_HONEYCOMB_PLATFORM, kX, kZ, 0, 1, 0, respawns ? 0x1 : 0));
		ASSERT_TRUE(p);
		const float start = p->Position.y;     // −50, its top at 80
		DropPlayerAt(kX, 160, kZ);
		ASSERT_TRUE(StepUntil(30, [&] { return p->State == HONEYCOMB_FALLING; }));
		EXPECT_FALSE(p->CollisionType & COLLTYPE_TRIGGER);
		// The player is parked away so that it neither rides nor re-triggers the falling platform.
		gPlayerNode->MoveFunc = nullptr;
		PutPlayerAt(kPlayerX, 0, kPlayerZ);

		// Falling: v.y −120 per second per second.
		Frames(30);
		// Thirty frames are 1 s at 120 per second per second, so v.y is −120 and the platform has
		// dropped 60.
		EXPECT_NEAR(p->Velocity.y, -120.0f, 0.5f);
		EXPECT_NEAR(p->Position.y, start - 0.5f * 120 * 1.0f, 3.0f);

		// Down to 200 below the floor: gone, or on its way up at 50.
		int frames = 0;
		// The loop is bounded to 120 frames, so a platform that never leaves the falling state
		// fails the checks below instead of hanging the test.
		while (Alive(p) && p->State == HONEYCOMB_FALLING && frames++ < 120)
			Frames(1);
		if (!respawns) {
			EXPECT_FALSE(Alive(p));
			continue;
		}
		ASSERT_TRUE(Alive(p));
		ASSERT_EQ(p->State, HONEYCOMB_RISING);
		const float low = p->Position.y;
		Frames(30);
		// The platform rises at 50 a second, so 30 frames lift it 50. It stays untriggerable until
		// it is still again at its start height.
		EXPECT_NEAR(p->Position.y - low, 50.0f, 0.5f);
		EXPECT_FALSE(p->CollisionType & COLLTYPE_TRIGGER);
		ASSERT_TRUE(StepUntil(200, [&] { return p->State == HONEYCOMB_STILL; }));
		EXPECT_FLOAT_EQ(p->Position.y, start);
		EXPECT_TRUE(p->CollisionType & COLLTYPE_TRIGGER);
		DeleteObject(p);
	}
}

TEST_F(HiveWorks, AMovingPlatformCarriesItsRiderAtItsOwnVelocity)
{
	MakeRoundSpline(kX, kZ, 600, 1200);   // about 3 units a point
	// Both items start with parm[1] set to 1, at spline places 0 and 0.5. The second item's
	// parm[3] of 0x4 | 0x2 makes it run backward.
	SplineItemEntry items[2] = {{0.0f, 26, {0, 1, 0, 0}, 0}, {0.5f, 26, {0, 1, 0, 0x4 | 0x2}, 0}};
	ASSERT_TRUE(gSplineItemAddRoutines[26](0, &items[0]));
	ASSERT_TRUE(gSplineItemAddRoutines[26](0, &items[1]));
	ObjNode* forward = gSplineObjectList[0];
	ObjNode* backward = gSplineObjectList[1];
	ASSERT_TRUE(forward && backward);
	EXPECT_EQ(forward->CollisionType, 0xC8070u);
	EXPECT_EQ(forward->ModelType, 2);
	EXPECT_FLOAT_EQ(forward->Position.y, -50);
	EXPECT_EQ(backward->BoxTop, 84);

	const float f0 = forward->SplinePos, b0 = backward->SplinePos;
	Frames(1);
	for (ObjNode* p : {forward, backward}) {
		const Vector3D& v = p->Velocity;
		// Velocity is this frame's displacement times 30 frames a second, which is what lets a
		// rider be carried.
		EXPECT_NEAR(v.x, (p->Position.x - p->OldPosition.x) * 30, 0.01f);
		EXPECT_NEAR(v.z, (p->Position.z - p->OldPosition.z) * 30, 0.01f);
		EXPECT_GT(std::hypot(v.x, v.z), 0);
	}
	// SplinePos moves by 90 / 30 / 1200 = 0.0025 a frame, and by the negative of that for the
	// backward platform.
	EXPECT_NEAR(forward->SplinePos - f0, 90.0f / 30 / 1200, 1e-6f);
	EXPECT_NEAR(backward->SplinePos - b0, -90.0f / 30 / 1200, 1e-6f);

	// A bug that lands on the forward platform rides along with it.
	DropPlayerAt(forward->Position.x, 200, forward->Position.z);
	ASSERT_TRUE(StepUntil(30, [&] { return gPlayerNode->Platform == forward; }));
	const float offX = gPlayerNode->Position.x - forward->Position.x;
	const float offZ = gPlayerNode->Position.z - forward->Position.z;
	const Point3D from = forward->Position;
	Frames(30);
	EXPECT_GT(std::hypot(forward->Position.x - from.x, forward->Position.z - from.z), 40);
	EXPECT_EQ(gPlayerNode->Platform, forward);
	// Over a second the rider's offset from the platform stays within 15 in x and z, and it stays
	// on the box top.
	EXPECT_NEAR(gPlayerNode->Position.x - forward->Position.x, offX, 15);
	EXPECT_NEAR(gPlayerNode->Position.z - forward->Position.z, offZ, 15);
	EXPECT_NEAR(gPlayerNode->Position.y, forward->CollisionBoxes[0].top, 5);
}

TEST_F(HiveWorks, AFloorSpikeShootsUpWhenThePlayerComesNearSinksAndHurts)
{
	ObjNode* spike = Add(Item(ITEM_TYPE_FLOOR_SPIKE, kX, kZ));
	ASSERT_TRUE(spike);
	EXPECT_FLOAT_EQ(spike->Position.y, -FLOOR_SPIKE_REST);
	EXPECT_FLOAT_EQ(spike->Damage, 0.2f);
	// At 160 away, just outside the 150 reach, the spike keeps waiting.
	PutPlayerAt(kX - 160, 0, kZ);
	Frames(10);
	EXPECT_EQ(spike->State, FLOOR_SPIKE_WAITING);
	EXPECT_FLOAT_EQ(spike->Position.y, -FLOOR_SPIKE_REST);

	// Within 150 it shoots up at 500 a second to 200 above the floor, then sinks back at the same speed.
	LetThePlayerMove();
	PutPlayerAt(kX - 40, 0, kZ);
	const float health = gPlayerInfo.health;
	Frames(1);
	EXPECT_EQ(spike->State, FLOOR_SPIKE_RISING);
	Frames(6);
	// Six frames at 500 a second add 100 to the height the spike rose from.
	EXPECT_NEAR(spike->Position.y, -5 + 500.0f * 6 / 30, 0.01f);
	ASSERT_TRUE(StepUntil(30, [&] { return spike->State == FLOOR_SPIKE_SINKING; }));
	EXPECT_FLOAT_EQ(spike->Position.y, FLOOR_SPIKE_REACH);
	// The player standing over the spike loses exactly one hit of the spike's 0.2 damage.
	EXPECT_NEAR(gPlayerInfo.health, health - 0.2f, 0.001f);     // it caught the bug standing over it
	gPlayerNode->MoveFunc = nullptr;
	// Moved far away so that the spike, once it is back down, is not set off again during the 10
	// frames that follow.
	PutPlayerAt(kX - 1000, 0, kZ);
	ASSERT_TRUE(StepUntil(30, [&] { return spike->State == FLOOR_SPIKE_WAITING; }));
	EXPECT_FLOAT_EQ(spike->Position.y, -FLOOR_SPIKE_REST);
	Frames(10);
	EXPECT_EQ(spike->State, FLOOR_SPIKE_WAITING);
}

TEST_F(HiveWorks, HoneyTubesTakeTheirModelAndSizeAndOnlyTheHoneyFlows)
{
	struct Case
	{
		uint8_t p0, p2;
		int model;
		float size;
	};
	// A parm[0] of 0 gives model 20 and 1 or 2 give model 22. parm[2] sets the size, which
	// multiplies a scale of 3, a box top of 400 and a half width of 70.
	const Case cases[] = {{0, 0, 20, 1.0f}, {1, 1, 22, 1.5f}, {2, 2, 22, 2.0f}};
	for (const Case& c : cases) {
		ObjNode* tube = Add(Item(ITEM_TYPE_HONEY_TUBE, kX, kZ, c.p0, 1, c.p2));
		ASSERT_TRUE(tube);
		EXPECT_EQ(tube->ModelType, c.model);
		EXPECT_FLOAT_EQ(tube->Scale.x, 3 * c.size);
		EXPECT_FLOAT_EQ(tube->BoxTop, 400 * c.size);
		EXPECT_FLOAT_EQ(tube->BoxRight, 70 * c.size);
		EXPECT_TRUE(tube->StatusBits & STATUS_BIT_DOUBLESIDED);
		DeleteObject(tube);
	}

	// Model 21 has two meshes. The honey mesh's v coordinate scrolls 0.6 a second, 0.02 a call,
	// while the frame mesh, if it has UVs at all, does not move.
	const MeshList& tube = gObjectGroupList[MODEL_GROUP_LEVELSPECIFIC][21];
	ASSERT_EQ(tube.numMeshes, 2);
	const float frameV = tube.meshes[0]->vertexUVs ? tube.meshes[0]->vertexUVs[1] : 0;
	const float honeyV = tube.meshes[1]->vertexUVs[1];
	UpdateHoneyTubeTextureAnimation();
	EXPECT_NEAR(tube.meshes[1]->vertexUVs[1] - honeyV, 0.6f / 30, 1e-5f);
	if (tube.meshes[0]->vertexUVs) {
		EXPECT_FLOAT_EQ(tube.meshes[0]->vertexUVs[1], frameV);
	}
	gLevelKind = LEVEL_KIND_ANTHILL;
	UpdateHoneyTubeTextureAnimation();
	// Off the hive the call changes nothing, so the offset stays at the single step taken before.
	EXPECT_NEAR(tube.meshes[1]->vertexUVs[1] - honeyV, 0.6f / 30, 1e-5f);
}

TEST_F(HiveWorks, EveryHiveWorkStopsTheGameOutsideTheHive)
{
	const struct
	{
		uint16_t type;
		const char* alert;
	} cases[] = {
		{ITEM_TYPE_DETONATOR, "AddDetonator: not on this level!"},
		{ITEM_TYPE_HIVE_DOOR, "AddHiveDoor: not on this level!"},
		{ITEM_TYPE_HONEYCOMB_PLATFORM, "AddHoneycombPlatform: not on this level!"},
		{ITEM_TYPE_FLOOR_SPIKE, "AddFloorSpike: not on this level!"},
		{ITEM_TYPE_HONEY_TUBE, "AddHoneyTube: not on this level!"},
	};
	// Each hive work's add routine stops the game on an anthill level with its own
	// not-on-this-level text.
	gLevelKind = LEVEL_KIND_ANTHILL;
	for (const auto& c : cases) {
		TerrainItemEntry& item = Item(c.type, kX, kZ);
		EXPECT_TRUE(Fatal([&] { gTerrainItemAddRoutines[c.type](&item, int(kX), int(kZ)); }, c.alert)) << c.type;
	}
}

}  // namespace
