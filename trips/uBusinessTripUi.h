#pragma once
// What every business-trip window needs before it builds its controls: the user's rights on trips of one
// company and the texts of the module's lists. The rights only enable windows; the repository checks
// every write again.

#include "trips/uBusinessTrip.h"
#include "trips/uForeignDietRates.h"

#include "db/uCompany.h"

#include <QStringList>
#include <array>

class TUser;

struct TBusinessTripAccess {
    bool CanView = false;
    bool CanAdd = false;
    bool CanEdit = false;
    bool CanDelete = false;
    bool CanPrint = false;
    bool CanApprove = false;
    bool CanSettings = false;

    static TBusinessTripAccess ForUser(const TUser& AUser, qint32 ACompanyId);
};

QString TripCompanyCaption(const TCompany& ACompany);

// The captions of every member in ordinal order, so that an item index is the member's ordinal.
QStringList TripPersonKindItems();
QStringList TripTransportItems();
QStringList TripVehicleKindItems();
QStringList TripStationTransferItems();
QStringList TripPayoutMethodItems();
QStringList TripPaymentFormItems();
QStringList TripRateRuleItems();

// "Niemcy (DE)" of each country with a rate in force on the day, by name; ACodes gets the codes alike.
QStringList TripCountryItems(const TForeignDietRates& ARates, TDateTime ADay, QStringList& ACodes);

extern const std::array<QString, 12> TripMonthNames;
// "marzec 2025"; empty for a month outside 1..12 or a year below 1.
QString TripMonthCaption(int AYear, int AMonth);
