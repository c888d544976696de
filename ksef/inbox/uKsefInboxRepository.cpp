/*
 * Keeps the invoices downloaded from KSeF for one company and tracks which purchase or sales
 * document each became. The finders and the list share one SELECT with a fixed column order, which
 * is read back by position; the XML stays out of it and is loaded by id. Listing may first reset
 * rows whose document was deleted. State changes and the clearing of history check the session's
 * rights before they write. The tables come from a registered migration, which has to run before
 * the queries can work.
 */
#include "ksef/inbox/uKsefInboxRepository.h"

#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "invoices/model/uInvoice.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ksef/uInvoiceXml.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

namespace {

// Registration and migration both find the module by this name, so they have to use the same
// constant.
const QString kInboxModule = QStringLiteral("KSeFFaktury");

// Every column but the file, which the lists never carry.
QString InboxColumns()
{
    // The order is a contract with InboxItemFromRow, which reads places 0 (id) to 30 (ma_plik). A
    // new column belongs at the end with its own index; one put in the middle shifts every later
    // field. The CASE tells whether a file exists without fetching it.
    return QStringLiteral(
        "id, id_firma, srodowisko, kierunek, numer_ksef, numer_faktury, data_wystawienia, data_przyjecia, data_nadania_numeru, "
        "data_trwalego_zapisu, nip_sprzedawcy, nazwa_sprzedawcy, typ_id_nabywcy, id_nabywcy, nazwa_nabywcy, netto, vat, brutto, waluta, "
        "rodzaj, tryb, struktura, kod_struktury, skrot, stan, komunikat, id_faktura_zakupu, id_faktura, data_pobrania, data_przeniesienia, "
        "CASE WHEN plik_xml IS NULL THEN 0 ELSE 1 END AS ma_plik");
}

// The fields by their place in InboxColumns.
TKsefInboxItem InboxItemFromRow(const TDbQuery& Q)
{
    TKsefInboxItem I;
    I.Id = Q.Fields(0).AsInteger();
    I.CompanyId = Q.Fields(1).AsInteger();
    I.EnvironmentCode = Q.Fields(2).AsString();
    I.Kind = KsefInboxKindFromCode(Q.Fields(3).AsInteger());
    TKsefInvoiceMetadata& M = I.Metadata;
    M.KsefNumber = Q.Fields(4).AsString();
    M.InvoiceNumber = Q.Fields(5).AsString();
    // The issue date is cut to the day, while the other dates keep their time.
    M.IssueDate = DateOf(Q.Fields(6).AsDateTime());
    M.InvoicingDate = Q.Fields(7).AsDateTime();
    M.AcquisitionDate = Q.Fields(8).AsDateTime();
    M.PermanentStorageDate = Q.Fields(9).AsDateTime();
    M.SellerNip = Q.Fields(10).AsString();
    M.SellerName = Q.Fields(11).AsString();
    M.BuyerIdType = Q.Fields(12).AsString();
    M.BuyerId = Q.Fields(13).AsString();
    M.BuyerName = Q.Fields(14).AsString();
    M.NetAmount = Q.Fields(15).AsCurrency();
    M.VatAmount = Q.Fields(16).AsCurrency();
    M.GrossAmount = Q.Fields(17).AsCurrency();
    M.CurrencyCode = Q.Fields(18).AsString();
    M.InvoiceType = Q.Fields(19).AsString();
    M.InvoicingMode = Q.Fields(20).AsString();
    M.FormCode = Q.Fields(21).AsString();
    M.FormSystemCode = Q.Fields(22).AsString();
    M.InvoiceHash = Q.Fields(23).AsString();
    I.State = KsefInboxStateFromCode(Q.Fields(24).AsInteger());
    I.Message = Q.Fields(25).AsString();
    I.PurchaseId = Q.Fields(26).AsInteger();
    I.InvoiceId = Q.Fields(27).AsInteger();
    I.DownloadedAt = Q.Fields(28).AsDateTime();
    I.ImportedAt = Q.Fields(29).AsDateTime();
    // Comes from the CASE column, so a row tells whether LoadXml is worth calling.
    I.HasXml = Q.Fields(30).AsInteger() != 0;
    return I;
}

// First version of the two tables. Key, text and date types come from helpers that take the
// connection, because the supported databases name them differently. A database that has already
// run this step will not pick up edits made here, so later changes to the tables need a further
// migration step.
void CreateKsefInboxTablesV1(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    auto vc = [&](int n) { return DbVarCharType(C, n); };
    // The unique key allows one row per company, environment and KSeF number, so a repeated
    // download cannot add a second. The direction is not part of it: one number cannot be held
    // both as a purchase and as a sale. The check on stan allows codes 1 to 5, so a sixth state
    // needs a schema change too. The links to purchase and sales documents have no foreign key, so
    // those documents can be deleted while the row still points at them.
    C.ExecSQL(QStringLiteral("CREATE TABLE ksef_faktura (id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma INTEGER NOT NULL, ")
              + QStringLiteral("srodowisko ") + vc(4) + QStringLiteral(" NOT NULL, kierunek SMALLINT NOT NULL, ")
              + QStringLiteral("numer_ksef ") + vc(35) + QStringLiteral(" NOT NULL, numer_faktury ") + vc(256)
              + QStringLiteral(", data_wystawienia ") + dt + QStringLiteral(", data_przyjecia ") + dt
              + QStringLiteral(", data_nadania_numeru ") + dt + QStringLiteral(", data_trwalego_zapisu ") + dt
              + QStringLiteral(", nip_sprzedawcy ") + vc(20) + QStringLiteral(", nazwa_sprzedawcy ") + vc(512)
              + QStringLiteral(", typ_id_nabywcy ") + vc(10) + QStringLiteral(", id_nabywcy ") + vc(50)
              + QStringLiteral(", nazwa_nabywcy ") + vc(512)
              + QStringLiteral(", netto DECIMAL(18,2), vat DECIMAL(18,2), brutto DECIMAL(18,2), waluta ") + vc(3)
              + QStringLiteral(", rodzaj ") + vc(10) + QStringLiteral(", tryb ") + vc(10) + QStringLiteral(", struktura ") + vc(10)
              + QStringLiteral(", kod_struktury ") + vc(20) + QStringLiteral(", skrot ") + vc(44)
              + QStringLiteral(", stan SMALLINT DEFAULT 1 NOT NULL, komunikat ") + vc(512)
              + QStringLiteral(", plik_xml ") + DbTextType(C)
              + QStringLiteral(", id_faktura_zakupu INTEGER, id_faktura INTEGER, data_pobrania ") + dt
              + QStringLiteral(", data_przeniesienia ") + dt
              + QStringLiteral(", CONSTRAINT fk_ksef_faktura_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT ck_ksef_faktura_kierunek CHECK (kierunek BETWEEN 1 AND 2), "
                               "CONSTRAINT ck_ksef_faktura_stan CHECK (stan BETWEEN 1 AND 5), "
                               "CONSTRAINT uq_ksef_faktura_numer UNIQUE (id_firma, srodowisko, numer_ksef))"));
    // Serves lookups by company, environment and state.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_ksef_faktura_stan ON ksef_faktura (id_firma, srodowisko, stan)"));
    // Holds one row per company, environment and direction, with the date up to which that
    // direction was fetched; TryGetSyncFrom reads it.
    C.ExecSQL(QStringLiteral("CREATE TABLE ksef_pobieranie (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, srodowisko ") + vc(4)
              + QStringLiteral(" NOT NULL, kierunek SMALLINT NOT NULL, data_do ") + dt + QStringLiteral(" NOT NULL, data_aktualizacji ") + dt
              + QStringLiteral(", CONSTRAINT fk_ksef_pobieranie_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT ck_ksef_pobieranie_kierunek CHECK (kierunek BETWEEN 1 AND 2), "
                               "CONSTRAINT uq_ksef_pobieranie UNIQUE (id_firma, srodowisko, kierunek))"));
}

// The value is not the point: initialising it registers the migration at program start. It has to
// stay below kInboxModule, since such objects in one source file are initialised in the order they
// are defined.
const bool kKsefInboxMigrationsRegistered = RegisterKsefInboxMigrations();

} // namespace

