// Writers for classic resource forks and AppleDouble side files.
#include "lib/AppleDoubleWriter.h"

#include <fstream>
#include <map>
#include <stdexcept>

namespace {

// These appenders write the most significant byte first, which gives the big-endian layout used by
// forks and side files; the Poke variants below overwrite bytes that were already reserved instead
// of appending.
void PutU8(ByteVector& out, uint8_t v) { out.push_back(v); }

void PutU16(ByteVector& out, uint16_t v)
{
	out.push_back(uint8_t(v >> 8));
	out.push_back(uint8_t(v));
}

void PutU32(ByteVector& out, uint32_t v)
{
	PutU16(out, uint16_t(v >> 16));
	PutU16(out, uint16_t(v));
}

// Overwrites two existing bytes, so the caller must already have sized the vector to at least at +
// 2.
void PokeU16(ByteVector& out, size_t at, uint16_t v)
{
	out[at] = uint8_t(v >> 8);
	out[at + 1] = uint8_t(v);
}

void PokeU32(ByteVector& out, size_t at, uint32_t v)
{
	PokeU16(out, at, uint16_t(v >> 16));
	PokeU16(out, at + 2, uint16_t(v));
}

}

//----------------------------------------------------------------------------------------------------
// ResourceForkBuilder
//----------------------------------------------------------------------------------------------------

ResourceForkBuilder& ResourceForkBuilder::Add(uint32_t type, int16_t id, ByteVector data, std::string name,
	uint8_t attributes)
{
	// Nothing is checked here; names, counts and sizes are validated only when Build runs.
	mItems.push_back(ResourceForkItem{type, id, std::move(name), attributes, std::move(data)});
	return *this;
}

ResourceForkBuilder& ResourceForkBuilder::Add(const ResourceForkItem& item)
{
	mItems.push_back(item);
	return *this;
}

// Lays out the fork in one pass: it groups references by type, fills the data area and the name
// list, sizes the map from those, writes the map, then builds the 256-byte header and copies its
// first 16 bytes into the map.
ByteVector ResourceForkBuilder::Build() const
{
	// Group references by type, types in order of first appearance.
	std::vector<uint32_t> typeOrder;
	// The map is used only to look up each type's references; the order comes from typeOrder.
	// Duplicate type/ID pairs are both kept.
	std::map<uint32_t, std::vector<size_t>> refsByType;
	for (size_t i = 0; i < mItems.size(); i++)
	{
		auto [it, inserted] = refsByType.try_emplace(mItems[i].type);
		if (inserted)
			typeOrder.push_back(mItems[i].type);
		it->second.push_back(i);
	}
	// The type count and each per-type reference count are stored minus one in 16 bits, so at most
	// 0x10000 of each fit.
	if (typeOrder.size() > 0x10000)
		throw std::length_error("resource fork: too many types");
	for (const auto& [type, refs] : refsByType)
		if (refs.size() > 0x10000)
			throw std::length_error("resource fork: too many resources of one type");

	// Data area.
	ByteVector data;
	std::vector<uint32_t> dataOffsets;
	for (const ResourceForkItem& item : mItems)
	{
		// The check runs before this item is appended, so it bounds the offset stored for this
		// item, which must fit the 24-bit field packed below.
		if (data.size() > RESFORK_MAX_DATA_AREA)
			throw std::length_error("resource fork: data area too large");
		// The offset is relative to the start of the data area and points at the item's 32-bit
		// length word.
		dataOffsets.push_back(uint32_t(data.size()));
		PutU32(data, uint32_t(item.data.size()));
		data.insert(data.end(), item.data.begin(), item.data.end());
	}

	// Name list.
	ByteVector names;
	std::vector<uint16_t> nameOffsets;
	for (const ResourceForkItem& item : mItems)
	{
		if (item.name.empty())
		{
			// 0xFFFF marks a resource with no name, which is why a real name-list offset may go no
			// higher than 0xFFFE.
			nameOffsets.push_back(0xFFFF);
			continue;
		}
		if (item.name.size() > 255)
			throw std::length_error("resource fork: resource name longer than 255 bytes");
		if (names.size() > RESFORK_MAX_NAME_LIST)
			throw std::length_error("resource fork: name list too large");
		nameOffsets.push_back(uint16_t(names.size()));
		PutU8(names, uint8_t(item.name.size()));
		names.insert(names.end(), item.name.begin(), item.name.end());
	}

	// Map: 22 bytes of header copy, next-map handle and file reference, attributes, the two list
	// offsets, then the type list (count - 1 and 8 bytes per type) followed by the reference lists.
	constexpr size_t kTypeListOffset = 28;
	// For example, 2 types and 3 resources give a type list of 2 + 16 = 18 bytes, reference lists
	// of 36 bytes, and a name list at 28 + 18 + 36 = 82.
	const size_t typeListBytes = 2 + 8 * typeOrder.size();
	const size_t refListBytes = 12 * mItems.size();
	const size_t nameListOffset = kTypeListOffset + typeListBytes + refListBytes;
	if (nameListOffset > 0xFFFF)
		throw std::length_error("resource fork: map too large");

	// The first 16 of these zero bytes are later overwritten with the header copy; the remaining 6
	// (next-map handle and file reference) stay zero.
	ByteVector map(22, 0);
	PutU16(map, 0);							// map attributes
	PutU16(map, uint16_t(kTypeListOffset));
	PutU16(map, uint16_t(nameListOffset));
	// With no items, size() - 1 wraps around and is stored as 0xFFFF.
	PutU16(map, uint16_t(typeOrder.size() - 1));	// 0xFFFF for a fork without resources

	// Each reference-list offset is counted from the start of the type list, including its 2-byte
	// count. With two types the first list starts at 18 and the second at 18 + 12 × (references of
	// the first type).
	size_t refListOffset = typeListBytes;		// from the start of the type list
	for (uint32_t type : typeOrder)
	{
		PutU32(map, type);
		PutU16(map, uint16_t(refsByType[type].size() - 1));
		PutU16(map, uint16_t(refListOffset));
		refListOffset += 12 * refsByType[type].size();
	}
	for (uint32_t type : typeOrder)
	{
		for (size_t i : refsByType[type])
		{
			PutU16(map, uint16_t(mItems[i].id));
			PutU16(map, nameOffsets[i]);
			// The attributes go in the top byte and the 24-bit data-area offset in the low three
			// bytes.
			PutU32(map, (uint32_t(mItems[i].attributes) << 24) | (dataOffsets[i] & 0xFFFFFF));
			// The reserved handle field is left at zero.
			PutU32(map, 0);
		}
	}
	// The name list lands exactly at nameListOffset, because the type list and reference lists
	// before it have the sizes used to compute that offset.
	map.insert(map.end(), names.begin(), names.end());

	ByteVector fork(RESFORK_HEADER_SIZE, 0);
	// The data area follows the header directly, and the map follows the data area.
	PokeU32(fork, RESFORK_DATA_OFFSET_FIELD, uint32_t(RESFORK_HEADER_SIZE));
	PokeU32(fork, RESFORK_MAP_OFFSET_FIELD, uint32_t(RESFORK_HEADER_SIZE + data.size()));
	PokeU32(fork, 8, uint32_t(data.size()));
	PokeU32(fork, 12, uint32_t(map.size()));
	// The map starts with a copy of the 16 header bytes.
	for (size_t i = 0; i < 16; i++)
		map[i] = fork[i];
	fork.insert(fork.end(), data.begin(), data.end());
	fork.insert(fork.end(), map.begin(), map.end());
	return fork;
}

