/*
 * Keeps JPK file records, their XML text and their sending state in tables whose names and
 * optional columns come from a TKrJpkTableInfo. The constructor builds one SELECT that the record
 * readers share, and one column list serves both insert and update. The text of a file sits in the
 * row, in a content row or in chunk rows, and reading looks in the reverse of that order. Saving
 * from a device starts the row, adds the chunks and finishes the row in one transaction. State
 * changes repeat their state check in the WHERE of the write, so a change from another workstation
 * shows as no row affected. The tables and the added send columns must exist before records are
 * read.
 */
#include "ledger/statements/uKrJpkFileStore.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "platform/data/DbLargeValue.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// Gives the codes as a bracketed list for SQL IN, so codes 1 and 4 would give "(1, 4)". The codes
// are integers, so they go into the statement as text without parameters; callers must name at
// least one state.
QString JpkStates(std::initializer_list<TKrJpkState> AStates)
{
    QStringList codes;
    for (TKrJpkState s : AStates)
        codes << QString::number(KrJpkStateCode(s));
    return QStringLiteral("(") + codes.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// SQL counterpart of KrJpkStateEditable: that function picks the message beforehand, while this
// list guards the write itself. The two must name the same states, or a file that passes the check
// would then match no row.
const QString& JpkEditableStates()
{
    static const QString states = JpkStates({kjsCreated, kjsRejected});
    return states;
}

// The same three states as IsJpkGatewayState tests in memory; change both together. A rejected
// file is in this list and in the editable one, so it can take a further status as well as be
// corrected and sent again.
const QString& JpkGatewayStates()
{
    static const QString states = JpkStates({kjsSent, kjsAccepted, kjsRejected});
    return states;
}

bool IsJpkGatewayState(TKrJpkState AState) { return AState == kjsSent || AState == kjsAccepted || AState == kjsRejected; }

// Builds the exception and leaves the throw to the caller, as the two functions after it do.
EKrJpkError JpkNotEditable(TKrJpkState AState)
{
    return EKrJpkError(Format(QString::fromUtf8("Plik w stanie „%s” nie może być zmieniany - utwórz korektę."), KrJpkStateText(AState)));
}

EKrJpkError JpkAlreadySent(TKrJpkState AState)
{
    return EKrJpkError(Format(QString::fromUtf8("Plik w stanie „%s” został już wysłany."), KrJpkStateText(AState)));
}

EKrJpkError JpkNotDeletable(TKrJpkState AState)
{
    return EKrJpkError(Format(QString::fromUtf8("Pliku w stanie „%s” nie można usunąć."), KrJpkStateText(AState)));
}

// Used twice by SetFileStatus: for the check of the record it read, and when its update finds that
// the state has changed since.
const QString JpkNotSent = QString::fromUtf8("Stan bramki dotyczy pliku wysłanego.");

} // namespace

// Column definitions are written to be strung together in CREATE TABLE, so one can end in a comma
// that ALTER TABLE does not accept. Trimming comes first so that the comma is the last character.
// "x INTEGER," becomes "ADD x INTEGER" on SQL Server and "ADD COLUMN x INTEGER" otherwise.
QString KrJpkAddColumnSql(const TDbConnection& C, const QString& ATable, const QString& AColumn)
{
    QString column = AColumn.trimmed();
    if (column.endsWith(u','))
        column.chop(1);
    return QStringLiteral("ALTER TABLE ") + ATable + (IsSqlServer(C) ? QStringLiteral(" ADD ") : QStringLiteral(" ADD COLUMN ")) + column;
}

// FSelect names these four columns, so this must have run on a file table before its records are
// read. Rows may already exist, hence the default 0 for the two required numbers, while the
// gateway and the status time can stay null.
void AddKrJpkSendColumns(TDbConnection& C, const QString& ATable)
{
    C.ExecSQL(KrJpkAddColumnSql(C, ATable, DbColumn(QStringLiteral("bramka"), DbVarCharType(C, 4), false)));
    C.ExecSQL(KrJpkAddColumnSql(C, ATable, DbColumn(QStringLiteral("sposob_podpisu"), DbSmallIntType(C), true, QStringLiteral("0"))));
    C.ExecSQL(KrJpkAddColumnSql(C, ATable, DbColumn(QStringLiteral("kod_stanu"), DbIntegerType(C), true, QStringLiteral("0"))));
    C.ExecSQL(KrJpkAddColumnSql(C, ATable, DbColumn(QStringLiteral("data_stanu"), DbDateTimeType(C), false)));
}

