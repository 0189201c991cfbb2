// Scenario tests of the spider and its web in the forest: the real object system and skeletons on a flat
// playfield, a fixed 1/30 s frame step, state asserted. Also the map-add limits of the crawling kinds.
#include "Enemies/CreatureTestKit.h"

#include <iterator>

namespace {

// The collision flags a spider carries once it has dropped. While it still hangs, its
// CollisionType is 0.
constexpr uint32_t kDroppedSpider = COLLTYPE_JUMPTARGET | COLLTYPE_KICKABLE | COLLTYPE_CONTACTHARM | COLLTYPE_ENEMY;

// Fixture on the forest level with the spider, pond fish and skippy skeletons loaded. The map
// items it creates are owned by mItems, so they outlive the enemies built from them for the whole
// test.
class Spider : public CreatureFixture
{
protected:
	void SetUp() override
	{
		SetUpLevel(LEVEL_KIND_FOREST, {SKELETON_TYPE_SPIDER, SKELETON_TYPE_PONDFISH, SKELETON_TYPE_SKIPPY});
	}

	// Builds a type-36 terrain item and hands it to AddSpider at (x, z). Returns null when the add
	// is refused, for instance at the enemy limits checked in the last test, and otherwise the
	// newest spider-kind object. Each item is a separate heap object, so its address stays fixed
	// while the vector grows.
	ObjNode* AddMapSpider(float x, float z)
	{
		mItems.push_back(std::make_unique<TerrainItemEntry>());
		mItems.back()->type = 36;
		if (!AddSpider(mItems.back().get(), int(x), int(z)))
			return nullptr;
		return LastOfKind(ENEMY_KIND_SPIDER);
	}

	// A spider that has dropped and walks, at the given point.
	ObjNode* WalkingSpider(float x, float z)
	{
		ObjNode* spider = AddMapSpider(x, z);
		// Animation 2 is walking, as the drop test shows: 0 while hanging, 1 while dropping, 2
		// after landing. This allows up to 90 frames for the drop and landing.
		EXPECT_TRUE(StepUntil(90, [spider] { return Anim(spider) == 2; }));
		return spider;
	}

	// Both finders look up the web object by its move function. They return null when there is
	// none, and the tests use this to wait for a spit and for a trap to appear or break.
	static ObjNode* WebBall()
	{
		return FindObject([](const ObjNode* n) { return n->MoveFunc == MoveSpiderWebBall; });
	}
	static ObjNode* WebTrap()
	{
		return FindObject([](const ObjNode* n) { return n->MoveFunc == MoveSpiderWebTrap; });
	}

