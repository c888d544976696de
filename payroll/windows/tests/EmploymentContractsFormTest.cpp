// The employment contracts list over a real payroll store: states and terms on the day that matters, the
// filter and the summary, the buttons by the rights, the commands with their texts, and the recalculation
// of the employees after the persons window.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/windows/uEmploymentContractsForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/testing/PrivateRegistry.h"
#include "ui/uAppFieldValues.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Opens the contracts window over a migrated test store and compares what it shows, enables and
// answers with rows saved through Repo. A test saves its contracts first and then calls Form(),
// which hands the window the fixed day Today, so states such as ended or in force don't depend on
// the clock. Editing, confirming and opening further windows go through hooks on the form, which
// the tests replace with lambdas that record the call or supply the answer. After a command, both
// the window's rows or status text and, where it matters, the tables themselves are checked.
const TDateTime Today = EncodeDate(2025, 6, 16);

// What the list works on in the frame's checks: a store with one contract.
struct TContractsSampleStore {
    // Members are initialised in declaration order, so the migrations are registered before Db is
    // built and Repo takes the connection of a database that already exists. Moving this member
    // below Db would break that order.
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TCompany Company;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

TAppWindowSample ContractsSample()
{
    // The window gets a raw pointer to store->Repo, so the store must outlive this function.
    // Handing the shared_ptr over together with the window is what keeps it available to the
    // sample.
    auto store = std::make_shared<TContractsSampleStore>();
    store->Company.Id = store->Db.AddCompany();
    store->Company.ShortName = QStringLiteral("Firma testowa");
    store->Company.Nip = QStringLiteral("5260250274");
    TPayrollAccess access;
    access.UserName = QStringLiteral("anna");
    // Contracts may be changed but not printed, while the payroll lists may be viewed and printed
    // but not changed.
    access.Employment = {upView, upAdd, upEdit, upDelete};
    access.Payrolls = {upView, upPrint};
    return AppWindowSample(std::make_unique<TfrmEmploymentContracts>(nullptr, &store->Repo, store->Company, access, Today, QStringList{}),
                           store);
}

ARDENO_APP_WINDOW(EmploymentContractsForm, [] { return ContractsSample(); });

// The base fixture supplies Company, Repo and the database helpers. This class adds one employee,
// a window factory and the recorded questions.
class EmploymentContractsFormTest : public TPayrollStoreTest {
protected:
    EmploymentContractsFormTest()
    {
        FCompany.Id = Company;
        FCompany.ShortName = QStringLiteral("Firma testowa");
        FCompany.Nip = QStringLiteral("5260250274");
        // The default employee of Saved(). Tests that need more people add them and pass their Id.
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    }

    // The rights to the payroll lists default to viewing, so a test that passes one set varies
    // just the contract rights.
    static TPayrollAccess Access(TUserPermissions AEmployment, TUserPermissions APayrolls = {upView})
    {
        TPayrollAccess a;
        a.UserName = QStringLiteral("anna");
        a.Employment = AEmployment;
        a.Payrolls = APayrolls;
        return a;
    }
    static TPayrollAccess Full() { return Access({upView, upAdd, upEdit, upDelete, upPrint}, {upView, upAdd, upEdit, upDelete, upPrint}); }

    // Lives as long as the test, so a filter state remembered by one window is still there for the
    // next window of the same test.
    TPrivateRegistry Registry;