// The optional parts of AInfo decide the columns here, in FSelect, in FileColumns and in
// BindFileColumns; a change to one of them has to be made in all. The send columns are left to
// AddKrJpkSendColumns.
void CreateKrJpkFileTable(TDbConnection& C, const TKrJpkTableInfo& AInfo)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString memo = DbTextType(C);
    const QString money = QStringLiteral("DECIMAL(18,2)");
    const QString zero = QStringLiteral("0");
    const QString& t = AInfo.Table;
    QString columns = DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true);
    // A table without this column holds files of one structure, which ReadFile then takes from the
    // table info.
    if (AInfo.HasStructureColumn)
        columns += DbColumn(QStringLiteral("struktura"), DbVarCharType(C, 20), true);
    columns += DbColumn(QStringLiteral("wersja_schematu"), DbVarCharType(C, 40), false)
               + DbColumn(QStringLiteral("cel"), small, true, QStringLiteral("1")) + DbColumn(AInfo.CorrectedColumn, integer, false)
               + DbColumn(QStringLiteral("data_od"), date, true) + DbColumn(QStringLiteral("data_do"), date, true)
               + DbColumn(QStringLiteral("plik"), DbVarCharType(C, 200), false) + DbColumn(QStringLiteral("xml"), memo, false)
               + DbColumn(QStringLiteral("skrot"), DbVarCharType(C, 100), false) + DbColumn(QStringLiteral("dane"), memo, false)
               + DbColumn(AInfo.CountColumn, integer, true, zero);
    if (!AInfo.EntryColumn.isEmpty())
        columns += DbColumn(AInfo.EntryColumn, integer, true, zero);
    columns += DbColumn(AInfo.DebitColumn, money, true, zero) + DbColumn(AInfo.CreditColumn, money, true, zero)
               + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
               + DbColumn(QStringLiteral("numer_referencyjny"), DbVarCharType(C, 100), false)
               + DbColumn(QStringLiteral("data_wysylki"), date, false) + DbColumn(QStringLiteral("upo"), memo, false)
               + DbColumn(QStringLiteral("komunikat"), DbVarCharType(C, 1000), false);
    // A correction points to another row of the same table, so the corrected file must be stored
    // first. The checks limit the codes to purposes 1 and 2 and states 1 to 4: a new code needs a
    // changed constraint as well as a changed enum.
    C.ExecSQL(DbCreateTable(
        C, t, columns, true,
        {QStringLiteral("CONSTRAINT fk_%1_firma FOREIGN KEY (id_firma) REFERENCES firma (id)").arg(t),
         QStringLiteral("CONSTRAINT fk_%1_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)").arg(t),
         QStringLiteral("CONSTRAINT fk_%1_korygowany FOREIGN KEY (%2) REFERENCES %1 (id)").arg(t, AInfo.CorrectedColumn),
         QStringLiteral("CONSTRAINT ck_%1_cel CHECK (cel IN (1, 2))").arg(t),
         QStringLiteral("CONSTRAINT ck_%1_stan CHECK (stan BETWEEN 1 AND 4)").arg(t)}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_%1_rok ON %1 (id_kr_rok)").arg(t));
}

// One row for each piece of a long text, removed with its file by the cascade. The position and
// length columns count bytes of the plain text, even where the stored piece is deflated (rodzaj
// 1).
void CreateKrJpkChunkTable(TDbConnection& C, const TKrJpkTableInfo& AInfo)
{
    const QString key = QStringLiteral("id_") + AInfo.Table;
    const QString integer = DbIntegerType(C);
    // The position can pass the 32-bit range. SQLite's INTEGER already holds 64 bits, while SQL
    // Server needs BIGINT for that.
    const QString big = IsSqlServer(C) ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    const QString blob = IsSqlServer(C) ? QStringLiteral("VARBINARY(MAX)") : QStringLiteral("BLOB");
    C.ExecSQL(DbCreateTable(C, AInfo.ChunkTable,
                            DbColumn(key, integer, true) + DbColumn(QStringLiteral("lp"), integer, true)
                                + DbColumn(QStringLiteral("poczatek"), big, true) + DbColumn(QStringLiteral("dlugosc"), integer, true)
                                + DbColumn(QStringLiteral("rodzaj"), DbSmallIntType(C), true, QStringLiteral("0"))
                                + DbColumn(QStringLiteral("tresc"), blob, true),
                            false,
                            {QStringLiteral("CONSTRAINT fk_%1_plik FOREIGN KEY (%2) REFERENCES %3 (id) ON DELETE CASCADE")
                                 .arg(AInfo.ChunkTable, key, AInfo.Table),
                             QStringLiteral("CONSTRAINT ck_%1_rodzaj CHECK (rodzaj IN (0, 1))").arg(AInfo.ChunkTable)}));
    // Refuses a second chunk with the same ordinal for one file, and serves the reading of a
    // file's chunks in ordinal order.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX ix_%1_lp ON %1 (%2, lp)").arg(AInfo.ChunkTable, key));
}

// The file's id is itself the primary key, so a file has at most one content row and the join in
// FSelect cannot double a record. The length is kept for a chunked text too, whose tresc is null
// because its bytes are in the chunk table.
void CreateKrJpkContentTable(TDbConnection& C, const TKrJpkTableInfo& AInfo)
{
    const QString key = QStringLiteral("id_") + AInfo.Table;
    const QString blob = IsSqlServer(C) ? QStringLiteral("VARBINARY(MAX)") : QStringLiteral("BLOB");
    C.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, dlugosc %3 NOT NULL, tresc %4, CONSTRAINT fk_%1_plik FOREIGN KEY (%2) "
                             "REFERENCES %5 (id) ON DELETE CASCADE)")
                  .arg(AInfo.ContentTable, key, DbIntegerType(C), blob, AInfo.Table));
}

