// Particle groups without a window: the group pool and its generations, every behaviour flag in a small
// scenario (a fixture terrain, a stand-in player box, an object with boxes), the magnet pull, the life of a
// particle, the camera-facing quads a group submits, and the ripple ring.
#include "Items/Particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Objects/ObjectNodes.h"
#include "Objects/Pool.h"
#include "Player/PlayerMove.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Terrain/SuperTileTestKit.h"
#include "Terrain/TerrainQueries.h"

namespace {

// Installed as gFrameStep in SetUp. Every expected motion value is a per-second rate times this
// 0.05.
constexpr float kParticleDt = 0.05f;

// The arguments of one call to gParticleHurtPlayer, kept in gHurtCalls in order.
struct HurtCall
{
	ObjNode* attacker;
	float damage;
	bool ignoreInvincibility, setWorkingVelocity, knockback;
	float hurtTime;
};
std::vector<HurtCall> gHurtCalls;
bool gHurtKills = false;

// Stands in for HurtPlayer. When gHurtKills is set it marks the player dead, as a lethal hit
// would, so the burn-on-death case can be checked.
void RecordHurt(ObjNode* attacker, float damage, bool ignore, bool working, bool knockback, float hurtTime)
{
	gHurtCalls.push_back({attacker, damage, ignore, working, knockback, hurtTime});
	if (gHurtKills)
		gPlayerIsDead = true;
}

class Particles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		DeleteAllObjNodes();
		InitObjectList();
		gParticleTexturesLoaded = true;   // no window here: the groups draw with texture 0
		InitParticleGroups();
		// The real frame step is saved and put back in TearDown.
		savedStep = gFrameStep;
		gFrameStep = kParticleDt;
		gParticleHurtPlayer = RecordHurt;
		gHurtCalls.clear();
		gHurtKills = false;
		gPlayerIsDead = false;
		// Tests default to bug form; the hurt test switches to ball form per case.
		gPlayerIsBug = true;
		gPlayerBurning = false;
	}
	void TearDown() override
	{
		FreeParticleGroups();
		gParticleHurtPlayer = HurtPlayer;
		gFrameStep = savedStep;
		gPlayerNode = nullptr;
		gPlayerBurning = false;
		gPlayerIsDead = false;
		DeleteAllObjNodes();
	}

	// Every group gone and the system made again (still without textures).
	static void Restart()
	{
		// FreeParticleGroups clears the loaded flag, so it is set again before the system is
		// rebuilt without textures.
		FreeParticleGroups();
		gParticleTexturesLoaded = true;
		InitParticleGroups();
	}
	// Every group made here uses image 0. The default size of 10 matches the 10-unit floor and
	// ceiling margins used below.
	static int32_t Group(uint8_t type = PARTICLE_TYPE_PLAIN, uint8_t flags = 0, float gravity = 0, float magnet = 0,
		float size = 10, float sizeLoss = 0, float alphaLoss = 0)
	{
		return NewParticleGroup(type, flags, gravity, magnet, size, sizeLoss, alphaLoss, 0);
	}
	static bool Add(int32_t id, Point3D where, Vector3D delta = {0, 0, 0}, float scale = 1, float alpha = 1)
	{
		return AddParticleToGroup(id, &where, &delta, scale, alpha);
	}
	// The low byte of an id is the group's slot; the bits above it are the generation.
	static ParticleGroupRecord& Record(int32_t id) { return gParticleGroups[id & 0xFF]; }
	static int Live(int32_t id) { return Record(id).pool->allocated; }

	// An object with one collision box around (x, y, z) of the given half-size.
	static ObjNode* BoxObject(Point3D at, float half)
	{
		// Collision boxes are filled as left, right, front, back, top, bottom, so this one is a
		// cube of side 2 × half centred on at.
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 100;
		def.Scale = 1;
		def.Coord = at;
		ObjNode* node = MakeNewObject(&def);
		AllocateCollisionBoxMemory(node, 1);
		node->CollisionBoxes[0] = {at.x - half, at.x + half, at.z + half, at.z - half, at.y + half, at.y - half};
		return node;
	}

	float savedStep = 0;
};

