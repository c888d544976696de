/*
 * Checks the VAT numbers of a month's VAT-UE items in VIES and turns the answers into results,
 * history records and warnings. CheckAll reduces the items to distinct numbers, asks the check
 * function about each one and stores the answers in the contractor check history. LastChecks
 * rebuilds results of the same shape from that history without asking VIES. Issues then matches
 * results from either source to the items by country and number. The result helpers count and word
 * the outcome for display.
 */
#include "vat/eu/uVatUeVies.h"

#include "contractors/registries/uOnlineRegistryService.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

// An error takes precedence over the validity, so a failed query is never shown as an invalid
// number.
QString TVatUeViesResult::Caption() const
{
    if (!Error.isEmpty())
        return QStringLiteral("błąd: ") + Error;
    if (Checked)
        return (Valid ? QStringLiteral("ważny ") : QStringLiteral("NIEWAŻNY ")) + DateToText(CheckedAt);
    return QStringLiteral("nie sprawdzono");
}

int TVatUeViesResultArrayHelper::IndexOfKey(const TVatUeViesResults& AResults, const QString& AKey)
{
    for (int i = 0; i < Count(AResults); ++i)
        if (AResults[static_cast<size_t>(i)].Key() == AKey)
            return i;
    return -1;
}

int TVatUeViesResultArrayHelper::InvalidCount(const TVatUeViesResults& AResults)
{
    // Checked has to be tested too: a number without an answer is not counted as invalid.
    return static_cast<int>(std::count_if(AResults.begin(), AResults.end(), [](const TVatUeViesResult& r) { return r.Checked && !r.Valid; }));
}

int TVatUeViesResultArrayHelper::UnansweredCount(const TVatUeViesResults& AResults)
{
    return static_cast<int>(std::count_if(AResults.begin(), AResults.end(), [](const TVatUeViesResult& r) { return !r.Error.isEmpty(); }));
}

QString TVatUeViesResultArrayHelper::Summary(const TVatUeViesResults& AResults)
{
    const int unanswered = UnansweredCount(AResults);
    // Unanswered numbers are taken out of the checked count. With 5 results, one of them failed
    // and one invalid, the text reports 4 checked, 1 invalid and then 1 without an answer.
    QString text = Format(QStringLiteral("VIES: sprawdzono %d numerów, nieważnych %d"), Count(AResults) - unanswered, InvalidCount(AResults));
    if (unanswered > 0)
        text += Format(QStringLiteral(", bez odpowiedzi %d (sprawdź ponownie później)"), unanswered);
    return text + u'.';
}

TVatUeVies::TVatUeVies(TContractorCheckHistory* AHistory, TVatUeViesCheckFunc ACheck, const QString& AUser)
    : FHistory(AHistory), FCheck(std::move(ACheck)), FUser(AUser)
{
    // The members are tested, not the parameters, because ACheck has already been moved from here.
    if (!FHistory || !FCheck)
        throw EArgumentNilException(QStringLiteral("Sprawdzanie VIES wymaga historii sprawdzeń i usługi VIES."));
}

std::unique_ptr<TVatUeVies> TVatUeVies::ForRegistry(TContractorCheckHistory* AHistory, std::shared_ptr<TOnlineRegistryService> AService,
                                                    const QString& ARequesterNip, const QString& AUser)
{
    // This must be refused before the lambda is built: a lambda holding a null service is still a
    // non-empty function, so the constructor would accept it.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Sprawdzanie VIES wymaga historii sprawdzeń i usługi VIES."));
    // The service is captured as a shared pointer, which keeps it alive as long as the check
    // function exists.
    TVatUeViesCheckFunc check = [AService, ARequesterNip](const QString& ACountry, const QString& ANumber) {
        return AService->CheckVies(ACountry, ANumber, QStringLiteral("PL"), ARequesterNip);
    };
    return std::make_unique<TVatUeVies>(AHistory, std::move(check), AUser);
}

QString TVatUeVies::DocumentCaption(int AYear, int AMonth)
{
    return Format(QStringLiteral("Informacja VAT-UE %.2d.%d"), AMonth, AYear);
}

int TVatUeVies::DocumentId(int AYear, int AMonth)
{
    // Year and month as one number: 2024 and 3 give 202403. Months 1 to 12 cannot collide between
    // years.
    return AYear * 100 + AMonth;
}

TVatUeItems TVatUeVies::Numbers(const TVatUeItems& AItems)
{
    TVatUeItems numbers;
    QStringList taken;
    for (const TVatUeItem& raw : AItems) {
        // Normalized before the empty test and the key, so spellings that normalize alike count as
        // one number. The first item with a number is kept, along with its counterparty name.
        const TVatUeItem item = raw.Normalized();
        if (item.CountryCode.isEmpty() || item.VatNumber.isEmpty())
            continue;
        const QString key = item.CountryAndNumber();
        if (taken.contains(key))
            continue;
        taken.append(key);
        numbers.push_back(item);
    }
    return numbers;
}

