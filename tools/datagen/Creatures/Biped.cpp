// Upright creatures: body plan, rig and shared animations.
#include "datagen/Creatures/Biped.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Creatures {

using namespace MeshKit;
using PoseMap = std::map<std::string, Pose>;

namespace {
// Builds a Pose that only rotates: the braced order is rotation, move, scale, so move is zero and
// scale defaults to 1; RM below also sets the move.
Pose R(float x, float y = 0, float z = 0, float scale = 1) { return {{x, y, z}, {0, 0, 0}, scale}; }
Pose RM(float x, float y, float z, Vec3 move, float scale = 1) { return {{x, y, z}, move, scale}; }

// Parent role of every known joint role, with root as the only entry without a parent. A role
// missing here is rejected by the constructor, and a role whose parent is not in spec.order makes
// it throw.
const std::map<std::string, std::string> kParent = {
    {"root", ""},       {"chest", "root"},  {"head", "chest"}, {"abdomen", "root"}, {"armR", "chest"},
    {"handR", "armR"},  {"armL", "chest"},  {"handL", "armL"}, {"thighR", "root"},  {"shinR", "thighR"},
    {"thighL", "root"}, {"shinL", "thighL"}, {"wingR", "chest"}, {"wingL", "chest"}, {"antR", "head"},
    {"antL", "head"},   {"midR", "chest"},  {"midL", "chest"}, {"shell", "root"},   {"crown", "head"},
    {"cape", "chest"}};
}  // namespace

