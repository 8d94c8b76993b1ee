// Web addresses: only well-formed https addresses, and the game opens only its project's hosts.
#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/WebAddress.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

TEST(WebAddress, OnlyAWellFormedHttpsAddressHasAHost) {
    // Letter case and port do not reach the result: Games.Example:8443 gives games.example. The
    // explicit length 27 covers the 22 characters of the address, the zero byte and "evil";
    // without it the string would end at the zero byte and become a well-formed address.
    const std::pair<std::string, const char*> cases[] = {
        {"https://games.example/app?id=volley.run", "games.example"},
        {"https://Games.Example:8443/a/b#top", "games.example"},
        {"https://volleyrun.example", "volleyrun.example"},
        {"https://x.example/%41%7e", "x.example"},
        {"http://games.example/", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"https://games.example/a b", ""},
        {"https://games.example/\n", ""},
        {"https://games.example/\r\nX-Header: 1", ""},
        {std::string("https://games.example/\0evil", 27), ""},
        {"https://user@games.example/", ""},
        {"https://games.example:99999/", ""},
        {"https://games.example:/", ""},
        {"https://-games.example/", ""},
        {"https://games..example/", ""},
        {"https://games.example/%zz", ""},
        {"https://games.example/\"><script>", ""},
        {"https://g\xc3\xa4mes.example/", ""},
        {" https://games.example/", ""},
    };
    for (const auto& [url, host] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(httpsHost(url), host);
    }
}

TEST(WebAddress, TheGameOpensOnlyAddressesOfTheProjectsHosts) {
    Runtime rt;
    setUpHeadless(rt, {});
    // This one address makes its host known to the project; the /dev address below is not listed
    // itself but shares that host.
    rt.settings.urls = {{"storePage", "https://games.example/app?id=volley.run"}};
    std::vector<std::string> opened;
    // Takes the place of a real browser and records what gets through, so a refused address must
    // leave no entry here.
    rt.urlOpener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    EXPECT_TRUE(rt.openUrl("https://games.example/app?id=volley.run"));
    // The host is matched without regard to case, yet the opener receives the address as written,
    // capitals included.
    EXPECT_TRUE(rt.openUrl("https://GAMES.example/dev?id=42"));
    EXPECT_FALSE(rt.openUrl("https://elsewhere.example/"));
    EXPECT_FALSE(rt.openUrl("https://games.example/a\nb"));
    EXPECT_FALSE(rt.openUrl(std::string("https://games.example/\0x", 24)));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://games.example/app?id=volley.run",
                                                "https://GAMES.example/dev?id=42"}));
    // One message for each of the three refusals, and none for the two addresses that opened.
    ASSERT_EQ(rt.reports().messages().size(), 3u);
    // Two refused addresses contain a newline or a zero byte, which must not reach the message
    // raw. The length 2 keeps the zero byte in the searched set.
    for (const std::string& m : rt.reports().messages())
        EXPECT_EQ(m.find_first_of(std::string("\n\0", 2)), std::string::npos) << m;
}

}  // namespace
}  // namespace vr::testing_support
