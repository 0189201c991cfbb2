// Tests of the software mixer: sources rendered offline into a buffer, and the SDL audio device.
#include "Audio/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace cmixer;

namespace {

// Copies the samples' bytes as they lie in memory, so the result is in host byte order;
// MakeSource's default of bigEndian false is what reads them back unchanged.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Mono ramp whose sample at frame f is f (wrapping at 16 bits), so the output says which frame was read.
std::vector<int16_t> Ramp(int frames, int scale = 1)
{
    // Frame f holds f * scale, so Ramp(400, 10) gives 0, 10, 20, … 3990 and each output sample
    // names the source frame it came from.
    std::vector<int16_t> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; i++) s[size_t(i)] = int16_t(i * scale);
    return s;
}

// Every test renders offline by calling gMixer.Process itself, so SetUp requires the SDL device to
// be closed, and Init and Shutdown run around each test on the shared global mixer.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(IsAudioDeviceOpen());
        gMixer.Init(44100);
        gMixer.SetMasterGain(1.0);  // output = accumulated sum, so samples can be compared exactly
    }
    void TearDown() override { gMixer.Shutdown(); }

    // Renders `frames` stereo frames.
    std::vector<int16_t> Render(int frames)
    {
        // Process takes a count of samples, not frames; the output is interleaved stereo, so there
        // are two per frame.
        std::vector<int16_t> out(size_t(frames) * 2);
        gMixer.Process(out.data(), frames * 2);
        return out;
    }

    // The bytes are copied into the pointer GetBuffer returns, and Init is then given that same
    // pointer and size. The defaults (44100 Hz, 16-bit, mono) match the fixture's mixer rate, so a
    // default source plays at unity rate.
    std::unique_ptr<WavStream> MakeSource(const std::vector<uint8_t>& bytes, int rate = 44100, int bits = 16,
                                          int channels = 1, bool bigEndian = false)
    {
        auto source = std::make_unique<WavStream>();
        uint8_t* buffer = source->GetBuffer(bytes.size());
        std::memcpy(buffer, bytes.data(), bytes.size());
        source->Init(rate, bits, channels, bigEndian, buffer, bytes.size());
        return source;
    }
};

// A mono source lands on both channels; at gain 1, pan 0 and master gain 1 the output equals the
// input sample for sample.
TEST_F(MixerTest, UnityRateCopiesSamplesExactlyAndMasterGainScales)
{
    auto source = MakeSource(Pcm16({1000, -2000, 32767, -32768, 7}));
    source->Play();
    std::vector<int16_t> out = Render(5);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768, 7, 7}));

    gMixer.SetMasterGain(0.5);
    EXPECT_DOUBLE_EQ(gMixer.GetMasterGain(), 0.5);
    // Stop then Play starts again from frame 0, so the halved run begins at 500. Halving rounds
    // down here: 7 gives 3 and 32767 gives 16383.
    source->Stop();
    source->Play();
    out = Render(5);
    EXPECT_EQ(out, (std::vector<int16_t>{500, 500, -1000, -1000, 16383, 16383, -16384, -16384, 3, 3}));
    // Removing before the unique_ptr destroys the source avoids the stderr warning that the last
    // fixture tests check for.
    source->RemoveFromMixer();
}

