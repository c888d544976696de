#pragma once
// The dialog of one CIT adjustment of a fiscal year's tax base: from which month it applies, its kind,
// income source, amount and description. Automatic adjustments (made by a provider) are only shown.

#include "ledger/cit/uKrCit.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLineEdit;
class TFilterComboBox;
class TKrCitRepository;
class TNumberEdit;

// Edits an adjustment (a copy the caller passes); True when it was saved.
using TKrCitAdjustmentEditorFunc = std::function<bool(TKrCitAdjustment&)>;

class TfrmKrCitAdjustment : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the CIT store (not owned).
    TfrmKrCitAdjustment(QWidget* AOwner, TKrCitRepository* ACit, const TKrYear& AYear, const TKrCitAdjustment& AAdjustment,
                        const QString& AUserName, bool ACanEdit);
    // Shows the dialog; True with the saved adjustment (a new one carries its id) after "Zapisz".
    static bool Execute(TKrCitRepository* ACit, const TKrYear& AYear, TKrCitAdjustment& AAdjustment, const QString& AUserName,
                        bool ACanEdit);

    bool Save();

    const TKrCitAdjustment& Adjustment() const { return FAdjustment; }
    bool CanEdit() const { return FCanEdit; }
    TFilterComboBox* MonthCombo() const { return FMonth; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TFilterComboBox* SourceCombo() const { return FSource; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    QLineEdit* DescriptionEdit() const { return FDescription; }

private:
    TKrCitRepository* FCit;
    TKrYear FYear;
    TKrCitAdjustment FAdjustment;
    QString FUserName;
    bool FCanEdit;
    TFilterComboBox* FMonth = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FSource = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLineEdit* FDescription = nullptr;
};

// The two income sources the CIT dialogs offer, by position: operating revenue, then capital gains.
QStringList KrCitDialogIncomeSources();
int KrCitDialogIncomeSourceIndex(TKrIncomeSource ASource);
TKrIncomeSource KrCitDialogIncomeSourceAt(int AIndex);
// The month "%.2d/%d" that lies AOffset months after the year's first day.
QString KrCitYearMonthText(const TKrYear& AYear, int AOffset);
