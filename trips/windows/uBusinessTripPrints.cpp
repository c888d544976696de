/*
 * Turns a business trip into two printable documents, the travel order and the cost settlement,
 * and hands them to TripPrintPresenter. Both print procedures load the trip by id, fetch the
 * company through the trip's own CompanyId, build a document and present it. The builders work on
 * plain data and touch neither repository nor presenter, so they can also be called alone.
 * Settlement figures arrive ready from Calculate; the arithmetic done here is limited to the trip
 * duration, row numbers and the sign of a refund.
 */
#include "trips/windows/uBusinessTripPrints.h"

#include "platform/rtl/Format.h"
#include "ui/print/uPrintReport.h"

#include <cmath>

// Both print procedures read this variable at the moment of the call. Assigning an empty function
// silences them, while the builders go on working.
TTripPrintPresenterProc TripPrintPresenter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

namespace {

const QString kFooter = QStringLiteral("Delegacje - podróże służbowe");
const QString kDots = QString(52, u'.');
const QString kBreak = QStringLiteral("\r\n");

// Gives at least four and at most six decimals: a rate of 4.25 is padded to four places, while
// 0.012345 keeps all six.
QString RateText(double ARate)
{
    return FormatFloat(QStringLiteral("0.0000##"), ARate);
}

// Joins one entry per advance, in stored order. No advances give an empty string, a case
// BuildTravelOrder avoids by leaving the row out.
QString AdvancesText(const TBusinessTrip& ATrip)
{
    QStringList parts;
    for (const TTripAdvance& a : ATrip.Advances)
        parts << TripPrintAmount(a.Amount, a.Currency) + QStringLiteral(" (") + PrintDate(a.Date) + QStringLiteral(", ")
                     + TripPaymentFormCaption(a.Form).toLower() + u')';
    return parts.join(QStringLiteral("; "));
}

// The date and the table bring their own leading comma and are added only when known, so a missing
// one leaves no stray separator. A RateDate of 0 counts as no date.
QString RatesText(const TBusinessTrip& ATrip)
{
    QStringList parts;
    for (const TTripCurrencyRate& r : ATrip.Rates)
        parts << Format(QStringLiteral("%s %s zł (%s%s%s)"), r.Currency, RateText(r.Rate), TripRateSourceCaption(r.Source),
                        r.RateDate > 0 ? QStringLiteral(", ") + PrintDate(r.RateDate) : QString(),
                        r.Table.isEmpty() ? QString() : QStringLiteral(", ") + r.Table);
    return parts.join(QStringLiteral("; "));
}

// The blank cells put the caption in the second column and the amount in the sixth, so this fits
// only a section with the six columns that BuildTripSettlement adds.
void AddTotal(TPrintSection& ASection, const QString& ACaption, Currency AAmount)
{
    ASection.AddTotal({QString(), ACaption, QString(), QString(), QString(), PrintAmount(AAmount)});
}

// The kind of person decides which totals appear. Owners and cooperating persons see the tax cost,
// others the part free of PIT and ZUS. The excess over the limits is printed for tpkEmployee and
// tpkOther, with a different caption because it is taxed by a different route.
void AddSettlementTotals(TPrintSection& ASection, const TBusinessTrip& ATrip, const TTripTotals& ATotals)
{
    AddTotal(ASection, QStringLiteral("Należność razem"), ATotals.TotalPln);
    if (IsOwnerOrCooperating(ATrip.PersonKind))
        AddTotal(ASection, QStringLiteral("Koszt podatkowy (art. 23 ust. 1 pkt 52 ustawy o PIT)"), ATotals.TaxCostPln);
    else
        AddTotal(ASection, QStringLiteral("W tym bez PIT i ZUS (do limitów rozporządzenia)"), ATotals.ExemptPln);
    if (ATrip.PersonKind == tpkEmployee) {
        const QString period = ATrip.PayrollPeriodText();
        AddTotal(ASection,
                 QStringLiteral("Nadwyżka ponad limity - na liście płac (PIT i ZUS)") + (period.isEmpty() ? QString() : QStringLiteral(" za ") + period),
                 ATotals.ExcessPln);
    } else if (ATrip.PersonKind == tpkOther) {
        AddTotal(ASection, QStringLiteral("Nadwyżka ponad limity - w rachunku lub umowie (przychód)"), ATotals.ExcessPln);
    }
    AddTotal(ASection, QStringLiteral("Zaliczki"), ATotals.AdvancesPln);
    // Written as "not less than zero", so a balance of exactly 0 still prints a payout row. A
    // negative balance becomes a refund with its sign turned: -200 prints as 200, and the caption
    // alone tells the direction.
    if (!(ATotals.BalancePln < Currency()))
        AddTotal(ASection, QStringLiteral("Do wypłaty"), ATotals.BalancePln);
    else if (ATrip.PersonKind == tpkEmployee)
        AddTotal(ASection, QStringLiteral("Do zwrotu przez pracownika"), -ATotals.BalancePln);
    else
        AddTotal(ASection, QStringLiteral("Do zwrotu"), -ATotals.BalancePln);
}

// Each row hands over nine values in the order of the nine columns. Adding or moving a column
// means changing the row list in the same way.
TPrintSection DaysSection(const TTripSettlement& ASettlement)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Diety - doby podróży"));
    s.AddColumn(QStringLiteral("Część"), 22, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Doba"), 6, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Od"), 14, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Do"), 14, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Czas"), 13, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Część doby"), 8, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Stawka"), 10, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Posiłki zapewnione"), 20, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Dieta"), 11, TPrintAlign::paRight);
    // Rate and allowance are the employer's values in the day's own currency. Domestic and foreign
    // days can therefore stand under each other in different currencies, and the table has no
    // total row.
    for (const TTripDay& d : ASettlement.Days)
        s.AddRow({d.PlaceText(), QString::number(d.Number), PrintDateTime(d.StartAt), PrintDateTime(d.EndAt), TripDurationText(d.Minutes),
                  TripDayFractionCaption(d.Fraction), TripPrintAmount(d.EmployerRate, d.Currency), d.Meals.Caption(),
                  TripPrintAmount(d.EmployerAmount, d.Currency)});
    // This is fixed text, not derived from the calculation. If the thresholds or meal percentages
    // change there, the note has to be changed by hand.
    s.Notes = QStringLiteral("Dieta krajowa: do 8 godzin bez diety, 8-12 godzin 50%, ponad 12 godzin 100%; rozpoczęta doba podróży "
                             "wielodniowej do 8 godzin 50%, ponad 8 godzin 100% (§ 7). Zagraniczna: do 8 godzin 1/3, 8-12 godzin 50%, "
                             "ponad 12 godzin 100% (§ 13). Posiłki: w kraju 25/50/25%, za granicą 15/30/30% diety (§ 7 ust. 4, § 14 ust. 2).");
    return s;
}

