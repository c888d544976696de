/*
 * Checks the balance confirmation letter that is built from a list of open settlement items for
 * one counterparty. Small helpers make the items, the company and the document; the tests then
 * read the title, rows, totals and notes of the first printed section. The balance is kept per
 * currency, as receivables minus payables. A separate test covers how the items of one
 * counterparty are picked out of a mixed list.
 */
#include "finance/settlements/uBalanceConfirmation.h"

#include "db/uCompany.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The number is made from the amount, so "1000.00" becomes FV/1000.00 and items with different
// amounts can be told apart. A surplus has no due date and is passed with a negative amount.
TSettlementItem BcItem(TSettlementSide ASide, const char* AOutstanding, const char* ACurrency = "PLN", bool ASurplus = false)
{
    TSettlementItem i;
    i.Side = ASide;
    i.Number = QStringLiteral("FV/%1").arg(QString::fromLatin1(AOutstanding));
    i.Counterparty = QStringLiteral("Alfa");
    i.TaxId = QStringLiteral("526-025-02-74");
    i.IssueDate = EncodeDate(2025, 3, 1);
    i.DueDate = ASurplus ? 0 : EncodeDate(2025, 3, 15);
    i.Outstanding = Currency::FromString(QString::fromLatin1(AOutstanding));
    i.Gross = i.Outstanding;
    i.CurrencyCode = QString::fromLatin1(ACurrency);
    i.Surplus = ASurplus;
    return i;
}

TCompany BcCompany()
{
    TCompany c;
    c.ShortName = QStringLiteral("Beta");
    c.Nip = QStringLiteral("7680002466");
    c.AddressLine1 = QStringLiteral("ul. Krótka 2");
    c.AddressLine2 = QStringLiteral("00-001 Warszawa");
    return c;
}

// Counterparty, tax number and day are fixed; only the items, the bank account and the letter
// number vary. The last two may be empty.
TPrintDocument BcDocument(const TSettlementItems& AItems, const QString& AAccount = {}, const QString& ANumber = {})
{
    return BalanceConfirmationDocument(AItems, BcCompany(), QStringLiteral("Alfa"), QStringLiteral("526-025-02-74"), EncodeDate(2025, 3, 31),
                                       AAccount, ANumber);
}

constexpr TSettlementSide BcIn = TSettlementSide::ssReceivable;
constexpr TSettlementSide BcOut = TSettlementSide::ssPayable;

} // namespace

TEST(BalanceConfirmation, BalancePerCurrencyWithItsDirection)
{
    struct Case {
        TSettlementItems Items;
        QStringList Totals;
        QString Lines;
    };
    // The total row keeps the sign, the sentence does not: 1000 - 1200 is printed as -200,00 in
    // the row and as 200,00 in the counterparty's favour in the text. A balance of zero gets its
    // own wording.
    const Case cases[] = {
        {{BcItem(BcIn, "1000.00"), BcItem(BcOut, "200.00")},
         {QStringLiteral("Saldo PLN||||należności 1 000,00|zobowiązania 200,00|800,00")},
         QStringLiteral("Saldo w PLN: 800,00 (na naszą korzyść).\r\n")},
        {{BcItem(BcIn, "1000.00"), BcItem(BcOut, "1200.00")},
         {QStringLiteral("Saldo PLN||||należności 1 000,00|zobowiązania 1 200,00|-200,00")},
         QStringLiteral("Saldo w PLN: 200,00 (na Państwa korzyść).\r\n")},
        {{BcItem(BcIn, "300.00"), BcItem(BcOut, "300.00")}, {QStringLiteral("Saldo PLN||||należności 300,00|zobowiązania 300,00|0,00")},
         QStringLiteral("Saldo w PLN: 0,00 (zerowe).\r\n")},
        {{BcItem(BcIn, "100.00"), BcItem(BcOut, "50.00", "EUR")},
         {QStringLiteral("Saldo EUR||||należności 0,00|zobowiązania 50,00|-50,00"),
          QStringLiteral("Saldo PLN||||należności 100,00|zobowiązania 0,00|100,00")},
         QStringLiteral("Saldo w EUR: 50,00 (na Państwa korzyść).\r\nSaldo w PLN: 100,00 (na naszą korzyść).\r\n")},
    };
    // The last case lists PLN first but expects EUR first, so the order of currencies does not
    // follow the order of items. A currency with only one side still prints 0,00 for the other.
    for (const Case& c : cases) {
        const TPrintDocument doc = BcDocument(c.Items);
        ASSERT_TRUE(doc.Validate().isEmpty());
        const TPrintSection& s = doc.Sections[0];
        // The caption, three empty cells, the two sums and the balance.
        QStringList totals;
        for (const TPrintRow& r : s.Totals)
            totals << r.Cells.join(QLatin1Char('|'));
        EXPECT_EQ(totals, c.Totals);
        // The balance lines open the notes, one per currency and each ended by a line break,
        // directly before the sentence about the books.
        EXPECT_TRUE(s.Notes.startsWith(c.Lines + QStringLiteral("Według naszych ksiąg na dzień 2025.03.31 powyższe faktury nie zostały")))
            << s.Notes.toStdString();
    }
}

