/*
 * Keeps the correction tasks in the table korekta_do_zrobienia on SQL Server or SQLite, and holds
 * the migration steps that create the table and grant the right to it. Public calls that touch
 * tasks first go through EnsureSchema, then read through Read or write with bound parameters. A
 * task starts open; Add refreshes a matching open row instead of making a second one, and Close
 * moves it once to a closed state. Enum values are stored as numeric codes, translated in both
 * directions by the code functions.
 */
#include "corrections/uCorrectionRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbModuleRegistration.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <algorithm>
#include <functional>

namespace {

// Must agree with the width of klucz_ewidencji in CreateCorrectionTasksV1; raising it here alone
// would let through keys longer than the column is declared for.
const int CorrectionKeyLength = 30;
const QString CorrectionTable = QStringLiteral("korekta_do_zrobienia");
// ReadCorrectionRow fetches by name, so the order here is free, but each column it asks for has to
// be in this list.
const QString CorrectionColumns = QStringLiteral(
    "id, id_firma, klucz_ewidencji, rodzaj, rok, miesiac, zdarzenie, rodzaj_zrodla, id_zrodla, opis_zrodla, opis, szczegoly, kwota, stan, "
    "data_utworzenia, utworzyl, data_zamkniecia, zamknal, uwaga_zamkniecia");

// The results are strung together with plain + in CreateCorrectionTasksV1, so the separators
// between columns have to come from DbColumn.
QString CorrectionDdlColumn(const char* AName, const QString& AType, bool ANotNull, const char* ADefault = nullptr)
{
    return DbColumn(QString::fromLatin1(AName), AType, ANotNull, ADefault ? QString::fromLatin1(ADefault) : QString());
}

// Both steps are filed under CorrectionModule(), the same name CreateSchema migrates by; if the
// two differed, the steps would not be found.
void AddCorrectionSteps()
{
    TDbMigrator& m = TDbMigrator::Global();
    m.AddProc(CorrectionModule(), 1,
              QStringLiteral("Korekty do zrobienia: lista korekt ewidencji i deklaracji w zamkniętych okresach"), CreateCorrectionTasksV1);
    m.AddProc(CorrectionModule(), 2,
              QStringLiteral("Korekty do zrobienia: uprawnienie dla ról z dostępem do ewidencji VAT, KPiR i dziennika ksiąg"),
              GrantCorrectionsRightV2);
}

void RaiseUnsupportedProvider(const QString& AProvider)
{
    throw ECorrectionError(
        Format(QStringLiteral("Lista „Korekty do zrobienia” jest obsługiwana w bazach SQL Server i SQLite (wybrano: %s)."), AProvider));
}

// The code functions throw on a number they do not know, so a single row with an unknown code
// makes the whole read fail instead of showing a wrong kind or state.
TCorrectionTask ReadCorrectionRow(const TDbRow& R)
{
    TCorrectionTask t;
    t.Id = R.Int("id");
    t.CompanyId = R.Int("id_firma");
    t.LedgerKey = R.Text("klucz_ewidencji");
    t.Kind = TCorrectionRepository::KindFromCode(R.Int("rodzaj"));
    t.Year = R.Int("rok");
    t.Month = R.Int("miesiac");
    t.Event = TCorrectionRepository::EventFromCode(R.Int("zdarzenie"));
    t.SourceKind = TCorrectionRepository::SourceKindFromCode(R.Int("rodzaj_zrodla"));
    t.SourceId = R.Int("id_zrodla");
    t.SourceLabel = R.Text("opis_zrodla");
    t.Description = R.Text("opis");
    t.Details = R.Text("szczegoly");
    t.Amount = R.Money("kwota").Round(2);
    t.State = TCorrectionRepository::StateFromCode(R.Int("stan"));
    t.CreatedAt = R.DateTime("data_utworzenia");
    t.CreatedBy = R.Text("utworzyl");
    t.ClosedAt = R.DateTime("data_zamkniecia");
    t.ClosedBy = R.Text("zamknal");
    t.CloseNote = R.Text("uwaga_zamkniecia");
    return t;
}

// Checks before the database is touched, so the user gets a readable message instead of a
// constraint error. The year and month limits repeat those of ck_korekta_do_zrobienia_okres and
// must change together with them.
void ValidateCorrectionTask(const TCorrectionTask& T)
{
    const QString key = T.LedgerKey.trimmed();
    if (T.CompanyId < 1)
        throw ECorrectionError(QStringLiteral("Wpis listy „Korekty do zrobienia” wymaga firmy."));
    if (key.isEmpty())
        throw ECorrectionError(QStringLiteral("Wpis listy „Korekty do zrobienia” wymaga klucza ewidencji."));
    // A key that is too long is refused, not shortened: 30 characters pass, 31 raise the error. A
    // shortened key would no longer name its ledger.
    if (key.size() > CorrectionKeyLength)
        throw ECorrectionError(Format(QStringLiteral("Klucz ewidencji „%s” jest za długi (najwyżej %d znaków)."), key, CorrectionKeyLength));
    if (T.Year < 1900 || T.Year > 2099)
        throw ECorrectionError(Format(QStringLiteral("Nieprawidłowy rok wpisu listy „Korekty do zrobienia”: %d."), T.Year));
    // Month 0 is accepted beside 1 to 12, as in the table's constraint and its column default.
    if (T.Month < 0 || T.Month > 12)
        throw ECorrectionError(Format(QStringLiteral("Nieprawidłowy miesiąc wpisu listy „Korekty do zrobienia”: %d."), T.Month));
    if (T.SourceId < 0)
        throw ECorrectionError(Format(QStringLiteral("Nieprawidłowy dokument źródłowy wpisu listy „Korekty do zrobienia”: %d."), T.SourceId));
    // A task with no source kind stands for a period, so it must carry id 0; Add looks up existing
    // rows by both values.
    if (T.SourceKind == TCorrectionSourceKind::cskNone && T.SourceId != 0)
        throw ECorrectionError(QStringLiteral("Wpis okresu (bez rodzaju dokumentu źródłowego) nie może wskazywać dokumentu."));
    if (T.Description.trimmed().isEmpty())
        throw ECorrectionError(QStringLiteral("Wpis listy „Korekty do zrobienia” wymaga opisu, co zrobić."));
}

// SQL Server keeps DECIMAL(18,2) rounded half away from zero; SQLite is given the same value.
Currency CorrectionStoredAmount(Currency AAmount) { return AAmount.Round(2, TRoundingMode::HalfAwayFromZero); }

} // namespace

