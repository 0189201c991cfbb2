// Object nodes: the sorted object list and node memory.
//
// Invariants:
// - The list from gFirstNodePtr is doubly linked and sorted by SortKey ascending; nodes with equal keys
//   stay in creation (or relink) order. A node is in the list exactly when STATUS_BIT_UNLINKED is clear.
// - gNumObjNodes counts nodes whose memory has not been released: live nodes, detached nodes and
//   deleted nodes still waiting in a release buffer.
// - A deleted node has CollisionType 0xDEADBEEF and sits in exactly one release buffer until its memory
//   goes back to the pool (pooled array) or the heap; it is never released in the frame it was deleted.
// - A pooled node with exactly one collision box keeps its box and old box in its own slot of
//   gSingleBoxMemory (no heap block). A node with 2 … MULTI_BOX_MAX boxes takes a slot of gMultiBoxMemory
//   while one is free (items with several boxes come into range during play, which must not allocate); its
//   slot is off the free stack exactly while a node points into it. Every other box array is a heap block.
//   Only the node owning a slot points into it, and only until its boxes are released.

#include "Objects/ObjectNodes.h"

#include "Audio/Sound.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "Objects/Pool.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Toolbox/Memory.h"

#include <cmath>
#include <cstring>

// The head of the object list, sorted by SortKey; the move, cull and draw passes walk it from here
// through Next.
ObjNode* gFirstNodePtr = nullptr;
int gNumObjNodes = 0;
NewObjectParams gNewObjectDefinition;
// Work copies of one mover's position and velocity: FetchObjectMotion fills them, collision
// handling and CalcObjectBoxFromCurrent read and change them, and CommitObjectMotion writes them
// back to the node.
Point3D gCurrentPosition;
Vector3D gCurrentVelocity;
ObjectSystemHooks gObjectSystemHooks;

// Read again after each node acts, so UnlinkObject can advance it when the node about to be
// visited leaves the list.
static ObjNode* gNextNode = nullptr;          // the node the move pass visits next
static Pool* gObjNodePool = nullptr;
static ObjNode gObjNodeMemory[OBJ_NODE_POOL_SIZE];
// One box and its old box per pooled node: objects made during play with a single box (projectiles, web
// balls, fire) then cost no heap allocation.
static CollisionBox gSingleBoxMemory[OBJ_NODE_POOL_SIZE][2];
static constexpr int MULTI_BOX_SLOTS = 64;
static constexpr int MULTI_BOX_MAX = 8;
// Each slot holds two arrays of MULTI_BOX_MAX boxes: [slot][0] holds the current boxes and
// [slot][1] the old boxes.
static CollisionBox gMultiBoxMemory[MULTI_BOX_SLOTS][2][MULTI_BOX_MAX];
// A stack of free slot numbers; entries [0, gNumFreeMultiBoxSlots) are free.
static int gFreeMultiBoxSlots[MULTI_BOX_SLOTS];
static int gNumFreeMultiBoxSlots = -1;   // -1: the free stack is not filled yet
static ObjNode gBlankObjNode;
// Two release buffers used in turn; see MoveAllObjects for when each one is emptied.
static ObjNode* gObjectDeleteQueue[2][OBJ_DEL_Q_SIZE];
static int gNumObjectsInDeleteQueue[2];
static int gCurrentDeleteQueue = 0;
static int gNumHeapObjNodes = 0;

//============================================================================
// List and memory
//============================================================================

bool IsPooledObjNode(const ObjNode* node)
{
	// Decided by address alone, so it also works for a node whose memory was already given back to
	// the pool.
	const auto p = reinterpret_cast<uintptr_t>(node);
	return p >= reinterpret_cast<uintptr_t>(&gObjNodeMemory[0])
	    && p < reinterpret_cast<uintptr_t>(&gObjNodeMemory[OBJ_NODE_POOL_SIZE]);
}

static bool IsSingleBoxSlot(const CollisionBox* boxes)
{
	const auto p = reinterpret_cast<uintptr_t>(boxes);
	const auto first = reinterpret_cast<uintptr_t>(&gSingleBoxMemory[0][0]);
	// Any address inside the whole single-box array counts, whether it points at a current box or
	// an old box.
	return p >= first && p < first + sizeof(gSingleBoxMemory);
}

// The multi-box slot that `boxes` points into, or -1.
static int MultiBoxSlotOf(const CollisionBox* boxes)
{
	const auto p = reinterpret_cast<uintptr_t>(boxes);
	const auto first = reinterpret_cast<uintptr_t>(&gMultiBoxMemory[0][0][0]);
	if (p < first || p >= first + sizeof(gMultiBoxMemory))
		return -1;
	// The offset divided by the size of a whole slot, so a pointer to either half gives the same
	// slot. For example, a pointer to slot 3's old boxes lies 3.5 slots past the start and gives
	// 3.
	return int((p - first) / sizeof(gMultiBoxMemory[0]));
}

