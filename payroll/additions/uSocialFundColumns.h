/*
 * Binds database columns to record fields through member pointers, so one chain of calls per
 * record type tells both which column is meant and where its value lives. Enumerations go through
 * a pair of conversion functions, the other fields through the plain kinds such as money, day,
 * flag or text. The maps are shared constants built once for the program. None of them lists the
 * record's Id or CompanyId, so code that works from a map has to handle those keys itself.
 */
#pragma once
// The columns of the social fund's tables, one map a record: the store's writes and readers and the
// records' normalisation use the same list.

#include "db/uDbColumnMap.h"
#include "payroll/additions/uSocialFund.h"

// The year stays as it was on an update: the stored row was found by company and year.
inline const TDbColumnMap<TSocialFundYear> FundYearMap =
    TDbColumnMap<TSocialFundYear>()
        .Int("rok", &TSocialFundYear::Year)
        .Flag("tworzy_fundusz", &TSocialFundYear::CreatesFund)
        .Money("podstawa", &TSocialFundYear::BaseWage)
        .Money("odpis_na_etat", &TSocialFundYear::WriteOffPerEmployee)
        .Money("etaty", &TSocialFundYear::Employees)
        .Money("zwiekszenia", &TSocialFundYear::Increase)
        .Money("saldo_poczatkowe", &TSocialFundYear::OpeningBalance)
        .Text("uwagi", &TSocialFundYear::Notes);
// Year, CreatedBy and CreatedAt are not in the map either, so they need separate handling. Kind is
// stored as its ordinal plus one: sfeTransfer is 1 and sfeExpense is 3.
inline const TDbColumnMap<TSocialFundEntry> FundEntryMap =
    TDbColumnMap<TSocialFundEntry>()
        .Coded("rodzaj", &TSocialFundEntry::Kind, SocialFundEntryKindToDb, SocialFundEntryKindFromDb)
        .Day("data_zapisu", &TSocialFundEntry::EntryDate)
        .Money("kwota", &TSocialFundEntry::Amount)
        .Text("opis", &TSocialFundEntry::Description);
// Thresholds is a list and has no column here; a type handled through this map alone carries no
// thresholds.
inline const TDbColumnMap<TSocialBenefitType> FundTypeMap =
    TDbColumnMap<TSocialBenefitType>()
        .Text("nazwa", &TSocialBenefitType::Name)
        .Coded("forma", &TSocialBenefitType::Form, SocialBenefitFormToDb, SocialBenefitFormFromDb)
        .Coded("bez_oswiadczenia", &TSocialBenefitType::NoStatement, SocialNoStatementRuleToDb, SocialNoStatementRuleFromDb)
        .Flag("aktywny", &TSocialBenefitType::Active)
        .Text("uwagi", &TSocialBenefitType::Notes);

// PersonName and ReviewReason are left out, so filling them is up to other code.
inline const TDbColumnMap<TSocialIncomeStatement> FundStatementMap =
    TDbColumnMap<TSocialIncomeStatement>()
        .Int("id_umowa_wykonawca", &TSocialIncomeStatement::PersonId)
        .Int("rok", &TSocialIncomeStatement::Year)
        .Day("data_zlozenia", &TSocialIncomeStatement::FiledOn)
        .Money("dochod_na_osobe", &TSocialIncomeStatement::IncomePerPerson)
        .Int("liczba_osob", &TSocialIncomeStatement::FamilySize)
        .Text("uwagi", &TSocialIncomeStatement::Notes);
inline const TDbColumnMap<TSocialPreviousExemption> FundPreviousMap =
    TDbColumnMap<TSocialPreviousExemption>()
        .Int("id_umowa_wykonawca", &TSocialPreviousExemption::PersonId)
        .Int("rok", &TSocialPreviousExemption::Year)
        .Money("kwota", &TSocialPreviousExemption::Amount)
        .Text("uwagi", &TSocialPreviousExemption::Notes);
// Form has its own column here besides the one on the benefit type, so a grant can hold a
// different form from its type. TypeName, PersonName, PayrollNumber, PaidAmount and Approved are
// not mapped; changing them in a grant does not reach these columns.
inline const TDbColumnMap<TSocialBenefitGrant> FundGrantMap =
    TDbColumnMap<TSocialBenefitGrant>()
        .Int("id_zfss_rodzaj", &TSocialBenefitGrant::BenefitTypeId)
        .Int("id_umowa_wykonawca", &TSocialBenefitGrant::PersonId)
        .Coded("forma", &TSocialBenefitGrant::Form, SocialBenefitFormToDb, SocialBenefitFormFromDb)
        .Money("kwota", &TSocialBenefitGrant::Amount)
        .Day("data_przyznania", &TSocialBenefitGrant::GrantDate)
        .Int("rok_wyplaty", &TSocialBenefitGrant::PayYear)
        .Int("miesiac_wyplaty", &TSocialBenefitGrant::PayMonth)
        .Int("id_lista_plac", &TSocialBenefitGrant::PayrollId)
        .Text("uwagi", &TSocialBenefitGrant::Notes);
