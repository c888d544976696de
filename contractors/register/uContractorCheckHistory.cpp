/*
 * Keeps a log, per company, of checks of contractors in the VAT registers and of their accounts on
 * the white list. FromContractor derives entries from a contractor's state before and after, Add
 * inserts them, and the queries read them back newest first through Read. ChecksForDocument then
 * picks those of one document, and DocumentSummary turns them into a line of text with a warning
 * flag. Inserts and queries do not create the table, so CreateSchema must have run on the database
 * before them. AnonymizeBefore works without an object and can join the caller's transaction.
 */
#include "contractors/register/uContractorCheckHistory.h"
#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QSet>

namespace {

// Ends in AND, so a query has to add its own condition before kCheckOrder. Read binds :id_firma.
const QString kCheckSelect = QStringLiteral("SELECT * FROM kontrahent_sprawdzenie WHERE id_firma = :id_firma AND ");
// Newest first. DocumentSummary depends on this order when it takes the first entry of a kind as
// the current one.
const QString kCheckOrder = QStringLiteral(" ORDER BY data_sprawdzenia DESC, id DESC");

// First version of the table; the anonimizowano column comes with the second step. Here id_firma
// is required and refers to firma, so that table must exist first and a check cannot be stored
// without a company.
void CreateContractorCheckTablesV1(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    // The widths given here are repeated in Add, which cuts the texts to fit; change both
    // together.
    const auto t = [&](int n) { return DbVarCharType(C, n); };
    C.ExecSQL(QStringLiteral("CREATE TABLE kontrahent_sprawdzenie (id ") + DbIdentityKeyType(C, false)
              + QStringLiteral(", id_firma INTEGER NOT NULL, kontrahent INTEGER, kraj ") + t(2) + QStringLiteral(", numer ")
              + t(30) + QStringLiteral(" NOT NULL, nazwa ") + t(512) + QStringLiteral(", data_sprawdzenia ") + dt
              + QStringLiteral(" NOT NULL, zrodlo SMALLINT NOT NULL, rachunek ") + t(34)
              + QStringLiteral(", status_vat SMALLINT, status_rachunku SMALLINT, numer_zapytania ") + t(100)
              + QStringLiteral(", uzytkownik ") + t(50) + QStringLiteral(", rodzaj_dokumentu ") + t(20)
              + QStringLiteral(", id_dokumentu INTEGER, dokument ") + t(256) + QStringLiteral(", utworzono ") + dt
              + QStringLiteral(" NOT NULL, CONSTRAINT fk_kontrahent_sprawdzenie_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT ck_kontrahent_sprawdzenie_zrodlo CHECK (zrodlo BETWEEN 1 AND 3))"));
    // Serves the search by tax number in ForTaxId.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_sprawdzenie_numer ON kontrahent_sprawdzenie (id_firma, numer)"));
    // Serves ForDocuments, which filters by company and document kind.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_sprawdzenie_dokument ON kontrahent_sprawdzenie (id_firma, "
                             "rodzaj_dokumentu, id_dokumentu)"));
}

// The migrator reports failure by its result and a text; this turns it into an exception.
void MigrateChecks(TDbConnection& AConnection)
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(AConnection, QStringLiteral("SprawdzeniaVat"), error))
        throw EContractorCheckHistoryError(error);
}

// Registers both steps during static initialisation, before MigrateChecks can need them.
const bool kCheckMigrationsRegistered = RegisterContractorCheckMigrations();

} // namespace

bool RegisterContractorCheckMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    const QString module = QStringLiteral("SprawdzeniaVat");
    // One test covers both steps, so a repeated call adds neither twice.
    if (m.HasModule(module))
        return true;
    m.AddProc(module, 1, QStringLiteral("Historia sprawdzeń kontrahentów w rejestrach VAT"), CreateContractorCheckTablesV1);
    m.AddProc(module, 2, QStringLiteral("Historia sprawdzeń - anonimizacja po okresie przechowywania"), [](TDbConnection& C) {
        // SQL Server accepts ADD without the word COLUMN, so the word is left out there. The
        // column is nullable, and rows that existed before count as not anonymised.
        C.ExecSQL(QStringLiteral("ALTER TABLE kontrahent_sprawdzenie ADD ") + (IsSqlServer(C) ? QString() : QStringLiteral("COLUMN "))
                  + QStringLiteral("anonimizowano ") + DbDateTimeType(C));
    });
    return true;
}

// Position in the enum plus one. For the way back to agree, the VAT register must come first in
// the enum, the file second and VIES third.
int CheckSourceToDb(TContractorCheckSource AValue) { return static_cast<int>(AValue) + 1; }

