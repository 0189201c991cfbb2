// Creatures on six or eight legs: body plan, rig and shared animations.
#include "datagen/Creatures/Crawler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Creatures {

using namespace MeshKit;

namespace {
std::string Digits(int i) { return std::to_string(i); }
}  // namespace

bool Crawler::IsLeftRole(const std::string& role) const
{
	// Trailing digits are stripped first, so "kneeL2" is tested as "kneeL". Only leg, knee and
	// wing roles can count as left.
	size_t n = role.size();
	while (n > 0 && std::isdigit(static_cast<unsigned char>(role[n - 1]))) n--;
	return n > 0 && role[n - 1] == 'L' && (Is(role, "leg") || Is(role, "knee") || Is(role, "wing"));
}

int Crawler::LegIndex(const std::string& role) const
{
	if (!Is(role, "leg") && !Is(role, "knee")) return -1;
	// Reads only the last character, so pair numbers are single digits 0–9. Roles that are not
	// legs or knees return −1, which the animations use to mean "not a leg".
	return role.back() - '0';
}

// Animations describe the right side only. For left joints this negates yaw, roll and the x move,
// and keeps pitch, the y/z move and scale.
Pose Crawler::Side(int j, Pose p) const
{
	if (IsLeftRole(Role(j))) {
		p.rot.y = -p.rot.y;
		p.rot.z = -p.rot.z;
		p.move.x = -p.move.x;
	}
	return p;
}

int Crawler::J(const std::string& role) const
{
	auto it = roles_.find(role);
	// Returns −1 when a role is absent. Callers test for that to handle optional joints such as
	// saddle, snout and knee.
	return it == roles_.end() ? -1 : it->second;
}

