// The contracts window and the contract dialog over a temporary database and the real store: the
// registration deadlines and the overdue count, the filters, the bill a contract proposes, the dialog's
// validation, its bills tab and its read-only mode, and the whole road from a new mandate to an approved
// bill by keys alone.

#include "CivilContractWindowsTestSupport.h"
#include "ui/testing/uAppWindowParts.h"

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// Adds makers of the two windows to the store fixture. The list window is given its day as an
// argument, so its deadlines and proposed dates do not depend on the store's clock, which stands
// in June 2025.
class CivilContractsFormTest : public CivilContractWindowsTest {
protected:
    std::unique_ptr<TfrmCivilContracts> Contracts(TDateTime AToday, bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmCivilContracts>(nullptr, &Store, CompanyRow(), ContractWindowAccess(ACanEdit), AToday, QStringList{});
        // Answers yes to every question; a real message box would wait for a user and hang the
        // test.
        form->Confirmation() = [](const QString&) { return true; };
        return form;
    }
    // Takes the record itself and not an id, so a test can open a contract that is unsaved or
    // differs from the stored row.
    std::unique_ptr<TfrmCivilContract> Dialog(const TCivilContract& AContract, bool ACanEdit = true)
    {
        auto dialog = std::make_unique<TfrmCivilContract>(nullptr, &Store, CompanyRow(), AContract, ContractWindowAccess(ACanEdit));
        dialog->Confirmation() = [](const QString&) { return true; };
        return dialog;
    }
    // A mandate of the person starting on the day, stored by the store.
    TCivilContract Mandate(const QString& ANumber, TDateTime AStart, TContractStatus AStatus = cstActive)
    {
        TCivilContract c = NewCivilContract(Company, Person, ckMandate, AStart);
        c.Number = ANumber;
        c.Subject = QStringLiteral("Obsługa recepcji");
        c.Amount = Zl("2500");
        c.Status = AStatus;
        // The save puts the new id into c, which is why the tests can find and delete the contract
        // by the returned record.
        Store.SaveContract(c, QStringLiteral("kadry"));
        return c;
    }
};

