/*
 * Edits one vehicle card and shows, while the user types, how the vehicle is treated for tax.
 * ShowVehicle writes FVehicle into the controls and EditedVehicle builds a vehicle back from them,
 * so a new field has to be added to both. A change in a control goes through DataChange or
 * NetValueChange, which update the dependent fields and the info text; FLoading silences them
 * while the code itself fills controls. Initialize has to run before the form is shown, as it
 * brings the repository, the company and the vehicle. FVehicle changes on input only through a
 * successful SaveVehicle.
 */
#include "assets/windows/uVehicleForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {

// Registration numbers and VINs are typed in capitals whatever the keyboard gives.
class TVehicleUpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Accepts every text and only changes it in place, which QValidator allows, so nothing the
    // user types is refused here.
    State validate(QString& AInput, int&) const override
    {
        AInput = AInput.toUpper();
        return Acceptable;
    }
};

// Zero stands for no date. An unreadable entry gives the same zero, so a caller that must tell the
// two apart has to check the field itself.
TDateTime VehicleCardDay(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// The reverse of VehicleCardDay: zero is passed on as a null QDate and not converted into a
// calendar day.
void VehicleCardSetDay(TDateEdit* AEdit, TDateTime ADay)
{
    AEdit->SetDate(ADay != 0 ? ToQDate(ADay) : QDate());
}

// Zero is shown as an empty field, and TryParseNumber reads an empty field as zero, so an unset
// value survives showing and saving.
QString VehicleCardNumberText(int AValue)
{
    return AValue != 0 ? QString::number(AValue) : QString();
}

QString VehicleCardAmountText(Currency AValue)
{
    return AValue.IsZero() ? QString() : FormatCurr(QStringLiteral("#,##0.00"), AValue);
}

// Removes the no-break space as well as the plain one, since either can separate thousands in
// formatted or pasted amounts. "12 500" becomes "12500".
QString VehicleCardStripSpaces(const QString& AText)
{
    QString t = AText.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    return t;
}

// Needs an enum that runs from 0 to ALast without gaps: the position in the list is then the enum
// value, which ShowVehicle and VehicleCardChosen rely on. Reordering or sorting the items would
// store wrong values.
template <class TEnum>
QStringList VehicleCardItems(TEnum ALast, QString (*AText)(TEnum))
{
    QStringList items;
    for (int i = 0; i <= static_cast<int>(ALast); ++i)
        items << AText(static_cast<TEnum>(i));
    return items;
}

// With nothing selected the index is -1, and that or an index past ALast gives the enum's first
// value, so the result is a valid member in every case.
template <class TEnum>
TEnum VehicleCardChosen(const TFilterComboBox* ACombo, TEnum ALast)
{
    const int i = ACombo->currentIndex();
    return i >= 0 && i <= static_cast<int>(ALast) ? static_cast<TEnum>(i) : static_cast<TEnum>(0);
}

QLineEdit* VehicleCardNumberEdit(QLineEdit* AEdit, int AMaxLength = 15)
{
    AEdit->setMaxLength(AMaxLength);
    AEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return AEdit;
}

// Finance lease is left out on purpose of the test: UpdateFields shows the net value only for
// these two forms but adds finance lease for the direct debit.
bool IsLeaseOrRental(TVehicleOwnership AOwnership)
{
    return AOwnership == TVehicleOwnership::voOperatingLease || AOwnership == TVehicleOwnership::voRental;
}

} // namespace

