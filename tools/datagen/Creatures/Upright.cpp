// The upright creatures: the player bug, the ants, the ant king, the worker bee, the roach and the boxer fly.
#include "datagen/Creatures/Biped.h"
#include "datagen/Creatures/Creatures.h"

namespace Creatures {

using namespace MeshKit;

namespace {
const Color kWhite = {0.97f, 0.97f, 0.95f};
const Color kBlack = {0.06f, 0.06f, 0.08f};
}  // namespace

// The player: a blue pill bug standing upright, 106 tall. Joint 0 (hips) carries the kick point, joint 7 is the
// head. CURLUP ends in a ball of radius 28 centred 29.4 above the feet (50 world units at scale 1.7).
void DoodleBug_Generate(Content::Output& out)
{
	BipedSpec s;
	s.name = "DoodleBug";
	s.order = {"root", "thighR", "shinR", "thighL", "shinL", "chest", "shell", "head",
	           "armR", "handR", "armL", "handL", "antR", "antL"};
	s.foot = 0;
	s.top = 106;
	s.width = 19;
	s.headScale = 1.15f;
	s.shell = Rgb(90, 120, 195);
	s.accent = Rgb(150, 180, 235);
	s.ownTips = true;
	s.tips = Rgb(245, 205, 70);
	s.belly = Rgb(225, 210, 175);
	s.limb = Rgb(70, 90, 150);
	s.eye = kWhite;
	s.pupil = kBlack;
	s.plates = true;
	Biped b(s);
	b.Stand("Stand");
	b.Walk("Walk", 22, 0.6f);
	b.CurlUp("CurlUp", false);
	b.CurlUp("Uncurl", true);
	b.Kick("Kick");
	b.Jump("Jump");
	b.Fall("Fall");
	b.Land("Land");
	b.Swim("Swim");
	b.KnockBack("KnockBack");
	b.Sit("RideWaterBug", false);
	b.Sit("RideDragonFly", true);
	b.Struggle("BeingEaten", 16, false);
	b.Dead("Death");
	b.Struggle("Caught", 24, true);
	b.Struggle("Trapped", 30, false);
	b.Hang("GrabJoint");
	b.Struggle("Carried", 40, true);
	b.rig.Write(out);
}

// A red ant walking upright on two legs with four arms; joint 4 is the right hand (spear, rock).
void Ant_Generate(Content::Output& out)
{
	BipedSpec s;
	s.name = "Ant";
	s.order = {"root", "chest", "head", "armR", "handR", "armL", "handL", "abdomen",
	           "thighR", "shinR", "thighL", "shinL", "midR", "midL", "antR", "antL"};
	s.foot = -107;
	s.top = 57;
	s.width = 20;
	s.shell = Rgb(165, 45, 25);
	s.accent = Rgb(110, 25, 15);
	s.belly = Rgb(200, 100, 60);
	s.limb = Rgb(95, 25, 15);
	s.eye = Rgb(250, 230, 120);
	s.pupil = kBlack;
	s.mandibles = true;
	Biped b(s);
	b.Stand("Stand");
	b.Walk("Walk");
	b.Throw("ThrowSpear", false);
	b.PickUp("PickUpSpear");
	b.KnockDown("KnockedDown");
	b.GetUp("GetUp");
	b.Dead("Dead");
	b.Walk("March", 20, 0.8f);
	b.PickUp("PickUpRock");
	b.Throw("ThrowRock", true);
	b.rig.Write(out);
}

// A black-and-red fire ant with wings; joint 1 is the head (mouth, aim and smoke points).
void WingedFireAnt_Generate(Content::Output& out)
{
	BipedSpec s;
	s.name = "WingedFireAnt";
	s.order = {"root", "head", "chest", "abdomen", "armR", "handR", "armL", "handL",
	           "thighR", "shinR", "thighL", "shinL", "wingR", "wingL", "antR", "antL"};
	s.foot = -108;
	s.top = 58;
	s.width = 20;
	s.shell = Rgb(60, 20, 20);
	s.accent = Rgb(240, 110, 20);
	s.belly = Rgb(200, 50, 20);
	s.limb = Rgb(40, 15, 15);
	s.eye = Rgb(255, 200, 40);
	s.pupil = Rgb(200, 20, 0);
	s.mandibles = true;
	Biped b(s);
	b.Stand("Stand");
	b.Walk("Walk");
	b.Breathe("BreatheFire");
	b.Fly("Fly", 10);
	b.KnockDown("KnockedDown");
	b.GetUp("GetUp");
	b.Dead("Dead");
	b.rig.Write(out);
}

// The ant king: a big crowned ant in a cape. Joint 1 is the head (smoke), joint 14 the left hand holding the
// staff. Meshes 3, 8 and 9 are the glowing parts the game draws unlit (eyes, crown jewels, amulet).
void AntKing_Generate(Content::Output& out)
{
	BipedSpec s;
	s.name = "AntKing";
	s.order = {"root", "head", "chest", "abdomen", "armR", "handR", "armL", "thighR", "shinR",
	           "thighL", "shinL", "antR", "antL", "crown", "handL", "cape"};
	s.foot = -147;
	s.top = 67;
	s.width = 30;
	s.headScale = 1.1f;
	s.shell = Rgb(120, 30, 35);
	s.accent = Rgb(230, 180, 40);
	s.belly = Rgb(170, 70, 50);
	s.limb = Rgb(80, 20, 25);
	s.eye = Rgb(255, 240, 150);
	s.pupil = kBlack;
	s.mandibles = true;
	Biped b(s);
	Rig& r = b.rig;
	const float H = b.H, F = b.F, W = s.width;
	const Color gold = Rgb(235, 190, 50), fur = Rgb(245, 245, 240), glow = Rgb(255, 90, 20);
	// Meshes 0 (body) and, since the king has no wings, slots in this order become meshes 1..9.
	int cape = r.Slot(), belt = r.Slot(), eyes = r.Slot(), pads = r.Slot(), cuffs = r.Slot(), necklace = r.Slot(),
	    tusks = r.Slot(), jewels = r.Slot(), amulet = r.Slot();
	const Vec3 head = r.Rest(b.J("head"));
	const float headR = 0.1f * H * s.headScale;
	const float headY = std::min(head.y + headR * 0.9f, s.top - headR - 0.06f * H);
	r.Add(cape, b.J("cape"), Banded({0, F + 0.3f * H, W * 0.6f + 0.035f * H}, {W * 0.95f, 0.03f * H, 0.02f * H}, fur, kBlack, 9, 0, 8, 3));
	r.Add(belt, b.J("root"), Paint(Torus(W * 0.75f, 0.025f * H, 12, 3), gold));
	r.Add(eyes, b.J("head"), Eyes(headR * 0.42f, headY + headR * 0.25f, -0.02f * H - headR * 0.98f, headR * 0.2f, glow));
	for (const char* arm : {"armR", "armL"}) {
		Vec3 sh = r.Rest(b.J(arm));
		r.Add(pads, b.J(arm), Ball(sh + Vec3{0, 0.02f * H, 0}, {0.06f * H, 0.035f * H, 0.06f * H}, gold, 6, 3));
	}
	for (const char* hand : {"handR", "handL"}) {
		Vec3 el = r.Rest(b.J(hand));
		KitMesh cuff = Torus(0.035f * H, 0.012f * H, 8, 3);
		Transform(cuff, Xform::Translate(el.x, el.y - 0.06f * H, el.z - 0.03f * H));
		r.Add(cuffs, b.J(hand), Paint(cuff, gold));
	}
	KitMesh chain = Torus(W * 0.55f, 0.01f * H, 12, 3);
	Transform(chain, Xform::RotateX(0.5f).Then(Xform::Translate(0, F + 0.68f * H, -0.06f * H)));
	r.Add(necklace, b.J("chest"), Paint(chain, gold));
	const Vec3 crown = r.Rest(b.J("crown"));
	for (int i = 0; i < 5; i++) {
		float a = 2 * kPi * i / 5;
		r.Add(jewels, b.J("crown"),
		      Ball({crown.x + std::cos(a) * headR * 0.72f, crown.y + headR * 0.3f, crown.z - headR * 0.1f + std::sin(a) * headR * 0.72f},
		           {headR * 0.12f, headR * 0.12f, headR * 0.12f}, Rgb(255, 40, 60), 4, 3));
	}
	r.Add(amulet, b.J("chest"), Ball({0, F + 0.6f * H, -0.12f * H}, {0.03f * H, 0.03f * H, 0.015f * H}, Rgb(80, 255, 120), 6, 3));
	r.Add(tusks, b.J("head"), Limb({headR * 0.5f, headY - headR * 0.6f, -headR * 0.6f}, {headR * 0.7f, headY - headR * 1.2f, -headR * 1.1f},
	                               headR * 0.12f, headR * 0.03f, fur, 4));
	r.Add(tusks, b.J("head"), Limb({-headR * 0.5f, headY - headR * 0.6f, -headR * 0.6f}, {-headR * 0.7f, headY - headR * 1.2f, -headR * 1.1f},
	                               headR * 0.12f, headR * 0.03f, fur, 4));
	b.Stand("Standing");
	b.Walk("Walking", 30, 0.45f);
	b.Throw("Throwing", false);
	b.Hit("Hit");
	b.Dead("Dead");
	r.Write(out);
}

// A striped worker bee standing upright. Joint 0 carries the stab point, joint 1 (the abdomen) the stinger.
void WorkerBee_Generate(Content::Output& out)
{
	BipedSpec s;
	s.name = "WorkerBee";
	s.order = {"root", "abdomen", "chest", "head", "armR", "handR", "armL", "handL",
	           "thighR", "shinR", "thighL", "shinL", "wingR", "wingL", "antR", "antL"};
	s.foot = -101;
	s.top = 93;
	s.width = 24;
	s.shell = Rgb(235, 185, 35);
	s.accent = Rgb(245, 200, 40);
	s.belly = Rgb(250, 225, 120);
	s.limb = Rgb(40, 35, 30);
	s.eye = kWhite;
	s.pupil = kBlack;
	s.stripes = true;
	s.abdomenLength = 0.2f;
	Biped b(s);
	b.Stand("Standing");
	b.Walk("Walking");
	b.Shoot("Shooting");
	b.Dead("Dead");
	b.Sting("Stabbing");
	b.rig.Write(out);
}

// A brown roach on its hind legs, wing covers on its back.
void Roach_Generate(Content::Output& out)
{
	BipedSpec s;
	s.name = "Roach";
	s.order = {"root", "chest", "head", "abdomen", "armR", "handR", "armL", "handL", "thighR", "shinR",
	           "thighL", "shinL", "midR", "midL", "antR", "antL", "wingR", "wingL"};
	s.foot = 0;
	s.top = 147;
	s.width = 24;
	s.shell = Rgb(120, 70, 30);
	s.accent = Rgb(80, 45, 20);
	s.belly = Rgb(170, 120, 70);
	s.limb = Rgb(70, 40, 20);
	s.eye = kWhite;
	s.pupil = kBlack;
	Biped b(s);
	b.Stand("Standing");
	b.Walk("Walking", 20, 0.6f);
	b.KnockDown("KnockedDown");
	b.Dead("Dead");
	b.rig.Write(out);
}

// A hovering fly in boxing gloves: joints 8 and 9 are the fists.
void BoxerFly_Generate(Content::Output& out)
{
	BipedSpec s;
	s.name = "BoxerFly";
	s.order = {"root", "chest", "head", "abdomen", "thighR", "shinR", "thighL", "shinL",
	           "handR", "handL", "armR", "armL", "wingR", "wingL", "antR", "antL"};
	s.foot = -44;
	s.top = 78;
	s.width = 20;
	s.headScale = 1.1f;
	s.shell = Rgb(60, 70, 70);
	s.accent = Rgb(210, 30, 30);
	s.belly = Rgb(150, 160, 150);
	s.limb = Rgb(35, 35, 35);
	s.eye = Rgb(200, 30, 30);
	s.pupil = Rgb(255, 120, 100);
	s.hovers = true;
	s.abdomenLength = 0.18f;
	Biped b(s);
	b.Fly("Fly", 8);
	b.Punch("Punch");
	b.Dead("Dead");
	b.rig.Write(out);
}

}  // namespace Creatures
