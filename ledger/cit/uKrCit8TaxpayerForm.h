#pragma once
// The taxpayer's data of a CIT-8 return: the tax office, the registered address and, for a correction, its
// kind with the justification. It edits a copy of the return; the return window stores it.

#include "ledger/cit/uKrCit8.h"
#include "ledger/statements/uKrSubjectAddress.h"
#include "ui/uAppCodeForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFilterComboBox;

class TfrmKrCit8Taxpayer : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrCit8Taxpayer(QWidget* AOwner, const TKrCit8Return& AReturn, bool ACanEdit);
    // True when "Zapisz" took the data over; AReturn then holds the edited copy.
    static bool Execute(TKrCit8Return& AReturn, bool ACanEdit);

    bool Apply();
    QWidget* InitialFocus() override;

    const TKrCit8Return& Cit8Return() const { return FReturn; }
    QLineEdit* NipEdit() const { return FNip; }
    QLineEdit* FullNameEdit() const { return FFullName; }
    TFilterComboBox* TaxOfficeCombo() const { return FAddress.TaxOffice; }
    QLineEdit* CountryEdit() const { return FAddress.Country; }
    QLineEdit* ProvinceEdit() const { return FAddress.Province; }
    QLineEdit* DistrictEdit() const { return FAddress.District; }
    QLineEdit* CommuneEdit() const { return FAddress.Commune; }
    QLineEdit* StreetEdit() const { return FAddress.Street; }
    QLineEdit* HouseEdit() const { return FAddress.House; }
    QLineEdit* FlatEdit() const { return FAddress.Flat; }
    QLineEdit* CityEdit() const { return FAddress.City; }
    QLineEdit* PostCodeEdit() const { return FAddress.PostCode; }
    TFilterComboBox* CorrectionKindCombo() const { return FCorrectionKind; }
    QPlainTextEdit* JustificationMemo() const { return FJustification; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    bool Refuse(QWidget* AControl, const QString& AMessage);

    TKrCit8Return FReturn;
    bool FCanEdit = false;
    TKrSubjectAddress FAddress;
    QLineEdit* FNip = nullptr;
    QLineEdit* FFullName = nullptr;
    TFilterComboBox* FCorrectionKind = nullptr;
    QPlainTextEdit* FJustification = nullptr;
    QPushButton* FSaveButton = nullptr;
};
