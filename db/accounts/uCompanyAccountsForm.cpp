/*
 * Shows a company's bank accounts in a grid and lets the user add, change or delete them, or just
 * view them. Initialize stores the repository, company and right to edit, then LoadAccounts fills
 * FAccounts and copies it row by row into the grid, so a grid row number is also an index into
 * FAccounts. Each successful change goes through the repository or the editor callback first, and
 * then the whole list is read again. UpdateButtons and the action methods check the same
 * conditions, so a method called directly is refused as well.
 */
#include "db/accounts/uCompanyAccountsForm.h"

#include "contractors/uWhiteList.h"
#include "db/accounts/uCompanyAccountForm.h"
#include "db/windows/uDbFormWork.h"
#include "finance/transfers/uTransferRepository.h"
#include "ui/uAppTheme.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TfrmCompanyAccounts::TfrmCompanyAccounts(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Rachunki firmy"))
{
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Rachunki bankowe firmy"));
    tvAccounts = AddGrid(group, 220);
    SetupPlainListGrid(tvAccounts);
    tvAccounts->SetEmptyText(QStringLiteral("Brak rachunków firmy - dodaj rachunek, z którego będą wykonywane przelewy."));
    AddGridColumn(tvAccounts, QStringLiteral("Opis"), TGridValueType::String, 180);
    AddGridColumn(tvAccounts, QStringLiteral("Numer rachunku"), TGridValueType::String, 260);
    AddGridColumn(tvAccounts, QStringLiteral("Waluta"), TGridValueType::String, 60);
    AddGridColumn(tvAccounts, QStringLiteral("Domyślny"), TGridValueType::String, 70);
    AddGridColumn(tvAccounts, QStringLiteral("Aktywny"), TGridValueType::String, 70);
    // Edit and Delete depend on the focused row, so they are worked out again whenever the focus
    // moves.
    tvAccounts->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // Two objects are watched because Qt sends key presses to the table view itself but mouse
    // events to its viewport.
    tvAccounts->Table()->installEventFilter(this);
    tvAccounts->Table()->viewport()->installEventFilter(this);
    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Horizontal);
    btnAdd = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAccount(); });
    btnEdit = AddButton(buttons, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditSelected(); }, 110);
    btnDelete = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    StatusLabel()->setWordWrap(true);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    // FRepository is read when the editor is opened, not here, so the callback can be set before
    // Initialize supplies the repository.
    FEditAccount = [this](TCompanyBankAccount& AAccount) { return TfrmCompanyAccount::Execute(FRepository, AAccount); };
    // The leading :: is needed because inside this class the plain name Confirm finds the member
    // accessor of the same name.
    FConfirm = [](const QString& AText) { return ::Confirm(AText, QStringLiteral("Rachunki firmy"), false, QStringLiteral("Usuń")); };
    resize(760, 440);
    setMinimumSize(640, 360);
    UpdateButtons();
}

TfrmCompanyAccounts::~TfrmCompanyAccounts() = default;

void TfrmCompanyAccounts::Execute(TTransferRepository* ARepository, int ACompanyId, const QString& ACompanyName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmCompanyAccounts form;
    form.Initialize(ARepository, ACompanyId, ACompanyName, ACanEdit);
    form.exec();
}

void TfrmCompanyAccounts::Initialize(TTransferRepository* ARepository, int ACompanyId, const QString& ACompanyName, bool ACanEdit)
{
    // These three fields come first because LoadAccounts reads the repository and company, and its
    // UpdateButtons call reads the right to edit.
    FRepository = ARepository;
    FCompanyId = ACompanyId;
    FCanEdit = ACanEdit;
    SubtitleLabel()->setText(ACompanyName);
    LoadAccounts(0);
    if (!ACanEdit)
        SetStatus(QStringLiteral("Brak uprawnień do zmian - tylko podgląd rachunków."), false);
}

