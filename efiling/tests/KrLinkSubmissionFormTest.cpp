/*
 * Drives the window that sends CIT-8 and JPK_KR_PD documents, by direct calls, clicks and key
 * presses, with certificates, saving and loading replaced by lambdas. The window collects and
 * checks the options, while the submission service behind it prepares the document to sign and
 * does the sending. Some tests therefore end by handing the window's options to the service. Two
 * companies steer what the window offers: one has a first name, last name and birth date, the
 * other has just a NIP. The last test leaves the window aside and checks how documents are written
 * to and read from disk.
 */
#include "efiling/uKrLinkSubmissionForm.h"
#include "db/uSessionUser.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppDialogs.h"
#include "vat/jpk/testing/JpkFakeGateway.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString kWindowCit8 = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Deklaracja xmlns=\"http://crd.gov.pl/wzor/2025/01/17/13470/\">"
    "<Naglowek><KodFormularza kodSystemowy=\"CIT-8 (34)\" wersjaSchemy=\"1-0E\">CIT-8</KodFormularza></Naglowek>"
    "<Podmiot1><NIP>5260250274</NIP></Podmiot1></Deklaracja>\n");
// Both samples carry the NIP of Person. Firm is opened with this one too, but those tests end in
// the window and never send it.
const QString kWindowJpkKr = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\"><Naglowek>"
    "<KodFormularza kodSystemowy=\"JPK_KR_PD (1)\" wersjaSchemy=\"1-0\">JPK_KR_PD</KodFormularza></Naglowek>"
    "<Podmiot1><NIP>5260250274</NIP></Podmiot1></JPK>\n");

// The order of the members matters: Companies takes the connection of Db and Submission takes the
// address of Companies, so each must be built after the one it uses and destroyed before it.
struct TSendWindowContext {
    TTestDatabase Db;
    TSignedInAdmin Admin;
    TCompanyRepository Companies{&Db.Connection()};
    TCompany Person;  // first name, last name and birth date
    TCompany Firm;    // NIP only
    TKrGatewaySubmission Submission{&Companies};

    // Both companies are saved here because a request carries just a company Id. The names, birth
    // date and NIP that the window fills in must be in the database before it opens.
    TSendWindowContext()
    {
        InitCompany(Person, TCompanyKind::ckBusiness);
        Person.ShortName = QStringLiteral("Kowalski");
        Person.Name = QStringLiteral("Jan Kowalski");
        Person.Nip = QStringLiteral("5260250274");
        Person.FirstName = QStringLiteral("Jan");
        Person.LastName = QStringLiteral("Kowalski");
        Person.BirthDate = EncodeDate(1980, 5, 17);
        {
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            Companies.Save(Person);
        }
        InitCompany(Firm, TCompanyKind::ckBusiness);
        Firm.ShortName = QStringLiteral("Alfa");
        Firm.Name = QStringLiteral("Alfa sp. z o.o.");
        Firm.Nip = QStringLiteral("7740001454");
        {
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            Companies.Save(Firm);
        }
    }
    // The structure is compared exactly, so any name other than "CIT-8" gets the JPK title, file
    // name and XML. The closing false marks the document as an original and not a correction.
    TKrSubmissionRequest Request(const TCompany& ACompany, const QString& AStructure) const
    {
        TKrSubmissionRequest r;
        const bool cit = AStructure == QStringLiteral("CIT-8");
        InitKrSubmissionRequest(r, ACompany.Id, AStructure, cit ? QStringLiteral("CIT-8 za 2025 r.") : QStringLiteral("JPK_KR_PD za 2025 r."),
                                cit ? QStringLiteral("CIT-8_2025.xml") : QStringLiteral("JPK_KR_PD_2025.xml"), cit ? kWindowCit8 : kWindowJpkKr, false);
        return r;
    }
};

