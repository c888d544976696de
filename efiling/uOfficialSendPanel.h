#pragma once
// The sending of an official file as every filing window does it: the send right, the checks before the
// file goes, the send and the status asked through the gateway on a worker with "Przerwij", the receipt
// read from a file or stored from the gateway's answer, shown and saved, the file saved. A window
// configures the panel with its file kind (titles and texts), its gateway and its callbacks; every
// outcome is shown in the window's status line.

#include "ledger/core/uKrSubmission.h"

#include <QString>
#include <functional>
#include <memory>

class QPushButton;
class QWidget;
class TAppCodeForm;
class TLayoutGroup;

using TKrTextSaverFunc = std::function<bool(const QString& AProposedName, const QString& AText)>;
using TKrTextViewerFunc = std::function<void(const QString& ATitle, const QString& AText)>;
using TKrUpoLoaderFunc = std::function<QString()>;

// The request sent under a wait state with "Przerwij". A cancel that comes once the gateway has taken the
// document leaves the answer sent: its reference must reach the store.
TKrSubmissionResult KrSendUnderWait(IKrSubmission& ASubmission, const TKrSubmissionRequest& ARequest, const QString& ATitle,
                                    const QString& AStep, const QString& AGatewayTitle);
// The gateway's state of a sent document, asked on a worker; false when the user cancelled.
bool KrStatusUnderWait(const std::shared_ptr<IKrSubmission>& ASubmission, const QString& AStructure, const QString& AReference,
                       TKrGateway AGateway, const QString& ATitle, const QString& AStep, const QString& AGatewayTitle,
                       TKrSubmissionResult& AStatus);

// The UPO file chosen in an open dialog, read as UTF-8 without a byte-order mark; empty when cancelled. A
// file over AMaxBytes throws EKrError with ANotUpoMessage, an unreadable one with the reason.
QString KrReadUpoFile(QWidget* AParent, qint64 AMaxBytes, const QString& ANotUpoMessage);
// The receipt in the document viewer.
void KrShowUpo(const QString& ATitle, const QString& AUpo);

// What a window files: the wait window's title and subtitle, and the texts of the outcomes.
struct TOfficialFileKind {
    QString Title;
    QString GatewayTitle;
    // Before the gateway is asked: the prefix of a schema check's message.
    QString SchemaRefused;
    QString SendCancelled;
    // The prefix of the gateway's refusal.
    QString NotSent;
    // With the gateway's caption, the way of signing and the reference.
    QString Sent;
    QString Accepted;
    // With the gateway's text.
    QString InProgress;
    std::function<QString(const QString& AText)> Rejected;
    QString UpoStored;
    // With the reference and the reason, when the gateway took the file but the store failed (empty: the reason alone).
    QString SentNotStored;
    // The refusal without the send right (empty: the program's own text of the missing right).
    QString NoSendRight;
};

// The forms of the word for what a window files ("Zeznanie", "zeznanie", "zeznania", "przyjęte"), from which
// the texts of the outcomes are made.
struct TOfficialFileNoun {
    QString Nominative;
    QString Accusative;
    QString Genitive;
    QString Accepted;
};
// A kind whose outcome texts are made of ANoun; the schema refusal and the rejection are the window's own.
TOfficialFileKind OfficialFileKind(const QString& ATitle, const QString& AGatewayTitle, const TOfficialFileNoun& ANoun);

// The state of a sent file after the gateway's answer was stored.
enum class TOfficialFileState { ofsSent, ofsAccepted, ofsRejected };

template <typename TState>
TOfficialFileState OfficialFileState(TState AState, TState AAccepted, TState ARejected)
{
    return AState == AAccepted ? TOfficialFileState::ofsAccepted : AState == ARejected ? TOfficialFileState::ofsRejected
                                                                                       : TOfficialFileState::ofsSent;
}

