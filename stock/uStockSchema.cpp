/*
 * Builds the stock module's database schema as twelve numbered migration steps and registers them
 * with the process-wide migrator. Each step is a function that takes a connection, renders the
 * column types for that database, and runs CREATE, ALTER, index and data-filling statements
 * through small text builders kept in the anonymous namespace. Steps depend on earlier ones:
 * warehouses, orders, price lists, counts and FIFO layers all reference or extend tables made
 * before them, so the step numbers carry the required order. Where a check constraint has to be
 * widened, SQLite gets a full table rebuild and other databases get a drop and an add under the
 * same name. Tables point at firma, which no step here creates, so it must already exist when the
 * first step runs.
 */
#include "stock/uStockSchema.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"

#include <QStringList>

namespace {

// The column types of one step, rendered once for its connection.
struct TStockTypes {
    // Integer, Small and DateTime are resolved once here, while Text keeps asking through Conn
    // because its result depends on the length. Conn is a reference, so an object of this type
    // must not outlive the connection; the steps keep it as a local.
    explicit TStockTypes(const TDbConnection& C)
        : Integer(DbIntegerType(C)), Small(DbSmallIntType(C)), DateTime(DbDateTimeType(C)), Conn(C)
    {
    }
    // The length is the column limit handed to the database type, so Text(50) and Text(512) yield
    // different types on databases that enforce lengths.
    QString Text(int ALength) const { return DbVarCharType(Conn, ALength); }

    const QString Integer;
    const QString Small;
    const QString DateTime;
    // Quantities and prices share this type: 18 digits with 4 after the decimal point, which
    // leaves 14 before it. Unlike the three types above, it is the same text for every connection.
    const QString Amount = QStringLiteral("DECIMAL(18,4)");
    const TDbConnection& Conn;
};

// Returns one column definition that callers join with plus, so its text has to carry its own
// trailing separator. An omitted default passes an empty string on to DbColumn.
QString StkColumn(const QString& AName, const QString& AType, bool ANotNull, const QString& ADefault = {})
{
    return DbColumn(AName, AType, ANotNull, ADefault);
}

// Constraints are named explicitly because a later step can only drop one by its name, as the
// widening of ck_magazyn_pozycja_rola does.
QString StkConstraint(const QString& AName, const QString& ABody)
{
    return QStringLiteral("CONSTRAINT ") + AName + u' ' + ABody;
}

// The target is always the id column of ATable, so it fits tables keyed by the identity id. No ON
// DELETE action is given, so a parent row that is still referenced cannot be deleted while foreign
// keys are enforced.
QString StkForeignKey(const QString& AName, const QString& AColumn, const QString& ATable)
{
    return StkConstraint(AName, QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (id)").arg(AColumn, ATable));
}

// CREATE TABLE with the identity id first; a table without constraints ends after its last column.
QString StkCreateTable(const TDbConnection& C, const QString& ATable, QString AColumns, bool AAudit, const QStringList& AConstraints)
{
    // Every column text ends in a two-character separator, which is needed when an audit column or
    // a constraint follows. With neither, that separator would stand right before the closing
    // parenthesis and break the statement, so it is cut off. AColumns is taken by value, so the
    // cut touches only this copy.
    if (AConstraints.isEmpty() && !AAudit)
        AColumns.chop(2);
    return DbCreateTable(C, ATable, AColumns, AAudit, AConstraints);
}

// Creates a plain, non-unique index; uniqueness is expressed through UNIQUE constraints in the
// table definitions instead. AColumns is a comma-separated list whose order matters, since a
// lookup has to use the leading columns.
void StkIndex(TDbConnection& C, const QString& AName, const QString& ATable, const QString& AColumns)
{
    C.ExecSQL(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(AName, ATable, AColumns));
}

// AType is pasted in after the column name, so callers may append DEFAULT and NOT NULL to it.
// Given a bare type, the column is nullable and existing rows hold NULL in it. The COLUMN keyword
// is left out, which SQLite accepts as well.
void StkAddColumn(TDbConnection& C, const QString& ATable, const QString& AColumn, const QString& AType)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(ATable, AColumn, AType));
}

// A column added with its foreign key written inline.
void StkAddReference(TDbConnection& C, const QString& ATable, const QString& AColumn, const QString& AConstraint,
                     const QString& ATarget)
{
    // The constraint has to travel with the column because SQLite can attach a foreign key to an
    // existing table only as part of adding the column. The column gets no default, so existing
    // rows start with NULL, which satisfies the reference. ATarget must already exist, hence the
    // callers create it first.
    C.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD %2 %3 CONSTRAINT %4 REFERENCES %5 (id)")
                  .arg(ATable, AColumn, DbIntegerType(C), AConstraint, ATarget));
}

// Both ends are included: rola with 1 and 20 gives CHECK (rola BETWEEN 1 AND 20), which accepts 1
// and 20 and refuses 0 and 21.
QString StkRangeCheck(const QString& AColumn, int AFrom, int ATo)
{
    // Each chained arg fills the lowest marker still left, so the calls must stay in the order
    // column, from, to.
    return QStringLiteral("CHECK (%1 BETWEEN %2 AND %3)").arg(AColumn).arg(AFrom).arg(ATo);
}

// A CHECK also passes when its condition is unknown, so NULL would get through. The flag columns
// that use it are therefore declared NOT NULL.
QString StkFlagCheck(const QString& AColumn)
{
    return QStringLiteral("CHECK (%1 IN (0, 1))").arg(AColumn);
}

// Exactly one of the two columns is set.
QString StkOneOfCheck(const QString& AFirst, const QString& ASecond)
{
    // The markers appear twice and each arg fills every occurrence. For id_towar and grupa, the
    // pair (5, NULL) passes through the first half and (NULL, 'A') through the second, while both
    // set or both NULL fail. IS NULL never evaluates to unknown, so no combination slips past the
    // check.
    return QStringLiteral("CHECK ((%1 IS NOT NULL AND %2 IS NULL) OR (%1 IS NULL AND %2 IS NOT NULL))").arg(AFirst, ASecond);
}

