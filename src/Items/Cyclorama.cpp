// The cyclorama: the level's sky model, kept centred on the camera and drawn before everything else.
//
// Invariants: at most one cyclorama exists per level (a second creation is fatal); gCyclorama is null or
// the live sky object; the object list deletes it with the level and ForgetCycloramaObject drops the
// pointer. The object stays STATUS_BIT_HIDDEN so the object pass never draws it; SubmitCyclorama draws it
// with that bit cleared in its own render modifiers.
#include "Items/ItemCommon.h"
#include "Items/Items.h"

#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"

using namespace Items;

namespace {

constexpr uint32_t kCycloramaStatus = STATUS_BIT_NEVERCULL | STATUS_BIT_HIDDEN | STATUS_BIT_FOGFREE | STATUS_BIT_UNLIT;
constexpr int32_t kCycloramaDrawOrder = -127;
constexpr float kCameraHeightFactor[NUM_LEVEL_KINDS] = {0.6f, 0.5f, 0.9f, 0.5f, 0.8f, 0.5f};

ObjNode* gCyclorama = nullptr;

void FollowCamera(ObjNode* sky)
{
	if (!gGameView)
		return;
	const Point3D& camera = gGameView->cameraFrom;
	const int kind = (gLevelKind >= 0 && gLevelKind < NUM_LEVEL_KINDS) ? gLevelKind : 0;
	sky->Position = {camera.x, camera.y * kCameraHeightFactor[kind], camera.z};
	RebuildObjectTransform(sky);
}

void MoveCyclorama(ObjNode* sky)
{
	FollowCamera(sky);
}

}  // namespace

void CreateCyclorama()
{
	GAME_ASSERT_MESSAGE(!gCyclorama, "cyclorama already created");

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelGroup = 0;
	def.ModelType = 0;
	def.Coord = {gPlayerStartX, 0, gPlayerStartZ};
	def.Flags = kCycloramaStatus;
	def.Slot = 0;
	def.MoveCall = MoveCyclorama;
	def.Scale = gCycloramaScale;
	def.DrawOrder = kCycloramaDrawOrder;
	gCyclorama = MakeNewDisplayGroupObject(&def);
}

void SubmitCyclorama()
{
	ObjNode* sky = gCyclorama;
	if (!sky || IsDeleted(sky) || sky->NumMeshes == 0)
		return;
	FollowCamera(sky);
	RenderModifiers mods = sky->DrawMods;
	mods.statusBits = sky->StatusBits & ~STATUS_BIT_HIDDEN;
	Render_SubmitMeshList(sky->NumMeshes, sky->Meshes, &sky->Transform, &mods, &sky->Position);
}

void ForgetCycloramaObject()
{
	gCyclorama = nullptr;
}

ObjNode* GetCycloramaObject()
{
	return gCyclorama;
}