// Builds the controls and connects them, but shows no vehicle yet; the data comes with Initialize.
TfrmVehicle::TfrmVehicle(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Pojazd"))
{
    resize(1000, 640);
    setMinimumSize(760, 520);
    FToday = Date();

    TLayoutGroup* pages = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(pages, 1);

    TLayoutGroup* vehiclePage = AddGroup(pages, QStringLiteral("Pojazd"));
    TLayoutGroup* identity = AddGroup(vehiclePage, QStringLiteral("Identyfikacja"));
    FRegistration = AddText(identity, QStringLiteral("Numer rejestracyjny:"), 18, 140);
    // setValidator does not take ownership, so the edit is made the validator's parent and deletes
    // it.
    FRegistration->setValidator(new TVehicleUpperCase(FRegistration));
    FRegistration->setToolTip(QStringLiteral("Numer rejestracyjny z dowodu rejestracyjnego (pole A), np. PO 12345"));
    FMake = AddText(identity, QStringLiteral("Marka:"), 50, 220);
    FMake->setToolTip(QStringLiteral("Marka pojazdu (pole D.1 dowodu rejestracyjnego)"));
    FModel = AddText(identity, QStringLiteral("Model:"), 50, 220);
    FModel->setToolTip(QStringLiteral("Model pojazdu (pole D.3 dowodu rejestracyjnego)"));
    FVin = AddText(identity, QStringLiteral("VIN:"), 20, 220);
    FVin->setValidator(new TVehicleUpperCase(FVin));
    FVin->setToolTip(QString::fromUtf8("Numer identyfikacyjny pojazdu VIN (pole E) - 17 znaków"));
    FProductionYear = VehicleCardNumberEdit(AddText(identity, QStringLiteral("Rok produkcji:"), 4, 70), 4);
    FFirstRegistration = AddDate(identity, QStringLiteral("Pierwsza rejestracja:"));
    FFirstRegistration->setToolTip(QStringLiteral("Data pierwszej rejestracji (pole B dowodu rejestracyjnego)"));

    TLayoutGroup* kind = AddGroup(vehiclePage, QString::fromUtf8("Rodzaj, napęd i parametry"));
    FKind = AddCombo(kind, QStringLiteral("Rodzaj pojazdu:"), {}, 300);
    FPowertrain = AddCombo(kind, QString::fromUtf8("Napęd:"), {}, 300);
    FPowertrain->setToolTip(QString::fromUtf8("Rodzaj napędu - samochód elektryczny i napędzany wodorem ma limit 225 000 zł; "
                                              "hybryda plug-in nie jest samochodem elektrycznym"));
    FEngineCapacity = VehicleCardNumberEdit(AddText(kind, QString::fromUtf8("Pojemność silnika (cm³):"), 15, 90));
    FEngineCapacity->setToolTip(QString::fromUtf8("Pojemność skokowa silnika spalinowego w cm³ (pole P.1)"));
    FEnginePower = VehicleCardNumberEdit(AddText(kind, QStringLiteral("Moc silnika (kW):"), 15, 90));
    FEnginePower->setToolTip(QStringLiteral("Maksymalna moc netto silnika w kW (pole P.2)"));
    FCo2 = VehicleCardNumberEdit(AddText(kind, QStringLiteral("Emisja CO2 (g/km):"), 15, 90));
    FCo2->setToolTip(QString::fromUtf8("Emisja CO2 w g/km (pole V.7 dowodu rejestracyjnego) - poniżej 50 g/km limit 150 000 zł, "
                                       "w pozostałych 100 000 zł (nabycie od 2026 r.)"));
    FBattery = VehicleCardNumberEdit(AddText(kind, QString::fromUtf8("Pojemność baterii (kWh):"), 15, 90));
    FBattery->setToolTip(QString::fromUtf8("Pojemność baterii trakcyjnej w kWh (pojazdy elektryczne, hybrydowe i wodorowe)"));
    FGrossWeight = VehicleCardNumberEdit(AddText(kind, QString::fromUtf8("Dopuszczalna masa całkowita (kg):"), 15, 90));
    FGrossWeight->setToolTip(QString::fromUtf8("Dopuszczalna masa całkowita w kg (pole F.2) - powyżej 3500 kg pełne odliczenie VAT"));

    TLayoutGroup* usePage = AddGroup(pages, QStringLiteral("Użytkowanie i podatki"));
    TLayoutGroup* ownership = AddGroup(usePage, QString::fromUtf8("Forma władania"));
    FOwnership = AddCombo(ownership, QString::fromUtf8("Forma władania:"), {}, 280);
    FAcquisitionDate = AddDate(ownership, QStringLiteral("Nabycie / umowa z dnia:"));
    FAcquisitionDate->setToolTip(QString::fromUtf8("Data nabycia samochodu albo zawarcia umowy leasingu / najmu - przed 2026 r. "
                                                   "limit 150 000 zł (przepisy dotychczasowe)"));
    FContract = AddText(ownership, QStringLiteral("Numer umowy:"), 50, 280);
    FContract->setToolTip(QString::fromUtf8("Numer umowy leasingu / najmu jak na fakturach leasingodawcy - program rozpoznaje po "
                                            "nim pojazd faktury zakupu"));
    FDirectDebit = AddCheck(ownership, QString::fromUtf8("Raty płacone poleceniem zapłaty"));
    FDirectDebit->setToolTip(QString::fromUtf8("Raty leasingu / najmu pobierane poleceniem zapłaty - faktura zakupu z tym "
                                               "pojazdem dostaje zapłatę w dniu terminu płatności, a w sobotę, niedzielę lub "
                                               "święto - w pierwszym dniu roboczym po nim"));
    TLayoutGroup* usedRow = AddPanel(ownership, TLayoutDirection::Horizontal);
    FUsedFrom = AddDate(usedRow, QString::fromUtf8("Używany w firmie od:"));
    FUsedTo = AddDate(usedRow, QStringLiteral("do:"));
    FUsedTo->setToolTip(QString::fromUtf8("Koniec używania w firmie (sprzedaż, zwrot z leasingu, koniec umowy); puste - nadal używany"));
    TLayoutGroup* valueRow = AddPanel(ownership, TLayoutDirection::Horizontal);
    FNetValue = VehicleCardNumberEdit(AddText(valueRow, QString::fromUtf8("Wartość netto z umowy (zł):"), 15, 130));
    FNetValue->setToolTip(QString::fromUtf8("Wartość samochodu netto z umowy leasingu / najmu - program dolicza VAT, którego nie "
                                            "odliczasz (art. 23 ust. 5a ustawy o PIT), i wpisuje wartość do limitu"));
    FValue = VehicleCardNumberEdit(AddText(valueRow, QString::fromUtf8("Wartość początkowa (zł):"), 15, 130));
    FValue->setToolTip(QString::fromUtf8("Cena zakupu (wartość początkowa środka trwałego: cena netto + VAT, którego nie odliczono, "
                                         "np. 50%) albo wartość samochodu z umowy leasingu / najmu - od niej liczy się wskaźnik limitu"));
    FLimitShare = new QLabel(this);
    FLimitShare->setWordWrap(true);
    AddItem(ownership, FLimitShare, QString::fromUtf8("Wskaźnik limitu:"));
    FLimitShare->setToolTip(QString::fromUtf8("Część odpisów amortyzacyjnych, kapitału rat leasingu / opłat najmu zaliczana do "
                                              "kosztów: limit / wartość samochodu"));

    TLayoutGroup* use = AddGroup(usePage, QStringLiteral("Wykorzystanie"));
    FUse = AddCombo(use, QString::fromUtf8("Sposób:"), {}, 270);
    FVat26 = AddDate(use, QString::fromUtf8("VAT-26 złożony:"));
    FVat26->setToolTip(QString::fromUtf8("Data złożenia informacji VAT-26 (7 dni od pierwszego wydatku na pojazd)"));
    FPrivateUseExcluded = AddCheck(use, QStringLiteral("Konstrukcja wyklucza użytek prywatny"));
    FPrivateUseExcluded->setToolTip(QString::fromUtf8("Konstrukcja wyklucza użytek prywatny (art. 86a ust. 4 pkt 2 ustawy o VAT), "
                                                      "np. dostawczy z jednym rzędem siedzeń - zaświadczenie stacji kontroli pojazdów"));
    FNotes = AddText(use, QStringLiteral("Uwagi:"), 1000, 270);

    TLayoutGroup* info = AddGroup(Body(), QStringLiteral("Rozliczenie pojazdu w PIT i VAT"));
    FInfo = new QLabel(this);
    FInfo->setWordWrap(true);
    AddItem(info, FInfo, QString());

    // On success SaveVehicle closes the form by itself; on failure the form stays open with
    // everything typed.
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SaveVehicle(); });
    FSaveButton->setDefault(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Each list is given the last value of its enum. The Chosen methods name the same four values,
    // so a member added at the end of an enum has to be changed in both places.
    FLoading = true;
    FKind->addItems(VehicleCardItems(TVehicleKind::vkOther, &VehicleKindText));
    FPowertrain->addItems(VehicleCardItems(TVehiclePowertrain::vpHydrogen, &VehiclePowertrainText));
    FOwnership->addItems(VehicleCardItems(TVehicleOwnership::voPrivate, &VehicleOwnershipText));
    FUse->addItems(VehicleCardItems(TVehicleUse::vuBusinessOnly, &VehicleUseText));
    FLoading = false;

    // The connections come after the lists are filled, so filling them runs no handler. One
    // handler serves all these fields and gets the changed control, because some of them have
    // follow-up steps.
    for (QLineEdit* edit : {FRegistration, FMake, FModel, FVin, FProductionYear, FEngineCapacity, FEnginePower, FCo2, FBattery,
                            FGrossWeight, FContract, FValue, FNotes})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { DataChange(edit); });
    // The net value has its own handler because it recalculates FValue. FValue itself is in the
    // list above and does not act back on the net value.
    connect(FNetValue, &QLineEdit::textChanged, this, [this] { NetValueChange(); });
    for (TFilterComboBox* combo : {FKind, FPowertrain, FOwnership, FUse})
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, combo] { DataChange(combo); });
    for (TDateEdit* edit : {FFirstRegistration, FAcquisitionDate, FUsedFrom, FUsedTo, FVat26})
        connect(edit, &TDateEdit::DateChanged, this, [this, edit] { DataChange(edit); });
    for (QCheckBox* check : {FDirectDebit, FPrivateUseExcluded})
        connect(check, &QCheckBox::toggled, this, [this, check] { DataChange(check); });
    SetStatus(QString());
}

