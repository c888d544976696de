#pragma once
// What the VAT register store declares for its neighbours: its exception class and the interface through which
// it asks for a buyer's VAT status on a day (implemented over the online registries).

#include "platform/rtl/Exception.h"
#include "vat/model/uVatRegister.h"

ARDENO_DECLARE_EXCEPTION(EVatRegisterError, Exception);

class IVatBuyerStatusChecker {
public:
    virtual ~IVatBuyerStatusChecker() = default;
    // Failures reach the caller as EVatRegisterError.
    virtual TVatBuyerStatusCheck Check(const QString& ANip, TDateTime ADate) = 0;
};
