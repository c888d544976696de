// The three record dialogs of the medical duty window: hours and norms as typed, the info line of a duty,
// the contract preselected for a norm period, the person of a record kept in the list, the rules and the
// store's refusals in the status line, the read-only dialog, and Execute leaving a cancelled record alone.

#include "payroll/medical/windows/tests/MedicalWindowTestSupport.h"
#include "ui/testing/uAppWindowParts.h"

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class MedicalRecordDialogsTest : public TMedicalWindowStore {
protected:
    // Gives the position in Persons(), which the tests use directly as the index of the person
    // combo, so both must keep the same order. An absent person gives -1, and the combo then has
    // no selection.
    int IndexOf(const TMedicalRecordForm& ADialog, qint32 APerson)
    {
        for (int i = 0; i < ADialog.Persons().size(); ++i)
            if (ADialog.Persons()[i].Id == APerson)
                return i;
        return -1;
    }
};

} // namespace

// One dialog is fed a series of typed hours, and the duty it reads is compared with the info line
// it shows. Two saves then show what reaches the store.
TEST_F(MedicalRecordDialogsTest, TheHoursAreReadAsTypedAndTheInfoLineFollowsThem)
{
    // The 10th of March 2025 is a Monday, so no Sunday hours enter the split: 15:35-22:00 and
    // 06:00-08:00 give 8 hours 25 minutes by day.
    TfrmMedicalDuty dialog(nullptr, &Store, NewDuty(Day(3, 10), 935, 480, Bartosz), U("kadry"), true);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), U("Nowy dyżur medyczny|Grafik dyżurów"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "cmbKind")->count(), 2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "cmbKind")->itemText(1), U("Gotowość do udzielania świadczeń poza zakładem (art. 98)"));
    const QString hint = U("Koniec nie późniejszy niż początek - dyżur kończy się następnego dnia (np. 15:35-08:00); równe godziny - 24 godz.");
    const QString hoursError = U("Podaj godziny dyżuru w postaci GG:MM (np. 15:35 i 08:00).");
    // A dot or a bare hour is accepted, and 24:00 only as the end, where it becomes minute 0.
    // Equal hours mean a full day: 16 hours by day and 8 at night. Where an hour cannot be read,
    // the info line falls back to the hint.
    struct {
        const char* Name;
        QString Start, End;
        int StartMinute, EndMinute;
        QString Error, Info;
    } const cases[] = {
        {"15.35 to 8", U("15.35"), U("8"), 935, 480, {},
         U("Dyżur 15:35-08:00 (+1 dzień): 16 godz. 25 min (dzień 8 godz. 25 min, noc 8 godz.).")},
        {"24:00 as the end", U("08:00"), U("24:00"), 480, 0, {}, U("Dyżur 08:00-00:00: 16 godz. (dzień 14 godz., noc 2 godz.).")},
        {"equal hours", U("8"), U("8:00"), 480, 480, {}, U("Dyżur 08:00-08:00 (+1 dzień): 24 godz. (dzień 16 godz., noc 8 godz.).")},
        {"24:00 as the start", U("24:00"), U("8"), -1, 480, hoursError, hint},
        {"minutes 60", U("15:60"), U("8"), -1, 480, hoursError, hint},
        {"letters", U("15:35"), U("osiem"), 935, -1, hoursError, hint},
    };
    // The dialog is shared by the cases, so each sets both fields and leaves nothing over from the
    // one before.
    for (const auto& c : cases) {
        WindowPart<QLineEdit>(&dialog, "edtStart")->setText(c.Start);
        WindowPart<QLineEdit>(&dialog, "edtEnd")->setText(c.End);
        QString error;
        // A duty is returned even with an error: the unreadable hour is -1 and the other one is
        // still read, as 935 beside the letters shows.
        const TMedicalDuty read = dialog.ReadDuty(error);
        EXPECT_EQ(read.StartMinute, c.StartMinute) << c.Name;
        EXPECT_EQ(read.EndMinute, c.EndMinute) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
        EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), c.Info) << c.Name;
    }

    // The readiness kind: its whole length, outside working time.
    WindowPart<QLineEdit>(&dialog, "edtStart")->setText(U("16"));
    WindowPart<QLineEdit>(&dialog, "edtEnd")->setText(U("2"));
    // Index 1 is readiness. From 16:00 to 02:00 it is 10 hours, shown without a day and night
    // split because it is not working time.
    WindowPart<TFilterComboBox>(&dialog, "cmbKind")->setCurrentIndex(1);
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), U("Gotowość 16:00-02:00 (+1 dzień): 10 godz. - poza czasem pracy; wezwanie do podmiotu leczniczego "
                                            "wpisz jako dyżur (art. 98 ust. 4)."));
    // Setting 0 empties the date. The hours are still readable, but without a date the line
    // returns to the hint.
    SetDateEditValue(WindowPart<TDateEdit>(&dialog, "edtDate"), 0);
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), hint);

    // 24:00 as the end is stored as midnight: 08:00-24:00 lasts 960 minutes.
    SetDateEditValue(WindowPart<TDateEdit>(&dialog, "edtDate"), Day(3, 20));
    // The kind is set back to a duty, because the earlier part left the shared dialog on
    // readiness.
    WindowPart<TFilterComboBox>(&dialog, "cmbKind")->setCurrentIndex(0);
    WindowPart<QLineEdit>(&dialog, "edtStart")->setText(U("8"));
    WindowPart<QLineEdit>(&dialog, "edtEnd")->setText(U("24:00"));
    WindowPart<QLineEdit>(&dialog, "edtPlace")->setText(U("  Izba przyjęć "));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    TMedicalDuty stored;
    ASSERT_TRUE(Store.FindDuty(dialog.Record().Id, stored));
    // An end of 0 is not later than the start of 480, so it belongs to the next day: 1440 - 480 is
    // 960 minutes.
    EXPECT_EQ(stored.EndMinute, 0);
    EXPECT_EQ(stored.Minutes(), 960);
    // The blanks typed around the place are cut off before it is stored.
    EXPECT_EQ(stored.Place, U("Izba przyjęć"));
    EXPECT_EQ(stored.CreatedBy, U("kadry"));

    // An unreadable hour is refused before the rules and nothing is stored.
    TfrmMedicalDuty refused(nullptr, &Store, NewDuty(Day(3, 21), 935, 480, Bartosz), U("kadry"), true);
    // Only the start is spoilt; the proposed end stays readable, so the message can come from this
    // field alone.
    WindowPart<QLineEdit>(&refused, "edtStart")->setText(U("24:00"));
    EXPECT_FALSE(refused.Save());
    EXPECT_EQ(refused.StatusText(), hoursError);
    EXPECT_TRUE(refused.StatusIsError());
    EXPECT_EQ(Store.GetDuties(Company, Day(3, 21), Day(3, 21), 0).size(), 0);
}

