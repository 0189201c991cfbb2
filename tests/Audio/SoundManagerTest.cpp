// Tests of the Sound Manager emulation: channels and commands, 'snd ' resources and sound headers, decompression,
// and file playback through the audio device.
#include "Audio/AIFF.h"
#include "Audio/AudioFourCC.h"
#include "Audio/Mixer.h"
#include "Audio/SoundManager.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/MemStream.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/AiffWriter.h"

#include "AudioTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>

using namespace Mirel;

namespace {

// Big-endian byte builder for 'snd ' resources.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U8(uint32_t v) { b.push_back(uint8_t(v)); return *this; }
    // U8 keeps only the low eight bits of its argument, so U16(v >> 8) emits bits 8–15 and then
    // U8(v) emits bits 0–7. For example, U16(0x1234) appends 0x12, 0x34.
    Bytes& U16(uint32_t v) { U8(v >> 8); return U8(v); }
    // The high half is written first, so U32(20) appends 00 00 00 14, the big-endian order the
    // 'snd ' parser reads.
    Bytes& U32(uint32_t v) { U16(v >> 16); return U16(v & 0xFFFF); }
    Bytes& Zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    Bytes& Raw(const std::vector<uint8_t>& r) { b.insert(b.end(), r.begin(), r.end()); return *this; }
};

// A format-1 'snd ' with one sampledSynth modifier and one bufferCmd pointing at the header that follows.
Bytes Format1Prefix(uint32_t modifiers = 1, uint32_t synth = 5, uint32_t init = 0)
{
    // Bytes written: format 1 (2), modifier count (2), synth id (2), init options (4), command
    // count 1 (2), giving 12. The command adds 2 + 2 + 4 = 8, so the sound header starts at byte
    // 20, the value placed in param2.
    Bytes s;
    s.U16(1).U16(modifiers).U16(synth).U32(init).U16(1);
    s.U16(0x8000 | bufferCmd).U16(0).U32(20);
    return s;
}

// The rate is 16.16 fixed point, so 22050 << 16 means 22050 Hz. The header has five 32-bit fields
// (pointer, sample count, rate, loop start, loop end), then the encoding and base-note bytes: 22
// bytes before the samples, as the dataStart check below expects.
Bytes StdHeader(const std::vector<uint8_t>& data, uint32_t rate = 22050 << 16, uint8_t baseNote = 60)
{
    Bytes h;
    h.U32(0).U32(uint32_t(data.size())).U32(rate).U32(0).U32(0).U8(stdSH).U8(baseNote).Raw(data);
    return h;
}

Bytes ExtHeader(int channels, uint32_t frames, int bits, const std::vector<uint8_t>& data)
{
    Bytes h;
    // In this header the second field holds the channel count rather than a byte length. The rate
    // is fixed at 44100 Hz.
    h.U32(0).U32(uint32_t(channels)).U32(44100u << 16).U32(0).U32(0).U8(extSH).U8(60);
    // 22 + 4 (frames) + 22 + 2 (sample bits) + 14 makes the data start 64 bytes into the header.
    h.U32(frames).Zeros(22).U16(uint32_t(bits)).Zeros(14).Raw(data);
    return h;
}

Bytes CmpHeader(int channels, uint32_t packets, uint32_t format, const std::vector<uint8_t>& data)
{
    Bytes h;
    // Same 22-byte common part, then the packet count, 14 zero bytes, the format four-char code
    // and 20 zero bytes: data at byte 64. SoundInfoOfEachHeaderEncoding shows a zero format
    // reported as 'MAC3'.
    h.U32(0).U32(uint32_t(channels)).U32(22050u << 16).U32(0).U32(0).U8(cmpSH).U8(60);
    h.U32(packets).Zeros(14).U32(format).Zeros(20).Raw(data);
    return h;
}

