/*
 * Downloads the VAT taxpayer list for a chosen day, checks a NIP and account against it and shows
 * the history of past checks. The day in FDate steers the file information, the download and the
 * check alike. Initialize supplies the service and the right to check, then fills the window.
 * Downloads run in the service and report through callbacks that first test a shared token,
 * because they can arrive after the form is gone. A completed check reloads the history from the
 * repository.
 */
#include "finance/transfers/uWhiteListForm.h"

#include "finance/transfers/uTransferUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

const QString kWhiteListTitle = QStringLiteral("Biała lista podatników VAT");
constexpr int kRefreshMs = 15000;
// The values are grid column indexes, from 0 for ccCheckedAt to 7 for ccReference. They must keep
// the order in which the constructor adds the columns, or LoadHistory writes values under the
// wrong headings.
enum TCheckColumn { ccCheckedAt, ccNip, ccAccount, ccOutcome, ccFileDate, ccMask, ccUser, ccReference };

QString IsoDay(TDateTime ADay)
{
    return ToQDate(ADay).toString(QStringLiteral("yyyy-MM-dd"));
}

// An empty or invalid date gives 0, which callers test with "> 0" before putting their own default
// in its place.
TDateTime DayOf(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

} // namespace

TfrmWhiteList::TfrmWhiteList(QWidget* AOwner) : TAppCodeForm(AOwner, kWhiteListTitle)
{
    EnsureAppTheme();
    setWindowTitle(kWhiteListTitle);
    // The form holds the owning pointer and the download callbacks only weak ones, so a callback
    // can find out that the form has been destroyed before it touches a member.
    FToken = std::make_shared<TWhiteListFormToken>();
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, QStringLiteral("Biała lista"), false, QStringLiteral("Pobierz")); };

    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* tabs = AddPanel(columns, TLayoutDirection::Tabbed);
    TLayoutGroup* file = tabs->AddGroup(QStringLiteral("Wykaz (plik płaski MF)"), TLayoutDirection::Vertical);
    FFileInfo = AddLabel(file, QString(), true);
    FFileInfo->setWordWrap(true);
    FFileInfo->setMinimumWidth(380);
    FProgress = new QProgressBar(this);
    FProgress->setRange(0, 100);
    FProgress->setMinimumWidth(380);
    AddItem(file, FProgress, QString());
    TLayoutGroup* fileButtons = AddPanel(file, TLayoutDirection::Horizontal);
    FDownload = AddButton(fileButtons, QStringLiteral("Pobierz wykaz"), TAppIcon::aiDownload, [this] { DownloadFile(true); });
    FCancelDownload = AddButton(fileButtons, QStringLiteral("Przerwij"), TAppIcon::aiCancel, [this] { CancelDownload(); });

    TLayoutGroup* check = tabs->AddGroup(QStringLiteral("Sprawdzenie kontrahenta"), TLayoutDirection::Vertical);
    FNip = AddText(check, QStringLiteral("NIP"), 20, 160);
    FNip->setToolTip(QStringLiteral("NIP kontrahenta - 10 cyfr (myślniki i prefiks PL są pomijane)"));
    FAccount = AddText(check, QStringLiteral("Numer rachunku"), 40, 260);
    FAccount->setToolTip(QStringLiteral("Numer rachunku NRB (26 cyfr) lub IBAN PL; puste - sprawdzenie podatnika bez rachunków"));
    FDate = AddDate(check, QStringLiteral("Dzień wykazu"));
    FDate->setFixedWidth(120);
    FDate->setToolTip(QStringLiteral("Dzień, na który sprawdzany jest wykaz (np. dzień zlecenia przelewu)"));
    FReference = AddText(check, QStringLiteral("Dokument"), 100, 260);
    FReference->setToolTip(QStringLiteral("Opcjonalnie: numer faktury lub przelewu - zapisywany przy wyniku sprawdzenia"));
    FCheck = AddButton(check, QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { CheckContractor(); });
    FCheck->setDefault(true);
    FCheckResult = AddLabel(check, QString(), true);
    FCheckResult->setWordWrap(true);
    FCheckResult->setMinimumWidth(380);
    // Opens on the contractor check, the second tab (index 1), rather than on the file tab that
    // was added first.
    if (auto* tabWidget = qobject_cast<QTabWidget*>(tabs->Content()))
        tabWidget->setCurrentIndex(1);

    TLayoutGroup* history = AddGroup(columns, QStringLiteral("Historia sprawdzeń"));
    TLayoutGroup* filter = AddPanel(history, TLayoutDirection::Flow);
    FHistoryNip = AddText(filter, QStringLiteral("NIP"), 20, 120);
    FFrom = AddDate(filter, QStringLiteral("Od"));
    FTo = AddDate(filter, QStringLiteral("Do"));
    FShow = AddButton(filter, QStringLiteral("Pokaż"), TAppIcon::aiSearch, [this] { LoadHistory(); });
    FView = AddGrid(history, 300);
    history->SetItemStretch(FView, 1);
    FGridSearch = new TAppGridSearch(this, filter, {FView}, 160);
    SetupReadOnlyGrid(FView);
    FView->SetEmptyText(QStringLiteral("Brak sprawdzeń w wybranym okresie."));
    AddGridDateTimeColumn(FView, QStringLiteral("Sprawdzono"), 110);
    AddGridColumn(FView, QStringLiteral("NIP"), TGridValueType::String, 85);
    AddGridColumn(FView, QStringLiteral("Rachunek"), TGridValueType::String, 210);
    AddGridColumn(FView, QStringLiteral("Wynik"), TGridValueType::String, 130);
    AddGridDateColumn(FView, QStringLiteral("Wykaz z dnia"), 85);
    AddGridColumn(FView, QStringLiteral("Rachunek wirtualny (maska)"), TGridValueType::String, 190);
    AddGridColumn(FView, QStringLiteral("Użytkownik"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 100);
    FView->SetColumnsFitted(true);
    Body()->SetItemStretch(columns, 1);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);

    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setInterval(kRefreshMs);
    // Every 15 seconds the file information is read again, so a list that has become available, or
    // a download found running for the day, shows up without user action. The tick is skipped
    // during this service's own download, whose callbacks update the window themselves.
    connect(FRefreshTimer, &QTimer::timeout, this, [this] {
        if (FService && !FService->Downloading()) {
            RefreshFileInfo();
            UpdateControls();
        }
    });
    FRefreshTimer->start();

    // No service is set yet, so Today() falls back to the system date here; Initialize sets the
    // three dates again from the service's day.
    const TDateTime today = Today();
    FDate->SetDate(ToQDate(today));
    FTo->SetDate(ToQDate(today));
    FFrom->SetDate(ToQDate(today - 30));
    FProgress->setValue(0);
    setMinimumSize(940, 540);
    resize(1100, 640);
    UpdateControls();
}

