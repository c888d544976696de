/*
 * Runs the window in which a company's yearly file is checked, written, stored, sent and matched
 * with its receipt. SelectYear loads the files of a year, and FCurrent is the one that the tabs,
 * buttons and actions work on. Creating a file or a correction goes through BuildAndSave, which
 * collects and checks the data, writes the XML to a temporary file, checks it against the schema
 * and stores it. When the check runs during the writing, the window's thread writes and uses the
 * database, a second thread checks, and the spool's threads deflate. FLoading and FXmlFilling
 * silence the grid handlers while code fills the grids.
 */
#include "ledger/statements/uKrJpkFileForm.h"

#include "efiling/uKrLinkSubmission.h"
#include "efiling/uOfficialSendPanel.h"
#include "efiling/uXmlVisualization.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/statements/uKrFilingYears.h"
#include "ledger/statements/uKrJpkXml.h"
#include "ledger/statements/uKrSubjectData.h"
#include "platform/data/DbConnection.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppDocumentView.h"
#include "ui/uAppGridSearch.h"
#include "users/uUsers.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The file tab reads a long file a page at a time, as its lines are scrolled to.
constexpr qint64 KrJpkShownBytes = 256 * 1024;

// These are the column numbers of FFilesView and must follow the order in which Build adds the
// columns. kfFirst, kfSecond and kfThird must stay next to each other, because FillFiles reaches
// them as kfFirst + i.
enum { kfId, kfPurpose, kfState, kfCreated, kfSent, kfReference, kfFirst, kfSecond, kfThird, kfFile, kfSha, kfMessage, kfGateway,
       kfSign, kfStatusAt };

const QString KrJpkGatewayTitle = QStringLiteral("Bramka JPK Ministerstwa Finansów");

} // namespace

QString KrJpkNotUpoMessage()
{
    return QStringLiteral("Plik nie jest Urzędowym Poświadczeniem Odbioru (brak elementu Potwierdzenie).");
}

TKrJpkFileForm::TKrJpkFileForm(QWidget* AOwner, TKrRepository* ABooks, TKrJpkFileStore* AStore, const TCompany& ACompany,
                               const TKrJpkAccess& AAccess, std::shared_ptr<IKrSubmission> ASubmission, const QString& AStructure)
    : TAppCodeForm(AOwner, AStructure, Format(QStringLiteral("%s (NIP %s)"), {ACompany.ShortName, ACompany.NipText()})),
      FBooks(ABooks), FStore(AStore), FCompany(ACompany), FAccess(AAccess), FStructure(AStructure)
{
    TOfficialFileKind kind = OfficialFileKind(AStructure, KrJpkGatewayTitle,
                                              {QStringLiteral("Plik"), QStringLiteral("plik"), QStringLiteral("pliku"), QStringLiteral("przyjęty")});
    kind.SchemaRefused = QStringLiteral("Nie wysłano - plik niezgodny ze schematem XSD (utwórz plik ponownie): ");
    kind.Rejected = [this](const QString& AText) { return RejectedText(AText); };
    FPanel = std::make_unique<TOfficialSendPanel>(*this, std::move(kind), std::move(ASubmission));
    FPanel->SendRight = [this] { return FAccess.CanSend(); };
    FPanel->Reload = [this](qint32 AId) { LoadFiles(AId); };
    setWindowTitle(AStructure);
    resize(1120, 620);
    FConfirm = [AStructure](const QString& AText) { return Confirm(AText, AStructure, false, QStringLiteral("Tak")); };
    FClock = [] { return Now(); };
    FPanel->FileSaver = [this](const QString& AName, const QString& AText) {
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), AName, QStringLiteral("Pliki XML (*.xml)"));
        // A cancelled dialog returns false before anything is written and leaves SavedPath as it
        // was.
        if (chosen.isEmpty())
            return false;
        // The name "plik" becomes "plik.xml", while "plik.XML" is kept, as the ending is compared
        // without case.
        const QString path = chosen.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".xml");
        // SaveFile sets FStreamedSave for a file kept in the store and passes an empty text, so
        // the stream must take precedence over AText here.
        if (FStreamedSave)
            SaveKrJpkXml(FStreamedSave, path);
        else
            SaveKrJpkXml(AText, path);
        FPanel->SavedPath = path;
        return true;
    };
    FPanel->UpoLoader = [this] { return KrReadUpoFile(this, KrJpkUpoMaxBytes, KrJpkNotUpoMessage()); };
}

TKrJpkFileForm::~TKrJpkFileForm() = default;

