// The payroll lists window and the payroll window over a real payroll store: the summary and the deadlines,
// the buttons by the state and the rights, the new list outside the date range, approval with the ledger's
// warning and its withdrawal, deletion, the header and its checks, and the employees put on a list.

#include "payroll/windows/tests/PayrollWindowsFixture.h"
#include "ui/testing/uAppWindowParts.h"

#include "platform/testing/PrivateRegistry.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The window keeps a raw pointer to the store's repository, so the store is a shared_ptr handed
// over together with the form. It has to outlive the window it feeds.
TAppWindowSample PayrollsSample()
{
    auto store = std::make_shared<TPayrollWindowsSampleStore>();
    auto form = std::make_unique<TfrmPayrolls>(nullptr, &store->Repo, store->Company, TPayrollWindowsTest::Full(), EncodeDate(2025, 6, 16));
    // An empty print procedure is enough to make "Drukuj listę" appear for a user with the print
    // right; without one the button stays hidden.
    form->SetPrintProc([](const TPayroll&) {});
    return AppWindowSample(std::move(form), store);
}

// The list comes from NewPayroll and is not saved, so the sample shows the window as it looks for
// a new list of March 2025. The store is passed along for the same lifetime reason as in
// PayrollsSample.
TAppWindowSample PayrollSample()
{
    auto store = std::make_shared<TPayrollWindowsSampleStore>();
    TPayroll list = store->Repo.NewPayroll(store->Company.Id, 2025, 3);
    auto form = std::make_unique<TfrmPayroll>(nullptr, &store->Repo, store->Company, list, TPayrollWindowsTest::Full());
    form->SetPrintProc([](const TPayroll&) {});
    form->SetPayslipProc([](const TPayrollItem&) {});
    return AppWindowSample(std::move(form), store);
}

ARDENO_APP_WINDOW(PayrollsForm, [] { return PayrollsSample(); });
ARDENO_APP_WINDOW(PayrollForm, [] { return PayrollSample(); });

// Returns the captions of the buttons that can be used now, in the order given, so an expected
// list must follow the same order. Null, hidden and disabled buttons are left out. isHidden is
// asked instead of isVisible because the windows checked this way are not shown: in Qt a child of
// a window that is not shown is not visible, yet it counts as hidden only when it was hidden
// itself.
QStringList EnabledOf(std::initializer_list<QPushButton*> AButtons)
{
    QStringList r;
    for (QPushButton* b : AButtons)
        if (b && !b->isHidden() && b->isEnabled())
            r << b->text();
    return r;
}

// Tests of the window with the company's lists. Each window borrows Repo from the fixture, so the
// tests hold windows in local variables that end before the fixture does.
class PayrollsFormTest : public TPayrollWindowsTest {
protected:
    // Builds a window on the fixed day and replaces its question box with the recording one.
    // Questions and Answer belong to the fixture, so several windows of one test share them and
    // the recorded questions add up.
    std::unique_ptr<TfrmPayrolls> Lists(const TPayrollAccess& AAccess)
    {
        auto f = std::make_unique<TfrmPayrolls>(nullptr, &Repo, FCompany, AAccess, Today);
        f->Confirm = RecordingConfirm();
        return f;
    }

    static QStringList Enabled(TfrmPayrolls& AForm)
    {
        return EnabledOf({WindowPart<QPushButton>(&AForm, "Nowa lista"), WindowPart<QPushButton>(&AForm, "Otwórz"),
                          WindowPart<QPushButton>(&AForm, "Usuń"), WindowPart<QPushButton>(&AForm, "Zatwierdź"),
                          WindowPart<QPushButton>(&AForm, "Cofnij zatwierdzenie"), WindowPart<QPushButton>(&AForm, "Drukuj listę"),
                          WindowPart<QPushButton>(&AForm, "Składniki wynagrodzenia..."), WindowPart<QPushButton>(&AForm, "Odśwież")});
    }

    // A fixed day instead of the clock: "this year" is 2025 in these tests, and a list paid in
    // January 2026 falls outside it whenever they run.
    const TDateTime Today = EncodeDate(2025, 6, 16);
};

