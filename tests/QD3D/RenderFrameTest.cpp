// Real frames in a real window (Mesa software GL under Xvfb): pixels probed after the queue is flushed.
#include "QD3D/FatalAlertExpect.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/ThreeDMF.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Persistence/Prefs.h"
#include "System/DebugOverlay.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "support/GLTestWindow.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using GLTestWindow::Near;
using GLTestWindow::ReadPixel;

const RGBA8 kBlue = {0, 0, 255, 255};
const RGBA8 kRed = {255, 0, 0, 255};
const RGBA8 kGreen = {0, 255, 0, 255};
const RGBA8 kWhite = {255, 255, 255, 255};
const RGBA8 kBlack = {0, 0, 0, 255};

// A camera at z = 200 looking down -z at the origin; quads centred on the z axis cover the window centre.
class RenderFrame : public ::testing::Test
{
protected:
	// Owned by the fixture: OpenView disposes any earlier setup before making a new one, and
	// TearDown disposes the last one.
	ViewSetup* view = nullptr;
	// Holds the real present hook from SetUp until TearDown puts it back, so later suites present
	// frames normally again.
	void (*savedPresent)() = nullptr;
	// Every mesh made by Quad and every modifier set made by Mods is recorded here and released in
	// TearDown, so tests can create them inside Frame lambdas without cleaning up.
	std::vector<TriMeshData*> meshes;
	std::vector<RenderModifiers*> mods;

	void SetUp() override
	{
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		// Each test starts with the whole-window, full-detail path and no fade. Tests that change
		// force4x3 or lowDetail rely on TearDown to reset them.
		gPrefs.force4x3 = 0;
		gPrefs.lowDetail = 0;
		gFadeFactor = 1;
		savedPresent = gPresentFrame;
		gPresentFrame = [] {};   // keep each frame in the back buffer for reading
		// SetUp opens a default view here, so every test starts with the camera and blue clear
		// colour below unless it reopens the view.
		OpenView([](ViewDef&) {});
	}

	void OpenView(const std::function<void(ViewDef&)>& adjust)
	{
		if (view)
			QD3D_DisposeWindowSetup(&view);
		// Gives the text mesh a 4x4 RGBA font texture of the fixture's own before the view is set
		// up.
		InstallWhiteFont();
		ViewDef def;
		QD3D_DefaultViewDef(&def);
		// Clearing to pure blue with fog off means any pixel nothing was drawn on reads exactly
		// kBlue. adjust runs last, so it can override any of these fields.
		def.clearColor[0] = 0;
		def.clearColor[1] = 0;
		def.clearColor[2] = 1;
		def.cameraFrom = Point3D{0, 0, 200};
		def.useFog = false;
		adjust(def);
		QD3D_SetupWindow(&def, &view);
	}

	void TearDown() override
	{
		if (view)
			QD3D_DisposeWindowSetup(&view);
		for (TriMeshData* m : meshes)
			TriMesh_Free(m);
		for (RenderModifiers* m : mods)
			delete m;
		gPrefs.force4x3 = 0;
		gPrefs.lowDetail = 0;
		if (savedPresent)
			gPresentFrame = savedPresent;
	}

