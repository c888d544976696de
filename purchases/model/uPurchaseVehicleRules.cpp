/*
 * Links purchase invoices with the company's vehicles: it guesses which vehicle an invoice
 * concerns, compares the VAT deduction with that vehicle and divides car costs into what counts as
 * cost and what stays outside. For a guess, PurchaseHintText gathers the text, PurchaseVehicleHint
 * weighs the clues and ApplyVehicleHint stores the result unless a vehicle is already chosen. For
 * costs, a line's own or detected parts go with a rule made from the vehicle into
 * SplitVehicleLineCost, and VehicleCostSplitText explains the outcome. Vehicles are looked up by
 * id in the list the caller passes, with id 0 meaning none.
 */
#include "purchases/model/uPurchaseVehicleRules.h"

#include "db/uAppDateText.h"
#include "platform/rtl/CurrencyFactor.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseCalculation.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// A registration may be broken up in the text: "WA 123-45" makes three tokens and is still
// recognised, while four pieces are not.
constexpr int VrMaxRegistrationTokens = 3;
constexpr int VrMaxContractTokens = 8;
constexpr int VrVinLength = 17;

bool VrIsApproved(const TPurchaseInvoice& AInvoice) { return AInvoice.State == TPurchaseState::pstApproved; }

// A line made from amounts follows the invoice's vehicle and percent even when its OwnSettlement
// flag is set.
bool VrLineSettlesOnItsOwn(const TPurchaseLine& ALine) { return !ALine.FromAmounts && ALine.OwnSettlement; }

// The pointer leads into the caller's list, so it must not outlive that list or a change to it. It
// is null for id 0 and for an unknown id.
const TVehicle* VrVehicleById(const QList<TVehicle>& AVehicles, int AId)
{
    if (AId == 0)
        return nullptr;
    const int index = IndexOfVehicle(AVehicles, AId);
    return index >= 0 ? &AVehicles[index] : nullptr;
}

bool VrHasLetter(const QString& AText)
{
    for (const QChar c : AText)
        if (c.isLetter())
            return true;
    return false;
}

bool VrHasDigit(const QString& AText)
{
    for (const QChar c : AText)
        if (c.isDigit())
            return true;
    return false;
}

bool VrIsWordChar(QChar AChar) { return AChar.isLetter() || AChar.isDigit(); }

// The tokens of a text with where each one stands, so a number is looked up instead of searched for.
struct TVrTokenIndex {
    QStringList Tokens;
    // A repeated token keeps each place where it stands, in rising order, so a run can be tried
    // from every one of them.
    QHash<QString, QList<int>> Positions;

    explicit TVrTokenIndex(const QString& AText) : Tokens(PurchaseTextTokens(AText))
    {
        for (int i = 0; i < Tokens.size(); ++i)
            Positions[Tokens[i]] << i;
    }
    bool Contains(const QString& AToken) const { return Positions.contains(AToken); }
};

// Some run of at most AMaxTokens consecutive tokens, joined, equals the target. Such a run starts with
// a token that is a prefix of the target; the search from there stops once the joined text is not one.
bool VrSpelledByTokens(const TVrTokenIndex& AIndex, const QString& ATarget, int AMaxTokens)
{
    // For the target "WA12345" and the text "WA 123 45", length 2 finds "WA", and joining gives
    // "WA123" and then "WA12345", a match. The number of lookups depends on the length of the
    // target, not of the text. An empty target matches nothing.
    for (qsizetype length = 1; length <= ATarget.size(); ++length) {
        const auto found = AIndex.Positions.constFind(ATarget.left(length));
        if (found == AIndex.Positions.cend())
            continue;
        for (const int start : *found) {
            QString joined;
            for (int k = 0; k < AMaxTokens && start + k < AIndex.Tokens.size(); ++k) {
                joined += AIndex.Tokens[start + k];
                if (joined == ATarget)
                    return true;
                if (!ATarget.startsWith(joined))
                    break;
            }
        }
    }
    return false;
}

// The contract number stands in the text as a whole word, not as a piece of an amount.
bool VrContainsAsWord(const QString& AText, const QString& AWord)
{
    // Outside the text this gives a null character, which is no letter, digit or mark, so the
    // start and end of the text count as word boundaries.
    const auto at = [&AText](qsizetype AIndex) { return AIndex >= 0 && AIndex < AText.size() ? AText[AIndex] : QChar(); };
    // AWord must not be empty, as an empty text is found at every index; the caller checks this.
    // The search goes on one character after a rejected hit.
    for (qsizetype i = AText.indexOf(AWord); i >= 0; i = AText.indexOf(AWord, i + 1)) {
        const qsizetype end = i + AWord.size();
        if (VrIsWordChar(at(i - 1)) || VrIsWordChar(at(end)))
            continue;
        // A mark followed by a digit means the number is the whole part of an amount: "1234" is
        // refused in "1234,50" but accepted in "1234, 50" or before a full stop.
        const bool decimalMark = [](QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }(at(end));
        if (decimalMark && at(end + 1).isDigit())
            continue;
        // The same test on the left side, so "1234" is not taken from the decimals of "10.1234".
        const QChar before = at(i - 1);
        if ((before == QLatin1Char(',') || before == QLatin1Char('.')) && at(i - 2).isDigit())
            continue;
        return true;
    }
    return false;
}

enum class TVrNumberMatch { None, Registration, Contract, Vin };

// The text prepared once for every vehicle of the list.
struct TVrHintText {
    TVrTokenIndex Tokens;
    // Upper case with runs of whitespace collapsed, the form in which the contract number is
    // searched for. Separators such as "/" survive here, unlike in the tokens.
    QString Simplified;
};

