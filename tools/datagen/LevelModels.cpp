// Level-specific model files: lawn, pond, forest, bee hive, night and ant hill.
// Sizes are in model units (collision box divided by the object's scale); scenery drawn unlit has baked light.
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
// Single-precision pi; every rotation below takes radians, so kPi / 2 is a quarter turn.
constexpr float kPi = 3.14159265358979f;

// One colour per variant, indexed 0 to 4 by KeyModel, Door, DetonatorBase and HiveDoor, so the
// key, its door, its detonator and its hive door share a colour; the generator below only passes
// indices 0 to 4.
const Color kKeyColors[5] = {{0.9f, 0.25f, 0.2f}, {0.25f, 0.45f, 0.95f}, {0.25f, 0.8f, 0.3f},
                             {0.98f, 0.85f, 0.2f}, {0.75f, 0.35f, 0.85f}};

// The sky texture is added to the file passed in, and the mesh stores only its index, so the
// returned model must be added to that same file.
KitModel Cyclorama(ModelFile& file, RGBA top, RGBA horizon, bool stars, bool clouds, uint32_t seed)
{
	KitMesh dome = SkyDome(45);
	dome.texture = file.AddTexture(SkyTexture(top, horizon, stars, clouds, seed));
	return Model("cyclorama", {dome});
}

// Builds the key for colour index k: a coloured key plus a separate white mesh holding k + 1
// studs.
KitModel KeyModel(int k)
{
	KitMesh key = Key(90);
	// Transforms apply left to right: the key is turned a quarter turn about z first, then lifted
	// 50 on y, so the turn happens about the origin.
	MeshKit::Transform(key, Xform::RotateZ(kPi / 2).Then(Xform::Translate(0, 50, 0)));
	key.diffuse = kKeyColors[k];
	// A number of studs on the ring tells the keys apart without colour.
	KitMesh studs;
	// The loop runs i = 0..k inclusive, so key 0 gets one stud and key 4 gets five, placed 8 apart
	// from y 50; for key 4 that is y 50, 58, 66, 74 and 82.
	for (int i = 0; i <= k; i++) {
		KitMesh s = Sphere(3.5f, 8, 6);
		// Studs along the shaft, below the teeth.
		MeshKit::Transform(s, Xform::Translate(0, 50.0f + i * 8, -5));
		// The first piece becomes the mesh and later pieces are merged into it; an empty point
		// list marks "nothing added yet", and the same pattern recurs throughout this file.
		if (studs.points.empty())
			studs = s;
		else
			MeshKit::Merge(studs, s);
	}
	studs.diffuse = Rgb(255, 255, 255);
	return Model("key " + std::to_string(k), {key, studs});
}

// The panel's texture is not set here, and callers assign it through meshes[0] afterwards, so the
// panel must stay the first mesh in the list.
KitModel Door(int k, bool night)
{
	// Hinge at the origin, the panel along +x: 1000 long, 133 thick, 1167 high.
	KitMesh panel = DoorPanel(1000, 1167, 100);
	MeshKit::MapBoxProjection(panel, 1.0f / 500);
	// At night the panel's diffuse colour is scaled toward a dim blue-grey; by day it stays white,
	// so the plank texture shows unchanged.
	Color tint = night ? Color{0.55f, 0.5f, 0.65f} : Color{1, 1, 1};
	panel.diffuse = tint;
	// A quarter turn about x lays the lock's axis along z, through the panel, near the free end at
	// x 820.
	KitMesh lock = Cylinder(90, 140, 16, true);
	MeshKit::Transform(lock, Xform::RotateX(kPi / 2).Then(Xform::Translate(820, 560, 70)));
	lock.diffuse = kKeyColors[k];
	// The keyhole is a thin slot plus a small round head, both spanning z -80 to 80 so they poke
	// out past the lock on both faces.
	KitMesh hole = Box({810, 480, -80}, {830, 560, 80});
	MeshKit::Merge(hole, Moved(Cylinder(22, 160, 10, true), Xform::RotateX(kPi / 2).Then(Xform::Translate(820, 570, 80))));
	hole.diffuse = Rgb(20, 20, 20);
	// Two hinge blocks sit on the hinge edge, x -20 to 60, at heights 150-230 and 940-1020, near
	// the bottom and top of the panel.
	KitMesh hinges = Box({-20, 150, -70}, {60, 230, 70});
	MeshKit::Merge(hinges, Box({-20, 940, -70}, {60, 1020, 70}));
	hinges.diffuse = Rgb(90, 90, 100);
	return Model("door " + std::to_string(k), {panel, lock, hole, hinges});
}

KitModel Money()
{
	// The coin is raised 50 on y; the darker mark is one vertical bar with crossbars at y 34-42
	// and 58-66 around its middle.
	KitMesh coin = Coin(42, 8);
	MeshKit::Transform(coin, Xform::Translate(0, 50, 0));
	coin.diffuse = Rgb(250, 200, 40);
	KitMesh mark = Box({-5, 30, -6}, {5, 70, 6});
	MeshKit::Merge(mark, Box({-15, 58, -6}, {15, 66, 6}));
	MeshKit::Merge(mark, Box({-15, 34, -6}, {15, 42, 6}));
	mark.diffuse = Rgb(200, 150, 20);
	return Model("money", {coin, mark});
}

KitModel Faucet()
{
	// A garden tap on a pipe: 600 tall, 110 around.
	KitMesh pipe = Cylinder(45, 460, 14, true);
	pipe.diffuse = Rgb(170, 170, 180);
	KitMesh body = Sphere(75, 14, 10);
	MeshKit::Transform(body, Xform::Translate(0, 470, 0));
	body.diffuse = Rgb(190, 150, 60);
	// The spout runs from the body's centre down and out to z -110, and a short cylinder under its
	// end at y 400 forms the nozzle.
	KitMesh spout = Capsule({0, 470, 0}, {0, 440, -110}, 30, 10);
	MeshKit::Merge(spout, Moved(Cylinder(34, 40, 12, true), Xform::Translate(0, 400, -110)));
	spout.diffuse = Rgb(190, 150, 60);
	// The wheel ring (radius 70) sits at y 580 with four spokes at quarter-turn steps. The stem
	// from 540 to 585 joins it to the body, whose sphere of radius 75 at y 470 tops out at 545.
	KitMesh wheel = MeshKit::Torus(70, 10, 20, 6);
	MeshKit::Transform(wheel, Xform::Translate(0, 580, 0));
	for (int i = 0; i < 4; i++)
		MeshKit::Merge(wheel, Rod({0, 580, 0}, {70 * std::cos(i * kPi / 2), 580, 70 * std::sin(i * kPi / 2)}, 7, 6));
	MeshKit::Merge(wheel, Rod({0, 540, 0}, {0, 585, 0}, 12, 8));
	wheel.diffuse = Rgb(200, 40, 40);
	return Model("faucet", {pipe, body, spout, wheel});
}

// ---- pond ----