	static void InstallWhiteFont()
	{
		static const uint8_t white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
		                                         255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
		                                         255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
		                                         255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
		                                         255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
		                                         255, 255, 255, 255};
		TextMesh_SetFontTexture(Render_LoadTexture(GL_RGBA, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white, 0));
	}

	// An unlit quad of the given colour, half-size h, at depth z, centred on the z axis.
	TriMeshData* Quad(float z, float r, float g, float b, float a, float h = 40)
	{
		// With width and height both 2h, the quad spans -h..h in x and y (see
		// CenteredQuadsRepeatOneQuad). All four points are then moved to depth z, and the bounds
		// are recomputed so the queue's depth key follows the new z.
		TriMeshData* m = NewCenteredQuads(1, 2 * h, 2 * h);
		for (int i = 0; i < 4; i++)
			m->points[i].z = z;
		TriMesh_CalcBounds(m);
		// The test colour goes into the mesh's diffuse colour, and its alpha decides transparency
		// (see TransparencyRules).
		m->diffuseColor[0] = r;
		m->diffuseColor[1] = g;
		m->diffuseColor[2] = b;
		m->diffuseColor[3] = a;
		meshes.push_back(m);
		return m;
	}

	RenderModifiers* Mods(uint32_t bits, int32_t drawOrder = 0)
	{
		auto* m = new RenderModifiers;
		Render_ResetModifiers(m);
		// STATUS_BIT_UNLIT is always added, so the drawn colour is the plain diffuse colour that
		// every pixel check in this suite compares against.
		m->statusBits = bits | STATUS_BIT_UNLIT;
		m->drawOrder = drawOrder;
		mods.push_back(m);
		return m;
	}

	// One frame without swapping, so the back buffer can be read.
	void Frame(const std::function<void()>& submit)
	{
		Render_StartFrame();
		// Aspect ratio and viewport are taken from the current window on each frame, because some
		// tests reacquire the window at another size. The added 0.001 keeps a zero height from
		// causing a division by zero.
		view->aspectRatio = (float)Render_GetWindowWidth() / (Render_GetWindowHeight() + 0.001f);
		glViewport(0, 0, Render_GetWindowWidth(), Render_GetWindowHeight());
		// Camera matrices are computed after the aspect ratio is set, so the projection uses the
		// new value. Entries queued by submit are drawn either by its own Render_FlushQueue calls
		// or when Render_EndFrame flushes.
		QD3D_ComputeCameraMatrices(view);
		submit();
		Render_EndFrame();
	}

	// The window's middle pixel, which every centred quad covers.
	RGBA8 Centre() { return ReadPixel(Render_GetWindowWidth() / 2, Render_GetWindowHeight() / 2); }
};

TEST_F(RenderFrame, OpaqueMeshAtItsPlaceInItsColour)
{
	TriMeshData* red = Quad(0, 1, 0, 0, 1);
	Frame([&] { Render_SubmitMesh(red, nullptr, Mods(0), nullptr); });
	EXPECT_TRUE(Near(Centre(), kRed));
	EXPECT_TRUE(Near(ReadPixel(2, 2), kBlue));   // the clear colour around it
}

TEST_F(RenderFrame, TransparentMeshesBlendFarthestFirst)
{
	// The opaque white quad is twice as large (half-size 80) and farthest away (z -50), so it
	// fills the background behind both transparent quads.
	TriMeshData* white = Quad(-50, 1, 1, 1, 1, 80);
	TriMeshData* nearRed = Quad(10, 1, 0, 0, 0.5f);
	TriMeshData* farBlue = Quad(-10, 0, 0, 1, 0.5f);
	RenderModifiers* noZ = Mods(STATUS_BIT_NOZWRITE);
	// They are submitted nearest first on purpose. Sorted farthest first, the blending goes white,
	// then blue at 0.5 giving (128, 128, 255), then red at 0.5 giving (191, 64, 128). Drawn in
	// submission order, the result would end bluer.
	Frame([&] {
		Render_SubmitMesh(nearRed, nullptr, noZ, nullptr);
		Render_SubmitMesh(farBlue, nullptr, noZ, nullptr);
		Render_SubmitMesh(white, nullptr, Mods(0), nullptr);
	});
	// White, then blue at one half, then red at one half.
	EXPECT_TRUE(Near(Centre(), RGBA8{191, 64, 128, 255}, 8));
	// Only the two half-alpha quads count as transparent; the white one is opaque.
	EXPECT_EQ(gRenderStats.meshesDrawnTransparent, 2);
}

TEST_F(RenderFrame, TransparentMeshThatWritesDepthHidesTransparentMeshesBehindIt)
{
	TriMeshData* white = Quad(-50, 1, 1, 1, 1, 80);
	TriMeshData* nearRed = Quad(10, 1, 0, 0, 0.5f);
	TriMeshData* farBlue = Quad(-10, 0, 0, 1, 0.5f);
	// Without NOZWRITE, the near red quad's depth pre-pass hides the blue quad behind it. Only red
	// blends over white: 0.5 * 255 + 0.5 * 255 = 255 red, 0.5 * 255 ≈ 128 green and blue, giving
	// (255, 128, 128).
	Frame([&] {
		Render_SubmitMesh(nearRed, nullptr, Mods(0), nullptr);
		Render_SubmitMesh(farBlue, nullptr, Mods(0), nullptr);
		Render_SubmitMesh(white, nullptr, Mods(0), nullptr);
	});
	EXPECT_TRUE(Near(Centre(), RGBA8{255, 128, 128, 255}, 8));
	// Three shading draws and two depth pre-passes.
	EXPECT_EQ(gRenderStats.drawCalls, 5);
}

