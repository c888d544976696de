#include "ledger/statements/uKrJpkSubjectForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "vat/register/uTaxOffices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

const char* const SubjectRpdCaptions[8] = {
    "K_1 Przychody zwolnione z opodatkowania (trwałe różnice):",
    "K_2 Przychody niepodlegające opodatkowaniu w roku bieżącym:",
    "K_3 Przychody opodatkowane w roku bieżącym, ujęte w księgach lat ubiegłych:",
    "K_4 Koszty niestanowiące kosztów uzyskania przychodów (trwałe różnice):",
    "K_5 Koszty nieuznawane za koszty uzyskania przychodów w bieżącym roku:",
    "K_6 Koszty uzyskania przychodów roku bieżącego, ujęte w księgach lat ubiegłych:",
    "K_7 Przychody podlegające opodatkowaniu nieujmowane w księgach:",
    "K_8 Koszty uzyskania przychodów nieujmowane w księgach:",
};

QString SubjectRpdKey(int AIndex) { return QStringLiteral("RPD.K_") + QString::number(AIndex + 1); }

// Anchored over ASCII: a trailing line break or another script's digits never pass.
bool SubjectMatches(const QString& APattern, const QString& AText)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(APattern)).match(AText).hasMatch();
}

QStringList SubjectTaxOfficeTexts()
{
    QStringList texts;
    for (const TTaxOffice& office : TaxOfficeList())
        texts << office.DisplayText();
    return texts;
}

} // namespace

TfrmKrJpkSubject::TfrmKrJpkSubject(QWidget* AOwner, const TCompany& ACompany, const TKrJpkValues& AData,
                                   const TKrJpkRpd& ARpdBooks, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Dane pliku JPK_KR_PD"),
                   Format(QStringLiteral("%s (NIP %s)"), {ACompany.ShortName, ACompany.NipText()})),
      FData(AData), FRpdBooks(ARpdBooks), FCanEdit(ACanEdit)
{
    setWindowTitle(QStringLiteral("Dane pliku JPK_KR_PD"));
    resize(760, 560);
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* subject = AddGroup(FTabs, QStringLiteral("Podmiot"));
    TLayoutGroup* row = AddPanel(subject, TLayoutDirection::Horizontal);
    QLineEdit* nip = AddText(row, QStringLiteral("NIP:"), 10, 110);
    QLineEdit* name = AddText(row, QStringLiteral("Pełna nazwa:"), 240);
    nip->setText(ACompany.Nip);
    name->setText(ACompany.Name);
    nip->setEnabled(false);
    name->setEnabled(false);
    FTaxOffice = AddSearchCombo(subject, QStringLiteral("Urząd skarbowy:"), SubjectTaxOfficeTexts(), 460);
    row = AddPanel(subject, TLayoutDirection::Horizontal);
    FCountry = AddText(row, QStringLiteral("Kraj:"), 2, 50);
    FProvince = AddText(row, QStringLiteral("Województwo:"), 36, 180);
    FDistrict = AddText(row, QStringLiteral("Powiat:"), 36, 180);
    row = AddPanel(subject, TLayoutDirection::Horizontal);
    FCommune = AddText(row, QStringLiteral("Gmina:"), 36, 180);
    FStreet = AddText(row, QStringLiteral("Ulica:"), 65);
    row = AddPanel(subject, TLayoutDirection::Horizontal);
    FHouse = AddText(row, QStringLiteral("Nr domu:"), 9, 70);
    FFlat = AddText(row, QStringLiteral("Nr lokalu:"), 10, 70);
    FPostCode = AddText(row, QStringLiteral("Kod pocztowy:"), 8, 80);
    FCity = AddText(row, QStringLiteral("Miejscowość:"), 56);
    FEstonian = AddCheck(subject, QStringLiteral("Podatnik CIT estońskiego (ryczałt od dochodów spółek) - Znacznik_EST"));

    TLayoutGroup* rpd = AddGroup(FTabs, QStringLiteral("Rozliczenie podatku (RPD)"));
    FRpdManual = AddCheck(rpd, QStringLiteral("Wpisz kwoty ręcznie (inaczej - z kont ze znacznikiem S_12_3: PD1-PD6)"));
    for (int i = 0; i < 8; ++i)
        FRpd[static_cast<size_t>(i)] = AddNumber(rpd, QString::fromUtf8(SubjectRpdCaptions[i]), 2, 130);

    if (FCanEdit) {
        QPushButton* save = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Apply()) {
                MarkSaved();
                done(mrOk);
            }
        });
        save->setDefault(true);
        save->setAutoDefault(true);
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    FTaxOffice->setCurrentIndex(-1);
    const QString office = TaxOfficeDisplayName(KrJpkGetValue(FData, QStringLiteral("Naglowek.KodUrzedu")));
    const int officeIndex = FTaxOffice->findText(office);
    if (officeIndex >= 0)
        FTaxOffice->setCurrentIndex(officeIndex);
    else
        FTaxOffice->setEditText(office);
    const QString country = KrJpkGetValue(FData, QStringLiteral("Podmiot.KodKraju"));
    FCountry->setText(country.isEmpty() ? QStringLiteral("PL") : country);
    FProvince->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.Wojewodztwo")));
    FDistrict->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.Powiat")));
    FCommune->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.Gmina")));
    FStreet->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.Ulica")));
    FHouse->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.NrDomu")));
    FFlat->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.NrLokalu")));
    FCity->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.Miejscowosc")));
    FPostCode->setText(KrJpkGetValue(FData, QStringLiteral("Podmiot.KodPocztowy")));
    FEstonian->setChecked(KrJpkGetValue(FData, QStringLiteral("Podmiot.Znacznik_EST")) == QLatin1String("1"));
    FRpdManual->setChecked(KrJpkHasValue(FData, SubjectRpdKey(0)));
    RefreshRpd();
    connect(FRpdManual, &QCheckBox::toggled, this, [this] { RefreshRpd(); });
    for (QWidget* w : std::initializer_list<QWidget*>{FTaxOffice, FCountry, FProvince, FDistrict, FCommune, FStreet, FHouse, FFlat,
                                                       FCity, FPostCode, FEstonian, FRpdManual})
        w->setEnabled(FCanEdit);
}

