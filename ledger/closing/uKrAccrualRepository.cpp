/*
 * Stores accruals in kr_rmk with their schedule lines in kr_rmk_okres, and turns those lines into
 * journal documents on the connection of the journal repository it is given. Whether a line is
 * posted is not stored: LoadLines works it out on each read from the linked document. A month
 * reaches the journal either through PostPeriod or through the period posting, which takes sources
 * from GetMonthSources and comes back through LinkPostedMonth; both paths meet in the hash made by
 * MonthSource. The year-end long-term transfer and its reversal are tracked by one kr_rmk_podzial
 * row a year. PostPeriod, Delete and the long-term writers call LockCompany first inside their
 * transaction and only then read what they decide on.
 */
#include "ledger/closing/uKrAccrualRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QSet>

#include <algorithm>

namespace {

// Key shared by the migrations, the year usage check and the save handler. Registering and
// unregistering must use the same value.
const QString KrAccrualModule = QStringLiteral("VerbilRmk");

// Reached both from the module registration and from CreateSchema, so HasModule guards against
// adding version 1 twice.
bool RegisterKrAccrualMigrations()
{
    RegisterKrJournalMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(KrAccrualModule))
        m.AddProc(KrAccrualModule, 1, QStringLiteral("Księgi rachunkowe: rozliczenia międzyokresowe z harmonogramem, część długoterminowa"),
                  CreateKrAccrualTablesV1);
    return true;
}

QString KrAcrConflictText(const QString& AName)
{
    return Format(QStringLiteral("Rozliczenie „%s” zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."), AName);
}

// Shorter text for conflicts found inside a transaction, by Save's write step and by Delete. The
// longer one above is for the version check Save makes before it opens its transaction.
QString KrAcrShortConflictText(const QString& AName)
{
    return Format(QStringLiteral("Rozliczenie „%s” zmienił w międzyczasie inny użytkownik. Odśwież dane."), AName);
}

// One list feeds both the UPDATE and the INSERT in Save, and SetAccrualParams must bind a
// parameter for each name in it. A new column has to be added here, there and in ReadAccrual.
// id_firma is left out on purpose of the update: only the insert adds it, so an existing accrual
// stays with its company.
const QStringList& KrAcrColumns()
{
    static const QStringList columns = DbColumnList(QStringLiteral(
        "rodzaj, nazwa, konto_rmk, konto_dlugoterminowe, konto_wyniku, kwota, data_od, data_do, metoda, zrodlo, id_zrodla, "
        "numer_zrodla, data_zrodla, id_kontrahent, zasada_podatkowa, data_podatkowa"));
    return columns;
}

// Save takes this set before its transaction and again inside it; a difference means that a line
// was posted or released in between.
QSet<qint32> KrAcrPostedIds(const TKrAccrualLines& ALines)
{
    QSet<qint32> ids;
    for (const TKrAccrualLine& l : ALines)
        if (l.IsPosted())
            ids.insert(l.Id);
    return ids;
}

QString KrAcrJoin(const QStringList& AParts, const QString& ASeparator) { return AParts.join(ASeparator); }

} // namespace

// ---- Schema and registration ----

void CreateKrAccrualTablesV1(TDbConnection& C)
{
    // Column types are asked from the connection, so the same definition serves each database the
    // helpers support.
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    // Two decimals is the precision that Save rounds to before it checks the schedule, so the
    // checked figures are the stored ones.
    const QString amount = QStringLiteral("DECIMAL(18,2)");
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };
    const QString account = text(50);

    // Must come before kr_rmk_okres, whose foreign key refers to it. The checks allow a period of
    // one day, since data_do may equal data_od, but not a zero or negative amount. A further kind
    // beyond 0, 1 and 2 would need a migration that changes ck_kr_rmk_rodzaj.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_rmk"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("rodzaj"), small, true)
            + DbColumn(QStringLiteral("nazwa"), text(200), true) + DbColumn(QStringLiteral("konto_rmk"), account, true)
            + DbColumn(QStringLiteral("konto_dlugoterminowe"), account, false) + DbColumn(QStringLiteral("konto_wyniku"), account, true)
            + DbColumn(QStringLiteral("kwota"), amount, true) + DbColumn(QStringLiteral("data_od"), date, true)
            + DbColumn(QStringLiteral("data_do"), date, true) + DbColumn(QStringLiteral("metoda"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("zrodlo"), small, true, QStringLiteral("0")) + DbColumn(QStringLiteral("id_zrodla"), integer, false)
            + DbColumn(QStringLiteral("numer_zrodla"), text(100), false) + DbColumn(QStringLiteral("data_zrodla"), date, false)
            + DbColumn(QStringLiteral("id_kontrahent"), integer, false)
            + DbColumn(QStringLiteral("zasada_podatkowa"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("data_podatkowa"), date, false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_rmk_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT ck_kr_rmk_rodzaj CHECK (rodzaj IN (0, 1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_rmk_kwota CHECK (kwota > 0)"),
         QStringLiteral("CONSTRAINT ck_kr_rmk_okres CHECK (data_do >= data_od)")}));
    // Matches the query of GetAccruals, which selects by company and sorts by data_od.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rmk_firma ON kr_rmk (id_firma, data_od)"));

    // Schedule lines have no version of their own; they are guarded by the version of their
    // accrual. id_kr_dokument has no foreign key, so the number can outlive the document, and
    // readers must join kr_dokument to learn whether the link still counts. Amounts may be
    // negative but not zero.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_rmk_okres"),
        DbColumn(QStringLiteral("id_kr_rmk"), integer, true) + DbColumn(QStringLiteral("lp"), integer, true)
            + DbColumn(QStringLiteral("data"), date, true) + DbColumn(QStringLiteral("kwota"), amount, true)
            + DbColumn(QStringLiteral("id_kr_dokument"), integer, false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_rmk_okres_rmk FOREIGN KEY (id_kr_rmk) REFERENCES kr_rmk (id)"),
         QStringLiteral("CONSTRAINT ck_kr_rmk_okres_kwota CHECK (kwota <> 0)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rmk_okres_rmk ON kr_rmk_okres (id_kr_rmk)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_rmk_okres_dokument ON kr_rmk_okres (id_kr_dokument)"));

    // Holds the ids of a year's long-term transfer and of its reversal. The unique constraint on
    // id_kr_rok is why ReadTransfer can read a single row and why WriteTransferRow updates by
    // year. The two document ids have no foreign key and may point at documents that are gone.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_rmk_podzial"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("data_bilansowa"), date, true) + DbColumn(QStringLiteral("id_kr_dokument"), integer, false)
            + DbColumn(QStringLiteral("id_kr_dokument_odwrocenia"), integer, false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_rmk_podzial_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rmk_podzial_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_rmk_podzial_rok UNIQUE (id_kr_rok)")}));
}

// Answers the year usage check with a reason text, or an empty string when the year is not used
// here. The row itself counts, whether or not its documents are still alive, because
// fk_kr_rmk_podzial_rok ties the row to the year in either case.
QString KrAccrualYearUsage(TDbConnection& AConnection, qint32 AYearId)
{
    // The check is registered for the whole program, while a given database may not have this
    // module's tables yet; without this test the query would fail there.
    if (!TableExists(AConnection, QStringLiteral("kr_rmk_podzial")))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM kr_rmk_podzial WHERE id_kr_rok = :rok"));
    SetParamInt(q, QStringLiteral("rok"), AYearId);
    q.Open();
    return q.Fields(0).AsInteger() > 0 ? QStringLiteral("ma przeksięgowanie części długoterminowej rozliczeń międzyokresowych") : QString();
}

// Connects the module to the rest of the ledger: tables through the migrator, a veto on the use of
// years, and the handler that links schedule lines once a month's document is saved.
bool RegisterKrAccrualModule()
{
    RegisterKrAccrualMigrations();
    TKrRepository::RegisterYearUsageCheck(KrAccrualModule, KrAccrualYearUsage);
    // The handler works on the journal repository passed to it, not on a store kept from
    // registration, so its updates go through the connection that saved the document. The text
    // argument is not used.
    TKrJournalRepository::RegisterSaveHandler(KrAccrualModule, [](TKrJournalRepository& AJournals, const TKrDocument& ADocument,
                                                                   const QString&) { TKrAccrualRepository::LinkPostedMonth(AJournals, ADocument); });
    return true;
}

// Takes back the two callbacks only; the migrations stay registered in the global migrator.
void UnregisterKrAccrualModule()
{
    TKrRepository::UnregisterYearUsageCheck(KrAccrualModule);
    TKrJournalRepository::UnregisterSaveHandler(KrAccrualModule);
}

// ---- The store ----

TKrAccrualRepository::TKrAccrualRepository(TKrJournalRepository* AJournals) : FJournals(AJournals), FConnection(nullptr), FIsSqlServer(false)
{
    // Tested before the connection is taken from the pointer below. The repository is kept by
    // pointer and used by later calls, so it must outlive this store.
    if (!AJournals)
        throw EArgumentNilException(QStringLiteral("Rozliczenia międzyokresowe wymagają repozytorium dziennika."));
    // Sharing the journal's connection lets a document and the links of its schedule lines be
    // written in one transaction.
    FConnection = &AJournals->Connection();
    FIsSqlServer = IsSqlServer(*FConnection);
}

bool TKrAccrualRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kr_rmk")); }

// The journal's schema goes first because the queries here join its documents. The migrations are
// registered here as well, so the call works without RegisterKrAccrualModule. MigrateModule
// reports failure through a flag and a text, which become an exception here.
void TKrAccrualRepository::CreateSchema()
{
    FJournals->CreateSchema();
    RegisterKrAccrualMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrAccrualModule, error))
        throw EKrError(error);
}

