// The key table: one row per key, every name and every code once, and the
// letter and digit rows agreeing with the layout the BIOS types from.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

#include "platform/scancodes.h"
#include "platform/script.h"

using namespace zuk;

namespace {

TEST(keytable, everykeyhasonenameandonecodeandscriptsreadthembothways)
{
    std::set<std::string> names;
    std::set<std::pair<int, bool>> codes;
    for (const keyrow& k : keytable) {
        EXPECT_TRUE(names.insert(k.name).second) << "twice: " << k.name;
        EXPECT_TRUE(codes.insert({k.make, k.extended}).second) << "code twice: " << k.name;
        EXPECT_GT(k.make, 0);
        EXPECT_LT(k.make, scanrelease) << k.name;
        uint8_t make = 0;
        bool extended = !k.extended;
        std::string upper = k.name;
        for (char& c : upper)
            c = char(std::toupper(uint8_t(c)));
        ASSERT_TRUE(keybyname(upper, make, extended)) << upper;
        EXPECT_EQ(make, k.make) << k.name;
        EXPECT_EQ(extended, k.extended) << k.name;
        EXPECT_EQ(keyname(k.make, k.extended), k.name);
        // A one-letter name is the character the key types.
        if (std::string(k.name).size() == 1) {
            ASSERT_LT(k.make, layoutsize);
            EXPECT_EQ(layoutplain[k.make], k.name[0]) << k.name;
        }
    }
    for (int m = 1; m < layoutsize; ++m) {
        if (std::isalnum(uint8_t(layoutplain[m]))) {
            EXPECT_EQ(keyname(uint8_t(m), false), std::string(1, layoutplain[m])) << m;
        }
    }
    uint8_t make = 0;
    bool extended = false;
    EXPECT_FALSE(keybyname("nosuchkey", make, extended));
    EXPECT_FALSE(keybyname("-", make, extended));
    EXPECT_EQ(keyname(0x59, false), "");
    // The grey keys share their codes with the keypad's.
    static_assert(scancode("left") == scancode("kp4") && keynamed("left").extended);
    static_assert(scancode("ralt") == scancode("alt") && !keynamed("alt").extended);
}

} // namespace
