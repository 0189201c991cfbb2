// Upright creatures that stand on two legs (the player bug, ants, the worker bee, the roach, the boxer fly):
// a shared body plan, its joints by role and the animations they share.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "datagen/Creatures/Rig.h"

namespace Creatures {

struct BipedSpec {
	std::string name;
	// Joint roles in joint-number order: "root" (pelvis, must come first), "chest", "head", "abdomen", "armR",
	// "handR", "armL", "handL", "thighR", "shinR", "thighL", "shinL", "wingR", "wingL", "antR", "antL", "midR",
	// "midL", "shell", "crown", "cape". Roles left out are not built.
	std::vector<std::string> order;
	float foot = 0, top = 100;  // model y of the soles and of the top of the head (antennae included)
	float width = 20;           // half width of the chest
	float headScale = 1;        // head size relative to the default
	float legScale = 1;         // leg length relative to the default
	Color shell, belly, limb, eye, pupil, accent;
	bool ownTips = false;       // hands, feet and antenna tips in `tips` instead of `accent`
	Color tips;
	bool plates = false;        // banded armour on chest (pill bug)
	bool stripes = false;       // banded abdomen (bee)
	bool mandibles = false;
	bool hovers = false;        // legs hang (a flying creature)
	float abdomenLength = 0.22f;  // relative to the height
};

class Biped {
public:
	explicit Biped(const BipedSpec& spec);
	Rig rig;
	int J(const std::string& role) const;
	float H, F;  // height and sole y
	int body, clear;  // mesh slots: opaque body, translucent wings

	// ---- animations ----
	void Stand(const std::string& name);
	void Walk(const std::string& name, int ticks = 24, float stride = 0.55f);
	void Fly(const std::string& name, int ticks = 12);
	void KnockDown(const std::string& name);
	void GetUp(const std::string& name);
	void Dead(const std::string& name);
	// Arm swings back over the shoulder and forward; flag 0 at the release.
	void Throw(const std::string& name, bool heavy);
	// Bends down to pick something up; flag 0 when the hand is at the ground.
	void PickUp(const std::string& name);
	void Kick(const std::string& name);
	void Jump(const std::string& name);
	void Fall(const std::string& name);
	void Land(const std::string& name);
	void Swim(const std::string& name);
	void KnockBack(const std::string& name);
	void Sit(const std::string& name, bool astride);
	void Struggle(const std::string& name, int ticks, bool armsUp);
	void Hang(const std::string& name);
	void CurlUp(const std::string& name, bool uncurl);
	// Breathing fire: the head rears back, then thrusts forward and holds.
	void Breathe(const std::string& name);
	// Stabbing forward with the abdomen (bee sting): flag 0 set while it hurts, cleared after; stops.
	void Sting(const std::string& name);
	// Shooting: the abdomen swings forward and back; flag 0 at the shot; loops back to standing.
	void Shoot(const std::string& name);
	// One punch with the right fist (flag 0 set while it lands, cleared after).
	void Punch(const std::string& name);
	void Hit(const std::string& name);

private:
	Pose Mirror(int j, Pose p) const;
	bool IsLeft(int j) const;
	std::map<std::string, int> roles_;
	BipedSpec spec_;
};

void Biped_Generate(Content::Output& out);

}  // namespace Creatures
