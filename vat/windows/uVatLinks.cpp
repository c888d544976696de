/*
 * Connects the VAT windows to the application's document hub. RegisterVatWindows hands over two
 * lookup functions, two window factories and two modal actions, and the functions above it do
 * their work when those are called later. The factories return a form that goes on living with its
 * data source attached, while the modal actions keep their repositories on the stack for the
 * length of the dialog. Both kinds borrow the session's database connection without owning it, so
 * the connection must outlive the windows.
 */
#include "vat/windows/uVatLinks.h"

#include "db/uDatabase.h"
#include "platform/rtl/DateTime.h"
#include "refdata/indicators/uIndicatorService.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"
#include "vat/jpk/uJpkVatService.h"
#include "vat/register/uRegistryVatBuyerStatusChecker.h"
#include "vat/register/uVatSettingsRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/ufrmInvoice.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatSettings.h"
#include "vat/windows/uJpkVatForm.h"
#include "vat/windows/uVatExemptionForm.h"
#include "vat/windows/uVatProportionForm.h"
#include "vat/windows/uVatSettingsForm.h"

#include <memory>

namespace {

// Returns a factory; the service and the form are built each time its lambda runs, on the session
// passed to it.
TVerbilWindowFactory PrepareJpkVat(TVerbilDocuments& AHub)
{
    return HubWindowFactory(AHub, [](TVerbilDocuments& AOpening, const TVerbilSession& session) -> QWidget* {
        auto service = std::make_unique<TJpkVatService>(&session.Database->UniConnection());
        // The tables have to exist before the form starts to read through the service.
        service->CreateSchema();
        service->VatRegister().SetBuyerStatusChecker(std::make_shared<TRegistryVatBuyerStatusChecker>(session.OnlineRegistry));
        auto form = std::make_unique<TfrmJpkVat>();
        // BindObject takes over the service and gives back the plain pointer that Initialize
        // needs; the local unique_ptr is empty from here on.
        TJpkVatService* bound = TAppMdi::BindObject(form.get(), std::move(service));
        form->Initialize(bound, session.Company, session.User, 0);
        form->SetCanSend(AOpening.HasPermission(JpkVatFunctionCode, TUserPermission::upSend));
        // Ownership leaves the unique_ptr only at the end, so an exception in an earlier step
        // destroys the half-prepared form.
        return form.release();
    });
}

// The repository is a local object whose address goes to the dialog, which works because Execute
// returns only after the dialog is closed.
void RunVatSettings(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    TVatSettingsRepository repository(&session.Database->UniConnection());
    repository.CreateSchema();
    TVatSettingsContext context = TVatSettingsContext::Create(Now());
    int year = 0, month = 0, day = 0;
    // The year is taken from the context's own date instead of a second clock reading, so both
    // limits belong to the same year as context.Today, even around midnight on New Year's Eve.
    DecodeDate(context.Today, year, month, day);
    // The context is marked as having no data of the previous year; the zero sales below are a
    // filler, not a known turnover.
    context.HasPreviousYearData = false;
    context.PreviousYearSales = Currency();
    context.SmallTaxpayerLimit = IndicatorValueForYear(session.Indicators.get(), QStringLiteral("VAT_MALY_PODATNIK"), year);
    context.VatExemptionLimit = IndicatorValueForYear(session.Indicators.get(), QStringLiteral("VAT_ZWOLNIENIE_PODMIOTOWE"), year);
    TfrmVatSettingsList::Execute(&repository, session.Company, session.User, AHub.CanEdit(VatSettingsFunctionCode), context);
}

void RunVatProportion(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    TDbConnection* connection = &session.Database->UniConnection();
    const bool canEdit = AHub.CanEdit(JpkVatFunctionCode);
    TVatProportionRepository repository(connection);
    repository.CreateSchema();
    // Stays null without the edit right, and the form then refuses to record a correction. It is
    // declared outside the condition so that the repository lives until Execute returns.
    std::unique_ptr<TVatRegisterRepository> vatRegister;
    if (canEdit) {
        vatRegister = std::make_unique<TVatRegisterRepository>(connection);
        vatRegister->CreateSchema();
    }
    TfrmVatProportion::Execute(&repository, vatRegister.get(), session.Company, session.User.Login, canEdit);
}

// The year is read again on each call of the load function, through a new reader, so a refresh
// picks up changes made while the window is open.
TVerbilWindowFactory PrepareVatExemption(TVerbilDocuments& AHub)
{
    return HubWindowFactory(AHub, [](TVerbilDocuments& AOpening, const TVerbilSession& session) -> QWidget* {
        TDbConnection* connection = &session.Database->UniConnection();
        const TCompany company = session.Company;
        // The lambda holds the connection pointer and its own copy of the company, not the session
        // reference, because it is still called after this factory has returned.
        auto form = std::make_unique<TfrmVatExemption>(nullptr, company, [connection, company](int AYear) {
            TVatExemptionReader reader(connection, company);
            return reader.Summary(AYear);
        });
        // Without the right to view invoices the viewer stays empty, and OpenSelectedDocument in
        // the form returns false.
        if (AOpening.HasPermission(QStringLiteral("INVOICES"), TUserPermission::upView))
            form->InvoiceViewer = [connection, company](qint32 AInvoiceId) {
                TInvoiceRepository invoices(connection, company.Id);
                TInvoice invoice;
                // The list in the window may be older than the database. An invoice deleted since
                // the load ends here, and the form shows the message in its status line.
                if (!invoices.FindById(AInvoiceId, invoice))
                    throw EInvoiceError(QStringLiteral("Faktura sprzedaży nie istnieje - mogła zostać usunięta."));
                TfrmInvoice::ExecuteView(invoice, nullptr);
            };
        int year = 0, month = 0, day = 0;
        DecodeDate(Date(), year, month, day);
        // The form opens without figures, so the first load happens here. A failed read does not
        // stop the window from opening; LoadYear reports it in the status line.
        form->LoadYear(year);
        return form.release();
    });
}

// The tax office of the VAT settings valid today; empty before the first settings.
QString VatSettingsTaxOfficeCode(const TVerbilSession& ASession)
{
    TVatSettingsRepository repository(&ASession.Database->UniConnection());
    TVatSettings settings;
    // The order matters: the schema test comes first and short-circuits, so settings are not
    // searched for in tables that do not exist yet. This lookup does not create them.
    if (!repository.SchemaExists() || !repository.FindVatAt(ASession.Company.Id, Date(), settings))
        return {};
    return settings.TaxOfficeCode;
}

// The main window shows "Zwolnienie z VAT" only for a company that was ever exempt.
bool CompanyWasVatExempt(const TVerbilSession& ASession)
{
    const std::shared_ptr<IVatCompanyData> data = CreateVatCompanyData(&ASession.Database->UniConnection());
    if (!data->HasVatSettings())
        return false;
    // Goes through the whole history of settings and stops at the first exempt version. A company
    // exempt in 2022 and taxable from 2023 still gives true.
    for (const TVatSettings& version : data->GetVatSettings(ASession.Company.Id))
        if (version.Status == TVatPayerStatus::vpsExemptSubjective)
            return true;
    return false;
}

} // namespace

