/*
 * Checks one asset card, or one value change against its card, before the data is relied on, and
 * answers with Polish text to show the user. The card check works on a normalized copy and runs in
 * a fixed order, from identity and dates through the depreciation method to opening balances and
 * disposal. An error ends it at once, while a warning is held back until the remaining checks have
 * passed. The change check knows no warnings and returns an empty string when the change is
 * acceptable. Neither touches the database or alters its arguments, so rules that span several
 * assets, such as yearly one-off totals, are not decided here.
 */
#include "assets/register/uFixedAsset.h"

#include "platform/rtl/Format.h"

namespace {

// Holds a warning while later checks go on. An error returned later replaces it, because errors
// leave the validator directly without looking here.
struct TFaCheck {
    TFixedAssetValidationResult Warning;
    bool HasWarning = false;

    void Warn(TFixedAssetField AField, const QString& AMessage)
    {
        // The first warning wins and later ones are dropped, since the result has room for one
        // field and one message. The order of the checks therefore decides which warning the user
        // sees.
        if (HasWarning)
            return;
        Warning = {TStatusKind::skWarning, AField, AMessage};
        HasWarning = true;
    }
};

TFixedAssetValidationResult FaError(TFixedAssetField AField, const QString& AMessage)
{
    return {TStatusKind::skError, AField, AMessage};
}

int FaYearOf(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return y;
}

int FaMonthOf(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return m;
}

// Tests a percentage with an upper bound of 100 inclusive. The flag decides whether 0 passes: a
// rate or business share must be positive, while a VAT deduction of 0% is a real case.
bool FaPercentOk(Currency AValue, bool AZeroAllowed)
{
    return (AZeroAllowed ? AValue >= Currency() : AValue > Currency()) && AValue <= Currency::FromInt(100);
}

} // namespace

