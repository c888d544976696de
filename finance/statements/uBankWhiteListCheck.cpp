/*
 * Values each outgoing payment in złoty, finds the payee's NIP, decides whether the paid account
 * is on the VAT white list and turns the stored outcome into screen texts and a ZAW-NR printout.
 * Check drives a run in three passes: a local pass over the items with the flat file, one online
 * pass for what is still open, and a last pass that saves, records history and counts. TPending
 * carries an expense between the passes, and status bwsNone in it means undecided. The text
 * functions read only the stored outcome, so they need a prior run to have anything definite to
 * say.
 */
#include "finance/statements/uBankWhiteListCheck.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/uOnlineRegistry.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "vat/register/uTaxOffices.h"
#include "vat/register/uVatSettings.h"

#include <QMap>
#include <algorithm>

namespace {

const Currency BwlLimit = Currency::FromInt(15000);

QString BwlDay(TDateTime ADate)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate);
}

QString BwlFlatFileEvidence(const TWhiteListCheck& ACheck)
{
    return Format(QStringLiteral("%s %s nr %d"), QStringLiteral("Plik płaski"), BwlDay(ACheck.FileDate), ACheck.Id);
}

// Expenses are stored as negative amounts, so -20 000 becomes 20 000 and can be compared with the
// limit and printed.
Currency BwlPaid(const TStoredBankOperation& AItem)
{
    return -AItem.Operation.Amount;
}

// The cost exclusion for a payment off the white list: the PIT act for KPiR, the CIT act for books of account.
QString BwlCostRule(bool ABooks)
{
    return ABooks ? QStringLiteral("art. 15d ust. 1 pkt 2 ustawy o CIT") : QStringLiteral("art. 22p ustawy o PIT");
}

// These three outcomes rest on an answer about the taxpayer. They alone go to the history, and a
// pending-only run does not repeat them; bwsBelowLimit is tested separately there because no list
// was asked.
bool BwlDefinite(TBankWhiteListStatus AStatus)
{
    return AStatus == bwsListed || AStatus == bwsNotListed || AStatus == bwsNotActive;
}

} // namespace

TBankWhiteListChecker::TBankWhiteListChecker(TBankStatementRepository* AStatements, TPurchaseRepository* APurchases,
                                             TContractorRepository* AContractors)
    : FStatements(AStatements), FPurchases(APurchases), FContractors(AContractors)
{
    // The statement store is the one required collaborator, because each outcome is saved through
    // it. Purchases, contractors, flat file, registry and history may be null, and the steps that
    // use them test for that.
    if (!FStatements)
        throw EArgumentNilException(QStringLiteral("Kontrola białej listy wymaga repozytorium wyciągów."));
}

TBankWhiteListChecker::~TBankWhiteListChecker() = default;

// A reversal is left out even when its amount is negative. Check, the column text and the hint
// text all start from this test, so they agree on which operations the control covers.
bool TBankWhiteListChecker::IsExpense(const TStoredBankOperation& AItem)
{
    return AItem.Operation.Amount < Currency() && !AItem.Operation.Reversal;
}

// Being static, this has no rates or invoices to work with. A stored status decides first; an
// operation never checked is judged by its own PLN amount alone, so a part payment of a large
// invoice is not flagged here although Check may still value it above the limit.
bool TBankWhiteListChecker::NeedsAttention(const TStoredBankOperation& AItem)
{
    if (!IsExpense(AItem))
        return false;
    if (AItem.WhiteList.Status != bwsNone)
        return AItem.WhiteList.IsPending();
    return AItem.CurrencyOrPln() == QStringLiteral("PLN") && BwlPaid(AItem) > BwlLimit;
}

// Returns the amount unchanged for PLN or an empty code, otherwise asks the rate function. The
// result -1 stands for "no rate" and callers test for a negative value, so pass the paid amount as
// a positive number.
Currency TBankWhiteListChecker::PlnValue(const QString& ACurrency, TDateTime ADate, Currency AAmount) const
{
    const QString c = ACurrency.trimmed().toUpper();
    if (c.isEmpty() || c == QStringLiteral("PLN"))
        return AAmount;
    if (!FPlnAmount)
        return Currency::FromInt(-1);
    try {
        return FPlnAmount(c, ADate, AAmount);
    } catch (const std::exception&) {
        // A failing rate source counts as no rate: the expense is then checked without the threshold.
        return Currency::FromInt(-1);
    }
}