// The spec's joint list may hold any subset of the roles in kParent, and every part of the body
// below is built only for roles that are present. So one constructor serves creatures with or
// without wings, antennae, abdomen, shell, crown or cape.
Biped::Biped(const BipedSpec& spec) : rig(spec.name), spec_(spec)
{
	// An empty order also throws here, because the first test short-circuits before order[0] is
	// read.
	if (spec.order.empty() || spec.order[0] != "root") throw std::invalid_argument(spec.name + ": root must be joint 0");
	// roles_ is filled for the whole order before any joint is made, so J() in the loop below
	// finds a parent listed after its child as well. If a role appears twice, the later index
	// wins.
	for (size_t i = 0; i < spec.order.size(); i++) roles_[spec.order[i]] = static_cast<int>(i);
	// All heights below are fractions of H, measured up from the foot height F. For example, with
	// foot 0, top 100, legScale 1 and headScale 1: hip 36, knee 18, ankle 3.5, waist 45, shoulder
	// 66, neck 74 and head radius 10.
	F = spec.foot;
	H = spec.top - spec.foot;
	const float W = spec.width;
	const float hs = spec.headScale;
	const float hipY = F + 0.36f * H * spec.legScale;
	const float kneeY = F + 0.18f * H * spec.legScale;
	const float ankleY = F + 0.035f * H;
	const float waistY = F + 0.45f * H;
	const float neckY = F + 0.74f * H;
	const float headR = 0.1f * H * hs;
	// Puts the head just above the neck, but keeps its top at least 0.06H under spec.top. With the
	// numbers above, min(74 + 9, 100 - 10 - 6) = min(83, 84) = 83.
	const float headY = std::min(neckY + headR * 0.9f, spec.top - headR - 0.06f * H);
	const float shoulderY = F + 0.66f * H;
	const float hipX = W * 0.45f;

	// Rest position of each role's joint, in model space. It is used both to place the joints and
	// as the anchor points of the geometry below. An unknown role throws.
	auto rest = [&](const std::string& role) -> Vec3 {
		if (role == "root") return {0, hipY, 0};
		if (role == "chest") return {0, waistY, 0};
		if (role == "head") return {0, neckY, 0};
		if (role == "abdomen") return {0, hipY, W * 0.35f};
		if (role == "armR") return {W * 0.9f, shoulderY, 0};
		if (role == "armL") return {-W * 0.9f, shoulderY, 0};
		if (role == "handR") return {W * 1.15f, F + 0.52f * H, -0.03f * H};
		if (role == "handL") return {-W * 1.15f, F + 0.52f * H, -0.03f * H};
		if (role == "midR") return {W * 0.85f, F + 0.56f * H, -0.02f * H};
		if (role == "midL") return {-W * 0.85f, F + 0.56f * H, -0.02f * H};
		if (role == "thighR") return {hipX, hipY, 0};
		if (role == "thighL") return {-hipX, hipY, 0};
		if (role == "shinR") return {hipX * 1.1f, kneeY, -0.02f * H};
		if (role == "shinL") return {-hipX * 1.1f, kneeY, -0.02f * H};
		if (role == "wingR") return {W * 0.35f, shoulderY, W * 0.55f};
		if (role == "wingL") return {-W * 0.35f, shoulderY, W * 0.55f};
		if (role == "antR") return {headR * 0.35f, headY + headR * 0.8f, -headR * 0.5f};
		if (role == "antL") return {-headR * 0.35f, headY + headR * 0.8f, -headR * 0.5f};
		// The shell's rest height is a fixed 29.4 above the foot rather than a fraction of H.
		if (role == "shell") return {0, F + 29.4f, 0};
		if (role == "crown") return {0, headY + headR * 0.8f, 0};
		if (role == "cape") return {0, shoulderY, W * 0.6f};
		throw std::invalid_argument(spec.name + ": unknown joint role " + role);
	};
	// Joints are created in spec.order, so a joint's rig index matches its index in roles_. Root
	// gets parent -1.
	for (const std::string& role : spec.order) {
		auto it = kParent.find(role);
		if (it == kParent.end()) throw std::invalid_argument(spec.name + ": unknown joint role " + role);
		int parent = it->second.empty() ? -1 : J(it->second);
		if (!it->second.empty() && parent < 0) throw std::invalid_argument(spec.name + ": " + role + " needs " + it->second);
		rig.Joint(role, parent, rest(role));
	}
	// All opaque geometry goes into the body slot. Only the wings use the second slot, which is
	// created with a different argument.
	body = rig.Slot();
	clear = rig.Slot(0.55f);

	// ---- geometry ----
	const Vec3 chestC = {0, F + 0.585f * H, 0};
	// Chest radii: half-width 0.85W, half-height 0.155H, half-depth 0.7W. The belly ball below is
	// scaled from them and pushed toward -z, which is the creature's front.
	const Vec3 chestR = {W * 0.85f, 0.155f * H, W * 0.7f};
	// A plated chest uses spec.accent as its second colour; otherwise the chest is one plain ball
	// in the shell colour.
	if (spec.plates)
		rig.Add(body, J("chest"), Plated(chestC, chestR, spec.shell, spec.accent, 7, 12));
	else
		rig.Add(body, J("chest"), Ball(chestC, chestR, spec.shell, 10, 6));
	// Belly plate in front.
	rig.Add(body, J("chest"), Ball({0, chestC.y - 0.01f * H, -chestR.z * 0.58f}, {chestR.x * 0.7f, chestR.y * 0.8f, chestR.z * 0.6f},
	                               spec.belly, 8, 5));
	// Pelvis.
	rig.Add(body, J("root"), Ball({0, hipY + 0.01f * H, 0}, {W * 0.7f, 0.07f * H, W * 0.55f}, spec.shell, 8, 4));
	// Head, eyes, mouth.
	const Vec3 headC = {0, headY, -0.02f * H};
	// The head ball is followed by a smaller belly-coloured ball set lower and further forward
	// (negative z).
	rig.Add(body, J("head"), Ball(headC, {headR, headR * 0.92f, headR * 0.95f}, spec.shell, 10, 6));
	rig.Add(body, J("head"), Ball({0, headC.y - headR * 0.08f, headC.z - headR * 0.25f}, {headR * 0.55f, headR * 0.55f, headR * 0.8f}, spec.belly, 7, 4));
	// Two Eyes calls layer the pupils over the eyes. The pupils get a smaller size argument and
	// sit further toward -z, so they show in front.
	rig.Add(body, J("head"), Eyes(headR * 0.42f, headC.y + headR * 0.25f, headC.z - headR * 0.7f, headR * 0.36f, spec.eye));
	rig.Add(body, J("head"), Eyes(headR * 0.45f, headC.y + headR * 0.28f, headC.z - headR * 1.0f, headR * 0.16f, spec.pupil));
	// Mandibles are a mirrored pair: the same limb with the x coordinates negated, both attached
	// to the head joint.
	if (spec.mandibles) {
		rig.Add(body, J("head"), Limb({headR * 0.3f, headC.y - headR * 0.5f, headC.z - headR * 0.7f},
		                              {headR * 0.1f, headC.y - headR * 0.7f, headC.z - headR * 1.35f}, headR * 0.14f, headR * 0.04f, spec.limb));
		rig.Add(body, J("head"), Limb({-headR * 0.3f, headC.y - headR * 0.5f, headC.z - headR * 0.7f},
		                              {-headR * 0.1f, headC.y - headR * 0.7f, headC.z - headR * 1.35f}, headR * 0.14f, headR * 0.04f, spec.limb));
	}
	// Neck.
	rig.Add(body, J("head"), Limb({0, neckY - 0.02f * H, 0}, {0, headY - headR * 0.5f, 0}, W * 0.3f, W * 0.28f, spec.limb));
	// Hand, foot and antenna-tip colour falls back to the accent colour unless the spec asks for
	// its own tips.
	const Color tips = spec.ownTips ? spec.tips : spec.accent;
	// Side 0 builds the right-hand parts on +x (suffix "R"); side 1 builds the left parts with
	// every x offset negated through s.
	for (int side = 0; side < 2; side++) {
		const float s = side == 0 ? 1.0f : -1.0f;
		const std::string sfx = side == 0 ? "R" : "L";
		// With H = 100, lr = 3.2. Each limb's thickness is a multiple of it.
		const float lr = 0.032f * H;  // limb radius
		// Antenna tips reach up to 0.02H under spec.top, leaning outward by 0.07H and forward by
		// 0.08H.
		if (J("ant" + sfx) >= 0) {
			Vec3 a = rest("ant" + sfx);
			Vec3 tip = {a.x + s * 0.07f * H, spec.top - 0.02f * H, a.z - 0.08f * H};
			rig.Add(body, J("ant" + sfx), Limb(a, tip, lr * 0.3f, lr * 0.2f, spec.limb, 4));
			rig.Add(body, J("ant" + sfx), Ball(tip, {lr * 0.6f, lr * 0.6f, lr * 0.6f}, tips, 6, 4));
		}
		// Hand geometry is nested under the arm check. That matches kParent: a hand without its
		// arm has already made the constructor throw.
		if (J("arm" + sfx) >= 0) {
			// The upper arm runs from the shoulder joint to the hand joint's rest point, so the
			// hand joint turns at the end of the upper arm.
			Vec3 sh = rest("arm" + sfx), el = rest("hand" + sfx);
			rig.Add(body, J("arm" + sfx), Ball(sh, {lr * 1.2f, lr * 1.2f, lr * 1.2f}, spec.limb, 5, 3));
			rig.Add(body, J("arm" + sfx), Limb(sh, el, lr, lr * 0.85f, spec.limb));
			if (J("hand" + sfx) >= 0) {
				// The forearm ends at 0.4H height, a little outward and 0.06H forward of the hand
				// joint.
				Vec3 hand = {el.x + s * 0.01f * H, F + 0.4f * H, el.z - 0.06f * H};
				rig.Add(body, J("hand" + sfx), Limb(el, hand, lr * 0.85f, lr * 0.7f, spec.limb));
				rig.Add(body, J("hand" + sfx), Ball(hand, {lr * 1.35f, lr * 1.2f, lr * 1.35f}, tips, 6, 4));
			}
		}
		if (J("mid" + sfx) >= 0) {
			Vec3 sh = rest("mid" + sfx);
			Vec3 tip = {sh.x + s * 0.1f * H, F + 0.44f * H, sh.z - 0.12f * H};
			rig.Add(body, J("mid" + sfx), Limb(sh, tip, lr * 0.8f, lr * 0.5f, spec.limb));
		}
		// The thigh runs from hip to knee. If the shin is present, the shin runs from knee to
		// ankle and gets a flattened foot ball just above F, pushed forward.
		if (J("thigh" + sfx) >= 0) {
			Vec3 hip = rest("thigh" + sfx), knee = rest("shin" + sfx);
			rig.Add(body, J("thigh" + sfx), Limb(hip, knee, lr * 1.3f, lr * 1.05f, spec.limb));
			if (J("shin" + sfx) >= 0) {
				Vec3 ankle = {knee.x, ankleY, knee.z + 0.01f * H};
				rig.Add(body, J("shin" + sfx), Limb(knee, ankle, lr * 1.05f, lr * 0.85f, spec.limb));
				rig.Add(body, J("shin" + sfx),
				        Ball({ankle.x, F + 0.03f * H, ankle.z - 0.04f * H}, {0.05f * H, 0.03f * H, 0.08f * H}, tips, 6, 4));
			}
		}
		// Wings go into the clear slot and point outward along s with a backward slant. The last
		// argument is also mirrored by s.
		if (J("wing" + sfx) >= 0) {
			Vec3 w = rest("wing" + sfx);
			rig.Add(clear, J("wing" + sfx), Wing(w, {s, 0, 0.7f}, 0.5f * H, 0.17f * H, {0.85f, 0.92f, 1.0f}, 0.25f * s));
		}
	}
	// The abdomen reaches backward (+z) from its joint. Its centre is 0.85L behind the joint,
	// where L = abdomenLength × H; for example, abdomenLength 0.3 and H 100 give L 30 and a centre
	// 25.5 behind.
	if (J("abdomen") >= 0) {
		const float L = spec.abdomenLength * H;
		Vec3 a = rest("abdomen");
		Vec3 c = {0, a.y - 0.03f * H, a.z + L * 0.85f};
		Vec3 r = {W * 0.75f, 0.13f * H, L};
		if (spec.stripes)
			rig.Add(body, J("abdomen"), Banded(c, r, spec.accent, {0.08f, 0.07f, 0.05f}, 6, 2, 10, 7));
		else
			rig.Add(body, J("abdomen"), Ball(c, r, spec.shell, 10, 6));
	}
	// The shell ball has a fixed radius of 28, not scaled by H. Every pose below keeps its joint
	// at scale 0.02 except the late keys of CurlUp.
	if (J("shell") >= 0) {
		// The ball the bug becomes: kept tiny inside the hips until it curls up.
		Vec3 c = rest("shell");
		rig.Add(body, J("shell"), Plated(c, {28, 28, 28}, spec.shell, spec.accent, 9, 14));
	}
	if (J("crown") >= 0) {
		Vec3 c = rest("crown");
		// A gold frustum sitting on the head, shifted slightly forward of the crown joint.
		KitMesh crown = Frustum(headR * 0.6f, headR * 0.8f, headR * 0.5f, 8, true);
		Transform(crown, Xform::Translate(c.x, c.y, c.z - headR * 0.1f));
		rig.Add(body, J("crown"), Paint(crown, {1.0f, 0.8f, 0.15f}));
	}
	if (J("cape") >= 0) {
		Vec3 c = rest("cape");
		// The cape is a flat box spanning ±0.9W from 0.28H up to shoulder height, moved back to
		// the cape joint's z.
		KitMesh cape = Box({-W * 0.9f, F + 0.28f * H, 0}, {W * 0.9f, c.y, 0.03f * H});
		Transform(cape, Xform::Translate(0, 0, c.z));
		rig.Add(body, J("cape"), Paint(cape, {0.6f, 0.05f, 0.1f}));
	}
}

