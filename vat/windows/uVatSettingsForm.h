/*
 * Declares two forms that work over one settings repository: a list that holds a company's
 * versions in memory, and an editor for a single version. Both take the same company, user, edit
 * right and context, so the list has all that the editor form's constructor needs besides the
 * version. A version passes to an editor by reference and the outcome comes back as a bool, which
 * tells the caller whether the object now holds saved data.
 */
#pragma once
// A company's VAT settings versions, each valid from the first day of a month: the list with the version
// valid today, and the editor of one version with the live verdict of the settings check. A change that
// reaches a settled month goes through only with an administrator's reason, which the store keeps.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"
#include "vat/register/uVatSettingsRepository.h"

#include <functional>

// Forward declarations are enough here because these classes appear only as pointers; code that
// calls their methods must include the full headers.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;

// Receives a version by reference; true when it saved it.
using TVatSettingsEditorFunc = std::function<bool(TVatSettings& ASettings)>;
using TVatSettingsConfirmFunc = std::function<bool(const QString& AMessage)>;

// The two public function members let the caller replace the editing step and the confirmation
// without subclassing the form.
class TfrmVatSettingsList : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmVatSettingsList(QWidget* AOwner, TVatSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser,
                        bool ACanEdit, const TVatSettingsContext& AContext);
    ~TfrmVatSettingsList() override;
    static void Execute(TVatSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit,
                        const TVatSettingsContext& AContext);
    // Static, so it needs no open form and can draw only on the version passed in.
    static QString VersionText(const TVatSettings& ASettings);

    // Takes the id of a version, whereas SelectedRow() gives a row number; the two must not be
    // interchanged.
    void LoadData(qint32 ASelectId);
    int SelectedRow() const;
    bool AddVersion();
    bool EditVersion();
    bool DeleteVersion();
    void OpenSendSettings();

    // A std::function starts empty, and calling an empty one throws std::bad_function_call, so
    // both members need a target before anything invokes them.
    TVatSettingsEditorFunc Editor;
    TVatSettingsConfirmFunc Confirm;

    // Returns a reference to the form's own list, not a copy: it must not be used after the form
    // is destroyed, and it shows later changes to the list.
    const TVatSettingsList& Versions() const { return FVersions; }
    bool CanEdit() const { return FCanEdit; }
    TGridTableView* View() const { return FView; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* AddVersionButton() const { return FAddButton; }
    QPushButton* EditVersionButton() const { return FEditButton; }
    QPushButton* DeleteVersionButton() const { return FDeleteButton; }
    QPushButton* SendSettingsButton() const { return FSendSettingsButton; }
    QLineEdit* UnlockReasonEdit() const { return FUnlockReason; }

private:
    void UpdateButtons();
    TVatSettingsUnlock UnlockFor() const;

    // A plain pointer, so the repository has to outlive the form. Members are initialised in the
    // order declared here, whatever order a constructor lists them in.
    TVatSettingsRepository* FRepository = nullptr;
    // Company, user and context are held by value, so assigning to the caller's objects later does
    // not change an open form.
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit = false;
    TVatSettingsContext FContext;
    TVatSettingsList FVersions;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FSendSettingsButton = nullptr;
    QLineEdit* FUnlockReason = nullptr;
};

class TfrmVatSettingsVersion : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmVatSettingsVersion(QWidget* AOwner, TVatSettingsRepository* ARepository, const TCompany& ACompany, const TVatSettings& ASettings,
                           const TUser& AUser, bool ACanEdit, const TVatSettingsContext& AContext);
    ~TfrmVatSettingsVersion() override;
    // True with the stored version after "Zapisz"; ASettings unchanged otherwise.
    static bool Execute(TVatSettingsRepository* ARepository, const TCompany& ACompany, TVatSettings& ASettings, const TUser& AUser,
                        bool ACanEdit, const TVatSettingsContext& AContext);

    // Const and by value: reading the edited version leaves FSettings as it was, and the caller
    // may change the result freely.
    TVatSettings EditedSettings() const;
    TVatValidationResult CheckFields();
    bool Save();

    // Gives the FSettings member, which can differ from what EditedSettings() returns while the
    // user is typing.
    const TVatSettings& Settings() const { return FSettings; }
    TDateEdit* ValidFromEdit() const { return FValidFrom; }
    TFilterComboBox* StatusCombo() const { return FStatus; }
    TFilterComboBox* PeriodCombo() const { return FPeriod; }
    QCheckBox* CashMethodCheck() const { return FCashMethod; }
    TDateEdit* NoticeDateEdit() const { return FNoticeDate; }
    TDateEdit* RegistrationDateEdit() const { return FRegistrationDate; }
    TFilterComboBox* OfficeCombo() const { return FOffice; }
    QLineEdit* UnlockReasonEdit() const { return FUnlockReason; }
    QLabel* CheckLabel() const { return FCheck; }
    QPushButton* SaveButton() const { return FSaveButton; }

protected:
    QWidget* InitialFocus() override;

private:
    void FieldsChanged();

    TVatSettingsRepository* FRepository = nullptr;
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit = false;
    TVatSettingsContext FContext;
    TVatSettings FSettings;
    TVatSettings FStored;
    TVatSettingsList FHistory;
    bool FLoading = false;
    TDateEdit* FValidFrom = nullptr;
    TFilterComboBox* FStatus = nullptr;
    TFilterComboBox* FPeriod = nullptr;
    QCheckBox* FCashMethod = nullptr;
    TDateEdit* FNoticeDate = nullptr;
    TDateEdit* FRegistrationDate = nullptr;
    TFilterComboBox* FOffice = nullptr;
    QLineEdit* FUnlockReason = nullptr;
    QLabel* FCheck = nullptr;
    QPushButton* FSaveButton = nullptr;
};
