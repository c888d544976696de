/*
 * Keeps the register of employment certificates: a header row per certificate and an ordered set
 * of position rows under it. NewCertificate and NewCorrection only prepare an object in memory,
 * with contents from the builder and a proposed number; SaveCertificate is what writes it. A
 * correction points at the certificate it corrects through CorrectsId, and such chains decide
 * which periods count as already issued and what may be deleted. Saving and deleting check their
 * conditions twice, before the transaction and again inside it. Reads go through QueryHeaders,
 * which turns header rows into objects without their positions.
 */
#include "payroll/hr/uEmploymentCertificateRepository.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uEmploymentCertificateBuilder.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollModuleRows.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QDate>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString CertTable = u"swiadectwo_pracy"_s;
// These limits equal the widths of numer, uwagi and opis in CreateEmploymentCertificateTables, so
// change them together with the columns. Number and notes over the limit are refused on saving,
// while a caption is cut to fit.
constexpr int CertNumberLimit = 50;
constexpr int CertNotesLimit = 500;
constexpr int CertCaptionLimit = 500;

const QString CertNotFound = u"Nie znaleziono świadectwa pracy - mogło zostać usunięte."_s;

// A zero date becomes empty text, which CertDateFromText turns back into 0, so a missing end of a
// period survives storing.
QString CertDateText(TDateTime ADay)
{
    return DateOf(ADay) == 0 ? QString() : ToQDate(DateOf(ADay)).toString(u"yyyy-MM-dd"_s);
}