TContractorCheckSource CheckSourceFromDb(int ACode)
{
    // Any code other than 2 and 3 reads as the VAT register.
    return ACode == 2 ? TContractorCheckSource::ccsWhiteListFile
                      : (ACode == 3 ? TContractorCheckSource::ccsVies : TContractorCheckSource::ccsVatApi);
}

QString CheckSourceName(TContractorCheckSource AValue)
{
    switch (AValue) {
    case TContractorCheckSource::ccsWhiteListFile: return QStringLiteral("biała lista (plik MF)");
    case TContractorCheckSource::ccsVies: return QStringLiteral("VIES");
    case TContractorCheckSource::ccsVatApi: break;
    }
    return QStringLiteral("Wykaz podatników VAT");
}

QString TContractorCheck::StatusText() const
{
    // An entry concerns either an account or a VAT status, and the account wins. The temporary
    // account object is there just to format the number. Any status but listed reads as off the
    // list, which fits because FromContractor logs no undecided ones.
    if (HasAccount()) {
        TContractorBankAccount a;
        a.AccountNumber = Account;
        return QStringLiteral("rachunek ") + a.DisplayNumber()
               + (AccountStatus == TWhiteListStatus::wlListed ? QStringLiteral(" na wykazie") : QStringLiteral(" spoza wykazu"));
    }
    return VatStatusName(VatStatus, Source == TContractorCheckSource::ccsVies);
}

// Lets a caller load a whole document kind with ForDocuments and pick out single documents in
// memory. The order is kept, so the newest entry remains first.
TContractorChecks ChecksForDocument(const TContractorChecks& AChecks, const QString& AKind, int AId)
{
    TContractorChecks r;
    for (const TContractorCheck& c : AChecks)
        if (c.DocumentKind.compare(AKind, Qt::CaseInsensitive) == 0 && c.DocumentId == AId)
            r.append(c);
    return r;
}

// An EU VAT number means VIES whatever the request id says. Otherwise the prefix of the request id
// tells a check against the file from one in the register, and the match is case-sensitive.
TContractorCheckSource CheckSourceOf(const TContractor& AContractor, const QString& ARequestId)
{
    if (AContractor.TaxIdType == TTaxIdType::tiEuVat)
        return TContractorCheckSource::ccsVies;
    return ARequestId.startsWith(QStringLiteral("Plik płaski")) ? TContractorCheckSource::ccsWhiteListFile
                                                                 : TContractorCheckSource::ccsVatApi;
}

TContractorCheckHistory::TContractorCheckHistory(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Historia sprawdzeń wymaga połączenia z bazą danych."));
    // The table has a required company, so the constructor refuses an id that no row could have.
    if (ACompanyId < 1)
        throw EContractorCheckHistoryError(QStringLiteral("Wybierz firmę - historia sprawdzeń dotyczy wybranej firmy."));
}

void TContractorCheckHistory::CreateSchema() { MigrateChecks(*FConnection); }

// Does not create the table. The query is built on the first call with entries and reused, so
// every parameter is set again for each one.
void TContractorCheckHistory::Add(const TContractorChecks& AChecks)
{
    if (AChecks.isEmpty())
        return;
    if (!FInsert)
        FInsert = std::make_shared<TDbQuery>(
            *FConnection, QStringLiteral("INSERT INTO kontrahent_sprawdzenie (id_firma, kontrahent, kraj, numer, nazwa, "
                                         "data_sprawdzenia, zrodlo, rachunek, status_vat, status_rachunku, numer_zapytania, "
                                         "uzytkownik, rodzaj_dokumentu, id_dokumentu, dokument, utworzono) VALUES "
                                         "(:id_firma, :kontrahent, :kraj, :numer, :nazwa, :data_sprawdzenia, :zrodlo, "
                                         ":rachunek, :status_vat, :status_rachunku, :numer_zapytania, :uzytkownik, "
                                         ":rodzaj_dokumentu, :id_dokumentu, :dokument, :utworzono)"));
    TDbQuery& q = *FInsert;
    for (const TContractorCheck& c : AChecks) {
        // One reading serves as both the creation time and the fallback for a missing check time.
        const TDateTime now = Now();
        const auto text = [&](const char* AName, const QString& AValue, int ALength) {
            SetParamText(q, QLatin1String(AName), AValue.trimmed().left(ALength));
        };
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamIntOrNull(q, QStringLiteral("kontrahent"), c.ContractorId);
        // Stored in upper case because ForTaxId and ForContractor upper-case the country they
        // search for.
        text("kraj", c.TaxIdCountry.trimmed().toUpper(), 2);
        text("numer", c.TaxId, 30);
        text("nazwa", c.Name, 512);
        SetParamDateTime(q, QStringLiteral("data_sprawdzenia"), c.CheckedAt > 0 ? c.CheckedAt : now);
        SetParamInt(q, QStringLiteral("zrodlo"), CheckSourceToDb(c.Source));
        text("rachunek", c.Account, 34);
        // One of the two statuses is written and the other is set to NULL. Without the explicit
        // NULL the reused query would carry over the value of the previous entry.
        if (c.HasAccount()) {
            SetParamNull(q, QStringLiteral("status_vat"), TFieldType::Integer);
            SetParamInt(q, QStringLiteral("status_rachunku"), WhiteListStatusToDb(c.AccountStatus));
        } else {
            SetParamInt(q, QStringLiteral("status_vat"), VatStatusToDb(c.VatStatus));
            SetParamNull(q, QStringLiteral("status_rachunku"), TFieldType::Integer);
        }
        text("numer_zapytania", c.RequestId, 100);
        text("uzytkownik", c.User, 50);
        text("rodzaj_dokumentu", c.DocumentKind.trimmed().toUpper(), 20);
        SetParamIntOrNull(q, QStringLiteral("id_dokumentu"), c.DocumentId);
        text("dokument", c.Document, 256);
        SetParamDateTime(q, QStringLiteral("utworzono"), now);
        q.ExecSQL();
    }
}

