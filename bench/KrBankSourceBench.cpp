// The ledger's bank-statement source over a month: GetDocuments of N operations (ten statements) against
// M contractors with bank accounts, beside OperationsSince of the same rows alone, the read the source
// cannot avoid. Prints milliseconds of both, per operation, and their ratio.
// Usage: bench_kr_bank_source [operations=50000] [contractors=5000]

#include "bench/BenchBook.h"
#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "finance/statements/uBankStatementRepository.h"
#include "finance/transfers/uTransferRepository.h"
#include "ledger/links/uKrBankSource.h"
#include "platform/data/DbConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A valid 26-digit account number of the contractor: the check digits of a Polish IBAN over its 24 digits.
QString BankBenchAccount(int AIndex)
{
    // Eight fixed digits and the index padded to sixteen make the 24 digits: index 7 ends in
    // 0000000000000007. Equal indexes give equal numbers, which is how an operation later carries
    // the account of a saved contractor.
    const QString bban = QStringLiteral("10100000%1").arg(AIndex, 16, 10, QLatin1Char('0'));
    // The remainder modulo 97 is built digit by digit because the 30-digit number fits no integer
    // type; rest stays below 97, so the sum never exceeds 969. The appended 252100 is PL in IBAN
    // digits (P = 25, L = 21) and 00 in place of the check digits.
    int rest = 0;
    for (const QChar c : bban + QStringLiteral("252100"))
        rest = (rest * 10 + c.digitValue()) % 97;
    // The check value runs from 2 to 98, hence the padding to two digits: a remainder of 95 gives
    // 03.
    return QStringLiteral("%1").arg(98 - rest, 2, 10, QLatin1Char('0')) + bban;
}

const char* const BankBenchTitles[] = {"Zapłata za fakturę FV/%1/2026", "Opłata za prowadzenie rachunku", "Wynagrodzenie za marzec",
                                       "Przelew %1", "Wypłata z bankomatu", "Zwrot zaliczki %1"};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; the lower bound of 1 keeps the later divisions
    // and remainders by both counts defined.
    const int operations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const int contractorCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;
    QTemporaryDir dir;
    RegisterContractorMigrations();
    RegisterTransferMigrations();
    RegisterBankStatementMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, dir.filePath(QStringLiteral("wyciagi.db")));
    TFixedSessionUser::Install(QStringLiteral("bench"), true);

    QElapsedTimer t;
    t.start();
    TContractorRepository contractors(&c, companyId);
    // One transaction spans all the saves, since SQLite would otherwise commit the contractors one
    // by one and the preparation would take far longer.
    c.StartTransaction();
    for (int i = 0; i < contractorCount; ++i) {
        TContractor k;
        InitContractor(k);
        k.ShortName = QStringLiteral("Kontrahent %1").arg(i + 1);
        k.Name = k.ShortName + QStringLiteral(" sp. z o.o.");
        k.TaxIdType = TTaxIdType::tiNone;
        k.Address.Line1 = QStringLiteral("ul. Polna 1");
        k.Address.Line2 = QStringLiteral("00-001 Warszawa");
        TContractorBankAccount a;
        a.AccountNumber = BankBenchAccount(i);
        a.Currency = QStringLiteral("PLN");
        a.IsDefault = true;
        k.BankAccounts = {a};
        contractors.Save(k, QString());
    }
    c.Commit();

    TTransferRepository transfers(&c);
    TCompanyBankAccount own;
    own.CompanyId = companyId;
    own.Name = QStringLiteral("Rachunek bieżący");
    own.AccountNumber = QStringLiteral("61109010140000071219812874");
    own.CurrencyCode = QStringLiteral("PLN");
    own.Active = true;
    transfers.SaveAccount(own);

    TBankStatements statements;
    for (int s = 0; s < 10; ++s) {
        TBankStatement st;
        st.Account = QStringLiteral("PL61109010140000071219812874");
        st.Number = QStringLiteral("%1/2026").arg(s + 1);
        st.Reference = st.Number;
        st.CurrencyCode = QStringLiteral("PLN");
        statements.push_back(st);
    }
    for (int i = 0; i < operations; ++i) {
        TBankOperation op;
        // Days cycle through March (i = 30 gives the 31st, i = 31 the 1st again), so each
        // operation lies within the period asked for below.
        op.ValueDate = op.BookingDate = EncodeDate(2026, 3, 1 + i % 31);
        // Every third operation is an outflow: i = 3 gives -13, while i = 4 gives 104.
        const bool income = i % 3 != 0;
        op.Amount = Currency::FromInt(income ? 100 + i % 900 : -(10 + i % 90));
        const QString title = QString::fromUtf8(BankBenchTitles[i % 6]);
        // Only some of the titles have a place for a number, so the place is looked for before arg
        // is called.
        op.Title = title.contains(QStringLiteral("%1")) ? title.arg(i) : title;
        // Even operations carry the name and account of a saved contractor, odd ones an unknown
        // name and no account. With 5,000 contractors, i = 5002 gives index 2 and so Kontrahent 3,
        // the name saved for that index.
        if (i % 2 == 0) {
            op.CounterpartyName = QStringLiteral("Kontrahent %1 sp. z o.o.").arg(i % contractorCount + 1);
            op.CounterpartyAccount = BankBenchAccount(i % contractorCount);
        } else {
            op.CounterpartyName = QStringLiteral("Nieznany %1").arg(i);
        }
        op.Key = QStringLiteral("%1").arg(i, 64, 10, QLatin1Char('0'));
        statements[static_cast<size_t>(i % 10)].Operations.push_back(op);
    }
    TBankStatementRepository store(&c, companyId);
    store.Import(statements, QStringLiteral("marzec.sta"), QStringLiteral("bench"));
    std::printf("stored %d contractors and %d operations of March 2026 in %.3f s\n", contractorCount, operations,
                t.nsecsElapsed() / 1e9);

    const TDateTime from = EncodeDate(2026, 3, 1), to = EncodeDate(2026, 3, 31);
    TKrBankStatementSource source(&c, {}, [](const QString&, TDateTime, double&) { return false; });
    double best = -1;
    qsizetype lines = 0;
    // The fastest of three runs counts, which keeps a cold first run out of the result; -1 marks
    // that no run has been taken yet.
    for (int run = 0; run < 3; ++run) {
        t.restart();
        const TKrSourceDocuments docs = source.GetDocuments(companyId, from, to);
        // The time is taken before the lines are counted, so the counting is not part of it.
        const double ms = t.nsecsElapsed() / 1e6;
        lines = 0;
        for (const TKrSourceDocument& d : docs)
            lines += d.Lines.size();
        if (best < 0 || ms < best)
            best = ms;
    }
    double bare = -1;
    size_t rows = 0;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        // No upper date is passed, yet the rows match the period of GetDocuments because no
        // operation here is later than 31 March.
        rows = store.OperationsSince(from).size();
        const double ms = t.nsecsElapsed() / 1e6;
        if (bare < 0 || ms < bare)
            bare = ms;
    }
    std::printf("GetDocuments: %.3f ms, %.4f ms per operation (%lld lines)\n", best, best / operations, static_cast<long long>(lines));
    std::printf("OperationsSince alone: %.3f ms, %.4f ms per operation (%zu rows)\n", bare, bare / operations, rows);
    std::printf("GetDocuments / OperationsSince: %.2f\n", bare > 0 ? best / bare : 0.0);
    // Each operation must come back as exactly one line; any other total makes the run fail, so a
    // fast but incomplete answer does not pass.
    return lines == operations ? 0 : 1;
}
