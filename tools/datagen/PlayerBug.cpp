// The player bug's reference model: a pill bug standing upright, 106 tall and about 50 across, facing -z.
// Its file is also the probe by which the game recognises the data folder.
#include <cmath>

#include "Content.h"

namespace Content {

namespace {
constexpr float kPi = 3.14159265358979f;
using MeshKit::Capsule;
using MeshKit::Ellipsoid;
using MeshKit::Sphere;
}  // namespace

KitModel PlayerBugModel()
{
	// Body: stacked armour plates (the ball form's shell), belly, head, eyes, antennae, arms and legs as separate
	// meshes so that skinning can bind them to joints.
	KitMesh plates;
	for (int i = 0; i < 6; i++) {
		float y = 34 + i * 9.0f;
		float r = 22 - std::fabs(i - 2.5f) * 2.2f;
		KitMesh p = Ellipsoid({r, 6.5f, r * 0.85f}, 16, 6);
		MeshKit::Transform(p, Xform::Translate(0, y, 2));
		if (plates.points.empty())
			plates = p;
		else
			MeshKit::Merge(plates, p);
	}
	plates.diffuse = Rgb(95, 120, 185);
	KitMesh belly = Ellipsoid({17, 28, 12}, 14, 8);
	MeshKit::Transform(belly, Xform::Translate(0, 55, -6));
	belly.diffuse = Rgb(215, 200, 170);
	KitMesh head = Sphere(17, 16, 10);
	MeshKit::Transform(head, Xform::Scale(1, 0.9f, 1).Then(Xform::Translate(0, 90, -4)));
	head.diffuse = Rgb(110, 140, 205);
	KitMesh eyes = Sphere(6.5f, 12, 8);
	MeshKit::Transform(eyes, Xform::Translate(-7, 94, -17));
	MeshKit::Merge(eyes, Moved(Sphere(6.5f, 12, 8), Xform::Translate(7, 94, -17)));
	eyes.diffuse = Rgb(255, 255, 255);
	KitMesh pupils = Sphere(3, 8, 6);
	MeshKit::Transform(pupils, Xform::Translate(-7, 95, -23));
	MeshKit::Merge(pupils, Moved(Sphere(3, 8, 6), Xform::Translate(7, 95, -23)));
	pupils.diffuse = Rgb(15, 15, 25);
	KitMesh antennae = Capsule({-5, 102, -8}, {-13, 106, -22}, 1.4f, 6);
	MeshKit::Merge(antennae, Capsule({5, 102, -8}, {13, 106, -22}, 1.4f, 6));
	MeshKit::Merge(antennae, Moved(Sphere(2.6f, 8, 6), Xform::Translate(-13, 106, -22)));
	MeshKit::Merge(antennae, Moved(Sphere(2.6f, 8, 6), Xform::Translate(13, 106, -22)));
	antennae.diffuse = Rgb(245, 205, 70);
	KitMesh arms = Capsule({-19, 66, -4}, {-25, 48, -10}, 3.2f, 6);
	MeshKit::Merge(arms, Capsule({19, 66, -4}, {25, 48, -10}, 3.2f, 6));
	MeshKit::Merge(arms, Moved(Sphere(4.5f, 8, 6), Xform::Translate(-25, 46, -11)));
	MeshKit::Merge(arms, Moved(Sphere(4.5f, 8, 6), Xform::Translate(25, 46, -11)));
	arms.diffuse = Rgb(80, 100, 160);
	KitMesh legs = Capsule({-9, 32, 0}, {-11, 6, -2}, 4, 6);
	MeshKit::Merge(legs, Capsule({9, 32, 0}, {11, 6, -2}, 4, 6));
	legs.diffuse = Rgb(80, 100, 160);
	KitMesh feet = Ellipsoid({6, 3.5f, 10}, 10, 6);
	MeshKit::Transform(feet, Xform::Translate(-11, 3.5f, -6));
	MeshKit::Merge(feet, Moved(Ellipsoid({6, 3.5f, 10}, 10, 6), Xform::Translate(11, 3.5f, -6)));
	feet.diffuse = Rgb(245, 205, 70);
	(void)kPi;
	return Model("player bug", {plates, belly, head, eyes, pupils, antennae, arms, legs, feet});
}

void PlayerBug_Generate(Output& out)
{
	ModelFile file;
	file.name = "DoodleBug.3dmf";
	file.Add(PlayerBugModel());
	out.WriteModelFile("Skeletons/DoodleBug.3dmf", file);
}

}  // namespace Content