// RegistrationText is static and needs neither window nor database. A mandate's seven days run
// from its start: 2 March gives 9 March as the last day in time.
TEST(CivilContractRegistrationTextTest, DueOnTheSeventhDayOverdueFromTheNextDoneOnceFiled)
{
    TCivilContract mandate = NewCivilContract(1, 1, ckMandate, EncodeDate(2025, 3, 2));
    TCivilContract registered = mandate;
    registered.ZusRegisteredOn = EncodeDate(2025, 3, 5);
    TCivilContract finished = mandate;
    finished.Status = cstFinished;
    // Made from the registered contract, so the case also shows that cancelling outweighs a filing
    // date already entered.
    TCivilContract cancelled = registered;
    cancelled.Status = cstCancelled;
    TCivilContract work = NewCivilContract(1, 1, ckSpecificWork, EncodeDate(2025, 3, 4));
    // Start and conclusion are set apart on purpose. Seven days from the conclusion on 4 March
    // give the expected 11 March; counting from the start would give 8 April.
    work.StartDate = EncodeDate(2025, 4, 1);
    TCivilContract reported = work;
    reported.RudSentOn = EncodeDate(2025, 3, 6);
    // The first case adds 0.75 of a day, which is 18:00 on 9 March: a time of day must not make
    // the deadline day late.
    const struct {
        const char* Name;
        const TCivilContract& Contract;
        TDateTime Day;
        QString Text;
    } cases[] = {
        {"the deadline day", mandate, EncodeDate(2025, 3, 9) + 0.75, QStringLiteral("ZUS: do 09.03.2025")},
        {"the day after", mandate, EncodeDate(2025, 3, 10), QStringLiteral("ZUS: po terminie 09.03.2025")},
        {"a finished one never filed", finished, EncodeDate(2025, 6, 1), QStringLiteral("ZUS: po terminie 09.03.2025")},
        {"filed", registered, EncodeDate(2025, 6, 1), QStringLiteral("ZUS: 05.03.2025")},
        {"cancelled", cancelled, EncodeDate(2025, 3, 1), QStringLiteral("nie dotyczy")},
        {"work from its conclusion", work, EncodeDate(2025, 3, 11), QStringLiteral("RUD: do 11.03.2025")},
        {"work overdue", work, EncodeDate(2025, 3, 12), QStringLiteral("RUD: po terminie 11.03.2025")},
        {"work reported", reported, EncodeDate(2025, 3, 12), QStringLiteral("RUD: 06.03.2025")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmCivilContracts::RegistrationText(c.Contract, c.Day), c.Text) << c.Name;
}

// Three contracts cover the cases: one just overdue, one cancelled, and one finished but not
// filed.
TEST_F(CivilContractsFormTest, TheListCountsOverdueRegistrationsAmongTheVisibleContracts)
{
    // The fixture's own contract would be counted too, so it goes first.
    Exec(QStringLiteral("DELETE FROM umowa"));
    const TCivilContract overdue = Mandate(QStringLiteral("UZ/1/2025"), Day(2025, 3, 2));
    Mandate(QStringLiteral("UZ/2/2025"), Day(2025, 3, 2), cstCancelled);
    Mandate(QStringLiteral("UZ/3/2024"), Day(2024, 5, 6), cstFinished);
    // One day after the deadline of UZ/1/2025, which is 9 March.
    auto list = Contracts(Day(2025, 3, 10));
    EXPECT_EQ(list->TitleText(), QString::fromUtf8("Umowy zlecenia i o dzieło"));
    // The contracts are from 2024 and 2025 alone, yet the list offers 2026 down to 2020: the year
    // after the window's day and five years before it.
    QStringList years;
    for (int i = 0; i < WindowPart<TFilterComboBox>(list, "Rok zawarcia:")->count(); ++i)
        years << WindowPart<TFilterComboBox>(list, "Rok zawarcia:")->itemText(i);
    EXPECT_EQ(years, (QStringList{QStringLiteral("Wszystkie"), QStringLiteral("2026"), QStringLiteral("2025"), QStringLiteral("2024"),
                                  QStringLiteral("2023"), QStringLiteral("2022"), QStringLiteral("2021"), QStringLiteral("2020")}));
    EXPECT_EQ(list->Items().size(), 2) << "the cancelled one is not shown at first";
    // Both visible contracts are overdue: UZ/1/2025 since 9 March 2025 and the finished UZ/3/2024
    // since 13 May 2024. The total of 3 still includes the hidden cancelled one.
    EXPECT_EQ(list->SummaryText(), QString::fromUtf8("Umów: 2 (wszystkich w firmie: 3). Zgłoszenia po terminie (ZUS / RUD): 2 - złóż je "
                                                     "i wpisz datę w umowie."));
    EXPECT_EQ(list->SummaryLabel()->text(), list->SummaryText());

    // The arguments are year, kind and status, and 0 for year or kind sets no limit. With 2024
    // left out, one overdue contract remains.
    list->SetFilter(2025, 0, 0);
    EXPECT_TRUE(list->SummaryText().endsWith(QString::fromUtf8(" Zgłoszenia po terminie (ZUS / RUD): 1 - złóż je i wpisz datę w umowie.")));
    ASSERT_EQ(list->Items().size(), 1);
    EXPECT_EQ(list->Items()[0].Id, overdue.Id);
    // Status 3 shows the cancelled contract alone.
    list->SetFilter(0, 0, 3);
    EXPECT_EQ(list->SummaryText(), QString::fromUtf8("Umów: 1 (wszystkich w firmie: 3).")) << "a cancelled one is never overdue";
    // Status 4 lets every status through, the cancelled one included, so all three mandates appear
    // once the unknown year has no effect.
    list->SetFilter(2017, 1, 4);
    EXPECT_EQ(WindowPart<TFilterComboBox>(list, "Rok zawarcia:")->currentIndex(), -1);
    EXPECT_EQ(list->Items().size(), 3) << "a year not listed filters nothing";
    list->SetFilter(0, 2, 4);
    EXPECT_TRUE(list->Items().isEmpty()) << "no contract for specific work";

    // The year is set again because UZ/3/2024 would be overdue on this day as well and hide what
    // is being checked.
    auto early = Contracts(Day(2025, 3, 9));
    early->SetFilter(2025, 0, 0);
    EXPECT_EQ(early->SummaryText(), QString::fromUtf8("Umów: 1 (wszystkich w firmie: 3).")) << "the deadline day is still in time";
}

TEST_F(CivilContractsFormTest, SearchFoldsOnlyTheLettersAToZ)
{
    // Leaves just the two contracts added below, so each count is exact.
    Exec(QStringLiteral("DELETE FROM umowa"));
    const int lukasz = AddPerson(QString::fromUtf8("Łukasiewicz"), QStringLiteral("Jan"), QStringLiteral("90010112345"));
    AddContract(Person, QStringLiteral("UZ/1/2025"), Day(2025, 3, 2));
    AddContract(lukasz, QStringLiteral("UZ/2/2025"), Day(2025, 3, 3));
    auto list = Contracts(Day(2025, 3, 10));
    // A search looks at the name, the number and the subject; "porządkowe" is in the subject both
    // contracts get from the fixture. Spaces around the text are ignored and NOWAK matches Nowak,
    // but "łukas" does not match Łukasiewicz because ł and Ł count as different letters. Typing
    // "ukasiewicz" still finds him.
    const struct {
        const char* Text;
        int Count;
    } cases[] = {{"nowak", 1}, {"  NOWAK ", 1}, {"uz/2", 1}, {"porządkowe", 2}, {"łukas", 0}, {"Łukas", 1}, {"ukasiewicz", 1}, {"", 2}};
    for (const auto& c : cases) {
        list->SetSearchText(QString::fromUtf8(c.Text));
        EXPECT_EQ(list->Items().size(), c.Count) << c.Text;
    }
}

// A year-long mandate billed for January and March: the next bill is February's, on its last day.
TEST_F(CivilContractsFormTest, AYearLongMandatesBillIsProposedForTheFirstMonthWithoutOne)
{
    // Stretches the fixture's contract over the whole of 2026 directly in the table.
    Exec(QStringLiteral("UPDATE umowa SET data_rozpoczecia = '2026-01-01 00:00:00.000', data_zakonczenia = '2026-12-31 00:00:00.000' "
                        "WHERE id = %1")
             .arg(Contract));
    // QString::arg replaces every occurrence of a marker, so the one month given for %4 lands in
    // the number, the payment date and both ends of the period. February is left as the gap.
    for (const char* month : {"01", "03"})
        Exec(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, okres_od, okres_do, "
                            "brutto, stan) VALUES (%1, %2, %3, 'R/%4/2026', '2026-%4-28 00:00:00.000', '2026-%4-01 00:00:00.000', "
                            "'2026-%4-28 00:00:00.000', 2500, 1)")
                 .arg(Company)
                 .arg(Contract)
                 .arg(Person)
                 .arg(QString::fromLatin1(month)));
    TContractBill proposed;
    // The replaced editor keeps the proposed bill and returns false, as if the user had cancelled.
    // AddBill then returns false and stores nothing, so both calls start from the same two bills.
    const auto propose = [&](TDateTime AToday) {
        auto list = Contracts(AToday);
        list->BillEditor() = [&proposed](TContractBill& ABill) {
            proposed = ABill;
            return false;
        };
        EXPECT_TRUE(list->SelectContract(Contract));
        EXPECT_FALSE(list->AddBill());
    };
    // The contract is over by this day, so the first month without a bill is proposed whole. The
    // number follows the bill's year, 2026, and not the year of the day.
    propose(Day(2027, 1, 20));
    EXPECT_EQ(proposed.PeriodFrom, Day(2026, 2, 1));
    EXPECT_EQ(proposed.PeriodTo, Day(2026, 2, 28));
    EXPECT_EQ(proposed.PaymentDate, Day(2026, 2, 28));
    EXPECT_TRUE(proposed.Number.endsWith(QStringLiteral("/2026"))) << proposed.Number.toStdString();
    // February is still running here, so the period ends on the day itself, the 10th, and not on
    // the 28th.
    propose(Day(2026, 2, 10));
    EXPECT_EQ(proposed.PeriodTo, Day(2026, 2, 10)) << "the month of the day itself: the day, as before";
}