// AVehicle is overwritten only when a save succeeded; otherwise the caller's vehicle stays as it
// was. FWasSaved decides this, not the dialog result.
bool TfrmVehicle::Execute(TVehicleRepository* ARepository, TVehicle& AVehicle, const TCompany& ACompany, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmVehicle form(nullptr);
    form.Initialize(ARepository, AVehicle, ACompany, ACanEdit);
    form.exec();
    if (!form.FWasSaved)
        return false;
    AVehicle = form.FVehicle;
    return true;
}

// Has to be called once before the form is used. A set repository is also what tells UpdateInfo
// that there is a vehicle to describe.
void TfrmVehicle::Initialize(TVehicleRepository* ARepository, const TVehicle& AVehicle, const TCompany& ACompany, bool ACanEdit)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Karta pojazdu wymaga kartoteki pojazdów."));
    FRepository = ARepository;
    FCompany = ACompany;
    FCanEdit = ACanEdit;
    FVehicle = AVehicle;
    // A new vehicle joins the given company, while a vehicle that already has a company keeps it.
    if (FVehicle.CompanyId == 0)
        FVehicle.CompanyId = FCompany.Id;
    FSaveButton->setEnabled(FCanEdit);
    ShowVehicle();
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - nie masz prawa do zmian w kartotece pojazdów."));
}