static int TakeMultiBoxSlot()
{
	// The stack is filled on first use and again after InitObjectList sets the count back to -1.
	if (gNumFreeMultiBoxSlots < 0) {
		for (int i = 0; i < MULTI_BOX_SLOTS; i++)
			gFreeMultiBoxSlots[i] = MULTI_BOX_SLOTS - 1 - i;
		gNumFreeMultiBoxSlots = MULTI_BOX_SLOTS;
	}
	return gNumFreeMultiBoxSlots > 0 ? gFreeMultiBoxSlots[--gNumFreeMultiBoxSlots] : -1;
}

// Gives back the node's box arrays (its slot, or the heap blocks).
static void ReleaseCollisionBoxMemory(ObjNode* node)
{
	// A slot is pushed back once, and both pointers are nulled so that the loop below does not
	// hand slot memory to DisposePtr.
	const int multiSlot = MultiBoxSlotOf(node->CollisionBoxes);
	if (multiSlot >= 0) {
		// A push onto an unfilled or already full stack would mean the slot was released twice.
		GAME_ASSERT(gNumFreeMultiBoxSlots >= 0 && gNumFreeMultiBoxSlots < MULTI_BOX_SLOTS);
		gFreeMultiBoxSlots[gNumFreeMultiBoxSlots++] = multiSlot;
		node->CollisionBoxes = node->OldCollisionBoxes = nullptr;
	}
	// Heap blocks are disposed. Single-box slots belong to the node's pool index, so they are only
	// forgotten.
	for (CollisionBox** boxes : {&node->CollisionBoxes, &node->OldCollisionBoxes}) {
		if (*boxes && !IsSingleBoxSlot(*boxes))
			Mirel::DisposePtr(reinterpret_cast<Mirel::Ptr>(*boxes));
		*boxes = nullptr;
	}
	node->NumCollisionBoxes = 0;
}

int GetNumHeapObjNodes()
{
	return gNumHeapObjNodes;
}

// Drops whatever the release buffers hold. Heap nodes are freed; pooled nodes simply go with the pool
// that is about to be reset.
static void ForgetDeleteQueues()
{
	for (int q = 0; q < 2; q++) {
		for (int i = 0; i < gNumObjectsInDeleteQueue[q]; i++) {
			ObjNode* node = gObjectDeleteQueue[q][i];
			// Pooled entries are not released one by one; the Pool_Reset in InitObjectList frees
			// them all at once.
			if (!IsPooledObjNode(node)) {
				Mirel::DisposePtr(reinterpret_cast<Mirel::Ptr>(node));
				gNumHeapObjNodes--;
			}
		}
		gNumObjectsInDeleteQueue[q] = 0;
	}
	gCurrentDeleteQueue = 0;
}

void InitObjectList()
{
	// Heap nodes in the release buffers are freed first. After this point their addresses are no
	// longer tracked anywhere.
	ForgetDeleteQueues();

	gFirstNodePtr = nullptr;
	gNextNode = nullptr;
	gNumObjNodes = 0;
	// Clears every pooled node, so none of them keeps list links or box pointers from the previous
	// session.
	std::memset(static_cast<void*>(gObjNodeMemory), 0, sizeof(gObjNodeMemory));
	gNumFreeMultiBoxSlots = -1;   // every node is forgotten: every slot is free again

	if (!gObjNodePool)
		gObjNodePool = Pool_New(OBJ_NODE_POOL_SIZE);
	else
		Pool_Reset(gObjNodePool);

	std::memset(static_cast<void*>(&gBlankObjNode), 0, sizeof(gBlankObjNode));
	// The template that MakeNewObject copies into every new node. It starts unlinked so that
	// InsertNodeSorted can clear the bit, uses unit scale and a cull radius of 40, and sets -1 in
	// the slot, sound and particle fields to mean none.
	gBlankObjNode.StatusBits = STATUS_BIT_UNLINKED;
	gBlankObjNode.Scale = Vector3D{1, 1, 1};
	gBlankObjNode.CullSphere[3] = 40;
	gBlankObjNode.SplineListSlot = -1;
	gBlankObjNode.SoundChannel = -1;
	gBlankObjNode.ParticleGroup = -1;
	Render_ResetModifiers(&gBlankObjNode.DrawMods);
	Q3Matrix4x4_SetIdentity(&gBlankObjNode.Transform);

	std::memset(&gNewObjectDefinition, 0, sizeof(gNewObjectDefinition));
	// A zero scale would otherwise be replaced by 0.0001 at the first creation call.
	gNewObjectDefinition.Scale = 1;
}

static void InsertNodeSorted(ObjNode* node)
{
	// In front of the first node with a greater key: behind every node with an equal key.
	ObjNode* prev = nullptr;
	ObjNode* scan = gFirstNodePtr;
	// The walk is linear. For example, with keys 10, 20, 20, 30, a new node with key 20 goes
	// between the second 20 and the 30.
	while (scan && scan->SortKey <= node->SortKey) {
		prev = scan;
		scan = scan->Next;
	}
	node->Previous = prev;
	node->Next = scan;
	if (prev)
		prev->Next = node;
	else
		gFirstNodePtr = node;
	if (scan)
		scan->Previous = node;
	node->StatusBits &= ~STATUS_BIT_UNLINKED;
}

