/*
 * Turns the counterparties of invoices in the KSeF inbox into entries of the contractor register.
 * Planning builds a candidate per invoice from its XML or, failing that, from the stored metadata,
 * then drops those without a tax id, repeats, and firms the register already has. The file check
 * writes its answer into the candidates, and the registry batch is built from the same list, so
 * the file check has to run first. The import pairs candidate i with batch item i, so the plan's
 * list must keep its order and length from batch to import.
 */
#include "ksef/inbox/uKsefContractorImport.h"

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/uOnlineRegistry.h"
#include "db/uCompany.h"
#include "invoices/model/uInvoice.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/uInvoiceXml.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseSupplier.h"

#include <QSet>

// Passed both to the contractor save and to the bank account save, so the two carry the same
// source text.
const QString KsefContractorSource = QStringLiteral("Kontrahenci z faktur KSeF");

namespace {

// The counterparty as the invoice's file gives it; false when the file gives nothing usable.
bool ContractorFromKsefFile(TKsefInboxKind AKind, const QString& AXml, TContractor& AContractor)
{
    try {
        // The counterparty of a purchase is the seller, read by a separate reader; for a sale the
        // code below takes the buyer.
        if (IsPurchaseInboxKind(AKind))
            return SupplierFromInvoiceXml(AXml, AContractor);
        const TInvoice invoice = TInvoiceXml::Parse(AXml);
        // A sale whose file names no buyer returns false here, and the caller falls back to the
        // metadata.
        if (!invoice.HasParty(TInvoicePartyKind::ipkBuyer))
            return false;
        TInvoiceParties parties;
        parties.Buyer = invoice.Party(TInvoicePartyKind::ipkBuyer);
        AContractor = parties.ToContractor();
        // A buyer without a name counts as unusable even though AContractor is already
        // overwritten; the caller then replaces it as a whole.
        return !AContractor.Name.trimmed().isEmpty();
    } catch (const std::exception&) {
        // A file that cannot be read leaves the counterparty to the metadata.
        return false;
    }
}

// Builds the contractor from the inbox row alone. It sets no address, so such a candidate depends
// on the registries for one; without it the import skips the contractor.
TContractor ContractorFromKsefMetadata(const TKsefInboxItem& AItem)
{
    TContractor c;
    InitContractor(c);
    c.Source = TContractorSource::csKsef;
    c.Name = AItem.CounterpartyName().trimmed();
    // A name of 130 characters keeps its first 100 as the short name.
    c.ShortName = c.Name.left(100);
    const bool purchase = IsPurchaseInboxKind(AItem.Kind);
    QString taxId;
    // A buyer's id is taken only when its type is "Nip" in any letter case. Any other type leaves
    // taxId empty, and the invoice ends up counted in NoTaxId.
    if (purchase)
        taxId = AItem.Metadata.SellerNip;
    else if (AItem.Metadata.BuyerIdType.trimmed().compare(QStringLiteral("Nip"), Qt::CaseInsensitive) == 0)
        taxId = AItem.Metadata.BuyerId;
    if (!taxId.trimmed().isEmpty()) {
        c.TaxIdType = TTaxIdType::tiNip;
        c.TaxIdCountry = QStringLiteral("PL");
        c.TaxId = NormalizeRegistryNip(taxId);
    } else {
        // Type, country and number are reset together, so no value set by InitContractor stays
        // beside tiNone.
        c.TaxIdType = TTaxIdType::tiNone;
        c.TaxIdCountry.clear();
        c.TaxId.clear();
    }
    return NormalizeContractor(c);
}

} // namespace

// Decides whether a candidate can be planned at all: a NIP or an EU VAT number that is not blank.
// Any other id type counts as no tax id, even when a number is given.
bool CandidateHasTaxId(const TKsefContractorCandidate& ACandidate)
{
    const TContractor& c = ACandidate.Contractor;
    return (c.TaxIdType == TTaxIdType::tiNip || c.TaxIdType == TTaxIdType::tiEuVat) && !c.TaxId.trimmed().isEmpty();
}

// Fills the candidate in either case; false means only that it has no usable tax id. For a sale, a
// file that gives a buyer's name wins over the metadata even if it gives no tax id, because the
// two sources are not mixed.
bool CandidateFromInboxItem(const TKsefInboxItem& AItem, const QString& AXml, TKsefContractorCandidate& ACandidate)
{
    ACandidate = TKsefContractorCandidate();
    ACandidate.Kind = AItem.Kind;
    ACandidate.InvoiceNumber = AItem.Metadata.InvoiceNumber;
    TContractor c;
    if (AXml.isEmpty() || !ContractorFromKsefFile(AItem.Kind, AXml, c))
        c = ContractorFromKsefMetadata(AItem);
    if (c.TaxIdType == TTaxIdType::tiNip) {
        // The file's reader leaves a Polish NIP without its country; the key and the register want "PL".
        c.TaxId = NormalizeRegistryNip(c.TaxId);
        // Without this, one firm could get two keys, one with an empty country from a file and one
        // with "PL" from the metadata.
        c.TaxIdCountry = QStringLiteral("PL");
    }
    // Set after the source is chosen, since either source replaces the contractor whole. A
    // purchase FV/1 gives "Dodany z faktury zakupu FV/1 z KSeF (...)."
    c.Notes = Format(QStringLiteral("Dodany z faktury %s %s z KSeF (%s)."),
                     IsPurchaseInboxKind(AItem.Kind) ? QStringLiteral("zakupu") : QStringLiteral("sprzedaży"),
                     AItem.Metadata.InvoiceNumber, AItem.Metadata.KsefNumber);
    ACandidate.Contractor = c;
    return CandidateHasTaxId(ACandidate);
}

