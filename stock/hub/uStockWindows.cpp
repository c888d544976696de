/*
 * Stands between a button or window key and the stock window it opens. The constructor keeps the
 * entries whose creator is registered, so creators must be bound first; SetSession then supplies
 * the repository, company and user that later calls read. Opening runs from EntryOf through
 * CanOpen, which checks the session and rights and may prepare the tables, to the entry's creator.
 * FButtons runs parallel to FEntries, and a button carries its index in both.
 */
#include "stock/hub/uStockWindows.h"

#include "db/uSessionUser.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"
#include "users/menu/uMenuPermissions.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

// The table is created on the first call, so code that binds creators early does not depend on the
// order in which static objects are initialised.
QHash<QString, TStockWindowCreateFunc>& StockWindowCreators()
{
    static QHash<QString, TStockWindowCreateFunc> creators;
    return creators;
}

// Starts empty, and PurchaseImport takes an empty function to mean that there is no import.
TStockPurchaseReceiptFunc& StockPurchaseReceipt()
{
    static TStockPurchaseReceiptFunc receipt;
    return receipt;
}

TStockWindows::TStockWindows(QObject* AOwner) : QObject(AOwner), FEntries(Entries())
{
    // One empty slot per entry, so ButtonOf can look up a window whose button has not been added
    // yet.
    FButtons.resize(static_cast<size_t>(FEntries.size()));
}

// The full table, without creators; Entries fills those in and drops the rest. The order here
// becomes the order of the buttons. Permission is not set, so the entries keep that field's
// default, and Title heads the error dialog when a window is refused.
TStockWindowEntries TStockWindows::AllEntries()
{
    using enum TAppIcon;
    using enum TStockWindowLevel;
    const auto entry = [](const char* AKey, const char* ACaption, const char* AHint, const char* AStandaloneHint, const char* ATitle,
                          TAppIcon AIcon, const char* AFunction, TStockWindowLevel ALevel, const char* AFormClass) {
        TStockWindowEntry e;
        e.Key = QString::fromUtf8(AKey);
        e.Caption = QString::fromUtf8(ACaption);
        e.Hint = QString::fromUtf8(AHint);
        e.StandaloneHint = QString::fromUtf8(AStandaloneHint);
        e.Title = QString::fromUtf8(ATitle);
        e.Icon = AIcon;
        e.FunctionCode = QString::fromUtf8(AFunction);
        e.Level = ALevel;
        e.FormClass = QString::fromUtf8(AFormClass);
        return e;
    };
    return {
        entry("PRODUCTS", "Towary",
              "Kartoteka towarów i zestawów: ceny, stawki VAT, GTU, receptury kompletacji, skład zestawów sprzedawanych jako całość, stany",
              "", "Kartoteka towarów", aiProduct, "PRODUCTS", swlCatalog, "TfrmProducts"),
        entry("PRODUCTS_SERVICES", "Usługi", "Kartoteka usług: nazwa, jednostka, cena i stawka VAT do faktur",
              "Kartoteka usług: nazwa, jednostka, cena i stawka VAT", "Kartoteka usług", aiBilling, "PRODUCTS", swlCatalog,
              "TfrmProducts"),
        entry("STOCK", "Magazyn",
              "Dokumenty magazynowe: przyjęcia (PW, PZ), rozchody (RW), wydania ze sprzedaży (WZ z faktur), kompletacja i dekompletacja",
              "Dokumenty magazynowe: przyjęcia (PW), rozchody (RW), wydania (WZ bez faktury), przesunięcia, kompletacja", "Magazyn",
              aiWarehouse, "STOCK", swlStock, "TfrmStockDocuments"),
        entry("STOCK_ORDERS", "Zamówienia",
              "Zamówienia od klientów (ZK - rezerwacja towaru, realizacja fakturą albo WZ) i do dostawców (ZD - wydruk, realizacja przy PZ "
              "z faktury zakupu), zamówienia z braków",
              "Zamówienia od klientów (ZK - rezerwacja towaru, realizacja WZ) i do dostawców (ZD - wydruk), zamówienia z braków",
              "Zamówienia", aiBoard, "STOCK", swlTrade, "TfrmStockOrders"),
        entry("STOCK_PRICELISTS", "Cenniki",
              "Cenniki sprzedaży (np. Hurt, Detal): ceny albo rabaty dla towarów i grup; kontrahent z cennikiem dostaje te ceny na "
              "fakturze i w zamówieniu",
              "Cenniki sprzedaży: ceny albo rabaty dla towarów i grup", "Cenniki", aiPriceTag, "STOCK", swlTrade, "TfrmPriceLists"),
        entry("STOCK_INVENTORY", "Inwentaryzacja",
              "Inwentaryzacja magazynowa: arkusze spisu w dowolnym dniu, spis także czytnikiem kodów, różnice jako PW i RW", "",
              "Inwentaryzacja magazynowa", aiVerify, "STOCK", swlTrade, "TfrmStockInventories"),
        entry("STOCK_BATCHES", "Partie",
              "Partie towarów w magazynie (wycena FIFO): numer partii, data ważności, pozostała ilość i wartość; partie po terminie i "
              "kończące się",
              "", "Partie towarów", aiBatch, "STOCK", swlTrade, "TfrmStockBatches"),
        entry("STOCK_ASSEMBLY", "Kompletacja",
              "Kompletacja towarów z receptury: zużycie składników i przyjęcie wyrobu po koszcie składników; dekompletacja", "",
              "Kompletacja towarów", aiAssembly, "STOCK", swlStock, "TfrmStockDocuments"),
    };
}