std::unique_ptr<TDbQuery> TKrAccrualRepository::NewQuery(const QString& ASql) const { return Core().NewQuery(ASql); }

TDateTime TKrAccrualRepository::Now() const { return Core().CurrentTime(); }

// Maps the current record of a SELECT * on kr_rmk. Lines stays empty; GetAccruals and FindAccrual
// fill it from LoadLines. The business dates lose any time of day so that they compare by whole
// days, while CreatedAt keeps its time.
TKrAccrual TKrAccrualRepository::ReadAccrual(const TDbQuery& AQuery) const
{
    const TDbRow row(AQuery);
    TKrAccrual a;
    a.Id = row.Int("id");
    a.CompanyId = row.Int("id_firma");
    a.Kind = KrAccrualKindFromDb(row.Int("rodzaj"));
    a.Name = row.Text("nazwa");
    a.AccrualAccount = row.Text("konto_rmk");
    a.LongTermAccount = row.Text("konto_dlugoterminowe");
    a.CounterAccount = row.Text("konto_wyniku");
    a.Amount = KrFieldAsCurrency(row.Field("kwota"));
    a.DateFrom = DateOf(row.DateTime("data_od"));
    a.DateTo = DateOf(row.DateTime("data_do"));
    a.Method = KrAccrualMethodFromDb(row.Int("metoda"));
    a.SourceKind = KrSourceKindFromDb(row.Int("zrodlo"));
    a.SourceId = row.Int("id_zrodla");
    a.SourceNumber = row.Text("numer_zrodla");
    a.SourceDate = DateOf(row.DateTime("data_zrodla"));
    a.ContractorId = row.Int("id_kontrahent");
    a.TaxMode = KrAccrualTaxModeFromDb(row.Int("zasada_podatkowa"));
    a.TaxDate = DateOf(row.DateTime("data_podatkowa"));
    a.CreatedBy = row.Text("utworzyl");
    a.CreatedAt = row.DateTime("data_utworzenia");
    a.Version = row.Int("wersja");
    return a;
}

// Binds a parameter for each column of KrAcrColumns and nothing else. The company, the audit
// fields and the version are bound by Save, because the insert and the update differ in them.
void TKrAccrualRepository::SetAccrualParams(TDbQuery& Q, const TKrAccrual& A) const
{
    SetParamInt(Q, QStringLiteral("rodzaj"), KrAccrualKindToDb(A.Kind));
    SetParamText(Q, QStringLiteral("nazwa"), A.Name);
    SetParamText(Q, QStringLiteral("konto_rmk"), A.AccrualAccount);
    SetParamText(Q, QStringLiteral("konto_dlugoterminowe"), A.LongTermAccount);
    SetParamText(Q, QStringLiteral("konto_wyniku"), A.CounterAccount);
    SetParamCurrency(Q, QStringLiteral("kwota"), RoundAmount(A.Amount));
    SetParamDate(Q, QStringLiteral("data_od"), DateOf(A.DateFrom));
    SetParamDate(Q, QStringLiteral("data_do"), DateOf(A.DateTo));
    SetParamInt(Q, QStringLiteral("metoda"), KrAccrualMethodToDb(A.Method));
    SetParamInt(Q, QStringLiteral("zrodlo"), KrSourceKindToDb(A.SourceKind));
    SetParamInt(Q, QStringLiteral("id_zrodla"), A.SourceId, true);
    SetParamText(Q, QStringLiteral("numer_zrodla"), A.SourceNumber);
    SetParamDate(Q, QStringLiteral("data_zrodla"), DateOf(A.SourceDate));
    SetParamInt(Q, QStringLiteral("id_kontrahent"), A.ContractorId, true);
    SetParamInt(Q, QStringLiteral("zasada_podatkowa"), KrAccrualTaxModeToDb(A.TaxMode));
    SetParamDate(Q, QStringLiteral("data_podatkowa"), DateOf(A.TaxDate));
}

// Loads the lines of one accrual when AAccrualId is not 0, and then ignores ACompanyId; with 0 it
// loads the lines of the whole company. So LoadLines(0, 7) reads accrual 7 and LoadLines(3, 0)
// reads all of company 3. The result is grouped by accrual id, and an accrual without lines has no
// entry, which is why callers use value().
QHash<qint32, TKrAccrualLines> TKrAccrualRepository::LoadLines(qint32 ACompanyId, qint32 AAccrualId)
{
    // A document counts only while it exists and no storno points at it.
    auto q = NewQuery(QStringLiteral("SELECT o.id, o.id_kr_rmk, o.lp, o.data, o.kwota, d.id AS dokument, d.numer, d.stan, "
                                     "(SELECT COUNT(*) FROM kr_dokument s WHERE s.id_kr_dokument_korygowany = d.id) AS storna "
                                     "FROM kr_rmk_okres o JOIN kr_rmk r ON r.id = o.id_kr_rmk "
                                     "LEFT JOIN kr_dokument d ON d.id = o.id_kr_dokument WHERE ")
                      + (AAccrualId != 0 ? QStringLiteral("o.id_kr_rmk = :rmk") : QStringLiteral("r.id_firma = :firma"))
                      + QStringLiteral(" ORDER BY o.id_kr_rmk, o.data, o.lp, o.id"));
    // The row reads through the query, so one object made before Open serves each record of the
    // loop.
    const TDbRow row(*q);
    if (AAccrualId != 0)
        SetParamInt(*q, QStringLiteral("rmk"), AAccrualId);
    else
        SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    const int approved = KrDocumentStateToDb(kdsApproved);
    QHash<qint32, TKrAccrualLines> groups;
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrAccrualLine l;
        l.Id = row.Int("id");
        l.AccrualId = row.Int("id_kr_rmk");
        l.Lp = row.Int("lp");
        l.Date = DateOf(row.DateTime("data"));
        l.Amount = KrFieldAsCurrency(row.Field("kwota"));
        // The left join gives a null document when the linked one was deleted, and the count is
        // above 0 when it was reversed. Take a line linked to document 41 with storno 42 pointing
        // at 41: storna is 1, DocumentId is not filled, and the line is open for posting again
        // although its row still holds 41.
        if (!row.IsNull("dokument") && row.Int("storna") == 0) {
            l.DocumentId = row.Int("dokument");
            l.DocumentNumber = row.Text("numer");
            l.DocumentApproved = row.Int("stan") == approved;
        }
        // Appending keeps the order of the query, by date and then lp, within each accrual.
        // MonthSource depends on a steady order, since its lines go into a hash.
        groups[l.AccrualId].append(l);
    }
    return groups;
}

