#pragma once
// The components of one purchase line that pays for a leased or insured car (capital, interest, premiums,
// fees), recognised from the line's name or typed, with a preview of the line's cost in the revenue and
// expense book under the vehicle's cost rule. Writes nothing: the line window takes the components back.

#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/model/uPurchaseVehicleRules.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class TFilterComboBox;
class TNumberEdit;

// An amount as the purchase windows write it: "1 234,50".
QString PurchaseMoneyText(Currency AAmount);

class TfrmPurchaseLineParts : public TAppCodeForm {
    Q_OBJECT
public:
    // AAttachmentsOpener opens the invoice's attachments; without it there is no "Plik polisy..." button. ABooks: the
    // company keeps books of account, so the texts speak of tax costs, not of KPiR.
    TfrmPurchaseLineParts(QWidget* AOwner, const QList<TPurchaseLinePart>& AParts, const QString& ALineName, Currency ALineNet,
                          Currency ALineCost, const TPurchaseVehicleCostRule& ARule, bool AHasRule, bool ACanEdit,
                          std::function<void()> AAttachmentsOpener, bool ABooks = false);

    // On OK AParts becomes the window's components and the result is true.
    static bool Execute(QList<TPurchaseLinePart>& AParts, const QString& ALineName, Currency ALineNet, Currency ALineCost,
                        const TPurchaseVehicleCostRule& ARule, bool AHasRule, bool ACanEdit, std::function<void()> AAttachmentsOpener,
                        bool ABooks = false);

    const QList<TPurchaseLinePart>& Parts() const { return FParts; }
    // The focused component, -1 when none.
    int SelectedIndex() const;
    bool AddPart(TPurchaseLinePartKind AKind, Currency AAmount, Currency AInsuredValue);
    bool ChangePart(int AIndex, TPurchaseLinePartKind AKind, Currency AAmount, Currency AInsuredValue);
    bool DeletePart(int AIndex);
    bool DetectFromName();
    void ClearParts();
    // True when the components may be taken: none, or summing to the line's net.
    bool Save();

    TGridTableView* View() const { return FView; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TNumberEdit* InsuredEdit() const { return FInsured; }
    QPushButton* AddPartButton() const { return FAddButton; }
    QPushButton* ChangeButton() const { return FChangeButton; }
    QPushButton* DeletePartButton() const { return FDeleteButton; }
    QPushButton* DetectButton() const { return FDetectButton; }
    QPushButton* ClearButton() const { return FClearButton; }
    QPushButton* AttachmentsButton() const { return FAttachmentsButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QLabel* SumInfo() const { return FSumInfo; }
    QLabel* CostInfo() const { return FCostInfo; }

    QWidget* InitialFocus() override;

private:
    Currency Remaining() const;
    TPurchaseLinePartKind SelectedKind() const;
    void Refresh();
    void UpdateControls();
    void ShowFocusedPart();
    void PresetRemaining();

    QList<TPurchaseLinePart> FParts;
    QString FLineName;
    Currency FLineNet;
    Currency FLineCost;
    TPurchaseVehicleCostRule FRule;
    bool FHasRule;
    bool FCanEdit;
    bool FBooks;
    std::function<void()> FAttachmentsOpener;
    bool FLoading = false;

    TGridTableView* FView = nullptr;
    TFilterComboBox* FKind = nullptr;
    TNumberEdit* FAmount = nullptr;
    TNumberEdit* FInsured = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FChangeButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FDetectButton = nullptr;
    QPushButton* FClearButton = nullptr;
    QPushButton* FAttachmentsButton = nullptr;
    QLabel* FSumInfo = nullptr;
    QLabel* FCostInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
