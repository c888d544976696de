// The contract window over a real payroll store: the fields round-trip through
// the controls, the ZUS termination data a fixed-term contract gets by itself,
// the persons offered, the tab a faulty field opens, the read-only mode, and
// Execute handing back a contract saved before a cancel; the tabs of the
// changes of terms and of the fixed pay components with their commands.

#include "payroll/additions/uPayComponentCatalog.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/model/uEmploymentTermination.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/windows/uEmploymentContractForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The company is filled in after construction, because its id comes from adding a row to Db. Repo
// stands after Db since it holds the address of the connection.
struct TContractSampleStore {
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TCompany Company;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

// Only the rights to employment contracts vary between tests; the rights to payrolls stay at
// viewing.
TPayrollAccess AccessWith(TUserPermissions AEmployment)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("anna");
    a.Employment = AEmployment;
    a.Payrolls = {upView};
    return a;
}

TAppWindowSample EmploymentContractSample()
{
    auto store = std::make_shared<TContractSampleStore>();
    store->Company.Id = store->Db.AddCompany();
    store->Company.ShortName = QStringLiteral("Firma testowa");
    store->Company.Nip = QStringLiteral("5260250274");
    // Person 0 means that nobody is chosen yet, so the sample shows a new contract without adding
    // a person to the store.
    const TEmploymentContract c = NewEmploymentContract(store->Company.Id, 0, EncodeDate(2025, 6, 16));
    return AppWindowSample(
        std::make_unique<TfrmEmploymentContract>(nullptr, &store->Repo, store->Company, c, AccessWith({upView, upAdd, upEdit})), store);
}

ARDENO_APP_WINDOW(EmploymentContractForm, EmploymentContractSample);

class EmploymentContractFormTest : public TPayrollStoreTest {
protected:
    // The base fixture knows the company by id alone, while the windows want a whole record, so
    // one is built around that id. The person is added here too, so each test's draft has somebody
    // to refer to.
    EmploymentContractFormTest()
    {
        FCompany.Id = Company;
        FCompany.ShortName = QStringLiteral("Firma testowa");
        FCompany.Nip = QStringLiteral("5260250274");
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    }

    static TPayrollAccess Full() { return AccessWith({upView, upAdd, upEdit, upDelete}); }

    TEmploymentContract Draft(TEmploymentKind AKind = TEmploymentKind::ekIndefinite)
    {
        TEmploymentContract c = NewEmploymentContract(Company, Person, EncodeDate(2025, 3, 1));
        c.Number = QStringLiteral("UP/1/2025");
        c.Kind = AKind;
        // The end date follows the kind: a fixed term ends on 31 December 2025, an indefinite
        // contract gets 0, the empty date. Tests that need another end set it afterwards.
        c.EndDate = EmploymentKindHasEndDate(AKind) ? EncodeDate(2025, 12, 31) : 0;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::FromString(QStringLiteral("6543.21"));
        return c;
    }

    // The contract is taken by value, so the caller's copy does not learn what the save wrote
    // back, such as the id. Use the returned one, as in c = Stored(c).
    TEmploymentContract Stored(TEmploymentContract AContract)
    {
        Repo.SaveContract(AContract, QStringLiteral("anna"));
        return AContract;
    }

    // Full rights are the default; a test of the read-only mode passes its own access.
    std::unique_ptr<TfrmEmploymentContract> Form(const TEmploymentContract& AContract, const TPayrollAccess& AAccess = Full())
    {
        return std::make_unique<TfrmEmploymentContract>(nullptr, &Repo, FCompany, AContract, AAccess);
    }

    // The flag is written straight to the table, past the repository, so a person can be made
    // inactive whatever contracts refer to them.
    void Deactivate(qint32 APersonId) { Exec(QStringLiteral("UPDATE umowa_wykonawca SET aktywny = 0 WHERE id = %1").arg(APersonId)); }

    TCompany FCompany;
    qint32 Person = 0;
};

TEST_F(EmploymentContractFormTest, EveryFieldRoundTripsThroughTheControls)
{
    // A fixed term is used so that the end date takes part in the round trip as well.
    TEmploymentContract c = Draft(TEmploymentKind::ekFixedTerm);
    c.ConclusionDate = EncodeDate(2025, 2, 20);
    c.SettledFrom = EncodeDate(2025, 4, 1);
    c.WorkPlace = QStringLiteral("Kraków");
    c.WorkTimeNumerator = 3;
    c.WorkTimeDenominator = 4;
    c.CostsKind = TEmploymentCostsKind::eckIncreased;
    c.CopyrightPercent = 40;
    c.SicknessInsuredFrom = EncodeDate(2025, 2, 1);
    c.NoWaitingPeriod = true;
    c.PreviousSickDays = 5;
    c.PriorExperienceMonths = 27;
    c.Education = TEducationLevel::elHigher;
    c.FirstJob = true;
    c.WorkTimeSystem = TWorkTimeSystem::wtsEquivalent;
    c.SettlementMonths = 3;
    c.LimitedNightWork = true;
    c.OccupationCode = QStringLiteral("411003");
    c.TerminationModeCode = QStringLiteral("23R");
    c.TerminationLegalCode = QStringLiteral("402");
    c.TerminationInitiatedBy = 1;
    c.SpecialConditions = true;
    c.FundsExemptTo = EncodeDate(2026, 2, 28);
    c.Notes = QStringLiteral("aneks w drodze");
    // The stored copy replaces the draft so that the id compared below is the real one.
    c = Stored(c);

    auto f = Form(c);
    // The experience is one number of months in the contract but two fields in the window: 27
    // months show as 2 years and 3 months, and are put together again as 2 * 12 + 3 = 27 on
    // reading.
    EXPECT_EQ(WindowPart<TNumberEdit>(f, "Staż pracy przed umową - lata:")->Value().toInt(), 2);
    EXPECT_EQ(WindowPart<TNumberEdit>(f, "miesiące:")->Value().toInt(), 3);
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Okres rozliczeniowy (od stycznia)")->currentText(), QStringLiteral("3 miesiące (kwartał)"));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Tryb rozwiązania / wygaśnięcia:")->currentText().startsWith(QStringLiteral("23R - ")));
    EXPECT_EQ(f->TitleText(), QStringLiteral("Umowa o pracę UP/1/2025"));
    // The tax number is kept as ten bare digits and grouped 3-3-2-2 for display, so 5260250274
    // becomes 526-025-02-74.
    EXPECT_EQ(f->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));

    // The contract is read back from the controls without a save, so a field that is loaded but
    // not collected, or the reverse, shows up as a difference here.
    const TEmploymentContract r = f->ReadContract();
    EXPECT_EQ(r.Id, c.Id);
    EXPECT_EQ(r.PersonId, Person);
    EXPECT_EQ(r.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.ConclusionDate, c.ConclusionDate);
    EXPECT_EQ(r.StartDate, c.StartDate);
    EXPECT_EQ(r.EndDate, c.EndDate);
    EXPECT_EQ(r.SettledFrom, c.SettledFrom);
    EXPECT_EQ(r.WorkPlace, c.WorkPlace);
    EXPECT_EQ(r.WorkTimeNumerator, 3);
    EXPECT_EQ(r.WorkTimeDenominator, 4);
    EXPECT_EQ(r.MonthlySalary, c.MonthlySalary);
    EXPECT_EQ(r.CostsKind, c.CostsKind);
    EXPECT_EQ(r.CopyrightPercent, 40);
    EXPECT_EQ(r.SicknessInsuredFrom, c.SicknessInsuredFrom);
    EXPECT_TRUE(r.NoWaitingPeriod);
    EXPECT_EQ(r.PreviousSickDays, 5);
    EXPECT_EQ(r.PriorExperienceMonths, 27);
    EXPECT_EQ(r.Education, c.Education);
    EXPECT_TRUE(r.FirstJob);
    EXPECT_EQ(r.WorkTimeSystem, c.WorkTimeSystem);
    EXPECT_EQ(r.SettlementMonths, 3);
    EXPECT_TRUE(r.LimitedNightWork);
    EXPECT_EQ(r.OccupationCode, c.OccupationCode);
    EXPECT_EQ(r.TerminationModeCode, QStringLiteral("23R"));
    EXPECT_EQ(r.TerminationLegalCode, QStringLiteral("402"));
    EXPECT_EQ(r.TerminationInitiatedBy, 1);
    EXPECT_TRUE(r.SpecialConditions);
    EXPECT_EQ(r.FundsExemptTo, c.FundsExemptTo);
    EXPECT_EQ(r.Notes, c.Notes);
}