void UnlinkObject(ObjNode* node)
{
	if (!node || (node->StatusBits & STATUS_BIT_UNLINKED))
		return;

	// Without this step the move pass would follow this node's Next, which is cleared just below,
	// and would end the pass early.
	if (node == gNextNode)
		gNextNode = node->Next;

	if (node->Previous)
		node->Previous->Next = node->Next;
	else
		gFirstNodePtr = node->Next;
	if (node->Next)
		node->Next->Previous = node->Previous;

	node->Previous = nullptr;
	node->Next = nullptr;
	node->StatusBits |= STATUS_BIT_UNLINKED;
}

void RelinkObject(ObjNode* node)
{
	if (!node || !(node->StatusBits & STATUS_BIT_UNLINKED))
		return;
	GAME_ASSERT_MESSAGE(node->CollisionType != OBJNODE_DELETED_MARKER, "Cannot relink a deleted object");
	// The node goes to the end of its run of equal keys, not back to its former place.
	InsertNodeSorted(node);
}

void DisposeObjNodeMemory(ObjNode* node)
{
	GAME_ASSERT(node != NULL);

	if (IsPooledObjNode(node)) {
		// The pool index is the node's offset in gObjNodeMemory.
		const int index = (int)(node - gObjNodeMemory);
		GAME_ASSERT_MESSAGE(Pool_IsUsed(gObjNodePool, index), "double-free on pooled node!");
		Pool_ReleaseIndex(gObjNodePool, index);
	} else {
		Mirel::DisposePtr(reinterpret_cast<Mirel::Ptr>(node));
		// Both counters drop for every release, pooled or heap.
		gNumHeapObjNodes--;
	}
	gNumObjNodes--;
}

//============================================================================
// Creation
//============================================================================

ObjNode* MakeNewObject(NewObjectParams* newObjDef)
{
	GAME_ASSERT_MESSAGE(gObjNodePool, "InitObjectList was not called");

	ObjNode* newNodePtr;
	// The pool is tried first. Only when it gives no index does the node come from the heap, and
	// gNumHeapObjNodes counts those nodes.
	const int index = Pool_AllocateIndex(gObjNodePool);
	if (index >= 0) {
		newNodePtr = &gObjNodeMemory[index];
	} else {
		newNodePtr = reinterpret_cast<ObjNode*>(Mirel::NewPtr(sizeof(ObjNode)));
		GAME_ASSERT(newNodePtr);
		gNumHeapObjNodes++;
	}

	// Every field starts from the template, so anything not set below keeps the template's value:
	// a null MoveFunc, a null DrawFunc, no boxes.
	std::memcpy(static_cast<void*>(newNodePtr), &gBlankObjNode, sizeof(ObjNode));

	// This writes back into the caller's record. A zero scale becomes 0.0001 so that
	// CreateBaseGroup's zero-scale check does not fail.
	if (newObjDef->Scale == 0.0f)
		newObjDef->Scale = 0.0001f;

	newNodePtr->SortKey = newObjDef->Slot;
	newNodePtr->ModelType = newObjDef->ModelType;
	newNodePtr->ModelGroup = newObjDef->ModelGroup;
	newNodePtr->Category = newObjDef->Category;
	// The caller's flags never link the node: InsertNodeSorted below clears UNLINKED itself.
	newNodePtr->StatusBits = newObjDef->Flags | STATUS_BIT_UNLINKED;
	newNodePtr->CollisionType = 0;
	newNodePtr->Position = newObjDef->Coord;
	newNodePtr->StartPosition = newObjDef->Coord;
	newNodePtr->OldPosition = newObjDef->Coord;
	newNodePtr->Scale = Vector3D{newObjDef->Scale, newObjDef->Scale, newObjDef->Scale};
	newNodePtr->Rotation = Vector3D{0, newObjDef->Rot, 0};
	// A spline follower gets its call in SplineMoveFunc and keeps a null MoveFunc, so
	// MoveAllObjects does not call it.
	if (newObjDef->Flags & STATUS_BIT_FOLLOWSPLINE)
		newNodePtr->SplineMoveFunc = newObjDef->MoveCall;
	else
		newNodePtr->MoveFunc = newObjDef->MoveCall;

	// The node is linked at once. During the move pass, a node that lands between the current node
	// and gNextNode is first moved next frame; one that lands further on is moved in this same
	// pass.
	InsertNodeSorted(newNodePtr);
	gNumObjNodes++;
	return newNodePtr;
}

void CreateBaseGroup(ObjNode* node)
{
	node->NumMeshes = 0;
	if (node->Scale.x == 0 || node->Scale.y == 0 || node->Scale.z == 0)
		ShowFatalAlert("CreateBaseGroup: A scale component == 0");

	// Built in x, y, z rotation order whatever the node's flags say.
	const uint32_t saved = node->StatusBits;
	// STATUS_BIT_ALTROTORDER is cleared only for this one rebuild and then restored, so later
	// rebuilds follow the node's own flag.
	node->StatusBits &= ~STATUS_BIT_ALTROTORDER;
	RebuildObjectTransform(node);
	node->StatusBits = saved;
}

