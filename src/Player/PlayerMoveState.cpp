// Player movement state: the liquid, burning, hanging, carrying and riding globals and the hook table
// through which the player's movement reaches creatures and items.
#include "Player/PlayerMove.h"
#include "Player/PlayerMoveBehaviours.h"

float gHeightAboveGround = 0.0f;
float gLiquidY = 0.0f;
uint8_t gLiquidType = 0;
bool gPlayerBurning = false;
bool gLiquidCheat = false;

ObjNode* gJointTarget = nullptr;
int16_t gJointTargetJoint = 0;
Point3D gJointTargetOffset = {0, 0, 0};
ObjNode* gCarrier = nullptr;
ObjNode* gRiddenWaterBug = nullptr;
ObjNode* gRiddenDragonFly = nullptr;
ObjNode* gEatingFish = nullptr;
ObjNode* gCarryingBat = nullptr;

PlayerMoveHooks gPlayerMoveHooks = {};

void ResetPlayerMoveState()
{
	gHeightAboveGround = 0.0f;
	gLiquidY = 0.0f;
	gLiquidType = 0;
	gPlayerBurning = false;
	gJointTarget = nullptr;
	gJointTargetJoint = 0;
	gJointTargetOffset = {0, 0, 0};
	gCarrier = nullptr;
	gRiddenWaterBug = nullptr;
	gRiddenDragonFly = nullptr;
	gEatingFish = nullptr;
	gCarryingBat = nullptr;
	ResetBugMoveEffects();
	ResetBallMoveEffects();
}