// Takes the larger of the payment and the whole invoice, so that paying in parts does not slip
// under the limit: 5 000 zł paid towards a 20 000 zł invoice gives 20 000. AKnown is false only
// when neither of the two could be valued in złoty.
Currency TBankWhiteListChecker::TransactionValue(const TStoredBankOperation& AItem, bool& AKnown, QString& ANip)
{
    ANip.clear();
    Currency value = PlnValue(AItem.CurrencyCode, OperationDate(AItem.Operation), BwlPaid(AItem));
    AKnown = value >= Currency();
    // Replaces the -1 marker with zero, so that it cannot be taken for an amount or end up in the
    // stored value.
    if (!AKnown)
        value = Currency();
    TPurchaseInvoice invoice;
    // The invoice is consulted only for an operation settled with a purchase document. In other
    // cases ANip stays empty and the payment alone gives the value.
    if (FPurchases && AItem.State == bosSettled && AItem.DocumentKind == bdkPurchase && AItem.DocumentId != 0
        && FPurchases->FindById(AItem.DocumentId, invoice)) {
        // A missing country is treated as Poland. For a foreign supplier the tax number is not
        // passed on as a NIP, and FindTaxId then tries its other sources.
        const QString country = invoice.SupplierCountry.trimmed().toUpper();
        if (country.isEmpty() || country == QStringLiteral("PL"))
            ANip = NormalizeRegistryNip(invoice.SupplierTaxId);
        Currency invoiceValue;
        // The invoice's own rate takes precedence over the rate function: 4 000 at a rate of 4.25
        // gives 17 000.00. Without a positive rate the value is looked up for the issue date.
        if (invoice.IsForeignCurrency() && invoice.ExchangeRate > 0)
            invoiceValue = Currency::Multiply(invoice.TotalGross, Currency::FromDouble(invoice.ExchangeRate), TRoundingMode::HalfAwayFromZero)
                               .Round(2);
        else
            invoiceValue = PlnValue(invoice.CurrencyCode, invoice.IssueDate, invoice.TotalGross);
        if (invoiceValue >= Currency()) {
            value = std::max(value, invoiceValue);
            // A valued invoice is enough even when the payment itself had no rate, and the
            // threshold can then be applied.
            AKnown = true;
        }
    }
    return value;
}

// Looks the account up in an index of the contractors' bank accounts. The index is built on the
// first call and kept as long as the checker, so contractor changes made after that call are not
// seen by the same object.
QPair<int, QString> TBankWhiteListChecker::AccountOwner(const QString& AAccount)
{
    if (!FAccountOwners) {
        auto owners = std::make_unique<QHash<QString, QPair<int, QString>>>();
        if (FContractors)
            for (const TContractor& c : FContractors->GetContractors(false)) {
                // Only contractors with a valid NIP enter the index, since the NIP is what both
                // white-list sources are asked for.
                if (c.TaxIdType != TTaxIdType::tiNip)
                    continue;
                const QString nip = NormalizeRegistryNip(c.TaxId);
                if (!IsValidRegistryNip(nip))
                    continue;
                for (const TContractorBankAccount& a : c.BankAccounts) {
                    const QString account = NormalizeBankAccount(a.AccountNumber);
                    // When two contractors share an account, the first one in the repository's
                    // order keeps it.
                    if (!account.isEmpty() && !owners->contains(account))
                        owners->insert(account, {c.Id, nip});
                }
            }
        FAccountOwners = std::move(owners);
    }
    // The key must be normalized in the same way as the indexed accounts, or equal accounts
    // written differently would not match.
    const QString account = NormalizeBankAccount(AAccount);
    return account.isEmpty() ? QPair<int, QString>(0, QString()) : FAccountOwners->value(account, {0, QString()});
}

// Tries the sources in order: the settled invoice, the tax number given in the split payment, then
// the registered owner of the account. The first valid NIP wins. APending.Account must already be
// set, because the last step searches by it.
QString TBankWhiteListChecker::FindTaxId(const TStoredBankOperation& AItem, const QString& AInvoiceNip, TPending& APending)
{
    if (IsValidRegistryNip(AInvoiceNip))
        return AInvoiceNip;
    const QString split = NormalizeRegistryNip(AItem.Operation.SplitTaxId);
    if (IsValidRegistryNip(split))
        return split;
    const QPair<int, QString> owner = AccountOwner(APending.Account);
    if (IsValidRegistryNip(owner.second)) {
        // The contractor id is known only on this path; with a NIP from the invoice or the split
        // payment it stays 0 in the history entry.
        APending.ContractorId = owner.first;
        return owner.second;
    }
    return {};
}

