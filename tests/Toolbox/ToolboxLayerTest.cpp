// Start-up of the layer and its shared services.
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

using namespace Mirel;

namespace {

TEST(ToolboxLayer, StartUpMakesVolumeZeroAndTheSystemRefNum)
{
	InitToolboxLayer();
	InitToolboxLayer();   // a second call changes nothing
	// The count is still one after both calls, so the repeated call added no second volume.
	EXPECT_EQ(GetVolumeCount(), 1);
	// Refnum 0 is known to the layer without being an open file.
	EXPECT_TRUE(IsRefNumValid(0));
	EXPECT_FALSE(IsRefNumOpen(0));
	EXPECT_EQ(GetPath(0, "x"), (std::filesystem::current_path() / "x").lexically_normal())
		<< "directory 0 is the working directory";
}

TEST(ToolboxLayer, ReportUnimplementedText)
{
	testing::internal::CaptureStderr();
	// Severity 0 and 1 differ only in the leading colour escape; an empty detail, as for Thing,
	// drops the colon and the text after it.
	ReportUnimplemented("SndPlay", "async", 0);
	ReportUnimplemented("Thing", "", 1);
	std::string out = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out,
		"\x1b[33m[TODO] \x1b[1mSndPlay\x1b[22m: async\x1b[0m\n"
		"\x1b[31m[TODO] \x1b[1mThing\x1b[22m\x1b[0m\n");

	testing::internal::CaptureStderr();
	try
	{
		ReportUnimplemented("SetHandleSize", "", 2);
		ADD_FAILURE() << "severity 2 must throw";
	}
	catch (const std::runtime_error& e)
	{
		// The exception text keeps the bold escapes but not the colour around them, while stderr
		// still gets the whole coloured line.
		EXPECT_STREQ(e.what(), "[TODO] \x1b[1mSetHandleSize\x1b[22m");
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "\x1b[31m[TODO] \x1b[1mSetHandleSize\x1b[22m\x1b[0m\n");
}

}  // namespace
