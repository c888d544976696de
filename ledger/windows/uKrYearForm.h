#pragma once
// The dialog of one fiscal year: its dates, name and statement settings and, for a new year, where its
// chart of accounts comes from (a standard template, a copy of the previous year's chart, or none).

#include "db/uCompany.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrChartTemplates.h"
#include "ui/uAppCodeForm.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class TKrRepository;

enum class TKrYearChartSource { kycTemplate, kycCopy, kycNone };
using enum TKrYearChartSource;

class TfrmKrYear : public TAppCodeForm {
    Q_OBJECT
public:
    // AYear with Id 0 is a new year whose other fields are the proposal. Raises EArgumentNilException
    // without a repository.
    TfrmKrYear(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrYear& AYear,
               const TKrAccess& AAccess);
    // On OK writes the stored year back into AYear (a new year then carries its Id).
    static bool Execute(TKrRepository* ARepository, const TCompany& ACompany, TKrYear& AYear, const TKrAccess& AAccess);
    // The year after the company's last one with its settings, else the calendar year of AToday.
    static TKrYear SuggestNew(TKrRepository* ARepository, qint32 ACompanyId, TDateTime AToday);

    // kycTemplate when nothing is selected.
    TKrYearChartSource ChartSource() const;
    void SetChartSource(TKrYearChartSource ASource);
    // kctTradeServices when nothing is selected.
    TKrChartTemplateKind TemplateKind() const;
    void UpdateFromDates();
    void UpdateTemplateDefault();
    QString VariantNoteText() const;
    bool Save();

    const TKrYear& Year() const { return FYear; }
    bool IsNew() const { return FIsNew; }
    bool CanEdit() const { return FCanEdit; }
    int AccountCount() const { return FAccountCount; }
    const TKrYear& Previous() const { return FPrevious; }
    TDateEdit* DateFromEdit() const { return FDateFrom; }
    TDateEdit* DateToEdit() const { return FDateTo; }
    QLineEdit* NameEdit() const { return FName; }
    QLabel* MonthsLabel() const { return FMonths; }
    TFilterComboBox* UnitTypeCombo() const { return FUnitType; }
    TFilterComboBox* IncomeVariantCombo() const { return FIncomeVariant; }
    TFilterComboBox* CostVariantCombo() const { return FCostVariant; }
    TFilterComboBox* FxMethodCombo() const { return FFxMethod; }
    QCheckBox* ThousandsCheck() const { return FThousands; }
    QLabel* VariantNoteLabel() const { return FVariantNote; }
    TFilterComboBox* SourceCombo() const { return FSource; }
    TFilterComboBox* TemplateCombo() const { return FTemplate; }
    QLabel* TemplateInfoLabel() const { return FTemplateInfo; }
    QWidget* InitialFocus() override;

private:
    TKrYear ReadYear(QString& AError) const;
    void BuildSources();
    void UpdateSourceView();
    void ShowMonths();

    TKrRepository* FRepository;
    TCompany FCompany;
    TKrYear FYear;
    TKrAccess FAccess;
    bool FCanEdit = false;
    bool FIsNew = false;
    TKrYear FPrevious;
    QList<TKrYearChartSource> FSources;
    int FAccountCount = 0;
    bool FUpdating = false;
    TDateEdit* FDateFrom = nullptr;
    TDateEdit* FDateTo = nullptr;
    QLineEdit* FName = nullptr;
    QLabel* FMonths = nullptr;
    TFilterComboBox* FUnitType = nullptr;
    TFilterComboBox* FIncomeVariant = nullptr;
    TFilterComboBox* FCostVariant = nullptr;
    TFilterComboBox* FFxMethod = nullptr;
    QCheckBox* FThousands = nullptr;
    QLabel* FVariantNote = nullptr;
    TLayoutGroup* FChartGroup = nullptr;
    TFilterComboBox* FSource = nullptr;
    TFilterComboBox* FTemplate = nullptr;
    QLabel* FTemplateInfo = nullptr;
};
