/*
 * Keeps the data of a year closing in the database and works out how far the closing has come. The
 * closing tables hold the settings of a company, the confirmations of steps, the links from steps
 * to ledger documents and the history of a year. StatusOf joins these rows with the year's
 * turnovers and periods: some steps count as done because a confirmation row exists, others
 * because the ledger itself shows it. Documents, periods and turnovers are read through the
 * journal repository, and queries run on its connection. The tables have foreign keys to the
 * ledger's tables, so the journal schema has to come first.
 */
#include "ledger/closing/uKrYearClosingRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QSet>

namespace {

// Key of both the migrations and the year usage check. Databases already migrated are known by
// this name, so changing it would make the migrator see a new module.
const QString KrClosingModule = QStringLiteral("VerbilZamkniecie");

// May be called repeatedly: HasModule keeps version 1 from being added twice. The journal's
// migrations are registered first because the tables here refer to kr_rok and kr_dokument.
bool RegisterKrClosingMigrations()
{
    RegisterKrJournalMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(KrClosingModule))
        m.AddProc(KrClosingModule, 1, QStringLiteral("Księgi rachunkowe: zamknięcie roku - ustawienia, kroki, dokumenty, historia"),
                  CreateKrClosingTablesV1);
    return true;
}

} // namespace

// ---- Schema and registration ----

void CreateKrClosingTablesV1(TDbConnection& C)
{
    // Column types come from helpers that look at the connection, so one definition serves both
    // SQLite and SQL Server.
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };
    const QString account = text(50);

    // The unique key allows one settings row per company. SaveSettings also writes wersja and the
    // audit columns, which are not listed here, so they have to come from the true argument after
    // the columns; the other three tables pass false and list what they need themselves.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_zamkniecie_ustawienia"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("konto_rozliczenia_kosztow"), account, true)
            + DbColumn(QStringLiteral("konto_wyniku"), account, true) + DbColumn(QStringLiteral("konto_podatku"), account, true)
            + DbColumn(QStringLiteral("konto_zobowiazania_podatku"), account, true)
            + DbColumn(QStringLiteral("konto_wyniku_w_zatwierdzeniu"), account, true)
            + DbColumn(QStringLiteral("konto_kapitalu_zapasowego"), account, true)
            + DbColumn(QStringLiteral("konto_dywidend"), account, true),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_zamkniecie_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT uq_kr_zamkniecie_ustawienia_firma UNIQUE (id_firma)")}));

    // At most one row per year and step. The row itself is the confirmation, which is why
    // SaveStepRow removes the old one before it inserts.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_zamkniecie_krok"),
        DbColumn(QStringLiteral("id_kr_rok"), integer, true) + DbColumn(QStringLiteral("krok"), small, true)
            + DbColumn(QStringLiteral("adnotacja"), text(500), false)
            + DbColumn(QStringLiteral("kwota"), QStringLiteral("DECIMAL(18,2)"), true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("wykonal"), text(100), false) + DbColumn(QStringLiteral("data_wykonania"), date, false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_zamkniecie_krok_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_zamkniecie_krok_rok UNIQUE (id_kr_rok, krok)")}));

    // There is no unique key on year and step, because one step may have several documents. The
    // foreign key means that a link has to go before the linked document can be deleted.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_zamkniecie_dokument"),
        DbColumn(QStringLiteral("id_kr_rok"), integer, true) + DbColumn(QStringLiteral("krok"), small, true)
            + DbColumn(QStringLiteral("id_kr_dokument"), integer, true) + DbColumn(QStringLiteral("utworzyl"), text(100), false)
            + DbColumn(QStringLiteral("data_utworzenia"), date, false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_zamkniecie_dokument_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_zamkniecie_dokument_dokument FOREIGN KEY (id_kr_dokument) REFERENCES kr_dokument (id)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_zamkniecie_dokument_rok ON kr_zamkniecie_dokument (id_kr_rok, krok)"));

    // The check admits just the codes 1 and 2, so a further history action needs a migration as
    // well as a new enum value.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_rok_historia"),
        DbColumn(QStringLiteral("id_kr_rok"), integer, true) + DbColumn(QStringLiteral("akcja"), small, true)
            + DbColumn(QStringLiteral("powod"), text(500), false) + DbColumn(QStringLiteral("uzytkownik"), text(100), false)
            + DbColumn(QStringLiteral("data"), date, true),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_rok_historia_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT ck_kr_rok_historia_akcja CHECK (akcja IN (1, 2))")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rok_historia_rok ON kr_rok_historia (id_kr_rok)"));
}

