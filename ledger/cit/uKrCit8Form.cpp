/*
 * Runs the window for one company's CIT-8 returns: it picks a fiscal year, lists the returns
 * stored for it, and takes one from draft through checked XML and sending to the official receipt.
 * SelectYear and LoadReturns set the shared state (year, list, current return, its form template,
 * issues), ShowCurrent paints it and UpdateButtons derives from it what may be done. Actions that
 * change a return work on a copy, save it and then reload the list, so a failed step leaves the
 * current return as it was. FLoading must be set while grids are filled or focus is moved by code,
 * otherwise the focus handler would switch returns. Sending, status and receipts go through
 * FPanel, which calls back here for rights, reloading and file access.
 */
#include "ledger/cit/uKrCit8Form.h"

#include "db/uLogger.h"
#include "efiling/uOfficialSendPanel.h"
#include "efiling/uXmlVisualization.h"
#include "ledger/cit/uKrCit8Builder.h"
#include "ledger/cit/uKrCit8Print.h"
#include "ledger/cit/uKrCit8TaxpayerForm.h"
#include "ledger/cit/uKrCit8Xml.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/uKrPendingSends.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/statements/uKrFilingYears.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/xml/Xml.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppDocumentView.h"
#include "ui/uAppFileFolder.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "users/uUsers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>

#include <algorithm>

namespace {

// Column indexes of the main and attachment grids. They are positions, so their order must match
// the order in which BuildLayout adds the columns; a column inserted in one place alone shifts the
// later values under wrong headers.
enum { c8mNr, c8mPosition, c8mCaption, c8mValue, c8mSource };
enum { c8aNr, c8aPart, c8aPosition, c8aCaption, c8aValue, c8aSource };
// Column indexes of the list of returns, bound to the same order in BuildLayout. c8rId is also the
// column by which a return's row is located.
enum { c8rId, c8rPurpose, c8rForm, c8rState, c8rCreated, c8rSent, c8rReference, c8rTaxDue, c8rToPay, c8rOverpayment, c8rMessage,
       c8rGateway, c8rSign, c8rStatusAt };

// Serves both as the structure name given to the form check and the gateway, and as the code of
// the main part, which KrCit8IsMainCode compares against.
const QString KrCit8Structure = QStringLiteral("CIT-8");
const QString KrCit8WindowTitle = QStringLiteral("Zeznanie CIT-8");
const QString KrCit8GatewayTitle = QStringLiteral("Bramka e-Deklaracje Ministerstwa Finansów");

// Registry of the windows now alive, used by RefreshOpen. The pointers are not owned: the
// constructor adds its window and the destructor takes it out.
std::vector<TfrmKrCit8*>& KrCit8OpenWindows()
{
    static std::vector<TfrmKrCit8*> windows;
    return windows;
}

// Case is ignored, so "cit-8" also counts as the main part and is kept out of the attachment
// paths.
bool KrCit8IsMainCode(const QString& ACode) { return ACode.compare(KrCit8Structure, Qt::CaseInsensitive) == 0; }

// Amounts in whole zlotys with thousands grouped and no decimals: 1234567 is shown as seven digits
// in groups of three.
QString KrCit8FormWhole(Currency AValue) { return FormatCurr(QStringLiteral(",0"), AValue); }

// Drops the time of day. Zero means "no date yet" and is passed on as zero, so an unsent return
// does not get a date made from it.
TDateTime KrCit8DateOnly(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

} // namespace

// Shared by the receipt check below and by the reader of the chosen file, so both refuse a wrong
// file in the same words.
QString KrCit8NotUpoMessage()
{
    return QStringLiteral("Plik nie jest Urzędowym Poświadczeniem Odbioru (brak elementu Potwierdzenie).");
}

// Answers why a receipt file can't be accepted for a given sending, or an empty string when it
// can. The root element must be Potwierdzenie and its NumerReferencyjny must equal the return's
// reference: number "A1" against reference " A1 " passes, against "A2" it is refused with the
// number found in the file.
QString KrCit8UpoRefusal(const QString& AUpo, const QString& AReference)
{
    const QByteArray bytes = AUpo.toUtf8();
    // The limit counts UTF-8 bytes, not characters, since a Polish letter takes two. Checking it
    // here avoids parsing a text that is too large anyway.
    if (bytes.size() > KrCit8UpoMaxBytes)
        return KrCit8NotUpoMessage();
    QString number;
    try {
        const TXmlDocument upo = TXmlDocument::Parse(bytes, KrCit8UpoMaxBytes);
        const TXmlNode root = upo.Root();
        // The name is compared exactly, so another well-formed XML file, such as the return
        // itself, is turned away here.
        if (root.IsNull() || root.Name() != QLatin1String("Potwierdzenie"))
            return KrCit8NotUpoMessage();
        const TXmlNode node = root.FirstChild(QStringLiteral("NumerReferencyjny"));
        if (node.IsNull())
            return KrCit8NotUpoMessage();
        number = node.Text().trimmed();
    } catch (const Exception&) {
        return KrCit8NotUpoMessage(); // not XML at all, or a DOCTYPE: not a receipt
    }
    // An empty number has to be refused before the comparison: it would equal the empty reference
    // of a return that has none and be taken as its receipt.
    if (number.isEmpty())
        return KrCit8NotUpoMessage();
    // Both sides are trimmed, so spaces or line breaks around the number don't matter, but letter
    // case does.
    if (number != AReference.trimmed())
        return Format(QStringLiteral("Plik UPO dotyczy innej wysyłki (numer referencyjny %s) - nie wczytano."), number);
    return QString();
}

// Writes the text as UTF-8 so that the target is either replaced whole or left alone. QSaveFile
// writes to a temporary file and puts it in place on commit; this is what makes the message about
// the unchanged earlier content true. Each failure is raised as EKrCit8Error.
void SaveKrCit8File(const QString& AText, const QString& AFileName)
{
    const QByteArray bytes = AText.toUtf8();
    // Must be asked before the commit, after which the target exists in either case.
    const bool isNew = !QFileInfo::exists(AFileName);
    QSaveFile file(AFileName);
    const auto failed = [&] { return EKrCit8Error(Format(QStringLiteral("Nie zapisano pliku %s - poprzednia zawartość pliku została bez zmian."), AFileName)); };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    // A return holds taxpayer data, so a newly made file is readable and writable by its owner
    // alone. Permissions of a file that was already there are not changed by this line.
    if (isNew)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write, for instance on a full disk, is a failure too. Cancelling discards the
    // temporary file, so a truncated XML never takes the place of the old one.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw failed();
    }
    // Errors that appear while the data is flushed or the file is renamed come out only here, so
    // the result can't be ignored.
    if (!file.commit())
        throw failed();
}

// ---- Window ----