// Can be called repeatedly, because a module already known is not added again. It runs at start-up
// and once more from CreateSchema.
bool RegisterKsefInboxMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(kInboxModule))
        m.AddProc(kInboxModule, 1, QStringLiteral("Faktury pobrane z KSeF"), CreateKsefInboxTablesV1);
    return true;
}

// The null check comes first because the provider check reads through the connection. An id below
// 1 means that no company is chosen, and later queries all filter by this id.
TKsefInboxRepository::TKsefInboxRepository(TDbConnection* AConnection, int ACompanyId) : FConnection(AConnection), FCompanyId(ACompanyId)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Faktury z KSeF wymagają połączenia z bazą danych."));
    if (ACompanyId < 1)
        throw EKsefInboxError(QStringLiteral("Wybierz firmę - faktury z KSeF dotyczą wybranej firmy."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EKsefInboxError(
            Format(QStringLiteral("Faktury z KSeF są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AConnection->ProviderName()));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

// Defined here, where TCompanyRepository is a complete type, as the owning pointer needs that to
// delete it.
TKsefInboxRepository::~TKsefInboxRepository() = default;

bool TKsefInboxRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// Prepares the invoice and purchase tables first, then migrates its own. Failures of the first two
// steps are rethrown as EKsefInboxError with the same text, so the caller can handle a single
// type.
void TKsefInboxRepository::CreateSchema()
{
    try {
        EnsureInvoiceTables(FConnection);
        TPurchaseRepository(FConnection, FCompanyId).CreateSchema();
    } catch (const EKsefInboxError&) {
        // Passed on unchanged; the handler below would build a new exception from its message.
        throw;
    } catch (const Exception& e) {
        throw EKsefInboxError(e.Message());
    }
    RegisterKsefInboxMigrations();
    QString error;
    // The migrator reports failure through its result and a text, which is turned into an
    // exception here.
    if (!TDbMigrator::Global().MigrateModule(*FConnection, kInboxModule, error))
        throw EKsefInboxError(error);
}

// Gives each query the same form of the code: " te" becomes "TE". A blank code becomes an empty
// string, which two of the finders take as any environment.
QString TKsefInboxRepository::EnvironmentParam(const QString& AEnvironmentCode) const
{
    return AEnvironmentCode.trimmed().toUpper();
}

// AWhere is appended after the company condition, so it has to start with AND or ORDER BY. It goes
// into the SQL as text, therefore values belong in named parameters that ABind fills. An empty
// ABind is allowed.
TKsefInboxItems TKsefInboxRepository::Select(const QString& AWhere, const std::function<void(TDbQuery&)>& ABind)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + InboxColumns() + QStringLiteral(" FROM ksef_faktura WHERE id_firma = :firma ")
                                 + AWhere);
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    if (ABind)
        ABind(q);
    TKsefInboxItems items;
    for (q.Open(); !q.Eof(); q.Next())
        items.append(InboxItemFromRow(q));
    return items;
}

// Takes back the imported mark from rows whose document no longer exists. A row with stan 3 and
// id_faktura_zakupu 17 goes to stan 2 once purchase 17 is gone: the link and transfer date become
// NULL, and the message asks the user to import it again or skip it.
void TKsefInboxRepository::RefreshRemovedDocuments()
{
    TCompany company;
    // When the company cannot be found, the rows stay as they are.
    if (!FCompanies->FindById(FCompanyId, company))
        return;
    struct TRemoved {
        const char* Table;
        const char* Column;
        QString Message;
    };
    // Table and column names are joined into the SQL as text, so they have to stay constants like
    // these; the message is bound as a parameter.
    const TRemoved removed[] = {
        {"faktura_zakupu", "id_faktura_zakupu", QStringLiteral("Fakturę zakupu usunięto z programu - przenieś ją ponownie albo pomiń.")},
        {"faktura", "id_faktura", QStringLiteral("Fakturę sprzedaży usunięto z programu - przenieś ją ponownie albo pomiń.")},
    };
    for (const TRemoved& r : removed) {
        const QString table = QLatin1String(r.Table);
        const QString column = QLatin1String(r.Column);
        // The subquery would fail on a table that does not exist, so that kind of document is
        // passed over.
        if (!TableExists(*FConnection, table))
            continue;
        // IS NOT NULL is needed beside NOT EXISTS: an empty link matches no document, so without
        // it a row that never had this link would be reset too. A row with a sales link, for
        // example, would be caught by the purchase pass.
        TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_faktura SET stan = 2, ") + column
                                     + QStringLiteral(" = NULL, data_przeniesienia = NULL, komunikat = :komunikat "
                                                      "WHERE id_firma = :firma AND stan = 3 AND ")
                                     + column + QStringLiteral(" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ") + table
                                     + QStringLiteral(" d WHERE d.id = ksef_faktura.") + column + u')');
        q.ParamByName(QStringLiteral("komunikat")).SetAsString(r.Message);
        q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
        q.ExecSQL();
    }
}

TKsefInboxItems TKsefInboxRepository::List(const QString& AEnvironmentCode)
{
    // The rewrite is a write of the inbox: a user who may only look sees the states as stored.
    if (SessionHasRight(QStringLiteral("KSEF_INBOX"), {TUserPermission::upAdd, TUserPermission::upEdit, TUserPermission::upReceive}))
        RefreshRemovedDocuments();
    // Newest issue date first, with the higher id first on the same day. The contractor plan
    // relies on this order, as the first invoice of a counterparty decides its data.
    return Select(QStringLiteral("AND srodowisko = :srodowisko ORDER BY data_wystawienia DESC, id DESC"),
                  [&](TDbQuery& q) { q.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode)); });
}

