#pragma once
// The user's unfinished working copies of documents of any kind in the current company: open one to
// finish it or drop its changes. The window knows no kinds; its caller opens, discards and names them.

#include "ui/drafts/uDocumentDraftDefs.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>

class TDbConnection;
class QPushButton;

// True when the callback handled the draft's kind (it opened the document's own window).
using TPendingDraftOpenFunc = std::function<bool(const TDocumentDraftInfo&)>;
// Drops the draft's changes; raises EDocumentDraftError when it cannot.
using TPendingDraftDiscardProc = std::function<void(const TDocumentDraftInfo&)>;
using TPendingDraftTypeNameFunc = std::function<QString(const QString&)>;

class TfrmPendingDrafts : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPendingDrafts(QWidget* AOwner, TDbConnection* AConnection, const TDocumentDraftOwner& ADraftOwner);

    static bool HasPending(TDbConnection* AConnection, const TDocumentDraftOwner& ADraftOwner);
    static void Execute(TDbConnection* AConnection, const TDocumentDraftOwner& ADraftOwner,
                        const TPendingDraftOpenFunc& AOnOpen, const TPendingDraftDiscardProc& AOnDiscard,
                        const TPendingDraftTypeNameFunc& AOnTypeName);

    void LoadDrafts(int ASelectId);
    int SelectedIndex() const;
    bool OpenDraft(int AIndex);
    bool DiscardDraft(int AIndex);

    const QList<TDocumentDraftInfo>& Drafts() const { return FDrafts; }
    TGridTableView* View() const { return FView; }
    QPushButton* OpenButton() const { return FOpenButton; }
    QPushButton* DiscardButton() const { return FDiscardButton; }
    const TPendingDraftOpenFunc& OnOpen() const { return FOnOpen; }
    void SetOnOpen(TPendingDraftOpenFunc AValue) { FOnOpen = std::move(AValue); UpdateButtons(); }
    const TPendingDraftDiscardProc& OnDiscard() const { return FOnDiscard; }
    void SetOnDiscard(TPendingDraftDiscardProc AValue) { FOnDiscard = std::move(AValue); UpdateButtons(); }
    const TPendingDraftTypeNameFunc& OnTypeName() const { return FOnTypeName; }
    void SetOnTypeName(TPendingDraftTypeNameFunc AValue) { FOnTypeName = std::move(AValue); }

    QWidget* InitialFocus() override;

private:
    QString TypeName(const QString& AType) const;
    void UpdateButtons();
    void AskDiscard();

    TDbConnection* FConnection;
    TDocumentDraftOwner FDraftOwner;
    QList<TDocumentDraftInfo> FDrafts;
    TGridTableView* FView = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FDiscardButton = nullptr;
    TPendingDraftOpenFunc FOnOpen;
    TPendingDraftDiscardProc FOnDiscard;
    TPendingDraftTypeNameFunc FOnTypeName;
};
