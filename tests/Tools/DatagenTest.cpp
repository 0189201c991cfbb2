// The content generator is deterministic: a second run writes byte-identical files. The songs, which take most of
// the generator's time, are left out here (their synthesis is checked for repeatability on its own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
std::string FileText(const fs::path& p)
{
	std::ifstream f(p, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(Datagen, SecondRunWritesIdenticalFiles)
{
	fs::path data = fs::path(VERDIL_BUILD_DIR) / "Data";
	fs::path again = fs::path(VERDIL_BUILD_DIR) / "test-scratch" / "datagen-again";
	fs::remove_all(again);
	std::string cmd = std::string(VERDIL_BUILD_DIR) + "/verdil-datagen " + again.string() +
	                  " creatures system font textures infobar global-models level-models screen-models levels sounds";
	ASSERT_EQ(std::system(cmd.c_str()), 0);
	size_t compared = 0;
	for (const auto& entry : fs::recursive_directory_iterator(again)) {
		if (!entry.is_regular_file()) continue;
		fs::path rel = fs::relative(entry.path(), again);
		ASSERT_TRUE(fs::exists(data / rel)) << rel;
		EXPECT_TRUE(FileText(entry.path()) == FileText(data / rel)) << rel << " differs between runs";
		compared++;
	}
	EXPECT_GT(compared, 100u);
	fs::remove_all(again);
}
