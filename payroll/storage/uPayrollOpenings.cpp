// What a person brings from before the program: leave adjustments and the year's opening data.

#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbColumnMap.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

namespace {

// Ends at WHERE like the other selects here; the caller adds a condition on the alias k. The join
// supplies the surname and first name that ReadAdjustment puts together and the list is sorted by.
const QString AdjustmentSelect = QStringLiteral(
    "SELECT k.id, k.id_firma, k.id_umowa_wykonawca, k.rok, k.godziny, k.opis, k.utworzyl, k.data_utworzenia, w.nazwisko, w.imie "
    "FROM urlop_korekta k JOIN umowa_wykonawca w ON w.id = k.id_umowa_wykonawca WHERE ");

// The opening's columns as a save writes and the reader reads them; the change's user and time follow.
const TDbColumnMap<TPayrollOpening> OpeningMap = TDbColumnMap<TPayrollOpening>()
                                                     .Int("id_firma", &TPayrollOpening::CompanyId)
                                                     .Int("id_umowa_wykonawca", &TPayrollOpening::PersonId)
                                                     .Int("rok", &TPayrollOpening::Year)
                                                     .Day("dzien_przejscia", &TPayrollOpening::TransitionDate)
                                                     .Money("przychod", &TPayrollOpening::Revenue)
                                                     .Money("koszty", &TPayrollOpening::Costs)
                                                     .Money("przychod_autorskie", &TPayrollOpening::CopyrightRevenue)
                                                     .Money("koszty_autorskie", &TPayrollOpening::CopyrightCosts)
                                                     .Money("podstawa_opodatkowania", &TPayrollOpening::TaxBase)
                                                     .Money("zaliczka", &TPayrollOpening::Advance)
                                                     .Money("skladki_odliczone", &TPayrollOpening::SocialDeducted)
                                                     .Money("skladka_zdrowotna", &TPayrollOpening::Health)
                                                     .Money("przychod_zwolniony", &TPayrollOpening::ExemptRevenue)
                                                     .Coded("ulga", &TPayrollOpening::Relief, BillReliefToDb, BillReliefFromDb)
                                                     .Money("skladki_od_zwolnionego", &TPayrollOpening::SocialExempt)
                                                     .Money("podstawa_emerytalna", &TPayrollOpening::PensionBase)
                                                     .Money("nadgodziny", &TPayrollOpening::OvertimeHours)
                                                     .Int("dni_chorobowe", &TPayrollOpening::SickPayDays)
                                                     .Day("niezdolnosc_od", &TPayrollOpening::IncapacityFrom)
                                                     .Int("dni_okresu_zasilkowego", &TPayrollOpening::BenefitDays)
                                                     .Flag("zasilek_zus", &TPayrollOpening::BenefitFromZus)
                                                     .Money("urlop_godziny", &TPayrollOpening::LeaveHours)
                                                     .Int("urlop_na_zadanie_dni", &TPayrollOpening::OnDemandDays)
                                                     .Money("opieka_188_godziny", &TPayrollOpening::ChildCareHours)
                                                     .Money("sila_wyzsza_godziny", &TPayrollOpening::ForceMajeureHours)
                                                     .Int("urlop_opiekunczy_dni", &TPayrollOpening::CarerDays)
                                                     .Text("uwagi", &TPayrollOpening::Notes);
// The one list of columns behind the SELECT, the UPDATE and the INSERT, so a column added to
// OpeningMap reaches all three. It must stay below OpeningMap: objects of one source file are
// initialized in the order they are defined.
const QStringList OpeningColumns = OpeningMap.Names() << QStringLiteral("zmienil") << QStringLiteral("data_modyfikacji");

// Each column gets the prefix d., rok becoming d.rok, because the joined table may have columns of
// the same name. The join adds nothing to the result and only lets the caller sort by the person's
// name; a lookup by id does without it.
QString OpeningSelect(bool AWithJoin)
{
    QStringList cols;
    for (const QString& c : OpeningColumns)
        cols << QStringLiteral("d.") + c;
    return QStringLiteral("SELECT d.id, ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM pracownik_dane_poczatkowe d")
           + (AWithJoin ? QStringLiteral(" JOIN umowa_wykonawca w ON w.id = d.id_umowa_wykonawca") : QString()) + QStringLiteral(" WHERE ");
}

// Reads the row the query stands on, so the query must be open and not at its end.
TLeaveAdjustment ReadAdjustment(const TDbQuery& Q)
{
    TLeaveAdjustment a;
    a.Id = Q.FieldByName(QStringLiteral("id")).AsInteger();
    a.CompanyId = Q.FieldByName(QStringLiteral("id_firma")).AsInteger();
    a.PersonId = Q.FieldByName(QStringLiteral("id_umowa_wykonawca")).AsInteger();
    a.Year = Q.FieldByName(QStringLiteral("rok")).AsInteger();
    a.Hours = Q.FieldByName(QStringLiteral("godziny")).AsCurrency();
    a.Description = Q.FieldByName(QStringLiteral("opis")).AsString();
    a.CreatedBy = Q.FieldByName(QStringLiteral("utworzyl")).AsString();
    const TDbField& at = Q.FieldByName(QStringLiteral("data_utworzenia"));
    // A missing creation time becomes 0 instead of being read as a date.
    a.CreatedAt = at.IsNull() ? TDateTime(0) : at.AsDateTime();
    // Each part is trimmed and then the whole, because with an empty surname or first name the
    // joining space would be left at one end.
    a.PersonName = (Q.FieldByName(QStringLiteral("nazwisko")).AsString().trimmed() + u' ' + Q.FieldByName(QStringLiteral("imie")).AsString().trimmed()).trimmed();
    return a;
}

// The id and the audit columns are not part of OpeningMap and are read beside it. The query has to
// come from OpeningSelect, which lists every column the map reads.
TPayrollOpening ReadOpening(const TDbRow& r)
{
    TPayrollOpening o;
    o.Id = r.Int("id");
    OpeningMap.Read(r, o);
    o.ModifiedBy = r.Text("zmienil");
    o.ModifiedAt = r.IsNull("data_modyfikacji") ? TDateTime(0) : r.DateTime("data_modyfikacji");
    return o;
}

// Serves the insert and the update alike, as both name their parameters after the columns. The id
// is not bound here: only the update has one, and it sets it itself.
void BindOpening(TDbQuery& Q, const TPayrollOpening& O, const QString& AUser, TDateTime ANow)
{
    OpeningMap.Bind(Q, O);
    SetParamText(Q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), ANow);
}

