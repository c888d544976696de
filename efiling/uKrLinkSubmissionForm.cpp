/*
 * Builds the send window, fills it from the request and the company's data, and turns what the
 * user picks into a TKrSendOptions. Each signing method has its own group of controls, and
 * changing the method shows that group and hides the others. Certificates are read at most once
 * per window, the first time they are needed. Signing outside the program goes through saving a
 * document, then loading it back signed. Apply checks the chosen method and stores the options,
 * and Execute hands them to the caller only when the window closes with OK.
 */
#include "efiling/uKrLinkSubmissionForm.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"

#include <QFileInfo>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Order matters here: the hooks and combo boxes come first, then the groups, then the company's
// data, and the starting method last, because selecting it already shows and hides the groups.
TfrmKrSubmissionSend::TfrmKrSubmissionSend(QWidget* AOwner, TKrGatewaySubmission* ASubmission, const TKrSubmissionRequest& ARequest)
    : TAppCodeForm(AOwner, QStringLiteral("Wysyłka dokumentu"),
                   Format(QStringLiteral("%s - %s"), ARequest.Structure, TKrGatewaySubmission::GatewayName(ARequest.Structure))),
      FSubmission(ASubmission), FRequest(ARequest)
{
    if (!FSubmission)
        throw EArgumentNilException(QStringLiteral("Okno wysyłki wymaga bramki programu."));
    setWindowTitle(QStringLiteral("Wysyłka dokumentu"));
    resize(680, height());
    // A false result means the user cancelled; a failed write raises from WriteDocument instead.
    FileSaver = [this](const QString& AFileName, const QString& AText) {
        QFileDialog dialog(this, QStringLiteral("Dokument do podpisu"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.setNameFilter(QStringLiteral("Pliki XML (*.xml)"));
        dialog.selectFile(AFileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        return WriteDocument(dialog.selectedFiles().first(), AText);
    };
    // An empty text stands for a cancelled dialog, which LoadSigned takes as no change.
    FileLoader = [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Dokument podpisany (XAdES)"), QString(),
                                                          QStringLiteral("Dokument podpisany (*.xml *.xades);;Wszystkie pliki (*)"));
        return file.isEmpty() ? QString() : ReadSignedDocument(file);
    };

    const QString gatewayName = TKrGatewaySubmission::GatewayName(FRequest.Structure);
    AddLabel(Body(), FRequest.Title + QStringLiteral("\r\nPlik: ") + FRequest.FileName)->setWordWrap(true);
    TLayoutGroup* choice = AddPanel(Body(), TLayoutDirection::Horizontal);
    FGateways = TKrGatewaySubmission::Gateways();
    QStringList gateways;
    // One caption per entry of FGateways, in the same order, because Gateway() uses the combo
    // index to look up that vector.
    for (std::size_t i = 0; i < FGateways.size(); ++i)
        gateways << QStringLiteral("produkcyjna (") + gatewayName + u')';
    FGatewayCombo = AddCombo(choice, QStringLiteral("Bramka:"), gateways, 280);
    FGatewayCombo->setCurrentIndex(0);
    const TKrSignMethods allowed = TKrGatewaySubmission::Methods(FRequest.Structure);
    QStringList methods;
    // This list fixes the order shown to the user. FMethods and the captions grow together, so a
    // combo index is also an index into FMethods.
    for (const TKrSignMethod m : {ksmNone, ksmAuthData, ksmQualified, ksmSignedOutside})
        if (allowed.Contains(m)) {
            FMethods.push_back(m);
            methods << KrSignMethodCaption(m);
        }
    FMethodCombo = AddCombo(choice, QStringLiteral("Podpis:"), methods, 190);
    FHint = AddLabel(Body(), QString(), true);
    FHint->setWordWrap(true);

    FAuthGroup = AddGroup(Body(), QStringLiteral("Dane autoryzujące"));
    TLayoutGroup* names = AddPanel(FAuthGroup, TLayoutDirection::Horizontal);
    FNip = AddText(names, QStringLiteral("NIP:"), 10, 110);
    // The tax number comes from the company's data and can't be edited here, though Apply still
    // reads it back from this field.
    FNip->setEnabled(false);
    FFirstName = AddText(names, QStringLiteral("Imię:"), 30, 150);
    FLastName = AddText(names, QStringLiteral("Nazwisko:"), 81);
    TLayoutGroup* more = AddPanel(FAuthGroup, TLayoutDirection::Horizontal);
    FBirthDate = AddDate(more, QStringLiteral("Data urodzenia:"));
    // The caption asks for the income of two years before the current one: a window opened in 2025
    // names 2023.
    FAmount = AddNumber(more, Format(QStringLiteral("Przychód z zeznania za %d r.:"), QDate::currentDate().year() - 2), 2, 140);

    FCertificateGroup = AddGroup(Body(), QStringLiteral("Podpis kwalifikowany"));
    FCertificate = AddCombo(FCertificateGroup, QStringLiteral("Certyfikat:"), {});

    FOutsideGroup = AddGroup(Body(), QStringLiteral("Podpis poza programem"));
    TLayoutGroup* buttons = AddPanel(FOutsideGroup, TLayoutDirection::Horizontal);
    FSaveButton = AddButton(buttons, QStringLiteral("Zapisz do podpisu..."), TAppIcon::aiSave, [this] { SaveToSign(); });
    FLoadButton = AddButton(buttons, QStringLiteral("Wczytaj podpisany..."), TAppIcon::aiFolder, [this] { LoadSigned(); });
    FSignedInfo = AddLabel(FOutsideGroup, QStringLiteral("Nie wczytano dokumentu podpisanego."), true);
    FSignedInfo->setWordWrap(true);

    // The window closes only when Apply accepts the choices; otherwise it stays open with the
    // reason in the status line.
    FSendButton = AddFooterButton(QStringLiteral("Wyślij"), TAppIcon::aiMail, [this] {
        if (Apply())
            done(mrOk);
    });
    FSendButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    const TJpkAuthData auth = FSubmission->DefaultAuthData(FRequest.CompanyId);
    FNip->setText(auth.Nip);
    FFirstName->setText(auth.FirstName);
    FLastName->setText(auth.LastName);
    // Zero means that no birth date is known, so the field is left as it was created.
    if (auth.BirthDate != 0)
        FBirthDate->SetDate(ToQDate(auth.BirthDate));
    FAmount->SetValue(QVariant::fromValue(Currency()));

    // Authorisation data is proposed only when the structure allows it and the company is a
    // natural person; in other cases the qualified signature is.
    SelectMethod(allowed.Contains(ksmAuthData) && FSubmission->IsNaturalPerson(FRequest.CompanyId) ? ksmAuthData : ksmQualified);
    // Connected after the first selection, so building the window doesn't read the certificate
    // store; showEvent does that when it is needed.
    connect(FMethodCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { MethodChanged(); });
    UpdateFields();
}

// Runs the window modally. The options are reset first, so after a cancel the caller holds
// defaults, not what it passed in.
bool TfrmKrSubmissionSend::Execute(TKrGatewaySubmission& ASubmission, const TKrSubmissionRequest& ARequest, TKrSendOptions& AOptions)
{
    AOptions = TKrSendOptions();
    TfrmKrSubmissionSend form(nullptr, &ASubmission, ARequest);
    if (form.exec() != mrOk)
        return false;
    AOptions = form.Options();
    return true;
}

// Without a valid selection the answer is the production gateway.
TKrGateway TfrmKrSubmissionSend::Gateway() const
{
    const int i = FGatewayCombo ? FGatewayCombo->currentIndex() : -1;
    return i >= 0 && i < static_cast<int>(FGateways.size()) ? FGateways[static_cast<std::size_t>(i)] : kgwProduction;
}

// Without a valid selection the answer is ksmNone, which Apply refuses.
TKrSignMethod TfrmKrSubmissionSend::Method() const
{
    const int i = FMethodCombo ? FMethodCombo->currentIndex() : -1;
    return i >= 0 && i < static_cast<int>(FMethods.size()) ? FMethods[static_cast<std::size_t>(i)] : ksmNone;
}

// Returns false and leaves the selection alone when the gateway isn't among those offered.
bool TfrmKrSubmissionSend::SelectGateway(TKrGateway AGateway)
{
    for (std::size_t i = 0; i < FGateways.size(); ++i)
        if (FGateways[i] == AGateway) {
            FGatewayCombo->setCurrentIndex(static_cast<int>(i));
            return true;
        }
    return false;
}

bool TfrmKrSubmissionSend::SelectMethod(TKrSignMethod AMethod)
{
    bool found = false;
    for (std::size_t i = 0; i < FMethods.size(); ++i)
        if (FMethods[i] == AMethod) {
            FMethodCombo->setCurrentIndex(static_cast<int>(i));
            found = true;
            break;
        }
    // Called directly because the combo box sends no change signal when the index stays the same,
    // and during construction nothing is connected yet.
    UpdateFields();
    return found;
}

void TfrmKrSubmissionSend::UpdateFields()
{
    // Does nothing until all three groups exist.
    if (!FAuthGroup || !FCertificateGroup || !FOutsideGroup)
        return;
    const TKrSignMethod method = Method();
    SetControlVisible(FAuthGroup, method == ksmAuthData);
    SetControlVisible(FCertificateGroup, method == ksmQualified);
    SetControlVisible(FOutsideGroup, method == ksmSignedOutside);
    FHint->setText(TKrGatewaySubmission::MethodHint(FRequest.Structure, method));
}

// A qualified signature preselected by the constructor raised no MethodChanged, so its
// certificates are loaded here.
void TfrmKrSubmissionSend::showEvent(QShowEvent* AEvent)
{
    TAppCodeForm::showEvent(AEvent);
    if (Method() == ksmQualified)
        LoadCertificates();
}

void TfrmKrSubmissionSend::MethodChanged()
{
    UpdateFields();
    if (Method() == ksmQualified)
        LoadCertificates();
}

void TfrmKrSubmissionSend::LoadCertificates()
{
    if (FCertificatesLoaded)
        return;
    // Set before the attempt, so a failed read also counts and isn't repeated in this window.
    FCertificatesLoaded = true;
    FCertificates.clear();
    try {
        // A replaced list wins. With only SignerFunc assigned the Windows store isn't touched and
        // the list stays empty.
        if (CertificatesFunc)
            FCertificates = CertificatesFunc();
        else if (!SignerFunc)
            FCertificates = ListSigningCertificates(false);
    } catch (const Exception& e) {
        FCertificates.clear();
        SetStatus(QStringLiteral("Nie odczytano certyfikatów z magazynu Windows: ") + e.Message(), true);
    }
    FCertificate->clear();
    // Items follow the order of FCertificates; Apply finds the thumbprint by the combo index.
    for (const TKsefCertificateInfo& c : FCertificates)
        FCertificate->addItem(KsefCertificateCaption(c));
    FCertificate->setCurrentIndex(FCertificates.isEmpty() ? -1 : LastCertificateIndex(FCertificates, 0));
}

bool TfrmKrSubmissionSend::SaveToSign()
{
    QString document, error;
    if (!FSubmission->DocumentToSign(FRequest, Gateway(), document, error)) {
        SetStatus(QStringLiteral("Nie przygotowano dokumentu do podpisu: ") + error, true);
        return false;
    }
    // For a return the saved document is the return itself and keeps its name. For a JPK file it
    // is the upload metadata, so a file named a.xml is saved as InitUpload_a.xml.
    const QString name = TKrGatewaySubmission::IsEDeclaration(FRequest.Structure) ? FRequest.FileName
                                                                                  : QStringLiteral("InitUpload_") + FRequest.FileName;
    if (!FileSaver || !FileSaver(name, document))
        return false;
    // Recorded only after the file is saved; Apply compares this gateway with the one chosen at
    // sending.
    FPrepared = true;
    FPreparedGateway = Gateway();
    // A signed file loaded earlier belongs to the previous save, so it has to be loaded again.
    FSignedDocument.clear();
    const QString text = QStringLiteral("Zapisano dokument do podpisu - podpisz go i wczytaj plik podpisany.");
    FSignedInfo->setText(text);
    SetStatus(text);
    return true;
}

bool TfrmKrSubmissionSend::LoadSigned()
{
    QString text;
    try {
        text = FileLoader ? FileLoader() : QString();
    } catch (const Exception& e) {
        // A file too large or unreadable leaves the loaded one as it was.
        SetStatus(e.Message(), true);
        return false;
    }
    // A cancelled dialog or a blank file keeps the document loaded before.
    if (text.trimmed().isEmpty())
        return false;
    // Looks for the XML Signature namespace in the text, which catches the unsigned file being
    // picked by mistake.
    if (!KrHasXmlSignature(text)) {
        SetStatus(QStringLiteral("Wczytany plik nie zawiera podpisu elektronicznego (XAdES)."), true);
        return false;
    }
    FSignedDocument = text;
    const QString info = Format(QStringLiteral("Wczytano dokument podpisany (%d znaków)."), static_cast<int>(text.size()));
    FSignedInfo->setText(info);
    SetStatus(info);
    return true;
}

// Works on a local copy and stores it in FOptions only at the end, so a refused attempt leaves the
// earlier options unchanged.
bool TfrmKrSubmissionSend::Apply()
{
    TKrSendOptions options;
    options.Gateway = Gateway();
    options.Method = Method();
    switch (options.Method) {
    case ksmAuthData: {
        options.AuthData.Nip = FNip->text().trimmed();
        options.AuthData.FirstName = FFirstName->text().trimmed();
        options.AuthData.LastName = FLastName->text().trimmed();
        const QDate birth = FBirthDate->Date();
        // Zero is the mark for no date, so an invalid date, or one that converts to zero or less,
        // leaves BirthDate at its default.
        if (birth.isValid() && DateTimeFromQDate(birth) > 0)
            options.AuthData.BirthDate = DateOf(DateTimeFromQDate(birth));
        options.AuthData.Amount = FAmount->AsCurrency();
        const QString error = options.AuthData.Validate();
        if (!error.isEmpty()) {
            SetStatus(error, true);
            return false;
        }
        break;
    }
    case ksmQualified:
        try {
            if (SignerFunc) {
                options.Signer = SignerFunc();
            } else {
                // Returns at once when the list is already loaded; otherwise fills it, as when
                // Apply is called without the window being shown.
                LoadCertificates();
                const int i = FCertificate->currentIndex();
                if (i < 0 || i >= FCertificates.size()) {
                    SetStatus(SigningCertificatesHint(static_cast<int>(FCertificates.size())), true);
                    return false;
                }
                options.Signer = TKsefStoreSigner::Create(FCertificates.at(i).Thumbprint);
                // Reached only after the signer was created, so a certificate that can't be opened
                // isn't remembered.
                RememberLastCertificate(FCertificates.at(i).Thumbprint);
            }
        } catch (const Exception& e) {
            SetStatus(QStringLiteral("Certyfikat niedostępny: ") + e.Message(), true);
            return false;
        }
        // Covers a SignerFunc that returns no signer.
        if (!options.Signer) {
            SetStatus(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."), true);
            return false;
        }
        break;
    case ksmSignedOutside:
        if (FSignedDocument.trimmed().isEmpty()) {
            SetStatus(QStringLiteral("Zapisz dokument do podpisu, podpisz go i wczytaj plik podpisany."), true);
            return false;
        }
        // Signed JPK metadata fits only the package prepared with it, so it must have been saved
        // in this same window and for the gateway now chosen. A CIT-8 return is signed whole and
        // needs no such match.
        if (!TKrGatewaySubmission::IsEDeclaration(FRequest.Structure) && !(FPrepared && FPreparedGateway == options.Gateway)) {
            SetStatus(QStringLiteral("Metadane do podpisu zapisano dla innej bramki albo w innej sesji - zapisz je ponownie."), true);
            return false;
        }
        options.SignedDocument = FSignedDocument;
        break;
    case ksmNone:
        SetStatus(QStringLiteral("Wybierz sposób podpisu."), true);
        return false;
    }
    FOptions = options;
    return true;
}

QWidget* TfrmKrSubmissionSend::InitialFocus() { return FMethodCombo; }

// Replaces the file's content with the text in UTF-8. It returns true or raises, never false.
bool TfrmKrSubmissionSend::WriteDocument(const QString& AFileName, const QString& AText)
{
    QFile file(AFileName);
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, owner))
        throw Exception(Format(QStringLiteral("Nie zapisano pliku %s: %s"), AFileName, DeviceErrorText(file)));
    // An existing file keeps its mode on open: the document is the user's alone either way.
    file.setPermissions(owner);
    const QByteArray bytes = AText.toUtf8();
    // Writes are buffered, so an error such as a full disk may show only at the flush; both steps
    // are checked.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(Format(QStringLiteral("Nie zapisano pliku %s: %s"), AFileName, DeviceErrorText(file)));
    return true;
}

QString TfrmKrSubmissionSend::ReadSignedDocument(const QString& AFileName)
{
    // The limit is 20 × 1024 × 1024 = 20971520 bytes; a file of exactly that size still passes.
    if (QFileInfo(AFileName).size() > KrSignedFileMaxBytes)
        throw Exception(KrSignedFileTooLargeMessage());
    // Only a regular file, read to the cap: a device or a FIFO picked here never hangs the window.
    try {
        return QString::fromUtf8(ReadOutsideFile(AFileName, KrSignedFileMaxBytes));
    } catch (const EOutsideFileError& e) {
        // Raised again with the file name added; LoadSigned shows the message in the status line.
        throw Exception(Format(QStringLiteral("Nie odczytano pliku %s: %s"), AFileName, e.Reason()));
    }
}

// Puts Execute in the shared slot, replacing whatever was there.
void RegisterKrSubmissionWindow()
{
    DefaultSendOptionsFunc() = [](TKrGatewaySubmission& ASubmission, const TKrSubmissionRequest& ARequest, TKrSendOptions& AOptions) {
        return TfrmKrSubmissionSend::Execute(ASubmission, ARequest, AOptions);
    };
}

// An empty std::function tests as false and raises when called, so code using the slot has to test
// it first.
void UnregisterKrSubmissionWindow() { DefaultSendOptionsFunc() = nullptr; }
