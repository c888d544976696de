/*
 * Runs the window that lists a company's sales invoices and starts the work on them: drafts,
 * issuing, corrections, payments, file output and the exchange with KSeF. Click handlers ask for
 * confirmation or a choice, then call an action method that checks permission and row state again,
 * calls the repository or the KSeF outbox, and reports through the status line. LoadRecords keeps
 * two lists: FAllItems holds what the repository returned, FItems the rows left by the date
 * filter. Row indexes refer to FItems, while KSeF counts and send candidates come from FAllItems.
 * A KSeF run may use a worker thread; FBusy then blocks closing and conflicting actions, and a
 * shared guard tells the result handler whether the window still exists.
 */
#include "invoices/windows/uInvoicesForm.h"
#include "platform/rtl/LibraryText.h"

#include "ksef/outbox/uKsefOfflineForm.h"

#include "invoices/storage/uInvoiceIssueNotice.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/uContractor.h"
#include "contractors/windows/uContractorForm.h"
#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "invoices/windows/uInvoiceFormCommon.h"
#include "invoices/windows/uInvoiceListDialogs.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmInvoiceFooter.h"
#include "invoices/windows/ufrmInvoiceSeries.h"
#include "invoices/windows/ufrmInvoicePayments.h"
#include "invoices/windows/ufrmProformas.h"
#include "invoices/windows/ufrmRecurringTemplate.h"
#include "ledger/windows/uPendingDraftsForm.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/drafts/uDraftRestoreDialog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormPool.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QThread>

namespace {

// The values are grid column indexes, so their order must follow the order in which the
// constructor adds the columns. Numer, Rodzaj and Stan take 1 to 3, AddDocumentColumns has to fill
// 4 to 10, and KSeF, Zapłacono and Pozostało take 11 to 13. A column inserted in one place alone
// would put later values under the wrong captions.
enum { ilcId, ilcNumber, ilcKind, ilcState, ilcIssueDate, ilcBuyer, ilcTaxId, ilcNet, ilcVat, ilcDue, ilcCurrency, ilcKsef, ilcPaid,
       ilcOutstanding };

// This text goes into the draft definition and is compared with the DocumentType of stored drafts.
// Changing it would make ResumeDraft and DiscardDraft stop recognising invoice drafts kept under
// the old text.
const QString InvoiceDraftType = QStringLiteral("FAKTURA_SPRZEDAZY");
const QString InvoicesFormTitle = QStringLiteral("Faktury sprzedaży");

// Also handed over by address in PendingClick as the test for which drafts belong here, so its
// signature has to stay a plain function taking the type text.
bool IsInvoiceDraftType(const QString& AType)
{
    return AType.compare(InvoiceDraftType, Qt::CaseInsensitive) == 0;
}

// UTF-8 without a byte-order mark, replacing the file whole or not at all; readable by the user alone.
void WriteXmlFile(const QString& AFileName, const QString& AXml)
{
    QSaveFile f(AFileName);
    // The conditions short-circuit, so a failed open or write never reaches commit() and QSaveFile
    // leaves the previous file in place. write() returns the byte count or -1, which is why an
    // empty text, with 0 bytes written, counts as success.
    if (!f.open(QIODevice::WriteOnly) || f.write(AXml.toUtf8()) < 0 || !f.commit())
        throw EInvoiceError(Format(QStringLiteral("Nie można zapisać pliku %s: %s"), AFileName, DeviceErrorText(f)));
    // Permissions are set by name after the commit, because only then does the name refer to the
    // newly written file.
    QFile::setPermissions(AFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An external invoice that is issued shows just "spoza programu", since it was registered here
// rather than issued. An external draft keeps its state name with that note in brackets, and the
// program's own invoices show the state name alone.
QString InvoicesStateText(const TInvoiceListItem& AItem)
{
    if (!AItem.External)
        return InvoiceStateName(AItem.State);
    if (AItem.State == TInvoiceState::isIssued)
        return QStringLiteral("spoza programu");
    return InvoiceStateName(AItem.State) + QStringLiteral(" (spoza programu)");
}

} // namespace

// The order of the body matters. The draft definition must exist before MakeDrafts receives its
// pointer, the dialogs are stored as replaceable callbacks before a button can use them, and the
// buttons and the grid must exist before UpdateActions touches them. The listener for invoices
// issued elsewhere comes last, because its callback reloads a finished window.
TfrmInvoices::TfrmInvoices(QWidget* AOwner, TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                           const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany, bool ACanEdit)
    : TSalesDocumentListForm(AOwner, InvoicesFormTitle, QStringLiteral("Lista faktur wymaga repozytorium faktur."), ARepository,
                             AContractors, ADraftOwner, ACompany, ACanEdit),
      FGuard(std::make_shared<TInvoicesFormGuard>())
{
    // The repository deletes only for "kasowanie", so the list offers "Usuń" only then.
    FCanDelete = FCanEdit && FInvoices->MayDelete();
    FDefinition = std::make_unique<TInvoiceDraftDefinition>(FInvoices, InvoiceDraftType);
    MakeDrafts(FDefinition.get());
    FFormPool = std::make_unique<TAppFormPool>(nullptr, 1);
    FViewPool = std::make_unique<TAppFormPool>(nullptr, 1);

    // The callback receives a const record, so the editor works on a local copy. ASavedId is the
    // way back for the id of the stored invoice; OpenDraft starts it at 0 and reads 0 as nothing
    // saved.
    FDraftEditor = [this](const TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId) {
        TDocumentDraftInfo info = AInfo;
        return TfrmInvoice::ExecuteDraft(FDefinition.get(), FDrafts.get(), info, FContractors, FDraftOwner.UserName, ARestored,
                                         ASavedId, FFormPool.get());
    };
    FViewer = [this](const TInvoice& AInvoice) { TfrmInvoice::ExecuteView(AInvoice, FViewPool.get()); };
    FPdfFile = &TfrmInvoices::AskPdfFileName;
    FUpoFile = &TfrmInvoices::AskUpoFileName;
    FXmlFile = &TfrmInvoices::AskXmlFileName;
    FOfflineChooser = [](const TInvoiceListItem& AItem, TKsefOfflineReason& AReason, TDateTime& AEndDate) {
        return TfrmKsefOffline::ChooseIssue(AItem.Number, AItem.IssueDate, AReason, AEndDate);
    };
    FOfflineEndChooser = &TfrmKsefOffline::ChooseEnd;
    // The recurring repository lives for this one call. The template is first built from the
    // invoice and then shown for editing; the saved template's id is dropped, as
    // CreateRecurringTemplate needs no more than the yes or no.
    FRecurringEditor = [this](int AInvoiceId) {
        TRecurringInvoiceRepository recurring(FInvoices);
        const TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&recurring, AInvoiceId);
        int savedId = 0;
        return TfrmRecurringTemplate::Execute(&recurring, t, FCanEdit, FDraftOwner.UserName, Today(), savedId);
    };
    FPaymentsEditor = [this](const TInvoiceListItem& AItem) {
        return TfrmInvoicePayments::Execute(FInvoices, AItem, FDraftOwner.UserName, FCanEdit, FPaymentCheck, FOnPaymentsChanged);
    };
    FFooterEditor = [this] { return TfrmInvoiceFooter::Execute(FInvoices, FCompany, FCanEdit); };
    FSeriesEditor = [this] { return TfrmInvoiceSeries::Execute(FInvoices, FCompany.ShortName, FCanEdit, Today()); };
    // The definition takes its date from the window's Today(), so drafts and the KSeF texts in the
    // list work from one clock.
    FDefinition->SetClock([this] { return Today(); });
    RestoreChoice() = [](const TDocumentDraftInfo& AInfo) { return AskRestoreDraft(QStringLiteral("Faktura"), AInfo); };

    TLayoutGroup* tools = Tools();
    // Returns the button it was given, so the hint can be attached inside the assignment to the
    // field.
    const auto hinted = [](QPushButton* AButton, const QString& AHint) {
        AButton->setToolTip(AHint);
        return AButton;
    };
    FNewButton = AddButton(tools, QStringLiteral("Nowa faktura"), TAppIcon::aiAdd, [this] { NewInvoice(TInvoiceKind::ikVat); });
    FExternalButton = hinted(AddButton(tools, QStringLiteral("Spoza programu"), TAppIcon::aiAdd,
                                       [this] { NewExternalInvoice(TInvoiceKind::ikVat); }),
                             QStringLiteral("Faktura wystawiona w dotychczasowym programie - do korekt, rozliczenia zaliczek i zapłat"));
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditInvoice(SelectedIndex()); });
    FCopyButton = AddButton(tools, QStringLiteral("Kopiuj"), TAppIcon::aiAdd, [this] { CopyInvoice(SelectedIndex()); });
    FCorrectionButton = AddButton(tools, QStringLiteral("Korekta"), TAppIcon::aiEdit, [this] { CorrectInvoice(SelectedIndex()); });
    FRecurringButton = hinted(AddButton(tools, QStringLiteral("Faktura cykliczna"), TAppIcon::aiRefresh,
                                        [this] { CreateRecurringTemplate(SelectedIndex()); }),
                              QStringLiteral("Szablon faktury cyklicznej z tej faktury - kolejne faktury to jej kopie z nowymi datami "
                                             "(lista „Do wystawienia” faktur cyklicznych)"));
    FIssueButton = AddButton(tools, QStringLiteral("Wystaw"), TAppIcon::aiOkAll, [this] { IssueClick(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteClick(); });
    FPendingButton = AddButton(tools, QStringLiteral("Niezakończone"), TAppIcon::aiFolder, [this] { PendingClick(); });
    // The overdue view has to be switched off before loading, because MatchesDateFilter checks it
    // first and would go on showing just the overdue invoices.
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] {
        FOverdueOnly = false;
        LoadInvoices(0);
    });
    AddPrintButtons(QStringLiteral("Wizualizacja faktury w PDF (z kodem QR KSeF) - np. dla nabywcy bez dostępu do KSeF"));
    // efNone asks for no particular format; SaveEInvoice then picks one for the invoice itself.
    FEInvoiceButton = AddButton(tools, QStringLiteral("E-faktura UE"), TAppIcon::aiSave, [this] { SaveEInvoice(SelectedIndex(), TEInvoiceFormat::efNone); });
    FEInvoiceMenu = new QMenu(this);
    // The ordinal stored as item data is how UpdateActions tells format items from the rest: they
    // have a value above 0, while the settings item carries 0 and the separator has no data, which
    // also reads as 0. A format with ordinal 0 would therefore not follow the state of the
    // selected invoice.
    for (const TEInvoiceFormat format : {TEInvoiceFormat::efZugferd, TEInvoiceFormat::efXRechnung, TEInvoiceFormat::efPeppol}) {
        const int ordinal = static_cast<int>(format);
        QAction* item = FEInvoiceMenu->addAction(EInvoiceFormatName(format)
                                                 + (format == TEInvoiceFormat::efZugferd ? QStringLiteral("...") : QStringLiteral(" (XML)...")));
        item->setObjectName(QStringLiteral("miEInvoice%1").arg(ordinal));
        item->setData(ordinal);
        connect(item, &QAction::triggered, this, [this, format] { SaveEInvoice(SelectedIndex(), format); });
    }
    FEInvoiceMenu->addSeparator();
    QAction* settings = FEInvoiceMenu->addAction(QStringLiteral("Ustawienia e-faktur..."));
    settings->setObjectName(QStringLiteral("miEInvoiceSettings"));
    settings->setData(0);
    connect(settings, &QAction::triggered, this, [this] { EInvoiceSettingsClick(); });
    FEInvoiceButton->setMenu(FEInvoiceMenu);
    AddEmailButtons([this] { SendInvoiceEmail(SelectedIndex()); },
                    QStringLiteral("Faktura w PDF e-mailem z poczty firmy - dla konsumentów, nabywców zagranicznych i faktur spoza "
                                   "KSeF (nabywca z NIP-em odbiera fakturę w KSeF)"));
    FFooterButton = hinted(AddButton(tools, QStringLiteral("Stopka..."), TAppIcon::aiSettings, [this] { EditFooter(); }),
                           QStringLiteral("Teksty stopki wystawianych faktur firmy (plik KSeF i wydruk)"));
    FSeriesButton = hinted(AddButton(tools, QStringLiteral("Serie numeracji..."), TAppIcon::aiSettings, [this] { EditSeries(); }),
                           QStringLiteral("Serie numeracji faktur: wzorce numerów, ostatni numer w okresie (kontynuacja numeracji z "
                                          "dotychczasowego programu), towary i usługi przypisane do serii"));
    FPaymentsButton = hinted(AddButton(tools, QStringLiteral("Zapłaty"), TAppIcon::aiExchangeRate, [this] { ShowPayments(SelectedIndex()); }),
                             QStringLiteral("Zapłaty wystawionej faktury (także spoza programu i pobranej z KSeF): przegląd, nowa zapłata "
                                            "lub zwrot, usunięcie zarejestrowanej"));
    FKsefSendButton = hinted(AddButton(tools, QStringLiteral("Wyślij do KSeF"), TAppIcon::aiOkAll, [this] { KsefSendClick(); }),
                             QStringLiteral("Wysyłka wystawionych faktur, jeszcze nieprzyjętych w KSeF"));
    FKsefRefreshButton = hinted(AddButton(tools, QStringLiteral("Stan KSeF"), TAppIcon::aiVerify, [this] { RefreshKsef(); }),
                                QStringLiteral("Stan faktur przetwarzanych w KSeF i brakujące zbiorcze UPO sesji"));
    FKsefOfflineButton = hinted(AddButton(tools, QStringLiteral("Wystaw offline"), TAppIcon::aiPrint, [this] { KsefOfflineClick(); }),
                                QStringLiteral("Tryb offline (offline24, niedostępność albo awaria KSeF): faktura z dwoma kodami QR do "
                                               "przekazania nabywcy przed wysłaniem do KSeF"));
    FKsefOfflineEndButton = hinted(AddButton(tools, QStringLiteral("Koniec awarii KSeF"), TAppIcon::aiOk, [this] { KsefOfflineEndClick(); }),
                                   QStringLiteral("Dzień zakończenia niedostępności / awarii KSeF ogłoszony przez MF - termin wysyłki "
                                                  "faktur offline"));
    FKsefUpoButton = hinted(AddButton(tools, QStringLiteral("Zapisz UPO"), TAppIcon::aiSave, [this] { SaveKsefUpo(SelectedIndex(), QString()); }),
                            QStringLiteral("Urzędowe poświadczenie odbioru faktury przyjętej w KSeF (plik XML) i zbiorcze UPO sesji"));
    FXmlButton = hinted(AddButton(tools, QStringLiteral("Zapisz XML"), TAppIcon::aiSave, [this] { SaveInvoiceXml(SelectedIndex(), QString()); }),
                        QStringLiteral("Plik FA(3) wystawionej faktury (XML) - ten sam, który trafia do KSeF"));

    AddDateFilter(QStringLiteral("Data wystawienia:"), QStringLiteral("Faktury: %d (data wystawienia: %s)."));
    TGridTableView* view = AddListGrid(360);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 110);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 90);
    // AddDocumentColumns returns the index of the buyer column, which FinishList needs below. The
    // columns it adds must agree with the constants from ilcIssueDate to ilcCurrency.
    const int buyer = AddDocumentColumns(QStringLiteral("Do zapłaty"));
    AddGridColumn(view, QStringLiteral("KSeF"), TGridValueType::String, 260);
    for (const QString& caption : {QStringLiteral("Zapłacono"), QStringLiteral("Pozostało")})
        AddGridAmountColumn(view, caption, 100);
    FinishList(buyer, [this] {
        // A double click on the buyer opens the contractor card when there is one; Enter edits.
        const int column = GridColumnAtCursor(View());
        // A mouse button is still down while a double click is handled, whereas Enter arrives with
        // none, so mouseButtons() tells the two apart. When OpenContractor returns false the
        // handler falls through and opens the invoice instead.
        if (QGuiApplication::mouseButtons() != Qt::NoButton && (column == ilcBuyer || column == ilcTaxId) && OpenContractor(SelectedIndex()))
            return;
        EditInvoice(SelectedIndex());
    });
    UpdateActions();
    // An invoice issued in another window (from a pro forma, a recurring template) shows up here at once.
    AddInvoiceIssuedListener(this, [this](int) { LoadInvoices(0); });
}