// The item is reset first, so a miss leaves a blank one rather than the caller's old values. An id
// of another company counts as not found, because Select filters by company.
bool TKsefInboxRepository::FindById(int AId, TKsefInboxItem& AItem)
{
    AItem = TKsefInboxItem();
    const TKsefInboxItems items =
        Select(QStringLiteral("AND id = :id"), [&](TDbQuery& q) { q.ParamByName(QStringLiteral("id")).SetAsInteger(AId); });
    if (items.isEmpty())
        return false;
    AItem = items.first();
    return true;
}

bool TKsefInboxRepository::FindByPurchase(int APurchaseId, TKsefInboxItem& AItem)
{
    AItem = TKsefInboxItem();
    // Zero stands for no purchase, so it is answered without a query.
    if (APurchaseId == 0)
        return false;
    // Should several rows point to one purchase, the one added last is taken.
    const TKsefInboxItems items = Select(QStringLiteral("AND id_faktura_zakupu = :zakup ORDER BY id DESC"),
                                         [&](TDbQuery& q) { q.ParamByName(QStringLiteral("zakup")).SetAsInteger(APurchaseId); });
    if (items.isEmpty())
        return false;
    AItem = items.first();
    return true;
}

// A blank environment searches all of them. The same number may then match in more than one, and
// the row with the highest id wins. The number is trimmed and put in capitals before the
// comparison.
bool TKsefInboxRepository::FindByKsefNumber(const QString& AKsefNumber, const QString& AEnvironmentCode, TKsefInboxItem& AItem)
{
    AItem = TKsefInboxItem();
    const QString environment = EnvironmentParam(AEnvironmentCode);
    const TKsefInboxItems items = Select(
        (environment.isEmpty() ? QString() : QStringLiteral("AND srodowisko = :srodowisko ")) + QStringLiteral("AND numer_ksef = :numer ORDER BY id DESC"),
        [&](TDbQuery& q) {
            SetParamText(q, QStringLiteral("srodowisko"), environment);
            q.ParamByName(QStringLiteral("numer")).SetAsString(AKsefNumber.trimmed().toUpper());
        });
    if (items.isEmpty())
        return false;
    AItem = items.first();
    return true;
}

