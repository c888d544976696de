// The employment history window over a temporary payroll store: the person list and the information line,
// the seniority, the row editors and their checks, the order of the rows, saving and its refusal, the
// view-only user and the frame's sample.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/hr/windows/uEmploymentHistoryForm.h"

#include "db/uCompanyRepository.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppFieldValues.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
namespace history_form {

// The default rights of the tests, with saving and editing open; the view-only test passes its own
// set instead.
const TUserPermissions All{upView, upAdd, upEdit, upDelete};

// Used as a member of the test class and as the context of the catalog sample, rather than as a
// base of the tests.
struct THistoryStore : TParentalStoreTest {
    // Anna is stored without any contract, so each test starts from an empty history and the first
    // number given out for a year is 1.
    THistoryStore()
    {
        Anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Repo.Companies().FindById(Company, CompanyRecord);
    }
    // Makes the class concrete, so it can be a plain member and be created by make_shared.
    void TestBody() override {}
    TPayrollRepository* Store() { return &Repo; }
    // Reads the contracts from the store on each call, so it shows what was really saved and not
    // what a window holds.
    TEmploymentContracts AnnasContracts() { return Repo.GetContracts(Company, Anna); }

    // Today is fixed at 20 July 2025, from which the window derives its default accounting start.
    // APerson may be an id that is not in the list; the window then opens with nobody selected.
    std::unique_ptr<TfrmEmploymentHistory> Form(qint32 APerson, TUserPermissions ARights = All)
    {
        return std::make_unique<TfrmEmploymentHistory>(nullptr, &Repo, CompanyRecord, APerson, HrClerkAccess(ARights), EncodeDate(2025, 7, 20));
    }

    qint32 Anna = 0;
    TCompany CompanyRecord;
};

class EmploymentHistoryFormTest : public ::testing::Test {
protected:
    // Created anew for each test. Windows made from it must go first, which holds for locals of a
    // test body.
    THistoryStore S;

    // Types a row into the editors the way the user would leave them.
    static void Type(TfrmEmploymentHistory& AForm, int AKind, TDateTime AFrom, const QString& APosition, double AAmount)
    {
        // The kind goes first because it switches the end date and number editors on or off: 0 is
        // a contract and 1 a change of terms. Those two editors are not written here, so they keep
        // whatever an earlier row left in them.
        WindowPart<TFilterComboBox>(&AForm, "Wiersz:")->setCurrentIndex(AKind);
        SetDateEditValue(WindowPart<TDateEdit>(&AForm, "Od:"), AFrom);
        WindowPart<QLineEdit>(&AForm, "Stanowisko:")->setText(APosition);
        WindowPart<TNumberEdit>(&AForm, "Kwota (miesięcznie / za godzinę):")->SetValue(AAmount);
    }
};

TEST_F(EmploymentHistoryFormTest, APersonOutsideTheListLeavesTheChoiceToTheUser)
{
    // No person has this id, so the form has to start with an empty choice instead of failing.
    auto form = S.Form(9999);
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Pracownik:")->currentIndex(), -1);
    EXPECT_EQ(WindowPart<QLabel>(form, "lblExisting")->text(),
              QStringLiteral("Wybierz pracownika - przebieg zatrudnienia u pracodawcy przed przejściem do programu."));
    EXPECT_EQ(form->InitialFocus(), WindowPart<TFilterComboBox>(form, "Pracownik:"));
    // The accounting start defaults to the first day of today's month, so 20 July 2025 gives 1
    // July 2025.
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(form, "Rozliczenia w programie od:")), EncodeDate(2025, 7, 1));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "btnSave")->isEnabled());

    // Once a person is known the initial focus moves from the person list to the first date, ready
    // for typing a row.
    form->SelectPerson(S.Anna);
    EXPECT_EQ(WindowPart<QLabel>(form, "lblExisting")->text(), QStringLiteral("Pracownik nie ma umów o pracę w programie."));
    EXPECT_EQ(form->InitialFocus(), WindowPart<TDateEdit>(form, "Od:"));
    WindowPart<TNumberEdit>(form, "Staż pracy przed pierwszą umową - lata:")->SetValue(2);
    // More than eleven months is accepted and simply added up: 2 years and 14 months give 2 * 12 +
    // 14 = 38.
    WindowPart<TNumberEdit>(form, "miesiące:")->SetValue(14);
    EXPECT_EQ(form->Settings().PriorMonths, 38);
    EXPECT_EQ(form->Settings().PersonId, S.Anna);
}