KitModel CatTail()
{
	// Stem and head are built with Lit, while the leaves get BakeLight, so the leaves carry their
	// shading in their own colours. The head runs from x 26 to 29 over y 1050-1350, following the
	// stem's lean of 30 across 1500.
	KitMesh stem = Lit(Capsule({0, 0, 0}, {30, 1500, 0}, 14, 6), Rgb(90, 140, 60));
	KitMesh head = Lit(Capsule({26, 1050, 0}, {29, 1350, 0}, 40, 10), Rgb(110, 65, 35));
	KitMesh leaf = MeshKit::Blade(70, 1200, 250, 5);
	// The second blade is turned 2.2 radians about y so the two leaves fan apart instead of
	// overlapping.
	MeshKit::Merge(leaf, Moved(MeshKit::Blade(60, 1000, 300, 5), Xform::RotateY(2.2f)));
	BakeLight(leaf, Rgb(80, 150, 60));
	return Model("cat tail", {stem, head, leaf});
}

KitModel DuckWeed()
{
	// A tall water weed: a wavy stalk with small leaves along it.
	KitMesh stalk = Lit(Capsule({0, 0, 0}, {0, 5000, 0}, 22, 6), Rgb(70, 130, 60));
	KitMesh leaves;
	// Each leaf is tilted 0.5 radians, then spun 2.4 radians further round the stalk, then raised
	// 380 higher. The twelve leaves run from y 400 to 400 + 11 * 380 = 4580, below the 5000-tall
	// stalk top.
	for (int i = 0; i < 12; i++) {
		KitMesh l = CloverLeaf(200);
		MeshKit::Transform(l, Xform::RotateZ(0.5f).Then(Xform::RotateY(i * 2.4f)).Then(Xform::Translate(0, 400.0f + i * 380, 0)));
		if (leaves.points.empty())
			leaves = l;
		else
			MeshKit::Merge(leaves, l);
	}
	BakeLight(leaves, Rgb(90, 170, 70));
	return Model("duck weed", {stalk, leaves});
}

KitModel LilyFlower()
{
	// Both flowers share the yellow centre colour. The inner one is turned 0.3 radians so its
	// petals fall between the outer ones, and it is lifted 6.
	KitMesh outer = Flower(47, 10, Rgb(250, 170, 200), Rgb(255, 230, 80));
	KitMesh inner = Flower(30, 7, Rgb(255, 220, 235), Rgb(255, 230, 80));
	MeshKit::Transform(inner, Xform::RotateY(0.3f).Then(Xform::Translate(0, 6, 0)));
	// Only the outer flower is stretched, by 1.6 on y, and this happens after the inner one has
	// been placed.
	MeshKit::Transform(outer, Xform::Scale(1, 1.6f, 1));
	BakeLightOnColors(outer, 0.7f);
	BakeLightOnColors(inner, 0.7f);
	return Model("lily flower", {outer, inner});
}

KitModel LilyPad(ModelFile& file)
{
	// A flat disc of radius 160 with a wedge cut out, top at +6.
	std::vector<Vec2> outline;
	// The 29 arc points run from 0.25 to 2π - 0.25 radians, leaving a 0.5-radian gap. The centre
	// point pushed next closes the outline into the wedge notch.
	for (int i = 0; i <= 28; i++) {
		float a = 0.25f + (2 * kPi - 0.5f) * i / 28;
		outline.push_back({160 * std::cos(a), 160 * std::sin(a)});
	}
	outline.push_back({0, 0});
	KitMesh pad = MeshKit::Extrude(outline, 6);
	// The extrusion, 6 thick, is laid flat with a quarter turn about x and lifted by half its
	// thickness.
	MeshKit::Transform(pad, Xform::RotateX(-kPi / 2).Then(Xform::Translate(0, 3, 0)));
	// A planar scale of 1/320 maps the pad's 320-unit diameter onto one texture width.
	MeshKit::MapPlanarXZ(pad, 1.0f / 320, 1.0f / 320);
	pad.texture = file.AddTexture(TextureKit::Leaf(64, 3, RGBA{70, 150, 60}));
	return Model("lily pad", {pad});
}

KitModel PondGrass(uint32_t seed, Color tint, int blades)
{
	// The gradient runs from half the tint at the bottom to the full tint at the top. The three
	// pond clumps differ only in seed, tint and blade count.
	KitMesh clump = GrassClump(3300, 60, blades, seed);
	MeshKit::PaintGradientY(clump, {tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f}, tint);
	BakeLightOnColors(clump, 0.7f);
	return Model("pond grass", {clump});
}

KitModel Reed(float radius, uint32_t seed)
{
	KitMesh stalks;
	MeshKit::Rng rng(seed);
	// Reed(88) gets 3 stalks and Reed(225) gets 7. Draws from the seeded Rng happen in a fixed
	// order, so the same seed always gives the same stalks.
	int n = radius > 100 ? 7 : 3;
	for (int i = 0; i < n; i++) {
		float a = rng.Range(0, 2 * kPi), r = rng.Range(0, radius * 0.8f);
		float h = rng.Range(1900, 2500);
		// Each stalk's top is pushed 1.3 times further out than its base, which sits within 0.8 of
		// the radius, so the bunch splays outward as it rises.
		KitMesh s = Capsule({r * std::cos(a), 0, r * std::sin(a)}, {r * std::cos(a) * 1.3f, h, r * std::sin(a) * 1.3f}, 14, 6);
		if (stalks.points.empty())
			stalks = s;
		else
			MeshKit::Merge(stalks, s);
	}
	MeshKit::PaintGradientY(stalks, Rgb(70, 110, 50), Rgb(190, 180, 110));
	BakeLightOnColors(stalks, 0.7f);
	return Model("reed", {stalks});
}

KitModel Dock(ModelFile& file)
{
	int wood = file.AddTexture(TextureKit::Wood(64, 10, false));
	KitMesh deck;
	for (int i = 0; i < 7; i++) {
		// Seven planks share z -215 to 215, each 430/7 ≈ 61.4 wide less a 6-unit gap. Plank 0
		// spans -215 to about -159.6, and the last plank ends at 209.
		float z0 = -215 + i * (430.0f / 7), z1 = z0 + 430.0f / 7 - 6;
		KitMesh plank = Box({-127, 20, z0}, {127, 35, z1});
		if (deck.points.empty())
			deck = plank;
		else
			MeshKit::Merge(deck, plank);
	}
	MeshKit::MapBoxProjection(deck, 1.0f / 128);
	deck.texture = wood;
	KitMesh posts;
	// Six posts stand at x ±110 and z -195, 0 and 195. Each is 240 long and moved down 200, so it
	// spans y -200 to 40 and pokes through the deck at y 20-35.
	for (float x : {-110.0f, 110.0f})
		for (float z : {-195.0f, 0.0f, 195.0f}) {
			KitMesh p = Cylinder(14, 240, 8, true);
			MeshKit::Transform(p, Xform::Translate(x, -200, z));
			if (posts.points.empty())
				posts = p;
			else
				MeshKit::Merge(posts, p);
		}
	// Two stringers run the length of the dock along each side, at y 5-20 just under the planks.
	MeshKit::Merge(posts, Box({-127, 5, -215}, {-110, 20, 215}));
	MeshKit::Merge(posts, Box({110, 5, -215}, {127, 20, 215}));
	posts.diffuse = Rgb(110, 80, 50);
	return Model("dock", {deck, posts});
}

