// The projects as the program's wiring offers them: the hub installs the choices of the session's
// company on the document windows and takes them away when it goes.

#include "AppTestSupport.h"
#include "db/uDbMigrations.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "platform/data/DbQuery.h"
#include "projects/uProjectRepository.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/windows/ufrmPurchaseLine.h"

namespace {

class ProjectHooksTest : public AppTest {
protected:
    int AddProject(int ACompany, const QString& ACode, const QString& AName, TProjectState AState, bool AInternal = false)
    {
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
    ASSERT_TRUE(HasProjectChoices());

    // A purchase: the open projects, and the closed one it already carries.
    EXPECT_EQ(Captions(ProjectChoices(Session.Company.Id, {})),
              (QStringList{QStringLiteral("ADM - Administracja"), QStringLiteral("CRM - Wdrożenie"),
                           QStringLiteral("PLAN - Planowany")}));
    const TProjectChoices kept = ProjectChoices(Session.Company.Id, {www, foreign});
    EXPECT_EQ(Captions(kept).last(), QStringLiteral("WWW - Sklep internetowy (zamknięty)"));
    EXPECT_EQ(kept.size(), 4) << "a project of another company is never offered";

    // A sales invoice: active projects that are not internal, and the kept one.
    EXPECT_EQ(Captions(InvoiceProjectChoices(kept, 0)), QStringList{QStringLiteral("CRM - Wdrożenie")});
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
        TfrmPurchaseLine window(nullptr, line, purchase, true, {}, -1, nullptr, nullptr);
        QStringList items;
        for (int i = 0; i < window.ProjectCombo()->count(); ++i)
            items << window.ProjectCombo()->itemText(i);
        EXPECT_EQ(items, (QStringList{QStringLiteral("jak faktura (WWW - Sklep internetowy (zamknięty))"),
                                      QStringLiteral("bez projektu"), QStringLiteral("ADM - Administracja"),
                                      QStringLiteral("CRM - Wdrożenie"), QStringLiteral("PLAN - Planowany"),
                                      QStringLiteral("WWW - Sklep internetowy (zamknięty)")}));
    }

    Main.reset();
    EXPECT_FALSE(HasProjectChoices()) << "the hub took its choices with it";
}

} // namespace