TEST_F(EmploymentHistoryFormTest, RowsAreCheckedSortedAndShown)
{
    auto form = S.Form(S.Anna);
    // A change of terms with neither position nor amount; only the missing amount is refused.
    Type(*form, 1, EncodeDate(2021, 1, 1), QString(), 0);
    EXPECT_FALSE(WindowPart<TDateEdit>(form, "Do:")->isEnabled());
    EXPECT_FALSE(WindowPart<QLineEdit>(form, "Numer:")->isEnabled());
    EXPECT_FALSE(form->AddRow());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj kwotę wynagrodzenia (miesięcznie albo za godzinę)."));
    EXPECT_TRUE(form->StatusIsError());

    // The refusal left the editors as they were, so correcting the amount alone is enough for the
    // next attempt.
    WindowPart<TNumberEdit>(form, "Kwota (miesięcznie / za godzinę):")->SetValue(6000);
    // Text set by code gets into the editor even while it is disabled; the row must still come out
    // without a number, because a change has none.
    WindowPart<QLineEdit>(form, "Numer:")->setText(QStringLiteral("ignored"));
    ASSERT_TRUE(form->AddRow()); // a change without position is fine
    EXPECT_EQ(form->Rows()[0].Number, QString());
    EXPECT_EQ(form->Rows()[0].ContractKind, TEmploymentKind::ekProbation);

    // Added second and dated the same day as the change, yet it ends up first: on equal dates a
    // contract goes before a change, which needs a contract to apply to.
    Type(*form, 0, EncodeDate(2021, 1, 1), QStringLiteral("Księgowa"), 5000);
    // The text put in for the change is still in the editor and would now count, since a contract
    // does take a number.
    WindowPart<QLineEdit>(form, "Numer:")->clear();
    EXPECT_TRUE(WindowPart<TDateEdit>(form, "Do:")->isEnabled());
    ASSERT_TRUE(form->AddRow());
    // The status gives the place after sorting, which is row 1 here although this was the second
    // row added.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dodano wiersz 1 (umowa o pracę od 01.01.2021)."));
    ASSERT_EQ(form->Rows().size(), 2);
    EXPECT_EQ(form->Rows()[0].Kind, TEmploymentHistoryRowKind::hrkContract);
    // Column 5 shows the number. A contract left without one gets a note that the program will
    // assign it, while a change shows an empty cell.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Wiersz"), 0, 5).toString(), QStringLiteral("(z programu)"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Wiersz"), 1, 5).toString(), QString());
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Wiersz"), 0, 7).toString(), QStringLiteral("1/1"));

    // Selecting a row loads it back into the editors, so the kind combo turns to 1 for the change.
    ASSERT_TRUE(form->SelectRow(1));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Wiersz:")->currentIndex(), 1);
    // Deleting the last row moves the selection to the row above; with no rows left it becomes -1
    // and saving is disabled again.
    EXPECT_TRUE(form->DeleteRow());
    EXPECT_EQ(form->SelectedRow(), 0);
    EXPECT_TRUE(form->DeleteRow());
    EXPECT_EQ(form->SelectedRow(), -1);
    EXPECT_FALSE(WindowPart<QPushButton>(form, "btnSave")->isEnabled());
}

TEST_F(EmploymentHistoryFormTest, TheTwoHundredAndFirstRowIsRefused)
{
    auto form = S.Form(S.Anna);
    for (int i = 0; i < EmploymentHistoryMaxRows; ++i) {
        // Starting a day apart keeps the rows distinct. AddRow accepts them all, so the limit is
        // the one thing that stops the next row.
        Type(*form, 0, EncodeDate(2020, 1, 1) + i, QStringLiteral("Księgowa"), 5000);
        ASSERT_TRUE(form->AddRow()) << i;
    }
    // The editors still hold the last accepted row, and the count is what refuses it.
    EXPECT_FALSE(form->AddRow());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przebieg zatrudnienia - najwyżej 200 wierszy."));
    // The refused row was not added, and the literal 200 ties the constant to the number in the
    // message.
    EXPECT_EQ(form->Rows().size(), 200);
}

TEST_F(EmploymentHistoryFormTest, SavingShowsTheCountAndARefusalKeepsTheRows)
{
    auto form = S.Form(S.Anna);
    Type(*form, 0, EncodeDate(2020, 1, 1), QStringLiteral("Księgowa"), 5000);
    ASSERT_TRUE(form->AddRow());
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano przebieg zatrudnienia: umów 1."));
    EXPECT_EQ(form->Saved().size(), 1);
    // The number was left empty, so saving assigned it: the first contract of 2020, the year of
    // the start date and not of today.
    EXPECT_EQ(form->Saved()[0].Contract.Number, QStringLiteral("UP/1/2020"));
    // The information line is refreshed by the save itself, without selecting the person again.
    EXPECT_TRUE(WindowPart<QLabel>(form, "lblExisting")->text().startsWith(QStringLiteral("Umowy pracownika w programie: UP/1/2020 (01.01.2020 - bez daty")));

    // A new window over the same store meets the contract just saved, which has no end date and
    // therefore covers 2021 as well.
    auto again = S.Form(S.Anna);
    Type(*again, 0, EncodeDate(2021, 1, 1), QStringLiteral("Księgowa"), 5000);
    // The clash with a stored contract is not found when the row is added; it comes out at Save.
    ASSERT_TRUE(again->AddRow());
    EXPECT_FALSE(again->Save());
    EXPECT_TRUE(again->StatusIsError());
    EXPECT_EQ(again->StatusText(),
              QStringLiteral("Wiersz 1: umowa nakłada się na umowę UP/1/2020 zapisaną w programie (01.01.2020 - bez daty zakończenia) - "
                             "usuń ją albo popraw daty."));
    // The row stays in the window after the refusal, so the user can correct the dates and save
    // again.
    EXPECT_EQ(again->Rows().size(), 1);
}

