/*
 * Stores the CIT data of the books: year settings, manual adjustments, past losses, advances,
 * provider switches and CIT-8 returns, and registers the migrations that make their tables. A save
 * checks the user's right, works on a copy of the record, validates and writes it, and hands the
 * copy back at the end, so a failed save leaves the caller's record unchanged. The wersja column
 * counts changes, which lets stale copies be refused. Changes tied to a fiscal year pass
 * RequireYear, which refuses a closed year; losses and returns do not. CreateSchema must have run
 * before the other methods.
 */
#include "ledger/cit/uKrCitRepository.h"

#include "ledger/cit/uKrCitPosting.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

namespace {

// RegisterKrCitMigrations files the steps under this name and CreateSchema asks for them by it, so
// the two must keep using the same text.
const QString KrCitModule = QStringLiteral("VerbilCit");
const QString Money = QStringLiteral("DECIMAL(18,2)");

// Money columns are NOT NULL with default 0, so a row written without an amount reads as zero and
// not as null.
QString MoneyColumn(const QString& AName)
{
    return DbColumn(AName, Money, true, QStringLiteral("0"));
}

// " ADD " on SQL Server, " ADD COLUMN " on SQLite and SQL Server Compact.
QString AddColumn(const TDbConnection& C, const QString& ATable, const QString& AColumn)
{
    // DbColumn makes pieces for a CREATE TABLE list, which may end in a comma, while ALTER TABLE
    // takes a single definition. The comma is cut: "x INT," for table t on SQLite becomes "ALTER
    // TABLE t ADD COLUMN x INT".
    QString column = AColumn.trimmed();
    if (column.endsWith(u','))
        column.chop(1);
    return QStringLiteral("ALTER TABLE ") + ATable + (IsSqlServer(C) ? QStringLiteral(" ADD ") : QStringLiteral(" ADD COLUMN "))
           + column;
}

// Amounts are rounded before they are bound because SQLite does not enforce the two decimals of
// DECIMAL(18,2); without this the stored value could differ between databases.
Currency Money2(Currency AAmount)
{
    return RoundAmount(AAmount);
}

QStringList Columns(const char* AText)
{
    return DbColumnList(QString::fromLatin1(AText));
}

// Adds the three columns whose parameters BindInsertAudit fills. The two go together: a statement
// built with one and not bound with the other has parameters without values.
QStringList WithInsertAudit(QStringList AColumns)
{
    return AColumns << QStringLiteral("utworzyl") << QStringLiteral("data_utworzenia") << QStringLiteral("wersja");
}

// A new row starts at version 1, which is why the save methods set Version to 1 after an insert
// without reading the row back.
void BindInsertAudit(TDbQuery& Q, const QString& AUser, TDateTime ANow)
{
    SetParamText(Q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(Q, QStringLiteral("data_utworzenia"), ANow);
    SetParamInt(Q, QStringLiteral("wersja"), 1);
}

// ", zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1"
QString UpdateAudit()
{
    // The text starts with a comma, so it must directly follow the last assignment of a SET list.
    // The version is raised inside the database, and the save methods repeat the same step in
    // memory with Version += 1.
    return QStringLiteral(", zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1");
}

// Fills the two parameters of UpdateAudit; wersja has none there, since it is computed from the
// stored value.
void BindUpdateAudit(TDbQuery& Q, const QString& AUser, TDateTime ANow)
{
    SetParamText(Q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), ANow);
}

QString StateText(TKrCit8State AState)
{
    return KrCit8StateCaption(AState);
}

// The same three states as in GatewayStates, here for a check in memory and there for the
// condition of an UPDATE. Change both together.
bool IsGatewayState(TKrCit8State AState)
{
    return AState == c8sSent || AState == c8sAccepted || AState == c8sRejected;
}

// The SQL counterpart of KrCit8StateEditable. If the two disagreed, a return could pass the check
// in memory and then match no row in the update. Rejected is in this list and in GatewayStates
// too, so a rejected return can be edited and sent again.
QString EditableStates()
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(KrCit8StateToDb(c8sDraft))
        .arg(KrCit8StateToDb(c8sReady))
        .arg(KrCit8StateToDb(c8sRejected));
}

// SetReturnStatus uses this as the condition of its update, so a return that went back to draft or
// ready in the meantime is not touched by a late answer.
QString GatewayStates()
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(KrCit8StateToDb(c8sSent))
        .arg(KrCit8StateToDb(c8sAccepted))
        .arg(KrCit8StateToDb(c8sRejected));
}

// Flags are stored as 0 or 1, and a value other than 1 reads as false.
TKrCitSettings ReadSettings(const TDbRow& ARow)
{
    TKrCitSettings s;
    s.Id = ARow.Int("id");
    s.CompanyId = ARow.Int("id_firma");
    s.YearId = ARow.Int("id_kr_rok");
    s.Rate = ARow.Int("stawka");
    s.SmallTaxpayer = ARow.Int("maly_podatnik") == 1;
    s.AdvanceMode = KrCitAdvanceModeFromDb(ARow.Int("sposob_zaliczek"));
    s.SimplifiedAmount = KrFieldAsCurrency(ARow.Field("kwota_uproszczona"));
    s.RevenueLimit = KrFieldAsCurrency(ARow.Field("limit_przychodow"));
    s.DeductLosses = ARow.Int("odliczac_strate") == 1;
    s.EstonianFrom = DateOf(ARow.DateTime("estonski_od"));
    s.Version = ARow.Int("wersja");
    s.PostAdvance = ARow.Int("dekret_zaliczki") == 1;
    s.TaxAccount = ARow.Text("konto_podatku").trimmed();
    s.TaxLiabilityAccount = ARow.Text("konto_zobowiazania").trimmed();
    // The account columns came with schema step 3 and may be null, so older rows have no accounts.
    // They get the same defaults that SaveSettings writes and TKrCitJournalPosting falls back to;
    // keep the three places equal.
    if (s.TaxAccount.isEmpty())
        s.TaxAccount = QStringLiteral("870");
    if (s.TaxLiabilityAccount.isEmpty())
        s.TaxLiabilityAccount = QStringLiteral("220");
    return s;
}

// ProviderCode stays empty, since kr_cit_korekta has no column for it; lines kept with a saved
// advance do have one and are read in GetAdvances.
TKrCitAdjustment ReadAdjustment(const TDbRow& ARow)
{
    TKrCitAdjustment a;
    a.Id = ARow.Int("id");
    a.CompanyId = ARow.Int("id_firma");
    a.YearId = ARow.Int("id_kr_rok");
    a.PeriodNumber = ARow.Int("okres");
    a.Kind = KrCitAdjustmentKindFromDb(ARow.Int("rodzaj"));
    a.IncomeSource = KrIncomeSourceFromDb(ARow.Int("zrodlo_przychodow"));
    a.Amount = KrFieldAsCurrency(ARow.Field("kwota"));
    a.Origin = KrCitAdjustmentOriginFromDb(ARow.Int("pochodzenie"));
    a.Description = ARow.Text("opis");
    a.Version = ARow.Int("wersja");
    return a;
}

TKrCitLoss ReadLoss(const TDbRow& ARow)
{
    TKrCitLoss l;
    l.Id = ARow.Int("id");
    l.CompanyId = ARow.Int("id_firma");
    l.LossYear = ARow.Int("rok_straty");
    l.IncomeSource = KrIncomeSourceFromDb(ARow.Int("zrodlo_przychodow"));
    l.Amount = KrFieldAsCurrency(ARow.Field("kwota"));
    l.Deducted = KrFieldAsCurrency(ARow.Field("odliczono"));
    l.OneTimeUsed = ARow.Int("jednorazowo") == 1;
    l.Description = ARow.Text("opis");
    l.Version = ARow.Int("wersja");
    return l;
}

// The advance's columns in table order, with the record field each holds.
struct TAdvanceMoney {
    const char* Column;
    // A pointer to a member, so one loop can read or write a different field of the record for
    // each column.
    Currency TKrCitAdvance::*Field;
};
// This list and AdvanceTaxes drive the table definition of step 1, the reading and the insert, so
// a column cannot be read from one field and written from another. A column added here appears in
// new databases only; an existing table would lack it and inserts would fail. It therefore needs a
// migration step of its own, and step 1 must then go on creating the old set.
const TAdvanceMoney AdvanceMoney[] = {
    {"przychody_operacyjne", &TKrCitAdvance::RevenueOperating},
    {"koszty_operacyjne", &TKrCitAdvance::CostsOperating},
    {"przychody_kapitalowe", &TKrCitAdvance::RevenueCapital},
    {"koszty_kapitalowe", &TKrCitAdvance::CostsCapital},
    {"korekta_przychodow_operacyjnych", &TKrCitAdvance::AdjRevenueOperating},
    {"korekta_kosztow_operacyjnych", &TKrCitAdvance::AdjCostsOperating},
    {"korekta_przychodow_kapitalowych", &TKrCitAdvance::AdjRevenueCapital},
    {"korekta_kosztow_kapitalowych", &TKrCitAdvance::AdjCostsCapital},
    {"dochod_operacyjny", &TKrCitAdvance::IncomeOperating},
    {"strata_operacyjna", &TKrCitAdvance::LossOperating},
    {"dochod_kapitalowy", &TKrCitAdvance::IncomeCapital},
    {"strata_kapitalowa", &TKrCitAdvance::LossCapital},
    {"strata_odliczona_operacyjna", &TKrCitAdvance::LossDeductedOperating},
    {"strata_odliczona_kapitalowa", &TKrCitAdvance::LossDeductedCapital},
    {"odliczenia_operacyjne", &TKrCitAdvance::DeductionsOperating},
    {"odliczenia_kapitalowe", &TKrCitAdvance::DeductionsCapital},
    {"podstawa_operacyjna", &TKrCitAdvance::BaseOperating},
    {"podstawa_kapitalowa", &TKrCitAdvance::BaseCapital},
};
// Kept apart from AdvanceMoney because stawka_operacyjna, which is not an amount, stands between
// the two groups in the table.
const TAdvanceMoney AdvanceTaxes[] = {
    {"podatek_operacyjny", &TKrCitAdvance::TaxOperating},
    {"podatek_kapitalowy", &TKrCitAdvance::TaxCapital},
    {"podatek", &TKrCitAdvance::Tax},
    {"zaliczki_wczesniejsze", &TKrCitAdvance::PreviousAdvances},
    {"do_zaplaty", &TKrCitAdvance::ToPay},
};

