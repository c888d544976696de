#pragma once
// How a company's JPK_VAT files are authorised at the Ministry's gateway: authorisation data with the
// tax-return revenue, a qualified signature with a certificate of this computer, or a signature made outside
// the program. The panel edits, checks and stores the settings in any group; the dialog hosts one panel.

#include "db/uCompany.h"
#include "ksef/uKsefCertificate.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"
#include "vat/jpk/uJpkSendSettings.h"

#include <QObject>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;
class TLayoutGroup;
class TLayoutItem;

class TJpkSendSettingsPanel : public QObject {
    Q_OBJECT
public:
    TJpkSendSettingsPanel(QObject* AOwner, TLayoutGroup* AGroup);
    ~TJpkSendSettingsPanel() override;

    void Load(TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit);
    void SetCertificates(const TKsefCertificateInfos& ACertificates);
    void UpdateFields();
    bool EditedSettings(TJpkSendSettings& ASettings, QString& AError) const;
    bool Save();

    TJpkVatAuthMethod SelectedAuthMethod() const;
    qint32 CurrentRevenueYear() const { return TJpkSendSettings::RevenueYearFor(Today); }
    const TJpkSendSettings& Settings() const { return FSettings; }
    const QString& MissingThumbprint() const { return FMissingThumbprint; }

    TFilterComboBox* MethodCombo() const { return FMethodCombo; }
    TFilterComboBox* CertificateCombo() const { return FCertificateCombo; }
    QLineEdit* RevenueEdit() const { return FRevenueEdit; }
    TFilterComboBox* EnvironmentCombo() const { return FEnvironmentCombo; }
    QLabel* InfoLabel() const { return FInfoLabel; }
    QPushButton* SaveButton() const { return FSaveButton; }
    TLayoutItem* CertificateItem() const { return FCertificateItem; }
    TLayoutItem* RevenueItem() const { return FRevenueItem; }
    TLayoutItem* EnvironmentItem() const { return FEnvironmentItem; }

    // 0 is today.
    TDateTime Today = 0;
    std::function<void(const QString& AText, bool AIsError)> OnStatus;

private:
    void FillCertificates();
    void Report(const QString& AText, bool AIsError) const;

    TJpkSendSettingsRepository* FRepository = nullptr;
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit = false;
    TJpkSendSettings FSettings;
    TKsefCertificateInfos FCertificates;
    bool FCertificatesLoaded = false;
    QString FMissingThumbprint;
    std::vector<TJpkVatAuthMethod> FMethods;
    std::vector<TJpkEnvironment> FEnvironments;
    bool FLoading = false;
    TFilterComboBox* FMethodCombo = nullptr;
    TFilterComboBox* FCertificateCombo = nullptr;
    QLineEdit* FRevenueEdit = nullptr;
    TFilterComboBox* FEnvironmentCombo = nullptr;
    QLabel* FInfoLabel = nullptr;
    QPushButton* FSaveButton = nullptr;
    TLayoutItem* FCertificateItem = nullptr;
    TLayoutItem* FRevenueItem = nullptr;
    TLayoutItem* FEnvironmentItem = nullptr;
};

class TfrmJpkSendSettings : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentException without a repository.
    TfrmJpkSendSettings(QWidget* AOwner, TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser,
                        bool ACanEdit);
    ~TfrmJpkSendSettings() override;
    static void Execute(TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit);

    TJpkSendSettingsPanel* Panel() const { return FPanel; }

protected:
    QWidget* InitialFocus() override;

private:
    TJpkSendSettingsPanel* FPanel = nullptr;
};

// The VAT settings list opens the dialog through this, so that its tests can answer instead.
using TJpkSendSettingsRunner =
    std::function<void(TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit)>;
// An empty runner restores TfrmJpkSendSettings::Execute.
void SetJpkSendSettingsRunner(TJpkSendSettingsRunner ARunner);
void RunJpkSendSettings(TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit);
