// DrawTerrain: the level's scene routine. Submits the built supertiles that are due and in view (choosing
// the texture level in the low-detail mode), then the rest of the level's scene in its fixed order.
//
// Nothing here allocates: the meshes, textures and modifiers it submits live in the slot pool.
#include "Terrain/SuperTiles.h"

#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/DebugOverlay.h"
#include "System/GameFlow.h"
#include "Items/Items.h"
#include "Items/Particles.h"
#include "Terrain/Fences.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"

namespace {

constexpr float kLOD1Distance = 1300.0f;
constexpr float kLOD2Distance = 1700.0f;

void SubmitSuperTileLayer(SuperTile* st, int layer, const ViewSetup* view)
{
	int lod = 0;
	if (gTerrainTextureDetail == 0) {
		const float d = QuickDistance2D(view->cameraFrom.x, view->cameraFrom.z, st->coord[layer].x, st->coord[layer].z);
		lod = TerrainLODForDistance(d);
		if (lod >= gTerrainLODCount)
			lod = gTerrainLODCount - 1;
		if (!st->hasLOD[lod]) {
			GAME_ASSERT_MESSAGE(st->hasLOD[0], "lod != 0");   // level 0 is built with the slot
			for (int n = 1; n <= lod; n++)
				BuildSuperTileLOD(st, n);
		}
	}
	TriMeshData* mesh = st->meshData[layer];
	mesh->glTextureName = st->glTextureName[layer][lod];
	Render_SubmitMesh(mesh, nullptr, &gTerrainRenderMods, &st->coord[layer]);
}

}  // namespace

int TerrainLODForDistance(float d)
{
	if (d < kLOD1Distance)
		return 0;
	if (d < kLOD2Distance)
		return 1;
	return 2;
}

void DrawTerrain(ViewSetup* view)
{
	const int numLayers = gLevelHasCeiling ? NUM_TERRAIN_LAYERS : 1;
	for (int i = 0; i < gSupertileBudget; i++) {
		SuperTile* st = &gSuperTiles[i];
		if (!st->slotUsed)
			continue;
		if (!gDisableDrawDelay && st->drawDelay > 0) {
			st->drawDelay--;
			continue;
		}
		for (int layer = 0; layer < numLayers; layer++)
			if (st->meshData[layer] && IsSphereVisible(&st->coord[layer], st->radius[layer]))
				SubmitSuperTileLayer(st, layer, view);
	}

	SubmitCyclorama();
	DrawFences(view);
	if (gDistanceFadeStart > 0)
		Render_FlushQueue();
	DrawAllObjects(view);
	QD3D_SubmitShards();
	DrawParticleGroup();
	Render_FlushQueue();
	DebugOverlay_DrawLevelDebug(view);
	SubmitLensFlare(view);
}
