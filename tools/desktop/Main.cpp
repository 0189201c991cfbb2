// Icon generator: writes the game's icon into an icon-theme folder, one PNG per size
// (OUT/<n>x<n>/apps/verdil.png). Every run writes the same bytes.
#include <cstdio>
#include <exception>
#include <string>

#include "IconArt.h"
#include "lib/PngWriter.h"

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: verdil-icon THEME_DIR   (writes THEME_DIR/<n>x<n>/apps/verdil.png)\n");
		return 2;
	}
	try
	{
		for (const int size : IconArt::kIconSizes)
		{
			const std::string name = std::to_string(size) + "x" + std::to_string(size);
			WritePNGFile(std::string(argv[1]) + "/" + name + "/apps/verdil.png",
				EncodePNG(size, size, IconArt::DrawIcon(size), 4));
		}
	}
	catch (const std::exception& error)
	{
		std::fprintf(stderr, "verdil-icon: %s\n", error.what());
		return 1;
	}
	return 0;
}
