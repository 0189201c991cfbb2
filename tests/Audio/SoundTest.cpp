// Tests of the game's sound module: banks, effect channels, positional volume, songs, the music toggle and fades.
// They run on the real audio device (SDL's dummy driver) over a small data folder of generated AIFF files.
#include "Audio/Mixer.h"
#include "Audio/Sound.h"
#include "Audio/SoundManager.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/AiffWriter.h"

#include "AudioTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Mirel;

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitToolboxLayer();
        data = AudioTestTempDir() / "Data";
        std::filesystem::create_directories(data / "Skeletons");
        // Two seconds of tone for every effect of banks 0 (Main) and 6 (AntHill), short songs.
        AiffSound effect = Tone(44100);
        for (int i = 0; i < NUM_EFFECTS; i++) {
            const EffectDef& def = kEffectsTable[i];
            if (def.bank != SOUND_BANK_MAIN && def.bank != SOUND_BANK_ANTHILL) continue;
            WriteAiffFile(data / "Audio" / (std::string(kSoundBankNames[def.bank]) + ".sounds") /
                              (std::string(def.name) + ".aiff"),
                          effect);
        }
        WriteAiffFile(data / "Audio" / "MenuSong.aiff", Tone(22050));
        WriteAiffFile(data / "Audio" / "Song_Zefrin.aiff", Tone(1000));  // 45 ms
        FSSpec folder = ToFSSpec(data / "Skeletons");
        ASSERT_EQ(FSMakeFSSpec(folder.vRefNum, folder.parID, ":Skeletons", &gDataFolderSpec), noErr);

        gMusicPaused = false;
        ASSERT_EQ(InitSoundChannels(), noErr);
        UpdateEarPosition({0, 0, 300}, {0, 0, 0});  // ear at the origin, looking along −z
    }

    void TearDown() override
    {
        StopSong();
        DisposeAllSoundBanks();
        ShutdownToolboxLayer();
        std::filesystem::remove_all(data.parent_path());
    }

    static AiffSound Tone(int frames)
    {
        AiffSound sound;
        sound.sampleRate = 22050;
        for (int i = 0; i < frames; i++) sound.samples.push_back(int16_t(6000 * std::sin(i * 0.1)));
        return sound;
    }

    static SndChannelSettings Settings(int channel) { return GetSndChannelSettings(GetEffectSndChannel(channel)); }
    static SndChannelSettings Music() { return GetSndChannelSettings(GetMusicSndChannel()); }

    std::filesystem::path data;
};

TEST_F(SoundTest, ChannelsAndBanks)
{
    EXPECT_EQ(GetEffectChannelCount(), MAX_EFFECT_CHANNELS);
    EXPECT_EQ(GetSndChannelCount(), MAX_EFFECT_CHANNELS + 1);
    const SInt32 blocks = GetLiveBlockCount();
    LoadSoundBank(SOUND_BANK_MAIN);
    EXPECT_NE(GetLoadedEffect(EFFECT_SELECT).sndHandle, nullptr);
    EXPECT_EQ(GetLoadedEffect(EFFECT_SELECT).headerOffset, 2);
    EXPECT_EQ(GetLoadedEffect(EFFECT_LAUGH).sndHandle, nullptr);
    EXPECT_EQ(GetLiveBlockCount(), blocks + 19);
    LoadSoundBank(SOUND_BANK_MAIN);  // already loaded: nothing more
    EXPECT_EQ(GetLiveBlockCount(), blocks + 19);
    DisposeSoundBank(SOUND_BANK_MAIN);
    EXPECT_EQ(GetLoadedEffect(EFFECT_SELECT).sndHandle, nullptr);
    EXPECT_EQ(GetLiveBlockCount(), blocks);

    // A missing effect file is a non-fatal alert naming its path; the effect stays unloaded.
    testing::internal::CaptureStdout();
    LoadSoundBank(SOUND_BANK_POND);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(":Audio:Pond.sounds:BoatEngine.aiff"), std::string::npos) << out;
    EXPECT_EQ(GetLoadedEffect(EFFECT_BOATENGINE).sndHandle, nullptr);
    EXPECT_THROW(PlayEffect(EFFECT_BOATENGINE), QuitRequest);  // "effect wasn't loaded!"
    EXPECT_THROW(PlayEffect(NUM_EFFECTS), QuitRequest);         // "illegal effect number"
}

