/*
 * Shows one company's document archive as a filtered grid and runs the work on it, from adding and
 * recognising to describing, rejecting, deleting and zipping. LoadDocuments is the hub: it fills
 * FDocuments and the grid through BuildFilter, and actions on one document find it by the focused
 * row's id in SelectedDocument. After documents change, the window reloads first and sets its
 * status text last. Files, folders and scans meet in FinishAdding, which may hand the new ids on
 * to recognition. Dialogs, scanner and OCR engine are reached through replaceable members that the
 * constructor fills.
 */
#include "archive/windows/uDocumentsForm.h"

#include "archive/store/uDocumentParser.h"
#include "archive/store/uDocumentStore.h"
#include "archive/windows/uDocumentForm.h"
#include "archive/windows/uDocumentTemplatesForm.h"
#include "archive/windows/uOcrSettingsForm.h"
#include "ocr/uOcrSettings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/data/DbConnection.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace {

// Column indexes, in the same order as the column calls in the constructor: dcState is 11 and
// belongs to the twelfth call. A new column has to be added at the same position in both.
enum TDocColumn {
    dcId, dcAdded, dcFile, dcKind, dcNumber, dcKsef, dcDate, dcNip, dcContractor, dcGross, dcCurrency, dcState, dcSource, dcSize,
    dcFileCheck, dcAddedBy, dcRecognized
};

// Lets callers catch std::exception once and still get the full text: the program's own Exception
// gives it through Message(), and only other types have what() decoded, as UTF-8.
QString ErrorText(const std::exception& AError)
{
    if (const auto* own = dynamic_cast<const Exception*>(&AError))
        return own->Message();
    return QString::fromUtf8(AError.what());
}