// Reads the current row of an open query. AutoAdjustments stays empty, as its lines live in
// another table; GetAdvances adds them. The callers that want the period, the state or a caption
// do without them.
TKrCitAdvance ReadAdvance(const TDbQuery& AQuery)
{
    const TDbRow R(AQuery);
    TKrCitAdvance a;
    a.Id = R.Int("id");
    a.CompanyId = R.Int("id_firma");
    a.YearId = R.Int("id_kr_rok");
    a.PeriodNumber = R.Int("okres");
    a.PeriodKind = KrCitPeriodKindFromDb(R.Int("rodzaj_okresu"));
    a.DateFrom = DateOf(R.DateTime("data_od"));
    a.DateTo = DateOf(R.DateTime("data_do"));
    // For the row {"podatek_operacyjny", &TKrCitAdvance::TaxOperating} in the second list, for
    // example, the loop body assigns a.TaxOperating from that column.
    for (const TAdvanceMoney& m : AdvanceMoney)
        a.*m.Field = KrFieldAsCurrency(R.Field(m.Column));
    a.RateOperating = R.Int("stawka_operacyjna");
    for (const TAdvanceMoney& m : AdvanceTaxes)
        a.*m.Field = KrFieldAsCurrency(R.Field(m.Column));
    a.DueDate = DateOf(R.DateTime("termin"));
    a.State = KrCitAdvanceStateFromDb(R.Int("stan"));
    a.PaidAt = DateOf(R.DateTime("data_zaplaty"));
    a.Notes = R.Text("uwagi");
    a.DocumentId = R.Int("id_kr_dokument");
    a.Version = R.Int("wersja");
    return a;
}

// The form's values come from the JSON in dane. The columns podatek, do_zaplaty and nadplata are
// not read, since SaveReturn derives them from the same values. SentAt, CreatedAt and StatusAt
// keep their time of day, while the period's dates are cut to the day.
TKrCit8Return ReadReturn(const TDbRow& ARow)
{
    TKrCit8Return r;
    r.Id = ARow.Int("id");
    r.CompanyId = ARow.Int("id_firma");
    r.YearId = ARow.Int("id_kr_rok");
    r.FormName = ARow.Text("formularz");
    r.Purpose = KrCit8PurposeFromDb(ARow.Int("cel"));
    r.CorrectedId = ARow.Int("id_kr_cit_zeznanie_korygowane");
    r.DateFrom = DateOf(ARow.DateTime("data_od"));
    r.DateTo = DateOf(ARow.DateTime("data_do"));
    r.LoadValuesJson(ARow.Text("dane"));
    r.Xml = ARow.Text("xml");
    r.State = KrCit8StateFromDb(ARow.Int("stan"));
    r.Reference = ARow.Text("numer_referencyjny");
    r.SentAt = ARow.DateTime("data_wysylki");
    r.Upo = ARow.Text("upo");
    r.StatusMessage = ARow.Text("komunikat");
    r.CreatedBy = ARow.Text("utworzyl");
    r.CreatedAt = ARow.DateTime("data_utworzenia");
    r.Version = ARow.Int("wersja");
    r.Gateway = KrGatewayFromCode(ARow.Text("bramka"));
    r.SignMethod = KrSignMethodFromDb(ARow.Int("sposob_podpisu"));
    r.StatusCode = ARow.Int("kod_stanu");
    r.StatusAt = ARow.DateTime("data_stanu");
    return r;
}

} // namespace

// ---- Schema ----

bool RegisterKrCitMigrations()
{
    // A second call finds the module and adds nothing, so CreateSchema can be run repeatedly. The
    // steps build on each other: 3 extends tables of 1, 4 extends the table of 2, and 5 changes
    // the rate check made in 1, so their order and numbers must stay.
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(KrCitModule))
        return true;
    m.AddProc(KrCitModule, 1, QString::fromUtf8("Księgi rachunkowe: CIT - ustawienia roku, zaliczki, korekty, straty z lat ubiegłych"),
              CreateKrCitTablesV1);
    m.AddProc(KrCitModule, 2, QString::fromUtf8("Księgi rachunkowe: CIT - zeznanie CIT-8 (dane, XML, wysyłka, UPO)"),
              CreateKrCitTablesV2);
    m.AddProc(KrCitModule, 3,
              QString::fromUtf8("Księgi rachunkowe: CIT - korekty automatyczne (dostawcy w roku, korekty zapisanej zaliczki), "
                                "dekret zaliczki"),
              CreateKrCitTablesV3);
    m.AddProc(KrCitModule, 4,
              QString::fromUtf8("Księgi rachunkowe: CIT - wysyłka zeznania CIT-8 (bramka, sposób podpisu, kod i data stanu)"),
              UpdateKrCitTablesV4);
    // On SQLite a check constraint changes only by rebuilding the table.
    m.AddRebuildProc(KrCitModule, 5,
                     QString::fromUtf8("Księgi rachunkowe: CIT - stawka podwyższona 22% w ustawieniach roku (kod wyboru 22, art. 19 "
                                       "ust. 1 pkt 6 - druk sejmowy 3293)"),
                     UpdateKrCitTablesV5);
    return true;
}

// Creates the settings, advances, adjustments and losses tables. Their foreign keys refer to firma
// and kr_rok, which is why CreateSchema has the books create their own schema first.
void CreateKrCitTablesV1(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString text500 = DbVarCharType(C, 500);
    // Shortens the column lists below; without ADefault the column is declared with an empty
    // default text, meaning no default.
    auto col = [](const char* AName, const QString& AType, bool ANotNull, const char* ADefault = nullptr) {
        return DbColumn(QString::fromLatin1(AName), AType, ANotNull, ADefault ? QString::fromLatin1(ADefault) : QString());
    };

    // The unique year allows one settings row per fiscal year, and SaveSettings relies on it when
    // two workstations save a year for the first time. The text of ck_kr_cit_rok_stawka must stay
    // exactly as it is: step 5 looks for it on SQLite and gives up with an error when it differs.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_cit_rok"),
        col("id_firma", integer, true) + col("id_kr_rok", integer, true) + col("stawka", small, true, "19")
            + col("maly_podatnik", small, true, "0") + col("sposob_zaliczek", small, true, "1")
            + MoneyColumn(QStringLiteral("kwota_uproszczona")) + MoneyColumn(QStringLiteral("limit_przychodow"))
            + col("odliczac_strate", small, true, "1") + col("estonski_od", date, false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_cit_rok_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_cit_rok_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_cit_rok_rok UNIQUE (id_kr_rok)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_rok_stawka CHECK (stawka IN (9, 19))"),
         QStringLiteral("CONSTRAINT ck_kr_cit_rok_sposob CHECK (sposob_zaliczek BETWEEN 1 AND 3)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_rok_maly CHECK (maly_podatnik IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kr_cit_rok_strata CHECK (odliczac_strate IN (0, 1))")}));

    // The money columns are appended from the two lists in table order, with the rate between
    // them. The unique pair of year and period below means a period has at most one saved advance,
    // so SaveAdvance replaces a row and does not add a second one.
    QString advance = col("id_firma", integer, true) + col("id_kr_rok", integer, true) + col("okres", small, true)
                      + col("rodzaj_okresu", small, true, "1") + col("data_od", date, true) + col("data_do", date, true);
    for (const TAdvanceMoney& m : AdvanceMoney)
        advance += MoneyColumn(QString::fromLatin1(m.Column));
    advance += col("stawka_operacyjna", small, true, "19");
    for (const TAdvanceMoney& m : AdvanceTaxes)
        advance += MoneyColumn(QString::fromLatin1(m.Column));
    advance += col("termin", date, false) + col("stan", small, true, "1") + col("data_zaplaty", date, false)
               + col("uwagi", text500, false);
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_cit_zaliczka"), advance, true,
        {QStringLiteral("CONSTRAINT fk_kr_cit_zaliczka_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_cit_zaliczka_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_cit_zaliczka_okres UNIQUE (id_kr_rok, okres)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_zaliczka_okres CHECK (okres BETWEEN 1 AND 23)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_zaliczka_rodzaj CHECK (rodzaj_okresu IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_cit_zaliczka_stan CHECK (stan IN (1, 2))")}));

    // The check on kwota sees the amount after Money2, so an adjustment that rounds to 0.00 is
    // refused by the database as well as a negative one.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_cit_korekta"),
        col("id_firma", integer, true) + col("id_kr_rok", integer, true) + col("okres", small, true) + col("rodzaj", small, true)
            + col("zrodlo_przychodow", small, true, "1") + MoneyColumn(QStringLiteral("kwota")) + col("pochodzenie", small, true, "1")
            + col("opis", text500, false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_cit_korekta_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_cit_korekta_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_korekta_rodzaj CHECK (rodzaj BETWEEN 1 AND 5)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_korekta_kwota CHECK (kwota > 0)")}));
    // Covers the filter by year and the order by period that GetAdjustments uses.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_cit_korekta_rok ON kr_cit_korekta (id_kr_rok, okres)"));

    // One loss per company, loss year and income source. SaveLoss looks for a duplicate before
    // writing, so the user gets a readable message and not a constraint error. The row has no
    // fiscal year id, only the year's number, so a loss may come from a year that the books do not
    // hold.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_cit_strata"),
        col("id_firma", integer, true) + col("rok_straty", small, true) + col("zrodlo_przychodow", small, true, "1")
            + MoneyColumn(QStringLiteral("kwota")) + MoneyColumn(QStringLiteral("odliczono")) + col("jednorazowo", small, true, "0")
            + col("opis", text500, false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_cit_strata_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT uq_kr_cit_strata_rok UNIQUE (id_firma, rok_straty, zrodlo_przychodow)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_strata_kwota CHECK (kwota > 0)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_strata_jednorazowo CHECK (jednorazowo IN (0, 1))")}));
}

// Creates the table of CIT-8 returns. There is no unique key on the year, because a return and its
// corrections stand side by side. A correction points to the corrected row of the same table, and
// that foreign key is the reason DeleteReturn first looks for corrections.
void CreateKrCitTablesV2(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString memo = DbTextType(C);
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_cit_zeznanie"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("formularz"), DbVarCharType(C, 30), true) + DbColumn(QStringLiteral("cel"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("id_kr_cit_zeznanie_korygowane"), integer, false)
            + DbColumn(QStringLiteral("data_od"), date, true) + DbColumn(QStringLiteral("data_do"), date, true)
            + DbColumn(QStringLiteral("dane"), memo, false) + DbColumn(QStringLiteral("xml"), memo, false)
            + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("numer_referencyjny"), DbVarCharType(C, 100), false)
            + DbColumn(QStringLiteral("data_wysylki"), date, false) + DbColumn(QStringLiteral("upo"), memo, false)
            + DbColumn(QStringLiteral("komunikat"), DbVarCharType(C, 1000), false) + MoneyColumn(QStringLiteral("podatek"))
            + MoneyColumn(QStringLiteral("do_zaplaty")) + MoneyColumn(QStringLiteral("nadplata")),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_cit_zeznanie_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_cit_zeznanie_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_cit_zeznanie_korygowane FOREIGN KEY (id_kr_cit_zeznanie_korygowane) REFERENCES "
                        "kr_cit_zeznanie (id)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_zeznanie_cel CHECK (cel IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_cit_zeznanie_stan CHECK (stan BETWEEN 1 AND 5)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_cit_zeznanie_rok ON kr_cit_zeznanie (id_kr_rok)"));
}