KitModel NoMoneySign(ModelFile& file)
{
	Image img(128, 64, RGBA{250, 240, 200});
	TextureKit::FrameRect(img, 0, 0, 128, 64, 4, RGBA{200, 40, 30});
	// The text is centred by measuring its width first. For example, a 70-pixel width would start
	// it at x 29.
	int w = Font_TextWidth("NO MONEY!", 20);
	Font_DrawText(img, (128 - w) / 2, 8, "NO MONEY!", 20, RGBA{200, 30, 20});
	// A crossed-out coin.
	TextureKit::FillCircle(img, 64, 46, 11, RGBA{240, 190, 40});
	// Five offsets t paint a 5-pixel-thick diagonal over the coin, from (51, 31) to (77, 63),
	// which stays inside the 128×64 image.
	for (int t = -2; t <= 2; t++)
		for (int i = -13; i <= 13; i++) img.Set(64 + i, 46 + i + t, RGBA{200, 30, 20});
	KitMesh quad = MeshKit::Quad(100, 50);
	// Faces the camera along local -z.
	MeshKit::Transform(quad, Xform::RotateY(kPi).Then(Xform::Translate(0, 25, 0)));
	quad.texture = file.AddTexture(img, TexStore::Opaque, true);
	return Model("no money sign", {quad});
}

// ---- forest ----

KitModel Tree(ModelFile& file)
{
	KitMesh trunk = MeshKit::Frustum(25, 8, 616, 12, false);
	MeshKit::MapCylindrical(trunk, 1.0f / 150);
	trunk.texture = file.AddTexture(TextureKit::Bark(64, 17));
	// Three foliage tiers of a fir tree, widest at the bottom, and a tip.
	struct Tier {
		float y0, y1, r;
	};
	// Each tier's lathe profile goes from the axis at y0 + 20 out to radius r at y0, then in to
	// 0.15 r at y1, then back to the axis. For the bottom tier that is (0,68), (283,48),
	// (42.45,232), (0,232).
	const Tier tiers[] = {{48, 232, 283}, {245, 409, 256}, {424, 568, 218}};
	KitMesh needles;
	for (const Tier& t : tiers) {
		KitMesh c = MeshKit::Lathe({{0, t.y0 + 20}, {t.r, t.y0}, {t.r * 0.15f, t.y1}, {0, t.y1}}, 14);
		// Seeding Roughen with the tier's y0 gives each tier different but repeatable bumps.
		Roughen(c, 10, static_cast<uint32_t>(t.y0));
		if (needles.points.empty())
			needles = c;
		else
			MeshKit::Merge(needles, c);
	}
	MeshKit::MapCylindrical(needles, 1.0f / 200);
	needles.texture = file.AddTexture(TextureKit::Grass(64, 18));
	needles.diffuse = Rgb(120, 170, 120);
	// The tip cone starts at y 560, overlapping the top tier, which ends at 568.
	KitMesh tip = Cone(60, 80, 10);
	MeshKit::Transform(tip, Xform::Translate(0, 560, 0));
	tip.diffuse = Rgb(40, 100, 45);
	return Model("tree", {trunk, needles, tip});
}

KitModel SpiderThread()
{
	// A thin open tube, radius 1.5 and 1200 long, with 5 sides.
	KitMesh strand = Cylinder(1.5f, 1200, 5, false);
	strand.diffuse = Rgb(235, 235, 245);
	return Model("spider thread", {strand});
}

KitModel WebBall()
{
	KitMesh web;
	for (int i = 0; i < 6; i++) {
		KitMesh ring = MeshKit::Torus(45, 2, 24, 4);
		// Six rings of radius 45 are stood upright, each spun 30° further about y and tilted 0.3
		// radians more about z, so they cross as a ball around the core sphere.
		MeshKit::Transform(ring, Xform::RotateX(kPi / 2).Then(Xform::RotateY(kPi / 6 * i)).Then(Xform::RotateZ(0.3f * i)));
		if (web.points.empty())
			web = ring;
		else
			MeshKit::Merge(web, ring);
	}
	KitMesh core = Sphere(25, 12, 8);
	MeshKit::Merge(web, core);
	// The whole ball, core included, is moved down 25 after merging.
	MeshKit::Transform(web, Xform::Translate(0, -25, 0));
	web.diffuse = Rgb(220, 230, 240);
	return Model("web ball", {web});
}

KitModel WebTrap()
{
	// A cocoon of crossing strands around a standing bug: 150 tall, radius 45.
	KitMesh web;
	for (int i = 0; i < 10; i++) {
		KitMesh ring = MeshKit::Torus(46, 2.5f, 24, 4);
		// Rings alternate between tilting +0.35 and -0.35 radians, spin 0.6 radians apart and
		// stack 13 apart, from y 12 up to 12 + 9 * 13 = 129.
		MeshKit::Transform(ring, Xform::RotateX(0.35f * ((i & 1) ? 1 : -1)).Then(Xform::RotateY(0.6f * i)).Then(Xform::Translate(0, 12.0f + i * 13, 0)));
		if (web.points.empty())
			web = ring;
		else
			MeshKit::Merge(web, ring);
	}
	for (int i = 0; i < 6; i++) {
		float a = 2 * kPi * i / 6;
		// Six upright strands lean inward, from radius 44 at y 5 to radius 30 at y 150, binding
		// the rings.
		MeshKit::Merge(web, Capsule({44 * std::cos(a), 5, 44 * std::sin(a)}, {30 * std::cos(a), 150, 30 * std::sin(a)}, 2, 4));
	}
	web.diffuse = Rgb(230, 235, 245);
	MeshKit::MapCylindrical(web, 1.0f / 150);
	return Model("web trap", {web});
}

KitModel Stump(ModelFile& file)
{
	// The profile flares to radius 30 at the ground and narrows to 18 at the top (386), which
	// matches the radius-18 top disc.
	KitMesh trunk = MeshKit::Lathe({{0, 0}, {30, 0}, {20, 30}, {18, 386}, {0, 386}}, 12);
	MeshKit::MapCylindrical(trunk, 1.0f / 120);
	// One bark texture index is shared by the trunk and the branch, so the file gets two textures
	// here, not three.
	int bark = file.AddTexture(TextureKit::Bark(64, 19));
	trunk.texture = bark;
	// The branch leaves the trunk at y 148 and reaches x 194; a thinner twig forks up from x 120.
	KitMesh branch = Capsule({10, 148, 0}, {194, 160, 0}, 12, 8);
	MeshKit::Merge(branch, Capsule({120, 156, 0}, {160, 200, 10}, 6, 6));
	MeshKit::MapBoxProjection(branch, 1.0f / 100);
	branch.texture = bark;
	KitMesh top = MeshKit::Disc(18, 12);
	MeshKit::Transform(top, Xform::Translate(0, 386, 0));
	top.texture = file.AddTexture(TextureKit::Wood(64, 20, true));
	return Model("stump", {trunk, branch, top});
}

