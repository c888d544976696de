#pragma once
// The documents hub of the main window: it keeps a copy of the session and the objects of the chosen
// company that many document windows share, and opens every window of the document modules by key.
//
// The shell sits below the modules and includes none of their headers: each module puts its keyed
// windows and modal actions into the registration point below from its own wiring (called by the
// program's entry), together with the services the hub hands on. A key of the hub's list that no module
// registered has no ribbon item and CreateWindow gives nothing for it.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "shell/uVerbilApp.h"
#include "ui/drafts/uDocumentDraftDefs.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TContractorRepository;
class TContractorCheckHistory;
class TContractorRegistry;
class TVerbilDocuments;
class TKsefService;
class IKsefCollectiveIdProvider;
class IAppDocumentScans;
struct TArchiveDocument;

// A rate of a currency as the session's exchange-rate service gives it for a day.
struct TVerbilRate {
    double Rate = 0;
    TDateTime RateDate = 0;
    QString TableNo;
    QString Warning;
};

// Creates a window with no owner; raises after freeing what it made.
using TVerbilWindowFactory = std::function<QWidget*()>;
// A factory that makes its window from the hub and its session at the time of the opening, and nothing
// once the hub is gone.
TVerbilWindowFactory HubWindowFactory(TVerbilDocuments& AHub,
                                      std::function<QWidget*(TVerbilDocuments& AHub, const TVerbilSession& ASession)> AMake);

// A keyed window of a module.
struct TVerbilDocumentWindow {
    QString Key;            // one of TVerbilDocuments::TabKeys
    QString Title;          // title of the company message
    QString CompanyMessage; // empty: the window needs no company
    // Runs after the company check: works out the rights, makes what must exist before the window and
    // gives the factory; an empty factory ends the opening (the preparation said why, or brought an open
    // window to the front).
    std::function<TVerbilWindowFactory(TVerbilDocuments&)> Prepare;
    // Reloads an open window of the key when other windows changed its data, selecting the record of the
    // id (0: none); may be empty.
    std::function<void(QWidget*, int ASelectId)> Reload;
};

// A modal action without a key ("ShowPendingDrafts", "ShowCompanyAccounts" ...).
struct TVerbilDocumentAction {
    QString Name;
    QString Title;
    QString CompanyMessage; // empty: no company check
    std::function<void(TVerbilDocuments&)> Run;
};

// Working copies of one module's documents: the list of unfinished documents opens, discards and names
// every kind through the module that registered it.
struct TVerbilDraftKind {
    std::function<bool(const QString& AType)> Owns;
    std::function<QString(const QString& AType)> Name;
    // Opens the draft in the document's own window: False when it was not its kind, EDocumentDraftError
    // when it cannot be opened.
    std::function<bool(TVerbilDocuments&, const TDocumentDraftInfo&)> Open;
    // Drops the draft's changes; raises EDocumentDraftError when it cannot.
    std::function<void(TVerbilDocuments&, const TDocumentDraftInfo&)> Discard;
};