QWidget* TfrmVehicle::InitialFocus()
{
    return FRegistration;
}

// The caption belongs to the layout item around the edit and not to the edit. The result is null
// when there is no such item, so callers check it.
QLabel* TfrmVehicle::ValueCaption() const
{
    TLayoutItem* item = TLayoutItem::Of(FValue);
    return item ? item->CaptionLabel() : nullptr;
}

// Fills all controls from FVehicle, both at the start and after a save, when the values may have
// been normalized. The dependent fields and the info text are updated once at the end.
void TfrmVehicle::ShowVehicle()
{
    // Without the flag each line below would run a handler on a half-filled card: setting the
    // acquisition date could move the used-from date, and setting the use or the net value could
    // replace the stored value.
    FLoading = true;
    const TVehicle& v = FVehicle;
    FRegistration->setText(v.RegistrationNumber);
    FMake->setText(v.Make);
    FModel->setText(v.Model);
    FVin->setText(v.Vin);
    FProductionYear->setText(VehicleCardNumberText(v.ProductionYear));
    VehicleCardSetDay(FFirstRegistration, v.FirstRegistrationDate);
    FKind->setCurrentIndex(static_cast<int>(v.Kind));
    FPowertrain->setCurrentIndex(static_cast<int>(v.Powertrain));
    FEngineCapacity->setText(VehicleCardNumberText(v.EngineCapacity));
    FEnginePower->setText(VehicleCardNumberText(v.EnginePower));
    FCo2->setText(VehicleCardNumberText(v.Co2Emission));
    // The format drops needless zeros, so 77.40 is shown with one decimal and 77.00 with none.
    FBattery->setText(v.BatteryCapacity.IsZero() ? QString() : FormatCurr(QStringLiteral("0.##"), v.BatteryCapacity));
    FGrossWeight->setText(VehicleCardNumberText(v.GrossWeight));
    FOwnership->setCurrentIndex(static_cast<int>(v.Ownership));
    VehicleCardSetDay(FAcquisitionDate, v.AcquisitionDate);
    FContract->setText(v.ContractNumber);
    FDirectDebit->setChecked(v.DirectDebit);
    VehicleCardSetDay(FUsedFrom, v.UsedFrom);
    VehicleCardSetDay(FUsedTo, v.UsedTo);
    FNetValue->setText(VehicleCardAmountText(v.NetValue));
    FValue->setText(VehicleCardAmountText(v.Value));
    FUse->setCurrentIndex(static_cast<int>(v.Use));
    VehicleCardSetDay(FVat26, v.Vat26Date);
    FPrivateUseExcluded->setChecked(v.PrivateUseExcluded);
    FNotes->setText(v.Notes);
    // Tells whether the used-from date may still follow the acquisition date: yes for a new
    // vehicle or one whose date is the default. FollowAcquisitionDate reads it, and a change made
    // by the user in the field clears it.
    FUsedFromDefault = v.Id == 0 || v.UsedFromIsDefault();
    // Keeps the acquisition date last seen, so that FollowAcquisitionDate can tell whether the
    // used-from date was equal to it before the change.
    FAcquisition = DateOf(v.AcquisitionDate);
    const QString title = v.Id != 0 ? QStringLiteral("Pojazd: ") + v.Caption() : QStringLiteral("Nowy pojazd");
    SetTitle(title, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    FLoading = false;
    UpdateFields();
    UpdateInfo();
}

TVehicleKind TfrmVehicle::ChosenKind() const { return VehicleCardChosen(FKind, TVehicleKind::vkOther); }
TVehiclePowertrain TfrmVehicle::ChosenPowertrain() const { return VehicleCardChosen(FPowertrain, TVehiclePowertrain::vpHydrogen); }
TVehicleOwnership TfrmVehicle::ChosenOwnership() const { return VehicleCardChosen(FOwnership, TVehicleOwnership::voPrivate); }
TVehicleUse TfrmVehicle::ChosenUse() const { return VehicleCardChosen(FUse, TVehicleUse::vuBusinessOnly); }

// An empty text is a valid zero. "1 998" gives 1998, while "-5", "1,5" and "12a" are refused.
bool TfrmVehicle::TryParseNumber(const QString& AText, int& AValue)
{
    const QString t = VehicleCardStripSpaces(AText);
    AValue = 0;
    if (t.isEmpty())
        return true;
    // Only the digits 0 to 9 pass, which keeps signs and other number notations away from
    // TryStrToInt. A row of digits too long for an int passes this loop and is refused by the
    // conversion.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return TryStrToInt(t, AValue) && AValue >= 0;
}

// Takes a dot or a comma as the decimal sign by turning "1234.50" into "1234,50". An empty text is
// a valid zero and a negative amount is refused.
bool TfrmVehicle::TryParseAmount(const QString& AText, Currency& AValue)
{
    QString t = VehicleCardStripSpaces(AText);
    AValue = Currency();
    if (t.isEmpty())
        return true;
    t.replace(u'.', u',');
    // Parsed into a local first, so AValue stays zero when the text is refused.
    Currency c;
    if (!Currency::TryFromString(t, c) || c < Currency())
        return false;
    AValue = c;
    return true;
}

// Builds the vehicle as it now stands in the controls, without touching FVehicle. It starts from a
// copy of FVehicle so that what has no control here, such as Id, is kept. Called on every change
// for the info text as well as for saving.
TVehicle TfrmVehicle::EditedVehicle() const
{
    TVehicle v = FVehicle;
    if (v.CompanyId == 0)
        v.CompanyId = FCompany.Id;
    v.RegistrationNumber = FRegistration->text();
    v.Make = FMake->text();
    v.Model = FModel->text();
    v.Vin = FVin->text();
    // Marks unreadable text with -1, which no typed number can give because TryParseNumber refuses
    // negatives. Empty gives 0, "12a" gives -1, so ValidateVehicle and Save receive the two as
    // different values. The amounts below work the same way.
    auto number = [](const QLineEdit* AEdit) {
        int n = 0;
        return TfrmVehicle::TryParseNumber(AEdit->text(), n) ? n : -1;
    };
    auto amount = [](const QLineEdit* AEdit) {
        Currency c;
        return TfrmVehicle::TryParseAmount(AEdit->text(), c) ? c : Currency::FromInt(-1);
    };
    v.ProductionYear = number(FProductionYear);
    v.EnginePower = number(FEnginePower);
    v.GrossWeight = number(FGrossWeight);
    v.Kind = ChosenKind();
    v.Powertrain = ChosenPowertrain();
    v.Ownership = ChosenOwnership();
    v.Use = ChosenUse();
    // Fields that do not apply to the powertrain count as zero whatever text they still hold. The
    // text stays in the control, so switching to electric and back before saving loses nothing,
    // and an unreadable entry in a disabled field does not turn into -1.
    const bool zeroEmission = IsZeroEmissionPowertrain(v.Powertrain);
    v.EngineCapacity = zeroEmission ? 0 : number(FEngineCapacity);
    v.Co2Emission = zeroEmission ? 0 : number(FCo2);
    v.BatteryCapacity = HasTractionBattery(v.Powertrain) ? amount(FBattery) : Currency();
    v.FirstRegistrationDate = VehicleCardDay(FFirstRegistration);
    v.AcquisitionDate = VehicleCardDay(FAcquisitionDate);
    v.UsedFrom = VehicleCardDay(FUsedFrom);
    v.UsedTo = VehicleCardDay(FUsedTo);
    v.ContractNumber = FContract->text();
    v.DirectDebit = FDirectDebit->isChecked();
    v.Value = amount(FValue);
    v.NetValue = amount(FNetValue);
    // The date counts only for business-only use. With another use chosen it is dropped from the
    // result, though the field still shows it.
    v.Vat26Date = v.Use == TVehicleUse::vuBusinessOnly ? VehicleCardDay(FVat26) : 0;
    v.PrivateUseExcluded = IsVatLimitedVehicleKind(v.Kind) && FPrivateUseExcluded->isChecked();
    v.Notes = FNotes->text();
    return NormalizeVehicle(v);
}

// Engine capacity, CO2, battery, VAT-26 date and the private-use box are enabled on the same
// conditions under which EditedVehicle reads them. A rule changed in one place has to change in
// the other, or the user could fill in a field that is then ignored.
void TfrmVehicle::UpdateFields()
{
    const TVehiclePowertrain powertrain = ChosenPowertrain();
    const TVehicleOwnership ownership = ChosenOwnership();
    const bool combustion = !IsZeroEmissionPowertrain(powertrain);
    SetControlEnabled(FEngineCapacity, combustion);
    SetControlEnabled(FCo2, combustion);
    SetControlEnabled(FBattery, HasTractionBattery(powertrain));
    SetControlEnabled(FVat26, ChosenUse() == TVehicleUse::vuBusinessOnly);
    SetControlEnabled(FPrivateUseExcluded, IsVatLimitedVehicleKind(ChosenKind()));
    // Direct debit is open for finance lease, operating lease and rental; the net value on the
    // next line is shown only for the last two.
    SetControlEnabled(FDirectDebit, ownership == TVehicleOwnership::voFinanceLease || IsLeaseOrRental(ownership));
    SetControlVisible(FNetValue, IsLeaseOrRental(ownership));
    if (QLabel* caption = ValueCaption())
        caption->setText(VehicleValueCaption(ownership) + QStringLiteral(" (zł):"));
}

// Describes the vehicle as typed, not as stored, so the limit share and the tax summary follow the
// input before any save.
void TfrmVehicle::UpdateInfo()
{
    // A call before Initialize, for example from ApplyTheme, has no vehicle to describe and does
    // nothing.
    if (!FRepository)
        return;
    const TVehicle v = EditedVehicle();
    const TVehicleValidationResult check = ValidateVehicle(v, FToday);
    FLimitShare->setText(VehicleLimitShareText(v));
    QString text = VehicleTaxSummary(v);
    const bool flagged = check.Kind == TStatusKind::skWarning || check.Kind == TStatusKind::skError;
    // The warning or error goes above the tax summary, which is shown in either case.
    if (flagged)
        text = check.Message + QStringLiteral("\r\n") + text;
    FInfo->setText(text);
    // The colour is set in both cases, because a label that was once coloured as a warning would
    // otherwise keep that colour after the input is corrected.
    QPalette p = FInfo->palette();
    p.setColor(QPalette::WindowText, flagged ? WarningTextColor() : NormalTextColor());
    FInfo->setPalette(p);
}

// The label's palette holds a fixed colour taken from the theme at the last update, so the text
// has to be coloured again when the theme changes.
void TfrmVehicle::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    UpdateInfo();
}