// Tries the registration, then the contract and then the VIN, and stops at the first that is
// found. A vehicle therefore counts once however many of its numbers the invoice carries.
TVrNumberMatch VrMatchVehicleNumbers(const TVehicle& AVehicle, const TVrHintText& AText)
{
    const QString registration = NormalizeVehicleNumber(AVehicle.RegistrationNumber);
    // Requiring a letter, a digit and more than three characters keeps plain words, amounts and
    // very short entries from passing as a registration.
    if (registration.size() > 3 && VrHasLetter(registration) && VrHasDigit(registration)
        && VrSpelledByTokens(AText.Tokens, registration, VrMaxRegistrationTokens))
        return TVrNumberMatch::Registration;

    const QString contract = AVehicle.ContractNumber.simplified().toUpper();
    if (!contract.isEmpty()) {
        // Length is measured without separators: "L/12" becomes "L12", three characters, and is
        // too short to be a reliable clue.
        const QString joined = PurchaseTextTokens(contract).join(QString());
        if (joined.size() >= 4 && VrHasDigit(joined)) {
            if (VrContainsAsWord(AText.Simplified, contract))
                return TVrNumberMatch::Contract;
            // A contract number of digits alone is not pieced together from tokens, because the
            // amount "12 345" would spell the contract 12345.
            if (VrHasLetter(contract) && VrSpelledByTokens(AText.Tokens, joined, VrMaxContractTokens))
                return TVrNumberMatch::Contract;
        }
    }

    const QString vin = NormalizeVehicleNumber(AVehicle.Vin);
    // The VIN has to stand as one unbroken token; unlike the other two numbers it is not joined
    // from pieces.
    if (vin.size() == VrVinLength && AText.Tokens.Contains(vin))
        return TVrNumberMatch::Vin;
    return TVrNumberMatch::None;
}

QString VrMatchReason(const TVehicle& AVehicle, TVrNumberMatch AMatch)
{
    switch (AMatch) {
    case TVrNumberMatch::Registration:
        return QStringLiteral("numer rejestracyjny %1 na fakturze").arg(AVehicle.RegistrationNumber.trimmed());
    case TVrNumberMatch::Contract:
        return QStringLiteral("numer umowy %1 na fakturze").arg(AVehicle.ContractNumber.trimmed());
    case TVrNumberMatch::Vin:
        return QStringLiteral("numer VIN pojazdu na fakturze");
    case TVrNumberMatch::None:
        break;
    }
    return {};
}

// Gives a bit mask of all the fuels a powertrain may take. Gas cars also accept petrol, and a
// hybrid accepts petrol and diesel because its kind does not tell which engine it has. A value
// outside the list gives 0, which fits just an invoice without recognised fuel.
int VrPowertrainFuels(TVehiclePowertrain APowertrain)
{
    switch (APowertrain) {
    case TVehiclePowertrain::vpPetrol: return PurchaseFuelPetrol;
    case TVehiclePowertrain::vpDiesel: return PurchaseFuelDiesel;
    case TVehiclePowertrain::vpLpg: return PurchaseFuelPetrol | PurchaseFuelLpg;
    case TVehiclePowertrain::vpCng: return PurchaseFuelPetrol | PurchaseFuelCng;
    case TVehiclePowertrain::vpHybrid: return PurchaseFuelPetrol | PurchaseFuelDiesel;
    case TVehiclePowertrain::vpPlugInHybrid: return PurchaseFuelPetrol | PurchaseFuelDiesel | PurchaseFuelCharging;
    case TVehiclePowertrain::vpElectric: return PurchaseFuelCharging;
    case TVehiclePowertrain::vpHydrogen: return PurchaseFuelHydrogen;
    }
    return 0;
}

// Judges one upper-case token with its neighbours and returns a single fuel bit or 0. The
// neighbours matter because the tokenizer splits "PB-95" and "on-line" in two.
int VrTokenFuel(const QString& AToken, const QString& APrevious, const QString& ANext)
{
    // Words that turn a following 95, 98 or 100 into petrol. Without one of them such a number
    // could be a quantity or a price.
    static const QSet<QString> petrolBrands = {
        QStringLiteral("PB"), QStringLiteral("E"), QStringLiteral("EFECTA"), QStringLiteral("VERVA"),
        QStringLiteral("MILES"), QStringLiteral("MILESPLUS"), QStringLiteral("ULTIMATE"), QStringLiteral("DYNAMIC"),
        QStringLiteral("FUELSAVE"), QStringLiteral("POWER"), QStringLiteral("SUPER")};
    const auto is = [&AToken](const char* AText) { return AToken == QLatin1String(AText); };
    const auto starts = [&AToken](const QString& APrefix) { return AToken.startsWith(APrefix); };

    // "ON" is the Polish short name for diesel, except before "LINE". "OLEJ" needs a next word
    // starting with "NAP", so engine oil is not taken for fuel. AdBlue counts as diesel since
    // diesel engines use it.
    if ((is("ON") && ANext != QLatin1String("LINE")) || AToken.endsWith(QLatin1String("DIESEL")) || is("ADBLUE")
        || (is("AD") && ANext == QLatin1String("BLUE")) || (is("OLEJ") && ANext.startsWith(QLatin1String("NAP"))))
        return PurchaseFuelDiesel;
    if (starts(QStringLiteral("BENZYN")) || is("PB95") || is("PB98") || is("E95")
        || ((is("95") || is("98") || is("100")) && petrolBrands.contains(APrevious)))
        return PurchaseFuelPetrol;
    if (is("LPG") || starts(QStringLiteral("AUTOGAZ")) || starts(QStringLiteral("AUTOGAS")))
        return PurchaseFuelLpg;
    if (is("CNG") || is("LNG"))
        return PurchaseFuelCng;
    // Spellings with and without the Polish letter are accepted, as invoice texts may drop it.
    if (starts(QString::fromUtf8("ŁADOWANI")) || starts(QStringLiteral("LADOWANI")) || is("CHARGING"))
        return PurchaseFuelCharging;
    if (starts(QString::fromUtf8("WODÓR")) || starts(QStringLiteral("WODORU")) || is("H2"))
        return PurchaseFuelHydrogen;
    return 0;
}