TEST(BalanceConfirmation, LetterParts)
{
    // With no items there is no letter: the builder throws and names the counterparty and the day.
    EXPECT_EQ(MessageOf<EBalanceConfirmationError>([] { BcDocument({}); }), QStringLiteral("Alfa nie ma nierozliczonych faktur na dzień 2025.03.31."));
    const TPrintDocument plain = BcDocument({BcItem(BcIn, "10.00")});
    EXPECT_EQ(plain.Title, QStringLiteral("Potwierdzenie salda"));
    EXPECT_EQ(plain.Subtitle, QStringLiteral("na dzień 2025.03.31"));
    const TPrintSection& p = plain.Sections[0];
    EXPECT_EQ(p.Title, QStringLiteral("Nierozliczone faktury"));
    ASSERT_EQ(p.Pairs.size(), 5);
    EXPECT_EQ(p.Pairs[0].Value, QStringLiteral("Beta"));
    // The two address lines are joined with a space, and the tax number, stored as plain digits,
    // is printed with hyphens.
    EXPECT_EQ(p.Pairs[1].Value, QStringLiteral("ul. Krótka 2 00-001 Warszawa"));
    EXPECT_EQ(p.Pairs[2].Value, QStringLiteral("768-000-24-66"));
    EXPECT_EQ(p.Pairs[4].Value, QStringLiteral("526-025-02-74"));
    // The request for payment appears only when a bank account is given.
    EXPECT_FALSE(p.Notes.contains(QStringLiteral("Wpłaty prosimy")));
    EXPECT_TRUE(p.Notes.endsWith(QStringLiteral("\r\n") + QString(46, QLatin1Char('.')) + QStringLiteral("\r\ndata, pieczęć i podpis kontrahenta")));
    EXPECT_TRUE(p.Notes.contains(QStringLiteral("\r\n[  ] Nie potwierdzamy salda - przyczyny niezgodności: ") + QString(42, QLatin1Char('.')) + QStringLiteral("\r\n")));

    // The account and the number are passed with surrounding spaces, which must not reach the
    // letter. The surplus counts as a receivable with a minus sign: 100 - 30 = 70.
    const TPrintDocument full =
        BcDocument({BcItem(BcIn, "100.00"), BcItem(BcIn, "-30.00", "PLN", true)}, QStringLiteral(" PL61 1090 "), QStringLiteral(" 7/2025 "));
    EXPECT_EQ(full.Title, QStringLiteral("Potwierdzenie salda nr 7/2025"));
    const TPrintSection& f = full.Sections[0];
    EXPECT_EQ(f.Title, QStringLiteral("Nierozliczone faktury i nadpłaty"));
    // Cell 0 of the surplus row carries the word for a surplus instead of the generated number
    // FV/-30.00.
    EXPECT_EQ(f.Rows.At(1).Cells.at(0), QStringLiteral("nadpłata"));
    EXPECT_EQ(f.Rows.At(1).Cells.at(3), QString());
    // Cell 6 is the balance, after the caption, three empty cells and the two sums.
    EXPECT_EQ(f.Totals.At(0).Cells.at(6), QStringLiteral("70,00"));
    EXPECT_TRUE(f.Notes.contains(QStringLiteral("powyższe faktury i nadpłaty (kwoty ujemne) nie zostały rozliczone.")));
    EXPECT_TRUE(f.Notes.contains(QStringLiteral("w ciągu 14 dni. Wpłaty prosimy kierować na rachunek PL61 1090.\r\n")));
}

TEST(BalanceConfirmation, ItemsOfOneCounterparty)
{
    TSettlementItem byTax = BcItem(BcIn, "1");
    TSettlementItem otherTax = BcItem(BcIn, "2");
    otherTax.TaxId = QStringLiteral("7680002466");
    TSettlementItem noTax = BcItem(BcIn, "3");
    noTax.TaxId.clear();
    noTax.Counterparty = QStringLiteral("ALFA");
    TSettlementItem noTaxOther = noTax;
    noTaxOther.Counterparty = QStringLiteral("Alfa ");
    const TSettlementItems all{byTax, otherTax, noTax, noTaxOther};
    // Tax numbers are compared without hyphens and spaces. When one is given the name plays no
    // part, so "x" does no harm.
    EXPECT_EQ(ConfirmationItemsOf(all, QStringLiteral(" 5260250274 "), QStringLiteral("x")).size(), 1);
    // Without a tax number the name decides, regardless of case, and only among items that have no
    // tax number themselves: byTax and otherTax are also called Alfa but stay out.
    const TSettlementItems byName = ConfirmationItemsOf(all, QString(), QStringLiteral("alfa"));
    ASSERT_EQ(byName.size(), 1);
    EXPECT_EQ(byName.first().Number, noTax.Number);
}
