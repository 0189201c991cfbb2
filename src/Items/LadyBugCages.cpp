// Lady-bug cages: four posts, a cage and the caged lady bug; a fast ball or a kick breaks the cage, counts
// the rescue and lets the lady bug fly away.
//
// Invariants: the chain runs post 0 → post 1 → post 2 → post 3 → cage → lady bug, and post 0 carries the
// MapItem, so the whole group leaves the area together. Freeing cuts the cage out of the chain, clears the
// MapItem (the item never returns) and deletes the cage at once, so a repeated trigger call in the same
// frame finds the cage deleted and counts nothing.
#include "Items/ItemCommon.h"
#include "Items/Items.h"

#include "Audio/Sound.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonDef.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

constexpr int kNumPosts = 4;
constexpr float kPostOffsets[kNumPosts][2] = {{-129, -129}, {-129, 129}, {129, 129}, {129, -129}};
constexpr float kPostScale = 0.3f;
constexpr float kPostLift = 10;
constexpr uint16_t kCageSortKey = 4;
constexpr uint32_t kCageCollision = COLLTYPE_TRIGGER | COLLTYPE_SOLID | COLLTYPE_KICKABLE | COLLTYPE_CAMERABLOCK;
constexpr float kBugScale = 0.9f;
constexpr float kBugLift = 100;

enum
{
	LADYBUG_ANIM_FLY = 0,
	LADYBUG_ANIM_TAKEOFF = 1,
	LADYBUG_ANIM_CAGED = 2,
};

constexpr float kFlyLift = 100;                 // upward acceleration, units/s²
constexpr float kFlyTurnRate = 1;               // radians per second
constexpr float kShadowFadeHeight = 1250;
constexpr float kAlwaysDrawnBelow = 3000;

[[noreturn]] void AssertFailed(int line, const char* what)
{
	ShowFatalAlert("Assertion failed! %s:%d: %s", "AddLadyBugBonus", line, what);
}

void MoveFreedLadyBug(ObjNode* bug)
{
	if (ItemLeftActiveArea(bug) || (bug->StatusBits & STATUS_BIT_CULLED)) {
		DeleteObject(bug);
		return;
	}
	SkeletonObj* skeleton = bug->Skeleton;
	if (skeleton && skeleton->stopped && skeleton->animNum != LADYBUG_ANIM_FLY)
		BlendToSkeletonAnim(skeleton, LADYBUG_ANIM_FLY, 8);
	if (!skeleton || skeleton->animNum != LADYBUG_ANIM_FLY)
		return;

	const float dt = gFrameStep;
	bug->Velocity.y += kFlyLift * dt;
	bug->Position.y += bug->Velocity.y * dt;
	bug->Rotation.y += kFlyTurnRate * dt;

	const float height = bug->Position.y - TerrainHeightAt(bug->Position.x, bug->Position.z, 0);
	if (bug->Shadow) {
		const float fade = 1.0f - height / kShadowFadeHeight;
		SetObjectOpacity(bug->Shadow, fade > 0 ? fade : 0);
	}
	if (height > kAlwaysDrawnBelow)
		bug->StatusBits &= ~STATUS_BIT_NEVERCULL;

	if (bug->SoundChannel < 0)
		bug->SoundChannel = PlayEffect3D(EFFECT_LADYBUGRESCUE, &bug->Position);
	else
		UpdateEffectChannel3D(EFFECT_LADYBUGRESCUE, &bug->SoundChannel, &bug->Position);

	UpdateObjectShadow(bug);
	RebuildObjectTransform(bug);
}

void FreeLadyBug(ObjNode* cage)
{
	ObjNode* bug = cage->ChainedNode;
	ObjNode* lastPost = cage->ChainOwner;

	// Cut the cage out of the chain: the posts stay, the lady bug lives on by itself.
	cage->ChainedNode = nullptr;
	cage->ChainOwner = nullptr;
	if (lastPost) {
		lastPost->ChainedNode = nullptr;
		ObjNode* first = lastPost;
		while (first->ChainOwner)
			first = first->ChainOwner;
		first->MapItem = nullptr;
	}

	if (bug && !IsDeleted(bug)) {
		bug->ChainOwner = nullptr;
		bug->MoveFunc = MoveFreedLadyBug;
		bug->StatusBits |= STATUS_BIT_NEVERCULL;
		if (bug->Skeleton)
			BlendToSkeletonAnim(bug->Skeleton, LADYBUG_ANIM_TAKEOFF, 7);
		AttachShadowToObject(bug, 5, 5, false);
	}

	AddLadyBugRescued();
	Trace_Printf(kTrace_Events, "EVENT trigger item=cage rescued=%d x=%.0f z=%.0f", int(gLevelCounters.ladyBugsRescued),
		cage->Position.x, cage->Position.z);
	ExplodeObject(cage, 700, 9, 1, 0.6f);
	PlayEffect3DWithParms(EFFECT_POUND, &cage->Position, 62, 2.0f);
	DeleteObject(cage);
}

}  // namespace

bool AddLadyBugBonus(TerrainItemEntry* itemPtr, int x, int z)
{
	const float fx = float(x), fz = float(z);
	const float y = TerrainHeightAt(fx, fz, 0);

	ObjNode* previous = nullptr;
	for (int i = 0; i < kNumPosts; i++) {
		ObjNode* post = MakeItemModel(2, 10, fx + kPostOffsets[i][0], y + kPostLift, fz + kPostOffsets[i][1],
			gDistanceFadeStatusBits, kCageSortKey, i == 0 ? MoveItemLeavingArea : nullptr,
			float(i - 1) * kQuarterTurn, kPostScale);
		if (!post)
			AssertFailed(__LINE__, "post[i]");
		if (previous) {
			previous->ChainedNode = post;
			post->ChainOwner = previous;
		} else {
			post->MapItem = itemPtr;
		}
		previous = post;
	}

	ObjNode* cage = MakeItemModel(2, 9, fx, y, fz, gDistanceFadeStatusBits | STATUS_BIT_DOUBLESIDED, kCageSortKey,
		nullptr, 0, 1);
	if (!cage)
		AssertFailed(__LINE__, "cage");
	cage->CollisionType = kCageCollision;
	cage->CollisionSides = SIDE_ALL;
	cage->TriggerFaces = SIDE_ALL;
	cage->Variant = TRIGGER_KIND_LADYBUG_CAGE;
	SetObjectBoxExtents(cage, 200, 0, -130, 130, 130, -130);
	previous->ChainedNode = cage;
	cage->ChainOwner = previous;

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_LADYBUG;
	def.StartAnim = LADYBUG_ANIM_CAGED;
	def.Coord = {fx, y + kBugLift, fz};
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = kCageSortKey;
	def.Scale = kBugScale;
	ObjNode* bug = MakeNewSkeletonObject(&def);
	if (!bug)
		AssertFailed(__LINE__, "bug");
	cage->ChainedNode = bug;
	bug->ChainOwner = cage;
	return true;
}

bool DoTrig_LadyBugCage(ObjNode* theNode, ObjNode* whoNode, uint32_t)
{
	if (IsDeleted(theNode))
		return true;
	if (gPlayerIsBug || whoNode != gPlayerNode || !(whoNode->Speed > CAGE_BREAK_SPEED))
		return true;
	FreeLadyBug(theNode);
	return true;
}

void KickLadyBugCage(ObjNode* cage)
{
	if (IsDeleted(cage))
		return;
	FreeLadyBug(cage);
}
