// The stomping foot: a giant foot that walks along a spline by lifting, stamping down and standing
// planted for a moment; the higher it is, the faster it travels. It hurts and knocks back whoever it
// touches and blocks like a solid. A hazard, not an enemy: it is never counted and cannot be hurt.
//
// Invariants: the foot's State is 0 lifting, 1 stamping or 2 planted and FloatVars[kPhaseTime] is the time
// in that state; its y stays within floor … floor + kLiftHeight once a lift has started; it has exactly
// FOOT_NUM_BOXES collision boxes, recomputed from the corner table whenever it is in view.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Splines.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

namespace {

enum
{
	FOOT_ANIM_PLANTED = 0,
	FOOT_ANIM_LIFTING = 1,
	FOOT_ANIM_STAMPING = 2,
};

constexpr int kPhaseTime = 0;                 // FloatVars

constexpr float kFootScale = 10.0f;
constexpr uint16_t kFootSortKey = 80;
constexpr float kFootDamage = 0.3f;
constexpr uint32_t kStartHeightMask = 1023;   // a random start height above the floor
constexpr float kStartPhaseScale[FOOT_STATE_PLANTED + 1] = {1.0f, 0.75f, 0.5f};

constexpr float kLiftHeight = 950.0f;
constexpr float kMaxTravelSpeed = 500.0f;     // spline points per second
constexpr float kStampRate = 4.0f / 3.0f;
constexpr float kPlantedTime = 0.5f;
constexpr float kDoneThreshold = 0.99999f;
constexpr float kFaceMotionSpeed = 5.0f;
constexpr float kFootBoxHeight = 500.0f;
constexpr float kLegBoxHeight = 3000.0f;

// Each box is the x/z extent of four corners in the foot's own frame (heading 0).
struct FootBoxCorners
{
	float x[4], z[4];
	float height;
};
constexpr FootBoxCorners kFootBoxCorners[FOOT_NUM_BOXES] = {
	{{-200, 260, -200, 260}, {-670, -670, -240, -240}, kFootBoxHeight},
	{{-200, 260, -200, 260}, {-240, -240, 60, 60}, kFootBoxHeight},
	{{-150, 180, -150, 180}, {60, 60, 490, 490}, kLegBoxHeight},
};

} // namespace

void CalcFootBoxes(ObjNode* foot)
{
	const float s = std::sin(foot->Rotation.y), c = std::cos(foot->Rotation.y);
	const Point3D& p = foot->Position;
	for (int b = 0; b < FOOT_NUM_BOXES; b++) {
		const FootBoxCorners& corners = kFootBoxCorners[b];
		float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
		for (int i = 0; i < 4; i++) {
			// The model's y rotation: x' = x cos + z sin, z' = −x sin + z cos.
			const float x = corners.x[i] * c + corners.z[i] * s + p.x;
			const float z = -corners.x[i] * s + corners.z[i] * c + p.z;
			minX = std::min(minX, x);
			maxX = std::max(maxX, x);
			minZ = std::min(minZ, z);
			maxZ = std::max(maxZ, z);
		}
		CollisionBox& box = foot->CollisionBoxes[b];
		box.left = minX;
		box.right = maxX;
		box.back = minZ;
		box.front = maxZ;
		box.bottom = p.y;
		box.top = p.y + corners.height;
	}
}

bool PrimeFoot(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_FOOT;
	def.StartAnim = FOOT_ANIM_PLANTED;
	def.Coord = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) + float(RandomU32() & kStartHeightMask), z};
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = kFootSortKey;
	def.MoveCall = nullptr;
	def.Rot = 0;
	def.Scale = kFootScale;
	ObjNode* foot = MakeNewSkeletonObject(&def);
	GAME_ASSERT(foot);

	foot->SplineItem = item;
	foot->SplineIndex = uint8_t(splineIndex);
	foot->SplinePos = item->placement;
	foot->SplineMoveFunc = MoveFoot;
	foot->Damage = kFootDamage;
	foot->CollisionType = COLLTYPE_CAMERABLOCK | COLLTYPE_HURTSPLAYER | COLLTYPE_SOLID;
	foot->CollisionSides = SIDE_TOUCH;
	AllocateCollisionBoxMemory(foot, FOOT_NUM_BOXES);
	CalcFootBoxes(foot);
	SaveOldCollisionBoxes(foot);

	foot->State = int16_t(RandomU32() % 3);
	foot->FloatVars[kPhaseTime] = 0.5f * RandomUnitFloat() * kStartPhaseScale[foot->State];

	AddToSplineObjectList(foot);
	UnlinkObject(foot);
	return true;
}

void MoveFoot(ObjNode* node)
{
	const bool visible = SplineObjectInView(node);
	float& t = node->FloatVars[kPhaseTime];
	t += gFrameStep;

	float x, z;
	SplineObjectCoord(node, &x, &z);
	const float floor = TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR);
	if (node->State != FOOT_STATE_PLANTED) {
		node->Speed = std::min(node->Position.y - floor, kMaxTravelSpeed);
		AdvanceOnSpline(node, node->Speed);
	} else {
		node->Speed = 0;
	}

	float y = node->Position.y;
	switch (node->State) {
		case FOOT_STATE_LIFTING: {
			const float e = (1 - std::cos(std::min(t, 1.0f) * PI)) / 2;
			y = floor + kLiftHeight * e;
			if (e >= kDoneThreshold) {
				node->State = FOOT_STATE_STAMPING;
				t = 0;
				SetSkeletonAnim(node->Skeleton, FOOT_ANIM_STAMPING);
			}
			break;
		}
		case FOOT_STATE_STAMPING: {
			const float e = std::min(t * kStampRate, 1.0f);
			y = floor + kLiftHeight * (1 - e * e);
			if (e * e >= kDoneThreshold) {
				node->State = FOOT_STATE_PLANTED;
				t = 0;
				BlendToSkeletonAnim(node->Skeleton, FOOT_ANIM_PLANTED, 6);
				const Point3D at = {x, y, z};
				PlayEffect3D(EFFECT_FOOTSTEP, &at);
			}
			break;
		}
		default:
			if (t >= kPlantedTime) {
				node->State = FOOT_STATE_LIFTING;
				t = 0;
				SetSkeletonAnim(node->Skeleton, FOOT_ANIM_LIFTING);
			}
			break;
	}

	const Point3D old = node->Position;
	node->Position = {x, y, z};
	if (!visible)
		return;
	if (node->Speed > kFaceMotionSpeed)
		node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	RebuildObjectTransform(node);
	CalcFootBoxes(node);
}
