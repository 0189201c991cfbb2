// Helpers shared by the audio tests: running sox as an independent decoder, temporary files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

inline bool SoxAvailable()
{
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

inline std::filesystem::path AudioTestTempDir()
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("verdil-audio-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Decodes a whole sound file with sox into interleaved 16-bit host-order samples; empty when sox fails.
// `reader` is sox's file type ("aiff", or "sndfile" for sox's libsndfile reader, which knows more AIFF-C types).
inline std::vector<int16_t> SoxDecode(const std::vector<uint8_t>& file, const std::string& extension,
                                      const std::string& reader)
{
    const std::filesystem::path dir = AudioTestTempDir();
    const std::filesystem::path in = dir / ("in." + extension);
    const std::filesystem::path out = dir / "out.raw";
    WriteBytes(in, file);
    std::filesystem::remove(out);
    const std::string command = "sox -V1 -t " + reader + " '" + in.string() + "' -t raw -e signed-integer -b 16 -L '" +
                                out.string() + "' 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    std::vector<uint8_t> bytes = ok ? ReadBytes(out) : std::vector<uint8_t>{};
    std::filesystem::remove_all(dir);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

// The AIFF files other programs wrote (tests/fixtures/audio-aiff), each next to FFmpeg's decode of it as 16-bit
// little-endian samples ("name.s16le"). Sorted by name.
inline std::vector<std::filesystem::path> ForeignAiffFixtures()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VERDIL_SOURCE_DIR) /
                                                                 "tests/fixtures/audio-aiff")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".aiff" || extension == ".aifc") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<int16_t> ReadS16le(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

// Empty when `ours` has the reference's length and no sample more than 1 LSB away; otherwise what differs.
inline std::string CompareWithin1Lsb(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference)
{
    if (ours.size() != reference.size())
        return std::to_string(ours.size()) + " samples instead of " + std::to_string(reference.size());
    for (size_t i = 0; i < ours.size(); i++)
        if (std::abs(int(ours[i]) - int(reference[i])) > 1)
            return "sample " + std::to_string(i) + " is " + std::to_string(ours[i]) + " instead of " +
                   std::to_string(reference[i]);
    return "";
}

// The message of the exception `fn` throws, or "(no error)".
template <typename Fn>
std::string ErrorOf(Fn fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
