/*
 * Builds the controls that settle how a declaration leaves the program and turns the user's choice
 * into a signer, a signed text or a plain description. The method combo drives the rest:
 * MethodChanged calls UpdateFields, which shows the fields that method needs and loads
 * certificates on first use. Prepare later reads the same controls, after checking the flag set by
 * SetCanSend. Combo positions serve as keys, so each combo must keep the order of its list or
 * enum. SignerFunc and SignedFileFunc, when set, stand in for the certificate store and the file
 * dialog.
 */
#include "efiling/uEDeclarationSendControls.h"

#include "platform/rtl/OutsideFile.h"

#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

// Returns a reference to one shared function object, so assigning to the result changes the dialog
// for every panel in the process.
TEDeclarationOpenFileFunc& EDeclarationOpenFileFunc()
{
    static TEDeclarationOpenFileFunc func = [](QWidget* AOwner, const QString& ATitle, const QString& AFilter) {
        return QFileDialog::getOpenFileName(AOwner, ATitle, QString(), AFilter);
    };
    return func;
}

// FEnvironments holds production alone, so SetEnvironment with edeTest finds no index and leaves
// the combo as it is.
TEDeclarationSendControls::TEDeclarationSendControls(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ADocumentName)
    : QObject(AForm), FForm(AForm), FDocumentName(ADocumentName), FEnvironments{TEDeclarationEnvironment::edeProduction}
{
    QStringList environments;
    for (const TEDeclarationEnvironment e : FEnvironments)
        environments << EDeclarationEnvironmentCaption(e);
    FEnvironment = FForm->AddCombo(AParent, QStringLiteral("Bramka:"), environments, 290);
    FEnvironment->setCurrentIndex(0);
    // The captions must stay in the order of TEDeclarationSendMethod, because Method and SetMethod
    // cast between the index and the enum.
    FMethod = FForm->AddCombo(AParent, QStringLiteral("Podpis:"),
                              {QStringLiteral("dane autoryzujące"), QStringLiteral("podpis kwalifikowany"), QStringLiteral("podpisany poza programem")},
                              170);
    FMethod->setCurrentIndex(0);
    FMethod->setToolTip(QStringLiteral("Dane autoryzujące - tylko podatnik; pełnomocnik (UPL-1) - swój podpis kwalifikowany; e-Deklaracje nie "
                                       "przyjmują profilu zaufanego."));
    // Connected after the first setCurrentIndex, so building the panel puts no hint in the status
    // line. UpdateFields is called by hand at the end, once the amount and certificate fields it
    // touches exist.
    connect(FMethod, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { MethodChanged(); });
    // The year is fixed when the panel is built: one opened in 2025 asks for the revenue of the
    // 2023 return.
    FAuthAmount = FForm->AddNumber(AParent, QStringLiteral("Przychód z zeznania za %1 r.:").arg(QDate::currentDate().year() - 2), 2, 130);
    FCertificate = FForm->AddCombo(AParent, QStringLiteral("Certyfikat:"), {}, 260);
    UpdateFields();
}

TEDeclarationEnvironment TEDeclarationSendControls::Environment() const
{
    const int i = FEnvironment->currentIndex();
    return i >= 0 && i < FEnvironments.size() ? FEnvironments.at(i) : TEDeclarationEnvironment::edeProduction;
}

void TEDeclarationSendControls::SetEnvironment(TEDeclarationEnvironment AEnvironment)
{
    const qsizetype i = FEnvironments.indexOf(AEnvironment);
    if (i >= 0)
        FEnvironment->setCurrentIndex(static_cast<int>(i));
}

TEDeclarationSendMethod TEDeclarationSendControls::Method() const
{
    // Index 0 and the "nothing selected" index -1 both give esmAuthData; 1 and 2 are cast to
    // esmSignature and esmSignedFile.
    const int i = FMethod->currentIndex();
    return i < 1 ? TEDeclarationSendMethod::esmAuthData : static_cast<TEDeclarationSendMethod>(i);
}

void TEDeclarationSendControls::SetMethod(TEDeclarationSendMethod AMethod)
{
    // While the flag is up MethodChanged leaves the status line alone, so only a choice made by
    // the user shows a hint. The guard lowers it on every way out.
    FSettingMethod = true;
    const auto reset = qScopeGuard([this] { FSettingMethod = false; });
    FMethod->setCurrentIndex(static_cast<int>(AMethod));
    // Needed when the index did not change: the combo then emits no signal and the fields would
    // not be refreshed.
    UpdateFields();
}

Currency TEDeclarationSendControls::AuthAmount() const { return FAuthAmount->Value().isNull() ? Currency() : FAuthAmount->AsCurrency(); }

void TEDeclarationSendControls::SetAuthAmount(Currency AAmount) { FAuthAmount->SetValue(AAmount.ToDouble()); }

void TEDeclarationSendControls::UpdateFields()
{
    const TEDeclarationSendMethod m = Method();
    FForm->SetControlVisible(FAuthAmount, m == TEDeclarationSendMethod::esmAuthData);
    FForm->SetControlVisible(FCertificate, m == TEDeclarationSendMethod::esmSignature);
    // The store is read at the first switch to a qualified signature, not when the window opens,
    // and not at all when SignerFunc supplies the signer.
    if (m == TEDeclarationSendMethod::esmSignature && !FCertificatesLoaded && !SignerFunc)
        LoadCertificates();
}

