// Fuzz target: an AppleDouble side file opened as a resource file, every resource loaded.
// Damaged input must end in the reader's exceptions, never in a crash, hang or out-of-bounds read.
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ResourceFork.h"
#include "Toolbox/ToolboxLayer.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Mirel;

static std::filesystem::path gFolder;

// Every input is written to a file; a memory-backed folder keeps that from dominating the run time.
static std::filesystem::path ScratchRoot()
{
	std::error_code ec;
	if (std::filesystem::is_directory("/dev/shm", ec))
		return "/dev/shm";
	return std::filesystem::temp_directory_path();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	gFolder = ScratchRoot() / ("verdil-fuzz-resfork-" + std::to_string(getpid()));
	std::filesystem::create_directories(gFolder);
	std::atexit([] { std::error_code ec; std::filesystem::remove_all(gFolder, ec); });
	InitToolboxLayer();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	{
		std::ofstream out(gFolder / "Fuzz.ter.rsrc", std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
	}
	const SInt32 blocksBefore = GetLiveBlockCount();

	FSSpec spec = ToFSSpec(gFolder / "Fuzz.ter");
	SInt16 refNum = -1;
	try
	{
		refNum = FSpOpenResFile(&spec, fsRdPerm);
	}
	catch (const std::exception&)
	{
		return 0;	// refused with one of the reader's texts
	}
	if (refNum <= 0)
		return 0;

	for (SInt16 t = 1; t <= Count1Types(); t++)
	{
		ResType type = 0;
		Get1IndType(&type, t);
		const SInt16 count = Count1Resources(type);
		for (SInt16 i = 1; i <= count && i < 64; i++)
		{
			try
			{
				Handle h = Get1IndResource(type, i);
				if (!h)
					continue;
				SInt16 id;
				ResType gotType;
				char name[256];
				GetResInfo(h, &id, &gotType, name);
				if (gotType != type)
					__builtin_trap();
				volatile char sum = 0;
				for (Size k = 0; k < GetHandleSize(h); k++)
					sum = char(sum + (*h)[k]);
				if (i & 1)
				{
					DetachResource(h);
					DisposeHandle(h);
				}
				else
					ReleaseResource(h);
			}
			catch (const std::exception&)
			{
			}
		}
	}
	CloseResFile(refNum);
	if (GetLiveBlockCount() != blocksBefore)
		__builtin_trap();	// a refused load must not leak its handle
	return 0;
}