// Index of the role in spec.order, or -1 when the creature lacks it. The geometry code above
// relies on -1 to skip parts.
int Biped::J(const std::string& role) const
{
	auto it = roles_.find(role);
	return it == roles_.end() ? -1 : it->second;
}

// j must be a valid index into spec_.order. Only roles ending in 'L' and longer than one character
// count as left.
bool Biped::IsLeft(int j) const
{
	const std::string& r = spec_.order[static_cast<size_t>(j)];
	return r.size() > 1 && r.back() == 'L';
}

// Left joints get rotations about y and z and the x move negated, so a pose written for the right
// side mirrors across x = 0. Rotation about x is kept as is. Example: {0.1, 0, 0.15} becomes {0.1,
// 0, -0.15} on armL.
Pose Biped::Mirror(int j, Pose p) const
{
	if (IsLeft(j)) {
		p.rot.y = -p.rot.y;
		p.rot.z = -p.rot.z;
		p.move.x = -p.move.x;
	}
	return p;
}

namespace {
// Looks a joint up in a pose map: its own role first, then the role without its side (mirrored for the left).
struct PoseLookup {
	// Points at the Biped's spec_.order, so a lookup is valid only while that Biped exists.
	const std::vector<std::string>* order;
	// A role's own entry is used exactly as written, even for a left joint. Only a side-less key
	// such as "arm" is shared by both sides and mirrored for the left. For example, {"arm", R(0.8,
	// 0, 0.8)} gives armR {0.8, 0, 0.8} and armL {0.8, 0, -0.8}.
	Pose operator()(const PoseMap& m, int j) const
	{
		const std::string& role = (*order)[static_cast<size_t>(j)];
		auto it = m.find(role);
		if (it != m.end()) return it->second;
		if (role.size() > 1 && (role.back() == 'R' || role.back() == 'L')) {
			it = m.find(role.substr(0, role.size() - 1));
			if (it != m.end()) {
				Pose p = it->second;
				if (role.back() == 'L') {
					p.rot.y = -p.rot.y;
					p.rot.z = -p.rot.z;
					p.move.x = -p.move.x;
				}
				return p;
			}
		}
		// The curled-up ball stays tiny inside the hips unless a pose says otherwise.
		if (role == "shell") return {{0, 0, 0}, {0, 0, 0}, 0.02f};
		// Every other joint left out of the map keeps its rest pose, so an empty map is the rest
		// pose with the shell shrunk.
		return Pose{};
	}
};
}  // namespace