void TfrmCompanyAccounts::LoadAccounts(int ASelectId)
{
    FAccounts.clear();
    if (FRepository) {
        try {
            FAccounts = FRepository->GetAccounts(FCompanyId, false);
        } catch (const Exception& e) {
            FAccounts.clear();
            SetStatus(QStringLiteral("Nie można wczytać rachunków: ") + e.Message(), true);
        }
    }
    // After a failed load the list is empty, so the row count becomes 0 and no old rows stay in
    // the grid.
    SetGridRowCount(tvAccounts, int(FAccounts.size()));
    for (int r = 0; r < int(FAccounts.size()); ++r) {
        const TCompanyBankAccount& a = FAccounts[size_t(r)];
        SetGridValue(tvAccounts, r, 0, a.Name);
        SetGridValue(tvAccounts, r, 1, FormatNrb(a.AccountNumber));
        SetGridValue(tvAccounts, r, 2, a.CurrencyCode);
        SetGridValue(tvAccounts, r, 3, a.IsDefault ? QStringLiteral("tak") : QString());
        SetGridValue(tvAccounts, r, 4, a.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
    }
    // An id of 0 means that no row is asked for, as on the first load and after a deletion.
    if (ASelectId != 0)
        SelectAccount(ASelectId);
    UpdateButtons();
}

// Finds the row by account id, since positions can change between loads. An id that is not listed
// returns false and leaves the focus where it was.
bool TfrmCompanyAccounts::SelectAccount(int AId)
{
    bool found = false;
    for (int r = 0; r < int(FAccounts.size()); ++r)
        if (FAccounts[size_t(r)].Id == AId) {
            tvAccounts->FocusRecord(r);
            found = true;
            break;
        }
    UpdateButtons();
    return found;
}

bool TfrmCompanyAccounts::SelectedAccount(TCompanyBankAccount& AAccount) const
{
    const int index = FocusedRecordIndex(tvAccounts);
    // The upper bound matters during a reload, when FAccounts already holds the new list but the
    // grid may still focus an old row. With row 4 focused and 3 accounts left, index 4 is refused
    // instead of read.
    if (index >= 0 && index < int(FAccounts.size())) {
        AAccount = FAccounts[size_t(index)];
        return true;
    }
    // The caller's record is reset, so it can't go on using values from an earlier selection.
    AAccount = TCompanyBankAccount();
    return false;
}

void TfrmCompanyAccounts::UpdateButtons()
{
    TCompanyBankAccount account;
    const bool selected = SelectedAccount(account);
    btnAdd->setEnabled(FRepository && FCanEdit);
    // Edit stays enabled without the right to change, because EditSelected then describes the
    // account in the status line. Just its caption changes.
    btnEdit->setEnabled(selected);
    btnEdit->setText(FCanEdit ? QStringLiteral("Zmień") : QStringLiteral("Podgląd"));
    btnDelete->setEnabled(selected && FCanEdit);
}

bool TfrmCompanyAccounts::AddAccount()
{
    if (!FRepository || !FCanEdit)
        return false;
    TCompanyBankAccount account;
    NewCompanyAccount(account, FCompanyId);
    // The first account of a company is offered as the default one; with one or more already
    // listed the flag starts as false.
    account.IsDefault = FAccounts.empty();
    // Calling an empty std::function throws, so a missing editor is treated like a cancelled one.
    if (!FEditAccount || !FEditAccount(account))
        return false;
    // The editor has to leave the new id in account, as the reload uses it to focus the added row.
    LoadAccounts(account.Id);
    SetStatus(QStringLiteral("Dodano rachunek: ") + account.DisplayText() + QLatin1Char('.'), false);
    return true;
}

bool TfrmCompanyAccounts::EditSelected()
{
    TCompanyBankAccount account;
    if (!SelectedAccount(account))
        return false;
    // A viewer gets the account's text in the status line and the result is false, because nothing
    // was stored and no reload is needed.
    if (!FCanEdit) {
        QString text = account.DisplayText();
        if (account.IsDefault)
            text += QStringLiteral(" (domyślny)");
        if (!account.Active)
            text += QStringLiteral(" - nieaktywny");
        SetStatus(text + QLatin1Char('.'), false);
        return false;
    }
    if (!FEditAccount || !FEditAccount(account))
        return false;
    LoadAccounts(account.Id);
    SetStatus(QStringLiteral("Zapisano rachunek: ") + account.DisplayText() + QLatin1Char('.'), false);
    return true;
}

bool TfrmCompanyAccounts::DeleteSelected()
{
    TCompanyBankAccount account;
    if (!FCanEdit || !FRepository || !SelectedAccount(account))
        return false;
    // A missing confirmation callback counts as No, so nothing is deleted without an answer.
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Usunąć rachunek %s?"), account.DisplayText())))
        return false;
    try {
        FRepository->DeleteAccount(FCompanyId, account.Id);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // The account variable is a copy, so its text can still be shown after the reload has dropped
    // the row.
    LoadAccounts(0);
    SetStatus(QStringLiteral("Usunięto rachunek: ") + account.DisplayText() + QLatin1Char('.'), false);
    return true;
}

void TfrmCompanyAccounts::SetStatus(const QString& AText, bool AIsError)
{
    // The flag is kept because ApplyTheme has to show the same text again with the same kind of
    // colour.
    FStatusIsError = AIsError;
    ShowAccountStatus(this, AText, AIsError);
}

void TfrmCompanyAccounts::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // btnClose is the last control the constructor creates, so null means the window is still
    // being built and has no status to repaint.
    if (btnClose)
        SetStatus(StatusText(), FStatusIsError);
}

bool TfrmCompanyAccounts::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == tvAccounts->Table() && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EditSelected();
            // Returning true stops the event here, so the table does not handle Enter a second
            // time.
            return true;
        }
    }
    if (AWatched == tvAccounts->Table()->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
        EditSelected();
        return true;
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}
