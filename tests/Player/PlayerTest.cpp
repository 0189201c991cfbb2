// The player: creation at the start, both forms and the switch between them (mesh ownership, shadow,
// collision box), the morph key's gates, room to stand, damage and its order, kill counts, knock-back of the
// ball, ball time, death, respawn and invincibility.
#include "Player/PlayerTestKit.h"

#include "QD3D/FatalAlertExpect.h"
#include "Objects/Pool.h"
#include "QD3D/TriMesh.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

// Float pi, so the expected headings below can be written as fractions of a turn: 3π/4 is 135° and
// π/2 is 90°.
constexpr float kPi = 3.14159265358979f;

// Counts the effect channels whose info reports the given effect number. Tests call
// StopAllEffectChannels first, so a result of 1 means this one call started the sound, and 0 means
// it did not start or has stopped.
int CountEffectChannels(int effect)
{
	int n = 0;
	for (int c = 0; c < GetEffectChannelCount(); c++)
		n += GetEffectChannelInfo(c).effectNum == effect;
	return n;
}

// The base fixture with no changes, so these tests are named Player.*.
class Player : public PlayerFixture
{
};

// The same fixture, but UseCeiling(190) runs before the base SetUp, so the ceiling is chosen
// before the fixture's own setup runs.
class PlayerUnderCeiling : public PlayerFixture
{
protected:
	void SetUp() override
	{
		UseCeiling(190.0f);
		PlayerFixture::SetUp();
	}
	// Sets every cell of height layer 1 to h. The tests below use it to raise or lower the ceiling
	// between checks.
	void SetCeiling(float h) { mMap->SetHeights(1, [h](int, int) { return h; }); }
};

}  // namespace

// The start heading of 3π/4 is index 3 × 45°. The restart heading of π/2 is (3 >> 1) = 1 × 90°. So
// one start index gives both angles.
TEST_F(Player, StartsAsTheBugAtTheStartItemAndRespawnsFacingAWholeQuarterTurn)
{
	CreatePlayerAtLevelStart();
	ObjNode* bug = gPlayerNode;
	ASSERT_NE(bug, nullptr);
	EXPECT_TRUE(gPlayerIsBug);
	EXPECT_EQ(bug->Category, SKELETON_GENRE);
	EXPECT_EQ(BugAnim(), BUGANIM_STAND);
	EXPECT_FLOAT_EQ(bug->Position.x, 1600);
	EXPECT_FLOAT_EQ(bug->Position.z, 1600);
	EXPECT_FLOAT_EQ(bug->Position.y, 0);
	EXPECT_FLOAT_EQ(bug->Rotation.y, 3 * kPi / 4);       // start: index × 45°
	EXPECT_FLOAT_EQ(gRestartAngle, kPi / 2);             // restart: (index >> 1) × 90°
	EXPECT_FLOAT_EQ(bug->Scale.x, 1.7f);
	EXPECT_EQ(bug->SortKey, 200);
	EXPECT_EQ(bug->CollisionType, 1u);
	EXPECT_EQ(bug->BoxTop, 180);
	EXPECT_EQ(bug->BoxBottom, 0);
	EXPECT_EQ(bug->BoxLeft, -42);
	EXPECT_EQ(bug->BoxFront, 42);
	EXPECT_FLOAT_EQ(bug->Damage, 0.5f);
	EXPECT_FLOAT_EQ(gMaxPlayerSpeed, 700);
	EXPECT_NE(bug->Shadow, nullptr);
	EXPECT_NE(bug->MoveFunc, nullptr);
}