// Asks the flat file up to twice: first for the NIP with the account, then for the NIP alone to
// learn whether the taxpayer is in the file at all. If neither question settles it, the status
// stays bwsNone and FileNote is filled, which leaves the decision to CheckOnline or to the closing
// pass of Check.
void TBankWhiteListChecker::CheckFlatFile(const TStoredBankOperation& AItem, TPending& APending)
{
    const TDateTime date = DateOf(OperationDate(AItem.Operation));
    const QString reference = AItem.Caption().left(100);
    const QString nip = APending.Info.TaxId;
    APending.Source = TContractorCheckSource::ccsWhiteListFile;
    QString error;
    // Only a 26-character account, the length of a Polish NRB without its country prefix, is
    // looked up. Any other goes straight to the question about the taxpayer.
    if (APending.Account.size() == 26) {
        try {
            const TWhiteListCheck c = FWhiteList->Check(nip, APending.Account, date, reference);
            // Evidence and time are stored before the answer is examined, so a negative account
            // check remains as proof if the later steps bring nothing newer.
            APending.Info.Evidence = BwlFlatFileEvidence(c);
            APending.Info.CheckedAt = c.CheckedAt;
            if (c.IsOnList()) {
                APending.Info.Status = bwsListed;
                // A mask means the account matched as a virtual one, by pattern and not by its
                // full number; the message keeps the mask so that the match can be explained.
                if (c.HasMask())
                    APending.Info.Message = QStringLiteral("rachunek wirtualny (maska ") + c.Mask + u')';
                return;
            }
        } catch (const EWhiteListError& e) {
            error = e.Message();
        }
    }
    // An empty account asks about the taxpayer only. A hit here means the payee is in the file but
    // the account was not confirmed: an exempt payee carries no sanction, any other gives
    // bwsNotListed.
    try {
        const TWhiteListCheck c = FWhiteList->Check(nip, QString(), date, reference);
        if (c.IsOnList()) {
            APending.Info.Evidence = BwlFlatFileEvidence(c);
            APending.Info.CheckedAt = c.CheckedAt;
            if (c.Outcome == TWhiteListResult::wlrExempt) {
                APending.Info.Status = bwsNotActive;
                APending.Info.Message = QStringLiteral("podatnik VAT zwolniony - sankcja nie dotyczy");
                APending.VatStatus = TVatStatus::vsExempt;
            } else {
                APending.Info.Status = bwsNotListed;
                APending.Info.Message = QStringLiteral("rachunku nie ma na wykazie z dnia ") + BwlDay(date);
            }
            return;
        }
    } catch (const EWhiteListError& e) {
        error = error.isEmpty() ? e.Message() : error + u' ' + e.Message();
    }
    // The file knows neither the pair nor the taxpayer, so it cannot tell an unlisted account from
    // a payee who is not an active taxpayer. The note records that the file was asked, and Check
    // relies on it being non-empty.
    APending.FileNote = QStringLiteral("rachunku nie ma w pliku płaskim z dnia ") + BwlDay(date);
    if (!error.isEmpty())
        APending.FileNote += QStringLiteral(" (") + error + u')';
}

// Resolves the entries that are still bwsNone; each of them leaves with another status. The map
// holds pointers into APending, so the vector must not grow or be reordered while this runs.
void TBankWhiteListChecker::CheckOnline(const TStoredBankOperations& AItems, std::vector<TPending>& APending, TDateTime ANow)
{
    // One batch per operation date, the dates in ascending order.
    QMap<TDateTime, std::vector<TPending*>> byDate;
    for (TPending& p : APending)
        if (p.Info.Status == bwsNone)
            byDate[DateOf(OperationDate(AItems[static_cast<size_t>(p.Index)].Operation))].push_back(&p);
    // The list is asked for its state on the day of the operation, so each day needs its own
    // request: three expenses on two days make two lookups.
    for (auto it = byDate.cbegin(); it != byDate.cend(); ++it) {
        const TDateTime date = it.key();
        QStringList nips;
        for (const TPending* p : it.value())
            nips << p->Info.TaxId;
        TNipLookups lookups;
        try {
            lookups = FRegistry->LookupNips(nips, {TNipRegistry::nrVat}, date);
        } catch (const std::exception& e) {
            // The application's own exceptions carry their text as a QString; for others what() is
            // read as UTF-8.
            const auto* ours = dynamic_cast<const Exception*>(&e);
            const QString message = ours ? ours->Message() : QString::fromUtf8(e.what());
            for (TPending* p : it.value()) {
                // A failed lookup marks the whole day as bwsUnchecked and moves on to the next
                // date. Setting the status here also keeps Check from turning the flat-file note
                // into bwsNotListed.
                p->Info.Status = bwsUnchecked;
                p->Info.Message = (p->FileNote.trimmed().left(256) + u' ' + QStringLiteral("Wykaz VAT: ") + message).trimmed();
            }
            continue;
        }
        for (TPending* p : it.value()) {
            p->Source = TContractorCheckSource::ccsVatApi;
            const TNipLookup* found = nullptr;
            // Answers are matched by NIP and not by position, so two payments to one supplier on
            // the same day can share an answer.
            for (const TNipLookup& l : lookups)
                if (l.Nip == p->Info.TaxId) {
                    found = &l;
                    break;
                }
            // A missing answer, an error or a VAT part that was not checked proves nothing about
            // the payee, so the expense stays pending instead of becoming "not found".
            if (!found || !found->VatError.isEmpty() || !found->VatChecked) {
                p->Info.Status = bwsUnchecked;
                const QString error = found ? found->VatError : QString();
                p->Info.Message = QStringLiteral("Wykaz VAT: ") + (error.isEmpty() ? QStringLiteral("brak odpowiedzi") : error);
                continue;
            }
            const TVatWhiteListEntry& vat = found->Vat;
            p->Info.Evidence = vat.RequestId;
            p->Info.CheckedAt = vat.RequestDateTime > 0 ? vat.RequestDateTime : ANow;
            // The account is tested before the taxpayer's status: an account shown on the entry
            // counts as listed whatever that status is.
            if (vat.Found && vat.HasAccount(p->Account)) {
                p->Info.Status = bwsListed;
            } else if (vat.Found && vat.Status == TVatListStatus::vlsActive) {
                // Virtual accounts are not listed one by one in the answer, so a miss is not
                // conclusive for such a payee and the flat file with its masks has to decide.
                if (vat.HasVirtualAccounts) {
                    p->Info.Status = bwsUnchecked;
                    p->Info.Message = QStringLiteral("odbiorca ma rachunki wirtualne - sprawdź rachunek w pliku płaskim MF (biała lista)");
                } else {
                    p->Info.Status = bwsNotListed;
                    p->Info.Message = QStringLiteral("rachunku nie ma na wykazie z dnia ") + BwlDay(date);
                }
            } else {
                // Covers a payee who is absent from the register or present with a status other
                // than active. Only an exempt payee is recorded as vsExempt; the rest become
                // vsNotRegistered.
                const TVatListStatus status = vat.Found ? vat.Status : TVatListStatus::vlsNotFound;
                p->Info.Status = bwsNotActive;
                p->Info.Message = VatListStatusText(status) + QStringLiteral(" - sankcja nie dotyczy");
                p->VatStatus = status == TVatListStatus::vlsExempt ? TVatStatus::vsExempt : TVatStatus::vsNotRegistered;
            }
            // The register's name is used only when the statement gave no counterparty name.
            if (p->Name.isEmpty())
                p->Name = vat.Name;
        }
    }
}

