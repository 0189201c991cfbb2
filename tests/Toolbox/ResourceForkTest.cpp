// Resource forks: map reading, the resource-file chain and loading, over forks made by the tools writer.
#include "Toolbox/ResourceFork.h"
#include "lib/AppleDoubleWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

using namespace Mirel;

namespace {

ByteVector Bytes(const std::string& s) { return ByteVector(s.begin(), s.end()); }

std::string AsString(const ByteVector& v) { return std::string(v.begin(), v.end()); }

void PokeBE32(ByteVector& v, size_t at, uint32_t value)
{
	v[at] = uint8_t(value >> 24);
	v[at + 1] = uint8_t(value >> 16);
	v[at + 2] = uint8_t(value >> 8);
	v[at + 3] = uint8_t(value);
}

uint32_t PeekBE32(const ByteVector& v, size_t at)
{
	return (uint32_t(v[at]) << 24) | (uint32_t(v[at + 1]) << 16) | (uint32_t(v[at + 2]) << 8) | v[at + 3];
}

// Reads a map from a fork placed after some leading bytes, as it sits inside a side file.
ResourceTypeMap ReadMapAt(const ByteVector& fork, size_t leading = 0, int16_t refNum = 5)
{
	std::string bytes(leading, '\x55');
	bytes += AsString(fork);
	std::istringstream stream(bytes);
	stream.seekg(std::streamoff(leading));
	return ReadResourceMap(stream, refNum);
}

template <class E>
std::string ThrownText(const ByteVector& fork)
{
	try
	{
		ReadMapAt(fork);
	}
	catch (const E& e)
	{
		return e.what();
	}
	catch (const std::exception& e)
	{
		return std::string("wrong exception type: ") + e.what();
	}
	return "nothing thrown";
}

ResourceForkBuilder SampleFork()
{
	ResourceForkBuilder b;
	b.Add(MakeResType("Hedr"), 1000, Bytes("header!"), "Skeleton Header", kResAttr_Purgeable);
	b.Add(MakeResType("Bone"), 1001, Bytes("bone one"));
	b.Add(MakeResType("Bone"), -3, Bytes(""), "", kResAttr_Locked | kResAttr_Preload);
	b.Add(MakeResType("\xC0zzz"), 7, Bytes("high type"), std::string(255, 'n'));
	return b;
}

}

TEST(ResourceMap, ReadsTypesIDsNamesAttributesAndDataPositions)
{
	const ByteVector fork = SampleFork().Build();
	const size_t leading = 82;	// as if behind an AppleDouble header
	const ResourceTypeMap map = ReadMapAt(fork, leading);

	// Types in unsigned order, IDs in signed order.
	ASSERT_EQ(map.size(), 3u);
	auto it = map.begin();
	EXPECT_EQ(it->first, MakeResType("Bone"));
	EXPECT_EQ((++it)->first, MakeResType("Hedr"));
	EXPECT_EQ((++it)->first, MakeResType("\xC0zzz"));

	const ResourceIDMap& bones = map.at(MakeResType("Bone"));
	ASSERT_EQ(bones.size(), 2u);
	EXPECT_EQ(bones.begin()->first, -3);

	const ResourceForkBuilder sample = SampleFork();
	for (const ResourceForkItem& item : sample.Items())
	{
		const ResourceEntry& e = map.at(item.type).at(item.id);
		EXPECT_EQ(e.refNum, 5);
		EXPECT_EQ(e.type, item.type);
		EXPECT_EQ(e.id, item.id);
		EXPECT_EQ(e.flags, item.attributes);
		EXPECT_EQ(e.name, item.name);
		ASSERT_EQ(e.size, item.data.size());
		EXPECT_EQ(ByteVector(fork.begin() + (e.dataPosition - leading),
			fork.begin() + (e.dataPosition - leading) + e.size), item.data);
	}
}

TEST(ResourceMap, DuplicateTypeAndIDKeepsTheEntryReadLast)
{
	ResourceForkBuilder b;
	b.Add(MakeResType("Hedr"), 1, Bytes("first"));
	b.Add(MakeResType("Hedr"), 1, Bytes("second!"), "later");
	const ResourceTypeMap map = ReadMapAt(b.Build());
	const ResourceEntry& e = map.at(MakeResType("Hedr")).at(1);
	EXPECT_EQ(e.size, 7u);
	EXPECT_EQ(e.name, "later");
}

TEST(ResourceMap, EmptyForkHasNoTypes)
{
	EXPECT_TRUE(ReadMapAt(ResourceForkBuilder().Build()).empty());
}

TEST(ResourceMap, DamagedForksFailWithTheirTexts)
{
	ResourceForkBuilder compressed = SampleFork();
	compressed.Add(MakeResType("Zzzz"), 9, Bytes("x"), "", kResAttr_Compressed);
	EXPECT_EQ(ThrownText<std::runtime_error>(compressed.Build()),
		"FSpOpenResFile: Compressed resources not supported yet");

	for (uint32_t offset : {0u, 255u, 257u, 512u, 0xFFFFFFFFu})
	{
		ByteVector wrongOffset = SampleFork().Build();
		PokeBE32(wrongOffset, RESFORK_DATA_OFFSET_FIELD, offset);
		EXPECT_EQ(ThrownText<std::runtime_error>(wrongOffset), "FSpOpenResFile: Unexpected data offset") << offset;
	}

	const ByteVector good = SampleFork().Build();
	for (size_t keep : {size_t(0), size_t(10), size_t(255), size_t(256), good.size() - 1})
	{
		ByteVector truncated(good.begin(), good.begin() + keep);
		EXPECT_EQ(ThrownText<std::out_of_range>(truncated), "Read past end of stream!") << keep;
	}

	ByteVector mapPastEnd = good;
	PokeBE32(mapPastEnd, RESFORK_MAP_OFFSET_FIELD, 0x7FFFFFF0);
	EXPECT_EQ(ThrownText<std::out_of_range>(mapPastEnd), "Read past end of stream!");
}

TEST(ResourceMap, OverlappingReferenceListsAreRefusedInsteadOfLoadingForever)
{
	// 8000 types whose reference lists all claim 65536 entries at the same place: half a billion
	// references in a fork with room for some seventy thousand.
	constexpr size_t kTypes = 8000;
	constexpr size_t kRefs = 65536;
	ResourceForkBuilder b;
	b.Add(MakeResType("Hedr"), 1, Bytes("x"));
	ByteVector fork = b.Build();
	const size_t map = PeekBE32(fork, RESFORK_MAP_OFFSET_FIELD);
	fork.resize(map + 28);
	fork.push_back(uint8_t((kTypes - 1) >> 8));
	fork.push_back(uint8_t(kTypes - 1));
	const size_t refListOffset = 2 + 8 * kTypes;	// from the type list start, map + 28
	for (size_t t = 0; t < kTypes; t++)
	{
		const uint8_t entry[8] = {'H', 'e', 'd', 'r', 0xFF, 0xFF, uint8_t(refListOffset >> 8), uint8_t(refListOffset)};
		fork.insert(fork.end(), entry, entry + 8);
	}
	for (size_t r = 0; r < kRefs; r++)
	{
		const uint8_t ref[12] = {uint8_t(r >> 8), uint8_t(r), 0xFF, 0xFF};	// no name, data offset 0
		fork.insert(fork.end(), ref, ref + 12);
	}
	EXPECT_EQ(ThrownText<std::out_of_range>(fork), "Read past end of stream!");
}
