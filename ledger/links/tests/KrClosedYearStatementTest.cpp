/*
 * Checks that the financial statement of a year keeps its figures while the year is being closed:
 * the booked income tax must count, and the transfers that empty the result accounts must not.
 * SetUp builds the books from an empty schema up to the point where the result can be transferred.
 * Each test then runs closing operations in their order and calls Calculate again to compare the
 * statement. Journal and JPK turnovers are read beside it, because they show the accounts as they
 * stand after the transfers, which the statement must not copy.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"
#include "ledger/core/testing/KrBooksTestBase.h"

#include "ledger/statements/uKrJpkGenerator.h"

namespace {

const QString KrCyUser = QStringLiteral("anna");

Currency KrCyAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Gives the balance of the first matching account, or zero when the account has no turnovers at
// all. Debit balances are positive and credit ones negative, hence the minus signs in the
// expectations.
Currency KrCyBalance(const TKrTurnovers& ATurnovers, const QString& ANumber)
{
    for (const TKrTurnover& t : ATurnovers)
        if (t.AccountNumber == ANumber)
            return t.Balance();
    return {};
}

// The errors of a calculation about the balance or the net result not agreeing.
QStringList KrCyDisagreements(const TKrStatementResult& AResult)
{
    QStringList r;
    // The errors are recognised by how their text begins, so if those messages are reworded this
    // filter has to follow, or it finds nothing. Other issues are ignored on purpose: this small
    // chart may raise some.
    for (const TKrStatementIssue& i : AResult.Issues)
        if (i.IsError && (i.Text.startsWith(QStringLiteral("Bilans")) || i.Text.startsWith(QStringLiteral("Wynik netto"))))
            r << i.Text;
    return r;
}

} // namespace

// 2026 of a small company with the standard markers: sales 100 000,00, costs 71 599,81, so a gross profit
// of 28 400,19 and a tax of 5 472,00 booked by the closing.
class KrClosedYearStatementTest : public KrLinkTest {
protected:
    // The order matters: the year needs the schema, the accounts need the year's id, the postings
    // need the accounts, and the months are closed only after the postings dated in them.
    void SetUp() override
    {
        Context.CreateSchema();
        Context.Journals().EnsureDefaultJournals(Firm.Id, KrCyUser);
        InitKrYear(Year, Firm.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
        Year.UnitType = kutSmall;
        Context.Books().CreateYear(Year, KrCyUser);
        // Sales go to 700 and costs to 401, both against 130. Account 860 takes the result, 870
        // the tax and 220 the tax liability. The marker is what places an account in the
        // statement.
        const struct {
            const char* Number;
            TKrAccountKind Kind;
            const char* Marker;
        } chart[] = {{"130", kakAsset, "BABIII1c1_SPKR"},   {"220", kakAssetLiability, "BPBIII3g"}, {"401", kakCost, "RPBII"},
                     {"700", kakRevenue, "RPAI_RKAI_POZ"}, {"860", kakAssetLiability, "BPAVI"},    {"870", kakCost, "RPJ_RKM_B"}};
        for (const auto& c : chart) {
            TKrAccount a;
            InitKrAccount(a, Firm.Id, Year.Id);
            a.Number = QString::fromLatin1(c.Number);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = c.Kind;
            a.MarkerS12_1 = QString::fromLatin1(c.Marker);
            Context.Books().SaveAccount(a, KrCyUser);
        }
        // After both postings 130 holds 100 000,00 - 71 599,81 = 28 400,19, which is also the
        // balance sheet total.
        Post(EncodeDate(2026, 3, 31), "130", "700", "100000.00");
        Post(EncodeDate(2026, 6, 30), "401", "130", "71599.81");
        // Only the months are closed; other periods of the year stay as they are.
        for (const TKrPeriod& p : Context.Books().GetPeriods(Year.Id))
            if (p.IsMonth())
                Context.Journals().ClosePeriod(p.Id, KrCyUser);
        // This company has nothing to book in these four steps, so they are confirmed without
        // documents.
        for (const TKrClosingStep s : {kcsDepreciation, kcsAccruals, kcsFxValuation, kcsInventory})
            Context.Closing().ConfirmStep(Year.Id, s, {}, KrCyUser);
    }

    // Saves and approves in one go; the approval uses the id that d holds after Save.
    void Post(TDateTime ADate, const char* ADebit, const char* ACredit, const char* AAmount)
    {
        TKrDocument d;
        InitKrDocument(d, Firm.Id, Year.Id);
        d.PostingDate = ADate;
        d.JournalCode = QStringLiteral("PK");
        d.DocumentKind = QStringLiteral("PK");
        KrAddEntryPair(d, QString::fromLatin1(ADebit), QString::fromLatin1(ACredit), KrCyAmount(AAmount));
        Context.Journals().Save(d, KrCyUser);
        Context.Journals().Approve(d.Id, KrCyUser);
    }

    // Ensure supplies the year's statement, so this can be called again after each stage of the
    // closing.
    TKrStatementResult Calculate(qint32 AYearId)
    {
        return Context.Statements().Calculate(Context.Statements().Ensure(AYearId, KrCyUser));
    }

    // The tax, net profit and liability of the statement, and the balance sheet and the result accounts
    // agreeing with them.
    void ExpectTheTaxedResult(const TKrStatementResult& AResult, const char* AStage)
    {
        // The same checks run at several stages, so a failure has to name the one it came from.
        SCOPED_TRACE(AStage);
        const int tax = TKrStatementLineArrayHelper::IndexOf(AResult.Income, QStringLiteral("I"));
        // Stops here when the tax line is missing, since at() needs a valid index. It leaves only
        // this helper; the calling test goes on.
        ASSERT_GE(tax, 0);
        EXPECT_EQ(AResult.Income.at(tax).Position.Name, QStringLiteral("Podatek dochodowy"));
        EXPECT_EQ(AResult.Income.at(tax).Value(), KrCyAmount("5472.00"));
        EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(AResult.Income, QStringLiteral("H")), KrCyAmount("28400.19"));
        // The gross 28 400,19 less the tax of 5 472,00. On the liabilities side the two parts add
        // up again to 28 400,19, equal to the assets.
        EXPECT_EQ(AResult.NetResult, KrCyAmount("22928.19"));
        EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(AResult.Balance, QStringLiteral("Pasywa_A_VI")), KrCyAmount("22928.19"));
        EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(AResult.Balance, QStringLiteral("Pasywa_B_III")), KrCyAmount("5472.00"));
        EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(AResult.Balance, QStringLiteral("Aktywa")), KrCyAmount("28400.19"));
        EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(AResult.Balance, QStringLiteral("Pasywa")), KrCyAmount("28400.19"));
        EXPECT_EQ(KrCyDisagreements(AResult), QStringList());
    }

    TKrYear Year;
};

TEST_F(KrClosedYearStatementTest, TheClosingsTaxReachesTheStatementAndItsTransfersLeaveTheResultAsBooked)
{
    // The tax is booked only after the result has moved to 860, and its own transfer from 870
    // comes later still.
    Context.Closing().ExecuteResultTransfer(Year.Id, KrCyUser);
    const TKrDocument taxDocument = Context.Closing().ExecuteIncomeTax(Year.Id, KrCyAmount("5472.00"), KrCyUser);
    ASSERT_NE(taxDocument.Id, 0);

    // Through the tax step: the journal holds the tax on 870 and the liability on 220.
    const TKrTurnovers journal = Context.Journals().GetTurnovers(Firm.Id, Year.Id, 1, 99, true);
    EXPECT_EQ(KrCyBalance(journal, QStringLiteral("870")), KrCyAmount("5472.00"));
    EXPECT_EQ(KrCyBalance(journal, QStringLiteral("220")), -KrCyAmount("5472.00"));
    EXPECT_EQ(KrCyBalance(journal, QStringLiteral("860")), -KrCyAmount("28400.19")); // the gross result moved
    ExpectTheTaxedResult(Calculate(Year.Id), "through the income tax");

    // An undone tax transfer leaves its document and storno in the books; both count and cancel out.
    Context.Closing().ExecuteTaxTransfer(Year.Id, KrCyUser);
    EXPECT_EQ(Context.Closing().UndoStep(Year.Id, kcsTaxTransfer, KrCyUser), 1);
    ExpectTheTaxedResult(Calculate(Year.Id), "after an undone tax transfer");

    // The undone transfer has to be made again before the year is closed.
    Context.Closing().ExecuteTaxTransfer(Year.Id, KrCyUser);
    Context.Closing().CloseYear(Year.Id, KrCyUser);
    const TKrStatementResult closed = Calculate(Year.Id);
    ExpectTheTaxedResult(closed, "closed");
    // The net profit is what JPK_KR_PD of the year shows on the result account.
    TKrJpkGenerator jpk(&Context.Books(), &Context.Journals(), nullptr);
    const TKrJpkData file = jpk.Collect(Firm, Year.Id);
    // The transfers took 860 from -28 400,19 to -22 928,19 and left 870 at zero, yet the closed
    // statement still shows the tax of 5 472,00.
    EXPECT_EQ(-KrCyBalance(file.Turnovers, QStringLiteral("860")), closed.NetResult);
    EXPECT_EQ(KrCyBalance(file.Turnovers, QStringLiteral("870")), Currency());

    // The next year's comparatives are the closed year's as booked.
    const TKrYear next = Context.Closing().OpenNextYear(Year.Id, KrCyUser, 12);
    // Nothing is posted in the new year, so only its comparative figures are checked.
    const TKrStatementResult following = Calculate(next.Id);
    EXPECT_TRUE(following.HasPrevious);
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(following.Income, QStringLiteral("I")), KrCyAmount("5472.00"));
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(following.Income, QStringLiteral("J")), KrCyAmount("22928.19"));
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(following.Balance, QStringLiteral("Pasywa_B_III")), KrCyAmount("5472.00"));
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(following.Balance, QStringLiteral("Pasywa")), KrCyAmount("28400.19"));
}

TEST_F(KrClosedYearStatementTest, AStornoOfATransferMadeByHandIsLeftOutWithIt)
{
    const TKrDocument transfer = Context.Closing().ExecuteResultTransfer(Year.Id, KrCyUser);
    // The storno is made in the journal, not through UndoStep. If the transfer were left out but
    // its storno counted, the 100 000,00 returned to 700 would double the sales to 200 000,00.
    const TKrDocument storno = Context.Journals().Storno(transfer.Id, krkRed, KrCyUser, EncodeDate(2026, 12, 31));
    Context.Journals().Approve(storno.Id, KrCyUser);
    const TKrStatementResult r = Calculate(Year.Id);
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(r.Income, QStringLiteral("A_I")), KrCyAmount("100000.00"));
    // No tax is booked in this test, so the net result equals the gross one.
    EXPECT_EQ(r.NetResult, KrCyAmount("28400.19"));
    EXPECT_EQ(KrCyDisagreements(r), QStringList());
}
