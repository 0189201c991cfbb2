// Tests of the MACE 3:1, IMA4 and G.711 decoders: hand-computed vectors, size checks, and whole files against sox.
#include "Audio/AudioFourCC.h"
#include "Audio/Codecs.h"
#include "lib/AiffWriter.h"

#include "AudioTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Mirel;

namespace {

std::vector<int16_t> DecodeAll(Codec& codec, int channels, const std::vector<uint8_t>& input, size_t outputSamples)
{
    std::vector<uint8_t> out(outputSamples * 2);
    codec.Decode(channels, input, out);
    std::vector<int16_t> samples(outputSamples);
    std::memcpy(samples.data(), out.data(), out.size());
    return samples;
}

TEST(CodecsTest, MakeCodecPicksByTypeAndNamesUnknownTypes)
{
    struct Case { uint32_t type; int spp, bpp, bits; } cases[] = {
        {AudioFourCC("MAC3"), 6, 2, 8}, {0, 6, 2, 8}, {AudioFourCC("ima4"), 64, 34, 16},
        {AudioFourCC("ulaw"), 1, 1, 8}, {AudioFourCC("alaw"), 1, 1, 8},
    };
    for (const Case& c : cases) {
        auto codec = MakeCodec(c.type);
        EXPECT_EQ(codec->SamplesPerPacket(), c.spp);
        EXPECT_EQ(codec->BytesPerPacket(), c.bpp);
        EXPECT_EQ(codec->DecodedBitDepth(), c.bits);
    }
    EXPECT_EQ(ErrorOf([] { MakeCodec(AudioFourCC("MAC6")); }), "Unknown audio codec: MAC6");
    EXPECT_EQ(ErrorOf([] { MakeCodec(AudioFourCC("raw ")); }), "Unknown audio codec: raw?");
    EXPECT_EQ(ErrorOf([] { MakeCodec(0x2123007Fu); }), "Unknown audio codec: !#??");
    EXPECT_EQ(ErrorOf([] { xlaw bad(AudioFourCC("ima4")); }), "unknown xlaw fourCC");
}

TEST(CodecsTest, G711ExpandsStandardValues)
{
    EXPECT_EQ(DecodeULaw(0x00), -32124);
    EXPECT_EQ(DecodeULaw(0xFF), 0);
    EXPECT_EQ(DecodeULaw(0x80), 32124);
    EXPECT_EQ(DecodeULaw(0x7F), 0);
    EXPECT_EQ(DecodeALaw(0xD5), 8);
    EXPECT_EQ(DecodeALaw(0x55), -8);
    EXPECT_EQ(DecodeALaw(0xAA), 32256);
    EXPECT_EQ(DecodeALaw(0x2A), -32256);

    auto ulaw = MakeCodec(AudioFourCC("ulaw"));
    EXPECT_EQ(DecodeAll(*ulaw, 2, {0x00, 0xFF, 0x80}, 3), (std::vector<int16_t>{-32124, 0, 32124}));
    std::vector<uint8_t> out(5);
    EXPECT_EQ(ErrorOf([&] { ulaw->Decode(1, std::vector<uint8_t>{1, 2, 3}, out); }),
              "ulaw: incorrect input/output buffer sizes");
    auto alaw = MakeCodec(AudioFourCC("alaw"));
    EXPECT_EQ(ErrorOf([&] { alaw->Decode(1, std::vector<uint8_t>{1, 2, 3}, out); }),
              "ulaw: incorrect input/output buffer sizes");

    // Encoder and decoder of the writer and the game agree within the companding step.
    for (int s = -32768; s <= 32767; s += 97) {
        EXPECT_NEAR(DecodeULaw(EncodeULaw(int16_t(s))), s, std::max(8.0, std::abs(s) / 16.0)) << s;
        EXPECT_NEAR(DecodeALaw(EncodeALaw(int16_t(s))), s, std::max(16.0, std::abs(s) / 16.0)) << s;
    }
}

std::vector<uint8_t> ImaPacket(int header, std::initializer_list<uint8_t> data)
{
    std::vector<uint8_t> p(34, 0);
    p[0] = uint8_t(header >> 8);
    p[1] = uint8_t(header);
    size_t i = 2;
    for (uint8_t d : data) p[i++] = d;
    return p;
}

TEST(CodecsTest, Ima4DecodesHandComputedPacket)
{
    IMA4 codec;
    // Code 7 then code 0 from predictor 0 / index 0, then zeros walking the index back down.
    std::vector<int16_t> out = DecodeAll(codec, 1, ImaPacket(0x0000, {0x07}), 64);
    const std::vector<int16_t> head = {11, 13, 14, 15, 16, 17, 18, 19, 20, 20, 20};
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 11), head);
    EXPECT_EQ(out[63], 20);

    // Negative code 15 from a header predictor of 0x0100 with index 10 (step 19): diff 2 + 19 + 9 + 4 = 34.
    out = DecodeAll(codec, 1, ImaPacket(0x010A, {0x0F}), 64);
    EXPECT_EQ(out[0], 256 - 34);
}

