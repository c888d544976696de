/*
 * Shows a company's pro formas in a filtered grid and runs the actions on them: editing through
 * drafts, copying, cancelling and restoring, deleting, printing, mailing and turning one into a
 * VAT invoice. Button handlers pass the selected row to public methods, which check the rights and
 * the row again and report in the status line. Edits go through a draft and an editor window,
 * after which the list is reloaded and the outcome reported. Two sets of draft objects live side
 * by side, one for pro formas and one for the sales invoices made from them. The list must be
 * loaded after construction, as Execute does before showing the window.
 */
#include "invoices/windows/ufrmProformas.h"

#include "contractors/uContractor.h"
#include "db/uAppDateText.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "invoices/windows/uInvoiceListDialogs.h"
#include "invoices/windows/ufrmProformaNumbering.h"
#include "ledger/windows/uPendingDraftsForm.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/drafts/uDraftRestoreDialog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QFileDialog>
#include <QTableView>
#include <QPushButton>

namespace {

// Grid column indexes, so they must keep the order in which the constructor adds the columns. The
// group from pfcIssueDate to pfcCurrency has its place where AddDocumentColumns is called, between
// the state and the due date.
enum { pfcId, pfcNumber, pfcState, pfcIssueDate, pfcBuyer, pfcTaxId, pfcNet, pfcVat, pfcGross, pfcCurrency, pfcDueDate, pfcInvoice };

const QString ProformaDraftType = QStringLiteral("FAKTURA_PROFORMA");
const QString SalesInvoiceDraftType = QStringLiteral("FAKTURA_SPRZEDAZY");
const QString ProformaEmailHint = QStringLiteral("Pro forma w PDF e-mailem z poczty firmy (nie trafia do KSeF)");
const QString ProformasTitle = QStringLiteral("Faktury pro forma");

// Looked up on each call and not kept, so an editor registered after the list was opened is still
// found. The result may be empty, and callers test it before use.
TInvoiceExecuteDraftFunc RegisteredDraftEditor()
{
    return InvoiceWindowServices().ExecuteDraft;
}

} // namespace

