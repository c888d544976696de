/*
 * Finds the purchase that a scanned KSeF number or QR code points to, and brings it in from KSeF
 * when the program does not have it. Find searches only the local data and returns a state;
 * FindOrDownload acts on it, either moving an inbox item with ImportFromInbox or calling Fetch and
 * then Apply. Fetch talks to the source and leaves the inbox and purchase repositories alone,
 * while Apply does the storing. TKsefServicePurchaseSource answers Fetch by querying a short range
 * of dates and picking the one invoice from the list.
 */
#include "ksef/inbox/uPurchaseKsefLookup.h"

#include "contractors/uContractor.h"
#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "invoices/model/uInvoice.h"
#include "ksef/uKsefCertificate.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

namespace {

using S = TPurchaseKsefLookupState;

QString LookupDate(TDateTime ADate)
{
    return DateToStr(ADate);
}

QString LookupEnvironment(const QString& ACode)
{
    return ACode.trimmed().toUpper();
}

// "NIP sprzedawcy %s, wystawiona %s" of a normalised key.
QString LookupLinkLabel(const TPurchaseKsefKey& AKey)
{
    return Format(QStringLiteral("NIP sprzedawcy %s, wystawiona %s"), AKey.SellerNip, LookupDate(AKey.IssueDate));
}

} // namespace

// ---- records ---------------------------------------------------------------------------------------------

TPurchaseKsefKey TPurchaseKsefKey::Make(const QString& AKsefNumber, const QString& ASellerNip, TDateTime AIssueDate, const QString& AInvoiceHash,
                                        const QString& AEnvironmentCode)
{
    // Keeps the values just as given; Find and Fetch normalise the key themselves before they use
    // it.
    return TPurchaseKsefKey{AKsefNumber, ASellerNip, AIssueDate, AInvoiceHash, AEnvironmentCode};
}

bool TPurchaseKsefKey::HasKsefNumber() const
{
    return !KsefNumber.trimmed().isEmpty();
}

// The issue date is not required: a key without it can still match by file hash, while the
// searches by date turn it down themselves.
bool TPurchaseKsefKey::HasLink() const
{
    return !KeepDigits(SellerNip).isEmpty() && !InvoiceHash.trimmed().isEmpty();
}

// A seller NIP without a hash, or a hash without a NIP, still counts as empty when there is no
// KSeF number.
bool TPurchaseKsefKey::IsEmpty() const
{
    return !HasKsefNumber() && !HasLink();
}

TPurchaseKsefKey TPurchaseKsefKey::Normalized() const
{
    // Brings the fields to the form the searches compare: "123-456-78-90" becomes "1234567890" and
    // the issue date loses its time. The hash is only trimmed; its letter case must stay, because
    // it is compared exactly.
    return TPurchaseKsefKey{KsefNumber.trimmed().toUpper(), KeepDigits(SellerNip), DateOf(IssueDate), InvoiceHash.trimmed(),
                            EnvironmentCode.trimmed().toUpper()};
}

TPurchaseKsefLookupResult TPurchaseKsefLookupResult::Make(TPurchaseKsefLookupState AState, const QString& AMessage, const QString& AKsefNumber,
                                                          int APurchaseId, int AInboxId)
{
    TPurchaseKsefLookupResult r;
    r.State = AState;
    r.Message = AMessage;
    r.KsefNumber = AKsefNumber;
    r.PurchaseId = APurchaseId;
    r.InboxId = AInboxId;
    return r;
}

QString KsefLookupErrorText(const std::exception& AError)
{
    if (const auto* limit = dynamic_cast<const EKsefRateLimit*>(&AError)) {
        const int seconds = limit->RetryAfter();
        // Seconds are rounded up to whole minutes so the user is not told to retry too early: 60
        // gives 1, 61 gives 2. Below one second no time is named.
        return QStringLiteral("Przekroczono limit zapytań do KSeF")
               + (seconds >= 1 ? Format(QStringLiteral(" - spróbuj ponownie za %d min."), (seconds + 59) / 60)
                               : QStringLiteral(" - spróbuj ponownie później."));
    }
    const auto* e = dynamic_cast<const Exception*>(&AError);
    return QStringLiteral("Nie pobrano faktury z KSeF: ") + (e ? e->Message() : QString::fromUtf8(AError.what()));
}

