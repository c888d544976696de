/*
 * Shows the companies of the repository in a grid and hands the chosen one back to the caller.
 * LoadCompanies copies the permitted records into FCompanies and rebuilds the grid from that list;
 * the focused row's id then leads back to the record through SelectedCompany, which the info text,
 * the buttons, editing and the final choice depend on. The edit window is reached through a
 * replaceable function, and after a successful save the list is read again with that company
 * focused. The registry lookup and the filter have to be set before Initialize, because Initialize
 * already loads the list.
 */
#include "users/windows/uCompanySelectForm.h"

#include "ui/uAppFormHeader.h"
#include "ui/uAppDesktop.h"
#include "db/uCompanyRepository.h"
#include "db/uSessionUser.h"
#include "platform/rtl/Format.h"
#include "ui/uAppTheme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>

namespace {

// Column numbers of the grid, 0 to 3. They must keep the order of the AddGridColumn calls in the
// constructor, or values land under the wrong heading and cscId no longer finds the id.
enum TCompanySelectColumn { cscId, cscName, cscIdentity, cscKind };

void CompanySelectSetColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

} // namespace

TfrmCompanySelect::TfrmCompanySelect(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Wybór firmy"), AppTitle())
{
    EnsureAppTheme();
    setObjectName(QStringLiteral("frmCompanySelect"));
    ShowProgramHeader(this);
    setWindowTitle(QStringLiteral("Wybór firmy"));
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Firmy"), TLayoutDirection::Horizontal);
    FView = AddGrid(group, 260);
    FView->SetEmptyText(QStringLiteral("Brak firm w bazie danych."));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Firma"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("NIP / e-mail"), TGridValueType::String, 140);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 130);
    TLayoutGroup* side = AddPanel(group, TLayoutDirection::Vertical);
    FNewButton = AddButton(side, QStringLiteral("Nowa firma"), TAppIcon::aiAdd, [this] { AddCompany(); });
    FEditButton = AddButton(side, QStringLiteral("Dane firmy"), TAppIcon::aiEdit, [this] { EditSelected(); });
    FInfo = AddLabel(side, QString(), true);
    FInfo->setWordWrap(true);
    FInfo->setMinimumWidth(200);
    FSelectButton = AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [this] { SelectAndClose(); });
    FSelectButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, [this] { reject(); });
    // Moving the focus refreshes the info text and the enabled buttons, so they follow the row
    // without a separate click.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateInfo(); };
    connect(FView->Table(), &QTableView::doubleClicked, this, [this] { SelectAndClose(); });
    // Default editor. It reads FRepository and FRegistryLookup when it is called, so values set
    // after construction are used; SetEditCompany replaces it.
    FEditCompany = [this](TCompany& ACompany) { return TfrmCompany::Execute(ACompany, FRepository, FRegistryLookup); };
    SetStatus(QString(), false);
}

TfrmCompanySelect::~TfrmCompanySelect() = default;

std::function<void(TfrmCompanySelect*)>& TfrmCompanySelect::BeforeShowHook()
{
    static std::function<void(TfrmCompanySelect*)> hook;
    return hook;
}

// Returns true with the chosen company in ACompany. On cancel ACompany stays as the caller passed
// it; its id on entry decides which row is focused first.
bool TfrmCompanySelect::Execute(TCompanyRepository* ARepository, TCompany& ACompany,
                                TCompanyRegistryLookupFunc ARegistryLookup, TCompanyFilterFunc AFilter)
{
    EnsureAppTheme();
    TfrmCompanySelect form;
    form.SetRegistryLookup(std::move(ARegistryLookup));
    form.SetFilter(std::move(AFilter));
    // Loading applies the filter, so this comes after SetFilter; the hook below then sees a filled
    // window.
    form.Initialize(ARepository, ACompany.Id);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    if (form.exec() != QDialog::Accepted)
        return false;
    TCompany chosen;
    if (!form.SelectedCompany(chosen))
        return false;
    ACompany = chosen;
    return true;
}

// Revenue-records companies are identified by e-mail, the other kinds by their tax number with the
// "NIP " prefix.
QString TfrmCompanySelect::IdentityText(const TCompany& ACompany)
{
    if (ACompany.Kind == TCompanyKind::ckRevenueRecords)
        return ACompany.Email;
    return QStringLiteral("NIP ") + ACompany.NipText();
}

void TfrmCompanySelect::Initialize(TCompanyRepository* ARepository, int ASelectedId)
{
    FRepository = ARepository;
    LoadCompanies(ASelectedId);
}

// Reads the companies again and rebuilds the grid, then focuses ASelectedId or, failing that, the
// first row. Without a repository the list is simply empty.
void TfrmCompanySelect::LoadCompanies(int ASelectedId)
{
    FCompanies.clear();
    FHiddenCount = 0;
    if (FRepository) {
        for (const TCompany& c : FRepository->GetCompanies()) {
            // A company added in this window is kept even when the filter rejects it; otherwise it
            // would vanish from the list right after being saved. Rejected ones are counted, so
            // UpdateInfo can tell an empty database from missing access.
            if (!FFilter || FAddedIds.contains(c.Id) || FFilter(c))
                FCompanies.push_back(c);
            else
                ++FHiddenCount;
        }
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FCompanies.size()));
    for (int r = 0; r < static_cast<int>(FCompanies.size()); ++r) {
        const TCompany& c = FCompanies[static_cast<size_t>(r)];
        SetGridValue(FView, r, cscId, c.Id);
        SetGridValue(FView, r, cscName, c.ShortName);
        SetGridValue(FView, r, cscIdentity, IdentityText(c));
        SetGridValue(FView, r, cscKind, CompanyKindText(c.Kind));
    }
    FView->EndUpdate();
    if (!FCompanies.empty()) {
        // With companies 4 and 9 and a wanted id of 7, the first row (4) gets the focus and
        // SelectById then finds nothing to move to. With a wanted id of 9 this step is skipped and
        // SelectById focuses 9.
        if (IndexOfCompanyId(FCompanies, ASelectedId) < 0)
            FView->FocusRecord(0);
        SelectById(ASelectedId);
    }
    // Needed here as well, because an empty list skips SelectById and its refresh.
    UpdateInfo();
}

