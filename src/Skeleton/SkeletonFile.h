// Skeleton files: loading a creature type from its .skeleton resource fork and its reference model.
#pragma once

#include "Skeleton/SkeletonDef.h"

extern SkeletonDef* gSkeletonTypes[MAX_SKELETON_TYPES];
extern BoundingSphere gSkeletonBoundingSpheres[MAX_SKELETON_TYPES];

// Builds the acceleration curve and forgets every loaded type (without freeing: call once at start-up).
void InitSkeletons();

// Loads a type unless it is loaded already, and (re)computes its bounding sphere.
void LoadASkeleton(int num);

// Reads ":Skeletons:<name>.skeleton" and ":Skeletons:<name>.3dmf" into a new SkeletonDef.
SkeletonDef* LoadSkeleton(int skeletonType);

void FreeSkeletonType(int skeletonType);
// Frees every loaded type except typeToKeep (a number outside 0..MAX_SKELETON_TYPES-1 frees all).
void FreeAllSkeletonTypes(int typeToKeep);

// Adds one reference mesh to the decomposed point and normal lists (normalising its vertex normals in place).
void DecomposeATriMesh(SkeletonDef* skeleton, TriMeshData* triMeshData);
// The same without the fatal alert: returns null, or the text of the limit or check that failed (the tables
// then hold a partial decomposition). Used by the tools that write skeleton files.
const char* TryDecomposeATriMesh(SkeletonDef* skeleton, TriMeshData* triMeshData);

// Fills each joint's children list from the parents.
void PrimeBoneData(SkeletonDef* skeleton);

// Frees everything a (possibly half-loaded) SkeletonDef holds, and the record itself.
void DisposeSkeletonDefinition(SkeletonDef* skeleton);