// Services of the modules that the hub hands to windows; an empty slot leaves its service out.
struct TVerbilDocumentServices {
    // The rate of the last table published before the day; False with the service's error otherwise.
    std::function<bool(const TVerbilSession&, const QString& ACurrency, TDateTime ADay, TVerbilRate& ARate,
                       QString& AError)>
        PreviousDayRate;
    // The company's contractor repository; raises without a database or a company.
    std::function<std::shared_ptr<TContractorRepository>(const TVerbilSession&)> CreateContractorRepository;
    // The history of registry checks with its tables ensured; raises when it cannot be had.
    std::function<std::shared_ptr<TContractorCheckHistory>(const TVerbilSession&)> CreateCheckHistory;
    // The contractor registry over the session's online registry, and its refresh for the current company
    // and user at every use.
    std::function<std::shared_ptr<TContractorRegistry>(const TVerbilSession&)> CreateContractorRegistry;
    std::function<void(TVerbilDocuments&, TContractorRegistry&)> RefreshContractorRegistry;
    // KSeF and e-mail of an invoice window (the KSeF and the e-mail modules fill them), and the tax office
    // of today's VAT settings (the VAT module). An error is logged and the window goes without the feature.
    std::function<void(TVerbilDocuments&, QWidget*)> EnableInvoicesKsef;
    std::function<void(TVerbilDocuments&, QWidget*)> EnableInvoicesEmail;
    std::function<QString(const TVerbilSession&)> CompanyTaxOfficeCode;
    // The KSeF module: the session's KSeF connection service (raises without a database or a company), and a
    // collective-identifier provider of the hub's company.
    std::function<std::shared_ptr<TKsefService>(const TVerbilSession&)> CreateKsefService;
    std::function<std::shared_ptr<IKsefCollectiveIdProvider>(TVerbilDocuments&)> CreateKsefCollectiveIds;
    // The archive module: the scans of purchase invoices with the pending archive document (0: none), and the
    // creator of a purchase from an archive document (empty without the add right of purchases).
    std::function<std::shared_ptr<IAppDocumentScans>(TVerbilDocuments&, int APendingId)> DocumentScans;
    std::function<std::function<bool(const TArchiveDocument&, QString&)>(TVerbilDocuments&)> CreateDocumentCost;
    // Start-up checks of the modules: unfinished drafts, then the reminders (each catches its own errors).
    std::vector<std::function<void(TVerbilDocuments&)>> PendingDraftChecks;
    std::vector<TVerbilDraftKind> DraftKinds;
    std::vector<std::function<void(TVerbilDocuments&)>> Reminders;
    // Program-wide hooks of the modules, filled with closures over the hub at every SetSession and emptied
    // when the hub goes (in the reverse order of registration).
    std::vector<std::function<void(TVerbilDocuments&)>> InstallHooks;
    std::vector<std::function<void()>> RemoveHooks;
};

// Registration point. A window or action registered again replaces the earlier one; a window key outside
// the hub's list raises EArgumentException.
void RegisterDocumentWindow(const TVerbilDocumentWindow& AWindow);
// A window of a key with its reload through the window's class (AReload may be empty: no reload).
template <class TForm>
void RegisterDocumentForm(const QString& AKey, const QString& ATitle, const QString& ACompanyMessage,
                          decltype(TVerbilDocumentWindow::Prepare) APrepare, std::function<void(TForm&, int ASelectId)> AReload)
{
    TVerbilDocumentWindow window;
    window.Key = AKey;
    window.Title = ATitle;
    window.CompanyMessage = ACompanyMessage;
    window.Prepare = std::move(APrepare);
    if (AReload)
        window.Reload = [AReload = std::move(AReload)](QWidget* AWindow, int ASelectId) {
            if (auto* form = qobject_cast<TForm*>(AWindow))
                AReload(*form, ASelectId);
        };
    RegisterDocumentWindow(window);
}
// A list window of a key: how it is made, and its reload selecting a record (AReload of the window's class).
template <class TList>
void RegisterDocumentList(const QString& AKey, const QString& ATitle, const QString& ACompanyMessage,
                          decltype(TVerbilDocumentWindow::Prepare) APrepare, void (TList::*AReload)(int))
{
    RegisterDocumentForm<TList>(AKey, ATitle, ACompanyMessage, std::move(APrepare),
                                [AReload](TList& AList, int ASelectId) { (AList.*AReload)(ASelectId); });
}
void RegisterDocumentAction(const TVerbilDocumentAction& AAction);
TVerbilDocumentServices& VerbilDocumentServices();
// Forgets every registration (tests).
void ClearDocumentRegistrations();

class TVerbilDocuments : public QObject {
    Q_OBJECT
public:
    explicit TVerbilDocuments(QObject* AOwner = nullptr);
    ~TVerbilDocuments() override;

    // Takes a copy of the session; another company (or none) first frees the company's objects. Then the
    // modules' hooks are installed anew.
    void SetSession(const TVerbilSession& ASession);
    const TVerbilSession& Session() const { return FSession; }
    int CompanyId() const { return FCompanyId; }

    TDocumentDraftOwner DraftOwner() const;
    // Shared by the windows of the company; raises without a database or a company (the module's error).
    TContractorRepository* ContractorRepository();
    // Shared; nullptr without a database, a company or after a failed creation (logged once per company).
    TContractorCheckHistory* CheckHistory();
    // Shared; made on first use and brought up to date (company, user, history, repository) at every call;
    // nullptr when no module offers one.
    TContractorRegistry* ContractorRegistry();

