/*
 * Keeps one process-wide report source behind a mutex: setting and clearing replace the stored
 * function, and reading hands out a copy, so a caller runs the source without holding the lock.
 */
#include "vat/register/uVatFiscalReportSource.h"

#include <mutex>

namespace {

std::mutex& VatFiscalSourceMutex()
{
    static std::mutex m;
    return m;
}

TVatFiscalReportSource& VatFiscalSourceSlot()
{
    static TVatFiscalReportSource s;
    return s;
}

} // namespace

void SetVatFiscalReportSource(TVatFiscalReportSource ASource)
{
    std::lock_guard lock(VatFiscalSourceMutex());
    VatFiscalSourceSlot() = std::move(ASource);
}

void ClearVatFiscalReportSource()
{
    std::lock_guard lock(VatFiscalSourceMutex());
    VatFiscalSourceSlot() = nullptr;
}

TVatFiscalReportSource VatFiscalReportSource()
{
    std::lock_guard lock(VatFiscalSourceMutex());
    return VatFiscalSourceSlot();
}
