/*
 * Edits a company's KSeF settings: active environment, obligation date, credentials, background
 * transfer and the certificates kept in the program. A smaller window imports a certificate from
 * files. LoadSettings reads the repository into FSettings and redraws the tabs, and most saving
 * actions end by calling it again. FLoading marks changes made by code so that signal handlers do
 * not treat them as the user's. Network work runs on a worker thread with FChecking set, and its
 * result is queued back to the main thread, where the shared FGuard tells whether the window still
 * exists.
 */
#include "ksef/outbox/uKsefSettingsForm.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "db/windows/uAppFolderPick.h"
#include "ksef/session/ufrmKsefSignIn.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <exception>

namespace {

const QString kKssBusy = QStringLiteral("Trwa komunikacja z KSeF - poczekaj na wynik.");
const QString kKssTitle = QStringLiteral("Ustawienia KSeF");
// The public portal where a document is signed with the trusted profile.
const QString kKssTrustedProfilePortal = QStringLiteral("https://") + QLatin1String(KsefTrustedProfileHost) + QStringLiteral("/nforms/signer/upload");

QString KssEnvName(TKsefEnvironment AEnvironment) { return KsefEnvironmentName(AEnvironment); }
QString KssMethodName(TKsefAuthMethod AMethod) { return KsefAuthMethodText(AMethod); }

// The index is the row of the obligation combo, so the cases must keep the order of its items. Row
// 3, the free date, and -1, no selection, both give 0, which callers read as "take the date from
// the field".
TDateTime KssPresetDate(int AIndex)
{
    switch (AIndex) {
    case 0: return KsefObligationDateLarge();
    case 1: return KsefObligationDateGeneral();
    case 2: return KsefObligationDateSmall();
    default: return 0;
    }
}

// Reads the item's text while the combo is filled, so that a caller never sees a half-built list.
void KssFillCombo(QComboBox* ACombo, const QStringList& AItems)
{
    const QSignalBlocker block(ACombo);
    ACombo->clear();
    ACombo->addItems(AItems);
}

// An index outside the list clears the selection instead of picking some other row. With two rows,
// 0 and 1 are kept, while 2 or -1 gives no selection.
void KssSetIndex(QComboBox* ACombo, int AIndex)
{
    ACombo->setCurrentIndex(AIndex >= 0 && AIndex < ACombo->count() ? AIndex : -1);
}

} // namespace

// Runs the work on the thread of the application object and returns when it is finished. A call
// already on that thread, or without an application, runs directly: a blocking queued call to
// one's own thread would wait for itself forever.
void KsefRunOnMainThread(const std::function<void()>& AWork)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        AWork();
        return;
    }
    // An exception must not leave a function run by Qt's event loop, so it is caught there,
    // carried across in this pointer and thrown again on the calling thread. Capturing locals by
    // reference works because the caller is blocked until the lambda has ended.
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                AWork();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

// Can be called from a worker thread, since the dialog is opened through KsefRunOnMainThread and
// the caller waits for it. The result comes from the dialog's own flag, not from the text: an
// empty password confirmed with OK returns true, and a cancelled dialog returns false.
bool KsefAskKeyPassword(const TKsefCertificateInfo& ACertificate, QString& APassword)
{
    bool given = false;
    KsefRunOnMainThread([&] {
        APassword = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Klucz certyfikatu"),
                                          Format(QStringLiteral("Hasło do klucza certyfikatu %s:"), ACertificate.DisplayName), QLineEdit::Password,
                                          QString(), &given);
    });
    if (!given)
        APassword.fill(QLatin1Char('\0'));
    return given;
}

// Lists at most five numbers and counts the remainder. Seven numbers give the first five followed
// by " i 2 innych"; five give no suffix, and an empty list gives an empty text.
QString KsefInvoiceNumbersText(const QStringList& ANumbers)
{
    const QStringList first = ANumbers.mid(0, 5);
    QString text = first.join(QStringLiteral(", "));
    if (ANumbers.size() > 5)
        text += Format(QStringLiteral(" i %d innych"), static_cast<int>(ANumbers.size() - 5));
    return text;
}

// ---------------------------------------------------------------------------------------------------------
// Certificate import window

TfrmKsefCertificateImport::TfrmKsefCertificateImport(QWidget* AOwner, TKsefCertificateManager* AManager, const TCompany& ACompany,
                                                     TKsefEnvironment AEnvironment, const QString& AUser)
    : TAppCodeForm(AOwner, QStringLiteral("Wczytaj certyfikat KSeF z plików"),
                   Format(QStringLiteral("%s (NIP %s) - środowisko %s"), ACompany.ShortName, ACompany.NipText(), KssEnvName(AEnvironment))),
      FManager(AManager), FCompany(ACompany), FEnvironment(AEnvironment), FUser(AUser)
{
    if (!AManager)
        throw EArgumentNilException(QStringLiteral("Wczytanie certyfikatu KSeF wymaga menedżera certyfikatów."));
    // A replaceable test for a PFX container. PickCertificateFile and Import check that it is set
    // before calling it, and take an empty hook as "not a container".
    PfxCheck = IsPfxFile;
    resize(720, 360);
    AddLabel(Body(),
             QStringLiteral("Certyfikat KSeF wygenerowany w Aplikacji Podatnika KSeF: plik certyfikatu (.crt) i plik klucza prywatnego (.key) z "
                            "hasłem podanym przy generowaniu - albo jeden plik .pem z certyfikatem i kluczem, albo kontener .pfx / .p12. "
                            "Program sprawdza wystawcę (KSeF), ważność i NIP firmy, a przeznaczenie (uwierzytelnianie albo tryb offline) "
                            "odczytuje z certyfikatu. Hasła program nie zapisuje; klucz zapisuje w bazie w postaci zaszyfrowanej."),
             true)
        ->setWordWrap(true);
    TLayoutGroup* files = AddGroup(Body(), QStringLiteral("Pliki certyfikatu KSeF"));
    TLayoutGroup* certRow = AddPanel(files, TLayoutDirection::Horizontal);
    FCertificateFile = AddText(certRow, QStringLiteral("Certyfikat:"), 1024);
    FCertificateButton = AddButton(certRow, QStringLiteral("Wybierz..."), TAppIcon::aiFolder, [this] { PickCertificateFile(); });
    TLayoutGroup* keyRow = AddPanel(files, TLayoutDirection::Horizontal);
    FKeyFile = AddText(keyRow, QStringLiteral("Klucz prywatny:"), 1024);
    FKeyButton = AddButton(keyRow, QStringLiteral("Wybierz..."), TAppIcon::aiFolder, [this] { PickKeyFile(); });
    FPassword = AddText(files, QStringLiteral("Hasło do klucza:"), 256, 260);
    FPassword->setEchoMode(QLineEdit::Password);
    FFilesInfo = AddLabel(files,
                          QStringLiteral("Plik .pem z certyfikatem i kluczem - pole klucza może zostać puste. Kontener .pfx / .p12 zawiera "
                                         "klucz - plik klucza nie jest potrzebny. Klucz bez hasła - pole hasła puste."),
                          true);
    FFilesInfo->setWordWrap(true);
    FImportButton = AddFooterButton(QStringLiteral("Wczytaj"), TAppIcon::aiOk, [this] { Import(); });
    FImportButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    // While the path is being typed, the key controls follow the file extension alone.
    // PickCertificateFile and Import ask PfxCheck about the named file.
    connect(FCertificateFile, &QLineEdit::textChanged, this, [this] { CertificateFileChange(); });
}

// AResult is emptied first, so a cancelled window leaves the caller a blank result and not the
// previous one. Failed attempts keep the window open, so exec returns after a successful import or
// a cancel.
bool TfrmKsefCertificateImport::Execute(TKsefCertificateManager* AManager, const TCompany& ACompany, TKsefEnvironment AEnvironment,
                                        const QString& AUser, TKsefCertificateImportResult& AResult)
{
    AResult = TKsefCertificateImportResult();
    TfrmKsefCertificateImport form(nullptr, AManager, ACompany, AEnvironment, AUser);
    form.exec();
    if (form.Imported())
        AResult = form.ImportResult();
    return form.Imported();
}

// Looks at the last suffix without regard to case, so "firma.P12" counts as a container and
// "firma.pfx.crt" does not. The file need not exist.
bool TfrmKsefCertificateImport::IsPfxExtension(const QString& AFileName)
{
    const QString suffix = QFileInfo(AFileName.trimmed()).suffix();
    return suffix.compare(QStringLiteral("pfx"), Qt::CaseInsensitive) == 0 || suffix.compare(QStringLiteral("p12"), Qt::CaseInsensitive) == 0;
}

// A container brings its own key, so the key field and its button are disabled. Text already typed
// there stays, and Import does not read it for a container.
void TfrmKsefCertificateImport::UpdateKeyControls(bool AContainer)
{
    FKeyFile->setEnabled(!AContainer);
    FKeyButton->setEnabled(!AContainer);
}

void TfrmKsefCertificateImport::CertificateFileChange() { UpdateKeyControls(IsPfxExtension(FCertificateFile->text())); }

bool TfrmKsefCertificateImport::PickCertificateFile()
{
    const QString file = PickFile(QStringLiteral("Certyfikat KSeF"), FCertificateFile->text().trimmed(),
                                  QStringLiteral("Certyfikat KSeF (*.crt; *.cer; *.pem; *.pfx; *.p12)|*.crt;*.cer;*.pem;*.pfx;*.p12|"
                                                 "Wszystkie pliki (*.*)|*.*"));
    if (file.isEmpty())
        return false;
    FCertificateFile->setText(file);
    const bool container = PfxCheck && PfxCheck(file);
    // Must come after setText: that call fires CertificateFileChange, which sets the controls by
    // the extension, and this one replaces that guess with the answer of PfxCheck.
    UpdateKeyControls(container);
    // Proposes the key lying next to the certificate: for "C:/ksef/firma.2026.crt" it looks for
    // "C:/ksef/firma.2026.key", because completeBaseName cuts off just the last suffix. A key path
    // already entered is kept, and nothing is filled in when the file does not exist.
    if (FKeyFile->text().trimmed().isEmpty() && !container) {
        const QFileInfo info(file);
        const QString key = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".key");
        if (QFileInfo::exists(key))
            FKeyFile->setText(key);
    }
    return true;
}

bool TfrmKsefCertificateImport::PickKeyFile()
{
    // The dialog starts from the current key path, or from the certificate path when no key is
    // given yet, as the two files often lie together.
    const QString initial = FKeyFile->text().trimmed().isEmpty() ? FCertificateFile->text().trimmed() : FKeyFile->text().trimmed();
    const QString file = PickFile(QStringLiteral("Klucz prywatny certyfikatu KSeF"), initial,
                                  QStringLiteral("Klucz prywatny (*.key; *.pem)|*.key;*.pem|Wszystkie pliki (*.*)|*.*"));
    if (file.isEmpty())
        return false;
    FKeyFile->setText(file);
    return true;
}

