#include "ksef/session/tests/KsefWindowFixture.h"
#include "ksef/session/ufrmKsefSignIn.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class KsefSignInFormTest : public KsefWindowFixture {
protected:
    void SetUp() override
    {
        KsefWindowFixture::SetUp();
        Repo.SetEnvironment(Company, TKsefEnvironment::keProduction, QStringLiteral("jan"));
        SaveCredentials(TKsefAuthMethod::kamExternalSignature);
    }
    std::unique_ptr<TfrmKsefSignIn> NewSignIn()
    {
        auto form = std::make_unique<TfrmKsefSignIn>();
        form->Initialize(Service.get(), Company);
        form->SaveFile = [this](const QString& AProposed) {
            ProposedName = AProposed;
            return Temp.FilePath(AProposed);
        };
        return form;
    }
    // Saves the document for signing through the save function and waits for it.
    QString Prepare(TfrmKsefSignIn& AForm)
    {
        EXPECT_TRUE(AForm.PrepareDocument());
        EXPECT_TRUE(WaitFor([&] { return !AForm.Busy(); }));
        return Temp.FilePath(ProposedName);
    }
    QString ProposedName;
};

TEST_F(KsefSignInFormTest, SignedDocumentSignsInAndTheServiceHoldsTheSession)
{
    auto form = NewSignIn();
    EXPECT_FALSE(form->CompleteButton()->isEnabled());
    const QString unsignedFile = Prepare(*form);
    EXPECT_EQ(ProposedName, "KSeF_uwierzytelnienie_5265877635.xml");
    EXPECT_EQ(form->StatusText(), "Dokument do podpisania zapisany.");
    EXPECT_TRUE(form->CompleteButton()->isEnabled());
    QFile file(unsignedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("<Challenge>"));
    EXPECT_EQ(QFileInfo(unsignedFile).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(RequestsTo("POST", "/auth/challenge"), 1);

    const QString signedFile = SignFile(unsignedFile);
    ASSERT_TRUE(form->CompleteSignIn(signedFile));
    EXPECT_TRUE(form->Busy());
    EXPECT_FALSE(form->PrepareButton()->isEnabled());
    // Closing while KSeF checks the signature is refused.
    form->reject();
    EXPECT_EQ(form->StatusText(), "Trwa komunikacja z KSeF - poczekaj na wynik.");
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->result(), 0);

    ASSERT_TRUE(WaitFor([&] { return !form->Busy(); }));
    EXPECT_TRUE(form->SignedIn());
    EXPECT_EQ(form->StatusText(), "Połączono z KSeF - sesja ważna do 7 dni, także po ponownym uruchomieniu programu.");
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_TRUE(Service->HasSession(Company));
    EXPECT_FALSE(Service->NeedsExternalSignature(Company));
}

