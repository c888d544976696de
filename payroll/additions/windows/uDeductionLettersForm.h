#pragma once
// The dialog in which a letter to the bailiff about one seizure is prepared and previewed; it stores nothing.

#include "payroll/additions/windows/uDeductionLetters.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <functional>

using TDeductionLetterPreviewProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmDeductionLetter : public TAppCodeForm {
    Q_OBJECT
public:
    // ADay 0: the current date.
    TfrmDeductionLetter(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TDeductionTitle& ATitle,
                        TDateTime ADay);
    static void Execute(TPayrollRepository* ARepository, const TCompany& ACompany, const TDeductionTitle& ATitle, TDateTime ADay);

    TDeductionLetterOptions Options() const;
    TPrintDocument Document() const;
    // Builds the letter and hands it to the preview; false with the message in the status line when it cannot.
    bool Preview();
    void KindChanged();

    TDeductionLetterPreviewProc& PreviewProc() { return FPreview; }

private:
    TDeductionLetterKind SelectedKind() const;

    TPayrollRepository* FRepository;
    TCompany FCompany;
    TDeductionTitle FTitle;
    TFilterComboBox* FKind = nullptr;
    QLineEdit* FPlace = nullptr;
    TDateEdit* FDate = nullptr;
    QLineEdit* FSignatory = nullptr;
    TDateEdit* FEndDate = nullptr;
    QLineEdit* FNewEmployer = nullptr;
    QPlainTextEdit* FChange = nullptr;
    QLabel* FInfo = nullptr;
    TDeductionLetterPreviewProc FPreview;
};
