/*
 * Keeps one company's contractor list on screen: it loads, filters, edits and deletes contractors,
 * and checks them in the Wykaz VAT, REGON and VIES registries. FAll holds what the repository
 * returned, FContractors the part that passes the filters, and grid row n shows FContractors[n],
 * so both lists are rebuilt through LoadContractors and ApplyFilter. A registry check works on
 * copied items, in a pool thread if so set, and returns to the window thread for FinishCheck to
 * save, share and reload. FBusy blocks editing meanwhile; the shared FGuard carries cancellation
 * and tells late calls whether the window still exists.
 */
#include "contractors/windows/ufrmContractors.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/register/uContractorShare.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/windows/ufrmContractorHistory.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QThreadPool>
#include <cmath>

namespace {

// Shared by the constructor and UpdateButtons, which puts this caption and CheckHint back once a
// running check has ended and the button no longer means "Przerwij".
const QString CheckCaption = QStringLiteral("Sprawdź w rejestrach");
const QString CheckHint = QStringLiteral(
    "Status VAT (Wykaz podatników VAT), REGON (GUS) i VIES zaznaczonych (Ctrl / Shift + klik) albo wszystkich wyświetlonych "
    "kontrahentów; w trakcie - „Przerwij”");
const QString CancelHint = QStringLiteral("Kończy sprawdzanie przed następnym zapytaniem i zapisuje wyniki otrzymane do tej pory");
const QString DialogTitle = QStringLiteral("Sprawdzenie w rejestrach");
const QString ReadOnlyMessage = QStringLiteral("Tylko podgląd - brak uprawnień do zmian kontrahentów.");

// Takes the text from Exception directly when the error is one, since its message is already a
// QString; other standard exceptions give bytes, read here as UTF-8.
QString ListErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Rounds a division up for non-negative A and positive B: 61 NIPs in batches of 30 give (61 + 29)
// / 30 = 3 questions, and 0 NIPs give 29 / 30 = 0.
int CeilDiv(int A, int B) { return (A + B - 1) / B; }

// Posts to the application object and not to the window, so a worker never has to touch a window
// that may be gone. The call runs later in the application's thread, the one that also destroys
// the window, so a guard test at its start holds until it ends.
void QueueToWindowThread(std::function<void()> ACall)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(ACall), Qt::QueuedConnection);
}

} // namespace

