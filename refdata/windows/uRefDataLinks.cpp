/*
 * Connects the indicator window and the exchange rate look-up to the main program.
 * RegisterRefDataWindows installs the look-up, the function's permissions and a ribbon builder;
 * the builder later creates the button that opens the window. Rate downloads are wrapped in a
 * background task with its own progress text.
 */
#include "refdata/windows/uRefDataLinks.h"

#include "refdata/indicators/uIndicatorService.h"
#include "refdata/rates/uExchangeRateService.h"
#include "refdata/windows/uIndicatorsForm.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "users/menu/uMenuPermissions.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppIcons.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppMdi.h"
#include "platform/rtl/Format.h"

#include <QAction>
#include <QToolBar>

namespace {

// One key serves the permissions, the ribbon item and the open window, so all of them have to use
// the same text.
const QString IndicatorsKey = QStringLiteral("INDICATORS");

bool RefDataPreviousDayRate(const TVerbilSession& ASession, const QString& ACurrency, TDateTime ADay, TVerbilRate& ARate,
                            QString& AError)
{
    if (!ASession.ExchangeRates) return false;
    TExchangeRate rate;
    // A found rate of 0 or below counts as no rate. ARate is filled only past this test, so the
    // caller's record stays unchanged on failure.
    if (!ASession.ExchangeRates->TryGetPreviousDayRate(ACurrency, ADay, rate, AError, RefDataRateFetchRunner(ACurrency)) || rate.Rate <= 0)
        return false;
    ARate.Rate = rate.Rate;
    ARate.RateDate = rate.RateDate;
    ARate.TableNo = rate.TableNo;
    ARate.Warning = TExchangeRateService::RateDateWarning(rate, ADay);
    return true;
}

void BuildIndicatorsItem(TVerbilRibbonContext& AContext)
{
    QToolBar* group = AContext.Group(QStringLiteral("Kursy i wskaźniki"));
    auto* item = new QAction(AppIcon(TAppIcon::aiPercent), QStringLiteral("Wskaźniki"), group);
    const QString hint = QStringLiteral("Wskaźniki ustawowe: płaca minimalna, składki ZUS, limity podatkowe, stawki kilometrówki i diet");
    item->setToolTip(hint);
    item->setStatusTip(hint);
    item->setObjectName(IndicatorsKey);
    // The click handler keeps this pointer, so the session has to live as long as the action.
    TVerbilSession* session = AContext.Session;
    QObject::connect(item, &QAction::triggered, item, [session] { ShowIndicatorsWindow(*session); });
    AContext.Permissions->Bind(item, IndicatorsKey, upView);
    AContext.AddItem(IndicatorsKey, group, item);
}

} // namespace

TNbpFetchRunner RefDataRateFetchRunner(const QString& ACurrency)
{
    const QString step = Format(QStringLiteral("Pobieranie kursu %s z tabel A NBP - „Przerwij” kończy pobieranie bez zapisu."), ACurrency.trimmed().toUpper());
    // The text is captured by value because the runner may be called after this function has
    // returned. AFetch is held by reference, so Run has to finish with it before returning.
    return [step](const std::function<void()>& AFetch) {
        TAppBackgroundWork::Run(QStringLiteral("Kursy walut NBP"), [&AFetch](const TAppWorkProgress&) { AFetch(); }, step,
                                QStringLiteral("Pobieranie tabel A z serwisu NBP"), true);
    };
}

QWidget* ShowIndicatorsWindow(const TVerbilSession& ASession)
{
    TIndicatorService* service = ASession.Indicators.get();
    if (!service) {
        ShowError(QStringLiteral("Wskaźniki są niedostępne - brak połączenia z bazą danych programu."), QStringLiteral("Wskaźniki"));
        return nullptr;
    }
    // Either right, to add or to edit, opens the window with all its editing buttons in use.
    const bool canEdit = ASession.User.HasPermission(IndicatorsKey, upAdd) || ASession.User.HasPermission(IndicatorsKey, upEdit);
    return TAppMdi::OpenWindow(IndicatorsKey, [service, canEdit]() -> QWidget* {
        // The unique_ptr frees the form if Initialize throws; release() then hands it to the
        // caller.
        auto form = std::make_unique<TfrmIndicators>(nullptr);
        form->Initialize(service, canEdit);
        return form.release();
    });
}

// Meant to run once, since each call adds another ribbon builder.
void RegisterRefDataWindows()
{
    VerbilDocumentServices().PreviousDayRate = RefDataPreviousDayRate;
    TVerbilModuleHooks& hooks = VerbilModules();
    // The earlier hook is copied into the new one before being replaced, and runs first, so
    // functions registered by other modules are kept.
    hooks.RegisterPayrollFunctions = [earlier = hooks.RegisterPayrollFunctions] {
        if (earlier) earlier();
        // The hook may run more than once; the test keeps the function from being registered
        // twice.
        if (!IsAppFunctionRegistered(IndicatorsKey))
            RegisterAppFunction(IndicatorsKey, QStringLiteral("Wskaźniki"), QStringLiteral("Kartoteki"),
                                TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint});
    };
    VerbilRibbonBuilders().push_back(BuildIndicatorsItem);
}
