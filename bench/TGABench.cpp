// TGA reading speed: 512x512 images, raw and run-length encoded, 24 and 32 bits, converted to RGBA.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "QD3D/TGA.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/TgaWriter.h"

namespace
{

// Runs once per image type (range 0) and bits per pixel (range 1): builds one 512x512 RGBA
// picture, writes it as a TGA file in the temp folder, then times ReadTGA on that file, freeing
// the returned pixels each time.
void BM_ReadTGA(benchmark::State& state)
{
	const uint8_t imageType = (uint8_t) state.range(0);
	const uint8_t bpp = (uint8_t) state.range(1);

	// The last argument 0 keeps any audio driver already set in the environment.
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	Mirel::InitToolboxLayer();

	// Texture-like content: short runs of equal pixels and gradients.
	std::vector<uint8_t> rgba(512 * 512 * 4);
	for (int y = 0; y < 512; y++)
		for (int x = 0; x < 512; x++)
		{
			uint8_t* p = &rgba[4 * (y * 512 + x)];
			// Red changes every 4 columns and green every 2 rows, so each row holds runs of 4
			// equal pixels that the run-length encoded variant can pack.
			p[0] = (uint8_t) ((x / 4) * 2);
			p[1] = (uint8_t) (y / 2);
			p[2] = (uint8_t) ((x ^ y) & 0xE0);
			p[3] = 255;
		}

	std::filesystem::path path = std::filesystem::temp_directory_path() / "verdil-bench-image.tga";
	// Kept only for its size, which feeds the byte rate and the file_bytes counter.
	std::vector<uint8_t> file = WriteTGA(TgaFromRGBA(512, 512, rgba.data(), imageType, bpp));
	WriteTGAFile(path.string(), TgaFromRGBA(512, 512, rgba.data(), imageType, bpp));
	Mirel::FSSpec spec = Mirel::ToFSSpec(path);

	for (auto _ : state)
	{
		Mirel::Ptr pixels = nullptr;
		Mirel::OSErr err = ReadTGA(&spec, &pixels, nullptr, true);
		benchmark::DoNotOptimize(err);
		Mirel::DisposePtr(pixels);
	}

	// The byte rate counts encoded file bytes, so it differs between raw and run-length encoded
	// files of the same picture.
	state.SetBytesProcessed((int64_t) state.iterations() * (int64_t) file.size());
	state.counters["file_bytes"] = (double) file.size();
	state.counters["pixels_per_s"] = benchmark::Counter((double) state.iterations() * 512 * 512, benchmark::Counter::kIsRate);
	std::filesystem::remove(path);
}
BENCHMARK(BM_ReadTGA)
	->ArgNames({"type", "bpp"})
	->Args({TGA_IMAGETYPE_RAW_RGB, 32})
	->Args({TGA_IMAGETYPE_RLE_RGB, 32})
	->Args({TGA_IMAGETYPE_RAW_RGB, 24})
	->Args({TGA_IMAGETYPE_RLE_RGB, 24})
	->Unit(benchmark::kMillisecond);

} // namespace
