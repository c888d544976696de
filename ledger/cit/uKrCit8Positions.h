#pragma once
// The position lists of CIT-8 and its schedules over the form's versions (34, and 35 as its changes), in
// schema order.

#include "platform/rtl/VersionedPositions.h"

extern const TVersionedPositions KrCit8MainPositions;
extern const TVersionedPositions KrCit8CitMPositions;
extern const TVersionedPositions KrCit8Cit8OPositions;
extern const TVersionedPositions KrCit8CitBrPositions;
extern const TVersionedPositions KrCit8OrdZuPositions;
