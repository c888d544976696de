/*
 * Lists the documents a user left unfinished and passes the chosen one to the caller's callbacks
 * for opening or discarding. LoadDrafts reads the list, writes each entry's index into a hidden
 * column and restores the focus; SelectedIndex reads that index back for the buttons and commands.
 * An EDocumentDraftError from a callback ends up in the status line, while other exceptions pass
 * through. The constructor loads nothing, so LoadDrafts has to be called afterwards, as Execute
 * does.
 */
#include "ledger/windows/uPendingDraftsForm.h"

#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QPushButton>
#include <QTableView>

namespace {
// The order must match the columns added in the constructor. The hidden first column holds the
// position in FDrafts, not the draft's Id.
enum { pdcIndex, pdcCaption, pdcType, pdcStarted, pdcModified, pdcStation };
} // namespace

TfrmPendingDrafts::TfrmPendingDrafts(QWidget* AOwner, TDbConnection* AConnection, const TDocumentDraftOwner& ADraftOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Niezakończone dokumenty")), FConnection(AConnection), FDraftOwner(ADraftOwner)
{
    SubtitleLabel()->clear();
    SubtitleLabel()->setVisible(false);
    resize(820, 420);
    AddLabel(Body(),
             QStringLiteral("Dokumenty, których edycji nie zakończono (np. po zamknięciu programu lub utracie połączenia). "
                            "Otwórz, aby dokończyć zmiany, albo odrzuć je - dokument zostanie bez zmian."),
             true);
    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Flow);
    FOpenButton = AddButton(buttons, QStringLiteral("Otwórz"), TAppIcon::aiEdit, [this] { OpenDraft(SelectedIndex()); });
    FDiscardButton = AddButton(buttons, QStringLiteral("Odrzuć zmiany"), TAppIcon::aiDelete, [this] { AskDiscard(); });
    FView = AddGrid(Body(), 260);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Indeks"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 330);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 140);
    AddGridDateTimeColumn(FView, QStringLiteral("Rozpoczęto"), 110);
    AddGridDateTimeColumn(FView, QStringLiteral("Ostatnia zmiana"), 110);
    AddGridColumn(FView, QStringLiteral("Stanowisko"), TGridValueType::String, 100);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { OpenDraft(SelectedIndex()); }, nullptr, nullptr});
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Both buttons start disabled, since the list is empty and no callback is set yet.
    UpdateButtons();
}

bool TfrmPendingDrafts::HasPending(TDbConnection* AConnection, const TDocumentDraftOwner& ADraftOwner)
{
    // Runs the same query as LoadDrafts, so a caller can find out whether there is anything to
    // show before opening the window.
    return !TDocumentDrafts::ListForUser(AConnection, ADraftOwner).isEmpty();
}

void TfrmPendingDrafts::Execute(TDbConnection* AConnection, const TDocumentDraftOwner& ADraftOwner,
                                const TPendingDraftOpenFunc& AOnOpen, const TPendingDraftDiscardProc& AOnDiscard,
                                const TPendingDraftTypeNameFunc& AOnTypeName)
{
    EnsureAppTheme();
    TfrmPendingDrafts form(nullptr, AConnection, ADraftOwner);
    // The callbacks are set before LoadDrafts, because filling the grid already asks FOnTypeName
    // for the names and the final UpdateButtons tests the other two.
    form.FOnOpen = AOnOpen;
    form.FOnDiscard = AOnDiscard;
    form.FOnTypeName = AOnTypeName;
    form.LoadDrafts(0);
    form.exec();
}

QWidget* TfrmPendingDrafts::InitialFocus() { return FView->Table(); }

QString TfrmPendingDrafts::TypeName(const QString& AType) const
{
    return FOnTypeName ? FOnTypeName(AType) : AType;
}

