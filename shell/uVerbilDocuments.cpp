#include "shell/uVerbilDocuments.h"

#include "db/uLogger.h"
#include "platform/rtl/CurrencyFactor.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"

#include <QWidget>
#include <map>

namespace {

struct TDocumentRegistrations {
    std::map<QString, TVerbilDocumentWindow> Windows;
    std::map<QString, TVerbilDocumentAction> Actions;
    TVerbilDocumentServices Services;
};

TDocumentRegistrations& DocumentRegistrations()
{
    static TDocumentRegistrations r;
    return r;
}

// A copy: opening a draft runs a window, in whose event loop registrations could change.
bool FindDraftKind(const QString& AType, TVerbilDraftKind& AKind)
{
    for (const TVerbilDraftKind& kind : DocumentRegistrations().Services.DraftKinds)
        if (kind.Owns && kind.Owns(AType)) {
            AKind = kind;
            return true;
        }
    return false;
}

const TVerbilDocumentWindow* FindDocumentWindow(const QString& AKey)
{
    const auto& windows = DocumentRegistrations().Windows;
    const auto it = windows.find(AKey);
    return it == windows.end() ? nullptr : &it->second;
}

} // namespace

TVerbilWindowFactory HubWindowFactory(TVerbilDocuments& AHub,
                                      std::function<QWidget*(TVerbilDocuments& AHub, const TVerbilSession& ASession)> AMake)
{
    QPointer<TVerbilDocuments> hub(&AHub);
    return [hub, AMake = std::move(AMake)]() -> QWidget* { return hub ? AMake(*hub, hub->Session()) : nullptr; };
}

void RegisterDocumentWindow(const TVerbilDocumentWindow& AWindow)
{
    if (!TVerbilDocuments::TabKeys().contains(AWindow.Key))
        throw EArgumentException(QStringLiteral("Nieznane okno dokumentów: %1.").arg(AWindow.Key));
    DocumentRegistrations().Windows[AWindow.Key] = AWindow;
}

void RegisterDocumentAction(const TVerbilDocumentAction& AAction)
{
    DocumentRegistrations().Actions[AAction.Name] = AAction;
}

TVerbilDocumentServices& VerbilDocumentServices()
{
    return DocumentRegistrations().Services;
}

void ClearDocumentRegistrations()
{
    DocumentRegistrations() = TDocumentRegistrations();
}

TVerbilDocuments::TVerbilDocuments(QObject* AOwner) : QObject(AOwner)
{
    ClearSession(FSession);
}

TVerbilDocuments::~TVerbilDocuments()
{
    RemoveHooks();
    ReleaseCompanyObjects();
}

void TVerbilDocuments::SetSession(const TVerbilSession& ASession)
{
    const int companyId = SessionHasCompany(ASession) ? ASession.Company.Id : 0;
    if (companyId != FCompanyId) ReleaseCompanyObjects();
    FSession = ASession;
    FCompanyId = companyId;
    for (const auto& install : VerbilDocumentServices().InstallHooks)
        if (install) install(*this);
}

void TVerbilDocuments::RemoveHooks()
{
    const auto& removers = VerbilDocumentServices().RemoveHooks;
    for (auto it = removers.rbegin(); it != removers.rend(); ++it)
        if (*it) (*it)();
}

void TVerbilDocuments::ReleaseCompanyObjects()
{
    // The registry refers to the repository and the history: it goes first.
    FContractorRegistry.reset();
    FContractors.reset();
    FCheckHistory.reset();
    FCheckHistoryFailed = false;
    FKsefService.reset();
}

TKsefService* TVerbilDocuments::KsefService()
{
    if (FKsefService) return FKsefService.get();
    const auto& create = VerbilDocumentServices().CreateKsefService;
    if (!create) throw Exception(QStringLiteral("KSeF nie jest dostępny w tej wersji programu."));
    FKsefService = create(FSession);
    return FKsefService.get();
}

std::shared_ptr<IKsefCollectiveIdProvider> TVerbilDocuments::KsefCollectiveIds()
{
    const auto& create = VerbilDocumentServices().CreateKsefCollectiveIds;
    if (!create || !SessionConnected(FSession) || !SessionHasCompany(FSession)) return nullptr;
    return create(*this);
}

TDocumentDraftOwner TVerbilDocuments::DraftOwner() const
{
    TDocumentDraftOwner owner;
    owner.CompanyId = FSession.Company.Id;
    owner.UserId = FSession.User.Id;
    owner.UserName = FSession.User.Login;
    owner.IsAdministrator = FSession.User.IsAdmin;
    return owner;
}

TContractorRepository* TVerbilDocuments::ContractorRepository()
{
    if (FContractors) return FContractors.get();
    const auto& create = VerbilDocumentServices().CreateContractorRepository;
    if (!create) throw Exception(QStringLiteral("Kartoteka kontrahentów nie jest dostępna w tej wersji programu."));
    FContractors = create(FSession);
    return FContractors.get();
}