void AttachGeometryToDisplayGroupObject(ObjNode* node, int numMeshes, TriMeshData** meshes, int flags)
{
	for (int i = 0; i < numMeshes; i++) {
		const int nodeMeshIndex = node->NumMeshes;
		GAME_ASSERT(nodeMeshIndex < MAX_DECOMPOSED_TRIMESHES);
		node->NumMeshes++;
		GAME_ASSERT(node->NumMeshes <= MAX_DECOMPOSED_TRIMESHES);

		// A cloned mesh is always owned. A shared mesh is owned only when the caller transfers
		// ownership. Texture ownership is set separately from either.
		if (flags & kAttachGeometry_CloneMeshes) {
			node->Meshes[nodeMeshIndex] = TriMesh_Clone(meshes[i]);
			node->OwnsMesh[nodeMeshIndex] = 1;
		} else {
			node->Meshes[nodeMeshIndex] = meshes[i];
			node->OwnsMesh[nodeMeshIndex] = (flags & kAttachGeometry_TransferMeshOwnership) ? 1 : 0;
		}
		node->OwnsMeshTexture[nodeMeshIndex] = (flags & kAttachGeometry_TransferTextureOwnership) ? 1 : 0;
	}
}

ObjNode* MakeNewDisplayGroupObject(NewObjectParams* newObjDef)
{
	// This also overwrites the caller's Category.
	newObjDef->Category = DISPLAY_GROUP_GENRE;
	ObjNode* theNode = MakeNewObject(newObjDef);
	if (!theNode)
		return nullptr;

	CreateBaseGroup(theNode);

	const int group = newObjDef->ModelGroup;
	const int type = newObjDef->ModelType;
	if (group != 0xFF) {   // 0xFF: no model, geometry is attached by the caller
		GAME_ASSERT(group < MAX_3DMF_GROUPS);
		GAME_ASSERT(type < gNumObjectsInGroupList[group]);

		const MeshList& model = gObjectGroupList[group][type];
		// Cloned meshes are owned and freed by DeleteObject. Shared model meshes are never owned,
		// and neither are their textures.
		const bool clone = newObjDef->Flags & STATUS_BIT_CLONEDMESHES;
		for (int i = 0; i < model.numMeshes; i++) {
			const int nodeMeshIndex = theNode->NumMeshes;
			GAME_ASSERT(nodeMeshIndex < MAX_DECOMPOSED_TRIMESHES);
			theNode->NumMeshes++;
			GAME_ASSERT(theNode->NumMeshes <= MAX_DECOMPOSED_TRIMESHES);
			theNode->Meshes[nodeMeshIndex] = clone ? TriMesh_Clone(model.meshes[i]) : model.meshes[i];
			theNode->OwnsMesh[nodeMeshIndex] = clone ? 1 : 0;
			theNode->OwnsMeshTexture[nodeMeshIndex] = 0;
		}

		const BoundingSphere& sphere = gObjectGroupBoundingSpheres[group][type];
		// The model's bounding sphere is scaled per axis for its centre, but its radius uses
		// Scale.x only.
		theNode->CullSphere[0] = sphere.origin.x * theNode->Scale.x;
		theNode->CullSphere[1] = sphere.origin.y * theNode->Scale.y;
		theNode->CullSphere[2] = sphere.origin.z * theNode->Scale.z;
		theNode->CullSphere[3] = sphere.radius * theNode->Scale.x;
	}

	theNode->DrawMods.drawOrder = newObjDef->DrawOrder;
	return theNode;
}

ObjNode* MakeNewDrawHookObject(NewObjectParams* newObjDef, const float cullSphere[4], ObjNodeDrawCall drawFunc)
{
	newObjDef->Category = CUSTOM_GENRE;
	ObjNode* node = MakeNewObject(newObjDef);
	if (!node)
		return nullptr;
	// The cull sphere is copied as given: centre offset x, y, z, then radius.
	for (int i = 0; i < 4; i++)
		node->CullSphere[i] = cullSphere[i];
	node->DrawFunc = drawFunc;
	return node;
}

//============================================================================
// Deletion
//============================================================================

