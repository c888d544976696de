/*
 * Takes an official file through its life with the gateway: stored, sent, asked about, its receipt
 * loaded, shown and saved. Each step runs the same way: checks first, then the outside call, then
 * the caller's store callback, then Reload with the file's id, and the outcome text last, so that
 * nothing the reload writes to the status line hides it. The panel holds no file of its own; ids,
 * requests and stores come in with each call, while the texts, the gateway and the hooks are
 * shared by all steps. Failures that are caught end as a status text and false.
 */
#include "efiling/uOfficialSendPanel.h"

#include "efiling/uXmlVisualization.h"
#include "ledger/core/uKr.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/rtl/WorkCancel.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDocumentView.h"
#include "ui/uAppFileFolder.h"
#include "users/uUsers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// The cancel flag is read while the network scope is still alive, and only after Send has
// returned. A result that came back as kssSent is kept even when the user cancelled, since the
// gateway already holds the document.
TKrSubmissionResult KrSendUnderWait(IKrSubmission& ASubmission, const TKrSubmissionRequest& ARequest, const QString& ATitle,
                                    const QString& AStep, const QString& AGatewayTitle)
{
    TKrSubmissionResult result;
    TAppNetworkScope network(ATitle, AStep, AGatewayTitle);
    result = ASubmission.Send(ARequest);
    if (network.Cancelled() && result.State != kssSent)
        result = KrSubmissionCancelled();
    return result;
}