// Answers whether the closing data still refer to a year: a text means yes and names the reason,
// an empty string means no. With two confirmed steps, no documents and one history entry the sum
// is 3, so the text is returned.
QString KrClosingYearUsage(TDbConnection& AConnection, qint32 AYearId)
{
    // Without the tables the query below would fail, and a year cannot have closing data then
    // anyway.
    if (!TableExists(AConnection, QStringLiteral("kr_zamkniecie_krok")))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT (SELECT COUNT(*) FROM kr_zamkniecie_krok WHERE id_kr_rok = :r1) + "
                                           "(SELECT COUNT(*) FROM kr_zamkniecie_dokument WHERE id_kr_rok = :r2) + "
                                           "(SELECT COUNT(*) FROM kr_rok_historia WHERE id_kr_rok = :r3)"));
    SetParamInt(q, QStringLiteral("r1"), AYearId);
    SetParamInt(q, QStringLiteral("r2"), AYearId);
    SetParamInt(q, QStringLiteral("r3"), AYearId);
    q.Open();
    return q.Fields(0).AsInteger() > 0 ? QStringLiteral("ma kroki zamknięcia roku albo historię zamknięć") : QString();
}

bool RegisterKrClosingModule()
{
    // The migration and the usage check are registered under the same key, so the check can be
    // withdrawn by it later.
    RegisterKrClosingMigrations();
    TKrRepository::RegisterYearUsageCheck(KrClosingModule, KrClosingYearUsage);
    return true;
}

// Withdraws the usage check but leaves the migration registered with the global migrator.
void UnregisterKrClosingModule() { TKrRepository::UnregisterYearUsageCheck(KrClosingModule); }

// ---- The store ----

TKrYearClosingRepository::TKrYearClosingRepository(TKrJournalRepository* AJournals)
    : FJournals(AJournals), FConnection(nullptr), FIsSqlServer(false)
{
    // The connection is taken in the body and not in the initializer list, because AJournals may
    // be null and must be tested before it is dereferenced.
    if (!AJournals)
        throw EArgumentNilException(QStringLiteral("Zamknięcie roku wymaga repozytorium dziennika."));
    FConnection = &AJournals->Connection();
    FIsSqlServer = IsSqlServer(*FConnection);
}

// One table stands for the whole set, since version 1 of the migration creates the four together.
bool TKrYearClosingRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kr_zamkniecie_krok")); }

void TKrYearClosingRepository::CreateSchema()
{
    // The journal schema comes first because of the foreign keys. Registering the migration again
    // does no harm and lets this work even if RegisterKrClosingModule was not called.
    FJournals->CreateSchema();
    RegisterKrClosingMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrClosingModule, error))
        throw EKrError(error);
}

std::unique_ptr<TDbQuery> TKrYearClosingRepository::NewQuery(const QString& ASql) const { return Core().NewQuery(ASql); }

// Time stamps written here come from the ledger core's clock, so they agree with one another.
TDateTime TKrYearClosingRepository::Now() const { return Core().CurrentTime(); }

// The closing right is checked first; after that the scope grants the journal, approval and
// account rights that a step's own writes need, so the user need not hold them. The caller must
// keep the result in a local variable for the whole write, as SaveSettings does, because a
// discarded temporary is destroyed at the end of its statement.
TCausedWriteScope TKrYearClosingRepository::ClosingWrite() const
{
    RequireKrPermission(KrFunctionClosing, upEdit);
    return TCausedWriteScope(GrantedRights(KrFunctionJournal, {upAdd, upEdit, upDelete}) + GrantedRights(KrFunctionApprove, {upEdit})
                             + GrantedRights(KrFunctionAccounts, {upAdd}));
}