Crawler::Crawler(const CrawlerSpec& specIn) : rig(specIn.name), spec_(specIn)
{
	// Works on the stored copy, so the default joint order it fills in is kept for later Role
	// lookups.
	CrawlerSpec& s = spec_;
	if (s.order.empty()) {
		// Default order: root, head, abdomen, an optional snout, then legR i (kneeR i), legL i
		// (kneeL i) for each pair, then wings. Three pairs with knees give 3 + 12 = 15 joints. A
		// saddle joint only exists if the spec lists one.
		s.order = {"root", "head", "abdomen"};
		if (s.snout > 0) s.order.push_back("snout");
		for (int i = 0; i < s.legPairs; i++)
			for (const char* side : {"R", "L"}) {
				s.order.push_back(std::string("leg") + side + Digits(i));
				if (s.knees) s.order.push_back(std::string("knee") + side + Digits(i));
			}
		for (int i = 0; i < s.wingPairs; i++)
			for (const char* side : {"R", "L"}) s.order.push_back(std::string("wing") + side + Digits(i));
	}
	// A role's index in order is used as its joint number everywhere below, so joints are created
	// in exactly this order. If a role appears twice, its later index wins.
	for (size_t i = 0; i < s.order.size(); i++) roles_[s.order[i]] = static_cast<int>(i);
	// Root must be joint 0 because every other role's default parent is 0.
	if (J("root") != 0) throw std::invalid_argument(s.name + ": root must be joint 0");

	// thorax holds the ellipsoid radii of the middle body, centred at height bodyY.
	const Vec3 T = s.thorax;
	const float y0 = s.bodyY;
	// The head centre sits in front (−z) of the thorax by its depth plus 0.7 of the head radius.
	// The abdomen centre sits behind it.
	const Vec3 headC = {0, y0 + T.y * 0.2f, -T.z - s.headR * 0.7f};
	const Vec3 abdC = {0, y0 + s.abdomenLift, T.z * 0.8f + s.abdomen.z};

	// Geometry of each leg pair: hip, knee, foot (right side; the left mirrors x).
	struct LegGeo {
		Vec3 hip, knee, foot;
	};
	std::vector<LegGeo> legs;
	for (int i = 0; i < s.legPairs; i++) {
		// t spreads the pairs evenly from front (0) to back (1). A single pair sits at 0.5, which
		// puts its hip at z = 0.
		float t = s.legPairs == 1 ? 0.5f : static_cast<float>(i) / (s.legPairs - 1);
		float z = T.z * (-0.55f + 1.1f * t);
		// With three pairs, splay is −1, 0 and 1, so the front feet land 0.55 × legSpan ahead of
		// their hip and the hind feet the same distance behind.
		float splay = (t - 0.5f) * 2;  // front legs reach forward, hind legs back
		LegGeo g;
		g.hip = {T.x * 0.75f, y0 - T.y * 0.3f, z};
		// The knee rises half the thorax height above the body centre, arching the leg before it
		// comes down to the foot at footY.
		g.knee = {T.x * 0.75f + s.legSpan * 0.45f, y0 + T.y * 0.5f, z + splay * s.legSpan * 0.3f};
		g.foot = {T.x * 0.75f + s.legSpan, s.footY, z + splay * s.legSpan * 0.55f};
		// The paddle pair stays level: the knee is at body height and the foot only slightly
		// lower, both swept back. A paddlePair outside 0..legPairs−1 matches no pair.
		if (i == s.paddlePair) {
			g.knee = {T.x * 0.8f + s.legSpan * 0.45f, y0, z + s.legSpan * 0.2f};
			g.foot = {T.x * 0.8f + s.legSpan, y0 - T.y * 0.2f, z + s.legSpan * 0.5f};
		}
		legs.push_back(g);
	}
	auto mirror = [](Vec3 v, bool left) { return left ? Vec3{-v.x, v.y, v.z} : v; };

	for (const std::string& role : s.order) {
		// By default a joint hangs off the root and rests at the body centre.
		int parent = 0;
		Vec3 rest = {0, y0, 0};
		if (role == "root") parent = -1;
		else if (role == "head") rest = {0, y0 + T.y * 0.1f, -T.z * 0.9f};
		else if (role == "abdomen") rest = {0, y0 + s.abdomenLift * 0.5f, T.z * 0.85f};
		else if (role == "saddle") rest = {0, y0 + T.y, 0};  // a still point on the back for a rider
		else if (role == "snout") {
			parent = J("head");
			rest = {0, headC.y - s.headR * 0.3f, headC.z - s.headR * 0.8f};
		} else if (Is(role, "leg") || Is(role, "knee")) {
			bool left = IsLeftRole(role);
			// at() throws if the role names a pair number of legPairs or more.
			const LegGeo& g = legs.at(static_cast<size_t>(LegIndex(role)));
			if (Is(role, "leg")) rest = mirror(g.hip, left);
			else {
				// A knee's parent is the leg of the same side and the same final digit.
				parent = J(std::string("leg") + (left ? "L" : "R") + role.back());
				rest = mirror(g.knee, left);
			}
		} else if (Is(role, "wing")) {
			bool left = IsLeftRole(role);
			int pair = role.back() - '0';
			// Each further wing pair is placed half a thorax depth further back.
			rest = mirror({T.x * 0.3f, y0 + T.y * 0.85f, -T.z * 0.2f + pair * T.z * 0.5f}, left);
		} else
			throw std::invalid_argument(s.name + ": unknown joint role " + role);
		// A parent role missing from order comes back from J as −1 and is rejected here.
		if (parent >= static_cast<int>(s.order.size()) || (role != "root" && parent < 0))
			throw std::invalid_argument(s.name + ": bad parent for " + role);
		rig.Joint(role, parent, rest);
	}
	// The body slot holds the opaque meshes. The clear slot, created with 0.5, receives the
	// membrane wings only.
	body = rig.Slot();
	clear = rig.Slot(0.5f);

	if (J("saddle") >= 0) {
		// A little leather saddle where the rider sits.
		Vec3 c = rig.Rest(J("saddle"));
		// Dark brown saddle moved 0.3 of the thorax depth back from the saddle joint, and
		// flattened to a quarter of the thorax height.
		rig.Add(body, J("saddle"), Ball({c.x, c.y, c.z + T.z * 0.3f}, {T.x * 0.7f, T.y * 0.25f, T.z * 0.8f}, {0.45f, 0.25f, 0.12f}, 8, 4));
	}
	// Thorax, head, abdomen.
	rig.Add(body, 0, Ball({0, y0, 0}, T, s.shell, 10, 6));
	// With elytra the head is near-black instead of shell-coloured.
	rig.Add(body, J("head"), Ball(headC, {s.headR, s.headR * 0.9f, s.headR}, s.elytra ? Color{0.08f, 0.08f, 0.08f} : s.shell, 10, 6));
	rig.Add(body, J("head"), Eyes(s.headR * 0.5f, headC.y + s.headR * 0.25f, headC.z - s.headR * 0.6f, s.headR * 0.42f, s.eye));
	// Pupils are drawn further forward (−0.98 head radius against −0.6 for the eyes), so they show
	// on the front of the eyeballs.
	rig.Add(body, J("head"), Eyes(s.headR * 0.55f, headC.y + s.headR * 0.3f, headC.z - s.headR * 0.98f, s.headR * 0.18f, s.pupil));
	if (s.antennae > 0) {
		for (float side : {1.0f, -1.0f}) {
			Vec3 a = {side * s.headR * 0.35f, headC.y + s.headR * 0.7f, headC.z - s.headR * 0.4f};
			// The antenna reaches out 0.4, up 0.6 and forward 0.7 of its length from the top front
			// of the head, and ends in a small ball.
			Vec3 b = {side * s.headR * 0.35f + side * s.antennae * 0.4f, a.y + s.antennae * 0.6f, a.z - s.antennae * 0.7f};
			rig.Add(body, J("head"), Limb(a, b, s.legRadius * 0.4f, s.legRadius * 0.25f, s.limb, 4));
			rig.Add(body, J("head"), Ball(b, {s.legRadius * 0.7f, s.legRadius * 0.7f, s.legRadius * 0.7f}, s.limb, 5, 3));
		}
	}
	if (s.snout > 0) {
		Vec3 a = rig.Rest(J("snout"));
		// Snout tapers from 0.8 to 0.2 of the leg radius, pointing forward and dipping 15% of its
		// length.
		rig.Add(body, J("snout"), Limb(a, {a.x, a.y - s.snout * 0.15f, a.z - s.snout}, s.legRadius * 0.8f, s.legRadius * 0.2f, s.limb, 5));
	}
	if (s.stripes)
		rig.Add(body, J("abdomen"), Banded(abdC, s.abdomen, s.accent, {0.08f, 0.07f, 0.05f}, 6, 2, 10, 7));
	else
		rig.Add(body, J("abdomen"), Ball(abdC, s.abdomen, s.elytra ? Color{0.1f, 0.1f, 0.1f} : s.shell, 10, 6));
	if (s.glowTail)
		rig.Add(body, J("abdomen"), Ball({abdC.x, abdC.y - s.abdomen.y * 0.1f, abdC.z + s.abdomen.z * 0.6f},
		                                 {s.abdomen.x * 0.92f, s.abdomen.y * 0.88f, s.abdomen.z * 0.6f}, s.accent, 10, 6));
	for (int i = 0; i < s.legPairs; i++) {
		const LegGeo& g = legs[static_cast<size_t>(i)];
		const float r = s.legRadius * (i == s.paddlePair ? 1.3f : 1.0f);
		for (bool left : {false, true}) {
			const char* side = left ? "L" : "R";
			int leg = J(std::string("leg") + side + Digits(i));
			int knee = J(std::string("knee") + side + Digits(i));
			// Without knees, both segments go on the leg joint and the whole leg moves as one
			// piece.
			if (knee < 0) knee = leg;
			Vec3 hip = mirror(g.hip, left), kn = mirror(g.knee, left), ft = mirror(g.foot, left);
			rig.Add(body, leg, Limb(hip, kn, r, r * 0.85f, s.limb));
			rig.Add(body, knee, Limb(kn, ft, r * 0.85f, r * 0.45f, s.limb));
			if (i == s.paddlePair) {
				// A flat oar blade on the lower leg.
				KitMesh blade = Ellipsoid({s.legSpan * 0.22f, r * 0.4f, r * 2.5f}, 8, 3);
				Vec3 mid = (kn + ft) * 0.5f;
				// Yaw turns the blade's long x axis to follow the lower leg in the x–z plane. A
				// foot straight out along +x gives yaw 0.
				float yaw = std::atan2(-(ft.z - kn.z), ft.x - kn.x);
				Transform(blade, Xform::RotateY(yaw).Then(Xform::Translate(mid.x, mid.y, mid.z)));
				rig.Add(body, knee, Paint(blade, s.limb));
			}
		}
	}
	for (int i = 0; i < s.wingPairs; i++)
		for (bool left : {false, true}) {
			int w = J(std::string("wing") + (left ? "L" : "R") + Digits(i));
			Vec3 root = rig.Rest(w);
			float sx = left ? -1.0f : 1.0f;
			// The first wing pair of an elytra creature becomes a half-dome in the body slot.
			// continue skips the membrane wing for it.
			if (s.elytra && i == 0) {
				// A hard wing cover: half of a dome over the abdomen, spotted.
				Vec3 c = {sx * s.abdomen.x * 0.5f, y0 + s.abdomenLift + s.abdomen.y * 0.35f, abdC.z * 0.75f};
				Vec3 rad = {s.abdomen.x * 0.58f, s.abdomen.y * 0.75f, s.abdomen.z * 1.05f};
				rig.Add(body, w, Ball(c, rad, s.accent, 10, 6));
				if (s.spots)
					for (int k = 0; k < 3; k++) {
						// On the dome's surface, half sunk into it.
						Vec3 d = {sx * (0.35f + 0.25f * (k % 2)), 0.85f, -0.55f + 0.55f * k};
						// t scales d so that c + d·t lies exactly on the dome's ellipsoid surface
						// (Σ(dᵢ·t/rᵢ)² = 1). The spot centred there is half inside the dome.
						float t = 1.0f / std::sqrt((d.x / rad.x) * (d.x / rad.x) + (d.y / rad.y) * (d.y / rad.y) + (d.z / rad.z) * (d.z / rad.z));
						Vec3 p = c + d * t;
						rig.Add(body, w, Ball(p, {rad.x * 0.28f, rad.y * 0.2f, rad.x * 0.28f}, {0.05f, 0.05f, 0.05f}, 6, 3));
					}
				continue;
			}
			// Wings point out to the side and back. Later pairs sweep further back: 0.35 for pair
			// 0, 0.65 for pair 1.
			Vec3 dir = {sx, 0, 0.35f + 0.3f * i};
			rig.Add(clear, w, Wing(root, dir, s.wingLength, s.wingWidth, s.wing, 0.1f * sx));
		}
}

