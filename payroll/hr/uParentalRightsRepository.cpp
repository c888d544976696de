// The parental rights store: four tables of one shape, read and written through one generic path with a
// small table of what differs per record kind.

#include "payroll/hr/uParentalRightsRepository.h"

#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchemaText.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uAppDateText.h"
#include "db/uDbColumnMap.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/PolishText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "users/uUsers.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Used as the parameter name when UpdateRecordBreaks binds the minutes, so it must stay equal to
// the :przerwy_karmienie placeholder spelled out in that statement.
const QString PrBreaksColumn = QStringLiteral("przerwy_karmienie");
// Upper bound, itself allowed, of the minutes CheckRecordBreaks accepts for one day: 90 passes, 91
// is refused.
constexpr int PrMaxBreakMinutes = 90;

// The messages in this file hold Polish letters in UTF-8, which fromLatin1 would garble. Table
// names are plain ASCII and go through fromLatin1 instead.
QString PrText(const char* AText)
{
    return QString::fromUtf8(AText);
}

// What the stored rows of every kind share.
void PrReadCommon(const TDbRow& R, TParentalRecord& ARecord)
{
    ARecord.Id = R.Int("id");
    ARecord.CompanyId = R.Int("id_firma");
    ARecord.PersonId = R.Int("id_umowa_wykonawca");
    ARecord.Notes = R.Text("uwagi");
    PayrollRowAudit(R, ARecord);
    // Both name columns are aliases that SelectRows adds through its join, so a row read by
    // another query would lack them. The trim removes the space left over when one of the two
    // names is empty.
    ARecord.PersonName = (R.Text("osoba_nazwisko") + u' ' + R.Text("osoba_imie")).trimmed();
}

// Binds the three columns that PrWriteColumns puts around the kind's own ones. A column added to
// one of the two functions must be added to the other, or the statement is left with an unbound
// parameter.
void PrBindCommon(TDbQuery& Q, const TParentalRecord& ARecord)
{
    SetParamInt(Q, QStringLiteral("id_firma"), ARecord.CompanyId);
    SetParamInt(Q, QStringLiteral("id_umowa_wykonawca"), ARecord.PersonId);
    SetParamText(Q, QStringLiteral("uwagi"), ARecord.Notes);
}

// The kind of a stored code; an unknown one's row is left out by the reader.
TParentalConsentKind PrConsentKindOf(int ACode)
{
    // The converter's result is dropped here because the column map needs a plain code-to-kind
    // function. That is sound only while SelectRows asks Known about the row before it reads the
    // columns.
    TParentalConsentKind kind{};
    ParentalConsentKindFromDb(ACode, kind);
    return kind;
}

// The first column lists are the record's own columns between the person and the notes.
template <typename T>
struct TPrKind;

// The Own map serves three uses: the column names of a write, the binding of their values and the
// reading of a row. A new field therefore needs one entry here and one column in the schema, under
// the same name.
template <>
struct TPrKind<TEmployeeChild> {
    static constexpr const char* Table = "pracownik_dziecko";
    static inline const TDbColumnMap<TEmployeeChild> Own = TDbColumnMap<TEmployeeChild>()
                                                              .Text("imie", &TEmployeeChild::FirstName)
                                                              .Day("data_urodzenia", &TEmployeeChild::BirthDate)
                                                              .Flag("drugi_rodzic", &TEmployeeChild::OtherParentUses);
    static constexpr const char* Word = ""; // no sex test
    static constexpr const char* NotFound = "Nie znaleziono dziecka - mogło zostać usunięte.";
    static constexpr const char* NotRead = "Nie odczytano zapisanego dziecka.";
    // Never formatted, because SaveRecord compiles its overlap test out for children; several
    // children may be stored freely for one person.
    static constexpr const char* Overlap = "";
    static TEmployeeChild Normalized(const TEmployeeChild& A) { return NormalizeEmployeeChild(A); }
    static QString Validate(const TEmployeeChild& A, TDateTime AToday) { return ValidateEmployeeChild(A, AToday); }
    // Oldest child first, unlike the dated periods and consents, which come latest first.
    // SortedRows applies this only within one person's rows.
    static bool Before(const TEmployeeChild& A, const TEmployeeChild& B) { return A.BirthDate < B.BirthDate; }
};

// A non-empty Word makes CheckPerson test the person's sex and opens the refusal message. A
// non-empty Overlap is the text SaveRecord uses, with %s standing for the first day of the stored
// period that collides.
template <>
struct TPrKind<TPregnancyPeriod> {
    static constexpr const char* Table = "pracownik_ciaza";
    static inline const TDbColumnMap<TPregnancyPeriod> Own = TDbColumnMap<TPregnancyPeriod>()
                                                                .Day("data_od", &TPregnancyPeriod::DateFrom)
                                                                .Day("data_do", &TPregnancyPeriod::DateTo)
                                                                .Day("termin_porodu", &TPregnancyPeriod::ExpectedBirth)
                                                                .Day("data_zaswiadczenia", &TPregnancyPeriod::CertificateDate);
    static constexpr const char* Word = "Ciążę";
    static constexpr const char* NotFound = "Nie znaleziono okresu ciąży - mógł zostać usunięty.";
    static constexpr const char* NotRead = "Nie odczytano zapisanego okresu ciąży.";
    static constexpr const char* Overlap =
        "Okres ciąży nachodzi na zapisany okres od %s - popraw daty albo uzupełnij koniec poprzedniego okresu.";
    static TPregnancyPeriod Normalized(const TPregnancyPeriod& A) { return NormalizePregnancyPeriod(A); }
    static QString Validate(const TPregnancyPeriod& A, TDateTime) { return ValidatePregnancyPeriod(A); }
    // The comparison is turned round so that the latest period comes first: one starting on 1 June
    // is placed before one starting on 1 March.
    static bool Before(const TPregnancyPeriod& A, const TPregnancyPeriod& B) { return A.DateFrom > B.DateFrom; }
};