QString CorrectionModule()
{
    return QStringLiteral("Korekty");
}

bool RegisterCorrectionMigrations()
{
    // The static is built on the first call, and later calls use the same registration object.
    static TDbModuleRegistration module(AddCorrectionSteps);
    module.RegisterMigrations();
    return true;
}

// Migration step 1. It repeats the constructor's provider check, because the migrator can run it
// with no repository object involved.
void CreateCorrectionTasksV1(TDbConnection& C)
{
    if (!TCorrectionRepository::IsSupportedProvider(C.ProviderName()))
        RaiseUnsupportedProvider(C.ProviderName());
    const QString small = DbSmallIntType(C), integer = DbIntegerType(C), stamp = DbDateTimeType(C), memo = DbTextType(C);
    const QString money = QStringLiteral("DECIMAL(18,2)");
    // The constraints allow wider code ranges than the code functions, for example rodzaj up to 50
    // while KindFromCode stops at 8, so a new enum value needs no change to the table. The one on
    // stan demands a closing date for states 2 and 3, which is why Close sets both in one UPDATE.
    C.ExecSQL(DbCreateTable(
        C, CorrectionTable,
        CorrectionDdlColumn("id_firma", integer, true) + CorrectionDdlColumn("klucz_ewidencji", DbVarCharType(C, 30), true)
            + CorrectionDdlColumn("rodzaj", small, true) + CorrectionDdlColumn("rok", small, true)
            + CorrectionDdlColumn("miesiac", small, true, "0") + CorrectionDdlColumn("zdarzenie", small, true)
            + CorrectionDdlColumn("rodzaj_zrodla", small, true, "0") + CorrectionDdlColumn("id_zrodla", integer, true, "0")
            + CorrectionDdlColumn("opis_zrodla", DbVarCharType(C, 256), false)
            + CorrectionDdlColumn("opis", DbVarCharType(C, 1000), true) + CorrectionDdlColumn("szczegoly", memo, false)
            + CorrectionDdlColumn("kwota", money, true, "0") + CorrectionDdlColumn("stan", small, true, "1")
            + CorrectionDdlColumn("data_utworzenia", stamp, true) + CorrectionDdlColumn("utworzyl", DbVarCharType(C, 50), false)
            + CorrectionDdlColumn("data_zamkniecia", stamp, false) + CorrectionDdlColumn("zamknal", DbVarCharType(C, 50), false)
            + CorrectionDdlColumn("uwaga_zamkniecia", memo, false),
        false,
        {QStringLiteral("CONSTRAINT ck_korekta_do_zrobienia_rodzaj CHECK (rodzaj BETWEEN 1 AND 50)"),
         QStringLiteral("CONSTRAINT ck_korekta_do_zrobienia_okres CHECK (rok BETWEEN 1900 AND 2099 AND miesiac BETWEEN 0 AND 12)"),
         QStringLiteral("CONSTRAINT ck_korekta_do_zrobienia_zdarzenie CHECK (zdarzenie BETWEEN 1 AND 20)"),
         QStringLiteral("CONSTRAINT ck_korekta_do_zrobienia_zrodlo CHECK (rodzaj_zrodla BETWEEN 0 AND 20 AND id_zrodla >= 0)"),
         QStringLiteral("CONSTRAINT ck_korekta_do_zrobienia_stan CHECK (stan BETWEEN 1 AND 3 AND (stan = 1 OR data_zamkniecia IS NOT NULL))")}));
    // Serves the queries by company and open state, such as OpenCount and the open-only List.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_korekta_do_zrobienia_firma_stan ON korekta_do_zrobienia (id_firma, stan)"));
    // Its first five columns are exactly those Add compares when it looks for an existing task,
    // and the first three serve OpenForSource.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_korekta_do_zrobienia_klucz ON korekta_do_zrobienia "
                             "(id_firma, rodzaj_zrodla, id_zrodla, rok, miesiac, klucz_ewidencji)"));
}

