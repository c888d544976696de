#pragma once
// One manual entry of the monthly VAT register: a sale or a purchase with its JPK_V7 markings and its amounts
// by JPK field, checked by the register's rules and stored through the register. Amounts are read exactly
// (at most grosze) as they are typed, and the entry's tax is shown beside them.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "vat/model/uVatRegister.h"

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDateEdit;
class TFilterComboBox;
class TVatRegisterRepository;

class TfrmVatRegisterEntry : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmVatRegisterEntry(QWidget* AOwner = nullptr);
    ~TfrmVatRegisterEntry() override;

    // True with the stored entry after "Zapisz"; AEntry unchanged otherwise.
    static bool Execute(TVatRegisterRepository* ARepository, TVatRegisterEntry& AEntry, const TCompany& ACompany);

    void Initialize(TVatRegisterRepository* ARepository, const TVatRegisterEntry& AEntry, const TCompany& ACompany);
    void ShowEntry(const TVatRegisterEntry& AEntry);
    bool TryGetEdited(TVatRegisterEntry& AEntry, QString& AError) const;
    bool Save();

    const TVatRegisterEntry& Entry() const { return FEntry; }
    TVatRegisterKind Kind() const;
    QLineEdit* AmountEdit(TJpkField AField) const { return FAmountEdits[static_cast<std::size_t>(AField)]; }
    QString TotalsText() const;
    QTabWidget* Tabs() const;
    // 0 "Dokument", 1 "Kwoty", 2 "Oznaczenia".
    int CurrentTab() const;

    TFilterComboBox* KindCombo() const { return cbKind; }
    QSpinBox* YearEdit() const { return seYear; }
    TFilterComboBox* MonthCombo() const { return cbMonth; }
    QLineEdit* NumberEdit() const { return edNumber; }
    TDateEdit* IssueDateEdit() const { return deIssueDate; }
    TDateEdit* DeliveryDateEdit() const { return deDeliveryDate; }
    TDateEdit* ReceiptDateEdit() const { return deReceiptDate; }
    TFilterComboBox* DocumentTypeCombo() const { return cbDocumentType; }
    QCheckBox* ImportCheck() const { return chkImport; }
    QLineEdit* CountryEdit() const { return edCountry; }
    QLineEdit* TaxIdEdit() const { return edTaxId; }
    QLineEdit* NameEdit() const { return edName; }
    TFilterComboBox* KsefMarkerCombo() const { return cbKsefMarker; }
    QLineEdit* KsefNumberEdit() const { return edKsefNumber; }
    QLineEdit* NotesEdit() const { return edNotes; }
    TGridTableView* GtuList() const { return grdGtu; }
    TGridTableView* ProcedureList() const { return grdProcedures; }
    QCheckBox* Correction89aCheck() const { return chkCorrection89a; }
    TDateEdit* DueDateEdit() const { return deDueDate; }
    TDateEdit* PaymentDateEdit() const { return dePaymentDate; }
    QPushButton* SaveButton() const { return btnSave; }

protected:
    QWidget* InitialFocus() override;

private:
    void cbKindPropertiesChange();
    void cbDocumentTypePropertiesChange();
    void chkImportPropertiesChange();
    void RefreshVisibility();
    void UpdateTotals();
    void FillDocumentTypes(TVatRegisterKind AKind);
    void FocusField(TVatRegisterField AField);
    void ShowTab(int AIndex);
    void ApplyColours();

    TVatRegisterRepository* FRepository = nullptr;
    TCompany FCompany;
    TVatRegisterEntry FEntry;
    bool FLoading = false;
    std::array<QLineEdit*, JpkFieldCount> FAmountEdits{};

    TLayoutGroup* FTabs = nullptr;
    TFilterComboBox* cbKind = nullptr;
    QSpinBox* seYear = nullptr;
    TFilterComboBox* cbMonth = nullptr;
    QLineEdit* edNumber = nullptr;
    TDateEdit* deIssueDate = nullptr;
    TDateEdit* deDeliveryDate = nullptr;
    TDateEdit* deReceiptDate = nullptr;
    TFilterComboBox* cbDocumentType = nullptr;
    QCheckBox* chkImport = nullptr;
    QLineEdit* edCountry = nullptr;
    QLineEdit* edTaxId = nullptr;
    QLineEdit* edName = nullptr;
    TFilterComboBox* cbKsefMarker = nullptr;
    QLineEdit* edKsefNumber = nullptr;
    QLineEdit* edNotes = nullptr;
    QLabel* lblTotals = nullptr;
    TGridTableView* grdGtu = nullptr;
    TGridTableView* grdProcedures = nullptr;
    QCheckBox* chkCorrection89a = nullptr;
    TDateEdit* deDueDate = nullptr;
    TDateEdit* dePaymentDate = nullptr;
    QPushButton* btnSave = nullptr;
};

// The JPK_VAT window opens an entry through this, so that its tests can answer instead.
using TVatRegisterEntryRunner = std::function<bool(TVatRegisterRepository* ARepository, TVatRegisterEntry& AEntry, const TCompany& ACompany)>;
// An empty runner restores TfrmVatRegisterEntry::Execute.
void SetVatRegisterEntryRunner(TVatRegisterEntryRunner ARunner);
bool RunVatRegisterEntry(TVatRegisterRepository* ARepository, TVatRegisterEntry& AEntry, const TCompany& ACompany);