// With no fuel recognised, the mask is 0 and every vehicle fits, so the list comes back whole.
QList<TVehicle> VrFitting(const QList<TVehicle>& AVehicles, int AFuelKinds)
{
    QList<TVehicle> result;
    for (const TVehicle& v : AVehicles)
        if (VehicleFitsFuelKinds(v, AFuelKinds))
            result << v;
    return result;
}

TPurchaseVehicleHint VrHintOf(const TVehicle& AVehicle, const QString& AReason)
{
    TPurchaseVehicleHint h;
    h.VehicleId = AVehicle.Id;
    h.Reason = AReason;
    return h;
}

// No single vehicle is named here; the user has to pick from the candidates.
TPurchaseVehicleHint VrCandidatesHint(const QList<TVehicle>& AVehicles, const QString& AReason)
{
    TPurchaseVehicleHint h;
    h.Candidates = AVehicles;
    h.Reason = AReason;
    return h;
}

const TFormatSettings& VrAmountSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s = TFormatSettings::Polish();
        s.DecimalSeparator = QLatin1Char(',');
        s.ThousandSeparator = QLatin1Char(' ');
        return s;
    }();
    return settings;
}

QString VrAmountText(Currency AAmount) { return FormatCurr(QStringLiteral("#,##0.00"), AAmount, VrAmountSettings()); }

// One grosz is 100 raw units, so a raw unit is a ten-thousandth of a zloty: 12345 grosz become raw
// 1234500, that is 123.45.
Currency VrFromGrosz(__int128 AGrosz) { return Currency::FromRaw(static_cast<std::int64_t>(AGrosz * 100)); }

// AAmount * ANumerator / ADenominator to the grosz, half away from zero, exactly.
Currency VrShareOf(Currency AAmount, Currency ANumerator, Currency ADenominator)
{
    // The raw scales of numerator and denominator cancel out, and the extra 100 turns raw units
    // into grosz: 1000.00 * 150000 / 200000 gives 750.00. The product needs 128 bits, since 10
    // million zloty times 150000 is 1.5e20 in raw units, beyond a 64-bit integer. ADenominator
    // must not be zero.
    return VrFromGrosz(RoundedDivide(static_cast<__int128>(AAmount.Raw()) * ANumerator.Raw(),
                                     static_cast<__int128>(ADenominator.Raw()) * 100, TRoundingMode::HalfAwayFromZero));
}

// The pattern of an amount after a label, as "Kapitał: 800,00 zł".
QRegularExpression VrLabelPattern(const QString& ALabel)
{
    // ALabel goes in as a piece of a regular expression, so it may hold a class such as "[łl]".
    // The currency after the number is required; a bare number after the label does not match.
    return QRegularExpression(ALabel + QStringLiteral("\\s*:?\\s*(-?\\d[\\d ]*(?:[.,]\\d{1,2})?)\\s*(?:PLN|zł)"),
                              QRegularExpression::CaseInsensitiveOption);
}

// The amount after the label of APattern; false when absent or unreadable. The patterns are built once: each
// line of every purchase taken in is read with them.
bool VrLabelAmount(const QString& AName, const QRegularExpression& APattern, Currency& AAmount, bool& AUnreadable)
{
    const QRegularExpressionMatch m = APattern.match(AName);
    if (!m.hasMatch())
        return false;
    // Spaces are thousand separators here, so "1 800,00" becomes "1800.00" before it is parsed.
    QString number = m.captured(1);
    number.remove(QLatin1Char(' '));
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    // The flag is set but not cleared here, so one variable can collect failures over several
    // calls. A missing label leaves it alone, which lets the caller tell absent from unreadable.
    if (!Currency::TryFromString(number, AAmount)) {
        AUnreadable = true;
        return false;
    }
    return true;
}

} // namespace

// The percent depends on the day as well as on the vehicle, so changing the invoice's dates can
// change the result.
int TPurchaseInvoice::VehicleDeductionPercent(const TVehicle& AVehicle) const
{
    return VehicleVatDeductionPercent(AVehicle, PurchaseOrIssueDate());
}

bool TPurchaseInvoice::AssignVehicle(const TVehicle& AVehicle)
{
    const int oldId = VehicleId;
    const int oldPercent = VatDeductionPercent;
    VehicleId = AVehicle.Id;
    // A deduction of 0 is kept, since it stands for an invoice without the right to deduct. Any
    // other value gives way to the vehicle's own: 100 becomes 50 for a vehicle that allows 50.
    if (VatDeductionPercent != 0)
        VatDeductionPercent = VehicleDeductionPercent(AVehicle);
    return VehicleId != oldId || VatDeductionPercent != oldPercent;
}

QString TPurchaseVehicleHint::Text(const QList<TVehicle>& AVehicles) const
{
    if (Reason.isEmpty())
        return {};
    // A hint with several candidates, or with an id that is not in the list, falls through to the
    // reason alone.
    if (const TVehicle* v = VrVehicleById(AVehicles, VehicleId))
        return QString::fromUtf8("Podpowiedź pojazdu: %1 - %2.").arg(v->Caption(), Reason);
    return QStringLiteral("Pojazd: %1.").arg(Reason);
}

TPurchaseVehicleCostRule TPurchaseVehicleCostRule::Neutral() { return {}; }