TContractorCheckHistory* TVerbilDocuments::CheckHistory()
{
    const auto& create = VerbilDocumentServices().CreateCheckHistory;
    if (!FCheckHistory && !FCheckHistoryFailed && create && SessionConnected(FSession) && SessionHasCompany(FSession)) {
        try {
            FCheckHistory = create(FSession);
        } catch (const Exception& e) {
            // Checks work without their history; one failure per company is enough to report.
            FCheckHistory.reset();
            FCheckHistoryFailed = true;
            LogWarning(QStringLiteral("Historia sprawdzeń VAT niedostępna: ") + e.Message());
        }
    }
    return FCheckHistory.get();
}

TContractorRegistry* TVerbilDocuments::ContractorRegistry()
{
    const TVerbilDocumentServices& services = VerbilDocumentServices();
    if (!FContractorRegistry) {
        if (!services.CreateContractorRegistry) return nullptr;
        FContractorRegistry = services.CreateContractorRegistry(FSession);
    }
    if (FContractorRegistry && services.RefreshContractorRegistry) services.RefreshContractorRegistry(*this, *FContractorRegistry);
    return FContractorRegistry.get();
}

QStringList TVerbilDocuments::TabKeys()
{
    return {QStringLiteral("CONTRACTORS"),    QStringLiteral("VEHICLES"),
            QStringLiteral("VEHICLE_MILEAGE"), QStringLiteral("INVOICES"),
            QStringLiteral("FISCAL"),         QStringLiteral("PURCHASES"),
            QStringLiteral("KSEF_INBOX"),     QStringLiteral("JPK_VAT"),
            QStringLiteral("VAT_UE"),         QStringLiteral("VAT_EXEMPTION"),
            QStringLiteral("TRANSFERS"),      QStringLiteral("WHITE_LIST"),
            QStringLiteral("CASH_DESKS"),     QStringLiteral("CASH_DOCUMENTS"),
            QStringLiteral("CASH_REPORTS"),   QStringLiteral("FIXED_ASSETS"),
            QStringLiteral("FIXED_ASSET_CONSTRUCTIONS"), QStringLiteral("DOCUMENT_SETTLEMENTS"),
            QStringLiteral("DOCUMENTS"),      QStringLiteral("PROFORMAS"),
            QStringLiteral("RECURRING_INVOICES"), QStringLiteral("FISCAL_OBLIGATION"),
            QStringLiteral("PAYMENT_REMINDERS"), QStringLiteral("CORRECTIONS")};
}

bool TVerbilDocuments::HasWindow(const QString& AKey)
{
    return FindDocumentWindow(AKey) != nullptr;
}

bool TVerbilDocuments::HasAction(const QString& AName)
{
    return DocumentRegistrations().Actions.count(AName) > 0;
}

QWidget* TVerbilDocuments::CreateWindow(const QString& AKey)
{
    if (!TabKeys().contains(AKey)) throw EArgumentException(QStringLiteral("Nieznane okno dokumentów: %1.").arg(AKey));
    FCaptured = nullptr;
    FCapturing = true;
    try {
        Show(AKey);
    } catch (...) {
        FCapturing = false;
        FCaptured = nullptr;
        throw;
    }
    FCapturing = false;
    QWidget* result = FCaptured;
    FCaptured = nullptr;
    return result;
}

void TVerbilDocuments::Show(const QString& AKey)
{
    const TVerbilDocumentWindow* entry = FindDocumentWindow(AKey);
    if (!entry || !entry->Prepare) return;
    // A copy: the preparation may run a nested event loop in which registrations could change.
    const TVerbilDocumentWindow window = *entry;
    if (!window.CompanyMessage.isEmpty() && !RequireCompany(window.CompanyMessage, window.Title)) return;
    const TVerbilWindowFactory factory = window.Prepare(*this);
    if (!factory) return;
    ShowWindow(window.Key, factory);
}

void TVerbilDocuments::Run(const QString& AName)
{
    const auto& actions = DocumentRegistrations().Actions;
    const auto it = actions.find(AName);
    if (it == actions.end() || !it->second.Run) return;
    const TVerbilDocumentAction action = it->second;
    if (!action.CompanyMessage.isEmpty() && !RequireCompany(action.CompanyMessage, action.Title)) return;
    action.Run(*this);
}

QWidget* TVerbilDocuments::ShowWindow(const QString& AKey, const TVerbilWindowFactory& AFactory)
{
    if (FCapturing) {
        FCaptured = AFactory ? AFactory() : nullptr;
        return FCaptured;
    }
    return TAppMdi::OpenWindow(AKey, AFactory);
}

bool TVerbilDocuments::RequireCompany(const QString& AMessage, const QString& ATitle) const
{
    if (SessionConnected(FSession) && SessionHasCompany(FSession)) return true;
    ShowError(SessionConnected(FSession) ? AMessage : QStringLiteral("Brak połączenia z bazą danych programu."), ATitle);
    return false;
}

