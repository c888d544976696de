// The store itself: construction, the schema of "KasaGotowkowa", the desks and the services the document
// and report operations share.

#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashStoreInternal.h"

#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

namespace {

// The migration steps are registered and run under this name, so both places have to use the same
// constant.
const QString kCashModule = QStringLiteral("KasaGotowkowa");

// Returns a column list without a comma at either end, so the caller adds the separators. The
// wersja column starts at 1 and is the counter that SaveDesk compares to detect a change made by
// another user.
QString AuditColumns(const TDbConnection& C)
{
    return QStringLiteral("utworzyl ") + DbVarCharType(C, 100) + QStringLiteral(", data_utworzenia ") + DbDateTimeType(C)
           + QStringLiteral(", zmienil ") + DbVarCharType(C, 100) + QStringLiteral(", data_modyfikacji ") + DbDateTimeType(C)
           + QStringLiteral(", wersja INTEGER DEFAULT 1 NOT NULL");
}

// Reads the query's current record, so the query must stand on a row and select all columns of
// kasa. The day is cut to a date and the balance rounded to two places, the same form SaveDesk
// gives to new values before it compares them with these.
TCashDesk ReadDesk(const TDbRow& R)
{
    TCashDesk d;
    d.Id = R.Int("id");
    d.CompanyId = R.Int("id_firma");
    d.Name = R.Text("nazwa");
    d.Symbol = R.Text("symbol");
    d.CurrencyCode = R.Text("waluta");
    d.ReceiptPattern = R.Text("wzor_numeru_kp");
    d.PaymentPattern = R.Text("wzor_numeru_kw");
    d.ReportPattern = R.Text("wzor_numeru_raportu");
    d.NumberingPeriod = CashNumberingPeriodFromCode(R.Int("numeracja"));
    d.ReportPeriod = CashReportPeriodFromCode(R.Int("okres_raportu"));
    d.OpeningDate = DateOf(R.DateTime("data_rozpoczecia"));
    d.OpeningBalance = CashMoney(R.Money("stan_poczatkowy"));
    d.Active = R.Int("aktywna") != 0;
    d.Notes = R.Text("uwagi");
    d.CreatedBy = R.Text("utworzyl");
    d.CreatedAt = R.DateTime("data_utworzenia");
    d.ModifiedBy = R.Text("zmienil");
    d.ModifiedAt = R.DateTime("data_modyfikacji");
    d.Version = R.Int("wersja");
    return d;
}

} // namespace

// Two places match the DECIMAL(18,2) columns: 12.344 becomes 12.34. SaveDesk compares balances
// with !=, which works only because both sides have been rounded here.
Currency CashMoney(Currency AValue)
{
    return AValue.Round(2);
}

// The template argument makes a missing right an ECashDeskError, the same type this store raises
// for its other refusals.
void RequireCashRight(TUserPermission ARight)
{
    RequireSessionRight<ECashDeskError>(QString::fromLatin1(CashFunctionCode), ARight);
}

void RequireCashReopenRight()
{
    // Reopening and deleting a report: an administrator, or the delete right.
    if (!SessionIsAdmin() && !SessionHasRight(QString::fromLatin1(CashFunctionCode), upDelete))
        throw ECashDeskError(NoPermissionMessage(upDelete));
}