// ---- animations ----

void Crawler::Idle(const std::string& name, bool buzz)
{
	rig.Cycle(name, 40, 4, [this, buzz](int j, float ph) {
		const std::string& r = Role(j);
		float s = Wave(ph), c = Wave(ph, 0.25f);
		Pose p;
		if (r == "root") p.move = {0, 0.6f * s, 0};
		if (r == "head") p.rot = {0.05f * c, 0.12f * s, 0};
		// The abdomen breathes by ±3% of its size.
		if (r == "abdomen") p.scale = 1.0f + 0.03f * s;
		int leg = LegIndex(r);
		// Each pair shifts 0.3 cycle, so the legs shuffle one after another. The roll term only
		// lifts, never presses down.
		if (Is(r, "leg")) p.rot = {0, 0.06f * Wave(ph, leg * 0.3f), 0.05f * std::max(0.0f, Wave(ph, leg * 0.3f + 0.25f))};
		// With buzz the wings quiver twice per cycle; without it they stay folded.
		if (Is(r, "wing")) p.rot = buzz ? Vec3{0, 0, 0.2f * Wave(ph * 2)} : Vec3{0, 0, 0};
		return Side(j, p);
	}, {}, kKeyframeEasing_InOut);
}

void Crawler::Walk(const std::string& name, int ticks)
{
	rig.Cycle(name, ticks, 8, [this](int j, float ph) {
		const std::string& r = Role(j);
		Pose p;
		int leg = LegIndex(r);
		if (leg >= 0) {
			// Tripod gait: (pair + left) % 2 splits the legs into two groups half a cycle apart.
			// legR0, legL1 and legR2 step together, then the other three.
			float off = ((leg + (IsLeftRole(r) ? 1 : 0)) % 2) * 0.5f;
			float swing = Wave(ph, off), lift = std::max(0.0f, Wave(ph, off + 0.25f));
			if (Is(r, "leg")) p.rot = {0, 0.35f * swing, 0.3f * lift};
			else p.rot = {0, 0, -0.25f * lift};
		}
		// The body rises to 0.8 twice per cycle, once per tripod step, because fabs folds the
		// wave.
		if (r == "root") p.move = {0, 0.8f * std::fabs(Wave(ph * 2)), 0};
		if (r == "head") p.rot = {0, 0.06f * Wave(ph), 0};
		if (r == "abdomen") p.rot = {0, -0.06f * Wave(ph), 0};
		return Side(j, p);
	});
}

