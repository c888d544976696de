#include "db/testing/FixedSessionUser.h"
#include "db/uCompanyRepository.h"
#include "db/windows/uAppFolderPick.h"
#include "ksef/outbox/uKsefSettingsForm.h"
#include "ksef/session/tests/KsefWindowFixture.h"
#include "platform/widgets/DateEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const TKsefEnvironment kProd = TKsefEnvironment::keProduction;
const TKsefEnvironment kTest = TKsefEnvironment::keTest;

class KsefSettingsFormTest : public KsefWindowFixture {
protected:
    void SetUp() override
    {
        KsefWindowFixture::SetUp();
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Questions << AOptions.Message;
            return Answer;
        });
    }
    void TearDown() override
    {
        SetAppDialogHandler(nullptr);
        SetSessionUser(nullptr);
        KsefTestEnvironmentsEnabled = KsefTestEnvironmentsBuiltIn;
        KsefWindowFixture::TearDown();
    }
    TCompany CompanyRecord()
    {
        TCompany c;
        Repo.Companies().FindById(Company, c);
        return c;
    }
    std::unique_ptr<TfrmKsefSettings> NewForm(bool AAdmin = true, bool ACanEdit = true)
    {
        TUser user;
        user.Login = AAdmin ? QStringLiteral("admin") : QStringLiteral("ola");
        user.IsAdmin = AAdmin;
        auto form = std::make_unique<TfrmKsefSettings>(nullptr, Service.get(), CompanyRecord(), user, ACanEdit);
        form->CertificateProvider = [] { return TKsefCertificateInfos(); };
        form->LoadSettings();
        return form;
    }
    QByteArray StoredToken(TKsefEnvironment AEnvironment = kProd)
    {
        TKsefCredentials c;
        Repo.FindCredentials(Company, AEnvironment, c);
        return c.Token().RevealUtf8();
    }
    static bool IsColour(QLabel* ALabel, const QColor& AColour) { return ALabel->palette().color(QPalette::WindowText) == AColour; }

    QStringList Questions;
    int Answer = mrYes;
};

TEST_F(KsefSettingsFormTest, CompanyWithoutSettingsShowsSavedCredentialsAndLocksWhatNeedsAnEnvironment)
{
    SaveCredentials(TKsefAuthMethod::kamToken);
    auto form = NewForm();
    EXPECT_FALSE(form->Configured());
    EXPECT_EQ(form->ActiveInfoLabel()->text(), "KSeF nie jest skonfigurowany - wybierz środowisko, wpisz dane dostępowe i zapisz.");
    for (int i = 0; i < form->EnvironmentCombo()->count(); ++i)
        EXPECT_FALSE(form->EnvironmentCombo()->itemText(i).contains(" (aktywne)"));
    EXPECT_TRUE(form->CredentialsInfoLabel()->text().startsWith("Zapisane dane dostępowe środowiska Produkcyjne: ")) << form->CredentialsInfoLabel()->text().toStdString();
    EXPECT_TRUE(form->ObligationInfoLabel()->text().endsWith("przypomnienia liczą się od 01.04.2026."));
    for (QWidget* w : {static_cast<QWidget*>(form->ObligationCombo()), static_cast<QWidget*>(form->ObligationDateEdit()),
                       static_cast<QWidget*>(form->ObligationButton()), static_cast<QWidget*>(form->AutoSendCheck()),
                       static_cast<QWidget*>(form->AutoDownloadCheck()), static_cast<QWidget*>(form->OfflineButton())})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(form->SaveObligation());
    EXPECT_TRUE(form->SaveButton()->isEnabled());
}

