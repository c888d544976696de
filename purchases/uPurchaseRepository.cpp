#include "purchases/uPurchaseRepository.h"

#include "db/uLogger.h"
#include "platform/rtl/Exception.h"

TContractor TPurchaseInvoice::SupplierContractor() const
{
    TContractor c;
    InitContractor(c);
    c.Name = SupplierName.trimmed();
    c.ShortName = c.Name.left(100);
    const QString country = SupplierCountry.trimmed().toUpper();
    QString taxId = RemoveWhitespace(SupplierTaxId).toUpper();
    if (!country.isEmpty() && taxId.startsWith(country))
        taxId = taxId.mid(country.size());
    if (taxId.isEmpty()) {
        c.TaxIdType = TTaxIdType::tiNone;
    } else if (!country.isEmpty() && country != QLatin1String("PL")) {
        c.TaxIdType = IsEuCountry(country) ? TTaxIdType::tiEuVat : TTaxIdType::tiOther;
        c.TaxIdCountry = country;
    } else {
        c.TaxIdType = TTaxIdType::tiNip;
        c.TaxIdCountry.clear();
    }
    c.TaxId = taxId;
    if (!country.isEmpty() && country != QLatin1String("PL"))
        c.Address.CountryCode = country == QLatin1String("EL") ? QStringLiteral("GR")
                                : country == QLatin1String("XI") ? QStringLiteral("GB")
                                                                 : country;
    return NormalizeContractor(c);
}

TPurchaseSavedHook& PurchaseSavedHook()
{
    static TPurchaseSavedHook hook;
    return hook;
}

void NotifyPurchaseSaved(const TPurchaseInvoice& AInvoice, bool AIsNew)
{
    const TPurchaseSavedHook hook = PurchaseSavedHook();
    if (!hook)
        return;
    try {
        hook(AInvoice, AIsNew);
    } catch (const Exception& e) {
        // The purchase is saved; a failing follower must not turn that into an error.
        LogWarning(QStringLiteral("Po zapisie faktury zakupu: ") + e.Message());
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Po zapisie faktury zakupu: ") + QString::fromUtf8(e.what()));
    }
}
