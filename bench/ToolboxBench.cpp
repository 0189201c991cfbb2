// Costs of the layer's hot paths: guarded allocation, record conversion, and colon-path resolution.
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/StructPack.h"
#include "Toolbox/ToolboxLayer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_NewDisposeHandle(benchmark::State& state)
{
	const Mirel::Size size = Mirel::Size(state.range(0));
	for (auto _ : state)
	{
		Mirel::Handle h = Mirel::NewHandle(size);
		benchmark::DoNotOptimize(*h);
		Mirel::DisposeHandle(h);
	}
}
BENCHMARK(BM_NewDisposeHandle)->Arg(16)->Arg(4096);

// A terrain-sized array of 32-byte map-item records.
void BM_SwapStructArray(benchmark::State& state)
{
	constexpr size_t kRecordSize = 32;
	const size_t count = size_t(state.range(0));
	std::vector<unsigned char> records(kRecordSize * count);
	for (auto _ : state)
	{
		Mirel::SwapStructArray(">hxxiiihxxi4h", kRecordSize, count, records.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}
BENCHMARK(BM_SwapStructArray)->Arg(2000);

// Every texture and model load resolves one colon path against the host folder.
void BM_FSMakeFSSpec(benchmark::State& state)
{
	Mirel::InitToolboxLayer();
	Mirel::FSSpec spec;
	for (auto _ : state)
		benchmark::DoNotOptimize(Mirel::FSMakeFSSpec(0, 0, ":Data:Images:Textures:1000.tga", &spec));
}
BENCHMARK(BM_FSMakeFSSpec);

}  // namespace