TfrmContractors::TfrmContractors(QWidget* AOwner) : TContractorCodeForm(AOwner, QStringLiteral("Kontrahenci"))
{
    setObjectName(QStringLiteral("frmContractors"));
    resize(1100, 620);
    // AddContractor and EditContractor both open the editor through this function and take an
    // empty one as "nothing saved".
    FContractorEditor = [this](TContractor& AContractor) { return DefaultEditor(AContractor); };
    // Created before any check can start. Worker and queued calls hold their own copies of the
    // pointer, so the flags outlive the window.
    FGuard = std::make_shared<TContractorsGuard>();

    TLayoutGroup* list = AddGroup(Body(), QStringLiteral("Kartoteka kontrahentów"));
    Body()->SetItemStretch(list, 1);
    // The tool row in two lines: the filters, then the commands.
    TLayoutGroup* toolRows = AddPanel(list, TLayoutDirection::Vertical);
    toolRows->setObjectName(QStringLiteral("grpTools"));
    TLayoutGroup* filters = AddPanel(toolRows, TLayoutDirection::Horizontal);
    TLayoutGroup* tools = AddPanel(toolRows, TLayoutDirection::Horizontal);
    edSearch = AddText(filters, QStringLiteral("Szukaj:"), 100, 240);
    edSearch->setToolTip(QStringLiteral("Fragment skrótu, nazwy, NIP / identyfikatora lub adresu"));
    edSearch->setClearButtonEnabled(true);
    chkInactive = AddCheck(filters, QStringLiteral("Pokaż nieaktywnych"));
    FOverdueCheck = AddCheck(filters, Format(QStringLiteral("Niesprawdzeni od ponad %d dni"), OverdueDays));
    FOverdueCheck->setToolTip(QStringLiteral("Aktywni kontrahenci z NIP-em / numerem VAT UE bez sprawdzenia statusu VAT albo "
                                             "sprawdzeni dawniej - potem „Sprawdź w rejestrach”"));
    FOverdueCheck->setMinimumWidth(220);
    FCheckButton = AddButton(tools, CheckCaption, TAppIcon::aiVerify, [this] { CheckButtonClick(); }, 170);
    FCheckButton->setToolTip(CheckHint);
    FHistoryButton = AddButton(tools, QStringLiteral("Historia"), TAppIcon::aiInfo, [this] { HistoryButtonClick(); }, 120);
    FHistoryButton->setToolTip(QStringLiteral("Zmiany danych zaznaczonego kontrahenta (kto, kiedy, co) i sprawdzenia statusu VAT i "
                                              "rachunków (dowody sprawdzenia)"));
    btnAdd = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddContractor(); });
    btnEdit = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditContractor(SelectedIndex()); });
    btnDelete = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteButtonClick(); });
    SetControlVisible(FCheckButton, false);
    SetControlVisible(FHistoryButton, false);

    tvContractors = AddGrid(list, 360);
    list->SetItemStretch(tvContractors, 1);
    SetupReadOnlyGrid(tvContractors);
    tvContractors->SetEmptyText(QStringLiteral("Brak kontrahentów - dodaj kontrahenta przyciskiem Dodaj."));
    // The order of these columns is the index used by SetGridValue and SetGridDate in ApplyFilter
    // (0 to 6) and by the stretch column below; a column inserted in the middle shifts them all.
    AddGridColumn(tvContractors, QStringLiteral("Skrót"), TGridValueType::String, 160);
    AddGridColumn(tvContractors, QStringLiteral("Nazwa"), TGridValueType::String, 260);
    AddGridColumn(tvContractors, QStringLiteral("NIP / identyfikator"), TGridValueType::String, 130);
    AddGridColumn(tvContractors, QStringLiteral("Adres"), TGridValueType::String, 240);
    AddGridColumn(tvContractors, QStringLiteral("Status VAT"), TGridValueType::String, 140);
    // The caption needs a little more than 100 px in our font.
    AddGridDateColumn(tvContractors, QStringLiteral("Sprawdzono VAT"), 110);
    AddGridColumn(tvContractors, QStringLiteral("Nadrzędny"), TGridValueType::String, 160);
    SetGridStretchColumn(tvContractors, 1); // Nazwa
    tvContractors->SetMultiSelect(true);
    // Focus also moves while code refills the grid or selects a row. FUpdating mutes those events,
    // because rows and FContractors may not match at that moment; SelectContractor updates the
    // buttons itself afterwards.
    tvContractors->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FUpdating)
            UpdateButtons();
    };
    BindGridActions(tvContractors, {[this] { EditContractor(SelectedIndex()); }, nullptr, nullptr});
    lblSummary = AddSummaryLabel(list);

    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Repository, check history and edit right are read when the viewer opens, so values set after
    // the constructor are the ones used.
    FHistoryViewer = [this](const TContractor& AContractor) {
        if (!FRepository)
            return;
        TfrmContractorHistory::Execute(&FRepository->ChangeHistory(), FHistory, AContractor, FCanEdit);
    };
    // Search and the overdue filter work in memory on FAll, while the inactive switch changes what
    // the repository is asked for and so needs a reload. The selected id is read before
    // ApplyFilter clears the list, which keeps the same contractor selected if it is still
    // displayed.
    connect(edSearch, &QLineEdit::textChanged, this, [this] { ApplyFilter(SelectedContractor().Id); });
    connect(FOverdueCheck, &QCheckBox::toggled, this, [this] { ApplyFilter(SelectedContractor().Id); });
    connect(chkInactive, &QCheckBox::toggled, this, [this] { LoadContractors(0); });
    SetTitle(QStringLiteral("Kontrahenci"), AppTitle());
    SetStatus(QString(), false);
    UpdateButtons();
    UpdateSummary();
    ApplyAppScale(this);
}

TfrmContractors::~TfrmContractors()
{
    // A check still running stops before its next question; its result is not saved.
    FGuard->Alive = false;
    FGuard.reset();
}

void TfrmContractors::Execute(TContractorRepository* ARepository, const TCompany& ACompany, bool ACanEdit,
                              const TContractorFormConfigure& AConfigureEditor)
{
    EnsureAppTheme();
    TfrmContractors form(nullptr);
    form.Initialize(ARepository, ACompany, ACanEdit, AConfigureEditor);
    form.exec();
}