TEST_F(MixerTest, GainAndPanGiveSideGains)
{
    auto source = MakeSource(Pcm16(std::vector<int16_t>(64, 8000)));
    // Side gains are fixed point with 4096 as unity. Pan only lowers the far side: pan 0.5 gives
    // left 4096 × 0.5 = 2048 and right 4096. Gain 2 at pan −0.25 gives left 8192 and right 8192 ×
    // 0.75 = 6144. Pan 7 acts as 1.
    struct Case { double gain, pan; int left, right; } cases[] = {
        {1.0, 0.0, 4096, 4096}, {1.0, -1.0, 4096, 0}, {1.0, 1.0, 0, 4096},
        {1.0, 0.5, 2048, 4096}, {2.0, -0.25, 8192, 6144}, {1.0, 7.0, 0, 4096},
    };
    for (const Case& c : cases) {
        source->SetGain(c.gain);
        source->SetPan(c.pan);
        EXPECT_EQ(source->GetLeftGain(), c.left) << c.gain << " " << c.pan;
        EXPECT_EQ(source->GetRightGain(), c.right) << c.gain << " " << c.pan;
    }
    source->SetGain(1.0);
    source->SetPan(-1.0);
    source->Play();
    std::vector<int16_t> out = Render(4);
    // At pan −1 the left gain is exactly unity, so 8000 comes through unchanged on the left and
    // the right is silent.
    EXPECT_EQ(out, (std::vector<int16_t>{8000, 0, 8000, 0, 8000, 0, 8000, 0}));
    source->RemoveFromMixer();
}

TEST_F(MixerTest, PitchSetsFixedPointRate)
{
    auto source = MakeSource(Pcm16(Ramp(100)), 22050);
    // The rate is source frames per output frame in fixed point with 4096 as one: 22050 / 44100 ×
    // 4096 = 2048. A pitch of zero or below gives the floor of 4.
    EXPECT_EQ(source->GetRate(), 2048);
    source->SetPitch(2.0);
    EXPECT_EQ(source->GetRate(), 4096);
    source->SetPitch(0.0);
    EXPECT_EQ(source->GetRate(), 4);
    source->SetPitch(-3.0);
    EXPECT_EQ(source->GetRate(), 4);

    // A stalled source keeps playing.
    source->Play();
    // At rate 4, 300 output frames move only 300 × 4 / 4096 of one source frame, so the 100-frame
    // sound never reaches its end.
    Render(300);
    EXPECT_EQ(source->GetState(), CM_STATE_PLAYING);
    source->RemoveFromMixer();

    // Re-initialising the mixer changes the rate that new sources are computed against: 44100 /
    // 48000 × 4096 = 3763.2, kept as 3763.
    gMixer.Init(48000);
    auto other = MakeSource(Pcm16(Ramp(10)), 44100);
    EXPECT_EQ(other->GetRate(), 3763);
}

TEST_F(MixerTest, ResamplingWithAndWithoutInterpolation)
{
    auto source = MakeSource(Pcm16(Ramp(400, 10)));

    source->SetPitch(2.0);  // every second frame
    source->Play();
    std::vector<int16_t> out = Render(100);
    // Even indices are the left channel, and at rate 2 output frame i reads source frame 2i, which
    // holds 20i.
    for (int i = 0; i < 100; i++) ASSERT_EQ(out[size_t(2 * i)], 20 * i) << i;
    source->RemoveFromMixer();

    // Stop after removal makes the next Play rewind to frame 0.
    source->Stop();
    // At half rate each source frame spans two output frames, so sample 4i is source frame i and
    // sample 4i + 2 falls halfway between frames i and i + 1.
    source->SetPitch(0.5);
    source->SetInterpolation(true);
    source->Play();
    out = Render(200);
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(out[size_t(4 * i)], 10 * i) << i;
        ASSERT_EQ(out[size_t(4 * i + 2)], 10 * i + 5) << i;  // halfway between neighbours
    }
    source->RemoveFromMixer();

    source->Stop();
    source->SetInterpolation(false);
    source->Play();
    out = Render(20);
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(out[size_t(4 * i)], 10 * i) << i;
        ASSERT_EQ(out[size_t(4 * i + 2)], 10 * i) << i;  // held, not interpolated
    }
    source->RemoveFromMixer();
}