KitModel BeeNest(ModelFile& file)
{
	// A paper nest hanging below its origin down to -198.
	std::vector<Vec2> profile = {{0, -198}, {18, -192}, {34, -170}, {42, -120}, {40, -70}, {30, -30}, {12, -6}, {6, 0}, {0, 0}};
	KitMesh nest = MeshKit::Lathe(profile, 16);
	MeshKit::MapCylindrical(nest, 1.0f / 60);
	nest.texture = file.AddTexture(TextureKit::Stripes(64, RGBA{190, 170, 140}, RGBA{150, 130, 105}, 8, false));
	KitMesh hole = Ellipsoid({10, 8, 4}, 10, 6);
	// Between radius 42 at y -120 and 34 at y -170, the wall at y -150 is about 37.2 out, so the
	// hole centred at z -36 with depth 4 sits on the surface.
	MeshKit::Transform(hole, Xform::Translate(0, -150, -36));
	hole.diffuse = Rgb(30, 20, 15);
	return Model("bee nest", {nest, hole});
}

KitModel Thorn(bool variant)
{
	// A bramble cane rising to 458 and arching over toward -z (z from +215 to -400), studded with thorns;
	// the second kind forks into two canes.
	KitMesh stem, thorns;
	// The lambda writes into the shared stem and thorns meshes, so a second call adds its cane to
	// the same two meshes. Each call makes 12 segments starting at (0, 0, 200).
	auto cane = [&](float side, float reach, float top, float radius, uint32_t seed) {
		MeshKit::Rng rng(seed);
		Vec3 prev = {0, 0, 200};
		for (int i = 1; i <= 12; i++) {
			float t = i / 12.0f;
			// The x bow is side * 60 * sin(πt): zero at both ends, 60 midway, and zero throughout
			// when side is 0. Dividing by sin(0.75π) makes y land exactly on top at t = 1. z falls
			// linearly to 200 - reach, so 600 gives -400.
			Vec3 p = {side * 60 * std::sin(t * kPi), top * std::sin(t * kPi * 0.75f) / std::sin(kPi * 0.75f), 200 - reach * t};
			// The radius tapers to 40% at the tip: 26 at the base, 10.4 at the end of the first
			// cane.
			KitMesh seg = Capsule(prev, p, radius * (1 - t * 0.6f), 8);
			if (stem.points.empty())
				stem = seg;
			else
				MeshKit::Merge(stem, seg);
			for (int k = 0; k < 3; k++) {
				float a = rng.Range(0, 2 * kPi);
				KitMesh c = Cone(radius * 0.45f, radius * 2.2f, 6);
				// Each thorn cone is lifted half a radius, tipped 0.5 radians off horizontal, spun
				// to a random angle about y, then moved to the segment's end point.
				MeshKit::Transform(c, Xform::Translate(0, radius * 0.5f, 0).Then(Xform::RotateX(kPi / 2 - 0.5f)).Then(Xform::RotateY(a)).Then(Xform::Translate(p.x, p.y, p.z)));
				if (thorns.points.empty())
					thorns = c;
				else
					MeshKit::Merge(thorns, c);
			}
			prev = p;
		}
	};
	cane(0, 600, 458, 26, 80);
	if (variant) cane(1, 420, 330, 20, 81);
	stem.diffuse = Rgb(100, 60, 70);
	thorns.diffuse = Rgb(220, 200, 160);
	return Model(variant ? "thorn B" : "thorn A", {stem, thorns});
}

KitModel ForestRock(ModelFile& file, float top, uint32_t seed)
{
	KitMesh rock = Rock(167, 1.0f, seed);
	Vec3 lo, hi;
	MeshKit::Bounds(rock, lo, hi);
	// The scale sy makes the rock's height top + 167. First moving lo.y to 0 keeps the bottom
	// fixed during scaling, and the last shift puts the bottom at -167. For top 83 that gives a
	// 250-tall rock spanning -167 to 83.
	float sy = (top + 167) / (hi.y - lo.y);
	MeshKit::Transform(rock, Xform::Translate(0, -lo.y, 0).Then(Xform::Scale(1, sy, 1)).Then(Xform::Translate(0, -167, 0)));
	// Normals are recomputed after the non-uniform scale because the moss test below reads them.
	MeshKit::ComputeSmoothNormals(rock);
	MeshKit::MapBoxProjection(rock, 1.0f / 150);
	rock.texture = file.AddTexture(TextureKit::Stone(64, seed, RGBA{120, 125, 115}));
	// Moss on the top.
	rock.colors.resize(rock.points.size());
	for (size_t i = 0; i < rock.points.size(); i++)
		rock.colors[i] = rock.normals[i].y > 0.6f ? Rgb(120, 190, 90) : Rgb(255, 255, 255);
	return Model("forest rock", {rock});
}

KitModel WoodPost(ModelFile& file)
{
	KitMesh post = Cylinder(55, 530, 14, false);
	// The post is moved down 30, so it spans y -30 to 500, and the top disc sits at 500.
	MeshKit::Transform(post, Xform::Translate(0, -30, 0));
	MeshKit::MapCylindrical(post, 1.0f / 200);
	post.texture = file.AddTexture(TextureKit::Bark(64, 21));
	KitMesh top = MeshKit::Disc(55, 14);
	MeshKit::Transform(top, Xform::Translate(0, 500, 0));
	top.texture = file.AddTexture(TextureKit::Wood(64, 22, true));
	return Model("wood post", {post, top});
}

// ---- bee hive ----

KitMesh HexPrism(float radius, float y0, float y1)
{
	std::vector<Vec2> hex;
	// Six corners at 60° steps of the given radius, starting on the +x axis.
	for (int i = 0; i < 6; i++) hex.push_back({radius * std::cos(kPi / 3 * i), radius * std::sin(kPi / 3 * i)});
	KitMesh m = MeshKit::Extrude(hex, y1 - y0);
	// The extrusion is stood upright and moved to the midpoint of y0 and y1. For -300 to 65 that
	// is a 365-tall prism centred at -117.5.
	MeshKit::Transform(m, Xform::RotateX(-kPi / 2).Then(Xform::Translate(0, (y0 + y1) / 2, 0)));
	return m;
}

