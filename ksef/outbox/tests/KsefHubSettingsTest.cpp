/*
 * Checks the KSeF sign-in and settings windows as they are reached through the document hub. The
 * fixture gives the hub a session with its own connection to the test database, and each test
 * schedules the closing of a modal window before the call that opens it, then compares the title
 * and subtitle it recorded. Messages shown in place of a window are caught by a dialog handler.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/uCompanyRepository.h"
#include "db/uDatabase.h"
#include "ksef/outbox/uKsefDocumentServices.h"
#include "ksef/outbox/uKsefSettingsForm.h"
#include "ksef/session/tests/KsefWindowFixture.h"
#include "ksef/session/ufrmKsefSignIn.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class KsefHubSettingsTest : public KsefWindowFixture {
protected:
    void SetUp() override
    {
        KsefWindowFixture::SetUp();
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        RegisterKsefDocumentServices();
        TDbConnectionParams params;
        params.Provider = QStringLiteral("SQLite");
        // Opens the same SQLite file as the fixture's connection, so data saved through Repo is
        // visible to the hub.
        params.Database = Db.FileName();
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(params));
        Repo.Companies().FindById(Company, Session.Company);
        Session.User.Id = 1;
        Session.User.Login = QStringLiteral("admin");
        Session.User.IsAdmin = true;
        Session.User.IsActive = true;
        Hub->SetSession(Session);
        Repo.SetEnvironment(Company, TKsefEnvironment::keProduction, QStringLiteral("jan"));
    }
    // The dialog handler goes first because it refers to local variables of a finished test. The
    // hub is destroyed before the registrations and the session with its database connection are
    // dropped.
    void TearDown() override
    {
        SetAppDialogHandler(nullptr);
        Hub.reset();
        ClearDocumentRegistrations();
        Session = TVerbilSession();
        SetSessionUser(nullptr);
        KsefWindowFixture::TearDown();
    }
    // Closes the modal window of the class as soon as it shows, keeping what it showed.
    template <class TWindow>
    void CloseWhenShown(QString& ASeen)
    {
        // The zero timer fires once an event loop runs, which is inside the modal window, so this
        // must be called before the blocking call. ASeen is held by reference and must outlive it.
        // If another window is active, nothing is closed and ASeen stays empty.
        QTimer::singleShot(0, [&ASeen] {
            if (auto* w = qobject_cast<TWindow*>(QApplication::activeModalWidget())) {
                ASeen = w->TitleText() + QStringLiteral(" | ") + w->SubtitleText();
                w->reject();
            }
        });
    }

    TVerbilSession Session;
    std::unique_ptr<TVerbilDocuments> Hub = std::make_unique<TVerbilDocuments>();
};

TEST_F(KsefHubSettingsTest, KsefWorkOfAnOutsideSignatureCompanyAsksForTheSignedDocumentFirst)
{
    SaveCredentials(TKsefAuthMethod::kamToken);
    // A token needs no signed document, so no window is awaited here.
    EXPECT_NO_THROW(EnsureKsefSignIn(*Hub));

    SaveCredentials(TKsefAuthMethod::kamExternalSignature);
    QString seen;
    CloseWhenShown<TfrmKsefSignIn>(seen);
    try {
        EnsureKsefSignIn(*Hub);
        FAIL() << "no error";
    } catch (const EKsefAuthError& e) {
        EXPECT_EQ(e.Message(), "Nie połączono z KSeF - podpisz dokument uwierzytelnienia, aby wysłać lub pobrać faktury.");
        // Status 0 shows that the error arose in the program, not from an HTTP reply.
        EXPECT_EQ(e.HttpStatus(), 0);
    }
    EXPECT_EQ(seen, "Połączenie z KSeF | Produkcyjne");
    // The collective identifiers ask for the same sign-in before they reach KSeF.
    ASSERT_NE(Hub->KsefCollectiveIds(), nullptr);
}

TEST_F(KsefHubSettingsTest, SettingsActionOpensTheWindowOfTheCompanyWithANip)
{
    SaveCredentials(TKsefAuthMethod::kamToken);
    ASSERT_TRUE(TVerbilDocuments::HasAction(QStringLiteral("ShowKsefSettings")));
    QString seen;
    CloseWhenShown<TfrmKsefSettings>(seen);
    Hub->Run(QStringLiteral("ShowKsefSettings"));
    EXPECT_EQ(seen, "Ustawienia KSeF | Firma Testowa (NIP 526-587-76-35) - Krajowy System e-Faktur") << seen.toStdString();

    QStringList messages;
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        messages << AOptions.Title + QStringLiteral(": ") + AOptions.Message;
        return mrOk;
    });
    // Without a NIP a message replaces the window, so no closing is scheduled for this run.
    Session.Company.Nip.clear();
    Hub->SetSession(Session);
    Hub->Run(QStringLiteral("ShowKsefSettings"));
    EXPECT_EQ(messages, QStringList({"Ustawienia KSeF: Firma Testowa nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em."}));
}

} // namespace