// The tables are created parents first: kasa refers to firma, documents, reports and counters
// refer to kasa, and settlements refer to documents. The firma table must therefore exist before
// this step runs.
void CreateCashDeskTablesV1(TDbConnection& C)
{
    const QString key = DbIdentityKeyType(C, false);
    const QString dt = DbDateTimeType(C);
    // The text widths given through v are repeated as limits where SaveDesk binds its parameters,
    // such as 60 for the name and 10 for the symbol. A changed width has to be changed in both
    // places.
    auto v = [&](int n) { return DbVarCharType(C, n); };
    C.ExecSQL(QStringLiteral("CREATE TABLE kasa (id ") + key + QStringLiteral(", id_firma INTEGER NOT NULL, nazwa ") + v(60)
              + QStringLiteral(" NOT NULL, symbol ") + v(10) + QStringLiteral(" NOT NULL, waluta ") + v(3)
              + QStringLiteral(" NOT NULL, wzor_numeru_kp ") + v(60) + QStringLiteral(" NOT NULL, wzor_numeru_kw ") + v(60)
              + QStringLiteral(" NOT NULL, wzor_numeru_raportu ") + v(60)
              + QStringLiteral(" NOT NULL, numeracja SMALLINT DEFAULT 1 NOT NULL, okres_raportu SMALLINT DEFAULT 3 NOT NULL, "
                               "data_rozpoczecia ")
              + dt + QStringLiteral(" NOT NULL, stan_poczatkowy DECIMAL(18,2) DEFAULT 0 NOT NULL, aktywna SMALLINT DEFAULT 1 NOT NULL, uwagi ")
              + v(512) + QStringLiteral(", ") + AuditColumns(C)
              + QStringLiteral(", CONSTRAINT fk_kasa_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT ck_kasa_numeracja CHECK (numeracja IN (1, 2)), "
                               "CONSTRAINT ck_kasa_okres_raportu CHECK (okres_raportu BETWEEN 1 AND 3), "
                               "CONSTRAINT ck_kasa_stan_poczatkowy CHECK (stan_poczatkowy >= 0))"));
    // The symbol is unique within a company, not in the whole database. SaveDesk looks for a
    // duplicate first to give a readable message, and the index still stops two users who save the
    // same symbol at the same moment.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_kasa_symbol ON kasa (id_firma, symbol)"));

    // The amount must be above zero; the direction lies only in rodzaj. The contractor's name is
    // stored as text beside an optional id, so a document can name someone without an id.
    C.ExecSQL(QStringLiteral("CREATE TABLE kasa_dokument (id ") + key
              + QStringLiteral(", id_firma INTEGER NOT NULL, id_kasa INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, numer ") + v(40)
              + QStringLiteral(" NOT NULL, numer_kolejny INTEGER NOT NULL, klucz_numeracji INTEGER NOT NULL, data ") + dt
              + QStringLiteral(" NOT NULL, id_kontrahent INTEGER, kontrahent ") + v(256)
              + QStringLiteral(", id_pracownik INTEGER, kwota DECIMAL(18,2) NOT NULL, waluta ") + v(3)
              + QStringLiteral(" NOT NULL, kurs DECIMAL(18,8), data_kursu ") + dt + QStringLiteral(", tabela_kursu ") + v(30)
              + QStringLiteral(", kategoria ") + v(30) + QStringLiteral(" NOT NULL, tytul ") + v(256) + QStringLiteral(", uwagi ") + v(512)
              + QStringLiteral(", ") + AuditColumns(C)
              + QStringLiteral(", CONSTRAINT fk_kasa_dokument_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT fk_kasa_dokument_kasa FOREIGN KEY (id_kasa) REFERENCES kasa (id), "
                               "CONSTRAINT ck_kasa_dokument_rodzaj CHECK (rodzaj IN (1, 2)), "
                               "CONSTRAINT ck_kasa_dokument_kwota CHECK (kwota > 0))"));
    // Numbers are unique per desk, kind and numbering key. Receipts and payments can therefore
    // both have number 1, and numbering can start again from 1 under a new key.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_kasa_dokument_numer ON kasa_dokument (id_kasa, rodzaj, klucz_numeracji, numer_kolejny)"));
    // Serves lookups by desk and day, such as the one in SaveDesk for documents dated before a new
    // opening day.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kasa_dokument_kasa_data ON kasa_dokument (id_kasa, data)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kasa_dokument_firma_data ON kasa_dokument (id_firma, data)"));

    // Settlement rows belong to their cash document and go with it through ON DELETE CASCADE. The
    // pair rodzaj_dokumentu and id_dokumentu names the settled document; with the kind in one
    // column and the id in another, the id carries no foreign key.
    C.ExecSQL(QStringLiteral("CREATE TABLE kasa_dokument_rozliczenie (id ") + key
              + QStringLiteral(", id_kasa_dokument INTEGER NOT NULL, rodzaj_dokumentu SMALLINT NOT NULL, id_dokumentu INTEGER NOT NULL, "
                               "numer_dokumentu ")
              + v(256)
              + QStringLiteral(", kwota DECIMAL(18,2) NOT NULL, id_zaplaty INTEGER, "
                               "CONSTRAINT fk_kasa_dokument_rozliczenie_dokument FOREIGN KEY (id_kasa_dokument) REFERENCES kasa_dokument (id) "
                               "ON DELETE CASCADE, "
                               "CONSTRAINT ck_kasa_dokument_rozliczenie_rodzaj CHECK (rodzaj_dokumentu IN (1, 2)), "
                               "CONSTRAINT ck_kasa_dokument_rozliczenie_kwota CHECK (kwota > 0))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kasa_dokument_rozliczenie_dokument ON kasa_dokument_rozliczenie (id_kasa_dokument)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kasa_dokument_rozliczenie_faktura ON kasa_dokument_rozliczenie (rodzaj_dokumentu, id_dokumentu)"));

    // The balances, totals and counts may be null, as may the closing user and time, so a report
    // row can exist without them. The state starts at 1, and data_do may equal data_od, which
    // allows a report for a single day.
    C.ExecSQL(QStringLiteral("CREATE TABLE kasa_raport (id ") + key + QStringLiteral(", id_firma INTEGER NOT NULL, id_kasa INTEGER NOT NULL, numer ")
              + v(40) + QStringLiteral(" NOT NULL, numer_kolejny INTEGER NOT NULL, klucz_numeracji INTEGER NOT NULL, data_od ") + dt
              + QStringLiteral(" NOT NULL, data_do ") + dt
              + QStringLiteral(" NOT NULL, stan_poczatkowy DECIMAL(18,2), przychody DECIMAL(18,2), rozchody DECIMAL(18,2), "
                               "stan_koncowy DECIMAL(18,2), liczba_kp INTEGER, liczba_kw INTEGER, stan SMALLINT DEFAULT 1 NOT NULL, zamknal ")
              + v(100) + QStringLiteral(", data_zamkniecia ") + dt + QStringLiteral(", ") + AuditColumns(C)
              + QStringLiteral(", CONSTRAINT fk_kasa_raport_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT fk_kasa_raport_kasa FOREIGN KEY (id_kasa) REFERENCES kasa (id), "
                               "CONSTRAINT ck_kasa_raport_stan CHECK (stan IN (1, 2)), "
                               "CONSTRAINT ck_kasa_raport_daty CHECK (data_do >= data_od))"));
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_kasa_raport_numer ON kasa_raport (id_kasa, klucz_numeracji, numer_kolejny)"));
    // Two reports of one desk cannot start on the same day, even when two users create them at the
    // same time.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_kasa_raport_data_od ON kasa_raport (id_kasa, data_od)"));

    // Holds the last number used per desk, kind and key, with the unique index below allowing one
    // row for each such combination. The reference to kasa has no cascade, which is why DeleteDesk
    // removes the counters itself.
    C.ExecSQL(QStringLiteral("CREATE TABLE kasa_licznik (id ") + key
              + QStringLiteral(", id_kasa INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, klucz INTEGER NOT NULL, ostatni_numer INTEGER NOT NULL, "
                               "CONSTRAINT fk_kasa_licznik_kasa FOREIGN KEY (id_kasa) REFERENCES kasa (id), "
                               "CONSTRAINT ck_kasa_licznik_rodzaj CHECK (rodzaj BETWEEN 1 AND 3))"));
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_kasa_licznik ON kasa_licznik (id_kasa, rodzaj, klucz)"));
}