// magazyn_dokument as step 1 creates it (columns 1-15), with the upper bounds of its two checks: step 2
// rebuilds it on SQLite with the wider ones.
QString StkDocumentTableV1(const TDbConnection& C, int AMaxKind, int AMaxSource)
{
    // Step 1 calls this with bounds 6 and 2, step 2 with 20 and 20; everything else must stay
    // identical between the two calls. A column changed here would change both the fresh table and
    // the SQLite rebuild, so later columns belong in later steps.
    const TStockTypes T(C);
    return StkCreateTable(
        C, QStringLiteral("magazyn_dokument"),
        StkColumn(QStringLiteral("id_firma"), T.Integer, true) + StkColumn(QStringLiteral("rodzaj"), T.Small, true)
            + StkColumn(QStringLiteral("rok"), T.Small, true) + StkColumn(QStringLiteral("numer_kolejny"), T.Integer, true)
            + StkColumn(QStringLiteral("data"), T.DateTime, true) + StkColumn(QStringLiteral("opis"), T.Text(500), false)
            + StkColumn(QStringLiteral("zrodlo"), T.Small, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("id_zrodlo"), T.Integer, false) + StkColumn(QStringLiteral("numer_zrodla"), T.Text(256), false),
        true,
        {StkForeignKey(QStringLiteral("fk_magazyn_dokument_firma"), QStringLiteral("id_firma"), QStringLiteral("firma")),
         StkConstraint(QStringLiteral("uq_magazyn_dokument_numer"), QStringLiteral("UNIQUE (id_firma, rodzaj, rok, numer_kolejny)")),
         StkConstraint(QStringLiteral("ck_magazyn_dokument_rodzaj"), StkRangeCheck(QStringLiteral("rodzaj"), 1, AMaxKind)),
         StkConstraint(QStringLiteral("ck_magazyn_dokument_zrodlo"), StkRangeCheck(QStringLiteral("zrodlo"), 0, AMaxSource))});
}

// The column list for copying rows during the step 2 rebuild. It must name exactly the columns of
// the table above, including id in front and the five audit columns at the end, because a name
// missing here would not be carried over.
const QString StkDocumentColumnsV1 = QStringLiteral(
    "id, id_firma, rodzaj, rok, numer_kolejny, data, opis, zrodlo, id_zrodlo, numer_zrodla, utworzyl, data_utworzenia, zmienil, "
    "data_modyfikacji, wersja");

// magazyn_pozycja as step 1 creates it (columns 1-8); step 3 rebuilds it on SQLite with the wider role check.
QString StkLineTableV1(const TDbConnection& C, int AMaxRole)
{
    // Step 1 passes 2 as the upper bound and step 3 passes 20. The definition has no warehouse
    // column, so the rebuild in step 3 must run before id_magazyn is added. The table has no check
    // on ilosc, so negative quantities are accepted.
    const TStockTypes T(C);
    return StkCreateTable(
        C, QStringLiteral("magazyn_pozycja"),
        StkColumn(QStringLiteral("id_magazyn_dokument"), T.Integer, true) + StkColumn(QStringLiteral("kolejnosc"), T.Small, true)
            + StkColumn(QStringLiteral("id_towar"), T.Integer, true) + StkColumn(QStringLiteral("ilosc"), T.Amount, true)
            + StkColumn(QStringLiteral("cena"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("rola"), T.Small, true, QStringLiteral("1"))
            + StkColumn(QStringLiteral("id_towar_zestaw"), T.Integer, false),
        false,
        {StkForeignKey(QStringLiteral("fk_magazyn_pozycja_dokument"), QStringLiteral("id_magazyn_dokument"), QStringLiteral("magazyn_dokument")),
         StkForeignKey(QStringLiteral("fk_magazyn_pozycja_towar"), QStringLiteral("id_towar"), QStringLiteral("towar")),
         StkForeignKey(QStringLiteral("fk_magazyn_pozycja_zestaw"), QStringLiteral("id_towar_zestaw"), QStringLiteral("towar")),
         StkConstraint(QStringLiteral("ck_magazyn_pozycja_rola"), StkRangeCheck(QStringLiteral("rola"), 1, AMaxRole))});
}

// The counterpart list for the line table: id plus its seven own columns. There are no audit
// columns because the table is created without them.
const QString StkLineColumnsV1 = QStringLiteral("id, id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola, id_towar_zestaw");

// SQLite cannot drop a check: the documented rebuild (never an edit of sqlite_master) with every column
// copied, ids and the AUTOINCREMENT counter kept and the indexes recreated.
void StkRebuild(TDbConnection& C, const QString& ATable, const QString& ACreate, const QString& AColumns)
{
    // This has to match the opening of the generated CREATE statement character for character,
    // since only its length is used to cut the text below.
    const QString prefix = QStringLiteral("CREATE TABLE ") + ATable + QStringLiteral(" (");
    // RebuildSQLiteTable is given the definition body alone, without the CREATE wrapper. For
    // magazyn_pozycja the prefix is 30 characters long, so the body starts at position 30 and its
    // length is the total minus 31, the extra one being the closing parenthesis. The statement
    // must therefore end in that parenthesis with nothing after it.
    RebuildSQLiteTable(C, ATable, ACreate.mid(prefix.size(), ACreate.size() - prefix.size() - 1), AColumns);
}

// For databases that can alter constraints in place; SQLite goes through StkRebuild instead.
void StkReplaceCheck(TDbConnection& C, const QString& ATable, const QString& AName, const QString& ACheck)
{
    // The drop comes first because the new check reuses the name. Adding a check normally tests
    // the existing rows too, so the new condition has to accept every value the old one allowed,
    // as widening 1 to 2 into 1 to 20 does.
    C.ExecSQL(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(ATable, AName));
    C.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(ATable, AName, ACheck));
}

} // namespace

