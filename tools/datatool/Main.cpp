// Data tool for content authors.
#include <cstdio>

int main(int, char**)
{
	std::fprintf(stderr, "usage: verdil-data COMMAND ...\n");
	return 2;
}