TEST_F(KsefSettingsFormTest, TestAndDemoAreOfferedBesideProductionAndAStoredChoiceIsKept)
{
    auto form = NewForm();
    QComboBox* combo = form->EnvironmentCombo();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Testowe");
    EXPECT_EQ(combo->itemText(1), "Przedprodukcyjne (Demo)");
    EXPECT_EQ(combo->itemText(2), "Produkcyjne");
    EXPECT_EQ(combo->currentText(), "Produkcyjne") << "production is the choice of a company not yet configured";

    combo->setCurrentIndex(1);
    EXPECT_TRUE(form->EnvironmentInfoLabel()->text().startsWith("Środowisko przedprodukcyjne KSeF:"));
    QTest::keyClicks(form->TokenEdit(), TKsefFakeServer::KsefToken());
    ASSERT_TRUE(form->SaveCredentials()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), "Zapisano dane dostępowe środowiska Przedprodukcyjne (Demo). Ustawiono je jako aktywne.");
    EXPECT_EQ(StoredToken(TKsefEnvironment::keDemo), TKsefFakeServer::KsefToken().toUtf8());
    TKsefEnvironment stored = kProd;
    ASSERT_TRUE(Repo.TryGetEnvironment(Company, stored));
    EXPECT_EQ(stored, TKsefEnvironment::keDemo);

    auto again = NewForm();
    EXPECT_EQ(again->EnvironmentCombo()->currentText(), "Przedprodukcyjne (Demo) (aktywne)");
    EXPECT_TRUE(again->ActiveInfoLabel()->text().startsWith("Aktywne środowisko: Przedprodukcyjne (Demo) (ustawił admin, "))
        << again->ActiveInfoLabel()->text().toStdString();
    EXPECT_FALSE(again->ActiveInfoLabel()->text().contains("niedostępne"));
}

TEST_F(KsefSettingsFormTest, SavedTokenNeverReappearsAndAnEmptyFieldKeepsIt)
{
    auto form = NewForm();
    QTest::keyClicks(form->TokenEdit(), TKsefFakeServer::KsefToken());
    ASSERT_TRUE(form->SaveCredentials());
    EXPECT_EQ(form->StatusText(), "Zapisano dane dostępowe środowiska Produkcyjne. Ustawiono je jako aktywne.");
    EXPECT_TRUE(form->Configured());
    EXPECT_TRUE(form->TokenEdit()->text().isEmpty());
    EXPECT_EQ(StoredToken(), TKsefFakeServer::KsefToken().toUtf8());
    EXPECT_TRUE(form->MethodInfoLabel()->text().endsWith(" Zostaw pole puste, aby zachować zapisany token."));

    ASSERT_TRUE(form->SaveCredentials());
    EXPECT_EQ(StoredToken(), TKsefFakeServer::KsefToken().toUtf8());
    EXPECT_TRUE(form->TokenEdit()->text().isEmpty());

    // Another method over a saved token asks first; declining keeps the token.
    form->SelectMethod(TKsefAuthMethod::kamExternalSignature);
    Answer = mrNo;
    form->SaveButtonClick();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.first(), "Zapisać metodę „Podpis poza programem (plik XML)”? Zapisany token KSeF zostanie "
                                 "usunięty z programu.") << Questions.first().toStdString();
    EXPECT_EQ(StoredToken(), TKsefFakeServer::KsefToken().toUtf8());
    Answer = mrYes;
    form->SaveButtonClick();
    EXPECT_TRUE(StoredToken().isEmpty());
}

TEST_F(KsefSettingsFormTest, ObligationPresetsOtherDateAndSwitches)
{
    Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
    SaveCredentials(TKsefAuthMethod::kamToken);
    auto form = NewForm();
    EXPECT_EQ(form->ObligationCombo()->currentIndex(), 1);
    EXPECT_TRUE(form->ObligationInfoLabel()->text().startsWith("Obowiązek od 01.04.2026 (termin ogólny - nie zapisano)."));
    EXPECT_FALSE(form->ObligationDateEdit()->isEnabled());
    form->ObligationCombo()->setCurrentIndex(3);
    EXPECT_TRUE(form->ObligationDateEdit()->isEnabled());
    form->ObligationDateEdit()->SetDate(QDate());
    EXPECT_FALSE(form->SaveObligation());
    EXPECT_EQ(form->StatusText(), "Podaj datę obowiązku wystawiania faktur w KSeF.");
    form->ObligationDateEdit()->SetDate(QDate(2026, 3, 15));
    ASSERT_TRUE(form->SaveObligation());
    EXPECT_EQ(form->StatusText(), "Zapisano: obowiązek wystawiania faktur w KSeF od 15.03.2026.");
    EXPECT_EQ(form->ObligationCombo()->currentIndex(), 3);
    form->ObligationCombo()->setCurrentIndex(2);
    EXPECT_EQ(form->ObligationDateEdit()->Date(), QDate(2027, 1, 1));
    EXPECT_FALSE(form->ObligationDateEdit()->isEnabled());

    form->AutoSendCheck()->setChecked(true);
    EXPECT_TRUE(form->Settings().AutoSend);
    TKsefCompanySettings stored;
    ASSERT_TRUE(Repo.FindSettings(Company, stored));
    EXPECT_TRUE(stored.AutoSend);
    // A refused save puts the box back.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {});
    form->AutoDownloadCheck()->setChecked(true);
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->AutoDownloadCheck()->isChecked());
}