// Creates the item card, its components, and the stock document with its lines. Parents come
// before children: towar before towar_skladnik, and both towar and magazyn_dokument before
// magazyn_pozycja, because the foreign keys name them.
void CreateProductTablesV1(TDbConnection& C)
{
    const TStockTypes T(C);
    // An item code is unique within one firma, so two firms may use the same kod. Prices, flags
    // and the minimum stock have defaults, so an insert may leave them out; kod, nazwa, jednostka
    // and stawka_vat must be supplied.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("towar"),
        StkColumn(QStringLiteral("id_firma"), T.Integer, true) + StkColumn(QStringLiteral("rodzaj"), T.Small, true)
            + StkColumn(QStringLiteral("kod"), T.Text(50), true) + StkColumn(QStringLiteral("nazwa"), T.Text(512), true)
            + StkColumn(QStringLiteral("jednostka"), T.Text(20), true) + StkColumn(QStringLiteral("stawka_vat"), T.Text(10), true)
            + StkColumn(QStringLiteral("cena_netto"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("cena_brutto"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("od_brutto"), T.Small, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("cena_zakupu"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("pkwiu"), T.Text(50), false) + StkColumn(QStringLiteral("cn"), T.Text(50), false)
            + StkColumn(QStringLiteral("gtin"), T.Text(20), false) + StkColumn(QStringLiteral("gtu"), T.Text(10), false)
            + StkColumn(QStringLiteral("grupa"), T.Text(100), false) + StkColumn(QStringLiteral("opis"), T.Text(1000), false)
            + StkColumn(QStringLiteral("stan_minimalny"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("aktywny"), T.Small, true, QStringLiteral("1")),
        true,
        {StkForeignKey(QStringLiteral("fk_towar_firma"), QStringLiteral("id_firma"), QStringLiteral("firma")),
         StkConstraint(QStringLiteral("uq_towar_kod"), QStringLiteral("UNIQUE (id_firma, kod)")),
         StkConstraint(QStringLiteral("ck_towar_rodzaj"), StkRangeCheck(QStringLiteral("rodzaj"), 1, 3)),
         StkConstraint(QStringLiteral("ck_towar_od_brutto"), StkFlagCheck(QStringLiteral("od_brutto"))),
         StkConstraint(QStringLiteral("ck_towar_aktywny"), StkFlagCheck(QStringLiteral("aktywny")))}));
    StkIndex(C, QStringLiteral("ix_towar_firma"), QStringLiteral("towar"), QStringLiteral("id_firma, rodzaj"));

    // Both foreign keys lead to towar: the first is the composed item, the second its component. A
    // component may appear once per item, with a positive quantity, and an item cannot list
    // itself. That last check sees a single row, so it does not detect a loop through a second
    // item.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("towar_skladnik"),
        StkColumn(QStringLiteral("id_towar"), T.Integer, true) + StkColumn(QStringLiteral("id_towar_skladnik"), T.Integer, true)
            + StkColumn(QStringLiteral("kolejnosc"), T.Small, true) + StkColumn(QStringLiteral("ilosc"), T.Amount, true),
        false,
        {StkForeignKey(QStringLiteral("fk_towar_skladnik_towar"), QStringLiteral("id_towar"), QStringLiteral("towar")),
         StkForeignKey(QStringLiteral("fk_towar_skladnik_skladnik"), QStringLiteral("id_towar_skladnik"), QStringLiteral("towar")),
         StkConstraint(QStringLiteral("uq_towar_skladnik"), QStringLiteral("UNIQUE (id_towar, id_towar_skladnik)")),
         StkConstraint(QStringLiteral("ck_towar_skladnik_ilosc"), QStringLiteral("CHECK (ilosc > 0)")),
         StkConstraint(QStringLiteral("ck_towar_skladnik_sam"), QStringLiteral("CHECK (id_towar <> id_towar_skladnik)"))}));
    // The unique key starts with id_towar and does not help a search by component, so finding the
    // items that contain a given component has its own index.
    StkIndex(C, QStringLiteral("ix_towar_skladnik_skladnik"), QStringLiteral("towar_skladnik"), QStringLiteral("id_towar_skladnik"));

    // In this step rodzaj accepts 1 to 6 and zrodlo 0 to 2; step 2 raises both upper bounds to 20.
    // Numbers are unique per firma, kind and year, so numer_kolejny can restart for each of those.
    C.ExecSQL(StkDocumentTableV1(C, 6, 2));
    StkIndex(C, QStringLiteral("ix_magazyn_dokument_data"), QStringLiteral("magazyn_dokument"), QStringLiteral("id_firma, data"));
    StkIndex(C, QStringLiteral("ix_magazyn_dokument_zrodlo"), QStringLiteral("magazyn_dokument"),
             QStringLiteral("id_firma, zrodlo, id_zrodlo"));

    // The role is limited to 1 or 2 until step 3 widens it, and it defaults to 1.
    C.ExecSQL(StkLineTableV1(C, 2));
    StkIndex(C, QStringLiteral("ix_magazyn_pozycja_dokument"), QStringLiteral("magazyn_pozycja"),
             QStringLiteral("id_magazyn_dokument, kolejnosc"));
    StkIndex(C, QStringLiteral("ix_magazyn_pozycja_towar"), QStringLiteral("magazyn_pozycja"), QStringLiteral("id_towar"));
}

