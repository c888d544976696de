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

enum { pfcId, pfcNumber, pfcState, pfcIssueDate, pfcBuyer, pfcTaxId, pfcNet, pfcVat, pfcGross, pfcCurrency, pfcDueDate, pfcInvoice };

const QString ProformaDraftType = QStringLiteral("FAKTURA_PROFORMA");
const QString SalesInvoiceDraftType = QStringLiteral("FAKTURA_SPRZEDAZY");
const QString ProformaEmailHint = QStringLiteral("Pro forma w PDF e-mailem z poczty firmy (nie trafia do KSeF)");
const QString ProformasTitle = QStringLiteral("Faktury pro forma");

TInvoiceExecuteDraftFunc RegisteredDraftEditor()
{
    return InvoiceWindowServices().ExecuteDraft;
}

} // namespace

TfrmProformas::TfrmProformas(QWidget* AOwner, TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                             const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany, bool ACanEdit, bool ACanSend)
    : TAppCodeForm(AOwner, ProformasTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FInvoices(ARepository), FContractors(AContractors), FDraftOwner(ADraftOwner), FCompany(ACompany), FCanEdit(ACanEdit),
      FCanSend(ACanSend)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista pro form wymaga repozytorium faktur."));
    FProformas = std::make_unique<TProformaRepository>(FInvoices);
    FDefinition = std::make_unique<TProformaDraftDefinition>(FProformas.get());
    FDrafts = std::make_unique<TDocumentDrafts>(&FInvoices->Connection(), FDefinition.get(), FDraftOwner);
    FInvoiceDefinition = std::make_unique<TInvoiceDraftDefinition>(FInvoices, SalesInvoiceDraftType);
    FInvoiceDrafts = std::make_unique<TDocumentDrafts>(&FInvoices->Connection(), FInvoiceDefinition.get(), FDraftOwner);

    FPdfFile = &TfrmProformas::AskPdfFile;
    FClock = [] { return Now(); };
    // New and copied pro formas and the invoice made from one are dated by the window's today.
    FDefinition->SetClock([this] { return Today(); });
    FInvoiceDefinition->SetClock([this] { return Today(); });
    FConfirm = &ConfirmListAction;
    FRestoreChoice = [](const TDocumentDraftInfo& AInfo) { return AskRestoreDraft(QStringLiteral("Pro forma"), AInfo); };
    FNumberingDialog = &TfrmProformaNumbering::Execute;
    FPendingDrafts = &ShowListPendingDrafts;

    resize(1000, 560);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FNewButton = AddButton(tools, QStringLiteral("Nowa pro forma"), TAppIcon::aiAdd, [this] { NewProforma(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditProforma(SelectedIndex()); });
    FCopyButton = AddButton(tools, QStringLiteral("Kopiuj"), TAppIcon::aiCopy, [this] { CopyProforma(SelectedIndex()); });
    FRealizeButton = AddButton(tools, QStringLiteral("Wystaw fakturę"), TAppIcon::aiOkAll, [this] { RealizeClick(); });
    FRealizeButton->setToolTip(
        QStringLiteral("Faktura VAT na podstawie pro formy - dane pro formy, zwykły numer faktury przy wystawieniu"));
    FCancelButton = AddButton(tools, QStringLiteral("Anuluj pro formę"), TAppIcon::aiCancel, [this] { CancelClick(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteClick(); });
    FPendingButton = AddButton(tools, QStringLiteral("Niezakończone"), TAppIcon::aiFolder, [this] { PendingClick(); });
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintProforma(SelectedIndex()); });
    FPdfButton = AddButton(tools, QStringLiteral("PDF"), TAppIcon::aiSave, [this] { SaveProformaPdf(SelectedIndex(), QString()); });
    FEmailButton = AddButton(tools, QStringLiteral("Wyślij e-mailem"), TAppIcon::aiMail, [this] { SendProformaEmail(SelectedIndex()); });
    FEmailButton->setToolTip(ProformaEmailHint);
    FMailSettingsButton = AddButton(tools, QStringLiteral("Poczta..."), TAppIcon::aiSettings, [this] { MailSettingsClick(); });
    FMailSettingsButton->setToolTip(QStringLiteral("Ustawienia poczty e-mail firmy (serwer SMTP, nadawca)"));
    FNumberingButton = AddButton(tools, QStringLiteral("Numeracja..."), TAppIcon::aiSettings, [this] { EditNumbering(); });
    FNumberingButton->setToolTip(
        QStringLiteral("Wzorzec i okres numeracji pro form - osobna numeracja, nie zużywa numerów faktur"));

    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data wystawienia:"), drpAll);

    FView = AddGrid(Body(), 360);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridDateColumn(FView, QStringLiteral("Data wystawienia"), 115); // wide enough for the caption
    AddGridColumn(FView, QStringLiteral("Nabywca"), TGridValueType::String, 230);
    AddGridColumn(FView, QStringLiteral("NIP / VAT UE"), TGridValueType::String, 110);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Netto"), TGridValueType::Currency, 90), QStringLiteral(",0.00"));
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("VAT"), TGridValueType::Currency, 80), QStringLiteral(",0.00"));
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Brutto"), TGridValueType::Currency, 100), QStringLiteral(",0.00"));
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridDateColumn(FView, QStringLiteral("Termin płatności"), 110);
    AddGridColumn(FView, QStringLiteral("Faktura"), TGridValueType::String, 150);
    SetGridStretchColumn(FView, pfcBuyer);
    FGridSearch = new TAppGridSearch(this, filters, {FView}, 220);
    BindGridActions(FView, {[this] { EditProforma(SelectedIndex()); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateActions(); };
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FDates->OnChange = [this] {
        if (FLoading)
            return;
        LoadProformas(0);
        SetStatus(Format(QStringLiteral("Pro formy: %d (data wystawienia: %s)."), static_cast<int>(FItems.size()),
                         FDates->Range().Text()));
    };
    UpdateActions();
}

TfrmProformas::~TfrmProformas()
{
    FInvoiceDrafts.reset();
    FInvoiceDefinition.reset();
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
    if (!IsProformaDraft(AInfo))
        return false;
    const TInvoiceExecuteDraftFunc editor = RegisteredDraftEditor();
    if (!editor)
        throw EDocumentDraftError(InvoiceWindowUnavailableText());
    TProformaRepository proformas(ARepository);
    TProformaDraftDefinition definition(&proformas);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, ADraftOwner);
    TDocumentDraftInfo info = drafts.Get(AInfo.Id);
    int savedId = 0;
    editor(&definition, &drafts, info, AContractors, ADraftOwner.UserName, true, savedId, QString(), nullptr);
    return true;
}

