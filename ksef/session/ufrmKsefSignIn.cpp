/*
 * Drives a modal dialog in which the user signs a KSeF sign-in request. It serves two purposes:
 * opening a session for a company that signs outside the program, or getting a signature for one
 * certificate request, where a certificate from the program's list may be picked instead.
 * Initialize or InitializeDocument must set the service, mode and authenticator before the steps
 * respond. PrepareDocument then fetches a request and saves it, and CompleteSignIn reads the
 * signed file back. Network work goes through Run, which keeps it off the form and brings its
 * result back to the main thread. SignedInDone ends each successful path.
 */
#include "ksef/session/ufrmKsefSignIn.h"

#include "db/uAppDateText.h"
#include "db/windows/uAppFolderPick.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/rtl/Stream.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/uAppDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>

namespace {

const QString kSignInTitle = QStringLiteral("Połączenie z KSeF");
const QString kSignInBusy = QStringLiteral("Trwa komunikacja z KSeF - poczekaj na wynik.");

QString SignInStepOne() { return QStringLiteral("1. Zapisz dokument do podpisania (ważny 10 minut)."); }

QString SignInStepTwo()
{
    return QStringLiteral("2. Podpisz plik poza programem podpisem XAdES otaczanym: podpisem zaufanym (Profil Zaufany na stronie ") +
           QLatin1String(KsefTrustedProfileHost) + QStringLiteral(") albo w aplikacji podpisu lub pieczęci kwalifikowanej.");
}

// An empty result means the user cancelled, and PrepareDocument then stops before it contacts
// KSeF.
QString SignInDefaultSave(const QString& AProposedName)
{
    QFileDialog dialog(nullptr, QStringLiteral("Dokument uwierzytelnienia KSeF do podpisania"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(PickNameFilters(QStringLiteral("Plik XML (*.xml)|*.xml")));
    // Added by the dialog when the typed name has no extension.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(AProposedName);
    // The overwrite prompt is the dialog's own (on unless DontConfirmOverwrite is set).
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString SignInDefaultOpen(const QString& AProposedName)
{
    // PickFile shows an open dialog that accepts only existing files.
    return PickFile(QStringLiteral("Podpisany dokument uwierzytelnienia KSeF"), AProposedName,
                    QStringLiteral("Podpisany dokument (*.xml;*.xades)|*.xml;*.xades|Wszystkie pliki (*.*)|*.*"));
}

} // namespace

// Proposed both when saving and when opening, so the two steps meet on one name: NIP 1234567890
// gives KSeF_uwierzytelnienie_1234567890.xml. The NIP goes in exactly as the company record holds
// it.
QString KsefSignInFileName(const QString& ANip) { return Format(QStringLiteral("KSeF_uwierzytelnienie_%s.xml"), ANip); }

TfrmKsefSignIn::TfrmKsefSignIn(QWidget* AOwner) : TAppCodeForm(AOwner, kSignInTitle)
{
    resize(720, 400);
    // Both pickers are replaceable functions. An empty function is treated like a cancelled
    // dialog, because the step then has no file name.
    SaveFile = SignInDefaultSave;
    OpenFile = SignInDefaultOpen;

    FDescription = AddLabel(Body(), QString(), true);
    FDescription->setWordWrap(true);

    FStoreGroup = AddGroup(Body(), QStringLiteral("Certyfikat z magazynu certyfikatów programu"));
    TLayoutGroup* storeRow = AddPanel(FStoreGroup, TLayoutDirection::Horizontal);
    FCertificate = AddCombo(storeRow, QStringLiteral("Certyfikat:"), QStringList());
    // The index -1 stands for the row currently chosen in the combo box.
    FStoreButton = AddButton(storeRow, QStringLiteral("Podpisz certyfikatem"), TAppIcon::aiOk, [this] { SelectStoreCertificate(-1); });
    FStoreInfo = AddLabel(FStoreGroup,
                          QStringLiteral("Certyfikat kwalifikowany, pieczęć albo certyfikat KSeF (także na karcie - program zapyta o PIN)."),
                          true);
    FStoreInfo->setWordWrap(true);
    // Stays hidden for a plain sign-in; InitializeDocument shows it.
    FStoreGroup->setVisible(false);

    FExternalGroup = AddGroup(Body(), QStringLiteral("Podpis dokumentu uwierzytelnienia"));
    FSteps = AddLabel(FExternalGroup,
                      SignInStepOne() + QLatin1Char('\n') + SignInStepTwo() + QLatin1Char('\n') +
                          QStringLiteral("3. Wczytaj podpisany plik - program połączy się z KSeF. Sesja wystarcza na kolejne wysyłki i "
                                         "pobierania do 7 dni, także po ponownym uruchomieniu programu."),
                      true);
    FSteps->setWordWrap(true);
    TLayoutGroup* buttons = AddPanel(FExternalGroup, TLayoutDirection::Horizontal);
    FPrepareButton = AddButton(buttons, QStringLiteral("Zapisz dokument do podpisania..."), TAppIcon::aiDownload, [this] { PrepareDocument(); });
    FCompleteButton =
        AddButton(buttons, QStringLiteral("Wczytaj podpisany dokument i połącz..."), TAppIcon::aiVerify, [this] { CompleteSignIn(); });
    FStepInfo = AddLabel(FExternalGroup, QString(), true);
    FStepInfo->setWordWrap(true);

    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    UpdateControls();
}

// The guard is shared with the closures of a running step, so the flag outlives the form. The form
// is destroyed on the main thread and the flag is read there too, so a plain check needs no lock.
TfrmKsefSignIn::~TfrmKsefSignIn()
{
    // A step still running delivers its result to nobody.
    FGuard->Alive = false;
}

// The answer comes from SignedIn() and not from the exec() result, so closing the window in any
// other way counts as not signed in.
bool TfrmKsefSignIn::Execute(TKsefService* AService, int ACompanyId)
{
    auto form = std::make_unique<TfrmKsefSignIn>();
    form->Initialize(AService, ACompanyId);
    form->exec();
    return form->SignedIn();
}

// On success the caller gets either the signed XML or a certificate thumbprint, depending on the
// path the user took; the first one to finish makes the form inactive, so both cannot happen. On
// false the two output parameters are left untouched.
bool TfrmKsefSignIn::ExecuteDocument(TKsefService* AService, const TKsefConnectionInfo& AInfo, const TKsefCertificateInfos& ACertificates,
                                     QString& ASignedXml, QString& AThumbprint)
{
    auto form = std::make_unique<TfrmKsefSignIn>();
    form->InitializeDocument(AService, AInfo, ACertificates);
    form->exec();
    if (form->SignedIn()) {
        ASignedXml = form->SignedXml();
        AThumbprint = form->CertificateThumbprint();
    }
    return form->SignedIn();
}

void TfrmKsefSignIn::Initialize(TKsefService* AService, int ACompanyId)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Połączenie z KSeF wymaga usługi KSeF."));
    // Settings are checked before FService is assigned, so a form whose initialization threw stays
    // inactive.
    FInfo = AService->GetConnectionInfo(ACompanyId);
    if (FInfo.Credentials.Method != TKsefAuthMethod::kamExternalSignature)
        throw EKsefSettingsError(QStringLiteral("Ta firma łączy się z KSeF bez podpisu poza programem."));
    FService = AService;
    FMode = TKsefSignInMode::ksmSignIn;
    // The service owns the authenticator and the form keeps only a pointer. The service must
    // therefore outlive the form and also a background step that is still running after the form
    // has gone.
    FAuthenticator = &AService->Authenticator(FInfo.Environment);
    SetTitle(kSignInTitle, KsefEnvironmentName(FInfo.Environment));
    FDescription->setText(Format(QStringLiteral("%s (NIP %s) łączy się z KSeF podpisem poza programem. Sesji KSeF nie ma albo wygasła - "
                                                "podpisz dokument uwierzytelnienia, aby wysłać lub pobrać faktury."),
                                 FInfo.Company.ShortName, FInfo.Company.Nip));
    FStoreGroup->setVisible(false);
    UpdateControls();
}

// Takes the connection data from the caller instead of reading it from the service, and accepts a
// company with any sign-in method, since the signature here is used once.
void TfrmKsefSignIn::InitializeDocument(TKsefService* AService, const TKsefConnectionInfo& AInfo, const TKsefCertificateInfos& ACertificates)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Podpis dokumentu uwierzytelnienia wymaga usługi KSeF."));
    FInfo = AInfo;
    // Changes only the form's copy. PrepareDocument passes this subject type on, so the request
    // identifies the signer by the certificate whatever the company's settings say.
    FInfo.Credentials.SubjectType = TKsefSubjectIdentifierType::ksiCertificateSubject;
    FService = AService;
    FMode = TKsefSignInMode::ksmDocument;
    FAuthenticator = &AService->Authenticator(FInfo.Environment);
    SetTitle(QStringLiteral("Podpis wniosku o certyfikat KSeF"), KsefEnvironmentName(FInfo.Environment));
    FDescription->setText(Format(QStringLiteral("KSeF przyjmuje wniosek o certyfikat KSeF tylko po logowaniu podpisem - token KSeF tego nie "
                                                "umożliwia. Podpisz jednorazowo dokument uwierzytelnienia firmy %s (NIP %s): certyfikatem z "
                                                "magazynu certyfikatów programu albo poza programem (Profil Zaufany, podpis lub pieczęć kwalifikowana). "
                                                "Metoda logowania firmy się nie zmienia."),
                                 FInfo.Company.ShortName, FInfo.Company.Nip));
    FCertificates.clear();
    // Entries without certificate bytes are dropped before the combo box is filled, and the combo
    // box is filled from the filtered list. Row numbers therefore match FCertificates: of three
    // certificates with the second one empty, row 1 is the third. SelectStoreCertificate relies on
    // this match.
    for (const TKsefCertificateInfo& c : ACertificates)
        if (!c.Der.isEmpty())
            FCertificates.append(c);
    FCertificate->clear();
    for (const TKsefCertificateInfo& c : FCertificates)
        FCertificate->addItem(Format(QStringLiteral("%s (wystawca: %s, ważny do %s)"), c.DisplayName, c.IssuerDisplayName,
                                     DateToText(KsefUtcToLocal(c.NotAfter))));
    if (!FCertificates.isEmpty())
        FCertificate->setCurrentIndex(LastCertificateIndex(FCertificates, 0));
    else
        FStoreInfo->setText(QStringLiteral("Na tym komputerze nie ma ważnego certyfikatu kwalifikowanego ani certyfikatu KSeF - podpisz "
                                           "dokument poza programem."));
    FStoreGroup->setVisible(true);
    // Only a direct child is looked up, so a group box nested deeper is never renamed; if there is
    // none, the old title stays.
    if (auto* box = FExternalGroup->findChild<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        box->setTitle(QStringLiteral("Podpis poza programem - Profil Zaufany (") + QLatin1String(KsefTrustedProfileHost) +
                      QStringLiteral("), podpis albo pieczęć kwalifikowana"));
    // Only the third step differs from the sign-in text, because this mode opens no session.
    FSteps->setText(SignInStepOne() + QLatin1Char('\n') + SignInStepTwo() + QLatin1Char('\n') +
                    QStringLiteral("3. Wczytaj podpisany plik - program użyje go jednorazowo do wniosku o certyfikat KSeF."));
    FCompleteButton->setText(QStringLiteral("Wczytaj podpisany dokument..."));
    UpdateControls();
}

// Gate for every step: an initialized form, no step running, and no result yet. Once signed in,
// the form accepts nothing more.
bool TfrmKsefSignIn::Active() const { return FService && !FBusy && !FSignedIn; }

void TfrmKsefSignIn::UpdateControls()
{
    const bool active = Active();
    FPrepareButton->setEnabled(active);
    // The button also waits for a document saved in this dialog, while CompleteSignIn itself
    // checks only Active().
    FCompleteButton->setEnabled(active && FPrepared);
    const bool store = active && FMode == TKsefSignInMode::ksmDocument && !FCertificates.isEmpty();
    FCertificate->setEnabled(store);
    FStoreButton->setEnabled(store);
}

// Runs AWork, then ADone with either a result or an error text; after a caught exception the
// result is null. In the background AWork runs on a worker thread, so it must not touch the form
// or its widgets and should capture what it needs by value. ADone runs on the main thread in both
// modes and may use the form.
void TfrmKsefSignIn::Run(const TWork& AWork, const TDone& ADone)
{
    // Here ADone has finished before Run returns, so callers can report the real outcome straight
    // away.
    if (!FRunInBackground) {
        TKsefSignInResultPtr result;
        QString error;
        try {
            result = AWork();
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        ADone(result, error);
        UpdateControls();
        return;
    }
    // Set before the thread starts, so a second click cannot begin another step in between.
    FBusy = true;
    UpdateControls();
    std::shared_ptr<TGuard> guard = FGuard;
    // The result is posted to the application object because the form may be destroyed before the
    // work ends. That object lives on the main thread, so the closure runs there.
    QObject* mainObject = QCoreApplication::instance();
    QThread* thread = QThread::create([this, guard, mainObject, AWork, ADone] {
        TKsefSignInResultPtr result;
        QString error;
        try {
            result = AWork();
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            mainObject,
            [this, guard, ADone, result, error] {
                // Must come before any use of the captured form pointer, which may be dangling by
                // now.
                if (!guard->Alive)
                    return;
                // Cleared before ADone, because ADone may close the form through SignedInDone, and
                // RefuseCloseWhileBusy would still answer true at that moment.
                FBusy = false;
                ADone(result, error);
                UpdateControls();
            },
            Qt::QueuedConnection);
    });
    // Nobody waits for the thread, so it deletes itself when it finishes.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// In the foreground true means the document was saved. In the background it means only that the
// step was started; the outcome then shows in the status text and in FPrepared.
bool TfrmKsefSignIn::PrepareDocument(const QString& AFileName)
{
    if (!Active())
        return false;
    QString fileName = AFileName;
    if (fileName.isEmpty()) {
        fileName = SaveFile ? SaveFile(KsefSignInFileName(FInfo.Company.Nip)) : QString();
        if (fileName.isEmpty())
            return false;
    }
    SetStatus(QStringLiteral("Pobieranie wyzwania KSeF..."));
    // Copied to locals so that the work closure does not reach through the form from the worker
    // thread.
    TKsefAuthenticator* authenticator = FAuthenticator;
    const TKsefContextIdentifier context = FInfo.ContextIdentifier();
    const TKsefSubjectIdentifierType subject = FInfo.Credentials.SubjectType;
    // Shared: in the background the done step runs after this function returned.
    auto saved = std::make_shared<bool>(false);
    Run(
        [authenticator, context, subject] {
            auto text = std::make_shared<TKsefSignInText>();
            TKsefChallenge challenge;
            // The challenge is dropped afterwards: the later sign-in needs only the signed text.
            text->Text = authenticator->PrepareExternalSignature(context, subject, challenge);
            return TKsefSignInResultPtr(text);
        },
        [this, fileName, saved](const TKsefSignInResultPtr& AResult, const QString& AError) {
            if (!AError.isEmpty()) {
                SetStatus(AError, true);
                return;
            }
            const auto* text = dynamic_cast<const TKsefSignInText*>(AResult.get());
            try {
                // Written private to the user, UTF-8 without a byte-order mark.
                const QByteArray bytes = text ? text->Text.toUtf8() : QByteArray();
                // The file is created only once the request has arrived, so a failed download
                // leaves an existing file of that name untouched. It is closed at the end of this
                // block, before success is reported.
                TFileStream file(fileName, TFileStream::TMode::fmCreate);
                file.WriteBuffer(bytes.constData(), bytes.size());
            } catch (const Exception& e) {
                SetStatus(QStringLiteral("Nie udało się zapisać dokumentu: ") + e.Message(), true);
                return;
            }
            // Set only after the write succeeded. Run refreshes the controls after this step,
            // which is what enables the load button.
            FPrepared = true;
            *saved = true;
            // Now() counts in days, so ten minutes are 10 / 1440 of a day: a document saved at
            // 14:55 shows 15:05. The 10.0 matters, since integer division would give 0.
            FStepInfo->setText(Format(QStringLiteral("Zapisano dokument: %s. Podpisz go i wczytaj podpisany plik do godziny %s."), fileName,
                                      FormatDateTime(QStringLiteral("hh:nn"), Now() + 10.0 / (24 * 60))));
            SetStatus(QStringLiteral("Dokument do podpisania zapisany."));
        });
    return FRunInBackground || *saved;
}

// Checks the size before reading and caps the read as well. The limit is 1048576 bytes, and a file
// of exactly that size passes the first check. A path that is not a regular file skips that check
// and is left to the reader to report.
QString TfrmKsefSignIn::ReadSignedFile(const QString& AFileName) const
{
    const qint64 cap = TKsefService::MaxSignedXmlBytes;
    const QString tooLarge = QStringLiteral("Plik %s jest za duży (%s) - to nie jest podpisany dokument uwierzytelnienia KSeF.");
    const QFileInfo info(AFileName);
    if (info.isFile() && info.size() > cap)
        throw EKsefSettingsError(Format(tooLarge, AFileName, QStringLiteral("więcej niż ") + OutsideFileSizeText(cap)));
    QByteArray bytes;
    // The too-large case is recognised by the opening words of the reader's reason. If that
    // wording changes, the reader's own error passes through instead of this one.
    try {
        bytes = ReadOutsideFile(AFileName, cap);
    } catch (const EOutsideFileError& e) {
        // A file that grew past the cap while read gets the same refusal.
        if (e.Reason().startsWith(QStringLiteral("plik ma więcej niż")))
            throw EKsefSettingsError(Format(tooLarge, AFileName, QStringLiteral("więcej niż ") + OutsideFileSizeText(cap)));
        throw;
    }
    return QString::fromUtf8(bytes);
}

// Checks the file locally first, so a wrong pick costs no exchange with KSeF and leaves the dialog
// open for another try. Document mode ends there and hands the text to the caller; sign-in mode
// trades it for tokens. As in PrepareDocument, true from a background run means only that the step
// was started.
bool TfrmKsefSignIn::CompleteSignIn(const QString& AFileName)
{
    if (!Active())
        return false;
    QString fileName = AFileName;
    if (fileName.isEmpty()) {
        fileName = OpenFile ? OpenFile(KsefSignInFileName(FInfo.Company.Nip)) : QString();
        if (fileName.isEmpty())
            return false;
    }
    QString text;
    try {
        text = ReadSignedFile(fileName);
        // A plain word search to catch a file picked before signing. It does not verify the
        // signature.
        if (!text.contains(QStringLiteral("Signature")))
            throw EKsefSettingsError(QStringLiteral("Plik nie jest podpisany - podpisz dokument poza programem i wczytaj podpisany plik."));
        // Stops a document signed for another company from opening a session under this one.
        TKsefService::RequireSignedForCompany(FInfo, text);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    if (FMode == TKsefSignInMode::ksmDocument) {
        FSignedXml = text;
        SignedInDone(QStringLiteral("Wczytano podpisany dokument."), QStringLiteral("Wczytano podpisany dokument uwierzytelnienia."));
        return true;
    }
    SetStatus(QStringLiteral("Łączenie z KSeF (sprawdzenie podpisu może potrwać do 5 minut)..."));
    TKsefAuthenticator* authenticator = FAuthenticator;
    Run(
        [authenticator, text] {
            auto tokens = std::make_shared<TKsefSignInTokens>();
            tokens->Tokens = authenticator->AuthenticateWithSignedXml(text);
            return TKsefSignInResultPtr(tokens);
        },
        [this](const TKsefSignInResultPtr& AResult, const QString& AError) {
            if (!AError.isEmpty()) {
                SetStatus(AError + QStringLiteral(" Jeśli minęło 10 minut, zapisz nowy dokument i podpisz go ponownie."), true);
                return;
            }
            const auto* tokens = dynamic_cast<const TKsefSignInTokens*>(AResult.get());
            try {
                // Runs on the main thread after the exchange. If it throws, FSignedIn stays false
                // and the dialog stays open with the message.
                FService->RememberSession(FInfo, tokens ? tokens->Tokens : TKsefTokens());
            } catch (const Exception& e) {
                SetStatus(e.Message(), true);
                return;
            }
            SignedInDone(QStringLiteral("Połączono z KSeF."),
                         QStringLiteral("Połączono z KSeF - sesja ważna do 7 dni, także po ponownym uruchomieniu programu."));
        });
    return FRunInBackground || FSignedIn;
}

void TfrmKsefSignIn::SignedInDone(const QString& AStepInfo, const QString& AStatus)
{
    // Must be set before done(), because Execute and ExecuteDocument read it as soon as exec()
    // returns.
    FSignedIn = true;
    FStepInfo->setText(AStepInfo);
    SetStatus(AStatus);
    UpdateControls();
    // Ends exec() but does not destroy the form, which its creator still holds, so the
    // UpdateControls call that follows ADone in Run still has a live form.
    done(mrOk);
}

// Signs nothing itself: it records the thumbprint of the chosen certificate, which ExecuteDocument
// passes to its caller.
bool TfrmKsefSignIn::SelectStoreCertificate(int AIndex)
{
    if (FMode != TKsefSignInMode::ksmDocument || !Active())
        return false;
    const int index = AIndex < 0 ? FCertificate->currentIndex() : AIndex;
    // An empty combo box reports -1 and is refused here with a hint. With two certificates only 0
    // and 1 pass.
    if (index < 0 || index >= FCertificates.size()) {
        SetStatus(SigningCertificatesHint(static_cast<int>(FCertificates.size())), true);
        return false;
    }
    FThumbprint = FCertificates.at(index).Thumbprint;
    SignedInDone(QString(), Format(QStringLiteral("Wybrano certyfikat: %s."), FCertificate->itemText(index)));
    return true;
}

// True means the close must not go ahead, and the status line tells the user why.
bool TfrmKsefSignIn::RefuseCloseWhileBusy()
{
    if (FBusy)
        SetStatus(kSignInBusy, true);
    return FBusy;
}

QWidget* TfrmKsefSignIn::InitialFocus() { return FPrepareButton->isEnabled() ? FPrepareButton : nullptr; }