// The window keeps a plain pointer to the Submission inside the context. The context is passed
// along with the window so that it lives as long as the sample does.
TAppWindowSample SendWindowSample()
{
    auto context = std::make_shared<TSendWindowContext>();
    auto form = std::make_unique<TfrmKrSubmissionSend>(nullptr, &context->Submission, context->Request(context->Person, QStringLiteral("JPK_KR_PD")));
    return AppWindowSample(std::move(form), context);
}

// Open() gives a form lambdas that point back into this fixture. A test steers the form by setting
// Loaded and SaveAnswer, and afterwards reads SavedName, Saved and CertificateReads.
class KrLinkSubmissionFormTest : public ::testing::Test {
protected:
    // Each test has its own temporary directory, so the variable is set anew here and removed
    // afterwards; otherwise it would go on naming a directory that is gone.
    void SetUp() override { qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }
    std::unique_ptr<TfrmKrSubmissionSend> Open(const TCompany& ACompany, const QString& AStructure)
    {
        auto form = std::make_unique<TfrmKrSubmissionSend>(nullptr, &C.Submission, C.Request(ACompany, AStructure));
        // An empty list stands for a computer without certificates. The counter shows when the
        // window asks for them, which has to be after this assignment.
        form->CertificatesFunc = [this] {
            ++CertificateReads;
            return TKsefCertificateInfos();
        };
        form->FileSaver = [this](const QString& AName, const QString& AText) {
            SavedName = AName;
            Saved = AText;
            return SaveAnswer;
        };
        // Loaded is read at the moment of the call, so a test can put another file in place
        // between two LoadSigned() calls on the same form.
        form->FileLoader = [this] { return Loaded; };
        return form;
    }
    QStringList MethodCaptions(const TfrmKrSubmissionSend& AForm) const
    {
        QStringList l;
        for (int i = 0; i < AForm.MethodCombo()->count(); ++i)
            l << AForm.MethodCombo()->itemText(i);
        return l;
    }

    TTempDir Temp;
    TSendWindowContext C;
    TJpkFakeGateway Jpk;
    int CertificateReads = 0;
    QString SavedName, Saved, Loaded;
    bool SaveAnswer = true;
};

} // namespace

// The sample is handed over as a function, so the window and its database are built when it is
// called and not when it is registered.
ARDENO_APP_WINDOW(KrSubmissionSend, [] { return SendWindowSample(); });