// Same scheme as for pregnancies, with the sex test and the overlap test both in force. The number
// of children kept here later decides the length of the breaks, through BreaksFor.
template <>
struct TPrKind<TBreastfeedingPeriod> {
    static constexpr const char* Table = "pracownik_karmienie";
    static inline const TDbColumnMap<TBreastfeedingPeriod> Own = TDbColumnMap<TBreastfeedingPeriod>()
                                                                    .Day("data_od", &TBreastfeedingPeriod::DateFrom)
                                                                    .Day("data_do", &TBreastfeedingPeriod::DateTo)
                                                                    .Int("liczba_dzieci", &TBreastfeedingPeriod::ChildrenCount)
                                                                    .Day("data_oswiadczenia", &TBreastfeedingPeriod::StatementDate)
                                                                    .Flag("przerwy_laczne", &TBreastfeedingPeriod::Combined);
    static constexpr const char* Word = "Karmienie piersią";
    static constexpr const char* NotFound = "Nie znaleziono okresu karmienia - mógł zostać usunięty.";
    static constexpr const char* NotRead = "Nie odczytano zapisanego okresu karmienia.";
    static constexpr const char* Overlap =
        "Okres karmienia nachodzi na zapisany okres od %s - popraw daty albo uzupełnij koniec poprzedniego okresu.";
    static TBreastfeedingPeriod Normalized(const TBreastfeedingPeriod& A) { return NormalizeBreastfeedingPeriod(A); }
    static QString Validate(const TBreastfeedingPeriod& A, TDateTime) { return ValidateBreastfeedingPeriod(A); }
    static bool Before(const TBreastfeedingPeriod& A, const TBreastfeedingPeriod& B) { return A.DateFrom > B.DateFrom; }
};

// The one kind with a Known member, which SelectRows detects at compile time. The kind is stored
// as a number and converted in both directions by the two functions given to Coded.
template <>
struct TPrKind<TParentalConsent> {
    static constexpr const char* Table = "pracownik_zgoda";
    static inline const TDbColumnMap<TParentalConsent> Own =
        TDbColumnMap<TParentalConsent>()
            .Coded("rodzaj", &TParentalConsent::Kind, ParentalConsentKindToDb, PrConsentKindOf)
            .Day("data_od", &TParentalConsent::DateFrom)
            .Day("data_do", &TParentalConsent::DateTo)
            .Day("data_zlozenia", &TParentalConsent::FiledOn)
            .Day("data_cofniecia", &TParentalConsent::RevokedOn);
    // Empty, so CheckPerson leaves out the sex test and a consent can be entered for a man as
    // well.
    static constexpr const char* Word = "";
    static constexpr const char* NotFound = "Nie znaleziono zgody - mogła zostać usunięta.";
    static constexpr const char* NotRead = "Nie odczytano zapisanej zgody.";
    static constexpr const char* Overlap = "";
    // A code the program does not know is left out of every answer.
    static bool Known(const TDbRow& R)
    {
        // Only the converter's true or false matters here; the kind itself is read again later by
        // the column map.
        TParentalConsentKind kind;
        return ParentalConsentKindFromDb(R.Int("rodzaj"), kind);
    }
    static TParentalConsent Normalized(const TParentalConsent& A) { return NormalizeParentalConsent(A); }
    static QString Validate(const TParentalConsent& A, TDateTime) { return ValidateParentalConsent(A); }
    static bool Before(const TParentalConsent& A, const TParentalConsent& B) { return A.DateFrom > B.DateFrom; }
};

// id_firma, id_umowa_wykonawca, the kind's columns, uwagi.
template <typename T>
QStringList PrWriteColumns()
{
    // The same names serve as column names and, behind a colon, as parameter names in SaveRow, so
    // the binders have to use them letter for letter. The id and the audit columns are not in the
    // list, since SaveRow treats them differently for a new and a stored row.
    return QStringList{QStringLiteral("id_firma"), QStringLiteral("id_umowa_wykonawca")} + TPrKind<T>::Own.Names()
           + QStringList{QStringLiteral("uwagi")};
}

void PrRequireContractsRight(TUserPermission ARight)
{
    // Refuses with EPayrollError, the same type the failed checks use, so callers handle one kind
    // of error.
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, ARight);
}

// What the payroll store's own write of a recorded day asks.
void PrRequireWorkTimeWrite()
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, TUserPermissions{upAdd, upEdit}, NoPermissionMessage(upEdit));
}

bool PrTablesExist(TDbConnection& AConnection)
{
    // The breastfeeding table also answers for the przerwy_karmienie column of ewidencja_dzien,
    // because CreateParentalRightsSchema adds both. Queries that read the column ask this first,
    // as they would fail on a database without it.
    return TableExists(AConnection, QString::fromLatin1(TPrKind<TBreastfeedingPeriod>::Table));
}

TDateTime PrYearStart(TDateTime ADay)
{
    // First of January of the day's year, for example 2024-01-01 for 2024-05-17. It is the date
    // handed to the recalculation after the breaks of a day change.
    return EncodeDate(ToQDate(ADay).year(), 1, 1);
}

} // namespace

// ---- schema ------------------------------------------------------------------------------------------------

