// Rigging kit of the creature generator: joints, parts bound to joints, and animation builders that turn pose
// functions into keyframes and events for the skeleton writer.
//
// A creature is modelled in its rest pose, in model units, facing -z with y up. Every part is bound whole to one
// joint and painted with vertex colours; parts are gathered into a few meshes ("slots") so a creature has as many
// meshes as it needs materials (opaque body, translucent wings, glowing bits). Animations are written as poses:
// a Pose says how far a joint is turned (radians about x, y, z, applied in that order), moved (relative to its rest
// place, in the parent's space) and scaled (uniformly) at one moment.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "datagen/Content.h"
#include "lib/SkeletonWriter.h"

namespace Creatures {

using MeshKit::Color;
using MeshKit::KitMesh;
using MeshKit::Vec3;
using MeshKit::Xform;

constexpr float kPi = 3.14159265358979f;

struct Pose {
	Vec3 rot{0, 0, 0};
	Vec3 move{0, 0, 0};
	float scale = 1;
};

// One key pose of a one-shot animation: its tick, the easing of the stretch that follows it, and the pose of each
// joint (joints the function leaves alone stay at rest).
struct KeyPose {
	int tick;
	int easing;
	std::function<Pose(int joint)> pose;
};

// The pose of a joint at a phase (0..1) of a cycle.
using CycleFn = std::function<Pose(int joint, float phase)>;

class Rig {
public:
	explicit Rig(std::string name) : name_(std::move(name)) {}

	int Joint(const std::string& name, int parent, Vec3 rest);
	int NumJoints() const { return static_cast<int>(joints_.size()); }
	Vec3 Rest(int joint) const;

	// Mesh slots: each becomes one mesh of the reference model, in slot order. Opacity < 1 makes it translucent.
	int Slot(float opacity = 1.0f);
	// Adds a part (model space, rest pose) to a slot, bound to a joint.
	void Add(int slot, int joint, const KitMesh& part);

	// A looping animation sampled from a cycle function: samples + 1 keys from tick 0 to ticks (at most 14
	// samples), a loop event at the end and the given extra events.
	void Cycle(const std::string& name, int ticks, int samples, const CycleFn& fn,
	           std::vector<AnimEvent> events = {}, int easing = kKeyframeEasing_Linear);
	// A one-shot animation from key poses (at most MAX_KEYFRAMES); stop event at the last key when stopAtEnd,
	// else a loop event there.
	void Keys(const std::string& name, const std::vector<KeyPose>& keys, std::vector<AnimEvent> events = {},
	          bool stopAtEnd = true);
	int NumAnims() const { return static_cast<int>(anims_.size()); }

	// Writes Skeletons/<name>.3dmf and .skeleton(.rsrc); problems go to out.problems.
	void Write(Content::Output& out) const;
	// The content handed to the writer (also used by tests of the kit).
	SkeletonFileContent Build() const;

private:
	JointKeyframe KeyOf(int joint, int tick, int easing, const Pose& p) const;

	struct Part {
		KitMesh mesh;
		int joint;
	};
	struct MeshSlot {
		float opacity;
		std::vector<Part> parts;
	};
	std::string name_;
	std::vector<SkeletonJointContent> joints_;
	std::vector<MeshSlot> slots_;
	std::vector<SkeletonAnimContent> anims_;
};

// ---- parts (all painted with one vertex colour) ----
KitMesh Paint(KitMesh m, Color c);
KitMesh Ball(Vec3 centre, Vec3 radii, Color c, int segments = 10, int rings = 6);
// A tapered closed limb from a (radius ra) to b (radius rb).
KitMesh Limb(Vec3 a, Vec3 b, float ra, float rb, Color c, int segments = 5);
// A flat double-sided wing: an ellipse of the given length along dir (in the x-z plane) and width, tilted by
// `lift` radians about dir, hinged at root.
KitMesh Wing(Vec3 root, Vec3 dir, float length, float width, Color c, float lift = 0);
// Two eyes, mirrored about x = 0, at (±x, y, z).
KitMesh Eyes(float x, float y, float z, float radius, Color c);
// Ellipsoid whose vertex colours alternate in bands along an axis (0 x, 1 y, 2 z).
KitMesh Banded(Vec3 centre, Vec3 radii, Color a, Color b, int bands, int axis, int segments = 12, int rings = 8);
// Ellipsoid made of separate horizontal plates (bands of faceted lathe) in two alternating colours.
KitMesh Plated(Vec3 centre, Vec3 radii, Color a, Color b, int bands, int segments = 12);
Color Rgb(int r, int g, int b);

// ---- cycle shapes ----
inline float Wave(float phase, float offset = 0) { return std::sin(2 * kPi * (phase + offset)); }

}  // namespace Creatures