// The braced pose list after the easing becomes a PoseMap copied into the lambda. The key thus
// owns its map, and the map still exists when the rig evaluates the key later.
#define KEY(tick, easing, ...) KeyPose{tick, easing, [this, m = PoseMap __VA_ARGS__](int j) { return PoseLookup{&spec_.order}(m, j); }}

// A 60-tick idle cycle. A role is matched only by its exact name, and Mirror is applied at the
// end, so one right-hand value serves both sides.
void Biped::Stand(const std::string& name)
{
	const bool hovers = spec_.hovers;
	rig.Cycle(name, 60, 4, [this, hovers](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float s = Wave(ph), c = Wave(ph, 0.25f);
		Pose p;
		if (r == "chest") p.rot = {0.04f * s, 0, 0};
		if (r == "head") p.rot = {-0.03f * s, 0.12f * c, 0};
		if (r == "armR" || r == "armL") p.rot = {0.1f, 0, 0.1f + 0.05f * s};
		if (r == "handR" || r == "handL") p.rot = {0.25f + 0.05f * c, 0, 0};
		if (r == "midR" || r == "midL") p.rot = {0.1f * s, 0, 0.05f};
		if (r == "antR" || r == "antL") p.rot = {0.15f * s, 0, 0.1f * c};
		if (r == "abdomen") p.rot = {0.05f * c, 0, 0};
		if (r == "root") p.move = {0, 0.005f * H * s, 0};
		if (r == "shell") p.scale = 0.02f;
		// For hovering creatures, these assignments come after the normal ones and replace them.
		// The legs tuck up and root bobs six times further, 0.03H against 0.005H.
		if (hovers) {
			if (r == "thighR" || r == "thighL") p.rot = {0.3f + 0.1f * s, 0, 0.1f};
			if (r == "shinR" || r == "shinL") p.rot = {-0.4f, 0, 0};
			if (r == "root") p.move = {0, 0.03f * H * s, 0};
		}
		return Mirror(j, p);
	}, {}, kKeyframeEasing_InOut);
}

void Biped::Walk(const std::string& name, int ticks, float stride)
{
	rig.Cycle(name, ticks, 8, [this, stride](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float s = Wave(ph), c = Wave(ph, 0.25f);
		Pose p;
		if (r == "thighR") p.rot = {stride * s, 0, 0};
		if (r == "thighL") p.rot = {-stride * s, 0, 0};
		// Each knee bends only on its half of the cycle. At c = 1, shinR is -0.7 and shinL is
		// -0.2; at c = -1 it is the other way round.
		if (r == "shinR") p.rot = {-0.2f - 0.5f * std::max(0.0f, c), 0, 0};
		if (r == "shinL") p.rot = {-0.2f - 0.5f * std::max(0.0f, -c), 0, 0};
		if (r == "armR") p.rot = {-0.6f * stride * s, 0, 0.12f};
		if (r == "armL") p.rot = {0.6f * stride * s, 0, -0.12f};
		if (r == "handR" || r == "handL") p.rot = {0.35f, 0, 0};
		if (r == "midR") p.rot = {0.5f * stride * s, 0, 0.05f};
		if (r == "midL") p.rot = {-0.5f * stride * s, 0, -0.05f};
		if (r == "chest") p.rot = {-0.06f, -0.12f * s, 0};
		if (r == "root") {
			p.rot = {0, 0.08f * s, 0};
			// The bob uses |c|, so root rises twice per stride, once for each step.
			p.move = {0, 0.018f * H * std::fabs(c), 0};
		}
		if (r == "head") p.rot = {0.05f, 0.08f * s, 0};
		if (r == "abdomen") p.rot = {0.06f * std::fabs(s), -0.1f * s, 0};
		if (r == "antR" || r == "antL") p.rot = {0.2f * std::fabs(c), 0, 0};
		if (r == "shell") p.scale = 0.02f;
		return p;
	});
}

// beat = cos(4πph) goes through two full periods while ph goes from 0 to 1, so the wings flap
// twice per cycle.
void Biped::Fly(const std::string& name, int ticks)
{
	rig.Cycle(name, ticks, 4, [this](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float beat = std::cos(4 * kPi * ph);
		Pose p;
		if (r == "wingR" || r == "wingL") p.rot = {0, 0, 0.8f * beat};
		if (r == "root") p.rot = {-0.25f, 0, 0};
		if (r == "thighR" || r == "thighL") p.rot = {0.35f, 0, 0.08f};
		if (r == "shinR" || r == "shinL") p.rot = {-0.5f, 0, 0};
		if (r == "armR" || r == "armL") p.rot = {0.5f, 0, 0.2f};
		if (r == "handR" || r == "handL") p.rot = {0.6f, 0, 0};
		if (r == "abdomen") p.rot = {0.1f * beat, 0, 0};
		if (r == "shell") p.scale = 0.02f;
		return Mirror(j, p);
	}, {}, kKeyframeEasing_InOut);
}