// Extends existing tables, so the added columns must suit rows already there: dekret_zaliczki is
// NOT NULL and brings a default of 0, which leaves posting switched off for earlier years, and the
// others may be null.
void CreateKrCitTablesV3(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    C.ExecSQL(AddColumn(C, QStringLiteral("kr_cit_rok"), DbColumn(QStringLiteral("dekret_zaliczki"), small, true, QStringLiteral("0"))));
    C.ExecSQL(AddColumn(C, QStringLiteral("kr_cit_rok"), DbColumn(QStringLiteral("konto_podatku"), DbVarCharType(C, 50), false)));
    C.ExecSQL(AddColumn(C, QStringLiteral("kr_cit_rok"), DbColumn(QStringLiteral("konto_zobowiazania"), DbVarCharType(C, 50), false)));
    // Null means not posted. SetAdvanceDocument tests for exactly that, so an absent document must
    // be stored as null and not as 0. No foreign key ties the column to the journal, and
    // DocumentCaption allows for a document that is gone.
    C.ExecSQL(AddColumn(C, QStringLiteral("kr_cit_zaliczka"), DbColumn(QStringLiteral("id_kr_dokument"), integer, false)));

    // One switch per year and provider code. SetProviderEnabled updates the row or, when there is
    // none, inserts it.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_cit_dostawca"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("kod"), DbVarCharType(C, 30), true) + DbColumn(QStringLiteral("wlaczony"), small, true, QStringLiteral("1")),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_cit_dostawca_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_cit_dostawca_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_cit_dostawca_kod UNIQUE (id_kr_rok, kod)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_dostawca_wlaczony CHECK (wlaczony IN (0, 1))")}));

    // The automatic adjustments as they were when the advance was saved, so a saved advance still
    // shows them after its sources change. The foreign key has no cascade: the lines must be
    // deleted before their advance, as SaveAdvance and DeleteAdvance do.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_cit_zaliczka_korekta"),
        DbColumn(QStringLiteral("id_kr_cit_zaliczka"), integer, true) + DbColumn(QStringLiteral("lp"), small, true)
            + DbColumn(QStringLiteral("okres"), small, true) + DbColumn(QStringLiteral("rodzaj"), small, true)
            + DbColumn(QStringLiteral("zrodlo_przychodow"), small, true, QStringLiteral("1")) + MoneyColumn(QStringLiteral("kwota"))
            + DbColumn(QStringLiteral("pochodzenie"), small, true) + DbColumn(QStringLiteral("dostawca"), DbVarCharType(C, 30), false)
            + DbColumn(QStringLiteral("opis"), DbVarCharType(C, 500), false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_cit_zaliczka_korekta_zaliczka FOREIGN KEY (id_kr_cit_zaliczka) REFERENCES kr_cit_zaliczka (id)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_zaliczka_korekta_rodzaj CHECK (rodzaj BETWEEN 1 AND 5)"),
         QStringLiteral("CONSTRAINT ck_kr_cit_zaliczka_korekta_kwota CHECK (kwota > 0)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_cit_zaliczka_korekta_zaliczka ON kr_cit_zaliczka_korekta (id_kr_cit_zaliczka, lp)"));
}

// The NOT NULL columns need their default 0 because the table may already hold returns. The
// gateway may be null, and GetPendingReturns has to allow for such rows.
void UpdateKrCitTablesV4(TDbConnection& C)
{
    const QString table = QStringLiteral("kr_cit_zeznanie");
    C.ExecSQL(AddColumn(C, table, DbColumn(QStringLiteral("bramka"), DbVarCharType(C, 4), false)));
    C.ExecSQL(AddColumn(C, table, DbColumn(QStringLiteral("sposob_podpisu"), DbSmallIntType(C), true, QStringLiteral("0"))));
    C.ExecSQL(AddColumn(C, table, DbColumn(QStringLiteral("kod_stanu"), DbIntegerType(C), true, QStringLiteral("0"))));
    C.ExecSQL(AddColumn(C, table, DbColumn(QStringLiteral("data_stanu"), DbDateTimeType(C), false)));
}

void UpdateKrCitTablesV5(TDbConnection& C)
{
    // Databases other than SQLite can drop and add a named constraint in place. The new check
    // accepts a wider set of rates, so rows valid under the old one pass it.
    if (!IsSQLite(C)) {
        C.ExecSQL(QStringLiteral("ALTER TABLE kr_cit_rok DROP CONSTRAINT ck_kr_cit_rok_stawka"));
        C.ExecSQL(QStringLiteral("ALTER TABLE kr_cit_rok ADD CONSTRAINT ck_kr_cit_rok_stawka CHECK (stawka IN (9, 19, 22))"));
        return;
    }
    // The table is rebuilt from its own stored definition (the step-3 columns keep their place after the
    // audit columns); only the rate check changes.
    TDbQuery ddl(C, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'kr_cit_rok'"));
    // SQLite keeps the CREATE TABLE text of each table in sqlite_master; it includes the columns
    // added by later ALTER TABLE statements.
    ddl.Open();
    const QString sql = ddl.Fields(0).AsString();
    ddl.Close();
    // The first opening and the last closing bracket enclose the whole column and constraint list,
    // whatever brackets lie between: "CREATE TABLE t (a INT, CHECK (a > 0))" gives "a INT, CHECK
    // (a > 0)".
    const qsizetype open = sql.indexOf(u'(');
    const qsizetype close = sql.lastIndexOf(u')');
    const QString oldCheck = QStringLiteral("CONSTRAINT ck_kr_cit_rok_stawka CHECK (stawka IN (9, 19))");
    QString body = sql.mid(open + 1, close - open - 1);
    // Nothing has been changed yet at this point. Without the old check in its exact wording the
    // replacement below would do nothing and the rebuilt table would still refuse rate 22, so the
    // step fails with a message.
    if (open < 0 || close < open || !body.contains(oldCheck))
        throw EDbMigration(QStringLiteral("Tabela kr_cit_rok nie ma oczekiwanego ograniczenia ck_kr_cit_rok_stawka."));
    body.replace(oldCheck, QStringLiteral("CONSTRAINT ck_kr_cit_rok_stawka CHECK (stawka IN (9, 19, 22))"));
    // The rows are copied by column name, and the names come from the table itself. A list written
    // out here would lose data as soon as it missed a column.
    QStringList columns;
    TDbQuery info(C, QStringLiteral("PRAGMA table_info(kr_cit_rok)"));
    for (info.Open(); !info.Eof(); info.Next())
        columns << info.FieldByName(QStringLiteral("name")).AsString();
    info.Close();
    RebuildSQLiteTable(C, QStringLiteral("kr_cit_rok"), body, columns.join(QStringLiteral(", ")));
}

// ---- The store ----

TKrCitRepository::TKrCitRepository(TKrRepository* ABooks) : FBooks(ABooks), FConnection(nullptr), FIsSqlServer(false)
{
    // The connection is fetched after this check and not in the initializer list, so a null
    // repository raises the message before it is dereferenced.
    if (!ABooks)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium CIT wymaga repozytorium ksiąg."));
    // Both pointers are borrowed: the books repository, and with it the connection, must outlive
    // this object.
    FConnection = &ABooks->Connection();
    FIsSqlServer = IsSqlServer(*FConnection);
}

// The books' tables come first, since the CIT tables refer to them. Registration comes before
// migration, because MigrateModule can only run steps the migrator knows.
void TKrCitRepository::CreateSchema()
{
    FBooks->CreateSchema();
    RegisterKrCitMigrations();
    QString error;
    // The migrator reports failure by its result and a text; it is turned into an exception here
    // so that a caller cannot go on with a half-made schema.
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrCitModule, error))
        throw EKrError(error);
}

std::unique_ptr<TDbQuery> TKrCitRepository::NewQuery(const QString& ASql) const
{
    return FBooks->NewQuery(ASql);
}

TDateTime TKrCitRepository::Now() const
{
    return FBooks->CurrentTime();
}

// The gate for changes within a fiscal year: the year must exist, its company must pass the books'
// check and the year must be open. It returns the year so that callers take the company id and the
// month count from the stored year and not from the record they were given.
TKrYear TKrCitRepository::RequireYear(qint32 AYearId)
{
    TKrYear year;
    if (!FBooks->FindYear(AYearId, year))
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    FBooks->RequireBooksCompany(year.CompanyId);
    if (year.IsClosed())
        throw EKrCitError(Format(QString::fromUtf8("Rok obrotowy %s jest zamknięty - zmiany CIT nie są możliwe."), year.DisplayName()));
    return year;
}