// Creates the controls for the years of the company. A non-null AAssetsTab asks for an extra first
// tab, which is handed back through it for the caller to fill; with null the window has three tabs
// and no refresh button.
void TKrJpkFileForm::Build(const TFileColumns& AColumns, TLayoutGroup** AAssetsTab)
{
    FYears = FBooks->GetYears(FCompany.Id);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    QStringList years;
    for (const TKrYear& y : FYears)
        years << y.DisplayName();
    FYearCombo = AddCombo(top, QStringLiteral("Rok:"), years, 110);
    const bool assets = AAssetsTab != nullptr;
    // Each call adds one tool panel to FTabTools, and ChangeTab shows the panel whose index is
    // that of the tab. The calls must therefore follow the order of the tabs: four panels for four
    // tabs with the assets tab, three for three without it.
    auto tools = [&] {
        TLayoutGroup* panel = AddPanel(top, TLayoutDirection::Horizontal);
        FTabTools.push_back(panel);
        return panel;
    };
    if (assets)
        FRefreshButton = AddButton(tools(), QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { RefreshTool(); });
    TLayoutGroup* checks = tools();
    FCheckButton = AddButton(checks, QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { RunChecks(); });
    FSubjectButton = AddButton(checks, QStringLiteral("Dane pliku..."), TAppIcon::aiEdit, [this] { EditSubject(); });
    TLayoutGroup* file = tools();
    FCreateButton = AddButton(file, QStringLiteral("Utwórz plik"), TAppIcon::aiAdd, [this] { CreateFile(); });
    FSaveFileButton = AddButton(file, QStringLiteral("Zapisz plik..."), TAppIcon::aiSave, [this] { SaveFile(); });
    FPanel->AddButtons(tools(), {[this] { Send(); }, [this] { CheckStatus(); }, [this] { LoadUpo(); }, [this] { ViewUpo(); },
                                 [this] { SaveUpo(); }, [this] { CreateCorrection(); }, [this] { DeleteFile(); }});

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    if (assets)
        *AAssetsTab = AddGroup(FTabs, QStringLiteral("Ewidencja"));
    // The extra tab moves the checks from index 0 to 1; SwitchToChecks relies on this number.
    FChecksTab = assets ? 1 : 0;
    TLayoutGroup* checksTab = AddGroup(FTabs, QStringLiteral("Kontrole"));
    TLayoutGroup* fileTab = AddGroup(FTabs, QStringLiteral("Plik"));
    TLayoutGroup* sendTab = AddGroup(FTabs, QStringLiteral("Wysyłka"));
    FIssuesView = AddGrid(checksTab, 200);
    checksTab->SetItemStretch(FIssuesView, 1);
    SetupNotesGrid(FIssuesView, 80);
    FXmlView = AddGrid(fileTab, 200);
    fileTab->SetItemStretch(FXmlView, 1);
    SetupReadOnlyGrid(FXmlView);
    AddGridColumn(FXmlView, QStringLiteral("Nr"), TGridValueType::Integer, 50, true);
    AddGridColumn(FXmlView, QStringLiteral("Plik XML"), TGridValueType::String, 900);
    QScrollBar* lines = FXmlView->Table()->verticalScrollBar();
    // Only the user's scroll to the end reads on, not the reset of a grid being filled.
    connect(lines, &QScrollBar::valueChanged, this, [this, lines](int AValue) {
        if (!FXmlFilling && lines->maximum() > 0 && AValue == lines->maximum())
            ShowMoreXmlLines();
    });
    FFilesView = AddGrid(sendTab, 200);
    sendTab->SetItemStretch(FFilesView, 1);
    SetupReadOnlyGrid(FFilesView);
    AddGridColumn(FFilesView, QStringLiteral("Id"), TGridValueType::Integer, 50, true);
    AddGridColumn(FFilesView, QStringLiteral("Cel"), TGridValueType::String, 90);
    AddGridColumn(FFilesView, QStringLiteral("Stan"), TGridValueType::String, 110);
    AddGridDateColumn(FFilesView, QStringLiteral("Utworzono"), 90);
    AddGridDateColumn(FFilesView, QStringLiteral("Wysłano"), 90);
    AddGridColumn(FFilesView, QStringLiteral("Numer referencyjny"), TGridValueType::String, 200);
    AddGridColumn(FFilesView, AColumns.First, TGridValueType::Integer, AColumns.FirstWidth);
    TGridColumn* second = AddGridColumn(FFilesView, AColumns.Second,
                                        AColumns.SecondIsAmount ? TGridValueType::Currency : TGridValueType::Integer, AColumns.SecondWidth);
    if (AColumns.SecondIsAmount)
        SetColumnDisplayFormat(second, QStringLiteral(",0.00"));
    AddGridAmountColumn(FFilesView, AColumns.Third, AColumns.ThirdWidth);
    AddGridColumn(FFilesView, QStringLiteral("Plik"), TGridValueType::String, 220);
    AddGridColumn(FFilesView, QStringLiteral("Skrót SHA-256"), TGridValueType::String, 200);
    AddGridColumn(FFilesView, QStringLiteral("Komunikat"), TGridValueType::String, 240);
    AddGridColumn(FFilesView, QStringLiteral("Bramka"), TGridValueType::String, 90);
    AddGridColumn(FFilesView, QStringLiteral("Podpis"), TGridValueType::String, 150);
    AddGridDateColumn(FFilesView, QStringLiteral("Stan z bramki"), 90);
    FFilesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int ARecord, bool) {
        // FillFiles and SelectFile move the focused row under FLoading; without this test those
        // moves would change FCurrent and show the file a second time.
        if (FLoading || ARecord < 0 || ARecord >= static_cast<int>(FFileList.size()))
            return;
        // Row r is filled from element r of FFileList, so the record number serves as the index
        // into the list.
        FCurrent = FFileList[static_cast<size_t>(ARecord)];
        ShowCurrent();
    };

    FSearch = new TAppGridSearch(this, top, {FIssuesView, FXmlView, FFilesView}, 200);
    FSummary = AddSummaryLabel(top);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // The signal is connected after the tabs were added, so the call below sets the tool panels
    // for the first tab.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int AIndex) { ChangeTab(AIndex); });
    ChangeTab(0);
}

// Opens the window on a year once Build has made the controls. ASubject is the starting data of
// the file; FSubject is filled before the year is selected, because LoadFiles replaces it with the
// data of the year's file when that has some.
void TKrJpkFileForm::Start(qint32 AYearId, const TKrJpkValues& ASubject)
{
    if (!FAccess.CanEdit())
        SetStatus(QStringLiteral("Tylko podgląd - plik wymaga prawa „Księgi rachunkowe - JPK_KR_PD i JPK_ST_KR”."));
    // The office and seat the last file left empty come from the company card.
    FSubject = ASubject;
    KrFillSubjectValues(
        KrReadSubjectData(*FBooks, FCompany), [this](const QString& AKey) { return KrJpkGetValue(FSubject, AKey); },
        [this](const QString& AKey, const QString& AValue) { KrJpkSetValue(FSubject, AKey, AValue); });
    // FLoading is passed by reference and read at every later change of the combo; as a member it
    // lives as long as the form that the connection belongs to.
    KrStartFilingYears(*this, FYearCombo, FYears, AYearId, Date(), FLoading, [this](qint32 AId) { SelectYear(AId); }, [this] { UpdateButtons(); });
}

QTabWidget* TKrJpkFileForm::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QWidget* TKrJpkFileForm::InitialFocus() { return FYearCombo; }

// Shows the tool panel of the chosen tab and hides the others. An index of -1 matches no panel and
// hides them all.
void TKrJpkFileForm::ChangeTab(int AIndex)
{
    for (size_t i = 0; i < FTabTools.size(); ++i)
        SetControlVisible(FTabTools[i], static_cast<int>(i) == AIndex);
}