//----------------------------------------------------------------------------------------------------
// AppleDouble
//----------------------------------------------------------------------------------------------------

ByteVector BuildAppleDouble(const std::vector<AppleDoubleEntry>& entries)
{
	// The entry count is stored in 16 bits.
	if (entries.size() > 0xFFFF)
		throw std::length_error("AppleDouble: too many entries");
	ByteVector out;
	PutU32(out, APPLEDOUBLE_MAGIC);
	PutU32(out, APPLEDOUBLE_VERSION);
	// The 16 filler bytes are zero.
	out.resize(out.size() + 16, 0);
	PutU16(out, uint16_t(entries.size()));

	// The first entry's bytes start after the 26-byte header and the 12-byte-per-entry table; two
	// entries give 26 + 24 = 50.
	uint64_t offset = APPLEDOUBLE_HEADER_SIZE + APPLEDOUBLE_ENTRY_SIZE * entries.size();
	for (const AppleDoubleEntry& e : entries)
	{
		// Offsets and lengths are 32-bit fields; accumulating in 64 bits lets the overflow be
		// caught before anything is truncated.
		if (offset + e.bytes.size() > 0xFFFFFFFFu)
			throw std::length_error("AppleDouble: file too large");
		PutU32(out, e.id);
		PutU32(out, uint32_t(offset));
		PutU32(out, uint32_t(e.bytes.size()));
		offset += e.bytes.size();
	}
	// The bytes are appended in the same order as the table, so each offset computed above
	// matches.
	for (const AppleDoubleEntry& e : entries)
		out.insert(out.end(), e.bytes.begin(), e.bytes.end());
	return out;
}

ByteVector BuildResourceSideFile(const ByteVector& resourceFork, uint32_t fileType, uint32_t creator)
{
	ByteVector finderInfo;
	PutU32(finderInfo, fileType);
	PutU32(finderInfo, creator);
	// The Finder info is the file type and creator followed by zero padding up to 32 bytes.
	finderInfo.resize(32, 0);
	// The Finder-info entry comes first and the resource fork second.
	return BuildAppleDouble({{kAppleDouble_FinderInfo, finderInfo}, {kAppleDouble_ResourceFork, resourceFork}});
}

std::filesystem::path SideFilePath(const std::filesystem::path& dataFile)
{
	std::filesystem::path side = dataFile;
	// += appends to the whole filename, so "a/b.dat" becomes "a/b.dat.rsrc" and the extension is
	// not replaced.
	side += ".rsrc";
	return side;
}

void WriteBytesToFile(const std::filesystem::path& path, const ByteVector& bytes)
{
	// trunc replaces any existing content. Parent folders are not created here.
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	if (out)
		out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	// Closing before the check makes a failed flush show up. A failed open also leaves the stream
	// failed, so it reaches the throw as well.
	out.close();
	if (!out)
		throw std::runtime_error("cannot write " + path.string());
}

void WriteResourceSideFile(const std::filesystem::path& dataFile, const ResourceForkBuilder& fork,
	uint32_t fileType, uint32_t creator)
{
	// The fork and side file are built fully in memory first, so a length_error from Build leaves
	// no file written.
	WriteBytesToFile(SideFilePath(dataFile), BuildResourceSideFile(fork.Build(), fileType, creator));
}
