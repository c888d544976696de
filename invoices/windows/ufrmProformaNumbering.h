#pragma once
// The pro forma numbering of a company: the number pattern and its period, with the next number shown
// while the user types.

#include "invoices/proforma/uProformaRepository.h"
#include "ui/uAppCodeForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

class TfrmProformaNumbering : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmProformaNumbering(QWidget* AOwner, TProformaRepository* AProformas, bool ACanEdit, TDateTime AToday);

    // True when the window closed after saving.
    static bool Execute(TProformaRepository* AProformas, bool ACanEdit, TDateTime AToday);

    TProformaNumbering Numbering() const;
    void RefreshPreview();
    bool Save();

    QLineEdit* PatternEdit() const { return FPattern; }
    TFilterComboBox* PeriodCombo() const { return FPeriod; }
    QLabel* PreviewLabel() const { return FPreview; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* CloseButton() const { return FCloseButton; }

    QWidget* InitialFocus() override;

private:
    TProformaRepository* FProformas;
    bool FCanEdit;
    TDateTime FToday;
    QLineEdit* FPattern = nullptr;
    TFilterComboBox* FPeriod = nullptr;
    QLabel* FPreview = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FCloseButton = nullptr;
};
