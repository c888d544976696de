#pragma once
// The settlement of one trip by the per-diem regulation: days with their diets, one line per diet part,
// cost and lump sum with its limit and tax cost, currency totals, PLN totals, warnings and missing rates.
// Reads nothing and stores nothing; the statutory values come in through TTripRates.

#include "trips/uBusinessTrip.h"
#include "trips/uForeignDietRates.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class ITripRateProvider {
public:
    virtual ~ITripRateProvider() = default;
    virtual Currency DomesticDiet(TDateTime ADate) = 0;
    virtual Currency MileageMax(TTripVehicleKind AKind, TDateTime ADate) = 0;
    // ABefore: the last rate published before ADate; otherwise the last one on or before it.
    virtual bool TryExchangeRate(const QString& ACurrency, TDateTime ADate, bool ABefore, double& ARate, TDateTime& ARateDate,
                                 QString& ATable, QString& AError) = 0;
};
using ITripRateProviderPtr = std::shared_ptr<ITripRateProvider>;

// The statutory values built into the program (refdata/indicators); no NBP rates.
class TTripDefaultRateProvider : public ITripRateProvider {
public:
    Currency DomesticDiet(TDateTime ADate) override;
    Currency MileageMax(TTripVehicleKind AKind, TDateTime ADate) override;
    bool TryExchangeRate(const QString& ACurrency, TDateTime ADate, bool ABefore, double& ARate, TDateTime& ARateDate, QString& ATable,
                         QString& AError) override;
};

struct TTripRates {
    Currency DomesticDiet;
    std::array<Currency, TripVehicleKindCount> MileageMax{};
    TForeignDietRates Foreign;

    // The latest built-in statutory values and the built-in foreign table.
    static TTripRates Defaults();
};

enum class TTripDayFraction { tdfNone, tdfThird, tdfHalf, tdfFull };
using enum TTripDayFraction;
QString TripDayFractionCaption(TTripDayFraction AValue);

struct TTripDay {
    qint32 StageId = 0;
    qint32 StageIndex = -1;
    qint32 Number = 0;
    TDateTime StartAt = 0;
    TDateTime EndAt = 0;
    qint32 Minutes = 0;
    TTripDayFraction Fraction = tdfNone;
    QString CountryCode;
    QString CountryName;
    QString Currency;
    ::Currency Rate;
    ::Currency EmployerRate;
    TTripMeals Meals;
    ::Currency Base;
    ::Currency Reduction;
    ::Currency Amount;
    ::Currency EmployerAmount;

    bool IsDomestic() const { return StageIndex < 0; }
    QString PlaceText() const;
};
using TTripDays = std::vector<TTripDay>;

enum class TTripLineKind {
    tlkDomesticDiet,
    tlkForeignDiet,
    tlkLodging,
    tlkTicket,
    tlkMileage,
    tlkLocalLumpSum,
    tlkStationLumpSum,
    tlkForeignLocalLumpSum,
    tlkLocalBill,
    tlkOther
};
using enum TTripLineKind;
// 0 diet, 1 lodging, 2 transport, 3 local, 4 other.
int TripLineGroup(TTripLineKind AKind);
bool IsLumpSumLine(TTripLineKind AKind);

struct TTripSettlementLine {
    TTripLineKind Kind = tlkOther;
    qint32 CostId = 0;
    qint32 StageId = 0;
    QString Description;
    QString Currency;
    ::Currency Quantity;
    ::Currency Amount;
    ::Currency Limit;
    ::Currency TaxCost;
    double Rate = 0;
    bool HasRate = false;
    ::Currency AmountPln;
    ::Currency ExemptPln;
    ::Currency ExcessPln;
    ::Currency TaxCostPln;
};
using TTripSettlementLines = std::vector<TTripSettlementLine>;

struct TTripCurrencyTotal {
    QString Currency;
    ::Currency Amount;
    ::Currency Advances;
    ::Currency Balance;
};

struct TTripSettlement {
    TTripPersonKind PersonKind = tpkEmployee;
    TTripPayoutMethod PayoutMethod = tpmTransfer;
    TTripDays Days;
    TTripSettlementLines Lines;
    std::vector<TTripCurrencyTotal> Currencies;
    TTripTotals Totals;
    QStringList Warnings;
    QStringList MissingRates;

    QString WarningsText() const;
    QString BalanceText() const;
    QString ExcessText() const;
};

// Raises nothing of its own: every problem of the data becomes a warning.
TTripSettlement CalculateTrip(const TBusinessTrip& ATrip, const TTripRates& ARates, const TTripSettings& ASettings);
QString AdvanceRefundText(TTripPersonKind AKind, TTripPayoutMethod AMethod, Currency ABalance);

// The arithmetic of the calculation, each result exact before its one rounding to grosze.
Currency TripPercent(Currency AAmount, Currency APercent);
int TripDaysOf(int AMinutes);
Currency TripDayFractionAmount(TTripDayFraction AFraction, Currency ARate);
TTripDayFraction TripDayFractionFor(int AMinutes, bool AForeign, bool AShort);
Currency DietAfterMeals(Currency ARate, Currency ABase, bool AForeign, const TTripMeals& AMeals);
// An amount in one currency in another through the trip's PLN rates; false when a rate is missing.
bool ConvertTripAmount(Currency AAmount, const QString& AFrom, const QString& ATo, const TTripCurrencyRates& ARates, Currency& AResult);
// The country's rate in force on the day, else the "XX" row; AOther tells which.
bool FindForeignDietRate(const TForeignDietRates& ARates, const QString& ACountryCode, TDateTime ADay, TForeignDietRate& ARate,
                         bool& AOther);
void AddTripWarning(QStringList& AWarnings, const QString& AText);