// Migration step 2. It gives CORRECTIONS to each role or user holding at least one right on a
// source function. Owners that already have a CORRECTIONS row are left alone, so running it again
// adds nothing.
void GrantCorrectionsRightV2(TDbConnection& C)
{
    // LEDGER has no table of rights here; it stays among the sources so that a database that has it grants alike.
    const QString sources = QStringLiteral("s.kod_funkcji IN ('JPK_VAT', 'LEDGER', 'KR_JOURNAL')");
    const QString anyRight = QStringLiteral("(s.podglad = 1 OR s.dodawanie = 1 OR s.edycja = 1 OR s.kasowanie = 1 OR s.wydruk = 1)");
    // The same statement serves roles and users; only the table and its owner column differ.
    for (const auto& [table, key] : {std::pair{"rola_uprawnienie", "id_rola"}, std::pair{"uzytkownik_uprawnienie", "id_uzytkownik"}}) {
        const QString t = QString::fromLatin1(table), k = QString::fromLatin1(key);
        // A database without one of the tables skips it and still handles the other.
        if (!TableExists(C, t))
            continue;
        // Grouping gives one row per owner, whatever the number of source rows. An owner who may
        // only view JPK_VAT but may add in KR_JOURNAL gets podglad 1 and edycja 1, since MAX takes
        // the higher of 0 and 1; adding, deleting and printing stay 0.
        C.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, kod_funkcji, podglad, dodawanie, edycja, kasowanie, wydruk) "
                                 "SELECT s.%2, 'CORRECTIONS', 1, 0, MAX(CASE WHEN s.dodawanie = 1 OR s.edycja = 1 THEN 1 ELSE 0 END), 0, 0 "
                                 "FROM %1 s WHERE %3 AND %4 AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.%2 = s.%2 AND "
                                 "c.kod_funkcji = 'CORRECTIONS') GROUP BY s.%2")
                      .arg(t, k, sources, anyRight));
    }
}

TCorrectionRepository::TCorrectionRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    // Tested first, because the provider check below already uses the connection.
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Lista „Korekty do zrobienia” wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(FConnection->ProviderName()))
        RaiseUnsupportedProvider(FConnection->ProviderName());
    FIsSqlServer = FConnection->ProviderName().compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0;
}

// Kind, event and state are stored as the enum's position plus one, while the source kind is
// stored as it is, so that 0 is a valid code there. Reordering an enum would change the meaning of
// rows already stored; new values belong at the end.
int TCorrectionRepository::KindCode(TCorrectionLedgerKind AKind) { return static_cast<int>(AKind) + 1; }
int TCorrectionRepository::EventCode(TCorrectionEvent AEvent) { return static_cast<int>(AEvent) + 1; }
int TCorrectionRepository::StateCode(TCorrectionState AState) { return static_cast<int>(AState) + 1; }
int TCorrectionRepository::SourceKindCode(TCorrectionSourceKind AKind) { return static_cast<int>(AKind); }