TEST_F(KsefSettingsFormTest, StoreCertificateMissingHereIsListedByItsThumbprintAndStaysChosen)
{
    Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
    TKsefCredentials c;
    c.CompanyId = Company;
    c.Environment = kProd;
    c.Method = TKsefAuthMethod::kamCertificate;
    c.CertificateThumbprint = QStringLiteral("ab:cd 00112233445566778899aabbccddeeff0011");
    Repo.SaveCredentials(c, QStringLiteral("jan"));
    auto form = NewForm();
    ASSERT_EQ(form->Certificates().size(), 1);
    const QString thumb = NormalizeKsefThumbprint(c.CertificateThumbprint);
    EXPECT_EQ(form->CertificateCombo()->currentText(),
              QStringLiteral("Certyfikat %1 - brak w magazynie certyfikatów programu albo nieważny").arg(thumb));
    EXPECT_EQ(form->EditedCredentials().CertificateThumbprint, thumb);
}

TEST_F(KsefSettingsFormTest, ActivationIsForAdministratorsAsStoredNowAndNeverLeavesInvoicesInProcessing)
{
    KsefTestEnvironmentsEnabled = true;
    Repo.SetEnvironment(Company, kTest, QStringLiteral("jan"));
    SaveCredentials(TKsefAuthMethod::kamToken, kTest);
    SaveCredentials(TKsefAuthMethod::kamToken, kProd);
    {
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("KSEF_SETTINGS:edycja")});
        auto form = NewForm(false);
        ASSERT_TRUE(form->SelectEnvironment(kProd));
        EXPECT_FALSE(form->ActivateSelected());
        EXPECT_EQ(form->StatusText(), "Środowisko KSeF zmienia administrator.");
    }
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    auto form = NewForm(true);
    ASSERT_TRUE(form->SelectEnvironment(kProd));
    EXPECT_TRUE(form->ActivateButton()->isEnabled());
    TFixedSessionUser::Install(QStringLiteral("admin"), false); // demoted after the window opened
    EXPECT_FALSE(form->ActivateSelected());
    EXPECT_EQ(form->StatusText(), "Środowisko KSeF zmienia administrator.");
    TFixedSessionUser::Install(QStringLiteral("admin"), true);

    TKsefUnfinishedSends unfinished;
    QStringList asked;
    form->UnfinishedSends = [&](const QString& ACode) {
        asked << ACode;
        return unfinished;
    };
    unfinished.Processing = 7;
    unfinished.ProcessingNumbers = {"FV/1", "FV/2", "FV/3", "FV/4", "FV/5", "FV/6", "FV/7"};
    form->ActivateButtonClick();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(asked.value(0), "TEST");
    EXPECT_TRUE(form->StatusText().startsWith("Nie można zmienić środowiska KSeF - w środowisku Testowe są faktury w przetwarzaniu (7: "
                                              "FV/1, FV/2, FV/3, FV/4, FV/5 i 2 innych)."))
        << form->StatusText().toStdString();

    unfinished = TKsefUnfinishedSends();
    unfinished.Pending = 2;
    unfinished.PendingNumbers = {"FV/8", "FV/9"};
    form->ActivateButtonClick();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions.first().contains("\r\n\r\nUwaga: w środowisku Testowe są faktury przygotowane do wysyłki, ale nieprzyjęte przez KSeF "
                                           "(2: FV/8, FV/9). Po zmianie"));
    EXPECT_EQ(form->StatusText(), "Aktywne środowisko KSeF: Produkcyjne.");
    TKsefEnvironment env;
    ASSERT_TRUE(Repo.TryGetEnvironment(Company, env));
    EXPECT_EQ(env, kProd);
}