//============================================================================
// Pool and generations
//============================================================================

TEST_F(Particles, IdsCarryIndexAndGenerationAndTheFiftyFirstGroupIsRefused)
{
	for (int i = 0; i < PARTICLE_GROUP_POOL; i++) {
		const int32_t id = Group();
		// A fresh pool hands out slots in order, and the generation counts up from 0. Group i
		// therefore gets id i | (i << 8), for example 0x0303 for i = 3.
		ASSERT_EQ(id, i | (i << 8)) << i;
		EXPECT_TRUE(IsParticleGroupValid(id));
	}
	EXPECT_EQ(Group(), -1);
	EXPECT_EQ(gParticleGroupGeneration, PARTICLE_GROUP_POOL);   // a refused group takes no generation
}

TEST_F(Particles, TheTwoHundredFirstParticleIsRefused)
{
	const int32_t id = Group();
	for (int i = 0; i < PARTICLES_PER_GROUP; i++)
		ASSERT_FALSE(Add(id, {float(i), 0, 0})) << i;
	EXPECT_TRUE(Add(id, {0, 0, 0}));
	EXPECT_EQ(Live(id), PARTICLES_PER_GROUP);
	// The refused particle did not overwrite the last stored one at slot 199.
	EXPECT_EQ(Record(id).pos[199].x, 199);
}

TEST_F(Particles, AReusedGroupInvalidatesTheIdsOfItsOldLife)
{
	int32_t ids[PARTICLE_GROUP_POOL];
	for (int32_t& id : ids) {
		id = Group(PARTICLE_TYPE_PLAIN, 0, 0, 0, 10, 0, 0);
		Add(id, {0, 0, 0});
	}
	// Group 7's only particle fades out this frame; the group itself goes back to the pool next frame.
	Record(ids[7]).opacity[Pool_First(Record(ids[7]).pool)] = 0;
	Record(ids[7]).alphaLoss = 1;
	MoveParticleGroups();
	EXPECT_TRUE(IsParticleGroupValid(ids[7])) << "an emptied group lives until its next turn";
	MoveParticleGroups();
	// The second move finds the group empty and releases its slot.
	EXPECT_FALSE(IsParticleGroupValid(ids[7]));

	const int32_t reused = Group();
	ASSERT_EQ(reused & 0xFF, 7);
	// Slots 0 to 49 used generations 0 to 49, so the reuse of slot 7 carries generation 50.
	EXPECT_EQ(reused >> 8, PARTICLE_GROUP_POOL);
	EXPECT_FALSE(IsParticleGroupValid(ids[7]));
	// The stale id is refused (true) because its generation no longer matches the slot.
	EXPECT_TRUE(Add(ids[7], {1, 2, 3}));
	EXPECT_EQ(Live(reused), 0) << "the stale id must add nothing to the group's new life";
	EXPECT_FALSE(Add(reused, {1, 2, 3}));
	// A neighbouring group's id is unaffected by slot 7's reuse.
	EXPECT_TRUE(IsParticleGroupValid(ids[8]));
}

TEST_F(Particles, AGroupThatNeverGotAParticleIsReleasedOnItsFirstMove)
{
	const int32_t id = Group();
	MoveParticleGroups();
	EXPECT_FALSE(IsParticleGroupValid(id));
	EXPECT_EQ(gParticleGroupPool->allocated, 0);
}

TEST_F(Particles, TheGenerationWrapsAfter0x7FFFFE)
{
	// Starting at PARTICLE_MAX_GENERATION, the id takes generation 0x7FFFFE and the counter wraps
	// to 0. The next id is slot 1, generation 0, which is 1. Ids stay positive.
	gParticleGroupGeneration = PARTICLE_MAX_GENERATION;
	const int32_t last = Group();
	EXPECT_EQ(last, 0 | (0x7FFFFE << 8));
	EXPECT_TRUE(IsParticleGroupValid(last));
	EXPECT_EQ(gParticleGroupGeneration, 0);
	const int32_t next = Group();
	EXPECT_EQ(next, 1);
	EXPECT_TRUE(IsParticleGroupValid(next));
	EXPECT_EQ(gParticleGroupGeneration, 1);
}

