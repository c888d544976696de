/*
 * Turns a year's approved and paid bills into the PIT-4R, PIT-8AR and PIT-11 documents as XML
 * text. ContractYearTax sums the tax by month of payment for the two yearly forms, which share the
 * frame of PayerYearFormXml, while ContractPit11 sorts one person's bills into the rows that
 * Pit11Xml writes. Employment figures are not computed here: they arrive in the same structures,
 * and the writers add them. Missing data are collected and raised before the first element is
 * written. SchemaErrors is a separate step on the finished text.
 */
#include "payroll/declarations/uCivilContractDeclarations.h"

#include "payroll/model/uCivilContractCalc.h"
#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace {

Currency Sum(const std::array<Currency, 12>& A)
{
    Currency r;
    for (const Currency v : A)
        r += v;
    return r;
}

bool IsTaxOfficeCode(const QString& ACode)
{
    // The length is exact, so a code with a space around it fails, and comparing with 0 to 9 keeps
    // out digits of other scripts.
    if (ACode.size() != 4)
        return false;
    for (const QChar c : ACode)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString P(int AN)
{
    return QStringLiteral("P_%1").arg(AN);
}

// The header of the three forms, on the frame they share.
struct TFormHeader {
    // The three document methods fill these fields by position, so a new or moved field has to be
    // matched in each of their initialisers.
    const char* Code;
    const char* SystemCode;
    const char* TaxCode;
    const char* Obligation;
    const char* SchemaVersion;
    const char* Variant;
    const char* PurposePosition;
    const char* Namespace;
    const char* Types;
};

void WriteHeader(TContractXml& W, const TFormHeader& H, bool ACorrection, int AYear, const QString& AOffice)
{
    // Deklaracja stays open on return, for the payer block and the positions belong inside it; the
    // caller closes it as its last step.
    W.Open(QStringLiteral("Deklaracja"),
           QStringLiteral(" xmlns=\"%1\" xmlns:etd=\"%2\"").arg(QString::fromLatin1(H.Namespace), QString::fromLatin1(H.Types)));
    W.Open(QStringLiteral("Naglowek"));
    W.Element(QStringLiteral("KodFormularza"), QString::fromLatin1(H.Code),
              QStringLiteral(" kodSystemowy=\"%1\" kodPodatku=\"%2\" rodzajZobowiazania=\"%3\" wersjaSchemy=\"%4\"")
                  .arg(QString::fromLatin1(H.SystemCode), QString::fromLatin1(H.TaxCode), QString::fromLatin1(H.Obligation),
                       QString::fromLatin1(H.SchemaVersion)));
    W.Element(QStringLiteral("WariantFormularza"), QString::fromLatin1(H.Variant));
    W.Element(QStringLiteral("CelZlozenia"), ACorrection ? QStringLiteral("2") : QStringLiteral("1"),
              QStringLiteral(" poz=\"%1\"").arg(QString::fromLatin1(H.PurposePosition)));
    W.Element(QStringLiteral("Rok"), QString::number(AYear));
    W.Element(QStringLiteral("KodUrzedu"), AOffice);
    W.Close();
}

// PIT-4R and PIT-8AR: the payer's and the office's problems, and the form's first year.
void CheckPayerForm(const TContractPayer& APayer, int AYear, const char* AForm, int AFirstYear)
{
    QStringList problems = APayer.MissingData();
    if (!IsTaxOfficeCode(APayer.TaxOfficeCode))
        problems << QStringLiteral("Płatnik: brak kodu urzędu skarbowego płatnika.");
    const QString form = QString::fromLatin1(AForm);
    if (AYear < AFirstYear)
        problems << Format(QStringLiteral("%s za %d - wzór %s obsługuje lata od %d."), form, AYear,
                           form == QStringLiteral("PIT-4R") ? QStringLiteral("PIT-4R (13)") : QStringLiteral("PIT-8AR (14)"), AFirstYear);
    RaiseMissingData(problems, form + QStringLiteral(" - brakujące dane"));
    EnsurePayerFormVersion(form, AYear);
}

// PIT-4R and PIT-8AR: the checks, the header, the payer and the positions APositions writes after the
// correction's flag.
QString PayerYearFormXml(const TContractPayer& APayer, int AYear, int AFirstYear, const TFormHeader& AHeader, bool ACorrection,
                         const std::function<void(TContractXml&)>& APositions)
{
    // The checks come before the writer exists, so a refusal leaves no half-made document. The
    // first Close after APositions ends PozycjeSzczegolowe, and the last one ends the Deklaracja
    // that WriteHeader left open. APositions must close whatever it opens, or these two calls
    // would end the wrong elements.
    CheckPayerForm(APayer, AYear, AHeader.Code, AFirstYear);
    TContractXml w;
    WriteHeader(w, AHeader, ACorrection, AYear, APayer.TaxOfficeCode);
    WritePayerBlock(w, APayer, QStringLiteral("Płatnik"));
    w.Open(QStringLiteral("PozycjeSzczegolowe"));
    // P_7 stands before the positions of the callback, which start at 10 or later, and is left out
    // of a first filing.
    if (ACorrection)
        w.Element(QStringLiteral("P_7"), QStringLiteral("1"));
    APositions(w);
    w.Close();
    w.Element(QStringLiteral("Pouczenia"), QStringLiteral("1"));
    w.Close();
    return w.Text();
}

} // namespace

