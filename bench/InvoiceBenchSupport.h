#pragma once
// What the invoice benchmarks share: a temporary SQLite book with the invoice tables and one company,
// and the sqlite3 shell's own timing of a script on it as the reference.

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uSessionUser.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

// The best wall time of three runs of AWork, in seconds.
inline double BenchBestOfThree(const std::function<void()>& AWork)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        AWork();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// The invoice writes ask the session user for their rights; the benchmarks work as an administrator.
// Opens AFile as a new SQLite book with every invoice migration run and one company; its id. Exits on failure.
inline int OpenInvoiceBenchBook(TDbConnection& AConnection, const QString& AFile)
{
    RegisterInvoiceMigrations();
    RegisterTransferMigrations();
    SignInBenchAdmin();
    return OpenBenchBook(AConnection, AFile);
}

// ACount issued invoices over 900 days with a buyer, a payment term and, for every fourth, a payment.
inline void FillBenchInvoices(TDbConnection& C, int ACompanyId, int ACount)
{
    C.StartTransaction();
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, suma_netto, suma_vat, "
                                 "suma_brutto, kwota_naleznosci, stan_zaplaty) VALUES (:f, 'VAT', 2, :n, :d, 100, 23, 123, 123, :z)"));
    TDbQuery p(C, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, nazwa, rodzaj_identyfikatora, "
                                 "identyfikator_podatkowy) VALUES (:f, 2, 0, :n, 1, '7251801126')"));
    TDbQuery w(C, QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (:f, :d, 50)"));
    TDbQuery t(C, QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (:f, 1, :d)"));
    for (int i = 0; i < ACount; ++i) {
        const TDateTime day = EncodeDate(2024, 1, 1) + i % 900;
        f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1/2026").arg(i + 1));
        f.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        f.ParamByName(QStringLiteral("z")).SetAsInteger(i % 3 == 0 ? 1 : 0);
        f.ExecSQL();
        const int id = static_cast<int>(C.LastInsertId());
        p.ParamByName(QStringLiteral("f")).SetAsInteger(id);
        p.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Kontrahent %1").arg(i % 5000));
        p.ExecSQL();
        if (i % 4 == 0) {
            w.ParamByName(QStringLiteral("f")).SetAsInteger(id);
            w.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 7);
            w.ExecSQL();
        }
        t.ParamByName(QStringLiteral("f")).SetAsInteger(id);
        t.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 14);
        t.ExecSQL();
    }
    C.Commit();
}