TEST_F(Particles, InvalidIds)
{
	const int32_t id = Group();
	Add(id, {0, 0, 0});
	// The bad ids are: negatives; slot 50, past the pool; 255; slot 0 with generation 1 while that
	// slot holds generation 0; and the live id with one added to its generation.
	for (int32_t bad : {-1, -256, 50, 255, 0x100 | 0, id + 0x100})
		EXPECT_FALSE(IsParticleGroupValid(bad)) << bad;
	// Adding to a negative id, or asking for an image index past the table, fails a fatal
	// assertion instead of returning.
	EXPECT_TRUE(FatalAssertion([] { Add(-1, {0, 0, 0}); }, "groupID >= 0"));
	EXPECT_TRUE(FatalAssertion([] { NewParticleGroup(0, 0, 0, 0, 1, 0, 0, 8); },
		"imageIndex < NUM_PARTICLE_TEXTURES"));
}

TEST_F(Particles, InitKeepsLiveGroupsFreeIsIdempotentAndNewGroupNeedsInit)
{
	const int32_t id = Group();
	Add(id, {0, 0, 0});
	// The render mods are zeroed here, and a second init must set the checked bits and draw order
	// again. Live groups and their particles survive it.
	gParticleRenderMods.statusBits = 0;
	InitParticleGroups();
	EXPECT_TRUE(IsParticleGroupValid(id));
	EXPECT_EQ(Live(id), 1);
	EXPECT_EQ(gParticleRenderMods.statusBits & 0x62800u, 0x62800u);
	EXPECT_EQ(gParticleRenderMods.drawOrder, 2);

	FreeParticleGroups();
	FreeParticleGroups();
	EXPECT_FALSE(IsParticleGroupValid(id));
	// After freeing, NewParticleGroup asserts until the system is initialised again, while move,
	// draw and hit queries do nothing.
	EXPECT_TRUE(FatalAssertion([] { Group(); }, "gParticleGroupsInitialized"));
	MoveParticleGroups();    // nothing to do, no crash
	DrawParticleGroup();
	EXPECT_FALSE(ParticleHitObject(BoxObject({0, 0, 0}, 10), 0));

	gParticleTexturesLoaded = true;
	InitParticleGroups();
	// After the re-init, the first id is slot 0 with generation 0.
	EXPECT_EQ(Group(), 0);
}

//============================================================================
// Motion and life
//============================================================================

TEST_F(Particles, GravityChangesTheSpeedBeforeTheMove)
{
	const int32_t plain = Group(PARTICLE_TYPE_PLAIN, 0, 100);
	// Type 7 gets the gravity change to its speed, but its position never moves.
	const int32_t still = Group(7, 0, 100);    // an unknown type only gains speed
	Add(plain, {0, 50, 0}, {10, 20, -30});
	Add(still, {0, 50, 0}, {10, 20, -30});
	MoveParticleGroups();

	const ParticleGroupRecord& a = Record(plain);
	// Gravity is applied before the move: vy = 20 − 100 × 0.05 = 15, so y = 50 + 15 × 0.05 =
	// 50.75, while x moves 0.5 and z moves −1.5.
	EXPECT_FLOAT_EQ(a.vel[0].y, 20 - 100 * kParticleDt);
	EXPECT_FLOAT_EQ(a.pos[0].x, 10 * kParticleDt);
	EXPECT_FLOAT_EQ(a.pos[0].y, 50 + (20 - 100 * kParticleDt) * kParticleDt);
	EXPECT_FLOAT_EQ(a.pos[0].z, -30 * kParticleDt);
	const ParticleGroupRecord& b = Record(still);
	EXPECT_FLOAT_EQ(b.vel[0].y, 20 - 100 * kParticleDt);
	EXPECT_FLOAT_EQ(b.pos[0].y, 50);
}

