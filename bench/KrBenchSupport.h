/*
 * Prepares the data that the ledger benchmarks time, so that each of them starts from a known
 * state. A book object opens the database and saves the company and its year; the free functions
 * and the insert class then fill that book through the same connection. Accounts go through the
 * repository, while documents, postings and open items are written with prepared SQL. The order is
 * fixed by ids: the book first, then journals and accounts, then documents, because each step
 * stores the ids that the one before produced.
 */
#pragma once
// What the ledger benchmarks share: a temporary SQLite book with the journal tables, one company and its
// 2025 fiscal year.

#include "db/testing/FixedSessionUser.h"
#include "db/uCompanyRepository.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QTemporaryDir>

#include <memory>
#include <tuple>
#include <utility>

// The order of the fields matters. File is computed from Dir, and the repositories are built on
// Connection. Destruction runs backwards, so the repositories go before the connection they use,
// and the connection goes before the temporary directory that holds its file.
struct TKrBenchBook {
    TSignedInAdmin SignedIn; // the ledger's writes ask the signed-in user's rights
    QTemporaryDir Dir;
    QString File;
    TDbConnection Connection{QStringLiteral("SQLite")};
    std::unique_ptr<TCompanyRepository> Companies;
    std::unique_ptr<TKrRepository> Core;
    std::unique_ptr<TKrJournalRepository> Journal;
    TCompany Firm;
    TKrYear Year;

