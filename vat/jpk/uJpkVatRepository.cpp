/*
 * Keeps the JPK_VAT files of each company and month as rows of rejestr_vat_jpk and moves each one
 * through its life: written, sent, checked, accepted, opened for correction. Reads go through one
 * SELECT that turns rows into submission records, newest id first, so a single-row search takes
 * the head of the list. A file enters either as unsent or as one already accepted in an earlier
 * program; both kinds share one column list and one binder. The update methods load the stored row
 * first and decide from its state whether the step is allowed, so a file must be marked sent
 * before its status can be refreshed. The tables have to exist before the first query, which is
 * the task of CreateSchema.
 */
#include "vat/jpk/uJpkVatRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QRegularExpression>

namespace {

// JpkSubmissionFromRow looks these columns up by name, so a field added to the record needs its
// column here as well as a line there.
const QString kJpkSubmissionColumns = QStringLiteral(
    "id, id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, plik_xml, skrot_pliku, kod_schematu, skrot_schematu, "
    "kwota_do_zaplaty, kwota_do_przeniesienia, sposob_uwierzytelnienia, numer_referencyjny, kod_statusu, opis_statusu, upo, "
    "data_utworzenia, utworzyl, data_wyslania, wyslal, data_statusu, korekta_otwarta, powod_otwarcia, otworzyl, data_otwarcia, "
    "poza_programem");

// The columns both kinds of insert write.
const QString kJpkSubmissionInsertColumns = QStringLiteral(
    "id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, plik_xml, skrot_pliku, kwota_do_zaplaty, "
    "kwota_do_przeniesienia, kod_statusu, data_utworzenia, utworzyl, kod_schematu, skrot_schematu");

// Longest status description or correction reason stored, in characters. AddExternal, UpdateStatus
// and OpenForCorrection cut longer text to this length and do not refuse it.
constexpr int kJpkTextMax = 512;

// A NULL date becomes 0, so a step that has not happened yet, such as sending, shows as a zero
// time in the record.
TDateTime JpkFieldTime(const TDbField& F) { return F.IsNull() ? 0 : F.AsDateTime(); }

// Builds a whole record from the current row of an open query and leaves the cursor where it is.
// An authentication method outside 0 to 3 throws, which also ends the reading of the list the row
// belongs to.
TJpkVatSubmission JpkSubmissionFromRow(const TDbQuery& Q)
{
    auto f = [&Q](const char* AName) -> const TDbField& { return Q.FieldByName(QString::fromLatin1(AName)); };
    TJpkVatSubmission s;
    s.Id = f("id").AsInteger();
    s.CompanyId = f("id_firma").AsInteger();
    s.Year = f("rok").AsInteger();
    s.Month = f("miesiac").AsInteger();
    // The column holds 2 for quarterly and 1 for monthly, as BindJpkSubmission writes it; a value
    // other than 2 reads as monthly.
    s.Variant = f("wariant").AsInteger() == 2 ? TJpkVatVariant::jvQuarterly : TJpkVatVariant::jvMonthly;
    s.Purpose = f("cel").AsInteger() == 2 ? TJpkVatPurpose::jpCorrection : TJpkVatPurpose::jpFiling;
    s.Environment = JpkEnvironmentFromCode(f("srodowisko").AsString());
    s.FileName = f("nazwa_pliku").AsString();
    s.Xml = f("plik_xml").AsString();
    s.Sha256 = f("skrot_pliku").AsString();
    s.SchemaCode = f("kod_schematu").AsString();
    s.SchemaSha256 = f("skrot_schematu").AsString();
    // The flag has no column of its own. A NULL amount to pay means a file with the register part
    // only, while 0 means a declaration with nothing to pay.
    s.HasDeclaration = !f("kwota_do_zaplaty").IsNull();
    s.Payable = f("kwota_do_zaplaty").AsCurrency();
    s.CarryForward = f("kwota_do_przeniesienia").AsCurrency();
    s.AuthMethod = JpkVatAuthMethodFromOrdinal(f("sposob_uwierzytelnienia").AsInteger());
    s.ReferenceNumber = f("numer_referencyjny").AsString();
    s.StatusCode = f("kod_statusu").AsInteger();
    s.StatusDescription = f("opis_statusu").AsString();
    s.Upo = f("upo").AsString();
    s.CreatedAt = JpkFieldTime(f("data_utworzenia"));
    s.CreatedBy = f("utworzyl").AsString();
    s.SentAt = JpkFieldTime(f("data_wyslania"));
    s.SentBy = f("wyslal").AsString();
    s.StatusAt = JpkFieldTime(f("data_statusu"));
    s.CorrectionOpen = f("korekta_otwarta").AsInteger() != 0;
    s.OpenReason = f("powod_otwarcia").AsString();
    s.OpenedBy = f("otworzyl").AsString();
    s.OpenedAt = JpkFieldTime(f("data_otwarcia"));
    s.External = f("poza_programem").AsInteger() != 0;
    return s;
}

// Binds exactly the columns of kJpkSubmissionInsertColumns. Keep the two in step: AddExternal
// appends its extra columns and binds those itself after calling this.
void BindJpkSubmission(TDbQuery& Q, const TJpkVatSubmission& S)
{
    SetParamInt(Q, QStringLiteral("id_firma"), S.CompanyId);
    SetParamInt(Q, QStringLiteral("rok"), S.Year);
    SetParamInt(Q, QStringLiteral("miesiac"), S.Month);
    SetParamInt(Q, QStringLiteral("wariant"), S.Variant == TJpkVatVariant::jvQuarterly ? 2 : 1);
    SetParamInt(Q, QStringLiteral("cel"), JpkVatPurposeCode(S.Purpose));
    SetParamText(Q, QStringLiteral("srodowisko"), JpkEnvironmentCode(S.Environment));
    SetParamText(Q, QStringLiteral("nazwa_pliku"), S.FileName);
    SetParamMemo(Q, QStringLiteral("plik_xml"), S.Xml);
    SetParamText(Q, QStringLiteral("skrot_pliku"), S.Sha256);
    if (S.HasDeclaration) {
        // The columns hold the grosz; both engines then keep the same value.
        SetParamCurrency(Q, QStringLiteral("kwota_do_zaplaty"), S.Payable.Round(2));
        SetParamCurrency(Q, QStringLiteral("kwota_do_przeniesienia"), S.CarryForward.Round(2));
    } else {
        // Both amounts go in as NULL together. Writing 0 here would make the row read back as one
        // that has a declaration.
        SetParamNull(Q, QStringLiteral("kwota_do_zaplaty"), TFieldType::Currency);
        SetParamNull(Q, QStringLiteral("kwota_do_przeniesienia"), TFieldType::Currency);
    }
    SetParamInt(Q, QStringLiteral("kod_statusu"), S.StatusCode);
    SetParamDateTime(Q, QStringLiteral("data_utworzenia"), S.CreatedAt);
    SetParamText(Q, QStringLiteral("utworzyl"), S.CreatedBy);
    SetParamText(Q, QStringLiteral("kod_schematu"), S.SchemaCode);
    SetParamText(Q, QStringLiteral("skrot_schematu"), S.SchemaSha256);
}

} // namespace

