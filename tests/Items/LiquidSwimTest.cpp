// The player in real liquid patches: scenarios with the object system, the generated player and textures,
// a sunken flat playfield (floor −500) and a fixed 1/30-second frame. Water makes the bug swim one unit
// under the volume's top with its speed capped and its shadow hidden, with splashes going in and out and
// ripples while it swims; the other kinds kill unless the liquid cheat is on, and the last one burns.
#include "Items/Liquids.h"

#include "Objects/Pool.h"
#include "Player/PlayerTestKit.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/TerrainItems.h"

namespace {

constexpr float kPondFloor = -500;
constexpr int kWaterType = 14;

class LiquidSwimTest : public PlayerFixture
{
protected:
	void SetUp() override
	{
		mMap = std::make_unique<TestPlayfield>(20, 20);
		mMap->SetHeights(0, [](int, int) { return kPondFloor; });
		PlayerFixture::SetUp();
		if (IsSkipped())
			return;
		gItemActiveArea = {-1000, 10000, -1000, 10000};
		gLiquidCheat = false;
		gPlayerBurning = false;
		ResetPlayerMoveState();
	}

	void TearDown() override
	{
		PlayerFixture::TearDown();
		DisposeLiquids();
		gLiquidCheat = false;
		gPlayerBurning = false;
		gLevelKind = LEVEL_KIND_LAWN;
	}

	// A 20 × 20-tile patch of the item type over the whole map, its surface parm[2] steps above the floor
	// (water on the pond: at 0).
	ObjNode* MakePatch(int levelKind, int itemType, uint8_t heightSteps)
	{
		gLevelKind = int16_t(levelKind);
		InitLiquids();
		mItem = {};
		mItem.x = 1600 / ITEM_COORD_SCALE;
		mItem.y = 1600 / ITEM_COORD_SCALE;
		mItem.type = uint16_t(itemType);
		mItem.parm[0] = mItem.parm[1] = 20;
		mItem.parm[2] = heightSteps;
		EXPECT_TRUE(gTerrainItemAddRoutines[itemType](&mItem, 1600, 1600));
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->MapItem == &mItem)
				return n;
		return nullptr;
	}

	static void Frames(int n)
	{
		for (int i = 0; i < n; i++) {
			UpdateLiquidAnimation();
			MoveAllObjects();
		}
	}

	static bool AnyParticleGroup() { return !Pool_IsEmpty(gParticleGroupPool); }

	static int CountRipples(float* y)
	{
		int n = 0;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (node->CollisionType != OBJNODE_DELETED_MARKER && node->SortKey == 3002) {
				n++;
				*y = node->Position.y;
			}
		return n;
	}

	TerrainItemEntry mItem{};
};

TEST_F(LiquidSwimTest, InPondWaterTheBugSwimsOneUnderTheVolumeTopWithItsShadowHiddenAndRipples)
{
	ObjNode* water = MakePatch(LEVEL_KIND_POND, kWaterType, 0);
	ASSERT_NE(water, nullptr);
	ASSERT_EQ(water->Position.y, 0);
	CreatePlayerAtLevelStart();   // on the floor of the pool, deep inside the water's volume
	ObjNode* bug = gPlayerNode;
	bug->Velocity = {700, 0, 0};

	Frames(1);
	EXPECT_FLOAT_EQ(bug->Position.y, -76);   // volume top −75, one under it
	EXPECT_TRUE(bug->StatusBits & STATUS_BIT_HIDESHADOW);
	EXPECT_EQ(BugAnim(), BUGANIM_SWIM);
	EXPECT_EQ(gLiquidType, LIQUID_WATER);
	EXPECT_FLOAT_EQ(gLiquidY, -75);
	EXPECT_FALSE(AnyParticleGroup()) << "rising from below makes no splash";

	float rippleY = 0;
	for (int frame = 0; frame < 30; frame++) {
		Frames(1);
		ASSERT_EQ(gPlayerNode, bug);
		EXPECT_LE(bug->Speed, 250.01f) << "frame " << frame;
		EXPECT_FLOAT_EQ(bug->Position.y, -76) << "frame " << frame;
		ASSERT_NE(bug->Shadow, nullptr);
		EXPECT_TRUE(bug->Shadow->StatusBits & STATUS_BIT_HIDDEN);
	}
	EXPECT_FALSE(gPlayerIsDead);
	EXPECT_GE(CountRipples(&rippleY), 3);     // one every quarter second, each living about a second
	EXPECT_FLOAT_EQ(rippleY, -1);             // 75 over the swimmer

	// Jumping out splashes.
	PressKeys({SDL_SCANCODE_LALT});
	Frames(1);
	ReleaseKeys();
	Frames(2);
	EXPECT_FALSE(bug->StatusBits & STATUS_BIT_HIDESHADOW);
	EXPECT_GT(bug->Position.y, -76);
	EXPECT_TRUE(AnyParticleGroup()) << "leaving the water splashes";
}

