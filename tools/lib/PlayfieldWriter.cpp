// Writer for playfield files: the resources of a ".ter" resource fork from an in-memory description.
#include "lib/PlayfieldWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Big-endian record writer.
struct BigEndian
{
	ByteVector bytes;

	void U8(uint8_t v) { bytes.push_back(v); }
	// Each wider writer is built from two narrower ones, high half first, so the whole record is
	// big-endian: U16(0x1234) emits 0x12 then 0x34.
	void U16(uint16_t v) { U8(uint8_t(v >> 8)); U8(uint8_t(v)); }
	void U32(uint32_t v) { U16(uint16_t(v >> 16)); U16(uint16_t(v)); }
	void I16(int16_t v) { U16(uint16_t(v)); }
	void I32(int32_t v) { U32(uint32_t(v)); }
	// The float's bit pattern is copied through memcpy and written as one big-endian 32-bit word,
	// four bytes per value.
	void F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); U32(u); }
	void Pad(int n) { for (int i = 0; i < n; i++) U8(0); }
};

// Two bytes per word, so the resource is twice the list length; an empty list gives an empty
// resource.
ByteVector Words(const std::vector<uint16_t>& words)
{
	BigEndian out;
	for (uint16_t w : words)
		out.U16(w);
	return std::move(out.bytes);
}

// Eleven 4-byte fields, 44 bytes in all, matching PLAYFIELD_HEADER_SIZE. Each count field takes
// its header* override when set, else the real list size, so a test can write a header that
// disagrees with the data.
ByteVector Header(const PlayfieldContent& c)
{
	BigEndian out;
	out.U32(c.version);
	out.I32(c.headerNumItems.value_or(int32_t(c.items.size())));
	out.I32(c.width);
	out.I32(c.depth);
	out.I32(c.reserved);
	out.I32(c.headerNumTextureTiles.value_or(PlayfieldTextureTileCount(c)));
	out.F32(c.heightScale);
	out.F32(c.unusedFloats[0]);
	out.F32(c.unusedFloats[1]);
	out.I32(c.headerNumSplines.value_or(int32_t(c.splines.size())));
	out.I32(c.headerNumFences.value_or(int32_t(c.fences.size())));
	return std::move(out.bytes);
}

ByteVector Xlat(const PlayfieldContent& c)
{
	if (!c.xlat.empty())
		return Words(c.xlat);
	// With no Xlat given, the identity table has one entry per texture tile and never fewer than
	// one: no texture pixels give {0}, three tiles give {0, 1, 2}.
	std::vector<uint16_t> identity(size_t(std::max(1, PlayfieldTextureTileCount(c))));
	for (size_t i = 0; i < identity.size(); i++)
		identity[i] = uint16_t(i);
	return Words(identity);
}

ByteVector Heights(const PlayfieldContent& c, const PlayfieldLayer& layer)
{
	BigEndian out;
	// rawHeights replace the scaled heights entirely; the heights list is not read then.
	if (!layer.rawHeights.empty())
	{
		for (float h : layer.rawHeights)
			out.F32(h);
	}
	else
	{
		// With heightScale equal to TILE_WORLD_SIZE the stored value is the world height itself;
		// halving heightScale halves every stored value.
		for (float h : layer.heights)
			out.F32(h * c.heightScale / float(TILE_WORLD_SIZE));
	}
	return std::move(out.bytes);
}

ByteVector SplitFlags(const PlayfieldContent& c, const PlayfieldLayer& layer)
{
	if (!layer.splitFlags.empty())
		return layer.splitFlags;
	// One zero byte per tile; a negative width or depth counts as 0 and yields an empty resource.
	// A 10 × 10 map gives 100 zero bytes.
	return ByteVector(size_t(std::max(0, c.width)) * size_t(std::max(0, c.depth)), 0);
}

ByteVector Items(const std::vector<TerrainItemEntry>& items)
{
	BigEndian out;
	// Items go out in list order with no sorting: x, the second coordinate (MapItem puts z there),
	// type, one byte per parm entry, flags.
	for (const TerrainItemEntry& it : items)
	{
		out.U16(it.x);
		out.U16(it.y);
		out.U16(it.type);
		for (uint8_t p : it.parm)
			out.U8(p);
		out.U16(it.flags);
	}
	return std::move(out.bytes);
}

// Eight bytes per point, x then z as floats; used for both the nubs and the stored points.
ByteVector Points(const std::vector<SplinePoint>& points)
{
	BigEndian out;
	for (const SplinePoint& p : points)
	{
		out.F32(p.x);
		out.F32(p.z);
	}
	return std::move(out.bytes);
}

ByteVector SplineItems(const std::vector<SplineItemEntry>& items)
{
	BigEndian out;
	for (const SplineItemEntry& it : items)
	{
		out.F32(it.placement);
		out.U16(it.type);
		for (uint8_t p : it.parm)
			out.U8(p);
		out.U16(it.flags);
	}
	return std::move(out.bytes);
}

