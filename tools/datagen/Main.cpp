// Content generator: writes the whole Data folder from code. Every run with the same sources writes the same bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Content.h"
#include "Creatures/Creatures.h"

int main(int argc, char** argv)
{
	if (argc < 2) {
		std::fprintf(stderr,
		             "usage: verdil-datagen DATA_DIR [AREA...]\n"
		             "areas: creatures system font textures infobar global-models level-models screen-models levels sounds songs\n"
		             "(none named: all of them)\n");
		return 2;
	}
	// Named areas only (tests use this to regenerate part of the folder); otherwise everything.
	std::vector<std::string> only(argv + 2, argv + argc);
	auto wanted = [&](const std::string& area) {
		if (only.empty()) return true;
		for (const std::string& a : only)
			if (a == area) return true;
		return false;
	};
	Content::Output out;
	out.root = argv[1];
	std::error_code ec;
	std::filesystem::create_directories(out.root, ec);
	if (ec) {
		std::fprintf(stderr, "verdil-datagen: cannot create %s: %s\n", argv[1], ec.message().c_str());
		return 1;
	}

	// VERDIL_DATAGEN_TIMES=1 prints how long each content area takes (to keep the build fast).
	const bool showTimes = std::getenv("VERDIL_DATAGEN_TIMES") != nullptr;
	auto step = [&](const char* name, void (*generate)(Content::Output&)) {
		std::string area = name;
		for (char& c : area)
			if (c == ' ') c = '-';
		if (!wanted(area)) return;
		auto start = std::chrono::steady_clock::now();
		generate(out);
		if (showTimes)
			std::fprintf(stderr, "verdil-datagen: %-14s %6.2f s\n", name,
			             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	};

	// The creatures first: the player's model is the probe by which the game recognises the data folder.
	step("creatures", Content::Creatures_Generate);
	// An empty mapping list: the game loads it without a warning and SDL keeps its built-in mappings.
	if (wanted("system"))
		out.WriteText("System/gamecontrollerdb.txt",
		              "# Game controller mappings for SDL, one per line: GUID,name,mapping,platform:NAME,\n"
		              "# This file holds no mappings of its own; SDL's built-in ones apply.\n");
	step("font", Content::Font_Generate);
	step("textures", Content::Textures_Generate);
	step("infobar", Content::Infobar_Generate);
	step("global models", Content::GlobalModels_Generate);
	step("level models", Content::LevelModels_Generate);
	step("screen models", Content::ScreenModels_Generate);
	step("levels", Content::LevelMaps_Generate);
	step("sounds", Content::Sounds_Generate);
	step("songs", Content::Songs_Generate);
	Content::Font_Close();

	for (const std::string& p : out.problems) std::fprintf(stderr, "verdil-datagen: %s\n", p.c_str());
	if (!out.problems.empty()) return 1;
	return 0;
}