// A contract added while the list shows another year is concluded, starts and is numbered in that year.
TEST_F(CivilContractsFormTest, AContractAddedToTheListOfAYearIsDatedInThatYear)
{
    auto list = Contracts(Day(2027, 1, 20));
    std::vector<TCivilContract> proposed;
    // Keeps each proposal and declines it, so no contract is stored between the rounds.
    list->Editor() = [&proposed](TCivilContract& AContract) {
        proposed.push_back(AContract);
        return false;
    };
    TFilterComboBox* year = WindowPart<TFilterComboBox>(list.get(), "Rok zawarcia");
    // Ends on every year: the choice is kept for the next start.
    for (const char* shown : {"2026", "2027", "Wszystkie"}) {
        year->setCurrentIndex(year->findText(QString::fromLatin1(shown)));
        EXPECT_FALSE(list->AddContract(ckMandate));
    }
    // Must stop the test when it fails, since the lines below index the vector.
    ASSERT_EQ(proposed.size(), 3u);
    // The day and month come from the window's day, 20 January 2027; the chosen list supplies the
    // year.
    EXPECT_EQ(proposed[0].ConclusionDate, Day(2026, 1, 20)) << "the list of 2026";
    EXPECT_EQ(proposed[0].StartDate, Day(2026, 1, 20));
    EXPECT_TRUE(proposed[0].Number.endsWith(QStringLiteral("/2026"))) << proposed[0].Number.toStdString();
    EXPECT_EQ(proposed[1].ConclusionDate, Day(2027, 1, 20));
    EXPECT_TRUE(proposed[1].Number.endsWith(QStringLiteral("/2027"))) << proposed[1].Number.toStdString();
    EXPECT_EQ(proposed[2].ConclusionDate, Day(2027, 1, 20)) << "every year: today";
}

