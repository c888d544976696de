/*
 * Shows one company's vehicles in a grid with their tax limits, and adds, edits and deletes them
 * through a replaceable card editor and the repository. Initialize must come first, as it sets the
 * repository, company and right that the other methods read. FVehicles is the shared state:
 * LoadRecords refills it, and the rows, the summary and the row indexes passed to the edit and
 * delete methods all refer to it. Changes go to the repository and come back by reading the list
 * again, never by patching FVehicles.
 */
#include "assets/windows/uVehiclesForm.h"

#include "assets/windows/uVehicleForm.h"
#include "platform/rtl/Format.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The values are column numbers for SetGridValue, so they must keep the order of the AddGridColumn
// calls in the constructor; vlcId has no such call there.
enum TVehiclesColumn { vlcId, vlcRegistration, vlcName, vlcPowertrain, vlcOwnership, vlcVatPercent, vlcCostLimit, vlcUsedFrom, vlcUsedTo };

const QString VehiclesTitle = QStringLiteral("Pojazdy firmy");

} // namespace

TfrmVehicles::TfrmVehicles(QWidget* AOwner) : TAppRecordListForm(AOwner, VehiclesTitle, QString())
{
    resize(1000, 520);
    setMinimumSize(640, 400);
    // The buttons stand beside the list, in its group.
    Tools()->hide();
    TLayoutGroup* group = AddGroup(Body(),
                                   QString::fromUtf8("Pojazdy używane w działalności - samochody spalinowe, hybrydowe, elektryczne i wodorowe"),
                                   TLayoutDirection::Horizontal);
    // The group takes the spare room of the body, while the button panel inside it gets stretch 0
    // and leaves the width to the grid.
    Body()->SetItemStretch(group, 1);
    TGridTableView* view = AddListGrid(300, group);
    AddGridColumn(view, QStringLiteral("Numer rejestracyjny"), TGridValueType::String, 110);
    AddGridColumn(view, QStringLiteral("Marka i model"), TGridValueType::String, 200);
    AddGridColumn(view, QString::fromUtf8("Napęd"), TGridValueType::String, 140);
    AddGridColumn(view, QString::fromUtf8("Forma władania"), TGridValueType::String, 120);
    AddGridColumn(view, QStringLiteral("Odliczenie VAT %"), TGridValueType::Integer, 90);
    SetColumnDisplayFormat(AddGridColumn(view, QStringLiteral("Limit w kosztach"), TGridValueType::Currency, 110), QStringLiteral(",0"));
    AddGridDateColumn(view, QString::fromUtf8("Używany od"), 85);
    AddGridDateColumn(view, QString::fromUtf8("Używany do"), 85);
    TLayoutGroup* buttons = AddPanel(group, TLayoutDirection::Vertical);
    group->SetItemStretch(buttons, 0);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddVehicle(); }, 120);
    // SelectedIndex is asked at the click, so the button acts on the row chosen then.
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditVehicle(SelectedIndex()); }, 120);
    FDeleteButton = AddButton(buttons, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteVehicle(SelectedIndex()); }, 120);
    AddListSummary();
    FinishList(vlcName, [this] { EditVehicle(SelectedIndex()); });

    // The lambda reads the fields through this when it is called, so it may be set here, before
    // Initialize fills them. The right is passed on to the card.
    FVehicleEditor = [this](TVehicle& AVehicle) { return TfrmVehicle::Execute(FRepository, AVehicle, FCompany, FCanEdit); };
    SetStatus(QString());
}

// Runs the list as a modal dialog: exec returns when it is closed, so ARepository has to outlive
// only this call.
void TfrmVehicles::Execute(TVehicleRepository* ARepository, const TCompany& ACompany, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmVehicles form(nullptr);
    form.Initialize(ARepository, ACompany, ACanEdit);
    form.exec();
}

