// Audio benchmarks: mixing many sources at 44.1 kHz stereo, and decoding each codec.
//
// BM_Mix32Sources renders one second of audio per iteration; its "core_fraction" counter is the CPU time that one
// second of output costs, as a fraction of one core (0.01 = 1 % of a core).
//
// BM_Mix32GameVoices is the budget check: 32 voices like the game's effects (22050 Hz big-endian 16-bit and 8-bit
// mono sounds, each at its own pitch and pan, interpolated, a third of them looping and the rest restarted as
// they end) mixed in device-sized buffers; "core_percent" is the mixing time over the real-time length of the
// audio mixed, in percent of one core. It fails above 2 %.
#include "Audio/AudioFourCC.h"
#include "Audio/Codecs.h"
#include "Audio/Mixer.h"
#include "lib/AiffWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int OUTPUT_RATE = 44100;
constexpr int CALLBACK_FRAMES = 1024;  // the device's buffer size

std::vector<int16_t> Noise(size_t count, uint32_t seed)
{
    std::vector<int16_t> samples(count);
    for (int16_t& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(seed >> 16);
    }
    return samples;
}

void BM_Mix32Sources(benchmark::State& state)
{
    const int sources = int(state.range(0));
    const bool resample = state.range(1) != 0;
    cmixer::gMixer.Init(OUTPUT_RATE);
    std::vector<std::unique_ptr<cmixer::WavStream>> streams;
    const std::vector<int16_t> pcm = Noise(2 * 22050, 7);
    for (int i = 0; i < sources; i++) {
        auto s = std::make_unique<cmixer::WavStream>();
        uint8_t* buffer = s->GetBuffer(pcm.size() * 2);
        std::memcpy(buffer, pcm.data(), pcm.size() * 2);
        // Half mono, half stereo; resampled sources at 22050 Hz with varying pitch, like the game's effects.
        const int channels = 1 + (i & 1);
        s->Init(resample ? 22050 : OUTPUT_RATE, 16, channels, false, buffer, pcm.size() * 2);
        if (resample) s->SetPitch(0.8 + 0.02 * i);
        s->SetInterpolation(true);
        s->SetLoop(true);
        s->SetGain(0.3);
        s->SetPan((i % 5 - 2) * 0.4);
        s->Play();
        streams.push_back(std::move(s));
    }
    std::vector<int16_t> out(CALLBACK_FRAMES * 2);
    for (auto _ : state) {
        for (int frames = 0; frames < OUTPUT_RATE; frames += CALLBACK_FRAMES) {
            cmixer::gMixer.Process(out.data(), CALLBACK_FRAMES * 2);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["core_fraction"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                         benchmark::Counter::kInvert);
    for (auto& s : streams) s->RemoveFromMixer();
    streams.clear();
    cmixer::gMixer.Shutdown();
}
BENCHMARK(BM_Mix32Sources)->Args({32, 1})->Args({32, 0})->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_Mix32GameVoices(benchmark::State& state)
{
    constexpr int VOICES = 32;
    constexpr double BUDGET_PERCENT = 2.0;
    cmixer::gMixer.Init(OUTPUT_RATE);
    // Half a second of sound each: big-endian 16-bit (the effects' usual form) and unsigned 8-bit.
    const std::vector<int16_t> noise = Noise(11025, 11);
    std::vector<uint8_t> pcm16(noise.size() * 2), pcm8(noise.size());
    for (size_t i = 0; i < noise.size(); i++) {
        pcm16[2 * i] = uint8_t(uint16_t(noise[i]) >> 8);
        pcm16[2 * i + 1] = uint8_t(noise[i]);
        pcm8[i] = uint8_t((noise[i] >> 8) + 128);
    }
    std::vector<std::unique_ptr<cmixer::WavStream>> voices;
    for (int i = 0; i < VOICES; i++) {
        auto v = std::make_unique<cmixer::WavStream>();
        if (i % 4 == 3)
            v->Init(22050, 8, 1, false, pcm8.data(), pcm8.size());
        else
            v->Init(22050, 16, 1, true, pcm16.data(), pcm16.size());
        v->SetPitch(0.7 + 0.025 * i);
        v->SetInterpolation(true);
        v->SetLoop(i % 3 == 0);
        v->SetGain(0.2 + 0.02 * i);
        v->SetPan((i % 7 - 3) / 3.0);
        v->Play();
        voices.push_back(std::move(v));
    }
    std::vector<int16_t> out(CALLBACK_FRAMES * 2);
    double cpuSeconds = 0;
    int64_t framesMixed = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        for (int frames = 0; frames < OUTPUT_RATE; frames += CALLBACK_FRAMES) {
            cmixer::gMixer.Process(out.data(), CALLBACK_FRAMES * 2);
            benchmark::DoNotOptimize(out.data());
            // The game starts its effects again as they end: all 32 voices keep playing.
            for (auto& v : voices)
                if (v->GetState() != cmixer::CM_STATE_PLAYING)
                    v->Play();
            framesMixed += CALLBACK_FRAMES;
        }
        cpuSeconds += ThreadCpuSeconds() - start;
    }
    const int active = cmixer::gMixer.GetActiveCount();
    for (auto& v : voices) v->RemoveFromMixer();
    voices.clear();
    cmixer::gMixer.Shutdown();

    const double percent = framesMixed ? 100.0 * cpuSeconds / (double(framesMixed) / OUTPUT_RATE) : 0;
    state.counters["core_percent"] = percent;
    state.counters["voices"] = active;
    static char message[128];
    if (active != VOICES) {
        std::snprintf(message, sizeof(message), "only %d of %d voices were playing", active, VOICES);
        state.SkipWithError(message);
    } else if (percent > BUDGET_PERCENT) {
        std::snprintf(message, sizeof(message), "mixing 32 voices took %.2f %% of a core (budget %.0f %%)", percent,
            BUDGET_PERCENT);
        state.SkipWithError(message);
    }
}
BENCHMARK(BM_Mix32GameVoices)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state, const char* type)
{
    const uint32_t fourCC = uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                            uint32_t(uint8_t(type[2])) << 8 | uint32_t(uint8_t(type[3]));
    auto codec = Mirel::MakeCodec(fourCC);
    constexpr int CHANNELS = 2;
    const size_t packets = 4096;
    std::vector<uint8_t> input;
    if (fourCC == Mirel::AudioFourCC("ima4")) {
        std::vector<int16_t> pcm(packets * 64 * CHANNELS);
        for (size_t i = 0; i < pcm.size(); i++) pcm[i] = int16_t(12000 * std::sin(double(i) * 0.01));
        input = EncodeIMA4(pcm, CHANNELS);
    } else {
        std::vector<int16_t> noise = Noise(packets * size_t(codec->BytesPerPacket()) * CHANNELS / 2, 3);
        input.resize(noise.size() * 2);
        std::memcpy(input.data(), noise.data(), input.size());
    }
    const size_t samples = input.size() / size_t(codec->BytesPerPacket()) * size_t(codec->SamplesPerPacket());
    std::vector<uint8_t> output(samples * 2);
    for (auto _ : state) {
        codec->Decode(CHANNELS, input, output);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples));
}
BENCHMARK_CAPTURE(BM_Decode, MACE, "MAC3");
BENCHMARK_CAPTURE(BM_Decode, IMA4, "ima4");
BENCHMARK_CAPTURE(BM_Decode, ulaw, "ulaw");
BENCHMARK_CAPTURE(BM_Decode, alaw, "alaw");

}  // namespace
