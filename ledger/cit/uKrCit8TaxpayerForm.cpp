#include "ledger/cit/uKrCit8TaxpayerForm.h"

#include "ledger/cit/uKrCit8ValueForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "vat/register/uTaxOffices.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString TaxpayerValue(const TKrCit8Return& AReturn, const char* AKey)
{
    return KrCit8ValueOf(AReturn.Values, QString::fromLatin1(AKey));
}

QString JustificationKey()
{
    return KrCit8ValueKey(QStringLiteral("ORD-ZU"), QStringLiteral("P_13"));
}

} // namespace

TfrmKrCit8Taxpayer::TfrmKrCit8Taxpayer(QWidget* AOwner, const TKrCit8Return& AReturn, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Dane podatnika"), AReturn.Caption()), FReturn(AReturn), FCanEdit(ACanEdit)
{
    resize(760, height());

    TLayoutGroup* taxpayer = AddGroup(Body(), QStringLiteral("Podatnik"));
    TLayoutGroup* idRow = AddPanel(taxpayer, TLayoutDirection::Horizontal);
    FNip = AddText(idRow, QStringLiteral("NIP:"), 10, 110);
    FFullName = AddText(idRow, QString::fromUtf8("Pełna nazwa:"), 240);
    QStringList offices;
    FillTaxOfficeItems(offices);
    FTaxOffice = AddSearchCombo(taxpayer, QString::fromUtf8("Urząd skarbowy:"), offices, 460);
    FTaxOffice->setEditable(true);

    TLayoutGroup* address = AddGroup(Body(), QStringLiteral("Adres siedziby"));
    TLayoutGroup* row1 = AddPanel(address, TLayoutDirection::Horizontal);
    FCountry = AddText(row1, QStringLiteral("Kraj:"), 2, 50);
    FProvince = AddText(row1, QString::fromUtf8("Województwo:"), 36, 180);
    FDistrict = AddText(row1, QStringLiteral("Powiat:"), 36, 180);
    TLayoutGroup* row2 = AddPanel(address, TLayoutDirection::Horizontal);
    FCommune = AddText(row2, QStringLiteral("Gmina:"), 36, 180);
    FStreet = AddText(row2, QStringLiteral("Ulica:"), 65);
    TLayoutGroup* row3 = AddPanel(address, TLayoutDirection::Horizontal);
    FHouse = AddText(row3, QStringLiteral("Nr domu:"), 9, 70);
    FFlat = AddText(row3, QStringLiteral("Nr lokalu:"), 10, 70);
    FPostCode = AddText(row3, QStringLiteral("Kod pocztowy:"), 8, 80);
    FCity = AddText(row3, QString::fromUtf8("Miejscowość:"), 56);

    const bool correction = FReturn.Purpose == c8pCorrection;
    if (correction) {
        TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Korekta"));
        FCorrectionKind = AddCombo(group, QStringLiteral("Rodzaj korekty (poz. 8):"),
                                   {QStringLiteral("1 - korekta zeznania (art. 81 Ordynacji podatkowej)"),
                                    QString::fromUtf8("2 - korekta zeznania (art. 81b § 1a Ordynacji podatkowej)")},
                                   420);
        FJustification = AddMemo(group, QStringLiteral("Uzasadnienie (ORD-ZU):"), 60);
    }

    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Apply())
                accept();
        });
        FSaveButton->setDefault(true);
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    FNip->setText(TaxpayerValue(FReturn, "Podmiot.NIP"));
    FFullName->setText(TaxpayerValue(FReturn, "Podmiot.PelnaNazwa"));
    FTaxOffice->setCurrentIndex(-1);
    FTaxOffice->setEditText(TaxOfficeDisplayName(TaxpayerValue(FReturn, "Naglowek.KodUrzedu")));
    const QString country = TaxpayerValue(FReturn, "Podmiot.KodKraju");
    FCountry->setText(country.isEmpty() ? QStringLiteral("PL") : country);
    FProvince->setText(TaxpayerValue(FReturn, "Podmiot.Wojewodztwo"));
    FDistrict->setText(TaxpayerValue(FReturn, "Podmiot.Powiat"));
    FCommune->setText(TaxpayerValue(FReturn, "Podmiot.Gmina"));
    FStreet->setText(TaxpayerValue(FReturn, "Podmiot.Ulica"));
    FHouse->setText(TaxpayerValue(FReturn, "Podmiot.NrDomu"));
    FFlat->setText(TaxpayerValue(FReturn, "Podmiot.NrLokalu"));
    FCity->setText(TaxpayerValue(FReturn, "Podmiot.Miejscowosc"));
    FPostCode->setText(TaxpayerValue(FReturn, "Podmiot.KodPocztowy"));
    if (correction) {
        FCorrectionKind->setCurrentIndex(TaxpayerValue(FReturn, "P_8").trimmed() == QLatin1String("2") ? 1 : 0);
        FJustification->setPlainText(KrCit8ValueOf(FReturn.Values, JustificationKey()));
    }

    // NIP and name are the company's own data, changed only there.
    SetControlEnabled(FNip, false);
    SetControlEnabled(FFullName, false);
    for (QWidget* w : std::initializer_list<QWidget*>{FTaxOffice, FCountry, FProvince, FDistrict, FCommune, FStreet, FHouse, FFlat,
                                                      FPostCode, FCity, FCorrectionKind, FJustification})
        if (w)
            SetControlEnabled(w, FCanEdit);
    SetStatus(FCanEdit ? QString::fromUtf8("NIP i nazwa pochodzą z danych firmy - zmiana w danych firmy.") : KrCit8DialogReadOnlyNotice(),
              false);
}