TfrmProformas::TfrmProformas(QWidget* AOwner, TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                             const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany, bool ACanEdit, bool ACanSend)
    : TSalesDocumentListForm(AOwner, ProformasTitle, QStringLiteral("Lista pro form wymaga repozytorium faktur."), ARepository,
                             AContractors, ADraftOwner, ACompany, ACanEdit),
      FCanSend(ACanSend)
{
    // Built in order of dependence: the definition is given a plain pointer to the repository, and
    // the drafts one to the definition. The destructor releases them the other way round.
    FProformas = std::make_unique<TProformaRepository>(FInvoices);
    FDefinition = std::make_unique<TProformaDraftDefinition>(FProformas.get());
    MakeDrafts(FDefinition.get());
    // A second definition and draft store, for sales invoices. RealizeProforma opens the new
    // invoice through them, as the pro forma pair works on another document type.
    FInvoiceDefinition = std::make_unique<TInvoiceDraftDefinition>(FInvoices, SalesInvoiceDraftType);
    FInvoiceDrafts = std::make_unique<TDocumentDrafts>(&FInvoices->Connection(), FInvoiceDefinition.get(), FDraftOwner);

    FPdfFile = &TfrmProformas::AskPdfFile;
    // New and copied pro formas and the invoice made from one are dated by the window's today.
    FDefinition->SetClock([this] { return Today(); });
    FInvoiceDefinition->SetClock([this] { return Today(); });
    RestoreChoice() = [](const TDocumentDraftInfo& AInfo) { return AskRestoreDraft(QStringLiteral("Pro forma"), AInfo); };
    FNumberingDialog = &TfrmProformaNumbering::Execute;

    TLayoutGroup* tools = Tools();
    FNewButton = AddButton(tools, QStringLiteral("Nowa pro forma"), TAppIcon::aiAdd, [this] { NewProforma(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditProforma(SelectedIndex()); });
    FCopyButton = AddButton(tools, QStringLiteral("Kopiuj"), TAppIcon::aiCopy, [this] { CopyProforma(SelectedIndex()); });
    FRealizeButton = AddButton(tools, QStringLiteral("Wystaw fakturę"), TAppIcon::aiOkAll, [this] { RealizeClick(); });
    FRealizeButton->setToolTip(
        QStringLiteral("Faktura VAT na podstawie pro formy - dane pro formy, zwykły numer faktury przy wystawieniu"));
    FCancelButton = AddButton(tools, QStringLiteral("Anuluj pro formę"), TAppIcon::aiCancel, [this] { CancelClick(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteClick(); });
    FPendingButton = AddButton(tools, QStringLiteral("Niezakończone"), TAppIcon::aiFolder, [this] { PendingClick(); });
    AddPrintButtons(QString());
    AddEmailButtons([this] { SendProformaEmail(SelectedIndex()); }, ProformaEmailHint);
    FNumberingButton = AddButton(tools, QStringLiteral("Numeracja..."), TAppIcon::aiSettings, [this] { EditNumbering(); });
    FNumberingButton->setToolTip(
        QStringLiteral("Wzorzec i okres numeracji pro form - osobna numeracja, nie zużywa numerów faktur"));

    AddDateFilter(QStringLiteral("Data wystawienia:"), QStringLiteral("Pro formy: %d (data wystawienia: %s)."));
    TGridTableView* view = AddListGrid(360);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 90);
    const int buyer = AddDocumentColumns(QStringLiteral("Brutto"));
    AddGridDateColumn(view, QStringLiteral("Termin płatności"), 110);
    AddGridColumn(view, QStringLiteral("Faktura"), TGridValueType::String, 150);
    FinishList(buyer, [this] { EditProforma(SelectedIndex()); });
    // No rows are loaded yet, so this puts the buttons in their state for an empty selection.
    UpdateActions();
}

TfrmProformas::~TfrmProformas()
{
    // Each object goes before the one it points to: drafts, then definition, then repository.
    // SetDrafts(nullptr) makes the form let go of the pro forma drafts before they are destroyed.
    // Reordering these lines could leave a pointer to a freed object.
    FInvoiceDrafts.reset();
    FInvoiceDefinition.reset();
    SetDrafts(nullptr);
    FDrafts.reset();
    FDefinition.reset();
    FProformas.reset();
}

void TfrmProformas::Execute(TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                            const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany, bool ACanEdit, bool ACanSend)
{
    EnsureAppTheme();
    TfrmProformas form(nullptr, ARepository, AContractors, ADraftOwner, ACompany, ACanEdit, ACanSend);
    form.LoadProformas(0);
    form.exec();
}

bool TfrmProformas::IsProformaDraft(const TDocumentDraftInfo& AInfo)
{
    return AInfo.DocumentType.compare(ProformaDraftType, Qt::CaseInsensitive) == 0;
}

bool TfrmProformas::ResumeDraft(TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                                const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo)
{
    // False means only that the draft is of another document type. Once the type matches, the
    // result is true whatever the user does in the editor, and failures come as exceptions.
    if (!IsProformaDraft(AInfo))
        return false;
    const TInvoiceExecuteDraftFunc editor = RegisteredDraftEditor();
    if (!editor)
        throw EDocumentDraftError(InvoiceWindowUnavailableText());
    // There is no list window here, so the repository, definition and drafts are built just for
    // this call. They must stay alive until the editor returns, since it works through pointers to
    // them.
    TProformaRepository proformas(ARepository);
    TProformaDraftDefinition definition(&proformas);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, ADraftOwner);
    // Read again by id, so the editor starts from the stored draft and not from the caller's
    // possibly older copy.
    TDocumentDraftInfo info = drafts.Get(AInfo.Id);
    int savedId = 0;
    editor(&definition, &drafts, info, AContractors, ADraftOwner.UserName, true, savedId, QString(), nullptr);
    return true;
}

