// The menu song reaches the audio device, and the music key silences it: the game runs on SDL's disk
// audio driver, which writes the mixed output (signed 16-bit) to a file as it plays.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

using namespace e2e;

namespace {

// The loudest sample written between two byte offsets of the output file.
int PeakBetween(const std::filesystem::path& file, std::uintmax_t from, std::uintmax_t to)
{
	std::ifstream in(file, std::ios::binary);
	in.seekg(std::streamoff(from & ~std::uintmax_t(1)));
	int peak = 0;
	for (std::uintmax_t at = from & ~std::uintmax_t(1); at + 1 < to; at += 2)
	{
		unsigned char b[2];
		if (!in.read(reinterpret_cast<char*>(b), 2))
			break;
		const int sample = int16_t(uint16_t(b[0] | (b[1] << 8)));
		peak = std::max(peak, sample < 0 ? -sample : sample);
	}
	return peak;
}

}  // namespace

TEST(Music, MenuSongPlaysAndTheMusicKeySilencesIt)
{
	if (!HaveDisplay())
		GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
	TempFolder folder;
	const std::filesystem::path audio = folder.Path() / "audio.raw";

	GameOptions options;
	options.env = {{"XDG_CONFIG_HOME", folder.Path().string()}, {"VERDIL_TRACE_SCREENS", "1"},
		{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio.string()}};
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow("Verdil 1.3.4")) << game.Describe();
	for (const char* screen : {"version", "logo", "title"})
	{
		ASSERT_TRUE(game.WaitForOutput(std::string(" ") + screen + "\n", 60s)) << screen << ": " << game.Describe();
		std::this_thread::sleep_for(700ms);
		game.PressKey("Return", 250ms);
	}
	ASSERT_TRUE(game.WaitForOutput(" main-menu\n", 60s)) << game.Describe();

	const std::uintmax_t menuStart = std::filesystem::file_size(audio);
	std::this_thread::sleep_for(2s);
	const std::uintmax_t playing = std::filesystem::file_size(audio);
	ASSERT_GT(playing, menuStart + 4096) << "the audio device stopped writing";
	EXPECT_GT(PeakBetween(audio, menuStart, playing), 500) << "the menu song is silent";

	game.PressKey("m", 250ms);
	std::this_thread::sleep_for(1500ms);
	const std::uintmax_t toggled = std::filesystem::file_size(audio);
	std::this_thread::sleep_for(2s);
	const std::uintmax_t later = std::filesystem::file_size(audio);
	ASSERT_GT(later, toggled + 4096) << "the audio device stopped writing";
	EXPECT_EQ(PeakBetween(audio, toggled, later), 0) << "music still plays after the music key";

	game.CloseWindowAndWait();
}