void CreateParentalRightsSchema(TDbConnection& AConnection)
{
    using namespace PayrollSchemaText;
    const TPlaceTypes T(AConnection);
    // Builds one table of the common shape: company, person, the kind's own columns, then notes.
    // The own columns must carry the names used in the kind's Own map, because reads and writes go
    // by those names.
    const auto table = [&](const QString& AName, QStringList AOwn, QStringList AChecks) {
        QStringList columns{Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true)};
        columns << AOwn << Col(QStringLiteral("uwagi"), T.Text(500));
        // The table name is part of the constraint names, which keeps them distinct among the four
        // tables, for example fk_pracownik_ciaza_firma and fk_pracownik_zgoda_firma. The keys also
        // make the database refuse a row whose company or person does not exist.
        QStringList constraints{
            QStringLiteral("CONSTRAINT fk_%1_firma FOREIGN KEY (id_firma) REFERENCES firma (id)").arg(AName),
            QStringLiteral("CONSTRAINT fk_%1_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)").arg(AName)};
        constraints << AChecks;
        AConnection.ExecSQL(CreateTable(T, AName, columns, Audit::NoVersion, constraints));
    };
    // The names come from TPrKind, so the schema and the later queries cannot drift apart.
    const QString children = QString::fromLatin1(TPrKind<TEmployeeChild>::Table);
    const QString pregnancies = QString::fromLatin1(TPrKind<TPregnancyPeriod>::Table);
    const QString breastfeedings = QString::fromLatin1(TPrKind<TBreastfeedingPeriod>::Table);
    const QString consents = QString::fromLatin1(TPrKind<TParentalConsent>::Table);
    table(children,
          {Col(QStringLiteral("imie"), T.Text(100), true), Col(QStringLiteral("data_urodzenia"), T.Date, true), SmallZero(T, QStringLiteral("drugi_rodzic"))},
          {});
    table(pregnancies,
          {Col(QStringLiteral("data_od"), T.Date, true), Col(QStringLiteral("data_do"), T.Date), Col(QStringLiteral("termin_porodu"), T.Date),
           Col(QStringLiteral("data_zaswiadczenia"), T.Date)},
          {});
    // BETWEEN includes both ends, so the database takes 1 to 10 children and refuses 0 and 11,
    // whatever the validation in the program let through.
    table(breastfeedings,
          {Col(QStringLiteral("data_od"), T.Date, true), Col(QStringLiteral("data_do"), T.Date),
           Col(QStringLiteral("liczba_dzieci"), T.Small, true, QStringLiteral("1")), Col(QStringLiteral("data_oswiadczenia"), T.Date),
           SmallZero(T, QStringLiteral("przerwy_laczne"))},
          {QStringLiteral("CONSTRAINT ck_pracownik_karmienie_dzieci CHECK (liczba_dzieci BETWEEN 1 AND 10)")});
    // The check is a range and not a list of known kinds: the database takes any code from 1 to
    // 20. A code in that range that the converter does not know can thus be stored, and Known then
    // keeps its row out of the answers.
    table(consents,
          {Col(QStringLiteral("rodzaj"), T.Small, true), Col(QStringLiteral("data_od"), T.Date, true), Col(QStringLiteral("data_do"), T.Date),
           Col(QStringLiteral("data_zlozenia"), T.Date), Col(QStringLiteral("data_cofniecia"), T.Date)},
          {QStringLiteral("CONSTRAINT ck_pracownik_zgoda_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)")});
    // Both %1 marks are filled by the single argument, giving for example ix_pracownik_zgoda_osoba
    // ON pracownik_zgoda. The index serves the reads that filter by person.
    for (const QString& name : {children, pregnancies, breastfeedings, consents})
        AConnection.ExecSQL(QStringLiteral("CREATE INDEX ix_%1_osoba ON %1 (id_umowa_wykonawca)").arg(name));
    // The default gives day rows that already exist 0 minutes, which the NOT NULL needs. Nothing
    // here asks whether the column is already there, so this function must run once per database.
    AConnection.ExecSQL(QStringLiteral("ALTER TABLE ewidencja_dzien ADD przerwy_karmienie ") + T.Small + QStringLiteral(" DEFAULT 0 NOT NULL"));
}

// ---- the breaks' text ------------------------------------------------------------------------------------

QString TBreastfeedingBreaks::Text() const
{
    // The order of the tests matters: without children there is nothing to say, and the missing
    // contract is reported only for a day that would otherwise have breaks.
    if (Children <= 0)
        return {};
    if (!HasContract)
        return PrText("brak umowy o pracę w dniu");
    const QString breaks = BreastfeedingBreaksText(DayMinutes, Children, Combined);
    // A day taken from the schedule shows the planned time and not the work-time fraction, which
    // played no part in it. WorkDayMinutes gives 0 for a planned day that is not a working one,
    // and that 0 is shown as a day off.
    if (FromSchedule)
        return Format(PrText("%s (harmonogram: %s)"), breaks, DayMinutes >= 1 ? DurationText(DayMinutes) : PrText("dzień wolny"));
    return Format(PrText("%s (%s na dobę, etat %s)"), breaks, DurationText(DayMinutes), WorkTimeText(WorkTimeNumerator, WorkTimeDenominator));
}

// ---- the store ------------------------------------------------------------------------------------------

TParentalRightsRepository::TParentalRightsRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    // Refused at once, because the other instance methods use FPayroll without testing it. The
    // store does not own the repository, which therefore has to outlive it.
    if (!APayroll)
        throw EArgumentNilException(PrText("Uprawnienia rodzicielskie wymagają repozytorium kadr i płac."));
}

TDateTime TParentalRightsRepository::Today() const
{
    // The date comes from the payroll repository's clock, the one that also stamps the audit
    // columns, with the time of day cut off so that it compares with whole days.
    return DateOf(FPayroll->Now());
}

void TParentalRightsRepository::InTransaction(const std::function<void()>& ABody)
{
    // Runs on the payroll repository's own connection, so calls made through FPayroll inside the
    // body work on the connection that holds the transaction.
    RunInTransaction(FPayroll->Connection(), ABody);
}