// Tears the window down in dependency order: first the sources of later calls into it, then the
// form pools, then the drafts, and the definition last because the drafts were built on its
// pointer.
TfrmInvoices::~TfrmInvoices()
{
    // The listener was registered under this window's address. Left in place, the next invoice
    // issued elsewhere would call LoadInvoices on a destroyed object.
    RemoveInvoiceIssuedListener(this);
    // A KSeF run that ends later finds the window gone and drops its results; its exchange ends at once.
    FGuard->Alive = false;
    FGuard->Cancel.Cancel();
    // Releases just this window's share of the guard. A running worker holds its own, so it can
    // still read Alive and the cancel state after the window is gone.
    FGuard.reset();
    FFormPool.reset();
    FViewPool.reset();
    // The base form is detached from the drafts before they are freed, so that it isn't left with
    // a dangling pointer.
    SetDrafts(nullptr);
    FDrafts.reset();
    FDefinition.reset();
}

// Runs the list as a modal window on the stack. The first load comes before exec(), with id 0
// because there is no invoice to select yet.
void TfrmInvoices::Execute(TInvoiceRepository* ARepository, TContractorRepository* AContractors, const TDocumentDraftOwner& ADraftOwner,
                           const TCompany& ACompany, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmInvoices form(nullptr, ARepository, AContractors, ADraftOwner, ACompany, ACanEdit);
    form.LoadInvoices(0);
    form.exec();
}