void TfrmVehicles::Initialize(TVehicleRepository* ARepository, const TCompany& ACompany, bool ACanEdit)
{
    // Checked before any field changes, so a refused call leaves the form as it was.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Lista pojazdów wymaga kartoteki pojazdów."));
    FRepository = ARepository;
    FCompany = ACompany;
    FCanEdit = ACanEdit;
    SetTitle(VehiclesTitle, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    LoadVehicles(0);
}

// The summary counts FVehicles, so it is written after Reload has renewed the list.
void TfrmVehicles::LoadVehicles(int ASelectId)
{
    Reload(ASelectId);
    UpdateSummary();
}

void TfrmVehicles::LoadRecords(int)
{
    // Cleared first, so that after a failed read the grid is filled from an empty list and not
    // from stale vehicles. Exceptions other than the two caught below reach the caller.
    FVehicles.clear();
    try {
        if (FRepository)
            FVehicles = FRepository->GetVehicles(FCompany.Id);
    } catch (const EVehicleError& e) {
        Failed(e);
    } catch (const ECompanyError& e) {
        Failed(e);
    }
    FillRows([this](int ARow) {
        const TVehicle& v = FVehicles.at(ARow);
        const TVehicleTaxLimits limits = VehicleTaxLimits(v, 0);
        TGridTableView* view = View();
        SetGridValue(view, ARow, vlcRegistration, v.RegistrationNumber);
        // The outer trim removes the joining space when one part is empty: no make and model "X1"
        // give " X1", then "X1".
        SetGridValue(view, ARow, vlcName, (v.Make.trimmed() + u' ' + v.Model.trimmed()).trimmed());
        SetGridValue(view, ARow, vlcPowertrain, VehiclePowertrainText(v.Powertrain).toLower());
        SetGridValue(view, ARow, vlcOwnership, VehicleOwnershipText(v.Ownership).toLower());
        SetGridValue(view, ARow, vlcVatPercent, limits.VatPercent);
        // An empty QVariant leaves the cell blank where no limit applies, instead of showing 0 as
        // if nothing could be deducted.
        SetGridValue(view, ARow, vlcCostLimit, limits.Basis == TVehicleLimitBasis::vlbNone || limits.Limit.IsZero() ? QVariant() : QVariant::fromValue(limits.Limit));
        SetGridDate(view, ARow, vlcUsedFrom, v.UsedFrom);
        SetGridDate(view, ARow, vlcUsedTo, v.UsedTo);
    });
}

void TfrmVehicles::UpdateSummary()
{
    const QString text = FVehicles.isEmpty()
        ? QString::fromUtf8("Firma nie ma pojazdów - dodaj samochody używane w działalności (własne, w leasingu, w najmie lub prywatne).")
        : Format(QString::fromUtf8("Pojazdów: %d, używanych na dziś: %d, w tym elektrycznych i wodorowych: %d."),
                 static_cast<int>(FVehicles.size()), CountVehiclesInUse(FVehicles, Today()),
                 CountZeroEmissionVehiclesInUse(FVehicles, Today()));
    SummaryLabel()->setText(text);
}

// Editing needs just a chosen row, because the card also opens for viewing; adding needs the
// right, and deleting needs both.
void TfrmVehicles::UpdateActions()
{
    const bool chosen = ValidIndex(SelectedIndex());
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(chosen);
    FDeleteButton->setEnabled(FCanEdit && chosen);
}

// Passes a prepared vehicle to the editor by reference and, once saved, selects the row by the Id
// found in it. A cancelled card also reloads the list, keeping the current selection.
bool TfrmVehicles::AddVehicle()
{
    if (!FCanEdit || !FRepository)
        return false;
    TVehicle vehicle = NewVehicle(FCompany.Id, Today());
    if (!FVehicleEditor || !FVehicleEditor(vehicle)) {
        LoadVehicles(0);
        return false;
    }
    LoadVehicles(vehicle.Id);
    SetStatus(Format(QStringLiteral("Dodano pojazd %s."), vehicle.Caption()));
    return true;
}

bool TfrmVehicles::EditVehicle(int AIndex)
{
    if (!ValidIndex(AIndex) || !FRepository)
        return false;
    // Also without the right: the card then only shows the vehicle.
    TVehicle vehicle = FVehicles.at(AIndex);
    // The id is taken before the editor can touch the copy, so the same row is selected again
    // whether or not the card was saved.
    const int id = vehicle.Id;
    const bool saved = FVehicleEditor && FVehicleEditor(vehicle);
    LoadVehicles(id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano pojazd %s."), vehicle.Caption()));
    return saved;
}

bool TfrmVehicles::DeleteVehicle(int AIndex)
{
    if (!ValidIndex(AIndex) || !FRepository)
        return false;
    // A copy, not a reference: LoadVehicles clears FVehicles before the final message uses the
    // caption.
    const TVehicle vehicle = FVehicles.at(AIndex);
    if (!ConfirmFunc()(Format(QString::fromUtf8("Usunąć pojazd %s z kartoteki?"), vehicle.Caption()), QStringLiteral("Pojazdy"),
                       QString::fromUtf8("Usuń"), false))
        return false;
    if (!FCanEdit)
        return false;
    try {
        FRepository->Delete(vehicle.Id);
    } catch (const EVehicleError& e) {
        // A refused deletion leaves the list and its selection alone, since the reload is skipped.
        return Failed(e);
    } catch (const ECompanyError& e) {
        return Failed(e);
    }
    LoadVehicles(0);
    SetStatus(Format(QString::fromUtf8("Usunięto pojazd %s."), vehicle.Caption()));
    return true;
}
