/*
 * Checks the sellers of received purchase invoices in four steps that hand on one plan.
 * PlanSupplierCheck reads each seller from the invoice XML, CheckSupplierPlanInFile marks what the
 * local file could tell, CheckSupplierPlanInRegistries queries the online service, and
 * ApplySupplierCheck records the outcome and gathers the warnings. Invoices, checks and batch
 * results are matched by index alone, so the plan must not be reordered or filtered between the
 * steps.
 */
#include "ksef/inbox/uKsefSupplierCheck.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uContractorRegistry.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseSupplier.h"

#include <QSet>

Currency PlnAmountOf(const TPlnAmountFunc& APlnAmount, const QString& ACurrencyCode, TDateTime ADate, Currency AAmount)
{
    const QString code = ACurrencyCode.trimmed().toUpper();
    if (code.isEmpty() || code == QStringLiteral("PLN"))
        return AAmount;
    if (!APlnAmount)
        return Currency::FromInt(-1);
    try {
        return APlnAmount(code, ADate, AAmount);
    } catch (const std::exception&) {
        // No rate for the day: the warning treats the amount as unknown.
        return Currency::FromInt(-1);
    }
}

QString SupplierCheckDocument(const QString& AInvoiceNumber)
{
    return QStringLiteral("Faktura zakupu ") + AInvoiceNumber + QStringLiteral(" (KSeF)");
}

TKsefSupplierPlan PlanSupplierCheck(TKsefInboxRepository& AInbox, const QString& AEnvironmentCode, TContractorCheckHistory* AHistory,
                                    TContractorRepository* AContractors, bool AOnlyUnchecked, const TPlnAmountFunc& APlnAmount)
{
    TKsefSupplierPlan plan;
    // Stays empty unless only unchecked invoices are wanted and a history is given; an empty set
    // filters nothing out.
    QSet<int> checked;
    if (AOnlyUnchecked && AHistory)
        for (const TContractorCheck& c : AHistory->ForDocuments(QString::fromLatin1(KsefCheckDocumentKind)))
            checked.insert(c.DocumentId);

    for (const TKsefInboxItem& item : AInbox.List(AEnvironmentCode)) {
        if (!IsPurchaseInboxKind(item.Kind) || checked.contains(item.Id))
            continue;
        // The seller is read from the XML, so an item without a file can't be checked; it is
        // counted for the user instead.
        if (!item.HasXml) {
            ++plan.NoFile;
            continue;
        }
        TContractor supplier;
        try {
            if (!SupplierFromInvoiceXml(AInbox.LoadXml(item.Id), supplier))
                continue;
        } catch (const std::exception&) {
            continue; // an unreadable file is left out without a word
        }
        if (supplier.TaxIdType != TTaxIdType::tiNip) {
            ++plan.NoNip;
            continue;
        }
        TContractor known;
        // Only the Id comes from the stored contractor. The other data stay as read from the
        // invoice, since it is the invoice's own details that are checked.
        if (AContractors && AContractors->FindByTaxId(TTaxIdType::tiNip, QString(), supplier.TaxId, known))
            supplier.Id = known.Id;

        TKsefSupplierInvoice invoice;
        invoice.InboxId = item.Id;
        invoice.InvoiceNumber = item.Metadata.InvoiceNumber;
        invoice.Gross = item.Metadata.GrossAmount;
        invoice.CurrencyCode = item.Metadata.CurrencyCode;
        invoice.GrossPln = PlnAmountOf(APlnAmount, item.Metadata.CurrencyCode, item.Metadata.IssueDate, item.Metadata.GrossAmount);
        // The state before any check; ApplySupplierCheck passes it with the checked contractor
        // when it builds the history records.
        invoice.Original = supplier;
        plan.Invoices.append(invoice);
        // Added together with the invoice, which keeps both lists at the same length and index.
        plan.Checks.append({supplier, false, false});
    }
    return plan;
}

