// Test helper: run a callable that must end in a fatal alert, and check the alert's text.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "System/Alerts.h"

// Runs fn; expects QuitRequest and a "VERDIL FATAL ALERT: Assertion failed! ...: <expression>" line.
template <typename Fn>
::testing::AssertionResult FatalAssertion(Fn&& fn, const std::string& expression)
{
	::testing::internal::CaptureStdout();
	bool quit = false;
	try
	{
		fn();
	}
	catch (const QuitRequest&)
	{
		quit = true;
	}
	catch (...)
	{
		std::string out = ::testing::internal::GetCapturedStdout();
		return ::testing::AssertionFailure() << "another exception was thrown; output: " << out;
	}
	std::string out = ::testing::internal::GetCapturedStdout();
	if (!quit)
		return ::testing::AssertionFailure() << "no fatal alert";
	std::string wanted = ": " + expression + "\n";
	if (out.find("Assertion failed! ") == std::string::npos || out.find(wanted) == std::string::npos)
		return ::testing::AssertionFailure() << "alert text was: " << out;
	return ::testing::AssertionSuccess();
}

// Runs fn; expects an exception derived from std::exception whose what() is exactly `message`.
template <typename Fn>
::testing::AssertionResult ThrowsMessage(Fn&& fn, const std::string& message)
{
	try
	{
		fn();
	}
	catch (const QuitRequest&)
	{
		return ::testing::AssertionFailure() << "fatal alert instead of \"" << message << "\"";
	}
	catch (const std::exception& e)
	{
		if (message == e.what())
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "message was \"" << e.what() << "\", wanted \"" << message << "\"";
	}
	return ::testing::AssertionFailure() << "nothing thrown, wanted \"" << message << "\"";
}