// Replaces FValue with the value calculated from the net amount of a lease or rental contract. For
// other forms of ownership, and for an empty, zero or unreadable net amount, it returns early and
// a value typed by hand stays.
void TfrmVehicle::UpdateValueFromNet()
{
    const TVehicleOwnership ownership = ChosenOwnership();
    if (!IsLeaseOrRental(ownership))
        return;
    Currency net;
    if (!TryParseAmount(FNetValue->text(), net) || net <= Currency())
        return;
    // The VAT percent comes from the vehicle as edited now and not from FVehicle, so a use or kind
    // chosen a moment ago already counts.
    const TVehicleTaxLimits limits = VehicleTaxLimits(EditedVehicle(), 0);
    // Without the flag the new text would run DataChange for FValue, and the info would be worked
    // out twice, as both callers update it afterwards.
    FLoading = true;
    FValue->setText(VehicleCardAmountText(VehicleLimitValue(net, limits.VatPercent)));
    FLoading = false;
}

// Moves the used-from date along with the acquisition date until the user sets a different one.
// With both on 10 March, a change of acquisition to 15 March moves both; a used-from date of 1
// April set by the user stays.
void TfrmVehicle::FollowAcquisitionDate()
{
    const TDateTime acquisition = VehicleCardDay(FAcquisitionDate);
    // While the date is empty or incomplete nothing moves, and FAcquisition keeps the last valid
    // date for the next comparison.
    if (acquisition == 0)
        return;
    const TDateTime usedFrom = VehicleCardDay(FUsedFrom);
    // Has to be worked out before FAcquisition takes the new date, since the last test compares
    // with the old one. That test also lets a date set by the user follow when it equals the
    // acquisition date.
    const bool follows = FUsedFrom->IsEmpty() || FUsedFromDefault || usedFrom == FAcquisition;
    FAcquisition = acquisition;
    if (follows && usedFrom != acquisition) {
        // Keeps this change from reaching DataChange, which would take it for the user's own and
        // clear FUsedFromDefault.
        FLoading = true;
        VehicleCardSetDay(FUsedFrom, acquisition);
        FLoading = false;
    }
}

