#pragma once
// Month arithmetic the Z-3 builder's two halves share. A month index is year × 12 + month − 1.

#include "payroll/hr/uZ3Certificate.h"

namespace z3 {

int MonthIndex(TDateTime ADay);
TDateTime MonthIndexStart(int AIndex);
TDateTime MonthIndexEnd(int AIndex);
// Both fractions set and equal (3/6 is 1/2).
bool SameWorkTime(const TEmploymentTerms& A, const TEmploymentTerms& B);

} // namespace z3