TStockWindowEntries TStockWindows::Entries()
{
    TStockWindowEntries result;
    const QHash<QString, TStockWindowCreateFunc>& creators = StockWindowCreators();
    // Taken by value because the creator is written into the copy. A key without a creator yields
    // an empty function, and its entry is left out.
    for (TStockWindowEntry entry : AllEntries()) {
        entry.CreateForm = creators.value(entry.Key);
        if (entry.CreateForm) result.append(entry);
    }
    return result;
}

// Searches a freshly built list, so it also sees creators registered after a registry was
// constructed, whereas EntryOf searches the registry's own list. Case is ignored, and a miss
// resets AEntry, so no earlier result remains in it.
bool TStockWindows::Find(const QString& AKey, TStockWindowEntry& AEntry)
{
    for (const TStockWindowEntry& entry : Entries()) {
        if (entry.Key.compare(AKey, Qt::CaseInsensitive) == 0) {
            AEntry = entry;
            return true;
        }
    }
    AEntry = TStockWindowEntry();
    return false;
}

// AProducts may be null; CheckEntry then refuses with a message. An import handed out earlier
// keeps the former values, since PurchaseImport copies them.
void TStockWindows::SetSession(TProductRepository* AProducts, const TCompany& ACompany, const TUser& AUser)
{
    FProducts = AProducts;
    FCompany = ACompany;
    FUser = AUser;
}

bool TStockWindows::HasCompany() const { return FCompany.Id != 0; }

// Without a Connected callback the registry counts as connected.
bool TStockWindows::IsConnected() const { return !Connected || Connected(); }

TDateTime TStockWindows::Today() const { return TodayFunc ? TodayFunc() : Date(); }

TProductAccess TStockWindows::Access() const { return TProductRepository::AccessFor(FProducts, FUser, HasCompany() ? FCompany.Id : 0); }

// A Visible callback decides alone when set. Otherwise nothing shows without a repository, and
// swlTrade entries also need a company: with none chosen, STOCK still shows but STOCK_ORDERS does
// not. This governs the button only; CheckEntry refuses to open any entry without a company.
bool TStockWindows::IsVisible(TStockWindowLevel ALevel) const
{
    if (Visible) return Visible(ALevel);
    if (!FProducts) return false;
    return ALevel != TStockWindowLevel::swlTrade || HasCompany();
}

// The standalone text is used only where invoices are absent and such a text exists. PRODUCTS has
// none and always shows its main hint, while PRODUCTS_SERVICES drops the mention of invoices.
QString TStockWindows::HintOf(const TStockWindowEntry& AEntry) const
{
    if (HasInvoices || AEntry.StandaloneHint.isEmpty()) return AEntry.Hint;
    return AEntry.StandaloneHint;
}

// Returns the first obstacle found, or an empty string if there is none. The order decides what
// the user reads: with neither company nor repository, the request to choose a company comes
// first. For the rights, both the stored user and the session must agree.
QString TStockWindows::CheckEntry(const TStockWindowEntry& AEntry) const
{
    if (!IsConnected()) return QStringLiteral("Brak połączenia z bazą danych programu.");
    if (!HasCompany()) return QStringLiteral("Wybierz firmę - kartoteka towarów i magazyn dotyczą wybranej firmy.");
    if (!FProducts) return QStringLiteral("Kartoteka towarów i magazyn są obsługiwane w bazach SQL Server i SQLite.");
    // The right of the signed-in user as stored now, not of the copy taken at sign-in; nobody signed in holds none.
    if (!FUser.HasPermission(AEntry.FunctionCode, AEntry.Permission)
        || !SessionHasRight(AEntry.FunctionCode, {PermissionCode(AEntry.Permission)}))
        return NoPermissionMessage(AEntry.Permission);
    return QString();
}

// Throws for a key that is in AllEntries but had no creator at construction, just as for an
// unknown one. The reference points into FEntries.
const TStockWindowEntry& TStockWindows::EntryOf(const QString& AKey) const
{
    for (const TStockWindowEntry& entry : FEntries)
        if (entry.Key.compare(AKey, Qt::CaseInsensitive) == 0) return entry;
    throw EProductError(Format(QStringLiteral("Nieznane okno magazynu: %s."), AKey));
}

