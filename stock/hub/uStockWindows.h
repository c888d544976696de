#pragma once
// The stock module's windows as one catalogue: for each key the ribbon button's caption and hints, the icon,
// the function whose right guards it, its level and the creator of the window. The registry decides whether
// a window may open, prepares the module before the first opening, and opens the window as a tab under its
// key. A window joins the catalogue once it is built into the program (StockWindowCreators()).

#include "stock/jpk/uStockJpkMag.h"
#include "stock/uInvoiceStockLinks.h"
#include "stock/uProductRepository.h"
#include "stock/uStockPurchase.h"
#include "stock/windows/uStockDocumentsForm.h"

#include "ui/uAppIcons.h"
#include "users/uUsers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QToolBar;
class QWidget;
class TAppRibbonLayout;
class TMenuPermissions;

enum class TStockWindowLevel { swlCatalog, swlStock, swlTrade };

class TStockWindows;
using TStockWindowCreateFunc = std::function<QWidget*(TStockWindows& ARegistry)>;

struct TStockWindowEntry {
    QString Key;
    QString Caption;
    QString Hint;
    // Used instead of Hint when the program issues no invoices; empty: Hint serves both.
    QString StandaloneHint;
    QString Title;
    TAppIcon Icon = TAppIcon::aiFolder;
    QString FunctionCode;
    TUserPermission Permission = TUserPermission::upView;
    TStockWindowLevel Level = TStockWindowLevel::swlCatalog;
    QString FormClass;
    TStockWindowCreateFunc CreateForm;
};
using TStockWindowEntries = QList<TStockWindowEntry>;

// The creators of the windows built into the program, by key in capitals; filled by the hub's catalog.
QHash<QString, TStockWindowCreateFunc>& StockWindowCreators();

using TStockLevelFunc = std::function<bool(TStockWindowLevel ALevel)>;
using TStockPrepareFunc = std::function<bool(TStockWindowLevel ALevel, QString& AMessage)>;
using TStockPurchaseSourceFunc = std::function<std::shared_ptr<IStockPurchaseSource>()>;
// The purchase-receipt window, modal.
using TStockPurchaseReceiptFunc =
    std::function<bool(TProductRepository* AProducts, const TCompany& ACompany, const TProductAccess& AAccess,
                       const std::shared_ptr<IStockPurchaseSource>& ASource, TStockDocument& ADocument, TDateTime AToday)>;
// Filled when the purchase-receipt window is built into the program; while empty no import is offered.
TStockPurchaseReceiptFunc& StockPurchaseReceipt();

class TStockWindows : public QObject {
    Q_OBJECT
public:
    explicit TStockWindows(QObject* AOwner = nullptr);

    // The eight windows of the module in their fixed order, with or without a window.
    static TStockWindowEntries AllEntries();
    // Those whose window is built, each with its creator.
    static TStockWindowEntries Entries();
    static bool Find(const QString& AKey, TStockWindowEntry& AEntry);

    void SetSession(TProductRepository* AProducts, const TCompany& ACompany, const TUser& AUser);
    bool HasCompany() const;
    bool IsConnected() const;
    TDateTime Today() const;
    TProductAccess Access() const;
    bool IsVisible(TStockWindowLevel ALevel) const;
    QString HintOf(const TStockWindowEntry& AEntry) const;
    // Why the entry cannot be opened; empty when it can.
    QString CheckEntry(const TStockWindowEntry& AEntry) const;
    // EProductError "Nieznane okno magazynu: %s." for a key outside the catalogue.
    bool Open(const QString& AKey);
    QWidget* CreateWindow(const QString& AKey);
    // EArgumentNilException without the bar manager or the bar.
    QList<QAction*> AddButtons(TAppRibbonLayout* ABarManager, QToolBar* ABar, TMenuPermissions* APermissions);
    QAction* ButtonOf(const QString& AKey) const;

    const TStockWindowEntries& EntryList() const { return FEntries; }
    TProductRepository* Products() const { return FProducts; }
    const TCompany& Company() const { return FCompany; }
    const TUser& User() const { return FUser; }
    // For a documents window: the receipt from purchase invoices over the source of the moment, with the
    // rights taken now; empty without a source or without the receipt window.
    TStockImportFunc PurchaseImport() const;
    // A repository over the product repository bound to the window's life; both freed when making fails.
    template <class TRepository>
    QWidget* CreateWithRepository(const std::function<QWidget*(TRepository& ARepository)>& AMake);

    // Hooks; each may stay unset.
    std::function<bool()> Connected;
    std::function<TDateTime()> TodayFunc;
    TStockPartiesFunc Parties;
    TStockPurchaseSourceFunc PurchaseSource;
    TStockInvoicingFunc Invoicing;
    TStockOrderInvoicingFunc OrderInvoicing;
    TStockJpkMagInvoiceFunc JpkMagInvoices;
    std::function<QString()> JpkMagTaxOffice;
    std::shared_ptr<IStockJpkMagCounts> JpkMagCounts;
    TStockLevelFunc Visible;
    TStockPrepareFunc Prepare;
    bool HasInvoices = false;

private:
    const TStockWindowEntry& EntryOf(const QString& AKey) const;
    bool CanOpen(const TStockWindowEntry& AEntry, bool APrepare);
    QAction* AddButton(QToolBar* ABar, int AIndex, TMenuPermissions* APermissions);
    void ButtonClick(QObject* ASender);
    static void BindToWindow(QWidget* AWindow, std::shared_ptr<void> AObject);

    TStockWindowEntries FEntries;
    std::vector<QPointer<QAction>> FButtons;
    TProductRepository* FProducts = nullptr;
    TCompany FCompany;
    TUser FUser;
};

template <class TRepository>
QWidget* TStockWindows::CreateWithRepository(const std::function<QWidget*(TRepository& ARepository)>& AMake)
{
    auto repository = std::make_shared<TRepository>(FProducts);
    std::unique_ptr<QWidget> window(AMake(*repository));
    if (window) BindToWindow(window.get(), repository);
    return window.release();
}
