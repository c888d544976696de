#pragma once
// The goods of the stock window benches: "TOW-000001"... with a GTIN each, 10 zł net, bought at 7.50 zł.

#include "platform/data/DbConnection.h"

#include <QString>

inline void InsertBenchGoods(TDbConnection& C, int ACompany, int AItems)
{
    // Numbers joined in, not through arg(): the statement's own printf formats hold "%0".
    C.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(AItems) +
              QStringLiteral(") INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, cena_zakupu, "
                             "gtin, aktywny, utworzyl, data_utworzenia, wersja) SELECT ") +
              QString::number(ACompany) +
              QStringLiteral(", 1, printf('TOW-%06d', i), printf('Towar %d', i), 'szt.', '23', 10, 12.3, 7.5, printf('59%011d', i), 1, "
                             "'bench', '2026-01-01 00:00:00.000', 0 FROM n"));
}
