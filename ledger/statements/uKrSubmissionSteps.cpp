/*
 * Wraps the slow or fallible steps around a gateway submission so that a window gets a plain
 * result back. The send and the status query run under a wait display and report cancellation,
 * each in its own way. KrReadUpoFile turns file problems into EKrError, which is what
 * KrLoadUpoStep catches when a loader raises it. The step functions differ in which exceptions
 * they catch; anything else passes on to the caller.
 */
#include "ledger/statements/uKrSubmissionSteps.h"
#include "efiling/uXmlVisualization.h"
#include "ledger/core/uKr.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/rtl/WorkCancel.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDocumentView.h"
#include "ui/uAppFileFolder.h"

#include <QFileDialog>
#include <QFileInfo>

TKrSubmissionResult KrSendUnderWait(IKrSubmission& ASubmission, const TKrSubmissionRequest& ARequest, const QString& ATitle,
                                    const QString& AStep, const QString& AGatewayTitle)
{
    TKrSubmissionResult result;
    // The scope must exist before Send and outlive it, because its Cancelled answer is read
    // afterwards.
    TAppNetworkScope network(ATitle, AStep, AGatewayTitle);
    result = ASubmission.Send(ARequest);
    // A cancel replaces every outcome except kssSent, so an error caused by the interruption is
    // shown as a cancellation.
    if (network.Cancelled() && result.State != kssSent)
        result = KrSubmissionCancelled();
    return result;
}

bool KrStatusUnderWait(const std::shared_ptr<IKrSubmission>& ASubmission, const QString& AStructure, const QString& AReference,
                       TKrGateway AGateway, const QString& ATitle, const QString& AStep, const QString& AGatewayTitle,
                       TKrSubmissionResult& AStatus)
{
    bool cancelled = false;
    // The worker's lambda holds its own shared pointer, so the submission object lives as long as
    // the lambda does.
    const std::shared_ptr<IKrSubmission> submission = ASubmission;
    // What the gateway answers is stored by the caller, on the main thread.
    TAppBackgroundWork::Run(
        ATitle,
        [&AStatus, &cancelled, submission, AStructure, AReference, AGateway](const TAppWorkProgress&) {
            // AStatus is assigned even when the user cancelled, so callers must look at the
            // returned flag before using it.
            AStatus = submission->CheckStatus(AStructure, AReference, AGateway);
            cancelled = WorkCancelRequested();
        },
        AStep, AGatewayTitle, true);
    return !cancelled;
}

QString KrReadUpoFile(QWidget* AParent, qint64 AMaxBytes, const QString& ANotUpoMessage)
{
    const QString path = QFileDialog::getOpenFileName(AParent, QString(), InAppLastFolder(QString()), QStringLiteral("Pliki XML (*.xml)"));
    if (path.isEmpty())
        return QString();
    RememberAppFolder(path);
    // Refuses an oversized file before any of it is read.
    if (QFileInfo(path).size() > AMaxBytes)
        throw EKrError(ANotUpoMessage);
    QByteArray bytes;
    try {
        bytes = ReadOutsideFile(path, AMaxBytes);
    } catch (const EOutsideFileError& e) {
        // The size is asked again because the file may have grown since the first check; that
        // case, like a failure without a reason, gets the caller's message instead of a read
        // error.
        if (e.Reason().isEmpty() || QFileInfo(path).size() > AMaxBytes)
            throw EKrError(ANotUpoMessage);
        throw EKrError(QStringLiteral("Nie udało się odczytać pliku ") + path + QStringLiteral(": ") + e.Reason());
    }
    // The mark is three bytes in UTF-8 and would otherwise stay in the text as an invisible first
    // character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

void KrShowUpo(const QString& ATitle, const QString& AUpo)
{
    TfrmAppDocumentView::Open(ATitle, QStringLiteral("Urzędowe Poświadczenie Odbioru"), TXmlVisualization::UpoToHtml(AUpo, ATitle),
                              QStringLiteral("UPO.html"));
}

// Catches EKrError only; other exceptions leave this function.
bool KrStoreStep(TAppCodeForm& AForm, const std::function<void()>& AStore)
{
    try {
        AStore();
    } catch (const EKrError& e) {
        AForm.SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

// False has two sources: a saver that answered false, which leaves the status line unchanged, and
// an exception, which writes its message there.
bool KrSaveTextStep(TAppCodeForm& AForm, const TKrTextSaverFunc& ASaver, const QString& AName, const QString& AText,
                    const QString& ADoneText)
{
    try {
        if (!ASaver(AName, AText))
            return false;
    } catch (const Exception& e) {
        AForm.SetStatus(e.Message(), true);
        return false;
    }
    AForm.SetStatus(ADoneText);
    return true;
}

bool KrViewTextStep(TAppCodeForm& AForm, const TKrTextViewerFunc& AViewer, const QString& ATitle, const QString& AText,
                    const QString& AUnavailableText)
{
    try {
        AViewer(ATitle, AText);
    } catch (const std::exception& e) {
        // The platform's Exception carries its message as a QString; for any other standard
        // exception the what() bytes are decoded in the local 8-bit encoding.
        const auto* own = dynamic_cast<const Exception*>(&e);
        AForm.SetStatus(AUnavailableText + (own ? own->Message() : QString::fromLocal8Bit(e.what())), true);
        return false;
    }
    return true;
}

QString KrLoadUpoStep(TAppCodeForm& AForm, const TKrUpoLoaderFunc& ALoader)
{
    QString text;
    try {
        text = ALoader();
    } catch (const EKrError& e) {
        AForm.SetStatus(e.Message(), true);
        return QString();
    }
    // Text of white space alone counts as no receipt; other text is returned untrimmed.
    return text.trimmed().isEmpty() ? QString() : text;
}
