#pragma once
// One card taken out of the register by sale, withdrawal to private property or free transfer: the disposal
// fields stored on the card, then the internal VAT document "WEW" of a transfer recorded in the sales VAT
// register, or the sale invoice created through the function the caller gives. The information line explains
// the tax consequences while the user types.

#include "assets/register/uFixedAssetRepository.h"
#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;
class TVatRegisterRepository;

// Creates the sale invoice of the card's disposal: true with the saved invoice's id, and its number when it was
// issued (empty for a working invoice).
using TFixedAssetSaleInvoiceFunc = std::function<bool(const TFixedAsset& AAsset, int& AInvoiceId, QString& AInvoiceNumber)>;

// The kinds this window records, in the order of its box; the other kinds are recorded on the card.
QList<TDisposalKind> DisposalKinds();

class TfrmFixedAssetDisposal : public TAppCodeForm {
    Q_OBJECT
public:
    // ARepository and AVatRegister are not owned; no repository raises EArgumentNilException, no VAT register
    // means no right to change it, no function no invoice from here. AToday 0 is the system date.
    TfrmFixedAssetDisposal(QWidget* AOwner, TFixedAssetRepository* ARepository, const TFixedAsset& AAsset, const TCompany& ACompany,
                           TVatRegisterRepository* AVatRegister, const TFixedAssetSaleInvoiceFunc& ASaleInvoicing, TDateTime AToday);
    // Shows the window modally. True when the disposal was saved on the card (also when its VAT document or
    // invoice then failed: AIsError); AAsset is then the saved card.
    static bool Execute(TFixedAssetRepository* ARepository, TFixedAsset& AAsset, const TCompany& ACompany,
                        TVatRegisterRepository* AVatRegister, const TFixedAssetSaleInvoiceFunc& ASaleInvoicing, QString& AResultText,
                        bool& AIsError);

    // Only the three kinds of the box are taken.
    void SetKind(TDisposalKind AKind);
    TDisposalKind SelectedKind() const;
    QString SelectedRate() const;
    // The card as the controls would store it.
    TFixedAsset EditedAsset() const;
    // The stored card links a sale invoice or an internal VAT document.
    bool IsPosted() const;
    // "Zapisz": true when the window may close.
    bool SaveDisposal();

    const TFixedAsset& Asset() const { return FAsset; }
    bool WasSaved() const { return FWasSaved; }
    const QString& ResultText() const { return FResultText; }
    bool ResultIsError() const { return FResultIsError; }
    QString InfoText() const;
    bool InfoIsWarning() const { return FInfoWarning; }
    QString VatText() const;

    TFilterComboBox* KindCombo() const { return FKind; }
    TDateEdit* DateEdit() const { return FDate; }
    TNumberEdit* ValueEdit() const { return FValue; }
    QCheckBox* ChargeVatCheck() const { return FChargeVat; }
    TFilterComboBox* RateCombo() const { return FRate; }
    QLineEdit* DocumentEdit() const { return FDocument; }
    QCheckBox* PostVatCheck() const { return FPostVat; }
    QCheckBox* CreateInvoiceCheck() const { return FCreateInvoice; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    void LoadValues();
    void KindChanged();
    void InputChanged();
    void UpdateControls();
    void UpdateInfo();
    bool RecordVatDocument(QString& AText);
    bool CreateSaleInvoice(QString& AText);

    TFixedAssetRepository* FRepository;
    TCompany FCompany;
    TFixedAsset FAsset;
    TFixedAssetChanges FChanges;
    QList<TVehicle> FVehicles;
    TDateTime FTransition = 0;
    TBusinessSuspensions FSuspensions;
    TVatRegisterRepository* FVatRegister;
    TFixedAssetSaleInvoiceFunc FSaleInvoicing;
    TDateTime FToday = 0;
    bool FLoading = false;
    bool FWasSaved = false;
    QString FResultText;
    bool FResultIsError = false;
    bool FInfoWarning = false;

    TFilterComboBox* FKind = nullptr;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FValue = nullptr;
    QCheckBox* FChargeVat = nullptr;
    TFilterComboBox* FRate = nullptr;
    QLabel* FVatText = nullptr;
    QLineEdit* FDocument = nullptr;
    QCheckBox* FPostVat = nullptr;
    QCheckBox* FCreateInvoice = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