void TfrmProformas::DiscardDraft(TInvoiceRepository* ARepository, const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo)
{
    if (!IsProformaDraft(AInfo))
        throw EDocumentDraftError(Format(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %s."), AInfo.DocumentType));
    TProformaRepository proformas(ARepository);
    TProformaDraftDefinition definition(&proformas);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, ADraftOwner);
    drafts.Discard(AInfo.Id);
}

QString TfrmProformas::DraftTypeName(const QString& ADocumentType)
{
    return ADocumentType.compare(ProformaDraftType, Qt::CaseInsensitive) == 0 ? QStringLiteral("Faktura pro forma") : ADocumentType;
}

QString TfrmProformas::ProposedPdfName(const QString& ANumber)
{
    return InvoiceSafeFileName(ANumber.isEmpty() ? QStringLiteral("proforma") : ANumber) + QStringLiteral(".pdf");
}

QString TfrmProformas::AskPdfFile(const TInvoice& AProforma)
{
    return AskListSaveFile(QStringLiteral("Zapisz pro formę w PDF"), QStringLiteral("Plik PDF (*.pdf)"), QStringLiteral("pdf"),
                           ProposedPdfName(AProforma.Number));
}

QWidget* TfrmProformas::InitialFocus()
{
    return FView->Table();
}

TDateTime TfrmProformas::Today() const
{
    return DateOf(FClock ? FClock() : Now());
}

void TfrmProformas::LoadProformas(int ASelectId)
{
    int selectId = ASelectId;
    if (selectId == 0) {
        const int index = SelectedIndex();
        selectId = index >= 0 ? FItems[index].Id : 0;
    }
    FAllItems = FProformas->List(0, 0);
    FLoading = true;
    FDates->SetToday(Today());
    if (ASelectId != 0 && !FDates->Range().IsAll()) {
        for (const TProformaListItem& item : FAllItems)
            if (item.Id == ASelectId && !FDates->Range().Contains(DateOf(item.IssueDate)))
                FDates->SetPreset(drpAll);
    }
    FLoading = false;
    const TAppDateRange range = FDates->Range();
    FItems.clear();
    for (const TProformaListItem& item : FAllItems)
        if (range.Contains(DateOf(item.IssueDate)))
            FItems.append(item);
    FillGrid();
    if (selectId == 0 || !LocateGridRow(FView, selectId, pfcId)) {
        if (!FItems.isEmpty())
            FView->SetFocusedRow(0);
    }
    UpdateActions();
}

void TfrmProformas::FillGrid()
{
    const TViesNipSnapshot vies; // once for the whole list
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TProformaListItem& p = FItems[i];
        SetGridValue(FView, i, pfcId, p.Id);
        SetGridValue(FView, i, pfcNumber, p.Number);
        SetGridValue(FView, i, pfcState, ProformaStateText(p.EffectiveState()));
        SetGridDate(FView, i, pfcIssueDate, DateOf(p.IssueDate));
        SetGridValue(FView, i, pfcBuyer, p.BuyerName);
        SetGridValue(FView, i, pfcTaxId, DisplayTaxId(vies, p.BuyerTaxIdCountry, p.BuyerTaxId));
        SetGridValue(FView, i, pfcNet, QVariant::fromValue(p.TotalNet));
        SetGridValue(FView, i, pfcVat, QVariant::fromValue(p.TotalVat));
        SetGridValue(FView, i, pfcGross, QVariant::fromValue(p.TotalGross));
        SetGridValue(FView, i, pfcCurrency, p.CurrencyCode);
        if (p.DueDate != 0)
            SetGridDate(FView, i, pfcDueDate, DateOf(p.DueDate));
        else
            SetGridValue(FView, i, pfcDueDate, QVariant());
        SetGridValue(FView, i, pfcInvoice, p.InvoiceText());
    }
    FView->EndUpdate();
}