// ">hxxiiihxxi4h": numNubs, pad, nub placeholder, numPoints, point placeholder, numItems, pad, item placeholder,
// bounds.
ByteVector SplineList(const std::vector<PlayfieldSpline>& splines)
{
	BigEndian out;
	for (const PlayfieldSpline& s : splines)
	{
		// Record layout: 2+2+4+4+4+2+2+4+8 = 32 bytes, matching PLAYFIELD_SPLINE_RECORD_SIZE. The
		// three zero words fill the placeholder slots.
		out.I16(s.recordNumNubs.value_or(int16_t(s.nubs.size())));
		out.Pad(2);
		out.I32(0);
		out.I32(s.recordNumPoints.value_or(int32_t(s.points.size())));
		out.I32(0);
		out.I16(s.recordNumItems.value_or(int16_t(s.items.size())));
		out.Pad(2);
		out.I32(0);
		// Spline bounds are written as stored, never computed, unlike fence bounds.
		for (int16_t b : s.bounds)
			out.I16(b);
	}
	return std::move(out.bytes);
}

// Explicit bounds win; with no nubs the bounds are all zero. Otherwise they are min/max over the
// nubs: nubs (10, 50) and (30, 20) give top 20, left 10, bottom 50, right 30.
std::array<int16_t, 4> FenceBoundsOf(const PlayfieldFence& f)
{
	if (f.bounds)
		return *f.bounds;
	if (f.nubs.empty())
		return {0, 0, 0, 0};
	int32_t top = f.nubs[0].z, bottom = f.nubs[0].z, left = f.nubs[0].x, right = f.nubs[0].x;
	for (const FenceNub& n : f.nubs)
	{
		top = std::min(top, n.z);
		bottom = std::max(bottom, n.z);
		left = std::min(left, n.x);
		right = std::max(right, n.x);
	}
	return {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// ">Hhi4h": type, numNubs, nub placeholder, bounds top, left, bottom, right.
ByteVector FenceList(const std::vector<PlayfieldFence>& fences)
{
	BigEndian out;
	for (const PlayfieldFence& f : fences)
	{
		// Record layout: 2+2+4+8 = 16 bytes, matching PLAYFIELD_FENCE_RECORD_SIZE.
		out.U16(f.type);
		out.I16(f.recordNumNubs.value_or(int16_t(f.nubs.size())));
		out.I32(0);
		for (int16_t b : FenceBoundsOf(f))
			out.I16(b);
	}
	return std::move(out.bytes);
}

// Each nub is two 32-bit integers, x then z.
ByteVector FenceNubs(const std::vector<FenceNub>& nubs)
{
	BigEndian out;
	for (const FenceNub& n : nubs)
	{
		out.I32(n.x);
		out.I32(n.z);
	}
	return std::move(out.bytes);
}

}  // namespace

int PlayfieldTextureTileCount(const PlayfieldContent& content)
{
	// Integer division: pixels that do not fill a whole tile are not counted.
	return int(content.texturePixels.size() / size_t(TERRAIN_TILE_PIXELS * TERRAIN_TILE_PIXELS));
}

size_t PlayfieldVertexIndex(const PlayfieldContent& content, int row, int col)
{
	// Vertex rows are width + 1 wide: width 10, row 2, col 3 gives 2 × 11 + 3 = 25, while
	// PlayfieldTileIndex gives 2 × 10 + 3 = 23.
	return size_t(row) * size_t(content.width + 1) + size_t(col);
}

size_t PlayfieldTileIndex(const PlayfieldContent& content, int row, int col)
{
	return size_t(row) * size_t(content.width) + size_t(col);
}

PlayfieldLayer MakeFlatPlayfieldLayer(int width, int depth, float height, uint16_t color)
{
	PlayfieldLayer layer;
	// Negative sizes count as 0; 10 × 10 gives 100 tiles and 121 vertices.
	const size_t tiles = size_t(std::max(0, width)) * size_t(std::max(0, depth));
	const size_t vertices = size_t(std::max(0, width) + 1) * size_t(std::max(0, depth) + 1);
	layer.tiles.assign(tiles, 0);
	layer.heights.assign(vertices, height);
	layer.colors.assign(vertices, color);
	layer.splitFlags.assign(tiles, 0);
	return layer;
}

PlayfieldContent MakeFlatPlayfield(int width, int depth)
{
	PlayfieldContent c;
	c.width = width;
	c.depth = depth;
	// Exactly one texture tile, and xlat stays empty, so Xlat writes the identity {0}.
	c.texturePixels.assign(size_t(TERRAIN_TILE_PIXELS * TERRAIN_TILE_PIXELS), uint16_t(0x03E0));  // green 1-5-5-5
	c.floor = MakeFlatPlayfieldLayer(width, depth);
	return c;
}

TerrainItemEntry MapItem(uint16_t x, uint16_t z, uint16_t type, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3,
	uint16_t flags)
{
	// Fields follow the struct's order, so z lands in the item's second field.
	return TerrainItemEntry{x, z, type, {p0, p1, p2, p3}, flags};
}

SplineItemEntry SplineItem(float placement, uint16_t type, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3,
	uint16_t flags)
{
	return SplineItemEntry{placement, type, {p0, p1, p2, p3}, flags};
}

ResourceForkBuilder ApplyPlayfieldEdit(const ResourceForkBuilder& resources, const PlayfieldResourceEdit& edit)
{
	ResourceForkBuilder out;
	// The list is rebuilt in its original order. Every resource matching both type and id is
	// affected, including duplicates.
	for (const ResourceForkItem& item : resources.Items())
	{
		if (item.type != edit.type || item.id != edit.id)
		{
			out.Add(item);
			continue;
		}
		ResourceForkItem changed = item;
		switch (edit.kind)
		{
			case PlayfieldEditKind::Omit:
				// This continue leaves the switch and skips the Add below, so the resource is
				// dropped.
				continue;
			case PlayfieldEditKind::Resize:
				// Shrinks by cutting the tail, or grows with zero bytes.
				changed.data.resize(edit.size, 0);
				break;
			case PlayfieldEditKind::Replace:
				changed.data = edit.data;
				break;
			case PlayfieldEditKind::Add:
				break;
		}
		out.Add(changed);
	}
	// Add appends at the end even when a resource with that type and id already exists, leaving
	// two.
	if (edit.kind == PlayfieldEditKind::Add)
		out.Add(edit.type, edit.id, edit.data);
	return out;
}

ResourceForkBuilder BuildPlayfieldResources(const PlayfieldContent& c)
{
	// Resources are added in a fixed order: Hedr, Timg, Xlat, then each per-layer type with floor
	// at id and ceiling at id + 1, then Itms (written even when empty), splines, fences.
	ResourceForkBuilder fork;
	const int16_t id = kPlayfieldResID;
	const bool ceiling = c.ceiling.has_value();

	fork.Add(kPlayfieldRes_Hedr, id, Header(c));
	fork.Add(kPlayfieldRes_Timg, id, Words(c.texturePixels));
	fork.Add(kPlayfieldRes_Xlat, id, Xlat(c));
	fork.Add(kPlayfieldRes_Layr, id, Words(c.floor.tiles));
	if (ceiling)
		fork.Add(kPlayfieldRes_Layr, id + 1, Words(c.ceiling->tiles));
	fork.Add(kPlayfieldRes_YCrd, id, Heights(c, c.floor));
	if (ceiling)
		fork.Add(kPlayfieldRes_YCrd, id + 1, Heights(c, *c.ceiling));
	fork.Add(kPlayfieldRes_Vcol, id, Words(c.floor.colors));
	if (ceiling)
		fork.Add(kPlayfieldRes_Vcol, id + 1, Words(c.ceiling->colors));
	fork.Add(kPlayfieldRes_Splt, id, SplitFlags(c, c.floor));
	if (ceiling)
		fork.Add(kPlayfieldRes_Splt, id + 1, SplitFlags(c, *c.ceiling));
	fork.Add(kPlayfieldRes_Itms, id, Items(c.items));

	if (!c.splines.empty() || c.writeEmptySplineList)
	{
		fork.Add(kPlayfieldRes_Spln, id, SplineList(c.splines));
		for (size_t i = 0; i < c.splines.size(); i++)
		{
			const PlayfieldSpline& s = c.splines[i];
			// Spline i uses id + i for its three resources; fences number their nub lists the same
			// way.
			const int16_t sid = int16_t(id + int(i));
			fork.Add(kPlayfieldRes_SpNb, sid, Points(s.nubs));
			fork.Add(kPlayfieldRes_SpPt, sid, Points(s.points));
			fork.Add(kPlayfieldRes_SpIt, sid, SplineItems(s.items));
		}
	}

	if (!c.fences.empty() || c.writeEmptyFenceList)
	{
		fork.Add(kPlayfieldRes_Fenc, id, FenceList(c.fences));
		for (size_t i = 0; i < c.fences.size(); i++)
			fork.Add(kPlayfieldRes_FnNb, int16_t(id + int(i)), FenceNubs(c.fences[i].nubs));
	}

	// Edits run one after another, each on the previous result, so a Replace after an Add can
	// change the added resource.
	for (const PlayfieldResourceEdit& edit : c.edits)
		fork = ApplyPlayfieldEdit(fork, edit);
	return fork;
}

ByteVector BuildPlayfieldSideFile(const PlayfieldContent& content)
{
	return BuildResourceSideFile(BuildPlayfieldResources(content).Build());
}

void WritePlayfieldFile(const std::filesystem::path& file, const PlayfieldContent& content)
{
	// create_directories without an error_code throws std::filesystem::filesystem_error when the
	// folder cannot be made.
	if (file.has_parent_path())
		std::filesystem::create_directories(file.parent_path());
	WriteResourceSideFile(file, BuildPlayfieldResources(content));
}