// Call it inside a transaction: outside one, the lock would end with the statement and protect
// nothing that follows.
void TKrYearClosingRepository::LockYear(qint32 AYearId)
{
    // SQLite's BEGIN IMMEDIATE already holds the write lock; SQL Server keeps the row's lock to the commit.
    if (!FIsSqlServer)
        return;
    // Setting wersja to itself takes the row's lock without changing the version, so other users'
    // version checks on the year do not fail because of it.
    auto q = NewQuery(QStringLiteral("UPDATE kr_rok SET wersja = wersja WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AYearId);
    q->ExecSQL();
}

// Turns a missing year into an exception, so callers can use the result without testing it.
TKrYear TKrYearClosingRepository::LoadYear(qint32 AYearId)
{
    TKrYear year;
    if (!Core().FindYear(AYearId, year))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    return year;
}

TKrTurnovers TKrYearClosingRepository::YearTurnovers(qint32 AYearId) { return FJournals->GetYearEndTurnovers(AYearId); }

// Adds up the balances of the accounts that lie under ANumber. With 300.00 on one of them and
// -50.00 on another the result is 250.00.
Currency TKrYearClosingRepository::BalanceUnder(const TKrTurnovers& ATurnovers, const QString& ANumber)
{
    Currency sum;
    // A blank number means that no account is set, and gives zero instead of being matched against
    // the chart.
    if (ANumber.trimmed().isEmpty())
        return sum;
    for (const TKrTurnover& t : ATurnovers)
        if (AccountIsUnder(t.AccountNumber, ANumber))
            sum += t.Balance();
    return sum;
}

// Sums the revenue and cost accounts still waiting for transfer. The income tax account is left
// out because its balance is moved by a separate step, kcsTaxTransfer, and would otherwise keep
// kcsResultTransfer pending.
Currency TKrYearClosingRepository::ResultAccountsBalance(const TKrTurnovers& ATurnovers, const TKrClosingSettings& ASettings)
{
    Currency sum;
    for (const TKrTurnover& t : ATurnovers)
        if (KrAccountKindIsResult(t.Kind) && !AccountIsUnder(t.AccountNumber, ASettings.IncomeTaxAccount))
            sum += t.Balance();
    return sum;
}

// The settings hold account numbers for the company, while accounts belong to a year, so a number
// has to be looked up in the chart of the year concerned. ACaption tells the user which setting
// the refusal is about.
TKrAccount TKrYearClosingRepository::RequireAccount(const TKrYear& AYear, const QString& ANumber, const QString& ACaption)
{
    TKrAccount a;
    if (!Core().FindAccountByNumber(AYear.Id, ANumber, a))
        throw EKrError(Format(QStringLiteral("Brak konta %s (%s) w planie kont roku %s - dodaj je albo zmień ustawienia zamknięcia roku."),
                              ANumber, ACaption, AYear.DisplayName()));
    // An account with children is refused because the settings must name one of the lowest level.
    if (Core().HasChildren(a.Id))
        throw EKrError(Format(QStringLiteral("Konto %s (%s) ma analitykę - w ustawieniach zamknięcia roku wskaż konto najniższego poziomu."),
                              ANumber, ACaption));
    if (!a.Active)
        throw EKrError(Format(QStringLiteral("Konto %s (%s) jest nieaktywne."), ANumber, ACaption));
    return a;
}

// ---- Settings ----

TKrClosingSettings TKrYearClosingRepository::GetSettings(qint32 ACompanyId)
{
    // Defaults are filled in first and a stored row replaces them, so a company without saved
    // settings still gets a usable set and not an error.
    TKrClosingSettings s;
    InitKrClosingSettings(s, ACompanyId);
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_zamkniecie_ustawienia WHERE id_firma = :id_firma"));
    // The reader is tied to the query and not to a row, so it can be made before Open, but its
    // values may be read only while the query stands on a row.
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    q->Open();
    if (!q->Eof()) {
        s.Id = row.Int("id");
        s.CostSettlementAccount = row.Text("konto_rozliczenia_kosztow");
        s.ResultAccount = row.Text("konto_wyniku");
        s.IncomeTaxAccount = row.Text("konto_podatku");
        s.TaxLiabilityAccount = row.Text("konto_zobowiazania_podatku");
        s.RetainedResultAccount = row.Text("konto_wyniku_w_zatwierdzeniu");
        s.ReserveCapitalAccount = row.Text("konto_kapitalu_zapasowego");
        s.DividendAccount = row.Text("konto_dywidend");
        s.Version = row.Int("wersja");
    }
    return s;
}

void TKrYearClosingRepository::SaveSettings(TKrClosingSettings& ASettings, const QString& AUser)
{
    // Must live to the end of the method, so that the granted rights cover the transaction below.
    const TCausedWriteScope closing = ClosingWrite();
    // The work is done on a copy: if validation, a conflict or the database refuses the save, the
    // caller's settings keep their old values, Id and Version.
    TKrClosingSettings s = ASettings;
    // Normalizing comes before validation, so the text that is checked is the text that is stored.
    for (QString* n : {&s.CostSettlementAccount, &s.ResultAccount, &s.IncomeTaxAccount, &s.TaxLiabilityAccount, &s.RetainedResultAccount,
                       &s.ReserveCapitalAccount, &s.DividendAccount})
        *n = NormalizeAccountNumber(*n);
    const QString error = ValidateKrClosingSettings(s);
    if (!error.isEmpty())
        throw EKrError(error);
    const QString conflict = QStringLiteral("Ustawienia zamknięcia roku zmienił w międzyczasie inny użytkownik. Odśwież dane.");
    // The update and the insert share this list, and bindAccounts binds parameters of the same
    // names, so a new account column has to be added in both places.
    const QStringList accounts = DbColumnList(QStringLiteral(
        "konto_rozliczenia_kosztow, konto_wyniku, konto_podatku, konto_zobowiazania_podatku, konto_wyniku_w_zatwierdzeniu, "
        "konto_kapitalu_zapasowego, konto_dywidend"));
    const auto bindAccounts = [&s](TDbQuery& Q) {
        SetParamText(Q, QStringLiteral("konto_rozliczenia_kosztow"), s.CostSettlementAccount);
        SetParamText(Q, QStringLiteral("konto_wyniku"), s.ResultAccount);
        SetParamText(Q, QStringLiteral("konto_podatku"), s.IncomeTaxAccount);
        SetParamText(Q, QStringLiteral("konto_zobowiazania_podatku"), s.TaxLiabilityAccount);
        SetParamText(Q, QStringLiteral("konto_wyniku_w_zatwierdzeniu"), s.RetainedResultAccount);
        SetParamText(Q, QStringLiteral("konto_kapitalu_zapasowego"), s.ReserveCapitalAccount);
        SetParamText(Q, QStringLiteral("konto_dywidend"), s.DividendAccount);
    };
    Core().InTransaction([&] {
        // The stored row is read again inside the transaction, so that the conflict check is made
        // against the current state and not against what the user loaded earlier.
        const TKrClosingSettings stored = GetSettings(s.CompanyId);
        const TDbAudit audit{AUser, Now()};
        if (stored.Id != 0) {
            // Defaults (Id 0) over a stored row would overwrite what another user saved meanwhile.
            if (s.Id == 0 || s.Version != stored.Version)
                throw EKrConflictError(conflict);
            // A matching version is required a second time by the update itself. If the user
            // loaded version 3 and it is still 3, the save leaves version 4; if another save slips
            // in after the read above, the callback raises the conflict.
            auto q = NewQuery(DbVersionedUpdateSql(QStringLiteral("kr_zamkniecie_ustawienia"),
                                                   accounts + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
            bindAccounts(*q);
            BindDbAudit(*q, audit);
            DbExecVersionedUpdate(*q, QStringLiteral("kr_zamkniecie_ustawienia"), stored.Id, stored.Version,
                                  [&](const QString&) { throw EKrConflictError(conflict); });
            s.Id = stored.Id;
            // Follows the versioned update without reading the row again, so that the same object
            // can be saved once more without a false conflict.
            s.Version = stored.Version + 1;
        } else {
            // Reached when the company has no row yet. If two users save for the first time
            // together, the unique key on id_firma lets just one insert through.
            s.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_zamkniecie_ustawienia"),
                                       QStringList{QStringLiteral("id_firma")} + accounts
                                           + QStringList{QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia"), QStringLiteral("wersja")},
                                       [&](TDbQuery& Q) {
                                           SetParamInt(Q, QStringLiteral("id_firma"), s.CompanyId);
                                           bindAccounts(Q);
                                           BindDbAudit(Q, audit, true);
                                           SetParamInt(Q, QStringLiteral("wersja"), 1);
                                       });
            s.Version = 1;
        }
    });
    // Handed back after the transaction has ended, so a rolled back save does not leave the caller
    // with an Id or Version that is not stored.
    ASettings = s;
}

// ---- Step, document and history rows ----

bool TKrYearClosingRepository::LoadStepRow(qint32 AYearId, TKrClosingStep AStep, TKrClosingStepState& AState)
{
    // The state is reset before the query, so values from an earlier use of AState cannot remain
    // when there is no row. False means that the step has no confirmation; the status itself is
    // decided in StatusOf.
    AState = TKrClosingStepState();
    AState.Step = AStep;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_zamkniecie_krok WHERE id_kr_rok = :rok AND krok = :krok"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("krok"), KrClosingStepToDb(AStep));
    q->Open();
    if (q->Eof())
        return false;
    AState.Note = row.Text("adnotacja");
    AState.ConfirmedBy = row.Text("wykonal");
    AState.ConfirmedAt = row.DateTime("data_wykonania");
    // SQLite has no true decimal type and may return a binary fraction, so the value is rounded
    // back to an amount.
    AState.Amount = RoundAmount(KrFieldAsCurrency(row.Field("kwota")));
    return true;
}

void TKrYearClosingRepository::SaveStepRow(qint32 AYearId, TKrClosingStep AStep, const QString& ANote, Currency AAmount, const QString& AUser)
{
    // The delete and the insert belong together: a failed insert must not lose the earlier confirmation.
    Core().InTransaction([&] {
        DeleteStepRow(AYearId, AStep);
        DbInsertReturningId(*FConnection, QStringLiteral("kr_zamkniecie_krok"),
                            DbColumnList(QStringLiteral("id_kr_rok, krok, adnotacja, kwota, wykonal, data_wykonania")), [&](TDbQuery& Q) {
                                SetParamInt(Q, QStringLiteral("id_kr_rok"), AYearId);
                                SetParamInt(Q, QStringLiteral("krok"), KrClosingStepToDb(AStep));
                                // Cut to the width of the column: of a note of 620 characters the
                                // first 500 are stored, where SQL Server would otherwise refuse
                                // the row.
                                SetParamText(Q, QStringLiteral("adnotacja"), ANote.left(500));
                                SetParamCurrency(Q, QStringLiteral("kwota"), RoundAmount(AAmount));
                                SetParamText(Q, QStringLiteral("wykonal"), AUser);
                                SetParamDateTime(Q, QStringLiteral("data_wykonania"), Now());
                            });
    });
}

// Deleting a row that is not there is no error, which SaveStepRow relies on at a first
// confirmation. Links to documents are not touched.
void TKrYearClosingRepository::DeleteStepRow(qint32 AYearId, TKrClosingStep AStep)
{
    auto q = NewQuery(QStringLiteral("DELETE FROM kr_zamkniecie_krok WHERE id_kr_rok = :rok AND krok = :krok"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("krok"), KrClosingStepToDb(AStep));
    q->ExecSQL();
}

QList<qint32> TKrYearClosingRepository::StepDocumentIds(qint32 AYearId, TKrClosingStep AStep)
{
    QList<qint32> ids;
    // Ordered by id, so the documents, and the numbers StatusOf joins from them, come in the order
    // in which they were registered.
    auto q = NewQuery(QStringLiteral("SELECT id_kr_dokument FROM kr_zamkniecie_dokument WHERE id_kr_rok = :rok AND krok = :krok ORDER BY id"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("krok"), KrClosingStepToDb(AStep));
    for (q->Open(); !q->Eof(); q->Next())
        ids.append(q->Fields(0).AsInteger());
    return ids;
}

// Collects the documents that moved costs, result and tax at the closing, together with the
// stornos that correct them. If document 12 is registered and document 15 corrects it, the set
// holds both 12 and 15.
QSet<qint32> TKrYearClosingRepository::TransferDocumentIds(qint32 AYearId)
{
    QSet<qint32> ids;
    // A database without the closing tables gives an empty set, because the queries for the steps
    // would fail there.
    if (!SchemaExists())
        return ids;
    for (const TKrClosingStep step : {kcsCostSettlement, kcsResultTransfer, kcsTaxTransfer})
        for (const qint32 id : StepDocumentIds(AYearId, step))
            ids.insert(id);
    TKrYear year;
    // With nothing registered there is nothing a storno could refer to, so the search by source is
    // skipped. A year that is not found also ends here, without an exception.
    if (ids.isEmpty() || !Core().FindYear(AYearId, year))
        return ids;
    // A storno made by hand keeps the source of what it reverses; the undo's own stornos reverse documents
    // no longer registered, and both sides of such a pair count.
    for (const TKrDocument& d : FJournals->FindDocumentsBySource(year.CompanyId, kskClosing, year.Id))
        if (d.CorrectedDocumentId != 0 && ids.contains(d.CorrectedDocumentId))
            ids.insert(d.Id);
    return ids;
}

// Adds just the link; the document must already exist in kr_dokument because of the foreign key.
void TKrYearClosingRepository::AddStepDocument(qint32 AYearId, TKrClosingStep AStep, qint32 ADocumentId, const QString& AUser)
{
    DbInsertReturningId(*FConnection, QStringLiteral("kr_zamkniecie_dokument"),
                        DbColumnList(QStringLiteral("id_kr_rok, krok, id_kr_dokument, utworzyl, data_utworzenia")), [&](TDbQuery& Q) {
                            SetParamInt(Q, QStringLiteral("id_kr_rok"), AYearId);
                            SetParamInt(Q, QStringLiteral("krok"), KrClosingStepToDb(AStep));
                            SetParamInt(Q, QStringLiteral("id_kr_dokument"), ADocumentId);
                            SetParamText(Q, QStringLiteral("utworzyl"), AUser);
                            SetParamDateTime(Q, QStringLiteral("data_utworzenia"), Now());
                        });
}

// Removes the step's links and leaves the documents in the ledger, so reversing or deleting those
// is up to the caller. After this TransferDocumentIds no longer finds them through the step.
void TKrYearClosingRepository::DeleteStepDocuments(qint32 AYearId, TKrClosingStep AStep)
{
    auto q = NewQuery(QStringLiteral("DELETE FROM kr_zamkniecie_dokument WHERE id_kr_rok = :rok AND krok = :krok"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("krok"), KrClosingStepToDb(AStep));
    q->ExecSQL();
}

// Adds a new entry and leaves earlier ones as they are, so repeated closing and reopening stays
// visible. The reason is cut to the 500 characters of its column.
void TKrYearClosingRepository::AddHistory(qint32 AYearId, TKrYearHistoryAction AAction, const QString& AReason, const QString& AUser)
{
    DbInsertReturningId(*FConnection, QStringLiteral("kr_rok_historia"), DbColumnList(QStringLiteral("id_kr_rok, akcja, powod, uzytkownik, data")),
                        [&](TDbQuery& Q) {
                            SetParamInt(Q, QStringLiteral("id_kr_rok"), AYearId);
                            SetParamInt(Q, QStringLiteral("akcja"), KrYearHistoryActionToDb(AAction));
                            SetParamText(Q, QStringLiteral("powod"), AReason.left(500));
                            SetParamText(Q, QStringLiteral("uzytkownik"), AUser);
                            SetParamDateTime(Q, QStringLiteral("data"), Now());
                        });
}

TKrYearHistories TKrYearClosingRepository::GetHistory(qint32 AYearId)
{
    // The result is not used: the call makes an unknown year an error, where the query alone would
    // return an empty list.
    LoadYear(AYearId);
    TKrYearHistories list;
    // Newest first; the id settles the order of entries with the same time stamp.
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_rok_historia WHERE id_kr_rok = :rok ORDER BY data DESC, id DESC"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrYearHistory h;
        h.Id = row.Int("id");
        h.YearId = row.Int("id_kr_rok");
        h.Action = KrYearHistoryActionFromDb(row.Int("akcja"));
        h.Reason = row.Text("powod");
        h.UserName = row.Text("uzytkownik");
        h.ChangedAt = row.DateTime("data");
        TKrYearHistoryArrayHelper::Add(list, h);
    }
    return list;
}

// Works out the tax already moved off the tax account by the registered transfer documents.
// Credits count as plus and debits as minus: a credit of 190.00 and a debit of 10.00 give 180.00.
// StatusOf needs this because the transfer empties the account, and its balance no longer shows
// the tax.
Currency TKrYearClosingRepository::TransferredIncomeTax(qint32 AYearId, const TKrClosingSettings& ASettings)
{
    Currency sum;
    for (const qint32 id : StepDocumentIds(AYearId, kcsTaxTransfer)) {
        TKrDocument d;
        // A link whose document cannot be found adds nothing to the sum.
        if (!FJournals->FindDocument(id, d))
            continue;
        for (const TKrEntry& e : d.Entries)
            if (AccountIsUnder(e.AccountNumber, ASettings.IncomeTaxAccount))
                sum += e.Side == ksCredit ? e.Amount : -e.Amount;
    }
    return sum;
}

// Counts documents of one source and the different periods they fall in, so twelve documents in
// one month show as 12 and 1, but one in each month as 12 and 12. An aggregate without grouping
// returns one row even for no documents, so Eof need not be tested.
void TKrYearClosingRepository::CountSourceDocuments(qint32 AYearId, TKrSourceKind ASource, int& ACount, int& APeriods)
{
    auto q = NewQuery(QStringLiteral("SELECT COUNT(*) AS liczba, COUNT(DISTINCT id_kr_okres) AS okresy FROM kr_dokument "
                                     "WHERE id_kr_rok = :rok AND zrodlo = :zrodlo"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("zrodlo"), KrSourceKindToDb(ASource));
    q->Open();
    ACount = row.Int("liczba");
    APeriods = row.Int("okresy");
}

// Builds an information text and decides nothing: the valuation step is done when the user
// confirms it.
QString TKrYearClosingRepository::FxValuationInfo(const TKrYear& AYear)
{
    // The valuation table may be absent from the database, and the query below would then fail.
    if (!TableExists(*FConnection, QStringLiteral("kr_wycena")))
        return QStringLiteral("Wycena walut w module rozrachunków niedostępna - potwierdź wycenę wykonaną poza programem.");
    auto q = NewQuery(QStringLiteral("SELECT id_kr_dokument FROM kr_wycena WHERE id_kr_rok = :rok ORDER BY id"));
    SetParamInt(*q, QStringLiteral("rok"), AYear.Id);
    q->Open();
    if (q->Eof())
        return QStringLiteral("Brak wyceny walut na dzień bilansowy - potwierdź, jeżeli firma nie ma rozrachunków ani rachunków w walutach.");
    // A valuation may be stored without a document. An id of 0, or one whose document is not
    // found, falls through to the last text. The query is ordered by id and read once, so the
    // first valuation of the year is the one reported.
    const qint32 documentId = q->Fields(0).AsInteger();
    TKrDocument d;
    if (documentId != 0 && FJournals->FindDocument(documentId, d))
        return Format(QStringLiteral("Wycena walut - dokument %s (%s)."), d.Number, KrDocumentStateCaption(d.State));
    return QStringLiteral("Wycena walut zapisana bez różnic kursowych.");
}

// The next year is the one that contains the day after this year ends, so a year ending on 31
// December leads to the one containing 1 January, and years of other lengths work as well. DateOf
// drops the time before the day is added. False means that no such year has been set up.
bool TKrYearClosingRepository::FindNextYear(qint32 AYearId, TKrYear& ANext)
{
    const TKrYear year = LoadYear(AYearId);
    return Core().FindYearForDate(year.CompanyId, DateOf(year.DateTo) + 1, ANext);
}

// ---- Status ----

TKrClosingStatus TKrYearClosingRepository::GetStatus(qint32 AYearId) { return StatusOf(AYearId, YearTurnovers(AYearId)); }

// Takes the turnovers as an argument, so a caller that has already loaded them need not do so
// again. The steps are computed anew on each call; from kr_zamkniecie_krok come just the
// confirmations.
TKrClosingStatus TKrYearClosingRepository::StatusOf(qint32 AYearId, const TKrTurnovers& turnovers)
{
    TKrClosingStatus status;
    status.Year = LoadYear(AYearId);
    const TKrYear& year = status.Year;
    const TKrClosingSettings settings = GetSettings(year.CompanyId);

    int months = 0, closedMonths = 0, buffer = 0;
    for (const TKrPeriodInfo& p : FJournals->GetPeriodInfos(AYearId)) {
        // Periods that are not months are left out of the month count, but documents in their
        // buffer still hold up the closing.
        if (p.Period.IsMonth()) {
            ++months;
            if (p.Period.Closed)
                ++closedMonths;
        }
        buffer += p.BufferCount;
    }

    const Currency R = ResultAccountsBalance(turnovers, settings);
    const Currency T = BalanceUnder(turnovers, settings.IncomeTaxAccount);
    const Currency X = TransferredIncomeTax(AYearId, settings);
    const Currency W = BalanceUnder(turnovers, settings.ResultAccount);
    // Stays the same while the closing moves amounts between accounts, with debit balances as
    // plus. Revenue of 1000 and costs of 600 give R = -400 and a gross result of 0 - 0 + 400 =
    // 400. After the result transfer R is 0 and W is -400, again 400. After a tax transfer of 76,
    // X is 76 and W is -324, and 76 + 324 is still 400.
    status.GrossResult = X - W - R;
    // What is still on the tax account plus what was moved off it: 76 + 0 before the transfer and
    // 0 + 76 after it.
    status.IncomeTax = T + X;
    const Currency zero;

    for (int i = 0; i < KrClosingStepCount; ++i) {
        // The index is cast to the step, so the enum values must run from 0 without gaps. Their
        // order matters too, because kcsTaxTransfer looks at the state of kcsIncomeTax, which must
        // already be in status.Steps.
        const auto step = static_cast<TKrClosingStep>(i);
        TKrClosingStepState s;
        // The confirmation is loaded for every step, though only some cases use it for done; the
        // others are judged by the ledger, so they become pending again when the ledger changes.
        const bool confirmed = LoadStepRow(AYearId, step, s);
        for (const qint32 id : StepDocumentIds(AYearId, step)) {
            ++s.DocumentCount;
            if (!s.DocumentNumbers.isEmpty())
                s.DocumentNumbers += QStringLiteral(", ");
            s.DocumentNumbers += FJournals->DocumentNumber(id);
        }
        bool done = false;
        int n = 0, p = 0;
        switch (step) {
        case kcsMonths:
            // Without the first condition a year that has no months would count as done, since 0
            // equals 0.
            done = months > 0 && closedMonths == months;
            s.Info = Format(QStringLiteral("Zamknięte miesiące: %d z %d."), closedMonths, months);
            break;
        case kcsBuffer:
            done = buffer == 0;
            s.Info = buffer == 0 ? QStringLiteral("Wszystkie dokumenty roku są zatwierdzone.")
                                 : Format(QStringLiteral("Dokumenty w buforze: %d - zatwierdź je albo usuń."), buffer);
            break;
        case kcsDepreciation:
            // The program cannot tell whether depreciation is complete, so the user's confirmation
            // decides. The counts of documents and periods are there to help with that decision
            // and do not change the state.
            done = confirmed;
            CountSourceDocuments(AYearId, kskDepreciation, n, p);
            s.Info = Format(QStringLiteral("Dokumenty amortyzacji w roku: %d (okresów: %d)."), n, p);
            break;
        case kcsAccruals:
            done = confirmed;
            CountSourceDocuments(AYearId, kskAccrual, n, p);
            s.Info = Format(QStringLiteral("Dokumenty rozliczeń międzyokresowych w roku: %d (okresów: %d)."), n, p);
            break;
        case kcsFxValuation:
            done = confirmed;
            s.Info = FxValuationInfo(year);
            break;
        case kcsInventory:
            done = confirmed;
            CountSourceDocuments(AYearId, kskStock, n, p);
            s.Info = Format(QStringLiteral("Dokumenty magazynowe w roku: %d - potwierdź spis z natury i rozliczenie różnic."), n);
            break;
        case kcsCostSettlement:
            // Settling costs applies just when they are kept in both layouts. In other years the
            // step is marked as not applicable, and done stays false without effect.
            if (year.CostVariant != kcvBoth) {
                s.Status = kssNotApplicable;
                s.Info = QStringLiteral("Ewidencja kosztów: ") + KrCostVariantCaption(year.CostVariant) + u'.';
            } else {
                Currency S;
                // Takes cost accounts of group 4 without the settlement account, so that account's
                // own balance does not count as costs still to be settled.
                for (const TKrTurnover& t : turnovers)
                    if (AccountGroup(t.AccountNumber) == 4 && t.Kind == kakCost && !AccountIsUnder(t.AccountNumber, settings.CostSettlementAccount))
                        S += t.Balance();
                done = S == zero;
                s.Info = Format(QStringLiteral("Saldo kont zespołu 4 do rozliczenia na konto %s: %s."), settings.CostSettlementAccount,
                                FormatAmount(S));
            }
            break;
        case kcsResultTransfer:
            // Judged by the balance alone: a revenue of 50.00 posted after the transfer makes the
            // step pending again, and a year without revenue or costs needs no transfer.
            done = R == zero;
            s.Info = Format(QStringLiteral("Saldo kont przychodów i kosztów do przeksięgowania na konto %s: %s."), settings.ResultAccount,
                            FormatAmount(R));
            break;
        case kcsIncomeTax:
            done = confirmed;
            s.Info = Format(QStringLiteral("Podatek dochodowy zaksięgowany w roku (konto %s): %s."), settings.IncomeTaxAccount,
                            FormatAmount(status.IncomeTax));
            break;
        case kcsTaxTransfer:
            // A zero balance is not enough, because the tax account is also empty before any tax
            // is booked. The income tax step has to be finished first, even when the tax is zero.
            done = status.StepState(kcsIncomeTax).IsFinished() && T == zero;
            s.Info = Format(QStringLiteral("Saldo konta %s do przeksięgowania na konto %s: %s."), settings.IncomeTaxAccount,
                            settings.ResultAccount, FormatAmount(T));
            break;
        case kcsCloseYear:
            // Comes from the state of the year and not from a step row, so reopening the year
            // makes the step pending again.
            done = year.IsClosed();
            s.Info = Format(QStringLiteral("Rok obrotowy %s: %s. Wynik netto: %s."), year.DisplayName(), KrYearStateCaption(year.State).toLower(),
                            FormatAmount(status.NetResult()));
            break;
        }
        // Keeps the mark set in the cost settlement case, which would otherwise be overwritten
        // with pending.
        if (s.Status != kssNotApplicable)
            s.Status = done ? kssDone : kssPending;
        TKrClosingStepStateArrayHelper::Add(status.Steps, s);
    }

    TKrYear next;
    // Without a next year NextYearId and the opening balance count keep their initial values.
    if (FindNextYear(AYearId, next)) {
        status.NextYearId = next.Id;
        // The opening balance documents carry this year as their source but are booked in the next
        // one, so both are tested: a document with this source in some other year is not counted.
        for (const TKrDocument& d : FJournals->FindDocumentsBySource(year.CompanyId, kskOpeningBalance, year.Id))
            if (d.YearId == next.Id)
                ++status.OpeningBalanceCount;
    }
    return status;
}
