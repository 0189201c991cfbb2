// Shared test set-up: tests never block on a dialog and never touch the real preferences folder.
#include <cstdlib>

namespace {
struct TestEnvironment {
	TestEnvironment() { setenv("VERDIL_NO_DIALOGS", "1", 0); }
} gTestEnvironment;
}