// ---- the year's tax ---------------------------------------------------------------------------------

Currency TContractYearTax::AdvanceTotal() const
{
    return Sum(Advances);
}

Currency TContractYearTax::LumpSumTotal() const
{
    return Sum(LumpSum);
}

Currency TContractYearTax::EmploymentAdvanceTotal() const
{
    return Sum(EmploymentAdvances);
}

bool TContractYearTax::HasEmployment() const
{
    for (int m = 0; m < 12; ++m)
        if (EmploymentTaxpayers[m] >= 1 || EmploymentAdvances[m] > Currency())
            return true;
    return false;
}

Currency TContractYearTax::MonthAdvance(int AMonth) const
{
    // AMonth runs from 1 to 12 while the arrays start at 0, so January reads index 0. The caller
    // must keep to that range.
    return Advances[AMonth - 1] + EmploymentAdvances[AMonth - 1];
}

TContractYearTax ContractYearTax(const TContractBills& ABills, int AYear)
{
    TContractYearTax r;
    r.Year = AYear;
    for (const TContractBill& b : ABills) {
        // Tax belongs to the month the money was paid, whatever month the bill is for: a December
        // bill paid on 5 January goes to January of the next year. A zero date means not paid and
        // is ruled out before the year is taken from it.
        if (b.Status != TContractBillStatus::cbsApproved || b.PaymentDate == 0 || YearOfDay(b.PaymentDate) != AYear)
            continue;
        const int m = MonthOfDay(b.PaymentDate) - 1;
        if (b.TaxMode == TContractTaxMode::ctmAdvance)
            r.Advances[m] += b.Tax;
        else if (b.TaxMode == TContractTaxMode::ctmLumpSum)
            r.LumpSum[m] += b.Tax;
    }
    return r;
}

void WriteMonthPositions(TContractXml& W, int AFirst, const std::array<Currency, 12>& AAmounts, bool AWholeZloty)
{
    // The twelve positions follow one another, so AFirst 46 fills P_46 to P_57. A month without an
    // amount gets its element too.
    for (int m = 0; m < 12; ++m)
        W.Element(P(AFirst + m), AWholeZloty ? XmlWholeAmountText(AAmounts[m]) : XmlAmountText(AAmounts[m]));
}

// ---- PIT-11 rows ------------------------------------------------------------------------------------

void TPit11Row::Add(Currency ARevenue, Currency ACosts, Currency AAdvance)
{
    Revenue += ARevenue;
    Costs += ACosts;
    Advance += AAdvance;
    // Income comes from the running totals and not from this call's amounts, so costs above
    // revenue in one bill lower the income of the others: 100 with costs 150, then 200 with costs
    // 50, gives 300 - 200 = 100 and not 150. It stops at zero.
    Income = std::max(Currency(), Revenue - Costs);
}

void TPit11Row::AddCopyright(Currency ARevenue, Currency ACosts)
{
    CopyrightRevenue += ARevenue;
    CopyrightCosts += ACosts;
}