// Three windows cover the choice of method. CIT-8 starts with the qualified signature, JPK for a
// company with personal data starts with the authorisation data, and JPK for a firm without them
// starts with the qualified signature again.
TEST_F(KrLinkSubmissionFormTest, MethodsAndTheirPreselectionFollowTheStructureAndTheCompany)
{
    auto cit = Open(C.Person, QStringLiteral("CIT-8"));
    EXPECT_EQ(cit->TitleText(), QStringLiteral("Wysyłka dokumentu"));
    EXPECT_EQ(cit->SubtitleText(), QStringLiteral("CIT-8 - e-Deklaracje"));
    EXPECT_EQ(MethodCaptions(*cit), (QStringList{QStringLiteral("podpis kwalifikowany"), QStringLiteral("podpisany poza programem")}));
    EXPECT_EQ(cit->GatewayCombo()->itemText(0), QStringLiteral("produkcyjna (e-Deklaracje)"));
    EXPECT_EQ(cit->Method(), ksmQualified); // even for a natural person
    // The window has not been shown yet, so isVisible() would be false for all its children;
    // isHidden() tells which groups were hidden on purpose.
    EXPECT_FALSE(cit->CertificateGroup()->isHidden());
    EXPECT_TRUE(cit->AuthGroup()->isHidden());
    EXPECT_EQ(cit->HintLabel()->text(), TKrGatewaySubmission::MethodHint(QStringLiteral("CIT-8"), ksmQualified));
    // The qualified signature is already selected here, yet nothing has been read. The reading
    // waits for show(), which leaves time to set CertificatesFunc after construction.
    EXPECT_EQ(CertificateReads, 0);
    cit->show();
    EXPECT_EQ(CertificateReads, 1);
    // Leaving the qualified signature and coming back to it, at index 0 for CIT-8, would expose a
    // second read.
    cit->SelectMethod(ksmSignedOutside);
    cit->MethodCombo()->setCurrentIndex(0);
    EXPECT_EQ(CertificateReads, 1); // read once per window
    // No certificate on this computer.
    EXPECT_FALSE(cit->Apply());
    EXPECT_EQ(cit->StatusText(), SigningCertificatesHint(0));

    auto person = Open(C.Person, QStringLiteral("JPK_KR_PD"));
    EXPECT_EQ(MethodCaptions(*person).size(), 3);
    EXPECT_EQ(person->Method(), ksmAuthData);
    EXPECT_FALSE(person->AuthGroup()->isHidden());
    EXPECT_TRUE(person->OutsideGroup()->isHidden());
    EXPECT_EQ(person->NipEdit()->text(), QStringLiteral("5260250274"));
    EXPECT_FALSE(person->NipEdit()->isEnabled());
    EXPECT_EQ(person->BirthDateEdit()->Date(), QDate(1980, 5, 17));
    // The income asked for is that of two years before the current one, so in 2026 the caption
    // says 2024. The year is taken from the clock to keep the test from ageing.
    const QString year = QString::number(QDate::currentDate().year() - 2);
    bool captioned = false;
    for (const QLabel* l : person->findChildren<QLabel*>())
        captioned = captioned || l->text() == QStringLiteral("Przychód z zeznania za %1 r.:").arg(year);
    EXPECT_TRUE(captioned);

    auto firm = Open(C.Firm, QStringLiteral("JPK_KR_PD"));
    EXPECT_EQ(firm->Method(), ksmQualified);
    // Firm has no first name to fill in, and the first name is checked first, so its message
    // appears although the other personal data are missing too.
    firm->SelectMethod(ksmAuthData);
    EXPECT_FALSE(firm->Apply());
    EXPECT_EQ(firm->StatusText(), QStringLiteral("Dane autoryzujące: podaj pierwsze imię (najwyżej 30 znaków)."));
}

