/*
 * Checks how bank operations are matched with open invoices, from the text look-ups up to single
 * operations, batches and KSeF collective identifiers. Two builders make a plain sale and a plain
 * income, and the tests then change the field that matters to them. Expected documents are
 * positions in the list passed in, so the order of those lists is part of the test. Reasons are
 * mostly compared as whole Polish texts, so a change of wording fails here as well. A provider
 * that counts its calls shows when an identifier is asked for and when the answer is remembered.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankMatch.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// The part after the last dash goes with what stands before it: the second identifier in this file
// gets its ending from CollectiveIdChecksum. Change the two together.
const QString kCollectiveId = QStringLiteral("5265877635-IZ202509-0123456789AB-E4");

// Amounts are written as text with a dot, so no binary fraction comes in between.
Currency Pln(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The currency stays unset, which the matcher treats as PLN. Id is 1 unless a test changes it;
// results are checked by position, so repeated ids do not blur them.
TBankDocument SaleDoc(const char* ANumber, const char* AOutstanding, const QString& ATaxId = QString(), const QString& AKsef = QString(),
                      TDateTime AIssue = StatementDay(2025, 3, 1))
{
    TBankDocument d;
    d.Kind = bdkSale;
    d.Id = 1;
    // Read as UTF-8 because some numbers below hold Polish and German letters; amounts are plain
    // digits, for which Latin-1 is enough.
    d.Number = QString::fromUtf8(ANumber);
    d.KsefNumber = AKsef;
    d.PartyName = QStringLiteral("Nabywca");
    d.PartyTaxId = ATaxId;
    d.Outstanding = Pln(AOutstanding);
    d.IssueDate = AIssue;
    return d;
}

// A negative AAmount turns the operation into an expense, so this builder serves both directions.
TBankOperation Income(const char* AAmount, const QString& ATitle)
{
    TBankOperation op;
    op.ValueDate = op.BookingDate = StatementDay(2025, 3, 10);
    op.Amount = Pln(AAmount);
    op.Title = ATitle;
    // Differs from the PartyName that SaleDoc sets, so a match in these tests cannot come from
    // equal names.
    op.CounterpartyName = QStringLiteral("Kupujący sp. z o.o.");
    return op;
}

// Answers collective identifiers from a table, or fails every call; counts the calls.
class TCountingCollectiveIds : public IKsefCollectiveIdProvider {
public:
    QHash<QString, QStringList> Answers;
    bool Fail = false;
    int Calls = 0;

    // The interface demands this method, but matching goes through InvoicesOf, so an empty answer
    // will do.
    QString Generate(const TKsefCollectiveInvoices&) override { return {}; }
    QStringList InvoicesOf(const QString& AIdentifier) override
    {
        // Counted before the throw, so a failed call counts too; the test of the failing provider
        // relies on it.
        ++Calls;
        if (Fail)
            throw EKsefCollectiveIdError(QString());
        // An identifier missing from the table gives an empty list, which the look-up reports as
        // unknown to KSeF.
        return Answers.value(AIdentifier);
    }
};

} // namespace

TEST(BankMatchTexts, NumbersTaxIdsAndAccountsAreFoundWhole)
{
    // Blanks at the ends and around the slash go, a run of blanks shrinks to one, and letters
    // become capitals; the single blank between FV and 12 stays.
    EXPECT_EQ(NormalizeDocumentNumber(QStringLiteral("  fv  12 / 2025 \t a")), QStringLiteral("FV 12/2025 A"));
    // Case and blanks do not matter, even a blank missing after FV, but a letter or digit touching
    // the number spoils it: 12/20251 is not 12/2025. The last two rows are refused although they
    // stand whole in the title.
    const struct {
        const char* Number;
        const char* Title;
        bool Found;
    } numbers[] = {
        {"FV/12/2025", "Zapłata za FV/12/2025", true},
        {"FV/12/2025", "zapłata /fv/12/2025/", true},
        {"FV 12/2025", "fv12 / 2025 dziękujemy", true},
        {"FV/12/2025", "XFV/12/2025", false},
        {"FV/12/2025", "1FV/12/2025", false},
        {"FV/12/2025", "FV/12/20251", false},
        {"12", "faktura 12", false},
        {"ABC", "ABC", false},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(TextContainsDocumentNumber(QString::fromUtf8(c.Number), QString::fromUtf8(c.Title)), c.Found) << c.Number << " in " << c.Title;

    // Dashes and blanks are skipped and a PL prefix is allowed, while one more digit in front
    // makes another number. Seven digits are refused even when both texts are equal.
    const struct {
        const char* TaxId;
        const char* Text;
        bool Found;
    } taxIds[] = {
        {"526-025-02-74", "NIP 5260250274", true},
        {"5260250274", "nip: 526-025 02-74", true},
        {"5260250274", "PL5260250274", true},
        {"5260250274", "15260250274", false},
        {"1234567", "1234567", false},
    };
    for (const auto& c : taxIds)
        EXPECT_EQ(TextContainsTaxId(QString::fromLatin1(c.TaxId), QString::fromLatin1(c.Text)), c.Found) << c.TaxId << " in " << c.Text;

    const QString nrb = QStringLiteral("61109010140000071219812874");
    EXPECT_TRUE(SameBankAccount(NormalizeBankAccount(QStringLiteral("PL 61 1090 1014 0000 0712 1981 2874")), nrb));
    // The last 16 digits are enough to recognise an account, 15 are not. Two empty accounts must
    // differ, or an operation without an account would fit a document without one.
    EXPECT_TRUE(SameBankAccount(nrb, nrb.right(16)));
    EXPECT_FALSE(SameBankAccount(nrb, nrb.right(15)));
    EXPECT_FALSE(SameBankAccount(QString(), QString()));

    // The Polish plural follows the last digit except in the teens: 2 and 22 take "faktury", but
    // 12 and 112 take "faktur".
    const struct {
        int Count;
        const char* Text;
    } counts[] = {{1, "1 faktura"}, {2, "2 faktury"}, {5, "5 faktur"}, {12, "12 faktur"}, {22, "22 faktury"}, {112, "112 faktur"}, {0, "0 faktur"}};
    for (const auto& c : counts)
        EXPECT_EQ(InvoiceCountText(c.Count), QString::fromUtf8(c.Text)) << c.Count;

    Currency rest;
    // 1000 pays 300 and leaves 700, skips the negative amount, pays 400 and leaves 300, which goes
    // towards the 500. The skipped entry keeps its place as zero, so results line up with the
    // input.
    EXPECT_EQ(AllocateOldestFirst(Pln("1000"), {Pln("300"), Pln("-5"), Pln("400"), Pln("500")}, rest),
              (std::vector<Currency>{Pln("300"), Currency(), Pln("400"), Pln("300")}));
    EXPECT_EQ(rest, Currency());
}

TEST(BankMatchSingle, LevelsAndReasons)
{
    TBankDocument other = SaleDoc("FV/2/2025", "900.00");
    other.Id = 2;
    TBankDocument euro = SaleDoc("FV/3/2025", "100.00");
    euro.CurrencyCode = QStringLiteral("eur");
    TBankDocument paid = SaleDoc("FV/4/2025", "0");
    TBankDocument purchase = SaleDoc("FZ/5/2025", "100.00");
    purchase.Kind = bdkPurchase;
    TBankDocument withAccount = SaleDoc("FV/6/2025", "250.00");
    withAccount.Accounts = {QStringLiteral("PL61109010140000071219812874")};
    // The expected indexes below count from here: 0 is the invoice of 1500, 2 the one in EUR, 4
    // the purchase and 5 the one with an account.
    const TBankDocuments docs{SaleDoc("FV/1/2025", "1500.00", QStringLiteral("5260250274")), other, euro, paid, purchase, withAccount};

    // The title names nothing, so besides the amount only the account points to the document. It
    // is written with blanks and without PL, unlike the document's.
    TBankOperation byAccount = Income("250.00", QStringLiteral("przelew"));
    byAccount.CounterpartyAccount = QStringLiteral("61 1090 1014 0000 0712 1981 2874");
    // The title also names a sale of 100, so the expected purchase shows that an expense is kept
    // away from sales. Its -100 is compared with the purchase's positive 100.
    TBankOperation expense = Income("-100.00", QStringLiteral("FV/3/2025 FZ/5/2025"));
    // Number and amount alone would make a strong match; the flag by itself has to prevent it.
    TBankOperation reversal = Income("1500.00", QStringLiteral("FV/1/2025"));
    reversal.Reversal = true;
    // The number with an equal amount is strong. A part payment, 1000 of 1500, or a tax id or
    // account in place of the number, gives medium; 2000 against 1500 drops to weak even with the
    // number.
    const struct {
        const char* Name;
        TBankOperation Operation;
        TBankMatchLevel Level;
        int Index;
        const char* Reason;
    } cases[] = {
        {"number and amount", Income("1500.00", QStringLiteral("Zapłata FV/1/2025")), bmlStrong, 0,
         "numer faktury w tytule, kwota równa należności"},
        {"number, part of it", Income("1000.00", QStringLiteral("FV/1/2025 cz. 1")), bmlMedium, 0,
         "numer faktury w tytule, zapłata częściowa (należność 1 500,00)"},
        {"tax id and amount", Income("1500.00", QStringLiteral("NIP 526-025-02-74")), bmlMedium, 0,
         "NIP kontrahenta, kwota równa należności"},
        {"account and amount", byAccount, bmlMedium, 5, "rachunek kontrahenta z kartoteki, kwota równa należności"},
        {"more than due", Income("2000.00", QStringLiteral("FV/1/2025")), bmlWeak, 0,
         "numer faktury w tytule, kwota większa niż należność (1 500,00)"},
        {"an expense pays purchases only", expense, bmlStrong, 4, "numer faktury w tytule, kwota równa należności"},
        {"a reversal pays nothing", reversal, bmlNone, -1, ""},
        {"an amount of zero pays nothing", Income("0", QStringLiteral("FV/1/2025")), bmlNone, -1, ""},
    };
    for (const auto& c : cases) {
        const TBankMatch m = MatchOperation(c.Operation, QString(), docs);
        EXPECT_EQ(m.Level, c.Level) << c.Name;
        EXPECT_EQ(m.DocumentIndex, c.Index) << c.Name;
        EXPECT_EQ(m.Reason, QString::fromUtf8(c.Reason)) << c.Name;
    }
    // The code is given with a blank and the document holds "eur", so currencies are compared
    // trimmed.
    EXPECT_EQ(MatchOperation(Income("100.00", QStringLiteral("FV/3/2025")), QStringLiteral(" eur"), docs).DocumentIndex, 2);
    // The title names the paid invoice, and the two other documents of 100 are barred by currency
    // and by kind, so not even the amount leaves a candidate.
    EXPECT_EQ(MatchOperation(Income("100.00", QStringLiteral("FV/4/2025")), QString(), docs).Level, bmlNone)
        << "a document with nothing outstanding, one in EUR and a purchase are never matched to a PLN income";

    // Numbers of several lengths anywhere in the title: at its start, inside and at its end.
    const TBankDocuments lengths{SaleDoc("FV/77/2025", "10.00"), SaleDoc("A/1", "20.00"), SaleDoc("KOR/12345/2025", "30.00")};
    // A title, the operation's amount and the document it must match (-1: none).
    struct TTitleCase {
        const char* Title;
        const char* Amount;
        int Index;
    };
    // Where a title names two documents the amount decides: 20.00 picks A/1 although FV/77/2025 is
    // there too. In the last row the numbers run into each other, so neither stands whole, and
    // 99.00 fits no document by amount.
    const TTitleCase placed[] = {{"A/1 FV/77/2025", "20.00", 1}, {"zwrot A/1 oraz KOR/12345/2025", "30.00", 2}, {"FV/77/2025, A/1", "10.00", 0},
                  {"za KOR/12345/2025 i FV/77/2025 razem", "10.00", 0}, {"KOR/12345/2025A/1", "99.00", -1}};
    for (const auto& c : placed) {
        const TBankMatch m = MatchOperation(Income(c.Amount, QString::fromUtf8(c.Title)), QString(), lengths);
        EXPECT_EQ(m.DocumentIndex, c.Index) << c.Title;
        if (c.Index >= 0) {
            EXPECT_EQ(m.Level, bmlStrong) << c.Title;
        }
    }

    // Titles and numbers in any case, with Polish letters, other letters and other blanks, are compared in
    // one upper case with their blanks collapsed.
    const TBankDocuments cased{SaleDoc("zaż/5/2025", "40.00"), SaleDoc("Ünal 3", "50.00"), SaleDoc("FV/77/2025", "60.00")};
    // Covers a no-break space, a tab and a line break inside the number. The last row has a digit
    // too many, and its 41.00 equals no outstanding amount, so it cannot match by amount either.
    const TTitleCase texts[] = {{"zwrot ZAŻ/5/2025", "40.00", 0},     {"Müller zaż/5/2025", "40.00", 0}, {"za\u00a0zaŻ/5/2025", "40.00", 0},
                 {"ünal  3 dziękujemy", "50.00", 1}, {"ÜNAL\t3", "50.00", 1},          {"fv/77 /\n2025", "60.00", 2},
                 {"ZAŻ/5/20250", "41.00", -1}};
    for (const auto& c : texts) {
        const TBankMatch m = MatchOperation(Income(c.Amount, QString::fromUtf8(c.Title)), QString(), cased);
        EXPECT_EQ(m.DocumentIndex, c.Index) << c.Title;
        EXPECT_EQ(m.Level, c.Index >= 0 ? bmlStrong : bmlNone) << c.Title;
    }
}

TEST(BankMatchSingle, SeveralEqualCandidatesLowerTheMatch)
{
    TBankDocument a = SaleDoc("FV/1/2025", "250.00", QStringLiteral("5260250274"));
    TBankDocument b = SaleDoc("FV/2/2025", "250.00", QStringLiteral("5260250274"));
    // Two documents of 250 and no other sign: none is chosen, yet the reason still says how many
    // fit.
    const TBankMatch amountOnly = MatchOperation(Income("250.00", QStringLiteral("przelew")), QString(), {a, b});
    EXPECT_EQ(amountOnly.Level, bmlNone);
    EXPECT_EQ(amountOnly.DocumentIndex, -1);
    EXPECT_EQ(amountOnly.Reason, QStringLiteral("kwota pasuje do kilku dokumentów (2) - wskaż fakturę"));

    // Tax id and amount would give medium; the second document that fits equally well lowers it to
    // weak. The first in the list is the one proposed.
    const TBankMatch sameBuyer = MatchOperation(Income("250.00", QStringLiteral("NIP 5260250274")), QString(), {a, b});
    EXPECT_EQ(sameBuyer.Level, bmlWeak);
    EXPECT_EQ(sameBuyer.DocumentIndex, 0);
    EXPECT_EQ(sameBuyer.Reason, QStringLiteral("NIP kontrahenta, kwota równa należności; pasuje też do innych dokumentów (1)"));

    // Without tax ids the numbers are the only sign left besides the amount, so the next check
    // shows strong lowered to medium.
    a.PartyTaxId = b.PartyTaxId = QString();
    const TBankMatch bothNumbers = MatchOperation(Income("250.00", QStringLiteral("FV/1/2025 FV/2/2025")), QString(), {a, b});
    EXPECT_EQ(bothNumbers.Level, bmlMedium);
    EXPECT_EQ(bothNumbers.Reason, QStringLiteral("numer faktury w tytule, kwota równa należności; pasuje też do innych dokumentów (1)"));

    // A number that stands in the title only as part of a longer one counts as no number: its document is
    // one more of the amount, as one that the title does not name.
    const TBankDocuments parts{SaleDoc("A/12", "250.00"), SaleDoc("B/7", "250.00")};
    // A/12 is inside A/123 and XA/12 but does not count there, which leaves two documents of 250.
    // In the last row it must not count as a rival either, or B/7 would fall from strong to
    // medium.
    const struct {
        const char* Title;
        TBankMatchLevel Level;
        int Index;
        const char* Reason;
    } inside[] = {{"za A/123", bmlNone, -1, "kwota pasuje do kilku dokumentów (2) - wskaż fakturę"},
                  {"za XA/12", bmlNone, -1, "kwota pasuje do kilku dokumentów (2) - wskaż fakturę"},
                  {"za A/12", bmlStrong, 0, "numer faktury w tytule, kwota równa należności"},
                  {"za A/123 i B/7", bmlStrong, 1, "numer faktury w tytule, kwota równa należności"}};
    for (const auto& c : inside) {
        const TBankMatch m = MatchOperation(Income("250.00", QString::fromUtf8(c.Title)), QString(), parts);
        EXPECT_EQ(m.Level, c.Level) << c.Title;
        EXPECT_EQ(m.DocumentIndex, c.Index) << c.Title;
        EXPECT_EQ(m.Reason, QString::fromUtf8(c.Reason)) << c.Title;
    }

    TBankOperation split = Income("250.00", QStringLiteral("przelew"));
    // The number stands in the split payment field alone, in small letters, and the reason has to
    // name that field and not the title.
    split.SplitInvoice = QStringLiteral("fv/2/2025");
    EXPECT_EQ(MatchOperation(split, QString(), {a, b}).Reason, QStringLiteral("numer faktury w komunikacie MPP, kwota równa należności"));
}

TEST(BankMatchBatch, AStrongMatchUsesTheInvoiceUpForTheNextOperations)
{
    const TBankDocuments docs{SaleDoc("FV/1/2025", "500.00")};
    // An empty currency list is accepted for two operations. The first takes the whole 500, so the
    // second finds nothing outstanding and gets no match. The null look-up leaves collective
    // identifiers out.
    const TBankMatches m = MatchOperations({Income("500.00", QStringLiteral("FV/1/2025")), Income("500.00", QStringLiteral("FV/1/2025"))}, {},
                                           docs, nullptr);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].Level, bmlStrong);
    EXPECT_EQ(m[1].Level, bmlNone);
    EXPECT_EQ(docs[0].Outstanding, Pln("500.00")) << "the caller's documents stay as they were";
}

TEST(BankMatchCollective, InvoicesOfTheIdentifierArePaidOldestFirst)
{
    auto ids = std::make_shared<TCountingCollectiveIds>();
    // " ksef-a " and "KSEF-A" are one invoice once trimmed and capitalised, so four entries make
    // three invoices. KSEF-C has no document, hence "2 z 3".
    ids->Answers.insert(kCollectiveId, {QStringLiteral(" ksef-a "), QStringLiteral("KSEF-B"), QStringLiteral("KSEF-C"), QStringLiteral("KSEF-A")});
    TBankCollectiveLookup lookup(ids);
    // The invoice listed second was issued first, on 1 March against 5 March, so paying the oldest
    // first must turn the order round to 1, 0.
    const TBankDocuments docs{SaleDoc("FV/1/2025", "300.00", {}, QStringLiteral("KSEF-A"), StatementDay(2025, 3, 5)),
                              SaleDoc("FV/2/2025", "500.00", {}, QStringLiteral("ksef-b"), StatementDay(2025, 3, 1))};
    const QString title = QStringLiteral("zapłata ") + kCollectiveId.toLower() + QStringLiteral(" oraz ") + kCollectiveId;
    QString note;
    const TBankMatch all = MatchCollective(Income("800.00", title), QString(), docs, &lookup, note);
    // 800 equals 500 + 300, but one of the three invoices is not among the documents, and that
    // keeps the match from being strong.
    EXPECT_EQ(all.Level, bmlMedium);
    EXPECT_EQ(all.Reason, QStringLiteral("identyfikator zbiorczy KSeF (3 faktury), w programie 2 z 3, kwota równa sumie należności"));
    EXPECT_EQ(all.DocumentIndexes, (std::vector<int>{1, 0}));
    EXPECT_EQ(all.Amounts, (std::vector<Currency>{Pln("500.00"), Pln("300.00")}));
    EXPECT_EQ(all.DocumentIndex, 1);
    EXPECT_EQ(all.CollectiveId, kCollectiveId);
    EXPECT_EQ(BankMatchText(all, docs), QStringLiteral("2 faktury: FV/2/2025, FV/1/2025 (identyfikator zbiorczy)"));

    // 600 covers the older 500 in full and leaves 100 for the invoice of 300.
    const TBankMatch part = MatchCollective(Income("600.00", title), QString(), docs, &lookup, note);
    EXPECT_EQ(part.Level, bmlWeak);
    EXPECT_EQ(part.Amounts, (std::vector<Currency>{Pln("500.00"), Pln("100.00")}));
    EXPECT_TRUE(part.Reason.endsWith(QStringLiteral("zapłata częściowa (suma należności 800,00) - od najstarszej faktury")));
    EXPECT_EQ(ids->Calls, 1) << "the identifier found twice and in two matches is asked once";

    // Complete and equal: strong, and it beats an equally strong single match.
    ids->Answers.insert(kCollectiveId, {QStringLiteral("KSEF-A")});
    TBankCollectiveLookup fresh(ids);
    // Number and amount make the single match strong too, so this shows which of two strong
    // matches is preferred.
    const TBankMatch best = BestOperationMatch(Income("300.00", QStringLiteral("FV/1/2025 ") + kCollectiveId), QString(), docs, &fresh);
    EXPECT_TRUE(IsCollectiveMatch(best));
    EXPECT_EQ(best.Level, bmlStrong);
}

TEST(BankMatchCollective, AFailingProviderIsAskedOncePerPassAndLeavesTheSingleMatch)
{
    auto ids = std::make_shared<TCountingCollectiveIds>();
    ids->Fail = true;
    TBankCollectiveLookup lookup(ids);
    // A second, different identifier: one call in all then proves that the failure stops the whole
    // pass and not just repeats of the same question.
    const QString other = QStringLiteral("7251801126-IZ202601-00000000000A-") + CollectiveIdChecksum(QStringLiteral("7251801126-IZ202601-00000000000A"));
    const TBankDocuments docs{SaleDoc("FV/1/2025", "300.00")};
    // The first operation keeps its strong match by number and has the failure added to its
    // reason; the second fits nothing, so the failure is all its reason says.
    const TBankMatches m = MatchOperations(
        {Income("300.00", QStringLiteral("FV/1/2025 ") + kCollectiveId), Income("50.00", QStringLiteral("zapłata ") + other)}, {}, docs, &lookup);
    EXPECT_EQ(ids->Calls, 1);
    EXPECT_EQ(lookup.Error(), QStringLiteral("brak połączenia z KSeF"));
    EXPECT_EQ(m[0].Level, bmlStrong);
    EXPECT_EQ(m[0].Reason, QStringLiteral("numer faktury w tytule, kwota równa należności; identyfikator zbiorczy KSeF - brak połączenia z KSeF"));
    EXPECT_EQ(m[1].Reason, QStringLiteral("identyfikator zbiorczy KSeF - brak połączenia z KSeF"));

    // The next pass asks again; an identifier KSeF does not know is remembered only within its pass.
    ids->Fail = false;
    // MatchOperations starts a pass of its own, so the earlier failure is forgotten. Both
    // operations carry the same identifier and cost one call, from 1 to 2.
    MatchOperations({Income("50.00", other), Income("50.00", other)}, {}, docs, &lookup);
    EXPECT_EQ(ids->Calls, 2);
    QString note;
    // MatchCollective starts no pass: the answer comes from memory and the count stays at 2.
    MatchCollective(Income("50.00", other), QString(), docs, &lookup, note);
    EXPECT_EQ(note, QStringLiteral("identyfikator zbiorczy KSeF nieznany w KSeF"));
    EXPECT_EQ(ids->Calls, 2);
    // Drops what was remembered, the unknown identifier included, so the same question reaches the
    // provider again.
    lookup.NewPass();
    MatchCollective(Income("50.00", other), QString(), docs, &lookup, note);
    EXPECT_EQ(ids->Calls, 3);
}