void TPit11Row::AddRow(const TPit11Row& ARow)
{
    // Going through Add recomputes Income for the joined row; adding two incomes would lose the
    // costs that one row could not use.
    Add(ARow.Revenue, ARow.Costs, ARow.Advance);
    AddCopyright(ARow.CopyrightRevenue, ARow.CopyrightCosts);
}

bool TPit11Row::IsEmpty() const
{
    return Revenue == Currency() && Costs == Currency() && Advance == Currency();
}

bool TContractPit11::HasEmployment() const
{
    // Exempt amounts count as well: a person whose pay was fully exempt has no filled row but
    // still gets a PIT-11.
    for (const TPit11Row* r : {&Employment, &EmploymentYouth, &EmploymentSenior, &Maternity, &MaternityYouth, &MaternitySenior, &OtherSources})
        if (!r->IsEmpty())
            return true;
    for (const Currency v : {ExemptYouthEmployment, ExemptOtherEmployment, ExemptYouthMaternity, ExemptOtherMaternity})
        if (v != Currency())
            return true;
    return false;
}

bool TContractPit11::IsEmpty() const
{
    return SpecificWork.IsEmpty() && Mandate.IsEmpty() && MandateYouth.IsEmpty() && MandateSenior.IsEmpty() && ExemptYouth == Currency()
           && ExemptOther == Currency() && !HasEmployment();
}

Currency TContractPit11::TotalAdvance() const
{
    Currency r;
    // A new kind of row has to join this list and the one in HasEmployment or IsEmpty, or its
    // advance is left out of the total.
    for (const TPit11Row* row : {&Employment, &EmploymentYouth, &EmploymentSenior, &SpecificWork, &Mandate, &MandateYouth, &MandateSenior, &Maternity,
                                 &MaternityYouth, &MaternitySenior, &OtherSources})
        r += row->Advance;
    return r;
}

Currency TContractPit11::ExemptYouthTotal() const
{
    return ExemptYouth + ExemptYouthEmployment + ExemptYouthMaternity;
}

Currency TContractPit11::ExemptOtherTotal() const
{
    return ExemptOther + ExemptOtherEmployment + ExemptOtherMaternity;
}

namespace {

// The tax offices the PIT-11 schema accepts (TKodUS1 of the built-in office codes): the specialised offices
// such as 1471 are not among them. Empty when the program holds no such schema, and then nothing is refused.
const QSet<QString>& Pit11Offices()
{
    static const QSet<QString> offices = [] {
        QSet<QString> r;
        TXmlSchemaFile file;
        if (!FindBuiltInSchema(QStringLiteral("KodyUrzedowSkarbowychExWUS_v8-0E.xsd"), file))
            return r;
        // The search is kept to the text between the type's name and the first closing tag after
        // it, so codes of other types in the same schema stay out. If either mark is missing, the
        // end is -1 and the set stays empty.
        const qsizetype from = file.Content.indexOf(QStringLiteral("name=\"TKodUS1\""));
        const qsizetype to = from < 0 ? -1 : file.Content.indexOf(QStringLiteral("</xsd:simpleType>"), from);
        if (to < 0)
            return r;
        static const QRegularExpression value(QStringLiteral("<xsd:enumeration value=\"(\\d{4})\""));
        for (auto m = value.globalMatch(QStringView(file.Content).mid(from, to - from)); m.hasNext();)
            r.insert(m.next().captured(1));
        return r;
    }();
    return offices;
}

} // namespace

bool Pit11AcceptsTaxOffice(const QString& ACode)
{
    const QSet<QString>& offices = Pit11Offices();
    return offices.isEmpty() || offices.contains(ACode.trimmed());
}