// The second window is built while the first is still open, so the choice must be kept when it is
// made and not when the window closes.
TEST_F(CivilContractsFormTest, TheYearChosenLastComesBackAtTheNextStart)
{
    auto list = Contracts(Day(2026, 3, 10));
    WindowPart<TFilterComboBox>(list, "Rok zawarcia:")
        ->setCurrentIndex(WindowPart<TFilterComboBox>(list, "Rok zawarcia:")->findText(QStringLiteral("2025")));
    // The new window lives until the end of this statement, so its text has to be read within the
    // same expression.
    EXPECT_EQ(WindowPart<TFilterComboBox>(Contracts(Day(2026, 3, 10)), "Rok zawarcia:")->currentText(), QStringLiteral("2025"));
    // Entry 0, "Wszystkie", has to be remembered like any year and must not fall back to the 2025
    // kept before.
    WindowPart<TFilterComboBox>(list, "Rok zawarcia:")->setCurrentIndex(0);
    EXPECT_EQ(WindowPart<TFilterComboBox>(Contracts(Day(2026, 3, 10)), "Rok zawarcia:")->currentText(), QStringLiteral("Wszystkie"));
}

// The window's day is 15 March, six weeks after the contract ended. Issue, payment and the end of
// the period all move back to 31 January, and the period begins on the first of that month.
TEST_F(CivilContractsFormTest, ABillOfAnEndedContractIsDatedOnItsLastDay)
{
    Exec(QStringLiteral("UPDATE umowa SET data_zakonczenia = '2025-01-31 00:00:00.000' WHERE id = %1").arg(Contract));
    auto list = Contracts(Day(2025, 3, 15));
    TContractBill proposed;
    list->BillEditor() = [&proposed](TContractBill& ABill) {
        proposed = ABill;
        return false;
    };
    ASSERT_TRUE(list->SelectContract(Contract));
    EXPECT_FALSE(list->AddBill());
    EXPECT_EQ(proposed.Number, QStringLiteral("R/1/2025"));
    EXPECT_EQ(proposed.IssueDate, Day(2025, 1, 31));
    EXPECT_EQ(proposed.PaymentDate, Day(2025, 1, 31));
    EXPECT_EQ(proposed.PeriodTo, Day(2025, 1, 31));
    EXPECT_EQ(proposed.PeriodFrom, Day(2025, 1, 1));
    EXPECT_EQ(proposed.Gross, Zl("2500")) << "the contract's amount";
    EXPECT_EQ(proposed.Status, cbsDraft);

    // Written past the store, as the test is about the button and not about how a contract gets
    // cancelled.
    Exec(QStringLiteral("UPDATE umowa SET stan = 3 WHERE id = %1").arg(Contract));
    // Status 4 keeps the cancelled contract in the list; the filter a window starts with would
    // hide it and the selection would fail.
    list->SetFilter(0, 0, 4);
    ASSERT_TRUE(list->SelectContract(Contract));
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Nowy rachunek")->isEnabled()) << "no bill for a cancelled contract";
}