TEST_F(PayrollsFormTest, ARangeWithoutListsSumsToZeroAndEnablesWhatNeedsNoRow)
{
    struct Case {
        const char* Name;
        TPayrollAccess Access;
        QStringList Enabled;
        QString Status;
    };
    const Case cases[] = {
        {"edit right", Full(), {"Nowa lista", "Składniki wynagrodzenia...", "Odśwież"}, ""},
        {"view only", Access({upView}), {"Składniki wynagrodzenia...", "Odśwież"}, "Tylko podgląd - zmiany wymagają prawa zmian list płac."},
    };
    for (const Case& c : cases) {
        // A new window for each case, so that neither access nor status text carries over. The
        // case name in each message tells which row of the table failed.
        auto f = Lists(c.Access);
        EXPECT_EQ(WindowPart<TGridTableView>(f, "Numer")->RecordCount(), 0) << c.Name;
        EXPECT_EQ(f->SummaryText(),
                  QStringLiteral("List: 0 (robocze: 0); brutto 0,00 zł; do wypłaty 0,00 zł; zaliczki PIT 0,00 zł; składki ZUS 0,00 zł."))
            << c.Name;
        EXPECT_EQ(f->SummaryLabel()->text(), f->SummaryText()) << c.Name;
        EXPECT_EQ(Enabled(*f), c.Enabled) << c.Name;
        EXPECT_EQ(f->StatusText(), c.Status) << c.Name;
        EXPECT_EQ(f->DateFilter()->Preset(), drpThisYear) << c.Name;
    }
}

// The list's own month, December 2025, lies in the default range of this year, but its payment
// date does not. The row would be missing after the save if AddPayroll left the range alone, so it
// switches to all dates and focuses the new row.
TEST_F(PayrollsFormTest, ADecemberListPaidInJanuaryWidensTheRangeAndIsFocused)
{
    auto f = Lists(Full());
    const qint32 march = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    // The list was saved behind the window's back, after it had loaded its rows, so it must load
    // again. The id passed in is the row to focus.
    f->LoadPayrolls(march);
    ASSERT_EQ(f->SelectedIndex(), 0);

    // A cancel keeps the row and says nothing.
    f->Editor = [](TPayroll&) { return false; };
    EXPECT_FALSE(f->AddPayroll(2025, 12));
    EXPECT_EQ(f->Items()[f->SelectedIndex()].Id, march);
    EXPECT_EQ(f->StatusText(), QString());
    EXPECT_EQ(f->DateFilter()->Preset(), drpThisYear);

    TPayroll given;
    // Stands in for the payroll window: it keeps a copy of the proposal before changing it, moves
    // the payment to January, saves the list itself and returns true as a saved window would. The
    // number checked below is therefore the proposed one: March took LP/1/2025, so this list gets
    // LP/2/2025.
    f->Editor = [&](TPayroll& APayroll) {
        given = APayroll;
        APayroll.PaymentDate = EncodeDate(2026, 1, 10);
        Repo.SavePayroll(APayroll, QStringLiteral("anna"));
        return true;
    };
    EXPECT_TRUE(f->AddPayroll(2025, 12));
    EXPECT_EQ(given.Year, 2025);
    EXPECT_EQ(given.Month, 12);
    EXPECT_EQ(given.Number, QStringLiteral("LP/2/2025")) << "the repository gives the next number";
    EXPECT_EQ(f->DateFilter()->Preset(), drpAll);
    ASSERT_EQ(f->Items().size(), 2);
    ASSERT_GE(f->SelectedIndex(), 0);
    EXPECT_EQ(f->Items()[f->SelectedIndex()].Number, QStringLiteral("LP/2/2025"));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano listę płac LP/2/2025."));
    // Both deadlines follow the payment date, 10.01.2026, and not the list's month of December.
    // The contributions are those of January, due on 15.02.2026, which is a Sunday and so moves to
    // Monday the 16th; 20.02.2026 is a Friday and stays.
    EXPECT_TRUE(f->SummaryText().endsWith(
        QStringLiteral(" Składki ZUS za styczeń 2026 - do 16.02.2026; zaliczki PIT od wypłaty 10.01.2026 - do 20.02.2026.")))
        << f->SummaryText().toStdString();
}

