// Reading persons, statements, contracts and bills. Conditions come only from the constants below and
// values only as named integer parameters.

#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/contracts/uCivilContractStoreInternal.h"
#include "payroll/contracts/uPayrollRowReaders.h"
#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

const QString CcPersonSelect = QStringLiteral(
    "SELECT id, id_firma, imie, drugie_imie, nazwisko, pesel, nip, data_urodzenia, kod_kraju, wojewodztwo, powiat, gmina, "
    "ulica, nr_domu, nr_lokalu, miejscowosc, kod_pocztowy, poczta, kod_urzedu, oddzial_nfz, rachunek, email, telefon, uwagi, "
    "aktywny, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja, nazwisko_rodowe, obywatelstwo, "
    "zameldowanie_kod_pocztowy, zameldowanie_miejscowosc, zameldowanie_gmina, zameldowanie_ulica, zameldowanie_nr_domu, "
    "zameldowanie_nr_lokalu FROM umowa_wykonawca WHERE ");
const QString CcPersonOrder = QStringLiteral(" ORDER BY nazwisko, imie, id");
const QString CcPersonsOfCompany = QStringLiteral("id_firma = :id_firma");
const QString CcOnlyActive = QStringLiteral(" AND aktywny = 1");
const QString CcPersonById = QStringLiteral("id = :id");

const QString CcStatementColumns = QStringLiteral(
    "SELECT id, id_umowa_wykonawca, obowiazuje_od, uczen_student, umowa_o_prace, inne_zlecenie, dzialalnosc, "
    "prawo_do_emerytury, niepelnosprawnosc, dobrowolne_chorobowe, dobrowolne_spoleczne, pit2, bez_ulgi_dla_mlodych, ulga, "
    "uwagi, utworzyl, data_utworzenia FROM umowa_oswiadczenie ");
const QString CcStatementOrder = QStringLiteral(" ORDER BY obowiazuje_od DESC, id DESC");
const QString CcStatementSelect = CcStatementColumns + QStringLiteral("WHERE id_umowa_wykonawca = :id") + CcStatementOrder;
const QString CcCompanyStatementSelect =
    CcStatementColumns + QStringLiteral("WHERE id_umowa_wykonawca IN (SELECT id FROM umowa_wykonawca WHERE id_firma = :id)") +
    CcStatementOrder;

const QString CcContractSelect = QStringLiteral(
    "SELECT u.id, u.id_firma, u.id_umowa_wykonawca, u.rodzaj, u.numer, u.data_zawarcia, u.data_rozpoczecia, "
    "u.data_zakonczenia, u.przedmiot, u.sposob_wynagrodzenia, u.kwota, u.stawka_godzinowa, u.prawa_autorskie, u.w_siedzibie, "
    "u.stan, u.zus_zgloszenie, u.zus_wyrejestrowanie, u.rud_zgloszenie, u.uwagi, u.utworzyl, u.data_utworzenia, u.zmienil, "
    "u.data_modyfikacji, u.wersja, u.kod_zawodu, u.ochrona_egzekucja, w.nazwisko, w.imie FROM umowa u "
    "JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca WHERE ");
const QString CcContractOrder = QStringLiteral(" ORDER BY u.data_zawarcia DESC, u.id DESC");
const QString CcContractsOfCompany = QStringLiteral("u.id_firma = :id_firma");
const QString CcContractsOfPerson = QStringLiteral(" AND u.id_umowa_wykonawca = :id_osoby");
const QString CcContractById = QStringLiteral("u.id = :id");