    explicit TKrBenchBook(const QString& AFileName)
        : File(Dir.filePath(AFileName))
    {
        Connection.SetDatabase(File);
        // The temporary directory is new and has no database file, so opening must be allowed to
        // create one.
        Connection.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        Connection.Open();
        Companies = std::make_unique<TCompanyRepository>(&Connection);
        Core = std::make_unique<TKrRepository>(&Connection, Companies.get());
        Journal = std::make_unique<TKrJournalRepository>(Core.get());
        // The tables have to exist before the company and the year are saved below.
        Journal->CreateSchema();

        InitCompany(Firm, TCompanyKind::ckBusiness);
        Firm.ShortName = QStringLiteral("Alfa");
        Firm.Name = QStringLiteral("Alfa sp. z o.o.");
        Firm.Nip = QStringLiteral("5260250274");
        // The company is saved before the year is prepared, because the year is tied to it by
        // Firm.Id.
        Companies->Save(Firm);
        InitKrYear(Year, Firm.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Core->CreateYear(Year, QStringLiteral("bench"));
    }

    // What a benchmark works with, for one structured binding:
    // auto [connection, core, journal, firm, year] = book.Parts();
    auto Parts() { return std::tie(Connection, *Core, *Journal, std::as_const(Firm), std::as_const(Year)); }

    // The standard journals of the company; answers the general one ("PK").
    TKrJournal DefaultJournals()
    {
        // The journals are created first, as the lookup by code below can only find one that is
        // already stored.
        Journal->EnsureDefaultJournals(Firm.Id, QStringLiteral("bench"));
        TKrJournal pk;
        Journal->FindJournalByCode(Firm.Id, QStringLiteral("PK"), pk);
        return pk;
    }
};

// Saves AParent and ACount analytical accounts under it ("<number>-01" …, named ALeafName and the number);
// answers the analytical accounts' ids. Runs inside the caller's transaction.
inline QList<qint32> KrBenchSaveSubAccounts(TKrRepository& ACore, TKrAccount& AParent, const QString& ALeafName, int ACount = 50)
{
    // The parent is saved before its sub-accounts, which start as copies of the saved record and
    // so share its settings.
    ACore.SaveAccountUnchecked(AParent, QStringLiteral("bench"));
    QList<qint32> leaves;
    for (int k = 1; k <= ACount; ++k) {
        TKrAccount sub = AParent;
        // The copy brings the parent's id along; zero marks the record as new, and the save then
        // fills in the id that is collected below.
        sub.Id = 0;
        // Two digits are a minimum width: under 201, k = 7 gives 201-07 and k = 100 would give
        // 201-100.
        sub.Number = AParent.Number + QStringLiteral("-%1").arg(k, 2, 10, QLatin1Char('0'));
        sub.Name = ALeafName + sub.Number;
        ACore.SaveAccountUnchecked(sub, QStringLiteral("bench"));
        leaves.append(sub.Id);
    }
    return leaves;
}

// Approved documents of APostingsPerDocument postings on random accounts, inserted directly over the
// year's months: the timed operations only read them. Amounts are random but repeatable.
inline void KrBenchInsertApprovedDocuments(TDbConnection& C, TKrRepository& ACore, const TCompany& AFirm, const TKrYear& AYear, const TKrJournal& AJournal,
                       int ADocuments, const QList<qint32>& AAccounts, int APostingsPerDocument)
{
    const TKrPeriods periods = ACore.GetPeriods(AYear.Id);
    // All the inserts share one transaction and two prepared statements, so that SQLite neither
    // commits nor parses the SQL again for each row.
    ACore.InTransaction([&] {
        // The parameter :n fills three columns, so a document's number, its number in the journal
        // and its position there are equal and run from 1 without gaps.
        TDbQuery doc(C, QStringLiteral("INSERT INTO kr_dokument (id_firma, id_kr_rok, id_kr_okres, id_kr_dziennik, numer_w_dzienniku, numer, "
                                       "lp_dziennika, data_ksiegowania, zrodlo, stan, edytowany, wersja) VALUES (:f, :r, :o, :j, :n, :n, :n, "
                                       ":data, 0, 2, 0, 1)"));
        TDbQuery entry(C, QStringLiteral("INSERT INTO kr_zapis (id_kr_dokument, lp, id_kr_konto, strona, kwota, kwota_waluta) "
                                         "VALUES (:d, :lp, :k, :s, :kwota, 0)"));
        // The fixed seed makes each run produce the same accounts and amounts, which keeps timings
        // comparable between runs.
        quint32 seed = 2025;
        const auto next = [&] {
            // Unsigned arithmetic wraps modulo 2^32, as this kind of generator needs. The low bits
            // of such a sequence repeat after short cycles, so the shift drops eight of them.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < ADocuments; ++i) {
            // Integer division spreads the documents evenly and in order of months: of 20,000, i =
            // 1666 still gives period 1, i = 1667 gives period 2 and the last one gives period 12.
            const TKrPeriod& period = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, 1 + i * 12 / ADocuments));
            SetParamInt(doc, QStringLiteral("f"), AFirm.Id);
            SetParamInt(doc, QStringLiteral("r"), AYear.Id);
            SetParamInt(doc, QStringLiteral("o"), period.Id);
            SetParamInt(doc, QStringLiteral("j"), AJournal.Id);
            SetParamInt(doc, QStringLiteral("n"), i + 1);
            // An offset of 0 to 27 days stays inside the shortest month, so the date never leaves
            // its period.
            SetParamDate(doc, QStringLiteral("data"), period.DateFrom + (i % 28));
            doc.ExecSQL();
            // The id is read before any posting is inserted, because each further insert replaces
            // the connection's last id.
            const qint32 docId = static_cast<qint32>(C.LastInsertId());
            // Postings are made in pairs with one amount on side 1 and on side 2, so each document
            // balances. An odd count is rounded up: 5 gives 6 postings.
            for (int p = 0; p < APostingsPerDocument; p += 2) {
                // Amounts run from 1.00 to 5000.99; the padding turns 5 hundredths into .05
                // instead of .5.
                const Currency amount = Currency::FromString(QStringLiteral("%1.%2").arg(1 + next() % 5000).arg(next() % 100, 2, 10, QLatin1Char('0')));
                for (int side = 1; side <= 2; ++side) {
                    SetParamInt(entry, QStringLiteral("d"), docId);
                    SetParamInt(entry, QStringLiteral("lp"), p + side);
                    // The list must not be empty, as the account is picked by a remainder of its
                    // size. Both sides of a pair may land on the same account.
                    SetParamInt(entry, QStringLiteral("k"), AAccounts.at(static_cast<int>(next() % AAccounts.size())));
                    SetParamInt(entry, QStringLiteral("s"), side);
                    SetParamCurrency(entry, QStringLiteral("kwota"), amount);
                    entry.ExecSQL();
                }
            }
        }
    });
    // The checkpoint moves the rows from the write-ahead log into the database file and empties
    // the log, so the timed reads do not have to search it. It comes after the transaction because
    // it cannot run inside one.
    C.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Adds the synthetic accounts and APerAccount analytics under each ("-001" …); answers the analytics' ids,