KitModel HoneyPlatform(int comb, Color tint, bool cracked)
{
	// comb is a texture index in the caller's file, so this model must go into that file.
	KitMesh column = HexPrism(200, -300, 65);
	MeshKit::MapBoxProjection(column, 1.0f / 200);
	column.texture = comb;
	column.diffuse = tint;
	KitMesh drips;
	// The cracked platform draws from seed 7 and the others from seed 8, so the two uncracked
	// platforms get identical drips.
	MeshKit::Rng rng(cracked ? 7 : 8);
	for (int i = 0; i < 6; i++) {
		// Drips sit at 30° + 60°·i, the middles of the six faces. The face distance is 200 · cos
		// 30° ≈ 173.2, so r = 172 keeps each drip just inside the face.
		float a = kPi / 3 * i + kPi / 6;
		float r = 172;
		KitMesh d = Capsule({r * std::cos(a), 60, r * std::sin(a)}, {r * std::cos(a), 60 - rng.Range(40, 140), r * std::sin(a)}, 14, 6);
		if (drips.points.empty())
			drips = d;
		else
			MeshKit::Merge(drips, d);
	}
	drips.diffuse = Rgb(250, 180, 30);
	std::vector<KitMesh> meshes = {column, drips};
	if (cracked) {
		// Two thin crossing bars at y 64-67 straddle the top of the column at 65; the second bar
		// is turned 0.6 radians.
		KitMesh crack = Box({-150, 64, -6}, {150, 67, 6});
		MeshKit::Merge(crack, Moved(Box({-6, 64, -120}, {6, 67, 120}), Xform::RotateY(0.6f)));
		crack.diffuse = Rgb(90, 50, 10);
		meshes.push_back(crack);
	}
	return Model("honeycomb platform", meshes);
}

KitModel HiveFirecracker()
{
	KitMesh sticks;
	for (int i = 0; i < 3; i++) {
		KitMesh s = Cylinder(60, 180, 12, true);
		MeshKit::Transform(s, Xform::Translate(-140.0f + i * 140, 0, 0));
		if (sticks.points.empty())
			sticks = s;
		else
			MeshKit::Merge(sticks, s);
	}
	sticks.diffuse = Rgb(220, 40, 40);
	KitMesh bands;
	for (int i = 0; i < 3; i++)
		for (float y : {30.0f, 150.0f}) {
			// The bands have radius 62 against the sticks' 60, so the yellow rings stand proud at
			// y 30 and 150 on each stick.
			KitMesh b = Cylinder(62, 12, 12, false);
			MeshKit::Transform(b, Xform::Translate(-140.0f + i * 140, y, 0));
			if (bands.points.empty())
				bands = b;
			else
				MeshKit::Merge(bands, b);
		}
	bands.diffuse = Rgb(250, 220, 60);
	KitMesh fuse = Capsule({0, 180, 0}, {20, 200, 10}, 5, 5);
	// One fuse rises from the centre, and each of the three sticks gets its own short fuse from
	// its top at y 180.
	for (int i = 0; i < 3; i++) MeshKit::Merge(fuse, Capsule({-140.0f + i * 140, 180, 0}, {-140.0f + i * 140 + 10, 198, 0}, 4, 5));
	fuse.diffuse = Rgb(240, 230, 200);
	return Model("hive firecracker", {sticks, bands, fuse});
}

KitModel DetonatorBase(ModelFile& file, int variant)
{
	KitMesh box = Box({-27, 0, -27}, {27, 34, 27});
	MeshKit::MapBoxProjection(box, 1.0f / 54);
	// Each variant adds its own wood texture, seeded 40 + variant, so five detonators add five
	// textures to the file.
	box.texture = file.AddTexture(TextureKit::Wood(32, 40 + variant, false));
	KitMesh band = Box({-28, 16, -28}, {28, 24, 28});
	band.diffuse = kKeyColors[variant];
	KitMesh dots;
	// variant + 1 white dots sit 6 apart on the -z face. Variant 4 spans x -12 to 12.
	for (int i = 0; i <= variant; i++) {
		KitMesh d = Cylinder(3, 3, 8, true);
		MeshKit::Transform(d, Xform::RotateX(kPi / 2).Then(Xform::Translate(-12.0f + i * 6, 29, -28)));
		if (dots.points.empty())
			dots = d;
		else
			MeshKit::Merge(dots, d);
	}
	dots.diffuse = Rgb(255, 255, 255);
	// The label spans z -28.5 to -27, just in front of the box face at -27, so it is not hidden
	// inside the box.
	KitMesh label = Box({-20, 6, -28.5f}, {20, 12, -27});
	label.diffuse = Rgb(240, 30, 30);
	// What makes it a plunger box: a metal lid rim, the collar the plunger rod slides through, and two wire
	// terminals on the lid.
	// All within the 40 units of the game's collision box.
	KitMesh metal = Box({-28, 34, -28}, {28, 37, 28});
	KitMesh collar = MeshKit::Frustum(9, 7, 3, 12, true);
	MeshKit::Transform(collar, Xform::Translate(0, 37, 0));
	MeshKit::Merge(metal, collar);
	for (float x : {-18.0f, 18.0f}) {
		KitMesh post = Cylinder(2.5f, 2, 8, true);
		MeshKit::Transform(post, Xform::Translate(x, 37, 16));
		MeshKit::Merge(metal, post);
		KitMesh nut = Cylinder(4, 1, 6, true);
		MeshKit::Transform(nut, Xform::Translate(x, 39, 16));
		MeshKit::Merge(metal, nut);
	}
	metal.diffuse = Rgb(150, 150, 160);
	return Model("detonator " + std::to_string(variant), {box, band, dots, label, metal});
}

KitModel Plunger()
{
	KitMesh rod = Cylinder(4, 95, 8, true);
	rod.diffuse = Rgb(180, 180, 190);
	// The handle is a crossbar 60 wide at y 98, just above the 95-tall rod.
	KitMesh handle = Capsule({-30, 98, 0}, {30, 98, 0}, 6, 8);
	handle.diffuse = Rgb(40, 40, 45);
	return Model("plunger", {rod, handle});
}

KitModel HiveDoor(int comb, int variant, bool broken)
{
	// 136 tall, 292 along x, 40 across z; the broken one has an opening 64 wide, 61 high above a sill of 6.
	std::vector<KitMesh> parts;
	KitMesh slab;
	if (!broken) {
		slab = Box({-146, 0, -20}, {146, 136, 20});
	} else {
		slab = Box({-146, 0, -20}, {-32, 136, 20});
		MeshKit::Merge(slab, Box({32, 0, -20}, {146, 136, 20}));
		MeshKit::Merge(slab, Box({-32, 67, -20}, {32, 136, 20}));
		MeshKit::Merge(slab, Box({-32, 0, -20}, {32, 6, 20}));
	}
	MeshKit::MapBoxProjection(slab, 1.0f / 100);
	slab.texture = comb;
	slab.diffuse = Rgb(240, 200, 120);
	parts.push_back(slab);
	KitMesh emblem = Star(22, 44, 6);
	// On the broken door the emblem moves to x 90 so it sits on solid slab rather than over the
	// opening.
	MeshKit::Transform(emblem, Xform::Translate(broken ? 90.0f : 0.0f, 100, 0));
	emblem.diffuse = kKeyColors[variant];
	parts.push_back(emblem);
	if (broken) {
		KitMesh rubble;
		// Rubble positions depend on the variant seed, but the six rock shapes use seeds 91 to 96
		// for every variant.
		MeshKit::Rng rng(90 + variant);
		for (int i = 0; i < 6; i++) {
			KitMesh r = Rock(10, 0.7f, 91 + i);
			MeshKit::Transform(r, Xform::Translate(rng.Range(-40, 40), 5, rng.Range(-35, 35)));
			if (rubble.points.empty())
				rubble = r;
			else
				MeshKit::Merge(rubble, r);
		}
		rubble.diffuse = Rgb(220, 170, 70);
		parts.push_back(rubble);
	}
	return Model(broken ? "broken hive door" : "hive door", parts);
}