// The user looks at 2026: a new list is of 2026, and the range comes back at the next start.
TEST_F(PayrollsFormTest, ANewListIsProposedInTheChosenYearAndTheRangeIsKept)
{
    // Declared before the windows so that it outlives them: they write the chosen range and read
    // it back while it is in force.
    TPrivateRegistry registry;
    const TAppDateRange year2026 = TAppDateRange::Make(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    {
        auto f = Lists(Full());
        f->DateFilter()->SetRange(year2026);
        TPayroll given;
        f->Editor = [&](TPayroll& APayroll) {
            given = APayroll;
            Repo.SavePayroll(APayroll, QStringLiteral("anna"));
            return true;
        };
        // Zeros leave the year and month to the window. With no list in the range it proposes the
        // range's first month, January 2026, although today is in June 2025; once that list is
        // saved, the second call proposes February. Numbers are counted within the year, hence
        // LP/1/2026 and then LP/2/2026.
        ASSERT_TRUE(f->AddPayroll(0, 0));
        EXPECT_EQ(given.Number, QStringLiteral("LP/1/2026"));
        EXPECT_EQ(given.Year, 2026);
        EXPECT_EQ(given.Month, 1);
        EXPECT_EQ(given.Description, QStringLiteral("Wynagrodzenia za styczeń 2026"));
        EXPECT_EQ(ToQDate(given.PaymentDate).year(), 2026);
        ASSERT_TRUE(f->AddPayroll(0, 0));
        EXPECT_EQ(given.Number, QStringLiteral("LP/2/2026"));
        EXPECT_EQ(given.Month, 2) << "the month after the range's latest list";
    }
    auto again = Lists(Full());
    EXPECT_EQ(again->DateFilter()->Range(), year2026);
    EXPECT_EQ(again->Items().size(), 2);
    // The window is still open when the next one is built below, so the new choice has to be
    // stored when it is made and not when the window closes.
    again->DateFilter()->SetPreset(drpThisYear);
    EXPECT_EQ(Lists(Full())->DateFilter()->Preset(), drpThisYear);
}

// Walks two drafts through the whole cycle: March has no items and cannot be approved, April has
// one employee and is approved, withdrawn and approved again. The windows' methods are called
// directly, which also tests the refusals behind a disabled button.
TEST_F(PayrollsFormTest, ButtonsFollowTheListsStateAndApprovalTellsTheLedgersWarning)
{
    // Registers the ledger check for the whole test and removes it at the end. It reports no
    // closed month until CloseMonth names one.
    TPayrollLedgerLockScope ledger;
    Employ(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 march = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    const qint32 april = SavedList(2025, 4, EncodeDate(2025, 5, 10));
    Repo.AddEmployees(april, QStringLiteral("anna"));
    auto f = Lists(Full());
    ASSERT_EQ(f->Items().size(), 2);

    ASSERT_TRUE(f->SelectPayroll(march));
    EXPECT_EQ(Enabled(*f), (QStringList{"Nowa lista", "Otwórz", "Usuń", "Składniki wynagrodzenia...", "Odśwież"}))
        << "no approval of a draft without items";
    EXPECT_FALSE(f->ApprovePayroll()) << "the repository refuses it too";
    EXPECT_TRUE(f->StatusIsError());

    ASSERT_TRUE(f->SelectPayroll(april));
    EXPECT_EQ(Enabled(*f), (QStringList{"Nowa lista", "Otwórz", "Usuń", "Zatwierdź", "Składniki wynagrodzenia...", "Odśwież"}));
    // The check reads its month when it is called, so closing April after the window has opened
    // still affects the approval that follows.
    ledger.CloseMonth(2025, 4);
    EXPECT_TRUE(f->ApprovePayroll());
    EXPECT_TRUE(Questions.isEmpty()) << "approval asks nothing";
    // A closed month does not stop the approval. The method returns true and the list is approved,
    // but the ledger's warning is added to the success text and the status takes the error colour.
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zatwierdzono listę płac LP/2/2025. ") +
                                   TLedgerMonthLock::Make(2025, 4, QStringLiteral("KH")).ApproveWarning(QStringLiteral("lista płac")));
    EXPECT_TRUE(f->StatusIsError());
    EXPECT_EQ(f->Items()[f->SelectedIndex()].Id, april);
    EXPECT_EQ(Enabled(*f), (QStringList{"Nowa lista", "Otwórz", "Cofnij zatwierdzenie", "Składniki wynagrodzenia...", "Odśwież"}));

    // A refused question must leave the list as it was, so the state is read straight from the
    // table and not from the window's rows. The question is at index 0 because the approval before
    // it asked nothing.
    Answer = false;
    EXPECT_FALSE(f->UnapprovePayroll());
    EXPECT_EQ(Questions.value(0), QStringLiteral("Cofnąć zatwierdzenie listy płac LP/2/2025? Zapisy w księdze z listy zostaną usunięte."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan FROM lista_plac WHERE id = %1").arg(april)), QString::number(PayrollStatusToDb(TPayrollStatus::prsApproved)));
    Answer = true;
    // The check answers for approvals only, so this reset does not matter to the withdrawal but to
    // the second approval below, which must report without a warning.
    ledger.CloseMonth(0, 0);
    EXPECT_TRUE(f->UnapprovePayroll());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Cofnięto zatwierdzenie listy płac LP/2/2025."));
    EXPECT_FALSE(f->StatusIsError());

    // Without a ledger check closing the month the approval reports in the normal colour.
    EXPECT_TRUE(f->ApprovePayroll());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zatwierdzono listę płac LP/2/2025."));
    EXPECT_FALSE(f->StatusIsError());
    EXPECT_FALSE(f->DeletePayroll()) << "an approved list is not deleted";
}

// Three separate barriers are tested in turn: the access given to the window, the user's answer,
// and the repository's own check of the signed-in user.
TEST_F(PayrollsFormTest, DeletionNeedsTheRightAndTheAnswer)
{
    const qint32 march = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    {
        auto f = Lists(Access({upView, upAdd, upEdit}));
        ASSERT_TRUE(f->SelectPayroll(march));
        EXPECT_FALSE(WindowPart<QPushButton>(f, "Usuń")->isEnabled());
        EXPECT_FALSE(f->DeletePayroll());
        EXPECT_TRUE(Questions.isEmpty()) << "without the delete right not even a question";
    }
    auto f = Lists(Full());
    ASSERT_TRUE(f->SelectPayroll(march));
    Answer = false;
    EXPECT_FALSE(f->DeletePayroll());
    // The whole list is compared, not just its first entry: the earlier window without the delete
    // right added nothing, so this must be the one question recorded so far.
    EXPECT_EQ(Questions, QStringList{"Usunąć listę płac LP/1/2025 (marzec 2025) z pozycjami?"});
    EXPECT_EQ(f->Items().size(), 1);
    Answer = true;
    EXPECT_TRUE(f->DeletePayroll());
    EXPECT_EQ(f->Items().size(), 0);
    EXPECT_EQ(f->StatusText(), QStringLiteral("Usunięto listę płac LP/1/2025."));

    // The repository checks the signed-in user again: its refusal lands in the status line.
    const qint32 april = SavedList(2025, 4, EncodeDate(2025, 5, 10));
    f->LoadPayrolls(april);
    SignInWith({QStringLiteral("PAYROLLS:view")});
    EXPECT_FALSE(f->DeletePayroll());
    EXPECT_TRUE(f->StatusIsError());
    EXPECT_FALSE(f->StatusText().isEmpty());
    EXPECT_EQ(f->Items().size(), 1);
}

TEST_F(PayrollsFormTest, ThePrintButtonShowsWithAProcedureAndThePrintRightOnly)
{
    const qint32 march = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    struct Case {
        const char* Name;
        TPayrollAccess Access;
        bool Installed;
        bool Visible;
    };
    const Case cases[] = {
        {"nothing installed", Full(), false, false},
        {"installed with the right", Full(), true, true},
        {"installed without the right", Access({upView, upAdd, upEdit, upDelete}), true, false},
    };
    for (const Case& c : cases) {
        auto f = Lists(c.Access);
        QList<qint32> printed;
        // Installed after the window has been built, so the button must appear at this call and
        // not depend on what the constructor saw.
        if (c.Installed)
            f->SetPrintProc([&](const TPayroll& APayroll) { printed << APayroll.Id; });
        EXPECT_EQ(!WindowPart<QPushButton>(f, "Drukuj listę")->isHidden(), c.Visible) << c.Name;
        f->SelectPayroll(march);
        EXPECT_EQ(f->PrintPayroll(), c.Installed) << c.Name;
        EXPECT_EQ(printed, c.Installed ? QList<qint32>{march} : QList<qint32>{}) << c.Name;
    }
}

TEST_F(PayrollsFormTest, OpeningPassesTheListAndThePrintProceduresOn)
{
    const qint32 march = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    auto f = Lists(Access({upView}));
    // The list is loaded but a new window has no focused row, so opening is refused with a hint.
    // Viewing needs no more than the view right, as the successful opening below shows.
    EXPECT_FALSE(f->OpenPayroll());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zaznacz listę płac."));
    EXPECT_TRUE(f->StatusIsError());

    f->SelectPayroll(march);
    f->SetPayslipProc([](const TPayrollItem&) {});
    f->SetPrintProc([](const TPayroll&) {});
    bool sawPrint = false, sawPayslip = false;
    // OpenPayroll runs a modal loop and returns only when the window closes, so the checks are
    // queued first and run inside that loop. The final reject ends the loop. ASSERT_TRUE here
    // leaves the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TfrmPayroll*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        sawPrint = static_cast<bool>(w->PrintProc());
        sawPayslip = static_cast<bool>(w->PayslipProc());
        EXPECT_EQ(w->TitleText(), QStringLiteral("Lista płac LP/1/2025"));
        EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
        // For a viewer the save button is not created at all, hence the search that may return an
        // empty list.
        EXPECT_TRUE(WindowParts<QPushButton>(w, "btnSave").isEmpty());
        w->reject();
    });
    EXPECT_TRUE(f->OpenPayroll()) << "a stored list comes back as saved";
    EXPECT_TRUE(sawPrint);
    EXPECT_TRUE(sawPayslip);
    EXPECT_EQ(f->Items()[f->SelectedIndex()].Id, march);
}

// Tests of the window of a single list with its header and items. Its state comes from the
// TPayroll passed in, so a test of a stored list reads it with FindPayroll first.
class PayrollFormTest : public TPayrollWindowsTest {
protected:
    std::unique_ptr<TfrmPayroll> Window(const TPayroll& APayroll, const TPayrollAccess& AAccess)
    {
        auto f = std::make_unique<TfrmPayroll>(nullptr, &Repo, FCompany, APayroll, AAccess);
        f->Confirm = RecordingConfirm();
        return f;
    }

    static QStringList Enabled(TfrmPayroll& AForm)
    {
        // Save is looked up by its object name but reported by its caption, so the expected lists
        // say "Zapisz".
        return EnabledOf({WindowPart<QPushButton>(&AForm, "Dodaj pracowników"), WindowPart<QPushButton>(&AForm, "Edytuj"),
                          WindowPart<QPushButton>(&AForm, "Usuń"), WindowPart<QPushButton>(&AForm, "Przelicz"),
                          WindowPart<QPushButton>(&AForm, "Zatwierdź listę"), WindowPart<QPushButton>(&AForm, "Cofnij zatwierdzenie"),
                          WindowPart<QPushButton>(&AForm, "Pasek wypłaty"), WindowPart<QPushButton>(&AForm, "Drukuj listę"),
                          WindowPart<QPushButton>(&AForm, "btnSave")});
    }

    // How many of the six header fields take input.
    static int EnabledHeader(TfrmPayroll& AForm)
    {
        int n = 0;
        // The fields have different types, so the list is spelled out as QWidget pointers. The
        // year and month share one caption, and the month is found by its object name.
        for (QWidget* w :
             std::initializer_list<QWidget*>{WindowPart<QLineEdit>(&AForm, "Numer:"), WindowPart<TFilterComboBox>(&AForm, "Za miesiąc:"),
                                             WindowPart<TFilterComboBox>(&AForm, "cmbMonth"), WindowPart<TDateEdit>(&AForm, "Dzień wypłaty:"),
                                             WindowPart<TNumberEdit>(&AForm, "Stopa wypadkowa %"), WindowPart<QLineEdit>(&AForm, "Opis:")})
            n += w->isEnabled() ? 1 : 0;
        return n;
    }
};

TEST_F(PayrollFormTest, ANewListAddsItsEmployeesOnceAndComesBackSavedAfterClosing)
{
    Employ(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    TPayroll list = Repo.NewPayroll(Company, 2025, 3);
    auto f = Window(list, Full());
    f->SetPrintProc([](const TPayroll&) {});
    EXPECT_EQ(f->TitleText(), QStringLiteral("Nowa lista płac"));
    EXPECT_EQ(f->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));
    EXPECT_EQ(f->SummaryText(), QStringLiteral("Pracowników: 0; brutto 0,00 zł; do wypłaty 0,00 zł; zaliczki PIT 0,00 zł; składki ZUS razem "
                                               "0,00 zł; koszt pracodawcy 0,00 zł. Stan: robocza."));
    EXPECT_EQ(Enabled(*f), (QStringList{"Dodaj pracowników", "Zapisz"})) << "no print of an unsaved list, nothing to recalculate";
    EXPECT_FALSE(WindowPart<QPushButton>(f, "Drukuj listę")->isHidden());

    WindowPart<QLineEdit>(f, "Numer:")->clear();
    // Adding employees to a new list saves its header first, because the items need a stored list.
    // A header that fails its check must therefore leave the table empty, which the count below
    // confirms.
    EXPECT_FALSE(f->AddEmployees());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Podaj numer listy płac."));
    EXPECT_TRUE(f->StatusIsError());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac")), QStringLiteral("0"));

    // The spaces are there to be trimmed: the title and the stored number come out as LP/7/2025.
    WindowPart<QLineEdit>(f, "Numer:")->setText(QStringLiteral(" LP/7/2025 "));
    EXPECT_TRUE(f->AddEmployees());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Dodano pracowników: 1."));
    EXPECT_EQ(f->TitleText(), QStringLiteral("Lista płac LP/7/2025"));
    ASSERT_EQ(f->Items().size(), 1);
    EXPECT_EQ(f->Items()[0].Gross, Money("5000"));
    // The amounts can be followed by hand. Social contributions of 13.71% take 685,50 of 5 000,00
    // and leave 4 314,50; 9% of that is 388,31 for health. Less costs of 250,00 the tax base
    // rounds to 4 065, 12% of it is 487,80, and the PIT-2 reduction of 300,00 leaves 187,80,
    // rounded to 188,00. What remains is 3 738,19.
    EXPECT_TRUE(f->SummaryText().startsWith(QStringLiteral("Pracowników: 1; brutto 5 000,00 zł; do wypłaty 3 738,19 zł; zaliczki PIT 188,00 zł;")))
        << f->SummaryText().toStdString();
    EXPECT_EQ(Enabled(*f), (QStringList{"Dodaj pracowników", "Przelicz", "Zatwierdź listę", "Drukuj listę", "Zapisz"}));

    // A second call finds nobody new and adds nobody twice. It returns false, yet this is
    // information and not an error, so the normal colour stays.
    EXPECT_FALSE(f->AddEmployees());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Wszyscy pracownicy z umowami obejmującymi marzec 2025 są już na liście."));
    EXPECT_FALSE(f->StatusIsError());

    // Through Execute: closing with "Zamknij" after "Dodaj pracowników" still hands the list back.
    TPayroll other = Repo.NewPayroll(Company, 2025, 4);
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<TfrmPayroll*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        w->AddEmployees();
        w->reject();
    });
    EXPECT_TRUE(TfrmPayroll::Execute(&Repo, FCompany, other, Full(), {}, {}));
    EXPECT_NE(other.Id, 0);
    // Only LP/7/2025 is stored at this point, so the next number follows the highest one typed and
    // not the count of lists, which would give 2.
    EXPECT_EQ(other.Number, QStringLiteral("LP/8/2025"));

    // NewPayroll stores nothing, so a window closed at once leaves the id at 0, and that is what
    // makes Execute return false. In the case above the reject came after a save, so the id was
    // set and the result was true.
    TPayroll cancelled = Repo.NewPayroll(Company, 2025, 5);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(TfrmPayroll::Execute(&Repo, FCompany, cancelled, Full(), {}, {}));
    EXPECT_EQ(cancelled.Id, 0);
}