// Sorts a copy, because the trip is const and the callers need the border crossings by time,
// whatever order the stages are stored in.
TTripStages StagesByStart(const TBusinessTrip& ATrip)
{
    TTripStages stages = ATrip.Stages;
    TTripStageArrayHelper::SortByStart(stages);
    return stages;
}

} // namespace

// Falls back to ShortName when Name is blank. The address lines are joined first and trimmed
// afterwards, so one missing line leaves no space at the ends and two missing lines drop the
// address part together with its comma.
QString TripEmployerLine(const TCompany& ACompany)
{
    QString line = ACompany.Name.trimmed();
    if (line.isEmpty())
        line = ACompany.ShortName.trimmed();
    const QString address = (ACompany.AddressLine1 + u' ' + ACompany.AddressLine2).trimmed();
    if (!address.isEmpty())
        line += QStringLiteral(", ") + address;
    const QString nip = ACompany.Nip.trimmed();
    if (!nip.isEmpty())
        line += QStringLiteral(", NIP ") + nip;
    return line;
}

QString TripStartPlaceText(const TBusinessTrip& ATrip)
{
    const QString place = ATrip.StartPlace.trimmed();
    return place.isEmpty() ? QStringLiteral("-") : place;
}

// A blank code counts as złoty, just as PLN does in any letter case. Other codes are trimmed and
// put in capitals, so " eur" prints as EUR.
QString TripPrintAmount(Currency AAmount, const QString& ACurrency)
{
    const QString code = ACurrency.trimmed().toUpper();
    return PrintAmount(AAmount) + u' ' + (code.isEmpty() || code == QLatin1String("PLN") ? QStringLiteral("zł") : code);
}

// IsForeign is tested besides the stages so that a foreign trip with no stages entered still gets
// the foreign title.
QString TripSettlementTitle(const TBusinessTrip& ATrip)
{
    return ATrip.HasStages() || ATrip.IsForeign ? QStringLiteral("Rozliczenie kosztów podróży służbowej zagranicznej")
                                                : QStringLiteral("Rozliczenie kosztów podróży służbowej krajowej");
}

