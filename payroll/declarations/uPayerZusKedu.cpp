/*
 * Builds the monthly ZUS settlement as one KEDU text: a ZUSDRA with the totals, a ZUSRCA with a
 * block for each insured person and, if there are absences or benefits to report, a ZUSRSA.
 * ZusMonthKedu first has MissingData gather the problems and throws them together, so the block
 * writers work on checked data. It then sums the owner and the reports into totals split by who
 * pays, and writes the documents in turn through one writer. A block counter passed by reference
 * numbers the person blocks within a document.
 */
#include "payroll/declarations/uPayerZusKedu.h"

#include "platform/rtl/Format.h"

#include <QDate>

namespace {

// Net over all tax forms, positive when more is due than was paid. A surcharge on one form is thus
// set off against an overpayment on another.
Currency AnnualBalance(const QList<TPayerOwnerAnnual>& AAnnual)
{
    Currency r;
    for (const TPayerOwnerAnnual& a : AAnnual)
        r += a.Due - a.Paid;
    return r;
}

QString Decimal(int AValue) { return QString::number(AValue); }

// Adds to the list instead of stopping at the first problem, so the user can correct everything in
// one go. An empty result is what lets ZusMonthKedu start writing.
QStringList MissingData(const TPayerKeduPayer& APayer, const TPayerZusMonth& AMonth, const TPayerOwnerZus& AOwner, Currency AAccidentRate)
{
    QStringList r = APayer.MissingData();
    // A month without reports is refused even when the owner is filled in: a declaration for an
    // owner paying only for himself is not made here.
    if (AMonth.IsEmpty())
        r << Format(QStringLiteral("W %d-%.2d nie ma zatwierdzonych rachunków ani list płac - DRA właściciela opłacającego składki "
                                   "wyłącznie za siebie składa się z programu księgowego."),
                    AMonth.Year, AMonth.Month);
    for (const TPayerZusReport& report : AMonth.Reports) {
        const QString name = report.Report.Person.FullName();
        if (!IsValidPesel(report.Report.Person.Pesel))
            r << Format(QStringLiteral("%s: brak poprawnego PESEL-u."), name);
        if (DigitsOnly(report.Report.InsuranceCode).size() != 6)
            r << Format(QStringLiteral("%s: brak kodu tytułu ubezpieczenia - przelicz dokumenty."), name);
    }
    // The last day of the month, leap years included: for February 2024 it is 29 February, so an
    // RSA entry running to 2 March is refused. Longer absences must be cut at the month's end
    // before they get here.
    const TDateTime monthEnd = EncodeDate(AMonth.Year, AMonth.Month, QDate(AMonth.Year, AMonth.Month, 1).daysInMonth());
    for (const TPayerRsaEntry& e : AMonth.Rsa) {
        const QString name = e.Person.FullName();
        if (!IsValidPesel(e.Person.Pesel))
            r << Format(QStringLiteral("%s (raport RSA): brak poprawnego PESEL-u."), name);
        if (e.DateTo > monthEnd)
            r << Format(QStringLiteral("%s (raport RSA, kod %s): okres do %s wykracza poza miesiąc raportu %d-%.2d - sprawdź "
                                       "nieobecności tej osoby."),
                        name, e.Code, FormatDateTime(DefaultFormatSettings().ShortDateFormat, e.DateTo), AMonth.Year, AMonth.Month);
    }
    // The owner is optional; when empty, none of these checks apply and ZusMonthKedu writes no
    // owner block.
    if (!AOwner.IsEmpty()) {
        if (!IsValidPesel(AOwner.Pesel))
            r << QStringLiteral("Właściciel: brak poprawnego PESEL-u.");
        const QString title = DigitsOnly(AOwner.InsuranceCode);
        if (title.size() == 6) {
            // In a holiday month the owner also gets a block under the holiday code, so a title
            // without such a counterpart has to be stopped here.
            if (AOwner.Holiday && HolidayInsuranceCode(title).isEmpty())
                r << Format(QStringLiteral("Właściciel: kod tytułu %s nie ma odpowiednika w wakacjach składkowych (05 14 / 05 74 / 05 94)."),
                            title);
        } else {
            r << QStringLiteral("Właściciel: brak kodu tytułu ubezpieczenia.");
        }
        // OwnerAnnualF has a row of field numbers for forms 1 to 3 only; an entry with another
        // form would be left out of the fields while still counting in the annual balance.
        for (const TPayerOwnerAnnual& a : AOwner.Annual)
            if (a.TaxForm < 1 || a.TaxForm > 3)
                r << QStringLiteral("Właściciel: rozliczenie roczne zdrowotnej - nieznana forma opodatkowania.");
    }
    // The lower bound is the smallest positive Currency value, so a rate of zero counts as
    // missing.
    if (AAccidentRate < Currency::FromRaw(1) || AAccidentRate > Currency::FromString(QStringLiteral("99.9999")))
        r << QStringLiteral("Brak stopy procentowej składki wypadkowej płatnika.");
    return r;
}

void PersonBlock(TPayerKeduWriter& W, const QString& ALastName, const QString& AFirstName, const QString& APesel)
{
    W.Open(QStringLiteral("A"));
    W.Value(QStringLiteral("p1"), TPayerKeduWriter::Text(ALastName, 31, true));
    W.Value(QStringLiteral("p2"), TPayerKeduWriter::Text(AFirstName, 22, true));
    // The kind of identifier is fixed, which works because MissingData refuses a person without a
    // valid PESEL.
    W.Value(QStringLiteral("p3"), QStringLiteral("P"));
    W.Value(QStringLiteral("p4"), DigitsOnly(APesel));
    W.Close(QStringLiteral("A"));
}

// Increments before use, so a counter set to 0 gives the first block number 1. The caller closes
// the block.
void OpenBlock(TPayerKeduWriter& W, int& ABlock) { W.Open(QStringLiteral("III"), QStringLiteral("id_bloku=\"%1\"").arg(++ABlock)); }

void HealthC(TPayerKeduWriter& W, Currency ABase, Currency ABudget, Currency AHealth)
{
    W.Open(QStringLiteral("C"));
    W.Amount(QStringLiteral("p1"), ABase);
    W.Amount(QStringLiteral("p2"), {});
    W.Amount(QStringLiteral("p3"), ABudget);
    W.Amount(QStringLiteral("p4"), AHealth);
    W.Close(QStringLiteral("C"));
}

// Each tax form has its own run of fields in block E, and only the owner's form is filled. A form
// outside 1 to 4 leaves the whole block out.
void OwnerHealthE(TPayerKeduWriter& W, const TPayerOwnerZus& O)
{
    if (O.TaxForm < 1 || O.TaxForm > 4)
        return;
    W.Open(QStringLiteral("E"));
    switch (O.TaxForm) {
    case 1:
    case 2: {
        // Forms 1 and 2 share one layout at different offsets: flag, income, base and contribution
        // go to p1 to p4 for form 1 and to p5 to p8 for form 2.
        const int f = O.TaxForm == 1 ? 1 : 5;
        W.Flag(QStringLiteral("p%1").arg(f), true);
        W.Amount(QStringLiteral("p%1").arg(f + 1), O.HealthIncome);
        W.Amount(QStringLiteral("p%1").arg(f + 2), O.HealthBase);
        W.Amount(QStringLiteral("p%1").arg(f + 3), O.Health);
        break;
    }
    case 4:
        W.Flag(QStringLiteral("p9"), true);
        W.Amount(QStringLiteral("p10"), O.HealthBase);
        W.Amount(QStringLiteral("p11"), O.Health);
        break;
    case 3:
        W.Flag(QStringLiteral("p12"), true);
        // The income goes to one of two places: p15 with the flag p14 when it is the previous
        // year's, otherwise p13 alone.
        if (O.HealthPreviousYear) {
            W.Flag(QStringLiteral("p14"), true);
            W.Amount(QStringLiteral("p15"), O.HealthIncome);
        } else {
            W.Amount(QStringLiteral("p13"), O.HealthIncome);
        }
        W.Amount(QStringLiteral("p16"), O.HealthBase);
        W.Amount(QStringLiteral("p17"), O.Health);
        break;
    }
    W.Close(QStringLiteral("E"));
}

void OwnerAnnualF(TPayerKeduWriter& W, const TPayerOwnerZus& O, int ASettlementYear)
{
    if (!O.HasAnnual())
        return;
    // Field numbers by tax form: flag, income, asset sale, tax due, base, due, paid, surcharge, overpayment (0: none).
    static const int Fields[3][9] = {{4, 5, 6, 7, 8, 9, 10, 11, 12}, {13, 14, 15, 0, 16, 17, 18, 19, 20}, {21, 22, 0, 0, 23, 24, 25, 26, 27}};
    const auto p = [](int ANumber) { return QStringLiteral("p%1").arg(ANumber); };
    W.Open(QStringLiteral("F"));
    W.Value(QStringLiteral("p1"), Decimal(ASettlementYear));
    for (int form = 1; form <= 3; ++form) {
        // Expects at most one entry a form: the first one found fills the fields, whereas
        // AnnualBalance adds up all of them.
        const auto it = std::find_if(O.Annual.cbegin(), O.Annual.cend(), [form](const TPayerOwnerAnnual& a) { return a.TaxForm == form; });
        if (it == O.Annual.cend())
            continue;
        const int* f = Fields[form - 1];
        W.Flag(p(f[0]), true);
        W.Amount(p(f[1]), it->Income);
        // A field number of 0 means the form has no such field, so it must be tested before use:
        // form 2 has no tax due, and form 3 has neither tax due nor asset sale.
        if (f[2] && it->AssetSaleIncluded)
            W.Flag(p(f[2]), true);
        if (f[3] && it->TaxDue > Currency())
            W.Amount(p(f[3]), it->TaxDue);
        W.Amount(p(f[4]), it->Base);
        W.Amount(p(f[5]), it->Due);
        W.Amount(p(f[6]), it->Paid);
        if (it->Surcharge() > Currency())
            W.Amount(p(f[7]), it->Surcharge());
        else if (it->Overpayment() > Currency())
            W.Amount(p(f[8]), it->Overpayment());
    }
    // The closing pair is the net of all forms, not a repeat of one of them. With 1000 due and 800
    // paid on form 1, and 300 due and 450 paid on form 2, the balance is 200 - 150 = 50, so p28
    // gets 50 and p29 is left out.
    if (O.AnnualSurcharge() > Currency())
        W.Amount(QStringLiteral("p28"), O.AnnualSurcharge());
    else if (O.AnnualOverpayment() > Currency())
        W.Amount(QStringLiteral("p29"), O.AnnualOverpayment());
    W.Close(QStringLiteral("F"));
}

// Writes one block in an ordinary month and two in a holiday month: the social contributions under
// the holiday code first, then the owner's usual title with zeros for them. Health and the annual
// settlement go into the usual block only, so they are not reported twice.
void OwnerBlocks(TPayerKeduWriter& W, const TPayerOwnerZus& O, int AYear, int& ABlock)
{
    const auto bases = [&] {
        if (O.LimitExceeded)
            W.Value(QStringLiteral("p2"), QStringLiteral("2"));
        W.Amount(QStringLiteral("p4"), O.PensionBase);
        // The sickness and accident bases are shown only if that contribution is charged;
        // otherwise the field holds zero although SocialBase is set.
        W.Amount(QStringLiteral("p5"), O.Sickness > Currency() ? O.SocialBase : Currency());
        W.Amount(QStringLiteral("p6"), O.Accident > Currency() ? O.SocialBase : Currency());
    };
    // The bases, then pension, disability, sickness and accident from field AFirst on, and their sum.
    const auto contributions = [&](int AFirst) {
        bases();
        const Currency amounts[] = {O.Pension, O.Disability, O.Sickness, O.Accident};
        for (int i = 0; i < 4; ++i)
            W.Amount(QStringLiteral("p%1").arg(AFirst + i), amounts[i]);
        W.Amount(QStringLiteral("p29"), O.SocialTotal());
    };
    if (O.Holiday) {
        OpenBlock(W, ABlock);
        PersonBlock(W, O.LastName, O.FirstName, O.Pesel);
        W.Open(QStringLiteral("B"));
        W.InsuranceTitle(QStringLiteral("p1"), HolidayInsuranceCode(O.InsuranceCode));
        // From p15 on lie the fields for contributions paid by the budget, the same ones
        // ReportBlock uses for PensionBudget and DisabilityBudget; an ordinary month starts at p7.
        contributions(15);
        W.Close(QStringLiteral("B"));
        W.Close(QStringLiteral("III"));
    }
    OpenBlock(W, ABlock);
    PersonBlock(W, O.LastName, O.FirstName, O.Pesel);
    W.Open(QStringLiteral("B"));
    W.InsuranceTitle(QStringLiteral("p1"), O.InsuranceCode);
    if (O.Holiday) {
        for (const char* f : {"p4", "p5", "p6", "p29"})
            W.Amount(QString::fromLatin1(f), {});
    } else {
        contributions(7);
    }
    W.Close(QStringLiteral("B"));
    HealthC(W, O.HealthBase, {}, O.HealthDue());
    OwnerHealthE(W, O);
    // The annual settlement concerns the year before the month's: a declaration for April 2024
    // settles 2023.
    OwnerAnnualF(W, O, AYear - 1);
    W.Close(QStringLiteral("III"));
}

void ReportBlock(TPayerKeduWriter& W, const TPayerZusReport& R, int& ABlock)
{
    const TContractZusReport& z = R.Report;
    OpenBlock(W, ABlock);
    PersonBlock(W, z.Person.LastName, z.Person.FirstName, z.Person.Pesel);
    W.Open(QStringLiteral("B"));
    W.InsuranceTitle(QStringLiteral("p1"), z.InsuranceCode);
    // For a title financed by the budget just the pension base and the budget's share are filled,
    // and p29 sums these two alone. Block C follows only for parental leave, with the contribution
    // in the budget field; the early return keeps the ordinary fields out.
    if (R.IsBudgetFinanced()) {
        W.Amount(QStringLiteral("p4"), z.PensionBase);
        W.Amount(QStringLiteral("p5"), {});
        W.Amount(QStringLiteral("p6"), {});
        W.Amount(QStringLiteral("p15"), R.PensionBudget);
        W.Amount(QStringLiteral("p16"), R.DisabilityBudget);
        W.Amount(QStringLiteral("p29"), R.PensionBudget + R.DisabilityBudget);
        W.Close(QStringLiteral("B"));
        if (R.IsParentalLeave())
            HealthC(W, z.HealthBase, R.HealthBudget, {});
        W.Close(QStringLiteral("III"));
        return;
    }
    // Here p3 is a group with its own p1 and p2, the working time as a fraction. A zero
    // denominator means there is none to report, and the group is left out.
    if (R.WorkTimeDenominator > 0) {
        W.Open(QStringLiteral("p3"));
        W.Value(QStringLiteral("p1"), Decimal(R.WorkTimeNumerator));
        W.Value(QStringLiteral("p2"), Decimal(R.WorkTimeDenominator));
        W.Close(QStringLiteral("p3"));
    }
    W.Amount(QStringLiteral("p4"), z.PensionBase);
    W.Amount(QStringLiteral("p5"), z.Sickness > Currency() ? z.SocialBase : Currency());
    W.Amount(QStringLiteral("p6"), z.Accident > Currency() ? z.SocialBase : Currency());
    W.Amount(QStringLiteral("p7"), z.PensionInsured);
    W.Amount(QStringLiteral("p8"), z.DisabilityInsured);
    W.Amount(QStringLiteral("p9"), z.Sickness);
    W.Amount(QStringLiteral("p10"), {});
    W.Amount(QStringLiteral("p11"), z.PensionPayer);
    W.Amount(QStringLiteral("p12"), z.DisabilityPayer);
    W.Amount(QStringLiteral("p13"), {});
    W.Amount(QStringLiteral("p14"), z.Accident);
    // PPK is shown for information next to the contributions: it is written only when positive and
    // does not enter the sum in p29.
    if (R.PpkEmployer > Currency())
        W.Amount(QStringLiteral("p28"), R.PpkEmployer);
    W.Amount(QStringLiteral("p29"), z.PensionInsured + z.PensionPayer + z.DisabilityInsured + z.DisabilityPayer + z.Sickness + z.Accident);
    W.Close(QStringLiteral("B"));
    HealthC(W, z.HealthBase, {}, z.Health);
    W.Close(QStringLiteral("III"));
}

} // namespace

