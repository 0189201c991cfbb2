// Data tool for content authors: summaries, decoding and a completeness check of a data folder, all through the
// game's own readers.
#include <cstdio>
#include <cstring>

#include "DataTool.h"

namespace {
int Usage()
{
	std::fprintf(stderr,
	             "usage: verdil-data info FILE\n"
	             "       verdil-data decode-image FILE OUT   (raw top-down RGBA8)\n"
	             "       verdil-data decode-audio FILE OUT   (signed 16-bit little-endian interleaved PCM)\n"
	             "       verdil-data check DIR\n");
	return 2;
}
}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) return Usage();
	const char* cmd = argv[1];
	if (std::strcmp(cmd, "info") == 0 && argc == 3) return DataTool::Info(argv[2]);
	if (std::strcmp(cmd, "decode-image") == 0 && argc == 4) return DataTool::DecodeImageCommand(argv[2], argv[3]);
	if (std::strcmp(cmd, "decode-audio") == 0 && argc == 4) return DataTool::DecodeAudioCommand(argv[2], argv[3]);
	if (std::strcmp(cmd, "check") == 0 && argc == 3) return DataTool::Check(argv[2]);
	return Usage();
}
