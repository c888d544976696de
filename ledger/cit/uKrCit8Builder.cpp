/*
 * Gathers a company's tax year from the books and the CIT calculation, fills the positions of a
 * CIT-8 return with it and checks the result. BuildKrCit8Input collects the data, NewKrCit8Return
 * picks the form, FillKrCit8Return computes positions and collects warnings, and CheckKrCit8Return
 * reports missing or malformed values without changing the return. Values are stored as text under
 * position keys, and the fill reads a key back after writing it, so an amount typed by hand
 * replaces the computed one and flows into later sums. The steps of the fill therefore depend on
 * their order.
 */
#include "ledger/cit/uKrCit8Builder.h"

#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString Cit8O = QStringLiteral("CIT-8/O");

QString Cit8OKey(const QString& AName)
{
    return KrCit8ValueKey(Cit8O, AName);
}

QString Cit8Money(Currency AAmount)
{
    return FormatCurr(QStringLiteral(",0.00"), AAmount);
}

QString Cit8WholeMoney(Currency AAmount)
{
    return FormatCurr(QStringLiteral(",0"), AAmount);
}

// Written unless typed by hand; the answer is what the key holds afterwards, so later sums use a typed value.
Currency Cit8PutAmount(TKrCit8Return& AReturn, const QString& AKey, Currency AAmount, bool AWhole = false)
{
    // A negative result is stored as 0, so a caller that needs the negative side must compute the
    // opposite difference itself, as P_90 and P_92 do.
    if (!AReturn.IsManual(AKey))
        KrCit8SetAmount(AReturn.Values, AKey, std::max(AAmount, Currency()), AWhole);
    return KrCit8AmountOf(AReturn.Values, AKey);
}

// Like Cit8PutAmount, but a computed zero or negative amount leaves the position unwritten instead
// of storing 0. An old value under the key is not removed, which is why a fill first drops the
// computed values.
Currency Cit8PutPositive(TKrCit8Return& AReturn, const QString& AKey, Currency AAmount, bool AWhole = false)
{
    // The typed amount is returned before the sign test, so it counts even when the computed
    // amount is zero or negative.
    if (AReturn.IsManual(AKey))
        return KrCit8AmountOf(AReturn.Values, AKey);
    if (AAmount <= Currency())
        return {};
    return Cit8PutAmount(AReturn, AKey, AAmount, AWhole);
}

void Cit8PutInteger(TKrCit8Return& AReturn, const QString& AKey, qint32 AValue)
{
    if (!AReturn.IsManual(AKey))
        KrCit8SetInteger(AReturn.Values, AKey, AValue);
}

// Text that is not a whole number reads as 0, so callers can compare with a choice such as 1 or 2
// without testing for the key first.
qint32 Cit8IntegerOf(const TKrCit8Return& AReturn, const QString& AKey)
{
    bool ok = false;
    const qint32 v = KrCit8ValueOf(AReturn.Values, AKey).trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool Cit8Matches(const QString& AValue, const QString& APattern)
{
    // The anchors make the pattern cover the whole text, including a trailing line break. Matching
    // is case-sensitive, so "de" fails [A-Z]{2}.
    const QRegularExpression re(QRegularExpression::anchoredPattern(APattern));
    return re.match(AValue).hasMatch();
}

// The fill of one return: the template, the input and a working copy of the return.
class TCit8Fill {
public:
    // The form and the input are held by reference and must outlive this object. The return is
    // copied, so an exception during the fill leaves the caller's return as it was.
    TCit8Fill(const TKrCit8Form& AForm, const TKrCit8Input& AInput, const TKrCit8Return& AReturn)
        : F(AForm), I(AInput), Z(AReturn)
    {
    }

    // A position the program does not compute enters the sums only when typed by hand.
    Currency ManualAmount(const QString& AKey) const
    {
        if (!Z.IsManual(AKey))
            return {};
        QString part, name;
        TKrCit8Position position;
        // A typed key that the chosen form does not have, for example one kept from another form
        // version, adds nothing to the sums.
        if (!KrCit8SplitKey(AKey, part, name) || !F.FindPosition(part, name, position))
            return {};
        return KrCit8AmountOf(Z.Values, AKey);
    }
    // The keys are full value keys; a name without a part prefix means a position of the main
    // form.
    Currency ManualSum(std::initializer_list<const char*> AKeys) const
    {
        Currency sum;
        for (const char* k : AKeys)
            sum += ManualAmount(QString::fromLatin1(k));
        return sum;
    }
    Currency Put(const char* AKey, Currency AAmount, bool AWhole = false)
    {
        return Cit8PutAmount(Z, QString::fromLatin1(AKey), AAmount, AWhole);
    }
    Currency PutPositive(const char* AKey, Currency AAmount, bool AWhole = false)
    {
        return Cit8PutPositive(Z, QString::fromLatin1(AKey), AAmount, AWhole);
    }
    void Warn(const QString& AText) { AddKrCit8Warning(Issues, AText); }

    const TKrCit8Form& F;
    const TKrCit8Input& I;
    TKrCit8Return Z;
    TKrCit8Issues Issues;
};

} // namespace