// Follows one dialog from an empty contract to a deleted bill. A bill needs the id of a stored
// contract, so AddBill saves the contract first, and whatever stops that save stops the bill too.
TEST_F(CivilContractsFormTest, TheDialogValidatesOnItsTabsAndStoresTheContractBeforeItsFirstBill)
{
    // Person 0 leaves the contractor unchosen, which the first attempt relies on.
    TCivilContract fresh = NewCivilContract(Company, 0, ckMandate, Day(2025, 3, 10));
    fresh.Number = Store.NextContractNumber(Company, ckMandate, 2025);
    auto dialog = Dialog(fresh);
    EXPECT_EQ(dialog->TitleText(), QStringLiteral("Nowa umowa zlecenia"));
    EXPECT_TRUE(dialog->DeadlinesText().endsWith(QString::fromUtf8(" Termin zgłoszenia: 17.03.2025.")));
    int opened = 0;
    // Stands in for the bill dialog: it completes the proposed bill, saves it and reports success.
    // The counter shows whether AddBill got as far as opening it.
    dialog->BillEditor() = [&](TContractBill& ABill) {
        ++opened;
        ABill.Gross = Zl("2500");
        Store.SaveBill(ABill, QStringLiteral("kadry"));
        return true;
    };
    EXPECT_FALSE(dialog->AddBill()) << "no person chosen";
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(dialog->StatusIsError());
    EXPECT_EQ(Store.GetContracts(Company, 0, 0).size(), 1) << "only the fixture's contract";

    // The fixture's one active person.
    WindowPart<TFilterComboBox>(dialog, "Wykonawca:")->setCurrentIndex(0);
    WindowPart<QPlainTextEdit>(dialog, "Przedmiot umowy:")->setPlainText(QStringLiteral("Obsługa recepcji"));
    WindowPart<TNumberEdit>(dialog, "Kwota:")->SetValue(2500.0);
    // One digit short on purpose. The refusal must also bring up the tab that holds the field, or
    // the user would see a message about something out of sight.
    WindowPart<QLineEdit>(dialog, "Kod wykonywanego zawodu (ZUA / ZZA):")->setText(QStringLiteral("41100"));
    EXPECT_FALSE(dialog->Save());
    EXPECT_EQ(dialog->StatusText(), QString::fromUtf8("Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności, np. 411003)."));
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 1) << "the tab Zgłoszenia";
    WindowPart<QLineEdit>(dialog, "Kod wykonywanego zawodu (ZUA / ZZA):")->setText(QStringLiteral("411003"));
    // An empty QVariant clears the amount, so this time the fault lies on the first tab.
    WindowPart<TNumberEdit>(dialog, "Kwota:")->SetValue(QVariant());
    EXPECT_FALSE(dialog->Save());
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 0) << "back to the tab Umowa";
    WindowPart<TNumberEdit>(dialog, "Kwota:")->SetValue(2500.0);

    // Fixes the moment from which the bill is dated: 12 March at 9:30 must give a payment date of
    // 12 March without a time.
    dialog->Clock() = [] { return EncodeDateTime(2025, 3, 12, 9, 30, 0, 0); };
    // Checked before the bill exists, so that the locked state further down can be put down to the
    // bill.
    EXPECT_TRUE(WindowPart<TFilterComboBox>(dialog, "Rodzaj:")->isEnabled());
    EXPECT_TRUE(dialog->AddBill());
    ASSERT_NE(dialog->Contract().Id, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dialog->StatusText(), QString::fromUtf8("Zapisano rachunek R/1/2025."));
    ASSERT_EQ(dialog->Bills().size(), 1);
    EXPECT_EQ(dialog->Bills()[0].PaymentDate, Day(2025, 3, 12));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(dialog, "Rodzaj:")->isEnabled()) << "a contract with bills keeps its kind";
    EXPECT_FALSE(WindowPart<TFilterComboBox>(dialog, "Wykonawca:")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(dialog, "Zatwierdź")->isEnabled());
    EXPECT_TRUE(dialog->ApproveBill());
    EXPECT_EQ(dialog->StatusText(), QString::fromUtf8("Zatwierdzono rachunek R/1/2025."));
    EXPECT_FALSE(WindowPart<QPushButton>(dialog, "Usuń")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(dialog, "Cofnij zatwierdzenie")->isEnabled());
    // An approved bill has its delete button off, so the approval is withdrawn before the bill is
    // deleted.
    EXPECT_TRUE(dialog->UnapproveBill());
    EXPECT_TRUE(dialog->DeleteBill());
    EXPECT_TRUE(dialog->Bills().isEmpty());
    // With its last bill gone the contract may change its kind again.
    EXPECT_TRUE(WindowPart<TFilterComboBox>(dialog, "Rodzaj:")->isEnabled());
}