TEST_F(SoundTest, PlayEffectSendsScaledVolumeAndNote)
{
    LoadSoundBank(SOUND_BANK_MAIN);
    const int16_t c = PlayEffect(EFFECT_JUMP);
    ASSERT_GE(c, 0);
    SndChannelSettings s = Settings(c);
    EXPECT_EQ(s.state, cmixer::CM_STATE_PLAYING);
    EXPECT_DOUBLE_EQ(s.gain, 102 / 256.0);  // 256 × 0.4, truncated
    EXPECT_DOUBLE_EQ(s.pan, 0.0);
    EXPECT_EQ(s.playbackNote, 60);
    EXPECT_TRUE(s.interpolate);
    EXPECT_EQ(GetEffectChannelInfo(c).effectNum, EFFECT_JUMP);

    const int16_t noInterp = PlayEffect_Parms(EFFECT_BUDDYLAUNCH, 256, 128, 72);
    ASSERT_GE(noInterp, 0);
    s = Settings(noInterp);
    EXPECT_FALSE(s.interpolate);
    EXPECT_EQ(s.playbackNote, 72);
    EXPECT_DOUBLE_EQ(s.sourcePitchRate, 2.0 * 22050 / cmixer::gMixer.GetOutputSampleRate());
}

TEST_F(SoundTest, SingleInstanceEffectsRestartOrRefuse)
{
    LoadSoundBank(SOUND_BANK_MAIN);
    LoadSoundBank(SOUND_BANK_ANTHILL);
    const int16_t laugh = PlayEffect(EFFECT_LAUGH);
    ASSERT_GE(laugh, 0);
    EXPECT_EQ(PlayEffect(EFFECT_LAUGH), -1);  // flags 3: not restarted while it plays

    const int16_t select = PlayEffect(EFFECT_SELECT);
    ASSERT_GE(select, 0);
    EXPECT_EQ(PlayEffect(EFFECT_SELECT), select);  // flag 1: restarted on the same channel

    const int16_t jump = PlayEffect(EFFECT_JUMP);
    const int16_t jump2 = PlayEffect(EFFECT_JUMP);
    EXPECT_GE(jump, 0);
    EXPECT_GE(jump2, 0);
    EXPECT_NE(jump, jump2);  // flags 0: a second channel

    while (PlayEffect(EFFECT_KICK) >= 0) {
    }
    for (int c = 0; c < MAX_EFFECT_CHANNELS; c++) EXPECT_EQ(Settings(c).state, cmixer::CM_STATE_PLAYING);
    EXPECT_EQ(PlayEffect(EFFECT_POP), -1);  // all 14 busy

    StopAllEffectChannels();
    for (int c = 0; c < MAX_EFFECT_CHANNELS; c++) {
        EXPECT_EQ(Settings(c).state, cmixer::CM_STATE_STOPPED);
        EXPECT_EQ(GetEffectChannelInfo(c).effectNum, -1);
    }
}

