#pragma once
// The seven automatic-adjustment providers built from the sources the other modules offer, and their place in
// the program-wide provider registry while the books are linked.

#include "ledger/cit/uKrCitProviderBase.h"

#include <QStringList>

struct TKrCitProviderSources {
    std::shared_ptr<IKrCitPayrollSource> Payroll;
    std::shared_ptr<IKrCitUnpaidInvoiceSource> UnpaidInvoices;
    std::shared_ptr<IKrCitDepreciationSource> Depreciation;
    std::shared_ptr<IKrCitAccrualSource> Accruals;
    std::shared_ptr<IKrCitFxSource> Fx;
    std::shared_ptr<IKrCitVehicleSource> Vehicles;
    std::shared_ptr<IKrCitInterestSource> Interest;
};

// "PLACE", "ART15B", "AMORTYZACJA", "RMK", "ROZNICE_KURSOWE", "SAMOCHODY", "ODSETKI".
QStringList CitProviderCodes();
// One provider per assigned source, in the order of the codes.
TKrCitAdjustmentProviders BuildCitProviders(const TKrCitProviderSources& ASources);
// Replaces a registered provider of the same code.
void RegisterCitProviders(const TKrCitProviderSources& ASources);
// Every one of the seven codes, registered or not.
void UnregisterCitProviders();
