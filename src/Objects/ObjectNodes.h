// Object nodes: the sorted object list, node memory, creation, deletion, the move and draw passes,
// transforms, collision-box memory, shadows and glows.

#pragma once

#include "Objects/ObjNode.h"

struct ViewSetup;

constexpr int OBJ_NODE_POOL_SIZE = 500;
constexpr int OBJ_DEL_Q_SIZE = 100;

// AttachGeometryToDisplayGroupObject flags.
enum
{
	kAttachGeometry_TransferMeshOwnership = 2,
	kAttachGeometry_TransferTextureOwnership = 4,
	kAttachGeometry_CloneMeshes = 8,
};

extern ObjNode* gFirstNodePtr;
extern int gNumObjNodes;
extern NewObjectParams gNewObjectDefinition;
extern Point3D gCurrentPosition;
extern Vector3D gCurrentVelocity;

// Work the object system hands to subsystems built on top of it (skeletons, map items, splines,
// terrain). Each owner installs its routines once at start-up (the skeleton module with
// Skeleton_InstallObjectHooks); an empty slot means that subsystem is not in the game yet, and the
// object system does what the game does without it.
struct ObjectSystemHooks
{
	void (*animateSkeleton)(ObjNode* node);         // move pass, nodes with STATUS_BIT_ANIMATED
	void (*updateSkinnedGeometry)(ObjNode* node);   // draw pass, before a skeleton's meshes are submitted
	void (*disposeSkeleton)(ObjNode* node);         // deletion of a skeleton object
	void (*releaseMapItem)(ObjNode* node);          // deletion of a node made by a map item
	void (*removeFromSpline)(ObjNode* node);        // deletion of a node on a spline
	bool (*isMapItemOutOfRange)(ObjNode* node);     // MoveStationaryObject
	// Shadow on the terrain: place the shadow `heightAbove` units over the floor under it, facing
	// along its y rotation; returns the floor height there. Null: no terrain, the shadow stays put.
	bool (*alignShadowToTerrain)(ObjNode* shadow, float heightAbove, float* outFloorY);
};
extern ObjectSystemHooks gObjectSystemHooks;

void InitObjectList();
ObjNode* MakeNewObject(NewObjectParams* newObjDef);
ObjNode* MakeNewDisplayGroupObject(NewObjectParams* newObjDef);
ObjNode* MakeNewDrawHookObject(NewObjectParams* newObjDef, const float cullSphere[4], ObjNodeDrawCall drawFunc);
void AttachGeometryToDisplayGroupObject(ObjNode* node, int numMeshes, TriMeshData** meshes, int flags);
void CreateBaseGroup(ObjNode* node);

void DeleteObject(ObjNode* node);
void DeleteAllObjNodes();
void UnlinkObject(ObjNode* node);
void RelinkObject(ObjNode* node);
void DisposeObjNodeMemory(ObjNode* node);

void MoveAllObjects();
// Marks each object the current camera's frustum does not see with STATUS_BIT_CULLED (and clears it on the
// others). Drawing does it; a frame that is not drawn does it too, because play reads the bit.
void CullTestAllObjects();
void DrawAllObjects(ViewSetup* setup);
void RebuildObjectTransform(ObjNode* node);

void FetchObjectMotion(ObjNode* node);
void CommitObjectMotion(ObjNode* node);

void AllocateCollisionBoxMemory(ObjNode* node, int numBoxes);
void SetObjectBoxExtents(ObjNode* node, float top, float bottom, float left, float right, float front, float back);
void CalcObjectBoxFromNode(ObjNode* node);
void CalcObjectBoxFromCurrent(ObjNode* node);
void SaveOldCollisionBoxes(ObjNode* node);

ObjNode* AttachShadowToObject(ObjNode* node, float xScale, float zScale, bool restOnObjects);
ObjNode* AttachGlowToObject(ObjNode* node, float xScale, float zScale, bool restOnObjects);
void UpdateObjectShadow(ObjNode* node);

void SetObjectOpacity(ObjNode* node, float alpha);
void RandomizeTargetOffset(ObjNode* node, float range);
void MoveStationaryObject(ObjNode* node);

// Number of nodes currently taken from the heap because the pool was full (for tests and stats).
int GetNumHeapObjNodes();
// Whether a node's memory lies inside the pooled array.
bool IsPooledObjNode(const ObjNode* node);
