#include "platform/rtl/ZlotyRounding.h"

Currency RoundToZloty(Currency AAmount)
{
    return AAmount.Round(0, TRoundingMode::HalfAwayFromZero);
}
