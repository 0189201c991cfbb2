// The creatures on six or eight legs: spider, lady bug, buddy, bees, mosquito, fire fly, water bug, skippy and
// the dragonfly.
#include "datagen/Creatures/Crawler.h"
#include "datagen/Creatures/Creatures.h"

namespace Creatures {

using namespace MeshKit;

namespace {
const Color kWhite = {0.97f, 0.97f, 0.95f};
const Color kBlack = {0.06f, 0.06f, 0.08f};
}  // namespace

// A hairy black-and-purple spider on eight legs; joint 0 (the body) is where its web balls start.
void Spider_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "Spider";
	s.bodyY = 0;
	s.footY = -61;
	s.thorax = {22, 16, 22};
	s.headR = 13;
	s.abdomen = {32, 26, 36};
	s.abdomenLift = 10;
	s.legPairs = 4;
	s.legSpan = 72;
	s.legRadius = 3.5f;
	s.wingPairs = 0;
	s.antennae = 0;
	s.shell = Rgb(55, 35, 70);
	s.accent = Rgb(200, 60, 40);
	s.limb = Rgb(40, 25, 50);
	s.eye = Rgb(240, 40, 40);
	s.pupil = kBlack;
	Crawler c(s);
	// A red hourglass on the abdomen.
	c.rig.Add(c.body, c.J("abdomen"), Ball({0, 10 + 24, 22 + 36}, {9, 4, 12}, s.accent, 8, 4));
	c.Hang("Hanging");
	c.Drop("Dropping");
	c.Walk("Walking", 18);
	c.Spit("Spitting");
	c.Dead("Dead", false);
	c.KnockDown("KnockedDown");
	c.GetUp("GettingUp");
	c.Pounce("Pouncing");
	c.rig.Write(out);
}

// The lady bug: red spotted wing covers over clear wings.
void LadyBug_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "LadyBug";
	s.bodyY = 18;
	s.footY = 0;
	s.thorax = {16, 10, 12};
	s.headR = 10;
	s.abdomen = {30, 18, 26};
	s.abdomenLift = 4;
	s.legSpan = 22;
	s.legRadius = 2.2f;
	s.wingPairs = 2;
	s.elytra = true;
	s.spots = true;
	s.wingLength = 55;
	s.wingWidth = 22;
	s.antennae = 12;
	s.shell = Rgb(20, 20, 20);
	s.accent = Rgb(220, 30, 25);
	s.limb = Rgb(25, 25, 25);
	s.eye = kWhite;
	s.pupil = kBlack;
	Crawler c(s);
	c.Fly("FlyingUp", 8, -0.3f);
	c.Freed("Freed");
	c.Caged("Caged");
	c.rig.Write(out);
}

// The player's buddy: a round green bug with big eyes and buzzing wings, 266 across.
void Buddy_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "Buddy";
	s.bodyY = 0;
	s.footY = -70;
	s.thorax = {50, 45, 45};
	s.headR = 42;
	s.abdomen = {55, 50, 55};
	s.legSpan = 50;
	s.legRadius = 7;
	s.knees = false;
	s.wingLength = 120;
	s.wingWidth = 55;
	s.antennae = 50;
	s.shell = Rgb(70, 190, 80);
	s.accent = Rgb(250, 230, 60);
	s.limb = Rgb(40, 110, 50);
	s.eye = kWhite;
	s.pupil = kBlack;
	s.stripes = true;
	Crawler c(s);
	c.Fly("Fly", 8, -0.15f);
	c.rig.Write(out);
}

// A flying bee: striped abdomen, four clear wings.
void FlyingBee_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "FlyingBee";
	s.bodyY = 0;
	s.footY = -55;
	s.thorax = {26, 24, 26};
	s.headR = 22;
	s.abdomen = {30, 28, 45};
	s.legSpan = 26;
	s.legRadius = 3.5f;
	s.wingPairs = 2;
	s.wingLength = 90;
	s.wingWidth = 34;
	s.antennae = 28;
	s.shell = Rgb(60, 45, 25);
	s.accent = Rgb(245, 200, 40);
	s.limb = Rgb(40, 30, 20);
	s.eye = kWhite;
	s.pupil = kBlack;
	s.stripes = true;
	Crawler c(s);
	c.Fly("Fly", 6);
	c.Fly("Dive", 4, -0.7f);
	c.Tumble("Falling");
	c.Dead("Dead", true);
	c.rig.Write(out);
}

// The queen bee: a big striped abdomen behind her, a crown; joint 2 (the abdomen) is where the eggs come out.
void QueenBee_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "QueenBee";
	s.bodyY = 0;
	s.footY = -60;
	s.thorax = {28, 26, 26};
	s.headR = 24;
	s.abdomen = {38, 32, 58};
	s.abdomenLift = -6;
	s.legSpan = 34;
	s.legRadius = 4;
	s.wingPairs = 2;
	s.wingLength = 85;
	s.wingWidth = 34;
	s.antennae = 30;
	s.shell = Rgb(90, 50, 20);
	s.accent = Rgb(250, 190, 30);
	s.limb = Rgb(50, 30, 15);
	s.eye = kWhite;
	s.pupil = Rgb(120, 20, 120);
	s.stripes = true;
	Crawler c(s);
	KitMesh crown = Frustum(12, 16, 11, 8, true);
	Vec3 head = c.rig.Rest(c.J("head"));
	Transform(crown, Xform::Translate(0, head.y + 24 * 0.2f + 18, -26 - 24 * 0.7f));
	c.rig.Add(c.body, c.J("head"), Paint(crown, Rgb(255, 205, 40)));
	c.Idle("Standing", true);
	c.Lay("Laying");
	c.Fly("Flying", 6, -0.15f);
	c.Hit("Hit");
	c.Dead("Dead", false);
	c.rig.Write(out);
}

