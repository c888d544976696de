// The cash desk on a large book: a desk with 200,000 documents over five years. Saving a KP of the first
// year (its balance check walks every later row), the balance of the last day, and the open invoices of a
// KP among 50,000 issued invoices, each beside the sqlite3 shell running the same walk, sum and list.
// A second desk of 100,000 KP of 0,10 shows whether the balance is exact to the grosz.
// Usage: bench_cash_desk [documents=200000] [invoices=50000]

#include "bench/BenchReference.h"
#include "bench/BenchMedian.h"
#include "bench/InvoiceBenchSupport.h"
#include "db/uDbParams.h"
#include "finance/cash/uCashDeskRepository.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// ACount documents of ADesk spread over the five years from 2021: every third a KW of half a KP, so the
// desk never runs dry.
void FillCashDocuments(TDbConnection& C, int ACompanyId, int ADeskId, int ACount, const char* AAmount, bool AOnlyReceipts)
{
    C.StartTransaction();
    TDbQuery q(C, QStringLiteral("INSERT INTO kasa_dokument (id_firma, id_kasa, rodzaj, numer, numer_kolejny, klucz_numeracji, data, kwota, "
                                 "waluta, kategoria, kontrahent, utworzyl, wersja) VALUES (:f, :k, :r, :n, :s, :y, :d, :a, 'PLN', "
                                 "'PRZELEW_WLASNY', 'Bank', 'bench', 1)"));
    const TDateTime first = EncodeDate(2021, 1, 1);
    const int days = static_cast<int>(EncodeDate(2025, 12, 31) - first) + 1;
    int lastYear = 0;
    int seq[2] = {0, 0};
    const Currency amount = Currency::FromString(QString::fromLatin1(AAmount));
    for (int i = 0; i < ACount; ++i) {
        const TDateTime day = first + static_cast<int>(static_cast<qint64>(i) * days / ACount);
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        if (y != lastYear) {
            seq[0] = seq[1] = 0;
            lastYear = y;
        }
        const bool payment = !AOnlyReceipts && i % 3 == 2;
        const int kind = payment ? 2 : 1;
        const int no = ++seq[kind - 1];
        q.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        q.ParamByName(QStringLiteral("k")).SetAsInteger(ADeskId);
        q.ParamByName(QStringLiteral("r")).SetAsInteger(kind);
        q.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("%1/%2/%3").arg(payment ? QStringLiteral("KW") : QStringLiteral("KP")).arg(no).arg(y));
        q.ParamByName(QStringLiteral("s")).SetAsInteger(no);
        q.ParamByName(QStringLiteral("y")).SetAsInteger(y * 100);
        SetParamDate(q, QStringLiteral("d"), day);
        SetParamCurrency(q, QStringLiteral("a"), payment ? amount / 2 : amount);
        q.ExecSQL();
    }
    C.Commit();
}

