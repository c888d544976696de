/*
 * Puts the fiscal windows into the documents hub and links reports and receipts to the stock
 * documents issued for them. The hub keeps a factory under the key FISCAL; each opening builds a
 * repository and a form, binds the stock hooks, initializes the form and hands it the repository.
 * The hooks keep no link of their own: they find an issue by company, source kind and source id.
 */
#include "fiscal/windows/uFiscalWindows.h"

#include "db/uDatabase.h"
#include "fiscal/windows/uFiscalForm.h"
#include "fiscal/windows/uFiscalObligationForm.h"
#include "platform/rtl/Format.h"
#include "shell/uVerbilDocuments.h"
#include "stock/uProductRepository.h"
#include "stock/windows/uStockDocumentForm.h"
#include "users/uUsers.h"

namespace {

QString FiscalLinksU(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Kind 0 is a daily report and any other number a receipt. Lookup, creation and deletion all map
// through here, so an issue stored by one hook is found by the others.
TStockSource FiscalStockSource(int AKind)
{
    return AKind == 0 ? TStockSource::ssFiscalReport : TStockSource::ssFiscalReceipt;
}

} // namespace

// The stock repository checks its rights again on every write.
void BindFiscalStockHooks(TfrmFiscal& AForm, const std::shared_ptr<TProductRepository>& AProducts, const TCompany& ACompany,
                          const TUser& AUser)
{
    // The hooks run long after this call returns, so they hold their own share of the repository
    // and a copy of the company, not the caller's references.
    const std::shared_ptr<TProductRepository> products = AProducts;
    if (!products)
        return;
    const TCompany company = ACompany;
    const TProductAccess access = TProductRepository::AccessFor(products.get(), AUser, company.Id);
    AForm.SetStockIssueOf([products, company](int AKind, int AId) {
        TStockDocument issue;
        return products->FindSourceDocument(company.Id, FiscalStockSource(AKind), AId, issue) ? StockDocumentNumber(issue) : QString();
    });
    if (access.CanAddStock())
        AForm.SetStockIssue([products, company, access](int AKind, int AId, const QString& ADescription, TDateTime ASaleDate) {
            TStockDocument issue;
            // An issue already stored for this source is opened as it is. The fields are filled
            // just when none is found, so a repeated command does not start a second issue.
            if (!products->FindSourceDocument(company.Id, FiscalStockSource(AKind), AId, issue)) {
                issue.CompanyId = company.Id;
                issue.Kind = TStockDocumentKind::sdkSale;
                issue.Source = FiscalStockSource(AKind);
                issue.SourceId = AId;
                issue.SourceNumber = ADescription;
                issue.Date = ASaleDate;
                issue.Party.Name = FiscalLinksU("Sprzedaż detaliczna");
            }
            if (!TfrmStockDocument::Execute(products.get(), company, issue, access))
                return QString();
            return Format(QStringLiteral("Zapisano dokument %s."), StockDocumentNumber(issue));
        });
    if (access.CanDeleteStock())
        AForm.SetStockIssueDelete([products, company](int AKind, int AId) {
            TStockDocument issue;
            if (products->FindSourceDocument(company.Id, FiscalStockSource(AKind), AId, issue))
                products->DeleteDocument(issue.Id);
        });
}

namespace {

bool RegisterFiscalWindow()
{
    RegisterDocumentForm<TfrmFiscal>(
            QStringLiteral("FISCAL"), QStringLiteral("Kasa fiskalna"),
            FiscalLinksU("Wybierz firmę - raporty dobowe i paragony dotyczą wybranej firmy."),
            [](TVerbilDocuments& AHub) {
                return HubWindowFactory(AHub, [](TVerbilDocuments& AOpening, const TVerbilSession& ASession) -> QWidget* {
                    auto repository = std::make_unique<TFiscalRepository>(&ASession.Database->UniConnection(), ASession.Company.Id);
                    repository->CreateSchema();
                    auto form = std::make_unique<TfrmFiscal>();
                    BindFiscalStockHooks(*form, ASession.Products, ASession.Company, ASession.User);
                    form->Initialize(repository.get(), ASession.Company, ASession.User.Login, AOpening.CanEdit(QStringLiteral("FISCAL")));
                    // Initialize got the bare pointer; moving the unique_ptr leaves the object at
                    // the same address, so that pointer stays valid and the form now owns it.
                    // Until release, an exception frees both objects.
                    form->OwnRepository(std::move(repository));
                    return form.release();
                });
            },
            [](TfrmFiscal& AForm, int) { AForm.LoadDocuments(0, 0, 0); });
    return true;
}

} // namespace

bool RegisterFiscalWindows()
{
    // The && stops at the first false: if the obligation window fails to register, the fiscal one
    // is not tried.
    return RegisterFiscalObligationWindow() && RegisterFiscalWindow();
}