void TKrJpkFileForm::SwitchToChecks()
{
    if (Tabs())
        Tabs()->setCurrentIndex(FChecksTab);
}

void TKrJpkFileForm::SubmissionChanged() { UpdateButtons(); }

// Needs both the edit right and a selected year; an empty FYear has the id 0.
bool TKrJpkFileForm::CanEdit() const { return FAccess.CanEdit() && FYear.Id != 0; }

void TKrJpkFileForm::SelectYear(qint32 AYearId)
{
    FYear = KrShowFilingYear(FYears, AYearId, FYearCombo, FLoading);
    // The findings belong to the year shown before, so they go before the new year's files are
    // loaded and ShowCurrent displays them.
    FIssues.clear();
    AfterYearSelected();
    LoadFiles(0);
}

TKrJpkFile TKrJpkFileForm::NewFile() const
{
    // The dates come from the year and the structure from the window, as TKrJpkFile::New sets a
    // fixed structure of its own.
    TKrJpkFile f = TKrJpkFile::New(FCompany.Id, FYear.Id, FYear.DateFrom, FYear.DateTo);
    f.Structure = FStructure;
    return f;
}

// Reads the year's files again and picks the current one: the file AId when it is in the list,
// else the last in the list, else an empty record. Callers pass 0 to get the last one. It also
// changes FSubject, so a caller that must keep the user's data has to save it first, as
// RefreshData does.
void TKrJpkFileForm::LoadFiles(qint32 AId)
{
    FFileList = FYear.Id != 0 ? FStore->GetFiles(FYear.Id) : TKrJpkFiles();
    FCurrent = TKrJpkFile();
    const int index = KrJpkFileIndex(FFileList, AId);
    if (index >= 0)
        FCurrent = FFileList[static_cast<size_t>(index)];
    else if (!FFileList.empty())
        FCurrent = FFileList.back();
    if (FCurrent.Id != 0) {
        const TKrJpkValues subject = SubjectOfFile(FCurrent);
        // A file without subject data leaves FSubject as it was, so the values entered or taken
        // from the company card remain.
        if (!subject.isEmpty())
            FSubject = subject;
    }
    FillFiles();
    ShowCurrent();
}

void TKrJpkFileForm::FillFiles()
{
    // Filling and locating rows can fire the focus handler, which would overwrite FCurrent; the
    // flag holds it off until the grid is complete.
    FLoading = true;
    SetGridRowCount(FFilesView, static_cast<int>(FFileList.size()));
    for (int r = 0; r < static_cast<int>(FFileList.size()); ++r) {
        const TKrJpkFile& f = FFileList[static_cast<size_t>(r)];
        SetGridValue(FFilesView, r, kfId, f.Id);
        SetGridValue(FFilesView, r, kfPurpose, KrJpkPurposeText(f.Purpose));
        SetGridValue(FFilesView, r, kfState, KrJpkStateText(f.State));
        // A time of 0 means that there is none, and it is passed on as 0 without being cut to a
        // day.
        SetGridDate(FFilesView, r, kfCreated, f.CreatedAt == 0 ? 0 : DateOf(f.CreatedAt));
        SetGridDate(FFilesView, r, kfSent, f.SentAt == 0 ? 0 : DateOf(f.SentAt));
        SetGridValue(FFilesView, r, kfReference, f.Reference);
        const QVariantList figures = FileFigures(f);
        // At most three figures are shown, one for each of the columns named in Build; a shorter
        // list leaves the remaining cells unset.
        for (int i = 0; i < 3 && i < figures.size(); ++i)
            SetGridValue(FFilesView, r, kfFirst + i, figures[i]);
        SetGridValue(FFilesView, r, kfFile, f.FileName);
        SetGridValue(FFilesView, r, kfSha, f.Sha256);
        SetGridValue(FFilesView, r, kfMessage, f.StatusMessage);
        // The gateway is shown only beside a reference number, so a file that has none gets an
        // empty cell.
        SetGridValue(FFilesView, r, kfGateway, f.Reference.isEmpty() ? QString() : KrGatewayCaption(f.Gateway));
        SetGridValue(FFilesView, r, kfSign, KrSignMethodCaption(f.SignMethod));
        SetGridDate(FFilesView, r, kfStatusAt, f.StatusAt == 0 ? 0 : DateOf(f.StatusAt));
    }
    if (FCurrent.Id != 0)
        LocateGridRow(FFilesView, FCurrent.Id, kfId);
    FLoading = false;
}

void TKrJpkFileForm::RefreshData()
{
    if (FLoading)
        return;
    // LoadFiles would put the stored file's data in place of what the user entered in EditSubject
    // and has not used yet, so it is kept aside and put back.
    const TKrJpkValues subject = FSubject;
    LoadFiles(FCurrent.Id);
    FSubject = subject;
}

// Selects a file from the list already loaded. False means that the id is not in the list, and
// then nothing changes. Unlike LoadFiles, it leaves FSubject alone.
bool TKrJpkFileForm::SelectFile(qint32 AId)
{
    const int index = KrJpkFileIndex(FFileList, AId);
    if (index < 0)
        return false;
    // Keeps the focus handler quiet, so the file is shown once, by the call below.
    FLoading = true;
    LocateGridRow(FFilesView, AId, kfId);
    FLoading = false;
    FCurrent = FFileList[static_cast<size_t>(index)];
    ShowCurrent();
    return true;
}

void TKrJpkFileForm::ShowIssues() { FillNotesGrid(FIssuesView, KrJpkIssueKinds(FIssues), KrJpkIssueTexts(FIssues)); }

