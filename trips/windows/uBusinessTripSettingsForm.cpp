/*
 * Shows and edits one company's trip settings in a tabbed dialog. The constructor builds the
 * controls, locks them when the user lacks the right, and then calls LoadSettings, which copies
 * the repository's settings into FSettings and from there into the controls. Save goes the other
 * way: ReadSettings lays the control values over a copy of FSettings, and the repository stores
 * the result or refuses it. A version conflict reloads the dialog, so FSettings stays the last
 * state known to be stored.
 */
#include "trips/windows/uBusinessTripSettingsForm.h"

#include "trips/uBusinessTripHooks.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

QString Statutory(Currency AValue)
{
    return FormatCurr(QStringLiteral("0.00"), AValue);
}

// Limits the entered value to four decimals, with a tie going away from zero. Every amount and
// percentage read back from the dialog passes through here.
Currency FourPlaces(const TNumberEdit* AEdit)
{
    return ReadEditAmount(AEdit).Round(4, TRoundingMode::HalfAwayFromZero);
}

// The editor takes a double, which cannot hold most decimal fractions exactly. FourPlaces takes
// off that noise on the way back.
void ShowAmount(TNumberEdit* AEdit, Currency AValue)
{
    AEdit->SetValue(AValue.ToDouble());
}

} // namespace

