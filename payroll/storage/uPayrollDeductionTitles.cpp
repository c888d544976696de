// Deduction titles of a company's persons: stored under their versions with what each withheld so far, the
// history of the amounts withheld on payroll lists and bills, and the amount a bill leaves free.

#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbColumnMap.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QDate>
#include <algorithm>

namespace {

// The title's columns a save writes besides id_firma and the audit; the reader reads them back the same way.
const TDbColumnMap<TDeductionTitle> TitleMap =
    TDbColumnMap<TDeductionTitle>()
        .Int("id_umowa_wykonawca", &TDeductionTitle::PersonId)
        .Coded("rodzaj", &TDeductionTitle::Kind, DeductionKindToDb, DeductionKindFromDb)
        .Text("wierzyciel", &TDeductionTitle::Creditor)
        .Text("adres_1", &TDeductionTitle::Address1)
        .Text("adres_2", &TDeductionTitle::Address2)
        .Text("sygnatura", &TDeductionTitle::Reference)
        .Text("rachunek", &TDeductionTitle::Account)
        .Money("kwota_zadluzenia", &TDeductionTitle::Debt)
        .Money("kwota_miesieczna", &TDeductionTitle::MonthlyAmount)
        .Day("data_od", &TDeductionTitle::DateFrom)
        .Day("data_do", &TDeductionTitle::DateTo)
        .Int("kolejnosc", &TDeductionTitle::Order)
        .Text("uwagi", &TDeductionTitle::Notes)
        .Coded("zakres", &TDeductionTitle::Scope, DeductionScopeToDb, DeductionScopeFromDb)
        .Day("data_doreczenia", &TDeductionTitle::ServedDate)
        .Money("potracono_wczesniej", &TDeductionTitle::PriorDeducted);
// Has to stay below TitleMap, which must be initialised before its names are taken.
const QStringList TitleColumns = TitleMap.Names();

// Starts with a comma because it is appended to the column list. Separate subqueries keep one row
// per title: joining 3 payroll rows and 2 bill rows would give 6 rows and wrong sums. COALESCE
// matters on each side, as NULL plus a number is NULL in SQL. The first total takes in drafts, the
// second only documents in state 2, which HistoryLine reads as approved.
const QString SumsSelect = QStringLiteral(
    ", (SELECT COALESCE(SUM(d.kwota), 0) FROM lista_plac_potracenie d WHERE d.id_potracenie = t.id) + (SELECT COALESCE(SUM(b.kwota), 0) "
    "FROM umowa_rachunek_potracenie b WHERE b.id_potracenie = t.id) AS potracono, (SELECT COALESCE(SUM(d.kwota), 0) FROM "
    "lista_plac_potracenie d JOIN lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac "
    "WHERE d.id_potracenie = t.id AND l.stan = 2) + (SELECT COALESCE(SUM(b.kwota), 0) FROM umowa_rachunek_potracenie b JOIN "
    "umowa_rachunek r ON r.id = b.id_umowa_rachunek WHERE b.id_potracenie = t.id AND r.stan = 2) AS potracono_zatwierdzone");

// A sum of the database, NULL as 0, to whole grosze.
Currency SumOf(const TDbRow& R, const char* AColumn)
{
    // The column is missing when the titles were queried without sums, and the result is then 0 as
    // well. A zero therefore means "nothing withheld" only after a query with AWithSums.
    const TDbField* f = R.FindField(AColumn);
    return f && !f->IsNull() ? RoundMoney(f->AsCurrency()) : Currency();
}

// Fills what the payroll and the bill queries of GetDeductionHistory have in common, so both must
// select these columns under the same names. The ids, the number and the period are added by each
// caller.
TDeductionHistoryLine HistoryLine(const TDbRow& R)
{
    TDeductionHistoryLine h;
    h.TitleId = R.Int("id_potracenie");
    h.Amount = R.Money("kwota");
    h.PaymentDate = PayrollRowDay(R, "data_wyplaty");
    h.Approved = R.Int("stan") == 2;
    h.Kind = DeductionKindFromDb(R.Int("rodzaj"));
    h.Creditor = R.Text("wierzyciel");
    h.Reference = R.Text("sygnatura");
    h.PersonName = PayrollRowPersonName(R);
    return h;
}

} // namespace