TEST_F(LiquidSwimTest, FallingFastIntoWaterSplashes)
{
	MakePatch(LEVEL_KIND_LAWN, kWaterType, 125);   // surface at −500 + 125 × 4 = 0, flat water
	CreatePlayerAtLevelStart();
	ObjNode* bug = gPlayerNode;
	bug->Position.y = 300;
	bug->Velocity = {0, -1500, 0};
	SaveOldCollisionBoxes(bug);
	int frames = 0;
	while (!(bug->StatusBits & STATUS_BIT_HIDESHADOW) && frames < 30) {
		EXPECT_FALSE(AnyParticleGroup());
		Frames(1);
		frames++;
	}
	ASSERT_TRUE(bug->StatusBits & STATUS_BIT_HIDESHADOW);
	EXPECT_TRUE(AnyParticleGroup());
	EXPECT_FLOAT_EQ(bug->Position.y, -76);
}

TEST_F(LiquidSwimTest, TheOtherLiquidsKillUnlessTheCheatIsOnAndTheLastOneBurns)
{
	const struct
	{
		int levelKind;
		int itemType;
		float volumeTop;   // under a surface at 0
		bool cheat;
		bool dies;
		bool burns;
	} cases[] = {
		{LEVEL_KIND_HIVE, 27, -70, false, true, false},
		{LEVEL_KIND_NIGHT, 55, -60, false, true, false},
		{LEVEL_KIND_ANTHILL, 56, -60, false, true, true},
		{LEVEL_KIND_ANTHILL, 56, -60, true, false, false},
		{LEVEL_KIND_HIVE, 27, -70, true, false, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << "item " << c.itemType << " cheat " << c.cheat);
		gPlayerIsDead = false;
		gPlayerBurning = false;
		gLiquidCheat = c.cheat;
		ResetPlayerInfo();
		ObjNode* liquid = MakePatch(c.levelKind, c.itemType, 50);   // −500 + 50 × 10 = 0
		ASSERT_NE(liquid, nullptr);
		ASSERT_FLOAT_EQ(liquid->CollisionBoxes[0].top, c.volumeTop);
		CreatePlayerAtLevelStart();
		ObjNode* bug = gPlayerNode;
		Frames(1);
		EXPECT_FLOAT_EQ(bug->Position.y, c.volumeTop - 1);
		EXPECT_EQ(gLiquidType, liquid->Variant);
		Frames(30);
		EXPECT_EQ(gPlayerIsDead, c.dies);
		EXPECT_EQ(gPlayerBurning, c.burns);
		if (c.dies) {
			EXPECT_LT(bug->Position.y, c.volumeTop - 1 - 20);   // sinking
		} else {
			EXPECT_FLOAT_EQ(bug->Position.y, c.volumeTop - 1);
		}
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
	}
}

} // namespace
