// The win and lose scenes: their figures and choreography, the lava and water of the thrones, the
// camera pulling back, the song and the frame loop.
#include "Screens/WinLose.h"

#include "Input/Input.h"
#include "QD3D/MeshEffects.h"
#include "Screens/SceneActors.h"
#include "Screens/ScreenFramework.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cmath>

namespace {

// Creature animations the scenes use.
constexpr int DOODLEBUG_ANIM_STAND = 0, DOODLEBUG_ANIM_JUMP = 5, DOODLEBUG_ANIM_TRAPPED = 15;
constexpr int ANTKING_ANIM_STAND = 0, ANTKING_ANIM_THROW = 2, ANTKING_ANIM_DEAD = 4;
constexpr int FIREANT_ANIM_STAND = 0, FIREANT_ANIM_BREATHE = 2, FIREANT_ANIM_FLY = 3;
constexpr int LADYBUG_ANIM_FLY = 0;

// Feet below the origin of the figures (their skeleton files' sole heights).
constexpr float kAntKingFeet = 147, kFireAntFeet = 108;

// Thrones: the lose throne's seat top and base top, the win throne's cushion top.
constexpr float kLoseSeatY = 170, kLoseBaseY = 60, kWinCushionY = 190;
// Lava bursts start on a ring of radius kLavaRadius ± kLavaSpread, so between 290 and 370 units
// from the throne's axis.
constexpr float kLavaRadius = 330, kLavaSpread = 40;

// Heading toward +z, where both end-scene cameras stand (z 560 on the lose scene, 760 on the win
// scene).
const float kFacingCamera = Scene_HeadingAlong(0, 1);

// Bursts since EndScene_Begin, counted even when no particle could be added; EndScene_LavaBursts
// reports it.
int gLavaBursts = 0;
float gLavaTimer = 0;
int32_t gLavaGroup = -1;

void BuildLoseScene()
{
	// The king's origin sits kAntKingFeet above his soles, so 170 + 147 = 317 puts his feet on the
	// seat top.
	SceneActor* king = Scene_AddCreature(SKELETON_TYPE_ANTKING, ANTKING_ANIM_STAND, {0, kLoseSeatY + kAntKingFeet, 0}, 1.0f, 0);
	king->item->heading = kFacingCamera;
	// Each throw returns to standing 1.5 seconds later: 6 to 7.5, 14 to 15.5 and 22 to 23.5
	// seconds.
	for (float t : {6.0f, 14.0f, 22.0f})   // he gloats, waving his arm
	{
		Scene_AddCue(t, king, {0, 0, 0}, 0, 0, ANTKING_ANIM_THROW);
		Scene_AddCue(t + 1.5f, king, {0, 0, 0}, 0, 0, ANTKING_ANIM_STAND);
	}

	SceneActor* hero = Scene_AddCreature(SKELETON_TYPE_DOODLEBUG, DOODLEBUG_ANIM_TRAPPED, {0, kLoseBaseY, 125}, 1.0f, 0);
	hero->item->heading = kFacingCamera;

	for (float side : {-1.0f, 1.0f})
	{
		SceneActor* guard = Scene_AddCreature(SKELETON_TYPE_WINGEDFIREANT, FIREANT_ANIM_STAND,
			{side * 125, kLoseBaseY + kFireAntFeet, 105}, 1.0f, 0);
		guard->item->heading = Scene_HeadingAlong(-side * 0.5f, 1);
		// The guards breathe fire at different times, the left at 10 seconds and the right at 18,
		// each for 2 seconds.
		const float breathe = side < 0 ? 10.0f : 18.0f;
		Scene_AddCue(breathe, guard, {0, 0, 0}, 0, 0, FIREANT_ANIM_BREATHE);
		Scene_AddCue(breathe + 2.0f, guard, {0, 0, 0}, 0, 0, FIREANT_ANIM_STAND);
	}
	for (int i = 0; i < 2; i++)   // two more circle over the throne
	{
		SceneActor* flyer = Scene_AddCreature(SKELETON_TYPE_WINGEDFIREANT, FIREANT_ANIM_FLY, {0, 0, 0}, 1.0f, 0);
		// The first flyer circles at height 380 on radius 430, the second at 440 on radius 370,
		// started half a turn apart and with rates of opposite sign.
		Scene_Orbit(flyer, {0, 380.0f + 60.0f * float(i), 0}, 430.0f - 60.0f * float(i), float(M_PI) * float(i),
			i == 0 ? 0.6f : -0.45f);
	}
}

void BuildWinScene()
{
	SceneActor* hero = Scene_AddCreature(SKELETON_TYPE_DOODLEBUG, DOODLEBUG_ANIM_STAND, {0, kWinCushionY, 0}, 1.0f, 0);
	hero->item->heading = kFacingCamera;
	hero->lands = true;
	hero->floorY = kWinCushionY;
	constexpr float kHopSpeed = 380, kHopGravity = 1000;
	for (float t : {3.0f, 9.0f, 15.0f, 21.0f})   // hops for joy
	{
		Scene_AddCue(t, hero, {0, kHopSpeed, 0}, kHopGravity, 0, DOODLEBUG_ANIM_JUMP);
		// Back to standing after the hop's flight time, 2 × 380 / 1000 = 0.76 seconds for a rise
		// and fall to the same height; it follows kHopSpeed and kHopGravity.
		Scene_AddCue(t + 2 * kHopSpeed / kHopGravity, hero, {0, 0, 0}, 0, 0, DOODLEBUG_ANIM_STAND);
	}

	SceneActor* king = Scene_AddCreature(SKELETON_TYPE_ANTKING, ANTKING_ANIM_DEAD, {-300, kAntKingFeet * 0.5f, 160}, 1.0f, 0);
	king->item->heading = Scene_HeadingAlong(1, 0.3f);

	for (int i = 0; i < 6; i++)   // the rescued lady bugs circle the throne
	{
		SceneActor* bug = Scene_AddCreature(SKELETON_TYPE_LADYBUG, LADYBUG_ANIM_FLY, {0, 0, 0}, 0.9f, 0);
		// Heights cycle 320, 370, 420 over i % 3 and radii alternate 310 and 325; starting angles
		// are 60 degrees apart and all share rate 0.6, so the six keep their spacing.
		Scene_Orbit(bug, {0, 320.0f + 50.0f * float(i % 3), 0}, 310.0f + 15.0f * float(i % 2), float(i) * float(M_PI) / 3,
			0.6f);
	}
}

// A few glowing drops thrown up from a random spot of the lava moat.
void EmitLavaBurst()
{
	gLavaBursts++;
	if (!IsParticleGroupValid(gLavaGroup))
		gLavaGroup = NewParticleGroup(0, 0, 300, 0, 12, 0.5f, 0.9f, 0);
	// -1 here means NewParticleGroup gave no group; the burst is counted but emits nothing.
	if (gLavaGroup == -1)
		return;
	for (int i = 0; i < 2; i++)
	{
		const float angle = RandomUnitFloat() * 2.0f * float(M_PI);
		const float r = kLavaRadius + (RandomUnitFloat() - 0.5f) * 2.0f * kLavaSpread;
		const Point3D where = {r * std::cos(angle), 10, r * std::sin(angle)};
		const Vector3D delta = {(RandomUnitFloat() - 0.5f) * 60, 120 + RandomUnitFloat() * 160, (RandomUnitFloat() - 0.5f) * 60};
		// A true result drops the handle and ends the burst, so the next burst asks for a new
		// group.
		if (AddParticleToGroup(gLavaGroup, &where, &delta, 1.0f + RandomUnitFloat(), 1.0f))
		{
			gLavaGroup = -1;
			break;
		}
	}
}

// The throne's mesh whose texture flows: lava on the lose throne, water on the win throne.
TriMeshData* ThroneFlowMesh(bool lose)
{
	const MeshList& throne = gObjectGroupList[WINLOSE_GROUP][lose ? WINLOSE_MODEL_LOSE_THRONE : WINLOSE_MODEL_WIN_THRONE];
	if (lose)
		GAME_ASSERT_MESSAGE(throne.numMeshes > LOSE_THRONE_LAVA_MESH, "lava mesh ID not found in lose throne");
	else
		GAME_ASSERT_MESSAGE(throne.numMeshes > WIN_THRONE_WATER_MESH, "water mesh ID not found in win throne");
	return throne.meshes[lose ? LOSE_THRONE_LAVA_MESH : WIN_THRONE_WATER_MESH];
}

void RunEndScene(bool lose)
{
	Screen_StopSong();
	// The lose camera stands closer and aims at the seat top height 170; the win camera stands at
	// z 760 and aims at 230.
	gScreenCamera = lose ? ScreenCamera{{0, 250, 560}, {0, 170, 0}, 1.0f, 20, 4000, {0, 0, 0, 1}}
	                     : ScreenCamera{{0, 320, 760}, {0, 230, 0}, 1.0f, 20, 4000, {0, 0, 0, 1}};
	if (lose)
	{
		const float ember[4] = {0.12f, 0.02f, 0.02f, 1};
		for (int c = 0; c < 4; c++)
			gScreenCamera.clearColor[c] = ember[c];
	}
	else
	{
		const float sky[4] = {0.45f, 0.7f, 1.0f, 1};
		for (int c = 0; c < 4; c++)
			gScreenCamera.clearColor[c] = sky[c];
	}
	Screen_SetupView();
	Screen_LoadModelFile(":Models:WinLose.3dmf", WINLOSE_GROUP);
	const int figures[3] = {lose ? SKELETON_TYPE_WINGEDFIREANT : SKELETON_TYPE_LADYBUG, SKELETON_TYPE_DOODLEBUG,
		SKELETON_TYPE_ANTKING};
	for (int skeleton : figures)
		Screen_LoadSkeletonType(skeleton);
	if (lose)
		InitParticleGroups();
	Screen_AddModel(WINLOSE_GROUP, lose ? WINLOSE_MODEL_LOSE_THRONE : WINLOSE_MODEL_WIN_THRONE, {0, 0, 0}, 1.0f, 0);
	EndScene_Begin(lose);

	Screen_PlaySong(lose ? SONG_LOSE : SONG_WIN, false);
	ClearAllInputs();
	StartFadeEvent(true);   // the screen before may have ended on a fade-out event
	Screen_TraceReady(lose ? "lose" : "win");
	UpdateFrameTiming();
	UpdateFrameTiming();
	// 29 seconds of play then a 1-second fade-out make the 30-second scene; the result is not
	// checked, so a skip ends the first wait and the fade still runs its second.
	WaitAndDraw(29.0f, lose);
	StartFadeEvent(false);
	WaitAndDraw(1.0f, lose);

	Scene_Reset();
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	if (lose)
		FreeParticleGroups();
	Screen_FreeAllSkeletonTypes();
	Screen_FreeAllModelGroups();
	Screen_DisposeView();
}

}  // namespace

