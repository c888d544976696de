/*
 * Stores download attempts, registered day files and finished checks through one borrowed
 * connection, and supplies the migrations that create their tables. The migrations must have run
 * before the queries, because the constructor looks only at the provider. Each table has one
 * function that turns a row into a record, so a changed column has to be followed in the
 * migration, the writing method and that reader. A download attempt is inserted as running and
 * closed later by its id, a day file is inserted under a unique day, and a check is inserted
 * without any later update. The Find methods clear their output first, so a false result leaves an
 * empty record.
 */
#include "contractors/whitelist/uWhiteListRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

namespace {

// The key under which the steps are both registered and run. It stands above
// kWhiteListMigrationsRegistered because initialisers within one source file run from top to
// bottom, and that one already needs the key.
const QString kWhiteListModule = QStringLiteral("BialaLista");

QString WhiteListProviderError(const QString& AProvider)
{
    return Format(QStringLiteral("Biała lista jest obsługiwana w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

// Shared by the constructor and the first migration step, so an unsupported database is refused
// with the same message before any statement reaches it.
void CheckWhiteListProvider(const TDbConnection& AConnection)
{
    if (!TWhiteListRepository::IsSupportedProvider(AConnection.ProviderName()))
        throw EWhiteListError(WhiteListProviderError(AConnection.ProviderName()));
}

// Migration step 1. The type names come from helpers that take the connection, so one text serves
// both supported databases. Columns without NOT NULL may stay empty, such as the account, the mask
// and the user of a check.
void CreateWhiteListFileTables(TDbConnection& C)
{
    CheckWhiteListProvider(C);
    const QString key = DbIdentityKeyType(C);
    const QString dt = DbDateTimeType(C);
    const QString in = DbIntegerType(C);
    const auto t = [&](int n) { return DbVarCharType(C, n); };
    // The unique constraint on data_pliku is what RegisterFile relies on when two stations
    // register the same day at once: the second insert fails instead of adding a second row.
    C.ExecSQL(QStringLiteral("CREATE TABLE biala_lista_plik (id ") + key + QStringLiteral(", data_pliku ") + dt
              + QStringLiteral(" NOT NULL, liczba_transformacji ") + in + QStringLiteral(" NOT NULL, liczba_czynnych ") + in
              + QStringLiteral(" NOT NULL, liczba_zwolnionych ") + in + QStringLiteral(" NOT NULL, liczba_masek ") + in
              + QStringLiteral(" NOT NULL, skrot_pliku ") + t(128) + QStringLiteral(", data_pobrania ") + dt
              + QStringLiteral(" NOT NULL, pobral ") + t(100) + QStringLiteral(", stanowisko ") + t(100)
              + QStringLiteral(", CONSTRAINT uq_biala_lista_plik_data UNIQUE (data_pliku))"));
    // The CHECK limits wynik to the codes 1 to 3, so a new outcome code needs a migration as well
    // as a change to the code functions; otherwise SaveCheck would fail in the database.
    C.ExecSQL(QStringLiteral("CREATE TABLE biala_lista_sprawdzenie (id ") + key + QStringLiteral(", nip ") + t(10)
              + QStringLiteral(" NOT NULL, rachunek ") + t(26) + QStringLiteral(", data_wykazu ") + dt
              + QStringLiteral(" NOT NULL, wynik ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, maska ") + t(26)
              + QStringLiteral(", skrot ") + t(128) + QStringLiteral(" NOT NULL, czas_sprawdzenia ") + dt
              + QStringLiteral(" NOT NULL, uzytkownik ") + t(100) + QStringLiteral(", dokument ") + t(100)
              + QStringLiteral(", CONSTRAINT ck_biala_lista_sprawdzenie_wynik CHECK (wynik BETWEEN 1 AND 3))"));
    // Serves the searches for one NIP: nip is matched by equality and czas_sprawdzenia then gives
    // the time range or the newest row.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_biala_lista_sprawdzenie_nip ON biala_lista_sprawdzenie (nip, czas_sprawdzenia)"));
    // Serves GetChecks without a NIP, where only the time range narrows the rows; the index above
    // starts with nip and can't help there.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_biala_lista_sprawdzenie_czas ON biala_lista_sprawdzenie (czas_sprawdzenia)"));
}

// Migration step 2, kept apart from step 1 so that a database already holding the first two tables
// gains only this one. A new attempt has no finish time and no message, hence both columns accept
// NULL; stan 0 marks it as running.
void CreateWhiteListDownloadTable(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE biala_lista_pobieranie (id ") + DbIdentityKeyType(C) + QStringLiteral(", data_pliku ")
              + DbDateTimeType(C) + QStringLiteral(" NOT NULL, rozpoczeto ") + DbDateTimeType(C) + QStringLiteral(" NOT NULL, zakonczono ")
              + DbDateTimeType(C) + QStringLiteral(", stanowisko ") + DbVarCharType(C, 100) + QStringLiteral(", uzytkownik ")
              + DbVarCharType(C, 100) + QStringLiteral(", stan ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, komunikat ")
              + DbVarCharType(C, 500) + QStringLiteral(", CONSTRAINT ck_biala_lista_pobieranie_stan CHECK (stan BETWEEN 0 AND 4))"));
    // Matches FindRunningDownload, which fixes the day and then wants the latest start.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_biala_lista_pobieranie_data ON biala_lista_pobieranie (data_pliku, rozpoczeto)"));
}

// Initialised for its side effect: the module enters the global migrator during static
// initialisation, before main runs, without any caller having to ask for it.
const bool kWhiteListMigrationsRegistered = RegisterWhiteListMigrations();

// Counterpart of the insert in RegisterFile. The day is cut to a whole date so that it can be
// compared directly with other days.
TWhiteListFileInfo ReadWhiteListFile(const TDbRow& R)
{
    TWhiteListFileInfo r;
    r.Id = R.Int("id");
    r.FileDate = DateOf(R.DateTime("data_pliku"));
    r.Transformations = R.Int("liczba_transformacji");
    r.ActiveCount = R.Int("liczba_czynnych");
    r.ExemptCount = R.Int("liczba_zwolnionych");
    r.MaskCount = R.Int("liczba_masek");
    r.SourceHash = R.Text("skrot_pliku");
    r.DownloadedAt = R.DateTime("data_pobrania");
    r.DownloadedBy = R.Text("pobral");
    r.Station = R.Text("stanowisko");
    return r;
}

// Reads the row that StartDownload and FinishDownload write between them; while the attempt runs,
// zakonczono and komunikat are still NULL in the table.
TWhiteListDownloadSession ReadWhiteListDownload(const TDbRow& R)
{
    TWhiteListDownloadSession r;
    r.Id = R.Int("id");
    r.FileDate = DateOf(R.DateTime("data_pliku"));
    r.StartedAt = R.DateTime("rozpoczeto");
    r.FinishedAt = R.DateTime("zakonczono");
    r.Station = R.Text("stanowisko");
    r.UserName = R.Text("uzytkownik");
    r.State = WhiteListDownloadStateFromCode(R.Int("stan"));
    r.Message = R.Text("komunikat");
    return r;
}

// Shared by FindCheck, GetChecks and FindLastCheck. The outcome passes through
// WhiteListResultFromCode, the reverse of the WhiteListResultCode used in SaveCheck.
TWhiteListCheck ReadWhiteListCheck(const TDbRow& R)
{
    TWhiteListCheck r;
    r.Id = R.Int("id");
    r.Nip = R.Text("nip");
    r.AccountNumber = R.Text("rachunek");
    r.FileDate = DateOf(R.DateTime("data_wykazu"));
    r.Outcome = WhiteListResultFromCode(R.Int("wynik"));
    r.Mask = R.Text("maska");
    r.Hash = R.Text("skrot");
    r.CheckedAt = R.DateTime("czas_sprawdzenia");
    r.CheckedBy = R.Text("uzytkownik");
    r.Reference = R.Text("dokument");
    return r;
}

} // namespace

// May be called repeatedly: the static initialiser above and CreateSchema both do so, and the
// HasModule test keeps the two steps from being added twice. It returns true in either case, so
// the result doesn't tell who registered the module.
bool RegisterWhiteListMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(kWhiteListModule))
        return true;
    m.AddProc(kWhiteListModule, 1, QStringLiteral("Biała lista - pliki płaskie i sprawdzenia"), CreateWhiteListFileTables);
    m.AddProc(kWhiteListModule, 2, QStringLiteral("Biała lista - sesje pobierania wykazu"), CreateWhiteListDownloadTable);
    return true;
}

bool TWhiteListRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// The pointer is stored, not owned, so the connection has to outlive the repository. The null test
// must come before the provider check, which dereferences the pointer.
TWhiteListRepository::TWhiteListRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium białej listy wymaga połączenia z bazą danych."));
    CheckWhiteListProvider(*AConnection);
}

