/*
 * Declares a form that keeps the scope of the check next to its last result, so the check can be
 * repeated and printed without passing the arguments again.
 */
#pragma once
// The month's reconciliation with KSeF in a modal window: the findings in a grid under a summary line,
// checked again on request and printed through the print preview.

#include "db/uCompany.h"
#include "ksef/inbox/uKsefReconciliation.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QPushButton;
class TDbConnection;

using TKsefReconciliationPrinterProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmKsefReconciliation : public TAppCodeForm {
    Q_OBJECT
public:
    // These values are grid column indexes. A new column needs its place here and the same place
    // among the constructor's AddGridColumn calls.
    enum TColumn { rcSeverity, rcKind, rcDocument, rcCounterparty, rcKsefNumber, rcProgram, rcKsef, rcMessage };

    explicit TfrmKsefReconciliation(QWidget* AOwner = nullptr);

    void Initialize(TDbConnection* AConnection, const TCompany& ACompany, int AYear, int AMonth, bool ACashMethod);
    void Run();
    bool Print();
    static void Execute(TDbConnection* AConnection, const TCompany& ACompany, int AYear, int AMonth, bool ACashMethod);

    // The reference points at the member that the next Run overwrites, so copy the result if it
    // has to survive another check.
    const TKsefReconciliationResult& Result() const { return FResult; }
    TGridTableView* View() const { return FView; }
    QString SummaryText() const;
    QPushButton* RunButton() const { return FRunButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    // With an empty function Print still builds the document and returns true.
    TKsefReconciliationPrinterProc FPrinter;

    QWidget* InitialFocus() override;

private:
    // Held as a plain pointer and not deleted here, so the connection must outlive every Run.
    TDbConnection* FConnection = nullptr;
    TCompany FCompany;
    int FYear = 0;
    int FMonth = 0;
    bool FCashMethod = false;
    TKsefReconciliationResult FResult;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FRunButton = nullptr;
    QPushButton* FPrintButton = nullptr;
};