// ---- the look-up -----------------------------------------------------------------------------------------

TPurchaseKsefLookup::TPurchaseKsefLookup(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId), FInbox(std::make_unique<TKsefInboxRepository>(AConnection, ACompanyId)),
      FPurchases(std::make_unique<TPurchaseRepository>(AConnection, ACompanyId))
{
}

TPurchaseKsefLookup::~TPurchaseKsefLookup() = default;

void TPurchaseKsefLookup::EnsureSchema()
{
    // The schema is created once per object. The flag is set only after CreateSchema returns, so
    // if that throws, the next call tries again.
    if (FSchemaEnsured)
        return;
    FInbox->CreateSchema();
    FSchemaEnsured = true;
}

// AText must take three strings in this order: invoice number, supplier name, issue date. The
// result carries the KSeF number stored with the purchase, which may be empty.
TPurchaseKsefLookupResult TPurchaseKsefLookup::FoundInPurchases(int APurchaseId, const QString& AText)
{
    const TPurchaseInvoice p = FPurchases->Load(APurchaseId);
    return TPurchaseKsefLookupResult::Make(S::pksFound, Format(AText, p.Number, p.SupplierName, LookupDate(p.IssueDate)), p.KsefNumber, p.Id, 0);
}

// Goes from the surest match to the weakest: KSeF number, file hash, then supplier and date.
// Between the steps pksNotFound means "try the next one"; any other state, errors included, ends
// the search. When all steps fail, the answer is pksNeedsDownload, or an error if the QR code
// belongs to another environment.
TPurchaseKsefLookupResult TPurchaseKsefLookup::Find(const TPurchaseKsefKey& AKey, const QString& AEnvironmentCode)
{
    const TPurchaseKsefKey key = AKey.Normalized();
    if (key.IsEmpty())
        return TPurchaseKsefLookupResult::Make(S::pksNotFound, QStringLiteral("Na skanie nie odczytano numeru KSeF ani kodu QR faktury."));
    // Checked before the database is touched, so a misread number gives a clear error instead of a
    // vain search.
    if (key.HasKsefNumber() && !IsKsefNumberFormat(key.KsefNumber))
        return TPurchaseKsefLookupResult::Make(S::pksError, Format(QStringLiteral("Nieprawidłowy numer KSeF: „%s”."), key.KsefNumber));
    EnsureSchema();
    const QString asked = LookupEnvironment(AEnvironmentCode);
    // The caller's environment wins; the one from the key is used only when the caller names none.
    const QString environment = asked.isEmpty() ? key.EnvironmentCode : asked;

    if (key.HasKsefNumber()) {
        TCompany company;
        const QString nip = FInbox->Companies().FindById(FCompanyId, company) ? KeepDigits(company.Nip) : QString();
        // A KSeF number begins with the seller's NIP, so the company's own NIP in front marks a
        // sale. The empty test matters: every number starts with an empty string, so a company
        // without a NIP would have all its purchases refused.
        if (!nip.isEmpty() && key.KsefNumber.startsWith(nip))
            return TPurchaseKsefLookupResult::Make(
                S::pksError, Format(QStringLiteral("Numer KSeF %s ma NIP firmy - to faktura sprzedaży firmy, nie zakup."), key.KsefNumber),
                key.KsefNumber);
        const TPurchaseKsefLookupResult r = ByNumber(key.KsefNumber, environment);
        if (r.State != S::pksNotFound)
            return r;
    }
    if (key.HasLink()) {
        TPurchaseKsefLookupResult r = ByDigest(key);
        if (r.State == S::pksNotFound)
            r = BySupplierAndDate(key);
        if (r.State != S::pksNotFound)
            return r;
    }
    // Tested only after the local searches: an invoice already in the program can be shown
    // whatever environment its code names, and only a download is ruled out by the difference.
    if (!key.EnvironmentCode.isEmpty() && !asked.isEmpty() && key.EnvironmentCode != asked) {
        if (key.HasKsefNumber())
            return TPurchaseKsefLookupResult::Make(
                S::pksError,
                Format(QStringLiteral("Kod QR faktury %s pochodzi ze środowiska KSeF %s, a firma pracuje w środowisku %s - faktury nie można pobrać."),
                       key.KsefNumber, key.EnvironmentCode, environment),
                key.KsefNumber);
        return TPurchaseKsefLookupResult::Make(
            S::pksError, Format(QStringLiteral("Kod QR faktury (NIP sprzedawcy %s, wystawiona %s) pochodzi ze środowiska KSeF %s, a firma pracuje "
                                               "w środowisku %s - faktury nie można pobrać."),
                                key.SellerNip, LookupDate(key.IssueDate), key.EnvironmentCode, environment));
    }
    // FindOrDownload chooses how to fetch by whether the result has a KSeF number, so it is set
    // here and left empty in the QR-only answer below.
    if (key.HasKsefNumber())
        return TPurchaseKsefLookupResult::Make(
            S::pksNeedsDownload, Format(QStringLiteral("Faktury %s nie ma w programie - można ją pobrać z KSeF."), key.KsefNumber), key.KsefNumber);
    return TPurchaseKsefLookupResult::Make(S::pksNeedsDownload,
                                           Format(QStringLiteral("Faktury z kodu QR (NIP sprzedawcy %s, wystawiona %s) nie ma w programie - można ją "
                                                                 "wyszukać i pobrać z KSeF."),
                                                  key.SellerNip, LookupDate(key.IssueDate)));
}

