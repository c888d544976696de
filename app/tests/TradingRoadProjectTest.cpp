// A client's project in the running program: two billable tasks moved across the board to "Zrobione", a
// purchase line charged to the project and approved in the purchases window, a billing of the tasks with the
// cost re-invoiced at the project's mark-up, invoiced on a sales invoice; the project's costs, revenues and
// margin then follow from the documents.

#include "AppTestSupport.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "invoices/storage/uProjectRevenues.h"
#include "projects/uProjectProviders.h"
#include "projects/uProjectRepository.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchasesForm.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

Currency ProjectRoadC(const char* AValue)
{
    return Currency::FromString(QString::fromUtf8(AValue));
}

class TradingRoadProjectTest : public AppTest {
protected:
    static int ProjectRoadColumn(const TProjectColumns& AColumns, const QString& AName)
    {
        for (const TProjectColumn& c : AColumns)
            if (c.Name == AName) return c.Id;
        ADD_FAILURE() << "no column " << AName.toStdString();
        return 0;
    }

    // The task as stored now (its version moves with every change).
    TTask ProjectRoadTask(TProjectRepository& AProjects, int AId)
    {
        TTask t;
        EXPECT_TRUE(AProjects.FindTask(AId, t));
        return t;
    }
};

} // namespace

TEST_F(TradingRoadProjectTest, TasksAndAReinvoicedCostBilledGiveTheProjectsMargin)
{
    Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
    OpenMain();
    TDbConnection& c = Session.Database->UniConnection();
    auto projects = ProjectRepositoryWithProviders(c);

    // The client's project: 150,00 zł an hour to the client, 80,00 zł an hour inside, costs re-invoiced at 10 %.
    TProject project;
    project.CompanyId = Session.Company.Id;
    project.Code = QStringLiteral("SKLEP");
    project.Name = QStringLiteral("Wyposażenie sklepu klienta");
    project.ClientName = QStringLiteral("Nabywca S.A.");
    project.ClientNip = QStringLiteral("7251801126");
    project.StartDate = EncodeDate(2027, 1, 4);
    project.ClientRate = ProjectRoadC("150.00");
    project.InternalRate = ProjectRoadC("80.00");
    project.CostMarkup = ProjectRoadC("10");
    project.BillingBasis = TBillingBasis::bbPlanned;
    projects->SaveProject(project, Session.User.Login);
    const TProjectColumns columns = projects->GetColumns(project.Id);
    const int toDo = ProjectRoadColumn(columns, QStringLiteral("Do zrobienia"));
    const int inProgress = ProjectRoadColumn(columns, QStringLiteral("W toku"));
    const int done = ProjectRoadColumn(columns, QStringLiteral("Zrobione"));

    // Two billable tasks: planned 8 h and 4 h, worked 6 h and 5 h; each goes through "W toku" to "Zrobione".
    QList<int> taskIds;
    for (const auto& [title, planned, actual] : {std::tuple{"Projekt regałów", "8", "6"}, std::tuple{"Montaż regałów", "4", "5"}}) {
        TTask task;
        task.ProjectId = project.Id;
        task.ColumnId = toDo;
        task.Title = QString::fromUtf8(title);
        task.PlannedHours = ProjectRoadC(planned);
        task.ActualHours = ProjectRoadC(actual);
        task.Billable = true;
        projects->SaveTask(task, Session.User.Login);
        ASSERT_NE(task.Id, 0);
        EXPECT_EQ(ProjectRoadTask(*projects, task.Id).ColumnName, QStringLiteral("Do zrobienia"));
        for (const int column : {inProgress, done})
            projects->MoveTask(task.Id, column, 0, ProjectRoadTask(*projects, task.Id).Version, Session.User.Login);
        const TTask moved = ProjectRoadTask(*projects, task.Id);
        EXPECT_EQ(moved.ColumnKind, TBoardColumnKind::bckDone);
        EXPECT_NE(moved.CompletedAt, 0);
        taskIds << task.Id;
    }
    EXPECT_EQ(projects->GetUnbilledTasks(Session.Company.Id, project.Id).size(), 2u);

    // A purchase of January whose line is charged to the project, approved in "Dokumenty zakupu".
    TPurchaseRepository purchases(&c, Session.Company.Id);
    purchases.CreateSchema();
    TPurchaseInvoice purchase = NewPurchaseInvoice(Session.Company.Id, EncodeDate(2027, 1, 5));
    purchase.State = TPurchaseState::pstToCheck;
    purchase.Number = QStringLiteral("FZ/7/01/2027");
    purchase.SupplierName = QStringLiteral("Regały sp. z o.o.");
    purchase.SupplierCountry = QStringLiteral("PL");
    purchase.SupplierTaxId = QStringLiteral("7740001454");
    purchase.IssueDate = purchase.PurchaseDate = purchase.ReceiptDate = EncodeDate(2027, 1, 5);
    purchase.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    purchase.Amounts = {MakePurchaseAmount(QStringLiteral("23"), ProjectRoadC("1000.00"), ProjectRoadC("230.00"), false)};
    purchase.Lines = {MakePurchaseLine(QStringLiteral("Regały magazynowe"), QStringLiteral("23"), ProjectRoadC("1000.00"),
                                       ProjectRoadC("230.00"), TPurchaseLineUse::pluCost)};
    purchase.Lines[0].ProjectId = project.Id;
    purchases.Save(purchase, Session.User.Login);
    EXPECT_TRUE(projects->GetUnbilledCosts(Session.Company.Id, project.Id).empty()) << "a purchase not approved is no cost yet";

    auto* list = Open<TfrmPurchases>(QStringLiteral("PURCHASES"));
    ASSERT_TRUE(list);
    int row = -1;
    for (int i = 0; i < list->Items().size(); ++i)
        if (list->Items().at(i).Id == purchase.Id) row = i;
    ASSERT_GE(row, 0) << list->StatusText().toStdString();
    list->View()->Table()->setFocus();
    list->View()->Table()->selectRow(row);
    QTest::mouseClick(list->ApproveButton(), Qt::LeftButton);
    ASSERT_EQ(purchases.Load(purchase.Id).State, TPurchaseState::pstApproved)
        << list->StatusText().toStdString() << (Dialogs.isEmpty() ? std::string() : Dialogs.last().Message.toStdString());
    const TProjectCosts costs = projects->GetUnbilledCosts(Session.Company.Id, project.Id);
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(costs.front().Amount, ProjectRoadC("1000.00"));

    // The billing of both tasks on the planned hours and of the cost with the project's mark-up.
    TProjectBilling billing;
    billing.CompanyId = Session.Company.Id;
    billing.Date = EncodeDate(2027, 1, 29);
    billing.Basis = TBillingBasis::bbPlanned;
    for (const int id : taskIds) {
        TProjectBillingLine line;
        line.TaskId = id;
        billing.Lines.push_back(line);
    }
    TProjectBillingCost wanted;
    wanted.Source = costs.front().Source;
    wanted.SourceId = costs.front().SourceId;
    wanted.LineNo = costs.front().LineNo;
    billing.Costs = {wanted};
    projects->SaveBilling(billing, Session.User.Login);
    EXPECT_EQ(BillingNumberText(billing), QStringLiteral("1/2027"));
    EXPECT_EQ(billing.ClientNip, QStringLiteral("7251801126"));
    // By hand: 8 h × 150,00 = 1 200,00 and 4 h × 150,00 = 600,00; the cost 1 000,00 × 110 % = 1 100,00.
    const Currency firstLine = ProjectRoadC("8") * 150;
    const Currency secondLine = ProjectRoadC("4") * 150;
    const Currency reinvoiced = ProjectRoadC("1000.00") + ProjectRoadC("100.00");
    ASSERT_EQ(billing.Lines.size(), 2u);
    EXPECT_EQ(billing.Lines[0].Net, firstLine);
    EXPECT_EQ(billing.Lines[1].Net, secondLine);
    ASSERT_EQ(billing.Costs.size(), 1u);
    EXPECT_EQ(billing.Costs[0].MarkupPercent, ProjectRoadC("10"));
    EXPECT_EQ(billing.Costs[0].Net, reinvoiced);
    const Currency billed = firstLine + secondLine + reinvoiced;
    ASSERT_EQ(billed, ProjectRoadC("2900.00"));

    // Invoiced: the sales invoice of the billing's lines, issued and linked to it.
    TInvoiceRepository invoices(&c, Session.Company.Id);
    invoices.EnsureDefaultSeries();
    TInvoice invoice = DraftInvoice(Session.Company.Id, {"1200.00", "600.00", "1100.00"});
    invoice.IssueDate = invoice.SaleDate = EncodeDate(2027, 1, 29);
    invoices.Save(invoice, Session.User.Login);
    invoices.Issue(invoice.Id, Session.User.Login);
    // The invoice carries the project, as its window's project field stores it.
    SaveInvoiceProject(Session.Company.Id, invoice.Id, project.Id, Session.User.Login);
    ASSERT_EQ(InvoiceProjectId(invoice.Id), project.Id);
    // Until the billing names it, the invoice is a revenue of its own.
    const TProjectRevenues before = projects->GetRevenues(Session.Company.Id, project.Id);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before.front().Amount, billed);
    const TInvoice issued = invoices.Load(invoice.Id);
    ASSERT_FALSE(issued.Number.isEmpty());
    projects->SetBillingInvoice(billing.Id, billing.Version, issued.Id, issued.Number, Session.User.Login);
    TProjectBilling stored;
    ASSERT_TRUE(projects->FindBilling(billing.Id, stored));
    EXPECT_EQ(stored.State, TBillingState::blsInvoiced);
    EXPECT_EQ(stored.InvoiceNumber, issued.Number);
    EXPECT_TRUE(projects->GetUnbilledTasks(Session.Company.Id, project.Id).empty());
    EXPECT_TRUE(projects->GetUnbilledCosts(Session.Company.Id, project.Id).empty());
    EXPECT_EQ(projects->BilledCostNumbers(TProjectCostSource::pcsPurchase, purchase.Id), QStringLiteral("1/2027"));

    // The project's figures. Costs: the purchase 1 000,00 and the work done (6 h + 5 h) × 80,00 = 880,00.
    // Revenue: the billing 2 900,00 (its invoice is that revenue, not counted again). Margin 2 900,00 − 1 880,00.
    const Currency workCost = (ProjectRoadC("6") + ProjectRoadC("5")) * 80;
    ASSERT_EQ(workCost, ProjectRoadC("880.00"));
    TProject figures;
    for (const TProject& p : projects->GetProjects(Session.Company.Id, true, EncodeDate(2027, 1, 31)))
        if (p.Id == project.Id) figures = p;
    ASSERT_EQ(figures.Id, project.Id);
    EXPECT_EQ(figures.TaskCount, 2);
    EXPECT_EQ(figures.OpenTaskCount, 0);
    EXPECT_EQ(figures.PlannedHours, ProjectRoadC("12"));
    EXPECT_EQ(figures.ActualHours, ProjectRoadC("11"));
    EXPECT_EQ(figures.ExternalCost, ProjectRoadC("1000.00"));
    EXPECT_EQ(figures.ActualCost, workCost);
    EXPECT_EQ(figures.BilledAmount, billed);
    EXPECT_EQ(figures.InvoicedAmount, Currency());
    EXPECT_TRUE(projects->GetRevenues(Session.Company.Id, project.Id).empty());
    const Currency margin = figures.BilledAmount + figures.InvoicedAmount - figures.ExternalCost - figures.ActualCost;
    EXPECT_EQ(margin, ProjectRoadC("2900.00") - ProjectRoadC("1000.00") - ProjectRoadC("880.00"));
    EXPECT_EQ(margin, ProjectRoadC("1020.00"));
}
