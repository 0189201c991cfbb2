// Shared library of the content tools: format writers used by the generator and the tests.
#include "System/GameVersion.h"

const char* ToolsVersion() { return kGameVersion; }
