// Content generator: shared declarations of the content modules and of the file output they use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/MeshKit.h"
#include "lib/SynthKit.h"
#include "lib/TextureKit.h"

namespace Content {

using MeshKit::Color;
using MeshKit::KitMesh;
using MeshKit::KitModel;
using MeshKit::Vec2;
using MeshKit::Vec3;
using MeshKit::Xform;
using TextureKit::Image;
using TextureKit::RGBA;

// How a texture inside a model file is stored: opaque textures as RGB, cut-out textures with a one-bit alpha,
// translucent ones with 8-bit alpha (the reader picks the mesh's blending from the pixel type).
enum class TexStore { Opaque, Cutout, Blended };

struct ModelTexture {
	Image image;
	TexStore store = TexStore::Opaque;
	bool clampU = false, clampV = false;
};

// One 3DMF model file: its models (type = index) and the textures its meshes refer to.
struct ModelFile {
	std::string name;  // file name inside Models/ (or Skeletons/)
	std::vector<KitModel> models;
	std::vector<ModelTexture> textures;

	int AddTexture(Image image, TexStore store = TexStore::Opaque, bool clamp = false);
	// Appends a model and returns its type number.
	int Add(KitModel model);
};

// ---- output (format writers) ----
struct Output {
	std::filesystem::path root;
	std::vector<std::string> problems;  // everything that could not be written
	size_t filesWritten = 0;

	std::filesystem::path Path(const std::string& relative) const;  // "Images/Textures/128.tga"
	void WriteModelFile(const std::string& relative, const ModelFile& file);
	void WriteTga(const std::string& relative, const Image& image, bool withAlpha);
	void WriteGreyTga(const std::string& relative, const Image& image);  // grey level from the red channel
	void WriteAiff(const std::string& relative, const SynthKit::Buffer& sound, bool sustainLoop, int baseNote = 60);
	void WriteText(const std::string& relative, const std::string& text);
};

// ---- text rasteriser (FreeType), shared by the font atlas and images that carry words ----
bool Font_Open(const std::string& fileName);  // a file of the font folder, e.g. "DejaVuSans-Bold.ttf"
// Draws text with its top-left at (x, y); returns the width drawn. Size in pixels (em height).
int Font_DrawText(Image& image, int x, int y, const std::string& utf8, int pixelSize, RGBA color,
                  const std::string& fontFile = "DejaVuSans-Bold.ttf");
int Font_TextWidth(const std::string& utf8, int pixelSize, const std::string& fontFile = "DejaVuSans-Bold.ttf");
void Font_Close();

// ---- content modules ----
void Font_Generate(Output& out);
void Textures_Generate(Output& out);
void Infobar_Generate(Output& out);
void Sounds_Generate(Output& out);
void Songs_Generate(Output& out);
void GlobalModels_Generate(Output& out);
void LevelModels_Generate(Output& out);
void ScreenModels_Generate(Output& out);
void LevelMaps_Generate(Output& out);  // the ten playfields (Levels/)

// ---- shared modelling helpers (Shapes.cpp) ----
Color Rgb(int r, int g, int b);
KitMesh Colored(KitMesh m, Color c);
KitMesh Moved(KitMesh m, const Xform& xf);
KitModel Model(const std::string& name, std::vector<KitMesh> meshes);
// Displaces every point along its normal by noise (for rocks and lumps), then recomputes normals.
void Roughen(KitMesh& m, float amount, uint32_t seed);
KitMesh Rock(float radius, float flatten, uint32_t seed);
KitMesh GrassClump(float height, float spread, int blades, uint32_t seed);
KitMesh CloverLeaf(float size);                    // heart-shaped leaflet in x-z
KitMesh Key(float length);                         // along x, ring at -x
KitMesh Coin(float radius, float thickness);       // faces along z
KitMesh Gear(float radius, float thickness, int teeth);
KitMesh Star(float radius, float thickness, int points);
KitMesh Heart(float size, float thickness);
// Stroke letters and digits ('A'..'Z', '0'..'9', '!', '?'), cap height `height`, standing in x-y, thickness along z.
// `weight` scales the strokes' width (1: the normal face; heavier for an outline behind it).
KitMesh Glyph3D(char c, float height, float thickness, float weight = 1.0f);
float Glyph3DWidth(char c, float height);
// A word as one mesh, centred on x = 0, baseline at y = 0.
KitMesh Word3D(const std::string& word, float height, float thickness, float spacing = 0.25f, float weight = 1.0f);
KitMesh DoorPanel(float width, float height, float thickness);  // hinge at the origin, extends along +x
KitMesh Flower(float radius, int petals, Color petal, Color center);
KitMesh BugBody(float length, Color shell, Color spots);  // a round beetle shell, front toward -z
// Bakes a fixed sun into vertex colours (for unlit scenery): base x (ambient + diffuse * max(0, n . sun)).
void BakeLight(KitMesh& m, Color base, float ambient = 0.55f);
// Bakes light into existing vertex colours (or the diffuse colour) and resets the diffuse colour to white.
void BakeLightOnColors(KitMesh& m, float ambient = 0.55f);
// Adds n legs (thin bent rods) to each side of a body of the given half-width, at height y, along z.
KitMesh InsectLegs(int pairs, float halfWidth, float y, float length, float zFront, float zBack, float radius);
// A sky dome (inside faces, spherical UVs) of the given radius.
KitMesh SkyDome(float radius);
// Textures used by several model files.
Image SkyTexture(RGBA top, RGBA horizon, bool stars, bool clouds, uint32_t seed);
// Scenery that is drawn unlit gets its light baked in.
KitMesh Lit(KitMesh m, Color base, float ambient = 0.55f);

}  // namespace Content