TEST_F(PayrollFormTest, AnApprovedListIsReadOnlyUntilItsApprovalIsWithdrawn)
{
    Employ(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 id = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    Repo.AddEmployees(id, QStringLiteral("anna"));
    Repo.ApprovePayroll(id, QStringLiteral("anna"));
    TPayroll list;
    ASSERT_TRUE(Repo.FindPayroll(id, list));
    auto f = Window(list, Full());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Lista płac zatwierdzona - zmiany po cofnięciu zatwierdzenia."));
    EXPECT_EQ(EnabledHeader(*f), 0);
    ASSERT_TRUE(f->SelectItem(f->Items()[0].Id));
    // With an item focused, "Edytuj" stays available on an approved list, while adding, deleting,
    // recalculating and saving do not.
    EXPECT_EQ(Enabled(*f), (QStringList{"Edytuj", "Cofnij zatwierdzenie"}));
    EXPECT_TRUE(f->SummaryText().endsWith(QStringLiteral(" Stan: zatwierdzona.")));
    // Both are called past their disabled buttons and must refuse by themselves, before a question
    // is asked.
    EXPECT_FALSE(f->Save());
    EXPECT_FALSE(f->DeleteItem());
    EXPECT_TRUE(Questions.isEmpty());

    // Answer is true by default, so the withdrawal goes through. The same window then has to
    // refresh its header, buttons and status, with the item still focused.
    EXPECT_TRUE(f->Unapprove());
    EXPECT_EQ(Questions, QStringList{"Cofnąć zatwierdzenie listy płac LP/1/2025? Zapisy w księdze z listy zostaną usunięte."});
    EXPECT_EQ(f->StatusText(), QStringLiteral("Cofnięto zatwierdzenie listy płac LP/1/2025."));
    EXPECT_EQ(EnabledHeader(*f), 6) << "editable again without closing";
    EXPECT_EQ(Enabled(*f), (QStringList{"Dodaj pracowników", "Edytuj", "Usuń", "Przelicz", "Zatwierdź listę", "Zapisz"}));

    EXPECT_TRUE(f->Recalculate());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Przeliczono listę płac LP/1/2025."));
    EXPECT_TRUE(f->Approve());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zatwierdzono listę płac LP/1/2025."));
    EXPECT_EQ(f->Payroll().Status, TPayrollStatus::prsApproved);
    EXPECT_EQ(EnabledHeader(*f), 0);

    // A user with the view right only.
    auto viewer = Window(f->Payroll(), Access({upView}));
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_TRUE(WindowParts<QPushButton>(viewer, "btnSave").isEmpty());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Cofnij zatwierdzenie")->isEnabled());
}

TEST_F(PayrollFormTest, TheHeaderShowsItsDeadlinesAsTypedAndSavesTheRateScaled)
{
    const qint32 id = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    TPayroll list;
    ASSERT_TRUE(Repo.FindPayroll(id, list));
    auto f = Window(list, Full());
    EXPECT_EQ(WindowPart<QLabel>(f, "lblTerms")->text(),
              QStringLiteral("Składki ZUS za kwiecień 2025 - do 15.05.2025; zaliczki PIT od wypłaty 10.04.2025 - do 20.05.2025."))
        << "the contributions of the month of payment";
    // Payment in March brings the deadlines forward by a month. 15.04.2025 is a Tuesday and stays,
    // but 20.04.2025 is Easter Sunday and the 21st Easter Monday, so the tax is due on Tuesday the
    // 22nd.
    SetDateEditValue(WindowPart<TDateEdit>(f, "Dzień wypłaty:"), EncodeDate(2025, 3, 31));
    EXPECT_EQ(WindowPart<QLabel>(f, "lblTerms")->text(),
              QStringLiteral("Składki ZUS za marzec 2025 - do 15.04.2025; zaliczki PIT od wypłaty 31.03.2025 - do 22.04.2025."))
        << "before saving";
    // The combo counts from 0, so index 1 is February; the stored month is checked as 2 below.
    WindowPart<TFilterComboBox>(f, "cmbMonth")->setCurrentIndex(1);
    EXPECT_TRUE(WindowPart<QLabel>(f, "lblTerms")->text().startsWith(QStringLiteral("Składki ZUS za marzec 2025 - do 15.04.2025;")))
        << "paid in March whatever the list's month";
    // A date of 0 stands for an empty field. Without a payment date there is nothing to count
    // from, so the label is cleared.
    SetDateEditValue(WindowPart<TDateEdit>(f, "Dzień wypłaty:"), 0);
    EXPECT_EQ(WindowPart<QLabel>(f, "lblTerms")->text(), QString());

    SetDateEditValue(WindowPart<TDateEdit>(f, "Dzień wypłaty:"), EncodeDate(2025, 3, 10));
    WindowPart<TNumberEdit>(f, "Stopa wypadkowa %")->SetValue(1.67);
    WindowPart<QLineEdit>(f, "Opis:")->setText(QStringLiteral("  Płace za luty  "));
    ASSERT_TRUE(f->Save());
    TPayroll stored;
    ASSERT_TRUE(Repo.FindPayroll(id, stored));
    // The rate is kept as a scaled integer with four decimal places: 1.67 typed becomes 16700. The
    // list is read back from the store so that the check covers the saved values and not the
    // window's fields.
    EXPECT_EQ(stored.AccidentRate.Raw(), 16700);
    EXPECT_EQ(stored.Month, 2);
    EXPECT_EQ(stored.Description, QStringLiteral("Płace za luty"));
    EXPECT_EQ(stored.PaymentDate, EncodeDate(2025, 3, 10));
}

// YearItems is static and needs no window or store, so this is a plain test without the fixture.
TEST(PayrollYearItemsTest, NextYearDownTo2020WithAnOlderListsYearAppended)
{
    struct Case {
        int Current;
        int Payroll;
        QStringList Items;
    };
    // The years run from Current + 1 down to 2020. A list's year outside that span goes to the
    // end, even when it is later, like 2028 after 2020; one inside is not repeated. 0 stands for
    // no list, and with 2018 the count would start at 2019, below the limit, so nothing is listed.
    const Case cases[] = {
        {2025, 2025, {"2026", "2025", "2024", "2023", "2022", "2021", "2020"}},
        {2025, 2019, {"2026", "2025", "2024", "2023", "2022", "2021", "2020", "2019"}},
        {2025, 2028, {"2026", "2025", "2024", "2023", "2022", "2021", "2020", "2028"}},
        {2020, 0, {"2021", "2020"}},
        {2018, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmPayroll::YearItems(c.Current, c.Payroll), c.Items) << c.Current << " " << c.Payroll;
}

TEST_F(PayrollFormTest, AListOf2019IsShownInTheYearCombo)
{
    TPayroll list = Repo.NewPayroll(Company, 2019, 11);
    auto f = Window(list, Full());
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Za miesiąc:")->currentText(), QStringLiteral("2019"));
    // Compared with count() - 1 and not with a fixed index, because the number of years above it
    // depends on the current year.
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Za miesiąc:")->currentIndex(), WindowPart<TFilterComboBox>(f, "Za miesiąc:")->count() - 1);
    EXPECT_EQ(f->ReadPayroll().Year, 2019);
    EXPECT_EQ(f->ReadPayroll().Month, 11);
}

TEST_F(PayrollFormTest, ItemsAreOpenedAndDeletedByTheirRow)
{
    Employ(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 id = SavedList(2025, 3, EncodeDate(2025, 4, 10));
    Repo.AddEmployees(id, QStringLiteral("anna"));
    TPayroll list;
    ASSERT_TRUE(Repo.FindPayroll(id, list));
    auto f = Window(list, Full());
    QList<qint32> printed;
    f->SetPayslipProc([&](const TPayrollItem& AItem) { printed << AItem.Id; });
    // Takes the focus off the row, so that the actions on one employee have nothing to work on and
    // must refuse.
    WindowPart<TGridTableView>(f, "Pracownik")->SetFocusedRow(-1);
    EXPECT_FALSE(f->EditItem());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zaznacz pracownika na liście."));
    EXPECT_FALSE(f->PrintPayslip());

    const qint32 item = f->Items()[0].Id;
    ASSERT_TRUE(f->SelectItem(item));
    EXPECT_TRUE(f->PrintPayslip());
    EXPECT_EQ(printed, QList<qint32>{item});
    qint32 edited = 0;
    // Returns false like an editor closed with cancel. EditItem passes that on, having handed over
    // the focused item and kept its row selected.
    f->ItemEditor = [&](TPayrollItem& AItem) {
        edited = AItem.Id;
        return false;
    };
    EXPECT_FALSE(f->EditItem());
    EXPECT_EQ(edited, item);
    EXPECT_EQ(f->Items()[f->SelectedItemIndex()].Id, item) << "the same row after the editor";

    Answer = false;
    EXPECT_FALSE(f->DeleteItem());
    EXPECT_EQ(Questions, QStringList{"Usunąć z listy pracownika Nowak Anna?"});
    Answer = true;
    EXPECT_TRUE(f->DeleteItem());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Usunięto z listy: Nowak Anna."));
    EXPECT_TRUE(f->Items().isEmpty());
}

} // namespace