// the accounts that take postings.
inline QList<qint32> KrBenchAddAnalyticChart(TKrRepository& ACore, TKrAccounts& ASynthetic, int APerAccount)
{
    // The synthetic accounts are stored first, since the analytic ones are derived from these same
    // records in the loop below.
    ACore.AddAccounts(ASynthetic, QStringLiteral("bench"));
    TKrAccounts analytic;
    for (const TKrAccount& parent : ASynthetic)
        for (int k = 1; k <= APerAccount; ++k) {
            TKrAccount a;
            InitKrAnalyticAccount(a, parent, QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')));
            a.Name = QStringLiteral("Analityka ") + a.Number;
            analytic.append(a);
        }
    ACore.AddAccounts(analytic, QStringLiteral("bench"));
    QList<qint32> leaves;
    // The ids are collected only now, because they are assigned when the accounts are added.
    for (const TKrAccount& a : analytic)
        leaves.append(a.Id);
    return leaves;
}

// The open items of the settlement benchmarks, inserted directly: each the approved document of one posting,
// the item on the posting's account, then its clearings.
class TKrBenchItemInserts {
public:
    // The connection is kept by reference and must outlive this object. No transaction is started
    // here, so a caller adding many items should open one around the calls.
    explicit TKrBenchItemInserts(TDbConnection& C) : FConnection(C) {}

    // The item's id; ADue 0 leaves the item without a due date.
    qint32 Item(const TCompany& AFirm, const TKrYear& AYear, const TKrPeriod& APeriod, const TKrJournal& AJournal, int ANumber,
                TKrSourceKind ASource, TDateTime ADay, TDateTime ADue, qint32 AAccount, qint32 AContractor, int ASide, Currency AAmount)
    {
        SetParamInt(FDocument, QStringLiteral("f"), AFirm.Id);
        SetParamInt(FDocument, QStringLiteral("r"), AYear.Id);
        SetParamInt(FDocument, QStringLiteral("o"), APeriod.Id);
        SetParamInt(FDocument, QStringLiteral("j"), AJournal.Id);
        SetParamInt(FDocument, QStringLiteral("n"), ANumber);
        SetParamInt(FDocument, QStringLiteral("zrodlo"), static_cast<int>(ASource));
        SetParamDate(FDocument, QStringLiteral("data"), ADay);
        FDocument.ExecSQL();
        // Kept in a variable because the posting's insert replaces the last id, and both the
        // posting and the item refer to the document.
        const qint32 docId = static_cast<qint32>(FConnection.LastInsertId());
        SetParamInt(FEntry, QStringLiteral("d"), docId);
        SetParamInt(FEntry, QStringLiteral("k"), AAccount);
        SetParamInt(FEntry, QStringLiteral("s"), ASide);
        SetParamCurrency(FEntry, QStringLiteral("kwota"), AAmount);
        FEntry.ExecSQL();
        SetParamInt(FItem, QStringLiteral("f"), AFirm.Id);
        SetParamInt(FItem, QStringLiteral("r"), AYear.Id);
        SetParamInt(FItem, QStringLiteral("k"), AAccount);
        SetParamInt(FItem, QStringLiteral("c"), AContractor);
        // The last insert was the posting, so this is the posting's id; no other insert may come
        // between the two.
        SetParamInt(FItem, QStringLiteral("z"), static_cast<qint32>(FConnection.LastInsertId()));
        SetParamInt(FItem, QStringLiteral("d"), docId);
        SetParamText(FItem, QStringLiteral("numer"), QStringLiteral("FV/%1/2025").arg(ANumber));
        SetParamDate(FItem, QStringLiteral("data"), ADay);
        SetParamDate(FItem, QStringLiteral("termin"), ADue);
        SetParamInt(FItem, QStringLiteral("s"), ASide);
        SetParamCurrency(FItem, QStringLiteral("kwota"), AAmount);
        FItem.ExecSQL();
        return static_cast<qint32>(FConnection.LastInsertId());
    }
    // The amount is not compared with the item or with its earlier clearings; keeping the total
    // within the item's amount is up to the caller.
    void Clearing(qint32 AItemId, Currency AAmount, TDateTime ADay)
    {
        SetParamInt(FClearing, QStringLiteral("i"), AItemId);
        SetParamCurrency(FClearing, QStringLiteral("kwota"), AAmount);
        SetParamDate(FClearing, QStringLiteral("data"), ADay);
        FClearing.ExecSQL();
    }

private:
    // Declared before the queries because their initialisers use it, and members are initialised
    // in order of declaration.
    TDbConnection& FConnection;
    // The number also serves as id_zrodla, so a document of ANumber 15 has source id 15.
    TDbQuery FDocument{FConnection, QStringLiteral(
        "INSERT INTO kr_dokument (id_firma, id_kr_rok, id_kr_okres, id_kr_dziennik, numer_w_dzienniku, numer, lp_dziennika, "
        "data_ksiegowania, zrodlo, id_zrodla, stan, edytowany, wersja) VALUES (:f, :r, :o, :j, :n, :n, :n, :data, :zrodlo, :n, 2, 0, 1)")};
    TDbQuery FEntry{FConnection, QStringLiteral("INSERT INTO kr_zapis (id_kr_dokument, lp, id_kr_konto, strona, kwota, kwota_waluta) "
                                                "VALUES (:d, 1, :k, :s, :kwota, 0)")};
    // The day fills both the document date and the posting date, so an item never has two
    // different ones.
    TDbQuery FItem{FConnection, QStringLiteral(
        "INSERT INTO kr_rozrachunek (id_firma, id_kr_rok, id_kr_konto, id_kontrahent, id_kr_zapis, id_kr_dokument, "
        "numer_dokumentu, data_dokumentu, data_ksiegowania, termin, strona, kwota, kwota_waluta, wersja) VALUES (:f, :r, :k, "
        ":c, :z, :d, :numer, :data, :data, :termin, :s, :kwota, 0, 1)")};
    TDbQuery FClearing{FConnection, QStringLiteral(
        "INSERT INTO kr_rozliczenie (id_kr_rozrachunek, kwota, kwota_waluta, data, wycena) VALUES (:i, :kwota, 0, :data, 0)")};
};
