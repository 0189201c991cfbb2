// Level camera: start-up settling, zoom and the per-frame chase (see the header for the invariants).
#include "QD3D/LevelCamera.h"

#include "Input/Input.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "System/TestDrive.h"
#include "System/Trace.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainQueries.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

float gCamTargetRate = 9.0f;
float gCamFollowRate = 4.5f;
float gCamHeightRate = 1.5f;
float gCamDistance = CAM_DEFAULT_DISTANCE;
float gCamHeightRatio = 0.3f;
float gCamTargetLift = 95.0f;
float gCamOrbitSpeed = 0.0f;
Point3D gCamGoalPosition = {0, 0, 0};
Point3D gCamGoalTarget = {0, 0, 0};
float gCamHeading = 0.0f;

namespace {

constexpr float kTargetStepLimit = 350.0f;     // per-axis goal offset the target chases at most
constexpr float kTargetHeightDamping = 0.7f;   // the target's height chases more slowly
constexpr float kFollowOffsetLimit = 500.0f;   // per-axis goal offset the position chases at most
constexpr float kFollowStepLimit = 800.0f;     // and the most it moves per axis in one step
constexpr float kHeightFreeDistance = 150.0f;  // distance the camera may be away before it rises
constexpr float kAboveTarget = 20.0f;          // the camera never drops below the target + this
constexpr float kBlockerReach = 100.0f;        // half size of the box tested for camera blockers
constexpr float kBlockerClearance = 100.0f;    // the goal rises this far over a blocker's top
constexpr float kBlockerMaxClimb = 500.0f;     // a higher blocker only lifts the goal by this much
constexpr float kStartBackOffset = 10.0f;      // initial placement behind the player
constexpr float kStartHeight = 300.0f;
constexpr float kStartLookHeight = 100.0f;
constexpr int kBeingEatenAnim = 12;            // the bug's being-eaten animation freezes the camera

// Without a player: the stand-in placement that looks at the start point from behind and above.
constexpr float kNoPlayerBack = 500.0f;
constexpr float kNoPlayerHeight = 350.0f;

int gCameraTraceFrame = 0;

// What the camera chases: the player, or the level's start point on the floor while there is no player or
// while the test drive moves the subject.
bool GetCameraSubject(Point3D* where, float* boxBottom, float* heading)
{
	if (gPlayerNode && !TestDrive_IsOn()) {
		*where = gPlayerPosition;
		*boxBottom = gPlayerNode->BoxBottom;
		*heading = gPlayerNode->Rotation.y;
		return true;
	}
	if (!IsTerrainLoaded())
		return false;
	const Vector2D drive = TestDrive_Offset();
	const float x = (float) gStartCoordX + drive.x, z = (float) gStartCoordZ + drive.y;
	*where = {x, TerrainHeightAt(x, z, 0), z};
	*boxBottom = 0;
	*heading = 0;
	return true;
}

float Clamp(float v, float lo, float hi)
{
	return std::min(std::max(v, lo), hi);
}

void DoZoom()
{
	if (GetKeyState(kKey_ZoomIn))
		gCamDistance = std::max(CAM_MIN_DISTANCE, gCamDistance - CAM_ZOOM_SPEED * gFrameStep);
	else if (GetKeyState(kKey_ZoomOut))
		gCamDistance = std::min(CAM_MAX_DISTANCE, gCamDistance + CAM_ZOOM_SPEED * gFrameStep);
}

// The goal height after camera blockers around (gx, gy, gz): over the first blocker found, or 500 higher when
// that one is too tall to climb over.
float ClimbOverBlockers(float gx, float gy, float gz)
{
	const int n = TestBoxAgainstObjects(gy + kBlockerReach, gy - kBlockerReach, gx - kBlockerReach,
		gx + kBlockerReach, gz + kBlockerReach, gz - kBlockerReach, COLLTYPE_CAMERABLOCK);
	if (n <= 0)
		return gy;
	const ObjNode* blocker = gCollisionList[0].objectPtr;
	const float top = blocker->CollisionBoxes[0].top;
	if (top - gy < kBlockerMaxClimb)
		return top + kBlockerClearance;
	return gy + kBlockerMaxClimb;
}

bool CameraIsFrozen()
{
	return gLevelKind == LEVEL_KIND_FOREST && gPlayerNode && gPlayerIsBug && gPlayerNode->Skeleton &&
		gPlayerNode->Skeleton->animNum == kBeingEatenAnim;
}

}  // namespace

