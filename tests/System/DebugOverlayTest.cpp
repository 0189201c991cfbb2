// Debug overlay: the mode cycle and the statistics text.
#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "System/DebugOverlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Resets the overlay mode and installs a minimal font before each test, then clears the text mesh
// and font texture afterwards, so mode and mesh state never carry over from one test to the next.
class DebugOverlay : public ::testing::Test
{
protected:
	void SetUp() override
	{
		gDebugMode = 0;
		// A one-glyph font description is parsed so that the overlay has something to lay its text
		// out with.
		TextMesh_ParseSFL("f\n1 10\n1\n65 0 0 4 4 0 0 5\nend\n");
		TextMesh_SetFontTexture(5);   // a name only: the overlay mesh is built, not drawn
	}
	void TearDown() override
	{
		gDebugMode = 0;
		SetDebugText(nullptr);
		TextMesh_SetFontTexture(0);
	}
	// Formats into a stack buffer sized by DEBUG_TEXT_BUFFER_SIZE and returns a copy of the text.
	static std::string Stats()
	{
		char text[DEBUG_TEXT_BUFFER_SIZE];
		DebugOverlay_FormatStats(text, sizeof(text));
		return text;
	}
};

// Starting at mode 0, each step advances the mode by one and wraps from 5 back to 0. The update
// before each step builds a mesh in the statistics modes, yet the pointer is null after every
// switch.
TEST_F(DebugOverlay, F8CyclesThroughSixModesAndDropsTheText)
{
	const int expected[] = {1, 2, 3, 4, 5, 0};
	for (int mode : expected) {
		UpdateDebugOverlay();
		DebugOverlay_NextMode();
		EXPECT_EQ(gDebugMode, mode);
		EXPECT_EQ(gDebugTextMesh, nullptr);
	}
}

// Only modes 1 to 3 build a mesh. The pointer is cleared before each update so that each mode is
// judged on its own.
TEST_F(DebugOverlay, TextExistsOnlyInTheStatisticsModes)
{
	for (int mode = 0; mode < DEBUG_MODE_COUNT; mode++) {
		gDebugMode = mode;
		SetDebugText(nullptr);
		UpdateDebugOverlay();
		EXPECT_EQ(gDebugTextMesh != nullptr, mode >= 1 && mode <= 3) << mode;
	}
	// Refilled in place, frame after frame.
	gDebugMode = 1;
	UpdateDebugOverlay();
	TriMeshData* mesh = gDebugTextMesh;
	UpdateDebugOverlay();
	// The same pointer after a second update shows the mesh is reused, not rebuilt.
	EXPECT_EQ(gDebugTextMesh, mesh);
}

// With no player and no terrain, the text falls back to zero coordinates and "no terrain", and the
// mesh count shows queued plus transparent as "45+6".
TEST_F(DebugOverlay, StatisticsWithoutPlayerOrTerrain)
{
	gDebugMode = 2;
	gRenderStats.trianglesQueued = 123;
	gRenderStats.meshesQueued = 45;
	gRenderStats.meshesDrawnTransparent = 6;
	const std::string s = Stats();
	EXPECT_EQ(s.rfind("fps: ", 0), 0u);
	EXPECT_NE(s.find("\ntris: 123\nmeshes: 45+6\ntiles: 0/0 (no terrain)\nnodes: "), std::string::npos);
	EXPECT_NE(s.find("\n\nx: 0\nz: 0\ny: 0.000 \nshow collisions\n\n"), std::string::npos);
	EXPECT_NE(s.find("\n\n\n\n\n\n\n\n\nVerdil 1.3.4\nOpenGL "), std::string::npos);
	EXPECT_NE(s.find("heap: "), std::string::npos);

	gDebugMode = 3;
	EXPECT_NE(Stats().find("\nshow splines\n"), std::string::npos);
	// Zeroes the counters so these numbers do not reach later tests.
	gRenderStats = RenderStats{};
}

}  // namespace