// Returns the first error found, else the first warning, else a success text summing up the card.
// ACatalog may be null, which skips the symbol and rate-list checks but keeps those based on the
// KST group. AValueChangesBeforeTransition is an amount in złoty that widens, or if negative
// narrows, the room for the opening accumulated depreciation.
TFixedAssetValidationResult ValidateFixedAsset(const TFixedAsset& AAsset, const TKstCatalog* ACatalog,
                                               Currency AValueChangesBeforeTransition)
{
    // The checks below read this copy and the caller's card stays as it was, so a success speaks
    // of the normalized values.
    const TFixedAsset a = AAsset.Normalized();
    const bool tangible = a.Kind == fakTangible;
    const Currency one = Currency::FromInt(1);
    TFaCheck check;

    if (a.InventoryNumber.isEmpty())
        return FaError(fafInventoryNumber, QStringLiteral("Podaj numer inwentarzowy (liczbę porządkową w ewidencji)."));
    if (a.InventoryNumber.size() > FixedAssetMaxInventoryNumberLength)
        return FaError(fafInventoryNumber, Format(QStringLiteral("Numer inwentarzowy może mieć najwyżej %d znaków."),
                                                  FixedAssetMaxInventoryNumberLength));
    if (a.Name.isEmpty())
        return FaError(fafName, QStringLiteral("Podaj określenie środka trwałego lub wartości niematerialnej i prawnej."));
    if (a.Name.size() > FixedAssetMaxNameLength)
        return FaError(fafName, Format(QStringLiteral("Określenie może mieć najwyżej %d znaków."), FixedAssetMaxNameLength));
    if (a.Document.size() > FixedAssetMaxDocumentLength || a.DisposalReason.size() > FixedAssetMaxTextLength
        || a.Notes.size() > FixedAssetMaxTextLength)
        return FaError(fafNotes, QStringLiteral("Dokument, przyczyna likwidacji albo uwagi są za długie."));
    if (tangible) {
        if (a.KstSymbol.isEmpty())
            return FaError(fafKst, QStringLiteral("Wybierz symbol Klasyfikacji Środków Trwałych (rodzaj, 3 cyfry)."));
        // A symbol the catalog calls wrong is an error, whereas one it merely does not list gives
        // a warning and the card can still pass.
        if (ACatalog) {
            const QString wrong = ACatalog->SymbolError(a.KstSymbol);
            if (!wrong.isEmpty())
                return FaError(fafKst, wrong);
            const QString unlisted = ACatalog->UnlistedSymbolText(a.KstSymbol);
            if (!unlisted.isEmpty())
                check.Warn(fafKst, unlisted);
        }
        const QString land = KstNotDepreciableText(a.KstSymbol);
        // A symbol with a not-depreciable text must use dmNone; the text itself opens the error
        // message. Symbol 010 is exempt and goes on to the ordinary checks of its method.
        if (!land.isEmpty() && a.Method != dmNone && a.KstSymbol != u"010")
            return FaError(fafMethod, land + QStringLiteral(" Wybierz „Bez amortyzacji”."));
    }
    // The three dates are tested for presence first, because the comparisons below would treat a
    // missing date, stored as 0, as a very early one.
    if (a.AcquisitionDate == 0)
        return FaError(fafAcquisitionDate, QStringLiteral("Podaj datę nabycia."));
    if (a.UseDate == 0)
        return FaError(fafUseDate, QStringLiteral("Podaj datę przyjęcia do używania."));
    if (a.EntryDate == 0)
        return FaError(fafEntryDate, QStringLiteral("Podaj datę wprowadzenia do ewidencji."));
    // EntryDate needs no year test of its own: the two order checks that follow force acquisition
    // <= use <= entry, so it cannot be earlier than 1950 either.
    if (FaYearOf(a.AcquisitionDate) < 1950 || FaYearOf(a.UseDate) < 1950)
        return FaError(fafAcquisitionDate, QStringLiteral("Data nabycia lub przyjęcia do używania jest niepoprawna."));
    if (a.AcquisitionDate > a.UseDate)
        return FaError(fafUseDate, QStringLiteral("Data przyjęcia do używania nie może być wcześniejsza niż data nabycia."));
    if (a.UseDate > a.EntryDate)
        return FaError(fafEntryDate,
                       QStringLiteral("Data wprowadzenia do ewidencji nie może być wcześniejsza niż przyjęcie do używania."));
    // Months are compared, not days. Use on 1 March with entry on 31 March gives no warning, but
    // use on 31 March with entry on 1 April does.
    if (FixedAssetMonthStart(a.EntryDate) > FixedAssetMonthStart(a.UseDate))
        check.Warn(fafEntryDate, QStringLiteral("Wprowadzenie do ewidencji po miesiącu przyjęcia do używania jest ujawnieniem "
                                                "(art. 22d ust. 2) - odpisy od miesiąca po wprowadzeniu."));
    if (a.InitialValue <= Currency() || a.InitialValue > FixedAssetMaxAmount)
        return FaError(fafValue, QStringLiteral("Wartość początkowa musi być większa od 0."));
    if (!FaPercentOk(a.BusinessUsePercent, false))
        return FaError(fafBusinessUse, QStringLiteral("Część używana w działalności musi wynosić od 0,01 do 100%."));

    // Each method has its own conditions on rate, coefficient, period or value. Fields that a
    // method does not use are not checked, so leftovers from a previously chosen method do not
    // block the card.
    switch (a.Method) {
    case dmLinear:
    case dmDegressive: {
        if (!FaPercentOk(a.Rate, false))
            return FaError(fafRate, QStringLiteral("Podaj stawkę amortyzacyjną (od 0,01 do 100%)."));
        if (!tangible) {
            if (a.Method == dmDegressive)
                return FaError(fafMethod, QStringLiteral("Wartości niematerialne i prawne amortyzuje się liniowo (art. 22m)."));
            // The period in whole months, the quotient first kept to four places.
            const Currency period = Currency::Divide(Currency::FromInt(1200), a.Rate, TRoundingMode::HalfEven);
            // Rounds up to whole months, so a started month counts. A rate of 70% gives 1200 / 70
            // = 17.1429, hence 18 months. Keeping the quotient to four places first matters for
            // rates like 33.3333%: 36.000036 becomes 36.0000 and stays 36 instead of turning into
            // 37.
            const std::int64_t months = (period.Raw() + Currency::Scale - 1) / Currency::Scale;
            const int minMonths = IntangibleKindMinMonths(a.IntangibleKind);
            if (months < minMonths) {
                // The highest rate quoted in the message, cut down to two places so that it never
                // exceeds the exact bound: a minimum of 24 months gives 50%, and one of 36 gives
                // 33.33%.
                const Currency highest = Currency::MulDiv(Currency::FromInt(1200), 1, minMonths, TRoundingMode::TowardZero)
                                             .Round(2, TRoundingMode::TowardZero);
                return FaError(fafRate, Format(QStringLiteral("%s - okres amortyzacji nie może być krótszy niż %d miesięcy "
                                                              "(stawka najwyżej %s)."),
                                               IntangibleKindName(a.IntangibleKind), minMonths, PercentText(highest)));
            }
            // Leaves the switch here, so an intangible asset skips the coefficient and rate-list
            // checks, which depend on a KST symbol.
            break;
        }
        if (a.Method == dmDegressive) {
            if (!IsDegressiveKst(a.KstSymbol))
                return FaError(fafMethod, QStringLiteral("Metoda degresywna dotyczy maszyn i urządzeń z grup 3–6 i 8 KŚT oraz "
                                                         "środków transportu bez samochodów osobowych (art. 22k ust. 1)."));
            // The degressive coefficient must exceed 1, so exactly 1 is refused here, while the
            // linear branch accepts 1 as no increase and takes its upper bound from the KST group.
            if (a.Coefficient <= one || a.Coefficient > Currency::FromInt(2))
                return FaError(fafCoefficient, QStringLiteral("Współczynnik metody degresywnej: większy od 1 i najwyżej 2,0."));
        } else {
            const Currency maxCoefficient = KstMaxCoefficient(a.KstSymbol);
            if (a.Coefficient < one || a.Coefficient > maxCoefficient)
                return FaError(fafCoefficient,
                               Format(QStringLiteral("Współczynnik podwyższenia stawki dla tej grupy KŚT - od 1 do %s (art. 22i ust. 2)."),
                                      FormatCurr(QStringLiteral("0.0"), maxCoefficient)));
        }
        if (ACatalog) {
            const QList<TKstRate> rates = ACatalog->RatesFor(a.KstSymbol);
            if (rates.isEmpty())
                return FaError(fafRate, Format(QStringLiteral("Wykaz stawek nie ma stawki dla symbolu %s - wybierz stawkę "
                                                              "indywidualną albo inny symbol KŚT."),
                                               a.KstSymbol));
            // Starts at zero and rises to the highest rate listed for the symbol. The list is
            // known to be non-empty by now, otherwise zero would reject every rate.
            Currency highest;
            for (const TKstRate& r : rates)
                highest = std::max(highest, r.Rate);
            // The card's rate is compared without its coefficient. With 10% and 14% listed, 14%
            // passes and 14.01% is refused, even if the coefficient is 1.
            if (a.Rate > highest)
                return FaError(fafRate, Format(QStringLiteral("Stawka %s jest wyższa niż w wykazie stawek amortyzacyjnych (%s) - "
                                                              "wyższą stawkę daje tylko współczynnik podwyższenia."),
                                               PercentText(a.Rate), PercentText(highest)));
            TKstRate def;
            // A rate below the default is allowed with a warning. The reference is the default
            // rate, not the highest, so a listed rate lower than the default also warns.
            if (ACatalog->DefaultRate(a.KstSymbol, def) && a.Rate < def.Rate)
                check.Warn(fafRate, Format(QStringLiteral("Stawka obniżona względem wykazu (%s) - art. 22i ust. 5."),
                                           PercentText(def.Rate)));
        }
        break;
    }
    case dmIndividual: {
        if (!tangible)
            return FaError(fafMethod, QStringLiteral("Wartości niematerialne i prawne amortyzuje się liniowo ze stawką według art. 22m."));
        if (a.IndividualBasis == ibNone)
            return FaError(fafIndividual, QStringLiteral("Stawka indywidualna - wskaż podstawę: używany, ulepszony albo inwestycja "
                                                         "w obcym środku trwałym (art. 22j)."));
        int minMonths;
        // For an investment in someone else's asset a building has a fixed minimum of 120 months.
        // Other groups use the common rule with false and -1 in place of the card's short-building
        // flag and earlier years of use, so those two fields have no effect on this basis.
        if (a.IndividualBasis == ibForeignInvestment)
            minMonths = IsBuildingKst(a.KstSymbol) ? 120 : IndividualMinMonths(a.KstSymbol, a.InitialValue, false, -1);
        else
            minMonths = IndividualMinMonths(a.KstSymbol, a.InitialValue, a.ShortBuilding, a.YearsUsedBefore);
        // Zero means that the group has no individual rate. It must be caught before the next
        // comparison, which would otherwise accept a period of 0 months.
        if (minMonths == 0)
            return FaError(fafIndividual, QStringLiteral("Stawki indywidualnej nie stosuje się do tej grupy KŚT."));
        if (a.IndividualMonths < minMonths)
            return FaError(fafIndividual, Format(QStringLiteral("Okres amortyzacji przy stawce indywidualnej nie może być krótszy "
                                                                "niż %d miesięcy (art. 22j ust. 1)."),
                                                 minMonths));
        break;
    }
    case dmOneOffLowValue:
        // The bound is inclusive: 10 000.00 passes and 10 000.01 does not. This method is open to
        // intangible assets too, unlike the two one-off methods below.
        if (a.InitialValue > Currency::FromInt(10000))
            return FaError(fafMethod, QStringLiteral("Jednorazowy odpis bez limitu tylko przy wartości początkowej do 10 000 zł "
                                                     "(art. 22f ust. 3)."));
        break;
    case dmOneOffDeMinimis:
    case dmOneOffNew: {
        if (!tangible)
            return FaError(fafMethod, QStringLiteral("Jednorazowa amortyzacja z art. 22k dotyczy tylko środków trwałych."));
        if (a.Method == dmOneOffDeMinimis && !IsDeMinimisOneOffKst(a.KstSymbol))
            return FaError(fafMethod, QStringLiteral("Jednorazowa amortyzacja de minimis - grupy 3–8 KŚT bez samochodów "
                                                     "osobowych (art. 22k ust. 7)."));
        if (a.Method == dmOneOffNew) {
            if (!IsNewAssetOneOffKst(a.KstSymbol))
                return FaError(fafMethod, QStringLiteral("Jednorazowa amortyzacja fabrycznie nowych środków - grupy 3–6 i 8 KŚT "
                                                         "(art. 22k ust. 14)."));
            // Here the bound is exclusive, so exactly 3 500 is refused.
            if (a.InitialValue <= Currency::FromInt(3500))
                return FaError(fafValue, QStringLiteral("Jednorazowa amortyzacja fabrycznie nowych środków - wartość pojedynczego "
                                                        "środka musi przekraczać 3 500 zł (art. 22k ust. 15)."));
        }
        if (a.OneOffAmount < Currency())
            return FaError(fafOneOffAmount, QStringLiteral("Kwota jednorazowego odpisu nie może być ujemna."));
        // A rate is required when the one-off write-off leaves a remainder. With a base of 60 000
        // and a one-off value of 50 000, the other 10 000 needs a rate; if the whole base is
        // written off at once, the rate may stay empty.
        if (a.OneOffValue() < a.DepreciationBase() && !FaPercentOk(a.Rate, false))
            return FaError(fafRate, QStringLiteral("Reszta wartości ponad jednorazowy odpis - podaj stawkę (od stycznia następnego "
                                                   "roku, art. 22k ust. 8)."));
        // Only a warning, because the condition depends on the total of other new assets bought in
        // the year, which a single card cannot show. It covers values above 3 500 and below 10
        // 000.
        if (a.Method == dmOneOffNew && a.InitialValue < Currency::FromInt(10000))
            check.Warn(fafValue, QStringLiteral("Wartość poniżej 10 000 zł - odpis jednorazowy tylko, gdy łączna wartość co "
                                                "najmniej dwóch nowych środków nabytych w roku wynosi 10 000 zł (art. 22k ust. 15 pkt 2)."));
        break;
    }
    case dmNone:
        break;
    }

    if (IsPassengerCarKst(a.KstSymbol) && a.VehicleId == 0)
        check.Warn(fafVehicle, QStringLiteral("Samochód osobowy - powiąż go z pojazdem z kartoteki (limit wartości w kosztach, "
                                              "art. 23 ust. 1 pkt 4)."));
    if (a.CostLimit < Currency())
        return FaError(fafVehicle, QStringLiteral("Limit wartości samochodu nie może być ujemny."));
    // A season spreads a yearly amount over its months, so it needs a method that works with
    // yearly amounts; dmNone is refused along with the one-off and individual methods.
    if (a.IsSeasonal() && a.Method != dmLinear && a.Method != dmDegressive)
        return FaError(fafSeason, QStringLiteral("Amortyzacja sezonowa - metoda liniowa albo degresywna (roczna kwota odpisów "
                                                 "rozłożona na miesiące sezonu)."));
    if (a.InputVat < Currency() || a.InputVat > FixedAssetMaxAmount)
        return FaError(fafVat, QStringLiteral("VAT naliczony przy nabyciu nie może być ujemny."));
    if (!FaPercentOk(a.VatDeductionPercent, true))
        return FaError(fafVat, QStringLiteral("Część odliczonego VAT musi wynosić od 0 do 100%."));
    // Improvements made before the transition raise the ceiling, as they could already have been
    // depreciated. A base of 10 000 with 2 000 of such changes allows up to 12 000.
    if (a.OpeningAccumulated < Currency() || a.OpeningAccumulated > a.DepreciationBase() + AValueChangesBeforeTransition)
        return FaError(fafOpening, QStringLiteral("Umorzenie przed przejściem do programu musi mieścić się w wartości początkowej "
                                                  "(z ulepszeniami sprzed przejścia)."));
    // The transition year's write-offs are a part of the accumulated sum, not an addition to it,
    // so they may equal it but not exceed it.
    if (a.OpeningYearDepreciation < Currency() || a.OpeningYearDepreciation > a.OpeningAccumulated)
        return FaError(fafOpening, QStringLiteral("Odpisy roku przejścia nie mogą przekraczać umorzenia przed przejściem."));

    // Disposal fields are checked only on a disposed card; values left in them on an active one
    // are ignored.
    if (a.IsDisposed()) {
        if (a.DisposalKind == dkNone)
            return FaError(fafDisposal, QStringLiteral("Wybierz sposób wyksięgowania (sprzedaż, likwidacja, niedobór...)."));
        if (a.DisposalDate < a.UseDate)
            return FaError(fafDisposal, QStringLiteral("Data zbycia lub likwidacji nie może być wcześniejsza niż przyjęcie do używania."));
        if (a.DisposalKind == dkLiquidation && a.DisposalReason.isEmpty())
            return FaError(fafDisposal, QStringLiteral("Podaj przyczynę likwidacji (art. 22n ust. 2 pkt 13)."));
        if (a.DisposalKind == dkReturn && a.DisposalReason.isEmpty())
            return FaError(fafDisposal, QStringLiteral("Podaj numer faktury korygującej sprzedawcy (zwrot do sprzedawcy)."));
        if (a.DisposalValue < Currency() || a.DisposalValue > FixedAssetMaxAmount)
            return FaError(fafDisposal, QStringLiteral("Cena sprzedaży albo wartość rynkowa nie może być ujemna."));
        // An empty VAT rate is allowed and means that none was given, so the list of known rates
        // is consulted only for a filled one.
        if (!a.DisposalVatRate.isEmpty() && !IsDisposalVatRate(a.DisposalVatRate))
            return FaError(fafDisposal, Format(QStringLiteral("Nieznana stawka VAT zbycia: %s."), a.DisposalVatRate));
        // A gratuitous disposal with a VAT rate needs a positive market value as the tax base.
        // Without a VAT rate, or for a disposal that is not gratuitous, a value of 0 passes.
        if (IsGratuitousDisposal(a.DisposalKind) && !a.DisposalVatRate.isEmpty() && a.DisposalValue <= Currency())
            return FaError(fafDisposal, QStringLiteral("Podaj wartość rynkową z dnia przekazania - podstawę VAT (art. 29a ust. 2 "
                                                       "ustawy o VAT)."));
    }

    // Reached when no error was found, so a warning means that the card met every hard rule above.
    if (check.HasWarning)
        return check.Warning;
    return {TStatusKind::skSuccess, fafNone,
            Format(QStringLiteral("Dane poprawne: %s, wartość %s, %s."), FixedAssetKindName(a.Kind), MoneyText(a.InitialValue),
                   a.MethodText())};
}

