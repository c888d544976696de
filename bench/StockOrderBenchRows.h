/*
 * Fills an order book with plain SQL, each table from a recursive counter, so the same arguments
 * give the same rows. Goods and services come first, then orders, lines and realisations, each
 * pointing at earlier rows by computed ids. The tables therefore have to be empty, with ids
 * starting at 1. Everything is committed in one transaction.
 */
#pragma once
// The orders of one company for the orders benchmarks: 20,000 orders (a fifth of them supplier orders, every
// tenth cancelled), lines over 5,000 goods (every fourth in cartons of 12) and 100 services, and realisations.

#include "platform/data/DbConnection.h"

#include <QString>

constexpr int BenchGoods = 5000;

inline void OrderBenchRows(TDbConnection& C, int ACompany, int AOrders, int ALines, int ARealizations)
{
    const QString company = QString::number(ACompany);
    C.StartTransaction();
    // 5,000 goods and 100 services: the services' lines must not count.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(BenchGoods + 100)
              + QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, "
                               "aktywny, utworzyl, data_utworzenia, wersja) SELECT ")
              + company + QStringLiteral(", CASE WHEN i > ") + QString::number(BenchGoods)
              + QStringLiteral(" THEN 2 ELSE 1 END, printf('TOW-%06d', i), printf('Towar %d', i), 'szt.', '23', 10, 12.3, 1, 'bench', "
                               "'2026-01-01 00:00:00.000', 0 FROM n"));
    // Cancelled numbers end in 3 and supplier orders in 0 or 5, so no supplier order is cancelled.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(AOrders)
              + QStringLiteral(") INSERT INTO zamowienie (id_firma, rodzaj, rok, numer_kolejny, data, kontrahent_nazwa, anulowane, "
                               "utworzyl, data_utworzenia, wersja) SELECT ")
              + company + QStringLiteral(", CASE WHEN i % 5 = 0 THEN 2 ELSE 1 END, 2026, i, '2026-01-01 00:00:00.000', "
                                         "printf('Kontrahent %d', i % 700), CASE WHEN i % 10 = 3 THEN 1 ELSE 0 END, 'bench', "
                                         "'2026-01-01 00:00:00.000', 0 FROM n"));
    // Lines are dealt out in rounds: with 20,000 orders, i = 20001 is position 2 of order 2. 7919
    // shares no factor with 5100, so 5,100 lines in a row use each item once. The space in "i %
    // 20" keeps arg() from taking it for a place marker.
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO zamowienie_pozycja (id_zamowienie, kolejnosc, id_towar, ilosc, cena, jednostka, przelicznik) "
                             "SELECT i % %2 + 1, i / %2 + 1, (i * 7919) % %3 + 1, 1 + i % 20, 2.5, "
                             "CASE WHEN i % 4 = 0 THEN 'karton' END, CASE WHEN i % 4 = 0 THEN 12 END FROM n")
                  .arg(ALines)
                  .arg(AOrders)
                  .arg(BenchGoods + 100));
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                             "INSERT INTO zamowienie_realizacja (id_zamowienie_pozycja, zrodlo, id_dokument, numer_dokumentu, data, ilosc) "
                             "SELECT (i * 3) % %2 + 1, 1 + i % 3, i + 1, printf('WZ %d/2026', i + 1), '2026-02-01 00:00:00.000', 1 + i % 7 FROM n")
                  .arg(ARealizations)
                  .arg(ALines));
    C.Commit();
}