// Puts the whole order into one section: caption and value pairs, a table of countries when the
// trip has stages, and signature lines in the notes. Purpose, destination and dates are printed
// even when blank, while notes, advances and the ordering person get a row only when there is
// something to show.
TPrintDocument BuildTravelOrder(const TCompany& ACompany, const TBusinessTrip& ATrip)
{
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Polecenie wyjazdu służbowego"), ATrip.NumberText(), false);
    doc.Footer = kFooter;
    TPrintSection s = TPrintSection::Make(QStringLiteral("Polecenie wyjazdu"));
    s.AddPair(QStringLiteral("Pracodawca"), TripEmployerLine(ACompany));
    s.AddPair(QStringLiteral("Numer"), ATrip.NumberText());
    s.AddPair(QStringLiteral("Data polecenia"), PrintDate(ATrip.OrderDate));
    const QString position = ATrip.PersonPosition.trimmed();
    s.AddPair(QStringLiteral("Osoba delegowana"), ATrip.PersonName + (position.isEmpty() ? QString() : QStringLiteral(", ") + position));
    if (ATrip.PersonKind != tpkEmployee)
        s.AddPair(QStringLiteral("Rodzaj osoby"), TripPersonKindCaption(ATrip.PersonKind));
    s.AddPair(QStringLiteral("Cel podróży"), ATrip.Purpose);
    s.AddPair(QStringLiteral("Miejscowość docelowa (trasa)"), ATrip.Destination);
    s.AddPair(QStringLiteral("Miejscowość rozpoczęcia i zakończenia"), TripStartPlaceText(ATrip));
    s.AddPair(QStringLiteral("Termin"), Format(QStringLiteral("od %s do %s"), PrintDateTime(ATrip.DepartureAt), PrintDateTime(ATrip.ReturnAt)));
    const QString transportNotes = ATrip.TransportNotes.trimmed();
    s.AddPair(QStringLiteral("Środek transportu"),
              TripTransportCaption(ATrip.Transport) + (transportNotes.isEmpty() ? QString() : QStringLiteral(" (") + transportNotes + u')'));
    if (ATrip.HasStages())
        s.AddPair(QStringLiteral("Podróż zagraniczna"), Format(QStringLiteral("%d państw(a) docelowe - tabela poniżej"), int(ATrip.Stages.size())));
    if (!ATrip.Advances.empty())
        s.AddPair(QStringLiteral("Zaliczki"), AdvancesText(ATrip));
    if (!ATrip.OrderedBy.trimmed().isEmpty())
        s.AddPair(QStringLiteral("Polecający wyjazd"), ATrip.OrderedBy);
    if (!ATrip.Notes.trimmed().isEmpty())
        s.AddPair(QStringLiteral("Uwagi"), ATrip.Notes);
    if (ATrip.HasStages()) {
        s.AddColumn(QStringLiteral("Lp."), 6, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Państwo"), 34, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("Miejscowość"), 30, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("Wjazd (przekroczenie granicy)"), 30, TPrintAlign::paLeft);
        // Numbers are given after sorting, so they follow the order of entry into the countries
        // and not the stored order.
        int n = 0;
        for (const TTripStage& stage : StagesByStart(ATrip))
            s.AddRow({QString::number(++n), stage.CountryName + QStringLiteral(" (") + stage.CountryCode + u')', stage.City,
                      PrintDateTime(stage.StartAt)});
    }
    s.Notes = QStringLiteral("Polecający wyjazd: ") + kDots + kBreak + kBreak + QStringLiteral("Osoba delegowana: ") + kDots;
    AddPrintSection(doc, s);
    return doc;
}

// ASettlement must have been calculated from the same ATrip. The heading rows come from the trip,
// the lines, totals and warnings from the settlement, and nothing here checks that they belong
// together.
TPrintDocument BuildTripSettlement(const TCompany& ACompany, const TBusinessTrip& ATrip, const TTripSettlement& ASettlement)
{
    TPrintDocument doc = TPrintDocument::Make(TripSettlementTitle(ATrip), ATrip.NumberText() + QStringLiteral(" - ") + ATrip.PersonName, true);
    doc.Footer = kFooter;
    TPrintSection s = TPrintSection::Make(QStringLiteral("Rozliczenie"));
    s.AddPair(QStringLiteral("Pracodawca"), TripEmployerLine(ACompany));
    s.AddPair(QStringLiteral("Osoba"), ATrip.PersonName + QStringLiteral(" (") + TripPersonKindCaption(ATrip.PersonKind).toLower() + u')');
    s.AddPair(QStringLiteral("Cel i miejscowość"), ATrip.Purpose + QStringLiteral(" - ") + ATrip.Destination);
    s.AddPair(QStringLiteral("Wyjazd"), PrintDateTime(ATrip.DepartureAt) + QStringLiteral(" (") + TripStartPlaceText(ATrip) + u')');
    // The guard matters because front() needs at least one stage. The earliest stage start is the
    // crossing on the way out; the crossing on the way back is stored on the trip itself.
    if (ATrip.HasStages()) {
        s.AddPair(QStringLiteral("Przekroczenie granicy - wyjazd"), PrintDateTime(StagesByStart(ATrip).front().StartAt));
        s.AddPair(QStringLiteral("Przekroczenie granicy - powrót"), PrintDateTime(ATrip.ForeignEndAt));
    }
    s.AddPair(QStringLiteral("Powrót"), PrintDateTime(ATrip.ReturnAt));
    // Date values count in days, so the difference times 1440 gives minutes: 1.25 days is 1800.
    // Rounding is needed because a binary fraction may yield 479.9999 for 480 minutes, which a
    // plain cast would cut to 479.
    s.AddPair(QStringLiteral("Czas podróży"), TripDurationText(int(std::lround((ATrip.ReturnAt - ATrip.DepartureAt) * 1440))));
    s.AddPair(QStringLiteral("Data rozliczenia"), ATrip.SettlementDate > 0 ? PrintDate(ATrip.SettlementDate) : QStringLiteral("nie rozliczono"));
    if (!ATrip.Rates.empty())
        s.AddPair(QStringLiteral("Kursy walut"), RatesText(ATrip));

    s.AddColumn(QStringLiteral("Lp."), 5, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Pozycja"), 47, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Ilość"), 8, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Kwota"), 13, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Kurs"), 9, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Kwota zł"), 13, TPrintAlign::paRight);
    int n = 0;
    // A line without a rate prints "brak" in the rate column, yet its złoty amount is still
    // printed as calculated. Quantities drop needless decimals: 2 stays 2, and 1.5 keeps one
    // place.
    for (const TTripSettlementLine& line : ASettlement.Lines)
        s.AddRow({QString::number(++n), line.Description, FormatCurr(QStringLiteral("0.##"), line.Quantity),
                  TripPrintAmount(line.Amount, line.Currency), line.HasRate ? RateText(line.Rate) : QStringLiteral("brak"),
                  PrintAmount(line.AmountPln)});
    AddSettlementTotals(s, ATrip, ASettlement.Totals);

    // Warnings go ahead of the signature lines, so whoever signs meets them first.
    QString notes;
    if (!ASettlement.Warnings.isEmpty())
        notes = QStringLiteral("Uwagi: ") + ASettlement.Warnings.join(u' ') + kBreak + kBreak;
    notes += QStringLiteral("Rozliczający: ") + kDots + kBreak + kBreak + QStringLiteral("Sprawdził: ") + kDots + kBreak + kBreak
           + QStringLiteral("Zatwierdził do wypłaty: ") + kDots;
    s.Notes = notes;
    AddPrintSection(doc, s);
    // A settlement without day records gets no second section instead of an empty table.
    if (!ASettlement.Days.empty())
        AddPrintSection(doc, DaysSection(ASettlement));
    return doc;
}

// Repository errors pass through to the caller. The presenter is tested because calling an empty
// std::function throws std::bad_function_call.
void PrintTravelOrder(TBusinessTripRepository& ARepository, qint32 ATripId)
{
    const TBusinessTrip trip = ARepository.Get(ATripId);
    const TPrintDocument doc = BuildTravelOrder(ARepository.CompanyOf(trip.CompanyId), trip);
    if (TripPrintPresenter)
        TripPrintPresenter(doc);
}

// The trip is loaded once and serves both the calculation and the heading rows, so the two parts
// of the print describe the same state.
void PrintTripSettlement(TBusinessTripRepository& ARepository, qint32 ATripId)
{
    const TBusinessTrip trip = ARepository.Get(ATripId);
    const TPrintDocument doc = BuildTripSettlement(ARepository.CompanyOf(trip.CompanyId), trip, ARepository.Calculate(trip));
    if (TripPrintPresenter)
        TripPrintPresenter(doc);
}