// The Apply of a status check over a store whose status method fills the file's own state, which starts as
// ASent and is taken to the panel's state by AAccepted and ARejected.
template <typename TState, typename TStore>
auto OfficialStatusApply(TState ASent, TState AAccepted, TState ARejected, TStore AStore)
{
    return [=](const TKrSubmissionResult& AStatus, TOfficialFileState& AFileState, QString& AText) {
        TState state = ASent;
        const bool applied = AStore(AStatus, state, AText);
        AFileState = OfficialFileState(state, AAccepted, ARejected);
        return applied;
    };
}

// One send of the file AId: the request, the wait window's step, why the file may not go after all
// (empty: it may) and the store of the reference (raises EKrError when it fails).
struct TOfficialSend {
    qint32 Id = 0;
    TKrSubmissionRequest Request;
    QString Step;
    std::function<QString()> Refusal;
    std::function<void(const TKrSubmissionResult& AResult, const QString& AReference)> Store;
};

// One status question of the file AId: what the gateway is asked, the wait window's step and the text
// when cancelled, and the store of the answer (false with AText: the answer changes nothing; may raise
// EKrError, shown).
struct TOfficialStatusCheck {
    qint32 Id = 0;
    QString Structure;
    QString Reference;
    TKrGateway Gateway = kgwProduction;
    QString Step;
    QString Cancelled;
    bool CancelledIsError = false;
    std::function<bool(const TKrSubmissionResult& AStatus, TOfficialFileState& AState, QString& AText)> Apply;
};

// The actions behind the panel's buttons; "Korekta" and "Usuń" only where given.
struct TOfficialSendActions {
    std::function<void()> Send, CheckStatus, LoadUpo, ViewUpo, SaveUpo, Correction, Delete;
};

// A file built and checked, to be stored: AStore keeps it (raising EKrError) and gives its id; then the form
// in force is checked - a form that is not current adds its text as a warning, an outdated one shows the
// checks with Outdated's text as an error, else Done's text.
struct TOfficialBuilt {
    std::function<qint32()> Store;
    std::function<TKrFormCheck()> FormCheck;
    std::function<void(const QString& AText)> Warn;
    std::function<void(bool AOutdated)> ShowIssues;
    std::function<QString(const QString& ACheckText)> Outdated;
    std::function<QString()> Done;
};

class TOfficialSendPanel {
public:
    TOfficialSendPanel(TAppCodeForm& AForm, TOfficialFileKind AKind, std::shared_ptr<IKrSubmission> ASubmission = {});

    const TOfficialFileKind& Kind() const { return FKind; }
    const std::shared_ptr<IKrSubmission>& Submission() const { return FSubmission; }
    void SetSubmission(std::shared_ptr<IKrSubmission> ASubmission) { FSubmission = std::move(ASubmission); }

    // Whether the signed-in user may send now; without it nothing goes out.
    std::function<bool()> SendRight;
    // The window's status line (the form's own unless replaced).
    std::function<void(const QString& AText, bool AIsError)> Status;
    TKrTextSaverFunc FileSaver;
    // The path a saver wrote to, which SaveText then names; a saver that does not tell leaves it empty.
    QString SavedPath;
    TKrUpoLoaderFunc UpoLoader;
    TKrTextViewerFunc UpoViewer;
    // The window shows the file AId again after its state was stored.
    std::function<void(qint32 AId)> Reload;

    // "Wyślij", "Sprawdź stan", "Wczytaj UPO...", "Podgląd UPO", "Zapisz UPO..." (and "Korekta", "Usuń") in AParent.
    void AddButtons(TLayoutGroup* AParent, const TOfficialSendActions& AActions);
    QPushButton* SendButton() const { return FSendButton; }
    QPushButton* StatusButton() const { return FStatusButton; }
    QPushButton* UpoButton() const { return FUpoButton; }
    QPushButton* UpoViewButton() const { return FUpoViewButton; }
    QPushButton* UpoSaveButton() const { return FUpoSaveButton; }
    QPushButton* CorrectionButton() const { return FCorrectionButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }

    // False, with the message, without the send right.
    bool RequireSendRight();
    // The refusal of a file whose schema check failed (AMessage) or whose form is out of date.
    QString SchemaRefusal(const QString& AMessage, const TKrFormCheck& ACheck) const;
    bool StoreBuilt(const TOfficialBuilt& ABuilt);
    bool Send(const TOfficialSend& ASend);
    bool CheckStatus(const TOfficialStatusCheck& ACheck);
    // The receipt of the file AId from the loader, refused with the text ARefusal gives (empty: taken), then stored.
    bool LoadUpo(qint32 AId, const std::function<QString(const QString& AUpo)>& ARefusal,
                 const std::function<void(const QString& AUpo)>& AStore);
    // The receipt shown and saved; false for a file without one.
    bool ViewUpo(const QString& ATitle, const QString& AUpo);
    bool SaveUpo(const QString& AName, const QString& AUpo, const QString& ADoneText);
    // AText in AViewer; a viewer that fails shows AUnavailableText with the reason.
    bool ViewText(const TKrTextViewerFunc& AViewer, const QString& ATitle, const QString& AText, const QString& AUnavailableText);
    // The text through the file saver; ADoneText when saved, with the path the saver wrote to. An empty
    // ADoneText leaves the status line to the saver.
    bool SaveText(const QString& AName, const QString& AText, const QString& ADoneText);
    // AAction with every network exchange on a worker under "Przerwij": a stopped one shows ACancelled
    // (after AAfterCancel) and answers false.
    bool RunUnderWait(const QString& AStep, const QString& ACancelled, const std::function<bool()>& AAction,
                      const std::function<void()>& AAfterCancel = {});
    // AStore; a failure of the program's kind is shown and answers false.
    bool StoreStep(const std::function<void()>& AStore);

private:
    void Reloaded(qint32 AId);

    TAppCodeForm& FForm;
    TOfficialFileKind FKind;
    std::shared_ptr<IKrSubmission> FSubmission;
    QPushButton* FSendButton = nullptr;
    QPushButton* FStatusButton = nullptr;
    QPushButton* FUpoButton = nullptr;
    QPushButton* FUpoViewButton = nullptr;
    QPushButton* FUpoSaveButton = nullptr;
    QPushButton* FCorrectionButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};

// What a window that files through the panel offers its callers and tests: the panel with its gateway,
// its buttons and its hooks.
class TOfficialSendHost {
public:
    TOfficialSendPanel& SendPanel() const { return *FPanel; }
    const std::shared_ptr<IKrSubmission>& Submission() const { return FPanel->Submission(); }
    QPushButton* SendButton() const { return FPanel->SendButton(); }
    QPushButton* StatusButton() const { return FPanel->StatusButton(); }
    QPushButton* UpoButton() const { return FPanel->UpoButton(); }
    QPushButton* UpoViewButton() const { return FPanel->UpoViewButton(); }
    QPushButton* UpoSaveButton() const { return FPanel->UpoSaveButton(); }
    QPushButton* CorrectionButton() const { return FPanel->CorrectionButton(); }
    QPushButton* DeleteButton() const { return FPanel->DeleteButton(); }
    // The window's buttons follow the new gateway.
    void SetSubmission(std::shared_ptr<IKrSubmission> ASubmission)
    {
        FPanel->SetSubmission(std::move(ASubmission));
        SubmissionChanged();
    }
    const TKrTextSaverFunc& FileSaver() const { return FPanel->FileSaver; }
    void SetFileSaver(TKrTextSaverFunc AFunc) { FPanel->FileSaver = std::move(AFunc); }
    const TKrUpoLoaderFunc& UpoLoader() const { return FPanel->UpoLoader; }
    void SetUpoLoader(TKrUpoLoaderFunc AFunc) { FPanel->UpoLoader = std::move(AFunc); }
    const TKrTextViewerFunc& UpoViewer() const { return FPanel->UpoViewer; }
    void SetUpoViewer(TKrTextViewerFunc AFunc) { FPanel->UpoViewer = std::move(AFunc); }

protected:
    TOfficialSendHost() = default;
    virtual ~TOfficialSendHost() = default;
    virtual void SubmissionChanged() {}
    std::unique_ptr<TOfficialSendPanel> FPanel;
};