QStringList TContractPit11::MissingData() const
{
    const QString prefix = QStringLiteral("Podatnik ") + Person.FullName() + QStringLiteral(": ");
    QStringList r;
    if (!IsValidPesel(Person.Pesel))
        r << prefix + QStringLiteral("brak poprawnego PESEL-u.");
    if (Person.BirthDate == 0)
        r << prefix + QStringLiteral("brak daty urodzenia.");
    // The form of the code is tested before the list, so a person gets one message about the
    // office: 147 has the wrong length, while 1471 passes the first test and is refused by the
    // second when the schema is present.
    if (!IsTaxOfficeCode(Person.TaxOfficeCode))
        r << prefix + QStringLiteral("brak kodu urzędu skarbowego (kartoteka osoby, zakładka „Adres i urzędy”).");
    else if (!Pit11AcceptsTaxOffice(Person.TaxOfficeCode))
        r << prefix + Format(QStringLiteral("urząd skarbowy %s nie przyjmuje PIT-11 (wzór PIT-11 (29) nie dopuszcza tego kodu) - wpisz urząd "
                                            "właściwy według miejsca zamieszkania (kartoteka osoby, zakładka „Adres i urzędy”)."),
                             Person.TaxOfficeCode.trimmed());
    // A person without a country is written as living in Poland (KodKraju PL): only the place is required.
    if (Person.City.isEmpty())
        r << prefix + QStringLiteral("brak adresu zamieszkania (kraj, miejscowość).");
    if (Year < 2024)
        r << Format(QStringLiteral("PIT-11 za %d - wzór PIT-11 (29) obsługuje lata od %d."), Year, 2024);
    return r;
}

bool ReachedRetirementAge(const TContractPerson& APerson, TDateTime ADate)
{
    if (APerson.BirthDate == 0)
        return false;
    const QDate birth = ToQDate(APerson.BirthDate);
    // 720 months are 60 years for a woman, 780 are 65 for a man. A birthday missing from the
    // target year falls back to the month's last day: a man born on 29 February 1960 gets there on
    // 28 February 2025. The day itself counts, and DateOf drops the time.
    const QDate anniversary = birth.addMonths(APerson.IsFemale() ? 720 : 780);
    return ToQDate(DateOf(ADate)) >= anniversary;
}

TContractPit11 ContractPit11(const TContractPerson& APerson, const TContractBills& ABills, int AYear)
{
    TContractPit11 r;
    r.Year = AYear;
    r.Person = APerson;
    const auto counts = [&](const TContractBill& B) {
        return B.Status == TContractBillStatus::cbsApproved && B.PaymentDate != 0 && YearOfDay(B.PaymentDate) == AYear;
    };
    // Senior relief on one bill of the year decides for the person, so this has to be known before
    // the rows are filled. Otherwise a bill standing earlier in the list would go to the ordinary
    // row and a later one to the senior row.
    bool senior = false;
    for (const TContractBill& b : ABills)
        senior = senior || (counts(b) && b.Relief == TBillRelief::brSenior);
    for (const TContractBill& b : ABills) {
        // Lump-sum tax is reported in PIT-8AR, so such a bill adds neither revenue nor health
        // here, though its relief was seen by the scan above.
        if (!counts(b) || b.TaxMode == TContractTaxMode::ctmLumpSum)
            continue;
        ++r.BillCount;
        // For a gross of 5000 with 50 of PPK income and 5000 exempt, 50 stays taxable.
        const Currency taxable = b.Gross + b.PpkIncome - b.ExemptRevenue;
        r.Health += b.Health;
        if (b.ContractKind == TContractKind::ckSpecificWork) {
            r.SpecificWork.Add(taxable, b.Costs, b.Tax);
            r.SocialDeductible += b.DeductedSocial;
            continue;
        }
        if (b.ExemptRevenue > Currency()) {
            // Youth relief has its own sum; the other three share ExemptOther, and the flags keep
            // which of them took part.
            switch (b.Relief) {
            case TBillRelief::brYouth: r.ExemptYouth += b.ExemptRevenue; break;
            case TBillRelief::brReturn: r.ExemptOther += b.ExemptRevenue; r.ExemptReturn = true; break;
            case TBillRelief::brFamily: r.ExemptOther += b.ExemptRevenue; r.ExemptFamily = true; break;
            case TBillRelief::brSenior: r.ExemptOther += b.ExemptRevenue; r.ExemptSenior = true; break;
            case TBillRelief::brNone: break;
            }
            // Contributions deducted from the taxed part are reported there, so the rest belongs
            // to the exempt part: 300 paid and 120 deducted leave 180.
            r.SocialExempt += b.InsuredSocial() - b.DeductedSocial;
        }
        // A fully exempt bill opens no taxed row. The age is taken on the day of payment, so bills
        // of one year may fall in different rows, and youth is tested before senior.
        if (taxable > Currency()) {
            if (IsAtMost26(APerson.BirthDate, b.PaymentDate)) {
                r.MandateYouth.Add(taxable, b.Costs, b.Tax);
                r.SocialYouthSenior += b.DeductedSocial;
            } else if (senior && ReachedRetirementAge(APerson, b.PaymentDate)) {
                r.MandateSenior.Add(taxable, b.Costs, b.Tax);
                r.SocialYouthSenior += b.DeductedSocial;
            } else {
                r.Mandate.Add(taxable, b.Costs, b.Tax);
                r.SocialDeductible += b.DeductedSocial;
            }
        }
    }
    return r;
}