TEST_F(Player, TheBallIsTheCurledBugsOwnMeshesWithOwnershipMoved)
{
	CreatePlayerAtLevelStart();
	ObjNode* bug = gPlayerNode;
	bug->Position = {1000, 0, 1200};
	bug->Rotation.y = 1.0f;
	bug->Velocity = {10, 20, 30};
	// Odd values for the hurt timer, velocity and old boxes, so the checks after the switch show
	// that the ball carries them over rather than resetting them.
	PlayerHurtTimer(bug) = 1.5f;
	RebuildObjectTransform(bug);
	CalcObjectBoxFromNode(bug);
	bug->OldCollisionBoxes[0] = {1, 2, 3, 4, 5, 6};
	ObjNode* shadow = bug->Shadow;
	const int numMeshes = bug->NumMeshes;
	ASSERT_GT(numMeshes, 0);
	// Copies the mesh pointers before the switch. After it, the bug is marked deleted, and only
	// the ball's mesh table can be trusted.
	std::vector<TriMeshData*> meshes(bug->Meshes, bug->Meshes + numMeshes);

	ObjNode* ball = InitPlayer_Ball(bug, &bug->Position);
	EXPECT_EQ(gPlayerNode, ball);
	EXPECT_FALSE(gPlayerIsBug);
	EXPECT_EQ(ball->Category, DISPLAY_GROUP_GENRE);
	EXPECT_EQ(ball->Skeleton, nullptr);
	ASSERT_EQ(ball->NumMeshes, numMeshes);
	for (int i = 0; i < numMeshes; i++)
	{
		EXPECT_EQ(ball->Meshes[i], meshes[i]);
		EXPECT_TRUE(ball->OwnsMesh[i]);
		EXPECT_FALSE(bug->OwnsMesh[i]);
	}
	// The old bug is flagged for deletion, not freed at once. Its OwnsMesh entries are all false,
	// so deleting it frees no meshes.
	EXPECT_EQ(bug->CollisionType, OBJNODE_DELETED_MARKER);
	// Position 50 above the bug, heading kept; the meshes are around the ball's own origin now.
	EXPECT_FLOAT_EQ(ball->Position.y, 50);
	EXPECT_FLOAT_EQ(ball->Rotation.y, 1.0f);
	for (TriMeshData* m : meshes)
	{
		EXPECT_LT(std::fabs(m->bounds.min.x), 200);
		EXPECT_LT(std::fabs(m->bounds.max.z), 200);
		EXPECT_LT(m->bounds.max.y, 150);
		EXPECT_GT(m->bounds.min.y, -150);
	}
	EXPECT_EQ(ball->Shadow, shadow);
	// The ball's centre is 50 above the feet, so a bottom of -50 puts the box's base at the old
	// feet height of 0.
	EXPECT_EQ(ball->BoxTop, 45);
	EXPECT_EQ(ball->BoxBottom, -50);
	EXPECT_FLOAT_EQ(ball->OldCollisionBoxes[0].left, 1);
	EXPECT_FLOAT_EQ(ball->OldCollisionBoxes[0].bottom, 6);
	EXPECT_FLOAT_EQ(ball->Velocity.z, 30);
	EXPECT_FLOAT_EQ(PlayerHurtTimer(ball), 1.5f);
	EXPECT_FLOAT_EQ(ball->Damage, 0.5f);
	EXPECT_FLOAT_EQ(gMaxPlayerSpeed, 2800);
	EXPECT_TRUE(gInfobarUpdateBits & INFOBAR_UPDATE_FORM);

	// Back to the bug and round again: every mesh is freed exactly once (ASan checks leaks and double frees).
	gPlayerPosition = ball->Position;
	// The ball's centre is at y 50, and the new bug stands at 0, which is 50 lower, the reverse of
	// the curl.
	ObjNode* bug2 = InitPlayer_Bug(ball, &gPlayerPosition, 0, BUGANIM_UNCURL);
	EXPECT_FLOAT_EQ(bug2->Position.y, 0);
	EXPECT_FLOAT_EQ(bug2->Rotation.y, 1.0f);            // the ball's heading
	EXPECT_EQ(BugAnim(), BUGANIM_UNCURL);
	EXPECT_TRUE(gPlayerIsBug);
	// Each round switches both ways. The MoveAllObjects calls let the deleted nodes be collected,
	// so a mesh freed twice or never would show up.
	for (int round = 0; round < 3; round++)
	{
		ObjNode* b = InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
		gPlayerPosition = b->Position;
		InitPlayer_Bug(b, &gPlayerPosition, 0, BUGANIM_UNCURL);
		MoveAllObjects();
	}
	MoveAllObjects();
	MoveAllObjects();
}

TEST_F(Player, FormSwitchMisuseIsFatalWithTheGamesTexts)
{
	// A null old object and a ball passed as the bug each stop the game with their own message.
	// FatalAssertion matches the text.
	EXPECT_TRUE(FatalAssertion([] { InitPlayer_Ball(nullptr, &gPlayerPosition); }, "oldObj"));
	MakeBall();
	EXPECT_TRUE(FatalAssertion([] { InitPlayer_Ball(gPlayerNode, &gPlayerPosition); },
		"To become ball, player must be bug"));
}