const QString CcBillSelect = QStringLiteral(
    "SELECT r.id, r.id_firma, r.id_umowa, r.id_umowa_wykonawca, r.numer, r.data_wystawienia, r.data_wyplaty, r.okres_od, "
    "r.okres_do, r.godziny, r.brutto, r.tytul_ubezpieczenia, r.kod_tytulu, r.podstawa_emerytalna, r.podstawa_spoleczna, "
    "r.podstawa_zdrowotna, r.emerytalna_ubezpieczony, r.emerytalna_platnik, r.rentowa_ubezpieczony, r.rentowa_platnik, "
    "r.chorobowa, r.wypadkowa, r.fp, r.fgsp, r.zdrowotna, r.opodatkowanie, r.przychod_zwolniony, r.ulga, r.skladki_odliczone, "
    "r.koszty, r.koszty_autorskie, r.podstawa_podatku, r.pit2, r.podatek, r.do_wyplaty, r.ppk_podstawa, r.ppk_uczestnik, "
    "r.ppk_uczestnik_dodatkowa, r.ppk_podmiot, r.ppk_podmiot_dodatkowa, r.ppk_przychod, r.potracenia, r.stan, r.uwagi, "
    "r.utworzyl, r.data_utworzenia, r.zmienil, r.data_modyfikacji, r.wersja, u.numer AS numer_umowy, u.rodzaj AS rodzaj_umowy, "
    "w.nazwisko, w.imie FROM umowa_rachunek r JOIN umowa u ON u.id = r.id_umowa "
    "JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE ");
const QString CcBillOrder = QStringLiteral(" ORDER BY r.data_wyplaty DESC, r.id DESC");
const QString CcBillsOfCompany = QStringLiteral("r.id_firma = :id_firma");
const QString CcBillsOfContract = QStringLiteral(" AND r.id_umowa = :id_umowa");
const QString CcBillsOfPerson = QStringLiteral(" AND r.id_umowa_wykonawca = :id_osoby");
const QString CcBillsPaidBetween = QStringLiteral(" AND r.data_wyplaty >= :wyplata_od AND r.data_wyplaty < :wyplata_do");
const QString CcBillById = QStringLiteral("r.id = :id");
const QString CcBillsOfPersonOnly = QStringLiteral("r.id_umowa_wykonawca = :id");
const QString CcDeductionSelect =
    QStringLiteral("SELECT id_potracenie, rodzaj, kwota, opis FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek = :id ORDER BY id");

// "Nowak Anna"; the last name alone without a first name.
QString CcPersonName(const TDbRow& ARow)
{
    return (ARow.Text("nazwisko") + u' ' + ARow.Text("imie")).trimmed();
}

template <class TRow>
TContractPerson PersonFromRow(const TRow& ARow)
{
    TContractPerson p;
    p.Id = ARow.Int("id");
    p.CompanyId = ARow.Int("id_firma");
    p.FirstName = ARow.Text("imie");
    p.SecondName = ARow.Text("drugie_imie");
    p.LastName = ARow.Text("nazwisko");
    p.Pesel = ARow.Text("pesel");
    p.Nip = ARow.Text("nip");
    p.BirthDate = PayrollRowDay(ARow, "data_urodzenia");
    p.CountryCode = ARow.Text("kod_kraju");
    p.Voivodeship = ARow.Text("wojewodztwo");
    p.County = ARow.Text("powiat");
    p.Commune = ARow.Text("gmina");
    p.Street = ARow.Text("ulica");
    p.HouseNumber = ARow.Text("nr_domu");
    p.FlatNumber = ARow.Text("nr_lokalu");
    p.City = ARow.Text("miejscowosc");
    p.PostalCode = ARow.Text("kod_pocztowy");
    p.Post = ARow.Text("poczta");
    p.TaxOfficeCode = ARow.Text("kod_urzedu");
    p.NfzBranch = ARow.Text("oddzial_nfz");
    p.BankAccount = ARow.Text("rachunek");
    p.Email = ARow.Text("email");
    p.Phone = ARow.Text("telefon");
    p.Notes = ARow.Text("uwagi");
    p.Active = ARow.Int("aktywny") == 1;
    PayrollRowAudit(ARow, p);
    p.FamilyName = ARow.Text("nazwisko_rodowe");
    p.Citizenship = ARow.Text("obywatelstwo");
    p.Registered.PostalCode = ARow.Text("zameldowanie_kod_pocztowy");
    p.Registered.City = ARow.Text("zameldowanie_miejscowosc");
    p.Registered.Commune = ARow.Text("zameldowanie_gmina");
    p.Registered.Street = ARow.Text("zameldowanie_ulica");
    p.Registered.HouseNumber = ARow.Text("zameldowanie_nr_domu");
    p.Registered.FlatNumber = ARow.Text("zameldowanie_nr_lokalu");
    return p;
}