Handle ToHandle(const std::vector<uint8_t>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    // An empty vector skips the copy, so a zero-size handle's block is never written through.
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string Unimplemented(const char* name, const std::string& message)
{
    // The expected text carries terminal bold on/off escape codes around the name, so it must
    // match the reported message byte for byte.
    return std::string("[TODO] \x1b[1m") + name + "\x1b[22m: " + message;
}

// Channels and headers, mixed offline (no device).
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no device open, the mixer advances only through the Render calls below, which keeps
        // the output deterministic.
        ASSERT_FALSE(cmixer::IsAudioDeviceOpen());
        // freqCmd and NoteFrequency read this table, so it is filled before any channel is made.
        FillNoteFrequencyTable();
        cmixer::gMixer.Init(44100);
        // Unity master gain makes rendered samples equal the source samples scaled only by the
        // channel's own volume.
        cmixer::gMixer.SetMasterGain(1.0);
        ASSERT_EQ(SndNewChannel(&chan, sampledSynth, initStereo, nullptr), noErr);
    }
    void TearDown() override
    {
        // Every channel is disposed, including any made by a test, and the count must fall back to
        // zero before the mixer shuts down.
        DisposeAllSndChannels();
        EXPECT_EQ(GetSndChannelCount(), 0);
        cmixer::gMixer.Shutdown();
    }

    void Send(uint16_t cmd, int16_t param1, intptr_t param2)
    {
        const SndCommand command{cmd, param1, param2};
        ASSERT_EQ(SndDoImmediate(chan, &command), noErr);
    }

    std::vector<int16_t> Render(int frames)
    {
        // Output is interleaved stereo, so the buffer and the count passed to Process are in
        // samples: twice the frame count.
        std::vector<int16_t> out(size_t(frames) * 2);
        cmixer::gMixer.Process(out.data(), frames * 2);
        return out;
    }

    SndChannelPtr chan = nullptr;
};

TEST_F(SoundManagerTest, ChannelsAreListedAndDisposed)
{
    SndChannelPtr none = nullptr;
    // Synth 3 is refused with unimpErr, and the out pointer is left null.
    EXPECT_EQ(SndNewChannel(&none, 3, 0, nullptr), unimpErr);
    EXPECT_EQ(none, nullptr);

    // A caller-supplied record is used in place instead of a newly allocated one.
    SndChannel mine{};
    SndChannelPtr second = &mine;
    SndChannelPtr third = nullptr;
    ASSERT_EQ(SndNewChannel(&second, sampledSynth, 0, nullptr), noErr);
    ASSERT_EQ(SndNewChannel(&third, sampledSynth, initNoInterp, nullptr), noErr);
    EXPECT_EQ(GetSndChannelCount(), 3);
    // Each new channel is linked at the head of the list, so the fixture's channel ends up last.
    EXPECT_EQ(third->nextChan, second);
    EXPECT_EQ(second->nextChan, chan);
    EXPECT_EQ(chan->nextChan, nullptr);
    EXPECT_TRUE(GetSndChannelSettings(chan).interpolate);
    EXPECT_FALSE(GetSndChannelSettings(third).interpolate);

    EXPECT_EQ(SndDisposeChannel(second, true), noErr);  // caller's record: not freed, only detached
    EXPECT_EQ(mine.channelImpl, nullptr);
    EXPECT_EQ(third->nextChan, chan);
    EXPECT_EQ(GetSndChannelCount(), 2);
    // A null channel is rejected with badChannel.
    EXPECT_EQ(SndDisposeChannel(nullptr, true), badChannel);
}

TEST_F(SoundManagerTest, VolumeAmpFreqAndRateCommands)
{
    // param2 packs the right level in its high 16 bits and the left in its low 16, with 256 as
    // unity. The expected pan is (right − left)/(right + left) and the gain is the larger level /
    // 256. For example, 100/300 gives 200/400 = 0.5 and 300/256. Silence on both sides gives pan 0
    // and gain 0.
    struct Case { uint32_t left, right; double pan, gain; } cases[] = {
        {256, 0, -1.0, 1.0}, {0, 512, 1.0, 2.0}, {0, 0, 0.0, 0.0}, {256, 256, 0.0, 1.0}, {100, 300, 0.5, 300 / 256.0},
    };
    for (const Case& c : cases) {
        Send(volumeCmd, 0, intptr_t(c.right << 16 | c.left));
        SndChannelSettings s = GetSndChannelSettings(chan);
        EXPECT_DOUBLE_EQ(s.pan, c.pan) << c.left << "/" << c.right;
        EXPECT_DOUBLE_EQ(s.gain, c.gain) << c.left << "/" << c.right;
    }
    Send(ampCmd, 1024, 0);
    EXPECT_DOUBLE_EQ(GetSndChannelSettings(chan).gain, 2.5);

    // A 44100 Hz sound on a 44100 Hz mixer: freqCmd 72 over base note 60 is one octave up.
    std::vector<uint8_t> data(200, 0x80);
    // The sample rate equals the mixer rate, so playback at the base note gives a pitch rate of
    // exactly 1.0.
    Handle snd = ToHandle(Format1Prefix().Raw(StdHeader(data, 44100u << 16).b).b);
    Send(bufferCmd, 0, intptr_t(*snd + 20));
    EXPECT_DOUBLE_EQ(GetSndChannelSettings(chan).sourcePitchRate, 1.0);
    Send(freqCmd, 0, 72);
    EXPECT_DOUBLE_EQ(GetSndChannelSettings(chan).sourcePitchRate, 2.0);
    // rateCmd and rateMultiplierCmd take 16.16 fixed-point rates: 0x8000 is 0.5 and 0x10000 is
    // 1.0.
    Send(rateCmd, 0, 0x8000);
    EXPECT_DOUBLE_EQ(GetSndChannelSettings(chan).sourcePitchRate, 1.0);
    Send(rateMultiplierCmd | 0x8000, 0, 0x10000);
    EXPECT_DOUBLE_EQ(GetSndChannelSettings(chan).sourcePitchRate, 2.0);
    // The mixer is restarted and the channels disposed before the handle is freed, because
    // bufferCmd plays the samples in place inside snd.
    cmixer::gMixer.Shutdown();
    cmixer::gMixer.Init(44100);
    DisposeAllSndChannels();
    DisposeHandle(snd);
}

