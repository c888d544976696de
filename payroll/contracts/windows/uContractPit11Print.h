#pragma once
// The payee's readable copy of the PIT-11 information: the parties, part E of the form with its position
// numbers, the contributions and exempt revenue, the deadlines and the payer's signature line. It prints what
// it is given: the checks are the XML writer's.

#include "payroll/declarations/uCivilContractDeclarations.h"
#include "payroll/declarations/uContractXml.h"
#include "ui/print/uPrintDocument.h"

class TContractPit11Print {
public:
    static TPrintDocument Document(const TContractPayer& APayer, const TContractPit11& APit, bool ACorrection);
};

// The employee costs variant of position 28; empty for another code.
QString CostsCodeText(int ACode);