int TfrmProformas::SelectedIndex() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const int id = GetGridValue(FView, record, pfcId).toInt();
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Id == id)
            return i;
    return -1;
}

void TfrmProformas::UpdateActions()
{
    const int index = SelectedIndex();
    const bool sel = index >= 0;
    const TProformaState st = sel ? FItems[index].EffectiveState() : TProformaState::prsOpen;
    FNewButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(sel);
    FCopyButton->setEnabled(FCanEdit && sel);
    FRealizeButton->setEnabled(FCanEdit && sel && st == TProformaState::prsOpen);
    FCancelButton->setEnabled(FCanEdit && sel && st != TProformaState::prsRealized);
    FCancelButton->setText(sel && st == TProformaState::prsCancelled ? QStringLiteral("Przywróć pro formę")
                                                                     : QStringLiteral("Anuluj pro formę"));
    FDeleteButton->setEnabled(FCanEdit && sel && st != TProformaState::prsRealized);
    FPrintButton->setEnabled(sel);
    FPdfButton->setEnabled(sel);
    const bool email = FEmail != nullptr;
    SetControlVisible(FEmailButton, email);
    SetControlVisible(FMailSettingsButton, email);
    FEmailButton->setEnabled(email && FCanSend && FEmailBlocked.isEmpty() && sel && st != TProformaState::prsCancelled);
    FEmailButton->setToolTip(FEmailBlocked.isEmpty() ? ProformaEmailHint : FEmailBlocked);
    FMailSettingsButton->setEnabled(email && FCanEdit);
    FNumberingButton->setEnabled(true);
    FPendingButton->setEnabled(true);
}

