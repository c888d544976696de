/*
 * Carries the result of a registry check from one company's contractors to the matching
 * contractors of the other companies in the database. For each company, ShareResults looks up
 * every checked contractor by tax id, lets MergeRegistryData take over the newer data, and saves
 * the outcome with its check history. Each company has its own transaction and each contractor a
 * savepoint inside it, so a failure costs as little as possible. Counts and messages gather in one
 * result, which ShareResultSummary turns into text for the user.
 */
#include "contractors/register/uContractorShare.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "db/uDbTransaction.h"
#include "platform/rtl/Format.h"

#include <memory>

// Reduces an account number to the form used for comparison only. Case and separators go first,
// because the prefix test needs "PL" in capitals at the very start: "pl 61-1090" becomes
// "PL611090", then "611090", and so equals "61 1090".
QString AccountMatchKey(const QString& AAccountNumber)
{
    QString key = AAccountNumber.toUpper();
    key.remove(u' ');
    key.remove(u'-');
    if (key.startsWith(QStringLiteral("PL")))
        key.remove(0, 2);
    return key;
}

// Returns true when at least one value was taken over, which tells the caller whether a write is
// needed. Dates must be strictly newer, so merging the same result twice changes nothing the
// second time.
bool MergeRegistryData(TContractor& ATarget, const TContractor& ASource)
{
    bool changed = false;
    if (ASource.VatStatusDate > 0 && ASource.VatStatusDate > ATarget.VatStatusDate) {
        ATarget.VatStatus = ASource.VatStatus;
        ATarget.VatStatusDate = ASource.VatStatusDate;
        ATarget.VatRequestId = ASource.VatRequestId;
        changed = true;
    }
    // Both sides must be identified by NIP; for other tax id types the VIES data stays as it was.
    if (ATarget.TaxIdType == TTaxIdType::tiNip && ASource.TaxIdType == TTaxIdType::tiNip && ASource.ViesDate > ATarget.ViesDate) {
        ATarget.ViesActive = ASource.ViesActive;
        ATarget.ViesDate = ASource.ViesDate;
        changed = true;
    }
    // REGON has no date to compare, so it only fills a blank and never replaces a stored number.
    if (ATarget.Regon.trimmed().isEmpty() && !ASource.Regon.trimmed().isEmpty()) {
        ATarget.Regon = ASource.Regon;
        changed = true;
    }
    // Accounts are matched, never added. Since the target's date moves with each match, the newest
    // source entry wins in either order: with a target date of 3, sources dated 5 and 7 end at 7.
    for (TContractorBankAccount& t : ATarget.BankAccounts)
        for (const TContractorBankAccount& s : ASource.BankAccounts)
            if (s.WhiteListStatus != TWhiteListStatus::wlNotChecked && s.WhiteListDate > t.WhiteListDate
                && AccountMatchKey(s.AccountNumber) == AccountMatchKey(t.AccountNumber)) {
                t.WhiteListStatus = s.WhiteListStatus;
                t.WhiteListDate = s.WhiteListDate;
                t.WhiteListRequestId = s.WhiteListRequestId;
                changed = true;
            }
    return changed;
}

// A failure to add the records becomes a message instead of an exception; a null history or an
// empty check list does nothing.
void AddCheckHistory(TContractorCheckHistory* AHistory, const TContractorChecks& AChecks, QStringList& AMessages)
{
    if (!AHistory || AChecks.isEmpty())
        return;
    try {
        AHistory->Add(AChecks);
    } catch (const Exception& e) {
        AMessages << QStringLiteral("Historia sprawdzeń: ") + e.Message();
    }
}