// Brings the tabs, the summary and the buttons in line with FCurrent. The XML lines come from the
// record when it holds the text, otherwise the first page is read from the store; the paging state
// is reset first, or the next page would continue from the offset of the previous file.
void TKrJpkFileForm::ShowCurrent()
{
    ShowIssues();
    FXmlLines.clear();
    FXmlOffset = 0;
    FXmlMore = false;
    if (!FCurrent.Xml.isEmpty())
        FXmlLines = KrJpkXmlLines(FCurrent.Xml);
    else if (FCurrent.Id != 0 && FCurrent.XmlLength > 0)
        ReadXmlPage();
    FillXmlLines();
    const QString summary = FCurrent.Id != 0 ? FileSummary(FCurrent) : FYear.Id != 0 ? NoFileSummary() : QString();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
}

void TKrJpkFileForm::ReadXmlPage()
{
    QByteArray page = FStore->FileXmlBytes(FCurrent.Id, FXmlOffset, KrJpkShownBytes);
    // Must be worked out before the page is cut below, as a cut page is shorter than a full one. A
    // full page means that there may be more; if the file ended exactly there, the next read comes
    // back empty and ends the paging.
    FXmlMore = page.size() == KrJpkShownBytes;
    // A line cut by the page's end comes whole with the next page.
    if (FXmlMore && page.lastIndexOf('\n') >= 0)
        page.truncate(page.lastIndexOf('\n') + 1);
    // Only the kept bytes count. If the last line break of a page of 262144 bytes is at position
    // 262000, 262001 bytes are kept and the next page starts at 262001. Cutting after a line break
    // also keeps UTF-8 characters whole, since that byte is never part of a longer one.
    FXmlOffset += page.size();
    FXmlLines += KrJpkXmlLines(QString::fromUtf8(page));
}

void TKrJpkFileForm::FillXmlLines()
{
    FXmlFilling = true;
    // The guard clears the flag even when filling throws; left set, it would stop scrolling from
    // ever loading more lines.
    const auto filled = qScopeGuard([this] { FXmlFilling = false; });
    const int count = static_cast<int>(FXmlLines.size());
    // While more can be read, one extra row at the end carries the notice with the file's size in
    // megabytes. It gets no line number, and the next page overwrites it.
    SetGridRowCount(FXmlView, count + (FXmlMore ? 1 : 0));
    for (int i = 0; i < count; ++i) {
        SetGridValue(FXmlView, i, 0, i + 1);
        SetGridValue(FXmlView, i, 1, FXmlLines[i]);
    }
    if (FXmlMore)
        SetGridValue(FXmlView, count, 1,
                     Format(QStringLiteral("… dalsze wiersze pliku (%s) - przewiń w dół albo „Zapisz plik...”."),
                            FormatFloat(QStringLiteral(",0.0"), static_cast<double>(FCurrent.XmlLength) / (1024.0 * 1024.0)) + QStringLiteral(" MB")));
}

// Reads one more page and fills the grid again from all the lines so far. Returns false when the
// file has been read to its end.
bool TKrJpkFileForm::ShowMoreXmlLines()
{
    if (!FXmlMore)
        return false;
    ReadXmlPage();
    FillXmlLines();
    return true;
}

// Looks through all the year's files, not just the current one. An upload to the test gateway does
// not count, so the year's file can still be created again after a trial.
bool TKrJpkFileForm::HasProductionSubmission() const
{
    for (const TKrJpkFile& f : FFileList)
        if (f.IsSubmitted() && f.Gateway == kgwProduction)
            return true;
    return false;
}

// A rejected file counts as open too, because KrJpkStateEditable covers created and rejected.
bool TKrJpkFileForm::HasOpenFile() const
{
    for (const TKrJpkFile& f : FFileList)
        if (KrJpkStateEditable(f.State))
            return true;
    return false;
}

// Enables each button from the year, the rights and the state of FCurrent. The actions test their
// main conditions again themselves, so a change to a rule here must be made in the matching action
// as well.
void TKrJpkFileForm::UpdateButtons()
{
    const bool year = FYear.Id != 0;
    const bool edit = CanEdit();
    const bool file = FCurrent.Id != 0;
    const bool hasXml = file && (!FCurrent.Xml.isEmpty() || FCurrent.XmlLength > 0);
    const bool sent = file && FCurrent.State == kjsSent;
    const bool upo = file && !FCurrent.Upo.trimmed().isEmpty();
    const bool submittedProduction = file && FCurrent.IsSubmitted() && FCurrent.Gateway == kgwProduction;
    // The refresh button exists only when Build was asked for the assets tab.
    if (FRefreshButton)
        FRefreshButton->setEnabled(year);
    FCheckButton->setEnabled(year);
    FSubjectButton->setEnabled(year);
    FCreateButton->setEnabled(edit && FAccess.CanAdd() && !HasProductionSubmission());
    FSaveFileButton->setEnabled(hasXml);
    // A file on an outdated form is kept but cannot go out.
    const bool gateway = Submission() != nullptr;
    // Only a created file can be sent. A rejected one must first go through CreateFile, which sets
    // it back to created.
    SendButton()->setEnabled(edit && FAccess.CanSend() && gateway && file && FCurrent.State == kjsCreated && hasXml &&
                             !FormCheck().IsOutdated());
    StatusButton()->setEnabled(edit && FAccess.CanSend() && gateway && sent);
    // Unlike the status query, reading a receipt from disk needs no gateway, so the button does
    // not depend on it.
    UpoButton()->setEnabled(edit && FAccess.CanSend() && sent);
    UpoViewButton()->setEnabled(upo);
    UpoSaveButton()->setEnabled(upo);
    CorrectionButton()->setEnabled(edit && FAccess.CanAdd() && submittedProduction);
    // A file uploaded to the test gateway may be deleted in any state, also while it is marked as
    // sent or accepted.
    DeleteButton()->setEnabled(edit && FAccess.CanDelete() && file && (KrJpkStateEditable(FCurrent.State) || FCurrent.IsTestSubmission()));
}

// Compares the form's schema with the dates of the selected year; without a year it gives the
// initial, empty result.
TKrFormCheck TKrJpkFileForm::FormCheck() const
{
    if (FYear.Id == 0)
        return InitKrFormCheck();
    return CheckKrForm(FStructure, SchemaFile(), SchemaVersion(), FYear.DateFrom, FYear.DateTo);
}

