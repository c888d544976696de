/*
 * Shows one contractor's recorded changes and registry checks on two tabs, and lets an editor hold
 * the anonymisation of the company's history. Bind must come before the window is shown: it stores
 * the sources and reads the hold, while the rows are read only when their tab is first seen.
 * Showing the window and switching tabs both lead to the same loader, which uses a flag for each
 * tab to avoid reading twice. Database errors end in the status line and leave the window open.
 */
#include "contractors/windows/ufrmContractorHistory.h"

#include "contractors/windows/uContractorWindowsCommon.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Rows of year R expire on 1 January of R+7.
constexpr int KHistoryRetentionYears = 7;

// Splits the sources into VIES and all the others. Two VIES checks match, as do two checks from
// different non-VIES sources, but a VIES check never matches one of the rest.
bool ChfSameFamily(TContractorCheckSource A, TContractorCheckSource B)
{
    return (A == TContractorCheckSource::ccsVies) == (B == TContractorCheckSource::ccsVies);
}

// Lets a status text continue a sentence. The argument is a copy, so the original stays as it was,
// and an empty text is returned unchanged.
QString ChfLowerFirst(QString AText)
{
    if (!AText.isEmpty())
        AText[0] = AText[0].toLower();
    return AText;
}

} // namespace

// The tabs are added in a fixed order, changes as 0 and checks as 1, and LoadTab relies on these
// numbers.
TfrmContractorHistory::TfrmContractorHistory(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Historia"))
{
    resize(1100, 560);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    FTabs = qobject_cast<QTabWidget*>(tabs->Content());
    TLayoutGroup* changesTab = AddGroup(tabs, QStringLiteral("Zmiany"));
    FChangesTab = changesTab;
    FChangesView = AddGrid(changesTab, 340);
    SetupReadOnlyGrid(FChangesView);
    AddGridDateTimeColumn(FChangesView, QStringLiteral("Kiedy"), 120);
    AddGridColumn(FChangesView, QStringLiteral("Kto"), TGridValueType::String, 90);
    AddGridColumn(FChangesView, QStringLiteral("Skąd"), TGridValueType::String, 160);
    AddGridColumn(FChangesView, QStringLiteral("Operacja"), TGridValueType::String, 80);
    AddGridColumn(FChangesView, QStringLiteral("Pole"), TGridValueType::String, 200);
    AddGridColumn(FChangesView, QStringLiteral("Było"), TGridValueType::String, 220);
    AddGridColumn(FChangesView, QStringLiteral("Jest"), TGridValueType::String, 220);
    TLayoutGroup* checksTab = AddGroup(tabs, QStringLiteral("Sprawdzenia"));
    FChecksTab = checksTab;
    FChecksView = AddGrid(checksTab, 340);
    SetupReadOnlyGrid(FChecksView);
    AddGridDateTimeColumn(FChecksView, QStringLiteral("Sprawdzono"), 120);
    AddGridColumn(FChecksView, QStringLiteral("Źródło"), TGridValueType::String, 150);
    AddGridColumn(FChecksView, QStringLiteral("Wynik"), TGridValueType::String, 340);
    AddGridColumn(FChecksView, QStringLiteral("Identyfikator zapytania"), TGridValueType::String, 170);
    AddGridColumn(FChecksView, QStringLiteral("Dokument"), TGridValueType::String, 200);
    AddGridColumn(FChecksView, QStringLiteral("Użytkownik"), TGridValueType::String, 90);
    // Connected only after both tabs exist, because adding the first tab already makes Qt report a
    // current tab, when no source is bound yet.
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int AIndex) { LoadTab(AIndex); });

    TLayoutGroup* hold = AddPanel(Body(), TLayoutDirection::Horizontal);
    FSuspend = AddCheck(hold, QStringLiteral("Wstrzymaj anonimizację historii w tej firmie"));
    FSuspend->setToolTip(Format(QStringLiteral(
        "Dane historii z roku R są anonimizowane od 1 stycznia roku R+%d (przedawnienie zobowiązania podatkowego - "
        "art. 70 § 1 i art. 86 § 1 Ordynacji podatkowej). Wstrzymaj na czas kontroli albo postępowania, gdy bieg "
        "przedawnienia jest zawieszony (art. 70 § 6)."), KHistoryRetentionYears));
    FReason = AddText(hold, QStringLiteral("Powód:"), 256, 320);
    FSuspendButton = AddButton(hold, QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SaveSuspension(); });
    // Any switch of the box makes saving possible for an editor, while the reason can be typed
    // only when the hold is on.
    connect(FSuspend, &QCheckBox::toggled, this, [this](bool AChecked) {
        SetControlEnabled(FReason, AChecked && FCanEdit);
        SetControlEnabled(FSuspendButton, FCanEdit);
    });

    QPushButton* close = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    close->setDefault(true);
}