void TfrmProformas::DiscardDraft(TInvoiceRepository* ARepository, const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo)
{
    // Unlike ResumeDraft, another document type is an error here, so a draft is not silently left
    // in place.
    if (!IsProformaDraft(AInfo))
        throw EDocumentDraftError(Format(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %s."), AInfo.DocumentType));
    TProformaRepository proformas(ARepository);
    TProformaDraftDefinition definition(&proformas);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, ADraftOwner);
    drafts.Discard(AInfo.Id);
}

QString TfrmProformas::DraftTypeName(const QString& ADocumentType)
{
    // Other types come back as their raw code, so a list of drafts still has something to show for
    // them.
    return ADocumentType.compare(ProformaDraftType, Qt::CaseInsensitive) == 0 ? QStringLiteral("Faktura pro forma") : ADocumentType;
}

QString TfrmProformas::ProposedPdfName(const QString& ANumber)
{
    // A pro forma without a number is offered under the name "proforma"; the number otherwise
    // passes through InvoiceSafeFileName before it becomes a file name.
    return InvoiceSafeFileName(ANumber.isEmpty() ? QStringLiteral("proforma") : ANumber) + QStringLiteral(".pdf");
}

QString TfrmProformas::AskPdfFile(const TInvoice& AProforma)
{
    return AskListSaveFile(QStringLiteral("Zapisz pro formę w PDF"), QStringLiteral("Plik PDF (*.pdf)"), QStringLiteral("pdf"),
                           ProposedPdfName(AProforma.Number));
}

void TfrmProformas::LoadRecords(int ASelectId)
{
    // FAllItems keeps the whole list and FItems the part inside the date range. Grid rows are
    // written from FItems, and the action methods take positions in FItems, never in FAllItems.
    FAllItems = FProformas->List(0, 0);
    FilterByDates<TProformaListItem>(FAllItems, FItems, ASelectId, [this](const TProformaListItem& AItem) {
        // The time of day is cut off first: a pro forma issued on 31 March at 14:30 is compared as
        // 31 March and stays in a range that ends on that day.
        return DateFilter()->Range().Contains(DateOf(AItem.IssueDate));
    });
    const TViesNipSnapshot vies; // once for the whole list
    TGridTableView* view = View();
    FillRows([this, view, &vies](int ARow) {
        const TProformaListItem& p = FItems[ARow];
        SetGridValue(view, ARow, pfcNumber, p.Number);
        SetGridValue(view, ARow, pfcState, ProformaStateText(p.EffectiveState()));
        SetDocumentCells(ARow, p, p.TotalGross, vies);
        // Zero stands for no due date; the cell is then cleared instead of showing a date.
        if (p.DueDate != 0)
            SetGridDate(view, ARow, pfcDueDate, DateOf(p.DueDate));
        else
            SetGridValue(view, ARow, pfcDueDate, QVariant());
        SetGridValue(view, ARow, pfcInvoice, p.InvoiceText());
    });
}

void TfrmProformas::UpdateActions()
{
    const int index = SelectedIndex();
    const bool sel = index >= 0;
    // Without a selection the state is only a filler. Each condition below that looks at it also
    // tests sel, and a new one must do the same.
    const TProformaState st = sel ? FItems[index].EffectiveState() : TProformaState::prsOpen;
    FNewButton->setEnabled(FCanEdit);
    // Does not depend on FCanEdit, because EditProforma opens a read-only view for users who may
    // not edit.
    FEditButton->setEnabled(sel);
    FCopyButton->setEnabled(FCanEdit && sel);
    FRealizeButton->setEnabled(FCanEdit && sel && st == TProformaState::prsOpen);
    FCancelButton->setEnabled(FCanEdit && sel && st != TProformaState::prsRealized);
    // One button serves both directions; CancelProforma restores a cancelled pro forma and cancels
    // others.
    FCancelButton->setText(sel && st == TProformaState::prsCancelled ? QStringLiteral("Przywróć pro formę")
                                                                     : QStringLiteral("Anuluj pro formę"));
    FDeleteButton->setEnabled(FCanEdit && sel && st != TProformaState::prsRealized);
    FPrintButton->setEnabled(sel);
    FPdfButton->setEnabled(sel);
    const bool email = FEmail != nullptr;
    SetControlVisible(FEmailButton, email);
    SetControlVisible(FMailSettingsButton, email);
    // Sending needs a mail service, the right to send, no blocking reason and a selected pro forma
    // that is not cancelled. A realized one can still be sent.
    FEmailButton->setEnabled(email && FCanSend && FEmailBlocked.isEmpty() && sel && st != TProformaState::prsCancelled);
    FEmailButton->setToolTip(FEmailBlocked.isEmpty() ? ProformaEmailHint : FEmailBlocked);
    FMailSettingsButton->setEnabled(email && FCanEdit);
    FNumberingButton->setEnabled(true);
    FPendingButton->setEnabled(true);
}

void TfrmProformas::EnableEmail(std::shared_ptr<IInvoiceEmail> AEmail)
{
    // The reason is asked for before the base call, because AEmail is empty once it has been
    // moved. Clearing first keeps a reason from an earlier service from staying when the new one
    // is null.
    FEmailBlocked.clear();
    if (AEmail) {
        try {
            FEmailBlocked = AEmail->BlockedReason();
        } catch (const std::exception&) {
            // A service that cannot say why it is blocked is taken as not blocked; sending reports its own error.
            FEmailBlocked.clear();
        }
    }
    TSalesDocumentListForm::EnableEmail(std::move(AEmail));
}

QString TfrmProformas::DraftEditorMissing() const
{
    // An empty text means that an editor is available, either set on this window or registered.
    return FDraftEditor || RegisteredDraftEditor() ? QString() : InvoiceWindowUnavailableText();
}

TInvoiceFormOutcome TfrmProformas::RunEditor(bool AInvoice, TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId)
{
    ASavedId = 0;
    // An editor set on this window wins over the registered one. AInvoice selects that editor and,
    // further down, the definition together with its drafts; the two must come from the same pair.
    if (const TSalesDraftEditorFunc& own = AInvoice ? FInvoiceEditor : FDraftEditor)
        return own(AInfo, ARestored, ASavedId);
    const TInvoiceExecuteDraftFunc editor = RegisteredDraftEditor();
    if (!editor)
        throw EInvoiceError(InvoiceWindowUnavailableText());
    TInvoiceDraftDefinition* definition = AInvoice ? FInvoiceDefinition.get() : FDefinition.get();
    TDocumentDrafts* drafts = AInvoice ? FInvoiceDrafts.get() : FDrafts.get();
    return editor(definition, drafts, AInfo, FContractors, FDraftOwner.UserName, ARestored, ASavedId, QString(), nullptr);
}

TInvoiceShowProc TfrmProformas::RegisteredViewer() const
{
    return InvoiceWindowServices().ExecuteProformaView;
}

TInvoiceShowProc TfrmProformas::RegisteredPrinter() const
{
    return InvoiceWindowServices().ShowProforma;
}

TInvoicePdfWriteProc TfrmProformas::RegisteredPdfWriter() const
{
    return InvoiceWindowServices().SaveProformaPdf;
}

bool TfrmProformas::OpenDraft(const TDocumentDraftInfo& AInfo, bool ARestored)
{
    // The editor takes the draft by non-const reference and may change it, so it gets a copy. The
    // reloads below read the document id from that copy.
    TDocumentDraftInfo info = AInfo;
    int savedId = 0;
    TInvoiceFormOutcome outcome = TInvoiceFormOutcome::ifoNone;
    try {
        outcome = RunEditor(false, info, ARestored, savedId);
    } catch (const std::exception& e) {
        LoadProformas(info.DocumentId);
        return Failed(e);
    }
    // Selects what was just saved, or else the document the draft belongs to. With savedId 57 row
    // 57 is asked for; after discarded changes savedId is 0 and the edited pro forma is asked for
    // again.
    LoadProformas(savedId != 0 ? savedId : info.DocumentId);
    switch (outcome) {
    case TInvoiceFormOutcome::ifoSaved: {
        TProformaListItem item;
        // The number is read back from the repository, since the editor returns only an id. If the
        // item can't be found, the message goes out without a number.
        if (savedId != 0 && FProformas->FindItem(savedId, item))
            SetStatus(Format(QStringLiteral("Zapisano pro formę %s."), item.Number));
        else
            SetStatus(QStringLiteral("Zapisano pro formę."));
        break;
    }
    case TInvoiceFormOutcome::ifoDiscarded: SetStatus(QStringLiteral("Odrzucono zmiany - pro forma bez zmian.")); break;
    case TInvoiceFormOutcome::ifoKeptDraft:
        SetStatus(QStringLiteral("Zmiany zostały w wersji roboczej - dokończ je później (Niezakończone dokumenty)."));
        break;
    default: SetStatus(QString()); break;
    }
    return outcome == TInvoiceFormOutcome::ifoSaved || outcome == TInvoiceFormOutcome::ifoIssued;
}

bool TfrmProformas::NewProforma()
{
    // Without the right to edit, StartDraft is not reached and no draft is begun.
    return FCanEdit && StartDraft([this] { return FDefinition->BeginNewProforma(*FDrafts); });
}

bool TfrmProformas::CopyProforma(int AIndex)
{
    if (!ValidIndex(AIndex))
        return false;
    // The id is taken out before the draft starts: OpenDraft reloads the list, after which AIndex
    // may point at another pro forma.
    const int id = FItems[AIndex].Id;
    return FCanEdit && StartDraft([this, id] { return FDefinition->BeginCopyProforma(*FDrafts, id); });
}

bool TfrmProformas::EditProforma(int AIndex)
{
    if (!ValidIndex(AIndex))
        return false;
    const int id = FItems[AIndex].Id;
    try {
        // The state comes from the repository and not from the loaded row, which may be out of
        // date if someone else has changed the pro forma. Cancelled and realized ones, and users
        // without edit rights, get the view only; true then means that the document was shown, not
        // edited.
        if (!FCanEdit || FProformas->EffectiveState(id) != TProformaState::prsOpen) {
            ShowDocument(FProformas->Load(id));
            return true;
        }
    } catch (const std::exception& e) {
        return Failed(e);
    }
    return EditThroughDraft(id, QStringLiteral("Pro formę edytuje użytkownik %s."),
                            [this, id] { return FDefinition->BeginEditProforma(*FDrafts, id); });
}

bool TfrmProformas::RealizeProforma(int AIndex)
{
    if (!FCanEdit || !ValidIndex(AIndex))
        return false;
    // A copy, not a reference: LoadProformas refills FItems during this method, while the id and
    // number are needed to the end.
    const TProformaListItem item = FItems[AIndex];
    try {
        if (FProformas->EffectiveState(item.Id) != TProformaState::prsOpen) {
            SetStatus(QStringLiteral("Fakturę wystawia się tylko na podstawie otwartej pro formy."), true);
            return false;
        }
        // Realize is given only the document's id, so changes still waiting in a working copy have
        // to be saved or discarded first.
        if (HasWorkingCopy(item.Id)) {
            SetStatus(QStringLiteral("Pro forma ma niezakończoną edycję - zapisz albo odrzuć zmiany przed wystawieniem faktury."), true);
            return false;
        }
    } catch (const std::exception& e) {
        return Failed(e);
    }
    // The invoice is made only when there is a window to finish it in.
    if (!FInvoiceEditor && !RegisteredDraftEditor()) {
        SetStatus(InvoiceWindowUnavailableText(), true);
        return false;
    }
    int invoiceId = 0;
    try {
        // From here on the invoice exists. Whatever happens in the editor afterwards, the method
        // returns true, and the messages tell the user where the working invoice can be finished.
        invoiceId = FProformas->Realize(item.Id, FDraftOwner.UserName, Today());
    } catch (const std::exception& e) {
        return Failed(e);
    }
    // Reloaded before the editor opens, so the list behind it already shows the new state and the
    // linked invoice.
    LoadProformas(item.Id);
    bool errorShown = false;
    TInvoiceFormOutcome outcome = TInvoiceFormOutcome::ifoNone;
    int savedId = 0;
    try {
        TDocumentDraftInfo info = FInvoiceDrafts->BeginEdit(invoiceId);
        outcome = RunEditor(true, info, false, savedId);
    } catch (const std::exception& e) {
        // The program's own exceptions carry their text in Message(); for others what() is decoded
        // as UTF-8.
        const QString reason = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                     : QString::fromUtf8(e.what());
        SetStatus(Format(QStringLiteral("Utworzono fakturę roboczą na podstawie pro formy %s - wystaw ją na liście faktur. %s"),
                         item.Number, reason),
                  true);
        errorShown = true;
    }
    // The second reload picks up what the editor did to the invoice, such as issuing it. It also
    // runs after an error, and the check below then returns before the error text can be
    // overwritten.
    LoadProformas(item.Id);
    if (errorShown)
        return true;
    TInvoice invoice;
    // The invoice is read again because it gets its number only when issued. If it was not issued
    // or can't be found, the message for a working invoice is used.
    if (outcome == TInvoiceFormOutcome::ifoIssued && FInvoices->FindById(invoiceId, invoice))
        SetStatus(Format(QStringLiteral("Wystawiono fakturę %s na podstawie pro formy %s."), invoice.Number, item.Number));
    else
        SetStatus(Format(QStringLiteral("Utworzono fakturę roboczą na podstawie pro formy %s - wystaw ją w oknie faktury albo na "
                                        "liście faktur. Usunięcie faktury roboczej przywraca pro formę jako otwartą."),
                         item.Number));
    return true;
}

bool TfrmProformas::CancelProforma(int AIndex)
{
    if (!FCanEdit || !ValidIndex(AIndex))
        return false;
    const TProformaListItem item = FItems[AIndex];
    try {
        if (HasWorkingCopy(item.Id)) {
            SetStatus(QStringLiteral("Pro forma ma niezakończoną edycję - zapisz albo odrzuć zmiany."), true);
            return false;
        }
        // The stored state decides the direction: a cancelled pro forma is restored, and one in
        // another state is passed to Cancel, where a refusal arrives as an exception and ends in
        // Failed.
        const bool restore = FProformas->EffectiveState(item.Id) == TProformaState::prsCancelled;
        if (restore)
            FProformas->Restore(item.Id, FDraftOwner.UserName);
        else
            FProformas->Cancel(item.Id, FDraftOwner.UserName);
        LoadProformas(item.Id);
        SetStatus(Format(restore ? QStringLiteral("Przywrócono pro formę %s.") : QStringLiteral("Anulowano pro formę %s."), item.Number));
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmProformas::DeleteProforma(int AIndex)
{
    if (!FCanEdit || !ValidIndex(AIndex))
        return false;
    const TProformaListItem item = FItems[AIndex];
    try {
        if (HasWorkingCopy(item.Id)) {
            SetStatus(QStringLiteral("Pro forma ma niezakończoną edycję - odrzuć zmiany przed usunięciem."), true);
            return false;
        }
        FProformas->Delete(item.Id);
    } catch (const std::exception& e) {
        return Failed(e);
    }
    // The deleted id can't be selected any more, so no id is asked for. The number in the message
    // comes from the copy taken before the deletion.
    LoadProformas(0);
    SetStatus(Format(QStringLiteral("Usunięto pro formę %s."), item.Number));
    return true;
}

bool TfrmProformas::SendProformaEmail(int AIndex)
{
    if (!FEmail || !FCanSend || !ValidIndex(AIndex))
        return false;
    const int id = FItems[AIndex].Id;
    // Runs inside SendByEmail and captures the id by value, so it does not depend on the row
    // staying in place. A false from the cancelled check has already set its own message.
    return SendByEmail([this, id](QString& AStatus, bool& AIsError) {
        if (FProformas->EffectiveState(id) == TProformaState::prsCancelled) {
            SetStatus(QStringLiteral("Pro forma jest anulowana - nie wysyła się jej."), true);
            return false;
        }
        const TInvoicePdfWriteProc writer = EffectivePdfWriter();
        if (!writer)
            throw EInvoiceError(InvoicePrintUnavailableText());
        // Loads the full pro forma at the time of sending, since the list row holds only a
        // summary; the writer is what turns it into a PDF.
        return FEmail->SendProforma(FProformas->Load(id), writer, AStatus, AIsError);
    });
}

bool TfrmProformas::EditNumbering()
{
    try {
        // False covers a window without a dialog function as well as a dialog closed without
        // saving; in both cases the status line is left alone.
        if (!FNumberingDialog || !FNumberingDialog(FProformas.get(), FCanEdit, Today()))
            return false;
    } catch (const std::exception& e) {
        return Failed(e);
    }
    SetStatus(QStringLiteral("Zapisano numerację pro form - obowiązuje od następnej nowej pro formy."));
    return true;
}

// The question is asked only here. RealizeProforma itself does not ask, so code that calls it
// directly must have the user's consent already; the same split holds for cancelling and deleting.
void TfrmProformas::RealizeClick()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return;
    if (ConfirmFunc()(Format(QStringLiteral("Wystawić fakturę VAT na podstawie pro formy %s? Powstanie faktura robocza z danymi pro formy "
                                       "(dzisiejsza data) - numer faktura dostanie przy wystawieniu."),
                        FItems[index].Number),
                 QStringLiteral("Faktura z pro formy"), QStringLiteral("Wystaw fakturę"), true))
        RealizeProforma(index);
}

void TfrmProformas::CancelClick()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return;
    // Restoring a cancelled pro forma asks nothing.
    if (FItems[index].EffectiveState() != TProformaState::prsCancelled
        && !ConfirmFunc()(Format(QStringLiteral("Anulować pro formę %s?"), FItems[index].Number), ProformasTitle,
                     QStringLiteral("Anuluj pro formę"), false))
        return;
    CancelProforma(index);
}

void TfrmProformas::DeleteClick()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return;
    if (ConfirmFunc()(Format(QStringLiteral("Usunąć pro formę %s?"), FItems[index].Number), ProformasTitle, QStringLiteral("Usuń"), false))
        DeleteProforma(index);
}

void TfrmProformas::PendingClick()
{
    // Lists this owner's unfinished documents, narrowed to pro formas by the type filter, so
    // drafts of sales invoices begun from this window do not appear here.
    ShowPendingDrafts(
        &FInvoices->Connection(), FDraftOwner,
        [](const QString& AType) { return AType.compare(ProformaDraftType, Qt::CaseInsensitive) == 0; }, &TfrmProformas::DraftTypeName);
}
