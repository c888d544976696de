/*
 * Checks that JsonMembersInOrder splits an object's text into pairs of name and raw value text, in
 * order and with repeats kept, and that JsonValueOfText turns such a piece into a value.
 */
#include "platform/rtl/JsonMembers.h"

#include <gtest/gtest.h>

TEST(JsonMembers, KeepTheTextsOrderRepeatsAndValueTexts)
{
    const auto members = JsonMembersInOrder(QString::fromUtf8(
        " { \"b\" : \"x \\\" } ,\", \"a\":[1, {\"k\": \"]\"}], \"b\":null,\"\\u0142\":-1.50e2 ,\"o\":{\"p\":{}} } "));
    // Stops the test on a wrong count, since the loop below indexes the five expected entries by
    // members.size().
    ASSERT_EQ(members.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {{"b", "\"x \\\" } ,\""},  {"a", "[1, {\"k\": \"]\"}]"},
                                                            {"b", "null"},            {"\xc5\x82", "-1.50e2"},
                                                            {"o", "{\"p\":{}}"}};
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].first, QString::fromUtf8(expected[i].first)) << i;
        EXPECT_EQ(members[i].second, QString::fromUtf8(expected[i].second)) << i;
    }
    EXPECT_EQ(JsonValueOfText(members[0].second).toString(), QStringLiteral("x \" } ,"));
    EXPECT_TRUE(JsonValueOfText(members[2].second).isNull());
    // The piece keeps its spelling, -1.50e2, and becomes the number -150 only here.
    EXPECT_EQ(JsonValueOfText(members[3].second).toDouble(), -150.0);
    EXPECT_EQ(JsonMembersInOrder(members[4].second).front().second, QStringLiteral("{}"));

    // An array, an empty object and a null string give an empty list, not an exception.
    EXPECT_TRUE(JsonMembersInOrder(QStringLiteral("[1, 2]")).empty());
    EXPECT_TRUE(JsonMembersInOrder(QStringLiteral("{}")).empty());
    EXPECT_TRUE(JsonMembersInOrder(QString()).empty());
}
