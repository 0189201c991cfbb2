// Decoders for the compressed sound data of 'snd ' resources and AIFF-C files: MACE 3:1, Apple IMA4 and G.711.
//
// A codec decodes a whole buffer at once into signed 16-bit host-order samples interleaved by channel; its state
// starts from zero on every call. Packets are per channel, and a frame of packets holds one packet of each channel
// in channel order, so: compressed bytes = BytesPerPacket × channels × packets and
// decoded bytes = SamplesPerPacket × channels × packets × 2.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace Mirel {

class Codec {
public:
    virtual ~Codec() = default;
    virtual int SamplesPerPacket() const = 0;
    virtual int BytesPerPacket() const = 0;
    // The sample size a compressed sound header states for this codec. It says nothing about the layout of
    // Decode's output, which is always 16-bit: size decoded data from SamplesPerPacket alone.
    virtual int DecodedBitDepth() const = 0;
    // `output` must be exactly the decoded size for `input`; a mismatch throws and nothing is written.
    virtual void Decode(int channelCount, std::span<const uint8_t> input, std::span<uint8_t> output) = 0;
};

// MACE 3:1 ('MAC3', also compression type 0 in sound headers).
class MACE : public Codec {
public:
    int SamplesPerPacket() const override { return 6; }
    int BytesPerPacket() const override { return 2; }
    int DecodedBitDepth() const override { return 8; }
    void Decode(int channelCount, std::span<const uint8_t> input, std::span<uint8_t> output) override;
};

// Apple IMA4: IMA ADPCM in 34-byte packets of 64 samples with a predictor/step-index header.
class IMA4 : public Codec {
public:
    int SamplesPerPacket() const override { return 64; }
    int BytesPerPacket() const override { return 34; }
    int DecodedBitDepth() const override { return 16; }
    void Decode(int channelCount, std::span<const uint8_t> input, std::span<uint8_t> output) override;
};

// ITU-T G.711 µ-law ('ulaw') or A-law ('alaw'), one byte per sample.
class xlaw : public Codec {
public:
    explicit xlaw(uint32_t fourCC);
    int SamplesPerPacket() const override { return 1; }
    int BytesPerPacket() const override { return 1; }
    int DecodedBitDepth() const override { return 8; }
    void Decode(int channelCount, std::span<const uint8_t> input, std::span<uint8_t> output) override;

private:
    const int16_t* table;  // expansion of bytes 0 … 127; byte b ≥ 128 decodes to −table[b − 128]
};

// Builds the decoder for a compression type; throws std::runtime_error "Unknown audio codec: XXXX" otherwise.
std::unique_ptr<Codec> MakeCodec(uint32_t compressionType);

// The G.711 expansions (for tests and the writer's round trips).
int16_t DecodeULaw(uint8_t byte);
int16_t DecodeALaw(uint8_t byte);

}  // namespace Mirel