// ACondition goes into the SQL as text, so it has to be written in the code with its values passed
// as parameters. Names and values are paired by position. The condition may use the aliases t for
// the title and w for the person.
TDeductionTitles TPayrollRepository::QueryDeductionTitles(const QString& ACondition, const QStringList& AParamNames,
                                                          const QList<qint32>& AParamValues, bool AWithSums)
{
    return PayrollReadRows(*FConnection,
               QStringLiteral("SELECT t.id, t.id_firma, t.id_umowa_wykonawca, t.rodzaj, t.wierzyciel, t.adres_1, t.adres_2, t.sygnatura, "
                              "t.rachunek, t.kwota_zadluzenia, t.kwota_miesieczna, t.data_od, t.data_do, t.kolejnosc, t.uwagi, t.utworzyl, "
                              "t.data_utworzenia, t.zmienil, t.data_modyfikacji, t.wersja, t.zakres, t.data_doreczenia, "
                              "t.potracono_wczesniej, w.nazwisko, w.imie")
                   + (AWithSums ? SumsSelect : QString())
                   + QStringLiteral(" FROM potracenie t JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca WHERE ") + ACondition
                   + QStringLiteral(" ORDER BY t.rodzaj, t.kolejnosc, t.data_od, t.id"),
               AParamNames, AParamValues, [](const TDbRow& r) {
                   TDeductionTitle t = PayrollRowPersonRecord(r, TitleMap);
                   t.Deducted = SumOf(r, "potracono");
                   t.DeductedApproved = SumOf(r, "potracono_zatwierdzone");
                   return t;
               });
}

