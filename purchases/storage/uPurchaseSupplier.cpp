/*
 * Turns the sellers of purchase invoices into contractors of the register and attaches the
 * purchases to them. The tax number decides whether a purchase gets an existing contractor or a
 * new one, and bank accounts are stored one at a time once the contractor has an id. Both linking
 * passes touch only purchases whose ContractorId is 0, so a repeated run goes past those already
 * linked. While contractors and accounts are being created, a company error leaves the pass, and
 * other program exceptions become messages.
 */
#include "purchases/storage/uPurchaseSupplier.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uCompany.h"
#include "invoices/model/uInvoice.h"
#include "invoices/model/uInvoiceParty.h"
#include "ksef/uInvoiceXml.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

namespace {

QString SupplierSource()
{
    return QStringLiteral("Dostawca z faktury zakupu");
}

// Both parts are needed: a number whose type is tiNone does not count, nor does a type with a
// blank number. The linking passes test this before they look up a contractor by tax number.
bool SupplierHasTaxId(const TContractor& AContractor)
{
    return AContractor.TaxIdType != TTaxIdType::tiNone && !AContractor.TaxId.trimmed().isEmpty();
}

// Compares the numbers as exact text, so callers pass one that has already gone through
// NormalizeBankAccount.
bool SupplierHasAccount(const TContractorBankAccounts& AAccounts, const QString& ANumber)
{
    for (const TContractorBankAccount& a : AAccounts)
        if (a.AccountNumber == ANumber)
            return true;
    return false;
}

} // namespace

bool SupplierFromInvoiceXml(const QString& AXml, TContractor& AContractor)
{
    // Cleared before parsing, so the caller's old data is gone even when Parse throws.
    AContractor = TContractor();
    const TInvoice invoice = TInvoiceXml::Parse(AXml);
    if (!invoice.HasParty(TInvoicePartyKind::ipkSeller))
        return false;
    // The party's conversion reads its buyer: the seller goes there.
    TInvoiceParties parties;
    parties.Buyer = invoice.Party(TInvoicePartyKind::ipkSeller);
    TContractor c = parties.ToContractor();
    if (c.Name.trimmed().isEmpty())
        return false;

    // The accounts take the currency of the invoice: " eur " becomes EUR, and a blank code becomes
    // PLN.
    const QString code = invoice.CurrencyCode.trimmed().toUpper();
    const QString currency = code.isEmpty() ? QStringLiteral("PLN") : code;
    for (const TInvoiceBankAccount& b : invoice.BankAccounts) {
        if (b.Factor || b.Number.trimmed().isEmpty())
            continue;
        TContractorBankAccount a;
        a.AccountNumber = b.Number;
        a.Currency = currency;
        a.Swift = b.Swift;
        a.BankName = b.BankName;
        a.Description = b.Description;
        // The first account kept becomes the default. With a factor's account followed by two
        // others, the factor's is skipped before this point, so the second gets the flag and the
        // third does not.
        a.IsDefault = c.BankAccounts.isEmpty();
        // Must come before the domestic test and the duplicate check, so that two spellings which
        // normalize to one number are kept once.
        a = NormalizeBankAccount(a);
        a.WhiteListStatus = a.IsDomestic() ? TWhiteListStatus::wlNotChecked : TWhiteListStatus::wlNotApplicable;
        if (!SupplierHasAccount(c.BankAccounts, a.AccountNumber))
            AppendBankAccount(c.BankAccounts, a);
    }
    AContractor = c;
    return true;
}

TContractor SupplierContractorFromPurchase(TPurchaseRepository& ARepository, const TPurchaseInvoice& AInvoice)
{
    // The header's data is the fallback for a purchase without a file, a file without a named
    // seller and a failed read.
    TContractor result = AInvoice.SupplierContractor();
    if (AInvoice.HasXml && AInvoice.Id > 0) {
        try {
            // A separate object is needed because SupplierFromInvoiceXml empties its output first;
            // passing result would lose the header's data on failure.
            TContractor fromFile;
            if (SupplierFromInvoiceXml(ARepository.LoadXml(AInvoice.Id), fromFile))
                result = fromFile;
        } catch (const std::exception&) {
            // A file that cannot be read leaves the supplier as the header gives it.
        }
    }
    result.Notes = Format(QStringLiteral("Dodany z faktury zakupu %s."), AInvoice.Number);
    return result;
}

int AddSupplierBankAccounts(TContractorRepository& AContractors, int AContractorId, const TContractorBankAccounts& AAccounts,
                            QStringList& AErrors, const QString& ASource)
{
    AErrors.clear();
    if (AAccounts.isEmpty())
        return 0;
    const QString source = ASource.isEmpty() ? SupplierSource() : ASource;
    // Read once and extended after each successful save, so a number that occurs twice in
    // AAccounts is also stored once.
    TContractorBankAccounts known = AContractors.GetBankAccounts(AContractorId);
    int added = 0;
    for (const TContractorBankAccount& given : AAccounts) {
        TContractorBankAccount a = NormalizeBankAccount(given);
        // The given account may carry the id of another record; it is saved here as one without an
        // id.
        a.Id = 0;
        if (SupplierHasAccount(known, a.AccountNumber))
            continue;
        try {
            AContractors.SaveBankAccount(AContractorId, a, source);
        } catch (const ECompanyError&) {
            // Handlers are tried in order, so this one stands before the broader one, which would
            // turn a company error into a message about one account.
            throw;
        } catch (const Exception& e) {
            AErrors << Format(QStringLiteral("Rachunek %s: %s"), a.DisplayNumber(), e.Message());
            continue;
        }
        AppendBankAccount(known, a);
        ++added;
    }
    return added;
}