TEST_F(EmploymentContractFormTest, AContractWithAnEndDateGetsTheExpiryTerminationUnlessItHasSome)
{
    struct Case {
        const char* Name;
        TEmploymentKind Kind;
        QString StoredMode;
        QString Mode;
        QString Legal;
        QString Side;
    };
    // The first two cases have an end date and an empty mode, so opening fills all three fields.
    // The third has no end to expire on. The last already has mode 23R, and that is enough to
    // leave the basis and the side empty too: the three are filled together or not at all.
    const Case cases[] = {
        {"fixed term", TEmploymentKind::ekFixedTerm, {}, "28R", "407", "2 - pracodawca"},
        {"probation", TEmploymentKind::ekProbation, {}, "28R", "407", "2 - pracodawca"},
        {"indefinite", TEmploymentKind::ekIndefinite, {}, "brak danych", "brak danych", "brak danych"},
        {"fixed term with a mode", TEmploymentKind::ekFixedTerm, "23R", "23R", "brak danych", "brak danych"},
    };
    for (const Case& k : cases) {
        TEmploymentContract c = Draft(k.Kind);
        // The draft would end the probation on 31 December; this makes it three months, from 1
        // March to 31 May.
        if (k.Kind == TEmploymentKind::ekProbation)
            c.EndDate = EncodeDate(2025, 5, 31);
        c.TerminationModeCode = k.StoredMode;
        auto f = Form(c);
        // The mode and the basis are compared by their leading code because a description follows
        // it in the list; the side is compared in full.
        EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Tryb rozwiązania / wygaśnięcia:")->currentText().startsWith(k.Mode)) << k.Name;
        EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Podstawa prawna:")->currentText().startsWith(k.Legal)) << k.Name;
        EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Strona inicjująca:")->currentText(), k.Side) << k.Name;
    }

    // The cases above look at the controls only. This part saves the window unchanged and checks
    // that the filled-in codes reach the store as well.
    auto f = Form(Draft(TEmploymentKind::ekFixedTerm));
    ASSERT_TRUE(f->Save());
    const TEmploymentContract saved = Repo.GetContracts(Company, 0).value(0);
    EXPECT_EQ(saved.TerminationModeCode, QStringLiteral("28R"));
    EXPECT_EQ(saved.TerminationLegalCode, QStringLiteral("407"));
    EXPECT_EQ(saved.TerminationInitiatedBy, 2);
}

TEST_F(EmploymentContractFormTest, ChangingANewContractToFixedTermFillsTheTerminationOnce)
{
    // The draft is indefinite, so the termination starts empty, which is row 0 of the list.
    auto f = Form(Draft());
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Tryb rozwiązania / wygaśnięcia:")->currentIndex(), 0);
    // The enum value serves as the row number, so the list of kinds has to stay in the order of
    // TEmploymentKind.
    WindowPart<TFilterComboBox>(f, "Rodzaj:")->setCurrentIndex(static_cast<int>(TEmploymentKind::ekFixedTerm));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Tryb rozwiązania / wygaśnięcia:")->currentText().startsWith(QStringLiteral("28R")));

    // The employee is picked in place of the filled-in employer. The next change of kind, also to
    // one with an end date, must not put the employer back.
    WindowPart<TFilterComboBox>(f, "Strona inicjująca:")->setCurrentIndex(1);
    WindowPart<TFilterComboBox>(f, "Rodzaj:")->setCurrentIndex(static_cast<int>(TEmploymentKind::ekProbation));
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Strona inicjująca:")->currentText(), QStringLiteral("1 - pracownik"));
    // False means that nothing was filled in, because the termination already has data.
    EXPECT_FALSE(f->SuggestExpiry());
}