TVatUeViesResults TVatUeVies::CheckAll(const TVatUeItems& AItems, int AYear, int AMonth)
{
    TVatUeViesResults results;
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the records
    // still exist when the guard's destructor stores them.
    TContractorChecks records;
    // The answers already given are evidence of the checks: they are stored however the run ends.
    struct TVatUeViesRecordsGuard {
        TContractorCheckHistory* History;
        TContractorChecks* Records;
        bool Stored = false;
        void Store()
        {
            // Set before the write, so that if Add throws, the destructor does not try the same
            // store again.
            Stored = true;
            if (!Records->isEmpty())
                History->Add(*Records);
        }
        ~TVatUeViesRecordsGuard()
        {
            if (Stored)
                return;
            try {
                Store();
            } catch (...) {
                // The run's own exception is already on its way; a failed store must not replace it.
            }
        }
    } guard{FHistory, &records};

    for (const TVatUeItem& item : Numbers(AItems)) {
        TVatUeViesResult r;
        r.CountryCode = item.CountryCode;
        r.VatNumber = item.VatNumber;
        r.Name = item.CounterpartyName;
        try {
            const TViesResult answer = FCheck(item.CountryCode, item.VatNumber);
            // Reached when the check has returned; if it throws, Checked is left unset and no
            // history record is made.
            r.Checked = true;
            r.Valid = answer.Valid;
            if (!answer.Name.trimmed().isEmpty())
                r.Name = answer.Name.trimmed();
            r.RequestIdentifier = answer.RequestIdentifier;
            // A zero request date means the answer carried none; the time then comes from Clock if
            // set, otherwise from Now.
            r.CheckedAt = answer.RequestDate != 0 ? answer.RequestDate : (Clock ? Clock() : Now());
            TContractorCheck c;
            c.TaxIdCountry = r.CountryCode;
            c.TaxId = r.VatNumber;
            c.Name = r.Name;
            c.CheckedAt = r.CheckedAt;
            c.Source = TContractorCheckSource::ccsVies;
            // LastChecks reads validity back from this status, so the two mappings must stay in
            // step.
            c.VatStatus = r.Valid ? TVatStatus::vsActive : TVatStatus::vsNotRegistered;
            c.RequestId = r.RequestIdentifier;
            c.User = FUser;
            c.DocumentKind = QStringLiteral("VATUE");
            c.DocumentId = DocumentId(AYear, AMonth);
            c.Document = DocumentCaption(AYear, AMonth);
            records.append(c);
        } catch (const EOnlineRegistryError& e) {
            // A registry error is kept with its number and the loop goes on to the next. Other
            // exceptions end the run, and the guard stores what was collected so far.
            r.Error = e.Message();
        }
        results.push_back(r);
    }
    // Stored explicitly on the normal path so that a failed write reaches the caller; the
    // destructor would swallow it.
    guard.Store();
    return results;
}

// Gives at most one result per number; a number with no matching record is left out rather than
// returned as unchecked.
TVatUeViesResults TVatUeVies::LastChecks(const TVatUeItems& AItems)
{
    TVatUeViesResults results;
    for (const TVatUeItem& item : Numbers(AItems)) {
        for (const TContractorCheck& c : FHistory->ForTaxId(item.VatNumber, item.CountryCode)) {
            if (c.Source != TContractorCheckSource::ccsVies || c.HasAccount())
                continue;
            TVatUeViesResult r;
            r.CountryCode = item.CountryCode;
            r.VatNumber = item.VatNumber;
            r.Checked = true;
            r.Valid = c.VatStatus == TVatStatus::vsActive;
            r.Name = c.Name;
            r.RequestIdentifier = c.RequestId;
            r.CheckedAt = c.CheckedAt;
            results.push_back(r);
            // The first matching record wins, so which check is shown depends on the order in
            // which ForTaxId returns them.
            break;
        }
    }
    return results;
}

TVatUeIssues TVatUeVies::Issues(const TVatUeItems& AItems, const TVatUeViesResults& AResults)
{
    TVatUeIssues issues;
    // Goes through the items themselves, not the distinct numbers: an invalid number with both a
    // supply and a service row gets two warnings, each with its own reason.
    for (const TVatUeItem& item : AItems) {
        if (item.Section != TVatUeSection::vusSupply && item.Section != TVatUeSection::vusService)
            continue;
        const int at = TVatUeViesResultArrayHelper::IndexOfKey(AResults, item.CountryAndNumber());
        if (at < 0)
            continue;
        const TVatUeViesResult& r = AResults[static_cast<size_t>(at)];
        // A query that failed says nothing about the number, so it raises no warning, just like a
        // number with no result.
        if (!r.Checked || r.Valid)
            continue;
        const QString reason = item.Section == TVatUeSection::vusSupply ? QStringLiteral("stawka 0% WDT wymaga ważnego numeru VAT nabywcy")
                                                                         : QStringLiteral("sprawdź, czy usługobiorca jest podatnikiem");
        TVatUeIssueArrayHelper::AddWarning(issues, Format(QStringLiteral("Pozycja %s %s (%s): numer nieważny w VIES (sprawdzono %s) - %s"),
                                                          TVatUeSectionHelper::Letter(item.Section), item.CountryAndNumber(),
                                                          item.CounterpartyName, DateToText(r.CheckedAt), reason));
    }
    return issues;
}