TEST_F(MixerTest, ShortSoundStopsOnFirstPassAndCallsCallbackOnce)
{
    auto source = MakeSource(Pcm16({100, 200, 300}));
    int calls = 0;
    source->SetOnComplete([&] { calls++; });
    source->Play();
    // 256 output frames run far past the three source frames, so the end is reached within this
    // single call.
    std::vector<int16_t> out = Render(256);
    EXPECT_EQ(source->GetState(), CM_STATE_STOPPED);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(source->IsActive());
    EXPECT_EQ(gMixer.GetActiveCount(), 0);
    // Index 4 is the left sample of output frame 2, the last source frame.
    EXPECT_EQ(out[4], 300);
    EXPECT_EQ(out[6], 0);  // nothing after the end
    // A second render with the source already stopped must not fire the callback again.
    Render(256);
    EXPECT_EQ(calls, 1);
}

TEST_F(MixerTest, LoopPlaysWholeSoundThenRepeatsFromLoopStart)
{
    auto source = MakeSource(Pcm16(Ramp(3000)));
    source->SetLoopStart(1000);
    source->SetLoop(true);
    source->Play();
    // 7500 output frames: 3000 for the first full pass, then two 2000-frame loops from frame 1000
    // to frame 2999, then 500 more frames. For example, output frame 5000 reads source frame 1000
    // again.
    std::vector<int16_t> out = Render(3000 + 2000 + 2000 + 500);
    for (int i = 0; i < 3000; i++) ASSERT_EQ(out[size_t(2 * i)], i) << i;
    for (int i = 3000; i < 7500; i++) ASSERT_EQ(out[size_t(2 * i)], 1000 + (i - 3000) % 2000) << i;
    EXPECT_EQ(source->GetState(), CM_STATE_PLAYING);
    source->RemoveFromMixer();
}

TEST_F(MixerTest, SeveralSourcesSumAndClampInsteadOfWrapping)
{
    auto a = MakeSource(Pcm16(std::vector<int16_t>(16, 1000)));
    auto b = MakeSource(Pcm16(std::vector<int16_t>(16, 234)));
    a->Play();
    b->Play();
    // At unity gains the two sources simply add: 1000 + 234.
    EXPECT_EQ(Render(1)[0], 1234);
    a->RemoveFromMixer();
    b->RemoveFromMixer();

    std::vector<std::unique_ptr<WavStream>> loud;
    for (int i = 0; i < 3; i++) {
        loud.push_back(MakeSource(Pcm16(std::vector<int16_t>(16, 30000))));
        loud.back()->Play();
    }
    // Three sources at 30000 sum to 90000, which saturates at 32767 rather than wrapping to a
    // negative value.
    EXPECT_EQ(Render(1)[0], 32767);
    for (auto& s : loud) s->RemoveFromMixer();
    for (int i = 0; i < 3; i++) {
        // Assigning over each unique_ptr destroys a source that was already removed, so no warning
        // is printed.
        loud[size_t(i)] = MakeSource(Pcm16(std::vector<int16_t>(16, -30000)));
        loud[size_t(i)]->Play();
    }
    // Index 1 is the right channel; −90000 saturates at −32768.
    EXPECT_EQ(Render(1)[1], -32768);
    for (auto& s : loud) s->RemoveFromMixer();
}

TEST_F(MixerTest, SourceRemovedWhilePlayingFallsSilentAndStaysOutOfList)
{
    auto a = MakeSource(Pcm16(std::vector<int16_t>(5000, 1000)));
    auto b = MakeSource(Pcm16(std::vector<int16_t>(5000, 10)));
    a->Play();
    b->Play();
    EXPECT_EQ(gMixer.GetActiveCount(), 2);
    // Index 18 is the left sample of the tenth frame: 1000 + 10.
    EXPECT_EQ(Render(10)[18], 1010);
    a->RemoveFromMixer();
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(gMixer.GetActiveCount(), 1);
    EXPECT_EQ(Render(10)[18], 10);
    b->RemoveFromMixer();
    EXPECT_EQ(Render(10)[18], 0);
}