// Checks the paths, lets the manager import the certificate and closes the window on success. Each
// failure writes a status, returns false and leaves the window open with its fields filled, so the
// user can correct one of them and try again.
bool TfrmKsefCertificateImport::Import()
{
    const QString certificate = FCertificateFile->text().trimmed();
    if (certificate.isEmpty()) {
        SetStatus(QStringLiteral("Wskaż plik certyfikatu KSeF (.crt, .pem albo .pfx)."), true);
        return false;
    }
    if (!QFileInfo::exists(certificate)) {
        SetStatus(Format(QStringLiteral("Nie ma pliku %s."), certificate), true);
        return false;
    }
    // Asked again because the path can be typed or pasted without going through
    // PickCertificateFile. The answer decides between ImportPfx and ImportFiles, and whether a key
    // path is needed.
    const bool container = PfxCheck && PfxCheck(certificate);
    UpdateKeyControls(container);
    QString key;
    if (!container) {
        key = FKeyFile->text().trimmed();
        if (key.isEmpty())
            key = certificate; // a PEM file that holds the key too
        else if (!QFileInfo::exists(key)) {
            SetStatus(Format(QStringLiteral("Nie ma pliku %s."), key), true);
            return false;
        }
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor on each way out of the try block. On an exception it
        // runs before the handler, so the message appears with the normal cursor.
        struct TCursorBack {
            ~TCursorBack() { QApplication::restoreOverrideCursor(); }
        } cursorBack;
        TKsefImportedCertificate imported =
            container ? FManager->ImportPfx(FCompany.Id, FEnvironment, certificate, FPassword->text(), FUser)
                      : FManager->ImportFiles(FCompany.Id, FEnvironment, certificate, key, FPassword->text(), FUser);
        FResult.Purpose = imported.Purpose;
        FResult.SerialNumber = imported.Certificate.SerialNumberHex;
        FResult.Summary = ImportedCertificateSummary(imported);
        FResult.Notice = imported.Notice;
        // Comes after the last read of the imported object, because the summary is built from it.
        // FResult keeps the purpose, the serial number and texts, not the key.
        imported.Wipe();
    } catch (const EKsefCertificatePassword& e) {
        // This handler stands before the general one because the first matching handler wins. A
        // wrong password also puts the focus into the password field with its text selected, ready
        // to be typed over.
        SetStatus(e.Message(), true);
        FocusPassword();
        return false;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Set on the success path alone and before the window closes, since Execute decides by this
    // flag whether there is a result to copy.
    FImported = true;
    SetStatus(FResult.Summary);
    done(mrOk);
    return true;
}

void TfrmKsefCertificateImport::FocusPassword()
{
    FocusControl(FPassword);
    FPassword->selectAll();
}

QWidget* TfrmKsefCertificateImport::InitialFocus() { return FCertificateFile; }

// ---------------------------------------------------------------------------------------------------------
// Settings window

TfrmKsefSettings::TfrmKsefSettings(QWidget* AOwner, TKsefService* AService, const TCompany& ACompany, const TUser& AUser, bool ACanEdit)
    : TAppCodeForm(AOwner, kKssTitle, Format(QStringLiteral("%s (NIP %s) - Krajowy System e-Faktur"), ACompany.ShortName, ACompany.NipText())),
      FService(AService), FCompany(ACompany), FUser(AUser), FCanEdit(ACanEdit)
{
    // The manager built next works on this service and LoadSettings reads its repository, so a
    // null service is refused before either is touched.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Okno ustawień KSeF wymaga usługi KSeF."));
    FManager = std::make_unique<TKsefCertificateManager>(AService);
    // The manager's write of a filed request runs on the main thread, where the repository's connection lives.
    FManager->StoreCall = KsefRunOnMainThread;
    // The outside operations are held in function members with these defaults, so they can be
    // replaced on the object. Their users copy or test the member when they run, not here.
    // LoadCertificates at the end of this constructor already uses CertificateProvider, so it must
    // be set before that.
    CertificateProvider = [] { return ListSigningCertificates(true); };
    ConnectionCheck = [this](const TKsefConnectionInfo& AInfo, QString& AMessage) { return TestConnection(AInfo, AMessage); };
    TKsefCertificateManager* manager = FManager.get();
    CertificateEnrollment = [manager](const TKsefCertificateRequest& ARequest, const IKsefSignerPtr& ASigner, const QString& ASignedXml) {
        return manager->Execute(ARequest, ASigner, ASignedXml);
    };
    EnrollmentSignature = [this](const TKsefConnectionInfo& AInfo, IKsefSignerPtr& ASigner, QString& ASignedXml) {
        return SignEnrollment(AInfo, ASigner, ASignedXml);
    };
    CertificateImport = [this](TKsefEnvironment AEnvironment, TKsefCertificateImportResult& AResult) {
        return ShowCertificateImport(AEnvironment, AResult);
    };
    const int companyId = FCompany.Id;
    SignIn = [AService, companyId] { return TfrmKsefSignIn::Execute(AService, companyId); };

    resize(720, 470);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);

    TLayoutGroup* envTab = AddGroup(tabs, QStringLiteral("Środowisko i obowiązek"));
    FActiveInfo = AddLabel(envTab, QString(), true);
    FActiveInfo->setWordWrap(true);
    TLayoutGroup* envRow = AddPanel(envTab, TLayoutDirection::Horizontal);
    // Created empty, like the method and certificate combos. LoadSettings fills the environments,
    // and ShowEnvironment fills the methods allowed for the chosen one.
    FEnvironment = AddCombo(envRow, QStringLiteral("Środowisko:"), QStringList(), 260);
    FActivateButton = AddButton(envRow, QStringLiteral("Ustaw jako aktywne"), TAppIcon::aiOk, [this] { ActivateButtonClick(); });
    FEnvironmentInfo = AddLabel(envTab, QString(), true);
    FEnvironmentInfo->setWordWrap(true);
    TLayoutGroup* obligation = AddGroup(envTab, QStringLiteral("Obowiązek wystawiania faktur w KSeF"));
    // The first three rows correspond to cases 0 to 2 of KssPresetDate, and row 3 is the free
    // date. ShowObligation, ObligationChange and UpdateEnabledState rely on these positions, so a
    // row added or moved here has to be changed there too.
    FObligation = AddCombo(obligation, QStringLiteral("Od:"),
                           {QStringLiteral("1 lutego 2026 - sprzedaż w 2024 r. powyżej 200 mln zł"),
                            QStringLiteral("1 kwietnia 2026 - pozostali podatnicy (termin ogólny)"),
                            QStringLiteral("1 stycznia 2027 - sprzedaż na fakturach do 10 000 zł brutto miesięcznie"),
                            QStringLiteral("inna data")},
                           420);
    TLayoutGroup* dateRow = AddPanel(obligation, TLayoutDirection::Horizontal);
    FObligationDate = AddDate(dateRow, QStringLiteral("Data:"));
    FObligationButton = AddButton(dateRow, QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SaveObligation(); });
    FObligationInfo = AddLabel(obligation,
                               QStringLiteral("Od tej daty program przypomina o fakturach wystawionych, a niewysłanych do KSeF. Mały podatnik, "
                                              "który w miesiącu przekroczy 10 000 zł sprzedaży na fakturach, wystawia w KSeF od tego "
                                              "momentu - wybierz „inna data”."),
                               true);
    FObligationInfo->setWordWrap(true);

    TLayoutGroup* accessTab = AddGroup(tabs, QStringLiteral("Dane dostępowe"));
    FCredentialsInfo = AddLabel(accessTab, QString(), true);
    FCredentialsInfo->setWordWrap(true);
    FMethod = AddCombo(accessTab, QStringLiteral("Uwierzytelnianie:"), QStringList(), 340);
    FToken = AddText(accessTab, QStringLiteral("Token KSeF:"), 1000);
    FToken->setEchoMode(QLineEdit::Password);
    FCertificate = AddCombo(accessTab, QStringLiteral("Certyfikat:"), QStringList());
    // The row number doubles as the subject type: ShowEnvironment selects the row by the numeric
    // value of the stored type, and EditedCredentials reads row 1 as the fingerprint and anything
    // else as the subject name.
    FSubject = AddCombo(accessTab, QStringLiteral("Identyfikacja podmiotu:"),
                        {QStringLiteral("Nazwa podmiotu certyfikatu (certificateSubject)"),
                         QStringLiteral("Odcisk certyfikatu SHA-256 (certificateFingerprint)")},
                        340);
    FMethodInfo = AddLabel(accessTab, QString(), true);
    FMethodInfo->setWordWrap(true);
    FTokenWarning = AddLabel(accessTab, QString(), true);
    FTokenWarning->setWordWrap(true);
    FKsefCertificateInfo = AddLabel(accessTab, QString(), true);
    FKsefCertificateInfo->setWordWrap(true);
    TLayoutGroup* accessButtons = AddPanel(accessTab, TLayoutDirection::Flow);
    FSaveButton = AddButton(accessButtons, QStringLiteral("Zapisz dane dostępowe"), TAppIcon::aiSave, [this] { SaveButtonClick(); });
    FDeleteButton = AddButton(accessButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteButtonClick(); });
    FRequestButton =
        AddButton(accessButtons, QStringLiteral("Zamów certyfikat KSeF w programie..."), TAppIcon::aiAdd, [this] { RequestButtonClick(); });
    FRequestButton->setToolTip(QStringLiteral("Certyfikat KSeF zapisany w programie: wniosek o certyfikat KSeF typu Authentication do logowania "
                                              "(metoda „Certyfikat KSeF zapisany w programie”); po tokenie KSeF wniosek podpisujesz "
                                              "jednorazowo - certyfikatem z magazynu certyfikatów programu (folder „")
                                   + KsefCertificateFolder() + QStringLiteral("”) albo Profilem Zaufanym"));
    FImportButton = AddButton(accessButtons, QStringLiteral("Wczytaj certyfikat KSeF z plików..."), TAppIcon::aiFolder,
                              [this] { ImportKsefCertificate(); });
    FImportButton->setToolTip(QStringLiteral("Certyfikat KSeF zapisany w programie: certyfikat i klucz pobrane z Aplikacji Podatnika KSeF (.crt "
                                             "+ .key z hasłem, .pem albo .pfx / .p12) - do logowania albo do trybu offline"));

    TLayoutGroup* connTab = AddGroup(tabs, QStringLiteral("Połączenie"));
    TLayoutGroup* checkRow = AddPanel(connTab, TLayoutDirection::Horizontal);
    FCheckButton = AddButton(checkRow, QStringLiteral("Sprawdź połączenie"), TAppIcon::aiTestConnection, [this] { CheckConnection(); });
    FAutoSend = AddCheck(checkRow, QStringLiteral("Wysyłaj faktury do KSeF w tle (co 5 minut, gdy program działa)"));
    FAutoSend->setToolTip(QStringLiteral("Wystawione faktury (także offline i korekty techniczne) są wysyłane bez naciskania „Wyślij do KSeF”; "
                                         "stan przetwarzanych sprawdzany automatycznie. Odrzucone wymagają poprawy w oknie faktur."));
    FAutoDownload = AddCheck(connTab, QStringLiteral("Pobieraj faktury z KSeF w tle (co 15 minut, gdy program działa)"));
    FAutoDownload->setToolTip(QStringLiteral("Nowe faktury z KSeF trafiają do okna „Faktury z KSeF” bez naciskania „Pobierz z KSeF”; faktury "
                                             "zakupu są przenoszone do programu jako „do sprawdzenia”, a ich dostawcy sprawdzani na białej "
                                             "liście."));
    FConnectionInfo = AddLabel(connTab,
                               QStringLiteral("Sprawdzenie uwierzytelnia firmę w aktywnym środowisku KSeF i od razu zamyka sesję. Może potrwać "
                                              "do kilku minut (weryfikacja certyfikatu w MF)."),
                               true);
    FConnectionInfo->setWordWrap(true);
    TLayoutGroup* offlineRow = AddPanel(connTab, TLayoutDirection::Horizontal);
    FOfflineButton = AddButton(offlineRow, QStringLiteral("Certyfikat offline"), TAppIcon::aiVerify, [this] { OfflineButtonClick(); });
    FOfflineButton->setToolTip(QStringLiteral("Certyfikat KSeF typu Offline - podpisuje kod QR II na fakturach wystawionych w trybie offline "
                                              "(np. przy braku połączenia z KSeF)"));
    FOfflineInfo = AddLabel(offlineRow, QString(), true);
    FOfflineInfo->setWordWrap(true);

    QPushButton* close = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    close->setDefault(true);

    // The handlers are connected after all controls exist, because ShowEnvironment and ShowMethod
    // touch controls on the whole access tab. FLoading keeps them quiet while LoadSettings or
    // ShowEnvironment selects rows; both then redraw once by themselves.
    connect(FEnvironment, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            ShowEnvironment();
    });
    connect(FMethod, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            ShowMethod();
    });
    // Needs no FLoading test: ShowObligation sets the row first and writes the date afterwards, so
    // whatever date this handler puts into the field is replaced by the stored one.
    connect(FObligation, &QComboBox::currentIndexChanged, this, [this] { ObligationChange(); });
    connect(FAutoSend, &QCheckBox::toggled, this, [this] { AutoSendChange(); });
    connect(FAutoDownload, &QCheckBox::toggled, this, [this] { AutoDownloadChange(); });

    LoadCertificates();
    LoadSettings();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - brak prawa zmian."));
}