// Changes pay and kind in one open dialog and checks that the other controls follow at once,
// without a save.
TEST_F(CivilContractsFormTest, TheControlsFollowTheKindAndThePay)
{
    // The last argument makes the person inactive.
    const int inactive = AddPerson(QStringLiteral("Zieliński"), QStringLiteral("Piotr"), QStringLiteral("80010112345"), 0, false);
    auto dialog = Dialog(StoredContract(Contract));
    EXPECT_EQ(dialog->TitleText(), QStringLiteral("Umowa zlecenia UZ/1/2025"));
    EXPECT_EQ(dialog->Persons().size(), 1) << "an inactive person is not offered";
    EXPECT_EQ(WindowPart<TFilterComboBox>(dialog, "Wykonawca:")->currentText(), QStringLiteral("Nowak Anna (PESEL 85010112345)"));
    EXPECT_FALSE(WindowPart<QCheckBox>(dialog, "Praca w siedzibie zleceniodawcy")->isHidden());
    EXPECT_TRUE(WindowPart<TNumberEdit>(dialog, "Kwota:")->isEnabled());
    EXPECT_FALSE(WindowPart<TNumberEdit>(dialog, "Stawka za godzinę:")->isEnabled());
    EXPECT_FALSE(WindowPart<TDateEdit>(dialog, "Zgłoszenie RUD złożone")->isEnabled());
    // Entry 1 is pay by the hour: the amount is locked and the rate opened.
    WindowPart<TFilterComboBox>(dialog, "Sposób:")->setCurrentIndex(1);
    EXPECT_FALSE(WindowPart<TNumberEdit>(dialog, "Kwota:")->isEnabled());
    EXPECT_TRUE(WindowPart<TNumberEdit>(dialog, "Stawka za godzinę:")->isEnabled());
    // Entry 1 is a contract for specific work. The option of working on the client's premises
    // disappears, the occupation code is locked and the RUD date opens; the deadline text changes
    // to that kind and names 9 January 2025, seven days after 2 January.
    WindowPart<TFilterComboBox>(dialog, "Rodzaj:")->setCurrentIndex(1);
    EXPECT_TRUE(WindowPart<QCheckBox>(dialog, "Praca w siedzibie zleceniodawcy")->isHidden());
    EXPECT_FALSE(WindowPart<QLineEdit>(dialog, "Kod wykonywanego zawodu (ZUA / ZZA):")->isEnabled());
    EXPECT_TRUE(WindowPart<TDateEdit>(dialog, "Zgłoszenie RUD złożone")->isEnabled());
    EXPECT_TRUE(WindowPart<QLabel>(dialog, "lblDeadlines")->text().startsWith(QString::fromUtf8("Umowę o dzieło")));
    EXPECT_TRUE(WindowPart<QLabel>(dialog, "lblDeadlines")->text().endsWith(QString::fromUtf8(" Termin: 09.01.2025.")));

    // Changed in memory alone; the stored contract keeps its person. The dialog then offers the
    // active person and this contract's own.
    TCivilContract theirs = StoredContract(Contract);
    theirs.PersonId = inactive;
    EXPECT_EQ(Dialog(theirs)->Persons().size(), 2) << "the contract's own inactive person is offered";
}

