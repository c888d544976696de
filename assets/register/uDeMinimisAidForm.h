/*
 * Declares two modal forms and the euro formatter that the register's list shares with them. The
 * usual way in is the static Execute, which builds the form, runs it and copies the record back
 * after a save. The public constructors, together with the accessors for single controls, also let
 * a caller drive a form without showing it. Both forms keep the last saved record beside the
 * controls, so what is on screen and what is stored can be read separately.
 */
#pragma once
// The two dialogs of the de minimis register: one aid, with the value of a one-off depreciation worked
// out from the asset and the rates and the running check against the three-year limit, and the
// applicant's data for the information form. Both save through the register, which checks the signed-in
// user's right; a refused save keeps the dialog open with the input.

#include "assets/register/uDeMinimisRepository.h"
#include "assets/register/uFixedAsset.h"
#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

// "300 000,00"
QString EuroAmountText(Currency AAmount);

// Keeps its own copies of the aid, the register's aids and the cards, but only borrows the
// repository, which must outlive the form. The copied aids serve the limit check alone and are not
// refreshed while the dialog is open.
class TfrmDeMinimisAid : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmDeMinimisAid(QWidget* AOwner, TDeMinimisRepository* ARepository, const TDeMinimisAid& AAid, const TDeMinimisAids& AAids,
                     const QString& AUser, TEuroRateFunc AEuroRate, const TFixedAssets& AAssets);
    // True when the aid was saved; AAid then holds it as stored.
    static bool Execute(TDeMinimisRepository* ARepository, TDeMinimisAid& AAid, const TDeMinimisAids& AAids, const QString& AUser,
                        TEuroRateFunc AEuroRate, const TFixedAssets& AAssets);

    // The aid as the dialog shows it.
    TDeMinimisAid Aid() const;
    // Has an effect only for a one-off depreciation.
    void Recalculate();
    // False means that the rate field was left as it was.
    bool FetchEuroRate();
    // May run a download that shows its progress; false means no grant date or no rate for it.
    bool FetchDiscountRate();
    void UpdateInfo();
    bool Save();
    // Has an effect only for a contribution holiday.
    void ApplyDateMode();
    void ApplyTheme() override;

    // The record passed to the constructor until Save succeeds, then the saved one; unsaved edits
    // show up only in Aid.
    const TDeMinimisAid& SavedAid() const { return FAid; }
    // Returns a reference so that the source of the rates can be exchanged. An empty provider, or
    // one that returns false, makes FetchDiscountRate use the process's current table.
    TDeMinimisRatesProvider& RatesProvider() { return FRatesProvider; }

    TDateEdit* GrantDateEdit() const { return FGrantDate; }
    TFilterComboBox* DateModeCombo() const { return FDateMode; }
    QLabel* PaymentInfo() const { return FPaymentInfo; }
    TNumberEdit* OneOffEdit() const { return FOneOff; }
    TNumberEdit* TaxRateEdit() const { return FTaxRate; }
    TNumberEdit* DiscountRateEdit() const { return FDiscountRate; }
    TNumberEdit* ValuePlnEdit() const { return FValuePln; }
    TNumberEdit* EuroRateEdit() const { return FEuroRateEdit; }
    TFilterComboBox* StateCombo() const { return FState; }
    QLineEdit* CertificateNoEdit() const { return FCertificateNo; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TFilterComboBox* AssetCombo() const { return FAsset; }
    QCheckBox* OfficeNotifiedCheck() const { return FOfficeNotified; }
    QLabel* LimitInfo() const { return FLimitInfo; }
    QLabel* EuroInfo() const { return FEuroInfo; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* EuroRateButton() const { return FEuroRateButton; }

private:
    TDeMinimisRepository* FRepository;
    TDeMinimisAid FAid;
    TDeMinimisAids FAids;
    QString FUser;
    TEuroRateFunc FEuroRate;
    // The rows of FAsset point into this list by position, so it must not be reordered after the
    // constructor has filled the combo.
    TFixedAssets FAssets;
    TDeMinimisRatesProvider FRatesProvider;
    // Set at the end of the constructor; UpdateInfo does nothing before that.
    bool FBuilt = false;

    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FAsset = nullptr;
    QLineEdit* FDescription = nullptr;
    TDateEdit* FGrantDate = nullptr;
    TFilterComboBox* FDateMode = nullptr;
    QLabel* FPaymentInfo = nullptr;
    QLineEdit* FGrantor = nullptr;
    QLineEdit* FLegalBasis = nullptr;
    QLineEdit* FAidForm = nullptr;
    TNumberEdit* FInitialValue = nullptr;
    TNumberEdit* FOneOff = nullptr;
    TNumberEdit* FStandardRate = nullptr;
    TNumberEdit* FTaxRate = nullptr;
    TNumberEdit* FDiscountRate = nullptr;
    TNumberEdit* FValuePln = nullptr;
    TNumberEdit* FEuroRateEdit = nullptr;
    QPushButton* FEuroRateButton = nullptr;
    QLabel* FEuroInfo = nullptr;
    QLabel* FLimitInfo = nullptr;
    TFilterComboBox* FState = nullptr;
    QLineEdit* FCertificateNo = nullptr;
    TDateEdit* FCertificateDate = nullptr;
    QCheckBox* FOfficeNotified = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QPushButton* FSaveButton = nullptr;
};

// Works like the aid dialog but has no values to compute, so no control triggers a recalculation.
// The company is used only for the texts during construction and is not kept.
class TfrmDeMinimisApplicant : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmDeMinimisApplicant(QWidget* AOwner, TDeMinimisRepository* ARepository, const TDeMinimisApplicant& AApplicant,
                           const TCompany& ACompany);
    static bool Execute(TDeMinimisRepository* ARepository, TDeMinimisApplicant& AApplicant, const TCompany& ACompany);

    // The data as typed, before any check or save.
    TDeMinimisApplicant Applicant() const;
    bool Save();
    // Null for an index outside 0 to 4.
    QCheckBox* GetLinkCheck(int AIndex) const;

    const TDeMinimisApplicant& SavedApplicant() const { return FApplicant; }
    QLineEdit* CommuneEdit() const { return FCommune; }
    QLineEdit* PkdEdit() const { return FPkd; }
    QLineEdit* LinkedTaxIdsEdit() const { return FLinkedTaxIds; }
    TNumberEdit* LinkedAidEdit() const { return FLinkedAid; }
    QLineEdit* PersonEdit() const { return FPerson; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    TDeMinimisRepository* FRepository;
    TDeMinimisApplicant FApplicant;

    QLineEdit* FCommune = nullptr;
    QLineEdit* FLegalForm = nullptr;
    TFilterComboBox* FSize = nullptr;
    QLineEdit* FPkd = nullptr;
    QCheckBox* FPkd2007 = nullptr;
    TDateEdit* FFounded = nullptr;
    // The index is the bit number in the applicant's Links mask.
    QCheckBox* FLinks[5] = {};
    QLineEdit* FLinkedTaxIds = nullptr;
    TNumberEdit* FLinkedAid = nullptr;
    // The index is the bit number in the applicant's Reorganization mask.
    QCheckBox* FReorganizations[4] = {};
    QPlainTextEdit* FReorganizationNotes = nullptr;
    QCheckBox* FFishery = nullptr;
    QCheckBox* FAgriculture = nullptr;
    QCheckBox* FAidForAgriFishery = nullptr;
    QLineEdit* FSeparation = nullptr;
    QCheckBox* FSameCosts = nullptr;
    QLineEdit* FPerson = nullptr;
    QLineEdit* FPosition = nullptr;
    QLineEdit* FPhone = nullptr;
    QPushButton* FSaveButton = nullptr;
};