TEST_F(SoundManagerTest, NoteFrequencyTable)
{
    // Note 70 is 440 Hz, and each 12 notes double or halve the frequency.
    EXPECT_EQ(NoteFrequency(70), 440.0);
    EXPECT_EQ(NoteFrequency(58), 220.0);
    // The expected value is rounded through float, matching a table that stores single-precision
    // values.
    EXPECT_EQ(NoteFrequency(71), double(float(440.0 * std::pow(2.0, 1 / 12.0))));
    EXPECT_EQ(NoteFrequency(0), 0.0);
    // Out-of-range notes (below 0 or above 127) fall back to 440 Hz, while note 0 maps to 0.
    EXPECT_EQ(NoteFrequency(128), 440.0);
    EXPECT_EQ(NoteFrequency(-1), 440.0);
}

TEST_F(SoundManagerTest, BufferCommandPlaysAnSndResourceInPlace)
{
    std::vector<uint8_t> data = {0x80, 0xC0, 0x40, 0xFF};
    Handle snd = ToHandle(Format1Prefix().Raw(StdHeader(data, 44100u << 16).b).b);
    SInt32 offset = 0;
    ASSERT_EQ(GetSoundHeaderOffset(snd, &offset), noErr);
    EXPECT_EQ(offset, 20);
    // Unity volume on both sides. The mono source is duplicated into the left and right output
    // samples.
    Send(volumeCmd, 0, 0x01000100);
    Send(bufferCmd, 0, intptr_t(*snd + offset));
    SCStatus status;
    ASSERT_EQ(SndChannelStatus(chan, sizeof(status), &status), noErr);
    EXPECT_TRUE(status.scChannelBusy);
    EXPECT_FALSE(status.scChannelPaused);
    // 8-bit samples are offset binary shifted left by 8: 0x80 → 0, 0xC0 → 0x40 << 8 = 16384, 0x40
    // → −16384, 0xFF → 0x7F << 8 = 32512.
    EXPECT_EQ(Render(4), (std::vector<int16_t>{0, 0, 16384, 16384, -16384, -16384, 32512, 32512}));
    ASSERT_EQ(SndChannelStatus(chan, sizeof(status), &status), noErr);
    // One frame past the four data frames is enough for the channel to report that it is no longer
    // busy.
    Render(1);
    ASSERT_EQ(SndChannelStatus(chan, sizeof(status), &status), noErr);
    EXPECT_FALSE(status.scChannelBusy);
    // A size smaller than SCStatus is refused with paramErr.
    EXPECT_EQ(SndChannelStatus(chan, 20, &status), paramErr);
    DisposeHandle(snd);
}

TEST_F(SoundManagerTest, PauseResumeQuietAndLoopCommands)
{
    // 5000 frames at 22050 Hz is far longer than the few Render calls here, so the sound never
    // ends on its own.
    std::vector<uint8_t> data(5000, 0xA0);
    Handle snd = ToHandle(Format1Prefix().Raw(StdHeader(data).b).b);
    Send(bufferCmd, 0, intptr_t(*snd + 20));
    Send(mirelPauseCmd, 0, 0);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_PAUSED);
    SCStatus status;
    SndChannelStatus(chan, 24, &status);
    EXPECT_TRUE(status.scChannelBusy);
    EXPECT_TRUE(status.scChannelPaused);
    Send(mirelResumeCmd, 0, 0);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_PLAYING);
    Send(mirelLoopCmd, 1, 0);
    EXPECT_TRUE(GetSndChannelSettings(chan).sourceLoop);
    // flushCmd leaves the sound that is already playing running.
    Send(flushCmd, 0, 0);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_PLAYING);
    // quietCmd stops the channel outright, unlike pause.
    Send(quietCmd, 0, 0);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_STOPPED);
    EXPECT_EQ(SndPauseFilePlay(chan), noErr);  // stopped: nothing to toggle
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_STOPPED);
    Render(10);
    DisposeHandle(snd);
}

