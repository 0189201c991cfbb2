// Fuzz target for the playfield loader: the first input byte chooses a level with or without a ceiling (bit 0);
// the rest is the resource fork of a ".ter" file (seeds are forks written by the tools library). A load must end
// in success, a fatal alert or a clear error; a successful load then bakes the item shadows.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Terrain/ItemShadows.h"
#include "Terrain/Playfield.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/AppleDoubleWriter.h"

namespace {
std::filesystem::path gFolder;

// Every input is written to a file; a memory-backed folder keeps that from dominating the run time.
std::filesystem::path ScratchRoot()
{
	std::error_code ec;
	if (std::filesystem::is_directory("/dev/shm", ec))
		return "/dev/shm";
	return std::filesystem::temp_directory_path();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	Mirel::InitToolboxLayer();
	std::string pattern = (ScratchRoot() / "verdil-fuzz-playfield-XXXXXX").string();
	if (!mkdtemp(pattern.data()))
		std::abort();
	gFolder = std::filesystem::path(pattern.c_str());
	std::filesystem::create_directories(gFolder / "Skeletons");
	std::filesystem::create_directories(gFolder / "Terrain");
	std::atexit([] {
		std::error_code ignored;
		std::filesystem::remove_all(gFolder, ignored);
	});
	gDataFolderSpec = Mirel::ToFSSpec(gFolder / "Skeletons");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	gLevelHasCeiling = (data[0] & 1) != 0;
	WriteBytesToFile(gFolder / "Terrain" / "Fuzz.ter.rsrc", BuildResourceSideFile(ByteVector(data + 1, data + size)));
	try
	{
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, ":Terrain:Fuzz.ter", &spec);
		LoadPlayfield(&spec);
		BakeItemShadows(Vector3D{0.353209f, -0.309058f, 0.883022f});
	}
	catch (const QuitRequest&)
	{
	}
	catch (const std::exception&)
	{
	}
	DisposePlayfieldData();
	return 0;
}