// A norm is a length of time and is read more strictly than an hour of the day. The second half
// follows the contract list: proposed for a new period, fixed for a stored one, and reread when
// the person changes.
TEST_F(MedicalRecordDialogsTest, TheNormIsReadInHoursAndMinutesAndTheLastContractIsProposed)
{
    // With a second contract from June there is a choice to make, so the preselection below means
    // something.
    const qint32 second = AddContract(Bartosz, {U("UP/3/2025"), U("2025-06-01")});
    TfrmMedicalEmployee fresh(nullptr, &Store, TMedicalEmployee::New(Company, Bartosz, 0), U("kadry"), true);
    EXPECT_EQ(fresh.TitleText() + u'|' + fresh.SubtitleText(), U("Nowy pracownik medyczny|Norma 7 godz. 35 min"));
    ASSERT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbContract")->count(), 2);
    // The payroll lists the latest first; a new period takes the person's last contract.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbContract")->itemText(0), U("UP/3/2025 od 01.06.2025"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbContract")->itemText(1), U("UP/2/2025 od 01.01.2025"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbContract")->currentIndex(), 0);
    EXPECT_EQ(WindowPart<QLineEdit>(&fresh, "tygodniowa (GG:MM)")->text(), U("37:55"));

    const QString normError = U("Podaj normę w postaci GG:MM (np. 07:35 i 37:55).");
    // Minutes are required after a colon, so 37.55 and 38 are refused although the duty dialog
    // takes such hours. A bad daily norm reports an error while the weekly one is still read: 37 *
    // 60 + 55 is 2275.
    struct {
        const char* Name;
        QString Daily, Weekly;
        int WeeklyMinutes;
        QString Error;
    } const cases[] = {
        {"37.55", U("7:35"), U("37.55"), -1, normError},
        {"38", U("7:35"), U("38"), -1, normError},
        {"37:60", U("7:35"), U("37:60"), -1, normError},
        {"daily 7:61", U("7:61"), U("37:55"), 2275, normError},
        {"37:55", U("7:35"), U("37:55"), 2275, {}},
        {"0:00", U("7:35"), U("0:00"), 0, {}},
    };
    // The order of the cases matters: the last one leaves 0:00 in the weekly field, and the save
    // after the loop relies on it.
    for (const auto& c : cases) {
        WindowPart<QLineEdit>(&fresh, "Norma dobowa (GG:MM)")->setText(c.Daily);
        WindowPart<QLineEdit>(&fresh, "tygodniowa (GG:MM)")->setText(c.Weekly);
        QString error;
        EXPECT_EQ(fresh.ReadEmployee(error).WeeklyMinutes, c.WeeklyMinutes) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
    }
    // 0:00 passes the reading and the rules refuse it.
    SetDateEditValue(fresh.FromEdit(), Day(6, 1));
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(fresh.StatusText(), U("Norma dobowa - do 8 godz., tygodniowa - do 40 godz."));
    WindowPart<QLineEdit>(&fresh, "tygodniowa (GG:MM)")->setText(U("37:55"));
    ASSERT_TRUE(fresh.Save()) << fresh.StatusText().toStdString();
    // Nobody touched the contract combo, so the saved id shows that the preselected contract is
    // the one written.
    EXPECT_EQ(fresh.Record().ContractId, second);
    EXPECT_EQ(fresh.Record().WeeklyMinutes, 2275);

    // A stored period names its own contract; a person change reads that person's contracts.
    TMedicalEmployee stored;
    ASSERT_TRUE(Store.FindMedicalEmployee(NormId, stored));
    TfrmMedicalEmployee own(nullptr, &Store, stored, U("kadry"), true);
    EXPECT_EQ(own.TitleText() + u'|' + own.SubtitleText(), U("Pracownik medyczny|Nowak Anna"));
    ASSERT_EQ(WindowPart<TFilterComboBox>(&own, "cmbContract")->count(), 1);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&own, "cmbContract")->currentIndex(), 0);
    // Choosing another person makes the dialog read the contracts again, from Anna's single one to
    // the two of Bartosz.
    WindowPart<TFilterComboBox>(&own, "cmbPerson")->setCurrentIndex(IndexOf(own, Bartosz));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&own, "cmbContract")->count(), 2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&own, "cmbContract")->currentIndex(), -1) << "the period's contract is not among his";

    // A contract no longer of the person: nothing selected and the save refused.
    TMedicalEmployee moved = stored;
    // Only the copy in memory gets an id that matches none of her contracts; the stored period is
    // not changed.
    moved.ContractId = 99999;
    TfrmMedicalEmployee lost(nullptr, &Store, moved, U("kadry"), true);
    // The latest contract is proposed for a new period only. Here a silent replacement would move
    // the period to another contract, so the user has to choose.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&lost, "cmbContract")->currentIndex(), -1);
    EXPECT_FALSE(lost.Save());
    EXPECT_EQ(lost.StatusText(), U("Wybierz umowę o pracę."));
}

