// recently_used_test.cpp - the cache of the last few keys used.
#include "common/recently_used.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravik {
namespace {

TEST(RecentlyUsedTest, KeepsTheLastKeysUsedAndDropsTheLeastRecent) {
    RecentlyUsed<std::string, std::string> cache(2);
    std::vector<std::string> built;
    const auto get = [&](const std::string& key) {
        return cache.get(key, [&](const std::string& k) {
            built.push_back(k);
            return k + "!";
        });
    };
    EXPECT_EQ(get("a"), "a!");
    EXPECT_EQ(get("b"), "b!");
    EXPECT_EQ(get("a"), "a!");  // kept; now the most recent
    EXPECT_EQ(get("c"), "c!");  // drops "b", the least recently used
    EXPECT_EQ(get("a"), "a!");
    EXPECT_EQ(get("b"), "b!");  // built again; drops "c"
    EXPECT_EQ(get("c"), "c!");
    EXPECT_EQ(built, (std::vector<std::string>{"a", "b", "c", "b", "c"}));
    EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
}  // namespace bravik