TPurchaseVehicleCostRule TPurchaseVehicleCostRule::FromVehicle(const TVehicle& AVehicle, TDateTime AExpenseDate)
{
    const TVehicleTaxLimits limits = VehicleTaxLimits(AVehicle, AExpenseDate);
    const TVehicleOwnership o = AVehicle.Ownership;
    TPurchaseVehicleCostRule r;
    r.VehicleName = AVehicle.Caption();
    r.PitPercent = limits.UsageCostPercent;
    // A fraction and not a percent: 0.75 means that three quarters of the capital count as cost.
    r.CapitalShare = limits.Share;
    // For these forms of ownership the capital repays the car's value, which reaches costs through
    // depreciation. Counting the instalment too would enter the same money twice.
    r.CapitalNotCost = o == TVehicleOwnership::voOwn || o == TVehicleOwnership::voFinanceLease
        || o == TVehicleOwnership::voPrivate;
    // Zero means that no limit applies, and SplitVehicleLineCost tests for that.
    r.InsuranceLimit = AVehicle.Kind == TVehicleKind::vkPassengerCar ? Currency::FromInt(150000) : Currency();
    r.VehicleValue = AVehicle.Value;
    // A leased or rented car with a limit but no recorded value cannot be compared with that
    // limit, so the flag lets the explanation ask for the value.
    r.ValueMissing = limits.Limit > Currency() && AVehicle.Value.IsZero()
        && (o == TVehicleOwnership::voOperatingLease || o == TVehicleOwnership::voRental);
    return r;
}

// Hands out a copy of the vehicle. When the function returns false, AVehicle keeps what it held
// before.
bool FindPurchaseVehicle(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles, TVehicle& AVehicle)
{
    const TVehicle* v = VrVehicleById(AVehicles, AInvoice.VehicleId);
    if (!v)
        return false;
    AVehicle = *v;
    return true;
}

// A deduction of 0 fits any vehicle, because giving up the deduction is allowed.
bool PurchaseDeductionFitsVehicle(const TPurchaseInvoice& AInvoice, const TVehicle& AVehicle)
{
    return AInvoice.VatDeductionPercent == 0 || AInvoice.VatDeductionPercent == AInvoice.VehicleDeductionPercent(AVehicle);
}

// Reports the first mismatch and leaves the message empty when there is none. Lines that follow
// the invoice are skipped here; PurchaseDeductionFitsVehicle covers the invoice's own percent.
bool FindLineVehicleMismatch(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles, QString& AMessage)
{
    AMessage.clear();
    const TDateTime day = AInvoice.PurchaseOrIssueDate();
    for (int i = 0; i < AInvoice.Lines.size(); ++i) {
        const TPurchaseLine& l = AInvoice.Lines[i];
        if (!VrLineSettlesOnItsOwn(l) || l.VatDeductionPercent == 0)
            continue;
        const TVehicle* v = VrVehicleById(AVehicles, l.VehicleId);
        if (!v || AInvoice.VehicleDeductionPercent(*v) == l.VatDeductionPercent)
            continue;
        // A line without a position number is named by its place in the list, counted from 1.
        AMessage = Format(QString::fromUtf8("Pozycja %d, pojazd %s: odliczenie VAT %s, a w pozycji %d%%. Ustaw odliczenie "
                                            "pozycji według pojazdu albo 0%% lub popraw pojazd w kartotece pojazdów."),
                          l.Position != 0 ? l.Position : i + 1, v->Caption(), VehicleVatDeductionText(*v, day),
                          l.VatDeductionPercent);
        return true;
    }
    return false;
}

TPurchaseVehicleCheck CheckPurchaseVehicle(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles)
{
    TPurchaseVehicleCheck check;
    QString message;
    // The same finding is an error on an approved invoice and a warning on one that is still being
    // worked on.
    const auto report = [&check, &AInvoice](const QString& AText) {
        (VrIsApproved(AInvoice) ? check.Error : check.Warning) = AText;
    };
    // Line mismatches come first and end the check, so the caller gets one message at a time, even
    // if the invoice's own vehicle is wrong as well.
    if (FindLineVehicleMismatch(AInvoice, AVehicles, message)) {
        report(message);
        return check;
    }
    TVehicle v;
    if (!FindPurchaseVehicle(AInvoice, AVehicles, v))
        return check;
    const TDateTime day = AInvoice.PurchaseOrIssueDate();
    if (!PurchaseDeductionFitsVehicle(AInvoice, v)) {
        report(Format(QString::fromUtf8("Pojazd %s: odliczenie VAT %s, a na fakturze %d%%. Ustaw odliczenie według "
                                        "pojazdu albo 0%% (faktura bez prawa do odliczenia) lub popraw pojazd w "
                                        "kartotece pojazdów."),
                      v.Caption(), VehicleVatDeductionText(v, day), AInvoice.VatDeductionPercent));
        return check;
    }
    // A purchase outside the period of use stays a warning even when the invoice is approved.
    // Without a date there is nothing to compare, and UsedTo equal to 0 means the use has not
    // ended.
    if (day != 0 && !v.IsUsedOn(day)) {
        QString period = QStringLiteral("od ") + DateToText(v.UsedFrom);
        if (v.UsedTo != 0)
            period += QStringLiteral(" do ") + DateToText(v.UsedTo);
        check.Warning = Format(QString::fromUtf8("Pojazd %s nie był używany w firmie w dniu %s (%s) - sprawdź pojazd "
                                                 "albo datę zakupu."),
                               v.Caption(), DateToText(day), period);
    } else if (v.Use == TVehicleUse::vuBusinessOnly && VehicleTaxLimits(v, day).MileageLogRequired
               && VehicleVatDeductionPercent(v, day) == 50) {
        check.Warning = Format(QStringLiteral("Pojazd %s: %s."), v.Caption(), VehicleVatDeductionText(v, day));
    }
    return check;
}