// Adds an entry only for a definite outcome. Check calls it after the outcome has been saved, and
// a failure here is reported in the errors without undoing that save.
void TBankWhiteListChecker::RecordHistory(const TStoredBankOperation& AItem, const TPending& APending, QStringList& AErrors)
{
    if (!FHistory || !BwlDefinite(APending.Info.Status))
        return;
    TContractorCheck c;
    c.ContractorId = APending.ContractorId;
    c.TaxId = APending.Info.TaxId;
    c.Name = APending.Name.isEmpty() ? AItem.Operation.CounterpartyName.trimmed() : APending.Name;
    c.CheckedAt = APending.Info.CheckedAt;
    c.Source = APending.Source;
    c.RequestId = APending.Info.Evidence;
    c.User = APending.Info.CheckedBy;
    c.DocumentKind = QStringLiteral("WYCIAG");
    c.DocumentId = AItem.Id;
    c.Document = AItem.Caption();
    // For bwsNotActive the finding concerns the taxpayer, so the VAT status is written and the
    // account is left out. For the other two outcomes it concerns the account, and the VAT status
    // keeps its default.
    if (APending.Info.Status == bwsNotActive) {
        c.VatStatus = APending.VatStatus;
    } else {
        c.Account = APending.Account;
        c.AccountStatus = APending.Info.Status == bwsListed ? TWhiteListStatus::wlListed : TWhiteListStatus::wlNotListed;
    }
    try {
        FHistory->Add({c});
    } catch (const Exception& e) {
        AErrors << QStringLiteral("Historia sprawdzeń: ") + e.Message();
    }
}

