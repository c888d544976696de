/*
 * Lays out a dialog over one company's proportion data that works on one year at a time. It keeps
 * two records, the proportion year and its correction, while the widgets hold what the user has
 * typed, so the typed state and the records can differ for a while. The actions are public methods
 * and the widgets have getters, so calling code can drive the form without clicks.
 */
#pragma once
// The accountant keeps the VAT proportion year by year here: the preliminary percent and its basis, the
// year's turnover and the final percent, and after the year the correction of its deductions, recorded in
// the VAT register as one internal document in K_45 of the next January.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "vat/windows/uVatProportionCorrection.h"
#include "vat/windows/uVatProportionRepository.h"

#include <vector>

// Only pointers to these types appear below, so their headers are not needed here. TGridTableView
// is not in this list and has to come in through one of the includes.
class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;
class TNumberEdit;
class TVatRegisterRepository;

// "1 234,50 zł".
QString FormatProportionAmount(Currency AAmount);

class TfrmVatProportion : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a proportion store; AToday 0 is today.
    TfrmVatProportion(QWidget* AOwner, TVatProportionRepository* ARepository, TVatRegisterRepository* AVatRegister,
                      const TCompany& ACompany, const QString& ALogin, bool ACanEdit, TDateTime AToday = 0);
    ~TfrmVatProportion() override;
    // Returns nothing, so a caller cannot learn from it whether a year was saved or a correction
    // recorded.
    static void Execute(TVatProportionRepository* ARepository, TVatRegisterRepository* AVatRegister, const TCompany& ACompany,
                        const QString& ALogin, bool ACanEdit);

    void LoadYear(int AYear);
    // Const and by value: the typed state comes back as a separate record and FItem stays as it
    // was.
    TVatProportionYear EditedItem() const;
    void CalculateTurnover();
    void TakeTurnoverPercent();
    bool SaveYear();
    bool RecordCorrection();

    // This getter and the next return references to the form's own members, valid only while the
    // form exists; copy the record to keep it.
    const TVatProportionYear& Item() const { return FItem; }
    const TVatProportionCorrection& Correction() const { return FCorrection; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TNumberEdit* PreliminaryEdit() const { return FPreliminaryEdit; }
    TFilterComboBox* BasisCombo() const { return FBasisCombo; }
    TNumberEdit* TaxableEdit() const { return FTaxableEdit; }
    TNumberEdit* ExemptEdit() const { return FExemptEdit; }
    TNumberEdit* FinalEdit() const { return FFinalEdit; }
    QLineEdit* NotesEdit() const { return FNotesEdit; }
    QLabel* TurnoverInfo() const { return FTurnoverInfo; }
    QLabel* CorrectionInfo() const { return FCorrectionInfo; }
    TGridTableView* CorrectionView() const { return FCorrectionView; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* RecordButton() const { return FRecordButton; }
    QPushButton* CalculateButton() const { return FCalculateButton; }
    QPushButton* TakeButton() const { return FTakeButton; }

protected:
    QWidget* InitialFocus() override;

private:
    int ShownYear() const;
    void UpdateTurnoverInfo();
    void RefreshCorrection();
    void RecordClick();

    // Plain pointers passed in by the caller; both stores have to stay alive as long as the form
    // uses them.
    TVatProportionRepository* FRepository;
    TVatRegisterRepository* FVatRegister;
    TCompany FCompany;
    QString FLogin;
    bool FCanEdit;
    TDateTime FToday;
    std::vector<int> FYears;
    TVatProportionYear FItem;
    TVatProportionCorrection FCorrection;
    bool FLoading = false;
    TFilterComboBox* FYearCombo = nullptr;
    TNumberEdit* FPreliminaryEdit = nullptr;
    TFilterComboBox* FBasisCombo = nullptr;
    TNumberEdit* FTaxableEdit = nullptr;
    TNumberEdit* FExemptEdit = nullptr;
    TNumberEdit* FFinalEdit = nullptr;
    QLineEdit* FNotesEdit = nullptr;
    QLabel* FTurnoverInfo = nullptr;
    QLabel* FCorrectionInfo = nullptr;
    TGridTableView* FCorrectionView = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FRecordButton = nullptr;
    QPushButton* FCalculateButton = nullptr;
    QPushButton* FTakeButton = nullptr;
};
