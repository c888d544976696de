#pragma once
// A company card with a whole seat and the tax office of its VAT settings, for tests of the files that
// take their subject data from them, and what the subject dialogs should show of it.

#include "platform/rtl/DateTime.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <utility>

struct TCompany;
class TCompanyRepository;
class TDbConnection;

// Seat "ul. Polna 7/3", "02-495 Warszawa", mazowieckie / Warszawa / Ursus, stored on the card.
void SaveTestCompanySeat(TCompanyRepository& ACompanies, TCompany& ACompany);
// Creates the VAT settings' tables when missing and stores settings in force from ADate with the office.
void SaveTestVatTaxOffice(TDbConnection& AConnection, qint32 ACompanyId, TDateTime ADate, const QString& AOfficeCode);

// The address editors of a subject dialog that do not show the seat of SaveTestCompanySeat.
template <class TDialog>
QStringList TestSeatMismatches(const TDialog& ADialog)
{
    const std::pair<QLineEdit*, const char*> shown[] = {
        {ADialog.CountryEdit(), "PL"},    {ADialog.ProvinceEdit(), "mazowieckie"}, {ADialog.DistrictEdit(), "Warszawa"},
        {ADialog.CommuneEdit(), "Ursus"}, {ADialog.StreetEdit(), "Polna"},         {ADialog.HouseEdit(), "7"},
        {ADialog.FlatEdit(), "3"},        {ADialog.PostCodeEdit(), "02-495"},      {ADialog.CityEdit(), "Warszawa"}};
    QStringList wrong;
    for (const auto& [edit, text] : shown)
        if (edit->text() != QString::fromUtf8(text))
            wrong << QStringLiteral("%1 instead of %2").arg(edit->text(), QString::fromUtf8(text));
    return wrong;
}
