#pragma once
// The fixed positions of the extra parts (cash flow by both methods, changes in equity, income-tax
// reconciliation), the same for every structure, and the named account groups their formulas use.

#include "ledger/statements/uKrStatement.h"

// One row of the extra table.
struct TKrExtraPositionData {
    int P;
    const char* E;
    const char* Par;
    int L;
    bool Leaf;
    bool Req;
    bool Cont;
    const char* Sym;
    const char* F;
    const char* N;
};

// One named account group: the condition list of micro, small and other units and of non-profit ones.
struct TKrExtraGroupData {
    const char* Name;
    const char* Other;
    const char* NonProfit;
    const char* Caption;
};

TKrStatementPosition MakeExtraPosition(TKrStatementStructure AStructure, const TKrExtraPositionData& ARow);
TKrStatementPositions ExtraPositions(TKrStatementStructure AStructure, TKrStatementPart APart);
bool FindExtraPosition(TKrStatementStructure AStructure, TKrStatementPart APart, const QString& AElement,
                       TKrStatementPosition& APosition);
// The name ignores case; an unknown group raises EKrStatementError.
QString ExtraGroupAccounts(const QString& AGroupName, bool ANonProfit);
// Every "{group}" replaced by the group's conditions; a "{" without a later "}" raises EKrStatementError.
QString ExpandExtraFormula(const QString& AFormula, bool ANonProfit);
QString CashAccounts(TKrStatementStructure AStructure);
int KrExtraPositionCount();
const TKrExtraPositionData& KrExtraPositionRow(int AIndex);
int KrExtraGroupCount();
const TKrExtraGroupData& KrExtraGroupRow(int AIndex);
