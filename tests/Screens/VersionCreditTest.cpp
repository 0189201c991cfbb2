// The version screen's credit line names this game's own years: it was first released, like this version, in
// 2026, so no other year may appear in it.
#include "Screens/TitleScreens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

TEST(VersionScreen, CreditLineNamesOnlyThisGamesYears)
{
	constexpr int kFirstYear = 2026;
	std::vector<int> years;
	const char* s = kVersionCreditLine;
	for (size_t i = 0; s[i]; i++)
	{
		if (!std::isdigit(static_cast<unsigned char>(s[i])) || (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))))
			continue;
		size_t n = 0;
		while (std::isdigit(static_cast<unsigned char>(s[i + n])))
			n++;
		if (n == 4)
			years.push_back(std::stoi(std::string(s + i, 4)));
	}
	ASSERT_EQ(years.size(), 2u) << "the first release and this version: " << s;
	for (int year : years)
		EXPECT_EQ(year, kFirstYear) << s;
	EXPECT_NE(std::strstr(s, "trademark"), nullptr);
}
