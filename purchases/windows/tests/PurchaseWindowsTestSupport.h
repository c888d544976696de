#pragma once
// Small helpers of the purchase window tests.

#include "platform/rtl/Currency.h"
#include "platform/widgets/LayoutGroup.h"
#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include <QString>
#include <QWidget>

inline Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

// Whether the window shows the control: neither it nor a group it stands in is hidden (by its layout item,
// where it has one).
inline bool Shown(QWidget* AControl)
{
    for (QWidget* w = AControl; w && !w->isWindow(); w = w->parentWidget())
        if (TLayoutItem* item = TLayoutItem::Of(w) ? TLayoutItem::Of(w) : nullptr; item ? !item->Visible() : w->isHidden())
            return false;
    return true;
}

// The book of a window sample: a signed-in user, a database and the purchase store of its one company.
struct TPurchaseSampleBook {
    TPurchaseTestSignIn SignIn;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TPurchaseRepository Repo{&Db.Connection(), Company};

    // The purchase FV/2026/03/0001 of 2.03.2026 from a Polish supplier, one amount at 23 %, stored.
    TPurchaseInvoice Stored(const QString& ASupplier, Currency ANet, Currency AVat)
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, EncodeDate(2026, 3, 2));
        p.Number = QStringLiteral("FV/2026/03/0001");
        p.SupplierName = ASupplier;
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("7251801126");
        p.PurchaseDate = p.ReceiptDate = p.IssueDate = EncodeDate(2026, 3, 2);
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), ANet, AVat, false)};
        Repo.Save(p, QStringLiteral("jan"));
        return p;
    }
};