TEST(CodecsTest, Ima4IgnoresAHeaderThatRepeatsTheRunningState)
{
    IMA4 codec;
    std::vector<uint8_t> two = ImaPacket(0x0000, {0x07});
    std::vector<uint8_t> second = ImaPacket(0x0000, {});  // predictor 20 rounds to header 0, index 0: same state
    two.insert(two.end(), second.begin(), second.end());
    std::vector<int16_t> out = DecodeAll(codec, 1, two, 128);
    EXPECT_EQ(out[64], 20);  // carried on from 20 rather than restarting at 0
    EXPECT_EQ(out[127], 20);

    std::vector<uint8_t> reset = ImaPacket(0x0000, {0x07});
    std::vector<uint8_t> other = ImaPacket(0x0005, {});  // different index: header wins
    reset.insert(reset.end(), other.begin(), other.end());
    out = DecodeAll(codec, 1, reset, 128);
    EXPECT_EQ(out[64], 1);  // step 12 at index 5 → diff 1 from predictor 0
}

TEST(CodecsTest, Ima4InterleavesChannelsAndChecksSizes)
{
    IMA4 codec;
    std::vector<uint8_t> stereo = ImaPacket(0x0000, {0x07});
    std::vector<uint8_t> right = ImaPacket(0x0100, {});
    stereo.insert(stereo.end(), right.begin(), right.end());
    std::vector<int16_t> out = DecodeAll(codec, 2, stereo, 128);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], 256);
    EXPECT_EQ(out[2], 13);
    EXPECT_EQ(out[3], 256);

    std::vector<uint8_t> buffer(256);
    EXPECT_EQ(ErrorOf([&] { codec.Decode(1, std::vector<uint8_t>(35), buffer); }), "odd input buffer size");
    EXPECT_EQ(ErrorOf([&] { codec.Decode(1, std::vector<uint8_t>(68), buffer); }), "(no error)");
    EXPECT_EQ(ErrorOf([&] { codec.Decode(2, std::vector<uint8_t>(68), std::span(buffer).first(128)); }),
              "incorrect output size");
    EXPECT_EQ(ErrorOf([&] { codec.Decode(1, ImaPacket(0x0059, {}), std::span(buffer).first(128)); }),
              "step_index[chan]>88!");
    EXPECT_EQ(ErrorOf([&] { codec.Decode(0, std::vector<uint8_t>(68), buffer); }), "invalid channel count");
}

TEST(CodecsTest, MaceDecodesHandComputedSamples)
{
    MACE codec;
    // 0x63: codes 3 (set 1, row 0: 330), 0 (set 2, row 13: 114), 3 (set 1, row 12: 557).
    std::vector<int16_t> out = DecodeAll(codec, 1, {0x63, 0x00}, 6);
    EXPECT_EQ(out[0], 257);
    EXPECT_EQ(out[1], 257);
    EXPECT_EQ(out[2], 771);
    // 0x04: code 4 reads −1 − 330.
    out = DecodeAll(codec, 1, {0x04, 0x00}, 6);
    EXPECT_EQ(out[0], -258);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], -1);

    // Stereo: channel c reads bytes 2c and 2c + 1 of every 4-byte frame and writes every second sample.
    out = DecodeAll(codec, 2, {0x63, 0x00, 0x04, 0x00}, 12);
    EXPECT_EQ(out[0], 257);
    EXPECT_EQ(out[1], -258);
    EXPECT_EQ(out[4], 771);
}

