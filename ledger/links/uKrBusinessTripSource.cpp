/*
 * Turns the trip ledger's entries into source documents of the books, each trip becoming one
 * document dated on its cost day. GetDocuments checks the range, reads the entries and passes on
 * those with something to book; DocumentOf then computes the amounts from a single entry, without
 * touching the database. The kind of person decides the split: only an owner or a cooperating
 * person gets a non-deductible part, and the advances are worked out differently for them.
 */
#include "ledger/links/uKrBusinessTripSource.h"

#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Exception.h"

TKrBusinessTripSource::TKrBusinessTripSource(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło delegacji wymaga połączenia z bazą danych."));
}

QString TKrBusinessTripSource::PersonCode(TTripPersonKind AKind)
{
    switch (AKind) {
    case tpkOwner:
        return QStringLiteral("WLASCICIEL");
    case tpkCooperating:
        return QStringLiteral("WSPOLPRACUJACA");
    case tpkOther:
        return QStringLiteral("INNA");
    case tpkEmployee:
        break;
    }
    // Shared by employees and by a value that matches no case, so the result is never empty.
    return QStringLiteral("PRACOWNIK");
}

TKrSourceDocument TKrBusinessTripSource::DocumentOf(const TBusinessTripLedgerEntry& E)
{
    TKrSourceDocument d;
    d.Kind = kskBusinessTrip;
    d.Id = E.Id;
    d.DocumentKind = QStringLiteral("DS");
    d.Number = E.Number;
    d.IssueDate = E.CostDate;
    d.OperationDate = E.CostDate;
    d.PostingDate = E.CostDate;
    const QString caption = E.Caption();
    d.Description = caption;
    const bool ownerLike = IsOwnerOrCooperating(E.PersonKind);
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("RODZAJ"), QStringLiteral("DELEGACJA")});
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("OSOBA"), PersonCode(E.PersonKind)});
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("ZAGRANICZNA"), E.IsForeign ? QStringLiteral("TAK") : QStringLiteral("NIE")});
    if (E.PersonId > 0)
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("PRACOWNIK"), E.PersonId);
    const Currency cost = E.Column15Pln();
    // For an employee the part above the limits is pay, booked through the payroll, not here.
    const Currency nonDeductible = ownerLike && cost < E.TotalPln ? E.TotalPln - cost : Currency();
    const auto value = [&](const char* AName, Currency AValue) { TKrNamedValueArrayHelper::Add(d.Values, {QString::fromLatin1(AName), AValue}); };
    value("RAZEM", E.TotalPln);
    value("ZWOLNIONE", E.ExemptPln);
    value("NADWYZKA", E.ExcessPln);
    value("KOSZT_PODATKOWY", E.TaxCostPln);
    value("KOSZT", cost);
    value("KOSZT_NKUP", nonDeductible);
    // The advances are not read but derived from the total and the balance. With a total of
    // 1000.00, a balance of 300.00 and an excess of 100.00, an employee gets 600.00, because the
    // excess is taken off as well, and an owner gets 700.00.
    value("ZALICZKI", E.TotalPln - E.BalancePln - (ownerLike ? Currency() : E.ExcessPln));
    value("DO_WYPLATY", E.BalancePln);
    AddHrAmountLine(d, QStringLiteral("PODROZE"), caption, cost, E.PersonId);
    AddHrAmountLine(d, QStringLiteral("PODROZE_NKUP"), caption + QStringLiteral(" - poza kosztami podatkowymi"), nonDeductible, E.PersonId);
    TKrSourceTools::UpdateHash(d);
    return d;
}

TKrSourceDocuments TKrBusinessTripSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (ADateFrom == 0 || ADateFrom > ADateTo)
        return result;
    for (const TBusinessTripLedgerEntry& e : BusinessTripLedgerEntries(FConnection, ACompanyId, DateOf(ADateFrom), DateOf(ADateTo)))
        if (!e.Column15Pln().IsZero() || (IsOwnerOrCooperating(e.PersonKind) && !e.TotalPln.IsZero()))
            result.append(DocumentOf(e));
    return result;
}
