/*
 * Obtains collective identifiers from KSeF for sets of invoices, and keeps in the database which
 * invoices each one covers and what is paid for each. The repository holds one row per identifier
 * and invoice for one company; the service puts KSeF calls, error texts and limits on top of it.
 * Generating first looks for a stored identifier with the same invoices and payments that no
 * transfer uses, and asks KSeF only when there is none. Looking up an identifier likewise reads
 * the stored rows first and keeps what KSeF answers. The table is created on the service's first
 * use of the repository.
 */
#include "ksef/outbox/uKsefCollectiveIdService.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "ksef/uKsefCertificate.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kCidModule = QStringLiteral("KSeFIdentyfikatory");
const QString kCidTable = QStringLiteral("ksef_identyfikator_zbiorczy");
constexpr int kCidMaxInvoicesPerInvoice = 132; // identifiers one invoice may belong to in KSeF

QString CidProviderError(const QString& AProvider)
{
    return Format(QStringLiteral("Identyfikatory zbiorcze KSeF są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

QString CidTrimmedUpper(const QString& AText)
{
    return AText.trimmed().toUpper();
}

// Left without anchors so that IsValidKsefNumber can tie it to the whole text and KsefNumbersIn
// can search inside a longer one. The hyphen between the two groups of six is optional, which
// gives 35 or 36 characters. Month and day are checked only by range, so 20260231 passes.
const char* const kCidKsefNumberCore = "\\d{10}-\\d{4}(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])-[0-9A-F]{6}-?[0-9A-F]{6}-[0-9A-F]{2}";

// Runs while the program's static objects are set up. It must stay below kCidModule, which the
// registration reads: objects in one source file are initialised in the order they are written.
const bool kCidMigrationsRegistered = RegisterKsefCollectiveIdMigrations();

} // namespace

// ---- entries ----

TKsefCollectiveIdEntry MakeCollectiveIdEntry(const QString& AIdentifier, const QString& AKsefNumber, bool AHasPayment, Currency AAmount,
                                             const QString& ACurrencyCode, const QString& ADescription, bool AGeneratedInProgram)
{
    TKsefCollectiveIdEntry e;
    e.Identifier = NormalizeCollectiveId(AIdentifier);
    e.KsefNumber = CidTrimmedUpper(AKsefNumber);
    e.GeneratedInProgram = AGeneratedInProgram;
    e.HasPayment = AHasPayment;
    // Without a payment the amount and currency keep their defaults, whatever the caller passed.
    // The amount is not rounded here; that happens when it is stored or compared.
    if (AHasPayment) {
        e.Amount = AAmount;
        e.CurrencyCode = CidTrimmedUpper(ACurrencyCode);
        if (e.CurrencyCode.isEmpty())
            e.CurrencyCode = QStringLiteral("PLN");
    }
    e.Description = ADescription.trimmed().left(512);
    return e;
}

// An empty currency counts as PLN, so an entry with no code and one with "pln" give the same
// answer in SamePayment and the same stored value.
QString EntryCurrency(const TKsefCollectiveIdEntry& AEntry)
{
    const QString code = CidTrimmedUpper(AEntry.CurrencyCode);
    return code.isEmpty() ? QStringLiteral("PLN") : code;
}

bool SamePayment(const TKsefCollectiveIdEntry& A, const TKsefCollectiveIdEntry& B)
{
    if (!A.HasPayment || !B.HasPayment)
        return A.HasPayment == B.HasPayment;
    // Stored amounts have two places; compare as they are stored.
    return A.Amount.Round(2) == B.Amount.Round(2) && EntryCurrency(A) == EntryCurrency(B);
}

// ---- migration ----

void CreateKsefCollectiveIdTableV1(TDbConnection& C)
{
    if (!TKsefCollectiveIdRepository::IsSupportedProvider(C.ProviderName()))
        throw EKsefCollectiveIdError(CidProviderError(C.ProviderName()));
    // An identifier takes as many rows as it has invoices, and the unique key stops the same
    // invoice from entering it twice within a company. The amount may be NULL, which is how a row
    // without a payment is told from one with a payment of zero.
    C.ExecSQL(QStringLiteral("CREATE TABLE ksef_identyfikator_zbiorczy (id ") + DbIdentityKeyType(C) +
              QStringLiteral(", id_firma INTEGER NOT NULL, identyfikator ") + DbVarCharType(C, 35) + QStringLiteral(" NOT NULL, numer_ksef ") +
              DbVarCharType(C, 36) + QStringLiteral(" NOT NULL, kwota DECIMAL(18,2), waluta ") + DbVarCharType(C, 3) +
              QStringLiteral(", opis ") + DbVarCharType(C, 512) +
              QStringLiteral(", wygenerowany_w_programie SMALLINT DEFAULT 0 NOT NULL, data_zapisu ") + DbDateTimeType(C) +
              QStringLiteral(" NOT NULL, CONSTRAINT fk_ksef_identyfikator_zbiorczy_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                             "CONSTRAINT uq_ksef_identyfikator_zbiorczy_faktura UNIQUE (id_firma, identyfikator, numer_ksef), "
                             "CONSTRAINT ck_ksef_identyfikator_zbiorczy_wygenerowany CHECK (wygenerowany_w_programie IN (0, 1)))"));
    // Serves the search by invoice number in UnusedIdentifiers; the unique key has the identifier
    // before the number and helps little there.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_ksef_identyfikator_zbiorczy_numer ON ksef_identyfikator_zbiorczy (id_firma, numer_ksef)"));
}

// May be called repeatedly: the module is added only when the migrator does not have it yet. The
// result is there so that a static constant can trigger the call.
bool RegisterKsefCollectiveIdMigrations()
{
    // The new table has a foreign key to firma, so the company migrations are registered as well.
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(kCidModule))
        m.AddProc(kCidModule, 1, QStringLiteral("Identyfikatory zbiorcze KSeF - faktury identyfikatorów firmy"), CreateKsefCollectiveIdTableV1);
    return true;
}

// ---- repository ----

bool TKsefCollectiveIdRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

TKsefCollectiveIdRepository::TKsefCollectiveIdRepository(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId)
{
    // Must come first, as the next check already reads the provider's name through the pointer.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Identyfikatory zbiorcze KSeF wymagają połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EKsefCollectiveIdError(CidProviderError(AConnection->ProviderName()));
    // Every row and nearly every query is bound to the company, so an id below 1 is refused here
    // instead of giving empty results later.
    if (ACompanyId < 1)
        throw EKsefCollectiveIdError(QStringLiteral("Wybierz firmę - identyfikatory zbiorcze KSeF dotyczą wybranej firmy."));
}

bool TKsefCollectiveIdRepository::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("firma")) && TableExists(*FConnection, kCidTable);
}

