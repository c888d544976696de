// A month of a busy account against a book of many open documents: equal instalments, numbers shared by a
// sale and a purchase, tax ids and accounts of several documents, two currencies, partial payments that
// lower what later operations see, and payments already in the program. What every operation is matched
// with and which record it is linked to is compared with the file the matchers wrote before their look-ups
// were indexed (tests/data/bank_match_book.txt); run with ARDENO_WRITE_MATCH_BOOK=1 to write it again.

#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankMatch.h"
#include "finance/statements/uBankOperationAdvice.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <random>

namespace {

struct TMatchBook {
    TBankDocuments Documents;
    TBankOperations Operations;
    QStringList Currencies;
    TBankKnownRecords Known;
};

QString BookAccount(int AParty)
{
    return QStringLiteral("PL%1").arg(523133144784LL + AParty, 26, 10, QLatin1Char('0'));
}

QString BookTaxId(int AParty) { return QString::number(5260250000LL + AParty); }

TMatchBook BuildMatchBook()
{
    std::mt19937 random(119);
    const auto pick = [&](int ACount) { return static_cast<int>(random() % static_cast<unsigned>(ACount)); };
    const Currency amounts[] = {Currency::FromInt(123), Currency::FromInt(615), Currency::FromString(QStringLiteral("99.99")),
                                Currency::FromInt(1000), Currency::FromInt(250)};
    TMatchBook b;
    for (int i = 0; i < 1500; ++i) {
        TBankDocument d;
        d.Kind = i % 3 == 2 ? bdkPurchase : bdkSale;
        d.Id = i + 1;
        // Purchases share numbers with sales now and then: a title naming one of them names both.
        d.Number = d.Kind == bdkSale ? QStringLiteral("FV/%1/2025").arg(i / 2 + 1) : QStringLiteral("FV/%1/2025").arg(pick(800) + 1);
        if (i % 7 == 0)
            d.KsefNumber = QStringLiteral("5260250274-20250301-%1-A1").arg(i, 12, 16, QLatin1Char('0')).toUpper();
        const int party = pick(40);
        d.PartyName = QStringLiteral("Kontrahent %1").arg(party);
        if (i % 4 != 3)
            d.PartyTaxId = BookTaxId(party);
        if (i % 5 < 2)
            d.Accounts << BookAccount(party);
        d.Outstanding = amounts[pick(5)];
        d.CurrencyCode = i % 11 == 0 ? QStringLiteral("EUR") : QString();
        d.IssueDate = StatementDay(2025, 2, 1) + pick(28);
        b.Documents.push_back(d);
    }
    for (int i = 0; i < 2500; ++i) {
        TBankOperation op;
        op.ValueDate = op.BookingDate = StatementDay(2025, 3, 1) + pick(30);
        const Currency amount = pick(6) == 0 ? Currency::FromInt(61) : amounts[pick(5)];
        const bool expense = pick(3) == 0;
        op.Amount = expense ? -amount : amount;
        const int party = pick(40);
        const int document = pick(1500);
        switch (pick(6)) {
        case 0: op.Title = QStringLiteral("Zapłata za FV/%1/2025").arg(pick(800) + 1); break;
        case 1: op.Title = QStringLiteral("FV %1 2025 i FV/%2/2025").arg(pick(800) + 1).arg(pick(800) + 1); break;
        case 2: op.Title = QStringLiteral("Przelew NIP %1").arg(BookTaxId(party)); break;
        case 3: op.Title = b.Documents[static_cast<size_t>(document)].KsefNumber + QStringLiteral(" zapłata"); break;
        default: op.Title = QStringLiteral("Przelew %1").arg(i); break;
        }
        if (pick(4) == 0)
            op.CounterpartyAccount = BookAccount(party);
        if (pick(10) == 0) {
            op.SplitPayment = true;
            op.SplitInvoice = QStringLiteral("FV/%1/2025").arg(pick(800) + 1);
            op.SplitTaxId = BookTaxId(party);
        }
        if (pick(12) == 0) {
            op.ForeignAmount = expense ? -amounts[pick(5)] : amounts[pick(5)];
            op.ForeignCurrency = QStringLiteral("eur");
        }
        op.Reversal = pick(50) == 0;
        op.CounterpartyName = QStringLiteral("Kontrahent %1").arg(party);
        b.Operations.push_back(op);
        b.Currencies << (pick(9) == 0 ? QStringLiteral("EUR") : QString());
    }
    for (int i = 0; i < 900; ++i) {
        TBankKnownRecord k;
        k.Kind = pick(2) == 0 ? bdkSale : bdkPurchase;
        k.DocumentId = k.PaymentId = i + 1;
        k.Date = StatementDay(2025, 3, 1) + pick(36) - 3;
        const Currency amount = pick(5) == 0 ? Currency::FromInt(61) : amounts[pick(5)];
        k.Amount = k.Kind == bdkPurchase ? -amount : amount;
        k.CurrencyCode = pick(8) == 0 ? QStringLiteral("eur") : (pick(2) == 0 ? QStringLiteral("PLN") : QString());
        k.Caption = QStringLiteral("Zapłata %1").arg(i + 1);
        b.Known.push_back(k);
    }
    return b;
}

// One line per operation: the match (level, document, documents of a collective match, reason) and the
// record it is linked to.
QStringList MatchBookLines(const TMatchBook& ABook)
{
    const TBankMatches matches = MatchOperations(ABook.Operations, ABook.Currencies, ABook.Documents, nullptr);
    const TBankKnownIndex index(ABook.Known);
    std::vector<bool> used;
    QStringList lines;
    for (size_t i = 0; i < ABook.Operations.size(); ++i) {
        const TBankMatch& m = matches[i];
        QStringList indexes;
        for (const int d : m.DocumentIndexes)
            indexes << QString::number(d);
        const int known = FindKnownRecord(ABook.Operations[i], ABook.Currencies[static_cast<qsizetype>(i)], ABook.Known, index, used);
        lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                     .arg(i)
                     .arg(static_cast<int>(m.Level))
                     .arg(m.DocumentIndex)
                     .arg(indexes.join(u','), m.Reason)
                     .arg(known);
    }
    return lines;
}

} // namespace

TEST(BankMatchBook, ManyDocumentsMatchAsBeforeTheLookUpsWereIndexed)
{
    const QStringList lines = MatchBookLines(BuildMatchBook());
    const QString path = StatementSamplePath("bank_match_book.txt");
    if (qEnvironmentVariableIsSet("ARDENO_WRITE_MATCH_BOOK")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(lines.join(u'\n').toUtf8() + '\n');
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), expected.size());
    // The fixture must reach every level and link records, or it guards nothing.
    int levels[4] = {0, 0, 0, 0}, linked = 0, several = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "operation " << i;
        const QStringList f = lines[i].split(u'\t');
        ++levels[f[1].toInt()];
        linked += f[5].toInt() >= 0 ? 1 : 0;
        several += f[4].contains(QStringLiteral("kilku dokumentów")) || f[4].contains(QStringLiteral("pasuje też")) ? 1 : 0;
    }
    EXPECT_GT(levels[static_cast<int>(bmlWeak)], 50);
    EXPECT_GT(levels[static_cast<int>(bmlMedium)], 50);
    EXPECT_GT(levels[static_cast<int>(bmlStrong)], 20);
    EXPECT_GT(linked, 100);
    EXPECT_GT(several, 100);
}