	std::vector<std::unique_ptr<TerrainItemEntry>> mItems;
};

TEST_F(Spider, HangsHiddenAndUntouchableUntilThePlayerIsWithin700ThenDropsAndLetsItsThreadGo)
{
	// 750 from the player is outside the 700 trigger. For 30 frames the spider stays hidden at
	// height 1000 in animation 0 with no collision.
	ObjNode* spider = AddMapSpider(kPlayerX, kPlayerZ - 750);
	ASSERT_NE(spider, nullptr);
	ObjNode* thread = spider->ChainedNode;
	ASSERT_NE(thread, nullptr);
	EXPECT_EQ(thread->ModelType, 3);                        // the forest's thread model
	Frames(30);
	EXPECT_EQ(Anim(spider), 0);
	EXPECT_TRUE(spider->StatusBits & STATUS_BIT_HIDDEN);
	EXPECT_TRUE(thread->StatusBits & STATUS_BIT_HIDDEN);
	EXPECT_EQ(spider->CollisionType, 0u);
	EXPECT_FLOAT_EQ(spider->Position.y, 1000);

	PutPlayerAt(kPlayerX, 0, kPlayerZ - 100);               // now 650 away
	Frames(1);
	EXPECT_EQ(Anim(spider), 1);
	EXPECT_FALSE(spider->StatusBits & STATUS_BIT_HIDDEN);
	EXPECT_FALSE(thread->StatusBits & STATUS_BIT_HIDDEN);
	EXPECT_EQ(spider->CollisionType, kDroppedSpider);
	EXPECT_LT(spider->Position.y, 1000);                    // the drop ran in the same frame
	// While it drops, the thread sits about 100 above the spider.
	EXPECT_NEAR(thread->Position.y, spider->Position.y + 100, 1);

	// The drop slows as it nears the ground: about 1.3 s from 1000 to 55.
	ASSERT_TRUE(StepUntil(60, [spider] { return Anim(spider) != 1; }));
	// Once it lands in animation 2, the spider unchains the thread. The thread stays alive under
	// its own move function.
	EXPECT_EQ(Anim(spider), 2);
	EXPECT_EQ(spider->ChainedNode, nullptr);
	EXPECT_EQ(thread->MoveFunc, MoveSpiderThread);
	EXPECT_TRUE(Alive(thread));
	Frames(1);
	EXPECT_NEAR(spider->Position.y, 55, 1);
}

TEST_F(Spider, SpitsAWebBallWithin500WhenFacingThePlayer)
{
	ObjNode* spider = WalkingSpider(kPlayerX, kPlayerZ + 600);
	ASSERT_TRUE(StepUntil(60, [] { return WebBall() != nullptr; })) << "never spat";
	// The spit happened inside the 500 range from the player, on the 2D distance.
	EXPECT_LT(QuickDistance2D(spider->Position.x, spider->Position.z, kPlayerX, kPlayerZ), 500);
	ObjNode* ball = WebBall();
	EXPECT_EQ(ball->ModelType, 4);
	EXPECT_EQ(ball->Variant, TRIGGER_KIND_SPIDER_WEB);
	EXPECT_EQ(ball->CollisionType, COLLTYPE_JUMPTARGET | COLLTYPE_PLAYERONLY | COLLTYPE_TRIGGER);
	// It flies at 600 along the spider's heading, toward the player (−z), and grows.
	const Point3D p0 = ball->Position;
	const float s0 = ball->Scale.x;
	Frames(3);
	// The ball may already have reached the player within 3 frames, so flight is checked only
	// while it lives. 600 per second over 3 frames of 1/30 s gives 60 along −z, and the scale
	// grows by 0.05 over the same frames.
	if (Alive(ball)) {
		EXPECT_NEAR(p0.z - ball->Position.z, 60, 8);
		EXPECT_NEAR(ball->Scale.x - s0, 0.05f, 0.001f);
	}
	ASSERT_TRUE(StepUntil(40, [spider] { return Anim(spider) == 2; })) << "spitting never ended";
}

// The web ball from a spider that is then removed, so that nothing else touches the trapped player.
TEST_F(Spider, AWebBallTrapsTheBugOrTheBallForTwoAndAHalfSecondsThenItStandsAgain)
{
	// One pass with the player as a bug, then one as the rolling ball. Both end with the player a
	// bug in the trapped animation.
	for (bool asBall : {false, true}) {
		SCOPED_TRACE(asBall ? "ball" : "bug");
		if (asBall)
			InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);     // with the ball's own movement
		else
			LetThePlayerMove();
		ObjNode* spider = WalkingSpider(kPlayerX, kPlayerZ + 600);
		ASSERT_TRUE(StepUntil(60, [] { return WebBall() != nullptr; }));
		// The ball keeps flying after its spider is deleted.
		DeleteEnemy(spider);
		ASSERT_TRUE(StepUntil(30, [] { return WebTrap() != nullptr; })) << "the ball never reached the player";
		EXPECT_EQ(WebBall(), nullptr);
		ASSERT_TRUE(gPlayerIsBug);
		EXPECT_EQ(BugAnim(), BUGANIM_TRAPPED);
		EXPECT_EQ(WebTrap()->ModelType, 5);
		EXPECT_EQ(CountEvents("EVENT trapped "), asBall ? 2 : 1);

		// Held still: the arrow keys move nothing.
		const Point3D held = gPlayerNode->Position;
		// 66 held frames are 2.2 s. Then up to 15 more frames are allowed for the web to break, so
		// the hold lasts between 66 and 81 frames, around the 2.5 s of the test name.
		for (int i = 0; i < 66; i++) {
			PressKeys({SDL_SCANCODE_UP, SDL_SCANCODE_LEFT});
			Frames(1);
		}
		ReleaseKeys();
		EXPECT_EQ(BugAnim(), BUGANIM_TRAPPED);
		EXPECT_NEAR(gPlayerNode->Position.x, held.x, 1);
		EXPECT_NEAR(gPlayerNode->Position.z, held.z, 1);
		ASSERT_TRUE(StepUntil(15, [] { return WebTrap() == nullptr; })) << "the web never broke";
		EXPECT_EQ(BugAnim(), BUGANIM_STAND);
		Frames(20);
	}
}