TEST_F(KsefSettingsFormTest, ConnectionCheckAgainstTheFakeSignsInAndClosesTheSession)
{
    Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
    SaveCredentials(TKsefAuthMethod::kamToken);
    auto form = NewForm();
    ASSERT_TRUE(form->CheckConnection());
    EXPECT_TRUE(form->Checking());
    EXPECT_FALSE(form->CheckButton()->isEnabled());
    form->reject();
    EXPECT_EQ(form->StatusText(), "Trwa komunikacja z KSeF - poczekaj na wynik.");
    ASSERT_TRUE(WaitFor([&] { return !form->Checking(); }));
    EXPECT_TRUE(form->ConnectionInfoLabel()->text().startsWith(
        "Połączono z KSeF (środowisko Produkcyjne) - uwierzytelnienie firmy Firma Testowa poprawne."))
        << form->ConnectionInfoLabel()->text().toStdString();
    EXPECT_TRUE(IsColour(form->ConnectionInfoLabel(), SuccessTextColor()));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(RequestsTo("DELETE", "/auth/sessions/current"), 1);
    EXPECT_TRUE(form->CheckButton()->isEnabled());

    // Outside signature: the sign-in window decides; giving up is reported as such.
    SaveCredentials(TKsefAuthMethod::kamExternalSignature);
    form->LoadSettings();
    form->SignIn = [] { return false; };
    EXPECT_FALSE(form->CheckConnection());
    EXPECT_EQ(form->StatusText(), "Nie połączono z KSeF - dokument uwierzytelnienia nie został podpisany.");
}

TEST_F(KsefSettingsFormTest, CertificateRequestsSignOnceRefuseOfflineAfterTokenAndSignInWithTheIssuedCertificate)
{
    Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
    SaveCredentials(TKsefAuthMethod::kamToken);
    auto form = NewForm();
    form->CertificateManager()->Sleep = [](int) {};

    form->EnrollmentSignature = [](const TKsefConnectionInfo&, IKsefSignerPtr&, QString&) { return false; };
    EXPECT_FALSE(form->RequestKsefCertificate());
    EXPECT_EQ(form->StatusText(), "Bez podpisu - wniosku o certyfikat KSeF nie złożono.");
    EXPECT_FALSE(form->StatusIsError());

    EXPECT_FALSE(form->RequestOfflineCertificate());
    EXPECT_TRUE(form->StatusText().startsWith("Wniosek o certyfikat KSeF trybu offline wymaga uwierzytelnienia podpisem w programie"));

    // A one-time seal signs the request; the filed request is written on the main thread while the worker waits.
    form->EnrollmentSignature = [](const TKsefConnectionInfo&, IKsefSignerPtr& ASigner, QString&) {
        ASigner = TKsefSelfSignedSigner::CreateSeal(TKsefFakeServer::ContextNip(), QStringLiteral("Firma Testowa"), TKsefKeyAlgorithm::kkaRsa);
        return true;
    };
    QThread* writeThread = nullptr;
    const auto inner = form->CertificateManager()->StoreCall;
    form->CertificateManager()->StoreCall = [&, inner](const std::function<void()>& AWrite) {
        EXPECT_NE(QThread::currentThread(), qApp->thread());
        inner([&] {
            writeThread = QThread::currentThread();
            AWrite();
        });
    };
    ASSERT_TRUE(form->RequestKsefCertificate());
    ASSERT_TRUE(WaitFor([&] { return !form->Checking(); }));
    EXPECT_EQ(writeThread, qApp->thread());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions.first().contains("Użyć tego certyfikatu do logowania do KSeF (środowisko Produkcyjne"));
    EXPECT_TRUE(Questions.first().endsWith(" Zapisany token KSeF zostanie usunięty z programu."));
    EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
    TKsefCredentials c;
    ASSERT_TRUE(Repo.FindCredentials(Company, kProd, c));
    EXPECT_EQ(c.Method, TKsefAuthMethod::kamKsefCertificate);

    // The environment already signs in with the stored certificate: nothing is asked and no signature needed.
    form->EnrollmentSignature = [](const TKsefConnectionInfo&, IKsefSignerPtr&, QString&) -> bool {
        throw EKsefSettingsError(QStringLiteral("nie pytać o podpis"));
    };
    form->CertificateManager()->StoreCall = inner;
    form->SetRunInBackground(false);
    ASSERT_TRUE(form->RequestKsefCertificate());
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_TRUE(form->StatusText().endsWith(" Logowanie do KSeF tym certyfikatem.")) << form->StatusText().toStdString();
}