// The repository and the edit right are stored before loading, because LoadContractors reads the
// first and the button update at its end reads both.
void TfrmContractors::Initialize(TContractorRepository* ARepository, const TCompany& ACompany, bool ACanEdit,
                                 const TContractorFormConfigure& AConfigureEditor)
{
    FRepository = ARepository;
    FCompany = ACompany;
    FCanEdit = ACanEdit;
    FConfigureEditor = AConfigureEditor;
    SetTitle(QStringLiteral("Kontrahenci"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    LoadContractors(0);
}

QWidget* TfrmContractors::InitialFocus() { return edSearch; }

void TfrmContractors::SetRegistry(TContractorRegistry* ARegistry)
{
    FRegistry = ARegistry;
    UpdateButtons();
}

void TfrmContractors::SetHistory(TContractorCheckHistory* AHistory)
{
    FHistory = AHistory;
    UpdateButtons();
}

// Rereads the repository and refilters. An ASelectId of 0 means "stay on the current contractor",
// so its id has to be taken before the lists are replaced. Without a repository the list becomes
// empty.
void TfrmContractors::LoadContractors(int ASelectId)
{
    if (ASelectId == 0)
        ASelectId = SelectedContractor().Id;
    FAll = FRepository ? FRepository->GetContractors(!chkInactive->isChecked()) : TContractorList();
    ApplyFilter(ASelectId);
}

// An empty search matches everybody. Otherwise the text is looked for in the short name, name,
// displayed tax id and address, and also, with hyphens removed, in the stored TaxId.
bool TfrmContractors::MatchesSearch(const TContractor& AContractor) const
{
    const QString s = edSearch->text().trimmed();
    if (s.isEmpty())
        return true;
    // Both sides are lower-cased by Polish rules, so letter case does not matter and the result
    // does not depend on the language set in the system.
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QString lower = polish.toLower(s);
    const auto has = [&](const QString& AText) { return polish.toLower(AText).contains(lower); };
    if (has(AContractor.ShortName) || has(AContractor.Name) || has(AContractor.TaxIdText()))
        return true;
    // Lets a NIP typed with separators find the stored number: "123-456-78-90" becomes
    // "1234567890". A search of hyphens alone becomes empty and is skipped, since every string
    // contains an empty one.
    QString digits = s;
    digits.remove(QLatin1Char('-'));
    if (!digits.isEmpty() && AContractor.TaxId.contains(digits))
        return true;
    return has(AContractor.Address.Text());
}

bool TfrmContractors::IsOverdue(const TContractor& AContractor, TDateTime AToday)
{
    return IsRegistryCheckDue(AContractor, AToday, OverdueDays);
}

// Rebuilds FContractors from FAll, fills the grid from it and selects ASelectId. If that id is 0
// or was filtered out, the first row is selected; with no rows the index is -1, and
// SelectContractor then just refreshes the buttons.
void TfrmContractors::ApplyFilter(int ASelectId)
{
    const bool overdue = FOverdueCheck->isChecked();
    // Taken once, so that all rows are judged against the same day even if midnight passes during
    // the loop.
    const TDateTime today = Date();
    FContractors.clear();
    for (const TContractor& c : FAll)
        if (MatchesSearch(c) && (!overdue || IsOverdue(c, today)))
            FContractors.append(c);
    int select = FContractors.isEmpty() ? -1 : 0;
    {
        // The previous value is restored, not simply false, so that a nested update does not
        // unmute an outer one; the catch does the same when filling fails.
        const bool was = FUpdating;
        FUpdating = true;
        try {
            FillGridRows(tvContractors, static_cast<int>(FContractors.size()), [this](int i) {
                const TContractor& c = FContractors[i];
                SetGridValue(tvContractors, i, 0, c.IsActive ? c.ShortName : c.ShortName + QStringLiteral(" (nieaktywny)"));
                SetGridValue(tvContractors, i, 1, c.Name);
                SetGridValue(tvContractors, i, 2, c.TaxIdText());
                SetGridValue(tvContractors, i, 3, c.Address.Text());
                SetGridValue(tvContractors, i, 4, c.VatStatusText());
                // The whole part of a TDateTime is the day and the fraction the time, so 45000.75
                // is shown as day 45000. Zero stands for no check date and is passed on as zero.
                SetGridDate(tvContractors, i, 5, c.VatStatusDate == 0 ? 0 : std::floor(c.VatStatusDate));
                SetGridValue(tvContractors, i, 6, c.HasParent() ? c.Parent.Name : QString());
            });
        } catch (...) {
            FUpdating = was;
            throw;
        }
        FUpdating = was;
    }
    for (int i = 0; i < FContractors.size(); ++i)
        if (ASelectId != 0 && FContractors[i].Id == ASelectId)
            select = i;
    SelectContractor(select);
    UpdateSummary();
}

// Turns the focused grid row into an index into FContractors, or -1 when nothing is focused or the
// row lies beyond the list, so callers may index the list after testing for >= 0.
int TfrmContractors::SelectedIndex() const
{
    const int index = FocusedRecordIndex(tvContractors);
    return index >= 0 && index < FContractors.size() ? index : -1;
}

// Returns a copy, so it stays valid after the list is reloaded. With no selection it is a default
// contractor, which is why callers look at Id before using it.
TContractor TfrmContractors::SelectedContractor() const
{
    const int index = SelectedIndex();
    return index >= 0 ? FContractors[index] : TContractor();
}

// Falls back to the focused row when no row is marked, so "selected" means at least the row the
// user is standing on. Indexes outside FContractors are dropped.
QList<int> TfrmContractors::SelectedIndexes() const
{
    QList<int> result;
    for (int index : SelectedRecordIndexes(tvContractors))
        if (index >= 0 && index < FContractors.size())
            result << index;
    if (result.isEmpty() && SelectedIndex() >= 0)
        result << SelectedIndex();
    return result;
}

void TfrmContractors::SelectContractor(int AIndex)
{
    if (AIndex >= 0 && AIndex < tvContractors->RecordCount()) {
        const bool was = FUpdating;
        FUpdating = true;
        // Clearing first leaves exactly one marked row; without it, rows marked before a refill
        // could count as selected for the next registry check.
        tvContractors->ClearSelection();
        tvContractors->FocusRecord(AIndex);
        tvContractors->SelectRecord(AIndex);
        FUpdating = was;
    }
    UpdateButtons();
}

// Builds the items from the filtered list, not from FAll, so "all" means all displayed. The result
// can be shorter than the list, or empty, when contractors have nothing to check.
TContractorCheckItems TfrmContractors::RegistryCheckItems(bool ASelectedOnly) const
{
    if (!ASelectedOnly)
        return BuildCheckItems(FContractors);
    TContractorList selected;
    for (int index : SelectedIndexes())
        selected << FContractors[index];
    return BuildCheckItems(selected);
}

// Estimates the number of questions for the confirmation. 45 items with 45 different NIPs give 2
// for Wykaz VAT (batches of 30), 3 for REGON (batches of 20) and 45 for VIES, which is asked about
// each item separately.
QString TfrmContractors::CheckPlanText(const TContractorCheckItems& AItems)
{
    const int items = static_cast<int>(AItems.size());
    const int nips = static_cast<int>(CheckItemNips(AItems, false).size());
    return Format(QStringLiteral("%d (NIP-ów: %d - zapytań do Wykazu VAT: %d, do REGON: %d, do VIES: %d)"), items, nips,
                  CeilDiv(nips, 30), CeilDiv(nips, 20), items);
}

// One button both starts and stops: during a check a click cancels it, otherwise it asks what to
// check and starts.
void TfrmContractors::CheckButtonClick()
{
    if (FBusy) {
        CancelCheck();
        return;
    }
    const TContractorCheckItems all = RegistryCheckItems(false);
    if (all.isEmpty()) {
        SetStatus(QStringLiteral("Brak aktywnych kontrahentów z NIP-em lub numerem VAT UE na liście."), true);
        return;
    }
    const TContractorCheckItems sel = RegistryCheckItems(true);
    // The user is asked to choose only when the selection is a real part of the list. If every
    // item is selected, or the selected rows have nothing to check, a single question about all
    // the displayed ones is enough.
    const bool choice = !sel.isEmpty() && sel.size() < all.size();
    QString explanation = QStringLiteral(
        "\r\n\r\nStatus VAT - Wykaz podatników VAT (limit MF: 100 zapytań dziennie), brakujące dane i REGON - GUS: NIP-y w paczkach, "
        "wiele w jednym zapytaniu. VIES (podatnik VAT UE - numery VAT UE i polskie NIP-y) - każdy numer osobnym zapytaniem, więc "
        "przy wielu kontrahentach sprawdzanie trwa kilka minut. Postęp widać na dole okna, a przycisk „Przerwij” kończy sprawdzanie "
        "i zapisuje wyniki otrzymane do tej pory.");
    if (!edSearch->text().trimmed().isEmpty() || FOverdueCheck->isChecked())
        explanation += QStringLiteral("\r\nLista jest zawężona (wyszukiwanie lub filtr) - „wszyscy” to tylko wyświetleni.");
    TAppDialogOptions options = AppDialogOptions(TAppDialogKind::dkConfirmation, QString(), DialogTitle);
    if (choice) {
        options.Message = Format(QStringLiteral("Zaznaczeni kontrahenci: %s.%sWszyscy wyświetleni: %s."), CheckPlanText(sel),
                                 QStringLiteral("\r\n"), CheckPlanText(all))
                          + explanation
                          + QStringLiteral("\r\n\r\nKilku kontrahentów zaznaczysz na liście Ctrl / Shift + klik, wszystkich - Ctrl+A.");
        options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
        options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = Format(QStringLiteral("Zaznaczeni (%d)"), static_cast<int>(sel.size()));
        options.Captions[static_cast<int>(TAppDialogButton::dbNo)] = Format(QStringLiteral("Wszyscy (%d)"), static_cast<int>(all.size()));
        // One row is normally marked just because it has focus, so fewer than two marked rows do
        // not count as a deliberate choice and the default is everybody. With two or more the
        // default is the selection.
        options.DefaultButton = SelectedRecordIndexes(tvContractors).size() < 2 ? TAppDialogButton::dbNo : TAppDialogButton::dbYes;
    } else {
        options.Message = Format(QStringLiteral("Sprawdzić w rejestrach kontrahentów: %s?"), CheckPlanText(all)) + explanation;
        options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbCancel};
        options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = QStringLiteral("Sprawdź");
        options.DefaultButton = TAppDialogButton::dbYes;
    }
    const int answer = ShowAppDialog(options);
    // In the dialog without a choice, Yes means everybody, and choice is then false; the No answer
    // comes from the dialog that offers both.
    if (answer == mrYes)
        CheckRegistries(choice);
    else if (answer == mrNo)
        CheckRegistries(false);
}

bool TfrmContractors::CanRunCheck() const { return FRegistry && FCanEdit && FRepository; }

// Returns false when the check could not start, and true once it was started or, without the
// background, finished. Registry errors do not change the result; they reach the user through the
// batch and FinishCheck.
bool TfrmContractors::CheckRegistries(bool ASelectedOnly)
{
    if (!CanRunCheck() || FBusy)
        return false;
    TContractorCheckItems items = RegistryCheckItems(ASelectedOnly);
    for (TContractorCheckItem& item : items) {
        QString message;
        try {
            // Asked for every item before the first registry question, so a failure here ends the
            // whole check with nothing sent and nothing saved.
            item.UsedFile = FRegistry->CheckFile(item.Contractor, item.FileStatusKnown, message);
        } catch (const std::exception& e) {
            SetStatus(ListErrorText(e), true);
            return false;
        }
    }
    // Service and requester are copied out here, so the worker does not read the window's fields.
    TOnlineRegistryService* service = FRegistry->Service();
    const QString requester = FRegistry->RequesterNip;
    std::shared_ptr<TContractorsGuard> guard = FGuard;
    // The same guard serves successive checks, so a cancellation from the last one must be
    // cleared. The FBusy test above ensures that no background check is still reading it.
    guard->Cancelled = false;
    FCloseAfterCheck = false;
    FCheckCount = static_cast<int>(items.size());
    // The window is reached only through queued calls that look at the guard first.
    const TContractorCheckProgress progress = [this, guard](const QString& AText, int ADone, int ATotal) {
        if (!guard->Alive || guard->Cancelled)
            return false;
        QueueToWindowThread([this, guard, AText, ADone, ATotal] {
            // The flags are tested again because the call may wait in the queue: by then the
            // window may be gone, the check cancelled or already finished, and an old progress
            // text would overwrite the newer status.
            if (guard->Alive && !guard->Cancelled && FBusy)
                ShowCheckProgress(AText, ADone, ATotal);
        });
        return true;
    };
    // Captures copies and no window, so it can run in either thread. Errors, including a missing
    // service, become batch.Error, because an exception must not leave a pool task.
    const auto run = [items, service, requester, progress] {
        TContractorRegistryBatch batch;
        try {
            if (!service)
                throw Exception(QStringLiteral("Usługa rejestrów jest niedostępna."));
            batch = RunRegistryBatch(items, *service, requester, true, true, progress);
        } catch (const std::exception& e) {
            batch = TContractorRegistryBatch();
            batch.Error = ListErrorText(e);
        }
        return batch;
    };
    if (FRunInBackground && !items.isEmpty()) {
        FBusy = true;
        UpdateButtons();
        SetStatus(Format(QStringLiteral("Sprawdzanie %d kontrahentów w rejestrach..."), FCheckCount), false);
        // These shared pointers travel with the worker and then with the queued finish, so what
        // they own stays alive until the check has ended, even if the window is destroyed earlier.
        std::vector<std::shared_ptr<void>> keep = FKeep;
        QThreadPool::globalInstance()->start([this, guard, items, run, keep] {
            const TContractorRegistryBatch batch = run();
            QueueToWindowThread([this, guard, items, batch, keep] {
                // Tests Alive but not Cancelled: a cancelled check still has answers received so
                // far, and they are to be saved.
                if (!guard->Alive)
                    return;
                // Cleared before FinishCheck, which refreshes the buttons and may close the
                // window; with FBusy still set both would act as if the check were running.
                FBusy = false;
                FinishCheck(items, batch);
            });
        });
    } else {
        FinishCheck(items, run());
    }
    return true;
}

void TfrmContractors::ShowCheckProgress(const QString& AText, int ADone, int ATotal)
{
    // ADone counts finished questions, so the one in progress is ADone + 1: with 4 of 10 done the
    // text says question 5 of 10.
    SetStatus(Format(QStringLiteral("Sprawdzanie %d kontrahentów w rejestrach: %s (razem zapytanie %d z %d). „Przerwij” kończy "
                                    "sprawdzanie i zapisuje wyniki otrzymane do tej pory."),
                     FCheckCount, AText, ADone + 1, ATotal),
              false);
}

// Merely raises the flag and returns; the question already sent runs to its end, and FBusy stays
// set until the queued finish arrives. A second call changes nothing.
void TfrmContractors::CancelCheck()
{
    if (!FBusy || FGuard->Cancelled)
        return;
    FGuard->Cancelled = true;
    SetStatus(QStringLiteral("Przerywanie sprawdzania - koniec po bieżącym zapytaniu, potem zapis wyników otrzymanych do tej pory..."),
              false);
    UpdateButtons();
}

// Saves the answers, shares them with other companies, logs, then reloads the list. It runs in the
// window thread also after a cancelled or failed check, with whatever the batch contains.
void TfrmContractors::FinishCheck(const TContractorCheckItems& AItems, const TContractorRegistryBatch& ABatch)
{
    const QString user = FRegistry ? FRegistry->UserName : QString();
    const TDateTime now = Now();
    try {
        const TContractorCheckResult result = ApplyRegistryBatch(AItems, ABatch, *FRepository, now, FHistory, user);
        const TContractorShareResult shared = ShareResults(*FRepository, result.Contractors, now, user, false);
        for (const QString& m : shared.Messages)
            LogWarning(QStringLiteral("Przeniesienie sprawdzenia kontrahenta do innej firmy: ") + m);
        const QString summary = CheckResultSummary(result);
        QString status = summary;
        const QString sharedText = ShareResultSummary(shared);
        if (!sharedText.isEmpty())
            status += QLatin1Char(' ') + sharedText;
        // The status line takes the first three messages and the log takes all of them. With 5
        // messages the status ends with "i 2 innych komunikatów".
        for (int i = 0; i < result.Messages.size(); ++i) {
            if (i < 3)
                status += QLatin1Char(' ') + result.Messages[i];
            LogInfo(QStringLiteral("Sprawdzenie kontrahentów w rejestrach: ") + result.Messages[i]);
        }
        if (result.Messages.size() > 3)
            status += Format(QStringLiteral(" (i %d innych komunikatów - dziennik programu)."), static_cast<int>(result.Messages.size()) - 3);
        LogInfo(QStringLiteral("Sprawdzenie kontrahentów w rejestrach: ") + summary);
        // The reload comes before the status, so that its failure is reported by the catch below
        // and not hidden behind a success text.
        LoadContractors(0);
        SetStatus(status, result.Failed > 0 || !ABatch.Error.isEmpty());
    } catch (const std::exception& e) {
        const QString message = ListErrorText(e);
        try {
            // Part of the results may have been saved before the error, so the list is reread here
            // too.
            LoadContractors(0);
        } catch (const std::exception&) {
            // The first error is the one to show; the list stays as it was.
        }
        SetStatus(message, true);
    }
    UpdateButtons();
    if (FCloseAfterCheck) {
        FCloseAfterCheck = false;
        // Lets close() through closeEvent and reject without asking again. The flag is lowered
        // after the call, so the form object has to survive its own closing.
        FCloseConfirmed = true;
        close();
        FCloseConfirmed = false;
    }
}

// True means the window may close now. During a check it returns false, and agreeing to stop sets
// FCloseAfterCheck, so FinishCheck closes the window after saving. If the check was already
// cancelled, no question is asked and the closing is just noted.
bool TfrmContractors::FormCloseQuery()
{
    if (!FBusy)
        return true;
    if (!FGuard->Cancelled) {
        TAppDialogOptions options = AppDialogOptions(
            TAppDialogKind::dkConfirmation,
            QStringLiteral("Trwa sprawdzanie kontrahentów w rejestrach.\r\n\r\nPrzerwać sprawdzanie? Wyniki otrzymane do tej pory zostaną "
                           "zapisane, a okno zamknie się po zapisie."),
            DialogTitle);
        options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbCancel};
        options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = QStringLiteral("Przerwij i zamknij");
        options.Captions[static_cast<int>(TAppDialogButton::dbCancel)] = QStringLiteral("Czekaj");
        options.DefaultButton = TAppDialogButton::dbYes;
        if (ShowAppDialog(options) != mrYes)
            return false;
        if (!FBusy)
            return true; // the check ended while the question was open
        CancelCheck();
    }
    FCloseAfterCheck = true;
    SetStatus(QStringLiteral("Przerywanie sprawdzania - okno zamknie się po zapisaniu wyników otrzymanych do tej pory."), false);
    return false;
}