// Returns indexes into AInvoices, not ids, so they hold as long as that list keeps its order. It
// looks for the deduction mismatches of CheckPurchaseVehicle and leaves out the warnings about
// period and mileage log.
QList<int> PurchasesWithVehicleIssues(const QList<TPurchaseInvoice>& AInvoices, const QList<TVehicle>& AVehicles)
{
    QList<int> result;
    QString message;
    for (int i = 0; i < AInvoices.size(); ++i) {
        TVehicle v;
        const bool vehicleMisfits = FindPurchaseVehicle(AInvoices[i], AVehicles, v)
            && !PurchaseDeductionFitsVehicle(AInvoices[i], v);
        if (vehicleMisfits || FindLineVehicleMismatch(AInvoices[i], AVehicles, message))
            result << i;
    }
    return result;
}

// Collects pairs of vehicle and percent from the lines that settle on their own and from the
// invoice, then keeps each vehicle whose full deduction depends on a mileage log.
QList<TVehicle> MileageVehicles(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles)
{
    QList<std::pair<int, int>> uses; // vehicle id, percent
    // The invoice's own pair counts when there are no lines or when at least one line relies on
    // it. If all lines settle on their own, the invoice's vehicle is left out.
    bool invoiceSettles = AInvoice.Lines.isEmpty();
    for (const TPurchaseLine& l : AInvoice.Lines) {
        if (VrLineSettlesOnItsOwn(l))
            uses << std::pair{l.VehicleId, l.VatDeductionPercent};
        else
            invoiceSettles = true;
    }
    if (invoiceSettles)
        uses << std::pair{AInvoice.VehicleId, AInvoice.VatDeductionPercent};

    const TDateTime day = AInvoice.PurchaseOrIssueDate();
    QList<TVehicle> result;
    QList<int> seen;
    for (const auto& [id, percent] : uses) {
        const TVehicle* v = VrVehicleById(AVehicles, id);
        // Uses are judged one by one: a vehicle at 50 on one line and 100 on another is still
        // listed, and a second use at 100 does not list it again.
        if (!v || percent != 100 || seen.contains(id))
            continue;
        if (VehicleTaxLimits(*v, day).MileageLogRequired && VehicleVatDeductionPercent(*v, day) == 100) {
            result << *v;
            seen << id;
        }
    }
    return result;
}

QString MileageLogWarning(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles,
                          const TPurchaseMileageCheck& ACheck)
{
    const TDateTime day = AInvoice.PurchaseOrIssueDate();
    // ACheck is a callable that may be empty; then, as without a date, no warning is possible.
    if (day == 0 || !ACheck)
        return {};
    QStringList texts;
    for (const TVehicle& v : MileageVehicles(AInvoice, AVehicles)) {
        // An empty answer means there is nothing to report for the vehicle; any other text becomes
        // part of the warning.
        const QString answer = ACheck(v.Id, day);
        if (!answer.isEmpty())
            texts << Format(QStringLiteral("Pojazd %s (odliczenie 100%%): %s Bez ewidencji przebiegu odliczenie wynosi "
                                           "50%% (art. 86a ust. 6 i 7 ustawy o VAT)."),
                            v.Caption(), answer);
    }
    return texts.join(QLatin1Char(' '));
}

QString PurchaseHintText(const TPurchaseInvoice& AInvoice, const QString& AXml)
{
    QString text;
    // The separator keeps the last word of one name from merging with the first word of the next.
    for (const TPurchaseLine& l : AInvoice.Lines)
        text += l.Name + QStringLiteral(" | ");
    text += AInvoice.Description;
    if (AXml.isEmpty())
        return text;
    // Every tag becomes a space; a "<" that no ">" closes stays as it is.
    text += QStringLiteral(" | ");
    text.reserve(text.size() + AXml.size());
    qsizetype from = 0;
    while (from < AXml.size()) {
        // Replacing tags with spaces keeps the values of neighbouring elements apart:
        // "<a>AB12</a><b>7</b>" leaves "AB12" and "7", not "AB127".
        const qsizetype open = AXml.indexOf(QLatin1Char('<'), from);
        const qsizetype close = open < 0 ? -1 : AXml.indexOf(QLatin1Char('>'), open + 1);
        // Covers both a rest without tags and an unclosed "<"; either way the remaining text is
        // added as it is and the loop ends.
        if (close < 0) {
            text += QStringView(AXml).mid(from);
            break;
        }
        text += QStringView(AXml).mid(from, open - from);
        text += QLatin1Char(' ');
        from = close + 1;
    }
    return text;
}

// Cuts the text into upper-case runs of letters and digits and drops everything else: "Pb-95, 40l"
// gives "PB", "95" and "40L".
QStringList PurchaseTextTokens(const QString& AText)
{
    QStringList tokens;
    const QString upper = AText.toUpper();
    qsizetype start = -1;
    // The loop runs one step past the end, so a token that reaches the last character is closed
    // too.
    for (qsizetype i = 0; i <= upper.size(); ++i) {
        const bool word = i < upper.size() && VrIsWordChar(upper[i]);
        if (word && start < 0)
            start = i;
        else if (!word && start >= 0) {
            tokens << upper.mid(start, i - start);
            start = -1;
        }
    }
    return tokens;
}

int PurchaseFuelKinds(const TPurchaseInvoice& AInvoice)
{
    QString text;
    for (const TPurchaseLine& l : AInvoice.Lines)
        text += l.Name + QLatin1Char(' ') + l.UnitName + QStringLiteral(" | ");
    // The description is read just for an invoice without lines; otherwise the lines alone decide.
    if (AInvoice.Lines.isEmpty())
        text = AInvoice.Description;
    const QStringList tokens = PurchaseTextTokens(text);
    int kinds = 0;
    // The kinds add up: an invoice with petrol and AdBlue carries both the petrol and the diesel
    // bit.
    for (int i = 0; i < tokens.size(); ++i)
        kinds |= VrTokenFuel(tokens[i], i > 0 ? tokens[i - 1] : QString(),
                             i + 1 < tokens.size() ? tokens[i + 1] : QString());
    return kinds;
}

