#pragma once
// Purchases of company vehicles: the VAT deduction against the vehicle register, the mileage log, the
// vehicle proposed from the invoice text, the direct-debit payment of a leasing invoice, the parts of a
// leasing instalment and the part of a vehicle line that is an income-tax cost. Nothing here raises.

#include "assets/vehicles/uVehicle.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QList>
#include <QString>
#include <functional>

struct TPurchaseVehicleCheck {
    // Treated as an error of the purchase by the callers.
    QString Error;
    // Only shown.
    QString Warning;
};

struct TPurchaseVehicleHint {
    int VehicleId = 0;
    // Polish, without a final full stop.
    QString Reason;
    // The vehicles to choose from when no single one fits.
    QList<TVehicle> Candidates;

    bool Found() const { return VehicleId != 0; }
    QString Text(const QList<TVehicle>& AVehicles) const;
};

// The income-tax rule of one vehicle at one expense date.
struct TPurchaseVehicleCostRule {
    QString VehicleName;
    // Share of the running costs that is a cost: 100, 75 or 20.
    int PitPercent = 100;
    // Share of the leasing capital that is a cost, 0 to 1.
    double CapitalShare = 1.0;
    // The vehicle is depreciated instead, so the capital of an instalment is never a cost.
    bool CapitalNotCost = false;
    // Sum insured up to which AC and GAP premiums are a cost; 0 means no limit.
    Currency InsuranceLimit;
    Currency VehicleValue;
    // The vehicle has a value limit but no value in the register.
    bool ValueMissing = false;

    static TPurchaseVehicleCostRule Neutral();
    static TPurchaseVehicleCostRule FromVehicle(const TVehicle& AVehicle, TDateTime AExpenseDate);
};

struct TVehicleCostSplit {
    Currency InCosts;
    Currency CapitalOutside;
    Currency InsuranceOverLimit;
    Currency UsageOutside;
    // An AC or GAP part had no sum insured and the vehicle value stood in for it.
    bool InsuredValueAssumed = false;
    bool HasCapital = false;

    Currency OutsideCosts() const { return CapitalOutside + InsuranceOverLimit + UsageOutside; }
};

// Fuel kinds named on a purchase, as bits.
enum : int {
    PurchaseFuelPetrol = 1,
    PurchaseFuelDiesel = 2,
    PurchaseFuelLpg = 4,
    PurchaseFuelCng = 8,
    PurchaseFuelCharging = 16,
    PurchaseFuelHydrogen = 32
};

// What the vehicle's mileage log lacks on a day, or an empty text.
using TPurchaseMileageCheck = std::function<QString(int AVehicleId, TDateTime ADay)>;

// Deduction and the vehicle. A vehicle id not in the list counts as no vehicle.
bool FindPurchaseVehicle(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles, TVehicle& AVehicle);
bool PurchaseDeductionFitsVehicle(const TPurchaseInvoice& AInvoice, const TVehicle& AVehicle);
bool FindLineVehicleMismatch(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles, QString& AMessage);
TPurchaseVehicleCheck CheckPurchaseVehicle(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles);
QList<int> PurchasesWithVehicleIssues(const QList<TPurchaseInvoice>& AInvoices, const QList<TVehicle>& AVehicles);
QList<TVehicle> MileageVehicles(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles);
QString MileageLogWarning(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles,
                          const TPurchaseMileageCheck& ACheck);

// Vehicle proposal.
QString PurchaseHintText(const TPurchaseInvoice& AInvoice, const QString& AXml);
// ASupplierVehicleIds: the vehicles of earlier invoices of the supplier, most relevant first.
TPurchaseVehicleHint PurchaseVehicleHint(const TPurchaseInvoice& AInvoice, const QString& AText,
                                         const QList<TVehicle>& AVehicles, const QList<int>& ASupplierVehicleIds);
bool ApplyVehicleHint(TPurchaseInvoice& AInvoice, const TPurchaseVehicleHint& AHint, const QList<TVehicle>& AVehicles,
                      QString& AText);
QString VehicleListText(const QList<TVehicle>& AVehicles);
// Upper case, runs of letters and digits.
QStringList PurchaseTextTokens(const QString& AText);
int PurchaseFuelKinds(const TPurchaseInvoice& AInvoice);
bool VehicleFitsFuelKinds(const TVehicle& AVehicle, int AFuelKinds);
QString PurchaseFuelNames(int AFuelKinds);

// Payments.
bool DirectDebitPayment(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles, TPurchasePayment& APayment);

// Leasing lines and the income-tax cost.
QList<TPurchaseLinePart> DetectLeasingParts(const QString& ALineName, Currency ALineNet);
QList<TPurchaseLinePart> LinePartsOrDetected(const TPurchaseLine& ALine);
TVehicleCostSplit SplitVehicleLineCost(const QList<TPurchaseLinePart>& AParts, Currency ALineCost,
                                       const TPurchaseVehicleCostRule& ARule);
QString LinePartsText(const QList<TPurchaseLinePart>& AParts);
QString VehicleCostSplitText(const TPurchaseVehicleCostRule& ARule, const TVehicleCostSplit& ASplit);