// "yyyy-mm-dd" with the separators not looked at; 0 for anything else.
TDateTime CertDateFromText(const QString& APart)
{
    const QString t = APart.trimmed();
    if (t.size() != 10)
        return 0;
    // A part that is not a number converts to 0, and a year, month or day of 0 makes the date
    // invalid. Text such as "2024-xx-15" therefore gives 0, as does an impossible day like
    // "2024-02-30".
    const QDate d(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// Spaces around the number and letter case do not count, so " sp/1/2024" and "SP/1/2024" are the
// same number, both when proposing one and when checking for duplicates.
bool SameNumber(const QString& A, const QString& B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

// Drops the time of day in both cases. Today comes from the payroll repository's clock, the same
// one that stamps the audit columns.
TDateTime IssueDayOrToday(TDateTime AIssueDate, const TPayrollRepository& APayroll)
{
    return DateOf(AIssueDate) != 0 ? DateOf(AIssueDate) : DateOf(APayroll.Now());
}

} // namespace

// The header table must be created first because the positions refer to it by foreign key. The
// column types come from the connection, so the statements suit the database in use.
void CreateEmploymentCertificateTables(TDbConnection& AConnection)
{
    const QString integer = DbIntegerType(AConnection), day = DbDateTimeType(AConnection), text = DbTextType(AConnection),
                  small = DbSmallIntType(AConnection), key = DbIdentityKeyType(AConnection);
    const auto col = [](const QString& AName, const QString& AType, const char* ATail = "") {
        return AName + u' ' + AType + QString::fromUtf8(ATail);
    };
    const char* notNull = " NOT NULL";
    const char* zero = " DEFAULT 0 NOT NULL";
    // okres_od and okres_do are written from the first and last day of the periods, but
    // QueryHeaders rebuilds the periods from okresy alone. id_sprostowane has no foreign key; the
    // link is guarded in code, by CheckAgainstStored on saving and by the check in
    // DeleteCertificate.
    const QStringList header{
        u"CREATE TABLE swiadectwo_pracy (id "_s + key,
        col(u"id_firma"_s, integer, notNull),
        col(u"id_umowa_wykonawca"_s, integer, notNull),
        col(u"numer"_s, DbVarCharType(AConnection, 50), notNull),
        col(u"data_wystawienia"_s, day, notNull),
        col(u"data_doreczenia"_s, day),
        col(u"okres_od"_s, day),
        col(u"okres_do"_s, day),
        col(u"okresy"_s, text),
        col(u"id_sprostowane"_s, integer),
        col(u"wynagrodzenie"_s, small, zero),
        col(u"uwagi"_s, DbVarCharType(AConnection, 500)),
        col(u"utworzyl"_s, DbVarCharType(AConnection, 100)),
        col(u"data_utworzenia"_s, day),
        col(u"zmienil"_s, DbVarCharType(AConnection, 100)),
        col(u"data_modyfikacji"_s, day),
        col(u"wersja"_s, integer, zero),
        u"CONSTRAINT fk_swiadectwo_pracy_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"_s,
        u"CONSTRAINT fk_swiadectwo_pracy_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"_s,
    };
    const QStringList positions{
        u"CREATE TABLE swiadectwo_pracy_pozycja (id "_s + key,
        col(u"id_swiadectwo"_s, integer, notNull),
        col(u"kolejnosc"_s, integer, notNull),
        col(u"klucz"_s, DbVarCharType(AConnection, 40), notNull),
        col(u"pkt"_s, DbVarCharType(AConnection, 10)),
        col(u"opis"_s, DbVarCharType(AConnection, 500)),
        col(u"tresc"_s, text),
        col(u"wyliczona"_s, text),
        col(u"czesc"_s, small, zero),
        u"CONSTRAINT fk_swiadectwo_pozycja FOREIGN KEY (id_swiadectwo) REFERENCES swiadectwo_pracy (id)"_s,
    };
    AConnection.ExecSQL(header.join(u", "_s) + u')');
    AConnection.ExecSQL(positions.join(u", "_s) + u')');
    AConnection.ExecSQL(u"CREATE INDEX ix_swiadectwo_pracy_osoba ON swiadectwo_pracy (id_umowa_wykonawca)"_s);
    AConnection.ExecSQL(u"CREATE INDEX ix_swiadectwo_pozycja ON swiadectwo_pracy_pozycja (id_swiadectwo)"_s);
}

// The pointer is kept and used by the other methods, so the payroll repository has to outlive this
// object.
TEmploymentCertificateRepository::TEmploymentCertificateRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    if (!APayroll)
        throw EArgumentNilException(u"Rejestr świadectw pracy wymaga repozytorium kadr i płac."_s);
}

// Looks for the header table only, as both tables are created by the same call.
bool TEmploymentCertificateRepository::SchemaExists()
{
    return TableExists(FPayroll->Connection(), CertTable);
}

// ACondition is SQL on the alias s with named parameters; ANames and AValues are parallel lists,
// and a name without a value is bound as 0. Fields stay empty here, and the links between
// corrections are left to LinkCorrections.
TSavedCertificates TEmploymentCertificateRepository::QueryHeaders(const QString& ACondition, const QStringList& ANames,
                                                                  const QList<qint32>& AValues)
{
    TSavedCertificates result;
    // Until the payroll module's step ran the register is empty.
    const auto bind = [&](TDbQuery& q) {
        for (int i = 0; i < ANames.size(); ++i)
            SetParamInt(q, ANames.at(i), AValues.value(i));
    };
    PayrollSelectJoinedRows(FPayroll->Connection(), CertTable, QStringLiteral("s"), ACondition, bind, [&](const TDbRow& R) {
        TSavedCertificate s;
        s.Id = R.Int("id");
        s.CompanyId = R.Int("id_firma");
        s.PersonId = R.Int("id_umowa_wykonawca");
        s.Number = R.Text("numer");
        s.IssueDate = PayrollRowDay(R, "data_wystawienia");
        s.DeliveryDate = PayrollRowDay(R, "data_doreczenia");
        s.Periods = PeriodsFromText(R.Text("okresy"));
        s.CorrectsId = R.Int("id_sprostowane");
        s.IncludePay = PayrollRowFlag(R, "wynagrodzenie");
        s.Notes = R.Text("uwagi");
        PayrollRowAudit(R, s);
        s.PersonName = (R.Text("osoba_nazwisko") + u' ' + R.Text("osoba_imie")).trimmed();
        result << s;
    });
    // Newest issue day first, and on the same day the higher id first. LinkCorrections and the
    // lists shown to callers inherit this order.
    std::stable_sort(result.begin(), result.end(), [](const TSavedCertificate& A, const TSavedCertificate& B) {
        return A.IssueDate != B.IssueDate ? A.IssueDate > B.IssueDate : A.Id > B.Id;
    });
    return result;
}

// Returns the positions in the order in which SaveCertificate numbered them; the id settles equal
// order numbers.
TCertificateFields TEmploymentCertificateRepository::ReadFields(qint32 AId)
{
    TCertificateFields fields;
    TDbQuery q(FPayroll->Connection(), u"SELECT * FROM swiadectwo_pracy_pozycja WHERE id_swiadectwo = :id ORDER BY kolejnosc, id"_s);
    SetParamInt(q, u"id"_s, AId);
    const TDbRow R(q);
    for (q.Open(); !q.Eof(); q.Next())
        fields << TCertificateField{R.Text("klucz"), R.Text("pkt"),      R.Text("opis"),
                                    R.Text("tresc"), R.Text("wyliczona"), PayrollRowFlag(R, "czesc")};
    return fields;
}

// Resolves links only within the list given, so a corrected certificate outside it leaves
// CorrectsNumber empty. Several corrections of one certificate are gathered in CorrectedBy,
// separated by spaces. Both texts are derived from the list and cleared first, so a second call
// does not double them.
void TEmploymentCertificateRepository::LinkCorrections(TSavedCertificates& A)
{
    for (TSavedCertificate& s : A) {
        s.CorrectsNumber.clear();
        s.CorrectedBy.clear();
    }
    for (int x = 0; x < A.size(); ++x) {
        const int t = A.at(x).CorrectsId != 0 ? TSavedCertificateArrayHelper::IndexOf(A, A.at(x).CorrectsId) : -1;
        if (t < 0)
            continue;
        A[x].CorrectsNumber = A.at(t).Number;
        A[t].CorrectedBy = (A.at(t).CorrectedBy + u' ' + A.at(x).Number).trimmed();
    }
}

// Follows CorrectsId back to the certificate that started the chain: if 7 corrects 5 and 5
// corrects 2, the root of all three is 2. If a link leads to an id not in the list, that id is the
// root, so the remaining members still share it. The step limit ends the loop even if the stored
// links form a circle.
qint32 TEmploymentCertificateRepository::ChainRoot(const TSavedCertificates& A, qint32 AId)
{
    qint32 id = AId;
    for (int step = 0; step <= A.size(); ++step) {
        const int i = TSavedCertificateArrayHelper::IndexOf(A, id);
        if (i < 0 || A.at(i).CorrectsId == 0)
            break;
        id = A.at(i).CorrectsId;
    }
    return id;
}

// APersonId 0 means the whole company. The read right is checked before the query runs.
TSavedCertificates TEmploymentCertificateRepository::GetCertificates(qint32 ACompanyId, qint32 APersonId)
{
    RequirePayrollDataRead<EPayrollError>({EmploymentContractsFunction});
    TSavedCertificates result =
        APersonId != 0 ? QueryHeaders(u"s.id_firma = :id_firma AND s.id_umowa_wykonawca = :id_osoba"_s, {u"id_firma"_s, u"id_osoba"_s},
                                      {ACompanyId, APersonId})
                       : QueryHeaders(u"s.id_firma = :id_firma"_s, {u"id_firma"_s}, {ACompanyId});
    LinkCorrections(result);
    return result;
}

// On failure ACertificate is left as an empty object, not with its former contents.
bool TEmploymentCertificateRepository::FindCertificate(qint32 AId, TSavedCertificate& ACertificate)
{
    ACertificate = TSavedCertificate();
    const TSavedCertificates found = QueryHeaders(u"s.id = :id"_s, {u"id"_s}, {AId});
    if (found.isEmpty())
        return false;
    // The first query tells whose certificate it is; the person's whole list is then needed to
    // fill CorrectsNumber and CorrectedBy. If the row disappeared between the two queries, the
    // first result is used without those links.
    const TSavedCertificates all = GetCertificates(found.first().CompanyId, found.first().PersonId);
    const int i = TSavedCertificateArrayHelper::IndexOf(all, AId);
    ACertificate = i >= 0 ? all.at(i) : found.first();
    ACertificate.Fields = ReadFields(AId);
    return true;
}

// Starts from one more than the count of the company's certificates issued in AYear and moves on
// while the number is taken. With SP/1/2024 and SP/3/2024 left, the count gives 3, which is in
// use, so the result is SP/4/2024. Numbers are compared with those of all years, since users may
// type their own. Nothing is reserved: two stations can be offered the same number, and the check
// in SaveCertificate refuses the later one.
QString TEmploymentCertificateRepository::NextNumber(qint32 ACompanyId, int AYear)
{
    const TSavedCertificates all = GetCertificates(ACompanyId, 0);
    int n = 1 + int(std::count_if(all.begin(), all.end(),
                                  [AYear](const TSavedCertificate& S) { return ToQDate(S.IssueDate).year() == AYear; }));
    for (;;) {
        const QString candidate = Format(u"SP/%d/%d"_s, n, AYear);
        if (std::none_of(all.begin(), all.end(), [&](const TSavedCertificate& S) { return SameNumber(S.Number, candidate); }))
            return candidate;
        ++n;
    }
}

// Takes the person's certificates and leaves out the whole correction chain of AExceptId, not just
// that one certificate. When 7 corrects 5, both cover the same periods; leaving either in while
// recomputing 7 would make its own periods look already certified, and the builder throws when
// every period is covered. AExceptId 0 leaves nothing out.
TZ3Periods TEmploymentCertificateRepository::IssuedPeriods(qint32 APersonId, qint32 AExceptId)
{
    const TSavedCertificates all = QueryHeaders(u"s.id_umowa_wykonawca = :id"_s, {u"id"_s}, {APersonId});
    const qint32 excepted = AExceptId != 0 ? ChainRoot(all, AExceptId) : 0;
    TZ3Periods result;
    for (const TSavedCertificate& s : all) {
        if (excepted != 0 && ChainRoot(all, s.Id) == excepted)
            continue;
        for (const TZ3Period& p : s.Periods)
            result << MakeZ3Period(p.DateFrom, p.DateTo, s.Number); // the builder names the skipped periods by it
    }
    return result;
}

// The number comes last because it needs the company, which is known only from the built contents,
// and the year of the issue day. Errors of the builder, such as a person without contracts, pass
// through to the caller.
TSavedCertificate TEmploymentCertificateRepository::NewCertificate(qint32 APersonId, TDateTime AIssueDate, bool AIncludePay)
{
    const TDateTime day = IssueDayOrToday(AIssueDate, *FPayroll);
    const TZ3Periods issued = IssuedPeriods(APersonId, 0);
    TSavedCertificate s = SavedFromCertificate(BuildEmploymentCertificate(FPayroll, APersonId, day, AIncludePay, issued));
    s.IncludePay = AIncludePay;
    s.Number = NextNumber(s.CompanyId, ToQDate(day).year());
    return s;
}

TSavedCertificate TEmploymentCertificateRepository::NewCorrection(qint32 ACorrectedId, TDateTime AIssueDate)
{
    TSavedCertificate corrected;
    if (!FindCertificate(ACorrectedId, corrected))
        throw EPayrollError(u"Nie znaleziono prostowanego świadectwa - mogło zostać usunięte."_s);
    // Starts from a full copy, so person, company, pay option and fields carry over. Identity,
    // version, delivery, notes and audit data belong to the old certificate and are reset; Id 0
    // makes SaveCertificate insert a new row.
    TSavedCertificate s = corrected;
    s.Id = 0;
    s.Version = 0;
    s.CorrectsId = corrected.Id;
    s.CorrectsNumber = corrected.Number;
    s.CorrectedBy.clear();
    s.IssueDate = IssueDayOrToday(AIssueDate, *FPayroll);
    s.DeliveryDate = 0;
    s.Notes.clear();
    s.CreatedBy.clear();
    s.ModifiedBy.clear();
    s.CreatedAt = 0;
    s.ModifiedAt = 0;
    s.Number = NextNumber(corrected.CompanyId, ToQDate(s.IssueDate).year());
    // Must come after CorrectsId and IssueDate are set, as it reads both: the first to leave the
    // corrected chain out of the issued periods, the second as the day of the contents.
    Recompute(s);
    return s;
}

// Builds the contents anew for the certificate's own person, day and pay option. The present
// fields are merged with the fresh ones, while periods, warnings and the ended flag are simply
// replaced. Nothing is saved.
void TEmploymentCertificateRepository::Recompute(TSavedCertificate& ACertificate)
{
    // A new correction has no id yet, so its chain is found through the corrected certificate. For
    // a new certificate both are 0 and all issued periods count.
    const qint32 excepted = ACertificate.CorrectsId != 0 ? ACertificate.CorrectsId : ACertificate.Id;
    const TZ3Periods issued = IssuedPeriods(ACertificate.PersonId, excepted);
    const TEmploymentCertificate contents =
        BuildEmploymentCertificate(FPayroll, ACertificate.PersonId, ACertificate.IssueDate, ACertificate.IncludePay, issued);
    ACertificate.Fields = MergeCertificateFields(ACertificate.Fields, CertificateFields(contents));
    ACertificate.Periods = contents.Periods;
    ACertificate.Warnings = contents.Warnings;
    ACertificate.Ended = contents.Ended;
}

// Compares C with the register as it is now and throws on the first conflict. Returns the stored
// header, or an empty object for a new certificate, and leaves the company's list in AAll for the
// caller.
TSavedCertificate TEmploymentCertificateRepository::CheckAgainstStored(const TSavedCertificate& C, TSavedCertificates& AAll)
{
    AAll = GetCertificates(C.CompanyId, 0);
    // A number must be unique within the company across all persons and years; the certificate
    // itself is skipped so that it can keep its number.
    for (const TSavedCertificate& other : std::as_const(AAll))
        if (other.Id != C.Id && SameNumber(other.Number, C.Number))
            throw EPayrollError(
                Format(u"Świadectwo pracy o numerze %s jest już zapisane (%s) - podaj inny numer."_s, C.Number, other.PersonName));
    if (C.CorrectsId != 0) {
        const int i = TSavedCertificateArrayHelper::IndexOf(AAll, C.CorrectsId);
        // A certificate cannot correct itself, and the corrected one must exist in the same
        // company and belong to the same person.
        if (C.CorrectsId == C.Id || i < 0 || AAll.at(i).PersonId != C.PersonId)
            throw EPayrollError(u"Nie znaleziono prostowanego świadectwa pracownika - mogło zostać usunięte."_s);
    }
    if (C.Id == 0)
        return {};
    const int i = TSavedCertificateArrayHelper::IndexOf(AAll, C.Id);
    if (i < 0)
        throw EPayrollError(CertNotFound);
    // Two windows that both loaded version 3 cannot both save: the first save moves the row to 4,
    // and the second, still holding 3, is refused instead of overwriting it.
    if (AAll.at(i).Version != C.Version)
        throw EPayrollConflictError(
            Format(u"Świadectwo zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."_s, AAll.at(i).ModifiedBy));
    return AAll.at(i);
}

void TEmploymentCertificateRepository::SaveCertificate(TSavedCertificate& ACertificate, const QString& AUser)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, ACertificate.Id == 0 ? upAdd : upEdit);
    // All work is done on a copy, so when a check or the database throws, the caller's object
    // keeps its former state, id and version included.
    TSavedCertificate e = ACertificate;
    e.Number = e.Number.trimmed();
    e.Notes = e.Notes.trimmed();
    // Days are compared without the time. Otherwise a delivery at 9:00 on the day of an issue
    // entered at 14:00 would be refused below as earlier than the issue.
    e.IssueDate = DateOf(e.IssueDate);
    e.DeliveryDate = DateOf(e.DeliveryDate);

    TContractPerson person;
    if (e.PersonId == 0 || !FPayroll->Persons().FindPerson(e.PersonId, person) || person.CompanyId != e.CompanyId)
        throw EPayrollError(u"Wybierz pracownika firmy."_s);
    if (e.Number.isEmpty())
        throw EPayrollError(u"Podaj numer świadectwa pracy."_s);
    if (e.Number.size() > CertNumberLimit)
        throw EPayrollError(Format(u"Numer świadectwa: najwyżej %d znaków."_s, CertNumberLimit));
    if (e.Notes.size() > CertNotesLimit)
        throw EPayrollError(Format(u"Uwagi: najwyżej %d znaków."_s, CertNotesLimit));
    if (e.IssueDate == 0)
        throw EPayrollError(u"Podaj dzień wystawienia świadectwa pracy."_s);
    if (e.DeliveryDate != 0 && e.DeliveryDate < e.IssueDate)
        throw EPayrollError(u"Dzień doręczenia świadectwa nie może być wcześniejszy niż dzień wystawienia."_s);
    if (e.Fields.isEmpty())
        throw EPayrollError(u"Świadectwo nie ma pozycji - przelicz je z danych programu."_s);
    if (e.Periods.isEmpty())
        throw EPayrollError(u"Brak okresów zatrudnienia objętych świadectwem - przelicz je z danych programu."_s);
    TSavedCertificates all;
    // This first pass reports ordinary conflicts before a transaction is opened. Its result is not
    // used; the one that counts is taken inside the transaction.
    CheckAgainstStored(e, all);

    const TDateTime now = FPayroll->Now();
    const QString user = AUser.trimmed();
    // Runs between the two checks, so a change made to the register at this point is still seen by
    // the second one.
    if (FBeforeSaveTransaction)
        FBeforeSaveTransaction();
    TDbConnection& connection = FPayroll->Connection();
    RunInTransaction(connection, [&] {
        // Again under the write lock: another station may have saved the number or deleted the corrected
        // certificate since the checks above.
        const TSavedCertificate stored = CheckAgainstStored(e, all);
        // The creation data is taken from the stored row, not from the caller, so the returned
        // object agrees with what the database holds.
        if (e.Id != 0) {
            e.CreatedBy = stored.CreatedBy;
            e.CreatedAt = stored.CreatedAt;
        }
        const auto bind = [&](TDbQuery& Q) {
            SetParamInt(Q, u"id_firma"_s, e.CompanyId);
            SetParamInt(Q, u"id_umowa_wykonawca"_s, e.PersonId);
            SetParamTextAsIs(Q, u"numer"_s, e.Number);
            SetParamDate(Q, u"data_wystawienia"_s, e.IssueDate);
            SetParamDate(Q, u"data_doreczenia"_s, e.DeliveryDate);
            SetParamDate(Q, u"okres_od"_s, e.FirstDay());
            SetParamDate(Q, u"okres_do"_s, e.LastDay());
            SetParamText(Q, u"okresy"_s, PeriodsToText(e.Periods), true);
            SetParamInt(Q, u"id_sprostowane"_s, e.CorrectsId, true);
            SetParamInt(Q, u"wynagrodzenie"_s, e.IncludePay ? 1 : 0);
            SetParamText(Q, u"uwagi"_s, e.Notes);
            SetParamText(Q, u"utworzyl"_s, user);
            SetParamDateTime(Q, u"data_utworzenia"_s, now);
            SetParamText(Q, u"zmienil"_s, user);
            SetParamDateTime(Q, u"data_modyfikacji"_s, now);
        };
        if (e.Id != 0) {
            // The column list leaves out the company, the person and the creation data, so an edit
            // cannot move a certificate to another employee or rewrite who created it.
            TDbQuery q(connection, DbVersionedUpdateSql(CertTable, DbColumnList(u"numer, data_wystawienia, data_doreczenia, okres_od, okres_do, "
                                                                                 "okresy, id_sprostowane, wynagrodzenie, uwagi, zmienil, "
                                                                                 "data_modyfikacji"_s)));
            bind(q);
            DbExecVersionedUpdate(q, CertTable, e.Id, e.Version, [](const QString&) {
                throw EPayrollConflictError(u"Świadectwo zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."_s);
            });
            // Keeps the object in step with the row, so the same object can be saved again without
            // a false conflict.
            ++e.Version;
        } else {
            e.Id = DbInsertReturningId(connection, CertTable,
                                       DbColumnList(u"id_firma, id_umowa_wykonawca, numer, data_wystawienia, data_doreczenia, okres_od, "
                                                    "okres_do, okresy, id_sprostowane, wynagrodzenie, uwagi, utworzyl, data_utworzenia, "
                                                    "zmienil, data_modyfikacji, wersja"_s),
                                       DbColumnList(u":id_firma, :id_umowa_wykonawca, :numer, :data_wystawienia, :data_doreczenia, "
                                                    ":okres_od, :okres_do, :okresy, :id_sprostowane, :wynagrodzenie, :uwagi, :utworzyl, "
                                                    ":data_utworzenia, :zmienil, :data_modyfikacji, 0"_s),
                                       bind);
            e.CreatedBy = user;
            e.CreatedAt = now;
            e.Version = 0;
        }
        // The positions are replaced as a whole, so ones dropped or reordered in the object need
        // no separate handling. The same transaction covers the header, so a failure does not
        // leave a certificate with half its positions.
        TDbQuery del(connection, u"DELETE FROM swiadectwo_pracy_pozycja WHERE id_swiadectwo = :id"_s);
        SetParamInt(del, u"id"_s, e.Id);
        del.ExecSQL();
        TDbQuery ins(connection, u"INSERT INTO swiadectwo_pracy_pozycja (id_swiadectwo, kolejnosc, klucz, pkt, opis, tresc, wyliczona, czesc) "
                                 "VALUES (:id_swiadectwo, :kolejnosc, :klucz, :pkt, :opis, :tresc, :wyliczona, :czesc)"_s);
        for (int i = 0; i < e.Fields.size(); ++i) {
            const TCertificateField& f = e.Fields.at(i);
            SetParamInt(ins, u"id_swiadectwo"_s, e.Id);
            SetParamInt(ins, u"kolejnosc"_s, i + 1);
            SetParamTextAsIs(ins, u"klucz"_s, f.Key);
            SetParamTextAsIs(ins, u"pkt"_s, f.Point);
            SetParamTextAsIs(ins, u"opis"_s, f.Caption.left(CertCaptionLimit));
            SetParamMemoAsIs(ins, u"tresc"_s, f.Value);
            SetParamMemoAsIs(ins, u"wyliczona"_s, f.Computed);
            SetParamInt(ins, u"czesc"_s, f.Part ? 1 : 0);
            ins.ExecSQL();
        }
    });
    e.ModifiedBy = user;
    e.ModifiedAt = now;
    e.PersonName = person.LastFirstName();
    // The index is valid here: CheckAgainstStored would have thrown had the corrected certificate
    // not been in the list it filled.
    if (e.CorrectsId != 0)
        e.CorrectsNumber = all.at(TSavedCertificateArrayHelper::IndexOf(all, e.CorrectsId)).Number;
    ACertificate = e;
}