// ---- the documents ------------------------------------------------------------------------------------

QString TCivilContractDeclarations::Pit4RXml(const TContractPayer& APayer, const TContractYearTax& T, bool ACorrection)
{
    const TFormHeader header{"PIT-4R", "PIT-4R (13)", "PIT", "P", "1-0E", "13", "P_6", Pit4RNamespace, EtdTypes2022Namespace};
    return PayerYearFormXml(APayer, T.Year, 2023, header, ACorrection, [&](TContractXml& w) {
        // Employment takes two groups of twelve positions, six months of taxpayers followed by
        // their six advances. August is half 1, m = 1: its taxpayers go to 22 + 1 = P_23 and its
        // advance to P_29.
        if (T.HasEmployment())
            for (int half = 0; half < 2; ++half) {
                const int first = 10 + half * 12;
                for (int m = 0; m < 6; ++m)
                    w.Element(P(first + m), QString::number(T.EmploymentTaxpayers[half * 6 + m]));
                for (int m = 0; m < 6; ++m)
                    w.Element(P(first + 6 + m), XmlWholeAmountText(T.EmploymentAdvances[half * 6 + m]));
            }
        WriteMonthPositions(w, 46, T.Advances, true);
        std::array<Currency, 12> monthly{};
        for (int m = 0; m < 12; ++m)
            monthly[m] = T.MonthAdvance(m + 1);
        // The same monthly sum, bills plus employment, fills P_70 to P_81, P_122 to P_133 and
        // P_146 to P_157, while P_46 to P_57 above carry the bills alone.
        for (const int first : {70, 122, 146})
            WriteMonthPositions(w, first, monthly, true);
        w.Element(QStringLiteral("P_158"), QStringLiteral("2"));
    });
}

QString TCivilContractDeclarations::Pit8ARXml(const TContractPayer& APayer, const TContractYearTax& T, bool ACorrection)
{
    const TFormHeader header{"PIT-8AR", "PT-8AR (14)", "PPR", "P", "1-0E", "14", "P_6", Pit8ARNamespace, EtdTypes2022Namespace};
    return PayerYearFormXml(APayer, T.Year, 2024, header, ACorrection, [&](TContractXml& w) {
        // The monthly tax goes out three times: in whole zloty in P_70 to P_81 and P_430 to P_441,
        // and with groszy in P_454 to P_465.
        WriteMonthPositions(w, 70, T.LumpSum, true);
        WriteMonthPositions(w, 430, T.LumpSum, true);
        WriteMonthPositions(w, 454, T.LumpSum, false);
        w.Element(QStringLiteral("P_466"), QStringLiteral("2"));
    });
}