// Runs the window modally and returns once it is closed. Both histories are borrowed, so they must
// stay alive until then.
void TfrmContractorHistory::Execute(TContractorChangeHistory* AChanges, TContractorCheckHistory* AChecks,
                                    const TContractor& AContractor, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmContractorHistory form(nullptr);
    form.Bind(AChanges, AChecks, AContractor, ACanEdit);
    form.exec();
}

// Sets the window up for one contractor. Clearing both flags makes the tabs read again if the
// window is bound to another contractor.
void TfrmContractorHistory::Bind(TContractorChangeHistory* AChanges, TContractorCheckHistory* AChecks,
                                 const TContractor& AContractor, bool ACanEdit)
{
    FChanges = AChanges;
    FChecks = AChecks;
    FContractor = AContractor;
    FCanEdit = ACanEdit;
    FChangesLoaded = false;
    FChecksLoaded = false;
    // Without a check history its tab is hidden, not removed, so the tab numbers stay the same.
    FTabs->setTabVisible(FTabs->indexOf(FChecksTab), AChecks != nullptr);
    QString subtitle = AContractor.ShortName;
    if (!AContractor.TaxId.trimmed().isEmpty())
        subtitle = Format(QStringLiteral("%s (%s)"), AContractor.ShortName, AContractor.TaxIdText());
    SetTitle(QStringLiteral("Historia"), subtitle);
    LoadSuspension();
}

// The tab that is current from the start sends no change signal, so its rows are loaded here.
// Later shows cost nothing once the flag is set.
void TfrmContractorHistory::showEvent(QShowEvent* AEvent)
{
    TAppCodeForm::showEvent(AEvent);
    LoadTab(FTabs->currentIndex());
}

// Reads and fills a tab on its first visit. A tab already loaded or without a source is left
// alone, and so is the status text.
void TfrmContractorHistory::LoadTab(int AIndex)
{
    if (AIndex == 0 && !FChangesLoaded && FChanges) {
        try {
            // If the read raises, the flag stays false, so the next show or return to this tab
            // tries again.
            FChangeRows = FChanges->ForContractor(FContractor.Id);
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            return;
        }
        // Set between reading and filling: an error while filling the grid doesn't cause the rows
        // to be read again.
        FChangesLoaded = true;
        try {
            FillGridRows(FChangesView, static_cast<int>(FChangeRows.size()), [this](int i) {
                const TContractorChange& c = FChangeRows[i];
                SetGridDate(FChangesView, i, 0, c.ChangedAt);
                SetGridValue(FChangesView, i, 1, c.User);
                SetGridValue(FChangesView, i, 2, c.Source);
                SetGridValue(FChangesView, i, 3, ContractorChangeOperationText(c.Operation));
                SetGridValue(FChangesView, i, 4, c.Field);
                SetGridValue(FChangesView, i, 5, c.OldValue);
                SetGridValue(FChangesView, i, 6, c.NewValue);
            });
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            return;
        }
        SetStatus(FChangeRows.isEmpty()
                      ? QStringLiteral("Brak zapisanych zmian - historia zmian jest prowadzona od 30.10.2026.")
                      : Format(QStringLiteral("Zmian: %d."), static_cast<int>(FChangeRows.size())));
    } else if (AIndex == 1 && !FChecksLoaded && FChecks) {
        try {
            // The country is passed only for an EU VAT number; for other kinds of tax id it is
            // empty.
            FCheckRows = FChecks->ForContractor(FContractor.Id, FContractor.TaxId,
                                                FContractor.TaxIdType == TTaxIdType::tiEuVat ? FContractor.TaxIdCountry : QString());
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            return;
        }
        FChecksLoaded = true;
        try {
            FillGridRows(FChecksView, static_cast<int>(FCheckRows.size()), [this](int i) {
                const TContractorCheck& c = FCheckRows[i];
                SetGridDate(FChecksView, i, 0, c.CheckedAt);
                SetGridValue(FChecksView, i, 1, CheckSourceName(c.Source));
                // The whole list and the row's index are passed, since the text may depend on
                // older rows.
                SetGridValue(FChecksView, i, 2, CheckResultText(FCheckRows, i));
                SetGridValue(FChecksView, i, 3, c.RequestId);
                SetGridValue(FChecksView, i, 4, c.Document);
                SetGridValue(FChecksView, i, 5, c.User);
            });
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            return;
        }
        SetStatus(FCheckRows.isEmpty()
                      ? QStringLiteral("Kontrahenta jeszcze nie sprawdzano w rejestrach VAT.")
                      : Format(QStringLiteral("Sprawdzeń: %d. Identyfikator zapytania MF / numer konsultacji VIES jest dowodem sprawdzenia."),
                               static_cast<int>(FCheckRows.size())));
    }
}