// Worker threads hold their own reference to the guard, so it outlives the window. The flag is
// cleared here and read in the queued result lambda, both on the main thread, so the two cannot
// overlap.
TfrmKsefSettings::~TfrmKsefSettings()
{
    // A KSeF operation still running delivers its result to nobody.
    FGuard->Alive = false;
}

// The hook for unfinished sends has to be set before exec, as the buttons that use it work from
// then on. When it is empty, switching the environment goes ahead without that check.
void TfrmKsefSettings::Execute(TKsefService* AService, const TCompany& ACompany, const TUser& AUser, bool ACanEdit,
                               const TKsefUnfinishedSendsFunc& AUnfinishedSends)
{
    TfrmKsefSettings form(nullptr, AService, ACompany, AUser, ACanEdit);
    form.UnfinishedSends = AUnfinishedSends;
    form.exec();
}

// Clock, when set, replaces the system time for the expiry texts and for CurrentUtc, so the window
// can be shown as of another moment.
TDateTime TfrmKsefSettings::CurrentTime() const { return Clock ? Clock() : Now(); }

TDateTime TfrmKsefSettings::CurrentUtc() const
{
    // The window's time less the local offset from UTC.
    const TDateTime local = CurrentTime();
    // A TDateTime counts days, so the offset in seconds is divided by 86400. At 14:00 with an
    // offset of 7200 seconds, 0.0833 of a day is subtracted, which gives 12:00. The offset is the
    // one valid at that moment, so summer and winter time are both covered.
    const QDateTime at = ToQDateTime(local);
    return local - at.offsetFromUtc() / 86400.0;
}

bool TfrmKsefSettings::IsAdminNow() const
{
    // Asked of the session user as stored now: a demotion after the window opened counts.
    return SessionIsAdmin();
}

// Looks in the list loaded by LoadSettings, not in the database, and for the environment now
// selected in the combo, which need not be the active one. Code that changes credentials has to
// call LoadSettings before relying on this.
bool TfrmKsefSettings::StoredCredentials(TKsefCredentials& ACredentials) const
{
    return CredentialsForEnvironment(FSettings.Credentials, SelectedEnvironment(), ACredentials);
}

bool TfrmKsefSettings::HasStoredCredentials() const
{
    TKsefCredentials c;
    return StoredCredentials(c);
}

// FConfigured has to be tested too: for a company without settings FSettings still holds a default
// environment, which must not pass for an active one.
bool TfrmKsefSettings::IsActive(TKsefEnvironment AEnvironment) const { return FConfigured && FSettings.Environment == AEnvironment; }

// Levels are 0 normal, 1 warning, 2 error and 3 success. The colour is fixed in the label's
// palette at the time of the call, so a label keeps its old colour after a theme change until it
// is set again. The level is also left in a property, where it can be read back without comparing
// colours.
void TfrmKsefSettings::SetLabel(QLabel* ALabel, const QString& AText, int ALevel)
{
    ALabel->setText(AText);
    QColor colour = NormalTextColor();
    if (ALevel == 1)
        colour = WarningTextColor();
    else if (ALevel == 2)
        colour = ErrorTextColor();
    else if (ALevel == 3)
        colour = SuccessTextColor();
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, colour);
    ALabel->setPalette(p);
    ALabel->setProperty("KsefLevel", ALevel);
}

// Builds FCertificates and the combo rows in step, so that a row index is also an index into the
// list. A failing provider is logged and leaves the list without store certificates, and the
// window still opens.
void TfrmKsefSettings::LoadCertificates()
{
    FCertificates.clear();
    if (CertificateProvider) {
        try {
            FCertificates = CertificateProvider();
        } catch (const Exception& e) {
            FCertificates.clear();
            LogWarningFmt(QStringLiteral("KSeF: nie odczytano certyfikatów z magazynu certyfikatów programu: %s"), e.Message());
        }
    }
    // A saved thumbprint that the provider did not return gets a placeholder with an empty Der.
    // Without it the combo could not show the saved choice, and saving the form would write an
    // empty thumbprint over it.
    for (const TKsefCredentials& c : FSettings.Credentials) {
        if (c.Method != TKsefAuthMethod::kamCertificate || c.CertificateThumbprint.trimmed().isEmpty())
            continue;
        // Skips certificates already listed, including a placeholder just added, so two
        // environments saved with the same missing certificate share one row.
        if (IndexOfKsefCertificate(FCertificates, c.CertificateThumbprint) >= 0)
            continue;
        TKsefCertificateInfo placeholder;
        placeholder.Thumbprint = NormalizeKsefThumbprint(c.CertificateThumbprint);
        FCertificates.append(placeholder);
    }
    QStringList items;
    for (const TKsefCertificateInfo& c : FCertificates)
        items << (c.Der.isEmpty()
                      ? Format(QStringLiteral("Certyfikat %s - brak w magazynie certyfikatów programu albo nieważny"), c.Thumbprint)
                      : KsefCertificateCaption(c));
    KssFillCombo(FCertificate, items);
}

// Reads the settings afresh and redraws the whole window. Edits not yet saved are lost, including
// a typed token, so callers keep what they need for their final status text in locals.
void TfrmKsefSettings::LoadSettings()
{
    const TKsefEnvironment remembered = SelectedEnvironment();
    // SelectedEnvironment answers production even when nothing is selected. This flag tells a real
    // choice from that fallback; without it the first load would always prefer production to the
    // active environment.
    const bool hadChoice = FEnvironment->currentIndex() >= 0;
    TKsefSettingsRepository& repo = FService->Repository();
    FSettings = TKsefCompanySettings();
    FConfigured = repo.FindSettings(FCompany.Id, FSettings);
    // Credentials can be saved before an environment is made active. In that state FindSettings
    // gives nothing, so they are collected one environment at a time and the window can still show
    // them.
    if (!FConfigured) {
        FSettings = TKsefCompanySettings();
        FSettings.CompanyId = FCompany.Id;
        for (TKsefEnvironment env : AllKsefEnvironments()) {
            TKsefCredentials c;
            if (repo.FindCredentials(FCompany.Id, env, c))
                FSettings.Credentials.append(c);
        }
    }
    QString active;
    if (FConfigured) {
        const QString suffix = FSettings.ChangedBy.isEmpty()
                                   ? QString()
                                   : Format(QStringLiteral(" (ustawił %s, %s)"), FSettings.ChangedBy, DateTimeToText(FSettings.ChangedAt));
        active = Format(QStringLiteral("Aktywne środowisko: %s%s."), KssEnvName(FSettings.Environment), suffix);
        if (!IsKsefEnvironmentAvailable(FSettings.Environment))
            active += QStringLiteral(" To środowisko jest niedostępne w tej wersji programu - ") + QStringLiteral("ustaw środowisko produkcyjne.");
    } else {
        active = QStringLiteral("KSeF nie jest skonfigurowany - wybierz środowisko, wpisz dane dostępowe i zapisz.");
    }
    // The line has the normal colour for a configured production environment; a test environment
    // or a missing configuration is shown as a warning.
    SetLabel(FActiveInfo, active, FConfigured && IsKsefProduction(FSettings.Environment) ? 0 : 1);

    FLoading = true;
    // Clears the flag when the function ends, also on an exception. A flag left set would make the
    // window ignore the user's later changes of environment, method and check boxes.
    struct TLoadingEnd {
        bool& Flag;
        ~TLoadingEnd() { Flag = false; }
    } loadingEnd{FLoading};
    FEnvironments = AvailableKsefEnvironments();
    QStringList items;
    for (TKsefEnvironment env : FEnvironments)
        items << KssEnvName(env) + (IsActive(env) ? QStringLiteral(" (aktywne)") : QString());
    KssFillCombo(FEnvironment, items);
    // The order of preference is the environment the user was looking at, then the active one,
    // then production. Keeping the first means that saving credentials for a test environment does
    // not jump back to another one.
    if (!(hadChoice && SelectEnvironment(remembered)) && !(FConfigured && SelectEnvironment(FSettings.Environment)))
        SelectEnvironment(TKsefEnvironment::keProduction);
    // Runs again now that FSettings is loaded, because the placeholders come from the stored
    // credentials. It must precede ShowEnvironment, which selects a certificate row by thumbprint
    // in the refilled list.
    LoadCertificates();
    ShowEnvironment();
    ShowOfflineCertificate();
    ShowObligation();
}

TKsefEnvironment TfrmKsefSettings::SelectedEnvironment() const
{
    const int index = FEnvironment ? FEnvironment->currentIndex() : -1;
    // Without a valid selection the answer is production. Callers that must tell "nothing
    // selected" apart have to look at the combo index, as LoadSettings does.
    return index >= 0 && index < FEnvironments.size() ? FEnvironments.at(index) : TKsefEnvironment::keProduction;
}

bool TfrmKsefSettings::SelectEnvironment(TKsefEnvironment AEnvironment)
{
    const int index = static_cast<int>(FEnvironments.indexOf(AEnvironment));
    if (index < 0)
        return false;
    FEnvironment->setCurrentIndex(index);
    return true;
}

TKsefAuthMethod TfrmKsefSettings::SelectedMethod() const
{
    const int index = FMethod ? FMethod->currentIndex() : -1;
    // Without a valid selection the answer is the token method. ShowEnvironment leaves the combo
    // unselected when the stored method is not allowed there, so the page then shows the token
    // fields.
    return index >= 0 && index < FMethods.size() ? FMethods.at(index) : TKsefAuthMethod::kamToken;
}

bool TfrmKsefSettings::SelectMethod(TKsefAuthMethod AMethod)
{
    const int index = static_cast<int>(FMethods.indexOf(AMethod));
    if (index < 0)
        return false;
    FMethod->setCurrentIndex(index);
    return true;
}

// A thumbprint that is not listed gives index -1, which clears the selection and returns false, so
// another certificate is not shown in its place.
bool TfrmKsefSettings::SelectCertificate(const QString& AThumbprint)
{
    const int index = IndexOfKsefCertificate(FCertificates, AThumbprint);
    FCertificate->setCurrentIndex(index);
    return index >= 0;
}

// Redraws the access tab for the selected environment: the allowed methods, the stored credentials
// and the program's own KSeF certificate. It runs when the user changes the environment and as a
// step of LoadSettings.
void TfrmKsefSettings::ShowEnvironment()
{
    const TKsefEnvironment env = SelectedEnvironment();
    const TKsefEnvironmentInfo info = KsefEnvironmentInfo(env);
    SetLabel(FEnvironmentInfo, info.Description, info.SharedTestData ? 1 : 0);
    // The offered methods depend on the environment, so the list follows every change of it.
    const bool loading = FLoading;
    // The previous value is put back at the end instead of false. Inside LoadSettings the flag has
    // to stay set, because ShowObligation runs later and writes the two check boxes only while
    // loading.
    FLoading = true;
    FMethods.clear();
    QStringList methods;
    for (TKsefAuthMethod m : {TKsefAuthMethod::kamToken, TKsefAuthMethod::kamCertificate, TKsefAuthMethod::kamExternalSignature,
                              TKsefAuthMethod::kamTestCertificate, TKsefAuthMethod::kamKsefCertificate}) {
        // FMethods receives the same methods as the combo, in the same order, so that
        // SelectedMethod and SelectMethod can translate between row and method although the rows
        // differ between environments.
        if (IsKsefAuthMethodAllowed(m, env)) {
            FMethods.append(m);
            methods << KssMethodName(m);
        }
    }
    KssFillCombo(FMethod, methods);
    FToken->clear(); // a saved token is never shown
    TKsefCredentials stored;
    if (StoredCredentials(stored)) {
        if (!SelectMethod(stored.Method))
            FMethod->setCurrentIndex(-1);
        // The stored type's numeric value is used as the row number; a value outside the two rows
        // clears the selection.
        KssSetIndex(FSubject, static_cast<int>(stored.SubjectType));
        if (stored.Method == TKsefAuthMethod::kamCertificate)
            SelectCertificate(stored.CertificateThumbprint);
        else
            FCertificate->setCurrentIndex(LastCertificateIndex(FCertificates, -1));
        const QString tokenPart =
            stored.Method == TKsefAuthMethod::kamToken ? QStringLiteral(", token ") + stored.TokenPreview() : QString();
        FCredentialsInfo->setText(Format(QStringLiteral("Zapisane dane dostępowe środowiska %s: %s%s (zmienił %s, %s)."), KssEnvName(env),
                                         KssMethodName(stored.Method), tokenPart, stored.ChangedBy, DateTimeToText(stored.ChangedAt)));
    } else {
        SelectMethod(TKsefAuthMethod::kamToken);
        FSubject->setCurrentIndex(0);
        FCertificate->setCurrentIndex(LastCertificateIndex(FCertificates, -1));
        FCredentialsInfo->setText(Format(QStringLiteral("Brak danych dostępowych dla środowiska %s."), KssEnvName(env)));
    }
    FLoading = loading;
    // Has to run before ShowMethod, whose warning and certificate texts are built from the FAuth
    // fields loaded here for the newly selected environment.
    LoadAuthCertificate();
    ShowMethod();
}