bool TVerbilDocuments::HasPermission(const QString& AFunctionCode, TUserPermission APermission) const
{
    return FSession.User.HasPermission(AFunctionCode, APermission);
}

bool TVerbilDocuments::CanEdit(const QString& AFunctionCode) const
{
    return SessionCanEditCompany(FSession) && (HasPermission(AFunctionCode, upAdd) || HasPermission(AFunctionCode, upEdit));
}

QString TVerbilDocuments::CompanyCaption() const
{
    QString caption = FSession.Company.ShortName;
    if (!FSession.Company.Nip.trimmed().isEmpty())
        caption += QStringLiteral(" (NIP ") + FSession.Company.NipText() + QLatin1Char(')');
    return caption;
}

bool TVerbilDocuments::PreviousDayRate(const QString& ACurrency, TDateTime ADay, TVerbilRate& ARate, QString& AError) const
{
    ARate = TVerbilRate();
    AError.clear();
    const auto& lookup = VerbilDocumentServices().PreviousDayRate;
    if (!lookup) return false;
    return lookup(FSession, ACurrency, ADay, ARate, AError) && ARate.Rate > 0;
}

Currency TVerbilDocuments::PlnAmount(const QString& ACurrency, TDateTime ADay, Currency AAmount) const
{
    const Currency none = Currency::FromInt(-1);
    TVerbilRate rate;
    QString error;
    if (ADay == 0 || !PreviousDayRate(ACurrency, ADay, rate, error)) return none;
    // The full rate (NBP gives up to eight decimals) times the amount, rounded once to the grosz.
    return CurrencyTimesFactor(AAmount, rate.Rate, 2, TRoundingMode::HalfEven);
}

void TVerbilDocuments::EnableInvoicesKsef(QWidget* AWindow)
{
    const auto& enable = VerbilDocumentServices().EnableInvoicesKsef;
    if (!enable || !AWindow) return;
    try {
        enable(*this, AWindow);
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Faktury: wysyłka do KSeF niedostępna - %1").arg(e.Message()));
    }
}

void TVerbilDocuments::EnableInvoicesEmail(QWidget* AWindow)
{
    const auto& enable = VerbilDocumentServices().EnableInvoicesEmail;
    if (!enable || !AWindow || !SessionConnected(FSession) || !SessionHasCompany(FSession) || !FSession.Parameters) return;
    try {
        enable(*this, AWindow);
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Faktury: wysyłka e-mailem niedostępna - %1").arg(e.Message()));
    }
}

QString TVerbilDocuments::CompanyTaxOfficeCode()
{
    const auto& read = VerbilDocumentServices().CompanyTaxOfficeCode;
    if (!read || !SessionConnected(FSession) || !SessionHasCompany(FSession)) return QString();
    try {
        return read(FSession);
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("JPK_FA: nie odczytano urzędu skarbowego z ustawień VAT - %1").arg(e.Message()));
        return QString();
    }
}

void TVerbilDocuments::RefreshDocumentTabs()
{
    for (const QString& key : {QStringLiteral("PURCHASES"), QStringLiteral("INVOICES")}) ReloadWindow(key, 0);
}

void TVerbilDocuments::ReloadWindow(const QString& AKey, int ASelectId)
{
    const TVerbilDocumentWindow* entry = FindDocumentWindow(AKey);
    if (!entry || !entry->Reload) return;
    if (QWidget* open = TAppMdi::FindWindow(AKey)) entry->Reload(open, ASelectId);
}

bool TVerbilDocuments::OpenDraft(const TDocumentDraftInfo& AInfo)
{
    TVerbilDraftKind kind;
    return FindDraftKind(AInfo.DocumentType, kind) && kind.Open && kind.Open(*this, AInfo);
}

void TVerbilDocuments::DiscardDraft(const TDocumentDraftInfo& AInfo)
{
    TVerbilDraftKind kind;
    if (!FindDraftKind(AInfo.DocumentType, kind) || !kind.Discard)
        throw EDocumentDraftError(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %1.").arg(AInfo.DocumentType));
    kind.Discard(*this, AInfo);
}

QString TVerbilDocuments::DraftTypeName(const QString& AType)
{
    TVerbilDraftKind kind;
    return FindDraftKind(AType, kind) && kind.Name ? kind.Name(AType) : AType;
}

void TVerbilDocuments::CheckPendingDrafts()
{
    if (FSession.User.Id == 0) return;
    for (const auto& check : VerbilDocumentServices().PendingDraftChecks)
        if (check) check(*this);
}

void TVerbilDocuments::CheckReminders()
{
    if (!SessionConnected(FSession) || !SessionHasCompany(FSession) || FSession.User.Id == 0) return;
    for (const auto& remind : VerbilDocumentServices().Reminders) {
        if (!remind) continue;
        try {
            remind(*this);
        } catch (const Exception& e) {
            // One reminder failing does not stop the next; the user sees nothing of it.
            LogError(e.Message());
        }
    }
}