void TEmploymentCertificateRepository::DeleteCertificate(qint32 AId)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, upDelete);
    // A certificate with a correction cannot go first, as the correction would point at nothing.
    // With 7 correcting 5, 7 has to be deleted before 5. CorrectedBy comes from the links
    // FindCertificate resolves.
    const auto check = [&] {
        TSavedCertificate s;
        if (!FindCertificate(AId, s))
            throw EPayrollError(CertNotFound);
        if (!s.CorrectedBy.isEmpty())
            throw EPayrollError(Format(u"Świadectwo %s ma sprostowanie (%s) - najpierw usuń sprostowanie."_s, s.Number, s.CorrectedBy));
    };
    check();
    if (FBeforeSaveTransaction)
        FBeforeSaveTransaction();
    RunInTransaction(FPayroll->Connection(), [&] {
        // Again under the write lock: another station may have saved a correction since.
        check();
        // The positions go first because their foreign key refers to the header row.
        for (const QString& sql : {u"DELETE FROM swiadectwo_pracy_pozycja WHERE id_swiadectwo = :id"_s, u"DELETE FROM swiadectwo_pracy WHERE id = :id"_s}) {
            TDbQuery q(FPayroll->Connection(), sql);
            SetParamInt(q, u"id"_s, AId);
            q.ExecSQL();
        }
    });
}