TEST_F(Player, MorphKeyCurlsOnlyFromGroundAnimationsAndNeedsBallTime)
{
	CreatePlayerAtLevelStart();
	struct Case
	{
		int anim;
		float ballTime;
		bool curls;
	};
	// Only standing, walking and kicking can curl. Jumping, falling, swimming and dying cannot,
	// and a ball time of 0 blocks the curl even when standing.
	const Case cases[] = {
		{BUGANIM_STAND, 1, true}, {BUGANIM_WALK, 1, true}, {BUGANIM_KICK, 1, true}, {BUGANIM_JUMP, 1, false},
		{BUGANIM_FALL, 1, false}, {BUGANIM_SWIM, 1, false}, {BUGANIM_DEATH, 1, false}, {BUGANIM_STAND, 0, false},
	};
	for (const Case& c : cases)
	{
		SetSkeletonAnim(gPlayerNode->Skeleton, c.anim);
		gPlayerInfo.ballTime = c.ballTime;
		// Releasing first makes the next press a new press. Without it the key counts as held, and
		// the held case below shows that a held key does nothing.
		ReleaseKeys();
		PressKeys({SDL_SCANCODE_SPACE});
		CheckMorphKey();
		EXPECT_EQ(BugAnim() == BUGANIM_CURLUP, c.curls) << "anim " << c.anim << " ball time " << c.ballTime;
		EXPECT_TRUE(gPlayerIsBug);              // the ball is made when the curl ends
	}
	// Held, not newly pressed: nothing.
	SetSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_STAND);
	gPlayerInfo.ballTime = 1;
	PressKeys({SDL_SCANCODE_SPACE});
	CheckMorphKey();
	EXPECT_EQ(BugAnim(), BUGANIM_STAND);

	// The ball uncurls on the key when there is room.
	InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
	gPlayerPosition = gPlayerNode->Position;
	ReleaseKeys();
	PressKeys({SDL_SCANCODE_SPACE});
	CheckMorphKey();
	EXPECT_TRUE(gPlayerIsBug);
	EXPECT_EQ(BugAnim(), BUGANIM_UNCURL);
}

TEST_F(PlayerUnderCeiling, RoomToBeBugNeedsMoreThan190AndTheBallWaitsForIt)
{
	MakeBall();
	gPlayerPosition = gPlayerNode->Position;
	// The ceiling at exactly 190 refuses the bug, and 190.01 allows it, so the room needed is
	// strictly more than 190.
	EXPECT_FALSE(HasRoomToBeBug());
	SetCeiling(190.01f);
	EXPECT_TRUE(HasRoomToBeBug());
	// With the level's ceiling flag off, even a ceiling layer at 10 is ignored.
	gLevelHasCeiling = false;
	SetCeiling(10);
	EXPECT_TRUE(HasRoomToBeBug());
	gLevelHasCeiling = true;

	// Out of ball time under a 190 ceiling: stays the ball, and the morph key does nothing.
	SetCeiling(190);
	// Draining from 0.001 stops at 0, not below. Under the 190 ceiling the empty ball cannot
	// uncurl, so it stays the ball.
	gPlayerInfo.ballTime = 0.001f;
	DrainBallTime();
	EXPECT_FLOAT_EQ(gPlayerInfo.ballTime, 0);
	EXPECT_FALSE(gPlayerIsBug);
	ReleaseKeys();
	PressKeys({SDL_SCANCODE_SPACE});
	CheckMorphKey();
	EXPECT_FALSE(gPlayerIsBug);
	// Room again: the next drain uncurls it.
	SetCeiling(400);
	DrainBallTime();
	EXPECT_TRUE(gPlayerIsBug);
	EXPECT_EQ(BugAnim(), BUGANIM_UNCURL);
}

TEST_F(Player, BallTimeDrainsAtItsRateAndUncurlsTheBallWhenEmpty)
{
	for (bool kiddie : {false, true})
	{
		gPrefs.kiddieMode = kiddie;
		gPlayerInfo.ballTime = 1;
		MakeBall();
		gInfobarUpdateBits = 0;
		// 300 frames at 1/30 s are 10 s. A drop of 0.4 gives 0.04 per second, and the 0.3 in
		// kiddie mode gives 0.03 per second.
		for (int frame = 0; frame < 300; frame++)           // 10 s
			DrainBallTime();
		EXPECT_NEAR(gPlayerInfo.ballTime, kiddie ? 0.7f : 0.6f, 1e-4) << "kiddie " << kiddie;
		EXPECT_TRUE(gInfobarUpdateBits & INFOBAR_UPDATE_BALLTIME);
		EXPECT_FALSE(gPlayerIsBug);
		// Taking more than is left clamps to 0 and uncurls at once, because this fixture has room
		// to stand.
		SubtractBallTime(1.0f);
		EXPECT_FLOAT_EQ(gPlayerInfo.ballTime, 0);
		EXPECT_TRUE(gPlayerIsBug);
		EXPECT_EQ(BugAnim(), BUGANIM_UNCURL);
		DeleteAllObjNodes();
	}
}