void TfrmProformas::EnableEmail(std::shared_ptr<IInvoiceEmail> AEmail)
{
    FEmail = std::move(AEmail);
    FEmailBlocked.clear();
    if (FEmail) {
        try {
            FEmailBlocked = FEmail->BlockedReason();
        } catch (const std::exception&) {
            // A service that cannot say why it is blocked is taken as not blocked; sending reports its own error.
            FEmailBlocked.clear();
        }
    }
    UpdateActions();
}

bool TfrmProformas::Failed(const std::exception& E)
{
    if (const auto* e = dynamic_cast<const Exception*>(&E))
        SetStatus(e->Message(), true);
    else
        SetStatus(QString::fromUtf8(E.what()), true);
    return false;
}

bool TfrmProformas::HasWorkingCopy(int AId, TDocumentDraftInfo* AInfo)
{
    TDocumentDraftInfo info;
    const bool found = FDrafts->FindForDocument(AId, info);
    if (AInfo)
        *AInfo = info;
    return found;
}

bool TfrmProformas::DraftEditorReady(bool AInvoice)
{
    if ((AInvoice ? FInvoiceEditor : FDraftEditor) || RegisteredDraftEditor())
        return true;
    SetStatus(InvoiceWindowUnavailableText(), true);
    return false;
}

TInvoiceFormOutcome TfrmProformas::RunEditor(bool AInvoice, TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId)
{
    ASavedId = 0;
    if (const TProformaDraftEditorFunc& own = AInvoice ? FInvoiceEditor : FDraftEditor)
        return own(AInfo, ARestored, ASavedId);
    const TInvoiceExecuteDraftFunc editor = RegisteredDraftEditor();
    if (!editor)
        throw EInvoiceError(InvoiceWindowUnavailableText());
    TInvoiceDraftDefinition* definition = AInvoice ? FInvoiceDefinition.get() : FDefinition.get();
    TDocumentDrafts* drafts = AInvoice ? FInvoiceDrafts.get() : FDrafts.get();
    return editor(definition, drafts, AInfo, FContractors, FDraftOwner.UserName, ARestored, ASavedId, QString(), nullptr);
}

void TfrmProformas::ShowView(const TInvoice& AProforma)
{
    if (FViewer) {
        FViewer(AProforma);
    } else if (const TInvoiceShowProc view = InvoiceWindowServices().ExecuteProformaView) {
        view(AProforma);
    } else {
        throw EInvoiceError(InvoiceWindowUnavailableText());
    }
}

TInvoicePdfWriteProc TfrmProformas::EffectivePdfWriter() const
{
    if (FPdfWriter)
        return FPdfWriter;
    return InvoiceWindowServices().SaveProformaPdf;
}