TDeductionTitles TPayrollRepository::GetDeductions(qint32 ACompanyId, qint32 APersonId)
{
    RequirePayrollDataRead<EPayrollError>(PayrollListFunctions());
    // APersonId 0 reads the whole company. The sums are asked for in both cases.
    TDeductionTitles list =
        APersonId != 0 ? QueryDeductionTitles(QStringLiteral("t.id_firma = :id_firma AND t.id_umowa_wykonawca = :id_osoby"),
                                              {QStringLiteral("id_firma"), QStringLiteral("id_osoby")}, {ACompanyId, APersonId}, true)
                       : QueryDeductionTitles(QStringLiteral("t.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId}, true);
    // Names are ordered in the program, which replaces the order of the query. The tuple settles
    // equal names: the person's id comes first, so the titles of two namesakes do not mix, and
    // then kind, order, start date and id within a person.
    PayrollSortByName(list, &TDeductionTitle::PersonName,
                      [](const TDeductionTitle& t) { return std::tuple(t.PersonId, t.Kind, t.Order, t.DateFrom, t.Id); });
    return list;
}

// Reads with the sums because SaveDeduction and DeleteDeduction decide by them. An unknown id
// gives false and resets ATitle to a default title.
bool TPayrollRepository::FindDeduction(qint32 AId, TDeductionTitle& ATitle)
{
    const TDeductionTitles found = QueryDeductionTitles(QStringLiteral("t.id = :id"), {QStringLiteral("id")}, {AId}, true);
    ATitle = found.isEmpty() ? TDeductionTitle() : found.first();
    return !found.isEmpty();
}

// Checks and writes a normalised copy; ATitle is filled again from the database at the end. Id 0
// means a new title.
void TPayrollRepository::SaveDeduction(TDeductionTitle& ATitle, const QString& AUser)
{
    RequirePayrollWrite(ATitle.Id == 0);
    const TDeductionTitle t = NormalizeDeductionTitle(ATitle);
    if (const TPayrollValidationResult v = ValidateDeductionTitle(t); !v.Valid)
        throw EPayrollError(v.Message);
    TContractPerson person;
    if (!FPersons->FindPerson(t.PersonId, person) || person.CompanyId != t.CompanyId)
        throw EPayrollError(QStringLiteral("Pracownik potrącenia nie należy do firmy."));
    TDeductionTitle stored;
    if (t.Id != 0) {
        if (!FindDeduction(t.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono tytułu potrącenia - mógł zostać usunięty."));
        // Compared early to name the other user. The write below gets t.Version and its own
        // conflict message for a change made after this read.
        if (stored.Version != t.Version)
            throw EPayrollConflictError(QStringLiteral("Tytuł potrącenia zmienił w międzyczasie inny użytkownik (%1) - zamknij okno i otwórz je ponownie.")
                                            .arg(stored.ModifiedBy));
        // Here any amount withheld counts, drafts included, while DeleteDeduction looks only at
        // the approved ones. Amounts already taken from one person must not end up under another.
        if (stored.PersonId != t.PersonId && stored.Deducted > Currency())
            throw EPayrollError(QStringLiteral("Z tytułu potrącano już wynagrodzenie - pracownika nie można zmienić (dodaj nowy tytuł)."));
    }
    // When the title passes to another person, both are recalculated: one gains the deduction and
    // the other loses it.
    QList<qint32> persons{t.PersonId};
    if (stored.Id != 0 && stored.PersonId != t.PersonId)
        persons << stored.PersonId;
    const TDateTime at = Now();
    const QString user = AUser.trimmed();
    // Declared outside the lambda because a new title gets its id inside the write, and the read
    // at the end needs it.
    qint32 id = t.Id;
    ChangeAndRecalculate(persons, [&] {
        id = PayrollWriteVersioned(
            *FConnection, QStringLiteral("potracenie"), TitleColumns, t.Id, t.Version, user, at,
            PayrollBindCompanyRecord(TitleMap, t),
            QStringLiteral("Tytuł potrącenia zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    });
    // Gives the caller the new version and audit data, so that a second save from the same window
    // passes the version check.
    if (!FindDeduction(id, ATitle))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego tytułu potrącenia."));
}

void TPayrollRepository::DeleteDeduction(qint32 AId)
{
    RequireSessionRight<EPayrollError>(PayrollsFunction, TUserPermission::upDelete);
    // Read first and again under the write lock: a list approved on another station meanwhile counts.
    const auto stored = [&]() -> std::optional<QList<qint32>> {
        TDeductionTitle t;
        // Null tells that the title is already gone, which is no error here. Otherwise the lambda
        // gives the persons to recalculate, or throws when the title must stay.
        if (!FindDeduction(AId, t))
            return std::nullopt;
        // Amounts on lists and bills not yet approved do not stop the delete; their rows are
        // removed together with the title.
        if (t.DeductedApproved > Currency())
            throw EPayrollError(Format(QStringLiteral("Z tytułu „%s” potrącono %s na zatwierdzonych listach płac lub rachunkach - zamiast "
                                                      "usuwać wpisz dzień „do”."),
                                       t.DisplayText(), FormatZloty(t.DeductedApproved)));
        return QList<qint32>{t.PersonId};
    };
    // The withheld rows first: they refer to the title.
    DeleteStoredAndRecalculate(AId, stored,
                               {"DELETE FROM lista_plac_potracenie WHERE id_potracenie = :id",
                                "DELETE FROM umowa_rachunek_potracenie WHERE id_potracenie = :id", "DELETE FROM potracenie WHERE id = :id"});
}

// Runs one query for payroll lists and one for bills and merges them into a single history.
// ATitleId 0 gives the titles of the whole company, otherwise byTitle narrows both queries to one.
TDeductionHistoryLines TPayrollRepository::GetDeductionHistory(qint32 ACompanyId, qint32 ATitleId)
{
    const QString byTitle = ATitleId != 0 ? QStringLiteral(" AND t.id = :id_tytulu") : QString();
    const QStringList names{QStringLiteral("id_firma"), QStringLiteral("id_tytulu")};
    const QList<qint32> values{ACompanyId, ATitleId};
    const TDeductionHistoryLines items = PayrollReadRows(*FConnection,
                   QStringLiteral("SELECT d.id_potracenie, d.kwota, p.id AS id_pozycji, p.id_umowa_wykonawca, l.id AS id_listy, l.numer, l.rok, "
                                  "l.miesiac, l.data_wyplaty, l.stan, t.rodzaj, t.wierzyciel, t.sygnatura, w.nazwisko, w.imie FROM "
                                  "lista_plac_potracenie d JOIN potracenie t ON t.id = d.id_potracenie JOIN lista_plac_pozycja p ON "
                                  "p.id = d.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_wykonawca w ON "
                                  "w.id = p.id_umowa_wykonawca WHERE t.id_firma = :id_firma")
                       + byTitle + QStringLiteral(" ORDER BY l.data_wyplaty DESC, d.id DESC"),
                   names, values, [](const TDbRow& r) {
                       // The common part comes first, then what a payroll list alone has: the
                       // item, and the year and month stored on the list itself.
                       TDeductionHistoryLine h = HistoryLine(r);
                       h.ItemId = r.Int("id_pozycji");
                       h.PersonId = r.Int("id_umowa_wykonawca");
                       h.PayrollId = r.Int("id_listy");
                       h.PayrollNumber = r.Text("numer");
                       h.Year = r.Int("rok");
                       h.Month = r.Int("miesiac");
                       return h;
                   });
    const TDeductionHistoryLines bills = PayrollReadRows(*FConnection,
                   QStringLiteral("SELECT b.id_potracenie, b.kwota, r.id AS id_rachunku, r.id_umowa_wykonawca, r.numer, r.data_wyplaty, r.stan, "
                                  "t.rodzaj, t.wierzyciel, t.sygnatura, w.nazwisko, w.imie FROM umowa_rachunek_potracenie b JOIN potracenie t "
                                  "ON t.id = b.id_potracenie JOIN umowa_rachunek r ON r.id = b.id_umowa_rachunek JOIN umowa_wykonawca w ON "
                                  "w.id = r.id_umowa_wykonawca WHERE t.id_firma = :id_firma")
                       + byTitle + QStringLiteral(" ORDER BY r.data_wyplaty DESC, b.id DESC"),
                   names, values, [](const TDbRow& r) {
                       TDeductionHistoryLine h = HistoryLine(r);
                       h.BillId = r.Int("id_rachunku");
                       h.PersonId = r.Int("id_umowa_wykonawca");
                       // A bill's number goes into the same field as a payroll's, so a reader
                       // tells the two apart by BillId or PayrollId.
                       h.PayrollNumber = r.Text("numer");
                       // The bill query selects no year or month, so they are taken from the
                       // payment date. Without a date both keep their defaults.
                       if (h.PaymentDate != 0) {
                           const QDate d = ToQDate(h.PaymentDate);
                           h.Year = d.year();
                           h.Month = d.month();
                       }
                       return h;
                   });
    // Both newest first: merged, a payroll line before a bill line of its day.
    TDeductionHistoryLines result;
    result.reserve(items.size() + bills.size());
    int i = 0, b = 0;
    while (i < items.size() || b < bills.size()) {
        // Takes the later date of the two heads and relies on both queries ordering by payment
        // date descending. The test for used-up bills comes first, so bills[b] is not read past
        // its end. Payroll lines of 10 May and 10 April with bills of 10 May and 20 April give:
        // payroll 10 May, bill 10 May, bill 20 April, payroll 10 April.
        if (b == bills.size() || (i < items.size() && items[i].PaymentDate >= bills[b].PaymentDate))
            result << items[i++];
        else
            result << bills[b++];
    }
    return result;
}

// Lets a bill use the payroll's rule for the amount free of deductions. An item and an employment
// contract are made up in memory for the person and the day, and neither is stored here.
Currency TPayrollRepository::ContractFreeAmount(qint32 APersonId, TDateTime ADate)
{
    TContractPerson person;
    // Without rates or for an unknown person the result is zero, which a caller cannot tell from a
    // calculated zero.
    if (!FRates || !FPersons->FindPerson(APersonId, person))
        return {};
    const TDateTime day = DateOf(ADate);
    const QDate d = ToQDate(day);
    // Only the period and the payment date are filled in; the other fields of the item keep their
    // defaults.
    TPayrollItem item;
    item.Year = d.year();
    item.Month = d.month();
    item.PaymentDate = day;
    const TEmploymentContract contract = NewEmploymentContract(person.CompanyId, APersonId, day);
    const TPersonStatement statement = FPersons->StatementOn(APersonId, day);
    const TPayrollCalcContext context;
    const Currency free = PayrollFreeAmount(item, contract, person, statement, context, RatesOnDay(day), 1, 1);
    // A negative result is raised to zero, so a caller can subtract the free amount without
    // increasing what may be withheld.
    return free > Currency() ? free : Currency();
}
