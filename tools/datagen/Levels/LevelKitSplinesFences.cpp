// Level kit: patrol loops (splines) and fences — shaping them, standing fences clear of the level's routes, and
// the rules a level's splines and fences must keep to load and play.
//
// Invariants: a spline's stored nubs are closed (first == last) and at least kMinSplineNubs; its loop is baked by
// the game's own routine, so what the checks see is what creatures will walk. Blocking fences keep
// kFenceRouteClearance tiles from every route, patrol loop and key item, so no fence can cut a designed way.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LevelKit.h"
#include "Terrain/Splines.h"
#include "Toolbox/Memory.h"
#include "lib/LevelRules.h"

namespace Levels {

namespace {
constexpr float kPi = 3.14159265f;
constexpr int kFenceTypeHangingRoots = 6;
constexpr int kItemCheckpoint = 32, kItemLevelExit = 39;

bool SegmentsCross(P2 a, P2 b, P2 c, P2 d)
{
	// The sign tells which side of the line p->q the point r lies on, zero when on the line.
	auto side = [](P2 p, P2 q, P2 r) { return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x); };
	float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
	// Strict sign tests make this true only for a proper crossing; touching or collinear segments
	// return false and are measured by SegmentDistance's endpoint distances instead.
	return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Least distance from a segment to a polyline (a single point counts as a polyline).
float DistSegmentToPath(P2 a, P2 b, const std::vector<P2>& path)
{
	if (path.size() == 1) return DistToSegment(path[0], a, b);
	// An empty path leaves 1e30, so it never counts as too close.
	float best = 1e30f;
	for (size_t i = 0; i + 1 < path.size(); i++) best = std::min(best, SegmentDistance(a, b, path[i], path[i + 1]));
	return best;
}

// Everything a blocking fence must keep clear of: routes, patrol loops and the start, checkpoints and exit.
std::vector<std::vector<P2>> KeepClear(const Level& level)
{
	std::vector<std::vector<P2>> out;
	for (const Route& r : level.routes) {
		std::vector<P2> path;
		for (const Waypoint& w : r.points) path.push_back(w.at);
		out.push_back(path);
	}
	for (const LevelSpline& s : level.splines)
		if (s.nubs.size() + 1 >= size_t(kMinSplineNubs)) out.push_back(BakedSplinePath(s));
	for (const Placement& p : level.items)
		if (p.type == kItemStart || p.type == kItemCheckpoint || p.type == kItemLevelExit) out.push_back({p.at});
	return out;
}

float RoomAt(const Level& level, P2 p)
{
	// Without a ceiling the room is huge, so the headroom test never fails.
	if (!level.hasCeiling) return 1e9f;
	return level.ceiling.height.Sample(p.x, p.z) - level.floor.height.Sample(p.x, p.z);
}

// Why a fence section may not stand where it is, or null.
const char* SectionFault(const Level& level, int type, P2 a, P2 b, const std::vector<std::vector<P2>>& keepClear)
{
	// Headroom is sampled at five evenly spaced points, both ends included, along the section.
	if (level.hasCeiling)
		for (int k = 0; k <= 4; k++) {
			float t = k / 4.0f;
			if (RoomAt(level, {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}) < kFenceHeadroom) return "too little cave room";
		}
	// Non-blocking fence types skip the clearance test and only need cave room.
	if (FenceBlocks(type))
		for (const std::vector<P2>& path : keepClear)
			if (DistSegmentToPath(a, b, path) < kFenceRouteClearance) return "blocks a route, patrol or key item";
	return nullptr;
}
}  // namespace

float SegmentDistance(P2 a, P2 b, P2 c, P2 d)
{
	// Crossing segments are 0 apart; otherwise the nearest pair of points includes an endpoint of
	// one segment, so the four endpoint distances cover every case, touching ends giving 0 as
	// well.
	if (SegmentsCross(a, b, c, d)) return 0;
	return std::min({DistToSegment(a, c, d), DistToSegment(b, c, d), DistToSegment(c, a, b), DistToSegment(d, a, b)});
}

std::vector<P2> LoopAround(P2 c, float rx, float rz, int nubs, float start)
{
	std::vector<P2> out;
	// Evenly spaced angles round an ellipse with radii rx and rz, not closed; e.g. nubs 4, start 0
	// gives (c.x+rx, c.z), (c.x, c.z+rz), (c.x-rx, c.z), (c.x, c.z-rz).
	for (int i = 0; i < nubs; i++) {
		float a = start + 2 * kPi * float(i) / float(nubs);
		out.push_back({c.x + rx * std::cos(a), c.z + rz * std::sin(a)});
	}
	return out;
}

std::vector<P2> Arc(P2 c, float rx, float rz, float from, float to, int sections)
{
	std::vector<P2> out;
	// Gives sections + 1 points including both ends, so a full turn from 0 to 2π ends where it
	// began.
	for (int i = 0; i <= sections; i++) {
		float a = from + (to - from) * float(i) / float(sections);
		out.push_back({c.x + rx * std::cos(a), c.z + rz * std::sin(a)});
	}
	return out;
}

std::vector<P2> RectOutline(P2 lo, P2 hi) { return {lo, {hi.x, lo.z}, hi, {lo.x, hi.z}, lo}; }

std::vector<P2> OffsetPath(const std::vector<P2>& path, float offset)
{
	// The right-hand normal of each vertex (x east, z south: right of a walk north is east), averaged over its
	// two segments.
	std::vector<P2> out;
	for (size_t i = 0; i < path.size(); i++) {
		// End vertices take their one segment's direction; inner vertices take the direction from
		// the previous to the next vertex. A zero-length direction leaves the point where it is.
		P2 a = path[i > 0 ? i - 1 : i], b = path[i + 1 < path.size() ? i + 1 : i];
		float dx = b.x - a.x, dz = b.z - a.z, len = std::hypot(dx, dz);
		P2 n = len > 0 ? P2{-dz / len, dx / len} : P2{0, 0};
		out.push_back({path[i].x + n.x * offset, path[i].z + n.z * offset});
	}
	return out;
}

std::vector<P2> LoopAlong(const std::vector<P2>& path, float offset)
{
	// The right-hand offset walked forward then the left-hand offset walked backward encircles the
	// path; e.g. (0,0)->(0,10) with offset 1 gives (-1,0), (-1,10), (1,10), (1,0). The ring is not
	// closed.
	std::vector<P2> out = OffsetPath(path, offset), back = OffsetPath(path, -offset);
	out.insert(out.end(), back.rbegin(), back.rend());
	return out;
}

std::vector<P2> MapBoundary(int width, int depth, float inset)
{
	// A closed rectangle inset by the same amount from every edge.
	const float w = float(width) - inset, d = float(depth) - inset;
	return {{inset, inset}, {w, inset}, {w, d}, {inset, d}, {inset, inset}};
}

std::vector<P2> StoredSplineNubs(const LevelSpline& spline)
{
	std::vector<P2> out;
	// Converts tiles to map units and closes the loop by repeating the first nub; an empty spline
	// stays empty.
	for (const P2& p : spline.nubs) out.push_back({p.x * kMapUnitsPerTile, p.z * kMapUnitsPerTile});
	if (!out.empty()) out.push_back(out.front());
	return out;
}

std::vector<P2> BakedSplinePath(const LevelSpline& spline)
{
	const std::vector<P2> nubs = StoredSplineNubs(spline);
	// Too few nubs gives an empty loop; callers then see no points to check or keep clear.
	if (nubs.size() < size_t(kMinSplineNubs)) return {};
	SplinePath path{};
	path.numNubs = int16_t(nubs.size());
	// The nubs go into a handle as the game routine expects; PatchSplineLoop bakes pointList and
	// numPoints from them, and both handles are released once the points are copied back in tiles.
	path.nubList = reinterpret_cast<SplinePoint**>(Mirel::NewHandle(Mirel::Size(sizeof(SplinePoint) * nubs.size())));
	for (size_t i = 0; i < nubs.size(); i++) (*path.nubList)[i] = SplinePoint{nubs[i].x, nubs[i].z};
	PatchSplineLoop(&path);
	std::vector<P2> out;
	for (int i = 0; i < path.numPoints; i++)
		out.push_back({(*path.pointList)[i].x / kMapUnitsPerTile, (*path.pointList)[i].z / kMapUnitsPerTile});
	Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(path.nubList));
	Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(path.pointList));
	return out;
}