// Country " pl" and number "123 " end in "PL|123" after the type's number. The type is part of the
// key, so equal digits under NIP and EU VAT stay two candidates.
QString ContractorCandidateKey(const TKsefContractorCandidate& ACandidate)
{
    const TContractor& c = ACandidate.Contractor;
    return Format(QStringLiteral("%d|%s|%s"), static_cast<int>(c.TaxIdType), c.TaxIdCountry.trimmed().toUpper(),
                  c.TaxId.trimmed().toUpper());
}

TKsefContractorPlan PlanKsefContractors(TKsefInboxRepository& AInbox, const QString& AEnvironmentCode,
                                        TContractorRepository& AContractors)
{
    TKsefContractorPlan plan;
    QSet<QString> keys;
    // List may write before it reads: for users with the right, it first resets rows whose
    // imported document was deleted.
    for (const TKsefInboxItem& item : AInbox.List(AEnvironmentCode)) {
        QString xml;
        // The list leaves the files out, so each one is fetched by its own query, and only where
        // the row says there is one.
        if (item.HasXml) {
            try {
                xml = AInbox.LoadXml(item.Id);
            } catch (const std::exception&) {
                // Counted as no file: the metadata still names the counterparty.
                xml.clear();
            }
        }
        TKsefContractorCandidate candidate;
        if (!CandidateFromInboxItem(item, xml, candidate)) {
            // Counts invoices, not firms: three invoices of one buyer without a tax id add 3.
            // Existing, in contrast, counts each firm once, as repeats are dropped before the
            // lookup.
            ++plan.NoTaxId;
            continue;
        }
        const QString key = ContractorCandidateKey(candidate);
        if (keys.contains(key))
            continue; // the newest invoice of the counterparty came first and decides
        // Remembered before the register is asked, so a firm already registered is looked up and
        // counted once however many invoices it has.
        keys.insert(key);
        TContractor found;
        const TContractor& c = candidate.Contractor;
        if (AContractors.FindByTaxId(c.TaxIdType, c.TaxIdCountry, c.TaxId, found))
            ++plan.Existing;
        else
            plan.Candidates.append(candidate);
    }
    return plan;
}

// Keeps the answer in the candidate itself, because both the batch items and the import read
// UsedFile and FileStatusKnown from there.
void CheckCandidatesInFile(TKsefContractorCandidates& ACandidates, TContractorRegistry* ARegistry)
{
    if (!ARegistry)
        return;
    for (TKsefContractorCandidate& c : ACandidates) {
        bool known = false;
        QString message;
        c.UsedFile = ARegistry->CheckFile(c.Contractor, known, message);
        c.FileStatusKnown = known;
        c.FileMessage = message;
    }
}

// One item per candidate in the same order, with nothing left out; the import finds a candidate's
// answer by this position.
TContractorCheckItems CandidateCheckItems(const TKsefContractorCandidates& ACandidates)
{
    TContractorCheckItems items;
    items.reserve(ACandidates.size());
    for (const TKsefContractorCandidate& c : ACandidates)
        items.append({c.Contractor, c.UsedFile, c.FileStatusKnown});
    return items;
}

TContractorRegistryBatch CheckCandidatesInRegistries(const TKsefContractorPlan& APlan, TOnlineRegistryService& AService,
                                                     const QString& ARequesterNip)
{
    return RunRegistryBatch(CandidateCheckItems(APlan.Candidates), AService, ARequesterNip, true, false);
}

