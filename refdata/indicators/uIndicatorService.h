#pragma once
// The one entry point to statutory indicators: the value valid on a day, the group lists of the window,
// the update from the built-in values and the maker's file, manual values, and the owner's ZUS
// contributions computed from the stored rates and bases.

#include "refdata/indicators/uIndicatorFile.h"
#include "refdata/indicators/uIndicatorRepository.h"

#include <functional>

struct TIndicatorUpdateResult {
    bool Executed = false;
    int Missing = 0;
    int Added = 0;
    int Corrected = 0;
    QString Error;

    bool Succeeded() const { return Executed && Error.isEmpty(); }
    QString Message() const;
};

struct TZusContributions {
    TDateTime Date = 0;
    bool Preferential = false;
    bool WithSickness = false;
    Currency Base;
    Currency Pension;
    Currency Disability;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;

    Currency SocialTotal() const { return Pension + Disability + Sickness + Accident; }
    Currency Total() const { return SocialTotal() + LaborFund; }
    QString Summary() const;
};

// The program function whose add or edit right allows changing indicators.
inline const QString IndicatorsFunctionCode = QStringLiteral("INDICATORS");

class TIndicatorService {
public:
    // EArgumentNilException without a repository.
    explicit TIndicatorService(TIndicatorRepository* ARepository);

    TIndicatorRepository* Repository() const { return FRepository; }
    std::function<TDateTime()>& Clock() { return FClock; }
    QString& CurrentUser() { return FCurrentUser; }
    TIndicatorCatalogReader& ServerCatalog() { return FServerCatalog; }
    // The session user may change indicators: no session user, or the add or edit right of INDICATORS.
    static bool SessionCanEditIndicators();

    TDateTime Today() const;
    bool TryGetValue(const QString& ACode, TDateTime ADay, TIndicatorValue& AValue, QString& AError);
    Currency GetValue(const QString& ACode, TDateTime ADay);
    TIndicatorValues GetGroupValues(TIndicatorGroup AGroup);
    TIndicatorValues GetValidValues(TIndicatorGroup AGroup, TDateTime ADay);

    TIndicatorCatalogFile ServerValues();
    TIndicatorValues CatalogValues();
    TIndicatorValues MissingCatalogValues();
    TIndicatorValues CatalogCorrections();
    TIndicatorUpdateResult UpdateFromCatalog();

    void SaveManualValue(TIndicatorValue& AValue);
    void DeleteManualValue(qint32 AId);

    static Currency RoundToGrosz(Currency AAmount);
    TZusContributions ComputeZusContributions(TDateTime ADay, bool APreferential, bool AWithSickness);

private:
    void RequireEditRight() const;

    TIndicatorRepository* FRepository;
    std::function<TDateTime()> FClock;
    QString FCurrentUser;
    TIndicatorCatalogReader FServerCatalog;
};

// The value of a statutory indicator in force on 1 January of the year; 0 without a service, without a
// value, or when the store fails with a database error.
Currency IndicatorValueForYear(TIndicatorService* AService, const QString& ACode, int AYear);
