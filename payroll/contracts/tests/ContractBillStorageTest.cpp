/*
 * Checks how bills are stored: numbering, saving, moving, deleting, approving and withdrawing,
 * with the rights and version checks on the way. The bills of one person in one month depend on
 * each other, because their common gross decides on the Labour Fund, so saving or deleting one
 * recalculates the other drafts and is refused where an approved bill would come out different.
 * Most tests therefore save two bills of 2 500,00 and look at what happened to the first. After a
 * refusal they read the rows again to see that nothing was left behind.
 */
#include "payroll/contracts/tests/ContractBillsTestSupport.h"

#include "payroll/model/uPayrollValidation.h"

#include <vector>

namespace {

// Its text of 350 characters is longer than the 300 that are stored.
class TLongDeduction : public IContractBillDeductions {
public:
    TBillDeductions Allocate(const TContractBill&, const TCivilContract&, const TContractBills&) override
    {
        return {TBillDeduction{3, 2, Zl("50"), QString(350, u'x')}};
    }
};

} // namespace

TEST_F(ContractBillsTest, BillNumbersFollowTheLargestOfTheYear)
{
    EXPECT_EQ(Store.NextBillNumber(Company, 2025), QStringLiteral("R/1/2025"));
    // Of these R/9/2025 is the largest that counts: R/x/2025 has no number, R/50/2024 belongs to
    // another year although the bill is paid in 2025, and r/70/2025 has a small letter. The
    // numbers are compared as numbers, so 9 is followed by 10.
    for (const char* number : {"R/1/2025", "R/9/2025", "R/x/2025", "R/50/2024", "r/70/2025"})
        AddBill(Contract, Person, QString::fromLatin1(number), Day(2025, 3, 1));
    EXPECT_EQ(Store.NextBillNumber(Company, 2025), QStringLiteral("R/10/2025"));
}

TEST_F(ContractBillsTest, AnApprovedBillOfTheMonthRefusesADraftThatWouldChangeIt)
{
    // Approved while alone in its month, so it is stored with a Labour Fund of 0; a second bill
    // would make that 61,25.
    const TContractBill first = Saved(Day(2025, 3, 10));
    Store.ApproveBill(first.Id, QStringLiteral("anna"));
    TContractBill second = Draft(Day(2025, 3, 25));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SaveBill(second, QStringLiteral("anna")); }),
              QStringLiteral("Rachunek zmienia składki albo potrącenia zatwierdzonego rachunku R/1/2025 z tego samego miesiąca (przychód osoby "
                             "w miesiącu) - najpierw cofnij zatwierdzenie rachunku R/1/2025."))
        << "the month's 5 000,00 would bring the Labour Fund onto the approved bill";
    // The refused draft has left no row.
    EXPECT_EQ(Count("umowa_rachunek"), 1);

    TContractBill april = Draft(Day(2025, 4, 25));
    EXPECT_NO_THROW(Store.SaveBill(april, QStringLiteral("anna"))) << "approved bills of other months are not checked";
}

// Two March bills of 2 500,00 reach the minimum wage together: the approved R/1/2025 carries the Labour Fund
// 61,25 (2,45 % of 2 500,00). Deleting or moving the draft R/2/2025 would take it back to 0: refused, and
// R/1/2025 keeps its 61,25. In April an approved 5 000,00 reaches the minimum alone: its draft may go.
TEST_F(ContractBillsTest, ADraftLeavingTheMonthOfAnApprovedBillThatWouldChangeIsRefused)
{
    const TContractBill first = Saved(Day(2025, 3, 10));
    TContractBill second = Saved(Day(2025, 3, 25));
    Store.ApproveBill(first.Id, QStringLiteral("anna"));
    // An ASSERT, since the refusals below prove something only if the approved bill really carries
    // the Labour Fund it would lose.
    ASSERT_EQ(Stored(first.Id).LaborFund, Zl("61.25"));
    const QString refused = QStringLiteral("Rachunek zmienia składki albo potrącenia zatwierdzonego rachunku R/1/2025 z tego samego "
                                           "miesiąca (przychód osoby w miesiącu) - najpierw cofnij zatwierdzenie rachunku R/1/2025.");
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.DeleteBill(second.Id); }), refused);
    TContractBill moved = second;
    // With the payment in May only the approved 2 500,00 would stay in March, the same loss as
    // after deleting the draft.
    moved.PaymentDate = moved.IssueDate = Day(2025, 5, 20);
    moved.PeriodFrom = Day(2025, 5, 1);
    moved.PeriodTo = Day(2025, 5, 20);
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SaveBill(moved, QStringLiteral("anna")); }), refused);
    EXPECT_EQ(Stored(second.Id).PaymentDate, Day(2025, 3, 25));
    EXPECT_EQ(Count("umowa_rachunek"), 2);
    EXPECT_EQ(Stored(first.Id).LaborFund, Zl("61.25"));

    // 5 000,00 is above 4 666,00 without help from the draft, so the Labour Fund of this bill is
    // the same with the draft and without it.
    const TContractBill april = Saved(Day(2025, 4, 10), "5000");
    const TContractBill aprilDraft = Saved(Day(2025, 4, 25));
    Store.ApproveBill(april.Id, QStringLiteral("anna"));
    EXPECT_NO_THROW(Store.DeleteBill(aprilDraft.Id)) << "the approved April bill comes out the same alone";
    EXPECT_EQ(Count("umowa_rachunek"), 3);
}