// Looks in the purchases first, whatever the environment, then in the inbox of the given
// environment. An inbox item is then sorted by kind, state, file and structure, and the order of
// these tests decides which answer the user gets.
TPurchaseKsefLookupResult TPurchaseKsefLookup::ByNumber(const QString& ANumber, const QString& AEnvironmentCode)
{
    TPurchaseInvoice purchase;
    if (FPurchases->FindByKsefNumber(ANumber, purchase))
        return FoundInPurchases(purchase.Id, QStringLiteral("Faktura zakupu %s (%s, wystawiona %s) jest w programie."));
    TKsefInboxItem item;
    if (!FInbox->FindByKsefNumber(ANumber, AEnvironmentCode, item))
        return TPurchaseKsefLookupResult::Make(S::pksNotFound, Format(QStringLiteral("Faktury %s nie ma w programie."), ANumber), ANumber);
    // Ties the answer to the inbox item and sets no purchase. AText must take one string, the KSeF
    // number.
    const auto result = [&](S AState, const QString& AText) {
        return TPurchaseKsefLookupResult::Make(AState, Format(AText, ANumber), ANumber, 0, item.Id);
    };
    if (!IsPurchaseInboxKind(item.Kind))
        return result(S::pksError, QStringLiteral("Faktura %s to faktura sprzedaży firmy, nie zakup."));
    // The imported state alone is not enough, as the purchase may no longer exist. In that case
    // the tests below go on, and an item with a file is offered for transfer again.
    if (item.State == TKsefInboxState::kbsImported && item.PurchaseId > 0 && FPurchases->FindById(item.PurchaseId, purchase)) {
        TPurchaseKsefLookupResult r =
            FoundInPurchases(item.PurchaseId, QStringLiteral("Faktura zakupu %s (%s, wystawiona %s) jest w programie (z listy faktur z KSeF)."));
        // No purchase was found under this number above, so the one stored with it is empty or
        // different; the number asked for is returned instead.
        r.KsefNumber = ANumber;
        return r;
    }
    // Comes before the test for skipped items, so a skipped item whose file is present is still
    // offered for transfer.
    if (item.HasXml)
        return result(S::pksInInbox, QStringLiteral("Faktura %s jest pobrana z KSeF (okno „Faktury z KSeF”), ale nie ma jej w zakupach - można "
                                                    "ją przenieść do zakupów."));
    // There is no file from here on. An FA invoice can be downloaded unless the user skipped it;
    // an invoice of another structure can't be read by the program, so downloading it would not
    // help.
    if (item.Metadata.IsFaInvoice())
        return item.State == TKsefInboxState::kbsSkipped
                   ? result(S::pksError, QStringLiteral("Faktura %s została pominięta w oknie „Faktury z KSeF” - wpisz ją ręcznie albo pobierz "
                                                        "w tym oknie."))
                   : result(S::pksNeedsDownload, QStringLiteral("Faktura %s jest na liście faktur z KSeF bez pobranego pliku - można ją pobrać z "
                                                                "KSeF."));
    return TPurchaseKsefLookupResult::Make(
        S::pksError,
        Format(QStringLiteral("Faktura %s ma strukturę %s, której program nie odczytuje - wpisz ją ręcznie."), ANumber, item.Metadata.FormSystemCode),
        ANumber, 0, item.Id);
}

