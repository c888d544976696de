// Payroll lists through the repository: numbering and defaults, employees put on a list, approval and its
// withdrawal with the posting hook and the ledger's closed months, and the rights they ask for.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uWageHistory.h"
#include "platform/data/DbMonitor.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"

#include <QScopeGuard>

namespace {

// Runs payroll lists through the repository on a test database and checks the returned objects,
// the exact refusal texts and the rows left behind. Contracts and lists are saved first, because a
// list takes its employees from stored contracts and can be approved only once it has items.
// Refusals are mostly compared as text caught by MessageOf, and plain SQL read before and after
// shows that a refused call wrote nothing. Posting hooks, the before-write callback, the ledger
// check and the signed-in user stay in force after the call that sets them, so a test replaces or
// clears them before its next step.
class PayrollListsTest : public TPayrollRowsTest {
protected:
    // Runs after the base fixture is built and after Person has received its 0, so a test body
    // starts with one stored person.
    PayrollListsTest() { Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna")); }

    // A zero person or company stands for the fixture's own, so most callers pass just a number
    // and a start date. The object is returned after the save because callers go on to use its Id.
    TEmploymentContract SavedContract(const QString& ANumber, TDateTime AStart, qint32 APerson = 0, qint32 ACompany = 0)
    {
        TEmploymentContract c = NewEmploymentContract(ACompany ? ACompany : Company, APerson ? APerson : Person, AStart);
        c.Number = ANumber;
        c.Position = QStringLiteral("Księgowa");
        // Expected figures further down rest on this salary: the gross of 5000 and the tax of 488.
        // Changing it means working those out again.
        c.MonthlySalary = Currency::FromInt(5000);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c;
    }

    // NewPayroll only proposes the number and defaults; the row exists after SavePayroll. Callers
    // need the returned copy for its Id and for the number quoted in messages.
    TPayroll SavedPayroll(int AYear, int AMonth)
    {
        TPayroll p = Repo.NewPayroll(Company, AYear, AMonth);
        Repo.SavePayroll(p, QStringLiteral("anna"));
        return p;
    }

    // A fingerprint of the lists: how many, the sum of their states, the sum of their versions,
    // and the number of items. Comparing it before and after shows up a change that leaves the row
    // count alone.
    QString Stored()
    {
        // SUM over no rows is NULL, and joining NULL to text makes the whole text NULL, hence
        // COALESCE. With both tables empty the result reads 0/0/0/0.
        return Scalar(QStringLiteral("SELECT COUNT(*) || '/' || COALESCE(SUM(stan), 0) || '/' || COALESCE(SUM(wersja), 0) FROM lista_plac")) +
               Scalar(QStringLiteral("SELECT '/' || COUNT(*) FROM lista_plac_pozycja"));
    }

    qint32 Person = 0;
};

// Fails from inside the approval, which lets a test check that the list's change of state is
// undone together with the failed posting and that the hook's own message reaches the caller.
class TRaisingPosting : public IPayrollPosting {
public:
    void PayrollApproved(const TPayroll&, const TPayrollItems&) override { throw EPayrollError(QStringLiteral("Księga odmówiła.")); }
    void PayrollUnapproved(const TPayroll&) override {}
};

TEST_F(PayrollListsTest, NumbersAndDefaultsOfANewList)
{
    EXPECT_EQ(Repo.NewPayroll(Company, 2025, 3).AccidentRate, Currency()) << "no list yet";
    // The number comes from the highest one used in the year, not from a count: 2024 has the
    // single list LP/10/2024, and the next is 11, not 2. A year without lists, such as 2026,
    // starts at 1.
    for (const char* number : {"LP/1/2025", "LP/2/2025", "LP/10/2024"})
        AddPayroll(QString::fromLatin1(number), 2024, 12, QStringLiteral("2025-01-10"));
    Exec(QStringLiteral("UPDATE lista_plac SET stopa_wypadkowa = 0.93 WHERE numer = 'LP/2/2025'"));
    // Moves this list to January 2025 while the other two stay in December 2024. That makes it the
    // latest one, so its 0.93 is the rate a new list has to take over.
    Exec(QStringLiteral("UPDATE lista_plac SET rok = 2025, miesiac = 1 WHERE numer = 'LP/2/2025'"));
    const struct {
        int Year;
        const char* Expected;
    } cases[] = {{2025, "LP/3/2025"}, {2024, "LP/11/2024"}, {2026, "LP/1/2026"}};
    for (const auto& c : cases)
        EXPECT_EQ(Repo.NextPayrollNumber(Company, c.Year), QString::fromLatin1(c.Expected)) << c.Expected;
    const TPayroll p = Repo.NewPayroll(Company, 2025, 3);
    EXPECT_EQ(p.Number, QStringLiteral("LP/3/2025"));
    EXPECT_EQ(p.AccidentRate, Currency::FromString(QStringLiteral("0.93"))) << "the latest list's rate";
    EXPECT_EQ(p.Status, TPayrollStatus::prsDraft);
    // Only checks that some payment date is proposed; the day itself is not pinned down here.
    EXPECT_NE(p.PaymentDate, 0.0);
}

// The approved months are checked on every change of a person's items; what that reads of the person must not
// grow with the months: December's list, added, recalculated and approved, costs the statements January's does.
TEST_F(PayrollListsTest, AListCostsTheSameStatementsInDecemberAsInJanuary)
{
    SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2), AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan")));
    int statements = 0;
    // Counts executed statements only, so other monitor events do not blur the comparison between
    // months. The callback holds a reference to the local counter.
    const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (AEvent.Flag == TDbTraceFlag::Execute)
            ++statements;
    });
    // A failed ASSERT leaves the test early and a repository call may throw; the guard removes the
    // monitor in both cases, before the counter it refers to goes out of scope.
    const auto restore = qScopeGuard([&] { RemoveSqlMonitor(monitor); });
    QList<int> perMonth;
    for (int month = 1; month <= 12; ++month) {
        const TPayroll list = SavedPayroll(2025, month);
        // Reset after the list is saved, so a month's figure covers adding, recalculating and
        // approving, and not the creation of the list.
        statements = 0;
        // Both people must go on the list each month, otherwise the months would not be doing
        // equal work and their counts could not be compared.
        ASSERT_EQ(Repo.AddEmployees(list.Id, QStringLiteral("anna")), 2);
        Repo.RecalculatePayroll(list.Id);
        Repo.ApprovePayroll(list.Id, QStringLiteral("anna"));
        perMonth << statements;
    }
    // At most the person's bills read before each of the three guarded changes of each of the two items.
    EXPECT_LE(perMonth.last(), perMonth.first() + 2 * 3) << "statements of each month's list: " << perMonth[0] << " " << perMonth[1]
                                                             << " ... " << perMonth.last();
    // Index 1 is February, the first month with an approved list behind it. December has eleven
    // behind it and may still cost no more, which is a stricter bound than the one against January
    // with its allowance of six.
    EXPECT_LE(perMonth.last(), perMonth.at(1)) << "not growing with the approved months";
}

