// The two day dialogs of the working-time window and the parsers they share: what counts as a start and a
// length, the kinds that carry no hours, zero hours refused for a plan and accepted for a record, the
// breastfeeding breaks, and the way back to the schedule only for a stored record.

#include "payroll/windows/uWorkSchedulesForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "platform/rtl/DateTime.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A Monday is needed here: the tests expect its weekday name in the subtitle, and six days later
// has to fall on a Sunday.
const TDateTime DialogMonday = EncodeDate(2025, 3, 3);

// Start and length are in minutes, so 420 and 720 mean 7:00 for 12 hours. The id and company are
// set because the dialog does not show them, and a test checks that they survive reading the day
// back.
TScheduleDay DialogWorkDay(int AStart, int AMinutes)
{
    TScheduleDay d = NewWorkDay(7, DialogMonday, AStart, AMinutes);
    d.Id = 41;
    d.CompanyId = 3;
    d.Notes = QStringLiteral("zmiana");
    return d;
}

// The record says 8:00 for 9 hours, while the plan handed in beside it says 7:00 for 8 hours. The
// difference lets a test see that the fields are filled from the record.
TWorkRecordDay DialogStoredRecord()
{
    TWorkRecordDay r;
    r.Id = 12;
    r.CompanyId = 3;
    r.PersonId = 7;
    r.Date = DialogMonday;
    r.StartMinute = 480;
    r.Minutes = 540;
    r.BreastfeedingMinutes = 60;
    r.Notes = QStringLiteral("polecenie");
    return r;
}

// Tells the footer buttons from other push buttons by their ModalResult property, in the order of
// the object tree. The ampersand of the mnemonic is cut from a copy of the text, so the button
// keeps its own.
QStringList DialogFooterCaptions(const TAppCodeForm& AForm)
{
    QStringList r;
    for (QPushButton* b : AForm.findChildren<QPushButton*>())
        if (b->property("ModalResult").isValid())
            r << b->text().remove(QLatin1Char('&'));
    return r;
}

} // namespace

ARDENO_APP_WINDOW(ScheduleDayForm, [] { return AppWindowSample(std::make_unique<TfrmScheduleDay>(nullptr, DialogWorkDay(420, 720))); });
// Both flags are true, so the sample has the break field and the button back to the schedule in
// it.
ARDENO_APP_WINDOW(WorkRecordDayForm, [] {
    return AppWindowSample(std::make_unique<TfrmWorkRecordDay>(nullptr, DialogStoredRecord(), DialogWorkDay(420, 480), true, true));
});

TEST(WorkTimeTextsTest, StartsAndLengthsParseByTheirPatterns)
{
    // Minutes is compared just for the valid rows; in the refused rows its 0 means nothing.
    struct Case {
        const char* Text;
        bool Valid;
        int Minutes;
    };
    // A bare number is an hour, and 19:30 gives 19 x 60 + 30 = 1170. Minutes need two digits after
    // a colon or a dot, a comma is refused, and the last start of a day is 23:59.
    const Case starts[] = {{"7", true, 420},    {"7.00", true, 420}, {" 19:30 ", true, 1170}, {"0", true, 0},  {"23:59", true, 1439},
                           {"7:5", false, 0},   {"24:00", false, 0}, {"24", false, 0},        {"7:60", false, 0}, {"", false, 0},
                           {"7,00", false, 0},  {"123", false, 0}};
    for (const Case& c : starts) {
        // Starting from -1 shows that the parser really wrote the value: for "0" a result left
        // untouched would not pass as midnight.
        int minute = -1;
        EXPECT_EQ(ParseTimeOfDay(QString::fromUtf8(c.Text), minute), c.Valid) << "start " << c.Text;
        if (c.Valid) {
            EXPECT_EQ(minute, c.Minutes) << "start " << c.Text;
        }
    }
    // A comma or a dot here means a decimal fraction, so "7.5" is 450 minutes, unlike the dot in a
    // start. The limit of 24 hours is included. The halves go to the even minute: 0,025 h is 1.5
    // minutes and gives 2, 0,075 h is 4.5 and gives 4.
    const Case lengths[] = {{"12", true, 720},   {"7:30", true, 450}, {"7,5", true, 450},   {"7.5", true, 450},  {"24:00", true, 1440},
                            {"24", true, 1440},  {"0", true, 0},      {"0,025", true, 2},   {"0,075", true, 4},  {"24,5", false, 0},
                            {"8:75", false, 0},  {"25", false, 0},    {"24:01", false, 0},  {"-1", false, 0},    {"", false, 0},
                            {"abc", false, 0}};
    for (const Case& c : lengths) {
        int minutes = -1;
        EXPECT_EQ(ParseDuration(QString::fromUtf8(c.Text), minutes), c.Valid) << "length " << c.Text;
        if (c.Valid) {
            EXPECT_EQ(minutes, c.Minutes) << "length " << c.Text;
        }
    }
    EXPECT_EQ(HoursInputText(450), QStringLiteral("7,5"));
    EXPECT_EQ(HoursInputText(720), QStringLiteral("12"));
    // 460 / 60 is 7.666..., shown with two decimals. Reading it back gives 7.67 x 60 = 460.2,
    // which still rounds to 460 minutes.
    EXPECT_EQ(HoursInputText(460), QStringLiteral("7,67"));
    EXPECT_EQ(WeekDayName(DialogMonday), QStringLiteral("poniedziałek"));
    EXPECT_EQ(WeekDayName(DialogMonday + 6), QStringLiteral("niedziela"));
}