// The window is told it may not edit while the session user stays as the fixture set it, so this
// covers what the windows do themselves and not the store's check.
TEST_F(CivilContractsFormTest, WithoutTheEditRightEverythingIsOnlyShown)
{
    // Gives the dialog a bill to act on; without one its bill buttons could be off for lack of a
    // row.
    SavedBill(Contract, Day(2025, 3, 10));
    auto list = Contracts(Day(2025, 3, 10), false);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    ASSERT_TRUE(list->SelectContract(Contract));
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Nowe zlecenie")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Nowe dzieło")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Usuń")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Nowy rachunek")->isEnabled());
    // Stays on, since it is also the way to open a contract just to look at it.
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Edytuj")->isEnabled());
    // The methods are called directly because a disabled button alone would not stop a call from
    // elsewhere.
    EXPECT_FALSE(list->AddContract(ckMandate));
    EXPECT_FALSE(list->AddBill());

    auto dialog = Dialog(StoredContract(Contract), false);
    EXPECT_EQ(dialog->StatusText(), QString::fromUtf8("Tylko podgląd."));
    for (QWidget* editor : dialog->Editors())
        EXPECT_FALSE(editor->isEnabled()) << editor->metaObject()->className();
    // The same footer offers closing in place of saving.
    EXPECT_NE(ShownButton(dialog.get(), QStringLiteral("Zamknij")), nullptr);
    EXPECT_EQ(ShownButton(dialog.get(), QStringLiteral("Zapisz")), nullptr);
    ASSERT_EQ(dialog->Bills().size(), 1);
    EXPECT_TRUE(WindowPart<QPushButton>(dialog, "Edytuj")->isEnabled());
    for (QPushButton* button : {WindowPart<QPushButton>(dialog, "Dodaj rachunek"), WindowPart<QPushButton>(dialog, "Usuń"), WindowPart<QPushButton>(dialog, "Zatwierdź"), WindowPart<QPushButton>(dialog, "Cofnij zatwierdzenie")})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_FALSE(dialog->Save());
}

TEST_F(CivilContractsFormTest, StoreRefusalsLandInTheStatusLine)
{
    SavedBill(Contract, Day(2025, 3, 10));
    auto list = Contracts(Day(2025, 3, 10));
    QString asked;
    // Replaces the plain yes so that the wording of the question can be checked as well.
    list->Confirmation() = [&asked](const QString& AQuestion) {
        asked = AQuestion;
        return true;
    };
    ASSERT_TRUE(list->SelectContract(Contract));
    // The question is asked and answered first, and the refusal follows it: nothing is removed and
    // the status line turns into an error.
    EXPECT_FALSE(list->DeleteContract()) << "a contract with bills stays";
    EXPECT_EQ(asked, QString::fromUtf8("Usunąć umowę UZ/1/2025 (Nowak Anna)?"));
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_EQ(list->AllContracts().size(), 1);

    {
        // For the length of this block the session user may only view, while the dialog is still
        // told it may edit. The dialog therefore goes ahead with the save and the store's own
        // check of rights refuses it. The block has to end before the next contract is saved.
        TSessionUserScope viewer(std::make_shared<TFixedSessionUser>(QStringLiteral("gosc"), QStringList{QStringLiteral("CIVIL_CONTRACTS:podglad")}));
        auto dialog = Dialog(StoredContract(Contract));
        WindowPart<QPlainTextEdit>(dialog, "Przedmiot umowy:")->setPlainText(QStringLiteral("Inny przedmiot"));
        EXPECT_FALSE(dialog->Save());
        EXPECT_TRUE(dialog->StatusIsError());
        EXPECT_FALSE(dialog->StatusText().isEmpty());
    }
    // Read again from the store: the refused text has not reached the table.
    EXPECT_EQ(StoredContract(Contract).Subject, QString::fromUtf8("Prace porządkowe"));

    // Has no bills, so nothing holds back its deletion.
    const TCivilContract spare = Mandate(QStringLiteral("UZ/9/2025"), Day(2025, 3, 20));
    // Loads the new contract into the list and makes it the current one, on which DeleteContract
    // then acts.
    list->LoadContracts(spare.Id);
    EXPECT_TRUE(list->DeleteContract());
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Usunięto umowę UZ/9/2025."));
}

