// The test drive: a steady, optionally back-and-forth, motion for the camera's subject in scripted runs.
#include "System/TestDrive.h"

#include "QD3D/View.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool gDriveLoaded = false;
bool gDriveOn = false;
Vector2D gDriveVelocity = {0, 0};
float gDriveTurnSeconds = 0;   // 0: never turns
float gDriveLegTime = 0;
Vector2D gDriveOffset = {0, 0};

void LoadDrive()
{
	gDriveLoaded = true;
	const char* text = std::getenv("VERDIL_TEST_DRIVE");
	float vx = 0, vz = 0, turn = 0;
	// Two parsed numbers switch the drive on: "40,-10,2" drives at (40, -10) and reverses every 2
	// s, while "40" or an unset variable leaves it off.
	const int n = text ? std::sscanf(text, "%f,%f,%f", &vx, &vz, &turn) : 0;
	gDriveOn = n >= 2;
	gDriveVelocity = {vx, vz};
	gDriveTurnSeconds = n == 3 && turn > 0 ? turn : 0;
}

}  // namespace

bool TestDrive_IsOn()
{
	if (!gDriveLoaded)
		LoadDrive();
	return gDriveOn;
}

void TestDrive_Start()
{
	// Resets the offset and leg timer but not the velocity, so a drive reversed mid-leg keeps its
	// current direction.
	gDriveOffset = {0, 0};
	gDriveLegTime = 0;
	if (!gDriveLoaded)
		LoadDrive();
}

void TestDrive_Update()
{
	if (!TestDrive_IsOn())
		return;
	gDriveOffset.x += gDriveVelocity.x * gFrameStep;
	gDriveOffset.y += gDriveVelocity.y * gFrameStep;
	gDriveLegTime += gFrameStep;
	// Subtracting the turn time instead of zeroing keeps the overshoot, so the legs do not grow
	// longer over many reversals.
	if (gDriveTurnSeconds > 0 && gDriveLegTime >= gDriveTurnSeconds) {
		gDriveLegTime -= gDriveTurnSeconds;
		gDriveVelocity = {-gDriveVelocity.x, -gDriveVelocity.y};
	}
}

Vector2D TestDrive_Offset()
{
	return gDriveOffset;
}
