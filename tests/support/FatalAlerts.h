// Test support: runs a piece of game code that must stop the game with one exact fatal alert.
#pragma once

#include "System/Alerts.h"

#include <gtest/gtest.h>

#include <string>

// Runs fn; expects a fatal alert whose whole text is `text`.
template <typename Fn>
::testing::AssertionResult FatalAlertText(Fn&& fn, const std::string& text)
{
	::testing::internal::CaptureStdout();
	bool quit = false;
	try {
		fn();
	} catch (const QuitRequest&) {
		quit = true;
	}
	const std::string out = ::testing::internal::GetCapturedStdout();
	if (!quit)
		return ::testing::AssertionFailure() << "no fatal alert; output: " << out;
	if (out.find("VERDIL FATAL ALERT: " + text + "\n") == std::string::npos)
		return ::testing::AssertionFailure() << "alert text was: " << out;
	return ::testing::AssertionSuccess();
}
