/*
 * Turns the codes and dates of a Z-3 certificate into day counts, Polish wording and split address
 * fields. Nothing here keeps state between calls except two constant patterns, so the order of
 * calls is free. The wording of an absence day is chosen in steps: first by how the day is paid,
 * then, for a day paid by ZUS or not paid, by the kind of absence. Dates are cut to their
 * whole-day part before they are compared, so a time of day does not change a result.
 */
#include "payroll/hr/uZ3Certificate.h"

#include <QRegularExpression>

int TZ3Period::Days() const
{
    const TDateTime from = DateOf(DateFrom);
    const TDateTime to = DateOf(DateTo);
    if (from == 0 || from > to)
        return 0;
    // Both end days count, hence the extra one: the 10th to the 12th gives 2 + 1 = 3 days.
    return int(to - from) + 1;
}

TZ3Period MakeZ3Period(TDateTime AFrom, TDateTime ATo, const QString& ACode)
{
    return TZ3Period{DateOf(AFrom), DateOf(ATo), ACode};
}

void TZ3PeriodArrayHelper::AddDay(TZ3Periods& A, TDateTime ADay, const QString& ACode)
{
    const TDateTime day = DateOf(ADay);
    // The last period has to end exactly one day earlier. The same day passed twice opens a second
    // period, and TotalDays then counts that day twice.
    if (!A.isEmpty() && DateOf(A.last().DateTo) == day - 1 && A.last().Code == ACode) {
        A.last().DateTo = day;
        return;
    }
    A.append(TZ3Period{day, day, ACode});
}

int TZ3PeriodArrayHelper::TotalDays(const TZ3Periods& A)
{
    int days = 0;
    for (const TZ3Period& p : A)
        days += p.Days();
    return days;
}

Currency TZ3Month::Total() const
{
    return Fixed + Proportional + Actual;
}

int TZ3MonthArrayHelper::IndexOfMonth(const TZ3Months& A, int AYear, int AMonth)
{
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).Year == AYear && A.at(i).Month == AMonth)
            return i;
    return -1;
}

bool TZ3Certificate::HasSickPay() const
{
    return !SickPayPeriods.isEmpty();
}

bool TZ3Certificate::BaseNotRenewed() const
{
    // A reference day equal to the incapacity day gives false, and so does an unset one.
    return ReferenceDate != 0 && DateOf(ReferenceDate) < DateOf(IncapacityStart);
}

QString Z3BenefitText(TZ3Benefit AValue)
{
    switch (AValue) {
    case TZ3Benefit::zbCare:
        return QStringLiteral("zasiłek opiekuńczy");
    case TZ3Benefit::zbMaternity:
        return QStringLiteral("zasiłek macierzyński");
    case TZ3Benefit::zbRehabilitation:
        return QStringLiteral("świadczenie rehabilitacyjne");
    default:
        return QStringLiteral("zasiłek chorobowy");
    }
}

QString Z3CauseText(TZ3Cause AValue)
{
    switch (AValue) {
    case TZ3Cause::zcWorkAccident:
        return QStringLiteral("wypadek przy pracy (albo choroba zawodowa)");
    case TZ3Cause::zcCommute:
        return QStringLiteral("wypadek w drodze do pracy lub z pracy");
    default:
        return QStringLiteral("NIE");
    }
}

// Kinds without a case of their own, work accidents and unpaid leave among them, come out as
// sickness, so the result means something only for a day that ZUS pays.
TZ3Benefit Z3BenefitOfKind(TAbsenceKind AKind)
{
    switch (AKind) {
    case TAbsenceKind::akCare:
        return TZ3Benefit::zbCare;
    case TAbsenceKind::akMaternity:
        return TZ3Benefit::zbMaternity;
    case TAbsenceKind::akRehabilitation:
        return TZ3Benefit::zbRehabilitation;
    default:
        return TZ3Benefit::zbSickness;
    }
}

QString AbsenceBenefitText(TAbsenceKind AKind)
{
    // Has to come before the mapping, which folds a work accident into plain sickness and would
    // lose the cause.
    if (AKind == TAbsenceKind::akWorkAccident)
        return QStringLiteral("zasiłek chorobowy (wypadek przy pracy)");
    return Z3BenefitText(Z3BenefitOfKind(AKind));
}

QString Z3AbsenceDayText(const TAbsenceDay& ADay)
{
    switch (ADay.Pay) {
    case TAbsencePay::apWaiting:
        return QStringLiteral("choroba - okres wyczekiwania");
    case TAbsencePay::apEmployer:
        return QStringLiteral("wynagrodzenie chorobowe");
    case TAbsencePay::apZus:
        return AbsenceBenefitText(ADay.Kind);
    case TAbsencePay::apExhausted:
        return QStringLiteral("choroba po okresie zasiłkowym");
    case TAbsencePay::apPaidLeave:
        return AbsenceKindText(ADay.Kind).toLower();
    // Leaves the switch instead of returning, because the text of an unpaid day depends on its
    // kind.
    case TAbsencePay::apNone:
        break;
    }
    switch (ADay.Kind) {
    case TAbsenceKind::akUnpaidLeave:
        return QStringLiteral("urlop bezpłatny");
    case TAbsenceKind::akUnexcused:
        return QStringLiteral("nieobecność nieusprawiedliwiona");
    case TAbsenceKind::akCarerLeave:
        return QStringLiteral("urlop opiekuńczy (art. 173¹ KP)");
    case TAbsenceKind::akParentalLeave:
        return QStringLiteral("urlop wychowawczy");
    default:
        return QStringLiteral("nieobecność usprawiedliwiona niepłatna");
    }
}

TStreetAddressParts SplitStreetAddress(const QString& ALine)
{
    // The street part is lazy but the pattern is anchored at the end, so a number inside the name
    // stays in the street: "ul. 3 Maja 7 m. 4" gives "ul. 3 Maja", "7" and "4".
    static const QRegularExpression re(
        QStringLiteral(R"(^(.*?)\s+(\d+[A-Za-z]?)(?:\s*(?:/|m\.|lok\.)\s*(\w+))?$)"));
    TStreetAddressParts parts;
    parts.Street = ALine.trimmed();
    const QRegularExpressionMatch m = re.match(parts.Street);
    if (!m.hasMatch())
        return parts;
    parts.Street = m.captured(1).trimmed();
    parts.House = m.captured(2);
    // The start is -1 when the optional flat group took no part in the match.
    if (m.capturedStart(3) >= 0)
        parts.Flat = m.captured(3);
    return parts;
}

TPostalCityParts SplitPostalCity(const QString& ALine)
{
    static const QRegularExpression re(QStringLiteral(R"(^(\d{2}-\d{3})\s+(.+)$)"));
    TPostalCityParts parts;
    // Set before matching, so that a line without a code in the form 00-000 keeps its whole text
    // as the city.
    parts.City = ALine.trimmed();
    const QRegularExpressionMatch m = re.match(parts.City);
    if (m.hasMatch()) {
        parts.PostalCode = m.captured(1);
        parts.City = m.captured(2).trimmed();
    }
    return parts;
}
