// Screen model files: logo, title letters, main-menu icons, bonus-screen objects, level-intro pieces, high-score
// table and the win/lose thrones. Type numbers come from ScreenModelTypes.h.
#include <algorithm>
#include <cmath>

#include "Content.h"
#include "ScreenModelTypes.h"

namespace Content {

namespace {
using namespace ScreenModelTypes;
using MeshKit::Box;
using MeshKit::Capsule;
using MeshKit::Cone;
using MeshKit::Cylinder;
using MeshKit::Ellipsoid;
using MeshKit::Rod;
using MeshKit::Sphere;
// Rotations below use fractions of it: kPi / 2 is a quarter turn, kPi a half turn.
constexpr float kPi = 3.14159265358979f;

// Screen cameras look along -z: models built with their fronts toward -z are turned to face the camera.
KitModel FacingCamera(KitModel m)
{
	// A half turn about y maps (x, y, z) to (-x, y, -z), so a point at z = -20 ends at z = +20.
	// Being a rotation rather than a mirror, it leaves text and arrows reading the right way from
	// the camera.
	for (KitMesh& mesh : m.meshes) MeshKit::Transform(mesh, Xform::RotateY(kPi));
	return m;
}

// Takes the mesh by value, so callers can paint a temporary inline; only the flat colour changes.
KitMesh Painted(KitMesh m, Color c)
{
	m.diffuse = c;
	return m;
}

// The rim behind a letter is the same glyph with heavier strokes, a little behind and shifted down and to the
// right by less than it is heavier: every side face of the rim then lies outside the letter's side faces,
// never in one plane with them, whatever the strokes' directions. (Strokes are height / 6 * 0.9 wide.)
constexpr float kRimWeight = 1.55f;
constexpr float kRimShiftX = 0.0167f;   // of the height; the shift stays below (kRimWeight - 1) * 0.45 / 6 * cos 18°
constexpr float kRimShiftY = -0.0183f;

// A letter or digit as a model: the glyph centred on x, standing on y = 0, with a darker rim behind it.
KitModel LetterModel(char c, float height, Color face, Color back)
{
	// The face is 0.22 h deep. The rim is 0.1 h deep, with heavier strokes, and pushed back 0.14
	// h; for h = 120 these are 26.4, 12 and 16.8. Both are centred by the face's width w, so the
	// rim's sideways offset comes only from kRimShiftX.
	KitMesh front = Glyph3D(c, height, height * 0.22f);
	float w = Glyph3DWidth(c, height);
	MeshKit::Transform(front, Xform::Translate(-w / 2, 0, 0));
	front.diffuse = face;
	KitMesh shadow = Glyph3D(c, height, height * 0.1f, kRimWeight);
	MeshKit::Transform(shadow, Xform::Translate(-w / 2 + height * kRimShiftX, height * kRimShiftY, -height * 0.14f));
	shadow.diffuse = back;
	return Model(std::string("letter ") + c, {front, shadow});
}

// No centring happens here: the word keeps Word3D's own placement. The rim is offset from it by
// the same fractions as a letter's rim, with depth 0.2 h for the face against 0.1 h for the rim,
// which is pushed back 0.13 h.
KitModel WordModel(const std::string& word, float height, Color face, Color back)
{
	KitMesh front = Word3D(word, height, height * 0.2f);
	front.diffuse = face;
	KitMesh shadow = Word3D(word, height, height * 0.1f, 0.25f, kRimWeight);
	MeshKit::Transform(shadow, Xform::Translate(height * kRimShiftX, height * kRimShiftY, -height * 0.13f));
	shadow.diffuse = back;
	return Model(word, {front, shadow});
}

// ---- logo ----

KitModel ZefrinEmblem()
{
	KitMesh ring = MeshKit::Torus(90, 14, 40, 10);
	MeshKit::Transform(ring, Xform::RotateX(kPi / 2));
	ring.diffuse = Rgb(60, 170, 230);
	KitMesh bolt = MeshKit::Extrude({{-40, 70}, {35, 70}, {-10, 5}, {40, 5}, {-35, -75}, {0, -15}, {-45, -15}}, 22);
	bolt.diffuse = Rgb(255, 220, 60);
	// The disc, 8 thick, is turned like the ring and set 22 behind, the same distance as the
	// bolt's extrusion depth.
	KitMesh disc = MeshKit::Cylinder(78, 8, 40, true);
	MeshKit::Transform(disc, Xform::RotateX(kPi / 2).Then(Xform::Translate(0, 0, -22)));
	disc.diffuse = Rgb(30, 40, 80);
	return Model("logo emblem", {ring, bolt, disc});
}

// ---- title ----

KitModel TitleSlope(ModelFile& file)
{
	// Height is a steady rise of 300 across u plus a ripple of at most ±30. For example, u = 1, v
	// = 0 gives 150 + 30 sin 9 ≈ 162.
	KitMesh hill = MeshKit::Grid(1400, 500, 20, 8, [](float u, float v, const void*) {
		return (u - 0.5f) * 300 + 30 * std::sin(u * 9) * std::cos(v * 5);
	}, nullptr);
	// With 1/200 scaling the grass repeats every 200 units, seven times across the 1400-wide hill.
	MeshKit::MapPlanarXZ(hill, 1.0f / 200, 1.0f / 200);
	hill.texture = file.AddTexture(TextureKit::Grass(64, 600));
	KitMesh tufts = GrassClump(90, 600, 40, 601);
	MeshKit::Transform(tufts, Xform::Translate(0, 0, 120));
	// Tufts follow the slope.
	for (Vec3& p : tufts.points) p.y += (p.x / 1400) * 300;
	MeshKit::PaintGradientY(tufts, Rgb(40, 110, 30), Rgb(140, 210, 80));
	return Model("title slope", {hill, tufts});
}

// ---- main menu icons (about 50 units) ----

KitModel HelpIcon()
{
	KitMesh q = Glyph3D('?', 50, 12);
	// Lowering by 25, half the glyph's height, puts its middle on y = 0. This icon and
	// SettingsIcon are stored without FacingCamera, so they are built facing +z, with the bubble
	// behind.
	MeshKit::Transform(q, Xform::Translate(-16.7f, -25, 0));
	q.diffuse = Rgb(250, 220, 60);
	KitMesh bubble = Cylinder(34, 6, 28, true);
	MeshKit::Transform(bubble, Xform::RotateX(kPi / 2).Then(Xform::Translate(0, 0, -15)));
	bubble.diffuse = Rgb(60, 120, 220);
	return Model("help icon", {q, bubble});
}

KitModel MenuBackdrop(ModelFile& file)
{
	// An eight-point leaf outline, 280 wide and 350 tall, extruded 6 deep.
	KitMesh leaf = MeshKit::Extrude({{0, -170}, {110, -90}, {140, 20}, {90, 130}, {0, 180}, {-90, 130}, {-140, 20}, {-110, -90}}, 6);
	MeshKit::MapPlanarXY(leaf, 1.0f / 340, 1.0f / 360);
	// The planar map centres UVs on 0, and adding 0.5 moves them into the texture. x from -140 to
	// 140 gives u from about 0.09 to 0.91, and y from -170 to 180 gives v from about 0.03 to 1.0.
	for (Vec2& uv : leaf.uvs) {
		uv.u += 0.5f;
		uv.v += 0.5f;
	}
	leaf.texture = file.AddTexture(TextureKit::Leaf(128, 610, RGBA{70, 150, 60}));
	// The menu stands the leaf 40 behind the icons' plane, so that no icon (about 30 deep) cuts into it.
	KitMesh stem = Capsule({0, -170, 0}, {0, -230, 0}, 8, 6);
	stem.diffuse = Rgb(90, 140, 50);
	return Model("menu backdrop", {leaf, stem});
}

KitModel TrophyIcon()
{
	// The profile runs from the foot at y = -28 to the rim at y = 30 and closes at radius 0 at
	// both ends.
	KitMesh cup = MeshKit::Lathe({{0, -28}, {18, -28}, {18, -24}, {6, -20}, {4, -5}, {10, 0}, {22, 12}, {24, 30}, {0, 30}}, 18);
	cup.diffuse = Rgb(250, 200, 40);
	KitMesh handles = MeshKit::Torus(10, 2.5f, 14, 6);
	MeshKit::Transform(handles, Xform::RotateX(kPi / 2).Then(Xform::Translate(-24, 15, 0)));
	// The second handle gets the same quarter turn and then the move to the other side, through
	// two nested Moved calls.
	MeshKit::Merge(handles, Moved(Moved(MeshKit::Torus(10, 2.5f, 14, 6), Xform::RotateX(kPi / 2)), Xform::Translate(24, 15, 0)));
	handles.diffuse = Rgb(230, 180, 30);
	KitMesh star = Star(8, 4, 5);
	// z = -20 is the front before the icon is turned, so the star ends 20 toward the camera.
	MeshKit::Transform(star, Xform::Translate(0, 12, -20));
	star.diffuse = Rgb(255, 255, 255);
	return Model("high scores icon", {cup, handles, star});
}

KitModel NewGameIcon()
{
	// A rolled-up hero ball with a "go" arrow.
	KitMesh ball = Sphere(26, 16, 10);
	ball.colors.resize(ball.points.size());
	for (size_t i = 0; i < ball.points.size(); i++) {
		// sin(0.35 x) passes 0.6 in stripes along x that repeat every 2π / 0.35 ≈ 18 units. x =
		// 4.5 gives about 1.0 and the dark colour; x = 0 gives 0 and the light one.
		float band = std::sin(ball.points[i].x * 0.35f);
		ball.colors[i] = band > 0.6f ? Rgb(60, 80, 140) : Rgb(110, 140, 210);
	}
	KitMesh arrow = MeshKit::Extrude({{-12, -10}, {6, -10}, {6, -20}, {26, 0}, {6, 20}, {6, 10}, {-12, 10}}, 8);
	// Built pointing to -x: the icon is turned to face the camera, after which it points to +x.
	MeshKit::Transform(arrow, Xform::Scale(-1, 1, 1).Then(Xform::Translate(-14, -30, -20)));
	arrow.diffuse = Rgb(60, 220, 80);
	return Model("new game icon", {ball, arrow});
}

KitModel QuitIcon()
{
	// The door is 8 deep. The frame is wider and spans z 2 to 6, behind the door's front at -4.
	// The cross at z -8 stands in front and ends toward the camera after the turn.
	KitMesh door = Box({-18, -30, -4}, {18, 30, 4});
	door.diffuse = Rgb(150, 100, 60);
	KitMesh frame = Box({-22, -32, 2}, {22, 34, 6});
	frame.diffuse = Rgb(90, 60, 35);
	KitMesh x = Capsule({-22, -22, -8}, {22, 22, -8}, 5, 8);
	MeshKit::Merge(x, Capsule({-22, 22, -8}, {22, -22, -8}, 5, 8));
	x.diffuse = Rgb(230, 40, 40);
	return Model("quit icon", {door, frame, x});
}

KitModel RestoreIcon()
{
	// A floppy disk.
	KitMesh body = Box({-28, -28, -4}, {28, 28, 4});
	body.diffuse = Rgb(60, 70, 90);
	KitMesh shutter = Box({-14, 12, -5}, {14, 27.5f, -3});   // below the disk's top edge: no shared top face
	shutter.diffuse = Rgb(200, 200, 210);
	// The shutter (y 12 to 27.5) and label (y -24 to 4) do not overlap, and both reach 1 in front
	// of the body's face at z -4.
	KitMesh label = Box({-20, -24, -5}, {20, 4, -3});
	label.diffuse = Rgb(245, 240, 220);
	KitMesh arrow = MeshKit::Extrude({{-6, 0}, {6, 0}, {6, 12}, {14, 12}, {0, 26}, {-14, 12}, {-6, 12}}, 6);
	// The half turn about z points the outline down: its tip at (0, 26) goes to (0, -26), and
	// after the move to y = -20, 9 in front of the body.
	MeshKit::Transform(arrow, Xform::RotateZ(kPi).Then(Xform::Translate(0, 6, -9)));
	arrow.diffuse = Rgb(60, 200, 80);
	return Model("restore icon", {body, shutter, label, arrow});
}

KitModel SettingsIcon()
{
	KitMesh gear = Gear(30, 10, 10);
	gear.diffuse = Rgb(180, 185, 200);
	// The red cap stands out of the gear's own hub (14 deep) on both sides: caps in one plane would flicker.
	KitMesh hub = Cylinder(8, 18, 12, true);
	// The quarter turn lays the 18-long cylinder along z, and moving it back 9 centres it on z =
	// 0, 2 beyond each face of the 14-deep hub.
	MeshKit::Transform(hub, Xform::RotateX(kPi / 2).Then(Xform::Translate(0, 0, -9)));
	hub.diffuse = Rgb(220, 60, 50);
	return Model("settings icon", {gear, hub});
}

// ---- bonus screen ----

KitModel SaveSlotIcon(bool used)
{
	KitMesh folder = Box({-30, -22, -5}, {30, 22, 5});
	// Used and empty slots differ only in folder colour and the bug; the tab takes the folder's
	// colour.
	folder.diffuse = used ? Rgb(250, 200, 70) : Rgb(170, 170, 175);
	KitMesh tab = Box({-30, 22, -5}, {-6, 28, 5});
	tab.diffuse = folder.diffuse;
	std::vector<KitMesh> meshes = {folder, tab};
	if (used) {
		KitMesh bug = BugBody(30, Rgb(110, 140, 210), Rgb(60, 80, 140));
		// A quarter turn about x, then 8 toward the front as built, which is toward the camera
		// after the caller's turn.
		MeshKit::Transform(bug, Xform::RotateX(-kPi / 2).Then(Xform::Translate(0, -2, -8)));
		meshes.push_back(bug);
	}
	return Model(used ? "save slot (used)" : "save slot (empty)", meshes);
}

KitModel LadyBugBadge()
{
	KitMesh bug = BugBody(50, Rgb(220, 30, 30), Rgb(25, 25, 25));
	KitMesh head = Sphere(10, 10, 8);
	// The badge is stored without FacingCamera, so the head's z -26 is not turned.
	MeshKit::Transform(head, Xform::Translate(0, 8, -26));
	head.diffuse = Rgb(25, 25, 25);
	return Model("lady bug badge", {bug, head});
}

KitModel ScorePlaque(ModelFile& file)
{
	// The board is 320 × 60 × 12, with the wood box-projected once per 320 units. The gold rim is
	// 8 larger on each side and sits behind, from z -8 to 0, so only its border shows.
	KitMesh board = Box({-160, -30, -6}, {160, 30, 6});
	MeshKit::MapBoxProjection(board, 1.0f / 320);
	board.texture = file.AddTexture(TextureKit::Wood(64, 620, false));
	KitMesh rim = Box({-168, -36, -8}, {168, 36, 0});
	rim.diffuse = Rgb(250, 210, 60);
	return Model("score plaque", {board, rim});
}

KitModel ArrowPointer()
{
	// Points to +x, tip at x = 24; stored unturned.
	KitMesh arrow = MeshKit::Extrude({{-20, -8}, {4, -8}, {4, -18}, {24, 0}, {4, 18}, {4, 8}, {-20, 8}}, 8);
	arrow.diffuse = Rgb(250, 220, 60);
	return Model("arrow", {arrow});
}

KitModel Sunburst()
{
	// The decoration turns slowly behind menus at scale 30: rays around a disc, 20 across.
	KitMesh rays;
	// At radius 3, neighbouring ray centres are 2π·3 / 16 ≈ 1.18 apart, while each ray is 0.84
	// wide there.
	for (int i = 0; i < 16; i++) {
		// Rays start under the disc, where they are already clear of each other.
		KitMesh r = MeshKit::Extrude({{3, -0.42f}, {10, 0}, {3, 0.42f}}, 0.2f);
		MeshKit::Transform(r, Xform::RotateZ(2 * kPi * i / 16));
		if (rays.points.empty())
			rays = r;
		else
			MeshKit::Merge(rays, r);
	}
	rays.colors.resize(rays.points.size());
	for (size_t i = 0; i < rays.points.size(); i++) {
		// d is the distance from the centre over the ray length of 10. A tip (d = 1) gets (0.35,
		// 0.65, 0.3) and a base (d ≈ 0.3) about (0.49, 0.79, 0.3), so the rays lighten inward.
		float d = std::sqrt(rays.points[i].x * rays.points[i].x + rays.points[i].y * rays.points[i].y) / 10;
		rays.colors[i] = {0.35f + 0.2f * (1 - d), 0.65f + 0.2f * (1 - d), 0.3f};
	}
	KitMesh disc = Cylinder(3, 0.3f, 24, true);
	MeshKit::Transform(disc, Xform::RotateX(kPi / 2).Then(Xform::Translate(0, 0, -0.2f)));
	disc.diffuse = Rgb(250, 220, 90);
	return Model("sunburst", {rays, disc});
}

KitModel BigIcon(KitModel m, float size)
{
	// Only the high-score trophy uses this, with 120, before it is turned toward the camera.
	MeshKit::FitExtent(m, 1, size);
	return m;
}

KitModel SaveIcon()
{
	// Mesh 3 is the arrow in RestoreIcon's order (body, shutter, label, arrow). It is replaced
	// after this turn, and the caller turns the whole model once more, so the new arrow is turned
	// only once. It ends 9 in front, facing the camera, with its tip at y = -16.
	KitModel disk = FacingCamera(RestoreIcon());
	// Replace the arrow with a downward "store" arrow.
	disk.meshes[3] = MeshKit::Extrude({{-6, 0}, {6, 0}, {6, 12}, {14, 12}, {0, 26}, {-14, 12}, {-6, 12}}, 6);
	MeshKit::Transform(disk.meshes[3], Xform::RotateZ(kPi).Then(Xform::Translate(0, 10, -9)));
	disk.meshes[3].diffuse = Rgb(60, 140, 250);
	disk.name = "save icon";
	return disk;
}

KitModel DontSaveIcon()
{
	KitModel disk = FacingCamera(RestoreIcon());
	// As in SaveIcon, mesh 3 is replaced after the first turn, so the red cross at z -10 ends at
	// +10 after the caller's turn.
	disk.meshes[3] = Capsule({-24, -24, -10}, {24, 24, -10}, 5, 8);
	MeshKit::Merge(disk.meshes[3], Capsule({-24, 24, -10}, {24, -24, -10}, 5, 8));
	disk.meshes[3].diffuse = Rgb(230, 70, 30);
	disk.name = "don't save icon";
	return disk;
}

// A game pad seen from the front: body with grips, two sticks, a d-pad, four face buttons, shoulder buttons
// and a start button, each its own mesh (GamepadMesh order). Controls sink a little into the body so that no
// face of theirs lies in the body's front plane.
KitModel Gamepad()
{
	constexpr float kFront = 12;  // the body's front face, z
	// One mesh per GamepadMesh entry, filled by enum index, so the mesh numbers follow the enum
	// order.
	std::vector<KitMesh> m(kPad_MeshCount);
	// The outline is 224 wide (x ±112) and 128 tall (y -78 to 50), extruded 24 deep, twice kFront.
	m[kPad_Body] = MeshKit::Extrude({{96, 30}, {82, 46}, {40, 50}, {-40, 50}, {-82, 46}, {-96, 30}, {-106, 0}, {-112, -38},
	                                 {-102, -66}, {-82, -78}, {-62, -70}, {-44, -44}, {-22, -34}, {22, -34}, {44, -44},
	                                 {62, -70}, {82, -78}, {102, -66}, {112, -38}, {106, 0}},
	                                2 * kFront);
	m[kPad_Body].diffuse = Rgb(70, 75, 95);

	auto stick = [&](float x, float y) {
		KitMesh shaft = Cylinder(8, 12, 12, true);
		// The shaft runs 12 from z 10, 2 inside the front, to 22. The cap, 6 long, runs from 21 to
		// 27, overlapping the shaft by 1. The ring is centred at z 27, on the cap's front face.
		MeshKit::Transform(shaft, Xform::RotateX(kPi / 2).Then(Xform::Translate(x, y, kFront - 2)));
		KitMesh cap = Cylinder(15, 6, 20, true);
		MeshKit::Transform(cap, Xform::RotateX(kPi / 2).Then(Xform::Translate(x, y, kFront + 9)));
		KitMesh ring = MeshKit::Torus(15, 2.5f, 20, 6);
		MeshKit::Transform(ring, Xform::RotateX(kPi / 2).Then(Xform::Translate(x, y, kFront + 15)));
		MeshKit::Merge(shaft, cap);
		MeshKit::Merge(shaft, ring);
		shaft.diffuse = Rgb(45, 45, 52);
		return shaft;
	};
	m[kPad_LeftStick] = stick(-62, 10);
	m[kPad_RightStick] = stick(30, -14);

	// The d-pad as one cross-shaped outline (two crossed bars would share their front faces).
	m[kPad_DPad] = MeshKit::Extrude({{6, -6}, {18, -6}, {18, 6}, {6, 6}, {6, 18}, {-6, 18}, {-6, 6}, {-18, 6}, {-18, -6},
	                                 {-6, -6}, {-6, -18}, {6, -18}},
	                                8);
	// Set 1 in front of the body's front plane, at x -30, y -14, the centre listed for kPad_DPad.
	MeshKit::Transform(m[kPad_DPad], Xform::Translate(-30, -14, kFront + 1));
	m[kPad_DPad].diffuse = Rgb(40, 40, 46);

	auto button = [&](float x, float y, Color c) {
		KitMesh b = Cylinder(8, 7, 16, true);
		// Each 7-long button starts 2 inside the body at z 10 and reaches z 17.
		MeshKit::Transform(b, Xform::RotateX(kPi / 2).Then(Xform::Translate(x, y, kFront - 2)));
		b.diffuse = c;
		return b;
	};
	m[kPad_ButtonA] = button(62, -8, Rgb(70, 200, 80));
	m[kPad_ButtonB] = button(78, 8, Rgb(230, 60, 50));
	m[kPad_ButtonX] = button(46, 8, Rgb(60, 120, 240));
	m[kPad_ButtonY] = button(62, 24, Rgb(250, 210, 50));

	// The shoulder bars cross the body's top edge (y 50 between x ±40), running from y 46 to 62
	// and lying within its depth at z -8 to 8.
	m[kPad_LeftShoulder] = Box({-92, 46, -8}, {-40, 62, 8});
	m[kPad_LeftShoulder].diffuse = Rgb(120, 125, 145);
	m[kPad_RightShoulder] = Box({40, 46, -8}, {92, 62, 8});
	m[kPad_RightShoulder].diffuse = Rgb(120, 125, 145);

	// The capsule's axis lies in the front plane at z 12, so with radius 3.5 it spans z 8.5 to
	// 15.5.
	m[kPad_Start] = Capsule({-6, 16, kFront}, {6, 16, kFront}, 3.5f, 10);
	m[kPad_Start].diffuse = Rgb(235, 235, 240);
	return Model("game pad", m);
}

// ---- level intro ----

KitModel IntroGround(ModelFile& file)
{
	// A bump field at most ±12 high over 1000 × 600; with 1/150 scaling the grass repeats every
	// 150 units.
	KitMesh ground = MeshKit::Grid(1000, 600, 16, 10, [](float u, float v, const void*) {
		return 12 * std::sin(u * 11) * std::sin(v * 7);
	}, nullptr);
	MeshKit::MapPlanarXZ(ground, 1.0f / 150, 1.0f / 150);
	ground.texture = file.AddTexture(TextureKit::Grass(64, 630));
	return Model("intro ground", {ground});
}

KitModel Backdrop(ModelFile& file, RGBA top, RGBA bottom, bool stars, bool trees, uint32_t seed)
{
	Image img = TextureKit::VerticalGradient(128, 128, top, bottom);
	// Stars and then trees draw from this one seeded generator, so their positions depend on that
	// order and on the seed, and the same seed always gives the same image.
	MeshKit::Rng rng(seed);
	if (stars)
		for (int i = 0; i < 60; i++) img.Set(rng.Int(0, 127), rng.Int(0, 80), RGBA{255, 255, 230});
	// In each column the hills cover the rows from 96 + 10 · Fbm(...) to the bottom, in the bottom
	// colour shaded by 0.55.
	for (int x = 0; x < 128; x++) {
		float h = 96 + 10 * TextureKit::Fbm(x / 128.0f * 4, 0.5f, 4, 3, seed);
		for (int y = static_cast<int>(h); y < 128; y++) img.Set(x, y, TextureKit::Shade(bottom, 0.55f));
	}
	if (trees)
		for (int i = 0; i < 10; i++) {
			// Each tree is h rows tall, with half-width (h - y) / 4 on row y; h = 40 gives 10 down
			// to 0. Its last row is 107, 20 above the image's bottom row.
			int x = rng.Int(0, 127), h = rng.Int(30, 60);
			for (int y = 0; y < h; y++)
				for (int k = -(h - y) / 4; k <= (h - y) / 4; k++) img.Set(x + k, 128 - h + y - 20, RGBA{30, 80, 40});
		}
	KitMesh quad = MeshKit::Quad(600, 300);
	// Clamped on both axes, and made double-sided so it shows from either side.
	quad.texture = file.AddTexture(img, TexStore::Opaque, true);
	MeshKit::MakeDoubleSided(quad);
	return Model("backdrop", {quad});
}

KitModel SidePiece(int kind)
{
	// kind 0 is grass and 1 is rock; any other value gives the flower.
	if (kind == 0) {
		KitMesh clump = GrassClump(300, 60, 12, 640);
		MeshKit::PaintGradientY(clump, Rgb(40, 100, 30), Rgb(140, 210, 80));
		return Model("side grass", {clump});
	}
	if (kind == 1) {
		KitMesh rock = Rock(90, 0.7f, 641);
		rock.diffuse = Rgb(150, 145, 135);
		return Model("side rock", {rock});
	}
	KitMesh stem = Capsule({0, 0, 0}, {0, 260, 0}, 6, 6);
	stem.diffuse = Rgb(80, 150, 60);
	KitMesh bloom = Flower(60, 7, Rgb(250, 120, 170), Rgb(255, 220, 60));
	// The bloom is tipped 1 radian about x and placed at y 270, 10 past the stem's top, and 10
	// toward -z.
	MeshKit::Transform(bloom, Xform::RotateX(-1.0f).Then(Xform::Translate(0, 270, -10)));
	return Model("side flower", {stem, bloom});
}

// ---- high scores ----

KitModel ScoreTable(ModelFile& file)
{
	// A parchment board for the ten rows of names, 300 wide and 420 tall, facing +z.
	Image paper(128, 128);
	for (int y = 0; y < 128; y++)
		for (int x = 0; x < 128; x++) {
			// Each texel mixes the two parchment tones by fractal noise at six cycles across the
			// sheet.
			float n = TextureKit::Fbm(x / 128.0f * 6, y / 128.0f * 6, 6, 4, 650);
			paper.Set(x, y, TextureKit::Mix(RGBA{225, 205, 160}, RGBA{250, 240, 210}, n));
		}
	KitMesh board = MeshKit::Quad(300, 420);
	board.texture = file.AddTexture(paper);
	MeshKit::Transform(board, Xform::Translate(0, 0, -2));
	KitMesh rolls = Cylinder(14, 330, 16, true);
	// Translating by -165 first centres the 330-long cylinder on the origin, and the z quarter
	// turn lays it along x. It then sits at y = 215, just past the board's top edge at 210, so its
	// radius of 14 overlaps that edge. The second roll is the same at y = -215.
	MeshKit::Transform(rolls, Xform::Translate(0, -165, 0).Then(Xform::RotateZ(kPi / 2)).Then(Xform::Translate(0, 215, -2)));
	MeshKit::Merge(rolls, Moved(Moved(Cylinder(14, 330, 16, true), Xform::Translate(0, -165, 0).Then(Xform::RotateZ(kPi / 2))), Xform::Translate(0, -215, -2)));
	rolls.diffuse = Rgb(200, 170, 120);
	return Model("score table", {board, rolls});
}

KitModel Cursor()
{
	KitMesh bar = Box({-8, -2, -2}, {8, 2, 2});
	bar.diffuse = Rgb(250, 220, 60);
	KitMesh tip = MeshKit::Extrude({{-6, 0}, {6, 0}, {0, 8}}, 3);
	// The bar is 16 × 4 × 4. The triangle below it spans y -12 to -4, 2 under the bar.
	MeshKit::Transform(tip, Xform::Translate(0, -12, 0));
	tip.diffuse = Rgb(250, 220, 60);
	return Model("cursor", {bar, tip});
}

// ---- win / lose thrones ----

KitModel LoseThrone(ModelFile& file)
{
	// Meshes 0-4 the throne, mesh 5 the lava moat (UV-mapped, its texture scrolls).
	int rock = file.AddTexture(TextureKit::Stone(64, 660, RGBA{80, 60, 60}));
	// The rock texture is added once and shared by base and seat through its index.
	KitMesh base = Box({-220, 0, -160}, {220, 60, 160});
	MeshKit::MapBoxProjection(base, 1.0f / 150);
	base.texture = rock;
	KitMesh seat = Box({-110, 60, -90}, {110, 170, 90});
	MeshKit::MapBoxProjection(seat, 1.0f / 150);
	seat.texture = rock;
	// The back is 220 wide with three peaks, starting at y 170 (the seat's top) and z 70.
	KitMesh back = MeshKit::Extrude({{-110, 0}, {110, 0}, {110, 260}, {70, 230}, {40, 300}, {0, 250}, {-40, 300}, {-70, 230}, {-110, 260}}, 40);
	MeshKit::Transform(back, Xform::Translate(0, 170, 70));
	back.diffuse = Rgb(110, 40, 30);
	KitMesh arms = Box({-150, 60, -80}, {-110, 220, 80});
	MeshKit::Merge(arms, Box({110, 60, -80}, {150, 220, 80}));
	arms.diffuse = Rgb(90, 35, 25);
	KitMesh skulls;
	for (float x : {-130.0f, 130.0f}) {
		KitMesh s = Sphere(22, 12, 8);
		MeshKit::Transform(s, Xform::Translate(x, 240, -50));
		if (skulls.points.empty())
			skulls = s;
		else
			MeshKit::Merge(skulls, s);
	}
	skulls.diffuse = Rgb(235, 225, 200);
	// Major radius 330 rings the 440 × 320 base, and the 0.15 scale in y flattens it into a low
	// ring 5 above the ground.
	KitMesh lava = MeshKit::Torus(330, 60, 40, 8);
	MeshKit::Transform(lava, Xform::Scale(1, 0.15f, 1).Then(Xform::Translate(0, 5, 0)));
	MeshKit::MapPlanarXZ(lava, 1.0f / 200, 1.0f / 200);
	lava.texture = file.AddTexture(TextureKit::Lava(128, 661));
	// The list order fixes the mesh indices: the lava is sixth, index 5, the number
	// kLoseThroneLavaMesh holds.
	return Model("lose throne", {base, seat, back, arms, skulls, lava});
}

KitModel WinThrone(ModelFile& file)
{
	// 23 meshes of throne and garden, then mesh 23: the fountain water (UV-mapped, its texture scrolls).
	std::vector<KitMesh> m;
	// One marble texture index is shared by every marbled mesh. marbled takes the mesh by value,
	// maps it and returns it.
	int marble = file.AddTexture(TextureKit::Stone(64, 670, RGBA{235, 230, 220}));
	auto marbled = [&](KitMesh k) {
		MeshKit::MapBoxProjection(k, 1.0f / 150);
		k.texture = marble;
		return k;
	};
	// Each push sets the index in its trailing comment. The water is last, at 23, the number
	// kWinThroneWaterMesh holds, so inserting a mesh before it changes that index.
	m.push_back(marbled(Box({-260, 0, -200}, {260, 30, 200})));            // 0 lower step
	m.push_back(marbled(Box({-220, 30, -170}, {220, 60, 170})));           // 1 upper step
	m.push_back(marbled(Box({-110, 60, -90}, {110, 170, 90})));            // 2 seat
	m.push_back(Painted(Box({-105, 169, -85}, {105, 190, 85}), Rgb(200, 40, 60)));  // 3 cushion, sunk into the seat
	KitMesh back = MeshKit::Extrude({{-110, 0}, {110, 0}, {110, 220}, {60, 280}, {0, 300}, {-60, 280}, {-110, 220}}, 40);
	MeshKit::Transform(back, Xform::Translate(0, 170, 70));
	m.push_back(Painted(back, Rgb(250, 210, 70)));                          // 4 back
	m.push_back(Painted(Box({-150, 60, -80}, {-110, 220, 80}), Rgb(240, 200, 60)));  // 5 left arm
	m.push_back(Painted(Box({110, 60, -80}, {150, 220, 80}), Rgb(240, 200, 60)));    // 6 right arm
	for (int i = 0; i < 4; i++) {                                           // 7-10 pillars
		// i picks the corners: i < 2 is left and odd i is back (z 180), giving 0 (-240, -180), 1
		// (-240, 180), 2 (240, -180) and 3 (240, 180).
		float x = i < 2 ? -240.0f : 240.0f, z = (i & 1) ? 180.0f : -180.0f;
		KitMesh p = Cylinder(18, 300, 12, true);
		// Each pillar stands on the lower step's top at y 30 and is 300 tall, ending at 330. The
		// lantern of radius 24 centred at 345 overlaps it by 9.
		MeshKit::Transform(p, Xform::Translate(x, 30, z));
		m.push_back(marbled(p));
	}
	for (int i = 0; i < 4; i++) {                                           // 11-14 pillar lanterns
		float x = i < 2 ? -240.0f : 240.0f, z = (i & 1) ? 180.0f : -180.0f;
		KitMesh g = Sphere(24, 12, 8);
		MeshKit::Transform(g, Xform::Translate(x, 345, z));
		m.push_back(Painted(g, Rgb(255, 240, 150)));
	}
	const Color gemColors[3] = {Rgb(230, 40, 60), Rgb(60, 120, 240), Rgb(60, 210, 90)};
	for (int i = 0; i < 3; i++) {                                           // 15-17 gems on the back
		KitMesh g = MeshKit::Lathe({{0, -14}, {12, 0}, {0, 14}}, 6, false);
		// The gems sit at x -60, 0 and 60; the middle one at y 390, the side ones at 360.
		MeshKit::Transform(g, Xform::Translate(-60.0f + 60 * i, 390 - (i == 1 ? 0.0f : 30.0f), 48));
		m.push_back(Painted(g, gemColors[i]));
	}
	KitMesh crown = Star(40, 20, 5);                                         // 18 star on top
	MeshKit::Transform(crown, Xform::Translate(0, 510, 70));
	m.push_back(Painted(crown, Rgb(255, 230, 80)));
	for (int i = 0; i < 2; i++) {                                           // 19-20 flower pots
		KitMesh pot = Flower(40, 8, Rgb(250, 150, 200), Rgb(255, 220, 60));
		MeshKit::Transform(pot, Xform::Translate(i ? 200.0f : -200.0f, 40, -150));
		m.push_back(pot);
	}
	KitMesh carpet = Box({-70, 0, -380}, {70, 4, -200});                    // 21 carpet
	m.push_back(Painted(carpet, Rgb(190, 30, 50)));
	KitMesh basin = MeshKit::Torus(120, 22, 32, 8);                          // 22 fountain basin
	MeshKit::Transform(basin, Xform::Translate(0, 20, -290));
	m.push_back(marbled(basin));
	// Radius 110 keeps the water inside the basin ring of 120, and its texture repeats every 120
	// units.
	KitMesh water = MeshKit::Disc(110, 32);                                  // 23 fountain water, above the step
	MeshKit::Transform(water, Xform::Translate(0, 32, -290));
	MeshKit::MapPlanarXZ(water, 1.0f / 120, 1.0f / 120);
	water.texture = file.AddTexture(TextureKit::Water(64, 671, RGBA{40, 110, 200}, RGBA{150, 220, 255}));
	m.push_back(water);
	return Model("win throne", m);
}
}  // namespace

// Each file gets its own ModelFile. models is sized to the type count and filled by type number,
// so a model's stored index is its type. Textures are numbered in the order the builders add them
// to that file.
void ScreenModels_Generate(Output& out)
{
	{
		ModelFile f;
		f.models.resize(kZefrin_Count);
		f.models[kZefrin_Emblem] = ZefrinEmblem();
		f.models[kZefrin_Lettering] = WordModel("ZEFRIN", 70, Rgb(240, 240, 250), Rgb(60, 170, 230));
		out.WriteModelFile("Models/Zefrin.3dmf", f);
	}
	{
		ModelFile f;
		f.models.resize(kTitle_Count);
		const char* title = "VERDIL";
		const Color colors[6] = {Rgb(250, 200, 40), Rgb(90, 200, 80), Rgb(70, 150, 240), Rgb(240, 90, 60), Rgb(250, 200, 40), Rgb(170, 100, 230)};
		// The letters stand on the slope closer together than they are wide, so neighbours overlap: every second
		// letter stands further back, and no two neighbours have faces in one plane to flicker against each other.
		constexpr float kLetterStagger = 18;
		for (int i = 0; i < 6; i++) {
			KitModel letter = LetterModel(title[i], 120, colors[i], Rgb(40, 40, 60));
			// The odd letters (E, D, L) move 18 back.
			if (i % 2)
				for (KitMesh& mesh : letter.meshes) MeshKit::Transform(mesh, Xform::Translate(0, 0, -kLetterStagger));
			f.models[kTitle_LetterV + i] = letter;
		}
		// Built after the letters; its grass is the file's only texture, index 0.
		f.models[kTitle_Slope] = TitleSlope(f);
		out.WriteModelFile("Models/Title.3dmf", f);
	}
	{
		ModelFile f;
		f.models.resize(kMainMenu_Count);
		f.models[kMainMenu_Help] = HelpIcon();
		f.models[kMainMenu_Backdrop] = MenuBackdrop(f);
		f.models[kMainMenu_HighScores] = FacingCamera(TrophyIcon());
		f.models[kMainMenu_NewGame] = FacingCamera(NewGameIcon());
		f.models[kMainMenu_Quit] = FacingCamera(QuitIcon());
		f.models[kMainMenu_Restore] = FacingCamera(RestoreIcon());
		f.models[kMainMenu_Settings] = SettingsIcon();
		out.WriteModelFile("Models/MainMenu.3dmf", f);
	}
	{
		ModelFile f;
		f.models.resize(kBonus_Count);
		f.models[kBonus_Title] = WordModel("BONUS", 50, Rgb(250, 210, 60), Rgb(120, 60, 20));
		f.models[kBonus_SaveSlotEmpty] = FacingCamera(SaveSlotIcon(false));
		f.models[kBonus_SaveSlotUsed] = FacingCamera(SaveSlotIcon(true));
		f.models[kBonus_LadyBugBadge] = LadyBugBadge();
		f.models[kBonus_ScorePlaque] = ScorePlaque(f);
		f.models[kBonus_Arrow] = ArrowPointer();
		f.models[kBonus_DecoFlower] = Model("flower", {Flower(40, 8, Rgb(250, 240, 120), Rgb(250, 140, 40))});
		f.models[kBonus_DecoMushroom] = Model("mushroom", {Painted(MeshKit::Lathe({{0, 0}, {10, 0}, {8, 30}, {36, 32}, {30, 44}, {0, 50}}, 14), Rgb(220, 60, 50))});
		f.models[kBonus_DecoLeaf] = Model("leaf", {Painted(CloverLeaf(50), Rgb(80, 170, 60))});
		f.models[kBonus_DecoPebble] = Model("pebble", {Painted(Rock(25, 0.6f, 680), Rgb(160, 150, 140))});
		f.models[kBonus_Decoration] = Sunburst();
		f.models[kBonus_TotalTitle] = WordModel("TOTAL", 40, Rgb(250, 210, 60), Rgb(120, 60, 20));
		// The smaller word, with a blue plate 160 wide set behind it from z -12 to -6.
		KitModel total = WordModel("TOTAL", 24, Rgb(255, 255, 255), Rgb(60, 60, 120));
		KitMesh plate = Box({-80, -12, -12}, {80, 36, -6});
		plate.diffuse = Rgb(60, 120, 220);
		total.meshes.push_back(plate);
		total.name = "bonus total";
		f.models[kBonus_Total] = total;
		f.models[kBonus_Save] = FacingCamera(SaveIcon());
		f.models[kBonus_DontSave] = FacingCamera(DontSaveIcon());
		// Tally icons: big models shown at small scales (0.05 and 0.1).
		KitModel berries = Model("counter A", {Painted(Sphere(110, 14, 10), Rgb(70, 90, 220)),
		                                       Painted(Moved(Sphere(90, 12, 8), Xform::Translate(-110, -60, 30)), Rgb(80, 100, 230)),
		                                       Painted(Moved(Sphere(90, 12, 8), Xform::Translate(110, -60, 30)), Rgb(60, 80, 210))});
		f.models[kBonus_CounterA] = berries;
		KitModel clover;
		{
			KitMesh leaves;
			for (int i = 0; i < 4; i++) {
				// The leaves overlap at the middle: each lies a little above the one before.
				KitMesh leaf = CloverLeaf(150);
				// Leaf i is lifted 2i, then turned 45° + 90° i about y. The four leaves point
				// diagonally, and the last lies 6 above the first.
				MeshKit::Transform(leaf, Xform::Translate(0, 2.0f * static_cast<float>(i), 0).Then(Xform::RotateY(kPi / 2 * i + kPi / 4)));
				if (leaves.points.empty())
					leaves = leaf;
				else
					MeshKit::Merge(leaves, leaf);
			}
			// The quarter turn about x maps y to z, so the leaves' lifts become steps toward the
			// front.
			MeshKit::Transform(leaves, Xform::RotateX(kPi / 2));
			clover = Model("counter B", {Painted(leaves, Rgb(250, 200, 40))});
		}
		f.models[kBonus_CounterB] = clover;
		// An eight-sided lathed gem from y -150 to 110.
		KitMesh gem = MeshKit::Lathe({{0, -150}, {130, 20}, {100, 90}, {0, 110}}, 8, false);
		f.models[kBonus_CounterC] = Model("counter C", {Painted(gem, Rgb(230, 30, 60))});
		f.models[kBonus_Gamepad] = Gamepad();
		out.WriteModelFile("Models/BonusScreen.3dmf", f);
	}
	{
		ModelFile f;
		f.models.resize(kIntro_Count);
		f.models[kIntro_Ground] = IntroGround(f);
		// Digit d goes to type d + 1, so '7' is type 8.
		for (int d = 0; d < 10; d++)
			f.models[kIntro_Digit0 + d] = LetterModel(static_cast<char>('0' + d), 120, Rgb(250, 210, 50), Rgb(120, 60, 20));
		f.models[kIntro_WordL] = LetterModel('L', 120, Rgb(240, 80, 60), Rgb(90, 30, 20));
		f.models[kIntro_WordE] = LetterModel('E', 120, Rgb(240, 80, 60), Rgb(90, 30, 20));
		f.models[kIntro_WordV] = LetterModel('V', 120, Rgb(240, 80, 60), Rgb(90, 30, 20));
		// Each backdrop has its own seed, so the three differ in hills and in their trees or
		// stars.
		f.models[kIntro_BackdropDay] = Backdrop(f, RGBA{90, 150, 240}, RGBA{190, 225, 250}, false, false, 690);
		f.models[kIntro_BackdropForest] = Backdrop(f, RGBA{80, 130, 180}, RGBA{170, 200, 190}, false, true, 691);
		f.models[kIntro_BackdropNight] = Backdrop(f, RGBA{5, 5, 30}, RGBA{40, 40, 90}, true, false, 692);
		f.models[kIntro_SideGrass] = SidePiece(0);
		f.models[kIntro_SideRock] = SidePiece(1);
		f.models[kIntro_SideFlower] = SidePiece(2);
		const Color letterColors[4] = {Rgb(90, 200, 80), Rgb(70, 150, 240), Rgb(250, 200, 40), Rgb(240, 110, 60)};
		for (int c = 0; c < 26; c++)
			f.models[kIntro_LetterA + c] = LetterModel(static_cast<char>('A' + c), 120, letterColors[c % 4], Rgb(40, 40, 60));
		out.WriteModelFile("Models/LevelIntro.3dmf", f);
	}
	{
		ModelFile f;
		f.models.resize(kHighScores_Count);
		f.models[kHighScores_Table] = ScoreTable(f);
		f.models[kHighScores_Cursor] = Cursor();
		// Fitted to 120 first, then turned toward the camera.
		f.models[kHighScores_Trophy] = FacingCamera(BigIcon(TrophyIcon(), 120));
		out.WriteModelFile("Models/HighScores.3dmf", f);
	}
	{
		ModelFile f;
		f.models.resize(kWinLose_Count);
		// Each throne adds its textures to f as it is built, so the lose throne's textures come
		// first in the file.
		f.models[kWinLose_LoseThrone] = FacingCamera(LoseThrone(f));
		f.models[kWinLose_WinThrone] = FacingCamera(WinThrone(f));
		out.WriteModelFile("Models/WinLose.3dmf", f);
	}
}

}  // namespace Content
