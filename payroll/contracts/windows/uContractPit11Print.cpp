/*
 * Turns one PIT-11 record and its payer into a printable document. Document builds three sections
 * in turn: the parties, the income table of part E, and the contributions with exempt revenue,
 * deadlines and a signature line. The helpers above it append table rows and leave out rows that
 * are empty. Position numbers of the form are literals at the call sites, so a new form layout
 * means changing them there. Nothing is kept between calls; the result depends on the arguments
 * alone.
 */
#include "payroll/contracts/windows/uContractPit11Print.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

namespace {

QString Amount(Currency AValue) { return PrintAmount(AValue); }

QString Range(int AFrom, int ATo) { return Format(QStringLiteral("%d-%d"), AFrom, ATo); }

// A natural person is shown by name, followed by the full name if there is one: "A", "B" and
// "Shop" give "A B - Shop". Another payer is shown by FullName alone.
QString PayerText(const TContractPayer& APayer)
{
    if (!APayer.NaturalPerson)
        return APayer.FullName;
    // The outer trim removes the joining space when the first or last name is blank.
    QString text = (APayer.FirstName.trimmed() + QLatin1Char(' ') + APayer.LastName.trimmed()).trimmed();
    if (!APayer.FullName.trimmed().isEmpty())
        text += QStringLiteral(" - ") + APayer.FullName;
    return text;
}

void AddIncomeRow(TPrintSection& ASection, const char* ACaption, const TPit11Row& ARow, int AStart, int ALast, bool ACopyright)
{
    if (ARow.IsEmpty())
        return;
    ASection.AddRow({QString::fromUtf8(ACaption), Range(AStart, ALast), Amount(ARow.Revenue), Amount(ARow.Costs), Amount(ARow.Income),
                     Amount(ARow.Advance)});
    if (ACopyright && ARow.CopyrightRevenue > Currency())
        ASection.AddRow({QStringLiteral("   w tym przychody z kosztami 50% (art. 22 ust. 9 pkt 3)"), Range(AStart + 5, AStart + 6),
                         Amount(ARow.CopyrightRevenue), Amount(ARow.CopyrightCosts), QString(), QString()});
}

// Benefit rows take three positions, so start 81 prints "81-83" and the next row starts at 84. The
// costs cell is left blank to keep the six cells in line with the columns.
void AddBenefitRow(TPrintSection& ASection, const char* ACaption, const TPit11Row& ARow, int AStart)
{
    if (ARow.IsEmpty())
        return;
    ASection.AddRow({QString::fromUtf8(ACaption), Range(AStart, AStart + 2), Amount(ARow.Revenue), QString(), Amount(ARow.Income),
                     Amount(ARow.Advance)});
}

} // namespace

QString CostsCodeText(int ACode)
{
    switch (ACode) {
    case 1: return QStringLiteral("1 - z jednego stosunku pracy");
    case 2: return QString::fromUtf8("2 - z więcej niż jednego stosunku pracy");
    case 3: return QString::fromUtf8("3 - z jednego stosunku pracy, podwyższone (zamieszkanie poza miejscowością zakładu pracy)");
    case 4: return QString::fromUtf8("4 - z więcej niż jednego stosunku pracy, podwyższone (zamieszkanie poza miejscowością zakładu pracy)");
    default: return QString();
    }
}

