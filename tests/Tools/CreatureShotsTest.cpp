// Pictures of the generated creatures for looking at: each type in two animations, skinned by the game's
// skeleton code and drawn by the game's renderer in a real window. Runs only when VERDIL_CREATURE_SHOTS names
// an output folder (one binary PPM per picture: <Name>-<anim>.ppm); otherwise it is skipped. With
// VERDIL_CREATURE_SHOTS_ALL set as well, every animation is pictured half-way and at its end (<Name>-<anim>-end.ppm).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Objects/StatusBits.h"
#include "QD3D/Renderer.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "support/GLTestWindow.h"

namespace {
// The second animation pictured for each type: the one that shows it moving (walk, fly, attack).
const int kSecondAnim[MAX_SKELETON_TYPES] = {1, 1, 0, 1, 3, 1, 0, 1, 3, 1, 2, 0, 0, 1, 1, 0, 1, 1, 1, 4, 1, 1, 0, 0};

std::vector<TriMeshData*>* gShotMeshes = nullptr;

void DrawCreature(ViewSetup*)
{
	static RenderModifiers mods;
	Render_ResetModifiers(&mods);
	Render_SubmitMeshList(static_cast<int>(gShotMeshes->size()), gShotMeshes->data(), nullptr, &mods, nullptr);
}
}  // namespace

TEST(CreatureShots, PicturesOfEveryCreature)
{
	const char* folder = std::getenv("VERDIL_CREATURE_SHOTS");
	if (!folder) GTEST_SKIP() << "set VERDIL_CREATURE_SHOTS to a folder to take the pictures";
	if (!GLTestWindow::Acquire(320, 240, 0.55f, 0.75f, 0.9f)) GTEST_SKIP() << "no GL window";
	std::filesystem::create_directories(folder);
	Mirel::InitToolboxLayer();
	InitSkeletons();
	gMuteSkeletonSounds = true;
	gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Skeletons");
	auto savedPresent = gPresentFrame;
	gPresentFrame = [] {};
	for (int type = 0; type < MAX_SKELETON_TYPES; type++) {
		LoadASkeleton(type);
		SkeletonDef* def = gSkeletonTypes[type];
		const BoundingSphere& sphere = gSkeletonBoundingSpheres[type];
		std::vector<std::pair<int, float>> shots = {{0, 0.4f}, {kSecondAnim[type], 0.4f}};
		if (std::getenv("VERDIL_CREATURE_SHOTS_ALL")) {
			shots.clear();
			for (int a = 0; a < def->numAnims; a++) shots.insert(shots.end(), {{a, 0.45f}, {a, 1.0f}});
		}
		for (auto [anim, when] : shots) {
			std::vector<TriMeshData*> meshes;
			for (int i = 0; i < def->numDecomposedTriMeshes; i++) meshes.push_back(TriMesh_Clone(def->decomposedTriMeshPtrs[i]));
			SkeletonObj skeleton{};
			skeleton.definition = def;
			SetSkeletonAnim(&skeleton, anim);
			uint8_t flags[4] = {};
			const int frames = std::max(1, static_cast<int>(skeleton.animLength * when));
			for (int f = 0; f < frames; f++) Skeleton_Animate(&skeleton, 1.0f / 30.0f, flags, {0, 0, 0});
			// A three-quarter view from the front left and a little above.
			const float yaw = 0.6f;
			Matrix4x4 turn = {{{std::cos(yaw), 0, -std::sin(yaw), 0}, {0, 1, 0, 0}, {std::sin(yaw), 0, std::cos(yaw), 0}, {0, 0, 0, 1}}};
			Skeleton_SkinMeshes(&skeleton, turn, meshes.data(), static_cast<int>(meshes.size()));
			gShotMeshes = &meshes;
			ViewDef vd;
			QD3D_DefaultViewDef(&vd);
			vd.clearColor[0] = 0.55f;
			vd.clearColor[1] = 0.75f;
			vd.clearColor[2] = 0.9f;
			vd.useFog = false;
			const Point3D c = sphere.origin;
			const float d = sphere.radius * 2.6f;
			vd.cameraTo = c;
			vd.cameraFrom = {c.x, c.y + d * 0.35f, c.z - d};
			vd.hither = d * 0.05f;
			vd.yon = d * 4;
			ViewSetup* view = nullptr;
			QD3D_SetupWindow(&vd, &view);
			QD3D_DrawScene(view, DrawCreature);
			const int w = Render_GetWindowWidth(), h = Render_GetWindowHeight();
			std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
			glPixelStorei(GL_PACK_ALIGNMENT, 1);
			glReadBuffer(GL_BACK);
			glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
			std::ofstream out(std::filesystem::path(folder) / (std::string(gSkeletonTypeNames[type]) + "-" + std::to_string(anim) + (when >= 1 ? "-end" : "") + ".ppm"),
			                  std::ios::binary);
			out << "P6\n" << w << " " << h << "\n255\n";
			for (int y = h - 1; y >= 0; y--) out.write(reinterpret_cast<const char*>(&pixels[static_cast<size_t>(y) * w * 3]), w * 3);
			QD3D_DisposeWindowSetup(&view);
			for (TriMeshData* m : meshes) TriMesh_Free(m);
		}
	}
	gPresentFrame = savedPresent;
	FreeAllSkeletonTypes(-1);
}
