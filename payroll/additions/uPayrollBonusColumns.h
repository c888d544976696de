/*
 * Ties the database columns of bonus types, grants and sales entries to the fields of their
 * records, each with the way its value is converted. Coded columns carry a pair of functions, one
 * to the stored code and one back, so both directions are set in one place.
 */
#pragma once
// The columns of the bonus tables, one map a record: the store's writes and readers and the records'
// normalisation use the same list.

#include "db/uDbColumnMap.h"
#include "payroll/additions/uPayrollBonus.h"

// Id, CompanyId and Thresholds are not mapped, so other code has to carry them. The set of absence
// kinds goes through Coded like the enums, as one integer mask.
inline const TDbColumnMap<TBonusType> BonusTypeMap =
    TDbColumnMap<TBonusType>()
        .Text("nazwa", &TBonusType::Name)
        .Coded("rodzaj", &TBonusType::Kind, BonusKindToDb, BonusKindFromDb)
        .Coded("okres", &TBonusType::Period, BonusPeriodToDb, BonusPeriodFromDb)
        .Coded("sposob", &TBonusType::Method, BonusMethodToDb, BonusMethodFromDb)
        .Money("wartosc", &TBonusType::Value)
        .Flag("zus", &TBonusType::Zus)
        .Flag("pit", &TBonusType::Pit)
        .Flag("aktywny", &TBonusType::Active)
        .Text("uwagi", &TBonusType::Notes)
        .Coded("prog_wartosc", &TBonusType::SalesValue, BonusSalesValueToDb, BonusSalesValueFromDb)
        .Coded("prog_tryb", &TBonusType::SalesMode, BonusSalesModeToDb, BonusSalesModeFromDb)
        .Money("limit_kwoty", &TBonusType::MaxAmount)
        .Coded("nieobecnosci", &TBonusType::AbsenceKinds, BonusAbsenceKindsToDb, BonusAbsenceKindsFromDb)
        .Coded("nieobecnosci_sposob", &TBonusType::AbsenceMode, BonusAbsenceModeToDb, BonusAbsenceModeFromDb)
        .Int("utrata_od_dni", &TBonusType::ForfeitDays);
// The names, the paid amount, the list number and the approval read with a grant are left out. The
// query in PayrollItemBonusComponents names several of these columns itself, so a renamed column
// must change there too.
inline const TDbColumnMap<TBonusGrant> BonusGrantMap =
    TDbColumnMap<TBonusGrant>()
        .Int("id_premia_rodzaj", &TBonusGrant::TypeId)
        .Int("id_umowa_wykonawca", &TBonusGrant::PersonId)
        .Day("za_okres_od", &TBonusGrant::ForFrom)
        .Day("za_okres_do", &TBonusGrant::ForTo)
        .Int("rok_wyplaty", &TBonusGrant::PayYear)
        .Int("miesiac_wyplaty", &TBonusGrant::PayMonth)
        .Int("id_lista_plac", &TBonusGrant::PayrollId)
        .Money("kwota", &TBonusGrant::Amount)
        .Text("uwagi", &TBonusGrant::Notes)
        .Money("sprzedaz", &TBonusGrant::Sales);
// PersonName is not mapped, being no column of the entry's own here; Source is stored as 1 for
// manual and 2 for import.
inline const TDbColumnMap<TBonusSales> BonusSalesMap =
    TDbColumnMap<TBonusSales>()
        .Int("id_umowa_wykonawca", &TBonusSales::PersonId)
        .Day("data_od", &TBonusSales::DateFrom)
        .Day("data_do", &TBonusSales::DateTo)
        .Money("kwota", &TBonusSales::Amount)
        .Coded("zrodlo", &TBonusSales::Source, BonusSalesSourceToDb, BonusSalesSourceFromDb)
        .Text("uwagi", &TBonusSales::Notes);
