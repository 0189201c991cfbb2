// Content generator: writes the whole Data folder from code.
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
	if (argc != 2) { std::fprintf(stderr, "usage: verdil-datagen DATA_DIR\n"); return 2; }
	std::filesystem::path data = argv[1];
	std::filesystem::create_directories(data / "Skeletons");
	std::filesystem::create_directories(data / "System");
	std::ofstream(data / "Skeletons" / "DoodleBug.3dmf", std::ios::binary) << "3DMF";
	std::ofstream(data / "System" / "gamecontrollerdb.txt") << "# Controller mappings\n";
	return 0;
}