// Runs the passes in a fixed order: local decisions, online lookups, then saving. An expense that
// fails to save adds an error and the run goes on with the next one.
TBankWhiteListRun TBankWhiteListChecker::Check(const TStoredBankOperations& AItems, const QString& AUser, bool AOnlyPending)
{
    TBankWhiteListRun run;
    // One time is taken for the whole run; a flat-file check or an online answer that brings its
    // own time replaces it.
    const TDateTime now = FClock ? FClock() : Now();
    std::vector<TPending> outcomes;
    {
        // The flat-file checks of the run are committed together; nothing else writes in this loop.
        TWhiteListCheckBatch batch(FWhiteList);
        for (size_t i = 0; i < AItems.size(); ++i) {
            const TStoredBankOperation& item = AItems[i];
            if (!IsExpense(item))
                continue;
            const TBankWhiteListStatus stored = item.WhiteList.Status;
            // A pending-only run repeats bwsNone, bwsNoTaxId and bwsUnchecked, that is, expenses
            // where new data may bring an answer. A full run checks the settled ones again as
            // well.
            if (AOnlyPending && (BwlDefinite(stored) || stored == bwsBelowLimit))
                continue;
            TPending p;
            p.Index = static_cast<int>(i);
            // Starts from the stored record, so fields not reset below, such as the ZAW-NR filing
            // day, go back to SaveWhiteList as they were.
            p.Info = item.WhiteList;
            p.Info.Status = bwsNone;
            p.Info.Evidence.clear();
            p.Info.Message.clear();
            p.Info.CheckedAt = now;
            p.Info.CheckedBy = AUser;
            p.Name = item.Operation.CounterpartyName.trimmed();
            bool known = false;
            QString invoiceNip;
            p.Info.Value = TransactionValue(item, known, invoiceNip);
            if (known && p.Info.Value <= BwlLimit) {
                // A small PLN payment with no document and no earlier outcome is skipped without a
                // write. For a foreign currency, a linked document or an earlier status the result
                // is saved, because it was not evident from the amount or must replace the old
                // outcome.
                if (item.CurrencyOrPln() != QStringLiteral("PLN") || item.DocumentId != 0 || stored != bwsNone) {
                    p.Info.Status = bwsBelowLimit;
                    p.Info.Message = Format(QStringLiteral("wartość transakcji %s zł"), FormatAmount(p.Info.Value));
                    outcomes.push_back(p);
                }
                continue;
            }
            // Without a rate the threshold cannot be applied, so the expense is checked as if it
            // were above it and the message says so at the end.
            p.NoRate = !known;
            // Must come before FindTaxId, which uses the normalized account to find its owner.
            p.Account = NormalizeBankAccount(item.Operation.CounterpartyAccount);
            const QString nip = FindTaxId(item, invoiceNip, p);
            if (nip.isEmpty()) {
                p.Info.Status = bwsNoTaxId;
                p.Info.TaxId.clear();
                p.Info.Message = QStringLiteral("brak NIP-u odbiorcy - rozlicz z fakturą zakupu albo dopisz rachunek do kontrahenta w kartotece");
            } else if (p.Account.isEmpty()) {
                p.Info.TaxId = nip;
                p.Info.Status = bwsUnchecked;
                p.Info.Message = QStringLiteral("brak rachunku odbiorcy w wyciągu");
            } else {
                p.Info.TaxId = nip;
                bool hasFile = false;
                if (FWhiteList) {
                    try {
                        // The file is useful only if the store has data for the day of the
                        // operation. Otherwise the status stays bwsNone and the online list is the
                        // next source.
                        hasFile = FWhiteList->HasData(DateOf(OperationDate(item.Operation)));
                    } catch (const std::exception&) {
                        // A store that cannot be looked at counts as no store of that day.
                        hasFile = false;
                    }
                }
                if (hasFile)
                    CheckFlatFile(item, p);
            }
            outcomes.push_back(p);
        }
    }

    // The online service is called only if something is left undecided, and only after the block
    // above has ended the flat-file batch.
    if (FRegistry && std::any_of(outcomes.begin(), outcomes.end(), [](const TPending& p) { return p.Info.Status == bwsNone; }))
        CheckOnline(AItems, outcomes, now);

    QStringList errors;
    for (TPending& p : outcomes) {
        const TStoredBankOperation& item = AItems[static_cast<size_t>(p.Index)];
        if (p.Info.Status == bwsNone) {
            // With no online answer, a note from the flat file is enough for bwsNotListed, with a
            // remark that the payee's status is open. Without a note nothing was asked, so the
            // expense stays unchecked.
            if (!p.FileNote.isEmpty()) {
                p.Info.Status = bwsNotListed;
                p.Info.Message = p.FileNote + QStringLiteral(" (status podatnika nieustalony - sprawdź w API Wykazu VAT)");
            } else {
                p.Info.Status = bwsUnchecked;
                p.Info.Message = Format(QStringLiteral("brak pliku płaskiego MF z dnia %s i dostępu do API Wykazu VAT"),
                                        BwlDay(OperationDate(item.Operation)));
            }
        }
        if (p.NoRate) {
            if (!p.Info.Message.isEmpty())
                p.Info.Message += QStringLiteral("; ");
            p.Info.Message += QStringLiteral("brak kursu NBP - sprawdzono bez progu");
        }
        // Cut after all parts have been joined, so the 256-character limit holds for the complete
        // message; a long one loses its end, including the remark about the rate.
        p.Info.Message = p.Info.Message.left(256);
        try {
            FStatements->SaveWhiteList(item.Id, p.Info);
        } catch (const Exception& e) {
            errors << e.Message();
            // An outcome that was not saved is neither recorded in the history nor counted, so the
            // totals describe only what is stored.
            continue;
        }
        RecordHistory(item, p, errors);
        switch (p.Info.Status) {
        case bwsListed: ++run.Listed; ++run.Checked; break;
        case bwsNotListed: ++run.NotListed; ++run.Checked; break;
        case bwsNotActive: ++run.NotActive; ++run.Checked; break;
        case bwsNoTaxId:
        case bwsUnchecked: ++run.Unchecked; break;
        // bwsBelowLimit ends up here: it is saved but appears in no total.
        default: break;
        }
    }
    run.Errors = errors.join(u' ');
    return run;
}