TEST_F(EmploymentContractFormTest, OffersActivePersonsAndTheContractsOwnInactiveOne)
{
    const qint32 gone = AddPerson(QStringLiteral("Zieliński"), QStringLiteral("Piotr"));
    const qint32 other = AddPerson(QStringLiteral("Kowalska"), QStringLiteral("Ewa"));
    TEmploymentContract c = Draft();
    // Both added persons become inactive, but only this one is on the contract, so the list must
    // keep him and leave the other out.
    c.PersonId = gone;
    Deactivate(gone);
    Deactivate(other);
    auto f = Form(c);
    QStringList items;
    // The item text is cut before the PESEL part, which leaves just the name to compare.
    for (int i = 0; i < WindowPart<TFilterComboBox>(f, "Pracownik:")->count(); ++i)
        items << WindowPart<TFilterComboBox>(f, "Pracownik:")->itemText(i).section(QStringLiteral(" (PESEL "), 0, 0);
    // The whole list is compared, so an extra person or another order fails as well as a missing
    // one.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Nowak Anna"), QStringLiteral("Zieliński Piotr")}));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Pracownik:")->currentText().startsWith(QStringLiteral("Zieliński Piotr (PESEL ")));
    EXPECT_EQ(f->ReadContract().PersonId, gone);
}

TEST_F(EmploymentContractFormTest, ASettlementPeriodOutsideOneToFourShowsAndSavesAsOneMonth)
{
    // One value below the range and one above it. Both come back from the window as 1, so reading
    // does not preserve a stored 0 or 6.
    for (int months : {0, 6}) {
        TEmploymentContract c = Draft();
        c.SettlementMonths = months;
        auto f = Form(c);
        EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Okres rozliczeniowy (od stycznia)")->currentText(), QStringLiteral("1 miesiąc")) << months;
        EXPECT_EQ(f->ReadContract().SettlementMonths, 1) << months;
    }
}

TEST_F(EmploymentContractFormTest, TheLegalTextIsOnlyForTheOtherBasisAndIsDroppedOtherwise)
{
    auto f = Form(Draft());
    const QStringList codes = TerminationLegalCodes();
    // Row 0 of the list is the empty choice, so a code's row is its index plus one. A code not
    // found would give -1 + 1 = 0 and select the empty choice.
    WindowPart<TFilterComboBox>(f, "Podstawa prawna:")->setCurrentIndex(static_cast<int>(codes.indexOf(QStringLiteral("550"))) + 1);
    EXPECT_TRUE(WindowPart<QLineEdit>(f, "Podstawa prawna (tylko przy kodzie 550 - inna)")->isEnabled());
    WindowPart<QLineEdit>(f, "Podstawa prawna (tylko przy kodzie 550 - inna)")->setText(QStringLiteral("art. 1 ustawy"));
    EXPECT_EQ(f->ReadContract().TerminationLegalText, QStringLiteral("art. 1 ustawy"));

    // The text typed for code 550 no longer reaches the contract once another basis is chosen, so
    // a saved contract cannot pair a free text with code 407.
    WindowPart<TFilterComboBox>(f, "Podstawa prawna:")->setCurrentIndex(static_cast<int>(codes.indexOf(QStringLiteral("407"))) + 1);
    EXPECT_FALSE(WindowPart<QLineEdit>(f, "Podstawa prawna (tylko przy kodzie 550 - inna)")->isEnabled());
    EXPECT_EQ(f->ReadContract().TerminationLegalText, QString());
}

TEST_F(EmploymentContractFormTest, HourlyPayEnablesOnlyTheRate)
{
    // The draft is paid monthly, so the salary is open and the rate closed until the way of paying
    // changes.
    auto f = Form(Draft());
    EXPECT_TRUE(WindowPart<TNumberEdit>(f, "Miesięcznie:")->isEnabled());
    EXPECT_FALSE(WindowPart<TNumberEdit>(f, "Za godzinę:")->isEnabled());
    // As with the kinds, the enum value is the row, so this list follows the order of
    // TEmploymentPayKind.
    WindowPart<TFilterComboBox>(f, "Sposób:")->setCurrentIndex(static_cast<int>(TEmploymentPayKind::epkHourly));
    EXPECT_FALSE(WindowPart<TNumberEdit>(f, "Miesięcznie:")->isEnabled());
    EXPECT_TRUE(WindowPart<TNumberEdit>(f, "Za godzinę:")->isEnabled());
}

TEST_F(EmploymentContractFormTest, AFaultyFieldSavesNothingAndOpensItsTab)
{
    // Each case spoils one field of an otherwise valid window and names the tab that has to come
    // to the front.
    struct Case {
        const char* Name;
        std::function<void(TfrmEmploymentContract&)> Spoil;
        int Tab;
    };
    // The insurance date of 2 March is one day after the start on 1 March. The side is emptied
    // while mode 28R, filled in on opening, stays. The salary of 0 is faulty because the draft is
    // paid monthly.
    const Case cases[] = {
        {"insured after the start", [](TfrmEmploymentContract& f) { SetDateEditValue(WindowPart<TDateEdit>(&f, "edtInsuredFrom"), EncodeDate(2025, 3, 2)); },
         TfrmEmploymentContract::tabSickness},
        {"sick days", [](TfrmEmploymentContract& f) { WindowPart<TNumberEdit>(&f, "edtPreviousSickDays")->SetValue(40); }, TfrmEmploymentContract::tabSickness},
        {"termination without a side",
         [](TfrmEmploymentContract& f) { WindowPart<TFilterComboBox>(&f, "Strona inicjująca:")->setCurrentIndex(0); },
         TfrmEmploymentContract::tabTermination},
        {"no salary", [](TfrmEmploymentContract& f) { WindowPart<TNumberEdit>(&f, "Miesięcznie:")->SetValue(0); },
         TfrmEmploymentContract::tabContract},
    };
    for (const Case& k : cases) {
        // A fixed term is needed for the case without a side: only a contract with an end date
        // gets the mode that then lacks one.
        auto f = Form(Draft(TEmploymentKind::ekFixedTerm));
        // No case expects this tab, so the final check proves that the failed save switched to the
        // faulty one.
        f->Tabs()->setCurrentIndex(TfrmEmploymentContract::tabContributions);
        k.Spoil(*f);
        EXPECT_FALSE(f->Save()) << k.Name;
        EXPECT_TRUE(f->StatusIsError()) << k.Name;
        EXPECT_FALSE(f->StatusText().isEmpty()) << k.Name;
        EXPECT_EQ(f->Tabs()->currentIndex(), k.Tab) << k.Name;
    }
    // Checked once after all cases: a single save let through by any of them would leave a
    // contract here.
    EXPECT_TRUE(Repo.GetContracts(Company, 0).isEmpty());
}

