// Process entry point.
#include "System/GameVersion.h"
#include <cstdio>

int main(int, char**)
{
	std::printf("%s\n", kGameWindowTitle);
	return 0;
}