// Writes each period as start, end and code split by bars, with semicolons between periods, for
// example "2023-01-01|2023-12-31|A;2024-02-01||B", where the second has no end date. Both
// separators are removed from the code, as they would break the text apart when read back.
QString TEmploymentCertificateRepository::PeriodsToText(const TZ3Periods& APeriods)
{
    QStringList pieces;
    for (const TZ3Period& p : APeriods) {
        QString code = p.Code;
        code.remove(u'|').remove(u';');
        pieces << CertDateText(p.DateFrom) + u'|' + CertDateText(p.DateTo) + u'|' + code;
    }
    return pieces.join(u';');
}

// Reads what PeriodsToText wrote. A piece without a bar or with an unreadable start is skipped; an
// unreadable end becomes 0, the same as a missing one, and a missing code becomes empty text.
TZ3Periods TEmploymentCertificateRepository::PeriodsFromText(const QString& AText)
{
    TZ3Periods result;
    if (AText.isEmpty())
        return result;
    for (const QString& piece : AText.split(u';')) {
        const QStringList parts = piece.split(u'|');
        if (parts.size() < 2)
            continue;
        const TDateTime from = CertDateFromText(parts.at(0));
        if (from == 0)
            continue;
        result << TZ3Period{from, CertDateFromText(parts.at(1)), parts.size() > 2 ? parts.at(2) : QString()};
    }
    return result;
}

// Gives the name of this register when the person has certificates in it and empty text otherwise,
// so a caller can both test the result and show it.
QString TEmploymentCertificateRepository::PersonUsage(TDbConnection& AConnection, qint32 APersonId)
{
    return PersonHasRowsIn(AConnection, CertTable, APersonId) ? u"świadectwa pracy"_s : QString();
}