TContractorChecks TContractorCheckHistory::Read(TDbQuery& Q)
{
    // Bound here for all three queries, so they set only the parameters of their own conditions.
    SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
    TContractorChecks r;
    const TDbRow row(Q);
    for (Q.Open(); !Q.Eof(); Q.Next()) {
        TContractorCheck c;
        c.Id = row.Int("id");
        c.ContractorId = row.Int("kontrahent");
        c.TaxIdCountry = row.Text("kraj");
        c.TaxId = row.Text("numer");
        c.Name = row.Text("nazwa");
        c.CheckedAt = row.DateTime("data_sprawdzenia");
        c.Source = CheckSourceFromDb(row.Int("zrodlo"));
        c.Account = row.Text("rachunek");
        // A NULL status leaves the default of the new entry in place instead of being decoded as a
        // code.
        if (!row.IsNull("status_vat"))
            c.VatStatus = VatStatusFromDb(row.Int("status_vat"));
        if (!row.IsNull("status_rachunku"))
            c.AccountStatus = WhiteListStatusFromDb(row.Int("status_rachunku"));
        c.RequestId = row.Text("numer_zapytania");
        c.User = row.Text("uzytkownik");
        c.DocumentKind = row.Text("rodzaj_dokumentu");
        c.DocumentId = row.Int("id_dokumentu");
        c.Document = row.Text("dokument");
        r.append(std::move(c));
    }
    return r;
}

// Country and number must both match. COALESCE is needed because a plain comparison with a NULL
// country would drop rows stored without one.
TContractorChecks TContractorCheckHistory::ForTaxId(const QString& ATaxId, const QString& ATaxIdCountry)
{
    TDbQuery q(*FConnection, kCheckSelect + QStringLiteral("numer = :numer AND COALESCE(kraj, '') = :kraj") + kCheckOrder);
    SetParamText(q, QStringLiteral("numer"), ATaxId.trimmed());
    SetParamTextAsIs(q, QStringLiteral("kraj"), ATaxIdCountry.trimmed().toUpper());
    return Read(q);
}

// Matching by id finds checks made under an earlier number of the contractor. Matching by number
// and country adds those saved without a contractor id.
TContractorChecks TContractorCheckHistory::ForContractor(int AContractorId, const QString& ATaxId, const QString& ATaxIdCountry)
{
    TDbQuery q(*FConnection, kCheckSelect
                                 + QStringLiteral("(kontrahent = :kontrahent OR (numer = :numer AND COALESCE(kraj, '') = :kraj))")
                                 + kCheckOrder);
    SetParamInt(q, QStringLiteral("kontrahent"), AContractorId);
    SetParamTextAsIs(q, QStringLiteral("numer"), ATaxId.trimmed());
    SetParamTextAsIs(q, QStringLiteral("kraj"), ATaxIdCountry.trimmed().toUpper());
    return Read(q);
}

// Reads all entries of one document kind for the company, upper-cased as Add stores it.
TContractorChecks TContractorCheckHistory::ForDocuments(const QString& AKind)
{
    TDbQuery q(*FConnection, kCheckSelect + QStringLiteral("rodzaj_dokumentu = :rodzaj") + kCheckOrder);
    SetParamText(q, QStringLiteral("rodzaj"), AKind.trimmed().toUpper());
    return Read(q);
}

