// Content generator: writes the whole Data folder from code. Every run with the same sources writes the same bytes.
#include <cstdio>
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

	// The creatures first: the player's model is the probe by which the game recognises the data folder.
	Content::Creatures_Generate(out);
	// An empty mapping list: the game loads it without a warning and SDL keeps its built-in mappings.
	out.WriteText("System/gamecontrollerdb.txt",
	              "# Game controller mappings for SDL, one per line: GUID,name,mapping,platform:NAME,\n"
	              "# This file holds no mappings of its own; SDL's built-in ones apply.\n");
	Content::Font_Generate(out);
	Content::Textures_Generate(out);
	Content::Infobar_Generate(out);
	Content::GlobalModels_Generate(out);
	Content::LevelModels_Generate(out);
	Content::ScreenModels_Generate(out);
	Content::Sounds_Generate(out);
	Content::Songs_Generate(out);
	Content::Font_Close();

	for (const std::string& p : out.problems) std::fprintf(stderr, "verdil-datagen: %s\n", p.c_str());
	if (!out.problems.empty()) return 1;
	return 0;
}
