/*
 * Fills a new SQLite book with a fixed-asset register whose every date and amount follows from the
 * card's index, so equal card counts give equal data. The struct owns the connection and the two
 * repositories built on it, and its constructor does the whole set-up: sign-in, book, schema,
 * rows, and last the balance plan. The fill function needs the tables to exist and the asset table
 * to be empty, because it links child rows by the index of the card.
 */
#pragma once
// A large register for the fixed-asset benches: ACards cards of 12 000 zł at 20 % entered 2020–2024, two
// improvements each, every other card with an own linear balance plan, four in five of those with a
// write-down of 1 000 zł.

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

inline void FillFixedAssetBenchBook(TDbConnection& C, int ACompanyId, int ACards)
{
    C.StartTransaction();
    TDbQuery card(C, QStringLiteral("INSERT INTO srodek_trwaly (id_firma, numer_inwentarzowy, nazwa, symbol_kst, data_nabycia, data_przyjecia, "
                                    "data_wprowadzenia, wartosc_poczatkowa, stawka, data_utworzenia) VALUES (:f, :n, 'Maszyna', '491', :d, "
                                    ":d, :d, 12000, 20, :d)"));
    TDbQuery plan(C, QStringLiteral("INSERT INTO srodek_trwaly_bilansowy (id_srodek_trwaly, metoda, okres_uzytkowania, wartosc_rezydualna, "
                                    "utworzyl, data_utworzenia, wersja) VALUES (:id, 2, :m, 500, 'admin', :d, 1)"));
    TDbQuery change(C, QStringLiteral("INSERT INTO srodek_trwaly_zmiana (id_srodek_trwaly, data, rodzaj, kwota, data_utworzenia) "
                                      "VALUES (:id, :d, 1, :k, :d)"));
    TDbQuery event(C, QStringLiteral("INSERT INTO srodek_trwaly_odpis_aktualizujacy (id_srodek_trwaly, data, rodzaj, kwota, utworzyl, "
                                     "data_utworzenia) VALUES (:id, :d, 1, 1000, 'admin', :d)"));
    for (int i = 1; i <= ACards; ++i) {
        // The remainders spread the cards over five years and twelve months, and a day of at most
        // 28 exists in every month. Card 1 gets 2 February 2021, card 5 gets 6 June 2020.
        const TDateTime entry = EncodeDate(2020 + i % 5, 1 + i % 12, 1 + i % 28);
        SetParamInt(card, QStringLiteral("f"), ACompanyId);
        // Five digits with leading zeros make text order equal to numeric order up to card 99999.
        SetParamText(card, QStringLiteral("n"), QStringLiteral("ST/%1").arg(i, 5, 10, QLatin1Char('0')));
        SetParamDate(card, QStringLiteral("d"), entry);
        card.ExecSQL();
        const int id = i; // a fresh file: ids follow the inserts
        for (int k = 0; k < 2; ++k) {
            SetParamInt(change, QStringLiteral("id"), id);
            // Adding a number to a date moves it by days, so the changes come 200 and 500 days
            // after entry, with 500 and 600 as amounts. Card 4, entered on 5 May 2024, gets them
            // on 21 November 2024 and 17 September 2025, the second inside the year the plan is
            // enabled for.
            SetParamDate(change, QStringLiteral("d"), entry + 200 + 300 * k);
            SetParamCurrencyAsFloat(change, QStringLiteral("k"), Currency::FromInt(500 + 100 * k));
            change.ExecSQL();
        }
        if (i % 2 == 0) {
            SetParamInt(plan, QStringLiteral("id"), id);
            // Only even cards get here, so i % 6 is 0, 2 or 4 and the value is 60, 84 or 108.
            SetParamInt(plan, QStringLiteral("m"), 60 + 12 * (i % 6));
            SetParamDate(plan, QStringLiteral("d"), entry);
            plan.ExecSQL();
            // Among even cards this leaves out those ending in 2. Of 5,000 cards, 2,500 have a
            // plan and 2,000 a write-down.
            if (i % 10 != 2) {
                SetParamInt(event, QStringLiteral("id"), id);
                SetParamDate(event, QStringLiteral("d"), entry + 400);
                event.ExecSQL();
            }
        }
    }
    C.Commit();
}

// A new book on AFile with the register of FillFixedAssetBenchBook and the balance plan enabled for 2025.
struct TFixedAssetBenchRegister {
    // Members are destroyed in reverse order, so Balance goes before Assets and Assets before
    // Connection, each of them holding a pointer to the one before. Keep this order of
    // declaration.
    TDbConnection Connection{QStringLiteral("SQLite")};
    int CompanyId = 0;
    std::unique_ptr<TFixedAssetRepository> Assets;
    std::unique_ptr<TFixedAssetBalanceRepository> Balance;

    TFixedAssetBenchRegister(const QString& AFile, int ACards)
    {
        RegisterFixedAssetMigrations();
        SignInBenchAdmin();
        CompanyId = OpenBenchBook(Connection, AFile);
        Assets = std::make_unique<TFixedAssetRepository>(&Connection);
        Balance = std::make_unique<TFixedAssetBalanceRepository>(Assets.get());
        // Has to precede the fill, whose inserts name the tables. Enable comes after it, when the
        // cards are already stored.
        Balance->CreateSchema();
        FillFixedAssetBenchBook(Connection, CompanyId, ACards);
        Balance->Enable(CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), QStringLiteral("admin"));
    }
};
