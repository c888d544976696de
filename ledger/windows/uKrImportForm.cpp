/*
 * Shows a dialog that analyses a chosen chart-of-accounts file for one fiscal year, previews the
 * result and, after confirmation, runs the import. Choosing a file replaces FAnalysis; importing
 * passes that same analysis to the importer and keeps the outcome in FReport. FImported tells
 * which of the two supplies the messages and blocks a second import of one analysis. RefreshView
 * redraws both grids, the summary and the import button from these fields, so it has to run after
 * they change.
 */
#include "ledger/windows/uKrImportForm.h"

#include "db/uCompanyRepository.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFileFolder.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Column indexes of the preview grid. They have to follow the order of the column-adding calls in
// the constructor, because RefreshView writes its cells by these numbers; a column inserted in one
// place only would shift all values after it.
enum { kicId, kicLine, kicNumber, kicName, kicKind, kicKindSource, kicDebit, kicCredit, kicS12_1, kicS12_2, kicS12_3, kicState, kicMessage };

const QString KrImportTitle = QStringLiteral("Import planu kont i bilansu otwarcia");

// Runs while the base class is being constructed, so a null repository or a missing year raises
// here, before any control or the importer exists. A company that cannot be found is tolerated:
// the subtitle then names the year alone.
QString KrImportSubtitle(TKrRepository* ARepository, qint32 AYearId)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Import planu kont wymaga repozytorium ksiąg."));
    TKrYear year;
    if (!ARepository->FindYear(AYearId, year))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    TCompany company;
    if (ARepository->Companies().FindById(year.CompanyId, company))
        return Format(QStringLiteral("%s (NIP %s) - rok obrotowy %s"), company.ShortName, company.NipText(), year.DisplayName());
    return QStringLiteral("Rok obrotowy ") + year.DisplayName();
}

} // namespace

