#pragma once
// The numbering series of a company's invoices: the list of series, a series' symbol, pattern, kind and
// period, the last number of a period (so a company that changes programs mid-year continues its
// numbering), and the goods and services that choose a series by themselves.

#include "invoices/storage/uInvoiceRepository.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TGridTableView;
class TNumberEdit;

class TfrmInvoiceSeries : public TAppCodeForm {
    Q_OBJECT
public:
    // ACanEdit: the invoice list's edit right. Raises EArgumentNilException without a repository.
    TfrmInvoiceSeries(QWidget* AOwner, TInvoiceRepository* ARepository, const QString& ACompanyName, bool ACanEdit, TDateTime AToday);

    // True when anything was saved.
    static bool Execute(TInvoiceRepository* ARepository, const QString& ACompanyName, bool ACanEdit, TDateTime AToday);

    // Rereads the series and selects ASelectId (0 keeps the selection).
    void LoadSeries(int ASelectId);
    // The series of the editor: the selected one with the typed changes, or a new one after NewSeries.
    TInvoiceSeries EditedSeries() const;
    void NewSeries();
    bool SaveSeries();
    bool SetLastNumber();
    bool AssignProduct();
    bool UnassignProduct();
    bool Changed() const { return FChanged; }

    TGridTableView* SeriesView() const { return FSeriesView; }
    QLineEdit* SymbolEdit() const { return FSymbol; }
    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* PatternEdit() const { return FPattern; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TFilterComboBox* PeriodCombo() const { return FPeriod; }
    QCheckBox* DefaultCheck() const { return FDefault; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QLabel* PreviewLabel() const { return FPreview; }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    TDateEdit* CounterDateEdit() const { return FCounterDate; }
    TNumberEdit* LastNumberEdit() const { return FLastNumber; }
    QPushButton* LastNumberButton() const { return FLastNumberButton; }
    TGridTableView* ProductsView() const { return FProductsView; }
    TFilterComboBox* ProductCombo() const { return FProduct; }
    QPushButton* AssignButton() const { return FAssignButton; }
    QPushButton* UnassignButton() const { return FUnassignButton; }

    QWidget* InitialFocus() override;

private:
    int SelectedSeriesId() const;
    bool FindLoaded(int AId, TInvoiceSeries& ASeries) const;
    void ShowSeries(const TInvoiceSeries& ASeries);
    void SeriesSelected();
    void RefreshPreview();
    void LoadProducts();
    void UpdateActions();
    TDateTime CounterDate() const;
    bool Failed(const std::exception& AError);

    TInvoiceRepository* FRepository;
    bool FCanEdit;
    TDateTime FToday;
    bool FChanged = false;
    bool FLoading = false;
    int FEditedId = 0;   // 0 while a new series is typed
    TInvoiceSeriesList FSeries;
    TInvoiceSeriesProducts FChoices;
    TInvoiceSeriesProducts FAssigned;
    TGridTableView* FSeriesView = nullptr;
    QLineEdit* FSymbol = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FPattern = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FPeriod = nullptr;
    QCheckBox* FDefault = nullptr;
    QCheckBox* FActive = nullptr;
    QLabel* FPreview = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    TDateEdit* FCounterDate = nullptr;
    TNumberEdit* FLastNumber = nullptr;
    QPushButton* FLastNumberButton = nullptr;
    TGridTableView* FProductsView = nullptr;
    TFilterComboBox* FProduct = nullptr;
    QPushButton* FAssignButton = nullptr;
    QPushButton* FUnassignButton = nullptr;
    QLabel* FProductsNote = nullptr;
};