TEST_F(SoundTest, PositionalVolumeFollowsDistanceAndDirection)
{
    struct Case { int effect; Point3D where; uint32_t left, right; } cases[] = {
        {EFFECT_JUMP, {0, 0, -(1400 + 250)}, 256, 256},   // 250 beyond the reference distance: full
        {EFFECT_JUMP, {0, 0, 1400 + 1000}, 64, 64},       // 1000 beyond, behind: a quarter
        {EFFECT_JUMP, {0, 0, -(1400 + 100)}, 256, 256},   // inside: full
        {EFFECT_JUMP, {1400 + 250, 0, 0}, 0, 512},        // straight to the right: right side only, doubled
        {EFFECT_JUMP, {-(1400 + 250), 0, 0}, 512, 0},
        {EFFECT_JUMP, {0, 0, -(1400 + 20000)}, 0, 0},     // 250/20000 × 256 = 3: inaudible
        {EFFECT_FLYBUZZ, {0, 0, -(50 + 250)}, 128, 128},  // FlyBuzz plays at half its factor
        {EFFECT_JUMP, {0, 0, 0}, 256, 256},               // at the ear: centred
    };
    for (const Case& c : cases) {
        uint32_t left = 99, right = 99;
        Compute3DEffectVolume(c.effect, &c.where, 1.0f, &left, &right);
        EXPECT_EQ(left, c.left) << c.where.x << "," << c.where.z;
        EXPECT_EQ(right, c.right) << c.where.x << "," << c.where.z;
    }

    LoadSoundBank(SOUND_BANK_MAIN);
    const Point3D far = {0, 0, -(1400 + 20000)};
    EXPECT_EQ(PlayEffect3D(EFFECT_JUMP, &far), -1);
    const Point3D side = {800, 0, -800};
    int16_t c = PlayEffect3DWithParms(EFFECT_JUMP, &side, 60, 2.0f);
    ASSERT_GE(c, 0);
    EXPECT_FLOAT_EQ(GetEffectChannelInfo(c).volumeFactor, 2.0f);
    EXPECT_GT(Settings(c).pan, 0.0);

    // Following the source: volume updates, then the channel is given up when the source goes out of range.
    const Point3D nearer = {0, 0, -100};
    EXPECT_FALSE(UpdateEffectChannel3D(EFFECT_JUMP, &c, &nearer));
    EXPECT_DOUBLE_EQ(Settings(c).pan, 0.0);
    EXPECT_FALSE(UpdateEffectChannel3D(EFFECT_JUMP, &c, nullptr));
    int16_t copy = c;
    EXPECT_TRUE(UpdateEffectChannel3D(EFFECT_KICK, &copy, &nearer));  // not this effect's channel
    EXPECT_EQ(copy, -1);
    const Point3D gone = {0, 0, -1.0e7f};
    EXPECT_FALSE(UpdateEffectChannel3D(EFFECT_JUMP, &c, &gone));
    EXPECT_EQ(c, -1);
    EXPECT_TRUE(UpdateEffectChannel3D(EFFECT_JUMP, &c, &nearer));

    int16_t outside = 99;
    StopEffectChannel(&outside);
    EXPECT_EQ(outside, 99);  // left alone
}

TEST_F(SoundTest, SongsPlayLoopStopAndEnd)
{
    PlaySong(SONG_MENU, true);
    EXPECT_EQ(GetCurrentSong(), SONG_MENU);
    EXPECT_TRUE(IsSongPlaying());
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PLAYING);
    EXPECT_TRUE(Music().sourceLoop);
    EXPECT_DOUBLE_EQ(Music().gain, 1.0);
    PlaySong(SONG_MENU, true);  // the current song: nothing happens
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PLAYING);

    testing::internal::CaptureStdout();
    PlaySong(13, false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PlaySong: unknown song #"), std::string::npos);
    EXPECT_EQ(GetCurrentSong(), -1);
    EXPECT_FALSE(IsSongPlaying());
    EXPECT_EQ(Music().state, cmixer::CM_STATE_STOPPED);

    // A short song that does not loop ends by itself; SoundMaintenance then stops it.
    PlaySong(SONG_ZEFRIN, false);
    for (int i = 0; i < 100 && Music().state == cmixer::CM_STATE_PLAYING; i++) SDL_Delay(10);
    EXPECT_EQ(Music().state, cmixer::CM_STATE_STOPPED);
    EXPECT_TRUE(IsSongPlaying());
    SoundMaintenance();
    EXPECT_FALSE(IsSongPlaying());
    EXPECT_EQ(GetCurrentSong(), -1);

    // A missing song file is fatal.
    EXPECT_THROW(PlaySong(SONG_WIN, false), QuitRequest);
}

TEST_F(SoundTest, MusicToggleFadesAndPauseScreen)
{
    LoadSoundBank(SOUND_BANK_MAIN);
    PlaySong(SONG_MENU, true);
    const int16_t c = PlayEffect(EFFECT_JUMP);

    ScaleSoundVolume(0.5f);
    EXPECT_DOUBLE_EQ(Music().gain, 0.5);
    EXPECT_DOUBLE_EQ(Settings(c).gain, 51 / 256.0);
    EXPECT_FLOAT_EQ(gEffectsVolume, 0.4f);
    ScaleSoundVolume(1.0f);
    EXPECT_DOUBLE_EQ(Settings(c).gain, 102 / 256.0);

    PauseAllSound(true);
    EXPECT_EQ(Settings(c).state, cmixer::CM_STATE_PAUSED);
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PAUSED);
    PauseAllSound(false);
    EXPECT_EQ(Settings(c).state, cmixer::CM_STATE_PLAYING);
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PLAYING);

    ToggleMusicPause();
    EXPECT_TRUE(gMusicPaused);
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PAUSED);
    PauseAllSound(false);   // leaving the pause screen keeps the music off
    ScaleSoundVolume(0.3f); // and so does a fade
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PAUSED);

    // A new song started while the music is switched off stays silent until it is switched on.
    PlaySong(SONG_ZEFRIN, true);
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PAUSED);
    ToggleMusicPause();
    EXPECT_FALSE(gMusicPaused);
    EXPECT_EQ(Music().state, cmixer::CM_STATE_PLAYING);
}

}  // namespace