TEST_F(EmploymentHistoryFormTest, AViewOnlyUserGetsNoSaveAndNoEditors)
{
    auto form = S.Form(S.Anna, {upView});
    // The save button is not created at all, so the plural lookup is used to check that there is
    // none.
    EXPECT_TRUE(WindowParts<QPushButton>(form, "btnSave").isEmpty());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "Pracownik:")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Dodaj wiersz")->isEnabled());
    // The methods refuse as well as the controls, so the right does not depend on the disabled
    // buttons alone.
    EXPECT_FALSE(form->AddRow());
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa zmian - przebieg zatrudnienia tylko do podglądu."));
}

TEST_F(EmploymentHistoryFormTest, NeedsARepository)
{
    try {
        TfrmEmploymentHistory form(nullptr, nullptr, S.CompanyRecord, 0, HrClerkAccess(All));
        // Reached only if the constructor does not throw, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Okno przebiegu zatrudnienia wymaga repozytorium kadr i płac."));
    }
}

// Tab from the focused control until AWanted has the focus; false after 30 steps.
bool TabTo(QWidget* AWanted)
{
    // The focused control is looked up again for each press, because every Tab moves the focus.
    for (int i = 0; i < 30 && QApplication::focusWidget() != AWanted; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == AWanted;
}

TEST_F(EmploymentHistoryFormTest, ExecuteTakesAContractTypedAndSavedByKeysOnly)
{
    // Starts as a failure and is cleared only once the window is found, so a window that never
    // appears cannot pass unnoticed.
    QString failed = QStringLiteral("no window");
    // Queued before Execute, which blocks in its own event loop; the timer fires inside that loop
    // and drives the window from there.
    QTimer::singleShot(0, [&] {
        // The result is dropped because the cast below checks again whether the window is there.
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmEmploymentHistory*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* form = qobject_cast<TfrmEmploymentHistory*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Lets the pending events run, so that the initial focus has settled before it is checked.
        QTest::qWait(20);
        failed.clear();
        if (QApplication::focusWidget() != WindowPart<TDateEdit>(form, "Od:"))
            failed = QStringLiteral("focus not in Od:");
        else {
            // Selects the date already in the editor, so the typed one replaces it instead of
            // mixing with it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01.03.2015"));
            if (!TabTo(WindowPart<QLineEdit>(form, "Stanowisko:")))
                failed = QStringLiteral("no Stanowisko:");
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kasjer"));
            if (!TabTo(WindowPart<TNumberEdit>(form, "Kwota (miesięcznie / za godzinę):")))
                failed = QStringLiteral("no Kwota");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5000"));
            if (!TabTo(WindowPart<QPushButton>(form, "Dodaj wiersz")))
                failed = QStringLiteral("no Dodaj wiersz");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // The button can take the focus only after the row has been added and has enabled it;
            // the status text is joined to the failure to tell why the row was refused.
            if (!TabTo(WindowPart<QPushButton>(form, "btnSave")))
                failed = QStringLiteral("no Zapisz umowy: ") + form->StatusText();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        // Closes the window if it is still open, so Execute returns and the checks below can run.
        if (QApplication::activeModalWidget() == form)
            form->reject();
    });
    // Set up before the blocking call, so a modal window left open by a failed step is closed
    // after the delay instead of hanging the test.
    const auto net = CloseModalsAfter(8000);
    EXPECT_TRUE(TfrmEmploymentHistory::Execute(S.Store(), S.CompanyRecord, S.Anna, HrClerkAccess(All)));
    EXPECT_EQ(failed, QString());
    // Read back from the store, which proves that the typed date and amount got past the window
    // and were saved.
    const TEmploymentContracts stored = S.AnnasContracts();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Number, QStringLiteral("UP/1/2015"));
    EXPECT_EQ(stored[0].StartDate, EncodeDate(2015, 3, 1));
    EXPECT_EQ(stored[0].MonthlySalary, Currency::FromInt(5000));
    EXPECT_EQ(stored[0].CreatedBy, QStringLiteral("kadry"));
}

} // namespace history_form
} // namespace

// The store travels with the form as its context, since the form uses the store's repository for
// as long as it is open.
ARDENO_APP_WINDOW(EmploymentHistoryForm, [] {
    auto context = std::make_shared<history_form::THistoryStore>();
    auto form = context->Form(context->Anna);
    return AppWindowSample(std::move(form), context);
});
