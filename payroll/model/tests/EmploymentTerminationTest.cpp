/*
 * Checks the two code tables used when an employment ends, one of termination modes and one of
 * legal bases, together with the texts shown for them. The first test fixes the size, order and
 * uniqueness of the codes and ties each picker item to its code and text. The second looks codes
 * up in both tables at once, and the third goes the other way, from the text of a picker back to
 * the code.
 */
#include "payroll/model/uEmploymentTermination.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The expected texts hold Polish letters, the section sign and superscripts, so the literals have
// to be decoded as UTF-8.
QString EtText(const char* AUtf8) { return QString::fromUtf8(AUtf8); }

} // namespace

TEST(EmploymentTerminationTest, TablesInOrderWithTheirItems)
{
    const QStringList modes = TerminationModeCodes();
    const QStringList legal = TerminationLegalCodes();
    // The sizes are asserted, not merely expected, because the indexed reads below would run past
    // the end of a shorter list.
    ASSERT_EQ(modes.size(), 34);
    ASSERT_EQ(legal.size(), 64);
    EXPECT_EQ(modes.first(), "20R");
    // Counting from 20R at index 0, index 26 is 20 + 26 = 46, the last code with R; the codes with
    // W follow directly.
    EXPECT_EQ(modes.at(26), "46R");
    EXPECT_EQ(modes.at(27), "47W");
    EXPECT_EQ(modes.last(), "53W");
    EXPECT_EQ(legal.first(), "400");
    // The numbering has a gap: 455 is followed by 457, so a legal code cannot be computed from its
    // index.
    EXPECT_EQ(legal.at(55), "455");
    EXPECT_EQ(legal.at(56), "457");
    EXPECT_EQ(legal.last(), "550");
    EXPECT_FALSE(legal.contains("456"));
    // A set drops repeated values, so an unchanged size means no code occurs twice.
    EXPECT_EQ(QSet<QString>(modes.begin(), modes.end()).size(), 34);
    EXPECT_EQ(QSet<QString>(legal.begin(), legal.end()).size(), 64);

    const QStringList modeItems = TerminationModeItems();
    const QStringList legalItems = TerminationLegalItems();
    ASSERT_EQ(modeItems.size(), 34);
    ASSERT_EQ(legalItems.size(), 64);
    EXPECT_EQ(modeItems.first(),
              EtText("20R - bez wypowiedzenia przez pracownika w związku z przejściem zakładu pracy na innego pracodawcę"));
    EXPECT_EQ(legalItems.last(), EtText("550 - inna podstawa prawna (wpisz ją w opisie)"));
    // Every item goes back to its own code and carries its own text.
    for (int i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modeItems.at(i), modes.at(i) + " - " + TerminationModeText(modes.at(i))) << i;
        EXPECT_EQ(TerminationCodeFromItem(modeItems.at(i)), modes.at(i)) << i;
    }
    for (int i = 0; i < legal.size(); ++i) {
        EXPECT_EQ(legalItems.at(i), legal.at(i) + " - " + TerminationLegalBasisText(legal.at(i))) << i;
        EXPECT_EQ(TerminationCodeFromItem(legalItems.at(i)), legal.at(i)) << i;
    }
}

TEST(EmploymentTerminationTest, LookUpsOfModesAndLegalBases)
{
    const QString expiry = EtText("z upływem czasu, na który była zawarta umowa o pracę");
    const QString fixedTerm = EtText("art. 30 § 1 pkt 4 KP (upływ czasu, na który zawarto umowę)");
    const struct {
        const char* Code;
        // Every code is looked up in both tables, and an empty text means that the table does not
        // know it. Spaces around a code and its case are ignored, but the whole code must match:
        // neither 28 nor 28R1 finds 28R.
        QString Mode;
        QString Legal;
        const char* Name;
    } cases[] = {
        {"28R", expiry, {}, "mode code as stored"},
        {" 28r ", expiry, {}, "mode code in lower case between spaces"},
        {"53W", EtText("w przypadkach określonych w przepisach szczególnych"), {}, "last mode"},
        {"30R", EtText("ze skróconym okresem wypowiedzenia (art. 36¹ KP albo przepisy innych ustaw)"), {},
         "mode text with a superscript"},
        {"407", {}, fixedTerm, "legal code"},
        {" 407 ", {}, fixedTerm, "legal code between spaces"},
        {"415", {}, EtText("art. 30 § 1 pkt 3 w zw. z art. 55 § 1¹ KP"), "legal text with a superscript"},
        {"456", {}, {}, "the code missing from the legal table"},
        {"28", {}, {}, "part of a code"},
        {"28R1", {}, {}, "a code with a tail"},
        {"", {}, {}, "empty"},
        {"   ", {}, {}, "spaces only"},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.Code);
        EXPECT_EQ(TerminationModeText(code), c.Mode) << c.Name;
        EXPECT_EQ(TerminationLegalBasisText(code), c.Legal) << c.Name;
        // The yes-or-no checks must agree with the texts, so their expected results are derived
        // from the same two columns.
        EXPECT_EQ(IsTerminationModeCode(code), !c.Mode.isEmpty()) << c.Name;
        EXPECT_EQ(IsTerminationLegalCode(code), !c.Legal.isEmpty()) << c.Name;
    }
}

TEST(EmploymentTerminationTest, CodeFromPickerTextAndInitiator)
{
    const struct {
        // The first word has to be a known code as it stands. Later words are not searched, and
        // 23R-wypowiedzenie fails because without a space the whole string is one word. The code
        // comes back as typed, so 28r stays in lower case.
        const char* Item;
        const char* Code;
        const char* Name;
    } cases[] = {
        {"23R - wypowiedzenie przez pracodawcę", "23R", "mode item"},
        {"550", "550", "legal code alone"},
        {"  407 - cokolwiek  ", "407", "item between spaces"},
        {"28r - z upływem czasu", "28r", "lower-case code kept as typed"},
        {"Umowa 23R", "", "first word no code"},
        {"456 - brak", "", "the missing legal code"},
        {"23R-wypowiedzenie", "", "no space after the code"},
        {"", "", "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminationCodeFromItem(QString::fromUtf8(c.Item)), QString::fromUtf8(c.Code)) << c.Name;

    EXPECT_EQ(TerminationInitiatorText(1), "pracownik");
    EXPECT_EQ(TerminationInitiatorText(2), "pracodawca");
    // Values other than 1 and 2 give an empty text instead of an error.
    for (int party : {0, 3, -1})
        EXPECT_TRUE(TerminationInitiatorText(party).isEmpty()) << party;
}