void TKsefCollectiveIdRepository::CreateSchema()
{
    // The order matters: the identifiers' table refers to firma, which the first module has to
    // create. The first module that fails stops the loop and its error text goes to the caller.
    for (const QString& module : {QStringLiteral("Firmy"), kCidModule}) {
        QString error;
        if (!TDbMigrator::Global().MigrateModule(*FConnection, module, error))
            throw EKsefCollectiveIdError(error);
    }
}

bool TKsefCollectiveIdRepository::MayStore()
{
    // The identifiers pay invoices by transfer: whoever may edit transfers or settlements may store them.
    // Nobody signed in holds no right.
    return SessionHasRight(QStringLiteral("TRANSFERS"), TUserPermission::upEdit)
        || SessionHasRight(QStringLiteral("SETTLEMENTS"), TUserPermission::upEdit);
}

void TKsefCollectiveIdRepository::RequireStoreRight()
{
    if (!MayStore())
        throw EKsefCollectiveIdError(NoPermissionMessage(TUserPermission::upEdit));
}

// Returns how many rows were new. Everything is normalised and checked before the transaction
// starts, so one bad entry raises with nothing written. A row already stored is left as it is: a
// different amount or description does not update it.
int TKsefCollectiveIdRepository::Save(const TKsefCollectiveIdEntries& AEntries)
{
    RequireStoreRight();
    TKsefCollectiveIdEntries entries;
    for (const TKsefCollectiveIdEntry& source : AEntries) {
        TKsefCollectiveIdEntry e = MakeCollectiveIdEntry(source.Identifier, source.KsefNumber, source.HasPayment, source.Amount,
                                                         source.CurrencyCode, source.Description, source.GeneratedInProgram);
        // MakeCollectiveIdEntry takes no save time, so it is carried over separately; zero stays
        // zero and becomes the current time in InsertEntry.
        e.SavedAt = source.SavedAt;
        if (!IsValidCollectiveId(e.Identifier))
            throw EKsefCollectiveIdError(QStringLiteral("Nieprawidłowy identyfikator zbiorczy KSeF \"") + source.Identifier.trimmed() +
                                         QStringLiteral("\" - nie zapisano faktur identyfikatora."));
        if (e.KsefNumber.isEmpty())
            throw EKsefCollectiveIdError(Format(QStringLiteral("Brak numeru KSeF faktury identyfikatora zbiorczego %s."), e.Identifier));
        entries.append(e);
    }
    int inserted = 0;
    if (entries.isEmpty())
        return 0;
    // One transaction for the whole set, because InvoicesOf takes the stored rows as the full list
    // of an identifier's invoices and half a set would mislead it. An entry repeated in the list
    // is found by EntryExists after its first insert and is not counted again.
    RunInTransaction(*FConnection, [&] {
        for (const TKsefCollectiveIdEntry& e : entries)
            if (!EntryExists(e)) {
                InsertEntry(e);
                ++inserted;
            }
    });
    return inserted;
}

