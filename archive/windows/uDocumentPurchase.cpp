/*
 * Turns an archived scan into a purchase invoice, or links it to one that already exists.
 * CreatePurchaseFromDocument drives the whole path: first LinkKsefPurchase looks for the invoice
 * by its KSeF number or QR code link, then FindExistingPurchase looks for a duplicate, and failing
 * both PurchaseFromDocument builds a new invoice that the purchases window opens for the user. The
 * other functions create the archive's service, window and scan link, and match suppliers by a
 * normalised tax number. The service uses its repository through a bare pointer, so each owner has
 * to free the service first.
 */
#include "archive/windows/uDocumentPurchase.h"

#include "archive/store/uDocumentParser.h"
#include "archive/store/uDocumentRepository.h"
#include "archive/windows/uDocumentScanLink.h"
#include "archive/windows/uDocumentService.h"
#include "archive/windows/uDocumentsForm.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"
#include "db/uAppDateText.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchasesForm.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

// The special members are defined here, where the repository and service are complete types;
// destroying a unique_ptr requires that.
TOwnedDocumentService::TOwnedDocumentService() = default;
TOwnedDocumentService::TOwnedDocumentService(TOwnedDocumentService&&) noexcept = default;
TOwnedDocumentService& TOwnedDocumentService::operator=(TOwnedDocumentService&&) noexcept = default;
TOwnedDocumentService::~TOwnedDocumentService()
{
    // The service holds a bare pointer to the repository, so it has to be gone before the
    // repository is.
    Service.reset();
    Repository.reset();
}