TfrmKrCit8::TfrmKrCit8(QWidget* AOwner, TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany,
                       const TKrCitAccess& AAccess, std::shared_ptr<IKrTurnoverSource> ATurnovers,
                       std::shared_ptr<IKrSubmission> ASubmission, qint32 AYearId, TKrCit8ClockFunc AClock)
    : TAppCodeForm(AOwner, KrCit8WindowTitle, Format(QStringLiteral("%s (NIP %s)"), {ACompany.ShortName, ACompany.NipText()})),
      FBooks(ABooks), FCit(ACit), FCompany(ACompany), FAccess(AAccess)
{
    // Both repositories are used by the calls further down, so a null one is stopped before them.
    // They are kept as plain pointers and not deleted by this window, so the caller must keep them
    // alive longer than it.
    if (!ABooks || !ACit)
        throw EArgumentNilException(QStringLiteral("Okno zeznania CIT-8 wymaga repozytoriów ksiąg i CIT."));
    TOfficialFileKind kind = OfficialFileKind(KrCit8WindowTitle, KrCit8GatewayTitle,
                                              {QStringLiteral("Zeznanie"), QStringLiteral("zeznanie"), QStringLiteral("zeznania"), QStringLiteral("przyjęte")});
    kind.SchemaRefused = QStringLiteral("Nie wysłano - XML zeznania niezgodny ze schematem (utwórz XML ponownie): ");
    kind.Rejected = [](const QString& AText) { return Format(QStringLiteral("Zeznanie odrzucone: %s. Popraw zeznanie i wyślij ponownie."), AText); };
    kind.SentNotStored = QStringLiteral("Zeznanie wysłano (numer referencyjny %s), ale nie zapisano tego w programie: %s");
    // From here the panel holds the submission service; the moved-from parameter must not be used
    // again. The texts in kind have to be complete before this line because kind is moved as well.
    FPanel = std::make_unique<TOfficialSendPanel>(*this, std::move(kind), std::move(ASubmission));
    // The right is asked through a callback at the time of use. Reload lets the panel bring the
    // window up to date after a step that changed the stored return.
    FPanel->SendRight = [this] { return CanSend(); };
    FPanel->Reload = [this](qint32 AId) { LoadReturns(AId); };
    setWindowTitle(KrCit8WindowTitle);
    FCalculator = std::make_unique<TKrCitCalculator>(ABooks, ACit, std::move(ATurnovers));
    // An empty AClock means the system time. The calculator gets a function that goes through
    // FClock, so the window and the calculation read one clock, and a fixed clock given by the
    // caller reaches both.
    FClock = AClock ? std::move(AClock) : TKrCit8ClockFunc([] { return Now(); });
    FCalculator->SetClock([this] { return FClock(); });
    // The dialogs, the question, printing, viewing and the schema check are kept as replaceable
    // functions, and these are their defaults. They read FForm, FCurrent and CanEditCurrent when
    // called, so they follow the return shown at that moment.
    FValueEditor = [this](const QStringList& APartCodes, const QString& AKey, TKrCit8ValueEdit& AEdit) {
        return TfrmKrCit8Value::Execute(FForm, APartCodes, FCurrent, AKey, CanEditCurrent(), AEdit);
    };
    FTaxpayerEditor = [this](TKrCit8Return& AReturn) { return TfrmKrCit8Taxpayer::Execute(AReturn, CanEditCurrent()); };
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, KrCit8WindowTitle, false, QStringLiteral("Tak")); };
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // Answers false when the user cancels the dialog. A write error leaves as an exception from
    // SaveKrCit8File, so SavedPath is set only for a file that was really written.
    FPanel->FileSaver = [this](const QString& AName, const QString& AText) {
        QString path = QFileDialog::getSaveFileName(this, QString(), InAppLastFolder(AName), QStringLiteral("Pliki XML (*.xml)"));
        if (path.isEmpty())
            return false;
        // A name typed without an extension gets one: "return" becomes "return.xml", while
        // "return.txt" stays as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".xml");
        RememberAppFolder(path);
        SaveKrCit8File(AText, path);
        FPanel->SavedPath = path;
        return true;
    };
    FViewer = [](const QString& ATitle, const QString& AXml) {
        TXmlVisualization visualization;
        TfrmAppDocumentView::Open(ATitle, QStringLiteral("Wizualizacja urzędowa"), visualization.ToHtml(AXml), QString());
    };
    FPanel->UpoLoader = [this] { return KrReadUpoFile(this, KrCit8UpoMaxBytes, KrCit8NotUpoMessage()); };
    FSchemaCheck = [](const TKrCit8Form& AForm, const QString& AXml) { return CheckKrCit8Xml(AForm, AXml); };
    FSchemaNote = [](const TKrCit8Form& AForm) { return KrCit8SchemaNote(AForm); };

    // Read before BuildLayout, which fills the year list from FYears.
    FYears = FBooks->GetYears(FCompany.Id);
    BuildLayout();

    if (!FAccess.CanEdit())
        SetStatus(QStringLiteral("Tylko podgląd - zeznanie wymaga prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));
    // Comes after the layout, because choosing the first year runs SelectYear, which fills the
    // grids and sets the buttons.
    KrStartFilingYears(*this, FYearCombo, FYears, AYearId, FClock(), FLoading, [this](qint32 AId) { SelectYear(AId); }, [this] { UpdateButtons(); });

    // The first window to open fills the refresh slot, through which RefreshOpen can be called
    // without knowing this class. The list is still empty here, as this window joins it below.
    if (KrCit8OpenWindows().empty())
        KrCit8RefreshOpenSlot() = [](qint32 ACompanyId) { return TfrmKrCit8::RefreshOpen(ACompanyId); };
    // Registered at the very end: if the constructor throws earlier, the destructor does not run,
    // and a pointer added sooner would stay in the list after the window is gone.
    if (std::find(KrCit8OpenWindows().begin(), KrCit8OpenWindows().end(), this) == KrCit8OpenWindows().end())
        KrCit8OpenWindows().push_back(this);
}

TfrmKrCit8::~TfrmKrCit8()
{
    // The window leaves the list before its members are destroyed, so a refresh can't reach it.
    // When the last one closes the slot is emptied as well, and an empty slot means there is
    // nothing to refresh.
    auto& windows = KrCit8OpenWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (windows.empty())
        KrCit8RefreshOpenSlot() = nullptr;
}

void TfrmKrCit8::Execute(TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany, const TKrCitAccess& AAccess,
                         std::shared_ptr<IKrTurnoverSource> ATurnovers, std::shared_ptr<IKrSubmission> ASubmission)
{
    // Runs the window modally from the stack, so it is destroyed on return. The year id 0 asks for
    // no particular year.
    TfrmKrCit8 form(nullptr, ABooks, ACit, ACompany, AAccess, std::move(ATurnovers), std::move(ASubmission), 0);
    form.exec();
}

// Reloads the open windows of a company, or of all companies when the id is 0, and answers how
// many were asked to reload.
int TfrmKrCit8::RefreshOpen(qint32 ACompanyId)
{
    int count = 0;
    // A copy of the list, so that a window joining or leaving it during a refresh does not
    // invalidate the loop's iterators.
    const std::vector<TfrmKrCit8*> windows = KrCit8OpenWindows();
    for (TfrmKrCit8* w : windows)
        if (ACompanyId == 0 || w->Company().Id == ACompanyId) {
            w->RefreshData();
            ++count;
        }
    return count;
}

// Builds the controls and ties them to the actions. Two orders have to agree: the tool groups with
// the tabs, and the columns with the enums at the top.
void TfrmKrCit8::BuildLayout()
{
    resize(1120, 640);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    QStringList years;
    for (const TKrYear& y : FYears)
        years << y.DisplayName();
    FYearCombo = AddCombo(top, QStringLiteral("Rok:"), years, 110);
    // Appends a tool group to FTabTools. Its place in that list is the index of the tab it belongs
    // to, so the calls below must follow the order of the pages.
    auto tools = [&] {
        TLayoutGroup* panel = AddPanel(top, TLayoutDirection::Horizontal);
        FTabTools.push_back(panel);
        return panel;
    };
    TLayoutGroup* returnTools = tools();
    FNewButton = AddButton(returnTools, QStringLiteral("Nowe"), TAppIcon::aiAdd, [this] { NewReturn(); });
    FRecalculateButton = AddButton(returnTools, QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [this] { Recalculate(); });
    FTaxpayerButton = AddButton(returnTools, QStringLiteral("Podatnik..."), TAppIcon::aiEdit, [this] { EditTaxpayer(); });
    // An empty key tells EditValue to take the position focused in the grid.
    FEditValueButton = AddButton(returnTools, QStringLiteral("Pozycja..."), TAppIcon::aiEdit, [this] { EditValue({KrCit8Structure}, QString()); });
    FPrintButton = AddButton(returnTools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    TLayoutGroup* attachmentTools = tools();
    FEditAttachmentButton = AddButton(attachmentTools, QStringLiteral("Pozycja..."), TAppIcon::aiEdit,
                                      [this] { EditValue(AttachmentPartCodes(), QString()); });
    // The focused row only tells which attachment is meant: the part is cut out of its key, and
    // DeleteAttachment then clears the whole attachment, not this one position.
    FDeleteAttachmentButton = AddButton(attachmentTools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] {
        QString part, name;
        if (KrCit8SplitKey(SelectedKey(true), part, name))
            DeleteAttachment(part);
    });
    TLayoutGroup* checkTools = tools();
    FCheckButton = AddButton(checkTools, QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { CheckReturn(); });
    TLayoutGroup* xmlTools = tools();
    FCreateXmlButton = AddButton(xmlTools, QStringLiteral("Utwórz XML"), TAppIcon::aiOk, [this] { CreateXml(); });
    FSaveFileButton = AddButton(xmlTools, QStringLiteral("Zapisz..."), TAppIcon::aiSave, [this] { SaveFile(); });
    FViewButton = AddButton(xmlTools, QStringLiteral("Podgląd"), TAppIcon::aiSearch, [this] { ViewXml(); });
    // The fifth tool group, for the sending tab. The handlers are passed by place, so their order
    // decides which button runs which action.
    FPanel->AddButtons(tools(), {[this] { Send(); }, [this] { CheckStatus(); }, [this] { LoadUpo(); }, [this] { ViewUpo(); },
                                   [this] { SaveUpo(); }, [this] { CreateCorrection(); }, [this] { DeleteReturn(); }});

    // Five pages for the five tool groups above, in the same order. ActivateChecks also reaches
    // its page by number, so moving a page means changing KrCit8ChecksTab too.
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    const auto page = [&](const QString& ACaption, TGridTableView*& AView) {
        TLayoutGroup* tab = AddGroup(FTabs, ACaption);
        AView = AddGrid(tab, 200);
        tab->SetItemStretch(AView, 1);
    };
    page(QStringLiteral("Zeznanie"), FMainView);
    page(QStringLiteral("Załączniki"), FAttachmentsView);
    page(QStringLiteral("Kontrole"), FIssuesView);
    page(QStringLiteral("XML"), FXmlView);
    page(QStringLiteral("Wysyłka"), FReturnsView);

    const auto valueColumn = [](TGridTableView* AView) {
        TGridColumn* c = AddGridColumn(AView, QStringLiteral("Wartość"), TGridValueType::String, 130);
        c->SetHeaderAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    SetupReadOnlyGrid(FMainView);
    // This column holds the number of the position within its form part, not the row number.
    // SelectedKey turns it back into a key, so it has to stay even if nobody reads it.
    AddGridColumn(FMainView, QStringLiteral("Nr"), TGridValueType::Integer, 50, true);
    AddGridColumn(FMainView, QStringLiteral("Poz."), TGridValueType::String, 70);
    AddGridColumn(FMainView, QStringLiteral("Opis"), TGridValueType::String, 640);
    valueColumn(FMainView);
    AddGridColumn(FMainView, QStringLiteral("Źródło"), TGridValueType::String, 110);

    SetupReadOnlyGrid(FAttachmentsView);
    AddGridColumn(FAttachmentsView, QStringLiteral("Nr"), TGridValueType::Integer, 50, true);
    AddGridColumn(FAttachmentsView, QStringLiteral("Załącznik"), TGridValueType::String, 220);
    AddGridColumn(FAttachmentsView, QStringLiteral("Poz."), TGridValueType::String, 70);
    AddGridColumn(FAttachmentsView, QStringLiteral("Opis"), TGridValueType::String, 500);
    valueColumn(FAttachmentsView);
    AddGridColumn(FAttachmentsView, QStringLiteral("Źródło"), TGridValueType::String, 110);

    SetupNotesGrid(FIssuesView, 80);

    SetupReadOnlyGrid(FXmlView);
    AddGridColumn(FXmlView, QStringLiteral("Nr"), TGridValueType::Integer, 50, true);
    AddGridColumn(FXmlView, QStringLiteral("Dokument XML"), TGridValueType::String, 900);

    SetupReadOnlyGrid(FReturnsView);
    AddGridColumn(FReturnsView, QStringLiteral("Id"), TGridValueType::Integer, 50, true);
    AddGridColumn(FReturnsView, QStringLiteral("Cel"), TGridValueType::String, 140);
    AddGridColumn(FReturnsView, QStringLiteral("Wzór"), TGridValueType::String, 90);
    AddGridColumn(FReturnsView, QStringLiteral("Stan"), TGridValueType::String, 130);
    AddGridDateColumn(FReturnsView, QStringLiteral("Utworzono"), 90);
    AddGridDateColumn(FReturnsView, QStringLiteral("Wysłano"), 90);
    AddGridColumn(FReturnsView, QStringLiteral("Numer referencyjny"), TGridValueType::String, 220);
    // A sum over these columns would count a return together with its corrections, so they are
    // left out of the automatic summary.
    for (const QString& caption : {QStringLiteral("Podatek należny"), QStringLiteral("Do zapłaty"), QStringLiteral("Nadpłata")}) {
        TGridColumn* c = AddGridColumn(FReturnsView, caption, TGridValueType::Currency, 110);
        SetColumnDisplayFormat(c, QStringLiteral(",0"));
        ExcludeFromAutoSummary(c);
    }
    AddGridColumn(FReturnsView, QStringLiteral("Komunikat"), TGridValueType::String, 260);
    AddGridColumn(FReturnsView, QStringLiteral("Bramka"), TGridValueType::String, 90);
    AddGridColumn(FReturnsView, QStringLiteral("Podpis"), TGridValueType::String, 150);
    AddGridDateColumn(FReturnsView, QStringLiteral("Stan z bramki"), 90);

    // The button that clears an attachment depends on the focused row, so the buttons are worked
    // out again on each move.
    FMainView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FAttachmentsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FMainView, {[this] { EditValue({KrCit8Structure}, QString()); }, nullptr, nullptr});
    BindGridActions(FAttachmentsView, {[this] { EditValue(AttachmentPartCodes(), QString()); }, nullptr, nullptr});
    // The record number is used directly as an index into FReturns, which works because
    // FillReturns writes row r from entry r. Focus moved by code is ignored through FLoading.
    // Comparing ids keeps the list of issues when the focus returns to the current return, as
    // MakeCurrent would clear it.
    FReturnsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int ARecord, bool) {
        if (FLoading || ARecord < 0 || ARecord >= FReturns.size())
            return;
        if (FReturns[ARecord].Id != FCurrent.Id)
            MakeCurrent(FReturns[ARecord]);
    };

    FSearch = new TAppGridSearch(this, top, {FMainView, FAttachmentsView, FXmlView, FReturnsView}, 200);
    FSummary = AddSummaryLabel(top);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Connected after the pages exist, so the signal of the first page becoming current has
    // already passed; the explicit ChangeTab(0) shows the tools of that page.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int AIndex) { ChangeTab(AIndex); });
    ChangeTab(0);
}