TfrmBusinessTripSettings::TfrmBusinessTripSettings(QWidget* AOwner, TBusinessTripRepository* ARepository, const TCompany& ACompany,
                                                   const TUser& AUser)
    : TAppCodeForm(AOwner, QStringLiteral("Ustawienia delegacji"), TripCompanyCaption(ACompany)), FRepository(ARepository), FCompany(ACompany),
      FUser(AUser)
{
    // Must come before the first use of FRepository a few lines below, which would otherwise
    // dereference null.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno ustawień delegacji wymaga repozytorium delegacji."));
    // The right is looked up for this company, so the same user may edit one company's settings
    // and only view another's. The footer, the enabled state and Save all depend on this flag.
    FCanEdit = TBusinessTripAccess::ForUser(FUser, FCompany.Id).CanSettings;
    resize(720, height());
    // The trip made here is a throwaway, dated today by the repository's clock, and is not saved.
    // It only serves to fetch the statutory amounts quoted in the captions.
    const TTripRates rates =
        FRepository->RatesFor(TBusinessTrip::New(FCompany.Id, tpkOwner, DateOf(FRepository->Clock()())));

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* diets = AddGroup(tabs, QString::fromUtf8("Diety i ryczałty"));
    TLayoutGroup* domestic = AddGroup(diets, QString::fromUtf8("Podróż krajowa"));
    FDomesticDiet = AddNumber(domestic, Format(QString::fromUtf8("Dieta pracodawcy (0 - %s zł z rozporządzenia):"), Statutory(rates.DomesticDiet)), 2, 100);
    FDomesticDiet->setObjectName(QStringLiteral("edtDomesticDiet"));
    FLodgingLump = AddNumber(domestic, QString::fromUtf8("Ryczałt za nocleg (% diety; rozporządzenie 150):"), 2, 100);
    FLocalLump = AddNumber(domestic, QString::fromUtf8("Ryczałt na dojazdy (% diety za dobę; rozporządzenie 20):"), 2, 100);
    TLayoutGroup* foreign = AddGroup(diets, QString::fromUtf8("Podróż zagraniczna"));
    FForeignDiet = AddNumber(foreign, QString::fromUtf8("Dieta pracodawcy (% stawki z załącznika; 100):"), 2, 100);
    FForeignLodgingLump = AddNumber(foreign, QString::fromUtf8("Ryczałt za nocleg (% limitu; rozporządzenie 25):"), 2, 100);
    FForeignLocalLump = AddNumber(foreign, QString::fromUtf8("Komunikacja miejscowa (% diety za dobę; rozporządzenie 10):"), 2, 100);
    AddLabel(diets,
             QString::fromUtf8("Kwoty i procenty wyższe niż w rozporządzeniu (regulamin pracodawcy - art. 77⁵ § 3 KP): nadwyżka jest przychodem "
                               "pracownika (PIT i ZUS); właściciel - koszt podatkowy tylko do wysokości diet pracowniczych."),
             true);

    TLayoutGroup* mileageTab = AddGroup(tabs, QString::fromUtf8("Kilometrówka"));
    TLayoutGroup* mileage = AddGroup(mileageTab, QString::fromUtf8("Stawki pracodawcy za 1 km (0 - stawka maksymalna)"));
    // The index doubles as the TTripVehicleKind value and as the position in MileageMax, FMileage
    // and MileageRates. The enum must therefore run from 0 without gaps up to
    // TripVehicleKindCount.
    for (int i = 0; i < TripVehicleKindCount; ++i)
        FMileage[i] = AddNumber(mileage,
                                Format(QString::fromUtf8("%s (maks. %s zł):"), TripVehicleKindCaption(static_cast<TTripVehicleKind>(i)),
                                       Statutory(rates.MileageMax[i])),
                                4, 100);
    AddLabel(mileageTab,
             QString::fromUtf8("Rozporządzenie MI z 25.03.2002 (Dz.U. 2002 nr 27 poz. 271, stawki Dz.U. 2023 poz. 5). Samochód elektryczny nie "
                               "ma odrębnej stawki - stawka do 900 cm³."),
             true);

    TLayoutGroup* settlementTab = AddGroup(tabs, QStringLiteral("Rozliczenie"));
    TLayoutGroup* settlement = AddGroup(settlementTab, QString::fromUtf8("Rozliczenie i wypłata"));
    // The item order of this list and of the payout list must match the enum values, because
    // LoadSettings and ReadSettings cast directly between index and enum.
    FRateRule = AddCombo(settlement, QString::fromUtf8("Kurs wydatków w walucie bez zaliczki:"), TripRateRuleItems());
    FPayout = AddCombo(settlement, QString::fromUtf8("Domyślny sposób wypłaty:"), TripPayoutMethodItems(), 160);
    FDays = AddNumber(settlement, QString::fromUtf8("Termin rozliczenia (dni od powrotu; § 5 ust. 1 - 14):"), 0, 70);
    FCashDesk = AddCombo(settlement, QString::fromUtf8("Kasa wypłat i zwrotów:"), QStringList(), 260);
    // Without the hook the desk list is only hidden. It is still filled and read back, so a desk
    // stored earlier survives a save.
    SetControlVisible(FCashDesk, static_cast<bool>(TripCashDesksHook));
    AddLabel(settlementTab, QString::fromUtf8("Zaliczka w walucie - zawsze kurs z dnia wypłaty zaliczki (§ 20 ust. 2-3)."), true);
    FModified = AddLabel(Body(), QString(), true);
    FModified->setObjectName(QStringLiteral("lblModified"));

    if (FCanEdit)
        AddEntryFooter(true, [this] { return Save(); });
    else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiana wymaga prawa „Delegacje - ustawienia i diety zagraniczne” (edycja)."));
    }
    // Enabling comes after the whole layout is built, as the list needs every control to exist.
    // The mileage editors sit in an array and get their own loop.
    for (QWidget* w : std::initializer_list<QWidget*>{FDomesticDiet, FForeignDiet, FLodgingLump, FForeignLodgingLump, FLocalLump,
                                                      FForeignLocalLump, FRateRule, FPayout, FDays, FCashDesk})
        w->setEnabled(FCanEdit);
    for (TNumberEdit* e : FMileage)
        e->setEnabled(FCanEdit);
    LoadSettings();
}

// The dialog runs modally on the stack, and any way of closing it other than mrOk gives false.
bool TfrmBusinessTripSettings::Execute(TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser)
{
    EnsureAppTheme();
    TfrmBusinessTripSettings form(nullptr, ARepository, ACompany, AUser);
    return form.exec() == mrOk;
}

// Used at start and again after a save conflict. It overwrites whatever is in the controls, so
// unsaved input is lost.
void TfrmBusinessTripSettings::LoadSettings()
{
    FSettings = FRepository->Settings(FCompany.Id);
    ShowAmount(FDomesticDiet, FSettings.DomesticDiet);
    ShowAmount(FForeignDiet, FSettings.ForeignDietPercent);
    ShowAmount(FLodgingLump, FSettings.LodgingLumpPercent);
    ShowAmount(FForeignLodgingLump, FSettings.ForeignLodgingLumpPercent);
    ShowAmount(FLocalLump, FSettings.LocalLumpPercent);
    ShowAmount(FForeignLocalLump, FSettings.ForeignLocalLumpPercent);
    for (int i = 0; i < TripVehicleKindCount; ++i)
        ShowAmount(FMileage[i], FSettings.MileageRates[i]);
    FRateRule->setCurrentIndex(static_cast<int>(FSettings.RateRule));
    FPayout->setCurrentIndex(static_cast<int>(FSettings.PayoutMethod));
    FDays->SetValue(FSettings.SettlementDays);
    FillCashDesks(FSettings.CashDeskId);
    // Version 0 marks settings that were never stored, so there is no author or time to show.
    SetPlainLabelText(FModified, FSettings.Version != 0
                                     ? Format(QStringLiteral("Ostatnia zmiana: %s, %s (wersja %d)."), FSettings.ModifiedBy,
                                              DateTimeToText(FSettings.ModifiedAt), FSettings.Version)
                                     : QString::fromUtf8("Ustawienia domyślne (jak w rozporządzeniu) - jeszcze nie zapisano."));
}

