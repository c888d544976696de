/*
 * Stores journals, accounting documents with their postings, and period closings, and computes
 * turnovers, journal printouts and account cards from them. Public operations check the user's
 * rights and pass to unchecked workers; SaveDocument is the shared path for manual saves, drafts,
 * postings from source documents and storno. A document begins in the buffer, may be changed or
 * deleted there, and gets its permanent journal position in ApproveDocuments. While FDraftId is
 * set, the document and entry methods work on the draft tables instead. Journals and next numbers
 * may be kept in memory while the core repository keeps its reads. The tables must exist first,
 * through CreateSchema.
 */
#include "ledger/core/uKrJournalRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDraftSchema.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <array>
#include <mutex>
#include <cmath>

namespace {

// One name serves as the key of the migrations and of both usage checks, so
// UnregisterKrJournalModule removes exactly what RegisterKrJournalMigrations registered. Databases
// record their migration state per module, so changing this text would make the steps look as if
// they had not been run.
const QString KrJournalModule = QStringLiteral("VerbilDziennik");
// The document type under which edit locks stand in dokument_blokada. CheckEditLock, IsEdited and
// EditedDocumentIds filter by it, because document ids of other types can have the same value.
const QString KrJournalLockType = QStringLiteral("DOKUMENT_KSIEGOWY");

// The list lives inside the function, so it is built at the first call and can be used by
// registration that runs during program start, whatever the order of static initialisation. It
// belongs to the process and not to one repository: a check registered once applies to every
// instance.
QList<TKrJournalRepository::TCheckItem>& KrJDocumentCheckList()
{
    static QList<TKrJournalRepository::TCheckItem> list;
    return list;
}

// Handlers that ApproveDocuments calls for each approved document. Held like the list of checks,
// and shared by all repositories in the process.
QList<TKrJournalRepository::THandlerItem>& KrJApproveHandlerList()
{
    static QList<TKrJournalRepository::THandlerItem> list;
    return list;
}

// Handlers that SaveDocument calls after it has written a document and its entries. Storing a
// draft does not reach them, since StoreDraft does not go through SaveDocument.
QList<TKrJournalRepository::THandlerItem>& KrJSaveHandlerList()
{
    static QList<TKrJournalRepository::THandlerItem> list;
    return list;
}

// Reads a date column without its time of day. Dates are compared for equality and sorted in this
// code, so a stray time would split one day into two values.
TDateTime KrJDay(const TDbQuery& AQuery, const QString& AName) { return DateOf(AQuery.FieldByName(AName).AsDateTime()); }

// The caller works out the answer first, often from more than one right; ARight only chooses the
// wording of the message. It throws instead of returning a result, so a caller cannot go on by
// forgetting to test one.
void KrJRequireRight(bool AAllowed, TUserPermission ARight)
{
    if (!AAllowed)
        throw EKrError(NoPermissionMessage(ARight));
}

QString KrJYearNotFound(qint32 AId) { return Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AId); }
QString KrJPeriodNotFound(qint32 AId) { return Format(QStringLiteral("Nie znaleziono okresu (id %d)."), AId); }
QString KrJJournalNotFound(qint32 AId) { return Format(QStringLiteral("Nie znaleziono dziennika (id %d)."), AId); }

// Shared by SaveDocument and DeleteDocument, which both refuse an approved document. The message
// gives the journal position and sends the user to a storno, the one way this repository offers to
// undo an approved document.
QString KrJPermanenceText(const QString& ALabel, int ALp)
{
    return Format(QStringLiteral("Dokument %s jest zatwierdzony (pozycja dziennika %d) - zapis w księgach jest trwały (art. 23 "
                                 "ustawy o rachunkowości). Błąd popraw dokumentem korygującym (storno)."),
                  ALabel, ALp);
}

// Runs a query with one integer parameter and returns its first field. No row and NULL both give
// 0, which MaxAccountLevel needs: MAX over a year without accounts is NULL, while COUNT always
// yields a number.
qint64 KrJCount(TKrRepository& ACore, const QString& ASql, const QString& AParam, qint32 AValue)
{
    auto q = ACore.NewQuery(ASql);
    SetParamInt(*q, AParam, AValue);
    q->Open();
    return q->Eof() || q->Fields(0).IsNull() ? 0 : q->Fields(0).AsInt64();
}

} // namespace

// ---- Schema and registration ----

void CreateKrJournalTablesV1(TDbConnection& C)
{
    // The tables are created in the order of their foreign keys: journals, then documents, then
    // entries and the period history. The company, year, period and account tables they refer to
    // belong to the core schema and must be there before this step runs.
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    // Amounts keep two decimal places and rates eight. Sums read back are rounded by RoundAmount,
    // since a database may add decimals in floating point.
    const QString amount = QStringLiteral("DECIMAL(18,2)");
    const QString rate = QStringLiteral("DECIMAL(18,8)");
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };

    // A journal code is unique within a company, not over the whole database. The author, time and
    // version columns that SaveJournalUnchecked writes are not in this list, so DbCreateTable has
    // to supply them; the same holds for kr_dokument.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kr_dziennik"),
                            DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("kod"), text(10), true)
                                + DbColumn(QStringLiteral("nazwa"), text(100), true) + DbColumn(QStringLiteral("rodzaj"), small, true)
                                + DbColumn(QStringLiteral("wzor_numeru"), text(50), false)
                                + DbColumn(QStringLiteral("aktywny"), small, true, QStringLiteral("1")),
                            true,
                            {QStringLiteral("CONSTRAINT fk_kr_dziennik_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT uq_kr_dziennik_kod UNIQUE (id_firma, kod)"),
                             QStringLiteral("CONSTRAINT ck_kr_dziennik_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)"),
                             QStringLiteral("CONSTRAINT ck_kr_dziennik_aktywny CHECK (aktywny IN (0, 1))")}));

    // Two constraints shape the rest of the code. The number is unique within a year and a
    // journal, so every journal starts a new series each year. State and journal position must
    // change together: state 1 demands an empty position and state 2 a filled one, so approval has
    // to set both in a single UPDATE.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_dokument"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("id_kr_okres"), integer, true) + DbColumn(QStringLiteral("id_kr_dziennik"), integer, true)
            + DbColumn(QStringLiteral("numer_w_dzienniku"), integer, true) + DbColumn(QStringLiteral("numer"), text(60), false)
            + DbColumn(QStringLiteral("lp_dziennika"), integer, false) + DbColumn(QStringLiteral("rodzaj_dowodu"), text(10), false)
            + DbColumn(QStringLiteral("numer_dowodu"), text(100), false) + DbColumn(QStringLiteral("data_operacji"), date, false)
            + DbColumn(QStringLiteral("data_dowodu"), date, false) + DbColumn(QStringLiteral("data_ksiegowania"), date, true)
            + DbColumn(QStringLiteral("id_kontrahent"), integer, false) + DbColumn(QStringLiteral("opis"), text(500), false)
            + DbColumn(QStringLiteral("waluta"), text(3), false) + DbColumn(QStringLiteral("kurs"), rate, false)
            + DbColumn(QStringLiteral("zrodlo"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("id_zrodla"), integer, false) + DbColumn(QStringLiteral("skrot_zrodla"), text(100), false)
            + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("zatwierdzil"), text(100), false)
            + DbColumn(QStringLiteral("data_zatwierdzenia"), date, false)
            + DbColumn(QStringLiteral("id_kr_dokument_korygowany"), integer, false)
            + DbColumn(QStringLiteral("edytowany"), small, true, QStringLiteral("0")),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_dokument_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_dokument_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_dokument_okres FOREIGN KEY (id_kr_okres) REFERENCES kr_okres (id)"),
         QStringLiteral("CONSTRAINT fk_kr_dokument_dziennik FOREIGN KEY (id_kr_dziennik) REFERENCES kr_dziennik (id)"),
         QStringLiteral("CONSTRAINT fk_kr_dokument_korygowany FOREIGN KEY (id_kr_dokument_korygowany) REFERENCES kr_dokument (id)"),
         QStringLiteral("CONSTRAINT uq_kr_dokument_numer UNIQUE (id_kr_rok, id_kr_dziennik, numer_w_dzienniku)"),
         QStringLiteral("CONSTRAINT ck_kr_dokument_stan CHECK (stan IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_dokument_lp CHECK ((stan = 1 AND lp_dziennika IS NULL) OR "
                        "(stan = 2 AND lp_dziennika IS NOT NULL))"),
         QStringLiteral("CONSTRAINT ck_kr_dokument_edytowany CHECK (edytowany IN (0, 1))")}));
    // Journal positions are unique within a year; buffer documents have none.
    C.ExecSQL(QStringLiteral(
        "CREATE UNIQUE INDEX uq_kr_dokument_lp ON kr_dokument (id_kr_rok, lp_dziennika) WHERE lp_dziennika IS NOT NULL"));
    // Supports reading a year by period, as the turnovers and the printouts do when they join
    // documents to periods.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_dokument_rok_okres ON kr_dokument (id_kr_rok, id_kr_okres)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_dokument_stan ON kr_dokument (id_kr_rok, stan)"));
    // Answers the questions asked about one period and its state: the buffer count before closing
    // and the list of documents ApprovePeriod takes.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_dokument_okres ON kr_dokument (id_kr_okres, stan)"));
    // Its three columns are exactly the condition of FindDocumentsBySource.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_dokument_zrodlo ON kr_dokument (id_firma, zrodlo, id_zrodla)"));
    // Used whenever a document is asked for its correction: Storno looks for an earlier one, and
    // the check for a repeated opening balance leaves out documents that have one.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_dokument_korygowany ON kr_dokument (id_kr_dokument_korygowany)"));

    // Side 1 is debit and side 2 credit. An amount must not be zero but may be negative, because a
    // red storno writes the original amount with the opposite sign on the same side. The position
    // lp is unique in a document, so the old entries have to be deleted before the new ones are
    // inserted.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_zapis"),
        DbColumn(QStringLiteral("id_kr_dokument"), integer, true) + DbColumn(QStringLiteral("lp"), integer, true)
            + DbColumn(QStringLiteral("id_kr_konto"), integer, true) + DbColumn(QStringLiteral("strona"), small, true)
            + DbColumn(QStringLiteral("kwota"), amount, true) + DbColumn(QStringLiteral("waluta"), text(3), false)
            + DbColumn(QStringLiteral("kwota_waluta"), amount, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("kurs"), rate, false) + DbColumn(QStringLiteral("data_kursu"), date, false)
            + DbColumn(QStringLiteral("opis"), text(500), false) + DbColumn(QStringLiteral("id_kr_rozrachunek"), integer, false)
            + DbColumn(QStringLiteral("id_projekt"), integer, false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_zapis_dokument FOREIGN KEY (id_kr_dokument) REFERENCES kr_dokument (id)"),
         QStringLiteral("CONSTRAINT fk_kr_zapis_konto FOREIGN KEY (id_kr_konto) REFERENCES kr_konto (id)"),
         QStringLiteral("CONSTRAINT uq_kr_zapis_lp UNIQUE (id_kr_dokument, lp)"),
         QStringLiteral("CONSTRAINT ck_kr_zapis_strona CHECK (strona IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_zapis_kwota CHECK (kwota <> 0)")}));
    // Serves the account card, the test whether an account is in use and the search for postings
    // made directly on a dictionary account.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_zapis_konto ON kr_zapis (id_kr_konto)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_zapis_rozrachunek ON kr_zapis (id_kr_rozrachunek)"));

    // Holds one row for each closing or reopening of a period. The code here adds rows and reads
    // them but does not change them; a year with such rows counts as used even when it has no
    // documents.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("kr_okres_historia"),
                            DbColumn(QStringLiteral("id_kr_okres"), integer, true) + DbColumn(QStringLiteral("akcja"), small, true)
                                + DbColumn(QStringLiteral("powod"), text(500), false)
                                + DbColumn(QStringLiteral("uzytkownik"), text(100), false)
                                + DbColumn(QStringLiteral("data"), date, true),
                            false,
                            {QStringLiteral("CONSTRAINT fk_kr_okres_historia_okres FOREIGN KEY (id_kr_okres) REFERENCES kr_okres (id)"),
                             QStringLiteral("CONSTRAINT ck_kr_okres_historia_akcja CHECK (akcja IN (1, 2))")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_okres_historia_okres ON kr_okres_historia (id_kr_okres)"));
}

namespace {

void KrJAddDueDate(TDbConnection& C)
{
    // SQL Server takes ADD without the word COLUMN, so the word is left out for it. The new column
    // allows NULL, which lets the statement succeed on a table that already holds documents.
    C.ExecSQL(QStringLiteral("ALTER TABLE kr_dokument ADD ") + (IsSqlServer(C) ? QString() : QStringLiteral("COLUMN "))
              + QStringLiteral("termin ") + DbDateTimeType(C));
}

void KrJCreateDraftTables(TDbConnection& C)
{
    // This step has to follow the one that adds termin, because StoreDraft writes that column into
    // the draft too. The entries' draft table names the header's draft table as its parent and is
    // therefore created second. ReadDocumentHeader and ReadEntry read both kinds of table by the
    // same column names, so a column added later to one is needed in the other.
    TDocumentDraftSchema::CreateDraftTable(C, QStringLiteral("kr_dokument"), QStringLiteral("kr_dokument_rob"), QString());
    TDocumentDraftSchema::CreateDraftTable(C, QStringLiteral("kr_zapis"), QStringLiteral("kr_zapis_rob"),
                                           QStringLiteral("kr_dokument_rob"));
}

// The next number in a journal is read for every document added: found in the index, not by a walk
// over the year's documents.
void KrJIndexJournalNumbers(TDbConnection& C)
{
    // The year and the journal are fixed by equality and the number comes last, so the highest
    // number stands at the end of one index range and MAX can be taken from there.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_dokument_dziennik ON kr_dokument (id_kr_rok, id_kr_dziennik, numer_w_dzienniku)"));
}

// Answers the core repository's question whether an account is in use: a reason when it has
// entries, an empty text when it has none. Entries of buffer documents count as well as approved
// ones.
QString KrJAccountUsage(TDbConnection& C, qint32 AId)
{
    // The check may be asked in a database where the core tables exist and the journal's do not
    // yet. Without this test the query would fail there instead of saying that the account is
    // free.
    if (!TableExists(C, QStringLiteral("kr_zapis")))
        return {};
    TDbQuery q(C, QStringLiteral("SELECT COUNT(*) FROM kr_zapis WHERE id_kr_konto = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    return q.Fields(0).AsInt64() > 0 ? QStringLiteral("ma zapisy w dokumentach księgowych") : QString();
}

// Looks first for documents and then for period history. A year whose documents were all deleted
// still counts as used if one of its periods was once closed or reopened, so that this record is
// not lost.
QString KrJYearUsage(TDbConnection& C, qint32 AId)
{
    if (!TableExists(C, QStringLiteral("kr_dokument")))
        return {};
    TDbQuery q(C, QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_rok = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Fields(0).AsInt64() > 0)
        return QStringLiteral("ma dokumenty księgowe");
    TDbQuery h(C, QStringLiteral("SELECT COUNT(*) FROM kr_okres_historia h JOIN kr_okres o ON o.id = h.id_kr_okres "
                                 "WHERE o.id_kr_rok = :id"));
    SetParamInt(h, QStringLiteral("id"), AId);
    h.Open();
    return h.Fields(0).AsInt64() > 0 ? QStringLiteral("ma historię zamknięć i otwarć okresów") : QString();
}

} // namespace

// The core's migrations are registered first, since the journal tables refer to the core ones, and
// then those of the drafts. May be called many times: CreateSchema does so on every run.
bool RegisterKrJournalMigrations()
{
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    TDocumentDraftSchema::RegisterMigrations(m);
    // Guards the four steps against a second registration. The usage checks below stand outside
    // it, because UnregisterKrJournalModule takes them away while the migrations stay, and a later
    // call has to bring them back.
    if (!m.HasModule(KrJournalModule)) {
        m.AddProc(KrJournalModule, 1,
                  QString::fromUtf8("Księgi rachunkowe: dzienniki częściowe, dokumenty księgowe, zapisy, historia okresów"),
                  CreateKrJournalTablesV1);
        m.AddProc(KrJournalModule, 2, QString::fromUtf8("Księgi rachunkowe: termin płatności dokumentu księgowego"),
                  KrJAddDueDate);
        m.AddProc(KrJournalModule, 3, QString::fromUtf8("Księgi rachunkowe: tabele robocze edycji dokumentów księgowych"),
                  KrJCreateDraftTables);
        m.AddProc(KrJournalModule, 4, QString::fromUtf8("Księgi rachunkowe: indeks numerów w dziennikach"), KrJIndexJournalNumbers);
    }
    TKrRepository::RegisterAccountUsageCheck(KrJournalModule, KrJAccountUsage);
    TKrRepository::RegisterYearUsageCheck(KrJournalModule, KrJYearUsage);
    return true;
}

// Clears the usage checks and the three lists, including checks and handlers that other modules
// put there. RegisterKrJournalMigrations restores the usage checks alone, so those modules have to
// register again themselves.
void UnregisterKrJournalModule()
{
    TKrRepository::UnregisterAccountUsageCheck(KrJournalModule);
    TKrRepository::UnregisterYearUsageCheck(KrJournalModule);
    KrJDocumentCheckList().clear();
    KrJApproveHandlerList().clear();
    KrJSaveHandlerList().clear();
}

// Takes the core repository and its connection for use in later calls, so both must outlive this
// object. The connection is set in the body, after the null test, because asking a null core for
// it in the initialiser list would come before the test.
TKrJournalRepository::TKrJournalRepository(TKrRepository* ACore) : FCore(ACore), FConnection(nullptr)
{
    if (!ACore)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium dziennika wymaga repozytorium rdzenia ksiąg."));
    FConnection = &ACore->Connection();
}

// Asked anew at each call, so a change of rights takes effect at the next operation. A supplied
// FAccess replaces the signed-in user altogether; methods that need several rights store the
// result once to judge them from one answer.
TKrJournalAccess TKrJournalRepository::Access() const { return FAccess ? FAccess() : KrJournalAccessForSessionUser(); }

// The entries table stands for the whole schema. A true result says that the first step has run;
// it says nothing about the later ones.
bool TKrJournalRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kr_zapis")); }

// Brings an empty or older database up to date. Each part builds on the one before: core tables,
// registration of the steps, the draft module, then the journal.
void TKrJournalRepository::CreateSchema()
{
    FCore->CreateSchema();
    RegisterKrJournalMigrations();
    QString error;
    // The draft module goes before the journal, whose third step creates its draft tables through
    // TDocumentDraftSchema. A failure here throws, so the journal's steps are not started on a
    // half-built base.
    if (!TDbMigrator::Global().MigrateModule(*FConnection, QString::fromLatin1(TDocumentDraftSchema::MigrationModule), error))
        throw EKrError(error);
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrJournalModule, error))
        throw EKrError(error);
}

// A check gets the repository and the document and returns a reason to refuse it, or an empty
// text. CheckPostings runs it after its own tests, both when a document is saved and when it is
// approved, so it must hold for either moment.
void TKrJournalRepository::RegisterDocumentCheck(const QString& AName, TKrDocumentCheck ACheck)
{
    KrRegisterNamed(KrJDocumentCheckList(), AName, std::move(ACheck));
}

void TKrJournalRepository::UnregisterDocumentCheck(const QString& AName) { KrRemoveNamed(KrJDocumentCheckList(), AName); }

// Returns a copy of the list. CheckPostings walks that copy, so a check that registers or removes
// another one during the run does not disturb the loop; the change counts from the next document.
QList<TKrJournalRepository::TCheckItem> TKrJournalRepository::DocumentChecks() { return KrJDocumentCheckList(); }

// The handler runs inside the approval transaction, after the document's row has its state and
// position. An exception from it stops the whole batch, not just its own document.
void TKrJournalRepository::RegisterApproveHandler(const QString& AName, TKrDocumentHandler AHandler)
{
    KrRegisterNamed(KrJApproveHandlerList(), AName, std::move(AHandler));
}

void TKrJournalRepository::UnregisterApproveHandler(const QString& AName) { KrRemoveNamed(KrJApproveHandlerList(), AName); }

QList<TKrJournalRepository::THandlerItem> TKrJournalRepository::ApproveHandlers() { return KrJApproveHandlerList(); }

// The handler runs inside the save transaction, when the header and entries are already in the
// tables. The document it gets has its id, number and new version, but the ids of the freshly
// inserted entries are not filled in.
void TKrJournalRepository::RegisterSaveHandler(const QString& AName, TKrDocumentHandler AHandler)
{
    KrRegisterNamed(KrJSaveHandlerList(), AName, std::move(AHandler));
}

void TKrJournalRepository::UnregisterSaveHandler(const QString& AName) { KrRemoveNamed(KrJSaveHandlerList(), AName); }

QList<TKrJournalRepository::THandlerItem> TKrJournalRepository::SaveHandlers() { return KrJSaveHandlerList(); }

// Turns a missing year into an error with its id, so callers can use the result without testing
// it. RequirePeriod does the same for periods.
TKrYear TKrJournalRepository::RequireYear(qint32 AId)
{
    TKrYear year;
    if (!FCore->FindYear(AId, year))
        throw EKrError(KrJYearNotFound(AId));
    return year;
}

TKrPeriod TKrJournalRepository::RequirePeriod(qint32 AId)
{
    TKrPeriod period;
    if (!FCore->FindPeriod(AId, period))
        throw EKrError(KrJPeriodNotFound(AId));
    return period;
}