    // The keys CreateWindow accepts, in their fixed order.
    static QStringList TabKeys();
    static bool HasWindow(const QString& AKey);
    static bool HasAction(const QString& AName);
    // The window of a key created, not opened; nullptr when the opening stopped or no module built it.
    // EArgumentException "Nieznane okno dokumentów: %s." for a key outside the list (letter case counts).
    QWidget* CreateWindow(const QString& AKey);
    // Opens the window of a key (an open one comes to the front); nothing for a key no module registered.
    void Show(const QString& AKey);
    // Runs a modal action; nothing when no module registered it.
    void Run(const QString& AName);
    void ShowContractors() { Show(QStringLiteral("CONTRACTORS")); }
    void ShowInvoices() { Show(QStringLiteral("INVOICES")); }
    void ShowProformas() { Show(QStringLiteral("PROFORMAS")); }
    void ShowRecurringInvoices() { Show(QStringLiteral("RECURRING_INVOICES")); }
    void ShowPurchases() { Show(QStringLiteral("PURCHASES")); }
    void ShowCashDesks() { Show(QStringLiteral("CASH_DESKS")); }
    void ShowCashDocuments() { Show(QStringLiteral("CASH_DOCUMENTS")); }
    void ShowCashReports() { Show(QStringLiteral("CASH_REPORTS")); }
    void ShowPendingDrafts() { Run(QStringLiteral("ShowPendingDrafts")); }
    void ShowCompanyAccounts() { Run(QStringLiteral("ShowCompanyAccounts")); }

    // The only way a keyed window is opened: through the tabbed host, or kept unopened in capture mode.
    QWidget* ShowWindow(const QString& AKey, const TVerbilWindowFactory& AFactory);
    bool Capturing() const { return FCapturing; }
    // True with a database and a company; otherwise the message (or the database message) titled ATitle.
    bool RequireCompany(const QString& AMessage, const QString& ATitle) const;
    bool HasPermission(const QString& AFunctionCode, TUserPermission APermission) const;
    // The company may be edited and the user may add or edit on the function.
    bool CanEdit(const QString& AFunctionCode) const;
    // The short name with " (NIP …)" when the company has one.
    QString CompanyCaption() const;
    bool PreviousDayRate(const QString& ACurrency, TDateTime ADay, TVerbilRate& ARate, QString& AError) const;
    // The złoty value of a foreign amount at the last rate before the day, to the grosz (half to even);
    // -1 without a rate.
    Currency PlnAmount(const QString& ACurrency, TDateTime ADay, Currency AAmount) const;
    // Wire KSeF and e-mail into an invoice window where the modules offer them; failures are logged.
    void EnableInvoicesKsef(QWidget* AWindow);
    void EnableInvoicesEmail(QWidget* AWindow);
    // The KSeF connection service, made on first use and kept until the company changes; raises without a
    // database, a company or the KSeF module.
    TKsefService* KsefService();
    // A new collective-identifier provider of the company; nullptr without a database, a company or the module.
    std::shared_ptr<IKsefCollectiveIdProvider> KsefCollectiveIds();
    // Empty without a database, a company, VAT settings or the VAT module; failures are logged.
    QString CompanyTaxOfficeCode();
    // Reloads the open purchase and sales-invoice lists.
    void RefreshDocumentTabs();
    // Reloads the open window of a key, selecting the record of the id.
    void ReloadWindow(const QString& AKey, int ASelectId);
    // Working copies of any registered kind: False for a kind no module registered (it is not opened);
    // Discard raises EDocumentDraftError for such a kind; the name of such a kind is its code.
    bool OpenDraft(const TDocumentDraftInfo& AInfo);
    void DiscardDraft(const TDocumentDraftInfo& AInfo);
    static QString DraftTypeName(const QString& AType);
    // Start-up checks (after the main window was first shown) and the reminders (also after a company change).
    void CheckPendingDrafts();
    void CheckReminders();

private:
    void ReleaseCompanyObjects();
    void RemoveHooks();

    TVerbilSession FSession;
    std::shared_ptr<TContractorRegistry> FContractorRegistry;
    std::shared_ptr<TContractorRepository> FContractors;
    std::shared_ptr<TContractorCheckHistory> FCheckHistory;
    bool FCheckHistoryFailed = false;
    std::shared_ptr<TKsefService> FKsefService;
    int FCompanyId = 0;
    bool FCapturing = false;
    QPointer<QWidget> FCaptured;
};