// Works in two modes. A non-zero AId selects that one row and ignores company and person;
// otherwise the company is required, and APersonId 0 means all its persons. The rows come
// unsorted, and SortedRows puts them in order.
template <typename T>
QList<T> TParentalRightsRepository::SelectRows(qint32 ACompanyId, qint32 APersonId, qint32 AId)
{
    QList<T> rows;
    TDbConnection& c = FPayroll->Connection();
    const QString table = QString::fromLatin1(TPrKind<T>::Table);
    // Until the payroll module's step ran the register is empty.
    if (!TableExists(c, table))
        return rows;
    // The aliases keep the person's names apart from the columns of t.*: pracownik_dziecko has an
    // imie of its own, the child's, and an unaliased w.imie would clash with it.
    QString sql = QStringLiteral("SELECT t.*, w.nazwisko AS osoba_nazwisko, w.imie AS osoba_imie FROM ") + table
                  + QStringLiteral(" t JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca WHERE ");
    // Zero stands for "no id given", which is why FindRow has to stop an id of 0 before it gets
    // here.
    if (AId != 0)
        sql += QStringLiteral("t.id = :id");
    else {
        sql += QStringLiteral("t.id_firma = :id_firma");
        if (APersonId != 0)
            sql += QStringLiteral(" AND t.id_umowa_wykonawca = :id_umowa_wykonawca");
    }
    TDbQuery q(c, sql);
    // All three values are set although the statement holds just one or two of the names, so this
    // relies on SetParamInt passing over a name that is absent.
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_umowa_wykonawca"), APersonId);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        T r;
        // The requires test is settled at compile time: a kind without Known has no filter at all.
        // For consents, a skipped row still advances the query, because continue runs the loop's
        // q.Next().
        if constexpr (requires { TPrKind<T>::Known(row); })
            if (!TPrKind<T>::Known(row))
                continue;
        PrReadCommon(row, r);
        TPrKind<T>::Own.Read(row, r);
        rows << r;
    }
    return rows;
}

// Orders by person name in Polish alphabetical order, then by the kind's Before, then by id.
// Before is asked both ways round, and two false answers mean equal dates: twins stored as 7 and 9
// come out as 7, 9 on every read.
template <typename T>
QList<T> TParentalRightsRepository::SortedRows(qint32 ACompanyId, qint32 APersonId)
{
    QList<T> rows = SelectRows<T>(ACompanyId, APersonId, 0);
    std::stable_sort(rows.begin(), rows.end(), [](const T& A, const T& B) {
        if (const int byName = PolishCompare(A.PersonName, B.PersonName, true, false); byName != 0)
            return byName < 0;
        if (TPrKind<T>::Before(A, B))
            return true;
        if (TPrKind<T>::Before(B, A))
            return false;
        return A.Id < B.Id;
    });
    return rows;
}

template <typename T>
bool TParentalRightsRepository::FindRow(qint32 AId, T& ARecord)
{
    // Cleared first, so that after a false result the caller holds an empty record and not the
    // values it passed in.
    ARecord = T();
    // Without this stop SelectRows would take 0 as "no id" and search by company instead.
    if (AId == 0)
        return false;
    const QList<T> rows = SelectRows<T>(0, 0, AId);
    if (rows.isEmpty())
        return false;
    ARecord = rows.first();
    return true;
}

// APersonId 0 lists the children of the whole company, grouped by person name. The three methods
// below work the same way for their kinds.
TEmployeeChildren TParentalRightsRepository::GetChildren(qint32 ACompanyId, qint32 APersonId)
{
    return SortedRows<TEmployeeChild>(ACompanyId, APersonId);
}

TPregnancyPeriods TParentalRightsRepository::GetPregnancies(qint32 ACompanyId, qint32 APersonId)
{
    return SortedRows<TPregnancyPeriod>(ACompanyId, APersonId);
}

TBreastfeedingPeriods TParentalRightsRepository::GetBreastfeedings(qint32 ACompanyId, qint32 APersonId)
{
    return SortedRows<TBreastfeedingPeriod>(ACompanyId, APersonId);
}

TParentalConsents TParentalRightsRepository::GetConsents(qint32 ACompanyId, qint32 APersonId)
{
    return SortedRows<TParentalConsent>(ACompanyId, APersonId);
}

bool TParentalRightsRepository::FindChild(qint32 AId, TEmployeeChild& AChild)
{
    return FindRow(AId, AChild);
}

bool TParentalRightsRepository::FindPregnancy(qint32 AId, TPregnancyPeriod& APeriod)
{
    return FindRow(AId, APeriod);
}

bool TParentalRightsRepository::FindBreastfeeding(qint32 AId, TBreastfeedingPeriod& APeriod)
{
    return FindRow(AId, APeriod);
}

bool TParentalRightsRepository::FindConsent(qint32 AId, TParentalConsent& AConsent)
{
    return FindRow(AId, AConsent);
}

// Four separate reads without a transaction of their own, so a write by another station may fall
// between them. Employees calls this with person 0 to get the records of the whole company.
TParentalData TParentalRightsRepository::GetData(qint32 ACompanyId, qint32 APersonId)
{
    TParentalData d;
    d.Children = GetChildren(ACompanyId, APersonId);
    d.Pregnancies = GetPregnancies(ACompanyId, APersonId);
    d.Breastfeedings = GetBreastfeedings(ACompanyId, APersonId);
    d.Consents = GetConsents(ACompanyId, APersonId);
    return d;
}

// Returns 0 both for a person id of 0 and for a person who is not found. Callers treat that 0 as
// "no such person", so it must not be passed on as a company.
qint32 TParentalRightsRepository::PersonCompanyId(qint32 APersonId)
{
    TContractPerson person;
    return APersonId != 0 && FPayroll->Persons().FindPerson(APersonId, person) ? person.CompanyId : 0;
}

// Reads the records under the person's present company. An unknown person gives empty data and no
// error, so the protection methods below simply evaluate empty lists for them.
TParentalData TParentalRightsRepository::PersonData(qint32 APersonId)
{
    const qint32 company = PersonCompanyId(APersonId);
    return company == 0 ? TParentalData() : GetData(company, APersonId);
}

