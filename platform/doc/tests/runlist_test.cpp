// The inline list behind attribute runs: copies, moves and growth keep the
// items and never share storage.
#include "platform/doc/runlist.h"

#include <gtest/gtest.h>

#include <utility>

using doc::InlineList;

TEST(InlineList, GrowsCopiesAndMovesWithoutSharing) {
    InlineList<int> a{7};
    EXPECT_EQ(a.size(), 1u);
    for (int i = 0; i < 100; ++i) a.push_back(a.back() + 1);  // pushes an item of the list itself
    ASSERT_EQ(a.size(), 101u);
    EXPECT_EQ(a[100], 107);

    InlineList<int> b = a;
    b[0] = -1;
    EXPECT_EQ(a[0], 7);

    InlineList<int> c{1};
    c = std::move(b);  // c had inline storage, b a heap buffer
    EXPECT_EQ(c.size(), 101u);
    EXPECT_EQ(c[0], -1);
    EXPECT_TRUE(b.empty());

    InlineList<int> d{5};
    c = std::move(d);  // c had a heap buffer: it must be released, not leaked
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0], 5);
    c = {1, 2, 3};
    EXPECT_EQ(c, (InlineList<int>{1, 2, 3}));
    c = c;
    EXPECT_EQ(c.size(), 3u);
    c.clear();
    EXPECT_TRUE(c.empty());
}