// Compares the caller's version with the stored one before an update. A missing row and a changed
// row raise different exception types, so a caller can offer a refresh for the second. The table
// name goes straight into the SQL and must be a fixed name from the code. ACaption opens the
// conflict sentence as its object, hence captions such as "Korektę CIT".
void TKrCitRepository::CheckVersion(const QString& ATable, qint32 AId, qint32 AVersion, const QString& ACaption)
{
    auto q = NewQuery(QStringLiteral("SELECT wersja FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono: %s (id %d)."), ACaption, AId));
    if (q->Fields(0).AsInteger() != AVersion)
        throw EKrConflictError(Format(QString::fromUtf8("%s zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."),
                                      ACaption));
}

// Checks neither rights nor state and does not report a missing row; callers do their checks first
// and delete dependent rows themselves. The table name must be a fixed one from the code.
void TKrCitRepository::DeleteById(const QString& ATable, qint32 AId)
{
    auto q = NewQuery(QStringLiteral("DELETE FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
}

// id_kr_rok of the row; 0 when there is none.
qint32 TKrCitRepository::YearOfRow(const QString& ATable, qint32 AId)
{
    // Works only for tables with an id_kr_rok column. Losses have none, so DeleteLoss reads the
    // company instead.
    auto q = NewQuery(QStringLiteral("SELECT id_kr_rok FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    return q->Eof() ? 0 : q->Fields(0).AsInteger();
}

// ---- Settings ----

TKrCitSettings TKrCitRepository::GetSettings(qint32 AYearId)
{
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_rok WHERE id_kr_rok = :rok"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    q->Open();
    // Without a stored row the caller gets defaults whose Id is 0. SaveSettings uses this
    // difference to tell an update from a first save.
    if (!q->Eof())
        return ReadSettings(row);
    TKrYear year;
    FBooks->FindYear(AYearId, year);
    TKrCitSettings s;
    InitKrCitSettings(s, year.CompanyId, AYearId);
    return s;
}

// Saves the settings of a year as an update or a first insert, whichever the database calls for at
// that moment and not what the caller's Id suggests. ASettings receives the new id, version and
// normalized values only when the transaction has succeeded.
void TKrCitRepository::SaveSettings(TKrCitSettings& ASettings, const QString& AUser)
{
    RequireKrPermission(KrFunctionCit, upEdit);
    TKrCitSettings s = ASettings;
    const TKrYear year = RequireYear(s.YearId);
    // The company follows from the year, so a wrong company id in the record cannot reach the
    // table.
    s.CompanyId = year.CompanyId;
    s.EstonianFrom = DateOf(s.EstonianFrom);
    s.TaxAccount = NormalizeAccountNumber(s.TaxAccount);
    s.TaxLiabilityAccount = NormalizeAccountNumber(s.TaxLiabilityAccount);
    // Tested after normalizing, so an entry that normalizes to nothing also gets the default
    // account.
    if (s.TaxAccount.isEmpty())
        s.TaxAccount = QStringLiteral("870");
    if (s.TaxLiabilityAccount.isEmpty())
        s.TaxLiabilityAccount = QStringLiteral("220");
    // Which rates are allowed depends on the year. The table's check accepts 9, 19 and 22 in any
    // year, so this validation is where a rate not meant for the year is stopped.
    const QString error = s.Validate(KrCitRatesForYear(year));
    if (!error.isEmpty())
        throw EKrCitError(error);
    const QString conflict = QString::fromUtf8(
        "Ustawienia CIT roku zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    // One list of names and one binder serve both the UPDATE and the INSERT. Parameters are called
    // like their columns, so a new field needs an entry in the list and a line in the binder.
    const QStringList fields = Columns("stawka, maly_podatnik, sposob_zaliczek, kwota_uproszczona, limit_przychodow, odliczac_strate, "
                                       "estonski_od, dekret_zaliczki, konto_podatku, konto_zobowiazania");
    const auto bind = [&s](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("stawka"), s.Rate);
        SetParamInt(Q, QStringLiteral("maly_podatnik"), KrBoolToInt(s.SmallTaxpayer));
        SetParamInt(Q, QStringLiteral("sposob_zaliczek"), KrCitAdvanceModeToDb(s.AdvanceMode));
        SetParamCurrency(Q, QStringLiteral("kwota_uproszczona"), Money2(s.SimplifiedAmount));
        SetParamCurrency(Q, QStringLiteral("limit_przychodow"), Money2(s.RevenueLimit));
        SetParamInt(Q, QStringLiteral("odliczac_strate"), KrBoolToInt(s.DeductLosses));
        SetParamDate(Q, QStringLiteral("estonski_od"), s.EstonianFrom);
        SetParamInt(Q, QStringLiteral("dekret_zaliczki"), KrBoolToInt(s.PostAdvance));
        SetParamText(Q, QStringLiteral("konto_podatku"), s.TaxAccount);
        SetParamText(Q, QStringLiteral("konto_zobowiazania"), s.TaxLiabilityAccount);
    };
    const TDateTime now = Now();
    // The stored row is read inside the transaction that writes, so the decision between update
    // and insert rests on the same state of the data.
    FBooks->InTransaction([&] {
        const TKrCitSettings stored = GetSettings(s.YearId);
        if (stored.Id != 0) {
            // Settings with Id 0 over a stored row would overwrite what another user saved meanwhile.
            if (s.Id == 0 || s.Version != stored.Version)
                throw EKrConflictError(conflict);
            auto q = NewQuery(DbVersionedUpdateSql(QStringLiteral("kr_cit_rok"),
                                                   fields + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
            bind(*q);
            BindUpdateAudit(*q, AUser, now);
            // The update matches the row by id and version. If another workstation changes it
            // after the read above, no row matches and the handler raises the conflict.
            DbExecVersionedUpdate(*q, QStringLiteral("kr_cit_rok"), stored.Id, stored.Version,
                                  [&](const QString&) { throw EKrConflictError(conflict); });
            s.Id = stored.Id;
            s.Version = stored.Version + 1;
            // Leaves the lambda only; the transaction still ends normally and ASettings is filled
            // below.
            return;
        }
        try {
            s.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_cit_rok"),
                                       WithInsertAudit(Columns("id_firma, id_kr_rok") + fields), [&](TDbQuery& Q) {
                                           SetParamInt(Q, QStringLiteral("id_firma"), s.CompanyId);
                                           SetParamInt(Q, QStringLiteral("id_kr_rok"), s.YearId);
                                           bind(Q);
                                           BindInsertAudit(Q, AUser, now);
                                       });
        } catch (const Exception&) {
            // Two first saves of a year: the other workstation's row stands, this save is stale.
            if (GetSettings(s.YearId).Id != 0)
                throw EKrConflictError(conflict);
            // With no row of another workstation the failure had a different cause, so the
            // original exception goes on unchanged.
            throw;
        }
        s.Version = 1;
    });
    // Reached only when the transaction did not throw, so the caller never holds an id or version
    // that was rolled back.
    ASettings = s;
}

// ---- Adjustments ----

TKrCitAdjustments TKrCitRepository::GetAdjustments(qint32 AYearId)
{
    TKrCitAdjustments result;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_korekta WHERE id_kr_rok = :rok ORDER BY okres, id"));
    // The reader is tied to the query and not to one row, so a single object made before Open
    // serves each row of the loop.
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next())
        result.append(ReadAdjustment(row));
    return result;
}

void TKrCitRepository::SaveAdjustment(TKrCitAdjustment& AAdjustment, const QString& AUser)
{
    // Id 0 means a new adjustment here and below, so the right that is asked matches the statement
    // that is run.
    RequireKrPermission(KrFunctionCit, AAdjustment.Id == 0 ? upAdd : upEdit);
    TKrCitAdjustment a = AAdjustment;
    const TKrYear year = RequireYear(a.YearId);
    a.CompanyId = year.CompanyId;
    a.Description = a.Description.trimmed();
    const QString error = a.Validate();
    if (!error.isEmpty())
        throw EKrCitError(error);
    // The limit depends on the year: a year of 12 months refuses period 13, which a longer first
    // year may accept.
    if (a.PeriodNumber > year.MonthCount())
        throw EKrCitError(Format(QString::fromUtf8("Rok obrotowy %s ma %d miesięcy."), year.DisplayName(), year.MonthCount()));
    const TDateTime now = Now();
    const auto bind = [&a](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("okres"), a.PeriodNumber);
        SetParamInt(Q, QStringLiteral("rodzaj"), KrCitAdjustmentKindToDb(a.Kind));
        SetParamInt(Q, QStringLiteral("zrodlo_przychodow"), KrIncomeSourceToDb(a.IncomeSource));
        SetParamCurrency(Q, QStringLiteral("kwota"), Money2(a.Amount));
        SetParamInt(Q, QStringLiteral("pochodzenie"), KrCitAdjustmentOriginToDb(a.Origin));
        SetParamText(Q, QStringLiteral("opis"), a.Description);
    };
    if (a.Id != 0) {
        // Tells a missing row from a changed one with a clear message. It cannot replace the
        // version condition of the UPDATE, since another save may come between the two statements.
        CheckVersion(QStringLiteral("kr_cit_korekta"), a.Id, a.Version, QString::fromUtf8("Korektę CIT"));
        auto q = NewQuery(QStringLiteral("UPDATE kr_cit_korekta SET okres = :okres, rodzaj = :rodzaj, zrodlo_przychodow = "
                                         ":zrodlo_przychodow, kwota = :kwota, pochodzenie = :pochodzenie, opis = :opis")
                          + UpdateAudit() + QStringLiteral(" WHERE id = :id AND id_kr_rok = :rok AND wersja = :wersja"));
        bind(*q);
        BindUpdateAudit(*q, AUser, now);
        SetParamInt(*q, QStringLiteral("rok"), a.YearId);
        // The handler runs when the UPDATE matched no row. The year is part of the condition and
        // is not among the assignments, so an adjustment cannot be moved to another year; that
        // case gets its own message, and what remains is a version changed in the meantime.
        DbExecVersionedUpdate(*q, QStringLiteral("kr_cit_korekta"), a.Id, a.Version, [&](const QString&) {
            if (YearOfRow(QStringLiteral("kr_cit_korekta"), a.Id) != a.YearId)
                throw EKrCitError(QString::fromUtf8("Korekta należy do innego roku obrotowego."));
            throw EKrConflictError(QString::fromUtf8("Korektę CIT zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
        });
        a.Version += 1;
    } else {
        a.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_cit_korekta"),
                                   WithInsertAudit(Columns("id_firma, id_kr_rok, okres, rodzaj, zrodlo_przychodow, kwota, pochodzenie, opis")),
                                   [&](TDbQuery& Q) {
                                       SetParamInt(Q, QStringLiteral("id_firma"), a.CompanyId);
                                       SetParamInt(Q, QStringLiteral("id_kr_rok"), a.YearId);
                                       bind(Q);
                                       BindInsertAudit(Q, AUser, now);
                                   });
        a.Version = 1;
    }
    // The caller's record changes last, so after an exception it still has its old id and version
    // and the save can be repeated.
    AAdjustment = a;
}

void TKrCitRepository::DeleteAdjustment(qint32 AId)
{
    RequireKrPermission(KrFunctionCit, upDelete);
    // The year is read from the stored row and not taken from the caller, so an adjustment of a
    // closed year cannot be deleted by naming an open one.
    const qint32 yearId = YearOfRow(QStringLiteral("kr_cit_korekta"), AId);
    if (yearId == 0)
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono korekty CIT (id %d)."), AId));
    RequireYear(yearId);
    DeleteById(QStringLiteral("kr_cit_korekta"), AId);
}

// ---- Losses ----

TKrCitLosses TKrCitRepository::GetLosses(qint32 ACompanyId)
{
    TKrCitLosses result;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_strata WHERE id_firma = :firma ORDER BY rok_straty, zrodlo_przychodow, id"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        result.append(ReadLoss(row));
    return result;
}

// A loss belongs to a company and a year number, not to a fiscal year of the books. RequireYear is
// therefore not used and a closed year does not matter; only the company is checked.
void TKrCitRepository::SaveLoss(TKrCitLoss& ALoss, const QString& AUser)
{
    RequireKrPermission(KrFunctionCit, ALoss.Id == 0 ? upAdd : upEdit);
    TKrCitLoss l = ALoss;
    l.Description = l.Description.trimmed();
    const QString error = l.Validate();
    if (!error.isEmpty())
        throw EKrCitError(error);
    FBooks->RequireBooksCompany(l.CompanyId);
    {
        // The row itself is left out by id <> :id, so saving a loss under its own year and source
        // is no duplicate. A new loss has id 0 and is compared with all rows of the company. The
        // block ends the query before the write begins.
        auto q = NewQuery(QStringLiteral("SELECT COUNT(*) FROM kr_cit_strata WHERE id_firma = :firma AND rok_straty = :rok AND "
                                         "zrodlo_przychodow = :zrodlo AND id <> :id"));
        SetParamInt(*q, QStringLiteral("firma"), l.CompanyId);
        SetParamInt(*q, QStringLiteral("rok"), l.LossYear);
        SetParamInt(*q, QStringLiteral("zrodlo"), KrIncomeSourceToDb(l.IncomeSource));
        SetParamInt(*q, QStringLiteral("id"), l.Id);
        q->Open();
        if (q->Fields(0).AsInteger() > 0)
            throw EKrCitError(Format(QString::fromUtf8("Strata za rok %d (%s) jest już wpisana."), l.LossYear,
                                     KrIncomeSourceCaption(l.IncomeSource)));
    }
    const TDateTime now = Now();
    const auto bind = [&l](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("rok_straty"), l.LossYear);
        SetParamInt(Q, QStringLiteral("zrodlo_przychodow"), KrIncomeSourceToDb(l.IncomeSource));
        SetParamCurrency(Q, QStringLiteral("kwota"), Money2(l.Amount));
        SetParamCurrency(Q, QStringLiteral("odliczono"), Money2(l.Deducted));
        SetParamInt(Q, QStringLiteral("jednorazowo"), KrBoolToInt(l.OneTimeUsed));
        SetParamText(Q, QStringLiteral("opis"), l.Description);
    };
    if (l.Id != 0) {
        CheckVersion(QStringLiteral("kr_cit_strata"), l.Id, l.Version, QString::fromUtf8("Stratę z lat ubiegłych"));
        auto q = NewQuery(QStringLiteral("UPDATE kr_cit_strata SET rok_straty = :rok_straty, zrodlo_przychodow = :zrodlo_przychodow, "
                                         "kwota = :kwota, odliczono = :odliczono, jednorazowo = :jednorazowo, opis = :opis")
                          + UpdateAudit() + QStringLiteral(" WHERE id = :id AND id_firma = :firma"));
        bind(*q);
        BindUpdateAudit(*q, AUser, now);
        SetParamInt(*q, QStringLiteral("id"), l.Id);
        SetParamInt(*q, QStringLiteral("firma"), l.CompanyId);
        q->ExecSQL();
        // The company is a condition and not an assignment, so a loss stays with its company.
        // CheckVersion has already dealt with an id that does not exist, which leaves a different
        // company as the reason named here.
        if (q->RowsAffected() == 0)
            throw EKrCitError(QString::fromUtf8("Strata należy do innej firmy."));
        l.Version += 1;
    } else {
        l.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_cit_strata"),
                                   WithInsertAudit(Columns("id_firma, rok_straty, zrodlo_przychodow, kwota, odliczono, jednorazowo, opis")),
                                   [&](TDbQuery& Q) {
                                       SetParamInt(Q, QStringLiteral("id_firma"), l.CompanyId);
                                       bind(Q);
                                       BindInsertAudit(Q, AUser, now);
                                   });
        l.Version = 1;
    }
    ALoss = l;
}

void TKrCitRepository::DeleteLoss(qint32 AId)
{
    RequireKrPermission(KrFunctionCit, upDelete);
    // The company comes from the stored row, so the books' check applies to the real owner of the
    // loss.
    auto q = NewQuery(QStringLiteral("SELECT id_firma FROM kr_cit_strata WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono straty (id %d)."), AId));
    FBooks->RequireBooksCompany(q->Fields(0).AsInteger());
    // The query is closed before the DELETE so that no open reader is left on the same table.
    q->Close();
    DeleteById(QStringLiteral("kr_cit_strata"), AId);
}

// ---- Advances ----

TKrCitAdvances TKrCitRepository::GetAdvances(qint32 AYearId)
{
    // Loads a year's advances with two queries, one for the rows and one for the automatic
    // adjustments of them all, and joins them in memory. This avoids a query per advance.
    TKrCitAdvances result;
    {
        auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_zaliczka WHERE id_kr_rok = :rok ORDER BY okres"));
        SetParamInt(*q, QStringLiteral("rok"), AYearId);
        for (q->Open(); !q->Eof(); q->Next())
            result.append(ReadAdvance(*q));
    }
    // Without advances there can be no lines to attach, so the second query is spared.
    if (result.isEmpty())
        return result;
    // Maps an advance's id to its place in the list. The list must not be reordered or shortened
    // while the map is in use.
    QHash<qint32, int> byId;
    for (int i = 0; i < result.size(); ++i)
        byId.insert(result[i].Id, i);
    auto q = NewQuery(QStringLiteral("SELECT k.* FROM kr_cit_zaliczka_korekta k JOIN kr_cit_zaliczka z ON z.id = k.id_kr_cit_zaliczka "
                                     "WHERE z.id_kr_rok = :rok ORDER BY k.id_kr_cit_zaliczka, k.lp"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next()) {
        const auto it = byId.constFind(row.Int("id_kr_cit_zaliczka"));
        // The two reads are separate statements: an advance saved between them can have lines here
        // without being in the list, and these are passed over.
        if (it == byId.constEnd())
            continue;
        TKrCitAdvance& advance = result[*it];
        // Company and year are not stored with the line and come from its advance. Id and Version
        // are left at their defaults, because such a line is not a row of kr_cit_korekta and
        // cannot be saved as one.
        TKrCitAdjustment a;
        a.CompanyId = advance.CompanyId;
        a.YearId = advance.YearId;
        a.PeriodNumber = row.Int("okres");
        a.Kind = KrCitAdjustmentKindFromDb(row.Int("rodzaj"));
        a.IncomeSource = KrIncomeSourceFromDb(row.Int("zrodlo_przychodow"));
        a.Amount = KrFieldAsCurrency(row.Field("kwota"));
        a.Origin = KrCitAdjustmentOriginFromDb(row.Int("pochodzenie"));
        a.ProviderCode = row.Text("dostawca");
        a.Description = row.Text("opis");
        advance.AutoAdjustments.append(a);
    }
    return result;
}

// Writes the lines of an advance that has just been inserted. The caller provides the transaction
// and has removed earlier lines. One prepared statement is run again for each line, so each
// parameter has to be set anew on every pass.
void TKrCitRepository::InsertAdvanceAdjustments(qint32 AAdvanceId, const TKrCitAdjustments& AItems)
{
    auto q = NewQuery(DbInsertSql(*FConnection, QStringLiteral("kr_cit_zaliczka_korekta"),
                                  Columns("id_kr_cit_zaliczka, lp, okres, rodzaj, zrodlo_przychodow, kwota, pochodzenie, dostawca, opis"),
                                  false));
    int lp = 0;
    for (const TKrCitAdjustment& a : AItems) {
        if (a.Amount <= Currency())
            continue;
        SetParamInt(*q, QStringLiteral("id_kr_cit_zaliczka"), AAdvanceId);
        SetParamInt(*q, QStringLiteral("lp"), ++lp);
        // A period number below 1 is stored as 1.
        SetParamInt(*q, QStringLiteral("okres"), std::max(1, a.PeriodNumber));
        SetParamInt(*q, QStringLiteral("rodzaj"), KrCitAdjustmentKindToDb(a.Kind));
        SetParamInt(*q, QStringLiteral("zrodlo_przychodow"), a.IncomeSource == kisCapitalGains ? 2 : 1);
        SetParamCurrency(*q, QStringLiteral("kwota"), Money2(a.Amount));
        SetParamInt(*q, QStringLiteral("pochodzenie"), KrCitAdjustmentOriginToDb(a.Origin));
        // Cut to the column widths of 30 and 500, since a longer text would make the insert fail
        // on databases that enforce them.
        SetParamText(*q, QStringLiteral("dostawca"), a.ProviderCode.left(30));
        SetParamText(*q, QStringLiteral("opis"), a.Description.left(500));
        q->ExecSQL();
    }
}

// Saves a period's advance by deleting the stored row with its lines and inserting a new one.
// After a repeated save the advance thus has a new id and version 1, and ids kept from before are
// no longer valid. A first save needs the add right, a replacement the edit right as well.
void TKrCitRepository::SaveAdvance(TKrCitAdvance& AAdvance, const QString& AUser)
{
    RequireKrPermission(KrFunctionCit, upAdd);
    TKrCitAdvance a = AAdvance;
    const TKrYear year = RequireYear(a.YearId);
    a.CompanyId = year.CompanyId;
    if (a.PeriodNumber < 1 || a.PeriodNumber > year.MonthCount())
        throw EKrCitError(QStringLiteral("Niepoprawny okres zaliczki."));
    const TDateTime now = Now();
    const QString conflict = Format(QString::fromUtf8("Zaliczkę CIT za %s zmienił w międzyczasie inny użytkownik. Odśwież dane i "
                                                      "wprowadź zmiany ponownie."),
                                    a.PeriodCaption());
    // Delete and insert share one transaction; a failed insert would otherwise leave the period
    // without the advance it had.
    FBooks->InTransaction([&] {
        const TKrCitAdvances saved = GetAdvances(a.YearId);
        const int i = IndexOfKrCitAdvance(saved, a.PeriodNumber);
        // The copy must be the period's row as stored now: a calculated one (id 0) over a saved row, or a
        // row saved, paid, posted or deleted meanwhile, would overwrite another workstation's save.
        if (i < 0 && a.Id != 0)
            throw EKrConflictError(conflict);
        if (i >= 0) {
            RequireKrPermission(KrFunctionCit, upEdit); // the period's saved advance is replaced
            // Checked before the version, so the user learns that the payment must be withdrawn
            // first, even when the copy is stale as well.
            if (saved[i].State == kasPaid)
                throw EKrCitError(Format(QString::fromUtf8("Zaliczka za %s jest zapłacona - najpierw cofnij zapłatę."), saved[i].PeriodCaption()));
            // Both must match: a replaced row has a new id but starts again at version 1, so the
            // version alone could agree by chance.
            if (a.Id != saved[i].Id || a.Version != saved[i].Version)
                throw EKrConflictError(conflict);
            // The lines go first, because their foreign key to the advance has no cascade.
            auto lines = NewQuery(QStringLiteral("DELETE FROM kr_cit_zaliczka_korekta WHERE id_kr_cit_zaliczka = :id"));
            SetParamInt(*lines, QStringLiteral("id"), saved[i].Id);
            lines->ExecSQL();
            DeleteById(QStringLiteral("kr_cit_zaliczka"), saved[i].Id);
        }
        // Assembled from the same lists as the table definition. Values are bound by name, so what
        // matters is that each column here has its parameter in the binder below.
        QStringList columns = Columns("id_firma, id_kr_rok, okres, rodzaj_okresu, data_od, data_do");
        for (const TAdvanceMoney& m : AdvanceMoney)
            columns << QString::fromLatin1(m.Column);
        columns << QStringLiteral("stawka_operacyjna");
        for (const TAdvanceMoney& m : AdvanceTaxes)
            columns << QString::fromLatin1(m.Column);
        columns << Columns("termin, stan, data_zaplaty, uwagi, id_kr_dokument");
        const auto insert = [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), a.CompanyId);
            SetParamInt(Q, QStringLiteral("id_kr_rok"), a.YearId);
            SetParamInt(Q, QStringLiteral("okres"), a.PeriodNumber);
            SetParamInt(Q, QStringLiteral("rodzaj_okresu"), KrCitPeriodKindToDb(a.PeriodKind));
            SetParamDate(Q, QStringLiteral("data_od"), DateOf(a.DateFrom));
            SetParamDate(Q, QStringLiteral("data_do"), DateOf(a.DateTo));
            for (const TAdvanceMoney& m : AdvanceMoney)
                SetParamCurrency(Q, QString::fromLatin1(m.Column), Money2(a.*m.Field));
            SetParamInt(Q, QStringLiteral("stawka_operacyjna"), a.RateOperating);
            for (const TAdvanceMoney& m : AdvanceTaxes)
                SetParamCurrency(Q, QString::fromLatin1(m.Column), Money2(a.*m.Field));
            SetParamDate(Q, QStringLiteral("termin"), DateOf(a.DueDate));
            // A saved advance starts unpaid whatever State and PaidAt the record has;
            // SetAdvancePaid is the method that marks it paid.
            SetParamInt(Q, QStringLiteral("stan"), KrCitAdvanceStateToDb(kasSaved));
            SetParamDate(Q, QStringLiteral("data_zaplaty"), 0);
            SetParamText(Q, QStringLiteral("uwagi"), a.Notes.trimmed());
            // The link to a journal document is carried over to the new row, otherwise a repeated
            // save would lose track of a booked document. Id 0 becomes null, as SetAdvanceDocument
            // expects.
            SetParamIntOrNull(Q, QStringLiteral("id_kr_dokument"), a.DocumentId);
            BindInsertAudit(Q, AUser, now);
        };
        try {
            a.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_cit_zaliczka"), WithInsertAudit(columns), insert);
        } catch (const Exception&) {
            // Two first saves of a period where writers do not queue: the other workstation's row stands.
            if (i < 0 && IndexOfKrCitAdvance(GetAdvances(a.YearId), a.PeriodNumber) >= 0)
                throw EKrConflictError(conflict);
            throw;
        }
        // Uses the id just assigned and stays in the same transaction, so an advance is not stored
        // without its lines.
        InsertAdvanceAdjustments(a.Id, a.AutoAdjustments);
    });
    // Brings the copy into line with what the insert wrote, so the next save of this record passes
    // the id and version test.
    a.State = kasSaved;
    a.PaidAt = 0;
    a.Version = 1;
    AAdvance = a;
}