TEST_F(SoundManagerTest, SoundHeaderOffsetOfEachFormat)
{
    // When `error` is empty, the call must raise nothing and its OSErr is checked, plus the offset
    // on success. Otherwise only the raised message is compared. A format-2 resource points at its
    // header through soundCmd's param2, here 28.
    struct Case { const char* name; std::vector<uint8_t> bytes; OSErr err; SInt32 offset; std::string error; } cases[] = {
        {"format 1", Format1Prefix().b, noErr, 20, ""},
        {"format 2", Bytes().U16(2).U16(0).U16(2).U16(nullCmd).U16(0).U32(0).U16(soundCmd).U16(0).U32(28).b, noErr, 28, ""},
        {"layer's own", Bytes().Raw({'m', 'i', 'M', 'I', 'R', 'L'}).b, noErr, 2, ""},
        {"format 3", Bytes().U16(3).Zeros(20).b, badFormat, -1, ""},
        {"no buffer command", Bytes().U16(2).U16(0).U16(1).U16(freqCmd).U16(0).U32(60).b, badFormat, -1, ""},
        {"two modifiers", Format1Prefix(2).b, noErr, -1,
         Unimplemented("GetSoundHeaderOffset", "only 1 modifier per 'snd ' is supported")},
        {"other synth", Format1Prefix(1, 3).b, noErr, -1,
         Unimplemented("GetSoundHeaderOffset", "only sampledSynth 'snd ' is supported")},
        {"MACE 6", Format1Prefix(1, 5, initMACE6).b, noErr, -1,
         Unimplemented("GetSoundHeaderOffset", "MACE-6 not supported yet")},
        {"truncated", Bytes().U16(1).U16(1).b, noErr, -1, "Read past end of stream!"},
        {"command count beyond data", Bytes().U16(2).U16(0).U16(5).b, noErr, -1, "Read past end of stream!"},
    };
    for (const Case& c : cases) {
        Handle h = ToHandle(c.bytes);
        // Preset to −1 so that a call which never writes the offset shows up in the comparison.
        SInt32 offset = -1;
        OSErr err = noErr;
        std::string error = ErrorOf([&] { err = GetSoundHeaderOffset(h, &offset); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "(no error)") << c.name;
            EXPECT_EQ(err, c.err) << c.name;
            if (c.err == noErr) {
                EXPECT_EQ(offset, c.offset) << c.name;
            }
        } else {
            EXPECT_EQ(error, c.error) << c.name;
        }
        DisposeHandle(h);
    }
}

