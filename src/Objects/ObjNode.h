// The game object record ObjNode, its creation record NewObjectParams and the collision box.

#pragma once

#include "Objects/StatusBits.h"
#include "QD3D/QD3DMath.h"
#include "QD3D/Renderer.h"

#include <cstdint>

struct ObjNode;
struct SkeletonObj;
struct TerrainItemEntry;
struct SplineItemEntry;

#ifndef VERDIL_MAX_DECOMPOSED_TRIMESHES_DEFINED
#define VERDIL_MAX_DECOMPOSED_TRIMESHES_DEFINED
constexpr int MAX_DECOMPOSED_TRIMESHES = 36;
#endif
constexpr int MAX_FLAGS_IN_OBJNODE = 4;

// Object categories.
enum
{
	SKELETON_GENRE = 0,       // skinned skeleton object
	DISPLAY_GROUP_GENRE = 1,  // model object drawn from its meshes
	CUSTOM_GENRE = 2,         // drawn by its DrawFunc
	EVENT_GENRE = 3,          // never drawn
};

// Sort keys from this value up never collide (events, shadows).
constexpr uint16_t SLOT_OF_DUMB = 3000;

constexpr uint32_t OBJNODE_DELETED_MARKER = 0xDEADBEEF;

using ObjNodeMoveCall = void (*)(ObjNode* node);
using ObjNodeDrawCall = void (*)(ObjNode* node);

struct CollisionBox
{
	float left;    // min x
	float right;   // max x
	float front;   // max z
	float back;    // min z
	float top;     // max y
	float bottom;  // min y
};

struct ObjNode
{
	ObjNode* Previous;
	ObjNode* Next;
	ObjNode* ChainedNode;
	ObjNode* ChainOwner;
	ObjNode* Shadow;

	uint16_t SortKey;
	uint8_t Category;
	uint8_t ModelType;
	uint8_t ModelGroup;

	ObjNodeMoveCall MoveFunc;
	ObjNodeMoveCall SplineMoveFunc;
	ObjNodeDrawCall DrawFunc;

	uint32_t StatusBits;
	Point3D Position;
	Point3D OldPosition;
	Point3D StartPosition;
	Vector3D Velocity;
	Vector3D Rotation;          // x, y, z angles
	Vector2D Accel;             // x and z
	float Speed;
	Vector3D Scale;
	Vector2D TargetOffset;      // x and z

	uint32_t CollisionType;
	uint32_t CollisionSides;
	uint8_t NumCollisionBoxes;
	CollisionBox* CollisionBoxes;
	CollisionBox* OldCollisionBoxes;
	int16_t BoxLeft, BoxRight, BoxFront, BoxBack, BoxTop, BoxBottom;
	ObjNode* Platform;

	uint8_t Variant;
	uint8_t State;
	uint8_t IsPickable;
	int32_t PickID;
	uint8_t EventFlags[MAX_FLAGS_IN_OBJNODE];
	uint8_t ExtraFlags[2];
	int32_t IntVars[5];
	uint32_t TriggerFaces;
	float FloatVars[6];
	ObjNode* TargetNode;
	float Health;
	float Damage;

	Matrix4x4 Transform;
	float CullSphere[4];        // centre offset x, y, z and radius

	int32_t NumMeshes;
	TriMeshData* Meshes[MAX_DECOMPOSED_TRIMESHES];
	uint8_t OwnsMeshTexture[MAX_DECOMPOSED_TRIMESHES];
	uint8_t OwnsMesh[MAX_DECOMPOSED_TRIMESHES];
	RenderModifiers DrawMods;

	SkeletonObj* Skeleton;
	TerrainItemEntry* MapItem;
	SplineItemEntry* SplineItem;
	uint8_t SplineIndex;
	float SplinePos;
	int16_t SplineListSlot;
	int16_t SoundChannel;
	int32_t ParticleGroup;
};

// The one creation record; callers fill the fields they need before each creation call.
struct NewObjectParams
{
	uint8_t Category;     // set by the creation routines
	uint8_t ModelGroup;
	uint8_t ModelType;    // for skeleton objects the skeleton type
	uint8_t StartAnim;
	Point3D Coord;
	uint32_t Flags;       // status bits
	uint16_t Slot;        // sort key
	ObjNodeMoveCall MoveCall;
	float Rot;            // y rotation
	float Scale;
	int32_t DrawOrder;
};