bool VehicleFitsFuelKinds(const TVehicle& AVehicle, int AFuelKinds)
{
    // Each fuel on the invoice must be one the powertrain takes. Petrol and diesel together fit a
    // hybrid but not a petrol car, and a mask of 0 fits any vehicle.
    return (AFuelKinds & ~VrPowertrainFuels(AVehicle.Powertrain)) == 0;
}

QString PurchaseFuelNames(int AFuelKinds)
{
    // The names stand in the order of the fuel bits, entry 0 for the lowest. A new kind needs a
    // name here and a higher loop bound.
    static const char* const names[] = {"benzyna", "olej napędowy", "LPG", "CNG", "ładowanie", "wodór"};
    QStringList result;
    for (int bit = 0; bit < 6; ++bit)
        if (AFuelKinds & (1 << bit))
            result << QString::fromUtf8(names[bit]);
    return result.join(QStringLiteral(" i "));
}

QString VehicleListText(const QList<TVehicle>& AVehicles)
{
    QStringList texts;
    for (const TVehicle& v : AVehicles) {
        const QString registration = v.RegistrationNumber.trimmed();
        texts << (registration.isEmpty() ? v.Caption() : registration);
    }
    return texts.join(QStringLiteral(", "));
}

// Goes from strong clues to weak ones: vehicle numbers in the text, then the supplier's earlier
// vehicles narrowed by fuel, then fuel alone. The first step that leaves vehicles ends the search,
// either with one vehicle or with candidates to choose from.
TPurchaseVehicleHint PurchaseVehicleHint(const TPurchaseInvoice& AInvoice, const QString& AText,
                                         const QList<TVehicle>& AVehicles, const QList<int>& ASupplierVehicleIds)
{
    if (!AText.isEmpty()) {
        const TVrHintText text{TVrTokenIndex(AText), AText.simplified().toUpper()};
        QList<TVehicle> matches;
        TVrNumberMatch firstMatch = TVrNumberMatch::None;
        // All vehicles are tried here, including those not in use on the day, because a number
        // printed on the invoice outweighs the recorded period of use.
        for (const TVehicle& v : AVehicles) {
            const TVrNumberMatch m = VrMatchVehicleNumbers(v, text);
            if (m == TVrNumberMatch::None)
                continue;
            // The kind of match is needed when exactly one vehicle is found, and then the first
            // match is that vehicle's.
            if (matches.isEmpty())
                firstMatch = m;
            matches << v;
        }
        if (matches.size() == 1)
            return VrHintOf(matches.first(), VrMatchReason(matches.first(), firstMatch));
        if (matches.size() > 1)
            return VrCandidatesHint(matches, Format(QStringLiteral("na fakturze są numery %d pojazdów (%s) - wybierz "
                                                                   "pojazd albo rozlicz pozycje osobno"),
                                                    static_cast<int>(matches.size()), VehicleListText(matches)));
    }

    const TDateTime day = AInvoice.PurchaseOrIssueDate();
    QList<TVehicle> inUse;
    // The weaker clues look just at vehicles in use on the day of purchase; without a date every
    // vehicle stays in.
    for (const TVehicle& v : AVehicles)
        if (day == 0 || v.IsUsedOn(day))
            inUse << v;
    QList<TVehicle> supplierVehicles;
    QList<int> seen;
    for (const int id : ASupplierVehicleIds) {
        const int index = IndexOfVehicle(inUse, id);
        // The caller's ids may repeat or belong to vehicles not in use on that day. Repeats would
        // turn one vehicle into several candidates.
        if (index >= 0 && !seen.contains(id)) {
            supplierVehicles << inUse[index];
            seen << id;
        }
    }
    const int fuels = PurchaseFuelKinds(AInvoice);
    const QString fuelNames = PurchaseFuelNames(fuels);
    const QList<TVehicle> fittingSupplier = VrFitting(supplierVehicles, fuels);

    if (fittingSupplier.size() == 1) {
        // If the supplier had more vehicles and one is left, it was the fuel that ruled out the
        // others, so the second reason names the fuel as well.
        if (supplierVehicles.size() == 1)
            return VrHintOf(fittingSupplier.first(), QString::fromUtf8("wcześniejsze faktury tego dostawcy"));
        return VrHintOf(fittingSupplier.first(),
                        Format(QString::fromUtf8("wcześniejsze faktury tego dostawcy (%s), %s pasuje tylko do tego "
                                                 "pojazdu"),
                               VehicleListText(supplierVehicles), fuelNames));
    }
    if (fittingSupplier.size() > 1)
        return VrCandidatesHint(fittingSupplier,
                                Format(QString::fromUtf8("wcześniejsze faktury tego dostawcy dotyczą %d pojazdów (%s) - "
                                                         "wybierz pojazd"),
                                       static_cast<int>(fittingSupplier.size()), VehicleListText(fittingSupplier)));
    // Reached when none of the supplier's vehicles fits. With two petrol cars and one diesel in
    // use, "ON" points to the diesel car, while "PB 95" lists the two petrol cars as candidates.
    if (fuels != 0) {
        const QList<TVehicle> fitting = VrFitting(inUse, fuels);
        // Tells the user that the supplier's earlier vehicles were considered and dropped because
        // of the fuel.
        const QString suffix = supplierVehicles.isEmpty()
            ? QString()
            : Format(QString::fromUtf8(" (wcześniejsze faktury dostawcy: %s - inne paliwo)"),
                     VehicleListText(supplierVehicles));
        if (fitting.size() == 1)
            return VrHintOf(fitting.first(), Format(QString::fromUtf8("%s na fakturze - jedyny taki pojazd w firmie%s"),
                                                    fuelNames, suffix));
        if (fitting.size() > 1)
            return VrCandidatesHint(fitting, Format(QString::fromUtf8("%s na fakturze pasuje do %d pojazdów (%s) - "
                                                                      "wybierz pojazd%s"),
                                                    fuelNames, static_cast<int>(fitting.size()),
                                                    VehicleListText(fitting), suffix));
    }
    return {};
}