bool RegisterCashDeskMigrations()
{
    // CreateSchema migrates the vehicles and purchases first; their steps must be known.
    RegisterInvoiceMigrations();
    // Safe to repeat for the cash module: CreateSchema calls this function on every run, and the
    // check below adds the step only once.
    RegisterPurchaseMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(kCashModule))
        m.AddProc(kCashModule, 1, QStringLiteral("Kasa gotówkowa - kasy, dowody KP i KW z rozliczeniami faktur, raporty kasowe"),
                  CreateCashDeskTablesV1);
    return true;
}

// Fails early on a missing connection or company, as every desk query of this store filters or
// writes by the company id. The connection is kept as a plain pointer, shared with the invoice and
// purchase repositories created here, and has to outlive all three.
TCashDeskRepository::TCashDeskRepository(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Kasa gotówkowa wymaga połączenia z bazą danych."));
    if (ACompanyId < 1)
        throw ECashDeskError(QStringLiteral("Wybierz firmę - kasa gotówkowa dotyczy wybranej firmy."));
    FInvoices = std::make_unique<TInvoiceRepository>(AConnection, ACompanyId);
    FPurchases = std::make_unique<TPurchaseRepository>(AConnection, ACompanyId);
}

// Defined here, where the invoice and purchase repositories are complete types, which their
// unique_ptr members need in order to delete them.
TCashDeskRepository::~TCashDeskRepository() = default;