int LinkSuppliersByTaxId(TPurchaseRepository& ARepository, TContractorRepository& AContractors, const QString& AUser,
                         QStringList& ANotes)
{
    ANotes.clear();
    int linked = 0;
    for (const TPurchaseInvoice& p : ARepository.List(TPurchaseListFilter())) {
        if (p.ContractorId != 0)
            continue;
        // Uses only the header's supplier; the stored XML is not read in this pass.
        const TContractor supplier = p.SupplierContractor();
        if (!SupplierHasTaxId(supplier))
            continue;
        TContractor found;
        if (!AContractors.FindByTaxId(supplier.TaxIdType, supplier.TaxIdCountry, supplier.TaxId, found))
            continue;
        ARepository.SetContractor(p.Id, found.Id, AUser);
        // Read straight after SetContractor, in the same turn of the loop, so that the notes get
        // the number of the purchase that caused them.
        for (const QString& note : ARepository.CorrectionNotes())
            ANotes << p.Number + QStringLiteral(": ") + note;
        ++linked;
    }
    return linked;
}

TSupplierLinkResult CreateAndLinkSuppliers(TPurchaseRepository& ARepository, TContractorRepository& AContractors,
                                           const QString& AUser)
{
    TSupplierLinkResult r;
    // The index below is signed, so an empty list starts at -1 and the loop does not run; three
    // purchases are visited as 2, 1, 0.
    const QList<TPurchaseInvoice> purchases = ARepository.List(TPurchaseListFilter());
    // Oldest first, so that a contractor created for one purchase is found by the later ones.
    for (qsizetype i = purchases.size() - 1; i >= 0; --i) {
        const TPurchaseInvoice& p = purchases[i];
        if (p.ContractorId != 0)
            continue;
        const QString label = Format(QStringLiteral("%s (%s)"), p.Number, p.SupplierName);
        TContractor supplier = SupplierContractorFromPurchase(ARepository, p);
        if (!SupplierHasTaxId(supplier)) {
            ++r.Skipped;
            r.Messages << label + QStringLiteral(": brak NIP / numeru VAT dostawcy - dodaj go w oknie faktury.");
            continue;
        }
        int contractorId = 0;
        TContractor found;
        // Looked up before the address is tested, so a purchase without an address can still be
        // linked to a known contractor. The bank accounts of a contractor found here are left as
        // they are.
        if (AContractors.FindByTaxId(supplier.TaxIdType, supplier.TaxIdCountry, supplier.TaxId, found)) {
            contractorId = found.Id;
        } else if (supplier.Address.Line1.trimmed().isEmpty()) {
            ++r.Skipped;
            r.Messages << label + QStringLiteral(": brak adresu dostawcy (faktura bez pliku KSeF) - dodaj go w oknie faktury.");
            continue;
        } else {
            // Taken off the contractor before it is saved, so that an account that cannot be
            // stored costs only a message and not the whole contractor.
            const TContractorBankAccounts accounts = supplier.BankAccounts;
            supplier.BankAccounts.clear();
            try {
                // The code below relies on supplier.Id being filled by this call.
                AContractors.Save(supplier, SupplierSource());
            } catch (const ECompanyError&) {
                throw;
            } catch (const Exception& e) {
                ++r.Skipped;
                r.Messages << label + QStringLiteral(": ") + e.Message();
                continue;
            }
            ++r.Created;
            r.CreatedNames << supplier.Name;
            // A list of its own, because AddSupplierBankAccounts clears the one it gets and would
            // wipe the messages gathered so far.
            QStringList errors;
            r.Accounts += AddSupplierBankAccounts(AContractors, supplier.Id, accounts, errors);
            for (const QString& e : errors)
                r.Messages << supplier.Name + QStringLiteral(" - ") + e;
            contractorId = supplier.Id;
        }
        ARepository.SetContractor(p.Id, contractorId, AUser);
        for (const QString& note : ARepository.CorrectionNotes())
            r.Corrections << p.Number + QStringLiteral(": ") + note;
        // Counts purchases, not contractors: two purchases of one new supplier give Created 1 and
        // Linked 2.
        ++r.Linked;
    }
    return r;
}

// The first two counts are shown even at zero, the others only above it. Created 1, Linked 2,
// Accounts 0 and Skipped 1 give "Nowi kontrahenci w kartotece: 1, powiązane faktury: 2, pominięte
// faktury: 1."
QString SupplierLinkSummary(const TSupplierLinkResult& AResult)
{
    QString s = Format(QStringLiteral("Nowi kontrahenci w kartotece: %d, powiązane faktury: %d"), AResult.Created, AResult.Linked);
    if (AResult.Accounts > 0)
        s += Format(QStringLiteral(", rachunki bankowe: %d"), AResult.Accounts);
    if (AResult.Skipped > 0)
        s += Format(QStringLiteral(", pominięte faktury: %d"), AResult.Skipped);
    return s + QLatin1Char('.');
}