// Marks an advance paid on a day, or withdraws the payment when APaidAt is 0. While paid, the
// advance can be neither saved again nor deleted. The update raises the version, so a copy loaded
// earlier is refused by SaveAdvance.
void TKrCitRepository::SetAdvancePaid(qint32 AId, TDateTime APaidAt, const QString& AUser)
{
    RequireKrPermission(KrFunctionCit, upEdit);
    const qint32 yearId = YearOfRow(QStringLiteral("kr_cit_zaliczka"), AId);
    if (yearId == 0)
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono zapisanej zaliczki (id %d)."), AId));
    RequireYear(yearId);
    auto q = NewQuery(QStringLiteral("UPDATE kr_cit_zaliczka SET stan = :stan, data_zaplaty = :data") + UpdateAudit()
                      + QStringLiteral(" WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("stan"), KrCitAdvanceStateToDb(APaidAt != 0 ? kasPaid : kasSaved));
    // State and date change together from the same test, so a saved state does not keep an old
    // payment date.
    SetParamDate(*q, QStringLiteral("data"), APaidAt != 0 ? DateOf(APaidAt) : 0);
    BindUpdateAudit(*q, AUser, Now());
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
}

// Deletes an advance after checking that its year is open, that it is unpaid and that no later
// period is saved. The journal document it names is not touched here;
// IKrCitTaxPosting::RemovePosting does that.
void TKrCitRepository::DeleteAdvance(qint32 AId)
{
    RequireKrPermission(KrFunctionCit, upDelete);
    // The checks and the deletes share a transaction, so a failure on the way leaves the advance
    // with its lines.
    FBooks->InTransaction([&] {
        TKrCitAdvance advance;
        {
            auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_zaliczka WHERE id = :id"));
            SetParamInt(*q, QStringLiteral("id"), AId);
            q->Open();
            if (q->Eof())
                throw EKrCitError(Format(QStringLiteral("Nie znaleziono zapisanej zaliczki (id %d)."), AId));
            advance = ReadAdvance(*q);
        }
        RequireYear(advance.YearId);
        if (advance.State == kasPaid)
            throw EKrCitError(Format(QString::fromUtf8("Zaliczka za %s jest zapłacona - najpierw cofnij zapłatę."), advance.PeriodCaption()));
        {
            // Advances are removed from the latest backwards: with periods 1, 2 and 3 saved,
            // period 2 can go only after 3. The ascending order means the message names the
            // nearest later period, not the last one.
            auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_zaliczka WHERE id_kr_rok = :rok AND okres > :okres ORDER BY okres"));
            SetParamInt(*q, QStringLiteral("rok"), advance.YearId);
            SetParamInt(*q, QStringLiteral("okres"), advance.PeriodNumber);
            q->Open();
            if (!q->Eof())
                throw EKrCitError(Format(QString::fromUtf8("Najpierw usuń zapis zaliczki za późniejszy okres (%s)."),
                                         ReadAdvance(*q).PeriodCaption()));
        }
        // Lines before the advance, as the foreign key requires.
        auto lines = NewQuery(QStringLiteral("DELETE FROM kr_cit_zaliczka_korekta WHERE id_kr_cit_zaliczka = :id"));
        SetParamInt(*lines, QStringLiteral("id"), AId);
        lines->ExecSQL();
        DeleteById(QStringLiteral("kr_cit_zaliczka"), AId);
    });
}

// Links an advance to its journal document, or clears the link when ADocumentId is 0. Clearing has
// no condition on the present link, while setting demands that there is none.
void TKrCitRepository::SetAdvanceDocument(qint32 AId, qint32 ADocumentId, const QString& AUser)
{
    RequireKrPermission(KrFunctionCit, upEdit);
    const qint32 yearId = YearOfRow(QStringLiteral("kr_cit_zaliczka"), AId);
    if (yearId == 0)
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono zapisanej zaliczki (id %d)."), AId));
    RequireYear(yearId);
    // A document is linked only to an advance that has none: of two workstations posting the same advance
    // the second finds the first one's link, and its caller's transaction takes its document back.
    auto q = NewQuery(QStringLiteral("UPDATE kr_cit_zaliczka SET id_kr_dokument = :dokument") + UpdateAudit()
                      + QStringLiteral(" WHERE id = :id") + (ADocumentId != 0 ? QStringLiteral(" AND id_kr_dokument IS NULL") : QString()));
    SetParamIntOrNull(*q, QStringLiteral("dokument"), ADocumentId);
    BindUpdateAudit(*q, AUser, Now());
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
    // One row changed means the link is stored. Otherwise the row is read again to find out why:
    // it is gone, or it already has a document. When clearing, only the first can be the reason.
    if (q->RowsAffected() > 0)
        return;
    auto stored = NewQuery(QStringLiteral("SELECT * FROM kr_cit_zaliczka WHERE id = :id"));
    SetParamInt(*stored, QStringLiteral("id"), AId);
    stored->Open();
    if (stored->Eof())
        throw EKrCitError(Format(QStringLiteral("Nie znaleziono zapisanej zaliczki (id %d)."), AId));
    throw EKrCitError(Format(QString::fromUtf8("Zaliczka za %s została już zaksięgowana na innym stanowisku."),
                             ReadAdvance(*stored).PeriodCaption()));
}

// Books a saved advance and records the document's id in it. AAdvance must already have its stored
// Id, since the link is written to that row. The result is 0 when there was nothing to pay, and
// then the advance stays without a link.
qint32 TKrCitRepository::PostAdvance(IKrCitTaxPosting& APosting, const TKrCitAdvance& AAdvance, const TKrCitSettings& ASettings,
                                     const QString& AUser)
{
    qint32 document = 0;
    // The document and its link stand or fall together: no buffer document is left that no advance names.
    FBooks->InTransaction([&] {
        // If SetAdvanceDocument raises, the transaction takes the document back too. This holds
        // only as long as APosting writes through the same database connection.
        document = APosting.PostAdvance(AAdvance, ASettings, AUser);
        if (document != 0)
            SetAdvanceDocument(AAdvance.Id, document, AUser);
    });
    return document;
}

// ---- Provider switches ----

TKrCitProviderSettings TKrCitRepository::GetProviderSettings(qint32 AYearId)
{
    // Returns the stored switches only. A provider whose switch was not set in this year has no
    // entry, and the caller decides what that means.
    TKrCitProviderSettings result;
    auto q = NewQuery(QStringLiteral("SELECT kod, wlaczony FROM kr_cit_dostawca WHERE id_kr_rok = :rok ORDER BY kod"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next())
        result.append({row.Text("kod"), row.Int("wlaczony") == 1});
    return result;
}

// Switches a provider on or off for one year. The code is trimmed and put in capitals, so " place
// " and "PLACE" reach the same row; 30 is the width of the column.
void TKrCitRepository::SetProviderEnabled(qint32 AYearId, const QString& ACode, bool AEnabled, const QString& AUser)
{
    RequireKrPermission(KrFunctionCit, upEdit);
    const QString code = ACode.trimmed().toUpper();
    if (code.isEmpty() || code.size() > 30)
        throw EKrCitError(QStringLiteral("Niepoprawny kod dostawcy korekt automatycznych."));
    const TKrYear year = RequireYear(AYearId);
    const TDateTime now = Now();
    FBooks->InTransaction([&] {
        auto up = NewQuery(QStringLiteral("UPDATE kr_cit_dostawca SET wlaczony = :wlaczony") + UpdateAudit()
                           + QStringLiteral(" WHERE id_kr_rok = :rok AND kod = :kod"));
        SetParamInt(*up, QStringLiteral("wlaczony"), KrBoolToInt(AEnabled));
        BindUpdateAudit(*up, AUser, now);
        SetParamInt(*up, QStringLiteral("rok"), AYearId);
        SetParamText(*up, QStringLiteral("kod"), code);
        up->ExecSQL();
        // A changed row means the switch existed. The count is dependable even when the value
        // stays the same, because the update also raises wersja. The return leaves the lambda and
        // skips the insert.
        if (up->RowsAffected() > 0)
            return;
        // The first switch of this code in the year. The unique key on year and code stops a
        // second row if another workstation inserts at the same moment.
        auto ins = NewQuery(DbInsertSql(*FConnection, QStringLiteral("kr_cit_dostawca"),
                                        WithInsertAudit(Columns("id_firma, id_kr_rok, kod, wlaczony")), false));
        SetParamInt(*ins, QStringLiteral("id_firma"), year.CompanyId);
        SetParamInt(*ins, QStringLiteral("id_kr_rok"), AYearId);
        SetParamText(*ins, QStringLiteral("kod"), code);
        SetParamInt(*ins, QStringLiteral("wlaczony"), KrBoolToInt(AEnabled));
        BindInsertAudit(*ins, AUser, now);
        ins->ExecSQL();
    });
}

// ---- CIT-8 returns ----

TKrCit8Returns TKrCitRepository::GetReturns(qint32 AYearId)
{
    TKrCit8Returns result;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_zeznanie WHERE id_kr_rok = :rok ORDER BY id"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next())
        result.append(ReadReturn(row));
    return result;
}

bool TKrCitRepository::FindReturn(qint32 AId, TKrCit8Return& AReturn)
{
    // Cleared before the search, so on a false result the caller holds an empty return and not the
    // values of an earlier one.
    AReturn = TKrCit8Return();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_cit_zeznanie WHERE id = :id"));
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AReturn = ReadReturn(row);
    return true;
}

TKrCit8Return TKrCitRepository::RequireReturn(qint32 AId)
{
    TKrCit8Return r;
    if (!FindReturn(AId, r))
        throw EKrCit8Error(Format(QStringLiteral("Nie znaleziono zeznania CIT-8 (id %d)."), AId));
    return r;
}

// Reads the state afresh after an update that changed no row, so that a message can name what
// another workstation left. A deleted return raises from RequireReturn.
TKrCit8State TKrCitRepository::StoredState(qint32 AId)
{
    return RequireReturn(AId).State;
}

// Finds header values to start a new return with. It goes from the company's newest return to
// older ones and takes the first that has any header key, so a newest return without header data
// does not hide an earlier one. The state of the return does not matter. Empty when none
// qualifies.
TKrCit8Values TKrCitRepository::LatestTaxpayer(qint32 ACompanyId)
{
    auto q = NewQuery(QStringLiteral("SELECT dane FROM kr_cit_zeznanie WHERE id_firma = :firma ORDER BY id DESC"));
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrCit8Return r;
        r.LoadValuesJson(q->Fields(0).AsString());
        TKrCit8Values header;
        for (const TKrCit8Value& v : r.Values)
            if (KrCit8IsHeaderKey(v.Key))
                header.append(v);
        if (!header.isEmpty())
            return header;
    }
    return {};
}

// Saves a new or still editable return. Unlike the other saves it looks the year up directly and
// not through RequireYear, so a return can be saved for a closed year. The form name and the year
// are written on insert only; a later save does not change them.
void TKrCitRepository::SaveReturn(TKrCit8Return& AReturn, const QString& AUser)
{
    RequireKrPermission(KrFunctionCit, AReturn.Id == 0 ? upAdd : upEdit);
    TKrCit8Return r = AReturn;
    TKrYear year;
    if (!FBooks->FindYear(r.YearId, year))
        throw EKrCit8Error(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), r.YearId));
    r.CompanyId = year.CompanyId;
    FBooks->RequireBooksCompany(r.CompanyId);
    if (r.FormName.trimmed().isEmpty())
        throw EKrCit8Error(QStringLiteral("Nie wskazano wzoru zeznania CIT-8."));
    // Builds the exception without throwing it, so each place that needs the message says throw
    // itself.
    const auto notEditable = [](TKrCit8State AState) {
        return EKrCit8Error(Format(QString::fromUtf8("Zeznanie w stanie „%s” nie może być zmieniane - złóż korektę."), StateText(AState)));
    };
    // Checks the state the caller wants to store: a save cannot declare a return sent or accepted,
    // which is left to SetReturnSent and SetReturnStatus.
    if (!KrCit8StateEditable(r.State))
        throw notEditable(r.State);
    const TDateTime now = Now();
    const auto bind = [&r](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("cel"), KrCit8PurposeToDb(r.Purpose));
        SetParamIntOrNull(Q, QStringLiteral("id_kr_cit_zeznanie_korygowane"), r.CorrectedId);
        SetParamDate(Q, QStringLiteral("data_od"), DateOf(r.DateFrom));
        SetParamDate(Q, QStringLiteral("data_do"), DateOf(r.DateTo));
        SetParamMemo(Q, QStringLiteral("dane"), r.ValuesJson());
        SetParamMemo(Q, QStringLiteral("xml"), r.Xml);
        SetParamInt(Q, QStringLiteral("stan"), KrCit8StateToDb(r.State));
        // The three amounts are computed from the return's values at each save, so these columns
        // stay in step with the JSON in dane.
        SetParamCurrency(Q, QStringLiteral("podatek"), Money2(r.TaxDue()));
        SetParamCurrency(Q, QStringLiteral("do_zaplaty"), Money2(r.TaxToPay()));
        SetParamCurrency(Q, QStringLiteral("nadplata"), Money2(r.Overpayment()));
    };
    if (r.Id != 0) {
        const TKrCit8Return stored = RequireReturn(r.Id);
        const QString conflict =
            QString::fromUtf8("Zeznanie CIT-8 zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
        // These two checks give the precise reason in the usual case; the first compares the
        // caller's copy, the second the state now in the table, which may have moved on since the
        // copy was loaded.
        if (stored.Version != r.Version)
            throw EKrConflictError(conflict);
        if (!KrCit8StateEditable(stored.State))
            throw notEditable(stored.State);
        // The version and the state are conditions of the update itself: a send or a save of another
        // workstation in between changes no row here.
        auto q = NewQuery(QStringLiteral("UPDATE kr_cit_zeznanie SET cel = :cel, id_kr_cit_zeznanie_korygowane = "
                                         ":id_kr_cit_zeznanie_korygowane, data_od = :data_od, data_do = :data_do, dane = :dane, "
                                         "xml = :xml, stan = :stan, podatek = :podatek, do_zaplaty = :do_zaplaty, nadplata = :nadplata")
                          + UpdateAudit() + QStringLiteral(" WHERE id = :id AND wersja = :wersja AND stan IN ") + EditableStates());
        bind(*q);
        BindUpdateAudit(*q, AUser, now);
        // No row matched, so the return is read once more to choose the message: deleted, no
        // longer editable, or changed by another user.
        DbExecVersionedUpdate(*q, QStringLiteral("kr_cit_zeznanie"), r.Id, r.Version, [&](const QString&) {
            const TKrCit8Return again = RequireReturn(r.Id);
            if (!KrCit8StateEditable(again.State))
                throw notEditable(again.State);
            throw EKrConflictError(conflict);
        });
        r.Version += 1;
    } else {
        r.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_cit_zeznanie"),
                                   WithInsertAudit(Columns("id_firma, id_kr_rok, formularz, cel, id_kr_cit_zeznanie_korygowane, data_od, "
                                                           "data_do, dane, xml, stan, podatek, do_zaplaty, nadplata")),
                                   [&](TDbQuery& Q) {
                                       SetParamInt(Q, QStringLiteral("id_firma"), r.CompanyId);
                                       SetParamInt(Q, QStringLiteral("id_kr_rok"), r.YearId);
                                       SetParamText(Q, QStringLiteral("formularz"), r.FormName);
                                       bind(Q);
                                       BindInsertAudit(Q, AUser, now);
                                   });
        r.Version = 1;
        // Set in memory because the insert wrote the same values, which spares reading the row
        // back.
        r.CreatedBy = AUser;
        r.CreatedAt = now;
    }
    AReturn = r;
}