bool TfrmKrJpkSubject::Execute(const TCompany& ACompany, TKrJpkValues& AData, const TKrJpkRpd& ARpdBooks, bool ACanEdit)
{
    TfrmKrJpkSubject form(nullptr, ACompany, AData, ARpdBooks, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AData = form.Data();
    return true;
}

QTabWidget* TfrmKrJpkSubject::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QWidget* TfrmKrJpkSubject::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FTaxOffice) : nullptr; }

void TfrmKrJpkSubject::RefreshRpd()
{
    const bool manual = FRpdManual->isChecked();
    for (int i = 0; i < 8; ++i) {
        const QString key = SubjectRpdKey(i);
        const Currency value = manual && KrJpkHasValue(FData, key) ? KrJpkGetAmount(FData, key) : FRpdBooks[static_cast<size_t>(i)];
        TNumberEdit* edit = FRpd[static_cast<size_t>(i)];
        edit->SetValue(value.ToDouble());
        edit->setEnabled(FCanEdit && manual);
    }
}

bool TfrmKrJpkSubject::Fail(const QString& AText, bool AFirstTab)
{
    if (AFirstTab && Tabs())
        Tabs()->setCurrentIndex(0);
    SetStatus(AText, true);
    return false;
}

bool TfrmKrJpkSubject::Apply()
{
    if (!FCanEdit)
        return false;
    const QString office = TaxOfficeCodeFromText(FTaxOffice->currentText()).trimmed();
    if (!SubjectMatches(QStringLiteral("[0-9]{4}"), office))
        return Fail(QStringLiteral("Wybierz urząd skarbowy z listy (kod - 4 cyfry)."), true);
    QString country = FCountry->text().trimmed().toUpper();
    if (country.isEmpty())
        country = QStringLiteral("PL");
    if (!SubjectMatches(QStringLiteral("[A-Z]{2}"), country))
        return Fail(QStringLiteral("Kod kraju - dwie litery (np. PL, DE)."), false);
    const bool poland = country == QLatin1String("PL");
    if (poland) {
        const std::pair<QLineEdit*, const char*> required[] = {
            {FProvince, "województwo"}, {FDistrict, "powiat"}, {FCommune, "gmina"}, {FHouse, "numer domu"}, {FCity, "miejscowość"}};
        for (const auto& [edit, name] : required)
            if (edit->text().trimmed().isEmpty())
                return Fail(Format(QStringLiteral("Podaj %s."), QString::fromUtf8(name)), true);
        if (!SubjectMatches(QStringLiteral("[0-9]{2}-[0-9]{3}"), FPostCode->text().trimmed()))
            return Fail(QStringLiteral("Kod pocztowy w postaci 00-000."), true);
    } else if (FCity->text().trimmed().isEmpty()) {
        return Fail(QStringLiteral("Podaj miejscowość."), false);
    }
    TKrJpkValues data = FData;
    KrJpkSetValue(data, QStringLiteral("Naglowek.KodUrzedu"), office);
    KrJpkSetValue(data, QStringLiteral("Podmiot.KodKraju"), country);
    KrJpkSetValue(data, QStringLiteral("Podmiot.Wojewodztwo"), poland ? FProvince->text().trimmed() : QString());
    KrJpkSetValue(data, QStringLiteral("Podmiot.Powiat"), poland ? FDistrict->text().trimmed() : QString());
    KrJpkSetValue(data, QStringLiteral("Podmiot.Gmina"), poland ? FCommune->text().trimmed() : QString());
    KrJpkSetValue(data, QStringLiteral("Podmiot.Ulica"), FStreet->text().trimmed());
    KrJpkSetValue(data, QStringLiteral("Podmiot.NrDomu"), FHouse->text().trimmed());
    KrJpkSetValue(data, QStringLiteral("Podmiot.NrLokalu"), FFlat->text().trimmed());
    KrJpkSetValue(data, QStringLiteral("Podmiot.Miejscowosc"), FCity->text().trimmed());
    KrJpkSetValue(data, QStringLiteral("Podmiot.KodPocztowy"), FPostCode->text().trimmed());
    KrJpkSetValue(data, QStringLiteral("Podmiot.Znacznik_EST"), FEstonian->isChecked() ? QStringLiteral("1") : QString());
    const bool manual = FRpdManual->isChecked();
    for (int i = 0; i < 8; ++i) {
        if (manual)
            KrJpkSetAmount(data, SubjectRpdKey(i), FRpd[static_cast<size_t>(i)]->AsCurrency());
        else
            KrJpkSetValue(data, SubjectRpdKey(i), QString());
    }
    FData = data;
    return true;
}