// Returns true when a vehicle was assigned. AText may be filled even on false, as with several
// candidates, so the caller should show it regardless of the result.
bool ApplyVehicleHint(TPurchaseInvoice& AInvoice, const TPurchaseVehicleHint& AHint, const QList<TVehicle>& AVehicles,
                      QString& AText)
{
    AText.clear();
    // A vehicle already on the invoice is not replaced, and the hint gives no text either.
    if (AInvoice.VehicleId != 0)
        return false;
    AText = AHint.Text(AVehicles);
    const TVehicle* v = VrVehicleById(AVehicles, AHint.VehicleId);
    if (!v)
        return false;
    // Goes through AssignVehicle so that the deduction percent follows the vehicle; setting the id
    // alone could leave the two in conflict.
    AInvoice.AssignVehicle(*v);
    return true;
}

bool DirectDebitPayment(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles, TPurchasePayment& APayment)
{
    // Any amount already paid stops the entry, so a payment is not recorded on top of another.
    // Corrections that lower the total to zero or below are left out as well.
    if (AInvoice.Rejected || AInvoice.TotalGross <= Currency() || AInvoice.DueDate == 0 || !AInvoice.PaidAmount.IsZero())
        return false;
    TVehicle v;
    if (!FindPurchaseVehicle(AInvoice, AVehicles, v) || !v.UsesDirectDebit())
        return false;
    // Starts from a fresh payment so that nothing the caller left in APayment survives.
    APayment = TPurchasePayment();
    APayment.PurchaseId = AInvoice.Id;
    APayment.PaymentDate = NextBusinessDay(AInvoice.DueDate);
    // The full gross is right here because the check above let through just invoices with nothing
    // paid.
    APayment.Amount = AInvoice.TotalGross;
    APayment.PaymentForm = TPaymentForm::pfTransfer;
    APayment.Notes = Format(QString::fromUtf8("Polecenie zapłaty (pojazd %s) - zapłata w terminie płatności"), v.Caption());
    return true;
}