// Widens the allowed kinds and sources of stock documents. Existing rows stay valid, because 1 to
// 6 lies within 1 to 20 and 0 to 2 within 0 to 20.
void AlterStockDocumentChecksV2(TDbConnection& C)
{
    if (IsSQLite(C)) {
        // One rebuild replaces both checks at once. It restores the step 1 column set, so it is
        // only correct before step 3 adds the warehouse columns to this table; run later, it would
        // lose them.
        StkRebuild(C, QStringLiteral("magazyn_dokument"), StkDocumentTableV1(C, 20, 20), StkDocumentColumnsV1);
        return;
    }
    C.ExecSQL(QStringLiteral("ALTER TABLE magazyn_dokument DROP CONSTRAINT ck_magazyn_dokument_rodzaj"));
    C.ExecSQL(QStringLiteral("ALTER TABLE magazyn_dokument DROP CONSTRAINT ck_magazyn_dokument_zrodlo"));
    C.ExecSQL(QStringLiteral("ALTER TABLE magazyn_dokument ADD CONSTRAINT ck_magazyn_dokument_rodzaj ")
              + StkRangeCheck(QStringLiteral("rodzaj"), 1, 20));
    C.ExecSQL(QStringLiteral("ALTER TABLE magazyn_dokument ADD CONSTRAINT ck_magazyn_dokument_zrodlo ")
              + StkRangeCheck(QStringLiteral("zrodlo"), 0, 20));
}

// Introduces warehouses and ties documents and lines to them. Rows that already exist keep NULL as
// their warehouse, which step 9 later counts as warehouse 0.
void CreateWarehousesV3(TDbConnection& C)
{
    // This must precede the ALTER statements below: the SQLite rebuild uses the step 1 shape of
    // magazyn_pozycja, which does not have id_magazyn.
    if (IsSQLite(C))
        StkRebuild(C, QStringLiteral("magazyn_pozycja"), StkLineTableV1(C, 20), StkLineColumnsV1);
    else
        StkReplaceCheck(C, QStringLiteral("magazyn_pozycja"), QStringLiteral("ck_magazyn_pozycja_rola"),
                        StkRangeCheck(QStringLiteral("rola"), 1, 20));

    const TStockTypes T(C);
    // The table has to exist before the three references that follow. Codes are unique per firma.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("magazyn"),
        StkColumn(QStringLiteral("id_firma"), T.Integer, true) + StkColumn(QStringLiteral("kod"), T.Text(20), true)
            + StkColumn(QStringLiteral("nazwa"), T.Text(100), true) + StkColumn(QStringLiteral("opis"), T.Text(500), false)
            + StkColumn(QStringLiteral("aktywny"), T.Small, true, QStringLiteral("1")),
        true,
        {StkForeignKey(QStringLiteral("fk_magazyn_firma"), QStringLiteral("id_firma"), QStringLiteral("firma")),
         StkConstraint(QStringLiteral("uq_magazyn_kod"), QStringLiteral("UNIQUE (id_firma, kod)")),
         StkConstraint(QStringLiteral("ck_magazyn_aktywny"), StkFlagCheck(QStringLiteral("aktywny")))}));
    StkAddReference(C, QStringLiteral("magazyn_dokument"), QStringLiteral("id_magazyn"), QStringLiteral("fk_magazyn_dokument_magazyn"),
                    QStringLiteral("magazyn"));
    // A second warehouse reference on the same document, so one document can name both a warehouse
    // and a destination. It is nullable, and nothing in the schema demands that the two differ.
    StkAddReference(C, QStringLiteral("magazyn_dokument"), QStringLiteral("id_magazyn_docelowy"),
                    QStringLiteral("fk_magazyn_dokument_docelowy"), QStringLiteral("magazyn"));
    StkAddReference(C, QStringLiteral("magazyn_pozycja"), QStringLiteral("id_magazyn"), QStringLiteral("fk_magazyn_pozycja_magazyn"),
                    QStringLiteral("magazyn"));
    StkIndex(C, QStringLiteral("ix_magazyn_pozycja_magazyn"), QStringLiteral("magazyn_pozycja"), QStringLiteral("id_magazyn, id_towar"));
}

// Adds the party and invoice fields to stock documents, all nullable, so existing documents need
// no values. The two ids are plain integers without foreign keys, so the database does not verify
// them; the name, identifier and invoice number are stored as text on the document itself.
void AddIssuePartyV4(TDbConnection& C)
{
    const TStockTypes T(C);
    const QString table = QStringLiteral("magazyn_dokument");
    StkAddColumn(C, table, QStringLiteral("id_kontrahent"), T.Integer);
    StkAddColumn(C, table, QStringLiteral("kontrahent_nazwa"), T.Text(512));
    StkAddColumn(C, table, QStringLiteral("kontrahent_identyfikator"), T.Text(50));
    StkAddColumn(C, table, QStringLiteral("id_faktura_wz"), T.Integer);
    StkAddColumn(C, table, QStringLiteral("numer_faktury_wz"), T.Text(256));
    StkIndex(C, QStringLiteral("ix_magazyn_dokument_faktura_wz"), table, QStringLiteral("id_firma, id_faktura_wz"));
}

