// The route autopilot: steering keys toward a world point, respecting camera-relative controls.
#include "System/RouteAutopilot.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kSector = kPi / 4;   // eight sectors of 45°

// Sector 0 is straight forward, counted clockwise (toward the right) as seen from behind the player.
const uint8_t kSectorKeys[8] = {
	ROUTE_STEER_FORWARD,
	ROUTE_STEER_FORWARD | ROUTE_STEER_RIGHT,
	ROUTE_STEER_RIGHT,
	ROUTE_STEER_BACKWARD | ROUTE_STEER_RIGHT,
	ROUTE_STEER_BACKWARD,
	ROUTE_STEER_BACKWARD | ROUTE_STEER_LEFT,
	ROUTE_STEER_LEFT,
	ROUTE_STEER_FORWARD | ROUTE_STEER_LEFT,
};

int SectorOfKeys(uint8_t keys)
{
	for (int i = 0; i < 8; i++)
		if (kSectorKeys[i] == keys)
			return i;
	return -1;
}

// The difference of two angles, in -pi .. pi.
float AngleDifference(float a, float b)
{
	float d = std::fmod(a - b, 2 * kPi);
	if (d > kPi)
		d -= 2 * kPi;
	if (d < -kPi)
		d += 2 * kPi;
	return d;
}

}  // namespace

// The player's movement turns a steering input (x, z) by the camera heading a into the world:
// (x cos a - z sin a, x sin a + z cos a). This is the inverse turn.
RouteSteerInput Route_WorldToSteering(float dx, float dz, float camHeading)
{
	const float c = std::cos(camHeading), s = std::sin(camHeading);
	return {dx * c + dz * s, -dx * s + dz * c};
}

uint8_t Route_ChooseSteering(float fromX, float fromZ, float toX, float toZ, float camHeading, uint8_t previous)
{
	const float dx = toX - fromX, dz = toZ - fromZ;
	if (dx == 0 && dz == 0)
		return 0;

	const RouteSteerInput in = Route_WorldToSteering(dx, dz, camHeading);
	// 0 = forward (steering z negative), growing toward the right (steering x positive).
	const float angle = std::atan2(in.x, -in.z);

	const int kept = SectorOfKeys(previous);
	if (kept >= 0 && std::fabs(AngleDifference(angle, float(kept) * kSector)) < kSector / 2 + ROUTE_STEER_HYSTERESIS)
		return previous;

	int sector = int(std::lround(angle / kSector)) % 8;
	if (sector < 0)
		sector += 8;
	return kSectorKeys[sector];
}