// Two queries serve the whole company, one for the accruals and one for their lines, instead of
// one more for each accrual. The filter runs in memory after the lines are attached, so it can
// look at them.
TKrAccruals TKrAccrualRepository::GetAccruals(qint32 ACompanyId, const TKrAccrualFilter& AFilter)
{
    TKrAccruals all;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_rmk WHERE id_firma = :firma ORDER BY data_od, id"));
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        all.append(ReadAccrual(*q));
    if (all.isEmpty())
        return all;
    const QHash<qint32, TKrAccrualLines> lines = LoadLines(ACompanyId, 0);
    TKrAccruals result;
    // Matching accruals are moved out, so the entries of the first list must not be used after
    // this loop.
    for (TKrAccrual& a : all) {
        a.Lines = lines.value(a.Id);
        if (AFilter.Matches(a))
            result.append(std::move(a));
    }
    return result;
}

// The output is reset first, so a false result leaves a blank accrual and not the caller's earlier
// data.
bool TKrAccrualRepository::FindAccrual(qint32 AId, TKrAccrual& AAccrual)
{
    AAccrual = TKrAccrual();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_rmk WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AAccrual = ReadAccrual(*q);
    // Closed before LoadLines opens its own query on the same connection.
    q->Close();
    AAccrual.Lines = LoadLines(0, AId).value(AId);
    return true;
}

// Throws where FindAccrual returns false, so Save and Delete can go on without testing for a
// missing accrual.
TKrAccrual TKrAccrualRepository::GetAccrual(qint32 AId)
{
    TKrAccrual a;
    if (!FindAccrual(AId, a))
        throw EKrError(Format(QStringLiteral("Nie znaleziono rozliczenia międzyokresowego (id %d)."), AId));
    return a;
}

