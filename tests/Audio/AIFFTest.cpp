// Tests of the AIFF / AIFF-C reader: chunk walking, compression types, loops, malformed files, and agreement with
// sox on files from the writer.
#include "Audio/AIFF.h"
#include "Audio/AudioFourCC.h"
#include "Audio/SoundManager.h"
#include "Toolbox/MemStream.h"
#include "Toolbox/Memory.h"
#include "Toolbox/StructPack.h"
#include "lib/AiffWriter.h"

#include "AudioTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

using namespace Mirel;

namespace {

// Samples are interleaved frame by frame; channel c advances (c + 1) × 0.03 radians per frame, so
// stereo channels differ, and the vector ends with frames × channels values.
AiffSound Tone(int channels, double rate, int frames)
{
    AiffSound sound;
    sound.channelCount = channels;
    sound.sampleRate = rate;
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++) sound.samples.push_back(int16_t(10000 * std::sin(i * 0.03 * (c + 1))));
    return sound;
}

// Besides returning the info, checks that the position ParseAIFF returns is where it left the
// stream, which the tests below compare with the start of the SSND data.
SoundInfo Parse(const std::vector<uint8_t>& file, std::streamoff* position = nullptr)
{
    memstream stream(file.data(), file.size());
    SoundInfo info;
    std::streamoff at = ParseAIFF(stream, &info);
    EXPECT_EQ(std::streamoff(stream.tellg()), at);
    if (position) *position = at;
    return info;
}