TEST_F(KsefSettingsFormTest, WorkOnTheMainThreadComesBackToTheWaitingWorker)
{
    QThread* ranOn = nullptr;
    QString error;
    bool done = false;
    QThread* worker = QThread::create([&] {
        try {
            KsefRunOnMainThread([&] {
                ranOn = QThread::currentThread();
                throw EKsefSettingsError(QStringLiteral("błąd zapisu"));
            });
        } catch (const Exception& e) {
            error = e.Message();
        }
        done = true;
    });
    worker->start();
    ASSERT_TRUE(WaitFor([&] { return done; }));
    worker->wait();
    delete worker;
    EXPECT_EQ(ranOn, qApp->thread());
    EXPECT_EQ(error, "błąd zapisu");
}

TEST_F(KsefSettingsFormTest, KeyboardReachesEveryTab)
{
    Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
    SaveCredentials(TKsefAuthMethod::kamToken);
    auto form = NewForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* tabs = form->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 0);
    form->EnvironmentCombo()->setFocus();
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    form->TokenEdit()->setFocus();
    QTest::keyClicks(form->TokenEdit(), QStringLiteral("20260301-EC-NOWY"));
    // Tab goes on from the token field until the save button has the focus; Space presses it.
    for (int i = 0; i < 12 && QApplication::focusWidget() != form->SaveButton(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->SaveButton());
    QTest::keyClick(form->SaveButton(), Qt::Key_Space);
    EXPECT_EQ(StoredToken(), QByteArray("20260301-EC-NOWY"));
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    form->CheckButton()->setFocus();
    for (int i = 0; i < 12 && QApplication::focusWidget() != form->AutoSendCheck(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->AutoSendCheck());
    QTest::keyClick(form->AutoSendCheck(), Qt::Key_Space);
    TKsefCompanySettings stored;
    ASSERT_TRUE(Repo.FindSettings(Company, stored));
    EXPECT_TRUE(stored.AutoSend);
    form->close();
}

class KsefCertificateImportFormTest : public KsefWindowFixture {
protected:
    void SetUp() override
    {
        KsefWindowFixture::SetUp();
        Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
        Repo.Companies().FindById(Company, CompanyData);
        Manager = std::make_unique<TKsefCertificateManager>(Service.get());
        PickDialogHook() = [this](const QString&, const QString&, const QString&, const QString&) { return Picked; };
    }
    void TearDown() override
    {
        PickDialogHook() = nullptr;
        KsefWindowFixture::TearDown();
    }
    TCompany CompanyData;
    QString Picked;
    std::unique_ptr<TKsefCertificateManager> Manager;
};

TEST_F(KsefCertificateImportFormTest, FileFieldsFollowTheContainerAndTheKeyBesideTheCertificate)
{
    TfrmKsefCertificateImport form(nullptr, Manager.get(), CompanyData, kProd, QStringLiteral("jan"));
    QTest::keyClicks(form.CertificateFileEdit(), QStringLiteral("a.p12"));
    EXPECT_FALSE(form.KeyFileEdit()->isEnabled());
    form.CertificateFileEdit()->clear();
    EXPECT_TRUE(form.KeyFileEdit()->isEnabled());

    Picked = WriteFile(QStringLiteral("x.crt"), "-----BEGIN CERTIFICATE-----\n");
    const QString key = WriteFile(QStringLiteral("x.key"), "-----BEGIN PRIVATE KEY-----\n");
    form.PfxCheck = [](const QString&) { return false; };
    ASSERT_TRUE(form.PickCertificateFile());
    EXPECT_EQ(form.KeyFileEdit()->text(), key);
    // A key already entered is never replaced.
    form.KeyFileEdit()->setText(QStringLiteral("/inny.key"));
    ASSERT_TRUE(form.PickCertificateFile());
    EXPECT_EQ(form.KeyFileEdit()->text(), "/inny.key");
}

TEST_F(KsefCertificateImportFormTest, MissingFilesAndAWrongPasswordKeepTheWindowOpen)
{
    TfrmKsefCertificateImport form(nullptr, Manager.get(), CompanyData, kProd, QStringLiteral("jan"));
    form.show();
    EXPECT_FALSE(form.Import());
    EXPECT_EQ(form.StatusText(), "Wskaż plik certyfikatu KSeF (.crt, .pem albo .pfx).");
    const QString cert = WriteFile(QStringLiteral("y.crt"), "-----BEGIN CERTIFICATE-----\n");
    form.CertificateFileEdit()->setText(cert);
    const QString missing = Temp.FilePath(QStringLiteral("brak.key"));
    form.KeyFileEdit()->setText(missing);
    EXPECT_FALSE(form.Import());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie ma pliku %1.").arg(missing));

    // An encrypted key with the wrong password: the manager's message, the password selected for another try.
    QProcess openssl;
    openssl.setWorkingDirectory(Temp.Path());
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-keyout", "k.key", "-out", "k.crt", "-passout",
                                               "pass:dobre", "-subj", "/CN=Firma Testowa", "-days", "2"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);
    form.CertificateFileEdit()->setText(Temp.FilePath(QStringLiteral("k.crt")));
    form.KeyFileEdit()->setText(Temp.FilePath(QStringLiteral("k.key")));
    form.PasswordEdit()->setText(QStringLiteral("złe"));
    EXPECT_FALSE(form.Import());
    EXPECT_EQ(form.StatusText(), "Nieprawidłowe hasło do klucza prywatnego (albo plik klucza jest uszkodzony).");
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.PasswordEdit()->selectedText(), "złe");
    EXPECT_FALSE(form.Imported());
    EXPECT_EQ(form.result(), 0);
}