bool RegisterVatWindows()
{
    // The functions are stored here and run later, each with the session given at that moment.
    VerbilDocumentServices().CompanyTaxOfficeCode = VatSettingsTaxOfficeCode;
    VerbilMainHooks().CompanyWasVatExempt = CompanyWasVatExempt;

    // The last callback ignores its int argument and reloads the month that the form already
    // shows.
    RegisterDocumentForm<TfrmJpkVat>(QStringLiteral("JPK_VAT"), QStringLiteral("Ewidencja VAT i JPK"),
                                     QStringLiteral("Wybierz firmę - ewidencja VAT i JPK_VAT dotyczą wybranej firmy."), PrepareJpkVat,
                                     [](TfrmJpkVat& AForm, int) { AForm.LoadPeriod(AForm.Year(), AForm.Month()); });

    // CompanyMessage asks the user to choose a company, since RunVatSettings works on the
    // session's company.
    TVerbilDocumentAction settings;
    settings.Name = QStringLiteral("ShowVatSettings");
    settings.Title = QStringLiteral("Ustawienia VAT");
    settings.CompanyMessage = QStringLiteral("Wybierz firmę - ustawienia VAT dotyczą wybranej firmy.");
    settings.Run = RunVatSettings;
    RegisterDocumentAction(settings);

    TVerbilDocumentAction proportion;
    proportion.Name = QStringLiteral("ShowVatProportion");
    proportion.Title = QStringLiteral("Proporcja VAT");
    proportion.CompanyMessage = QStringLiteral("Wybierz firmę - proporcja VAT dotyczy wybranej firmy.");
    proportion.Run = RunVatProportion;
    RegisterDocumentAction(proportion);

    // As with JPK_VAT, the callback reloads the year selected in the form, so the user's choice is
    // kept.
    RegisterDocumentForm<TfrmVatExemption>(QStringLiteral("VAT_EXEMPTION"), QStringLiteral("Zwolnienie z VAT"),
                                           QStringLiteral("Wybierz firmę - zwolnienie z VAT dotyczy wybranej firmy."), PrepareVatExemption,
                                           [](TfrmVatExemption& AForm, int) { AForm.LoadYear(AForm.SelectedYear()); });
    return true;
}
