#pragma once
// The raw rows of the indicator catalog (internal to this library).

#include "refdata/indicators/uIndicatorCatalog.h"

struct TIndicatorDefinitionRow {
    const char16_t* Code;
    TIndicatorGroup Group;
    const char16_t* Name;
    TIndicatorUnit UnitKind;
    const char16_t* LegalBasis;
    bool Optional;
};

const TIndicatorDefinitionRow* IndicatorDefinitionRowsBegin();
const TIndicatorDefinitionRow* IndicatorDefinitionRowsEnd();
const char16_t* IndicatorGroupLegalBasisText(TIndicatorGroup AGroup);