TEST_F(MixerTest, PauseLeavesListAndResumesWherePaused)
{
    auto source = MakeSource(Pcm16(Ramp(2000)));
    source->Play();
    Render(100);
    source->Pause();
    // Frames rendered while paused do not advance the source, so it resumes at frame 100 below.
    Render(10);
    EXPECT_FALSE(source->IsActive());
    EXPECT_EQ(source->GetState(), CM_STATE_PAUSED);
    source->TogglePause();
    EXPECT_EQ(source->GetState(), CM_STATE_PLAYING);
    EXPECT_EQ(Render(1)[0], 100);
    source->TogglePause();
    EXPECT_EQ(source->GetState(), CM_STATE_PAUSED);
    source->RemoveFromMixer();

    source->Stop();  // rewinds on the next play
    source->Play();
    EXPECT_EQ(Render(1)[0], 0);
    source->RemoveFromMixer();
}

TEST_F(MixerTest, SampleFormatsConvertToStereo16)
{
    // 8-bit unsigned mono, 16-bit big-endian stereo, 16-bit host stereo.
    auto u8 = MakeSource({0x00, 0x80, 0xFF}, 44100, 8, 1);
    u8->Play();
    // 8-bit samples are unsigned and centred on 0x80: (b − 128) × 256, so 0xFF gives 127 × 256 =
    // 32512.
    EXPECT_EQ(Render(3), (std::vector<int16_t>{-32768, -32768, 0, 0, 32512, 32512}));
    u8->RemoveFromMixer();

    auto be = MakeSource({0x12, 0x34, 0xFF, 0xFE}, 44100, 16, 2, true);
    be->Play();
    // Big-endian bytes 0x12 0x34 read as 0x1234 and 0xFF 0xFE read as 0xFFFE, which is −2. A
    // stereo frame keeps its left and right samples apart.
    EXPECT_EQ(Render(1), (std::vector<int16_t>{0x1234, -2}));
    be->RemoveFromMixer();

    auto host = MakeSource(Pcm16({5, -6}), 44100, 16, 2);
    host->Play();
    EXPECT_EQ(Render(1), (std::vector<int16_t>{5, -6}));
    host->RemoveFromMixer();

    WavStream bad;
    uint8_t byte = 0;
    // Only the bit depths and channel counts the mixer handles pass Init; 24 bits or zero channels
    // throw.
    EXPECT_THROW(bad.Init(44100, 24, 1, false, &byte, 1), std::invalid_argument);
    EXPECT_THROW(bad.Init(44100, 16, 0, false, &byte, 1), std::invalid_argument);
}

TEST_F(MixerTest, LongRequestsAreMixedInPieces)
{
    auto a = MakeSource(Pcm16(Ramp(3000)));
    a->Play();
    std::vector<int16_t> out = Render(1500);  // 3000 samples, more than the 512-sample working set
    // The odd indices are the right channel, checked across every piece boundary of the request.
    for (int i = 0; i < 1500; i++) ASSERT_EQ(out[size_t(2 * i + 1)], i);
    a->RemoveFromMixer();
}

TEST_F(MixerTest, EmptySourceDoesNotPlayAndDestroyedActiveSourceIsDetached)
{
    WavStream empty;
    // A stream that was never initialised has nothing to play, so Play leaves it out of the active
    // list.
    empty.Play();
    EXPECT_FALSE(empty.IsActive());

    auto source = MakeSource(Pcm16(std::vector<int16_t>(100, 1)));
    source->Play();
    ::testing::internal::CaptureStderr();
    // Destroying a source that is still active prints the warning and takes it out of the mixer,
    // so the render below never reaches the freed source.
    source.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Source wasn't removed from mixer prior to destruction!\n");
    EXPECT_EQ(gMixer.GetActiveCount(), 0);
    Render(300);
}

TEST_F(MixerTest, PositionAndLengthInSeconds)
{
    auto source = MakeSource(Pcm16(Ramp(22050)), 22050);
    EXPECT_DOUBLE_EQ(source->GetLength(), 1.0);
    source->Play();
    // 441 output frames at rate 2048 move 441 × 2048 / 4096 = 220.5 source frames; the position
    // reports the whole 220.
    Render(441);  // 441 output frames at half rate = 220.5 source frames
    EXPECT_NEAR(source->GetPosition(), 220.0 / 22050, 1e-9);
    source->RemoveFromMixer();
}