// Builds the order chain from the top down: order, order line, fulfilment of a line, and finally
// the link from a stock document back to an order. Each table refers to the one before it, so the
// blocks cannot be swapped.
void CreateOrdersV5(TDbConnection& C)
{
    const TStockTypes T(C);
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("zamowienie"),
        StkColumn(QStringLiteral("id_firma"), T.Integer, true) + StkColumn(QStringLiteral("rodzaj"), T.Small, true)
            + StkColumn(QStringLiteral("rok"), T.Small, true) + StkColumn(QStringLiteral("numer_kolejny"), T.Integer, true)
            + StkColumn(QStringLiteral("data"), T.DateTime, true) + StkColumn(QStringLiteral("termin"), T.DateTime, false)
            + StkColumn(QStringLiteral("id_kontrahent"), T.Integer, false)
            + StkColumn(QStringLiteral("kontrahent_nazwa"), T.Text(512), true)
            + StkColumn(QStringLiteral("kontrahent_identyfikator"), T.Text(50), false)
            + StkColumn(QStringLiteral("numer_kontrahenta"), T.Text(100), false)
            + StkColumn(QStringLiteral("uwagi"), T.Text(1000), false)
            + StkColumn(QStringLiteral("anulowane"), T.Small, true, QStringLiteral("0")),
        true,
        {StkForeignKey(QStringLiteral("fk_zamowienie_firma"), QStringLiteral("id_firma"), QStringLiteral("firma")),
         StkConstraint(QStringLiteral("uq_zamowienie_numer"), QStringLiteral("UNIQUE (id_firma, rodzaj, rok, numer_kolejny)")),
         StkConstraint(QStringLiteral("ck_zamowienie_rodzaj"), StkRangeCheck(QStringLiteral("rodzaj"), 1, 20)),
         StkConstraint(QStringLiteral("ck_zamowienie_anulowane"), StkFlagCheck(QStringLiteral("anulowane")))}));
    StkIndex(C, QStringLiteral("ix_zamowienie_data"), QStringLiteral("zamowienie"), QStringLiteral("id_firma, data"));

    // Here cena is nullable and has no default, unlike the stock document line where it falls back
    // to 0. An order line can thus have no price at all, which differs from a price of 0.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("zamowienie_pozycja"),
        StkColumn(QStringLiteral("id_zamowienie"), T.Integer, true) + StkColumn(QStringLiteral("kolejnosc"), T.Small, true)
            + StkColumn(QStringLiteral("id_towar"), T.Integer, true) + StkColumn(QStringLiteral("ilosc"), T.Amount, true)
            + StkColumn(QStringLiteral("cena"), T.Amount, false),
        false,
        {StkForeignKey(QStringLiteral("fk_zamowienie_pozycja_zamowienie"), QStringLiteral("id_zamowienie"), QStringLiteral("zamowienie")),
         StkForeignKey(QStringLiteral("fk_zamowienie_pozycja_towar"), QStringLiteral("id_towar"), QStringLiteral("towar")),
         StkConstraint(QStringLiteral("ck_zamowienie_pozycja_ilosc"), QStringLiteral("CHECK (ilosc > 0)"))}));
    StkIndex(C, QStringLiteral("ix_zamowienie_pozycja_zamowienie"), QStringLiteral("zamowienie_pozycja"),
             QStringLiteral("id_zamowienie, kolejnosc"));
    StkIndex(C, QStringLiteral("ix_zamowienie_pozycja_towar"), QStringLiteral("zamowienie_pozycja"), QStringLiteral("id_towar"));

    // One order line may have several rows here, because no unique key covers it: a line for 10
    // can be met by rows of 4 and 6. The id_dokument column has no foreign key; it is read
    // together with zrodlo, which is why the second index covers both in that order.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("zamowienie_realizacja"),
        StkColumn(QStringLiteral("id_zamowienie_pozycja"), T.Integer, true) + StkColumn(QStringLiteral("zrodlo"), T.Small, true)
            + StkColumn(QStringLiteral("id_dokument"), T.Integer, true)
            + StkColumn(QStringLiteral("numer_dokumentu"), T.Text(256), false)
            + StkColumn(QStringLiteral("data"), T.DateTime, true) + StkColumn(QStringLiteral("ilosc"), T.Amount, true),
        false,
        {StkForeignKey(QStringLiteral("fk_zamowienie_realizacja_pozycja"), QStringLiteral("id_zamowienie_pozycja"),
                       QStringLiteral("zamowienie_pozycja")),
         StkConstraint(QStringLiteral("ck_zamowienie_realizacja_zrodlo"), StkRangeCheck(QStringLiteral("zrodlo"), 1, 20)),
         StkConstraint(QStringLiteral("ck_zamowienie_realizacja_ilosc"), QStringLiteral("CHECK (ilosc > 0)"))}));
    StkIndex(C, QStringLiteral("ix_zamowienie_realizacja_pozycja"), QStringLiteral("zamowienie_realizacja"),
             QStringLiteral("id_zamowienie_pozycja"));
    StkIndex(C, QStringLiteral("ix_zamowienie_realizacja_dokument"), QStringLiteral("zamowienie_realizacja"),
             QStringLiteral("zrodlo, id_dokument"));

    // Added last because zamowienie must exist first. Documents made before this step hold NULL
    // here.
    StkAddReference(C, QStringLiteral("magazyn_dokument"), QStringLiteral("id_zamowienie"),
                    QStringLiteral("fk_magazyn_dokument_zamowienie"), QStringLiteral("zamowienie"));
}