// Leave adjustments and opening data are guarded by the rights to employment contracts, not by
// those to payrolls.
void RequireHistoryRight(TUserPermission ARight)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, ARight);
}

// The date handed to the recalculation with each change below: for 2024 it is 1 January 2024, as
// an adjustment or an opening concerns its whole year.
TDateTime FirstOfYear(int AYear)
{
    return EncodeDate(AYear, 1, 1);
}

} // namespace

// ---- leave adjustments --------------------------------------------------------------------------------

TLeaveAdjustments TPayrollRepository::GetLeaveAdjustments(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    // Only a request for the whole company, person 0, asks for the kept rows. An empty kept list
    // is still an answer and is returned; only a missing one leads to the database.
    if (APersonId == 0)
        if (std::optional<TLeaveAdjustments> kept = KeptCompanyAdjustments(ACompanyId, AYear))
            return *kept;
    return ReadLeaveAdjustments(ACompanyId, APersonId, AYear);
}

// Person 0 means all persons of the company and year 0 all years. For person 12 and year 0 the
// condition is the company and the person, with no :rok in the text.
TLeaveAdjustments TPayrollRepository::ReadLeaveAdjustments(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    QString condition = QStringLiteral("k.id_firma = :id_firma");
    if (APersonId != 0)
        condition += QStringLiteral(" AND k.id_umowa_wykonawca = :id_osoby");
    if (AYear != 0)
        condition += QStringLiteral(" AND k.rok = :rok");
    TDbQuery q(*FConnection, AdjustmentSelect + condition + QStringLiteral(" ORDER BY k.rok, w.nazwisko, w.imie, k.id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    // The same tests as for the condition above: a parameter is set only when its name was put
    // into the text, so the two pairs must change together.
    if (APersonId != 0)
        SetParamInt(q, QStringLiteral("id_osoby"), APersonId);
    if (AYear != 0)
        SetParamInt(q, QStringLiteral("rok"), AYear);
    TLeaveAdjustments r;
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadAdjustment(q));
    return r;
}

// Checks the entry, inserts it and recalculates the person from the start of the adjustment's
// year. There is no update of an adjustment here, so a wrong one is deleted and entered anew.
void TPayrollRepository::AddLeaveAdjustment(TLeaveAdjustment& A, const QString& AUser)
{
    RequireHistoryRight(TUserPermission::upAdd);
    TContractPerson person;
    // The person must exist and belong to the company given in A; otherwise the row would join one
    // company's id to another company's employee.
    if (!FPersons->FindPerson(A.PersonId, person) || person.CompanyId != A.CompanyId)
        throw EPayrollError(QStringLiteral("Wybierz pracownika firmy."));
    if (A.Year < 2000 || A.Year > 2100)
        throw EPayrollError(QStringLiteral("Podaj rok korekty urlopu."));
    const Currency limit = Currency::FromInt(1000);
    // Zero is refused because it would change nothing. The limits themselves are allowed: 1000 and
    // -1000 pass, 1000.5 and -1000.5 do not.
    if (A.Hours == Currency() || A.Hours > limit || A.Hours < -limit)
        throw EPayrollError(QStringLiteral("Korekta urlopu: godziny różne od zera, najwyżej 1000 (ujemne - zmniejszenie)."));
    const QString description = A.Description.trimmed();
    if (description.isEmpty())
        throw EPayrollError(QStringLiteral("Podaj opis korekty (np. urlop zaległy z poprzedniego programu)."));
    // Measured on the trimmed text, which is also what gets stored, so surrounding spaces do not
    // count towards the 200.
    if (description.size() > 200)
        throw EPayrollError(QStringLiteral("Opis korekty - najwyżej 200 znaków."));
    // Taken once, so the stored row and the record returned to the caller carry the same time.
    const TDateTime now = Now();
    const QString user = AUser.trimmed();
    qint32 id = 0;
    // The insert runs as the change within the recalculation, so the person's items are calculated
    // with the new hours already in place. The id leaves the lambda through the captured variable.
    ChangeAndRecalculate({A.PersonId}, [&] {
        id = DbInsertReturningId(*FConnection, QStringLiteral("urlop_korekta"),
                                 {QStringLiteral("id_firma"), QStringLiteral("id_umowa_wykonawca"), QStringLiteral("rok"), QStringLiteral("godziny"),
                                  QStringLiteral("opis"), QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia")},
                                 [&](TDbQuery& Q) {
                                     SetParamInt(Q, QStringLiteral("id_firma"), A.CompanyId);
                                     SetParamInt(Q, QStringLiteral("id_umowa_wykonawca"), A.PersonId);
                                     SetParamInt(Q, QStringLiteral("rok"), A.Year);
                                     SetParamCurrency(Q, QStringLiteral("godziny"), A.Hours);
                                     SetParamText(Q, QStringLiteral("opis"), description);
                                     SetParamText(Q, QStringLiteral("utworzyl"), user);
                                     SetParamDateTime(Q, QStringLiteral("data_utworzenia"), now);
                                 });
    }, FirstOfYear(A.Year));
    // A is filled in only after the change and the recalculation have succeeded; an exception
    // before this point leaves it as the caller passed it.
    A.Id = id;
    A.Description = description;
    A.CreatedBy = user;
    A.CreatedAt = now;
    A.PersonName = person.LastFirstName();
}

// Deleting asks for the edit right, not the delete right. An adjustment that is already gone is
// passed over in silence.
void TPayrollRepository::DeleteLeaveAdjustment(qint32 AId)
{
    RequireHistoryRight(TUserPermission::upEdit);
    TDbQuery q(*FConnection, AdjustmentSelect + QStringLiteral("k.id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return;
    // The person and the year are needed for the recalculation and cannot be read once the row is
    // deleted, so they are copied first and the query is closed before the delete.
    const TLeaveAdjustment stored = ReadAdjustment(q);
    q.Close();
    DeleteAndRecalculate(AId, {"DELETE FROM urlop_korekta WHERE id = :id"}, {stored.PersonId}, FirstOfYear(stored.Year));
}

// All years of one person. Rows already kept are used first; otherwise the person is looked up for
// his company, which the query requires. An unknown person simply has no adjustments.
TLeaveAdjustments TPayrollRepository::PersonLeaveAdjustments(qint32 APersonId)
{
    if (std::optional<TLeaveAdjustments> kept = KeptAdjustments(APersonId))
        return *kept;
    TContractPerson person;
    if (!FPersons->FindPerson(APersonId, person))
        return {};
    return GetLeaveAdjustments(person.CompanyId, APersonId, 0);
}

// ---- opening data -------------------------------------------------------------------------------------

TPayrollOpenings TPayrollRepository::GetOpenings(qint32 ACompanyId, qint32 APersonId)
{
    // The filter yields the condition on the alias d together with the names and values of its
    // parameters, so the text and what is bound to it come from one place. The joined form is
    // needed for sorting by name.
    const TPayrollRowFilter filter("d", ACompanyId, APersonId);
    return PayrollReadRows(*FConnection, OpeningSelect(true) + filter.Condition + QStringLiteral(" ORDER BY d.rok, w.nazwisko, w.imie, d.id"),
                           filter.Names, filter.Values, ReadOpening);
}

// Looks in three places in turn: the kept openings, the approved reads if such a set is active,
// and the database. A result from the database is put into that set, so the next call for the same
// person finds it there.
TPayrollOpenings TPayrollRepository::PersonOpenings(qint32 APersonId)
{
    if (std::optional<TPayrollOpenings> kept = KeptOpenings(APersonId))
        return *kept;
    if (FApprovedReads)
        if (const auto it = FApprovedReads->Openings.constFind(APersonId); it != FApprovedReads->Openings.cend())
            return *it;
    TContractPerson person;
    TPayrollOpenings openings;
    if (FindCalcPerson(APersonId, person))
        openings = GetOpenings(person.CompanyId, APersonId);
    // An empty result is stored too, so a person without openings, or one not found, is not looked
    // up again through this set.
    if (FApprovedReads)
        FApprovedReads->Openings.insert(APersonId, openings);
    return openings;
}

// AOpening is overwritten in either case and becomes a blank opening on a miss, so the returned
// flag has to be checked to tell a blank one from a stored one.
bool TPayrollRepository::FindOpening(qint32 APersonId, int AYear, TPayrollOpening& AOpening)
{
    const TPayrollOpenings all = PersonOpenings(APersonId);
    // The index is negative when nothing matches; 0 is a valid hit, hence the test for i >= 0.
    const int i = TPayrollOpeningArrayHelper::IndexOf(all, APersonId, AYear);
    AOpening = i >= 0 ? all[i] : TPayrollOpening();
    return i >= 0;
}

// Id 0 adds an opening, any other id updates that row. The checks and the write use the copy o,
// and AOpening receives it only at the end, so a refused save changes nothing in the caller's
// record.
void TPayrollRepository::SaveOpening(TPayrollOpening& AOpening, const QString& AUser)
{
    RequireHistoryRight(AOpening.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    TPayrollOpening o = AOpening;
    o.Notes = o.Notes.trimmed();
    TContractPerson person;
    if (!FPersons->FindPerson(o.PersonId, person) || person.CompanyId != o.CompanyId)
        throw EPayrollError(QStringLiteral("Wybierz pracownika firmy."));
    const QString invalid = TPayrollOpening::Validate(o);
    if (!invalid.isEmpty())
        throw EPayrollError(invalid);
    // Checked on the trimmed notes, the same text that is then stored.
    if (o.Notes.size() > 500)
        throw EPayrollError(QStringLiteral("Uwagi - najwyżej 500 znaków."));
    // One opening for a person and year. The record's own id is left out so it can be saved over
    // itself: with id 5 stored for 2024, saving 5 again passes, while a new record for 2024, with
    // id 0, is refused.
    for (const TPayrollOpening& other : PersonOpenings(o.PersonId))
        if (other.Id != o.Id && other.Year == o.Year)
            throw EPayrollError(Format(QStringLiteral("Dane z poprzedniego programu pracownika %s na %d r. są już zapisane - popraw je."),
                                       person.LastFirstName(), o.Year));
    const TDateTime now = Now();
    const QString user = AUser.trimmed();
    ChangeAndRecalculate({o.PersonId}, [&] {
        if (o.Id != 0) {
            QStringList sets;
            // Builds pairs such as rok = :rok. The parameter has the column's name, which is what
            // lets BindOpening fill the UPDATE and the INSERT alike.
            for (const QString& c : OpeningColumns)
                sets << c + QStringLiteral(" = :") + c;
            TDbQuery u(*FConnection, QStringLiteral("UPDATE pracownik_dane_poczatkowe SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
            BindOpening(u, o, user, now);
            SetParamInt(u, QStringLiteral("id"), o.Id);
            u.ExecSQL();
            // Saved over a record deleted meanwhile: nothing was written, which must not pass for a save.
            if (u.RowsAffected() == 0)
                throw EPayrollError(QStringLiteral("Nie znaleziono danych z poprzedniego programu - mogły zostać usunięte."));
        } else {
            // The new id goes into o and reaches the caller with the assignment at the end, so his
            // next save of the same record is an update.
            o.Id = DbInsertReturningId(*FConnection, QStringLiteral("pracownik_dane_poczatkowe"), OpeningColumns,
                                       [&](TDbQuery& Q) { BindOpening(Q, o, user, now); });
        }
    }, FirstOfYear(o.Year));
    // The user and time bound to the row are copied into the record, which therefore needs no
    // second read.
    o.ModifiedBy = user;
    o.ModifiedAt = now;
    AOpening = o;
}

// Works like the deletion of an adjustment: the edit right is enough, a missing row is no error,
// and the row is read before it goes because its person and year steer the recalculation.
void TPayrollRepository::DeleteOpening(qint32 AId)
{
    RequireHistoryRight(TUserPermission::upEdit);
    TDbQuery q(*FConnection, OpeningSelect(false) + QStringLiteral("d.id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return;
    // Only the person and the year are used, but ReadOpening goes through the whole map, so the
    // query has to select all of its columns.
    const TPayrollOpening stored = ReadOpening(TDbRow(q));
    q.Close();
    DeleteAndRecalculate(AId, {"DELETE FROM pracownik_dane_poczatkowe WHERE id = :id"}, {stored.PersonId}, FirstOfYear(stored.Year));
}