// From the contracts window by keys alone: a new mandate with the person found by part of the name, then its
// bill, proposed from the contract, saved and approved at once.
TEST_F(CivilContractsFormTest, KeyboardAloneAddsAMandateAndItsApprovedBill)
{
    // With no contracts left, the first one added is numbered UZ/1/2025.
    Exec(QStringLiteral("DELETE FROM umowa"));
    auto list = Contracts(Day(2025, 3, 10));
    list->show();
    // Keys go to the active window, and the first step waits for this one to be it.
    QApplication::setActiveWindow(list.get());
    TKeyScript script;
    // Filled in by the conditions of the steps that wait for each dialog and used by the actions
    // of those same steps.
    TfrmCivilContract* dialog = nullptr;
    TfrmContractBill* bill = nullptr;
    // Each step has a name, a condition to wait for and an action. The waiting is needed because a
    // key can open a modal dialog, and the next keys must go to that dialog once it is there.
    script.Then("the contracts list", [&] { return list->isActiveWindow(); }, [&] { AltFor(list.get(), QStringLiteral("Nowe zlecenie")); });
    script.Then("the contract dialog", [&] { return (dialog = Modal<TfrmCivilContract>()) != nullptr; }, [&] {
        AltFor(dialog, QStringLiteral("Wykonawca:"));
        // Part of the surname is enough to find the person; Tab leaves the field with the match
        // chosen.
        TypeText(QStringLiteral("Nowa"));
        PressKey(Qt::Key_Tab);
        AltFor(dialog, QStringLiteral("Przedmiot umowy:"));
        TypeText(QString::fromUtf8("Obsługa recepcji"));
        AltFor(dialog, QStringLiteral("Kwota:"));
        TypeText(QStringLiteral("2500"));
        AltFor(dialog, QStringLiteral("Zapisz"));
    });
    // Both conditions matter: the dialog must be gone and the list active again before more keys
    // are sent.
    script.Then("the list with the contract", [&] { return !QApplication::activeModalWidget() && list->isActiveWindow(); }, [&] {
        EXPECT_EQ(list->StatusText(), QString::fromUtf8("Zapisano umowę UZ/1/2025."));
        AltFor(list.get(), QStringLiteral("Nowy rachunek"));
    });
    script.Then("the bill dialog", [&] { return (bill = Modal<TfrmContractBill>()) != nullptr; }, [&] {
        EXPECT_EQ(bill->ReadBill().Gross, Zl("2500")) << "proposed from the contract";
        EXPECT_EQ(bill->ReadBill().PaymentDate, Day(2025, 3, 10));
        AltFor(bill, QString::fromUtf8("Zapisz i zatwierdź"));
    });
    // Has nothing to do but wait until the bill dialog has closed, so that the checks below see
    // the finished state.
    script.Then("the list again", [&] { return !QApplication::activeModalWidget(); }, [] {});
    // Returns the name of the step whose condition was not met in time, or an empty text when the
    // script ran through.
    const QString stuck = script.Run(15000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();

    // Looks at what the store holds and not at the windows, so it proves that the keys led to
    // saved records.
    const TCivilContracts contracts = Store.GetContracts(Company, 0, 0);
    ASSERT_EQ(contracts.size(), 1);
    EXPECT_EQ(contracts[0].Number, QStringLiteral("UZ/1/2025"));
    EXPECT_EQ(contracts[0].PersonId, Person);
    EXPECT_EQ(contracts[0].Subject, QString::fromUtf8("Obsługa recepcji"));
    EXPECT_EQ(contracts[0].Amount, Zl("2500"));
    const TContractBills bills = Store.GetBills(Company, TContractBillFilter::ForContract(contracts[0].Id));
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].Number, QStringLiteral("R/1/2025"));
    EXPECT_EQ(bills[0].Status, cbsApproved);
    EXPECT_EQ(bills[0].Gross, Zl("2500"));
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Zapisano rachunek R/1/2025 do umowy UZ/1/2025."));
    EXPECT_FALSE(list->StatusIsError());
}

} // namespace

// The form keeps a pointer to the context's store, so the context is handed over with the form and
// must live as long as the form does.
ARDENO_APP_WINDOW(CivilContractsForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    auto form = std::make_unique<TfrmCivilContracts>(nullptr, &context->Store, context->Store.CompanyById(context->Company),
                                                     ContractWindowAccess(), 0, QStringList{});
    return AppWindowSample(std::move(form), context);
});
// Shows a contract that has not been saved and has no person yet; its number is set by hand and
// not asked of the store.
ARDENO_APP_WINDOW(CivilContractForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    TCivilContract contract = NewCivilContract(context->Company, 0, ckMandate, EncodeDate(2025, 3, 10));
    contract.Number = QStringLiteral("UZ/1/2025");
    auto form = std::make_unique<TfrmCivilContract>(nullptr, &context->Store, context->Store.CompanyById(context->Company), contract,
                                                    ContractWindowAccess());
    return AppWindowSample(std::move(form), context);
});
