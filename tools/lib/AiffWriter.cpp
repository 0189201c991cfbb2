// AIFF and AIFF-C writer: PCM, G.711 and Apple IMA4 encodings, sustain-loop markers and instrument chunk.
#include "lib/AiffWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// Written as the whole content of the FVER chunk, which Assemble emits only for AIFF-C output.
constexpr uint32_t AIFC_VERSION_1 = 0xA2805140;
// Each packet holds 64 samples of one channel in 34 bytes: a 2-byte header and then 64 four-bit
// codes packed two per byte.
constexpr int IMA4_PACKET_SAMPLES = 64;
constexpr int IMA4_PACKET_BYTES = 34;
// The step index is clamped to 0..IMA_MAX_INDEX after every sample, so every kImaSteps lookup
// stays in range.
constexpr int IMA_MAX_INDEX = 88;

constexpr int16_t kImaSteps[IMA_MAX_INDEX + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code, sign bit included; the value is added to the channel's step
// index before the clamp.
constexpr int8_t kImaIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Builds big-endian byte sequences; chunks are built in their own writer and then appended, so
// their sizes are known before they are written.
class ByteWriter {
public:
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    // Takes a 32-bit value but writes only its low 16 bits, high byte first.
    void U16(uint32_t v) { U8(uint8_t(v >> 8)); U8(uint8_t(v)); }
    void U32(uint32_t v) { U16(v >> 16); U16(v & 0xFFFF); }
    // Names shorter than four characters are padded with spaces, and longer ones are cut to four.
    void Tag(const std::string& tag) { for (int i = 0; i < 4; i++) U8(i < int(tag.size()) ? uint8_t(tag[size_t(i)]) : ' '); }
    void Bytes(std::span<const uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    // For example, "beg loop" is written as a length byte, 8 text bytes and one zero byte, 10
    // bytes in all.
    void PascalString(const std::string& s)  // padded so that length byte + text is even
    {
        const size_t n = std::min<size_t>(s.size(), 255);
        U8(uint8_t(n));
        bytes.insert(bytes.end(), s.begin(), s.begin() + long(n));
        if ((n + 1) % 2) U8(0);
    }
    // Appends a chunk: ID, size, content, pad byte when the size is odd.
    void Chunk(const std::string& id, const std::vector<uint8_t>& content)
    {
        Tag(id);
        // The size field counts only the content; the pad byte added below is not included in it.
        U32(uint32_t(content.size()));
        Bytes(content);
        if (content.size() % 2) U8(0);
    }
};

// Defaults describe plain 16-bit mono AIFF at 22050 Hz with base note 60 and no loop; WriteAiff
// and WriteAiffCompressed overwrite what they need.
struct FileLayout {
    bool compressedForm = false;
    std::string compressionType = "NONE";
    std::string compressionName = "not compressed";
    int channelCount = 1;
    uint32_t frameCount = 0;
    int sampleSize = 16;
    double sampleRate = 22050;
    int baseNote = 60;
    std::optional<AiffLoop> sustainLoop;
};

// Chunk order is FVER (AIFF-C only), COMM, then MARK and INST when present, and SSND last, all
// wrapped in one FORM chunk.
std::vector<uint8_t> Assemble(const FileLayout& layout, std::span<const uint8_t> payload)
{
    ByteWriter file;

    if (layout.compressedForm) {
        ByteWriter fver;
        fver.U32(AIFC_VERSION_1);
        file.Chunk("FVER", fver.bytes);
    }

    ByteWriter comm;
    comm.U16(uint32_t(layout.channelCount));
    comm.U32(layout.frameCount);
    comm.U16(uint32_t(layout.sampleSize));
    uint8_t rate[10];
    EncodeExtended80(layout.sampleRate, rate);
    comm.Bytes(rate);
    // Only AIFF-C's COMM carries the compression tag and name; plain AIFF stops after the sample
    // rate.
    if (layout.compressedForm) {
        comm.Tag(layout.compressionType);
        comm.PascalString(layout.compressionName);
    }
    file.Chunk("COMM", comm.bytes);

    // INST is written whenever there is a loop or a base note other than 60; MARK only when there
    // is a loop, because INST points to its markers.
    if (layout.sustainLoop || layout.baseNote != 60) {
        if (layout.sustainLoop) {
            ByteWriter mark;
            // Two markers: ID 1 at the loop start and ID 2 at the loop end, which the INST chunk
            // refers to by these IDs.
            mark.U16(2);
            mark.U16(1);
            mark.U32(layout.sustainLoop->beginFrame);
            mark.PascalString("beg loop");
            mark.U16(2);
            mark.U32(layout.sustainLoop->endFrame);
            mark.PascalString("end loop");
            file.Chunk("MARK", mark.bytes);
        }
        ByteWriter inst;
        // The note goes through int8_t, so a value above 127 ends up as that value minus 256 in
        // the byte.
        inst.U8(uint8_t(int8_t(layout.baseNote)));
        inst.U8(0);     // detune
        inst.U8(0);     // low note
        inst.U8(127);   // high note
        inst.U8(1);     // low velocity
        inst.U8(127);   // high velocity
        inst.U16(0);    // gain
        // Sustain loop: play mode 1 with begin marker 1 and end marker 2; all three are 0 when
        // there is no loop.
        inst.U16(layout.sustainLoop ? 1 : 0);
        inst.U16(layout.sustainLoop ? 1 : 0);
        inst.U16(layout.sustainLoop ? 2 : 0);
        inst.U16(0);    // release loop: none
        inst.U16(0);
        inst.U16(0);
        file.Chunk("INST", inst.bytes);
    }

    ByteWriter ssnd;
    ssnd.U32(0);  // offset
    ssnd.U32(0);  // block size
    ssnd.Bytes(payload);
    file.Chunk("SSND", ssnd.bytes);

    ByteWriter form;
    form.Tag("FORM");
    // The extra 4 counts the form type tag that follows, which sits inside the FORM size along
    // with every chunk.
    form.U32(uint32_t(file.bytes.size() + 4));
    form.Tag(layout.compressedForm ? "AIFC" : "AIFF");
    form.Bytes(file.bytes);
    return std::move(form.bytes);
}

// Empty samples pass this check and give a frame count of 0.
void CheckSound(const AiffSound& sound)
{
    if (sound.channelCount < 1) throw std::invalid_argument("AIFF writer: channel count must be at least 1");
    if (sound.samples.size() % size_t(sound.channelCount) != 0)
        throw std::invalid_argument("AIFF writer: samples do not fill whole frames");
}

}  // namespace

void EncodeExtended80(double value, uint8_t out[10])
{
    std::fill(out, out + 10, 0);
    // Zero, infinities and NaN all leave the ten bytes at zero.
    if (value == 0 || !std::isfinite(value)) return;
    const bool negative = value < 0;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // value = fraction × 2^exponent, fraction in [0.5, 1)
    // Because the fraction is at least 0.5, the top mantissa bit is always set, as the 80-bit
    // format's explicit integer bit requires.
    const uint64_t mantissa = uint64_t(std::ldexp(fraction, 64));
    // For example, 22050 = 0.6729 × 2^15, so the exponent is 15, biased = 16397 = 0x400D, and the
    // first two bytes are 0x40 and 0x0D.
    const int biased = exponent - 1 + 16383;
    out[0] = uint8_t((negative ? 0x80 : 0) | ((biased >> 8) & 0x7F));
    out[1] = uint8_t(biased);
    for (int i = 0; i < 8; i++) out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

uint8_t EncodeULaw(int16_t sample)
{
    constexpr int BIAS = 0x84;
    constexpr int CLIP = 32635;
    int value = sample;
    int sign = 0;
    if (value < 0) {
        value = -value;
        sign = 0x80;
    }
    // Clipping before adding the bias keeps the value within the 0x4000 test mask below; for
    // example, a sample of 1000 becomes 1132.
    value = std::min(value, CLIP) + BIAS;
    int exponent = 7;
    // The loop finds the highest set bit among bits 14 down to 7; for 1132 it stops at bit 10,
    // which gives exponent 3.
    for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1) exponent--;
    const int mantissa = (value >> (exponent + 3)) & 0x0F;
    // Continuing the example: the mantissa is (1132 >> 6) & 15 = 1, and the byte is ~0x31 = 0xCE.
    return uint8_t(~(sign | exponent << 4 | mantissa));
}

uint8_t EncodeALaw(int16_t sample)
{
    int value = sample >> 3;  // A-law works on 13-bit magnitudes
    int mask;
    if (value >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        // Subtracting one maps -1 to magnitude 0, so negative magnitudes share the positive
        // segment limits.
        value = -value - 1;
    }
    static const int kSegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int segment = 0;
    while (segment < 8 && value > kSegmentEnds[segment]) segment++;
    // Magnitudes beyond the last segment give the largest code for their sign.
    if (segment >= 8) return uint8_t(0x7F ^ mask);
    int code = segment << 4;
    // For example, 1000 >> 3 = 125 falls in segment 2, which gives code 0x20 | 15 = 0x2F and 0x2F
    // ^ 0xD5 = 0xFA.
    code |= segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    return uint8_t(code ^ mask);
}

std::vector<uint8_t> EncodeIMA4(std::span<const int16_t> samples, int channelCount)
{
    if (channelCount < 1) throw std::invalid_argument("AIFF writer: channel count must be at least 1");
    const size_t channels = size_t(channelCount);
    const size_t frames = samples.size() / channels;
    // Frames are rounded up to whole packets; missing samples in the last packet are encoded as
    // silence.
    const size_t packets = (frames + IMA4_PACKET_SAMPLES - 1) / IMA4_PACKET_SAMPLES;
    std::vector<uint8_t> out(packets * channels * IMA4_PACKET_BYTES, 0);

    struct State {
        int predictor = 0;
        int index = 0;
    };
    // Predictor and step index carry over from packet to packet for each channel, as a decoder's
    // state would.
    std::vector<State> states(channels);

    uint8_t* p = out.data();
    for (size_t packet = 0; packet < packets; packet++) {
        // For each packet, all channels' blocks are written one after another, so channel blocks
        // interleave packet by packet.
        for (size_t c = 0; c < channels; c++) {
            State& s = states[c];
            // The header carries the predictor's top 9 bits and the index; the decoder resynchronises on it
            // exactly when it differs from its own state, so the encoder follows the same rule.
            const int header = (s.predictor & 0xFF80) | s.index;
            const int headerPredictor = int16_t(uint16_t(header & 0xFF80));
            if ((header & 0x7F) != s.index || std::abs(headerPredictor - s.predictor) >= 128) {
                s.predictor = headerPredictor;
                s.index = header & 0x7F;
            }
            p[0] = uint8_t(header >> 8);
            p[1] = uint8_t(header);
            for (int k = 0; k < IMA4_PACKET_SAMPLES; k++) {
                const size_t frame = packet * IMA4_PACKET_SAMPLES + size_t(k);
                const int target = frame < frames ? samples[frame * channels + c] : 0;
                const int step = kImaSteps[s.index];
                int delta = target - s.predictor;
                int code = 0;
                if (delta < 0) {
                    code = 8;
                    delta = -delta;
                }
                // diff rebuilds what the decoder will compute from the code: with step 8 and delta
                // 10, 10 ≥ 8 sets bit 4 and leaves 2, then 2 ≥ 4 fails, then 2 ≥ 2 sets bit 1, so
                // diff = 1 + 8 + 2 = 11.
                int diff = step >> 3;
                if (delta >= step) { code |= 4; delta -= step; diff += step; }
                if (delta >= step >> 1) { code |= 2; delta -= step >> 1; diff += step >> 1; }
                if (delta >= step >> 2) { code |= 1; diff += step >> 2; }
                s.predictor += (code & 8) ? -diff : diff;
                s.predictor = std::clamp(s.predictor, -32768, 32767);
                s.index = std::clamp(s.index + kImaIndexAdjust[code], 0, IMA_MAX_INDEX);
                uint8_t& byte = p[2 + k / 2];
                // An even k overwrites the byte with its code in the low nibble, and the next odd
                // k ORs its code into the high nibble; for example, codes 3 and 10 give 0xA3.
                byte = uint8_t((k & 1) ? (byte | code << 4) : code);
            }
            p += IMA4_PACKET_BYTES;
        }
    }
    return out;
}

std::vector<uint8_t> WriteAiff(const AiffSound& sound, AiffEncoding encoding)
{
    CheckSound(sound);
    FileLayout layout;
    layout.channelCount = sound.channelCount;
    layout.frameCount = uint32_t(sound.samples.size() / size_t(sound.channelCount));
    layout.sampleRate = sound.sampleRate;
    layout.baseNote = sound.baseNote;
    layout.sustainLoop = sound.sustainLoop;

    std::vector<uint8_t> payload;
    switch (encoding) {
    case AiffEncoding::PCM16:
    case AiffEncoding::Twos:
        // PCM16 and Twos produce the same big-endian bytes; Twos only labels them as AIFF-C with
        // the twos tag.
        for (int16_t s : sound.samples) {
            payload.push_back(uint8_t(uint16_t(s) >> 8));
            payload.push_back(uint8_t(s));
        }
        if (encoding == AiffEncoding::Twos) {
            layout.compressedForm = true;
            layout.compressionType = "twos";
            layout.compressionName = "big-endian";
        }
        break;
    case AiffEncoding::PCM8:
        layout.sampleSize = 8;
        // Only the high byte of each sample is kept, so 8-bit output has a quarter of the bits per
        // sample.
        for (int16_t s : sound.samples) payload.push_back(uint8_t(int8_t(s >> 8)));
        break;
    case AiffEncoding::Sowt:
        for (int16_t s : sound.samples) {
            payload.push_back(uint8_t(s));
            payload.push_back(uint8_t(uint16_t(s) >> 8));
        }
        layout.compressedForm = true;
        layout.compressionType = "sowt";
        layout.compressionName = "little-endian";
        break;
    case AiffEncoding::ULaw:
    case AiffEncoding::ALaw:
        for (int16_t s : sound.samples)
            payload.push_back(encoding == AiffEncoding::ULaw ? EncodeULaw(s) : EncodeALaw(s));
        layout.compressedForm = true;
        layout.compressionType = encoding == AiffEncoding::ULaw ? "ulaw" : "alaw";
        layout.compressionName = encoding == AiffEncoding::ULaw ? "\xB5law 2:1" : "Alaw 2:1";
        break;
    case AiffEncoding::IMA4:
        payload = EncodeIMA4(sound.samples, sound.channelCount);
        // For IMA4, the COMM frame count is the number of packets, not samples: 100 mono frames
        // give 2 packets of 34 bytes and a frame count of 2.
        layout.frameCount = uint32_t(payload.size() / (size_t(sound.channelCount) * IMA4_PACKET_BYTES));
        layout.compressedForm = true;
        layout.compressionType = "ima4";
        layout.compressionName = "IMA 4:1";
        break;
    }
    return Assemble(layout, payload);
}

// The payload is stored exactly as given, without CheckSound or any encoding; the compression name
// simply repeats the type tag.
std::vector<uint8_t> WriteAiffCompressed(int channelCount, uint32_t frameCount, int sampleSize, double sampleRate,
                                         const std::string& compressionType, std::span<const uint8_t> payload,
                                         int baseNote, std::optional<AiffLoop> sustainLoop)
{
    FileLayout layout;
    layout.compressedForm = true;
    layout.compressionType = compressionType;
    layout.compressionName = compressionType;
    layout.channelCount = channelCount;
    layout.frameCount = frameCount;
    layout.sampleSize = sampleSize;
    layout.sampleRate = sampleRate;
    layout.baseNote = baseNote;
    layout.sustainLoop = sustainLoop;
    return Assemble(layout, payload);
}

void WriteAiffFile(const std::filesystem::path& path, const AiffSound& sound, AiffEncoding encoding)
{
    const std::vector<uint8_t> bytes = WriteAiff(sound, encoding);
    // Missing parent folders are created first; the file is then truncated, and a failed open or
    // write surfaces as an exception.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("AIFF writer: cannot write " + path.string());
}