// Looks for a table of step 1 only, so a true answer says nothing about the download table of step
// 2.
bool TWhiteListRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("biala_lista_sprawdzenie")); }

// Repeats the registration first, which changes nothing if the module is known. The migrator
// reports failure by its return value and a text; here that becomes an exception, so a normal
// return means the migration succeeded.
void TWhiteListRepository::CreateSchema()
{
    RegisterWhiteListMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, kWhiteListModule, error))
        throw EWhiteListError(error);
}

// The 0 in the value list stands for wdsRunning and has to agree with the stan = 0 in
// FindRunningDownload, otherwise other stations would not notice the attempt. The returned id is
// the handle for FinishDownload and lets a station leave its own attempt out of the search.
void TWhiteListRepository::StartDownload(TWhiteListDownloadSession& ASession)
{
    if (ASession.StartedAt == 0)
        ASession.StartedAt = Now();
    ASession.State = TWhiteListDownloadState::wdsRunning;
    ASession.FinishedAt = 0;
    ASession.Id = DbInsertReturningId(
        *FConnection, QStringLiteral("biala_lista_pobieranie"),
        DbColumnList(QStringLiteral("data_pliku, rozpoczeto, stanowisko, uzytkownik, stan")),
        DbColumnList(QStringLiteral(":data_pliku, :rozpoczeto, :stanowisko, :uzytkownik, 0")), [&](TDbQuery& q) {
            SetParamDate(q, QStringLiteral("data_pliku"), DateOf(ASession.FileDate));
            SetParamDateTime(q, QStringLiteral("rozpoczeto"), ASession.StartedAt);
            SetParamText(q, QStringLiteral("stanowisko"), ASession.Station);
            SetParamText(q, QStringLiteral("uzytkownik"), ASession.UserName);
        });
}