void DeleteObject(ObjNode* node)
{
	if (!node)
		return;
	GAME_ASSERT_MESSAGE(node->CollisionType != OBJNODE_DELETED_MARKER,
	                    "Attempted to Double Delete an Object.  Object was already deleted!");

	// Marked at once, so that a chain leading back to this node cannot delete it a second time.
	node->CollisionType = OBJNODE_DELETED_MARKER;

	ObjNode* chained = node->ChainedNode;
	ObjNode* shadow = node->Shadow;
	// The links are cleared before recursing, so a chain that leads back to this node finds no
	// path to follow again.
	node->ChainedNode = nullptr;
	node->Shadow = nullptr;
	if (chained && chained->CollisionType != OBJNODE_DELETED_MARKER)
		DeleteObject(chained);
	if (shadow && shadow->CollisionType != OBJNODE_DELETED_MARKER)
		DeleteObject(shadow);

	// The skeleton is disposed only through the hook; with no hook set, the pointer is just
	// dropped.
	if (node->Category == SKELETON_GENRE && node->Skeleton) {
		if (gObjectSystemHooks.disposeSkeleton)
			gObjectSystemHooks.disposeSkeleton(node);
		node->Skeleton = nullptr;
	}

	ReleaseCollisionBoxMemory(node);

	StopEffectChannel(&node->SoundChannel);

	for (int i = 0; i < node->NumMeshes; i++) {
		TriMeshData* mesh = node->Meshes[i];
		if (mesh) {
			// An owned texture is deleted, and its name is zeroed on the mesh, so that other
			// holders of a shared mesh do not delete it again.
			if (mesh->glTextureName && node->OwnsMeshTexture[i]) {
				Render_DeleteTexture(mesh->glTextureName);
				mesh->glTextureName = 0;
			}
			if (node->OwnsMesh[i])
				TriMesh_Free(mesh);
		}
		node->Meshes[i] = nullptr;
		node->OwnsMesh[i] = 0;
		node->OwnsMeshTexture[i] = 0;
	}
	node->NumMeshes = 0;

	// Unlinking here also moves gNextNode past this node when the move pass was about to visit it.
	UnlinkObject(node);

	if (node->MapItem && gObjectSystemHooks.releaseMapItem)
		gObjectSystemHooks.releaseMapItem(node);
	if ((node->StatusBits & STATUS_BIT_FOLLOWSPLINE) && gObjectSystemHooks.removeFromSpline)
		gObjectSystemHooks.removeFromSpline(node);

	// The memory stays readable for now, so code holding the pointer this frame (the move pass,
	// the collision list) sees the deleted marker instead of a reused node. When the current
	// buffer already holds OBJ_DEL_Q_SIZE nodes, the memory goes back at once.
	int& n = gNumObjectsInDeleteQueue[gCurrentDeleteQueue];
	if (n >= OBJ_DEL_Q_SIZE)
		DisposeObjNodeMemory(node);
	else
		gObjectDeleteQueue[gCurrentDeleteQueue][n++] = node;
}

static void FlushDeleteQueue(int q)
{
	for (int i = 0; i < gNumObjectsInDeleteQueue[q]; i++)
		DisposeObjNodeMemory(gObjectDeleteQueue[q][i]);
	gNumObjectsInDeleteQueue[q] = 0;
}

void DeleteAllObjNodes()
{
	// Each DeleteObject unlinks the head, along with any chained node and shadow, so the loop ends
	// once the list is empty.
	while (gFirstNodePtr)
		DeleteObject(gFirstNodePtr);
	// Both buffers are flushed, so every deleted node's memory is back before this returns.
	FlushDeleteQueue(0);
	FlushDeleteQueue(1);
	gNextNode = nullptr;
}

//============================================================================
// Move pass
//============================================================================

void MoveAllObjects()
{
	ObjNode* thisNodePtr = gFirstNodePtr;
	while (thisNodePtr) {
		// The next node is captured before this node acts; deleting or unlinking that next node
		// then updates gNextNode through UnlinkObject.
		gNextNode = thisNodePtr->Next;

		// The current boxes and position are saved before animation and movement, so collision
		// tests can compare the old box with the new one.
		SaveOldCollisionBoxes(thisNodePtr);
		if ((thisNodePtr->StatusBits & STATUS_BIT_ANIMATED) && gObjectSystemHooks.animateSkeleton)
			gObjectSystemHooks.animateSkeleton(thisNodePtr);
		// The animation may have deleted the node (an animation event); then it must not move.
		if (thisNodePtr->CollisionType != OBJNODE_DELETED_MARKER && thisNodePtr->MoveFunc)
			thisNodePtr->MoveFunc(thisNodePtr);

		thisNodePtr = gNextNode;
	}
	gNextNode = nullptr;

	SoundMaintenance();

	// The buffers alternate. Nodes deleted in frame N go into buffer A. At the end of frame N the
	// pass switches to buffer B and flushes B, which holds frame N-1's deletions. A itself is
	// flushed at the end of frame N+1.
	gCurrentDeleteQueue ^= 1;
	FlushDeleteQueue(gCurrentDeleteQueue);
}

//============================================================================
// Draw pass
//============================================================================

void CullTestAllObjects()
{
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next) {
		const uint32_t bits = node->StatusBits;
		// FORCECULLTEST skips both shortcuts below and always runs the sphere test.
		if (!(bits & STATUS_BIT_FORCECULLTEST)) {
			if (bits & STATUS_BIT_HIDDEN) {
				node->StatusBits |= STATUS_BIT_CULLED;
				continue;
			}
			// A meshless node that is not CUSTOM_GENRE keeps whatever CULLED state it had before.
			if (node->NumMeshes == 0 && node->Category != CUSTOM_GENRE)
				continue;
		}
		if ((bits & STATUS_BIT_FORCECULLTEST) || !(bits & STATUS_BIT_NEVERCULL)) {
			// The cull sphere's centre is the node's position plus the stored offset.
			const Point3D c = {node->Position.x + node->CullSphere[0], node->Position.y + node->CullSphere[1],
			                   node->Position.z + node->CullSphere[2]};
			if (IsSphereVisible(&c, node->CullSphere[3]))
				node->StatusBits &= ~STATUS_BIT_CULLED;
			else
				node->StatusBits |= STATUS_BIT_CULLED;
		} else {
			node->StatusBits &= ~STATUS_BIT_CULLED;
		}
	}
}

