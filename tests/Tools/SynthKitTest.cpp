// Tests of the synthesiser: determinism, loop preparation, PCM conversion and song lengths.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/SynthKit.h"

using namespace SynthKit;

TEST(SynthKit, SameSeedSameSamples)
{
	Buffer a = NoiseBurst(0.2f, 3000, 300, {0.001f, 0.05f, 0.3f, 0.1f}, 5);
	Buffer b = NoiseBurst(0.2f, 3000, 300, {0.001f, 0.05f, 0.3f, 0.1f}, 5);
	Buffer c = NoiseBurst(0.2f, 3000, 300, {0.001f, 0.05f, 0.3f, 0.1f}, 6);
	EXPECT_EQ(a, b);
	EXPECT_NE(a, c);
}

TEST(SynthKit, MakeLoopableFoldsTheTailIntoTheHead)
{
	Buffer b(1000);
	for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<float>(i);
	MakeLoopable(b, 100.0f / kSampleRate);
	ASSERT_EQ(b.size(), 900u);
	// The first sample is all tail (continuing from the last one kept), later ones all head.
	EXPECT_FLOAT_EQ(b[0], 900.0f);
	EXPECT_NEAR(b[99], 99.0f * std::sqrt(0.99f) + 999.0f * std::sqrt(0.01f), 1e-2f);
	EXPECT_FLOAT_EQ(b[100], 100.0f);
}

TEST(SynthKit, Pcm16ConversionLimitsSoftlyAndNeverWraps)
{
	std::vector<int16_t> pcm = ToPcm16({0.0f, 0.5f, -0.5f, 1.0f, 5.0f, -5.0f, 0.95f});
	EXPECT_EQ(pcm[0], 0);
	EXPECT_EQ(pcm[1], 16384);
	EXPECT_EQ(pcm[2], -16384);
	EXPECT_GT(pcm[3], 30000);
	EXPECT_GE(pcm[4], pcm[3]);
	EXPECT_LE(pcm[5], -pcm[3]);
	EXPECT_GT(pcm[6], 29490);  // above the knee, still rising
}

TEST(SynthKit, LoopingSongIsExactlyItsBarsAndWrapsNotes)
{
	Song s;
	s.tempo = 120;
	s.lengthBeats = 8;
	s.loops = true;
	// A long note at the end rings into the start of the loop.
	s.notes.push_back({7.5f, 2.0f, 60, 1.0f, Instrument::Pad});
	Buffer b = RenderSong(s, 1);
	ASSERT_EQ(b.size(), static_cast<size_t>(4.0f * kSampleRate));
	float startEnergy = 0;
	for (size_t i = 0; i < 2000; i++) startEnergy += std::fabs(b[i]);
	EXPECT_GT(startEnergy, 1.0f);

	Song once = s;
	once.loops = false;
	Buffer c = RenderSong(once, 1);
	EXPECT_GT(c.size(), b.size());
	float quietStart = 0;
	for (size_t i = 0; i < 2000; i++) quietStart += std::fabs(c[i]);
	EXPECT_LT(quietStart, 1e-3f);
}

TEST(SynthKit, EnvelopeShape)
{
	Adsr env{0.1f, 0.1f, 0.5f, 0.2f};
	EXPECT_FLOAT_EQ(env.At(0.05f, 1.0f), 0.5f);
	EXPECT_FLOAT_EQ(env.At(0.1f, 1.0f), 1.0f);
	EXPECT_FLOAT_EQ(env.At(0.5f, 1.0f), 0.5f);
	EXPECT_NEAR(env.At(1.1f, 1.0f), 0.25f, 1e-5f);
	EXPECT_FLOAT_EQ(env.At(1.3f, 1.0f), 0.0f);
	EXPECT_FLOAT_EQ(env.At(-1.0f, 1.0f), 0.0f);
}
