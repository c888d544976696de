/*
 * Pins how a bank operation gets its kind, how periods are read from its title, and which actions
 * are proposed for it. The tests build operations in memory and call the advice functions
 * directly, without a database. Classification and text reading are checked on tables of cases,
 * while the advice tests pass one context through several calls. That context holds the records
 * the program already knows and what it may do. The vector of used flags goes from call to call
 * and ties a record to one operation, so the order of the calls decides which operation gets it.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankOperationAdvice.h"

#include <gtest/gtest.h>

namespace {

// Both dates get the same day, so a case does not depend on which of them is read. The sign of the
// amount makes the operation an income or an expense, and the texts are read as UTF-8 because they
// carry Polish letters.
TBankOperation AdviceOperation(const char* AAmount, const char* ATitle, const char* AName = "", const char* AAccount = "",
                               TDateTime ADay = StatementDay(2024, 4, 15))
{
    TBankOperation op;
    op.ValueDate = op.BookingDate = ADay;
    op.Amount = Currency::FromString(QString::fromLatin1(AAmount));
    op.Title = QString::fromUtf8(ATitle);
    op.CounterpartyName = QString::fromUtf8(AName);
    op.CounterpartyAccount = QString::fromUtf8(AAccount);
    return op;
}

// The amount is signed like that of the operation, so an expense of -250.00 is paired with a
// record of -250.00. The document is the same in each record; the tests tell records apart by
// their place in the list.
TBankKnownRecord Known(const char* AAmount, TDateTime ADay, qint32 APaymentId)
{
    TBankKnownRecord k;
    k.Kind = bdkPurchase;
    k.DocumentId = 7;
    k.PaymentId = APaymentId;
    k.Date = ADay;
    k.Amount = Currency::FromString(QString::fromLatin1(AAmount));
    k.Caption = QStringLiteral("Zapłata faktury zakupu FZ/1");
    return k;
}

} // namespace

TEST(BankOperationAdvice, OperationsAreClassified)
{
    TBankAdviceContext context;
    // Written with PL and blanks, while the case below gives 11102010260000040201234567. The two
    // forms have to compare as one account.
    context.OwnAccounts = {QStringLiteral("PL 11 1020 1026 0000 0402 0123 4567")};
    context.OwnerNames = {QStringLiteral("Jan Kowalski")};
    // Several cases sit beside a near miss: /SFP/ between slashes marks a tax, FV/SFP 7 does not.
    // KOWALSKI JAN is the owner because word order and letter case do not count, but Janusz
    // Kowalski is not, since Jan has to be a whole word. The fee title makes a fee of -9.00 and a
    // plain income of 9.00.
    const struct {
        const char* Name;
        TBankOperation Operation;
        TBankOperationKind Kind;
    } cases[] = {
        {"tax micro-account", AdviceOperation("-1200.00", "VAT", "Ktokolwiek", "32101000712223147244000000"), bokTax},
        {"ZUS account with PL, any name", AdviceOperation("-1600.00", "składki", "Jan", "PL83600000020260017032010000"), bokZus},
        {"ZUS by name", AdviceOperation("-1600.00", "składki", "Zakład Ubezpieczeń Społecznych"), bokZus},
        {"tax office by name", AdviceOperation("-300.00", "PIT", "URZĄD SKARBOWY W Łodzi"), bokTax},
        {"tax office without Polish letters", AdviceOperation("-300.00", "PIT", "urzad skarbowy warszawa"), bokTax},
        {"tax transfer title", AdviceOperation("-300.00", "/TI/N5260250995/OKR/24M03/SFP/VAT-7/"), bokTax},
        {"tax transfer title in lower case", AdviceOperation("-300.00", "zapłata /okr/24m03/sfp/vat-7/"), bokTax},
        {"a tax symbol with a long s", AdviceOperation("-300.00", "/OKR/24M03/ſfp/VAT-7/"), bokTax},
        {"a tax symbol without its slashes is no tax", AdviceOperation("-300.00", "FV/SFP 7"), bokExpense},
        {"income from an own account", AdviceOperation("500.00", "przelew", "Firma", "11102010260000040201234567"), bokOwnTransfer},
        {"owner by name in any order", AdviceOperation("-500.00", "przelew", "KOWALSKI JAN ul. Polna"), bokOwner},
        {"owner name only inside a word", AdviceOperation("-500.00", "przelew", "Janusz Kowalski"), bokExpense},
        {"owner by title", AdviceOperation("1000.00", "Wpłata własna na rachunek"), bokOwner},
        {"bank fee", AdviceOperation("-9.00", "Opłata za prowadzenie rachunku"), bokBankFee},
        {"commission", AdviceOperation("-1.50", "PROWIZJA od przelewu"), bokBankFee},
        {"a fee is never an income", AdviceOperation("9.00", "opłata za prowadzenie"), bokIncome},
        {"other expense", AdviceOperation("-99.00", "FV/1/2024"), bokExpense},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyOperation(c.Operation, context), c.Kind) << c.Name;
    // The second argument lists the owner names. A lone surname would claim every namesake, so a
    // name needs at least two words, and a one-letter word disqualifies it even when the text
    // contains that letter as a word.
    EXPECT_FALSE(MatchesOwnerName(QStringLiteral("Jan Kowalski"), {QStringLiteral("Kowalski")})) << "one word never matches";
    EXPECT_FALSE(MatchesOwnerName(QStringLiteral("Jan K Kowalski"), {QStringLiteral("Jan K")})) << "a one-letter word never matches";
}

// Names and titles are compared folded: ASCII blank runs become one space, other blanks stay inside the
// text and go only at its ends, Polish letters lose their marks.
TEST(BankOperationAdvice, TextsAreFoldedForComparing)
{
    // Collapsing touches blanks alone and keeps case and marks; normalising also lowers the case
    // and strips the Polish marks. Other accents stay, so MÜLLER becomes müller and not muller. A
    // no-break space between two words survives both.
    const struct {
        const char* Text;
        const char* Collapsed;
        const char* Normalised;
    } cases[] = {
        {"", "", ""},
        {"  Jan \t\tKowalski\r\n", "Jan Kowalski", "jan kowalski"},
        {"a\v\fb", "a b", "a b"},
        {"ZAKŁAD  Ubezpieczeń\tSpołecznych", "ZAKŁAD Ubezpieczeń Społecznych", "zaklad ubezpieczen spolecznych"},
        {"\u00a0Urząd\u00a0Skarbowy \u00a0", "Urząd\u00a0Skarbowy", "urzad\u00a0skarbowy"},
        {" ŻÓŁĆ\tŚWIĘTA  Łódź ", "ŻÓŁĆ ŚWIĘTA Łódź", "zolc swieta lodz"},
        {"MÜLLER  Éclair GmbH ", "MÜLLER Éclair GmbH", "müller éclair gmbh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollapseSpaces(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Collapsed)) << c.Text;
        EXPECT_EQ(NormalizeBankText(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Normalised)) << c.Text;
    }
}

TEST(BankOperationAdvice, TaxAndZusPeriodsAreReadFromTheTitle)
{
    // The part after OKR is a two-digit year, a period letter and a number: 24M03 is March 2024,
    // 24K02 the second quarter, 24P01 the first half-year, and 24R the whole year. Without OKR the
    // symbol stands alone, and without SFP the result is empty.
    const struct {
        const char* Title;
        const char* Text;
    } taxes[] = {
        {"/TI/N5260250995/OKR/24M03/SFP/VAT-7/", "VAT-7 za 03.2024"},
        {"/tI/N5260250995/okr/24K02/sfp/VAT-7K/", "VAT-7K za 2. kwartał 2024"},
        {"/OKR/24R/SFP/CIT-8/", "CIT-8 za 2024"},
        {"/OKR/24P01/SFP/PIT-36/", "PIT-36 za 1. półrocze 2024"},
        {"/SFP/VAT-7/", "VAT-7"},
        {"zapłata VAT-7 za marzec", ""},
    };
    for (const auto& c : taxes)
        EXPECT_EQ(TaxTransferText(QString::fromUtf8(c.Title)), QString::fromUtf8(c.Text)) << c.Title;

    // When the title names no month, the function returns false and gives the month before the
    // operation: 15 April 2024 yields 3 and 2024. The seven digits of 2024031 are not read as
    // 202403 with a digit left over.
    const struct {
        const char* Title;
        bool Named;
        int Year, Month;
    } periods[] = {
        {"składki 202403", true, 2024, 3}, {"ZUS 3/2024", true, 2024, 3}, {"ZUS za 03.2024", true, 2024, 3},
        {"ZUS 2024031", false, 2024, 3},   {"składki ZUS", false, 2024, 3},
    };
    for (const auto& c : periods) {
        int year = 0, month = 0;
        EXPECT_EQ(ZusPeriodOf(QString::fromUtf8(c.Title), StatementDay(2024, 4, 15), year, month), c.Named) << c.Title;
        // One number stands for both values, here 202403, so a wrong year and a wrong month both
        // fail the check.
        EXPECT_EQ(year * 100 + month, c.Year * 100 + c.Month) << c.Title;
    }
}

TEST(BankOperationAdvice, AKnownRecordIsProposedToOneOperationWithinFiveDays)
{
    TBankAdviceContext context;
    context.Known = {Known("-250.00", StatementDay(2024, 4, 14), 1)};
    // One flag for each known record, by index. It may start empty, as the search brings it to the
    // length of the list.
    std::vector<bool> used;
    const TBankMatch none;
    // The first advised takes the record though the second is nearer.
    const TBankOperationAdvice first =
        AdviseOperation(AdviceOperation("-250.00", "FZ/1", "Dostawca", "", StatementDay(2024, 4, 18)), QString(), none, false, context, used);
    const TBankOperationAdvice second =
        AdviseOperation(AdviceOperation("-250.00", "FZ/1", "Dostawca", "", StatementDay(2024, 4, 14)), QString(), none, false, context, used);
    EXPECT_EQ(first.Actions, (TBankActionKinds{bakLink, bakSkip}));
    EXPECT_EQ(first.Text(context.Known), QStringLiteral("W programie: Zapłata faktury zakupu FZ/1"));
    // The record lies on the very day of this operation, yet the first call has flagged it as
    // used. With no record and no match left, the operation counts as outside the program.
    EXPECT_FALSE(second.HasAction(bakLink));
    EXPECT_TRUE(second.OutsideProgram());

    // Seen from 15 April the records are 3, 1 and 6 days away, so the one at index 1 wins. The
    // currency given in lower case does not prevent the match.
    context.Known = {Known("-250.00", StatementDay(2024, 4, 12), 1), Known("-250.00", StatementDay(2024, 4, 16), 2),
                     Known("-250.00", StatementDay(2024, 4, 21), 3)};
    // The flags belong to one list of records. Left from the list before, index 0 would still be
    // set and the result would read true, true, false.
    used.clear();
    EXPECT_EQ(FindKnownRecord(AdviceOperation("-250.00", "", "", "", StatementDay(2024, 4, 15)), QStringLiteral("pln"), context.Known, used), 1);
    EXPECT_EQ(used, (std::vector<bool>{false, true, false}));
    context.Known = {Known("-250.00", StatementDay(2024, 4, 21), 3)};
    used.clear();
    EXPECT_EQ(FindKnownRecord(AdviceOperation("-250.00", "", "", "", StatementDay(2024, 4, 15)), QString(), context.Known, used), -1)
        << "6 days away";
    // Day and amount equal those of the record, which is still free because the search above found
    // nothing. The reversal flag alone keeps it from being linked and leaves skipping as the one
    // action.
    TBankOperation reversal = AdviceOperation("-250.00", "", "", "", StatementDay(2024, 4, 21));
    reversal.Reversal = true;
    const TBankOperationAdvice storno = AdviseOperation(reversal, QString(), none, true, context, used);
    EXPECT_EQ(storno.KnownIndex, -1);
    EXPECT_EQ(storno.Actions, (TBankActionKinds{bakSkip}));
}

TEST(BankOperationAdvice, ActionsFollowTheCategoryAndTheMatch)
{
    TBankAdviceContext context;
    // The ledger and ZUS stay switched off for the table, so the fee and ZUS cases show what is
    // offered without them.
    context.CanAddPurchase = true;
    std::vector<bool> used;
    TBankMatch medium;
    medium.Level = bmlMedium;
    medium.DocumentIndex = 0;
    // Even a weak match changes the order for an expense: settling moves ahead of adding a
    // purchase. The order matters because the text shown is that of the first action.
    TBankMatch possible;
    possible.Level = bmlWeak;
    possible.DocumentIndex = 0;
    const struct {
        const char* Name;
        TBankOperation Operation;
        TBankMatch Match;
        TBankActionKinds Actions;
        const char* Text;
    } cases[] = {
        {"income with a medium match", AdviceOperation("100.00", "FV/1"), medium, {bakSettleInvoice, bakSkip}, "Rozlicz z fakturą"},
        {"expense without a match", AdviceOperation("-100.00", "FV/1"), {}, {bakAddPurchase, bakSettleInvoice, bakSkip}, "Dodaj fakturę zakupu"},
        {"expense with a possible match", AdviceOperation("-100.00", "FV/1"), possible, {bakSettleInvoice, bakAddPurchase, bakSkip},
         "Rozlicz z fakturą"},
        {"tax", AdviceOperation("-100.00", "/OKR/24M03/SFP/VAT-7/"), {}, {bakSkipTax, bakSkip}, "Pomiń - zapłata podatku (VAT-7 za 03.2024)"},
        {"bank fee without a ledger", AdviceOperation("-5.00", "Opłata miesięczna"), {}, {bakSettleInvoice, bakSkip}, "Rozlicz z fakturą"},
        {"ZUS without a ZUS link", AdviceOperation("-900.00", "ZUS 202403", "ZUS"), {}, {bakSkip}, "Pomiń (bez dokumentu)"},
    };
    for (const auto& c : cases) {
        const TBankOperationAdvice a = AdviseOperation(c.Operation, QString(), c.Match, true, context, used);
        EXPECT_EQ(a.Actions, c.Actions) << c.Name;
        EXPECT_EQ(a.Text({}), QString::fromUtf8(c.Text)) << c.Name;
    }
    // The same kinds of operation as in the last two cases now get a recording action as their
    // first proposal. The month in the ZUS text, 03.2024, comes from 202403 in the title.
    context.CanLedger = context.CanZus = true;
    const TBankOperationAdvice fee = AdviseOperation(AdviceOperation("-5.00", "Opłata miesięczna"), QString(), {}, false, context, used);
    EXPECT_EQ(fee.Text({}), QStringLiteral("Zapisz koszt w KPiR (opłata bankowa)"));
    const TBankOperationAdvice zus = AdviseOperation(AdviceOperation("-900.00", "ZUS 202403", "ZUS"), QString(), {}, false, context, used);
    EXPECT_EQ(zus.Text({}), QStringLiteral("Zapisz zapłatę składek ZUS za 03.2024"));
    // Skipping a tax states its reason and may be done for many operations at once; the plain skip
    // gives none and is left out of bulk runs.
    EXPECT_TRUE(IsBulkAction(bakSkipTax));
    EXPECT_FALSE(IsBulkAction(bakSkip));
    EXPECT_EQ(SkipReasonText(bakSkipOwner), QStringLiteral("Wpłata / wypłata właściciela (poza KPiR)"));
}