void TfrmContractors::closeEvent(QCloseEvent* AEvent)
{
    if (!FCloseConfirmed && !FormCloseQuery()) {
        AEvent->ignore();
        return;
    }
    const bool was = FCloseConfirmed;
    // The closeEvent of a QDialog calls reject(), which would ask the same question a second time;
    // the raised flag lets it pass.
    FCloseConfirmed = true;
    TContractorCodeForm::closeEvent(AEvent);
    FCloseConfirmed = was;
}

// Escape and the dialog's cancel button come here without a close event, so a running check has to
// be asked about in this place too.
void TfrmContractors::reject()
{
    if (FCloseConfirmed || FormCloseQuery())
        TContractorCodeForm::reject();
}

// Derives the state of all buttons from the fields, so it is called after each change of
// selection, rights, registry or FBusy.
void TfrmContractors::UpdateButtons()
{
    const bool cancels = FBusy;
    // Text, hint and icon are replaced only when the meaning of the button changes, not on every
    // move of the focus.
    if (cancels != FCheckButtonCancels) {
        FCheckButtonCancels = cancels;
        FCheckButton->setText(cancels ? QStringLiteral("Przerwij") : CheckCaption);
        FCheckButton->setToolTip(cancels ? CancelHint : CheckHint);
        FCheckButton->setIcon(AppIcon(cancels ? TAppIcon::aiCancel : TAppIcon::aiVerify));
    }
    SetControlVisible(FCheckButton, FRegistry != nullptr);
    SetControlVisible(FHistoryButton, FRepository != nullptr);
    const bool rows = !FContractors.isEmpty();
    const bool selected = SelectedIndex() >= 0;
    // During a check the button stays enabled until the first cancel; otherwise it needs a
    // registry, the edit right, a repository and at least one displayed row.
    SetControlEnabled(FCheckButton, FBusy ? !FGuard->Cancelled : (CanRunCheck() && rows));
    SetControlEnabled(FHistoryButton, !FBusy && selected && SelectedContractor().Id > 0);
    SetControlEnabled(btnAdd, !FBusy && FCanEdit && FRepository);
    // Does not require FCanEdit: without the right the editor still opens for viewing, and
    // EditorSave refuses to save.
    SetControlEnabled(btnEdit, !FBusy && selected);
    SetControlEnabled(btnDelete, !FBusy && FCanEdit && selected);
    // Filtering may go on during a check, because the check holds its own copies of the
    // contractors and not indexes into the list.
    SetControlEnabled(edSearch, true);
}