// Shows the fields the chosen method needs and then refreshes the expiry warning, the certificate
// line and the enabled state, which all depend on the method. Nothing is saved here, so the user
// can look through the methods without changing the stored credentials.
void TfrmKsefSettings::ShowMethod()
{
    const TKsefAuthMethod method = SelectedMethod();
    SetControlVisible(FToken, method == TKsefAuthMethod::kamToken);
    SetControlVisible(FCertificate, method == TKsefAuthMethod::kamCertificate);
    SetControlVisible(FSubject, method == TKsefAuthMethod::kamCertificate || method == TKsefAuthMethod::kamExternalSignature);
    TKsefCredentials stored;
    const bool hasStored = StoredCredentials(stored);
    QString text;
    switch (method) {
    case TKsefAuthMethod::kamToken:
        text = QStringLiteral("Token wygenerujesz w Aplikacji Podatnika KSeF (Tokeny > Generuj token) z uprawnieniami do wystawiania i "
                              "przeglądania faktur. W bazie jest zapisywany w postaci zaszyfrowanej.");
        // The hint matches EditedCredentials, which keeps the stored token for an empty field just
        // when the stored method is the token.
        if (hasStored && stored.Method == TKsefAuthMethod::kamToken && !stored.Token().IsEmpty())
            text += QStringLiteral(" Zostaw pole puste, aby zachować zapisany token.");
        break;
    case TKsefAuthMethod::kamCertificate:
        text = Format(QStringLiteral("Certyfikat kwalifikowany, pieczęć albo certyfikat KSeF z magazynu certyfikatów programu (folder „%s”; "
                                     "certyfikat wczytuje się tam z pliku PFX / P12 z kluczem). W bazie zapisywany jest tylko odcisk certyfikatu."),
                      KsefCertificateFolder());
        if (FCertificates.isEmpty())
            text += QStringLiteral(" Na tym komputerze nie ma ważnego certyfikatu kwalifikowanego ani certyfikatu KSeF.");
        break;
    case TKsefAuthMethod::kamExternalSignature:
        text = QStringLiteral("Dokument uwierzytelnienia podpisujesz poza programem - podpisem zaufanym (Profil Zaufany na ") +
               kKssTrustedProfilePortal +
               QStringLiteral(") albo podpisem / pieczęcią kwalifikowaną (np. karta, której nie obsługuje ten system) - i wczytujesz podpisany plik "
                              "przy „Sprawdź połączenie” albo przy pierwszej wysyłce lub pobieraniu faktur. Sesja wystarcza na kolejne "
                              "połączenia do 7 dni, także po ponownym uruchomieniu programu.");
        break;
    case TKsefAuthMethod::kamTestCertificate:
        text = QStringLiteral("Certyfikat samopodpisany z NIP-em firmy tworzony przy każdym połączeniu - tylko środowisko testowe, bez danych "
                              "dostępowych.");
        break;
    case TKsefAuthMethod::kamKsefCertificate:
        text = QStringLiteral("Logowanie certyfikatem KSeF typu Authentication zapisanym w programie - na każdym stanowisku, bez karty i bez "
                              "podpisywania dokumentów. Certyfikat zamówisz w programie (wniosek podpisujesz jednorazowo: certyfikatem z "
                              "magazynu certyfikatów programu albo Profilem Zaufanym) albo wczytasz z plików z Aplikacji Podatnika KSeF; klucz jest "
                              "zapisywany w bazie w postaci zaszyfrowanej.");
        break;
    }
    FMethodInfo->setText(text);
    ShowTokenWarning();
    ShowKsefCertificate();
    UpdateEnabledState();
}

// Loads the authentication certificate and any pending request for the selected environment. The
// fields are reset first, so a failed read cannot leave the certificate of the previously shown
// environment on the page. An error is kept in FAuthError for ShowKsefCertificate instead of being
// thrown.
void TfrmKsefSettings::LoadAuthCertificate()
{
    FAuthCertificate = TKsefStoredOfflineCertificate();
    FAuthPending = TKsefStoredOfflineCertificate();
    FHasAuthCertificate = false;
    FHasAuthPending = false;
    FAuthError.clear();
    try {
        TKsefSettingsRepository& repo = FService->Repository();
        FHasAuthCertificate = repo.FindActiveCertificate(FCompany.Id, SelectedEnvironment(), TKsefCertificateType::kctAuthentication,
                                                         FAuthCertificate, false);
        FHasAuthPending = repo.FindPendingCertificate(FCompany.Id, SelectedEnvironment(), TKsefCertificateType::kctAuthentication, FAuthPending);
        // The window holds no key material.
        FAuthPending.KeyBlob.fill('\0');
        FAuthPending.KeyBlob.clear();
    } catch (const Exception& e) {
        FAuthPending.KeyBlob.fill('\0');
        FAuthPending.KeyBlob.clear();
        // The first lookup may have succeeded before the second one threw, so both flags are taken
        // back and the page shows the error alone.
        FHasAuthCertificate = false;
        FHasAuthPending = false;
        FAuthError = QStringLiteral("Nie odczytano certyfikatu KSeF zapisanego w programie: ") + e.Message();
    }
}

// Puts together credentials for the method selected in the combo, saved or not, so the warning
// follows the user's choice at once. For the KSeF certificate the descriptive fields and dates are
// copied, and the key is left out.
void TfrmKsefSettings::ShowTokenWarning()
{
    TKsefCredentials c;
    c.CompanyId = FCompany.Id;
    c.Environment = SelectedEnvironment();
    c.Method = SelectedMethod();
    if (c.Method == TKsefAuthMethod::kamKsefCertificate && FHasAuthCertificate) {
        c.KsefCertificate.Id = FAuthCertificate.Id;
        c.KsefCertificate.SerialNumber = FAuthCertificate.SerialNumber;
        c.KsefCertificate.Name = FAuthCertificate.Name;
        c.KsefCertificate.CertificateDer = FAuthCertificate.CertificateDer;
        c.KsefCertificate.KeyAlgorithm = FAuthCertificate.KeyAlgorithm;
        c.KsefCertificate.Origin = FAuthCertificate.Origin;
        c.KsefCertificate.ValidFrom = FAuthCertificate.ValidFrom;
        c.KsefCertificate.ValidTo = FAuthCertificate.ValidTo;
    }
    const TDateTime now = CurrentTime();
    const QString text = c.ExpiryWarning(now);
    // An expired certificate is shown as an error, and a warning about any other expiry as a
    // warning. With no text the label is hidden, so it takes no room on the page.
    const bool expired = c.Method == TKsefAuthMethod::kamKsefCertificate && FHasAuthCertificate &&
                         KsefCertificateExpired(FAuthCertificate.ValidTo, now);
    SetLabel(FTokenWarning, text, expired ? 2 : 1);
    SetControlVisible(FTokenWarning, !text.isEmpty());
}

// Uses the certificate's own display name when none is stored. A NIP is preferred as the
// identifier; a PESEL is looked up only when there is no NIP, and it is shown masked because it
// identifies a person.
QString TfrmKsefSettings::AuthCertificateText() const
{
    const TKsefCertificateInfo info = KsefCertificateInfoOf(FAuthCertificate);
    const QString name = FAuthCertificate.Name.isEmpty() ? info.DisplayName : FAuthCertificate.Name;
    QString identifier;
    const QString nip = KsefCertificateNip(info);
    if (!nip.isEmpty())
        identifier = QStringLiteral(", NIP ") + nip;
    else if (const QString pesel = KsefCertificatePesel(info); !pesel.isEmpty())
        identifier = QStringLiteral(", PESEL ") + MaskPesel(pesel);
    return Format(QStringLiteral("Certyfikat KSeF %s: „%s”%s, numer %s, ważny do %s, %s."),
                  KsefCertificatePurposeText(TKsefCertificateType::kctAuthentication), name, identifier, FAuthCertificate.SerialNumber,
                  KsefLocalDateText(FAuthCertificate.ValidTo), KsefCertificateOriginText(FAuthCertificate.Origin));
}

// Collects sentences and the most serious level for one label. A read error replaces the rest;
// otherwise the text describes the stored certificate, or suggests getting one in words that suit
// the selected method, and then adds a pending request.
void TfrmKsefSettings::ShowKsefCertificate()
{
    QStringList texts;
    int level = 0;
    const TKsefAuthMethod method = SelectedMethod();
    const TDateTime now = CurrentTime();
    if (!FAuthError.isEmpty()) {
        texts << FAuthError;
        level = 2;
    } else {
        if (FHasAuthCertificate) {
            texts << AuthCertificateText();
            if (KsefCertificateExpired(FAuthCertificate.ValidTo, now))
                level = 2;
            else if (!KsefCertificateExpiryWarning(TKsefCertificateType::kctAuthentication, FAuthCertificate.ValidTo, now).isEmpty())
                level = 1;
            // With another method selected, ShowTokenWarning does not look at this certificate, so
            // its expiry is mentioned here. With the KSeF certificate method the warning label
            // already says it, and repeating it would show the same message twice.
            if (method != TKsefAuthMethod::kamKsefCertificate) {
                if (level == 2)
                    texts << QStringLiteral("Certyfikat wygasł - zamów nowy.");
                else if (level == 1)
                    texts << QStringLiteral("Wkrótce wygasa - zamów nowy.");
                texts << Format(QStringLiteral("Aby logować się nim, wybierz metodę „%s” i zapisz dane dostępowe."),
                                KssMethodName(TKsefAuthMethod::kamKsefCertificate));
            }
        } else {
            switch (method) {
            case TKsefAuthMethod::kamKsefCertificate:
                texts << Format(QStringLiteral("Brak certyfikatu KSeF do uwierzytelniania zapisanego w programie (środowisko %s) - zamów go w "
                                               "programie albo wczytaj z plików z Aplikacji Podatnika KSeF."),
                                KssEnvName(SelectedEnvironment()));
                level = 1;
                break;
            case TKsefAuthMethod::kamExternalSignature:
                texts << QStringLiteral("Wygodniej: certyfikat KSeF zamówiony w programie - logowanie bez podpisywania dokumentu co 7 dni, na "
                                        "każdym stanowisku (wniosek podpiszesz jednorazowo, także Profilem Zaufanym).");
                break;
            case TKsefAuthMethod::kamCertificate:
            case TKsefAuthMethod::kamTestCertificate:
                texts << QStringLiteral("Certyfikat KSeF zapisany w programie działa na każdym stanowisku, bez karty - zamów go w programie "
                                        "albo wczytaj z plików z Aplikacji Podatnika KSeF.");
                break;
            case TKsefAuthMethod::kamToken:
                texts << Format(QStringLiteral("Zalecane przed końcem logowania tokenem (%s): certyfikat KSeF zamówiony w programie - wniosek "
                                               "podpiszesz jednorazowo certyfikatem z magazynu certyfikatów programu albo Profilem Zaufanym ("),
                                DateToText(KsefTokenLoginEndDate())) +
                             kKssTrustedProfilePortal + QStringLiteral(") - albo wczytany z plików z Aplikacji Podatnika KSeF.");
                break;
            }
        }
        if (FHasAuthPending) {
            texts << Format(QStringLiteral("Wniosek o certyfikat %s w toku (%s, %s) - sprawdź wniosek."), FAuthPending.ReferenceNumber,
                            FAuthPending.RequestedBy, DateTimeToText(FAuthPending.RequestedAt));
            // Raises a normal line to a warning but leaves 1 and 2 alone, so a pending request
            // does not soften the red of an expired certificate.
            if (level == 0)
                level = 1;
        }
    }
    SetLabel(FKsefCertificateInfo, texts.join(QLatin1Char(' ')), level);
    // The caption follows the same flag that RequestButtonClick tests: with a pending request the
    // button checks that request instead of starting a new one.
    FRequestButton->setText(FHasAuthPending ? QStringLiteral("Sprawdź wniosek") : QStringLiteral("Zamów certyfikat KSeF w programie..."));
}