TContractPersons TParentalRightsRepository::Employees(qint32 ACompanyId)
{
    // Collects everyone with a contract or with any parental record. Someone whose contract is
    // gone but who still has, say, a consent therefore stays in the list and the record can be
    // reached.
    QSet<qint32> ids;
    for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, 0))
        ids.insert(c.PersonId);
    const TParentalData data = GetData(ACompanyId, 0);
    for (const auto& r : data.Children)
        ids.insert(r.PersonId);
    for (const auto& r : data.Pregnancies)
        ids.insert(r.PersonId);
    for (const auto& r : data.Breastfeedings)
        ids.insert(r.PersonId);
    for (const auto& r : data.Consents)
        ids.insert(r.PersonId);

    TContractPersons persons;
    // Guards against a person whom GetEmployees returns more than once: the first occurrence is
    // kept, later ones are dropped.
    QSet<qint32> kept;
    for (const TContractPerson& p : FPayroll->GetEmployees(ACompanyId, true))
        if (ids.contains(p.Id) && !kept.contains(p.Id)) {
            kept.insert(p.Id);
            persons << p;
        }
    // The id decides between persons with the same name, so the order stays the same from one call
    // to the next.
    std::stable_sort(persons.begin(), persons.end(), [](const TContractPerson& A, const TContractPerson& B) {
        if (const int byName = PolishCompare(A.LastFirstName(), B.LastFirstName(), true, false); byName != 0)
            return byName < 0;
        return A.Id < B.Id;
    });
    return persons;
}

// ---- saving ----------------------------------------------------------------------------------------------

void TParentalRightsRepository::CheckPerson(qint32 ACompanyId, qint32 APersonId, const QString& AWord)
{
    // A person of another company is refused just like a missing one, so a record cannot tie one
    // company to another company's employee.
    TContractPerson person;
    if (APersonId == 0 || !FPayroll->Persons().FindPerson(APersonId, person) || person.CompanyId != ACompanyId)
        throw EPayrollError(PrText("Wybierz pracownika firmy."));
    // The sex test needs both a word from the kind and a PESEL on the person. With an empty PESEL
    // there is nothing to read the sex from, and the record is let through.
    if (!AWord.isEmpty() && !person.Pesel.trimmed().isEmpty() && !person.IsFemale())
        throw EPayrollError(Format(PrText("%s można wpisać tylko pracownicy - PESEL osoby %s wskazuje mężczyznę."), AWord, person.FullName()));
}

// Writes a new row when AId is 0 and updates the stored one otherwise, returning the row's id in
// both cases. It opens no transaction and checks nothing; SaveRecord does both around it.
qint32 TParentalRightsRepository::SaveRow(const QString& ATable, qint32 AId, const QStringList& AColumns,
                                          const std::function<void(TDbQuery&)>& ABind, const QString& AUser)
{
    TDbConnection& c = FPayroll->Connection();
    const QString user = AUser.trimmed();
    const TDateTime now = FPayroll->Now();
    if (AId != 0) {
        QStringList sets;
        // Each column doubles as its parameter name, for example data_od = :data_od, which lets
        // ABind serve the update and the insert alike. The created-by columns are not among them,
        // so an update keeps their first values.
        for (const QString& column : AColumns)
            sets << column + QStringLiteral(" = :") + column;
        TDbQuery q(c, QStringLiteral("UPDATE ") + ATable + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(", zmienil = :zmienil, data_modyfikacji = :data_modyfikacji WHERE id = :id"));
        ABind(q);
        SetParamText(q, QStringLiteral("zmienil"), user);
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), now);
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
        // No row touched means that the id no longer exists. The exception makes the save fail
        // visibly, where the update alone would end quietly without storing anything.
        if (q.RowsAffected() == 0)
            throw EPayrollError(PrText("Nie znaleziono zapisu - mógł zostać usunięty przez innego użytkownika."));
        return AId;
    }
    // A new row gets the four audit columns too, filled by PayrollBindNewRowAudit, so the two
    // lists must stay in step.
    const QStringList columns = AColumns + DbColumnList(QStringLiteral("utworzyl, data_utworzenia, zmienil, data_modyfikacji"));
    return DbInsertReturningId(c, ATable, columns, [&](TDbQuery& Q) {
        ABind(Q);
        PayrollBindNewRowAudit(Q, user, now);
    });
}

template <typename T>
void TParentalRightsRepository::SaveRecord(T& ARecord, const QString& AUser)
{
    using K = TPrKind<T>;
    // The right is asked before anything is read: adding for id 0, editing for a stored record.
    PrRequireContractsRight(ARecord.Id == 0 ? upAdd : upEdit);
    // All checks and the write use this normalized copy. ARecord is assigned only at the very end,
    // so after any exception the caller still has what the user entered.
    const T r = K::Normalized(ARecord);
    qint32 id = r.Id;
    // The checks and the write in one write transaction, so that two stations cannot both pass the
    // overlap test.
    InTransaction([&] {
        CheckPerson(r.CompanyId, r.PersonId, PrText(K::Word));
        if (const QString error = K::Validate(r, Today()); !error.isEmpty())
            throw EPayrollError(error);
        // An edit needs its row to be still there and under the same company; a record cannot be
        // moved to another company by changing CompanyId.
        if (r.Id != 0) {
            T stored;
            if (!FindRow(r.Id, stored) || stored.CompanyId != r.CompanyId)
                throw EPayrollError(PrText(K::NotFound));
        }
        // The test compiles only for pregnancies and breastfeeding periods; children and consents
        // may share dates. The list holds all the person's stored periods, including the old state
        // of the one being edited, and a negative index means no collision.
        if constexpr (!std::is_same_v<T, TEmployeeChild> && !std::is_same_v<T, TParentalConsent>) {
            const QList<T> periods = SortedRows<T>(r.CompanyId, r.PersonId);
            const int overlap = TParentalArrayHelper<T>::FindOverlap(periods, r);
            if (overlap >= 0)
                throw EPayrollError(Format(PrText(K::Overlap), DateToText(periods[overlap].DateFrom)));
        }
        // The id goes to a variable outside the lambda because an insert learns it only here and
        // the reread after the transaction needs it.
        id = SaveRow(QString::fromLatin1(K::Table), r.Id, PrWriteColumns<T>(), [&](TDbQuery& Q) {
            PrBindCommon(Q, r);
            K::Own.Bind(Q, r);
        }, AUser);
    });
    // Reading the row back gives the caller the new id, the audit values and the person's name,
    // none of which the entered record reliably has. It happens after the transaction, so the
    // NotRead error does not undo the write.
    T saved;
    if (!FindRow(id, saved))
        throw EPayrollError(PrText(K::NotRead));
    ARecord = saved;
}