QString BankWhiteListRunText(const TBankWhiteListRun& ARun)
{
    QString r;
    // Tests the sum because Checked excludes the expenses without a NIP or an answer. With 3
    // listed, 1 not listed and 2 unchecked the sum is 6, and each non-zero group gets its own
    // phrase.
    if (ARun.Checked + ARun.Unchecked == 0) {
        r = QStringLiteral("Biała lista: brak wydatków powyżej 15 000 zł do sprawdzenia.");
    } else {
        r = Format(QStringLiteral("Biała lista - wydatki powyżej 15 000 zł: na wykazie %d"), ARun.Listed);
        if (ARun.NotListed > 0)
            r += Format(QStringLiteral(", SPOZA WYKAZU %d (złóż ZAW-NR w 7 dni od przelewu)"), ARun.NotListed);
        if (ARun.NotActive > 0)
            r += Format(QStringLiteral(", odbiorca nie jest czynnym podatnikiem VAT %d"), ARun.NotActive);
        if (ARun.Unchecked > 0)
            r += Format(QStringLiteral(", bez sprawdzenia %d"), ARun.Unchecked);
        r += u'.';
    }
    if (!ARun.Errors.isEmpty())
        r += u' ' + ARun.Errors;
    return r;
}

// Shows the date of a filed ZAW-NR in preference to the deadline. An expense that was never
// checked gives text only if NeedsAttention holds, so small payments leave the column empty.
QString BankWhiteListColumnText(const TStoredBankOperation& AItem, TDateTime AToday)
{
    if (!TBankWhiteListChecker::IsExpense(AItem))
        return {};
    const TBankWhiteListInfo& w = AItem.WhiteList;
    if (w.Status == bwsNone)
        return TBankWhiteListChecker::NeedsAttention(AItem) ? QStringLiteral("nie sprawdzono") : QString();
    if (w.Status != bwsNotListed)
        return BankWhiteListStatusText(w.Status);
    const TDateTime deadline = AItem.ZawNrDeadline();
    if (w.ZawNrDate > 0)
        return QStringLiteral("spoza wykazu - ZAW-NR złożone ") + DateToText(w.ZawNrDate)
               + (w.ZawNrInTime(deadline) ? QString() : QStringLiteral(" (po terminie)"));
    // Whole days are compared, so the last day of the term still counts as open.
    if (DateOf(deadline) >= DateOf(AToday))
        return QStringLiteral("SPOZA WYKAZU - ZAW-NR do ") + DateToText(deadline);
    return QStringLiteral("SPOZA WYKAZU - termin ZAW-NR minął ") + DateToText(deadline);
}

QString BankWhiteListHintText(const TStoredBankOperation& AItem, TDateTime AToday, bool ABooks)
{
    if (!TBankWhiteListChecker::IsExpense(AItem))
        return {};
    const TBankWhiteListInfo& w = AItem.WhiteList;
    if (w.Status == bwsNone)
        return TBankWhiteListChecker::NeedsAttention(AItem)
                   ? QStringLiteral("Biała lista: wydatek powyżej 15 000 zł nie był sprawdzany - „Sprawdź na białej liście”.")
                   : QString();
    if (w.Status == bwsBelowLimit)
        return QStringLiteral("Biała lista: nie dotyczy - ") + w.Message + u'.';
    QString r = QStringLiteral("Biała lista: ") + BankWhiteListStatusText(w.Status);
    if (!w.TaxId.isEmpty())
        r += QStringLiteral(", NIP ") + w.TaxId;
    // A zero value means that it could not be established, so it is not shown as an amount.
    if (w.Value > Currency())
        r += QStringLiteral(", wartość ") + FormatAmount(w.Value) + QStringLiteral(" zł");
    if (!w.Message.isEmpty())
        r += QStringLiteral(" - ") + w.Message;
    if (w.CheckedAt > 0)
        r += Format(QStringLiteral(" (sprawdzono %s%s%s)"), DateTimeToText(w.CheckedAt),
                    w.Evidence.isEmpty() ? QString() : QStringLiteral(", ") + w.Evidence,
                    w.CheckedBy.isEmpty() ? QString() : QStringLiteral(", ") + w.CheckedBy);
    r += u'.';
    // Three cases follow for an unlisted account: a notice filed, in time or late, a term still
    // running, and a term that has passed. The filing is tested first, so a recorded notice hides
    // the call to file one.
    if (w.Status == bwsNotListed) {
        const TDateTime deadline = AItem.ZawNrDeadline();
        if (w.ZawNrDate > 0)
            r += Format(QStringLiteral(" ZAW-NR złożone %s (%s)%s."), DateToText(w.ZawNrDate), w.ZawNrBy,
                        w.ZawNrInTime(deadline) ? QStringLiteral(" - wydatek pozostaje kosztem")
                                                : QStringLiteral(" - po terminie ") + DateToText(deadline)
                                                      + QStringLiteral(", zawiadomienie nie usuwa sankcji"));
        else if (DateOf(deadline) >= DateOf(AToday))
            r += Format(QStringLiteral(" Złóż ZAW-NR do %s (7 dni od przelewu) w urzędzie skarbowym właściwym dla firmy, np. przez "
                                       "e-Urząd Skarbowy - inaczej wydatek nie jest kosztem (%s) i odpowiadasz "
                                       "solidarnie za VAT dostawcy (art. 117ba Ordynacji podatkowej)."),
                        DateToText(deadline), BwlCostRule(ABooks));
        else
            r += Format(QStringLiteral(" Termin ZAW-NR minął %s (nie podlega przywróceniu) - wydatek nie jest kosztem (%s); "
                                       "jeśli jest już w kosztach, zmniejsz koszty w miesiącu zapłaty."),
                        DateToText(deadline), BwlCostRule(ABooks));
    }
    return r;
}

