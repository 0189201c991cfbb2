// Fences at run time: priming and its fatal checks, the textures of a level kind, the mesh of a drawn
// fence (vertices, u/v, triangles, fade, lit normals), the built-cell draw rule, and collision (reflection,
// the restart limit, end nubs, low fences, roots, fences not drawn).
#include "PlayfieldTestKit.h"

#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Terrain/Fences.h"
#include "Terrain/SuperTiles.h"
#include "lib/TgaWriter.h"
#include "support/GLTestWindow.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

PlayfieldFence Fence(uint16_t type, std::vector<FenceNub> nubs)
{
	PlayfieldFence f;
	f.type = type;
	f.nubs = std::move(nubs);
	return f;
}

class Fences : public PlayfieldFixture
{
protected:
	void SetUp() override
	{
		PlayfieldFixture::SetUp();
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		for (int type = 0; type < NUM_FENCE_TYPES; type++)
			WriteTexture(type);
		InitFenceManager();
		ClearGrid();
		mSavedKind = gLevelKind;
		mSavedFade = gDistanceFadeStart;
		gLevelKind = 0;
		gDistanceFadeStart = 0;
		node = {};
		node.CullSphere[3] = 50.0f;
		Render_StartFrame();
		mFrameStarted = true;
	}
	void TearDown() override
	{
		Render_ClearQueue();
		if (mFrameStarted)
			Render_EndFrame();
		DisposeFences();
		ClearGrid();
		gLevelKind = mSavedKind;
		gDistanceFadeStart = mSavedFade;
		PlayfieldFixture::TearDown();
	}

	void WriteTexture(int type)
	{
		std::vector<uint8_t> rgba(4 * 4 * 4, 200);
		WriteTGAFile((scratch / "Images" / "Textures" / (std::to_string(FENCE_TEXTURE_BASE + type) + ".tga")).string(),
		             TgaFromRGBA(4, 4, rgba.data(), TGA_IMAGETYPE_RAW_RGB, 32));
	}

	static void ClearGrid()
	{
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = EMPTY_SUPERTILE;
	}

	// Loads a flat 10 × 10 supertile map with these fences and primes them on level kind `kind`.
	void LoadFences(int kind, const std::vector<PlayfieldFence>& fences)
	{
		gLevelKind = int16_t(kind);
		PlayfieldContent c = StartedPlayfield(50, 50);
		c.fences = fences;
		WriteAndLoad(c);
		PrimeFences();
	}

	void BuildCell(int row, int col) { gSupertileCellGrid[row][col] = 0; }

	// Runs collision for a mover going from `from` to `to` with velocity v (x, z).
	void Collide(Point3D from, Point3D to, float vx, float vz, float factor = 1.0f)
	{
		node.OldPosition = from;
		gCurrentPosition = to;
		gCurrentVelocity = {vx, 0, vz};
		CollideWithFences(&node, factor);
	}

	ObjNode node{};

private:
	bool mFrameStarted = false;
	int16_t mSavedKind = 0;
	float mSavedFade = 0;
};

TEST_F(Fences, ThreeNubLawnFenceMeshMatchesItsNubsHeightsAndTexture)
{
	LoadFences(0, {Fence(0, {{0, 0}, {120, 0}, {240, 0}})});
	EXPECT_NE(gFenceTypeTextures[0], 0u);
	EXPECT_NE(gFenceTypeTextures[2], 0u);
	EXPECT_EQ(gFenceTypeTextures[1], 0u);     // not a lawn type
	EXPECT_FLOAT_EQ(gFenceList[0].bBox.right, 1200.0f);

	BuildCell(0, 0);
	DrawFences(nullptr);
	ASSERT_TRUE(gFenceDrawnThisFrame[0]);
	const TriMeshData* mesh = gFenceMeshes[0];
	ASSERT_EQ(mesh->numPoints, 6);
	ASSERT_EQ(mesh->numTriangles, 4);
	const float xs[3] = {0, 600, 1200};
	for (int i = 0; i < 3; i++)
	{
		EXPECT_FLOAT_EQ(mesh->points[2 * i].x, xs[i]);
		EXPECT_FLOAT_EQ(mesh->points[2 * i].y, -40.0f);
		EXPECT_FLOAT_EQ(mesh->points[2 * i + 1].y, 560.0f);
		EXPECT_FLOAT_EQ(mesh->points[2 * i + 1].z, 0.0f);
		EXPECT_FLOAT_EQ(mesh->vertexUVs[4 * i], float(i));       // u = bottom length × 1/600
		EXPECT_FLOAT_EQ(mesh->vertexUVs[4 * i + 2], float(i));
		EXPECT_FLOAT_EQ(mesh->vertexUVs[4 * i + 1], 1.0f);       // v = 1 at the bottom, 0 at the top
		EXPECT_FLOAT_EQ(mesh->vertexUVs[4 * i + 3], 0.0f);
	}
	const uint32_t triangles[12] = {1, 0, 3, 3, 0, 2, 3, 2, 5, 5, 2, 4};
	for (int i = 0; i < 12; i++)
		EXPECT_EQ(mesh->triangles[i], triangles[i]) << i;
	EXPECT_FLOAT_EQ(mesh->bounds.min.y, -40.0f);
	EXPECT_FLOAT_EQ(mesh->bounds.max.y, 560.0f);
	EXPECT_EQ(mesh->glTextureName, gFenceTypeTextures[0]);
	EXPECT_EQ(mesh->textureMode, kTextureModeCutout);
}