TEST_F(Particles, ScaleIsTestedBeforeAlpha)
{
	// Per frame the scale drops by 2 × 0.05 = 0.1 and the alpha by 1 × 0.05 = 0.05.
	const int32_t id = Group(PARTICLE_TYPE_PLAIN, 0, 0, 0, 10, 2, 1);   // 0.1 scale and 0.05 alpha per frame
	Add(id, {0, 0, 0}, {}, 0.1f, 1.0f);     // shrinks to 0 this frame, with alpha left
	Add(id, {0, 0, 0}, {}, 1.0f, 0.05f);    // fades to 0 this frame
	Add(id, {0, 0, 0}, {}, 1.0f, 1.0f);     // lives
	MoveParticleGroups();
	const ParticleGroupRecord& g = Record(id);
	EXPECT_FALSE(Pool_IsUsed(g.pool, 0));
	// The size test removes particle 0 before its alpha is touched, so its opacity stays at 1.
	EXPECT_FLOAT_EQ(g.opacity[0], 1.0f) << "a particle that shrank away is not faded that frame";
	EXPECT_FALSE(Pool_IsUsed(g.pool, 1));
	ASSERT_TRUE(Pool_IsUsed(g.pool, 2));
	EXPECT_FLOAT_EQ(g.sizeFactor[2], 0.9f);
	EXPECT_FLOAT_EQ(g.opacity[2], 0.95f);

	const int32_t grows = Group(PARTICLE_TYPE_PLAIN, 0, 0, 0, 10, -0.6f, 0);
	Add(grows, {0, 0, 0});
	MoveParticleGroups();
	// A negative size loss grows the particle: 1 + 0.6 × 0.05 = 1.03.
	EXPECT_FLOAT_EQ(Record(grows).sizeFactor[0], 1 + 0.6f * kParticleDt);
}

TEST_F(Particles, MagnetsPullPairsTogether)
{
	constexpr float kPull = 1000, kSize = 10;
	struct Case
	{
		const char* name;
		float distance;
		float pull;   // expected |Δv| per particle
	} cases[] = {
		{"far apart: 1/d²", 40, kPull * kParticleDt / (40 * 40)},
		{"closer than a particle: capped at 1/size²", 4, kPull * kParticleDt / (kSize * kSize)},
		{"at the same point: no force", 0, 0},
	};
	for (const Case& c : cases) {
		Restart();
		const int32_t id = Group(PARTICLE_TYPE_MAGNET, 0, 0, kPull, kSize);
		Add(id, {100, 0, 0});
		Add(id, {100 + c.distance, 0, 0});
		MoveParticleGroups();
		const ParticleGroupRecord& g = Record(id);
		// Particle 0 is pulled +x toward particle 1 and particle 1 equally −x, and the move then
		// uses the new speed.
		EXPECT_NEAR(g.vel[0].x, c.pull, 1e-5f) << c.name;
		EXPECT_NEAR(g.vel[1].x, -c.pull, 1e-5f) << c.name;
		EXPECT_EQ(g.vel[0].y, 0) << c.name;
		EXPECT_FLOAT_EQ(g.pos[0].x, 100 + g.vel[0].x * kParticleDt) << c.name;
	}

	// A lone magnet particle moves like a plain one.
	const int32_t lone = Group(PARTICLE_TYPE_MAGNET, 0, 100, kPull, kSize);
	const int32_t plain = Group(PARTICLE_TYPE_PLAIN, 0, 100, kPull, kSize);
	Add(lone, {0, 0, 0}, {5, 6, 7});
	Add(plain, {0, 0, 0}, {5, 6, 7});
	MoveParticleGroups();
	EXPECT_EQ(Record(lone).pos[0].y, Record(plain).pos[0].y);
	EXPECT_EQ(Record(lone).vel[0].x, Record(plain).vel[0].x);
}

//============================================================================
// Floor, ceiling and the player
//============================================================================

class ParticlesOnTerrain : public Particles
{
protected:
	TestPlayfield map{20, 20, true};
	void SetUp() override
	{
		Particles::SetUp();
		// 80 per column at 0.5 per unit of x gives columns 160 wide. At x = 800 the floor is at
		// 500.
		map.SetHeights(TERRAIN_LAYER_FLOOR, [](int, int c) { return 100 + 80.0f * c; });   // rises 0.5 per unit of x
		map.SetHeights(TERRAIN_LAYER_CEILING, [](int, int) { return 2000.0f; });
	}
};