// Returns the number of rows changed, and 0 without a company or when the table is missing, so a
// caller need not test for either.
int TContractorCheckHistory::AnonymizeBefore(TDbConnection& AConnection, int ACompanyId, TDateTime ALimit, const QString& AText)
{
    if (ACompanyId < 1 || !TableExists(AConnection, QStringLiteral("kontrahent_sprawdzenie")))
        return 0;
    // Inside a transaction the caller has brought the schema up to date: it cannot change there.
    if (!AConnection.InTransaction())
        MigrateChecks(AConnection);
    // The column numer does not allow NULL, so it gets a dash, while an empty name or account
    // stays empty. Dates, statuses and document references remain. The row is no longer found by
    // tax number but still by contractor id or document.
    TDbQuery q(AConnection, QStringLiteral("UPDATE kontrahent_sprawdzenie SET nazwa = CASE WHEN nazwa IS NULL THEN NULL ELSE "
                                           ":tekst END, numer = '-', rachunek = CASE WHEN rachunek IS NULL THEN NULL ELSE '-' "
                                           "END, anonimizowano = :anonimizowano WHERE id_firma = :id_firma AND "
                                           "data_sprawdzenia < :granica AND anonimizowano IS NULL"));
    // Cut to the width of the nazwa column.
    SetParamTextAsIs(q, QStringLiteral("tekst"), AText.left(512));
    SetParamDateTime(q, QStringLiteral("anonimizowano"), Now());
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamDateTime(q, QStringLiteral("granica"), ALimit);
    q.ExecSQL();
    return static_cast<int>(q.RowsAffected());
}

// Logs a check when its date, request or result differs from the earlier state, so repeating a
// check on another day with the same result gives a new entry. Returns entries without saving
// them.
TContractorChecks TContractorCheckHistory::FromContractor(const TContractor& ABefore, const TContractor& AAfter,
                                                          const QString& AUser, TDateTime ACheckedAt,
                                                          const QString& ADocumentKind, int ADocumentId, const QString& ADocument)
{
    TContractorCheck base;
    base.ContractorId = AAfter.Id;
    // The country is kept just for EU VAT numbers; for other types the entry has none.
    base.TaxIdCountry = AAfter.TaxIdType == TTaxIdType::tiEuVat ? AAfter.TaxIdCountry : QString();
    base.TaxId = AAfter.TaxId;
    base.Name = AAfter.Name;
    base.User = AUser;
    base.DocumentKind = ADocumentKind;
    base.DocumentId = ADocumentId;
    base.Document = ADocument;
    TContractorChecks r;
    // A status reset to not checked is no check and gives no entry.
    if (AAfter.VatStatus != TVatStatus::vsNotChecked
        && (AAfter.VatStatusDate != ABefore.VatStatusDate || AAfter.VatRequestId != ABefore.VatRequestId
            || AAfter.VatStatus != ABefore.VatStatus)) {
        TContractorCheck c = base;
        c.CheckedAt = AAfter.VatStatusDate > 0 ? AAfter.VatStatusDate : ACheckedAt;
        c.Source = CheckSourceOf(AAfter, AAfter.VatRequestId);
        c.VatStatus = AAfter.VatStatus;
        c.RequestId = AAfter.VatRequestId;
        r.append(c);
    }
    // A contractor with a NIP can have a VIES result beside its register status, held in separate
    // fields. EU VAT numbers are left out, as the block above already logs their result under
    // VIES.
    if (AAfter.TaxIdType == TTaxIdType::tiNip && AAfter.ViesDate > 0
        && (AAfter.ViesDate != ABefore.ViesDate || AAfter.ViesActive != ABefore.ViesActive)) {
        TContractorCheck c = base;
        // Needs no fallback, since a date above 0 is part of the condition.
        c.CheckedAt = AAfter.ViesDate;
        c.Source = TContractorCheckSource::ccsVies;
        c.VatStatus = AAfter.ViesActive ? TVatStatus::vsActive : TVatStatus::vsNotRegistered;
        r.append(c);
    }
    for (const TContractorBankAccount& a : AAfter.BankAccounts) {
        if (!a.IsDomestic()
            || (a.WhiteListStatus != TWhiteListStatus::wlListed && a.WhiteListStatus != TWhiteListStatus::wlNotListed))
            continue;
        // Stays true when the earlier state has no such number. Accounts are matched by number and
        // not by id, so a new number under an old id counts as a new account.
        bool changed = true;
        for (const TContractorBankAccount& b : ABefore.BankAccounts)
            if (b.AccountNumber == a.AccountNumber)
                changed = b.WhiteListStatus != a.WhiteListStatus || b.WhiteListDate != a.WhiteListDate
                          || b.WhiteListRequestId != a.WhiteListRequestId; // the last one of that number decides
        if (!changed)
            continue;
        // The VAT status keeps its default here; Add writes NULL for it because the entry has an
        // account.
        TContractorCheck c = base;
        c.CheckedAt = a.WhiteListDate > 0 ? a.WhiteListDate : ACheckedAt;
        c.Source = CheckSourceOf(AAfter, a.WhiteListRequestId);
        c.Account = a.AccountNumber;
        c.AccountStatus = a.WhiteListStatus;
        c.RequestId = a.WhiteListRequestId;
        r.append(c);
    }
    return r;
}