// Deletes a return that is still editable. One already submitted may go only when it went to the
// test gateway.
void TKrCitRepository::DeleteReturn(qint32 AId)
{
    RequireKrPermission(KrFunctionCit, upDelete);
    const TKrCit8Return r = RequireReturn(AId);
    const bool testSend = r.IsSubmitted() && r.Gateway == kgwTest;
    if (!KrCit8StateEditable(r.State) && !testSend)
        throw EKrCit8Error(Format(QString::fromUtf8("Zeznania w stanie „%s” nie można usunąć."), StateText(r.State)));
    // The foreign key would stop the delete in any case; counting the corrections first gives the
    // user a message that says what to do.
    auto q = NewQuery(QStringLiteral("SELECT COUNT(*) FROM kr_cit_zeznanie WHERE id_kr_cit_zeznanie_korygowane = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Fields(0).AsInteger() > 0)
        throw EKrCit8Error(QString::fromUtf8("Zeznanie ma korektę - najpierw usuń korektę."));
    q->Close();
    DeleteById(QStringLiteral("kr_cit_zeznanie"), AId);
}

// Records that a return has gone out: the reference number, the time, the gateway and the way of
// signing. It does not send anything itself. The return must be editable, which includes a
// rejected one that is sent again.
void TKrCitRepository::SetReturnSent(qint32 AId, const QString& AReference, TDateTime ASentAt, const QString& AUser,
                                     TKrGateway AGateway, TKrSignMethod AMethod)
{
    RequireKrPermission(KrFunctionCit, upSend);
    const auto alreadySent = [](TKrCit8State AState) {
        return EKrCit8Error(Format(QString::fromUtf8("Zeznanie w stanie „%s” zostało już wysłane."), StateText(AState)));
    };
    const TKrCit8Return r = RequireReturn(AId);
    if (!KrCit8StateEditable(r.State))
        throw alreadySent(r.State);
    // GetPendingReturns leaves out returns without a reference, so a sent return without one would
    // stay in the sent state with no further enquiry.
    const QString reference = AReference.trimmed();
    if (reference.isEmpty())
        throw EKrCit8Error(QStringLiteral("Brak numeru referencyjnego wysyłki."));
    // The message, receipt, code and status date of an earlier attempt are cleared, otherwise a
    // rejected return sent again would still show the old rejection. The state condition makes the
    // statement itself decide which of two workstations was first.
    auto q = NewQuery(QStringLiteral("UPDATE kr_cit_zeznanie SET stan = :stan, numer_referencyjny = :numer, data_wysylki = :wyslano, "
                                     "komunikat = NULL, upo = NULL, bramka = :bramka, sposob_podpisu = :podpis, kod_stanu = 0, "
                                     "data_stanu = NULL")
                      + UpdateAudit() + QStringLiteral(" WHERE id = :id AND stan IN ") + EditableStates());
    SetParamInt(*q, QStringLiteral("stan"), KrCit8StateToDb(c8sSent));
    SetParamText(*q, QStringLiteral("numer"), reference);
    SetParamDateTime(*q, QStringLiteral("wyslano"), ASentAt);
    SetParamText(*q, QStringLiteral("bramka"), KrGatewayCode(AGateway));
    SetParamInt(*q, QStringLiteral("podpis"), KrSignMethodToDb(AMethod));
    BindUpdateAudit(*q, AUser, Now());
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
    // Another workstation sent it in between: one return goes out once.
    if (q->RowsAffected() == 0)
        throw alreadySent(StoredState(AId));
}

void TKrCitRepository::SetReturnStatus(qint32 AId, TKrCit8State AState, const QString& AMessage, const QString& AUpo,
                                       const QString& AUser, qint32 ACode)
{
    // A receipt read from a file is taken with the edit right too: nothing goes to the gateway.
    if (AState == c8sAccepted)
        RequireSessionRight<EKrError>(KrFunctionCit, TUserPermissions{upSend, upEdit}, NoPermissionMessage(upSend));
    else
        RequireKrPermission(KrFunctionCit, upSend);
    // Used twice: for a return not yet sent, and for one whose state changed between the check and
    // the update.
    const QString notSent = QString::fromUtf8("Stan bramki dotyczy zeznania wysłanego.");
    const TKrCit8Return r = RequireReturn(AId);
    // Both the stored state and the new one must be sent, accepted or rejected. A draft thus
    // cannot become accepted without having been sent, and an answer cannot turn a return back
    // into a draft.
    if (!IsGatewayState(r.State))
        throw EKrCit8Error(notSent);
    if (!IsGatewayState(AState))
        throw EKrCit8Error(QString::fromUtf8("Niepoprawny stan zeznania z bramki."));
    if (AState == c8sAccepted && AUpo.trimmed().isEmpty())
        throw EKrCit8Error(QString::fromUtf8("Zeznanie przyjęte wymaga UPO."));
    const TDateTime now = Now();
    // The receipt column is written on acceptance only; with other states it is left as it is.
    const bool withUpo = AState == c8sAccepted;
    auto q = NewQuery(QStringLiteral("UPDATE kr_cit_zeznanie SET stan = :stan, komunikat = :komunikat, ")
                      + (withUpo ? QStringLiteral("upo = :upo, ") : QString())
                      + QStringLiteral("kod_stanu = :kod, data_stanu = :data_stanu") + UpdateAudit()
                      + QStringLiteral(" WHERE id = :id AND stan IN ") + GatewayStates());
    SetParamInt(*q, QStringLiteral("stan"), KrCit8StateToDb(AState));
    // Cut to the 1000 characters of the komunikat column.
    SetParamText(*q, QStringLiteral("komunikat"), AMessage.trimmed().left(1000));
    // The parameter :upo is in the SQL only when withUpo is true, so this condition must match the
    // one used to build the text. The receipt is stored as received; trimming was used only to
    // test for an empty one.
    if (withUpo)
        SetParamMemoAsIs(*q, QStringLiteral("upo"), AUpo);
    SetParamInt(*q, QStringLiteral("kod"), ACode);
    SetParamDateTime(*q, QStringLiteral("data_stanu"), now);
    BindUpdateAudit(*q, AUser, now);
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
    if (q->RowsAffected() == 0) {
        StoredState(AId); // a return deleted meanwhile raises its own message
        throw EKrCit8Error(notSent);
    }
}

// Lists the sent returns still waiting for an answer, longest waiting first. Company 0 means all
// companies, and then neither the condition nor its parameter is present.
std::vector<TKrCit8Return> TKrCitRepository::GetPendingReturns(qint32 ACompanyId, bool AIncludeTestGateway)
{
    std::vector<TKrCit8Return> result;
    QString sql = QStringLiteral("SELECT * FROM kr_cit_zeznanie WHERE stan = :stan AND numer_referencyjny IS NOT NULL");
    if (ACompanyId != 0)
        sql += QStringLiteral(" AND id_firma = :firma");
    // The null test is needed because in SQL a comparison with null is not true: without it,
    // returns stored before the gateway column existed would drop out. The literal must equal the
    // code that SetReturnSent stores for the test gateway.
    if (!AIncludeTestGateway)
        sql += QStringLiteral(" AND (bramka IS NULL OR bramka <> 'TEST')");
    sql += QStringLiteral(" ORDER BY data_wysylki, id");
    auto q = NewQuery(sql);
    const TDbRow row(*q);
    SetParamInt(*q, QStringLiteral("stan"), KrCit8StateToDb(c8sSent));
    if (ACompanyId != 0)
        SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrCit8Return r = ReadReturn(row);
        // The SQL excludes null references but not blank ones, which could not be asked about
        // either.
        if (!r.Reference.trimmed().isEmpty())
            result.push_back(std::move(r));
    }
    return result;
}

// Takes over a gateway's answer for a return. False means the result yields no state: nothing is
// stored and no right is asked, but AText already has the text to show. True means AState and
// AText hold what is now stored.
bool TKrCitRepository::ApplyReturnStatus(qint32 AReturnId, const TKrSubmissionResult& AResult, const QString& AUser,
                                         TKrCit8State& AState, QString& AText)
{
    AText = AResult.Text();
    if (!AResult.AnsweredState(c8sSent, c8sAccepted, c8sRejected, AState))
        return false;
    RequireKrPermission(KrFunctionCit, upSend);
    const TKrCit8Return stored = RequireReturn(AReturnId);
    // A final state is not overwritten. If another workstation has already stored the answer, the
    // caller gets that state and message, so asking again is harmless.
    if (stored.State == c8sAccepted || stored.State == c8sRejected) {
        AState = stored.State;
        AText = stored.StatusMessage;
        return true;
    }
    // The hint is appended before saving and so becomes part of the stored message. It is left out
    // for a correction, where advice to send a correction would make no sense.
    if (AState == c8sRejected && AResult.Code == 411 && stored.Purpose != c8pCorrection)
        AText += QString::fromUtf8(" - zeznanie za ten rok już złożono, wyślij korektę");
    // SetReturnStatus repeats the checks on state and rights and demands a receipt for acceptance,
    // so an accepted result with an empty Upo raises and the stored return stays as it was.
    SetReturnStatus(AReturnId, AState, AText, AResult.Upo, AUser, AResult.Code);
    return true;
}