void TWhiteListRepository::FinishDownload(int AId, TWhiteListDownloadState AState, const QString& AMessage, TDateTime AFinishedAt)
{
    // A finish time together with the running state would contradict itself, and
    // FindRunningDownload would no longer match the row although it says running.
    if (AState == TWhiteListDownloadState::wdsRunning)
        throw EWhiteListError(QStringLiteral("Zakończone pobieranie wykazu musi mieć stan inny niż \"w toku\"."));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE biala_lista_pobieranie SET zakonczono = :zakonczono, stan = :stan, "
                                            "komunikat = :komunikat WHERE id = :id"));
    // A missing finish time becomes now, so a closed attempt doesn't keep an empty zakonczono.
    SetParamDateTime(q, QStringLiteral("zakonczono"), AFinishedAt > 0 ? AFinishedAt : Now());
    SetParamValue(q, QStringLiteral("stan"), WhiteListDownloadStateCode(AState));
    // Cut to the width of the komunikat column: a message of 620 characters loses its last 120
    // instead of risking a failed update that would leave the attempt marked as running.
    SetParamText(q, QStringLiteral("komunikat"), AMessage.left(500));
    SetParamValue(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

bool TWhiteListRepository::FindRunningDownload(TDateTime AFileDate, TDateTime AStartedAfter, int AExcludeId,
                                               TWhiteListDownloadSession& ASession)
{
    ASession = TWhiteListDownloadSession();
    // Both the state and the empty finish time must say that the attempt is running. The
    // descending id settles the order of attempts with equal start times, so the first row is the
    // one inserted last.
    TDbQuery q(*FConnection, DbFirstRowsSql(*FConnection, QStringLiteral("SELECT * FROM biala_lista_pobieranie WHERE data_pliku = :data_pliku AND "
                                                     "stan = 0 AND zakonczono IS NULL AND rozpoczeto >= :od AND id <> :wyklucz "
                                                     "ORDER BY rozpoczeto DESC, id DESC")));
    SetParamDate(q, QStringLiteral("data_pliku"), DateOf(AFileDate));
    // A limit of 0 is replaced by 1 January 1900, which keeps the condition in the statement while
    // letting practically every start time through.
    SetParamDateTime(q, QStringLiteral("od"), AStartedAfter > 0 ? AStartedAfter : EncodeDate(1900, 1, 1));
    SetParamValue(q, QStringLiteral("wyklucz"), AExcludeId);
    q.Open();
    if (q.Eof())
        return false;
    ASession = ReadWhiteListDownload(TDbRow(q));
    return true;
}

bool TWhiteListRepository::FindDownload(int AId, TWhiteListDownloadSession& ASession)
{
    ASession = TWhiteListDownloadSession();
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM biala_lista_pobieranie WHERE id = :id"));
    SetParamValue(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    ASession = ReadWhiteListDownload(TDbRow(q));
    return true;
}

bool TWhiteListRepository::FindFile(TDateTime AFileDate, TWhiteListFileInfo& AInfo)
{
    AInfo = TWhiteListFileInfo();
    // No ordering or row limit is needed, as the unique constraint allows one row for a day.
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM biala_lista_plik WHERE data_pliku = :data_pliku"));
    SetParamDate(q, QStringLiteral("data_pliku"), DateOf(AFileDate));
    q.Open();
    if (q.Eof())
        return false;
    AInfo = ReadWhiteListFile(TDbRow(q));
    return true;
}

// Looks for the day first, inserts if it is absent and then reads the row back. When the day
// already exists, the caller's counts and names are replaced by the stored ones, so all stations
// end up with the same description.
bool TWhiteListRepository::RegisterFile(TWhiteListFileInfo& AInfo)
{
    TWhiteListFileInfo stored;
    if (FindFile(AInfo.FileDate, stored)) {
        AInfo = stored;
        return false;
    }
    const TDateTime day = DateOf(AInfo.FileDate);
    try {
        DbInsertReturningId(*FConnection, QStringLiteral("biala_lista_plik"),
                            DbColumnList(QStringLiteral("data_pliku, liczba_transformacji, liczba_czynnych, "
                                                        "liczba_zwolnionych, liczba_masek, skrot_pliku, data_pobrania, pobral, stanowisko")),
                          [&](TDbQuery& q) {
                              SetParamDate(q, QStringLiteral("data_pliku"), day);
                              SetParamValue(q, QStringLiteral("liczba_transformacji"), AInfo.Transformations);
                              SetParamValue(q, QStringLiteral("liczba_czynnych"), AInfo.ActiveCount);
                              SetParamValue(q, QStringLiteral("liczba_zwolnionych"), AInfo.ExemptCount);
                              SetParamValue(q, QStringLiteral("liczba_masek"), AInfo.MaskCount);
                              SetParamText(q, QStringLiteral("skrot_pliku"), AInfo.SourceHash);
                              SetParamDateTime(q, QStringLiteral("data_pobrania"), AInfo.DownloadedAt > 0 ? AInfo.DownloadedAt : Now());
                              SetParamText(q, QStringLiteral("pobral"), AInfo.DownloadedBy);
                              SetParamText(q, QStringLiteral("stanowisko"), AInfo.Station);
                          });
    } catch (const EDatabaseError&) {
        // Another station registered the day between the look-up and the insert: its row stands.
        if (FindFile(day, stored)) {
            AInfo = stored;
            return false;
        }
        // The day is still absent, so the insert failed for some reason other than a duplicate and
        // the caller has to learn of it.
        throw;
    }
    // Reads the new row back to obtain its id and the values as stored, including the day without
    // a time and a download time that was filled in.
    FindFile(day, AInfo);
    return true;
}

TWhiteListFileInfos TWhiteListRepository::GetFiles(int ALimit)
{
    TWhiteListFileInfos r;
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM biala_lista_plik ORDER BY data_pliku DESC"));
    // One row object serves the whole loop: it is bound to the query before opening and reads
    // whichever record the query stands on.
    const TDbRow row(q);
    // The limit is tested before a row is read: with ALimit 2 the loop ends once r holds two
    // entries. Any value below 1 switches the limit off.
    for (q.Open(); !q.Eof() && (ALimit < 1 || r.size() < ALimit); q.Next())
        r.append(ReadWhiteListFile(row));
    return r;
}

// All refusals come before the insert, so a rejected check leaves no row and keeps its Id of 0.
// CheckedAt is filled in before the insert, so the caller's record and the row carry the same
// time.
void TWhiteListRepository::SaveCheck(TWhiteListCheck& ACheck)
{
    if (ACheck.Id != 0)
        throw EWhiteListError(QStringLiteral("Zapisanego wyniku sprawdzenia białej listy nie można zmieniać."));
    if (!IsValidNipChecksum(ACheck.Nip))
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowy NIP w wyniku sprawdzenia: \"%s\"."), ACheck.Nip));
    if (ACheck.FileDate <= 0)
        throw EWhiteListError(QStringLiteral("Brak dnia wykazu w wyniku sprawdzenia."));
    if (ACheck.CheckedAt == 0)
        ACheck.CheckedAt = Now();
    ACheck.Id = DbInsertReturningId(
        *FConnection, QStringLiteral("biala_lista_sprawdzenie"),
        DbColumnList(QStringLiteral("nip, rachunek, data_wykazu, wynik, maska, skrot, czas_sprawdzenia, uzytkownik, dokument")),
        [&](TDbQuery& q) {
            SetParamText(q, QStringLiteral("nip"), ACheck.Nip);
            SetParamText(q, QStringLiteral("rachunek"), ACheck.AccountNumber);
            SetParamDate(q, QStringLiteral("data_wykazu"), DateOf(ACheck.FileDate));
            SetParamValue(q, QStringLiteral("wynik"), WhiteListResultCode(ACheck.Outcome));
            SetParamText(q, QStringLiteral("maska"), ACheck.Mask);
            SetParamText(q, QStringLiteral("skrot"), ACheck.Hash);
            SetParamDateTime(q, QStringLiteral("czas_sprawdzenia"), ACheck.CheckedAt);
            SetParamText(q, QStringLiteral("uzytkownik"), ACheck.CheckedBy);
            SetParamText(q, QStringLiteral("dokument"), ACheck.Reference);
        });
}