// With 40 loaded, 12 matching "abc" and 5 overdue, the text gives 40 contractors, 12 displayed
// with the search as the reason, and 5 without a recent check. The overdue number is counted over
// FAll, so it does not change while the user types.
void TfrmContractors::UpdateSummary()
{
    QString text;
    if (FAll.isEmpty()) {
        text = chkInactive->isChecked() ? QStringLiteral("Firma nie ma kontrahentów - dodaj kontrahenta przyciskiem Dodaj.")
                                        : QStringLiteral("Brak aktywnych kontrahentów - dodaj kontrahenta przyciskiem Dodaj.");
    } else {
        text = Format(QStringLiteral("Kontrahentów: %d"), static_cast<int>(FAll.size()));
        if (FContractors.size() < FAll.size()) {
            text += Format(QStringLiteral(", wyświetlono: %d"), static_cast<int>(FContractors.size()));
            QStringList reasons;
            const QString search = edSearch->text().trimmed();
            if (!search.isEmpty())
                reasons << Format(QStringLiteral("szukaj: „%s”"), search);
            if (FOverdueCheck->isChecked())
                reasons << FOverdueCheck->text().toLower();
            if (!reasons.isEmpty())
                text += QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        const TDateTime today = Date();
        int due = 0;
        for (const TContractor& c : FAll)
            if (IsOverdue(c, today))
                ++due;
        if (due > 0)
            text += Format(QStringLiteral(", bez sprawdzenia VAT od ponad %d dni: %d"), OverdueDays, due);
        text += QLatin1Char('.');
    }
    lblSummary->setText(text);
    SetLabelColour(lblSummary, NormalTextColor());
}

QString TfrmContractors::SummaryText() const { return lblSummary->text(); }

void TfrmContractors::SetStatus(const QString& AText, bool AIsError)
{
    ShowStatus(AText, AIsError ? TStatusKind::skError : TStatusKind::skSuccess);
}

void TfrmContractors::AppearanceChanged()
{
    UpdateSummary();
}

bool TfrmContractors::AddContractor()
{
    if (!FCanEdit || !FRepository || FBusy)
        return false;
    TContractor c;
    InitContractor(c);
    if (!FContractorEditor || !FContractorEditor(c))
        return false;
    // Selects the new contractor by its id; if the current filter hides it, the first row is
    // selected instead.
    LoadContractors(c.Id);
    SetStatus(Format(QStringLiteral("Dodano kontrahenta %s."), c.ShortName), false);
    return true;
}

bool TfrmContractors::EditContractor(int AIndex)
{
    if (AIndex < 0 || AIndex >= FContractors.size() || FBusy || !FContractorEditor)
        return false;
    // A copy, because the reload below replaces FContractors and a reference into it would dangle;
    // it also keeps unsaved edits out of the list.
    TContractor c = FContractors[AIndex];
    const int id = c.Id;
    const bool saved = FContractorEditor(c);
    // Reloads after a cancelled edit as well. The original id is used if the editor leaves none in
    // the copy.
    LoadContractors(c.Id > 0 ? c.Id : id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano kontrahenta %s."), c.ShortName), false);
    return saved;
}

void TfrmContractors::DeleteButtonClick()
{
    const int index = SelectedIndex();
    if (index < 0 || FContractors[index].Id <= 0 || FBusy)
        return;
    if (Confirm(Format(QStringLiteral("Usunąć kontrahenta %s z kartoteki?"), FContractors[index].ShortName), QStringLiteral("Kontrahenci"),
                false, QStringLiteral("Usuń")))
        DeleteContractor(index);
}

bool TfrmContractors::DeleteContractor(int AIndex)
{
    if (!FCanEdit || !FRepository || AIndex < 0 || AIndex >= FContractors.size())
        return false;
    // Copied because the short name is still needed for the status after the list has been
    // rebuilt.
    const TContractor c = FContractors[AIndex];
    try {
        FRepository->Delete(c.Id, QString());
    } catch (const std::exception& e) {
        SetStatus(ListErrorText(e), true);
        return false;
    }
    tvContractors->ClearSelection();
    FAll = FRepository->GetContractors(!chkInactive->isChecked());
    // ApplyFilter is called directly to go to the first row; LoadContractors(0) would try to
    // return to the row focused before the deletion.
    ApplyFilter(0);
    SetStatus(Format(QStringLiteral("Usunięto kontrahenta %s."), c.ShortName), false);
    return true;
}

void TfrmContractors::HistoryButtonClick()
{
    const TContractor c = SelectedContractor();
    if (c.Id > 0 && FRepository && FHistoryViewer)
        FHistoryViewer(c);
}

// Offers active contractors that have no relation of their own, so a proposed parent is not itself
// subordinate to another. They are read from the repository, so the filters of the window do not
// narrow the choice.
TContractorParents TfrmContractors::ParentCandidates(int AExcludeId)
{
    TContractorParents result;
    if (!FRepository)
        return result;
    for (const TContractor& c : FRepository->GetContractors(true))
        if (c.Relation == TContractorRelation::crNone && c.Id != AExcludeId)
            result << ContractorToParent(c);
    return result;
}

// Unlike ParentCandidates, it also accepts contractors that already have a relation; the edited
// one is still left out, so it cannot be linked to itself.
TContractorParents TfrmContractors::LinkCandidates(int AExcludeId)
{
    TContractorParents result;
    if (!FRepository)
        return result;
    for (const TContractor& c : FRepository->GetContractors(true))
        if (c.Id != AExcludeId)
            result << ContractorToParent(c);
    return result;
}

void TfrmContractors::ConfigureEditor(TfrmContractor* AForm, int AExcludeId)
{
    AForm->SetParentCandidates(ParentCandidates(AExcludeId));
    AForm->SetLinkCandidates(LinkCandidates(AExcludeId));
    AForm->SetRepository(FRepository);
    AForm->SetCheckHistory(FHistory);
    AForm->OnSave() = [this](QObject*, TContractor& AContractor, QString& AMessage, bool& ASaved) {
        EditorSave(AContractor, AMessage, ASaved);
    };
    // Called last, so the caller of the window can add to or replace what was set above, including
    // the save handler.
    if (FConfigureEditor)
        FConfigureEditor(AForm);
}

bool TfrmContractors::DefaultEditor(TContractor& AContractor)
{
    // The id is taken before editing starts, so the contractor is excluded from its own candidates
    // whatever the editor does to the record.
    const int id = AContractor.Id;
    return TfrmContractor::Execute(AContractor, [this, id](TfrmContractor* AForm) { ConfigureEditor(AForm, id); });
}

// Reports the outcome through AMessage and ASaved and lets no standard exception out into the
// editor. ASaved turns true only after Save has returned.
void TfrmContractors::EditorSave(TContractor& AContractor, QString& AMessage, bool& ASaved)
{
    ASaved = false;
    if (!FCanEdit || !FRepository) {
        AMessage = ReadOnlyMessage;
        return;
    }
    try {
        FRepository->Save(AContractor, QString());
        ASaved = true;
        AMessage = QStringLiteral("Zapisano kontrahenta w bazie danych.");
    } catch (const std::exception& e) {
        AMessage = QStringLiteral("Nie udało się zapisać kontrahenta: ") + ListErrorText(e);
    }
}
