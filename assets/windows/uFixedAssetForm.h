/*
 * Keeps the working state of one asset window: value copies of the card, its changes and its
 * balance data, beside plain pointers to the inputs that show them. A caller enters through
 * Execute or the constructor and may hand in callbacks for disposal, printing and return
 * documents. The Edited and Current methods return fresh values from const code, while the simple
 * getters expose held data and widgets directly. FWasSaved and FDataChanged carry the outcome back
 * to the caller.
 */
#pragma once
// The card of one fixed or intangible asset: identity, values and VAT, the tax depreciation method with its
// plan previewed while the user types, value changes and the disposal of a saved card, the information line
// of what the card means, and its OT and LT printouts. "Zapisz" stores the card through the asset register.

#include "assets/register/uDeMinimis.h"
#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uFixedAssetPrints.h"
#include "assets/windows/uVatAdjustment91.h"
#include "db/uCompany.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <functional>
#include <memory>

// Forward declarations are enough because the header only stores and returns pointers to these
// widgets; code that calls their methods has to include the widget headers itself.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDateEdit;
class TFilterComboBox;
class TGridTableView;
class TNumberEdit;
// Has to stand before the class, since TFixedAssetConfigureProc takes a pointer to the form.
class TfrmFixedAsset;

// Finds the seller's correction invoice of a return: true with its number and day.
using TFixedAssetReturnDocumentFunc = std::function<bool(const TFixedAsset& AAsset, QString& ADocument, TDateTime& ADate)>;
// Opens the disposal window: true when the disposal was stored; the card comes back as stored.
using TFixedAssetCardDisposalFunc = std::function<bool(TFixedAsset& AAsset, QString& AMessage, bool& AIsError)>;
using TFixedAssetPrintProc = std::function<void(const TPrintDocument& ADocument)>;
using TFixedAssetConfigureProc = std::function<void(TfrmFixedAsset* AForm)>;

// The constructor takes the card by const reference and FAsset is a value, so edits cannot reach
// the caller's object that way. Execute takes a non-const card because it hands the stored one
// back.
class TfrmFixedAsset : public TAppCodeForm {
    Q_OBJECT
public:
    // ARepository is not owned; a missing one raises EArgumentNilException.
    TfrmFixedAsset(QWidget* AOwner, TFixedAssetRepository* ARepository, const TFixedAsset& AAsset, const TCompany& ACompany,
                   const TUser& AUser, bool ACanEdit);
    ~TfrmFixedAsset() override;

    // Shows the card modally; true when it was stored, AAsset then holds the stored card.
    static bool Execute(TFixedAssetRepository* ARepository, TFixedAsset& AAsset, const TCompany& ACompany, const TUser& AUser,
                        bool ACanEdit, const TFinalProportionFunc& AFinalProportion, const TFixedAssetConfigureProc& AConfigure);
    // Same call with one more output. ADataChanged is reported apart from the result, so a caller
    // that shows a list of assets should look at both before it decides whether to reload.
    static bool Execute(TFixedAssetRepository* ARepository, TFixedAsset& AAsset, const TCompany& ACompany, const TUser& AUser,
                        bool ACanEdit, const TFinalProportionFunc& AFinalProportion, const TFixedAssetConfigureProc& AConfigure,
                        bool& ADataChanged);

    // Returns a new value from a const method, so FAsset stays as it was. Use Asset() for the held
    // card and this one for the card under edit; the two may differ until a save.
    TFixedAsset EditedAsset() const;
    // Const as well, so asking for the plan cannot change the held card, the changes or the cached
    // euro rates.
    TDepreciationPlan CurrentPlan() const;
    bool SaveAsset();
    bool SuggestReturnDocument();
    bool OpenDisposal();
    bool PrintReceipt();
    bool PrintLiquidation();
    void SetDeMinimis(const TDeMinimisAids& AAids, const TEuroRateFunc& AEuroRate);
    bool AddChange();
    bool DeleteChange(int AIndex);
    void UpdateInfo();
    // The held FBalancePlan cannot be altered by this call, for the same reason as with
    // EditedAsset: a const method that returns a value.
    TFixedAssetBalancePlan EditedBalancePlan() const;
    TBalancePlanResult CurrentBalancePlan() const;
    void UpdateBalancePlan(const TBalancePlanResult& AResult, const TDepreciationPlan& ATaxPlan);
    bool AddBalanceEvent();
    bool DeleteBalanceEvent(int AIndex);
    bool SaveBalanceUnits();