// Adds alternative units for items, unit fields on both kinds of lines, and price lists with their
// entries and their assignment to contractors. It alters zamowienie_pozycja, so it needs step 5 as
// well as step 1.
void CreateUnitsAndPriceListsV6(TDbConnection& C)
{
    const TStockTypes T(C);
    // A unit name may occur once per item. The factor must be above zero, so it can be divided by.
    // The gtin index is not unique, so the database lets two units share a code.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("towar_jednostka"),
        StkColumn(QStringLiteral("id_towar"), T.Integer, true) + StkColumn(QStringLiteral("kolejnosc"), T.Small, true)
            + StkColumn(QStringLiteral("jednostka"), T.Text(20), true) + StkColumn(QStringLiteral("przelicznik"), T.Amount, true)
            + StkColumn(QStringLiteral("gtin"), T.Text(20), false),
        false,
        {StkForeignKey(QStringLiteral("fk_towar_jednostka_towar"), QStringLiteral("id_towar"), QStringLiteral("towar")),
         StkConstraint(QStringLiteral("uq_towar_jednostka"), QStringLiteral("UNIQUE (id_towar, jednostka)")),
         StkConstraint(QStringLiteral("ck_towar_jednostka_przelicznik"), QStringLiteral("CHECK (przelicznik > 0)"))}));
    StkIndex(C, QStringLiteral("ix_towar_jednostka_gtin"), QStringLiteral("towar_jednostka"), QStringLiteral("gtin"));

    // Both line tables get the same pair of nullable columns. Lines written earlier have NULL in
    // both, so a reader must handle a missing unit and factor.
    for (const QString& table : {QStringLiteral("magazyn_pozycja"), QStringLiteral("zamowienie_pozycja")}) {
        StkAddColumn(C, table, QStringLiteral("jednostka"), T.Text(20));
        StkAddColumn(C, table, QStringLiteral("przelicznik"), T.Amount);
    }

    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("cennik"),
        StkColumn(QStringLiteral("id_firma"), T.Integer, true) + StkColumn(QStringLiteral("nazwa"), T.Text(100), true)
            + StkColumn(QStringLiteral("opis"), T.Text(500), false)
            + StkColumn(QStringLiteral("aktywny"), T.Small, true, QStringLiteral("1")),
        true,
        {StkForeignKey(QStringLiteral("fk_cennik_firma"), QStringLiteral("id_firma"), QStringLiteral("firma")),
         StkConstraint(QStringLiteral("uq_cennik_nazwa"), QStringLiteral("UNIQUE (id_firma, nazwa)")),
         StkConstraint(QStringLiteral("ck_cennik_aktywny"), StkFlagCheck(QStringLiteral("aktywny")))}));

    // Each entry aims at either one item or a group, and sets either a net price or a discount;
    // the two StkOneOfCheck constraints reject entries with both or neither. So (id_towar 7, rabat
    // 5) is valid, while (id_towar 7, cena_netto 10, rabat 5) is refused.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("cennik_pozycja"),
        StkColumn(QStringLiteral("id_cennik"), T.Integer, true) + StkColumn(QStringLiteral("id_towar"), T.Integer, false)
            + StkColumn(QStringLiteral("grupa"), T.Text(100), false) + StkColumn(QStringLiteral("cena_netto"), T.Amount, false)
            + StkColumn(QStringLiteral("rabat"), QStringLiteral("DECIMAL(9,4)"), false),
        false,
        {StkForeignKey(QStringLiteral("fk_cennik_pozycja_cennik"), QStringLiteral("id_cennik"), QStringLiteral("cennik")),
         StkForeignKey(QStringLiteral("fk_cennik_pozycja_towar"), QStringLiteral("id_towar"), QStringLiteral("towar")),
         StkConstraint(QStringLiteral("ck_cennik_pozycja_cel"), StkOneOfCheck(QStringLiteral("id_towar"), QStringLiteral("grupa"))),
         StkConstraint(QStringLiteral("ck_cennik_pozycja_cena"), StkOneOfCheck(QStringLiteral("cena_netto"), QStringLiteral("rabat")))}));
    StkIndex(C, QStringLiteral("ix_cennik_pozycja_cennik"), QStringLiteral("cennik_pozycja"), QStringLiteral("id_cennik"));
    StkIndex(C, QStringLiteral("ix_cennik_pozycja_towar"), QStringLiteral("cennik_pozycja"), QStringLiteral("id_towar"));

    // The unique key on firma and contractor gives each contractor at most one price list per
    // firma. The id_kontrahent column has no foreign key, while the price list must exist.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("cennik_kontrahent"),
        StkColumn(QStringLiteral("id_firma"), T.Integer, true) + StkColumn(QStringLiteral("id_kontrahent"), T.Integer, true)
            + StkColumn(QStringLiteral("id_cennik"), T.Integer, true),
        false,
        {StkForeignKey(QStringLiteral("fk_cennik_kontrahent_firma"), QStringLiteral("id_firma"), QStringLiteral("firma")),
         StkForeignKey(QStringLiteral("fk_cennik_kontrahent_cennik"), QStringLiteral("id_cennik"), QStringLiteral("cennik")),
         StkConstraint(QStringLiteral("uq_cennik_kontrahent"), QStringLiteral("UNIQUE (id_firma, id_kontrahent)"))}));
}

// Creates count sheets and their lines. It needs magazyn from step 3 for the optional warehouse of
// a sheet; grupa is optional as well. Sheet numbers are unique per firma and year.
void CreateInventoryV7(TDbConnection& C)
{
    const TStockTypes T(C);
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("inwentaryzacja"),
        StkColumn(QStringLiteral("id_firma"), T.Integer, true) + StkColumn(QStringLiteral("rok"), T.Small, true)
            + StkColumn(QStringLiteral("numer_kolejny"), T.Integer, true) + StkColumn(QStringLiteral("data"), T.DateTime, true)
            + StkColumn(QStringLiteral("id_magazyn"), T.Integer, false) + StkColumn(QStringLiteral("grupa"), T.Text(100), false)
            + StkColumn(QStringLiteral("opis"), T.Text(500), false)
            + StkColumn(QStringLiteral("zamknieta"), T.Small, true, QStringLiteral("0")),
        true,
        {StkForeignKey(QStringLiteral("fk_inwentaryzacja_firma"), QStringLiteral("id_firma"), QStringLiteral("firma")),
         StkForeignKey(QStringLiteral("fk_inwentaryzacja_magazyn"), QStringLiteral("id_magazyn"), QStringLiteral("magazyn")),
         StkConstraint(QStringLiteral("uq_inwentaryzacja_numer"), QStringLiteral("UNIQUE (id_firma, rok, numer_kolejny)")),
         StkConstraint(QStringLiteral("ck_inwentaryzacja_zamknieta"), StkFlagCheck(QStringLiteral("zamknieta")))}));

    // An item occurs once per sheet. In spisano, NULL and 0 are both accepted and stay distinct,
    // while a negative count is refused; stan has no such check, so it can hold a negative stock.
    // The kolejnosc column is a full integer here, where document and order lines use the small
    // type.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("inwentaryzacja_pozycja"),
        StkColumn(QStringLiteral("id_inwentaryzacja"), T.Integer, true) + StkColumn(QStringLiteral("kolejnosc"), T.Integer, true)
            + StkColumn(QStringLiteral("id_towar"), T.Integer, true)
            + StkColumn(QStringLiteral("stan"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("spisano"), T.Amount, false)
            + StkColumn(QStringLiteral("cena"), T.Amount, true, QStringLiteral("0")),
        false,
        {StkForeignKey(QStringLiteral("fk_inwentaryzacja_pozycja_inwentaryzacja"), QStringLiteral("id_inwentaryzacja"),
                       QStringLiteral("inwentaryzacja")),
         StkForeignKey(QStringLiteral("fk_inwentaryzacja_pozycja_towar"), QStringLiteral("id_towar"), QStringLiteral("towar")),
         StkConstraint(QStringLiteral("uq_inwentaryzacja_pozycja"), QStringLiteral("UNIQUE (id_inwentaryzacja, id_towar)")),
         StkConstraint(QStringLiteral("ck_inwentaryzacja_pozycja_spisano"), QStringLiteral("CHECK (spisano IS NULL OR spisano >= 0)"))}));
}