QString TCivilContractDeclarations::Pit11Xml(const TContractPayer& APayer, const TContractPit11& A, bool ACorrection)
{
    // Both lists are joined so that one refusal names the gaps of the payer and of the person. An
    // empty PIT-11 is refused after that, with a separate message.
    RaiseMissingData(APayer.MissingData() + A.MissingData(), QStringLiteral("PIT-11 - brakujące dane"));
    if (A.IsEmpty())
        throw ECivilContractError(Format(QStringLiteral("%s nie ma w %d r. przychodów do PIT-11."), A.Person.FullName(), A.Year));
    EnsurePayerFormVersion(QStringLiteral("PIT-11"), A.Year);
    TContractXml w;
    // The office in this header is the person's, where the two yearly forms take the payer's.
    WriteHeader(w, {"PIT-11", "PIT-11 (29)", "PIT", "Z", "4-0E", "29", "P_7", Pit11Namespace, EtdTypes2024Namespace}, ACorrection, A.Year,
                A.Person.TaxOfficeCode);
    WritePayerBlock(w, APayer, QStringLiteral("Płatnik/Składający"));

    const TContractPerson& p = A.Person;
    w.Open(QStringLiteral("Podmiot2"), QStringLiteral(" rola=\"Podatnik\""));
    w.Open(QStringLiteral("OsobaFizyczna"));
    w.Element(QStringLiteral("PESEL"), p.Pesel);
    w.Element(QStringLiteral("ImiePierwsze"), FirstGivenName(p.FirstName));
    w.Element(QStringLiteral("Nazwisko"), p.LastName);
    w.Element(QStringLiteral("DataUrodzenia"), XmlDateText(p.BirthDate));
    w.Close();
    w.Open(QStringLiteral("AdresZamieszkania"), QStringLiteral(" rodzajAdresu=\"RAD\""));
    const auto at = [](const char* APos) { return QStringLiteral(" poz=\"%1\"").arg(QString::fromLatin1(APos)); };
    w.Element(QStringLiteral("KodKraju"), p.CountryCode.isEmpty() ? QStringLiteral("PL") : p.CountryCode, at("P_19A"));
    for (const auto& [name, value] : {std::pair{"Wojewodztwo", &p.Voivodeship}, std::pair{"Powiat", &p.County}, std::pair{"Gmina", &p.Commune}})
        if (!value->isEmpty())
            w.Element(QString::fromLatin1(name), *value);
    for (const auto& [name, value, pos] : {std::tuple{"Ulica", &p.Street, "P_23"}, std::tuple{"NrDomu", &p.HouseNumber, "P_24"},
                                           std::tuple{"NrLokalu", &p.FlatNumber, "P_25"}})
        if (!value->isEmpty())
            w.Element(QString::fromLatin1(name), *value, at(pos));
    w.Element(QStringLiteral("Miejscowosc"), p.City, at("P_26"));
    if (!p.PostalCode.isEmpty())
        w.Element(QStringLiteral("KodPocztowy"), p.PostalCode, at("P_27"));
    w.Close();
    w.Close();

    w.Open(QStringLiteral("PozycjeSzczegolowe"));
    w.Element(QStringLiteral("P_11"), QStringLiteral("1"));
    const Currency zero;
    // A code of 0, as when no contract is known, or an employment row without costs gives no P_28.
    if (!A.Employment.IsEmpty() && A.Employment.Costs > zero && A.EmploymentCostsCode >= 1 && A.EmploymentCostsCode <= 4)
        w.Element(QStringLiteral("P_28"), QString::number(A.EmploymentCostsCode));
    // Revenue, costs and income of a row; its advance stands AAdvanceAt fields past the revenue. False for an empty row.
    const auto incomeRow = [&](const TPit11Row& R, int S, int AAdvanceAt) {
        if (R.IsEmpty())
            return false;
        // S is the position of revenue: for employment 29 gives costs P_30, income P_31 and, with
        // an offset of 4, the advance P_33; a mandate at 58 with an offset of 3 has its advance in
        // P_61. Zero costs are left out.
        w.Element(P(S), XmlAmountText(R.Revenue));
        if (R.Costs > zero)
            w.Element(P(S + 1), XmlAmountText(R.Costs));
        w.Element(P(S + 2), XmlAmountText(R.Income));
        w.Element(P(S + AAdvanceAt), XmlWholeAmountText(R.Advance));
        return true;
    };
    const auto employmentRow = [&](const TPit11Row& R, int S) {
        if (incomeRow(R, S, 4) && R.CopyrightRevenue > zero) {
            w.Element(P(S + 5), XmlAmountText(R.CopyrightRevenue));
            w.Element(P(S + 6), XmlAmountText(R.CopyrightCosts));
        }
    };
    employmentRow(A.Employment, 29);
    employmentRow(A.EmploymentYouth, 36);
    employmentRow(A.EmploymentSenior, 43);
    for (const auto& [row, first] : {std::pair{&A.SpecificWork, 54}, std::pair{&A.Mandate, 58}, std::pair{&A.MandateYouth, 62},
                                     std::pair{&A.MandateSenior, 66}})
        incomeRow(*row, first, 3);
    // These rows have no position for costs, so they stand three apart: 81, 84 and 87. Income
    // still has any costs taken off.
    const auto benefitRow = [&](const TPit11Row& R, int S) {
        if (R.IsEmpty())
            return;
        w.Element(P(S), XmlAmountText(R.Revenue));
        w.Element(P(S + 1), XmlAmountText(R.Income));
        w.Element(P(S + 2), XmlWholeAmountText(R.Advance));
    };
    benefitRow(A.Maternity, 81);
    benefitRow(A.MaternityYouth, 84);
    benefitRow(A.MaternitySenior, 87);
    incomeRow(A.OtherSources, 90, 4);
    const auto positive = [&](int AN, Currency AValue) {
        if (AValue > zero)
            w.Element(P(AN), XmlAmountText(AValue));
    };
    positive(95, A.SocialDeductible);
    positive(96, A.SocialYouthSenior);
    positive(97, A.SocialExempt);
    if (A.ExemptYouthTotal() > zero) {
        w.Element(QStringLiteral("P_109"), XmlAmountText(A.ExemptYouthTotal()));
        positive(110, A.ExemptYouthEmployment);
        positive(111, A.ExemptYouth);
        positive(113, A.ExemptYouthMaternity);
    }
    if (A.ExemptOtherTotal() > zero) {
        w.Element(QStringLiteral("P_114"), XmlAmountText(A.ExemptOtherTotal()));
        positive(115, A.ExemptOtherEmployment);
        positive(116, A.ExemptOther);
        positive(117, A.ExemptOtherMaternity);
        // The flags name the reliefs behind P_114 and stand inside its block, so a flag without an
        // amount writes nothing.
        for (const auto& [n, set] : {std::pair{118, A.ExemptReturn}, std::pair{119, A.ExemptFamily}, std::pair{120, A.ExemptSenior}})
            if (set)
                w.Element(P(n), QStringLiteral("1"));
    }
    w.Element(QStringLiteral("P_121"), QStringLiteral("2"));
    positive(122, A.Health);
    w.Close();
    w.Element(QStringLiteral("Pouczenie"), QStringLiteral("1"));
    w.Close();
    return w.Text();
}

