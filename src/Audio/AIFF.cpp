// AIFF / AIFF-C reader: walks the chunks of the FORM into a SoundInfo and loads the sample data into the layer's
// own sound handle.
#include "Audio/AIFF.h"

#include "Audio/AudioFourCC.h"
#include "Audio/Codecs.h"
#include "Toolbox/Memory.h"
#include "Toolbox/StructPack.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

namespace Mirel {

namespace {

constexpr uint32_t AIFC_VERSION_1 = 0xA2805140;
constexpr int64_t MAX_SOUND_BYTES = std::numeric_limits<int32_t>::max() - kMirelSoundDataOffset;

struct CompressionEntry {
    OSType type;
    bool compressed;
    bool bigEndian;
    bool signedBytes;  // 8-bit samples are two's complement ('raw ' is offset binary, like the mixer's 8-bit data)
};

// Compression types accepted in COMM, and what they mean for playback.
constexpr CompressionEntry kCompressionTypes[] = {
    {AudioFourCC("NONE"), false, true, true},  {AudioFourCC("raw "), false, true, false},
    {AudioFourCC("twos"), false, true, true},  {AudioFourCC("sowt"), false, false, true},
    {AudioFourCC("MAC3"), true, true, false},  {AudioFourCC("ima4"), true, true, false},
    {AudioFourCC("ulaw"), true, true, false},  {AudioFourCC("alaw"), true, true, false},
};

const CompressionEntry* FindCompression(OSType type)
{
    for (const CompressionEntry& e : kCompressionTypes)
        if (e.type == type) return &e;
    return nullptr;
}

std::streamoff Tell(std::istream& stream)
{
    return std::streamoff(stream.tellg());
}

void Seek(std::istream& stream, std::streamoff position)
{
    stream.seekg(position);
}

int32_t ClampLength(int64_t length)
{
    return int32_t(std::clamp<int64_t>(length, 0, MAX_SOUND_BYTES));
}

// The marker table lookup; a missing ID fails with the same out-of-range text whatever the host library says.
uint32_t MarkerPosition(const std::map<int16_t, uint32_t>& markers, int16_t id)
{
    auto it = markers.find(id);
    if (it == markers.end()) throw std::out_of_range("invalid map<K, T> key");
    return it->second;
}

}  // namespace

std::streamoff ParseAIFF(std::istream& stream, SoundInfo* info)
{
    char tag[4];
    ReadExact(stream, tag, 4);
    if (std::memcmp(tag, "FORM", 4) != 0) throw std::runtime_error("AIFF: invalid FORM");
    const uint32_t formSize = ReadBigEndian32(stream);
    const std::streamoff formEnd = Tell(stream) + std::streamoff(formSize);
    ReadExact(stream, tag, 4);
    const bool isAIFC = std::memcmp(tag, "AIFC", 4) == 0;
    if (!isAIFC && std::memcmp(tag, "AIFF", 4) != 0) throw std::runtime_error("AIFF: not an AIFF or AIFC file");

    *info = SoundInfo{};
    info->compressionType = AudioFourCC("NONE");
    info->isCompressed = false;
    info->baseNote = 60;

    std::map<int16_t, uint32_t> markers;
    bool commSeen = false;
    std::streamoff dataPosition = 0;

    while (Tell(stream) != formEnd) {
        const uint32_t chunkID = ReadBigEndian32(stream);
        const uint32_t chunkSize = ReadBigEndian32(stream);
        const std::streamoff chunkStart = Tell(stream);
        const std::streamoff chunkEnd = chunkStart + std::streamoff(chunkSize);

        switch (chunkID) {
        case AudioFourCC("COMM"): {
            info->nChannels = int16_t(ReadBigEndian16(stream));
            info->nFrames = int32_t(ReadBigEndian32(stream));
            info->sampleSize = int16_t(ReadBigEndian16(stream));
            info->sampleRate = ReadExtended80(stream);
            OSType type = AudioFourCC("NONE");
            if (isAIFC) {
                type = ReadBigEndian32(stream);
                ReadPascalString(stream, 2);  // compression name, not kept
            }
            const CompressionEntry* entry = FindCompression(type);
            if (!entry) throw std::runtime_error("unknown AIFF-C compression type");
            info->compressionType = type;
            info->isCompressed = entry->compressed;
            info->bigEndian = entry->bigEndian;
            commSeen = true;
            break;
        }
        case AudioFourCC("FVER"):
            if (ReadBigEndian32(stream) != AIFC_VERSION_1) throw std::runtime_error("AIFF: unrecognized FVER");
            break;
        case AudioFourCC("MARK"): {
            const uint16_t count = ReadBigEndian16(stream);
            for (int i = 0; i < count; i++) {
                const int16_t id = int16_t(ReadBigEndian16(stream));
                markers[id] = ReadBigEndian32(stream);
                ReadPascalString(stream, 2);  // marker name, not kept
            }
            break;
        }
        case AudioFourCC("INST"): {
            info->baseNote = int8_t(ReadByte(stream));
            char skipped[5 + 2];  // detune, low/high note, low/high velocity; gain
            ReadExact(stream, skipped, sizeof(skipped));
            const uint16_t playMode = ReadBigEndian16(stream);
            const int16_t beginID = int16_t(ReadBigEndian16(stream));
            const int16_t endID = int16_t(ReadBigEndian16(stream));
            char releaseLoop[6];
            ReadExact(stream, releaseLoop, sizeof(releaseLoop));
            if (playMode == 1) {
                info->loopStart = int32_t(MarkerPosition(markers, beginID));
                info->loopEnd = int32_t(MarkerPosition(markers, endID));
            } else if (playMode != 0) {
                throw std::runtime_error("unsupported AIFF INST playMode");
            }
            break;
        }
        case AudioFourCC("SSND"): {
            if (!commSeen) throw std::runtime_error("AIFF: reached SSND before COMM");
            const uint32_t offset = ReadBigEndian32(stream);
            const uint32_t blockSize = ReadBigEndian32(stream);
            if (offset != 0 || blockSize != 0) throw std::runtime_error("AIFF: unexpected offset/blockSize in SSND");
            // The two fields must lie inside the chunk for the data length to mean anything.
            if (chunkSize < 8) throw std::runtime_error("AIFF: incorrect end-of-chunk position");
            dataPosition = Tell(stream);
            const int64_t dataBytes = int64_t(chunkSize) - 8;
            info->compressedLength = ClampLength(dataBytes);
            if (info->isCompressed) {
                const int64_t samplesPerPacket = MakeCodec(info->compressionType)->SamplesPerPacket();
                info->decompressedLength =
                    ClampLength(int64_t(info->nChannels) * int64_t(info->nFrames) * samplesPerPacket * 2);
            } else {
                info->decompressedLength = ClampLength(dataBytes);
            }
            Seek(stream, chunkEnd);
            break;
        }
        default:
            Seek(stream, chunkEnd);
            break;
        }

        if (Tell(stream) != chunkEnd) throw std::runtime_error("AIFF: incorrect end-of-chunk position");
        // Some writers leave the last chunk's pad byte out of the FORM size; the form then ends with that chunk.
        if ((Tell(stream) & 1) && chunkEnd != formEnd) stream.seekg(1, std::ios::cur);
    }

    Seek(stream, dataPosition);
    return dataPosition;
}

Handle LoadAIFFAsSndHandle(std::istream& stream)
{
    SoundInfo info;
    const std::streamoff dataPosition = ParseAIFF(stream, &info);

    // Make sure the data is really there before allocating room for it.
    stream.seekg(0, std::ios::end);
    const std::streamoff streamEnd = Tell(stream);
    Seek(stream, dataPosition);
    if (streamEnd < 0 || dataPosition + info.compressedLength > streamEnd)
        throw std::out_of_range("Read past end of stream!");

    Handle handle = NewHandleClear(info.compressedLength + kMirelSoundDataOffset);
    try {
        char* data = *handle + kMirelSoundDataOffset;
        ReadExact(stream, data, size_t(info.compressedLength));

        // 8-bit AIFF samples are signed, while the mixer's 8-bit format (that of 'snd ' resources) is
        // offset binary: convert here so that 8-bit files do not play as distorted noise.
        const CompressionEntry* entry = FindCompression(info.compressionType);
        if (!info.isCompressed && info.sampleSize == 8 && entry && entry->signedBytes) {
            for (int32_t i = 0; i < info.compressedLength; i++) data[i] = char(uint8_t(data[i]) ^ 0x80);
            info.compressionType = AudioFourCC("raw ");
        }

        info.dataStart = data;
        WriteMirelSoundHeader(*handle, info);
    } catch (...) {
        DisposeHandle(handle);
        throw;
    }
    return handle;
}

}  // namespace Mirel