void DrawAllObjects(ViewSetup* setup)
{
	if (!gFirstNodePtr)
		return;

	CullTestAllObjects();

	const float fadeStart = gDistanceFadeStart;
	// With no setup, distances are measured from the origin.
	const Point3D camera = setup ? setup->cameraFrom : Point3D{0, 0, 0};

	for (ObjNode* node = gFirstNodePtr; node; node = node->Next) {
		// The bits are copied even for nodes that are skipped.
		node->DrawMods.statusBits = node->StatusBits;
		if (node->CollisionType == OBJNODE_DELETED_MARKER
		    || (node->StatusBits & (STATUS_BIT_HIDDEN | STATUS_BIT_CULLED)))
			continue;

		float fade = 1.0f;
		if (fadeStart > 0 && (node->StatusBits & STATUS_BIT_DISTANCEFADE)) {
			const float d = CalcDistance2D(camera.x, camera.z, node->Position.x, node->Position.z);
			if (d >= fadeStart) {
				// Fading is linear over 500 units past fadeStart. For example, with fadeStart
				// 1000, a node 1250 away gets 0.5, and a node 1500 or more away is not drawn.
				fade = 1.0f - (d - fadeStart) / 500.0f;
				if (fade <= 0)
					continue;
			}
		}
		node->DrawMods.autoFadeFactor = fade;

		switch (node->Category) {
			case SKELETON_GENRE:
				if (gObjectSystemHooks.updateSkinnedGeometry)
					gObjectSystemHooks.updateSkinnedGeometry(node);
				if (node->NumMeshes > 0)
					Render_SubmitMeshList(node->NumMeshes, node->Meshes, nullptr, &node->DrawMods, &node->Position);
				break;
			case DISPLAY_GROUP_GENRE:
				if (node->NumMeshes > 0)
					Render_SubmitMeshList(node->NumMeshes, node->Meshes, &node->Transform, &node->DrawMods,
					                      &node->Position);
				break;
			case CUSTOM_GENRE:
				if (node->DrawFunc)
					node->DrawFunc(node);
				break;
			default:
				break;
		}
	}
}

//============================================================================
// Transforms and motion
//============================================================================

void RebuildObjectTransform(ObjNode* node)
{
	if (node->CollisionType == OBJNODE_DELETED_MARKER)
		return;

	Matrix4x4 s, r, rx, ry, rz, tmp, t;
	Q3Matrix4x4_SetScale(&s, node->Scale.x, node->Scale.y, node->Scale.z);
	Q3Matrix4x4_SetRotate_X(&rx, node->Rotation.x);
	Q3Matrix4x4_SetRotate_Y(&ry, node->Rotation.y);
	Q3Matrix4x4_SetRotate_Z(&rz, node->Rotation.z);
	// The rotation is x, then z, then y with ALTROTORDER, and x, y, z otherwise. The final matrix
	// is scale × rotation × translation.
	if (node->StatusBits & STATUS_BIT_ALTROTORDER) {
		MatrixMultiplyFast(&rx, &rz, &tmp);
		MatrixMultiplyFast(&tmp, &ry, &r);
	} else {
		MatrixMultiplyFast(&rx, &ry, &tmp);
		MatrixMultiplyFast(&tmp, &rz, &r);
	}
	MatrixMultiplyFast(&s, &r, &tmp);
	Q3Matrix4x4_SetTranslate(&t, node->Position.x, node->Position.y, node->Position.z);
	MatrixMultiplyFast(&tmp, &t, &node->Transform);
}

void FetchObjectMotion(ObjNode* node)
{
	// Call this before collision handling, which works on the globals; the node changes only when
	// CommitObjectMotion runs.
	gCurrentPosition = node->Position;
	gCurrentVelocity = node->Velocity;
}

void CommitObjectMotion(ObjNode* node)
{
	node->Position = gCurrentPosition;
	node->Velocity = gCurrentVelocity;
}

void SetObjectOpacity(ObjNode* node, float alpha)
{
	node->DrawMods.diffuseColor[3] = alpha;
}

void RandomizeTargetOffset(ObjNode* node, float range)
{
	node->TargetOffset.x = (RandomUnitFloat() - 0.5f) * range;
	node->TargetOffset.y = (RandomUnitFloat() - 0.5f) * range;
}

void MoveStationaryObject(ObjNode* node)
{
	// An item out of range is deleted, and the return skips the shadow update, because
	// DeleteObject has already deleted the shadow.
	if (node->MapItem && gObjectSystemHooks.isMapItemOutOfRange && gObjectSystemHooks.isMapItemOutOfRange(node)) {
		DeleteObject(node);
		return;
	}
	UpdateObjectShadow(node);
}

//============================================================================
// Collision-box memory
//============================================================================

