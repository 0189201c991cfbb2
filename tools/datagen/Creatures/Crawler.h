// Creatures with a level body on six or eight legs, most of them with wings (spider, lady bug, bees, mosquito,
// fire fly, water bug, skater, dragonfly, the buddy): a shared body plan, joints by role and shared animations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "datagen/Creatures/Rig.h"

namespace Creatures {

struct CrawlerSpec {
	std::string name;
	// Joint roles in joint order; empty = root, head, abdomen, [snout], legs (legR0, kneeR0, legL0, kneeL0, ...),
	// wings (wingR0, wingL0, wingR1, wingL1). Extra roles: "snout" (a proboscis on the head).
	std::vector<std::string> order;
	float bodyY = 0, footY = -30;
	Vec3 thorax{20, 15, 22};
	float headR = 14;
	Vec3 abdomen{24, 20, 34};
	float abdomenLift = 0;     // abdomen centre height above the root
	int legPairs = 3;
	float legSpan = 50;        // sideways reach of a foot beyond the body
	float legRadius = 3;
	bool knees = true;
	int wingPairs = 1;
	float wingLength = 60, wingWidth = 24;
	bool elytra = false;       // first wing pair are hard, painted covers (lady bug)
	float snout = 0;           // proboscis length
	float antennae = 20;
	Color shell, accent, limb, eye, pupil, wing{0.85f, 0.92f, 1.0f};
	bool stripes = false;      // banded abdomen
	bool spots = false;        // black spots on the covers
	bool glowTail = false;     // bright abdomen tip
	int paddlePair = -1;       // a leg pair shaped as oars (water bug)
};

class Crawler {
public:
	explicit Crawler(const CrawlerSpec& spec);
	Rig rig;
	int J(const std::string& role) const;
	int body, clear;

	// ---- animations ----
	void Idle(const std::string& name, bool buzz = false);
	void Walk(const std::string& name, int ticks = 20);
	void Fly(const std::string& name, int ticks = 8, float pitch = 0, float abdomenScale = 1, float bob = 1);
	void Dead(const std::string& name, bool flying);
	void KnockDown(const std::string& name);
	void GetUp(const std::string& name);
	void Spit(const std::string& name);
	void Pounce(const std::string& name);
	void Hang(const std::string& name);
	void Drop(const std::string& name);
	void Tumble(const std::string& name);
	void Bite(const std::string& name);
	void Suck(const std::string& name);
	void Lay(const std::string& name);
	void Hit(const std::string& name);
	void Freed(const std::string& name);
	void Caged(const std::string& name);
	// Rowing with the oar legs: roll < 0 leans left, > 0 right; sound event value 1 at each stroke.
	void Row(const std::string& name, int ticks, float roll, bool sound);
	// Skating strokes of the middle legs; flag 0 at each stroke (cleared a moment later).
	void Skate(const std::string& name);

private:
	std::map<std::string, int> roles_;
	CrawlerSpec spec_;
	Pose Side(int j, Pose p) const;
	const std::string& Role(int j) const { return spec_.order[static_cast<size_t>(j)]; }
	static bool Is(const std::string& role, const char* prefix) { return role.rfind(prefix, 0) == 0; }
	int LegIndex(const std::string& role) const;  // pair number of a leg or knee role, -1 for other roles
	bool IsLeftRole(const std::string& role) const;
};

}  // namespace Creatures