TEST_F(Player, HurtPlayerIgnoresWhatItShouldAndOtherwiseHurtsInOrder)
{
	struct Case
	{
		const char* name;
		float damage;
		bool invincible, ignoreInvincibility, dead, hurtTimeLeft;
		bool hurts;
	};
	const Case cases[] = {
		{"plain hit", 0.2f, false, false, false, false, true},
		{"zero damage", 0.0f, false, false, false, false, false},
		{"invincible", 0.2f, true, false, false, false, false},
		{"invincibility ignored", 0.2f, true, true, false, false, true},
		{"dead", 0.2f, false, false, true, false, false},
		{"within the hurt time", 0.2f, false, false, false, true, false},
	};
	ObjNode attacker{};
	attacker.Velocity = {300, -50, -400};
	for (const Case& c : cases)
	{
		DeleteAllObjNodes();
		gPlayerInfo.health = 1;
		gPlayerIsDead = c.dead;
		gInvincibleTimer = c.invincible ? 5 : 0;
		CreatePlayerAtLevelStart();
		// Set both before and after the player is made, so the chosen value is the one in force
		// when HurtPlayer runs.
		gInvincibleTimer = c.invincible ? 5 : 0;
		PlayerHurtTimer(gPlayerNode) = c.hurtTimeLeft ? 1 : 0;
		// The listener is placed near the player, and every channel is stopped, so any
		// EFFECT_GETHIT counted afterwards was started by this hit alone.
		UpdateEarPosition({1600, 200, 1900}, gPlayerPosition);
		StopAllEffectChannels();
		gCurrentVelocity = {0, 0, 0};
		gInfobarUpdateBits = 0;

		HurtPlayer(&attacker, c.damage, c.ignoreInvincibility, true, true, 3);

		EXPECT_FLOAT_EQ(gPlayerInfo.health, c.hurts ? 0.8f : 1.0f) << c.name;
		EXPECT_EQ(CountEffectChannels(EFFECT_GETHIT), c.hurts ? 1 : 0) << c.name;
		if (!c.hurts)
			continue;
		EXPECT_FLOAT_EQ(PlayerHurtTimer(gPlayerNode), 3) << c.name;
		EXPECT_TRUE(gInfobarUpdateBits & INFOBAR_UPDATE_HEALTH);
		EXPECT_EQ(gPlayerNode->Skeleton->animNum, BUGANIM_KNOCKBACK) << c.name;
		EXPECT_FLOAT_EQ(gPlayerNode->Velocity.x, 300);
		// x and z come from the attacker, but y is 800 no matter the attacker's -50. The
		// knock-back always pops the bug upward.
		EXPECT_FLOAT_EQ(gPlayerNode->Velocity.y, 800);
		EXPECT_FLOAT_EQ(gPlayerNode->Velocity.z, -400);
		EXPECT_FLOAT_EQ(gCurrentVelocity.y, 800);         // set-working-velocity passed on
		// Faces where the push came from: against (300, -400).
		const float want = YAngleTowardPoint(0, 0, 0, -300, 400);
		EXPECT_NEAR(gPlayerNode->Rotation.y, want, 1e-4) << c.name;
	}

	// Without an attacker the knock-back is the zero vector and the heading stays.
	DeleteAllObjNodes();
	gPlayerIsDead = false;
	gInvincibleTimer = 0;
	gPlayerInfo.health = 1;
	CreatePlayerAtLevelStart();
	const float heading = gPlayerNode->Rotation.y;
	gPlayerNode->Velocity = {5, 5, 5};
	HurtPlayer(nullptr, 0.1f, false, false, true, 3);
	EXPECT_FLOAT_EQ(gPlayerNode->Velocity.x, 0);
	EXPECT_FLOAT_EQ(gPlayerNode->Velocity.y, 0);
	EXPECT_FLOAT_EQ(gPlayerNode->Rotation.y, heading);

	// Kiddie mode halves the damage.
	gPrefs.kiddieMode = 1;
	PlayerHurtTimer(gPlayerNode) = 0;
	HurtPlayer(nullptr, 0.2f, false, false, false, 3);
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.9f - 0.1f);
}