// Describes the offline certificate of the active environment, not of the one selected in the
// combo. That is why LoadSettings calls it and ShowEnvironment does not.
void TfrmKsefSettings::ShowOfflineCertificate()
{
    FOfflineButton->setText(QStringLiteral("Certyfikat offline"));
    if (!FConfigured) {
        SetLabel(FOfflineInfo, QStringLiteral("Tryb offline (kod QR II) - po skonfigurowaniu KSeF."), 0);
    } else {
        try {
            TKsefSettingsRepository& repo = FService->Repository();
            TKsefStoredOfflineCertificate pending;
            TKsefStoredOfflineCertificate active;
            // A pending request is looked for first and hides an active certificate, since the
            // button then checks that request. The key bytes that come with either record are
            // overwritten at once, as the text does not use them.
            if (repo.FindPendingOfflineCertificate(FCompany.Id, FSettings.Environment, pending)) {
                pending.KeyBlob.fill('\0');
                FOfflineButton->setText(QStringLiteral("Sprawdź wniosek"));
                SetLabel(FOfflineInfo,
                         Format(QStringLiteral("Wniosek o certyfikat trybu offline %s w toku (%s, %s)."), pending.ReferenceNumber,
                                pending.RequestedBy, DateTimeToText(pending.RequestedAt)),
                         1);
            } else if (repo.FindActiveOfflineCertificate(FCompany.Id, FSettings.Environment, active)) {
                active.KeyBlob.fill('\0');
                const TDateTime localEnd = KsefUtcToLocal(active.ValidTo);
                QString text = Format(QStringLiteral("Certyfikat trybu offline %s ważny do %s."), active.SerialNumber, DateToText(localEnd));
                // True when the certificate ends less than a calendar month from now. On 25 May
                // the limit is 25 June, so an end on 20 June is flagged and one on 30 June is not.
                // The end is first converted from UTC, so both sides are local time.
                const bool soon = localEnd < DateTimeFromQDateTime(NowQDateTime().addMonths(1));
                if (soon)
                    text += QStringLiteral(" Wkrótce wygasa - wystąp o nowy.");
                SetLabel(FOfflineInfo, text, soon ? 1 : 0);
            } else {
                SetLabel(FOfflineInfo,
                         QStringLiteral("Brak certyfikatu trybu offline - faktury offline wymagają kodu QR II podpisanego certyfikatem KSeF "
                                        "typu Offline."),
                         1);
            }
        } catch (const Exception& e) {
            SetLabel(FOfflineInfo, e.Message(), 2);
        }
    }
    UpdateEnabledState();
}

// Depends on the credentials of the active environment, because RequestOfflineCertificate works
// there whatever the combo shows. The method must also be one the certificate manager accepts for
// a request.
bool TfrmKsefSettings::CanRequestOfflineCertificate() const
{
    TKsefCredentials c;
    return FConfigured && CredentialsForEnvironment(FSettings.Credentials, FSettings.Environment, c) &&
           TKsefCertificateManager::MethodAllowsRequest(c.Method);
}

// Keeps the enabling rules for the window's controls in one place. It has to be called after each
// change of FChecking, the selected environment, the stored credentials or the settings. The
// action methods test their main conditions again, because they can be called without the buttons.
void TfrmKsefSettings::UpdateEnabledState()
{
    const bool busy = FChecking;
    const bool edit = FCanEdit && !busy;
    TKsefCredentials stored;
    const bool hasStored = StoredCredentials(stored);
    const TKsefEnvironment env = SelectedEnvironment();
    for (QWidget* w : {static_cast<QWidget*>(FMethod), static_cast<QWidget*>(FToken), static_cast<QWidget*>(FCertificate),
                       static_cast<QWidget*>(FSubject), static_cast<QWidget*>(FSaveButton)})
        w->setEnabled(edit);
    // Stays usable without the right to edit, so that a read-only user can still look at the
    // credentials line of each environment.
    FEnvironment->setEnabled(!busy);
    FDeleteButton->setEnabled(hasStored && edit);
    FActivateButton->setEnabled(edit && IsAdminNow() && hasStored && !IsActive(env));
    // An external signature can be checked in the active environment alone, the same rule that
    // CheckConnection enforces. The method is read after hasStored in the condition, so the empty
    // default record never decides.
    FCheckButton->setEnabled(hasStored && IsKsefEnvironmentAvailable(env) &&
                             (IsActive(env) || stored.Method != TKsefAuthMethod::kamExternalSignature) && !busy);
    const bool requests = edit && IsKsefEnvironmentAvailable(env) && !FCompany.Nip.trimmed().isEmpty();
    FRequestButton->setEnabled(requests);
    FImportButton->setEnabled(requests);
    FOfflineButton->setEnabled(edit && IsAdminNow() && CanRequestOfflineCertificate());
    // These values belong to the company's settings, so they stay disabled until an environment is
    // active, even if credentials are already saved.
    const bool obligation = FCanEdit && FConfigured && !busy;
    FAutoSend->setEnabled(obligation);
    FAutoDownload->setEnabled(obligation);
    FObligation->setEnabled(obligation);
    FObligationButton->setEnabled(obligation);
    FObligationDate->setEnabled(obligation && FObligation->currentIndex() == 3);
}

// Finds the preset equal to the stored date. The search starts from row 3, so a date matching none
// of the presets, for example 15 March 2026, is shown as the free date.
void TfrmKsefSettings::ShowObligation()
{
    const TDateTime date = KsefObligationFrom(FSettings);
    int index = 3;
    for (int i = 0; i < 3; ++i)
        if (KssPresetDate(i) == date)
            index = i;
    FObligation->setCurrentIndex(index);
    // Follows the change of row on purpose: ObligationChange may just have written a preset date
    // into the field, and this puts the stored date there.
    FObligationDate->SetDate(ToQDate(date));
    // Setting a check box fires toggled, and its handler saves. The boxes are therefore written
    // while FLoading is set and left alone at other times.
    if (FLoading) {
        FAutoSend->setChecked(FConfigured && FSettings.AutoSend);
        FAutoDownload->setChecked(FConfigured && FSettings.AutoDownload);
    }
    if (FConfigured)
        FObligationInfo->setText(Format(QStringLiteral("Obowiązek od %s%s. Od tej daty program przypomina o fakturach wystawionych, a "
                                                       "niewysłanych do KSeF. Mały podatnik, który w miesiącu przekroczy 10 000 zł sprzedaży "
                                                       "na fakturach, wystawia w KSeF od tego momentu - wybierz „inna data”."),
                                        DateToText(date),
                                        FSettings.ObligationFrom == 0 ? QStringLiteral(" (termin ogólny - nie zapisano)") : QString()));
    else
        FObligationInfo->setText(Format(QStringLiteral("Datę obowiązku można zapisać po skonfigurowaniu KSeF firmy. Do tego czasu przypomnienia "
                                                       "liczą się od %s."),
                                        DateToText(KsefObligationDateGeneral())));
    UpdateEnabledState();
}

// Choosing a preset copies its date into the field to show it. Choosing the free date leaves the
// last date as a starting point and opens the field for editing, under the same conditions as in
// UpdateEnabledState.
void TfrmKsefSettings::ObligationChange()
{
    const TDateTime preset = KssPresetDate(FObligation->currentIndex());
    if (preset > 0)
        FObligationDate->SetDate(ToQDate(preset));
    FObligationDate->setEnabled(FCanEdit && FConfigured && !FChecking && FObligation->currentIndex() == 3);
}

// A preset row wins over the field. For the free date the time of day is cut off, and an empty or
// invalid field gives 0, which SaveObligation reports as a missing date.
TDateTime TfrmKsefSettings::EditedObligation() const
{
    const TDateTime preset = KssPresetDate(FObligation->currentIndex());
    if (preset > 0)
        return preset;
    const QDate date = FObligationDate->Date();
    if (date.isValid()) {
        const TDateTime value = DateOf(DateTimeFromQDate(date));
        if (value > 0)
            return value;
    }
    return 0;
}