TEST(CodecsTest, MaceOutputHasEqualBytesAndChecksSizes)
{
    MACE codec;
    std::vector<uint8_t> noise(600);
    uint32_t x = 12345;
    for (uint8_t& b : noise) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    std::vector<int16_t> out = DecodeAll(codec, 2, noise, 1800);
    bool loud = false;
    for (int16_t s : out) {
        const uint16_t u = uint16_t(s);
        ASSERT_EQ(u >> 8, u & 0xFF);
        loud |= std::abs(int(s)) > 10000;
    }
    EXPECT_TRUE(loud);

    std::vector<uint8_t> buffer(12);
    EXPECT_EQ(ErrorOf([&] { codec.Decode(2, std::vector<uint8_t>(2), buffer); }), "odd input buffer size");
    EXPECT_EQ(ErrorOf([&] { codec.Decode(1, std::vector<uint8_t>(2), std::span(buffer).first(10)); }),
              "incorrect output size");
}

// Whole files: sox decodes what the writer encoded, and the game's decoders must agree sample for sample.
TEST(CodecsTest, WholeFilesAgreeWithSox)
{
    if (!SoxAvailable()) GTEST_SKIP() << "sox is not installed";
    AiffSound sound;
    sound.channelCount = 2;
    sound.sampleRate = 22050;
    for (int i = 0; i < 3000; i++) {
        sound.samples.push_back(int16_t(12000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.77)));
        sound.samples.push_back(int16_t(9000 * std::sin(i * 0.011)));
    }
    struct Case { AiffEncoding encoding; const char* type; uint32_t fourCC; } cases[] = {
        {AiffEncoding::ULaw, "ulaw", AudioFourCC("ulaw")}, {AiffEncoding::ALaw, "alaw", AudioFourCC("alaw")},
        {AiffEncoding::IMA4, "ima4", AudioFourCC("ima4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<uint8_t> file = WriteAiff(sound, c.encoding);
        std::vector<int16_t> reference = SoxDecode(file, "aiff", "sndfile");
        ASSERT_FALSE(reference.empty());

        std::vector<uint8_t> payload;
        if (c.encoding == AiffEncoding::IMA4) {
            payload = EncodeIMA4(sound.samples, 2);
        } else {
            for (int16_t s : sound.samples) payload.push_back(c.encoding == AiffEncoding::ULaw ? EncodeULaw(s) : EncodeALaw(s));
        }
        auto codec = MakeCodec(c.fourCC);
        std::vector<int16_t> ours;
        if (c.encoding == AiffEncoding::IMA4) {
            // sox resynchronises on every packet header, while the game's decoder keeps its running state when the
            // header is within one rounding step of it. Decoding one frame of packets per call (each call starts
            // from a zero state, so the header always wins) makes the two comparable sample for sample.
            for (size_t at = 0; at < payload.size(); at += 68) {
                std::vector<uint8_t> frame(payload.begin() + long(at), payload.begin() + long(at + 68));
                std::vector<int16_t> part = DecodeAll(*codec, 2, frame, 128);
                ours.insert(ours.end(), part.begin(), part.end());
            }
        } else {
            ours = DecodeAll(*codec, 2, payload, payload.size());
        }
        ASSERT_EQ(ours.size(), reference.size());
        EXPECT_EQ(ours, reference);
    }
}

// Whole buffers against FFmpeg's decoders (reference output stored as fixtures; sox has no MACE decoder and
// resynchronises IMA4 on every header). The inputs are regenerated here exactly as the fixtures were made:
// 600 pseudo-random MACE bytes (2 channels), and the writer's IMA4 encoding of a two-channel test signal.
std::vector<int16_t> ReadFixture(const char* name)
{
    std::vector<uint8_t> bytes = ReadBytes(std::filesystem::path(VERDIL_SOURCE_DIR) / "tests/fixtures/audio" / name);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

TEST(CodecsTest, WholeBuffersAgreeWithFfmpegFixtures)
{
    std::vector<uint8_t> mace(600);
    uint32_t x = 2024;
    for (uint8_t& b : mace) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    MACE maceCodec;
    const std::vector<int16_t> maceReference = ReadFixture("mace3_stereo_ffmpeg.s16le");
    ASSERT_EQ(maceReference.size(), 1800u);
    EXPECT_EQ(DecodeAll(maceCodec, 2, mace, 1800), maceReference);

    std::vector<int16_t> signal;
    for (int i = 0; i < 1000; i++) {
        signal.push_back(int16_t(12000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.77)));
        signal.push_back(int16_t(9000 * std::sin(i * 0.011)));
    }
    IMA4 imaCodec;
    const std::vector<int16_t> imaReference = ReadFixture("ima4_stereo_ffmpeg.s16le");
    ASSERT_EQ(imaReference.size(), 2048u);
    EXPECT_EQ(DecodeAll(imaCodec, 2, EncodeIMA4(signal, 2), 2048), imaReference);
}

}  // namespace
