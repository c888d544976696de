// The month's road of a real user: a purchase of March downloaded from KSeF (the loopback fake of the test
// environment) and moved into the purchases, approved there, taken into the VAT register of March and
// filed as a JPK_V7M file that both the program and xmllint hold valid. Only ribbon items, the windows'
// buttons and keys drive it.

#include "AppTestSupport.h"
#include "ksef/inbox/ufrmKsefInbox.h"
#include "ksef/session/uKsefService.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "ksef/uKsefSettingsRepository.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/DataProtection.h"
#include "platform/testing/FakeClock.h"
#include "platform/widgets/DateEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchasesForm.h"
#include "vat/register/uVatSettingsRepository.h"
#include "vat/windows/uJpkVatDeclarationForm.h"
#include "vat/windows/uJpkVatForm.h"

#include <QDirIterator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The fake's signed-in context is the company; the supplier is any other valid NIP.
const QString kRoadNip = TKsefFakeServer::ContextNip();
const QString kRoadSupplierNip = QStringLiteral("7251801126");
const QString kRoadInvoiceNumber = QStringLiteral("FA/GRQMB-0317/03/2026");

struct TRoadKsefService {
    std::unique_ptr<TKsefSettingsRepository> Repository;
    std::unique_ptr<TKsefService> Service;
};

class MonthRoadTest : public AppTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
        KsefTestEnvironmentsEnabled = true;
        AppTest::SetUp();
        SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("klucz/OchronaDanych.key")));

        TCompany company = Session.Company;
        company.Nip = kRoadNip;
        company.Email = QStringLiteral("biuro@alfa.com.pl");
        Session.Companies->Save(company);
        Session.Company = company;
        ApplySessionCompany(Session);

        TDbConnection& connection = Session.Database->UniConnection();
        SaveMonthlyVatFrom(EncodeDate(2026, 1, 1));

        TKsefSettingsRepository ksef(&connection);
        ksef.CreateSchema();
        ksef.SetEnvironment(company.Id, TKsefEnvironment::keTest, QStringLiteral("Admin"));
        TKsefCredentials credentials;
        credentials.CompanyId = company.Id;
        credentials.Environment = TKsefEnvironment::keTest;
        credentials.Method = TKsefAuthMethod::kamToken;
        credentials.SetTokenText(TKsefFakeServer::KsefToken());
        ksef.SaveCredentials(credentials, QStringLiteral("Admin"));

        // The program's own service over the settings, speaking to the fake where it would reach KSeF's test
        // environment.
        const IKsefTransportPtr transport = std::make_shared<TKsefRedirectTransport>(Fake.BaseUrl(), TKsefEnvironment::keTest);
        VerbilDocumentServices().CreateKsefService = [transport](const TVerbilSession& ASession) {
            auto holder = std::make_shared<TRoadKsefService>();
            holder->Repository = std::make_unique<TKsefSettingsRepository>(&ASession.Database->UniConnection());
            holder->Service = std::make_unique<TKsefService>(holder->Repository.get(), transport);
            return std::shared_ptr<TKsefService>(holder, holder->Service.get());
        };

        QFile file(QStringLiteral(":/app/fa3-zakup-2026-03.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TKsefFakeListedInvoice listed;
        listed.SellerNip = kRoadSupplierNip;
        listed.BuyerNip = kRoadNip;
        const QString body = kRoadSupplierNip + QStringLiteral("-20260305-00000000A317");
        listed.KsefNumber = body + u'-' + KsefChecksum(body);
        listed.InvoiceNumber = kRoadInvoiceNumber;
        listed.IssueDate = QStringLiteral("2026-03-05");
        listed.InvoicingDate = QStringLiteral("2026-03-05T09:10:00.000Z");
        listed.PermanentStorageDate = QStringLiteral("2026-03-05T09:10:04.000Z");
        listed.Xml = file.readAll();
        Fake.AddListedInvoice(listed);
        Fake.SetPermanentStorageHwm(QStringLiteral("2026-04-10T06:00:00.000Z"));
    }

    void TearDown() override
    {
        AppTest::TearDown();
        SetUserDataKeyFilePath(QString());
        KsefTestEnvironmentsEnabled = KsefTestEnvironmentsBuiltIn;
    }

    // xmllint --nonet with the official JPK_V7M schema and the shared catalog.
    QString XmllintErrors(const QString& AFile) { return AppTest::XmllintErrors(AFile, QStringLiteral("jpk/Schemat_JPK_V7M(3)_v1-0E.xsd")); }

    // Runs AAnswer on the modal window of that class once it shows; true when it showed.
    template <class TForm>
    static std::shared_ptr<bool> AnswerModal(const std::function<void(TForm*)>& AAnswer)
    {
        auto seen = std::make_shared<bool>(false);
        QTimer::singleShot(0, [seen, AAnswer] {
            static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TForm*>(QApplication::activeModalWidget()) != nullptr; }, 5000));
            if (auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget())) {
                *seen = true;
                AAnswer(form);
            }
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        return seen;
    }

    TFakeClock Clock{QDateTime(QDate(2026, 4, 10), QTime(9, 0))};
    TKsefFakeServer Fake;
};