// The list offers the company's employees, yet a stored record must never lose its person. A new
// record starts without one, so that nobody is saved by mistake.
TEST_F(MedicalRecordDialogsTest, ARecordKeepsItsPersonAndANewOneStartsWithoutAny)
{
    // A consent of a person without a contract: at the end of the list, selected.
    const qint32 ewa = AddPerson(U("Adamska"), U("Ewa"));
    // Inserted by SQL, so the row does not pass through the store's own saving. It has no end
    // date, which the dialog shows below as an empty field, read as 0.
    Exec(U("INSERT INTO dyzur_zgoda_opt_out (id_firma, id_umowa_wykonawca, data_od, data_podpisania, wersja) VALUES (%1, %2, "
           "'2025-02-01 00:00:00.000', '2025-02-01 00:00:00.000', 0)")
             .arg(Company)
             .arg(ewa));
    TMedicalOptOut consent;
    for (const TMedicalOptOut& c : Store.GetOptOuts(Company, ewa))
        consent = c;
    // An empty list would leave the default record with id 0, so this stops the test before a
    // dialog is built on nothing.
    ASSERT_NE(consent.Id, 0);
    TfrmMedicalOptOut kept(nullptr, &Store, consent, U("kadry"), true);
    EXPECT_EQ(kept.TitleText() + u'|' + kept.SubtitleText(), U("Zgoda opt-out|Adamska Ewa"));
    ASSERT_EQ(kept.Persons().size(), 3);
    // By surname Adamska would come before Kowalski, so her last place shows that she was added to
    // the finished list.
    EXPECT_EQ(kept.Persons().last().Id, ewa);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&kept, "cmbPerson")->currentIndex(), 2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&kept, "cmbPerson")->currentText(), U("Adamska Ewa (PESEL %1)").arg(kept.Persons().last().Pesel));
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&kept, "Podpisana dnia")), Day(2, 1));
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&kept, "edtTo")), 0);

    TfrmMedicalOptOut fresh(nullptr, &Store, TMedicalOptOut::New(Company, 0), U("kadry"), true);
    EXPECT_EQ(fresh.TitleText() + u'|' + fresh.SubtitleText(), U("Nowa zgoda opt-out|Praca ponad 48 godz. tygodniowo"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbPerson")->currentIndex(), -1);
    SetDateEditValue(fresh.FromEdit(), Day(3, 1));
    // Both dates are filled in first, so the person is the one thing left for the rule to complain
    // about.
    SetDateEditValue(WindowPart<TDateEdit>(&fresh, "Podpisana dnia"), Day(3, 1));
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(fresh.StatusText(), U("Wybierz pracownika."));
    EXPECT_TRUE(fresh.StatusIsError());

    // The store's refusal (an overlapping consent) in the status line, what was typed left in place.
    WindowPart<TFilterComboBox>(&fresh, "cmbPerson")->setCurrentIndex(IndexOf(fresh, Anna));
    // Anna's stored consent runs from 1 January and still holds on 1 March, so the new period
    // overlaps it. This can be known only from the store, after the dialog's own rules have
    // passed.
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(fresh.StatusText(), U("Okres zgody nakłada się na inną zgodę pracownika."));
    EXPECT_EQ(DateEditValue(fresh.FromEdit()), Day(3, 1));
    // The refused record keeps id 0, so it still counts as new when the user corrects it and saves
    // again.
    EXPECT_EQ(fresh.Record().Id, 0);
}

// The dialog and the window get their rights from the caller, while the store looks at the
// signed-in user. This test makes the two disagree, and the store has the last word.
TEST_F(MedicalRecordDialogsTest, TheStoreRefusesAUserWithoutTheRightWhateverTheDialogWasGiven)
{
    SignInWith({U("EMPLOYMENT_CONTRACTS:podglad")});
    // The last argument opens the dialog for editing, although the signed-in user may only view.
    TfrmMedicalDuty dialog(nullptr, &Store, NewDuty(Day(3, 24), 935, 480, Bartosz), U("kadry"), true);
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_FALSE(dialog.StatusText().isEmpty());
    EXPECT_TRUE(Store.GetDuties(Company, 0, 0, Bartosz).isEmpty());

    // The window's own delete lands the refusal in its status line.
    auto w = Window();
    // The question is answered yes, so the false below comes from the refused delete and not from
    // the user.
    w->Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(LocateGridRow(w->DutyView(), DutyId, 0));
    EXPECT_FALSE(w->DeleteDuty());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->StatusText().isEmpty());
    EXPECT_EQ(Store.GetDuties(Company, 0, 0, Anna).size(), 2);
}

