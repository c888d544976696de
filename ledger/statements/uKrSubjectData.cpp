/*
 * Collects a company's seat, tax office code and legal form, and copies them into the empty keys
 * of a filing or a statement. KrReadSubjectData loads the sources and hands them to
 * KrSubjectDataOf, which only assembles them. Both filling functions go through KrFillSeatKeys,
 * which reads and writes by callbacks and picks its key names from one shared table. It compares
 * the whole seat before writing, so a seat is either completed or left untouched.
 */
#include "ledger/statements/uKrSubjectData.h"

#include "ledger/core/uKrRepository.h"
#include "platform/rtl/DateTime.h"
#include "vat/register/uVatSettingsRepository.h"

namespace {

// Ties one seat field to its key in each kind of file. The field is a pointer to member, so one
// loop can serve all the fields, and the caller selects the key column the same way.
struct TKrSubjectSeatKey {
    QString TCompanySeat::*Field;
    const char* FilingKey;
    const char* StatementKey;
};

const TKrSubjectSeatKey KrSubjectSeatKeys[] = {
    {&TCompanySeat::Province, "Podmiot.Wojewodztwo", "WOJEWODZTWO"},
    {&TCompanySeat::District, "Podmiot.Powiat", "POWIAT"},
    {&TCompanySeat::Commune, "Podmiot.Gmina", "GMINA"},
    {&TCompanySeat::Street, "Podmiot.Ulica", "ULICA"},
    {&TCompanySeat::HouseNumber, "Podmiot.NrDomu", "NR_DOMU"},
    {&TCompanySeat::FlatNumber, "Podmiot.NrLokalu", "NR_LOKALU"},
    {&TCompanySeat::PostCode, "Podmiot.KodPocztowy", "KOD_POCZTOWY"},
    {&TCompanySeat::City, "Podmiot.Miejscowosc", "MIEJSCOWOSC"},
};

// Answers whether the seat was written: only when what the file holds of it is the card's, so a seat typed
// apart from the card never takes pieces of it.
bool KrFillSeatKeys(const TCompanySeat& ASeat, const char* TKrSubjectSeatKey::*AKey, const TKrSubjectGetFunc& AGet,
                    const TKrSubjectSetFunc& ASet)
{
    // An empty card seat returns false, so the caller does not add a country to a seat that was
    // never filled.
    if (ASeat.IsEmpty())
        return false;
    // A full pass of comparison precedes the first write. With Kraków on the card, a file holding
    // only "KRAKÓW" gets its other fields filled; one holding "Gdynia" gets nothing, even if its
    // street matches. A value the card lacks also counts as a difference.
    for (const TKrSubjectSeatKey& k : KrSubjectSeatKeys) {
        const QString held = AGet(QLatin1String(k.*AKey)).trimmed();
        if (!held.isEmpty() && held.compare(ASeat.*k.Field, Qt::CaseInsensitive) != 0)
            return false;
    }
    // Only blank keys are written, so the file's own spelling of a matching value stays.
    for (const TKrSubjectSeatKey& k : KrSubjectSeatKeys)
        if (!(ASeat.*k.Field).isEmpty() && AGet(QLatin1String(k.*AKey)).trimmed().isEmpty())
            ASet(QLatin1String(k.*AKey), ASeat.*k.Field);
    return true;
}

} // namespace

TKrSubjectData KrSubjectDataOf(const TCompany& ACompany, const TKrCompanyData& AData, const QString& ATaxOfficeCode)
{
    TKrSubjectData s;
    s.Seat = CompanySeatOf(ACompany);
    s.TaxOfficeCode = ATaxOfficeCode.trimmed();
    s.LegalForm = AData.LegalForm;
    return s;
}

TKrSubjectData KrReadSubjectData(TKrRepository& ABooks, const TCompany& ACompany)
{
    if (ACompany.Id == 0)
        return {};
    TVatSettingsRepository vat(&ABooks.Connection());
    TVatSettings settings;
    // The order of the conditions matters: the settings are looked up only when the schema exists,
    // and read only when a row was found. Otherwise the office stays empty and is never filled in.
    const QString office = vat.SchemaExists() && vat.FindVatAt(ACompany.Id, Date(), settings) ? settings.TaxOfficeCode : QString();
    return KrSubjectDataOf(ACompany, ABooks.GetCompanyData(ACompany.Id), office);
}

void KrFillSubjectValues(const TKrSubjectData& ASubject, const TKrSubjectGetFunc& AGet, const TKrSubjectSetFunc& ASet)
{
    const QString officeKey = QStringLiteral("Naglowek.KodUrzedu");
    if (!ASubject.TaxOfficeCode.isEmpty() && AGet(officeKey).trimmed().isEmpty())
        ASet(officeKey, ASubject.TaxOfficeCode);
    // A foreign seat typed by the user has no voivodeship to take from the card.
    const QString countryKey = QStringLiteral("Podmiot.KodKraju");
    const QString country = AGet(countryKey).trimmed();
    if (!country.isEmpty() && country.compare(QLatin1String("PL"), Qt::CaseInsensitive) != 0)
        return;
    // PL is added only together with a seat taken from the card; a file whose seat differs keeps
    // its country empty.
    if (KrFillSeatKeys(ASubject.Seat, &TKrSubjectSeatKey::FilingKey, AGet, ASet) && country.isEmpty())
        ASet(countryKey, QStringLiteral("PL"));
}

void KrFillStatementTexts(const TKrSubjectData& ASubject, TKrStatementTexts& ATexts)
{
    using H = TKrStatementTextArrayHelper;
    const auto get = [&ATexts](const QString& AKey) { return H::TextOf(ATexts, AKey); };
    const auto set = [&ATexts](const QString& AKey, const QString& AValue) { H::SetText(ATexts, AKey, AValue); };
    KrFillSeatKeys(ASubject.Seat, &TKrSubjectSeatKey::StatementKey, get, set);
    const QString legalForm = QStringLiteral("FORMA_PRAWNA");
    // Does not depend on the seat's result: the legal form is filled even when the seat was typed
    // apart. A form without a statement code writes nothing.
    if (get(legalForm).trimmed().isEmpty() && !KrLegalFormStatementCode(ASubject.LegalForm).isEmpty())
        set(legalForm, KrLegalFormStatementCode(ASubject.LegalForm));
}
