// Level kit, common items: the exit and checkpoints placed along a route, things set beside it, liquid patches
// laid over wet ground, and the game's limits on liquids.
//
// Invariants: every placement lands inside the tile its position names (positions are tile middles where the
// game centres the object on its tile); liquid patch sizes are even and at most kMaxLiquidPatchTiles.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LevelKit.h"

namespace Levels {

bool IsLiquidItem(int type)
{
	return type == kItemWater || type == kItemHoney || type == kItemLiquid2 || type == kItemLiquid3;
}

bool WaterAlwaysTessellated(int kind)
{
	return kind == kKindPond || kind == kKindAntHill;
}

namespace {
// The direction of the route's leg at waypoint `index` (the leg into the last waypoint for the last one).
P2 LegDirection(const Route& route, int index)
{
	const auto& pts = route.points;
	const int n = int(pts.size());
	const int a = std::clamp(index == n - 1 ? index - 1 : index, 0, n - 2);
	P2 d{pts[size_t(a) + 1].at.x - pts[size_t(a)].at.x, pts[size_t(a) + 1].at.z - pts[size_t(a)].at.z};
	const float len = std::hypot(d.x, d.z);
	return len > 0 ? P2{d.x / len, d.z / len} : P2{0, 1};
}

P2 TileMiddle(P2 p)
{
	return {std::floor(p.x) + 0.5f, std::floor(p.z) + 0.5f};
}
}  // namespace

P2 BesideRoute(const Route& route, int index, float offset)
{
	const P2 d = LegDirection(route, index);
	const P2 at = route.points[size_t(index)].at;
	// Right of the way travelled, seen from above with z running south: (-dz, dx).
	return {at.x - d.z * offset, at.z + d.x * offset};
}

int8_t RouteQuarterTurns(const Route& route, int index)
{
	const P2 d = LegDirection(route, index);
	const P2 at = route.points[size_t(index)].at;
	return int8_t(FacingEighths(at, {at.x + d.x, at.z + d.z}) / 2);
}

Placement ExitAtRouteEnd(const Route& route)
{
	const P2 d = LegDirection(route, int(route.points.size()) - 1);
	// With no turn the passage runs along z and its longer half and trigger lie toward +z; a quarter turn
	// lays it along +x, three quarters along -x, a half turn along -z.
	int8_t quarters;
	if (std::fabs(d.z) >= std::fabs(d.x)) quarters = d.z >= 0 ? 0 : 2;
	else quarters = d.x >= 0 ? 1 : 3;
	Placement p;
	p.at = TileMiddle(route.points.back().at);
	p.type = kItemLevelExit;
	p.parm = {quarters, 0, 0, 0};
	p.what = "level exit";
	return p;
}

Placement CheckpointOnRoute(const Route& route, int index, int number)
{
	// The flag hangs 288 units (1.8 tiles) east of its post; where the post would stand in the way (it runs
	// east or west there) the pair moves 1.2 tiles to the side farther from it.
	constexpr float kPostClearance = 1.0f, kAside = 1.2f;
	const P2 at = route.points[size_t(index)].at;
	std::vector<P2> path;
	for (const Waypoint& w : route.points) path.push_back(w.at);
	P2 post{at.x - 1.8f, at.z};
	if (DistToPath(post, path) < kPostClearance) {
		const P2 north{post.x, post.z - kAside}, south{post.x, post.z + kAside};
		post = DistToPath(north, path) > DistToPath(south, path) ? north : south;
	}
	Placement p;
	p.at = post;
	p.type = kItemCheckpoint;
	p.parm = {int8_t(number), RouteQuarterTurns(route, index), 0, 0};
	p.what = "checkpoint";
	return p;
}

std::vector<Placement> LiquidCover(int type, P2 lo, P2 hi, int stripDepth, int maxWidth, int8_t parm2, int8_t parm3,
	const std::function<bool(float x, float z)>& wet, const char* what)
{
	stripDepth = std::clamp(stripDepth & ~1, 2, kMaxLiquidPatchTiles);
	maxWidth = std::clamp(maxWidth & ~1, 2, kMaxLiquidPatchTiles);
	const int x0 = int(std::floor(lo.x)), x1 = int(std::ceil(hi.x));
	std::vector<Placement> out;
	for (int z = int(std::floor(lo.z)); z < int(std::ceil(hi.z)); z += stripDepth) {
		std::vector<bool> wetColumn(size_t(std::max(0, x1 - x0)), false);
		for (int x = x0; x < x1; x++)
			for (int r = z; r < z + stripDepth; r++)
				if (wet(float(x) + 0.5f, float(r) + 0.5f)) wetColumn[size_t(x - x0)] = true;
		for (int x = x0; x < x1;) {
			if (!wetColumn[size_t(x - x0)]) {
				x++;
				continue;
			}
			int end = x;
			while (end < x1 && wetColumn[size_t(end - x0)]) end++;
			// The run [x, end) in pieces of at most maxWidth, each rounded up to an even width.
			for (int start = x; start < end; start += maxWidth) {
				int width = std::min(maxWidth, end - start);
				width += width & 1;
				Placement p;
				// The game centres a patch on the middle of the tile its item lies in.
				p.at = {float(start + width / 2) + 0.5f, float(z + stripDepth / 2) + 0.5f};
				p.type = type;
				p.parm = {int8_t(width), int8_t(stripDepth), parm2, parm3};
				p.what = what;
				out.push_back(p);
			}
			x = end;
		}
	}
	return out;
}

void ValidateLiquids(const Level& level, const std::function<void(const std::string&)>& fail)
{
	std::vector<P2> patches;
	for (const Placement& p : level.items) {
		if (!IsLiquidItem(p.type)) continue;
		patches.push_back(p.at);
		char where[96];
		std::snprintf(where, sizeof where, "liquid item %d at (%.1f, %.1f)", p.type, p.at.x, p.at.z);
		const int width = p.parm[0] ? p.parm[0] : 4, depth = p.parm[1] ? p.parm[1] : 4;
		if (width < 0 || depth < 0 || width > kMaxLiquidPatchTiles || depth > kMaxLiquidPatchTiles)
			fail(std::string(where) + ": a patch is at most 20 tiles a side, the game stops");
		const bool water = p.type == kItemWater;
		if (water && (WaterAlwaysTessellated(level.kind) || (p.parm[3] & 1)) && ((width | depth) & 1))
			fail(std::string(where) + ": tessellated water needs even sizes, the game stops when it is drawn");
		if (!water && (p.parm[3] & 1) && (p.parm[2] < 0 || p.parm[2] >= kMaxLiquidFixedHeight))
			fail(std::string(where) + ": fixed height number beyond the table, the game stops");
	}
	// The item area reaches 1280 units (1.6 supertiles) beyond the window on each side.
	const int side = (2 * WindowRadius(level.kind) + 4) * kSupertileTiles;
	for (int z = -side; z < level.depth; z += kSupertileTiles)
		for (int x = -side; x < level.width; x += kSupertileTiles) {
			const auto inside = std::count_if(patches.begin(), patches.end(), [&](P2 p) {
				return p.x >= x && p.x < x + side && p.z >= z && p.z < z + side;
			});
			if (inside > kMaxLiquidPatchesInRange) {
				char buf[128];
				std::snprintf(buf, sizeof buf, "%d liquid patches within one item area at (%d, %d); the game holds %d",
					int(inside), x, z, kMaxLiquidPatchesInRange);
				fail(buf);
				return;
			}
		}
}

}  // namespace Levels