    // A reference into the form, not a copy. It shows later assignments to FAsset and dangles once
    // the form is destroyed, so copy the card if it must outlive the window.
    const TFixedAsset& Asset() const { return FAsset; }
    const TFixedAssetChanges& Changes() const { return FChanges; }
    bool WasSaved() const { return FWasSaved; }
    bool DataChanged() const { return FDataChanged; }
    const TProjectChoices& Projects() const { return FProjects; }
    QString InfoText() const;
    QLabel* InfoLabel() const { return FInfo; }
    // Shown only while the classification data are missing.
    QLabel* KstNoticeLabel() const { return FKstNotice; }
    TDateTime Today() const { return FToday; }
    // Only stores the day. It refreshes nothing, so a caller that changes the day on a card
    // already shown has to call UpdateInfo or another refresh itself.
    void SetToday(TDateTime AValue) { FToday = AValue; }

    // Read-only here, unlike the callbacks that follow: a new editor must go through
    // SetDisposalEditor, which gives the form a place to react to the change.
    const TFixedAssetCardDisposalFunc& DisposalEditor() const { return FDisposalEditor; }
    void SetDisposalEditor(TFixedAssetCardDisposalFunc AValue);
    // These getters return non-const references, so a caller assigns through them, as in
    // form->PrintProc() = handler. No form code runs on such an assignment, and the form is not
    // told about it.
    TFinalProportionFunc& FinalProportionFunc() { return FFinalProportionFunc; }
    // Empty until assigned. Calling an empty std::function throws std::bad_function_call, so test
    // it before use; the same holds for ReturnDocumentFunc and DisposalEditor.
    TFixedAssetPrintProc& PrintProc() { return FPrintProc; }
    TFixedAssetReturnDocumentFunc& ReturnDocumentFunc() { return FReturnDocumentFunc; }