TEST_F(SoundManagerTest, SoundInfoOfEachHeaderEncoding)
{
    SoundInfo info;
    // Rate 0x56EE8BA3 is 16.16 fixed point: 0x56EE = 22254 plus 0x8BA3 / 65536 ≈ 0.5455, hence the
    // expected 22254.545.
    std::vector<uint8_t> std8 = StdHeader({1, 2, 3}, 0x56EE8BA3, 62).b;
    GetSoundInfo(reinterpret_cast<const char*>(std8.data()), &info);
    EXPECT_EQ(info.compressionType, AudioFourCC("raw "));
    EXPECT_EQ(info.sampleSize, 8);
    EXPECT_EQ(info.nChannels, 1);
    EXPECT_EQ(info.nFrames, 3);
    EXPECT_EQ(info.compressedLength, 3);
    EXPECT_EQ(info.baseNote, 62);
    EXPECT_NEAR(info.sampleRate, 22254.545, 0.001);
    EXPECT_EQ(info.dataStart, reinterpret_cast<const char*>(std8.data()) + 22);

    // 2 channels × 10 frames × 2 bytes = 40 bytes of data after a 64-byte header.
    std::vector<uint8_t> ext = ExtHeader(2, 10, 16, std::vector<uint8_t>(40)).b;
    GetSoundInfo(reinterpret_cast<const char*>(ext.data()), &info);
    EXPECT_EQ(info.compressionType, AudioFourCC("twos"));
    EXPECT_TRUE(info.bigEndian);
    EXPECT_EQ(info.nChannels, 2);
    EXPECT_EQ(info.compressedLength, 40);
    EXPECT_EQ(info.dataStart, reinterpret_cast<const char*>(ext.data()) + 64);

    std::vector<uint8_t> mace = CmpHeader(1, 50, 0, std::vector<uint8_t>(100)).b;
    GetSoundInfo(reinterpret_cast<const char*>(mace.data()), &info);
    EXPECT_EQ(info.compressionType, AudioFourCC("MAC3"));
    EXPECT_TRUE(info.isCompressed);
    EXPECT_EQ(info.sampleSize, 8);
    EXPECT_EQ(info.compressedLength, 100);
    EXPECT_EQ(info.decompressedLength, 600);

    std::vector<uint8_t> nonZero = StdHeader({1}).b;
    // Byte 3 is the low byte of the leading pointer field, which must be zero in a resource.
    nonZero[3] = 1;
    EXPECT_EQ(ErrorOf([&] { GetSoundInfo(reinterpret_cast<const char*>(nonZero.data()), &info); }),
              Unimplemented("GetSoundInfo", "expected 0 at the beginning of an snd"));
    std::vector<uint8_t> encoding7 = StdHeader({1}).b;
    // Byte 20 is the encoding byte: 22 header bytes minus the encoding and base-note bytes.
    encoding7[20] = 7;
    EXPECT_EQ(ErrorOf([&] { GetSoundInfo(reinterpret_cast<const char*>(encoding7.data()), &info); }),
              Unimplemented("GetSoundInfo", "unsupported snd header encoding 7"));
    // A compressed header naming 'MAC6' is reported as an unknown codec.
    std::vector<uint8_t> mac6 = CmpHeader(1, 1, AudioFourCC("MAC6"), {0, 0}).b;
    EXPECT_EQ(ErrorOf([&] { GetSoundInfo(reinterpret_cast<const char*>(mac6.data()), &info); }),
              "Unknown audio codec: MAC6");
}

TEST_F(SoundManagerTest, DecompressSwapsBigEndianPcmAndDecodesCompressedData)
{
    // extSH 16-bit big-endian stereo → host order.
    Handle h = ToHandle(Format1Prefix().Raw(ExtHeader(2, 2, 16, {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x01, 0x80, 0x00}).b).b);
    SInt32 offset = 0;
    DecompressSndHandle(&h, &offset);
    // The result is the layer's own format, whose six-byte tag is followed by the header at offset
    // 2.
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(std::memcmp(*h, "miMIRL", 6), 0);
    SoundInfo info;
    GetSoundInfo(*h + 2, &info);
    EXPECT_FALSE(info.bigEndian);
    EXPECT_EQ(info.decompressedLength, 8);
    int16_t samples[4];
    std::memcpy(samples, info.dataStart, 8);
    // Big-endian byte pairs become host-order values: FF FE → −2 and 80 00 → −32768.
    EXPECT_EQ(std::vector<int16_t>(samples, samples + 4), (std::vector<int16_t>{0x1234, -2, 1, -32768}));

    // Decompressing the layer's own handle again copies it unchanged.
    std::vector<uint8_t> before(*h, *h + GetHandleSize(h));
    // Handles already in the layer's format are recognised and copied unchanged, so a second call
    // has no effect.
    DecompressSndHandle(&h, &offset);
    std::vector<uint8_t> after(*h, *h + GetHandleSize(h));
    EXPECT_EQ(before, after);
    DisposeHandle(h);

    // µ-law: 'twos', little-endian, 16 bits, one frame per byte.
    h = ToHandle(Format1Prefix().Raw(CmpHeader(1, 4, AudioFourCC("ulaw"), {0x00, 0xFF, 0x80, 0x7F}).b).b);
    // Each µ-law byte expands to one 16-bit sample, so 4 bytes become 4 frames and 8 bytes of data
    // (compressedLength 8 below).
    DecompressSndHandle(&h, &offset);
    GetSoundInfo(*h + 2, &info);
    EXPECT_FALSE(info.isCompressed);
    EXPECT_EQ(info.compressionType, AudioFourCC("twos"));
    EXPECT_EQ(info.sampleSize, 16);
    EXPECT_EQ(info.nFrames, 4);
    EXPECT_EQ(info.compressedLength, 8);
    std::memcpy(samples, info.dataStart, 8);
    // Standard µ-law values: 0x00 and 0x80 are the two extremes of ±32124, and 0xFF and 0x7F both
    // decode to 0.
    EXPECT_EQ(std::vector<int16_t>(samples, samples + 4), (std::vector<int16_t>{-32124, 0, 32124, 0}));
    DisposeHandle(h);
}