TEST(ScheduleDayDialogTest, ShowsTheDayAndReadsWorkOrAFreeKind)
{
    TfrmScheduleDay dialog(nullptr, DialogWorkDay(420, 450));
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Dzień harmonogramu"));
    EXPECT_EQ(dialog.SubtitleText(), QStringLiteral("03.03.2025, poniedziałek"));
    QStringList kinds;
    for (int i = 0; i < WindowPart<TFilterComboBox>(&dialog, "Rodzaj dnia:")->count(); ++i)
        kinds << WindowPart<TFilterComboBox>(&dialog, "Rodzaj dnia:")->itemText(i);
    // The order matters as well as the texts, since the steps below choose the kinds by index: 1
    // is a free day and 0 is work.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("P - Praca"), QStringLiteral("W5 - Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"),
                                  QStringLiteral("WN - Niedziela lub święto - wolne"),
                                  QStringLiteral("WS - Dzień wolny za pracę w niedzielę lub święto")}));
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "edtStart")->text(), QStringLiteral("7:00"));
    // 450 minutes come out as a decimal number, though the caption also allows the form 7:30.
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Czas pracy (godz., np. 12 albo 7:30):")->text(), QStringLiteral("7,5"));
    EXPECT_TRUE(WindowPart<QLineEdit>(&dialog, "edtStart")->isEnabled());

    // A free kind after a work day carries no hours, whatever the fields still show.
    WindowPart<TFilterComboBox>(&dialog, "Rodzaj dnia:")->setCurrentIndex(1);
    EXPECT_FALSE(WindowPart<QLineEdit>(&dialog, "edtStart")->isEnabled());
    EXPECT_FALSE(WindowPart<QLineEdit>(&dialog, "Czas pracy (godz., np. 12 albo 7:30):")->isEnabled());
    TScheduleDay read;
    // ReadDay returns the day given to the constructor with the dialog's fields laid over it. That
    // is how the id 41 comes back in a variable that started empty.
    ASSERT_TRUE(dialog.ReadDay(read));
    EXPECT_EQ(read.Kind, TScheduleDayKind::sdkFree);
    EXPECT_EQ(read.StartMinute, 0);
    EXPECT_EQ(read.Minutes, 0);
    EXPECT_EQ(read.Id, 41) << "what the dialog does not show is kept";
    EXPECT_EQ(read.CompanyId, 3);

    // Back to work first, as a free kind carries no hours and its time fields are disabled, while
    // the cases below are about the texts in them.
    WindowPart<TFilterComboBox>(&dialog, "Rodzaj dnia:")->setCurrentIndex(0);
    struct Case {
        const char* Start;
        const char* Length;
        const char* Error;
    };
    // Each row has one bad field, so the message shows which one was refused. The length "0"
    // passes the parser but not this dialog, because a planned work day needs some hours.
    const Case refused[] = {{"7:5", "8", "Podaj początek pracy jako gg:mm (np. 7:00)."},
                            {"7:00", "0", "Podaj czas pracy w godzinach (np. 12 albo 7:30), najwyżej 24."},
                            {"7:00", "24,5", "Podaj czas pracy w godzinach (np. 12 albo 7:30), najwyżej 24."}};
    for (const Case& c : refused) {
        WindowPart<QLineEdit>(&dialog, "edtStart")->setText(QString::fromUtf8(c.Start));
        WindowPart<QLineEdit>(&dialog, "Czas pracy (godz., np. 12 albo 7:30):")->setText(QString::fromUtf8(c.Length));
        EXPECT_FALSE(dialog.ReadDay(read)) << c.Start << " " << c.Length;
        EXPECT_EQ(dialog.StatusText(), QString::fromUtf8(c.Error));
        EXPECT_TRUE(dialog.StatusIsError());
    }
    // The same dialog accepts good values after the refusals: 19 x 60 = 1140 and 12 x 60 = 720, a
    // shift running past midnight. The notes lose their outer spaces.
    WindowPart<QLineEdit>(&dialog, "edtStart")->setText(QStringLiteral("19"));
    WindowPart<QLineEdit>(&dialog, "Czas pracy (godz., np. 12 albo 7:30):")->setText(QStringLiteral("12"));
    WindowPart<QLineEdit>(&dialog, "Uwagi:")->setText(QStringLiteral("  noc  "));
    ASSERT_TRUE(dialog.ReadDay(read));
    EXPECT_EQ(read.Kind, TScheduleDayKind::sdkWork);
    EXPECT_EQ(read.StartMinute, 1140);
    EXPECT_EQ(read.Minutes, 720);
    EXPECT_EQ(read.Notes, QStringLiteral("noc"));
}