TfrmWhiteList::~TfrmWhiteList()
{
    // A callback that already holds a locked token sees Alive as false, and one that comes later
    // fails to lock it. Both steps come before the widgets are destroyed by the base classes.
    FToken->Alive = false;
    FToken.reset();
}

void TfrmWhiteList::Execute(TWhiteListService* AService, bool ACanCheck)
{
    EnsureAppTheme();
    TfrmWhiteList form(QApplication::activeWindow());
    form.Initialize(AService, ACanCheck);
    form.exec();
}

// Falls back to the history grid when the NIP field is disabled, which is the case without the
// right to check or during a download.
QWidget* TfrmWhiteList::InitialFocus() { return FNip->isEnabled() ? static_cast<QWidget*>(FNip) : static_cast<QWidget*>(FView); }

TDateTime TfrmWhiteList::Today() const { return FService ? FService->Today() : Date(); }

TDateTime TfrmWhiteList::CheckDay() const
{
    const TDateTime d = DayOf(FDate);
    return d > 0 ? d : Today();
}

// The order matters: Today() asks the service, so FService is set first, and RefreshFileInfo and
// LoadHistory read the date fields, so these are filled before them. A null service is accepted
// and leaves an empty window with its actions disabled.
void TfrmWhiteList::Initialize(TWhiteListService* AService, bool ACanCheck)
{
    FService = AService;
    FCanCheck = ACanCheck;
    const TDateTime today = Today();
    FDate->SetDate(ToQDate(today));
    FFrom->SetDate(ToQDate(today - 30));
    FTo->SetDate(ToQDate(today));
    SetTitle(kWhiteListTitle, FService ? QStringLiteral("Wykaz podatników VAT z pliku płaskiego MF - sprawdzanie NIP i rachunków bez limitu zapytań, "
                                                        "także rachunków wirtualnych.")
                                       : QString());
    RefreshFileInfo();
    LoadHistory();
    if (FService && !FCanCheck)
        ShowStatus(QStringLiteral("Brak uprawnień do sprawdzania kontrahentów - tylko podgląd historii."), false);
    UpdateControls();
}

