#pragma once
// The company of a test's book as the register reads it, for windows that show or are given it.

#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"

// Empty when the register has no company AId.
inline TCompany StoredCompany(TTestDatabase& ADb, int AId)
{
    TCompany c;
    TCompanyRepository(&ADb.Connection()).FindById(AId, c);
    return c;
}