TEST_F(ParticlesOnTerrain, BouncingParticlesLeaveTheFloorWithFourTenthsOfTheirFallAndANormalPush)
{
	const int32_t bounce = Group(PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE);
	const int32_t falls = Group(PARTICLE_TYPE_PLAIN, 0);
	const float x = 800, z = 800, floorY = 100 + 0.5f * x;
	// From 512 falling at 100, the move ends at 507. That is below floor + 10 = 510, so the bounce
	// puts it at 510 with vy = 0.4 × 100 = 40 and adds 300 × the floor normal's x (about −134).
	Add(bounce, {x, floorY + 12, z}, {0, -100, 0});   // 5 units down: below floor + 10
	Add(falls, {x, floorY + 12, z}, {0, -100, 0});
	// At 505 but rising at 10, this particle only moves to 505.5. A bounce applies only to a
	// falling particle.
	Add(bounce, {x, floorY + 5, z}, {0, 10, 0});      // rising: left alone
	MoveParticleGroups();

	const ParticleGroupRecord& g = Record(bounce);
	const float nx = -0.5f / std::sqrt(1.25f);
	EXPECT_NEAR(g.pos[0].y, floorY + 10, 1e-3f);
	EXPECT_FLOAT_EQ(g.vel[0].y, 40);
	EXPECT_NEAR(g.vel[0].x, 300 * nx, 1e-3f);
	EXPECT_NEAR(g.vel[0].z, 0, 1e-3f);
	EXPECT_FLOAT_EQ(g.pos[1].y, floorY + 5 + 10 * kParticleDt);
	EXPECT_FLOAT_EQ(g.vel[1].x, 0);
	EXPECT_FLOAT_EQ(Record(falls).pos[0].y, floorY + 12 - 5);
}

TEST_F(ParticlesOnTerrain, TheCeilingStopsRisingParticlesButKeepsTheirVerticalSpeed)
{
	map.SetHeights(TERRAIN_LAYER_CEILING, [](int, int c) { return 2000 + 80.0f * c; });
	const int32_t capped = Group(PARTICLE_TYPE_PLAIN, PFLAG_CEILING);
	const int32_t free = Group(PARTICLE_TYPE_PLAIN, 0);
	// At x = 800 the ceiling is at 2400. From 2388 rising at 100, the particle reaches 2393, past
	// 2390, so it is held at 2390 and pushed by 1000 × the ceiling normal's x, keeping vy = 100.
	const float x = 800, z = 800, ceilingY = 2000 + 0.5f * x;
	Add(capped, {x, ceilingY - 12, z}, {0, 100, 0});
	Add(free, {x, ceilingY - 12, z}, {0, 100, 0});
	MoveParticleGroups();

	const ParticleGroupRecord& g = Record(capped);
	EXPECT_NEAR(g.pos[0].y, ceilingY - 10, 1e-3f);
	EXPECT_FLOAT_EQ(g.vel[0].y, 100);
	EXPECT_NEAR(g.vel[0].x, 1000 * gLastTerrainNormal[TERRAIN_LAYER_CEILING].x, 1e-3f);
	EXPECT_GT(g.vel[0].x, 400) << "the ceiling's normal points down and away from the slope";
	EXPECT_FLOAT_EQ(Record(free).pos[0].y, ceilingY - 12 + 5);
}

