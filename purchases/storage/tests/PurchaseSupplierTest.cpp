// The supplier of a purchase as a contractor, and the saved-purchase hook.

#include "purchases/storage/uPurchaseRepository.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Fills just the three supplier fields that the conversion tests vary; these tests need no
// database.
TPurchaseInvoice Purchase(const QString& AName, const QString& ACountry, const QString& ATaxId)
{
    TPurchaseInvoice p;
    p.SupplierName = AName;
    p.SupplierCountry = ACountry;
    p.SupplierTaxId = ATaxId;
    return p;
}

} // namespace

TEST(PurchaseSupplierTest, SupplierContractorFromTheInvoiceData)
{
    // Country and TaxId are the input as typed on the invoice; the other fields are what the
    // contractor should hold.
    struct Case {
        const char* Country;
        const char* TaxId;
        TTaxIdType Type;
        const char* TaxIdCountry;
        const char* StoredTaxId;
        const char* AddressCountry;
    };
    // The type follows from country and number together. "de" with "DE 123456789" becomes an EU
    // VAT number with the prefix split off, an empty country is taken as Poland, and the US number
    // keeps its dash. Greece is EL in VAT numbers but GR in addresses, so the last case expects
    // two different codes.
    const Case cases[] = {
        {"de", "DE 123456789", TTaxIdType::tiEuVat, "DE", "123456789", "DE"},
        {"PL", "", TTaxIdType::tiNone, "", "", "PL"},
        {"", "123-456-32-18", TTaxIdType::tiNip, "", "1234563218", "PL"},
        {"PL", "PL1234563218", TTaxIdType::tiNip, "", "1234563218", "PL"},
        {"US", "98-7654321", TTaxIdType::tiOther, "US", "98-7654321", "US"},
        {"EL", "EL094014201", TTaxIdType::tiEuVat, "EL", "094014201", "GR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TaxId);
        const TContractor s = Purchase(QStringLiteral("  Dostawca   sp. z o.o. "), QString::fromUtf8(c.Country),
                                       QString::fromUtf8(c.TaxId))
                                  .SupplierContractor();
        EXPECT_EQ(s.TaxIdType, c.Type);
        EXPECT_EQ(s.TaxIdCountry, QString::fromUtf8(c.TaxIdCountry));
        EXPECT_EQ(s.TaxId, QString::fromUtf8(c.StoredTaxId));
        EXPECT_EQ(s.Address.CountryCode, QString::fromUtf8(c.AddressCountry));
        EXPECT_EQ(s.Name, QStringLiteral("Dostawca sp. z o.o."));
        EXPECT_EQ(s.Id, 0);
        EXPECT_TRUE(s.IsActive);
    }
    // The full name is kept at 130 characters, while the short name is cut to 100.
    const TContractor longName = Purchase(QString(130, QLatin1Char('x')), QStringLiteral("PL"), QString()).SupplierContractor();
    EXPECT_EQ(longName.Name.size(), 130);
    EXPECT_EQ(longName.ShortName.size(), 100);
}

TEST(PurchaseSupplierTest, SavedHookIsCalledAndItsFailureIgnored)
{
    int calls = 0;
    bool wasNew = false;
    // The hook is shared by the whole program and this lambda holds references to local variables,
    // so it must be removed before the test ends.
    PurchaseSavedHook() = [&](const TPurchaseInvoice& AInvoice, bool AIsNew) {
        ++calls;
        wasNew = AIsNew;
        EXPECT_EQ(AInvoice.Id, 7);
        // Thrown after the counting, so a count of 1 shows that the hook ran and that its
        // exception was swallowed by NotifyPurchaseSaved.
        throw std::runtime_error("hook failed");
    };
    TPurchaseInvoice p;
    p.Id = 7;
    EXPECT_NO_THROW(NotifyPurchaseSaved(p, true));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(wasNew);
    PurchaseSavedHook() = nullptr;
    // With no hook set the call does nothing, and the count stays at 1.
    EXPECT_NO_THROW(NotifyPurchaseSaved(p, false));
    EXPECT_EQ(calls, 1);
}