TEST_F(KsefSignInFormTest, RefusedFilesLeaveTheWindowReadyForAnotherTry)
{
    auto form = NewSignIn();
    const QString unsignedFile = Prepare(*form);
    QByteArray big(static_cast<int>(TKsefService::MaxSignedXmlBytes) + 1, 'x');
    const struct {
        const char* Case;
        QString File;
        QString Message;
    } cases[] = {
        {"unsigned", unsignedFile, "Plik nie jest podpisany - podpisz dokument poza programem i wczytaj podpisany plik."},
        {"too large", WriteFile(QStringLiteral("duzy.xml"), big),
         Temp.FilePath(QStringLiteral("duzy.xml")) +
             " jest za duży (więcej niż 1 MiB) - to nie jest podpisany dokument uwierzytelnienia KSeF."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(form->CompleteSignIn(c.File)) << c.Case;
        EXPECT_TRUE(form->StatusText().endsWith(c.Message)) << c.Case << ": " << form->StatusText().toStdString();
        EXPECT_TRUE(form->StatusIsError()) << c.Case;
        EXPECT_FALSE(form->Busy()) << c.Case;
        EXPECT_TRUE(form->CompleteButton()->isEnabled()) << c.Case;
    }
    // Signed for another company: the service's NIP check refuses it before any KSeF call.
    const int before = static_cast<int>(Fake.Requests().size());
    EXPECT_FALSE(form->CompleteSignIn(SignFile(unsignedFile, QStringLiteral("1111111111"))));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(static_cast<int>(Fake.Requests().size()), before);

    EXPECT_TRUE(form->CompleteSignIn(SignFile(unsignedFile)));
    ASSERT_TRUE(WaitFor([&] { return !form->Busy(); }));
    EXPECT_TRUE(form->SignedIn());
}

TEST_F(KsefSignInFormTest, KsefRefusalAdvisesANewDocumentAndCancelledSaveStartsNothing)
{
    auto form = NewSignIn();
    form->SetRunInBackground(false);
    form->SaveFile = [](const QString&) { return QString(); };
    EXPECT_FALSE(form->PrepareDocument());
    EXPECT_EQ(RequestsTo("POST", "/auth/challenge"), 0);
    EXPECT_FALSE(form->CompleteButton()->isEnabled());

    form->SaveFile = [this](const QString& AProposed) { return Temp.FilePath(AProposed); };
    EXPECT_TRUE(form->PrepareDocument());
    // Signed over a challenge KSeF never gave: KSeF refuses it like a late document.
    const QString stale = WriteFile(QStringLiteral("stary.xml"), SignedAuthTokenRequest(
        QStringLiteral("20250101-CR-0000000000-0000000000-00"), TKsefContextIdentifier::FromNip(TKsefFakeServer::ContextNip()),
        TKsefSubjectIdentifierType::ksiCertificateSubject,
        TKsefSelfSignedSigner::CreateSeal(TKsefFakeServer::ContextNip(), QStringLiteral("Firma Testowa"), TKsefKeyAlgorithm::kkaRsa),
        KsefUtcNow()).toUtf8());
    EXPECT_FALSE(form->CompleteSignIn(stale));
    EXPECT_TRUE(form->StatusText().endsWith(" Jeśli minęło 10 minut, zapisz nowy dokument i podpisz go ponownie.")) << form->StatusText().toStdString();
    EXPECT_FALSE(form->SignedIn());
    EXPECT_FALSE(Service->HasSession(Company));
    EXPECT_TRUE(form->CompleteButton()->isEnabled());
}

TEST_F(KsefSignInFormTest, ExecuteRefusesACompanySigningInWithoutOutsideSignature)
{
    SaveCredentials(TKsefAuthMethod::kamToken);
    try {
        TfrmKsefSignIn::Execute(Service.get(), Company);
        FAIL() << "no error";
    } catch (const EKsefSettingsError& e) {
        EXPECT_EQ(e.Message(), "Ta firma łączy się z KSeF bez podpisu poza programem.");
    }
    EXPECT_THROW(TfrmKsefSignIn::Execute(nullptr, Company), EArgumentNilException);
}

TEST_F(KsefSignInFormTest, DocumentModeGivesBackTheSignedFileOrTheStoreCertificateWithoutKsef)
{
    TKsefConnectionInfo info = Service->GetConnectionInfo(Company);
    info.Credentials.SubjectType = TKsefSubjectIdentifierType::ksiCertificateFingerprint;
    {
        TfrmKsefSignIn form;
        form.InitializeDocument(Service.get(), info, {});
        EXPECT_EQ(form.Info().Credentials.SubjectType, TKsefSubjectIdentifierType::ksiCertificateSubject);
        EXPECT_FALSE(form.StoreButton()->isEnabled());
        EXPECT_TRUE(form.StoreInfo()->text().startsWith("Na tym komputerze nie ma ważnego certyfikatu"));
        EXPECT_FALSE(form.SelectStoreCertificate(0));
        form.SaveFile = [this](const QString& AProposed) { return Temp.FilePath(AProposed); };
        form.SetRunInBackground(false);
        ASSERT_TRUE(form.PrepareDocument());
        const int before = static_cast<int>(Fake.Requests().size());
        EXPECT_TRUE(form.CompleteSignIn(SignFile(Temp.FilePath(KsefSignInFileName(TKsefFakeServer::ContextNip())))));
        EXPECT_EQ(static_cast<int>(Fake.Requests().size()), before);
        EXPECT_TRUE(form.SignedXml().contains("Signature"));
        EXPECT_TRUE(form.CertificateThumbprint().isEmpty());
        EXPECT_EQ(form.StatusText(), "Wczytano podpisany dokument uwierzytelnienia.");
        EXPECT_EQ(form.result(), mrOk);
    }
    TKsefCertificateInfo placeholder;
    placeholder.Thumbprint = QStringLiteral("AA");
    const TKsefCertificateInfo seal =
        TKsefSelfSignedSigner::CreateSeal(TKsefFakeServer::ContextNip(), QStringLiteral("Pieczęć"), TKsefKeyAlgorithm::kkaEcdsa)->Certificate();
    TfrmKsefSignIn form;
    form.InitializeDocument(Service.get(), info, {placeholder, seal});
    ASSERT_EQ(form.StoreCertificateCombo()->count(), 1); // the entry without DER is not offered
    EXPECT_TRUE(form.StoreButton()->isEnabled());
    EXPECT_FALSE(form.SelectStoreCertificate(5));
    EXPECT_EQ(form.StatusText(), SigningCertificatesHint(1));
    EXPECT_TRUE(form.SelectStoreCertificate(-1));
    EXPECT_EQ(form.CertificateThumbprint(), seal.Thumbprint);
    EXPECT_TRUE(form.SignedXml().isEmpty());
}


} // namespace

// The catalog builds the window without a service: layout and focus only.
ARDENO_APP_WINDOW(KsefSignInForm, [] { return AppWindowSample(std::make_unique<TfrmKsefSignIn>()); });