bool TfrmKrCit8Taxpayer::Execute(TKrCit8Return& AReturn, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrCit8Taxpayer form(nullptr, AReturn, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AReturn = form.Cit8Return();
    return true;
}

QWidget* TfrmKrCit8Taxpayer::InitialFocus()
{
    return FCanEdit ? static_cast<QWidget*>(FTaxOffice) : nullptr;
}

bool TfrmKrCit8Taxpayer::Refuse(QWidget* AControl, const QString& AMessage)
{
    SetStatus(AMessage, true);
    FocusControl(AControl);
    return false;
}

bool TfrmKrCit8Taxpayer::Apply()
{
    if (!FCanEdit)
        return false;
    static const QRegularExpression officeCode(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression countryCode(QStringLiteral("^[A-Z]{2}$"));
    static const QRegularExpression postCode(QStringLiteral("^\\d{2}-\\d{3}$"));

    const QString office = TaxOfficeCodeFromText(FTaxOffice->currentText());
    if (!officeCode.match(office).hasMatch())
        return Refuse(FTaxOffice, QString::fromUtf8("Wybierz urząd skarbowy z listy (kod - 4 cyfry)."));
    QString country = FCountry->text().trimmed().toUpper();
    if (country.isEmpty())
        country = QStringLiteral("PL");
    if (!countryCode.match(country).hasMatch())
        return Refuse(FCountry, QString::fromUtf8("Kod kraju - dwie litery (np. PL, DE)."));
    const bool poland = country == QLatin1String("PL");
    if (poland) {
        const std::pair<QLineEdit*, const char*> required[] = {
            {FProvince, "województwo"}, {FDistrict, "powiat"}, {FCommune, "gmina"}, {FHouse, "numer domu"}, {FCity, "miejscowość"}};
        for (const auto& [edit, what] : required)
            if (edit->text().trimmed().isEmpty())
                return Refuse(edit, Format(QStringLiteral("Podaj %s."), QString::fromUtf8(what)));
        if (!postCode.match(FPostCode->text().trimmed()).hasMatch())
            return Refuse(FPostCode, QString::fromUtf8("Kod pocztowy w postaci 00-000."));
    } else if (FCity->text().trimmed().isEmpty()) {
        return Refuse(FCity, QString::fromUtf8("Podaj miejscowość."));
    }

    TKrCit8Return edited = FReturn;
    auto set = [&edited](const char* AKey, const QString& AValue) { KrCit8SetValue(edited.Values, QString::fromLatin1(AKey), AValue); };
    set("Naglowek.KodUrzedu", office);
    set("Podmiot.KodKraju", country);
    set("Podmiot.Wojewodztwo", poland ? FProvince->text().trimmed() : QString());
    set("Podmiot.Powiat", poland ? FDistrict->text().trimmed() : QString());
    set("Podmiot.Gmina", poland ? FCommune->text().trimmed() : QString());
    set("Podmiot.Ulica", FStreet->text().trimmed());
    set("Podmiot.NrDomu", FHouse->text().trimmed());
    set("Podmiot.NrLokalu", FFlat->text().trimmed());
    set("Podmiot.Miejscowosc", FCity->text().trimmed());
    set("Podmiot.KodPocztowy", FPostCode->text().trimmed());
    if (FCorrectionKind) {
        const int kind = FCorrectionKind->currentIndex() == 1 ? 2 : 1;
        const QString justification = FJustification->toPlainText().trimmed();
        if (kind == 2 && justification.isEmpty())
            return Refuse(FJustification,
                          QString::fromUtf8("Korekta z art. 81b § 1a Ordynacji podatkowej wymaga uzasadnienia przyczyn korekty."));
        edited.SetManualValue(QStringLiteral("P_8"), QString::number(kind));
        edited.SetManualValue(JustificationKey(), justification);
    }
    FReturn = edited;
    return true;
}