TEST_F(RenderFrame, LaterDrawOrderDrawsAfterTransparentMeshes)
{
	TriMeshData* red = Quad(10, 1, 0, 0, 0.5f);
	TriMeshData* green = Quad(-20, 0, 1, 0, 1);
	Frame([&] {
		// Green is opaque, farther away and submitted first, but drawOrder 4 puts it after the
		// transparent red. Red writes no depth, so green covers it completely. Had green been
		// drawn first, red would blend over it and the centre would not be pure green.
		Render_SubmitMesh(green, nullptr, Mods(STATUS_BIT_NOZWRITE, 4), nullptr);
		Render_SubmitMesh(red, nullptr, Mods(STATUS_BIT_NOZWRITE), nullptr);
	});
	EXPECT_TRUE(Near(Centre(), kGreen));
}

TEST_F(RenderFrame, DrawCallsPerEntry)
{
	struct Case
	{
		const char* what;
		float alpha;
		uint32_t bits;
		int drawCalls;
	};
	const Case cases[] = {
		{"opaque", 1, 0, 1},
		{"two-pass double-sided", 1, STATUS_BIT_DOUBLESIDED_2PASS, 2},
		{"transparent with depth pre-pass", 0.5f, 0, 2},
		{"transparent without depth writes", 0.5f, STATUS_BIT_NOZWRITE, 1},
	};
	// Each case gets its own frame, and the expected counts are per frame. Its quad stays in
	// meshes until TearDown.
	for (const Case& c : cases) {
		TriMeshData* q = Quad(0, 1, 1, 1, c.alpha);
		Frame([&] { Render_SubmitMesh(q, nullptr, Mods(c.bits), nullptr); });
		EXPECT_EQ(gRenderStats.drawCalls, c.drawCalls) << c.what;
	}
}

TEST_F(RenderFrame, FogBlendsTowardItsColourUnlessFogFree)
{
	const float red[4] = {1, 0, 0, 1};
	TriMeshData* white = Quad(0, 1, 1, 1, 1);
	for (const bool fogFree : {false, true}) {
		// Fog is set again before every frame. White fogged halfway toward red gives (255, 128,
		// 128). STATUS_BIT_FOGFREE must leave the quad pure white.
		Render_FogOn(400, 0, 1, red);   // the quad is 200 away: half fogged
		Frame([&] { Render_SubmitMesh(white, nullptr, Mods(fogFree ? STATUS_BIT_FOGFREE : 0), nullptr); });
		EXPECT_TRUE(Near(Centre(), fogFree ? kWhite : RGBA8{255, 128, 128, 255}, 8)) << "fog free " << fogFree;
	}
}

TEST_F(RenderFrame, FadeOverlayDarkensTheWholeScreen)
{
	// A white clear colour means the overlay's darkening is measured against 255.
	OpenView([](ViewDef& def) { def.clearColor[0] = def.clearColor[1] = def.clearColor[2] = 1; });
	Frame([&] {
		// Flushing both before Render_Begin2D_Logical and before Render_End2D gives the overlay a
		// flush of its own inside the 2D block, apart from any 3D entries.
		Render_FlushQueue();
		Render_Begin2D_Logical();
		Render_DrawFadeOverlay(0.25f);
		Render_FlushQueue();
		Render_End2D();
	});
	// A fade of 0.25 leaves a quarter of the brightness, 255 * 0.25 ≈ 64. The same value at the
	// centre and at a corner shows the overlay covers the whole window. The quad's alpha is 1 -
	// 0.25 = 0.75.
	EXPECT_TRUE(Near(Centre(), RGBA8{64, 64, 64, 255}, 8));
	EXPECT_TRUE(Near(ReadPixel(1, 1), RGBA8{64, 64, 64, 255}, 8));
	EXPECT_FLOAT_EQ(gFullscreenQuad->diffuseColor[3], 0.75f);
}