TEST_F(Spider, TheWebBreaksAsSoonAsThePlayerLeavesTheTrappedAnimation)
{
	LetThePlayerMove();
	ObjNode* spider = WalkingSpider(kPlayerX, kPlayerZ + 600);
	ASSERT_TRUE(StepUntil(60, [] { return WebBall() != nullptr; }));
	DeleteEnemy(spider);
	ASSERT_TRUE(StepUntil(30, [] { return WebTrap() != nullptr; }));
	// Setting any other animation directly, knockback here, is enough. The trap is gone after one
	// frame.
	SetSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_KNOCKBACK);
	Frames(1);
	EXPECT_EQ(WebTrap(), nullptr);
}

TEST_F(Spider, AWalkingSpiderPouncesOnATrappedBugWithin500)
{
	// 650 away is outside the 500 pounce range, so the spider must walk in before it leaps.
	ObjNode* spider = WalkingSpider(kPlayerX, kPlayerZ + 650);
	SetSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_TRAPPED);
	ASSERT_TRUE(StepUntil(30, [spider] { return Anim(spider) == 7; })) << "never pounced";
	EXPECT_GT(spider->Velocity.y, 900);                      // leapt at 1100, less a frame's fall
	EXPECT_LT(QuickDistance2D(spider->Position.x, spider->Position.z, kPlayerX, kPlayerZ), 500 + 20);
	ASSERT_TRUE(StepUntil(60, [spider] { return Anim(spider) != 7; })) << "never landed";
	EXPECT_EQ(Anim(spider), 2);
}

// The kick hook is called directly, with an upward and −z kick vector. Animation 4 is the
// knocked-dead state, in which the spider is only solid.
TEST_F(Spider, OneKickKillsItAndTheBallKnocksOnlyAboveSpeed1400)
{
	// A kick (0.4) is more than a spider's health (0.3).
	ObjNode* kicked = WalkingSpider(kPlayerX + 600, kPlayerZ);
	ASSERT_NE(gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_SPIDER], nullptr);
	const Vector3D kick = {0, 700, -700};
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_SPIDER](kicked, &kick, 0.4f);
	EXPECT_EQ(Anim(kicked), 4);
	EXPECT_EQ(kicked->CollisionType, COLLTYPE_SOLID);
	EXPECT_EQ(kicked->MapItem, nullptr);                        // it never returns
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_SPIDER], 1);        // counted until the body goes
	Frames(30);
	EXPECT_TRUE(Alive(kicked));                                 // lies where it fell while near

	struct Case
	{
		float speed;
		bool knocked;
	};
	// A boundary pair. At 1400 the hook leaves the spider's health at 0.3. At 1401 it knocks the
	// spider with 0.6, so health becomes 0.3 − 0.6 = −0.3. The hook returns false both times.
	const Case cases[] = {{1400, false}, {1401, true}};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case& c = cases[i];
		ObjNode* spider = WalkingSpider(kPlayerX - 600, kPlayerZ + 200 * float(i));
		// The player node itself is the ball. Only its speed and velocity are set before the hook
		// is called.
		ObjNode* ball = gPlayerNode;
		ball->Speed = c.speed;
		ball->Velocity = {c.speed, 0, 0};
		ASSERT_NE(gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_SPIDER], nullptr);
		EXPECT_FALSE(gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_SPIDER](ball, spider)) << c.speed;
		EXPECT_EQ(Anim(spider) == 4, c.knocked) << c.speed;     // 0.6 kills outright
		EXPECT_FLOAT_EQ(spider->Health, c.knocked ? 0.3f - 0.6f : 0.3f);
	}
}