// The cast gives null when the group's content is not a tab widget; ActivateChecks tests for that.
QTabWidget* TfrmKrCit8::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QWidget* TfrmKrCit8::InitialFocus() { return FYearCombo; }

// Hides all tool groups and then shows the one at the tab's index. With index -1, which Qt reports
// when no tab is current, none is shown.
void TfrmKrCit8::ChangeTab(int AIndex)
{
    for (TLayoutGroup* tools : FTabTools)
        SetControlVisible(tools, false);
    if (AIndex >= 0 && AIndex < static_cast<int>(FTabTools.size()))
        SetControlVisible(FTabTools[static_cast<size_t>(AIndex)], true);
}

void TfrmKrCit8::ActivateChecks()
{
    if (Tabs())
        Tabs()->setCurrentIndex(KrCit8ChecksTab);
}

// Having a submission service is one of the conditions for sending, so the buttons are worked out
// again when it changes.
void TfrmKrCit8::SubmissionChanged() { UpdateButtons(); }

// Needs the right to edit and a chosen year; a year with id 0 stands for none.
bool TfrmKrCit8::CanChange() const { return FAccess.CanEdit() && FYear.Id != 0; }

// Adds that a return is chosen and its state still allows changes. The editors receive this as a
// flag, so a return already sent can be opened in them but not altered.
bool TfrmKrCit8::CanEditCurrent() const { return CanChange() && FCurrent.Id != 0 && KrCit8StateEditable(FCurrent.State); }