// Ids of 0 or less mean no company, so they are not searched for. The info is refreshed even when
// the id is not found.
bool TfrmCompanySelect::SelectById(int AId)
{
    const bool found = AId > 0 && LocateGridRow(FView, AId, cscId);
    UpdateInfo();
    return found;
}

// Goes from the focused row to the record by id, not by row number, so the result does not depend
// on the order of the rows. Without a match ACompany is reset to an empty record, not left with
// old data.
bool TfrmCompanySelect::SelectedCompany(TCompany& ACompany) const
{
    const int id = FocusedGridInt(FView, cscId);
    const int index = id >= 1 ? IndexOfCompanyId(FCompanies, id) : -1;
    if (index < 0) {
        ACompany = TCompany();
        return false;
    }
    ACompany = FCompanies[static_cast<size_t>(index)];
    return true;
}

// Brings buttons and info text in line with the focused row. Without a selection the text depends
// on whether companies are listed, the database is empty or the filter hid them all: three
// records, all rejected, give FHiddenCount 3 and the warning about missing access.
void TfrmCompanySelect::UpdateInfo()
{
    TCompany company;
    const bool selected = SelectedCompany(company);
    FEditButton->setEnabled(selected);
    // A company is added by the signed-in user (the register refuses it with nobody signed in).
    FNewButton->setEnabled(SessionUser() != nullptr);
    FSelectButton->setEnabled(selected);
    FInfoIsWarning = false;
    QString text;
    if (selected) {
        text = CompanyKindText(company.Kind);
        if (!company.Nip.isEmpty())
            text += QStringLiteral("\nNIP: ") + company.NipText();
        if (!company.Email.isEmpty())
            text += QStringLiteral("\nE-mail: ") + company.Email;
    } else if (!FCompanies.empty()) {
        text = QStringLiteral("Wybierz firmę z listy.");
    } else if (FHiddenCount == 0) {
        text = QStringLiteral("Brak firm w bazie danych - dodaj pierwszą firmę przyciskiem „Nowa firma”.");
    } else {
        text = QStringLiteral("Nie masz dostępu do żadnej firmy z bazy danych - firmy przydziela administrator w oknie "
                              "użytkownika (zakładka „Firmy”).");
        FInfoIsWarning = true;
    }
    FInfo->setText(text);
    CompanySelectSetColour(FInfo, FInfoIsWarning ? WarningTextColor() : NormalTextColor());
}

void TfrmCompanySelect::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The colour was set on the label's own palette, so it must be chosen again for the new theme;
    // FInfoIsWarning remembers which one applies. FInfo is null until the constructor has created
    // it.
    if (FInfo)
        CompanySelectSetColour(FInfo, FInfoIsWarning ? WarningTextColor() : NormalTextColor());
}

bool TfrmCompanySelect::AddCompany()
{
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    // A cancelled edit leaves the list untouched. After a save the record carries its new id,
    // which the lines below need.
    if (!FEditCompany || !FEditCompany(company))
        return false;
    FAddedIds.append(company.Id);
    LoadCompanies(company.Id);
    SetStatus(Format(QStringLiteral("Dodano firmę %s."), company.ShortName), false);
    return true;
}

// Edits a copy of the focused record; the list changes through the reload after a successful save.
bool TfrmCompanySelect::EditSelected()
{
    TCompany company;
    if (!SelectedCompany(company)) {
        SetStatus(QStringLiteral("Wybierz firmę z listy."), true);
        return false;
    }
    if (!FEditCompany || !FEditCompany(company))
        return false;
    LoadCompanies(company.Id);
    SetStatus(Format(QStringLiteral("Zapisano firmę %s."), company.ShortName), false);
    return true;
}

// Checks the selection without closing the window. The message on failure differs for an empty
// list, where a company has to be added first.
bool TfrmCompanySelect::ConfirmSelection()
{
    TCompany company;
    if (SelectedCompany(company))
        return true;
    SetStatus(FCompanies.empty() ? QStringLiteral("Dodaj firmę, aby rozpocząć pracę.") : QStringLiteral("Wybierz firmę z listy."),
              true);
    return false;
}

void TfrmCompanySelect::SetStatus(const QString& AText, bool AIsError)
{
    TAppCodeForm::SetStatus(AText, AIsError);
    // The full text is repeated as a tooltip, so it can be read even if the status line cuts it
    // off.
    StatusLabel()->setToolTip(AText.isEmpty() ? QString() : AText);
}

// Shared by the button and the double click; without a valid selection the window stays open with
// an error status.
void TfrmCompanySelect::SelectAndClose()
{
    if (ConfirmSelection())
        accept();
}
