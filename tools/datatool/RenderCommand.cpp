// `render`: pictures of a model file for looking at. The file is read by the game's 3DMF reader into a
// model group, its textures go through the game's renderer, and each model is drawn with the game's
// default lights from three-quarters above, fitted to its cell. One type gives one picture; without a
// type every model of the file goes into a grid (row by row, type 0 top left). The result is a PNG.
#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DataTool.h"
#include "lib/PngWriter.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"

namespace DataTool {

namespace {

constexpr int kMaxPictureSide = 4096;

// ---- drawing ----

const MeshList* gDrawList = nullptr;

void DrawModel(ViewSetup*)
{
	static RenderModifiers mods;
	Render_ResetModifiers(&mods);
	Render_SubmitMeshList(gDrawList->numMeshes, gDrawList->meshes, nullptr, &mods, nullptr);
}

SDL_Window* MakeWindow(int side)
{
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	for (const int depthBits : {24, 16}) {
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
		SDL_Window* window = SDL_CreateWindow("verdil-data render", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
		                                      side, side, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		if (window) return window;
	}
	return nullptr;
}

// Draws model `type` of the loaded group and reads the frame back (top row first, RGB).
void RenderCell(int type, const RenderOptions& options, int side, std::vector<uint8_t>& rgb)
{
	const BoundingBox& box = gObjectGroupBoundingBoxes[MODEL_GROUP_LEVELSPECIFIC][type];
	const Point3D c = {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2};
	const float dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
	const float radius = std::max(0.001f, std::sqrt(dx * dx + dy * dy + dz * dz) / 2);

	ViewDef vd;
	QD3D_DefaultViewDef(&vd);
	vd.clearColor[0] = 0.55f;
	vd.clearColor[1] = 0.72f;
	vd.clearColor[2] = 0.88f;
	vd.useFog = false;
	const float dist = radius / std::sin(vd.fov / 2) * 1.05f;
	const float yaw = options.yawDegrees * 3.14159265f / 180, pitch = options.pitchDegrees * 3.14159265f / 180;
	vd.cameraTo = c;
	vd.cameraFrom = {c.x + dist * std::sin(yaw) * std::cos(pitch), c.y + dist * std::sin(pitch),
	                 c.z + dist * std::cos(yaw) * std::cos(pitch)};
	vd.hither = std::max(0.001f, dist - radius * 1.5f);
	vd.yon = dist + radius * 1.5f;
	ViewSetup* view = nullptr;
	QD3D_SetupWindow(&vd, &view);
	gDrawList = &gObjectGroupList[MODEL_GROUP_LEVELSPECIFIC][type];
	QD3D_DrawScene(view, DrawModel);
	rgb.assign(static_cast<size_t>(side) * side * 3, 0);
	std::vector<uint8_t> upside(rgb.size());
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadBuffer(GL_BACK);
	glReadPixels(0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, upside.data());
	for (int y = 0; y < side; y++)
		std::memcpy(&rgb[static_cast<size_t>(y) * side * 3], &upside[static_cast<size_t>(side - 1 - y) * side * 3], side * 3);
	QD3D_DisposeWindowSetup(&view);
}

}  // namespace

int RenderCommand(const std::filesystem::path& file, const std::filesystem::path& out, const RenderOptions& options)
{
	PrepareReaders();
	if (!std::filesystem::is_regular_file(file)) {
		std::fprintf(stderr, "%s: no such file\n", file.string().c_str());
		return 1;
	}
	const int side = options.cellSize;
	if (side < 16 || side > 1024) {
		std::fprintf(stderr, "cell size must be 16 to 1024 pixels\n");
		return 2;
	}
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		std::fprintf(stderr, "no video: %s\n", SDL_GetError());
		return 1;
	}
	gMainWindow = MakeWindow(side);
	if (!gMainWindow) {
		std::fprintf(stderr, "no GL window: %s\n", SDL_GetError());
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		return 1;
	}
	auto savedPresent = gPresentFrame;
	gPresentFrame = [] {};   // the frame stays in the back buffer to be read
	int result = 1;
	std::string error;
	std::vector<GLuint> ownTextures;
	const bool ok = Guarded(
	    [&] {
		    // The context loads the font and flare textures from the data folder the model file sits in
		    // (<Data>/Models/<file>).
		    const std::filesystem::path dataFolder = std::filesystem::absolute(file).parent_path().parent_path();
		    gDataFolderSpec = Mirel::ToFSSpec(dataFolder / "Skeletons");   // a spec inside the folder names it
		    Render_CreateContext();
		    Render_SetDefaultState(0, 0, 0);
		    InitModelGroups();
		    const Mirel::FSSpec spec = Mirel::ToFSSpec(std::filesystem::absolute(file));
		    LoadGrouped3DMF(&spec, MODEL_GROUP_LEVELSPECIFIC);
		    // The model groups leave the GL upload to the renderer; do it here when they have not.
		    Q3MetaFile* metaFile = gObjectGroupFile[MODEL_GROUP_LEVELSPECIFIC];
		    bool uploaded = true;
		    for (int m = 0; m < metaFile->numMeshes; m++)
			    if (metaFile->meshes[m]->textureIndex >= 0 && metaFile->meshes[m]->glTextureName == 0) uploaded = false;
		    if (!uploaded) {
			    ownTextures.assign(static_cast<size_t>(metaFile->numTextures), 0);
			    Render_Load3DMFTextures(metaFile, ownTextures.data(), false);
		    }
		    const int count = gNumObjectsInGroupList[MODEL_GROUP_LEVELSPECIFIC];
		    if (options.type >= count) throw std::runtime_error("the file has " + std::to_string(count) + " models");
		    if (count == 0) throw std::runtime_error("the file has no models");
		    const int first = options.type >= 0 ? options.type : 0;
		    const int n = options.type >= 0 ? 1 : count;
		    int cols = 1;
		    while (cols * cols < n) cols++;
		    const int rows = (n + cols - 1) / cols;
		    if (cols * side > kMaxPictureSide || rows * side > kMaxPictureSide) throw std::runtime_error("picture too large");
		    const int width = cols * side, height = rows * side;
		    std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 3, 40);
		    std::vector<uint8_t> cell;
		    for (int i = 0; i < n; i++) {
			    RenderCell(first + i, options, side, cell);
			    const int cx = (i % cols) * side, cy = (i / cols) * side;
			    for (int y = 0; y < side; y++)
				    std::memcpy(&sheet[(static_cast<size_t>(cy + y) * width + cx) * 3], &cell[static_cast<size_t>(y) * side * 3],
				                static_cast<size_t>(side) * 3);
			    // A thin frame keeps neighbouring cells apart.
			    for (int k = 0; k < side; k++)
				    for (int ch = 0; ch < 3; ch++) {
					    sheet[(static_cast<size_t>(cy + side - 1) * width + cx + k) * 3 + ch] = 40;
					    sheet[(static_cast<size_t>(cy + k) * width + cx + side - 1) * 3 + ch] = 40;
				    }
		    }
		    const std::vector<uint8_t> png = EncodePNG(width, height, sheet, 3);
		    std::ofstream stream(out, std::ios::binary);
		    stream.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
		    if (!stream) throw std::runtime_error("cannot write " + out.string());
		    std::printf("%s: %d model%s, %d x %d cells of %d pixels, type %d at top left\n", out.string().c_str(), n,
		                n == 1 ? "" : "s", cols, rows, side, first);
		    result = 0;
	    },
	    error);
	for (GLuint name : ownTextures)
		if (name) Render_DeleteTexture(name);
	FreeAll3DMFGroups();
	Render_DeleteContext();
	SDL_DestroyWindow(gMainWindow);
	gMainWindow = nullptr;
	gPresentFrame = savedPresent;
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	if (!ok) {
		std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.c_str());
		return 1;
	}
	return result;
}

}  // namespace DataTool
