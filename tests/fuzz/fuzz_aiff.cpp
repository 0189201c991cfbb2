// Fuzz target for the AIFF reader, 'snd ' resource parsing and decompression, and the codecs.
// The first byte chooses what the rest of the input is fed to.
#include "Audio/AIFF.h"
#include "Audio/AudioFourCC.h"
#include "Audio/Codecs.h"
#include "Audio/SoundManager.h"
#include "Toolbox/MemStream.h"
#include "Toolbox/Memory.h"

#include <iostream>
#include <cstring>
#include <exception>
#include <vector>

using namespace Mirel;

namespace {

void FuzzAiff(const uint8_t* data, size_t size)
{
    memstream stream(data, size);
    Handle sound = LoadAIFFAsSndHandle(stream);
    try {
        SInt32 offset = 0;
        DecompressSndHandle(&sound, &offset);
    } catch (const std::exception&) {
    }
    DisposeHandle(sound);
}

void FuzzSndResource(const uint8_t* data, size_t size)
{
    Handle sound = NewHandle(Size(size));
    if (size) std::memcpy(*sound, data, size);
    try {
        SInt32 offset = 0;
        if (GetSoundHeaderOffset(sound, &offset) == noErr) DecompressSndHandle(&sound, &offset);
    } catch (const std::exception&) {
    }
    DisposeHandle(sound);
}

void FuzzCodec(const uint8_t* data, size_t size)
{
    if (size < 2) return;
    static const uint32_t kTypes[] = {AudioFourCC("MAC3"), AudioFourCC("ima4"), AudioFourCC("ulaw"),
                                      AudioFourCC("alaw")};
    auto codec = MakeCodec(kTypes[data[0] % 4]);
    const int channels = 1 + data[1] % 4;
    std::span<const uint8_t> input(data + 2, size - 2);
    const size_t packets = input.size() / size_t(codec->BytesPerPacket() * channels);
    std::vector<uint8_t> output(packets * size_t(channels * codec->SamplesPerPacket()) * 2);
    if (codec->BytesPerPacket() == 1) output.resize(input.size() * 2);
    codec->Decode(channels, input, output);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::cerr.setstate(std::ios::badbit);  // unsupported headers report themselves on std::cerr
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    try {
        switch (data[0] % 3) {
        case 0: FuzzAiff(data + 1, size - 1); break;
        case 1: FuzzSndResource(data + 1, size - 1); break;
        case 2: FuzzCodec(data + 1, size - 1); break;
        }
    } catch (const std::exception&) {
        // Every malformed input ends in an exception with a fixed text; that is the expected outcome.
    }
    return 0;
}