TEST_F(ContractBillsTest, MovingADraftRecalculatesBothMonthsAndReportsTheEarlierDay)
{
    std::vector<TDateTime> reported;
    // The hook works in two steps: it is asked for a person and returns the procedure that is then
    // told the day. Here that procedure only notes the day.
    Store.SetBillsChanging([&](qint32 APerson) -> TContractBillsChangingProc {
        EXPECT_EQ(APerson, Person);
        return [&](TDateTime ADay) { reported.push_back(ADay); };
    });
    const TContractBill march = Saved(Day(2025, 3, 10));
    TContractBill moving = Saved(Day(2025, 3, 25));
    const TContractBill june = Saved(Day(2025, 6, 5));
    EXPECT_EQ(Stored(march.Id).LaborFund, Zl("61.25"));
    // The three saves above have reported their own days; only the move is to be counted.
    reported.clear();

    moving.PaymentDate = Day(2025, 5, 20);
    moving.IssueDate = Day(2025, 5, 20);
    moving.PeriodFrom = Day(2025, 5, 1);
    moving.PeriodTo = Day(2025, 5, 20);
    // The move leaves 2 500,00 in March and 2 500,00 in May, both under the minimum wage, so
    // neither bill keeps the Labour Fund.
    Store.SaveBill(moving, QStringLiteral("jan"));
    EXPECT_EQ(Stored(march.Id).LaborFund, Currency()) << "March alone again";
    EXPECT_EQ(moving.LaborFund, Currency());
    EXPECT_EQ(moving.Version, 1);
    EXPECT_EQ(moving.ModifiedBy, QStringLiteral("jan"));
    ASSERT_EQ(reported.size(), 1u);
    // The bill left 25 March for 20 May, and the earlier of the two days is reported, once.
    EXPECT_EQ(reported[0], Day(2025, 3, 25));
    EXPECT_EQ(Stored(march.Id).Version, 0) << "recalculated drafts keep their version";
    EXPECT_EQ(Stored(june.Id).Version, 0);

    // A copy as it would stand in a window opened before the move: version 0 against the stored 1.
    // The message names jan, who saved last.
    TContractBill stale = moving;
    stale.Version = 0;
    EXPECT_EQ(MessageOf<ECivilContractConflictError>([&] { Store.SaveBill(stale, QStringLiteral("ewa")); }),
              QStringLiteral("Rachunek R/2/2025 zmienił w międzyczasie inny użytkownik (jan) - zamknij okno i otwórz go ponownie."));

    // A refusal of the payroll rolls back the bill and every draft recalculated with it.
    Store.SetBillsChanging([](qint32) -> TContractBillsChangingProc {
        return [](TDateTime) { throw ECivilContractError(QStringLiteral("Zmiana zmienia zatwierdzoną listę płac.")); };
    });
    TContractBill back = Stored(moving.Id);
    // Back in March the bill would raise the Labour Fund of the other one to 61,25 again, so a
    // missing rollback would show in both rows.
    back.PaymentDate = Day(2025, 3, 25);
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SaveBill(back, QStringLiteral("jan")); }),
              QStringLiteral("Zmiana zmienia zatwierdzoną listę płac."));
    EXPECT_EQ(Stored(moving.Id).PaymentDate, Day(2025, 5, 20));
    EXPECT_EQ(Stored(march.Id).LaborFund, Currency());
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.DeleteBill(moving.Id); }), QStringLiteral("Zmiana zmienia zatwierdzoną listę płac."));
    EXPECT_EQ(Count("umowa_rachunek"), 3);

    // An empty function takes the refusing hook away, and the deletion goes through.
    Store.SetBillsChanging({});
    Store.DeleteBill(moving.Id);
    Store.DeleteBill(moving.Id);
    EXPECT_EQ(Count("umowa_rachunek"), 2) << "deleting a missing bill does nothing";
}