// Sorts the payments into good news and warnings by stored status. Operations not checked, below
// the limit or with a payee who is not an active taxpayer add nothing, so the result may be empty.
QString BankPaymentsWhiteListText(const TStoredBankOperations& AItems, TDateTime AToday, const TBankBooksRule& AKeepsBooks)
{
    QStringList good, warnings;
    for (const TStoredBankOperation& item : AItems) {
        const TBankWhiteListInfo& w = item.WhiteList;
        // Evaluated only where a warning cites the act, for the day of that payment, since the
        // kind of books may differ between days. With no rule given the PIT act is cited.
        const auto rule = [&] { return BwlCostRule(AKeepsBooks && AKeepsBooks(DateOf(OperationDate(item.Operation)))); };
        const QString base = Format(QStringLiteral("zapłata %s %s z %s"), FormatAmount(BwlPaid(item)), item.CurrencyOrPln(),
                                    DateToText(OperationDate(item.Operation)));
        const TDateTime deadline = item.ZawNrDeadline();
        switch (w.Status) {
        case bwsListed: good << base + QStringLiteral(" na rachunek z białej listy"); break;
        case bwsNotListed:
            // Only a notice filed in time counts as good news; a late one is a warning like a
            // missing one, because the expense is still not a cost.
            if (w.ZawNrDate > 0 && w.ZawNrInTime(deadline))
                good << base + QStringLiteral(" na rachunek spoza białej listy - ZAW-NR złożone ") + DateToText(w.ZawNrDate);
            else if (w.ZawNrDate > 0)
                warnings << base + QStringLiteral(" na rachunek spoza białej listy, ZAW-NR złożone po terminie (") + DateToText(w.ZawNrDate)
                                + QStringLiteral(") - wydatek w tej części nie jest kosztem (") + rule() + u')';
            else if (DateOf(deadline) >= DateOf(AToday))
                warnings << base + QStringLiteral(" na rachunek spoza białej listy - wydatek nie jest kosztem (") + rule()
                                + QStringLiteral("), chyba że złożysz ZAW-NR do ") + DateToText(deadline)
                                + QStringLiteral(" (okno „Wyciąg bankowy”)");
            else
                warnings << base + QStringLiteral(" na rachunek spoza białej listy bez ZAW-NR - wydatek w tej części nie ")
                                + QStringLiteral("jest kosztem (") + rule() + QStringLiteral("); jeśli jest już w kosztach, zmniejsz koszty w miesiącu zapłaty");
            break;
        case bwsNoTaxId:
        case bwsUnchecked:
            warnings << base + QStringLiteral(" nie została sprawdzona na białej liście (") + w.Message + u')';
            break;
        default: break;
        }
    }
    // One warning is enough to put the whole sentence under the alert, with the warnings placed
    // before the good payments.
    if (!warnings.isEmpty())
        return QStringLiteral("UWAGA: ") + (warnings + good).join(QStringLiteral("; ")) + u'.';
    if (!good.isEmpty())
        return QStringLiteral("Wyciąg: ") + good.join(QStringLiteral("; ")) + u'.';
    return {};
}