void TfrmWhiteList::UpdateControls()
{
    const bool downloading = FService && FService->Downloading();
    // When this is true FService is not null, so the HasDownloader call below relies on the
    // short-circuit. The check fields, the date among them, are locked while a download runs,
    // which keeps the user from moving to another day before the result is shown. The history
    // stays usable.
    const bool may = FService && FCanCheck;
    SetControlEnabled(FDownload, may && FService->HasDownloader() && !downloading);
    SetControlEnabled(FCancelDownload, downloading);
    for (QWidget* w : std::initializer_list<QWidget*>{FNip, FAccount, FDate, FReference, FCheck})
        SetControlEnabled(w, may && !downloading);
    SetControlEnabled(FShow, FService != nullptr);
}

void TfrmWhiteList::ShowStatus(const QString& AText, bool AIsError)
{
    SetStatus(AText, AIsError);
    if (!AText.isEmpty() && !AIsError)
        SetTransferLabelKind(StatusLabel(), 1);
}

// The kind is stored as well as applied, because ApplyTheme has to put it on the label again after
// a theme change. Kinds 1 and 2 pass through; any other value becomes 0.
void TfrmWhiteList::ShowCheckResult(const QString& AText, int AKind)
{
    FCheckResultKind = AKind;
    FCheckResult->setText(AText);
    SetTransferLabelKind(FCheckResult, AKind == 1 ? 1 : AKind == 2 ? 2 : 0);
}

void TfrmWhiteList::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (FCheckResult)
        SetTransferLabelKind(FCheckResult, FCheckResultKind == 1 ? 1 : FCheckResultKind == 2 ? 2 : 0);
    if (FFileInfo)
        SetTransferLabelKind(FFileInfo, FFileInfoKind);
}

QString TfrmWhiteList::CheckResultText() const { return FCheckResult->text(); }
QString TfrmWhiteList::FileInfoText() const { return FFileInfo->text(); }

// Sets one of three states: file information for the day, no file for the day with the latest
// downloaded day if there is one, or no file but a download in progress, which alone gets kind 3.
// A running session is looked up only when the day's file is missing.
void TfrmWhiteList::RefreshFileInfo()
{
    FFileInfoKind = 0;
    if (!FService) {
        FFileInfo->clear();
        SetTransferLabelKind(FFileInfo, 0);
        return;
    }
    const TDateTime day = CheckDay();
    QString text;
    TWhiteListFileInfo info;
    if (FService->TryGetFileInfo(day, info)) {
        text = info.Describe() + u'\n' + QStringLiteral("Katalog danych: ") + FService->DataDir();
    } else {
        text = Format(QStringLiteral("Brak wykazu z dnia %s."), IsoDay(day));
        const TDateTime latest = FService->LatestDate();
        if (latest > 0)
            text += Format(QStringLiteral(" Ostatni pobrany wykaz: %s."), IsoDay(latest));
        TWhiteListDownloadSession running;
        if (FService->FindRunningDownload(day, running)) {
            text += u'\n' + QStringLiteral("Pobieranie w toku: ") + running.Describe() + u'.';
            FFileInfoKind = 3;
        }
        text += u'\n' + QStringLiteral("Katalog danych: ") + FService->DataDir();
    }
    FFileInfo->setText(text);
    SetTransferLabelKind(FFileInfo, FFileInfoKind);
}

