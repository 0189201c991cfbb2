// Model files loaded on every level (Global_Models1, Global_Models2) and the lawn's second file (Lawn_Models2).
// Sizes are in model units: the collision box of the object divided by the scale the game gives it.
#include <algorithm>
#include <cmath>

#include "Content.h"

namespace Content {

namespace {
using MeshKit::Box;
using MeshKit::Capsule;
using MeshKit::Cone;
using MeshKit::Cylinder;
using MeshKit::Ellipsoid;
using MeshKit::Rod;
using MeshKit::Sphere;
constexpr float kPi = 3.14159265358979f;

// ---- Global_Models1 ----

KitModel ShadowModel(ModelFile& file)
{
	// A soft dark disc: black with alpha falling off toward the rim.
	Image img(64, 64, RGBA{0, 0, 0, 0});
	for (int y = 0; y < 64; y++)
		for (int x = 0; x < 64; x++) {
			// Maps pixel centres onto -1..1 across the square, so d is the distance from the
			// centre in radii. For example, pixel 0 gives dx = 0.5 / 32 - 1 ≈ -0.98.
			float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1;
			float d = std::sqrt(dx * dx + dy * dy);
			float a = std::clamp(1 - d, 0.0f, 1.0f);
			// The 1.6 gain saturates alpha to 255 wherever 1 - d ≥ 0.625, that is d ≤ 0.375. It
			// then fades to 0 at the rim; corners past d = 1 stay clear.
			img.Set(x, y, RGBA{0, 0, 0, static_cast<uint8_t>(std::min(255.0f, a * 1.6f * 255))});
		}
	KitMesh disc = MeshKit::Disc(10, 20);
	disc.texture = file.AddTexture(img, TexStore::Blended, true);
	disc.diffuse = {1, 1, 1};
	return Model("shadow", {disc});
}

KitModel FireBurst()
{
	// Flame tongues, unit sized: a ring of cones around a central one, yellow at the base, red at the tips.
	KitMesh fire = Cone(0.45f, 1.0f, 10);
	// A fixed seed gives the same tongue heights on every run.
	MeshKit::Rng rng(1);
	for (int i = 0; i < 7; i++) {
		float a = 2 * kPi * i / 7;
		KitMesh tongue = Cone(0.3f, rng.Range(0.55f, 0.85f), 8);
		// The tilt about z comes before the turn by a, so every tongue leans the same way relative
		// to its own spoke, 0.55 out from the centre.
		MeshKit::Transform(tongue, Xform::RotateZ(0.3f).Then(Xform::RotateY(a)).Then(
		                               Xform::Translate(0.55f * std::cos(a), 0, 0.55f * std::sin(a))));
		MeshKit::Merge(fire, tongue);
	}
	MeshKit::PaintGradientY(fire, Rgb(255, 230, 80), Rgb(230, 50, 10));
	return Model("fire burst", {fire});
}

KitModel Container(ModelFile& file)
{
	// A wooden crate with iron bands: 70 wide, 65 tall.
	int wood = file.AddTexture(TextureKit::Wood(64, 2, false));
	KitMesh crate = Box({-33, 0, -33}, {33, 65, 33});
	// The crate is 66 across, so a UV scale of 1/66 spans one texture repeat over one face. The
	// bands at ±35 give the 70 width.
	MeshKit::MapBoxProjection(crate, 1.0f / 66);
	crate.texture = wood;
	KitMesh bands;
	for (float y : {8.0f, 57.0f}) {
		KitMesh b = Box({-35, y - 3, -35}, {35, y + 3, 35});
		// Pieces are gathered by copying the first into an empty KitMesh and merging the rest. The
		// same pattern recurs below.
		if (bands.points.empty())
			bands = b;
		else
			MeshKit::Merge(bands, b);
	}
	bands.diffuse = Rgb(90, 90, 100);
	KitMesh star = Star(14, 3, 5);
	// A second star is turned half a turn so the emblem reads from both sides. It is then set at z
	// -34, one unit outside the crate's -33 face, at mid-height 33.
	MeshKit::Merge(star, Moved(Star(14, 3, 5), Xform::RotateY(kPi)));
	MeshKit::Transform(star, Xform::Translate(0, 33, -34));
	star.diffuse = Rgb(250, 210, 40);
	return Model("power-up container", {crate, bands, star});
}

KitModel RippleRing()
{
	KitMesh ring = MeshKit::Torus(10, 0.8f, 32, 4);
	// Flattens the ring to 30% of its height.
	MeshKit::Transform(ring, Xform::Scale(1, 0.3f, 1));
	ring.diffuse = Rgb(200, 230, 255);
	return Model("ripple", {ring});
}

KitModel BigMushroom(ModelFile& file)
{
	// A toadstool 730 tall with a cap of radius 235.
	KitMesh stem = MeshKit::Lathe({{0, 0}, {70, 0}, {62, 200}, {55, 450}, {60, 560}, {0, 560}}, 16);
	stem.diffuse = Rgb(240, 230, 200);
	std::vector<Vec2> capProfile = {{0, 530}, {235, 555}, {232, 600}, {205, 655}, {150, 700}, {80, 725}, {0, 730}};
	KitMesh cap = MeshKit::Lathe(capProfile, 24);
	MeshKit::MapSpherical(cap);
	Image spots = TextureKit::Spots(128, 4, RGBA{200, 30, 30}, RGBA{250, 245, 235}, 14, 0.07f);
	cap.texture = file.AddTexture(spots);
	// A radius of 232 at height 540 sits inside the cap's underside, which widens from 0 at 530 to
	// 235 at 555.
	KitMesh gills = MeshKit::Disc(232, 24);
	MeshKit::FlipFaces(gills);
	MeshKit::Transform(gills, Xform::Translate(0, 540, 0));
	gills.diffuse = Rgb(220, 190, 150);
	return Model("big mushroom", {stem, cap, gills});
}

KitModel Spear()
{
	// Pointing toward -z, 110 long.
	KitMesh shaft = Rod({0, 0, 50}, {0, 0, -40}, 2.2f, 8);
	shaft.diffuse = Rgb(150, 105, 60);
	KitMesh tip = Cone(6, 18, 8);
	// Rotating by -π/2 about x maps +y to -z. The tip then starts where the shaft ends at z -40.
	MeshKit::Transform(tip, Xform::RotateX(-kPi / 2).Then(Xform::Translate(0, 0, -40)));
	tip.diffuse = Rgb(130, 130, 140);
	KitMesh binding = Cylinder(3, 8, 8, true);
	MeshKit::Transform(binding, Xform::RotateX(-kPi / 2).Then(Xform::Translate(0, 0, -34)));
	binding.diffuse = Rgb(90, 60, 30);
	return Model("spear", {shaft, tip, binding});
}

KitModel ThrowRock(ModelFile& file)
{
	KitMesh rock = Rock(33, 0.85f, 6);
	MeshKit::MapSpherical(rock);
	rock.texture = file.AddTexture(TextureKit::Stone(64, 6, RGBA{150, 140, 125}));
	return Model("rock", {rock});
}

KitModel CheckpointPost()
{
	KitMesh pole = Cylinder(5, 190, 10, true);
	pole.diffuse = Rgb(230, 230, 235);
	KitMesh base = MeshKit::Frustum(13, 9, 12, 12, true);
	base.diffuse = Rgb(80, 80, 90);
	KitMesh knob = Sphere(8, 12, 8);
	MeshKit::Transform(knob, Xform::Translate(0, 194, 0));
	knob.diffuse = Rgb(250, 210, 40);
	return Model("checkpoint post", {pole, base, knob});
}

// Height callback for Grid. The amplitude 4u grows from 0 at one edge, which stays flat, to 4 at
// the other. There are 1.5 waves across; for example, u = 0.5 gives 4 · sin(1.5π) · 0.5 = -2. The
// 0 * v term only uses v.
float FlagWave(float u, float v, const void*) { return 4 * std::sin(u * 2 * kPi * 1.5f) * u + 0 * v; }

KitModel CheckpointFlag(ModelFile& file)
{
	// A chequered pennant hanging from y 0 down to -109, x -31..31, wavy in z, two-sided.
	KitMesh cloth = MeshKit::Grid(62, 109, 8, 6, FlagWave, nullptr);
	// Grid lies in x-z; stand it up into x-y with its top edge at y = 0.
	MeshKit::Transform(cloth, Xform::RotateX(-kPi / 2).Then(Xform::Translate(0, -54.5f, 0)));
	cloth.texture = file.AddTexture(TextureKit::Checker(64, RGBA{240, 240, 240}, RGBA{220, 30, 40}, 4));
	// The pennant is seen from both sides as it hangs.
	MeshKit::MakeDoubleSided(cloth);
	return Model("checkpoint flag", {cloth});
}

KitModel LadyBugCage()
{
	KitMesh floor = Cylinder(125, 8, 24, true);
	floor.diffuse = Rgb(110, 80, 50);
	KitMesh bars;
	for (int i = 0; i < 16; i++) {
		float a = 2 * kPi * i / 16;
		// 16 bars at radius 118, just inside the floor's 125, run from the floor top at 8 up to
		// the ring at 170.
		KitMesh b = Rod({118 * std::cos(a), 8, 118 * std::sin(a)}, {118 * std::cos(a), 170, 118 * std::sin(a)}, 3.5f, 6);
		if (bars.points.empty())
			bars = b;
		else
			MeshKit::Merge(bars, b);
	}
	KitMesh ring = MeshKit::Torus(118, 4, 32, 6);
	MeshKit::Transform(ring, Xform::Translate(0, 170, 0));
	MeshKit::Merge(bars, ring);
	// Dome straps over the top.
	for (int i = 0; i < 4; i++) {
		KitMesh strap = MeshKit::Torus(118, 3, 24, 5);
		// RotateX stands the torus on edge and the 0.25 y scale flattens it into an arch. Turning
		// by i · π/4 for i = 0..3 sets the four straps 45° apart.
		MeshKit::Transform(strap, Xform::RotateX(kPi / 2).Then(Xform::Scale(1, 0.25f, 1)).Then(Xform::RotateY(kPi / 4 * i)).Then(Xform::Translate(0, 170, 0)));
		// Keep only the upper half: scaled torus already sits mostly at 170 +- 30.
		MeshKit::Merge(bars, strap);
	}
	bars.diffuse = Rgb(200, 200, 210);
	KitMesh handle = MeshKit::Torus(18, 4, 16, 6);
	// The handle loop stands on edge 30 above the top ring.
	MeshKit::Transform(handle, Xform::RotateX(kPi / 2).Then(Xform::Translate(0, 200, 0)));
	handle.diffuse = Rgb(200, 200, 210);
	return Model("lady bug cage", {floor, bars, handle});
}

KitModel CagePost()
{
	KitMesh post = Cylinder(28, 620, 10, true);
	post.diffuse = Rgb(130, 95, 60);
	KitMesh cap = Sphere(38, 12, 8);
	MeshKit::Transform(cap, Xform::Translate(0, 640, 0));
	cap.diffuse = Rgb(220, 40, 40);
	return Model("cage post", {post, cap});
}

// ---- Global_Models2 ----

KitModel HealthPowerup()
{
	KitMesh heart = Heart(90, 24);
	MeshKit::Transform(heart, Xform::Translate(0, 52, 0));
	heart.diffuse = Rgb(235, 40, 60);
	// The two boxes cross at (0, 52), both spanning 40..64 or 46..58 vertically, so the plus is
	// centred on the raised heart.
	KitMesh plus = Box({-6, 40, -13}, {6, 64, 13});
	MeshKit::Merge(plus, Box({-12, 46, -13}, {12, 58, 13}));
	plus.diffuse = Rgb(255, 255, 255);
	return Model("health", {heart, plus});
}

KitModel LevelExit(ModelFile& file)
{
	// Two stone gateposts (x 30..63 each side, z -68..104) under a lintel, with "EXIT" on both faces and a
	// chequered finish banner hanging from the lintel.
	int stone = file.AddTexture(TextureKit::Stone(64, 11, RGBA{170, 160, 140}));
	KitMesh posts = Box({-63, 0, -68}, {-30, 90, 104});
	MeshKit::Merge(posts, Box({30, 0, -68}, {63, 90, 104}));
	// The third box is the lintel. It runs between the posts' inner faces at x ±30 for y 70..90
	// and sits slightly inside their depth.
	MeshKit::Merge(posts, Box({-30, 70, -60}, {30, 90, 96}));
	// x ±46.5 is the middle of 30..63, and z 18 is the middle of -68..104, so each cap is centred
	// on its post.
	for (float x : {-46.5f, 46.5f}) {
		KitMesh cap = MeshKit::Frustum(22, 8, 14, 4, true);
		MeshKit::Transform(cap, Xform::RotateY(kPi / 4).Then(Xform::Translate(x, 90, 18)));
		MeshKit::Merge(posts, cap);
	}
	// The stone texture repeats every 40 units on every face.
	MeshKit::MapBoxProjection(posts, 1.0f / 40);
	posts.texture = stone;
	KitMesh word = Word3D("EXIT", 13, 3);
	// One word is turned half a turn and set at z -61.5, 1.5 outside the lintel's -60 face. The
	// other, unturned, sits at 97.5, 1.5 outside its 96 face.
	MeshKit::Transform(word, Xform::RotateY(kPi).Then(Xform::Translate(0, 74, -61.5f)));
	MeshKit::Merge(word, Moved(Word3D("EXIT", 13, 3), Xform::Translate(0, 74, 97.5f)));
	word.diffuse = Rgb(60, 220, 80);
	KitMesh banner = MeshKit::Quad(60, 14);
	MeshKit::MakeDoubleSided(banner);
	MeshKit::Transform(banner, Xform::Translate(0, 62, 18));
	banner.texture = file.AddTexture(TextureKit::Checker(32, RGBA{245, 245, 245}, RGBA{30, 30, 30}, 4));
	// Scaling u by 4 makes the chequer repeat four times along the 60-wide banner.
	for (Vec2& uv : banner.uvs) uv.u *= 4;
	return Model("level exit", {posts, word, banner});
}

KitModel BallTimePowerup()
{
	KitMesh orb = Sphere(34, 16, 10);
	MeshKit::Transform(orb, Xform::Translate(0, 50, 0));
	orb.diffuse = Rgb(60, 150, 255);
	KitMesh ring = MeshKit::Torus(42, 4, 24, 6);
	// The two rings are tilted about different axes, 0.5 rad about x and 1.1 about z, around the
	// orb's centre at 50. Their radius of 42 clears the orb's 34.
	MeshKit::Transform(ring, Xform::RotateX(0.5f).Then(Xform::Translate(0, 50, 0)));
	ring.diffuse = Rgb(200, 240, 255);
	KitMesh ring2 = MeshKit::Torus(42, 4, 24, 6);
	MeshKit::Transform(ring2, Xform::RotateZ(1.1f).Then(Xform::Translate(0, 50, 0)));
	ring2.diffuse = Rgb(200, 240, 255);
	return Model("ball time", {orb, ring, ring2});
}

KitModel ExtraLife()
{
	// The hero's head: round, blue, big eyes, antennae.
	KitMesh head = Sphere(34, 16, 10);
	MeshKit::Transform(head, Xform::Translate(0, 45, 0));
	head.diffuse = Rgb(100, 130, 200);
	KitMesh eyes = Sphere(11, 10, 8);
	MeshKit::Transform(eyes, Xform::Translate(-13, 52, -27));
	MeshKit::Merge(eyes, Moved(Sphere(11, 10, 8), Xform::Translate(13, 52, -27)));
	eyes.diffuse = Rgb(255, 255, 255);
	KitMesh pupils = Sphere(5, 8, 6);
	// Pupils sit 10 further toward -z than the eyes and 1 higher, so they poke out of the eye
	// fronts.
	MeshKit::Transform(pupils, Xform::Translate(-13, 53, -37));
	MeshKit::Merge(pupils, Moved(Sphere(5, 8, 6), Xform::Translate(13, 53, -37)));
	pupils.diffuse = Rgb(20, 20, 30);
	KitMesh antennae = Capsule({-10, 75, -5}, {-22, 100, -12}, 2.5f, 6);
	MeshKit::Merge(antennae, Capsule({10, 75, -5}, {22, 100, -12}, 2.5f, 6));
	MeshKit::Merge(antennae, Moved(Sphere(5, 8, 6), Xform::Translate(-22, 100, -12)));
	MeshKit::Merge(antennae, Moved(Sphere(5, 8, 6), Xform::Translate(22, 100, -12)));
	antennae.diffuse = Rgb(250, 210, 60);
	return Model("extra life", {head, eyes, pupils, antennae});
}

KitModel ShieldPowerup()
{
	std::vector<Vec2> outline = {{-38, 40}, {38, 40}, {36, -5}, {24, -30}, {0, -48}, {-24, -30}, {-36, -5}};
	KitMesh shield = MeshKit::Extrude(outline, 10);
	MeshKit::Transform(shield, Xform::Translate(0, 52, 0));
	shield.diffuse = Rgb(60, 110, 220);
	// The rim outline is about 6 larger than the shield's all round and offset 3 in z, so it shows
	// as a border.
	KitMesh rim = MeshKit::Extrude({{-44, 46}, {44, 46}, {42, -8}, {28, -36}, {0, -56}, {-28, -36}, {-42, -8}}, 6);
	MeshKit::Transform(rim, Xform::Translate(0, 52, -3));
	rim.diffuse = Rgb(250, 210, 50);
	KitMesh emblem = Star(16, 14, 5);
	MeshKit::Transform(emblem, Xform::Translate(0, 56, 0));
	emblem.diffuse = Rgb(255, 240, 120);
	return Model("shield", {rim, shield, emblem});
}

KitModel CounterB()
{
	// A four-leaf clover: clover green with a golden stem, so it reads as a clover first and a prize second.
	KitMesh leaves;
	for (int i = 0; i < 4; i++) {
		KitMesh leaf = CloverLeaf(40);
		// The leaves are placed at 45°, 135°, 225° and 315°, so the gaps between them lie on the x
		// and z axes. The whole cluster is then stood up and raised to 55.
		MeshKit::Transform(leaf, Xform::RotateY(kPi / 2 * i + kPi / 4));
		if (leaves.points.empty())
			leaves = leaf;
		else
			MeshKit::Merge(leaves, leaf);
	}
	MeshKit::Transform(leaves, Xform::RotateX(kPi / 2).Then(Xform::Translate(0, 55, 0)));
	leaves.diffuse = Rgb(70, 175, 55);
	// The stem ends at (4, 50, 0), just below the leaves' centre at 55.
	KitMesh stem = Capsule({0, 0, 0}, {4, 50, 0}, 3, 6);
	stem.diffuse = Rgb(230, 185, 40);
	return Model("counter B", {leaves, stem});
}

KitModel CounterA()
{
	// A cluster of blue berries on a twig.
	KitMesh berries;
	const float pos[5][3] = {{0, 40, 0}, {-16, 30, 6}, {15, 32, -4}, {-6, 22, -12}, {8, 20, 12}};
	for (auto& p : pos) {
		KitMesh b = Sphere(13, 12, 8);
		MeshKit::Transform(b, Xform::Translate(p[0], p[1], p[2]));
		if (berries.points.empty())
			berries = b;
		else
			MeshKit::Merge(berries, b);
	}
	berries.diffuse = Rgb(70, 90, 220);
	// The twig starts inside the top berry, centred at (0, 40, 0).
	KitMesh twig = Capsule({0, 40, 0}, {0, 75, 4}, 2.5f, 6);
	twig.diffuse = Rgb(110, 80, 40);
	KitMesh leaf = CloverLeaf(22);
	MeshKit::Transform(leaf, Xform::RotateZ(0.4f).Then(Xform::Translate(0, 70, 4)));
	leaf.diffuse = Rgb(60, 160, 60);
	return Model("counter A", {berries, twig, leaf});
}

KitModel CounterC()
{
	// A faceted red gem.
	KitMesh gem = MeshKit::Lathe({{0, 0}, {30, 40}, {22, 58}, {0, 62}}, 8, false);
	MeshKit::Transform(gem, Xform::Translate(0, 15, 0));
	gem.diffuse = Rgb(230, 30, 60);
	return Model("counter C", {gem});
}

KitModel Critter()
{
	// A small beetle: 42 tall, 50 across.
	KitMesh body = BugBody(44, Rgb(140, 60, 160), Rgb(250, 220, 60));
	MeshKit::Transform(body, Xform::Translate(0, 12, 0));
	KitMesh head = Sphere(10, 10, 8);
	MeshKit::Transform(head, Xform::Translate(0, 18, -24));
	head.diffuse = Rgb(40, 30, 50);
	KitMesh legs = InsectLegs(3, 14, 14, 16, -12, 12, 1.6f);
	legs.diffuse = Rgb(40, 30, 50);
	KitMesh eyes = Sphere(3.5f, 8, 6);
	MeshKit::Transform(eyes, Xform::Translate(-5, 22, -32));
	MeshKit::Merge(eyes, Moved(Sphere(3.5f, 8, 6), Xform::Translate(5, 22, -32)));
	eyes.diffuse = Rgb(255, 255, 255);
	return Model("critter", {body, head, legs, eyes});
}

// ---- Lawn_Models2 (all drawn unlit: light is baked into vertex colours) ----

KitModel LawnGrass(uint32_t seed, Color tint)
{
	KitMesh clump = GrassClump(6500, 480, 14, seed);
	// The clump runs from 45% of the tint at the roots up to the full tint at the tips.
	MeshKit::PaintGradientY(clump, {tint.r * 0.45f, tint.g * 0.45f, tint.b * 0.45f}, tint);
	BakeLightOnColors(clump, 0.7f);
	return Model("lawn grass", {clump});
}

KitModel Dandelion()
{
	// A tall stalk topped by a white seed ball.
	KitMesh stem = Lit(Capsule({0, 0, 0}, {120, 4400, 60}, 60, 8), Rgb(90, 160, 60));
	KitMesh puff = Sphere(560, 16, 10);
	Roughen(puff, 60, 22);
	// The puff is centred at (120, 4500, 60), 100 past the stalk's end, and its radius of 560
	// buries the stalk top inside it.
	MeshKit::Transform(puff, Xform::Translate(120, 4500, 60));
	BakeLight(puff, Rgb(245, 245, 235), 0.75f);
	KitMesh leaves;
	for (int i = 0; i < 5; i++) {
		KitMesh l = MeshKit::Blade(300, 1400, 600, 5);
		// Five blades 72° apart.
		MeshKit::Transform(l, Xform::RotateY(2 * kPi * i / 5));
		if (leaves.points.empty())
			leaves = l;
		else
			MeshKit::Merge(leaves, l);
	}
	BakeLight(leaves, Rgb(70, 140, 50));
	return Model("dandelion", {stem, puff, leaves});
}

KitModel Toadstool(Color cap, Color spots, uint32_t seed, float height, float radius)
{
	// For the lawn toadstool (height 660, radius 150): capHeight is 90 and stemTop is 570. The
	// stem ends 10 higher, inside the cap.
	float capHeight = radius * 0.6f;
	float stemTop = height - capHeight;
	KitMesh stem = Lit(MeshKit::Lathe({{0, 0}, {radius * 0.32f, 0}, {radius * 0.25f, stemTop * 0.6f}, {radius * 0.3f, stemTop + 10}, {0, stemTop + 10}}, 12),
	                   Rgb(240, 235, 215));
	std::vector<Vec2> profile;
	// The loop builds a quarter ellipse of nine points from the rim (radius, stemTop) up to the
	// crown at stemTop + capHeight.
	for (int i = 0; i <= 8; i++) {
		float a = kPi / 2 * i / 8;
		profile.push_back({radius * std::cos(a), stemTop + capHeight * std::sin(a)});
	}
	// Two underside points are pushed in front, the axis point first, so the lathe closes flat
	// just below the rim at 0.1 · capHeight under stemTop.
	profile.insert(profile.begin(), Vec2{radius * 0.25f, stemTop - capHeight * 0.1f});
	profile.insert(profile.begin(), Vec2{0, stemTop - capHeight * 0.1f});
	// cos(π/2) comes out slightly non-zero in float, so the crown point is set onto the axis.
	profile.back().u = 0;
	KitMesh top = MeshKit::Lathe(profile, 20);
	top.colors.resize(top.points.size());
	MeshKit::Rng rng(seed);
	std::vector<Vec3> dots;
	for (int i = 0; i < 9; i++) {
		// Spot directions get a random azimuth and an elevation of 0.25..1.2 rad, keeping them off
		// the rim and off the very top. The seed makes them repeatable.
		float a = rng.Range(0, 2 * kPi), e = rng.Range(0.25f, 1.2f);
		dots.push_back(MeshKit::Normalize({std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e)}));
	}
	for (size_t i = 0; i < top.points.size(); i++) {
		Vec3 p = top.points[i] - Vec3{0, stemTop, 0};
		// Dividing by the ellipsoid's radii maps each vertex to a unit-sphere direction, so spots
		// stay round on the squashed cap. A dot product > 0.95 means within about 18° of a spot
		// centre.
		Vec3 d = MeshKit::Normalize({p.x / radius, p.y / capHeight, p.z / radius});
		bool spot = false;
		for (Vec3 s : dots)
			if (MeshKit::Dot(d, s) > 0.95f) spot = true;
		// Vertices less than 2% of capHeight above stemTop (1.8 of 90 here) form the underside and
		// rim and get the pale colour.
		top.colors[i] = p.y < capHeight * 0.02f ? Rgb(235, 220, 190) : spot ? spots : cap;
	}
	BakeLightOnColors(top);
	return Model("toadstool", {stem, top});
}

KitModel FlowerPot()
{
	// The pot profile runs from a base of radius 200 out to 285 at 900, then a lip 300 wide up to
	// 1000. It turns down the inner wall to 940 and in to the axis, so the inside floor is at 940
	// with the soil disc 10 above it.
	KitMesh pot = Lit(MeshKit::Lathe({{0, 0}, {200, 0}, {285, 900}, {300, 900}, {300, 1000}, {270, 1000}, {260, 940}, {0, 940}}, 20),
	                  Rgb(200, 100, 60));
	KitMesh soil = Lit(MeshKit::Disc(262, 20), Rgb(80, 55, 35));
	MeshKit::Transform(soil, Xform::Translate(0, 950, 0));
	KitMesh plant = GrassClump(850, 120, 9, 44);
	MeshKit::Transform(plant, Xform::Translate(0, 950, 0));
	BakeLight(plant, Rgb(80, 170, 70));
	KitMesh bloom = Flower(180, 6, Rgb(250, 120, 180), Rgb(255, 220, 60));
	MeshKit::Transform(bloom, Xform::RotateX(-0.3f).Then(Xform::Translate(0, 1650, 40)));
	BakeLightOnColors(bloom, 0.7f);
	return Model("flower pot", {pot, soil, plant, bloom});
}

KitModel TallFlower()
{
	KitMesh stem = Lit(Capsule({0, 0, 0}, {0, 3500, 0}, 45, 8), Rgb(80, 150, 60));
	KitMesh bloom = Flower(520, 10, Rgb(250, 230, 60), Rgb(140, 80, 30));
	MeshKit::Transform(bloom, Xform::RotateX(-0.6f).Then(Xform::Translate(0, 3600, -60)));
	BakeLightOnColors(bloom, 0.7f);
	KitMesh leaf = MeshKit::Blade(260, 900, 300, 5);
	MeshKit::Transform(leaf, Xform::RotateZ(-0.8f).Then(Xform::Translate(0, 1400, 0)));
	BakeLight(leaf, Rgb(80, 160, 60));
	return Model("tall flower", {stem, bloom, leaf});
}

KitModel Clover(int variant)
{
	// Variant 0 stands straight. Variant 1 leans 30 in x, has smaller leaves (520 against 600) and
	// turns them a further 0.5 rad.
	KitMesh stem = Lit(Capsule({0, 0, 0}, {30.0f * variant, 1900, 20}, 28, 8), Rgb(80, 150, 55));
	KitMesh leaves;
	int count = 3;
	for (int i = 0; i < count; i++) {
		KitMesh leaf = CloverLeaf(variant ? 520.0f : 600.0f);
		// Each leaf is tilted 0.18 rad about z before being spaced 120° around y.
		MeshKit::Transform(leaf, Xform::RotateZ(0.18f).Then(Xform::RotateY(2 * kPi * i / count + variant * 0.5f)));
		if (leaves.points.empty())
			leaves = leaf;
		else
			MeshKit::Merge(leaves, leaf);
	}
	MeshKit::Transform(leaves, Xform::Translate(30.0f * variant, 1900, 20));
	// Colours are set per vertex so the loop below can repaint some of them before the light is
	// baked on.
	leaves.colors.assign(leaves.points.size(), Rgb(70, 160, 60));
	// The pale chevron of clover leaves.
	for (size_t i = 0; i < leaves.points.size(); i++) {
		// Measured from the same stalk-top point the leaves were moved to, so r is horizontal
		// distance from the stalk. Vertices 180..260 out get the pale band.
		Vec3 p = leaves.points[i] - Vec3{30.0f * variant, 1900, 20};
		float r = std::sqrt(p.x * p.x + p.z * p.z);
		if (r > 180 && r < 260) leaves.colors[i] = Rgb(150, 210, 130);
	}
	BakeLightOnColors(leaves, 0.65f);
	return Model(variant ? "clover B" : "clover A", {stem, leaves});
}

KitModel LawnRock(ModelFile& file, bool large, uint32_t seed)
{
	// The large rock has radius 90 and top 150; the small one has radius 38 and top 48.
	float r = large ? 90 : 38;
	float top = large ? 150 : 48;
	KitMesh rock = Rock(r, 1.0f, seed);
	Vec3 lo, hi;
	MeshKit::Bounds(rock, lo, hi);
	// Stretch to reach from 50 below the ground to the top of the box.
	float sy = (top + 50) / (hi.y - lo.y);
	// The rock is first lifted so its lowest point is at 0, then scaled, then dropped 50. Its
	// bottom therefore ends at -50 and its top at `top`.
	MeshKit::Transform(rock, Xform::Translate(0, -lo.y, 0).Then(Xform::Scale(1, sy, 1)).Then(Xform::Translate(0, -50, 0)));
	// Normals are recomputed because the uneven y scale skews the old ones.
	MeshKit::ComputeSmoothNormals(rock);
	MeshKit::MapBoxProjection(rock, 1.0f / 80);
	rock.texture = file.AddTexture(TextureKit::Stone(64, seed, RGBA{150, 145, 135}));
	BakeLight(rock, Rgb(255, 255, 255), 0.6f);
	return Model(large ? "large rock" : "small rock", {rock});
}
}  // namespace

