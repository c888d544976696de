#pragma once
// The list of a company's business trips: filtered by departure, person and state, with every step of a
// trip's life started from it (add and edit in the trip window, delete, approve, the payout and its
// withdrawal, the printouts). The repository checks every write again; its refusals go to the status line.

#include "trips/windows/uBusinessTripForm.h"
#include "trips/windows/uBusinessTripItemForms.h"

#include "ui/drafts/uAppRecordListForm.h"

class TAppCheckFilter;
class TFilterComboBox;

using TTripEditorFunc = std::function<bool(const TBusinessTrip& ATrip)>;
using TTripPayoutEditorFunc = std::function<bool(const TBusinessTrip& ATrip, TTripPayoutMode AMode)>;
using TTripWindowProc = std::function<void()>;

class TfrmBusinessTrips : public TAppRecordListForm {
    Q_OBJECT
public:
    // EArgumentNilException without a repository.
    TfrmBusinessTrips(QWidget* AOwner, TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser);

    TTripFilter Filter() const;
    void LoadTrips(qint32 ASelectId);
    bool SelectedTrip(TBusinessTrip& ATrip) const;
    bool SelectTrip(qint32 AId);

    bool AddTrip(TTripPersonKind AKind);
    bool EditSelected();
    bool DeleteSelected();
    bool ApproveSelected();
    bool UnapproveSelected();
    bool PayoutSelected(TTripPayoutMode AMode);
    bool UnpaySelected();
    bool PrintOrderSelected();
    bool PrintSettlementSelected();
    void Refresh();

    const TBusinessTrips& Items() const { return FItems; }

    TTripEditorFunc TripEditor;
    TTripPayoutEditorFunc PayoutEditor;
    TTripConfirmFunc Confirm;
    TTripWindowProc ForeignRatesProc;
    TTripWindowProc SettingsProc;

protected:
    int RecordCount() const override { return static_cast<int>(FItems.size()); }
    int RecordId(int AIndex) const override { return FItems[AIndex].Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;
    void DatesChanged() override;

private:
    void LoadPersons();
    void FiltersChanged();
    // AWork's module error goes to the status line; True after the work ran, the list then reloaded.
    bool Guarded(const std::function<void()>& AWork);

    TBusinessTripRepository* FRepository;
    TCompany FCompany;
    TUser FUser;
    TBusinessTripAccess FAccess;
    TBusinessTrips FItems;
    TTripPersonOptions FPersons;
    bool FLoadingList = false;
    TFilterComboBox* FPerson = nullptr;
    TAppCheckFilter* FStates = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    QPushButton* FUnapproveButton = nullptr;
    QPushButton* FPayoutButton = nullptr;
    QPushButton* FPayButton = nullptr;
    QPushButton* FUnpayButton = nullptr;
    QPushButton* FPrintOrderButton = nullptr;
    QPushButton* FPrintSettlementButton = nullptr;
    QPushButton* FForeignRatesButton = nullptr;
    QPushButton* FSettingsButton = nullptr;
};