void Crawler::Fly(const std::string& name, int ticks, float pitch, float abdomenScale, float bob)
{
	rig.Cycle(name, ticks, 4, [this, pitch, abdomenScale, bob](int j, float ph) {
		const std::string& r = Role(j);
		// Two wing beats per cycle.
		float beat = std::cos(4 * kPi * ph);
		Pose p;
		if (Is(r, "wing")) {
			int pair = r.back() - '0';
			// The elytra cover is held open and still. Without elytra, the second pair beats
			// against the first.
			if (spec_.elytra && pair == 0) p.rot = {0.5f, 0, 0.9f};
			else p.rot = {0, 0, 0.85f * (pair == 1 && !spec_.elytra ? -beat : beat)};
		}
		if (r == "root") {
			p.rot = {pitch, 0, 0};
			// The bob is scaled by thorax height, so bigger bodies move more. bob = 1 gives 8% of
			// thorax.y.
			p.move = {0, bob * spec_.thorax.y * 0.08f * beat, 0};
		}
		// Legs and knees are tucked up under the body while flying.
		if (Is(r, "leg")) p.rot = {0, 0.15f, -0.5f};
		if (Is(r, "knee")) p.rot = {0, 0, -0.6f};
		if (r == "abdomen") {
			p.rot = {-0.1f + 0.03f * beat, 0, 0};
			p.scale = abdomenScale;
		}
		return Side(j, p);
	}, {}, kKeyframeEasing_InOut);
}

namespace {
Pose P(float x, float y = 0, float z = 0, Vec3 move = {0, 0, 0}, float scale = 1) { return {{x, y, z}, move, scale}; }
}  // namespace