TEST_F(Player, SinglePrecisionKillCounts)
{
	struct Case
	{
		float damage;
		bool kiddie;
		int killingHit;
	};
	// These are the counts that repeated float subtraction from 1 gives. With 0.2 the test expects
	// a sixth hit, so five hits leave health above zero. With 0.1 and 0.04, zero is reached on
	// hits 10 and 25. In kiddie mode, 0.2 halves to 0.1, so it also takes 10.
	const Case cases[] = {{0.2f, false, 6}, {0.12f, false, 9}, {0.1f, false, 10}, {0.04f, false, 25}, {0.2f, true, 10}};
	for (const Case& c : cases)
	{
		DeleteAllObjNodes();
		gPrefs.kiddieMode = c.kiddie;
		gPlayerIsDead = false;
		gPlayerInfo.health = 1;
		CreatePlayerAtLevelStart();
		int hits = 0;
		// The cap of 100 ends the loop even if the player never dies.
		while (!gPlayerIsDead && hits < 100)
		{
			// The hurt timer is cleared before each hit, since a hit within the hurt time is
			// ignored, as in the table above.
			PlayerHurtTimer(gPlayerNode) = 0;
			HurtPlayer(nullptr, c.damage, false, false, false, 3);
			hits++;
			if (!gPlayerIsDead)
			{
				EXPECT_GT(gPlayerInfo.health, 0.0f);
			}
		}
		EXPECT_EQ(hits, c.killingHit) << "damage " << c.damage << " kiddie " << c.kiddie;
		// The killing hit leaves exactly 0, never a negative health.
		EXPECT_EQ(gPlayerInfo.health, 0.0f);
		EXPECT_EQ(BugAnim(), BUGANIM_DEATH);
	}
}

TEST_F(Player, AKnockBackOnTheBallWaitsForTheEndOfItsMove)
{
	MakeBall();
	gPlayerPosition = gPlayerNode->Position;
	ObjNode attacker{};
	attacker.Velocity = {100, 0, 0};
	// On the ball the knock-back is only stored. Health drops at once, but the switch to the bug
	// waits.
	HurtPlayer(&attacker, 0.1f, false, true, true, 3);
	EXPECT_FALSE(gPlayerIsBug);                  // still rolling
	EXPECT_TRUE(gPendingKnockback);
	EXPECT_FLOAT_EQ(gPendingKnockbackVector.x, 100);
	EXPECT_FLOAT_EQ(gPendingKnockbackVector.y, 800);
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.9f);

	// The ball's move ends by applying it with the switch allowed.
	const Vector3D v = gPendingKnockbackVector;
	// Applying the stored vector with the switch allowed turns the ball into the bug. It also
	// clears the pending flag and passes the vector on as the working velocity.
	KnockbackPlayer(&v, true, true);
	EXPECT_TRUE(gPlayerIsBug);
	EXPECT_FALSE(gPendingKnockback);
	EXPECT_EQ(BugAnim(), BUGANIM_KNOCKBACK);
	EXPECT_FLOAT_EQ(gPlayerNode->Velocity.x, 100);
	EXPECT_FLOAT_EQ(gPlayerNode->Velocity.y, 800);
	EXPECT_FLOAT_EQ(gCurrentVelocity.x, 100);
}

TEST_F(Player, DyingAsTheBallBecomesTheBugInItsDeathAnimation)
{
	MakeBall();
	gPlayerPosition = gPlayerNode->Position;
	SubtractHealth(1.0f);
	EXPECT_TRUE(gPlayerIsDead);
	EXPECT_TRUE(gPlayerIsBug);
	EXPECT_EQ(BugAnim(), BUGANIM_DEATH);
	// Already dead: a second death changes nothing.
	SetSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_STAND);
	// The player is already dead, so a second death leaves the animation set just above unchanged.
	StartPlayerDeath(true);
	EXPECT_EQ(BugAnim(), BUGANIM_STAND);
}

