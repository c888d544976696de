#include "vat/windows/uVatLinks.h"

#include "db/uDatabase.h"
#include "platform/rtl/DateTime.h"
#include "refdata/indicators/uIndicatorService.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"
#include "vat/jpk/uJpkVatService.h"
#include "vat/register/uRegistryVatBuyerStatusChecker.h"
#include "vat/register/uVatSettingsRepository.h"
#include "vat/windows/uJpkVatForm.h"
#include "vat/windows/uVatSettingsForm.h"

#include <memory>

namespace {

TVerbilWindowFactory PrepareJpkVat(TVerbilDocuments& AHub)
{
    TVerbilDocuments* hub = &AHub; // the hub outlives the windows it opens
    return [hub]() -> QWidget* {
        const TVerbilSession& session = hub->Session();
        auto service = std::make_unique<TJpkVatService>(&session.Database->UniConnection());
        service->CreateSchema();
        service->VatRegister().SetBuyerStatusChecker(std::make_shared<TRegistryVatBuyerStatusChecker>(session.OnlineRegistry));
        auto form = std::make_unique<TfrmJpkVat>();
        TJpkVatService* bound = TAppMdi::BindObject(form.get(), std::move(service));
        form->Initialize(bound, session.Company, session.User, 0);
        form->SetCanSend(hub->HasPermission(JpkVatFunctionCode, TUserPermission::upSend));
        return form.release();
    };
}

void RunVatSettings(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    TVatSettingsRepository repository(&session.Database->UniConnection());
    repository.CreateSchema();
    TVatSettingsContext context = TVatSettingsContext::Create(Now());
    int year = 0, month = 0, day = 0;
    DecodeDate(context.Today, year, month, day);
    context.HasPreviousYearData = false;
    context.PreviousYearSales = Currency();
    context.SmallTaxpayerLimit = IndicatorValueForYear(session.Indicators.get(), QStringLiteral("VAT_MALY_PODATNIK"), year);
    context.VatExemptionLimit = IndicatorValueForYear(session.Indicators.get(), QStringLiteral("VAT_ZWOLNIENIE_PODMIOTOWE"), year);
    TfrmVatSettingsList::Execute(&repository, session.Company, session.User, AHub.CanEdit(VatSettingsFunctionCode), context);
}

} // namespace

bool RegisterVatWindows()
{
    TVerbilDocumentWindow jpk;
    jpk.Key = QStringLiteral("JPK_VAT");
    jpk.Title = QStringLiteral("Ewidencja VAT i JPK");
    jpk.CompanyMessage = QStringLiteral("Wybierz firmę - ewidencja VAT i JPK_VAT dotyczą wybranej firmy.");
    jpk.Prepare = PrepareJpkVat;
    jpk.Reload = [](QWidget* AWindow, int) {
        if (auto* form = qobject_cast<TfrmJpkVat*>(AWindow))
            form->LoadPeriod(form->Year(), form->Month());
    };
    RegisterDocumentWindow(jpk);

    TVerbilDocumentAction settings;
    settings.Name = QStringLiteral("ShowVatSettings");
    settings.Title = QStringLiteral("Ustawienia VAT");
    settings.CompanyMessage = QStringLiteral("Wybierz firmę - ustawienia VAT dotyczą wybranej firmy.");
    settings.Run = RunVatSettings;
    RegisterDocumentAction(settings);
    return true;
}
