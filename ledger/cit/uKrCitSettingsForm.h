/*
 * Declares a window that edits one fiscal year at a time on top of two borrowed repositories.
 * Loaded records are kept in fields, the controls show them on separate tabs, and the public
 * actions return bool so that a caller can drive the window without clicking. Replaceable hooks
 * supply the loss editor, the confirmation, the clock and the turnover, rate and provider sources.
 * The getters expose both the controls and the loaded records, so outside code can see what an
 * action changed.
 */
#pragma once
// The corporate income tax settings of one fiscal year (rate, small taxpayer and revenue limit, advance
// method, losses in the advances, Estonian CIT, buffer posting of advances), the company's losses of
// earlier years, the year's automatic-adjustment providers switched on and off, and a preview of what a
// provider would add. The window stores nothing itself: everything goes through the CIT store.

#include "db/uCompany.h"
#include "ledger/cit/uKrCit.h"
#include "ledger/cit/uKrCitLossForm.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TExchangeRateRepository;
class TFilterComboBox;
class TKrCitRepository;
class TKrJournalRepository;
class TKrRepository;
class TNumberEdit;
// A forward declaration is enough for a type held by shared_ptr, which fixes its deleter where the
// pointer is created. The unique_ptr members are stricter; see the destructor.
class IKrRateSource;

