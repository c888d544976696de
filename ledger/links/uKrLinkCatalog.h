#pragma once
// The windows of the books as one table: key, caption, hint, icon, ribbon group, the program function
// that guards the window, and how it is made over the books context. The ribbon builder turns the table
// into the main window's ledger items and opens windows by key; the catalog decides whether a window can
// open now (database, company, fiscal year) and says why not.

#include "ledger/links/uKrLinkContext.h"
#include "ui/uAppIcons.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QToolBar;
class QWidget;
class TMenuPermissions;

enum class TKrWindowKind { kwkTab, kwkModal };
using enum TKrWindowKind;

enum class TKrRibbonGroup { krgSettings, krgBooking, krgReports, krgSettlements, krgSchemes, krgCit, krgClosing, krgStatements };
using enum TKrRibbonGroup;
inline constexpr int KrRibbonGroupCount = 8;
// "Ustawienia ksiąg" … "Sprawozdawczość"; any value past the seventh reads "Sprawozdawczość".
QString KrRibbonGroupCaption(TKrRibbonGroup AGroup);

using TKrWindowCreateFunc = std::function<QWidget*(TKrBooksContext& AContext)>;
using TKrWindowCheckFunc = std::function<QString(TKrBooksContext& AContext)>;
using TKrWindowAfterModal = std::function<void(TKrBooksContext& AContext, int AModalResult)>;

struct TKrWindowEntry {
    QString Key;
    QString Caption;
    QString Hint;
    TAppIcon Icon = TAppIcon::aiFolder;
    TKrRibbonGroup Group = krgSettings;
    QString FunctionCode;
    TUserPermission Permission = upView;
    TKrWindowKind Kind = kwkTab;
    bool RequiresCompany = true;
    bool RequiresYear = false;
    bool Shared = false; // the window also belongs to a tab outside the books
    TKrWindowCheckFunc Check;
    TKrWindowCreateFunc CreateForm;
    TKrWindowAfterModal AfterModal;
};
using TKrWindowEntries = QList<TKrWindowEntry>;

class TKrWindowCatalog {
public:
    // The windows built so far, in the catalog's order; made anew on each call.
    static TKrWindowEntries Entries();
    // Index of the entry of the key without regard to case; -1 when none.
    static int IndexOf(const TKrWindowEntries& AEntries, const QString& AKey);
    // Why the window cannot open now; empty when it can.
    static QString Unavailable(TKrBooksContext* AContext, const TKrWindowEntry& AEntry);
    // The tab's key: a window of a year gets one tab per fiscal year.
    static QString TabKey(TKrBooksContext* AContext, const TKrWindowEntry& AEntry);
    // Shows the window (or why not); True when it was shown.
    static bool Open(TKrBooksContext* AContext, const TKrWindowEntry& AEntry);
};

// Registers the functions the catalog needs, each only when it is not registered yet: the ledger's own
// (in AGroup) unless KR_ACCOUNTS is, then SETTLEMENTS and EXCHANGE_RATES.
void RegisterBooksFunctions(const QString& AGroup);

using TKrBooksContextFunc = std::function<TKrBooksContext*()>;

// The ledger's ribbon items: one large button per catalog entry of a group, bound to its function and
// right; opens windows by key. Owned by the object given (the main window).
class TKrRibbonBuilder : public QObject {
    Q_OBJECT
public:
    // EArgumentNilException without an owner.
    TKrRibbonBuilder(QObject* AOwner, TKrBooksContextFunc AContextFunc);

    // EArgumentNilException "Przyciski ksiąg wymagają paska wstążki." without a bar.
    QList<QAction*> AddButtons(QToolBar* ABar, TKrRibbonGroup AGroup, TMenuPermissions* APermissions, bool AIncludeShared);
    // nullptr for a key not in the catalog or without a button.
    QAction* ButtonOf(const QString& AKey) const;
    // EKrError "Nieznane okno ksiąg rachunkowych: %s." for a key not in the catalog.
    bool OpenWindow(const QString& AKey);
    const TKrWindowEntries& Entries() const { return FEntries; }

    std::function<void(const QString&)> OnOpened;

private:
    TKrBooksContextFunc FContextFunc;
    TKrWindowEntries FEntries;
    std::vector<QPointer<QAction>> FButtons;
};

// The books set-up offered to the session's company when it has no fiscal year and the user may edit the
// chart: the calendar year of the books' clock, asked through AConfirm; True when the books were created.
struct TVerbilSession;
bool OfferBooksSetup(TVerbilSession& ASession, const std::function<bool(const QString&)>& AConfirm);

// The ledger in the running program: its functions, the books context of the session (made at start,
// told the company and user at every change), the books set-up offered at start, and the ledger's items
// on the main window's ribbon, the source schemes' template provider, and the books' VAT data of a company
// while the modules are linked (cleared when they are unlinked), so are the cash desks' people; the books'
// settlement source of the receivables report from the start. Called once by the program's entry.
void RegisterLedgerLinks();
// At the program's end: takes back the settlement source and the template provider.
void UnregisterLedgerLinks();
