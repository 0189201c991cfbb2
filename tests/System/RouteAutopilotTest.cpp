// The route autopilot: the keys it holds to reach a point under camera-relative steering.
#include "System/RouteAutopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "QD3D/QD3DMath.h"

namespace {

// What the player's movement does with a steering input under the camera heading a.
void SteeringToWorld(float x, float z, float a, float* wx, float* wz)
{
	*wx = x * std::cos(a) - z * std::sin(a);
	*wz = x * std::sin(a) + z * std::cos(a);
}

TEST(RouteAutopilot, SteeringIsTheInverseOfTheCameraRelativeTurn)
{
	for (float heading : {0.0f, 0.7f, PI / 2, -2.5f, 3.0f})
		for (const auto& d : {std::pair{100.0f, 0.0f}, {0.0f, -50.0f}, {-30.0f, 40.0f}})
		{
			const RouteSteerInput in = Route_WorldToSteering(d.first, d.second, heading);
			float wx = 0, wz = 0;
			SteeringToWorld(in.x, in.z, heading, &wx, &wz);
			EXPECT_NEAR(wx, d.first, 1e-3f) << heading;
			EXPECT_NEAR(wz, d.second, 1e-3f) << heading;
		}
}

struct SteerCase
{
	float toX, toZ, heading;
	uint8_t keys;
};

TEST(RouteAutopilot, ChoosesTheKeysOfTheNearestOfEightDirections)
{
	const uint8_t F = ROUTE_STEER_FORWARD, B = ROUTE_STEER_BACKWARD, L = ROUTE_STEER_LEFT, R = ROUTE_STEER_RIGHT;
	const SteerCase cases[] = {
		// Camera heading 0: forward is -z, right is +x.
		{0, -100, 0, F}, {100, 0, 0, R}, {0, 100, 0, B}, {-100, 0, 0, L},
		{100, -100, 0, uint8_t(F | R)}, {-100, 100, 0, uint8_t(B | L)},
		{100, -30, 0, R},                     // 17° from right: still right
		{100, -60, 0, uint8_t(F | R)},        // 31° from right: forward-right
		// A quarter turn of the camera turns every key with it.
		{100, 0, PI / 2, F}, {0, 100, PI / 2, R}, {0, -100, PI / 2, L},
		{-100, 0, PI, R},
	};
	for (const SteerCase& c : cases)
		EXPECT_EQ(Route_ChooseSteering(0, 0, c.toX, c.toZ, c.heading, 0), c.keys)
			<< c.toX << "," << c.toZ << " heading " << c.heading;
	EXPECT_EQ(Route_ChooseSteering(5, 5, 5, 5, 0, F), 0);
}

TEST(RouteAutopilot, KeepsThePreviousKeysNearASectorBorder)
{
	// 25° right of forward: past the 22.5° border, but inside the hysteresis of the forward choice.
	const float x = 100 * std::sin(25 * PI / 180), z = -100 * std::cos(25 * PI / 180);
	EXPECT_EQ(Route_ChooseSteering(0, 0, x, z, 0, 0), ROUTE_STEER_FORWARD | ROUTE_STEER_RIGHT);
	EXPECT_EQ(Route_ChooseSteering(0, 0, x, z, 0, ROUTE_STEER_FORWARD), ROUTE_STEER_FORWARD);
	// 35°: beyond it, the choice moves on.
	const float x2 = 100 * std::sin(35 * PI / 180), z2 = -100 * std::cos(35 * PI / 180);
	EXPECT_EQ(Route_ChooseSteering(0, 0, x2, z2, 0, ROUTE_STEER_FORWARD), ROUTE_STEER_FORWARD | ROUTE_STEER_RIGHT);
	// A target behind the player never keeps forward.
	EXPECT_EQ(Route_ChooseSteering(0, 0, 0, 100, 0, ROUTE_STEER_FORWARD), ROUTE_STEER_BACKWARD);
}

}  // namespace
