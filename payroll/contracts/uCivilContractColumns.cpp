// The columns of the civil-contract store's records, named once for the saves and the readers.

#include "payroll/contracts/uCivilContractStoreInternal.h"

// Ties each column to its member once, so that the column list, the binding and the reading of a
// person come from the same place. A new column added here reaches every statement built from the
// map. The id, version and audit columns are not in it, so code that writes them has to name and
// bind them itself.
const TDbColumnMap<TContractPerson>& CcPersonMap()
{
    // Built on the first call and kept for the rest of the program. That also lets other source
    // files use such maps in their own static initialisers, as the bill calculation columns do,
    // without depending on the order in which files are initialised.
    static const TDbColumnMap<TContractPerson> map = TDbColumnMap<TContractPerson>()
                                                         .Text("imie", &TContractPerson::FirstName)
                                                         .Text("drugie_imie", &TContractPerson::SecondName)
                                                         .Text("nazwisko", &TContractPerson::LastName)
                                                         .Text("pesel", &TContractPerson::Pesel)
                                                         .Text("nip", &TContractPerson::Nip)
                                                         .Day("data_urodzenia", &TContractPerson::BirthDate)
                                                         .Text("kod_kraju", &TContractPerson::CountryCode)
                                                         .Text("wojewodztwo", &TContractPerson::Voivodeship)
                                                         .Text("powiat", &TContractPerson::County)
                                                         .Text("gmina", &TContractPerson::Commune)
                                                         .Text("ulica", &TContractPerson::Street)
                                                         .Text("nr_domu", &TContractPerson::HouseNumber)
                                                         .Text("nr_lokalu", &TContractPerson::FlatNumber)
                                                         .Text("miejscowosc", &TContractPerson::City)
                                                         .Text("kod_pocztowy", &TContractPerson::PostalCode)
                                                         .Text("poczta", &TContractPerson::Post)
                                                         .Text("kod_urzedu", &TContractPerson::TaxOfficeCode)
                                                         .Text("oddzial_nfz", &TContractPerson::NfzBranch)
                                                         .Text("rachunek", &TContractPerson::BankAccount)
                                                         .Text("email", &TContractPerson::Email)
                                                         .Text("telefon", &TContractPerson::Phone)
                                                         .Text("uwagi", &TContractPerson::Notes)
                                                         .Flag("aktywny", &TContractPerson::Active)
                                                         .Text("nazwisko_rodowe", &TContractPerson::FamilyName)
                                                         .Text("obywatelstwo", &TContractPerson::Citizenship);
    return map;
}

// The registered address is a record of its own with prefixed columns. Its zameldowanie_gmina
// cannot be mistaken for the gmina of the person map, so both lists can stand in one statement
// without a name appearing twice.
const TDbColumnMap<TPersonAddress>& CcRegisteredAddressMap()
{
    static const TDbColumnMap<TPersonAddress> map = TDbColumnMap<TPersonAddress>()
                                                        .Text("zameldowanie_kod_pocztowy", &TPersonAddress::PostalCode)
                                                        .Text("zameldowanie_miejscowosc", &TPersonAddress::City)
                                                        .Text("zameldowanie_gmina", &TPersonAddress::Commune)
                                                        .Text("zameldowanie_ulica", &TPersonAddress::Street)
                                                        .Text("zameldowanie_nr_domu", &TPersonAddress::HouseNumber)
                                                        .Text("zameldowanie_nr_lokalu", &TPersonAddress::FlatNumber);
    return map;
}

// A statement holds from its obowiazuje_od day, and CalculateWith asks for the one in force on the
// bill's payment date. A change to these fields can therefore alter the contributions and tax of
// bills paid under it. The person it belongs to is not part of the map and must be bound
// separately.
const TDbColumnMap<TPersonStatement>& CcStatementMap()
{
    // A Coded column names two converters, the first for writing and the second for reading. They
    // have to agree on every code, or a value would come back from the database as a different
    // one.
    static const TDbColumnMap<TPersonStatement> map =
        TDbColumnMap<TPersonStatement>()
            .Day("obowiazuje_od", &TPersonStatement::ValidFrom)
            .Flag("uczen_student", &TPersonStatement::Student)
            .Flag("umowa_o_prace", &TPersonStatement::EmployedMinWage)
            .Flag("inne_zlecenie", &TPersonStatement::OtherMandateMinWage)
            .Coded("dzialalnosc", &TPersonStatement::Business, PersonBusinessToDb, PersonBusinessFromDb)
            .Coded("prawo_do_emerytury", &TPersonStatement::PensionRight, PensionRightToDb, PensionRightFromDb)
            .Coded("niepelnosprawnosc", &TPersonStatement::Disability, DisabilityDegreeToDb, DisabilityDegreeFromDb)
            .Flag("dobrowolne_chorobowe", &TPersonStatement::VoluntarySickness)
            .Flag("dobrowolne_spoleczne", &TPersonStatement::VoluntarySocial)
            .Coded("pit2", &TPersonStatement::Pit2, Pit2FractionToDb, Pit2FractionFromDb)
            .Flag("bez_ulgi_dla_mlodych", &TPersonStatement::YouthReliefWaived)
            .Coded("ulga", &TPersonStatement::Relief, TaxReliefToDb, TaxReliefFromDb)
            .Text("uwagi", &TPersonStatement::Notes);
    return map;
}