TEST(WorkRecordDayDialogTest, ZeroHoursBreaksAndTheWayBackToTheSchedule)
{
    // A free day without a record starts at 7:00 with no hours, and offers no way back.
    const TScheduleDay freeDay = NewFreeDay(7, DialogMonday, TScheduleDayKind::sdkFree);
    // The 25 minutes are put in although this dialog hides the break field, to show that reading
    // the record does not wipe them.
    TWorkRecordDay fresh;
    fresh.Date = DialogMonday;
    fresh.BreastfeedingMinutes = 25;
    {
        TfrmWorkRecordDay dialog(nullptr, fresh, freeDay, false, false);
        EXPECT_EQ(dialog.TitleText(), QStringLiteral("Czas pracy w dniu"));
        EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "edtStart")->text(), QStringLiteral("7:00"));
        EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Przepracowano (godz.; 0 - bez pracy):")->text(), QStringLiteral("0"));
        EXPECT_TRUE(WindowParts<QPushButton>(&dialog, QStringLiteral("Według harmonogramu")).isEmpty());
        EXPECT_EQ(DialogFooterCaptions(dialog), (QStringList{QStringLiteral("Zapisz"), QStringLiteral("Anuluj")}));
        // Neither dialog is shown in this test, so isVisible would be false for the field in both.
        // isHidden tells whether the field itself was hidden.
        EXPECT_TRUE(WindowPart<QLineEdit>(&dialog, "Przerwy na karmienie (min)")->isHidden());
        TWorkRecordDay read;
        ASSERT_TRUE(dialog.ReadRecord(read)) << "0 hours is a day without work";
        EXPECT_EQ(read.Minutes, 0);
        EXPECT_EQ(read.StartMinute, 420);
        EXPECT_EQ(read.BreastfeedingMinutes, 25) << "a hidden break field keeps the minutes";
        // Zero was accepted a moment ago, so the refusal here comes from the upper limit, and the
        // message names both ends of the range.
        WindowPart<QLineEdit>(&dialog, "Przepracowano (godz.; 0 - bez pracy):")->setText(QStringLiteral("25"));
        EXPECT_FALSE(dialog.ReadRecord(read));
        EXPECT_EQ(dialog.StatusText(), QStringLiteral("Podaj czas pracy w godzinach (np. 12 albo 7:30; 0 - bez pracy), najwyżej 24."));
    }

    // A stored record shows its own time, its breaks and the way back.
    TfrmWorkRecordDay dialog(nullptr, DialogStoredRecord(), DialogWorkDay(420, 480), true, true);
    // 8:00 is the record's 480 minutes; the plan's 420 would show 7:00.
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "edtStart")->text(), QStringLiteral("8:00"));
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Przepracowano (godz.; 0 - bez pracy):")->text(), QStringLiteral("9"));
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Przerwy na karmienie (min)")->text(), QStringLiteral("60"));
    EXPECT_FALSE(WindowPart<QLineEdit>(&dialog, "Przerwy na karmienie (min)")->isHidden());
    EXPECT_EQ(DialogFooterCaptions(dialog),
              (QStringList{QStringLiteral("Zapisz"), QStringLiteral("Według harmonogramu"), QStringLiteral("Anuluj")}));
    TWorkRecordDay read;
    // One step above the range, one below it, and a text that is no number; the three share one
    // message.
    for (const char* bad : {"91", "-1", "x"}) {
        WindowPart<QLineEdit>(&dialog, "Przerwy na karmienie (min)")->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(dialog.ReadRecord(read)) << bad;
        EXPECT_EQ(dialog.StatusText(), QStringLiteral("Przerwy na karmienie: liczba minut od 0 do 90 (art. 187 KP)."));
    }
    // A blank text counts as zero minutes and not as a bad number, so clearing the field is a way
    // to remove the breaks.
    WindowPart<QLineEdit>(&dialog, "Przerwy na karmienie (min)")->setText(QStringLiteral(" "));
    ASSERT_TRUE(dialog.ReadRecord(read));
    EXPECT_EQ(read.BreastfeedingMinutes, 0) << "an empty break field saves 0";
    WindowPart<QLineEdit>(&dialog, "Przerwy na karmienie (min)")->setText(QStringLiteral("90"));
    ASSERT_TRUE(dialog.ReadRecord(read));
    EXPECT_EQ(read.BreastfeedingMinutes, 90);
    EXPECT_EQ(read.Id, 12);

    // The dialog ends as Accepted here too, so the result alone does not tell the caller that the
    // record is to go; DeleteRequested does. The click comes last because it closes the dialog.
    WindowPart<QPushButton>(&dialog, "Według harmonogramu")->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dialog.DeleteRequested());
    EXPECT_EQ(dialog.WorkRecord().Minutes, 540) << "the record comes back as it came in";
}