// Looks for the same three columns as the table's unique key. The entry must already be
// normalised, as Save does, since the values are passed to the query unchanged.
bool TKsefCollectiveIdRepository::EntryExists(const TKsefCollectiveIdEntry& AEntry)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM ksef_identyfikator_zbiorczy WHERE id_firma = :firma AND "
                                            "identyfikator = :identyfikator AND numer_ksef = :numer"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ParamByName(QStringLiteral("identyfikator")).SetAsString(AEntry.Identifier);
    q.ParamByName(QStringLiteral("numer")).SetAsString(AEntry.KsefNumber);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

void TKsefCollectiveIdRepository::InsertEntry(const TKsefCollectiveIdEntry& AEntry)
{
    TDbQuery q(*FConnection,
               QStringLiteral("INSERT INTO ksef_identyfikator_zbiorczy (id_firma, identyfikator, numer_ksef, kwota, waluta, opis, "
                              "wygenerowany_w_programie, data_zapisu) VALUES (:firma, :identyfikator, :numer, :kwota, :waluta, :opis, "
                              ":wygenerowany, :data)"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ParamByName(QStringLiteral("identyfikator")).SetAsString(AEntry.Identifier);
    q.ParamByName(QStringLiteral("numer")).SetAsString(AEntry.KsefNumber);
    // NULL in the amount is the only mark of a missing payment; Entries turns it back into
    // HasPayment = false. A payment of zero is written as 0.00 and stays a payment.
    if (AEntry.HasPayment) {
        q.ParamByName(QStringLiteral("kwota")).SetAsCurrency(AEntry.Amount.Round(2));
        q.ParamByName(QStringLiteral("waluta")).SetAsString(EntryCurrency(AEntry));
    } else {
        q.ParamByName(QStringLiteral("kwota")).SetNull(TFieldType::Currency);
        q.ParamByName(QStringLiteral("waluta")).SetNull(TFieldType::WideString);
    }
    const QString description = AEntry.Description.left(512);
    if (description.isEmpty())
        q.ParamByName(QStringLiteral("opis")).SetNull(TFieldType::WideString);
    else
        q.ParamByName(QStringLiteral("opis")).SetAsString(description);
    q.ParamByName(QStringLiteral("wygenerowany")).SetAsSmallInt(AEntry.GeneratedInProgram ? 1 : 0);
    // A zero time means that the caller gave none.
    q.ParamByName(QStringLiteral("data")).SetAsDateTime(AEntry.SavedAt != 0 ? AEntry.SavedAt : Now());
    q.ExecSQL();
}

// Gives the company's rows for the identifier in the order they were saved. An invalid identifier
// yields an empty list without a query, so callers cannot tell it from an unknown one.
TKsefCollectiveIdEntries TKsefCollectiveIdRepository::Entries(const QString& AIdentifier)
{
    TKsefCollectiveIdEntries list;
    if (!IsValidCollectiveId(AIdentifier))
        return list;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, identyfikator, numer_ksef, kwota, waluta, opis, wygenerowany_w_programie, data_zapisu "
                                            "FROM ksef_identyfikator_zbiorczy WHERE id_firma = :firma AND identyfikator = :identyfikator "
                                            "ORDER BY id"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ParamByName(QStringLiteral("identyfikator")).SetAsString(NormalizeCollectiveId(AIdentifier));
    q.Open();
    while (!q.Eof()) {
        TKsefCollectiveIdEntry e;
        e.Id = q.Fields(0).AsInteger();
        e.Identifier = q.Fields(1).AsString();
        e.KsefNumber = q.Fields(2).AsString();
        // Has to be read before the amount, as it decides whether there is an amount to read.
        e.HasPayment = !q.Fields(3).IsNull();
        if (e.HasPayment)
            e.Amount = q.Fields(3).AsCurrency().Round(2);
        e.CurrencyCode = q.Fields(4).AsString();
        e.Description = q.Fields(5).AsString();
        e.GeneratedInProgram = q.Fields(6).AsInteger() == 1;
        e.SavedAt = q.Fields(7).IsNull() ? 0 : q.Fields(7).AsDateTime();
        list.append(e);
        q.Next();
    }
    return list;
}

QStringList TKsefCollectiveIdRepository::InvoicesOf(const QString& AIdentifier)
{
    QStringList numbers;
    for (const TKsefCollectiveIdEntry& e : Entries(AIdentifier))
        numbers.append(e.KsefNumber.toUpper());
    return numbers;
}

// Tells whether transfers in this database can carry an identifier at all. Both the table and its
// column may be absent, and the queries that mention the column would then fail, so IsUsed and
// UnusedIdentifiers ask here first.
bool TKsefCollectiveIdRepository::HasTransferColumn()
{
    if (!TableExists(*FConnection, QStringLiteral("przelew")))
        return false;
    // SQLite has no INFORMATION_SCHEMA, so the column names come from its own table function;
    // either way the first field is the name.
    const QString sql = IsSQLite(*FConnection)
                            ? QStringLiteral("SELECT name FROM pragma_table_info('przelew')")
                            : QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'przelew'");
    TDbQuery q(*FConnection, sql);
    q.Open();
    while (!q.Eof()) {
        if (q.Fields(0).AsString().compare(QStringLiteral("identyfikator_zbiorczy"), Qt::CaseInsensitive) == 0)
            return true;
        q.Next();
    }
    return false;
}

// Transfers are searched without a company condition, so a transfer of any company in the database
// makes the identifier used. Without the column no transfer can name it and the answer is False.
bool TKsefCollectiveIdRepository::IsUsed(const QString& AIdentifier)
{
    if (!IsValidCollectiveId(AIdentifier) || !HasTransferColumn())
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM przelew WHERE identyfikator_zbiorczy = :identyfikator"));
    q.ParamByName(QStringLiteral("identyfikator")).SetAsString(NormalizeCollectiveId(AIdentifier));
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Lists identifiers generated in the program that no transfer carries, newest first; with a number
// given, only those covering that invoice. Newest goes by the highest row id: with rows 5 and 6
// for one identifier and 7 and 8 for another, the second comes first. Identifiers learnt by asking
// KSeF are left out, since they may belong to someone else's payment.
QStringList TKsefCollectiveIdRepository::UnusedIdentifiers(const QString& AKsefNumber)
{
    QString sql = QStringLiteral("SELECT identyfikator, MAX(id) AS ostatni FROM ksef_identyfikator_zbiorczy WHERE id_firma = :firma AND "
                                 "wygenerowany_w_programie = 1");
    const QString number = CidTrimmedUpper(AKsefNumber);
    if (!number.isEmpty())
        sql += QStringLiteral(" AND numer_ksef = :numer");
    // The inner IS NOT NULL is essential: in SQL, NOT IN against a list holding a NULL is never
    // true, so a single transfer without an identifier would empty the result.
    if (HasTransferColumn())
        sql += QStringLiteral(" AND identyfikator NOT IN (SELECT identyfikator_zbiorczy FROM przelew WHERE identyfikator_zbiorczy IS NOT NULL)");
    sql += QStringLiteral(" GROUP BY identyfikator ORDER BY ostatni DESC");
    TDbQuery q(*FConnection, sql);
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    // The parameter exists only when the condition was added above, so both tests must stay the
    // same.
    if (!number.isEmpty())
        q.ParamByName(QStringLiteral("numer")).SetAsString(number);
    q.Open();
    QStringList ids;
    while (!q.Eof()) {
        ids.append(q.Fields(0).AsString());
        q.Next();
    }
    return ids;
}

// Finds an unused identifier whose invoices and payments are exactly those given, in any order;
// the descriptions are not compared. Returns an empty text when none fits.
QString TKsefCollectiveIdRepository::FindUnused(const TKsefCollectiveIdEntries& AInvoices)
{
    if (AInvoices.size() < 2)
        return {};
    QStringList wanted;
    for (const TKsefCollectiveIdEntry& e : AInvoices) {
        const QString number = CidTrimmedUpper(e.KsefNumber);
        // A missing or repeated number rules out a match. Distinct numbers are also what makes the
        // size comparison below sound.
        if (number.isEmpty() || wanted.contains(number))
            return {};
        wanted.append(number);
    }
    // A fitting identifier must cover every wanted invoice, so searching by the first one misses
    // none.
    for (const QString& candidate : UnusedIdentifiers(wanted.first())) {
        const TKsefCollectiveIdEntries stored = Entries(candidate);
        // Equal sizes, distinct numbers on both sides and every wanted number found together mean
        // equal sets. For wanted A and B, a stored A, B, C is dropped here by 3 against 2, and a
        // stored A, C fails below on B.
        if (stored.size() != AInvoices.size())
            continue;
        bool all = true;
        for (int i = 0; i < AInvoices.size() && all; ++i) {
            const auto it = std::find_if(stored.cbegin(), stored.cend(),
                                         [&](const TKsefCollectiveIdEntry& s) { return CidTrimmedUpper(s.KsefNumber) == wanted[i]; });
            // The payment must match too: the same two invoices with 100.00 stored and 80.00
            // wanted need another identifier.
            all = it != stored.cend() && SamePayment(*it, AInvoices[i]);
        }
        if (all)
            return NormalizeCollectiveId(candidate);
    }
    return {};
}

// ---- service ----

TKsefCollectiveIdService::TKsefCollectiveIdService(TServiceSource AKsefService, TDbConnection* AConnection, int ACompanyId,
                                                   IKsefTransportPtr ATransport)
    : FKsefService(std::move(AKsefService)), FCompanyId(ACompanyId), FTransport(std::move(ATransport))
{
    // Tests the member, because the parameter has already been moved from.
    if (!FKsefService)
        throw EArgumentNilException(QStringLiteral("Identyfikatory zbiorcze KSeF wymagają usługi KSeF programu."));
    // The repository's constructor raises when the connection, its provider or the company id is
    // unsuitable, so a service cannot exist without a usable one.
    FRepository = std::make_unique<TKsefCollectiveIdRepository>(AConnection, ACompanyId);
}

// Checks only the form, after trimming and upper-casing; the last two characters are not verified
// as a checksum.
bool TKsefCollectiveIdService::IsValidKsefNumber(const QString& AValue)
{
    static const QRegularExpression pattern(QStringLiteral("^") + QLatin1String(kCidKsefNumberCore) + QStringLiteral("$"));
    const QString value = CidTrimmedUpper(AValue);
    return (value.size() == 35 || value.size() == 36) && pattern.match(value).hasMatch();
}

// Picks the invoice numbers out of a KSeF error text, in order of appearance and without repeats.
// The look-around refuses a number that is glued to further letters or digits.
QStringList TKsefCollectiveIdService::KsefNumbersIn(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("(?<![0-9A-Z])") + QLatin1String(kCidKsefNumberCore) +
                                            QStringLiteral("(?![0-9A-Z])"));
    QStringList numbers;
    auto it = pattern.globalMatch(AText.toUpper());
    while (it.hasNext()) {
        const QString number = it.next().captured(0);
        if (!numbers.contains(number))
            numbers.append(number);
    }
    return numbers;
}

// Turns the caller's list into the records KSeF takes, in the same order, or raises at the first
// invoice that breaks a rule. AMaxInvoices of 0 means that the upper limit is not checked, which
// Generate uses before it knows the limit.
TKsefCollectiveIdInvoices TKsefCollectiveIdService::Prepare(const TKsefCollectiveInvoices& AInvoices, int AMaxInvoices)
{
    if (AInvoices.size() < 2)
        throw EKsefCollectiveIdError(Format(QStringLiteral("Identyfikator zbiorczy obejmuje co najmniej %d faktury - za jedną fakturę podaj "
                                                           "w tytule przelewu jej numer KSeF."),
                                            2));
    if (AMaxInvoices > 0 && AInvoices.size() > AMaxInvoices)
        throw EKsefCollectiveIdError(Format(QStringLiteral("Identyfikator zbiorczy może obejmować najwyżej %d faktur (wybrano %d) - podziel "
                                                           "zapłatę na kilka przelewów."),
                                            AMaxInvoices, static_cast<int>(AInvoices.size())));
    static const QRegularExpression currencyPattern(QStringLiteral("^[A-Z]{3}$"));
    TKsefCollectiveIdInvoices records;
    QSet<QString> seen;
    for (int i = 0; i < AInvoices.size(); ++i) {
        const TKsefCollectiveInvoice& invoice = AInvoices[i];
        const QString number = CidTrimmedUpper(invoice.KsefNumber);
        if (number.isEmpty())
            throw EKsefCollectiveIdError(Format(QStringLiteral("Faktura nr %d na liście nie ma numeru KSeF - identyfikator zbiorczy obejmuje "
                                                               "tylko faktury z numerem KSeF."),
                                                i + 1));
        if (!IsValidKsefNumber(number))
            throw EKsefCollectiveIdError(Format(QStringLiteral("Nieprawidłowy numer KSeF faktury: „%s” (wzór: NIP-RRRRMMDD-12 znaków "
                                                               "szesnastkowych-2 znaki, np. 5265877635-20261105-0100803C4E6A-6F)."),
                                                invoice.KsefNumber.trimmed()));
        // Compared after normalising, so the same number in lower case or with spaces around it is
        // still caught as a repeat.
        if (seen.contains(number))
            throw EKsefCollectiveIdError(
                Format(QStringLiteral("Faktura %s jest na liście więcej niż raz - każdą fakturę podaj raz."), number));
        seen.insert(number);
        if (invoice.Amount < Currency())
            throw EKsefCollectiveIdError(Format(QStringLiteral("Kwota płatności za fakturę %s nie może być ujemna."), number));
        const QString currency = CidTrimmedUpper(invoice.CurrencyCode);
        // The currency matters only with an amount: with zero a wrong code is ignored, and an
        // empty one is accepted because PLN is put in below.
        if (!invoice.Amount.IsZero() && !currency.isEmpty() && !currencyPattern.match(currency).hasMatch())
            throw EKsefCollectiveIdError(Format(QStringLiteral("Nieprawidłowy kod waluty „%s” płatności za fakturę %s (3 litery, np. PLN)."),
                                                invoice.CurrencyCode.trimmed(), number));
        // A zero amount means no payment is stated. So 0 with "EUR" becomes a record without
        // amount and currency, and 150.00 with an empty code becomes 150.00 PLN.
        const bool payment = !invoice.Amount.IsZero();
        records.append(TKsefCollectiveIdInvoice::Create(number, payment, payment ? invoice.Amount : Currency(),
                                                        payment ? (currency.isEmpty() ? QStringLiteral("PLN") : currency) : QString(),
                                                        invoice.Description.trimmed().left(512)));
    }
    return records;
}

// Gives the user's text for an error KSeF returned, or nullptr when there is none, which tells
// RaiseTranslated to pass the original on.
std::unique_ptr<EKsefCollectiveIdError> TKsefCollectiveIdService::TranslateError(const EKsefError& AError)
{
    // Tested before the HTTP status, so that these errors keep their own type for the callers that
    // handle them, even if one carries status 403.
    if (dynamic_cast<const EKsefConnectionError*>(&AError) || dynamic_cast<const EKsefRateLimit*>(&AError) ||
        dynamic_cast<const EKsefAuthError*>(&AError))
        return nullptr;
    const auto make = [](const QString& AText) { return std::make_unique<EKsefCollectiveIdError>(AText); };
    if (AError.HttpStatus() == 403)
        return make(QStringLiteral("Brak uprawnienia w KSeF do identyfikatorów zbiorczych - token KSeF (albo certyfikat) firmy musi mieć "
                                   "jedno z uprawnień: przeglądanie faktur (InvoiceRead), wystawianie faktur (InvoiceWrite) albo zarządzanie "
                                   "identyfikatorami zbiorczymi (CollectiveIdentifierManage). Nadaj uprawnienie w Aplikacji Podatnika KSeF "
                                   "i wpisz nowy token w ustawieniach KSeF. Szczegóły: ") +
                    AError.Message());
    if (AError.HttpStatus() != 400)
        return nullptr;
    // The space between the two texts keeps a number ending the details from running into the
    // message, where the look-around in KsefNumbersIn would reject both.
    const QStringList found = KsefNumbersIn(AError.Details() + QLatin1Char(' ') + AError.Message());
    const QString numbers = found.join(QStringLiteral(", "));
    switch (AError.Code()) {
    case 21405:
        return make(QStringLiteral("KSeF odrzucił dane identyfikatora zbiorczego: ") +
                    (AError.Details().isEmpty() ? AError.Message() : AError.Details()));
    case 71001:
        // KSeF's answer may name no invoice; the general text then stands in for a sentence with
        // an empty list. The same choice is made for the codes below.
        if (found.isEmpty())
            return make(QStringLiteral("Co najmniej jedna faktura nie istnieje w KSeF - sprawdź numery KSeF faktur."));
        return make(found.size() == 1 ? Format(QStringLiteral("Faktura %s nie istnieje w KSeF - sprawdź jej numer KSeF."), numbers)
                                      : Format(QStringLiteral("Faktury %s nie istnieją w KSeF - sprawdź ich numery KSeF."), numbers));
    case 71002:
        if (found.isEmpty())
            return make(Format(QStringLiteral("Co najmniej jedna faktura jest już w największej dopuszczalnej liczbie identyfikatorów "
                                              "zbiorczych (%d) - zapłać za nią osobnym przelewem z numerem KSeF w tytule."),
                               kCidMaxInvoicesPerInvoice));
        return make(found.size() == 1
                        ? Format(QStringLiteral("Faktura %s jest już w największej dopuszczalnej liczbie identyfikatorów zbiorczych (%d) - "
                                                "zapłać za nią osobnym przelewem z numerem KSeF w tytule."),
                                 numbers, kCidMaxInvoicesPerInvoice)
                        : Format(QStringLiteral("Faktury %s są już w największej dopuszczalnej liczbie identyfikatorów zbiorczych (%d) - "
                                                "zapłać za nie osobnymi przelewami z numerem KSeF w tytule."),
                                 numbers, kCidMaxInvoicesPerInvoice));
    case 71004: {
        QString text = QStringLiteral("Faktury mają różnych sprzedawców - identyfikator zbiorczy obejmuje faktury jednego sprzedawcy.");
        if (found.size() == 1)
            text += QStringLiteral(" Inny sprzedawca: faktura ") + numbers + QLatin1Char('.');
        else if (found.size() > 1)
            text += QStringLiteral(" Inny sprzedawca: faktury ") + numbers + QLatin1Char('.');
        return make(text);
    }
    case 71005:
        if (found.isEmpty())
            return make(QStringLiteral("Numer KSeF faktury powtarza się na liście - każdą fakturę podaj raz."));
        return make(Format(QStringLiteral("Faktura %s jest na liście więcej niż raz - każdą fakturę podaj raz."), numbers));
    default:
        return nullptr;
    }
}

// Call it only from inside a catch block: the bare throw re-raises the exception being handled and
// ends the program when there is none. It does not return.
void TKsefCollectiveIdService::RaiseTranslated(const EKsefError& AError)
{
    if (std::unique_ptr<EKsefCollectiveIdError> translated = TranslateError(AError))
        throw EKsefCollectiveIdError(*translated);
    // Re-raises the original object with its real type; throwing AError would cut it down to
    // EKsefError.
    throw;
}

// The way to the repository for calls that touch the table. The flag is set only after
// CreateSchema succeeds, so a failed attempt raises and is repeated at the next call.
TKsefCollectiveIdRepository& TKsefCollectiveIdService::ReadyRepository()
{
    if (!FSchemaReady) {
        FRepository->CreateSchema();
        FSchemaReady = true;
    }
    return *FRepository;
}

// Looking for an identifier to reuse is only a saving, so a database failure is logged and
// answered like "none found", and Generate goes on to KSeF.
QString TKsefCollectiveIdService::ReuseUnused(const TKsefCollectiveIdInvoices& AInvoices)
{
    TKsefCollectiveIdEntries entries;
    // The identifier is left empty because FindUnused compares only numbers and payments.
    for (const TKsefCollectiveIdInvoice& invoice : AInvoices)
        entries.append(MakeCollectiveIdEntry(QString(), invoice.KsefNumber, invoice.HasPayment, invoice.Amount, invoice.CurrencyCode,
                                             invoice.Description, true));
    QString found;
    try {
        found = ReadyRepository().FindUnused(entries);
    } catch (const Exception& e) {
        LogWarningFmt(QStringLiteral("KSeF: nie sprawdzono niewykorzystanych identyfikatorów zbiorczych firmy %d: %s"), FCompanyId, e.Message());
        return {};
    }
    if (!found.isEmpty())
        LogInfoFmt(QStringLiteral("KSeF: ponownie użyto niewykorzystanego identyfikatora zbiorczego %s (%d faktur, bez przelewu) firmy %d - "
                                  "bez nowego identyfikatora w KSeF."),
                   found, static_cast<int>(AInvoices.size()), FCompanyId);
    return found;
}

// Keeps the rows when it can and does not let a database error out. By then KSeF has already given
// its answer, and raising would deprive the caller of it. Unsaved rows cost only a later question
// to KSeF and the chance of reuse.
void TKsefCollectiveIdService::SaveEntries(const TKsefCollectiveIdEntries& AEntries)
{
    // A user who may only look gets KSeF's answer without it being kept.
    if (AEntries.isEmpty() || !TKsefCollectiveIdRepository::MayStore())
        return;
    try {
        ReadyRepository().Save(AEntries);
    } catch (const Exception& e) {
        LogWarningFmt(QStringLiteral("KSeF: nie zapisano faktur identyfikatora zbiorczego %s firmy %d: %s"), AEntries.first().Identifier,
                      FCompanyId, e.Message());
    }
}

// Runs the work at once with a client and token for the company's environment. Errors from getting
// the connection data or the token leave untranslated, as they arise outside the work's own
// handlers.
void TKsefCollectiveIdService::WithKsef(const std::function<void(TKsefApiClient&, const QString&)>& AWork)
{
    TKsefService* service = FKsefService();
    if (!service)
        throw EKsefCollectiveIdError(QStringLiteral("Połączenie z KSeF jest niedostępne - sprawdź ustawienia KSeF firmy."));
    const TKsefConnectionInfo info = service->GetConnectionInfo(FCompanyId);
    const QString token = service->AccessToken(FCompanyId);
    // A transport given to the constructor gets its own client, which lives only until the work
    // returns, so AWork must not keep the reference. The token still comes from the KSeF service.
    if (FTransport) {
        const std::unique_ptr<TKsefApiClient> own = TKsefApiClient::ForEnvironment(info.Environment, FTransport);
        AWork(*own, token);
        return;
    }
    AWork(service->Authenticator(info.Environment).Api(), token);
}

// The limit is asked for once and then kept for the life of the service. A refusal by KSeF also
// fixes the default for good, while a lost connection leaves nothing kept.
int TKsefCollectiveIdService::MaxInvoices(TKsefApiClient& AApi, const QString& AToken)
{
    if (FMaxInvoices > 0)
        return FMaxInvoices;
    int limit = 0;
    try {
        limit = AApi.GetContextLimits(AToken).CollectiveIdMaxInvoices;
    } catch (const EKsefConnectionError&) {
        return DefaultMaxInvoices; // this call only: asked again next time
    } catch (const EKsefError& e) {
        LogWarningFmt(QStringLiteral("KSeF: nie odczytano limitu faktur identyfikatora zbiorczego - przyjęto %d (%s)."), DefaultMaxInvoices,
                      e.Message());
        limit = 0;
    }
    // Prepare demands at least two invoices, so a limit of 0 or 1 would forbid every list and is
    // replaced by the default; a limit of 50 is kept as it is.
    FMaxInvoices = limit < 2 ? DefaultMaxInvoices : limit;
    return FMaxInvoices;
}

QString TKsefCollectiveIdService::Generate(const TKsefCollectiveInvoices& AInvoices)
{
    TKsefCollectiveIdRepository::RequireStoreRight(); // before KSeF is asked for anything
    // Mistakes in the list are raised here, before the database or KSeF is used. The size limit
    // waits, because reading it needs a connection.
    const TKsefCollectiveIdInvoices first = Prepare(AInvoices, 0);
    const QString reused = ReuseUnused(first);
    if (!reused.isEmpty())
        return reused;
    QString identifier;
    TKsefCollectiveIdInvoices records;
    WithKsef([&](TKsefApiClient& AApi, const QString& AToken) {
        // Prepared again, now with the limit known. The records are kept outside the lambda
        // because the rows to save are built from them.
        records = Prepare(AInvoices, MaxInvoices(AApi, AToken));
        // Covers only the generating call, since MaxInvoices deals with its own KSeF errors.
        try {
            identifier = NormalizeCollectiveId(AApi.GenerateCollectiveId(AToken, records));
        } catch (const EKsefError& e) {
            RaiseTranslated(e);
        }
    });
    // Checked before saving: Save would refuse a malformed identifier, but SaveEntries would
    // merely log that and the caller would receive it.
    if (!IsValidCollectiveId(identifier))
        throw EKsefCollectiveIdError(
            Format(QStringLiteral("KSeF zwrócił nieprawidłowy identyfikator zbiorczy „%s” - spróbuj ponownie później."), identifier));
    TKsefCollectiveIdEntries entries;
    // Marked as generated in the program, which lets UnusedIdentifiers offer it again until a
    // transfer carries it.
    for (const TKsefCollectiveIdInvoice& r : records)
        entries.append(MakeCollectiveIdEntry(identifier, r.KsefNumber, r.HasPayment, r.Amount, r.CurrencyCode, r.Description, true));
    SaveEntries(entries);
    LogInfoFmt(QStringLiteral("KSeF: wygenerowano identyfikator zbiorczy %s (%d faktur) firmy %d."), identifier,
               static_cast<int>(records.size()), FCompanyId);
    return identifier;
}

// An invalid identifier and one KSeF does not know both give an empty list. Unlike in ReuseUnused,
// a database failure while reading the stored rows is raised.
QStringList TKsefCollectiveIdService::InvoicesOf(const QString& AIdentifier)
{
    if (!IsValidCollectiveId(AIdentifier))
        return {};
    const QString identifier = NormalizeCollectiveId(AIdentifier);
    const QStringList stored = ReadyRepository().InvoicesOf(identifier);
    // Stored rows are taken as complete and KSeF is not asked again. An empty result is not
    // remembered, so an unknown identifier is asked about each time.
    if (!stored.isEmpty())
        return stored;
    TKsefCollectiveIdInvoices answer;
    WithKsef([&](TKsefApiClient& AApi, const QString& AToken) {
        try {
            // The connection handler must stand before the general one, which would otherwise
            // catch that error too.
            answer = AApi.GetCollectiveIdInvoices(AToken, {identifier});
        } catch (const EKsefConnectionError&) {
            throw;
        } catch (const EKsefError& e) {
            // Leaves the lambda with the answer still empty, so the method returns an empty list
            // instead of raising.
            if (e.HttpStatus() == 404)
                return; // unknown to KSeF
            RaiseTranslated(e);
        }
    });
    QStringList numbers;
    TKsefCollectiveIdEntries entries;
    for (const TKsefCollectiveIdInvoice& invoice : answer) {
        const QString number = CidTrimmedUpper(invoice.KsefNumber);
        const QString own = NormalizeCollectiveId(invoice.CollectiveIdentifier);
        // A record without its own identifier is accepted, as only one was asked about; a record
        // naming another is skipped, and so are missing and repeated numbers.
        if (number.isEmpty() || !(own.isEmpty() || own == identifier) || numbers.contains(number))
            continue;
        numbers.append(number);
        // Not marked as generated in the program, so this identifier is not offered for reuse.
        entries.append(MakeCollectiveIdEntry(identifier, number, invoice.HasPayment, invoice.Amount, invoice.CurrencyCode,
                                             invoice.Description, false));
    }
    SaveEntries(entries);
    return numbers;
}