void Crawler::Dead(const std::string& name, bool flying)
{
	const float lift = spec_.thorax.y * 0.4f;
	auto pose = [this, lift, flying](float k) {
		return [this, lift, flying, k](int j) {
			const std::string& r = Role(j);
			Pose p;
			// Rolls π onto its back. Unless flying, the move brings the body centre to footY + 1.4
			// × thorax.y, resting the flipped shell just above the ground.
			if (r == "root") p = P(0, 0.3f * k, kPi * k, {0, (spec_.footY - spec_.bodyY + spec_.thorax.y + lift) * (flying ? 0.0f : k), 0});
			if (Is(r, "leg")) p = P(0, 0.1f * k, -0.6f * k);
			if (Is(r, "knee")) p = P(0, 0, -1.0f * k);
			if (Is(r, "wing")) p = P(0, 0, -0.3f * k);
			if (r == "head") p = P(0.3f * k);
			return Side(j, p);
		};
	};
	// Turns over by tick 20. At 26 the knees relax to 70% as a last twitch, then bend back by 34.
	rig.Keys(name, {{0, kKeyframeEasing_In, pose(0)}, {10, kKeyframeEasing_Out, pose(0.8f)}, {20, kKeyframeEasing_InOut, pose(1.0f)},
	                {26, kKeyframeEasing_InOut, [this, pose](int j) {
		                 Pose p = pose(1.0f)(j);
		                 if (Is(Role(j), "knee")) p.rot.z *= 0.7f;
		                 return p;
	                 }},
	                {34, kKeyframeEasing_Linear, pose(1.0f)}});
}

void Crawler::KnockDown(const std::string& name)
{
	auto pose = [this](float k) {
		return [this, k](int j) {
			const std::string& r = Role(j);
			Pose p;
			// Rolls 1.4 rad onto its side, raised 0.3 thorax heights to clear the ground.
			if (r == "root") p = P(0, 0, 1.4f * k, {0, spec_.thorax.y * 0.3f * k, 0});
			if (Is(r, "leg")) p = P(0, 0.2f * k, 0.5f * k);
			if (Is(r, "knee")) p = P(0, 0, -0.8f * k);
			return Side(j, p);
		};
	};
	// Overshoots to 1.1 at tick 8, then settles at 1 by 16.
	rig.Keys(name, {{0, kKeyframeEasing_Out, pose(0)}, {8, kKeyframeEasing_InOut, pose(1.1f)}, {16, kKeyframeEasing_Linear, pose(1.0f)}});
}

void Crawler::GetUp(const std::string& name)
{
	auto pose = [this](float k) {
		return [this, k](int j) {
			const std::string& r = Role(j);
			Pose p;
			// Same pose as KnockDown, so this clip starts exactly where KnockDown ends. The two
			// pose functions must be kept equal.
			if (r == "root") p = P(0, 0, 1.4f * k, {0, spec_.thorax.y * 0.3f * k, 0});
			if (Is(r, "leg")) p = P(0, 0.2f * k, 0.5f * k);
			if (Is(r, "knee")) p = P(0, 0, -0.8f * k);
			return Side(j, p);
		};
	};
	// Rolls back through 0.4 and a small −0.1 overshoot to rest by tick 22.
	rig.Keys(name, {{0, kKeyframeEasing_InOut, pose(1.0f)}, {10, kKeyframeEasing_Out, pose(0.4f)}, {16, kKeyframeEasing_InOut, pose(-0.1f)},
	                {22, kKeyframeEasing_Linear, pose(0)}});
}

void Crawler::Spit(const std::string& name)
{
	auto pose = [this](float rear, float thrust) {
		return [this, rear, thrust](int j) {
			const std::string& r = Role(j);
			Pose p;
			// Rearing lifts the body by 0.4 thorax heights and pitches it up. The thrust tips it
			// back down.
			if (r == "root") p = P(0.45f * rear - 0.15f * thrust, 0, 0, {0, spec_.thorax.y * 0.4f * rear, 0});
			if (r == "head") p = P(-0.4f * thrust);
			if (r == "abdomen") p = P(-0.5f * rear);
			// Only the front pair (pair 0) lifts while rearing.
			if (r == "legR0" || r == "legL0") p = P(0, -0.3f * rear, 0.6f * rear);
			return Side(j, p);
		};
	};
	// Rears fully by tick 10. At 14 flag 0 is set as the head thrusts, then the body eases back to
	// rest by 32.
	rig.Keys(name, {{0, kKeyframeEasing_In, pose(0, 0)}, {10, kKeyframeEasing_In, pose(1, 0)}, {14, kKeyframeEasing_Out, pose(0.6f, 1)},
	                {24, kKeyframeEasing_InOut, pose(0.3f, 0.5f)}, {32, kKeyframeEasing_Linear, pose(0, 0)}},
	         {{14, kAnimEventSetFlag, 0}});
}