TEST_F(SoundManagerTest, DecompressRejectsDamagedResources)
{
    // Runs one decompression on its own handle and returns the raised message, or ErrorOf's text
    // when nothing is raised. The handle is disposed on both paths.
    auto errorFor = [](const std::vector<uint8_t>& bytes) {
        Handle h = ToHandle(bytes);
        SInt32 offset = 0;
        std::string error = ErrorOf([&] { DecompressSndHandle(&h, &offset); });
        DisposeHandle(h);
        return error;
    };
    // Compared at the end, so every failing decompression must free whatever it allocated.
    const SInt32 blocks = GetLiveBlockCount();
    // Data running past the handle, for each header kind.
    std::vector<uint8_t> shortStd = Format1Prefix().Raw(StdHeader(std::vector<uint8_t>(10)).b).b;
    // Dropping the last byte leaves the standard header one sample short of its declared length.
    shortStd.pop_back();
    EXPECT_EQ(errorFor(shortStd), "Read past end of stream!");
    // 1000 stereo 16-bit frames are claimed, but only 2 data bytes follow.
    EXPECT_EQ(errorFor(Format1Prefix().Raw(ExtHeader(2, 1000, 16, {0, 0}).b).b), "Read past end of stream!");
    // A header claiming a huge number of packets fails without reserving room for them.
    EXPECT_EQ(errorFor(Format1Prefix().Raw(CmpHeader(1, 0x10000000, AudioFourCC("ima4"), std::vector<uint8_t>(34)).b).b),
              "Read past end of stream!");
    // A header offset beyond the handle.
    EXPECT_EQ(errorFor(Bytes().U16(2).U16(0).U16(1).U16(bufferCmd).U16(0).U32(5000).b), "Read past end of stream!");
    // Odd big-endian length for 20-bit samples (2 bytes each): 3 frames × 20 bits = 7 bytes.
    EXPECT_EQ(errorFor(Format1Prefix().Raw(ExtHeader(1, 3, 20, std::vector<uint8_t>(7)).b).b),
              "unexpected big-endian raw PCM decompressed length");
    // The layer's own format with inconsistent lengths.
    {
        SoundInfo info{};
        info.nChannels = 1;
        info.sampleSize = 16;
        info.compressedLength = 4;
        info.decompressedLength = 6;
        // The buffer is sized for the layer's header plus the six bytes decompressedLength claims,
        // so only the length mismatch triggers the error.
        std::vector<uint8_t> bytes(70 + 6);
        WriteMirelSoundHeader(reinterpret_cast<char*>(bytes.data()), info);
        EXPECT_EQ(errorFor(bytes), "decompressedLength != compressedLength???");
    }
    // An IMA4 packet with a corrupt header.
    std::vector<uint8_t> badIma(34, 0);
    // Each IMA4 packet here is 34 bytes. Byte 1 feeds the step index, and 0x7F exceeds the
    // decoder's limit of 88.
    badIma[1] = 0x7F;
    EXPECT_EQ(errorFor(Format1Prefix().Raw(CmpHeader(1, 1, AudioFourCC("ima4"), badIma).b).b), "step_index[chan]>88!");
    // Format 9 matches no known layout, so no header and no data start can be found.
    EXPECT_EQ(errorFor(Bytes().U16(9).b), "cannot decompress snd resource without dataStart");
    EXPECT_EQ(GetLiveBlockCount(), blocks);
}

// Every sample a source holds, interleaved, as the mixer reads them.
std::vector<int16_t> SourceSamples(const char* header, bool copy)
{
    cmixer::WavStream source;
    // copy selects between copying the samples into the source and playing them from the header's
    // memory, the two paths the songs and effects take.
    LoadSoundIntoSource(source, header, copy);
    std::vector<int16_t> samples;
    // Samples are read frame by frame and, within each frame, channel by channel, giving the same
    // interleaving as the reference files.
    for (int64_t f = 0; f < source.GetLengthFrames(); f++)
        for (int c = 0; c < source.GetChannelCount(); c++) samples.push_back(source.GetSample(f, c));
    return samples;
}

