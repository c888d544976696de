#pragma once
// The trip windows as a host sees them: what each needs (repository, company, user), their entries, the
// check before one opens and the creators.

#include "trips/uBusinessTripRepository.h"

#include "ui/uAppIcons.h"

#include <QStringList>
#include <vector>

class TfrmBusinessTrips;
class TfrmForeignDietRates;

struct TBusinessTripWindowContext {
    TBusinessTripRepository* Repository = nullptr;
    TCompany Company;
    TUser User;

    static TBusinessTripWindowContext Make(TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser);
};

enum class TBusinessTripWindowKind { bwkTab, bwkModal };
using enum TBusinessTripWindowKind;

struct TBusinessTripWindowEntry {
    QString Key;
    QString Caption;
    QString Hint;
    TAppIcon Icon = TAppIcon::aiFolder;
    QString Group;
    QStringList Functions;
    TBusinessTripWindowKind Kind = bwkTab;
};
using TBusinessTripWindowEntries = std::vector<TBusinessTripWindowEntry>;

TBusinessTripWindowEntry TripWindowEntry(const QString& AKey, const QString& ACaption, const QString& AHint, TAppIcon AIcon,
                                         const QStringList& AFunctions, TBusinessTripWindowKind AKind);
TBusinessTripWindowEntries TripWindowEntries();
// Empty when the window of the key may open, else why not; prepares the module's tables first.
QString TripWindowError(const TBusinessTripWindowContext& AContext, const QString& AKey);
TfrmBusinessTrips* CreateTripsWindow(const TBusinessTripWindowContext& AContext);
TfrmForeignDietRates* CreateForeignDietRatesWindow(const TBusinessTripWindowContext& AContext);