// Goes through the same constructor and checks as any other instance and does not call
// CreateSchema, so the tables must already be there before data is read.
std::unique_ptr<TCashDeskRepository> TCashDeskRepository::CreateReadOnly(TDbConnection* AConnection, int ACompanyId)
{
    return std::make_unique<TCashDeskRepository>(AConnection, ACompanyId);
}

// Brings the tables this store depends on up to date before its own. The invoice tables come
// first, then the registered modules in the order of the list, and the first failure stops the run
// with an ECashDeskError.
void TCashDeskRepository::CreateSchema()
{
    try {
        EnsureInvoiceTables(FConnection);
    } catch (const EInvoiceSchemaError& e) {
        // The invoice schema's own error is turned into a cash error with the same text, so
        // callers have one type to handle.
        throw ECashDeskError(e.Message());
    }
    RegisterCashDeskMigrations();
    // The order counts: vehicles, then purchases, then the cash desk. Moving the cash module
    // forward would run its step before those of the modules it is meant to follow.
    for (const QString& module : {QStringLiteral("Pojazdy"), QStringLiteral("Zakupy"), kCashModule}) {
        QString error;
        if (!TDbMigrator::Global().MigrateModule(*FConnection, module, error))
            throw ECashDeskError(error);
    }
}

// Looks for three of the five tables, the desks, documents and reports, and does not compare any
// schema version.
bool TCashDeskRepository::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("kasa")) && TableExists(*FConnection, QStringLiteral("kasa_dokument"))
           && TableExists(*FConnection, QStringLiteral("kasa_raport"));
}

// The caller owns the query, which refers to the shared connection and so must not outlive it.
std::unique_ptr<TDbQuery> TCashDeskRepository::NewQuery(const QString& ASql) const
{
    return std::make_unique<TDbQuery>(*FConnection, ASql);
}

void TCashDeskRepository::InTransaction(const std::function<void()>& ABody)
{
    RunInTransaction(*FConnection, ABody);
}

// The SQL must name its count "ile", because the result is read by that name. ABind may be empty
// for a statement without parameters, and a result without rows counts as 0.
int TCashDeskRepository::CountOf(const QString& ASql, const TBind& ABind)
{
    auto q = NewQuery(ASql);
    if (ABind)
        ABind(*q);
    q->Open();
    return q->Eof() ? 0 : q->FieldByName(QStringLiteral("ile")).AsInteger();
}

void TCashDeskRepository::BeforeWrite()
{
    // Called through a copy: a hook may replace itself, which would free the closure it runs in.
    if (const std::function<void()> hook = FBeforeWrite)
        hook();
}