// Ties the rights check to the function code of this module. The methods that add, change or
// delete rows call it before anything else; the searches do not call it.
void RequireJpkVatRight(TUserPermission ARight)
{
    RequireSessionRight(JpkVatFunctionCode, ARight);
}

QString JpkVatAuthMethodCaption(TJpkVatAuthMethod AMethod)
{
    switch (AMethod) {
    case TJpkVatAuthMethod::jamAuthData: return QStringLiteral("Dane autoryzujące (kwota przychodu)");
    case TJpkVatAuthMethod::jamQualifiedSignature: return QStringLiteral("Podpis kwalifikowany");
    case TJpkVatAuthMethod::jamExternalSignature: return QStringLiteral("Podpis poza programem (np. Profil Zaufany)");
    case TJpkVatAuthMethod::jamNone: break;
    }
    return QString();
}

TJpkVatAuthMethod JpkVatAuthMethodFromOrdinal(int AOrdinal)
{
    // The cast below accepts any integer, so this range is what keeps an unknown number out of the
    // enum. It has to grow together with the enum.
    if (AOrdinal < 0 || AOrdinal > 3)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany sposób uwierzytelnienia JPK: %d."), AOrdinal));
    return static_cast<TJpkVatAuthMethod>(AOrdinal);
}

// Two-digit month, then the year: month 2 of 2026 gives "02.2026".
QString TJpkVatSubmission::PeriodText() const { return Format(QStringLiteral("%.2d.%d"), Month, Year); }

