#pragma once
// The VAT corrections of the company's fixed assets (yearly, at a sale, of a vehicle's use): which are ahead,
// due or already in the VAT register; due ones are recorded there as internal documents in K_44.

#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uVatAdjustment91.h"
#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QPushButton;
class TVatRegisterRepository;

enum class TVatAdjustmentState { vasFuture, vasDue, vasRecorded };
using enum TVatAdjustmentState;

struct TVatAdjustmentRow {
    TVatAdjustment Adjustment;
    QString AssetName;
    TVatAdjustmentState State = vasFuture;
    QString RecordedPeriod;
};
using TVatAdjustmentRows = QList<TVatAdjustmentRow>;

using TVatAdjustmentsPrintProc = std::function<void(const TPrintDocument& ADocument)>;
using TVatAdjustmentsConfirmFunc = std::function<bool(const QString& AQuestion)>;

class TfrmVatAdjustments91 : public TAppCodeForm {
    Q_OBJECT
public:
    // AAssets is required; AVatRegister none means a view without recording. Neither is owned.
    TfrmVatAdjustments91(QWidget* AOwner, TFixedAssetRepository* AAssets, TVatRegisterRepository* AVatRegister,
                         const TCompany& ACompany, bool ACanEdit, TDateTime AToday, const TFinalProportionFunc& AFinalProportion);
    static void Execute(TFixedAssetRepository* AAssets, TVatRegisterRepository* AVatRegister, const TCompany& ACompany, bool ACanEdit,
                        const TFinalProportionFunc& AFinalProportion);

    void LoadRows();
    int SelectedIndex() const;
    bool RecordAdjustment(int AIndex);
    int RecordAllDue();
    // "Ujmij wszystkie należne": asks first.
    int RecordAllConfirmed();
    TPrintDocument BuildDocument() const;
    QString StateText(const TVatAdjustmentRow& ARow) const;

    const TVatAdjustmentRows& Rows() const { return FRows; }
    TGridTableView* View() const { return FView; }
    QString SummaryText() const;
    QPushButton* RecordButton() const { return FRecordButton; }
    QPushButton* RecordAllButton() const { return FRecordAllButton; }
    TVatAdjustmentsPrintProc& PrintProc() { return FPrintProc; }
    TVatAdjustmentsConfirmFunc& ConfirmFunc() { return FConfirm; }

private:
    void RecordRow(int AIndex);

    TFixedAssetRepository* FAssets;
    TVatRegisterRepository* FVatRegister;
    TCompany FCompany;
    bool FCanEdit;
    TDateTime FToday = 0;
    TFinalProportionFunc FFinalProportion;
    TVatAdjustmentRows FRows;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FRecordButton = nullptr;
    QPushButton* FRecordAllButton = nullptr;
    TVatAdjustmentsPrintProc FPrintProc;
    TVatAdjustmentsConfirmFunc FConfirm;
};