void GlobalModels_Generate(Output& out)
{
	{
		// Models that take f add their textures to that file before they themselves are added.
		ModelFile f;
		f.name = "Global_Models1.3dmf";
		f.Add(ShadowModel(f));
		f.Add(FireBurst());
		f.Add(Container(f));
		f.Add(RippleRing());
		f.Add(BigMushroom(f));
		f.Add(Spear());
		f.Add(ThrowRock(f));
		f.Add(CheckpointPost());
		f.Add(CheckpointFlag(f));
		f.Add(LadyBugCage());
		f.Add(CagePost());
		out.WriteModelFile("Models/Global_Models1.3dmf", f);
	}
	{
		ModelFile f;
		f.name = "Global_Models2.3dmf";
		f.Add(HealthPowerup());
		f.Add(LevelExit(f));
		f.Add(BallTimePowerup());
		f.Add(ExtraLife());
		f.Add(ShieldPowerup());
		f.Add(CounterB());
		f.Add(CounterA());
		f.Add(CounterC());
		f.Add(Critter());
		out.WriteModelFile("Models/Global_Models2.3dmf", f);
	}
	{
		ModelFile f;
		f.name = "Lawn_Models2.3dmf";
		// The two grass models differ only in seed and tint.
		f.Add(LawnGrass(60, Rgb(110, 190, 70)));
		f.Add(LawnGrass(61, Rgb(140, 200, 60)));
		f.Add(Dandelion());
		f.Add(Toadstool(Rgb(210, 40, 40), Rgb(250, 245, 235), 63, 660, 150));
		f.Add(FlowerPot());
		f.Add(TallFlower());
		f.Add(Clover(0));
		f.Add(Clover(1));
		// Seeds 68 and 69 shape both the rock and its stone texture.
		f.Add(LawnRock(f, true, 68));
		f.Add(LawnRock(f, false, 69));
		out.WriteModelFile("Models/Lawn_Models2.3dmf", f);
	}
}

}  // namespace Content