// Execute blocks until its dialog closes, so the checks run from a timer inside the modal loop and
// carry their findings out in local variables.
TEST_F(MedicalRecordDialogsTest, ThroughExecuteAReadOnlyDialogLeavesTheRecordAsItWas)
{
    TMedicalDuty d;
    ASSERT_TRUE(Store.FindDuty(DutyId, d));
    const TMedicalDuty before = d;
    QString status, title;
    bool disabled = false;
    QTimer::singleShot(0, [&] {
        // The timer may fire before the dialog is up, so it waits for it. The result can be
        // dropped because the cast below gives null when no such dialog came.
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* dialog = qobject_cast<TfrmMedicalDuty*>(QApplication::activeModalWidget())) {
            status = dialog->StatusText();
            title = dialog->TitleText() + u'|' + dialog->SubtitleText();
            disabled = !WindowPart<QLineEdit>(dialog, "edtEnd")->isEnabled() && !WindowPart<QLineEdit>(dialog, "edtPlace")->isEnabled();
            // Setting the text from code works on a disabled field too, so the dialog now holds
            // 09:00 and the record outside must still say 08:00.
            WindowPart<QLineEdit>(dialog, "edtEnd")->setText(U("9"));
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == U("Zamknij"))
                    b->click();
        }
    });
    // Closes a dialog that the timer did not, so a failure cannot hang the run. It needs a name: a
    // temporary would be gone before Execute starts.
    const auto net = CloseModalsAfter(8000);
    EXPECT_FALSE(TfrmMedicalDuty::Execute(&Store, d, U("kadry"), false));
    EXPECT_EQ(status, U("Tylko podgląd."));
    EXPECT_EQ(title, U("Dyżur medyczny|Nowak Anna"));
    EXPECT_TRUE(disabled);
    // Compared with the copy taken before: the end stays at 480 and does not become 540.
    EXPECT_EQ(d.EndMinute, before.EndMinute);
    EXPECT_EQ(d.Version, before.Version);
}