TPersonStatement StatementFromRow(const TDbRow& ARow)
{
    TPersonStatement s;
    s.Id = ARow.Int("id");
    s.PersonId = ARow.Int("id_umowa_wykonawca");
    s.ValidFrom = PayrollRowDay(ARow, "obowiazuje_od");
    s.Student = ARow.Int("uczen_student") == 1;
    s.EmployedMinWage = ARow.Int("umowa_o_prace") == 1;
    s.OtherMandateMinWage = ARow.Int("inne_zlecenie") == 1;
    s.Business = PersonBusinessFromDb(ARow.Int("dzialalnosc"));
    s.PensionRight = PensionRightFromDb(ARow.Int("prawo_do_emerytury"));
    s.Disability = DisabilityDegreeFromDb(ARow.Int("niepelnosprawnosc"));
    s.VoluntarySickness = ARow.Int("dobrowolne_chorobowe") == 1;
    s.VoluntarySocial = ARow.Int("dobrowolne_spoleczne") == 1;
    s.Pit2 = Pit2FractionFromDb(ARow.Int("pit2"));
    s.YouthReliefWaived = ARow.Int("bez_ulgi_dla_mlodych") == 1;
    s.Relief = TaxReliefFromDb(ARow.Int("ulga"));
    s.Notes = ARow.Text("uwagi");
    s.CreatedBy = ARow.Text("utworzyl");
    s.CreatedAt = ARow.DateTime("data_utworzenia");
    return s;
}

TCivilContract ContractFromRow(const TDbRow& ARow)
{
    TCivilContract c;
    c.Id = ARow.Int("id");
    c.CompanyId = ARow.Int("id_firma");
    c.PersonId = ARow.Int("id_umowa_wykonawca");
    c.Kind = ContractKindFromDb(ARow.Int("rodzaj"));
    c.Number = ARow.Text("numer");
    c.ConclusionDate = PayrollRowDay(ARow, "data_zawarcia");
    c.StartDate = PayrollRowDay(ARow, "data_rozpoczecia");
    c.EndDate = PayrollRowDay(ARow, "data_zakonczenia");
    c.Subject = ARow.Text("przedmiot");
    c.PayKind = ContractPayKindFromDb(ARow.Int("sposob_wynagrodzenia"));
    c.Amount = ARow.Money("kwota");
    c.HourlyRate = ARow.Money("stawka_godzinowa");
    c.CopyrightPercent = ARow.Int("prawa_autorskie");
    c.AtPayerPremises = ARow.Int("w_siedzibie") == 1;
    c.Status = ContractStatusFromDb(ARow.Int("stan"));
    c.ZusRegisteredOn = PayrollRowDay(ARow, "zus_zgloszenie");
    c.ZusDeregisteredOn = PayrollRowDay(ARow, "zus_wyrejestrowanie");
    c.RudSentOn = PayrollRowDay(ARow, "rud_zgloszenie");
    c.Notes = ARow.Text("uwagi");
    PayrollRowAudit(ARow, c);
    c.OccupationCode = ARow.Text("kod_zawodu");
    c.EnforcementProtected = ARow.Int("ochrona_egzekucja") == 1;
    c.PersonName = CcPersonName(ARow);
    return c;
}