void AllocateCollisionBoxMemory(ObjNode* theNode, int numBoxes)
{
	// Any earlier boxes are released first, so calling this again never leaks a slot or a block.
	ReleaseCollisionBoxMemory(theNode);

	GAME_ASSERT(numBoxes > 0);
	GAME_ASSERT(numBoxes <= 255);

	// A pooled node's single box uses the slot at its own pool index, which no other node can use.
	if (numBoxes == 1 && IsPooledObjNode(theNode)) {
		CollisionBox* slot = gSingleBoxMemory[theNode - gObjNodeMemory];
		slot[0] = slot[1] = CollisionBox{};
		theNode->CollisionBoxes = &slot[0];
		theNode->OldCollisionBoxes = &slot[1];
		theNode->NumCollisionBoxes = 1;
		return;
	}

	// Node counts of 2 to MULTI_BOX_MAX use a shared slot while one is free. Counts above that, a
	// single box on a heap node, or no free slot all fall through to the heap.
	if (numBoxes > 1 && numBoxes <= MULTI_BOX_MAX) {
		const int slot = TakeMultiBoxSlot();
		if (slot >= 0) {
			CollisionBox* boxes = gMultiBoxMemory[slot][0];
			CollisionBox* oldBoxes = gMultiBoxMemory[slot][1];
			for (int i = 0; i < numBoxes; i++)
				boxes[i] = oldBoxes[i] = CollisionBox{};
			theNode->CollisionBoxes = boxes;
			theNode->OldCollisionBoxes = oldBoxes;
			theNode->NumCollisionBoxes = (uint8_t)numBoxes;
			return;
		}
	}

	// Heap boxes come zero-filled, the same as the two slot paths above.
	theNode->CollisionBoxes =
		reinterpret_cast<CollisionBox*>(Mirel::NewPtrClear(sizeof(CollisionBox) * numBoxes));
	GAME_ASSERT(theNode->CollisionBoxes);
	theNode->OldCollisionBoxes =
		reinterpret_cast<CollisionBox*>(Mirel::NewPtrClear(sizeof(CollisionBox) * numBoxes));
	GAME_ASSERT(theNode->OldCollisionBoxes);
	theNode->NumCollisionBoxes = (uint8_t)numBoxes;
}

void SetObjectBoxExtents(ObjNode* node, float top, float bottom, float left, float right, float front, float back)
{
	AllocateCollisionBoxMemory(node, 1);
	// The extents are stored as int16 offsets from the position, so fractions are cut: 12.7
	// becomes 12.
	node->BoxTop = (int16_t)top;
	node->BoxBottom = (int16_t)bottom;
	node->BoxLeft = (int16_t)left;
	node->BoxRight = (int16_t)right;
	node->BoxFront = (int16_t)front;
	node->BoxBack = (int16_t)back;
	CalcObjectBoxFromNode(node);
	// The old box and the old position match the new ones, so the first collision test sees no
	// motion.
	node->OldCollisionBoxes[0] = node->CollisionBoxes[0];
	node->OldPosition = node->Position;
}

static void CalcBoxFrom(ObjNode* node, const Point3D& p)
{
	CollisionBox& b = node->CollisionBoxes[0];
	// Each face is the position plus its offset. For example, x 100 with BoxLeft -20 and BoxRight
	// 20 gives left 80 and right 120.
	b.left = p.x + (float)node->BoxLeft;
	b.right = p.x + (float)node->BoxRight;
	b.front = p.z + (float)node->BoxFront;
	b.back = p.z + (float)node->BoxBack;
	b.top = p.y + (float)node->BoxTop;
	b.bottom = p.y + (float)node->BoxBottom;
}

void CalcObjectBoxFromNode(ObjNode* theNode)
{
	GAME_ASSERT_MESSAGE(theNode->CollisionBoxes, "CalcObjectBox on objnode with no CollisionBoxType");
	// Only box 0 is computed from the offsets, so this path needs exactly one box.
	GAME_ASSERT(theNode->NumCollisionBoxes == 1);
	CalcBoxFrom(theNode, theNode->Position);
}

void CalcObjectBoxFromCurrent(ObjNode* theNode)
{
	if (!theNode->CollisionBoxes)   // a null box array would be a crash, not a result
		return;
	CalcBoxFrom(theNode, gCurrentPosition);
}

void SaveOldCollisionBoxes(ObjNode* node)
{
	// Every box is copied, so multi-box objects also get old boxes to compare against.
	for (int i = 0; i < node->NumCollisionBoxes; i++)
		node->OldCollisionBoxes[i] = node->CollisionBoxes[i];
	node->OldPosition = node->Position;
}

//============================================================================
// Shadows and glows
//============================================================================