// The order matters: first the dates that follow each other, then the enabled fields, then the
// value from the net amount, and last the info text, which reads the result of them all.
void TfrmVehicle::DataChange(QObject* ASender)
{
    if (FLoading)
        return;
    if (ASender == FAcquisitionDate)
        FollowAcquisitionDate();
    else if (ASender == FUsedFrom)
        FUsedFromDefault = false;
    UpdateFields();
    // Only these four controls lead to a new calculation of the value. Other changes leave FValue
    // alone, so a value corrected by hand is not overwritten by, say, a new note.
    if (ASender == FUse || ASender == FOwnership || ASender == FKind || ASender == FPrivateUseExcluded)
        UpdateValueFromNet();
    UpdateInfo();
}

void TfrmVehicle::NetValueChange()
{
    if (FLoading)
        return;
    UpdateValueFromNet();
    UpdateInfo();
}

// Returns true only after the repository has stored the vehicle and the form has been accepted. A
// refusal keeps the form open, shows the reason in the status line and leaves FVehicle unchanged.
bool TfrmVehicle::SaveVehicle()
{
    if (!FCanEdit) {
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiany pojazdu są zablokowane."), true);
        return false;
    }
    // A mistyped date would otherwise be stored as no date.
    if (!CheckDateFields())
        return false;
    TVehicle v = EditedVehicle();
    // Read before FVehicle is replaced below, because the closing message has to know whether the
    // card was new.
    const bool added = FVehicle.Id == 0;
    // Only these two kinds of error become a status message; others leave the method, with
    // FVehicle and FWasSaved still unchanged.
    try {
        FRepository->Save(v);
    } catch (const EVehicleError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // From here on Execute hands this vehicle to its caller, so both assignments come only after
    // Save has returned without an error.
    FVehicle = v;
    FWasSaved = true;
    ShowVehicle();
    SetStatus(Format(added ? QStringLiteral("Dodano pojazd %s.") : QStringLiteral("Zapisano pojazd %s."), v.Caption()));
    MarkSaved();
    accept();
    return true;
}