TEST_F(RenderFrame, TexturedQuadShowsItsTexels)
{
	gPrefs.lowDetail = 1;   // nearest filtering: texels stay crisp
	const uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255,   // top row: red, green
	                                   0, 0, 255, 255, 255, 255, 255, 255}; // bottom row: blue, white
	const GLuint tex = Render_LoadTexture(GL_RGBA, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels, 0);
	// Spans 0..640 by 0..480 in the logical 2D space with UVs 0..1. The quarter-point probes below
	// each land inside one texel's quarter of the window.
	TriMeshData* quad = NewQuadMesh(0, 0, 640, 480, 0, 0, 1, 1);
	meshes.push_back(quad);
	quad->textureMode = kTextureModeOpaque;
	quad->glTextureName = tex;
	Frame([&] {
		Render_FlushQueue();
		Render_Begin2D_Logical();
		static const Point3D origin = {0, 0, 0};
		// Passing the origin as the sort centre sets the entry's depth key from it instead of from
		// the bounds (see DepthKeyComesFromSortCentreOrBoundsCentre).
		Render_SubmitMesh(quad, nullptr, Mods(STATUS_BIT_DOUBLESIDED), &origin);
		Render_FlushQueue();
		Render_End2D();
	});
	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();
	EXPECT_TRUE(Near(ReadPixel(W / 4, H / 4), kRed));
	EXPECT_TRUE(Near(ReadPixel(3 * W / 4, H / 4), kGreen));
	EXPECT_TRUE(Near(ReadPixel(W / 4, 3 * H / 4), kBlue));
	EXPECT_TRUE(Near(ReadPixel(3 * W / 4, 3 * H / 4), kWhite));
	Render_DeleteTexture(tex);
}

// Supertile texels are 1-5-5-5 with the top bit unused (zero). Stored as they are, that bit must not act as
// alpha: a cut-out or blended mesh would otherwise vanish.
TEST_F(RenderFrame, AnUnusedAlphaBitIsReadAsOpaqueWhenAsked)
{
	if (!Render_CanIgnoreTextureAlpha())
		GTEST_SKIP() << "no texture swizzling in this GL";
	const uint16_t red1555[4] = {0x7C00, 0x7C00, 0x7C00, 0x7C00};   // red, alpha bit clear
	for (const bool ignoreAlpha : {false, true}) {
		// The same texels are uploaded with and without the ignore-alpha flag. Without the flag,
		// the clear alpha bit lets the quad vanish in both cut-out and blended modes, and the
		// centre keeps the blue clear colour.
		const GLuint tex = Render_LoadTexture(GL_RGB5_A1, 2, 2, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, red1555,
			ignoreAlpha ? kRenderTextureFlagIgnoreAlpha : 0);
		for (const int32_t mode : {kTextureModeCutout, kTextureModeBlended}) {
			// A fresh quad is made for each texture mode; all of them are freed in TearDown.
			TriMeshData* quad = Quad(0, 1, 1, 1, 1);
			quad->textureMode = mode;
			quad->glTextureName = tex;
			Frame([&] { Render_SubmitMesh(quad, nullptr, Mods(0), nullptr); });
			EXPECT_TRUE(Near(Centre(), ignoreAlpha ? kRed : kBlue)) << "mode " << mode << ", alpha ignored: " << ignoreAlpha;
		}
		Render_DeleteTexture(tex);
	}
}

TEST_F(RenderFrame, TextureModesDisabledByDebugModeFive)
{
	const uint8_t red[4] = {255, 0, 0, 255};
	const GLuint tex = Render_LoadTexture(GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, red, 0);
	TriMeshData* quad = Quad(0, 1, 1, 1, 1);
	quad->textureMode = kTextureModeOpaque;
	quad->glTextureName = tex;
	// Debug mode 5 is set for the first frame only. The quad then shows its plain white diffuse
	// colour, and the next frame in mode 0 shows the red texture again, so the mode is read when
	// the frame is drawn.
	gDebugMode = 5;
	Frame([&] { Render_SubmitMesh(quad, nullptr, Mods(0), nullptr); });
	gDebugMode = 0;
	EXPECT_TRUE(Near(Centre(), kWhite));
	Frame([&] { Render_SubmitMesh(quad, nullptr, Mods(0), nullptr); });
	EXPECT_TRUE(Near(Centre(), kRed));
	Render_DeleteTexture(tex);
}