TPurchaseKsefLookupResult TPurchaseKsefLookup::ByDigest(const TPurchaseKsefKey& AKey)
{
    // The table of purchase files may not exist in this database; the search then goes straight to
    // the inbox.
    if (TableExists(*FConnection, QStringLiteral("faktura_zakupu_plik"))) {
        // The company is part of the condition because the hash alone could match another
        // company's purchase. If several purchases hold the same file, the newest id is taken.
        TDbQuery q(*FConnection, QStringLiteral("SELECT z.id FROM faktura_zakupu z JOIN faktura_zakupu_plik p ON p.id_faktura_zakupu = z.id "
                                                "WHERE z.id_firma = :firma AND p.skrot_pliku = :skrot ORDER BY z.id DESC"));
        q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
        q.ParamByName(QStringLiteral("skrot")).SetAsString(AKey.InvoiceHash);
        q.Open();
        if (!q.Eof())
            return FoundInPurchases(q.Fields(0).AsInteger(), QStringLiteral("Faktura zakupu %s (%s, wystawiona %s) jest w programie - znaleziona po "
                                                                            "kodzie QR (skrót pliku faktury)."));
    }
    TKsefInboxItem item;
    // The hit is passed on by its KSeF number and its own environment, so kind, state and file are
    // judged by the same rules as in a search by number.
    if (FInbox->FindByHash(AKey.InvoiceHash, AKey.EnvironmentCode, item))
        return ByNumber(item.Metadata.KsefNumber, item.EnvironmentCode);
    // The text is empty because Find does not show this result; it goes on to the next step or
    // builds its own message.
    return TPurchaseKsefLookupResult::Make(S::pksNotFound, QString());
}

TPurchaseKsefLookupResult TPurchaseKsefLookup::BySupplierAndDate(const TPurchaseKsefKey& AKey)
{
    // Without a date nothing narrows the list, and one purchase from the supplier would prove
    // nothing.
    if (AKey.IssueDate <= 0)
        return TPurchaseKsefLookupResult::Make(S::pksNotFound, QString());
    TPurchaseListFilter filter;
    filter.DateFrom = AKey.IssueDate;
    filter.DateTo = AKey.IssueDate;
    // No text filter: a NIP stored with separators would not contain the key's digits; the day's purchases
    // are few and each is compared by the digits of its NIP.
    filter.IncludeRejected = true;
    // Only a single match is accepted. Two purchases from the same supplier on the same day give a
    // count of 2 and pksNotFound, since nothing here tells them apart. The id in found is
    // overwritten by each match, so it has meaning only when the count is 1.
    int count = 0;
    int found = 0;
    for (const TPurchaseInvoice& p : FPurchases->List(filter))
        if (KeepDigits(p.SupplierTaxId) == AKey.SellerNip && DateOf(p.IssueDate) == AKey.IssueDate) {
            ++count;
            found = p.Id;
        }
    if (count != 1)
        return TPurchaseKsefLookupResult::Make(S::pksNotFound, QString());
    TPurchaseKsefLookupResult r = FoundInPurchases(found, QStringLiteral("Faktura zakupu %s (%s, wystawiona %s) - jedyna faktura tego dostawcy z datą "
                                                                         "z kodu QR; sprawdź, czy to ta faktura (bez numeru KSeF i pliku z KSeF nie "
                                                                         "da się tego potwierdzić)."));
    // Supplier and date do not prove it is the same invoice, so the caller is told to have the
    // user confirm it.
    r.Probable = true;
    return r;
}