// ---- Schema checks ----------------------------------------------------------------------------------

namespace {

struct TCcdFormSchema {
    const char* Document;
    const char* Caption;
    const char* MainFile;
};

// Document is the key the callers pass, Caption goes into messages, and MainFile is the schema to
// look up. A new form needs a row here, or SchemaErrors returns empty without checking its file.
const TCcdFormSchema CcdFormSchemas[] = {
    {"PIT-11", "PIT-11 (29)", "PIT-11_29.xsd"},
    {"PIT-4R", "PIT-4R (13)", "PIT-4R_13.xsd"},
    {"PIT-8AR", "PIT-8AR (14)", "PIT-8AR_14.xsd"},
};

const TCcdFormSchema* CcdSchemaOf(const QString& ADocument)
{
    for (const TCcdFormSchema& s : CcdFormSchemas)
        if (ADocument.compare(QLatin1String(s.Document), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace

QString TCivilContractDeclarations::MissingSchemaNote(const QString& ADocument)
{
    const TCcdFormSchema* s = CcdSchemaOf(ADocument);
    // Empty has two meanings: the schema is there, or the document is not in the table.
    if (!s || TXmlSchemaValidator::IsFileAvailable(QString::fromLatin1(s->MainFile), nullptr))
        return {};
    return Format(QStringLiteral("Brak schematu %s w programie - plik nie został sprawdzony schematem."), QString::fromLatin1(s->Caption));
}

QString TCivilContractDeclarations::SchemaErrors(const QString& ADocument, const QString& AXml)
{
    const TCcdFormSchema* s = CcdSchemaOf(ADocument);
    // An empty answer also covers a document that could not be checked, so it does not prove the
    // file valid. For a form in the table, MissingSchemaNote tells whether the schema was lacking.
    if (!s || !MissingSchemaNote(ADocument).isEmpty())
        return {};
    const TXmlSchemaValidationResult result = TXmlSchemaValidator::ValidateFile(AXml, QString::fromLatin1(s->MainFile), nullptr, QString(), false);
    if (result.IsValid())
        return {};
    return Format(QStringLiteral("Plik %s niezgodny ze schematem %s - nie zapisano go ani nie wysłano: %s"), QString::fromLatin1(s->Document),
                  QString::fromLatin1(s->Caption), result.Error);
}