bool TWhiteListRepository::FindCheck(int AId, TWhiteListCheck& ACheck)
{
    ACheck = TWhiteListCheck();
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM biala_lista_sprawdzenie WHERE id = :id"));
    SetParamValue(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    ACheck = ReadWhiteListCheck(TDbRow(q));
    return true;
}

// Both days are included in full, because the upper bound is the start of the day after ATo. From
// 1 to 3 March the query takes times from 1 March 00:00 up to, but not including, 4 March 00:00,
// so a check made at 23:59 on 3 March is found.
TWhiteListChecks TWhiteListRepository::GetChecks(const QString& ANip, TDateTime AFrom, TDateTime ATo)
{
    // A NIP that normalises to nothing drops the condition altogether, and the checks of every NIP
    // in the period are returned.
    const QString nip = NormalizeWhiteListNip(ANip);
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM biala_lista_sprawdzenie WHERE czas_sprawdzenia >= :od AND "
                                            "czas_sprawdzenia < :do")
                                 + (nip.isEmpty() ? QString() : QStringLiteral(" AND nip = :nip"))
                                 + QStringLiteral(" ORDER BY czas_sprawdzenia DESC, id DESC"));
    SetParamDateTime(q, QStringLiteral("od"), DateOf(AFrom));
    SetParamDateTime(q, QStringLiteral("do"), DateOf(ATo) + 1);
    // Bound under the same condition that put :nip into the statement; the text and the parameters
    // have to stay in step.
    if (!nip.isEmpty())
        SetParamText(q, QStringLiteral("nip"), nip);
    TWhiteListChecks r;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadWhiteListCheck(row));
    return r;
}