// Returns the first problem as text, or an empty string. The asset is read as passed, without
// normalizing. AChange.Rate has two meanings: the new depreciation rate for fckRateChange and the
// new VAT deduction percentage for fckVatUseChange.
QString ValidateFixedAssetChange(const TFixedAssetChange& AChange, const TFixedAsset& AAsset)
{
    if (AChange.Date == 0)
        return QStringLiteral("Podaj datę zmiany.");
    // The time of day is cut off on both sides of the comparisons, so a change on the very day of
    // first use or of disposal is accepted whatever its hour.
    const TDateTime day = DateOf(AChange.Date);
    if (DateOf(AAsset.UseDate) > day)
        return QStringLiteral("Zmiana nie może być wcześniejsza niż przyjęcie do używania.");
    if (AAsset.IsDisposed() && DateOf(AAsset.DisposalDate) < day)
        return QStringLiteral("Zmiana nie może być późniejsza niż zbycie lub likwidacja.");
    if (AChange.Description.trimmed().size() > FixedAssetMaxTextLength)
        return QStringLiteral("Opis zmiany jest za długi.");
    switch (AChange.Kind) {
    case fckImprovement:
        if (AChange.Amount <= Currency())
            return QStringLiteral("Podaj wartość ulepszenia (większą od 0).");
        break;
    case fckValueCorrection:
        // A correction may be negative to lower the initial value, so only zero is refused, while
        // an improvement must be positive.
        if (AChange.Amount.IsZero())
            return QStringLiteral("Podaj kwotę korekty wartości początkowej.");
        break;
    case fckRateChange:
        if (!FaPercentOk(AChange.Rate, false))
            return QStringLiteral("Podaj nową stawkę (od 0,01 do 100%).");
        if (AAsset.Method != dmLinear && AAsset.Method != dmDegressive)
            return QStringLiteral("Stawkę zmienia się tylko przy metodzie liniowej lub degresywnej.");
        // A new rate may start in January of any year or in the month of entry to the register.
        // With entry on 12 May 2023, a change on 20 May 2023 or 3 January 2024 passes and one on 1
        // June 2023 does not. Without an entry date January alone is left, and the zero test keeps
        // that date out of the month comparison.
        if (FaMonthOf(day) != 1
            && (AAsset.EntryDate == 0 || FixedAssetMonthStart(day) != FixedAssetMonthStart(AAsset.EntryDate)))
            return QStringLiteral("Stawkę zmienia się od miesiąca wprowadzenia do ewidencji albo od stycznia (art. 22i ust. 5).");
        break;
    case fckVatUseChange:
        // The VAT correction is worked out from the input VAT on the card, so without a positive
        // amount there is nothing to correct.
        if (AAsset.InputVat <= Currency())
            return QStringLiteral("Podaj na karcie VAT naliczony przy nabyciu - zmiana prawa do odliczenia dotyczy korekty art. 91.");
        if (!FaPercentOk(AChange.Rate, true))
            return QStringLiteral("Podaj nową część odliczenia VAT (od 0 do 100%; 0 - czynności zwolnione lub cele prywatne).");
        break;
    }
    return QString();
}