TEST_F(ParticlesOnTerrain, ParticlesHurtThePlayerTheyTouch)
{
	// The player box spans 2980 to 3020 in x. Offsets of 45 and 55 put the particle 25 and 35
	// beyond its edge.
	gPlayerNode = BoxObject({3000, 1800, 3000}, 20);
	struct Case
	{
		const char* name;
		uint8_t flags;
		bool bug;
		float offset;       // from the player's centre along x
		bool kills;
		int calls;
		float damage, hurtTime;
		bool burns;
	} cases[] = {
		{"bug form", PFLAG_HURTPLAYER, true, 45, false, 1, 0.15f, 1.2f, false},
		{"ball form", PFLAG_HURTPLAYER, false, 45, false, 1, 0.1f, 1.2f, false},
		{"burning, survived", PFLAG_HURTPLAYER | PFLAG_BURNPLAYER, true, 0, false, 1, 1.0f, 0.5f, false},
		{"burning, killed", PFLAG_HURTPLAYER | PFLAG_BURNPLAYER, true, 0, true, 1, 1.0f, 0.5f, true},
		{"out of reach", PFLAG_HURTPLAYER, true, 55, false, 0, 0, 0, false},
		{"burn bit alone does nothing", PFLAG_BURNPLAYER, true, 0, true, 0, 0, 0, false},
	};
	for (const Case& c : cases) {
		Restart();
		gHurtCalls.clear();
		gPlayerBurning = false;
		gPlayerIsDead = false;
		gPlayerIsBug = c.bug;
		gHurtKills = c.kills;
		const int32_t id = Group(PARTICLE_TYPE_PLAIN, c.flags);
		Add(id, {3000 + c.offset, 1800, 3000});
		MoveParticleGroups();
		ASSERT_EQ((int) gHurtCalls.size(), c.calls) << c.name;
		// Burning is set only when the hit left the player dead. A burn flag without the hurt flag
		// makes no call at all.
		EXPECT_EQ(gPlayerBurning, c.burns) << c.name;
		if (c.calls == 0)
			continue;
		const HurtCall& h = gHurtCalls[0];
		EXPECT_EQ(h.attacker, nullptr) << c.name;
		EXPECT_FLOAT_EQ(h.damage, c.damage) << c.name;
		EXPECT_FALSE(h.ignoreInvincibility || h.setWorkingVelocity || h.knockback) << c.name;
		EXPECT_FLOAT_EQ(h.hurtTime, c.hurtTime) << c.name;
	}
}

TEST_F(Particles, WithoutATerrainNoFloorCeilingOrPlayerContact)
{
	gPlayerNode = BoxObject({0, 0, 0}, 20);
	const int32_t id = Group(PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE | PFLAG_HURTPLAYER | PFLAG_CEILING);
	Add(id, {0, 0, 0}, {0, -100, 0});
	MoveParticleGroups();
	// Without a terrain there is no floor clamp, so y = 0 − 100 × 0.05 = −5. There is also no
	// hurt, even though the particle sits inside the player box.
	EXPECT_FLOAT_EQ(Record(id).pos[0].y, -5);
	EXPECT_TRUE(gHurtCalls.empty());
}

//============================================================================
// Hits on objects
//============================================================================

TEST_F(Particles, ParticleHitObjectMatchesMasksOpacityAndRange)
{
	ObjNode* enemy = BoxObject({0, 0, 0}, 50);   // box edge at x = 50: particles hit up to x = 90
	struct Case
	{
		const char* name;
		uint8_t flags;
		float x, alpha;
		uint16_t mask;
		bool hit;
	} cases[] = {
		{"mask 0 matches any group", 0, 60, 1, 0, true},
		{"matching bit", PFLAG_HURTENEMY | PFLAG_FIRE, 60, 1, PFLAG_HURTENEMY, true},
		{"no shared bit", PFLAG_HURTENEMY, 60, 1, PFLAG_WATER, false},
		{"alpha 0.4 counts", PFLAG_FIRE, 60, 0.4f, PFLAG_FIRE, true},
		{"fainter than 0.4 does not", PFLAG_FIRE, 60, 0.39f, PFLAG_FIRE, false},
		{"within 40 of the box", 0, 89, 1, 0, true},
		{"beyond 40 of the box", 0, 91, 1, 0, false},
	};
	for (const Case& c : cases) {
		Restart();
		const int32_t id = Group(PARTICLE_TYPE_PLAIN, c.flags);
		Add(id, {c.x, 0, 0}, {}, 1, c.alpha);
		// A hit needs the flags to share a bit with the mask (mask 0 takes any group), an opacity
		// of at least 0.4, and the particle within 40 of the box edge.
		EXPECT_EQ(ParticleHitObject(enemy, c.mask), c.hit) << c.name;
	}
}