// Works on a copy and assigns AAccrual only at the end, so a failed save leaves the caller's
// object as it was. The order matters: normalise, validate, compare with the stored state, settle
// the schedule, validate it, and only then write.
void TKrAccrualRepository::Save(TKrAccrual& AAccrual, const QString& AUser)
{
    RequireKrPermission(KrFunctionJournal, AAccrual.Id == 0 ? upAdd : upEdit);
    TKrAccrual a = AAccrual;
    a.Name = a.Name.trimmed();
    a.SourceNumber = a.SourceNumber.trimmed();
    a.AccrualAccount = NormalizeAccountNumber(a.AccrualAccount);
    a.LongTermAccount = NormalizeAccountNumber(a.LongTermAccount);
    a.CounterAccount = NormalizeAccountNumber(a.CounterAccount);
    // Stored with two decimals: the schedule is made and checked against the amount as it will be kept.
    a.Amount = RoundAmount(a.Amount);
    // Whole days are needed because the dates are compared with the stored ones below, and a
    // leftover time of day would look like a changed period.
    a.DateFrom = DateOf(a.DateFrom);
    a.DateTo = DateOf(a.DateTo);
    a.SourceDate = DateOf(a.SourceDate);
    // The tax date has a meaning only with kmtAtDate; for the other modes a date left over from an
    // earlier choice is cleared.
    a.TaxDate = a.TaxMode == kmtAtDate ? DateOf(a.TaxDate) : 0;
    const QString error = a.Validate();
    if (!error.isEmpty())
        throw EKrError(error);

    // Stays empty for a new accrual. It decides below whether the schedule may be generated, which
    // rows survive the delete, and which lines are only renumbered.
    QSet<qint32> posted;
    if (a.Id != 0) {
        const TKrAccrual stored = GetAccrual(a.Id);
        // The update does not write id_firma, so a different company would otherwise be dropped
        // without notice.
        if (stored.CompanyId != a.CompanyId)
            throw EKrError(QStringLiteral("Rozliczenie należy do innej firmy."));
        // Early check that gives the fuller message. The versioned update repeats it inside the
        // transaction, for a change made between this read and the write.
        if (stored.Version != a.Version)
            throw EKrConflictError(KrAcrConflictText(stored.Name));
        posted = KrAcrPostedIds(stored.Lines);
        if (!posted.isEmpty()) {
            // Once a line is posted, the fields that shaped its document are frozen. Name,
            // long-term account, source, contractor and tax settings may still change, and the
            // method may change only to manual. The amounts compare exactly because both have two
            // decimals.
            if (a.Kind != stored.Kind || a.AccrualAccount != stored.AccrualAccount || a.CounterAccount != stored.CounterAccount
                || a.Amount != stored.Amount || a.DateFrom != stored.DateFrom || a.DateTo != stored.DateTo
                || (a.Method != stored.Method && a.Method != kmmManual))
                throw EKrError(Format(QStringLiteral("Rozliczenie „%s” ma zaksięgowane pozycje harmonogramu - rodzaju, kont, kwoty ani okresu "
                                                     "nie można zmienić, a sposób rozliczenia - tylko na ręczny. Usuń dokumenty PK z "
                                                     "bufora albo wystornuj je."),
                                      stored.Name));
            // A manual schedule comes from the caller, so each posted line must be found in it
            // unchanged. Open lines may be moved, changed, added or dropped.
            if (a.Method == kmmManual) {
                for (const TKrAccrualLine& s : stored.Lines) {
                    if (!s.IsPosted())
                        continue;
                    // Lines are matched by id and not by position, so the caller may reorder them.
                    // A posted line of 100.00 that comes back with the same id but 90.00 counts as
                    // not kept.
                    const bool kept = std::any_of(a.Lines.begin(), a.Lines.end(), [&](const TKrAccrualLine& l) {
                        return l.Id == s.Id && DateOf(l.Date) == DateOf(s.Date) && RoundAmount(l.Amount) == s.Amount;
                    });
                    if (!kept)
                        throw EKrError(Format(QStringLiteral("Pozycja harmonogramu z dnia %s (dokument %s) jest zaksięgowana - nie można jej "
                                                             "zmienić ani usunąć."),
                                              DateToStr(s.Date), s.DocumentNumber));
                }
            } else {
                // With a calculated method the stored schedule stays whole and the lines sent by
                // the caller are ignored; generating it anew would lose the posted lines.
                a.Lines = stored.Lines;
            }
        }
    }
    // Only an accrual with nothing posted gets a fresh schedule, and only with a calculated
    // method; a manual one keeps the caller's lines.
    if (posted.isEmpty()) {
        if (a.Method != kmmManual)
            a.GenerateSchedule();
    }
    // Rounded before ValidateSchedule, so that it checks the amounts the table will hold and not
    // finer ones that would change on writing.
    for (TKrAccrualLine& l : a.Lines) {
        l.Date = DateOf(l.Date);
        l.Amount = RoundAmount(l.Amount);
    }
    // Numbers are given only now that the set of lines is final; both the inserts and the
    // renumbering below write these Lp values.
    TKrAccrualLineArrayHelper::Renumber(a.Lines);
    const QString scheduleError = a.ValidateSchedule();
    if (!scheduleError.isEmpty())
        throw EKrError(scheduleError);

    // The header, the removal of open lines and their new rows go in together, so a failure at any
    // step leaves the former schedule in place.
    Core().InTransaction([&] {
        const TDbAudit audit{AUser, Now()};
        if (a.Id != 0) {
            // Runs before the posted lines are read again. It writes the same kr_rmk row that
            // LockCompany touches, so on SQL Server a posting that takes that lock waits until
            // this transaction ends.
            auto q = NewQuery(DbVersionedUpdateSql(QStringLiteral("kr_rmk"),
                                                   KrAcrColumns() + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
            SetAccrualParams(*q, a);
            BindDbAudit(*q, audit);
            // The callback runs when no row has the expected version, which means that somebody
            // else saved or deleted the accrual; its exception rolls the transaction back.
            DbExecVersionedUpdate(*q, QStringLiteral("kr_rmk"), a.Id, a.Version,
                                  [&](const QString&) { throw EKrConflictError(KrAcrShortConflictText(a.Name)); });
            // A month posted by another workstation since the read above must not lose its lines.
            if (KrAcrPostedIds(LoadLines(0, a.Id).value(a.Id)) != posted)
                throw EKrConflictError(KrAcrShortConflictText(a.Name));
            // Open lines are deleted and inserted again instead of being compared one by one, so
            // their ids change with each save. Posted lines keep their rows and with them the link
            // to the document.
            QString sql = QStringLiteral("DELETE FROM kr_rmk_okres WHERE id_kr_rmk = :rmk");
            if (!posted.isEmpty()) {
                QStringList ids;
                for (const qint32 id : posted)
                    ids << QString::number(id);
                sql += QStringLiteral(" AND id NOT IN (") + ids.join(QStringLiteral(", ")) + u')';
            }
            auto d = NewQuery(sql);
            SetParamInt(*d, QStringLiteral("rmk"), a.Id);
            d->ExecSQL();
        } else {
            // A new accrual starts at version 1, and the returned id is needed by the line inserts
            // below.
            a.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_rmk"),
                                       QStringList{QStringLiteral("id_firma")} + KrAcrColumns()
                                           + QStringList{QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia"), QStringLiteral("wersja")},
                                       [&](TDbQuery& Q) {
                                           SetParamInt(Q, QStringLiteral("id_firma"), a.CompanyId);
                                           SetAccrualParams(Q, a);
                                           BindDbAudit(Q, audit, true);
                                           SetParamInt(Q, QStringLiteral("wersja"), 1);
                                       });
        }
        auto insert = NewQuery(DbInsertSql(*FConnection, QStringLiteral("kr_rmk_okres"), DbColumnList(QStringLiteral("id_kr_rmk, lp, data, kwota")),
                                           false));
        // Both statements are prepared once and run again for each line with new parameters.
        auto renumber = NewQuery(QStringLiteral("UPDATE kr_rmk_okres SET lp = :lp WHERE id = :id"));
        for (const TKrAccrualLine& l : a.Lines) {
            // The date and amount of a posted line were proved unchanged above, so only its number
            // is written. A line with an id that is not posted falls through and is inserted
            // again, because its old row has just been deleted.
            if (l.Id != 0 && posted.contains(l.Id)) {
                SetParamInt(*renumber, QStringLiteral("lp"), l.Lp);
                SetParamInt(*renumber, QStringLiteral("id"), l.Id);
                renumber->ExecSQL();
                continue;
            }
            // No document is written for a new row, so it starts as open.
            SetParamInt(*insert, QStringLiteral("id_kr_rmk"), a.Id);
            SetParamInt(*insert, QStringLiteral("lp"), l.Lp);
            SetParamDate(*insert, QStringLiteral("data"), l.Date);
            SetParamCurrency(*insert, QStringLiteral("kwota"), l.Amount);
            insert->ExecSQL();
        }
    });
    // Read back so that the caller gets the new id, the new version and the ids of the inserted
    // lines; a second save with the old version would end in a conflict.
    AAccrual = GetAccrual(a.Id);
}

void TKrAccrualRepository::Delete(qint32 AId, qint32 AVersion)
{
    RequireKrPermission(KrFunctionJournal, upDelete);
    // LockCompany needs the company, so this first read happens outside the lock. Only the second
    // read, under the lock, decides whether the deletion may go on.
    const qint32 companyId = GetAccrual(AId).CompanyId;
    // Read again under the write lock, so that a month posted meanwhile keeps its lines.
    Core().InTransaction([&] {
        LockCompany(companyId);
        const TKrAccrual stored = GetAccrual(AId);
        // Version 0 means that the caller does not ask for a conflict check.
        if (AVersion != 0 && AVersion != stored.Version)
            throw EKrConflictError(KrAcrShortConflictText(stored.Name));
        // One posted line is enough to refuse. A line whose document was deleted or reversed does
        // not count as posted and does not block.
        for (const TKrAccrualLine& l : stored.Lines)
            if (l.IsPosted())
                throw EKrError(Format(QStringLiteral("Rozliczenie „%s” ma zaksięgowane pozycje harmonogramu (dokument %s) - najpierw usuń "
                                                     "dokument z bufora albo go wystornuj."),
                                      stored.Name, l.DocumentNumber));
        // Lines go first, since their foreign key refers to the accrual.
        auto lines = NewQuery(QStringLiteral("DELETE FROM kr_rmk_okres WHERE id_kr_rmk = :id"));
        SetParamInt(*lines, QStringLiteral("id"), AId);
        lines->ExecSQL();
        auto row = NewQuery(QStringLiteral("DELETE FROM kr_rmk WHERE id = :id"));
        SetParamInt(*row, QStringLiteral("id"), AId);
        row->ExecSQL();
    });
}

// ---- Helpers of the postings ----

void TKrAccrualRepository::LockCompany(qint32 ACompanyId)
{
    // Does nothing on databases other than SQL Server. There, writing wersja back to itself takes
    // locks on the company's accruals that last until the transaction ends, without raising the
    // version, so open editors see no conflict. It must therefore be called inside a transaction,
    // and it locks nothing when the company has no accruals.
    if (!FIsSqlServer || ACompanyId == 0)
        return;
    auto q = NewQuery(QStringLiteral("UPDATE kr_rmk SET wersja = wersja WHERE id_firma = :firma"));
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    q->ExecSQL();
}

// Accounts belong to a year's plan, so the same number can have a different id in another year,
// and the right year must be passed. An empty number returns false without a query.
bool TKrAccrualRepository::FindAccount(qint32 AYearId, const QString& ANumber, TKrAccount& AAccount)
{
    AAccount = TKrAccount();
    const QString number = NormalizeAccountNumber(ANumber);
    if (number.isEmpty())
        return false;
    return Core().FindAccountByNumber(AYearId, number, AAccount);
}

TKrYear TKrAccrualRepository::GetYear(qint32 AYearId)
{
    TKrYear year;
    if (!Core().FindYear(AYearId, year))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    return year;
}

// The row is blanked first, so a caller that ignores the result, as CreateLongTermReversal does,
// sees no documents. The ids come back as stored and must pass DocumentAlive before they are
// trusted to exist.
bool TKrAccrualRepository::ReadTransfer(qint32 AYearId, TTransferRow& ARow)
{
    ARow = TTransferRow();
    auto q = NewQuery(QStringLiteral("SELECT id, id_kr_dokument, id_kr_dokument_odwrocenia FROM kr_rmk_podzial WHERE id_kr_rok = :rok"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    q->Open();
    if (q->Eof())
        return false;
    ARow.Id = row.Int("id");
    ARow.DocumentId = row.Int("id_kr_dokument");
    ARow.ReversalId = row.Int("id_kr_dokument_odwrocenia");
    return true;
}

// Applies to one document the rule that LoadLines applies to schedule lines: it must exist and
// have no storno. For example, document 50 with storno 51 gives false. AApproved is false for a
// document that is not alive, so a value from an earlier call cannot linger.
bool TKrAccrualRepository::DocumentAlive(qint32 ADocumentId, bool* AApproved)
{
    if (AApproved)
        *AApproved = false;
    if (ADocumentId == 0)
        return false;
    auto q = NewQuery(QStringLiteral("SELECT d.stan, (SELECT COUNT(*) FROM kr_dokument s WHERE s.id_kr_dokument_korygowany = d.id) AS storna "
                                     "FROM kr_dokument d WHERE d.id = :id"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("id"), ADocumentId);
    q->Open();
    if (q->Eof() || row.Int("storna") > 0)
        return false;
    if (AApproved)
        *AApproved = row.Int("stan") == KrDocumentStateToDb(kdsApproved);
    return true;
}

// ---- Month posting ----

int TKrAccrualRepository::PendingInPeriod(qint32 ACompanyId, qint32 APeriodId, Currency& AAmount)
{
    // Gives the count and total of open lines dated within the month, both end days included.
    // Amounts of cost and revenue accruals are added together without regard to sides. A missing
    // period, or one that is not a month, gives 0 and a zero amount instead of an error.
    AAmount = Currency();
    TKrPeriod period;
    if (!Core().FindPeriod(APeriodId, period) || !period.IsMonth())
        return 0;
    const TDateTime from = DateOf(period.DateFrom), to = DateOf(period.DateTo);
    int count = 0;
    for (const TKrAccrual& a : GetAccruals(ACompanyId, TKrAccrualFilter::All()))
        for (const TKrAccrualLine& l : a.Lines)
            if (!l.IsPosted() && l.Date >= from && l.Date <= to) {
                ++count;
                AAmount += l.Amount;
            }
    return count;
}

// Books each open line of the month in one PK document and links the lines to it. When nothing is
// open it returns a blank document and writes none, so callers should look at the id.
TKrDocument TKrAccrualRepository::PostPeriod(qint32 ACompanyId, qint32 APeriodId, const QString& AUser)
{
    RequireKrPermission(KrFunctionJournal, upAdd);
    TKrPeriod period;
    if (!Core().FindPeriod(APeriodId, period))
        throw EKrError(Format(QStringLiteral("Nie znaleziono okresu (id %d)."), APeriodId));
    if (!period.IsMonth())
        throw EKrError(QStringLiteral("Rozliczenia międzyokresowe księguje się w miesiącach roku obrotowego."));
    const TKrYear year = GetYear(period.YearId);
    // The period alone decides the year, so a period of another company would otherwise bring in
    // that company's chart of accounts.
    if (year.CompanyId != ACompanyId)
        throw EKrError(QStringLiteral("Okres należy do roku obrotowego innej firmy."));

    TKrDocument saved;
    // The lines are read under the write lock: a second workstation posting the same month waits and
    // then finds them booked.
    Core().InTransaction([&] {
        LockCompany(ACompanyId);
        TKrDocument d;
        InitKrDocument(d, ACompanyId, year.Id);
        d.Source = kskAccrual;
        // The period id is what CurrentMonthDocument later searches by to find this document.
        d.SourceId = period.Id;
        d.PostingDate = d.OperationDate = d.DocumentDate = DateOf(period.DateTo);
        d.DocumentKind = QStringLiteral("PK");
        d.DocumentNumber = QStringLiteral("RMK ") + period.Caption();
        d.Description = QStringLiteral("Rozliczenia międzyokresowe ") + period.Caption();
        const TDateTime from = DateOf(period.DateFrom), to = DateOf(period.DateTo);
        // Missing accounts are gathered over all accruals, so the user can add them in one go
        // instead of meeting them one at a time.
        QStringList problems;
        QList<qint32> taken;
        for (const TKrAccrual& a : GetAccruals(ACompanyId, TKrAccrualFilter::All())) {
            const bool revenue = KrAccrualKindIsRevenue(a.Kind);
            for (const TKrAccrualLine& l : a.Lines) {
                if (l.IsPosted() || l.Date < from || l.Date > to)
                    continue;
                // For a line that lacks both accounts only the counter account is reported, since
                // the first miss skips the rest.
                TKrAccount counter, accrual;
                if (!FindAccount(year.Id, a.CounterAccount, counter)) {
                    problems << Format(QStringLiteral("brak konta %s (%s) - „%s”"), a.CounterAccount,
                                       KrAccrualCounterAccountCaption(a.Kind).toLower(), a.Name);
                    continue;
                }
                if (!FindAccount(year.Id, a.AccrualAccount, accrual)) {
                    problems << Format(QStringLiteral("brak konta %s (konto rozliczenia) - „%s”"), a.AccrualAccount, a.Name);
                    continue;
                }
                // A cost line of 100.00 debits the counter account and credits the accrual account
                // with 100.00; a revenue line does the reverse. Each line adds both sides with the
                // same amount, so the document balances line by line.
                const TKrSide side = revenue ? ksCredit : ksDebit;
                d.AddEntry(side, counter.Id, l.Amount, a.Name.left(500));
                d.AddEntry(KrSideOpposite(side), accrual.Id, l.Amount, a.Name.left(500));
                taken.append(l.Id);
            }
        }
        // Any missing account stops the whole month; the exception leaves no partial document
        // behind.
        if (!problems.isEmpty())
            throw EKrError(Format(QStringLiteral("Nie można zaksięgować rozliczeń międzyokresowych %s - w planie kont roku %s: %s."),
                                  period.Caption(), year.DisplayName(), KrAcrJoin(problems, QStringLiteral("; "))));
        // Leaves only the lambda, so the transaction ends with no document and the method returns
        // the blank one.
        if (taken.isEmpty())
            return;
        // The period posting finds the month as booked from the same lines.
        d.SourceHash = MonthSource(period, GetAccruals(ACompanyId, TKrAccrualFilter::All()), -1).Hash;
        // The hash has to be set before this call: when the save handler is registered,
        // LinkPostedMonth compares it with the lines. The call also supplies the document id that
        // the links below need.
        FJournals->Save(d, AUser);
        // Links exactly the lines that went into the entries. If the save handler has linked them
        // already, the same id is written once more.
        auto q = NewQuery(QStringLiteral("UPDATE kr_rmk_okres SET id_kr_dokument = :dokument WHERE id = :id"));
        for (const qint32 id : taken) {
            SetParamInt(*q, QStringLiteral("dokument"), d.Id);
            SetParamInt(*q, QStringLiteral("id"), id);
            q->ExecSQL();
        }
        saved = d;
    });
    return saved;
}

// ---- The month as a source of the period posting ----

TKrSourceDocument TKrAccrualRepository::MonthSource(const TKrPeriod& APeriod, const TKrAccruals& AAccruals, qint32 ADocumentId)
{
    // Takes the month's lines that are open or already booked in ADocumentId, and leaves out those
    // booked elsewhere. With one line open, one in document 41 and one in 43, passing 41 gives the
    // first two and passing -1 gives only the open one. PostPeriod passes -1 because it hashes
    // before its document has an id.
    TKrSourceDocument d;
    d.Kind = kskAccrual;
    d.Id = APeriod.Id;
    d.DocumentKind = QStringLiteral("PK");
    d.Number = QStringLiteral("RMK ") + APeriod.Caption();
    d.IssueDate = d.OperationDate = d.PostingDate = DateOf(APeriod.DateTo);
    d.Description = QStringLiteral("Rozliczenia międzyokresowe ") + APeriod.Caption();
    const TDateTime from = DateOf(APeriod.DateFrom), to = DateOf(APeriod.DateTo);
    for (const TKrAccrual& a : AAccruals) {
        const bool revenue = KrAccrualKindIsRevenue(a.Kind);
        for (const TKrAccrualLine& l : a.Lines) {
            if (l.Date < from || l.Date > to || (l.IsPosted() && l.DocumentId != ADocumentId))
                continue;
            // Two lines a schedule line, the debit's account and the credit's, as the month's own posting writes them.
            for (const bool debit : {true, false}) {
                TKrSourceLine line;
                line.Description = a.Name.left(500);
                // For a cost, the debit line has true != false and takes the counter account, and
                // the credit line takes the accrual account. For revenue, the debit has true !=
                // true and takes the accrual account, and the credit takes the counter account.
                // This must agree with the sides chosen in PostPeriod.
                line.AccountNumber = debit != revenue ? a.CounterAccount : a.AccrualAccount;
                TKrNamedValueArrayHelper::Add(line.Values, {debit ? QStringLiteral("WN") : QStringLiteral("MA"), l.Amount});
                TKrNamedIdArrayHelper::SetId(line.Refs, QStringLiteral("RMK"), a.Id);
                d.Lines.append(line);
            }
        }
    }
    // Comes last, once the header and lines are complete. The period posting and LinkPostedMonth
    // can only agree if both build the document here, from lines in the same order.
    TKrSourceTools::UpdateHash(d);
    return d;
}

// Finds the newest accrual document of the period that is neither a storno nor reversed by one.
// The long-term documents have source id 0 and so do not match a period.
qint32 TKrAccrualRepository::CurrentMonthDocument(qint32 ACompanyId, qint32 APeriodId)
{
    auto q = NewQuery(QStringLiteral("SELECT MAX(d.id) FROM kr_dokument d WHERE d.id_firma = :firma AND d.zrodlo = :zrodlo "
                                     "AND d.id_zrodla = :okres AND d.id_kr_dokument_korygowany IS NULL AND NOT EXISTS "
                                     "(SELECT 1 FROM kr_dokument s WHERE s.id_kr_dokument_korygowany = d.id)"));
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("zrodlo"), KrSourceKindToDb(kskAccrual));
    SetParamInt(*q, QStringLiteral("okres"), APeriodId);
    q->Open();
    // MAX over no rows still returns one record, holding null, so the test is for null and not for
    // the end of the data.
    return q->Fields(0).IsNull() ? 0 : q->Fields(0).AsInteger();
}

// Offers the period posting one source document for each month that has something to book or is
// booked in its current document.
TKrSourceDocuments TKrAccrualRepository::GetMonthSources(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    const TDateTime from = DateOf(ADateFrom), to = DateOf(ADateTo);
    if (from > to || !SchemaExists())
        return result;
    TKrAccruals accruals;
    bool read = false;
    for (const TKrYear& year : Core().GetYears(ACompanyId)) {
        if (DateOf(year.DateTo) < from || DateOf(year.DateFrom) > to)
            continue;
        for (const TKrPeriod& p : Core().GetPeriods(year.Id)) {
            // A month belongs to the range by its last day, which is the posting date. A range
            // from 10 March to 20 April takes March, which ends on 31 March, but not April.
            if (!p.IsMonth() || DateOf(p.DateTo) < from || DateOf(p.DateTo) > to)
                continue;
            // Accruals are read once, at the first matching month, so a range without months costs
            // no such query. The flag is needed because an empty list is a valid answer too.
            if (!read) {
                accruals = GetAccruals(ACompanyId, TKrAccrualFilter::All());
                read = true;
                if (accruals.isEmpty())
                    return result;
            }
            // Passing the current document keeps its own lines in the source, so the hash can be
            // compared with the one saved in that document. Without it a posted month would look
            // empty.
            const TKrSourceDocument d = MonthSource(p, accruals, CurrentMonthDocument(ACompanyId, p.Id));
            if (!d.Lines.isEmpty())
                result.append(d);
        }
    }
    return result;
}

// Completes the period posting: after a month's document is saved, the lines it was built from are
// linked to it.
void TKrAccrualRepository::LinkPostedMonth(TKrJournalRepository& AJournals, const TKrDocument& ADocument)
{
    // Lets through only month documents prepared from a source. The long-term documents are saved
    // here with source id 0 and without setting a hash, and a storno must not take over the lines
    // of the document it corrects.
    if (ADocument.Source != kskAccrual || ADocument.SourceHash.isEmpty() || ADocument.CorrectedDocumentId != 0)
        return;
    TKrAccrualRepository store(&AJournals);
    TKrPeriod period;
    if (!store.SchemaExists() || !AJournals.Core().FindPeriod(ADocument.SourceId, period) || !period.IsMonth())
        return;
    const TKrAccruals accruals = store.GetAccruals(ADocument.CompanyId, TKrAccrualFilter::All());
    // The source is built again from the lines as they are now. Passing the document's own id
    // counts lines linked by an earlier save, so saving it again still matches. If a line was
    // changed, added or booked elsewhere since the plan was made, the hash differs and nothing is
    // linked.
    if (MonthSource(period, accruals, ADocument.Id).Hash != ADocument.SourceHash)
        throw EKrError(Format(QStringLiteral("Rozliczenia międzyokresowe %s zmieniły się od przygotowania dekretu - przygotuj plan "
                                             "ponownie."),
                              period.Caption()));
    const TDateTime from = DateOf(period.DateFrom), to = DateOf(period.DateTo);
    auto q = store.NewQuery(QStringLiteral("UPDATE kr_rmk_okres SET id_kr_dokument = :dokument WHERE id = :id"));
    // Only open lines need the link. Those of this document have it already, and those of another
    // document were not part of the hash.
    for (const TKrAccrual& a : accruals)
        for (const TKrAccrualLine& l : a.Lines)
            if (!l.IsPosted() && l.Date >= from && l.Date <= to) {
                SetParamInt(*q, QStringLiteral("dokument"), ADocument.Id);
                SetParamInt(*q, QStringLiteral("id"), l.Id);
                q->ExecSQL();
            }
}

// ---- Long-term part ----

TKrAccrualSplits TKrAccrualRepository::GetSplit(qint32 ACompanyId, TDateTime ABalanceDate)
{
    // Lists, for a balance date, what is still to be settled after it, split into short and long
    // term. Accruals with nothing left are skipped. One without a long-term account is still
    // listed, and CreateLongTermTransfer passes over it.
    TKrAccrualSplits splits;
    for (const TKrAccrual& a : GetAccruals(ACompanyId, TKrAccrualFilter::All())) {
        if (!KrAccrualKindHasLongTerm(a.Kind))
            continue;
        TKrAccrualSplit s;
        s.AccrualId = a.Id;
        s.Name = a.Name;
        s.Kind = a.Kind;
        s.AccrualAccount = a.AccrualAccount;
        s.LongTermAccount = a.LongTermAccount;
        s.Remaining = TKrAccrualLineArrayHelper::TotalAfter(a.Lines, ABalanceDate);
        if (s.Remaining.IsZero())
            continue;
        a.SplitAt(ABalanceDate, s.ShortTerm, s.LongTerm);
        TKrAccrualSplitArrayHelper::Add(splits, s);
    }
    return splits;
}

// Returns ids only of documents that are still alive. The result speaks for the transfer alone: if
// the transfer was reversed by a storno while its reversal document remains, it is false and
// AReversalId is still set.
bool TKrAccrualRepository::GetLongTermTransfer(qint32 AYearId, qint32& ADocumentId, qint32& AReversalId)
{
    ADocumentId = 0;
    AReversalId = 0;
    TTransferRow row;
    if (!ReadTransfer(AYearId, row))
        return false;
    ADocumentId = DocumentAlive(row.DocumentId) ? row.DocumentId : 0;
    AReversalId = DocumentAlive(row.ReversalId) ? row.ReversalId : 0;
    return ADocumentId != 0;
}

// Builds the opposite of the transfer on the first day of the next year, without saving it.
// Accounts are looked up again by number, because an account id is valid only in its own year's
// plan; the entries passed in must therefore carry account numbers.
TKrDocument TKrAccrualRepository::BuildReversal(const TKrDocument& ATransfer, qint32 ANextYearId, TDateTime AFirstDay)
{
    TKrDocument r;
    InitKrDocument(r, ATransfer.CompanyId, ANextYearId);
    r.Source = kskAccrual;
    r.SourceId = 0;
    r.PostingDate = r.OperationDate = r.DocumentDate = DateOf(AFirstDay);
    r.DocumentKind = QStringLiteral("PK");
    r.DocumentNumber = (QStringLiteral("Odwr. ") + ATransfer.DocumentNumber).left(100);
    r.Description = QStringLiteral("Odwrócenie przeksięgowania części długoterminowej rozliczeń międzyokresowych");
    QStringList missing;
    // A debit of 600.00 on the long-term account becomes a credit of 600.00 on the account with
    // the same number in the new year. An account used by several entries is reported once when it
    // is missing.
    for (const TKrEntry& e : ATransfer.Entries) {
        TKrAccount a;
        if (FindAccount(ANextYearId, e.AccountNumber, a))
            r.AddEntry(KrSideOpposite(e.Side), a.Id, e.Amount, e.Description);
        else if (!missing.contains(e.AccountNumber))
            missing << e.AccountNumber;
    }
    if (!missing.isEmpty())
        throw EKrError(Format(QStringLiteral("Brak kont %s w planie kont następnego roku - dodaj je i powtórz odwrócenie."),
                              missing.join(QStringLiteral(", "))));
    return r;
}

void TKrAccrualRepository::WriteTransferRow(const TKrYear& AYear, bool AExists, qint32 ADocumentId, qint32 AReversalId, const QString& AUser,
                                            bool AOnlyReversal)
{
    // Updates the year's row when it exists and inserts it otherwise. With AOnlyReversal the
    // statement does not name id_kr_dokument, so the 0 passed by CreateLongTermReversal cannot
    // clear the stored transfer.
    const TDbAudit audit{AUser, Now()};
    if (AExists) {
        auto q = NewQuery(AOnlyReversal ? QStringLiteral("UPDATE kr_rmk_podzial SET id_kr_dokument_odwrocenia = :odwrocenie, zmienil = :zmienil, "
                                                         "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id_kr_rok = :rok")
                                        : QStringLiteral("UPDATE kr_rmk_podzial SET id_kr_dokument = :dokument, id_kr_dokument_odwrocenia = :odwrocenie, "
                                                         "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                                                         "WHERE id_kr_rok = :rok"));
        SetParamInt(*q, QStringLiteral("dokument"), ADocumentId, true);
        SetParamInt(*q, QStringLiteral("odwrocenie"), AReversalId, true);
        BindDbAudit(*q, audit);
        SetParamInt(*q, QStringLiteral("rok"), AYear.Id);
        q->ExecSQL();
        return;
    }
    // The balance date is the year's last day, the same day the transfer is dated.
    DbInsertReturningId(*FConnection, QStringLiteral("kr_rmk_podzial"),
                        DbColumnList(QStringLiteral("id_firma, id_kr_rok, data_bilansowa, id_kr_dokument, id_kr_dokument_odwrocenia, utworzyl, "
                                                    "data_utworzenia, wersja")),
                        [&](TDbQuery& Q) {
                            SetParamInt(Q, QStringLiteral("id_firma"), AYear.CompanyId);
                            SetParamInt(Q, QStringLiteral("id_kr_rok"), AYear.Id);
                            SetParamDate(Q, QStringLiteral("data_bilansowa"), DateOf(AYear.DateTo));
                            SetParamInt(Q, QStringLiteral("id_kr_dokument"), ADocumentId, true);
                            SetParamInt(Q, QStringLiteral("id_kr_dokument_odwrocenia"), AReversalId, true);
                            BindDbAudit(Q, audit, true);
                            SetParamInt(Q, QStringLiteral("wersja"), 1);
                        });
}

// Makes or redoes the year's transfer and, where possible, its reversal. Both old documents are
// checked before anything is built, then the new pair is prepared, the old pair removed, the new
// one saved, and the row updated, all in one transaction. Returns a blank document when there is
// no long-term part to move.
TKrDocument TKrAccrualRepository::CreateLongTermTransfer(qint32 AYearId, const QString& AUser)
{
    RequireKrPermission(KrFunctionJournal, upAdd);
    // Redoing the transfer replaces its own buffer documents: that removal is the transfer's, under its right.
    const TCausedWriteScope transfer(GrantedRights(KrFunctionJournal, {upDelete}));
    const TKrYear year = GetYear(AYearId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - zmiany nie są możliwe."), year.DisplayName()));

    TKrDocument saved;
    Core().InTransaction([&] {
        LockCompany(year.CompanyId);
        TTransferRow row;
        const bool exists = ReadTransfer(AYearId, row);
        bool approved = false;
        // Set only for documents that are alive and not approved. One already reversed by a storno
        // is left in the journal with its storno, and only its id in the row is replaced.
        qint32 oldTransfer = 0, oldReversal = 0;
        if (DocumentAlive(row.DocumentId, &approved)) {
            if (approved)
                throw EKrError(Format(QStringLiteral("Przeksięgowanie części długoterminowej roku %s jest zatwierdzone (dokument %s) - aby je "
                                                     "powtórzyć, wystornuj dokument."),
                                      year.DisplayName(), FJournals->DocumentNumber(row.DocumentId)));
            oldTransfer = row.DocumentId;
        }
        // The reversal blocks the redo as well: left in place while approved, it would mirror
        // amounts of a transfer that no longer exists.
        if (DocumentAlive(row.ReversalId, &approved)) {
            if (approved)
                throw EKrError(Format(QStringLiteral("Odwrócenie przeksięgowania części długoterminowej roku %s jest zatwierdzone (dokument %s) - "
                                                     "aby powtórzyć przeksięgowanie, wystornuj je."),
                                      year.DisplayName(), FJournals->DocumentNumber(row.ReversalId)));
            oldReversal = row.ReversalId;
        }

        TKrDocument d;
        InitKrDocument(d, year.CompanyId, year.Id);
        d.Source = kskAccrual;
        d.SourceId = 0;
        d.PostingDate = d.OperationDate = d.DocumentDate = DateOf(year.DateTo);
        d.DocumentKind = QStringLiteral("PK");
        d.DocumentNumber = (QStringLiteral("RMK długoterm. ") + year.DisplayName()).left(100);
        d.Description = QStringLiteral("Przeksięgowanie części długoterminowej rozliczeń międzyokresowych na dzień bilansowy");
        QStringList problems;
        for (const TKrAccrualSplit& s : GetSplit(year.CompanyId, year.DateTo)) {
            // An accrual without a long-term account stays whole on its accrual account; this is
            // not reported as a problem.
            if (s.LongTerm.IsZero() || s.LongTermAccount.trimmed().isEmpty())
                continue;
            TKrAccount longTerm, accrual;
            // Both accounts are looked up before either is judged, so an accrual lacking both
            // gives two messages.
            const bool hasLongTerm = FindAccount(year.Id, s.LongTermAccount, longTerm);
            const bool hasAccrual = FindAccount(year.Id, s.AccrualAccount, accrual);
            if (!hasLongTerm)
                problems << Format(QStringLiteral("brak konta %s (część długoterminowa) - „%s”"), s.LongTermAccount, s.Name);
            if (!hasAccrual)
                problems << Format(QStringLiteral("brak konta %s (konto rozliczenia) - „%s”"), s.AccrualAccount, s.Name);
            if (!hasLongTerm || !hasAccrual)
                continue;
            // For a cost with 600.00 due in the long term, the long-term account is debited and
            // the accrual account credited with 600.00. For revenue the sides swap.
            const TKrSide side = KrAccrualKindIsRevenue(s.Kind) ? ksCredit : ksDebit;
            d.AddEntry(side, longTerm.Id, s.LongTerm, s.Name.left(500));
            d.AddEntry(KrSideOpposite(side), accrual.Id, s.LongTerm, s.Name.left(500));
        }
        if (!problems.isEmpty())
            throw EKrError(Format(QStringLiteral("Nie można przeksięgować części długoterminowej - w planie kont roku %s: %s."), year.DisplayName(),
                                  KrAcrJoin(problems, QStringLiteral("; "))));

        TKrDocument reversal;
        TKrYear next;
        // DateTo + 1 is the day after the year ends, so 31 December leads to 1 January. When there
        // is no next year yet, or it is closed, the transfer is saved alone and
        // CreateLongTermReversal can add the reversal later.
        if (!d.Entries.isEmpty() && Core().FindYearForDate(year.CompanyId, DateOf(year.DateTo) + 1, next) && !next.IsClosed()) {
            // The entries were added by account id, while BuildReversal looks accounts up by
            // number, so the numbers are filled in here.
            for (TKrEntry& e : d.Entries) {
                TKrAccount a;
                if (Core().FindAccount(e.AccountId, a))
                    e.AccountNumber = a.Number;
            }
            reversal = BuildReversal(d, next.Id, next.DateFrom);
        }

        // The old pair leaves the journal before the new pair is saved, so the transfer is not
        // counted twice.
        if (oldTransfer != 0)
            FJournals->Delete(oldTransfer, 0);
        if (oldReversal != 0)
            FJournals->Delete(oldReversal, 0);
        if (!d.Entries.isEmpty())
            FJournals->Save(d, AUser);
        if (!reversal.Entries.isEmpty())
            FJournals->Save(reversal, AUser);
        // Written even when no document was made: ids of 0 then replace those of the documents
        // just removed.
        WriteTransferRow(year, exists, d.Id, reversal.Id, AUser, false);
        if (d.Id != 0)
            saved = d;
    });
    return saved;
}

// Adds the reversal for a transfer that has no live one, for example because the next year did not
// exist when it was made. The transfer itself is not touched.
TKrDocument TKrAccrualRepository::CreateLongTermReversal(qint32 AYearId, const QString& AUser)
{
    RequireKrPermission(KrFunctionJournal, upAdd);
    const TKrYear year = GetYear(AYearId);
    TKrDocument saved;
    Core().InTransaction([&] {
        LockCompany(year.CompanyId);
        TTransferRow row;
        // The result is not needed: without a row the ids stay blank and the next test reports the
        // missing transfer.
        ReadTransfer(AYearId, row);
        if (!DocumentAlive(row.DocumentId))
            throw EKrError(Format(QStringLiteral("Brak przeksięgowania części długoterminowej roku %s - najpierw je utwórz."), year.DisplayName()));
        // A second live reversal would take the amount back twice, so the first must be deleted or
        // reversed before another is made.
        if (DocumentAlive(row.ReversalId))
            throw EKrError(Format(QStringLiteral("Przeksięgowanie roku %s jest już odwrócone (dokument %s)."), year.DisplayName(),
                                  FJournals->DocumentNumber(row.ReversalId)));
        TKrYear next;
        if (!Core().FindYearForDate(year.CompanyId, DateOf(year.DateTo) + 1, next))
            throw EKrError(Format(QStringLiteral("Brak następnego roku obrotowego po roku %s - odwrócenie trafia do pierwszego dnia następnego roku."),
                                  year.DisplayName()));
        TKrDocument r = BuildReversal(FJournals->GetDocument(row.DocumentId), next.Id, next.DateFrom);
        FJournals->Save(r, AUser);
        // A live transfer was found through the row, so it is known to exist and can be updated
        // without asking again.
        WriteTransferRow(year, true, 0, r.Id, AUser, true);
        saved = r;
    });
    return saved;
}

// ---- Tax months ----

bool TKrAccrualRepository::FindAccountForDate(qint32 ACompanyId, TDateTime ADate, const QString& ANumber, TAccountCache& ACache,
                                              TKrAccount& AAccount)
{
    // Finds an account in the plan of the year that contains the date, using two caches: day to
    // year id, and year with number to account. The day key does not hold the company, so a cache
    // must serve only one company, as the local one in GetTaxMonths does.
    AAccount = TKrAccount();
    const auto day = static_cast<qint64>(DateOf(ADate));
    auto y = ACache.YearOfDay.constFind(day);
    if (y == ACache.YearOfDay.constEnd()) {
        TKrYear year;
        // A day outside any year is remembered as 0, so it is not searched for again with each
        // accrual.
        y = ACache.YearOfDay.insert(day, Core().FindYearForDate(ACompanyId, DateOf(ADate), year) ? year.Id : 0);
    }
    const qint32 yearId = y.value();
    if (yearId == 0)
        return false;
    // The year is part of the key, as in 7:640 for account 640 in year 7, because the same number
    // may have another tax category in another year.
    const QString key = QString::number(yearId) + u':' + NormalizeAccountNumber(ANumber);
    const auto found = ACache.Accounts.constFind(key);
    if (found != ACache.Accounts.constEnd()) {
        AAccount = found.value();
        return true;
    }
    // Only accounts that were found are cached; a missing number is looked up again next time.
    if (!FindAccount(yearId, ANumber, AAccount))
        return false;
    ACache.Accounts.insert(key, AAccount);
    return true;
}

// Gives, for each accrual and month, the amount booked and the amount that counts for tax. A row
// appears only when one of the two is not zero.
TKrAccrualTaxMonths TKrAccrualRepository::GetTaxMonths(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo, bool AApprovedOnly)
{
    TKrAccrualTaxMonths result;
    if (ADateFrom == 0 || ADateTo == 0 || DateOf(ADateTo) < DateOf(ADateFrom))
        return result;
    const TKrAccruals accruals = GetAccruals(ACompanyId, TKrAccrualFilter::All());
    if (accruals.isEmpty())
        return result;
    // Counting begins at the start of the first month, so lines dated earlier in that month than
    // ADateFrom are included too.
    const TDateTime start = KrAccrualMonthStart(ADateFrom);
    const int n = KrAccrualMonthCount(start, ADateTo);
    TAccountCache cache;
    for (const TKrAccrual& a : accruals) {
        TDateTime M = start;
        // The next month starts on the day after the current one ends, so month lengths and the
        // turn of the year need no special care.
        for (int i = 0; i < n; ++i, M = KrAccrualMonthEnd(M) + 1) {
            const TDateTime E = KrAccrualMonthEnd(M);
            Currency booked;
            // Open lines do not count as booked, and with AApprovedOnly neither do lines of
            // documents still in the buffer. The line's own date decides the month.
            for (const TKrAccrualLine& l : a.Lines)
                if (l.IsPosted() && (!AApprovedOnly || l.DocumentApproved) && l.Date >= M && l.Date <= E)
                    booked += l.Amount;
            // The amount by tax date does not depend on posting, so such a month is reported even
            // when nothing is booked in it.
            const Currency atDate = a.TaxMode == kmtAtDate ? a.TaxAmountInMonth(E) : Currency();
            if (booked.IsZero() && atDate.IsZero())
                continue;
            TKrAccrualTaxMonth m;
            m.Date = E;
            m.AccrualId = a.Id;
            m.Name = a.Name;
            m.Kind = a.Kind;
            m.IsRevenue = KrAccrualKindIsRevenue(a.Kind);
            m.BookAmount = booked;
            // Operating is the fallback, kept when the account is not found or names no income
            // source.
            m.IncomeSource = kisOperating;
            TKrAccount counter;
            // The account is taken from the year of the month's end, so a change of category
            // between years is followed. If it is not found, the booked amount stays out of the
            // tax figure.
            if (FindAccountForDate(ACompanyId, E, a.CounterAccount, cache, counter)) {
                // Only the category that fits the kind counts: taxable for revenue, deductible for
                // a cost. A cost of 100.00 on an account with another category gives BookAmount
                // 100.00 and leaves BookTaxAmount unset.
                if (counter.TaxCategory == (m.IsRevenue ? ktcTaxableRevenue : ktcDeductibleCost))
                    m.BookTaxAmount = booked;
                if (counter.IncomeSource != kisNone)
                    m.IncomeSource = counter.IncomeSource;
            }
            // With kmtBook tax follows the booking as far as the account's category allows, with
            // kmtAtDate it follows the tax date whatever was booked, and with kmtNone the row
            // shows the booked amount beside a tax amount of zero.
            switch (a.TaxMode) {
            case kmtBook: m.TaxAmount = m.BookTaxAmount; break;
            case kmtAtDate: m.TaxAmount = atDate; break;
            case kmtNone: m.TaxAmount = Currency(); break;
            }
            TKrAccrualTaxMonthArrayHelper::Add(result, m);
        }
    }
    return result;
}
