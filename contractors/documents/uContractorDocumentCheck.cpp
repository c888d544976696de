/*
 * Checks the contractor of a document in the registries and records the outcome. ResolveContractor
 * picks the register's row or builds a contractor from the document, with id 0 marking the latter;
 * CanCheck and CheckedOnDay tell whether a look-up is possible and still needed that day. Lookup
 * then marks the flat-file checks on the calling thread, queries the registries there or in the
 * thread pool, and hands a batch to the callback. Complete takes that batch, writes to the
 * register and the history or to the history alone, and returns the sentence it has logged.
 */
#include "contractors/documents/uContractorDocumentCheck.h"

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/register/uContractorShare.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

// The program's own exceptions carry a Unicode message; the text of others is read as UTF-8.
QString DocumentCheckErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Zero means no date, so two unset dates are not the same day. The time is dropped: 100.1 and
// 100.9 match, 100.9 and 101.1 do not.
bool SameDay(TDateTime A, TDateTime B) { return A != 0 && B != 0 && DateOf(A) == DateOf(B); }

} // namespace

TContractorDocumentRef TContractorDocumentRef::Make(const QString& AKind, int AId, const QString& ADescription, const QString& ARole)
{
    return TContractorDocumentRef{AKind, AId, ADescription, ARole};
}

// Returns whether the contractor can be checked, not whether it was found; AContractor is filled
// in both cases.
bool TContractorDocumentCheck::ResolveContractor(TContractorRepository* ARepository, int AContractorId, TTaxIdType ATaxIdType,
                                                 const QString& ATaxIdCountry, const QString& ATaxId, const QString& AName,
                                                 TContractor& AContractor)
{
    bool found = false;
    if (ARepository && AContractorId > 0) {
        try {
            found = ARepository->FindById(AContractorId, AContractor);
        } catch (const std::exception& e) {
            // A contractor that cannot be read is checked from the document's data instead.
            LogWarning(QStringLiteral("Sprawdzenie kontrahenta przy dokumencie: ") + DocumentCheckErrorText(e));
            found = false;
        }
    }
    // Also reached after a failed read, so the whole contractor is replaced and nothing half-read
    // remains.
    if (!found) {
        TContractor c;
        InitContractor(c);
        c.TaxIdType = ATaxIdType;
        c.TaxIdCountry = ATaxIdCountry;
        c.TaxId = ATaxId;
        c.Name = AName;
        c.ShortName = AName;
        AContractor = NormalizeContractor(c);
        // The later steps take an id above zero as "in the register", so a contractor known only
        // from the document must have none.
        AContractor.Id = 0;
    }
    return IsRegistryCheckable(AContractor);
}

bool TContractorDocumentCheck::CanCheck(TContractorRegistry* ARegistry, const TContractor& /*AContractor*/)
{
    return ARegistry && ARegistry->Service();
}

bool TContractorDocumentCheck::CheckedOnDay(const TContractor& AContractor, TContractorCheckHistory* AHistory, TDateTime ADay)
{
    // The stored status is enough only for a contractor from the register; otherwise the history
    // decides.
    if (AContractor.Id > 0 && AContractor.VatStatus != TVatStatus::vsNotChecked && SameDay(AContractor.VatStatusDate, ADay))
        return true;
    if (!AHistory)
        return false;
    const bool euVat = AContractor.IsEuVat();
    for (const TContractorCheck& check : AHistory->ForTaxId(AContractor.TaxId, euVat ? AContractor.TaxIdCountry : QString())) {
        if (check.HasAccount() || !SameDay(check.CheckedAt, ADay))
            continue;
        // Both sides must agree: an EU VAT number needs a VIES check, a NIP needs one from any
        // other source. A VIES row for a NIP gives true == false and is passed over.
        if ((check.Source == TContractorCheckSource::ccsVies) == euVat)
            return true;
    }
    return false;
}

