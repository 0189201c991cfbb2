// Model groups: loading, bounds and freeing of the numbered model slots.

#include "QD3D/ModelGroups.h"

#include <cmath>
#include <cstring>

#include "QD3D/Renderer.h"
#include "System/Alerts.h"
#include "Toolbox/Memory.h"

using namespace Mirel;

// Keeps per-slot tables for loaded model files: the metafile, an array of GL texture names, each
// model's mesh list, and each model's bounding sphere and box. LoadGrouped3DMF fills a free slot
// in order: it loads the file, uploads its textures into a zeroed name array sized by the file's
// texture count, copies each model's mesh list and computes both bounds. Free3DMFGroup undoes
// this, deleting the textures before freeing the file because the texture count is read from the
// file. InitModelGroups resets every slot to free. The two bound helpers walk every point of every
// mesh in a list.
Q3MetaFile* gObjectGroupFile[MAX_3DMF_GROUPS];
Ptr gObjectGroupTextures[MAX_3DMF_GROUPS];
MeshList gObjectGroupList[MAX_3DMF_GROUPS][MAX_OBJECTS_IN_GROUP];
int16_t gNumObjectsInGroupList[MAX_3DMF_GROUPS];
BoundingSphere gObjectGroupBoundingSpheres[MAX_3DMF_GROUPS][MAX_OBJECTS_IN_GROUP];
BoundingBox gObjectGroupBoundingBoxes[MAX_3DMF_GROUPS][MAX_OBJECTS_IN_GROUP];

//============================================================================
// Texture upload
//============================================================================

static void ModelGroups_UploadTextures(Q3MetaFile* metaFile, GLuint* textureNames)
{
	Render_Load3DMFTextures(metaFile, textureNames, false);
}

// Deletes numTextures names in order; the count comes from the slot's metafile.
static void ModelGroups_DeleteTextures(int numTextures, GLuint* textureNames)
{
	for (int i = 0; i < numTextures; i++)
		Render_DeleteTexture(textureNames[i]);
}

//============================================================================
// Slots
//============================================================================

void InitModelGroups()
{
	for (int i = 0; i < MAX_3DMF_GROUPS; i++)
	{
		gObjectGroupFile[i] = nullptr;
		gObjectGroupTextures[i] = nullptr;
		gNumObjectsInGroupList[i] = 0;
	}
	// Only the mesh lists are cleared here; the bounds tables keep whatever values they held.
	std::memset(gObjectGroupList, 0, sizeof(gObjectGroupList));
}

void LoadGrouped3DMF(const FSSpec* spec, int groupNum)
{
	// The slot must be in range and free; reloading a slot without Free3DMFGroup trips these
	// asserts.
	GAME_ASSERT(groupNum < MAX_3DMF_GROUPS);
	GAME_ASSERT(groupNum >= 0);
	GAME_ASSERT_MESSAGE(gNumObjectsInGroupList[groupNum] == 0, "3DMF group was not freed before reuse");
	GAME_ASSERT_MESSAGE(gObjectGroupFile[groupNum] == nullptr, "3DMF group file not freed before reuse");
	GAME_ASSERT_MESSAGE(gObjectGroupTextures[groupNum] == nullptr, "3DMF group textures not freed before reuse");

	Q3MetaFile* the3DMFFile = Load3DMFFile(spec);
	GAME_ASSERT(the3DMFFile);
	gObjectGroupFile[groupNum] = the3DMFFile;

	gObjectGroupTextures[groupNum] = NewPtrClear(the3DMFFile->numTextures * (Size) sizeof(GLuint));
	ModelGroups_UploadTextures(the3DMFFile, (GLuint*) gObjectGroupTextures[groupNum]);

	// A file must hold between 1 and MAX_OBJECTS_IN_GROUP (64) models.
	const int nObjects = the3DMFFile->numModels;
	GAME_ASSERT(nObjects > 0);
	GAME_ASSERT(nObjects <= MAX_OBJECTS_IN_GROUP);

	for (int i = 0; i < nObjects; i++)
	{
		const MeshList& meshList = the3DMFFile->models[i];
		// Copies the MeshList value, a count and a pointer; the meshes it points to still belong
		// to the metafile and go away with Free3DMFFile.
		gObjectGroupList[groupNum][i] = meshList;
		GAME_ASSERT(0 != meshList.numMeshes);
		GAME_ASSERT_MESSAGE(nullptr != meshList.meshes, "nil != meshList.meshes");
		QD3D_CalcObjectBoundingSphere(meshList.numMeshes, meshList.meshes, &gObjectGroupBoundingSpheres[groupNum][i]);
		QD3D_CalcObjectBoundingBox(meshList.numMeshes, meshList.meshes, &gObjectGroupBoundingBoxes[groupNum][i]);
	}

	// The count is stored only after every model is processed, and FreeAll3DMFGroups frees only
	// slots whose count is nonzero.
	gNumObjectsInGroupList[groupNum] = (int16_t) nObjects;
}

