// The projects as the program's wiring offers them: the hub installs the choices of the session's
// company on the document windows and takes them away when it goes.

#include "AppTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uDbMigrations.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "invoices/storage/uProjectRevenues.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "projects/uProjectProviders.h"
#include "projects/uProjectRepository.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/ufrmPurchaseLine.h"

namespace {

// Checks that the project functions used by document windows answer only while the main window
// exists: false before OpenMain, true after it, false again after Main.reset(). Both tests store
// their projects first, then open the window and call those functions. One follows the list of
// choices from a purchase to a sales invoice and into the purchase line window; the other follows
// a purchase cost into a project billing, then the project link of an invoice. A second company's
// project runs through both to show that nothing crosses companies.
class ProjectHooksTest : public AppTest {
protected:
    // Works before OpenMain, since it builds its own repository on the session's connection. The
    // returned id is the one p holds after SaveProject.
    int AddProject(int ACompany, const QString& ACode, const QString& AName, TProjectState AState, bool AInternal = false)
    {
        // The scope ends with this method, so the stored user is in force for this save and not
        // for the checks that follow in the test.
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id,
                                                                     Session.User.Login));
        TProject p;
        p.CompanyId = ACompany;
        p.Code = ACode;
        p.Name = AName;
        p.State = AState;
        p.Internal = AInternal;
        TProjectRepository(&Session.Database->UniConnection()).SaveProject(p, Session.User.Login);
        return p.Id;
    }

    // Keeps the order of the choices, so comparing with a list checks the sorting as well as the
    // content.
    static QStringList Captions(const TProjectChoices& AChoices)
    {
        QStringList captions;
        for (const TProjectChoice& c : AChoices)
            captions << c.Caption();
        return captions;
    }
};

TEST_F(ProjectHooksTest, DocumentsOfferTheCompanysProjects)
{
    // Must hold before OpenMain, because AddProject writes to this table while no main window
    // exists yet.
    EXPECT_TRUE(TableExists(Session.Database->UniConnection(), QStringLiteral("projekt"))) << "not deferred";
    const int www = AddProject(Session.Company.Id, QStringLiteral("WWW"), QStringLiteral("Sklep internetowy"),
                               TProjectState::pstFinished);
    const int crm = AddProject(Session.Company.Id, QStringLiteral("CRM"), QStringLiteral("Wdrożenie"), TProjectState::pstActive);
    AddProject(Session.Company.Id, QStringLiteral("ADM"), QStringLiteral("Administracja"), TProjectState::pstActive, true);
    AddProject(Session.Company.Id, QStringLiteral("PLAN"), QStringLiteral("Planowany"), TProjectState::pstPlanned);
    TCompany other;
    other.ShortName = QStringLiteral("Beta");
    other.Name = QStringLiteral("Beta");
    other.Nip = QStringLiteral("7740001454");
    {
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id,
                                                                     Session.User.Login));
        Session.Companies->Save(other);
    }
    const int foreign = AddProject(other.Id, QStringLiteral("OBCY"), QStringLiteral("Cudzy"), TProjectState::pstActive);

    EXPECT_FALSE(HasProjectChoices());
    OpenMain();
    // An ASSERT, as the checks below mean nothing without installed choices.
    ASSERT_TRUE(HasProjectChoices());

    // A purchase: the open projects, and the closed one it already carries.
    EXPECT_EQ(Captions(ProjectChoices(Session.Company.Id, {})),
              (QStringList{QStringLiteral("ADM - Administracja"), QStringLiteral("CRM - Wdrożenie"),
                           QStringLiteral("PLAN - Planowany")}));
    // The ids are projects a document already carries. The finished www is absent from the list
    // above and comes back here, while foreign stays out even when asked for: three open projects
    // plus one kept make 4.
    const TProjectChoices kept = ProjectChoices(Session.Company.Id, {www, foreign});
    EXPECT_EQ(Captions(kept).last(), QStringLiteral("WWW - Sklep internetowy (zamknięty)"));
    EXPECT_EQ(kept.size(), 4) << "a project of another company is never offered";

    // A sales invoice: active projects that are not internal, and the kept one.
    EXPECT_EQ(Captions(InvoiceProjectChoices(kept, 0)), QStringList{QStringLiteral("CRM - Wdrożenie")});
    // Filters the same four choices: ADM drops out as internal and PLAN as only planned. WWW is
    // finished too, yet stays when its id is passed as the kept one; with 0 nothing is kept and
    // CRM stands alone.
    EXPECT_EQ(Captions(InvoiceProjectChoices(kept, www)),
              (QStringList{QStringLiteral("CRM - Wdrożenie"), QStringLiteral("WWW - Sklep internetowy (zamknięty)")}));
    EXPECT_EQ(kept[IndexOfProjectChoice(kept, crm)].Active, true);

    // The line window of a purchase that carries the finished project offers it beside the open ones.
    TPurchaseInvoice purchase = NewPurchaseInvoice(Session.Company.Id, EncodeDate(2026, 3, 14));
    purchase.ProjectId = www;
    TPurchaseLine line = MakePurchaseLine(QStringLiteral("Hosting"), QStringLiteral("23"), Currency::FromInt(100),
                                          Currency::FromInt(23), TPurchaseLineUse::pluCost);
    line.ProjectId = -1;
    {
        // The window is never shown: its combo is read straight after construction, so the
        // constructor has to fill it. The block destroys the window before the main window goes.
        TfrmPurchaseLine window(nullptr, line, purchase, true, {}, -1, nullptr, nullptr);
        QStringList items;
        for (int i = 0; i < window.ProjectCombo()->count(); ++i)
            items << window.ProjectCombo()->itemText(i);
        // Two fixed entries come first, then the four choices in the order ProjectChoices gave
        // them. The first entry repeats the caption of the purchase's own project, closed mark
        // included.
        EXPECT_EQ(items, (QStringList{QStringLiteral("jak faktura (WWW - Sklep internetowy (zamknięty))"),
                                      QStringLiteral("bez projektu"), QStringLiteral("ADM - Administracja"),
                                      QStringLiteral("CRM - Wdrożenie"), QStringLiteral("PLAN - Planowany"),
                                      QStringLiteral("WWW - Sklep internetowy (zamknięty)")}));
    }

    Main.reset();
    EXPECT_FALSE(HasProjectChoices()) << "the hub took its choices with it";
}