// The order of the tests decides the text: unsent, then accepted, then rejected, and whatever is
// left counts as still being verified. An accepted file can carry both suffixes, since a file
// taken over from an earlier program can later be opened for correction.
QString TJpkVatSubmission::StateText() const
{
    if (!IsSent())
        return QStringLiteral("Niewysłany");
    if (IsAccepted()) {
        QString t = QStringLiteral("Przyjęty (UPO)");
        if (External)
            t += QStringLiteral(" - poprzedni program");
        if (CorrectionOpen)
            t += QStringLiteral(" - otwarty do korekty");
        return t;
    }
    if (IsRejected())
        return QStringLiteral("Odrzucony: ") + StatusDescription;
    return StatusDescription.isEmpty() ? QStringLiteral("W trakcie weryfikacji") : QStringLiteral("W trakcie weryfikacji: ") + StatusDescription;
}

int JpkVatSubmissionCount(const TJpkVatSubmissions& AList) { return static_cast<int>(AList.size()); }

void AddJpkVatSubmission(TJpkVatSubmissions& AList, const TJpkVatSubmission& ASubmission) { AList.append(ASubmission); }

// Position of the record with this id, or -1 when the list does not hold it.
int IndexOfJpkVatSubmission(const TJpkVatSubmissions& AList, qint32 AId)
{
    for (int i = 0; i < AList.size(); ++i)
        if (AList[i].Id == AId)
            return i;
    return -1;
}

// Stores the connection for all later calls, so it must outlive the repository. Null is refused
// before the provider name is read, and a provider other than SQL Server or SQLite is refused
// here, not at the first query.
TJpkVatSubmissionRepository::TJpkVatSubmissionRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Pliki JPK_VAT wymagają połączenia z bazą danych."));
    const QString provider = AConnection->ProviderName();
    if (!DbIsSupportedProvider(provider))
        throw EJpkVatSubmissionError(
            Format(QStringLiteral("Pliki JPK_VAT są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), provider));
    FIsSqlServer = ::IsSqlServer(*AConnection);
}

// Order matters: the invoice tables come first, then the migrations are registered, and only then
// can the migrator run the module. A failure of the first step and an error reported by the
// migrator both reach the caller as EJpkVatSubmissionError.
void TJpkVatSubmissionRepository::CreateSchema()
{
    try {
        EnsureInvoiceTables(FConnection);
    } catch (const Exception& e) {
        throw EJpkVatSubmissionError(e.Message());
    }
    RegisterVatRegisterMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, VatRegisterModule, error))
        throw EJpkVatSubmissionError(error);
}

// The one reading path of the repository. The descending id is a rule the Find methods rely on:
// they take the first element as the newest row. ABind must set each parameter named in AWhere.
TJpkVatSubmissions TJpkVatSubmissionRepository::Select(const QString& AWhere, const std::function<void(TDbQuery&)>& ABind)
{
    // AWhere is one of this unit's constant conditions.
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + kJpkSubmissionColumns + QStringLiteral(" FROM rejestr_vat_jpk WHERE ") + AWhere
                                 + QStringLiteral(" ORDER BY id DESC"));
    ABind(q);
    TJpkVatSubmissions list;
    for (q.Open(); !q.Eof(); q.Next())
        list.append(JpkSubmissionFromRow(q));
    return list;
}