void Free3DMFGroup(int groupNum)
{
	GAME_ASSERT(groupNum >= 0 && groupNum < MAX_3DMF_GROUPS);

	// Textures go first because their count is read from the file, which is freed just after.
	if (gObjectGroupTextures[groupNum])
	{
		GAME_ASSERT_MESSAGE(gObjectGroupFile[groupNum] != nullptr, "gObjectGroupFile[groupNum] != nil");
		ModelGroups_DeleteTextures(gObjectGroupFile[groupNum]->numTextures, (GLuint*) gObjectGroupTextures[groupNum]);
		DisposePtr(gObjectGroupTextures[groupNum]);
		gObjectGroupTextures[groupNum] = nullptr;
	}

	if (gObjectGroupFile[groupNum])
	{
		Free3DMFFile(gObjectGroupFile[groupNum]);
		gObjectGroupFile[groupNum] = nullptr;
	}

	// All 64 entries are cleared, not just the loaded ones; the bounds are left as they are.
	for (int i = 0; i < MAX_OBJECTS_IN_GROUP; i++)
		gObjectGroupList[groupNum][i] = {0, nullptr};
	gNumObjectsInGroupList[groupNum] = 0;
}

void FreeAll3DMFGroups()
{
	for (int i = 0; i < MAX_3DMF_GROUPS; i++)
	{
		if (gNumObjectsInGroupList[i] != 0)
			Free3DMFGroup(i);
	}
}

//============================================================================
// Bounds
//============================================================================

void QD3D_CalcObjectBoundingBox(int numMeshes, TriMeshData** meshList, BoundingBox* boundingBox)
{
	GAME_ASSERT(numMeshes);
	GAME_ASSERT(meshList);
	GAME_ASSERT(boundingBox);

	// The box starts flagged empty, and the first point seeds both min and max; with no points at
	// all it stays empty with zero corners.
	BoundingBox box = {{0, 0, 0}, {0, 0, 0}, 1};

	for (int m = 0; m < numMeshes; m++)
	{
		const TriMeshData* mesh = meshList[m];
		for (int i = 0; i < mesh->numPoints; i++)
		{
			const Point3D& p = mesh->points[i];
			if (box.isEmpty)
			{
				box.min = p;
				box.max = p;
				box.isEmpty = 0;
				continue;
			}
			box.min.x = std::fmin(box.min.x, p.x);
			box.min.y = std::fmin(box.min.y, p.y);
			box.min.z = std::fmin(box.min.z, p.z);
			box.max.x = std::fmax(box.max.x, p.x);
			box.max.y = std::fmax(box.max.y, p.y);
			box.max.z = std::fmax(box.max.z, p.z);
		}
	}

	*boundingBox = box;
}

// The centre is the mean of all points, not the box centre, and the radius reaches the farthest
// point: for x = 0, 0, 3 the centre is 1 and the radius 2.
void QD3D_CalcObjectBoundingSphere(int numMeshes, TriMeshData** meshList, BoundingSphere* boundingSphere)
{
	GAME_ASSERT(numMeshes);
	GAME_ASSERT(meshList);
	GAME_ASSERT(boundingSphere);

	// Sums are kept in double so the mean of many points loses little precision.
	double sumX = 0, sumY = 0, sumZ = 0;
	long long count = 0;

	for (int m = 0; m < numMeshes; m++)
	{
		const TriMeshData* mesh = meshList[m];
		for (int i = 0; i < mesh->numPoints; i++)
		{
			sumX += mesh->points[i].x;
			sumY += mesh->points[i].y;
			sumZ += mesh->points[i].z;
			count++;
		}
	}

	// With no points the sphere has zero radius and its last field is 1, matching the empty box.
	if (count == 0)
	{
		*boundingSphere = {{0, 0, 0}, 0, 1};
		return;
	}

	const Point3D origin = {(float) (sumX / count), (float) (sumY / count), (float) (sumZ / count)};
	float maxDistanceSquared = 0;

	for (int m = 0; m < numMeshes; m++)
	{
		const TriMeshData* mesh = meshList[m];
		for (int i = 0; i < mesh->numPoints; i++)
		{
			const float dx = mesh->points[i].x - origin.x;
			const float dy = mesh->points[i].y - origin.y;
			const float dz = mesh->points[i].z - origin.z;
			maxDistanceSquared = std::fmax(maxDistanceSquared, dx * dx + dy * dy + dz * dz);
		}
	}

	*boundingSphere = {origin, std::sqrt(maxDistanceSquared), 0};
}