TEST_F(RenderFrame, SwitchCacheAgreesWithGLAndSkipsRedundantCalls)
{
	TriMeshData* a = Quad(0, 1, 1, 1, 0.5f);
	TriMeshData* b = Quad(5, 1, 1, 1, 1);
	Frame([&] {
		// The two entries differ in blending, face culling and fog bits, so the cache has gone
		// through several changes before it is compared with GL.
		Render_SubmitMesh(a, nullptr, Mods(STATUS_BIT_ADDITIVE | STATUS_BIT_DOUBLESIDED), nullptr);
		Render_SubmitMesh(b, nullptr, Mods(STATUS_BIT_FOGFREE), nullptr);
	});
	const struct
	{
		GLenum cap;
		bool cached;
	} caps[] = {{GL_BLEND, gState.blend},          {GL_ALPHA_TEST, gState.alphaTest},
	            {GL_LIGHTING, gState.lighting},    {GL_TEXTURE_2D, gState.texture2D},
	            {GL_FOG, gState.fog},              {GL_DEPTH_TEST, gState.depthTest},
	            {GL_CULL_FACE, gState.cullFace},   {GL_NORMALIZE, gState.normalize},
	            {GL_COLOR_MATERIAL, gState.colorMaterial}, {GL_VERTEX_ARRAY, gState.vertexArray},
	            {GL_NORMAL_ARRAY, gState.normalArray},     {GL_COLOR_ARRAY, gState.colorArray},
	            {GL_TEXTURE_COORD_ARRAY, gState.texCoordArray}};
	// Each cached flag must match GL's own state after the frame. A stale entry would make the
	// cache skip a call that is needed.
	for (const auto& c : caps)
		EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.cached) << "cap 0x" << std::hex << c.cap;
	GLboolean depthMask = GL_FALSE;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
	EXPECT_EQ(depthMask == GL_TRUE, gState.depthMask);
	// After the frame no model transform is left recorded as current.
	EXPECT_EQ(gState.currentTransform, nullptr);

	// The first PlainState may still issue real switches. After it, a repeated PlainState and
	// rebinding the texture that is already bound must add nothing to glSwitchCalls.
	const uint32_t before = gState.glSwitchCalls;
	Render_UseTexture(gState.boundTexture);
	Render_PlainState();
	Render_PlainState();
	const uint32_t afterPlain = gState.glSwitchCalls;
	Render_PlainState();
	Render_UseTexture(gState.boundTexture);
	EXPECT_EQ(gState.glSwitchCalls, afterPlain);
	EXPECT_GE(afterPlain, before);
}

TEST_F(RenderFrame, TransformsArePushedOnlyWhenTheyChange)
{
	Matrix4x4 left, right;
	Q3Matrix4x4_SetTranslate(&left, -60, 0, 0);
	Q3Matrix4x4_SetTranslate(&right, 60, 0, 0);
	// Small quads (half-size 20) placed 120 units apart, so the centre between them stays
	// uncovered.
	TriMeshData* red = Quad(0, 1, 0, 0, 1, 20);
	TriMeshData* green = Quad(0, 0, 1, 0, 1, 20);
	Frame([&] {
		Render_SubmitMesh(red, &left, Mods(0), nullptr);
		Render_SubmitMesh(green, &right, Mods(0), nullptr);
	});
	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();
	// 60 units off-centre at 200 units: tan = 0.3 against tan(0.45) = 0.483 half-height.
	const int dx = (int)(0.3f / 0.4831f * H / 2);
	// In a 480-pixel-high window, dx = 0.3 / 0.4831 * 240 ≈ 149 pixels on each side of the centre.
	EXPECT_TRUE(Near(ReadPixel(W / 2 - dx, H / 2), kRed));
	EXPECT_TRUE(Near(ReadPixel(W / 2 + dx, H / 2), kGreen));
	EXPECT_TRUE(Near(Centre(), kBlue));
	GLint depth = 0;
	// A stack depth of 1 after the frame means every transform push was matched by a pop.
	glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
	EXPECT_EQ(depth, 1);
}

TEST_F(RenderFrame, BordersFrameTheFourThreeSceneInAWideWindow)
{
	// In a 480x240 window, a 4:3 area 240 high is 320 wide, leaving 80-pixel borders at x 0..80
	// and 400..480. So x 10 and 470 fall in the black borders, and x 90 and 390 fall just inside
	// the blue scene.
	ASSERT_TRUE(GLTestWindow::Acquire(480, 240));
	gPrefs.force4x3 = 1;
	OpenView([](ViewDef&) {});
	QD3D_DrawScene(view, nullptr);
	// The aspect ratio follows the 4:3 area, not the window's 2:1.
	EXPECT_NEAR(view->aspectRatio, 320.0f / 240.0f, 0.01f);
	EXPECT_TRUE(Near(GLTestWindow::ReadPixel(10, 120), kBlack));
	EXPECT_TRUE(Near(GLTestWindow::ReadPixel(470, 120), kBlack));
	EXPECT_TRUE(Near(GLTestWindow::ReadPixel(90, 120), kBlue));
	EXPECT_TRUE(Near(GLTestWindow::ReadPixel(390, 120), kBlue));
	gPrefs.force4x3 = 0;
}

