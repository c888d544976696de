#pragma once

#include "platform/rtl/DateTime.h"

inline TDateTime D(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}