TContractBill BillFromRow(const TDbRow& ARow)
{
    TContractBill b;
    b.Id = ARow.Int("id");
    b.CompanyId = ARow.Int("id_firma");
    b.ContractId = ARow.Int("id_umowa");
    b.PersonId = ARow.Int("id_umowa_wykonawca");
    b.Number = ARow.Text("numer");
    b.IssueDate = PayrollRowDay(ARow, "data_wystawienia");
    b.PaymentDate = PayrollRowDay(ARow, "data_wyplaty");
    b.PeriodFrom = PayrollRowDay(ARow, "okres_od");
    b.PeriodTo = PayrollRowDay(ARow, "okres_do");
    b.Hours = ARow.Money("godziny");
    b.Gross = ARow.Money("brutto");
    b.Insurance = ContractInsuranceFromDb(ARow.Int("tytul_ubezpieczenia"));
    b.InsuranceCode = ARow.Text("kod_tytulu");
    b.PensionBase = ARow.Money("podstawa_emerytalna");
    b.SocialBase = ARow.Money("podstawa_spoleczna");
    b.HealthBase = ARow.Money("podstawa_zdrowotna");
    b.PensionInsured = ARow.Money("emerytalna_ubezpieczony");
    b.PensionPayer = ARow.Money("emerytalna_platnik");
    b.DisabilityInsured = ARow.Money("rentowa_ubezpieczony");
    b.DisabilityPayer = ARow.Money("rentowa_platnik");
    b.Sickness = ARow.Money("chorobowa");
    b.Accident = ARow.Money("wypadkowa");
    b.LaborFund = ARow.Money("fp");
    b.Fgsp = ARow.Money("fgsp");
    b.Health = ARow.Money("zdrowotna");
    b.TaxMode = ContractTaxModeFromDb(ARow.Int("opodatkowanie"));
    b.ExemptRevenue = ARow.Money("przychod_zwolniony");
    b.Relief = BillReliefFromDb(ARow.Int("ulga"));
    b.DeductedSocial = ARow.Money("skladki_odliczone");
    b.Costs = ARow.Money("koszty");
    b.CopyrightCosts = ARow.Money("koszty_autorskie");
    b.TaxBase = ARow.Money("podstawa_podatku");
    b.Pit2Reduction = ARow.Money("pit2");
    b.Tax = ARow.Money("podatek");
    b.Net = ARow.Money("do_wyplaty");
    b.PpkBase = ARow.Money("ppk_podstawa");
    b.PpkEmployee = ARow.Money("ppk_uczestnik");
    b.PpkEmployeeExtra = ARow.Money("ppk_uczestnik_dodatkowa");
    b.PpkEmployer = ARow.Money("ppk_podmiot");
    b.PpkEmployerExtra = ARow.Money("ppk_podmiot_dodatkowa");
    b.PpkIncome = ARow.Money("ppk_przychod");
    b.DeductionTotal = ARow.Money("potracenia");
    b.Status = ContractBillStatusFromDb(ARow.Int("stan"));
    b.Notes = ARow.Text("uwagi");
    PayrollRowAudit(ARow, b);
    b.ContractNumber = ARow.Text("numer_umowy");
    b.ContractKind = ContractKindFromDb(ARow.Int("rodzaj_umowy"));
    b.PersonName = CcPersonName(ARow);
    return b;
}

} // namespace

TContractPersons TCivilContractRepository::QueryPersons(const QString& ACondition, const TIntParams& AParams)
{
    TContractPersons persons;
    if (FConnection->IsSQLite()) {
        // Straight from SQLite's statement: a company's windows read all its persons.
        TSQLiteRows q(*FConnection, CcPersonSelect + ACondition + CcPersonOrder);
        for (const auto& [name, value] : AParams)
            q.SetInt(name, value);
        const TSQLiteNamedRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            persons.append(PersonFromRow(row));
    } else {
        TDbQuery q(*FConnection, CcPersonSelect + ACondition + CcPersonOrder);
        for (const auto& [name, value] : AParams)
            SetParamInt(q, name, value);
        const TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            persons.append(PersonFromRow(row));
    }
    if (persons.size() < 2)
        return persons;
    // The order every list of persons shows; the SQL order only prepares it. Polish collation whatever the
    // user's locale, so that Ł follows L as the users expect.
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct TKeyed {
        QCollatorSortKey Key;
        qint32 Id;
        int Index;
    };
    std::vector<TKeyed> keys;
    keys.reserve(static_cast<size_t>(persons.size()));
    for (int i = 0; i < persons.size(); ++i)
        keys.push_back({collator.sortKey(persons[i].LastFirstName()), persons[i].Id, i});
    std::sort(keys.begin(), keys.end(), [](const TKeyed& A, const TKeyed& B) {
        const int c = A.Key.compare(B.Key);
        return c != 0 ? c < 0 : A.Id < B.Id;
    });
    TContractPersons sorted;
    sorted.reserve(persons.size());
    for (const TKeyed& k : keys)
        sorted.append(persons[k.Index]);
    return sorted;
}

