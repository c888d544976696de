/*
 * Puts the subject's tax office and seat address into a form and moves the values between its
 * widgets and a keyed document. The two Build methods create the widgets and must both run before
 * the other methods, which dereference the pointers unchecked. Data comes in through Fill's getter
 * and goes out through Store's setter, so the same code serves whatever document the callbacks
 * wrap. Check and Store share CountryCode, so the country that was validated is the one written.
 */
#include "ledger/statements/uKrSubjectAddress.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppCodeForm.h"
#include "vat/register/uTaxOffices.h"

#include <QLineEdit>
#include <QRegularExpression>

void TKrSubjectAddress::BuildOffice(TAppCodeForm& AForm, TLayoutGroup* AParent)
{
    QStringList offices;
    FillTaxOfficeItems(offices);
    TaxOffice = AForm.AddSearchCombo(AParent, QStringLiteral("Urząd skarbowy:"), offices, 460);
    // The combo has to be editable for Fill to show an office that the list does not hold, since
    // setEditText works only on an editable combo.
    TaxOffice->setEditable(true);
}

void TKrSubjectAddress::BuildAddress(TAppCodeForm& AForm, TLayoutGroup* AParent)
{
    TLayoutGroup* row = AForm.AddPanel(AParent, TLayoutDirection::Horizontal);
    Country = AForm.AddText(row, QStringLiteral("Kraj:"), 2, 50);
    Province = AForm.AddText(row, QStringLiteral("Województwo:"), 36, 180);
    District = AForm.AddText(row, QStringLiteral("Powiat:"), 36, 180);
    row = AForm.AddPanel(AParent, TLayoutDirection::Horizontal);
    Commune = AForm.AddText(row, QStringLiteral("Gmina:"), 36, 180);
    Street = AForm.AddText(row, QStringLiteral("Ulica:"), 65);
    row = AForm.AddPanel(AParent, TLayoutDirection::Horizontal);
    House = AForm.AddText(row, QStringLiteral("Nr domu:"), 9, 70);
    Flat = AForm.AddText(row, QStringLiteral("Nr lokalu:"), 10, 70);
    PostCode = AForm.AddText(row, QStringLiteral("Kod pocztowy:"), 8, 80);
    City = AForm.AddText(row, QStringLiteral("Miejscowość:"), 56);
}

// Shows the stored values without validating them; an office missing from the list is still
// displayed as text, and Check judges it later.
void TKrSubjectAddress::Fill(const TKrSubjectGetFunc& AGet)
{
    // Drops the row left by an earlier Fill, so that text set below is not paired with a stale
    // selection.
    TaxOffice->setCurrentIndex(-1);
    const QString office = TaxOfficeDisplayName(AGet(QStringLiteral("Naglowek.KodUrzedu")));
    const int officeIndex = TaxOffice->findText(office);
    if (officeIndex >= 0)
        TaxOffice->setCurrentIndex(officeIndex);
    else
        TaxOffice->setEditText(office);
    const QString country = AGet(QStringLiteral("Podmiot.KodKraju"));
    Country->setText(country.isEmpty() ? QStringLiteral("PL") : country);
    Province->setText(AGet(QStringLiteral("Podmiot.Wojewodztwo")));
    District->setText(AGet(QStringLiteral("Podmiot.Powiat")));
    Commune->setText(AGet(QStringLiteral("Podmiot.Gmina")));
    Street->setText(AGet(QStringLiteral("Podmiot.Ulica")));
    House->setText(AGet(QStringLiteral("Podmiot.NrDomu")));
    Flat->setText(AGet(QStringLiteral("Podmiot.NrLokalu")));
    City->setText(AGet(QStringLiteral("Podmiot.Miejscowosc")));
    PostCode->setText(AGet(QStringLiteral("Podmiot.KodPocztowy")));
}

QList<QWidget*> TKrSubjectAddress::Controls() const
{
    // Listed in the order the form shows them, with the post code before the city.
    return {TaxOffice, Country, Province, District, Commune, Street, House, Flat, PostCode, City};
}