// Every type except hanging roots blocks, so only hanging roots may cross routes and patrols.
bool FenceBlocks(int type) { return type != kFenceTypeHangingRoots; }

void AddFences(Level& level, int type, const std::vector<P2>& line, const char* what)
{
	// Computed once from the level's current routes, splines and items, so call AddFences after
	// those are in place; anything added later is not kept clear.
	const std::vector<std::vector<P2>> keepClear = KeepClear(level);
	// Subdivide into short sections, then keep the runs of sections that may stand.
	std::vector<P2> points;
	for (size_t i = 0; i + 1 < line.size(); i++) {
		P2 a = line[i], b = line[i + 1];
		// At least one step per segment; each segment contributes its points without its end,
		// which is the next segment's start, and the line's final point is appended after the
		// loop.
		int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.z - a.z) / kFenceStepTiles)));
		for (int k = 0; k < steps; k++) points.push_back({a.x + (b.x - a.x) * k / steps, a.z + (b.z - a.z) * k / steps});
	}
	if (!line.empty()) points.push_back(line.back());
	std::vector<P2> run;
	// Splits a run into fences of at most MAX_NUBS_IN_FENCE nubs, each starting on the previous
	// one's last nub: were the limit 4, a run of 7 nubs would give nubs 0..3 and 3..6. A run of a
	// single point makes no fence.
	auto flush = [&] {
		// A run longer than a fence holds continues in the next fence from the same nub.
		for (size_t from = 0; from + 1 < run.size(); from += MAX_NUBS_IN_FENCE - 1) {
			size_t to = std::min(run.size(), from + MAX_NUBS_IN_FENCE);
			level.fences.push_back({type, std::vector<P2>(run.begin() + long(from), run.begin() + long(to)), what});
		}
		run.clear();
	};
	// A faulting section flushes the run and is dropped; the next good section restarts the run
	// from its own start point, so gaps fall exactly on faulting sections.
	for (size_t i = 0; i + 1 < points.size(); i++) {
		if (SectionFault(level, type, points[i], points[i + 1], keepClear)) {
			flush();
			continue;
		}
		if (run.empty()) run.push_back(points[i]);
		run.push_back(points[i + 1]);
	}
	flush();
}