TKsefContractorImportResult ImportKsefContractors(const TKsefContractorPlan& APlan, const TContractorRegistryBatch& ABatch,
                                                  TContractorRepository& AContractors, TDateTime ACheckedAt,
                                                  TContractorCheckHistory* AHistory, const QString& AUser)
{
    TKsefContractorImportResult result;
    result.Existing = APlan.Existing;
    result.NoTaxId = APlan.NoTaxId;
    result.Messages = APlan.Messages;
    // A failed batch does not stop the import; it becomes a message and the candidates are still
    // processed.
    if (!ABatch.Error.isEmpty())
        result.Messages << QStringLiteral("Bez weryfikacji w rejestrach: ") + ABatch.Error;

    QStringList registryMessages;
    TContractorList kept;
    for (int i = 0; i < APlan.Candidates.size(); ++i) {
        const TKsefContractorCandidate& candidate = APlan.Candidates[i];
        TContractor c = candidate.Contractor;
        const QString label = Format(QStringLiteral("%s (%s)"), c.Name, c.TaxIdText());
        QStringList itemMessages;
        // Has to come before the address check, since a candidate built from metadata can get its
        // address only here. The count may include contractors that are skipped further down.
        if (ApplyBatchItem(c, ABatch, i, candidate.UsedFile, candidate.FileStatusKnown, ACheckedAt, itemMessages))
            ++result.RegonFilled;
        // Collected without repeats across all candidates, so one registry failure that hits fifty
        // firms is reported once.
        for (const QString& m : itemMessages)
            AddDistinctMessage(registryMessages, m);

        // A contractor without a first address line is not saved; the message sends the user to
        // add it by hand.
        if (c.Address.Line1.trimmed().isEmpty()) {
            ++result.Skipped;
            result.Messages << label + QStringLiteral(": brak adresu na fakturze ") + candidate.InvoiceNumber
                                   + QStringLiteral(" i w REGON - dodaj kontrahenta w kartotece.");
            continue;
        }
        TContractor stored;
        if (AContractors.FindByTaxId(c.TaxIdType, c.TaxIdCountry, c.TaxId, stored)) {
            ++result.Existing; // added by someone else since the plan
            continue;
        }
        // The accounts are set aside so the save gets a contractor without them. They are added
        // afterwards by AddSupplierBankAccounts, which needs the contractor's Id and reports each
        // failure separately.
        const TContractorBankAccounts accounts = c.BankAccounts;
        c.BankAccounts.clear();
        try {
            AContractors.Save(c, KsefContractorSource);
        } catch (const ECompanyError&) {
            // This handler must stay ahead of the general one, as handlers are tried in order. The
            // counts and messages gathered so far are lost to the caller with the throw.
            throw;
        } catch (const Exception& e) {
            // Any other failure costs only this contractor; the loop goes on with the next.
            ++result.Skipped;
            result.Messages << label + QStringLiteral(": ") + e.Message();
            continue;
        }
        ++result.Created;
        result.CreatedNames << c.Name;
        // VatNotActive is a part of VatChecked: three checked firms with one not active give 3 and
        // 1, plus a message for that one.
        if (c.VatStatus != TVatStatus::vsNotChecked) {
            ++result.VatChecked;
            if (c.VatStatus != TVatStatus::vsActive) {
                ++result.VatNotActive;
                result.Messages << Format(QStringLiteral("%s: status VAT - %s."), label, c.VatStatusText());
            }
        }
        QStringList accountErrors;
        // A failed account leaves the saved contractor in place and adds only a message.
        result.Accounts += AddSupplierBankAccounts(AContractors, c.Id, accounts, accountErrors, KsefContractorSource);
        for (const QString& m : accountErrors)
            result.Messages << c.Name + QStringLiteral(" - ") + m;

        // Put back so that the check record and the sharing below see the contractor with its
        // accounts.
        c.BankAccounts = accounts;
        const TContractorChecks checks =
            TContractorCheckHistory::FromContractor(TContractor(), c, AUser, ACheckedAt, QString(), 0, QString());
        AddCheckHistory(AHistory, checks, result.Messages);
        // Only contractors with something in their check record are shared.
        if (!checks.isEmpty())
            kept.append(c);
    }
    for (const QString& m : registryMessages)
        result.Messages << QStringLiteral("Rejestry: ") + m;

    // Shared in one call after the loop; with nothing kept, result.Shared stays at its defaults.
    if (!kept.isEmpty()) {
        result.Shared = ShareResults(AContractors, kept, ACheckedAt, AUser, false);
        result.Messages << result.Shared.Messages;
    }
    return result;
}

// Builds one sentence, leaving out the optional parts that are zero. Created 3, Existing 2,
// VatChecked 3, VatNotActive 1 and RegonFilled 2 give "Nowi kontrahenci w kartotece: 3, już w
// kartotece: 2, status VAT sprawdzony: 3 (w tym nie są czynnymi podatnikami VAT: 1), znalezieni w
// REGON: 2."
QString ContractorImportSummary(const TKsefContractorImportResult& AResult)
{
    QString s = Format(QStringLiteral("Nowi kontrahenci w kartotece: %d, już w kartotece: %d"), AResult.Created, AResult.Existing);
    if (AResult.Created > 0) {
        s += Format(QStringLiteral(", status VAT sprawdzony: %d"), AResult.VatChecked);
        if (AResult.VatNotActive > 0)
            s += Format(QStringLiteral(" (w tym nie są czynnymi podatnikami VAT: %d)"), AResult.VatNotActive);
        s += Format(QStringLiteral(", znalezieni w REGON: %d"), AResult.RegonFilled);
    }
    if (AResult.Accounts > 0)
        s += Format(QStringLiteral(", rachunki bankowe: %d"), AResult.Accounts);
    if (AResult.Skipped > 0)
        s += Format(QStringLiteral(", pominięci: %d"), AResult.Skipped);
    if (AResult.NoTaxId > 0)
        s += Format(QStringLiteral(", faktury bez NIP kontrahenta: %d"), AResult.NoTaxId);
    s += u'.';
    const QString shared = ShareResultSummary(AResult.Shared);
    if (!shared.isEmpty())
        s += u' ' + shared;
    return s;
}