TPurchaseKsefLookupResult TPurchaseKsefLookup::ImportFromInbox(int AInboxId, const QString& AUser)
{
    EnsureSchema();
    QStringList corrections;
    const TKsefInboxItem item = FInbox->ImportItem(AInboxId, AUser, corrections);
    const QString number = item.Metadata.KsefNumber;
    // Both conditions are needed: the imported state without a purchase id would give the caller
    // nothing to open, so it is reported as an error with the item's message.
    if (item.State == TKsefInboxState::kbsImported && item.PurchaseId > 0) {
        QString text = item.Message.isEmpty()
                           ? Format(QStringLiteral("Faktura %s przeniesiona z listy faktur z KSeF do zakupów („do sprawdzenia”)."), number)
                           : Format(QStringLiteral("Faktura %s: %s"), number, item.Message);
        if (!corrections.isEmpty())
            text += u' ' + corrections.join(u' ');
        return TPurchaseKsefLookupResult::Make(S::pksImported, text, number, item.PurchaseId, item.Id);
    }
    return TPurchaseKsefLookupResult::Make(S::pksError, Format(QStringLiteral("Faktury %s nie przeniesiono do zakupów: %s"), number, item.Message),
                                           number, 0, item.Id);
}

TPurchaseKsefFetch TPurchaseKsefLookup::Fetch(const QString& AKsefNumber, IPurchaseKsefSource* ASource, const TKsefFetchProgress& AProgress)
{
    // The key has no seller, date or hash, so HasLink is false and the search goes by number.
    return Fetch(TPurchaseKsefKey::Make(AKsefNumber, QString(), 0, QString(), QString()), ASource, AProgress);
}

