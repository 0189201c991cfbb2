/*
 * Tests alert printing to stdout with a fixed prefix and the QuitRequest thrown by fatal alerts
 * and failed assertions. It also covers the zero-filled single-block 2D arrays, the exact random
 * sequence and its unit float, XZ friction, and repeated shutdown.
 */
#include "System/Alerts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Any type with x, y and z members, used here as ApplyFrictionXZ's argument.
struct Velocity
{
	float x, y, z;
};

// Returns on 1, while any other value makes GAME_ASSERT print and throw.
int CheckedValue(int value)
{
	GAME_ASSERT(value == 1);
	return value;
}

}  // namespace

TEST(Alerts, AlertTextGoesToStdoutAndReturns)
{
	CaptureStdout();
	ShowAlert("Can't find %s!", "game assets");
	EXPECT_EQ(GetCapturedStdout(), "VERDIL ALERT: Can't find game assets!\n");
}

TEST(Alerts, LongMessageIsCutTo1023Characters)
{
	const std::string longText(2000, 'x');
	CaptureStdout();
	ShowAlert("%s", longText.c_str());
	// 2000 characters in, but only 1023 come out before the newline.
	EXPECT_EQ(GetCapturedStdout(), "VERDIL ALERT: " + std::string(1023, 'x') + "\n");
}

TEST(Alerts, FatalAlertPrintsThenThrowsQuitRequest)
{
	CaptureStdout();
	try
	{
		ShowFatalAlert("AddClover: not on this level!");
		FAIL() << "ShowFatalAlert returned";
	}
	catch (const QuitRequest& quit)
	{
		EXPECT_STREQ(quit.what(), "the user has requested to quit the application");
	}
	EXPECT_EQ(GetCapturedStdout(), "VERDIL FATAL ALERT: AddClover: not on this level!\n");
}

TEST(Alerts, QuitRequestIsAStandardException)
{
	EXPECT_THROW(throw QuitRequest(), std::exception);
}

TEST(Alerts, FailedAssertionNamesRoutineLineAndCondition)
{
	EXPECT_EQ(CheckedValue(1), 1);
	CaptureStdout();
	EXPECT_THROW(CheckedValue(2), QuitRequest);
	EXPECT_THAT(GetCapturedStdout(),
		testing::MatchesRegex("VERDIL FATAL ALERT: Assertion failed! CheckedValue:[0-9]+: value == 1\n"));
}

TEST(Alerts, DialogsAreSuppressedByTheEnvironment)
{
	EXPECT_TRUE(AreDialogsSuppressed());  // the test runner sets VERDIL_NO_DIALOGS=1
}

TEST(Alloc2DArray, RowsShareOneZeroFilledBlock)
{
	int32_t** rows = Alloc2DArrayOf<int32_t>(3, 5);
	ASSERT_NE(rows, nullptr);
	for (int i = 0; i < 3; i++)
	{
		// Rows are 5 int32 values, 20 bytes, apart in one block.
		EXPECT_EQ(reinterpret_cast<char*>(rows[i]) - reinterpret_cast<char*>(rows[0]), 20 * i);
		for (int j = 0; j < 5; j++)
			EXPECT_EQ(rows[i][j], 0);
	}
	rows[2][4] = 7;  // the last element lies inside the block
	// rows[2][4] is element 2 * 5 + 4 = 14 counted from rows[0].
	EXPECT_EQ(rows[0][14], 7);
	Free2DArrayOf(rows);
}

TEST(Alloc2DArray, ZeroRowsAndNullTableAreFatal)
{
	CaptureStdout();
	EXPECT_THROW(Alloc2DArray(4, 0, 5), QuitRequest);
	EXPECT_THAT(GetCapturedStdout(), testing::HasSubstr("Alloc2DArray n*m: n cannot be 0"));

	CaptureStdout();
	EXPECT_THROW(Free2DArray(nullptr), QuitRequest);
	EXPECT_THAT(GetCapturedStdout(), testing::EndsWith(": array\n"));
}

TEST(Random, SequenceIsBitExact)
{
	SeedRandom(0);
	EXPECT_EQ(RandomU32(), 0x0CA4B5DDu);

	// Reference steps computed independently of the implementation.
	uint32_t s = 12345, a = 0, b = 0;
	SeedRandom(12345);
	for (int i = 0; i < 1000; i++)
	{
		// Repeats the generator's three-step update so each output can be compared. The step
		// number pinpoints the first divergence.
		a = ((b >> 5) * 0x5D7BD927u) ^ a;
		s = 0xBB40E62Du - s * 0x44BF19D3u;
		b = b ^ (((a >> 7) + s) * 0x91290C71u);
		ASSERT_EQ(RandomU32(), b) << "step " << i;
	}
}

TEST(Random, UnitFloatIsTwelveBitsOver4095)
{
	for (uint32_t seed = 0; seed < 200; seed++)
	{
		SeedRandom(seed);
		const uint32_t value = RandomU32();
		SeedRandom(seed);
		const float unit = RandomUnitFloat();
		// The low 12 bits give 0..4095, scaled so 4095 maps to 1.
		EXPECT_EQ(unit, float(value & 0xFFF) * 0.00024420026f);
		EXPECT_GE(unit, 0.0f);
		EXPECT_LE(unit, 1.0f);
	}
	EXPECT_EQ(4095.0f * 0.00024420026f, 1.0f);  // the top value is exactly 1: table lookups must clamp
}

TEST(ApplyFrictionXZ, ComponentsMoveTowardZeroWithoutCrossing)
{
	struct Case
	{
		float amount;
		Velocity in, out;
	};
	// amount comes off the size of x and z and stops at zero, while y is untouched: -5 with 10
	// gives 0, and 25 gives 15.
	const Case cases[] = {
		{10, {-5, 3, 25}, {0, 3, 15}},
		{10, {-25, -7, 5}, {-15, -7, 0}},
		{1, {0, 9, 0}, {0, 9, 0}},
		{0.5f, {2, 0, -2}, {1.5f, 0, -1.5f}},
	};
	for (const Case& c : cases)
	{
		Velocity v = c.in;
		ApplyFrictionXZ(c.amount, v);
		EXPECT_FLOAT_EQ(v.x, c.out.x);
		EXPECT_FLOAT_EQ(v.y, c.out.y);
		EXPECT_FLOAT_EQ(v.z, c.out.z);
	}
}

TEST(ShutdownAndQuit, AlwaysEndsInQuitRequest)
{
	// The teardown runs once; later calls only stop sound and the context, then throw again.
	EXPECT_THROW(ShutdownAndQuit(), QuitRequest);
	// The second call still throws, though the full teardown has already run.
	EXPECT_THROW(ShutdownAndQuit(), QuitRequest);
}