TEST_F(RenderFrame, DrawSceneDrawsTheFadeOnlyBelowFullBrightness)
{
	OpenView([](ViewDef& def) { def.clearColor[0] = def.clearColor[1] = def.clearColor[2] = 1; });
	// At a fade of 1 no overlay is drawn and the corner stays white. At 0.25 the corner drops to
	// about 64.
	gFadeFactor = 1;
	QD3D_DrawScene(view, nullptr);
	EXPECT_TRUE(Near(GLTestWindow::ReadPixel(5, 5), kWhite));
	gFadeFactor = 0.25f;
	QD3D_DrawScene(view, nullptr);
	EXPECT_TRUE(Near(GLTestWindow::ReadPixel(5, 5), RGBA8{64, 64, 64, 255}, 8));
	gFadeFactor = 1;
}

TEST_F(RenderFrame, MetafileTexturesUploadByPixelType)
{
	uint8_t argb32[4] = {0, 0, 255, 128};
	uint8_t argb16[2] = {0x1F, 0x80};
	uint8_t rgb565[2] = {0, 0};
	Pixmap pixmaps[3] = {{argb32, 1, 1, 4, 32, kQ3PixelTypeARGB32, 0, kQ3EndianLittle},
	                     {argb16, 1, 1, 2, 16, kQ3PixelTypeARGB16, 0, kQ3EndianLittle},
	                     {rgb565, 1, 1, 2, 16, kQ3PixelTypeRGB16_565, 0, kQ3EndianLittle}};
	MetaTexture textures[3] = {{&pixmaps[0], kQ3ShaderUVBoundaryClamp, kQ3ShaderUVBoundaryWrap},
	                           {&pixmaps[1], kQ3ShaderUVBoundaryWrap, kQ3ShaderUVBoundaryWrap},
	                           {&pixmaps[2], kQ3ShaderUVBoundaryWrap, kQ3ShaderUVBoundaryWrap}};
	// Each mesh names one texture by index and starts Pending, so the loader's choice of mode for
	// each one can be read back afterwards.
	TriMeshData* m[3] = {Quad(0, 1, 1, 1, 1), Quad(0, 1, 1, 1, 1), Quad(0, 1, 1, 1, 1)};
	for (int i = 0; i < 3; i++) {
		m[i]->textureIndex = i;
		m[i]->textureMode = kTextureModePending;
	}
	Q3MetaFile file{3, textures, 3, m, 0, nullptr};
	// 99 marks slots the loader never wrote. The cleanup below skips any slot still holding 99.
	GLuint names[3] = {99, 99, 99};

	::testing::internal::CaptureStdout();
	Render_Load3DMFTextures(&file, names, false);
	const std::string out = ::testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("3DMF texture: Unsupported kQ3PixelType"), std::string::npos);

	// The expected results: ARGB32 loads as blended, ARGB16 as cut-out, and RGB565 is reported
	// unsupported, so its name is 0 and its mesh stays Pending.
	EXPECT_NE(names[0], 0u);
	EXPECT_NE(names[1], 0u);
	EXPECT_EQ(names[2], 0u);
	EXPECT_EQ(m[0]->textureMode, kTextureModeBlended);
	EXPECT_EQ(m[1]->textureMode, kTextureModeCutout);
	EXPECT_EQ(m[2]->textureMode, kTextureModePending);
	EXPECT_EQ(m[0]->glTextureName, names[0]);

	GLint wrapS = 0, wrapT = 0;
	// The first texture asked for clamp on U and wrap on V, which must become CLAMP_TO_EDGE and
	// REPEAT.
	Render_UseTexture(names[0]);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
	EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
	EXPECT_EQ(wrapT, GL_REPEAT);
	for (GLuint n : names)
		if (n != 99)
			Render_DeleteTexture(n);

	// A texture entry without a pixmap must trip the loader's assertion instead of being read.
	MetaTexture missing = {nullptr, 0, 0};
	Q3MetaFile broken{1, &missing, 0, nullptr, 0, nullptr};
	EXPECT_TRUE(FatalAssertion([&] { Render_Load3DMFTextures(&broken, names, false); }, "textureShader->pixmap"));
}

