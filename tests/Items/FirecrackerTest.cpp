// Firecrackers and their fire: where they may stand and their models and boxes, the hive ones going off
// with their detonator, the night ones lit by fire particles (and by a fire ant's breath), and the fire
// they leave: it grows, fades out in 0.6 s and hurts the player.
#include "Enemies/NightTestKit.h"

#include <iterator>

namespace {

class Firecracker : public NightScenario
{
protected:
	static bool Live(const ObjNode* node) { return node && node->CollisionType != OBJNODE_DELETED_MARKER; }

	// The first live object made from the model (group, type), or null.
	static ObjNode* FindModel(int group, int type)
	{
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (Live(n) && n->Category == DISPLAY_GROUP_GENRE && n->ModelGroup == group && n->ModelType == type)
				return n;
		return nullptr;
	}

	// A particle of a group with these flags placed at the point (still, full opacity).
	static void ParticleAt(uint8_t flags, Point3D at)
	{
		const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, flags, 0, 0, 10, 0, 0.1f, 0);
		ASSERT_GE(group, 0);
		const Vector3D still = {0, 0, 0};
		ASSERT_FALSE(AddParticleToGroup(group, &at, &still, 1, 1));
	}
};

TEST_F(Firecracker, ModelsBoxesAndLevels)
{
	struct Case
	{
		int kind;
		uint8_t parm0;
		int modelType;
		float scale, top, left, front;
	};
	const Case cases[] = {
		{LEVEL_KIND_NIGHT, 0, 7, 0.6f, 200, -160, 160},
		{LEVEL_KIND_NIGHT, 1, 8, 0.6f, 60, -70, 30},
		{LEVEL_KIND_HIVE, 4, 3, 0.3f, 60, -70, 30},
	};
	for (const Case& c : cases) {
		gLevelKind = int16_t(c.kind);
		ObjNode* f = Add(AddFirecracker, Keep(Item(28, kPX, kPZ, c.parm0)));
		ASSERT_TRUE(f);
		EXPECT_EQ(f->ModelType, c.modelType);
		EXPECT_FLOAT_EQ(f->Scale.x, c.scale);
		EXPECT_EQ(f->CollisionType, COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK);
		EXPECT_EQ(f->BoxTop, c.top);
		EXPECT_EQ(f->BoxBottom, 0);
		EXPECT_EQ(f->BoxLeft, c.left);
		EXPECT_EQ(f->BoxFront, c.front);
		DeleteObject(f);
	}
	for (int kind : {LEVEL_KIND_LAWN, LEVEL_KIND_POND, LEVEL_KIND_FOREST, LEVEL_KIND_ANTHILL}) {
		gLevelKind = int16_t(kind);
		TerrainItemEntry& item = Keep(Item(28, kPX, kPZ));
		EXPECT_TRUE(Fatal([&] { AddFirecracker(&item, kPX, kPZ); }, "AddFirecracker: not on this level!")) << kind;
	}
}

TEST_F(Firecracker, InTheHiveItGoesOffWithItsDetonatorAndIsGoneForGood)
{
	gLevelKind = LEVEL_KIND_HIVE;
	Player();
	TerrainItemEntry& item = Keep(Item(28, kPX + 600, kPZ, 3));
	ObjNode* f = Add(AddFirecracker, item);
	gDetonatorFired[2] = 1;                               // another detonator: nothing
	ParticleAt(PFLAG_FIRE, f->Position);                  // fire does not light hive firecrackers
	Frames(3);
	ASSERT_TRUE(Live(f));

	gDetonatorFired[3] = 1;
	Frames(1);
	EXPECT_FALSE(Live(f));
	EXPECT_TRUE(item.flags & ITEM_FLAGS_INUSE);           // the item never comes back
	EXPECT_GE(LiveParticles(PFLAG_FIRE | PFLAG_BOUNCE), 80);
	EXPECT_EQ(FindModel(2, 1), nullptr);                  // no fire in the hive

	// Re-entering the window with the detonator fired: present, without an object.
	TerrainItemEntry& again = Keep(Item(28, kPX + 600, kPZ, 3));
	const int before = gNumObjNodes;
	EXPECT_TRUE(AddFirecracker(&again, kPX + 600, kPZ));
	EXPECT_EQ(gNumObjNodes, before);
}

TEST_F(Firecracker, AtNightAFireParticleSetsItOffAndLeavesAFireThatHurtsAndFades)
{
	Player();
	ObjNode* f = Add(AddFirecracker, Keep(Item(28, kPX + 400, kPZ, 1)));
	ParticleAt(PFLAG_WATER | PFLAG_BOUNCE, {kPX + 400, 30, kPZ});
	Frames(2);
	ASSERT_TRUE(Live(f));

	ParticleAt(PFLAG_FIRE, {kPX + 400, 30, kPZ});
	Frames(1);
	EXPECT_FALSE(Live(f));
	ObjNode* fire = FindModel(2, 1);
	ASSERT_TRUE(fire);
	EXPECT_EQ(fire->CollisionType, COLLTYPE_HURTSPLAYER | COLLTYPE_HURTSENEMY);
	EXPECT_EQ(fire->CollisionSides, SIDE_TOUCH);
	EXPECT_FLOAT_EQ(fire->Damage, 0.25f);
	EXPECT_FLOAT_EQ(fire->Scale.x, 300);
	EXPECT_FLOAT_EQ(fire->DrawMods.diffuseColor[3], 0.6f);
	// Each frame it grows by 600 per second, the box following, and the opacity is its remaining life.
	Frames(1);
	EXPECT_NEAR(fire->Scale.x, 300 + 600 * kDt, 0.5f);
	EXPECT_EQ(fire->BoxRight, int(fire->Scale.x));
	EXPECT_NEAR(fire->DrawMods.diffuseColor[3], 0.6f - kDt, 1e-4f);
	Frames(6);                                            // 320 + 120: the player 400 away is inside now
	EXPECT_LT(gPlayerInfo.health, 1.0f);
	int frames = 0;
	ASSERT_TRUE(StepUntil(30, [&] { return !Live(fire); }, &frames));
	EXPECT_NEAR((frames + 7) * kDt, 0.6f, 1.5f * kDt);
}

TEST_F(Firecracker, AFireAntsBreathLightsOneInItsWay)
{
	Player();
	ObjNode* f = Add(AddFirecracker, Keep(Item(28, kPX, kPZ + 400, 0)));   // the big one, between them
	TerrainItemEntry& antItem = Keep(Item(15, kPX, kPZ + 700));
	ASSERT_TRUE(Add(AddWingedFireAnt, antItem));
	ASSERT_TRUE(StepUntil(90, [&] { return !Live(f); }));
	EXPECT_TRUE(FindModel(2, 1));
}

}  // namespace