    // Saves a monthly paid contract and returns it. An AEnd of 0 means no end date and makes the
    // contract indefinite; another date makes it fixed term. An APerson of 0 stands for the
    // fixture's Person. Callers use the Id of the returned record, so the copy returned has to be
    // the one SaveContract has worked on.
    TEmploymentContract Saved(const QString& ANumber, TDateTime AStart, TDateTime AEnd = 0, qint32 APerson = 0)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson ? APerson : Person, AStart);
        c.Number = ANumber;
        c.Kind = AEnd == 0 ? TEmploymentKind::ekIndefinite : TEmploymentKind::ekFixedTerm;
        c.EndDate = AEnd;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::FromInt(5000);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c;
    }

    // The Confirm hook reads Answer when the question comes, not when the window is made, so a
    // test can change the answer between two commands of one window. The lambda holds this, so the
    // window must not outlive the fixture.
    std::unique_ptr<TfrmEmploymentContracts> Form(const TPayrollAccess& AAccess)
    {
        auto f = std::make_unique<TfrmEmploymentContracts>(nullptr, &Repo, FCompany, AAccess, Today, QStringList{});
        f->Confirm = [this](const QString& AText) {
            Questions << AText;
            return Answer;
        };
        return f;
    }

    // A null cell comes back as an empty string here. Tests that must tell null from a value read
    // GetGridValue directly.
    static QString Cell(TfrmEmploymentContracts& AForm, int ARow, int AColumn)
    {
        return GetGridValue(AForm.View(), ARow, AColumn).toString();
    }

    // Returns the captions of the enabled buttons in the order of the list below, so expected
    // lists must keep that order too. A button missing from the list goes unnoticed, so a new
    // command has to be added here to be covered.
    static QStringList Enabled(TfrmEmploymentContracts& AForm)
    {
        QStringList r;
        for (QPushButton* b :
             {WindowPart<QPushButton>(&AForm, "Nowa umowa"), WindowPart<QPushButton>(&AForm, "Edytuj"),
              WindowPart<QPushButton>(&AForm, "Usuń"), WindowPart<QPushButton>(&AForm, "Pracownicy..."),
              WindowPart<QPushButton>(&AForm, "Z poprzedniego programu..."), WindowPart<QPushButton>(&AForm, "Przebieg zatrudnienia..."),
              WindowPart<QPushButton>(&AForm, "Historia wynagrodzeń..."), WindowPart<QPushButton>(&AForm, "Import z innego programu..."),
              WindowPart<QPushButton>(&AForm, "Dokumenty kadrowe..."), WindowPart<QPushButton>(&AForm, "Uprawnienia rodzicielskie..."),
              WindowPart<QPushButton>(&AForm, "Praca zdalna okazjonalna..."), WindowPart<QPushButton>(&AForm, "Odśwież")})
            if (b->isEnabled())
                r << b->text();
        return r;
    }

    TCompany FCompany;
    qint32 Person = 0;
    // Collects the questions of every window Form() made in the test, so an exact comparison also
    // proves that no earlier command asked.
    QStringList Questions;
    bool Answer = true;
};

// With no contract there is no current row, so editing, deleting and the employee commands are off
// even with full rights. Taking away the edit right also removes the new contract, history and
// import buttons and puts the reason in the status line.
TEST_F(EmploymentContractsFormTest, AnEmptyCompanyEnablesOnlyWhatNeedsNoRowByTheRights)
{
    struct Case {
        const char* Name;
        TPayrollAccess Access;
        QStringList Enabled;
        QString Status;
    };
    const Case cases[] = {
        {"edit right", Full(),
         {"Nowa umowa", "Pracownicy...", "Przebieg zatrudnienia...", "Import z innego programu...", "Odśwież"}, ""},
        {"view only", Access({upView}), {"Pracownicy...", "Odśwież"},
         "Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."},
    };
    for (const Case& c : cases) {
        // Rights are given at construction, so each case needs a window of its own.
        auto f = Form(c.Access);
        EXPECT_EQ(f->SummaryText(), QStringLiteral("Umów: 0 (wszystkich w firmie: 0, obowiązujących dziś: 0).")) << c.Name;
        EXPECT_EQ(f->View()->RecordCount(), 0) << c.Name;
        EXPECT_EQ(Enabled(*f), c.Enabled) << c.Name;
        EXPECT_EQ(f->StatusText(), c.Status) << c.Name;
    }
}