void AddBlindCountV8(TDbConnection& C)
{
    // The default and NOT NULL ride along in the type argument. SQLite refuses to add a NOT NULL
    // column without a non-null default, and the default also gives existing sheets the value 0.
    StkAddColumn(C, QStringLiteral("inwentaryzacja"), QStringLiteral("slepa"), DbSmallIntType(C) + QStringLiteral(" DEFAULT 0 NOT NULL"));
}

// Adds batch data to lines, creates the FIFO layer tables and seeds them from the stock on hand.
// The seed sums signed quantities per item and warehouse: lines of 10 and -4 without a warehouse
// give one layer of 6 in warehouse 0, while 3 and -3 in warehouse 2 give none. Zero and negative
// totals get no layer either. The columns from step 3 must exist, since the sum groups by
// id_magazyn.
void AddFifoBatchesV9(TDbConnection& C)
{
    const TStockTypes T(C);
    StkAddColumn(C, QStringLiteral("towar"), QStringLiteral("partie"), T.Small + QStringLiteral(" DEFAULT 0 NOT NULL"));
    StkAddColumn(C, QStringLiteral("magazyn_pozycja"), QStringLiteral("partia"), T.Text(50));
    StkAddColumn(C, QStringLiteral("magazyn_pozycja"), QStringLiteral("data_waznosci"), T.DateTime);
    StkAddColumn(C, QStringLiteral("magazyn_pozycja"), QStringLiteral("id_partia"), T.Integer);

    // Created without constraints, so the last column separator is trimmed by StkCreateTable. Zero
    // in id_magazyn stands for no warehouse, a value that a foreign key to magazyn would normally
    // reject. The opening layers leave out id_pozycja_przychodu and id_dokument, so those rows
    // hold 0 there.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("magazyn_partia"),
        StkColumn(QStringLiteral("id_towar"), T.Integer, true)
            + StkColumn(QStringLiteral("id_magazyn"), T.Integer, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("id_pozycja_przychodu"), T.Integer, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("id_dokument"), T.Integer, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("data"), T.DateTime, false) + StkColumn(QStringLiteral("partia"), T.Text(50), false)
            + StkColumn(QStringLiteral("data_waznosci"), T.DateTime, false)
            + StkColumn(QStringLiteral("cena"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("ilosc"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("kolejnosc"), T.Integer, true, QStringLiteral("0")),
        false, {}));
    StkIndex(C, QStringLiteral("ix_magazyn_partia_towar"), QStringLiteral("magazyn_partia"), QStringLiteral("id_towar"));

    // Ties a quantity to both the line it is recorded for, id_pozycja, and a receipt line,
    // id_pozycja_przychodu. No unique key covers id_pozycja, so one line can be split over several
    // rows, each with its own batch and price.
    C.ExecSQL(StkCreateTable(
        C, QStringLiteral("magazyn_rozchod_partii"),
        StkColumn(QStringLiteral("id_towar"), T.Integer, true) + StkColumn(QStringLiteral("id_pozycja"), T.Integer, true)
            + StkColumn(QStringLiteral("id_pozycja_przychodu"), T.Integer, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("id_magazyn"), T.Integer, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("partia"), T.Text(50), false) + StkColumn(QStringLiteral("data_waznosci"), T.DateTime, false)
            + StkColumn(QStringLiteral("ilosc"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("cena"), T.Amount, true, QStringLiteral("0"))
            + StkColumn(QStringLiteral("brak"), T.Small, true, QStringLiteral("0")),
        false, {}));
    StkIndex(C, QStringLiteral("ix_magazyn_rozchod_partii_towar"), QStringLiteral("magazyn_rozchod_partii"), QStringLiteral("id_towar"));
    StkIndex(C, QStringLiteral("ix_magazyn_rozchod_partii_pozycja"), QStringLiteral("magazyn_rozchod_partii"),
             QStringLiteral("id_pozycja"));

    // Holds the highest line id present at migration time, in a single row. If the last line has
    // id 250 the boundary is 250; with no lines MAX yields NULL and COALESCE turns it into 0, and
    // the row is still inserted. The boundary and the opening layers must be taken from the same
    // set of lines, or a line could count both as opening stock and as a later movement.
    C.ExecSQL(StkCreateTable(C, QStringLiteral("magazyn_fifo"),
                             StkColumn(QStringLiteral("granica_pozycji"), T.Integer, true, QStringLiteral("0")), false, {}));
    // Lines up to the boundary are what the opening layers below stand for.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_fifo (granica_pozycji) SELECT COALESCE(MAX(id), 0) FROM magazyn_pozycja"));

    // Written out by hand because the key is id_towar itself, one row per item, whereas
    // StkCreateTable would put an identity id in front.
    C.ExecSQL(QStringLiteral("CREATE TABLE magazyn_fifo_otwarcie (id_towar %1 NOT NULL PRIMARY KEY, cena %2 DEFAULT 0 NOT NULL)")
                  .arg(T.Integer, T.Amount));
    // Copies the purchase price of every item of kind 1, whether or not it has stock. Being a
    // copy, it does not follow later changes to towar.cena_zakupu.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_fifo_otwarcie (id_towar, cena) SELECT id, COALESCE(cena_zakupu, 0) FROM towar "
                             "WHERE rodzaj = 1"));

    // One opening layer per item and warehouse holding a positive stock, at the item's purchase price.
    C.ExecSQL(QStringLiteral(
        "INSERT INTO magazyn_partia (id_towar, id_magazyn, cena, ilosc) "
        "SELECT p.id_towar, COALESCE(p.id_magazyn, 0), COALESCE(t.cena_zakupu, 0), SUM(p.ilosc) "
        "FROM magazyn_pozycja p INNER JOIN towar t ON t.id = p.id_towar "
        "GROUP BY p.id_towar, COALESCE(p.id_magazyn, 0), COALESCE(t.cena_zakupu, 0) HAVING SUM(p.ilosc) > 0"));
}