TEST_F(EmploymentContractFormTest, SavingRetitlesTheWindowAndARefusalOfTheStoreStaysOnTheStatusLine)
{
    auto f = Form(Draft());
    // An unsaved contract has a general title; after the save the title carries the number.
    EXPECT_EQ(f->TitleText(), QStringLiteral("Nowa umowa o pracę"));
    ASSERT_TRUE(f->Save());
    EXPECT_NE(f->Contract().Id, 0);
    EXPECT_EQ(f->TitleText(), QStringLiteral("Umowa o pracę UP/1/2025"));
    // A second save sends the version the first one got back.
    WindowPart<QLineEdit>(f, "Stanowisko:")->setText(QStringLiteral("Główna księgowa"));
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(Repo.GetContracts(Company, 0).value(0).Position, QStringLiteral("Główna księgowa"));

    // The same draft again, with the same person, number and dates. Its fields pass in the first
    // window, so the refusal comes from what the store already holds, and it has to end as a
    // message and not as an exception out of Save.
    auto twin = Form(Draft());
    EXPECT_FALSE(twin->Save());
    EXPECT_TRUE(twin->StatusIsError());
    EXPECT_FALSE(twin->StatusText().isEmpty());
    EXPECT_EQ(Repo.GetContracts(Company, 0).size(), 1);
}

TEST_F(EmploymentContractFormTest, ReadOnlyDisablesEveryFieldAndOffersOnlyClose)
{
    // The contract goes to the store past the window, so its termination is still empty. That
    // makes the last check of this test meaningful: with the right to edit, opening it would fill
    // in 28R.
    const TEmploymentContract c = Stored(Draft(TEmploymentKind::ekFixedTerm));
    auto f = Form(c, AccessWith({upView}));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(f->StatusIsError());
    // The list takes editors from several tabs, along with the button that fills in the expiry, so
    // a tab left out of the read-only mode is noticed.
    for (QWidget* w : std::initializer_list<QWidget*>{
             WindowPart<QLineEdit>(f, "Numer:"), WindowPart<TFilterComboBox>(f, "Rodzaj:"), WindowPart<TFilterComboBox>(f, "Pracownik:"),
             WindowPart<TDateEdit>(f, "Rozpoczęcie pracy:"), WindowPart<TNumberEdit>(f, "Miesięcznie:"),
             WindowPart<TNumberEdit>(f, "Za godzinę:"), WindowPart<TNumberEdit>(f, "Staż pracy przed umową - lata:"),
             WindowPart<TFilterComboBox>(f, "Okres rozliczeniowy (od stycznia)"),
             WindowPart<TFilterComboBox>(f, "Tryb rozwiązania / wygaśnięcia:"),
             WindowPart<QLineEdit>(f, "Podstawa prawna (tylko przy kodzie 550 - inna)"),
             WindowPart<QPushButton>(f, "Upływ czasu umowy terminowej (28R, 407, pracodawca)"), WindowPart<TDateEdit>(f, "edtFundsExempt")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    QStringList footer;
    for (QPushButton* b : f->Footer()->findChildren<QPushButton*>())
        footer << b->text();
    EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
    // Save itself has to refuse too, since it can be called without any button.
    EXPECT_FALSE(f->Save());
    // Without the right nothing is filled in on opening either.
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Tryb rozwiązania / wygaśnięcia:")->currentIndex(), 0);
}

TEST_F(EmploymentContractFormTest, ExecuteHandsBackAContractSavedBeforeACancel)
{
    TEmploymentContract c = Draft();
    // Queued before Execute, which blocks until the window closes; the function runs inside that
    // modal loop and finds the window as the active one.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TfrmEmploymentContract*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->Save());
        f->reject();
    });
    // The result is false because the window was cancelled, yet the contract was stored before
    // that. A caller has to look at the id as well as the result to know whether there is a new
    // contract.
    EXPECT_FALSE(TfrmEmploymentContract::Execute(&Repo, FCompany, c, Full()));
    EXPECT_NE(c.Id, 0);
    EXPECT_EQ(Repo.GetContracts(Company, 0).value(0).Id, c.Id);

    // The opposite case: closed without a save, the contract keeps id 0.
    TEmploymentContract untouched = Draft();
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(TfrmEmploymentContract::Execute(&Repo, FCompany, untouched, Full()));
    EXPECT_EQ(untouched.Id, 0);
}

TEST_F(EmploymentContractFormTest, KeyboardTypesANewContractFromTheList)
{
    // The day is fixed at 16 June 2025, so the list and the new contract do not depend on when the
    // test runs.
    TfrmEmploymentContracts list(nullptr, &Repo, FCompany, Full(), EncodeDate(2025, 6, 16), QStringList{});
    QString title;
    QTimer::singleShot(0, [&title] {
        auto* f = qobject_cast<TfrmEmploymentContract*>(QApplication::activeModalWidget());
        // A failure is reported and the function left by hand, so the pointer is not used when
        // another window, or none, is active.
        if (!f) {
            ADD_FAILURE() << "the list opens the contract window";
            return;
        }
        title = f->TitleText();
        // Focus is set before typing so that each editor goes through its own focus handling, as
        // it would for a user.
        const auto type = [](QWidget* AEditor, const QString& AText) {
            AEditor->setFocus();
            QTest::keyClicks(AEditor, AText);
        };
        type(WindowPart<TFilterComboBox>(f, "Pracownik:"), QStringLiteral("Nowak"));
        // Return in the person list accepts the entry matched by the typed surname.
        QTest::keyClick(WindowPart<TFilterComboBox>(f, "Pracownik:"), Qt::Key_Return);
        for (TDateEdit* d : {WindowPart<TDateEdit>(f, "Zawarta:"), WindowPart<TDateEdit>(f, "Rozpoczęcie pracy:")}) {
            // The dates open already filled, so they are emptied first; otherwise the typed digits
            // would mix with the old ones.
            d->clear();
            type(d, QStringLiteral("01.07.2025"));
        }
        WindowPart<TNumberEdit>(f, "Miesięcznie:")->clear();
        // The amount is typed with a decimal comma, and 5432,10 has to be stored as 5432.10.
        type(WindowPart<TNumberEdit>(f, "Miesięcznie:"), QStringLiteral("5432,10"));
        type(WindowPart<QLineEdit>(f, "Stanowisko:"), QStringLiteral("Kadrowa"));
        // Return in the position field stands for the save button: it saves and closes the window.
        QTest::keyClick(WindowPart<QLineEdit>(f, "Stanowisko:"), Qt::Key_Return);
        // If the window is still open, the save was refused. Its status text becomes the failure
        // message, and the window is rejected so that AddContract below does not wait on it
        // forever.
        if (f->isVisible()) {
            ADD_FAILURE() << f->StatusText().toStdString();
            f->MarkSaved();
            f->reject();
        }
    });
    ASSERT_TRUE(list.AddContract());
    EXPECT_EQ(title, QStringLiteral("Nowa umowa o pracę"));
    // No number was typed above, so UP/1/2025 was given to the contract on the way.
    EXPECT_EQ(list.StatusText(), QStringLiteral("Zapisano umowę o pracę UP/1/2025."));
    const TEmploymentContract saved = Repo.GetContracts(Company, 0).value(0);
    EXPECT_EQ(saved.PersonId, Person);
    EXPECT_EQ(saved.StartDate, EncodeDate(2025, 7, 1));
    EXPECT_EQ(saved.ConclusionDate, EncodeDate(2025, 7, 1));
    EXPECT_EQ(saved.MonthlySalary, Currency::FromString(QStringLiteral("5432.10")));
    EXPECT_EQ(saved.Position, QStringLiteral("Kadrowa"));
    // After the save the list has the new contract selected.
    EXPECT_EQ(list.Items().value(list.SelectedIndex()).Id, saved.Id);
}