TfrmKrImport::TfrmKrImport(QWidget* AOwner, TKrRepository* ARepository, qint32 AYearId, bool ACanEdit, const QString& AUserName,
                           const TKrDocumentWriter& AWriter)
    : TAppCodeForm(AOwner, KrImportTitle, KrImportSubtitle(ARepository, AYearId)), FRepository(ARepository)
{
    FImporter = std::make_unique<TKrImporter>(ARepository, AYearId);
    FImporter->SetDocumentWriter(AWriter);
    // The form works on its own copy of the year taken here; the closed state tested below is the
    // one read when the importer was created.
    FYear = FImporter->Year();
    FUserName = AUserName;
    // Turns off importing only. Choosing and analysing a file stays available without the right to
    // edit and for a closed year.
    FCanEdit = ACanEdit && !FYear.IsClosed();
    FFileNameFunc = [this] {
        const QString name = QFileDialog::getOpenFileName(this, KrImportTitle, AppLastFolder(), FileFilter());
        RememberAppFolder(name);
        return name;
    };
    FConfirm = [](const QString& AText) { return ::Confirm(AText, KrImportTitle, true, QStringLiteral("Importuj")); };

    resize(1100, 600);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FFileButton = AddButton(top, QStringLiteral("Wybierz plik..."), TAppIcon::aiFolder, [this] { ChooseFile(); });
    FSummary = AddSummaryLabel(top);
    FSummary->setWordWrap(true);
    // Made before the grids, so Tab walks the top row first.
    FSearch = new TAppGridSearch(this, top, {}, 200);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    // Gives the spare height to the tabs, so that the top row keeps its size when the window
    // grows.
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* preview = AddGroup(FTabs, QStringLiteral("Podgląd"));
    // Has to stay the second group added to the tabs: ShowMessages and MessagesTabCaption address
    // this tab by index 1.
    FMessagesTab = AddGroup(FTabs, QStringLiteral("Uwagi"));
    FRowsView = AddGrid(preview, 250);
    FRowsView->Table()->setToolTip(
        QStringLiteral("Konta z pliku i konta nadrzędne utworzone przez import (wiersz pliku CSV albo pozycja ZOiS JPK)"));
    SetupReadOnlyGrid(FRowsView);
    AddGridColumn(FRowsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FRowsView, QStringLiteral("Wiersz / poz."), TGridValueType::Integer, 80);
    AddGridColumn(FRowsView, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridColumn(FRowsView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FRowsView, QStringLiteral("Rodzaj"), TGridValueType::String, 150);
    AddGridColumn(FRowsView, QStringLiteral("Rodzaj ustalony"), TGridValueType::String, 120);
    AddGridAmountColumn(FRowsView, QStringLiteral("BO Wn"), 100);
    AddGridAmountColumn(FRowsView, QStringLiteral("BO Ma"), 100);
    AddGridColumn(FRowsView, QStringLiteral("S_12_1"), TGridValueType::String, 95);
    AddGridColumn(FRowsView, QStringLiteral("S_12_2"), TGridValueType::String, 70);
    AddGridColumn(FRowsView, QStringLiteral("S_12_3"), TGridValueType::String, 70);
    AddGridColumn(FRowsView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridColumn(FRowsView, QStringLiteral("Opis"), TGridValueType::String, 260);
    FMessagesView = AddGrid(FMessagesTab, 250);
    FMessagesView->Table()->setToolTip(QStringLiteral("Błędy, uwagi i informacje analizy pliku i importu"));
    SetupReadOnlyGrid(FMessagesView);
    SetupNotesGrid(FMessagesView, 90);
    // The search covers the preview rows alone; the messages grid is not attached to it.
    FSearch->AddView(FRowsView);
    StatusLabel()->setWordWrap(true);

    FImportButton = AddFooterButton(QStringLiteral("Importuj"), TAppIcon::aiDownload, [this] { Import(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // With no file analysed yet this shows empty grids and the text that no file is chosen.
    RefreshView();
    // The missing right is tested before the closed year, so a user without it sees that reason
    // even when the year is closed too.
    if (!ACanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - import wymaga prawa „Księgi rachunkowe - plan kont, schematy, ustawienia ksiąg”."));
    else if (FYear.IsClosed())
        SetStatus(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - tylko podgląd pliku."), FYear.DisplayName()));
    else
        SetStatus(QStringLiteral("Wybierz plik CSV, JPK_KR albo JPK_KR_PD z planem kont i bilansem otwarcia."));
}

TfrmKrImport::~TfrmKrImport() = default;

void TfrmKrImport::Execute(TKrRepository* ARepository, qint32 AYearId, bool ACanEdit, const QString& AUserName,
                           const TKrDocumentWriter& AWriter)
{
    EnsureAppTheme();
    TfrmKrImport form(nullptr, ARepository, AYearId, ACanEdit, AUserName, AWriter);
    form.exec();
}

QString TfrmKrImport::FileFilter()
{
    return QStringLiteral("Plan kont i BO (*.csv *.txt *.xml);;Pliki CSV (*.csv *.txt);;JPK_KR i JPK_KR_PD (*.xml);;"
                          "Wszystkie pliki (*)");
}

QWidget* TfrmKrImport::InitialFocus() { return FFileButton; }

// Gives null when the group's content is not a QTabWidget, which is why both callers test the
// result.
QTabWidget* TfrmKrImport::TabWidget() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QString TfrmKrImport::MessagesTabCaption() const
{
    QTabWidget* tabs = TabWidget();
    return tabs ? tabs->tabText(1) : QString();
}

// Captions and texts are two lists built from the same messages, paired by position. The tab
// caption carries the count, so 3 messages give "Uwagi (3)" and none gives plain "Uwagi".
void TfrmKrImport::ShowMessages(const TKrImportMessages& AMessages)
{
    FillNotesGrid(FMessagesView, KrImportMessageKindCaptions(AMessages), KrImportMessageTexts(AMessages));
    if (QTabWidget* tabs = TabWidget())
        SetTabCaption(tabs, 1, AMessages.isEmpty() ? QStringLiteral("Uwagi")
                                                : Format(QStringLiteral("Uwagi (%d)"), static_cast<int>(AMessages.size())));
}

void TfrmKrImport::RefreshView()
{
    FRowsView->BeginUpdate();
    SetGridRowCount(FRowsView, static_cast<int>(FAnalysis.Rows.size()));
    for (int i = 0; i < FAnalysis.Rows.size(); ++i) {
        const TKrImportRow& r = FAnalysis.Rows[i];
        // A row number counted from 1 within this preview, not the account's id, which is kept in
        // AccountId.
        SetGridValue(FRowsView, i, kicId, i + 1);
        // A generated parent account has no line of its own in the file, so 0 is passed for it.
        SetGridValue(FRowsView, i, kicLine, r.Generated ? 0 : r.Line);
        // A row without a resolved number shows the number as the file gave it, so the user can
        // still find it.
        SetGridValue(FRowsView, i, kicNumber, r.Number.isEmpty() ? r.SourceNumber : r.Number);
        SetGridValue(FRowsView, i, kicName, r.Name);
        // Kind and its source hold default values in a row that failed, kakAsset and kiksFile;
        // leaving the cells blank keeps these from looking like a finding.
        SetGridValue(FRowsView, i, kicKind, r.IsValid() ? KrAccountKindCaption(r.Kind) : QString());
        SetGridValue(FRowsView, i, kicKindSource, r.IsValid() ? KrImportKindSourceCaption(r.KindSource) : QString());
        SetGridValue(FRowsView, i, kicDebit, QVariant::fromValue(r.OpeningDebit));
        SetGridValue(FRowsView, i, kicCredit, QVariant::fromValue(r.OpeningCredit));
        SetGridValue(FRowsView, i, kicS12_1, r.MarkerS12_1);
        SetGridValue(FRowsView, i, kicS12_2, r.MarkerS12_2);
        SetGridValue(FRowsView, i, kicS12_3, r.MarkerS12_3);
        SetGridValue(FRowsView, i, kicState, r.StateCaption());
        SetGridValue(FRowsView, i, kicMessage, r.Message);
    }
    FRowsView->EndUpdate();
    // After a successful import the report's messages take the place of those of the analysis.
    ShowMessages(FImported ? FReport.Messages : FAnalysis.Messages);
    const QString summary = FAnalysis.FileName.isEmpty()
                                ? QStringLiteral("Nie wybrano pliku.")
                                : QFileInfo(FAnalysis.FileName).fileName() + QStringLiteral(" - ") + FAnalysis.SummaryText();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    FImportButton->setEnabled(FCanEdit && !FImported && FAnalysis.CanImport());
}

bool TfrmKrImport::ChooseFile()
{
    const QString name = FFileNameFunc();
    // Cancelling leaves the previous analysis and its preview as they were.
    if (name.isEmpty())
        return false;
    return AnalyzeFile(name);
}

bool TfrmKrImport::AnalyzeFile(const QString& AFileName)
{
    FAnalysis = FImporter->AnalyzeFile(AFileName);
    // The old report and flag are cleared before RefreshView; otherwise the tab would show the
    // previous import's messages and the import button would stay disabled.
    FReport = TKrImportReport();
    FImported = false;
    RefreshView();
    // Counts error messages, not rows in error. The tests below go from the most serious case
    // down, so with 2 errors the status reports them even if other rows can still be imported.
    const int errors = FAnalysis.ErrorCount();
    if (!FAnalysis.Recognized())
        SetStatus(Format(QStringLiteral("Nie można zaimportować pliku %s - szczegóły na zakładce „Uwagi”."),
                         QFileInfo(AFileName).fileName()),
                  true);
    else if (errors >= 1)
        SetStatus(Format(QStringLiteral("Analiza pliku: błędy - %d (szczegóły na zakładce „Uwagi”). Wiersze z błędami zostaną "
                                        "pominięte."),
                         errors),
                  true);
    else if (!FCanEdit)
        SetStatus(QStringLiteral("Analiza pliku zakończona - tylko podgląd (import niedostępny)."));
    else if (FAnalysis.CanImport())
        SetStatus(QStringLiteral("Analiza pliku zakończona - sprawdź podgląd i uwagi, potem „Importuj”."));
    else
        SetStatus(QStringLiteral("Analiza pliku zakończona - brak nowych kont i bilansu otwarcia do zapisu."));
    // True means only that the format was recognised; the analysis may still hold errors.
    return FAnalysis.Recognized();
}

bool TfrmKrImport::Import()
{
    // Repeats the conditions that enable the button, so a direct call cannot bypass them.
    if (!FCanEdit || FImported || !FAnalysis.CanImport())
        return false;
    QString opening;
    // A file without opening amounts adds nothing to the question; one whose balance is blocked or
    // not writable makes it say that the balance will not be saved.
    if (FAnalysis.HasOpening()) {
        if (!FAnalysis.OpeningBlocked && FAnalysis.OpeningWritable)
            opening = Format(QStringLiteral(", bilans otwarcia: Wn = Ma = %s"), FormatImportAmount(FAnalysis.TotalDebit));
        else
            opening = QStringLiteral(", bilans otwarcia nie zostanie zapisany");
    }
    const QString question =
        Format(QStringLiteral("Zaimportować plik %s do planu kont roku %s?%sNowe konta: %d, konta istniejące (pominięte): %d, "
                              "wiersze z błędami (pominięte): %d%s."),
               QFileInfo(FAnalysis.FileName).fileName(), FYear.DisplayName(), QStringLiteral("\r\n"), FAnalysis.NewCount(),
               FAnalysis.ExistingCount(), FAnalysis.ErrorRowCount(), opening);
    if (!FConfirm(question))
        return false;
    TKrImportReport report;
    try {
        // The importer gets a copy of the analysis, and FReport and FImported are set only after
        // it returns. An EKrError therefore leaves the preview unchanged and the import can be
        // tried again; other exceptions pass on to the caller.
        report = FImporter->Import(FAnalysis, FUserName);
    } catch (const EKrError& e) {
        SetStatus(QStringLiteral("Import nie został wykonany (zmiany wycofane): ") + e.Message(), true);
        return false;
    }
    FReport = report;
    FImported = true;
    // Marks the preview rows by matching account numbers against the report. If 201 and 202 were
    // new and only 201 is in Added, 201 becomes kirAdded with its stored id and 202 stays kirNew.
    for (TKrImportRow& r : FAnalysis.Rows) {
        if (r.State != kirNew)
            continue;
        const int i = TKrAccountArrayHelper::IndexOfNumber(FReport.Added, r.Number);
        if (i >= 0) {
            r.State = kirAdded;
            r.AccountId = FReport.Added[i].Id;
        }
    }
    RefreshView();
    // Errors in the report only change how the status is shown; the method still returns true
    // because the import itself went through.
    SetStatus(FReport.SummaryText(), FReport.ErrorCount() > 0);
    return true;
}