namespace {

const QString LinkTitle = QStringLiteral("Utwórz zakup");
const QString LinkYes = QStringLiteral("Powiąż");

// Makes a short-lived service without creating the schema, unlike CreateDocumentService. Returning
// the pair by move is fine, because the repository itself stays at the same address and the
// service's pointer to it remains valid.
TOwnedDocumentService PlainService(TDbConnection* AConnection, const QString& AUserName)
{
    TOwnedDocumentService owned;
    owned.Repository = std::make_unique<TDocumentRepository>(AConnection);
    owned.Service = std::make_unique<TDocumentService>(owned.Repository.get(), TDocumentService::DefaultFolderFor(AConnection));
    owned.Service->SetCurrentUser(AUserName);
    return owned;
}

TDateTime WholeDay(TDateTime AValue)
{
    // A date-time counts days with the time as the fraction, so 45000.75 becomes 45000.
    return std::floor(AValue);
}

// Keeps ASCII letters and digits and drops everything else, so "pl 123-456-32-18" becomes
// "PL1234563218". Letters with diacritics are dropped, not replaced.
QString AlnumUpper(const QString& AText)
{
    QString out;
    for (const QChar c : AText.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out += c;
    return out;
}

QString ErrorText(const std::exception& AError)
{
    // The program's own exceptions carry their text as a QString, so it is taken directly; what()
    // is read as UTF-8 for the rest.
    if (const auto* own = dynamic_cast<const Exception*>(&AError))
        return own->Message();
    return QString::fromUtf8(AError.what());
}

Currency RoundCents(Currency AValue)
{
    // Ties go to the even hundredth: 0.125 gives 0.12 and 0.135 gives 0.14.
    return AValue.Round(2, TRoundingMode::HalfEven);
}

// One runner shared by the whole program, created on first use. While it is empty, RunFetch uses
// the background work window.
TKsefFetchRunner& FetchRunner()
{
    static TKsefFetchRunner runner;
    return runner;
}

void RunFetch(const QString& ATitle, const QString& ASubtitle, const QString& AStep,
              const std::function<void(const TKsefFetchProgress&)>& AWork)
{
    // A replacement runner must have finished AWork before it returns, because
    // DownloadKsefPurchase reads the result straight afterwards and the work refers to its local
    // variables.
    if (FetchRunner()) {
        FetchRunner()(ATitle, ASubtitle, AStep, AWork);
        return;
    }
    TAppBackgroundWork::Run(
        ATitle,
        [&AWork](const TAppWorkProgress& AProgress) {
            // Background work shows text alone, so the two numbers of the fetch progress are
            // dropped.
            AWork([&AProgress](const QString& AText, int, int) { AProgress(AText); });
        },
        AStep, ASubtitle);
}

} // namespace

bool IsDocumentArchiveSupported(TDbConnection* AConnection)
{
    // Without a connection the answer is false, so callers need no null check of their own.
    return AConnection && TDocumentRepository::IsSupportedProvider(AConnection->ProviderName());
}

TOwnedDocumentService CreateDocumentService(TDbConnection* AConnection, const QString& AUserName)
{
    // The schema is created before the service exists. If any step throws, the local unique_ptr
    // frees the repository.
    auto repository = std::make_unique<TDocumentRepository>(AConnection);
    repository->CreateSchema();
    TOwnedDocumentService owned;
    owned.Service = std::make_unique<TDocumentService>(repository.get(), TDocumentService::DefaultFolderFor(AConnection));
    owned.Repository = std::move(repository);
    owned.Service->SetCurrentUser(AUserName);
    return owned;
}

TfrmDocuments* CreateDocumentsWindow(TDbConnection* AConnection, const TUser& AUser, const TCompany& ACompany, bool AEditable)
{
    TOwnedDocumentService owned = CreateDocumentService(AConnection, AUser.DisplayName());
    // Editing needs both the caller's flag and the user's own right; either one missing makes the
    // window read-only.
    auto window = std::make_unique<TfrmDocuments>(nullptr, owned.Service.get(), ACompany, AEditable && CanEditDocuments(AUser));
    // The service goes before its repository: bound last, freed first.
    TAppMdi::BindObject(window.get(), std::move(owned.Repository));
    TAppMdi::BindObject(window.get(), std::move(owned.Service));
    return window.release();
}

std::shared_ptr<IAppDocumentScans> CreateDocumentScans(TDbConnection* AConnection, const QString& AUserName, int ACompanyId,
                                                       const QString& ALinkKind, int APendingId)
{
    TOwnedDocumentService owned = PlainService(AConnection, AUserName);
    // The link is built before the two releases below, so if this throws, owned still frees the
    // service and its repository in the right order.
    auto link = std::make_shared<TDocumentScanLink>(owned.Service.get(), true, ACompanyId, ALinkKind, APendingId);
    // The link frees the service and its repository from now on.
    owned.Service.release();
    owned.Repository.release();
    return link;
}

void LinkArchiveDocument(TDbConnection* AConnection, const QString& AUserName, int ADocumentId, const QString& ALinkKind, int ALinkId)
{
    TOwnedDocumentService owned = PlainService(AConnection, AUserName);
    owned.Service->Link(ADocumentId, ALinkKind, ALinkId);
}

TDocumentLinesProposal DocumentLinesProposal(TDbConnection* AConnection, const QString& AUserName, const TArchiveDocument& ADocument)
{
    TOwnedDocumentService owned = PlainService(AConnection, AUserName);
    return owned.Service->LinesProposal(ADocument);
}

// Collects what identifies the invoice in KSeF. The number and the QR code link are independent:
// without a link the seller, date, hash and environment stay empty, and the key may come back with
// nothing in it at all.
TPurchaseKsefKey KsefKeyFromDocument(TDbConnection* AConnection, const QString& AUserName, const TArchiveDocument& ADocument)
{
    TOwnedDocumentService owned = PlainService(AConnection, AUserName);
    const TOcrKsefCode code = owned.Service->KsefCode(ADocument);
    TPurchaseKsefKey key;
    key.KsefNumber = code.KsefNumber;
    if (code.HasInvoiceLink) {
        key.SellerNip = code.InvoiceLink.SellerNip;
        key.IssueDate = code.InvoiceLink.IssueDate;
        key.InvoiceHash = code.InvoiceLink.HashBase64();
        key.EnvironmentCode = KsefEnvironmentCode(code.InvoiceLink.Environment);
    }
    return key;
}

// Setting an empty function brings back the background work window.
void SetKsefFetchRunner(TKsefFetchRunner ARunner)
{
    FetchRunner() = std::move(ARunner);
}

// Looks locally before using the network: an invoice already in the inbox is imported from there,
// and just the pksNeedsDownload state leads to a fetch. The lookup is repeated even if the caller
// has made one, because this time the environment of the source is known.
TPurchaseKsefLookupResult DownloadKsefPurchase(TPurchaseKsefLookup& ALookup, const TPurchaseKsefKey& AKey, IPurchaseKsefSource* ASource,
                                               const QString& AUser)
{
    const QString environment = ASource->EnvironmentCode();
    TPurchaseKsefLookupResult result = ALookup.Find(AKey, environment);
    if (result.State == TPurchaseKsefLookupState::pksInInbox)
        return ALookup.ImportFromInbox(result.InboxId, AUser);
    if (result.State != TPurchaseKsefLookupState::pksNeedsDownload)
        return result;

    TPurchaseKsefKey fetchKey = AKey;
    // If the lookup already knows the KSeF number, the fetch goes by that number alone and the
    // link data is left out.
    if (!result.KsefNumber.isEmpty()) {
        fetchKey = TPurchaseKsefKey();
        fetchKey.KsefNumber = result.KsefNumber;
    }
    TPurchaseKsefFetch fetch;
    try {
        // Fetch runs without the lookup object; its result reaches ALookup in Apply, after
        // RunFetch has returned.
        RunFetch(QStringLiteral("Pobieranie faktury z KSeF"),
                 result.KsefNumber.isEmpty() ? QStringLiteral("Faktura z kodu QR") : QStringLiteral("Faktura ") + result.KsefNumber,
                 QStringLiteral("Łączenie z KSeF..."),
                 [&](const TKsefFetchProgress& AProgress) { fetch = TPurchaseKsefLookup::Fetch(fetchKey, ASource, AProgress); });
    } catch (const std::exception& e) {
        // A failed download becomes an ordinary result holding a message, so Finish and Apply
        // below run in that case too.
        fetch = TPurchaseKsefFetch();
        fetch.KsefNumber = result.KsefNumber;
        fetch.Message = QStringLiteral("Nie pobrano faktury z KSeF: ") + ErrorText(e);
    }
    ASource->Finish();
    return ALookup.Apply(fetch, environment, AUser);
}

// Returns 0 when no link was made and the caller may go on to create an invoice, 1 when the scan
// was linked, and 2 when the invoice is in the purchases but linking failed. Code 2 has to stop
// the caller, or it would add the same invoice again. AMessage goes with codes 1 and 2; ANote may
// explain a 0.
int LinkKsefPurchase(TDbConnection* AConnection, const QString& AUserName, int ACompanyId, const TArchiveDocument& ADocument,
                     const TPurchaseKsefSourceFunc& AKsefSource, QString& AMessage, QString& ANote)
{
    AMessage.clear();
    ANote.clear();
    const TPurchaseKsefKey key = KsefKeyFromDocument(AConnection, AUserName, ADocument);
    // A scan with neither a number nor a QR code link is no error, so it gives 0 without a note.
    if (!key.HasKsefNumber() && !key.HasLink())
        return 0;

    TPurchaseKsefLookup lookup(AConnection, ACompanyId);
    // The environment is left empty here because a source is created just when a download turns
    // out to be needed.
    TPurchaseKsefLookupResult result = lookup.Find(key, QString());
    switch (result.State) {
    case TPurchaseKsefLookupState::pksFound:
        // A match that is merely probable needs the user's consent; a certain one is linked
        // without asking. Refusing gives 0, so the creation of a new invoice continues.
        if (result.Probable
            && !Confirm(result.Message + QStringLiteral(" Powiązać z nią skan zamiast tworzyć nową ") + QStringLiteral("fakturę?"), LinkTitle, true,
                        LinkYes))
            return 0;
        break;
    case TPurchaseKsefLookupState::pksInInbox:
        result = lookup.ImportFromInbox(result.InboxId, AUserName);
        break;
    case TPurchaseKsefLookupState::pksNeedsDownload: {
        // Without a source nothing can be downloaded, so the note tells the user how to get the
        // invoice; the advice depends on whether its number is known.
        if (!AKsefSource) {
            ANote = result.Message
                + (!result.KsefNumber.isEmpty()
                       ? QStringLiteral(" Pobierz ją w oknie „Faktury z KSeF” - dodanie po numerze KSeF ją powiąże.")
                       : QStringLiteral(" Pobierz faktury w oknie „Faktury z KSeF” - „Utwórz zakup” powiąże potem skan po kodzie QR."));
            return 0;
        }
        IPurchaseKsefSourcePtr source;
        try {
            // Failing to create the source does not stop the purchase: the reason goes into the
            // note and the invoice is made from the scan.
            source = AKsefSource();
        } catch (const std::exception& e) {
            ANote = !result.KsefNumber.isEmpty()
                ? QStringLiteral("Faktury %1 nie pobrano z KSeF: %2").arg(result.KsefNumber, ErrorText(e))
                : QStringLiteral("Faktury z kodu QR nie pobrano z KSeF: ") + ErrorText(e);
            return 0;
        }
        // A null source ends the attempt quietly, with no note.
        if (!source)
            return 0;
        result = DownloadKsefPurchase(lookup, key, source.get(), AUserName);
        break;
    }
    default:
        break;
    }

    // Checked after the switch, so an invoice found, imported from the inbox or just downloaded is
    // linked by the same code.
    if (result.PurchaseId > 0) {
        try {
            // Caught here because the purchase already exists by now; the caller must learn that
            // the linking alone failed.
            LinkArchiveDocument(AConnection, AUserName, ADocument.Id, QString::fromLatin1(PurchaseInvoiceLinkKind), result.PurchaseId);
        } catch (const std::exception& e) {
            AMessage = QStringLiteral("Faktura %1 jest w zakupach, ale nie powiązano z nią skanu: %2").arg(result.KsefNumber, ErrorText(e));
            return 2;
        }
        AMessage = QStringLiteral("Skan %1 powiązany z fakturą zakupu z KSeF. %2 Dokument jest w programie.").arg(ADocument.FileName, result.Message);
        return 1;
    }
    // No purchase came out of it, so the reason is passed on as a note, which ends up in the
    // purchase window.
    if (!result.Message.isEmpty())
        ANote = result.Message;
    return 0;
}

// Splits a tax number into country and number. "123-456-32-18" starts with a digit and gives PL
// and 1234563218; "DE123456789" gives DE and 123456789. When two leading letters cannot be read as
// a country, as in "D1234", the country stays empty and the text is kept whole. Empty input gives
// two empty results.
void SplitTaxId(const QString& AText, QString& ACountry, QString& ANumber)
{
    ACountry.clear();
    ANumber.clear();
    const QString s = AlnumUpper(AText);
    if (s.isEmpty())
        return;
    if (s[0].isDigit()) {
        ACountry = QStringLiteral("PL");
        ANumber = s;
    } else if (s.size() >= 3 && s[1].isLetter()) {
        ACountry = s.left(2);
        ANumber = s.mid(2);
    } else {
        ANumber = s;
    }
}

// Builds one comparable form of a tax number, however it was written. Polish numbers lose their
// prefix, so "PL1234563218" and "123-456-32-18" both give 1234563218. Foreign ones carry it, so DE
// with 123456789 gives DE123456789. An empty result means there is nothing to compare.
QString SupplierTaxIdKey(const QString& ACountry, const QString& ATaxId)
{
    QString key = AlnumUpper(ATaxId);
    if (key.isEmpty())
        return key;
    QString country = ACountry.trimmed().toUpper();
    // Greek VAT numbers use the prefix EL, while the country code is GR.
    if (country == u"GR")
        country = QStringLiteral("EL");
    if (!country.isEmpty() && country != u"PL") {
        // A number already written with its prefix must not get a second one.
        if (!key.startsWith(country))
            key = country + key;
    } else if (key.startsWith(u"PL")) {
        key = key.mid(2);
    }
    return key;
}

// Returns a pointer into AContractors, valid as long as the list is not changed, or null. An
// active contractor wins wherever it stands in the list; the first inactive match is the fallback.
const TContractor* FindSupplierContractor(const TContractorList& AContractors, const QString& ACountry, const QString& ATaxId)
{
    const QString key = SupplierTaxIdKey(ACountry, ATaxId);
    if (key.isEmpty())
        return nullptr;
    const TContractor* inactive = nullptr;
    for (const TContractor& c : AContractors) {
        if (c.TaxIdType != TTaxIdType::tiNip && c.TaxIdType != TTaxIdType::tiEuVat && c.TaxIdType != TTaxIdType::tiOther)
            continue;
        // A NIP is Polish by definition, so the country stored with such a contractor is not
        // consulted.
        const QString country = c.TaxIdType == TTaxIdType::tiNip ? QStringLiteral("PL") : c.TaxIdCountry;
        if (SupplierTaxIdKey(country, c.TaxId) != key)
            continue;
        if (c.IsActive)
            return &c;
        if (!inactive)
            inactive = &c;
    }
    return inactive;
}

// An empty country counts as domestic. A foreign supplier is taken as one of services, from the EU
// or from outside it, because the country alone does not tell goods from services.
TPurchaseTransaction TransactionForCountry(const QString& ACountry)
{
    QString country = ACountry.trimmed().toUpper();
    if (country.isEmpty() || country == u"PL")
        return TPurchaseTransaction::ptrDomestic;
    if (country == u"GR")
        country = QStringLiteral("EL");
    return IsEuCountry(country) ? TPurchaseTransaction::ptrServicesImportEu : TPurchaseTransaction::ptrServicesImport;
}

// Finds which cover an insurance line stands for. False means that several covers matched, as in
// "OC + AC", and AKind then must not be used. A name without a known cover gives plpOtherInsurance
// and true.
bool InsurancePartKind(const QString& AName, TPurchaseLinePartKind& AKind)
{
    struct TCover {
        QRegularExpression Pattern;
        TPurchaseLinePartKind Kind;
    };
    static const QRegularExpression greenCard(QStringLiteral("ZIELON\\w*\\s+KART|GREEN\\s+CARD"));
    // The lookarounds demand a whole word for the short codes, so AC is not found inside "PRACA".
    // The patterns are in capitals without Polish diacritics, because they are matched against the
    // output of UpperAsciiText.
    static const std::vector<TCover> covers = {
        {QRegularExpression(QStringLiteral("(?<![A-Z0-9])GAP(?![A-Z0-9])")), TPurchaseLinePartKind::plpGap},
        {QRegularExpression(QStringLiteral("(?<![A-Z0-9])AC(?![A-Z0-9])|AUTO\\s*-?\\s*CASCO")), TPurchaseLinePartKind::plpAc},
        {QRegularExpression(QStringLiteral("(?<![A-Z0-9])OC(?![A-Z0-9])|ODPOWIEDZIALNOSC\\w*\\s+CYWILN")), TPurchaseLinePartKind::plpOc},
        {QRegularExpression(QStringLiteral("(?<![A-Z0-9])NNW(?![A-Z0-9])|NASTEPSTW\\w*\\s+NIESZCZESLIW")), TPurchaseLinePartKind::plpNnw},
        {QRegularExpression(QStringLiteral("ASSISTANCE|ASSISTANS|POMOC\\w*\\s+(?:W\\s+DRODZE|DROGOW)|HOLOWAN")),
         TPurchaseLinePartKind::plpAssistance},
        {QRegularExpression(QStringLiteral("(?<![A-Z0-9])SZYB(?:Y|A)?(?![A-Z0-9])")), TPurchaseLinePartKind::plpGlass},
    };
    const QString name = UpperAsciiText(AName);
    // Tested before the rest, since a name such as "ZIELONA KARTA OC" would otherwise be taken for
    // OC.
    if (greenCard.match(name).hasMatch()) {
        AKind = TPurchaseLinePartKind::plpGreenCard;
        return true;
    }
    int matches = 0;
    for (const TCover& cover : covers)
        if (cover.Pattern.match(name).hasMatch()) {
            AKind = cover.Kind;
            ++matches;
        }
    if (matches == 0)
        AKind = TPurchaseLinePartKind::plpOtherInsurance;
    return matches <= 1;
}

// Appends the proposed lines to the invoice. Transaction and CostKind must already be set, as they
// decide how VAT is counted and what use the lines get.
void AddProposedLines(TPurchaseInvoice& AInvoice, const TDocumentLinesProposal& ALines)
{
    if (ALines.Lines.isEmpty())
        return;
    const bool buyerSettles = IsBuyerSettledVat(AInvoice.Transaction);
    const TPurchaseLineUse use = AInvoice.CostKind == TPurchaseCostKind::pckGoods ? TPurchaseLineUse::pluGoods : TPurchaseLineUse::pluCost;
    int number = 0;
    for (const TDocumentLineProposal& p : ALines.Lines) {
        ++number;
        QString rate = p.Rate.trimmed();
        Currency vat = p.Vat;
        // When the buyer settles the VAT, the VAT read from the scan is replaced by one counted
        // from the net. A rate that is unreadable or below 1 becomes 23, so net 200.00 with rate 0
        // gets VAT 46.00; with rate 8 it gets 16.00.
        if (buyerSettles) {
            int percent = 0;
            if (!TryRatePercent(rate, percent) || percent < 1) {
                rate = QStringLiteral("23");
                percent = 23;
            }
            vat = RoundCents(Currency::MulDiv(p.Net, percent, 100, TRoundingMode::HalfEven));
        } else if (rate.isEmpty()) {
            // With no rate read, a non-zero VAT suggests 23 and a zero one "zw"; the VAT amount
            // itself stays as scanned.
            rate = vat != Currency() ? QStringLiteral("23") : QStringLiteral("zw");
        }
        QString name = p.Name.trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Pozycja %1 ze skanu").arg(number);
        TPurchaseLine line = MakePurchaseLine(name.left(256), rate, p.Net, vat, use);
        // A missing or negative quantity becomes 1, which also keeps the division below from
        // dividing by zero.
        line.Quantity = p.Quantity > 0 ? p.Quantity : 1;
        const QString unit = p.UnitName.trimmed().left(20);
        line.UnitName = unit.isEmpty() ? QStringLiteral("szt") : unit;
        // A price missing from the scan is derived from the net: 100.00 for a quantity of 3 gives
        // 33.33.
        line.UnitNetPrice = p.UnitNet != Currency()
            ? p.UnitNet.ToDouble()
            : RoundCents(Currency::Divide(p.Net, Currency::FromDouble(line.Quantity), TRoundingMode::HalfEven)).ToDouble();
        line.CostKind = DefaultCostKindForUse(use, AInvoice.CostKind);
        // The position depends on the lines already in the invoice, so it is taken before this one
        // is appended.
        line.Position = NextLinePosition(AInvoice.Lines);
        AInvoice.Lines.append(line);
    }
    // Once after the loop, when the invoice holds all its lines.
    AInvoice.Recalculate();
}

// Gives a cost line one part carrying its whole net. Lines that already have parts, have no net or
// are not costs are skipped, and so are those whose name matches several covers, because their
// amount cannot be divided.
void AddInsuranceParts(TPurchaseInvoice& AInvoice)
{
    for (TPurchaseLine& line : AInvoice.Lines) {
        if (!line.Parts.isEmpty() || line.Net == Currency() || line.Use != TPurchaseLineUse::pluCost)
            continue;
        TPurchaseLinePartKind kind;
        if (InsurancePartKind(line.Name, kind))
            line.Parts.append(TPurchaseLinePart::Make(kind, line.Net, Currency()));
    }
}

// Builds the invoice in memory and saves nothing. The order matters: the supplier settles the
// country, the country settles the transaction, and the transaction settles the VAT of the lines
// added later.
TPurchaseInvoice PurchaseFromDocument(const TArchiveDocument& ADocument, const TContractorList& AContractors, TDateTime AToday,
                                      const TDocumentLinesProposal& ALines)
{
    const TArchiveDocument d = ADocument.Normalized();
    const TDateTime issueDay = WholeDay(d.DocumentDate != 0 ? d.DocumentDate : AToday);
    TPurchaseInvoice invoice = NewPurchaseInvoice(d.CompanyId, issueDay);
    // The day the scan was added is no receipt date: it would put the purchase into the month of the
    // scanning. Without the document's own date the user gives it.
    invoice.ReceiptDate = d.DocumentDate != 0 ? issueDay : 0;
    if (d.Kind == TDocumentKind::dkCorrectionInvoice)
        invoice.Kind = TInvoiceKind::ikCorrection;
    invoice.Number = d.Number;

    QString country, number;
    SplitTaxId(d.ContractorNip, country, number);
    invoice.SupplierName = d.ContractorName;
    if (!country.isEmpty())
        invoice.SupplierCountry = country;
    invoice.SupplierTaxId = number;
    // A contractor found by tax number replaces the name, country and number from the scan, so
    // recognition errors in the name do not reach the invoice.
    if (const TContractor* c = FindSupplierContractor(AContractors, country, number)) {
        invoice.ContractorId = c->Id;
        invoice.SupplierName = c->Name;
        invoice.SupplierCountry = c->TaxIdType == TTaxIdType::tiNip ? QStringLiteral("PL") : c->TaxIdCountry.toUpper();
        invoice.SupplierTaxId = c->TaxId;
    }
    // Has to follow the contractor match, which may have changed the country.
    invoice.Transaction = TransactionForCountry(invoice.SupplierCountry);
    invoice.CurrencyCode = d.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : d.CurrencyCode;

    // A KSeF number that fails validation is not carried over. A policy without a valid one is
    // marked as another kind of document.
    if (IsValidKsefNumber(d.KsefNumber)) {
        invoice.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
        invoice.KsefNumber = d.KsefNumber;
    } else if (d.Kind == TDocumentKind::dkInsurancePolicy) {
        invoice.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    }

    QString notes = QStringLiteral("Ze skanu w archiwum dokumentów: %1.").arg(d.FileName);
    if (d.HasAmount)
        notes += QStringLiteral(" Kwota brutto ze skanu: %1 %2 - dodaj pozycje faktury.")
                     .arg(FormatFloat(QStringLiteral(",0.00"), d.GrossAmount.ToDouble()), invoice.CurrencyCode);
    if (!d.Notes.isEmpty())
        notes += u' ' + d.Notes;
    invoice.Notes = notes.left(512);

    AddProposedLines(invoice, ALines);
    // The parts are derived from the lines' names and amounts, so the lines must be in place
    // first.
    if (d.Kind == TDocumentKind::dkInsurancePolicy)
        AddInsuranceParts(invoice);
    if (!ALines.Lines.isEmpty()) {
        QString withLines = invoice.Notes;
        // The request to add lines no longer applies once there are some. The replaced text has to
        // stay identical to the ending written above.
        withLines.replace(QStringLiteral(" - dodaj pozycje faktury."), QStringLiteral("."));
        invoice.Notes = (withLines + QStringLiteral(" Pozycje z rozpoznanego tekstu - ") + QStringLiteral("sprawdź z podglądem skanu.")).left(512);
    }
    return invoice;
}

// Puts together the hints for the purchase window: the summary of the lines, then warnings about
// VAT settled by the buyer, negative amounts outside a correction, and insurance parts.
QString PurchaseWindowNotes(const TPurchaseInvoice& AInvoice, const TDocumentLinesProposal& ALines)
{
    QString text = ALines.Summary();
    if (!ALines.Lines.isEmpty() && IsBuyerSettledVat(AInvoice.Transaction))
        text += QStringLiteral(" VAT nalicza nabywca (") + PurchaseTransactionText(AInvoice.Transaction)
            + QStringLiteral(") - pozycje w stawce polskiej, ") + QStringLiteral("sprawdź stawkę.");
    if (AInvoice.Kind != TInvoiceKind::ikCorrection && ALines.HasNegativeAmounts())
        text += QStringLiteral(" Pozycje z kwotą ujemną - faktura nie może mieć ujemnych kwot (zmniejszenie ujmuje faktura ")
            + QStringLiteral("korygująca): odejmij je od innych pozycji albo usuń.");
    const bool insured = std::any_of(AInvoice.Lines.begin(), AInvoice.Lines.end(), [](const TPurchaseLine& ALine) {
        return std::any_of(ALine.Parts.begin(), ALine.Parts.end(), [](const TPurchaseLinePart& APart) { return IsInsurancePart(APart.Kind); });
    });
    if (insured)
        text += QStringLiteral(" Polisa: pozycje mają składniki ze skanu (OC, AC, NNW, assistance...) - wybierz ")
            + QStringLiteral("pojazd, a koszt KPiR policzy się według jego zasad (75% przy użytku mieszanym, limit AC / GAP).");
    return text.trimmed();
}

// Searches from the strictest test to the loosest: number with tax number, then the other spelling
// of a foreign tax number, then number with supplier name. Without an invoice number nothing can
// be compared, so the answer is false.
bool FindExistingPurchase(TPurchaseRepository& ARepository, const TPurchaseInvoice& AInvoice, TPurchaseInvoice& AExisting)
{
    if (AInvoice.Number.trimmed().isEmpty())
        return false;
    TPurchaseInvoice copy = AInvoice;
    copy.Id = 0;
    if (ARepository.FindDuplicate(copy, AExisting))
        return true;
    const QString country = copy.SupplierCountry.trimmed().toUpper();
    const QString taxId = copy.SupplierTaxId.trimmed();
    if (!country.isEmpty() && country != u"PL" && !taxId.isEmpty()) {
        // Tries the spelling not used so far: for DE, "123456789" becomes "DE123456789" and the
        // other way round. The change is made in the copy, so the caller's invoice stays as it
        // was.
        copy.SupplierTaxId = taxId.toUpper().startsWith(country) ? taxId.mid(country.size()) : country + taxId;
        if (ARepository.FindDuplicate(copy, AExisting))
            return true;
    }
    return ARepository.FindByNumberAndName(copy.Number, copy.SupplierName, AExisting, 0);
}

// True means that the scan was linked or an invoice was added. False with an empty AMessage means
// that the user declined or gave up; with a text, AMessage says what went wrong.
bool CreatePurchaseFromDocument(TDbConnection* AConnection, const QString& AUserName, int ACompanyId, const TArchiveDocument& ADocument,
                                const TContractorList& AContractors, const TPurchasesWindowFunc& APurchasesWindow,
                                const TDocumentScansFunc& ADocumentScans, QString& AMessage, const TPurchaseKsefSourceFunc& AKsefSource,
                                TDateTime AToday)
{
    AMessage.clear();
    QString ksefNote;
    // KSeF comes first, because an invoice obtained from there makes reading lines from the scan
    // unnecessary.
    switch (LinkKsefPurchase(AConnection, AUserName, ACompanyId, ADocument, AKsefSource, AMessage, ksefNote)) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        break;
    }

