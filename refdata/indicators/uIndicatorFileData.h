#pragma once
// The raw rows of the built-in indicator values (internal to this library).

struct TBuiltInIndicatorRow {
    const char16_t* Code;
    int Year, Month, Day;
    const char* Value; // invariant decimal text
    const char16_t* LegalAct;
};

const TBuiltInIndicatorRow* BuiltInIndicatorRowsBegin();
const TBuiltInIndicatorRow* BuiltInIndicatorRowsEnd();