// Covers the status and the three registration dates as well as the terms of the contract. A save
// that binds the whole map writes all of them, so it has to start from a fully loaded contract;
// fields left at their defaults would overwrite what is stored.
const TDbColumnMap<TCivilContract>& CcContractMap()
{
    // Unlike the bill maps, this one includes stan and uwagi, so a statement that uses it must not
    // add those two columns again.
    static const TDbColumnMap<TCivilContract> map =
        TDbColumnMap<TCivilContract>()
            .Int("id_umowa_wykonawca", &TCivilContract::PersonId)
            .Coded("rodzaj", &TCivilContract::Kind, ContractKindToDb, ContractKindFromDb)
            .Text("numer", &TCivilContract::Number)
            .Day("data_zawarcia", &TCivilContract::ConclusionDate)
            .Day("data_rozpoczecia", &TCivilContract::StartDate)
            .Day("data_zakonczenia", &TCivilContract::EndDate)
            .Text("przedmiot", &TCivilContract::Subject)
            .Coded("sposob_wynagrodzenia", &TCivilContract::PayKind, ContractPayKindToDb, ContractPayKindFromDb)
            .Money("kwota", &TCivilContract::Amount)
            .Money("stawka_godzinowa", &TCivilContract::HourlyRate)
            .Int("prawa_autorskie", &TCivilContract::CopyrightPercent)
            .Flag("w_siedzibie", &TCivilContract::AtPayerPremises)
            .Text("kod_zawodu", &TCivilContract::OccupationCode)
            .Flag("ochrona_egzekucja", &TCivilContract::EnforcementProtected)
            .Coded("stan", &TCivilContract::Status, ContractStatusToDb, ContractStatusFromDb)
            .Day("zus_zgloszenie", &TCivilContract::ZusRegisteredOn)
            .Day("zus_wyrejestrowanie", &TCivilContract::ZusDeregisteredOn)
            .Day("rud_zgloszenie", &TCivilContract::RudSentOn)
            .Text("uwagi", &TCivilContract::Notes);
    return map;
}

// Holds what is entered for a bill, as opposed to what is calculated from it. SaveBill writes
// these columns on both insert and update, while a recalculation never touches them. The contract,
// status, notes and audit columns are added by SaveBill itself.
const TDbColumnMap<TContractBill>& CcBillInputMap()
{
    // SaveBill joins these names with those of the calculation map in one INSERT. A column listed
    // in both would be named twice and the statement would fail, so the two maps must stay
    // disjoint.
    static const TDbColumnMap<TContractBill> map = TDbColumnMap<TContractBill>()
                                                       .Text("numer", &TContractBill::Number)
                                                       .Day("data_wystawienia", &TContractBill::IssueDate)
                                                       .Day("data_wyplaty", &TContractBill::PaymentDate)
                                                       .Day("okres_od", &TContractBill::PeriodFrom)
                                                       .Day("okres_do", &TContractBill::PeriodTo)
                                                       .Money("godziny", &TContractBill::Hours)
                                                       .Money("brutto", &TContractBill::Gross);
    return map;
}

// Holds the results of CalculateWith. The insert of a new bill and every later recalculation take
// their columns from here, so a new result field needs only a line in this map and a column in the
// table. Nothing entered by the user belongs here, because recalculating a draft overwrites the
// whole set.
const TDbColumnMap<TContractBill>& CcBillCalculationMap()
{
    using B = TContractBill;
    static const TDbColumnMap<B> map = TDbColumnMap<B>()
                                           .Coded("tytul_ubezpieczenia", &B::Insurance, ContractInsuranceToDb, ContractInsuranceFromDb)
                                           .Text("kod_tytulu", &B::InsuranceCode)
                                           .Money("podstawa_emerytalna", &B::PensionBase)
                                           .Money("podstawa_spoleczna", &B::SocialBase)
                                           .Money("podstawa_zdrowotna", &B::HealthBase)
                                           .Money("emerytalna_ubezpieczony", &B::PensionInsured)
                                           .Money("emerytalna_platnik", &B::PensionPayer)
                                           .Money("rentowa_ubezpieczony", &B::DisabilityInsured)
                                           .Money("rentowa_platnik", &B::DisabilityPayer)
                                           .Money("chorobowa", &B::Sickness)
                                           .Money("wypadkowa", &B::Accident)
                                           .Money("fp", &B::LaborFund)
                                           .Money("fgsp", &B::Fgsp)
                                           .Money("zdrowotna", &B::Health)
                                           .Coded("opodatkowanie", &B::TaxMode, ContractTaxModeToDb, ContractTaxModeFromDb)
                                           .Money("przychod_zwolniony", &B::ExemptRevenue)
                                           .Coded<TBillRelief>("ulga", &B::Relief, BillReliefToDb, BillReliefFromDb)
                                           .Money("skladki_odliczone", &B::DeductedSocial)
                                           .Money("koszty", &B::Costs)
                                           .Money("koszty_autorskie", &B::CopyrightCosts)
                                           .Money("podstawa_podatku", &B::TaxBase)
                                           .Money("pit2", &B::Pit2Reduction)
                                           .Money("podatek", &B::Tax)
                                           .Money("do_wyplaty", &B::Net)
                                           .Money("ppk_podstawa", &B::PpkBase)
                                           .Money("ppk_uczestnik", &B::PpkEmployee)
                                           .Money("ppk_uczestnik_dodatkowa", &B::PpkEmployeeExtra)
                                           .Money("ppk_podmiot", &B::PpkEmployer)
                                           .Money("ppk_podmiot_dodatkowa", &B::PpkEmployerExtra)
                                           .Money("ppk_przychod", &B::PpkIncome)
                                           .Money("potracenia", &B::DeductionTotal);
    return map;
}