TJpkVatSubmissions TJpkVatSubmissionRepository::GetSubmissions(qint32 ACompanyId, qint32 AYear)
{
    // Year 0 stands for all years of the company.
    if (AYear == 0)
        return Select(QStringLiteral("id_firma = :id_firma"), [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId); });
    return Select(QStringLiteral("id_firma = :id_firma AND rok = :rok"), [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(Q, QStringLiteral("rok"), AYear);
    });
}

TJpkVatSubmissions TJpkVatSubmissionRepository::GetPeriodSubmissions(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    return Select(QStringLiteral("id_firma = :id_firma AND rok = :rok AND miesiac = :miesiac"), [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(Q, QStringLiteral("rok"), AYear);
        SetParamInt(Q, QStringLiteral("miesiac"), AMonth);
    });
}

bool TJpkVatSubmissionRepository::FindById(qint32 AId, TJpkVatSubmission& ASubmission)
{
    const TJpkVatSubmissions list =
        Select(QStringLiteral("id = :id"), [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id"), AId); });
    // When nothing is found the result is reset to a blank record, so the caller cannot go on with
    // values left from an earlier search.
    ASubmission = list.isEmpty() ? TJpkVatSubmission() : list.first();
    return !list.isEmpty();
}

// Finds the newest accepted file of the month. Only production rows with status 200 count, so a
// file sent to another environment never stands for the period. When a month has several accepted
// files, for example a filing and its correction, the highest id wins.
bool TJpkVatSubmissionRepository::FindAccepted(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TJpkVatSubmission& ASubmission)
{
    const TJpkVatSubmissions list =
        Select(QStringLiteral("id_firma = :id_firma AND rok = :rok AND miesiac = :miesiac AND srodowisko = 'PROD' AND kod_statusu = 200"),
               [&](TDbQuery& Q) {
                   SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
                   SetParamInt(Q, QStringLiteral("rok"), AYear);
                   SetParamInt(Q, QStringLiteral("miesiac"), AMonth);
               });
    ASubmission = list.isEmpty() ? TJpkVatSubmission() : list.first();
    return !list.isEmpty();
}

// Looks for the accepted file that carries the declaration before the given month: the month
// before for the monthly variant, the last month of the previous quarter for the quarterly one.
bool TJpkVatSubmissionRepository::FindPreviousDeclaration(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TJpkVatVariant AVariant,
                                                          TJpkVatSubmission& ASubmission)
{
    // The quarterly step back is 1, 2 or 3 months, by the place of the month in its quarter. May
    // gives 1 + 4 % 3 = 2 and leads to March; June gives 1 + 5 % 3 = 3 and leads to March too.
    const int back = AVariant == TJpkVatVariant::jvQuarterly ? 1 + (AMonth - 1) % 3 : 1;
    int year = AYear;
    int month = AMonth - back;
    // For months 1 to 12 the result is never below 0, so one correction is enough: February 2026
    // in the quarterly variant gives 2 - 2 = 0, which becomes December 2025.
    if (month < 1) {
        month += 12;
        --year;
    }
    if (FindAccepted(ACompanyId, year, month, ASubmission) && ASubmission.HasDeclaration)
        return true;
    // FindAccepted may have filled the record with a file that has no declaration. Clearing it
    // keeps the rule that false comes with a blank record.
    ASubmission = TJpkVatSubmission();
    return false;
}

// Amount carried over from the previous declaration. Zero means either that no such declaration
// was found or that it carried nothing over; a caller that must tell these apart uses
// FindPreviousDeclaration.
Currency TJpkVatSubmissionRepository::PreviousCarryForward(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TJpkVatVariant AVariant)
{
    TJpkVatSubmission previous;
    return FindPreviousDeclaration(ACompanyId, AYear, AMonth, AVariant, previous) ? previous.CarryForward : Currency();
}

// Searches by reference number within one company and month, whatever the environment or status.
// The number is trimmed because MarkSent and AddExternal store it trimmed.
bool TJpkVatSubmissionRepository::FindByReference(qint32 ACompanyId, qint32 AYear, qint32 AMonth, const QString& AReferenceNumber,
                                                  TJpkVatSubmission& ASubmission)
{
    const TJpkVatSubmissions list = Select(
        QStringLiteral("id_firma = :id_firma AND rok = :rok AND miesiac = :miesiac AND numer_referencyjny = :numer"), [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
            SetParamInt(Q, QStringLiteral("rok"), AYear);
            SetParamInt(Q, QStringLiteral("miesiac"), AMonth);
            SetParamTextAsIs(Q, QStringLiteral("numer"), AReferenceNumber.trimmed());
        });
    ASubmission = list.isEmpty() ? TJpkVatSubmission() : list.first();
    return !list.isEmpty();
}

// Variant of FindById for methods that cannot go on without the row: a missing id throws instead
// of returning false.
TJpkVatSubmission TJpkVatSubmissionRepository::RequireSubmission(qint32 AId)
{
    TJpkVatSubmission s;
    if (!FindById(AId, s))
        throw EJpkVatSubmissionError(Format(QStringLiteral("Plik JPK_VAT o identyfikatorze %d nie istnieje."), AId));
    return s;
}

// AColumns and ABind must describe the same set of columns. The new id is written to the record
// only after the insert has returned, so a failed insert leaves the old id in place.
void TJpkVatSubmissionRepository::Insert(const QString& AColumns, TJpkVatSubmission& ASubmission,
                                         const std::function<void(TDbQuery&)>& ABind)
{
    ASubmission.Id = DbInsertReturningId(*FConnection, QStringLiteral("rejestr_vat_jpk"), DbColumnList(AColumns), ABind);
}

// Stores a freshly built file as unsent. The sending data, such as the reference number or the
// UPO, is not among the columns written here, so values the caller left in those fields are not
// saved.
void TJpkVatSubmissionRepository::Add(TJpkVatSubmission& ASubmission)
{
    RequireJpkVatRight(TUserPermission::upAdd);
    if (!IsValidJpkFileName(ASubmission.FileName))
        throw EJpkVatSubmissionError(QStringLiteral("Nazwa pliku JPK \"") + ASubmission.FileName + QStringLiteral("\" jest niedozwolona."));
    if (ASubmission.Xml.trimmed().isEmpty())
        throw EJpkVatSubmissionError(QStringLiteral("Plik JPK_VAT jest pusty."));
    // The work is done on a copy, so an exception from the insert leaves the caller's record as it
    // was. On success only the id and the creation time are copied back.
    TJpkVatSubmission row = ASubmission;
    row.StatusCode = 0;
    row.CreatedAt = Now();
    Insert(kJpkSubmissionInsertColumns, row, [&](TDbQuery& Q) { BindJpkSubmission(Q, row); });
    ASubmission.Id = row.Id;
    ASubmission.CreatedAt = row.CreatedAt;
}

// Takes over a file already accepted in an earlier program, so the row enters with its reference
// number, status 200 and UPO and skips MarkSent and UpdateStatus. The record is checked in full
// before anything is written.
void TJpkVatSubmissionRepository::AddExternal(TJpkVatSubmission& ASubmission)
{
    RequireJpkVatRight(TUserPermission::upAdd);
    if (ASubmission.Xml.trimmed().isEmpty())
        throw EJpkVatSubmissionError(QStringLiteral("Plik JPK_VAT jest pusty."));
    if (ASubmission.ReferenceNumber.trimmed().isEmpty())
        throw EJpkVatSubmissionError(QStringLiteral("Plik złożony w poprzednim programie wymaga numeru referencyjnego."));
    if (ASubmission.StatusCode != 200 || ASubmission.Upo.trimmed().isEmpty())
        throw EJpkVatSubmissionError(QStringLiteral("Z poprzedniego programu przenosi się tylko plik przyjęty (UPO)."));
    TJpkVatSubmission row = ASubmission;
    // Unlike Add, a name that is not allowed is replaced here, not refused. A monthly file for
    // March 2025 with reference "ABC-123" becomes "JPK_V7M_2025-03_ABC123.xml"; at most 20 letters
    // and digits of the reference are used.
    if (!IsValidJpkFileName(row.FileName)) {
        static const QRegularExpression notAlnum(QStringLiteral("[^a-zA-Z0-9]"));
        const QString reference = row.ReferenceNumber.trimmed().remove(notAlnum).left(20);
        row.FileName = Format(QStringLiteral("%s_%d-%.2d_%s.xml"),
                              row.Variant == TJpkVatVariant::jvQuarterly ? QStringLiteral("JPK_V7K") : QStringLiteral("JPK_V7M"), row.Year,
                              row.Month, reference);
    }
    row.ReferenceNumber = row.ReferenceNumber.trimmed();
    row.StatusDescription = row.StatusDescription.left(kJpkTextMax);
    row.External = true;
    // FindAccepted looks at production rows only. With this value the file counts as the accepted
    // one of its month, and its carried-over amount can reach the next declaration.
    row.Environment = TJpkEnvironment::jgeProduction;
    row.AuthMethod = TJpkVatAuthMethod::jamNone;
    row.CorrectionOpen = false;
    row.CreatedAt = Now();
    // The authentication method is not in the column list, so the row gets no value for it from
    // here.
    Insert(kJpkSubmissionInsertColumns
               + QStringLiteral(", numer_referencyjny, opis_statusu, upo, data_wyslania, wyslal, data_statusu, poza_programem"),
           row, [&](TDbQuery& Q) {
               BindJpkSubmission(Q, row);
               SetParamText(Q, QStringLiteral("numer_referencyjny"), row.ReferenceNumber);
               SetParamText(Q, QStringLiteral("opis_statusu"), row.StatusDescription);
               SetParamMemo(Q, QStringLiteral("upo"), row.Upo);
               SetParamDateTime(Q, QStringLiteral("data_wyslania"), row.SentAt);
               SetParamText(Q, QStringLiteral("wyslal"), row.SentBy);
               SetParamDateTime(Q, QStringLiteral("data_statusu"), row.StatusAt);
               SetParamInt(Q, QStringLiteral("poza_programem"), 1);
           });
    // The caller gets the whole stored row back, including the replaced file name and the cut
    // status description.
    ASubmission = row;
}

// Records a completed sending: the reference number, the environment, the method and the login. It
// does not send anything itself, so the caller runs it once the gateway has given a reference
// number.
void TJpkVatSubmissionRepository::MarkSent(qint32 AId, TJpkEnvironment AEnvironment, TJpkVatAuthMethod AAuthMethod,
                                           const QString& AReferenceNumber, const QString& ALogin)
{
    RequireJpkVatRight(TUserPermission::upSend);
    const TJpkVatSubmission s = RequireSubmission(AId);
    // A second sending would overwrite the reference number of the first, and with it the link to
    // the file already submitted.
    if (s.IsSent())
        throw EJpkVatSubmissionError(
            Format(QStringLiteral("Plik %s został już wysłany (numer referencyjny %s)."), s.FileName, s.ReferenceNumber));
    const QString reference = AReferenceNumber.trimmed();
    if (reference.isEmpty())
        throw EJpkVatSubmissionError(QStringLiteral("Brak numeru referencyjnego wysyłki."));
    // Taken once, because one parameter fills both the sending time and the status time; right
    // after sending the two are equal.
    const TDateTime now = Now();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE rejestr_vat_jpk SET srodowisko = :srodowisko, sposob_uwierzytelnienia = :sposob, "
                                            "numer_referencyjny = :numer, kod_statusu = 120, opis_statusu = :opis, data_wyslania = :teraz, "
                                            "data_statusu = :teraz, wyslal = :wyslal WHERE id = :id"));
    SetParamText(q, QStringLiteral("srodowisko"), JpkEnvironmentCode(AEnvironment));
    // "sposob_uwierzytelnienia" admits 1 to 3 only: a file sent without a method keeps NULL, read back as none.
    SetParamInt(q, QStringLiteral("sposob"), static_cast<int>(AAuthMethod), true);
    SetParamText(q, QStringLiteral("numer"), reference);
    // The code here and the kod_statusu in the statement above must stay the same, or the row
    // would show the description of another status.
    SetParamText(q, QStringLiteral("opis"), TJpkGatewayClient::StatusDescription(120));
    SetParamDateTime(q, QStringLiteral("teraz"), now);
    SetParamText(q, QStringLiteral("wyslal"), ALogin);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Writes the latest gateway answer over the stored status. It can be repeated as often as the
// status is asked for; only a sent file that was not taken over from an earlier program is
// accepted.
void TJpkVatSubmissionRepository::UpdateStatus(qint32 AId, const TJpkStatus& AStatus)
{
    RequireJpkVatRight(TUserPermission::upSend);
    const TJpkVatSubmission s = RequireSubmission(AId);
    if (!s.IsSent())
        throw EJpkVatSubmissionError(QStringLiteral("Plik nie został wysłany - brak stanu do sprawdzenia."));
    if (s.External)
        throw EJpkVatSubmissionError(QStringLiteral("Plik złożono w poprzednim programie - stan i UPO pochodzą z tamtego programu."));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE rejestr_vat_jpk SET kod_statusu = :kod, opis_statusu = :opis, upo = :upo, "
                                            "data_statusu = :teraz WHERE id = :id"));
    SetParamInt(q, QStringLiteral("kod"), AStatus.Code);
    SetParamText(q, QStringLiteral("opis"), AStatus.Description.left(kJpkTextMax));
    // The statement sets upo each time, so an answer without a UPO writes the stored one back.
    // Without this, a later status check could erase a confirmation already received.
    SetParamMemo(q, QStringLiteral("upo"), AStatus.Upo.isEmpty() ? s.Upo : AStatus.Upo);
    SetParamDateTime(q, QStringLiteral("teraz"), Now());
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Marks the period of an accepted production file as open for correction and notes who opened it,
// when and why. Status and UPO stay untouched, so FindAccepted still returns the file while the
// correction is being prepared.
void TJpkVatSubmissionRepository::OpenForCorrection(qint32 AId, const QString& ALogin, const QString& AReason)
{
    RequireJpkVatRight(TUserPermission::upEdit);
    const TJpkVatSubmission s = RequireSubmission(AId);
    if (!s.IsAccepted() || s.Environment != TJpkEnvironment::jgeProduction)
        throw EJpkVatSubmissionError(QStringLiteral("Do korekty otwiera się okres z przyjętym plikiem JPK_VAT (UPO)."));
    // Opening twice is refused, since it would replace the reason, login and time of the first
    // opening.
    if (s.CorrectionOpen)
        throw EJpkVatSubmissionError(Format(QStringLiteral("Okres %s jest już otwarty do korekty."), s.PeriodText()));
    const QString reason = AReason.trimmed();
    if (reason.isEmpty())
        throw EJpkVatSubmissionError(QStringLiteral("Podaj powód otwarcia okresu do korekty."));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE rejestr_vat_jpk SET korekta_otwarta = 1, powod_otwarcia = :powod, otworzyl = :otworzyl, "
                                            "data_otwarcia = :teraz WHERE id = :id"));
    SetParamText(q, QStringLiteral("powod"), reason.left(kJpkTextMax));
    SetParamText(q, QStringLiteral("otworzyl"), ALogin);
    SetParamDateTime(q, QStringLiteral("teraz"), Now());
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Removes a file that was never sent. An unknown id is passed over in silence, unlike in the
// update methods, so deleting the same row twice does no harm.
void TJpkVatSubmissionRepository::Delete(qint32 AId)
{
    RequireJpkVatRight(TUserPermission::upEdit);
    TJpkVatSubmission s;
    if (!FindById(AId, s))
        return;
    // A sent file has to stay: its row holds the reference number and UPO, and the searches for
    // the accepted file and the previous declaration read it.
    if (s.IsSent())
        throw EJpkVatSubmissionError(QStringLiteral("Nie można usunąć pliku wysłanego do Ministerstwa Finansów."));
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM rejestr_vat_jpk WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}