// The device and its callback, with SDL's dummy driver.
TEST(AudioDeviceTest, OpensOnceAndRefusesASecondOpen)
{
    // Opening the device sets master gain to 0.5, unlike the fixture's 1.0. This test does not use
    // the fixture, and it closes the device so that later fixture SetUps find it closed.
    OpenAudioDevice();
    EXPECT_TRUE(IsAudioDeviceOpen());
    EXPECT_EQ(gMixer.GetMasterGain(), 0.5);
    EXPECT_GT(gMixer.GetOutputSampleRate(), 0);
    try {
        OpenAudioDevice();
        FAIL() << "second open accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SDL audio subsystem already inited");
    }
    CloseAudioDevice();
    EXPECT_FALSE(IsAudioDeviceOpen());
    CloseAudioDevice();  // harmless when closed
}

// Many sources started, re-initialised, retuned, paused and removed from the main thread while the device callback
// mixes them. Run under the sanitizer builds, this is where a locking mistake shows up.
TEST(AudioDeviceTest, StartingAndStoppingManySourcesWhileTheCallbackRuns)
{
    // The seed is fixed, but the loop runs for 1.5 s of wall time, so the number and mix of
    // operations still vary from run to run.
    OpenAudioDevice();
    constexpr int SOURCES = 24;
    std::vector<std::unique_ptr<WavStream>> sources;
    std::vector<int16_t> tone(4000);
    for (size_t i = 0; i < tone.size(); i++) tone[i] = int16_t((i * 37) % 20000 - 10000);
    // The completion callback can be called from the device callback while this thread is running,
    // so the counter is atomic.
    std::atomic<int> completions{0};
    for (int i = 0; i < SOURCES; i++) sources.push_back(std::make_unique<WavStream>());

    std::mt19937 rng(1234);
    const Uint64 start = SDL_GetTicks64();
    int operations = 0;
    while (SDL_GetTicks64() - start < 1500) {
        WavStream& s = *sources[rng() % SOURCES];
        switch (rng() % 8) {
        case 0: {
            const size_t frames = 200 + rng() % 3800;
            uint8_t* buffer = s.GetBuffer(frames * 2);
            std::memcpy(buffer, tone.data(), frames * 2);
            // The source rate ranges from 11025 to 51024 Hz, so sources run both slower and faster
            // than the device.
            s.Init(11025 + int(rng() % 40000), 16, 1, false, buffer, frames * 2);
            s.SetOnComplete([&completions] { completions++; });
            s.Play();
            break;
        }
        // This case points Init straight at tone's storage instead of a GetBuffer copy; tone
        // outlives every source here because all of them are removed before it goes out of scope.
        case 1: s.Init(22050, 16, 1, false, reinterpret_cast<const uint8_t*>(tone.data()), tone.size() * 2); s.Play(); break;
        case 2: s.Stop(); break;
        case 3: s.RemoveFromMixer(); break;
        case 4: s.SetPitch(0.25 + (rng() % 100) / 25.0); s.SetGain((rng() % 10) / 4.0); s.SetPan((rng() % 21) / 10.0 - 1); break;
        case 5: s.SetLoop(rng() % 2); s.SetInterpolation(rng() % 2); s.SetLoopStart(rng() % 100); break;
        case 6: s.TogglePause(); break;
        case 7: s.Play(); (void)s.GetState(); (void)s.GetPosition(); break;
        }
        operations++;
        // Sleeping 1 ms every 64 operations gives the device callback time to run between bursts
        // of changes.
        if (operations % 64 == 0) SDL_Delay(1);
    }
    // All sources are removed before the device closes and before the vector destroys them, so
    // none of them prints the destruction warning.
    for (auto& s : sources) s->RemoveFromMixer();
    CloseAudioDevice();
    EXPECT_GT(operations, 1000);
    EXPECT_GT(completions.load(), 0);
}

}  // namespace
