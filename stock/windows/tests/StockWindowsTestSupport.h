#pragma once
// Shared spellings of the stock windows' tests: the store fixture, the company record and a dialog answerer.

#include "stock/testing/StockStoreFixture.h"

#include "db/uCompany.h"
#include "platform/rtl/Currency.h"
#include "ui/uAppDialogs.h"

#include <QString>
#include <QStringList>

namespace stockwin {
inline Currency C(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }
inline QString S(const char* AText) { return QString::fromUtf8(AText); }
inline TDateTime Day(int ADay, int AMonth, int AYear) { return EncodeDate(AYear, AMonth, ADay); }

// Every message dialog is answered without showing; the questions asked are kept.
class TAnsweredDialogs {
public:
    explicit TAnsweredDialogs(int AAnswer = mrYes)
    {
        SetAppDialogHandler([this, AAnswer](const TAppDialogOptions& AOptions) {
            Asked << AOptions.Message;
            return AAnswer;
        });
    }
    ~TAnsweredDialogs() { SetAppDialogHandler({}); }
    QStringList Asked;
};
} // namespace stockwin

namespace stockwin {
// Every right on the catalogue and the stock, or the stock rights given.
inline TProductAccess StockAccess(TUserPermissions AStock = {upView, upAdd, upEdit, upDelete, upPrint})
{
    TProductAccess a;
    a.UserName = QStringLiteral("admin");
    a.Products = {upView, upAdd, upEdit, upDelete};
    a.Stock = AStock;
    return a;
}
} // namespace stockwin

// The fixture with the first company read back as the windows get it.
class TStockWindowTest : public TStockStoreTest {
protected:
    TCompany CompanyRecord() const
    {
        TCompany c;
        c.Id = Company;
        c.ShortName = QStringLiteral("Hurtownia Alfa");
        return c;
    }
    TProduct Named(TProductKind AKind, const QString& ACode, const QString& AName, const QString& AGroup = QString())
    {
        TProduct p = AddProduct(AKind, ACode, AName);
        if (!AGroup.isEmpty()) {
            p.Group = AGroup;
            Repo.SaveProduct(p, QStringLiteral("admin"));
        }
        return Repo.RequireProduct(p.Id);
    }
};

// Documents of the first company written through the repository.
class TStockDocumentWindowTest : public TStockWindowTest {
protected:
    TStockDocument SavedDocument(TStockDocumentKind AKind, int AWarehouseId = 0, int ATargetId = 0)
    {
        TStockDocument d = NewStockDocument(Company, AKind, StockTestClock());
        d.WarehouseId = AWarehouseId;
        d.TargetWarehouseId = ATargetId;
        if (d.IsExternalIssue())
            d.Party = TStockParty::Make(0, QStringLiteral("Odbiorca detaliczny"), {});
        Repo.SaveDocument(d, QStringLiteral("admin"));
        return d;
    }
    TStockLine SavedLine(const TStockDocument& ADocument, const TProduct& AProduct, Currency AQuantity, Currency APrice = {})
    {
        TStockLine l = MakeStockLine(AProduct.Id, AQuantity, APrice, TStockLineRole::slrItem);
        Repo.SaveLine(ADocument.Id, l, QStringLiteral("admin"));
        return l;
    }
    TStockDocument Stored(int AId)
    {
        TStockDocument d;
        Repo.FindDocument(AId, d);
        return d;
    }
};