// Reports its outcome in the returned record, and errors during login, search or download become
// its Message. There are three outcomes: NotInKsef with a message, Found with no message, or a
// message that tells of a failure. Nothing is stored until Apply gets the record.
TPurchaseKsefFetch TPurchaseKsefLookup::Fetch(const TPurchaseKsefKey& AKey, IPurchaseKsefSource* ASource, const TKsefFetchProgress& AProgress)
{
    const TPurchaseKsefKey key = AKey.Normalized();
    TPurchaseKsefFetch F;
    F.KsefNumber = key.KsefNumber;
    const auto report = [&](const QString& AText) {
        if (AProgress)
            AProgress(AText, 0, 0);
    };
    if (!ASource) {
        F.Message = QStringLiteral("Połączenie z KSeF jest niedostępne - sprawdź ustawienia KSeF firmy.");
        return F;
    }
    // The number is preferred when the key has both, as it names one invoice without a search by
    // hash.
    const bool byLink = !key.HasKsefNumber() && key.HasLink();
    const QString label = LookupLinkLabel(key);
    // Null when the source can't search by QR data. That matters only for a key without a number;
    // with a number the search goes on.
    auto* linkSource = dynamic_cast<IPurchaseKsefLinkSource*>(ASource);
    if (byLink && !linkSource) {
        F.Message = Format(QStringLiteral("Faktury z kodu QR (%s) nie można wyszukać w KSeF bez numeru KSeF - pobierz faktury w oknie „Faktury z KSeF” "
                                         "albo wpisz fakturę ręcznie."),
                           label);
        return F;
    }
    try {
        // Logging in is an optional ability of the source. An empty step means there is nothing to
        // do now, so Login is not called.
        if (auto* login = dynamic_cast<IKsefInvoiceSourceLogin*>(ASource)) {
            const QString step = login->LoginStep();
            if (!step.isEmpty()) {
                report(step);
                login->Login();
            }
        }
        TKsefInvoiceMetadata metadata;
        if (byLink) {
            report(Format(QStringLiteral("Wyszukiwanie faktury z kodu QR w KSeF (%s)..."), label));
            if (!linkSource->FindPurchaseByLink(key.SellerNip, key.IssueDate, key.InvoiceHash, metadata)) {
                F.NotInKsef = true;
                F.Message = Format(QStringLiteral("W KSeF nie ma faktury zakupu firmy z kodu QR (%s; firma jako nabywca) - sprawdź kod QR na skanie."),
                                   label);
                return F;
            }
            // Guards against storing a different invoice than the scanned one. A reply without a
            // hash passes, as there is nothing to compare. The exception is caught below and
            // becomes the Message.
            if (!metadata.InvoiceHash.isEmpty() && metadata.InvoiceHash != key.InvoiceHash)
                throw EPurchaseKsefLookupError(QStringLiteral("KSeF zwrócił fakturę o innym skrócie pliku niż w kodzie QR."));
            // The QR code gave no KSeF number, so it is taken from the reply; Apply needs it to
            // find the stored item and purchase.
            F.KsefNumber = metadata.KsefNumber.trimmed().toUpper();
            if (F.KsefNumber.isEmpty())
                throw EPurchaseKsefLookupError(QStringLiteral("KSeF nie podał numeru KSeF faktury z kodu QR."));
        } else {
            report(Format(QStringLiteral("Wyszukiwanie faktury %s w KSeF..."), key.KsefNumber));
            if (!ASource->FindPurchase(key.KsefNumber, metadata)) {
                F.NotInKsef = true;
                F.Message = Format(QStringLiteral("W KSeF nie ma faktury zakupu firmy o numerze %s (firma jako nabywca) - sprawdź numer na skanie."),
                                   key.KsefNumber);
                return F;
            }
        }
        // Set before the download, so Found may be true while Message holds a download error;
        // Apply therefore tests both.
        F.Found = true;
        F.Metadata = metadata;
        // For other structures the metadata is returned without a file, which lets Apply record
        // the invoice in the inbox sync and report why it is not among the purchases.
        if (metadata.IsFaInvoice()) {
            report(Format(QStringLiteral("Pobieranie pliku faktury %s..."), metadata.InvoiceNumber));
            F.Data = ASource->Download(metadata);
        }
    } catch (const std::exception& e) {
        F.Data.clear();
        F.Message = KsefLookupErrorText(e);
    }
    return F;
}

TPurchaseKsefLookupResult TPurchaseKsefLookup::Apply(const TPurchaseKsefFetch& AFetch, const QString& AEnvironmentCode, const QString& AUser)
{
    const QString number = AFetch.KsefNumber.trimmed().toUpper();
    if (AFetch.NotInKsef)
        return TPurchaseKsefLookupResult::Make(S::pksNotInKsef, AFetch.Message, number);
    // Found alone does not mean success: a failed download leaves it true together with a message.
    if (!AFetch.Found || !AFetch.Message.isEmpty()) {
        QString text = AFetch.Message;
        if (text.isEmpty())
            text = number.isEmpty() ? QStringLiteral("Nie pobrano faktury z KSeF.") : Format(QStringLiteral("Nie pobrano faktury %s z KSeF."), number);
        return TPurchaseKsefLookupResult::Make(S::pksError, text, number);
    }
    EnsureSchema();
    const QString environment = LookupEnvironment(AEnvironmentCode);
    // Presents the single invoice as a small inbox sync, with one entry in the purchase slot and
    // at most one file, so that ApplySync stores it in the same way as a full sync.
    TKsefSyncPlan plan;
    plan.EnvironmentCode = environment;
    plan.MaxDownloads = 1;
    TKsefSyncFetch fetch;
    fetch.Found[KsefKindIndex(TKsefInboxKind::kikPurchase)] = {AFetch.Metadata};
    if (!AFetch.Data.isEmpty())
        fetch.Files = {TKsefFetchedFile{AFetch.Metadata.KsefNumber, AFetch.Data}};
    const TKsefSyncResult sync = FInbox->ApplySync(plan, fetch, AUser);

    TKsefInboxItem item;
    // The answer is not tested: if the item is not found it keeps its defaults, and the texts
    // below fall back to their standard wording or the sync summary.
    FInbox->FindByKsefNumber(number, environment, item);
    TPurchaseInvoice purchase;
    // Success is judged by reading the purchase back, not by the sync result, so pksImported is
    // returned only with a purchase that is really there.
    if (FPurchases->FindByKsefNumber(number, purchase)) {
        QString text = item.Message.isEmpty()
                           ? Format(QStringLiteral("Faktura %s (%s) pobrana z KSeF i zapisana w zakupach („do sprawdzenia”)."), purchase.Number,
                                    purchase.SupplierName)
                           : Format(QStringLiteral("Faktura %s (%s): %s"), purchase.Number, number, item.Message);
        if (!sync.Corrections.isEmpty())
            text += u' ' + sync.Corrections.join(u' ');
        return TPurchaseKsefLookupResult::Make(S::pksImported, text, number, purchase.Id, item.Id);
    }
    return TPurchaseKsefLookupResult::Make(
        S::pksError, Format(QStringLiteral("Faktury %s nie zapisano w zakupach: %s"), number, item.Message.isEmpty() ? sync.SummaryText() : item.Message),
        number, 0, item.Id);
}