// Returns an empty result for an empty list, a repository without a company, or a company that
// cannot be found. ASource serves only for its company id, its connection and the final VIES
// refresh.
TContractorShareResult ShareResults(TContractorRepository& ASource, const TContractorList& AContractors, TDateTime ACheckedAt,
                                    const QString& AUser, bool AIncludeSource)
{
    TContractorShareResult result;
    const int sourceId = ASource.CompanyId();
    if (AContractors.isEmpty() || sourceId < 1)
        return result;
    TDbConnection& connection = ASource.Connection();
    TCompanyRepository companies(&connection);
    TCompany source;
    if (!companies.FindById(sourceId, source))
        return result;
    const QString sourceName = source.ShortName.trimmed().isEmpty() ? source.Name : source.ShortName;
    bool viesChanged = false;
    for (const TCompany& company : companies.GetCompanies()) {
        const bool isSource = company.Id == sourceId;
        if (isSource && !AIncludeSource)
            continue;
        TContractorRepository repository(&connection, company.Id);
        std::unique_ptr<TContractorCheckHistory> history;
        const QString changeSource = isSource ? QStringLiteral("Sprawdzenie w rejestrach")
                                              : QStringLiteral("Sprawdzenie w innej firmie ") + sourceName;
        // Counted per company and added to the totals only after the commit, so a failed
        // transaction adds nothing.
        int updatedHere = 0;
        QStringList messagesHere;
        const auto shareInto = [&] {
            for (const TContractor& s : AContractors) {
                TContractor stored; // one read, accounts included; the write below does not read it again
                if (!repository.FindRegistryTarget(s.TaxIdType, s.TaxIdCountry, s.TaxId, stored))
                    continue;
                TContractor target = stored;
                if (!MergeRegistryData(target, s))
                    continue;
                const QString label =
                    Format(QStringLiteral("%s (%s), firma %s"), stored.ShortName, stored.TaxIdText(), company.ShortName);
                // Kept apart until the savepoint succeeds; if it fails, only the contractor's own
                // error is reported.
                QStringList historyMessages;
                try {
                    // The check records and the contractor are written together or not at all.
                    RunInSavepoint(connection, [&] {
                        if (!isSource) {
                            if (!history)
                                history = std::make_unique<TContractorCheckHistory>(&connection, company.Id);
                            AddCheckHistory(history.get(),
                                            TContractorCheckHistory::FromContractor(stored, target, AUser, ACheckedAt,
                                                                                    QStringLiteral("FIRMA"), sourceId,
                                                                                    QStringLiteral("Sprawdzenie w firmie ") + sourceName),
                                            historyMessages);
                        }
                        if (repository.SaveRegistryData(stored, target, changeSource))
                            viesChanged = true;
                    });
                    ++updatedHere;
                } catch (const Exception& e) {
                    // While the transaction is still open, only this contractor is lost and the
                    // loop goes on.
                    if (!connection.InTransaction())
                        throw; // the engine ended the transaction itself: nothing more of this company can be kept
                    messagesHere << label + QStringLiteral(": ") + e.Message();
                    continue;
                }
                messagesHere << historyMessages;
            }
        };
        try {
            // One commit per company: a batch of hundreds of contractors must not wait for a disk flush each.
            RunInTransaction(connection, shareInto);
        } catch (const Exception& e) {
            // Messages collected before the failure are still reported, and the next company gets
            // its own transaction.
            result.Messages << messagesHere
                            << Format(QStringLiteral("Firma %s: wyniku nie zapisano - %s"), company.ShortName, e.Message());
            continue;
        }
        (isSource ? result.SourceUpdated : result.Updated) += updatedHere;
        result.Messages << messagesHere;
        if (!isSource && updatedHere > 0)
            ++result.Companies;
    }
    // The VIES list is read from the whole table: once for the batch, not once per contractor.
    if (viesChanged)
        ASource.RefreshViesActiveNips();
    return result;
}

// Gives an empty string when nothing was updated.
QString ShareResultSummary(const TContractorShareResult& AResult)
{
    QStringList parts;
    if (AResult.SourceUpdated > 0)
        parts << Format(QStringLiteral("Wynik zapisany w kartotece kontrahentów: %d."), AResult.SourceUpdated);
    if (AResult.Updated > 0)
        parts << Format(QStringLiteral("Wynik przeniesiony do tych samych kontrahentów w innych firmach: %d (firm: %d)."),
                        AResult.Updated, AResult.Companies);
    return parts.join(u' ');
}
