#pragma once
// The EU VAT numbers of a summary information checked in VIES in one run: every answer goes to the
// company's contractor check history as a check made for this information, the newest VIES check of each
// number is shown beside the items, and invalid numbers of parts C and E become warnings.

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/uOnlineRegistry.h"
#include "vat/eu/uVatUe.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TOnlineRegistryService;

// Asks VIES about one number; fails by raising.
using TVatUeViesCheckFunc = std::function<TViesResult(const QString& ACountryCode, const QString& AVatNumber)>;

struct TVatUeViesResult {
    QString CountryCode;
    QString VatNumber;
    bool Checked = false;
    bool Valid = false;
    QString Name;
    QString RequestIdentifier;
    TDateTime CheckedAt = 0;
    QString Error;

    QString Key() const { return CountryCode + VatNumber; }
    QString Caption() const;
};

using TVatUeViesResults = std::vector<TVatUeViesResult>;

struct TVatUeViesResultArrayHelper {
    static int Count(const TVatUeViesResults& AResults) { return static_cast<int>(AResults.size()); }
    static void Add(TVatUeViesResults& AResults, const TVatUeViesResult& AResult) { AResults.push_back(AResult); }
    static int IndexOfKey(const TVatUeViesResults& AResults, const QString& AKey);
    static int InvalidCount(const TVatUeViesResults& AResults);
    static int UnansweredCount(const TVatUeViesResults& AResults);
    static QString Summary(const TVatUeViesResults& AResults);
};

class TVatUeVies {
public:
    // Raises EArgumentNilException without a history or a check function.
    TVatUeVies(TContractorCheckHistory* AHistory, TVatUeViesCheckFunc ACheck, const QString& AUser);
    // The check asks the service with the requester "PL" and ARequesterNip; the service is kept alive by the
    // checker. Raises EArgumentNilException without a service.
    static std::unique_ptr<TVatUeVies> ForRegistry(TContractorCheckHistory* AHistory, std::shared_ptr<TOnlineRegistryService> AService,
                                                   const QString& ARequesterNip, const QString& AUser);

    static QString DocumentCaption(int AYear, int AMonth);
    static int DocumentId(int AYear, int AMonth);
    static TVatUeItems Numbers(const TVatUeItems& AItems);
    // Every distinct number asked in turn; the records of the answers are stored in one call when the run
    // ends, also when it ends by an exception other than a registry error.
    TVatUeViesResults CheckAll(const TVatUeItems& AItems, int AYear, int AMonth);
    TVatUeViesResults LastChecks(const TVatUeItems& AItems);
    static TVatUeIssues Issues(const TVatUeItems& AItems, const TVatUeViesResults& AResults);

    // "Now" of an answer without a request time; replaceable in tests.
    std::function<TDateTime()> Clock;

private:
    TContractorCheckHistory* FHistory;
    TVatUeViesCheckFunc FCheck;
    QString FUser;
};