void TEDeclarationSendControls::MethodChanged()
{
    UpdateFields();
    if (!FSettingMethod)
        FForm->SetStatus(MethodHint(Method()));
}

void TEDeclarationSendControls::LoadCertificates()
{
    // Set before the attempt, so a store that fails to read is not asked again at each change of
    // method.
    FCertificatesLoaded = true;
    FCertificate->clear();
    try {
        FCertificates = ListSigningCertificates(false);
    } catch (const Exception& e) {
        // Keeps the list as empty as the combo; Prepare then finds no valid index and answers with
        // the certificate hint instead of using a stale entry.
        FCertificates.clear();
        FForm->SetStatus(QStringLiteral("Nie odczytano certyfikatów z magazynu Windows: ") + e.Message(), true);
        return;
    }
    for (const TKsefCertificateInfo& c : FCertificates)
        FCertificate->addItem(KsefCertificateCaption(c));
    if (!FCertificates.isEmpty())
        FCertificate->setCurrentIndex(LastCertificateIndex(FCertificates, 0));
}

QString TEDeclarationSendControls::MethodHint(TEDeclarationSendMethod AMethod)
{
    switch (AMethod) {
    case TEDeclarationSendMethod::esmAuthData:
        return QStringLiteral("Dane autoryzujące - tylko podatnik będący osobą fizyczną; pełnomocnik (np. księgowa) ich nie użyje (e-Deklaracje "
                              "odrzucą plik) - podpisuje swoim podpisem kwalifikowanym po złożeniu UPL-1.");
    case TEDeclarationSendMethod::esmSignature:
        return QStringLiteral("Podpis kwalifikowany podatnika albo pełnomocnika (np. księgowej), który wcześniej złożył w urzędzie skarbowym "
                              "pełnomocnictwo UPL-1.");
    case TEDeclarationSendMethod::esmSignedFile:
        return QStringLiteral("Plik podpisany poza programem - tylko podpisem kwalifikowanym (XAdES): e-Deklaracje nie przyjmują profilu zaufanego "
                              "ani podpisu osobistego. Pełnomocnik - po złożeniu UPL-1.");
    }
    return QString();
}

// Clears all outputs first, so a refusal carries nothing over from an earlier call. For
// authorisation data neither ASigner nor ASignedXml is filled: the caller reads AuthAmount itself.
bool TEDeclarationSendControls::Prepare(IKsefSignerPtr& ASigner, QString& ASignedXml, QString& AHow, QString& AError)
{
    ASigner.reset();
    ASignedXml.clear();
    AHow.clear();
    AError.clear();
    if (!FCanSend) {
        AError = NoPermissionMessage(TUserPermission::upSend);
        return false;
    }
    try {
        switch (Method()) {
        case TEDeclarationSendMethod::esmSignature: {
            if (SignerFunc) {
                ASigner = SignerFunc();
            } else {
                const int i = FCertificate->currentIndex();
                if (i < 0 || i >= FCertificates.size()) {
                    AError = SigningCertificatesHint(static_cast<int>(FCertificates.size()));
                    return false;
                }
                ASigner = TKsefStoreSigner::Create(FCertificates.at(i).Thumbprint);
                // Reached only when Create did not throw, so a certificate that could not be
                // opened is not remembered.
                RememberLastCertificate(FCertificates.at(i).Thumbprint);
            }
            // Also catches a SignerFunc that returns null; the certificate is read from the signer
            // just below.
            if (!ASigner) {
                AError = SigningCertificatesHint(0);
                return false;
            }
            AHow = QStringLiteral("z podpisem kwalifikowanym (") + ASigner->Certificate().DisplayName + u')';
            return true;
        }
        case TEDeclarationSendMethod::esmSignedFile: {
            QString text;
            if (SignedFileFunc) {
                text = SignedFileFunc();
            } else {
                const QString path = EDeclarationOpenFileFunc()(FForm, FDocumentName + QStringLiteral(" (podpis kwalifikowany, XAdES)"),
                                                                QStringLiteral("Dokument podpisany (*.xml)"));
                if (path.isEmpty())
                    return false;
                // Nothing of a file this large is read: no declaration comes near it.
                if (QFileInfo(path).size() > EDeclarationMaxSignedFileBytes) {
                    AError = QStringLiteral("Plik podpisany jest większy niż 20 MB - to nie jest podpisana deklaracja.");
                    return false;
                }
                // Only a regular file, read to the cap: a device or a FIFO picked here never hangs the window.
                try {
                    text = QString::fromUtf8(ReadOutsideFile(path, EDeclarationMaxSignedFileBytes));
                } catch (const EOutsideFileError& e) {
                    AError = QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, e.Reason());
                    return false;
                }
            }
            if (text.trimmed().isEmpty())
                return false;
            ASignedXml = text;
            AHow = QStringLiteral("podpisany poza programem");
            return true;
        }
        case TEDeclarationSendMethod::esmAuthData:
            AHow = QStringLiteral("z danymi autoryzującymi (przychód %1 zł)").arg(PrintAmount(AuthAmount()));
            return true;
        }
    } catch (const Exception& e) {
        // An exception may come after the signer was made, for instance while its certificate is
        // read; the reset keeps a false result from handing out a signer.
        ASigner.reset();
        AError = e.Message();
    }
    return false;
}