void TfrmPendingDrafts::LoadDrafts(int ASelectId)
{
    // 0 keeps the focused draft. Its Id must be taken before FDrafts is replaced, because the
    // index in the grid refers to the old list.
    if (ASelectId == 0) {
        const int index = SelectedIndex();
        if (index >= 0)
            ASelectId = FDrafts[index].Id;
    }
    FDrafts = TDocumentDrafts::ListForUser(FConnection, FDraftOwner);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FDrafts.size()));
    for (int i = 0; i < FDrafts.size(); ++i) {
        const TDocumentDraftInfo& d = FDrafts[i];
        SetGridValue(FView, i, pdcIndex, i);
        SetGridValue(FView, i, pdcCaption, d.Caption.trimmed().isEmpty() ? d.DocumentType : d.Caption);
        SetGridValue(FView, i, pdcType, TypeName(d.DocumentType));
        SetGridDate(FView, i, pdcStarted, d.Started);
        SetGridDate(FView, i, pdcModified, d.Modified);
        SetGridValue(FView, i, pdcStation, d.Station);
    }
    FView->EndUpdate();
    // The first row is the fallback and a matching Id overrides it. If 8 was focused among 5, 8
    // and 9 and is then discarded, no Id matches and the focus goes to 5.
    int focus = FDrafts.isEmpty() ? -1 : 0;
    for (int i = 0; i < FDrafts.size(); ++i)
        if (ASelectId != 0 && FDrafts[i].Id == ASelectId)
            focus = i;
    if (focus >= 0) {
        FView->ClearSelection();
        FView->FocusRecord(focus);
        FView->SelectRecord(focus);
    }
    if (FDrafts.isEmpty())
        SetStatus(QStringLiteral("Brak niezakończonych dokumentów."));
    UpdateButtons();
}

int TfrmPendingDrafts::SelectedIndex() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    // The stored index is valid only for the FDrafts the grid was filled from, so the list and the
    // rows have to be replaced together. An empty cell counts as no selection.
    const QVariant v = GetGridValue(FView, record, pdcIndex);
    return v.isNull() ? -1 : v.toInt();
}

void TfrmPendingDrafts::UpdateButtons()
{
    const int index = SelectedIndex();
    const bool within = index >= 0 && index < FDrafts.size();
    // A missing callback disables its button, so the window can offer opening without discarding
    // or the reverse.
    FOpenButton->setEnabled(within && static_cast<bool>(FOnOpen));
    FDiscardButton->setEnabled(within && static_cast<bool>(FOnDiscard));
}

bool TfrmPendingDrafts::OpenDraft(int AIndex)
{
    if (AIndex < 0 || AIndex >= FDrafts.size() || !FOnOpen)
        return false;
    // A copy, because the entry is still needed for the message after the callback, and LoadDrafts
    // replaces the list.
    const TDocumentDraftInfo draft = FDrafts[AIndex];
    bool handled = false;
    try {
        handled = FOnOpen(draft);
        if (handled)
            SetStatus(QString());
        else
            SetStatus(Format(QStringLiteral("Nie można otworzyć dokumentu rodzaju „%s”."), TypeName(draft.DocumentType)),
                      true);
    } catch (const EDocumentDraftError& e) {
        SetStatus(e.Message(), true);
    }
    // The list is read again after a refusal or a draft error too, as the callback may have
    // changed the drafts either way.
    LoadDrafts(0);
    return handled;
}

void TfrmPendingDrafts::AskDiscard()
{
    const int index = SelectedIndex();
    if (index < 0 || index >= FDrafts.size())
        return;
    // Only this path asks the user; DiscardDraft drops the changes without a question, so a direct
    // caller has to confirm first.
    if (Confirm(Format(QStringLiteral("Odrzucić niezapisane zmiany: %s?\r\nDokument zostanie bez zmian."),
                       FDrafts[index].Caption),
                QStringLiteral("Niezakończone dokumenty"), false, QStringLiteral("Odrzuć zmiany")))
        DiscardDraft(index);
}

bool TfrmPendingDrafts::DiscardDraft(int AIndex)
{
    if (AIndex < 0 || AIndex >= FDrafts.size() || !FOnDiscard)
        return false;
    const TDocumentDraftInfo draft = FDrafts[AIndex];
    try {
        FOnDiscard(draft);
    } catch (const EDocumentDraftError& e) {
        // A failed discard keeps the list and the focus as they are, unlike OpenDraft, which
        // reloads in that case.
        SetStatus(e.Message(), true);
        return false;
    }
    // The reload comes before the message, because LoadDrafts writes its own status when no drafts
    // are left and would overwrite the confirmation.
    LoadDrafts(0);
    SetStatus(Format(QStringLiteral("Odrzucono zmiany: %s."), draft.Caption));
    return true;
}