// The upper limit has to grow with the enum. Code 8 gives position 7, the last accepted; 0 and 9
// raise the error.
TCorrectionLedgerKind TCorrectionRepository::KindFromCode(int ACode)
{
    if (ACode < 1 || ACode > 8)
        throw ECorrectionError(Format(QStringLiteral("Nieznany rodzaj ewidencji wpisu listy „Korekty do zrobienia”: %d."), ACode));
    return static_cast<TCorrectionLedgerKind>(ACode - 1);
}

TCorrectionEvent TCorrectionRepository::EventFromCode(int ACode)
{
    if (ACode < 1 || ACode > 5)
        throw ECorrectionError(Format(QStringLiteral("Nieznane zdarzenie wpisu listy „Korekty do zrobienia”: %d."), ACode));
    return static_cast<TCorrectionEvent>(ACode - 1);
}

// Starts at 0, unlike the other three, because SourceKindCode adds nothing.
TCorrectionSourceKind TCorrectionRepository::SourceKindFromCode(int ACode)
{
    if (ACode < 0 || ACode > 1)
        throw ECorrectionError(Format(QStringLiteral("Nieznany rodzaj dokumentu wpisu listy „Korekty do zrobienia”: %d."), ACode));
    return static_cast<TCorrectionSourceKind>(ACode);
}

// The SQL in this class writes the open state as a literal 1, so StateCode(cstOpen) must remain 1.
TCorrectionState TCorrectionRepository::StateFromCode(int ACode)
{
    if (ACode < 1 || ACode > 3)
        throw ECorrectionError(Format(QStringLiteral("Nieznany stan wpisu listy „Korekty do zrobienia”: %d."), ACode));
    return static_cast<TCorrectionState>(ACode - 1);
}

bool TCorrectionRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

bool TCorrectionRepository::SchemaExists()
{
    return TableExists(*FConnection, CorrectionTable);
}

// The flag is set only after success, so a failed migration is tried again by the next call.
void TCorrectionRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, CorrectionModule(), error))
        throw ECorrectionError(error);
    FSchemaReady = true;
}

// Runs before each access but does its work once per repository object.
void TCorrectionRepository::EnsureSchema()
{
    if (FSchemaReady)
        return;
    // Inside a caller's transaction an existing table is taken as enough and the migrator is not
    // started; if the table is missing, the migration is attempted even there.
    if (FConnection->InTransaction() && SchemaExists()) {
        FSchemaReady = true;
        return;
    }
    CreateSchema();
}

// AWhere goes into the SQL as it stands and may carry an ORDER BY, so callers pass fixed text and
// put values into parameters. ABind has to set each parameter that AWhere names.
TCorrectionTasks TCorrectionRepository::Read(const QString& AWhere, const std::function<void(TDbQuery&)>& ABind)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + CorrectionColumns + QStringLiteral(" FROM korekta_do_zrobienia WHERE ") + AWhere);
    ABind(q);
    // One row object is bound to the query and reused; it reads whichever record the query stands
    // on, so each task is copied out before Next.
    TDbRow row(q);
    TCorrectionTasks tasks;
    for (q.Open(); !q.Eof(); q.Next())
        tasks << ReadCorrectionRow(row);
    return tasks;
}