// One window goes through the steps in the wrong order and then in the right one. The loaded text
// is kept by the form and the prepared package by the service, and both have to match before
// Apply() agrees.
TEST_F(KrLinkSubmissionFormTest, OutsideSignedJpkMetadataNeedASaveInThisWindow)
{
    auto form = Open(C.Person, QStringLiteral("JPK_KR_PD"));
    ASSERT_TRUE(form->SelectMethod(ksmSignedOutside));
    EXPECT_FALSE(form->OutsideGroup()->isHidden());

    // A file without a signature keeps the one loaded before.
    Loaded = QStringLiteral("<InitUpload xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>");
    // Loading looks for a sign of a signature and does not verify one: an empty InitUpload that
    // merely declares the signature namespace is taken. Whether it belongs to this upload is
    // decided later.
    ASSERT_TRUE(form->LoadSigned());
    const QString first = form->SignedInfoLabel()->text();
    EXPECT_EQ(first, QStringLiteral("Wczytano dokument podpisany (%1 znaków).").arg(Loaded.size()));
    Loaded = QStringLiteral("<InitUpload/>");
    EXPECT_FALSE(form->LoadSigned());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wczytany plik nie zawiera podpisu elektronicznego (XAdES)."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->SignedInfoLabel()->text(), first);
    // Loaded without saving first.
    EXPECT_FALSE(form->Apply());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Metadane do podpisu zapisano dla innej bramki albo w innej sesji - zapisz je ponownie."));

    // A cancelled save changes nothing and shows nothing.
    form->SetStatus(QString());
    // The status was cleared just before, so an empty text after the cancelled save proves that
    // the save itself reported nothing and not that an old error was left standing.
    SaveAnswer = false;
    EXPECT_FALSE(form->SaveToSign());
    EXPECT_EQ(form->StatusText(), QString());
    EXPECT_EQ(form->SignedInfoLabel()->text(), first);

    SaveAnswer = true;
    ASSERT_TRUE(form->SaveToSign()) << form->StatusText().toStdString();
    EXPECT_EQ(SavedName, QStringLiteral("InitUpload_JPK_KR_PD_2025.xml"));
    EXPECT_EQ(form->SignedInfoLabel()->text(), QStringLiteral("Zapisano dokument do podpisu - podpisz go i wczytaj plik podpisany."));
    // The save emptied the file loaded before.
    EXPECT_FALSE(form->Apply());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisz dokument do podpisu, podpisz go i wczytaj plik podpisany."));

    // The package has to be fetched after the save, since that is what creates it. Finding its
    // encrypted key in the saved text shows that the user was given the metadata of this very
    // package.
    const TJpkPackage package = C.Submission.PendingPackage(form->Request(), kgwProduction);
    ASSERT_TRUE(Saved.contains(package.EncryptedKey));
    Loaded = SignJpkInitUpload(package, TJpkTestSigner::Create(true), EncodeDate(2026, 7, 1));
    ASSERT_TRUE(form->LoadSigned());
    // A click and not Apply(), so that the wiring of the button is tested as well.
    form->SendButton()->click();
    ASSERT_EQ(form->result(), mrOk) << form->StatusText().toStdString();
    EXPECT_EQ(form->Options().Method, ksmSignedOutside);
    EXPECT_EQ(form->Options().SignedDocument, Loaded);
    // Closing the window sends nothing. The sending must go through the same Submission object,
    // because the package with the file's key is kept there.
    const TKrSubmissionResult r = C.Submission.SendWith(form->Request(), form->Options());
    EXPECT_EQ(r.State, kssSent) << r.Message.toStdString();
    EXPECT_TRUE(Jpk.Upload().Error.isEmpty()) << Jpk.Upload().Error.toStdString();
}

TEST_F(KrLinkSubmissionFormTest, SendOpensTheWindowThroughTheProgramsSlot)
{
    RegisterKrSubmissionWindow();
    const TKrSubmissionRequest request = C.Request(C.Person, QStringLiteral("CIT-8"));
    QString seen;
    // Send() does not return until the modal window closes, so the script has to be queued before
    // the call. The timer fires inside the window's own event loop, when activeModalWidget() can
    // find it.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmKrSubmissionSend*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        seen = form->SubtitleText();
        // The loader is replaced before LoadSigned() runs, so no file dialog opens and waits for a
        // user.
        form->FileLoader = [] { return QStringLiteral("<x xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>"); };
        form->SelectMethod(ksmSignedOutside);
        form->LoadSigned(); // a CIT-8 return needs no save in the window
        form->SendButton()->click();
    });
    const TKrSubmissionResult r = C.Submission.Send(request);
    EXPECT_EQ(seen, QStringLiteral("CIT-8 - e-Deklaracje"));
    // The window's options reached the service, which found the file is not this return.
    EXPECT_EQ(r.Method, ksmSignedOutside);
    EXPECT_EQ(r.Message, QStringLiteral("Wczytany plik podpisany nie dotyczy wysyłanego dokumentu (inny NIP albo wzór) - podpisz zapisany dokument."));

    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TfrmKrSubmissionSend*>(QApplication::activeModalWidget()))
            form->reject();
    });
    EXPECT_EQ(C.Submission.Send(request).State, kssCancelled);
    // The window slot belongs to the whole program and outlives this test, so it is emptied at the
    // end; the last check uses that empty state.
    UnregisterKrSubmissionWindow();
    EXPECT_EQ(C.Submission.Send(request).Message, QStringLiteral("Program nie ma okna wysyłki - wysyłka niedostępna."));
}

