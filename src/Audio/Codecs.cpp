// MACE 3:1, Apple IMA4 and G.711 decoders, and the factory that picks one by compression type.
#include "Audio/Codecs.h"

#include "Audio/AudioFourCC.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <cstdlib>
#include <string>
#include <vector>

namespace Mirel {

namespace {

// Writes one 16-bit sample in host byte order at sample slot index, which is byte offset index *
// 2.
void StoreSample(std::span<uint8_t> output, size_t index, int16_t sample)
{
    std::memcpy(output.data() + index * 2, &sample, 2);
}

void RequireChannels(int channelCount)
{
    // Every layout divides by the channel count; a header claiming none cannot describe any data.
    if (channelCount < 1) throw std::invalid_argument("invalid channel count");
}

//-----------------------------------------------------------------------------
// MACE 3:1

constexpr int MACE_TABLE_ROWS = 128;

// Index steps of the two table sets: set 1 reads 3-bit codes, set 2 reads 2-bit codes.
constexpr int16_t kMaceSteps1[8] = {-13, 8, 76, 222, 222, 76, 8, -13};
constexpr int16_t kMaceSteps2[4] = {-18, 140, 140, -18};

// Value tables of the published MACE 3:1 decoder.
const int16_t kMaceValues1[MACE_TABLE_ROWS][4] = {
    {    37,    116,    206,    330}, {    39,    121,    216,    346}, {    41,    127,    225,    361}, {    42,    132,    235,    377},
    {    44,    137,    245,    392}, {    46,    144,    256,    410}, {    48,    150,    267,    428}, {    51,    157,    280,    449},
    {    53,    165,    293,    470}, {    55,    172,    306,    490}, {    58,    179,    319,    511}, {    60,    187,    333,    534},
    {    63,    195,    348,    557}, {    66,    205,    364,    583}, {    69,    214,    380,    609}, {    72,    223,    396,    635},
    {    75,    233,    414,    663}, {    79,    244,    433,    694}, {    82,    254,    453,    725}, {    86,    265,    472,    756},
    {    90,    278,    495,    792}, {    94,    290,    516,    826}, {    98,    303,    538,    862}, {   102,    316,    562,    901},
    {   107,    331,    588,    942}, {   112,    345,    614,    983}, {   117,    361,    641,   1027}, {   122,    377,    670,   1074},
    {   127,    394,    701,   1123}, {   133,    411,    732,   1172}, {   139,    430,    764,   1224}, {   145,    449,    799,   1280},
    {   152,    469,    835,   1337}, {   159,    490,    872,   1397}, {   166,    512,    911,   1459}, {   173,    535,    951,   1523},
    {   181,    558,    993,   1590}, {   189,    584,   1038,   1663}, {   197,    610,   1085,   1738}, {   206,    637,   1133,   1815},
    {   215,    665,   1183,   1895}, {   225,    695,   1237,   1980}, {   235,    726,   1291,   2068}, {   246,    759,   1349,   2161},
    {   257,    792,   1409,   2257}, {   268,    828,   1472,   2357}, {   280,    865,   1538,   2463}, {   293,    903,   1606,   2572},
    {   306,    944,   1678,   2688}, {   319,    986,   1753,   2807}, {   334,   1030,   1832,   2933}, {   349,   1076,   1914,   3065},
    {   364,   1124,   1999,   3202}, {   380,   1174,   2088,   3344}, {   398,   1227,   2182,   3494}, {   415,   1281,   2278,   3649},
    {   434,   1339,   2380,   3811}, {   453,   1398,   2486,   3982}, {   473,   1461,   2598,   4160}, {   495,   1526,   2714,   4346},
    {   517,   1594,   2835,   4540}, {   540,   1665,   2961,   4741}, {   564,   1740,   3093,   4953}, {   589,   1818,   3232,   5175},
    {   615,   1898,   3375,   5405}, {   643,   1984,   3527,   5647}, {   671,   2072,   3683,   5898}, {   701,   2164,   3848,   6161},
    {   733,   2261,   4020,   6438}, {   766,   2362,   4199,   6724}, {   800,   2467,   4386,   7024}, {   836,   2578,   4583,   7339},
    {   873,   2692,   4786,   7664}, {   912,   2813,   5001,   8008}, {   952,   2938,   5223,   8364}, {   995,   3070,   5457,   8739},
    {  1039,   3207,   5701,   9129}, {  1086,   3350,   5956,   9537}, {  1134,   3499,   6220,   9960}, {  1185,   3655,   6497,  10404},
    {  1238,   3818,   6788,  10869}, {  1293,   3989,   7091,  11355}, {  1351,   4166,   7407,  11861}, {  1411,   4352,   7738,  12390},
    {  1474,   4547,   8084,  12946}, {  1540,   4750,   8444,  13522}, {  1609,   4962,   8821,  14126}, {  1680,   5183,   9215,  14756},
    {  1756,   5415,   9626,  15415}, {  1834,   5657,  10057,  16104}, {  1916,   5909,  10505,  16822}, {  2001,   6173,  10975,  17574},
    {  2091,   6448,  11463,  18356}, {  2184,   6736,  11974,  19175}, {  2282,   7037,  12510,  20032}, {  2383,   7351,  13068,  20926},
    {  2490,   7679,  13652,  21861}, {  2601,   8021,  14260,  22834}, {  2717,   8380,  14897,  23854}, {  2838,   8753,  15561,  24918},
    {  2965,   9144,  16256,  26031}, {  3097,   9553,  16982,  27193}, {  3236,   9979,  17740,  28407}, {  3380,  10424,  18532,  29675},
    {  3531,  10890,  19359,  31000}, {  3688,  11375,  20222,  32382}, {  3853,  11883,  21125,  32767}, {  4025,  12414,  22069,  32767},
    {  4205,  12967,  23053,  32767}, {  4392,  13546,  24082,  32767}, {  4589,  14151,  25157,  32767}, {  4793,  14783,  26280,  32767},
    {  5007,  15442,  27452,  32767}, {  5231,  16132,  28678,  32767}, {  5464,  16851,  29957,  32767}, {  5708,  17603,  31294,  32767},
    {  5963,  18389,  32691,  32767}, {  6229,  19210,  32767,  32767}, {  6507,  20067,  32767,  32767}, {  6797,  20963,  32767,  32767},
    {  7101,  21899,  32767,  32767}, {  7418,  22876,  32767,  32767}, {  7749,  23897,  32767,  32767}, {  8095,  24964,  32767,  32767},
    {  8456,  26078,  32767,  32767}, {  8833,  27242,  32767,  32767}, {  9228,  28457,  32767,  32767}, {  9639,  29727,  32767,  32767},
};
// The table for 2-bit codes: codes 0 and 1 read its two columns directly, codes 2 and 3 read them
// mirrored and negated in MaceStep.
const int16_t kMaceValues2[MACE_TABLE_ROWS][2] = {
    {    64,    216}, {    67,    226}, {    70,    236}, {    74,    246}, {    77,    257}, {    80,    268},
    {    84,    280}, {    88,    294}, {    92,    307}, {    96,    321}, {   100,    334}, {   104,    350},
    {   109,    365}, {   114,    382}, {   119,    399}, {   124,    416}, {   130,    434}, {   136,    454},
    {   142,    475}, {   148,    495}, {   155,    519}, {   162,    541}, {   169,    564}, {   176,    590},
    {   185,    617}, {   193,    644}, {   201,    673}, {   210,    703}, {   220,    735}, {   230,    767},
    {   240,    801}, {   251,    838}, {   262,    876}, {   274,    914}, {   286,    955}, {   299,    997},
    {   312,   1041}, {   326,   1089}, {   341,   1138}, {   356,   1188}, {   372,   1241}, {   388,   1297},
    {   406,   1354}, {   424,   1415}, {   443,   1478}, {   462,   1544}, {   483,   1613}, {   505,   1684},
    {   527,   1760}, {   551,   1838}, {   576,   1921}, {   601,   2007}, {   628,   2097}, {   656,   2190},
    {   686,   2288}, {   716,   2389}, {   748,   2496}, {   781,   2607}, {   816,   2724}, {   853,   2846},
    {   891,   2973}, {   930,   3104}, {   972,   3243}, {  1016,   3389}, {  1061,   3539}, {  1108,   3698},
    {  1158,   3862}, {  1209,   4035}, {  1264,   4216}, {  1320,   4403}, {  1379,   4599}, {  1441,   4806},
    {  1505,   5019}, {  1572,   5244}, {  1642,   5477}, {  1715,   5722}, {  1792,   5978}, {  1872,   6245},
    {  1955,   6522}, {  2043,   6813}, {  2134,   7118}, {  2229,   7436}, {  2329,   7767}, {  2432,   8114},
    {  2541,   8477}, {  2655,   8854}, {  2773,   9250}, {  2897,   9663}, {  3026,  10094}, {  3162,  10546},
    {  3303,  11016}, {  3450,  11508}, {  3604,  12020}, {  3765,  12556}, {  3933,  13118}, {  4108,  13703},
    {  4292,  14315}, {  4483,  14953}, {  4683,  15621}, {  4892,  16318}, {  5111,  17046}, {  5339,  17807},
    {  5577,  18602}, {  5826,  19433}, {  6086,  20300}, {  6358,  21205}, {  6642,  22152}, {  6938,  23141},
    {  7248,  24173}, {  7571,  25252}, {  7909,  26380}, {  8262,  27557}, {  8631,  28786}, {  9016,  30072},
    {  9419,  31413}, {  9839,  32767}, { 10278,  32767}, { 10737,  32767}, { 11216,  32767}, { 11717,  32767},
    { 12240,  32767}, { 12786,  32767}, { 13356,  32767}, { 13953,  32767}, { 14576,  32767}, { 15226,  32767},
    { 15906,  32767}, { 16615,  32767},
};

// Decoder state of one channel, fresh for each channel and carried across all of that channel's
// bytes.
struct MaceChannel {
    // Adaptive position; its bits above the low four select the value table row.
    int index = 0;
    // Running output level, which decays by one eighth after each sample.
    int level = 0;
};

// Decodes one code into one sample: W is the table width, 4 for 3-bit codes and 2 for 2-bit codes.
template <int W>
int16_t MaceStep(MaceChannel& chan, int code, const int16_t (&values)[MACE_TABLE_ROWS][W], const int16_t* steps)
{
    const int row = (chan.index >> 4) & 0x7F;
    // Codes below W read the row directly; higher codes mirror it and negate, e.g. with W = 4,
    // code 5 gives -1 - values[row][2].
    int value = code < W ? values[row][code] : -1 - values[row][2 * W - 1 - code];
    // Moves the index by the code's step, minus a decay of index / 32, so it drifts back toward 0
    // when no large steps arrive.
    chan.index += steps[code] - (chan.index >> 5);
    if (chan.index < 0) chan.index = 0;

    // Clamps to the 16-bit range before the level is updated, so large jumps saturate.
    int current = value + chan.level;
    if (current > 32767) current = 32767;
    else if (current < -32768) current = -32767;
    // Level keeps seven eighths of the current value for the next step.
    chan.level = current - (current >> 3);
    // Only the high byte is significant; it is repeated in the low byte.
    return int16_t(uint16_t((current & 0xFF00) | ((current >> 8) & 0xFF)));
}

//-----------------------------------------------------------------------------
// IMA4

constexpr int IMA4_PACKET_BYTES = 34;
// 64 four-bit codes fill the 32 bytes that follow each packet's 2-byte header.
constexpr int IMA4_PACKET_SAMPLES = 64;
// The highest valid step index, which is the last entry of the step table.
constexpr int IMA_MAX_INDEX = 88;

// The IMA ADPCM step sizes, indexed by the adaptive step index.
constexpr int16_t kImaStepTable[IMA_MAX_INDEX + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the 4-bit code; bit 8 is the sign and does not matter here, so both halves match:
// small magnitudes lower the index by 1, larger ones raise it.
constexpr int8_t kImaIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

//-----------------------------------------------------------------------------
// G.711

constexpr int16_t ExpandULaw(uint8_t byte)
{
    // G.711 mu-law expansion; for byte 0x80, u = 0x7F gives t = 252 shifted by 7 = 32256, and the
    // result is 32256 - 132 = 32124.
    int u = ~byte & 0xFF;
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return int16_t((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

constexpr int16_t ExpandALaw(uint8_t byte)
{
    // G.711 A-law expansion; for byte 0x55, a = 0 takes segment 0 with t = 8 and a clear sign bit,
    // so the result is -8.
    int a = byte ^ 0x55;
    int t = (a & 0x0F) << 4;
    int segment = (a & 0x70) >> 4;
    if (segment == 0) t += 8;
    else if (segment == 1) t += 0x108;
    else t = (t + 0x108) << (segment - 1);
    return int16_t((a & 0x80) ? t : -t);
}

// Only codes 0..127 are stored: in both laws a code with the top bit set is the negation of the
// same code without it.
template <int16_t (*Expand)(uint8_t)>
constexpr std::array<int16_t, 128> MakeLawTable()
{
    std::array<int16_t, 128> table{};
    for (int b = 0; b < 128; b++) table[size_t(b)] = Expand(uint8_t(b));
    return table;
}

constexpr std::array<int16_t, 128> kULawTable = MakeLawTable<ExpandULaw>();
constexpr std::array<int16_t, 128> kALawTable = MakeLawTable<ExpandALaw>();

// Byte 0xD5 reads table[0x55] = -8 and returns 8, matching what ExpandALaw(0xD5) gives.
int16_t LawLookup(const int16_t* table, uint8_t byte)
{
    return byte < 128 ? table[byte] : int16_t(-table[byte - 128]);
}

}  // namespace

//-----------------------------------------------------------------------------
// MACE::Decode

void MACE::Decode(int channelCount, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    // Channels are interleaved by byte pairs: in each frame of 2 * channels bytes, channel c owns
    // bytes 2c and 2c+1.
    RequireChannels(channelCount);
    const size_t channels = size_t(channelCount);
    if (input.size() % (2 * channels) != 0) throw std::invalid_argument("odd input buffer size");
    // Each input byte yields three samples of two bytes each; with 2 channels and 8 input bytes
    // the output must be 2 * 12 * 2 = 48 bytes.
    if (output.size() != channels * (input.size() * 3 / channels) * 2) throw std::invalid_argument("incorrect output size");

    const size_t frameBytes = 2 * channels;
    const size_t frames = input.size() / frameBytes;

    // Decodes each channel on its own pass, writing every channels-th sample slot starting at c.
    for (size_t c = 0; c < channels; c++) {
        MaceChannel chan;
        size_t outIndex = c;
        for (size_t f = 0; f < frames; f++) {
            for (size_t j = 0; j < 2; j++) {
                const uint8_t byte = input[f * frameBytes + 2 * c + j];
                // Each byte is split as low 3 bits, then 2 middle bits, then top 3 bits, with the
                // 3-bit codes going through set 1 and the 2-bit code through set 2.
                StoreSample(output, outIndex, MaceStep(chan, byte & 7, kMaceValues1, kMaceSteps1));
                outIndex += channels;
                StoreSample(output, outIndex, MaceStep(chan, (byte >> 3) & 3, kMaceValues2, kMaceSteps2));
                outIndex += channels;
                StoreSample(output, outIndex, MaceStep(chan, byte >> 5, kMaceValues1, kMaceSteps1));
                outIndex += channels;
            }
        }
    }
}

//-----------------------------------------------------------------------------
// IMA4::Decode

void IMA4::Decode(int channelCount, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    RequireChannels(channelCount);
    const size_t channels = size_t(channelCount);
    // Packets are 34 bytes, and each frame holds one packet per channel in channel order.
    if (input.size() % IMA4_PACKET_BYTES != 0) throw std::invalid_argument("odd input buffer size");
    const size_t packets = input.size() / (channels * IMA4_PACKET_BYTES);
    if (output.size() != channels * packets * IMA4_PACKET_SAMPLES * 2) throw std::invalid_argument("incorrect output size");

    struct ImaState {
        int32_t predictor = 0;
        int16_t index = 0;
    };
    // Packets of one channel continue from each other, so the state lives across the whole buffer.
    std::vector<ImaState> states(channels);

    const uint8_t* in = input.data();
    for (size_t frame = 0; frame < packets; frame++) {
        for (size_t c = 0; c < channels; c++) {
            ImaState& state = states[c];
            // The big-endian 16-bit header: its top 9 bits are a predictor and its low 7 bits a
            // step index.
            const int header = in[0] << 8 | in[1];
            // Clearing the low 7 bits and sign-extending, header 0xFF85 gives predictor -128 and
            // index 5.
            const int32_t headerPredictor = int16_t(uint16_t(header & 0xFF80));
            const int16_t headerIndex = int16_t(header & 0x7F);
            // The running state is kept unless the header disagrees: a different index, or a
            // predictor 128 or more away; so a first packet with a nonzero header index always
            // resets.
            if (headerIndex != state.index || std::abs(headerPredictor - state.predictor) >= 128) {
                state.predictor = headerPredictor;
                state.index = headerIndex;
            }
            // A 7-bit header index can reach 127, beyond the 89 entries of the step table.
            if (state.index > IMA_MAX_INDEX) throw std::invalid_argument("step_index[chan]>88!");

            for (int k = 0; k < IMA4_PACKET_SAMPLES; k++) {
                const uint8_t byte = in[2 + k / 2];
                // The low nibble comes first, so byte k/2 gives sample k from bits 0-3 when k is
                // even and from bits 4-7 when k is odd.
                const int code = (k & 1) ? (byte >> 4) : (byte & 0x0F);
                const int step = kImaStepTable[state.index];
                // The difference is step/8 plus parts of the step chosen by bits 4, 2 and 1; with
                // step 16, code 5 gives 2 + 16 + 4 = 22, and code 13 gives -22.
                int diff = step >> 3;
                if (code & 4) diff += step;
                if (code & 2) diff += step >> 1;
                if (code & 1) diff += step >> 2;
                state.predictor += (code & 8) ? -diff : diff;
                state.predictor = std::clamp<int32_t>(state.predictor, -32768, 32767);
                // Adjusts and clamps the index to 0..88; at index 0, code 1 would go to -1 and
                // stays 0.
                state.index = int16_t(std::clamp(state.index + kImaIndexAdjust[code], 0, IMA_MAX_INDEX));
                // Output is interleaved: sample k of frame f for channel c lands at slot (f * 64 +
                // k) * channels + c.
                StoreSample(output, (frame * IMA4_PACKET_SAMPLES + size_t(k)) * channels + c, int16_t(state.predictor));
            }
            in += IMA4_PACKET_BYTES;
        }
    }
}

//-----------------------------------------------------------------------------
// xlaw

xlaw::xlaw(uint32_t fourCC)
{
    // Selects the shared lookup table by fourCC; any other code throws, so no decoder ever holds a
    // null table.
    if (fourCC == AudioFourCC("ulaw")) table = kULawTable.data();
    else if (fourCC == AudioFourCC("alaw")) table = kALawTable.data();
    else throw std::runtime_error("unknown xlaw fourCC");
}

void xlaw::Decode(int /*channelCount*/, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    // The bytes are already interleaved by channel, so channels need no distinction here.
    if (output.size() != input.size() * 2) throw std::runtime_error("ulaw: incorrect input/output buffer sizes");
    // One input byte becomes one 16-bit sample, so 100 bytes need exactly 200 output bytes.
    for (size_t i = 0; i < input.size(); i++) StoreSample(output, i, LawLookup(table, input[i]));
}

// Single-byte decoding through the same table and sign rule as xlaw::Decode.
int16_t DecodeULaw(uint8_t byte)
{
    return LawLookup(kULawTable.data(), byte);
}

int16_t DecodeALaw(uint8_t byte)
{
    return LawLookup(kALawTable.data(), byte);
}

//-----------------------------------------------------------------------------
// MakeCodec

std::unique_ptr<Codec> MakeCodec(uint32_t compressionType)
{
    // A zero compression type is treated as MACE 3:1.
    if (compressionType == AudioFourCC("MAC3") || compressionType == 0) return std::make_unique<MACE>();
    if (compressionType == AudioFourCC("ulaw") || compressionType == AudioFourCC("alaw"))
        return std::make_unique<xlaw>(compressionType);
    if (compressionType == AudioFourCC("ima4")) return std::make_unique<IMA4>();

    // Builds a printable name for the error text: letters, digits and these symbols are kept, and
    // any other byte becomes '?', so 0x41424300 reads "ABC?".
    static const std::string kPrintable = "!#$%&'()+,-.;=@[]^_`{}";
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char ch = char((compressionType >> shift) & 0xFF);
        const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          (ch != '\0' && kPrintable.find(ch) != std::string::npos);
        name += keep ? ch : '?';
    }
    throw std::runtime_error("Unknown audio codec: " + name);
}

}  // namespace Mirel