// Checks the data without writing or storing a file: a fresh record with the current subject data
// goes to CheckData and is then dropped. Returns true when there are no errors, even if warnings
// are listed.
bool TKrJpkFileForm::RunChecks()
{
    if (FYear.Id == 0 || !Collect())
        return false;
    TKrJpkFile f = NewFile();
    f.Data = FSubject;
    FIssues = CheckData(f);
    ShowIssues();
    SwitchToChecks();
    const int errors = KrJpkErrorCount(FIssues);
    if (errors > 0) {
        SetStatus(Format(QStringLiteral("Błędy kontroli: %d - popraw je przed utworzeniem pliku."), errors), true);
        return false;
    }
    SetStatus(ChecksPassedText());
    return true;
}

bool TKrJpkFileForm::EditSubject()
{
    if (FYear.Id == 0)
        return false;
    // The dialog works on a copy. Without the right to edit the user can look at the data, but the
    // changes are dropped with the copy.
    TKrJpkValues data = FSubject;
    if (!EditSubjectData(data) || !CanEdit())
        return false;
    // Kept in the window only; it reaches the store when BuildAndSave puts FSubject into a file.
    FSubject = KeptSubject(data);
    SetStatus(QStringLiteral("Zapisano dane pliku - zostaną użyte przy tworzeniu pliku."));
    return true;
}