// Four contracts stand around 16 June 2025: one starts on the 17th, one ended on the 15th, one
// ends on the 16th itself and one was settled before the program was used. The end date is
// inclusive, so the one ending today still counts as in force.
TEST_F(EmploymentContractsFormTest, StatesTermsAndFiltersFollowTheDay)
{
    const qint32 other = AddPerson(QStringLiteral("Kowalski"), QStringLiteral("Jan"));
    Saved(QStringLiteral("UP/1/2025"), Today + 1);                                          // from tomorrow
    Saved(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2), Today - 1, other);           // ended yesterday
    Saved(QStringLiteral("UP/3/2025"), EncodeDate(2025, 1, 2), Today);                      // ends today
    TEmploymentContract old = NewEmploymentContract(Company, other, EncodeDate(2024, 1, 2));  // settled before the program
    old.Number = QStringLiteral("UP/1/2024");
    old.Kind = TEmploymentKind::ekFixedTerm;
    old.EndDate = EncodeDate(2024, 12, 31);
    // The contract ended on 31 December 2024 and its SettledFrom is the next day. Its end is past
    // as well, yet the state expected below is the one from before the program, so that check has
    // to come before the plain ended state.
    old.SettledFrom = EncodeDate(2025, 1, 1);
    old.Position = QStringLiteral("Magazynier");
    old.PayKind = TEmploymentPayKind::epkHourly;
    old.MonthlySalary = Currency();
    old.HourlyRate = Currency::FromInt(32);
    Repo.SaveContract(old, QStringLiteral("anna"));

    auto f = Form(Full());
    // State 3 lets every contract through, which the maps below need.
    f->SetFilter(3);
    ASSERT_EQ(f->Items().size(), 4);
    QMap<QString, QString> state;
    QMap<QString, QVariant> salary, rate;
    // The cells are stored under the contract number in column 1, so the checks don't depend on
    // the row order. Column 10 is the state, 6 the monthly salary and 7 the hourly rate.
    for (int i = 0; i < f->Items().size(); ++i) {
        state[Cell(*f, i, 1)] = Cell(*f, i, 10);
        salary[Cell(*f, i, 1)] = GetGridValue(f->View(), i, 6);
        rate[Cell(*f, i, 1)] = GetGridValue(f->View(), i, 7);
    }
    EXPECT_EQ(state["UP/1/2025"], QStringLiteral("od ") + PayrollDateText(Today + 1));
    EXPECT_EQ(state["UP/2/2025"], QStringLiteral("zakończona"));
    EXPECT_EQ(state["UP/3/2025"], QStringLiteral("obowiązuje"));
    EXPECT_EQ(state["UP/1/2024"], QStringLiteral("przed programem"));
    EXPECT_TRUE(salary["UP/1/2024"].isNull()) << "an hourly contract has no monthly salary";
    EXPECT_EQ(rate["UP/1/2024"].value<Currency>(), Currency::FromInt(32));
    EXPECT_EQ(salary["UP/3/2025"].value<Currency>(), Currency::FromInt(5000));
    EXPECT_TRUE(rate["UP/3/2025"].isNull());

    struct Case {
        int State;
        QString Search;
        QStringList Numbers;
    };
    // State 0 keeps contracts not yet ended, including future ones, 1 those in force today, 2 the
    // ended ones together with the settled one, and 3 everything. The search ignores case and
    // matches inside the name, the position or the number: "gazyn" is found in Magazynier and
    // "/2024" in UP/1/2024. Spaces alone filter nothing.
    const Case cases[] = {
        {0, {}, {"UP/1/2025", "UP/3/2025"}},
        {1, {}, {"UP/3/2025"}},
        {2, {}, {"UP/2/2025", "UP/1/2024"}},
        {3, QStringLiteral("  "), {"UP/1/2025", "UP/2/2025", "UP/3/2025", "UP/1/2024"}},
        {3, QStringLiteral("KOWAL"), {"UP/2/2025", "UP/1/2024"}},
        {3, QStringLiteral("gazyn"), {"UP/1/2024"}},
        {3, QStringLiteral("/2024"), {"UP/1/2024"}},
    };
    // One window serves all the cases, so both the state and the text are set each time; otherwise
    // the previous case's search would still apply.
    for (const Case& c : cases) {
        f->SetFilter(c.State);
        f->SetSearchText(c.Search);
        QStringList numbers;
        for (const TEmploymentContract& k : f->Items())
            numbers << k.Number;
        // Both sides are sorted because the order of the rows is not under test.
        numbers.sort();
        QStringList expected = c.Numbers;
        expected.sort();
        EXPECT_EQ(numbers, expected) << c.State << " '" << c.Search.toStdString() << "'";
    }
    // The last case left "/2024" in the search, which would hide UP/3/2025 and make the summary
    // count 0 rows.
    f->SetSearchText({});
    f->SetFilter(1);
    // The first number follows the filter, while the other two count the whole company: 1 row
    // shown, 4 contracts in all, and 1 in force, UP/3/2025.
    EXPECT_EQ(f->SummaryText(), QStringLiteral("Umów: 1 (wszystkich w firmie: 4, obowiązujących dziś: 1)."));
    // The temporary window lives until the end of the comparison, so the combo pointer is still
    // valid when its index is read.
    EXPECT_EQ(WindowPart<TFilterComboBox>(Form(Full()), "Stan:")->currentIndex(), 1)
        << "the state chosen last comes back at the next start";
}

