#pragma once
// What both statement calculators share: each position valued once, on demand and in any order of
// reference, a reference back to a position still being valued reported as a cycle. TDerived supplies
// Currency Compute(int AIndex, const TKrStatementPosition& APosition).

#include "ledger/statements/uKrStatement.h"
#include "platform/rtl/Format.h"

#include <QHash>

template <typename TDerived>
class TKrPositionEvaluation {
public:
    QList<Currency> Run()
    {
        for (int i = 0; i < FPositions.size(); ++i)
            Value(i);
        return FValues;
    }

protected:
    TKrPositionEvaluation(const TKrStatementPositions& APositions, const QList<Currency>& ACorrections)
        : FPositions(APositions), FCorrections(ACorrections), FValues(APositions.size()), FState(APositions.size(), 0)
    {
        for (int i = 0; i < FPositions.size(); ++i) {
            FIndex.insert(FPositions.at(i).Element, i);
            if (!FPositions.at(i).Parent.isEmpty())
                FChildren[FPositions.at(i).Parent].append(i);
        }
    }

    Currency Value(int AIndex)
    {
        const TKrStatementPosition& p = FPositions.at(AIndex);
        if (FState[AIndex] == 2)
            return FValues.at(AIndex);
        if (FState[AIndex] == 1)
            throw EKrStatementError(Format(QStringLiteral("Cykliczne odwołanie w formule pozycji %s."), p.Element));
        FState[AIndex] = 1;
        const Currency result = static_cast<TDerived*>(this)->Compute(AIndex, p);
        FValues[AIndex] = result;
        FState[AIndex] = 2;
        return result;
    }
    Currency Correction(int AIndex) const { return AIndex < FCorrections.size() ? FCorrections.at(AIndex) : Currency(); }

    const TKrStatementPositions& FPositions;
    const QList<Currency>& FCorrections;
    QHash<QString, int> FIndex;
    QHash<QString, QList<int>> FChildren;

private:
    QList<Currency> FValues;
    QList<int> FState; // 0 not valued, 1 being valued, 2 valued
};
