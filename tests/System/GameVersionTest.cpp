/*
 * Checks that the window title carries the game's version.
 */
#include "System/GameVersion.h"
#include <gtest/gtest.h>
#include <string>

TEST(GameVersion, WindowTitleCarriesTheVersion)
{
	EXPECT_EQ(std::string(kGameWindowTitle), "Verdil 1.3.4");
}
