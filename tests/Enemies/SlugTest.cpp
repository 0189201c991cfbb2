// Scenario tests of the segmented crawlers (slug and caterpillar): set-up on the spline, speed, the body
// laid joint by joint behind the head on a sloping floor, the travelling bulge, and their indifference
// to damage.
#include "Enemies/CrawlerTestKit.h"

namespace {

class Slug : public CrawlerFixture
{
};

struct CrawlerCase
{
	const char* name;
	int splineType;
	int kind;
	float speed, spacing, offset, half, damage;
};

const CrawlerCase kCrawlers[] = {
	{"slug", 8, ENEMY_KIND_SLUG, 90, 30, 0, 40, 0.1f},
	{"caterpillar", 37, ENEMY_KIND_CATERPILLAR, 45, 40, 30, 90, 0.2f},
};

float Length3(float x, float y, float z)
{
	return std::sqrt(x * x + y * y + z * z);
}

TEST_F(Slug, BodiesFollowTheSplineJointByJointWithATravellingBulgeAndIgnoreDamage)
{
	// The floor rises along x, so each segment's height shows where it was measured.
	mMap->SetHeights(0, [](int, int col) { return 8.0f * float(col); });
	MakeLoopSpline(3200, 3200, 1500, 600);
	constexpr int n = 600;

	for (const CrawlerCase& c : kCrawlers) {
		SCOPED_TRACE(c.name);
		ObjNode* body = PrimeOnSpline(c.splineType, 0.1f);
		ASSERT_NE(body, nullptr);
		EXPECT_EQ(body->Variant, c.kind);
		EXPECT_FLOAT_EQ(body->Damage, c.damage);
		EXPECT_EQ(body->CollisionType, COLLTYPE_ENEMY | COLLTYPE_CONTACTHARM | COLLTYPE_CAMERABLOCK);
		EXPECT_EQ(body->CollisionSides, SIDE_TOUCH);
		EXPECT_TRUE(body->Skeleton->meshesInWorldSpace);
		const int joints = body->Skeleton->definition->NumBones;
		ASSERT_GT(joints, 2);
		EXPECT_EQ(body->NumCollisionBoxes, joints);
		EXPECT_EQ(gEnemyCount, 0);

		const float pos0 = body->SplinePos;
		Frames(30);
		EXPECT_NEAR(body->SplinePos - pos0, c.speed / n, 1e-4f);

		// One more frame, checked joint by joint against the spline and the bulge recurrence.
		const float phase0 = body->FloatVars[0];
		Frames(1);
		const float t0 = body->SplinePos;
		const float dt = gFrameStep;
		float phase = phase0;
		float h = 3.0f;
		for (int i = 0; i < joints; i++) {
			SCOPED_TRACE(i);
			float t = t0 - float(i) * c.spacing / n;
			if (t < 0)
				t += 1;
			float x, z;
			GetCoordOnSpline(&(*gSplineTable)[0], t, &x, &z);
			const float y = TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) - c.offset;
			const CollisionBox& box = body->CollisionBoxes[i];
			EXPECT_NEAR((box.left + box.right) / 2, x, 0.05f);
			EXPECT_NEAR((box.front + box.back) / 2, z, 0.05f);
			EXPECT_NEAR((box.top + box.bottom) / 2, y, 0.05f);
			EXPECT_NEAR(box.right - box.left, 2 * c.half, 0.01f);

			const Matrix4x4& m = body->Skeleton->jointTransforms[i];
			EXPECT_NEAR(m.value[3][0], x, 0.05f);
			EXPECT_NEAR(m.value[3][2], z, 0.05f);
			EXPECT_NEAR(Length3(m.value[1][0], m.value[1][1], m.value[1][2]), h, 1e-3f);   // uniform scale h
			EXPECT_NEAR(Length3(m.value[2][0], m.value[2][1], m.value[2][2]), h, 1e-3f);
			if (i + 1 < joints) {
				// Local −z points from the next segment to this one: forward along the path.
				const CollisionBox& behind = body->CollisionBoxes[i + 1];
				const float fx = x - (behind.left + behind.right) / 2, fz = z - (behind.front + behind.back) / 2;
				const float dot = -(m.value[2][0] * fx + m.value[2][2] * fz) / h;
				EXPECT_GT(dot, 0.99f * std::sqrt(fx * fx + fz * fz)) << "segment faces backward";
			}
			phase -= 0.8f * dt;
			h += 0.3f * std::sin(1.6f * float(i) + phase);
		}
		EXPECT_NEAR(body->FloatVars[0], phase0 - 0.8f * dt * joints, 1e-4f);
		EXPECT_NEAR(body->Position.x, body->CollisionBoxes[0].left + c.half, 0.05f);   // the head

		// Damage does nothing to them.
		EXPECT_FALSE(DamageEnemy(body, 5.0f));
		Frames(2);
		EXPECT_TRUE(body->StatusBits & STATUS_BIT_FOLLOWSPLINE);
		EXPECT_EQ(body->CollisionType, COLLTYPE_ENEMY | COLLTYPE_CONTACTHARM | COLLTYPE_CAMERABLOCK);
		EXPECT_EQ(gEnemyCount, 0);
	}
}

} // namespace
