// Model groups: whole 3DMF files loaded into numbered slots. Each top-level group of a file is one
// model, addressed as gObjectGroupList[slot][model]; the slot owns the metafile, its meshes and its
// GL textures until Free3DMFGroup.
//
// A slot is free when its model count is 0, it holds no file and no texture array.

#pragma once

#include <GL/gl.h>
#include <cstdint>

#include "QD3D/QD3DMath.h"
#include "QD3D/ThreeDMF.h"
#include "QD3D/TriMesh.h"
#include "Toolbox/ToolboxTypes.h"

constexpr int MAX_3DMF_GROUPS = 6;
constexpr int MAX_OBJECTS_IN_GROUP = 64;

enum
{
	MODEL_GROUP_LEVELSPECIFIC = 0,  // the level type's models; also the model viewer's file
	MODEL_GROUP_SCREEN = 1,         // the current screen's models
	MODEL_GROUP_SHARED1 = 2,        // ":Models:Global_Models1.3dmf"
	MODEL_GROUP_SHARED2 = 3,        // ":Models:Global_Models2.3dmf"
	MODEL_GROUP_LEVELEXTRA = 4,     // the lawn levels' second file, also the bonus screen's
};

extern Q3MetaFile* gObjectGroupFile[MAX_3DMF_GROUPS];
extern Mirel::Ptr gObjectGroupTextures[MAX_3DMF_GROUPS];     // numTextures GL names per slot, or null
extern MeshList gObjectGroupList[MAX_3DMF_GROUPS][MAX_OBJECTS_IN_GROUP];
extern int16_t gNumObjectsInGroupList[MAX_3DMF_GROUPS];
extern BoundingSphere gObjectGroupBoundingSpheres[MAX_3DMF_GROUPS][MAX_OBJECTS_IN_GROUP];
extern BoundingBox gObjectGroupBoundingBoxes[MAX_3DMF_GROUPS][MAX_OBJECTS_IN_GROUP];

void InitModelGroups();

// Loads a model file into a free slot, uploads its textures and computes each model's bounds.
void LoadGrouped3DMF(const Mirel::FSSpec* spec, int groupNum);

// Deletes the slot's GL textures and frees its file. Freeing a free slot does nothing.
void Free3DMFGroup(int groupNum);
void FreeAll3DMFGroups();

// Bounds of all points of a list of meshes.
void QD3D_CalcObjectBoundingBox(int numMeshes, TriMeshData** meshList, BoundingBox* boundingBox);
void QD3D_CalcObjectBoundingSphere(int numMeshes, TriMeshData** meshList, BoundingSphere* boundingSphere);
