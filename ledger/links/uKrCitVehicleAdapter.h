#pragma once
// The expenses on the company's passenger cars for the CIT adjustments: the lines of approved purchases
// booked in the period that name a passenger car of the vehicle register, leasing instalments split into
// capital, interest, fees and insurance.

#include "assets/vehicles/uVehicle.h"
#include "ledger/cit/uKrCitProviderBase.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <functional>

class TDbConnection;

// The company's purchase date rule of the books.
using TKrPurchaseDateRuleOf = std::function<TKrPurchaseDateRule(qint32 ACompanyId)>;

class TKrCitPurchaseVehicleSource : public IKrCitVehicleSource {
public:
    // AConnection is not owned; without ADateRule the purchase date counts. EArgumentNilException without a connection.
    TKrCitPurchaseVehicleSource(TDbConnection* AConnection, TKrPurchaseDateRuleOf ADateRule);

    // Nothing while the purchase or the vehicle table is missing, or the company has no passenger car.
    TKrCitVehicleCosts GetVehicleCosts(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;
    // The car costs of one loaded purchase, dated ADate.
    static TKrCitVehicleCosts CostsOf(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles, TDateTime ADate);

private:
    TDbConnection* FConnection;
    TKrPurchaseDateRuleOf FDateRule;
};