TEST_F(PayrollListsTest, EmployeesGoOnAListOnceAndTheApprovalKeepsTheList)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    // Starts on 1 May, so it is not yet in force for the March list and must be passed over
    // without an error.
    SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 5, 1), AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan")));
    TPayroll march = SavedPayroll(2025, 3);
    EXPECT_EQ(Repo.AddEmployees(march.Id, QStringLiteral("anna")), 1) << "the May contract is not settled in March";
    // Filling the list again skips those already on it and reports 0 added. Naming one contract
    // through AddItem is treated differently: there the duplicate is refused with a message.
    EXPECT_EQ(Repo.AddEmployees(march.Id, QStringLiteral("anna")), 0);
    EXPECT_EQ(MessageOf([&] { Repo.AddItem(march.Id, c.Id, QStringLiteral("anna")); }),
              QStringLiteral("Umowa UP/1/2025 jest już na liście płac %1.").arg(march.Number));
    // The local copy dates from before the employee was added, so the list is read again to get
    // its item count and totals.
    ASSERT_TRUE(Repo.FindPayroll(march.Id, march));
    EXPECT_EQ(march.ItemCount, 1);
    EXPECT_EQ(march.Gross, Currency::FromInt(5000));
    EXPECT_EQ(march.Tax, Currency::FromInt(488)) << "no PIT-2: 12 % of 4 065 = 487,80";

    // A list without items cannot be approved. April is used so that March stays as it is for the
    // steps below.
    const TPayroll empty = SavedPayroll(2025, 4);
    EXPECT_EQ(MessageOf([&] { Repo.ApprovePayroll(empty.Id, QStringLiteral("anna")); }),
              QStringLiteral("Lista płac %1 nie ma pozycji - dodaj pracowników.").arg(empty.Number));

    Repo.SetPosting(std::make_shared<TRaisingPosting>());
    EXPECT_EQ(MessageOf([&] { Repo.ApprovePayroll(march.Id, QStringLiteral("anna")); }), QStringLiteral("Księga odmówiła."));
    // Reads the state from the database again, since the local copy was a draft all along and
    // would prove nothing about the undone approval.
    ASSERT_TRUE(Repo.FindPayroll(march.Id, march));
    EXPECT_EQ(march.Status, TPayrollStatus::prsDraft) << "a raising posting hook undoes the approval";
    // Takes the raising hook away; with it in place the approval on the next line would fail as
    // well.
    Repo.SetPosting({});
    Repo.ApprovePayroll(march.Id, QStringLiteral("anna"));
    // Approving a list that is already approved returns quietly. The same holds for withdrawing an
    // approval twice, further down.
    Repo.ApprovePayroll(march.Id, QStringLiteral("anna"));
    ASSERT_TRUE(Repo.FindPayroll(march.Id, march));
    EXPECT_EQ(march.Status, TPayrollStatus::prsApproved);
    const QString approved = QStringLiteral("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(march.Number);
    // Saving, deleting the list and deleting one item share one refusal text, while recalculation
    // has its own. Reading the items of an approved list stays allowed, which the item case relies
    // on to get an Id.
    EXPECT_EQ(MessageOf([&] { Repo.SavePayroll(march, QStringLiteral("anna")); }), approved);
    EXPECT_EQ(MessageOf([&] { Repo.DeletePayroll(march.Id); }), approved);
    EXPECT_EQ(MessageOf([&] { Repo.DeleteItem(Repo.GetItems(march.Id).first().Id); }), approved);
    EXPECT_EQ(MessageOf([&] { Repo.RecalculatePayroll(march.Id); }),
              QStringLiteral("Lista płac %1 jest zatwierdzona - przeliczenie po cofnięciu zatwierdzenia.").arg(march.Number));

    // A ledger that closed March keeps the approval.
    TPayrollRepository::RegisterPayrollLedgerLockCheck(QStringLiteral("test"), [](TLedgerMonthLock& ALock, TDbConnection&, const TPayroll&,
                                                                                  TPayrollLedgerAction) {
        // Answers with a closed March 2025 whatever list or action is asked about. The refusal
        // text takes its month and the ledger's short name from this lock.
        ALock = TLedgerMonthLock::Make(2025, 3, QStringLiteral("KH"));
    });
    EXPECT_EQ(MessageOf([&] { Repo.UnapprovePayroll(march.Id, QStringLiteral("anna")); }),
              QStringLiteral("Miesiąc 03/2025 KH jest zamknięty - otwórz miesiąc w KH, aby cofnąć zatwierdzenie listy płac %1.").arg(march.Number));
    // The check is registered on the class under a name, not on this repository object, so it has
    // to be taken off again. The withdrawal below would otherwise be refused, and so could one in
    // a later test.
    TPayrollRepository::UnregisterPayrollLedgerLockCheck(QStringLiteral("test"));
    ASSERT_TRUE(Repo.FindPayroll(march.Id, march));
    EXPECT_EQ(march.Status, TPayrollStatus::prsApproved);
    Repo.UnapprovePayroll(march.Id, QStringLiteral("anna"));
    Repo.UnapprovePayroll(march.Id, QStringLiteral("anna"));
    ASSERT_TRUE(Repo.FindPayroll(march.Id, march));
    EXPECT_EQ(march.Status, TPayrollStatus::prsDraft);
    // Possible only now that the list is a draft again. The item count of 0 shows that deleting a
    // list takes its items with it.
    Repo.DeletePayroll(march.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja")), QStringLiteral("0"));
}

TEST_F(PayrollListsTest, ItemsOfAnotherCompanyOrBeforeTheProgramAreRefused)
{
    const qint32 second = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    // Both the person and the contract belong to the second company, so the list's company is the
    // only thing wrong when the item is added.
    const TEmploymentContract foreign = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2),
                                                      AddPerson(QStringLiteral("Kot"), QStringLiteral("Ewa"), second), second);
    TEmploymentContract taken = NewEmploymentContract(Company, Person, EncodeDate(2024, 1, 2));
    taken.Number = QStringLiteral("UP/1/2024");
    taken.Position = QStringLiteral("Księgowa");
    taken.MonthlySalary = Currency::FromInt(5000);
    // The contract has run since January 2024 but is settled here only from 1 April 2025. A March
    // list is therefore one month too early, although the contract itself is in force.
    taken.SettledFrom = EncodeDate(2025, 4, 1);
    Repo.SaveContract(taken, QStringLiteral("anna"));
    const TPayroll march = SavedPayroll(2025, 3);
    EXPECT_EQ(MessageOf([&] { Repo.AddItem(march.Id, foreign.Id, QStringLiteral("anna")); }),
              QStringLiteral("Umowa o pracę nie należy do firmy listy płac."));
    EXPECT_EQ(MessageOf([&] { Repo.AddItem(march.Id, taken.Id, QStringLiteral("anna")); }),
              QStringLiteral("Umowa UP/1/2024 jest rozliczana w programie od 01.04.2025 - wcześniejsze miesiące rozliczono w poprzednim "
                             "programie (dane z poprzedniego programu)."));
    // Neither contract qualifies, and filling the list skips them without a message, whereas
    // AddItem names the reason for a single contract.
    EXPECT_EQ(Repo.AddEmployees(march.Id, QStringLiteral("anna")), 0);
    // An Id that no list has raises an error instead of returning 0, so a missing list cannot be
    // mistaken for one with nobody left to add.
    EXPECT_EQ(MessageOf([&] { Repo.AddEmployees(march.Id + 100, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono listy płac - zapisz najpierw listę."));
    // Deleting an item that does not exist does nothing; an exception here would fail the test.
    Repo.DeleteItem(12345);
}

// Counts approvals and ignores withdrawals. It keeps a reference to the caller's counter, so
// several postings can share one total, and the counter has to outlive them all.
class TCountingPosting : public IPayrollPosting {
public:
    explicit TCountingPosting(int& ACount) : FCount(ACount) {}
    void PayrollApproved(const TPayroll&, const TPayrollItems&) override { ++FCount; }
    void PayrollUnapproved(const TPayroll&) override {}

private:
    int& FCount;
};

// Plays two stations in one thread. The before-write callback runs once a call on Repo has begun
// but before its write transaction, and there the other repository approves the list. The call's
// first look at the list still finds a draft, so only a second look inside the transaction can
// refuse the write.
TEST_F(PayrollListsTest, AListApprovedOnAnotherStationMeanwhileTakesNoWrite)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    // Stays off the list, so that both adding the employees and adding a single item would have
    // someone to add if they were let through.
    const TEmploymentContract lis = SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2), AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan")));
    const TPayroll march = SavedPayroll(2025, 3);
    const TPayrollItem item = Repo.AddItem(march.Id, c.Id, QStringLiteral("anna"));
    TDeductionTitle title = NewDeductionTitle(Company, Person, EncodeDate(2025, 3, 1));
    title.Kind = TDeductionKind::dkAlimony;
    title.Creditor = QStringLiteral("Komornik Jan Kowal");
    title.Reference = QStringLiteral("Km 12/25");
    // The refusal to delete this title quotes the amount as 500,00 zł, so the figure and that text
    // change together.
    title.MonthlyAmount = Currency::FromInt(500);
    Repo.SaveDeduction(title, QStringLiteral("anna"));

    // A connection of its own makes the second repository a separate station. The repository gets
    // a bare pointer, so the connection is declared first and is destroyed last.
    const auto station = Db.OpenConnection();
    TPayrollRepository other{station.get(), Rates, {}};
    // Covers everything the cases below could alter: items, their gross and notes, lists and
    // deduction titles. With one item of 5000 without notes it reads 1/5000.0//1/1. The notes are
    // included because saving an item changes nothing else here.
    const auto items = [&] {
        return Scalar(QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(brutto) || '/' || group_concat(COALESCE(uwagi, ''), ',') FROM lista_plac_pozycja")) +
               Scalar(QStringLiteral("SELECT '/' || COUNT(*) FROM lista_plac")) + Scalar(QStringLiteral("SELECT '/' || COUNT(*) FROM potracenie"));
    };
    const QString approved = QStringLiteral("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(march.Number);
    const struct {
        const char* Case;
        std::function<void()> Write;
        QString Expected;
    } writes[] = {
        {"adding the employees", [&] { Repo.AddEmployees(march.Id, QStringLiteral("anna")); }, approved},
        {"adding an item", [&] { Repo.AddItem(march.Id, lis.Id, QStringLiteral("anna")); }, approved},
        {"saving an item",
         [&] {
             // Works on a copy, so the item the other cases refer to keeps its original notes.
             TPayrollItem i = item;
             i.Notes = QStringLiteral("zmiana");
             Repo.SaveItem(i, QStringLiteral("anna"));
         },
         approved},
        {"deleting an item", [&] { Repo.DeleteItem(item.Id); }, approved},
        {"deleting the list", [&] { Repo.DeletePayroll(march.Id); }, approved},
        {"deleting a title withheld on it", [&] { Repo.DeleteDeduction(title.Id); },
         QStringLiteral("Z tytułu „%1” potrącono 500,00 zł na zatwierdzonych listach płac lub rachunkach - zamiast usuwać wpisz dzień „do”.")
             .arg(title.DisplayText())},
    };
    const QString before = items();
    for (const auto& w : writes) {
        // Set anew for each case, because the approval has to fall in the middle of that case's
        // own call.
        Repo.SetBeforeWriteTransaction([&] { other.ApprovePayroll(march.Id, QStringLiteral("ewa")); });
        EXPECT_EQ(MessageOf(w.Write), w.Expected) << w.Case;
        Repo.SetBeforeWriteTransaction({});
        EXPECT_EQ(items(), before) << w.Case;
        // Brings the list back to a draft for the next case. If it stayed approved, the next write
        // would be refused at its first look and the check inside the transaction would go
        // untested.
        other.UnapprovePayroll(march.Id, QStringLiteral("ewa"));
    }

    // Two stations approve at once: the second is told, and the ledger hears of the approval once.
    int posted = 0;
    // Both stations add to the same counter, so a double posting would show as 2 whichever station
    // made it.
    Repo.SetPosting(std::make_shared<TCountingPosting>(posted));
    other.SetPosting(std::make_shared<TCountingPosting>(posted));
    Repo.SetBeforeWriteTransaction([&] { other.ApprovePayroll(march.Id, QStringLiteral("ewa")); });
    // The list was a draft when this call began and approved by the time it came to write, so the
    // user is told. An approval finished before the call starts is passed over in silence, as the
    // later call shows.
    EXPECT_EQ(MessageOf([&] { Repo.ApprovePayroll(march.Id, QStringLiteral("anna")); }),
              QStringLiteral("Lista płac %1 jest już zatwierdzona.").arg(march.Number));
    Repo.SetBeforeWriteTransaction({});
    EXPECT_EQ(posted, 1);
    // State 2 is the approved one, and the name beside it is the other station's user: the losing
    // call has not put its own over it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan || zmienil FROM lista_plac")), QStringLiteral("2ewa"));
    Repo.ApprovePayroll(march.Id, QStringLiteral("anna"));
    EXPECT_EQ(posted, 1) << "a list approved before the call is left as it is";

    // Two stations number a new list of a month at once: the second is told to save it again.
    TPayroll mine = Repo.NewPayroll(Company, 2025, 4);
    // March holds LP/1/2025, so both stations propose LP/2/2025 for April, since a proposed number
    // is not reserved. The other station saves first, and this one's save runs into the taken
    // number.
    Repo.SetBeforeWriteTransaction([&] {
        TPayroll theirs = other.NewPayroll(Company, 2025, 4);
        other.SavePayroll(theirs, QStringLiteral("ewa"));
    });
    EXPECT_EQ(MessageOf([&] { Repo.SavePayroll(mine, QStringLiteral("anna")); }),
              QStringLiteral("Lista płac o numerze %1 już istnieje - zapisz ją ponownie.").arg(mine.Number));
    Repo.SetBeforeWriteTransaction({});
    // With its Id still 0 the object remains an unsaved list, so saving it again, as the message
    // asks, is still possible.
    EXPECT_EQ(mine.Id, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) || utworzyl FROM lista_plac WHERE miesiac = 4")), QStringLiteral("1ewa"));
}

TEST_F(PayrollListsTest, OnlyARightOfThePayrollWrites)
{
    SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    const TPayroll march = SavedPayroll(2025, 3);
    const QString before = Stored();
    // View rights only. Preparing a new list in memory still works with them, as the next line
    // needs; it is the saving that is refused.
    SignInWith({QStringLiteral("PAYROLLS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    TPayroll fresh = Repo.NewPayroll(Company, 2025, 4);
    // The fresh list tries the path of a new record and the edited one the path of a stored
    // record, because each could check its rights separately.
    TPayroll edited = march;
    edited.Description = QStringLiteral("Wynagrodzenia");
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { Repo.SavePayroll(fresh, QStringLiteral("anna")); }, [&] { Repo.SavePayroll(edited, QStringLiteral("anna")); },
             [&] { Repo.AddEmployees(march.Id, QStringLiteral("anna")); }, [&] { Repo.RecalculatePayroll(march.Id); },
             [&] { Repo.ApprovePayroll(march.Id, QStringLiteral("anna")); }, [&] { Repo.DeletePayroll(march.Id); }})
        EXPECT_THROW(write(), EPayrollError);
    EXPECT_EQ(Stored(), before);

    // Adding to the payroll is enough to fill a list; the bills' recalculation runs under it.
    SignInWith({QStringLiteral("PAYROLLS:dodawanie")});
    // The count of 1 also confirms that the refused attempt above had put nobody on the list.
    EXPECT_EQ(Repo.AddEmployees(march.Id, QStringLiteral("anna")), 1);
    EXPECT_THROW(Repo.DeletePayroll(march.Id), EPayrollError);
}

TEST_F(PayrollListsTest, TheItemsWritesAndThePersonsRecalculationWriteNothingWithoutThePayrollRight)
{
    SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    // Starts in April, so AddEmployees leaves it off the March list and the case of a new item has
    // a contract without one.
    const TEmploymentContract lis = SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 4, 1), AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan")));
    const TPayroll march = SavedPayroll(2025, 3);
    Repo.AddEmployees(march.Id, QStringLiteral("anna"));
    TPayrollItem changed = Repo.GetItems(march.Id).first();
    // A clearly different gross and no components: if one of the refused calls wrote after all,
    // the fingerprint of the items or of their components would move.
    changed.Gross = Currency::FromInt(9999);
    changed.Components.clear();
    // A stale gross the person's recalculation would put right.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = 1"));
    const auto stored = [&] {
        return Scalar(QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(brutto) FROM lista_plac_pozycja")) +
               Scalar(QStringLiteral("SELECT '/' || COUNT(*) || '/' || TOTAL(kwota) FROM lista_plac_skladnik"));
    };
    const QString before = stored();
    // Calls the inner writing steps directly, without the public operation around them, so each
    // has to ask for the right itself. The last column is the right its refusal must name: adding
    // for a new item, editing for the rest.
    const struct {
        const char* Case;
        std::function<void()> Write;
        TUserPermission Right;
    } writes[] = {
        {"a new item", [&] { Repo.InsertItem(NewPayrollItem(march, lis)); }, upAdd},
        {"the components", [&] { Repo.WriteComponents(changed); }, upEdit},
        {"a calculation", [&] { Repo.UpdateItemCalculation(changed); }, upEdit},
        {"the person's recalculation", [&] { Repo.RecalculatePerson(Person, 0, false); }, upEdit},
    };
    // The second user may edit, but in other functions. Even the edit right to employment
    // contracts does not open the writes of a payroll.
    const struct {
        const char* Case;
        QStringList Granted;
    } users[] = {{"a viewer", {QStringLiteral("PAYROLLS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")}},
                 {"an accountant of the books", {QStringLiteral("KR_DOCUMENTS:edycja"), QStringLiteral("EMPLOYMENT_CONTRACTS:edycja")}}};
    for (const auto& u : users) {
        SignInWith(u.Granted);
        for (const auto& w : writes)
            EXPECT_EQ(MessageOf(w.Write), NoPermissionMessage(w.Right)) << u.Case << ", " << w.Case;
    }
    {
        // Nobody is signed in until the end of this block. A missing user has to be refused like
        // one without the right, not let through.
        const TSessionUserScope nobody(nullptr);
        for (const auto& w : writes)
            EXPECT_EQ(MessageOf(w.Write), NoPermissionMessage(w.Right)) << "nobody signed in, " << w.Case;
    }
    EXPECT_EQ(stored(), before);

    // Comes last because it really changes the rows: the gross of 1 is replaced. That shows the
    // earlier refusals held back a recalculation that had something to write.
    SignInWith({QStringLiteral("PAYROLLS:edycja")});
    Repo.RecalculatePerson(Person, 0, false);
    EXPECT_NE(stored(), before) << "the edit right recalculates";
}

TEST_F(PayrollListsTest, PersonalDataIsReadByAUserOfItsOwnFunction)
{
    const TEmploymentContract contract = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    const TPayroll march = SavedPayroll(2025, 3);
    Repo.AddEmployees(march.Id, QStringLiteral("anna"));
    const qint32 item = Repo.GetItems(march.Id).first().Id;
    const TCivilContract mandate = AddMandate(Person, QStringLiteral("UZ/1/2025"), QStringLiteral("2025-01-02"), QStringLiteral("Porządki"));
    TWageHistoryRepository history(&Repo);
    // Receive what the Find calls read. Their contents are not checked, only whether the call is
    // refused.
    TPayrollItem foundItem;
    TEmploymentContract foundContract;
    TContractPerson foundPerson;
    TCivilContract foundMandate;
    TWageHistoryMonth foundMonth;
    const QString lists = QStringLiteral("PAYROLLS:podglad"), employment = QStringLiteral("EMPLOYMENT_CONTRACTS:podglad"),
                  civil = QStringLiteral("CIVIL_CONTRACTS:podglad"), declarations = QStringLiteral("CIVIL_CONTRACT_DECLARATIONS:podglad"),
                  trips = QStringLiteral("DELEGACJE:podglad");
    // Pairs each read with a right that must open it and one that must not. Several rights may
    // open the same read, so the first column is one that suffices, not the only one.
    const struct {
        const char* Case;
        QString Own;   // the view right of the read's function
        QString Other; // the view right of another function
        std::function<void()> Read;
    } reads[] = {
        {"the list's items", lists, employment, [&] { Repo.GetItems(march.Id); }},
        {"one item", lists, employment, [&] { Repo.FindItem(item, foundItem); }},
        {"the person's items", lists, employment, [&] { Repo.GetPersonItems(Person); }},
        {"the company's items", declarations, employment, [&] { Repo.GetCompanyItems(Company, 2025); }},
        {"the items paid", lists, civil, [&] { Repo.GetCompanyItemsPaid(Company, EncodeDate(2025, 1, 1), EncodeDate(2026, 1, 1)); }},
        {"the seizures", lists, civil, [&] { Repo.GetDeductions(Company, 0); }},
        {"the contracts", lists, civil, [&] { Repo.GetContracts(Company, 0); }},
        {"one contract", employment, civil, [&] { Repo.FindContract(contract.Id, foundContract); }},
        {"the person's contracts", employment, civil, [&] { Repo.PersonContracts(Person); }},
        {"the absences", employment, civil, [&] { Repo.GetAbsences(Company, Person, 0, 0); }},
        {"the sickness settings", lists, civil, [&] { Repo.SicknessSettings(Person); }},
        {"the sickness settings of absences", employment, civil, [&] { Repo.SicknessSettings(Person, TAbsences()); }},
        {"the wage history", employment, civil, [&] { history.GetMonths(Company, Person); }},
        {"one month of the wage history", employment, civil, [&] { history.FindMonth(1, foundMonth); }},
        {"the person's wage history", lists, civil, [&] { TWageHistoryRepository::Load(&Repo.Connection(), Person); }},
        {"the company's wage history", employment, civil, [&] { TWageHistoryRepository::LoadCompany(&Repo.Connection(), Company); }},
        {"the persons", lists, trips, [&] { Repo.Persons().GetPersons(Company, true); }},
        {"one person", declarations, trips, [&] { Repo.Persons().FindPerson(Person, foundPerson); }},
        {"the civil contracts", lists, employment, [&] { Repo.Persons().GetContracts(Company, 0, 0); }},
        {"one civil contract", civil, employment, [&] { Repo.Persons().FindContract(mandate.Id, foundMandate); }},
        {"the person's statements", declarations, employment, [&] { Repo.Persons().GetStatements(Person); }},
        {"the company's statements", civil, employment, [&] { Repo.Persons().GetCompanyStatements(Company); }},
        {"the bills", civil, employment, [&] { Repo.Persons().GetBills(Company, TContractBillFilter()); }},
        {"the person's bills", civil, employment, [&] { Repo.PersonBills(Person); }},
    };
    const QString refused = NoPermissionMessage(upView);
    for (const auto& r : reads) {
        {
            const TSessionUserScope nobody(nullptr);
            EXPECT_EQ(MessageOf(r.Read), refused) << "nobody signed in, " << r.Case;
        }
        // The added right to edit documents makes sure that having write access elsewhere does not
        // open personal data either.
        SignInWith({r.Other, QStringLiteral("KR_DOCUMENTS:edycja")});
        EXPECT_EQ(MessageOf(r.Read), refused) << "a viewer of another function, " << r.Case;
        SignInWith({r.Own});
        // An empty text means that the read raised nothing.
        EXPECT_EQ(MessageOf(r.Read), QString()) << "a viewer of the function, " << r.Case;
        {
            const TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
            EXPECT_EQ(MessageOf(r.Read), QString()) << "an administrator, " << r.Case;
        }
    }
    // Who writes the function's records reads them; the persons' register serves both kinds of contract, and
    // the lists calculate from the employment contracts.
    for (const char* right : {"EMPLOYMENT_CONTRACTS:edycja", "CIVIL_CONTRACTS:dodawanie"}) {
        // Neither user holds a view right: being allowed to edit or add in a function includes
        // reading what it uses.
        SignInWith({QString::fromLatin1(right)});
        EXPECT_EQ(MessageOf([&] { Repo.Persons().GetPersons(Company, true); }), QString()) << right;
    }
    // The table opens this read with the payroll view right; here the employment contracts' own
    // view right has to open it as well.
    SignInWith({employment});
    EXPECT_EQ(MessageOf([&] { Repo.GetContracts(Company, 0); }), QString());
    SignInWith({QStringLiteral("CIVIL_CONTRACT_DECLARATIONS:dodawanie")});
    EXPECT_EQ(MessageOf([&] { Repo.Persons().GetBills(Company, TContractBillFilter()); }), QString()) << "the declarations' bills";
    SignInWith({lists});
    // Checks the returned item itself, so the permitted read is known to deliver data and not
    // merely to pass without an error.
    EXPECT_EQ(Repo.GetItems(march.Id).size(), 1);
}

// Saving an item compares its hours with the computed ones and sets the manual flag from the
// result, so the user never marks it. The flag then decides whether a recalculation keeps the
// entered hours.
TEST_F(PayrollListsTest, HoursOfAnHourlyItemAreManualOnlyWhenTheyDifferFromTheComputedOnes)
{
    TEmploymentContract hourly = NewEmploymentContract(Company, Person, EncodeDate(2025, 1, 2));
    hourly.Number = QStringLiteral("UP/1/2025");
    hourly.Position = QStringLiteral("Magazynier");
    hourly.PayKind = TEmploymentPayKind::epkHourly;
    hourly.HourlyRate = Currency::FromInt(40);
    Repo.SaveContract(hourly, QStringLiteral("anna"));
    const TEmploymentContract monthly = SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2),
                                                      AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan")));
    const TPayroll march = SavedPayroll(2025, 3);
    TPayrollItem item = Repo.AddItem(march.Id, hourly.Id, QStringLiteral("anna"));
    const Currency computed = item.WorkHours;
    // With no computed hours the comparisons below would say little, so the test stops here in
    // that case.
    ASSERT_GT(computed, Currency());

    Repo.SaveItem(item, QStringLiteral("anna"));
    EXPECT_FALSE(item.ManualHours) << "the computed hours";
    // Half an hour more than computed is enough to count as entered by hand. At 40 an hour it
    // raises the gross by 20.
    item.WorkHours = computed + Currency::FromString(QStringLiteral("0.5"));
    Repo.SaveItem(item, QStringLiteral("anna"));
    EXPECT_TRUE(item.ManualHours);
    Repo.RecalculatePayroll(march.Id);
    // Read again from the database, since the recalculation worked on the stored item and not on
    // this copy.
    ASSERT_TRUE(Repo.FindItem(item.Id, item));
    EXPECT_EQ(item.WorkHours, computed + Currency::FromString(QStringLiteral("0.5"))) << "a recalculation keeps them";
    EXPECT_EQ(item.Gross, Currency::Multiply(Currency::FromInt(40), item.WorkHours, TRoundingMode::HalfAwayFromZero)) << item.Gross.ToDouble();
    // Raw counts ten-thousandths, so half an hour is 5000. This shows the fraction survived
    // storing and that the computed hours were a whole number.
    EXPECT_EQ(item.WorkHours.Raw() % 10000, 5000) << item.WorkHours.ToDouble();

    TPayrollItem other = Repo.AddItem(march.Id, monthly.Id, QStringLiteral("anna"));
    // The same kind of change on a monthly contract, three hours over the computed figure, must
    // not set the flag.
    other.WorkHours = other.WorkHours + Currency::FromInt(3);
    Repo.SaveItem(other, QStringLiteral("anna"));
    EXPECT_FALSE(other.ManualHours) << "monthly pay never takes hours by hand";
}

} // namespace