// ---- Journals ----

TKrJournal TKrJournalRepository::ReadJournal(const TDbQuery& Q) const
{
    // Reads by column name, so a query must select every journal column but may add others, as
    // GetJournalRows does with its count. An activity value other than 1 reads as inactive.
    const TDbRow QRow(Q);
    TKrJournal j;
    j.Id = QRow.Int("id");
    j.CompanyId = QRow.Int("id_firma");
    j.Code = QRow.Text("kod");
    j.Name = QRow.Text("nazwa");
    j.Kind = KrJournalKindFromDb(QRow.Int("rodzaj"));
    j.NumberPattern = QRow.Text("wzor_numeru");
    j.Active = QRow.Int("aktywny") == 1;
    j.Version = QRow.Int("wersja");
    return j;
}

// Sorted by kind and then by code. Lists for choosing a journal can leave out the inactive ones;
// without the flag they are included, which a screen for keeping journals needs.
TKrJournals TKrJournalRepository::GetJournals(qint32 ACompanyId, bool AActiveOnly)
{
    TKrJournals list;
    auto q = FCore->NewQuery(QStringLiteral("SELECT * FROM kr_dziennik WHERE id_firma = :id_firma")
                             + (AActiveOnly ? QStringLiteral(" AND aktywny = 1") : QString())
                             + QStringLiteral(" ORDER BY rodzaj, kod"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        list.append(ReadJournal(*q));
    return list;
}

// The count takes in documents of all years and both states, the same set that
// JournalDocumentCount tests before a deletion. A journal without documents still gives a row,
// with 0, because the count is a subquery and not a join.
TKrJournalRows TKrJournalRepository::GetJournalRows(qint32 ACompanyId)
{
    TKrJournalRows rows;
    auto q = FCore->NewQuery(QStringLiteral(
        "SELECT j.*, (SELECT COUNT(*) FROM kr_dokument d WHERE d.id_kr_dziennik = j.id) AS liczba_dokumentow "
        "FROM kr_dziennik j WHERE j.id_firma = :id_firma ORDER BY j.rodzaj, j.kod"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        rows.append({ReadJournal(*q), qRow.Int("liczba_dokumentow")});
    return rows;
}

// Returns the store of kept journals, or null when nothing may be kept: the core is not keeping
// its reads, or the repository is in draft mode. Callers then go to the database each time. The
// pointer leads to a member, so it should be fetched again in each method and not stored.
TKrJournalRepository::TKeptJournals* TKrJournalRepository::KeptJournals()
{
    if (!FCore->KeepsReads() || FDraftId != 0)
        return nullptr;
    // A changed generation means that what was kept belongs to an earlier period of keeping. If
    // the core moves from generation 4 to 5, the first call after that drops the journals, the
    // next numbers and the checked companies together.
    if (FKeptJournals.Generation != FCore->KeptReadsGeneration()) {
        FKeptJournals = TKeptJournals();
        FKeptJournals.Generation = FCore->KeptReadsGeneration();
    }
    return &FKeptJournals;
}

// Only journals that were found are kept. A miss is asked again next time, so a journal added in
// the meantime is seen. When nothing is found the output is an empty record, not what the caller
// had in it.
bool TKrJournalRepository::FindJournal(qint32 AId, TKrJournal& AJournal)
{
    TKeptJournals* kept = KeptJournals();
    if (kept && kept->ById.contains(AId)) {
        AJournal = kept->ById.value(AId);
        return true;
    }
    AJournal = TKrJournal();
    auto q = FCore->NewQuery(QStringLiteral("SELECT * FROM kr_dziennik WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AJournal = ReadJournal(*q);
    if (kept)
        kept->ById.insert(AId, AJournal);
    return true;
}

// The code is trimmed and put in capitals in the same way as SaveJournalUnchecked stores it, so "
// fk " finds FK. Inactive journals are found too, which keeps their codes taken. The key holds the
// company, because two companies may use the same code.
bool TKrJournalRepository::FindJournalByCode(qint32 ACompanyId, const QString& ACode, TKrJournal& AJournal)
{
    const QString code = ACode.trimmed().toUpper();
    TKeptJournals* kept = KeptJournals();
    if (kept && kept->ByCode.contains(qMakePair(ACompanyId, code))) {
        AJournal = kept->ByCode.value(qMakePair(ACompanyId, code));
        return true;
    }
    AJournal = TKrJournal();
    auto q = FCore->NewQuery(QStringLiteral("SELECT * FROM kr_dziennik WHERE id_firma = :id_firma AND kod = :kod"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(*q, QStringLiteral("kod"), code);
    q->Open();
    if (q->Eof())
        return false;
    AJournal = ReadJournal(*q);
    if (kept)
        kept->ByCode.insert(qMakePair(ACompanyId, code), AJournal);
    return true;
}

// Looks among active journals alone, and with several of one kind takes the one whose code sorts
// first: of S1 and S2 it gives S1. Marking S1 inactive moves the default to S2.
bool TKrJournalRepository::FindJournalByKind(qint32 ACompanyId, TKrJournalKind AKind, TKrJournal& AJournal)
{
    const auto key = qMakePair(ACompanyId, KrJournalKindToDb(AKind));
    TKeptJournals* kept = KeptJournals();
    if (kept && kept->ByKind.contains(key)) {
        AJournal = kept->ByKind.value(key);
        return true;
    }
    AJournal = TKrJournal();
    auto q = FCore->NewQuery(QStringLiteral(
        "SELECT * FROM kr_dziennik WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND aktywny = 1 ORDER BY kod"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("rodzaj"), KrJournalKindToDb(AKind));
    q->Open();
    if (q->Eof())
        return false;
    AJournal = ReadJournal(*q);
    if (kept)
        kept->ByKind.insert(key, AJournal);
    return true;
}

// Counts over all years and both states. A result above zero blocks deleting the journal and
// changing its kind.
int TKrJournalRepository::JournalDocumentCount(qint32 AJournalId)
{
    return static_cast<int>(
        KrJCount(*FCore, QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_dziennik = :id"), QStringLiteral("id"), AJournalId));
}

// Checks the right and leaves the work to SaveJournalUnchecked. The split exists because default
// journals may be created for a user who may add documents but not edit journals.
void TKrJournalRepository::SaveJournal(TKrJournal& AJournal, const QString& AUser)
{
    KrJRequireRight(Access().CanEditJournals(), upEdit);
    SaveJournalUnchecked(AJournal, AUser);
}

// Adds a journal when its id is 0 and updates it otherwise. It works on a copy and gives it back
// only after the write, so a refused or failed save leaves the caller's record as it was. The
// caller must have checked the rights.
void TKrJournalRepository::SaveJournalUnchecked(TKrJournal& AJournal, const QString& AUser)
{
    TKrJournal j = AJournal;
    // Codes are compared and searched in capitals without outer spaces, so they have to be stored
    // like that; otherwise FindJournalByCode would miss them and the same code could be entered
    // twice in different letter case.
    j.Code = j.Code.trimmed().toUpper();
    j.Name = j.Name.trimmed();
    j.NumberPattern = j.NumberPattern.trimmed();
    // An empty pattern is replaced before validation, so the stored row holds a real pattern and
    // document numbers can be built from it without a special case.
    if (j.NumberPattern.isEmpty())
        j.NumberPattern = KrDefaultNumberPattern;
    QString error = j.Validate();
    if (error.isEmpty())
        error = ValidateNumberPattern(j.NumberPattern);
    // Runs only when the earlier tests found nothing, so the first error is the one shown. The
    // code is already in capitals here: "fk-1" has become FK-1 and passes, while a code with Ł
    // fails, because that letter lies outside A to Z.
    if (error.isEmpty())
        for (const QChar c : j.Code)
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'_')) {
                error = QStringLiteral("Skrót dziennika może zawierać tylko cyfry, litery bez polskich znaków, „-” i „_”.");
                break;
            }
    if (!error.isEmpty())
        throw EKrError(error);
    FCore->RequireBooksCompany(j.CompanyId);
    TKrJournal same;
    // Comparing ids lets an existing journal be saved under its own code. For a new journal the id
    // is 0, so any journal found with that code is another one.
    if (FindJournalByCode(j.CompanyId, j.Code, same) && same.Id != j.Id)
        throw EKrError(Format(QStringLiteral("Dziennik o skrócie %s już jest w firmie."), j.Code));

    if (j.Id != 0) {
        TKrJournal stored;
        if (!FindJournal(j.Id, stored))
            throw EKrError(KrJJournalNotFound(j.Id));
        if (stored.CompanyId != j.CompanyId)
            throw EKrError(QStringLiteral("Dziennik należy do innej firmy."));
        // The caller's version is the one the user saw on the screen. If someone has saved since
        // then, the stored version is higher and the change is refused rather than written over
        // the other one.
        if (stored.Version != j.Version)
            throw EKrConflictError(Format(
                QStringLiteral("Dziennik %s zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."),
                stored.Code));
        // The kind decides the period for opening and closing journals, as SaveDocument asks
        // KrJournalKindPeriodNumber. Changing it under existing documents would leave them in
        // periods that no longer match their journal.
        if (stored.Kind != j.Kind && JournalDocumentCount(j.Id) > 0)
            throw EKrError(Format(QStringLiteral("Dziennik %s ma dokumenty - nie można zmienić jego rodzaju."), stored.Code));
        auto q = FCore->NewQuery(QStringLiteral(
            "UPDATE kr_dziennik SET kod = :kod, nazwa = :nazwa, rodzaj = :rodzaj, wzor_numeru = :wzor_numeru, aktywny = :aktywny, "
            "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
        SetParamText(*q, QStringLiteral("kod"), j.Code);
        SetParamText(*q, QStringLiteral("nazwa"), j.Name);
        SetParamInt(*q, QStringLiteral("rodzaj"), KrJournalKindToDb(j.Kind));
        SetParamText(*q, QStringLiteral("wzor_numeru"), j.NumberPattern);
        SetParamInt(*q, QStringLiteral("aktywny"), KrBoolToInt(j.Active));
        SetParamText(*q, QStringLiteral("zmienil"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), FCore->CurrentTime());
        // The version is tested again by the statement itself, which covers a change made between
        // the read above and this write. The id and the version are given to the helper; no line
        // above binds them.
        DbExecVersionedUpdate(*q, QStringLiteral("kr_dziennik"), j.Id, j.Version, [&](const QString&) {
            throw EKrConflictError(Format(QStringLiteral("Dziennik %s zmienił w międzyczasie inny użytkownik."), stored.Code));
        });
        // Matches the increase in the UPDATE, so the caller can save the same record again without
        // reading it first.
        j.Version += 1;
        AJournal = j;
        return;
    }
    auto q = FCore->NewQuery(FCore->InsertStatement(
        QStringLiteral("kr_dziennik"),
        QStringLiteral("id_firma, kod, nazwa, rodzaj, wzor_numeru, aktywny, utworzyl, data_utworzenia, wersja"),
        QStringLiteral(":id_firma, :kod, :nazwa, :rodzaj, :wzor_numeru, :aktywny, :utworzyl, :data_utworzenia, 1")));
    SetParamInt(*q, QStringLiteral("id_firma"), j.CompanyId);
    SetParamText(*q, QStringLiteral("kod"), j.Code);
    SetParamText(*q, QStringLiteral("nazwa"), j.Name);
    SetParamInt(*q, QStringLiteral("rodzaj"), KrJournalKindToDb(j.Kind));
    SetParamText(*q, QStringLiteral("wzor_numeru"), j.NumberPattern);
    SetParamInt(*q, QStringLiteral("aktywny"), KrBoolToInt(j.Active));
    SetParamText(*q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_utworzenia"), FCore->CurrentTime());
    // The id comes back from the insert and the version starts at 1, the value written in the
    // statement.
    j.Id = FCore->ExecuteInsert(*q);
    j.Version = 1;
    AJournal = j;
}

// Refuses when the journal has a document in any year, since documents refer to it and their
// numbers come from its series. The message points to marking it inactive, which keeps it for old
// documents and closes it to new ones.
void TKrJournalRepository::DeleteJournal(qint32 AId)
{
    KrJRequireRight(Access().CanEditJournals(), upEdit);
    TKrJournal journal;
    if (!FindJournal(AId, journal))
        throw EKrError(KrJJournalNotFound(AId));
    FCore->RequireBooksCompany(journal.CompanyId);
    if (JournalDocumentCount(AId) > 0)
        throw EKrError(Format(
            QStringLiteral("Dziennik %s ma dokumenty - nie można go usunąć (można go oznaczyć jako nieaktywny)."), journal.Code));
    auto q = FCore->NewQuery(QStringLiteral("DELETE FROM kr_dziennik WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
}

bool TKrJournalRepository::EnsureDefaultJournals(qint32 ACompanyId, const QString& AUser)
{
    // The standard journals serve both who adds documents and who keeps the journals.
    const TKrJournalAccess access = Access();
    KrJRequireRight(access.CanAddDocuments() || access.CanEditJournals(), upAdd);
    return EnsureDefaultJournalsUnchecked(ACompanyId, AUser);
}

// Returns true only when it created journals. A company that has even one journal is left alone,
// so a standard journal deleted on purpose does not come back. SaveDocument calls it for documents
// that name no journal, whatever the user's right to the journals.
bool TKrJournalRepository::EnsureDefaultJournalsUnchecked(qint32 ACompanyId, const QString& AUser)
{
    // While reads are kept, a company found to have journals is remembered, so a posting run does
    // not count them again for each document.
    if (TKeptJournals* kept = KeptJournals(); kept && kept->Ensured.contains(ACompanyId))
        return false;
    FCore->RequireBooksCompany(ACompanyId);
    if (KrJCount(*FCore, QStringLiteral("SELECT COUNT(*) FROM kr_dziennik WHERE id_firma = :id_firma"), QStringLiteral("id_firma"),
                 ACompanyId)
        > 0) {
        if (TKeptJournals* kept = KeptJournals())
            kept->Ensured.insert(ACompanyId);
        return false;
    }
    FCore->InTransaction([&] {
        // Walks the kinds by their numeric values, so those between kjkPurchase and kjkClosing
        // must have no gaps. A kind added inside this range gets a default journal by itself; one
        // placed after kjkClosing does not. All are created in one transaction: a partial set
        // would count as present on the next call and not be completed.
        for (int k = static_cast<int>(kjkPurchase); k <= static_cast<int>(kjkClosing); ++k) {
            TKrJournal j;
            InitKrJournal(j, ACompanyId, static_cast<TKrJournalKind>(k));
            SaveJournalUnchecked(j, AUser);
        }
    });
    return true;
}

// ---- Documents ----

struct TKrJournalRepository::TChart {
    // Accounts of one fiscal year, looked up by id or number. ChartOf fills it with the whole
    // chart, PostingChart with just the accounts a document uses.
    TKrAccounts Accounts;
    // Both maps hold positions in Accounts, not the accounts themselves, so that list must not be
    // reordered or shortened once they are filled.
    QHash<qint32, int> ById;
    QHash<QString, int> ByNumber;
    QSet<qint32> Parents; // ids of accounts that some account names as its parent

    TChart() = default;
    explicit TChart(TKrAccounts AAccounts) : Accounts(std::move(AAccounts))
    {
        ById.reserve(Accounts.size());
        ByNumber.reserve(Accounts.size());
        for (int i = 0; i < Accounts.size(); ++i) {
            const TKrAccount& a = Accounts.at(i);
            ById.insert(a.Id, i);
            ByNumber.insert(a.Number, i);
            if (a.ParentId != 0)
                Parents.insert(a.ParentId);
        }
    }
    // Gives -1 for an unknown id. The default has to be written out, because 0 is a valid
    // position.
    int IndexOfId(qint32 AId) const { return ById.value(AId, -1); }
    // The text sought is normalised, while the keys are the numbers as stored. An unknown number
    // gives -1.
    int IndexOfNumber(const QString& ANumber) const { return ByNumber.value(NormalizeAccountNumber(ANumber), -1); }
    // Takes a position, which must be valid; CheckPostings deals with -1 before it asks. In a
    // chart made by PostingChart the answer is known just for accounts the document names.
    bool HasChildren(int AIndex) const { return Parents.contains(Accounts.at(AIndex).Id); }
};

namespace {

// Every header column a save, an update and a draft write bind; a query skips the names it lacks.
void KrJBindHeader(TDbQuery& Q, const TKrDocument& D)
{
    SetParamInt(Q, QStringLiteral("id_firma"), D.CompanyId);
    SetParamInt(Q, QStringLiteral("id_kr_rok"), D.YearId);
    // A zero id means "none" and is written as NULL, since a foreign key to row 0 would fail. A
    // draft may really lack its period or journal; SaveDocument has filled both by the time it
    // binds a document.
    SetParamIntOrNull(Q, QStringLiteral("id_kr_okres"), D.PeriodId);
    SetParamIntOrNull(Q, QStringLiteral("id_kr_dziennik"), D.JournalId);
    SetParamInt(Q, QStringLiteral("numer_w_dzienniku"), D.NumberInJournal);
    SetParamText(Q, QStringLiteral("numer"), D.Number);
    SetParamText(Q, QStringLiteral("rodzaj_dowodu"), D.DocumentKind);
    SetParamText(Q, QStringLiteral("numer_dowodu"), D.DocumentNumber);
    SetParamDate(Q, QStringLiteral("data_operacji"), D.OperationDate);
    SetParamDate(Q, QStringLiteral("data_dowodu"), D.DocumentDate);
    SetParamDate(Q, QStringLiteral("data_ksiegowania"), D.PostingDate);
    SetParamDate(Q, QStringLiteral("termin"), D.DueDate);
    SetParamIntOrNull(Q, QStringLiteral("id_kontrahent"), D.ContractorId);
    SetParamText(Q, QStringLiteral("opis"), D.Description);
    SetParamText(Q, QStringLiteral("waluta"), D.CurrencyCode);
    SetParamFloat(Q, QStringLiteral("kurs"), KrRoundRate(D.Rate), true);
    SetParamInt(Q, QStringLiteral("zrodlo"), KrSourceKindToDb(D.Source));
    SetParamIntOrNull(Q, QStringLiteral("id_zrodla"), D.SourceId);
    SetParamText(Q, QStringLiteral("skrot_zrodla"), D.SourceHash);
    // The state bound is the buffer whatever D.State says, so no save can approve a document. The
    // change to approved happens in ApproveDocuments, in a statement that also sets the journal
    // position.
    SetParamInt(Q, QStringLiteral("stan"), KrDocumentStateToDb(kdsBuffer));
    SetParamIntOrNull(Q, QStringLiteral("id_kr_dokument_korygowany"), D.CorrectedDocumentId);
    SetParamInt(Q, QStringLiteral("edytowany"), KrBoolToInt(D.Edited));
}

// Used when a document names neither a journal id nor a code. Opening and closing documents need
// their own journals, because these put them in their special periods; every other source falls
// back to the general journal.
TKrJournalKind KrJJournalKindOfSource(TKrSourceKind ASource)
{
    if (ASource == kskOpeningBalance)
        return kjkOpening;
    if (ASource == kskClosing)
        return kjkClosing;
    return kjkGeneral;
}

} // namespace

// Chooses the table by draft mode, so that ReadDocument and StoreDraft can share statements with
// live documents. TKrJDraftMode sets and clears FDraftId; a query built outside its scope goes to
// the live table.
QString TKrJournalRepository::DocTable() const
{
    return FDraftId != 0 ? QStringLiteral("kr_dokument_rob") : QStringLiteral("kr_dokument");
}

QString TKrJournalRepository::EntryTable() const
{
    return FDraftId != 0 ? QStringLiteral("kr_zapis_rob") : QStringLiteral("kr_zapis");
}

// Several drafts share one table, so a row must be matched by its draft as well as its id. For
// alias d the result is " AND d.id_dokument_roboczy = :roboczy", and the caller binds that
// parameter. Outside draft mode the text is empty and the binding has no effect.
QString TKrJournalRepository::DraftFilter(const QString& AAlias) const
{
    return FDraftId != 0 ? QStringLiteral(" AND ") + AAlias + QStringLiteral(".id_dokument_roboczy = :roboczy") : QString();
}

// Works for live and draft rows alike. Besides the table's own columns the query must supply
// kod_dziennika from a join. The entries are left empty; ReadDocument adds them.
TKrDocument TKrJournalRepository::ReadDocumentHeader(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrDocument d;
    d.Id = QRow.Int("id");
    d.CompanyId = QRow.Int("id_firma");
    d.YearId = QRow.Int("id_kr_rok");
    d.PeriodId = QRow.Int("id_kr_okres");
    d.JournalId = QRow.Int("id_kr_dziennik");
    d.JournalCode = QRow.Text("kod_dziennika");
    d.NumberInJournal = QRow.Int("numer_w_dzienniku");
    d.Number = QRow.Text("numer");
    d.JournalLp = QRow.Int("lp_dziennika");
    d.DocumentKind = QRow.Text("rodzaj_dowodu");
    d.DocumentNumber = QRow.Text("numer_dowodu");
    d.OperationDate = KrJDay(Q, QStringLiteral("data_operacji"));
    d.DocumentDate = KrJDay(Q, QStringLiteral("data_dowodu"));
    d.PostingDate = KrJDay(Q, QStringLiteral("data_ksiegowania"));
    d.DueDate = KrJDay(Q, QStringLiteral("termin"));
    d.ContractorId = QRow.Int("id_kontrahent");
    d.Description = QRow.Text("opis");
    d.CurrencyCode = QRow.Text("waluta");
    d.Rate = KrFieldAsRate(Q, QStringLiteral("kurs"));
    d.Source = KrSourceKindFromDb(QRow.Int("zrodlo"));
    d.SourceId = QRow.Int("id_zrodla");
    d.SourceHash = QRow.Text("skrot_zrodla");
    d.State = KrDocumentStateFromDb(QRow.Int("stan"));
    d.CreatedBy = QRow.Text("utworzyl");
    d.CreatedAt = QRow.DateTime("data_utworzenia");
    d.ApprovedBy = QRow.Text("zatwierdzil");
    d.ApprovedAt = QRow.DateTime("data_zatwierdzenia");
    d.CorrectedDocumentId = QRow.Int("id_kr_dokument_korygowany");
    d.Edited = QRow.Int("edytowany") == 1;
    d.Version = QRow.Int("wersja");
    return d;
}

// Needs numer_konta from a join with the chart, since an entry stores just the account's id.
TKrEntry TKrJournalRepository::ReadEntry(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrEntry e;
    e.Id = QRow.Int("id");
    e.DocumentId = QRow.Int("id_kr_dokument");
    e.Lp = QRow.Int("lp");
    e.AccountId = QRow.Int("id_kr_konto");
    e.AccountNumber = QRow.Text("numer_konta");
    e.Side = KrSideFromDb(QRow.Int("strona"));
    e.Amount = KrFieldAsCurrency(QRow.Field("kwota"));
    e.CurrencyCode = QRow.Text("waluta");
    e.CurrencyAmount = KrFieldAsCurrency(QRow.Field("kwota_waluta"));
    e.Rate = KrFieldAsRate(Q, QStringLiteral("kurs"));
    e.RateDate = KrJDay(Q, QStringLiteral("data_kursu"));
    e.Description = QRow.Text("opis");
    e.SettlementId = QRow.Int("id_kr_rozrachunek");
    e.ProjectId = QRow.Int("id_projekt");
    return e;
}

// Reads the header and then the entries, from the live or the draft tables. The output is emptied
// at the start and filled at the end, so after a false result or an exception it holds no
// half-read document.
bool TKrJournalRepository::ReadDocument(qint32 AId, TKrDocument& ADocument)
{
    ADocument = TKrDocument();
    // Left joins keep a draft readable while it has no journal chosen, or an entry without an
    // account; an inner join would drop such a row and the document would seem to be missing.
    auto h = FCore->NewQuery(QStringLiteral("SELECT d.*, j.kod AS kod_dziennika FROM ") + DocTable()
                             + QStringLiteral(" d LEFT JOIN kr_dziennik j ON j.id = d.id_kr_dziennik WHERE d.id = :id")
                             + DraftFilter(QStringLiteral("d")));
    SetParamInt(*h, QStringLiteral("id"), AId);
    SetParamInt(*h, QStringLiteral("roboczy"), FDraftId);
    h->Open();
    if (h->Eof())
        return false;
    TKrDocument d = ReadDocumentHeader(*h);
    h->Close();
    // Ordered by position, because the entries' places in the list become their numbers again when
    // the document is saved.
    auto z = FCore->NewQuery(QStringLiteral("SELECT z.*, k.numer AS numer_konta FROM ") + EntryTable()
                             + QStringLiteral(" z LEFT JOIN kr_konto k ON k.id = z.id_kr_konto WHERE z.id_kr_dokument = :id")
                             + DraftFilter(QStringLiteral("z")) + QStringLiteral(" ORDER BY z.lp, z.id"));
    SetParamInt(*z, QStringLiteral("id"), AId);
    SetParamInt(*z, QStringLiteral("roboczy"), FDraftId);
    for (z->Open(); !z->Eof(); z->Next())
        d.Entries.append(ReadEntry(*z));
    ADocument = d;
    return true;
}

bool TKrJournalRepository::FindDocument(qint32 AId, TKrDocument& ADocument) { return ReadDocument(AId, ADocument); }

// For callers that cannot go on without the document: a missing one is an error and not an empty
// record.
TKrDocument TKrJournalRepository::GetDocument(qint32 AId)
{
    TKrDocument d;
    if (!FindDocument(AId, d))
        throw EKrError(Format(QStringLiteral("Nie znaleziono dokumentu księgowego (id %d)."), AId));
    return d;
}

// Reads the number alone, for messages and labels, without loading the entries. It asks the live
// table also in draft mode, and gives an empty text for an unknown id.
QString TKrJournalRepository::DocumentNumber(qint32 AId)
{
    auto q = FCore->NewQuery(QStringLiteral("SELECT numer FROM kr_dokument WHERE id = :id"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    return q->Eof() ? QString() : qRow.Text("numer");
}

// Falls back to the id, for example "(id 7)", so a message names the document even if it has no
// number or no longer exists.
QString TKrJournalRepository::DocumentLabel(qint32 AId)
{
    const QString number = AId != 0 ? DocumentNumber(AId) : QString();
    return number.isEmpty() ? Format(QStringLiteral("(id %d)"), AId) : number;
}

// The same rule for a document already in memory, without a query. A document not saved yet shows
// as "(id 0)", even if its number field holds something.
QString TKrJournalRepository::DocumentLabel(const TKrDocument& ADocument) const
{
    return ADocument.Id != 0 && !ADocument.Number.isEmpty() ? ADocument.Number : Format(QStringLiteral("(id %d)"), ADocument.Id);
}

TKrDocumentRows TKrJournalRepository::GetDocuments(qint32 ACompanyId, const TKrDocumentFilter& AFilter)
{
    // Only the columns a row shows (a year has 100,000 documents: the hash, the creation time and the rate of
    // each would be converted for nothing), read through fields found once rather than by name in every row.
    QString sql = QStringLiteral(
        "SELECT d.id, d.id_kr_rok, d.id_kr_okres, d.id_kr_dziennik, d.numer_w_dzienniku, d.numer, d.lp_dziennika, "
        "d.rodzaj_dowodu, d.numer_dowodu, d.data_operacji, d.data_dowodu, d.data_ksiegowania, d.id_kontrahent, d.opis, "
        "d.waluta, d.zrodlo, d.id_zrodla, d.stan, d.utworzyl, d.zatwierdzil, d.data_zatwierdzenia, d.id_kr_dokument_korygowany, "
        "d.edytowany, d.wersja, j.kod AS kod_dziennika, o.numer AS numer_okresu, o.data_od AS okres_od, "
        "COALESCE(s.suma_wn, 0) AS suma_wn, COALESCE(s.suma_ma, 0) AS suma_ma, COALESCE(s.liczba_zapisow, 0) AS liczba_zapisow "
        "FROM kr_dokument d "
        "JOIN kr_dziennik j ON j.id = d.id_kr_dziennik JOIN kr_okres o ON o.id = d.id_kr_okres "
        "LEFT JOIN (SELECT z.id_kr_dokument, SUM(CASE WHEN z.strona = 1 THEN z.kwota ELSE 0 END) AS suma_wn, "
        "SUM(CASE WHEN z.strona = 2 THEN z.kwota ELSE 0 END) AS suma_ma, COUNT(*) AS liczba_zapisow FROM kr_zapis z "
        "JOIN kr_dokument zd ON zd.id = z.id_kr_dokument WHERE zd.id_kr_rok = :rok_zapisow GROUP BY z.id_kr_dokument) s "
        "ON s.id_kr_dokument = d.id WHERE d.id_firma = :id_firma AND d.id_kr_rok = :id_kr_rok");
    // Period 0 is the opening balance and a real choice, so the test is for 0 or more; -1 stands
    // for all periods. For the journal 0 can mean "all", since ids begin above it.
    if (AFilter.PeriodNumber >= 0)
        sql += QStringLiteral(" AND o.numer = :numer_okresu");
    if (AFilter.JournalId != 0)
        sql += QStringLiteral(" AND d.id_kr_dziennik = :id_kr_dziennik");
    if (AFilter.State == ksfBuffer)
        sql += QStringLiteral(" AND d.stan = 1");
    else if (AFilter.State == ksfApproved)
        sql += QStringLiteral(" AND d.stan = 2");
    if (AFilter.DateFrom != 0)
        sql += QStringLiteral(" AND d.data_ksiegowania >= :data_od");
    // The last day is included by asking for less than the following day: a limit of 31 January
    // becomes "before 1 February", which also takes in a row whose date carries a time.
    if (AFilter.DateTo != 0)
        sql += QStringLiteral(" AND d.data_ksiegowania < :data_do");
    // Sorted by period before date, so opening documents come ahead of January and closing ones
    // after December even when they share a date.
    sql += QStringLiteral(" ORDER BY o.numer, d.data_ksiegowania, d.id");
    auto q = FCore->NewQuery(sql);
    const TDbRow qRow(*q);
    // The same year is bound under two names: one limits the subquery that adds up the entries,
    // the other the documents. Without the first, the subquery would group the entries of all
    // years only to throw most of them away.
    SetParamInt(*q, QStringLiteral("rok_zapisow"), AFilter.YearId);
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AFilter.YearId);
    // The filter values are bound even when their condition was left out of the text; parameters
    // the query does not have are skipped.
    SetParamInt(*q, QStringLiteral("numer_okresu"), AFilter.PeriodNumber);
    SetParamInt(*q, QStringLiteral("id_kr_dziennik"), AFilter.JournalId);
    SetParamDate(*q, QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
    SetParamDate(*q, QStringLiteral("data_do"), DateOf(AFilter.DateTo) + 1);
    TKrDocumentRows rows;
    q->Open();
    // The fields keep their places while the rows go by.
    const auto field = [&q](const char* AName) -> const TDbField& { return q->FieldByName(QString::fromLatin1(AName)); };
    // Taken once, after the query is open, and read again for each row. The query must stay open
    // and unchanged while these references are used.
    const TDbField &id = field("id"), &year = field("id_kr_rok"), &period = field("id_kr_okres"), &journal = field("id_kr_dziennik"),
                   &inJournal = field("numer_w_dzienniku"), &number = field("numer"), &lp = field("lp_dziennika"),
                   &kind = field("rodzaj_dowodu"), &proof = field("numer_dowodu"), &operation = field("data_operacji"),
                   &documentDate = field("data_dowodu"), &posting = field("data_ksiegowania"), &contractor = field("id_kontrahent"),
                   &description = field("opis"), &currency = field("waluta"), &source = field("zrodlo"), &sourceId = field("id_zrodla"),
                   &state = field("stan"), &createdBy = field("utworzyl"), &approvedBy = field("zatwierdzil"),
                   &approvedAt = field("data_zatwierdzenia"), &corrected = field("id_kr_dokument_korygowany"),
                   &edited = field("edytowany"), &version = field("wersja"), &journalCode = field("kod_dziennika"),
                   &periodNumber = field("numer_okresu"), &periodFrom = field("okres_od"), &entries = field("liczba_zapisow");
    // Empty columns become 0, an empty text or a zero date. Drafted like this the row needs no
    // separate flags for missing values; 0 means "none" for ids and dates throughout the document
    // types.
    const auto asInt = [](const TDbField& F) { return F.IsNull() ? 0 : F.AsInteger(); };
    const auto asText = [](const TDbField& F) { return F.IsNull() ? QString() : F.AsString(); };
    const auto asTime = [](const TDbField& F) { return F.IsNull() ? TDateTime(0) : F.AsDateTime(); };
    const auto asDay = [&asTime](const TDbField& F) { return DateOf(asTime(F)); };
    for (; !q->Eof(); q->Next()) {
        // The row is created in the list and filled in place, which spares a copy per document.
        // The reference holds until the next row is added.
        TKrDocumentRow& r = rows.emplace_back();
        r.Id = asInt(id);
        r.YearId = asInt(year);
        r.PeriodId = asInt(period);
        r.PeriodNumber = asInt(periodNumber);
        r.PeriodDateFrom = asDay(periodFrom);
        r.JournalId = asInt(journal);
        r.JournalCode = asText(journalCode);
        r.NumberInJournal = asInt(inJournal);
        r.Number = asText(number);
        r.JournalLp = asInt(lp);
        r.DocumentKind = asText(kind);
        r.DocumentNumber = asText(proof);
        r.OperationDate = asDay(operation);
        r.DocumentDate = asDay(documentDate);
        r.PostingDate = asDay(posting);
        r.ContractorId = asInt(contractor);
        r.Description = asText(description);
        r.CurrencyCode = asText(currency);
        r.Source = KrSourceKindFromDb(asInt(source));
        r.SourceId = asInt(sourceId);
        r.State = KrDocumentStateFromDb(asInt(state));
        r.CreatedBy = asText(createdBy);
        r.ApprovedBy = asText(approvedBy);
        r.ApprovedAt = asTime(approvedAt);
        r.CorrectedDocumentId = asInt(corrected);
        r.Edited = asInt(edited) == 1;
        // The sums are rounded because a database that adds in floating point may return
        // 0.30000000000000004 for 0.10 + 0.20; unrounded, a balanced document could show different
        // sides.
        r.TotalDebit = RoundAmount(KrFieldAsCurrency(qRow.Field("suma_wn")));
        r.TotalCredit = RoundAmount(KrFieldAsCurrency(qRow.Field("suma_ma")));
        r.EntryCount = asInt(entries);
        r.Version = asInt(version);
    }
    return rows;
}

// Returns the documents made from one source, oldest first. A storno carries the source of the
// document it reverses, so a source posted, approved and reversed gives both; callers have to tell
// them apart by CorrectedDocumentId.
TKrDocuments TKrJournalRepository::FindDocumentsBySource(qint32 ACompanyId, TKrSourceKind ASource, qint32 ASourceId)
{
    QList<qint32> ids;
    // Prepared once: planning a month asks this for every source document.
    if (!FBySource)
        FBySource = FCore->NewQuery(QStringLiteral(
            "SELECT id FROM kr_dokument WHERE id_firma = :id_firma AND zrodlo = :zrodlo AND id_zrodla = :id_zrodla ORDER BY id"));
    // One statement is shared by all calls of this repository. The ids are gathered and it is
    // closed before the documents are loaded, so it is free for the next call and no other reading
    // takes place while it is open.
    TDbQuery& q = *FBySource;
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("zrodlo"), KrSourceKindToDb(ASource));
    SetParamInt(q, QStringLiteral("id_zrodla"), ASourceId);
    for (q.Open(); !q.Eof(); q.Next())
        ids.append(q.Fields(0).AsInteger());
    q.Close();
    TKrDocuments documents;
    for (const qint32 id : ids)
        documents.append(GetDocument(id));
    return documents;
}

// Throws when someone else is editing the document. ADraftId names the caller's own draft, whose
// lock does not count; 0 means that every lock blocks. A new document has id 0 and cannot be
// locked yet.
void TKrJournalRepository::CheckEditLock(qint32 ADocumentId, const QString& ALabel, qint32 ADraftId)
{
    if (ADocumentId == 0)
        return;
    auto q = FCore->NewQuery(QStringLiteral(
        "SELECT r.id, r.uzytkownik, r.stanowisko, r.zmieniono FROM dokument_blokada b JOIN dokument_roboczy r "
        "ON r.id = b.id_dokument_roboczy WHERE b.typ_dokumentu = :typ AND b.id_dokument = :id"));
    const TDbRow qRow(*q);
    SetParamText(*q, QStringLiteral("typ"), KrJournalLockType);
    SetParamInt(*q, QStringLiteral("id"), ADocumentId);
    for (q->Open(); !q->Eof(); q->Next()) {
        // Saving from draft 12 passes over the lock that draft 12 itself holds. A lock held by
        // draft 15 still goes on to the error.
        if (qRow.Int("id") == ADraftId)
            continue;
        // A blank user or workstation shows as a dash, so the message does not end up with a gap.
        const auto dash = [](const QString& AText) { return AText.trimmed().isEmpty() ? QStringLiteral("-") : AText; };
        throw EKrError(Format(QStringLiteral("Dokument %s jest edytowany przez %s (stanowisko %s, zmiana %s) - zapis jest możliwy "
                                             "po zapisaniu albo odrzuceniu tej edycji."),
                              ALabel, dash(qRow.Text("uzytkownik")),
                              dash(qRow.Text("stanowisko")),
                              DateTimeToText(qRow.DateTime("zmieniono"))));
    }
}

// Gathers the accounts for CheckPostings when a single document is saved. Approval uses ChartOf
// instead, since a batch asks for the same accounts again and again.
TKrJournalRepository::TChart TKrJournalRepository::PostingChart(const TKrDocument& ADocument)
{
    // Only the accounts the postings name: a save reads a few rows however large the year's chart has grown.
    TChart chart;
    for (const TKrEntry& e : ADocument.Entries) {
        TKrAccount a;
        // An account found by id must also belong to the document's year, as each year has its own
        // chart; the search by number takes the year from the start. An account that is not found
        // is simply left out, and CheckPostings then reports the line.
        const bool found = e.AccountId != 0 ? FCore->FindAccount(e.AccountId, a) && a.YearId == ADocument.YearId
                                            : FCore->FindAccountByNumber(ADocument.YearId, e.AccountNumber.trimmed(), a);
        // Two lines on one account add it once, so the positions in the maps stay in step with the
        // list.
        if (!found || chart.ById.contains(a.Id))
            continue;
        chart.ById.insert(a.Id, static_cast<int>(chart.Accounts.size()));
        chart.ByNumber.insert(a.Number, static_cast<int>(chart.Accounts.size()));
        chart.Accounts.append(a);
        if (FCore->HasChildren(a.Id))
            chart.Parents.insert(a.Id);
    }
    return chart;
}

// Reads a year's whole chart at the first request and keeps it in the caller's cache for one
// batch. The charts are held through shared pointers, so the returned reference stays valid when
// the cache grows for another year.
const TKrJournalRepository::TChart& TKrJournalRepository::ChartOf(qint32 AYearId, QHash<qint32, std::shared_ptr<TChart>>& ACache)
{
    auto it = ACache.find(AYearId);
    if (it == ACache.end())
        it = ACache.insert(AYearId, std::make_shared<TChart>(FCore->GetAccounts(AYearId)));
    return **it;
}

// Completes and tests the postings of a document, for SaveDocument and ApproveDocuments alike.
// Lines come first, then the totals, the currencies and the registered checks, and the first fault
// is thrown. It changes D: positions, currency codes and account fields are rewritten. AChart must
// cover the year of the document.
void TKrJournalRepository::CheckPostings(TKrDocument& D, const TKrYear& AYear, const TChart& AChart)
{
    if (D.Entries.isEmpty())
        throw EKrError(QStringLiteral("Dokument nie ma zapisów - dodaj zapisy Wn i Ma."));
    // Exchange differences change the value in złoty without moving any foreign currency, and an
    // opening balance may carry such a remainder, so for these two sources a currency line may
    // have a zero currency amount.
    const bool allowZeroCurrency = D.Source == kskFxDifference || D.Source == kskOpeningBalance;
    for (int i = 0; i < D.Entries.size(); ++i) {
        TKrEntry& e = D.Entries[i];
        // Positions follow the order of the list, from 1 without gaps, whatever the caller had put
        // there. This keeps them unique in the document, as the table demands.
        e.Lp = i + 1;
        e.CurrencyCode = e.CurrencyCode.trimmed().toUpper();
        // Postings in PLN are stored with an empty code. Two spellings of the home currency would
        // otherwise make a plain line look like a foreign one in the tests below.
        if (e.CurrencyCode == QStringLiteral("PLN"))
            e.CurrencyCode.clear();
        e.Description = e.Description.trimmed();
        const QString number = e.AccountNumber.trimmed();
        // A given id wins and the typed number is then ignored; the number is used just for lines
        // without an id, such as those that come from outside or from ProposeOpeningMove.
        const int index = e.AccountId != 0 ? AChart.IndexOfId(e.AccountId) : AChart.IndexOfNumber(number);
        if (index < 0) {
            if (e.AccountId != 0)
                throw EKrError(Format(QStringLiteral("Zapis %d: konto (id %d) nie należy do planu kont roku %s."), e.Lp, e.AccountId,
                                      AYear.DisplayName()));
            if (!number.isEmpty())
                throw EKrError(Format(QStringLiteral("Zapis %d: brak konta %s w planie kont roku %s."), e.Lp,
                                      NormalizeAccountNumber(number), AYear.DisplayName()));
            throw EKrError(Format(QStringLiteral("Zapis %d: nie wskazano konta."), e.Lp));
        }
        const TKrAccount& account = AChart.Accounts.at(index);
        // Both fields are taken from the chart, so a number that did not match the id is
        // corrected. InsertEntries writes only the id; the number serves the messages, the checks
        // and the caller.
        e.AccountId = account.Id;
        e.AccountNumber = account.Number;
        // A rate left over from a changed currency would be stored with a line it no longer
        // applies to.
        if (!e.IsCurrency()) {
            e.Rate = 0;
            e.RateDate = 0;
        }
        const bool hasChildren = AChart.HasChildren(index);
        // An account with analytic accounts below it is reported as having children. The exception
        // is the one MoveOpeningToAnalytic is emptying: its analytics have just been created, yet
        // its balance has to be posted off it.
        const QString error = ValidateKrEntry(e, account, hasChildren && account.Id != FMovingAccountId, allowZeroCurrency);
        if (!error.isEmpty())
            throw EKrError(error);
        // A balance typed on the synthetic account would stop the analytics the dictionary's postings add.
        if (D.Source == kskOpeningBalance && account.Dictionary != kdkNone && !hasChildren)
            throw EKrError(DictionaryOpeningError(e, account, D.CompanyId));
    }
    // Compared exactly, as both are fixed-point amounts. With Wn 100.00 and Ma 99.50 the message
    // shows a difference of 0.50; a negative figure means that the credit side is larger.
    const Currency debit = D.DebitTotal(), credit = D.CreditTotal();
    if (debit != credit)
        throw EKrError(Format(QStringLiteral("Dokument nie bilansuje się: Wn %s, Ma %s, różnica Wn - Ma %s."), FormatAmount(debit),
                              FormatAmount(credit), FormatAmount(debit - credit)));
    // The totals in złoty agree here, so a document that is still unbalanced differs in some
    // currency. The loop looks for the first such code and skips those already tested. An opening
    // balance is exempt, because its currency positions need not offset one another.
    if (D.Source != kskOpeningBalance && !D.IsBalanced()) {
        QStringList seen;
        for (const TKrEntry& e : D.Entries) {
            if (!e.IsCurrency() || seen.contains(e.CurrencyCode))
                continue;
            seen.append(e.CurrencyCode);
            const Currency wn = KrEntriesCurrencySideTotal(D.Entries, ksDebit, e.CurrencyCode);
            const Currency ma = KrEntriesCurrencySideTotal(D.Entries, ksCredit, e.CurrencyCode);
            if (wn != ma)
                throw EKrError(Format(QStringLiteral("Dokument nie bilansuje się w walucie %s: Wn %s, Ma %s."), e.CurrencyCode,
                                      FormatAmount(wn), FormatAmount(ma)));
        }
        // Reached when no single currency shows a difference; the document is refused all the
        // same.
        throw EKrError(QStringLiteral("Dokument nie bilansuje się."));
    }
    // The registered checks come last, so they can rely on resolved accounts, numbered lines and
    // equal sides.
    const QList<TCheckItem> checks = DocumentChecks();
    for (const TCheckItem& item : checks) {
        const QString reason = item.Check(*this, D);
        if (!reason.isEmpty())
            throw EKrError(reason);
    }
}

// Builds the message for an opening balance typed on an account whose analytics come from a
// dictionary, and lists the analytic numbers to use instead. It returns the text and leaves
// throwing to CheckPostings.
QString TKrJournalRepository::DictionaryOpeningError(const TKrEntry& AEntry, const TKrAccount& AAccount, qint32 ACompanyId)
{
    QStringList numbers;
    // The dictionary is optional: with no provider, or a provider that returns null, the list
    // stays empty. The message then asks for a dictionary item to be added first, as there is no
    // analytic account to name.
    if (const std::shared_ptr<IKrDictionary> dictionary = FDictionary ? FDictionary() : nullptr)
        for (const TKrDictionaryItem& item : dictionary->GetItems(ACompanyId, AAccount.Dictionary))
            numbers.append(KrDictionaryAccountNumber(AAccount, item));
    const QString head = Format(QStringLiteral("Zapis %d: konto %s prowadzi analitykę ze słownika „%s” - bilans otwarcia wpisz na "
                                               "konto analityczne"),
                                AEntry.Lp, AAccount.Number, KrDictionaryKindCaption(AAccount.Dictionary));
    if (numbers.isEmpty())
        return head + Format(QStringLiteral(" (najpierw dodaj pozycję słownika „%s”)."), KrDictionaryKindCaption(AAccount.Dictionary));
    return head + QStringLiteral(": ") + numbers.join(QStringLiteral(", ")) + u'.';
}

// Finds accounts that have a dictionary and direct postings but no analytic account below them.
// Their first analytic account would turn them into parents, which take no postings, so the
// balance has to be moved with MoveOpeningToAnalytic.
TKrAccounts TKrJournalRepository::DictionaryAccountsInConflict(qint32 AYearId)
{
    TKrAccounts found;
    auto q = FCore->NewQuery(QStringLiteral(
        "SELECT DISTINCT z.id_kr_konto FROM kr_zapis z JOIN kr_konto k ON k.id = z.id_kr_konto WHERE k.id_kr_rok = :rok "
        "AND k.slownik <> :brak AND NOT EXISTS (SELECT 1 FROM kr_konto c WHERE c.id_kr_konto_nadrzedne = k.id)"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("brak"), KrDictionaryKindToDb(kdkNone));
    QList<qint32> ids;
    for (q->Open(); !q->Eof(); q->Next())
        ids.append(q->Fields(0).AsInteger());
    q->Close();
    // The accounts are loaded after the query is closed, through the core repository, so they come
    // in the same form as elsewhere. DISTINCT promises no order; the list is therefore sorted by
    // number afterwards.
    for (qint32 id : ids) {
        TKrAccount a;
        if (FCore->FindAccount(id, a) && a.Dictionary != kdkNone)
            found.append(a);
    }
    std::sort(found.begin(), found.end(), [](const TKrAccount& A, const TKrAccount& B) { return A.Number < B.Number; });
    return found;
}

// Builds the document that moves an opening balance to an analytic account, without saving
// anything, so it can also be shown beforehand. The analytic account need not exist yet: its line
// carries the number and no id.
TKrDocument TKrJournalRepository::ProposeOpeningMove(qint32 AYearId, qint32 AAccountId, const TKrDictionaryItem& AItem)
{
    const TKrYear year = RequireYear(AYearId);
    TKrAccount account;
    if (!FCore->FindAccount(AAccountId, account) || account.YearId != AYearId)
        throw EKrError(Format(QStringLiteral("Nie znaleziono konta (id %d)."), AAccountId));
    // The item must come from the very dictionary the account uses, otherwise the analytic number
    // built from it would belong to another set.
    if (account.Dictionary == kdkNone || account.Dictionary != AItem.Kind)
        throw EKrError(Format(QStringLiteral("Konto %s nie ma analityki ze słownika „%s”."), account.Number,
                              KrDictionaryKindCaption(AItem.Kind)));
    Currency debit, credit;
    int outside = 0;
    // Groups the account's postings by side and by kind of journal, in both states. That separates
    // the opening balance from turnovers of the year in one reading.
    auto q = FCore->NewQuery(QStringLiteral(
        "SELECT z.strona, (COALESCE(SUM(z.kwota), 0) + 0.0) AS suma, j.rodzaj FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument "
        "JOIN kr_dziennik j ON j.id = d.id_kr_dziennik WHERE z.id_kr_konto = :konto AND d.id_kr_rok = :rok GROUP BY z.strona, j.rodzaj"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("konto"), AAccountId);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next()) {
        // Any group outside the opening journals stops the proposal. Moving just the opening
        // balance would leave the other postings on an account that is about to get analytics;
        // outside counts groups, not postings.
        if (KrJournalKindFromDb(qRow.Int("rodzaj")) != kjkOpening) {
            ++outside;
            continue;
        }
        const Currency sum = RoundAmount(KrFieldAsCurrency(qRow.Field("suma")));
        (KrSideFromDb(qRow.Int("strona")) == ksDebit ? debit : credit) += sum;
    }
    q->Close();
    if (outside > 0)
        throw EKrError(Format(QStringLiteral("Konto %s ma zapisy poza bilansem otwarcia - przenieś je na konto analityczne "
                                             "dokumentami tych okresów."),
                              account.Number));
    // With 500.00 on debit and 200.00 on credit the balance is 300.00 on the debit side, so the
    // analytic account gets 300.00 debit and the old account 300.00 credit. A zero balance needs
    // no document, and an entry of zero is not allowed.
    const Currency balance = debit - credit;
    if (balance == Currency())
        throw EKrError(Format(QStringLiteral("Bilans otwarcia konta %s wynosi zero - nie ma czego przenosić."), account.Number));
    TKrJournal journal;
    if (!FindJournalByKind(year.CompanyId, kjkOpening, journal))
        throw EKrError(QStringLiteral("Brak aktywnego dziennika bilansu otwarcia."));
    const QString target = KrDictionaryAccountNumber(account, AItem);
    TKrDocument d;
    d.CompanyId = year.CompanyId;
    d.YearId = AYearId;
    d.JournalId = journal.Id;
    d.Source = kskOpeningBalance;
    d.DocumentKind = QStringLiteral("PK");
    // The first day of the year; the opening journal puts the document in period 0 regardless of
    // the date. SaveDocument would choose the same date, but setting it here completes the
    // proposal.
    d.PostingDate = DateOf(year.DateFrom);
    d.Description = Format(QStringLiteral("Korekta BO: przeniesienie salda konta %s na konto %s"), account.Number, target);
    const bool debitBalance = balance > Currency();
    // The sign has been turned into the choice of side, so the amount is positive on both lines.
    const Currency amount = debitBalance ? balance : -balance;
    TKrEntry to;
    to.AccountNumber = target;
    to.Side = debitBalance ? ksDebit : ksCredit;
    to.Amount = amount;
    to.Description = d.Description;
    // The second line begins as a copy, so amount and description cannot differ; the account and
    // the side are then replaced.
    TKrEntry from = to;
    from.AccountId = account.Id;
    from.AccountNumber = account.Number;
    from.Side = debitBalance ? ksCredit : ksDebit;
    // The analytic line has to stay first: MoveOpeningToAnalytic writes the id of the new account
    // into Entries[0].
    d.Entries = {to, from};
    return d;
}

// Creates the analytic accounts and posts the move in one transaction, so a refused document does
// not leave new accounts above an unmoved balance. The user needs the right to add documents; the
// document stays in the buffer.
TKrDocument TKrJournalRepository::MoveOpeningToAnalytic(qint32 AYearId, qint32 AAccountId, const TKrDictionaryItem& AItem,
                                                        const QString& AUser)
{
    const TKrJournalAccess access = Access();
    KrJRequireRight(access.CanAddDocuments(), upAdd);
    TKrDocument d;
    FCore->InTransaction([&] {
        d = ProposeOpeningMove(AYearId, AAccountId, AItem);
        TKrAccount account;
        FCore->FindAccount(AAccountId, account);
        // The proposal is made before this line, while the account has no analytics of its own
        // from this call. The account was found there already, which is why the second search is
        // not tested.
        const TKrAccount analytic = FCore->EnsureDictionaryAccount(AYearId, account.Number, AItem, AUser, true);
        if (const std::shared_ptr<IKrDictionary> dictionary = FDictionary ? FDictionary() : nullptr)
            for (TKrDictionaryItem other : dictionary->GetItems(d.CompanyId, account.Dictionary)) {
                // The kind is set to the account's dictionary, so the analytic account is made for
                // the same dictionary whatever the provider left in the item. The other items get
                // their accounts too, and the chosen one is skipped, having been done above.
                other.Kind = account.Dictionary;
                if (other.Id != AItem.Id)
                    FCore->EnsureDictionaryAccount(AYearId, account.Number, other, AUser, true);
            }
        // The proposal had only the number; from here on the line points to the account that now
        // exists.
        d.Entries[0].AccountId = analytic.Id;
        d.Entries[0].AccountNumber = analytic.Number;
        // Lets CheckPostings accept a posting on this one account although it now has analytics.
        // It is cleared on success and on failure alike; left set, later saves through this
        // repository could post on the parent account.
        FMovingAccountId = AAccountId;
        try {
            SaveDocument(d, AUser, 0);
        } catch (...) {
            FMovingAccountId = 0;
            throw;
        }
        FMovingAccountId = 0;
    });
    return d;
}

// Gives one more than the highest number of the journal in the year. Gaps are not filled: after 1,
// 2 and 4 comes 5. Deleting the document with the highest number frees that number again. Called
// inside the save transaction, so the number and the row that uses it are written together.
int TKrJournalRepository::NextNumberInJournal(qint32 AYearId, qint32 AJournalId)
{
    // Kept, the number is taken: the document is written with it or the transaction forgets what it kept.
    TKeptJournals* kept = KeptJournals();
    const auto key = qMakePair(AYearId, AJournalId);
    // If the highest stored number is 7, the first call reads it, returns 8 and keeps 9; the
    // second returns 9 and keeps 10 without asking the database. Numbers taken this way must be
    // used, as nothing puts them back.
    if (kept && kept->NextNumber.contains(key)) {
        int& next = kept->NextNumber[key];
        return next++;
    }
    auto q = FCore->NewQuery(
        QStringLiteral("SELECT MAX(numer_w_dzienniku) FROM kr_dokument WHERE id_kr_rok = :rok AND id_kr_dziennik = :dziennik"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("dziennik"), AJournalId);
    q->Open();
    // MAX gives NULL for a journal without documents in the year, and the first number is then 1.
    const int number = (q->Fields(0).IsNull() ? 0 : q->Fields(0).AsInteger()) + 1;
    if (kept)
        kept->NextNumber.insert(key, number + 1);
    return number;
}

namespace {

// Entries a statement writes at most: a document's lines go in one statement, a long one in a few, within
// every provider's limit of bound values.
constexpr int KrJEntriesPerInsert = 40;

// Builds one INSERT for several rows. Parameters are named by row and column: for two live rows
// they run from :z0_0 to :z0_11 and then from :z1_0 to :z1_11. The names only have to differ,
// because InsertEntries fills them by position.
QString KrJBuildEntryInsertSql(const QString& ATable, bool ADraft, int ARows)
{
    QString sql = QStringLiteral("INSERT INTO ") + ATable
                  + QStringLiteral(" (id_kr_dokument, lp, id_kr_konto, strona, kwota, waluta, kwota_waluta, kurs, data_kursu, opis, "
                                   "id_kr_rozrachunek, id_projekt")
                  + (ADraft ? QStringLiteral(", id_dokument_roboczy, id_nadrzedny_roboczy") : QString()) + QStringLiteral(") VALUES ");
    // Must equal the number of columns listed above, and the same figures stand in InsertEntries.
    // A full draft statement has 40 rows of 14 values, which makes 560 parameters.
    const int columns = ADraft ? 14 : 12;
    for (int r = 0; r < ARows; ++r) {
        sql += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
        for (int c = 0; c < columns; ++c)
            sql += (c == 0 ? QStringLiteral(":z") : QStringLiteral(", :z")) + QString::number(r) + u'_' + QString::number(c);
        sql += u')';
    }
    return sql;
}

// Each made once, when first needed: a posting run writes the lines of thousands of documents. Returned
// as held, so that the statement is found again by its text's address.
const QString& KrJEntryInsertSql(bool ADraft, int ARows)
{
    // The statements are shared by all repositories, which may run on different threads, so the
    // table is guarded. The reference stays valid after the lock is released: the array is static
    // and a text, once built, is not changed again.
    static std::mutex guard;
    static std::array<std::array<QString, KrJEntriesPerInsert>, 2> made;
    const std::lock_guard<std::mutex> lock(guard);
    // ARows must lie between 1 and 40. The texts for one row stand at index 0, and those for
    // drafts are kept apart from the live ones.
    QString& sql = made[ADraft ? 1 : 0][static_cast<size_t>(ARows - 1)];
    if (sql.isEmpty())
        sql = KrJBuildEntryInsertSql(ADraft ? QStringLiteral("kr_zapis_rob") : QStringLiteral("kr_zapis"), ADraft, ARows);
    return sql;
}

} // namespace

// Writes the entries in statements of up to 40 rows: 95 entries go as 40, 40 and 15, and an empty
// list writes nothing. Old entries must be gone already. The header id is passed separately,
// because for a draft it is the row of the draft table and not the document's id.
void TKrJournalRepository::InsertEntries(const TKrDocument& ADocument, qint32 AHeaderRowId)
{
    const bool draft = FDraftId != 0;
    const int columns = draft ? 14 : 12;
    const auto& entries = ADocument.Entries;
    for (qsizetype from = 0; from < entries.size(); from += KrJEntriesPerInsert) {
        const int rows = static_cast<int>(std::min<qsizetype>(KrJEntriesPerInsert, entries.size() - from));
        std::unique_ptr<TDbQuery> own;
        // The statement may be one that the core keeps for reuse, or one placed in own; own
        // therefore has to live until the statement has run.
        TDbQuery& q = FCore->KeptQuery(KrJEntryInsertSql(draft, rows), own);
        TDbParams& params = q.Params();
        // Values are set by position, so a wrong count would put amounts and ids in the wrong
        // columns. The test stops that before anything is written.
        if (params.Count() != rows * columns)
            throw EKrError(QStringLiteral("Wewnętrzny błąd zapisu pozycji dokumentu: niezgodna liczba parametrów."));
        // By position: the statement's parameters stand row by row in the order of its columns.
        int at = 0;
        // Takes the next parameter and moves on. An optional id of 0 is written as NULL, so that
        // "no settlement" or "no project" is not stored as a reference to row 0.
        const auto integer = [&](qint32 AValue, bool ANullIfZero) {
            TDbParam& p = params[at++];
            if (ANullIfZero && AValue == 0)
                p.SetNull(TFieldType::Integer);
            else
                p.SetAsInteger(AValue);
        };
        const auto text = [&](const QString& AValue) {
            TDbParam& p = params[at++];
            if (AValue.isEmpty())
                p.SetNull(TFieldType::WideString);
            else
                p.SetAsString(AValue);
        };
        // The order of the calls is the order of the columns in KrJBuildEntryInsertSql. A new
        // column has to be added at the same place in both and raises the counts of 12 and 14.
        for (int r = 0; r < rows; ++r) {
            const TKrEntry& e = entries.at(from + r);
            integer(AHeaderRowId, false);
            integer(e.Lp, false);
            integer(e.AccountId, true);
            integer(KrSideToDb(e.Side), false);
            params[at++].SetAsCurrency(e.Amount);
            text(e.CurrencyCode);
            params[at++].SetAsCurrency(e.CurrencyAmount);
            // Tested after rounding, so a rate too small for the stored precision is written as
            // empty and not as zero. ReadEntry turns the empty value back into a number.
            if (const double rate = KrRoundRate(e.Rate); rate == 0.0)
                params[at++].SetNull(TFieldType::Float);
            else
                params[at++].SetAsFloat(rate);
            if (const TDateTime rateDate = DateOf(e.RateDate); rateDate == 0)
                params[at++].SetNull(TFieldType::DateTime);
            else
                params[at++].SetAsDateTime(rateDate);
            text(e.Description);
            integer(e.SettlementId, true);
            integer(e.ProjectId, true);
            // Draft rows end with two more columns: the draft they belong to and the header row
            // above them. DraftFilter finds them by the first.
            if (draft) {
                integer(FDraftId, false);
                integer(AHeaderRowId, false);
            }
        }
        q.ExecSQL();
    }
}

// The right depends on the document: adding for id 0, editing for any other. No draft is named, so
// an edit in progress by anyone, the same user included, blocks the save.
void TKrJournalRepository::Save(TKrDocument& ADocument, const QString& AUser)
{
    const TKrJournalAccess access = Access();
    KrJRequireRight(ADocument.Id == 0 ? access.CanAddDocuments() : access.CanEditJournal(), ADocument.Id == 0 ? upAdd : upEdit);
    SaveDocument(ADocument, AUser, 0);
}

// Like Save, but the lock held by the given draft is passed over. The draft id must be at least 1,
// because 0 means "no draft" to CheckEditLock and the user's own lock would then stop the save.
// The draft itself is not removed here.
void TKrJournalRepository::SaveFromDraft(TKrDocument& ADocument, const QString& AUser, qint32 ADraftId)
{
    if (ADraftId < 1)
        throw EKrError(QStringLiteral("Podaj wersję roboczą zapisywanego dokumentu."));
    const TKrJournalAccess access = Access();
    KrJRequireRight(ADocument.Id == 0 ? access.CanAddDocuments() : access.CanEditJournal(), ADocument.Id == 0 ? upAdd : upEdit);
    SaveDocument(ADocument, AUser, ADraftId);
}

// Completes, checks and writes one document for Save, SaveFromDraft, SavePosted, Storno and
// MoveOpeningToAnalytic; they check the rights, this method does not. It works on a copy and
// changes ADocument at the very end, so the caller's data survive a refusal. The steps depend on
// one another: the year gives the company, the journal gives the period, and the period is needed
// before the write.
void TKrJournalRepository::SaveDocument(TKrDocument& ADocument, const QString& AUser, qint32 ADraftId)
{
    TKrDocument d = ADocument;
    // 1. Normalisation.
    d.DocumentKind = d.DocumentKind.trimmed().toUpper();
    // Spaces around the texts and the time of day in the dates are removed first, so that the
    // length tests and comparisons below see the values that will be stored.
    d.DocumentNumber = d.DocumentNumber.trimmed();
    d.Description = d.Description.trimmed();
    d.CurrencyCode = d.CurrencyCode.trimmed().toUpper();
    if (d.CurrencyCode == QStringLiteral("PLN"))
        d.CurrencyCode.clear();
    d.PostingDate = DateOf(d.PostingDate);
    d.OperationDate = DateOf(d.OperationDate);
    d.DocumentDate = DateOf(d.DocumentDate);

    // 2-3. The fiscal year.
    if (d.YearId == 0) {
        // Without a year the posting date has to choose one, and that search needs the company. A
        // document for the opening or closing journal may omit its date later on, but only if it
        // names its year.
        if (d.CompanyId == 0)
            throw EKrError(QStringLiteral("Nie wskazano firmy dokumentu."));
        if (d.PostingDate == 0)
            throw EKrError(QStringLiteral("Podaj datę księgowania."));
        TKrYear found;
        if (!FCore->FindYearForDate(d.CompanyId, d.PostingDate, found))
            throw EKrError(Format(QStringLiteral("Brak roku obrotowego obejmującego datę księgowania %s."), DateToStr(d.PostingDate)));
        d.YearId = found.Id;
    }
    const TKrYear year = RequireYear(d.YearId);
    // A missing company is taken from the year. A given one must match, since the year, its
    // periods and its chart all belong to a single company.
    if (d.CompanyId == 0)
        d.CompanyId = year.CompanyId;
    else if (d.CompanyId != year.CompanyId)
        throw EKrError(QStringLiteral("Dokument i rok obrotowy należą do różnych firm."));
    FCore->RequireBooksCompany(d.CompanyId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - zmiany nie są możliwe."), year.DisplayName()));

    // 4. The stored document.
    TKrDocument stored;
    // For an existing document the stored row decides, not what the caller sent: its state,
    // journal, period and number. The lock is tested before the version, so a user who meets an
    // open edit learns who holds the document.
    if (d.Id != 0) {
        stored = GetDocument(d.Id);
        if (stored.CompanyId != d.CompanyId)
            throw EKrError(QStringLiteral("Dokument należy do innej firmy."));
        const QString label = DocumentLabel(stored);
        CheckEditLock(d.Id, label, ADraftId);
        if (stored.IsApproved())
            throw EKrError(KrJPermanenceText(label, stored.JournalLp));
        // A document read at version 3 and saved by someone else meanwhile stands at 4, so this
        // save is refused. The UPDATE tests the version once more, for changes made after this
        // point.
        if (stored.Version != d.Version)
            throw EKrConflictError(Format(
                QStringLiteral("Dokument %s zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."), label));
        // The number belongs to a series of one year, and the accounts to that year's chart, so a
        // move would need a new number and other accounts.
        if (stored.YearId != d.YearId)
            throw EKrError(QStringLiteral("Dokumentu nie można przenieść do innego roku obrotowego - usuń go i wprowadź ponownie."));
    }

    // 5-7. The journal.
    d.JournalCode = d.JournalCode.trimmed().toUpper();
    // The journal comes from its id, else from its code, else from the source of the document. An
    // id set together with a code wins, and the code is then replaced by the one stored for that
    // journal.
    if (d.JournalId == 0) {
        // Makes the standard journals for a company that has none, so its first document finds
        // one. It goes without a check of rights, since the user may be allowed to add documents
        // and not to edit journals.
        EnsureDefaultJournalsUnchecked(d.CompanyId, AUser);
        TKrJournal found;
        if (!d.JournalCode.isEmpty()) {
            if (!FindJournalByCode(d.CompanyId, d.JournalCode, found))
                throw EKrError(Format(QStringLiteral("Brak dziennika częściowego o skrócie %s w firmie."), d.JournalCode));
        } else {
            const TKrJournalKind kind = KrJJournalKindOfSource(d.Source);
            if (!FindJournalByKind(d.CompanyId, kind, found))
                throw EKrError(Format(QStringLiteral("Brak aktywnego dziennika „%s” - dodaj go w dziennikach częściowych."),
                                      KrJournalKindCaption(kind)));
        }
        d.JournalId = found.Id;
    }
    TKrJournal journal;
    if (!FindJournal(d.JournalId, journal) || journal.CompanyId != d.CompanyId)
        throw EKrError(QStringLiteral("Nie znaleziono dziennika częściowego tej firmy."));
    // An inactive journal takes no new documents and none moved from elsewhere, but one that is
    // already in it can still be corrected.
    const bool journalChanged = d.Id == 0 || stored.JournalId != d.JournalId;
    if (journalChanged && !journal.Active)
        throw EKrError(Format(QStringLiteral("Dziennik %s jest nieaktywny."), journal.Code));
    d.JournalCode = journal.Code;
    // The opening journal is what places a document in period 0. In another journal an opening
    // balance would land in a month and be counted as turnover.
    if (d.Source == kskOpeningBalance && journal.Kind != kjkOpening)
        throw EKrError(QStringLiteral("Bilans otwarcia księguje się tylko w dzienniku bilansu otwarcia (okres BO)."));

    // 8-11. The posting date and the period.
    const int fixedPeriod = KrJournalKindPeriodNumber(journal.Kind);
    // For opening and closing journals the date can be left out: the first or the last day of the
    // year is used. In a calendar year that is 1 January or 31 December. Other journals need the
    // date, because it chooses their period.
    if (d.PostingDate == 0) {
        if (fixedPeriod == 0)
            d.PostingDate = DateOf(year.DateFrom);
        else if (fixedPeriod == 99)
            d.PostingDate = DateOf(year.DateTo);
        else
            throw EKrError(QStringLiteral("Podaj datę księgowania."));
    }
    if (!year.Contains(d.PostingDate))
        throw EKrError(Format(QStringLiteral("Data księgowania %s jest poza rokiem obrotowym %s (%s - %s)."), DateToStr(d.PostingDate),
                              year.DisplayName(), DateToStr(year.DateFrom), DateToStr(year.DateTo)));
    TKrPeriod period;
    // A negative number means that the date finds the month. Otherwise the journal fixes the
    // period, so an opening document dated 1 January goes to period 0 and not to January.
    if (fixedPeriod < 0) {
        if (!FCore->FindPeriodForDate(d.YearId, d.PostingDate, period))
            throw EKrError(Format(QStringLiteral("Brak okresu dla daty księgowania %s."), DateToStr(d.PostingDate)));
    } else if (!FCore->FindPeriodByNumber(d.YearId, fixedPeriod, period)) {
        throw EKrError(Format(QStringLiteral("Brak okresu %s w roku %s."), KrPeriodCaptionOf(fixedPeriod, year.DateFrom),
                              year.DisplayName()));
    }
    if (period.Closed)
        throw EKrError(
            Format(QStringLiteral("Okres %s jest zamknięty - dokument można zaksięgować tylko w otwartym okresie."), period.Caption()));
    // Taking a document out of a closed period would change that period's turnovers, so the old
    // one must be open as well as the new one.
    if (d.Id != 0 && stored.PeriodId != period.Id) {
        TKrPeriod previous;
        if (FCore->FindPeriod(stored.PeriodId, previous) && previous.Closed)
            throw EKrError(Format(QStringLiteral("Okres %s dokumentu jest zamknięty."), previous.Caption()));
    }
    d.PeriodId = period.Id;

    // 12-15. Dates, lengths, the corrected document and the due date.
    if (d.OperationDate == 0)
        d.OperationDate = d.PostingDate;
    // The dates fill one another in order: posting date to operation date, operation date to
    // document date. With the posting date alone given, all three end up equal.
    if (d.DocumentDate == 0)
        d.DocumentDate = d.OperationDate;
    // The limits here and below repeat the column lengths of kr_dokument: 10, 100, 500 and 3
    // characters and 100 for the source hash. Testing them first gives a message that names the
    // field instead of a database error.
    if (d.DocumentKind.size() > 10)
        throw EKrError(Format(QStringLiteral("Rodzaj dowodu może mieć najwyżej %d znaków."), 10));
    if (d.DocumentNumber.size() > 100)
        throw EKrError(Format(QStringLiteral("Numer dowodu może mieć najwyżej %d znaków."), 100));
    if (d.Description.size() > 500)
        throw EKrError(Format(QStringLiteral("Opis dokumentu może mieć najwyżej %d znaków."), 500));
    if (!d.CurrencyCode.isEmpty() && d.CurrencyCode.size() != 3)
        throw EKrError(QStringLiteral("Kod waluty dokumentu ma 3 litery (np. EUR)."));
    if (d.Rate < 0)
        throw EKrError(QStringLiteral("Kurs waluty nie może być ujemny."));
    if (d.SourceHash.size() > 100)
        throw EKrError(QStringLiteral("Skrót dokumentu źródłowego może mieć najwyżej 100 znaków."));
    // The foreign key only ensures that the corrected document exists. That it belongs to the same
    // company has to be checked here.
    if (d.CorrectedDocumentId != 0) {
        auto q = FCore->NewQuery(QStringLiteral("SELECT id_firma FROM kr_dokument WHERE id = :id"));
        const TDbRow qRow(*q);
        SetParamInt(*q, QStringLiteral("id"), d.CorrectedDocumentId);
        q->Open();
        if (q->Eof() || qRow.Int("id_firma") != d.CompanyId)
            throw EKrError(QStringLiteral("Nie znaleziono dokumentu korygowanego tej firmy."));
    }
    d.DueDate = DateOf(d.DueDate);
    if (d.DueDate > EncodeDate(2099, 12, 31))
        throw EKrError(QStringLiteral("Termin płatności może być najpóźniej 31.12.2099."));

    // 16. An opening balance entered twice.
    if (d.Source == kskOpeningBalance && !d.SourceHash.isEmpty()) {
        auto q = FCore->NewQuery(QStringLiteral(
            "SELECT MIN(d.id) FROM kr_dokument d WHERE d.id_kr_rok = :rok AND d.zrodlo = :zrodlo AND d.skrot_zrodla = :skrot "
            "AND d.id <> :id AND d.id_kr_dokument_korygowany IS NULL AND NOT EXISTS (SELECT 1 FROM kr_dokument s "
            "WHERE s.id_kr_dokument_korygowany = d.id)"));
        SetParamInt(*q, QStringLiteral("rok"), d.YearId);
        SetParamInt(*q, QStringLiteral("zrodlo"), KrSourceKindToDb(d.Source));
        SetParamText(*q, QStringLiteral("skrot"), d.SourceHash);
        SetParamInt(*q, QStringLiteral("id"), d.Id);
        q->Open();
        // MIN always returns one row, and its NULL means that no such document was found.
        if (!q->Fields(0).IsNull())
            throw EKrError(Format(QStringLiteral("Ten bilans otwarcia został już wprowadzony (dokument %s) - aby wprowadzić go "
                                                 "ponownie, najpierw usuń albo wystornuj poprzedni."),
                                  DocumentNumber(q->Fields(0).AsInteger())));
    }

    // 17-18. Postings.
    CheckPostings(d, year, PostingChart(d));
    // Whatever the caller sent, a saved document is in the buffer, without position or approval.
    // Only ApproveDocuments sets these.
    d.State = kdsBuffer;
    d.JournalLp = 0;
    d.ApprovedBy.clear();
    d.ApprovedAt = 0;

    // 19. The write.
    FCore->InTransaction([&] {
        // One moment serves the whole write. The transaction covers the number, the header, the
        // entries and the handlers, so none of them remains without the others.
        const TDateTime now = FCore->CurrentTime();
        if (d.Id == 0) {
            // Taken inside the transaction, right before the insert that uses it. Two simultaneous
            // saves that read the same maximum would clash on the unique number, and one of them
            // would fail instead of both getting it.
            d.NumberInJournal = NextNumberInJournal(d.YearId, d.JournalId);
            // The date parts of the pattern come from the posting date, not from the document's
            // own date.
            d.Number = FormatJournalNumber(journal.NumberPattern, journal.Code, d.NumberInJournal, d.PostingDate);
            d.CreatedBy = AUser;
            d.CreatedAt = now;
            std::unique_ptr<TDbQuery> own;
            TDbQuery* q = &FCore->KeptQuery(FCore->InsertStatement(
                QStringLiteral("kr_dokument"),
                QStringLiteral("id_firma, id_kr_rok, id_kr_okres, id_kr_dziennik, numer_w_dzienniku, numer, rodzaj_dowodu, "
                               "numer_dowodu, data_operacji, data_dowodu, data_ksiegowania, termin, id_kontrahent, opis, waluta, kurs, "
                               "zrodlo, id_zrodla, skrot_zrodla, stan, id_kr_dokument_korygowany, edytowany, utworzyl, "
                               "data_utworzenia, wersja"),
                QStringLiteral(":id_firma, :id_kr_rok, :id_kr_okres, :id_kr_dziennik, :numer_w_dzienniku, :numer, :rodzaj_dowodu, "
                               ":numer_dowodu, :data_operacji, :data_dowodu, :data_ksiegowania, :termin, :id_kontrahent, :opis, "
                               ":waluta, :kurs, :zrodlo, :id_zrodla, :skrot_zrodla, :stan, :id_kr_dokument_korygowany, :edytowany, "
                               ":utworzyl, :data_utworzenia, 1")), own);
            // Binds the columns shared with the updates; the author and time of creation are added
            // separately, since a later save must not change them.
            KrJBindHeader(*q, d);
            SetParamText(*q, QStringLiteral("utworzyl"), AUser);
            SetParamDateTime(*q, QStringLiteral("data_utworzenia"), now);
            d.Id = FCore->ExecuteInsert(*q);
            d.Version = 1;
        } else {
            // A document that stays in its journal keeps its number, even if a new posting date
            // would give other date parts. The number may already be written on paper documents,
            // and its place in the series is taken.
            if (stored.JournalId == d.JournalId) {
                d.NumberInJournal = stored.NumberInJournal;
                d.Number = stored.Number;
            } else {
                // Moved to another journal, the document takes the next number of that series. The
                // number it had is free again only if it was the highest one there.
                d.NumberInJournal = NextNumberInJournal(d.YearId, d.JournalId);
                d.Number = FormatJournalNumber(journal.NumberPattern, journal.Code, d.NumberInJournal, d.PostingDate);
            }
            // The company, the year, the state and the creation data are not in the list, so an
            // edit cannot change them. The condition stan = 1 makes the update miss a document
            // approved since it was read, and the user gets the conflict message.
            auto q = FCore->NewQuery(QStringLiteral(
                "UPDATE kr_dokument SET id_kr_okres = :id_kr_okres, id_kr_dziennik = :id_kr_dziennik, numer_w_dzienniku = "
                ":numer_w_dzienniku, numer = :numer, rodzaj_dowodu = :rodzaj_dowodu, numer_dowodu = :numer_dowodu, data_operacji = "
                ":data_operacji, data_dowodu = :data_dowodu, data_ksiegowania = :data_ksiegowania, termin = :termin, id_kontrahent = "
                ":id_kontrahent, opis = :opis, waluta = :waluta, kurs = :kurs, zrodlo = :zrodlo, id_zrodla = :id_zrodla, "
                "skrot_zrodla = :skrot_zrodla, id_kr_dokument_korygowany = :id_kr_dokument_korygowany, edytowany = :edytowany, "
                "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                "WHERE id = :id AND wersja = :wersja AND stan = 1"));
            KrJBindHeader(*q, d);
            SetParamText(*q, QStringLiteral("zmienil"), AUser);
            SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), now);
            DbExecVersionedUpdate(*q, QStringLiteral("kr_dokument"), d.Id, stored.Version, [&](const QString&) {
                throw EKrConflictError(Format(QStringLiteral("Dokument %s zmienił w międzyczasie inny użytkownik albo został "
                                                             "zatwierdzony. Odśwież dane."),
                                              DocumentLabel(stored)));
            });
            // Entries are replaced as a whole, not compared. The old ones must go first, since the
            // new ones use the same positions again. Entry ids therefore change with every save
            // and should not be stored elsewhere as lasting references.
            auto del = FCore->NewQuery(QStringLiteral("DELETE FROM kr_zapis WHERE id_kr_dokument = :id"));
            SetParamInt(*del, QStringLiteral("id"), d.Id);
            del->ExecSQL();
            d.Version = stored.Version + 1;
        }
        InsertEntries(d, d.Id);
        // The handlers come after the entries, so they can query the document as it now stands. An
        // exception from one of them leaves the transaction and the save fails.
        for (const THandlerItem& h : SaveHandlers())
            h.Handler(*this, d, AUser);
    });
    // Within a transaction that keeps its reads the document stands as written (without its entry ids): a
    // posting run writes thousands and reads none of them back.
    if (KeptJournals())
        ADocument = d;
    else
        ADocument = GetDocument(d.Id);
}

// For documents deleted by a user. AVersion is the version the user saw; 0 leaves that test out.
void TKrJournalRepository::Delete(qint32 AId, qint32 AVersion)
{
    KrJRequireRight(Access().CanDeleteDocuments(), upDelete);
    DeleteDocument(AId, AVersion);
}

// Tells whether the stored document was made from a source document. It reads the database and not
// the caller's copy, so the answer cannot be changed by filling in the source fields. Id 0 and a
// missing document give false.
bool TKrJournalRepository::IsPostedFromSource(qint32 AId)
{
    TKrDocument stored;
    return AId != 0 && FindDocument(AId, stored) && stored.Source != kskManual && stored.SourceId != 0;
}

// Entry point for posting from source documents. A buffer document that posting itself made can be
// refreshed with the right to add, so a user who posts needs no right to edit manual documents.
void TKrJournalRepository::SavePosted(TKrDocument& ADocument, const QString& AUser)
{
    const TKrJournalAccess access = Access();
    // Posting adds documents: refreshing its own buffer document asks the same right; a manual one keeps the edit right.
    if (ADocument.Id != 0 && !IsPostedFromSource(ADocument.Id))
        KrJRequireRight(access.CanEditJournal(), upEdit);
    else
        KrJRequireRight(access.CanAddDocuments(), upAdd);
    SaveDocument(ADocument, AUser, 0);
}

// The mirror of SavePosted: withdrawing a document made from a source asks the right to add, any
// other the right to delete. An unknown id takes the second path, and DeleteDocument then reports
// it as missing.
void TKrJournalRepository::DeletePosted(qint32 AId, qint32 AVersion)
{
    const TKrJournalAccess access = Access();
    if (IsPostedFromSource(AId))
        KrJRequireRight(access.CanAddDocuments(), upAdd);
    else
        KrJRequireRight(access.CanDeleteDocuments(), upDelete);
    DeleteDocument(AId, AVersion);
}

// Removes a buffer document with its entries. It has no check of rights, which Delete and
// DeletePosted make first. The document must be unlocked and its year and period open, as for a
// save.
void TKrJournalRepository::DeleteDocument(qint32 AId, qint32 AVersion)
{
    const TKrDocument d = GetDocument(AId);
    FCore->RequireBooksCompany(d.CompanyId);
    const QString label = DocumentLabel(d);
    if (d.IsApproved())
        throw EKrError(KrJPermanenceText(label, d.JournalLp));
    CheckEditLock(AId, label, 0);
    // Version 0 means that the caller has none to compare; the other conditions still apply.
    if (AVersion != 0 && AVersion != d.Version)
        throw EKrConflictError(Format(QStringLiteral("Dokument %s zmienił w międzyczasie inny użytkownik. Odśwież dane."), label));
    const TKrYear year = RequireYear(d.YearId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - zmiany nie są możliwe."), year.DisplayName()));
    const TKrPeriod period = RequirePeriod(d.PeriodId);
    if (period.Closed)
        throw EKrError(Format(QStringLiteral("Okres %s jest zamknięty."), period.Caption()));
    FCore->InTransaction([&] {
        // The entries go first, because their foreign key points to the document.
        auto z = FCore->NewQuery(QStringLiteral("DELETE FROM kr_zapis WHERE id_kr_dokument = :id"));
        SetParamInt(*z, QStringLiteral("id"), AId);
        z->ExecSQL();
        auto q = FCore->NewQuery(QStringLiteral("DELETE FROM kr_dokument WHERE id = :id AND stan = 1"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->ExecSQL();
        // No deleted row means that the document was approved or removed after it was read. The
        // exception leaves the transaction, so the entries deleted just before are not lost from
        // an approved document.
        if (q->RowsAffected() == 0)
            throw EKrConflictError(Format(QStringLiteral("Dokument %s został w międzyczasie zatwierdzony albo usunięty."), label));
    });
    // The highest number of its journal may have gone with it.
    if (TKeptJournals* kept = KeptJournals())
        kept->NextNumber.remove(qMakePair(d.YearId, d.JournalId));
}

// ---- Drafts ----

namespace {

// Puts the repository into draft mode for one operation and out of it again, also when the operation fails.
class TKrJDraftMode {
public:
    // From here on the table names, the filter and InsertEntries refer to the draft. The object
    // keeps a reference to the repository's field and has to end before the repository does.
    TKrJDraftMode(qint32& AField, qint32 ADraftId) : FField(AField) { FField = ADraftId; }
    // Sets 0 and not the earlier value, so these objects must not be nested: the inner one would
    // end the draft mode of the outer one.
    ~TKrJDraftMode() { FField = 0; }
    // A copy would end the mode when it was destroyed, while the original was still in use.
    TKrJDraftMode(const TKrJDraftMode&) = delete;
    TKrJDraftMode& operator=(const TKrJDraftMode&) = delete;

private:
    qint32& FField;
};

QString KrJDraftMissing(qint32 ADraftId) { return Format(QStringLiteral("Wersja robocza dokumentu księgowego %d nie istnieje."), ADraftId); }

} // namespace

// Reads a working copy into a document. AHeaderRowId is the header's row in the draft table, which
// differs from the id of the document being edited.
TKrDocument TKrJournalRepository::LoadDraft(qint32 ADraftId, qint32 AHeaderRowId)
{
    if (ADraftId < 1)
        throw EKrError(QStringLiteral("Podaj wersję roboczą dokumentu księgowego."));
    TKrDocument d;
    {
        // The mode ends with this block, also when the draft is missing and the exception leaves
        // it.
        TKrJDraftMode mode(FDraftId, ADraftId);
        if (!ReadDocument(AHeaderRowId, d))
            throw EKrError(KrJDraftMissing(ADraftId));
    }
    // The ids read here are rows of the draft tables. Left in place, they could be taken for ids
    // of live documents and entries. With id 0 a save would add a new document, so for an existing
    // one its own id has to be set first.
    d.Id = 0;
    for (TKrEntry& e : d.Entries) {
        e.Id = 0;
        e.DocumentId = 0;
    }
    return d;
}

// Overwrites a working copy whose header row already exists. The postings are not tested, so an
// incomplete or unbalanced document can be kept; SaveDocument tests it when it goes into the
// books.
void TKrJournalRepository::StoreDraft(qint32 ADraftId, qint32 AHeaderRowId, const TKrDocument& ADocument)
{
    // A working copy belongs to one who may add or change documents.
    const TKrJournalAccess access = Access();
    KrJRequireRight(access.CanAddDocuments() || access.CanEditJournal(), upEdit);
    if (ADraftId < 1)
        throw EKrError(QStringLiteral("Podaj wersję roboczą dokumentu księgowego."));
    FCore->RequireBooksCompany(ADocument.CompanyId);
    TKrDocument d = ADocument;
    d.Id = AHeaderRowId;
    // Numbered as in CheckPostings, so that ReadDocument returns the lines in the order in which
    // the user left them.
    for (int i = 0; i < d.Entries.size(); ++i)
        d.Entries[i].Lp = i + 1;
    // Must be set before the statements are built, since DocTable, EntryTable and InsertEntries
    // all look at FDraftId. It lasts to the end of the method.
    TKrJDraftMode mode(FDraftId, ADraftId);
    FCore->InTransaction([&] {
        auto q = FCore->NewQuery(
            QStringLiteral("UPDATE ") + DocTable()
            + QStringLiteral(" SET id_firma = :id_firma, id_kr_rok = :id_kr_rok, id_kr_okres = :id_kr_okres, id_kr_dziennik = "
                             ":id_kr_dziennik, numer_w_dzienniku = :numer_w_dzienniku, numer = :numer, rodzaj_dowodu = :rodzaj_dowodu, "
                             "numer_dowodu = :numer_dowodu, data_operacji = :data_operacji, data_dowodu = :data_dowodu, "
                             "data_ksiegowania = :data_ksiegowania, termin = :termin, id_kontrahent = :id_kontrahent, opis = :opis, "
                             "waluta = :waluta, kurs = :kurs, zrodlo = :zrodlo, id_zrodla = :id_zrodla, skrot_zrodla = :skrot_zrodla, "
                             "stan = :stan, id_kr_dokument_korygowany = :id_kr_dokument_korygowany, edytowany = :edytowany "
                             "WHERE id = :id AND id_dokument_roboczy = :roboczy"));
        // Draft rows take a zero period or journal as NULL, so a document can be kept before these
        // are chosen.
        KrJBindHeader(*q, d);
        SetParamInt(*q, QStringLiteral("id"), AHeaderRowId);
        SetParamInt(*q, QStringLiteral("roboczy"), ADraftId);
        q->ExecSQL();
        // The row is matched by its id and its draft. If none was changed, the draft has been
        // removed or the row belongs to another one, and the entries must not be written.
        if (q->RowsAffected() == 0)
            throw EKrError(KrJDraftMissing(ADraftId));
        // Replaces the draft's entries in full, as SaveDocument does for live ones. The draft id
        // in the condition keeps other working copies untouched.
        auto del = FCore->NewQuery(QStringLiteral("DELETE FROM ") + EntryTable()
                                   + QStringLiteral(" WHERE id_kr_dokument = :id AND id_dokument_roboczy = :roboczy"));
        SetParamInt(*del, QStringLiteral("id"), AHeaderRowId);
        SetParamInt(*del, QStringLiteral("roboczy"), ADraftId);
        del->ExecSQL();
        InsertEntries(d, AHeaderRowId);
    });
}

// Tells whether a document is locked and by whom. Unlike CheckEditLock it does not throw and
// passes over no draft, so a user's own edit counts too. ApprovePeriod uses it to set such
// documents aside.
bool TKrJournalRepository::IsEdited(qint32 ADocumentId, QString& AUser)
{
    AUser.clear();
    if (ADocumentId == 0)
        return false;
    auto q = FCore->NewQuery(QStringLiteral(
        "SELECT r.id, r.uzytkownik, r.stanowisko, r.zmieniono FROM dokument_blokada b JOIN dokument_roboczy r "
        "ON r.id = b.id_dokument_roboczy WHERE b.typ_dokumentu = :typ AND b.id_dokument = :id"));
    const TDbRow qRow(*q);
    SetParamText(*q, QStringLiteral("typ"), KrJournalLockType);
    SetParamInt(*q, QStringLiteral("id"), ADocumentId);
    q->Open();
    if (q->Eof())
        return false;
    AUser = qRow.Text("uzytkownik");
    return true;
}

// Gives all locked documents of a company in one query, so a list can mark them without asking
// about each row. The join is needed because the lock table does not hold the company.
QList<qint32> TKrJournalRepository::EditedDocumentIds(qint32 ACompanyId)
{
    QList<qint32> ids;
    auto q = FCore->NewQuery(QStringLiteral("SELECT b.id_dokument FROM dokument_blokada b JOIN kr_dokument d ON d.id = b.id_dokument "
                                            "WHERE b.typ_dokumentu = :typ AND d.id_firma = :id_firma"));
    SetParamText(*q, QStringLiteral("typ"), KrJournalLockType);
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        ids.append(q->Fields(0).AsInteger());
    return ids;
}

// ---- Approval and storno ----

struct TKrJournalRepository::TApproveItem {
    // A checked document with its period number, which the document itself does not carry and the
    // sorting needs.
    TKrDocument Document;
    int PeriodNumber = 0;
};

int TKrJournalRepository::Approve(qint32 AId, const QString& AUser) { return ApproveDocuments({AId}, AUser); }

// Approves a set of documents completely or not at all. The first pass loads and checks each one
// without writing; the second gives out journal positions in one transaction. It returns the
// number approved, 0 for an empty list. An id given twice passes the checks twice, and its second
// update then finds no buffer row.
int TKrJournalRepository::ApproveDocuments(const QList<qint32>& AIds, const QString& AUser)
{
    KrJRequireRight(Access().CanApprove(), upEdit);
    if (AIds.isEmpty())
        return 0;
    // Years, periods and charts are read once per call, however many documents share them.
    QHash<qint32, TKrYear> years;
    QHash<qint32, TKrPeriod> periods;
    QHash<qint32, std::shared_ptr<TChart>> charts;
    QSet<qint32> companies;
    QList<TApproveItem> items;
    items.reserve(AIds.size());
    for (const qint32 id : AIds) {
        TKrDocument d = GetDocument(id);
        if (!companies.contains(d.CompanyId)) {
            FCore->RequireBooksCompany(d.CompanyId);
            companies.insert(d.CompanyId);
        }
        const QString label = DocumentLabel(d);
        if (d.IsApproved())
            throw EKrError(Format(QStringLiteral("Dokument %s jest już zatwierdzony (pozycja dziennika %d)."), label, d.JournalLp));
        CheckEditLock(id, label, 0);
        if (!years.contains(d.YearId))
            years.insert(d.YearId, RequireYear(d.YearId));
        // The reference is used before the next document can add to the hash, since growing it may
        // move what it holds. The period below is treated alike.
        const TKrYear& year = years[d.YearId];
        if (year.IsClosed())
            throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty."), year.DisplayName()));
        if (!periods.contains(d.PeriodId))
            periods.insert(d.PeriodId, RequirePeriod(d.PeriodId));
        const TKrPeriod& period = periods[d.PeriodId];
        if (period.Closed)
            throw EKrError(Format(QStringLiteral("Okres %s dokumentu %s jest zamknięty."), period.Caption(), label));
        try {
            // The postings are tested again, since an account may have changed after the document
            // was saved, for example by getting analytics. From here on the entry can no longer be
            // corrected in place.
            CheckPostings(d, year, ChartOf(d.YearId, charts));
        } catch (const EKrError& e) {
            // In a batch the user has to know which document failed, so its number is put in front
            // of the reason.
            throw EKrError(Format(QStringLiteral("Dokument %s: %s"), label, e.Message()));
        }
        items.append({d, period.Number});
    }
    // The order in which positions are given: year, period, posting date and id. The period goes
    // before the date, so opening documents precede January and closing ones follow December. With
    // document 5 in February and document 9 in January, 9 gets the earlier position.
    std::stable_sort(items.begin(), items.end(), [](const TApproveItem& A, const TApproveItem& B) {
        if (A.Document.YearId != B.Document.YearId)
            return A.Document.YearId < B.Document.YearId;
        if (A.PeriodNumber != B.PeriodNumber)
            return A.PeriodNumber < B.PeriodNumber;
        if (A.Document.PostingDate != B.Document.PostingDate)
            return A.Document.PostingDate < B.Document.PostingDate;
        return A.Document.Id < B.Document.Id;
    });
    // All documents of one call get the same moment of approval.
    const TDateTime moment = FCore->CurrentTime();
    int count = 0;
    FCore->InTransaction([&] {
        // IS NOT NULL lets the filtered unique index of positions answer the maximum.
        TDbQuery next(*FConnection, QStringLiteral("SELECT MAX(lp_dziennika) FROM kr_dokument") + DbUpdateLockHint(*FConnection)
                                        + QStringLiteral(" WHERE id_kr_rok = :rok AND lp_dziennika IS NOT NULL"));
        TDbQuery update(*FConnection,
                        QStringLiteral("UPDATE kr_dokument SET stan = 2, lp_dziennika = :lp, zatwierdzil = :zatwierdzil, "
                                       "data_zatwierdzenia = :data_zatwierdzenia, zmienil = :zmienil, data_modyfikacji = "
                                       ":data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND stan = 1 AND wersja = :wersja"));
        const QList<THandlerItem> handlers = ApproveHandlers();
        for (TApproveItem& item : items) {
            TKrDocument& d = item.Document;
            // Asked again for each document, so it sees the position given to the one before and
            // follows each year separately. The statement is prepared once and run with the new
            // year.
            SetParamInt(next, QStringLiteral("rok"), d.YearId);
            next.Open();
            // The highest position in the year plus one: after 41 comes 42, and the first approved
            // document gets 1. The unique index on year and position refuses a duplicate if two
            // approvals ever meet.
            const int lp = (next.Fields(0).IsNull() ? 0 : next.Fields(0).AsInteger()) + 1;
            next.Close();
            SetParamInt(update, QStringLiteral("lp"), lp);
            SetParamText(update, QStringLiteral("zatwierdzil"), AUser);
            SetParamDateTime(update, QStringLiteral("data_zatwierdzenia"), moment);
            SetParamText(update, QStringLiteral("zmienil"), AUser);
            SetParamDateTime(update, QStringLiteral("data_modyfikacji"), moment);
            // State, position and approver are set together, as the table's constraint requires. A
            // document changed or approved since the first pass no longer matches version and
            // state, and the whole batch ends with a conflict.
            DbExecVersionedUpdate(update, QStringLiteral("kr_dokument"), d.Id, d.Version, [&](const QString&) {
                throw EKrConflictError(Format(QStringLiteral("Dokument %s zmienił w międzyczasie inny użytkownik albo został "
                                                             "zatwierdzony. Odśwież dane."),
                                              DocumentLabel(d)));
            });
            // The copy in memory is brought in line with the row, so the handlers see the approved
            // document without reading it again.
            d.State = kdsApproved;
            d.JournalLp = lp;
            d.ApprovedBy = AUser;
            d.ApprovedAt = moment;
            d.Version += 1;
            for (const THandlerItem& h : handlers)
                h.Handler(*this, d, AUser);
            ++count;
        }
    });
    return count;
}

// Approves what can be approved in a period and returns the ids of documents being edited in
// ASkipped. ApproveDocuments would refuse the whole batch for a single lock, so these are sorted
// out first. A lock taken after this sorting still stops the batch.
int TKrJournalRepository::ApprovePeriod(qint32 APeriodId, const QString& AUser, QList<qint32>& ASkipped)
{
    ASkipped.clear();
    KrJRequireRight(Access().CanApprove(), upEdit);
    // Called for its exception: an unknown period is an error here, not a period with nothing to
    // approve.
    RequirePeriod(APeriodId);
    QList<qint32> ids;
    {
        auto q = FCore->NewQuery(QStringLiteral("SELECT id FROM kr_dokument WHERE id_kr_okres = :id AND stan = 1 ORDER BY data_ksiegowania, id"));
        SetParamInt(*q, QStringLiteral("id"), APeriodId);
        for (q->Open(); !q->Eof(); q->Next())
            ids.append(q->Fields(0).AsInteger());
    }
    QList<qint32> free;
    free.reserve(ids.size());
    for (const qint32 id : ids) {
        QString user;
        if (IsEdited(id, user))
            ASkipped.append(id);
        else
            free.append(id);
    }
    // With every document locked or none in the buffer the list is empty and the result is 0.
    return ApproveDocuments(free, AUser);
}

// For callers that have no use for the skipped documents; they are still left out.
int TKrJournalRepository::ApprovePeriod(qint32 APeriodId, const QString& AUser)
{
    QList<qint32> skipped;
    return ApprovePeriod(APeriodId, AUser, skipped);
}

// Chooses a posting date for a storno. While the document's period is open it is the document's
// own date, so the two offset each other in the same month. Otherwise it is the first day of a
// later open month: for a document of 20 March with March and April closed, 1 May.
TDateTime TKrJournalRepository::DefaultStornoDate(const TKrDocument& ADocument)
{
    const TKrPeriod period = RequirePeriod(ADocument.PeriodId);
    if (!period.Closed)
        return ADocument.PostingDate;
    // Only a month can give way to a later month. A closed opening or closing period leads to the
    // error, and the period has to be reopened or a date given.
    if (period.IsMonth())
        for (const TKrPeriod& p : FCore->GetPeriods(period.YearId))
            if (p.IsMonth() && p.Number > period.Number && !p.Closed)
                return p.DateFrom;
    throw EKrError(Format(QStringLiteral("Okres %s dokumentu i późniejsze miesiące są zamknięte - otwórz okres, aby zaksięgować storno."),
                          period.Caption()));
}

// Creates the reversing document for an approved one, in the buffer, where it still has to be
// approved before it has a journal position. It asks the right to approve, not the right to add.
// APostingDate 0 lets DefaultStornoDate choose.
TKrDocument TKrJournalRepository::Storno(qint32 AId, TKrReversalKind AKind, const QString& AUser, TDateTime APostingDate)
{
    KrJRequireRight(Access().CanApprove(), upEdit);
    const TKrDocument d = GetDocument(AId);
    FCore->RequireBooksCompany(d.CompanyId);
    const QString label = DocumentLabel(d);
    CheckEditLock(AId, label, 0);
    if (!d.IsApproved())
        throw EKrError(Format(QStringLiteral("Dokument %s jest w buforze - popraw go albo usuń; storno dotyczy dokumentów zatwierdzonych."),
                              label));
    {
        // A document can have one storno, and one still in the buffer counts. Deleting that one
        // makes room for another.
        auto q = FCore->NewQuery(QStringLiteral("SELECT MIN(id) FROM kr_dokument WHERE id_kr_dokument_korygowany = :id"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        q->Open();
        if (!q->Fields(0).IsNull())
            throw EKrError(Format(QStringLiteral("Dokument %s ma już storno (dokument %s)."), label,
                                  DocumentLabel(q->Fields(0).AsInteger())));
    }
    TKrJournal journal;
    if (!FindJournal(d.JournalId, journal))
        throw EKrError(QStringLiteral("Nie znaleziono dziennika dokumentu."));
    TKrDocument s;
    InitKrDocument(s, d.CompanyId, d.YearId);
    s.JournalId = journal.Id;
    TKrJournal general;
    // A new document cannot be put in an inactive journal, so the active general journal takes its
    // place. If there is none, the original journal stays and SaveDocument refuses it with its own
    // message.
    if (!journal.Active && FindJournalByKind(d.CompanyId, kjkGeneral, general))
        s.JournalId = general.Id;
    s.PostingDate = APostingDate != 0 ? DateOf(APostingDate) : DefaultStornoDate(d);
    s.OperationDate = s.PostingDate;
    s.DocumentDate = s.PostingDate;
    s.DocumentKind = d.DocumentKind;
    s.DocumentNumber = d.DocumentNumber;
    s.ContractorId = d.ContractorId;
    s.CurrencyCode = d.CurrencyCode;
    s.Rate = d.Rate;
    // The storno keeps the source of the original, so FindDocumentsBySource returns them together.
    s.Source = d.Source;
    s.SourceId = d.SourceId;
    s.CorrectedDocumentId = d.Id;
    // Cut to 500 characters, the limit SaveDocument applies; the added words would otherwise make
    // a long description too long and block the storno.
    s.Description = Format(QStringLiteral("%s dokumentu %s (poz. dziennika %d)%s"), KrReversalKindCaption(AKind), label, d.JournalLp,
                           d.Description.isEmpty() ? QString() : QStringLiteral(": ") + d.Description)
                        .left(500);
    for (const TKrEntry& e : d.Entries) {
        TKrEntry c = e;
        c.Id = 0;
        c.DocumentId = 0;
        // For a debit of 100.00 the red kind writes a debit of -100.00, so the turnovers fall back
        // to what they were. The black kind writes a credit of 100.00: the balance returns to zero
        // but both turnovers stay higher. The currency amount changes sign along with the amount.
        if (AKind == krkRed) {
            c.Amount = -c.Amount;
            c.CurrencyAmount = -c.CurrencyAmount;
        } else {
            c.Side = KrSideOpposite(c.Side);
        }
        s.Entries.append(c);
    }
    // Goes the common way, so period, accounts and balance are tested as for any new document; a
    // storno into a closed period is refused there.
    SaveDocument(s, AUser, 0);
    return s;
}

// ---- Periods ----

void TKrJournalRepository::InsertPeriodHistory(qint32 APeriodId, TKrPeriodAction AAction, const QString& AReason, const QString& AUser)
{
    // Writes one line of history. ClosePeriod and ReopenPeriod call it in the transaction that
    // changes the period, so a change and its record exist together.
    auto q = FCore->NewQuery(QStringLiteral(
        "INSERT INTO kr_okres_historia (id_kr_okres, akcja, powod, uzytkownik, data) VALUES (:id_kr_okres, :akcja, :powod, :uzytkownik, :data)"));
    SetParamInt(*q, QStringLiteral("id_kr_okres"), APeriodId);
    SetParamInt(*q, QStringLiteral("akcja"), KrPeriodActionToDb(AAction));
    SetParamText(*q, QStringLiteral("powod"), AReason);
    SetParamText(*q, QStringLiteral("uzytkownik"), AUser);
    SetParamDateTime(*q, QStringLiteral("data"), FCore->CurrentTime());
    q->ExecSQL();
}

// Lists all periods of a year with their document counts. The counts come from one grouped query;
// periods without documents are not in it and get zeros from the default value.
TKrPeriodInfos TKrJournalRepository::GetPeriodInfos(qint32 AYearId)
{
    QHash<qint32, QPair<int, int>> counts;
    {
        auto q = FCore->NewQuery(QStringLiteral(
            "SELECT id_kr_okres, COUNT(*) AS liczba, COALESCE(SUM(CASE WHEN stan = 1 THEN 1 ELSE 0 END), 0) AS bufor "
            "FROM kr_dokument WHERE id_kr_rok = :rok GROUP BY id_kr_okres"));
        const TDbRow qRow(*q);
        SetParamInt(*q, QStringLiteral("rok"), AYearId);
        for (q->Open(); !q->Eof(); q->Next())
            counts.insert(qRow.Int("id_kr_okres"),
                          {qRow.Int("liczba"), qRow.Int("bufor")});
    }
    TKrPeriodInfos infos;
    for (const TKrPeriod& p : FCore->GetPeriods(AYearId)) {
        const auto c = counts.value(p.Id, {0, 0});
        infos.append({p, c.first, c.second});
    }
    return infos;
}

// ClosePeriod requires this to be 0, since a document left in the buffer could no longer be
// approved in a closed period.
int TKrJournalRepository::BufferCount(qint32 APeriodId)
{
    return static_cast<int>(KrJCount(*FCore, QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_okres = :id AND stan = 1"),
                                     QStringLiteral("id"), APeriodId));
}

// Closes a period once its documents are all approved and the months before it are closed. The
// tests come before the transaction, in which the flag and the history are written together.
void TKrJournalRepository::ClosePeriod(qint32 APeriodId, const QString& AUser)
{
    KrJRequireRight(Access().CanClosePeriods(), upEdit);
    const TKrPeriod period = RequirePeriod(APeriodId);
    const TKrYear year = RequireYear(period.YearId);
    FCore->RequireBooksCompany(year.CompanyId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty."), year.DisplayName()));
    if (period.Closed)
        throw EKrError(Format(QStringLiteral("Okres %s jest już zamknięty."), period.Caption()));
    const int buffer = BufferCount(APeriodId);
    if (buffer > 0)
        throw EKrError(Format(QStringLiteral("Okres %s ma dokumenty w buforze (%d) - zatwierdź je albo usuń przed zamknięciem."),
                              period.Caption(), buffer));
    // Months close in order: March cannot be closed while February is open. The closing period
    // needs every month closed. The opening period has no such condition and can be closed at any
    // time.
    if (period.IsMonth() || period.IsClosing())
        for (const TKrPeriod& p : FCore->GetPeriods(year.Id))
            if (p.IsMonth() && !p.Closed && (period.IsClosing() || p.Number < period.Number))
                throw EKrError(Format(QStringLiteral("Najpierw zamknij okres %s."), p.Caption()));
    FCore->InTransaction([&] {
        FCore->SetPeriodClosedUnchecked(APeriodId, true, AUser);
        InsertPeriodHistory(APeriodId, kpaClose, QString(), AUser);
    });
    LogInfoFmt(QStringLiteral("Księgi rachunkowe: zamknięto okres %s roku %s (firma id %d), %s."), period.Caption(),
               year.DisplayName(), year.CompanyId, AUser);
}

// Undoes a closing. It needs an administrator and a written reason of at most 500 characters, the
// size of the history column, because figures that were final can change again.
void TKrJournalRepository::ReopenPeriod(qint32 APeriodId, const QString& AReason, const QString& AUser)
{
    if (!Access().CanReopenPeriods())
        throw EKrError(QStringLiteral("Otwarcie okresu wymaga uprawnień administratora."));
    const QString reason = AReason.trimmed();
    if (reason.isEmpty())
        throw EKrError(QStringLiteral("Podaj powód otwarcia okresu."));
    if (reason.size() > 500)
        throw EKrError(Format(QStringLiteral("Powód może mieć najwyżej %d znaków."), 500));
    const TKrPeriod period = RequirePeriod(APeriodId);
    const TKrYear year = RequireYear(period.YearId);
    FCore->RequireBooksCompany(year.CompanyId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - najpierw otwórz rok."), year.DisplayName()));
    if (!period.Closed)
        throw EKrError(Format(QStringLiteral("Okres %s nie jest zamknięty."), period.Caption()));
    // Reopening a month also opens the later closed months and the closing period, which keeps the
    // order ClosePeriod relies on. With October to December and the closing period closed,
    // reopening October opens all four. The opening and closing periods are opened alone.
    TKrPeriods toOpen{period};
    if (period.IsMonth())
        for (const TKrPeriod& p : FCore->GetPeriods(year.Id))
            if (p.Id != period.Id && p.Closed && ((p.IsMonth() && p.Number > period.Number) || p.IsClosing()))
                toOpen.append(p);
    FCore->InTransaction([&] {
        // Each opened period gets its own history row with the same reason, so the history shows
        // the ones opened along with the chosen month too.
        for (const TKrPeriod& p : toOpen) {
            FCore->SetPeriodClosedUnchecked(p.Id, false, AUser);
            InsertPeriodHistory(p.Id, kpaReopen, reason, AUser);
        }
    });
    QStringList captions;
    for (const TKrPeriod& p : toOpen)
        captions << p.Caption();
    LogWarningFmt(QStringLiteral("Księgi rachunkowe: otwarto okres %s roku %s (firma id %d) - %s, %s, powód: %s."),
                  captions.join(QStringLiteral(", ")), year.DisplayName(), year.CompanyId,
                  FormatDateTime(QStringLiteral("yyyy-mm-dd"), FCore->CurrentTime()), AUser, reason);
}

// Newest first. The id decides between rows with the same time, as periods opened together can
// have.
TKrPeriodHistories TKrJournalRepository::GetPeriodHistory(qint32 AYearId)
{
    TKrPeriodHistories list;
    auto q = FCore->NewQuery(QStringLiteral(
        "SELECT h.*, o.numer, o.data_od FROM kr_okres_historia h JOIN kr_okres o ON o.id = h.id_kr_okres WHERE o.id_kr_rok = :rok "
        "ORDER BY h.data DESC, h.id DESC"));
    const TDbRow qRow(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrPeriodHistory h;
        h.Id = qRow.Int("id");
        h.PeriodId = qRow.Int("id_kr_okres");
        h.PeriodNumber = qRow.Int("numer");
        h.PeriodDateFrom = KrJDay(*q, QStringLiteral("data_od"));
        h.Action = KrPeriodActionFromDb(qRow.Int("akcja"));
        h.Reason = qRow.Text("powod");
        h.UserName = qRow.Text("uzytkownik");
        h.ChangedAt = qRow.DateTime("data");
        list.append(h);
    }
    return list;
}

// ---- Turnovers ----

TKrJournalRepository::TTurnoverSums TKrJournalRepository::ReadTurnoverSums(qint32 AYearId, int AFirst, int ATo, bool AApprovedOnly,
                                                                           const QString& AFilter)
{
    // The periods matter only as the opening (0), those before the range and those in it: one group of each per
    // account and side instead of one per month.
    enum { cAccount, cPart, cSide, cSum };
    // Sorts periods into three parts: 0 opening, 1 before the range, 2 in the range. For a range
    // of 4 to 6, period 0 gives part 0, periods 1 to 3 part 1 and periods 4 to 6 part 2; later
    // ones are left out. AFilter is SQL text that begins with AND and uses the aliases of this
    // query.
    auto q = FCore->NewQuery(
        QStringLiteral("SELECT z.id_kr_konto, CASE WHEN o.numer = 0 THEN 0 WHEN o.numer < :od THEN 1 ELSE 2 END AS czesc, z.strona, "
                       "(COALESCE(SUM(z.kwota), 0) + 0.0) AS suma FROM kr_zapis z "
                       "JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_okres o ON o.id = d.id_kr_okres "
                       "WHERE d.id_kr_rok = :rok AND o.numer <= :do")
        + (AApprovedOnly ? QStringLiteral(" AND d.stan = 2") : QString()) + AFilter
        + QStringLiteral(" GROUP BY z.id_kr_konto, czesc, z.strona"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("od"), AFirst);
    SetParamInt(*q, QStringLiteral("do"), ATo);
    TTurnoverSums sums;
    // One short record per account, part and side. Analytic sums are not added to their parents
    // here; ChartTurnovers does that.
    for (q->Open(); !q->Eof(); q->Next())
        sums.append({q->Fields(cAccount).AsInteger(), q->Fields(cPart).AsInteger(),
                     KrSideFromDb(q->Fields(cSide).AsInteger()) == ksDebit, RoundAmount(KrFieldAsCurrency(q->Fields(cSum)))});
    return sums;
}

// Makes one row for each account of the year, also those without postings, and adds the sums to
// the account and to all accounts above it. Several lists can be given, and their sums add up,
// which GetYearEndTurnovers uses. AParents, if given, receives the ids of accounts that have
// others below them.
TKrTurnovers TKrJournalRepository::ChartTurnovers(const TKrYear& AYear, const QList<const TTurnoverSums*>& ASums, QSet<qint32>* AParents)
{
    const TKrAccounts accounts = FCore->GetAccounts(AYear.Id);
    TKrTurnovers rows;
    rows.reserve(accounts.size());
    QHash<qint32, int> index;
    index.reserve(accounts.size());
    // The rows stand in the order of the chart, so one position serves the account, its row and
    // its entry in parentOf.
    for (int i = 0; i < accounts.size(); ++i) {
        const TKrAccount& a = accounts.at(i);
        TKrTurnover t;
        t.AccountId = a.Id;
        t.AccountNumber = a.Number;
        t.AccountName = a.Name;
        t.Kind = a.Kind;
        t.Level = a.Level;
        t.MarkerS12_1 = a.MarkerS12_1;
        t.MarkerS12_2 = a.MarkerS12_2;
        t.MarkerS12_3 = a.MarkerS12_3;
        t.TaxCategory = a.TaxCategory;
        t.IncomeSource = a.IncomeSource;
        rows.append(t);
        index.insert(a.Id, i);
    }
    QList<int> parentOf(accounts.size(), -1);
    for (int i = 0; i < accounts.size(); ++i)
        if (accounts.at(i).ParentId != 0) {
            // A parent that is not in the chart gives -1, the same as none, and the adding stops
            // there.
            parentOf[i] = index.value(accounts.at(i).ParentId, -1);
            if (AParents)
                AParents->insert(accounts.at(i).ParentId);
        }
    for (const TTurnoverSums* sums : ASums)
        for (const TTurnoverSum& s : *sums) {
            // A sum for an account outside the chart gives -1 and is passed over by the loop's own
            // condition.
            int i = index.value(s.AccountId, -1);
            // An account's ancestors are at most five levels up; the bound also stops a damaged chart's loop.
            for (int depth = 0; i >= 0 && depth < 8; i = parentOf.at(i), ++depth) {
                TKrTurnover& t = rows[i];
                // The opening balance has its own columns and is not part of the cumulative
                // turnovers. The continue still goes on to the parent account, because the loop's
                // step is carried out.
                if (s.Part == kpOpening) {
                    (s.Debit ? t.OpeningDebit : t.OpeningCredit) += s.Sum;
                    continue;
                }
                (s.Debit ? t.CumulativeDebit : t.CumulativeCredit) += s.Sum;
                // Cumulative turnovers run from period 1 to the end of the range, period turnovers
                // only within it. For April to June, 100.00 posted in February and 50.00 in May
                // give 150.00 cumulative and 50.00 for the period.
                if (s.Part == kpInRange)
                    (s.Debit ? t.PeriodDebit : t.PeriodCredit) += s.Sum;
            }
        }
    return rows;
}

// Reads the sums and spreads them over the chart. ALeftOut names documents to treat as absent; an
// empty set adds no condition.
TKrTurnovers TKrJournalRepository::ComputeTurnovers(const TKrYear& AYear, int APeriodFrom, int APeriodTo, bool AApprovedOnly,
                                                   QSet<qint32>* AParents, const QSet<qint32>& ALeftOut)
{
    QString leftOut;
    if (!ALeftOut.isEmpty()) {
        QList<qint32> ids(ALeftOut.begin(), ALeftOut.end());
        // A set has no fixed order. Sorted ids give the same query text for the same documents.
        // They are numbers, so they can stand in the text directly.
        std::sort(ids.begin(), ids.end());
        QStringList texts;
        for (const qint32 id : ids)
            texts.append(QString::number(id));
        leftOut = QStringLiteral(" AND d.id NOT IN (") + texts.join(QStringLiteral(", ")) + u')';
    }
    // A range beginning at 0 is treated as beginning at 1, because the opening period always goes
    // to its own columns and would otherwise have no place in the range.
    const TTurnoverSums sums = ReadTurnoverSums(AYear.Id, std::max(APeriodFrom, 1), APeriodTo, AApprovedOnly, leftOut);
    return ChartTurnovers(AYear, {&sums}, AParents);
}

namespace {

// Looks at the six sums and not at the balance: an account with 100.00 on each side has a zero
// balance and still belongs in a list of turnovers.
bool KrJHasSums(const TKrTurnover& T)
{
    const Currency zero;
    return T.OpeningDebit != zero || T.OpeningCredit != zero || T.PeriodDebit != zero || T.PeriodCredit != zero
           || T.CumulativeDebit != zero || T.CumulativeCredit != zero;
}

} // namespace

// Returns each account with turnovers, parents included. A parent already contains its analytics,
// so adding up all rows would count amounts more than once. The year must belong to the given
// company.
TKrTurnovers TKrJournalRepository::GetTurnovers(qint32 ACompanyId, qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly,
                                              const QSet<qint32>& ALeftOut)
{
    const TKrYear year = RequireYear(AYearId);
    if (year.CompanyId != ACompanyId)
        throw EKrError(QStringLiteral("Rok obrotowy należy do innej firmy."));
    TKrTurnovers all = ComputeTurnovers(year, APeriodFrom, APeriodTo, AApprovedOnly, nullptr, ALeftOut);
    all.removeIf([](const TKrTurnover& T) { return !KrJHasSums(T); });
    return all;
}

// Returns rows that do not overlap, so that they can be added up. With AIncludeEmpty accounts
// without turnovers stay in as well.
TKrTurnovers TKrJournalRepository::GetTurnoverSheet(qint32 AYearId, int APeriodFrom, int APeriodTo, int ALevel, bool AApprovedOnly,
                                                   bool AIncludeEmpty)
{
    const TKrYear year = RequireYear(AYearId);
    QSet<qint32> parents;
    TKrTurnovers all = ComputeTurnovers(year, APeriodFrom, APeriodTo, AApprovedOnly, &parents);
    all.removeIf([&](const TKrTurnover& T) {
        const bool leaf = !parents.contains(T.AccountId);
        // At level 2 the sheet shows accounts of level 2, whose sums hold everything below them,
        // and accounts of level 1 without analytics. A level-1 account with analytics is left out,
        // as its amounts are already in the rows below. Level 0 shows the lowest accounts alone.
        const bool shown = ALevel > 0 ? (T.Level == ALevel || (T.Level < ALevel && leaf)) : leaf;
        return !shown || (!AIncludeEmpty && !KrJHasSums(T));
    });
    return all;
}

// Approved turnovers of the whole year for the lowest accounts. The sums of closed periods are
// kept between calls and only the rest is read anew, which makes repeated calls in a year with
// many closed months cheap.
TKrTurnovers TKrJournalRepository::GetYearEndTurnovers(qint32 AYearId)
{
    const TKrYear year = RequireYear(AYearId);
    // No document of a closed period is saved, approved or removed while it stays closed; the key also holds what
    // its documents are, should a writer go round that rule, and the history of closing and reopening.
    QList<qint32> closed;
    QString key;
    // The opening period is left to the part that is read each time, even if it is closed. The key
    // starts with each closed period and the moment it was closed.
    for (const TKrPeriod& p : FCore->GetPeriods(AYearId))
        if (p.Closed && p.Number != 0) {
            closed.append(p.Id);
            key += QStringLiteral("%1@%2;").arg(p.Id).arg(p.ClosedAt, 0, 'f', 9);
        }
    QString inClosed = QStringLiteral(" AND d.id_kr_okres IN (");
    for (qsizetype i = 0; i < closed.size(); ++i)
        inClosed += (i > 0 ? QStringLiteral(", ") : QString()) + QString::number(closed[i]);
    inClosed += u')';
    if (!closed.isEmpty()) {
        // Adds five figures to the key: the number of documents, the highest id, the sums of
        // versions and of states, and the latest history row of the year. An edit raises the
        // versions and an approval the states, so either makes the key differ.
        auto q = FCore->NewQuery(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(d.id), 0), COALESCE(SUM(d.wersja), 0), COALESCE(SUM(d.stan), 0), "
                                                "(SELECT COALESCE(MAX(h.id), 0) FROM kr_okres_historia h JOIN kr_okres o ON o.id = h.id_kr_okres "
                                                "WHERE o.id_kr_rok = :rok_historii) FROM kr_dokument d WHERE d.id_kr_rok = :rok")
                                 + inClosed);
        SetParamInt(*q, QStringLiteral("rok"), AYearId);
        SetParamInt(*q, QStringLiteral("rok_historii"), AYearId);
        q->Open();
        for (int i = 0; i < 5; ++i)
            key += QString::number(q->Fields(i).AsInt64()) + u';';
    }
    if (closed.isEmpty() || FClosedSums.YearId != AYearId || FClosedSums.Key != key) {
        // Emptied before the new reading: if that fails, the old sums are not left behind under a
        // key that no longer fits. With no closed period it stays empty and adds nothing below.
        FClosedSums = TClosedSums();
        if (!closed.isEmpty()) {
            FClosedSums.Sums = ReadTurnoverSums(AYearId, 1, 99, true, inClosed);
            FClosedSums.YearId = AYearId;
            FClosedSums.Key = key;
        }
    }
    // The rest of the year is the same condition turned into NOT IN. The replacement changes
    // inClosed itself, so it cannot be used for the closed part after this. With no closed period
    // the list would be empty and invalid in SQL, hence no condition at all.
    const TTurnoverSums open =
        ReadTurnoverSums(AYearId, 1, 99, true, closed.isEmpty() ? QString() : inClosed.replace(QStringLiteral(" IN ("), QStringLiteral(" NOT IN (")));
    QSet<qint32> parents;
    TKrTurnovers all = ChartTurnovers(year, {&FClosedSums.Sums, &open}, &parents);
    all.removeIf([&](const TKrTurnover& T) { return parents.contains(T.AccountId) || !KrJHasSums(T); });
    return all;
}

// The turnover sheet at level 1, so each synthetic account appears once with its analytics
// included.
TKrTurnovers TKrJournalRepository::GetGeneralLedger(qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly)
{
    return GetTurnoverSheet(AYearId, APeriodFrom, APeriodTo, 1, AApprovedOnly, false);
}

// Gives 0 for a year without accounts.
int TKrJournalRepository::MaxAccountLevel(qint32 AYearId)
{
    return static_cast<int>(
        KrJCount(*FCore, QStringLiteral("SELECT MAX(poziom) FROM kr_konto WHERE id_kr_rok = :rok"), QStringLiteral("rok"), AYearId));
}

// The returned source holds a plain pointer to this repository and must not be used after the
// repository is gone, even though the source itself is shared.
std::shared_ptr<IKrTurnoverSource> TKrJournalRepository::TurnoverSource(TKrLeftOutDocuments ALeftOut)
{
    return std::make_shared<TKrJournalTurnoverSource>(this, std::move(ALeftOut));
}

TKrJournalTurnoverSource::TKrJournalTurnoverSource(TKrJournalRepository* ARepository, TKrLeftOutDocuments ALeftOut)
    : FRepository(ARepository), FLeftOut(std::move(ALeftOut))
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Źródło obrotów wymaga repozytorium dziennika."));
}

// The set of documents to leave out is asked for at each call, so it follows changes made since
// the source was created. Without a function nothing is left out.
TKrTurnovers TKrJournalTurnoverSource::GetTurnovers(qint32 ACompanyId, qint32 AYearId, int APeriodFrom, int APeriodTo,
                                                   bool AApprovedOnly)
{
    return FRepository->GetTurnovers(ACompanyId, AYearId, APeriodFrom, APeriodTo, AApprovedOnly,
                                     FLeftOut ? FLeftOut(AYearId) : QSet<qint32>());
}

// ---- Journal printout and account card ----

TKrJournalReport TKrJournalRepository::GetJournalReport(qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly,
                                                        qint32 AJournalId)
{
    // Collects the documents that ReadJournalReport hands over one by one. Suitable when the whole
    // report is needed at once; a long printout can use ReadJournalReport directly and hold one
    // document at a time.
    TKrJournalLines lines;
    TKrJournalReport r = ReadJournalReport(AYearId, APeriodFrom, APeriodTo, AApprovedOnly, AJournalId,
                                           [&](const TKrJournalReport&, const TKrJournalLines& ALines) { lines.append(ALines); });
    r.Lines = std::move(lines);
    return r;
}

// Passes the journal to ADocument document by document, with totals, and returns the report
// without its lines. Memory use depends on the longest document and not on the length of the year.
TKrJournalReport TKrJournalRepository::ReadJournalReport(qint32 AYearId, int APeriodFrom, int APeriodTo, bool AApprovedOnly,
                                                         qint32 AJournalId, const TKrJournalDocumentProc& ADocument)
{
    TKrJournalReport r;
    r.YearId = AYearId;
    r.PeriodFrom = APeriodFrom;
    r.PeriodTo = APeriodTo;
    r.ApprovedOnly = AApprovedOnly;
    const QString filter = (AApprovedOnly ? QStringLiteral(" AND d.stan = 2") : QString())
                           + (AJournalId != 0 ? QStringLiteral(" AND d.id_kr_dziennik = :dziennik") : QString());
    {
        // The amounts carried forward are the sums of all periods before the range, the opening
        // balance included: for a range from 4 these are periods 0 to 3. A range from 0 has
        // nothing before it and carries zero. The state and journal filters apply as in the main
        // query.
        auto q = FCore->NewQuery(QStringLiteral("SELECT z.strona, (COALESCE(SUM(z.kwota), 0) + 0.0) AS suma FROM kr_zapis z "
                                                "JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_okres o ON o.id = d.id_kr_okres "
                                                "WHERE d.id_kr_rok = :rok AND o.numer < :od")
                                 + filter + QStringLiteral(" GROUP BY z.strona"));
        const TDbRow qRow(*q);
        SetParamInt(*q, QStringLiteral("rok"), AYearId);
        SetParamInt(*q, QStringLiteral("od"), APeriodFrom);
        SetParamInt(*q, QStringLiteral("dziennik"), AJournalId);
        for (q->Open(); !q->Eof(); q->Next())
            (qRow.Int("strona") == 1 ? r.CarriedDebit : r.CarriedCredit) =
                RoundAmount(KrFieldAsCurrency(qRow.Field("suma")));
    }
    // The columns are read by position, in this order.
    enum { cId, cJournalLp, cNumber, cJournalCode, cPeriod, cPostingDate, cOperationDate, cKind, cProof, cDocumentText, cLp,
           cAccountNumber, cAccountName, cSide, cAmount, cCurrency, cCurrencyAmount, cText };
    // Approved documents come in the order of their positions. Buffer documents have none, so the
    // CASE puts them behind, sorted by period and date. The id keeps the lines of one document
    // together, which the grouping below needs.
    auto q = FCore->NewQuery(
        QStringLiteral("SELECT d.id, d.lp_dziennika, d.numer AS numer_dokumentu, j.kod, o.numer AS numer_okresu, d.data_ksiegowania, "
                       "d.data_operacji, d.rodzaj_dowodu, d.numer_dowodu, d.opis AS opis_dokumentu, z.lp, k.numer AS numer_konta, "
                       "k.nazwa AS nazwa_konta, z.strona, z.kwota, z.waluta, z.kwota_waluta, z.opis FROM kr_zapis z "
                       "JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_konto k ON k.id = z.id_kr_konto "
                       "JOIN kr_dziennik j ON j.id = d.id_kr_dziennik JOIN kr_okres o ON o.id = d.id_kr_okres "
                       "WHERE d.id_kr_rok = :rok AND o.numer >= :od AND o.numer <= :do")
        + filter
        + QStringLiteral(" ORDER BY CASE WHEN d.lp_dziennika IS NULL THEN 1 ELSE 0 END, d.lp_dziennika, o.numer, d.data_ksiegowania, "
                         "d.id, z.lp"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    SetParamInt(*q, QStringLiteral("od"), APeriodFrom);
    SetParamInt(*q, QStringLiteral("do"), APeriodTo);
    SetParamInt(*q, QStringLiteral("dziennik"), AJournalId);
    // The running totals start from the amounts carried forward, so the last document ends with
    // the final totals of the report.
    Currency runningDebit = r.CarriedDebit, runningCredit = r.CarriedCredit, documentTotal;
    qint32 currentId = 0;
    TKrJournalLines lines; // of the current document only
    TKrJournalLine head;   // the document's own columns, shared by its lines
    QHash<QString, QPair<QString, QString>> accounts;
    // Completes a document. Its total and the running totals are known after its last line, so
    // they are written to all its lines at this point. The report passed along holds the totals up
    // to and including this document.
    const auto finish = [&] {
        if (lines.isEmpty())
            return;
        for (TKrJournalLine& l : lines) {
            l.DocumentTotal = documentTotal;
            l.CumulativeDebit = runningDebit;
            l.CumulativeCredit = runningCredit;
        }
        ADocument(r, lines);
        lines.clear();
    };
    for (q->Open(); !q->Eof(); q->Next()) {
        const qint32 id = q->Fields(cId).AsInteger();
        // The empty list marks the first row, when currentId says nothing yet. The previous
        // document has to be finished before the total is reset, or it would get the total of the
        // next one.
        if (lines.isEmpty() || id != currentId) {
            finish();
            currentId = id;
            documentTotal = Currency();
            ++r.DocumentCount;
            head = TKrJournalLine();
            head.DocumentId = id;
            head.JournalLp = q->Fields(cJournalLp).AsInteger();
            head.Number = q->Fields(cNumber).AsString();
            head.JournalCode = q->Fields(cJournalCode).AsString();
            head.PeriodNumber = q->Fields(cPeriod).AsInteger();
            head.PostingDate = DateOf(q->Fields(cPostingDate).AsDateTime());
            head.OperationDate = DateOf(q->Fields(cOperationDate).AsDateTime());
            head.DocumentKind = q->Fields(cKind).AsString();
            head.DocumentNumber = q->Fields(cProof).AsString();
            head.DocumentDescription = q->Fields(cDocumentText).AsString();
        }
        // Starts as a copy of the document's own columns, so these are read once for each document
        // and not for each line.
        TKrJournalLine& l = lines.emplace_back(head);
        l.EntryLp = q->Fields(cLp).AsInteger();
        // Account numbers and names repeat over the whole printout: one copy of each.
        const QString number = q->Fields(cAccountNumber).AsString();
        auto account = accounts.constFind(number);
        if (account == accounts.constEnd())
            account = accounts.insert(number, {number, q->Fields(cAccountName).AsString()});
        l.AccountNumber = account->first;
        l.AccountName = account->second;
        l.Side = KrSideFromDb(q->Fields(cSide).AsInteger());
        l.Amount = KrFieldAsCurrency(q->Fields(cAmount));
        l.CurrencyCode = q->Fields(cCurrency).AsString();
        l.CurrencyAmount = KrFieldAsCurrency(q->Fields(cCurrencyAmount));
        l.Description = q->Fields(cText).AsString();
        // The document total adds the debit side alone, as both sides of a balanced document are
        // equal.
        if (l.Side == ksDebit) {
            runningDebit += l.Amount;
            documentTotal += l.Amount;
            r.TotalDebit += l.Amount;
        } else {
            runningCredit += l.Amount;
            r.TotalCredit += l.Amount;
        }
    }
    // No further row follows the last document, so it has to be finished here.
    finish();
    return r;
}

namespace {

// The documents of a journal file and their order: that of the document list sorted by journal position.
// An approved document always has a position, unique in its year, so the position alone orders them; the
// explicit IS NOT NULL lets the year's partial index of positions walk them in order; with the id after it
// SQLite takes the entries in the order of their own unique index too, so a year's lines are never sorted.
const char* const KrJpkDocumentsFrom = " FROM kr_dokument d JOIN kr_okres o ON o.id = d.id_kr_okres";
// The parameters :firma and :rok must be bound by every query that uses this text. Opening
// documents are left out by their period, so the debit and credit totals of the file cover the
// turnovers alone.
const char* const KrJpkDocumentsWhere =
    " WHERE d.id_firma = :firma AND d.id_kr_rok = :rok AND d.stan = 2 AND d.lp_dziennika IS NOT NULL AND o.numer <> 0";
const char* const KrJpkDocumentsOrder = " ORDER BY d.lp_dziennika, d.id";

} // namespace

namespace {

// The rows of the journal file's query through TDbQuery: any provider.
class TKrJpkQueryRows {
public:
    // Holds a reference and no data; the query must outlive it. Its methods have the same names as
    // those of TKrJpkSQLiteRows, which lets KrReadJpkRows take either one without virtual calls.
    explicit TKrJpkQueryRows(TDbQuery& AQuery) : FQuery(AQuery) {}
    void Open() { FQuery.Open(); }
    bool Eof() const { return FQuery.Eof(); }
    void Next() { FQuery.Next(); }
    bool IsNull(int AColumn) const { return FQuery.Fields(AColumn).IsNull(); }
    qint32 Int(int AColumn) const { return FQuery.Fields(AColumn).AsInteger(); }
    QString Text(int AColumn) const { return FQuery.Fields(AColumn).AsString(); }
    TDateTime Stamp(int AColumn) const { return FQuery.Fields(AColumn).AsDateTime(); }
    Currency Amount(int AColumn) const { return KrFieldAsCurrency(FQuery.Fields(AColumn)); }

private:
    TDbQuery& FQuery;
};

// The same rows straight from SQLite, without a field object per value: a year's file reads millions.
class TKrJpkSQLiteRows {
public:
    // The counterpart for SQLite. It borrows the row reader, whose column values are valid for the
    // current row.
    explicit TKrJpkSQLiteRows(TSQLiteRows& ARows) : FRows(ARows) {}
    void Open() { FRows.Open(); }
    bool Eof() const { return FRows.Eof(); }
    void Next() { FRows.Next(); }
    bool IsNull(int AColumn) const { return FRows.IsNull(AColumn); }
    qint32 Int(int AColumn) const { return FRows.AsInteger(AColumn); }
    QString Text(int AColumn) const { return FRows.AsString(AColumn); }
    TDateTime Stamp(int AColumn) const { return FRows.AsDateTime(AColumn); }
    Currency Amount(int AColumn) const
    {
        // An amount that SQLite holds as text is converted from that text, which avoids a detour
        // through a floating value; other storage forms go through AsCurrency. The bytes are
        // copied into a string before the next row can replace them.
        QByteArrayView text;
        return FRows.TextBytes(AColumn, text) ? KrTextAsCurrency(QString::fromUtf8(text)) : FRows.AsCurrency(AColumn);
    }

private:
    TSQLiteRows& FRows;
};

// The columns of the journal file's query, read by position in this order.
enum { kjrId, kjrJournal, kjrJournalCode, kjrNumber, kjrLp, kjrKind, kjrProof, kjrOperation, kjrDocumentDate, kjrPosting, kjrContractor,
       kjrText, kjrCreatedBy, kjrApprovedBy, kjrEntry, kjrAccountNumber, kjrSide, kjrAmount, kjrCurrency, kjrCurrencyAmount, kjrEntryText,
       kjrAccount };

// Groups consecutive rows into documents and hands each one over with its lines. The rows must
// come sorted by document. Fields without a column in the query, such as the period and the credit
// total, keep their default values.
template <typename TRows>
void KrReadJpkRows(TRows& ARows, qint32 AYearId, const TKrJournalRepository::TKrJpkDocumentProc& ADocument)
{
    // Tests for NULL before the conversion, so an empty date becomes 0.
    const auto day = [&ARows](int AColumn) { return ARows.IsNull(AColumn) ? TDateTime(0) : DateOf(ARows.Stamp(AColumn)); };
    TKrDocumentRow document;
    TKrJournalLines lines; // of the current document only
    Currency debit;
    QHash<qint32, QString> accounts; // one copy of each account number over the year, its text read once
    const auto finish = [&] {
        // Before the first row there is no document yet, which its id of 0 shows; this also covers
        // a year without documents.
        if (document.Id == 0)
            return;
        document.TotalDebit = RoundAmount(debit);
        ADocument(document, lines);
        lines.clear();
    };
    for (ARows.Open(); !ARows.Eof(); ARows.Next()) {
        const qint32 id = ARows.Int(kjrId);
        // A new id closes the previous document. Its debit sum has to be used in finish before it
        // is reset for the next.
        if (id != document.Id) {
            finish();
            document = TKrDocumentRow();
            debit = Currency();
            document.Id = id;
            document.YearId = AYearId;
            // Written without reading a column, since the query selects approved documents alone.
            document.State = kdsApproved;
            document.JournalId = ARows.Int(kjrJournal);
            document.JournalCode = ARows.Text(kjrJournalCode);
            document.Number = ARows.Text(kjrNumber);
            document.JournalLp = ARows.Int(kjrLp);
            document.DocumentKind = ARows.Text(kjrKind);
            document.DocumentNumber = ARows.Text(kjrProof);
            document.OperationDate = day(kjrOperation);
            document.DocumentDate = day(kjrDocumentDate);
            document.PostingDate = day(kjrPosting);
            document.ContractorId = ARows.Int(kjrContractor);
            document.Description = ARows.Text(kjrText);
            document.CreatedBy = ARows.Text(kjrCreatedBy);
            document.ApprovedBy = ARows.Text(kjrApprovedBy);
        }
        // The left join gives a document without entries one row with empty entry columns. The
        // document is still handed over, with an empty list.
        if (ARows.IsNull(kjrEntry))
            continue;
        TKrJournalLine& l = lines.emplace_back();
        l.DocumentId = id;
        const qint32 accountId = ARows.Int(kjrAccount);
        // The number is converted to text the first time its account appears and shared
        // afterwards; the lookup by id is cheaper than reading the text in every row.
        auto account = accounts.constFind(accountId);
        if (account == accounts.constEnd())
            account = accounts.insert(accountId, ARows.Text(kjrAccountNumber));
        l.AccountNumber = *account;
        l.Side = KrSideFromDb(ARows.Int(kjrSide));
        l.Amount = ARows.Amount(kjrAmount);
        l.CurrencyCode = ARows.Text(kjrCurrency);
        l.CurrencyAmount = ARows.Amount(kjrCurrencyAmount);
        l.Description = ARows.Text(kjrEntryText);
        if (l.Side == ksDebit)
            debit += l.Amount;
        ++document.EntryCount;
    }
    finish();
}

} // namespace

// Reads the approved documents of a year, without the opening ones, in the order of their journal
// positions. The callback gets one document at a time and must copy what it wants to keep.
void TKrJournalRepository::ReadJpkJournal(qint32 ACompanyId, qint32 AYearId, const TKrJpkDocumentProc& ADocument)
{
    // The columns stand in the order of the kjr constants, by which they are read. A column added
    // here moves all those after it, so the constants have to change with it.
    const QString sql =
        QStringLiteral("SELECT d.id, d.id_kr_dziennik, j.kod, d.numer, d.lp_dziennika, d.rodzaj_dowodu, d.numer_dowodu, d.data_operacji, "
                       "d.data_dowodu, d.data_ksiegowania, d.id_kontrahent, d.opis, d.utworzyl, d.zatwierdzil, z.id, k.numer, z.strona, "
                       "z.kwota, z.waluta, z.kwota_waluta, z.opis, z.id_kr_konto")
        + QLatin1String(KrJpkDocumentsFrom)
        + QStringLiteral(" JOIN kr_dziennik j ON j.id = d.id_kr_dziennik LEFT JOIN kr_zapis z ON z.id_kr_dokument = d.id "
                         "LEFT JOIN kr_konto k ON k.id = z.id_kr_konto")
        + QLatin1String(KrJpkDocumentsWhere) + QLatin1String(KrJpkDocumentsOrder) + QStringLiteral(", z.lp");
    // Both branches use the same text and the same grouping code and differ in how they fetch a
    // row.
    if (FCore->Connection().IsSQLite()) {
        TSQLiteRows rows(FCore->Connection(), sql);
        rows.SetInt(QStringLiteral("firma"), ACompanyId);
        rows.SetInt(QStringLiteral("rok"), AYearId);
        TKrJpkSQLiteRows read(rows);
        KrReadJpkRows(read, AYearId, ADocument);
        return;
    }
    auto q = FCore->NewQuery(sql);
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    TKrJpkQueryRows read(*q);
    KrReadJpkRows(read, AYearId, ADocument);
}

// Returns each contractor once, in the order of first appearance in the journal file. The
// condition on the contractor also drops documents without one, since a comparison with NULL is
// not true.
QList<qint32> TKrJournalRepository::JpkContractorIds(qint32 ACompanyId, qint32 AYearId)
{
    auto q = FCore->NewQuery(QStringLiteral("SELECT d.id_kontrahent") + QLatin1String(KrJpkDocumentsFrom) + QLatin1String(KrJpkDocumentsWhere)
                             + QStringLiteral(" AND d.id_kontrahent <> 0") + QLatin1String(KrJpkDocumentsOrder));
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    QList<qint32> ids;
    QSet<qint32> seen;
    for (q->Open(); !q->Eof(); q->Next()) {
        const qint32 id = q->Fields(0).AsInteger();
        // The set answers whether an id was seen, while the list keeps the order; DISTINCT in the
        // query would not go with an order by position.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

// Totals for the journal file by queries instead of reading its rows. The first two use the same
// conditions as ReadJpkJournal and so describe the same documents.
TKrJournalRepository::TKrJpkJournalSummary TKrJournalRepository::JpkJournalSummary(qint32 ACompanyId, qint32 AYearId)
{
    TKrJpkJournalSummary r;
    const auto run = [&](const QString& ASql, const std::function<void(TDbQuery&)>& ARead) {
        auto q = FCore->NewQuery(ASql);
        SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("rok"), AYearId);
        q->Open();
        if (!q->Eof())
            ARead(*q);
    };
    // A document kind that is NULL, empty or made of spaces counts as missing.
    run(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN LTRIM(RTRIM(COALESCE(d.rodzaj_dowodu, ''))) = '' THEN 1 ELSE 0 END)")
            + QLatin1String(KrJpkDocumentsFrom) + QLatin1String(KrJpkDocumentsWhere),
        [&](TDbQuery& Q) {
            r.Documents = Q.Fields(0).AsInteger();
            r.WithoutKind = Q.Fields(1).AsInteger();
        });
    run(QStringLiteral("SELECT SUM(CASE WHEN z.strona = 1 THEN z.kwota ELSE 0 END), SUM(CASE WHEN z.strona = 2 THEN z.kwota ELSE 0 END)")
            + QLatin1String(KrJpkDocumentsFrom) + QStringLiteral(" JOIN kr_zapis z ON z.id_kr_dokument = d.id") + QLatin1String(KrJpkDocumentsWhere),
        [&](TDbQuery& Q) {
            r.Debit = Q.Fields(0).AsCurrency();
            r.Credit = Q.Fields(1).AsCurrency();
        });
    // Counts the documents that are not approved and therefore not in the file. It asks all
    // periods of the year, the opening one too, unlike the queries above.
    run(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_firma = :firma AND id_kr_rok = :rok AND stan <> 2"),
        [&](TDbQuery& Q) { r.Buffer = Q.Fields(0).AsInteger(); });
    return r;
}

// Builds the card of an account with all its analytics: the opening balance, the turnovers before
// the range and each entry in it with a running balance. The year comes from the account, since
// each account belongs to one year.
TKrLedger TKrJournalRepository::GetLedger(qint32 AAccountId, int APeriodFrom, int APeriodTo, bool AApprovedOnly)
{
    TKrLedger r;
    if (!FCore->FindAccount(AAccountId, r.Account))
        throw EKrError(Format(QStringLiteral("Nie znaleziono konta (id %d)."), AAccountId));
    r.PeriodFrom = APeriodFrom;
    r.PeriodTo = APeriodTo;
    r.ApprovedOnly = AApprovedOnly;
    // The opening balance is shown by itself, so the range begins at period 1 at the earliest. For
    // a range from 0 its entries appear in the opening sums and not as lines.
    const int first = std::max(APeriodFrom, 1);
    // Account numbers hold only digits, letters and hyphens, so the prefix carries no wildcard of LIKE.
    const QString filter = QStringLiteral(" AND k.id_kr_rok = :rok AND (k.numer = :numer OR k.numer LIKE :prefix)")
                           + (AApprovedOnly ? QStringLiteral(" AND d.stan = 2") : QString());
    // Shared by both queries. The first has no upper period, and that parameter is skipped for it.
    // The hyphen in the prefix matters: account 201 takes in 201-01 but not 2011.
    const auto bind = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("rok"), r.Account.YearId);
        SetParamText(Q, QStringLiteral("numer"), r.Account.Number);
        SetParamText(Q, QStringLiteral("prefix"), r.Account.Number + QStringLiteral("-%"));
        SetParamInt(Q, QStringLiteral("od"), first);
        SetParamInt(Q, QStringLiteral("do"), APeriodTo);
    };
    {
        // Everything before the range in one reading: period 0 as the opening balance, the later
        // ones as earlier turnovers. For a range from 1 the second group is empty.
        auto q = FCore->NewQuery(
            QStringLiteral("SELECT CASE WHEN o.numer = 0 THEN 0 ELSE 1 END AS rodzaj, z.strona, (COALESCE(SUM(z.kwota), 0) + 0.0) AS suma "
                           "FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_okres o ON o.id = d.id_kr_okres "
                           "JOIN kr_konto k ON k.id = z.id_kr_konto WHERE o.numer < :od")
            + filter + QStringLiteral(" GROUP BY CASE WHEN o.numer = 0 THEN 0 ELSE 1 END, z.strona"));
        const TDbRow qRow(*q);
        bind(*q);
        for (q->Open(); !q->Eof(); q->Next()) {
            const bool opening = qRow.Int("rodzaj") == 0;
            const bool debit = qRow.Int("strona") == 1;
            const Currency sum = RoundAmount(KrFieldAsCurrency(qRow.Field("suma")));
            (opening ? (debit ? r.OpeningDebit : r.OpeningCredit) : (debit ? r.PriorDebit : r.PriorCredit)) = sum;
        }
    }
    auto q = FCore->NewQuery(
        QStringLiteral("SELECT z.id, z.id_kr_dokument, o.numer AS numer_okresu, d.data_ksiegowania, d.data_operacji, d.lp_dziennika, "
                       "d.numer AS numer_dokumentu, d.rodzaj_dowodu, d.numer_dowodu, d.opis AS opis_dokumentu, z.opis, z.id_kr_konto, "
                       "k.numer AS numer_konta, z.strona, z.kwota, z.waluta, z.kwota_waluta, d.stan FROM kr_zapis z "
                       "JOIN kr_dokument d ON d.id = z.id_kr_dokument JOIN kr_okres o ON o.id = d.id_kr_okres "
                       "JOIN kr_konto k ON k.id = z.id_kr_konto WHERE o.numer >= :od AND o.numer <= :do")
        + filter
        + QStringLiteral(" ORDER BY d.data_ksiegowania, CASE WHEN d.lp_dziennika IS NULL THEN 1 ELSE 0 END, d.lp_dziennika, d.id, z.lp"));
    const TDbRow qRow(*q);
    bind(*q);
    // Begins with the opening balance and the earlier turnovers together, debit counted as
    // positive.
    Currency balance = r.OpeningBalance();
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrLedgerLine l;
        l.EntryId = qRow.Int("id");
        l.DocumentId = qRow.Int("id_kr_dokument");
        l.PeriodNumber = qRow.Int("numer_okresu");
        l.PostingDate = KrJDay(*q, QStringLiteral("data_ksiegowania"));
        l.OperationDate = KrJDay(*q, QStringLiteral("data_operacji"));
        l.JournalLp = qRow.Int("lp_dziennika");
        l.Number = qRow.Text("numer_dokumentu");
        l.DocumentKind = qRow.Text("rodzaj_dowodu");
        l.DocumentNumber = qRow.Text("numer_dowodu");
        l.Description = qRow.Text("opis");
        // An entry without its own description shows that of its document.
        if (l.Description.isEmpty())
            l.Description = qRow.Text("opis_dokumentu");
        l.AccountId = qRow.Int("id_kr_konto");
        l.AccountNumber = qRow.Text("numer_konta");
        const Currency amount = KrFieldAsCurrency(qRow.Field("kwota"));
        if (KrSideFromDb(qRow.Int("strona")) == ksDebit)
            l.Debit = amount;
        else
            l.Credit = amount;
        // One of the two amounts is zero, so the line moves the balance by its own side: from
        // 300.00 a credit of 120.00 leads to 180.00. After the last line it equals ClosingBalance,
        // which is worked out from the totals gathered below.
        balance += l.Debit - l.Credit;
        l.Balance = balance;
        l.CurrencyCode = qRow.Text("waluta");
        l.CurrencyAmount = KrFieldAsCurrency(qRow.Field("kwota_waluta"));
        l.State = KrDocumentStateFromDb(qRow.Int("stan"));
        r.TotalDebit += l.Debit;
        r.TotalCredit += l.Credit;
        r.Lines.append(l);
    }
    return r;
}