void TParentalRightsRepository::SaveChild(TEmployeeChild& AChild, const QString& AUser)
{
    SaveRecord(AChild, AUser);
}

void TParentalRightsRepository::SavePregnancy(TPregnancyPeriod& APeriod, const QString& AUser)
{
    SaveRecord(APeriod, AUser);
}

void TParentalRightsRepository::SaveBreastfeeding(TBreastfeedingPeriod& APeriod, const QString& AUser)
{
    SaveRecord(APeriod, AUser);
}

void TParentalRightsRepository::SaveConsent(TParentalConsent& AConsent, const QString& AUser)
{
    SaveRecord(AConsent, AUser);
}

template <typename T>
void TParentalRightsRepository::DeleteRecord(qint32 AId)
{
    // Asked before the lookup, so a user without the right is refused even for an id that does not
    // exist.
    PrRequireContractsRight(upDelete);
    T stored;
    // An id of 0 or a row already deleted ends quietly: the wanted state is reached, and no error
    // is raised.
    if (!FindRow(AId, stored))
        return;
    InTransaction([&] {
        TDbQuery q(FPayroll->Connection(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(TPrKind<T>::Table) + QStringLiteral(" WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    });
}

void TParentalRightsRepository::DeleteChild(qint32 AId)
{
    DeleteRecord<TEmployeeChild>(AId);
}

void TParentalRightsRepository::DeletePregnancy(qint32 AId)
{
    DeleteRecord<TPregnancyPeriod>(AId);
}

void TParentalRightsRepository::DeleteBreastfeeding(qint32 AId)
{
    DeleteRecord<TBreastfeedingPeriod>(AId);
}

void TParentalRightsRepository::DeleteConsent(qint32 AId)
{
    DeleteRecord<TParentalConsent>(AId);
}

// Static and given its own connection, so it can be asked without a store object. Each table is
// paired with the word that names its records in the text.
QString TParentalRightsRepository::PersonUsage(TDbConnection& AConnection, qint32 APersonId)
{
    return PersonUsageText(AConnection, APersonId, "dane uprawnień rodzicielskich",
                           {{QString::fromLatin1(TPrKind<TEmployeeChild>::Table), "dzieci"},
                            {QString::fromLatin1(TPrKind<TPregnancyPeriod>::Table), "ciąża"},
                            {QString::fromLatin1(TPrKind<TBreastfeedingPeriod>::Table), "karmienie piersią"},
                            {QString::fromLatin1(TPrKind<TParentalConsent>::Table), "zgody"}});
}

// ---- protections -------------------------------------------------------------------------------------------

TParentalStatus TParentalRightsRepository::StatusOn(qint32 APersonId, TDateTime ADate)
{
    // Nothing is cached: this method and the ones below read the person's records anew on each
    // call and leave the rules to TParentalData. A caller going through many days does better to
    // take PersonData once and ask it.
    return PersonData(APersonId).StatusOn(ADate);
}

TParentalViolations TParentalRightsRepository::CheckWorkDay(qint32 APersonId, const TParentalWorkDay& ADay)
{
    return PersonData(APersonId).CheckWorkDay(ADay);
}

QString TParentalRightsRepository::TripConsentWarning(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    return PersonData(APersonId).TripConsentWarning(AFrom, ATo);
}

QString TParentalRightsRepository::ExtraHoursConsentWarning(qint32 APersonId, TDateTime ADate)
{
    return PersonData(APersonId).ExtraHoursConsentWarning(ADate);
}

QStringList TParentalRightsRepository::PayrollWarnings(qint32 APersonId, TDateTime AFrom, TDateTime ATo, int AOvertimeMinutes,
                                                       int ANightMinutes)
{
    // Without overtime and night minutes the answer is empty before any query is made. One of the
    // two above zero is enough to go on.
    if (AOvertimeMinutes <= 0 && ANightMinutes <= 0)
        return {};
    return PersonData(APersonId).PayrollWarnings(AFrom, ATo, AOvertimeMinutes, ANightMinutes);
}

// ---- breastfeeding breaks --------------------------------------------------------------------------------

int TParentalRightsRepository::WorkDayMinutes(qint32 APersonId, TDateTime ADate, bool& AFromSchedule, bool& AHasContract, int& ANumerator,
                                              int& ADenominator)
{
    // The outputs are reset first, so the early returns for an unknown person or a day without a
    // contract leave defined values behind.
    AFromSchedule = AHasContract = false;
    ANumerator = ADenominator = 0;
    const TDateTime day = DateOf(ADate);
    const qint32 company = PersonCompanyId(APersonId);
    if (company == 0)
        return 0;
    const TEmploymentContracts contracts = FPayroll->GetContracts(company, APersonId);
    // Takes the first contract active on the day, in the order GetContracts gives them; further
    // contracts active on the same day do not add to the time.
    const auto contract = std::find_if(contracts.begin(), contracts.end(), [&](const TEmploymentContract& C) { return C.ActiveOn(day); });
    if (contract == contracts.end())
        return 0;
    AHasContract = true;
    const TEmploymentTerms terms = FPayroll->TermsOn(*contract, day);
    ANumerator = terms.WorkTimeNumerator;
    ADenominator = terms.WorkTimeDenominator;
    const int norm = FPayroll->DailyNormMinutes(contract->Id, day);
    int minutes = 0;
    // The contract's daily norm is scaled by the work-time fraction: 480 minutes at 3/4 give 360,
    // and 485 at 1/2 give 242, since 242.5 rounds to the even side. A fraction with a zero part
    // leaves the norm whole. Without a norm the free WorkDayMinutes decides; its :: is needed
    // because this method hides the name.
    if (norm > 0 && ANumerator > 0 && ADenominator > 0)
        minutes = int(RoundedDivide(__int128(norm) * ANumerator, ADenominator, TRoundingMode::HalfEven));
    else if (norm > 0)
        minutes = norm;
    else
        minutes = ::WorkDayMinutes(ANumerator, ADenominator);

    TScheduleDay planned;
    // A planned day replaces the contract's figure completely. With 480 from the contract and 600
    // planned the result is 600, and a planned day off gives 0. Without a plan for the day the
    // contract's figure stands.
    if (TScheduleDayArrayHelper::Find(FPayroll->GetSchedule(APersonId, day, day), day, planned)) {
        AFromSchedule = true;
        minutes = ScheduleDayKindIsWork(planned.Kind) ? planned.Minutes : 0;
    }
    return minutes;
}

TBreastfeedingBreaks TParentalRightsRepository::BreaksFor(qint32 APersonId, TDateTime ADate, int AChildren, bool ACombined)
{
    TBreastfeedingBreaks b;
    b.Date = DateOf(ADate);
    b.Children = AChildren;
    b.Combined = ACombined;
    // The four last arguments are outputs written straight into the result, so the origin of the
    // day's length stays available to Text.
    b.DayMinutes = WorkDayMinutes(APersonId, b.Date, b.FromSchedule, b.HasContract, b.WorkTimeNumerator, b.WorkTimeDenominator);
    // Without children or a contract the three break figures keep their initial values, while the
    // day's data above are filled in all the same.
    if (AChildren > 0 && b.HasContract) {
        b.Count = BreastfeedingBreakCount(b.DayMinutes);
        b.BreakLength = BreastfeedingBreakLength(AChildren);
        b.Minutes = BreastfeedingBreakMinutes(b.DayMinutes, AChildren);
    }
    return b;
}

TBreastfeedingBreaks TParentalRightsRepository::BreastfeedingBreaks(qint32 APersonId, TDateTime ADate)
{
    const TDateTime day = DateOf(ADate);
    TBreastfeedingPeriod period;
    // A day outside the person's periods gives a result with just the date filled in, and the
    // contract and the schedule are not read.
    if (!PersonData(APersonId).FindBreastfeeding(day, period)) {
        TBreastfeedingBreaks none;
        none.Date = day;
        return none;
    }
    return BreaksFor(APersonId, day, period.ChildrenCount, period.Combined);
}

// ---- the recorded day's breaks --------------------------------------------------------------------------

int TParentalRightsRepository::RecordBreaks(qint32 APersonId, TDateTime ADate)
{
    TDbConnection& c = FPayroll->Connection();
    // Before the schema step the column does not exist, and a day then counts as having no breaks.
    if (!PrTablesExist(c))
        return 0;
    // Both bounds get the same date, which limits the range to one day. A day without a row gives
    // 0, just like a row with no breaks recorded.
    TDbQuery q(c, QStringLiteral("SELECT przerwy_karmienie FROM ewidencja_dzien WHERE id_umowa_wykonawca = :id AND data >= :od AND data <= :do"));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    SetParamDate(q, QStringLiteral("od"), DateOf(ADate));
    SetParamDate(q, QStringLiteral("do"), DateOf(ADate));
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

void TParentalRightsRepository::CheckRecordBreaks(qint32 APersonId, TDateTime ADay, int AStored, int AMinutes)
{
    if (AMinutes < 0 || AMinutes > PrMaxBreakMinutes)
        throw EPayrollError(Format(PrText("Przerwy na karmienie w dniu: od 0 do %d minut (art. 187 KP)."), PrMaxBreakMinutes));
    if (PersonCompanyId(APersonId) == 0)
        throw EPayrollError(PrText("Wybierz pracownika firmy."));
    // Unchanged minutes pass without the payroll test below, so this check does not stop other
    // data of a day from being saved again when its payroll is already approved.
    if (AMinutes == AStored)
        return;
    TScheduleSettings settings;
    // Without schedule settings for the person the settlement period is taken as one month.
    const int months = FPayroll->ScheduleSettingsOn(APersonId, ADay, settings) ? settings.PeriodMonths : 1;
    const TSettlementPeriod period = TSettlementPeriod::Containing(ADay, months);
    const QDate day = ToQDate(ADay);
    const TDateTime monthStart = EncodeDate(day.year(), day.month(), 1);
    // Approved payrolls block the change from the day's month up to the end of its settlement
    // period, because the breaks can affect each of these months. For 17 May in a period ending 30
    // June, approved payrolls for May and June block it, while those for April and July do not.
    for (const TPayrollItem& X : FPayroll->GetPersonItems(APersonId)) {
        // An item without a year has no month to compare with and is passed over, as are payrolls
        // not yet approved.
        if (X.PayrollStatus != TPayrollStatus::prsApproved || X.Year == 0)
            continue;
        const TDateTime first = EncodeDate(X.Year, X.Month, 1);
        if (first >= monthStart && first <= period.DateTo)
            throw EPayrollError(Format(PrText("Lista płac %s za %s z pracownikiem jest zatwierdzona - najpierw cofnij zatwierdzenie "
                                              "(przerwy na karmienie zmieniają kartę ewidencji)."),
                                       X.PayrollNumber, MonthYearText(X.Year, X.Month)));
    }
}

// A bare update: rights, limits and the transaction are the caller's part. It inserts nothing and
// does not report a missing day row, so that row must exist beforehand.
void TParentalRightsRepository::UpdateRecordBreaks(qint32 APersonId, TDateTime ADay, int AMinutes)
{
    TDbQuery q(FPayroll->Connection(), QStringLiteral("UPDATE ewidencja_dzien SET przerwy_karmienie = :przerwy_karmienie "
                                                      "WHERE id_umowa_wykonawca = :id AND data >= :od AND data <= :do"));
    SetParamInt(q, PrBreaksColumn, AMinutes);
    SetParamInt(q, QStringLiteral("id"), APersonId);
    SetParamDate(q, QStringLiteral("od"), ADay);
    SetParamDate(q, QStringLiteral("do"), ADay);
    q.ExecSQL();
}

void TParentalRightsRepository::SaveRecordBreaks(qint32 APersonId, TDateTime ADate, int AMinutes)
{
    PrRequireWorkTimeWrite();
    const TDateTime day = DateOf(ADate);
    const int stored = RecordBreaks(APersonId, day);
    CheckRecordBreaks(APersonId, day, stored, AMinutes);
    // Breaks live in the row of a recorded work day. Without such a record a non-zero value has no
    // place to go and is refused, while 0 asks for nothing and is accepted.
    if (FPayroll->GetWorkRecords(APersonId, day, day).isEmpty()) {
        if (AMinutes != 0)
            throw EPayrollError(PrText("Przerwy na karmienie wpisuje się w dniu z rzeczywistym czasem pracy - najpierw zapisz czas pracy dnia."));
        return;
    }
    // The same value again is neither written nor followed by a recalculation.
    if (AMinutes == stored)
        return;
    // The new minutes and the recalculation they cause succeed or fail together; otherwise the
    // payroll figures could stay out of step with the recorded breaks.
    InTransaction([&] {
        UpdateRecordBreaks(APersonId, day, AMinutes);
        RecalculatePersonCausedBy(*FPayroll, APersonId, PrYearStart(day));
    });
}

void TParentalRightsRepository::SaveWorkRecord(TWorkRecordDay& ARecord, const QString& AUser)
{
    PrRequireWorkTimeWrite();
    // Work goes on in a copy, so a failed save leaves the caller's record as it was.
    TWorkRecordDay r = ARecord;
    const TDateTime day = DateOf(r.Date);
    // Kept aside because the payroll repository gets r by reference and may change it; the value
    // is needed for the update and put back into r at the end.
    const int breaks = r.BreastfeedingMinutes;
    CheckRecordBreaks(r.PersonId, day, RecordBreaks(r.PersonId, day), breaks);
    // The payroll store writes the day first, so that the update of the breaks finds a row to
    // change. One transaction around both keeps a day from being stored without its breaks.
    InTransaction([&] {
        FPayroll->SaveWorkRecord(r, AUser);
        UpdateRecordBreaks(r.PersonId, day, breaks);
        if (breaks != 0)
            RecalculatePersonCausedBy(*FPayroll, r.PersonId, PrYearStart(day));
    });
    r.BreastfeedingMinutes = breaks;
    ARecord = r;
}

// ---- the payroll providers -------------------------------------------------------------------------------

TBreastfeedingDayFunc BreastfeedingFunc(const TBreastfeedingPeriods& APeriods, const QList<QPair<TDateTime, int>>& ADays)
{
    // Keyed by day number and not by date and time, so a lookup finds the day whatever the time of
    // day. If a day occurs twice in ADays, the later value replaces the earlier one.
    QHash<std::int64_t, int> minutes;
    for (const auto& [day, value] : ADays)
        minutes.insert(ScheduleDayNumber(DateOf(day)), value);
    // The function holds its own copies of the periods and minutes, so it can be called after the
    // arguments and the store that read them are gone.
    return [periods = APeriods, minutes = std::move(minutes)](TDateTime ADate) {
        TBreastfeedingDayInfo info;
        // The first period covering the day gives the number of children and ends the search;
        // numbers from overlapping periods are not added up.
        for (const TBreastfeedingPeriod& p : periods)
            if (p.Covers(DateOf(ADate))) {
                info.Children = p.ChildrenCount;
                break;
            }
        // Filled in whether or not a period covers the day; a day without recorded minutes gives
        // 0.
        info.RecordedMinutes = minutes.value(ScheduleDayNumber(DateOf(ADate)), 0);
        return info;
    };
}

// Returns an empty function when the tables are absent or the person has neither periods nor
// recorded breaks in the range. A caller must test the function before calling it.
TBreastfeedingDayFunc ParentalBreastfeedingProvider(TPayrollRepository& APayroll, qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    TDbConnection& c = APayroll.Connection();
    if (!PrTablesExist(c))
        return {};
    TParentalRightsRepository store(&APayroll);
    // The periods are not cut to the range, since the function tests each day against them itself;
    // only the recorded minutes are limited to AFrom to ATo.
    const TBreastfeedingPeriods periods = store.PersonData(APersonId).Breastfeedings;
    QList<QPair<TDateTime, int>> days;
    // Days with 0 minutes are left out, because the lookup answers 0 for a missing day anyway.
    TDbQuery q(c, QStringLiteral("SELECT data, przerwy_karmienie FROM ewidencja_dzien WHERE id_umowa_wykonawca = :id AND data >= :od "
                                 "AND data <= :do AND przerwy_karmienie > 0"));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    SetParamDateTime(q, QStringLiteral("od"), DateOf(AFrom));
    SetParamDateTime(q, QStringLiteral("do"), DateOf(ATo));
    for (q.Open(); !q.Eof(); q.Next())
        days.append({DateOf(q.Fields(0).AsDateTime()), q.Fields(1).AsInteger()});
    if (periods.isEmpty() && days.isEmpty())
        return {};
    return BreastfeedingFunc(periods, days);
}

QStringList ParentalItemWarnings(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract)
{
    // Hours to whole minutes: the raw value carries four decimal places.
    const auto minutes = [](Currency AHours) {
        // For example 1.5 hours has the raw value 15000, and 15000 * 60 / 10000 gives 90 minutes.
        // A third of an hour kept as 0.3333 gives 19.998, rounded to 20.
        return int(RoundedDivide(__int128(AHours.Raw()) * 60, 10000, TRoundingMode::HalfEven));
    };
    // The two kinds of overtime are added as hours and rounded once, so no second rounding error
    // creeps in.
    const int overtime = minutes(AItem.Overtime50 + AItem.Overtime100);
    const int night = minutes(AItem.NightHours);
    TDateTime from = 0, to = 0;
    // The tests run from left to right, the cheap ones before the database is asked. MonthRange
    // comes last and sets from and to, so the call below may use them only because a false result
    // has already returned.
    if ((overtime <= 0 && night <= 0) || AItem.Year == 0 || !TableExists(APayroll.Connection(), QString::fromLatin1(TPrKind<TPregnancyPeriod>::Table))
        || !AContract.MonthRange(AItem.Year, AItem.Month, from, to))
        return {};
    TParentalRightsRepository store(&APayroll);
    return store.PayrollWarnings(AContract.PersonId, from, to, overtime, night);
}
