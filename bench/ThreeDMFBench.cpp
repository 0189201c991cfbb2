// 3DMF loading speed: a ~50,000-triangle model with normals, UVs and a 256x256 texture, read from a
// file through the data fork and from memory.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "QD3D/ThreeDMF.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/ThreeDMFWriter.h"

namespace
{

// Builds one textured grid mesh: 159 x 159 points with up normals and UVs, split into two
// triangles per cell.
ThreeDMFContent BigModel()
{
	constexpr int kGrid = 159; // 2 x 158 x 158 = 49,928 triangles, 25,281 points
	ThreeDMFContent content;

	std::vector<uint8_t> rgba(256 * 256 * 4);
	// Fills the 256x256 RGBA texture with a byte pattern that varies over the buffer.
	for (size_t i = 0; i < rgba.size(); i++)
		rgba[i] = (uint8_t) (i * 31 + (i >> 10));
	content.textures.push_back(ThreeDMFTexture::FromRGBA(256, 256, rgba.data()));

	ThreeDMFMesh& mesh = content.models.emplace_back().meshes.emplace_back();
	for (int z = 0; z < kGrid; z++)
		for (int x = 0; x < kGrid; x++)
		{
			// Heights stay within 0..16, so the surface is uneven but bounded.
			mesh.points.push_back({(float) x, (float) ((x * z) % 17), (float) z});
			mesh.normals.push_back({0, 1, 0});
			// UVs run from 0 at the first grid column or row to 1 at the last.
			mesh.uvs.push_back((float) x / (kGrid - 1));
			mesh.uvs.push_back((float) z / (kGrid - 1));
		}
	for (int z = 0; z + 1 < kGrid; z++)
		for (int x = 0; x + 1 < kGrid; x++)
		{
			// i is the cell's top-left point; with x = 0, z = 0 the cell gives triangles (0, 159,
			// 1) and (1, 159, 160).
			uint32_t i = (uint32_t) (z * kGrid + x);
			mesh.triangles.insert(mesh.triangles.end(), {i, i + kGrid, i + 1, i + 1, i + kGrid, i + kGrid + 1});
		}
	mesh.texture = 0;
	return content;
}

const std::vector<uint8_t>& BigModelBytes()
{
	// Serialized once and shared by both load benchmarks, so the file and stream variants measure
	// the same bytes.
	static const std::vector<uint8_t> bytes = Write3DMF(BigModel());
	return bytes;
}

void BM_Load3DMFFile(benchmark::State& state)
{
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	Mirel::InitToolboxLayer();
	const std::vector<uint8_t>& bytes = BigModelBytes();
	std::filesystem::path path = std::filesystem::temp_directory_path() / "verdil-bench-model.3dmf";
	// The file is written from a freshly built model, and that model's triangle count supplies the
	// counter below.
	ThreeDMFContent content = BigModel();
	Write3DMFFile(path.string(), content);
	Mirel::FSSpec spec = Mirel::ToFSSpec(path);

	for (auto _ : state)
	{
		Q3MetaFile* file = Load3DMFFile(&spec);
		benchmark::DoNotOptimize(file);
		Free3DMFFile(file);
	}
	state.SetBytesProcessed((int64_t) state.iterations() * (int64_t) bytes.size());
	// The index list holds three entries per triangle: 2 x 158 x 158 = 49,928.
	state.counters["triangles"] = (double) content.models[0].meshes[0].triangles.size() / 3;
	std::filesystem::remove(path);
}
BENCHMARK(BM_Load3DMFFile)->Unit(benchmark::kMillisecond);

void BM_Load3DMFStream(benchmark::State& state)
{
	const std::vector<uint8_t>& bytes = BigModelBytes();
	// Copied into a string once, outside the timed loop.
	const std::string data(bytes.begin(), bytes.end());
	for (auto _ : state)
	{
		// A new stream every iteration, so that each load starts reading at offset 0.
		std::istringstream stream(data, std::ios::binary);
		Q3MetaFile* file = Load3DMFStream(stream);
		benchmark::DoNotOptimize(file);
		Free3DMFFile(file);
	}
	state.SetBytesProcessed((int64_t) state.iterations() * (int64_t) bytes.size());
}
BENCHMARK(BM_Load3DMFStream)->Unit(benchmark::kMillisecond);

} // namespace
