#pragma once
// The dialog of one tax loss of an earlier year: the year, the income source, the loss, what earlier years
// deducted of it and whether the one-time deduction was used.

#include "ledger/cit/uKrCit.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class TFilterComboBox;
class TKrCitRepository;
class TNumberEdit;

// Edits a loss (a copy the caller passes); True when it was saved.
using TKrCitLossEditorFunc = std::function<bool(TKrCitLoss&)>;

class TfrmKrCitLoss : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the CIT store (not owned).
    TfrmKrCitLoss(QWidget* AOwner, TKrCitRepository* ACit, const TKrCitLoss& ALoss, const QString& AUserName, bool ACanEdit);
    // Shows the dialog; True with the saved loss (a new one carries its id) after "Zapisz".
    static bool Execute(TKrCitRepository* ACit, TKrCitLoss& ALoss, const QString& AUserName, bool ACanEdit);

    bool Save();

    const TKrCitLoss& Loss() const { return FLoss; }
    bool CanEdit() const { return FCanEdit; }
    TNumberEdit* YearEdit() const { return FYear; }
    TFilterComboBox* SourceCombo() const { return FSource; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TNumberEdit* DeductedEdit() const { return FDeducted; }
    QCheckBox* OneTimeCheck() const { return FOneTime; }
    QLineEdit* DescriptionEdit() const { return FDescription; }

private:
    TKrCitRepository* FCit;
    TKrCitLoss FLoss;
    QString FUserName;
    bool FCanEdit;
    TNumberEdit* FYear = nullptr;
    TFilterComboBox* FSource = nullptr;
    TNumberEdit* FAmount = nullptr;
    TNumberEdit* FDeducted = nullptr;
    QCheckBox* FOneTime = nullptr;
    QLineEdit* FDescription = nullptr;
};