// Components as the catalog hands them over: one by amount, one of the basic salary, one by seniority.
TContractPayComponent Component(qint32 AId, const QString& AName, TPayComponentMethod AMethod)
{
    // The amount, percentages and dates are left alone; a test sets those that its method needs.
    TContractPayComponent c;
    c.Id = AId;
    c.Name = AName;
    c.Kind = TPayComponentKind::pckAllowance;
    c.Method = AMethod;
    c.Zus = true;
    c.Pit = true;
    return c;
}

// The tests of the two list tabs. They replace the window's catalog functions with ones that
// answer from the fields below, so a test decides what the window reads and sees what it asked.
class EmploymentContractTabsTest : public EmploymentContractFormTest {
protected:
    // The catalog over FComponents, counting the seniority questions.
    void UseCatalog(TfrmEmploymentContract& AForm)
    {
        // The list is read at the moment of the call, so a test can change FComponents later and
        // have the window load the new rows.
        AForm.Catalog().GetContractComponents = [this](qint32) { return FComponents; };
        // The person and the day are recorded as well as the count, so a test can check for whom
        // and for when the seniority was asked.
        AForm.Catalog().SeniorityYears = [this](TPayrollRepository&, qint32 APerson, TDateTime ADay) {
            ++FSeniorityAsked;
            FSeniorityPerson = APerson;
            FSeniorityDay = ADay;
            return FYears;
        };
        // Loaded again because the window was built before its catalog was replaced; without this
        // the rows would still come from the earlier functions.
        AForm.LoadPayComponents();
    }

    TContractPayComponents FComponents;
    // The years of seniority that the replaced catalog answers with.
    int FYears = 0;
    // Grows with every question and is not reset by UseCatalog, so a test that counts again sets
    // it to 0 itself.
    int FSeniorityAsked = 0;
    qint32 FSeniorityPerson = 0;
    TDateTime FSeniorityDay = 0;
};

TEST_F(EmploymentContractTabsTest, AddingAChangeSavesTheContractFirstAndProposesTheDayAfterAFutureStart)
{
    // The proposed day depends on the current one, so the cases are worked out from today instead
    // of using fixed dates.
    const TDateTime today = Date();
    const QDate t = ToQDateTime(today).date();
    // The year and the month both come from the shifted date, which keeps the turn of the year
    // right: from 15 December 2025 this gives 1 January 2026.
    const TDateTime nextMonth = EncodeDate(t.addMonths(1).year(), t.addMonths(1).month(), 1);
    const struct {
        TDateTime Start;
        // The proposal is the later of today and the day after the start. With today at 10 June
        // 2025, a start on 1 July gives 2 July, a start on 1 March 2024 gives 10 June, and a start
        // on 10 June gives 11 June.
        TDateTime Proposed;
    } cases[] = {{nextMonth, nextMonth + 1}, {EncodeDate(t.year() - 1, 3, 1), today}, {today, today + 1}};
    for (const auto& k : cases) {
        // The cases share one store and reuse the same number, so it is emptied each time; changes
        // go first because they belong to contracts.
        Exec(QStringLiteral("DELETE FROM umowa_o_prace_zmiana"));
        Exec(QStringLiteral("DELETE FROM umowa_o_prace"));
        TEmploymentContract c = Draft();
        // The conclusion date moves with the start, so the draft's dates stay consistent in each
        // case.
        c.ConclusionDate = c.StartDate = k.Start;
        c.EndDate = 0;
        auto f = Form(c);
        TEmploymentChange proposed;
        // Replaces the dialog. It keeps the proposal before altering it, and it saves the change
        // itself: the window relies on the editor for that and only reloads when it returns true.
        f->ChangeEditor = [&](TEmploymentChange& AChange) {
            proposed = AChange;
            AChange.MonthlySalary = Currency::FromString(QStringLiteral("7000.00"));
            Repo.SaveChange(AChange, QStringLiteral("anna"));
            return true;
        };
        // The contract is new at this point, so adding a change has to store it first; the change
        // needs its id.
        ASSERT_TRUE(f->AddChange()) << f->StatusText().toStdString();
        const QString day = PayrollDateText(k.Proposed);
        SCOPED_TRACE(day.toStdString());
        EXPECT_NE(f->Contract().Id, 0);
        EXPECT_EQ(proposed.ContractId, f->Contract().Id);
        EXPECT_EQ(proposed.ValidFrom, k.Proposed);
        EXPECT_EQ(proposed.Position, QStringLiteral("Księgowa"));
        // The proposal carries the salary of the contract, not the 7000.00 set by the editor,
        // because it was copied before that.
        EXPECT_EQ(proposed.MonthlySalary, Currency::FromString(QStringLiteral("6543.21")));
        EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano zmianę warunków od ") + day + u'.');
        ASSERT_EQ(f->Changes().size(), 1);
        EXPECT_EQ(f->SelectedChangeIndex(), 0);
        // Column 4 is the salary. The 7000.00 shows that the row holds what the editor saved and
        // not the proposal.
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Stanowisko"), 0, 4).value<Currency>(),
                  Currency::FromString(QStringLiteral("7000.00")));
    }
}

