#pragma once
// The position tables of CIT-8 (34) and its schedules, in schema order.

#include "ledger/cit/uKrCit8.h"

#include <span>

std::span<const TKrCit8PositionDef> KrCit8MainPositions34();
std::span<const TKrCit8PositionDef> KrCit8CitMPositions34();
std::span<const TKrCit8PositionDef> KrCit8Cit8OPositions34();
std::span<const TKrCit8PositionDef> KrCit8CitBrPositions34();
std::span<const TKrCit8PositionDef> KrCit8OrdZuPositions34();