// Both AStatus and the local flag are captured by reference, so this relies on Run returning only
// after the work has ended. AStatus may be filled even when the answer is false; the caller must
// then ignore it.
bool KrStatusUnderWait(const std::shared_ptr<IKrSubmission>& ASubmission, const QString& AStructure, const QString& AReference,
                       TKrGateway AGateway, const QString& ATitle, const QString& AStep, const QString& AGatewayTitle,
                       TKrSubmissionResult& AStatus)
{
    bool cancelled = false;
    // A shared copy held by the work keeps the gateway object alive even if the window is given
    // another one meanwhile.
    const std::shared_ptr<IKrSubmission> submission = ASubmission;
    // What the gateway answers is stored by the caller, on the main thread.
    TAppBackgroundWork::Run(
        ATitle,
        [&AStatus, &cancelled, submission, AStructure, AReference, AGateway](const TAppWorkProgress&) {
            AStatus = submission->CheckStatus(AStructure, AReference, AGateway);
            // Asked inside the work and after the answer, so a cancel during the exchange counts
            // even if CheckStatus returned normally.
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
    // Remembered before the file is checked, so a refused file still leaves the next dialog in its
    // folder.
    RememberAppFolder(path);
    // An oversized file is refused by its size alone, before any of it is read.
    if (QFileInfo(path).size() > AMaxBytes)
        throw EKrError(ANotUpoMessage);
    QByteArray bytes;
    try {
        bytes = ReadOutsideFile(path, AMaxBytes);
    } catch (const EOutsideFileError& e) {
        // The size is asked again because the file may have grown since the first check; that
        // case, and a failure without a reason, get the general message instead of a sentence
        // ending in nothing.
        if (e.Reason().isEmpty() || QFileInfo(path).size() > AMaxBytes)
            throw EKrError(ANotUpoMessage);
        throw EKrError(QStringLiteral("Nie udało się odczytać pliku ") + path + QStringLiteral(": ") + e.Reason());
    }
    // The mark takes exactly three bytes in UTF-8 and is dropped before decoding, so the text
    // starts with the XML itself.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

void KrShowUpo(const QString& ATitle, const QString& AUpo)
{
    TfrmAppDocumentView::Open(ATitle, QStringLiteral("Urzędowe Poświadczenie Odbioru"), TXmlVisualization::UpoToHtml(AUpo, ATitle),
                              QStringLiteral("UPO.html"));
}

// With the forms Zeznanie, zeznanie, zeznania and przyjęte, NotSent becomes "Nie wysłano zeznania:
// " and UpoStored "Zapisano UPO - zeznanie przyjęte.". SchemaRefused, SentNotStored and
// NoSendRight stay empty, and Rejected has to be set by the window before a status check can
// report a rejection.
TOfficialFileKind OfficialFileKind(const QString& ATitle, const QString& AGatewayTitle, const TOfficialFileNoun& ANoun)
{
    TOfficialFileKind k;
    k.Title = ATitle;
    k.GatewayTitle = AGatewayTitle;
    k.SendCancelled = QStringLiteral("Anulowano wysyłkę ") + ANoun.Genitive + QLatin1Char('.');
    k.NotSent = QStringLiteral("Nie wysłano ") + ANoun.Genitive + QStringLiteral(": ");
    // The three %s are left for Send, which fills them in this order: gateway, way of signing,
    // reference. A changed text must keep their number and order.
    k.Sent = QStringLiteral("Wysłano ") + ANoun.Accusative + QStringLiteral(" (bramka %s, %s) - numer referencyjny %s. Sprawdź stan, aby pobrać UPO.");
    k.Accepted = ANoun.Nominative + QLatin1Char(' ') + ANoun.Accepted + QStringLiteral(" - zapisano UPO (Podgląd UPO - wydruk, Zapisz UPO... - plik).");
    k.InProgress = ANoun.Nominative + QStringLiteral(" w trakcie przetwarzania: %s. Sprawdź stan później.");
    k.UpoStored = QStringLiteral("Zapisano UPO - ") + ANoun.Nominative.toLower() + QLatin1Char(' ') + ANoun.Accepted + QLatin1Char('.');
    return k;
}

TOfficialSendPanel::TOfficialSendPanel(TAppCodeForm& AForm, TOfficialFileKind AKind, std::shared_ptr<IKrSubmission> ASubmission)
    : FForm(AForm), FKind(std::move(AKind)), FSubmission(std::move(ASubmission))
{
    // The default captures this, so the panel must stay at one address while in use;
    // TOfficialSendHost holds it by unique_ptr.
    Status = [this](const QString& AText, bool AIsError) { FForm.SetStatus(AText, AIsError); };
    UpoViewer = KrShowUpo;
}

void TOfficialSendPanel::AddButtons(TLayoutGroup* AParent, const TOfficialSendActions& AActions)
{
    FSendButton = FForm.AddButton(AParent, QStringLiteral("Wyślij"), TAppIcon::aiMail, AActions.Send);
    FStatusButton = FForm.AddButton(AParent, QStringLiteral("Sprawdź stan"), TAppIcon::aiVerify, AActions.CheckStatus);
    FUpoButton = FForm.AddButton(AParent, QStringLiteral("Wczytaj UPO..."), TAppIcon::aiFolder, AActions.LoadUpo);
    FUpoViewButton = FForm.AddButton(AParent, QStringLiteral("Podgląd UPO"), TAppIcon::aiPrint, AActions.ViewUpo);
    FUpoSaveButton = FForm.AddButton(AParent, QStringLiteral("Zapisz UPO..."), TAppIcon::aiSave, AActions.SaveUpo);
    // Without an action the button is not made and its pointer stays null, so users of
    // CorrectionButton and DeleteButton must allow for null.
    if (AActions.Correction)
        FCorrectionButton = FForm.AddButton(AParent, QStringLiteral("Korekta"), TAppIcon::aiAdd, AActions.Correction);
    if (AActions.Delete)
        FDeleteButton = FForm.AddButton(AParent, QStringLiteral("Usuń"), TAppIcon::aiDelete, AActions.Delete);
}

// False means only that the store failed. An outdated form still answers true, because the file is
// already kept by then; it just ends with an error text.
bool TOfficialSendPanel::StoreBuilt(const TOfficialBuilt& ABuilt)
{
    qint32 id = 0;
    if (!StoreStep([&] { id = ABuilt.Store(); }))
        return false;
    Reloaded(id);
    const TKrFormCheck check = ABuilt.FormCheck();
    // The warning is added before ShowIssues runs, so that the list shown can include it. A form
    // that is neither current nor outdated gets the warning and still ends with Done.
    if (!check.IsCurrent() && !check.Text.isEmpty())
        ABuilt.Warn(check.Text);
    ABuilt.ShowIssues(check.IsOutdated());
    if (check.IsOutdated())
        Status(ABuilt.Outdated(check.Text), true);
    else
        Status(ABuilt.Done(), false);
    return true;
}

bool TOfficialSendPanel::RequireSendRight()
{
    // A SendRight that was not set counts as no right, so a window that forgets it cannot send.
    if (SendRight && SendRight())
        return true;
    Status(FKind.NoSendRight.isEmpty() ? NoPermissionMessage(upSend) : FKind.NoSendRight, true);
    return false;
}

// The schema message wins over the outdated form when both apply. Empty text means the file may
// go, the same meaning TOfficialSend::Refusal uses.
QString TOfficialSendPanel::SchemaRefusal(const QString& AMessage, const TKrFormCheck& ACheck) const
{
    if (!AMessage.isEmpty())
        return FKind.SchemaRefused + AMessage;
    if (ACheck.IsOutdated())
        return QStringLiteral("Nie wysłano - ") + ACheck.Text;
    return QString();
}

// True only when the gateway took the file and its reference was stored. Without a gateway it
// returns false with no text, before the right is even asked.
bool TOfficialSendPanel::Send(const TOfficialSend& ASend)
{
    if (!FSubmission || !RequireSendRight())
        return false;
    if (ASend.Refusal) {
        const QString refusal = ASend.Refusal();
        if (!refusal.isEmpty()) {
            Status(refusal, true);
            return false;
        }
    }
    // The window stays here; every exchange with the gateway runs on a worker under a wait state.
    const TKrSubmissionResult result = KrSendUnderWait(*FSubmission, ASend.Request, FKind.Title, ASend.Step, FKind.GatewayTitle);
    if (result.State == kssCancelled) {
        Status(FKind.SendCancelled, false);
        return false;
    }
    const QString reference = result.Reference.trimmed();
    // A sent state without a reference is treated as not sent, since CheckStatus would have
    // nothing to ask by.
    if (result.State != kssSent || reference.isEmpty()) {
        Status(FKind.NotSent + result.Text(), true);
        return false;
    }
    // The gateway has the file from here on, so a failed store must not read like a failed send;
    // SentNotStored lets the user keep the reference that was not saved.
    try {
        ASend.Store(result, reference);
    } catch (const EKrError& e) {
        Status(FKind.SentNotStored.isEmpty() ? e.Message() : Format(FKind.SentNotStored, {reference, e.Message()}), true);
        return false;
    }
    Reloaded(ASend.Id);
    Status(Format(FKind.Sent, {KrGatewayCaption(result.Gateway), KrSignMethodCaption(result.Method), reference}), false);
    return true;
}

// True means the answer was stored, whatever it said: a rejected file also returns true, with its
// text shown as an error.
bool TOfficialSendPanel::CheckStatus(const TOfficialStatusCheck& ACheck)
{
    if (!FSubmission || !RequireSendRight())
        return false;
    TKrSubmissionResult answer;
    if (!KrStatusUnderWait(FSubmission, ACheck.Structure, ACheck.Reference, ACheck.Gateway, FKind.Title, ACheck.Step, FKind.GatewayTitle,
                           answer)) {
        Status(ACheck.Cancelled, ACheck.CancelledIsError);
        return false;
    }
    // Starts as sent, so an Apply that leaves the state alone is reported as still in progress.
    TOfficialFileState state = TOfficialFileState::ofsSent;
    QString text;
    try {
        // The same text serves twice: as the reason when Apply returns false, and as the gateway's
        // text for a rejected or pending file.
        if (!ACheck.Apply(answer, state, text)) {
            Status(QStringLiteral("Nie sprawdzono stanu wysyłki: ") + text, true);
            return false;
        }
    } catch (const EKrError& e) {
        Status(e.Message(), true);
        return false;
    }
    Reloaded(ACheck.Id);
    switch (state) {
    case TOfficialFileState::ofsAccepted: Status(FKind.Accepted, false); break;
    case TOfficialFileState::ofsRejected: Status(FKind.Rejected(text), true); break;
    case TOfficialFileState::ofsSent: Status(Format(FKind.InProgress, text), false); break;
    }
    return true;
}

bool TOfficialSendPanel::LoadUpo(qint32 AId, const std::function<QString(const QString& AUpo)>& ARefusal,
                                 const std::function<void(const QString& AUpo)>& AStore)
{
    QString text;
    try {
        text = UpoLoader ? UpoLoader() : QString();
    } catch (const EKrError& e) {
        Status(e.Message(), true);
        return false;
    }
    // A cancelled dialog, a missing loader and a blank file all end here without a message.
    // Trimming is only for this test; the refusal check and the store get the text unchanged.
    if (text.trimmed().isEmpty())
        return false;
    const QString refusal = ARefusal(text);
    if (!refusal.isEmpty()) {
        Status(refusal, true);
        return false;
    }
    if (!StoreStep([&] { AStore(text); }))
        return false;
    Reloaded(AId);
    Status(FKind.UpoStored, false);
    return true;
}

bool TOfficialSendPanel::ViewUpo(const QString& ATitle, const QString& AUpo)
{
    // The blank test comes first, so a file without a receipt neither opens the viewer nor touches
    // the status line.
    return !AUpo.trimmed().isEmpty() && ViewText(UpoViewer, ATitle, AUpo, QStringLiteral("Podgląd UPO niedostępny: "));
}

bool TOfficialSendPanel::ViewText(const TKrTextViewerFunc& AViewer, const QString& ATitle, const QString& AText,
                                  const QString& AUnavailableText)
{
    try {
        AViewer(ATitle, AText);
    } catch (const std::exception& e) {
        // The program's own exceptions carry a Unicode message; others give only the bytes of
        // what(), read in the local encoding. An unset viewer also lands here, as
        // std::bad_function_call.
        const auto* own = dynamic_cast<const Exception*>(&e);
        Status(AUnavailableText + (own ? own->Message() : QString::fromLocal8Bit(e.what())), true);
        return false;
    }
    return true;
}

bool TOfficialSendPanel::SaveUpo(const QString& AName, const QString& AUpo, const QString& ADoneText)
{
    return !AUpo.trimmed().isEmpty() && SaveText(AName, AUpo, ADoneText);
}

bool TOfficialSendPanel::SaveText(const QString& AName, const QString& AText, const QString& ADoneText)
{
    // Cleared before the saver runs, so a path left by an earlier save is not named for this one.
    SavedPath.clear();
    try {
        if (!FileSaver || !FileSaver(AName, AText))
            return false;
    } catch (const Exception& e) {
        Status(e.Message(), true);
        return false;
    }
    if (ADoneText.isEmpty())
        return true;
    QString done = ADoneText;
    if (!SavedPath.isEmpty()) {
        if (done.endsWith(u'.'))
            done.chop(1);
        done += QStringLiteral(": ") + QDir::toNativeSeparators(SavedPath) + u'.';
    }
    Status(done, false);
    return true;
}

bool TOfficialSendPanel::RunUnderWait(const QString& AStep, const QString& ACancelled, const std::function<bool()>& AAction,
                                      const std::function<void()>& AAfterCancel)
{
    // Opened outside the try block, so the scope still stands while AAfterCancel runs. Only
    // ENetCancelled is handled here; other exceptions reach the caller, and an action that returns
    // false must show its own reason.
    TAppNetworkScope network(FKind.Title, AStep, FKind.GatewayTitle);
    try {
        return AAction();
    } catch (const ENetCancelled&) {
        if (AAfterCancel)
            AAfterCancel();
        Status(ACancelled, true);
        return false;
    }
}

void TOfficialSendPanel::Reloaded(qint32 AId)
{
    if (Reload)
        Reload(AId);
}

// Only EKrError becomes a status text; any other exception passes through to the caller.
bool TOfficialSendPanel::StoreStep(const std::function<void()>& AStore)
{
    try {
        AStore();
    } catch (const EKrError& e) {
        Status(e.Message(), true);
        return false;
    }
    return true;
}