KitModel HoneyTube(int honey, float height)
{
	// Exactly two meshes: the glass-and-brass frame, then the honey column whose texture scrolls.
	KitMesh frame = Cylinder(23, 8, 14, true);
	// Bottom and top rings are 8 tall, at y 0 and height - 8. The four rods at radius 21 sit
	// inside the rings' radius of 23.
	MeshKit::Merge(frame, Moved(Cylinder(23, 8, 14, true), Xform::Translate(0, height - 8, 0)));
	for (int i = 0; i < 4; i++) {
		float a = kPi / 2 * i + kPi / 4;
		MeshKit::Merge(frame, Rod({21 * std::cos(a), 8, 21 * std::sin(a)}, {21 * std::cos(a), height - 8, 21 * std::sin(a)}, 2, 5));
	}
	frame.diffuse = Rgb(200, 160, 70);
	// The honey column runs between the rings: height 133 gives a 117-tall column from y 8 to 125.
	KitMesh column = Cylinder(17, height - 16, 14, false);
	MeshKit::Transform(column, Xform::Translate(0, 8, 0));
	MeshKit::MapCylindrical(column, 1.0f / 60);
	column.texture = honey;
	return Model("honey tube", {frame, column});
}

KitModel HoneyPot()
{
	// The profile narrows to a neck of 24 at y 62 and flares to a 26 lip at 70; the lid torus sits
	// at 66 inside that lip.
	KitMesh pot = MeshKit::Lathe({{0, 0}, {30, 0}, {40, 25}, {34, 55}, {24, 62}, {26, 70}, {0, 70}}, 14);
	pot.diffuse = Rgb(240, 190, 60);
	KitMesh lid = MeshKit::Torus(24, 4, 14, 6);
	MeshKit::Transform(lid, Xform::Translate(0, 66, 0));
	lid.diffuse = Rgb(200, 140, 40);
	return Model("honey pot", {pot, lid});
}

KitModel QueenEgg()
{
	KitMesh egg = MeshKit::Lathe({{0, 0}, {30, 10}, {45, 50}, {40, 95}, {24, 120}, {0, 128}}, 16);
	egg.diffuse = Rgb(250, 245, 225);
	// The only mesh in this file given an opacity below 1.
	egg.opacity = 0.85f;
	return Model("queen egg", {egg});
}

KitModel FloorSpike()
{
	KitMesh spike = Cone(20, 200, 10);
	// The cone is shifted down by its full height of 200, and the ring at -195 wraps its base.
	MeshKit::Transform(spike, Xform::Translate(0, -200, 0));
	spike.diffuse = Rgb(230, 200, 120);
	KitMesh ring = MeshKit::Torus(20, 4, 12, 5);
	MeshKit::Transform(ring, Xform::Translate(0, -195, 0));
	ring.diffuse = Rgb(120, 80, 30);
	return Model("floor spike", {spike, ring});
}

KitModel Stinger()
{
	KitMesh s = MeshKit::Lathe({{0, 0}, {14, 15}, {10, 60}, {0, 100}}, 10);
	// The lathe is built along y, then laid along the z axis with a quarter turn about x and
	// shifted 50 on z.
	MeshKit::Transform(s, Xform::RotateX(-kPi / 2).Then(Xform::Translate(0, 0, 50)));
	s.diffuse = Rgb(60, 50, 40);
	KitMesh band = MeshKit::Torus(13, 3, 12, 5);
	MeshKit::Transform(band, Xform::RotateX(kPi / 2).Then(Xform::Translate(0, 0, 30)));
	band.diffuse = Rgb(250, 210, 40);
	return Model("stinger", {s, band});
}

// ---- night ----

KitModel FireflyGlow(ModelFile& file)
{
	KitMesh quad = MeshKit::Quad(60, 60);
	// A 60×60 quad textured with a radial glow from pale yellow-green to darker green.
	quad.texture = file.AddTexture(TextureKit::RadialGlow(64, RGBA{240, 255, 150}, RGBA{90, 160, 20}, 2), TexStore::Opaque, true);
	return Model("firefly glow", {quad});
}

KitModel GasCloud()
{
	KitMesh cloud;
	// The fixed seed 12 makes every GasCloud identical, including the copies in the night and
	// ant-hill files.
	MeshKit::Rng rng(12);
	for (int i = 0; i < 9; i++) {
		KitMesh puff = Sphere(rng.Range(60, 95), 12, 8);
		MeshKit::Transform(puff, Xform::Translate(rng.Range(-80, 80), rng.Range(-60, 60), rng.Range(-80, 80)));
		if (cloud.points.empty())
			cloud = puff;
		else
			MeshKit::Merge(cloud, puff);
	}
	cloud.diffuse = Rgb(120, 200, 60);
	return Model("gas cloud", {cloud});
}

KitModel BigFirecracker()
{
	// A rocket crate: 333 tall, 534 wide, with rockets sticking out.
	KitMesh crate = Box({-200, 0, -150}, {200, 180, 150});
	crate.diffuse = Rgb(150, 100, 60);
	KitMesh rockets;
	for (int i = 0; i < 5; i++) {
		float x = -200.0f + i * 100;
		KitMesh r = Cylinder(32, 230, 10, true);
		// Rocket i leans (i - 2) · 0.12 radians, so the five fan out from the middle one. Its nose
		// cone shifts x by -(i - 2) · 27 to follow the lean; for i = 4 that is 0.24 radians and
		// -54.
		MeshKit::Transform(r, Xform::RotateZ((i - 2) * 0.12f).Then(Xform::Translate(x, 100, 0)));
		MeshKit::Merge(r, Moved(Cone(36, 60, 10), Xform::RotateZ((i - 2) * 0.12f).Then(Xform::Translate(x - (i - 2) * 27.0f, 328, 0))));
		if (rockets.points.empty())
			rockets = r;
		else
			MeshKit::Merge(rockets, r);
	}
	rockets.diffuse = Rgb(220, 40, 40);
	KitMesh label = Box({-120, 60, -152}, {120, 120, -150});
	label.diffuse = Rgb(250, 220, 60);
	return Model("big firecracker", {crate, rockets, label});
}