namespace {

// The schema check reads the file on its own thread while it is written: the check takes as long as the
// writing, and one after the other they took twice as long. The check reads the file itself, so the writer
// never waits for it and the file can be stored while the check reads its tail.
// The whole file's check view of it: its own handle, read only as far as the writer has come.
class TKrJpkGrowingFileReader : public QIODevice {
public:
    // Opens a second handle on the temporary file. A failure here is thrown on the check's thread,
    // where WriteAndCheck catches it and raises it again on the window's thread. Both devices are
    // unbuffered because FPiece is already the buffer.
    TKrJpkGrowingFileReader(const QString& AFileName, TKrJpkWrittenFile& AWritten) : FFile(AFileName), FWritten(AWritten)
    {
        if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EStreamError(Format(QStringLiteral("Nie można odczytać pliku tymczasowego: %s"), FFile.errorString()));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // The file still grows while it is read, so it has no final size and cannot be offered for
    // seeking.
    bool isSequential() const override { return true; }

protected:
    // The parser asks for a few kilobytes at a time: the file is read in larger pieces.
    qint64 readData(char* AData, qint64 AMaxSize) override
    {
        // A new piece is read only when the last one is used up; until then requests are served
        // from memory.
        if (FTaken == FPiece.size()) {
            const qint64 ready = FWritten.Beyond(FAt);
            if (ready == 0)
                return 0;
            // Never asks for more than the writer has reported: with 3 MiB ready it reads 1 MiB,
            // with 10 KB ready it reads 10 KB.
            FPiece.resize(std::min<qint64>(ready, PieceSize));
            const qint64 n = FFile.read(FPiece.data(), FPiece.size());
            if (n < 0) {
                setErrorString(FFile.errorString());
                FPiece.clear();
                FTaken = 0;
                return -1;
            }
            // The disk may give fewer bytes than asked; without this cut the unread end of the
            // buffer would pass for file content.
            FPiece.resize(n);
            FTaken = 0;
            FAt += n;
            if (n == 0)
                return 0;
        }
        const qint64 n = std::min<qint64>(AMaxSize, FPiece.size() - FTaken);
        std::memcpy(AData, FPiece.constData() + FTaken, static_cast<size_t>(n));
        FTaken += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 PieceSize = 1024 * 1024;
    QFile FFile;
    TKrJpkWrittenFile& FWritten;
    qint64 FAt = 0;
    QByteArray FPiece;
    qsizetype FTaken = 0;
};

// The writer's device: each write goes to the file's disk before the check hears of it.
class TKrJpkTeeWriter : public QIODevice {
public:
    TKrJpkTeeWriter(QFileDevice& AFile, TKrJpkWrittenFile& AWritten, TKrJpkChunkSpool* AChunks)
        : FFile(AFile), FWritten(AWritten), FChunks(AChunks)
    {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The order matters. The check has its own handle and cannot see bytes left in this handle's
    // buffer, so they are flushed before Grew announces them. The spool comes last and gets only
    // the n bytes that the file took, so the stored chunks match the file.
    qint64 writeData(const char* AData, qint64 ASize) override
    {
        const qint64 n = FFile.write(AData, ASize);
        if (n < 0 || !FFile.flush()) {
            setErrorString(FFile.errorString());
            return -1;
        }
        FEnd += n;
        FWritten.Grew(FEnd);
        // The spool is null when the file is not streamed to the store. Its Write may wait for a
        // free place in the deflate queue, which slows the writer down and bounds the queue.
        if (FChunks)
            FChunks->Write(AData, n);
        return n;
    }

private:
    QFileDevice& FFile;
    TKrJpkWrittenFile& FWritten;
    TKrJpkChunkSpool* FChunks;
    qint64 FEnd = 0;
};

} // namespace

// Builds AFile and stores it by one of three ways: in chunks while it is written, from the
// temporary file while the check finishes, or after the check. In each case nothing is committed
// before the file has passed. Returns false when Collect gives up or errors are found; otherwise
// the result of StoreBuilt.
bool TKrJpkFileForm::BuildAndSave(TKrJpkFile AFile, const QString& ASuccess)
{
    // One write transaction from the first read to the store: the head, the journal and the stored file see one
    // state of the books (no other workstation commits in between), and a refused file rolls it back.
    TDbConnection& db = FStore->Connection();
    bool pending = false;
    // May be called several times: pending is cleared first, so later calls do nothing. Errors are
    // swallowed because it also runs when the scope is left, where a second exception would end
    // the program.
    const auto rollBack = [&] {
        if (!pending)
            return;
        pending = false;
        try {
            if (db.InTransaction())
                db.Rollback();
        } catch (...) {
        }
    };
    const auto rollBackOnExit = qScopeGuard(rollBack);
    // Inside a caller's transaction pending stays false, and this method then neither commits nor
    // rolls back; that is left to the caller.
    if (!db.InTransaction()) {
        try {
            db.StartTransaction();
            pending = true;
        } catch (const EDatabaseError&) {
            // busy: read as before, and the store tries again and reports what it finds
        }
    }
    FHoldsBooks = pending;
    const bool collected = Collect();
    FHoldsBooks = false;
    if (!collected)
        return false;
    // AFile may be a stored file that CreateFile takes up again, so its data and dates are set
    // anew from the window's state.
    AFile.Data = FSubject;
    AFile.DateFrom = FYear.DateFrom;
    AFile.DateTo = FYear.DateTo;
    FIssues = CheckData(AFile);
    // The file goes to a private temporary file, is checked from there and streamed into the store.
    QTemporaryFile written;
    // A file checked while it is written is stored as soon as it is whole, while the check reads its tail; the
    // store's transaction waits for the check's answer and a refused file rolls it back.
    std::exception_ptr storeFailed;
    bool storedEarly = false;
    TKrJpkFile stored;
    // With the books' write lock held from the start the file is stored as it is written: its record first,
    // then its chunks as they come, and a refused file rolls them back with the rest.
    std::unique_ptr<TKrJpkChunkSpool> chunks;
    TKrJpkFile started;
    // Works on the copy stored, so AFile stays unchanged until the transaction is committed.
    const auto storeChunks = [&] {
        stored = AFile;
        stored.State = kjsCreated;
        FStore->FinishStreamedFile(started, stored, *chunks);
        storedEarly = true;
    };
    // WriteAndCheck calls this on the window's thread once the whole file is written, while the
    // check may still be reading. A failure is kept, not thrown: the findings of the check come
    // first, and store raises it only for a file that passed.
    const auto storeWhileChecking = [&] {
        if (storeFailed)
            return;
        if (chunks) {
            try {
                storeChunks();
            } catch (...) {
                storeFailed = std::current_exception();
                rollBack();
            }
            return;
        }
        // The store reads from the beginning, while the handle stands at the end after writing. If
        // it cannot be moved, the file is left for the store step after the check.
        if (!written.seek(0))
            return;
        if (!pending) {
            // Inside a caller's transaction nothing could be undone apart: stored after the check as before.
            if (db.InTransaction())
                return;
            try {
                db.StartTransaction();
            } catch (const EDatabaseError&) {
                return;
            }
            pending = true;
        }
        stored = AFile;
        stored.State = kjsCreated;
        try {
            FStore->SaveFile(stored, FAccess.UserName, &written);
            storedEarly = true;
        } catch (...) {
            storeFailed = std::current_exception();
            rollBack();
        }
    };
    // Nothing is written when the data already has errors; warnings do not stop it.
    if (!KrJpkHasErrors(FIssues)) {
        QString message;
        try {
            if (!written.open())
                throw EStreamError(Format(QStringLiteral("Nie można utworzyć pliku tymczasowego: %s"), written.errorString()));
            // Streaming needs a transaction opened here, as chunks reach the store before the
            // check has answered and a refusal must be able to undo them.
            if (pending && ChecksWhileWriting() && FStore->StoresChunks()) {
                started = AFile;
                started.State = kjsCreated;
                try {
                    FStore->StartStreamedFile(started, FAccess.UserName);
                    chunks = std::make_unique<TKrJpkChunkSpool>(
                        [this, &started](const TKrJpkChunk& AChunk) { FStore->AddFileChunk(started.Id, AChunk); });
                } catch (...) {
                    // The store step reports it once the file is written and checked.
                    storeFailed = std::current_exception();
                    // This also clears pending. The file is still written and checked, but
                    // storeWhileChecking then returns at once because storeFailed is set.
                    rollBack();
                }
            }
            if (ChecksWhileWriting())
                message = WriteAndCheck(AFile, written, chunks.get(), storeWhileChecking);
            else {
                WriteXml(AFile, FClock(), written);
                // Here one handle both writes and reads, so the buffer must be flushed and the
                // position moved to the start before the check.
                if (!written.flush() || !written.seek(0))
                    throw EStreamError(Format(QStringLiteral("Nie można zapisać pliku tymczasowego: %s"), written.errorString()));
                message = CheckXmlFile(written);
            }
        } catch (const EStreamError& e) {
            // A failure of the temporary file becomes a finding in the checks tab. Other
            // exceptions leave the method, and rollBackOnExit undoes the transaction.
            message = e.Message();
        }
        if (!message.isEmpty())
            KrJpkAddError(FIssues, message);
    }
    if (KrJpkHasErrors(FIssues)) {
        // Ends the transaction before the findings are shown, so the books are not held while the
        // user reads them.
        rollBack();
        ShowIssues();
        SwitchToChecks();
        SetStatus(Format(QStringLiteral("Nie utworzono pliku - błędy kontroli: %d."), KrJpkErrorCount(FIssues)), true);
        return false;
    }
    AFile.State = kjsCreated;
    // Runs for a file that has passed. It first raises a failure kept from the early store, then
    // stores the file if that has not been done yet, and commits last, so that the record and its
    // contents become visible together.
    const auto store = [&] {
        if (storeFailed)
            std::rethrow_exception(storeFailed);
        if (!storedEarly && chunks)
            storeChunks();
        else if (!storedEarly) {
            if (!written.seek(0))
                throw EStreamError(Format(QStringLiteral("Nie można odczytać pliku tymczasowego: %s"), written.errorString()));
            FStore->SaveFile(AFile, FAccess.UserName, &written);
        }
        if (pending) {
            db.Commit();
            pending = false;
        }
        // The early store worked on the copy, so the id to return is in stored.
        if (storedEarly)
            AFile = stored;
        return AFile.Id;
    };
    const auto show = [this](bool AOutdated) {
        ShowIssues();
        if (AOutdated)
            SwitchToChecks();
    };
    // Hands the steps to the panel as callbacks. An outdated form does not undo the file: it adds
    // a warning, opens the checks tab and changes the closing message.
    return FPanel->StoreBuilt(
        {store, [this] { return FormCheck(); }, [this](const QString& AText) { KrJpkAddWarning(FIssues, AText); }, show,
         [&](const QString& AText) { return Format(QStringLiteral("%s Plik zgodny ze schematem XSD, ale wzór jest nieaktualny - %s"), {ASuccess, AText}); },
         [&] { return ASuccess + QLatin1Char(' ') + StoredText(FCurrent); }});
}

// Writes the file on this thread while a second one checks it, and returns the check's message,
// empty when the file passed. AWhileChecking runs here after the last byte is written, so its
// database work stays on the window's thread.
QString TKrJpkFileForm::WriteAndCheck(TKrJpkFile& AFile, QFileDevice& AWritten, TKrJpkChunkSpool* AChunks,
                                      const std::function<void()>& AWhileChecking)
{
    PrepareCheck();
    TKrJpkWrittenFile soFar;
    // WriteXml and StoreWrittenChunks find the growing file and the spool through these members;
    // both point to objects of this call, so the guard clears them on every way out.
    FWrittenFile = &soFar;
    FChunkSpool = AChunks;
    const auto forget = qScopeGuard([this] {
        FWrittenFile = nullptr;
        FChunkSpool = nullptr;
    });
    // Taken before the thread starts: the check gets only the name and never touches the device
    // that this thread writes to.
    const QString fileName = AWritten.fileName();
    QString message;
    std::exception_ptr checkFailed;
    // Read below while the check is still running, so it has to be atomic. message and checkFailed
    // are read only after the join and need no lock.
    std::atomic<bool> refused = false;
    std::thread check([&] {
        try {
            message = CheckWrittenFile(fileName, soFar);
            refused = !message.isEmpty();
        } catch (...) {
            checkFailed = std::current_exception();
            refused = true;
        }
    });
    {
        // A failed write ends the file short: the check finishes on it and its answer is not used.
        const auto finish = qScopeGuard([&] {
            // Close comes before join, because the check must learn that the file has ended before
            // it can finish. The join is needed on every path: destroying a running std::thread
            // ends the program.
            soFar.Close();
            check.join();
        });
        TKrJpkTeeWriter tee(AWritten, soFar, AChunks);
        WriteXml(AFile, FClock(), tee);
        if (!AWritten.flush())
            throw EStreamError(Format(QStringLiteral("Nie można zapisać pliku tymczasowego: %s"), AWritten.errorString()));
        // Closed here already, not just by the guard, so the check can read to the end while
        // AWhileChecking stores the file.
        soFar.Close();
        // Saves the work of storing when the check has already refused the file. A refusal that
        // comes later is undone by the rollback in BuildAndSave.
        if (!refused && AWhileChecking)
            AWhileChecking();
    }
    // Reached only when the writing succeeded; an exception from the writer leaves the block above
    // first and takes precedence.
    if (checkFailed)
        std::rethrow_exception(checkFailed);
    return message;
}

void TKrJpkFileForm::BuildXml(TKrJpkFile&, TDateTime) {}

// Stores the chunks that are already deflated, without waiting for the others. It must run on the
// database's thread. Called now and then during the writing, it keeps finished chunks from piling
// up in memory; without a spool it does nothing.
void TKrJpkFileForm::StoreWrittenChunks()
{
    if (FChunkSpool)
        FChunkSpool->Pump();
}

// Builds the whole text in memory and writes it in one call. A short write counts as a failure
// too, since a cut file must not reach the check.
void TKrJpkFileForm::WriteXml(TKrJpkFile& AFile, TDateTime ACreatedAt, QIODevice& AOut)
{
    BuildXml(AFile, ACreatedAt);
    const QByteArray bytes = AFile.Xml.toUtf8();
    if (AOut.write(bytes) != bytes.size())
        throw EStreamError(Format(QStringLiteral("Nie można zapisać pliku tymczasowego: %s"), AOut.errorString()));
}

QString TKrJpkFileForm::CheckXmlFile(QIODevice& AFile) const { return CheckXml(QString::fromUtf8(AFile.readAll())); }

// Runs on the check's thread, so the reader is created here with a file handle of its own.
QString TKrJpkFileForm::CheckWrittenFile(const QString& AFileName, TKrJpkWrittenFile& AWritten) const
{
    TKrJpkGrowingFileReader in(AFileName, AWritten);
    return CheckXmlFile(in);
}

QString TKrJpkFileForm::CurrentXml() const { return FStore->FileXml(FCurrent); }

// Creates the year's file or builds the open one again. Once a file has gone to the production
// gateway, only a correction is possible.
bool TKrJpkFileForm::CreateFile()
{
    if (!CanEdit() || !FAccess.CanAdd())
        return false;
    if (HasProductionSubmission()) {
        SetStatus(QStringLiteral("Plik za ten rok został wysłany - utwórz korektę."), true);
        return false;
    }
    TKrJpkFile f;
    bool found = false;
    // Searched from the end, so the last open file is taken. It keeps its id, and a rejected one
    // goes back to created.
    for (auto it = FFileList.rbegin(); it != FFileList.rend() && !found; ++it)
        if (KrJpkStateEditable(it->State)) {
            f = *it;
            f.State = kjsCreated;
            found = true;
        }
    if (!found)
        f = NewFile();
    return BuildAndSave(f, QStringLiteral("Utworzono plik ") + FStructure + QLatin1Char('.'));
}

// Adds a correction of the current file, which must have been submitted. A trial upload cannot be
// corrected, and the year may hold only one file that is still before sending.
bool TKrJpkFileForm::CreateCorrection()
{
    if (!CanEdit() || !FAccess.CanAdd() || FCurrent.Id == 0 || !FCurrent.IsSubmitted())
        return false;
    if (FCurrent.Gateway == kgwTest) {
        SetStatus(QStringLiteral("Plik wysłano na bramkę testową - nie trafił do MF; usuń go i wyślij plik na bramkę produkcyjną."), true);
        return false;
    }
    if (HasOpenFile()) {
        SetStatus(QStringLiteral("Rok ma plik przed wysyłką - wyślij go albo usuń przed nową korektą."), true);
        return false;
    }
    TKrJpkFile f = NewFile();
    f.Purpose = kjpCorrection;
    f.CorrectedId = FCurrent.Id;
    return BuildAndSave(f, QStringLiteral("Utworzono korektę pliku ") + FStructure + QLatin1Char('.'));
}

bool TKrJpkFileForm::SaveFile()
{
    if (FCurrent.Id == 0 || (FCurrent.Xml.isEmpty() && FCurrent.XmlLength == 0))
        return false;
    const QString done = QStringLiteral("Zapisano plik ") + FCurrent.FileName + QLatin1Char('.');
    if (!FCurrent.Xml.isEmpty())
        return FPanel->SaveText(FCurrent.FileName, FCurrent.Xml, done);
    // A long file goes from the store to the disk in pieces, never whole in memory.
    const qint32 id = FCurrent.Id;
    FStreamedSave = [this, id](QIODevice& AOut) { FStore->CopyFileXml(id, AOut); };
    // Cleared on every way out; otherwise the next text saved through FileSaver, such as a
    // receipt, would be replaced by this file.
    const auto reset = qScopeGuard([this] { FStreamedSave = nullptr; });
    return FPanel->SaveText(FCurrent.FileName, QString(), done);
}

bool TKrJpkFileForm::Send()
{
    if (!CanEdit() || !Submission() || FCurrent.Id == 0 || FCurrent.State != kjsCreated || (FCurrent.Xml.isEmpty() && FCurrent.XmlLength == 0))
        return false;
    TKrJpkFile file = FCurrent;
    // The record may hold only the length of a long file, so the full text is fetched before the
    // check and the request.
    file.Xml = CurrentXml();
    // The steps hold file by reference, so they are valid only until this method returns. The text
    // is checked against the schema once more before it goes out.
    TOfficialSend send{file.Id, {}, QStringLiteral("Wysyłanie pliku ") + file.FileName + QStringLiteral(" do bramki JPK..."),
                       [this, &file] { return FPanel->SchemaRefusal(CheckXml(file.Xml), FormCheck()); },
                       [this, &file](const TKrSubmissionResult& AResult, const QString& AReference) {
                           FStore->SetFileSent(file.Id, AReference, FClock(), FAccess.UserName, AResult.Gateway, AResult.Method);
                       }};
    InitKrSubmissionRequest(send.Request, FCompany.Id, FStructure, Format(QStringLiteral("%s - rok %s"), {file.Caption(), FYear.DisplayName()}),
                            file.FileName, file.Xml, file.Purpose == kjpCorrection);
    return FPanel->Send(send);
}

bool TKrJpkFileForm::CheckStatus()
{
    if (!CanEdit() || !Submission() || FCurrent.Id == 0 || FCurrent.State != kjsSent)
        return false;
    // A copy, so the query keeps its id, reference and gateway even if the list is loaded again
    // and FCurrent changes meanwhile.
    const TKrJpkFile file = FCurrent;
    const QString step = QStringLiteral("Sprawdzanie stanu pliku ") + file.FileName + QStringLiteral(" w bramce JPK...");
    const QString cancelled = QStringLiteral("Przerwano sprawdzanie stanu pliku ") + file.FileName + QStringLiteral(" - stan nie zmienił się.");
    return FPanel->CheckStatus({file.Id, FStructure, file.Reference, file.Gateway, step, cancelled, true,
                                OfficialStatusApply(file.State, kjsAccepted, kjsRejected,
                                                    [this, id = file.Id](const TKrSubmissionResult& AStatus, TKrJpkState& AState, QString& AText) {
                                                        return FStore->ApplyFileStatus(id, AStatus, FAccess.UserName, AState, AText);
                                                    })});
}

// Accepts a receipt read from disk for a sent file. It needs the right to send, and a good receipt
// sets the file to accepted and stores its text.
bool TKrJpkFileForm::LoadUpo()
{
    if (!CanEdit() || FCurrent.Id == 0 || FCurrent.State != kjsSent || !FPanel->RequireSendRight())
        return false;
    const TKrJpkFile file = FCurrent;
    // Only a receipt of this very upload: another file's UPO, or a text that merely names the element, is refused.
    const auto refusal = [&](const QString& AUpo) {
        // The size is tested first, so an oversized text is refused without being examined for the
        // reference.
        return AUpo.size() > KrJpkUpoMaxBytes || !IsJpkUpoOf(AUpo, file.Reference) ? KrJpkNotUpoMessage() : QString();
    };
    return FPanel->LoadUpo(file.Id, refusal, [&](const QString& AUpo) {
        FStore->SetFileStatus(file.Id, kjsAccepted, QStringLiteral("UPO wczytane z pliku"), AUpo, FAccess.UserName, 0);
    });
}

bool TKrJpkFileForm::ViewUpo()
{
    return FCurrent.Id != 0 &&
           FPanel->ViewUpo(Format(QStringLiteral("UPO - %s - rok %s"), {FCurrent.Caption(), FYear.DisplayName()}), FCurrent.Upo);
}

bool TKrJpkFileForm::SaveUpo()
{
    return FCurrent.Id != 0 && FPanel->SaveUpo(QStringLiteral("UPO_") + FCurrent.FileName, FCurrent.Upo,
                                               QStringLiteral("Zapisano UPO pliku ") + FCurrent.FileName + QLatin1Char('.'));
}

bool TKrJpkFileForm::DeleteFile()
{
    if (!CanEdit() || !FAccess.CanDelete() || FCurrent.Id == 0 ||
        !(KrJpkStateEditable(FCurrent.State) || FCurrent.IsTestSubmission()))
        return false;
    // Taken before the deletion, because LoadFiles makes another file the current one and the
    // closing message still names the deleted one.
    const QString caption = FCurrent.Caption();
    if (!FConfirm(Format(QStringLiteral("Usunąć %s (stan: %s%s)?"),
                         {caption, KrJpkStateText(FCurrent.State),
                          FCurrent.IsTestSubmission() ? QStringLiteral(", bramka testowa") : QString()})))
        return false;
    // When the store refuses, the list and the selection stay as they were.
    if (!FPanel->StoreStep([&] { FStore->DeleteFile(FCurrent.Id); }))
        return false;
    LoadFiles(0);
    SetStatus(QStringLiteral("Usunięto: ") + caption + QLatin1Char('.'));
    return true;
}