    // From here on the getters hand out the live widgets. The pointers are null before the layout
    // is built, and the caller must not delete what it gets.
    QTabWidget* Tabs() const { return FTabs; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QLineEdit* NameEdit() const { return FName; }
    TFilterComboBox* KstCombo() const { return FKst; }
    TFilterComboBox* IntangibleCombo() const { return FIntangible; }
    TDateEdit* AcquisitionEdit() const { return FAcquisition; }
    TDateEdit* UseEdit() const { return FUse; }
    TDateEdit* EntryEdit() const { return FEntry; }
    TNumberEdit* ValueEdit() const { return FValue; }
    TNumberEdit* BusinessUseEdit() const { return FBusinessUse; }
    TFilterComboBox* VehicleCombo() const { return FVehicle; }
    TFilterComboBox* ProjectCombo() const { return FProject; }
    TFilterComboBox* MethodCombo() const { return FMethod; }
    TFilterComboBox* RateRowCombo() const { return FRateRow; }
    TNumberEdit* RateEdit() const { return FRate; }
    TNumberEdit* CoefficientEdit() const { return FCoefficient; }
    TNumberEdit* IndividualMonthsEdit() const { return FIndividualMonths; }
    TFilterComboBox* IndividualBasisCombo() const { return FIndividualBasis; }
    TFilterComboBox* FrequencyCombo() const { return FFrequency; }
    TNumberEdit* OneOffEdit() const { return FOneOff; }
    TNumberEdit* OpeningAccumulatedEdit() const { return FOpeningAccumulated; }
    TNumberEdit* OpeningYearEdit() const { return FOpeningYear; }
    TNumberEdit* YearsUsedEdit() const { return FYearsUsed; }
    TGridTableView* PlanView() const { return FPlanView; }
    TGridTableView* ChangeView() const { return FChangeView; }
    TFilterComboBox* ChangeKindCombo() const { return FChangeKind; }
    TDateEdit* ChangeDateEdit() const { return FChangeDate; }
    TNumberEdit* ChangeAmountEdit() const { return FChangeAmount; }
    TNumberEdit* ChangeRateEdit() const { return FChangeRate; }
    QLineEdit* ChangeDescriptionEdit() const { return FChangeDescription; }
    TDateEdit* DisposalDateEdit() const { return FDisposalDate; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* ReceiptButton() const { return FReceiptButton; }
    QPushButton* LiquidationButton() const { return FLiquidationButton; }
    QPushButton* AddChangeButton() const { return FAddChangeButton; }
    QPushButton* DeleteChangeButton() const { return FDeleteChangeButton; }
    TFilterComboBox* DisposalKindCombo() const { return FDisposalKind; }
    QLineEdit* DisposalReasonEdit() const { return FDisposalReason; }
    QCheckBox* SaleExemptCheck() const { return FSaleExempt; }
    QPushButton* DisposalButton() const { return FDisposalButton; }
    QLabel* DisposalHint() const { return FDisposalHint; }
    TNumberEdit* InputVatEdit() const { return FInputVat; }
    TNumberEdit* VatPercentEdit() const { return FVatPercent; }
    QCheckBox* VatProportionCheck() const { return FVatProportion; }
    TFilterComboBox* SeasonFromCombo() const { return FSeasonFrom; }
    TFilterComboBox* SeasonToCombo() const { return FSeasonTo; }

    bool BalanceEnabled() const { return FBalanceEnabled; }
    // Ownership stays with the form's unique_ptr. The result may be null, and it must not be kept
    // after the form is gone.
    TFixedAssetBalanceRepository* BalanceRepository() const { return FBalance.get(); }
    const TFixedAssetBalanceEvents& BalanceEvents() const { return FBalanceEvents; }
    QWidget* BalanceTab() const { return FBalanceTab; }
    QWidget* EventsTab() const { return FEventsTab; }
    TFilterComboBox* BalanceMethodCombo() const { return FBalanceMethod; }
    TNumberEdit* BalanceLifeEdit() const { return FBalanceLife; }
    TNumberEdit* BalanceRateEdit() const { return FBalanceRate; }
    TNumberEdit* BalanceCoefficientEdit() const { return FBalanceCoefficient; }
    TNumberEdit* BalanceInitialEdit() const { return FBalanceInitial; }
    TNumberEdit* BalanceResidualEdit() const { return FBalanceResidual; }
    TDateEdit* BalanceStartEdit() const { return FBalanceStart; }
    TNumberEdit* BalanceTotalUnitsEdit() const { return FBalanceTotalUnits; }
    TDateEdit* UnitsMonthEdit() const { return FUnitsMonth; }
    TNumberEdit* UnitsValueEdit() const { return FUnitsValue; }
    QPushButton* SaveUnitsButton() const { return FSaveUnitsButton; }
    TNumberEdit* BalanceOpeningEdit() const { return FBalanceOpening; }
    TDateEdit* BalanceOpeningMonthEdit() const { return FBalanceOpeningMonth; }
    TGridTableView* BalanceView() const { return FBalanceView; }
    TGridTableView* EventsView() const { return FEventsView; }
    TFilterComboBox* EventKindCombo() const { return FEventKind; }
    TDateEdit* EventDateEdit() const { return FEventDate; }
    TNumberEdit* EventAmountEdit() const { return FEventAmount; }
    QLineEdit* EventDescriptionEdit() const { return FEventDescription; }
    QPushButton* AddEventButton() const { return FAddEventButton; }
    QPushButton* DeleteEventButton() const { return FDeleteEventButton; }

    QWidget* InitialFocus() override;

private:
    // Being nested, it can reach private members such as FLoading without a friend declaration.
    class TLoadingGuard;

    void BuildLayout();
    // The widgets have to exist first. QObject::connect with a null sender only logs a warning and
    // connects nothing, so a wrong order would leave inputs silent instead of stopping the
    // program.
    void WireInputs();
    void ShowAsset();
    void ShowRateRows();
    void ShowChanges();
    void ShowPlan(const TDepreciationPlan& APlan);
    void AddBalanceTabs(TLayoutGroup* ATabs);
    void ShowBalancePlan();
    void ShowBalanceEvents();
    void UpdateBalanceControls();
    QString BalanceSentence(const TFixedAsset& AAsset, const TDepreciationPlan& ATaxPlan);
    void LoadBalance();
    void UpdateControls();
    // The sender comes as an argument, so the method can also be called directly;
    // QObject::sender() is valid only within a slot activated by a signal.
    void InputChanged(QObject* ASender);
    void KstChanged();
    QString ChosenKstSymbol() const;
    void RateRowChosen();
    void ReloadChanges();
    // AWrite returns nothing, so a write that fails can report it only by an exception or through
    // the state it captured.
    bool Stored(const std::function<void()>& AWrite);
    void ChangesStored(const QString& AStatus);
    void BalanceEventsStored(const QString& AStatus);
    void ReloadStoredAsset();
    void SetCardTitle();
    // Not const, so it is free to add to the two cache lists. The const methods, CurrentPlan among
    // them, therefore cannot call it on their own object.
    double CachedEuroRate(TDateTime ADay);
    TFixedAssetChange EditedChange() const;

    // Has no initializer, so the constructor must set it before any use. A bare pointer does not
    // extend the register's life: the register has to outlive the form.
    TFixedAssetRepository* FRepository;
    // Company and user are copies; a change made to the caller's objects while the card is open is
    // not seen here.
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit;
    TFixedAsset FAsset;
    TFixedAssetChanges FChanges;
    QList<TVehicle> FVehicles;
    QList<TKstItem> FKinds;
    QList<TKstRate> FRates;
    TDateTime FTransition = 0;
    TBusinessSuspensions FSuspensions;
    bool FLoading = false;
    bool FWasSaved = false;
    bool FDataChanged = false;
    TFixedAssetPrintProc FPrintProc;
    TFixedAssetReturnDocumentFunc FReturnDocumentFunc;
    // Off by default. The aids and the rate function come in through SetDeMinimis, so the list is
    // empty and the function unset until that call.
    bool FDeMinimisEnabled = false;
    TDeMinimisAids FDeMinimisAids;
    TEuroRateFunc FEuroRate;
    // Parallel lists: the rate at index i belongs to the day at index i, so both must grow and be
    // cleared together. Days are whole numbers, so two times within one day can share an entry.
    QList<int> FEuroCacheDays;
    QList<double> FEuroCacheRates;
    TFinalProportionFunc FFinalProportionFunc;
    TProjectChoices FProjects;
    TDepreciationRecords FPrevious;
    TFixedAssetCardDisposalFunc FDisposalEditor;
    TDateTime FToday = 0;
    // Owned by the form, unlike FRepository. Members are destroyed before the QWidget base deletes
    // its child widgets, so a handler fired by a dying child must not touch this pointer or the
    // lists.
    std::unique_ptr<TFixedAssetBalanceRepository> FBalance;
    // BalanceEnabled() reports this flag alone and does not test FBalance, so code that goes
    // through the pointer should check the pointer itself.
    bool FBalanceEnabled = false;
    TFixedAssetBalancePlan FBalancePlan;
    TFixedAssetBalanceEvents FBalanceEvents;
    TFixedAssetUnitsList FBalanceUnits;

    // The widget pointers start as null, which makes a forgotten widget fail predictably instead
    // of pointing at random memory. Methods that read or fill inputs may run only after the layout
    // has been built.
    QTabWidget* FTabs = nullptr;
    QLabel* FInfo = nullptr;
    QLabel* FKstNotice = nullptr;
    QLineEdit* FNumber = nullptr;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FKst = nullptr;
    TFilterComboBox* FIntangible = nullptr;
    TDateEdit* FAcquisition = nullptr;
    TDateEdit* FUse = nullptr;
    TDateEdit* FEntry = nullptr;
    QLineEdit* FDocument = nullptr;
    TFilterComboBox* FSource = nullptr;
    TNumberEdit* FValue = nullptr;
    TNumberEdit* FBusinessUse = nullptr;
    TNumberEdit* FInputVat = nullptr;
    TNumberEdit* FVatPercent = nullptr;
    QCheckBox* FVatProportion = nullptr;
    TFilterComboBox* FVehicle = nullptr;
    TFilterComboBox* FProject = nullptr;
    QLineEdit* FNotes = nullptr;
    TFilterComboBox* FMethod = nullptr;
    TFilterComboBox* FFrequency = nullptr;
    TFilterComboBox* FSeasonFrom = nullptr;
    TFilterComboBox* FSeasonTo = nullptr;
    TFilterComboBox* FRateRow = nullptr;
    TNumberEdit* FRate = nullptr;
    TNumberEdit* FCoefficient = nullptr;
    TNumberEdit* FOneOff = nullptr;
    TNumberEdit* FIndividualMonths = nullptr;
    TFilterComboBox* FIndividualBasis = nullptr;
    QCheckBox* FShortBuilding = nullptr;
    TNumberEdit* FYearsUsed = nullptr;
    TNumberEdit* FOpeningAccumulated = nullptr;
    TNumberEdit* FOpeningYear = nullptr;
    TGridTableView* FPlanView = nullptr;
    TGridTableView* FChangeView = nullptr;
    TFilterComboBox* FChangeKind = nullptr;
    TDateEdit* FChangeDate = nullptr;
    TNumberEdit* FChangeAmount = nullptr;
    TNumberEdit* FChangeRate = nullptr;
    QLineEdit* FChangeDescription = nullptr;
    QPushButton* FAddChangeButton = nullptr;
    QPushButton* FDeleteChangeButton = nullptr;
    TDateEdit* FDisposalDate = nullptr;
    TFilterComboBox* FDisposalKind = nullptr;
    QLineEdit* FDisposalReason = nullptr;
    QCheckBox* FSaleExempt = nullptr;
    QPushButton* FDisposalButton = nullptr;
    QLabel* FDisposalHint = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FReceiptButton = nullptr;
    QPushButton* FLiquidationButton = nullptr;
    // If the balance tabs are not added, this group keeps its null pointers, so code shared with
    // the tax side has to check before it uses them.
    QWidget* FBalanceTab = nullptr;
    QWidget* FEventsTab = nullptr;
    TFilterComboBox* FBalanceMethod = nullptr;
    TNumberEdit* FBalanceLife = nullptr;
    TNumberEdit* FBalanceRate = nullptr;
    TNumberEdit* FBalanceCoefficient = nullptr;
    TNumberEdit* FBalanceInitial = nullptr;
    TNumberEdit* FBalanceResidual = nullptr;
    TDateEdit* FBalanceStart = nullptr;
    TNumberEdit* FBalanceTotalUnits = nullptr;
    TDateEdit* FUnitsMonth = nullptr;
    TNumberEdit* FUnitsValue = nullptr;
    QPushButton* FSaveUnitsButton = nullptr;
    TNumberEdit* FBalanceOpening = nullptr;
    TDateEdit* FBalanceOpeningMonth = nullptr;
    TGridTableView* FBalanceView = nullptr;
    TGridTableView* FEventsView = nullptr;
    TFilterComboBox* FEventKind = nullptr;
    TDateEdit* FEventDate = nullptr;
    TNumberEdit* FEventAmount = nullptr;
    QLineEdit* FEventDescription = nullptr;
    QPushButton* FAddEventButton = nullptr;
    QPushButton* FDeleteEventButton = nullptr;
};