// The repository is kept as a plain pointer and the connection is the one it hands out, so the
// repository must outlive this store.
TKrJpkFileStore::TKrJpkFileStore(TKrRepository* ABooks, TKrJpkTableInfo AInfo, const QString& AMissingBooks)
    : FBooks(ABooks), FConnection(nullptr), FIsSqlServer(false), FInfo(std::move(AInfo))
{
    if (!ABooks)
        throw EArgumentNilException(AMissingBooks);
    FConnection = &ABooks->Connection();
    FIsSqlServer = IsSqlServer(*FConnection);
    // Row fields are read by char pointer. Keeping the converted names as members keeps those
    // pointers valid and spares a conversion for each record; it also means the column names must
    // fit Latin-1.
    FCorrectedName = FInfo.CorrectedColumn.toLatin1();
    FCountName = FInfo.CountColumn.toLatin1();
    FEntryName = FInfo.EntryColumn.toLatin1();
    FDebitName = FInfo.DebitColumn.toLatin1();
    FCreditName = FInfo.CreditColumn.toLatin1();
    // The length tells a short text without reading a long one: a streamed text's is stored beside it, a bound
    // one's is LENGTH in characters.
    const QString lengthOf = FIsSqlServer ? QStringLiteral("DATALENGTH(%1)") : QStringLiteral("LENGTH(%1)");
    QString length = lengthOf.arg(QStringLiteral("xml"));
    QString text = QStringLiteral("xml");
    QString from = FInfo.Table;
    // Chunks count only together with a content table, since the content row is where the length
    // of a chunked text is stored.
    FContent = !FInfo.ContentTable.isEmpty();
    FChunks = FContent && !FInfo.ChunkTable.isEmpty();
    if (FContent) {
        // A streamed text is bytes: read back as UTF-8 text. SQL Server keeps a short text in the row (without
        // SQLite's blob access it would be bound whole anyway): its content rows are those of chunked texts.
        length = QStringLiteral("COALESCE(p.dlugosc, %1)").arg(length);
        text = FIsSqlServer ? QStringLiteral("xml") : QStringLiteral("COALESCE(CAST(p.tresc AS TEXT), xml)");
        // The left join keeps files that have no content row, whose text is in the xml column.
        from += QStringLiteral(" LEFT JOIN %1 p ON p.id_%2 = %2.id").arg(FInfo.ContentTable, FInfo.Table);
    }
    QStringList columns{FInfo.Table + QStringLiteral(".id"), QStringLiteral("id_firma"), QStringLiteral("id_kr_rok")};
    if (FInfo.HasStructureColumn)
        columns << QStringLiteral("struktura");
    columns << QStringLiteral("wersja_schematu") << QStringLiteral("cel") << FInfo.CorrectedColumn << QStringLiteral("data_od")
            << QStringLiteral("data_do") << QStringLiteral("plik") << QStringLiteral("skrot") << QStringLiteral("dane") << FInfo.CountColumn;
    if (!FInfo.EntryColumn.isEmpty())
        columns << FInfo.EntryColumn;
    // A text longer than KrJpkInlineXmlLength comes back as null, so listing files does not load
    // large texts. An empty Xml beside a length above 0 therefore means that the text has to be
    // fetched with FileXml. ReadFile goes by column name, so the order here is free but the
    // aliases are not.
    columns << FInfo.DebitColumn << FInfo.CreditColumn << QStringLiteral("stan") << QStringLiteral("numer_referencyjny")
            << QStringLiteral("data_wysylki") << QStringLiteral("upo") << QStringLiteral("komunikat") << QStringLiteral("bramka")
            << QStringLiteral("sposob_podpisu") << QStringLiteral("kod_stanu") << QStringLiteral("data_stanu") << QStringLiteral("utworzyl")
            << QStringLiteral("data_utworzenia") << QStringLiteral("wersja")
            << QStringLiteral("CASE WHEN %1 <= %2 THEN %3 END AS xml").arg(length).arg(KrJpkInlineXmlLength).arg(text)
            << length + QStringLiteral(" AS xml_dlugosc");
    FSelect = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
}

// The books come first because the file table has foreign keys to firma and kr_rok. The migrations
// must be registered before the migrator is asked to run this module; its error text is passed on
// in the exception.
void TKrJpkFileStore::CreateSchema()
{
    FBooks->CreateSchema();
    RegisterMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, FInfo.Module, error))
        throw EKrError(error);
}

bool TKrJpkFileStore::SchemaExists() { return TableExists(*FConnection, FInfo.Table); }

std::unique_ptr<TDbQuery> TKrJpkFileStore::NewQuery(const QString& ASql) const { return FBooks->NewQuery(ASql); }

TDateTime TKrJpkFileStore::Now() const { return FBooks->CurrentTime(); }

// Expects a row of FSelect, placed on a record. A column added here has to be added to that SELECT
// as well.
TKrJpkFile TKrJpkFileStore::ReadFile(const TDbRow& R) const
{
    TKrJpkFile f;
    f.Id = R.Int("id");
    f.CompanyId = R.Int("id_firma");
    f.YearId = R.Int("id_kr_rok");
    f.Structure = FInfo.HasStructureColumn ? R.Text("struktura") : FInfo.Structure;
    f.SchemaVersion = R.Text("wersja_schematu");
    f.Purpose = KrJpkPurposeFromCode(R.Int("cel"));
    f.CorrectedId = R.Int(FCorrectedName.constData());
    // Null dates are read as 0, here and for the time stamps below; the two period dates also lose
    // their time of day.
    f.DateFrom = R.IsNull("data_od") ? 0 : DateOf(R.DateTime("data_od"));
    f.DateTo = R.IsNull("data_do") ? 0 : DateOf(R.DateTime("data_do"));
    f.FileName = R.Text("plik");
    f.Xml = R.Text("xml");
    f.XmlLength = R.IsNull("xml_dlugosc") ? 0 : R.Int64("xml_dlugosc");
    f.Sha256 = R.Text("skrot");
    f.LoadDataJson(R.Text("dane"));
    f.DocumentCount = R.Int(FCountName.constData());
    if (!FInfo.EntryColumn.isEmpty())
        f.EntryCount = R.Int(FEntryName.constData());
    f.DebitTotal = KrFieldAsCurrency(R.Field(FDebitName.constData()));
    f.CreditTotal = KrFieldAsCurrency(R.Field(FCreditName.constData()));
    f.State = KrJpkStateFromCode(R.Int("stan"));
    f.Reference = R.Text("numer_referencyjny");
    f.SentAt = R.IsNull("data_wysylki") ? 0 : R.DateTime("data_wysylki");
    f.Upo = R.Text("upo");
    f.StatusMessage = R.Text("komunikat");
    f.Gateway = KrGatewayFromCode(R.Text("bramka"));
    f.SignMethod = KrSignMethodFromDb(R.Int("sposob_podpisu"));
    f.StatusCode = R.Int("kod_stanu");
    f.StatusAt = R.IsNull("data_stanu") ? 0 : R.DateTime("data_stanu");
    f.CreatedBy = R.Text("utworzyl");
    f.CreatedAt = R.IsNull("data_utworzenia") ? 0 : R.DateTime("data_utworzenia");
    f.Version = R.Int("wersja");
    return f;
}

