// The stock issues of daily reports and receipts over a real product repository: the number shown in the
// deletion's question, the issue deleted with its report in one transaction, and each hook only with its right.
#include "fiscal/windows/uFiscalForm.h"
#include "fiscal/windows/uFiscalWindows.h"

#include "db/uCompanyRepository.h"
#include "stock/testing/StockStoreFixture.h"
#include "ui/uAppDialogs.h"
#include "ui/testing/uAppWindowParts.h"

#include <QPushButton>

namespace {

// Adds a fiscal side to the stock fixture, which supplies the database, the warehouse and the
// product. Each test starts with one register, one daily report without an issue, and goods in
// stock.
class FiscalStockTest : public TStockStoreTest {
protected:
    FiscalStockTest()
    {
        TCompanyRepository(&Db.Connection()).FindById(Company, CompanyRecord);
        Fiscal = std::make_unique<TFiscalRepository>(&Db.Connection(), Company);
        Fiscal->CreateSchema();
        TFiscalDevice d;
        d.DeviceNo = QStringLiteral("ABC12345678");
        d.ActiveFrom = EncodeDate(2026, 1, 1);
        // The register is saved before the report that names it, and its first active day, 1
        // January, lies before the sale of 15 January.
        Fiscal->SaveDevice(d);
        Report.CompanyId = Company;
        Report.DeviceNo = d.DeviceNo;
        Report.ReportNo = 1;
        Report.SaleDate = EncodeDate(2026, 1, 15);
        Report.Rates << MakeFiscalRateTotal(QStringLiteral("23"), Currency::FromInt(123), Currency::FromInt(23));
        // The report's Id is needed after this save, as AddIssue and the lookups connect the issue
        // to the report by it.
        Fiscal->SaveReport(Report, QStringLiteral("ewa"));
        // Puts 10 of the product on stock, so the issue of 2 made by AddIssue has goods to take.
        AddStockLine(Water.Id, Currency::FromInt(10), Shop.Id);
    }
    // The handler set in a test refers to that test's local variables, so it must not stay in
    // place once the test has ended.
    ~FiscalStockTest() override { SetAppDialogHandler(nullptr); }

    // The report's WZ as the stock window would store it.
    TStockDocument AddIssue()
    {
        TStockDocument issue;
        issue.CompanyId = Company;
        issue.Kind = TStockDocumentKind::sdkSale;
        issue.Source = TStockSource::ssFiscalReport;
        // Source and SourceId together are the link: FindSourceDocument finds the issue by them,
        // while the source number is text.
        issue.SourceId = Report.Id;
        issue.SourceNumber = QStringLiteral("nr 1");
        issue.Date = Report.SaleDate;
        issue.WarehouseId = Shop.Id;
        issue.Party.Name = QString::fromUtf8("Sprzedaż detaliczna");
        TStockLine line;
        line.ProductId = Water.Id;
        line.Quantity = Currency::FromInt(2);
        line.WarehouseId = Shop.Id;
        issue.Lines << line;
        Repo.SaveDocument(issue, QStringLiteral("ewa"));
        return issue;
    }

    // The hooks are bound before Initialize, so the window is set up with them in place. Editing
    // is allowed for everyone, and AUser affects just the stock hooks; the right to delete a
    // fiscal document comes from the signed-in session user.
    std::unique_ptr<TfrmFiscal> Window(const TUser& AUser)
    {
        auto form = std::make_unique<TfrmFiscal>();
        form->SetToday(EncodeDate(2026, 1, 20));
        BindFiscalStockHooks(*form, Products, CompanyRecord, AUser);
        form->Initialize(Fiscal.get(), CompanyRecord, QStringLiteral("ewa"), true);
        return form;
    }

    static TUser UserWith(TUserPermissions AStock)
    {
        TUser u;
        u.Login = QStringLiteral("jan");
        u.Permissions << TFunctionPermission{QStringLiteral("STOCK"), AStock};
        return u;
    }

