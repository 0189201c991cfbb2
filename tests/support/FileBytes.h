// Whole files as bytes, for tests that build, damage or compare files on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace TestFiles {

using Bytes = std::vector<uint8_t>;

// The file's bytes; empty when it cannot be read.
inline Bytes ReadFileBytes(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file with these bytes, creating its folder when needed.
inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
	if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace TestFiles