//============================================================================
// Drawing
//============================================================================

TEST_F(Particles, EachGroupSubmitsOneMeshOfQuadsFacingTheCamera)
{
	// A view is built by hand without a window. With gFrameStarted set, DrawParticleGroup can
	// queue meshes.
	ViewSetup view{};
	view.cameraFrom = Point3D{100, 300, 800};
	view.cameraTo = Point3D{0, 0, 0};
	view.cameraUp = Vector3D{0, 1, 0};
	view.fov = 1.0f;
	view.hither = 10;
	view.yon = 5000;
	view.aspectRatio = 4.0f / 3.0f;
	QD3D_CalcCameraMatrices(&view);
	gCurrentViewSetup = &view;
	Render_ClearQueue();
	gFrameStarted = true;

	const int32_t a = Group(PARTICLE_TYPE_PLAIN, 0, 0, 0, 20);
	const int32_t hidden = Group(PARTICLE_TYPE_PLAIN, 0, 0, 0, 20);
	const Point3D centres[] = {{0, 0, 0}, {150, 50, -100}, {-120, 80, 60}};
	const float scales[] = {1.0f, 1.5f, 0.5f};
	const float alphas[] = {1.0f, 0.6f, 0.3f};
	for (int i = 0; i < 3; i++)
		Add(a, centres[i], {}, scales[i], alphas[i]);
	// The camera at z = 800 looks toward the origin, so z = 5000 is behind it.
	Add(a, {0, 0, 5000}, {}, 1, 1);             // behind the camera: skipped
	// This group's only particle is behind the camera too, so the group queues no mesh at all.
	Add(hidden, {100, 300, 2000}, {}, 1, 1);    // the hidden group submits nothing
	DrawParticleGroup();

	ASSERT_EQ(gMeshQueueSize, 1);
	const MeshQueueEntry* e = Render_GetQueuedEntry(0);
	const TriMeshData* m = e->mesh;
	EXPECT_EQ(m, Record(a).mesh);
	EXPECT_EQ(e->mods, &gParticleRenderMods);
	EXPECT_EQ(e->transform, nullptr);
	// The three visible particles give 4 points and 2 triangles each. The skipped one adds
	// nothing.
	ASSERT_EQ(m->numPoints, 12);
	ASSERT_EQ(m->numTriangles, 6);

	for (int q = 0; q < 3; q++) {
		const Point3D* p = m->points + 4 * q;
		const Point3D c = centres[q];
		const float s = 20 * scales[q];
		// Centred on the particle, upright, turned toward the camera about the vertical: the vertical edge is
		// the full size and the horizontal one shrinks with the camera's elevation.
		const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2, cz = (p[0].z + p[2].z) / 2;
		EXPECT_NEAR(cx, c.x, 1e-3f);
		EXPECT_NEAR(cy, c.y, 1e-3f);
		EXPECT_NEAR(cz, c.z, 1e-3f);
		const Vector3D e1 = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
		const Vector3D e2 = {p[3].x - p[0].x, p[3].y - p[0].y, p[3].z - p[0].z};
		EXPECT_NEAR(e1.y, -2 * s, 1e-3f) << "quad " << q;
		EXPECT_NEAR(std::fabs(e1.x) + std::fabs(e1.z), 0, 1e-4f) << "quad " << q;
		Vector3D toCamera;
		NormalizeVector3D(view.cameraFrom.x - c.x, view.cameraFrom.y - c.y, view.cameraFrom.z - c.z, &toCamera);
		const float horizontal = std::sqrt(toCamera.x * toCamera.x + toCamera.z * toCamera.z);
		// The horizontal edge has length 2s times the horizontal part of the unit vector toward
		// the camera. This shrinks as the camera sits higher above the particle.
		EXPECT_NEAR(Q3Vector3D_Length(&e2), 2 * s * horizontal, 1e-2f) << "quad " << q;
		Vector3D n;
		Q3Vector3D_Cross(&e1, &e2, &n);
		NormalizeVector3D(n.x, n.y, n.z, &n);
		const Vector3D toCameraXZ = {toCamera.x / horizontal, 0, toCamera.z / horizontal};
		EXPECT_NEAR(Q3Vector3D_Dot(&n, &toCameraXZ), 1, 1e-4f) << "quad " << q << " faces the camera";
		for (int k = 0; k < 4; k++) {
			// Vertex colours are four floats per vertex, and the alpha at index 3 carries the
			// particle's opacity.
			EXPECT_FLOAT_EQ(m->vertexColors[4 * (4 * q + k) + 3], alphas[q]);
			EXPECT_GE(p[k].x, m->bounds.min.x);
			EXPECT_LE(p[k].y, m->bounds.max.y);
		}
		const uint32_t* t = m->triangles + 6 * q;
		const uint32_t b = 4 * q;
		// Each quad is split into two triangles on its 0–2 diagonal.
		EXPECT_EQ(std::vector<uint32_t>(t, t + 6), (std::vector<uint32_t>{b, b + 1, b + 2, b, b + 2, b + 3}));
	}
	// Vertex 0 takes UV (0, 1) and vertex 2 takes (1, 0), so opposite corners span the whole
	// texture.
	EXPECT_EQ(m->vertexUVs[0], 0);
	EXPECT_EQ(m->vertexUVs[1], 1);
	EXPECT_EQ(m->vertexUVs[4], 1);
	EXPECT_EQ(m->vertexUVs[5], 0);

	Render_ClearQueue();
	gFrameStarted = false;
	gCurrentViewSetup = nullptr;
}