// Reads labelled amounts from the line name first, then falls back to wordings that make the whole
// net one part. An empty list means the line could not be divided with confidence.
QList<TPurchaseLinePart> DetectLeasingParts(const QString& ALineName, Currency ALineNet)
{
    QString name = ALineName.trimmed();
    if (name.isEmpty() || ALineNet.IsZero())
        return {};
    // The amount pattern accepts a plain space between digits, so "1 800,00" written with a
    // non-breaking space would be missed without this step.
    name.replace(QChar(0x00A0), QLatin1Char(' '));

    bool unreadable = false;
    Currency capital, interest, additions;
    static const QRegularExpression capitalPattern = VrLabelPattern(QString::fromUtf8("Kapita[łl]"));
    static const QRegularExpression interestPattern = VrLabelPattern(QStringLiteral("Odsetki"));
    static const QRegularExpression additionsPattern = VrLabelPattern(QStringLiteral("Dodatki"));
    const bool hasCapital = VrLabelAmount(name, capitalPattern, capital, unreadable);
    if (hasCapital) {
        // The results are not needed: a missing label leaves its amount at zero, and an unreadable
        // one shows in the flag.
        VrLabelAmount(name, interestPattern, interest, unreadable);
        VrLabelAmount(name, additionsPattern, additions, unreadable);
        // Amounts of 800.00, 150.00 and 50.00 are accepted for a net of 1000.00; for 990.00 the
        // parts are dropped, as ValidatePurchaseInvoice would refuse them.
        if (unreadable || capital + interest + additions != ALineNet)
            return {};
        QList<TPurchaseLinePart> parts;
        const std::pair<TPurchaseLinePartKind, Currency> found[] = {{TPurchaseLinePartKind::plpCapital, capital},
                                                                     {TPurchaseLinePartKind::plpInterest, interest},
                                                                     {TPurchaseLinePartKind::plpGap, additions}};
        // Zero amounts are left out because validation does not accept a part with a net of zero.
        for (const auto& [kind, amount] : found)
            if (!amount.IsZero())
                parts << TPurchaseLinePart::Make(kind, amount, Currency());
        return parts;
    }
    // A capital amount that is there but cannot be read must not fall through to the name
    // patterns, which could book the whole net as capital.
    if (unreadable)
        return {};

    // The word has to end the name after a hyphen, so a mere mention of capital elsewhere does not
    // count.
    static const QRegularExpression capitalOnly(QString::fromUtf8("-\\s*Kapita[łl]\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression initialPayment(
        QString::fromUtf8("^Pierwsza\\s+rata\\b|op[łl]ata\\s+wst[ęe]pna|czynsz\\s+inicjalny"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression interestOnly(QStringLiteral("-\\s*Odsetki\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (capitalOnly.match(name).hasMatch() || initialPayment.match(name).hasMatch())
        return {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, ALineNet, Currency())};
    if (interestOnly.match(name).hasMatch())
        return {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, ALineNet, Currency())};
    return {};
}

// Parts stored on the line win over detection, so a division made by the user is not replaced.
QList<TPurchaseLinePart> LinePartsOrDetected(const TPurchaseLine& ALine)
{
    return ALine.Parts.isEmpty() ? DetectLeasingParts(ALine.Name, ALine.Net) : ALine.Parts;
}

// Each part's share of the cost is divided between InCosts and the outside amounts, each remainder
// found by subtraction, so rounding loses nothing.
TVehicleCostSplit SplitVehicleLineCost(const QList<TPurchaseLinePart>& AParts, Currency ALineCost,
                                       const TPurchaseVehicleCostRule& ARule)
{
    TVehicleCostSplit split;
    // Without parts the whole cost counts, and none of the car limits is applied.
    if (AParts.isEmpty()) {
        split.InCosts = ALineCost;
        return split;
    }
    QList<Currency> weights;
    for (const TPurchaseLinePart& p : AParts)
        weights << p.Net;
    // The cost may differ from the net, for example by VAT that is not deducted, so it is spread
    // by net: 1115.00 over nets of 800.00 and 200.00 gives 892.00 and 223.00.
    const QList<Currency> shares = SplitAmountByWeights(ALineCost, weights);
    for (int i = 0; i < AParts.size(); ++i) {
        const TPurchaseLinePart& part = AParts[i];
        Currency share = shares[i];
        switch (part.Kind) {
        case TPurchaseLinePartKind::plpCapital: {
            split.HasCapital = true;
            Currency inCosts = share;
            // CapitalNotCost takes precedence over the share. Otherwise 800.00 with a share of
            // 0.75 gives 600.00 in costs and 200.00 outside.
            if (ARule.CapitalNotCost)
                inCosts = Currency();
            else if (ARule.CapitalShare < 1)
                inCosts = CurrencyTimesFactor(share, ARule.CapitalShare, 2, TRoundingMode::HalfAwayFromZero);
            split.InCosts += inCosts;
            split.CapitalOutside += share - inCosts;
            break;
        }
        // Interest is a cost in full; neither the value limit nor the usage percent touches it.
        case TPurchaseLinePartKind::plpInterest:
            split.InCosts += share;
            break;
        default: {
            // The insurance limit comes before the usage percent, which then applies to what is
            // left. For 1000.00 insured at 200000 with a limit of 150000 and 75 percent, 250.00 is
            // over the limit, and of the remaining 750.00 the costs take 562.50 and 187.50 stays
            // outside.
            if (PartKindHasInsuredValue(part.Kind) && ARule.InsuranceLimit > Currency()) {
                Currency insured = part.InsuredValue;
                // Without an insured value the car's own value stands in, and the flag makes the
                // explanation say so. If that is zero too, the limit cuts nothing.
                if (insured <= Currency()) {
                    insured = ARule.VehicleValue;
                    split.InsuredValueAssumed = true;
                }
                if (insured > ARule.InsuranceLimit) {
                    const Currency withinLimit = VrShareOf(share, ARule.InsuranceLimit, insured);
                    split.InsuranceOverLimit += share - withinLimit;
                    share = withinLimit;
                }
            }
            if (ARule.PitPercent < 100) {
                const Currency inCosts = PercentOfAmount(share, ARule.PitPercent);
                split.UsageOutside += share - inCosts;
                share = inCosts;
            }
            split.InCosts += share;
            break;
        }
        }
    }
    return split;
}

QString LinePartsText(const QList<TPurchaseLinePart>& AParts)
{
    QStringList texts;
    for (const TPurchaseLinePart& p : AParts) {
        QString text = PurchaseLinePartKindText(p.Kind) + QLatin1Char(' ') + VrAmountText(p.Net);
        if (PartKindHasInsuredValue(p.Kind) && p.InsuredValue > Currency())
            text += QStringLiteral(" (suma ubezpieczenia ") + VrAmountText(p.InsuredValue) + QLatin1Char(')');
        texts << text;
    }
    return texts.join(QStringLiteral("; "));
}

// Names each non-zero amount outside costs with its reason and adds notes on assumed or missing
// values. The result is empty when there is nothing to explain.
QString VehicleCostSplitText(const TPurchaseVehicleCostRule& ARule, const TVehicleCostSplit& ASplit)
{
    QStringList items;
    if (!ASplit.CapitalOutside.IsZero()) {
        if (ARule.CapitalNotCost)
            items << Format(QString::fromUtf8("kapitał %s zł (spłata wartości - amortyzacja)"),
                            VrAmountText(ASplit.CapitalOutside));
        else
            items << Format(QString::fromUtf8("kapitał ponad limit wartości %s zł (w kosztach %s)"),
                            VrAmountText(ASplit.CapitalOutside),
                            FormatFloat(QStringLiteral("0.##"), ARule.CapitalShare * 100, VrAmountSettings())
                                + QLatin1Char('%'));
    }
    if (!ASplit.InsuranceOverLimit.IsZero())
        items << Format(QString::fromUtf8("AC / GAP ponad limit %s zł - %s zł"), VrAmountText(ARule.InsuranceLimit),
                        VrAmountText(ASplit.InsuranceOverLimit));
    if (!ASplit.UsageOutside.IsZero())
        items << Format(QString::fromUtf8("%d%% wydatków na używanie (art. 23 ust. 1 pkt 46a) - poza kosztami %s zł"),
                        ARule.PitPercent, VrAmountText(ASplit.UsageOutside));
    QString text;
    if (!items.isEmpty())
        text = Format(QString::fromUtf8("Samochód %s: poza kosztami %s zł - %s."), ARule.VehicleName,
                      VrAmountText(ASplit.OutsideCosts()), items.join(QStringLiteral("; ")));
    if (ASplit.InsuredValueAssumed)
        text += QString::fromUtf8(" Bez sumy ubezpieczenia AC / GAP - przyjęto wartość samochodu z kartoteki.");
    // The note appears when capital was really counted as cost; where capital is no cost at all,
    // the missing value changes nothing.
    if (ARule.ValueMissing && ASplit.HasCapital && !ARule.CapitalNotCost)
        text += Format(QString::fromUtf8(" Samochód %s bez wartości w kartotece pojazdów - kapitał rat w całości "
                                         "(uzupełnij wartość netto z umowy)."),
                       ARule.VehicleName);
    // The notes begin with a space to follow the main sentence; trimming removes it when a note
    // stands first.
    return text.trimmed();
}