bool TfrmProformas::OpenDraft(const TDocumentDraftInfo& AInfo, bool ARestored)
{
    TDocumentDraftInfo info = AInfo;
    int savedId = 0;
    TInvoiceFormOutcome outcome = TInvoiceFormOutcome::ifoNone;
    try {
        outcome = RunEditor(false, info, ARestored, savedId);
    } catch (const std::exception& e) {
        LoadProformas(info.DocumentId);
        return Failed(e);
    }
    LoadProformas(savedId != 0 ? savedId : info.DocumentId);
    switch (outcome) {
    case TInvoiceFormOutcome::ifoSaved: {
        TProformaListItem item;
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

bool TfrmProformas::StartDraft(const std::function<TDocumentDraftInfo()>& ABegin)
{
    if (!FCanEdit || !DraftEditorReady(false))
        return false;
    TDocumentDraftInfo info;
    try {
        info = ABegin();
    } catch (const std::exception& e) {
        return Failed(e);
    }
    return OpenDraft(info, false);
}

bool TfrmProformas::NewProforma()
{
    return StartDraft([this] { return FDefinition->BeginNewProforma(*FDrafts); });
}

bool TfrmProformas::CopyProforma(int AIndex)
{
    if (!ValidIndex(AIndex))
        return false;
    const int id = FItems[AIndex].Id;
    return StartDraft([this, id] { return FDefinition->BeginCopyProforma(*FDrafts, id); });
}

bool TfrmProformas::EditProforma(int AIndex)
{
    if (!ValidIndex(AIndex))
        return false;
    const TProformaListItem item = FItems[AIndex];
    try {
        if (!FCanEdit || FProformas->EffectiveState(item.Id) != TProformaState::prsOpen) {
            ShowView(FProformas->Load(item.Id));
            return true;
        }
        if (!DraftEditorReady(false))
            return false;
        TDocumentDraftInfo draft;
        if (HasWorkingCopy(item.Id, &draft)) {
            if (draft.UserId != FDraftOwner.UserId) {
                SetStatus(Format(QStringLiteral("Pro formę edytuje użytkownik %s."), draft.HolderText()), true);
                return false;
            }
            const int answer = FRestoreChoice(draft);
            if (answer == mrYes)
                return OpenDraft(draft, true);
            if (answer != mrNo)
                return false;
            FDrafts->Discard(draft.Id);
        }
        return OpenDraft(FDefinition->BeginEditProforma(*FDrafts, item.Id), false);
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmProformas::RealizeProforma(int AIndex)
{
    if (!FCanEdit || !ValidIndex(AIndex))
        return false;
    const TProformaListItem item = FItems[AIndex];
    try {
        if (FProformas->EffectiveState(item.Id) != TProformaState::prsOpen) {
            SetStatus(QStringLiteral("Fakturę wystawia się tylko na podstawie otwartej pro formy."), true);
            return false;
        }
        if (HasWorkingCopy(item.Id)) {
            SetStatus(QStringLiteral("Pro forma ma niezakończoną edycję - zapisz albo odrzuć zmiany przed wystawieniem faktury."), true);
            return false;
        }
    } catch (const std::exception& e) {
        return Failed(e);
    }
    // The invoice is made only when there is a window to finish it in.
    if (!DraftEditorReady(true))
        return false;
    int invoiceId = 0;
    try {
        invoiceId = FProformas->Realize(item.Id, FDraftOwner.UserName, Today());
    } catch (const std::exception& e) {
        return Failed(e);
    }
    LoadProformas(item.Id);
    bool errorShown = false;
    TInvoiceFormOutcome outcome = TInvoiceFormOutcome::ifoNone;
    int savedId = 0;
    try {
        TDocumentDraftInfo info = FInvoiceDrafts->BeginEdit(invoiceId);
        outcome = RunEditor(true, info, false, savedId);
    } catch (const std::exception& e) {
        const QString reason = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                     : QString::fromUtf8(e.what());
        SetStatus(Format(QStringLiteral("Utworzono fakturę roboczą na podstawie pro formy %s - wystaw ją na liście faktur. %s"),
                         item.Number, reason),
                  true);
        errorShown = true;
    }
    LoadProformas(item.Id);
    if (errorShown)
        return true;
    TInvoice invoice;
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
    LoadProformas(0);
    SetStatus(Format(QStringLiteral("Usunięto pro formę %s."), item.Number));
    return true;
}

bool TfrmProformas::PrintProforma(int AIndex)
{
    if (!ValidIndex(AIndex))
        return false;
    try {
        const TInvoice proforma = FProformas->Load(FItems[AIndex].Id);
        if (FPrinter)
            FPrinter(proforma);
        else if (const TInvoiceShowProc show = InvoiceWindowServices().ShowProforma)
            show(proforma);
        else
            throw EInvoiceError(InvoicePrintUnavailableText());
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmProformas::SaveProformaPdf(int AIndex, const QString& AFileName)
{
    if (!ValidIndex(AIndex))
        return false;
    try {
        const TInvoicePdfWriteProc writer = EffectivePdfWriter();
        if (!writer)
            throw EInvoiceError(InvoicePrintUnavailableText());
        const TInvoice proforma = FProformas->Load(FItems[AIndex].Id);
        QString fileName = AFileName;
        if (fileName.isEmpty() && FPdfFile)
            fileName = FPdfFile(proforma);
        if (fileName.isEmpty())
            return false;
        writer(proforma, fileName);
        SetStatus(Format(QStringLiteral("Zapisano pro formę %s w pliku %s."), proforma.Number, fileName));
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmProformas::SendProformaEmail(int AIndex)
{
    if (!FEmail || !FCanSend || !ValidIndex(AIndex))
        return false;
    try {
        if (FProformas->EffectiveState(FItems[AIndex].Id) == TProformaState::prsCancelled) {
            SetStatus(QStringLiteral("Pro forma jest anulowana - nie wysyła się jej."), true);
            return false;
        }
        const TInvoicePdfWriteProc writer = EffectivePdfWriter();
        if (!writer)
            throw EInvoiceError(InvoicePrintUnavailableText());
        const TInvoice proforma = FProformas->Load(FItems[AIndex].Id);
        QString status;
        bool isError = false;
        const bool sent = FEmail->SendProforma(proforma, writer, status, isError);
        if (!status.isEmpty())
            SetStatus(status, isError);
        if (!sent && isError)
            ShowListEmailFailure(StatusText());
        return sent;
    } catch (const std::exception& e) {
        Failed(e);
        ShowListEmailFailure(StatusText());
        return false;
    }
}

bool TfrmProformas::EditNumbering()
{
    try {
        if (!FNumberingDialog || !FNumberingDialog(FProformas.get(), FCanEdit, Today()))
            return false;
    } catch (const std::exception& e) {
        return Failed(e);
    }
    SetStatus(QStringLiteral("Zapisano numerację pro form - obowiązuje od następnej nowej pro formy."));
    return true;
}

void TfrmProformas::RealizeClick()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return;
    if (FConfirm(Format(QStringLiteral("Wystawić fakturę VAT na podstawie pro formy %s? Powstanie faktura robocza z danymi pro formy "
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
        && !FConfirm(Format(QStringLiteral("Anulować pro formę %s?"), FItems[index].Number), ProformasTitle,
                     QStringLiteral("Anuluj pro formę"), false))
        return;
    CancelProforma(index);
}

void TfrmProformas::DeleteClick()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !ValidIndex(index))
        return;
    if (FConfirm(Format(QStringLiteral("Usunąć pro formę %s?"), FItems[index].Number), ProformasTitle, QStringLiteral("Usuń"), false))
        DeleteProforma(index);
}

void TfrmProformas::PendingClick()
{
    if (!FPendingDrafts)
        return;
    try {
        FPendingDrafts(
            &FInvoices->Connection(), FDraftOwner,
            [this](const TDocumentDraftInfo& AInfo) {
                if (!IsProformaDraft(AInfo))
                    return false;
                if (!FDraftEditor && !RegisteredDraftEditor())
                    throw EDocumentDraftError(InvoiceWindowUnavailableText());
                OpenDraft(FDrafts->Get(AInfo.Id), true);
                return true;
            },
            [this](const TDocumentDraftInfo& AInfo) {
                if (!IsProformaDraft(AInfo))
                    throw EDocumentDraftError(Format(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %s."), AInfo.DocumentType));
                FDrafts->Discard(AInfo.Id);
            },
            &TfrmProformas::DraftTypeName);
    } catch (const std::exception& e) {
        Failed(e);
    }
    LoadProformas(0);
}

void TfrmProformas::MailSettingsClick()
{
    if (!FEmail || !FCanEdit)
        return;
    try {
        FEmail->EditSettings();
    } catch (const std::exception& e) {
        Failed(e);
    }
    EnableEmail(FEmail);
}