// Firm is used because its name and birth date fields start empty, so whatever ends up in the
// options was typed here.
TEST_F(KrLinkSubmissionFormTest, KeyboardFillsTheAuthorisationDataAndReachesSend)
{
    auto form = Open(C.Firm, QStringLiteral("JPK_KR_PD"));
    form->show();
    // Key presses are sent to the focused widget, and a widget gets the focus only in an active
    // window.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->MethodCombo()->setFocus();
    QTest::keyClick(form->MethodCombo(), Qt::Key_Up); // from the qualified signature to the authorisation data
    ASSERT_EQ(form->Method(), ksmAuthData);
    // Moves on with at most six Tabs until the expected field has the focus, then types. A
    // compound editor may pass the focus to a child widget, so a focused descendant counts as the
    // field itself.
    auto typeInto = [&](QWidget* AExpected, const QString& AText) {
        for (int i = 0; i < 6 && QApplication::focusWidget() != AExpected && !AExpected->isAncestorOf(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget() == AExpected || AExpected->isAncestorOf(QApplication::focusWidget()))
            << ControlName(QApplication::focusWidget()).toStdString();
        QTest::keyClicks(QApplication::focusWidget(), AText);
    };
    typeInto(form->FirstNameEdit(), QStringLiteral("Anna"));
    typeInto(form->LastNameEdit(), QStringLiteral("Nowak"));
    typeInto(form->BirthDateEdit(), QStringLiteral("17.05.1980"));
    typeInto(form->AmountEdit(), QStringLiteral("1000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the default button
    ASSERT_EQ(form->result(), mrOk) << form->StatusText().toStdString();
    const TJpkAuthData a = form->Options().AuthData;
    // The NIP was not typed. It comes from the saved company, not from the XML, which names
    // 5260250274.
    EXPECT_EQ(a.Nip, QStringLiteral("7740001454"));
    EXPECT_EQ(a.FirstName, QStringLiteral("Anna"));
    EXPECT_EQ(a.LastName, QStringLiteral("Nowak"));
    EXPECT_EQ(a.BirthDate, EncodeDate(1980, 5, 17));
    EXPECT_EQ(a.Amount, Currency::FromString(QStringLiteral("1000")));
}

TEST(KrLinkSubmissionFiles, SavedPrivateWithoutAByteOrderMarkAndReadUpTo20MB)
{
    TTempDir temp;
    const QString path = temp.FilePath(QStringLiteral("CIT-8.xml"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old text has 36 bytes and the new document 28 in UTF-8, so a write that failed to
    // truncate would leave 8 old bytes behind the closing tag.
    old.write("an older, longer content of the file");
    old.close();
    ASSERT_TRUE(TfrmKrSubmissionSend::WriteDocument(path, QStringLiteral("<Zeznanie>żółw</Zeznanie>")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QStringLiteral("<Zeznanie>żółw</Zeznanie>").toUtf8());
    // Masks out the owner's bits and expects nothing to remain. The file existed before the write,
    // so its permissions have to be narrow even when it is not newly created.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    EXPECT_EQ(TfrmKrSubmissionSend::ReadSignedDocument(path), QStringLiteral("<Zeznanie>żółw</Zeznanie>"));

    const QString big = temp.FilePath(QStringLiteral("big.xml"));
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused; resize() reaches it
    // without writing the content.
    b.resize(KrSignedFileMaxBytes + 1);
    b.close();
    try {
        TfrmKrSubmissionSend::ReadSignedDocument(big);
        ADD_FAILURE() << "a file over 20 MB was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), KrSignedFileTooLargeMessage());
    }
    const QString fifo = temp.FilePath(QStringLiteral("kolejka.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Neither of these has a size that could be checked: /dev/zero never ends, and opening a FIFO
    // for reading normally waits for a writer. A missing check would show up here as a test that
    // hangs.
    for (const QString& notAFile : {QStringLiteral("/dev/zero"), fifo}) {
        try {
            TfrmKrSubmissionSend::ReadSignedDocument(notAFile);
            ADD_FAILURE() << "a device was read: " << notAFile.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Nie odczytano pliku %1: to nie jest zwykły plik").arg(notAFile));
        }
    }
}
