/*
 * Checks TVersionedPositions, which is given a form's first list of positions and only the changes
 * of each later version, and builds a version's list by applying the changes up to it. First,
 * Second, Fourth and Later describe one example form, and Listed flattens a built list for
 * comparison. The second test gives it changes that do not fit and expects an EFormPositionsError
 * with an exact Polish message when Positions is called.
 */
#include "platform/rtl/VersionedPositions.h"

#include "platform/testing/MessageOf.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Gives name, kind and caption of each position, as in "P_1 A Przychód; P_2 A Koszty", so one
// comparison covers content and order.
QString Listed(const std::vector<TFormPositionDef>& APositions)
{
    QStringList rows;
    for (const TFormPositionDef& p : APositions)
        rows << QString::fromUtf8(p.Name) + u' ' + QLatin1Char(p.Kind) + u' ' + QString::fromUtf8(p.Caption);
    return rows.join(QStringLiteral("; "));
}

const TFormPositionDef First[] = {{"P_1", 'A', "Przychód"}, {"P_2", 'A', "Koszty"}, {"P_3", 'C', "Podatek"}};

// 2 changes the first version; 3 keeps 2's list; 4 changes 3 again, also a position 2 added.
const TFormPositionChange Second[] = {
    FormPositionAdded("", {"P_0", 'W', "Cel"}),
    FormPositionAdded("P_2", {"P_2A", 'A', "Inne koszty"}),
    FormPositionAdded("P_2A", {"P_2B", 'N', "Rok"}),
    FormPositionRenumbered("P_3", "P_4"),
    FormPositionReworded("P_1", "Przychody razem"),
};
// Each step works on the result of the one before: P_4 becomes P_5 first, and the later steps must
// call it P_5. A null caption keeps the old one, so P_2B stays "Rok" while its kind goes from N to
// C.
const TFormPositionChange Fourth[] = {
    FormPositionRemoved("P_2A"),
    FormPositionReworded("P_2B", nullptr, 'C'),
    FormPositionRenumbered("P_4", "P_5"),
    FormPositionReworded("P_5", "Podatek należny", 'A'),
    FormPositionAdded("P_5", {"P_6", 'T', "Uwagi"}),
};
// Version 3 is listed without changes so that it exists; a version not listed, such as 5, is an
// error to ask for.
const TFormVersionChanges Later[] = {{2, Second}, {3, {}}, {4, Fourth}};

TEST(VersionedPositions, EachVersionIsTheOneBeforeItWithItsChanges)
{
    const TVersionedPositions form("PIT-X", 1, First, Later);
    EXPECT_EQ(form.Versions(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(form.HasVersion(3));
    EXPECT_FALSE(form.HasVersion(5));
    EXPECT_EQ(Listed(form.Positions(1)), QString::fromUtf8("P_1 A Przychód; P_2 A Koszty; P_3 C Podatek"));
    // The empty anchor put P_0 in front, and P_2B could follow P_2A because an earlier step had
    // added it. P_4 keeps the place, kind and caption of P_3, and P_1 keeps its kind A as the
    // rewording gave none.
    const QString second = QString::fromUtf8(
        "P_0 W Cel; P_1 A Przychody razem; P_2 A Koszty; P_2A A Inne koszty; P_2B N Rok; P_4 C Podatek");
    EXPECT_EQ(Listed(form.Positions(2)), second);
    EXPECT_EQ(Listed(form.Positions(3)), second);
    EXPECT_EQ(Listed(form.Positions(4)), QString::fromUtf8(
        "P_0 W Cel; P_1 A Przychody razem; P_2 A Koszty; P_2B C Rok; P_5 A Podatek należny; P_6 T Uwagi"));

    // Without later changes a form has just its first version, whose number need not be 1.
    const TVersionedPositions single("PIT-Y", 7, First);
    EXPECT_EQ(single.Versions(), (std::vector<int>{7}));
    EXPECT_EQ(single.Positions(7).size(), 3u);
}

TEST(VersionedPositions, ChangesThatDoNotFitTheListAreRefused)
{
    // Each list breaks one rule. A position used as an anchor, removed, renumbered or reworded
    // must be in the list. A new name must not be taken, wherever it stands: P_3 is refused after
    // P_1 although the other P_3 is last. A name must not be empty.
    const TFormPositionChange missingAnchor[] = {FormPositionAdded("P_9", {"P_10", 'A', "X"})};
    const TFormPositionChange addedTwice[] = {FormPositionAdded("P_1", {"P_3", 'A', "X"})};
    const TFormPositionChange removedMissing[] = {FormPositionRemoved("P_9")};
    const TFormPositionChange renumberedOnto[] = {FormPositionRenumbered("P_1", "P_2")};
    const TFormPositionChange renumberedMissing[] = {FormPositionRenumbered("P_9", "P_10")};
    const TFormPositionChange rewordedMissing[] = {FormPositionReworded("P_9", "X")};
    const TFormPositionChange unnamed[] = {FormPositionAdded("P_1", {"", 'A', "X"})};
    const struct {
        std::span<const TFormPositionChange> Changes;
        const char* Message;
    } cases[] = {
        {missingAnchor, "Wersja 2 formularza PIT-X zmienia pozycję P_9, której nie ma w wersji poprzedniej."},
        {addedTwice, "Wersja 2 formularza PIT-X ma pozycję P_3 dwa razy."},
        {removedMissing, "Wersja 2 formularza PIT-X zmienia pozycję P_9, której nie ma w wersji poprzedniej."},
        {renumberedOnto, "Wersja 2 formularza PIT-X ma pozycję P_2 dwa razy."},
        {renumberedMissing, "Wersja 2 formularza PIT-X zmienia pozycję P_9, której nie ma w wersji poprzedniej."},
        {rewordedMissing, "Wersja 2 formularza PIT-X zmienia pozycję P_9, której nie ma w wersji poprzedniej."},
        {unnamed, "Wersja 2 formularza PIT-X ma pozycję bez nazwy."},
    };
    for (const auto& c : cases) {
        const TFormVersionChanges later[] = {{2, c.Changes}};
        // Building the form does not throw; the error comes from asking for the version with the
        // bad change, and version 1 stays readable.
        const TVersionedPositions form("PIT-X", 1, First, later);
        EXPECT_EQ(MessageOf<EFormPositionsError>([&] { form.Positions(2); }), QString::fromUtf8(c.Message));
        EXPECT_EQ(form.Positions(1).size(), 3u) << "the first version is still read";
    }

    const TVersionedPositions form("PIT-X", 1, First, Later);
    EXPECT_EQ(MessageOf<EFormPositionsError>([&] { form.Positions(5); }), QString::fromUtf8("Formularz PIT-X nie ma wersji 5."));
    // Version 2 is present, but after 3. The order is checked, so the answer is an error and not a
    // list.
    const TFormVersionChanges backwards[] = {{3, {}}, {2, {}}};
    const TVersionedPositions disordered("PIT-X", 1, First, backwards);
    EXPECT_EQ(MessageOf<EFormPositionsError>([&] { disordered.Positions(2); }),
              QString::fromUtf8("Wersja 2 formularza PIT-X nie następuje po wersji 3."));
    // The first list is held to the same rule against repeated names.
    const TFormPositionDef twice[] = {{"P_1", 'A', "X"}, {"P_1", 'A', "Y"}};
    EXPECT_EQ(MessageOf<EFormPositionsError>([&] { TVersionedPositions("PIT-X", 1, twice).Positions(1); }),
              QString::fromUtf8("Wersja 1 formularza PIT-X ma pozycję P_1 dwa razy."));
}

} // namespace
