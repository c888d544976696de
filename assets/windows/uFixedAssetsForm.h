#pragma once
// The register of one company's fixed and intangible assets: every card with its tax depreciation on the
// working day, filtered and totalled, the de minimis reminders, and every action on the register. The card,
// disposal, write-offs, suspensions, VAT adjustments and de minimis windows are opened through replaceable
// function values whose defaults open the real windows; after each change the list is read again.

#include "assets/register/uDeMinimis.h"
#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uFixedAssetDisposalForm.h"
#include "assets/windows/uFixedAssetPrints.h"
#include "db/uCompany.h"
#include "ui/drafts/uAppRecordListForm.h"
#include "users/uUsers.h"

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class TFilterComboBox;
class TVatRegisterRepository;

enum class TFixedAssetFilter { ffInUse, ffAll, ffDisposed, ffIntangible };
using enum TFixedAssetFilter;

// Edits the card (a new one when its Id is 0); True when it was saved, AAsset then holding the saved card.
using TFixedAssetEditorFunc = std::function<bool(TFixedAsset& AAsset)>;
// Records a disposal; True when something was saved; the text goes to the status, red when AIsError.
using TFixedAssetDisposalEditorFunc = std::function<bool(TFixedAsset& AAsset, QString& AResultText, bool& AIsError)>;
using TFixedAssetsProc = std::function<void()>;
using TFixedAssetsBoolFunc = std::function<bool()>;
using TFixedAssetsPrintProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmFixedAssets : public TAppRecordListForm {
    Q_OBJECT
public:
    // ARepository is not owned (the opener ties it to the window); none raises EArgumentNilException.
    // AToday 0 means the system date.
    TfrmFixedAssets(QWidget* AOwner, TFixedAssetRepository* ARepository, const TCompany& ACompany, const TUser& AUser,
                    bool ACanEdit, TDateTime AToday);

    // Reads everything again and focuses the card ASelectId (0: the card focused now).
    void LoadAssets(int ASelectId);
    void SetFilter(TFixedAssetFilter AFilter);
    TFixedAssetFilter Filter() const;
    bool AddAsset(TFixedAssetKind AKind);
    bool EditAsset(int AIndex);
    // The "Usuń" button: asks first.
    bool DeleteSelected();
    bool DeleteAsset(int AIndex);
    bool DisposeAsset(int AIndex);
    bool EditSuspensions();
    void EditDepreciation();
    void ShowVatAdjustments();
    void ShowDeMinimis();
    void PrintRegister(int AYear);
    void PrintTable(int AYear);
    bool PrintReceipt();

    // The seller's correction of a returned card, read from the purchase register.
    bool PurchaseReturnDocument(const TFixedAsset& AAsset, QString& ADocument, TDateTime& ADate);
    // The company's final VAT proportion of a year, -1 when unknown.
    int FinalProportion(int AYear);
    TDeMinimisAids LoadDeMinimisAids();

    const TFixedAssetPlannedList& Items() const { return FVisible; }
    const TFixedAssetPlannedList& AllItems() const { return FAll; }
    QString SummaryText() const;

    TFixedAssetEditorFunc& AssetEditor() { return FAssetEditor; }
    TFixedAssetDisposalEditorFunc& DisposalEditor() { return FDisposalEditor; }
    TFixedAssetSaleInvoiceFunc& SaleInvoicing() { return FSaleInvoicing; }
    TFixedAssetsProc& DepreciationEditor() { return FDepreciationEditor; }
    TFixedAssetsBoolFunc& SuspensionEditor() { return FSuspensionEditor; }
    TFixedAssetsProc& VatAdjustmentsViewer() { return FVatAdjustmentsViewer; }
    TVatRegisterRepository*& VatRegister() { return FVatRegister; }
    TFixedAssetsPrintProc& PrintProc() { return FPrintProc; }
    TFixedAssetsProc& DeMinimisViewer() { return FDeMinimisViewer; }
    TEuroRateFunc& EuroRate() { return FEuroRate; }
    QString& TaxOffice() { return FTaxOffice; }

    TFilterComboBox* FilterCombo() const { return FFilter; }
    QPushButton* AddButtonControl() const { return FAddButton; }
    QPushButton* AddIntangibleButton() const { return FAddIntangibleButton; }
    QPushButton* EditButtonControl() const { return FEditButton; }
    QPushButton* DeleteButtonControl() const { return FDeleteButton; }
    QPushButton* DisposalButton() const { return FDisposalButton; }

protected:
    int RecordCount() const override { return static_cast<int>(FVisible.size()); }
    int RecordId(int AIndex) const override { return FVisible.at(AIndex).Asset.Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    bool MatchesFilter(const TFixedAssetPlanned& AItem) const;
    bool DefaultEditor(TFixedAsset& AAsset);
    bool OpenEditor(TFixedAsset& AAsset);
    QString CancelReturnedAssetAid(const TFixedAsset& AAsset);
    void SetDefaultCollaborators();

    TFixedAssetRepository* FRepository;
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit;
    TDateTime FToday;
    TFixedAssetPlannedList FAll;
    TFixedAssetPlannedList FVisible;
    TFilterComboBox* FFilter = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FAddIntangibleButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FDisposalButton = nullptr;
    TFixedAssetEditorFunc FAssetEditor;
    bool FEditorChanged = false;
    TFixedAssetDisposalEditorFunc FDisposalEditor;
    TFixedAssetSaleInvoiceFunc FSaleInvoicing;
    TFixedAssetsProc FDepreciationEditor;
    TFixedAssetsBoolFunc FSuspensionEditor;
    TFixedAssetsProc FVatAdjustmentsViewer;
    TVatRegisterRepository* FVatRegister = nullptr;
    TFixedAssetsPrintProc FPrintProc;
    TFixedAssetsProc FDeMinimisViewer;
    TEuroRateFunc FEuroRate;
    QString FTaxOffice;
    bool FLoading = false;
};
