/*
 * Checks the billing rules as plain functions on values built in memory, with no database.
 * DoneTask and RatedProject give a finished task and a priced project; the rules turn them into
 * billing lines and cost items, and ValidateBilling judges the assembled billing. Expected amounts
 * are worked out by hand, and Polish messages are compared whole, so a change of wording fails
 * here too.
 */
#include "projects/uProjectBilling.h"

#include <gtest/gtest.h>

namespace {

Currency Money(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Id and number are the same for each task made here, so a test that needs several must set TaskId
// itself. The stray blanks in the title are there to be cleaned up by MakeBillingLine. No internal
// rate is set, so the project's applies.
TTask DoneTask(const char* AActualHours)
{
    TTask t;
    t.Id = 5;
    t.ProjectId = 1;
    t.ProjectCode = QStringLiteral("WWW");
    t.Number = 3;
    t.Title = QStringLiteral("  Koszyk   zakupowy ");
    t.ColumnKind = TBoardColumnKind::bckDone;
    t.Billable = true;
    t.ActualHours = Money(AActualHours);
    return t;
}

TProject RatedProject()
{
    TProject p;
    p.Id = 1;
    p.Code = QStringLiteral("WWW");
    p.ClientRate = Money("150.00");
    p.InternalRate = Money("80.00");
    p.CostMarkup = Money("10");
    return p;
}

} // namespace

TEST(ProjectBillingRulesTest, MoneyComputedByHand)
{
    struct Case {
        const char* Amount;
        const char* Markup;
        const char* Expected;
    } cases[] = {
        {"1000.00", "10", "1100.00"},
        {"100.00", "12.345", "112.35"}, // 112.345 to the grosz, half away from zero
        {"-100.00", "12.345", "-112.35"},
        {"0.05", "10", "0.06"},       // 0.055
        {"33.33", "0", "33.33"},
        {"19.99", "1000", "219.89"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkedUpAmount(Money(c.Amount), Money(c.Markup)), Money(c.Expected)) << c.Amount << " + " << c.Markup;

    EXPECT_EQ(RoundToCents(Money("1.005")), Money("1.01"));
    EXPECT_EQ(RoundToCents(Money("-1.005")), Money("-1.01"));

    // Hours times the internal rate to the grosz: 1.25 h at 33.33 is 41.6625 -> 41.66; 0.75 h at 0.02 -> 0.02 (0.015).
    TProject p = RatedProject();
    TTask t = DoneTask("1.25");
    p.InternalRate = Money("33.33");
    EXPECT_EQ(TaskCost(t, p, true), Money("41.66"));
    t.ActualHours = Money("0.75");
    // A rate on the task wins over the project's: at 33.33 the same 0.75 h would cost 25.00.
    t.InternalRate = Money("0.02");
    EXPECT_EQ(TaskCost(t, p, true), Money("0.02"));
}

TEST(ProjectBillingRulesTest, FinishedTaskMakesItsLine)
{
    const TTask t = DoneTask("1.1");
    const TProjectBillingLine line = MakeBillingLine(t, RatedProject(), true);
    // Hours go up to the next full quarter, as the nearest one to 1.1 would be 1.00. Then 1.25 ×
    // 150.00 is 187.50 and 1.25 × 80.00 is 100.00.
    EXPECT_EQ(line.Hours, Money("1.25"));
    EXPECT_EQ(line.Net, Money("187.50"));
    EXPECT_EQ(line.ActualCost, Money("100.00"));
    EXPECT_EQ(line.PlannedHours, Money("0.25")); // finished: at least a quarter
    EXPECT_EQ(line.Name, QStringLiteral("Koszyk zakupowy"));
    EXPECT_EQ(line.TaskNumberText, QStringLiteral("WWW-3"));

    TTask open = t;
    open.ColumnKind = TBoardColumnKind::bckInProgress;
    open.PlannedHours = Currency();
    // The false selects planned hours. An open task with none gets zero, not the quarter a
    // finished one is given.
    EXPECT_EQ(TaskBillableHours(open, false), Currency());
    // Cancelled is not finished either, and gets the same message.
    open.ColumnKind = TBoardColumnKind::bckCancelled;
    EXPECT_EQ(TaskBillingBlocker(open),
              QStringLiteral("Zadanie WWW-3 nie jest zakończone - rozlicza się tylko zadania z kolumny zakończonych."));
    TTask billed = t;
    billed.BillingId = 4;
    billed.BillingNumber = QStringLiteral("2/2025");
    EXPECT_EQ(TaskBillingBlocker(billed), QStringLiteral("Zadanie WWW-3 jest już rozliczone (rozliczenie 2/2025)."));
}

TEST(ProjectBillingRulesTest, CostsAndClients)
{
    TProjectCost cost;
    cost.SourceId = 7;
    cost.DocumentNo = QStringLiteral("FZ 7/2025");
    cost.Amount = Money("1000.00");
    cost.VatRate = QStringLiteral("NP");
    const TProjectBillingCost item = MakeBillingCost(cost, RatedProject());
    // With no description the item is named after its document.
    EXPECT_EQ(item.Name, QStringLiteral("Faktura zakupu FZ 7/2025"));
    EXPECT_EQ(item.Net, Money("1100.00"));
    // "NP" on the purchase is not carried over to the client; the item gets 23.
    EXPECT_EQ(item.VatRate, QStringLiteral("23"));

    // The cost's own mark-up now applies, and it is still zero, so zero percent beats the
    // project's 10.
    cost.HasMarkup = true;
    EXPECT_EQ(MakeBillingCost(cost, RatedProject()).Net, Money("1000.00"));
    cost.Amount = Money("-200.00");
    cost.Description = QStringLiteral("Hosting");
    EXPECT_EQ(CostBillingBlocker(cost),
              QStringLiteral("Koszt Faktura zakupu FZ 7/2025 - Hosting nie ma kwoty do refaktury (korekta zmniejszająca koszt)."));

    // Without tax ids the names decide, ignoring case, Polish accents and repeated blanks. In the
    // next check equal tax ids outweigh different names.
    EXPECT_TRUE(SameClient({QStringLiteral("Łódź  Sp. z o.o."), {}}, {QStringLiteral("LODZ SP. Z O.O."), {}}));
    EXPECT_TRUE(SameClient({QStringLiteral("A"), QStringLiteral("pl1")}, {QStringLiteral("B"), QStringLiteral(" PL1 ")}));
    EXPECT_EQ(ClientCaption({QStringLiteral(" "), QStringLiteral("123")}), QStringLiteral("(klient bez nazwy) (NIP 123)"));
}

TEST(ProjectBillingRulesTest, BillingChecksNumberItemsThroughCosts)
{
    TProjectBilling b;
    b.CompanyId = 1;
    b.Date = EncodeDate(2025, 3, 1);
    EXPECT_EQ(ValidateBilling(b), QStringLiteral("Zaznacz zadania lub koszty do rozliczenia."));
    b.ClientName = QStringLiteral("Klient");
    for (int i = 1; i <= 3; ++i) {
        TProjectBillingLine line = MakeBillingLine(DoneTask("2"), RatedProject(), true);
        // Without its own id each line would repeat task 5 and be refused as a duplicate.
        line.TaskId = i;
        b.Lines.push_back(line);
    }
    TProjectCost cost;
    cost.SourceId = 1;
    cost.Amount = Money("10");
    b.Costs.push_back(MakeBillingCost(cost, RatedProject()));
    cost.SourceId = 2;
    b.Costs.push_back(MakeBillingCost(cost, RatedProject()));
    EXPECT_TRUE(ValidateBilling(b).isEmpty());

    b.Costs[1].VatRate = QStringLiteral("7");
    // Costs are numbered after the lines: three lines, then the second cost, make position 5.
    EXPECT_EQ(ValidateBilling(b), QStringLiteral("Pozycja 5: nieprawidłowa stawka VAT „7”."));
    b.Costs[1].VatRate = QStringLiteral("23");
    b.Costs[1].MarkupPercent = Money("1000.01");
    EXPECT_EQ(ValidateBilling(b), QStringLiteral("Pozycja 5: Narzut na koszty refakturowane: od 0 do 1000%."));
    // Each fault is undone before the next, so one message is tested at a time.
    b.Costs[1].MarkupPercent = Currency();

    b.Lines[2].TaskId = 1;
    EXPECT_EQ(ValidateBilling(b), QStringLiteral("Zadanie WWW-3 występuje w rozliczeniu więcej niż raz."));
    b.Lines[2].TaskId = 3;

    b.State = TBillingState::blsInvoiced;
    EXPECT_EQ(ValidateBilling(b), QStringLiteral("Podaj numer faktury."));
    // An invoice id is enough; the number may then stay empty.
    b.InvoiceId = 9;
    EXPECT_TRUE(ValidateBilling(b).isEmpty());
}