// Reads the fill's input in one go. AApprovedOnly goes to both calculator calls, so the year's
// sums and the monthly advances rest on the same choice of entries. Throws when a service is null
// or the year is not found.
TKrCit8Input BuildKrCit8Input(TKrCitCalculator* ACalculator, TKrRepository* ABooks, const TCompany& ACompany, qint32 AYearId,
                              bool AApprovedOnly)
{
    if (!ACalculator || !ABooks)
        throw EArgumentNilException(QStringLiteral("Zeznanie CIT-8 wymaga wyliczenia CIT i repozytorium ksiąg."));
    TKrCit8Input input;
    input.Company = ACompany;
    input.Subject = KrReadSubjectData(*ABooks, ACompany);
    if (!ABooks->FindYear(AYearId, input.Year))
        throw EKrCit8Error(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    input.Data = ACalculator->YearInput(AYearId, AApprovedOnly);
    input.Advances = ACalculator->CalculateYear(AYearId, AApprovedOnly);
    return input;
}

TKrCit8Return NewKrCit8Return(const TKrCit8Input& AInput)
{
    TKrCit8Form form;
    // The first day of the tax year decides the form: a year from 1 July to 30 June takes the form
    // that covers 1 July, even if another one applies when the year ends.
    if (!KrCit8FormForDate(AInput.Year.DateFrom, form))
        throw EKrCit8Error(KrCit8NoFormText(AInput.Year.DateFrom));
    return InitKrCit8Return(AInput.Year.CompanyId, AInput.Year.Id, form.Name, AInput.Year.DateFrom, AInput.Year.DateTo);
}

// Carries header data, such as the address and the tax office, over from an earlier return. Values
// already present in the new return win, and since header keys survive a fill, the copied ones
// stay.
void CopyKrCit8Taxpayer(const TKrCit8Values& AEarlier, TKrCit8Return& AReturn)
{
    for (const TKrCit8Value& v : AEarlier) {
        // NIP and full name are left out because the fill takes them from the company record.
        if (!KrCit8IsHeaderKey(v.Key) || v.Key.compare(QStringLiteral("Podmiot.NIP"), Qt::CaseInsensitive) == 0 ||
            v.Key.compare(QStringLiteral("Podmiot.PelnaNazwa"), Qt::CaseInsensitive) == 0)
            continue;
        if (!KrCit8HasValue(AReturn.Values, v.Key))
            KrCit8SetValue(AReturn.Values, v.Key, v.Value);
    }
}

// Writes one source's losses into CIT-8/O, four positions per loss: year, amount, deducted
// earlier, deducted now. Returns the sum of the last ones as stored, so a typed deduction counts
// in it.
Currency PutKrCit8Losses(TKrCit8Return& AReturn, const TKrCitLossUses& AUses, int AFirst, const QString& ALabel)
{
    // Five losses take twenty positions: from 99 they end at P_118, just before the total in
    // P_119, and from 120 at P_139, before P_140. A sixth would overwrite the total and what
    // follows.
    if (AUses.size() > 5)
        throw EKrCit8Error(Format(QStringLiteral("Załącznik CIT-8/O mieści 5 strat z lat ubiegłych (%s), odliczanych jest %d."),
                                  ALabel, static_cast<int>(AUses.size())));
    Currency total;
    for (qsizetype i = 0; i < AUses.size(); ++i) {
        // With AFirst 99 the second loss (i = 1) starts at 103 and uses P_103 to P_106.
        const int n = AFirst + 4 * static_cast<int>(i);
        const auto key = [](int ANumber) { return Cit8OKey(QStringLiteral("P_%1").arg(ANumber)); };
        Cit8PutInteger(AReturn, key(n), AUses[i].Loss.LossYear);
        Cit8PutAmount(AReturn, key(n + 1), AUses[i].Loss.Amount);
        Cit8PutPositive(AReturn, key(n + 2), AUses[i].Loss.Deducted);
        total += Cit8PutAmount(AReturn, key(n + 3), AUses[i].Amount);
    }
    return total;
}

// Recomputes the whole return from the input and returns the warnings. It can be run again on the
// same return: computed values are rebuilt and typed ones stay.
TKrCit8Issues FillKrCit8Return(const TKrCit8Form& AForm, const TKrCit8Input& AInput, TKrCit8Return& AReturn)
{
    TCit8Fill f(AForm, AInput, AReturn);
    TKrCit8Return& z = f.Z;
    const Currency zero;

    // 1. Only the taxpayer data and what was typed by hand survive a fill.
    TKrCit8Values kept;
    // Dropping the computed values matters because positions that come out as zero are often not
    // written at all; without this an amount from the previous fill would remain in the return and
    // enter the sums.
    for (const TKrCit8Value& v : AReturn.Values)
        if (KrCit8IsHeaderKey(v.Key) || AReturn.IsManual(v.Key))
            kept.append(v);
    z.Values = kept;

    // 2. Taxpayer.
    if (!z.IsManual(QStringLiteral("Podmiot.NIP")))
        KrCit8SetValue(z.Values, QStringLiteral("Podmiot.NIP"), DigitsOnly(AInput.Company.Nip));
    if (!z.IsManual(QStringLiteral("Podmiot.PelnaNazwa")))
        KrCit8SetValue(z.Values, QStringLiteral("Podmiot.PelnaNazwa"), AInput.Company.Name.trimmed().left(240));
    KrFillSubjectValues(
        AInput.Subject, [&z](const QString& AKey) { return KrCit8ValueOf(z.Values, AKey); },
        [&z](const QString& AKey, const QString& AValue) { KrCit8SetValue(z.Values, AKey, AValue); });
    // Runs after the subject data, so a country supplied there or already stored is kept.
    if (!KrCit8HasValue(z.Values, QStringLiteral("Podmiot.KodKraju")))
        KrCit8SetValue(z.Values, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("PL"));

    // 3. The year's sums as the advances reckon them.
    TKrCitInput d = AInput.Data;
    // Only the copy falls back to the standard rate, so the advance calculation has a rate to work
    // with. AInput.Data keeps the increased setting, which step 11 needs to give its warning.
    if (d.Settings.IsIncreasedRate() && !d.Rates.HasIncreased())
        d.Settings.Rate = KrCitRateStandard;
    const TKrCitAdvance a = CalculateKrCitAdvance(d);
    // The names end in O for other sources and C for capital gains; each sum is the book amount
    // plus its tax adjustment.
    const Currency rO = a.RevenueOperating + a.AdjRevenueOperating;
    const Currency cO = a.CostsOperating + a.AdjCostsOperating;
    const Currency rC = a.RevenueCapital + a.AdjRevenueCapital;
    const Currency cC = a.CostsCapital + a.AdjCostsCapital;
    const std::pair<Currency, const char*> sums[] = {{rO, "przychody z innych źródeł"},
                                                     {cO, "koszty z innych źródeł"},
                                                     {rC, "przychody z zysków kapitałowych"},
                                                     {cC, "koszty zysków kapitałowych"}};
    // Storing the amount would silently turn a negative sum into 0, so the user is told here,
    // before the positions are written.
    for (const auto& [amount, label] : sums)
        if (amount < zero)
            f.Warn(Format(QStringLiteral("Ujemne %s z ksiąg i korekt (%s) - w zeznaniu 0; sprawdź konta i korekty."),
                          QString::fromUtf8(label), Cit8Money(amount)));

    // 4. Deductions from income.
    Currency dC, dO;
    QString titles;
    for (const TKrCitAdjustment& adj : AInput.Data.Adjustments) {
        if (adj.Kind != kcaDeduction)
            continue;
        (adj.IncomeSource == kisCapitalGains ? dC : dO) += adj.Amount;
        // A description already contained in the joined text is not added again: two adjustments
        // called "Darowizna" give one title, while both amounts count.
        if (!titles.contains(adj.Description))
            titles += (titles.isEmpty() ? QString() : QStringLiteral("; ")) + adj.Description;
    }

    // 5. Revenue and costs.
    const Currency P52 = f.Put("P_52", rC);
    // From here to P_113 the even positions belong to capital gains and the odd ones to other
    // sources, so the formulas come in pairs that should be changed together.
    const Currency P53 = f.Put("P_53", rO);
    const Currency P60 = f.Put("P_60", f.ManualSum({"P_54", "P_56", "P_58"}) + P52);
    const Currency P61 = f.Put("P_61", f.ManualSum({"P_55", "P_57", "P_59"}) + P53);
    const Currency P62 = f.Put("P_62", cC);
    const Currency P63 = f.Put("P_63", cO);
    const Currency P76 = f.Put("P_76", P62 + f.ManualSum({"P_64", "P_66", "P_68", "P_70", "P_72", "P_74"}));
    const Currency P77 = f.Put("P_77", P63 + f.ManualSum({"P_65", "P_67", "P_69", "P_71", "P_73", "P_75"}));

    // 6. Income or loss of each source.
    Currency lossC = std::max(P76 - P60, zero);
    // One position of the pair is written, loss or income. Revenue 100 and costs 130 give P_80 =
    // 30 and no P_78; equal amounts give P_78 = 0. A typed P_80 replaces the computed loss in the
    // formulas below.
    if (lossC > zero)
        lossC = f.Put("P_80", lossC);
    else
        f.Put("P_78", P60 - P76);
    Currency lossO = std::max(P77 - P61, zero);
    if (lossO > zero)
        lossO = f.Put("P_81", lossO);
    else
        f.Put("P_79", P61 - P77);
    const Currency incC = std::max(P60 - P76, zero);
    const Currency incO = std::max(P61 - P77, zero);
    const Currency m82 = f.ManualAmount(QStringLiteral("P_82"));
    const Currency m83 = f.ManualAmount(QStringLiteral("P_83"));
    // A typed P_82 adds to income but first covers a loss. With a loss of 30, P_82 = 50 gives P_84
    // = 20 and P_86 = 0, while P_82 = 10 gives P_84 = 0 and P_86 = 20.
    const Currency P84 = f.Put("P_84", lossC == zero ? incC + m82 : std::max(m82 - lossC, zero));
    const Currency P85 = f.Put("P_85", lossO == zero ? incO + m83 : std::max(m83 - lossO, zero));
    const Currency P86 = f.Put("P_86", lossC > zero && lossC > m82 ? lossC - m82 : zero);
    const Currency P87 = f.Put("P_87", lossO > zero && lossO > m83 ? lossO - m83 : zero);
    const Currency m88 = f.ManualAmount(QStringLiteral("P_88"));
    const Currency m89 = f.ManualAmount(QStringLiteral("P_89"));
    // P_88 is set against the remaining loss in the same way: P_86 = 20 and P_88 = 50 leave P_90
    // unwritten and put 30 in P_92, which then raises the income in P_94.
    const Currency P90 = f.PutPositive("P_90", P86 - m88);
    const Currency P91 = f.PutPositive("P_91", P87 - m89);
    const Currency P92 = f.PutPositive("P_92", m88 - P86);
    const Currency P93 = f.PutPositive("P_93", m89 - P87);
    const Currency P94 = f.Put("P_94", P84 + P92);
    const Currency P95 = f.Put("P_95", P85 + P93);

    // 7. Exempt income, losses of earlier years (always deducted in the return) and deductions.
    const Currency P96 = f.PutPositive("P_96", f.ManualAmount(Cit8OKey(QStringLiteral("P_76"))));
    // This P_77 is the one in CIT-8/O, typed by hand; it is not the total costs in P_77 of the
    // main form.
    const Currency P97 = f.PutPositive("P_97", f.ManualAmount(Cit8OKey(QStringLiteral("P_77"))));
    const Currency m104 = f.ManualAmount(QStringLiteral("P_104"));
    const Currency m105 = f.ManualAmount(QStringLiteral("P_105"));
    // What is left of the source's income after exempt income and P_104. It is the limit handed to
    // the loss allocation, and losses come before the other deductions.
    const Currency bC = std::max(P94 - P96 - m104, zero);
    const Currency bO = std::max(P95 - P97 - m105, zero);
    const TKrCitLossUses usesC = AllocateKrCitLosses(AInput.Data.Losses, kisCapitalGains, AInput.Data.TaxYear, bC);
    const TKrCitLossUses usesO = AllocateKrCitLosses(AInput.Data.Losses, kisOperating, AInput.Data.TaxYear, bO);
    // Deductions use only the income that the losses leave. With 100 of income, 70 of losses and
    // 50 of deductions, 30 is deducted and the warning below appears for the rest.
    const Currency dCu = std::min(dC, std::max(bC - KrCitLossUsesTotal(usesC), zero));
    const Currency dOu = std::min(dO, std::max(bO - KrCitLossUsesTotal(usesO), zero));
    if (dCu + dOu < dC + dO)
        f.Warn(QStringLiteral("Odliczenia od dochodu przekraczają dochód po odliczeniu strat - odliczono do wysokości dochodu."));
    // Deductions from the tax itself, not from income. They are taken from typed schedule
    // positions and applied in P_147.
    Currency taxDed;
    for (const char* name : {"P_175", "P_176", "P_178", "P_181", "P_184", "P_185", "P_186"})
        taxDed += f.ManualAmount(Cit8OKey(QString::fromLatin1(name)));

    // 8. The CIT-8/O schedule.
    const QString oPrefix = Cit8O + u'.';
    // A typed schedule position that holds a value opens the schedule even when nothing was
    // computed for it, so that its totals are written too.
    const bool oTyped = std::any_of(z.Manual.cbegin(), z.Manual.cend(), [&](const QString& k) {
        return k.startsWith(oPrefix, Qt::CaseInsensitive) && k.size() > oPrefix.size() && KrCit8HasValue(z.Values, k);
    });
    // These stay zero when the schedule is not needed, and step 9 then leaves P_106 to P_111
    // unwritten unless they were typed.
    Currency o156, o157, o158, o159, o164, o165;
    if (!usesC.isEmpty() || !usesO.isEmpty() || dCu > zero || dOu > zero || taxDed > zero || oTyped) {
        const auto o = [](const char* AName) { return Cit8OKey(QString::fromLatin1(AName)); };
        Currency lC = PutKrCit8Losses(z, usesC, 99, QStringLiteral("zyski kapitałowe"));
        if (lC > zero)
            lC = Cit8PutAmount(z, o("P_119"), lC);
        Currency lO = PutKrCit8Losses(z, usesO, 120, QStringLiteral("inne źródła przychodów"));
        if (lO > zero)
            lO = Cit8PutAmount(z, o("P_140"), lO);
        const Currency o154 = Cit8PutPositive(z, o("P_154"), dCu);
        const Currency o155 = Cit8PutPositive(z, o("P_155"), dOu);
        // CheckKrCit8Return demands a title once P_154 or P_155 is filled, so a general one is
        // used when the adjustments have no descriptions.
        if ((o154 > zero || o155 > zero) && !z.IsManual(o("P_153")))
            KrCit8SetValue(z.Values, o("P_153"), (titles.isEmpty() ? QStringLiteral("Odliczenia od dochodu") : titles).left(240));
        o156 = Cit8PutAmount(z, o("P_156"), f.ManualAmount(o("P_149")) + f.ManualAmount(o("P_151")) + o154);
        o157 = Cit8PutAmount(z, o("P_157"), f.ManualAmount(o("P_150")) + f.ManualAmount(o("P_152")) + o155);
        // P_158 already contains P_156 as well as the losses, so the main form must not add both.
        o158 = Cit8PutAmount(z, o("P_158"), f.ManualAmount(o("P_98A")) + lC + o156);
        o159 = Cit8PutAmount(z, o("P_159"), f.ManualAmount(o("P_98B")) + lO + o157);
        o164 = Cit8PutAmount(z, o("P_164"), f.ManualAmount(o("P_160")) + f.ManualAmount(o("P_162")));
        o165 = Cit8PutAmount(z, o("P_165"), f.ManualAmount(o("P_161")) + f.ManualAmount(o("P_163")));
        Cit8PutAmount(z, o("P_187"), taxDed);
    }

    // 9. Deductions in the main form.
    f.PutPositive("P_106", o156);
    // P_106 and P_107 show amounts that are also part of P_108 and P_109. That is why they are
    // left out of the sums in P_112 and P_113.
    f.PutPositive("P_107", o157);
    const Currency P108 = f.PutPositive("P_108", o158);
    const Currency P109 = f.PutPositive("P_109", o159);
    const Currency P110 = f.PutPositive("P_110", o164);
    const Currency P111 = f.PutPositive("P_111", o165);
    const Currency P112 = f.Put("P_112", P96 + m104 + P108 + P110);
    const Currency P113 = f.Put("P_113", P97 + m105 + P109 + P111);

    // 10. Tax base.
    Currency base;
    // A source without income does not bring its deductions in, so they cannot lower the other
    // source's base. With P_94 = 0, P_95 = 100 and P_113 = 30, the base is 70.
    if (P94 + P95 > zero)
        base = P94 + P95 - (P94 > zero ? P112 : zero) - (P95 > zero ? P113 : zero);
    const Currency P114 = f.Put("P_114", base);
    Currency loss = P90 + P91;
    if (P90 > zero && P91 > zero)
        loss = P90 + P91 + P112 + P113 - P94 - P95;
    const Currency P115 = f.PutPositive("P_115", loss);
    // Capped at the base, so P_120 does not fall below zero: a base of 100 and typed amounts of
    // 150 give P_119 = 100 and P_120 = 0.
    const Currency P119 = f.Put("P_119", std::min(f.ManualSum({"P_116", "P_117", "P_118"}), P114));
    const Currency P120 = f.Put("P_120", P114 - P119);
    Currency m[131];
    // The index equals the position number, so m[124] is P_124; the lower elements are unused.
    for (int n = 121; n <= 130; ++n)
        m[n] = f.ManualAmount(QStringLiteral("P_%1").arg(n));
    Currency x;
    // Three cases: income left, neither income nor loss, and a loss. In the last one the increases
    // must first cover the loss: a loss of 100 with P_125 = 130 gives 30, while P_125 = 40 gives
    // -60, which is stored as 0.
    if (P120 > zero)
        x = P120 - m[121] - m[122] - m[128] - m[129] + m[124] + m[126];
    else if (P115 == zero)
        x = m[124] + m[126];
    else
        x = m[125] + m[127] - P115 - m[123] - m[130];
    const Currency P131 = f.Put("P_131", x);
    // The counterpart of the loss case above: a loss of 100 with P_125 = 40 leaves 60 here.
    const Currency P132 = f.PutPositive("P_132", P115 + m[123] + m[130] - m[125] - m[127]);
    Currency add = f.ManualSum({"P_133", "P_134", "P_136"});
    if (add > zero)
        add = f.Put("P_137", add);
    // Without income the additions first absorb the remaining loss: P_132 = 60 and additions of
    // 100 give a base of 40. The base is written in whole złoty.
    const Currency P138 = f.Put("P_138", P131 > zero ? P131 + add : std::max(add - P132, zero), true);

    // 11. Rates and tax.
    const TKrCitSettings& s = AInput.Data.Settings;
    const TKrCitRates r = AInput.Data.Rates.Normalized();
    // The rate behind P_139 and P_143. It becomes the increased one only if the year's rates
    // contain it; otherwise it stays standard, in line with the fallback in step 3.
    qint32 rMain = r.Standard;
    if (s.IsIncreasedRate() && r.Increased > 0) {
        rMain = r.Increased;
        f.Warn(Format(QStringLiteral("Stawka podwyższona %d%% (art. 19 ust. 1 pkt 6 ustawy o CIT): wzór %s nie ma pozycji tej "
                                     "stawki - podstawa w poz. 139 i podatek w poz. 143 wyliczone według stawki %d%% (opisy "
                                     "pozycji: 19%%). Zeznania z tą stawką nie wysyłaj na tym wzorze - wzór CIT-8 dla stawki "
                                     "22%% - po publikacji przez Ministerstwo Finansów."),
                      r.Increased, AForm.Name, r.Increased));
    } else if (s.IsIncreasedRate()) {
        f.Warn(KrCitIncreasedRateMissingText() + QStringLiteral(" Podatek wyliczono według stawki podstawowej."));
    }
    bool reduced = s.IsReducedRate();
    // A limit of zero switches this test off, and revenue exactly at the limit keeps the reduced
    // rate. Both sources count towards the limit.
    if (reduced && s.RevenueLimit > zero && P60 + P61 > s.RevenueLimit) {
        reduced = false;
        f.Warn(Format(QStringLiteral("Przychody roku (%s zł) przekraczają limit stawki %d%% (%s zł) - podatek według stawki %d%%."),
                      Cit8Money(P60 + P61), r.Reduced, Cit8WholeMoney(s.RevenueLimit), r.Standard));
    }
    Currency b19 = P138;
    Currency b9;
    if (reduced) {
        // The capital-gains base stays at the standard rate.
        b19 = std::min(RoundToZloty(std::max(P94 - P112, zero)), P138);
        // The rest of the base, so the two parts always add up to P_138. A base of 1000 with
        // 300.40 of capital gains after deductions splits into 300 and 700.
        b9 = P138 - b19;
    }
    // Under the reduced rate with no capital gains, the standard-rate row (P_139, P_142_1, P_143)
    // is left out; otherwise it is written even when its base is 0.
    const bool standardWritten = !(reduced && b19 <= zero);
    if (standardWritten) {
        b19 = f.Put("P_139", b19, true);
        Cit8PutInteger(z, QStringLiteral("P_142_1"), 1);
    }
    if (reduced) {
        b9 = f.Put("P_140", b9, true);
        Cit8PutInteger(z, QStringLiteral("P_142_2"), 1);
    }
    // The part of the loss that the additions did not absorb: P_132 = 60 and additions of 20 give
    // 40.
    if (P131 == zero)
        f.PutPositive("P_141", P132 - add);
    // A base of 1001 at 19% gives 190.19; the tax keeps its grosze here, and only P_148 is put in
    // whole złoty.
    const auto taxOf = [](Currency ABase, qint32 ARate) {
        return RoundAmount(Currency::MulDiv(ABase, ARate, 100, TRoundingMode::HalfAwayFromZero));
    };
    const Currency t19 = standardWritten ? f.Put("P_143", taxOf(b19, rMain)) : zero;
    const Currency t9 = reduced ? f.Put("P_144", taxOf(b9, r.Reduced)) : zero;
    const Currency P146 = f.Put("P_146", t19 + t9 + f.ManualSum({"P_144A", "P_144B"}));
    // Capped at the tax, so the deductions cannot make it negative.
    const Currency P147 = f.PutPositive("P_147", std::min(taxDed, P146));
    const Currency P148 = f.Put("P_148", P146 + f.ManualAmount(QStringLiteral("P_145")) - P147, true);

    // 12. Advances by month; a quarter's advance in the row of its last month.
    for (const TKrCitAdvance& adv : AInput.Advances) {
        const int month = adv.PeriodNumber;
        // Row 24 holds the totals, so an advance beyond month 23 has no row and is skipped.
        if (month < 1 || month > 23)
            continue;
        Cit8PutAmount(z, KrCit8AdvanceKey(month, 0), adv.ToPay, true);
        // Column 0 takes the advance due and column 3 the advance paid; one not marked as paid
        // counts as 0 paid, which raises the final amount to pay. Columns 1 and 2 are not computed
        // for single months.
        Cit8PutAmount(z, KrCit8AdvanceKey(month, 3), adv.State == kasPaid ? adv.ToPay : zero, true);
        if (!adv.IsSaved())
            f.Warn(Format(QStringLiteral("Zaliczka za %s nie jest zapisana - w zeznaniu kwota wyliczona (%s zł)."),
                          adv.PeriodCaption(), Cit8WholeMoney(adv.ToPay)));
        else if (adv.State != kasPaid && adv.ToPay > zero)
            f.Warn(Format(QStringLiteral("Zaliczka za %s nie jest oznaczona jako zapłacona - zaliczka zapłacona 0 zł."),
                          adv.PeriodCaption()));
    }
    Currency column[4];
    // The columns are summed from the stored cells, not from the advances, so typed cells are
    // included.
    for (int month = 1; month <= 23; ++month)
        for (int c = 0; c < 4; ++c)
            column[c] += KrCit8AmountOf(z.Values, KrCit8AdvanceKey(month, c));
    const Currency T0 = Cit8PutAmount(z, KrCit8AdvanceKey(24, 0), column[0], true);
    const Currency T1 = Cit8PutPositive(z, KrCit8AdvanceKey(24, 1), column[1], true);
    const Currency T2 = Cit8PutPositive(z, KrCit8AdvanceKey(24, 2), column[2], true);
    const Currency T3 = Cit8PutAmount(z, KrCit8AdvanceKey(24, 3), column[3], true);

    // 13. Settlement.
    if (!KrCit8HasValue(z.Values, QStringLiteral("P_26")))
        Cit8PutInteger(z, QStringLiteral("P_26"), 3);
    // The form asks every taxpayer whether assets were moved abroad (exit tax); the books know of no such move.
    if (!KrCit8HasValue(z.Values, QStringLiteral("P_33")))
        Cit8PutInteger(z, QStringLiteral("P_33"), 2);
    const Currency m150 = f.ManualAmount(QStringLiteral("P_150"));
    // P_247 and P_248 compare the tax with the advances due, unless P_26 is 1. Tax of 1000 and
    // advances of 1200 put 200 in P_248.
    if (Cit8IntegerOf(z, QStringLiteral("P_26")) != 1) {
        const Currency u = P148 + m150 - T0;
        if (u >= zero)
            f.Put("P_247", u, true);
        else
            f.Put("P_248", -u, true);
    }
    // Needs column 1 of the advance table, which holds typed amounts only; without them the
    // position stays unwritten.
    const Currency P249 = f.PutPositive("P_249", T1 - P148, true);
    const Currency P250 = f.PutPositive("P_250", T2 + T3, true);
    const Currency due = P148 + m150 + P249 + f.ManualSum({"P_251", "P_252", "P_253", "P_254", "P_255", "P_257", "P_258"});
    const Currency paid = P250 + f.ManualAmount(QStringLiteral("P_256"));
    // Either the amount to pay or the overpayment is computed. Due 1000 and paid 1200 give P_260 =
    // 200; equal amounts give P_259 = 0.
    if (due >= paid)
        f.Put("P_259", due - paid, true);
    else
        f.Put("P_260", paid - due, true);

    // 14. Flags and defaults.
    if (z.Purpose == c8pCorrection) {
        // A typed 2 is kept; the check then requires a reason in ORD-ZU P_13.
        if (!KrCit8HasValue(z.Values, QStringLiteral("P_8")))
            Cit8PutInteger(z, QStringLiteral("P_8"), 1);
    } else if (!z.IsManual(QStringLiteral("P_8"))) {
        KrCit8ClearValue(z.Values, QStringLiteral("P_8"));
    }
    if (s.AdvanceMode == kamQuarterly)
        Cit8PutInteger(z, QStringLiteral("P_28"), 1);
    else if (s.AdvanceMode == kamSimplified)
        Cit8PutInteger(z, QStringLiteral("P_29"), 1);
    // P_20 calls for an amount in P_21, so an explicit 0 is written when none was given.
    if (KrCit8HasValue(z.Values, QStringLiteral("P_20")) && !KrCit8HasValue(z.Values, QStringLiteral("P_21")))
        f.Put("P_21", zero);
    // These questions need an answer, so those still empty get 2; typed answers stay.
    for (const char* name : {"P_33", "P_316", "P_317", "P_318", "P_320", "P_321"})
        if (!KrCit8HasValue(z.Values, QString::fromLatin1(name)))
            Cit8PutInteger(z, QString::fromLatin1(name), 2);
    int fromYear = 0, fromMonth = 0, fromDay = 0;
    DecodeDate(AInput.Year.DateFrom, fromYear, fromMonth, fromDay);
    // 2 for a twelve-month year starting in January, otherwise 1, so both a July to June year and
    // a shortened year get 1.
    Cit8PutInteger(z, QStringLiteral("P_315"), fromMonth == 1 && AInput.Year.MonthCount() == 12 ? 2 : 1);
    // Starts at 1 because part 0 is the main form. Runs after the schedules are filled, since a
    // schedule's flag depends on whether it holds a value.
    for (qsizetype i = 1; i < AForm.Parts.size(); ++i) {
        const TKrCit8Part& part = AForm.Parts[i];
        if (part.Flag.isEmpty())
            continue;
        const QString prefix = part.Code + u'.';
        // The dot in the prefix keeps a part from matching another part whose code merely begins
        // with the same letters.
        const bool filled = std::any_of(z.Values.cbegin(), z.Values.cend(),
                                        [&](const TKrCit8Value& v) { return v.Key.startsWith(prefix, Qt::CaseInsensitive); });
        if (filled)
            Cit8PutInteger(z, part.Flag, 1);
        else if (!z.IsManual(part.Flag))
            KrCit8ClearValue(z.Values, part.Flag);
    }

    // 15. The values may have changed: the XML made from the old ones goes, a ready return is a draft again.
    z.Xml.clear();
    if (z.State == c8sReady)
        z.State = c8sDraft;
    // The caller's return changes only here, after the steps that can throw.
    AReturn = z;
    return f.Issues;
}

// Collects findings instead of stopping at the first one, so the user sees them together. Errors
// and warnings share one list, told apart by IsError.
TKrCit8Issues CheckKrCit8Return(const TKrCit8Form& AForm, const TKrCit8Return& AReturn)
{
    TKrCit8Issues issues;
    const auto value = [&](const char* AKey) { return KrCit8ValueOf(AReturn.Values, QString::fromLatin1(AKey)); };
    const auto error = [&](const QString& AText) { AddKrCit8Error(issues, AText); };
    // Without the form's parts no position can be looked up, so the other checks are skipped.
    if (!AForm.HasParts()) {
        error(Format(QStringLiteral("Program nie zna wzoru zeznania %s."), AReturn.FormName));
        return issues;
    }
    if (!AForm.Covers(AReturn.DateFrom)) {
        error(Format(QStringLiteral("Wzór %s dotyczy lat podatkowych rozpoczętych %s."), AForm.Name, AForm.PeriodCaption()));
        TKrCit8Form right;
        if (KrCit8FormForDate(AReturn.DateFrom, right))
            error(Format(QStringLiteral("Dla roku podatkowego od %s właściwy jest wzór %s."), KrCit8DateText(AReturn.DateFrom),
                         right.Name));
    }
    if (!IsValidNip(value("Podmiot.NIP")))
        error(Format(QStringLiteral("Niepoprawny NIP podatnika (%s) - popraw dane firmy."), value("Podmiot.NIP")));
    if (value("Podmiot.PelnaNazwa").trimmed().isEmpty())
        error(QStringLiteral("Brak pełnej nazwy podatnika - uzupełnij dane firmy."));
    // ASCII digits and the whole text: "1234\n" is no tax office code.
    if (!Cit8Matches(value("Naglowek.KodUrzedu"), QStringLiteral("[0-9]{4}")))
        error(QStringLiteral("Wybierz urząd skarbowy (dane podatnika)."));
    const QString country = value("Podmiot.KodKraju");
    // An empty country counts as Poland, and "pl" in small letters does too. A foreign address
    // needs just the country code and the town; the Polish fields are not asked for.
    if (!country.isEmpty() && country.compare(QStringLiteral("PL"), Qt::CaseInsensitive) != 0) {
        if (!Cit8Matches(country, QStringLiteral("[A-Z]{2}")))
            error(QStringLiteral("Adres siedziby: kod kraju - dwie wielkie litery (np. DE)."));
        if (value("Podmiot.Miejscowosc").trimmed().isEmpty())
            error(QStringLiteral("Adres siedziby: brak miejscowości (dane podatnika)."));
    } else {
        const std::pair<const char*, const char*> required[] = {{"Podmiot.Wojewodztwo", "województwo"},
                                                                {"Podmiot.Powiat", "powiat"},
                                                                {"Podmiot.Gmina", "gmina"},
                                                                {"Podmiot.NrDomu", "numer domu"},
                                                                {"Podmiot.Miejscowosc", "miejscowość"}};
        for (const auto& [key, label] : required)
            if (value(key).trimmed().isEmpty())
                error(Format(QStringLiteral("Adres siedziby: brak pola „%s” (dane podatnika)."), QString::fromUtf8(label)));
        if (!Cit8Matches(value("Podmiot.KodPocztowy"), QStringLiteral("[0-9]{2}-[0-9]{3}")))
            error(QStringLiteral("Adres siedziby: kod pocztowy w postaci 00-000 (dane podatnika)."));
    }
    for (const TKrCit8Value& v : AReturn.Values) {
        if (KrCit8IsHeaderKey(v.Key))
            continue;
        QString part, name;
        TKrCit8Position position;
        // Catches keys that belong to another form version or to a part this form lacks.
        if (!KrCit8SplitKey(v.Key, part, name) || !AForm.FindPosition(part, name, position)) {
            error(Format(QStringLiteral("Pozycja %s nie należy do wzoru %s."), v.Key, AForm.Name));
            continue;
        }
        // Main form positions are shown by bare name, schedule positions with their part code,
        // since names such as P_77 occur in both.
        const QString shown = AForm.IndexOfPart(part) == 0 ? position.Name : v.Key;
        switch (position.Kind) {
        case c8kAmount:
        case c8kWhole: {
            Currency amount;
            // The pattern fixes the stored notation, with a dot and at most four decimals, before
            // the text is converted; "12,50" is refused.
            if (!Cit8Matches(v.Value, QStringLiteral("[+-]?[0-9]+(\\.[0-9]{1,4})?")) || !Currency::TryFromString(v.Value, amount))
                error(Format(QStringLiteral("Pozycja %s: „%s” nie jest kwotą."), shown, v.Value));
            else if (amount < Currency())
                error(Format(QStringLiteral("Pozycja %s: kwota nie może być ujemna."), shown));
            else if (position.Kind == c8kWhole && amount.Raw() % Currency::Scale != 0)
                error(Format(QStringLiteral("Pozycja %s: kwota w pełnych złotych."), shown));
            break;
        }
        case c8kChoice:
        case c8kNumber:
            if (!Cit8Matches(v.Value, QStringLiteral("[0-9]+")))
                error(Format(QStringLiteral("Pozycja %s: „%s” nie jest liczbą."), shown, v.Value));
            break;
        case c8kDate:
            if (!Cit8Matches(v.Value, QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")))
                error(Format(QStringLiteral("Pozycja %s: data w postaci RRRR-MM-DD."), shown));
            break;
        case c8kText:
            break;
        }
    }
    if (KrCit8HasValue(AReturn.Values, QStringLiteral("P_35")) && KrCit8AmountOf(AReturn.Values, QStringLiteral("P_36")) <= Currency())
        error(QStringLiteral("Pozycja 36 (hipotetyczne odsetki) musi być większa od zera przy zaznaczonej poz. 35."));
    if (KrCit8HasValue(AReturn.Values, QStringLiteral("P_8")) && AReturn.Purpose != c8pCorrection)
        error(QStringLiteral("Rodzaj korekty (poz. 8) wypełnia się tylko w korekcie zeznania."));
    if (Cit8IntegerOf(AReturn, QStringLiteral("P_8")) == 2 &&
        KrCit8ValueOf(AReturn.Values, QStringLiteral("ORD-ZU.P_13")).trimmed().isEmpty())
        error(QStringLiteral("Korekta z art. 81b § 1a Ordynacji (poz. 8 = 2) wymaga uzasadnienia przyczyn korekty (ORD-ZU, poz. 13)."));
    // After a fill the default title normally satisfies this; it matters for deductions or an
    // empty title entered by hand.
    if ((KrCit8HasValue(AReturn.Values, Cit8OKey(QStringLiteral("P_154"))) ||
         KrCit8HasValue(AReturn.Values, Cit8OKey(QStringLiteral("P_155")))) &&
        KrCit8ValueOf(AReturn.Values, Cit8OKey(QStringLiteral("P_153"))).trimmed().isEmpty())
        error(QStringLiteral("CIT-8/O: inne odliczenia od dochodu (poz. 154/155) wymagają tytułu (poz. 153)."));
    if (AReturn.Purpose == c8pCorrection && AReturn.CorrectedId == 0)
        AddKrCit8Warning(issues, QStringLiteral("Korekta bez wskazania korygowanego zeznania."));
    // A typed total is not recomputed when the amounts beneath it change, hence the reminder.
    if (!AReturn.Manual.isEmpty())
        AddKrCit8Warning(issues, Format(QStringLiteral("Pozycje wpisane ręcznie: %d - sprawdź sumy zależne."),
                                        static_cast<int>(AReturn.Manual.size())));
    return issues;
}