// FCashDeskIds runs parallel to the list items, with id 0 first for the company's first desk. With
// desks 3 and 5 the ids are {0, 3, 5}, so a stored 5 selects index 2. A stored 9 is not found, is
// appended as a fourth item and gets index 3.
void TfrmBusinessTripSettings::FillCashDesks(qint32 ASelectId)
{
    FCashDeskIds = {0};
    QStringList items{QStringLiteral("(pierwsza kasa firmy)")};
    for (const TTripCashDesk& d : TripCashDesks(FCompany.Id)) {
        FCashDeskIds.push_back(d.Id);
        items << d.Name;
    }
    int index = 0;
    for (size_t i = 0; i < FCashDeskIds.size(); ++i)
        if (FCashDeskIds[i] == ASelectId)
            index = static_cast<int>(i);
    // Index 0 belongs to id 0, so a positive id still at index 0 was not found. Keeping it as an
    // extra item prevents a save from silently switching to the first desk.
    if (ASelectId > 0 && index == 0) {
        FCashDeskIds.push_back(ASelectId);
        items << Format(QStringLiteral("Kasa (id %d)"), ASelectId);
        index = static_cast<int>(FCashDeskIds.size()) - 1;
    }
    FCashDesk->clear();
    FCashDesk->addItems(items);
    FCashDesk->setCurrentIndex(index);
}

// Starts from a copy of FSettings so that fields without a control, such as Version, go back to
// the repository unchanged.
TTripSettings TfrmBusinessTripSettings::ReadSettings() const
{
    TTripSettings s = FSettings;
    s.DomesticDiet = FourPlaces(FDomesticDiet);
    s.ForeignDietPercent = FourPlaces(FForeignDiet);
    s.LodgingLumpPercent = FourPlaces(FLodgingLump);
    s.ForeignLodgingLumpPercent = FourPlaces(FForeignLodgingLump);
    s.LocalLumpPercent = FourPlaces(FLocalLump);
    s.ForeignLocalLumpPercent = FourPlaces(FForeignLocalLump);
    for (int i = 0; i < TripVehicleKindCount; ++i)
        s.MileageRates[i] = FourPlaces(FMileage[i]);
    // A combo box with nothing selected reports -1, which is raised to 0, the first enum value.
    s.RateRule = static_cast<TTripRateRule>(std::max(FRateRule->currentIndex(), 0));
    s.PayoutMethod = static_cast<TTripPayoutMethod>(std::max(FPayout->currentIndex(), 0));
    // An editor without a valid value gives 0 days; otherwise the number is rounded to a whole
    // day.
    s.SettlementDays = FDays->Value().isValid() ? static_cast<qint32>(std::lround(FDays->AsDouble())) : 0;
    const int desk = FCashDesk->currentIndex();
    s.CashDeskId = desk >= 0 && desk < static_cast<int>(FCashDeskIds.size()) ? FCashDeskIds[desk] : 0;
    return s;
}

// Returns true only once the repository has accepted the settings. The right is checked again here
// because Save is public and can be called without the footer button.
bool TfrmBusinessTripSettings::Save()
{
    if (!FCanEdit)
        return false;
    TTripSettings settings = ReadSettings();
    try {
        FRepository->SaveSettings(settings, FUser);
    } catch (const EBusinessTripConflictError& e) {
        const QString message = e.Message();
        LoadSettings();
        SetStatus(message + QString::fromUtf8(" Wczytano ustawienia zapisane przez innego użytkownika."), true);
        return false;
    } catch (const EBusinessTripError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Reached only on success, so a refused save leaves FSettings as it was.
    FSettings = settings;
    return true;
}