TEST_F(ContractBillsTest, ApprovalWithdrawalAndDeductionLines)
{
    Store.SetBillDeductions(std::make_shared<TLongDeduction>());
    const TContractBill bill = Saved(Day(2025, 3, 10));
    // Read with plain SQL, to see the length of the text as it is stored.
    TDbQuery line(Db.Connection(), QStringLiteral("SELECT LENGTH(opis), kwota FROM umowa_rachunek_potracenie"));
    line.Open();
    ASSERT_FALSE(line.Eof());
    EXPECT_EQ(line.Fields(0).AsInteger(), 300) << "a deduction text cut to 300";
    line.Close();
    EXPECT_EQ(bill.DeductionTotal, Zl("50"));
    ASSERT_EQ(bill.Deductions.size(), 1);

    Store.UnapproveBill(bill.Id, QStringLiteral("anna"));
    EXPECT_EQ(Stored(bill.Id).Version, 0) << "withdrawing a draft does nothing";
    Store.ApproveBill(bill.Id, QStringLiteral("anna"));
    Store.ApproveBill(bill.Id, QStringLiteral("anna"));
    EXPECT_EQ(Stored(bill.Id).Status, cbsApproved);
    // The first approval raises the version from 0 to 1; a second one that wrote anything would
    // make it 2.
    EXPECT_EQ(Stored(bill.Id).Version, 1) << "approving twice does nothing the second time";
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.DeleteBill(bill.Id); }),
              QStringLiteral("Rachunek R/1/2025 jest zatwierdzony - najpierw cofnij zatwierdzenie."));

    // Registered on the class, not on this Store, so it would stay in force after the test; that
    // is why it is unregistered below. It reports March 2025 as closed for whatever bill and
    // action it is asked about.
    TCivilContractRepository::RegisterBillLedgerLockCheck(QStringLiteral("Ksiega"), [](TDbConnection&, const TContractBill&, TContractBillLedgerAction) {
        return TLedgerMonthLock::Make(2025, 3, QStringLiteral("KH"));
    });
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.UnapproveBill(bill.Id, QStringLiteral("anna")); }),
              QStringLiteral("Miesiąc 03/2025 KH jest zamknięty - otwórz miesiąc w KH, aby cofnąć zatwierdzenie rachunku R/1/2025."));
    // Has to come before the next withdrawal, which the check would refuse like the one above.
    TCivilContractRepository::UnregisterBillLedgerLockCheck(QStringLiteral("Ksiega"));
    Store.UnapproveBill(bill.Id, QStringLiteral("anna"));
    EXPECT_EQ(Stored(bill.Id).Status, cbsDraft);
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.ApproveBill(bill.Id + 5, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono rachunku."));
}

TEST_F(ContractBillsTest, WritesNeedTheEditRightButThePayrollsRecalculationRunsUnderItsWrite)
{
    const TContractBill draft = Saved(Day(2025, 3, 10));
    // Clears two amounts behind the store's back, so that seeing them again proves that the
    // recalculation ran and wrote.
    Exec(QStringLiteral("UPDATE umowa_rachunek SET emerytalna_ubezpieczony = 0, do_wyplaty = 0"));
    const QString view = PermissionCode(upView);
    // From here on the signed-in user may only view, both civil contracts and payrolls; the draft
    // above had to be saved before.
    TSessionUserScope viewer(std::make_shared<TFixedSessionUser>(
        QStringLiteral("jan"), QStringList{CivilContractsFunction + u':' + view, PayrollsFunction + u':' + view}));
    TContractBill bill = Draft(Day(2025, 4, 10));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SaveBill(bill, QStringLiteral("jan")); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.RecalculateBills(Person, 0, false); }), NoPermissionMessage(upEdit))
        << "not on its own";
    EXPECT_EQ(Count("umowa_rachunek"), 1);
    {
        // As the payroll calls it, inside its own checked write.
        TCausedWriteScope payroll(GrantedRights(PayrollsFunction, {upEdit}));
        Store.RecalculateBills(Person, Day(2025, 3, 1), true);
    }
    // Both amounts cleared by the UPDATE are back: 9,76 % of 2 500,00 is 244,00.
    EXPECT_EQ(Stored(draft.Id).PensionInsured, Zl("244"));
    EXPECT_EQ(Stored(draft.Id).Net, Zl("1805.83"));
}

TEST_F(ContractBillsTest, ABillApprovedOnAnotherWorkstationMeanwhileIsChecked)
{
    const TContractBill first = Saved(Day(2025, 3, 10));
    auto other = Db.OpenConnection();
    // Prepared while the first bill is still a draft, when nothing stands against saving it.
    TContractBill second = Draft(Day(2025, 3, 25));
    // Runs inside SaveBill just before its transaction and approves the first bill over a second
    // connection. The refusal shows that the state of the month's bills is read after this point,
    // not taken from an earlier look.
    Store.SetBeforeBillTransaction([&] {
        other->ExecSQL(QStringLiteral("UPDATE umowa_rachunek SET stan = 2, wersja = wersja + 1 WHERE id = %1").arg(first.Id));
    });
    EXPECT_TRUE(MessageOf<ECivilContractError>([&] { Store.SaveBill(second, QStringLiteral("anna")); })
                    .startsWith(QStringLiteral("Rachunek zmienia składki albo potrącenia zatwierdzonego rachunku R/1/2025")));
    EXPECT_EQ(Count("umowa_rachunek"), 1);
}