// The search hides the row that was current. The focus has to move to the row that remains, or the
// buttons would be off or act on a contract the user no longer sees.
TEST_F(EmploymentContractsFormTest, TheFoundContractBecomesTheCurrentRow)
{
    const qint32 other = AddPerson(QStringLiteral("Zielna"), QStringLiteral("Ewa"));
    const TEmploymentContract anna = Saved(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    const TEmploymentContract ewa = Saved(QStringLiteral("UP/2/2025"), EncodeDate(2025, 2, 3), 0, other);
    auto f = Form(Full());
    // Column 0 holds the contract's Id, the key used to find a row and to read the focused one.
    ASSERT_TRUE(LocateGridRow(f->View(), anna.Id, 0));
    f->SetSearchText(QStringLiteral("zieln"));
    EXPECT_EQ(FocusedGridInt(f->View(), 0), ewa.Id);
    EXPECT_TRUE(WindowPart<QPushButton>(f, "Edytuj")->isEnabled());
}

TEST_F(EmploymentContractsFormTest, NewContractGetsTheNextNumberAndACancelWritesNoStatus)
{
    Saved(QStringLiteral("UP/4/2025"), EncodeDate(2025, 2, 1));
    auto f = Form(Full());
    QString proposed;
    // Stands in for the editing window: it gets the prepared contract, and returning false means
    // the user cancelled.
    f->Editor = [&](TEmploymentContract& c) {
        proposed = c.Number;
        return false;
    };
    EXPECT_FALSE(f->AddContract());
    // The highest number of 2025 is 4, so 5 is proposed. The cancel doesn't use it up: the second
    // attempt below gets UP/5/2025 again.
    EXPECT_EQ(proposed, QStringLiteral("UP/5/2025"));
    EXPECT_EQ(f->StatusText(), QString());

    // This hook writes the contract itself before returning true, as the list expects a saved
    // record when it looks for the row to select.
    f->Editor = [&](TEmploymentContract& c) {
        c.PersonId = Person;
        c.Position = QStringLiteral("Kadrowa");
        c.MonthlySalary = Currency::FromInt(6000);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return true;
    };
    EXPECT_TRUE(f->AddContract());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano umowę o pracę UP/5/2025."));
    // Stops the test before a missing selection would index Items() with a negative number.
    ASSERT_GE(f->SelectedIndex(), 0);
    EXPECT_EQ(f->Items()[f->SelectedIndex()].Number, QStringLiteral("UP/5/2025"));
}

// Three refusals in turn: no right, the user's no, and a contract already used on a payroll list.
// Each leaves the row in place.
TEST_F(EmploymentContractsFormTest, DeleteAsksOnlyWithTheRightAndRefusesAContractOnAList)
{
    const TEmploymentContract c = Saved(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    {
        auto f = Form(Access({upView, upEdit}));
        ASSERT_TRUE(f->SelectContract(c.Id));
        EXPECT_FALSE(f->DeleteContract());
        EXPECT_TRUE(Questions.isEmpty()) << "no delete right: not even a question";
    }
    auto f = Form(Full());
    ASSERT_TRUE(f->SelectContract(c.Id));
    // The no comes first, so the single question in Questions also shows that the window without
    // the right asked nothing.
    Answer = false;
    EXPECT_FALSE(f->DeleteContract());
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Usunąć umowę o pracę UP/1/2025 (Nowak Anna)?")});
    EXPECT_EQ(f->Items().size(), 1);

    // The January 2025 list takes in the contract, which started on 2 January. The asserted 1
    // makes sure it really is on the list before deletion is tried again.
    TPayroll p = Repo.NewPayroll(Company, 2025, 1);
    Repo.SavePayroll(p, QStringLiteral("anna"));
    ASSERT_EQ(Repo.AddEmployees(p.Id, QStringLiteral("anna")), 1);
    // The answer is yes this time, so the refusal can come just from the payroll list.
    Answer = true;
    EXPECT_FALSE(f->DeleteContract());
    EXPECT_EQ(f->StatusText(),
              QStringLiteral("Umowa UP/1/2025 jest na listach płac - nie można jej usunąć (można wpisać datę zakończenia)."));
    EXPECT_EQ(f->Items().size(), 1);
    // Counts the rows in the table too, since the window's Items() alone would not show a contract
    // deleted in the database but not reloaded.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace")), QStringLiteral("1"));
}

TEST_F(EmploymentContractsFormTest, EmployeeCommandsNeedARowAndTheirRight)
{
    const TEmploymentContract c = Saved(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    auto f = Form(Access({upView, upEdit}, {upView}));
    QStringList called;
    // The hooks replace the windows these commands open and record what was called.
    f->DocumentsProc = [&](const TEmploymentContract&) { called << QStringLiteral("documents"); };
    f->WageHistoryProc = [&](const TEmploymentContract& k) { called << k.Number; };
    // Clears the selection as well as the focused row, so that the command finds no contract from
    // either.
    f->View()->ClearSelection();
    f->View()->FocusRecord(-1);
    EXPECT_FALSE(f->ShowWageHistory());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zaznacz umowę pracownika na liście."));
    ASSERT_TRUE(f->SelectContract(c.Id));
    EXPECT_TRUE(WindowPart<QPushButton>(f, "Dokumenty kadrowe...")->isEnabled())
        << "the certificate register is an HR record: no print right needed to open it";
    EXPECT_TRUE(f->ShowDocuments());
    EXPECT_TRUE(f->ShowWageHistory());
    // The refused call above left nothing in the list, and the wage history hook received the
    // contract of the selected row.
    EXPECT_EQ(called, (QStringList{QStringLiteral("documents"), QStringLiteral("UP/1/2025")}));

    auto viewer = Form(Access({upView}));
    EXPECT_FALSE(viewer->ShowImport());
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Import wymaga prawa zmian umów o pracę."));
    EXPECT_FALSE(viewer->ShowHistory());
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Przebieg zatrudnienia wymaga prawa zmian umów o pracę."));
    // This window has the edit right, so the command passes the check that stopped the viewer and
    // returns false for another reason.
    EXPECT_FALSE(f->ShowImport()) << "no import window registered: nothing happens";
}

} // namespace

namespace {

// Closing the persons window recalculates the draft lists, which changes payroll data, so the
// right to edit contracts is not enough for it.
TEST_F(EmploymentContractsFormTest, ThePersonsWindowRecalculatesTheDraftsOnlyForWhoMayEditTheLists)
{
    Saved(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    TPayroll p = Repo.NewPayroll(Company, 2025, 1);
    Repo.SavePayroll(p, QStringLiteral("anna"));
    Repo.AddEmployees(p.Id, QStringLiteral("anna"));
    // A payout of 0 marks the item as stale. Recalculation gives it a value again, so counting
    // rows with a payout other than 0 tells whether it ran.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 0"));
    const QString paid = QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE do_wyplaty <> 0");

    // The signed-in user's rights and the access record given to the window are set to the same
    // level, here and for the editor below.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:edycja"), QStringLiteral("PAYROLLS:podglad")});
    auto viewer = Form(Access({upView, upEdit}, {upView}));
    // Returns at once, as if the persons window had been opened and closed.
    viewer->PersonsProc = [] {};
    viewer->ShowPersons();
    EXPECT_EQ(Scalar(paid), QStringLiteral("0")) << "a viewer of the lists leaves the drafts as they were";
    EXPECT_EQ(viewer->StatusText(), QString());

    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:edycja"), QStringLiteral("PAYROLLS:edycja")});
    auto editor = Form(Access({upView, upEdit}, {upView, upEdit}));
    editor->PersonsProc = [] {};
    editor->ShowPersons();
    EXPECT_EQ(Scalar(paid), QStringLiteral("1"));
}

// Three people on the lists of January and February give six items. The recalculation goes person
// by person, and each person's items are kept or undone together.
TEST_F(EmploymentContractsFormTest, RecalculationStopsAtTheFirstFailureAndLeavesThatPersonWhole)
{
    const qint32 second = AddPerson(QStringLiteral("Pawlak"), QStringLiteral("Ewa"));
    const qint32 third = AddPerson(QStringLiteral("Zając"), QStringLiteral("Jan"));
    Saved(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    Saved(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2), 0, second);
    Saved(QStringLiteral("UP/3/2025"), EncodeDate(2025, 1, 2), 0, third);
    for (int month : {1, 2}) {
        TPayroll p = Repo.NewPayroll(Company, 2025, month);
        Repo.SavePayroll(p, QStringLiteral("anna"));
        ASSERT_EQ(Repo.AddEmployees(p.Id, QStringLiteral("anna")), 3);
    }
    // Stale results everywhere; the second person's later item cannot be calculated, after its first one was.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 0"));
    // The lists are made month by month, so the highest Id is the February item. The person's
    // January item is therefore calculated before the failure, which is what could leave half a
    // result behind.
    qint32 failing = 0;
    for (const TPayrollItem& item : Repo.GetPersonItems(second))
        failing = std::max(failing, item.Id);
    // Providers are registered for the whole class, not for this Repo, so this one has to be
    // removed again or it would also fail the second part and any later test.
    TPayrollRepository::RegisterComponentProvider(QStringLiteral("Próba"), [failing](TPayrollRepository&, const TPayrollItem& AItem,
                                                                                      const TEmploymentContract&, bool) {
        if (AItem.Id == failing)
            throw EPayrollError(QStringLiteral("Składnik próbny nie daje się policzyć."));
        return TPayComponents{};
    });
    // Counts the person's items with a payout other than 0: "2" means both months were
    // recalculated, "0" that neither was.
    auto paid = [this](qint32 APerson) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE do_wyplaty <> 0 AND id_umowa_wykonawca = %1")
                          .arg(APerson));
    };
    // A person recalculated halfway could lose or gain component rows even with the payouts
    // unchanged, so these are counted separately.
    auto components = [this](qint32 APerson) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_skladnik s JOIN lista_plac_pozycja i ON i.id = s.id_lista_plac_pozycja "
                                     "WHERE i.id_umowa_wykonawca = %1")
                          .arg(APerson));
    };
    // Taken before the first failure, as the value both failures must leave untouched.
    const QString secondComponents = components(second);
    // A payroll error ends the loop and comes back as its text instead of being thrown.
    EXPECT_EQ(TfrmEmploymentContracts::RecalculateEmployees(Repo, Company), QStringLiteral("Składnik próbny nie daje się policzyć."));
    TPayrollRepository::UnregisterComponentProvider(QStringLiteral("Próba"));
    EXPECT_EQ(paid(Person), QStringLiteral("2")) << "the first person is recalculated";
    EXPECT_EQ(paid(second), QStringLiteral("0")) << "the failing person's items stay as they were";
    EXPECT_EQ(paid(third), QStringLiteral("0")) << "the loop stopped";

    // A failure among the person's writes, after the first item was written: the person stays whole.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 0"));
    // ABORT undoes just the statement that fired the trigger. The January item written before it
    // stays in the transaction, so the 0 expected for this person below depends on the
    // recalculation rolling that person back.
    Exec(QStringLiteral("CREATE TRIGGER tr_proba BEFORE UPDATE ON lista_plac_pozycja WHEN NEW.id = %1 "
                        "BEGIN SELECT RAISE(ABORT, 'zapis przerwany'); END")
             .arg(failing));
    EXPECT_ANY_THROW(TfrmEmploymentContracts::RecalculateEmployees(Repo, Company)) << "not a payroll error: it passes on";
    Exec(QStringLiteral("DROP TRIGGER tr_proba"));
    EXPECT_EQ(paid(Person), QStringLiteral("2"));
    EXPECT_EQ(paid(second), QStringLiteral("0"));
    EXPECT_EQ(components(second), secondComponents);
}

} // namespace