class TfrmKrCitSettings : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the books or the CIT store (neither owned). Year id 0: the
    // last year that contains today.
    TfrmKrCitSettings(QWidget* AOwner, TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany,
                      const TKrCitAccess& AAccess, qint32 AYearId);
    // Must stay defined outside this header: destroying FOwnJournal and FOwnRateRepository needs
    // their complete types, and both are only forward-declared here.
    ~TfrmKrCitSettings() override;
    // Returns nothing, so the caller cannot learn from it whether anything was saved and should
    // reread whatever it depends on.
    static void Execute(TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany, const TKrCitAccess& AAccess,
                        qint32 AYearId);

    void LoadYear(qint32 AYearId);
    bool Save();
    bool CalculateLimit();
    bool AddLoss();
    bool EditLoss();
    bool DeleteLoss();
    bool ToggleProvider();
    bool PreviewProvider();

    qint32 SelectedRateCode() const;
    int SelectedLoss() const;
    int SelectedProvider() const;
    TKrYear SelectedYear() const;
    // Answers from the access rights alone; the private Editable() is a separate test, so the two
    // need not agree.
    bool CanEdit() const { return FAccess.CanEdit(); }
    QString RevenueWarningText() const;
    QString SimplifiedHintText() const;
    Currency SimplifiedProposal() const;

    // Hooks.
    const TKrCitLossEditorFunc& LossEditor() const { return FLossEditor; }
    void SetLossEditor(TKrCitLossEditorFunc AEditor) { FLossEditor = std::move(AEditor); }
    // The reference follows the member, so a later SetConfirm changes what it shows. Copy the
    // function first if the old hook has to be put back.
    const std::function<bool(const QString&)>& Confirm() const { return FConfirm; }
    void SetConfirm(std::function<bool(const QString&)> AConfirm) { FConfirm = std::move(AConfirm); }
    const std::function<TDateTime()>& Clock() const { return FClock; }
    // Can only be called on a finished window, so the year the constructor picks for id 0 cannot
    // depend on a clock set here.
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }

    // The given source, else one the window makes over the books on first use.
    std::shared_ptr<IKrTurnoverSource> Turnovers();
    void SetTurnovers(std::shared_ptr<IKrTurnoverSource> ATurnovers);
    std::shared_ptr<IKrRateSource> EurRates();
    void SetEurRates(std::shared_ptr<IKrRateSource> ARates);
    // The given list, else the registered providers.
    TKrCitAdjustmentProviders Providers() const;
    void SetProviders(TKrCitAdjustmentProviders AProviders);

    // This getter and those below it that return references expose the window's live records, not
    // snapshots. Copy a value that has to survive the next load or edit.
    const TKrCitSettings& Settings() const { return FSettings; }
    const TKrCitRates& Rates() const { return FRates; }
    const QList<qint32>& RateCodes() const { return FRateCodes; }
    const TKrCitLosses& Losses() const { return FLosses; }
    bool Modified() const { return FModified; }
    const TKrCitProviderSettings& ProviderSettings() const { return FProviderSettings; }
    const TKrCitAdjustments& Preview() const { return FPreview; }
    const TKrYear& PreviousYear() const { return FPreviousYear; }
    qint32 PreviousRateCode() const { return FPreviousRateCode; }
    const TKrCitIncreasedLimit& IncreasedLimit() const { return FIncreasedLimit; }

    // These accessors are const but return modifiable controls, so a caller can change the
    // window's input even through a const reference.
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* RateCombo() const { return FRate; }
    QCheckBox* SmallCheck() const { return FSmall; }
    TFilterComboBox* ModeCombo() const { return FMode; }
    TNumberEdit* SimplifiedEdit() const { return FSimplified; }
    TNumberEdit* LimitEdit() const { return FLimit; }
    TNumberEdit* EurRateEdit() const { return FEurRate; }
    QCheckBox* DeductLossesCheck() const { return FDeductLosses; }
    TDateEdit* EstonianEdit() const { return FEstonian; }
    QCheckBox* PostAdvanceCheck() const { return FPostAdvance; }
    QLineEdit* TaxAccountEdit() const { return FTaxAccount; }
    QLineEdit* TaxLiabilityAccountEdit() const { return FTaxLiabilityAccount; }
    QLabel* RateInfoLabel() const { return FRateInfo; }
    QLabel* RevenueWarningLabel() const { return FRevenueWarning; }
    QLabel* SimplifiedHintLabel() const { return FSimplifiedHint; }
    QLabel* ProviderInfoLabel() const { return FProviderInfo; }
    QLabel* PreviewSummaryLabel() const { return FPreviewSummary; }
    TGridTableView* LossesView() const { return FLossesView; }
    TGridTableView* ProvidersView() const { return FProvidersView; }
    TGridTableView* PreviewView() const { return FPreviewView; }
    QPushButton* AddLossButton() const { return FAddLossButton; }
    QPushButton* EditLossButton() const { return FEditLossButton; }
    QPushButton* DeleteLossButton() const { return FDeleteLossButton; }
    QPushButton* ToggleProviderButton() const { return FToggleProviderButton; }
    QPushButton* PreviewButton() const { return FPreviewButton; }
    QPushButton* CalculateButton() const { return FCalculateButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    TLayoutGroup* Tabs() const { return FTabs; }
    int CurrentTab() const;

    void ApplyTheme() override;
    QWidget* InitialFocus() override;

private:
    bool Editable() const;
    void BuildSettingsTab(TLayoutGroup* ATab);
    void BuildLossesTab(TLayoutGroup* ATab);
    void BuildProvidersTab(TLayoutGroup* ATab);
    void BuildPreviewTab(TLayoutGroup* ATab);
    void ShowSettings();
    // Being const and returning by value, it cannot alter FSettings; the caller decides when the
    // loaded record is replaced.
    TKrCitSettings ReadSettings() const;
    QString RateCaption(qint32 ACode) const;
    QString RateInfoText() const;
    void CheckIncreasedRate();
    void RefreshHints();
    void UpdateControls();
    // An ordinary method, not declared as a Qt slot: connect it by member pointer or lambda,
    // because the string-based SLOT() form would not find it.
    void SettingChanged();
    void YearChanged();
    // Takes a list position, while LoadYear takes a year id. Both are plain integers, so the
    // compiler will not catch a mix-up.
    void SelectYearIndex(int AIndex);
    void FillLosses();
    void FillProviders();
    void FillPreview();
    bool ProviderEnabled(const std::shared_ptr<IKrCitAdjustmentProvider>& AProvider) const;
    void ShowPreviewTab();

    // Borrowed like FCit: both repositories must outlive the window's use of them.
    TKrRepository* FBooks;
    TKrCitRepository* FCit;
    // An own copy, so changes the caller later makes to its company record do not reach an open
    // window.
    TCompany FCompany;
    TKrCitAccess FAccess;
    TKrYears FYears;
    TKrCitSettings FSettings;
    // Starts from the default rates, so Rates() is usable before any year's rates have been
    // loaded.
    TKrCitRates FRates = TKrCitRates::Default();
    TKrCitLosses FLosses;
    bool FLoading = false;
    bool FModified = false;
    QList<qint32> FRateCodes;
    std::shared_ptr<IKrTurnoverSource> FTurnovers;
    std::shared_ptr<IKrRateSource> FEurRates;
    std::unique_ptr<TKrJournalRepository> FOwnJournal;
    // Declared after FTurnovers and FEurRates, the own repositories are destroyed before them. A
    // source built on one of them must not touch it in its destructor, and sharing the source does
    // not keep the repository alive.
    std::unique_ptr<TExchangeRateRepository> FOwnRateRepository;
    TKrYear FPreviousYear;
    // Until something assigns it, PreviousRateCode() reports the standard code rather than zero.
    qint32 FPreviousRateCode = KrCitRateStandard;
    TKrCitIncreasedLimit FIncreasedLimit;
    TKrCitAdjustmentProviders FProviders;
    // An empty FProviders could mean that no list was given or that an empty one was; this flag
    // can tell the two apart.
    bool FProvidersAssigned = false;
    TKrCitProviderSettings FProviderSettings;
    TKrCitAdjustments FPreview;

    // Every control pointer starts null, so the code that creates a control has to run before the
    // first method that reads it.
    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FRate = nullptr;
    QCheckBox* FSmall = nullptr;
    TFilterComboBox* FMode = nullptr;
    TNumberEdit* FSimplified = nullptr;
    TNumberEdit* FLimit = nullptr;
    TNumberEdit* FEurRate = nullptr;
    QCheckBox* FDeductLosses = nullptr;
    TDateEdit* FEstonian = nullptr;
    QCheckBox* FPostAdvance = nullptr;
    QLineEdit* FTaxAccount = nullptr;
    QLineEdit* FTaxLiabilityAccount = nullptr;
    QLabel* FRateInfo = nullptr;
    QLabel* FRevenueWarning = nullptr;
    QLabel* FSimplifiedHint = nullptr;
    QLabel* FProviderInfo = nullptr;
    QLabel* FPreviewSummary = nullptr;
    TGridTableView* FLossesView = nullptr;
    TGridTableView* FProvidersView = nullptr;
    TGridTableView* FPreviewView = nullptr;
    QPushButton* FAddLossButton = nullptr;
    QPushButton* FEditLossButton = nullptr;
    QPushButton* FDeleteLossButton = nullptr;
    QPushButton* FToggleProviderButton = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FCalculateButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    TLayoutGroup* FTabs = nullptr;

    TKrCitLossEditorFunc FLossEditor;
    // Calling an empty std::function throws std::bad_function_call, so this hook and the clock
    // need a default or a test before use.
    std::function<bool(const QString&)> FConfirm;
    std::function<TDateTime()> FClock;
};