TEST_F(EmploymentContractTabsTest, AnInvalidNewContractAddsNothingAndShowsItsFaultyTab)
{
    TEmploymentContract c = Draft();
    // The window refuses 400 earlier sick days, so the save that has to come before any addition
    // fails.
    c.PreviousSickDays = 400;
    auto f = Form(c);
    f->Tabs()->setCurrentIndex(TfrmEmploymentContract::tabChanges);
    int editors = 0;
    // The comma expression counts the call and then returns true, so an editor opened by mistake
    // would be noticed.
    f->ChangeEditor = [&](TEmploymentChange&) { return ++editors, true; };
    f->PayComponentEditor = [&](TContractPayComponent&) { return ++editors, true; };
    EXPECT_FALSE(f->AddChange());
    EXPECT_EQ(f->Tabs()->currentIndex(), TfrmEmploymentContract::tabSickness);
    EXPECT_TRUE(f->StatusIsError());
    // The tab is moved away again, so that the second refusal has to bring the faulty one back by
    // itself.
    f->Tabs()->setCurrentIndex(TfrmEmploymentContract::tabPayComponents);
    EXPECT_FALSE(f->AddPayComponent());
    EXPECT_EQ(f->Tabs()->currentIndex(), TfrmEmploymentContract::tabSickness);
    // Neither editor was opened: the contract is checked before the user is asked to fill in
    // anything.
    EXPECT_EQ(editors, 0);
    EXPECT_TRUE(Repo.GetContracts(Company, 0).isEmpty());
}

TEST_F(EmploymentContractTabsTest, AnHourlyContractsChangesShowTheRateAndNotesOnOneLine)
{
    TEmploymentContract c = Draft();
    c.PayKind = TEmploymentPayKind::epkHourly;
    c.MonthlySalary = Currency();
    c.HourlyRate = Currency::FromString(QStringLiteral("31.40"));
    c = Stored(c);
    // The contract has no changes yet, so the terms on 1 May are its own; the change below then
    // differs in the rate, the working time and the notes.
    TEmploymentChange change = NewEmploymentChange(c, Repo.TermsOn(c, EncodeDate(2025, 5, 1)), EncodeDate(2025, 5, 1));
    change.HourlyRate = Currency::FromString(QStringLiteral("35.00"));
    change.WorkTimeNumerator = 1;
    change.WorkTimeDenominator = 2;
    change.Notes = QStringLiteral("aneks nr 1\r\nod maja");
    Repo.SaveChange(change, QStringLiteral("anna"));
    auto f = Form(c);
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(f, "Stanowisko")), 1);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Stanowisko"), 0, 3).toString(), QStringLiteral("1/2"));
    // The salary cell holds no value at all, which is different from showing 0.00 on a contract
    // paid by the hour.
    EXPECT_FALSE(GetGridValue(WindowPart<TGridTableView>(f, "Stanowisko"), 0, 4).isValid());
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Stanowisko"), 0, 5).value<Currency>(),
              Currency::FromString(QStringLiteral("35.00")));
    // The notes have a line break of two characters, and it has to become one space so that the
    // row stays one line high.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Stanowisko"), 0, 6).toString(), QStringLiteral("aneks nr 1 od maja"));
}

TEST_F(EmploymentContractTabsTest, DeletingAChangeAsksWithItsDayAndNeedsTheEditRight)
{
    const TEmploymentContract c = Stored(Draft());
    TEmploymentChange change = NewEmploymentChange(c, Repo.TermsOn(c, EncodeDate(2025, 6, 1)), EncodeDate(2025, 6, 1));
    Repo.SaveChange(change, QStringLiteral("anna"));

    // Viewing rights first: a row is selected, so the delete button is off because of the right
    // and not for want of a selection.
    auto viewer = Form(c, AccessWith({upView}));
    QStringList asked;
    viewer->Confirm = [&](const QString& AQuestion) { return asked << AQuestion, true; };
    WindowPart<TGridTableView>(viewer, "Stanowisko")->FocusRecord(0);
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "btnDeleteChange")->isEnabled());
    // The edit button stays on for a viewer, as it also leads to looking at a change.
    EXPECT_TRUE(WindowPart<QPushButton>(viewer, "btnEditChange")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Dodaj zmianę")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(viewer, "Słownik składników...")->isEnabled());
    // Called directly, past the disabled button, the deletion still refuses, and it does so before
    // asking anything.
    EXPECT_FALSE(viewer->DeleteChange());
    EXPECT_TRUE(asked.isEmpty());

    auto f = Form(c);
    bool answer = false;
    // The answer is captured by reference, so setting it to true further down changes the reply
    // without a new function.
    f->Confirm = [&](const QString& AQuestion) { return asked << AQuestion, answer; };
    EXPECT_FALSE(f->DeleteChange()) << "no row selected";
    WindowPart<TGridTableView>(f, "Stanowisko")->FocusRecord(0);
    EXPECT_FALSE(f->DeleteChange());
    // One question in total: neither the viewer's attempt nor the one without a selected row got
    // as far as asking.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć zmianę warunków od 01.06.2025?")});
    EXPECT_EQ(Repo.GetChanges(c.Id).size(), 1);
    answer = true;
    EXPECT_TRUE(f->DeleteChange());
    EXPECT_TRUE(Repo.GetChanges(c.Id).isEmpty());
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(f, "Stanowisko")), 0);
    // The deleted row was the last one, so there is nothing selected and the edit asks for a
    // selection.
    EXPECT_FALSE(f->EditChange());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zaznacz zmianę na liście."));
}