void Crawler::Pounce(const std::string& name)
{
	auto pose = [this](float crouch, float leap) {
		return [this, crouch, leap](int j) {
			const std::string& r = Role(j);
			Pose p;
			// The body crouches down 0.6 thorax heights. On the leap it rises 2.5 thorax heights
			// and moves forward (−z) 1.5 thorax depths.
			if (r == "root") p = P(0.3f * leap, 0, 0, {0, -spec_.thorax.y * 0.6f * crouch + spec_.thorax.y * 2.5f * leap, -spec_.thorax.z * 1.5f * leap});
			// During the leap the front pair yaws opposite to the rest, reaching forward while the
			// others push back.
			if (Is(r, "leg")) p = P(0, 0.3f * leap * (LegIndex(r) == 0 ? -1.0f : 1.0f), 0.3f * crouch + 0.5f * leap);
			if (Is(r, "knee")) p = P(0, 0, -0.5f * crouch + 0.2f * leap);
			return Side(j, p);
		};
	};
	// Crouches by 8, airborne at 16, lands in a 0.6 crouch at 24, and stands again at 32.
	rig.Keys(name, {{0, kKeyframeEasing_In, pose(0, 0)}, {8, kKeyframeEasing_Out, pose(1, 0)}, {16, kKeyframeEasing_In, pose(0, 1)},
	                {24, kKeyframeEasing_Out, pose(0.6f, 0)}, {32, kKeyframeEasing_Linear, pose(0, 0)}});
}

void Crawler::Hang(const std::string& name)
{
	rig.Cycle(name, 60, 6, [this](int j, float ph) {
		const std::string& r = Role(j);
		Pose p;
		int leg = LegIndex(r);
		// Legs grip loosely at a 0.25 roll and wave one after another, 0.2 cycle apart per pair.
		if (Is(r, "leg")) p.rot = {0, 0.12f * Wave(ph, leg * 0.2f), 0.25f + 0.12f * Wave(ph, leg * 0.2f + 0.3f)};
		if (Is(r, "knee")) p.rot = {0, 0, -0.3f + 0.1f * Wave(ph, leg * 0.2f)};
		if (r == "root") p.rot = {0, 0.2f * Wave(ph), 0};
		if (r == "abdomen") p.scale = 1.0f + 0.03f * Wave(ph * 2);
		return Side(j, p);
	}, {}, kKeyframeEasing_InOut);
}

void Crawler::Drop(const std::string& name)
{
	rig.Cycle(name, 20, 4, [this](int j, float ph) {
		const std::string& r = Role(j);
		Pose p;
		// Legs spread up to about 0.7 while falling and flail slightly.
		if (Is(r, "leg")) p.rot = {0, 0.1f * Wave(ph), 0.7f + 0.15f * Wave(ph, 0.25f)};
		if (Is(r, "knee")) p.rot = {0, 0, -0.2f};
		if (r == "root") p.rot = {0.1f * Wave(ph), 0, 0.08f * Wave(ph, 0.25f)};
		return Side(j, p);
	}, {}, kKeyframeEasing_InOut);
}

void Crawler::Tumble(const std::string& name)
{
	rig.Cycle(name, 16, 8, [this](int j, float ph) {
		const std::string& r = Role(j);
		Pose p;
		// The body wobbles in pitch and roll a quarter cycle apart, so it tumbles in a circle.
		if (r == "root") p.rot = {0.5f * Wave(ph), 0, 0.9f * Wave(ph, 0.25f)};
		if (Is(r, "wing")) p.rot = {0, 0, -0.4f + 0.3f * Wave(ph * 2)};
		if (Is(r, "leg")) p.rot = {0, 0.3f * Wave(ph * 2), 0.4f};
		if (Is(r, "knee")) p.rot = {0, 0, -0.5f};
		return Side(j, p);
	});
}

void Crawler::Bite(const std::string& name)
{
	auto pose = [this](float k, float beat) {
		return [this, k, beat](int j) {
			const std::string& r = Role(j);
			Pose p;
			// The lunge pitches the body forward, dropping half a thorax height and moving 0.6
			// thorax depths ahead.
			if (r == "root") p = P(-0.35f * k, 0, 0, {0, -spec_.thorax.y * 0.5f * k, -spec_.thorax.z * 0.6f * k});
			if (r == "head") p = P(-0.3f * k);
			if (r == "snout") p = P(-0.2f * k);
			// The wing beat flips sign at every key (4 ticks apart), so the wings flutter through
			// the bite.
			if (Is(r, "wing")) p = P(0, 0, 0.8f * beat);
			if (Is(r, "leg")) p = P(0, -0.2f * k, 0.2f * k);
			return Side(j, p);
		};
	};
	// Winds up through ticks 4–8, bites fully at 12–16, and pulls back to rest by 24.
	rig.Keys(name, {{0, kKeyframeEasing_InOut, pose(0, 1)}, {4, kKeyframeEasing_InOut, pose(0.2f, -1)}, {8, kKeyframeEasing_In, pose(0.3f, 1)},
	                {12, kKeyframeEasing_Out, pose(1, -1)}, {16, kKeyframeEasing_InOut, pose(1, 1)}, {20, kKeyframeEasing_InOut, pose(0.5f, -1)},
	                {24, kKeyframeEasing_Linear, pose(0, 1)}}, {}, false);
}

