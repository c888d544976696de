#pragma once
// Purchase lines and the catalogue of goods and services: the catalogue item as purchases see it, the
// program-wide slot where the stock module offers its catalogue (empty while it offers none: then no
// catalogue action is shown), and the rules that match lines with items, list the lines that could become
// items, create them and copy a chosen item into a line.

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TextRules.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>

ARDENO_DECLARE_EXCEPTION(EPurchaseCatalogError, Exception);

enum class TPurchaseCatalogKind { pkGoods, pkService, pkSet };
using TPurchaseCatalogKinds = std::set<TPurchaseCatalogKind>;

struct TPurchaseCatalogItem {
    int Id = 0;
    int CompanyId = 0;
    TPurchaseCatalogKind Kind = TPurchaseCatalogKind::pkGoods;
    QString Code;
    QString Name;
    QString UnitName;
    QString VatRate;
    Currency PurchasePrice;
    QString Gtin;
    bool Active = true;

    // The code, a space and the name; the name alone without a code.
    QString Caption() const;
};

// A supplier's remembered link of a line to an item, from the supplier's earlier invoices.
struct TPurchaseProductLink {
    QString Name;
    QString Code;
    int ProductId = 0;
    // The invoice the link was read from.
    int InvoiceId = 0;
};

struct TPurchaseProductCandidate {
    int InvoiceIndex = 0;
    int LineIndex = 0;
    TPurchaseCatalogKind Kind = TPurchaseCatalogKind::pkGoods;
};

struct TPurchaseProductsResult {
    QList<TPurchaseCatalogItem> Added;
    int Linked = 0;
    QStringList Errors;
};

// The catalogue of one company for one user.
class IPurchaseProductCatalog {
public:
    virtual ~IPurchaseProductCatalog() = default;
    virtual int CompanyId() = 0;
    // Every item, inactive ones too.
    virtual QList<TPurchaseCatalogItem> Products() = 0;
    // False and an empty item when there is none of that id in the company.
    virtual bool Find(int AId, TPurchaseCatalogItem& AProduct) = 0;
    // The user picks an active item of one of the kinds; false and an empty item when cancelled.
    virtual bool Pick(const TPurchaseCatalogKinds& AKinds, TPurchaseCatalogItem& AProduct) = 0;
    // The item's card; true when the user saved it (AProduct is then the saved item).
    virtual bool Edit(TPurchaseCatalogItem& AProduct) = 0;
    // Raises EPurchaseCatalogError when the item cannot be stored or the user may not add items.
    virtual void Save(TPurchaseCatalogItem& AProduct) = 0;
    virtual bool CanAdd() = 0;
    virtual QString NextCode(TPurchaseCatalogKind AKind) = 0;
};

// Set by the stock module for the signed-in user and company, cleared when it stops; null while none is set.
void SetPurchaseProductCatalog(std::shared_ptr<IPurchaseProductCatalog> ACatalog);
std::shared_ptr<IPurchaseProductCatalog> PurchaseProductCatalog();

int IndexOfCatalogItem(const QList<TPurchaseCatalogItem>& AProducts, int AId);
// By code, ignoring case; -1 when none.
int IndexOfCatalogItemCode(const QList<TPurchaseCatalogItem>& AProducts, const QString& ACode);
// An empty active item of the company: unit "szt." for goods, "usł." for services, "kpl." for sets, rate "23".
TPurchaseCatalogItem NewPurchaseCatalogItem(int ACompanyId, TPurchaseCatalogKind AKind);

// Kinds a line of that purpose may link to: none for the asset purposes, goods for goods, else goods and
// services.
TPurchaseCatalogKinds ProductKindsForLineUse(TPurchaseLineUse AUse);
// The kind of a new item made from such a line; false for the asset purposes.
bool CandidateKindForLineUse(TPurchaseLineUse AUse, TPurchaseCatalogKind& AKind);
// Index in AProducts of the item matching the line (supplier links by code, then by name; the catalogue's
// codes and GTINs, then names), -1 when none.
int FindProductForPurchaseLine(const TPurchaseLine& ALine, const QList<TPurchaseCatalogItem>& AProducts, const QList<TPurchaseProductLink>& ALinks);
// Links every line without an item that has a match; returns how many.
int MatchPurchaseLineProducts(TPurchaseInvoice& AInvoice, const QList<TPurchaseCatalogItem>& AProducts, const QList<TPurchaseProductLink>& ALinks);
QList<TPurchaseProductCandidate> PurchaseProductCandidates(const QList<TPurchaseInvoice>& AInvoices, const QList<TPurchaseCatalogItem>& AProducts);
// The first AMaxNames (at least 1) candidates' names in quotes, and " i %d innych" for the rest.
QString ProductCandidatesText(const QList<TPurchaseInvoice>& AInvoices, const QList<TPurchaseProductCandidate>& ACandidates,
                              int AMaxNames);
// Creates the candidates' items (those a new item already covers are skipped) and links the lines.
TPurchaseProductsResult AddPurchaseLinesToProducts(const std::shared_ptr<IPurchaseProductCatalog>& ACatalog,
                                                   QList<TPurchaseInvoice>& AInvoices, const QList<TPurchaseProductCandidate>& ACandidates,
                                                   QList<TPurchaseCatalogItem>& AProducts);
// An unsaved item made from the line; ACode when the line's own code cannot be the item's.
TPurchaseCatalogItem ProductFromPurchaseLine(const TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice, int ACompanyId, TPurchaseCatalogKind AKind,
                                 const QList<TPurchaseCatalogItem>& AProducts, const QString& ACode);
// Links the line to the item; a typed line (not from the invoice file) also takes the item's name, code,
// unit, rate and price.
void ApplyProductToPurchaseLine(const TPurchaseCatalogItem& AProduct, const TPurchaseInvoice& AInvoice, TPurchaseLine& ALine);
// The supplier's remembered item of the line, 0 when none.
int LinkedProductId(const TPurchaseLine& ALine, const QList<TPurchaseProductLink>& ALinks);
// The line links changed since AOriginal was read (lines at the same index with the same id).
bool ChangedLineProducts(const TPurchaseInvoice& AOriginal, const TPurchaseInvoice& AEdited, QList<int>& APositions,
                         QList<int>& AProductIds);