// A parse that does not throw yields "(no error)", so a missing failure shows up as a message
// mismatch.
std::string ParseError(const std::vector<uint8_t>& file)
{
    try {
        Parse(file);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Scans byte by byte from offset 12, past the FORM id, size and form type, for the first
// occurrence of the four bytes; it does not walk chunks, so it returns the first match wherever it
// lies, or 0 with a test failure.
size_t FindChunk(const std::vector<uint8_t>& file, const char* id)
{
    for (size_t i = 12; i + 4 <= file.size(); i++)
        if (std::memcmp(&file[i], id, 4) == 0) return i;
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

// Inserts a chunk before the chunk `before` and fixes the FORM size.
std::vector<uint8_t> InsertChunk(std::vector<uint8_t> file, const char* before, const char* id,
                                 const std::vector<uint8_t>& content)
{
    // The size field holds the unpadded content length, while odd content gets one pad byte; the
    // FORM size at offset 4 becomes the file size minus its 8-byte header.
    std::vector<uint8_t> chunk;
    for (int i = 0; i < 4; i++) chunk.push_back(uint8_t(id[i]));
    for (int i = 0; i < 4; i++) chunk.push_back(uint8_t(content.size() >> (24 - 8 * i)));
    for (uint8_t b : content) chunk.push_back(b);
    if (content.size() % 2) chunk.push_back(0);
    file.insert(file.begin() + long(FindChunk(file, before)), chunk.begin(), chunk.end());
    Put32(file, 4, uint32_t(file.size() - 8));
    return file;
}

TEST(AIFFTest, PlainStereoFileWithoutInstrument)
{
    std::vector<uint8_t> file = WriteAiff(Tone(2, 44100, 500));
    std::streamoff position = 0;
    SoundInfo info = Parse(file, &position);
    EXPECT_EQ(info.nChannels, 2);
    EXPECT_EQ(info.nFrames, 500);
    EXPECT_EQ(info.sampleSize, 16);
    EXPECT_EQ(info.sampleRate, 44100.0);
    // Without an INST chunk the base note is 60 and no loop is set.
    EXPECT_EQ(info.baseNote, 60);
    EXPECT_EQ(info.loopStart, 0);
    EXPECT_EQ(info.loopEnd, 0);
    EXPECT_TRUE(info.bigEndian);
    EXPECT_FALSE(info.isCompressed);
    EXPECT_EQ(info.compressionType, AudioFourCC("NONE"));
    // 500 stereo 16-bit frames make 500 × 2 × 2 = 2000 bytes.
    EXPECT_EQ(info.compressedLength, 2000);
    EXPECT_EQ(info.decompressedLength, 2000);
    // Parsing alone loads no data, so dataStart stays null.
    EXPECT_EQ(info.dataStart, nullptr);
    // The stream stops past SSND's 8-byte header and its offset and blockSize fields, 16 bytes in.
    EXPECT_EQ(size_t(position), FindChunk(file, "SSND") + 16);
}

TEST(AIFFTest, CompressionTypesSetFlagsAndLengths)
{
    // PCM variants decode to 1000 × 2 channels × 2 bytes = 4000; IMA4 holds 64 frames per packet,
    // so 1000 frames need 16 packets per channel, 2 × 16 × 64 × 2 = 4096 bytes.
    struct Case { AiffEncoding encoding; OSType type; bool compressed, bigEndian; int decompressed; } cases[] = {
        {AiffEncoding::Twos, AudioFourCC("twos"), false, true, 4000},
        {AiffEncoding::Sowt, AudioFourCC("sowt"), false, false, 4000},
        {AiffEncoding::ULaw, AudioFourCC("ulaw"), true, true, 4000},
        {AiffEncoding::ALaw, AudioFourCC("alaw"), true, true, 4000},
        {AiffEncoding::IMA4, AudioFourCC("ima4"), true, true, 2 * 16 * 64 * 2},  // 1000 frames: 16 packets each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        SoundInfo info = Parse(WriteAiff(Tone(2, 22050, 1000), c.encoding));
        EXPECT_EQ(info.compressionType, c.type);
        EXPECT_EQ(bool(info.isCompressed), c.compressed);
        EXPECT_EQ(bool(info.bigEndian), c.bigEndian);
        EXPECT_EQ(info.decompressedLength, c.decompressed);
    }

    // 1000 packets of stereo IMA4: 2 × 1000 × 64 × 2 bytes decoded.
    std::vector<uint8_t> payload(2 * 1000 * 34);
    // Here 1000 is the packet count: 34 bytes per packet and channel give 68000 compressed bytes,
    // and each packet decodes to 64 two-byte samples, 256000 bytes.
    SoundInfo ima = Parse(WriteAiffCompressed(2, 1000, 16, 22050, "ima4", payload));
    EXPECT_EQ(ima.decompressedLength, 256000);
    EXPECT_EQ(ima.compressedLength, 68000);

    // 100 frames of MAC3 in 200 bytes decode to 1200 bytes; the fractional rate must survive the
    // 80-bit float to within 1e-9.
    SoundInfo mace = Parse(WriteAiffCompressed(1, 100, 8, 22254.5454, "MAC3", std::vector<uint8_t>(200)));
    EXPECT_EQ(mace.decompressedLength, 1200);
    EXPECT_NEAR(mace.sampleRate, 22254.5454, 1e-9);

    EXPECT_EQ(ParseError(WriteAiffCompressed(1, 10, 16, 8000, "MAC6", std::vector<uint8_t>(20))),
              "unknown AIFF-C compression type");
}

TEST(AIFFTest, SustainLoopAndBaseNoteFromMarkers)
{
    AiffSound sound = Tone(1, 11025, 1000);
    sound.baseNote = 65;
    // The loop is written as markers plus an INST chunk, and the reader must map it back to frames
    // 100 and 900.
    sound.sustainLoop = AiffLoop{100, 900};
    SoundInfo info = Parse(WriteAiff(sound));
    EXPECT_EQ(info.baseNote, 65);
    EXPECT_EQ(info.loopStart, 100);
    EXPECT_EQ(info.loopEnd, 900);
}

TEST(AIFFTest, OddSizedChunkIsFollowedByPadByte)
{
    // The three-byte ANNO chunk is followed by a pad byte, so the reader must skip four bytes to
    // reach SSND; 10 mono 16-bit frames still give 20 bytes.
    std::vector<uint8_t> file = InsertChunk(WriteAiff(Tone(1, 8000, 10)), "SSND", "ANNO", {'a', 'b', 'c'});
    SoundInfo info = Parse(file);
    EXPECT_EQ(info.nFrames, 10);
    EXPECT_EQ(info.compressedLength, 20);
}

// sox writes an 8-bit AIFF-C with an odd number of frames with its pad byte after the sound data but a FORM size
// that leaves that byte out. Such a form ends with its last chunk; nothing else about chunk ends is relaxed.
TEST(AIFFTest, FormSizeMayLeaveOutTheFinalPadByte)
{
    const std::vector<uint8_t> sox =
        ReadBytes(std::filesystem::path(VERDIL_SOURCE_DIR) / "tests/fixtures/audio-aiff/pcm8-sox-odd-mono.aifc");
    ASSERT_FALSE(sox.empty());
    SoundInfo info = Parse(sox);
    // 1001 mono 8-bit frames make 1001 data bytes, an odd count.
    EXPECT_EQ(info.nFrames, 1001);
    EXPECT_EQ(info.compressedLength, 1001);

    // 11 frames of 8-bit mono are odd-sized data, so the writer adds a pad byte and the file size
    // is even.
    const std::vector<uint8_t> padded = WriteAiff(Tone(1, 8000, 11), AiffEncoding::PCM8);
    ASSERT_EQ(padded.size() % 2, 0u);
    const uint32_t formSize = uint32_t(padded.size() - 8);
    std::vector<uint8_t> shortForm = padded;
    // shortForm keeps the pad byte but leaves it out of the FORM size; withoutPad also drops the
    // byte itself. Both must parse alike.
    Put32(shortForm, 4, formSize - 1);
    const std::vector<uint8_t> withoutPad(shortForm.begin(), shortForm.end() - 1);
    const std::vector<uint8_t>* cutFiles[] = {&shortForm, &withoutPad};
    for (const std::vector<uint8_t>* file : cutFiles) {
        std::streamoff at = 0;
        info = Parse(*file, &at);
        EXPECT_EQ(info.nFrames, 11);
        EXPECT_EQ(info.compressedLength, 11);
        EXPECT_EQ(at, std::streamoff(FindChunk(*file, "SSND") + 16));
        memstream stream(file->data(), file->size());
        Handle h = LoadAIFFAsSndHandle(stream);
        // The sound handle is a 70-byte header followed by the 11 sample bytes.
        EXPECT_EQ(GetHandleSize(h), 70 + 11);
        DisposeHandle(h);
    }

    // A FORM ending inside its last chunk still fails: two bytes short here, or one byte short of an even chunk.
    std::vector<uint8_t> twoShort = padded;
    // Two bytes short cuts past the pad into the last sample byte.
    Put32(twoShort, 4, formSize - 2);
    EXPECT_EQ(ParseError(twoShort), "Read past end of stream!");
    std::vector<uint8_t> evenCut = WriteAiff(Tone(1, 8000, 12), AiffEncoding::PCM8);
    // 12 frames need no pad, so one byte short ends inside the sound data.
    Put32(evenCut, 4, uint32_t(evenCut.size() - 8 - 1));
    EXPECT_EQ(ParseError(evenCut), "Read past end of stream!");
}

TEST(AIFFTest, MalformedFilesFailWithTheirMessages)
{
    const std::vector<uint8_t> good = WriteAiff(Tone(1, 8000, 10));
    AiffSound looped = Tone(1, 8000, 10);
    looped.sustainLoop = AiffLoop{1, 5};
    const std::vector<uint8_t> withLoop = WriteAiff(looped);

    std::vector<uint8_t> notForm = good;
    notForm[0] = 'X';
    std::vector<uint8_t> notAiff = good;
    std::memcpy(&notAiff[8], "WAVE", 4);
    std::vector<uint8_t> badFver = WriteAiff(Tone(1, 8000, 10), AiffEncoding::Sowt);
    // The Sowt file carries an FVER chunk; this alters the first byte of its content.
    badFver[FindChunk(badFver, "FVER") + 8] = 0x12;
    std::vector<uint8_t> ssndFirst = InsertChunk(good, "COMM", "SSND", {0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> offset = good;
    // Bytes 8–15 of SSND are its offset and blockSize fields; setting a low byte makes one of them
    // nonzero.
    offset[FindChunk(offset, "SSND") + 11] = 4;
    std::vector<uint8_t> blockSize = good;
    blockSize[FindChunk(blockSize, "SSND") + 15] = 4;
    std::vector<uint8_t> pingPong = withLoop;
    // INST content bytes 8–9 are the sustain loop's play mode; setting the low byte to 2 gives a
    // mode the reader refuses.
    pingPong[FindChunk(pingPong, "INST") + 8 + 9] = 2;
    std::vector<uint8_t> markAfterInst = withLoop;
    {
        // Move MARK behind INST: the loop's marker IDs are then unknown when INST is read.
        const size_t mark = FindChunk(markAfterInst, "MARK");
        const size_t inst = FindChunk(markAfterInst, "INST");
        std::vector<uint8_t> markChunk(markAfterInst.begin() + long(mark), markAfterInst.begin() + long(inst));
        markAfterInst.erase(markAfterInst.begin() + long(mark), markAfterInst.begin() + long(inst));
        const size_t ssnd = FindChunk(markAfterInst, "SSND");
        markAfterInst.insert(markAfterInst.begin() + long(ssnd), markChunk.begin(), markChunk.end());
    }
    std::vector<uint8_t> longComm = good;
    // COMM's size field is set to 20, more than the reader consumes, so the chunk's end does not
    // match.
    Put32(longComm, FindChunk(longComm, "COMM") + 4, 20);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);
    std::vector<uint8_t> shortSsnd = good;
    // An SSND size of 4 leaves no room for its 8 bytes of offset and blockSize.
    Put32(shortSsnd, FindChunk(shortSsnd, "SSND") + 4, 4);

    // The MARK-after-INST case expects the text of a failed map lookup rather than one of the
    // reader's own messages.
    struct Case { const char* name; const std::vector<uint8_t>& file; const char* message; } cases[] = {
        {"not FORM", notForm, "AIFF: invalid FORM"},
        {"not AIFF", notAiff, "AIFF: not an AIFF or AIFC file"},
        {"FVER", badFver, "AIFF: unrecognized FVER"},
        {"SSND first", ssndFirst, "AIFF: reached SSND before COMM"},
        {"offset", offset, "AIFF: unexpected offset/blockSize in SSND"},
        {"block size", blockSize, "AIFF: unexpected offset/blockSize in SSND"},
        {"ping-pong", pingPong, "unsupported AIFF INST playMode"},
        {"MARK after INST", markAfterInst, "invalid map<K, T> key"},
        {"COMM too long", longComm, "AIFF: incorrect end-of-chunk position"},
        {"truncated", truncated, "Read past end of stream!"},
        {"SSND shorter than its fields", shortSsnd, "AIFF: incorrect end-of-chunk position"},
        {"empty", {}, "Read past end of stream!"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseError(c.file), c.message) << c.name;
}

TEST(AIFFTest, LoadsSampleDataIntoTheLayersSoundHandle)
{
    AiffSound sound = Tone(2, 22050, 100);
    std::vector<uint8_t> file = WriteAiff(sound);
    memstream stream(file.data(), file.size());
    Handle h = LoadAIFFAsSndHandle(stream);
    // 100 stereo 16-bit frames give 400 data bytes after the 70-byte header, which starts with a
    // six-byte tag followed by a SoundInfo copy.
    ASSERT_EQ(GetHandleSize(h), 400 + 70);
    EXPECT_EQ(std::memcmp(*h, "miMIRL", 6), 0);
    SoundInfo stored;
    std::memcpy(&stored, *h + 6, sizeof(stored));
    // The stored dataStart points into the handle itself, at the first byte after the header.
    EXPECT_EQ(stored.dataStart, *h + 70);
    EXPECT_EQ(stored.compressedLength, 400);
    const size_t ssnd = FindChunk(file, "SSND") + 16;
    EXPECT_EQ(std::memcmp(*h + 70, &file[ssnd], 400), 0);

    SInt32 offset = -1;
    // The sound header sits 2 bytes into the handle, and reading it through GetSoundInfo yields
    // the same dataStart and frame count.
    EXPECT_EQ(GetSoundHeaderOffset(h, &offset), noErr);
    EXPECT_EQ(offset, 2);
    SoundInfo viaHeader;
    GetSoundInfo(*h + offset, &viaHeader);
    EXPECT_EQ(viaHeader.dataStart, *h + 70);
    EXPECT_EQ(viaHeader.nFrames, 100);
    DisposeHandle(h);

    // SSND claiming more data than the file holds fails before anything is allocated, whether the stream can
    // seek past its end (a host file) or not (a memory block).
    std::vector<uint8_t> lying = file;
    const size_t ssndAt = FindChunk(lying, "SSND");
    // SSND claims 0x7FFFFFF0 bytes and the FORM size is raised to match, so the only inconsistency
    // is data missing from the file.
    Put32(lying, ssndAt + 4, 0x7FFFFFF0);
    Put32(lying, 4, uint32_t(ssndAt + 8 + 0x7FFFFFF0 - 8));
    const std::filesystem::path path = AudioTestTempDir() / "lying.aiff";
    WriteBytes(path, lying);
    const SInt32 blocks = GetLiveBlockCount();
    std::ifstream fileStream(path, std::ios::binary);
    // The host file fails with std::out_of_range, the memory stream with std::runtime_error; an
    // unchanged live block count shows no block is left allocated.
    EXPECT_THROW(LoadAIFFAsSndHandle(fileStream), std::out_of_range);
    memstream lyingStream(lying.data(), lying.size());
    EXPECT_THROW(LoadAIFFAsSndHandle(lyingStream), std::runtime_error);
    EXPECT_EQ(GetLiveBlockCount(), blocks);
    std::filesystem::remove_all(path.parent_path());
}

TEST(AIFFTest, EightBitSamplesBecomeOffsetBinary)
{
    // Two's complement bytes in plain AIFF, 'twos' and 'sowt' (byte order means nothing for one byte); 'raw ' is
    // offset binary already.
    AiffSound sound;
    // 8-bit output keeps each sample's high byte: 0x7F00 gives 0x7F, −0x8000 gives 0x80, −0x0100
    // gives 0xFF. Offset binary flips the top bit, so 0x00, 0x7F, 0x80, 0xFF become 0x80, 0xFF,
    // 0x00, 0x7F.
    sound.samples = {0, 0x7F00, -0x8000, -0x0100};
    const std::vector<uint8_t> twosComplement = {0x00, 0x7F, 0x80, 0xFF};
    const std::vector<uint8_t> offsetBinary = {0x80, 0xFF, 0x00, 0x7F};
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"AIFF", WriteAiff(sound, AiffEncoding::PCM8)},
        {"twos", WriteAiffCompressed(1, 4, 8, 8000, "twos", twosComplement)},
        {"sowt", WriteAiffCompressed(1, 4, 8, 8000, "sowt", twosComplement)},
        {"raw ", WriteAiffCompressed(1, 4, 8, 8000, "raw ", offsetBinary)},
    };
    for (const auto& c : cases) {
        memstream stream(c.file.data(), c.file.size());
        Handle h = LoadAIFFAsSndHandle(stream);
        // Whatever the source encoding, the loaded data is offset binary and the header reports
        // 8-bit 'raw '.
        const uint8_t* data = reinterpret_cast<const uint8_t*>(*h + 70);
        EXPECT_EQ(std::vector<uint8_t>(data, data + 4), offsetBinary) << c.name;
        SoundInfo info;
        GetSoundInfo(*h + 2, &info);
        EXPECT_EQ(info.compressionType, AudioFourCC("raw ")) << c.name;
        EXPECT_EQ(info.sampleSize, 8) << c.name;
        DisposeHandle(h);
    }
}

TEST(AIFFTest, WriterSampleRatesRoundTripThroughExtended80)
{
    // 0.5 has an exponent below the bias and 22254.5454… a long mantissa; each must come back
    // bit-exact.
    for (double rate : {8000.0, 11025.0, 22050.0, 22254.545454545454, 44100.0, 48000.0, 96000.0, 0.5}) {
        uint8_t bytes[10];
        EncodeExtended80(rate, bytes);
        EXPECT_EQ(ConvertExtended80(bytes), rate);
    }
    uint8_t bytes[10];
    // 44100 encodes as exponent 0x400E and mantissa bytes AC 44, the rest zero.
    EncodeExtended80(44100, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10),
              (std::vector<uint8_t>{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}));
}

// The writer's files, read by sox and by the game's reader and decoders, give the same samples.
TEST(AIFFTest, WriterFilesReadTheSameInSoxAndHere)
{
    if (!SoxAvailable()) GTEST_SKIP() << "sox is not installed";
    AiffSound sound = Tone(2, 16000, 700);
    sound.sustainLoop = AiffLoop{10, 600};
    sound.baseNote = 62;
    struct Case { AiffEncoding encoding; const char* reader; } cases[] = {
        {AiffEncoding::PCM16, "aiff"}, {AiffEncoding::PCM8, "aiff"}, {AiffEncoding::Twos, "aiff"},
        {AiffEncoding::Sowt, "aiff"},  {AiffEncoding::ULaw, "sndfile"}, {AiffEncoding::ALaw, "sndfile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        std::vector<uint8_t> file = WriteAiff(sound, c.encoding);
        std::vector<int16_t> reference = SoxDecode(file, "aiff", c.reader);
        // 700 stereo frames give 1400 samples.
        ASSERT_EQ(reference.size(), 1400u);

        memstream stream(file.data(), file.size());
        Handle h = LoadAIFFAsSndHandle(stream);
        SInt32 offset = 0;
        DecompressSndHandle(&h, &offset);
        SoundInfo info;
        GetSoundInfo(*h + offset, &info);
        EXPECT_EQ(info.sampleRate, 16000.0);
        EXPECT_EQ(info.nChannels, 2);
        EXPECT_EQ(info.baseNote, 62);
        std::vector<int16_t> ours(1400);
        if (info.sampleSize == 8) {
            // 8-bit samples are offset binary: b × 256 − 32768 maps 0x80 to 0 and 0xFF to 32512.
            for (size_t i = 0; i < ours.size(); i++) ours[i] = int16_t(uint8_t(info.dataStart[i]) * 256 - 32768);
        } else {
            // 16-bit output must be 1400 × 2 = 2800 little-endian bytes, so it copies straight
            // into int16_t on this host.
            ASSERT_EQ(info.decompressedLength, 2800);
            ASSERT_FALSE(info.bigEndian);
            std::memcpy(ours.data(), info.dataStart, 2800);
        }
        EXPECT_EQ(ours, reference);
        DisposeHandle(h);
    }
}

}  // namespace