void Crawler::Suck(const std::string& name)
{
	auto pose = [this](float fill, float beat) {
		return [this, fill, beat](int j) {
			const std::string& r = Role(j);
			Pose p;
			// At fill = 1 the abdomen swells to 1.6× and tips up 0.2.
			if (r == "abdomen") p = P(0.2f * fill, 0, 0, {0, 0, 0}, 1.0f + 0.6f * fill);
			if (r == "root") p = P(-0.3f);
			if (r == "head") p = P(-0.3f);
			if (Is(r, "wing")) p = P(0, 0, 0.3f * beat);
			return Side(j, p);
		};
	};
	std::vector<KeyPose> keys;
	for (int i = 0; i <= 8; i++) {
		// Fill climbs in eighths, with odd keys pushed 0.06 ahead, so the abdomen fills in pulses.
		// At i = 7 that gives 0.935; min caps it at 1.
		float fill = i / 8.0f + ((i % 2) ? 0.06f : 0.0f);
		// Keys every 8 ticks from 0 to 64. The wing beat alternates sign at every key.
		keys.push_back({i * 8, i < 8 ? kKeyframeEasing_InOut : kKeyframeEasing_Linear, pose(std::min(1.0f, fill), (i % 2) ? -1.0f : 1.0f)});
	}
	rig.Keys(name, keys);
}

void Crawler::Lay(const std::string& name)
{
	auto pose = [this](float k) {
		return [this, k](int j) {
			const std::string& r = Role(j);
			Pose p;
			// The abdomen curls down 0.9 rad and swells 10% while the body drops 0.3 thorax
			// heights.
			if (r == "abdomen") p = P(0.9f * k, 0, 0, {0, 0, 0}, 1.0f + 0.1f * k);
			if (r == "root") p = P(-0.15f * k, 0, 0, {0, -spec_.thorax.y * 0.3f * k, 0});
			if (Is(r, "wing")) p = P(0, 0, 0.3f * k);
			return Side(j, p);
		};
	};
	// Pushes past full (1.15) at tick 18, where flag 0 is set, then eases back to rest by 34.
	rig.Keys(name, {{0, kKeyframeEasing_InOut, pose(0)}, {14, kKeyframeEasing_In, pose(1)}, {18, kKeyframeEasing_Out, pose(1.15f)},
	                {34, kKeyframeEasing_Linear, pose(0)}},
	         {{18, kAnimEventSetFlag, 0}});
}

void Crawler::Hit(const std::string& name)
{
	auto pose = [this](float k) {
		return [this, k](int j) {
			const std::string& r = Role(j);
			Pose p;
			// Recoil: the body tilts on all three axes and is pushed up and back by 0.3 thorax
			// sizes.
			if (r == "root") p = P(0.4f * k, 0.2f * k, 0.3f * k, {0, spec_.thorax.y * 0.3f * k, spec_.thorax.z * 0.3f * k});
			if (r == "head") p = P(0.4f * k);
			if (Is(r, "leg")) p = P(0, 0.3f * k, 0.5f * k);
			if (Is(r, "wing")) p = P(0, 0, 0.8f * k);
			return Side(j, p);
		};
	};
	// Jolts in 5 ticks and recovers over the next 15.
	rig.Keys(name, {{0, kKeyframeEasing_Out, pose(0)}, {5, kKeyframeEasing_InOut, pose(1)}, {20, kKeyframeEasing_Linear, pose(0)}});
}