// Expects the entries of one document, newest first. No entries give an empty text and no warning.
// AGrossPln is the gross amount in PLN and matters for other currencies; below zero it means there
// is no rate.
QString TContractorCheckHistory::DocumentSummary(const TContractorChecks& AChecks, Currency AGross, const QString& ACurrency,
                                                 bool& AWarning, Currency AGrossPln)
{
    AWarning = false;
    if (AChecks.isEmpty())
        return {};
    TDateTime latest = 0;
    const TContractorCheck* vat = nullptr;
    QSet<QString> seen;
    int listed = 0, unlisted = 0;
    for (const TContractorCheck& c : AChecks) {
        latest = std::max(latest, c.CheckedAt);
        if (!c.HasAccount()) {
            // The first entry without an account is the newest VAT status; older ones are ignored.
            if (!vat)
                vat = &c;
        } else if (!seen.contains(c.Account)) {
            // Each account counts once, by its newest entry. With A listed, an older A unlisted
            // and B unlisted, the counts are 1 and 1, and the text says "rachunki na wykazie: 1 z
            // 2".
            seen.insert(c.Account);
            (c.AccountStatus == TWhiteListStatus::wlListed ? listed : unlisted)++;
        }
    }
    QStringList parts;
    if (vat)
        parts << vat->StatusText();
    if (listed + unlisted == 0)
        parts << QStringLiteral("bez rachunku na fakturze");
    else if (unlisted == 0)
        parts << (listed == 1 ? QStringLiteral("rachunek na wykazie") : Format(QStringLiteral("rachunki na wykazie: %d"), listed));
    else if (listed > 0)
        parts << Format(QStringLiteral("rachunki na wykazie: %d z %d"), listed, listed + unlisted);
    else
        parts << (unlisted == 1 ? QStringLiteral("rachunek spoza wykazu") : Format(QStringLiteral("rachunki spoza wykazu: %d"), unlisted));
    // The date is the latest of all entries, including older ones that were not counted.
    const QString text = parts.join(QStringLiteral(", ")) + QStringLiteral(" (") + DateToText(latest) + u')';

    const QString currency = ACurrency.trimmed().toUpper();
    // An empty currency is taken as PLN.
    const bool pln = currency.isEmpty() || currency == QStringLiteral("PLN");
    const bool noRate = !pln && AGrossPln < Currency();
    // Compared in money, to the grosz: 15 000,00 zł is not over, 15 000,01 zł is.
    const Currency amount = pln ? AGross : AGrossPln;
    // Without a rate the amount cannot be judged, so over stays false and noRate carries the
    // warning. An invoice in EUR worth 17 200,00 zł is over the limit, whatever its amount in EUR.
    const bool over = !noRate && amount > Currency::FromInt(15000);
    const bool vatWarning = vat && vat->VatStatus != TVatStatus::vsActive;
    // An unlisted account at or below the limit does not warn by itself, though the text still
    // mentions it. A VAT status other than active warns at any amount.
    AWarning = vatWarning || (unlisted > 0 && (over || noRate));
    // The account warnings come before the VAT one. The first match returns, but nothing is lost,
    // as text already contains the VAT status.
    if (unlisted > 0 && over)
        return QStringLiteral("UWAGA: płatność powyżej 15 000 zł")
               + (pln ? QString() : QStringLiteral(" (") + FormatCurr(QStringLiteral(",0.00"), AGrossPln) + QStringLiteral(" zł po kursie NBP)"))
               + QStringLiteral(" na rachunek spoza wykazu - ") + text;
    if (unlisted > 0 && noRate)
        return QStringLiteral("UWAGA: rachunek spoza wykazu, faktura w ") + currency
               + QStringLiteral(" bez kursu NBP - sprawdź próg 15 000 zł - ") + text;
    if (vatWarning)
        return QStringLiteral("UWAGA: ") + text;
    return text;
}
