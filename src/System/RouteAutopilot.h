// The route autopilot: which steering keys take the player toward a world point, given the camera heading
// that the player's camera-relative steering turns the keys by.
//
// The choice is one of eight key combinations (forward, forward+right, right, ...). The heading error of
// the chosen combination is at most 22.5°, plus a small hysteresis that keeps the previous combination
// near a sector border so that the keys don't flicker from frame to frame.
#pragma once

#include <cstdint>

enum : uint8_t
{
	ROUTE_STEER_FORWARD = 1,
	ROUTE_STEER_BACKWARD = 2,
	ROUTE_STEER_LEFT = 4,
	ROUTE_STEER_RIGHT = 8,
};

constexpr float ROUTE_STEER_HYSTERESIS = 0.17453292f;   // 10°, in radians

// The steering input (x right, z backward, as the keys give it) that moves the player along the world
// direction (dx, dz) when the camera heading is camHeading.
struct RouteSteerInput
{
	float x, z;
};
RouteSteerInput Route_WorldToSteering(float dx, float dz, float camHeading);

// The keys (ROUTE_STEER_ bits) for going from (fromX, fromZ) to (toX, toZ); `previous` is last frame's
// choice (0 for none). Returns 0 when the two points coincide.
uint8_t Route_ChooseSteering(float fromX, float fromZ, float toX, float toZ, float camHeading, uint8_t previous);
