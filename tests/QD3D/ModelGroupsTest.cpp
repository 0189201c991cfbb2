// Model groups: loading into slots, bounds, freeing, and the assertions that guard the slots.

#include <gtest/gtest.h>

#include <cmath>

#include "QD3D/DataFolderFixture.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "support/GLTestWindow.h"
#include "lib/ThreeDMFWriter.h"

namespace
{

// Each triangle is a right triangle with legs of 2 in the z = 0 plane, its corner at (x, 0, 0), so
// its points span x to x + 2 and y 0 to 2.
ThreeDMFMesh Triangle(float x)
{
	ThreeDMFMesh mesh;
	mesh.points = {{x, 0, 0}, {x + 2, 0, 0}, {x, 2, 0}};
	mesh.triangles = {0, 1, 2};
	return mesh;
}

// Mesh i of model m starts at x = 10 × m + i, which gives every mesh a position that tells its
// model and index apart. Model 1 with two meshes therefore covers x from 10 to 13, and model k's
// first point sits at 10 × k, which is where the 630 expected for the last index of a full group
// comes from.
ThreeDMFContent Models(int count, int meshesEach = 1)
{
	ThreeDMFContent content;
	for (int m = 0; m < count; m++)
	{
		ThreeDMFModel& model = content.models.emplace_back();
		for (int i = 0; i < meshesEach; i++)
			model.meshes.push_back(Triangle((float) (10 * m + i)));
	}
	return content;
}

class ModelGroups : public DataFolderFixture
{
protected:
	void SetUp() override
	{
		DataFolderFixture::SetUp();
		InitModelGroups();
	}

	// Every slot is freed after each test. Tests that load and never free, or whose load failed
	// partway, then leave nothing for the next test, and freeing an empty slot is harmless.
	void TearDown() override
	{
		for (int i = 0; i < MAX_3DMF_GROUPS; i++)
			Free3DMFGroup(i);
		DataFolderFixture::TearDown();
	}

	// The file is written under the fixture folder's Models directory, and the returned spec names
	// the same file in colon-separated form.
	Mirel::FSSpec Write(const char* name, const ThreeDMFContent& content)
	{
		Write3DMFFile(Folder(std::string("Models/") + name), content);
		return Spec((std::string(":Models:") + name).c_str());
	}
};

} // namespace

TEST_F(ModelGroups, LoadFillsTheSlotAndFreeEmptiesIt)
{
	// Only this test uploads a texture and checks GL texture names, so it needs a current GL
	// context and is skipped without one.
	if (!GLTestWindow::Acquire())
		GTEST_SKIP() << "no GL window";

	ThreeDMFContent content = Models(3, 2);
	// One 4 × 4 RGBA texture of 64 opaque white bytes is given to the first mesh of model 1 only,
	// so the second mesh must stay untextured.
	std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
	content.textures.push_back(ThreeDMFTexture::FromRGBA(4, 4, rgba.data()));
	content.models[1].meshes[0].texture = 0;
	Mirel::FSSpec spec = Write("Three.3dmf", content);

	LoadGrouped3DMF(&spec, MODEL_GROUP_SHARED1);
	ASSERT_EQ(gNumObjectsInGroupList[MODEL_GROUP_SHARED1], 3);
	ASSERT_NE(gObjectGroupFile[MODEL_GROUP_SHARED1], nullptr);
	EXPECT_NE(gObjectGroupTextures[MODEL_GROUP_SHARED1], nullptr);
	const MeshList& model1 = gObjectGroupList[MODEL_GROUP_SHARED1][1];
	ASSERT_EQ(model1.numMeshes, 2);
	EXPECT_EQ(model1.meshes[0]->points[0].x, 10);
	EXPECT_EQ(model1.meshes[0]->textureIndex, 0);

	// The textures were uploaded and the textured mesh resolved.
	GLuint textureName = ((GLuint*) gObjectGroupTextures[MODEL_GROUP_SHARED1])[0];
	EXPECT_NE(textureName, 0u);
	EXPECT_TRUE(glIsTexture(textureName));
	EXPECT_EQ(model1.meshes[0]->glTextureName, textureName);
	EXPECT_EQ(model1.meshes[0]->textureMode, kTextureModeBlended);
	EXPECT_EQ(model1.meshes[1]->glTextureName, 0u);

	// The box covers both meshes of model 1, at x 10 and 11, each 2 wide: min.x 10, max.x 13,
	// max.y 2.
	const BoundingBox& box = gObjectGroupBoundingBoxes[MODEL_GROUP_SHARED1][1];
	EXPECT_EQ(box.isEmpty, 0u);
	EXPECT_EQ(box.min.x, 10);
	EXPECT_EQ(box.max.x, 13);
	EXPECT_EQ(box.max.y, 2);

	Free3DMFGroup(MODEL_GROUP_SHARED1);
	EXPECT_FALSE(glIsTexture(textureName));
	EXPECT_EQ(gNumObjectsInGroupList[MODEL_GROUP_SHARED1], 0);
	EXPECT_EQ(gObjectGroupFile[MODEL_GROUP_SHARED1], nullptr);
	EXPECT_EQ(gObjectGroupTextures[MODEL_GROUP_SHARED1], nullptr);
	EXPECT_EQ(gObjectGroupList[MODEL_GROUP_SHARED1][1].meshes, nullptr);
	Free3DMFGroup(MODEL_GROUP_SHARED1); // twice is harmless

	// The slot can be loaded again; FreeAll frees every loaded slot.
	LoadGrouped3DMF(&spec, MODEL_GROUP_SHARED1);
	LoadGrouped3DMF(&spec, MODEL_GROUP_SCREEN);
	FreeAll3DMFGroups();
	EXPECT_EQ(gNumObjectsInGroupList[MODEL_GROUP_SCREEN], 0);
	EXPECT_EQ(gObjectGroupFile[MODEL_GROUP_SHARED1], nullptr);
}