// Opens a stored draft without showing the list. Pro forma drafts are passed on first, and a type
// that neither form handles gives false with nothing opened. True means the editor was run, not
// that the invoice was saved, since the outcome and savedId are not examined.
bool TfrmInvoices::ResumeDraft(TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                               const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo)
{
    if (TfrmProformas::IsProformaDraft(AInfo))
        return TfrmProformas::ResumeDraft(ARepository, AContractors, ADraftOwner, AInfo);
    if (!IsInvoiceDraftType(AInfo.DocumentType))
        return false;
    // The definition is declared before the drafts object that keeps its address, so it is
    // destroyed after it. The draft is then read again by id, and the editor works on the stored
    // record rather than on the caller's copy.
    TInvoiceDraftDefinition definition(ARepository, InvoiceDraftType);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, ADraftOwner);
    TDocumentDraftInfo info = drafts.Get(AInfo.Id);
    int savedId = 0;
    TfrmInvoice::ExecuteDraft(&definition, &drafts, info, AContractors, ADraftOwner.UserName, true, savedId, nullptr);
    return true;
}

// Follows the same routing as ResumeDraft, but an unknown type throws instead of returning false,
// so a caller can't take a draft that was left alone for a discarded one.
void TfrmInvoices::DiscardDraft(TInvoiceRepository* ARepository, const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo)
{
    if (TfrmProformas::IsProformaDraft(AInfo)) {
        TfrmProformas::DiscardDraft(ARepository, ADraftOwner, AInfo);
        return;
    }
    if (!IsInvoiceDraftType(AInfo.DocumentType))
        throw EDocumentDraftError(Format(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %s."), AInfo.DocumentType));
    TInvoiceDraftDefinition definition(ARepository, InvoiceDraftType);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, ADraftOwner);
    drafts.Discard(AInfo.Id);
}

// The pro forma test takes a whole draft record, so one is filled with just the type. The answer
// must cover the same types as ResumeDraft and DiscardDraft.
bool TfrmInvoices::HandlesDraftType(const QString& ADocumentType)
{
    TDocumentDraftInfo info;
    info.DocumentType = ADocumentType;
    return IsInvoiceDraftType(ADocumentType) || TfrmProformas::IsProformaDraft(info);
}

QString TfrmInvoices::DocumentTypeName(const QString& ADocumentType)
{
    if (IsInvoiceDraftType(ADocumentType))
        return QStringLiteral("Faktura sprzedaży");
    return TfrmProformas::DraftTypeName(ADocumentType);
}

// The order of the tests decides the text. External invoices and those marked as outside KSeF come
// before the HasKsef test, because they have something to show even without a KSeF record.
// Accepted comes before the offline tests, so an accepted offline invoice shows its number like
// the others. After the rejected and processing cases, what remains is an offline invoice still to
// be sent, and its deadline is shown.
QString TfrmInvoices::KsefColumnText(const TInvoiceListItem& AItem, TDateTime AToday)
{
    if (AItem.External)
        return AItem.KsefNumber;
    if (AItem.KsefOutside)
        return QStringLiteral("poza KSeF (awaria całkowita)");
    if (!AItem.HasKsef)
        return {};
    if (AItem.KsefState == TKsefInvoiceState::kisAccepted)
        return AItem.KsefNumber;
    if (!AItem.KsefOffline)
        return KsefInvoiceStateName(AItem.KsefState);
    if (AItem.KsefState == TKsefInvoiceState::kisRejected)
        return QStringLiteral("offline - odrzucona, wyślij korektę techniczną");
    if (AItem.KsefState == TKsefInvoiceState::kisProcessing)
        return QStringLiteral("offline - ") + KsefInvoiceStateName(AItem.KsefState);
    const QString base = AItem.KsefOfflineReason == TKsefOfflineReason::korOffline24
                             ? QStringLiteral("offline")
                             : QStringLiteral("offline (") + KsefOfflineReasonName(AItem.KsefOfflineReason) + QLatin1Char(')');
    // A deadline of 0 means the end of the outage has not been entered yet, so there is no day to
    // compare with. It must be caught here, or the comparison below would report such an invoice
    // as long overdue.
    if (AItem.KsefDeadline == 0)
        return base + QStringLiteral(" - termin po ogłoszeniu końca");
    // Both sides are cut to whole days, so the deadline day itself still counts as in time. With a
    // deadline on the 15th, the 15th gives "wyślij do" at any hour and the 16th gives "po
    // terminie".
    if (DateOf(AToday) > DateOf(AItem.KsefDeadline))
        return Format(QStringLiteral("%s - po terminie (%s)"), base, DateToText(AItem.KsefDeadline));
    return Format(QStringLiteral("%s - wyślij do %s"), base, DateToText(AItem.KsefDeadline));
}

// A draft may have no number yet, and then the name is built from "faktura". The extension is
// appended after InvoiceSafeFileName, so that function sees the document's number alone; the UPO
// and XML names are built the same way.
QString TfrmInvoices::ProposedPdfName(const QString& ANumber)
{
    return InvoiceSafeFileName(ANumber.isEmpty() ? QStringLiteral("faktura") : ANumber) + QStringLiteral(".pdf");
}

QString TfrmInvoices::ProposedUpoName(const QString& ANumber)
{
    return InvoiceSafeFileName(QStringLiteral("UPO ") + (ANumber.isEmpty() ? QStringLiteral("faktury") : ANumber)) + QStringLiteral(".xml");
}

QString TfrmInvoices::ProposedXmlName(const QString& ANumber)
{
    return InvoiceSafeFileName(ANumber.isEmpty() ? QStringLiteral("faktura") : ANumber) + QStringLiteral(".xml");
}

QString TfrmInvoices::AskXmlFileName(const QString& ANumber)
{
    return AskListSaveFile(QStringLiteral("Zapisz plik FA(3) faktury"), QStringLiteral("Plik XML (*.xml)"), QStringLiteral("xml"),
                           ProposedXmlName(ANumber));
}

QString TfrmInvoices::AskPdfFileName(const TInvoice& AInvoice)
{
    return AskListSaveFile(QStringLiteral("Zapisz fakturę w PDF"), QStringLiteral("Plik PDF (*.pdf)"), QStringLiteral("pdf"),
                               ProposedPdfName(AInvoice.Number));
}

QString TfrmInvoices::AskUpoFileName(const QString& ANumber)
{
    return AskListSaveFile(QStringLiteral("Zapisz UPO faktury z KSeF"), QStringLiteral("Plik XML (*.xml)"), QStringLiteral("xml"),
                               ProposedUpoName(ANumber));
}

// accept() and reject() of a Qt dialog both end in done(), so this one override keeps the window
// open while a KSeF run is under way. The base done() is not called then, and the user gets a
// message instead.
void TfrmInvoices::done(int AResult)
{
    if (FBusy) {
        SetStatus(QStringLiteral("Trwa komunikacja z KSeF - zaczekaj na zakończenie."), true);
        return;
    }
    TAppCodeForm::done(AResult);
}

// ---- list ---------------------------------------------------------------------------------------------

bool TfrmInvoices::TryGetItem(int AIndex, TInvoiceListItem& AItem) const
{
    // The index refers to the filtered list shown in the grid, and -1 for no selection fails here
    // too. On failure the item is reset to its defaults, so a caller such as UpdateActions can
    // still read its fields.
    if (AIndex < 0 || AIndex >= FItems.size()) {
        AItem = TInvoiceListItem();
        return false;
    }
    AItem = FItems[AIndex];
    return true;
}

// Searches the unfiltered list, so it also finds an invoice that the date filter hides. Unlike
// TryGetItem, a miss leaves AItem as it was.
bool TfrmInvoices::FindListItem(int AId, TInvoiceListItem& AItem) const
{
    for (const TInvoiceListItem& item : FAllItems)
        if (item.Id == AId) {
            AItem = item;
            return true;
        }
    return false;
}

// The overdue view replaces the date range completely: an invoice outside the range is shown if
// its id is in FOverdueIds. Otherwise a draft without an issue date passes whatever the range is,
// since no range would contain it and it would drop out of sight. The rest are matched by whole
// day.
bool TfrmInvoices::MatchesDateFilter(const TInvoiceListItem& AItem) const
{
    if (FOverdueOnly)
        return FOverdueIds.contains(AItem.Id);
    if (AItem.State == TInvoiceState::isDraft && DateOf(AItem.IssueDate) == 0)
        return true;
    return DateFilter()->Range().Contains(DateOf(AItem.IssueDate));
}

// Choosing dates ends the overdue view. The flag is cleared before the base handles the change, or
// the new range would be ignored.
void TfrmInvoices::DatesChanged()
{
    FOverdueOnly = false;
    TSalesDocumentListForm::DatesChanged();
}

// Reads the invoices afresh, filters them and fills the grid. Buyers are linked before the list is
// read, so newly linked contractors already appear in this load.
void TfrmInvoices::LoadRecords(int ASelectId)
{
    // Linking writes the invoices, so a user who may only view leaves them as they are.
    if (!FBuyersLinked && FCanEdit) {
        // Set before the attempt, so linking is tried once per window. A failure is logged and not
        // repeated at each later reload.
        FBuyersLinked = true;
        try {
            const int linked = FInvoices->LinkBuyersByTaxId();
            if (linked > 0)
                LogInfoFmt(QStringLiteral("Faktury sprzedaży powiązane z kartoteką kontrahentów po NIP-ie nabywcy: %d."), linked);
        } catch (const std::exception& e) {
            // Linking only helps the contractor column; the list loads without it.
            const auto* ex = dynamic_cast<const Exception*>(&e);
            // The program's own exceptions carry a QString message, while a plain standard
            // exception offers just what(), which is read as UTF-8.
            LogWarningFmt(QStringLiteral("Nie powiązano faktur sprzedaży z kartoteką kontrahentów: %s"),
                          ex ? ex->Message() : QString::fromUtf8(e.what()));
        }
    }
    // The default filter is used on purpose and the dates are applied afterwards in memory. The
    // KSeF counts, send candidates and lookups by id need the invoices that the date range hides.
    FAllItems = FInvoices->List(TInvoiceListFilter());
    FilterByDates<TInvoiceListItem>(FAllItems, FItems, ASelectId, [this](const TInvoiceListItem& AItem) { return MatchesDateFilter(AItem); });
    // Taken once before the rows are filled, so the deadlines in one load are judged against the
    // same day even if midnight passes meanwhile.
    const TDateTime today = Today();
    const TViesNipSnapshot vies; // once for the whole list
    TGridTableView* view = View();
    FillRows([this, view, today, &vies](int ARow) {
        const TInvoiceListItem& it = FItems[ARow];
        const bool issued = it.State == TInvoiceState::isIssued;
        SetGridValue(view, ARow, ilcNumber, it.Number.isEmpty() ? QStringLiteral("(robocza)") : it.Number);
        SetGridValue(view, ARow, ilcKind, InvoiceKindName(it.Kind));
        SetGridValue(view, ARow, ilcState, InvoicesStateText(it));
        SetDocumentCells(ARow, it, it.AmountDue, vies);
        SetGridValue(view, ARow, ilcKsef, KsefColumnText(it, today));
        // Paid and outstanding amounts are meaningful from issuing on, so a draft gets default
        // Currency values here although its amount due is shown.
        SetGridValue(view, ARow, ilcPaid, QVariant::fromValue(issued ? it.Paid : Currency()));
        SetGridValue(view, ARow, ilcOutstanding, QVariant::fromValue(issued ? it.Outstanding : Currency()));
    });
    SetContractorColumnHints(view, {ilcBuyer, ilcTaxId});
    // Told after each completed load, when FAllItems is fresh, so a handler that asks for
    // KsefOverdueCount gets current figures.
    if (FOnKsefChanged)
        FOnKsefChanged();
}

// Sets captions, visibility and enabling from the selected row, the permissions, the optional
// services and FBusy. Without a selection the item holds defaults, so tests on its fields are
// joined with sel, issued or draft. The action methods check their main conditions again, because
// they can be called without a button.
void TfrmInvoices::UpdateActions()
{
    TInvoiceListItem it;
    const bool sel = TryGetItem(SelectedIndex(), it);
    const bool issued = sel && it.State == TInvoiceState::isIssued;
    const bool draft = sel && it.State == TInvoiceState::isDraft;
    FNewButton->setEnabled(FCanEdit);
    FExternalButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(sel);
    FCopyButton->setEnabled(FCanEdit && sel);
    FCorrectionButton->setEnabled(FCanEdit && issued);
    FIssueButton->setEnabled(FCanEdit && draft);
    SetButtonCaption(FIssueButton, sel && it.External ? QStringLiteral("Zarejestruj") : QStringLiteral("Wystaw"));
    // Drafts can be deleted, and so can a registered external invoice, as a wrong registration is
    // removed and entered again. An invoice issued by this program is excluded, because it is put
    // right by a correction.
    FDeleteButton->setEnabled(FCanDelete && sel && (draft || (it.External && issued)));
    FPendingButton->setEnabled(true);

    // KSeF.
    const bool ksef = FKsefOutbox != nullptr;
    // Candidates come from the whole list, not from the selection or the visible rows. A caption
    // ending in "(3)" may therefore count invoices that the date filter hides.
    const QList<int> candidates = ksef ? KsefSendCandidates() : QList<int>();
    SetControlVisible(FKsefSendButton, ksef);
    SetControlVisible(FKsefRefreshButton, ksef);
    SetControlVisible(FKsefUpoButton, ksef);
    SetControlVisible(FKsefOfflineButton, ksef);
    // The button appears just while some offline invoice waits for the end of an outage, since
    // entering that day would otherwise have nothing to act on.
    SetControlVisible(FKsefOfflineEndButton, ksef && HasOfflineWithoutEnd());
    FKsefSendButton->setEnabled(FCanEdit && FCanSend && !FBusy && !candidates.isEmpty());
    SetButtonCaption(FKsefSendButton, candidates.isEmpty() ? QStringLiteral("Wyślij do KSeF")
                                                           : Format(QStringLiteral("Wyślij do KSeF (%d)"), static_cast<int>(candidates.size())));
    // Accepted invoices enable the refresh as well as processing ones, because the collective UPO
    // of their session may still be missing. PrepareRefresh decides whether there is anything to
    // fetch.
    FKsefRefreshButton->setEnabled(FCanEdit && FCanSend && !FBusy && (KsefProcessingCount() > 0 || KsefAcceptedCount() > 0));
    FKsefUpoButton->setEnabled(sel && !FBusy && !it.External && it.HasKsef && it.KsefState == TKsefInvoiceState::kisAccepted);
    // One button serves two opposite actions. For an invoice marked as outside KSeF it undoes the
    // mark, otherwise it issues offline; KsefOfflineClick makes the same choice, so the two must
    // stay in step with the caption below.
    FKsefOfflineButton->setEnabled(FCanEdit && !FBusy && sel && (it.KsefOutside || CanIssueKsefOffline(it)));
    SetButtonCaption(FKsefOfflineButton, sel && it.KsefOutside ? QStringLiteral("Cofnij „poza KSeF”") : QStringLiteral("Wystaw offline"));
    FKsefOfflineEndButton->setEnabled(FCanEdit && !FBusy);
    FXmlButton->setEnabled(issued && !it.External && !FBusy);

    // Output and follow-up.
    FPrintButton->setEnabled(sel);
    FPdfButton->setEnabled(sel);
    const bool email = FEmail != nullptr;
    SetControlVisible(FEmailButton, email);
    SetControlVisible(FEInvoiceButton, FEInvoice != nullptr);
    FEInvoiceButton->setEnabled(FEInvoice && !FBusy);
    for (QAction* item : FEInvoiceMenu->actions())
        if (item->data().toInt() > 0)
            item->setEnabled(issued);
    SetControlVisible(FMailSettingsButton, email);
    FEmailButton->setEnabled(issued && !it.External && !FBusy);
    FMailSettingsButton->setEnabled(email);
    FFooterButton->setEnabled(true);
    FSeriesButton->setEnabled(true);
    FPaymentsButton->setEnabled(issued && !FBusy);
    // The same conditions are tested again in CreateRecurringTemplate; a kind allowed in one place
    // has to be allowed in the other.
    FRecurringButton->setEnabled(FCanEdit && issued && !it.External
                                 && (it.Kind == TInvoiceKind::ikVat || it.Kind == TInvoiceKind::ikSimplified));
}

QString TfrmInvoices::FailureText(const QString& AMessage) const
{
    return InvoiceFormOneLine(AMessage);
}

TInvoiceShowProc TfrmInvoices::RegisteredPrinter() const
{
    return InvoiceWindowServices().ShowInvoice;
}

TInvoicePdfWriteProc TfrmInvoices::RegisteredPdfWriter() const
{
    return InvoiceWindowServices().SaveInvoicePdf;
}

// ---- document actions ---------------------------------------------------------------------------------

bool TfrmInvoices::OpenDraft(const TDocumentDraftInfo& AInfo, bool ARestored)
{
    int savedId = 0;
    const TInvoiceFormOutcome outcome = FDraftEditor(AInfo, ARestored, savedId);
    // The list is reloaded whatever the outcome, and the row is chosen by the saved id when there
    // is one. If changes to invoice 42 are discarded, savedId stays 0 and the cursor goes back to
    // DocumentId 42.
    LoadInvoices(savedId != 0 ? savedId : AInfo.DocumentId);
    switch (outcome) {
    case TInvoiceFormOutcome::ifoSaved: SetStatus(QStringLiteral("Zapisano fakturę roboczą.")); break;
    // This outcome covers both issuing and registering an external invoice. The invoice is read
    // again, because its number and the External flag that selects the wording are not returned by
    // the editor.
    case TInvoiceFormOutcome::ifoIssued: {
        TInvoice inv;
        if (FInvoices->FindById(savedId, inv))
            SetStatus(Format(inv.External ? QStringLiteral("Zarejestrowano fakturę spoza programu %s.") : QStringLiteral("Wystawiono fakturę %s."),
                             inv.Number));
        break;
    }
    case TInvoiceFormOutcome::ifoDiscarded: SetStatus(QStringLiteral("Odrzucono zmiany - faktura bez zmian.")); break;
    case TInvoiceFormOutcome::ifoKeptDraft:
        SetStatus(QStringLiteral("Zmiany zostały w wersji roboczej - dokończ je później (Niezakończone)."));
        break;
    case TInvoiceFormOutcome::ifoNone: SetStatus(QString()); break;
    }
    // True says the editor was opened and closed, also when the user discarded the changes or left
    // them as a draft.
    return true;
}

// The lambda is run by StartDraft, so the draft is created inside that common path. Without the
// edit permission the condition stops first and no draft is made.
bool TfrmInvoices::NewInvoice(TInvoiceKind AKind)
{
    return FCanEdit && StartDraft([this, AKind] { return FDefinition->BeginNew(*FDrafts, AKind); });
}

bool TfrmInvoices::NewExternalInvoice(TInvoiceKind AKind)
{
    return FCanEdit && StartDraft([this, AKind] { return FDefinition->BeginNewExternal(*FDrafts, AKind); });
}

bool TfrmInvoices::EditInvoice(int AIndex)
{
    TInvoiceListItem item;
    return TryGetItem(AIndex, item) && OpenInvoice(item);
}

// Anything that isn't an editable draft opens as a read-only view: an issued invoice, or a draft
// seen by a user without the edit permission. Editing goes through a working copy from BeginEdit,
// and the message with the user name is for an invoice that someone else is editing.
bool TfrmInvoices::OpenInvoice(const TInvoiceListItem& AItem)
{
    if (!FCanEdit || AItem.State != TInvoiceState::isDraft) {
        ShowDocument(FInvoices->Load(AItem.Id));
        return true;
    }
    return EditThroughDraft(AItem.Id, QStringLiteral("Fakturę edytuje użytkownik %s."),
                            [this, id = AItem.Id] { return FDrafts->BeginEdit(id); });
}

// The state of the source doesn't matter here, so a draft, an issued or an external invoice can
// serve as the model.
bool TfrmInvoices::CopyInvoice(int AIndex)
{
    TInvoiceListItem item;
    if (!TryGetItem(AIndex, item))
        return false;
    return FCanEdit && StartDraft([this, id = item.Id] { return FDrafts->BeginCopy(id); });
}

bool TfrmInvoices::CorrectInvoice(int AIndex)
{
    TInvoiceListItem item;
    if (!TryGetItem(AIndex, item))
        return false;
    return FCanEdit && StartDraft([this, id = item.Id] { return FDefinition->BeginCorrection(*FDrafts, id); });
}

// Issues the invoice without asking; the question belongs to IssueClick. Invoice and company
// errors become a status message and a false result, while other exceptions pass on to the caller.
bool TfrmInvoices::IssueInvoice(int AIndex)
{
    TInvoiceListItem item;
    if (!FCanEdit || !TryGetItem(AIndex, item))
        return false;
    try {
        // An unfinished edit lives in a separate working copy. Issuing now would freeze the stored
        // invoice without those changes, and an issued invoice can't be edited afterwards.
        if (HasWorkingCopy(item.Id)) {
            SetStatus(QStringLiteral("Faktura ma niezakończoną edycję - zapisz albo odrzuć zmiany przed wystawieniem."), true);
            return false;
        }
        if (item.External) {
            const TInvoice inv = FInvoices->RegisterExternal(item.Id, FDraftOwner.UserName);
            LoadInvoices(item.Id);
            SetStatus(Format(QStringLiteral("Zarejestrowano fakturę spoza programu %s."), inv.Number));
        } else {
            // The message takes the number from the returned invoice, because the list item was
            // read while it was still a draft and may have none.
            const TInvoice inv = FInvoices->Issue(item.Id, FDraftOwner.UserName);
            LoadInvoices(item.Id);
            SetStatus(Format(QStringLiteral("Wystawiono fakturę %s."), inv.Number));
        }
        return true;
    } catch (const EInvoiceError& e) {
        return Failed(e);
    } catch (const ECompanyError& e) {
        return Failed(e);
    }
}

bool TfrmInvoices::DeleteInvoice(int AIndex)
{
    TInvoiceListItem item;
    if (!FCanDelete || !TryGetItem(AIndex, item))
        return false;
    try {
        // Deleting is refused while a working copy exists, as that copy would be left referring to
        // an invoice that is gone.
        if (HasWorkingCopy(item.Id)) {
            SetStatus(QStringLiteral("Faktura ma niezakończoną edycję - odrzuć zmiany przed usunięciem."), true);
            return false;
        }
        FInvoices->Delete(item.Id);
    } catch (const EInvoiceError& e) {
        return Failed(e);
    } catch (const ECompanyError& e) {
        return Failed(e);
    }
    LoadInvoices(0);
    // Uses the item copied before the deletion, since by now the row has been removed from the
    // reloaded list.
    SetStatus(item.State == TInvoiceState::isDraft ? QStringLiteral("Usunięto fakturę roboczą.")
                                                   : Format(QStringLiteral("Usunięto fakturę spoza programu %s."), item.Number));
    return true;
}

// Opens an invoice from outside the list, where the caller knows its id but not its row. The list
// is loaded first, so an invoice deleted meanwhile is reported instead of opened.
bool TfrmInvoices::EditInvoiceById(int AId)
{
    FOverdueOnly = false;
    LoadInvoices(0);
    TInvoiceListItem item;
    if (!FindListItem(AId, item)) {
        SetStatus(QStringLiteral("Nie ma faktury sprzedaży w programie - mogła zostać usunięta."), true);
        return false;
    }
    // When the invoice passes the current filter its row is already in the grid and moving the
    // cursor is enough. Otherwise the list is loaded again with the id to select. Either way the
    // invoice is opened from the found item, not from the row.
    if (MatchesDateFilter(item))
        LocateGridRow(View(), AId, ilcId);
    else
        LoadInvoices(AId);
    return OpenInvoice(item);
}

bool TfrmInvoices::OpenContractor(int AIndex)
{
    TInvoiceListItem item;
    if (!TryGetItem(AIndex, item))
        return false;
    int id = item.ContractorId;
    const QString nip = NormalizeNip(item.BuyerTaxId);
    // The stored link to a contractor comes first. Without one, the buyer's tax number is looked
    // up as a Polish NIP, provided it has 10 characters after normalizing; a shorter, longer or
    // empty number skips the search and leaves the id at 0.
    if (id == 0 && FContractors && nip.size() == 10) {
        TContractor c;
        if (FContractors->FindByTaxId(TTaxIdType::tiNip, QStringLiteral("PL"), nip, c))
            id = c.Id;
    }
    return OpenContractorPreview(id);
}

// The question differs for external invoices, because registering records an existing document
// under its own number, while issuing makes a new one. The work itself is left to IssueInvoice,
// which also picks between the two.
void TfrmInvoices::IssueClick()
{
    TInvoiceListItem item;
    if (!TryGetItem(SelectedIndex(), item))
        return;
    const bool yes = item.External
                         ? ConfirmFunc()(Format(QStringLiteral("Zarejestrować fakturę spoza programu %s? Po rejestracji nie można jej "
                                                          "zmieniać - błędną rejestrację usuwa się."),
                                           item.Number),
                                    QStringLiteral("Faktura spoza programu"), QStringLiteral("Zarejestruj"), true)
                         : ConfirmFunc()(QStringLiteral("Wystawić fakturę? Wystawionej faktury nie można zmieniać - błędy poprawia się korektą."),
                                    QStringLiteral("Wystawienie faktury"), QStringLiteral("Wystaw"), true);
    if (yes)
        IssueInvoice(SelectedIndex());
}

void TfrmInvoices::DeleteClick()
{
    TInvoiceListItem item;
    if (!TryGetItem(SelectedIndex(), item))
        return;
    const QString text = item.State == TInvoiceState::isDraft
                             ? QStringLiteral("Usunąć fakturę roboczą?")
                             : Format(QStringLiteral("Usunąć zarejestrowaną fakturę spoza programu %s?"), item.Number);
    if (ConfirmFunc()(text, InvoicesFormTitle, QStringLiteral("Usuń"), false))
        DeleteInvoice(SelectedIndex());
}

void TfrmInvoices::PendingClick()
{
    ShowPendingDrafts(&FInvoices->Connection(), FDraftOwner, &IsInvoiceDraftType, &TfrmInvoices::DocumentTypeName);
}

// ---- KSeF ---------------------------------------------------------------------------------------------

void TfrmInvoices::EnableKsef(TInvoiceKsefOutbox* AOutbox, const QString& AEnvironmentCode, const TKsefGatewayFactory& AGatewayFactory)
{
    // The window keeps a plain pointer and doesn't delete the outbox, so the caller has to keep it
    // alive while the window uses it. A null outbox hides the KSeF buttons again. The factory is
    // stored rather than a gateway, and each run gets its own gateway from it.
    FKsefOutbox = AOutbox;
    FKsefEnvironment = AEnvironmentCode;
    FKsefGateway = AGatewayFactory;
    UpdateActions();
    try {
        const TKsefReminders reminders = KsefReminders();
        // Reminders are shown as soon as KSeF is enabled, and marked as an error just when at
        // least one offline invoice is past its deadline. Reading them may fail without undoing
        // the setup above.
        if (!reminders.IsEmpty())
            SetStatus(reminders.StatusText(), reminders.Count(TKsefReminderKind::krOfflineOverdue) > 0);
    } catch (const std::exception& e) {
        Failed(e);
    }
}

TKsefReminders TfrmInvoices::KsefReminders() const
{
    return FKsefOutbox ? FKsefOutbox->Reminders(FKsefEnvironment, Today(), 0) : TKsefReminders();
}

// Counts from the loaded list without asking the outbox. Just pending offline invoices with a
// known deadline count, and the deadline day itself is not late: with a deadline on the 10th, the
// invoice is counted from the 11th.
int TfrmInvoices::KsefOverdueCount() const
{
    const TDateTime today = Today();
    int n = 0;
    for (const TInvoiceListItem& it : FAllItems)
        n += it.HasKsef && it.KsefOffline && it.KsefState == TKsefInvoiceState::kisPending && it.KsefDeadline != 0
                     && today > DateOf(it.KsefDeadline)
                 ? 1
                 : 0;
    return n;
}

// The ids are gathered before any state is changed, so a failure leaves the current view as it
// was. The ids are then a snapshot: MatchesDateFilter goes on using them until the view is
// switched off or this method runs again.
void TfrmInvoices::ShowKsefOverdue()
{
    QList<int> ids;
    try {
        for (const TKsefReminder& item : KsefReminders().Items)
            if (item.Kind == TKsefReminderKind::krOfflineOverdue)
                ids << item.InvoiceId;
    } catch (const std::exception& e) {
        Failed(e);
        return;
    }
    // With no overdue invoices the flag stays off, so the user sees the normal list and not an
    // empty one.
    FOverdueOnly = !ids.isEmpty();
    FOverdueIds = ids;
    LoadInvoices(0);
    if (ids.isEmpty())
        SetStatus(QStringLiteral("Brak faktur offline po terminie wysyłki do KSeF."));
    else
        SetStatus(Format(QStringLiteral("Faktury offline po terminie wysyłki do KSeF: %d - wyślij je przyciskiem „Wyślij do KSeF”. "
                                        "„Odśwież” pokazuje wszystkie faktury."),
                         static_cast<int>(ids.size())),
                  true);
}

void TfrmInvoices::SetCanSend(bool AValue)
{
    FCanSend = AValue;
    UpdateActions();
}

// Takes issued invoices of this program that have no KSeF record, are pending or were rejected.
// Those being processed or already accepted are left out, which keeps a second click from sending
// them again. Of five issued invoices with no record, pending, rejected, processing and accepted,
// the first three qualify.
QList<int> TfrmInvoices::KsefSendCandidates() const
{
    QList<int> ids;
    for (const TInvoiceListItem& it : FAllItems)
        if (it.State == TInvoiceState::isIssued && !it.External && !it.KsefOutside
            && (!it.HasKsef || it.KsefState == TKsefInvoiceState::kisPending || it.KsefState == TKsefInvoiceState::kisRejected))
            ids << it.Id;
    return ids;
}

int TfrmInvoices::KsefProcessingCount() const
{
    int n = 0;
    for (const TInvoiceListItem& it : FAllItems)
        n += it.HasKsef && it.KsefState == TKsefInvoiceState::kisProcessing ? 1 : 0;
    return n;
}

int TfrmInvoices::KsefAcceptedCount() const
{
    int n = 0;
    for (const TInvoiceListItem& it : FAllItems)
        n += it.HasKsef && !it.External && it.KsefState == TKsefInvoiceState::kisAccepted ? 1 : 0;
    return n;
}

// A deadline of 0 marks an offline invoice whose outage has no announced end. Rejected ones count
// next to pending ones, because they still have to be sent again and need that deadline.
bool TfrmInvoices::HasOfflineWithoutEnd() const
{
    for (const TInvoiceListItem& it : FAllItems)
        if (it.HasKsef && it.KsefOffline && it.KsefDeadline == 0
            && (it.KsefState == TKsefInvoiceState::kisPending || it.KsefState == TKsefInvoiceState::kisRejected))
            return true;
    return false;
}

// Offline issuing is open to an issued invoice of this program that is not marked as outside KSeF
// and has no KSeF record, was rejected, or is pending in the normal mode. A pending invoice that
// is already offline is refused, as are those being processed or accepted.
bool TfrmInvoices::CanIssueKsefOffline(const TInvoiceListItem& AItem)
{
    if (AItem.State != TInvoiceState::isIssued || AItem.External || AItem.KsefOutside)
        return false;
    return !AItem.HasKsef || AItem.KsefState == TKsefInvoiceState::kisRejected
           || (AItem.KsefState == TKsefInvoiceState::kisPending && !AItem.KsefOffline);
}

// The common gate for sending and refreshing. As it includes FBusy, a second run can't start while
// the first is still using the outbox.
bool TfrmInvoices::KsefReady() const
{
    return FCanEdit && !FBusy && FKsefOutbox && FKsefGateway;
}

void TfrmInvoices::KsefSendClick()
{
    const QList<int> ids = KsefSendCandidates();
    if (ids.isEmpty())
        return;
    // Any environment other than PROD is described as a test one in the question, and the
    // comparison ignores case.
    const bool test = FKsefEnvironment.compare(QStringLiteral("PROD"), Qt::CaseInsensitive) != 0;
    // An empty list is passed on, so SendToKsef works out the candidates again after the user has
    // answered instead of relying on those counted for the question.
    if (ConfirmFunc()(Format(QStringLiteral("Wysłać do KSeF faktury wystawione, a jeszcze nieprzyjęte (%d)? Faktura przyjęta w KSeF%s jest "
                                       "dokumentem i nie można jej zmienić ani usunąć."),
                        static_cast<int>(ids.size()), test ? QStringLiteral(" testowym") : QString()),
                 QStringLiteral("Wysyłka do KSeF"), QStringLiteral("Wyślij"), true))
        SendToKsef({});
}

// An empty list of ids stands for the current candidates. True means a run was started or, without
// the background mode, carried out; the fate of the single invoices is told later by
// ApplyKsefResults.
bool TfrmInvoices::SendToKsef(const QList<int>& AInvoiceIds)
{
    if (!KsefReady())
        return false;
    if (!FCanSend) {
        SetStatus(NoPermissionMessage(TUserPermission::upSend), true);
        return false;
    }
    const QList<int> ids = AInvoiceIds.isEmpty() ? KsefSendCandidates() : AInvoiceIds;
    if (ids.isEmpty()) {
        SetStatus(QStringLiteral("Brak faktur do wysłania do KSeF."));
        return false;
    }
    std::shared_ptr<IKsefInvoiceGateway> gateway;
    TKsefOutboxPlan plan;
    try {
        // The gateway is created before PrepareSend, so when it can't be created the method ends
        // before the outbox prepares anything for sending.
        gateway = FKsefGateway();
        plan = FKsefOutbox->PrepareSend(ids, FKsefEnvironment, FDraftOwner.UserName);
    } catch (const std::exception& e) {
        return Failed(e);
    }
    if (!plan.Invoices.isEmpty())
        return RunKsef(plan, gateway);
    // Reached when the outbox left out each of the invoices. Its reasons are joined into one
    // message, and the list is reloaded because their state may differ from what is shown.
    SetStatus(QStringLiteral("Nic nie wysłano. ") + plan.Skipped.join(QLatin1Char(' ')), true);
    LoadInvoices(0);
    return false;
}

bool TfrmInvoices::RefreshKsef()
{
    if (!KsefReady())
        return false;
    if (!FCanSend) {
        SetStatus(NoPermissionMessage(TUserPermission::upSend), true);
        return false;
    }
    std::shared_ptr<IKsefInvoiceGateway> gateway;
    TKsefOutboxPlan plan;
    try {
        // The plan comes first here, unlike in SendToKsef, because an empty plan makes a gateway
        // unnecessary.
        plan = FKsefOutbox->PrepareRefresh(FKsefEnvironment);
        if (plan.IsEmpty()) {
            SetStatus(QStringLiteral("Brak faktur przetwarzanych w KSeF - stany i zbiorcze UPO sesji są aktualne."));
            return false;
        }
        gateway = FKsefGateway();
    } catch (const std::exception& e) {
        return Failed(e);
    }
    return RunKsef(plan, gateway);
}

// Carries out a prepared plan either at once on the calling thread or on a worker thread. Both
// ways run the same network phase and end in ApplyKsefResults, so the outcome is stored and shown
// in one place.
bool TfrmInvoices::RunKsef(const TKsefOutboxPlan& APlan, const std::shared_ptr<IKsefInvoiceGateway>& AGateway)
{
    if (!FKsefOutbox || !AGateway)
        return false;
    // Without the background mode the call blocks until the exchange is over. The window can't
    // disappear meanwhile, so the reference sink gets no liveness check.
    if (!FRunInBackground) {
        const TKsefSendResults results = TInvoiceKsefOutbox::Execute(APlan, *AGateway, KsefMainThreadReferenceSink(FKsefOutbox, APlan, {}));
        ApplyKsefResults(APlan, results, *AGateway);
        return true;
    }
    // Set before the thread starts, so the buttons are disabled and done() refuses to close from
    // the first moment of the run.
    FBusy = true;
    UpdateActions();
    SetStatus(QStringLiteral("Trwa komunikacja z KSeF..."));
    // The worker touches only its copy of the plan, the gateway and the outbox's network phase; the
    // window is reached again only on the main thread, and only while the guard says it is alive.
    std::shared_ptr<TInvoicesFormGuard> guard = FGuard;
    TInvoiceKsefOutbox* outbox = FKsefOutbox;
    QObject* mainObject = QCoreApplication::instance();
    // References are kept as KSeF gives them, so that a run cut short leaves no sent invoice looking unsent.
    TKsefReferenceSink sink = KsefMainThreadReferenceSink(outbox, APlan, [guard] { return guard->Alive; });
    // Plan, gateway, guard and sink are captured by value, so the worker depends on nothing that
    // the window or this call may destroy. The window pointer is captured too, but it is used just
    // in the handler below, after the Alive test.
    QThread* thread = QThread::create([this, guard, sink, mainObject, plan = APlan, gateway = AGateway] {
        TKsefSendResults results;
        {
            // The inner block limits the cancel scope to the network phase: the destructor's
            // Cancel() reaches a running Execute, and the scope has ended before the results are
            // posted.
            TWorkCancelScope cancel(guard->Cancel);
            results = TInvoiceKsefOutbox::Execute(plan, *gateway, sink);
        }
        // Posted to the application object rather than to the window. A call queued to a destroyed
        // window would be dropped by Qt, and then nobody would finish the gateway.
        QMetaObject::invokeMethod(
            mainObject,
            [this, guard, plan, gateway, results] {
                // This runs on the main thread, the one that destroys the window, so Alive can't
                // change between this test and the use of the window below.
                if (!guard->Alive) {
                    try {
                        gateway->Finish();
                    } catch (const std::exception&) {
                        // The window is gone and nobody is told; the session expires on its own.
                    }
                    return;
                }
                // Cleared before the results are applied, because the reload and UpdateActions
                // read it and would otherwise leave the KSeF buttons disabled.
                FBusy = false;
                ApplyKsefResults(plan, results, *gateway);
            },
            Qt::QueuedConnection);
    });
    // The thread object has no parent, so it frees itself once its work is finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return true;
}

void TfrmInvoices::ApplyKsefResults(const TKsefOutboxPlan& APlan, const TKsefSendResults& AResults, IKsefInvoiceGateway& AGateway)
{
    try {
        AGateway.Finish();
        const TKsefOutboxResult result = FKsefOutbox->Apply(APlan, AResults, FDraftOwner.UserName);
        LoadInvoices(0);
        // The summary is marked as an error if at least one invoice was rejected, not sent or not
        // saved. Three accepted and one rejected therefore still give an error message.
        SetStatus(result.Summary(), result.Rejected > 0 || result.NotSent > 0 || result.NotSaved > 0);
    } catch (const std::exception& e) {
        // The list is reloaded after a failure too, since references may have been stored through
        // the sink while the run was going on.
        LoadInvoices(0);
        Failed(e);
    }
    UpdateActions();
}

void TfrmInvoices::KsefOfflineClick()
{
    TInvoiceListItem item;
    if (!TryGetItem(SelectedIndex(), item))
        return;
    if (item.KsefOutside) {
        if (ConfirmFunc()(Format(QStringLiteral("Cofnąć oznaczenie „poza KSeF” faktury %s? Faktura znów będzie czekać na wysyłkę do KSeF."),
                            item.Number),
                     QStringLiteral("Awaria całkowita KSeF"), QStringLiteral("Cofnij"), false))
            UndoOutsideKsef(SelectedIndex());
        return;
    }
    // These are the starting values for the chooser, which replaces them through references; 0
    // stands for an end date that isn't known. A missing chooser or a cancelled choice changes
    // nothing.
    TKsefOfflineReason reason = TKsefOfflineReason::korOffline24;
    TDateTime endDate = 0;
    if (CanIssueKsefOffline(item) && FOfflineChooser && FOfflineChooser(item, reason, endDate))
        IssueKsefOffline(SelectedIndex(), reason, endDate);
}

// Needs the edit permission but not FCanSend, because nothing is sent here: the invoice is just
// prepared for handing over to the buyer. The row is reloaded before the message so that the list
// shows the new state.
bool TfrmInvoices::IssueKsefOffline(int AIndex, TKsefOfflineReason AReason, TDateTime AEndDate)
{
    TInvoiceListItem item;
    if (!FCanEdit || FBusy || !FKsefOutbox || !TryGetItem(AIndex, item) || !CanIssueKsefOffline(item))
        return false;
    try {
        // In a total failure the invoice stays out of KSeF for good, so it is marked and gets
        // neither a deadline nor QR codes. KsefSendCandidates leaves it out until UndoOutsideKsef
        // takes the mark away.
        if (IsKsefTotalFailure(AReason)) {
            FKsefOutbox->MarkOutsideKsef(item.Id, FDraftOwner.UserName);
            LoadInvoices(item.Id);
            SetStatus(Format(QStringLiteral("Faktura %s wystawiona poza KSeF (awaria całkowita KSeF) - wydrukuj ją bez kodów QR i przekaż "
                                            "nabywcy. Nie wysyła się jej do KSeF; w JPK oznaczenie BFK."),
                             item.Number));
            return true;
        }
        const TDateTime deadline = FKsefOutbox->PrepareOffline(item.Id, FKsefEnvironment, FDraftOwner.UserName, AReason, AEndDate);
        LoadInvoices(item.Id);
        const QString mode = AReason == TKsefOfflineReason::korOffline24
                                 ? QStringLiteral("w trybie offline")
                                 : QStringLiteral("w trybie offline (") + KsefOfflineReasonName(AReason) + QLatin1Char(')');
        // PrepareOffline returns 0 when the deadline depends on an end that hasn't been announced.
        // The message then points to the button through which that day is entered later.
        const QString term = deadline != 0
                                 ? Format(QStringLiteral("Wyślij ją do KSeF najpóźniej %s („Wyślij do KSeF”)."), DateToText(deadline))
                                 : QStringLiteral("Termin wysyłki - po ogłoszeniu końca: wpisz go przyciskiem „Koniec awarii KSeF”.");
        SetStatus(Format(QStringLiteral("Faktura %s wystawiona %s - wydrukuj ją (dwa kody QR) i przekaż nabywcy. "), item.Number, mode) + term);
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmInvoices::UndoOutsideKsef(int AIndex)
{
    TInvoiceListItem item;
    if (!FCanEdit || FBusy || !FKsefOutbox || !TryGetItem(AIndex, item) || !item.KsefOutside)
        return false;
    try {
        FKsefOutbox->UnmarkOutsideKsef(item.Id);
        LoadInvoices(item.Id);
        SetStatus(Format(QStringLiteral("Cofnięto oznaczenie „poza KSeF” faktury %s - wyślij ją do KSeF."), item.Number));
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

void TfrmInvoices::KsefOfflineEndClick()
{
    TKsefOfflineReason reason = TKsefOfflineReason::korUnavailability;
    TDateTime endDate = 0;
    if (FOfflineEndChooser && FOfflineEndChooser(reason, endDate))
        SetKsefOfflineEnd(reason, endDate);
}

// Applies one announced end to the waiting offline invoices of the given reason in the current
// environment. Zero is not an error: the user is told that nothing was waiting and the result is
// false.
bool TfrmInvoices::SetKsefOfflineEnd(TKsefOfflineReason AReason, TDateTime AEndDate)
{
    if (!FCanEdit || FBusy || !FKsefOutbox)
        return false;
    try {
        const int n = FKsefOutbox->SetOfflineEnd(FKsefEnvironment, AReason, AEndDate, FDraftOwner.UserName);
        LoadInvoices(0);
        if (n == 0)
            SetStatus(Format(QStringLiteral("Brak faktur offline (%s) czekających na ogłoszenie końca."), KsefOfflineReasonName(AReason)));
        else
            SetStatus(Format(QStringLiteral("Koniec %s: %s - termin wysyłki faktur offline (%d): %s."), KsefOfflineReasonName(AReason),
                             DateToText(AEndDate), n, DateToText(KsefOfflineSendDeadline(AReason, AEndDate, AEndDate))));
        return n > 0;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmInvoices::SaveKsefUpo(int AIndex, const QString& AFileName)
{
    TInvoiceListItem item;
    if (!FKsefOutbox || !TryGetItem(AIndex, item))
        return false;
    try {
        // The UPO is fetched before the user is asked for a file, so nobody picks a name for a
        // document that doesn't exist yet.
        const QString upo = FKsefOutbox->Upo(item.Id);
        if (upo.isEmpty()) {
            SetStatus(Format(QStringLiteral("Faktura %s nie ma jeszcze UPO - pobierz je przyciskiem „Stan KSeF”."), item.Number), true);
            return false;
        }
        // A name given by the caller skips the dialog. An empty name after this point means the
        // user cancelled, which ends quietly without a message.
        const QString fileName = AFileName.isEmpty() && FUpoFile ? FUpoFile(item.Number) : AFileName;
        if (fileName.isEmpty())
            return false;
        WriteXmlFile(fileName, upo);
        const QStringList sessions = FKsefOutbox->SessionUpo(item.Id);
        const QFileInfo first(fileName);
        // The session files go next to the chosen one and take its name up to the last dot. For
        // "UPO 7.xml" one session gives "UPO 7_sesja.xml", and two give "UPO 7_sesja_1.xml" and
        // "UPO 7_sesja_2.xml".
        const QString stem = first.dir().filePath(first.completeBaseName()) + QStringLiteral("_sesja");
        for (int i = 0; i < sessions.size(); ++i)
            WriteXmlFile(stem + (sessions.size() > 1 ? QStringLiteral("_") + QString::number(i + 1) : QString()) + QStringLiteral(".xml"),
                         sessions[i]);
        SetStatus(Format(QStringLiteral("Zapisano UPO faktury %s w pliku %s%s."), item.Number, fileName,
                         sessions.isEmpty() ? QStringLiteral(" (zbiorczego UPO sesji jeszcze nie ma - „Stan KSeF”)")
                                            : QStringLiteral(" (obok zbiorcze UPO sesji)")));
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

bool TfrmInvoices::SaveInvoiceXml(int AIndex, const QString& AFileName)
{
    TInvoiceListItem item;
    if (FBusy || !TryGetItem(AIndex, item))
        return false;
    if (item.State != TInvoiceState::isIssued || item.External) {
        SetStatus(QStringLiteral("Plik FA(3) zapisuje się z faktury wystawionej w programie."), true);
        return false;
    }
    try {
        // Without KSeF set up the file is new each time; the outbox's frozen one is read all the same.
        std::unique_ptr<TInvoiceKsefOutbox> own;
        TInvoiceKsefOutbox* outbox = FKsefOutbox;
        if (!outbox) {
            own = std::make_unique<TInvoiceKsefOutbox>(&FInvoices->Connection(), FCompany.Id);
            outbox = own.get();
        }
        // The content is built before the file name is asked for, so an error in it shows up
        // first. The temporary outbox is owned by a variable outside the if block, which keeps it
        // alive for this call.
        const QString xml = outbox->FileOf(FInvoices->Load(item.Id));
        const QString fileName = AFileName.isEmpty() && FXmlFile ? FXmlFile(item.Number) : AFileName;
        if (fileName.isEmpty())
            return false;
        WriteXmlFile(fileName, xml);
        SetStatus(Format(QStringLiteral("Zapisano plik FA(3) faktury %s w pliku %s."), item.Number, fileName));
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

// ---- output and follow-up -----------------------------------------------------------------------------

bool TfrmInvoices::SendInvoiceEmail(int AIndex)
{
    TInvoiceListItem item;
    if (!FEmail || !TryGetItem(AIndex, item))
        return false;
    return SendByEmail([this, id = item.Id](QString& AStatus, bool& AIsError) { return FEmail->Send(FInvoices->Load(id), AStatus, AIsError); });
}

// The window shares ownership of the service. Passing null takes it away, and UpdateActions then
// hides the button.
void TfrmInvoices::EnableEInvoice(std::shared_ptr<IInvoiceEInvoice> AEInvoice)
{
    FEInvoice = std::move(AEInvoice);
    UpdateActions();
}

bool TfrmInvoices::SaveEInvoice(int AIndex, TEInvoiceFormat AFormat)
{
    TInvoiceListItem item;
    if (!FEInvoice || FBusy || !TryGetItem(AIndex, item))
        return false;
    if (item.State != TInvoiceState::isIssued) {
        SetStatus(QStringLiteral("E-fakturę zapisuje się z faktury wystawionej."), true);
        return false;
    }
    try {
        const TInvoice inv = FInvoices->Load(item.Id);
        TEInvoiceFormat format = AFormat;
        // The format is settled in three steps: the one picked in the menu, else the one FormatFor
        // gives for this invoice, else ZUGFeRD. A choice of XRechnung thus passes through
        // unchanged, while efNone from both sources ends as efZugferd.
        if (format == TEInvoiceFormat::efNone)
            format = FEInvoice->FormatFor(inv);
        if (format == TEInvoiceFormat::efNone)
            format = TEInvoiceFormat::efZugferd;
        QString status;
        bool isError = false;
        const bool saved = FEInvoice->Save(inv, format, status, isError);
        // An empty status leaves the present status line alone, so a save that reports nothing
        // doesn't wipe the last message.
        if (!status.isEmpty())
            SetStatus(status, isError);
        return saved;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

void TfrmInvoices::EInvoiceSettingsClick()
{
    if (!FEInvoice)
        return;
    try {
        FEInvoice->EditSettings();
    } catch (const std::exception& e) {
        Failed(e);
    }
}

bool TfrmInvoices::ShowPayments(int AIndex)
{
    TInvoiceListItem item;
    if (FBusy || !TryGetItem(AIndex, item))
        return false;
    if (item.State != TInvoiceState::isIssued) {
        SetStatus(QStringLiteral("Zapłaty dotyczą tylko faktur wystawionych."), true);
        return false;
    }
    bool changed = false;
    try {
        // A missing editor is raised as an exception, so it takes the same path to the status line
        // as a failure inside the editor. EditSeries and EditFooter do the same.
        if (!FPaymentsEditor)
            throw EInvoiceError(InvoiceWindowUnavailableText());
        changed = FPaymentsEditor(item);
    } catch (const std::exception& e) {
        return Failed(e);
    }
    // Closing the payments without a change skips the reload and keeps the list and its message as
    // they are.
    if (!changed)
        return false;
    LoadInvoices(item.Id);
    // The amounts in item date from before the editor was opened, so the row is read again from
    // the reloaded list. If no row is selected by then, the message is left out but the result is
    // still true.
    TInvoiceListItem now;
    if (TryGetItem(SelectedIndex(), now))
        SetStatus(Format(QStringLiteral("Faktura %s: zapłacono %s, pozostało %s %s."), now.Number,
                         FormatCurr(QStringLiteral(",0.00"), now.Paid), FormatCurr(QStringLiteral(",0.00"), now.Outstanding),
                         now.CurrencyCode));
    return true;
}

bool TfrmInvoices::CreateRecurringTemplate(int AIndex)
{
    TInvoiceListItem item;
    if (!FCanEdit || !TryGetItem(AIndex, item))
        return false;
    // Repeats the rule behind the button, because this method can also be called directly: just an
    // issued invoice of this program, of the ordinary or the simplified VAT kind, can become a
    // template.
    if (item.State != TInvoiceState::isIssued || item.External
        || (item.Kind != TInvoiceKind::ikVat && item.Kind != TInvoiceKind::ikSimplified)) {
        SetStatus(QStringLiteral("Szablon faktury cyklicznej tworzy się z wystawionej faktury VAT (także uproszczonej) programu."), true);
        return false;
    }
    try {
        if (!FRecurringEditor || !FRecurringEditor(item.Id))
            return false;
    } catch (const std::exception& e) {
        return Failed(e);
    }
    SetStatus(Format(QStringLiteral("Zapisano szablon faktury cyklicznej z faktury %s - kolejne faktury wystawia się z listy „Do "
                                    "wystawienia” faktur cyklicznych."),
                     item.Number));
    return true;
}

// The edit permission isn't tested here but handed to the dialog by the callback, so a user who
// may only view can still open the series. False covers both a cancelled dialog and a failure;
// only the failure leaves a message.
bool TfrmInvoices::EditSeries()
{
    try {
        if (!FSeriesEditor)
            throw EInvoiceError(InvoiceWindowUnavailableText());
        if (!FSeriesEditor())
            return false;
    } catch (const std::exception& e) {
        return Failed(e);
    }
    LoadInvoices(0);
    SetStatus(QStringLiteral("Zapisano serie numeracji - numery dostaną faktury wystawiane od teraz."));
    return true;
}

bool TfrmInvoices::EditFooter()
{
    try {
        if (!FFooterEditor)
            throw EInvoiceError(InvoiceWindowUnavailableText());
        if (!FFooterEditor())
            return false;
    } catch (const std::exception& e) {
        return Failed(e);
    }
    // The list isn't reloaded, unlike after a change of series, because none of its columns shows
    // the footer.
    SetStatus(QStringLiteral("Zapisano stopkę faktur - teksty trafią do faktur wystawianych od teraz."));
    return true;
}
