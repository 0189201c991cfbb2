// Writers for classic resource forks and the AppleDouble side files that carry them ("name.rsrc").
//
// A fork is built in memory from a list of resources and laid out the way the game's reader expects:
// a 256-byte header, the data area (each resource as a 32-bit length and its bytes, in the order
// added), then the map with its type list, reference lists and name list. Types appear in the map in
// the order they were first added and references in the order they were added, so a caller can make
// a fork with a duplicate type/ID pair when a test needs one. All numbers are big-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using ByteVector = std::vector<uint8_t>;

// Four-character code from a four-letter string, 'Hedr' style.
constexpr uint32_t MakeResType(const char (&code)[5])
{
	return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
		| (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Resource attribute bits as stored in the map.
constexpr uint8_t kResAttr_Compressed = 0x01;
constexpr uint8_t kResAttr_Changed    = 0x02;
constexpr uint8_t kResAttr_Preload    = 0x04;
constexpr uint8_t kResAttr_Protected  = 0x08;
constexpr uint8_t kResAttr_Locked     = 0x10;
constexpr uint8_t kResAttr_Purgeable  = 0x20;
constexpr uint8_t kResAttr_SysHeap    = 0x40;

struct ResourceForkItem
{
	uint32_t	type = 0;
	int16_t		id = 0;
	std::string	name;			// empty: the resource has no name
	uint8_t		attributes = 0;
	ByteVector	data;
};

// Byte offsets of the fork's fixed header fields, for tests that damage a fork on purpose.
constexpr size_t RESFORK_DATA_OFFSET_FIELD = 0;
constexpr size_t RESFORK_MAP_OFFSET_FIELD = 4;
constexpr size_t RESFORK_HEADER_SIZE = 256;
// Limits of the format: a 24-bit data offset and a 16-bit name-list offset.
constexpr size_t RESFORK_MAX_DATA_AREA = 0xFFFFFF;
constexpr size_t RESFORK_MAX_NAME_LIST = 0xFFFE;

class ResourceForkBuilder
{
public:
	// Adds one resource; names longer than 255 bytes and forks that outgrow the format throw
	// std::length_error when built.
	ResourceForkBuilder& Add(uint32_t type, int16_t id, ByteVector data, std::string name = {},
		uint8_t attributes = 0);
	ResourceForkBuilder& Add(const ResourceForkItem& item);

	const std::vector<ResourceForkItem>& Items() const { return mItems; }

	// The whole fork as it is stored in entry 2 of a side file.
	ByteVector Build() const;

private:
	std::vector<ResourceForkItem> mItems;
};

// AppleDouble entry IDs.
constexpr uint32_t kAppleDouble_DataFork = 1;
constexpr uint32_t kAppleDouble_ResourceFork = 2;
constexpr uint32_t kAppleDouble_RealName = 3;
constexpr uint32_t kAppleDouble_FinderInfo = 9;

constexpr uint32_t APPLEDOUBLE_MAGIC = 0x00051607;
constexpr uint32_t APPLEDOUBLE_VERSION = 0x00020000;
constexpr size_t APPLEDOUBLE_HEADER_SIZE = 26;	// magic, version, 16 filler bytes, entry count
constexpr size_t APPLEDOUBLE_ENTRY_SIZE = 12;

struct AppleDoubleEntry
{
	uint32_t	id = 0;
	ByteVector	bytes;
};

// A side file holding the given entries in order, their bytes following the entry table.
ByteVector BuildAppleDouble(const std::vector<AppleDoubleEntry>& entries);

// The usual side file: a Finder-info entry carrying the file type and creator, then the resource fork.
ByteVector BuildResourceSideFile(const ByteVector& resourceFork, uint32_t fileType = 0, uint32_t creator = 0);

// The side file's host path for a data file: the file's own path plus ".rsrc".
std::filesystem::path SideFilePath(const std::filesystem::path& dataFile);

// Writes bytes to a host file, replacing it. Throws std::runtime_error naming the path on failure.
void WriteBytesToFile(const std::filesystem::path& path, const ByteVector& bytes);

// Writes the side file of dataFile (dataFile + ".rsrc") holding the built fork. The data file itself is
// not touched: the game finds a file that exists only as its side file.
void WriteResourceSideFile(const std::filesystem::path& dataFile, const ResourceForkBuilder& fork,
	uint32_t fileType = 0, uint32_t creator = 0);