TCashDesk BenchDesk(TCashDeskRepository& AStore, int ACompanyId, const QString& ASymbol)
{
    TCashDesk d = TCashDesk::NewDesk(ACompanyId, EncodeDate(2021, 1, 1));
    d.Symbol = ASymbol;
    AStore.SaveDesk(d, QStringLiteral("bench"));
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int invoices = argc > 2 ? std::atoi(argv[2]) : 50000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cash.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    RegisterCashDeskMigrations();
    const int companyId = OpenInvoiceBenchBook(c, file);
    TCashDeskRepository store(&c, companyId);
    store.CreateSchema();
    const TCashDesk desk = BenchDesk(store, companyId, QStringLiteral("KG"));
    const TCashDesk dimes = BenchDesk(store, companyId, QStringLiteral("KD"));

    QElapsedTimer fill;
    fill.start();
    FillCashDocuments(c, companyId, desk.Id, documents, "100.00", false);
    FillCashDocuments(c, companyId, dimes.Id, 100000, "0.10", true);
    FillBenchInvoices(c, companyId, invoices);
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d documents of desk KG over 2021-2025, 100000 KP of 0,10 in desk KD, %d issued invoices (filled in %.1f s)\n",
                documents, invoices, fill.nsecsElapsed() / 1e9);

    // A KP of the first year: its balance check walks every later row of the desk. Alternated with the
    // shell's walk of the same rows; medians of five.
    const TDateTime early = EncodeDate(2021, 3, 1);
    const QString walk = QStringLiteral(".output /dev/null\nSELECT data, rodzaj, kwota FROM kasa_dokument WHERE id_kasa = %1 AND data >= '%2' "
                                        "ORDER BY data;\n")
                             .arg(desk.Id)
                             .arg(DateTimeToDbText(early));
    std::vector<double> saves, walks;
    for (int round = 0; round < 5; ++round) {
        TCashDocument kp = TCashDocument::NewDocument(desk, cdkReceipt, early);
        kp.Amount = Currency::FromInt(10);
        kp.Category = ccOwnTransfer;
        QElapsedTimer t;
        t.start();
        store.SaveDocument(kp, QStringLiteral("bench"));
        saves.push_back(BenchMs(t));
        store.DeleteDocument(kp.Id, 0);
        walks.push_back(ShellSeconds(file, walk) * 1000);
    }

    const TDateTime lastDay = EncodeDate(2025, 12, 31);
    const QString sum = QStringLiteral(".output /dev/null\nSELECT SUM(CASE WHEN rodzaj = 1 THEN kwota ELSE -kwota END) FROM kasa_dokument "
                                       "WHERE id_kasa = %1 AND data < '%2';\n")
                            .arg(desk.Id)
                            .arg(DateTimeToDbText(lastDay + 1));
    std::vector<double> balances, sums;
    Currency balance;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        balance = store.BalanceAt(desk.Id, lastDay);
        balances.push_back(BenchMs(t));
        sums.push_back(ShellSeconds(file, sum) * 1000);
    }

    // The list a KP of a receivable offers: every issued invoice with what is paid on it.
    const QString list = QStringLiteral(".output /dev/null\nSELECT f.id, f.numer, f.data_wystawienia, f.kwota_naleznosci, "
                                        "(SELECT SUM(w.kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id) FROM faktura f "
                                        "WHERE f.id_firma = %1 AND f.stan = 2 ORDER BY f.data_wystawienia, f.id;\n")
                             .arg(companyId);
    TCashDocument receivable = TCashDocument::NewDocument(desk, cdkReceipt, lastDay);
    receivable.Category = ccReceivable;
    std::vector<double> opens, lists;
    qsizetype offered = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        offered = store.OpenInvoices(receivable).size();
        opens.push_back(BenchMs(t));
        lists.push_back(ShellSeconds(file, list) * 1000);
    }

    const Currency dimesBalance = store.BalanceAt(dimes.Id, lastDay);
    std::printf("Medians (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine("SaveDocument, KP of 01.03.2021 (walk)", BenchMedian(saves), BenchMedian(walks));
    PrintShellLine("BalanceAt 31.12.2025 (sum)", BenchMedian(balances), BenchMedian(sums));
    PrintShellLine(qPrintable(QStringLiteral("OpenInvoices, %1 offered (list)").arg(offered)), BenchMedian(opens), BenchMedian(lists));
    std::printf("  balance of KG on 31.12.2025: %s\n", qPrintable(FormatCashAmount(balance, QStringLiteral("PLN"))));
    std::printf("  BalanceAt of 100000 KP of 0,10: %s - %s\n", qPrintable(FormatCashAmount(dimesBalance, QStringLiteral("PLN"))),
                dimesBalance == Currency::FromInt(10000) ? "exactly 10 000,00" : "NOT exactly 10 000,00");
    return BenchExitCode(dimesBalance == Currency::FromInt(10000) ? 0 : 1);
}
