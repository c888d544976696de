#pragma once
// The fixed-asset balance-sheet plan follows the books' fiscal years: switched on for the days of every
// year created, off for every year deleted, inside the ledger's transaction of that year.

#include "ledger/core/uKrRepository.h"

struct TKrLinkYearEvents {
    static const QString HandlerName;

    static void Register();
    static void Unregister();
    // The year handler: an error of the register fails the creation or deletion of the year.
    static void OnYear(TKrRepository& ABooks, TKrYearEvent AEvent, const TKrYear& AYear, const QString& AUser);
    // Switches the plan on for the days of the year; True when the balance tables exist and it did.
    static bool EnableFixedAssetBalance(TKrRepository& ABooks, const TKrYear& AYear, const QString& AUser);
};