// The UPDATE changes no value but makes the database lock the row, so a second transaction working
// on the same desk waits at this point. It helps only inside a transaction, since the lock ends
// with it. The version stays the same, so a user who is editing the desk gets no conflict from it.
// No affected row means the desk is missing or belongs to another company.
void TCashDeskRepository::LockDesk(int ADeskId)
{
    auto q = NewQuery(QStringLiteral("UPDATE kasa SET wersja = wersja WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(*q, QStringLiteral("id"), ADeskId);
    SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
    q->ExecSQL();
    if (q->RowsAffected() == 0)
        throw ECashDeskError(Format(QStringLiteral("Kasa o identyfikatorze %d nie istnieje w tej firmie."), ADeskId));
}

TCashDesks TCashDeskRepository::GetDesks(bool AActiveOnly)
{
    QString sql = QStringLiteral("SELECT * FROM kasa WHERE id_firma = :id_firma");
    if (AActiveOnly)
        sql += QStringLiteral(" AND aktywna = 1");
    // The id breaks ties, so the order is the same on every read.
    sql += QStringLiteral(" ORDER BY symbol, id");
    auto q = NewQuery(sql);
    SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
    TCashDesks desks;
    // One row object serves the whole loop, as it reads from whatever record the query stands on.
    TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        desks << ReadDesk(row);
    return desks;
}

// The company is part of the condition, so a desk of another company is reported as not found.
// ADesk is then reset and holds nothing from before the call.
bool TCashDeskRepository::FindDesk(int AId, TCashDesk& ADesk)
{
    auto q = NewQuery(QStringLiteral("SELECT * FROM kasa WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
    q->Open();
    if (q->Eof()) {
        ADesk = TCashDesk();
        return false;
    }
    TDbRow row(*q);
    ADesk = ReadDesk(row);
    return true;
}

// The variant for callers that cannot go on without the desk: a missing one raises an error
// instead of giving False.
TCashDesk TCashDeskRepository::LoadDesk(int AId)
{
    TCashDesk d;
    if (!FindDesk(AId, d))
        throw ECashDeskError(Format(QStringLiteral("Kasa o identyfikatorze %d nie istnieje w tej firmie."), AId));
    return d;
}

// The query does not filter by company, so the id should come from a desk already loaded through
// LoadDesk, as SaveDesk and DeleteDesk do.
bool TCashDeskRepository::DeskHasDocuments(int ADeskId)
{
    return CountOf(QStringLiteral("SELECT COUNT(*) AS ile FROM kasa_dokument WHERE id_kasa = :id_kasa"),
                   [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id_kasa"), ADeskId); })
           > 0;
}

bool TCashDeskRepository::DeskHasReports(int ADeskId)
{
    return CountOf(QStringLiteral("SELECT COUNT(*) AS ile FROM kasa_raport WHERE id_kasa = :id_kasa"),
                   [&](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id_kasa"), ADeskId); })
           > 0;
}

// Adds a desk when its Id is 0 and otherwise updates it. The work is done on the copy d, and ADesk
// is replaced only at the end, so after an exception the caller still has its input unchanged. The
// normalizing comes before validation and the duplicate check, so both see the values that will be
// stored.
void TCashDeskRepository::SaveDesk(TCashDesk& ADesk, const QString& AUser)
{
    RequireCashRight(ADesk.Id == 0 ? upAdd : upEdit);
    TCashDesk d = ADesk;
    d.CompanyId = FCompanyId;
    d.Name = d.Name.trimmed();
    // Upper case makes "k1" and "K1" the same symbol for both the check below and the unique
    // index.
    d.Symbol = d.Symbol.trimmed().toUpper();
    d.CurrencyCode = d.NormalizedCurrency();
    d.ReceiptPattern = d.ReceiptPattern.trimmed();
    d.PaymentPattern = d.PaymentPattern.trimmed();
    d.ReportPattern = d.ReportPattern.trimmed();
    d.OpeningDate = DateOf(d.OpeningDate);
    d.OpeningBalance = CashMoney(d.OpeningBalance);
    const QString error = d.Validate();
    if (!error.isEmpty())
        throw ECashDeskError(error);
    // The condition id <> :id keeps a desk from clashing with itself when it is saved again. A new
    // desk has id 0 there, so it is compared with all desks of the company.
    if (CountOf(QStringLiteral("SELECT COUNT(*) AS ile FROM kasa WHERE id_firma = :id_firma AND symbol = :symbol AND id <> :id"),
                [&](TDbQuery& Q) {
                    SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
                    SetParamTrimmedText(Q, QStringLiteral("symbol"), d.Symbol, 10);
                    SetParamInt(Q, QStringLiteral("id"), d.Id);
                })
        > 0)
        throw ECashDeskError(Format(QStringLiteral("Symbol %s ma już inna kasa firmy - podaj inny symbol."), d.Symbol));
    // Stays an empty desk for a new one; the comparisons with it below are made only when an Id is
    // set.
    TCashDesk stored;
    if (d.Id != 0) {
        stored = LoadDesk(d.Id);
        if (stored.NormalizedCurrency() != d.NormalizedCurrency() && DeskHasDocuments(d.Id))
            throw ECashDeskError(QStringLiteral("Waluty kasy z dowodami nie można zmienić - załóż nową kasę w tej walucie."));
        // Both days are cut to dates and both balances rounded, so a different time of day alone
        // does not count as a change. A desk with reports can still have its name, patterns and
        // other fields saved.
        if ((DateOf(stored.OpeningDate) != d.OpeningDate || stored.OpeningBalance != d.OpeningBalance) && DeskHasReports(d.Id))
            throw ECashDeskError(QStringLiteral("Dzień rozpoczęcia ewidencji i stan początkowy kasy można zmienić tylko przed pierwszym raportem kasowym."));
        // Only a later opening day needs this check, as an earlier one cannot leave documents
        // before the start. If the desk opened on day 1 and has a document from day 5, moving the
        // opening to day 10 is refused, while moving it to day 5 passes because the comparison is
        // strict.
        if (d.OpeningDate > stored.OpeningDate
            && CountOf(QStringLiteral("SELECT COUNT(*) AS ile FROM kasa_dokument WHERE id_kasa = :id_kasa AND data < :data"),
                       [&](TDbQuery& Q) {
                           SetParamInt(Q, QStringLiteral("id_kasa"), d.Id);
                           SetParamDate(Q, QStringLiteral("data"), d.OpeningDate);
                       })
                   > 0)
            throw ECashDeskError(QStringLiteral("Kasa ma dowody sprzed nowego dnia rozpoczęcia ewidencji."));
    }
    // Taken once, so a new desk gets the same creation and modification time.
    const TDateTime now = Now();
    // Binds the parameters that the UPDATE and the INSERT have in common. The creation columns are
    // left to the INSERT, so an update never overwrites them, and the names must match the column
    // names, which the INSERT lists.
    auto bind = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
        SetParamTrimmedText(Q, QStringLiteral("nazwa"), d.Name, 60);
        SetParamTrimmedText(Q, QStringLiteral("symbol"), d.Symbol, 10);
        SetParamTrimmedText(Q, QStringLiteral("waluta"), d.CurrencyCode, 3);
        SetParamTrimmedText(Q, QStringLiteral("wzor_numeru_kp"), d.ReceiptPattern, 60);
        SetParamTrimmedText(Q, QStringLiteral("wzor_numeru_kw"), d.PaymentPattern, 60);
        SetParamTrimmedText(Q, QStringLiteral("wzor_numeru_raportu"), d.ReportPattern, 60);
        SetParamInt(Q, QStringLiteral("numeracja"), CashNumberingPeriodCode(d.NumberingPeriod));
        SetParamInt(Q, QStringLiteral("okres_raportu"), CashReportPeriodCode(d.ReportPeriod));
        SetParamDate(Q, QStringLiteral("data_rozpoczecia"), d.OpeningDate);
        SetParamCurrency(Q, QStringLiteral("stan_poczatkowy"), d.OpeningBalance);
        SetParamInt(Q, QStringLiteral("aktywna"), d.Active ? 1 : 0);
        // The notes are cut to the column width, so longer text loses its end instead of failing
        // the save.
        SetParamTrimmedText(Q, QStringLiteral("uwagi"), d.Notes.left(512), 512);
        SetParamTrimmedText(Q, QStringLiteral("zmienil"), AUser, 100);
        SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), now);
    };
    // Runs after all checks and before the transaction opens, so a hook that throws leaves the
    // database untouched.
    BeforeWrite();
    InTransaction([&] {
        if (d.Id != 0) {
            // The version in the condition detects a parallel edit. If two users load version 4,
            // the first save makes it 5, and the second finds no row with version 4 and ends in
            // ECashDeskConflict. The id and version go through DbExecVersionedUpdate, as bind does
            // not set them.
            auto q = NewQuery(QStringLiteral(
                "UPDATE kasa SET nazwa = :nazwa, symbol = :symbol, waluta = :waluta, wzor_numeru_kp = :wzor_numeru_kp, "
                "wzor_numeru_kw = :wzor_numeru_kw, wzor_numeru_raportu = :wzor_numeru_raportu, numeracja = :numeracja, "
                "okres_raportu = :okres_raportu, data_rozpoczecia = :data_rozpoczecia, stan_poczatkowy = :stan_poczatkowy, "
                "aktywna = :aktywna, uwagi = :uwagi, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                "WHERE id = :id AND id_firma = :id_firma AND wersja = :wersja"));
            bind(*q);
            DbExecVersionedUpdate(*q, QStringLiteral("kasa"), d.Id, d.Version, [&](const QString&) {
                throw ECashDeskConflict(Format(QStringLiteral("Kasę %s zmienił inny użytkownik - wczytaj ją ponownie."), stored.DisplayText()));
            });
            // A lower opening balance lowers the balance on every following day. With an opening
            // balance of 100 and a payment of 80, lowering it to 50 would leave -30. A higher one
            // cannot cause this, so it is not checked. The check stays inside the transaction, so
            // that an exception from it also undoes the UPDATE.
            if (d.OpeningBalance < stored.OpeningBalance)
                CheckBalance(d, d.OpeningDate);
        } else {
            // The new id goes into d, because the reload after the transaction looks the desk up
            // by it.
            d.Id = DbInsertReturningId(*FConnection, QStringLiteral("kasa"),
                                     DbColumnList(QStringLiteral("id_firma, nazwa, symbol, waluta, wzor_numeru_kp, wzor_numeru_kw, "
                                                                 "wzor_numeru_raportu, numeracja, okres_raportu, data_rozpoczecia, "
                                                                 "stan_poczatkowy, aktywna, uwagi, utworzyl, data_utworzenia, zmienil, "
                                                                 "data_modyfikacji, wersja")),
                                     [&](TDbQuery& Q) {
                                         bind(Q);
                                         SetParamTrimmedText(Q, QStringLiteral("utworzyl"), AUser, 100);
                                         SetParamDateTime(Q, QStringLiteral("data_utworzenia"), now);
                                         SetParamInt(Q, QStringLiteral("wersja"), 1);
                                     });
        }
    });
    // Reading the desk back gives the caller the stored version, without which its next save would
    // be taken for a conflict.
    ADesk = LoadDesk(d.Id);
}

// Only an unused desk can be removed. LoadDesk comes first, so an unknown id or a desk of another
// company ends with an error before anything is counted or deleted.
void TCashDeskRepository::DeleteDesk(int AId)
{
    RequireCashRight(upDelete);
    const TCashDesk d = LoadDesk(AId);
    if (DeskHasDocuments(AId) || DeskHasReports(AId))
        throw ECashDeskError(Format(QStringLiteral("Kasa %s ma dowody albo raporty kasowe - nie można jej usunąć; oznacz ją jako nieaktywną."),
                                    d.DisplayText()));
    BeforeWrite();
    InTransaction([&] {
        // The counters refer to the desk through a foreign key without cascade, so they must go
        // first or the second DELETE would be refused. A desk can have counters left although it
        // has no documents or reports any more.
        auto counters = NewQuery(QStringLiteral("DELETE FROM kasa_licznik WHERE id_kasa = :id_kasa"));
        SetParamInt(*counters, QStringLiteral("id_kasa"), AId);
        counters->ExecSQL();
        auto q = NewQuery(QStringLiteral("DELETE FROM kasa WHERE id = :id AND id_firma = :id_firma"));
        SetParamInt(*q, QStringLiteral("id"), AId);
        SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
        q->ExecSQL();
    });
}
