// Fuzz target: the TGA reader (and the RGBA conversion) on arbitrary file contents. Broken images end
// in a result code, a fatal assertion (QuitRequest) or a runtime error; nothing else is acceptable.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "QD3D/TGA.h"
#include "System/Alerts.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"

namespace
{

// Every input is written to a file; a memory-backed folder keeps that from dominating the run time.
std::filesystem::path ScratchRoot()
{
	std::error_code ec;
	if (std::filesystem::is_directory("/dev/shm", ec))
		return "/dev/shm";
	return std::filesystem::temp_directory_path();
}

struct Setup
{
	Mirel::FSSpec spec{};
	std::filesystem::path path;

	Setup()
	{
		setenv("VERDIL_NO_DIALOGS", "1", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		Mirel::InitToolboxLayer();
		static std::filesystem::path folder = ScratchRoot() / ("verdil-fuzz-tga-" + std::to_string(getpid()));
		std::filesystem::create_directories(folder);
		std::atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(folder, ignored);
		});
		path = folder / "input.tga";
		std::FILE* f = std::fopen(path.c_str(), "wb");
		if (f)
			std::fclose(f);
		spec = Mirel::ToFSSpec(path);
		// Fatal assertions print a line each; keep the fuzzer's output readable.
		std::freopen("/dev/null", "w", stdout);
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static Setup setup;

	std::FILE* f = std::fopen(setup.path.c_str(), "wb");
	if (!f)
		return 0;
	std::fwrite(data, 1, size, f);
	std::fclose(f);

	for (bool convert : {false, true})
	{
		Mirel::Ptr pixels = nullptr;
		try
		{
			if (ReadTGA(&setup.spec, &pixels, nullptr, convert) == Mirel::noErr)
				Mirel::DisposePtr(pixels);
		}
		catch (const QuitRequest&)
		{
		}
		catch (const std::exception&)
		{
		}
	}
	return 0;
}