bool TfrmKsefSettings::SaveObligation()
{
    if (!FCanEdit || !FConfigured || FChecking)
        return false;
    // Taken into a local before saving, because LoadSettings rewrites both the combo and the date
    // field before the status text is composed.
    const TDateTime date = EditedObligation();
    if (date == 0) {
        SetStatus(QStringLiteral("Podaj datę obowiązku wystawiania faktur w KSeF."), true);
        return false;
    }
    try {
        FService->Repository().SetObligationFrom(FCompany.Id, date, FUser.Login);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadSettings();
    SetStatus(Format(QStringLiteral("Zapisano: obowiązek wystawiania faktur w KSeF od %s."), DateToText(date)));
    return true;
}

// On success FSettings is updated in place instead of reloading the window, so a token typed but
// not yet saved survives a click on the check box. The caller uses the returned value to decide
// whether the box must be set back.
bool TfrmKsefSettings::SaveAutoSend(bool AEnabled)
{
    if (!FCanEdit || !FConfigured)
        return false;
    try {
        FService->Repository().SetAutoSend(FCompany.Id, AEnabled, FUser.Login);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FSettings.AutoSend = AEnabled;
    SetStatus(AEnabled ? QStringLiteral("Wysyłka faktur do KSeF w tle włączona - program wysyła je co kilka minut.")
                       : QStringLiteral("Wysyłka faktur do KSeF w tle wyłączona - faktury wysyłasz przyciskiem „Wyślij do KSeF”."));
    return true;
}

// Works like SaveAutoSend: the stored copy changes only after the repository has accepted the
// value, so it stays fit for undoing the check box.
bool TfrmKsefSettings::SaveAutoDownload(bool AEnabled)
{
    if (!FCanEdit || !FConfigured)
        return false;
    try {
        FService->Repository().SetAutoDownload(FCompany.Id, AEnabled, FUser.Login);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FSettings.AutoDownload = AEnabled;
    SetStatus(AEnabled ? QStringLiteral("Pobieranie faktur z KSeF w tle włączone - program sprawdza nowe faktury co 15 minut.")
                       : QStringLiteral("Pobieranie faktur z KSeF w tle wyłączone - faktury pobierasz przyciskiem „Pobierz z KSeF”."));
    return true;
}

void TfrmKsefSettings::AutoSendChange()
{
    if (FLoading || SaveAutoSend(FAutoSend->isChecked()))
        return;
    // The save failed or was refused, so the box goes back to the stored value. The flag stops the
    // toggled signal of that correction from starting another save.
    FLoading = true;
    FAutoSend->setChecked(FSettings.AutoSend);
    FLoading = false;
}

void TfrmKsefSettings::AutoDownloadChange()
{
    if (FLoading || SaveAutoDownload(FAutoDownload->isChecked()))
        return;
    // The same correction as in AutoSendChange, for the download box: shown again as stored, with
    // the handler silenced meanwhile.
    FLoading = true;
    FAutoDownload->setChecked(FSettings.AutoDownload);
    FLoading = false;
}

// Starts from the stored record so that details the window does not show are kept, and then writes
// the edited fields over it. With nothing stored it starts from an empty record.
TKsefCredentials TfrmKsefSettings::EditedCredentials() const
{
    TKsefCredentials c;
    TKsefCredentials stored;
    const bool hasStored = StoredCredentials(stored);
    if (hasStored)
        c = stored;
    c.CompanyId = FCompany.Id;
    c.Environment = SelectedEnvironment();
    c.Method = SelectedMethod();
    const QString token = FToken->text().trimmed();
    // There are three cases. A typed token replaces the old one. An empty field keeps the old
    // token if the stored method was the token. Otherwise token and preview are cleared, so a
    // record of another method gains no token by accident.
    if (!token.isEmpty())
        c.SetTokenText(token);
    else if (!(hasStored && stored.Method == TKsefAuthMethod::kamToken))
        c.AssignToken(TKsefSecret(), QString());
    const int index = FCertificate->currentIndex();
    // Taken from the list entry and not from the caption, so a placeholder gives back the same
    // thumbprint that was stored. No selection gives an empty one.
    c.CertificateThumbprint = index >= 0 && index < FCertificates.size() ? FCertificates.at(index).Thumbprint : QString();
    c.SubjectType = FSubject->currentIndex() == 1 ? TKsefSubjectIdentifierType::ksiCertificateFingerprint
                                                  : TKsefSubjectIdentifierType::ksiCertificateSubject;
    return c;
}

// Asks before a change of method that would cost the user a stored token. KSeF tokens are not
// shown again by the window, so it could not be copied from here afterwards. SaveCredentials
// itself asks nothing.
void TfrmKsefSettings::SaveButtonClick()
{
    TKsefCredentials stored;
    if (StoredCredentials(stored) && stored.Method == TKsefAuthMethod::kamToken && !stored.Token().IsEmpty() &&
        SelectedMethod() != TKsefAuthMethod::kamToken) {
        if (!Confirm(Format(QStringLiteral("Zapisać metodę „%s”? Zapisany token KSeF zostanie usunięty z programu."),
                            KssMethodName(SelectedMethod())),
                     kKssTitle, true, QStringLiteral("Zapisz")))
            return;
    }
    SaveCredentials();
}

// Saves the credentials, activates the environment if the company had none, and then reloads. The
// steps are separate: if the activation fails, the credentials remain saved, and the result is
// false with the reason in the status.
bool TfrmKsefSettings::SaveCredentials()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - ustawienia KSeF tylko do podglądu."), true);
        return false;
    }
    if (FChecking)
        return false;
    // Remembers whether an environment was active before this save. Only the first configuration
    // is activated automatically; a later save must not switch the environment.
    const bool wasConfigured = FConfigured;
    TKsefCredentials c = EditedCredentials();
    if (!CatchToStatus<EKsefSettingsError, ECompanyError, ESessionRights>(*this, [&] {
        FService->Repository().SaveCredentials(c, FUser.Login);
    }))
        return false;
    // Stores the choice for later, so that LastCertificateIndex can propose this certificate where
    // no stored credentials name one.
    if (c.Method == TKsefAuthMethod::kamCertificate)
        RememberLastCertificate(c.CertificateThumbprint);
    QString text = Format(QStringLiteral("Zapisano dane dostępowe środowiska %s."), KssEnvName(c.Environment));
    try {
        text += ActivateFirstEnvironment(c.Environment, wasConfigured);
    } catch (const Exception& e) {
        // The credentials stay saved; the window is not reloaded.
        SetStatus(e.Message(), true);
        return false;
    }
    LoadSettings();
    SetStatus(text);
    return true;
}

// Returns a sentence for the caller's status text, empty when the company was already configured.
// Any user who can save may activate production as the first environment, while another
// environment needs an administrator and otherwise stays saved but inactive. An exception from the
// switch goes to the caller.
QString TfrmKsefSettings::ActivateFirstEnvironment(TKsefEnvironment AEnvironment, bool AWasConfigured)
{
    if (AWasConfigured)
        return QString();
    if (IsKsefProduction(AEnvironment) || IsAdminNow()) {
        FService->SwitchEnvironment(FCompany.Id, AEnvironment, FUser.Login);
        return QStringLiteral(" Ustawiono je jako aktywne.");
    }
    return QStringLiteral(" Środowisko inne niż produkcyjne ustawia jako aktywne administrator.");
}

void TfrmKsefSettings::DeleteButtonClick()
{
    TKsefCredentials stored;
    if (!StoredCredentials(stored))
        return;
    const TKsefEnvironment env = SelectedEnvironment();
    // Deleting the credentials of the active environment does not change which one is active, so
    // the question warns that connections will then fail.
    const QString suffix =
        IsActive(env) ? QStringLiteral(" To aktywne środowisko - bez danych dostępowych program nie połączy się z KSeF.") : QString();
    if (Confirm(Format(QStringLiteral("Usunąć dane dostępowe KSeF środowiska %s?%s"), KssEnvName(env), suffix), kKssTitle, false,
                QStringLiteral("Usuń")))
        DeleteCredentials();
}

bool TfrmKsefSettings::DeleteCredentials()
{
    if (!FCanEdit || !HasStoredCredentials() || FChecking)
        return false;
    // Held in a local because LoadSettings refills the environment combo, while the log entry and
    // the status must name the environment that was deleted.
    const TKsefEnvironment env = SelectedEnvironment();
    if (!CatchToStatus<EKsefSettingsError, ECompanyError, ESessionRights>(*this, [&] {
        FService->Repository().DeleteCredentials(FCompany.Id, env);
    }))
        return false;
    LogInfoFmt(QStringLiteral("KSeF: usunięto dane dostępowe firmy %s, środowisko %s - %s."), FCompany.ShortName, KsefEnvironmentCode(env),
               FUser.Login);
    LoadSettings();
    SetStatus(Format(QStringLiteral("Usunięto dane dostępowe środowiska %s."), KssEnvName(env)));
    return true;
}

// Asks about the environment being left, not about AEnvironment, because invoices already sent
// there can no longer be followed after the switch. With no hook, no configuration or no real
// change the counts are empty and nothing stands in the way.
TKsefUnfinishedSends TfrmKsefSettings::UnfinishedSendsOf(TKsefEnvironment AEnvironment) const
{
    if (!UnfinishedSends || !FConfigured || AEnvironment == FSettings.Environment)
        return TKsefUnfinishedSends();
    return UnfinishedSends(KsefEnvironmentCode(FSettings.Environment));
}

// Words the question by the legal effect of the target environment and adds a warning about
// invoices prepared but not accepted. Those do not block the switch, while a single invoice in
// processing does.
void TfrmKsefSettings::ActivateButtonClick()
{
    const TKsefEnvironment env = SelectedEnvironment();
    const TKsefEnvironmentInfo info = KsefEnvironmentInfo(env);
    QString question;
    if (info.IsProduction)
        question = QStringLiteral("Ustawić środowisko produkcyjne KSeF jako aktywne? Faktury wysyłane do KSeF będą miały pełną moc prawną.");
    else if (info.SharedTestData)
        question = QStringLiteral("Ustawić środowisko testowe KSeF jako aktywne? Dane wysyłane do środowiska testowego są widoczne dla innych "
                                  "użytkowników - nie wysyłaj prawdziwych faktur. Faktury nie mają mocy prawnej.");
    else
        question = Format(QStringLiteral("Ustawić środowisko %s KSeF jako aktywne? Faktury wysłane do tego środowiska nie mają mocy prawnej."),
                          KssEnvName(env));
    const TKsefUnfinishedSends unfinished = UnfinishedSendsOf(env);
    if (unfinished.Processing >= 1) {
        // ActivateSelected counts the invoices in processing and writes the refusal into the
        // status, so the wording is kept in one place and the user is not asked about something
        // that cannot be done.
        ActivateSelected(); // refuses, without a question
        return;
    }
    if (unfinished.Pending > 0)
        question += QStringLiteral("\r\n\r\n") +
                    Format(QStringLiteral("Uwaga: w środowisku %s są faktury przygotowane do wysyłki, ale nieprzyjęte przez KSeF (%d: %s). Po "
                                          "zmianie zostaną wysłane do nowego środowiska z nowym plikiem - wydrukowane wcześniej kody QR tych "
                                          "faktur będą nieaktualne."),
                           KssEnvName(FSettings.Environment), unfinished.Pending, KsefInvoiceNumbersText(unfinished.PendingNumbers));
    if (Confirm(question, QStringLiteral("Środowisko KSeF"), false, QStringLiteral("Ustaw")))
        ActivateSelected();
}

// Checks everything itself, in the order right, credentials, unfinished sends, and does not rely
// on the button's state or on the question asked before. The administrator's role is read anew, so
// it may have been lost since the window was opened.
bool TfrmKsefSettings::ActivateSelected()
{
    if (FChecking)
        return false;
    if (!FCanEdit || !IsAdminNow()) {
        SetStatus(QStringLiteral("Środowisko KSeF zmienia administrator."), true);
        return false;
    }
    const TKsefEnvironment env = SelectedEnvironment();
    if (!HasStoredCredentials()) {
        SetStatus(Format(QStringLiteral("Najpierw zapisz dane dostępowe środowiska %s."), KssEnvName(env)), true);
        return false;
    }
    // Counted again although ActivateButtonClick has just done so, as the numbers can change while
    // the question is open.
    const TKsefUnfinishedSends unfinished = UnfinishedSendsOf(env);
    if (unfinished.Processing >= 1) {
        SetStatus(Format(QStringLiteral("Nie można zmienić środowiska KSeF - w środowisku %s są faktury w przetwarzaniu (%d: %s). Sprawdź ich "
                                        "stan przyciskiem „Stan KSeF” w oknie faktur sprzedaży; po zmianie środowiska nie będzie to możliwe."),
                         KssEnvName(FSettings.Environment), unfinished.Processing, KsefInvoiceNumbersText(unfinished.ProcessingNumbers)),
                  true);
        return false;
    }
    if (!CatchToStatus<EKsefSettingsError, ECompanyError, ESessionRights>(*this, [&] {
        FService->SwitchEnvironment(FCompany.Id, env, FUser.Login);
    }))
        return false;
    LoadSettings();
    SetStatus(Format(QStringLiteral("Aktywne środowisko KSeF: %s."), KssEnvName(env)));
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Connection check and certificate requests

void TfrmKsefSettings::ShowConnectionResult(bool ASuccess, const QString& AText)
{
    // An empty text leaves the label as it is, so a failure without a message does not wipe the
    // earlier explanation.
    if (!AText.isEmpty())
        SetLabel(FConnectionInfo, AText, ASuccess ? 3 : 2);
}

// In a background check this runs on the worker thread, so it touches no control and hands its
// text back through AMessage. A failed login leaves as an exception from Authenticate, which
// CheckConnection turns into a message. The session opened for the check is closed again at once.
bool TfrmKsefSettings::TestConnection(const TKsefConnectionInfo& AInfo, QString& AMessage)
{
    const TKsefTokens tokens = FService->Authenticate(AInfo);
    try {
        FService->Authenticator(AInfo.Environment).Revoke(tokens);
    } catch (const EKsefError&) {
        // The check succeeded; KSeF ends the session itself when its token expires.
    }
    AMessage = Format(QStringLiteral("Połączono z KSeF (środowisko %s) - uwierzytelnienie firmy %s poprawne."), KssEnvName(AInfo.Environment),
                      AInfo.Company.ShortName);
    return true;
}

// Prepares the connection data on the main thread, where problems can be reported at once, and
// leaves the login to a worker. In background mode true means that the check has started; its
// outcome appears later in the label. In the direct mode and with an external signature the
// returned value is the outcome itself.
bool TfrmKsefSettings::CheckConnection()
{
    if (FChecking)
        return false;
    const TKsefEnvironment env = SelectedEnvironment();
    const bool active = IsActive(env);
    QString note;
    if (!active && FConfigured)
        note = Format(QStringLiteral(" Uwaga: to środowisko nie jest aktywne - faktury są wysyłane do środowiska %s."),
                      KssEnvName(FSettings.Environment));
    TKsefConnectionInfo info;
    try {
        // GetConnectionInfo takes just the company, so it serves the active environment. For
        // another one the same data is put together here with its own checks, which lets the user
        // try credentials before switching.
        if (active) {
            info = FService->GetConnectionInfo(FCompany.Id);
        } else {
            EnsureKsefEnvironmentAvailable(env);
            if (FCompany.Nip.trimmed().isEmpty())
                throw EKsefSettingsError(
                    Format(QStringLiteral("%s nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em."), FCompany.ShortName));
            info.Company = FCompany;
            info.Environment = env;
            if (!FService->Repository().FindCredentials(FCompany.Id, env, info.Credentials))
                throw EKsefSettingsError(
                    FConfigured ? Format(QStringLiteral("Brak danych dostępowych dla środowiska %s - wpisz je i zapisz."), KssEnvName(env))
                                : Format(QStringLiteral("KSeF nie jest skonfigurowany - wpisz dane dostępowe środowiska %s i zapisz."),
                                         KssEnvName(env)));
        }
        // SignIn is given the company and no environment, so it cannot be pointed at an inactive
        // one.
        if (info.Credentials.Method == TKsefAuthMethod::kamExternalSignature && !active)
            throw EKsefSettingsError(QStringLiteral("Podpis poza programem sprawdzisz w aktywnym środowisku - najpierw ustaw je jako aktywne."));
        if (info.Credentials.Method == TKsefAuthMethod::kamKsefCertificate) {
            // Finds a missing or unsuitable login certificate before any network call. The time is
            // passed in UTC, unlike the local time used for the expiry notice below.
            const QString problem = TKsefService::LoginCertificateProblem(info.Credentials, CurrentUtc());
            if (!problem.isEmpty())
                throw EKsefSettingsError(problem);
        }
        FService->Authenticator(info.Environment); // made on the main thread
    } catch (const Exception& e) {
        ShowConnectionResult(false, e.Message());
        SetStatus(e.Message(), true);
        return false;
    }
    const QString notice = info.Credentials.ExpiryNotice(CurrentTime());
    if (!notice.isEmpty())
        note += QLatin1Char(' ') + notice;

    // This method needs the user to sign a document in a dialog, so it runs here on the main
    // thread and does not reach the worker. A dialog closed without signing is reported as a
    // failed check.
    if (info.Credentials.Method == TKsefAuthMethod::kamExternalSignature) {
        bool signedIn = false;
        try {
            signedIn = SignIn && SignIn();
        } catch (const Exception& e) {
            ShowConnectionResult(false, e.Message());
            SetStatus(e.Message(), true);
            return false;
        }
        const QString text = signedIn ? QStringLiteral("Połączono z KSeF (podpis poza programem) - sesja ważna do 7 dni, także po ponownym "
                                                       "uruchomieniu programu.")
                                      : QStringLiteral("Nie połączono z KSeF - dokument uwierzytelnienia nie został podpisany.");
        ShowConnectionResult(signedIn, text);
        SetStatus(text, !signedIn);
        return signedIn;
    }

    // Copied so that the worker calls the function chosen at the start, even if the member is
    // replaced meanwhile.
    const TKsefConnectionCheckFunc check = ConnectionCheck;
    // Packs outcome and text into one string: the first character is '+' or '-', and the rest is
    // the message. "+Połączono" is shown as success with the text "Połączono". The exceptions are
    // caught here because one leaving a thread's function would end the program.
    const auto work = [check, info, note]() -> QString {
        try {
            QString message;
            if (check && check(info, message))
                return QLatin1Char('+') + message + note;
            return QLatin1Char('-') + message;
        } catch (const Exception& e) {
            return QLatin1Char('-') + e.Message();
        } catch (const std::exception& e) {
            return QLatin1Char('-') + QString::fromLocal8Bit(e.what());
        }
    };
    const auto show = [this](const QString& AText) {
        const bool ok = AText.startsWith(QLatin1Char('+'));
        ShowConnectionResult(ok, AText.mid(1));
        SetStatus(AText.mid(1), !ok);
        return ok;
    };
    // In the direct mode the same two lambdas run one after the other, so both modes give the same
    // texts and colours.
    if (!FRunInBackground)
        return show(work());
    // Set before the thread starts, so that a second check, a save or a certificate request is
    // refused until the result is in.
    FChecking = true;
    UpdateEnabledState();
    SetLabel(FConnectionInfo, QStringLiteral("Trwa sprawdzanie połączenia z KSeF..."), 0);
    std::shared_ptr<TGuard> guard = FGuard;
    QObject* mainObject = QCoreApplication::instance();
    QThread* thread = QThread::create([this, guard, mainObject, work, show] {
        const QString text = work();
        // The result is posted to the application object, which exists whether or not the window
        // does, and runs on the main thread, where controls may be changed. The guard is tested
        // there before the window is touched.
        QMetaObject::invokeMethod(
            mainObject,
            [this, guard, text, show] {
                if (!guard->Alive)
                    return;
                FChecking = false;
                show(text);
                UpdateEnabledState();
            },
            Qt::QueuedConnection);
    });
    // The thread object has no parent, so it deletes itself once its function has returned.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return true;
}

// Tells whether a certificate request can go ahead with the credentials alone, without asking the
// user for a signature. A store certificate must really be present: a placeholder has an empty Der
// and does not count. An external signature falls under default and gives false.
bool TfrmKsefSettings::CanSignRequest(const TKsefCredentials& ACredentials) const
{
    if (!TKsefCertificateManager::MethodAllowsRequest(ACredentials.Method))
        return false;
    switch (ACredentials.Method) {
    case TKsefAuthMethod::kamCertificate: {
        const int index = IndexOfKsefCertificate(FCertificates, ACredentials.CertificateThumbprint);
        return index >= 0 && !FCertificates.at(index).Der.isEmpty();
    }
    case TKsefAuthMethod::kamKsefCertificate: return TKsefService::LoginCertificateProblem(ACredentials, CurrentUtc()).isEmpty();
    case TKsefAuthMethod::kamTestCertificate: return true;
    default: return false;
    }
}

// Prepares a request for the selected environment. For the active one with stored credentials the
// manager does it. Otherwise the request is put together here, so that a company can get its first
// certificate before KSeF is configured.
TKsefCertificateRequest TfrmKsefSettings::BuildCertificateRequest(TKsefCertificateType APurpose, TKsefEnvironment AEnvironment)
{
    TKsefSettingsRepository& repo = FService->Repository();
    TKsefCredentials stored;
    if (IsActive(AEnvironment) && repo.FindCredentials(FCompany.Id, AEnvironment, stored))
        return FManager->PrepareRequest(FCompany.Id, APurpose, QString());
    EnsureKsefEnvironmentAvailable(AEnvironment);
    TKsefCertificateRequest request;
    if (!repo.Companies().FindById(FCompany.Id, request.Info.Company))
        throw EKsefSettingsError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), FCompany.Id));
    if (request.Info.Company.Nip.trimmed().isEmpty())
        throw EKsefSettingsError(Format(QStringLiteral("%s nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em."), FCompany.ShortName));
    request.Info.Environment = AEnvironment;
    // With no credentials stored, the method is set to external signature. CanSignRequest then
    // answers false, and RequestKsefCertificate asks the user for a one-time signature.
    if (!repo.FindCredentials(FCompany.Id, AEnvironment, request.Info.Credentials)) {
        request.Info.Credentials = TKsefCredentials();
        request.Info.Credentials.CompanyId = FCompany.Id;
        request.Info.Credentials.Environment = AEnvironment;
        request.Info.Credentials.Method = TKsefAuthMethod::kamExternalSignature;
    }
    // The result is not needed here. The call makes the authenticator on the main thread, before a
    // worker asks for it.
    FService->Authenticator(AEnvironment);
    request.Purpose = APurpose;
    request.Name = TKsefCertificateManager::DefaultName(request.Info.Company.ShortName, APurpose);
    TKsefStoredOfflineCertificate pending;
    // An unfinished request is continued with its own reference number and key. A certificate
    // belongs to the key it was requested for, so a new key here would make the issued certificate
    // useless.
    if (repo.FindPendingCertificate(FCompany.Id, AEnvironment, APurpose, pending)) {
        request.PendingId = pending.Id;
        request.ReferenceNumber = pending.ReferenceNumber;
        request.KeyBlob = pending.KeyBlob;
        // QByteArray shares its data until one copy is written to. This write gives pending a
        // separate buffer, so the key in the request stays whole.
        pending.KeyBlob.fill('\0');
        if (!pending.Name.isEmpty())
            request.Name = pending.Name;
    }
    return request;
}