    TDocumentLinesProposal lines = DocumentLinesProposal(AConnection, AUserName, ADocument);
    // A correction may contain negative amounts, so its lines stay as they are. Merging happens
    // before the invoice is built, so that the invoice and the notes describe the same lines.
    if (ADocument.Kind != TDocumentKind::dkCorrectionInvoice)
        lines.MergeNegativeLines();
    const TDateTime today = AToday != 0 ? AToday : Date();
    TPurchaseInvoice invoice = PurchaseFromDocument(ADocument, AContractors, today, lines);
    // The company given by the caller takes precedence over the one stored with the document.
    invoice.CompanyId = ACompanyId;

    {
        TPurchaseRepository purchases(AConnection, ACompanyId);
        purchases.CreateSchema();
        TPurchaseInvoice existing;
        if (FindExistingPurchase(purchases, invoice, existing)) {
            const TDateTime receipt = existing.ReceiptDate != 0 ? existing.ReceiptDate : existing.IssueDate;
            const QString question =
                QStringLiteral("Faktura %1 od %2 jest już w fakturach zakupu (wpływ %3). Powiązać z nią skan zamiast tworzyć drugą fakturę?")
                    .arg(existing.Number, existing.SupplierName, DateToText(receipt));
            // Refusing ends the whole operation and no second invoice is created. This differs
            // from a refusal in LinkKsefPurchase, after which creation goes on.
            if (!Confirm(question, LinkTitle, true, LinkYes))
                return false;
            LinkArchiveDocument(AConnection, AUserName, ADocument.Id, QString::fromLatin1(PurchaseInvoiceLinkKind), existing.Id);
            AMessage = QStringLiteral("Skan %1 powiązany z fakturą zakupu %2 - dokument jest w programie.").arg(ADocument.FileName, existing.Number);
            return true;
        }
    }

    TfrmPurchases* window = APurchasesWindow ? APurchasesWindow() : nullptr;
    if (!window) {
        AMessage = QStringLiteral("Nie można otworzyć faktur zakupu.");
        return false;
    }
    QString notes = PurchaseWindowNotes(invoice, lines);
    if (!ksefNote.isEmpty())
        notes = ksefNote + u' ' + notes;
    notes = notes.trimmed();
    std::shared_ptr<IAppDocumentScans> scans = ADocumentScans ? ADocumentScans(ADocument.Id) : nullptr;
    // The notes are shown as a warning unless the lines match the expected amounts and KSeF left
    // no note.
    const bool warning = !(lines.MatchesExpected() && ksefNote.isEmpty());
    if (window->AddInvoiceFrom(invoice, scans, notes, warning)) {
        AMessage = window->StatusText() + QStringLiteral(" Skan jest w programie.");
        return true;
    }
    // Closing the window without saving is not an error, so its status text is passed on just when
    // it reports one.
    AMessage = window->StatusIsError() ? window->StatusText() : QString();
    return false;
}
