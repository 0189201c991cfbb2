// Helpers shared by the audio tests: running sox as an independent decoder, temporary files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