TContractPersons TCivilContractRepository::GetPersons(qint32 ACompanyId, bool AIncludeInactive)
{
    RequirePayrollDataRead<ECivilContractError>(PersonsRegisterFunctions());
    return QueryPersons(AIncludeInactive ? CcPersonsOfCompany : CcPersonsOfCompany + CcOnlyActive,
                        {{QStringLiteral("id_firma"), ACompanyId}});
}

bool TCivilContractRepository::FindPerson(qint32 AId, TContractPerson& APerson)
{
    RequirePayrollDataRead<ECivilContractError>(PersonsRegisterFunctions());
    const TContractPersons found = QueryPersons(CcPersonById, {{QStringLiteral("id"), AId}});
    if (found.isEmpty()) {
        APerson = TContractPerson();
        APerson.CountryCode.clear();
        APerson.Active = false;
        return false;
    }
    APerson = found.first();
    return true;
}

TPersonStatements TCivilContractRepository::GetStatements(qint32 APersonId)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    TPersonStatements statements;
    TDbQuery q(*FConnection, CcStatementSelect);
    SetParamInt(q, QStringLiteral("id"), APersonId);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        statements.append(StatementFromRow(row));
    return statements;
}

QHash<qint32, TPersonStatements> TCivilContractRepository::GetCompanyStatements(qint32 ACompanyId)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    QHash<qint32, TPersonStatements> statements;
    TDbQuery q(*FConnection, CcCompanyStatementSelect);
    SetParamInt(q, QStringLiteral("id"), ACompanyId);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TPersonStatement statement = StatementFromRow(row);
        statements[statement.PersonId].append(statement);
    }
    return statements;
}

TPersonStatement TCivilContractRepository::StatementOn(qint32 APersonId, TDateTime ADay)
{
    return TPersonStatementArrayHelper::StatementOn(GetStatements(APersonId), ADay);
}

TCivilContracts TCivilContractRepository::QueryContracts(const QString& ACondition, const TIntParams& AParams)
{
    TCivilContracts contracts;
    TDbQuery q(*FConnection, CcContractSelect + ACondition + CcContractOrder);
    for (const auto& [name, value] : AParams)
        SetParamInt(q, name, value);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        contracts.append(ContractFromRow(row));
    return contracts;
}

TCivilContracts TCivilContractRepository::GetContracts(qint32 ACompanyId, qint32 APersonId, qint32 AYear)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    TIntParams params{{QStringLiteral("id_firma"), ACompanyId}};
    QString condition = CcContractsOfCompany;
    if (APersonId != 0) {
        condition += CcContractsOfPerson;
        params.emplace_back(QStringLiteral("id_osoby"), APersonId);
    }
    TCivilContracts contracts = QueryContracts(condition, params);
    if (AYear != 0)
        contracts.removeIf([&](const TCivilContract& c) { return CcYearOf(c.ConclusionDate) != AYear; });
    return contracts;
}

bool TCivilContractRepository::FindContract(qint32 AId, TCivilContract& AContract)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    const TCivilContracts found = QueryContracts(CcContractById, {{QStringLiteral("id"), AId}});
    AContract = found.isEmpty() ? TCivilContract() : found.first();
    return !found.isEmpty();
}