TBankZawNrPayer LoadBankZawNrPayer(TDbConnection* AConnection, const TCompany& ACompany, TDateTime ADate)
{
    TBankZawNrPayer payer;
    // Name and NIP are set before the settings are read, so a failure there costs only the tax
    // office.
    payer.Name = ACompany.Name;
    payer.Nip = ACompany.Nip;
    try {
        const std::shared_ptr<IVatCompanyData> vat = CreateVatCompanyData(AConnection);
        TVatSettings settings;
        // Takes the office in force on ADate; if there are no settings for that day the field
        // stays empty and the printout uses a general phrase instead.
        if (vat && vat->HasVatSettings() && vat->FindVatAt(ACompany.Id, ADate, settings))
            payer.TaxOffice = TaxOfficeDisplayName(settings.TaxOfficeCode);
    } catch (const std::exception& e) {
        const auto* ours = dynamic_cast<const Exception*>(&e);
        LogWarning(QStringLiteral("ZAW-NR: urząd skarbowy z ustawień VAT niedostępny: ") + (ours ? ours->Message() : QString::fromUtf8(e.what())));
        payer.TaxOffice.clear();
    }
    return payer;
}

// Gathers the data for the form from the operation and its stored outcome without checking
// anything again, so the payee's NIP, value and evidence are those of the last saved check.
TPrintDocument BuildZawNrDocument(const TStoredBankOperation& AItem, const TBankZawNrPayer& APayer, bool ABooks)
{
    QString subtitle = APayer.Name.trimmed();
    if (!APayer.Nip.trimmed().isEmpty())
        subtitle += QStringLiteral(", NIP ") + APayer.Nip.trimmed();
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Zawiadomienie ZAW-NR - dane do złożenia"), subtitle, false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Zawiadomienie o zapłacie na rachunek spoza wykazu podmiotów (ZAW-NR)"));
    const TBankWhiteListInfo& w = AItem.WhiteList;
    s.AddPair(QStringLiteral("Urząd skarbowy"),
              APayer.TaxOffice.trimmed().isEmpty() ? QStringLiteral("właściwy dla składającego (płacącego)") : APayer.TaxOffice);
    s.AddPair(QStringLiteral("Składający (płacący)"), APayer.Name);
    s.AddPair(QStringLiteral("NIP składającego"), APayer.Nip);
    s.AddPair(QStringLiteral("Odbiorca płatności (wystawca faktury)"), AItem.Operation.CounterpartyName);
    s.AddPair(QStringLiteral("NIP odbiorcy"), w.TaxId);
    s.AddPair(QStringLiteral("Rachunek, na który zapłacono"), FormatNrb(NormalizeBankAccount(AItem.Operation.CounterpartyAccount)));
    // The statement gives the day of the operation, which may differ from the day the transfer was
    // ordered, from which the 7 days run; hence the request to verify it.
    s.AddPair(QStringLiteral("Data zlecenia przelewu"),
              PrintDate(OperationDate(AItem.Operation)) + QStringLiteral(" (dzień operacji z wyciągu - ") + QStringLiteral("sprawdź datę zlecenia)"));
    s.AddPair(QStringLiteral("Kwota przelewu"), PrintAmount(BwlPaid(AItem)) + u' ' + AItem.CurrencyOrPln());
    if (w.Value > Currency())
        s.AddPair(QStringLiteral("Wartość transakcji"), PrintAmount(w.Value) + QStringLiteral(" zł"));
    // The document text is printed as the invoice only for a settled operation.
    if (AItem.State == bosSettled && !AItem.DocumentText.isEmpty())
        s.AddPair(QStringLiteral("Faktura"), AItem.DocumentText);
    s.AddPair(QStringLiteral("Tytuł przelewu"), AItem.Operation.Title.trimmed());
    if (!w.Evidence.isEmpty())
        s.AddPair(QStringLiteral("Sprawdzenie w wykazie"), w.Evidence + QStringLiteral(" (") + PrintDateTime(w.CheckedAt) + u')');
    s.AddPair(QStringLiteral("Termin złożenia"), PrintDate(AItem.ZawNrDeadline()) + QStringLiteral(" (7 dni od dnia zlecenia przelewu)"));
    s.Notes = Format(QStringLiteral(
        "Zawiadomienie ZAW-NR składa się w urzędzie skarbowym właściwym dla płacącego w terminie 7 dni od dnia zlecenia przelewu na "
        "rachunek inny niż zawarty w wykazie podmiotów (art. 117ba § 3 pkt 2 Ordynacji podatkowej, %s) - "
        "najprościej przez e-Urząd Skarbowy (formularz ZAW-NR). Termin nie podlega przywróceniu. Po zawiadomieniu złożonym w terminie "
        "wydatek pozostaje kosztem i nie ma solidarnej odpowiedzialności za VAT dostawcy. Po złożeniu zapisz dzień złożenia w oknie "
        "„Wyciąg bankowy” („ZAW-NR złożone”). Dokument zawiera dane do wpisania w formularzu - nie jest urzędowym wzorem zawiadomienia."),
        ABooks ? QStringLiteral("art. 15d ust. 4 ustawy o CIT") : QStringLiteral("art. 22p ust. 4 ustawy o PIT"));
    AddPrintSection(doc, s);
    return doc;
}