TEST_F(EmploymentContractTabsTest, ComponentsShowTheirAmountsWithTheSeniorityReadOnce)
{
    TEmploymentContract c = Draft();
    c.StartDate = c.ConclusionDate = EncodeDate(2020, 1, 15);
    // The contract ended in the past, which decides the day on which the components are looked at.
    c.EndDate = EncodeDate(2024, 6, 20);
    c.Kind = TEmploymentKind::ekFixedTerm;
    c = Stored(c);
    TContractPayComponent fixed = Component(1, QStringLiteral("Dodatek funkcyjny"), TPayComponentMethod::pcmAmount);
    fixed.Amount = Currency::FromString(QStringLiteral("450.00"));
    fixed.ValidFrom = EncodeDate(2021, 1, 1);
    fixed.Notes = QStringLiteral("uchwała\r\nzarządu");
    // A share of the basic salary: 12.5% of 6543.21 is 817.90125, shown as 817.90.
    TContractPayComponent share = Component(2, QStringLiteral("Premia regulaminowa"), TPayComponentMethod::pcmBasicPercent);
    share.Percent = Currency::FromString(QStringLiteral("12.5"));
    // One percent for each year, counted from 5 years on and capped at 20%. With 3 years the share
    // is 0%; with 7 it is 7%.
    TContractPayComponent seniority = Component(3, QStringLiteral("Dodatek stażowy"), TPayComponentMethod::pcmSeniority);
    seniority.YearPercent = Currency::FromString(QStringLiteral("1"));
    seniority.SeniorityFrom = 5;
    seniority.PercentMax = Currency::FromString(QStringLiteral("20"));

    auto f = Form(c);
    // The fixed amount goes first and alone, since it needs no seniority and the window should not
    // ask for it.
    FComponents = {fixed};
    UseCatalog(*f);
    EXPECT_EQ(FSeniorityAsked, 0) << "no percentage component, no question";
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Nazwa"), 0, 3).value<Currency>(), fixed.Amount);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Nazwa"), 0, 8).toString(), QStringLiteral("uchwała zarządu"));

    FComponents = {fixed, share, seniority};
    // At 3 years the threshold of 5 is not reached, so the amount is an empty value. At 7 years it
    // is 7% of 6543.21 = 458.0247, shown as 458.02.
    for (const auto& [years, amount, method] :
         {std::tuple{3, QVariant(), QStringLiteral("1% za rok stażu od 5 lat, najwyżej 20% (teraz 0%, lata stażu: 3)")},
          std::tuple{7, QVariant::fromValue(Currency::FromString(QStringLiteral("458.02"))),
                     QStringLiteral("1% za rok stażu od 5 lat, najwyżej 20% (teraz 7%, lata stażu: 7)")}}) {
        FYears = years;
        // Reset so that the count covers this load alone.
        FSeniorityAsked = 0;
        UseCatalog(*f);
        SCOPED_TRACE(years);
        // Three rows are loaded with a single question, so the answer is reused and not fetched
        // again for each row.
        EXPECT_EQ(FSeniorityAsked, 1);
        EXPECT_EQ(FSeniorityPerson, Person);
        // An ended contract is looked at on its last month.
        EXPECT_EQ(FSeniorityDay, EncodeDate(2024, 6, 1));
        ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(f, "Nazwa")), 3);
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Nazwa"), 1, 3).value<Currency>(),
                  Currency::FromString(QStringLiteral("817.90")));
        // The cell is compared as a raw value, so an empty one is told apart from an amount of
        // zero.
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Nazwa"), 2, 3), amount);
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Nazwa"), 2, 4).toString(), method);
    }
}

TEST_F(EmploymentContractTabsTest, DeletingAComponentAsksWithItsPeriodAndKeepsTheRowsOnARefusal)
{
    const TEmploymentContract c = Stored(Draft());
    FComponents = {Component(5, QStringLiteral("Dodatek funkcyjny"), TPayComponentMethod::pcmAmount)};
    auto f = Form(c);
    UseCatalog(*f);
    QStringList asked;
    f->Confirm = [&](const QString& AQuestion) { return asked << AQuestion, true; };
    QString refusal;
    // The refusal is captured by reference: while it has a text the deletion throws, as the
    // catalog does when it declines; once cleared, the component really leaves the list.
    f->Catalog().DeleteContractComponent = [&](qint32 AId) {
        if (!refusal.isEmpty())
            throw EPayrollError(refusal);
        FComponents.removeIf([AId](const TContractPayComponent& AC) { return AC.Id == AId; });
    };
    // The deletion works on the selected row, so one has to be focused first.
    WindowPart<TGridTableView>(f, "Nazwa")->FocusRecord(0);
    EXPECT_TRUE(WindowPart<QPushButton>(f, "btnDeletePayComponent")->isEnabled());

    refusal = QStringLiteral("Brak prawa usuwania.");
    EXPECT_FALSE(f->DeletePayComponent());
    // The text of the exception is shown as it is, and the row stays because nothing was deleted.
    EXPECT_EQ(f->StatusText(), refusal);
    EXPECT_TRUE(f->StatusIsError());
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(f, "Nazwa")), 1);

    refusal.clear();
    EXPECT_TRUE(f->DeletePayComponent());
    // The component has no dates of its own, so the question speaks of the whole period of the
    // contract.
    EXPECT_EQ(asked.value(0), QStringLiteral("Usunąć składnik „Dodatek funkcyjny” (cały okres umowy) z umowy?"));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Usunięto składnik „Dodatek funkcyjny” - listy płac robocze przeliczone."));
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(f, "Nazwa")), 0);
}

TEST_F(EmploymentContractTabsTest, AddedAndEditedComponentsAreFocusedAndTheDictionaryReloadsThem)
{
    // The draft is not stored yet, so adding a component has to save the contract first, as with
    // the changes of terms.
    auto f = Form(Draft());
    UseCatalog(*f);
    f->PayComponentEditor = [this](TContractPayComponent& AComponent) {
        AComponent.Id = 9;
        AComponent.Name = QStringLiteral("Dodatek za znajomość języka");
        // The new component is put second, behind another one, so selecting row 1 proves that the
        // window looks for the saved component and does not just take the first row.
        FComponents = {Component(8, QStringLiteral("Inny"), TPayComponentMethod::pcmAmount), AComponent};
        return true;
    };
    ASSERT_TRUE(f->AddPayComponent());
    EXPECT_EQ(f->Tabs()->currentIndex(), TfrmEmploymentContract::tabPayComponents);
    EXPECT_EQ(f->PayComponents().value(1).ContractId, f->Contract().Id);
    EXPECT_EQ(f->SelectedPayComponentIndex(), 1);
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano składnik „Dodatek za znajomość języka” - listy płac robocze przeliczone."));

    // An editor that returns false was cancelled; the selection must stay where it was.
    f->PayComponentEditor = [](TContractPayComponent&) { return false; };
    EXPECT_FALSE(f->EditPayComponent());
    EXPECT_EQ(f->SelectedPayComponentIndex(), 1);

    // The dictionary may rename components already on the contract, so the rows have to be read
    // again once it closes.
    f->TemplatesProc = [this] { FComponents[0].Name = QStringLiteral("Dodatek funkcyjny"); };
    f->ShowTemplates();
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Nazwa"), 0, 1).toString(), QStringLiteral("Dodatek funkcyjny"));
}