// Files written by other programs, in every format the game reads, reach the mixer as FFmpeg decodes them, both
// as a song (the loaded file straight into a channel) and as an effect (decoded into a handle first).
TEST_F(SoundManagerTest, ForeignAiffFilesPlayWhatFfmpegDecodes)
{
    const std::vector<std::filesystem::path> files = ForeignAiffFixtures();
    // At least 13 fixtures are required, so an empty or partial fixture folder cannot make the
    // loop pass vacuously.
    ASSERT_GE(files.size(), 13u) << "fixtures missing";
    const SInt32 blocks = GetLiveBlockCount();
    for (const std::filesystem::path& file : files) {
        const std::string name = file.filename().string();
        const std::vector<uint8_t> bytes = ReadBytes(file);
        // The expected samples sit beside each fixture, with the same name and a .s16le extension.
        const std::vector<int16_t> reference = ReadS16le(std::filesystem::path(file).replace_extension(".s16le"));
        ASSERT_FALSE(reference.empty()) << name;

        memstream songStream(bytes.data(), bytes.size());
        Handle song = LoadAIFFAsSndHandle(songStream);
        SInt32 offset = 0;
        ASSERT_EQ(GetSoundHeaderOffset(song, &offset), noErr);
        // CompareWithin1Lsb returns an empty string when every sample is within one unit of the
        // reference.
        EXPECT_EQ(CompareWithin1Lsb(SourceSamples(*song + offset, true), reference), "") << name << " as a song";
        DisposeHandle(song);

        memstream effectStream(bytes.data(), bytes.size());
        Handle effect = LoadAIFFAsSndHandle(effectStream);
        // The effect path first converts the handle to the layer's format, then reads the header
        // at the new offset with copy off.
        DecompressSndHandle(&effect, &offset);
        EXPECT_EQ(CompareWithin1Lsb(SourceSamples(*effect + offset, false), reference), "") << name << " as an effect";
        DisposeHandle(effect);
    }
    // Both paths must dispose everything they loaded.
    EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST_F(SoundManagerTest, VersionAndDefaultOutputVolume)
{
    EXPECT_EQ(SndSoundManagerVersion(), 0x03098000u);
    cmixer::gMixer.SetMasterGain(0.5);
    SInt32 level = 0;
    ASSERT_EQ(GetDefaultOutputVolume(&level), noErr);
    // Master gain 0.5 maps to 0x80 on each side, with 0x100 as unity.
    EXPECT_EQ(level, 0x00800080);
    SetDefaultOutputVolume(0x12340040);
    // The resulting 0.25 equals the low half, 0x40, divided by 256.
    EXPECT_DOUBLE_EQ(cmixer::gMixer.GetMasterGain(), 0.25);
}

// File playback through the real device (SDL's dummy driver) and the layer's reference numbers.
class SndFilePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opens the toolbox layer with the real audio device, so mixing happens on the device
        // callback rather than in the test.
        InitToolboxLayer();
        dir = AudioTestTempDir();
        // FSMakeFSSpec in Open resolves names against this directory id.
        dirID = GetHostVolume().GetDirectoryID(dir);
        ASSERT_EQ(SndNewChannel(&chan, sampledSynth, initStereo, nullptr), noErr);
    }
    void TearDown() override
    {
        // Shutting the layer down must dispose the fixture's channel, leaving a count of zero.
        ShutdownToolboxLayer();
        EXPECT_EQ(GetSndChannelCount(), 0);
        std::filesystem::remove_all(dir);
    }

    SInt16 Open(const char* name, const std::vector<uint8_t>& bytes)
    {
        // Each file is written to disk and then opened read-only through the toolbox. A failed
        // open leaves refNum at −1 and reports the failure as a non-fatal expectation.
        WriteBytes(dir / name, bytes);
        FSSpec spec;
        EXPECT_EQ(FSMakeFSSpec(0, dirID, name, &spec), noErr);
        SInt16 refNum = -1;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &refNum), noErr);
        return refNum;
    }

    std::filesystem::path dir;
    SInt32 dirID = 0;
    SndChannelPtr chan = nullptr;
};

// Atomic because the test polls these values while playback proceeds under the device.
std::atomic<int> gCompletions{0};
std::atomic<SndChannelPtr> gCompletedChannel{nullptr};
void CountCompletion(SndChannelPtr c)
{
    gCompletedChannel = c;
    gCompletions++;
}

