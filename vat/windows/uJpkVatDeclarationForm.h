#pragma once
// The declaration part of a JPK_V7M / JPK_V7K file completed before the file is made: the cash-register
// relief, the refund of the surplus with its term and the part credited to future liabilities, the P_63 -
// P_67 markings and, for a correction, its reason. The settlement is shown as it is typed; amounts are
// whole złoty.

#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "vat/jpk/uJpkVat.h"

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

// Receives the declaration printout instead of the preview.
using TJpkVatPrinter = std::function<void(const TPrintDocument& ADocument)>;

class TfrmJpkVatDeclaration : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmJpkVatDeclaration(QWidget* AOwner = nullptr);
    ~TfrmJpkVatDeclaration() override;

    // True with the completed request when the window closed with "Utwórz plik"; ARequest unchanged otherwise.
    static bool Execute(TJpkVatRequest& ARequest);
    // Blanks and no-break spaces ignored; empty is 0; a negative number, decimals or other separators are refused.
    static bool TryParseWhole(const QString& AText, std::int64_t& AValue);

    void Initialize(const TJpkVatRequest& ARequest);
    // The request with what the window holds; false (and the status line naming the field) for a wrong amount.
    bool ReadRequest(TJpkVatRequest& ARequest);
    void UpdateSummary();
    bool Preview();
    bool Accept();

    const TJpkVatRequest& Request() const { return FRequest; }
    QString SummaryText() const;
    TJpkVatPrinter Printer;

    QLineEdit* ReliefEdit() const { return edRelief; }
    QLineEdit* RefundEdit() const { return edRefund; }
    TFilterComboBox* RefundTermCombo() const { return cbRefundTerm; }
    QLineEdit* OffsetEdit() const { return edOffset; }
    QLineEdit* OffsetObligationEdit() const { return edOffsetObligation; }
    QCheckBox* MarkingCheck(int AIndex) const { return FMarkings.at(static_cast<std::size_t>(AIndex)); }
    QLineEdit* ReasonEdit() const { return edReason; }
    QPushButton* PreviewButton() const { return btnPreview; }
    QPushButton* OkButton() const { return btnOk; }

protected:
    QWidget* InitialFocus() override;

private:
    void ValueChange();
    void btnOkClick();
    void ApplyColours();

    TJpkVatRequest FRequest;
    bool FLoading = false;
    QLabel* lblSummary = nullptr;
    QLineEdit* edRelief = nullptr;
    QLineEdit* edRefund = nullptr;
    TFilterComboBox* cbRefundTerm = nullptr;
    QLineEdit* edOffset = nullptr;
    QLineEdit* edOffsetObligation = nullptr;
    std::array<QCheckBox*, JpkVatDeclarationFlagCount> FMarkings{};
    TLayoutGroup* FReasonGroup = nullptr;
    QLineEdit* edReason = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnOk = nullptr;
};

// The JPK_VAT window opens the declaration through this, so that its tests can answer instead.
using TJpkVatDeclarationRunner = std::function<bool(TJpkVatRequest& ARequest)>;
// An empty runner restores TfrmJpkVatDeclaration::Execute.
void SetJpkVatDeclarationRunner(TJpkVatDeclarationRunner ARunner);
bool RunJpkVatDeclaration(TJpkVatRequest& ARequest);