//============================================================================
// The ripple ring
//============================================================================

TEST_F(Particles, TheRippleWidensFadesAndGoes)
{
	// Gives the shared group four entries, enough to cover the model type 3 the ring uses. It is
	// set back to 0 at the end.
	gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 4;
	ObjNode* ring = SpawnRipple(10, 20, 30, 2);
	ASSERT_NE(ring, nullptr);
	EXPECT_EQ(ring->ModelGroup, MODEL_GROUP_SHARED1);
	EXPECT_EQ(ring->ModelType, 3);
	EXPECT_EQ(ring->SortKey, 3002);
	EXPECT_EQ(ring->StatusBits & 0x60804u, 0x60804u);
	EXPECT_EQ(ring->DrawMods.drawOrder, 1);
	// Health starts at 0.8 and doubles as the ring's opacity.
	EXPECT_FLOAT_EQ(ring->Health, 0.8f);
	EXPECT_FLOAT_EQ(ring->DrawMods.diffuseColor[3], 0.8f);
	EXPECT_FLOAT_EQ(ring->Position.y, 20);

	MoveAllObjects();
	// Each frame takes 0.8 × 0.05 = 0.04 off the health and adds 6 × 0.05 = 0.3 to the scale,
	// giving 2.3 after the first move.
	EXPECT_FLOAT_EQ(ring->Health, 0.8f - 0.8f * kParticleDt);
	EXPECT_FLOAT_EQ(ring->DrawMods.diffuseColor[3], ring->Health);
	EXPECT_FLOAT_EQ(ring->Scale.x, 2 + 6 * kParticleDt);
	EXPECT_FLOAT_EQ(ring->Transform.value[0][0], ring->Scale.x);

	// Gone on the first frame its opacity drops below 0 (computed the same way in single precision).
	int expected = 0;
	// Repeats the same float subtraction the ring uses, so the expected frame count matches its
	// rounding exactly.
	for (float h = 0.8f; h >= 0; h -= 0.8f * kParticleDt)
		expected++;
	int frames = 1;
	// The 100-frame cap ends the loop even if the ring is never deleted.
	while (ring->CollisionType != OBJNODE_DELETED_MARKER && frames < 100) {
		MoveAllObjects();
		frames++;
	}
	EXPECT_EQ(frames, expected);
	EXPECT_GE(frames, 20);
	gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 0;
}

}  // namespace
