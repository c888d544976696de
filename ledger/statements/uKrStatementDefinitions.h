#pragma once
// The fixed positions of the base parts of every statement structure (balance sheet and the profit and
// loss variants) and the look-ups the calculators, the store and the windows obtain positions through.

#include "ledger/statements/uKrStatement.h"

// One row of the base table.
struct TKrPositionData {
    int S;
    int P;
    const char* E;
    const char* Par;
    int L;
    const char* Side;
    bool Leaf;
    bool Req;
    const char* F;
    const char* N;
};

TKrStatementPosition MakePosition(const TKrPositionData& ARow);
// The positions of a part in printed order; an extra part comes from the extra table, a part the
// structure does not have is empty.
TKrStatementPositions StatementPositions(TKrStatementStructure AStructure, TKrStatementPart APart);
// Case matters in the element.
bool FindStatementPosition(TKrStatementStructure AStructure, TKrStatementPart APart, const QString& AElement,
                           TKrStatementPosition& APosition);
QList<TKrStatementPart> BaseParts(TKrStatementStructure AStructure);
QList<TKrStatementPart> ExtraParts();
QList<TKrStatementPart> StatementParts(TKrStatementStructure AStructure);
// The rows of the base table, in table order.
int KrBasePositionCount();
const TKrPositionData& KrBasePositionRow(int AIndex);
