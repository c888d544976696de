#pragma once
// The company card's seat split into the fields that official files ask for: the street line
// ("ul. Długa 5/12") into street, house and flat, the town line ("00-950 Warszawa") into postal code and
// town, with the card's voivodeship, county and commune beside them.

#include "db/uCompany.h"

#include <QString>

struct TCompanySeat {
    QString Province;
    QString District;
    QString Commune;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
    QString PostCode;
    QString City;

    bool IsEmpty() const;
};

// A line that does not split stays whole: the street line as the street, the town line as the town.
TCompanySeat SplitCompanyAddress(const QString& AAddressLine1, const QString& AAddressLine2);
TCompanySeat CompanySeatOf(const TCompany& ACompany);