bool TStockWindows::CanOpen(const TStockWindowEntry& AEntry, bool APrepare)
{
    QString message = CheckEntry(AEntry);
    // Preparation runs only after the checks have passed. The outcome hangs on the message, not on
    // the returned value: a failure without text gets the general one below, and Prepare must
    // leave the message empty on success, because any text refuses the window.
    if (APrepare && message.isEmpty() && Prepare && !Prepare(AEntry.Level, message) && message.isEmpty())
        message = QStringLiteral("Okno jest niedostępne.");
    if (message.isEmpty()) return true;
    ShowError(message, AEntry.Title);
    return false;
}

bool TStockWindows::Open(const QString& AKey)
{
    const TStockWindowEntry entry = EntryOf(AKey);
    // A window already open is checked again but not prepared again.
    const bool open = TAppMdi::FindWindow(entry.Key) != nullptr;
    if (!CanOpen(entry, !open)) return false;
    // The lambda holds its own copy of the entry, so it does not depend on a reference into the
    // list. True means that the checks passed, also when the window was already open.
    TAppMdi::OpenWindow(entry.Key, [this, entry] { return entry.CreateForm(*this); });
    return true;
}

// Builds a window without going through TAppMdi, so it is prepared on every call. A refusal has
// already been shown to the user by the time null is returned.
QWidget* TStockWindows::CreateWindow(const QString& AKey)
{
    const TStockWindowEntry entry = EntryOf(AKey);
    return CanOpen(entry, true) ? entry.CreateForm(*this) : nullptr;
}

QList<QAction*> TStockWindows::AddButtons(TAppRibbonLayout* ABarManager, QToolBar* ABar, TMenuPermissions* APermissions)
{
    if (!ABarManager || !ABar) throw EArgumentNilException(QStringLiteral("Przyciski magazynu wymagają menedżera pasków i paska wstążki."));
    QList<QAction*> result;
    for (int i = 0; i < FEntries.size(); ++i) result.append(AddButton(ABar, i, APermissions));
    return result;
}

QAction* TStockWindows::AddButton(QToolBar* ABar, int AIndex, TMenuPermissions* APermissions)
{
    const TStockWindowEntry& entry = FEntries[AIndex];
    auto* button = new QAction(AppIcon(entry.Icon), entry.Caption, ABar);
    const QString hint = HintOf(entry);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setObjectName(entry.Key);
    // ButtonClick reads this index back to find the entry, so it must stay the position in
    // FEntries.
    button->setData(AIndex);
    // With this registry as the context object, Qt drops the connection when the registry is
    // destroyed, even if the button lives on.
    connect(button, &QAction::triggered, this, [this, button] { ButtonClick(button); });
    ABar->addAction(button);
    // A destroyed button empties its slot by itself.
    FButtons[static_cast<size_t>(AIndex)] = button;
    // Without a permissions object the button is left unbound, and only the check on opening
    // applies. The level is copied into the lambda, while IsVisible reads the session current at
    // the time it is asked.
    if (APermissions)
        APermissions->Bind(button, entry.FunctionCode, entry.Permission, [this, level = entry.Level] { return IsVisible(level); });
    return button;
}

void TStockWindows::ButtonClick(QObject* ASender)
{
    auto* button = qobject_cast<QAction*>(ASender);
    if (!button) return;
    bool ok = false;
    const int index = button->data().toInt(&ok);
    // An action without data reads as 0, which would open the first window; ok is false in that
    // case and the click is ignored.
    if (ok && index >= 0 && index < FEntries.size()) Open(FEntries[index].Key);
}

// Null for an unknown key, for a button not yet added and for one already destroyed.
QAction* TStockWindows::ButtonOf(const QString& AKey) const
{
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Key.compare(AKey, Qt::CaseInsensitive) == 0) return FButtons[static_cast<size_t>(i)].data();
    return nullptr;
}

// Returns an empty function unless the receipt window is bound and the current session yields a
// purchase source, so callers can test the result to decide whether to offer the import.
TStockImportFunc TStockWindows::PurchaseImport() const
{
    const TStockPurchaseReceiptFunc& receipt = StockPurchaseReceipt();
    if (!PurchaseSource || !receipt) return nullptr;
    const std::shared_ptr<IStockPurchaseSource> source = PurchaseSource();
    if (!source) return nullptr;
    // Everything is captured by value, so a later SetSession or a cleared receipt slot does not
    // change an import already handed out. The source is kept alive by its shared pointer; the
    // product repository is not and must outlive the import.
    return [receipt, products = FProducts, company = FCompany, access = Access(), source](TStockDocument& ADocument) {
        return receipt(products, company, access, source, ADocument, 0);
    };
}

// A shared_ptr<void> still destroys the object as its real type, so objects of different types can
// be tied to a window this way.
void TStockWindows::BindToWindow(QWidget* AWindow, std::shared_ptr<void> AObject) { TAppMdi::BindObject(AWindow, std::move(AObject)); }