void EndScene_Begin(bool lose)
{
	Scene_Reset();
	gLavaBursts = 0;
	gLavaTimer = 0;
	gLavaGroup = -1;
	if (lose)
		BuildLoseScene();
	else
		BuildWinScene();
}

void EndScene_Step(float dt, bool lose)
{
	Scene_Step(dt);
	// The camera drifts back 50 units per second, so over the 30 seconds the lose camera goes from
	// z 560 to about 2060.
	gScreenCamera.from.z += WINLOSE_CAMERA_BACK_SPEED * dt;
	if (lose)
		for (gLavaTimer += dt; gLavaTimer >= LAVA_EMIT_INTERVAL; gLavaTimer -= LAVA_EMIT_INTERVAL)
			EmitLavaBurst();
}

int EndScene_LavaBursts() { return gLavaBursts; }

bool WaitAndDraw(float seconds, bool lose)
{
	TriMeshData* flow = ThroneFlowMesh(lose);
	while (seconds > 0)
	{
		const float dt = Screen_BeginFrame();
		EndScene_Step(dt, lose);
		// The throne's lava or water texture scrolls 0.1 of its UV range per second in u and 0.05
		// backward in v.
		QD3D_ScrollUVs(flow, 0.1f * dt, -0.05f * dt);
		Screen_UpdateCamera();
		MoveParticleGroups();
		QD3D_MoveShards();
		Screen_EndFrame();
		if (UserWantsToLeave())
			return true;
		seconds -= dt;
	}
	return false;
}

void RunLoseScreen() { RunEndScene(true); }
void RunWinScreen() { RunEndScene(false); }