TEST_F(MonthRoadTest, PurchaseFromKsefReachesTheMarchRegisterAndItsJpkV7mFile)
{
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    OpenMain();
    // The purchase list is open before the download, as a user keeps it.
    Click(QStringLiteral("PURCHASES"));
    auto* purchases = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(purchases);
    EXPECT_TRUE(purchases->Items().isEmpty());

    // "Faktury z KSeF": the download from the first of last month moves the purchase into the program.
    Click(QStringLiteral("KSEF_INBOX"));
    auto* inbox = qobject_cast<TfrmKsefInbox*>(TAppMdi::FindWindow(QStringLiteral("KSEF_INBOX")));
    ASSERT_TRUE(inbox) << (Dialogs.isEmpty() ? std::string() : Dialogs.last().Message.toStdString());
    EXPECT_EQ(inbox->DateFromEdit()->Date(), QDate(2026, 3, 1));
    ASSERT_TRUE(inbox->SyncButton()->isEnabled());
    QTest::mouseClick(inbox->SyncButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([inbox] { return !inbox->Busy(); }, 30000));
    ASSERT_EQ(inbox->Items().size(), 1) << inbox->StatusText().toStdString();
    const TKsefInboxItem item = inbox->Items().first();
    EXPECT_EQ(item.State, TKsefInboxState::kbsImported) << item.Message.toStdString();
    ASSERT_NE(item.PurchaseId, 0) << inbox->ResultInfo()->text().toStdString();

    // "Dokumenty zakupu": the open list took the transfer in; the purchase waits for its check and is
    // approved with the list's button.
    ASSERT_EQ(purchases->Items().size(), 1);
    Click(QStringLiteral("PURCHASES"));
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("PURCHASES")), purchases);
    const TPurchaseInvoice listed = purchases->Items().first();
    EXPECT_EQ(listed.Id, item.PurchaseId);
    EXPECT_EQ(listed.Number, kRoadInvoiceNumber);
    EXPECT_EQ(listed.SupplierTaxId, kRoadSupplierNip);
    EXPECT_EQ(listed.State, TPurchaseState::pstToCheck);
    purchases->View()->Table()->setFocus();
    purchases->View()->Table()->selectRow(0);
    QTest::mouseClick(purchases->ApproveButton(), Qt::LeftButton);
    TPurchaseRepository stored(&Session.Database->UniConnection(), Session.Company.Id);
    EXPECT_EQ(stored.Load(item.PurchaseId).State, TPurchaseState::pstApproved) << purchases->StatusText().toStdString();

    // "Ewidencja VAT i JPK": March opens, "Wczytaj dokumenty" takes the purchase in.
    Click(QStringLiteral("JPK_VAT"));
    auto* jpk = qobject_cast<TfrmJpkVat*>(TAppMdi::FindWindow(QStringLiteral("JPK_VAT")));
    ASSERT_TRUE(jpk);
    EXPECT_EQ(jpk->YearEdit()->value(), 2026);
    EXPECT_EQ(std::pair(jpk->Year(), jpk->Month()), std::pair(2026, 3));
    QTest::mouseClick(jpk->ImportButton(), Qt::LeftButton);
    ASSERT_EQ(jpk->Entries().size(), 1u) << jpk->StatusText().toStdString();
    const TVatRegisterEntry entry = jpk->Entries().front();
    EXPECT_EQ(entry.Kind, TVatRegisterKind::vrkPurchase);
    EXPECT_EQ(entry.PurchaseInvoiceId, item.PurchaseId);
    EXPECT_EQ(entry.DocumentNumber, kRoadInvoiceNumber);
    EXPECT_EQ(entry.KsefNumber, item.Metadata.KsefNumber);
    EXPECT_EQ(std::pair(entry.Year, entry.Month), std::pair(2026, 3));
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf42), Currency::FromString(QStringLiteral("43.60")));
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf43), Currency::FromString(QStringLiteral("10.03")));

    // "Utwórz plik JPK": the declaration is accepted with Enter, the file stored and valid.
    const auto declared = AnswerModal<TfrmJpkVatDeclaration>([](TfrmJpkVatDeclaration* AForm) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && AForm->isAncestorOf(focus) ? focus : AForm, Qt::Key_Return);
    });
    QTest::mouseClick(jpk->GenerateButton(), Qt::LeftButton);
    EXPECT_TRUE(*declared);
    const QString fileName = QStringLiteral("JPK_V7M_2026-03_") + kRoadNip + QStringLiteral(".xml");
    EXPECT_EQ(jpk->StatusText().left(QStringLiteral("Utworzono plik %1 (zgodny ze schematem MF).").arg(fileName).size()),
              QStringLiteral("Utworzono plik %1 (zgodny ze schematem MF).").arg(fileName));
    ASSERT_EQ(jpk->Submissions().size(), 1u);
    const TJpkVatSubmission submission = jpk->Submissions().front();
    EXPECT_EQ(submission.FileName, fileName);
    EXPECT_TRUE(submission.HasDeclaration);
    EXPECT_TRUE(submission.Xml.contains(QStringLiteral("<tns:K_42>43.60</tns:K_42>"))) << submission.Xml.toStdString();
    EXPECT_TRUE(submission.Xml.contains(QStringLiteral("<tns:K_43>10.03</tns:K_43>")));
    EXPECT_TRUE(submission.Xml.contains(QStringLiteral("<tns:NrKSeF>") + item.Metadata.KsefNumber + QStringLiteral("</tns:NrKSeF>")));
    // The declaration in whole złoty: the input tax carried forward, nothing to pay.
    for (const char* field : {"<tns:P_42>44</tns:P_42>", "<tns:P_43>10</tns:P_43>", "<tns:P_53>10</tns:P_53>", "<tns:P_62>10</tns:P_62>"})
        EXPECT_TRUE(submission.Xml.contains(QString::fromLatin1(field))) << field;
    EXPECT_FALSE(submission.Xml.contains(QStringLiteral("<tns:P_51>1")));

    // "Zapisz XML" writes the stored file where the user chooses; xmllint holds it valid too.
    const QString saved = Temp.FilePath(fileName);
    jpk->SaveFileNameFunc = [&](const QString& ASuggested, const QString&, const QString&) {
        EXPECT_EQ(ASuggested, fileName);
        return saved;
    };
    ASSERT_TRUE(jpk->SaveXmlButton()->isEnabled());
    QTest::mouseClick(jpk->SaveXmlButton(), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(saved)) << jpk->StatusText().toStdString();
    EXPECT_EQ(XmllintErrors(saved), QString());
}

} // namespace