bool TKsefInboxRepository::FindByHash(const QString& AHash, const QString& AEnvironmentCode, TKsefInboxItem& AItem)
{
    AItem = TKsefInboxItem();
    const QString environment = EnvironmentParam(AEnvironmentCode);
    // A blank hash identifies no invoice, so the search ends before the query.
    if (AHash.trimmed().isEmpty())
        return false;
    const TKsefInboxItems items = Select(
        (environment.isEmpty() ? QString() : QStringLiteral("AND srodowisko = :srodowisko ")) + QStringLiteral("AND skrot = :skrot ORDER BY id DESC"),
        [&](TDbQuery& q) {
            SetParamText(q, QStringLiteral("srodowisko"), environment);
            // Only trimmed, not put in capitals like the KSeF number: the hash is Base64 text,
            // where letter case matters.
            q.ParamByName(QStringLiteral("skrot")).SetAsString(AHash.trimmed());
        });
    if (items.isEmpty())
        return false;
    AItem = items.first();
    return true;
}

// An id that does not exist or belongs to another company gives an empty string, not an exception,
// so callers have to test for an empty text.
QString TKsefInboxRepository::LoadXml(int AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT plik_xml FROM ksef_faktura WHERE id = :id AND id_firma = :firma"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// Parses the file and then replaces its KSeF data with what the inbox row knows. The state is set
// to accepted, since a row holds an invoice fetched from KSeF, and the acceptance time is the
// row's acquisition date. A file that cannot be parsed raises the parser's exception to the
// caller.
TInvoice TKsefInboxRepository::PrintableInvoice(const TKsefInboxItem& AItem, const QString& AXml)
{
    TInvoice invoice = TInvoiceXml::Parse(AXml);
    invoice.Ksef = TInvoiceKsefInfo();
    invoice.Ksef.Exists = true;
    invoice.Ksef.EnvironmentCode = AItem.EnvironmentCode;
    invoice.Ksef.State = TKsefInvoiceState::kisAccepted;
    invoice.Ksef.KsefNumber = AItem.Metadata.KsefNumber;
    invoice.Ksef.AcceptedAt = AItem.Metadata.AcquisitionDate;
    // The stored hash is preferred. Without one it is computed from the text as UTF-8: SHA-256
    // gives 32 bytes, which Base64 turns into 44 characters, the width of the skrot column.
    invoice.Ksef.FileHash =
        AItem.Metadata.InvoiceHash.isEmpty() ? KsefBase64Encode(KsefSha256(AXml.toUtf8())) : AItem.Metadata.InvoiceHash;
    return invoice;
}

// Works from the file kept with the purchase, so it does not need the inbox row, which
// ClearHistory may have deleted.
TInvoice TKsefInboxRepository::PrintablePurchase(int APurchaseId)
{
    TPurchaseRepository purchases(FConnection, FCompanyId);
    const QString xml = purchases.LoadXml(APurchaseId);
    if (xml.trimmed().isEmpty())
        throw EKsefInboxError(QStringLiteral("Faktura zakupu nie ma pliku z KSeF."));
    TKsefInboxItem item;
    // With the row still there, the printout gets the full KSeF data: number, acceptance time and
    // hash.
    if (FindByPurchase(APurchaseId, item))
        return PrintableInvoice(item, xml);
    TInvoice invoice = TInvoiceXml::Parse(xml);
    invoice.Ksef = TInvoiceKsefInfo();
    // Without the row only the KSeF number is known, from the purchase itself, so the invoice is
    // marked external and carries just that.
    invoice.External = true;
    invoice.ExternalKsefNumber = purchases.Load(APurchaseId).KsefNumber;
    return invoice;
}

// Checks the session's right and leaves the write to StoreState, which makes no check of its own.
// Code that calls StoreState directly has to settle the right first.
void TKsefInboxRepository::SetState(int AId, TKsefInboxState AState, const QString& AMessage, int APurchaseId, int AInvoiceId)
{
    RequireSessionRight(QStringLiteral("KSEF_INBOX"), {TUserPermission::upAdd, TUserPermission::upEdit},
                        NoPermissionMessage(TUserPermission::upEdit));
    StoreState(AId, AState, AMessage, APurchaseId, AInvoiceId);
}

// Replaces the state, message, both links and transfer date together. A caller that wants to keep
// an existing link has to pass it again. An id that is missing or belongs to another company
// updates nothing and raises no error.
void TKsefInboxRepository::StoreState(int AId, TKsefInboxState AState, const QString& AMessage, int APurchaseId, int AInvoiceId)
{
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_faktura SET stan = :stan, komunikat = :komunikat, id_faktura_zakupu = :zakup, "
                                            "id_faktura = :faktura, data_przeniesienia = :przeniesienie WHERE id = :id AND id_firma = :firma"));
    q.ParamByName(QStringLiteral("stan")).SetAsInteger(KsefInboxStateCode(AState));
    // Cut to 512 characters, the width of the komunikat column.
    SetParamText(q, QStringLiteral("komunikat"), AMessage.trimmed().left(512));
    SetParamIntOrNull(q, QStringLiteral("zakup"), APurchaseId);
    SetParamIntOrNull(q, QStringLiteral("faktura"), AInvoiceId);
    // Only the imported state gets the current time. Any other state passes 0, so a date from an
    // earlier import is not kept.
    SetParamDateTime(q, QStringLiteral("przeniesienie"), AState == TKsefInboxState::kbsImported ? Now() : 0);
    q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ExecSQL();
}