// Returns true for a new row and false when an open one was refreshed. In both cases ATask is
// replaced by the stored row, so the caller sees its id and the texts as saved.
bool TCorrectionRepository::Add(TCorrectionTask& ATask, const QString& AUser)
{
    ValidateCorrectionTask(ATask);
    // Called ahead of the transaction below, so that, unless the caller already has one open, a
    // migration does not run inside it.
    EnsureSchema();
    qint32 id = 0;
    bool inserted = false;
    // Used by both the UPDATE and the INSERT: 12.345 is stored as 12.35 and -12.345 as -12.35.
    const Currency amount = CorrectionStoredAmount(ATask.Amount);
    // The search and the write share one transaction, so a failure in the write leaves no partial
    // change.
    RunInTransaction(*FConnection, [&] {
        // Sorted here, not by ORDER BY id: SQLite would then walk all the company's open tasks by the other index.
        TCorrectionTasks candidates = Read(
            QStringLiteral("id_firma = :id_firma AND rodzaj_zrodla = :rodzaj_zrodla AND id_zrodla = :id_zrodla AND rok = :rok "
                           "AND miesiac = :miesiac AND stan = 1"),
            [&](TDbQuery& q) {
                SetParamInt(q, QStringLiteral("id_firma"), ATask.CompanyId);
                SetParamInt(q, QStringLiteral("rodzaj_zrodla"), SourceKindCode(ATask.SourceKind));
                SetParamInt(q, QStringLiteral("id_zrodla"), ATask.SourceId);
                SetParamInt(q, QStringLiteral("rok"), ATask.Year);
                SetParamInt(q, QStringLiteral("miesiac"), ATask.Month);
            });
        // If several open rows match, the oldest is refreshed: with ids 12 and 7, row 7 is taken
        // whatever order the database returned.
        std::sort(candidates.begin(), candidates.end(), [](const TCorrectionTask& A, const TCorrectionTask& B) { return A.Id < B.Id; });
        for (const TCorrectionTask& c : candidates)
            if (SameCorrectionTask(c, ATask)) {
                // The query narrows by company, source and period only; SameCorrectionTask makes
                // the final decision on each candidate.
                id = c.Id;
                break;
            }
        if (id != 0) {
            // Only the texts, amount, date and user are renewed; ledger key, event and source
            // label stay as first stored. Closed rows are not candidates, so a task that comes up
            // again after closing gets a new row.
            TDbQuery q(*FConnection, QStringLiteral("UPDATE korekta_do_zrobienia SET opis = :opis, szczegoly = :szczegoly, kwota = :kwota, "
                                                    "data_utworzenia = :data_utworzenia, utworzyl = :utworzyl WHERE id = :id AND stan = 1"));
            SetParamTrimmedText(q, QStringLiteral("opis"), ATask.Description, 1000);
            SetParamMemo(q, QStringLiteral("szczegoly"), ATask.Details.trimmed());
            SetParamCurrency(q, QStringLiteral("kwota"), amount);
            SetParamDateTime(q, QStringLiteral("data_utworzenia"), Now());
            SetParamTrimmedText(q, QStringLiteral("utworzyl"), AUser, 50);
            SetParamInt(q, QStringLiteral("id"), id);
            q.ExecSQL();
            // Leaves only the lambda, with inserted still false; the Load after the transaction
            // runs all the same.
            return;
        }
        id = DbInsertReturningId(
            *FConnection, CorrectionTable,
            DbColumnList(QStringLiteral("id_firma, klucz_ewidencji, rodzaj, rok, miesiac, zdarzenie, rodzaj_zrodla, id_zrodla, opis_zrodla, "
                                        "opis, szczegoly, kwota, stan, data_utworzenia, utworzyl")),
            [&](TDbQuery& q) {
                SetParamInt(q, QStringLiteral("id_firma"), ATask.CompanyId);
                // Trimmed as in the validation, so the length checked there is the length stored.
                SetParamText(q, QStringLiteral("klucz_ewidencji"), ATask.LedgerKey.trimmed());
                SetParamInt(q, QStringLiteral("rodzaj"), KindCode(ATask.Kind));
                SetParamInt(q, QStringLiteral("rok"), ATask.Year);
                SetParamInt(q, QStringLiteral("miesiac"), ATask.Month);
                SetParamInt(q, QStringLiteral("zdarzenie"), EventCode(ATask.Event));
                SetParamInt(q, QStringLiteral("rodzaj_zrodla"), SourceKindCode(ATask.SourceKind));
                SetParamInt(q, QStringLiteral("id_zrodla"), ATask.SourceId);
                SetParamTrimmedText(q, QStringLiteral("opis_zrodla"), ATask.SourceLabel, 256);
                SetParamTrimmedText(q, QStringLiteral("opis"), ATask.Description, 1000);
                SetParamMemo(q, QStringLiteral("szczegoly"), ATask.Details.trimmed());
                SetParamCurrency(q, QStringLiteral("kwota"), amount);
                SetParamInt(q, QStringLiteral("stan"), StateCode(TCorrectionState::cstOpen));
                // A new row keeps a creation time the caller supplied, and 0 means now; the
                // refresh above takes the current time in either case.
                SetParamDateTime(q, QStringLiteral("data_utworzenia"), ATask.CreatedAt > 0 ? ATask.CreatedAt : Now());
                SetParamTrimmedText(q, QStringLiteral("utworzyl"), AUser, 50);
            });
        inserted = true;
    });
    ATask = Load(id);
    return inserted;
}