void Biped::KnockDown(const std::string& name)
{
	// The root is lowered by 0.26H. With legScale 1, a root resting at 0.36H ends 0.1H above the
	// foot; for H = 100, drop is -26.
	const float drop = -(0.36f * H - 0.1f * H);
	// Leans back, falls by tick 16 and settles by 24. The final key is the same pose GetUp starts
	// from.
	rig.Keys(name, {KEY(0, kKeyframeEasing_Out, {}),
	                KEY(5, kKeyframeEasing_In, {{"root", RM(0.5f, 0, 0, {0, 0, 0.05f * H})}, {"arm", R(0.8f, 0, 0.8f)}, {"head", R(0.4f)}}),
	                KEY(16, kKeyframeEasing_Out, {{"root", RM(1.45f, 0, 0, {0, drop, 0.1f * H})}, {"arm", R(0.2f, 0, 1.3f)},
	                                              {"thigh", R(0.9f, 0, 0.2f)}, {"shin", R(-0.8f)}, {"head", R(-0.3f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(24, kKeyframeEasing_Linear, {{"root", RM(1.5f, 0, 0, {0, drop, 0.1f * H})}, {"arm", R(0.1f, 0, 1.2f)},
	                                                 {"thigh", R(0.7f, 0, 0.25f)}, {"shin", R(-0.6f)}, {"head", R(-0.2f)}, {"shell", R(0, 0, 0, 0.02f)}})});
}

// Its first key repeats KnockDown's final key. It then sits up into a deep crouch and eases back
// to rest by tick 30.
void Biped::GetUp(const std::string& name)
{
	const float drop = -(0.36f * H - 0.1f * H);
	rig.Keys(name, {KEY(0, kKeyframeEasing_InOut, {{"root", RM(1.5f, 0, 0, {0, drop, 0.1f * H})}, {"arm", R(0.1f, 0, 1.2f)},
	                                               {"thigh", R(0.7f, 0, 0.25f)}, {"shin", R(-0.6f)}, {"head", R(-0.2f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(12, kKeyframeEasing_InOut, {{"root", RM(0.6f, 0, 0, {0, drop * 0.6f, 0.05f * H})}, {"arm", R(-0.6f, 0, 0.4f)},
	                                                {"thigh", R(1.5f)}, {"shin", R(-1.8f)}, {"chest", R(-0.6f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(22, kKeyframeEasing_Out, {{"thigh", R(0.3f)}, {"shin", R(-0.4f)}, {"chest", R(-0.2f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(30, kKeyframeEasing_Linear, {{"shell", R(0, 0, 0, 0.02f)}})});
}

// Collapses over 40 ticks. The final key also folds hands, antennae and wings, and is held as the
// last pose.
void Biped::Dead(const std::string& name)
{
	const float drop = -(0.36f * H - 0.1f * H);
	rig.Keys(name, {KEY(0, kKeyframeEasing_In, {{"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(6, kKeyframeEasing_In, {{"root", RM(-0.3f, 0, 0.2f, {0, -0.05f * H, 0})}, {"arm", R(1.2f, 0, 0.6f)},
	                                            {"head", R(-0.5f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(16, kKeyframeEasing_Out, {{"root", RM(1.5f, 0.3f, 0, {0, drop, 0.1f * H})}, {"arm", R(0.5f, 0, 1.4f)},
	                                              {"thigh", R(1.1f, 0, 0.3f)}, {"shin", R(-1.2f)}, {"head", R(0.3f, 0.5f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(24, kKeyframeEasing_InOut, {{"root", RM(1.55f, 0.3f, 0, {0, drop, 0.1f * H})}, {"arm", R(1.4f, 0, 0.9f)}, {"hand", R(1.2f)},
	                                                {"thigh", R(1.5f, 0, 0.1f)}, {"shin", R(-1.9f)}, {"head", R(0.3f, 0.6f)},
	                                                {"ant", R(0.8f)}, {"wing", R(0, 0, -0.4f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(40, kKeyframeEasing_Linear, {{"root", RM(1.55f, 0.3f, 0, {0, drop, 0.1f * H})}, {"arm", R(1.5f, 0, 0.8f)}, {"hand", R(1.4f)},
	                                                 {"thigh", R(1.6f, 0, 0.1f)}, {"shin", R(-2.0f)}, {"head", R(0.3f, 0.6f)},
	                                                 {"ant", R(0.9f)}, {"wing", R(0, 0, -0.4f)}, {"shell", R(0, 0, 0, 0.02f)}})});
}

// heavy adds the left arm to the wind-up and release. Those are exact "armL" and "handL" entries,
// so PoseLookup uses them unmirrored.
void Biped::Throw(const std::string& name, bool heavy)
{
	// After release, heavy throws keep both arms 0.6 higher at tick t2 + 10.
	const float up = heavy ? 0.6f : 0;  // a rock is thrown with both hands over the head
	PoseMap wind = {{"armR", R(-2.4f, 0, 0.2f)}, {"handR", R(0.8f)}, {"chest", R(0.15f, 0.45f)}, {"thighR", R(-0.3f)}, {"shell", R(0, 0, 0, 0.02f)}};
	PoseMap release = {{"armR", R(1.5f, 0, 0.1f)}, {"handR", R(0.1f)}, {"chest", R(-0.25f, -0.35f)}, {"thighL", R(0.4f)}, {"shinL", R(-0.3f)}, {"shell", R(0, 0, 0, 0.02f)}};
	if (heavy) {
		wind["armL"] = R(-2.4f, 0, 0.2f);
		wind["handL"] = R(0.8f);
		wind["chest"] = R(0.3f);
		release["armL"] = R(1.5f, 0, 0.1f);
		release["chest"] = R(-0.35f);
	}
	// The wind-up peak is at t1 and the release at t2 = t1 + 6. Light throws give 10, 16, 26, 36;
	// heavy throws give 14, 20, 30, 40. The flag event fires at the release tick.
	const int t1 = heavy ? 14 : 10, t2 = t1 + 6;
	// wind and release are named maps, so these keys capture them by value through KeyPose
	// directly instead of through KEY.
	rig.Keys(name, {KEY(0, kKeyframeEasing_InOut, {}),
	                KeyPose{t1, kKeyframeEasing_In, [this, wind](int j) { return PoseLookup{&spec_.order}(wind, j); }},
	                KeyPose{t2, kKeyframeEasing_Out, [this, release](int j) { return PoseLookup{&spec_.order}(release, j); }},
	                KEY(t2 + 10, kKeyframeEasing_InOut, {{"armR", R(0.8f + up)}, {"armL", R(up)}, {"chest", R(-0.1f)}}),
	                KEY(t2 + 20, kKeyframeEasing_Linear, {})},
	         {{static_cast<int16_t>(t2), kAnimEventSetFlag, 0}});
}

// The crouch is held from tick 12 to tick 16 by using the same map twice. The flag event at 14
// falls inside that hold.
void Biped::PickUp(const std::string& name)
{
	PoseMap low = {{"root", RM(0, 0, 0, {0, -0.12f * H, 0})}, {"chest", R(-0.9f)}, {"thigh", R(1.0f)}, {"shin", R(-1.4f)},
	               {"armR", R(1.2f, 0, 0.1f)}, {"handR", R(0.2f)}, {"head", R(0.3f)}};
	rig.Keys(name, {KEY(0, kKeyframeEasing_InOut, {}),
	                KeyPose{12, kKeyframeEasing_InOut, [this, low](int j) { return PoseLookup{&spec_.order}(low, j); }},
	                KeyPose{16, kKeyframeEasing_InOut, [this, low](int j) { return PoseLookup{&spec_.order}(low, j); }},
	                KEY(30, kKeyframeEasing_Linear, {{"armR", R(0.4f)}})},
	         {{14, kAnimEventSetFlag, 0}});
}

// The flag and the sound event share tick 10, the key where thighR is swung fully forward and the
// shin nearly straight.
void Biped::Kick(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_InOut, {{"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(6, kKeyframeEasing_In, {{"thighR", R(-0.7f)}, {"shinR", R(-1.1f)}, {"arm", R(0.3f, 0, 0.7f)}, {"chest", R(-0.1f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(10, kKeyframeEasing_Out, {{"thighR", R(1.5f)}, {"shinR", R(-0.05f)}, {"arm", R(-0.3f, 0, 0.9f)},
	                                              {"chest", R(0.25f)}, {"root", RM(0.1f, 0, 0, {0, 0.02f * H, 0})}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(16, kKeyframeEasing_InOut, {{"thighR", R(1.3f)}, {"shinR", R(-0.2f)}, {"arm", R(-0.2f, 0, 0.8f)}, {"chest", R(0.2f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(26, kKeyframeEasing_Linear, {{"shell", R(0, 0, 0, 0.02f)}})},
	         {{10, kAnimEventSetFlag, 0}, {10, kAnimEventSound, 0}});
}

// Crouches at 4, pushes off with arms up by 9, then reaches a tucked pose at 20 with the arms
// still raised.
void Biped::Jump(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_In, {{"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(4, kKeyframeEasing_Out, {{"root", RM(0, 0, 0, {0, -0.08f * H, 0})}, {"thigh", R(0.9f)}, {"shin", R(-1.4f)},
	                                             {"chest", R(-0.35f)}, {"arm", R(0.6f, 0, 0.3f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(9, kKeyframeEasing_Out, {{"thigh", R(-0.15f)}, {"shin", R(-0.05f)}, {"arm", R(0, 0, 2.6f)}, {"chest", R(0.1f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(20, kKeyframeEasing_Linear, {{"thigh", R(0.7f)}, {"shin", R(-1.0f)}, {"arm", R(0, 0, 2.2f)}, {"hand", R(0.5f)}, {"shell", R(0, 0, 0, 0.02f)}})});
}

// A 20-tick flailing loop with arms raised (z 2.0 ± 0.5) and thighs swinging opposite each other
// around 0.5.
void Biped::Fall(const std::string& name)
{
	rig.Cycle(name, 20, 4, [this](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float s = Wave(ph), c = Wave(ph, 0.25f);
		Pose p;
		if (r == "armR" || r == "armL") p.rot = {0, 0, 2.0f + 0.5f * s};
		if (r == "handR" || r == "handL") p.rot = {0.4f * c, 0, 0};
		if (r == "thighR") p.rot = {0.5f + 0.4f * s, 0, 0.2f};
		if (r == "thighL") p.rot = {0.5f - 0.4f * s, 0, 0.2f};
		if (r == "shinR" || r == "shinL") p.rot = {-0.8f, 0, 0};
		if (r == "antR" || r == "antL") p.rot = {-0.5f + 0.2f * c, 0, 0.3f};
		if (r == "shell") p.scale = 0.02f;
		return Mirror(j, p);
	}, {}, kKeyframeEasing_InOut);
}

// Starts in the landing crouch and eases back to rest by tick 12. It has no cycle and no events.
void Biped::Land(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_Out, {{"root", RM(0, 0, 0, {0, -0.1f * H, 0})}, {"thigh", R(0.9f, 0, 0.1f)}, {"shin", R(-1.3f)},
	                                             {"chest", R(-0.4f)}, {"arm", R(0.5f, 0, 0.8f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(12, kKeyframeEasing_Linear, {{"shell", R(0, 0, 0, 0.02f)}})});
}

// The thighs use Wave(ph * 2), so they kick twice per arm stroke, in opposite directions.
void Biped::Swim(const std::string& name)
{
	rig.Cycle(name, 30, 6, [this](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float s = Wave(ph), c = Wave(ph, 0.25f);
		Pose p;
		if (r == "root") p.rot = {-0.5f, 0, 0.05f * s};
		if (r == "armR" || r == "armL") p.rot = {1.6f + 1.0f * s, 0, 0.4f + 0.3f * c};
		if (r == "handR" || r == "handL") p.rot = {0.3f, 0, 0};
		if (r == "thighR") p.rot = {0.3f + 0.5f * Wave(ph * 2), 0, 0};
		if (r == "thighL") p.rot = {0.3f - 0.5f * Wave(ph * 2), 0, 0};
		if (r == "shinR" || r == "shinL") p.rot = {-0.5f, 0, 0};
		if (r == "head") p.rot = {0.45f, 0, 0};
		if (r == "shell") p.scale = 0.02f;
		return Mirror(j, p);
	});
}

// The root pitches to 0.55 and moves back 0.04H at tick 5, then recovers through 14 to rest at 24.
void Biped::KnockBack(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_Out, {{"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(5, kKeyframeEasing_InOut, {{"root", RM(0.55f, 0, 0, {0, -0.03f * H, 0.04f * H})}, {"arm", R(1.1f, 0, 0.9f)},
	                                               {"head", R(0.5f)}, {"thigh", R(0.5f)}, {"shin", R(-0.6f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(14, kKeyframeEasing_InOut, {{"root", RM(0.25f, 0, 0, {0, -0.02f * H, 0})}, {"arm", R(0.6f, 0, 0.6f)},
	                                                {"head", R(-0.2f)}, {"thigh", R(0.3f)}, {"shin", R(-0.4f)}, {"shell", R(0, 0, 0, 0.02f)}}),
	                KEY(24, kKeyframeEasing_Linear, {{"shell", R(0, 0, 0, 0.02f)}})});
}

// The root sits 0.2H lower for the whole cycle. astride spreads the thighs (z 0.55 against 0.1),
// bends the knees further and leans the chest forward.
void Biped::Sit(const std::string& name, bool astride)
{
	rig.Cycle(name, 40, 4, [this, astride](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float s = Wave(ph);
		Pose p;
		if (r == "root") {
			p.rot = {0, 0, 0.04f * s};
			p.move = {0, -0.2f * H, 0};
		}
		if (r == "thighR" || r == "thighL") p.rot = {1.35f, 0, astride ? 0.55f : 0.1f};
		if (r == "shinR" || r == "shinL") p.rot = {astride ? -1.6f : -1.3f, 0, 0};
		if (r == "armR" || r == "armL") p.rot = {1.0f + 0.05f * s, 0, 0.15f};
		if (r == "handR" || r == "handL") p.rot = {0.4f, 0, 0};
		if (r == "chest") p.rot = {astride ? -0.35f : -0.1f, 0, 0};
		if (r == "head") p.rot = {astride ? 0.3f : 0.1f, 0.1f * s, 0};
		if (r == "shell") p.scale = 0.02f;
		return Mirror(j, p);
	}, {}, kKeyframeEasing_InOut);
}

// Phase is doubled, so the limbs thrash twice per cycle. armsUp chooses between arms raised
// straight up and arms bent forward and out.
void Biped::Struggle(const std::string& name, int ticks, bool armsUp)
{
	rig.Cycle(name, ticks, 6, [this, armsUp](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float s = Wave(ph * 2), c = Wave(ph * 2, 0.25f);
		Pose p;
		if (r == "armR" || r == "armL") p.rot = armsUp ? Vec3{0, 0, 2.4f + 0.4f * s} : Vec3{1.2f + 0.4f * s, 0, 0.8f + 0.4f * c};
		if (r == "handR" || r == "handL") p.rot = {0.6f + 0.3f * c, 0, 0};
		if (r == "thighR") p.rot = {0.5f * s, 0, 0.1f};
		if (r == "thighL") p.rot = {-0.5f * s, 0, 0.1f};
		if (r == "shinR" || r == "shinL") p.rot = {-0.6f - 0.3f * c, 0, 0};
		if (r == "chest") p.rot = {0.1f * c, 0.2f * s, 0};
		if (r == "head") p.rot = {0.2f, 0.3f * s, 0};
		if (r == "antR" || r == "antL") p.rot = {0.3f * s, 0, 0.2f};
		if (r == "shell") p.scale = 0.02f;
		return Mirror(j, p);
	});
}

// Arms stay fixed at z 2.9 overhead while the legs swing gently; only the thighs and shins follow
// the wave.
void Biped::Hang(const std::string& name)
{
	rig.Cycle(name, 40, 4, [this](int j, float ph) {
		const std::string& r = spec_.order[static_cast<size_t>(j)];
		float s = Wave(ph);
		Pose p;
		if (r == "armR" || r == "armL") p.rot = {0, 0, 2.9f};
		if (r == "handR" || r == "handL") p.rot = {0.1f, 0, 0};
		if (r == "thighR" || r == "thighL") p.rot = {0.35f * s + 0.1f, 0, 0.05f};
		if (r == "shinR" || r == "shinL") p.rot = {-0.3f + 0.2f * s, 0, 0};
		if (r == "head") p.rot = {-0.2f, 0, 0};
		if (r == "shell") p.scale = 0.02f;
		return Mirror(j, p);
	}, {}, kKeyframeEasing_InOut);
}

// The same four poses are played forward to curl up and reversed to uncurl. Uncurling gives its
// last step 8 ticks instead of 6, ending at tick 20.
void Biped::CurlUp(const std::string& name, bool uncurl)
{
	// The end pose: every part folded small around the hips, inside the shell that has grown into the ball.
	PoseMap rest = {{"shell", R(0, 0, 0, 0.02f)}};
	// As the chest and limbs fold, they also shrink (to scale 0.55/0.6 in fold, 0.25/0.3 in ball).
	// At the same time the shell scale grows 0.02 → 0.2 → 0.75 → 1.0, so the body disappears
	// inside it.
	PoseMap tuck = {{"chest", RM(-0.7f, 0, 0, {0, -0.05f * H, 0})}, {"head", R(-0.5f)}, {"thigh", R(0.9f)}, {"shin", R(-1.2f)},
	                {"arm", R(1.2f, 0, 0.2f)}, {"hand", R(1.0f)}, {"ant", R(0.8f)}, {"root", RM(0, 0, 0, {0, -0.05f * H, 0})},
	                {"shell", R(0, 0, 0, 0.2f)}};
	PoseMap fold = {{"chest", RM(-1.3f, 0, 0, {0, -0.12f * H, 0}, 0.55f)}, {"head", R(-0.8f)}, {"thigh", R(1.5f, 0, 0, 0.6f)},
	                {"shin", R(-2.2f)}, {"arm", R(1.5f, 0, 0.2f, 0.6f)}, {"hand", R(1.6f)}, {"ant", R(1.2f)},
	                {"root", RM(0, 0, 0, {0, -0.03f * H, 0})}, {"shell", R(0.6f, 0, 0, 0.75f)}};
	PoseMap ball = {{"chest", RM(-1.5f, 0, 0, {0, -0.14f * H, 0}, 0.25f)}, {"head", R(-0.8f)}, {"thigh", R(1.5f, 0, 0, 0.3f)},
	                {"shin", R(-2.4f)}, {"arm", R(1.5f, 0, 0.2f, 0.3f)}, {"hand", R(1.6f)}, {"ant", R(1.2f)},
	                {"shell", R(1.2f, 0, 0, 1.0f)}};
	// Same as KEY but for an existing named map, which is copied into each key.
	auto K = [this](int tick, int easing, const PoseMap& m) {
		return KeyPose{tick, easing, [this, m](int j) { return PoseLookup{&spec_.order}(m, j); }};
	};
	if (!uncurl)
		rig.Keys(name, {K(0, kKeyframeEasing_In, rest), K(6, kKeyframeEasing_Linear, tuck), K(12, kKeyframeEasing_Out, fold),
		                K(18, kKeyframeEasing_Linear, ball)});
	else
		rig.Keys(name, {K(0, kKeyframeEasing_In, ball), K(6, kKeyframeEasing_Linear, fold), K(12, kKeyframeEasing_Out, tuck),
		                K(20, kKeyframeEasing_Linear, rest)});
}

// A 54-tick sequence with no events. The wings are keyed only at ticks 10 and 16 and return to
// rest after that.
void Biped::Breathe(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_InOut, {}),
	                KEY(10, kKeyframeEasing_In, {{"head", R(-0.5f)}, {"chest", R(0.25f)}, {"arm", R(0.6f, 0, 0.5f)}, {"wing", R(0, 0, 0.5f)}}),
	                KEY(16, kKeyframeEasing_Out, {{"head", R(0.35f)}, {"chest", R(-0.3f)}, {"arm", R(0.3f, 0, 0.3f)}, {"wing", R(0, 0, -0.2f)}}),
	                KEY(40, kKeyframeEasing_InOut, {{"head", R(0.3f, 0.15f)}, {"chest", R(-0.3f)}, {"arm", R(0.3f, 0, 0.3f)}}),
	                KEY(54, kKeyframeEasing_Linear, {})},
	         {}, false);
}

// The flag is set at tick 12, just before the strike key at 13, and cleared at tick 21, after the
// hold at 20.
void Biped::Sting(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_In, {}),
	                KEY(8, kKeyframeEasing_In, {{"abdomen", R(0.6f)}, {"chest", R(0.2f)}, {"arm", R(-0.5f, 0, 0.5f)}}),
	                KEY(13, kKeyframeEasing_Out, {{"abdomen", R(-1.9f)}, {"chest", R(-0.3f)}, {"root", R(-0.3f)}, {"arm", R(0.3f, 0, 0.7f)},
	                                              {"thigh", R(0.6f)}, {"shin", R(-0.7f)}}),
	                KEY(20, kKeyframeEasing_InOut, {{"abdomen", R(-1.8f)}, {"chest", R(-0.25f)}, {"root", R(-0.25f)}, {"thigh", R(0.5f)}, {"shin", R(-0.6f)}}),
	                KEY(32, kKeyframeEasing_Linear, {})},
	         {{12, kAnimEventSetFlag, 0}, {21, kAnimEventClearFlag, 0}});
}

// The abdomen is swung forward and held. The flag fires at tick 14, the moment of the strongest
// bend.
void Biped::Shoot(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_In, {}),
	                KEY(10, kKeyframeEasing_In, {{"abdomen", R(-1.4f)}, {"root", R(-0.15f)}, {"thigh", R(0.5f)}, {"shin", R(-0.5f)}}),
	                KEY(14, kKeyframeEasing_Out, {{"abdomen", R(-1.6f)}, {"root", R(-0.1f)}, {"thigh", R(0.5f)}, {"shin", R(-0.5f)}, {"chest", R(0.15f)}}),
	                KEY(30, kKeyframeEasing_Linear, {})},
	         {{14, kAnimEventSetFlag, 0}}, false);
}

// The flag is set at tick 9, just before the arm reaches full extension at 10, and cleared at tick
// 17, after the hold at 16.
void Biped::Punch(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_In, {}),
	                KEY(6, kKeyframeEasing_In, {{"armR", R(-0.6f, 0, 0.3f)}, {"handR", R(1.6f)}, {"chest", R(0, 0.4f)}}),
	                KEY(10, kKeyframeEasing_Out, {{"armR", R(1.5f, -0.2f, 0)}, {"handR", R(0.0f)}, {"chest", R(-0.1f, -0.4f)}}),
	                KEY(16, kKeyframeEasing_InOut, {{"armR", R(1.4f, -0.2f, 0)}, {"handR", R(0.2f)}, {"chest", R(-0.1f, -0.3f)}}),
	                KEY(26, kKeyframeEasing_Linear, {})},
	         {{9, kAnimEventSetFlag, 0}, {17, kAnimEventClearFlag, 0}});
}

// A short flinch with no events. A creature with a crown also sees it tilt and lift by 0.05H at
// tick 5.
void Biped::Hit(const std::string& name)
{
	rig.Keys(name, {KEY(0, kKeyframeEasing_Out, {}),
	                KEY(5, kKeyframeEasing_InOut, {{"root", RM(0.4f, 0, 0.15f, {0, 0, 0.03f * H})}, {"head", R(0.4f)}, {"arm", R(0.9f, 0, 0.9f)},
	                                               {"crown", RM(0, 0, 0.3f, {0, 0.05f * H, 0})}}),
	                KEY(18, kKeyframeEasing_Linear, {})});
}

#undef KEY

}  // namespace Creatures