void CheckSupplierPlanInFile(TKsefSupplierPlan& APlan, TContractorRegistry* ARegistry)
{
    if (!ARegistry)
        return;
    for (TContractorCheckItem& item : APlan.Checks) {
        bool known = false;
        QString message;
        // The two flags travel with the item to ApplySupplierCheck; the message goes no further
        // than this loop.
        item.UsedFile = ARegistry->CheckFile(item.Contractor, known, message);
        item.FileStatusKnown = known;
    }
}

TContractorRegistryBatch CheckSupplierPlanInRegistries(const TKsefSupplierPlan& APlan, TOnlineRegistryService& AService)
{
    return RunRegistryBatch(APlan.Checks, AService, QString(), false, false);
}

TKsefSupplierResult ApplySupplierCheck(const TKsefSupplierPlan& APlan, const TContractorRegistryBatch& ABatch,
                                       TContractorCheckHistory* AHistory, const QString& AUser, TDateTime ACheckedAt,
                                       TContractorRepository* AContractors)
{
    TKsefSupplierResult result;
    // A batch error is reported but does not end the method: the items are still gone through,
    // with what the file gave them.
    if (!ABatch.Error.isEmpty())
        result.Messages << QStringLiteral("Bez weryfikacji w Wykazie VAT: ") + ABatch.Error;
    QStringList registryMessages;
    TContractorList kept;
    const QString kind = QString::fromLatin1(KsefCheckDocumentKind);
    for (int i = 0; i < APlan.Invoices.size() && i < APlan.Checks.size(); ++i) {
        const TKsefSupplierInvoice& invoice = APlan.Invoices[i];
        const TContractorCheckItem& item = APlan.Checks[i];
        TContractor after = item.Contractor;
        QStringList itemMessages;
        ApplyBatchItem(after, ABatch, i, item.UsedFile, item.FileStatusKnown, ACheckedAt, itemMessages);
        for (const QString& m : itemMessages)
            AddDistinctMessage(registryMessages, m);

        const TContractorChecks checks = TContractorCheckHistory::FromContractor(
            invoice.Original, after, AUser, ACheckedAt, kind, invoice.InboxId, SupplierCheckDocument(invoice.InvoiceNumber));
        // Without a check result the invoice gets no history record, is not counted and is not
        // shared, so a later run for unchecked invoices plans it again.
        if (checks.isEmpty())
            continue;
        AddCheckHistory(AHistory, checks, result.Messages);
        ++result.Checked;
        kept.append(after);
        bool warning = false;
        const QString summary =
            TContractorCheckHistory::DocumentSummary(checks, invoice.Gross, invoice.CurrencyCode, warning, invoice.GrossPln);
        if (warning) {
            ++result.Warnings;
            result.Messages << Format(QStringLiteral("%s (%s): %s"), invoice.InvoiceNumber, after.Name, summary);
        }
    }
    // Added after the loop, so the warnings about single invoices come before the registry
    // messages.
    for (const QString& m : registryMessages)
        result.Messages << QStringLiteral("Wykaz VAT: ") + m;
    if (AContractors && !kept.isEmpty()) {
        result.Shared = ShareResults(*AContractors, kept, ACheckedAt, AUser, true);
        result.Messages << result.Shared.Messages;
    }
    return result;
}

QString SupplierCheckSummary(const TKsefSupplierResult& AResult)
{
    QString s = Format(QStringLiteral("Dostawcy sprawdzeni (status VAT, rachunki na białej liście): %d"), AResult.Checked);
    // With 5 checked and 2 warnings the text ends "5, ostrzeżenia: 2."; with no warnings it ends
    // "5."
    if (AResult.Warnings > 0)
        s += Format(QStringLiteral(", ostrzeżenia: %d"), AResult.Warnings);
    s += u'.';
    const QString shared = ShareResultSummary(AResult.Shared);
    if (!shared.isEmpty())
        s += u' ' + shared;
    return s;
}