void Crawler::Freed(const std::string& name)
{
	auto pose = [this](float hop, float open, float beat) {
		return [this, hop, open, beat](int j) {
			const std::string& r = Role(j);
			Pose p;
			if (r == "root") p = P(-0.2f * hop, 0, 0, {0, spec_.thorax.y * 1.2f * hop, 0});
			// An elytra cover opens to a fixed pose. Other wings beat only as far as open allows,
			// so with open = 0 they stay still.
			if (Is(r, "wing")) p = (r.back() == '0' && spec_.elytra) ? P(0.5f * open, 0, 0.9f * open) : P(0, 0, 0.8f * beat * open);
			if (Is(r, "leg")) p = P(0, 0.3f * hop, 0.4f * hop);
			// The head shakes only while the wings are closed, since (1 − open) goes to 0 once
			// they open.
			if (r == "head") p = P(-0.2f * hop, 0.3f * (1 - open) * beat);
			return Side(j, p);
		};
	};
	// Head shakes at ticks 6 and 12, then hops up rising from 1 to 1.4 × 1.2 thorax heights while
	// the wings open and beat, ending in the air.
	rig.Keys(name, {{0, kKeyframeEasing_InOut, pose(0, 0, 0)}, {6, kKeyframeEasing_InOut, pose(0, 0, 1)}, {12, kKeyframeEasing_InOut, pose(0, 0, -1)},
	                {18, kKeyframeEasing_Out, pose(1, 0.5f, 1)}, {22, kKeyframeEasing_InOut, pose(0.8f, 1, -1)},
	                {26, kKeyframeEasing_InOut, pose(1, 1, 1)}, {30, kKeyframeEasing_InOut, pose(1.2f, 1, -1)},
	                {34, kKeyframeEasing_Linear, pose(1.4f, 1, 1)}});
}

void Crawler::Caged(const std::string& name)
{
	rig.Cycle(name, 50, 6, [this](int j, float ph) {
		const std::string& r = Role(j);
		Pose p;
		// The front pair is raised and held out, gripping the bars, while shaking twice per cycle.
		// Other legs only shuffle.
		if (r == "legR0" || r == "legL0") p.rot = {0.8f + 0.2f * Wave(ph * 2), -0.4f, 0.5f};
		else if (Is(r, "leg")) p.rot = {0, 0.08f * Wave(ph), 0};
		if (r == "head") p.rot = {-0.2f, 0.3f * Wave(ph), 0};
		if (r == "root") p.rot = {-0.15f, 0, 0.06f * Wave(ph, 0.25f)};
		return Side(j, p);
	}, {}, kKeyframeEasing_InOut);
}

void Crawler::Row(const std::string& name, int ticks, float roll, bool sound)
{
	const int pair = spec_.paddlePair;
	std::vector<AnimEvent> events;
	if (sound) {
		// A sound at a quarter of the cycle, and for cycles of 40 ticks or more another at three
		// quarters, matching the second stroke. With 48 ticks they fall at 12 and 36.
		events.push_back({static_cast<int16_t>(ticks / 4), kAnimEventSound, 1});
		if (ticks >= 40) events.push_back({static_cast<int16_t>(ticks * 3 / 4), kAnimEventSound, 1});
	}
	// Long cycles row twice, so the stroke rate stays about the same.
	const float strokes = ticks >= 40 ? 2.0f : 1.0f;
	rig.Cycle(name, ticks, 8, [this, pair, roll, strokes](int j, float ph) {
		const std::string& r = Role(j);
		Pose p;
		// The body banks by −0.25 × roll.
		if (r == "root") p.rot = {0.03f * Wave(ph * strokes), 0, -0.25f * roll};
		if (LegIndex(r) == pair && Is(r, "leg")) {
			// A harder stroke on the side the bug turns away from.
			bool left = IsLeftRole(r);
			// With roll > 0 the left paddle pulls 1.3 and the right 0.5; negative roll swaps them.
			// roll = 0 pulls both at 1.
			float power = roll == 0 ? 1.0f : ((roll > 0) == left ? 1.3f : 0.5f);
			// Only the paddle pair strokes; other legs barely move. Side flips the yaw for the
			// left paddle, so both paddles sweep in mirror.
			p.rot = {0, -0.6f * power * Wave(ph * strokes), 0.15f * std::max(0.0f, Wave(ph * strokes, 0.25f))};
		} else if (Is(r, "leg"))
			p.rot = {0, 0.05f * Wave(ph * strokes), 0};
		return Side(j, p);
	}, events);
}

void Crawler::Skate(const std::string& name)
{
	rig.Cycle(name, 30, 6, [this](int j, float ph) {
		const std::string& r = Role(j);
		Pose p;
		float stroke = Wave(ph, 0.25f);
		// Only the middle pair (pair 1) pushes, lifting a little during the return half.
		if (r == "legR1" || r == "legL1") p.rot = {0, -0.5f * stroke, 0.1f * std::max(0.0f, -Wave(ph))};
		// The body glides forward (−z) only during the positive half of the stroke.
		if (r == "root") p.move = {0, 0, -1.5f * std::max(0.0f, stroke)};
		if (r == "head") p.rot = {0, 0.1f * Wave(ph), 0};
		// Flag 0 is set at tick 10 and cleared at 14, around the peak of the push.
		return Side(j, p);
	}, {{10, kAnimEventSetFlag, 0}, {14, kAnimEventClearFlag, 0}});
}

}  // namespace Creatures