// The result depends on the mode: in the background true means that the download was started, in
// the foreground that it succeeded. If the day's data is missing and another session is already
// fetching it, the user must agree to a second download; without a confirm function the answer
// counts as no. Agreement is passed on to the service as force.
bool TfrmWhiteList::DownloadFile(bool ABackground)
{
    if (!FService || !FCanCheck || !FService->HasDownloader() || FService->Downloading())
        return false;
    const TDateTime day = CheckDay();
    bool force = false;
    TWhiteListDownloadSession running;
    if (!FService->HasData(day) && FService->FindRunningDownload(day, running)) {
        const QString question = Format(QStringLiteral("Wykaz z dnia %s pobiera już %s."), IsoDay(day), running.Describe())
                                 + QStringLiteral("\n\nCzy rozpocząć kolejne pobieranie na tym stanowisku?");
        if (!FConfirm || !FConfirm(question)) {
            ShowStatus(QStringLiteral("Nie rozpoczęto pobierania - wykaz pobiera ") + running.Describe() + u'.', false);
            return false;
        }
        force = true;
    }
    FProgress->setValue(0);
    std::weak_ptr<TWhiteListFormToken> weak = FToken;
    auto progress = [this, weak](const TWhiteListProgress& AStep, bool& ACancel) {
        const std::shared_ptr<TWhiteListFormToken> token = weak.lock();
        // With the form gone, the step touches no widget and asks the service to stop the
        // download.
        if (!token || !token->Alive) {
            ACancel = true;
            return;
        }
        // QProgressBar ignores a value outside its range of 0 to 100, so a negative percent is
        // raised to 0 instead of leaving the old position on the bar.
        FProgress->setValue(std::max(0, AStep.Percent()));
        ShowStatus(AStep.Describe(), false);
    };
    if (ABackground) {
        FService->StartDownload(day, progress, [this, weak](const TWhiteListDownloadResult& AResult) {
            const std::shared_ptr<TWhiteListFormToken> token = weak.lock();
            if (token && token->Alive)
                DownloadFinished(AResult);
        }, force);
        UpdateControls();
        return true;
    }
    // The foreground variant waits in the progress window while the service's task downloads; the
    // completion arrives on this thread through the waiting loop.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    TWhiteListDownloadResult result;
    FService->StartDownload(day, [progress, cancel](const TWhiteListProgress& AStep, bool& ACancel) {
        progress(AStep, ACancel);
        if (*cancel)
            ACancel = true;
    }, [finished, &result](const TWhiteListDownloadResult& AResult) {
        // The result is written before the atomic flag is raised, so code that sees the flag as
        // true can read a complete result.
        result = AResult;
        *finished = true;
    }, force);
    UpdateControls();
    // The completion may already have run inside StartDownload; then there is nothing to wait for
    // and no progress window opens.
    if (!*finished)
        TAppBackgroundWork::Run(kWhiteListTitle, [finished, cancel](const TAppWorkProgress&) {
            while (!*finished) {
                // A cancel request does not end the loop. It raises the flag, the next progress
                // step passes it to the service, and the loop waits on until the completion
                // callback has reported.
                if (WorkCancelRequested())
                    *cancel = true;
                QThread::msleep(AppWorkWaitSliceMs);
            }
        }, QStringLiteral("Pobieranie wykazu..."), QString(), true);
    if (!FToken->Alive)
        return false;
    DownloadFinished(result);
    return result.Succeeded();
}

void TfrmWhiteList::DownloadFinished(const TWhiteListDownloadResult& AResult)
{
    FProgress->setValue(AResult.Succeeded() ? 100 : 0);
    // A cancelled download or a list that was already there is shown as an ordinary status, not as
    // an error, although the bar goes to 100 only on success.
    ShowStatus(AResult.Describe(), !AResult.Succeeded() && !AResult.Cancelled && !AResult.AlreadyAvailable);
    RefreshFileInfo();
    UpdateControls();
}

void TfrmWhiteList::CancelDownload()
{
    if (FService)
        FService->CancelDownload();
}

// Only fills the fields; the check itself needs a call to CheckContractor. A day of 0 or less
// becomes today.
void TfrmWhiteList::SetCheckData(const QString& ANip, const QString& AAccount, TDateTime ADay, const QString& AReference)
{
    FNip->setText(ANip);
    FAccount->setText(AAccount);
    FDate->SetDate(ToQDate(ADay > 0 ? ADay : Today()));
    FReference->setText(AReference);
}

