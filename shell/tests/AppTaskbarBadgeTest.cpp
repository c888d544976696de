/*
 * Checks the counter behind the taskbar badge: named sources each report a count and a hint, and
 * the total becomes a short text, a title prefix and a joined hint. Listeners are told when a
 * source changes, and a click runs the action of one counted source. All of this is static state
 * shared by the whole process, so the tests that touch it start and end with a reset.
 */
#include "shell/uAppTaskbarBadge.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class AppTaskbarBadgeTest : public ::testing::Test {
protected:
    // Reset on both sides: listener ids must start from 1 again, and callbacks that hold a test's
    // local variables by reference must not outlive it.
    void SetUp() override { TAppTaskbarBadge::Reset(); }
    void TearDown() override { TAppTaskbarBadge::Reset(); }
};

TEST(AppTaskbarBadgeText, CountsToText)
{
    // Nine is the last count shown as it is; from ten on the text stays "9+", and zero or less
    // gives no text.
    const std::pair<int, const char*> cases[] = {{-3, ""}, {0, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {11, "9+"}, {250, "9+"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(TAppTaskbarBadge::BadgeText(count), QString::fromUtf8(text)) << count;
}

TEST_F(AppTaskbarBadgeTest, SameCountAndHintInOtherCaseNotifiesNobody)
{
    int told = 0;
    TAppTaskbarBadge::AddListener([&] { ++told; });
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 3, QStringLiteral("3 nowe"));
    // Source names are compared without case or outer spaces, so this is the same source and the
    // total stays 3 instead of growing to 6.
    TAppTaskbarBadge::SetCount(QStringLiteral(" WIADOMOSCI "), 3, QStringLiteral("3 nowe"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(TAppTaskbarBadge::TotalCount(), 3);
    TAppTaskbarBadge::SetCount(QStringLiteral("wiadomosci"), 3, QStringLiteral("3 nowe "));
    EXPECT_EQ(told, 2); // the hint is compared exactly
}

TEST_F(AppTaskbarBadgeTest, NegativeCountCreatesNothingButZeroesAnExistingSource)
{
    int told = 0;
    TAppTaskbarBadge::AddListener([&] { ++told; });
    // A negative count is taken as zero, and an unknown source with nothing to count is not worth
    // a notice.
    TAppTaskbarBadge::SetCount(QStringLiteral("Nowe"), -5, QStringLiteral("x"));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(TAppTaskbarBadge::TotalCount(), 0);
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), 2, QString());
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), -5, QString());
    // One notice for the rise to 2 and one for the fall to zero.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(TAppTaskbarBadge::TotalCount(), 0);
}

TEST_F(AppTaskbarBadgeTest, TotalsHintsAndTitle)
{
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 4, QStringLiteral(" Nowe wiadomości. "));
    TAppTaskbarBadge::SetCount(QStringLiteral("Puste"), 0, QStringLiteral("niewidoczne"));
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), 5, QStringLiteral("Odpowiedzi."));
    EXPECT_EQ(TAppTaskbarBadge::BadgeText(TAppTaskbarBadge::TotalCount()), QStringLiteral("9"));
    // Hints are trimmed and joined with a space in the order of their sources; the source with a
    // zero count adds nothing.
    EXPECT_EQ(TAppTaskbarBadge::HintText(), QStringLiteral("Nowe wiadomości. Odpowiedzi."));
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), 7, QStringLiteral("Odpowiedzi."));
    // The total is now 4 + 7 = 11, which the title shows as "9+". At zero the title gets no
    // brackets at all.
    EXPECT_EQ(TAppTaskbarBadge::TitleWithBadge(QStringLiteral("Ardeno")), QStringLiteral("(9+) Ardeno"));
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), 0, QString());
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 0, QString());
    EXPECT_EQ(TAppTaskbarBadge::TitleWithBadge(QStringLiteral("Ardeno")), QStringLiteral("Ardeno"));
    EXPECT_TRUE(TAppTaskbarBadge::HintText().isEmpty());
}

TEST_F(AppTaskbarBadgeTest, ListenersIdsAndFailingListener)
{
    // An empty listener still uses up an id, so the next one gets 2, and the notices below pass
    // over it.
    EXPECT_EQ(TAppTaskbarBadge::AddListener(nullptr), 1);
    int second = 0;
    const int id = TAppTaskbarBadge::AddListener([] { throw std::runtime_error("zepsuty"); });
    EXPECT_EQ(id, 2);
    TAppTaskbarBadge::AddListener([&] { ++second; });
    TAppTaskbarBadge::SetCount(QStringLiteral("A"), 1, QString());
    EXPECT_EQ(second, 1); // a failing listener does not stop the next
    TAppTaskbarBadge::RemoveListener(id);
    // Removing an id that was never given out changes nothing.
    TAppTaskbarBadge::RemoveListener(99);
    TAppTaskbarBadge::SetCount(QStringLiteral("A"), 2, QString());
    EXPECT_EQ(second, 2);
}

TEST_F(AppTaskbarBadgeTest, RunActionRunsTheFirstCountedSourceOnly)
{
    QStringList ran;
    // Raised to 1 first so that the source surely exists, then set to zero: it stands first in
    // order but has nothing to show.
    TAppTaskbarBadge::SetCount(QStringLiteral("Zero"), 1, QString());
    TAppTaskbarBadge::SetCount(QStringLiteral("Zero"), 0, QString());
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 2, QString());
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), 1, QString());
    TAppTaskbarBadge::SetAction(QStringLiteral("zero"), [&] { ran << QStringLiteral("zero"); });
    // The only action so far belongs to the source with a zero count, and the counted sources have
    // none.
    EXPECT_FALSE(TAppTaskbarBadge::RunAction());
    TAppTaskbarBadge::SetAction(QStringLiteral("Odpowiedzi"), [&] { ran << QStringLiteral("odp"); });
    TAppTaskbarBadge::SetAction(QStringLiteral("WIADOMOSCI"), [&] { ran << QStringLiteral("wiad"); });
    EXPECT_TRUE(TAppTaskbarBadge::HasAction());
    // "Wiadomosci" was counted before "Odpowiedzi" and so goes first, although its action was set
    // later.
    EXPECT_TRUE(TAppTaskbarBadge::RunAction());
    EXPECT_EQ(ran, QStringList{QStringLiteral("wiad")});
    // An empty function takes the action away. The source keeps its count of 2 but is passed over,
    // and the next counted one runs.
    TAppTaskbarBadge::SetAction(QStringLiteral("wiadomosci"), nullptr);
    EXPECT_TRUE(TAppTaskbarBadge::RunAction());
    EXPECT_EQ(ran.last(), QStringLiteral("odp"));
}

} // namespace