// Throws when the row is gone and never returns an empty task; Close relies on this to tell a
// deleted row from a closed one.
TCorrectionTask TCorrectionRepository::Load(qint32 AId)
{
    EnsureSchema();
    const TCorrectionTasks found = Read(QStringLiteral("id = :id"), [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    if (found.isEmpty())
        throw ECorrectionError(
            Format(QStringLiteral("Nie znaleziono wpisu listy „Korekty do zrobienia” (id %d) - mógł zostać usunięty na innym stanowisku."), AId));
    return found.first();
}

// Sorted by period, then kind, with id last so that the order is the same on every read.
TCorrectionTasks TCorrectionRepository::List(qint32 ACompanyId, bool AOpenOnly)
{
    EnsureSchema();
    return Read(QStringLiteral("id_firma = :id_firma") + (AOpenOnly ? QStringLiteral(" AND stan = 1") : QString())
                    + QStringLiteral(" ORDER BY rok, miesiac, rodzaj, id"),
                [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id_firma"), ACompanyId); });
}

int TCorrectionRepository::OpenCount(qint32 ACompanyId)
{
    EnsureSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM korekta_do_zrobienia WHERE id_firma = :id_firma AND stan = 1"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    // COUNT gives one row even when nothing matches, so the field is read without an Eof test.
    return q.Fields(0).AsInteger();
}

TCorrectionTasks TCorrectionRepository::OpenForSource(qint32 ACompanyId, TCorrectionSourceKind ASourceKind, qint32 ASourceId)
{
    EnsureSchema();
    return Read(QStringLiteral("id_firma = :id_firma AND stan = 1 AND rodzaj_zrodla = :rodzaj_zrodla AND id_zrodla = :id_zrodla "
                               "ORDER BY rok, miesiac, rodzaj, id"),
                [&](TDbQuery& q) {
                    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
                    SetParamInt(q, QStringLiteral("rodzaj_zrodla"), SourceKindCode(ASourceKind));
                    SetParamInt(q, QStringLiteral("id_zrodla"), ASourceId);
                });
}

// Closes an open task once, either as done or as dismissed; a dismissal needs a reason that is not
// blank. Arguments and the user's right are checked before the database is touched.
void TCorrectionRepository::Close(qint32 AId, TCorrectionState AState, const QString& AUser, const QString& ANote)
{
    if (AState == TCorrectionState::cstOpen)
        throw ECorrectionError(QStringLiteral("Wpis listy „Korekty do zrobienia” można zamknąć jako zrobiony albo oznaczyć jako zrobiony."));
    if (AState == TCorrectionState::cstDismissed && ANote.trimmed().isEmpty())
        throw ECorrectionError(QStringLiteral("Podaj powód oznaczenia wpisu jako zrobiony."));
    RequireSessionRight<ECorrectionError>(QStringLiteral("CORRECTIONS"), TUserPermission::upEdit);
    EnsureSchema();
    // The condition stan = 1 settles a race between two workstations: the first UPDATE changes the
    // row, the second finds none and cannot overwrite the first one's user, date and note.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE korekta_do_zrobienia SET stan = :stan, data_zamkniecia = :data_zamkniecia, "
                                            "zamknal = :zamknal, uwaga_zamkniecia = :uwaga WHERE id = :id AND stan = 1"));
    SetParamInt(q, QStringLiteral("stan"), StateCode(AState));
    SetParamDateTime(q, QStringLiteral("data_zamkniecia"), Now());
    SetParamTrimmedText(q, QStringLiteral("zamknal"), AUser, 50);
    SetParamMemo(q, QStringLiteral("uwaga"), ANote.trimmed());
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
    // No row changed means the task is missing or already closed. Load raises its own error for
    // the first case, so the message below covers only the second.
    if (q.RowsAffected() == 0) {
        const TCorrectionTask t = Load(AId);
        throw ECorrectionError(Format(QStringLiteral("Wpis listy „Korekty do zrobienia” „%s” jest już zamknięty (%s)."), t.Description,
                                      CorrectionStateText(t.State).toLower()));
    }
}