TPurchaseKsefLookupResult TPurchaseKsefLookup::FindOrDownload(const TPurchaseKsefKey& AKey, IPurchaseKsefSource* ASource, const QString& AUser)
{
    // The source's environment is the one a download would come from, so Find must be asked about
    // that one; the key's own serves only when there is no source.
    const QString environment = ASource ? ASource->EnvironmentCode() : AKey.EnvironmentCode;
    TPurchaseKsefLookupResult r = Find(AKey, environment);
    if (r.State == S::pksInInbox)
        return ImportFromInbox(r.InboxId, AUser);
    // Found, not found and error are final answers; from here on only a download can help.
    if (r.State != S::pksNeedsDownload)
        return r;
    if (!ASource) {
        r.State = S::pksError;
        r.Message += QStringLiteral(" Połączenie z KSeF jest niedostępne.");
        return r;
    }
    const TPurchaseKsefFetch fetch =
        r.KsefNumber.isEmpty() ? Fetch(AKey, ASource, {}) : Fetch(r.KsefNumber, ASource, {});
    // Reached after a failed fetch too, because Fetch turns exceptions into a message. The source
    // is thus finished before anything is stored.
    ASource->Finish();
    return Apply(fetch, environment, AUser);
}

// ---- the KSeF side ---------------------------------------------------------------------------------------

TKsefServicePurchaseSource::TKsefServicePurchaseSource(TKsefService* AService, int ACompanyId)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Pobieranie faktury z KSeF wymaga usługi KSeF."));
    FSource = std::make_unique<TKsefServiceInvoiceSource>(AService, ACompanyId);
}

TKsefServicePurchaseSource::~TKsefServicePurchaseSource() = default;

TDateTime TKsefServicePurchaseSource::UtcNow() const
{
    // A clock set from outside replaces the system time, which fixes the upper end of the search
    // ranges.
    return Clock ? Clock() : KsefUtcNow();
}

QString TKsefServicePurchaseSource::EnvironmentCode()
{
    return KsefEnvironmentCode(FSource->Info().Environment);
}

QString TKsefServicePurchaseSource::LoginStep()
{
    return FSource->LoginStep();
}

void TKsefServicePurchaseSource::Login()
{
    FSource->Login();
}