// A grey mosquito with long dangling legs; joint 4 is its snout.
void Mosquito_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "Mosquito";
	s.order = {"root", "head", "abdomen", "legR0", "snout", "legL0", "legR1", "legL1", "legR2", "legL2",
	           "kneeR0", "kneeL0", "kneeR1", "kneeL1", "kneeR2", "kneeL2", "wingR0", "wingL0"};
	s.bodyY = 0;
	s.footY = -50;
	s.thorax = {14, 14, 18};
	s.headR = 12;
	s.abdomen = {12, 11, 40};
	s.legSpan = 45;
	s.legRadius = 1.8f;
	s.snout = 40;
	s.wingLength = 60;
	s.wingWidth = 18;
	s.antennae = 16;
	s.shell = Rgb(110, 105, 95);
	s.accent = Rgb(200, 60, 50);
	s.limb = Rgb(60, 55, 50);
	s.eye = Rgb(200, 40, 40);
	s.pupil = kBlack;
	s.stripes = true;
	Crawler c(s);
	c.Fly("Fly", 4);
	c.Bite("Bite");
	c.Dead("Dead", true);
	c.Suck("Suck");
	c.Fly("FlyFull", 6, 0.1f, 1.6f, 2);
	c.rig.Write(out);
}

// A fire fly with a glowing yellow tail.
void FireFly_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "FireFly";
	s.bodyY = 0;
	s.footY = -70;
	s.thorax = {32, 26, 34};
	s.headR = 26;
	s.abdomen = {34, 28, 55};
	s.legSpan = 34;
	s.legRadius = 4;
	s.wingLength = 120;
	s.wingWidth = 45;
	s.antennae = 40;
	s.shell = Rgb(50, 45, 60);
	s.accent = Rgb(230, 255, 90);
	s.limb = Rgb(35, 30, 40);
	s.eye = kWhite;
	s.pupil = kBlack;
	s.glowTail = true;
	Crawler c(s);
	c.Fly("Fly", 8, -0.2f);
	c.rig.Write(out);
}

// The rideable water bug: a flat green-brown boatman with oar legs. Joint 0 carries the rider and the wake,
// joint 5 (a still point on its back) the notice point.
void WaterBug_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "WaterBug";
	s.order = {"root", "head", "abdomen", "legR0", "legL0", "saddle", "kneeR0", "kneeL0", "legR1", "kneeR1",
	           "legL1", "kneeL1", "legR2", "kneeR2", "legL2", "kneeL2"};
	s.bodyY = 0;
	s.footY = -20;
	s.thorax = {30, 14, 26};
	s.headR = 16;
	s.abdomen = {32, 14, 44};
	s.legSpan = 60;
	s.legRadius = 3.5f;
	s.wingPairs = 0;
	s.antennae = 14;
	s.paddlePair = 2;
	s.shell = Rgb(90, 120, 60);
	s.accent = Rgb(160, 190, 90);
	s.limb = Rgb(70, 60, 40);
	s.eye = kWhite;
	s.pupil = kBlack;
	s.stripes = true;
	Crawler c(s);
	c.Row("Resting", 60, 0, false);
	c.Row("RollRight", 24, 1, true);
	c.Row("RollLeft", 24, -1, true);
	c.Row("Straight", 20, 0, true);
	c.Row("Abandoned", 40, 0, false);
	c.rig.Write(out);
}

// A water skater on long thin legs; its skating strokes raise flag 0.
void Skippy_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "Skippy";
	s.bodyY = 0;
	s.footY = -30;
	s.thorax = {10, 9, 18};
	s.headR = 9;
	s.abdomen = {9, 8, 30};
	s.legSpan = 62;
	s.legRadius = 1.6f;
	s.wingPairs = 0;
	s.antennae = 14;
	s.shell = Rgb(70, 60, 50);
	s.accent = Rgb(120, 110, 90);
	s.limb = Rgb(50, 45, 40);
	s.eye = kWhite;
	s.pupil = kBlack;
	Crawler c(s);
	c.Skate("Skating");
	c.Dead("Dead", false);
	c.rig.Write(out);
}

// The rideable dragonfly: long blue tail, four long wings. Joint 0 shoots, joint 3 (a still point on
// its back) carries the rider.
void DragonFly_Generate(Content::Output& out)
{
	CrawlerSpec s;
	s.name = "DragonFly";
	s.order = {"root", "head", "abdomen", "saddle", "wingR0", "wingL0", "wingR1", "wingL1",
	           "legR0", "legL0", "legR1", "legL1", "legR2", "legL2"};
	s.bodyY = 0;
	s.footY = -18;
	s.thorax = {9, 9, 12};
	s.headR = 9;
	s.abdomen = {4.5f, 4.5f, 38};
	s.legSpan = 10;
	s.legRadius = 1.2f;
	s.knees = false;
	s.wingPairs = 2;
	s.wingLength = 68;
	s.wingWidth = 14;
	s.antennae = 0;
	s.shell = Rgb(40, 110, 200);
	s.accent = Rgb(60, 200, 230);
	s.limb = Rgb(30, 40, 60);
	s.eye = Rgb(60, 220, 120);
	s.pupil = kBlack;
	s.stripes = true;
	Crawler c(s);
	c.Fly("Flying", 4, 0, 1, 0.5f);
	c.Fly("Hovering", 6, 0.1f, 1, 2);
	c.rig.Write(out);
}

}  // namespace Creatures