    TCompany CompanyRecord;
    std::unique_ptr<TFiscalRepository> Fiscal;
    TFiscalDailyReport Report;
    // The fixture's repository, not owned by the hooks.
    std::shared_ptr<TProductRepository> Products{&Repo, [](TProductRepository*) {}};
};

TEST_F(FiscalStockTest, TheIssueGoesWithItsReportInOneTransaction)
{
    const TStockDocument issue = AddIssue();
    const QString number = StockDocumentNumber(issue);
    auto form = Window(UserWith({upView, upAdd, upDelete}));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Wydanie (WZ)...")->isHidden());
    EXPECT_EQ(form->StockIssueOf()(0, Report.Id), number);
    // The same id asked for with the other document kind gives nothing, so a receipt that happens
    // to share a report's id does not show the report's issue.
    EXPECT_EQ(form->StockIssueOf()(1, Report.Id), QString());

    // A refused report deletion (only the view right of FISCAL) keeps the issue.
    SignInWith({QStringLiteral("FISCAL:podglad"), QStringLiteral("STOCK:podglad"), QStringLiteral("STOCK:kasowanie")});
    // The session user may delete stock documents but not fiscal ones, so the refusal comes from
    // the report's side, and the issue must not have gone ahead of it.
    EXPECT_FALSE(form->DeleteDocument());
    EXPECT_TRUE(form->StatusIsError());
    TStockDocument found;
    EXPECT_TRUE(Repo.FindSourceDocument(Company, TStockSource::ssFiscalReport, Report.Id, found));
    EXPECT_EQ(form->Reports().size(), 1);

    SignInAdmin();
    QString question;
    // Answers Yes in place of a dialog on screen and keeps the question, so its text can be
    // checked after the deletion.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        question = AOptions.Message;
        return ButtonModalResult(TAppDialogButton::dbYes);
    });
    form->DeleteClicked();
    // Just the end is compared: the sentence about the issue is added after the report's own
    // question.
    EXPECT_TRUE(question.endsWith(QString::fromUtf8("\r\n\r\nDo raportu jest wydanie magazynowe %1 - zostanie usunięte razem z raportem "
                                                    "(towar wróci na stan).")
                                      .arg(number)))
        << question.toStdString();
    EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
    EXPECT_FALSE(Repo.FindSourceDocument(Company, TStockSource::ssFiscalReport, Report.Id, found));
    EXPECT_TRUE(form->Reports().isEmpty());
}

// Shows two reasons for a missing hook: a user without the stock right, and a window bound without
// a product repository.
TEST_F(FiscalStockTest, EachHookOnlyWithItsStockRight)
{
    AddIssue();
    auto viewer = Window(UserWith({upView}));
    // A hook that was not bound is empty and tests as false, and the button that depends on it is
    // hidden.
    EXPECT_FALSE(viewer->StockIssue());
    EXPECT_FALSE(viewer->StockIssueDelete());
    EXPECT_TRUE(WindowPart<QPushButton>(viewer, "Wydanie (WZ)...")->isHidden());
    // The issue is named, and the report is not deleted without the right to delete it.
    EXPECT_FALSE(viewer->DeleteDocument());
    EXPECT_TRUE(viewer->StatusText().contains(QStringLiteral("wymaga prawa usuwania dokumentów magazynowych"))) << viewer->StatusText().toStdString();
    EXPECT_EQ(viewer->Reports().size(), 1);

    auto none = std::make_unique<TfrmFiscal>();
    // The user has all three stock rights here, so the null repository alone leaves the hooks out.
    BindFiscalStockHooks(*none, nullptr, CompanyRecord, UserWith({upView, upAdd, upDelete}));
    none->Initialize(Fiscal.get(), CompanyRecord, QStringLiteral("ewa"), true);
    EXPECT_TRUE(WindowPart<QPushButton>(none, "Wydanie (WZ)...")->isHidden());
    EXPECT_FALSE(none->StockIssueOf());
}

} // namespace
