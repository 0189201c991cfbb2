// Content generator: writes the whole Data folder from code. Every run with the same sources writes the same bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Content.h"
#include "Creatures/Creatures.h"

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: verdil-datagen DATA_DIR\n");
		return 2;
	}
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
		auto start = std::chrono::steady_clock::now();
		generate(out);
		if (showTimes)
			std::fprintf(stderr, "verdil-datagen: %-14s %6.2f s\n", name,
			             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	};

	// The creatures first: the player's model is the probe by which the game recognises the data folder.
	step("creatures", Content::Creatures_Generate);
	// An empty mapping list: the game loads it without a warning and SDL keeps its built-in mappings.
	out.WriteText("System/gamecontrollerdb.txt",
	              "# Game controller mappings for SDL, one per line: GUID,name,mapping,platform:NAME,\n"
	              "# This file holds no mappings of its own; SDL's built-in ones apply.\n");
	step("font", Content::Font_Generate);
	step("textures", Content::Textures_Generate);
	step("infobar", Content::Infobar_Generate);
	step("global models", Content::GlobalModels_Generate);
	step("level models", Content::LevelModels_Generate);
	step("screen models", Content::ScreenModels_Generate);
	step("sounds", Content::Sounds_Generate);
	step("songs", Content::Songs_Generate);
	Content::Font_Close();

	for (const std::string& p : out.problems) std::fprintf(stderr, "verdil-datagen: %s\n", p.c_str());
	if (!out.problems.empty()) return 1;
	return 0;
}