TEST_F(EmploymentContractTabsTest, KeyboardTypesAChangeOfTermsOnAStoredContract)
{
    const TEmploymentContract c = Stored(Draft());
    auto f = Form(c);
    // The keys go to focused editors, so the window is really shown.
    f->show();
    // Queued before the button is pressed, since the change window blocks in its own loop until it
    // closes.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<TfrmEmploymentChange*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "the contract window opens the change window";
            return;
        }
        const auto type = [](QWidget* AEditor, const QString& AText) {
            AEditor->setFocus();
            QTest::keyClicks(AEditor, AText);
        };
        WindowPart<TDateEdit>(w, "Obowiązuje od:")->clear();
        type(WindowPart<TDateEdit>(w, "Obowiązuje od:"), QStringLiteral("01.09.2025"));
        WindowPart<TNumberEdit>(w, "Wynagrodzenie miesięczne:")->clear();
        type(WindowPart<TNumberEdit>(w, "Wynagrodzenie miesięczne:"), QStringLiteral("7100,50"));
        WindowPart<QLineEdit>(w, "Stanowisko:")->clear();
        type(WindowPart<QLineEdit>(w, "Stanowisko:"), QStringLiteral("Kierownik"));
        // Return in the position field saves the change and closes the window.
        QTest::keyClick(WindowPart<QLineEdit>(w, "Stanowisko:"), Qt::Key_Return);
        // An open window here means a refused save; it is reported and closed so that the key
        // press on the button can return.
        if (w->isVisible()) {
            ADD_FAILURE() << w->StatusText().toStdString();
            w->MarkSaved();
            w->reject();
        }
    });
    f->Tabs()->setCurrentIndex(TfrmEmploymentContract::tabChanges);
    WindowPart<QPushButton>(f, "Dodaj zmianę")->setFocus();
    // Space presses the focused button. The call returns only after the change window has closed,
    // so the store can be checked right away.
    QTest::keyClick(WindowPart<QPushButton>(f, "Dodaj zmianę"), Qt::Key_Space);
    ASSERT_EQ(Repo.GetChanges(c.Id).size(), 1);
    const TEmploymentChange saved = Repo.GetChanges(c.Id).value(0);
    EXPECT_EQ(saved.ValidFrom, EncodeDate(2025, 9, 1));
    EXPECT_EQ(saved.MonthlySalary, Currency::FromString(QStringLiteral("7100.50")));
    EXPECT_EQ(saved.Position, QStringLiteral("Kierownik"));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano zmianę warunków od 01.09.2025."));
    EXPECT_EQ(f->SelectedChangeIndex(), 0);
    f->MarkSaved();
}

} // namespace

TEST_F(EmploymentContractFormTest, TheComponentsTabOpensTheDictionaryAndTheComponentDialogOverTheStore)
{
    // Registration comes before the window is built, as it supplies the component editor and the
    // dictionary that the window is then checked to have.
    RegisterPayrollAdditions();
    const TEmploymentContract c = Stored(Draft());
    auto f = Form(c);
    ASSERT_TRUE(f->PayComponentEditor && f->TemplatesProc);
    QString titles;
    // Has to be called before each step that opens a modal window, because that step does not
    // return until the window is closed. The titles are joined in the order the windows appeared.
    const auto closeModal = [&titles] {
        QTimer::singleShot(0, [&titles] {
            // Waits up to three seconds for a modal window. The result is dropped on purpose: if
            // none came, the cast below gives null, no title is added and the comparison of titles
            // fails.
            static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
            if (auto* form = qobject_cast<TAppCodeForm*>(QApplication::activeModalWidget())) {
                titles += form->TitleText() + u'|';
                form->reject();
            }
        });
    };
    closeModal();
    f->TemplatesProc();
    TContractPayComponent component;
    component.ContractId = c.Id;
    closeModal();
    EXPECT_FALSE(f->PayComponentEditor(component));
    EXPECT_EQ(titles, QString::fromUtf8("Składniki wynagrodzenia|Nowy składnik stały umowy|"));

    // Components stored through the catalog are the tab's rows.
    TPayComponentCatalog catalog(&Repo);
    TPayComponentTemplate t = NewPayComponentTemplate(Company, TPayComponentKind::pckAllowance);
    t.Name = QStringLiteral("Dodatek funkcyjny");
    catalog.SaveTemplate(t, QStringLiteral("anna"));
    // The template is saved first because the component refers to it by the id that the save
    // gives.
    component.TemplateId = t.Id;
    component.Amount = Currency::FromInt(300);
    catalog.SaveContractComponent(component, QStringLiteral("anna"));
    EXPECT_EQ(f->Catalog().GetContractComponents(c.Id).size(), 1);
    // Now the other way round: deleted through the window's functions and checked through the
    // separate catalog.
    f->Catalog().DeleteContractComponent(component.Id);
    EXPECT_TRUE(catalog.GetContractComponents(c.Id).isEmpty());
    // The registration reaches beyond this test, so it is taken back at the end.
    UnregisterPayrollAdditions();
}

// The contract's kind and position answer to their own word's letter, not one inside it left by the tabs
// ("R&odzaj:" gave Alt+R to "Rozwiązanie"), and each takes the keyboard to its editor.
TEST(EmploymentContractFormLetters, TheKindAndThePositionAnswerToTheirWordsLetter)
{
    // The sample brings its own store, so this test needs no fixture; the sample has to stay alive
    // as long as the form is used.
    TAppWindowSample sample = EmploymentContractSample();
    QWidget* form = sample.Window.get();
    form->show();
    // Keyboard focus and letter shortcuts work in the active window, so the form is activated and
    // its exposure awaited before the letters are tried.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Compared as plain strings, so that a failure prints the label with its ampersand readable.
    EXPECT_EQ(WindowPart<QLabel>(form, "Rodzaj")->text().toStdString(), "&Rodzaj:");
    EXPECT_EQ(WindowPart<QLabel>(form, "Stanowisko")->text().toStdString(), "&Stanowisko:");
    // Goes over the labels of the whole form, and an empty list means that none of their letters
    // was reported as faulty.
    EXPECT_EQ(LabelLetterFaults(form), QStringList());
}
