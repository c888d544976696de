#pragma once
// The position tables of CIT-8 (35) and its schedules, in schema order.

#include "ledger/cit/uKrCit8.h"

#include <span>

std::span<const TKrCit8PositionDef> KrCit8MainPositions35();
std::span<const TKrCit8PositionDef> KrCit8CitMPositions35();
std::span<const TKrCit8PositionDef> KrCit8Cit8OPositions35();
std::span<const TKrCit8PositionDef> KrCit8CitBrPositions35();
std::span<const TKrCit8PositionDef> KrCit8OrdZuPositions35();