// Derives the range from the date inside the KSeF number: ten characters, a dash, then year, month
// and day at positions 11 to 18. A number with 20250310 there gives 8 March to 21 March 2025, or
// to the present moment if that is earlier. On false both ends are 0.
bool TKsefServicePurchaseSource::SearchRange(const QString& AKsefNumber, TDateTime ANowUtc, TDateTime& AFrom, TDateTime& ATo)
{
    AFrom = ATo = 0;
    const QString number = AKsefNumber.trimmed().toUpper();
    // The day's last digit is at index 18, so a shorter text has no full date; testing the length
    // first also keeps number[10] within bounds.
    if (number.size() <= 18 || number[10] != u'-')
        return false;
    bool y = false, m = false, d = false;
    const QDate day(number.mid(11, 4).toInt(&y), number.mid(15, 2).toInt(&m), number.mid(17, 2).toInt(&d));
    if (!y || !m || !d || !day.isValid())
        return false;
    const TDateTime date = DateTimeFromQDate(day);
    AFrom = date - 2;
    ATo = std::min(date + 11, ANowUtc);
    // Fails when the date lies two days or more ahead of now, which would leave an empty or
    // reversed range. FindPurchase then returns false without asking KSeF.
    if (ATo > AFrom)
        return true;
    AFrom = ATo = 0;
    return false;
}

// Works like SearchRange, but from the issue date and with a narrower range: 10 March gives 9
// March to 13 March, cut at the present moment. An issue date of 0 or less gives no range.
bool TKsefServicePurchaseSource::LinkSearchRange(TDateTime AIssueDate, TDateTime ANowUtc, TDateTime& AFrom, TDateTime& ATo)
{
    AFrom = ATo = 0;
    if (AIssueDate <= 0)
        return false;
    const TDateTime day = DateOf(AIssueDate);
    AFrom = day - 1;
    ATo = std::min(day + 3, ANowUtc);
    if (ATo > AFrom)
        return true;
    AFrom = ATo = 0;
    return false;
}

bool TKsefServicePurchaseSource::FindPurchase(const QString& AKsefNumber, TKsefInvoiceMetadata& AMetadata)
{
    // Cleared first, so that on false the caller does not keep data from an earlier search.
    AMetadata = TKsefInvoiceMetadata();
    TDateTime from = 0, to = 0, hwm = 0;
    if (!SearchRange(AKsefNumber, UtcNow(), from, to))
        return false;
    // Asks for invoices where the company is the buyer, so one of its own sales is not returned by
    // this search. The whole range is read and the number is picked from the list afterwards.
    const TKsefInvoiceMetadataList list =
        FSource->Downloader().QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidInvoicing, from, to, hwm);
    const int i = IndexOfKsefNumber(list, AKsefNumber.trimmed().toUpper());
    if (i < 0)
        return false;
    AMetadata = list[i];
    return true;
}

bool TKsefServicePurchaseSource::FindPurchaseByLink(const QString& ASellerNip, TDateTime AIssueDate, const QString& AInvoiceHash,
                                                    TKsefInvoiceMetadata& AMetadata)
{
    AMetadata = TKsefInvoiceMetadata();
    const QString hash = AInvoiceHash.trimmed();
    TDateTime from = 0, to = 0, hwm = 0;
    if (hash.isEmpty() || !LinkSearchRange(AIssueDate, UtcNow(), from, to))
        return false;
    const QString nip = KeepDigits(ASellerNip);
    for (const TKsefInvoiceMetadata& m : FSource->Downloader().QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidIssue, from, to, hwm)) {
        const QString seller = KeepDigits(m.SellerNip);
        // The hash must match exactly. The seller is compared only when both sides have a NIP, so
        // a reply without one is not rejected for that.
        if (m.InvoiceHash != hash || (!nip.isEmpty() && !seller.isEmpty() && seller != nip))
            continue;
        // The range spans several days, so the exact day is checked here; metadata without a date
        // are accepted on the hash.
        if (m.IssueDate != 0 && DateOf(m.IssueDate) != DateOf(AIssueDate))
            continue;
        AMetadata = m;
        return true;
    }
    return false;
}

QByteArray TKsefServicePurchaseSource::Download(const TKsefInvoiceMetadata& AMetadata)
{
    return FSource->Download(AMetadata);
}

void TKsefServicePurchaseSource::Finish()
{
    FSource->Finish();
}