//============================================================================
// StartLevelCamera
//============================================================================
void StartLevelCamera()
{
	InitLensFlares();
	TestDrive_Start();

	gCamTargetRate = 9.0f;
	gCamFollowRate = 4.5f;
	gCamHeightRate = 1.5f;
	gCamDistance = CAM_DEFAULT_DISTANCE;
	gCamHeightRatio = 0.3f;
	gCamTargetLift = 95.0f;
	gCameraTraceFrame = 0;

	Point3D p;
	float boxBottom, heading;
	if (!gGameView || !GetCameraSubject(&p, &boxBottom, &heading))
		return;

	if (gPlayerNode && !TestDrive_IsOn()) {
		const Point3D from = {p.x + kStartBackOffset * std::sin(heading), p.y + kStartHeight,
			p.z + kStartBackOffset * std::cos(heading)};
		const Point3D to = {p.x, p.y + kStartLookHeight, p.z};
		QD3D_SetCameraPositionAndTarget(gGameView, &from, &to);
	} else {
		const Point3D from = {p.x, p.y + kNoPlayerHeight, p.z + kNoPlayerBack};
		QD3D_SetCameraPositionAndTarget(gGameView, &from, &p);
	}

	gFrameStep = CAM_SETTLE_FRAME_STEP;
	for (int i = 0; i < CAM_SETTLE_ITERATIONS; i++) {
		DoZoom();
		ChaseCamera();
	}

	// The goal height is not clamped: on a ceiling level the first frame may start inside the ceiling until
	// the next update brings it back down.
	QD3D_SetCameraPositionAndTarget(gGameView, &gCamGoalPosition, &gCamGoalTarget);
}

//============================================================================
// UpdateLevelCamera
//============================================================================
void UpdateLevelCamera()
{
	TestDrive_Update();
	DoZoom();
	ChaseCamera();

	if (gGameView && Trace_IsOn(kTrace_Camera)) {
		const Point3D& f = gGameView->cameraFrom;
		const Point3D& t = gGameView->cameraTo;
		Trace_Printf(kTrace_Camera, "CAMERA %d pos %.1f %.1f %.1f target %.1f %.1f %.1f zoom %.1f floor %.1f",
			gCameraTraceFrame, f.x, f.y, f.z, t.x, t.y, t.z, gCamDistance, TerrainHeightAt(f.x, f.z, 0));
	}
	gCameraTraceFrame++;
}

//============================================================================
// ChaseCamera
//============================================================================
void ChaseCamera()
{
	Point3D p;
	float boxBottom, heading;
	if (!gGameView || !GetCameraSubject(&p, &boxBottom, &heading))
		return;

	const float s = gFrameStep;
	const Point3D from = gGameView->cameraFrom;
	const Point3D to = gGameView->cameraTo;

	gCamHeading = PI - YAngleTowardPoint(PI - gCamHeading, p.x, p.z, from.x, from.z);

	// The target chases a point above the bottom of the player's box.
	gCamGoalTarget = {p.x, p.y + boxBottom + gCamTargetLift, p.z};
	Point3D target;
	target.x = to.x + Clamp(gCamGoalTarget.x - to.x, -kTargetStepLimit, kTargetStepLimit) * gCamTargetRate * s;
	target.z = to.z + Clamp(gCamGoalTarget.z - to.z, -kTargetStepLimit, kTargetStepLimit) * gCamTargetRate * s;
	target.y = to.y + (gCamGoalTarget.y - to.y) * gCamTargetRate * kTargetHeightDamping * s;

	// The horizontal goal lies at the set distance on the current line from the player to the camera.
	const float d = CalcDistance2D(p.x, p.z, from.x, from.z);
	const float scale = gCamDistance / (d + FLT_MIN);
	const float gx = p.x + (from.x - p.x) * scale;
	const float gz = p.z + (from.z - p.z) * scale;
	Point3D pos;
	pos.x = from.x + Clamp(Clamp(gx - from.x, -kFollowOffsetLimit, kFollowOffsetLimit) * gCamFollowRate * s,
		-kFollowStepLimit, kFollowStepLimit);
	pos.z = from.z + Clamp(Clamp(gz - from.z, -kFollowOffsetLimit, kFollowOffsetLimit) * gCamFollowRate * s,
		-kFollowStepLimit, kFollowStepLimit);

	// Orbit about the new target.
	if (gCamOrbitSpeed != 0.0f) {
		const float theta = gCamOrbitSpeed * s;
		const float c = std::cos(theta), sn = std::sin(theta);
		const float dx = pos.x - target.x, dz = pos.z - target.z;
		pos.x = target.x + c * dx + sn * dz;
		pos.z = target.z - sn * dx + c * dz;
	}

	// The goal height rises with the distance and climbs over camera blockers.
	const float h = QuickDistance2D(pos.x, pos.z, target.x, target.z);
	float gy = std::max(0.0f, h - kHeightFreeDistance) * gCamHeightRatio + target.y + kAboveTarget;
	gy = ClimbOverBlockers(gx, gy, gz);
	gCamGoalPosition = {gx, gy, gz};

	// Height: chase the goal, stay above the target, under the ceiling and, last and winning, above the floor.
	pos.y = from.y + (gy - from.y) * gCamHeightRate * s;
	pos.y = std::max(pos.y, target.y + kAboveTarget);
	if (gLevelHasCeiling)
		pos.y = std::min(pos.y, TerrainHeightAt(pos.x, pos.z, 1) - CAM_TERRAIN_CLEARANCE);
	pos.y = std::max(pos.y, TerrainHeightAt(pos.x, pos.z, 0) + CAM_TERRAIN_CLEARANCE);

	if (CameraIsFrozen())
		pos = from;

	QD3D_SetCameraPositionAndTarget(gGameView, &pos, &target);
}