// Normalizes the typed code: " de " gives "DE", and a blank field counts as "PL", the same default
// that Fill shows.
QString TKrSubjectAddress::CountryCode() const
{
    const QString country = Country->text().trimmed().toUpper();
    return country.isEmpty() ? QStringLiteral("PL") : country;
}

// Stops at the first failure, so AField and the message always belong together. The order is
// office, country, then the address rules that the country selects.
QString TKrSubjectAddress::Check(QWidget*& AField) const
{
    // Anchored over ASCII: a trailing line break or another script's digits never pass.
    static const QRegularExpression officeCode(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    static const QRegularExpression countryCode(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{2}")));
    static const QRegularExpression postCode(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{2}-[0-9]{3}")));
    // The code is taken from the combo's current text, so an office typed by hand is judged like
    // one picked from the list.
    if (!officeCode.match(TaxOfficeCodeFromText(TaxOffice->currentText()).trimmed()).hasMatch()) {
        AField = TaxOffice;
        return QStringLiteral("Wybierz urząd skarbowy z listy (kod - 4 cyfry).");
    }
    const QString country = CountryCode();
    if (!countryCode.match(country).hasMatch()) {
        AField = Country;
        return QStringLiteral("Kod kraju - dwie litery (np. PL, DE).");
    }
    // A Polish seat needs five fields and a post code, while street and flat may stay empty. Any
    // other country needs only the city, as the else branch shows.
    if (country == QLatin1String("PL")) {
        const std::pair<QLineEdit*, const char*> required[] = {
            {Province, "województwo"}, {District, "powiat"}, {Commune, "gmina"}, {House, "numer domu"}, {City, "miejscowość"}};
        for (const auto& [edit, what] : required)
            if (edit->text().trimmed().isEmpty()) {
                AField = edit;
                // The names are UTF-8 narrow literals, hence the explicit conversion; an empty
                // Province gives "Podaj województwo."
                return Format(QStringLiteral("Podaj %s."), QString::fromUtf8(what));
            }
        // "00-950" passes, "00950" and "00-95" do not.
        if (!postCode.match(PostCode->text().trimmed()).hasMatch()) {
            AField = PostCode;
            return QStringLiteral("Kod pocztowy w postaci 00-000.");
        }
    } else if (City->text().trimmed().isEmpty()) {
        AField = City;
        return QStringLiteral("Podaj miejscowość.");
    }
    // Clears the caller's pointer, so a field reported by an earlier call is not taken for the
    // current one.
    AField = nullptr;
    return QString();
}

// Does not validate; the caller runs Check first.
void TKrSubjectAddress::Store(const TKrSubjectSetFunc& ASet) const
{
    const QString country = CountryCode();
    const bool poland = country == QLatin1String("PL");
    ASet(QStringLiteral("Naglowek.KodUrzedu"), TaxOfficeCodeFromText(TaxOffice->currentText()).trimmed());
    ASet(QStringLiteral("Podmiot.KodKraju"), country);
    // The three Polish units are written as empty strings rather than skipped, so changing a
    // stored seat from PL to DE also erases its old province, district and commune.
    ASet(QStringLiteral("Podmiot.Wojewodztwo"), poland ? Province->text().trimmed() : QString());
    ASet(QStringLiteral("Podmiot.Powiat"), poland ? District->text().trimmed() : QString());
    ASet(QStringLiteral("Podmiot.Gmina"), poland ? Commune->text().trimmed() : QString());
    ASet(QStringLiteral("Podmiot.Ulica"), Street->text().trimmed());
    ASet(QStringLiteral("Podmiot.NrDomu"), House->text().trimmed());
    ASet(QStringLiteral("Podmiot.NrLokalu"), Flat->text().trimmed());
    ASet(QStringLiteral("Podmiot.Miejscowosc"), City->text().trimmed());
    ASet(QStringLiteral("Podmiot.KodPocztowy"), PostCode->text().trimmed());
}