TEST_F(ProjectHooksTest, ReinvoicedPurchasesAreGuardedAndInvoicesKeepTheirProject)
{
    TDbConnection& c = Session.Database->UniConnection();
    const int www = AddProject(Session.Company.Id, QStringLiteral("WWW"), QStringLiteral("Sklep internetowy"),
                               TProjectState::pstActive);
    TCompany other;
    other.ShortName = QStringLiteral("Beta");
    other.Name = QStringLiteral("Beta");
    other.Nip = QStringLiteral("7740001454");
    {
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&c, Session.User.Id, Session.User.Login));
        Session.Companies->Save(other);
    }
    const int foreign = AddProject(other.Id, QStringLiteral("OBCY"), QStringLiteral("Cudzy"), TProjectState::pstActive);
    EXPECT_FALSE(HasProjectRevenues());
    OpenMain();
    EXPECT_TRUE(HasProjectRevenues()) << "the invoice window shows its project field";
    EXPECT_TRUE(IssuedInvoiceProjectEditable());
    EXPECT_EQ(InvoiceProjectUser(), Session.User.Login);

    // Lives to the end of the test, unlike the scopes above, so the billing and purchase steps run
    // as the stored user. The viewer and clerk blocks further down put another user in force for
    // their own calls.
    TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&c, Session.User.Id, Session.User.Login));
    auto projects = ProjectRepositoryWithProviders(c);
    TProject p;
    // The project is loaded before the client is set, so saving it back keeps its other fields.
    ASSERT_TRUE(projects->FindProject(www, p));
    p.ClientName = QStringLiteral("Klient SA");
    projects->SaveProject(p, Session.User.Login);

    TPurchaseRepository purchases(&c, Session.Company.Id);
    TPurchaseInvoice purchase = NewPurchaseInvoice(Session.Company.Id, EncodeDate(2025, 2, 10));
    purchase.State = TPurchaseState::pstApproved;
    purchase.Number = QStringLiteral("FZ/12/2025");
    purchase.SupplierName = QStringLiteral("Serwery sp. z o.o.");
    purchase.SupplierCountry = QStringLiteral("PL");
    purchase.SupplierTaxId = QStringLiteral("7740001454");
    purchase.IssueDate = purchase.PurchaseDate = purchase.ReceiptDate = EncodeDate(2025, 2, 10);
    purchase.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    purchase.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromInt(1000), Currency::FromInt(230), false)};
    purchase.Lines = {MakePurchaseLine(QStringLiteral("Hosting"), QStringLiteral("23"), Currency::FromInt(1000),
                                       Currency::FromInt(230), TPurchaseLineUse::pluCost)};
    // The project is set on the line alone; the purchase's own ProjectId is left as created, so
    // the cost is found through its line.
    purchase.Lines[0].ProjectId = www;
    purchases.Save(purchase, Session.User.Login);

    const TProjectCosts costs = projects->GetUnbilledCosts(Session.Company.Id, www);
    // Has to stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(costs.size(), 1u);
    TProjectBilling billing;
    billing.CompanyId = Session.Company.Id;
    billing.Date = EncodeDate(2025, 3, 1);
    TProjectBillingCost wanted;
    // A billed cost is picked by its source document and line number together; no amount is copied
    // here.
    wanted.SourceId = costs.front().SourceId;
    wanted.LineNo = costs.front().LineNo;
    billing.Costs = {wanted};
    projects->SaveBilling(billing, Session.User.Login);
    // While the billing holds the cost, the purchase can't be deleted, and the message names the
    // billing: the first one, dated in 2025, is 1/2025.
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { purchases.Delete(purchase.Id); }),
              QStringLiteral("Koszty z dokumentu (faktura zakupu) są refakturowane klientowi w rozliczeniu projektu 1/2025 "
                             "- nie można jej usunąć. Najpierw usuń koszt z rozliczenia (rozliczenie przygotowane, bez "
                             "faktury)."));
    // The order matters: deleting the billing releases the cost, and only then does the same
    // Delete call succeed.
    projects->DeleteBilling(billing.Id);
    purchases.Delete(purchase.Id);
    TPurchaseInvoice gone;
    EXPECT_FALSE(purchases.FindById(purchase.Id, gone));

    // The invoice's project: stored, changed, removed; refused for another company's project or without the rights.
    const auto stored = [&] {
        // Counts the whole table without filtering by invoice or company, so a row wrongly written
        // for another invoice would show up too.
        TDbQuery q(c, QStringLiteral("SELECT COUNT(*) FROM faktura_projekt"));
        q.Open();
        return q.Fields(0).AsInteger();
    };
    SaveInvoiceProject(Session.Company.Id, 501, www, QStringLiteral("ola"));
    EXPECT_EQ(InvoiceProjectId(501), www);
    EXPECT_EQ(MessageOf<EProjectError>([&] { SaveInvoiceProject(Session.Company.Id, 501, foreign, QStringLiteral("ola")); }),
              QStringLiteral("Wybrany projekt nie należy do firmy faktury."));
    // A refused change leaves the earlier link as it was.
    EXPECT_EQ(InvoiceProjectId(501), www);
    {
        // The right to edit projects doesn't help here: with view-only access to invoices, both
        // setting a project and removing one (id 0) are refused.
        TSessionUserScope viewer(std::make_shared<TFixedSessionUser>(
            QStringLiteral("ola"), QStringList{QStringLiteral("INVOICES:podglad"), QStringLiteral("PROJECTS:edycja")}));
        EXPECT_THROW(SaveInvoiceProject(Session.Company.Id, 502, www, QStringLiteral("ola")), EProjectError);
        EXPECT_THROW(SaveInvoiceProject(Session.Company.Id, 501, 0, QStringLiteral("ola")), EProjectError);
    }
    // One row proves both refusals: nothing was added for 502, and the link of 501 wasn't removed.
    EXPECT_EQ(stored(), 1);
    {
        // Editing invoices is enough to remove the link; this user holds no project right at all.
        TSessionUserScope clerk(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"),
                                                                    QStringList{QStringLiteral("INVOICES:edycja")}));
        SaveInvoiceProject(Session.Company.Id, 501, 0, QStringLiteral("ola"));
    }
    EXPECT_EQ(stored(), 0);
    // An invoice without a link reads as 0, the same value that removes it.
    EXPECT_EQ(InvoiceProjectId(501), 0);

    Main.reset();
    EXPECT_FALSE(HasProjectRevenues());
    EXPECT_FALSE(IssuedInvoiceProjectEditable());
    // With the main window gone the call still returns, giving an empty text instead of failing.
    EXPECT_EQ(ReinvoicedCostBillings(TProjectCostSource::pcsPurchase, purchase.Id), QString());
}

} // namespace