// AFile is reset before the query, so a caller that gets false holds an empty record and not the
// data of an earlier one.
bool TKrJpkFileStore::FindFile(qint32 AId, TKrJpkFile& AFile)
{
    AFile = TKrJpkFile();
    auto q = NewQuery(FSelect + QStringLiteral(" WHERE ") + FInfo.Table + QStringLiteral(".id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    const TDbRow row(*q);
    q->Open();
    if (q->Eof())
        return false;
    AFile = ReadFile(row);
    return true;
}

// Turns a missing record into an exception with the table's own message. The writing methods also
// call it after an update that changed no row, to tell a deleted file from one whose state has
// moved.
TKrJpkFile TKrJpkFileStore::RequireFile(qint32 AId)
{
    TKrJpkFile f;
    if (!FindFile(AId, f))
        throw EKrJpkError(Format(FInfo.NotFoundMessage, AId));
    return f;
}

TKrJpkFiles TKrJpkFileStore::GetFiles(qint32 AYearId)
{
    TKrJpkFiles result;
    auto q = NewQuery(FSelect + QStringLiteral(" WHERE id_kr_rok = :rok ORDER BY id"));
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    // The row reads through the query, so this one object serves each record the cursor moves to.
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        result.push_back(ReadFile(row));
    return result;
}

// Goes from the newest file to older ones and stops at the first with subject data. With files 7,
// 9 and 12, where 12 has none, the values of 9 are returned and 7 is not read. The result is empty
// if no file has any.
TKrJpkValues TKrJpkFileStore::LatestSubject(qint32 ACompanyId)
{
    auto q = NewQuery(QStringLiteral("SELECT dane FROM ") + FInfo.Table + QStringLiteral(" WHERE id_firma = :firma ORDER BY id DESC"));
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrJpkFile f;
        f.LoadDataJson(q->Fields(0).AsString());
        const TKrJpkValues subject = KrJpkSubjectValues(f.Data);
        if (!subject.isEmpty())
            return subject;
    }
    return {};
}

// The columns an insert and an update have in common; each name is also its parameter name, so
// BindFileColumns must bind exactly this set. Company, year and structure are absent because they
// are written at insert, and a later save leaves them as they were.
QStringList TKrJpkFileStore::FileColumns() const
{
    QStringList columns{QStringLiteral("wersja_schematu"), QStringLiteral("cel"), FInfo.CorrectedColumn, QStringLiteral("data_od"),
                        QStringLiteral("data_do"), QStringLiteral("plik"), QStringLiteral("xml"), QStringLiteral("skrot"),
                        QStringLiteral("dane"), FInfo.CountColumn};
    if (!FInfo.EntryColumn.isEmpty())
        columns << FInfo.EntryColumn;
    columns << FInfo.DebitColumn << FInfo.CreditColumn << QStringLiteral("stan");
    return columns;
}

void TKrJpkFileStore::BindFileColumns(TDbQuery& Q, const TKrJpkFile& f) const
{
    SetParamText(Q, QStringLiteral("wersja_schematu"), f.SchemaVersion);
    SetParamInt(Q, QStringLiteral("cel"), KrJpkPurposeCode(f.Purpose));
    SetParamIntOrNull(Q, FInfo.CorrectedColumn, f.CorrectedId);
    SetParamDate(Q, QStringLiteral("data_od"), DateOf(f.DateFrom));
    SetParamDate(Q, QStringLiteral("data_do"), DateOf(f.DateTo));
    SetParamText(Q, QStringLiteral("plik"), f.FileName);
    SetParamMemoAsIs(Q, QStringLiteral("xml"), f.Xml);
    SetParamText(Q, QStringLiteral("skrot"), f.Sha256);
    SetParamMemoAsIs(Q, QStringLiteral("dane"), f.DataJson());
    SetParamInt(Q, FInfo.CountColumn, f.DocumentCount);
    if (!FInfo.EntryColumn.isEmpty())
        SetParamInt(Q, FInfo.EntryColumn, f.EntryCount);
    // DECIMAL(18,2) takes grosze: the provider would round or cut a fourth decimal its own way.
    SetParamCurrency(Q, FInfo.DebitColumn, RoundAmount(f.DebitTotal));
    SetParamCurrency(Q, FInfo.CreditColumn, RoundAmount(f.CreditTotal));
    SetParamInt(Q, QStringLiteral("stan"), KrJpkStateCode(f.State));
}

// Stores the row without a text, which gives the chunks an id to refer to. This goes through
// SaveFile with no device, so permission, year, state and version are checked there and the chunks
// of an earlier text are removed. AFile comes back with the id and version that FinishStreamedFile
// needs.
void TKrJpkFileStore::StartStreamedFile(TKrJpkFile& AFile, const QString& AUser)
{
    AFile.Xml.clear();
    SaveFile(AFile, AUser, nullptr);
}

// The file's row must already be there, because the chunk table refers to it.
void TKrJpkFileStore::AddFileChunk(qint32 AId, const TKrJpkChunk& AChunk)
{
    auto q = NewQuery(QStringLiteral("INSERT INTO ") + FInfo.ChunkTable + QStringLiteral(" (id_") + FInfo.Table
                      + QStringLiteral(", lp, poczatek, dlugosc, rodzaj, tresc) VALUES (:id, :lp, :poczatek, :dlugosc, :rodzaj, :tresc)"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    SetParamInt(*q, QStringLiteral("lp"), AChunk.Ordinal);
    // Offset and length are positions in the plain text, which lets ChunksFrom choose chunks for a
    // byte range without inflating them.
    SetParamInt64(*q, QStringLiteral("poczatek"), AChunk.Offset);
    SetParamInt64(*q, QStringLiteral("dlugosc"), AChunk.Length);
    SetParamInt(*q, QStringLiteral("rodzaj"), static_cast<qint32>(AChunk.Kind));
    q->ParamByName(QStringLiteral("tresc")).SetAsBlob(AChunk.Bytes);
    q->ExecSQL();
}

// Second write of the row, after its text has gone through the spool. Identity, version and
// creation data come from the started record; the rest comes from AFile, so values known only once
// the text is complete can still be stored.
void TKrJpkFileStore::FinishStreamedFile(const TKrJpkFile& AStarted, TKrJpkFile& AFile, TKrJpkChunkSpool& AChunks)
{
    QByteArray small;
    // Must come before the rest: the answer decides where the text goes. If no chunks were made,
    // the whole text is in small.
    const bool chunked = AChunks.Finish(small);
    TKrJpkFile f = AFile;
    f.Id = AStarted.Id;
    f.Version = AStarted.Version;
    f.CompanyId = AStarted.CompanyId;
    f.CreatedBy = AStarted.CreatedBy;
    f.CreatedAt = AStarted.CreatedAt;
    if (!FInfo.HasStructureColumn || f.Structure.isEmpty())
        f.Structure = FInfo.Structure;
    // Without SQLite's blob access a short text goes in the row, as a bound text always did there.
    f.Xml = !chunked && FIsSqlServer ? QString::fromUtf8(small) : QString();
    QStringList sets;
    for (const QString& c : FileColumns())
        sets << c + QStringLiteral(" = :") + c;
    // The started record is this transaction's own: no other workstation can have changed it since.
    auto u = NewQuery(QStringLiteral("UPDATE ") + FInfo.Table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                      + QStringLiteral(" WHERE id = :id"));
    // The version is not raised here. SaveFile set it when the row was started, so one streamed
    // save counts as one change and AStarted.Version is still the stored number.
    BindFileColumns(*u, f);
    SetParamInt(*u, QStringLiteral("id"), f.Id);
    u->ExecSQL();
    // A chunked text gets a content row with its length and a null tresc. A short one gets a row
    // with its bytes on SQLite and no row on SQL Server, where it went into the xml column. An
    // older content row would break the primary key, but starting the file has already deleted it.
    if (chunked || !FIsSqlServer) {
        auto q = NewQuery(QStringLiteral("INSERT INTO ") + FInfo.ContentTable + QStringLiteral(" (id_") + FInfo.Table
                          + QStringLiteral(", dlugosc, tresc) VALUES (:id, :dlugosc, :tresc)"));
        SetParamInt(*q, QStringLiteral("id"), f.Id);
        SetParamInt64(*q, QStringLiteral("dlugosc"), AChunks.Size());
        if (chunked)
            SetParamNull(*q, QStringLiteral("tresc"), TFieldType::Blob);
        else
            q->ParamByName(QStringLiteral("tresc")).SetAsBlob(small);
        q->ExecSQL();
    }
    // The caller's record is replaced last, so an exception above leaves it as it was. It gets the
    // dates as stored and the byte length, without the text itself.
    f.DateFrom = DateOf(f.DateFrom);
    f.DateTo = DateOf(f.DateTo);
    f.Xml.clear();
    f.XmlLength = AChunks.Size();
    AFile = f;
}

// Without a device this writes AFile.Xml with the row, inserting when Id is 0 and updating
// otherwise. With a device the text is streamed into chunks, or read whole if the table has no
// chunk store. Both of those routes come back here with a null device, so the checks below hold
// for them too.
void TKrJpkFileStore::SaveFile(TKrJpkFile& AFile, const QString& AUser, QIODevice* AText)
{
    if (AText && !FChunks) {
        TKrJpkFile f = AFile;
        f.Xml = QString::fromUtf8(AText->readAll());
        SaveFile(f, AUser, nullptr);
        AFile = f;
        return;
    }
    if (AText) {
        // The row and its text, read once and stored in chunks, are one write.
        RunInTransaction(*FConnection, [&] {
            // Work on a copy: after a rollback AFile must not hold the id of a row that is gone,
            // or the next save would try to update it instead of inserting.
            TKrJpkFile started = AFile;
            StartStreamedFile(started, AUser);
            // The callback uses started.Id, so the spool may only be fed after the row has been
            // started.
            TKrJpkChunkSpool chunks([&](const TKrJpkChunk& AChunk) { AddFileChunk(started.Id, AChunk); });
            QByteArray buffer(static_cast<qsizetype>(KrJpkChunkBytes), Qt::Uninitialized);
            for (;;) {
                // QIODevice answers -1 on an error and 0 when there is nothing to read. 0 is taken
                // as the end of the text, so AText has to be a device with its data at hand, such
                // as a file. The exception leaves the transaction's function before the file is
                // finished.
                const qint64 n = AText->read(buffer.data(), buffer.size());
                if (n < 0)
                    throw EStreamError(QStringLiteral("Nie można odczytać pliku: ") + AText->errorString());
                if (n == 0)
                    break;
                chunks.Write(buffer.constData(), n);
                chunks.Pump();
            }
            FinishStreamedFile(started, AFile, chunks);
        });
        return;
    }
    RequireKrPermission(KrFunctionJpk, AFile.Id == 0 ? upAdd : upEdit);
    TKrYear year;
    // The company is taken from the year further down, and what the caller put in CompanyId is
    // ignored, so an unknown year cannot be accepted.
    if (!FBooks->FindYear(AFile.YearId, year))
        throw EKrJpkError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AFile.YearId));
    if (FInfo.RequireBooks)
        FBooks->RequireBooksCompany(year.CompanyId);
    // Tests the state about to be written, so this method cannot mark a file as sent or accepted.
    // The state in the database is tested separately below.
    if (!KrJpkStateEditable(AFile.State))
        throw JpkNotEditable(AFile.State);
    TKrJpkFile f = AFile;
    f.CompanyId = year.CompanyId;
    if (!FInfo.HasStructureColumn || f.Structure.isEmpty())
        f.Structure = FInfo.Structure;
    const TDateTime now = Now();
    const auto bind = [&](TDbQuery& Q) { BindFileColumns(Q, f); };
    const QStringList columns = FileColumns();
    if (f.Id != 0) {
        const TKrJpkFile stored = RequireFile(f.Id);
        // Two workstations read version 3; the first one saves and the row becomes 4. The second
        // still brings 3 and gets the conflict message instead of overwriting that save.
        if (stored.Version != f.Version)
            throw EKrConflictError(FInfo.ConflictMessage);
        if (!KrJpkStateEditable(stored.State))
            throw JpkNotEditable(stored.State);
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = :") + c;
        // The version and the state are conditions of the update itself: a send or a save of another
        // workstation in between changes no row.
        auto q = NewQuery(QStringLiteral("UPDATE ") + FInfo.Table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(", zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                                           "WHERE id = :id AND wersja = :wersja AND stan IN ")
                          + JpkEditableStates());
        bind(*q);
        SetParamText(*q, QStringLiteral("zmienil"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), now);
        // The id and the version are passed here because the statement's parameters for them are
        // not bound above. The callback finds out why no row matched: a deleted file raises its
        // not-found message, a changed state is named, and anything else is a conflict.
        DbExecVersionedUpdate(*q, FInfo.Table, f.Id, f.Version, [&](const QString&) {
            const TKrJpkFile again = RequireFile(f.Id);
            if (!KrJpkStateEditable(again.State))
                throw JpkNotEditable(again.State);
            throw EKrConflictError(FInfo.ConflictMessage);
        });
        // Follows the "wersja + 1" of the statement, so the caller can save the same record again
        // without reading it back.
        f.Version += 1;
    } else {
        // Columns and values are matched by parameter name, so each name listed here needs its
        // binding in the callback below.
        QStringList insert{QStringLiteral("id_firma"), QStringLiteral("id_kr_rok")};
        if (FInfo.HasStructureColumn)
            insert << QStringLiteral("struktura");
        insert << columns << QStringLiteral("utworzyl") << QStringLiteral("data_utworzenia") << QStringLiteral("wersja");
        f.Id = DbInsertReturningId(*FConnection, FInfo.Table, insert, [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), f.CompanyId);
            SetParamInt(Q, QStringLiteral("id_kr_rok"), f.YearId);
            if (FInfo.HasStructureColumn)
                SetParamText(Q, QStringLiteral("struktura"), f.Structure);
            bind(Q);
            SetParamText(Q, QStringLiteral("utworzyl"), AUser);
            SetParamDateTime(Q, QStringLiteral("data_utworzenia"), now);
            SetParamInt(Q, QStringLiteral("wersja"), 1);
        });
        f.Version = 1;
        f.CreatedBy = AUser;
        f.CreatedAt = now;
    }
    // Reading looks at chunks and content before the xml column, so rows left here would go on
    // serving the old text. For a streamed save this also frees the ordinals and the content key
    // before the new ones are inserted. A new file has nothing to delete.
    if (FContent) {
        // The text of the row replaces one streamed in before.
        for (const QString& table : FChunks ? QStringList{FInfo.ChunkTable, FInfo.ContentTable} : QStringList{FInfo.ContentTable}) {
            auto q = NewQuery(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id_") + FInfo.Table + QStringLiteral(" = :id"));
            SetParamInt(*q, QStringLiteral("id"), f.Id);
            q->ExecSQL();
        }
    }
    f.DateFrom = DateOf(f.DateFrom);
    f.DateTo = DateOf(f.DateTo);
    // Counted in UTF-8 bytes, as for a streamed text: "zł" gives 3, not 2.
    f.XmlLength = f.Xml.toUtf8().size();
    AFile = f;
}

TDbLargeCell TKrJpkFileStore::ContentCell(qint32 AId) const
{
    return TDbLargeCell{FInfo.ContentTable, QStringLiteral("tresc"), QStringLiteral("id_") + FInfo.Table, AId};
}

// Returns Xml as it stands when it is filled, when the stored length is 0 or when the record has
// no id yet. Otherwise the text was too long for FSelect and is loaded whole into memory;
// CopyFileXml avoids that.
QString TKrJpkFileStore::FileXml(const TKrJpkFile& AFile)
{
    if (!AFile.Xml.isEmpty() || AFile.XmlLength == 0 || AFile.Id == 0)
        return AFile.Xml;
    return QString::fromUtf8(FileXmlBytes(AFile.Id, 0, std::numeric_limits<int>::max()));
}

// Finds the chunks that overlap the bytes from AOffset up to, but not including, AEnd. With chunks
// of 100 bytes at 0, 100 and 200, the range 150 to 250 gives the last two: the first ends at 100,
// which is not above 150. The query is returned open on its first row; null means no chunk
// overlaps, and callers then look in the other places.
std::unique_ptr<TDbQuery> TKrJpkFileStore::ChunksFrom(qint32 AId, qint64 AOffset, qint64 AEnd) const
{
    if (!FChunks)
        return nullptr;
    auto q = NewQuery(QStringLiteral("SELECT lp, poczatek, dlugosc, rodzaj, tresc FROM ") + FInfo.ChunkTable + QStringLiteral(" WHERE id_")
                      + FInfo.Table + QStringLiteral(" = :id AND poczatek < :koniec AND poczatek + dlugosc > :od ORDER BY lp"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    SetParamInt64(*q, QStringLiteral("od"), AOffset);
    SetParamInt64(*q, QStringLiteral("koniec"), AEnd);
    q->Open();
    if (q->Eof())
        return nullptr;
    return q;
}

namespace {

// The field numbers follow the SELECT in ChunksFrom, so both must change together. The bytes are
// still as stored, and the caller has to inflate them.
TKrJpkChunk KrJpkStoredChunk(TDbQuery& AQuery)
{
    TKrJpkChunk c;
    c.Ordinal = AQuery.Fields(0).AsInteger();
    c.Offset = AQuery.Fields(1).AsInt64();
    c.Length = AQuery.Fields(2).AsInt64();
    const qint32 kind = AQuery.Fields(3).AsInteger();
    // An unknown kind is refused by the inflate as damaged.
    c.Kind = kind == 0 ? TKrJpkChunkKind::Plain : kind == 1 ? TKrJpkChunkKind::Deflated : static_cast<TKrJpkChunkKind>(-1);
    c.Bytes = AQuery.Fields(4).AsBytes();
    return c;
}

} // namespace

// Works in bytes, not characters, so a range may begin or end inside a multi-byte UTF-8 character.
// A range reaching past the end of a chunked text gives the bytes there are; an empty or negative
// one gives nothing.
QByteArray TKrJpkFileStore::FileXmlBytes(qint32 AId, qint64 AOffset, qint64 ASize)
{
    if (ASize <= 0 || AOffset < 0)
        return {};
    if (const auto q = ChunksFrom(AId, AOffset, AOffset + ASize)) {
        QByteArray result;
        for (; !q->Eof(); q->Next()) {
            TKrJpkChunk c = KrJpkStoredChunk(*q);
            KrJpkInflateChunk(c);
            // Cuts the requested range out of this chunk. For 100 bytes from 150, the chunk at 100
            // with length 100 gives 50 to 100, and the next one at 200 gives 0 to 50, together the
            // 100 bytes asked for.
            const qint64 from = std::max<qint64>(0, AOffset - c.Offset);
            const qint64 to = std::min<qint64>(c.Length, AOffset + ASize - c.Offset);
            // A first chunk wanted in full is moved instead of copied, which saves a second buffer
            // when one chunk covers the range.
            if (result.isEmpty() && from == 0 && to == c.Length)
                result = std::move(c.Bytes);
            else
                result.append(c.Bytes.constData() + from, static_cast<qsizetype>(to - from));
        }
        return result;
    }
    // A size above 0 shows that the content row holds the text itself. A short text on SQL Server
    // has no such row and is read from the xml column below.
    if (FContent && DbLargeValueSize(*FConnection, ContentCell(AId)) > 0)
        return DbReadLargeValue(*FConnection, ContentCell(AId), AOffset, ASize);
    return DbReadLargeValue(*FConnection, TDbLargeCell{FInfo.Table, QStringLiteral("xml"), QStringLiteral("id"), AId}, AOffset, ASize);
}

// Writes the whole text to AOut without holding it in memory at once. The rows are fetched on the
// calling thread, which alone uses the query; the workers get only the chunk to inflate.
void TKrJpkFileStore::CopyFileXml(qint32 AId, QIODevice& AOut)
{
    if (const auto q = ChunksFrom(AId, 0, std::numeric_limits<qint64>::max())) {
        // Inflated on threads, written in order: the copy takes about as long as the disk's writing.
        const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 4);
        // Bounds the chunks held in memory. With 8 hardware threads there are 4 workers and 5
        // chunks under way; where the number of threads is unknown and reported as 0, there is 1
        // worker and 2 chunks.
        const int pending = threads + 1;
        TKrJpkChunkWork work(threads, pending, KrJpkInflateChunk);
        TKrJpkChunk c;
        const auto write = [&] {
            // Fewer bytes written than asked for, as on a full disk, is an error just like -1,
            // since going on would leave a gap in the copy.
            if (AOut.write(c.Bytes) != c.Bytes.size())
                throw EStreamError(QStringLiteral("Nie można zapisać pliku: ") + AOut.errorString());
        };
        for (; !q->Eof(); q->Next()) {
            // Makes room before the next push by waiting for the oldest chunk. The loop after the
            // push writes what is ready without waiting, and the one after the last row drains the
            // rest.
            while (work.Pending() >= pending && work.Take(c, true))
                write();
            work.Push(KrJpkStoredChunk(*q));
            while (work.Take(c, false))
                write();
        }
        while (work.Take(c, true))
            write();
        return;
    }
    // The same choice between content row and xml column as in FileXmlBytes; keep the two alike.
    const bool content = FContent && DbLargeValueSize(*FConnection, ContentCell(AId)) > 0;
    DbCopyLargeValue(*FConnection, content ? ContentCell(AId) : TDbLargeCell{FInfo.Table, QStringLiteral("xml"), QStringLiteral("id"), AId},
                     AOut);
}

// Content and chunk rows are not deleted here: they go with the file through ON DELETE CASCADE.
void TKrJpkFileStore::DeleteFile(qint32 AId)
{
    RequireKrPermission(KrFunctionJpk, upDelete);
    const TKrJpkFile f = RequireFile(AId);
    // A file sent to the test gateway may be removed even after it was sent. The WHERE of the
    // DELETE states the same rule in SQL, so a change here has to be made there too.
    if (!KrJpkStateEditable(f.State) && !f.IsTestSubmission())
        throw JpkNotDeletable(f.State);
    // The corrected file is referred to by its correction through a foreign key. Counting first
    // lets the user see what to delete before this file.
    auto c = NewQuery(QStringLiteral("SELECT COUNT(*) FROM ") + FInfo.Table + QStringLiteral(" WHERE ") + FInfo.CorrectedColumn
                      + QStringLiteral(" = :id"));
    SetParamInt(*c, QStringLiteral("id"), AId);
    c->Open();
    if (c->Fields(0).AsInteger() > 0)
        throw EKrJpkError(QStringLiteral("Plik ma korektę - najpierw usuń korektę."));
    c->Close();
    // A send of another workstation in between keeps the row.
    auto q = NewQuery(QStringLiteral("DELETE FROM ") + FInfo.Table + QStringLiteral(" WHERE id = :id AND (stan IN ") + JpkEditableStates()
                      + QStringLiteral(" OR (UPPER(bramka) = 'TEST' AND stan IN ") + JpkGatewayStates() + QStringLiteral("))"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
    // The row was there a moment ago, so either its state has changed, which the message names, or
    // it has been deleted, which RequireFile reports.
    if (q->RowsAffected() == 0)
        throw JpkNotDeletable(RequireFile(AId).State);
}

// Moves an editable file to the sent state and records how it went out. It checks the state and
// not the version, but raises the version, so a save based on an earlier reading fails as a
// conflict.
void TKrJpkFileStore::SetFileSent(qint32 AId, const QString& AReference, TDateTime ASentAt, const QString& AUser, TKrGateway AGateway,
                                  TKrSignMethod AMethod)
{
    RequireKrPermission(KrFunctionJpk, upSend);
    const TKrJpkFile f = RequireFile(AId);
    if (!KrJpkStateEditable(f.State))
        throw JpkAlreadySent(f.State);
    // Xml is loaded only up to KrJpkInlineXmlLength, so a blank Xml proves a missing text only for
    // lengths within that limit. A longer text is judged by its length alone.
    if (f.XmlLength == 0 || (f.XmlLength <= KrJpkInlineXmlLength && f.Xml.trimmed().isEmpty()))
        throw EKrJpkError(QStringLiteral("Plik bez treści XML - utwórz plik od nowa."));
    // GetPendingFiles skips files with a blank reference, so without this check a sent file would
    // not be listed there to have its status asked for.
    const QString reference = AReference.trimmed();
    if (reference.isEmpty())
        throw EKrJpkError(QStringLiteral("Brak numeru referencyjnego wysyłki."));
    // A rejected file can be sent again, so the message, receipt, status code and status time of
    // the earlier attempt are cleared together with the new reference.
    auto q = NewQuery(QStringLiteral("UPDATE ") + FInfo.Table
                      + QStringLiteral(" SET stan = :stan, numer_referencyjny = :numer, data_wysylki = :wyslano, komunikat = NULL, "
                                       "upo = NULL, bramka = :bramka, sposob_podpisu = :podpis, kod_stanu = 0, data_stanu = NULL, "
                                       "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                                       "WHERE id = :id AND stan IN ")
                      + JpkEditableStates());
    SetParamInt(*q, QStringLiteral("stan"), KrJpkStateCode(kjsSent));
    SetParamText(*q, QStringLiteral("numer"), reference);
    SetParamDateTime(*q, QStringLiteral("wyslano"), ASentAt);
    SetParamText(*q, QStringLiteral("bramka"), KrGatewayCode(AGateway));
    SetParamInt(*q, QStringLiteral("podpis"), KrSignMethodToDb(AMethod));
    SetParamText(*q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
    // Another workstation sent it in between: one file goes out once.
    if (q->RowsAffected() == 0)
        throw JpkAlreadySent(RequireFile(AId).State);
}

// Stores a gateway's answer for a file that has been sent. Both the present and the new state must
// be sent, accepted or rejected, so a file that was only created cannot receive a status. An
// accepted file can still be changed here; ApplyFileStatus is the one that keeps a settled answer.
void TKrJpkFileStore::SetFileStatus(qint32 AId, TKrJpkState AState, const QString& AMessage, const QString& AUpo, const QString& AUser,
                                    qint32 ACode)
{
    RequireKrPermission(KrFunctionJpk, upSend);
    const TKrJpkFile f = RequireFile(AId);
    if (!IsJpkGatewayState(f.State))
        throw EKrJpkError(JpkNotSent);
    if (!IsJpkGatewayState(AState))
        throw EKrJpkError(QStringLiteral("Niepoprawny stan pliku z bramki."));
    if (AState == kjsAccepted && AUpo.trimmed().isEmpty())
        throw EKrJpkError(QStringLiteral("Plik przyjęty wymaga UPO."));
    const TDateTime now = Now();
    // The receipt column is part of the statement only for an accepted file. With another state it
    // is left untouched, and its parameter must then not be bound.
    const bool withUpo = AState == kjsAccepted;
    auto q = NewQuery(QStringLiteral("UPDATE ") + FInfo.Table + QStringLiteral(" SET stan = :stan, komunikat = :komunikat, ")
                      + (withUpo ? QStringLiteral("upo = :upo, ") : QString())
                      + QStringLiteral("kod_stanu = :kod, data_stanu = :data_stanu, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                       "wersja = wersja + 1 WHERE id = :id AND stan IN ")
                      + JpkGatewayStates());
    SetParamInt(*q, QStringLiteral("stan"), KrJpkStateCode(AState));
    // Cut to the 1000 characters that the komunikat column is declared with.
    SetParamText(*q, QStringLiteral("komunikat"), AMessage.trimmed().left(1000));
    if (withUpo)
        SetParamMemoAsIs(*q, QStringLiteral("upo"), AUpo);
    SetParamInt(*q, QStringLiteral("kod"), ACode);
    SetParamDateTime(*q, QStringLiteral("data_stanu"), now);
    SetParamText(*q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), now);
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
    if (q->RowsAffected() == 0) {
        RequireFile(AId); // a file deleted meanwhile raises its own message
        throw EKrJpkError(JpkNotSent);
    }
}

// Lists sent files that have a reference, the earliest sent first. An ACompanyId of 0 takes in all
// companies.
std::vector<TKrJpkFile> TKrJpkFileStore::GetPendingFiles(qint32 ACompanyId, bool AIncludeTestGateway)
{
    std::vector<TKrJpkFile> result;
    // Books whose tables were never created have sent nothing (the receipts monitor asks every session).
    if (!SchemaExists())
        return result;
    QString sql = FSelect + QStringLiteral(" WHERE stan = :stan AND numer_referencyjny IS NOT NULL");
    if (ACompanyId != 0)
        sql += QStringLiteral(" AND id_firma = :firma");
    // The null test is needed because in SQL a null compared with 'TEST' is not true, and files
    // with no gateway recorded would drop out.
    if (!AIncludeTestGateway)
        sql += QStringLiteral(" AND (bramka IS NULL OR bramka <> 'TEST')");
    sql += QStringLiteral(" ORDER BY data_wysylki, id");
    auto q = NewQuery(sql);
    SetParamInt(*q, QStringLiteral("stan"), KrJpkStateCode(kjsSent));
    if (ACompanyId != 0)
        SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrJpkFile f = ReadFile(row);
        // IS NOT NULL in the query lets through a reference that is empty or just spaces; such a
        // file has nothing to ask the gateway about.
        if (!f.Reference.trimmed().isEmpty())
            result.push_back(std::move(f));
    }
    return result;
}

// False means that the gateway's reply gives no state to store: nothing is written, and AText
// still carries its text. True means that AState and AText describe the file as it is stored now.
bool TKrJpkFileStore::ApplyFileStatus(qint32 AId, const TKrSubmissionResult& AStatus, const QString& AUser, TKrJpkState& AState,
                                      QString& AText)
{
    AText = AStatus.Text();
    if (!AStatus.AnsweredState(kjsSent, kjsAccepted, kjsRejected, AState))
        return false;
    RequireKrPermission(KrFunctionJpk, upSend);
    const TKrJpkFile stored = RequireFile(AId);
    // A settled file keeps its first answer. If another workstation has already stored the
    // acceptance, a second reply writes nothing, and the caller gets the stored state and message
    // in place of those just received.
    if (stored.State == kjsAccepted || stored.State == kjsRejected) {
        AState = stored.State;
        AText = stored.StatusMessage;
        return true;
    }
    SetFileStatus(AId, AState, AText, AStatus.Upo, AUser, AStatus.Code);
    return true;
}
