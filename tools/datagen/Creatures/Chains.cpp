// Creatures built as chains of joints: the slug and the caterpillar (segments the game places in world space),
// the larva, the hanging root, the pond fish, the bat and the stomping foot.
#include <cmath>

#include "datagen/Creatures/Creatures.h"
#include "datagen/Creatures/Rig.h"

namespace Creatures {

using namespace MeshKit;

namespace {
// Shared near-white used for eyeballs and the sneaker's sole trim and laces.
const Color kWhite = {0.97f, 0.97f, 0.95f};
const Color kBlack = {0.06f, 0.06f, 0.08f};

// Builds a Pose from rotation angles x, y, z, then a move and a uniform scale; with one argument
// it is just a rotation about x.
Pose P(float x, float y = 0, float z = 0, Vec3 move = {0, 0, 0}, float scale = 1) { return {{x, y, z}, move, scale}; }

// A crawling wave along a chain of segments 0..n-1 (0 is the head): each segment rises and sways in turn.
void SegmentCrawl(Rig& rig, const std::string& name, int n, float rise, float sway, int ticks)
{
	// Each segment's wave is shifted by -j/n of a cycle, so the motion runs from head to tail;
	// with n = 8, segment 4 lags the head by half a cycle.
	rig.Cycle(name, ticks, 8, [n, rise, sway](int j, float ph) {
		float offset = -static_cast<float>(j) / n;
		Pose p;
		// The head gets no move, only the turn below. std::max keeps the lift at zero or above, so
		// segments rise off the ground but never sink below rest.
		if (j > 0) p.move = {sway * Wave(ph, offset), rise * std::max(0.0f, Wave(ph, offset)), 0};
		// The quarter-cycle shift puts each segment's turn out of step with its own rise and sway.
		p.rot = {0, 0.1f * Wave(ph, offset + 0.25f), 0};
		return p;
	});
}

// Segments for a chain that the game may drive in world space: joint i sits `spacing` behind joint i-1; each
// segment's mesh is centred on its joint so that placing the joint places the segment.
void SegmentChain(Rig& rig, int n, float y, float spacing)
{
	// Joint i's parent is i - 1, so joint 0 gets -1 and becomes the root. Rest positions step back
	// along +z: with spacing 10, segment 3 rests at z = 30.
	for (int i = 0; i < n; i++) rig.Joint("Segment" + std::to_string(i), i - 1, {0, y, i * spacing});
}
}  // namespace

// A slug of eight segments (joint count = body length), eye stalks on the head.
void Slug_Generate(Content::Output& out)
{
	Rig r("Slug");
	const int n = 8;
	const float spacing = 10, y = 9;
	SegmentChain(r, n, y, spacing);
	// Every slug mesh goes into this one slot; the joint index passed to Add decides which segment
	// carries each piece.
	int body = r.Slot();
	for (int i = 0; i < n; i++) {
		// t runs from 0 at the head to 1 at the tail, so the radius narrows from 13 to 13 × 0.55 ≈
		// 7.2.
		float t = static_cast<float>(i) / (n - 1);
		float rad = 13 * (1 - 0.45f * t);
		Color c = (i % 2) ? Rgb(150, 170, 70) : Rgb(175, 190, 85);
		// Each ball is 0.9 of the spacing deep. For the head (rad 13) the centre sits at 9 + 1.3 −
		// 4 = 6.3.
		r.Add(body, i, Ball({0, y + rad * 0.1f - 4, i * spacing}, {rad, rad * 0.7f, spacing * 0.9f}, c, 8, 5));
	}
	// Eye stalks for the right (+1) and left (−1) side. They hang off joint 0, so they follow the
	// head's turn.
	for (float side : {1.0f, -1.0f}) {
		Vec3 a = {side * 4, y + 4, -4}, b = {side * 8, y + 20, -10};
		r.Add(body, 0, Limb(a, b, 1.5f, 1.0f, Rgb(150, 170, 70), 4));
		r.Add(body, 0, Ball(b, {3, 3, 3}, kWhite, 6, 4));
		// The pupil sits 2.2 in front of the eyeball (−z) and slightly above it.
		r.Add(body, 0, Ball(b + Vec3{0, 0.5f, -2.2f}, {1.3f, 1.3f, 1.3f}, kBlack, 5, 3));
	}
	// Gentle crawl: rise 2.5, sway 1, over 40 ticks.
	SegmentCrawl(r, "Crawl", n, 2.5f, 1.0f, 40);
	r.Write(out);
}

// A caterpillar of ten green segments with stubby legs, a round head with eyes and antennae.
void Caterpillar_Generate(Content::Output& out)
{
	Rig r("Caterpillar");
	const int n = 10;
	const float spacing = 13.3f, y = 30;
	SegmentChain(r, n, y, spacing);
	int body = r.Slot();
	for (int i = 0; i < n; i++) {
		// The head is 28. Body segments shrink from 26 − 0.8 = 25.2 at i = 1 down to 18.8 at i =
		// 9.
		float rad = i == 0 ? 28 : 26 - 8.0f * i / n;
		// The head is a lighter green. Body segments alternate between two greens by parity.
		Color c = i == 0 ? Rgb(120, 200, 60) : (i % 2) ? Rgb(70, 160, 50) : Rgb(110, 190, 60);
		r.Add(body, i, Ball({0, y, i * spacing}, {rad, rad, rad * 0.75f}, c, 8, 5));
		if (i > 0) {
			// A yellow dot on top of each body segment, at 0.9 of its radius above the centre.
			r.Add(body, i, Ball({0, y + rad * 0.9f, i * spacing}, {4, 4, 4}, Rgb(240, 200, 40), 5, 3));
			// A stubby leg on each side, from below the segment's flank down to about 2 under its
			// bottom.
			for (float side : {1.0f, -1.0f})
				r.Add(body, i, Limb({side * rad * 0.5f, y - rad * 0.6f, i * spacing}, {side * rad * 0.6f, y - rad - 2, i * spacing},
				                    3, 2, Rgb(50, 110, 40), 4));
		}
	}
	r.Add(body, 0, Eyes(10, y + 8, -18, 7, kWhite));
	// Pupils are drawn 6 further forward than the whites and slightly higher, so they sit on the
	// front of the eyes.
	r.Add(body, 0, Eyes(10.5f, y + 9, -24, 3, kBlack));
	for (float side : {1.0f, -1.0f}) {
		// Antenna runs from the top of the head out, up and forward to b, where an orange ball is
		// placed.
		Vec3 a = {side * 8, y + 22, -6}, b = {side * 16, y + 40, -14};
		r.Add(body, 0, Limb(a, b, 1.8f, 1.2f, Rgb(50, 110, 40), 4));
		r.Add(body, 0, Ball(b, {3.5f, 3.5f, 3.5f}, Rgb(240, 80, 40), 5, 3));
	}
	// Stronger crawl than the slug's: rise 5, sway 2, over 36 ticks.
	SegmentCrawl(r, "Crawl", n, 5, 2, 36);
	r.Write(out);
}

// A fat pale grub of six segments, 280 long.
void Larva_Generate(Content::Output& out)
{
	Rig r("Larva");
	const int n = 6;
	const float spacing = 40, y = 55;
	// Joints are placed by hand rather than with SegmentChain so the chain starts at z = −100.
	// Segment 0 sits at −100 and segment 5 at +100.
	for (int i = 0; i < n; i++) r.Joint("Segment" + std::to_string(i), i - 1, {0, y, -100 + i * spacing});
	int body = r.Slot();
	for (int i = 0; i < n; i++) {
		// The head is 52. Body segments go from 64 at i = 1 down to 40 at i = 5, so the middle is
		// the fattest part.
		float rad = i == 0 ? 52 : 70 - 6.0f * i;
		Color c = (i % 2) ? Rgb(235, 225, 190) : Rgb(250, 240, 210);
		// Body segments sit 10 higher than the head, so the head hangs low at the front.
		r.Add(body, i, Ball({0, y + (i == 0 ? 0 : 10), -100 + i * spacing}, {rad, rad * 0.95f, spacing * 0.8f}, c, 10, 6));
	}
	r.Add(body, 0, Eyes(20, y + 15, -145, 12, kBlack));
	// A brown mouth below and in front of the head (z −148), just ahead of the eyes at −145.
	r.Add(body, 0, Ball({0, y - 20, -148}, {18, 10, 8}, Rgb(150, 90, 60), 8, 4));
	// Idle: the head nods and turns a quarter cycle apart, while each body segment swells by up to
	// 4%, lagging 0.1 cycle per segment.
	r.Cycle("Waiting", 50, 4, [](int j, float ph) {
		Pose p;
		if (j == 0) p.rot = {0.1f * Wave(ph), 0.3f * Wave(ph, 0.25f), 0};
		else p.scale = 1 + 0.04f * Wave(ph, -j * 0.1f);
		return p;
	}, {}, kKeyframeEasing_InOut);
	r.Cycle("Crawling", 30, 8, [](int j, float ph) {
		Pose p;
		// Uses a fixed 6 instead of n; this matches n only while the larva has six segments.
		float off = -j / 6.0f;
		// Each body segment lifts up to 14 while sliding along z; the quarter shift makes the
		// slide lead the lift.
		if (j > 0) p.move = {0, 14 * std::max(0.0f, Wave(ph, off)), -6 * Wave(ph, off + 0.25f)};
		if (j == 0) p.rot = {0.1f * Wave(ph), 0, 0};
		return p;
	});
	// squash(k) gives a per-joint pose. The head pitches 0.4k, drops 40k and shrinks to 1 − 0.3k.
	// Body segments roll ±0.5k by parity, sink 8k, move back 4k and shrink 10%.
	auto squash = [](float k) {
		return [k](int j) {
			return j == 0 ? P(0.4f * k, 0, 0, {0, -40 * k, 0}, 1 - 0.3f * k) : P(0, 0, ((j % 2) ? 0.5f : -0.5f) * k, {0, -8 * k, 4 * k}, 1 - 0.1f * k);
		};
	};
	// Overshoots to k = 1.1 at tick 4 (head 44 down at scale 0.67), then settles at k = 1 by tick
	// 12.
	r.Keys("Squashed", {{0, kKeyframeEasing_Out, squash(0)}, {4, kKeyframeEasing_InOut, squash(1.1f)}, {12, kKeyframeEasing_Linear, squash(1)}});
	auto dead = [](float k) {
		// At k = 1 the head rolls a full π onto its back, and the other segments pitch 0.2.
		return [k](int j) { return j == 0 ? P(0, 0, kPi * k, {0, 0, 0}) : P(0.2f * k, 0, 0); };
	};
	// Reaches 70% of the roll by tick 10 and the full roll at tick 20.
	r.Keys("Dead", {{0, kKeyframeEasing_In, dead(0)}, {10, kKeyframeEasing_Out, dead(0.7f)}, {20, kKeyframeEasing_Linear, dead(1)}});
	r.Write(out);
}

// A root hanging from the ceiling in seven pieces; joints 2..6 are where the player grabs on. It sways.
void RootSwing_Generate(Content::Output& out)
{
	Rig r("RootSwing");
	const int n = 8;
	const float piece = 45;
	// Joints hang straight down from joint 0 in steps of 45, each the child of the one above.
	for (int i = 0; i < n; i++) r.Joint("Root" + std::to_string(i), i - 1, {0, -i * piece, 0});
	int body = r.Slot();
	for (int i = 0; i < n; i++) {
		// Thickness tapers 0.9 per piece. The last piece (i = 7) goes from 4.7 to 3.8.
		float r0 = 11 - i * 0.9f, r1 = 11 - (i + 1) * 0.9f;
		Color c = (i % 2) ? Rgb(110, 75, 45) : Rgb(125, 88, 52);
		// The lower end bends ±2 in x by parity, so the root zigzags. It stops 2 short of the next
		// joint, so neighbouring pieces overlap.
		r.Add(body, i, Limb({0, -i * piece, 0}, {i % 2 ? 2.0f : -2.0f, -(i + 1) * piece + 2, 0}, r0, r1, c, 6));
		// Every odd piece gets a thin rootlet sticking out to +x.
		if (i % 2 == 1) r.Add(body, i, Limb({0, -i * piece - 10, 0}, {14, -i * piece - 30, 5}, 3, 1, c, 4));
	}
	r.Cycle("Swing", 90, 8, [](int j, float ph) {
		// Each lower joint lags 0.04 cycle in its pitch. The small roll runs a quarter cycle
		// apart, so the tip traces a loop rather than a line.
		return Pose{{0.12f * Wave(ph, -j * 0.04f), 0, 0.04f * Wave(ph, 0.25f - j * 0.04f)}, {0, 0, 0}, 1};
	}, {}, kKeyframeEasing_Linear);
	r.Write(out);
}

// The pond fish: a big orange fish; joint 4 is its lower jaw, where it holds the player.
void PondFish_Generate(Content::Output& out)
{
	Rig r("PondFish");
	// Joints are created in this order, so Jaw is the fifth joint made.
	const int root = r.Joint("Body", -1, {0, 0, 0});
	const int tail = r.Joint("Tail", root, {0, 0, 35});
	const int fin = r.Joint("TailFin", tail, {0, 0, 70});
	const int head = r.Joint("Head", root, {0, 0, -30});
	const int jaw = r.Joint("Jaw", head, {0, -8, -35});
	const int finR = r.Joint("FinR", root, {18, -8, -10});
	const int finL = r.Joint("FinL", root, {-18, -8, -10});
	const int body = r.Slot();
	const Color orange = Rgb(240, 120, 30), belly = Rgb(250, 220, 170), fins = Rgb(230, 80, 30);
	r.Add(body, root, Ball({0, 0, 0}, {24, 30, 40}, orange, 12, 7));
	r.Add(body, root, Ball({0, -10, -5}, {18, 20, 32}, belly, 10, 6));
	r.Add(body, tail, Ball({0, 0, 50}, {14, 20, 26}, orange, 10, 6));
	// Forked tail outline. The quarter turn about Y and the move to z = 68 place it near the
	// TailFin joint at z = 70.
	KitMesh tf = Extrude({{0, 0}, {30, 28}, {38, 20}, {22, 0}, {38, -20}, {30, -28}}, 3);
	Transform(tf, Xform::RotateY(-kPi / 2).Then(Xform::Translate(0, 0, 68)));
	r.Add(body, fin, Paint(tf, fins));
	r.Add(body, head, Ball({0, 4, -38}, {20, 22, 20}, orange, 10, 6));
	r.Add(body, head, Eyes(15, 12, -46, 7, kWhite));
	r.Add(body, head, Eyes(17.5f, 13, -50, 3.5f, kBlack));
	r.Add(body, jaw, Ball({0, -12, -42}, {16, 7, 16}, belly, 8, 5));
	KitMesh dorsal = Extrude({{-20, 0}, {10, 0}, {25, 22}, {-5, 18}}, 3);
	// Dorsal fin turned the same way as the tail fin and lifted to 26, the top of the body ball.
	Transform(dorsal, Xform::RotateY(-kPi / 2).Then(Xform::Translate(0, 26, 5)));
	r.Add(body, root, Paint(dorsal, fins));
	for (int side : {1, -1}) {
		KitMesh f = Extrude({{0, 0}, {22, 6}, {24, -6}, {4, -8}}, 2);
		// The pectoral fin is laid flat, then yawed outward: −0.6 on the right, π + 0.6 on the
		// left, which faces the copy the other way. It is then moved to the FinR/FinL rest point
		// (±18, −8, −10).
		Transform(f, Xform::RotateX(kPi / 2).Then(Xform::RotateY(side > 0 ? -0.6f : kPi + 0.6f)).Then(Xform::Translate(side * 18.0f, -8, -10)));
		r.Add(body, side > 0 ? finR : finL, Paint(f, fins));
	}
	// The outer lambda captures r by reference to add the clip. The inner one copies the joint
	// numbers and holding so it stays valid inside Cycle.
	auto swim = [&](bool holding, int ticks) {
		r.Cycle(holding ? "SwimHolding" : "Swim", ticks, 8, [=](int j, float ph) {
			Pose p;
			if (j == tail) p.rot = {0, 0.35f * Wave(ph), 0};
			// The fin trails the tail by 0.15 cycle and swings wider, giving a whip at the end.
			if (j == fin) p.rot = {0, 0.45f * Wave(ph, -0.15f), 0};
			if (j == root) p.rot = {0, -0.1f * Wave(ph), 0};
			// While holding, the jaw stays open at 0.6. Otherwise it snaps up to 0.1 twice per
			// cycle and never closes past rest.
			if (j == jaw) p.rot = {holding ? 0.6f : 0.1f * std::max(0.0f, Wave(ph * 2)), 0, 0};
			if (j == finR) p.rot = {0, 0, 0.3f * Wave(ph, 0.25f)};
			// The fins paddle in mirror: the same wave with opposite roll.
			if (j == finL) p.rot = {0, 0, -0.3f * Wave(ph, 0.25f)};
			return p;
		});
	};
	swim(false, 24);
	// leap(arch, open): the body, tail and fin pitch together by arch; the jaw and side fins open
	// by open.
	auto leap = [=](float arch, float open) {
		return [=](int j) {
			Pose p;
			if (j == root) p = P(1.0f * arch);
			if (j == tail) p = P(0.4f * arch);
			if (j == fin) p = P(0.3f * arch);
			if (j == jaw) p = P(0.7f * open);
			if (j == finR) p = P(0, 0, 0.6f * open);
			if (j == finL) p = P(0, 0, -0.6f * open);
			return p;
		};
	};
	// Crouches (arch −0.3) at tick 8 and arches up to 0.9 at 12, where flag 0 is set with the jaw
	// fully open. It then flattens at 30 and dives nose-down (−0.9) by 48.
	r.Keys("Leap", {{0, kKeyframeEasing_In, leap(0, 0)}, {8, kKeyframeEasing_Out, leap(-0.3f, 0.5f)}, {12, kKeyframeEasing_InOut, leap(0.9f, 1)},
	                {30, kKeyframeEasing_InOut, leap(0.2f, 1)}, {48, kKeyframeEasing_Linear, leap(-0.9f, 0.8f)}},
	       {{12, kAnimEventSetFlag, 0}});
	swim(true, 36);
	r.Write(out);
}

// A brown bat with leathery wings; joint 1 (its feet) is where a carried player hangs.
void Bat_Generate(Content::Output& out)
{
	Rig r("Bat");
	const int root = r.Joint("Body", -1, {0, 0, 0});
	const int feet = r.Joint("Feet", root, {0, -5, 3});
	const int head = r.Joint("Head", root, {0, 2, -4});
	const int wr = r.Joint("WingR", root, {2.5f, 1, -1});
	const int wr2 = r.Joint("WingTipR", wr, {12, 1.5f, -1});
	const int wl = r.Joint("WingL", root, {-2.5f, 1, -1});
	const int wl2 = r.Joint("WingTipL", wl, {-12, 1.5f, -1});
	const int body = r.Slot();
	const Color fur = Rgb(90, 60, 45), skin = Rgb(60, 40, 35);
	r.Add(body, root, Ball({0, 0, 0}, {3.2f, 3.6f, 5}, fur, 10, 6));
	r.Add(body, head, Ball({0, 2.5f, -5.5f}, {2.8f, 2.6f, 2.8f}, fur, 10, 6));
	r.Add(body, head, Eyes(1.1f, 3.3f, -8, 0.7f, Rgb(255, 220, 60)));
	for (float side : {1.0f, -1.0f}) {
		r.Add(body, head, Limb({side * 1.3f, 4.2f, -5}, {side * 2.6f, 7.5f, -4.5f}, 1.0f, 0.1f, skin, 4));
		r.Add(body, feet, Limb({side * 1.2f, -3, 3}, {side * 1.0f, -6, 3.5f}, 0.5f, 0.3f, skin, 4));
	}
	for (int side : {1, -1}) {
		// The side sign is used both to scale x (mirroring the left wing) and to pick the inner
		// and outer joints.
		float s = static_cast<float>(side);
		int inner = side > 0 ? wr : wl, outer = side > 0 ? wr2 : wl2;
		KitMesh a = Extrude({{0, 0}, {10, 0}, {10, -8}, {4, -6}, {0, -4}}, 0.3f);
		// The membrane is laid flat by RotateX, mirrored in x for the left wing, then moved to the
		// wing root at x = ±2.5.
		Transform(a, Xform::RotateX(kPi / 2).Then(Xform::Scale(s, 1, 1)).Then(Xform::Translate(s * 2.5f, 1, -2)));
		r.Add(body, inner, Paint(a, skin));
		KitMesh b = Extrude({{0, 0}, {13, 2}, {10, -5}, {6, -4}, {3, -8}, {0, -7}}, 0.3f);
		Transform(b, Xform::RotateX(kPi / 2).Then(Xform::Scale(s, 1, 1)).Then(Xform::Translate(s * 12.5f, 1.5f, -2)));
		r.Add(body, outer, Paint(b, skin));
		// A furred arm bone along the membrane's front edge, from the wing root out to x = ±12.5,
		// on the inner joint.
		r.Add(body, inner, Limb({s * 2.5f, 1, -2}, {s * 12.5f, 1.5f, -2}, 0.5f, 0.4f, fur, 4));
	}
	auto flap = [=](float amount, float sweep) {
		return [=](int j, float ph) {
			// One wing beat per cycle. Left-side poses negate yaw and roll so both wings flap in
			// mirror.
			float beat = std::cos(2 * kPi * ph);
			Pose p;
			if (j == wr) p.rot = {0, sweep, amount * beat};
			if (j == wl) p.rot = {0, -sweep, -amount * beat};
			// Tips follow 0.12 cycle behind the inner wing at 70% of its amplitude, so the wing
			// bends as it beats.
			if (j == wr2) p.rot = {0, 0, amount * 0.7f * std::cos(2 * kPi * (ph - 0.12f))};
			if (j == wl2) p.rot = {0, 0, -amount * 0.7f * std::cos(2 * kPi * (ph - 0.12f))};
			// The body bobs against the beat: at the top of the stroke (beat = 1) it sits 0.8
			// lower.
			if (j == root) p.move = {0, -0.8f * beat, 0};
			if (j == feet) p.rot = {0.2f, 0, 0};
			return p;
		};
	};
	// Take-off uses full strokes (0.8) with no sweep. Diving sweeps the wings back 0.6 and beats
	// only 0.3.
	r.Cycle("FlyingOff", 12, 6, flap(0.8f, 0), {}, kKeyframeEasing_InOut);
	r.Cycle("Diving", 10, 4, flap(0.3f, 0.6f), {}, kKeyframeEasing_InOut);
	r.Write(out);
}

// A giant foot in a sneaker on a trouser leg, 300 tall; it lifts and stamps.
void Foot_Generate(Content::Output& out)
{
	Rig r("Foot");
	const int root = r.Joint("Foot", -1, {3, 25, -10});
	const int leg = r.Joint("Leg", root, {3, 50, 15});
	const int body = r.Slot();
	// White sole box under the red shoe ball.
	r.Add(body, root, Paint(Box({-20, 0, -67}, {26, 8, 49}), Rgb(240, 240, 235)));
	r.Add(body, root, Ball({3, 20, -15}, {21, 18, 52}, Rgb(200, 40, 40), 12, 6));
	// Four white lace strips, each 9 further back and 2 lower than the last: from z −40 at y 34–37
	// to z −13 at y 28–31.
	for (int i = 0; i < 4; i++)
		r.Add(body, root, Paint(Box({-8, 34 - i * 2.0f, -40 + i * 9.0f}, {14, 37 - i * 2.0f, -37 + i * 9.0f}), kWhite));
	// Trouser leg from the ankle at y 35 up to 300, widening slightly from 24 to 26.
	r.Add(body, leg, Limb({3, 35, 15}, {3, 300, 15}, 24, 26, Rgb(50, 70, 130), 10));
	r.Add(body, leg, Paint(Cylinder(25, 12, 10, true), kWhite));
	// Holds every joint at rest.
	r.Cycle("Planted", 60, 2, [](int, float) { return Pose{}; });
	auto lifted = [](float k) {
		// lifted(k) raises the foot 150k and tips its toe with pitch −0.25k, while the leg joint
		// pitches 0.1k.
		return [k](int j) { return j == 0 ? P(-0.25f * k, 0, 0, {0, 150 * k, 0}) : P(0.1f * k); };
	};
	r.Keys("Lifting", {{0, kKeyframeEasing_InOut, lifted(0)}, {30, kKeyframeEasing_Linear, lifted(1)}});
	// Starts fully raised and slams to k = −0.02 (3 below rest) by tick 8, then settles to rest at
	// 14.
	r.Keys("Stamping", {{0, kKeyframeEasing_In, lifted(1)}, {8, kKeyframeEasing_Out, lifted(-0.02f)}, {14, kKeyframeEasing_Linear, lifted(0)}});
	r.Write(out);
}

}  // namespace Creatures