TEST_F(SndFilePlayTest, PlaysAnAiffFileAndCallsItsCompletion)
{
    AiffSound sound;
    sound.sampleRate = 44100;
    // 2205 frames at 44100 Hz is 50 ms.
    sound.samples.assign(2205, 3000);  // 50 ms
    SInt16 refNum = Open("Short.aif", WriteAiff(sound, AiffEncoding::IMA4));
    gCompletions = 0;
    ASSERT_EQ(SndStartFilePlay(chan, refNum, 0, 0, nullptr, nullptr, CountCompletion, true), noErr);
    SCStatus status;
    SndChannelStatus(chan, 24, &status);
    EXPECT_TRUE(status.scChannelBusy);
    // The loop waits at most 200 × 10 ms = 2 s and stops as soon as the completion routine has
    // run.
    for (int i = 0; i < 200 && gCompletions == 0; i++) SDL_Delay(10);
    EXPECT_EQ(gCompletions.load(), 1);
    EXPECT_EQ(gCompletedChannel.load(), chan);
    SndChannelStatus(chan, 24, &status);
    EXPECT_FALSE(status.scChannelBusy);
    EXPECT_EQ(FSClose(refNum), noErr);

    // Synchronous play waits for the end.
    refNum = Open("Short2.AIFF", WriteAiff(sound));
    // With async false the call returns only after the sound has finished, so the channel is
    // already stopped.
    ASSERT_EQ(SndStartFilePlay(chan, refNum, 0, 0, nullptr, nullptr, nullptr, false), noErr);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_STOPPED);
    EXPECT_EQ(FSClose(refNum), noErr);
}

TEST_F(SndFilePlayTest, LoopsPausesAndStops)
{
    AiffSound sound;
    sound.sampleRate = 22050;
    // 2000 frames at 22050 Hz last about 91 ms, so a 250 ms wait would outlast a non-looping
    // sound.
    sound.samples.assign(2000, 1000);
    SInt16 refNum = Open("Song.aiff", WriteAiff(sound));
    ASSERT_EQ(SndStartFilePlay(chan, refNum, 0, 0, nullptr, nullptr, nullptr, true), noErr);
    const SndCommand loop{mirelLoopCmd, 1, 0};
    SndDoImmediate(chan, &loop);
    SDL_Delay(250);  // several times the sound's length
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_PLAYING);
    // SndPauseFilePlay toggles, so the first call pauses and the second resumes.
    EXPECT_EQ(SndPauseFilePlay(chan), noErr);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_PAUSED);
    EXPECT_EQ(SndPauseFilePlay(chan), noErr);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_PLAYING);
    EXPECT_EQ(SndStopFilePlay(chan, true), noErr);
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_STOPPED);
    FSClose(refNum);
}

TEST_F(SndFilePlayTest, RefusesWhatItCannotPlay)
{
    AiffSound sound;
    sound.samples.assign(100, 0);
    const std::vector<uint8_t> aiff = WriteAiff(sound);
    // Extensions other than AIFF are refused whatever their case, and so is a name with no
    // extension, even though the contents are valid AIFF.
    for (const char* name : {"Song.mp3", "Song.MP3", "Song.Mp3", "Song.wav", "aiff"}) {
        SInt16 refNum = Open(name, aiff);
        EXPECT_EQ(SndStartFilePlay(chan, refNum, 0, 0, nullptr, nullptr, nullptr, true), badFileFormat) << name;
        FSClose(refNum);
    }
    SInt16 refNum = Open("Song.aifc", aiff);
    int selection = 0;
    // A nonzero resource number, a null channel in synchronous mode, and a selection pointer each
    // return unimpErr. A null channel in asynchronous mode returns badChannel instead.
    EXPECT_EQ(SndStartFilePlay(chan, refNum, 128, 0, nullptr, nullptr, nullptr, true), unimpErr);
    EXPECT_EQ(SndStartFilePlay(nullptr, refNum, 0, 0, nullptr, nullptr, nullptr, true), badChannel);
    EXPECT_EQ(SndStartFilePlay(nullptr, refNum, 0, 0, nullptr, nullptr, nullptr, false), unimpErr);
    EXPECT_EQ(SndStartFilePlay(chan, refNum, 0, 0, nullptr, &selection, nullptr, true), unimpErr);
    FSClose(refNum);

    // The first 30 bytes of a valid file: parsing raises an error, and the channel is left
    // stopped.
    refNum = Open("Broken.aiff", std::vector<uint8_t>(aiff.begin(), aiff.begin() + 30));
    EXPECT_EQ(ErrorOf([&] { SndStartFilePlay(chan, refNum, 0, 0, nullptr, nullptr, nullptr, true); }),
              "Read past end of stream!");
    EXPECT_EQ(GetSndChannelSettings(chan).state, cmixer::CM_STATE_STOPPED);
    FSClose(refNum);
}

}  // namespace