// A true result comes in one of two forms. If the user picked a store certificate, its thumbprint
// is given and ASigner is created from it. If the document was signed elsewhere, the thumbprint is
// empty and ASignedXml holds the signed document.
bool TfrmKsefSettings::SignEnrollment(const TKsefConnectionInfo& AInfo, IKsefSignerPtr& ASigner, QString& ASignedXml)
{
    QString thumbprint;
    if (!TfrmKsefSignIn::ExecuteDocument(FService, AInfo, FCertificates, ASignedXml, thumbprint))
        return false;
    if (!thumbprint.isEmpty()) {
        ASigner = TKsefStoreSigner::Create(thumbprint);
        RememberLastCertificate(thumbprint);
    }
    return true;
}

void TfrmKsefSettings::RequestButtonClick()
{
    if (FChecking)
        return;
    // Checking a request already filed creates nothing new, so it goes ahead without a question.
    if (FHasAuthPending) {
        RequestKsefCertificate();
        return;
    }
    TKsefCredentials stored;
    // Decides whether the question mentions a one-time signature, by the same test that later
    // decides whether the signature is asked for.
    const bool canSign = StoredCredentials(stored) && CanSignRequest(stored);
    const QString question =
        Format(QStringLiteral("Wystąpić do KSeF (%s) o %scertyfikat KSeF do uwierzytelniania? Certyfikat zastąpi logowanie tokenem albo podpisem: "
                              "działa na każdym stanowisku, a jego klucz zostanie zapisany w bazie (zaszyfrowany).%s"),
               KssEnvName(SelectedEnvironment()), FHasAuthCertificate ? QStringLiteral("nowy ") : QString(),
               canSign ? QString()
                       : Format(QStringLiteral(" Wniosek podpiszesz jednorazowo - certyfikatem z magazynu certyfikatów programu (folder „%s”) albo poza "
                                              "programem (Profil Zaufany)."),
                                KsefCertificateFolder()));
    if (Confirm(question, QStringLiteral("Certyfikat KSeF"), true, QStringLiteral("Wystąp")))
        RequestKsefCertificate();
}

// Requests the authentication certificate or checks the pending request. What needs the user,
// including the signature, happens first on the main thread, and RunCertificateRequest takes over
// from there. No administrator is needed, unlike for the offline certificate.
bool TfrmKsefSettings::RequestKsefCertificate()
{
    if (FChecking)
        return false;
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - certyfikat KSeF zamawia użytkownik z prawem zmian ustawień KSeF."), true);
        return false;
    }
    TKsefCertificateRequest request;
    try {
        request = BuildCertificateRequest(TKsefCertificateType::kctAuthentication, SelectedEnvironment());
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    IKsefSignerPtr signer;
    QString signedXml;
    if (!CanSignRequest(request.Info.Credentials)) {
        try {
            if (!EnrollmentSignature || !EnrollmentSignature(request.Info, signer, signedXml)) {
                // The request is given up here, so the key bytes it may carry from a pending
                // record are overwritten before it goes. Not signing is the user's own choice and
                // is shown as a plain status, not as an error.
                request.KeyBlob.fill('\0');
                SetStatus(QStringLiteral("Bez podpisu - wniosku o certyfikat KSeF nie złożono."));
                return false;
            }
        } catch (const Exception& e) {
            request.KeyBlob.fill('\0');
            SetStatus(e.Message(), true);
            return false;
        }
    }
    return RunCertificateRequest(request, signer, signedXml,
                                 request.IsPending()
                                     ? QStringLiteral("Trwa sprawdzanie wniosku o certyfikat KSeF do uwierzytelniania...")
                                     : QStringLiteral("Trwa wniosek o certyfikat KSeF do uwierzytelniania (logowanie podpisem może potrwać do "
                                                      "kilku minut)..."));
}