// Each section is filled completely before it is passed to AddPrintSection, and the sections are
// added in reading order.
TPrintDocument TContractPit11Print::Document(const TContractPayer& APayer, const TContractPit11& APit, bool ACorrection)
{
    const TContractPerson& person = APit.Person;
    TPrintDocument document = TPrintDocument::Make(
        Format(QStringLiteral("PIT-11 za %d r."), APit.Year),
        QString::fromUtf8("Informacja o przychodach z innych źródeł oraz o dochodach i pobranych zaliczkach na podatek dochodowy - ") +
            person.FullName(),
        false);

    // ACorrection only adds a suffix to this title; the amounts are printed the same way for a
    // correction.
    TPrintSection header = TPrintSection::Make(
        Format(QStringLiteral("PIT-11 (29) za %d r.%s"), APit.Year, ACorrection ? QStringLiteral(" - korekta informacji") : QString()));
    header.AddPair(QStringLiteral("Urząd skarbowy podatnika (kod)"), person.TaxOfficeCode);
    header.AddPair(QString::fromUtf8("Płatnik"), PayerText(APayer));
    header.AddPair(QString::fromUtf8("NIP płatnika"), APayer.Nip);
    header.AddPair(QStringLiteral("Podatnik"), (person.LastName + QLatin1Char(' ') + person.FirstName).trimmed());
    header.AddPair(QStringLiteral("PESEL"), person.Pesel);
    header.AddPair(QStringLiteral("Data urodzenia"), PrintDate(person.BirthDate));
    header.AddPair(QStringLiteral("Adres zamieszkania"), person.AddressText());
    header.AddPair(QString::fromUtf8("Rodzaj obowiązku podatkowego (poz. 11)"), QStringLiteral("nieograniczony obowiązek podatkowy (rezydent)"));
    AddPrintSection(document, header);

    TPrintSection income = TPrintSection::Make(
        QString::fromUtf8("E. Dochody zwolnione od podatku, dochody podlegające opodatkowaniu oraz pobrane zaliczki na podatek"));
    // CostsCodeText is empty outside 1-4, so the range test avoids a caption with no value.
    // Without employment revenue the costs variant has nothing to describe.
    if (!APit.Employment.IsEmpty() && APit.EmploymentCostsCode >= 1 && APit.EmploymentCostsCode <= 4)
        income.AddPair(QString::fromUtf8("Koszty uzyskania przychodów (poz. 28)"), CostsCodeText(APit.EmploymentCostsCode));
    // The six widths add up to 100 (40 + 10 + 13 + 12 + 13 + 12), and each row added below
    // supplies six cells in this order.
    income.AddColumn(QString::fromUtf8("Źródło przychodów"), 40, TPrintAlign::paLeft);
    income.AddColumn(QStringLiteral("Poz."), 10, TPrintAlign::paLeft);
    income.AddColumn(QString::fromUtf8("Przychód"), 13, TPrintAlign::paRight);
    income.AddColumn(QStringLiteral("Koszty"), 12, TPrintAlign::paRight);
    income.AddColumn(QString::fromUtf8("Dochód"), 13, TPrintAlign::paRight);
    income.AddColumn(QStringLiteral("Zaliczka"), 12, TPrintAlign::paRight);
    AddIncomeRow(income, "1. Należności ze stosunku pracy", APit.Employment, 29, 33, true);
    AddIncomeRow(income, "2. Stosunek pracy - do ukończenia 26 lat", APit.EmploymentYouth, 36, 40, true);
    AddIncomeRow(income, "3. Stosunek pracy - od ukończenia wieku emerytalnego", APit.EmploymentSenior, 43, 47, true);
    AddIncomeRow(income, "5. Działalność wykonywana osobiście (umowa o dzieło)", APit.SpecificWork, 54, 57, false);
    AddIncomeRow(income, "6. Umowa zlecenia", APit.Mandate, 58, 61, false);
    AddIncomeRow(income, "7. Umowa zlecenia - do ukończenia 26 lat", APit.MandateYouth, 62, 65, false);
    AddIncomeRow(income, "8. Umowa zlecenia - od ukończenia wieku emerytalnego", APit.MandateSenior, 66, 69, false);
    AddBenefitRow(income, "12. Zasiłki macierzyńskie", APit.Maternity, 81);
    AddBenefitRow(income, "13. Zasiłki macierzyńskie - do ukończenia 26 lat", APit.MaternityYouth, 84);
    AddBenefitRow(income, "14. Zasiłki macierzyńskie - od ukończenia wieku emerytalnego", APit.MaternitySenior, 87);
    if (!APit.OtherSources.IsEmpty())
        income.AddRow({QString::fromUtf8("15. Inne źródła (zasiłki wypłacone przez zakład pracy)"), QStringLiteral("90-94"),
                       Amount(APit.OtherSources.Revenue), Amount(APit.OtherSources.Costs), Amount(APit.OtherSources.Income),
                       Amount(APit.OtherSources.Advance)});
    // The sum visits the same eleven rows that are printed above, so a new income row has to be
    // added in both places. Advances are not summed here; the total line takes them from
    // TotalAdvance.
    TPit11Row total;
    for (const TPit11Row* row : {&APit.Employment, &APit.EmploymentYouth, &APit.EmploymentSenior, &APit.SpecificWork, &APit.Mandate,
                                 &APit.MandateYouth, &APit.MandateSenior, &APit.Maternity, &APit.MaternityYouth, &APit.MaternitySenior,
                                 &APit.OtherSources}) {
        total.Revenue += row->Revenue;
        total.Costs += row->Costs;
        total.Income += row->Income;
    }
    // The advance is rounded to whole złoty, so dividing the raw value by Scale loses nothing:
    // 1235 zł is held as 12350000 and prints as 1235. The other totals keep the Amount format.
    income.AddTotal({QStringLiteral("Razem"), QString(), Amount(total.Revenue), Amount(total.Costs), Amount(total.Income),
                     PrintInteger(RoundToZloty(APit.TotalAdvance()).Raw() / Currency::Scale)});
    AddPrintSection(document, income);

    TPrintSection contributions = TPrintSection::Make(QString::fromUtf8("Składki, przychody zwolnione od podatku i składka zdrowotna"));
    contributions.AddColumn(QStringLiteral("Pozycja"), 75, TPrintAlign::paLeft);
    contributions.AddColumn(QStringLiteral("Poz."), 10, TPrintAlign::paLeft);
    contributions.AddColumn(QStringLiteral("Kwota"), 15, TPrintAlign::paRight);
    // Each mark starts with a comma because it is appended to "pkt 152-154" inside the bracket.
    // With the first and last set, the caption ends "152-154, na powrót (118), dla seniorów
    // (120))".
    QString marks;
    if (APit.ExemptReturn)
        marks += QString::fromUtf8(", na powrót (118)");
    if (APit.ExemptFamily)
        marks += QString::fromUtf8(", dla rodzin 4+ (119)");
    if (APit.ExemptSenior)
        marks += QString::fromUtf8(", dla seniorów (120)");
    // Array order is print order. The indented lines break down the total above them: 110, 111 and
    // 113 belong to 109, and 115-117 to 114, so the column must not be summed.
    const struct {
        QString Caption;
        const char* Position;
        Currency Amount;
    } lines[] = {
        {QString::fromUtf8("Składki na ubezpieczenia społeczne podlegające odliczeniu od dochodu"), "95", APit.SocialDeductible},
        {QString::fromUtf8("Składki społeczne od przychodów z wierszy 2-3 i 7-8 (podatnicy do 26 lat i seniorzy)"), "96", APit.SocialYouthSenior},
        {QString::fromUtf8("Składki społeczne od przychodów zwolnionych od podatku"), "97", APit.SocialExempt},
        {QString::fromUtf8("Przychody zwolnione - ulga dla młodych (art. 21 ust. 1 pkt 148)"), "109", APit.ExemptYouthTotal()},
        {QStringLiteral("   w tym ze stosunku pracy"), "110", APit.ExemptYouthEmployment},
        {QString::fromUtf8("   w tym z umów zlecenia"), "111", APit.ExemptYouth},
        {QString::fromUtf8("   w tym z zasiłków macierzyńskich"), "113", APit.ExemptYouthMaternity},
        {QStringLiteral("Przychody zwolnione (art. 21 ust. 1 pkt 152-154") + marks + QLatin1Char(')'), "114", APit.ExemptOtherTotal()},
        {QStringLiteral("   w tym ze stosunku pracy"), "115", APit.ExemptOtherEmployment},
        {QString::fromUtf8("   w tym z umów zlecenia"), "116", APit.ExemptOther},
        {QString::fromUtf8("   w tym z zasiłków macierzyńskich"), "117", APit.ExemptOtherMaternity},
        {QString::fromUtf8("Składki na ubezpieczenie zdrowotne pobrane przez płatnika"), "122", APit.Health},
    };
    // Only zero is left out; a negative amount would still be printed.
    for (const auto& line : lines)
        if (line.Amount != Currency())
            contributions.AddRow({line.Caption, QString::fromLatin1(line.Position), Amount(line.Amount)});
    // When all twelve amounts are zero, one row says so instead of leaving an empty table.
    if (contributions.Rows.isEmpty())
        contributions.AddRow({QStringLiteral("Brak kwot w tych pozycjach"), QString(), QString()});
    // Both deadlines are worked out from the year of the form, first the taxpayer's, then the tax
    // office's. The row of 52 dots is the signature line.
    contributions.Notes =
        Format(QString::fromUtf8("Informację PIT-11 płatnik przekazuje podatnikowi do %s, a urzędowi skarbowemu do %s (e-Deklaracje)."),
               PrintDate(Pit11TaxpayerDeadline(APit.Year)), PrintDate(AnnualDeclarationDeadline(APit.Year))) +
        QStringLiteral("\r\n\r\n") + QString(52, u'.') + QStringLiteral("\r\n") + QString::fromUtf8("      podpis płatnika (osoby upoważnionej)");
    AddPrintSection(document, contributions);
    return document;
}
