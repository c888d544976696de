/*
 * Cuts the two address lines with one anchored pattern each; CompanySeatOf takes that result and
 * adds the three regional fields, each text trimmed, so IsEmpty is true for a card whose fields
 * are all blank.
 */
#include "db/uCompanySeat.h"

#include <QRegularExpression>

bool TCompanySeat::IsEmpty() const
{
    for (const QString* s : {&Province, &District, &Commune, &Street, &HouseNumber, &FlatNumber, &PostCode, &City})
        if (!s->isEmpty())
            return false;
    return true;
}

TCompanySeat SplitCompanyAddress(const QString& AAddressLine1, const QString& AAddressLine2)
{
    TCompanySeat s;
    // The lazy first group grows until the rest fits up to the line's end, so "3 Maja 7" gives the
    // street "3 Maja" and house 7, while "ul. Długa 5 lok. 12" gives house 5 and flat 12.
    static const QRegularExpression line1(QStringLiteral(R"(^(.*?)[\s,]+(\d+[A-Za-z]?)(?:\s*(?:/|m\.|lok\.)\s*(\w+))?$)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression streetPrefix(QStringLiteral(R"(^(ul\.|ulica)\s*)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QString l1 = AAddressLine1.trimmed();
    const QRegularExpressionMatch m1 = line1.match(l1);
    if (m1.hasMatch()) {
        QString street = m1.captured(1);
        street.remove(streetPrefix);
        s.Street = street.trimmed();
        s.HouseNumber = m1.captured(2);
        // The flat part is optional in the pattern; without it this capture is empty.
        s.FlatNumber = m1.captured(3);
    } else {
        s.Street = l1;
    }
    static const QRegularExpression line2(QStringLiteral(R"(^(\d{2}-\d{3})\s+(.+)$)"));
    const QString l2 = AAddressLine2.trimmed();
    const QRegularExpressionMatch m2 = line2.match(l2);
    if (m2.hasMatch()) {
        s.PostCode = m2.captured(1);
        s.City = m2.captured(2).trimmed();
    } else {
        s.City = l2;
    }
    return s;
}

TCompanySeat CompanySeatOf(const TCompany& ACompany)
{
    TCompanySeat s = SplitCompanyAddress(ACompany.AddressLine1, ACompany.AddressLine2);
    s.Province = ACompany.Voivodeship.trimmed();
    s.District = ACompany.County.trimmed();
    s.Commune = ACompany.Commune.trimmed();
    return s;
}