void TContractorDocumentCheck::Lookup(TContractorRegistry* ARegistry, const TContractor& AContractor,
                                      const TContractorDocumentCheckComplete& AComplete, bool AAsynchronous,
                                      const std::shared_ptr<void>& AKeep)
{
    if (!ARegistry || !AComplete)
        return;
    // Kept apart from the item, so that Complete can compare the state before the check with the
    // result.
    const TContractor before = AContractor;
    TContractorCheckItems items{TContractorCheckItem{AContractor, false, false}};
    try {
        // A flat file that fails is only logged; the query still goes to the registries.
        MarkFileChecks(items, ARegistry);
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Sprawdzenie kontrahenta przy dokumencie - plik płaski: ") + DocumentCheckErrorText(e));
    }
    TOnlineRegistryService* service = ARegistry->Service();
    const QString requester = ARegistry->RequesterNip;
    // The query touches only the copied item, the service and the requester NIP.
    const auto query = [items, service, requester] {
        TContractorRegistryBatch batch;
        if (!service) {
            batch.Error = QStringLiteral("Usługa rejestrów jest niedostępna.");
            return batch;
        }
        try {
            // An exception must not leave a pool task, as that would end the program, so it
            // becomes the batch's error text.
            batch = RunRegistryBatch(items, *service, requester, false, false);
        } catch (const std::exception& e) {
            batch = TContractorRegistryBatch();
            batch.Error = DocumentCheckErrorText(e);
        }
        return batch;
    };
    if (!AAsynchronous) {
        AComplete(before, items, query());
        return;
    }
    // The worker only queries. The completion is queued to the application object's thread, where
    // it may use the repositories; AKeep is held by both lambdas, so what it owns lives until the
    // completion has run.
    QThreadPool::globalInstance()->start([query, before, items, AComplete, AKeep] {
        const TContractorRegistryBatch batch = query();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [before, items, batch, AComplete, AKeep] { AComplete(before, items, batch); },
            Qt::QueuedConnection);
    });
}

QString TContractorDocumentCheck::Complete(TContractorRepository* AContractors, TContractorCheckHistory* AHistory,
                                           const TContractor& ABefore, const TContractorCheckItem& AItem,
                                           const TContractorRegistryBatch& ABatch, const TContractorDocumentRef& ARef,
                                           const QString& AUser, TDateTime ACheckedAt, bool& AWarn)
{
    AWarn = false;
    const TContractor& checked = AItem.Contractor;
    const QString label = Format(QStringLiteral("%s %s (%s)"), ARef.Role, checked.Name, checked.TaxIdText()).trimmed();
    QStringList messages;
    TContractor result = checked;
    if (checked.Id > 0 && AContractors) {
        const TContractorCheckResult applied = ApplyRegistryBatch({AItem}, ABatch, *AContractors, ACheckedAt, AHistory, AUser,
                                                                  ARef.Kind, ARef.Id, ARef.Description);
        messages = applied.Messages;
        // The other companies get the contractors as just saved, so this must follow
        // ApplyRegistryBatch.
        const TContractorShareResult shared = ShareResults(*AContractors, applied.Contractors, ACheckedAt, AUser, false);
        for (const QString& m : shared.Messages)
            LogWarning(QStringLiteral("Przeniesienie sprawdzenia kontrahenta do innej firmy: ") + m);
        // The sentence reports what the register now holds; if the row cannot be found, the
        // checked copy serves instead.
        TContractor reloaded;
        if (AContractors->FindById(checked.Id, reloaded))
            result = reloaded;
    } else {
        QStringList applyMessages;
        // The batch was made for a single item, hence index 0. The result stays in memory, and
        // only the history is written.
        ApplyBatchItem(result, ABatch, 0, AItem.UsedFile, AItem.FileStatusKnown, ACheckedAt, applyMessages);
        if (!ABatch.Error.isEmpty())
            messages << QStringLiteral("Bez weryfikacji w rejestrach: ") + ABatch.Error;
        for (const QString& m : applyMessages)
            messages << QStringLiteral("Rejestry: ") + m;
        AddCheckHistory(AHistory,
                        TContractorCheckHistory::FromContractor(ABefore, result, AUser, ACheckedAt, ARef.Kind, ARef.Id, ARef.Description),
                        messages);
    }
    // The date tells whether this check gave a status. One left from yesterday after a failed
    // query counts as not checked: the line is logged as a warning, but AWarn stays false.
    const bool statusChecked = SameDay(result.VatStatusDate, ACheckedAt);
    QString sentence;
    if (statusChecked) {
        sentence = Format(QStringLiteral("%s: %s."), label, VatStatusName(result.VatStatus, result.IsEuVat()));
        AWarn = result.VatStatus != TVatStatus::vsActive;
    } else {
        sentence = Format(QStringLiteral("%s: statusu nie sprawdzono."), label);
    }
    if (!messages.isEmpty())
        sentence += QLatin1Char(' ') + messages.join(QLatin1Char(' '));
    if (!ARef.Description.isEmpty())
        sentence += Format(QStringLiteral(" (%s)"), ARef.Description);
    const QString line = QStringLiteral("Sprawdzenie kontrahenta przy dokumencie: ") + sentence;
    if (AWarn || !statusChecked)
        LogWarning(line);
    else
        LogInfo(line);
    return sentence;
}