static ObjNode* MakeGroundSpot(ObjNode* theNode, uint8_t group, uint8_t type, uint32_t extraBits, float xScale,
                               float zScale, bool restOnObjects)
{
	GAME_ASSERT_MESSAGE(theNode->Shadow == nullptr, "Node already had a shadow");

	// The shared record is copied, changed, and written back before creation. Callers therefore
	// find gNewObjectDefinition holding the shadow's values afterwards.
	NewObjectParams def = gNewObjectDefinition;
	def.ModelGroup = group;
	def.ModelType = type;
	def.Coord = theNode->Position;
	def.Coord.y += 6;
	def.Flags = gDistanceFadeStatusBits | extraBits;
	// The shadow sorts after its owner and never below SLOT_OF_DUMB + 1. For example, key 100
	// gives 3001 and key 3500 gives 3501.
	def.Slot = theNode->SortKey + 1 > SLOT_OF_DUMB + 1 ? theNode->SortKey + 1 : SLOT_OF_DUMB + 1;
	def.MoveCall = nullptr;
	def.Rot = 0;
	def.Scale = xScale;
	def.DrawOrder = 0;
	gNewObjectDefinition = def;

	ObjNode* shadow = MakeNewDisplayGroupObject(&gNewObjectDefinition);
	if (!shadow)
		return nullptr;
	theNode->Shadow = shadow;
	// These two base scales and the rest flag are read by UpdateObjectShadow each frame.
	shadow->FloatVars[0] = xScale;
	shadow->FloatVars[1] = zScale;
	shadow->EventFlags[0] = restOnObjects ? 1 : 0;
	return shadow;
}

ObjNode* AttachShadowToObject(ObjNode* theNode, float xScale, float zScale, bool restOnObjects)
{
	ObjNode* shadow =
		MakeGroundSpot(theNode, 2, 0, STATUS_BIT_NOZWRITE | STATUS_BIT_UNLIT, xScale, zScale, restOnObjects);
	if (shadow)
		shadow->DrawMods.drawOrder = -125;
	return shadow;
}

ObjNode* AttachGlowToObject(ObjNode* theNode, float xScale, float zScale, bool restOnObjects)
{
	return MakeGroundSpot(theNode, 0, 11,
	                      STATUS_BIT_FOGFREE | STATUS_BIT_NOZWRITE | STATUS_BIT_UNLIT | STATUS_BIT_ADDITIVE, xScale,
	                      zScale, restOnObjects);
}

static const float kLiquidShadowLift[4] = {75, 70, 60, 60};

void UpdateObjectShadow(ObjNode* theNode)
{
	ObjNode* shadowNode = theNode->Shadow;
	if (!shadowNode)
		return;

	if (theNode->StatusBits & STATUS_BIT_HIDESHADOW) {
		shadowNode->StatusBits |= STATUS_BIT_HIDDEN;
		return;
	}

	// The draw order is reset every frame, because a resting shadow takes the draw order of the
	// object below it.
	shadowNode->DrawMods.drawOrder = -125;
	shadowNode->StatusBits &= ~STATUS_BIT_HIDDEN;
	shadowNode->Position.x = theNode->Position.x;
	shadowNode->Position.z = theNode->Position.z;
	shadowNode->Rotation.y = theNode->Rotation.y;

	// The foot point is the owner's x, z and box bottom, with fractions cut off.
	const float footX = std::trunc(theNode->Position.x);
	const float footZ = std::trunc(theNode->Position.z);
	const float footY = std::trunc(theNode->Position.y + theNode->BoxBottom);

	if (shadowNode->EventFlags[0]) {
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next) {
			// Only nodes carrying COLLTYPE_SHADOWREST (0x20) that have boxes are considered. The
			// first in list order whose first box holds the foot in x and z, and whose bottom is
			// not above the foot, wins.
			if (!(n->CollisionType & 0x20) || n->CollisionType == OBJNODE_DELETED_MARKER || !n->CollisionBoxes
			    || n->NumCollisionBoxes == 0)
				continue;
			const CollisionBox& b = n->CollisionBoxes[0];
			if (footX < b.left || footX > b.right || footZ < b.back || footZ > b.front || b.bottom > footY)
				continue;
			shadowNode->DrawMods.drawOrder = n->DrawMods.drawOrder;
			float y = b.top + 6;
			// COLLTYPE_LIQUID (0x2000) adds a lift chosen by Variant, clamped to the last entry:
			// Variant 5 uses index 3, which is 60.
			if (n->CollisionType & 0x2000)
				y += kLiquidShadowLift[n->Variant < 4 ? n->Variant : 3];
			shadowNode->Position.y = y;
			shadowNode->Scale.x = shadowNode->FloatVars[0];
			shadowNode->Scale.z = shadowNode->FloatVars[1];
			RebuildObjectTransform(shadowNode);
			return;
		}
	}

	float floorY = 0;
	if (gObjectSystemHooks.alignShadowToTerrain
	    && gObjectSystemHooks.alignShadowToTerrain(shadowNode, 6, &floorY)) {
		// This is the height of the foot above the spot's resting level, never below zero.
		float h = footY - (floorY + 6);
		if (h < 0)
			h = 0;
		// The shadow shrinks by 0.25% per unit of height, down to no less than half size. For
		// example, a height of 100 gives 0.75, and 200 or more gives 0.5.
		const float shrink = 1.0f - std::min(h * 0.0025f, 0.5f);
		shadowNode->Scale.x = shadowNode->FloatVars[0] * shrink;
		shadowNode->Scale.z = shadowNode->FloatVars[1] * shrink;
	} else {
		RebuildObjectTransform(shadowNode);
	}
}