// Works on the active environment and reads the records afresh instead of relying on the label. A
// pending request is checked without a question; otherwise the user confirms a new one.
void TfrmKsefSettings::OfflineButtonClick()
{
    if (FChecking)
        return;
    TKsefStoredOfflineCertificate pending;
    TKsefStoredOfflineCertificate active;
    bool hasPending = false;
    bool hasActive = false;
    if (FConfigured) {
        try {
            hasPending = FService->Repository().FindPendingOfflineCertificate(FCompany.Id, FSettings.Environment, pending);
            pending.KeyBlob.fill('\0');
            // Looked up just when nothing is pending, and used only to say "new" in the question.
            // The keys of both records are overwritten, as this method needs none of them.
            hasActive = !hasPending && FService->Repository().FindActiveOfflineCertificate(FCompany.Id, FSettings.Environment, active);
            active.KeyBlob.fill('\0');
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            return;
        }
    }
    if (hasPending) {
        RequestOfflineCertificate();
        return;
    }
    const QString question =
        Format(QStringLiteral("Wystąpić do KSeF (%s) o %scertyfikat typu Offline? Certyfikat podpisuje kod QR II na fakturach wystawionych w "
                              "trybie offline; jego klucz zostanie zapisany w bazie (zaszyfrowany), aby faktury offline mogło wystawiać każde "
                              "stanowisko."),
               KssEnvName(FSettings.Environment), hasActive ? QStringLiteral("nowy ") : QString());
    if (Confirm(question, QStringLiteral("Certyfikat KSeF trybu offline"), true, QStringLiteral("Wystąp")))
        RequestOfflineCertificate();
}

// Needs an administrator, an active environment and a login method accepted for requests, and
// gives each missing condition its own message. UpdateEnabledState disables the button on the same
// grounds, but the conditions may have changed since then.
bool TfrmKsefSettings::RequestOfflineCertificate()
{
    if (FChecking)
        return false;
    if (!FCanEdit || !IsAdminNow()) {
        SetStatus(QStringLiteral("Certyfikat KSeF trybu offline zamawia administrator."), true);
        return false;
    }
    if (!FConfigured) {
        SetStatus(QStringLiteral("KSeF nie jest skonfigurowany - najpierw zapisz dane dostępowe i ustaw środowisko."), true);
        return false;
    }
    if (!CanRequestOfflineCertificate()) {
        SetStatus(QStringLiteral("Wniosek o certyfikat KSeF trybu offline wymaga uwierzytelnienia podpisem w programie (certyfikat KSeF zapisany w "
                                 "programie, certyfikat kwalifikowany albo pieczęć z magazynu certyfikatów programu) - po tokenie KSeF ministerstwo "
                                 "odrzuca wniosek. Zmień metodę uwierzytelniania aktywnego środowiska."),
                  true);
        return false;
    }
    TKsefCertificateRequest request;
    try {
        request = FManager->PrepareRequest(FCompany.Id, TKsefCertificateType::kctOffline, QString());
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // No signer and no signed document are passed: unlike RequestKsefCertificate, this path asks
    // for no separate signature and relies on the stored credentials, whose method was checked
    // above.
    return RunCertificateRequest(request, nullptr, QString(),
                                 request.IsPending() ? QStringLiteral("Trwa sprawdzanie wniosku o certyfikat KSeF trybu offline...")
                                                     : QStringLiteral("Trwa wniosek o certyfikat KSeF trybu offline..."));
}

// Runs the enrollment directly or on a worker thread and applies the result on the main thread. In
// the direct mode true means that a result was handed to ApplyCertificateResult, even if KSeF
// rejected the request. In the background true means just that the work has started.
bool TfrmKsefSettings::RunCertificateRequest(const TKsefCertificateRequest& ARequest, const IKsefSignerPtr& ASigner,
                                             const QString& ASignedXml, const QString& AWaitingText)
{
    const TKsefCertificateEnrollmentFunc enrollment = CertificateEnrollment;
    if (!FRunInBackground) {
        TKsefOfflineEnrollmentResult result;
        try {
            if (!enrollment)
                throw EKsefSettingsError(QStringLiteral("Wniosek o certyfikat KSeF jest niedostępny."));
            result = enrollment(ARequest, ASigner, ASignedXml);
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            UpdateEnabledState();
            return false;
        }
        ApplyCertificateResult(ARequest, result);
        return true;
    }
    FChecking = true;
    UpdateEnabledState();
    SetStatus(AWaitingText);
    std::shared_ptr<TGuard> guard = FGuard;
    QObject* mainObject = QCoreApplication::instance();
    // The parameters are references to the caller's objects, which are gone by the time the thread
    // works. The lambda captures them by name without an ampersand, so the thread owns copies.
    QThread* thread = QThread::create([this, guard, mainObject, enrollment, ARequest, ASigner, ASignedXml] {
        TKsefOfflineEnrollmentResult result;
        QString error;
        try {
            if (!enrollment)
                throw EKsefSettingsError(QStringLiteral("Wniosek o certyfikat KSeF jest niedostępny."));
            result = enrollment(ARequest, ASigner, ASignedXml);
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            mainObject,
            [this, guard, ARequest, result, error] {
                if (!guard->Alive)
                    return;
                // Cleared before the result is applied: ApplyCertificateResult ends with
                // LoadSettings, whose UpdateEnabledState would otherwise leave the controls
                // disabled.
                FChecking = false;
                if (!error.isEmpty()) {
                    SetStatus(error, true);
                    UpdateEnabledState();
                    return;
                }
                ApplyCertificateResult(ARequest, result);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return true;
}

// Stores the outcome through the manager, offers the new certificate for login where that fits,
// and reloads the window. It runs on the main thread in both modes, as it can open a question.
void TfrmKsefSettings::ApplyCertificateResult(const TKsefCertificateRequest& ARequest, const TKsefOfflineEnrollmentResult& AResult)
{
    TKsefCertificateOutcome outcome;
    try {
        outcome = FManager->ApplyResult(ARequest, AResult, FUser.Login, false);
    } catch (const Exception& e) {
        // Reloads on a failure too, because the pending request may have changed in the database,
        // and sets the error text last so that it stays visible.
        LoadSettings();
        SetStatus(e.Message(), true);
        return;
    }
    QString text = outcome.Text;
    bool error = outcome.Kind == TKsefCertificateOutcomeKind::kcokRejected;
    // An offline certificate signs QR codes and is not used for login, so the offer is made only
    // for an issued authentication certificate.
    if (outcome.Kind == TKsefCertificateOutcomeKind::kcokIssued && ARequest.Purpose == TKsefCertificateType::kctAuthentication) {
        bool failed = false;
        bool asked = false;
        text += OfferCertificateLogin(ARequest.Info.Environment, outcome.Text, failed, asked);
        error = failed;
    }
    // Comes after the offer, which may have changed the login method and even activated the first
    // environment, so that one reload shows it all.
    LoadSettings();
    SetStatus(text, error);
}

// Asks whether to log in with the certificate just obtained and returns a sentence for the status.
// AAsked tells the caller that AText has been shown in the question, and AFailed that the user
// agreed but the change did not succeed. Declining is not a failure, and the certificate stays
// stored.
QString TfrmKsefSettings::OfferCertificateLogin(TKsefEnvironment AEnvironment, const QString& AText, bool& AFailed, bool& AAsked)
{
    AFailed = false;
    AAsked = false;
    TKsefCredentials c;
    // Read from the repository because FSettings has not been reloaded since the certificate was
    // stored. If this method is already in use, there is nothing to ask.
    const bool found = FService->Repository().FindCredentials(FCompany.Id, AEnvironment, c);
    if (found && c.Method == TKsefAuthMethod::kamKsefCertificate)
        return QStringLiteral(" Logowanie do KSeF tym certyfikatem.");
    const QString certificateMethod = KssMethodName(TKsefAuthMethod::kamKsefCertificate);
    QString question = AText + QStringLiteral("\r\n\r\n") +
                       Format(QStringLiteral("Użyć tego certyfikatu do logowania do KSeF (środowisko %s, metoda „%s”)?"), KssEnvName(AEnvironment),
                              certificateMethod);
    if (found && c.Method == TKsefAuthMethod::kamToken)
        question += QStringLiteral(" Zapisany token KSeF zostanie usunięty z programu.");
    else if (found)
        question += Format(QStringLiteral(" Dotychczasowa metoda „%s” zostanie zastąpiona."), KssMethodName(c.Method));
    AAsked = true;
    if (!Confirm(question, QStringLiteral("Certyfikat KSeF"), true, QStringLiteral("Użyj do logowania")))
        return Format(QStringLiteral(" Metoda logowania bez zmian - certyfikat wybierzesz w danych dostępowych („%s”)."), certificateMethod);
    try {
        TKsefCompanySettings current;
        // Has to be read before UseForLogin and the activation, since ActivateFirstEnvironment
        // acts only for a company that had no settings before.
        const bool wasConfigured = FService->Repository().FindSettings(FCompany.Id, current);
        FManager->UseForLogin(FCompany.Id, AEnvironment, FUser.Login);
        return Format(QStringLiteral(" Logowanie do KSeF w środowisku %s: „%s”."), KssEnvName(AEnvironment), certificateMethod) +
               ActivateFirstEnvironment(AEnvironment, wasConfigured);
    } catch (const Exception& e) {
        AFailed = true;
        return QStringLiteral(" Nie zmieniono metody logowania: ") + e.Message();
    }
}

// Lets the user import a certificate for the selected environment and, if it is meant for
// authentication, offers it for login. A closed import window returns false without a status,
// while an error is shown.
bool TfrmKsefSettings::ImportKsefCertificate()
{
    if (FChecking)
        return false;
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - certyfikat KSeF wczytuje użytkownik z prawem zmian ustawień KSeF."), true);
        return false;
    }
    const TKsefEnvironment env = SelectedEnvironment();
    TKsefCertificateImportResult result;
    try {
        if (!CertificateImport || !CertificateImport(env, result))
            return false;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // The text is collected in a local and shown after LoadSettings. A notice is added to it in
    // each case, so the status keeps the notice even when a dialog showed it too.
    QString text = Format(QStringLiteral("Wczytano certyfikat KSeF %s (środowisko %s)."), KsefCertificatePurposeText(result.Purpose), KssEnvName(env));
    bool failed = false;
    bool asked = false;
    if (result.Purpose == TKsefCertificateType::kctAuthentication)
        text += OfferCertificateLogin(env, result.Text(), failed, asked);
    if (!result.Notice.isEmpty())
        text += QLatin1Char(' ') + result.Notice;
    LoadSettings();
    SetStatus(text, failed);
    // The notice gets its own message box just when no question was asked, because the question
    // already contained result.Text(). This covers offline certificates and a login method that
    // needed no change.
    if (!result.Notice.isEmpty() && !asked)
        ShowInformation(result.Text(), QStringLiteral("Certyfikat KSeF"));
    return true;
}

bool TfrmKsefSettings::ShowCertificateImport(TKsefEnvironment AEnvironment, TKsefCertificateImportResult& AResult)
{
    return TfrmKsefCertificateImport::Execute(FManager.get(), FCompany, AEnvironment, FUser.Login, AResult);
}

// ---------------------------------------------------------------------------------------------------------

bool TfrmKsefSettings::RefuseCloseWhileBusy()
{
    // While this flag is set, a worker may be running functions that use this window and its
    // certificate manager. Closing is therefore refused, with a status that says why, until the
    // result has arrived.
    if (FChecking)
        SetStatus(kKssBusy, true);
    return FChecking;
}

void TfrmKsefSettings::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (!FService || !FManager)
        return; // still being built
    // SetLabel writes the theme's colours into the label when it is called, so these two texts are
    // built again to take the new ones. The pointers are tested because the theme can be applied
    // before the controls exist.
    if (FTokenWarning)
        ShowTokenWarning();
    if (FKsefCertificateInfo && FRequestButton)
        ShowKsefCertificate();
}

QWidget* TfrmKsefSettings::InitialFocus() { return FEnvironment; }
