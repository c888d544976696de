// Days and codes between editors and records, as every payroll window moves them.

#include "ui/uAppFieldValues.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// Checks the conversions between editors and records: a date editor to a whole day number and
// back, a day number to text, and a code to the index of its combo box item. Zero stands for "no
// day" throughout and -1 for "no item", and the tests also pass null editors and lists to pin
// those answers.
TEST(AppFieldValues, DateEditorsReadWholeDaysAndZeroForEmpty)
{
    TDateEdit edit;
    EXPECT_EQ(DateEditValue(&edit), 0) << "an empty editor";
    EXPECT_EQ(DateEditValue(nullptr), 0);

    SetDateEditValue(&edit, EncodeDateTime(2024, 3, 5, 18, 30, 0, 0));
    EXPECT_EQ(edit.text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(DateEditValue(&edit), EncodeDate(2024, 3, 5)) << "the whole day";

    edit.setText(QStringLiteral("31.02.2024"));
    EXPECT_EQ(DateEditValue(&edit), 0) << "a day that does not exist";

    SetDateEditValue(&edit, EncodeDate(2024, 3, 5));
    // The editor holds a day first, so this shows that zero really clears it.
    SetDateEditValue(&edit, 0);
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(DateEditValue(&edit), 0);
}

TEST(AppFieldValues, DayTextsAreEmptyWithoutAWholeDay)
{
    EXPECT_EQ(PayrollDateText(0), QString());
    // 0.75 is a time of 18:00 with day number zero, so there is no day to print.
    EXPECT_EQ(PayrollDateText(0.75), QString());
    EXPECT_EQ(PayrollDateText(EncodeDateTime(2024, 3, 5, 18, 30, 0, 0)), QStringLiteral("05.03.2024"));
}

TEST(AppFieldValues, CodeListsFindTheFirstItemOfTheCodeAndABlank)
{
    const char* regions[] = {"Dolnośląski", "Kujawsko-Pomorski", "Lubelski", "Lubuski", "Łódzki", "Małopolski",
                             "Mazowiecki", "Opolski", "Podkarpacki", "Podlaski", "Pomorski", "Śląski",
                             "Świętokrzyski", "Warmińsko-Mazurski", "Wielkopolski", "Zachodniopomorski"};
    QComboBox nfz;
    // Item i carries the code i + 1 padded to two digits, so "07R" sits at index 6.
    for (int i = 0; i < 16; ++i)
        nfz.addItem(Format(QStringLiteral("%.2dR - %s"), i + 1, QString::fromUtf8(regions[i])));
    struct TCase {
        const char* Code;
        int Index;
    };
    // Blanks around a code are ignored, but the rest must match the whole code and its letter
    // case: "07" and "07r" find nothing, and "17R" lies past the last item.
    const TCase cases[] = {{"07R", 6}, {" 07R ", 6}, {"16R", 15}, {"07", -1}, {"07r", -1}, {"   ", -1}, {"", -1}, {"17R", -1}};
    for (const TCase& c : cases)
        EXPECT_EQ(ComboIndexOfCode(&nfz, QString::fromLatin1(c.Code)), c.Index) << '"' << c.Code << '"';

    QComboBox offices;
    // "14710" begins with "1471", so these items catch a search that compares only the beginning
    // of the text.
    offices.addItems({QStringLiteral("1471 - Urząd Skarbowy Warszawa-Mokotów"), QStringLiteral("1471 - Drugi wpis"),
                      QStringLiteral("14710 - Inny")});
    EXPECT_EQ(ComboIndexOfCode(&offices, QStringLiteral("1471")), 0) << "of two items the first";
    EXPECT_EQ(ComboIndexOfCode(&offices, QStringLiteral("14710")), 2);
    EXPECT_EQ(ComboIndexOfCode(nullptr, QStringLiteral("1471")), -1);
}

} // namespace