// True means that the check was carried out, not that the contractor is on the list: a negative
// outcome also returns true, shown with kind 2. The two white list errors are shown in the window
// and give false, while other exceptions go on to the caller.
bool TfrmWhiteList::CheckContractor()
{
    if (!FService || !FCanCheck)
        return false;
    TWhiteListCheck check;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        check = FService->Check(FNip->text(), FAccount->text(), CheckDay(), FReference->text());
    } catch (const EWhiteListNoDataError& e) {
        QApplication::restoreOverrideCursor();
        ShowCheckResult(e.Message(), 2);
        ShowStatus(e.Message(), true);
        RefreshFileInfo();
        return false;
    } catch (const EWhiteListError& e) {
        QApplication::restoreOverrideCursor();
        ShowCheckResult(e.Message(), 2);
        ShowStatus(e.Message(), true);
        return false;
    } catch (...) {
        // Qt keeps override cursors on a stack, so each way out needs exactly one restore, or the
        // wait cursor stays on for the whole application.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    ShowCheckResult(check.Describe(), check.IsOnList() ? 1 : 2);
    ShowStatus(Format(QStringLiteral("Zapisano wynik sprawdzenia (%s)."), WhiteListResultText(check.Outcome)), false);
    RefreshFileInfo();
    // The history filter still applies, so with another NIP in the filter field the new check does
    // not appear in the grid.
    LoadHistory();
    return true;
}

// A day of 0 clears its field, and LoadHistory then uses its default for that end of the period.
void TfrmWhiteList::SetHistoryFilter(const QString& ANip, TDateTime AFrom, TDateTime ATo)
{
    FHistoryNip->setText(ANip);
    FFrom->SetDate(AFrom > 0 ? ToQDate(AFrom) : QDate());
    FTo->SetDate(ATo > 0 ? ToQDate(ATo) : QDate());
    LoadHistory();
}

// An empty start means 30 days before today and an empty end means today: if today is day 45000,
// the range is 44970 to 45000. The old rows are dropped first, so a missing service or a failed
// query leaves an empty grid instead of stale checks, and the failure goes to the status line.
void TfrmWhiteList::LoadHistory()
{
    FChecks.clear();
    if (FService) {
        const TDateTime from = DayOf(FFrom) > 0 ? DayOf(FFrom) : Today() - 30;
        const TDateTime to = DayOf(FTo) > 0 ? DayOf(FTo) : Today();
        try {
            FChecks = FService->Repository()->GetChecks(FHistoryNip->text().trimmed(), from, to);
        } catch (const std::exception& e) {
            FChecks.clear();
            ShowStatus(QStringLiteral("Nie można wczytać historii sprawdzeń: ") + TransferErrorText(e), true);
        }
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FChecks.size()));
    for (int i = 0; i < static_cast<int>(FChecks.size()); ++i) {
        const TWhiteListCheck& c = FChecks[i];
        // A missing time becomes an empty QVariant, which keeps the cell blank instead of showing
        // the date that stands for zero.
        SetGridValue(FView, i, ccCheckedAt, c.CheckedAt > 0 ? QVariant(ToQDateTime(c.CheckedAt)) : QVariant());
        SetGridValue(FView, i, ccNip, c.Nip);
        SetGridValue(FView, i, ccAccount, FormatNrb(c.AccountNumber));
        SetGridValue(FView, i, ccOutcome, WhiteListResultText(c.Outcome));
        SetGridDate(FView, i, ccFileDate, c.FileDate);
        SetGridValue(FView, i, ccMask, c.Mask);
        SetGridValue(FView, i, ccUser, c.CheckedBy);
        SetGridValue(FView, i, ccReference, c.Reference);
    }
    FView->EndUpdate();
}

// Closing asks for the download to be cancelled before the base class acts. A callback that still
// arrives after the form is destroyed is stopped by the token.
void TfrmWhiteList::closeEvent(QCloseEvent* AEvent)
{
    if (FService && FService->Downloading())
        FService->CancelDownload();
    TAppCodeForm::closeEvent(AEvent);
}

// Covers endings that set a dialog result without a close event, such as the footer button with
// mrCancel; the running download is cancelled here too.
void TfrmWhiteList::done(int AResult)
{
    if (FService && FService->Downloading())
        FService->CancelDownload();
    TAppCodeForm::done(AResult);
}