// Gives the point from which the next download of this direction can continue. False with AUtc at
// 0 means nothing is recorded yet, and the caller has to choose its own start.
bool TKsefInboxRepository::TryGetSyncFrom(const QString& AEnvironmentCode, TKsefInboxKind AKind, TDateTime& AUtc)
{
    AUtc = 0;
    TDbQuery q(*FConnection, QStringLiteral("SELECT data_do FROM ksef_pobieranie WHERE id_firma = :firma AND srodowisko = :srodowisko "
                                            "AND kierunek = :kierunek"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode));
    q.ParamByName(QStringLiteral("kierunek")).SetAsInteger(KsefInboxKindCode(AKind));
    q.Open();
    if (q.Eof() || q.Fields(0).IsNull())
        return false;
    AUtc = q.Fields(0).AsDateTime();
    return true;
}

// Blanks around the name and letter case do not count, so " admin" passes. It judges only the text
// it is given and does not look at the session.
bool TKsefInboxRepository::CanClearHistory(const QString& ALogin)
{
    return ALogin.trimmed().compare(QStringLiteral("Admin"), Qt::CaseInsensitive) == 0;
}

// Deletes the invoices and download dates of one environment for this company, and returns the
// number of invoices deleted. Both the given login and the session user must pass, and both
// refusals use the same text.
int TKsefInboxRepository::ClearHistory(const QString& AEnvironmentCode, const QString& ALogin)
{
    const QString refusal = Format(QStringLiteral("Historię pobierania z KSeF może wyczyścić tylko użytkownik %s."), QStringLiteral("Admin"));
    if (!CanClearHistory(ALogin))
        throw EKsefInboxError(refusal);
    // The login alone is what the caller says; the right is the session user's as stored now.
    RequireSessionAdmin(refusal);
    int deleted = 0;
    // Both tables are cleared or neither is. If only the invoices went, the recorded download date
    // would stay, and a download continuing from it would not bring the deleted ones back.
    RunInTransaction(*FConnection, [&] {
        for (const char* table : {"ksef_faktura", "ksef_pobieranie"}) {
            TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ") + QLatin1String(table)
                                         + QStringLiteral(" WHERE id_firma = :firma AND srodowisko = :srodowisko"));
            q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
            q.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode));
            q.ExecSQL();
            // Rows of ksef_pobieranie are left out of the count: 12 invoices and 2 download dates
            // return 12.
            if (deleted == 0 && QLatin1String(table) == QLatin1String("ksef_faktura"))
                deleted = static_cast<int>(q.RowsAffected());
        }
    });
    return deleted;
}