KitModel SmallFirecracker()
{
	KitMesh caps = Cylinder(42, 15, 12, true);
	// The caps take the opposite quarter turn from the body at x -100. With the body 200 long and
	// each cap 15, the caps close the ends at -115..-100 and 100..115.
	MeshKit::Transform(caps, Xform::RotateZ(kPi / 2).Then(Xform::Translate(-100, 40, 0)));
	MeshKit::Merge(caps, Moved(Cylinder(42, 15, 12, true), Xform::RotateZ(kPi / 2).Then(Xform::Translate(115, 40, 0))));
	caps.diffuse = Rgb(250, 220, 60);
	KitMesh body = Cylinder(40, 200, 12, true);
	MeshKit::Transform(body, Xform::RotateZ(-kPi / 2).Then(Xform::Translate(-100, 40, 0)));
	body.diffuse = Rgb(220, 40, 40);
	KitMesh fuse = Capsule({0, 80, 0}, {10, 100, 20}, 4, 5);
	fuse.diffuse = Rgb(240, 230, 200);
	return Model("small firecracker", {body, caps, fuse});
}

KitModel NightGrass(uint32_t seed)
{
	// Uses the same clump size as the forest grass, with a dark teal gradient for night.
	KitMesh clump = GrassClump(6500, 480, 12, seed);
	MeshKit::PaintGradientY(clump, Rgb(15, 35, 40), Rgb(60, 110, 110));
	BakeLightOnColors(clump, 0.7f);
	return Model("night grass", {clump});
}

KitModel GroundGlow(ModelFile& file)
{
	KitMesh disc = MeshKit::Disc(60, 20);
	// A flat disc of radius 60 with a warm radial glow.
	disc.texture = file.AddTexture(TextureKit::RadialGlow(64, RGBA{255, 240, 160}, RGBA{120, 80, 20}, 1.5f), TexStore::Opaque, true);
	return Model("glow", {disc});
}

// ---- ant hill ----

KitModel ValveBase(ModelFile& file)
{
	int metal = file.AddTexture(TextureKit::Metal(64, 30, RGBA{140, 150, 160}));
	KitMesh pipe = Cylinder(70, 330, 14, true);
	MeshKit::MapCylindrical(pipe, 1.0f / 200);
	pipe.texture = metal;
	KitMesh flange = Cylinder(120, 40, 16, true);
	// The lower flange (radius 120) sits at the base and the upper one (radius 100) at y 300. The
	// bolts below sit on the lower flange's top at y 40.
	MeshKit::Merge(flange, Moved(Cylinder(100, 40, 16, true), Xform::Translate(0, 300, 0)));
	flange.diffuse = Rgb(110, 110, 120);
	KitMesh bolts;
	for (int i = 0; i < 8; i++) {
		KitMesh b = Cylinder(9, 12, 6, true);
		// Eight bolts at radius 100, 45° apart.
		MeshKit::Transform(b, Xform::Translate(100 * std::cos(kPi / 4 * i), 40, 100 * std::sin(kPi / 4 * i)));
		if (bolts.points.empty())
			bolts = b;
		else
			MeshKit::Merge(bolts, b);
	}
	bolts.diffuse = Rgb(200, 190, 80);
	KitMesh stem = Cylinder(14, 80, 8, true);
	MeshKit::Transform(stem, Xform::Translate(0, 330, 0));
	stem.diffuse = Rgb(180, 180, 190);
	return Model("valve base", {pipe, flange, bolts, stem});
}

KitModel ValveHandle()
{
	KitMesh wheel = MeshKit::Torus(110, 14, 24, 8);
	for (int i = 0; i < 5; i++) {
		float a = 2 * kPi * i / 5;
		// Five spokes at 72° steps. The hub is shifted down 15 of its 30 length, so it is centred
		// on the wheel plane.
		MeshKit::Merge(wheel, Rod({0, 0, 0}, {110 * std::cos(a), 0, 110 * std::sin(a)}, 10, 6));
	}
	MeshKit::Merge(wheel, Moved(Cylinder(26, 30, 10, true), Xform::Translate(0, -15, 0)));
	wheel.diffuse = Rgb(210, 40, 40);
	return Model("valve handle", {wheel});
}

KitModel LeakyPipe(ModelFile& file, bool horizontal)
{
	// The two orientations use different texture seeds (32 and 33), so each adds its own metal
	// texture.
	int metal = file.AddTexture(TextureKit::Metal(64, horizontal ? 33 : 32, RGBA{120, 130, 120}));
	KitMesh pipe, joints, crack;
	if (!horizontal) {
		pipe = Cylinder(45, 300, 14, false);
		joints = Cylinder(52, 24, 14, true);
		// The joints sit at y 0 and 276, so the top joint ends flush at the pipe's 300 top. The
		// crack spans z -47 to -43, on the -z surface of the radius-45 pipe.
		MeshKit::Merge(joints, Moved(Cylinder(52, 24, 14, true), Xform::Translate(0, 276, 0)));
		crack = Box({-8, 120, -47}, {8, 190, -43});
	} else {
		pipe = Cylinder(180, 2000, 18, false);
		// Moving down 1000 before the quarter turn centres the 2000-long pipe on the origin, so it
		// lies along x from -1000 to 1000, then rises to y 400.
		MeshKit::Transform(pipe, Xform::Translate(0, -1000, 0).Then(Xform::RotateZ(kPi / 2)).Then(Xform::Translate(0, 400, 0)));
		joints = Cylinder(200, 60, 18, true);
		MeshKit::Transform(joints, Xform::Translate(0, -30, 0).Then(Xform::RotateZ(kPi / 2)).Then(Xform::Translate(-600, 400, 0)));
		MeshKit::Merge(joints, Moved(Moved(Cylinder(200, 60, 18, true), Xform::Translate(0, -30, 0).Then(Xform::RotateZ(kPi / 2))), Xform::Translate(600, 400, 0)));
		// Support blocks reach y 230, overlapping the pipe's underside at 400 - 180 = 220. The
		// crack at y 575-582 straddles its top at 580.
		for (float x : {-600.0f, 600.0f}) MeshKit::Merge(joints, Box({x - 40, 0, -60}, {x + 40, 230, 60}));
		crack = Box({-60, 575, -20}, {60, 582, 20});
	}
	MeshKit::MapCylindrical(pipe, 1.0f / 200);
	pipe.texture = metal;
	joints.diffuse = Rgb(90, 95, 90);
	crack.diffuse = Rgb(20, 20, 20);
	return Model(horizontal ? "horizontal leaky pipe" : "vertical leaky pipe", {pipe, joints, crack});
}

KitModel KingPipe(ModelFile& file)
{
	KitMesh pipe = Cylinder(26, 190, 12, false);
	MeshKit::MapCylindrical(pipe, 1.0f / 100);
	pipe.texture = file.AddTexture(TextureKit::Metal(64, 34, RGBA{180, 140, 90}));
	KitMesh nozzle = MeshKit::Frustum(28, 40, 35, 12, true);
	MeshKit::Transform(nozzle, Xform::Translate(0, 190, 0));
	nozzle.diffuse = Rgb(200, 160, 60);
	KitMesh base = Cylinder(30, 20, 12, true);
	base.diffuse = Rgb(90, 90, 95);
	return Model("king water pipe", {pipe, nozzle, base});
}

