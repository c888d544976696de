/*
 * Describes the trip windows to a host, decides whether one may open and constructs the two list
 * windows. A host takes a key from the entry table, passes it to TripWindowError with its context,
 * and calls a creator when the answer is empty. The check has to come first, because it also
 * prepares the tables and the creators test no rights themselves.
 */
#include "trips/windows/uBusinessTripWindows.h"

#include "trips/windows/uBusinessTripsForm.h"
#include "trips/windows/uForeignDietRatesForm.h"

TBusinessTripWindowContext TBusinessTripWindowContext::Make(TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser)
{
    TBusinessTripWindowContext c;
    c.Repository = ARepository;
    c.Company = ACompany;
    c.User = AUser;
    return c;
}

TBusinessTripWindowEntry TripWindowEntry(const QString& AKey, const QString& ACaption, const QString& AHint, TAppIcon AIcon,
                                         const QStringList& AFunctions, TBusinessTripWindowKind AKind)
{
    return {AKey, ACaption, AHint, AIcon, TripFunctionsGroup, AFunctions, AKind};
}

TBusinessTripWindowEntries TripWindowEntries()
{
    return {
        TripWindowEntry(TripFunction, QStringLiteral("Delegacje"),
                        QString::fromUtf8("Podróże służbowe krajowe i zagraniczne: polecenie wyjazdu, diety, noclegi, przejazdy, zaliczki, "
                                          "rozliczenie, zatwierdzenie i wypłata"),
                        TAppIcon::aiVehicle, {TripFunction}, bwkTab),
        TripWindowEntry(QStringLiteral("DELEGACJE_DIETY"), QStringLiteral("Diety zagraniczne"),
                        QString::fromUtf8("Dieta i limit noclegu w poszczególnych państwach (załącznik do rozporządzenia), stawki od dnia przy "
                                          "zmianie przepisów"),
                        TAppIcon::aiExchangeRate, {TripFunction, TripSettingsFunction}, bwkTab),
        TripWindowEntry(TripSettingsFunction, QStringLiteral("Ustawienia delegacji"),
                        QString::fromUtf8("Regulamin pracodawcy: diety, ryczałty i stawki za km wyższe niż w rozporządzeniu, kurs walut, sposób "
                                          "wypłaty, termin rozliczenia"),
                        TAppIcon::aiSettings, {TripSettingsFunction}, bwkModal),
    };
}

QString TripWindowError(const TBusinessTripWindowContext& AContext, const QString& AKey)
{
    if (!AContext.Repository)
        return QString::fromUtf8("Delegacje są niedostępne w tym programie.");
    // The functions are registered before HasPermission is asked about one of them.
    RegisterTripFunctions(TripFunctionsGroup);
    // Letter case is ignored. The settings key needs the settings function; another key falls to
    // TripFunction, so "DELEGACJE_DIETY" is checked against TripFunction and a refusal names
    // "Delegacje".
    const bool settings = AKey.compare(TripSettingsFunction, Qt::CaseInsensitive) == 0;
    const QString function = settings ? TripSettingsFunction : TripFunction;
    if (AContext.User.CanAccessCompany(AContext.Company.Id) && AContext.User.HasPermission(function, upView)) {
        // The schema is touched only after the right is confirmed. An Exception becomes the
        // returned text, so the caller handles a failed preparation like a refusal.
        try {
            AContext.Repository->CreateSchema();
            return QString();
        } catch (const Exception& e) {
            return QStringLiteral("Nie można przygotować tabel delegacji: ") + e.Message();
        }
    }
    return QString::fromUtf8("Brak uprawnienia do okna „") + (settings ? QStringLiteral("Ustawienia delegacji") : QStringLiteral("Delegacje")) +
           QString::fromUtf8("” (podgląd).");
}

// The form gets no owner, so the receiver of the pointer must give it a parent or delete it. A
// null repository makes the constructor throw.
TfrmBusinessTrips* CreateTripsWindow(const TBusinessTripWindowContext& AContext)
{
    return new TfrmBusinessTrips(nullptr, AContext.Repository, AContext.Company, AContext.User);
}

TfrmForeignDietRates* CreateForeignDietRatesWindow(const TBusinessTripWindowContext& AContext)
{
    return new TfrmForeignDietRates(nullptr, AContext.Repository, AContext.User);
}
