/*
 * Works out what a user may do with the trips of one company and builds the texts for the trip
 * windows' lists. The enum lists share one template that asks a caption function for each ordinal.
 * The country list is filled together with a parallel list of codes, and the month caption reads
 * the shared table of names.
 */
#include "trips/uBusinessTripUi.h"

#include "users/uUsers.h"

namespace {

// Casts 0 to ACount - 1 to the enum, so the members must be numbered from 0 without gaps. A new
// member stays out of the list until its count below is raised.
template <typename E>
QStringList ItemsOf(int ACount, QString (*ACaption)(E))
{
    QStringList items;
    for (int i = 0; i < ACount; ++i)
        items << ACaption(static_cast<E>(i));
    return items;
}

} // namespace

TBusinessTripAccess TBusinessTripAccess::ForUser(const TUser& AUser, qint32 ACompanyId)
{
    // The rights start as False, so a user without access to the company gets this empty set.
    TBusinessTripAccess a;
    if (!AUser.CanAccessCompany(ACompanyId))
        return a;
    // The rights read nothing until the functions are known, and no repository may have made them yet.
    RegisterTripFunctions(TripFunctionsGroup);
    a.CanView = AUser.HasPermission(TripFunction, upView);
    a.CanAdd = AUser.HasPermission(TripFunction, upAdd);
    a.CanEdit = AUser.HasPermission(TripFunction, upEdit);
    a.CanDelete = AUser.HasPermission(TripFunction, upDelete);
    a.CanPrint = AUser.HasPermission(TripFunction, upPrint);
    // Approval is a function of its own: a user may edit trips and still not approve them.
    a.CanApprove = AUser.HasPermission(TripApprovalFunction, upEdit);
    a.CanSettings = AUser.HasPermission(TripSettingsFunction, upEdit);
    return a;
}

QString TripCompanyCaption(const TCompany& ACompany)
{
    QString caption = ACompany.ShortName.trimmed();
    if (caption.isEmpty())
        caption = ACompany.Name.trimmed();
    const QString nip = ACompany.Nip.trimmed();
    if (!nip.isEmpty())
        caption += QStringLiteral(" (NIP ") + nip + u')';
    return caption;
}

QStringList TripPersonKindItems() { return ItemsOf<TTripPersonKind>(4, TripPersonKindCaption); }
QStringList TripTransportItems() { return ItemsOf<TTripTransport>(6, TripTransportCaption); }
QStringList TripVehicleKindItems() { return ItemsOf<TTripVehicleKind>(TripVehicleKindCount, TripVehicleKindCaption); }
QStringList TripStationTransferItems() { return ItemsOf<TTripStationTransfer>(3, TripStationTransferCaption); }
QStringList TripPayoutMethodItems() { return ItemsOf<TTripPayoutMethod>(3, TripPayoutMethodCaption); }
QStringList TripPaymentFormItems() { return ItemsOf<TTripPaymentForm>(2, TripPaymentFormCaption); }
QStringList TripRateRuleItems() { return ItemsOf<TTripRateRule>(2, TripRateRuleCaption); }

QStringList TripCountryItems(const TForeignDietRates& ARates, TDateTime ADay, QStringList& ACodes)
{
    QStringList items;
    // Emptied first, or codes from an earlier call would shift the indexes against the items.
    ACodes.clear();
    for (const TForeignDietRate& rate : TForeignDietRateArrayHelper::ValidOn(ARates, ADay)) {
        items << QStringLiteral("%1 (%2)").arg(rate.CountryName, rate.CountryCode);
        ACodes << rate.CountryCode;
    }
    return items;
}

const std::array<QString, 12> TripMonthNames = {
    QStringLiteral("styczeń"),  QStringLiteral("luty"),     QStringLiteral("marzec"),   QStringLiteral("kwiecień"),
    QStringLiteral("maj"),      QStringLiteral("czerwiec"), QStringLiteral("lipiec"),   QStringLiteral("sierpień"),
    QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień"),
};

QString TripMonthCaption(int AYear, int AMonth)
{
    // Must come before the lookup, which does not check its index. Month 3 reads index 2,
    // "marzec".
    if (AMonth < 1 || AMonth > 12 || AYear < 1)
        return QString();
    return TripMonthNames[std::size_t(AMonth - 1)] + u' ' + QString::number(AYear);
}