// Both columns are nullable, so a document can exist before any purchase invoice is linked to it.
// There is no foreign key, and the index lets the documents of a given invoice be found by its id.
void AddPurchaseInvoiceLinkV10(TDbConnection& C)
{
    StkAddColumn(C, QStringLiteral("magazyn_dokument"), QStringLiteral("id_faktura_zakupu"), DbIntegerType(C));
    StkAddColumn(C, QStringLiteral("magazyn_dokument"), QStringLiteral("numer_faktury_zakupu"), DbVarCharType(C, 256));
    StkIndex(C, QStringLiteral("ix_magazyn_dokument_faktura_zakupu"), QStringLiteral("magazyn_dokument"),
             QStringLiteral("id_faktura_zakupu"));
}

// Adds two independent nullable dates. Sheets that already exist keep NULL in both, and the schema
// does not compare the start with the end.
void AddCountPeriodV11(TDbConnection& C)
{
    StkAddColumn(C, QStringLiteral("inwentaryzacja"), QStringLiteral("spis_od"), DbDateTimeType(C));
    StkAddColumn(C, QStringLiteral("inwentaryzacja"), QStringLiteral("spis_do"), DbDateTimeType(C));
}

void AddUnitAndComponentVersionsV12(TDbConnection& C)
{
    // These two tables were created without the audit columns, which include wersja on audited
    // tables, so they get it here on its own. Existing rows start at 0. The step depends on step 6
    // for towar_jednostka and on step 1 for towar_skladnik.
    for (const char* table : {"towar_jednostka", "towar_skladnik"})
        StkAddColumn(C, QString::fromLatin1(table), QStringLiteral("wersja"), DbIntegerType(C) + QStringLiteral(" DEFAULT 0 NOT NULL"));
}

// The work sits in the initialiser of a local static, which C++ runs once even when several
// threads call at the same time; later calls just return the stored value. The result is true
// whenever the function returns, so it reports completion and not whether this call did the
// registering.
bool RegisterStockMigrations()
{
    // A step registered twice raises, so the steps go in once per process whoever asks first.
    static const bool registered = [] {
        TDbMigrator& m = TDbMigrator::Global();
        // The same module key goes with every step, so the numbers 1 to 12 count within this
        // module.
        const QString& k = StockMigrationModule;
        m.AddProc(k, 1, QStringLiteral("Towary: kartoteka towarów, usług i zestawów, skład zestawów i receptury, dokumenty magazynowe"),
                  CreateProductTablesV1);
        // Steps 2 and 3 go through AddRebuildProc because they rebuild a table on SQLite; the
        // other steps only create, alter or fill tables and use AddProc.
        m.AddRebuildProc(k, 2,
                         QStringLiteral("Towary: rodzaje i źródła dokumentów magazynowych - rozliczenie spisu z natury (PW / RW)"),
                         AlterStockDocumentChecksV2);
        m.AddRebuildProc(
            k, 3, QStringLiteral("Towary: kilka magazynów - kartoteka magazynów, magazyn dokumentu i pozycji, przesunięcia MM"),
            CreateWarehousesV3);
        m.AddProc(k, 4, QStringLiteral("Towary: obrót magazynowy - odbiorca wydania zewnętrznego bez faktury, faktura do WZ"),
                  AddIssuePartyV4);
        m.AddProc(
            k, 5,
            QStringLiteral("Towary: obrót magazynowy - zamówienia od klientów (ZK) i do dostawców (ZD), realizacje, WZ z zamówienia"),
            CreateOrdersV5);
        m.AddProc(k, 6,
                  QStringLiteral("Towary: obrót magazynowy - jednostki alternatywne towarów, jednostka pozycji dokumentów i "
                                 "zamówień, cenniki"),
                  CreateUnitsAndPriceListsV6);
        m.AddProc(k, 7, QStringLiteral("Towary: obrót magazynowy - inwentaryzacja magazynowa (arkusze spisu, PW / RW różnic)"),
                  CreateInventoryV7);
        m.AddProc(k, 8, QStringLiteral("Towary: obrót magazynowy - spis ślepy (inwentaryzacja bez stanu programu do zamknięcia)"),
                  AddBlindCountV8);
        // This step must come after step 3, and its number fixes when the opening stock is read:
        // lines saved before it runs fall under the boundary, later ones do not.
        m.AddProc(k, 9,
                  QStringLiteral("Towary: wycena FIFO z partiami (numer partii, data ważności, rozchód FEFO), stan otwarcia po "
                                 "cenie zakupu"),
                  AddFifoBatchesV9);
        m.AddProc(k, 10, QStringLiteral("Towary: PZ z dostawy bez faktury (magazyn z WMS) - faktura zakupu dołączana później"),
                  AddPurchaseInvoiceLinkV10);
        m.AddProc(k, 11, QStringLiteral("Towary: inwentaryzacja - początek i koniec spisu (termin w sekcji INW struktury JPK_MAG (2))"),
                  AddCountPeriodV11);
        m.AddProc(k, 12, QStringLiteral("Towary: wersja zapisu jednostek alternatywnych i składników (zmiany z dwóch stanowisk)"),
                  AddUnitAndComponentVersionsV12);
        return true;
    }();
    return registered;
}
