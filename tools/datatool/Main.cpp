// Data tool for content authors: summaries, decoding and a completeness check of a data folder, all through the
// game's own readers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataTool.h"

namespace {
// Prints the accepted command lines to standard error and returns 2, the exit status for a bad
// command line, as distinct from the 1 a failing file gives.
int Usage()
{
	std::fprintf(stderr,
	             "usage: verdil-data info FILE\n"
	             "       verdil-data decode-image FILE OUT   (raw top-down RGBA8)\n"
	             "       verdil-data decode-audio FILE OUT   (signed 16-bit little-endian interleaved PCM)\n"
	             "       verdil-data check DIR\n"
	             "       verdil-data render FILE.3dmf OUT.png [--type N] [--cell PIXELS] [--yaw DEG] [--pitch DEG]\n");
	return 2;
}

// `render` options after FILE and OUT; false on an unknown option or a bad number.
bool ParseRenderOptions(int argc, char** argv, DataTool::RenderOptions& options)
{
	// Options come as name and value pairs from argv[4] on, and a name without a value fails. Each
	// value goes through strtod, so "--yaw 30" gives 30.
	for (int i = 4; i < argc; i += 2) {
		if (i + 1 >= argc) return false;
		char* end = nullptr;
		const double value = std::strtod(argv[i + 1], &end);
		// Rejects an empty or partly numeric value such as "12x", anything outside plus or minus
		// 100000, and NaN, since every comparison with NaN is false.
		if (end == argv[i + 1] || *end != 0 || !(value > -100000 && value < 100000)) return false;
		// --type and --cell are truncated, so 2.9 becomes 2.
		if (std::strcmp(argv[i], "--type") == 0) options.type = static_cast<int>(value);
		else if (std::strcmp(argv[i], "--cell") == 0) options.cellSize = static_cast<int>(value);
		else if (std::strcmp(argv[i], "--yaw") == 0) options.yawDegrees = static_cast<float>(value);
		else if (std::strcmp(argv[i], "--pitch") == 0) options.pitchDegrees = static_cast<float>(value);
		else return false;
	}
	return options.type >= -1;
}
}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) return Usage();
	const char* cmd = argv[1];
	// Each command needs its exact argument count; any other shape falls through to Usage.
	if (std::strcmp(cmd, "info") == 0 && argc == 3) return DataTool::Info(argv[2]);
	if (std::strcmp(cmd, "decode-image") == 0 && argc == 4) return DataTool::DecodeImageCommand(argv[2], argv[3]);
	if (std::strcmp(cmd, "decode-audio") == 0 && argc == 4) return DataTool::DecodeAudioCommand(argv[2], argv[3]);
	if (std::strcmp(cmd, "check") == 0 && argc == 3) return DataTool::Check(argv[2]);
	if (std::strcmp(cmd, "render") == 0 && argc >= 4) {
		DataTool::RenderOptions options;
		if (!ParseRenderOptions(argc, argv, options)) return Usage();
		return DataTool::RenderCommand(argv[2], argv[3], options);
	}
	return Usage();
}