TContractBills TCivilContractRepository::QueryBills(const QString& ACondition, const TIntParams& AParams, const TDateParams& ADates)
{
    TContractBills bills;
    TDbQuery q(*FConnection, CcBillSelect + ACondition + CcBillOrder);
    for (const auto& [name, value] : AParams)
        SetParamInt(q, name, value);
    for (const auto& [name, value] : ADates)
        SetParamDate(q, name, value);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        bills.append(BillFromRow(row));
    return bills;
}

void TCivilContractRepository::LoadBillDeductions(TContractBills& ABills)
{
    std::unique_ptr<TDbQuery> q;
    std::unique_ptr<TDbRow> row;
    for (TContractBill& bill : ABills) {
        // A zero total shows no lines, whatever rows a former calculation left.
        if (bill.DeductionTotal == Currency())
            continue;
        if (!q) {
            q = std::make_unique<TDbQuery>(*FConnection, CcDeductionSelect);
            row = std::make_unique<TDbRow>(*q);
        }
        q->Close();
        SetParamInt(*q, QStringLiteral("id"), bill.Id);
        for (q->Open(); !q->Eof(); q->Next())
            bill.Deductions.append(
                TBillDeduction{row->Int("id_potracenie"), row->Int("rodzaj"), row->Money("kwota"), row->Text("opis")});
    }
}

TContractBills TCivilContractRepository::GetBills(qint32 ACompanyId, const TContractBillFilter& AFilter)
{
    RequirePayrollDataRead<ECivilContractError>(CivilContractFunctions());
    TIntParams params{{QStringLiteral("id_firma"), ACompanyId}};
    QString condition = CcBillsOfCompany;
    if (AFilter.ContractId != 0) {
        condition += CcBillsOfContract;
        params.emplace_back(QStringLiteral("id_umowa"), AFilter.ContractId);
    }
    if (AFilter.PersonId != 0) {
        condition += CcBillsOfPerson;
        params.emplace_back(QStringLiteral("id_osoby"), AFilter.PersonId);
    }
    // A year, or a month of a year, is a range of payment days the database narrows to; a month of every
    // year only the loop below.
    TDateParams dates;
    if (AFilter.Year != 0) {
        const bool month = AFilter.Month >= 1 && AFilter.Month <= 12;
        const TDateTime from = EncodeDate(AFilter.Year, month ? AFilter.Month : 1, 1);
        const TDateTime to = month && AFilter.Month < 12 ? EncodeDate(AFilter.Year, AFilter.Month + 1, 1) : EncodeDate(AFilter.Year + 1, 1, 1);
        condition += CcBillsPaidBetween;
        dates = {{QStringLiteral("wyplata_od"), from}, {QStringLiteral("wyplata_do"), to}};
    }
    TContractBills bills = QueryBills(condition, params, dates);
    bills.removeIf([&](const TContractBill& b) {
        return (AFilter.Year != 0 && CcYearOf(b.PaymentDate) != AFilter.Year)
               || (AFilter.Month != 0 && CcMonthOf(b.PaymentDate) != AFilter.Month);
    });
    LoadBillDeductions(bills);
    return bills;
}

bool TCivilContractRepository::FindBill(qint32 AId, TContractBill& ABill)
{
    TContractBills found = QueryBills(CcBillById, {{QStringLiteral("id"), AId}});
    LoadBillDeductions(found);
    ABill = found.isEmpty() ? TContractBill() : found.first();
    return !found.isEmpty();
}

TContractBills TCivilContractRepository::PersonYearBills(qint32 APersonId, qint32 AYear)
{
    TContractBills bills = QueryBills(CcBillsOfPersonOnly, {{QStringLiteral("id"), APersonId}});
    bills.removeIf([&](const TContractBill& b) { return CcYearOf(b.PaymentDate) != AYear; });
    std::sort(bills.begin(), bills.end(), [](const TContractBill& A, const TContractBill& B) {
        const TDateTime a = DateOf(A.PaymentDate), b = DateOf(B.PaymentDate);
        return a != b ? a < b : A.Id < B.Id;
    });
    LoadBillDeductions(bills);
    return bills;
}