// A right separate from editing: a user may prepare the XML without being allowed to send it.
bool TfrmKrCit8::CanSend() const { return FAccess.Cit.Contains(upSend); }

// True for a return that went to the test gateway and got a reference there, whatever the answer.
// Such a return may be deleted although it is past the editable states, and it can't be the base
// of a correction.
bool TfrmKrCit8::IsTestSubmission(const TKrCit8Return& AReturn)
{
    return (AReturn.State == c8sSent || AReturn.State == c8sAccepted || AReturn.State == c8sRejected) && AReturn.Gateway == kgwTest &&
           !AReturn.Reference.isEmpty();
}

// Shows another year. The template is first looked up by the year's first day, so that a new
// return can be made in a year that has none; LoadReturns then replaces it with the template of
// the stored return, if there is one.
void TfrmKrCit8::SelectYear(qint32 AYearId)
{
    FYear = KrShowFilingYear(FYears, AYearId, FYearCombo, FLoading);
    FForm = TKrCit8Form();
    bool formFound = false;
    if (FYear.Id != 0)
        formFound = KrCit8FormForDate(FYear.DateFrom, FForm);
    // After a failed lookup the form is set back to an empty one, so HasParts is false and the
    // actions that need positions refuse to run.
    if (!formFound)
        FForm = TKrCit8Form();
    // Cleared before LoadReturns, which shows whatever the list holds; otherwise remarks about the
    // previous year's return would appear here.
    FIssues.clear();
    LoadReturns(0);
    if (FYear.Id != 0 && !formFound)
        SetStatus(KrCit8NoFormText(FYear.DateFrom), true);
}

// Reads the year's returns again and makes AId current, or the last one when AId is not among
// them: with three returns and AId 0, entry 2 is taken. FIssues is deliberately not touched, so
// remarks gathered before a save are still shown after it.
void TfrmKrCit8::LoadReturns(qint32 AId)
{
    FReturns = FYear.Id != 0 ? FCit->GetReturns(FYear.Id) : TKrCit8Returns();
    int index = IndexOfKrCit8Return(FReturns, AId);
    if (index < 0 && !FReturns.isEmpty())
        index = static_cast<int>(FReturns.size()) - 1;
    FCurrent = index >= 0 ? FReturns[index] : TKrCit8Return();
    // A return is read with the template it was made on, not with that of the year. With no return
    // the form stays as it was, which lets a new one be created.
    if (FCurrent.Id != 0 && !KrCit8FormByName(FCurrent.FormName, FForm))
        FForm = TKrCit8Form();
    // Filling the grid and locating the row both move the focus; without the flag the handler
    // would call MakeCurrent and wipe the issues.
    FLoading = true;
    FillReturns();
    if (FCurrent.Id != 0)
        LocateGridRow(FReturnsView, FCurrent.Id, c8rId);
    FLoading = false;
    ShowCurrent();
}

// Switches to a return picked in the list. Unlike LoadReturns it clears the issues, since they
// belong to the return shown before.
void TfrmKrCit8::MakeCurrent(const TKrCit8Return& AReturn)
{
    FCurrent = AReturn;
    if (!KrCit8FormByName(FCurrent.FormName, FForm))
        FForm = TKrCit8Form();
    FIssues.clear();
    ShowCurrent();
}

// Row r must stay entry r of FReturns, because the focus handler indexes the list by row number.
void TfrmKrCit8::FillReturns()
{
    FReturnsView->BeginUpdate();
    SetGridRowCount(FReturnsView, static_cast<int>(FReturns.size()));
    for (int r = 0; r < FReturns.size(); ++r) {
        const TKrCit8Return& z = FReturns[r];
        SetGridValue(FReturnsView, r, c8rId, z.Id);
        SetGridValue(FReturnsView, r, c8rPurpose, KrCit8PurposeCaption(z.Purpose));
        SetGridValue(FReturnsView, r, c8rForm, z.FormName);
        SetGridValue(FReturnsView, r, c8rState, KrCit8StateCaption(z.State));
        SetGridDate(FReturnsView, r, c8rCreated, KrCit8DateOnly(z.CreatedAt));
        SetGridDate(FReturnsView, r, c8rSent, KrCit8DateOnly(z.SentAt));
        SetGridValue(FReturnsView, r, c8rReference, z.Reference);
        SetGridValue(FReturnsView, r, c8rTaxDue, QVariant::fromValue(z.TaxDue()));
        SetGridValue(FReturnsView, r, c8rToPay, QVariant::fromValue(z.TaxToPay()));
        SetGridValue(FReturnsView, r, c8rOverpayment, QVariant::fromValue(z.Overpayment()));
        SetGridValue(FReturnsView, r, c8rMessage, z.StatusMessage);
        // The gateway field has a value even in a draft, as CreateCorrection sets it to
        // production, so it is shown only once a reference proves that the return was sent.
        SetGridValue(FReturnsView, r, c8rGateway, z.Reference.isEmpty() ? QString() : KrGatewayCaption(z.Gateway));
        SetGridValue(FReturnsView, r, c8rSign, KrSignMethodCaption(z.SignMethod));
        SetGridDate(FReturnsView, r, c8rStatusAt, KrCit8DateOnly(z.StatusAt));
    }
    FReturnsView->EndUpdate();
}

// Makes a return current by id. Answers false, with the current one unchanged, when the id is not
// in the loaded list or its row can't be found. FLoading keeps the focus handler from calling
// MakeCurrent a second time.
bool TfrmKrCit8::SelectReturn(qint32 AId)
{
    const int index = IndexOfKrCit8Return(FReturns, AId);
    if (index < 0)
        return false;
    FLoading = true;
    const bool located = LocateGridRow(FReturnsView, AId, c8rId);
    FLoading = false;
    if (!located)
        return false;
    MakeCurrent(FReturns[index]);
    return true;
}

// Called for open windows when data changed elsewhere. A call arriving while the list is being
// filled is dropped; otherwise the same return stays current if it still exists.
void TfrmKrCit8::RefreshData()
{
    if (FLoading)
        return;
    LoadReturns(FCurrent.Id);
}