TEST_F(Fences, OnlyFencesWithANubOnABuiltCellAreDrawnAndSolid)
{
	// Nubs in cells (0, 0) and (0, 3) (world x 0 and 2400); the section crosses cells 1 and 2.
	LoadFences(0, {Fence(0, {{0, 100}, {480, 100}})});
	BuildCell(0, 1);
	BuildCell(0, 2);
	DrawFences(nullptr);
	EXPECT_FALSE(gFenceDrawnThisFrame[0]);
	Collide({1200, 0, 400}, {1200, 0, 600}, 0, 100);
	EXPECT_FLOAT_EQ(gCurrentPosition.z, 600.0f);      // passes through an undrawn fence

	BuildCell(0, 3);
	DrawFences(nullptr);
	EXPECT_TRUE(gFenceDrawnThisFrame[0]);
	Collide({1200, 0, 400}, {1200, 0, 600}, 0, 100);
	EXPECT_NEAR(gCurrentPosition.z, 500.0f - 52.0f, 0.6f);
}

TEST_F(Fences, FencesFadeBeyondTheFadeStartAndRootsGetPerpendicularNormals)
{
	gDistanceFadeStart = 2900.0f;
	LoadFences(0, {Fence(2, {{0, 0}, {600, 0}, {1000, 0}})});    // world x 0, 3000, 5000
	EXPECT_EQ(gFenceMeshes[0]->textureMode, kTextureModeBlended);
	BuildCell(0, 0);
	ViewSetup view{};
	view.cameraFrom = {0, 0, 0};
	DrawFences(&view);
	const float* c = gFenceMeshes[0]->vertexColors;
	EXPECT_FLOAT_EQ(c[3], 1.0f);
	EXPECT_FLOAT_EQ(c[7], 1.0f);
	EXPECT_NEAR(c[11], 1.0f - 100.0f / 500.0f, 1e-4);
	EXPECT_NEAR(c[15], 1.0f - 100.0f / 500.0f, 1e-4);
	EXPECT_FLOAT_EQ(c[19], 0.0f);
	DisposeFences();
	DisposePlayfieldData();

	// Hanging roots on the ant hill: lit, with normals across each section even on a diagonal.
	gDistanceFadeStart = 0;
	LoadFences(5, {Fence(6, {{0, 0}, {100, 100}})});
	BuildCell(0, 0);
	DrawFences(nullptr);
	const TriMeshData* mesh = gFenceMeshes[0];
	ASSERT_TRUE(mesh->hasVertexNormals);
	for (int i = 0; i < 4; i++)
	{
		const Vector3D& n = mesh->vertexNormals[i];
		EXPECT_NEAR(n.x * 1.0f + n.z * 1.0f, 0.0f, 1e-5) << i;    // across the (1, 1) section
		EXPECT_NEAR(std::hypot(n.x, n.z), 1.0f, 1e-5) << i;
	}
	EXPECT_FLOAT_EQ(mesh->points[1].y - mesh->points[0].y, 200.0f);
}

TEST_F(Fences, PrimingAndDrawingFailWithTheirTexts)
{
	struct Case
	{
		const char* text;
		int kind;
		std::vector<PlayfieldFence> fences;
	};
	std::vector<PlayfieldFence> tooMany(MAX_FENCES + 1, Fence(0, {{0, 0}, {10, 0}}));
	std::vector<FenceNub> manyNubs;
	for (int i = 0; i <= MAX_NUBS_IN_FENCE; i++)
		manyNubs.push_back({i * 10, 0});
	const std::vector<Case> cases = {
		{"numNubs != 1", 0, {Fence(0, {{0, 0}})}},
		{"numNubs <= MAX_NUBS_IN_FENCE", 0, {Fence(0, manyNubs)}},
		{"gNumFences <= MAX_FENCES", 0, tooMany},
	};
	for (const Case& k : cases)
	{
		gLevelKind = int16_t(k.kind);
		PlayfieldContent c = StartedPlayfield(50, 50);
		c.fences = k.fences;
		WriteAndLoad(c);
		EXPECT_TRUE(FatalAssertion([] { PrimeFences(); }, k.text)) << k.text;
		DisposeFences();
		DisposePlayfieldData();
	}

	// A fence of a type the level kind does not allow: an alert each frame, and the game goes on.
	LoadFences(0, {Fence(4, {{0, 0}, {100, 0}})});
	BuildCell(0, 0);
	testing::internal::CaptureStdout();
	DrawFences(nullptr);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("VERDIL ALERT: DrawFences: illegal fence type for this level! (4)"), std::string::npos) << out;
	EXPECT_TRUE(gFenceDrawnThisFrame[0]);
	// Beyond the known types the fence cannot be built at all.
	gFenceList[0].type = NUM_FENCE_TYPES;
	EXPECT_TRUE(FatalAssertion([] { DrawFences(nullptr); }, "illegal fence type"));
	gFenceList[0].type = 4;
	DisposeFences();
	DisposePlayfieldData();

	// Every type of the level kind needs its texture, even on a level without fences.
	std::filesystem::remove(scratch / "Images" / "Textures" / "2008.tga");
	gLevelKind = 3;
	WriteAndLoad(StartedPlayfield(10, 10));
	EXPECT_TRUE(FatalAssertion([] { PrimeFences(); }, "err == noErr"));
}

