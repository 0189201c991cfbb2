// The critter a power-up container releases: a small model enemy that crawls toward the player, hurts on
// contact, is squashed flat by a landing player (and then lies still) and shatters when killed.
//
// Invariants: a critter is counted as kind ENEMY_KIND_CRITTER from its making until DeleteEnemy; a
// squashed critter has CollisionType 0 and never moves again.
#include "Enemies/Enemies.h"

#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

constexpr int kCritterModelType = 8;             // in the second shared model group
constexpr uint16_t kCritterSortKey = 373;
constexpr float kCritterScale = 1.2f;
constexpr float kCritterTurnRate = 3.0f;
constexpr float kCritterSpeed = 100.0f;
constexpr float kSquashedHeightFactor = 0.2f;

} // namespace

ObjNode* MakeCritter(const Point3D* where)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelGroup = MODEL_GROUP_SHARED2;
	def.ModelType = kCritterModelType;
	def.Coord = *where;
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = kCritterSortKey;
	def.MoveCall = MoveCritter;
	def.Rot = RandomUnitFloat() * PI2;
	def.Scale = kCritterScale;
	ObjNode* newObj = MakeNewDisplayGroupObject(&def);
	GAME_ASSERT(newObj);

	newObj->Variant = ENEMY_KIND_CRITTER;
	newObj->Health = 1.0f;
	newObj->Damage = 0.05f;
	newObj->CollisionType = COLLTYPE_ENEMY | COLLTYPE_CONTACTHARM | COLLTYPE_KICKABLE | COLLTYPE_STOMPABLE
		| COLLTYPE_CAMERABLOCK | COLLTYPE_NOKNOCKBACK;
	newObj->CollisionSides = SIDE_TOUCH;
	SetObjectBoxExtents(newObj, 50, 0, -30, 30, 30, -30);

	CountEnemy(ENEMY_KIND_CRITTER);
	return newObj;
}

void MoveCritter(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	if (node->CollisionType == 0)   // squashed
		return;

	FetchObjectMotion(node);
	TurnObjectTowardPoint(node, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kCritterTurnRate, false);
	const float heading = node->Rotation.y;
	gCurrentVelocity.x = -std::sin(heading) * kCritterSpeed;
	gCurrentVelocity.z = -std::cos(heading) * kCritterSpeed;
	gCurrentPosition.x += gCurrentVelocity.x * gFrameStep;
	gCurrentPosition.z += gCurrentVelocity.z * gFrameStep;
	gCurrentPosition.y = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
	if (CollideEnemy(node, ENEMY_MASK_NORMAL))
		return;
	FinishEnemyMove(node);
}

bool SquashCritter(ObjNode*, ObjNode* critter)
{
	critter->Scale.y *= kSquashedHeightFactor;
	RebuildObjectTransform(critter);
	critter->CollisionType = 0;
	return false;
}

bool KillCritter(ObjNode* critter)
{
	ReportEnemyKill(critter);
	ExplodeObject(critter, 500, 0, 1, 0.3f);
	DeleteEnemy(critter);
	return true;
}
