#pragma once
// What the window samples of the frame's checks work on: a temporary store with one company.

#include "payroll/contracts/tests/CivilContractTestSupport.h"

struct TContractWindowContext {
    TSignedInAdmin Admin;
    TCivilContractSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TCivilContractRepository Store{&Db.Connection()};
};
