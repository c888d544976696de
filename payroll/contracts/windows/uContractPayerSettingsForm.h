#pragma once
// The payer's own data for the declarations and payments that the company data do not hold: the owner's
// PESEL and identity document, the payer's tax office, the ZUS account, the pay day of new payroll lists
// and who pays sickness benefits. Suggestions from other data fill only what the user left empty.

#include "db/uCompany.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <QStringList>
#include <functional>

struct TContractPayerDefaults {
    QString OwnerPesel;
    QString TaxOfficeCode;
    qint32 IdDocumentType = 0;
    QString IdDocumentNumber;
    // Where the suggestion comes from, as the hint names it.
    QString Source;

    bool IsEmpty() const;
};

class TfrmContractPayerSettings : public TAppCodeForm {
    Q_OBJECT
public:
    // ATaxOffices: items beginning with the four-digit code and a blank. Raises EArgumentNilException without
    // the repository (not owned).
    TfrmContractPayerSettings(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                              const TCivilContractAccess& AAccess, const QStringList& ATaxOffices);
    // Own Execute: the payer's settings of a company, no record handed in.
    static bool Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, const TCivilContractAccess& AAccess,
                        const QStringList& ATaxOffices, const TContractPayerDefaults& ADefaults = {});

    void ApplyDefaults(const TContractPayerDefaults& ADefaults);
    TContractPayerSettings ReadSettings() const;
    // The example line under the pay day, for the current month of the window's clock.
    QString ExampleText() const;
    bool Save();
    QString SelectedTaxOfficeCode() const;

    const TContractPayerSettings& Settings() const { return FSettings; }
    bool CanEdit() const { return FCanEdit; }
    std::function<TDateTime()>& Clock() { return FClock; }
    // Shows the example again (after the clock was replaced).
    void UpdateExample();

private:
    void SelectTaxOffice(const QString& ACode);

    TCivilContractRepository* FRepository;
    TCompany FCompany;
    TContractPayerSettings FSettings;
    QString FUserName;
    bool FCanEdit;
    bool FSaved = false;
    std::function<TDateTime()> FClock;
    QLineEdit* FPesel = nullptr;
    TFilterComboBox* FIdDocumentType = nullptr;
    QLineEdit* FIdDocumentNumber = nullptr;
    QComboBox* FTaxOffice = nullptr;
    QLineEdit* FZusAccount = nullptr;
    TFilterComboBox* FPayDay = nullptr;
    QCheckBox* FNextMonth = nullptr;
    QLabel* FExample = nullptr;
    TFilterComboBox* FBenefits = nullptr;
};
