#pragma once
// The central bank's reference-rate history in stopa_nbp (one table for every company of the database):
// seeded with the built-in history on every CreateSchema and brought up to date from the bank's two rate
// files. The download is synchronous; a window runs it off the UI thread.

#include "finance/settlements/uLatePaymentInterest.h"
#include "platform/rtl/Exception.h"
#include "refdata/dated/uDatedValueStore.h"

#include <functional>

ARDENO_DECLARE_EXCEPTION(EInterestRateError, Exception);

// The text of the document at a URL; raises on any failure.
using TInterestRateFetchFunc = std::function<QString(const QString& AUrl)>;

inline constexpr int InterestRateSourceBuiltIn = 1;
inline constexpr int InterestRateSourceNbp = 2;

// A stored day of the history with where it came from.
struct TStoredReferenceRate {
    TReferenceRate Rate;
    int Source = InterestRateSourceBuiltIn;
};

class TInterestRateRepository {
public:
    static inline const QString DefaultBaseUrl = QStringLiteral("https://static.nbp.pl");
    static inline const QString ArchivePath = QStringLiteral("/dane/stopy/stopy_procentowe_archiwum.xml");
    static inline const QString CurrentPath = QStringLiteral("/dane/stopy/stopy_procentowe.xml");

    // EArgumentNilException without a connection.
    explicit TInterestRateRepository(TDbConnection* AConnection);

    TDbConnection* Connection() const { return FConnection; }
    TInterestRateFetchFunc& Fetch() { return FFetch; }
    // The bank's static data server, without a trailing slash; the default fetch reads from it.
    QString& BaseUrl() { return FBaseUrl; }

    bool SchemaExists();
    // Runs the module's steps and puts back every built-in day not stored yet (schema work: no right asked).
    void CreateSchema();
    TReferenceRates GetRates();
    // Writes the new and changed days; needs "dodawanie" or "edycja" on "SETTLEMENTS".
    int Save(const TReferenceRates& ARates, int ASource);
    // Downloads both files and saves them; needs the same right, asked before anything is fetched.
    int UpdateFromNbp();

private:
    int SaveRates(const TReferenceRates& ARates, int ASource, bool AReplaceChanged);
    QString DefaultFetch(const QString& AUrl) const;

    TDbConnection* FConnection;
    TDatedStore<TStoredReferenceRate> FStore;
    TInterestRateFetchFunc FFetch;
    QString FBaseUrl = DefaultBaseUrl;
};

bool RegisterInterestRateMigrations();