float MinPathClearance(const Level& level, const std::vector<P2>& path)
{
	// Wraps the polyline as a route with empty labels so MinRouteClearance can measure it.
	Route route{"path", {}};
	for (const P2& p : path) route.points.push_back({p, ""});
	return MinRouteClearance(level, route);
}

// The spline and fence rules of Validate.
void ValidateSplinesAndFences(const Level& level, const std::function<void(const std::string&)>& fail)
{
	char buf[200];
	// Guards the index into kAllowedSplineItems; an unknown kind skips the per-kind item check but
	// not the others.
	const bool knownKind = level.kind >= 0 && level.kind < LevelRules::kLevelKinds;
	int splineObjects = 0;
	for (size_t i = 0; i < level.splines.size(); i++) {
		const LevelSpline& s = level.splines[i];
		const std::string where = "spline " + std::to_string(i) + " (" + s.what + ")";
		const std::vector<P2> stored = StoredSplineNubs(s);
		// StoredSplineNubs repeats the first nub, so a spline needs kMinSplineNubs - 1 designed
		// nubs; the continue skips baking, which would return an empty loop anyway.
		if (stored.size() < size_t(kMinSplineNubs)) {
			fail(where + ": fewer than 4 nubs, the game stops with \"numNubs > numWrapNubs\"");
			continue;
		}
		if (std::hypot(stored.back().x - stored.front().x, stored.back().z - stored.front().z) >= kSplineCloseMapUnits)
			fail(where + ": the game stops with \"spline endpoint nubs are too far apart for seamless looping\"");
		if (s.items.empty()) fail(where + ": has no item");
		for (const SplineItemPlacement& it : s.items) {
			if (knownKind && !LevelRules::kAllowedSplineItems[level.kind].count(it.type)) {
				std::snprintf(buf, sizeof buf, ": item type %d is not allowed on level kind %d", it.type, level.kind);
				fail(where + buf);
			}
			// Written as a negated range test so a NaN placement also fails.
			if (!(it.placement >= 0 && it.placement < 1)) fail(where + ": an item's placement is outside 0 ... 1");
			if (LevelRules::kSplineItemsWithObjects.count(it.type)) splineObjects++;
		}
		const std::vector<P2> baked = BakedSplinePath(s);
		// Baked points must stay at least one tile inside every edge; only the first offending
		// point is reported.
		for (const P2& p : baked)
			if (p.x < 1 || p.z < 1 || p.x > level.width - 1 || p.z > level.depth - 1) {
				fail(where + ": its loop leaves the map");
				break;
			}
		if (level.hasCeiling && MinPathClearance(level, baked) < kSplineHeadroom) {
			std::snprintf(buf, sizeof buf, ": its loop has only %.0f units of cave room", MinPathClearance(level, baked));
			fail(where + buf);
		}
		// A spline carrying the swimmer item needs floor height below 0 at every baked point; the
		// first dry point is reported and the search stops.
		bool swims = std::any_of(s.items.begin(), s.items.end(),
			[](const SplineItemPlacement& it) { return it.type == LevelRules::kSkippySplineItem; });
		if (swims)
			for (const P2& p : baked)
				if (level.floor.height.Sample(p.x, p.z) >= 0) {
					fail(where + ": a swimmer's loop leaves the water (floor at or above 0)");
					break;
				}
	}
	// The count covers all splines together, not each one.
	if (splineObjects > LevelRules::MAX_SPLINE_OBJECTS) {
		std::snprintf(buf, sizeof buf, "%d spline objects; at most %d", splineObjects, LevelRules::MAX_SPLINE_OBJECTS);
		fail(buf);
	}

	if (level.fences.size() > size_t(MAX_FENCES)) {
		std::snprintf(buf, sizeof buf, "%zu fences, the game stops with \"gNumFences <= MAX_FENCES\"", level.fences.size());
		fail(buf);
	}
	// Built from the level as it stands, the same sets AddFences checked against, so a route,
	// spline or key item added after a fence can make that fence fail here.
	const std::vector<std::vector<P2>> keepClear = KeepClear(level);
	for (size_t i = 0; i < level.fences.size(); i++) {
		const LevelFence& f = level.fences[i];
		const std::string where = "fence " + std::to_string(i) + " (type " + std::to_string(f.type) + ", " + f.what + ")";
		if (!LevelRules::FenceTypeAllowed(f.type, level.kind)) fail(where + ": type not allowed on this level kind");
		if (f.nubs.size() < size_t(kMinFenceNubs) || f.nubs.size() > size_t(MAX_NUBS_IN_FENCE)) {
			std::snprintf(buf, sizeof buf, ": %zu nub%s, a fence needs %d to %d", f.nubs.size(), f.nubs.size() == 1 ? "" : "s",
				kMinFenceNubs, MAX_NUBS_IN_FENCE);
			fail(where + buf);
		}
		// Nubs may lie on the map's edge itself (0 or width/depth), unlike spline loops, which
		// must stay a tile inside.
		for (const P2& p : f.nubs)
			if (p.x < 0 || p.z < 0 || p.x > level.width || p.z > level.depth) {
				fail(where + ": a nub is off the map");
				break;
			}
		for (size_t k = 0; k + 1 < f.nubs.size(); k++) {
			P2 a = f.nubs[k], b = f.nubs[k + 1];
			// Each section longer than kMaxFenceSectionTiles gets its own message; AddFences
			// subdivides by kFenceStepTiles, so its output passes whenever that step is no longer
			// than this limit.
			if (std::hypot(b.x - a.x, b.z - a.z) > kMaxFenceSectionTiles) {
				std::snprintf(buf, sizeof buf, ": section %zu is longer than %.0f tiles", k, kMaxFenceSectionTiles);
				fail(where + buf);
			}
			// Reuses SectionFault, the same test AddFences uses when placing fences, so fences
			// built by AddFences pass here unless routes, splines or key items changed afterwards.
			if (const char* fault = SectionFault(level, f.type, a, b, keepClear)) {
				std::snprintf(buf, sizeof buf, ": section %zu at (%.1f, %.1f) %s", k, a.x, a.z, fault);
				fail(where + buf);
			}
		}
	}
}

}  // namespace Levels
