/*
 * Plain SQL inserts give tests a contract and bills with known amounts, without going through a
 * repository. The contract comes first, because each bill row stores its id beside those of the
 * company and the person. Both functions insert and then take the table's largest id as that of
 * the new row, so nothing else may insert into the same table between the two steps.
 */
#pragma once
// Civil-contract rows written straight into the payroll store's tables: a mandate contract of a person and
// its approved March 2025 bills of 2 500,00 (social and health contributions, 213,00 tax, 1 805,83 to pay).

#include "ledger/links/testing/KrLinkTestSupport.h"
#include "platform/data/DbQuery.h"

inline qint32 KrAddMandateContract(TDbConnection& AConnection, qint32 ACompanyId, qint32 APersonId)
{
    TDbQuery(AConnection, QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, "
                                         "przedmiot, sposob_wynagrodzenia, kwota) VALUES (%1, %2, 1, 'UZ/1/2024', '2024-12-01 00:00:00.000', "
                                         "'2024-12-01 00:00:00.000', 'Prace', 1, 1000)")
                              .arg(ACompanyId)
                              .arg(APersonId))
        .ExecSQL();
    return static_cast<qint32>(KrLinkCount(AConnection, QStringLiteral("SELECT MAX(id) FROM umowa")));
}

inline qint32 KrAddMarchBill(TDbConnection& AConnection, qint32 ACompanyId, qint32 AContractId, qint32 APersonId, const char* ANumber)
{
    // The amounts hang together: 2500 less 244 and 37.50 is the health base 2218.50, 9 % of it is
    // 199.67, and 2218.50 less 199.67 and the tax of 213 leaves 1805.83.
    TDbQuery(AConnection,
             QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, okres_do, brutto, stan, "
                            "tytul_ubezpieczenia, kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, "
                            "emerytalna_ubezpieczony, emerytalna_platnik, rentowa_ubezpieczony, rentowa_platnik, chorobowa, wypadkowa, fp, "
                            "fgsp, zdrowotna, podatek, do_wyplaty) VALUES (%1, %2, %3, '%4', '2025-03-28 00:00:00.000', "
                            "'2025-03-31 00:00:00.000', 2500, 2, 2, '041100', 2500, 2500, 2218.50, 244, 244, 37.50, 162.50, 0, 41.75, "
                            "61.25, 2.50, 199.67, 213, 1805.83)")
                 .arg(ACompanyId)
                 .arg(AContractId)
                 .arg(APersonId)
                 .arg(QString::fromLatin1(ANumber)))
        .ExecSQL();
    return static_cast<qint32>(KrLinkCount(AConnection, QStringLiteral("SELECT MAX(id) FROM umowa_rachunek")));
}
