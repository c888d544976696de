#pragma once
// The slot lives with the library that defines it; this path stays for older includes.
#include "contractors/register/uContractorPriceLists.h"