TEST_F(ModelGroups, SlotMisuseIsFatal)
{
	Mirel::FSSpec one = Write("One.3dmf", Models(1));
	LoadGrouped3DMF(&one, 0);
	// Loading into a slot that already holds a group asserts, as does a slot index one past the
	// last.
	EXPECT_TRUE(FatalAssertion([&] { LoadGrouped3DMF(&one, 0); }, "3DMF group was not freed before reuse"));
	EXPECT_TRUE(FatalAssertion([&] { LoadGrouped3DMF(&one, MAX_3DMF_GROUPS); }, "groupNum < MAX_3DMF_GROUPS"));

	Mirel::FSSpec missing = Spec(":Models:Missing.3dmf");
	EXPECT_TRUE(FatalAssertion([&] { LoadGrouped3DMF(&missing, 1); }, "the3DMFFile"));

	// One model more than the limit asserts after the file is already kept in slot 2. That slot
	// then refuses the next load until it is freed.
	Mirel::FSSpec tooMany = Write("TooMany.3dmf", Models(MAX_OBJECTS_IN_GROUP + 1));
	EXPECT_TRUE(FatalAssertion([&] { LoadGrouped3DMF(&tooMany, 2); }, "nObjects <= MAX_OBJECTS_IN_GROUP"));
	// The failed load kept its file: the slot must be freed before reuse.
	EXPECT_TRUE(FatalAssertion([&] { LoadGrouped3DMF(&one, 2); }, "3DMF group file not freed before reuse"));
	Free3DMFGroup(2);

	// A file with no models asserts, and so does a model with no meshes. Each failed slot is freed
	// so TearDown's frees stay simple.
	Mirel::FSSpec none = Write("None.3dmf", Models(0));
	EXPECT_TRUE(FatalAssertion([&] { LoadGrouped3DMF(&none, 3); }, "nObjects > 0"));
	Free3DMFGroup(3);

	ThreeDMFContent empty = Models(2);
	empty.models[1].meshes.clear();
	Mirel::FSSpec emptyModel = Write("EmptyModel.3dmf", empty);
	EXPECT_TRUE(FatalAssertion([&] { LoadGrouped3DMF(&emptyModel, 4); }, "0 != meshList.numMeshes"));
}

TEST_F(ModelGroups, MaximumModelCountLoads)
{
	// Exactly the limit loads, and its last model's first point is at 10 × (MAX_OBJECTS_IN_GROUP −
	// 1).
	Mirel::FSSpec full = Write("Full.3dmf", Models(MAX_OBJECTS_IN_GROUP));
	LoadGrouped3DMF(&full, 5);
	EXPECT_EQ(gNumObjectsInGroupList[5], MAX_OBJECTS_IN_GROUP);
	EXPECT_EQ(gObjectGroupList[5][MAX_OBJECTS_IN_GROUP - 1].meshes[0]->points[0].x, 630);
}

TEST(ModelGroupBounds, SphereOfATriangle)
{
	TriMeshData* mesh = TriMesh_New(1, 3, 0);
	mesh->points[0] = {0, 0, 0};
	mesh->points[1] = {2, 0, 0};
	mesh->points[2] = {0, 2, 0};
	BoundingSphere sphere;
	// The centre is the mean of the points, (0 + 2 + 0) / 3 = 2/3 in x and y. The radius reaches
	// the farthest point (2, 0, 0): sqrt((4/3)² + (2/3)²) = sqrt(20) / 3.
	QD3D_CalcObjectBoundingSphere(1, &mesh, &sphere);
	EXPECT_EQ(sphere.isEmpty, 0u);
	EXPECT_NEAR(sphere.origin.x, 2.0 / 3, 1e-6);
	EXPECT_NEAR(sphere.origin.y, 2.0 / 3, 1e-6);
	EXPECT_EQ(sphere.origin.z, 0);
	EXPECT_NEAR(sphere.radius, std::sqrt(20.0) / 3, 1e-6);

	// Every point counts once, so a dense second mesh pulls the centre.
	TriMeshData* dense = TriMesh_New(0, 4, 0);
	for (int i = 0; i < 4; i++)
		dense->points[i] = {10, 0, 0};
	TriMeshData* both[2] = {mesh, dense};
	// Seven points in all: x sums to 0 + 2 + 0 + 4 × 10 = 42, so the centre x is 42 / 7 = 6.
	QD3D_CalcObjectBoundingSphere(2, both, &sphere);
	EXPECT_NEAR(sphere.origin.x, 42.0 / 7, 1e-5);

	// A mesh with no points gives an empty sphere and an empty box instead of a zero-sized one at
	// the origin.
	TriMeshData* nothing = TriMesh_New(0, 0, 0);
	QD3D_CalcObjectBoundingSphere(1, &nothing, &sphere);
	EXPECT_EQ(sphere.isEmpty, 1u);
	BoundingBox box;
	QD3D_CalcObjectBoundingBox(1, &nothing, &box);
	EXPECT_EQ(box.isEmpty, 1u);

	EXPECT_TRUE(FatalAssertion([&] { QD3D_CalcObjectBoundingSphere(0, both, &sphere); }, "numMeshes"));
	EXPECT_TRUE(FatalAssertion([&] { QD3D_CalcObjectBoundingBox(1, nullptr, &box); }, "meshList"));
	EXPECT_TRUE(FatalAssertion([&] { QD3D_CalcObjectBoundingBox(1, both, nullptr); }, "boundingBox"));

	TriMesh_Free(mesh);
	TriMesh_Free(dense);
	TriMesh_Free(nothing);
}
