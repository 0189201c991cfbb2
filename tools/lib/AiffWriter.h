// AIFF and AIFF-C writer for the content generator and the audio tests.
//
// Usage (a one-second 440 Hz mono tone at 22050 Hz that loops over its second half):
//
//     AiffSound sound;
//     sound.channelCount = 1;
//     sound.sampleRate = 22050;
//     for (int i = 0; i < 22050; i++) sound.samples.push_back(int16_t(8000 * std::sin(i * 2 * M_PI * 440 / 22050)));
//     sound.sustainLoop = AiffLoop{11025, 22050};       // frames [begin, end); omit for a one-shot sound
//     WriteAiffFile("Data/Audio/Main.sounds/Jump.aiff", sound);             // plain AIFF, 16-bit big-endian
//     WriteAiffFile("x.aiff", sound, AiffEncoding::IMA4);                   // AIFF-C 'ima4'
//
// `samples` are 16-bit, interleaved by channel (L R L R … for stereo). Encodings:
//   PCM16  plain AIFF ("AIFF" form, 16-bit big-endian)         PCM8   plain AIFF, 8-bit signed
//   Twos   AIFF-C 'twos' (16-bit big-endian)                   Sowt   AIFF-C 'sowt' (16-bit little-endian)
//   ULaw   AIFF-C 'ulaw' (G.711 µ-law, 1 byte per sample)      ALaw   AIFF-C 'alaw' (G.711 A-law)
//   IMA4   AIFF-C 'ima4' (Apple IMA4; the frame count in COMM counts 64-sample packets, the sound is padded with
//          silence to a whole packet)
// A sustain loop or a base note other than 60 adds MARK (marker IDs 1 and 2) and INST chunks (play mode 1).
// `WriteAiffCompressed` wraps an already encoded payload of any compression type (MACE data, fixtures of
// broken files). All multi-byte values are big-endian; odd-sized chunks get a pad byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct AiffLoop {
    uint32_t beginFrame = 0;
    uint32_t endFrame = 0;
};

struct AiffSound {
    int channelCount = 1;
    double sampleRate = 22050.0;
    std::vector<int16_t> samples;          // interleaved by channel
    int baseNote = 60;                     // MIDI note at which the sound plays at its recorded rate
    std::optional<AiffLoop> sustainLoop;   // frames; INST play mode 1 (forward loop)
};

enum class AiffEncoding { PCM16, PCM8, Twos, Sowt, ULaw, ALaw, IMA4 };

// The whole file as bytes. Throws std::invalid_argument for a channel count below 1 or samples that do not fill
// whole frames.
std::vector<uint8_t> WriteAiff(const AiffSound& sound, AiffEncoding encoding = AiffEncoding::PCM16);

// Writes the file, creating missing parent folders; throws std::runtime_error when it cannot be written.
void WriteAiffFile(const std::filesystem::path& path, const AiffSound& sound,
                   AiffEncoding encoding = AiffEncoding::PCM16);

// An AIFF-C file around a pre-encoded payload: COMM says `channelCount`, `frameCount` (packets for packet codecs),
// `sampleSize` and `compressionType` (four characters, e.g. "MAC3"); SSND holds `payload` as it is.
std::vector<uint8_t> WriteAiffCompressed(int channelCount, uint32_t frameCount, int sampleSize, double sampleRate,
                                         const std::string& compressionType, std::span<const uint8_t> payload,
                                         int baseNote = 60, std::optional<AiffLoop> sustainLoop = std::nullopt);

// Encoders (G.711 and Apple IMA4) and the 80-bit extended float of COMM.
uint8_t EncodeULaw(int16_t sample);
uint8_t EncodeALaw(int16_t sample);
// Interleaved samples → Apple IMA4 packets (34 bytes per channel per 64 frames), padded to whole packets.
std::vector<uint8_t> EncodeIMA4(std::span<const int16_t> samples, int channelCount);
void EncodeExtended80(double value, uint8_t out[10]);