namespace {

// The whole chain through SDL's disk driver: a song written by the content writer, started by the game's
// sound module, mixed by the device callback and written to a file; silent after the music toggle.
TEST(SoundDiskOutputTest, MusicReachesTheDeviceAndStopsAfterTheToggle)
{
    const std::filesystem::path dir = AudioTestTempDir();
    const std::filesystem::path output = dir / "device.raw";
    const std::filesystem::path data = dir / "Data";
    std::filesystem::create_directories(data / "Skeletons");
    AiffSound song;
    song.sampleRate = 44100;
    for (int i = 0; i < 44100; i++) song.samples.push_back(int16_t(8000 * std::sin(i * 0.05)));
    WriteAiffFile(data / "Audio" / "MenuSong.aiff", song);

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    InitToolboxLayer();
    FSSpec folder = ToFSSpec(data / "Skeletons");
    ASSERT_EQ(FSMakeFSSpec(folder.vRefNum, folder.parID, ":Skeletons", &gDataFolderSpec), noErr);
    ASSERT_EQ(InitSoundChannels(), noErr);
    gMusicPaused = false;

    auto deviceBytes = [&] { return std::filesystem::exists(output) ? std::filesystem::file_size(output) : 0; };
    auto waitForBytes = [&](uintmax_t bytes) {
        for (int i = 0; i < 300 && deviceBytes() < bytes; i++) SDL_Delay(10);
    };

    PlaySong(SONG_MENU, true);
    waitForBytes(44100);  // about a quarter of a second of output
    ToggleMusicPause();
    const uintmax_t toggledAt = deviceBytes();
    waitForBytes(toggledAt + 6 * 8192);
    StopSong();
    ShutdownToolboxLayer();
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<uint8_t> bytes = ReadBytes(output);
    ASSERT_GT(bytes.size(), toggledAt + 4 * 8192);
    auto peak = [&](size_t from, size_t to) {
        int loudest = 0;
        for (size_t i = from; i + 1 < to; i += 2) loudest = std::max(loudest, std::abs(int(int16_t(bytes[i] | bytes[i + 1] << 8))));
        return loudest;
    };
    EXPECT_GT(peak(0, toggledAt), 3000);  // 8000 × master gain 0.5
    // Output lags the toggle by at most a mixed-ahead device buffer (4096 bytes) and the file's write buffer.
    EXPECT_EQ(peak(toggledAt + 3 * 8192, bytes.size()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Effects started, moved, stopped, faded and paused from the main thread as fast as it can while the device
// callback mixes them; under the sanitizer builds this shows any unsafe sharing between the two threads.
TEST_F(SoundTest, ManyEffectsStartedAndStoppedWhileTheDeviceMixes)
{
    LoadSoundBank(SOUND_BANK_MAIN);
    LoadSoundBank(SOUND_BANK_ANTHILL);
    uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    int16_t channels[8];
    std::fill(std::begin(channels), std::end(channels), int16_t(-1));
    const Uint64 start = SDL_GetTicks64();
    int played = 0;
    while (SDL_GetTicks64() - start < 1000) {
        const int effect = int(next() % NUM_EFFECTS);
        if (!GetLoadedEffect(effect).sndHandle) continue;
        int16_t& slot = channels[next() % 8];
        const Point3D where = {float(int(next() % 4000) - 2000), 0, float(int(next() % 4000) - 2000)};
        switch (next() % 6) {
        case 0: slot = PlayEffect3DWithParms(effect, &where, 40 + int(next() % 40), 1.5f); played += slot >= 0; break;
        case 1: UpdateEffectChannel3D(effect, &slot, &where); break;
        case 2: StopEffectChannel(&slot); break;
        case 3: ScaleSoundVolume(float(next() % 100) / 100.0f); break;
        case 4: PauseAllSound(next() % 2); break;
        case 5: if (next() % 50 == 0) StopAllEffectChannels(); else PlayEffect(effect); break;
        }
    }
    StopAllEffectChannels();
    EXPECT_GT(played, 100);
}

}  // namespace