TEST_F(Player, RespawnIsWholeAtTheRestartPointOnTheFloor)
{
	for (bool asBall : {false, true})
	{
		DeleteAllObjNodes();
		gPlayerIsDead = false;
		CreatePlayerAtLevelStart();
		// The floor is at 40, and the restart point's y of 999 is ignored. The respawn lands on
		// the floor height at x 2000, z 2400.
		mMap->SetHeights(0, [](int, int) { return 40.0f; });
		gRestartPoint = {2000, 999, 2400};
		if (asBall)
			InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
		// A buddy exists before the respawn and is gone after it.
		CreateMyBuddy(1700, 1700);
		gPlayerNode->Position = {500, 300, 500};
		gPlayerInfo.health = 0;
		gPlayerIsDead = true;
		gInvincibleTimer = 4;
		gPlayerBurning = true;
		gPendingKnockback = true;

		RespawnPlayer();
		ObjNode* p = gPlayerNode;
		EXPECT_TRUE(gPlayerIsBug) << asBall;
		EXPECT_EQ(BugAnim(), BUGANIM_STAND);
		EXPECT_FLOAT_EQ(p->Position.x, 2000);
		EXPECT_FLOAT_EQ(p->Position.z, 2400);
		EXPECT_FLOAT_EQ(p->Position.y, 40);
		EXPECT_FLOAT_EQ(p->Rotation.y, gRestartAngle);
		EXPECT_FLOAT_EQ(p->OldPosition.x, 2000);
		EXPECT_FLOAT_EQ(gPlayerPosition.x, 2000);
		EXPECT_FLOAT_EQ(PlayerHurtTimer(p), 3);
		EXPECT_EQ(p->CollisionType, 1u);
		EXPECT_FLOAT_EQ(p->Velocity.x, 0);
		EXPECT_FLOAT_EQ(gPlayerInfo.health, 1);
		EXPECT_FALSE(gPlayerIsDead);
		EXPECT_FLOAT_EQ(gInvincibleTimer, 0);
		EXPECT_FALSE(gPlayerBurning);
		EXPECT_FALSE(gPendingKnockback);
		EXPECT_EQ(gBuddyNode, nullptr);
		// Flattens the floor again, so the next round's start position is at height 0.
		mMap->SetHeights(0, [](int, int) { return 0.0f; });
	}
}

TEST_F(Player, InvincibilitySparklesFlowInTwoStreamsUntilTheTimeRunsOut)
{
	CreatePlayerAtLevelStart();
	gPlayerPosition = gPlayerNode->Position;
	gInvincibleTimer = 2.5f;
	auto liveGroups = [] {
		int n = 0;
		for (int i = 0; i < PARTICLE_GROUP_POOL; i++)
			n += Pool_IsUsed(gParticleGroupPool, i);
		return n;
	};
	UpdateInvincibility();
	// While more than two seconds are left, there are two sparkle groups and one shield sound.
	EXPECT_EQ(liveGroups(), 2);
	EXPECT_EQ(CountEffectChannels(EFFECT_SHIELD), 1);
	for (int frame = 0; frame < 30; frame++)        // past the last two seconds: one stream only
	{
		MoveParticleGroups();
		UpdateInvincibility();
	}
	// The first call plus 30 more make 31 frames, each taking 1/30 from 2.5.
	EXPECT_NEAR(gInvincibleTimer, 2.5f - 31.0f / 30, 1e-3);
	for (int frame = 0; frame < 60; frame++)
		UpdateInvincibility();
	// 60 more frames run past zero. The timer clamps at 0, and the shield sound is stopped.
	EXPECT_EQ(gInvincibleTimer, 0.0f);
	EXPECT_EQ(CountEffectChannels(EFFECT_SHIELD), 0);
	// A hit lands again.
	HurtPlayer(nullptr, 0.1f, false, false, false, 3);
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.9f);
}

TEST_F(Player, TheBallMoveAppliesAPendingKnockBackAtItsEnd)
{
	MakeBall();
	gPlayerPosition = gPlayerNode->Position;
	ObjNode attacker{};
	attacker.Velocity = {100, 0, 0};
	HurtPlayer(&attacker, 0.1f, false, true, true, 3);
	ASSERT_FALSE(gPlayerIsBug);
	// The pending knock-back from the hit is applied at the end of this one ball move.
	MoveAllObjects();                             // one frame of the real ball move
	EXPECT_TRUE(gPlayerIsBug);
	EXPECT_FALSE(gPendingKnockback);
	EXPECT_EQ(BugAnim(), BUGANIM_KNOCKBACK);
	// The bounds are loose to allow for what the rest of the frame does to the knock-back velocity
	// of (100, 800).
	EXPECT_NEAR(gPlayerNode->Velocity.x, 100, 10);
	EXPECT_GT(gPlayerNode->Velocity.y, 700);
}
