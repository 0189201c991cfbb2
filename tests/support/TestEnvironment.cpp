// Shared test set-up, run before any test: tests never block on a dialog, never use a sound card,
// draw with the software renderer and never touch the real preferences folder.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestEnvironment
{
	TestEnvironment()
	{
		setenv("VERDIL_NO_DIALOGS", "1", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
#ifdef VERDIL_BUILD_DIR
		setenv("VERDIL_BUILD_DIR", VERDIL_BUILD_DIR, 0);
		const std::string configHome = std::string(VERDIL_BUILD_DIR) + "/test-config";
		std::error_code error;
		std::filesystem::create_directories(configHome, error);
		setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
#endif
#ifdef VERDIL_SOURCE_DIR
		setenv("VERDIL_SOURCE_DIR", VERDIL_SOURCE_DIR, 0);
#endif
	}
} gTestEnvironment;

}  // namespace