// Paints everything that depends on the current return and ends with the buttons, whose state
// relies on the rows just filled.
void TfrmKrCit8::ShowCurrent()
{
    FillPositions();
    FillIssuesAndXml();
    QString summary;
    if (FCurrent.Id != 0) {
        const Currency zero;
        // An overpayment is named only when above zero; otherwise the amount to pay is given, also
        // when it is zero: 0 and 0 reads "do zapłaty: 0 zł.".
        const QString closing = FCurrent.Overpayment() > zero
                                    ? Format(QStringLiteral("nadpłata: %s zł."), KrCit8FormWhole(FCurrent.Overpayment()))
                                    : Format(QStringLiteral("do zapłaty: %s zł."), KrCit8FormWhole(FCurrent.TaxToPay()));
        summary = Format(QStringLiteral("%s, stan: %s. Podatek należny: %s zł, %s"),
                         {FCurrent.Caption(), KrCit8StateCaption(FCurrent.State), KrCit8FormWhole(FCurrent.TaxDue()), closing});
    } else if (FYear.Id != 0) {
        summary = Format(QStringLiteral("Rok %s: brak zeznania - „Nowe zeznanie” wylicza zeznanie z ksiąg."), FYear.DisplayName());
    }
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
}

// Dates are stored as text like "2024-03-31" and shown in the user's date format. Text that is not
// a valid date goes on to the printing rule with the other kinds, so a wrong entry stays visible.
QString TfrmKrCit8::DisplayValue(const TKrCit8Position& APosition, const QString& AValue) const
{
    if (APosition.Kind == c8kDate) {
        const QDate date = QDate::fromString(AValue, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            return DateToStr(DateTimeFromQDate(date));
    }
    return Cit8PrintValue(APosition, AValue);
}

// Fills both grids with the positions that have a value. Skipped positions leave gaps in the
// numbering: if positions 1 and 3 of three have values, rows 0 and 1 carry numbers 1 and 3. That
// is why a row is identified by its number and not by its place.
void TfrmKrCit8::FillPositions()
{
    // Remembered before the grids are emptied; 0 is taken as no focused row.
    const int mainFocused = FocusedGridInt(FMainView, c8mNr);
    const int attachmentFocused = FocusedGridInt(FAttachmentsView, c8aNr);
    const bool show = FForm.HasParts() && FCurrent.Id != 0;
    const auto source = [this](const QString& AKey) {
        return FCurrent.IsManual(AKey) ? QStringLiteral("wpisana ręcznie") : QStringLiteral("wyliczona");
    };
    // Cuts the name down to the number used on the form: "P_99" is shown as "99".
    const auto shortName = [](const QString& AName) { return QString(AName).remove(QStringLiteral("P_")); };

    FMainView->BeginUpdate();
    int row = 0;
    SetGridRowCount(FMainView, 0);
    if (show) {
        const TKrCit8Part& main = FForm.Parts.first();
        for (int i = 0; i < main.Positions.size(); ++i) {
            const TKrCit8Position& p = main.Positions[i];
            if (!KrCit8HasValue(FCurrent.Values, p.Name))
                continue;
            SetGridRowCount(FMainView, row + 1);
            SetGridValue(FMainView, row, c8mNr, i + 1);
            SetGridValue(FMainView, row, c8mPosition, shortName(p.Name));
            SetGridValue(FMainView, row, c8mCaption, p.Caption);
            SetGridValue(FMainView, row, c8mValue, DisplayValue(p, KrCit8ValueOf(FCurrent.Values, p.Name)));
            SetGridValue(FMainView, row, c8mSource, source(p.Name));
            ++row;
        }
    }
    FMainView->EndUpdate();

    FAttachmentsView->BeginUpdate();
    row = 0;
    SetGridRowCount(FAttachmentsView, 0);
    if (show) {
        for (int k = 1; k < FForm.Parts.size(); ++k) {
            const TKrCit8Part& part = FForm.Parts[k];
            for (int l = 0; l < part.Positions.size(); ++l) {
                const TKrCit8Position& p = part.Positions[l];
                // Attachment values are stored under the part's code, a dot and the position's
                // name, while those of the main part use the bare name.
                const QString key = part.Code + QLatin1Char('.') + p.Name;
                if (!KrCit8HasValue(FCurrent.Values, key))
                    continue;
                SetGridRowCount(FAttachmentsView, row + 1);
                // Packs part and position into one number: part 2 with position index 14 gives 2 *
                // 10000 + 15 = 20015. SelectedKey unpacks it, so the factor must be the same in
                // both places, and a part must have fewer than 10000 positions.
                SetGridValue(FAttachmentsView, row, c8aNr, k * 10000 + l + 1);
                SetGridValue(FAttachmentsView, row, c8aPart, part.Caption);
                SetGridValue(FAttachmentsView, row, c8aPosition, shortName(p.Name));
                SetGridValue(FAttachmentsView, row, c8aCaption, p.Caption);
                SetGridValue(FAttachmentsView, row, c8aValue, DisplayValue(p, KrCit8ValueOf(FCurrent.Values, key)));
                SetGridValue(FAttachmentsView, row, c8aSource, source(key));
                ++row;
            }
        }
    }
    FAttachmentsView->EndUpdate();

    // Focus goes back to the same position even if rows above it appeared or vanished. A position
    // that lost its value has no row to return to.
    if (mainFocused != 0)
        LocateGridRow(FMainView, mainFocused, c8mNr);
    if (attachmentFocused != 0)
        LocateGridRow(FAttachmentsView, attachmentFocused, c8aNr);
}

// Refreshes the lists of remarks and of XML lines without touching the positions, for actions that
// change only the issues.
void TfrmKrCit8::FillIssuesAndXml()
{
    FillNotesGrid(FIssuesView, KrCit8IssueKinds(FIssues), KrCit8IssueTexts(FIssues));
    const QStringList lines = KrCit8XmlLines(FCurrent.Xml);
    FXmlView->BeginUpdate();
    SetGridRowCount(FXmlView, static_cast<int>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        SetGridValue(FXmlView, i, 0, i + 1);
        SetGridValue(FXmlView, i, 1, lines[i]);
    }
    FXmlView->EndUpdate();
}

// Key of the focused position, or an empty string when there is none. The bounds are tested
// because the number comes from the grid and the form may have changed since.
QString TfrmKrCit8::SelectedKey(bool AAttachments) const
{
    if (!FForm.HasParts())
        return QString();
    // Numbers in the main grid start at 1, so number n is entry n - 1 and a missing focus, 0,
    // fails the first test.
    if (!AAttachments) {
        const int n = FocusedGridInt(FMainView, c8mNr);
        const TKrCit8Positions& positions = FForm.Parts.first().Positions;
        return n > 0 && n <= positions.size() ? positions[n - 1].Name : QString();
    }
    // Reverses the packing of FillPositions: 20015 gives part 2 and position 15, which is entry 14
    // of that part. With no focused row both come out as 0, and the test for part 1 or higher
    // rejects it.
    const int v = FocusedGridInt(FAttachmentsView, c8aNr);
    const int part = v / 10000;
    const int position = v % 10000;
    if (part < 1 || part >= FForm.Parts.size())
        return QString();
    const TKrCit8Part& p = FForm.Parts[part];
    if (position < 1 || position > p.Positions.size())
        return QString();
    return p.Code + QLatin1Char('.') + p.Positions[position - 1].Name;
}

// Part 0 is the main form, so the attachments start at index 1.
QStringList TfrmKrCit8::AttachmentPartCodes() const
{
    QStringList codes;
    for (int i = 1; i < FForm.Parts.size(); ++i)
        codes << FForm.Parts[i].Code;
    return codes;
}

// Checks the template against the period of the current return or, when there is none, of the
// chosen year. The schema version is taken from the main part, which is why an empty form gets the
// neutral result first.
TKrFormCheck TfrmKrCit8::FormCheck() const
{
    if (!FForm.HasParts())
        return InitKrFormCheck();
    const bool current = FCurrent.Id != 0;
    return CheckKrForm(KrCit8Structure, FForm.Name, FForm.Parts.first().SchemaVersion, current ? FCurrent.DateFrom : FYear.DateFrom,
                       current ? FCurrent.DateTo : FYear.DateTo);
}

// Works out which buttons are enabled. The actions test their conditions again, since some of them
// are also started from the grids, so a rule changed here usually has to be changed there too.
void TfrmKrCit8::UpdateButtons()
{
    const bool change = CanChange();
    const bool editable = CanEditCurrent();
    const bool current = FCurrent.Id != 0;
    const bool hasXml = current && !FCurrent.Xml.isEmpty();
    const bool upo = current && !FCurrent.Upo.trimmed().isEmpty();
    const bool send = change && CanSend() && Submission();
    // One original return per year: once the list has any entry, further filings are made as
    // corrections.
    FNewButton->setEnabled(change && FAccess.CanAdd() && FForm.HasParts() && FReturns.isEmpty());
    FRecalculateButton->setEnabled(editable);
    // These stay available for returns already sent, because viewing, printing and checking change
    // nothing; the two editors are told whether changes are allowed.
    for (QPushButton* b : {FTaxpayerButton, FEditValueButton, FEditAttachmentButton, FPrintButton, FCheckButton})
        b->setEnabled(current);
    FDeleteAttachmentButton->setEnabled(editable && !SelectedKey(true).isEmpty());
    FCreateXmlButton->setEnabled(editable);
    FSaveFileButton->setEnabled(hasXml);
    FViewButton->setEnabled(hasXml);
    SendButton()->setEnabled(send && current && FCurrent.State == c8sReady);
    StatusButton()->setEnabled(send && current && FCurrent.State == c8sSent);
    // Loading a receipt from a file needs neither the gateway nor the right to send, unlike asking
    // for the status.
    UpoButton()->setEnabled(change && current && FCurrent.State == c8sSent);
    UpoViewButton()->setEnabled(upo);
    UpoSaveButton()->setEnabled(upo);
    // A correction refers to a return that reached the office, so one sent to the test gateway
    // does not qualify.
    CorrectionButton()->setEnabled(change && FAccess.CanAdd() && current && FCurrent.IsSubmitted() && FCurrent.Gateway == kgwProduction);
    DeleteButton()->setEnabled(change && FAccess.CanDelete() && current &&
                              (KrCit8StateEditable(FCurrent.State) || IsTestSubmission(FCurrent)));
}

QString TfrmKrCit8::ReturnFileName() const { return KrCit8FileName(FCurrent); }

QString TfrmKrCit8::ReturnTitle() const { return Format(QStringLiteral("%s - rok %s"), {FCurrent.Caption(), FYear.DisplayName()}); }

// ---- Return actions ----

bool TfrmKrCit8::CalculateAndSave(TKrCit8Return AReturn, const QString& AMessage)
{
    // AReturn is the caller's copy, so filling it leaves FCurrent alone. The values are computed
    // from approved entries (the last argument), then saved. A ledger error ends in the status
    // line with the stored return unchanged; other exceptions go on to the caller.
    try {
        const TKrCit8Input input = BuildKrCit8Input(FCalculator.get(), FBooks, FCompany, FYear.Id, true);
        FIssues = FillKrCit8Return(FForm, input, AReturn);
        FCit->SaveReturn(AReturn, FAccess.UserName);
    } catch (const EKrError& e) {
        // FIssues may already hold the warnings of the new calculation when the save is what
        // failed, so the list is repainted here.
        FillIssuesAndXml();
        SetStatus(e.Message(), true);
        return false;
    }
    // For a new return, such as a correction with id 0, this relies on SaveReturn having put the
    // new id into AReturn. The issues survive the reload and are counted below.
    LoadReturns(AReturn.Id);
    if (!FIssues.isEmpty())
        SetStatus(Format(QStringLiteral("%s Uwagi wyliczenia: %d (zakładka Kontrole)."), {AMessage, static_cast<int>(FIssues.size())}));
    else
        SetStatus(AMessage);
    return true;
}

bool TfrmKrCit8::NewReturn()
{
    if (!CanChange() || !FAccess.CanAdd())
        return false;
    if (!FReturns.isEmpty()) {
        SetStatus(QStringLiteral("Zeznanie za ten rok już jest - przelicz je albo złóż korektę."), true);
        return false;
    }
    // Declared outside the try block because its id and form name are needed after the save.
    TKrCit8Return r;
    try {
        const TKrCit8Input input = BuildKrCit8Input(FCalculator.get(), FBooks, FCompany, FYear.Id, true);
        r = NewKrCit8Return(input);
        // The template comes from the new return itself, so the return is filled with exactly the
        // one it names, whatever was shown before.
        if (!KrCit8FormByName(r.FormName, FForm))
            FForm = TKrCit8Form();
        // Has to come before the filling, which starts from the taxpayer data already in the
        // return and fills the office and seat only where they are empty.
        CopyKrCit8Taxpayer(FCit->LatestTaxpayer(FCompany.Id), r);
        FIssues = FillKrCit8Return(FForm, input, r);
        FCit->SaveReturn(r, FAccess.UserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadReturns(r.Id);
    const QString notes = FIssues.isEmpty() ? QString() : Format(QStringLiteral(" Uwagi wyliczenia: %d."), static_cast<int>(FIssues.size()));
    SetStatus(Format(QStringLiteral("Utworzono zeznanie %s z ksiąg roku %s. Uzupełnij dane podatnika i utwórz XML.%s"),
                     {r.FormName, FYear.DisplayName(), notes}));
    return true;
}

bool TfrmKrCit8::Recalculate()
{
    if (!CanEditCurrent())
        return false;
    // The current return is passed by value; values typed by hand stay, and the rest is computed
    // anew.
    return CalculateAndSave(FCurrent, QStringLiteral("Przeliczono zeznanie z ksiąg."));
}

bool TfrmKrCit8::EditTaxpayer()
{
    if (FCurrent.Id == 0 || !FTaxpayerEditor)
        return false;
    // The dialog changes a copy, so closing it without confirming leaves nothing to undo.
    TKrCit8Return copy = FCurrent;
    // The dialog also opens for a return that can't be changed. The right is tested after it
    // closes, so nothing is saved in that case.
    if (!FTaxpayerEditor(copy) || !CanEditCurrent())
        return false;
    // The stored XML still contains the old taxpayer data. It is dropped and a ready return falls
    // back to draft, so the outdated document can't be sent; CreateXml has to be run again.
    copy.Xml.clear();
    if (copy.State == c8sReady)
        copy.State = c8sDraft;
    try {
        FCit->SaveReturn(copy, FAccess.UserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadReturns(copy.Id);
    SetStatus(QStringLiteral("Zapisano dane podatnika."));
    return true;
}

bool TfrmKrCit8::EditValue(const QStringList& APartCodes, const QString& AKey)
{
    if (FCurrent.Id == 0 || !FForm.HasParts() || !FValueEditor)
        return false;
    // Without a given key the focused row decides, and the first part code tells which grid to
    // ask: "CIT-8" or an empty list means the main one, any other code the attachments.
    QString key = AKey;
    if (key.isEmpty())
        key = SelectedKey(!APartCodes.isEmpty() && !KrCit8IsMainCode(APartCodes.first()));
    TKrCit8ValueEdit edit;
    // A cancelled dialog, a return closed for changes or a result without a key all end here
    // before anything is copied.
    if (!FValueEditor(APartCodes, key, edit) || !CanEditCurrent() || edit.Key.isEmpty())
        return false;
    TKrCit8Return copy = FCurrent;
    QString message;
    // Going back to the computed value takes both steps: the manual mark would protect the old
    // value in the next fill, and the value itself is removed so that it does not linger if the
    // position is no longer computed.
    if (edit.Restore) {
        copy.SetManual(edit.Key, false);
        KrCit8ClearValue(copy.Values, edit.Key);
        message = Format(QStringLiteral("Pozycja %s - przywrócono wyliczenie."), edit.Key);
    } else {
        copy.SetManualValue(edit.Key, edit.Value);
        message = Format(QStringLiteral("Pozycja %s - zapisano wartość wpisaną ręcznie."), edit.Key);
    }
    // A single edit recalculates the whole return, because other positions may depend on the one
    // changed.
    return CalculateAndSave(copy, message);
}

bool TfrmKrCit8::DeleteAttachment(const QString& APartCode)
{
    const QString code = APartCode.trimmed();
    // The main part is refused here, as the return can't exist without it.
    if (!CanEditCurrent() || code.isEmpty() || KrCit8IsMainCode(code))
        return false;
    if (!FConfirm(Format(QStringLiteral("Usunąć wartości wpisane ręcznie w załączniku %s? Pozycje wyliczane z ksiąg zostaną wyliczone od nowa."),
                         code)))
        return false;
    TKrCit8Return copy = FCurrent;
    // The dot belongs to the prefix: for attachment "A" it matches "A.P_1" but not "AB.P_1".
    const QString prefix = code + QLatin1Char('.');
    // Goes from the end, since removing an entry shifts those after it and a forward loop would
    // skip the next one.
    for (qsizetype i = copy.Manual.size() - 1; i >= 0; --i)
        if (copy.Manual[i].startsWith(prefix, Qt::CaseInsensitive))
            copy.Manual.removeAt(i);
    for (qsizetype i = copy.Values.size() - 1; i >= 0; --i)
        if (copy.Values[i].Key.startsWith(prefix, Qt::CaseInsensitive))
            copy.Values.removeAt(i);
    // The attachment may come back: positions that the books still yield are computed again during
    // this save.
    return CalculateAndSave(copy, Format(QStringLiteral("Usunięto wartości załącznika %s."), code));
}

// Checks the stored values without saving anything, so it also works for a return already sent.
// Warnings alone do not make it fail.
bool TfrmKrCit8::CheckReturn()
{
    if (FCurrent.Id == 0 || !FForm.HasParts())
        return false;
    FIssues = CheckKrCit8Return(FForm, FCurrent);
    FillIssuesAndXml();
    ActivateChecks();
    if (KrCit8HasErrors(FIssues)) {
        SetStatus(QStringLiteral("Zeznanie ma błędy - popraw je przed utworzeniem XML."), true);
        return false;
    }
    SetStatus(Format(QStringLiteral("Kontrola zeznania bez błędów (uwagi: %d)."), static_cast<int>(FIssues.size())));
    return true;
}

// Goes through three gates, each tried only if the one before passed: the check of values, the
// building of the XML and the schema. Their errors are gathered in FIssues, so the user sees them
// in one list.
bool TfrmKrCit8::CreateXml()
{
    if (!CanEditCurrent())
        return false;
    TKrCit8Return copy = FCurrent;
    FIssues = CheckKrCit8Return(FForm, copy);
    if (!KrCit8HasErrors(FIssues)) {
        QString xml;
        try {
            xml = BuildKrCit8Xml(FForm, copy);
        } catch (const EKrError& e) {
            // A failed build becomes an entry in the list and so stops the schema check, which
            // would otherwise get an empty document.
            AddKrCit8Error(FIssues, e.Message());
        }
        if (!KrCit8HasErrors(FIssues)) {
            // An empty message means the document conforms to the schema.
            const QString message = FSchemaCheck(FForm, xml);
            if (!message.isEmpty()) {
                AddKrCit8Error(FIssues, message);
            } else {
                // XML and the ready state are set together, and only in the copy. Sending requires
                // both.
                copy.Xml = xml;
                copy.State = c8sReady;
            }
        }
    }
    // Nothing is stored on this path, so the return keeps its earlier XML and state.
    if (KrCit8HasErrors(FIssues)) {
        FillIssuesAndXml();
        ActivateChecks();
        SetStatus(QStringLiteral("Nie utworzono XML - popraw błędy z listy uwag."), true);
        return false;
    }
    // The panel stores the copy and reports the result. The first function refers to the local
    // copy and hands back its id, so it must run before this method returns. If the template
    // proves outdated the XML is still stored, but a warning is added and the checks tab is
    // opened.
    return FPanel->StoreBuilt({[&] {
                                   FCit->SaveReturn(copy, FAccess.UserName);
                                   return copy.Id;
                               },
                               [this] { return FormCheck(); }, [this](const QString& AText) { AddKrCit8Warning(FIssues, AText); },
                               [this](bool AOutdated) {
                                   FillIssuesAndXml();
                                   if (AOutdated)
                                       ActivateChecks();
                               },
                               [this](const QString& AText) {
                                   return Format(QStringLiteral("Utworzono XML zeznania zgodny ze schematem %s, ale wzór jest nieaktualny - %s"),
                                                 {SchemaName(), AText});
                               },
                               [this] {
                                   return Format(QStringLiteral("Utworzono XML zeznania zgodny ze schematem %s - zeznanie gotowe do wysyłki."),
                                                 SchemaName());
                               }});
}

// Name of the schema for messages: form "F" with note "n" gives "F (n)", and without a note just
// "F".
QString TfrmKrCit8::SchemaName() const
{
    const QString note = FSchemaNote ? FSchemaNote(FForm) : QString();
    return note.isEmpty() ? FForm.Name : FForm.Name + QStringLiteral(" (") + note + u')';
}

bool TfrmKrCit8::SaveFile()
{
    // It is the stored XML that is written, so the file equals what Send would pass to the
    // gateway.
    if (FCurrent.Id == 0 || FCurrent.Xml.isEmpty())
        return false;
    return FPanel->SaveText(ReturnFileName(), FCurrent.Xml, QStringLiteral("Zapisano plik XML zeznania."));
}

bool TfrmKrCit8::ViewXml()
{
    if (FCurrent.Id == 0 || FCurrent.Xml.isEmpty())
        return false;
    return FPanel->ViewText(FViewer, Format(QStringLiteral("%s - %s"), {FCurrent.Caption(), FYear.DisplayName()}), FCurrent.Xml,
                            QStringLiteral("Wizualizacja niedostępna: "));
}

bool TfrmKrCit8::Print()
{
    // Drafts can be printed too; no XML is needed, as the printout is made from the values and the
    // template.
    if (FCurrent.Id == 0 || !FForm.HasParts())
        return false;
    FPrintProc(Cit8PrintDocument(FForm, FCurrent));
    return true;
}

bool TfrmKrCit8::CreateCorrection()
{
    if (!CanChange() || !FAccess.CanAdd() || FCurrent.Id == 0 || !FCurrent.IsSubmitted())
        return false;
    // Tested before the search for an open return, so that the user gets the advice that applies
    // to a test sending.
    if (IsTestSubmission(FCurrent)) {
        SetStatus(QStringLiteral("Zeznanie wysłano na bramkę testową - nie trafiło do urzędu; usuń je i wyślij zeznanie na bramkę produkcyjną."),
                  true);
        return false;
    }
    // A year may have one return before sending at a time. A second would leave it unclear which
    // of them the next correction should follow.
    for (const TKrCit8Return& r : FReturns)
        if (KrCit8StateEditable(r.State)) {
            SetStatus(Format(QStringLiteral("Rok ma zeznanie przed wysyłką (%s) - wyślij je albo usuń przed nową korektą."), r.Caption()), true);
            return false;
        }
    // The correction starts as a copy, so values, manual marks and taxpayer data carry over. What
    // belongs to the earlier filing is reset below; a leftover reference or receipt would make the
    // draft look as if it had been sent.
    TKrCit8Return c = FCurrent;
    // Id 0 marks a return not stored yet. CorrectedId keeps the link to the return being corrected
    // and is taken from FCurrent, as the copy has just lost its id.
    c.Id = 0;
    c.Version = 0;
    c.Purpose = c8pCorrection;
    c.CorrectedId = FCurrent.Id;
    c.State = c8sDraft;
    c.Xml.clear();
    c.Reference.clear();
    c.SentAt = 0;
    c.Upo.clear();
    c.StatusMessage.clear();
    c.StatusCode = 0;
    c.StatusAt = 0;
    c.Gateway = kgwProduction;
    c.SignMethod = ksmNone;
    return CalculateAndSave(c, QStringLiteral("Utworzono korektę zeznania - wprowadź zmiany i utwórz XML."));
}

bool TfrmKrCit8::DeleteReturn()
{
    if (!CanChange() || !FAccess.CanDelete() || FCurrent.Id == 0 || !(KrCit8StateEditable(FCurrent.State) || IsTestSubmission(FCurrent)))
        return false;
    // Kept for the final message, because after the reload FCurrent is another return or none.
    const QString caption = FCurrent.Caption();
    if (!FConfirm(Format(QStringLiteral("Usunąć %s (stan: %s%s)?"),
                         {caption, KrCit8StateCaption(FCurrent.State), IsTestSubmission(FCurrent) ? QStringLiteral(", bramka testowa") : QString()})))
        return false;
    // False means that the deletion was not done; the list and the issues then stay as they are.
    if (!FPanel->StoreStep([&] { FCit->DeleteReturn(FCurrent.Id); }))
        return false;
    FIssues.clear();
    // The deleted id is gone, so 0 makes the last remaining return current.
    LoadReturns(0);
    SetStatus(QStringLiteral("Usunięto: ") + caption + QLatin1Char('.'));
    return true;
}

// ---- Sending and the receipt ----

bool TfrmKrCit8::Send()
{
    // Only a ready return with XML goes out. The right to send is not tested here but through the
    // panel's SendRight.
    if (!CanChange() || !Submission() || FCurrent.Id == 0 || FCurrent.State != c8sReady || FCurrent.Xml.isEmpty())
        return false;
    // A copy, because FCurrent can be replaced by a reload while the sending is under way. The
    // functions below refer to it, so all of them must be finished before this method returns.
    const TKrCit8Return sending = FCurrent;
    TOfficialSend send{sending.Id, {}, QStringLiteral("Wysyłanie zeznania ") + ReturnFileName() + QStringLiteral(" do bramki e-Deklaracje..."),
                       [this, &sending] {
                           // This function answers a refusal text. The stored XML is checked once
                           // more just before sending, since it may have been made some time ago
                           // and the template may have gone out of date.
                           if (!FForm.HasParts())
                               return QStringLiteral("Nie wysłano - brak wzoru zeznania ") + sending.FormName + QLatin1Char('.');
                           return FPanel->SchemaRefusal(FSchemaCheck(FForm, sending.Xml), FormCheck());
                       },
                       [this, &sending](const TKrSubmissionResult& AResult, const QString& AReference) {
                           // Logged before it is stored: a return the gateway has taken must be traceable even if the store fails.
                           LogInfoFmt(QStringLiteral("Zeznanie CIT-8 %s (id %d) firmy %s wysłano na bramkę %s, numer referencyjny %s."),
                                      {sending.Caption(), sending.Id, FCompany.ShortName, KrGatewayCaption(AResult.Gateway), AReference});
                           // Stores the reference together with the gateway and the signing
                           // method; later status queries, corrections and deletion depend on
                           // which gateway it was.
                           FCit->SetReturnSent(sending.Id, AResult.Reference, FClock(), FAccess.UserName, AResult.Gateway, AResult.Method);
                       }};
    // The request carries the stored XML unchanged, and the last argument tells whether the filing
    // is a correction.
    InitKrSubmissionRequest(send.Request, FCompany.Id, KrCit8Structure, ReturnTitle(), ReturnFileName(), sending.Xml,
                            sending.Purpose == c8pCorrection);
    return FPanel->Send(send);
}

bool TfrmKrCit8::CheckStatus()
{
    if (!CanChange() || !Submission() || FCurrent.Id == 0 || FCurrent.State != c8sSent)
        return false;
    // Reference and gateway come from the return itself, so the question goes to the gateway that
    // took it, even if another one is in use now. The id is captured by value for the function
    // that stores the answer.
    const TKrCit8Return sent = FCurrent;
    return FPanel->CheckStatus({sent.Id, KrCit8Structure, sent.Reference, sent.Gateway, QStringLiteral("Sprawdzanie stanu zeznania w bramce e-Deklaracje..."),
                                QStringLiteral("Przerwano sprawdzanie stanu zeznania - stan nie zmienił się."), false,
                                OfficialStatusApply(sent.State, c8sAccepted, c8sRejected,
                                                    [this, id = sent.Id](const TKrSubmissionResult& AStatus, TKrCit8State& AState, QString& AText) {
                                                        return FCit->ApplyReturnStatus(id, AStatus, FAccess.UserName, AState, AText);
                                                    })});
}

bool TfrmKrCit8::LoadUpo()
{
    if (!CanChange() || FCurrent.Id == 0 || FCurrent.State != c8sSent)
        return false;
    // The route for a receipt obtained outside the program. The file must first carry this
    // return's reference number; then the return is set to accepted with the receipt text and
    // status code 0, as no answer came from the gateway.
    const TKrCit8Return sent = FCurrent;
    return FPanel->LoadUpo(sent.Id, [&](const QString& AUpo) { return KrCit8UpoRefusal(AUpo, sent.Reference); }, [&](const QString& AUpo) {
        FCit->SetReturnStatus(sent.Id, c8sAccepted, QStringLiteral("UPO wczytane z pliku"), AUpo, FAccess.UserName, 0);
    });
}

bool TfrmKrCit8::ViewUpo()
{
    // Without a current return the panel is not asked at all and the answer is false.
    return FCurrent.Id != 0 && FPanel->ViewUpo(QStringLiteral("UPO - ") + ReturnTitle(), FCurrent.Upo);
}

bool TfrmKrCit8::SaveUpo()
{
    // The prefix keeps the receipt from getting the same suggested file name as the return's XML.
    return FCurrent.Id != 0 && FPanel->SaveUpo(QStringLiteral("UPO_") + ReturnFileName(), FCurrent.Upo, QStringLiteral("Zapisano UPO zeznania."));
}