bool TWhiteListRepository::FindLastCheck(const QString& ANip, const QString& AAccount, TWhiteListCheck& ACheck)
{
    ACheck = TWhiteListCheck();
    const QString account = NormalizeWhiteListAccount(AAccount);
    // Checks made without an account are sought with IS NULL, since in SQL an equality test never
    // matches NULL. They form a group of their own: a newer check of the same NIP with an account
    // is not returned for them.
    TDbQuery q(*FConnection, DbFirstRowsSql(*FConnection, QStringLiteral("SELECT * FROM biala_lista_sprawdzenie WHERE nip = :nip AND ")
                                      + (account.isEmpty() ? QStringLiteral("rachunek IS NULL") : QStringLiteral("rachunek = :rachunek"))
                                      + QStringLiteral(" ORDER BY czas_sprawdzenia DESC, id DESC")));
    // Unlike in GetChecks, the NIP condition stays even for an empty NIP, so a blank input doesn't
    // widen the search to all NIPs.
    SetParamTextAsIs(q, QStringLiteral("nip"), NormalizeWhiteListNip(ANip));
    if (!account.isEmpty())
        SetParamText(q, QStringLiteral("rachunek"), account);
    q.Open();
    if (q.Eof())
        return false;
    ACheck = ReadWhiteListCheck(TDbRow(q));
    return true;
}

int TWhiteListRepository::CheckCount()
{
    // COUNT yields one row even for an empty table, so there is no end test before the value is
    // read.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM biala_lista_sprawdzenie"));
    q.Open();
    return q.Fields(0).AsInteger();
}