// Qt keeps override cursors on a stack, so each one set needs its own restore; the destructor
// provides it on early returns and exceptions as well.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Keeps only URLs of local files, so a dragged web link yields an empty list and is ignored, as is
// null data.
QStringList LocalFilesOf(const QMimeData* AData)
{
    QStringList files;
    if (!AData || !AData->hasUrls())
        return files;
    for (const QUrl& url : AData->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

// ACanEdit seeds all three rights, and SetRights can set them apart later. The first load runs
// inside the constructor, so it still sees equal rights and no cost creator.
TfrmDocuments::TfrmDocuments(QWidget* AOwner, TDocumentService* AService, const TCompany& ACompany, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Archiwum dokumentów"), ACompany.ShortName)
    , FService(AService)
    , FCompany(ACompany)
    , FCanAdd(ACanEdit)
    , FCanEdit(ACanEdit)
    , FCanDelete(ACanEdit)
{
    // Must come before LoadDocuments at the end of the constructor, which uses FService without a
    // test.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Okno archiwum wymaga archiwum dokumentów."));
    setObjectName(QStringLiteral("frmDocuments"));
    resize(1180, 600);
    setAcceptDrops(true);

    // The dialogs sit behind replaceable members, so an action can run with other answers and
    // without a window. Those for picking and editing are tested for empty before use, but
    // Confirmer and EngineCreator are called directly and must stay set.
    FilesPicker = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Dodaj pliki do archiwum dokumentów"), QString(),
                                             QStringLiteral("Skany i dokumenty (*.pdf *.png *.jpg *.jpeg *.tif *.tiff *.bmp *.gif);;"
                                                            "Wszystkie pliki (*)"));
    };
    FolderPicker = [this](const QString&) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Folder ze skanami do dodania"));
    };
    ZipPicker = [this](const QString& AProposed) {
        QFileDialog dialog(this, QStringLiteral("Kopia plików dokumentów"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        dialog.setNameFilter(QStringLiteral("Archiwum ZIP (*.zip)"));
        dialog.selectFile(AProposed);
        // Cancelling gives an empty name, which ExportZip takes as nothing to do.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    FileOpener = &TDocumentFilePreview::OpenWithShell;
    Scanner = std::make_shared<TWiaDocumentScanner>();
    // The lambda reads FCanEdit and FCostCreator when it runs, so later calls of SetRights and
    // SetCostCreator reach the editor too.
    DocumentEditor = [this](const TArchiveDocument& ADocument) {
        return TfrmDocument::Execute(FService, ADocument, FCanEdit, FCostCreator);
    };
    FolderEditor = [this] { return TfrmDocumentFolder::Execute(FService); };
    OcrSettingsEditor = [] { return TfrmOcrSettings::Execute(); };
    TemplatesEditor = [this] { return TfrmDocumentTemplates::Execute(FService, FCompany, FCanEdit); };
    EngineCreator = [](const TOcrSettings& ASettings) { return CreateOcrEngine(ASettings.Engine, ASettings); };
    Confirmer = [](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYes) {
        return Confirm(AMessage, ATitle, ADefaultYes, AYes);
    };

    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Dodano:"), TAppDateRangePreset::drpAll);
    QStringList states;
    // BuildFilter turns check box positions back into states, so this order must equal that of its
    // own array.
    for (TDocumentState s : {TDocumentState::dstNew, TDocumentState::dstDescribed, TDocumentState::dstLinked, TDocumentState::dstRejected})
        states << DocumentStateText(s);
    FStates = new TAppCheckFilter(this, filters, QStringLiteral("Stan:"), states, 200);
    // Done before OnChange is assigned, so it can't start a load while the grid doesn't exist yet.
    FStates->SetAll(true);

    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Flow);
    // A cancelled picker returns an empty list, which AddFiles turns away without a message.
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj pliki..."), TAppIcon::aiAdd, [this] {
        if (FilesPicker)
            AddFiles(FilesPicker());
    });
    FFolderButton = AddButton(buttons, QStringLiteral("Z folderu..."), TAppIcon::aiFolder, [this] { AddFromFolder(); });
    FScanButton = AddButton(buttons, QStringLiteral("Skanuj..."), TAppIcon::aiPrint, [this] { ScanDocument(); });
    FEditButton = AddButton(buttons, QStringLiteral("Opisz"), TAppIcon::aiEdit, [this] { EditSelected(); });
    FRecognizeButton = AddButton(buttons, QStringLiteral("Rozpoznaj"), TAppIcon::aiRefresh, [this] { RecognizeSelected(); });
    FRecognizeButton->setToolTip(QStringLiteral("Rozpoznanie tekstu zaznaczonego dokumentu (OCR) - propozycja opisu w oknie „Opisz”"));
    FCostButton = AddButton(buttons, QStringLiteral("Utwórz zakup"), TAppIcon::aiAdd, [this] { CreateCostSelected(); });
    FCostButton->setToolTip(QStringLiteral("Dokument kosztowy programu z opisu zaznaczonego dokumentu (faktura zakupu albo zapis KPiR) z podglądem "
                                           "skanu obok - po zapisie dokument jest „w programie”"));
    FOpenButton = AddButton(buttons, QStringLiteral("Otwórz plik"), TAppIcon::aiSearch, [this] { OpenSelectedFile(); });
    FRejectButton = AddButton(buttons, QStringLiteral("Odrzuć"), TAppIcon::aiNo, [this] { RejectOrRestoreSelected(); }, 110);
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAction(); });
    FCheckButton = AddButton(buttons, QStringLiteral("Sprawdź pliki"), TAppIcon::aiVerify, [this] { CheckFiles(); });
    FZipButton = AddButton(buttons, QStringLiteral("Kopia plików (ZIP)..."), TAppIcon::aiSave, [this] { ExportZipAction(); });
    FSettingsButton = AddButton(buttons, QStringLiteral("Folder..."), TAppIcon::aiSettings, [this] { ShowFolder(); });
    FOcrButton = AddButton(buttons, QStringLiteral("OCR..."), TAppIcon::aiSettings, [this] { ShowOcrSettings(); });
    FOcrButton->setToolTip(QStringLiteral("Rozpoznawanie tekstu na tym komputerze: silnik, język, kiedy rozpoznawać dodane dokumenty"));
    FTemplatesButton = AddButton(buttons, QStringLiteral("Wzorce dostawców..."), TAppIcon::aiContractor, [this] { ShowTemplates(); });
    FTemplatesButton->setToolTip(QStringLiteral("Wzorce dostawców zapamiętane przy opisie rozpoznanych dokumentów (położenie numeru, daty, kwoty i "
                                                "pozycji) - lista i usuwanie"));
    FSummary = AddSummaryLabel(buttons);
    // Stays hidden until SetCostCreator supplies a function.
    SetControlVisible(FCostButton, false);

    FView = AddGrid(Body(), 300);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateTimeColumn(FView, QStringLiteral("Dodano"), 120);
    AddGridColumn(FView, QStringLiteral("Plik"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Numer KSeF"), TGridValueType::String, 230);
    AddGridDateColumn(FView, QStringLiteral("Data dokumentu"), 100);
    AddGridColumn(FView, QStringLiteral("NIP"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 180);
    AddGridAmountColumn(FView, QStringLiteral("Kwota brutto"), 100);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Źródło"), TGridValueType::String, 70);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Rozmiar (KB)"), TGridValueType::Currency, 80), QStringLiteral(",0.0"));
    AddGridColumn(FView, QStringLiteral("Plik w folderze"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Dodał"), TGridValueType::String, 80);
    AddGridDateTimeColumn(FView, QStringLiteral("Rozpoznano"), 120);
    BindGridActions(FView, {[this] { EditSelected(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };

    // The search box sits in the filter panel built earlier but needs FView, so it can be created
    // only now.
    FSearch = new TAppGridSearch(this, filters, {FView}, 200);
    FDates->OnChange = [this] { LoadDocuments(); };
    FStates->OnChange = [this] { LoadDocuments(); };

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    LoadDocuments();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - brak prawa zmian dokumentów."));
}

TfrmDocuments::~TfrmDocuments() = default;

void TfrmDocuments::Execute(TDocumentService* AService, const TCompany& ACompany, bool ACanEdit)
{
    TfrmDocuments window(nullptr, AService, ACompany, ACanEdit);
    window.exec();
}

QWidget* TfrmDocuments::InitialFocus() { return FView; }

// The adding methods test FCanAdd themselves as well, because a dropped file reaches them without
// any button.
void TfrmDocuments::SetRights(bool ACanAdd, bool ACanEdit, bool ACanDelete)
{
    FCanAdd = ACanAdd;
    FCanEdit = ACanEdit;
    FCanDelete = ACanDelete;
    UpdateButtons();
}

// An empty function hides the button again, and CreateCostSelected refuses to run without one.
void TfrmDocuments::SetCostCreator(TDocumentCostFunc ACreator)
{
    FCostCreator = std::move(ACreator);
    SetControlVisible(FCostButton, static_cast<bool>(FCostCreator));
    UpdateButtons();
}

TDocumentFilter TfrmDocuments::BuildFilter() const
{
    TDocumentFilter filter = TDocumentFilter::ForCompany(FCompany.Id);
    const TAppDateRange range = FDates->Range();
    filter.DateFrom = range.DateFrom;
    filter.DateTo = range.DateTo;
    // With every state ticked, States stays empty, which stands for no restriction by state.
    if (!FStates->AllChecked()) {
        // The check box position is the index here: ticking boxes 0 and 2 selects dstNew and
        // dstLinked. The limit of 4 in the loop keeps the index inside this array.
        const TDocumentState all[] = {TDocumentState::dstNew, TDocumentState::dstDescribed, TDocumentState::dstLinked,
                                      TDocumentState::dstRejected};
        for (int i = 0; i < FStates->Count() && i < 4; ++i)
            if (FStates->Checked(i))
                filter.States.insert(all[i]);
        // With nothing ticked the set is empty too and would read as all states, so the filter
        // asks for company -1 instead, to get an empty list.
        if (filter.States.empty())
            filter.CompanyId = -1;
    }
    return filter;
}

// Answers from the latest CheckFiles result, and a document that was not part of it gets an empty
// text. The list is searched anew for each grid row, so a load costs up to documents times checks.
QString TfrmDocuments::FileCheckText(qint32 AId) const
{
    for (const TDocumentFileStatus& s : FFileChecks)
        if (s.DocumentId == AId)
            return DocumentFileCheckText(s.Check);
    return QString();
}

void TfrmDocuments::LoadDocuments()
{
    // Remembered before the rows are rewritten, so the same document can be focused again; 0
    // stands for no focused row.
    const int focusedId = FocusedGridRow(FView) >= 0 ? FocusedGridInt(FView, dcId) : 0;
    try {
        FDocuments = FService->GetDocuments(BuildFilter());
    } catch (const std::exception& e) {
        // The load goes on with an empty list after a failure, so the grid, the summary and the
        // buttons agree on zero documents instead of keeping the previous ones.
        FDocuments.clear();
        SetStatus(QStringLiteral("Nie można odczytać archiwum dokumentów: ") + ErrorText(e), true);
    }
    int toDescribe = 0;
    FView->BeginUpdate();
    {
        SetGridRowCount(FView, static_cast<int>(FDocuments.size()));
        for (int i = 0; i < static_cast<int>(FDocuments.size()); ++i) {
            const TArchiveDocument& d = FDocuments[i];
            SetGridValue(FView, i, dcId, d.Id);
            SetGridDate(FView, i, dcAdded, d.AddedAt);
            SetGridValue(FView, i, dcFile, d.FileName);
            SetGridValue(FView, i, dcKind, DocumentKindText(d.Kind));
            SetGridValue(FView, i, dcNumber, d.Number);
            SetGridValue(FView, i, dcKsef, d.KsefNumber);
            SetGridDate(FView, i, dcDate, d.DocumentDate);
            SetGridValue(FView, i, dcNip, d.ContractorNip);
            SetGridValue(FView, i, dcContractor, d.ContractorName);
            // Without an amount the cell stays empty, since a 0 would look like a real gross
            // amount of zero.
            SetGridValue(FView, i, dcGross, d.HasAmount ? QVariant::fromValue(d.GrossAmount) : QVariant());
            SetGridValue(FView, i, dcCurrency, d.CurrencyCode);
            SetGridValue(FView, i, dcState, DocumentStateText(d.State));
            SetGridValue(FView, i, dcSource, DocumentSourceText(d.Source));
            // Bytes to kilobytes in Currency arithmetic, so fractions are kept: 2560 bytes give
            // 2.5, and the column's format shows one decimal.
            SetGridValue(FView, i, dcSize, QVariant::fromValue(Currency::MulDiv(Currency::FromInt(d.Size), 1, 1024, TRoundingMode::HalfEven)));
            SetGridValue(FView, i, dcFileCheck, FileCheckText(d.Id));
            SetGridValue(FView, i, dcAddedBy, d.AddedBy);
            SetGridDate(FView, i, dcRecognized, d.RecognizedAt);
            // Counts loaded rows only, so the filter affects it: with dstNew unticked the summary
            // reports 0 to describe.
            if (d.State == TDocumentState::dstNew)
                ++toDescribe;
        }
    }
    FView->EndUpdate();
    // The first row takes the focus when nothing was focused before or when the earlier document
    // has been deleted or filtered out. The empty test guards front(), which needs an element.
    if ((focusedId == 0 || !LocateGridRow(FView, focusedId, dcId)) && !FDocuments.empty())
        LocateGridRow(FView, FDocuments.front().Id, dcId);
    const QString summary = Format(QStringLiteral("Dokumentów: %d, do opisania: %d."), static_cast<int>(FDocuments.size()), toDescribe);
    FSummary->setText(summary);
    QString folder;
    // The folder is only an extra in the tooltip, so a failure to get it leaves the name blank and
    // must not stop the load.
    try {
        folder = FService->Folder();
    } catch (const std::exception&) {
    }
    FSummary->setToolTip(summary + QStringLiteral(" Folder: ") + folder);
    UpdateButtons();
}

// Looks the document up by id, so the grid's row order need not match FDocuments. The caller gets
// its own copy, which stays usable after a reload, or an empty document along with false.
bool TfrmDocuments::SelectedDocument(TArchiveDocument& ADocument) const
{
    ADocument = TArchiveDocument();
    if (FocusedGridRow(FView) < 0)
        return false;
    const int id = FocusedGridInt(FView, dcId);
    for (const TArchiveDocument& d : FDocuments)
        if (d.Id == id) {
            ADocument = d;
            return true;
        }
    return false;
}

// A linked document can still be opened and shown in the editor, but not recognised, rejected,
// deleted or turned into a cost. The action methods repeat the rights tests, so a rule changed
// here usually has to change there too.
void TfrmDocuments::UpdateButtons()
{
    TArchiveDocument d;
    const bool selected = SelectedDocument(d);
    const bool linked = selected && d.State == TDocumentState::dstLinked;
    SetControlEnabled(FAddButton, FCanAdd);
    SetControlEnabled(FFolderButton, FCanAdd);
    QString reason;
    // Availability is asked again at each update, which includes each change of the focused row.
    // The reason is dropped here; ScanDocument is the place that shows it.
    SetControlVisible(FScanButton, Scanner && Scanner->Available(reason));
    SetControlEnabled(FScanButton, FCanAdd);
    SetControlEnabled(FSettingsButton, FCanEdit);
    SetControlEnabled(FEditButton, selected);
    SetControlEnabled(FOpenButton, selected);
    SetControlEnabled(FRecognizeButton, FCanEdit && selected && !linked);
    SetControlEnabled(FRejectButton, FCanEdit && selected && !linked);
    SetControlEnabled(FDeleteButton, FCanDelete && selected && !linked);
    SetControlEnabled(FCostButton, FCanEdit && selected && !linked && d.State != TDocumentState::dstRejected);
    // Checking and zipping work on the whole loaded list, so they depend on FDocuments and not on
    // a selected row.
    SetControlEnabled(FCheckButton, !FDocuments.empty());
    SetControlEnabled(FZipButton, !FDocuments.empty());
    // Uses the same test as RejectOrRestoreSelected; the two must agree, or the caption would
    // promise the opposite of what the click does.
    FRejectButton->setText(selected && d.State == TDocumentState::dstRejected ? QStringLiteral("Przywróć") : QStringLiteral("Odrzuć"));
}

// The document may have left the list through its own change, for example one just rejected while
// only new ones are ticked, so callers can't count on it being selected afterwards.
void TfrmDocuments::Reselect(qint32 AId)
{
    LoadDocuments();
    LocateGridRow(FView, AId, dcId);
    UpdateButtons();
}

void TfrmDocuments::ShowAddResults(const TDocumentAddResults& AResults)
{
    if (AResults.empty())
        return;
    LoadDocuments();
    // Goes backwards to focus the last document that is visible: for ids 12 and 13 that is 13, or
    // 12 when the filter hides 13. Results without a document id are passed over.
    for (auto it = AResults.rbegin(); it != AResults.rend(); ++it)
        if (it->DocumentId > 0 && LocateGridRow(FView, it->DocumentId, dcId))
            break;
    UpdateButtons();
    // One failed or rejected file is enough to mark the whole summary as an error, even when the
    // others were added.
    const bool failed = std::any_of(AResults.begin(), AResults.end(), [](const TDocumentAddResult& R) {
        return R.Outcome == TDocumentAddOutcome::daoError || R.Outcome == TDocumentAddOutcome::daoRejected;
    });
    SetStatus(AddResultsSummary(AResults), failed);
}

// Runs only when the user may edit and the saved recognition mode calls for it; that mode can tell
// scans from files, hence AFromScanner.
void TfrmDocuments::RecognizeAdded(const TDocumentAddResults& AResults, bool AFromScanner)
{
    if (!FCanEdit)
        return;
    const TOcrSettings settings = LoadOcrSettings();
    if (!RecognizeOnAdd(settings.Recognition, AFromScanner))
        return;
    QList<qint32> ids;
    // Only newly added documents are read; those behind other outcomes are left as they are.
    for (const TDocumentAddResult& r : AResults)
        if (r.Outcome == TDocumentAddOutcome::daoAdded)
            ids << r.DocumentId;
    // The recognition text will replace the status set by ShowAddResults, so the add summary is
    // passed along as its prefix to stay visible.
    if (!ids.isEmpty())
        RecognizeDocuments(ids, AddResultsSummary(AResults) + u' ');
}

// Shows the results before recognition starts, so the new rows are in the grid while it runs. True
// means at least one file was added as new; results without any daoAdded give false even though
// they were shown.
bool TfrmDocuments::FinishAdding(const TDocumentAddResults& AResults, bool AFromScanner)
{
    ShowAddResults(AResults);
    RecognizeAdded(AResults, AFromScanner);
    return CountAddOutcome(AResults, TDocumentAddOutcome::daoAdded) > 0;
}

bool TfrmDocuments::AddFiles(const QStringList& AFiles)
{
    if (!FCanAdd || AFiles.isEmpty())
        return false;
    TDocumentAddResults results;
    try {
        // Trouble with a single file comes back as that file's outcome in the results. An
        // EDocumentError leaves no results at all, so the method ends with its message.
        results = FService->AddFiles(FCompany.Id, AFiles, TDocumentSource::dsoFile);
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return FinishAdding(results, false);
}

bool TfrmDocuments::DropFiles(const QStringList& AFiles)
{
    if (AFiles.isEmpty())
        return false;
    // AddFiles would refuse without a word. A drop has no disabled button to explain that, so the
    // missing right is reported here.
    if (!FCanAdd) {
        SetStatus(QStringLiteral("Brak prawa zmian dokumentów - pliki nie zostały dodane."), true);
        return false;
    }
    return AddFiles(AFiles);
}

// Qt delivers a drop only where the drag was accepted, so this test has to match the one in
// dropEvent. Rights are left out on purpose of the test, so that DropFiles can say why nothing was
// added.
void TfrmDocuments::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (!LocalFilesOf(AEvent->mimeData()).isEmpty())
        AEvent->acceptProposedAction();
}

void TfrmDocuments::dropEvent(QDropEvent* AEvent)
{
    const QStringList files = LocalFilesOf(AEvent->mimeData());
    if (files.isEmpty())
        return;
    AEvent->acceptProposedAction();
    DropFiles(files);
}

bool TfrmDocuments::AddFromFolder()
{
    if (!FCanAdd || !FolderPicker)
        return false;
    const QString folder = FolderPicker(QString());
    if (folder.isEmpty())
        return false;
    bool recursive = false;
    // The question comes up only when there are subfolders; otherwise the import stays with the
    // chosen folder itself.
    if (!QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        recursive = Confirmer(QStringLiteral("Dodać także skany z podfolderów?"), QStringLiteral("Dodawanie z folderu"), false,
                              QStringLiteral("Z podfolderami"));
    return ImportFolder(folder, recursive);
}

bool TfrmDocuments::ImportFolder(const QString& AFolder, bool ARecursive)
{
    if (!FCanAdd || AFolder.isEmpty())
        return false;
    TDocumentAddResults results;
    try {
        results = FService->ImportFolder(FCompany.Id, AFolder, ARecursive);
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Reported here because ShowAddResults returns at once on an empty list, and the user would
    // see nothing happen.
    if (results.empty()) {
        SetStatus(Format(QStringLiteral("Folder %s nie zawiera skanów (PDF, PNG, JPEG, TIFF, BMP, GIF)."), AFolder), true);
        return false;
    }
    return FinishAdding(results, false);
}

bool TfrmDocuments::ScanDocument()
{
    if (!FCanAdd || !Scanner)
        return false;
    QString reason;
    // Tested again at the moment of scanning, as the device may have gone since the button was
    // last updated; this time the reason is shown.
    if (!Scanner->Available(reason)) {
        SetStatus(reason, true);
        return false;
    }
    TDocumentAddResults results;
    try {
        results = FService->Scan(FCompany.Id, Scanner);
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // No results without an exception means the user cancelled, so the text is a plain status and
    // not an error.
    if (results.empty()) {
        SetStatus(QStringLiteral("Skanowanie anulowane."));
        return false;
    }
    return FinishAdding(results, true);
}

bool TfrmDocuments::RecognizeSelected()
{
    TArchiveDocument d;
    if (!FCanEdit || !SelectedDocument(d) || d.State == TDocumentState::dstLinked)
        return false;
    // A single id is read through the window's own service; the worker is used from two ids on.
    return RecognizeDocuments({d.Id}, QString()) == 1;
}

// Works on the service it is given and not on FService, so one loop serves both the window and the
// worker. A failing document does not stop the rest: of three ids with the second failing, the
// count is 2 and AErrors has one entry. ALast holds the last successful result and is left
// unchanged when there was none.
int TfrmDocuments::RecognizeEach(TDocumentService& AService, const QList<qint32>& AIds, const IOcrEnginePtr& AEngine,
                                 TDocumentRecognitionResult& ALast, QStringList& AErrors, const std::function<void(int)>& AStep)
{
    int count = 0;
    for (int i = 0; i < AIds.size(); ++i) {
        // Catches a cancel between two documents, while one during reading arrives as
        // EOcrCancelled. Either way the documents already counted stay counted.
        if (WorkCancelRequested()) {
            AErrors << OcrCancelledText();
            break;
        }
        if (AStep)
            AStep(i);
        try {
            ALast = AService.Recognize(AIds[i], AEngine);
            ++count;
        } catch (const EOcrCancelled& e) {
            // "Przerwij": the document being read keeps what it had; the rest are not started.
            AErrors << ErrorText(e);
            // Ends the loop, where the general handler below goes on to the next id. This handler
            // has to stand first, or a cancel would be listed as just one more error.
            break;
        } catch (const std::exception& e) {
            AErrors << ErrorText(e);
        }
    }
    return count;
}

int TfrmDocuments::RecognizeInWorker(const QList<qint32>& AIds, const IOcrEnginePtr& AEngine, TDocumentRecognitionResult& ALast,
                                     QStringList& AErrors)
{
    // The worker's service is a copy of this window's: the same folder, user, clock and QR reading.
    const QString folder = FService->Folder();
    // These values are read before Run so that the work function never touches FService, which
    // belongs to the window.
    const QString user = FService->CurrentUser();
    const TDocumentClock clock = FService->Clock();
    const bool qr = FService->ReadQrCodes();
    const TDocumentConnectionFunc open = WorkerConnection;
    int count = 0;
    try {
        // The function captures locals by reference, so Run must not return before the work has
        // ended; count is read right after it.
        TAppBackgroundWork::Run(
            QStringLiteral("Rozpoznawanie dokumentów"),
            [&](const TAppWorkProgress& AProgress) {
                AProgress(QStringLiteral("Łączenie z bazą danych..."));
                // The connection is opened inside the work function and declared first. Locals are
                // destroyed in reverse order, so the service and the repository are gone before
                // the connection they use.
                std::unique_ptr<TDbConnection> connection = open();
                TDocumentRepository repository(connection.get());
                TDocumentService service(&repository, folder);
                service.SetCurrentUser(user);
                // An empty clock is not passed on, which leaves the new service with its own
                // default.
                if (clock)
                    service.SetClock(clock);
                service.SetReadQrCodes(qr);
                count = RecognizeEach(service, AIds, AEngine, ALast, AErrors, [&](int AIndex) {
                    AProgress(Format(QStringLiteral("Rozpoznawanie dokumentu %d z %d..."), AIndex + 1, static_cast<int>(AIds.size())));
                });
            },
            QStringLiteral("Rozpoznawanie dokumentów..."), QString(), true);
    } catch (const std::exception& e) {
        // No connection of its own: nothing was recognised, and the window says why.
        AErrors.prepend(ErrorText(e));
    }
    return count;
}

// Returns how many documents were recognised and puts the outcome in the status line after
// APrefix. One document gets a detailed text, several get only counts and the first error.
int TfrmDocuments::RecognizeDocuments(const QList<qint32>& AIds, const QString& APrefix)
{
    if (!FCanEdit || AIds.isEmpty())
        return 0;
    TWaitCursor wait;
    IOcrEnginePtr engine;
    QString reason;
    try {
        const TOcrSettings settings = LoadOcrSettings();
        engine = EngineCreator(settings);
    } catch (const EOcrError& e) {
        // A missing engine does not end the method here: recognition is still tried with the
        // engine unset, and the reason is shown only if nothing came of it.
        reason = e.Message();
    }
    TDocumentRecognitionResult last;
    QStringList errors;
    // Three ids with WorkerConnection set go to the worker. One id, or no WorkerConnection, runs
    // here on the window's service and without progress steps.
    const int count = AIds.size() > 1 && WorkerConnection ? RecognizeInWorker(AIds, engine, last, errors)
                                                          : RecognizeEach(*FService, AIds, engine, last, errors, nullptr);
    // The engine's reason replaces the errors of the single documents, as it explains them all.
    // Nothing was recognised, so the list is not reloaded.
    if (count == 0 && !reason.isEmpty()) {
        SetStatus(APrefix + QStringLiteral("Rozpoznawanie tekstu niedostępne: ") + reason + QStringLiteral(" (przycisk „OCR...”)."), true);
        return 0;
    }
    LoadDocuments();
    QString text = APrefix;
    // Only a single successful document has a result worth describing. Otherwise counts are given:
    // three ids with one failure read as 2 of 3, and one failing id as 0 of 1.
    if (AIds.size() == 1 && count == 1) {
        text += RecognitionSummary(last);
        if (!ProposalIsEmpty(last.Proposal))
            text += Format(QStringLiteral(" Propozycja opisu (%s) - „Opisz”, aby sprawdzić i zapisać."), ProposalFieldsCaption(last.Proposal.Fields));
    } else {
        text += Format(QStringLiteral("Rozpoznano %d z %d dokumentów."), count, static_cast<int>(AIds.size()));
    }
    // Only the first error fits the status line; RecognizeInWorker puts its own failure at the
    // front of the list so that it is the one shown.
    if (!errors.isEmpty())
        text += QStringLiteral(" Błąd rozpoznania: ") + errors.first();
    SetStatus(text, !errors.isEmpty());
    return count;
}

bool TfrmDocuments::EditSelected()
{
    TArchiveDocument d;
    if (!SelectedDocument(d) || !DocumentEditor)
        return false;
    // Cleared before the editor opens, so that a note left by an earlier save is not reported as
    // the result of this one.
    FService->LastLearn().Clear();
    const bool wasLinked = d.IsLinked();
    // False means there is nothing new to show, so the list and the status stay as they are.
    if (!DocumentEditor(d))
        return false;
    Reselect(d.Id);
    TArchiveDocument now;
    // If the filter hides the document after the edit, its new state can't be read from the list.
    // The old one is then assumed, and the text only says that the description was saved.
    const bool linked = SelectedDocument(now) && now.Id == d.Id ? now.IsLinked() : wasLinked;
    QString text;
    if (linked != wasLinked)
        text = Format(linked ? QStringLiteral("Dokument %s jest teraz w programie.") : QStringLiteral("Dokument %s odłączono od dokumentu programu."),
                      d.FileName);
    else
        text = Format(QStringLiteral("Zapisano opis dokumentu %s."), d.FileName);
    const QString learned = FService->LastLearn().Message();
    if (!learned.isEmpty())
        text += u' ' + learned;
    // The description itself is saved at this point; the error flag speaks only for the template
    // learning that went with it.
    SetStatus(text, FService->LastLearn().IsError);
    return true;
}

bool TfrmDocuments::CreateCostSelected()
{
    TArchiveDocument d;
    if (!FCanEdit || !FCostCreator || !SelectedDocument(d))
        return false;
    // The button is disabled for linked and rejected documents, but the method can be called
    // without it, so both cases are refused here with a message.
    if (d.State == TDocumentState::dstLinked) {
        SetStatus(QStringLiteral("Dokument jest już w programie."), true);
        return false;
    }
    if (d.State == TDocumentState::dstRejected) {
        SetStatus(QStringLiteral("Dokument jest odrzucony - przywróć go przed utworzeniem zakupu."), true);
        return false;
    }
    TArchiveDocument prepared = d;
    try {
        // The proposal goes into a separate copy, so if getting or applying it throws, the cost
        // starts from the document as loaded and not from a half-filled one.
        TArchiveDocument filled = d;
        ApplyProposal(FService->Proposal(d), filled);
        prepared = filled;
    } catch (const std::exception&) {
        prepared = d;
    }
    QString message;
    bool result = false;
    try {
        result = FCostCreator(prepared, message);
    } catch (const std::exception& e) {
        message = ErrorText(e);
        result = false;
    }
    // Runs whatever the result was, and before SetStatus, because the reload can set a status of
    // its own.
    Reselect(d.Id);
    // False with an empty message is not marked as an error, so a creator can end quietly, for
    // instance when the user backs out.
    SetStatus(message, !result && !message.isEmpty());
    return result;
}

bool TfrmDocuments::OpenSelectedFile()
{
    TArchiveDocument d;
    if (!SelectedDocument(d))
        return false;
    try {
        const QString path = FService->FilePath(d);
        // Tested first so that the user gets the full path of the absent file instead of whatever
        // the opener would do with it.
        if (!QFileInfo::exists(path)) {
            SetStatus(Format(QStringLiteral("Brak pliku w folderze dokumentów: %s"), path), true);
            return false;
        }
        // True means that the file was found; it is returned even when no FileOpener is set.
        if (FileOpener)
            FileOpener(path);
        return true;
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmDocuments::RejectOrRestoreSelected()
{
    TArchiveDocument d;
    if (!FCanEdit || !SelectedDocument(d))
        return false;
    // Taken from the copy made before the change, so the final text still tells which of the two
    // was done after the reload has brought in the new state.
    const bool restore = d.State == TDocumentState::dstRejected;
    try {
        if (restore)
            FService->Restore(d.Id);
        else
            FService->Reject(d.Id);
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Reselect(d.Id);
    SetStatus(Format(restore ? QStringLiteral("Przywrócono dokument %s.") : QStringLiteral("Odrzucono dokument %s."), d.FileName));
    return true;
}

// Asks and then leaves the work to DeleteSelected, which can also be called directly and so
// repeats the checks.
bool TfrmDocuments::DeleteAction()
{
    TArchiveDocument d;
    if (!FCanDelete || !SelectedDocument(d))
        return false;
    if (!Confirmer(Format(QStringLiteral("Usunąć dokument %s z archiwum? Plik zostanie usunięty z folderu dokumentów."), d.FileName),
                   QStringLiteral("Archiwum dokumentów"), false, QStringLiteral("Usuń")))
        return false;
    return DeleteSelected();
}

bool TfrmDocuments::DeleteSelected()
{
    TArchiveDocument d;
    if (!FCanDelete || !SelectedDocument(d))
        return false;
    try {
        FService->Delete(d.Id);
    } catch (const EDocumentError& e) {
        // Reloads after a refusal as well, so the grid shows what the archive holds now; the
        // service's message follows so that it is the one left standing.
        LoadDocuments();
        SetStatus(e.Message(), true);
        return false;
    }
    LoadDocuments();
    SetStatus(Format(QStringLiteral("Usunięto dokument %s."), d.FileName));
    return true;
}

bool TfrmDocuments::CheckFiles()
{
    if (FDocuments.empty())
        return false;
    try {
        // The result replaces the earlier one as a whole, so documents outside the current filter
        // lose their check text. It is kept across later reloads until the next check or a change
        // of folder.
        FFileChecks = FService->CheckFiles(FDocuments);
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // The reload is what brings the results into the grid, through FileCheckText.
    LoadDocuments();
    const int missing = CountFileCheck(FFileChecks, TDocumentFileCheck::dfcMissing);
    const int changed = CountFileCheck(FFileChecks, TDocumentFileCheck::dfcChanged);
    SetStatus(Format(QStringLiteral("Sprawdzono pliki %d dokumentów: brak %d, zmienione %d."), static_cast<int>(FFileChecks.size()), missing, changed),
              missing + changed > 0);
    return true;
}

QString TfrmDocuments::ProposedZipName() const
{
    // A Today other than 0 fixes the day used in the name; 0 means the current date.
    const TDateTime day = Today != 0 ? Today : Date();
    return Format(QStringLiteral("Dokumenty %s %s.zip"), FCompany.Nip, FormatDateTime(QStringLiteral("yyyy-mm-dd"), day));
}

bool TfrmDocuments::ExportZipAction()
{
    if (!ZipPicker)
        return false;
    return ExportZip(ZipPicker(ProposedZipName()));
}

// Zips the documents loaded under the current filter, not the whole archive. The success text is
// the one the service returns.
bool TfrmDocuments::ExportZip(const QString& AZipFile)
{
    if (AZipFile.isEmpty() || FDocuments.empty())
        return false;
    try {
        SetStatus(FService->ExportZip(FDocuments, AZipFile));
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

bool TfrmDocuments::ShowFolder()
{
    if (!FolderEditor || !FolderEditor())
        return false;
    // The check results describe files in the previous folder and would be wrong beside the new
    // one, so they go before the reload.
    FFileChecks.clear();
    LoadDocuments();
    SetStatus(QStringLiteral("Folder dokumentów: ") + FService->Folder());
    return true;
}

bool TfrmDocuments::ShowOcrSettings()
{
    if (!OcrSettingsEditor || !OcrSettingsEditor())
        return false;
    // The mode is read back from the saved settings, so the status names what was stored.
    SetStatus(Format(QStringLiteral("Zapisano ustawienia rozpoznawania tekstu: %s."), OcrRecognitionModeCaption(LoadOcrSettings().Recognition)));
    return true;
}

bool TfrmDocuments::ShowTemplates()
{
    // True means that at least one template was deleted. This grid shows no templates, so a status
    // text is enough and no reload follows.
    if (!TemplatesEditor || !TemplatesEditor())
        return false;
    SetStatus(QStringLiteral("Usunięto wzorce dostawców - kolejne opisane dokumenty tych dostawców zapiszą je od nowa."));
    return true;
}
