// The bug's kick (aim, hit test, what each kicked kind receives) and the jump assist that steers a
// jumping bug toward targets.
//
// Invariants:
// - A kick reaches each object at most once, however many of its boxes touch the kick cube.
// - The object scans stop at the first node of sort key SLOT_OF_DUMB: nothing after it collides.
#include "Player/PlayerMove.h"
#include "Player/PlayerMoveBehaviours.h"

#include "Audio/Sound.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/GameFlow.h"

#include <cmath>

namespace {

constexpr float kKickAimRange = 300.0f;
constexpr float kKickTurnRate = 9.0f;
constexpr Point3D kKickFootOffset = {0, -10, -50};   // on joint 0
constexpr float kKickReach = 40.0f;                  // half-size of the cube the kick hits

constexpr float kJumpAssistMinRange = 15.0f;
constexpr float kJumpAssistMaxRange = 290.0f;
constexpr float kJumpAssistTurnRate = 9.0f;
constexpr float kJumpAssistPull = 500.0f;

// What a kicked skeleton creature receives, by skeleton type: a velocity along the bug's facing
// (forward × sin/cos of the heading, plus an upward part) and a damage (0: the kind takes the kick
// velocity alone).
struct KickEntry
{
	uint8_t skeletonType;
	float forward;
	float up;
	float damage;
};
constexpr KickEntry kKickTable[] = {
	{0, 700, 700, 0},        // boxer fly
	{3, 700, 700, 0.4f},     // ant
	{8, 700, 700, 0},        // mosquito
	{10, 700, 700, 0.4f},    // spider
	{16, 300, 0, 0.4f},      // ant king
	{17, 0, 0, 0},           // larva: its own reaction
	{18, 700, 700, 0},       // flying bee
	{20, 300, 0, 0.4f},      // queen bee
	{21, 300, 700, 0.4f},    // roach
};

// Model items that react to a kick: (group, type), and the level it is limited to (-1: every level).
struct KickableModel
{
	uint8_t group;
	uint8_t type;
	int16_t onlyLevel;
};
constexpr KickableModel kKickableModels[] = {
	{2, 2, -1},    // power-up container
	{2, 9, -1},    // lady-bug cage
	{3, 8, -1},    // critter
	{0, 5, 9},     // the king's water pipe
};

constexpr int kMaxKicked = MAX_COLLISIONS;
ObjNode* gKicked[kMaxKicked];

const KickEntry* FindKickEntry(int skeletonType)
{
	for (const KickEntry& e : kKickTable)
		if (e.skeletonType == skeletonType)
			return &e;
	return nullptr;
}

bool IsKickableModel(const ObjNode* node)
{
	for (const KickableModel& m : kKickableModels)
		if (node->ModelGroup == m.group && node->ModelType == m.type && (m.onlyLevel < 0 || m.onlyLevel == gLevelIndex))
			return true;
	return false;
}

void KickObject(ObjNode* target, float heading)
{
	if (target->Category == SKELETON_GENRE) {
		const int type = target->ModelType;
		const KickEntry* e = FindKickEntry(type);
		if (!e || type >= PLAYER_MAX_KICK_SKELETONS || !gPlayerMoveHooks.kickEnemy[type])
			return;
		const Vector3D v = {-e->forward * std::sin(heading), e->up, -e->forward * std::cos(heading)};
		gPlayerMoveHooks.kickEnemy[type](target, &v, e->damage);
	} else if (IsKickableModel(target) && gPlayerMoveHooks.itemKicked) {
		gPlayerMoveHooks.itemKicked(target);
	}
}

// Nearest object of the type (by horizontal distance from the point) that passes the filter.
template <typename Filter>
ObjNode* FindNearest(uint32_t type, const Point3D& from, float* outDistance, Filter accept)
{
	ObjNode* best = nullptr;
	float bestDistance = 0;
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next) {
		if (node->SortKey >= SLOT_OF_DUMB)
			break;
		if (!(node->CollisionType & type) || node == gPlayerNode || node->CollisionType == OBJNODE_DELETED_MARKER)
			continue;
		if (!accept(node))
			continue;
		const float d = CalcDistance2D(from.x, from.z, node->Position.x, node->Position.z);
		if (!best || d < bestDistance) {
			best = node;
			bestDistance = d;
		}
	}
	*outDistance = bestDistance;
	return best;
}

} // namespace

//============================================================================
// Kick
//============================================================================

void AimPlayerKick(ObjNode* theNode)
{
	float distance;
	ObjNode* target = FindNearest(COLLTYPE_KICKABLE, gCurrentPosition, &distance, [](ObjNode*) { return true; });
	if (target && distance < kKickAimRange)
		TurnObjectTowardPoint(theNode, &gCurrentPosition, target->Position.x, target->Position.z, kKickTurnRate, false);
}

void DoPlayerKick()
{
	ObjNode* player = gPlayerNode;
	Point3D foot;
	GetPointOnJoint(player, 0, &kKickFootOffset, &foot);

	const int count = TestBoxAgainstObjects(foot.y + kKickReach, foot.y - kKickReach, foot.x - kKickReach,
		foot.x + kKickReach, foot.z + kKickReach, foot.z - kKickReach, COLLTYPE_KICKABLE);
	if (count == 0)
		return;

	// Each object once, collected before any reaction runs collision tests of its own.
	int numKicked = 0;
	for (int i = 0; i < count; i++) {
		ObjNode* target = gCollisionList[i].objectPtr;
		bool seen = false;
		for (int k = 0; k < numKicked; k++)
			seen = seen || gKicked[k] == target;
		if (!seen)
			gKicked[numKicked++] = target;
	}

	PlayEffect3D(EFFECT_POUND, &foot);
	const float heading = player->Rotation.y;
	for (int k = 0; k < numKicked; k++)
		if (gKicked[k]->CollisionType != OBJNODE_DELETED_MARKER)
			KickObject(gKicked[k], heading);
}

//============================================================================
// Jump assist
//============================================================================

void DoJumpAssist()
{
	ObjNode* player = gPlayerNode;
	const float top = gCurrentPosition.y + player->BoxTop;
	float distance;
	ObjNode* target = FindNearest(COLLTYPE_JUMPTARGET, gCurrentPosition, &distance,
		[top](ObjNode* node) { return node->Position.y - node->CullSphere[3] < top; });
	if (!target || distance < kJumpAssistMinRange || distance > kJumpAssistMaxRange)
		return;

	TurnObjectTowardPoint(player, &gCurrentPosition, target->Position.x, target->Position.z, kJumpAssistTurnRate, false);

	if (target->CollisionType & COLLTYPE_PULLJUMPER) {
		Vector2D toward;
		NormalizeVector2D(target->Position.x - gCurrentPosition.x, target->Position.z - gCurrentPosition.z, &toward);
		const float pull = kJumpAssistPull * gFrameStep;
		gCurrentPosition.x += toward.x * pull;
		gCurrentPosition.z += toward.y * pull;
		gCurrentVelocity.x += toward.x * pull;
		gCurrentVelocity.z += toward.y * pull;
	}
}