// At most one of this and AnnualOverpayment is above zero, as both read the sign of the same
// balance; when due and paid are equal, both return zero.
Currency TPayerOwnerZus::AnnualSurcharge() const
{
    const Currency b = AnnualBalance(Annual);
    return b > Currency() ? b : Currency();
}

Currency TPayerOwnerZus::AnnualOverpayment() const
{
    const Currency b = AnnualBalance(Annual);
    return b < Currency() ? -b : Currency();
}

// Swaps the first four digits and keeps the last two: "05 10 12" becomes "051412". For a title
// without a holiday counterpart the result is empty, which MissingData relies on to refuse it.
QString HolidayInsuranceCode(const QString& ACode)
{
    const QString digits = DigitsOnly(ACode);
    const QString head = digits.left(4);
    QString holiday;
    if (head == QLatin1String("0510"))
        holiday = QStringLiteral("0514");
    else if (head == QLatin1String("0570"))
        holiday = QStringLiteral("0574");
    else if (head == QLatin1String("0590"))
        holiday = QStringLiteral("0594");
    else
        return {};
    return holiday + digits.mid(4, 2);
}

QString ZusMonthKedu(const TPayerKeduPayer& APayer, const TPayerZusMonth& AMonth, const TPayerOwnerZus& AOwner, Currency AAccidentRate,
                     TDateTime ADate, const TPayerKeduProgram& AProgram)
{
    // Checked before the writer is created, so a refused month leaves no partly built text behind.
    const QStringList missing = MissingData(APayer, AMonth, AOwner, AAccidentRate);
    if (!missing.isEmpty())
        throw EPayerKeduError(QStringLiteral("Plik KEDU - brakujące dane:\r\n") + missing.join(QStringLiteral("\r\n")));

    const bool holiday = AOwner.Holiday;
    // In a holiday month the budget pays the owner's social contributions.
    const Currency none;
    // The owner's contributions start either the insured totals or the budget totals, never both.
    // With a pension contribution of 800 in a holiday month, PI starts at 0 and PB at 800.
    Currency PI = holiday ? none : AOwner.Pension, DI = holiday ? none : AOwner.Disability;
    Currency SI = holiday ? none : AOwner.Sickness, AI = holiday ? none : AOwner.Accident;
    Currency PP, DP, AP;
    Currency PB = holiday ? AOwner.Pension : none, DB = holiday ? AOwner.Disability : none;
    Currency SB = holiday ? AOwner.Sickness : none, AB = holiday ? AOwner.Accident : none;
    // Health and the labor fund are taken over whether or not it is a holiday month, since only
    // the social contributions move to the budget.
    Currency H = AOwner.HealthDue(), HB, FP = AOwner.LaborFund, FG;
    for (const TPayerZusReport& r : AMonth.Reports) {
        PI += r.Report.PensionInsured;
        DI += r.Report.DisabilityInsured;
        SI += r.Report.Sickness;
        PP += r.Report.PensionPayer;
        DP += r.Report.DisabilityPayer;
        // A report's accident contribution goes to the payer's total, while the owner's own went
        // to the insured total AI above.
        AP += r.Report.Accident;
        PB += r.PensionBudget;
        DB += r.DisabilityBudget;
        HB += r.HealthBudget;
        H += r.Report.Health;
        FP += r.Report.LaborFund;
        FG += r.Report.Fgsp;
    }

    TPayerKeduWriter w;
    w.BeginKedu(AProgram);
    const auto amount = [&w](int AField, Currency AValue) { w.Amount(QStringLiteral("p%1").arg(AField), AValue); };

    w.BeginDocument(QStringLiteral("ZUSDRA"));
    w.Open(QStringLiteral("I"));
    w.Value(QStringLiteral("p1"), QStringLiteral("2"));
    w.Identifier(QStringLiteral("p2"), AMonth.Year, AMonth.Month);
    w.Close(QStringLiteral("I"));
    w.Payer(APayer);
    w.Open(QStringLiteral("III"));
    w.Value(QStringLiteral("p1"), Decimal(AMonth.InsuredCount() + (AOwner.IsEmpty() ? 0 : 1)));
    w.Amount(QStringLiteral("p3"), AAccidentRate);
    w.Close(QStringLiteral("III"));
    // Social contributions the payer has to transfer. The budget totals PB, DB, SB and AB are left
    // out here, although they do count in the overall sums of fields 1 to 3 and 19 to 21.
    const Currency p37 = PI + DI + PP + DP + SI + AI + AP;
    // The index is the field number, which is why slot 0 is unused; an entry added or removed in
    // the middle would shift all later fields. Field 27 repeats AP because the payer's sickness
    // share in field 25 is zero.
    const Currency iv[38] = {{},      PI + PP + PB, DI + DP + DB, PI + PP + PB + DI + DP + DB, PI, DI, PI + DI, PP, DP, PP + DP, PB, DB,
                             PB + DB, {},           {},           {},                          {}, {}, {},      SI + SB, AI + AP + AB,
                             SI + SB + AI + AP + AB, SI, AI, SI + AI, {}, AP, AP, SB, AB, SB + AB, {}, {}, {}, {}, {}, {}, p37};
    w.Open(QStringLiteral("IV"));
    for (int f = 1; f <= 37; ++f)
        amount(f, iv[f]);
    w.Close(QStringLiteral("IV"));
    w.Open(QStringLiteral("V"));
    amount(1, AMonth.SicknessBenefits);
    amount(3, AMonth.AccidentBenefits);
    amount(4, AMonth.ParentalTopUps);
    amount(5, AMonth.BenefitsTotal());
    w.Close(QStringLiteral("V"));
    w.Open(QStringLiteral("VI"));
    // Unlike the table above this one has no spare slot, hence f - 1 below: H lands in p2, HB in
    // p3, their sum in p5 and the part payable by the payer, H again, in p7.
    const Currency vi[7] = {{}, H, HB, {}, H + HB, {}, H};
    for (int f = 1; f <= 7; ++f)
        amount(f, vi[f - 1]);
    w.Close(QStringLiteral("VI"));
    w.Open(QStringLiteral("VII"));
    amount(1, FP);
    amount(2, FG);
    amount(3, FP + FG);
    w.Close(QStringLiteral("VII"));
    w.Open(QStringLiteral("VIII"));
    w.Value(QStringLiteral("p1"), Decimal(AMonth.FepCount));
    w.Value(QStringLiteral("p2"), Decimal(AMonth.FepPositions));
    amount(3, AMonth.Fep);
    w.Close(QStringLiteral("VIII"));
    // Benefits paid out reduce what is owed, and HB stays out because the budget covers it. With
    // p37 3000, H 900, FP 200, FG 10, Fep 0 and benefits 5000 the balance is -890, so p1 gets 890
    // and p2 zero.
    const Currency balance = p37 + H + FP + FG + AMonth.Fep - AMonth.BenefitsTotal();
    w.Open(QStringLiteral("IX"));
    amount(1, balance < Currency() ? -balance : Currency());
    amount(2, balance > Currency() ? balance : Currency());
    w.Close(QStringLiteral("IX"));
    w.Open(QStringLiteral("XIII"));
    w.Date(QStringLiteral("p1"), ADate);
    w.Close(QStringLiteral("XIII"));
    w.Close(QStringLiteral("ZUSDRA"));

    w.BeginDocument(QStringLiteral("ZUSRCA"));
    w.Open(QStringLiteral("I"));
    w.Identifier(QStringLiteral("p1"), AMonth.Year, AMonth.Month);
    w.Close(QStringLiteral("I"));
    w.Payer(APayer);
    // One counter runs through the owner's blocks and the reports, so the numbers stay
    // consecutive: after a holiday owner with blocks 1 and 2 the first report is 3.
    int block = 0;
    if (!AOwner.IsEmpty())
        OwnerBlocks(w, AOwner, AMonth.Year, block);
    for (const TPayerZusReport& r : AMonth.Reports)
        ReportBlock(w, r, block);
    w.Open(QStringLiteral("IV"));
    w.Date(QStringLiteral("p1"), ADate);
    w.Close(QStringLiteral("IV"));
    w.Close(QStringLiteral("ZUSRCA"));

    // Without entries the whole document is left out rather than written empty.
    if (!AMonth.Rsa.isEmpty()) {
        w.BeginDocument(QStringLiteral("ZUSRSA"));
        w.Open(QStringLiteral("I"));
        w.Identifier(QStringLiteral("p1"), AMonth.Year, AMonth.Month);
        w.Close(QStringLiteral("I"));
        w.Payer(APayer);
        // Numbering starts again at 1, as it runs within a document.
        block = 0;
        for (const TPayerRsaEntry& e : AMonth.Rsa) {
            OpenBlock(w, block);
            PersonBlock(w, e.Person.LastName, e.Person.FirstName, e.Person.Pesel);
            w.Open(QStringLiteral("B"));
            w.InsuranceTitle(QStringLiteral("p1"), e.InsuranceCode);
            w.Value(QStringLiteral("p2"), e.Code);
            w.Date(QStringLiteral("p3"), e.DateFrom);
            w.Date(QStringLiteral("p4"), e.DateTo);
            // A break carries only its code and dates; days and amount belong to the other
            // entries.
            if (!e.IsBreak()) {
                w.Value(QStringLiteral("p5"), Decimal(e.Days));
                amount(6, e.Amount);
            }
            w.Close(QStringLiteral("B"));
            w.Close(QStringLiteral("III"));
        }
        w.Open(QStringLiteral("XI"));
        w.Date(QStringLiteral("p1"), ADate);
        w.Close(QStringLiteral("XI"));
        w.Close(QStringLiteral("ZUSRSA"));
    }
    return w.EndKedu();
}