// The windows on a database of their own; nothing reaches KSeF while they are only built.
struct TKsefSettingsCatalogContext {
    TTestDatabase Db = [] {
        RegisterKsefSettingsMigrations();
        return TTestDatabase();
    }();
    int Company = Db.AddCompany(QStringLiteral("Firma Testowa"), TKsefFakeServer::ContextNip());
    TKsefSettingsRepository Repo{&Db.Connection()};
    TKsefService Service{&Repo, std::make_shared<TKsefRedirectTransport>(QStringLiteral("http://127.0.0.1:9"))};
    TKsefCertificateManager Manager{&Service};
    TCompany CompanyData() { TCompany c; Repo.Companies().FindById(Company, c); return c; }
};

} // namespace

ARDENO_APP_WINDOW(KsefSettingsForm, [] {
    auto context = std::make_shared<TKsefSettingsCatalogContext>();
    TUser user;
    user.Login = QStringLiteral("admin");
    user.IsAdmin = true;
    auto form = std::make_unique<TfrmKsefSettings>(nullptr, &context->Service, context->CompanyData(), user, true);
    return AppWindowSample(std::move(form), context);
});
ARDENO_APP_WINDOW(KsefCertificateImportForm, [] {
    auto context = std::make_shared<TKsefSettingsCatalogContext>();
    auto form = std::make_unique<TfrmKsefCertificateImport>(nullptr, &context->Manager, context->CompanyData(),
                                                            TKsefEnvironment::keProduction, QStringLiteral("admin"));
    return AppWindowSample(std::move(form), context);
});
