#pragma once
// The built-in position definitions of the financial statement for one structure and part: symbol, name,
// XML element, level, side, formula and whether the position is required, with the check of the part's
// definitions. Reads only.

#include "ledger/statements/uKrStatement.h"
#include "ui/drafts/uAppRecordListForm.h"

class TFilterComboBox;
class QLabel;

class TfrmKrStatementDefinitions : public TAppRecordListForm {
    Q_OBJECT
public:
    TfrmKrStatementDefinitions(QWidget* AOwner, TKrStatementStructure AStructure, TKrStatementPart APart);
    static void Execute(TKrStatementStructure AStructure, TKrStatementPart APart);

    TKrStatementStructure Structure() const;
    TKrStatementPart Part() const;
    void SetStructure(TKrStatementStructure AStructure, TKrStatementPart APart);

    const TKrStatementPositions& Positions() const { return FPositions; }
    TFilterComboBox* StructureCombo() const { return FStructureCombo; }
    TFilterComboBox* PartCombo() const { return FPartCombo; }
    TAppGridSearch* Search() const { return GridSearch(); }

protected:
    int RecordCount() const override { return static_cast<int>(FPositions.size()); }
    int RecordId(int AIndex) const override { return AIndex + 1; }
    void LoadRecords(int ASelectId) override;

private:
    void FillParts(TKrStatementPart AKeep);
    void RefreshPositions();

    TKrStatementPositions FPositions;
    QList<TKrStatementPart> FParts;
    TFilterComboBox* FStructureCombo = nullptr;
    TFilterComboBox* FPartCombo = nullptr;
    QLabel* FSummary = nullptr;
};
