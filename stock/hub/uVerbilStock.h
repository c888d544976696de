#pragma once
// Goods and the warehouse in the main window: the product repository of the session and its tables made
// on first use, the group "Towary i magazyn" from the stock window registry, and at every change of session
// the links that let invoices, purchases and the contractor card use the catalogue.

#include "stock/hub/uStockWindows.h"

#include "purchases/model/uPurchaseProducts.h"
#include "shell/uVerbilApp.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QWidget;
class TInvoiceRepository;
class TMenuPermissions;
class TPurchaseRepository;
class TVerbilDocuments;
struct TVerbilRibbonContext;

using TVerbilCatalogPrepareFunc = std::function<bool(QString& AError)>;

// The purchase side's catalogue over the stock catalogue, which reads nothing before the stock tables are
// ready and makes them ready before anything is picked, edited or written.
class TVerbilPurchaseCatalog : public IPurchaseProductCatalog {
public:
    // EArgumentNilException unless all three are given.
    TVerbilPurchaseCatalog(std::shared_ptr<IPurchaseProductCatalog> ACatalog, std::function<bool()> AReady,
                           TVerbilCatalogPrepareFunc APrepare);

    int CompanyId() override;
    QList<TPurchaseCatalogItem> Products() override;
    bool Find(int AId, TPurchaseCatalogItem& AProduct) override;
    bool Pick(const TPurchaseCatalogKinds& AKinds, TPurchaseCatalogItem& AProduct) override;
    bool Edit(TPurchaseCatalogItem& AProduct) override;
    void Save(TPurchaseCatalogItem& AProduct) override;
    bool CanAdd() override;
    QString NextCode(TPurchaseCatalogKind AKind) override;

    const std::shared_ptr<IPurchaseProductCatalog>& Inner() const { return FCatalog; }

private:
    bool Prepared(QString& AError);
    bool PrepareWithMessage();
    void PrepareOrRaise();

    std::shared_ptr<IPurchaseProductCatalog> FCatalog;
    std::function<bool()> FReady;
    TVerbilCatalogPrepareFunc FPrepare;
};

// The purchase side's catalogue served by stock; filled when that catalogue is built into the program, and
// while empty purchases get no catalogue.
using TStockPurchaseCatalogFunc = std::function<std::shared_ptr<IPurchaseProductCatalog>(
    TProductRepository* AProducts, const TCompany& ACompany, const TProductAccess& AAccess, bool AShowStock)>;
TStockPurchaseCatalogFunc& StockPurchaseCatalogFactory();

// A look-up that first makes the catalogue ready; without it the line is left as it was.
TInvoiceProductLookupFunc PreparedLookup(TInvoiceProductLookupFunc ALookup, std::function<bool()> APrepare);
TInvoiceBuyerProductLookupFunc PreparedBuyerLookup(TInvoiceBuyerProductLookupFunc ALookup, std::function<bool()> APrepare);

class TVerbilStock : public QObject {
    Q_OBJECT
public:
    // Keep no state: the session is their argument.
    static void RegisterFunctions();
    // The session's product repository when its engine is SQL Server or SQLite; another engine is no failure.
    static bool PrepareSession(TVerbilSession& ASession, QString& AError);
    static void FinishSession(TVerbilSession& ASession);
    static bool HasCatalog(const TVerbilSession& ASession);
    static bool HasStock(const TVerbilSession& ASession) { return HasCatalog(ASession); }
    static bool HasTrade(const TVerbilSession& ASession) { return HasCatalog(ASession); }
    static bool CatalogReady(const TVerbilSession& ASession);
    // The tables of module "Towary", once per product repository.
    static bool EnsureCatalog(const TVerbilSession& ASession, QString& AError);
    static bool EnsureSchema(const TVerbilSession& ASession, QString& AError) { return EnsureCatalog(ASession, AError); }
    static QStringList TabKeys();

    // EArgumentNilException "Magazyn programu wymaga okien dokumentów." without the documents hub.
    TVerbilStock(QObject* AOwner, TVerbilDocuments* ADocuments);
    ~TVerbilStock() override;

    // The group "Towary i magazyn" of the ribbon given, its items handed over by key.
    void BuildBar(TVerbilRibbonContext* ARibbon, TMenuPermissions* APermissions);
    bool Open(const QString& AKey) { return FWindows->Open(AKey); }
    QWidget* CreateWindow(const QString& AKey) { return FWindows->CreateWindow(AKey); }
    QAction* Button(const QString& AKey) const { return FWindows->ButtonOf(AKey); }
    // The invoice behind a stock document, for JPK_MAG.
    bool JpkMagInvoice(TStockSource ASource, int ASourceId, TStockJpkMagInvoice& AInvoice);
    void SetSession(const TVerbilSession& ASession);

    TStockWindows* Windows() const { return FWindows; }
    const TVerbilSession& Session() const { return FSession; }

private:
    TInvoiceStockProgram InvoiceProgram(TProductRepository* AProducts) const;
    void UpdateLinks();
    bool PrepareWithMessage() const;
    TStockParties StockParties();
    std::shared_ptr<IStockPurchaseSource> PurchaseSource() const;

    TVerbilSession FSession;
    TVerbilDocuments* FDocuments;
    TStockWindows* FWindows = nullptr;
    QToolBar* FBar = nullptr;
    std::unique_ptr<TInvoiceRepository> FJpkInvoices;
    std::unique_ptr<TPurchaseRepository> FJpkPurchases;
};

// The hub in the running program: the shell's stock hooks, the usage check "Faktury", the group on every
// main window and the main window's session changes and release. Called once by the program's entry.
void RegisterStockHub();
// At shutdown: the usage check goes.
void UnregisterStockHub();