TEST_F(Fences, CrossingMoversArePushedOutAndBounced)
{
	// A wall along world z = 500 from x 0 to 1000, and a U-shaped fence further on.
	LoadFences(0, {Fence(0, {{0, 100}, {200, 100}}), Fence(0, {{400, 400}, {600, 400}, {600, 404}, {400, 404}})});
	BuildCell(0, 0);
	BuildCell(2, 2);
	DrawFences(nullptr);
	ASSERT_TRUE(gFenceDrawnThisFrame[0] && gFenceDrawnThisFrame[1]);

	// Crossing: placed at the crossing + (r + 2) on the mover's side, velocity reflected × 0.8.
	Collide({500, 0, 400}, {560, 0, 600}, 60, 100);
	EXPECT_NEAR(gCurrentPosition.x, 524.0f, 0.6f);     // where old → (new − r·n) meets the wall
	EXPECT_NEAR(gCurrentPosition.z, 448.0f, 0.6f);
	EXPECT_FLOAT_EQ(gCurrentVelocity.x, 48.0f);
	EXPECT_FLOAT_EQ(gCurrentVelocity.z, -80.0f);
	// The radius is factor × the cull radius, from either side.
	Collide({500, 0, 600}, {500, 0, 520}, 0, -100, 0.5f);
	EXPECT_NEAR(gCurrentPosition.z, 500.0f + 27.0f, 0.6f);
	// A mover staying clear is left alone.
	Collide({500, 0, 300}, {500, 0, 440}, 0, 100);
	EXPECT_FLOAT_EQ(gCurrentPosition.z, 440.0f);
	EXPECT_FLOAT_EQ(gCurrentVelocity.z, 100.0f);

	// Head-on into the wall's end nub: back to the old x, z.
	Collide({-100, 0, 500}, {-40, 0, 500}, 60, 0);
	EXPECT_FLOAT_EQ(gCurrentPosition.x, -100.0f);
	EXPECT_FLOAT_EQ(gCurrentPosition.z, 500.0f);
	EXPECT_FLOAT_EQ(gCurrentVelocity.x, 48.0f);

	// Inside the U (walls 20 apart, radius 50) every push crosses the other wall: four re-scans, then the
	// scan runs out. Six hits in all: 0.8⁶ of the speed is left.
	Collide({2500, 0, 2010}, {2500, 0, 2010}, 0, 100);
	EXPECT_NEAR(std::hypot(gCurrentVelocity.x, gCurrentVelocity.z), 100.0f * std::pow(0.8f, 6), 1e-3);
}

TEST_F(Fences, LowFencesArePassedOverAndRootsNeverBlock)
{
	// Forest: a low fence (type 1, 1000 high) along world z = 500.
	LoadFences(2, {Fence(1, {{0, 100}, {200, 100}})});
	BuildCell(0, 0);
	DrawFences(nullptr);
	node.BoxBottom = -20;
	gCurrentPosition.y = 0;
	Collide({500, 1020, 400}, {500, 1020, 600}, 0, 100);   // bottom at 1000: on top of the fence
	EXPECT_FLOAT_EQ(gCurrentPosition.z, 600.0f);
	Collide({500, 1019, 400}, {500, 1019, 600}, 0, 100);   // one unit lower: stopped
	EXPECT_LT(gCurrentPosition.z, 500.0f);
	DisposeFences();
	DisposePlayfieldData();

	// Ant hill roots: drawn, but never solid.
	LoadFences(5, {Fence(6, {{0, 100}, {200, 100}})});
	BuildCell(0, 0);
	DrawFences(nullptr);
	ASSERT_TRUE(gFenceDrawnThisFrame[0]);
	Collide({500, 0, 400}, {500, 0, 600}, 0, 100);
	EXPECT_FLOAT_EQ(gCurrentPosition.z, 600.0f);
	EXPECT_FLOAT_EQ(gCurrentVelocity.z, 100.0f);
}

}  // namespace