TEST_F(Spider, ADroppedMapSpiderHurtsTheRollingBallButASplineSpiderIsKnockedByIt)
{
	MakeRoundSpline(kPlayerX, kPlayerZ + 1000, 900, 400);
	SplineItemEntry splineItem{};
	splineItem.type = 36;
	splineItem.placement = 0.5f;                               // (1600, 1700): within 500 of the player
	// Adds the spider through the spline routine for item type 36. Until it leaves the spline it
	// is not counted in gEnemyCount.
	ASSERT_TRUE(gSplineItemAddRoutines[36](0, &splineItem));
	ObjNode* splineSpider = gSplineObjectList[0];
	EXPECT_EQ(gEnemyCount, 0);
	// With the player inside 500, the spider leaves the spline within two frames. From then on it
	// is counted among spider kinds and stands on the floor at 55.
	ASSERT_TRUE(StepUntil(2, [splineSpider] { return !(splineSpider->StatusBits & STATUS_BIT_FOLLOWSPLINE); }));
	splineSpider->MoveFunc = nullptr;                          // it stands still for the hit
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_SPIDER], 1);
	EXPECT_NEAR(splineSpider->Position.y, 55, 1);

	ObjNode* mapSpider = WalkingSpider(kPlayerX + 600, kPlayerZ);
	mapSpider->MoveFunc = nullptr;

	struct Case
	{
		ObjNode* spider;
		bool playerHurt, spiderKnocked;
	};
	// In each pass a ball rolls at 2000 along +x from 140 short of the spider. The dropped map
	// spider hurts it and is not knocked. The spline spider is knocked and leaves the player
	// unhurt.
	for (const Case c : {Case{mapSpider, true, false}, Case{splineSpider, false, true}}) {
		SCOPED_TRACE(c.spider == mapSpider ? "map spider" : "spline spider");
		if (gPlayerIsBug)
			InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
		const Point3D at = c.spider->Position;
		PutPlayerAt(at.x - 140, 50, at.z);                      // a fast ball rolling into it
		// Health is reset to 1 and the hurt timer cleared, so a hit in this pass shows as health
		// below 1.
		gPlayerInfo.health = 1;
		PlayerHurtTimer(gPlayerNode) = 0;
		gPlayerNode->Velocity = {2000, 0, 0};
		gPlayerNode->Speed = 2000;
		Frames(2);
		EXPECT_EQ(gPlayerInfo.health < 1, c.playerHurt);
		EXPECT_EQ(Anim(c.spider) == 4, c.spiderKnocked);        // knocked with 0.6: dead
	}
}

TEST_F(Spider, MapAddLimitsOfTheCrawlingKinds)
{
	struct Case
	{
		const char* name;
		bool (*add)(TerrainItemEntry*, int, int);
		int kind;
		int16_t total, ofKind;
		bool accepted;
	};
	// Each case presets the total and per-kind counts. Any kind is refused at a total of 11 and
	// accepted at 10. Spiders are accepted up to 4 of their kind and refused at 5, fish at 2 and
	// 3, and skippy still at 9. Only an accepted add raises its kind's count by one.
	const Case cases[] = {
		{"spider", AddSpider, ENEMY_KIND_SPIDER, 10, 4, true},
		{"spider", AddSpider, ENEMY_KIND_SPIDER, 10, 5, false},
		{"spider", AddSpider, ENEMY_KIND_SPIDER, 11, 0, false},
		{"fish", AddPondFish, ENEMY_KIND_PONDFISH, 10, 2, true},
		{"fish", AddPondFish, ENEMY_KIND_PONDFISH, 10, 3, false},
		{"fish", AddPondFish, ENEMY_KIND_PONDFISH, 11, 0, false},
		{"skippy", AddSkippy, ENEMY_KIND_SKIPPY, 10, 9, true},
		{"skippy", AddSkippy, ENEMY_KIND_SKIPPY, 11, 0, false},
	};
	TerrainItemEntry items[std::size(cases)] = {};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case& c = cases[i];
		gEnemyCount = c.total;
		gEnemyCountByKind[c.kind] = c.ofKind;
		EXPECT_EQ(c.add(&items[i], 1000, 1000), c.accepted) << c.name << " total " << c.total << " of kind " << c.ofKind;
		EXPECT_EQ(gEnemyCountByKind[c.kind], c.ofKind + (c.accepted ? 1 : 0)) << c.name;
	}
	// The added objects refer to these stack items, so all objects are deleted before the array
	// goes out of scope. Then the player is created again.
	DeleteAllObjNodes();
	CreatePlayerAtLevelStart();
}

} // namespace