// Returns the row's status and, if it differs from the nearest older comparable check, what it was
// before. An index outside the list gives an empty text. Example: row 0 finds an account off the
// list, row 1 is a VIES check, row 2 found the same account listed. Row 1 is skipped for having no
// account, and row 0 gets " - zmiana: było na wykazie".
QString TfrmContractorHistory::CheckResultText(const TContractorChecks& AChecks, int AIndex)
{
    if (AIndex < 0 || AIndex >= AChecks.size())
        return {};
    const TContractorCheck& row = AChecks[AIndex];
    QString text = row.StatusText();
    // Rows are newest first: the rows after this one are older.
    for (int i = AIndex + 1; i < AChecks.size(); ++i) {
        const TContractorCheck& older = AChecks[i];
        // An account check is compared only with checks of the same account, so a different
        // account's status never looks like a change.
        if (row.HasAccount()) {
            if (!older.HasAccount() || older.Account != row.Account)
                continue;
            if (older.AccountStatus != row.AccountStatus)
                text += QStringLiteral(" - zmiana: było ") +
                        (older.AccountStatus == TWhiteListStatus::wlListed ? QStringLiteral("na wykazie") : QStringLiteral("spoza wykazu"));
            // The search ends at the nearest match even when the status is equal; otherwise a
            // change from further back would be shown on this row too.
            break;
        }
        // A check without an account compares VAT statuses, so account checks and the other family
        // of sources are passed over.
        if (older.HasAccount() || !ChfSameFamily(row.Source, older.Source))
            continue;
        if (older.VatStatus != row.VatStatus)
            text += QStringLiteral(" - zmiana: było ") + ChfLowerFirst(older.StatusText());
        break;
    }
    return text;
}

// Brings the hold's controls in line with what is stored. With no change history, or when reading
// fails, the box and the reason are locked, so a state that couldn't be read can't be overwritten
// from here.
void TfrmContractorHistory::LoadSuspension()
{
    bool readable = FChanges != nullptr;
    bool held = false;
    QString reason, user;
    TDateTime date = 0;
    if (FChanges) {
        try {
            held = FChanges->IsSuspended(reason, user, date);
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
            readable = false;
        }
    }
    {
        // Setting the box from code must not look like a user's switch, whose handler would enable
        // the save button.
        const QSignalBlocker block(FSuspend);
        FSuspend->setChecked(held);
    }
    FReason->setText(reason);
    FReason->setToolTip(held && !user.isEmpty() ? Format(QStringLiteral("Wstrzymał: %s, %s"), user, DateTimeToText(date)) : QString());
    // The hold concerns the whole company: only a user who may edit contractors changes it.
    SetControlEnabled(FSuspend, readable && FCanEdit);
    SetControlEnabled(FReason, readable && FCanEdit && held);
    // Nothing has been changed yet, so saving waits for the box to be switched.
    SetControlEnabled(FSuspendButton, false);
}

// Stores the box and the reason together. On an error the controls keep the user's input, so the
// save can be repeated.
void TfrmContractorHistory::SaveSuspension()
{
    if (!FChanges || !FCanEdit)
        return;
    // Taken before the reload below sets the box again, so the closing message speaks of what was
    // asked for.
    const bool held = FSuspend->isChecked();
    try {
        FChanges->SetSuspension(held, FReason->text());
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return;
    }
    // Reading back shows the stored reason, with the user and time in its hint, and disables the
    // save button again.
    LoadSuspension();
    SetStatus(held ? QStringLiteral("Anonimizacja historii w tej firmie wstrzymana.")
                   : QStringLiteral("Anonimizacja historii w tej firmie wznowiona - dane po okresie przechowywania zostaną "
                                    "zanonimizowane przy następnym uruchomieniu programu."));
}
