/*
 * Writes one person and one employment contract through the given SQL Server connection and hands
 * both new ids back in a small struct. The person goes in first, because the contract row refers
 * to its id. Both inserts return the id they created as a one-row result, so no second query has
 * to look it up.
 */
#pragma once
// Rows the payroll modules' SQL Server tests start from, written as SQL Server takes them (N'' texts, ids
// from OUTPUT INSERTED).

#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

#include <QString>

struct TSqlServerEmployee {
    qint32 Person = 0;
    qint32 Contract = 0;
};

// "Nowak Anna" with a full-time monthly-pay employment contract UP/1/2025 from AFrom.
inline TSqlServerEmployee AddSqlServerEmployee(TDbConnection& C, qint32 ACompanyId, const QString& APosition, int APay, TDateTime AFrom)
{
    TSqlServerEmployee r;
    TDbQuery person(C, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                      "OUTPUT INSERTED.id VALUES (:firma, N'Anna', N'Nowak', '85031510014', 'PL', 1)"));
    SetParamInt(person, QStringLiteral("firma"), ACompanyId);
    // Opened rather than executed: the OUTPUT clause makes the insert answer with a row whose
    // first column is the new id.
    person.Open();
    r.Person = person.Fields(0).AsInteger();
    TDbQuery contract(C, QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                                        "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, "
                                        "wersja) OUTPUT INSERTED.id VALUES (:firma, :osoba, 'UP/1/2025', 3, :od, :od, :stanowisko, 1, 1, 1, "
                                        ":placa, 0, 1, 0)"));
    SetParamInt(contract, QStringLiteral("firma"), ACompanyId);
    SetParamInt(contract, QStringLiteral("osoba"), r.Person);
    // One parameter fills both the signing date and the start date, so the contract begins on the
    // day it was signed.
    SetParamDate(contract, QStringLiteral("od"), AFrom);
    contract.ParamByName(QStringLiteral("stanowisko")).SetAsString(APosition);
    SetParamInt(contract, QStringLiteral("placa"), APay);
    contract.Open();
    r.Contract = contract.Fields(0).AsInteger();
    return r;
}