KitModel BurningStaff()
{
	KitMesh staff = Capsule({0, 0, 0}, {0, 330, 0}, 9, 8);
	staff.diffuse = Rgb(200, 90, 30);
	KitMesh flame = Cone(30, 70, 10);
	MeshKit::Transform(flame, Xform::Translate(0, 310, 0));
	// The gradient is painted after the sphere is merged, so the cone and the ball share one
	// colour ramp.
	MeshKit::Merge(flame, Moved(Sphere(26, 10, 8), Xform::Translate(0, 330, 0)));
	MeshKit::PaintGradientY(flame, Rgb(255, 240, 120), Rgb(255, 80, 10));
	KitMesh skull = Sphere(16, 10, 8);
	// The skull is squashed to 0.9 height before it moves to y 295.
	MeshKit::Transform(skull, Xform::Scale(1, 0.9f, 1).Then(Xform::Translate(0, 295, 0)));
	skull.diffuse = Rgb(240, 220, 180);
	return Model("burning staff", {staff, flame, skull});
}
}  // namespace

// Each block fills one ModelFile and writes it; models keep the order of their Add calls.
void LevelModels_Generate(Output& out)
{
	{
		ModelFile f;
		f.name = "Lawn_Models1.3dmf";
		f.Add(Cyclorama(f, RGBA{70, 130, 230}, RGBA{190, 220, 250}, false, true, 400));
		// The cyclorama added its sky first as texture 0, so these planks become texture 1, which
		// the hard-coded index below depends on.
		f.AddTexture(TextureKit::Wood(64, 401, false));  // texture 1: door planks
		for (int k = 0; k < 5; k++) {
			KitModel door = Door(k, false);
			door.meshes[0].texture = 1;
			f.Add(door);
		}
		for (int k = 0; k < 5; k++) f.Add(KeyModel(k));
		f.Add(Faucet());
		out.WriteModelFile("Models/Lawn_Models1.3dmf", f);
	}
	{
		ModelFile f;
		f.name = "Pond_Models.3dmf";
		f.Add(CatTail());
		f.Add(DuckWeed());
		f.Add(LilyFlower());
		f.Add(LilyPad(f));
		f.Add(PondGrass(70, Rgb(100, 170, 70), 9));
		f.Add(PondGrass(71, Rgb(130, 180, 60), 7));
		f.Add(PondGrass(72, Rgb(90, 150, 90), 11));
		f.Add(Reed(88, 73));
		f.Add(Reed(225, 74));
		f.Add(Money());
		f.Add(Dock(f));
		f.Add(NoMoneySign(f));
		out.WriteModelFile("Models/Pond_Models.3dmf", f);
	}
	{
		ModelFile f;
		f.name = "Forest_Models.3dmf";
		f.Add(Cyclorama(f, RGBA{90, 140, 200}, RGBA{200, 220, 200}, false, true, 410));
		f.Add(Tree(f));
		KitModel grass = Model("forest grass", {GrassClump(6500, 480, 14, 411)});
		MeshKit::PaintGradientY(grass.meshes[0], Rgb(30, 70, 25), Rgb(100, 160, 60));
		BakeLightOnColors(grass.meshes[0], 0.7f);
		f.Add(grass);
		f.Add(SpiderThread());  // also forest grass variant 1; maps use grass variant 0 only
		f.Add(WebBall());
		f.Add(WebTrap());
		f.Add(Stump(f));
		f.Add(BeeNest(f));
		f.Add(Thorn(false));
		f.Add(Thorn(true));
		f.Add(ForestRock(f, 83, 412));
		f.Add(ForestRock(f, 233, 413));
		f.Add(WoodPost(f));
		out.WriteModelFile("Models/Forest_Models.3dmf", f);
	}
	{
		ModelFile f;
		f.name = "BeeHive_Models.3dmf";
		// Both textures are added before any model so the platforms, hive doors and honey tubes
		// can share their indices.
		int comb = f.AddTexture(TextureKit::Honeycomb(128, 420, 8));
		int honey = f.AddTexture(TextureKit::Water(64, 421, RGBA{210, 130, 10}, RGBA{255, 210, 80}));
		f.Add(HoneyPlatform(comb, Rgb(230, 190, 150), true));
		f.Add(HoneyPlatform(comb, Rgb(255, 230, 190), false));
		f.Add(HoneyPlatform(comb, Rgb(255, 245, 220), false));
		f.Add(HiveFirecracker());
		for (int v = 0; v < 5; v++) f.Add(DetonatorBase(f, v));
		f.Add(Plunger());
		for (int v = 0; v < 5; v++) f.Add(HiveDoor(comb, v, false));
		for (int v = 0; v < 5; v++) f.Add(HiveDoor(comb, v, true));
		f.Add(HoneyTube(honey, 133));
		f.Add(HoneyTube(honey, 100));
		f.Add(HoneyTube(honey, 166));
		f.Add(HoneyPot());
		f.Add(QueenEgg());
		f.Add(FloorSpike());
		f.Add(Stinger());
		out.WriteModelFile("Models/BeeHive_Models.3dmf", f);
	}
	{
		ModelFile f;
		f.name = "Night_Models.3dmf";
		f.Add(Cyclorama(f, RGBA{5, 5, 25}, RGBA{30, 35, 80}, true, false, 430));
		f.Add(FireflyGlow(f));
		KitModel r0 = ForestRock(f, 83, 431), r1 = ForestRock(f, 233, 432);
		// Both night rocks have their per-vertex moss and white colours scaled toward blue.
		for (KitModel* r : {&r0, &r1})
			for (Color& c : r->meshes[0].colors) c = {c.r * 0.6f, c.g * 0.65f, c.b * 0.85f};
		f.Add(r0);
		f.Add(r1);
		f.Add(SpiderThread());
		f.Add(WebBall());
		f.Add(WebTrap());
		f.Add(BigFirecracker());
		f.Add(SmallFirecracker());
		f.Add(NightGrass(433));
		f.Add(NightGrass(434));
		f.Add(GroundGlow(f));
		f.Add(GasCloud());
		f.AddTexture(TextureKit::Wood(64, 435, false));
		// The planks index is read as the last texture just added, so it stays correct whatever
		// the models above added.
		int planks = static_cast<int>(f.textures.size() - 1);
		for (int k = 0; k < 5; k++) {
			KitModel door = Door(k, true);
			door.meshes[0].texture = planks;
			f.Add(door);
		}
		for (int k = 0; k < 5; k++) f.Add(KeyModel(k));
		out.WriteModelFile("Models/Night_Models.3dmf", f);
	}
	{
		ModelFile f;
		f.name = "AntHill_Models.3dmf";
		f.Add(ValveBase(f));
		f.Add(ValveHandle());
		f.Add(GasCloud());
		f.Add(LeakyPipe(f, false));
		f.Add(LeakyPipe(f, true));
		f.Add(KingPipe(f));
		f.Add(BurningStaff());
		out.WriteModelFile("Models/AntHill_Models.3dmf", f);
	}
}

}  // namespace Content