TEST_F(RenderFrame, ReplaceTexturePartRestoresTheRowLength)
{
	const uint8_t black[4 * 4 * 4] = {};
	const GLuint tex = Render_LoadTexture(GL_RGBA, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, black, 0);
	// The unpack row length is 0 before the call and must be 0 again afterwards, or later uploads
	// would use the 8-pixel stride.
	glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
	// An 8x2 source of opaque red. Only the first two pixels of each 8-pixel row go into the 2x2
	// region at (1, 1).
	uint8_t red[8 * 2 * 4] = {};
	for (int i = 0; i < 8 * 2; i++)
		red[4 * i] = red[4 * i + 3] = 255;
	Render_ReplaceTexturePart(tex, 1, 1, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, red, 8);
	GLint rowLength = -1;
	glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
	EXPECT_EQ(rowLength, 0);
	uint8_t out[4 * 4 * 4];
	glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
	// Texel (1, 1) took the red, while corner texel (0, 0) keeps the black upload.
	EXPECT_EQ(out[(1 * 4 + 1) * 4], 255);
	EXPECT_EQ(out[(0 * 4 + 0) * 4], 0);
	Render_DeleteTexture(tex);
}

// The game's own font from the generated data folder, through a text object and the debug overlay.
TEST_F(RenderFrame, TextOnTheGameFontIsDrawn)
{
	if (!Mirel::IsHostVolumeCreated())
		Mirel::CreateHostVolume();
	LocateDataFolder(nullptr);
	// The font texture is checked to be 0 after disposal and non-zero after the new setup, which
	// shows the new view loaded a font itself.
	QD3D_DisposeWindowSetup(&view);   // the next view loads the real font
	ASSERT_EQ(gFontTexture, 0u);
	ViewDef def;
	QD3D_DefaultViewDef(&def);
	def.cameraFrom = Point3D{0, 0, 200};
	def.useFog = false;
	QD3D_SetupWindow(&def, &view);
	ASSERT_NE(gFontTexture, 0u);
	EXPECT_GT(gFontLineHeight, 0);
	EXPECT_GT(gFontGlyphs['W'].xAdvance, 0);

	// The object list is rebuilt so that only this text object is drawn by DrawAllObjects.
	DeleteAllObjNodes();
	InitObjectList();
	TextStyle style;
	TextMesh_DefaultStyle(&style);
	style.align = kTextMeshAlignCenter;
	style.scale = 1;
	style.withShadow = false;
	TextMesh_Create(&style, "WWWW");
	gDebugMode = 1;
	// Debug mode 1 makes the overlay build gDebugTextMesh, the statistics text counted in the
	// top-left check below.
	UpdateDebugOverlay();
	ASSERT_NE(gDebugTextMesh, nullptr);
	QD3D_DrawScene(view, DrawAllObjects);

	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();
	// Counts near-white pixels on a 2-pixel grid over the half-open rectangle [x0, x1) x [y0, y1).
	auto countBright = [&](int x0, int y0, int x1, int y1) {
		int n = 0;
		for (int y = y0; y < y1; y += 2)
			for (int x = x0; x < x1; x += 2) {
				const RGBA8 p = ReadPixel(x, y);
				n += (p.r > 200 && p.g > 200 && p.b > 200);
			}
		return n;
	};
	EXPECT_GT(countBright(W / 4, H / 3, 3 * W / 4, 2 * H / 3), 20);       // the text object
	EXPECT_GT(countBright(0, 0, W / 3, H / 4), 20);                       // the statistics
	EXPECT_EQ(countBright(2 * W / 3, 0, W, H / 4), 0);                    // nothing elsewhere
	gDebugMode = 0;
	// The debug mode and overlay text are reset here, so no later test draws statistics.
	SetDebugText(nullptr);
	DeleteAllObjNodes();
}

TEST_F(RenderFrame, StartingAStartedFrameIsFatal)
{
	Render_StartFrame();
	EXPECT_TRUE(FatalAssertion([] { Render_StartFrame(); }, "!gFrameStarted"));
	// Ends the frame that was started, so the next test can start its own frame.
	Render_EndFrame();
}

}  // namespace
