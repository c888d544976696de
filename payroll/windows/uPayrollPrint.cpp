/*
 * Builds the printed payroll list and the payslip. PayrollDocument and PayslipDocument read the
 * stored records by id and hand them to the Fill functions, which only lay out what they are given
 * and never touch the repository. TPayrollPrint wraps both in callbacks that show the finished
 * document. The payroll list has two sections, the employees' amounts and the employer's
 * contributions, and their rows are summed by position, so the amount lists, the column
 * definitions and the sizes of the sums must stay in step.
 */
#include "payroll/windows/uPayrollPrint.h"

#include "db/uCompanyRepository.h"
#include "payroll/additions/uSocialFundRepository.h"
#include "payroll/model/uPayrollCalc.h"
#include "payroll/model/uPayrollMonth.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/uWorkTimePrint.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintReport.h"

#include <initializer_list>

namespace {

const QString PpCrLf = QStringLiteral("\r\n");

int PpYearOf(TDateTime ADate)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    return year;
}

// The 15th of the month after the payment, when PPK contributions are due; 0 without a payment day.
TDateTime PpPpkDueDate(TDateTime APaymentDate)
{
    if (APaymentDate == 0)
        return 0;
    int year = 0, month = 0, day = 0;
    DecodeDate(APaymentDate, year, month, day);
    // Only the year and month of the payment count, so payments on 3 June and 28 June get the same
    // due date.
    return ZusPaymentDueDate(year, month);
}

// Three dotted fields and their labels beneath, each label under the middle of its field.
QString PpApprovalLines()
{
    // These widths belong together: the second field starts at character 46 (36 + 10), so a change
    // to dots or gap moves the fields, and the label spacing has to follow.
    const QString dots(36, u'.');
    const QString gap(10, u' ');
    const QString labelGap(44, u' ');
    return dots + gap + dots + gap + dots + PpCrLf + QString(8, u' ') + QStringLiteral("sporządził") + labelGap +
           QStringLiteral("sprawdził") + labelGap + QStringLiteral("zatwierdził do wypłaty");
}

// Gives one text cell per amount in the same order, so the result can be joined to the text cells
// of a row.
QStringList PpAmounts(const QList<Currency>& AAmounts)
{
    QStringList cells;
    cells.reserve(AAmounts.size());
    for (const Currency a : AAmounts)
        cells << PrintAmount(a);
    return cells;
}

// Adds the item's amounts to the running sums, column by column.
void PpAddTo(QList<Currency>& ASums, const QList<Currency>& AAmounts)
{
    // ASums must be at least as long as AAmounts, because indexing a QList does not extend it. The
    // callers create it with its full size.
    for (qsizetype i = 0; i < AAmounts.size(); ++i)
        ASums[i] += AAmounts[i];
}

// Nine amounts in the order of the columns from "Brutto" to "Do wypłaty"; Tax, for example, is at
// index 5 and lands under "Zaliczka". A new amount needs its column in PpListSection at the same
// place and a larger sums list there.
QList<Currency> PpListAmounts(const TPayrollItem& AItem)
{
    return {AItem.Gross, AItem.InsuredSocial(), AItem.Health,          AItem.Costs,          AItem.TaxBase,
            AItem.Tax,   AItem.PpkEmployeeTotal(), AItem.DeductionTotal, AItem.Net};
}

// The employer's five contributions, which become the first five amount columns of PpPayerSection.
// Its loop over the contribution sums relies on this count and on their being first.
QList<Currency> PpPayerAmounts(const TPayrollItem& AItem)
{
    return {AItem.PensionPayer, AItem.DisabilityPayer, AItem.Accident, AItem.LaborFund, AItem.Fgsp};
}

struct TPpColumn {
    const char* Caption;
    int Width;
    TPrintAlign Align;
};

// The captions are plain char strings with Polish letters, so they are decoded as UTF-8; another
// conversion would garble them.
void PpAddColumns(TPrintSection& ASection, std::initializer_list<TPpColumn> AColumns)
{
    for (const TPpColumn& c : AColumns)
        ASection.AddColumn(QString::fromUtf8(c.Caption), c.Width, c.Align);
}

// Writes exactly two cells, so it fits only a section with a caption column and an amount column,
// like the payslip's.
void PpAddAmountRow(TPrintSection& ASection, const QString& ACaption, Currency AAmount, bool ABold = false)
{
    ASection.AddRow({ACaption, PrintZloty(AAmount)}, ABold);
}

// Section of the employees' amounts, one row per item and a totals row. An empty list still gets
// its totals row, with zero sums.
TPrintSection PpListSection(const TCompany& ACompany, const TPayroll& APayroll, const TPayrollItems& AItems)
{
    TPrintSection section = TPrintSection::Make(QStringLiteral("Lista płac ") + APayroll.Number);
    section.AddPair(QStringLiteral("Pracodawca (płatnik)"), PrintEmployer(ACompany));
    section.AddPair(QStringLiteral("Za miesiąc"), APayroll.PeriodText());
    section.AddPair(QStringLiteral("Dzień wypłaty"), PrintDate(APayroll.PaymentDate));
    if (!APayroll.Description.isEmpty())
        section.AddPair(QStringLiteral("Opis"), APayroll.Description);
    section.AddPair(QStringLiteral("Stan"), PayrollStatusText(APayroll.Status));

    // Thirteen columns: three of text, the nine from PpListAmounts and one for the signature. Each
    // row and the totals row below are put together in the same 3 + 9 + 1 pattern.
    PpAddColumns(section, {{"Lp.", 4, TPrintAlign::paRight},
                           {"Pracownik", 20, TPrintAlign::paLeft},
                           {"Okres", 15, TPrintAlign::paLeft},
                           {"Brutto", 10, TPrintAlign::paRight},
                           {"Składki pracownika", 10, TPrintAlign::paRight},
                           {"Zdrowotna", 9, TPrintAlign::paRight},
                           {"Koszty", 8, TPrintAlign::paRight},
                           {"Podstawa", 9, TPrintAlign::paRight},
                           {"Zaliczka", 8, TPrintAlign::paRight},
                           {"PPK", 7, TPrintAlign::paRight},
                           {"Potrącenia", 9, TPrintAlign::paRight},
                           {"Do wypłaty", 10, TPrintAlign::paRight},
                           {"Podpis", 12, TPrintAlign::paLeft}});

    // One running sum for each amount of PpListAmounts, all starting at zero.
    QList<Currency> sums(9);
    int position = 0;
    for (const TPayrollItem& item : AItems) {
        const QList<Currency> amounts = PpListAmounts(item);
        PpAddTo(sums, amounts);
        // The empty last cell leaves the space where the employee signs.
        section.AddRow(QStringList{QString::number(++position), item.PersonName, PrintItemPeriod(item)} + PpAmounts(amounts) +
                       QStringList{QString()});
    }
    // The number of items takes the place of the period, which has no total.
    section.AddTotal(QStringList{QString(), QStringLiteral("Razem"), Format(QStringLiteral("%d prac."), static_cast<int>(AItems.size()))} +
                     PpAmounts(sums) + QStringList{QString()});
    return section;
}

// Section of the employer's contributions and costs. It also carries the notes with the due dates
// and the approval lines for the whole list.
TPrintSection PpPayerSection(const TPayroll& APayroll, const TPayrollItems& AItems)
{
    TPrintSection section = TPrintSection::Make(QStringLiteral("Składki pracodawcy - lista płac ") + APayroll.Number);
    PpAddColumns(section, {{"Lp.", 4, TPrintAlign::paRight},
                           {"Pracownik", 24, TPrintAlign::paLeft},
                           {"Emerytalna", 10, TPrintAlign::paRight},
                           {"Rentowa", 10, TPrintAlign::paRight},
                           {"Wypadkowa", 10, TPrintAlign::paRight},
                           {"FP i FS", 9, TPrintAlign::paRight},
                           {"FGŚP", 8, TPrintAlign::paRight},
                           {"Razem", 10, TPrintAlign::paRight},
                           {"PPK", 8, TPrintAlign::paRight},
                           {"Koszt pracodawcy", 12, TPrintAlign::paRight}});

    // Eight sums: the five contributions at 0 to 4, their total at 5, the employer's PPK at 6 and
    // the employer's cost at 7.
    QList<Currency> sums(8);
    int position = 0;
    for (const TPayrollItem& item : AItems) {
        // The three figures added to the contributions are computed per item, in the order of the
        // last three columns.
        const QList<Currency> amounts = PpPayerAmounts(item) +
                                        QList<Currency>{item.PayerSocial() + item.LaborFund + item.Fgsp, item.PpkEmployerTotal(),
                                                        item.EmployerCost()};
        PpAddTo(sums, amounts);
        section.AddRow(QStringList{QString::number(++position), item.PersonName} + PpAmounts(amounts));
    }
    // The contributions' total is the sum of the five column sums, as the totals row shows them.
    Currency contributions;
    for (qsizetype i = 0; i < 5; ++i)
        contributions += sums[i];
    // Replaces the sum that PpAddTo gathered in this place. With column sums of 100, 50, 20, 25
    // and 1 the total printed is 196, so the row adds up across as printed.
    sums[5] = contributions;
    section.AddTotal(QStringList{QString(), QStringLiteral("Razem")} + PpAmounts(sums));

    // These totals are wider than the table above: they also take in the employees' share, the
    // health contribution and the tax advances.
    QString notes = Format(QStringLiteral("Składki ZUS razem (pracownika i pracodawcy, zdrowotna, FP, FGŚP): %s - termin %s. "
                                          "Zaliczki na podatek: %s - termin %s."),
                           PrintZloty(TPayrollItemArrayHelper::ZusTotal(AItems)), PrintDate(APayroll.ZusDueDate()),
                           PrintZloty(TPayrollItemArrayHelper::TaxTotal(AItems)), PrintDate(APayroll.PitDueDate()));
    const Currency ppk = TPayrollItemArrayHelper::PpkTotal(AItems);
    // The PPK sentence, with its own due date, appears only when there is something to pay in.
    if (ppk > Currency())
        notes += Format(QStringLiteral(" Wpłaty PPK (pracownika i pracodawcy): %s - termin %s."), PrintZloty(ppk),
                        PrintDate(PpPpkDueDate(APayroll.PaymentDate)));
    section.Notes = notes + PpCrLf + PpCrLf + PpApprovalLines();
    return section;
}

} // namespace

QString PrintEmployer(const TCompany& ACompany) { return CompanyPrintText(ACompany); }

// Without a start day the text is empty. Only PeriodFrom is tested, so an item that has a start is
// expected to have an end as well.
QString PrintItemPeriod(const TPayrollItem& AItem)
{
    if (AItem.PeriodFrom == 0)
        return QString();
    return PrintDate(AItem.PeriodFrom) + QStringLiteral(" - ") + PrintDate(AItem.PeriodTo);
}

QString PrintZloty(Currency AAmount) { return PrintAmount(AAmount) + QStringLiteral(" zł"); }

// Tells how much of the yearly social fund exemption is left after this item. The limit is reduced
// by what a previous program used and by the exemptions of the person's items paid in the same
// year up to and including this one. The item itself counts only if APersonItems contains it, so
// pass the person's full list.
Currency SocialExemptionLeft(const TPayrollItem& AItem, const TPayrollItems& APersonItems, Currency APreviousExempt)
{
    // A negative figure from before counts as zero, so it cannot raise the limit.
    Currency used = MaxCurrency(Currency(), APreviousExempt);
    // An item without a payment day belongs to no year, so only the earlier use is deducted.
    if (AItem.PaymentDate != 0) {
        const int year = PpYearOf(AItem.PaymentDate);
        // The cast drops the time of day, so payments on the same day compare as equal.
        const qint64 day = static_cast<qint64>(AItem.PaymentDate);
        for (const TPayrollItem& other : APersonItems) {
            if (other.PaymentDate == 0 || PpYearOf(other.PaymentDate) != year)
                continue;
            const qint64 otherDay = static_cast<qint64>(other.PaymentDate);
            // On one day the lower id counts as earlier. If items 7 and 9 are paid on the same day
            // with 300 and 200 exempt, slip 7 shows the limit less 300 and slip 9 the limit less
            // 500. Later payments are left out, so a slip printed again keeps its figure when they
            // are added.
            if (otherDay < day || (otherDay == day && other.Id <= AItem.Id))
                used += other.SocialExempt;
        }
    }
    // Stops at zero when more than the limit has been used.
    return MaxCurrency(Currency(), SocialFundYearlyExemptLimit - used);
}

TPrintDocument FillPayrollDocument(const TCompany& ACompany, const TPayroll& APayroll, const TPayrollItems& AItems)
{
    TPrintDocument document = TPrintDocument::Make(
        QStringLiteral("Lista płac ") + APayroll.Number,
        Format(QStringLiteral("Wynagrodzenia za %s (%s), wypłata %s"), APayroll.PeriodText(), PrintMonth(APayroll.Year, APayroll.Month),
               PrintDate(APayroll.PaymentDate)),
        true);
    // The sections print in the order they are added. The employer's section has to come second,
    // as the approval lines at its end close the whole document.
    AddPrintSection(document, PpListSection(ACompany, APayroll, AItems));
    AddPrintSection(document, PpPayerSection(APayroll, AItems));
    return document;
}

// Lays out one payslip from records already loaded; the caller must pass the contract, terms and
// person that belong to AItem. The two exemption amounts are used only when the item has social
// fund benefits and may otherwise be zero. Nothing is computed from the rows: each amount comes
// ready from the item or the arguments.
TPrintDocument FillPayslipDocument(const TCompany& ACompany, const TPayroll& APayroll, const TPayrollItem& AItem,
                                   const TEmploymentContract& AContract, const TEmploymentTerms& ATerms,
                                   const TContractPerson& APerson, Currency APreviousExempt, Currency AExemptLeft)
{
    const QString fullName = APerson.FullName();
    TPrintDocument document = TPrintDocument::Make(QStringLiteral("Pasek wypłaty"),
                                                   Format(QStringLiteral("%s - %s"), fullName, APayroll.PeriodText()), false);
    TPrintSection section = TPrintSection::Make(QStringLiteral("Pasek wypłaty - ") + APayroll.PeriodText());
    section.AddPair(QStringLiteral("Pracodawca"), PrintEmployer(ACompany));
    section.AddPair(QStringLiteral("Pracownik"), fullName);
    section.AddPair(QStringLiteral("Umowa o pracę"),
                    Format(QStringLiteral("%s - %s, etat %s"), AContract.Number, ATerms.Position, ATerms.WorkTimeText()));
    section.AddPair(QStringLiteral("Lista płac"), APayroll.Number);
    section.AddPair(QStringLiteral("Za miesiąc"), APayroll.PeriodText());
    section.AddPair(QStringLiteral("Dzień wypłaty"), PrintDate(APayroll.PaymentDate));
    // The period is printed only when the employment did not cover the whole month.
    if (!AItem.IsFullMonth())
        section.AddPair(QStringLiteral("Okres zatrudnienia w miesiącu"), PrintItemPeriod(AItem));
    section.AddPair(QStringLiteral("Godziny"),
                    Format(QStringLiteral("%s (wymiar miesiąca %s)"), PrintAmount(AItem.WorkHours), PrintAmount(AItem.MonthHours)));

    section.AddColumn(QStringLiteral("Pozycja"), 70, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Kwota"), 30, TPrintAlign::paRight);
    // Refunds are paid out beside the gross, so they come after the deductions.
    for (const TPayComponent& c : AItem.Components)
        if (!PayComponentKindIsOutsideGross(c.Kind))
            PpAddAmountRow(section, c.Name, c.Amount);
    // The components above are the parts of this amount; the bold row closes them before the
    // contributions begin.
    PpAddAmountRow(section, QStringLiteral("Wynagrodzenie brutto"), AItem.Gross, true);
    PpAddAmountRow(section, QStringLiteral("Składka emerytalna (pracownik)"), AItem.PensionInsured);
    PpAddAmountRow(section, QStringLiteral("Składka rentowa (pracownik)"), AItem.DisabilityInsured);
    PpAddAmountRow(section, QStringLiteral("Składka chorobowa"), AItem.Sickness);
    PpAddAmountRow(section, QStringLiteral("Składka na ubezpieczenie zdrowotne"), AItem.Health);
    // From here on, rows that do not concern everyone are printed only when positive, while costs,
    // tax base and tax appear even as zero.
    if (AItem.PpkIncome > Currency())
        PpAddAmountRow(section, QStringLiteral("Przychód z wpłat PPK pracodawcy (opodatkowany, bez wypłaty)"), AItem.PpkIncome);
    if (AItem.ExemptRevenue > Currency())
        PpAddAmountRow(section, QStringLiteral("Przychód zwolniony z podatku (") + BillReliefText(AItem.Relief) + QLatin1Char(')'),
                       AItem.ExemptRevenue);
    // The exemption rows go together. The remaining limit is printed even when it is zero, since
    // that tells the employee that further benefits are taxed.
    if (AItem.SocialBenefits > Currency()) {
        PpAddAmountRow(section, QStringLiteral("W tym przychód zwolniony z podatku (ZFŚS, art. 21 ust. 1 pkt 67)"), AItem.SocialExempt);
        if (APreviousExempt > Currency())
            PpAddAmountRow(section, QStringLiteral("Zwolnienie ZFŚS wykorzystane w roku u poprzedniego programu"), APreviousExempt);
        PpAddAmountRow(section, QStringLiteral("Pozostały limit zwolnienia świadczeń z ZFŚS w roku"), AExemptLeft);
    }
    PpAddAmountRow(section, QStringLiteral("Koszty uzyskania przychodu"), AItem.Costs);
    PpAddAmountRow(section, QStringLiteral("Podstawa obliczenia zaliczki"), AItem.TaxBase);
    if (AItem.Pit2Reduction > Currency())
        PpAddAmountRow(section, QStringLiteral("Kwota zmniejszająca zaliczkę (PIT-2)"), AItem.Pit2Reduction);
    PpAddAmountRow(section, QStringLiteral("Zaliczka na podatek dochodowy"), AItem.Tax);
    if (AItem.PpkEmployee > Currency())
        PpAddAmountRow(section, QStringLiteral("Wpłata podstawowa PPK pracownika"), AItem.PpkEmployee);
    if (AItem.PpkEmployeeExtra > Currency())
        PpAddAmountRow(section, QStringLiteral("Wpłata dodatkowa PPK pracownika"), AItem.PpkEmployeeExtra);
    if (AItem.NoPayout > Currency())
        PpAddAmountRow(section, QStringLiteral("Świadczenia bez wypłaty (przelew z rachunku ZFŚS, rzeczowe, bony)"), AItem.NoPayout);
    // Each deduction gets its own row; their sum and the amount protected from deductions follow
    // in the notes.
    for (const TItemDeduction& d : AItem.Deductions)
        PpAddAmountRow(section, QStringLiteral("Potrącenie: ") + d.Description, d.Amount);
    // The second pass over the components prints the refunds that the first one left out. A new
    // kind outside the gross needs its own branch here, or it would appear in neither pass.
    for (const TPayComponent& c : AItem.Components) {
        if (c.Kind == TPayComponentKind::pckPpkRefund)
            PpAddAmountRow(section, c.Name + QStringLiteral(" - pobranej w miesiącu deklaracji rezygnacji (art. 23 ust. 4 ustawy o PPK)"),
                           c.Amount);
        else if (c.Kind == TPayComponentKind::pckTripRefund)
            PpAddAmountRow(section, c.Name + QStringLiteral(" (bez składek i podatku)"), c.Amount);
    }
    // The payout is the item's stored net amount, not a sum of the rows above, some of which are
    // only informative.
    section.AddTotal({QStringLiteral("Do wypłaty"), PrintZloty(AItem.Net)});

    // The employer's contributions do not reduce the payout, so they stand in the notes and not
    // among the rows.
    QString notes = Format(QStringLiteral("Składki finansowane przez pracodawcę (informacyjnie): emerytalna %s, rentowa %s, wypadkowa %s, "
                                          "Fundusz Pracy i Solidarnościowy %s, FGŚP %s. Koszt pracodawcy: %s."),
                           PrintZloty(AItem.PensionPayer), PrintZloty(AItem.DisabilityPayer), PrintZloty(AItem.Accident),
                           PrintZloty(AItem.LaborFund), PrintZloty(AItem.Fgsp), PrintZloty(AItem.EmployerCost()));
    // Names the base as well, so the employee can check the contribution against it.
    if (AItem.PpkEmployerTotal() > Currency())
        notes += Format(QStringLiteral(" Wpłaty PPK pracodawcy: %s (podstawa %s) - przychód pracownika w miesiącu wpłaty do instytucji "
                                       "finansowej."),
                        PrintZloty(AItem.PpkEmployerTotal()), PrintZloty(AItem.PpkBase));
    if (!AItem.Deductions.isEmpty())
        notes += Format(QStringLiteral(" Potrącenia razem: %s (kwota wolna od potrąceń %s)."), PrintZloty(AItem.DeductionTotal),
                        PrintZloty(AItem.FreeAmount));
    section.Notes = notes;
    AddPrintSection(document, section);
    return document;
}

// Uses only the id of APayroll and reads the rest again, so the print shows what is stored and not
// what a window may still hold. A missing payroll or company raises EPayrollError, and no partial
// document is made.
TPrintDocument PayrollDocument(TPayrollRepository& ARepository, const TPayroll& APayroll)
{
    TPayroll payroll;
    if (!ARepository.FindPayroll(APayroll.Id, payroll))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    TCompany company;
    if (!ARepository.Companies().FindById(payroll.CompanyId, company))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy listy płac."));
    return FillPayrollDocument(company, payroll, ARepository.GetItems(payroll.Id));
}

// Reads the item again by its id and follows its keys to the payroll, contract, person and
// company. The order matters, because the company's id comes from the payroll and the other keys
// from the item. Any record not found ends it with EPayrollError.
TPrintDocument PayslipDocument(TPayrollRepository& ARepository, const TPayrollItem& AItem)
{
    TPayrollItem item;
    if (!ARepository.FindItem(AItem.Id, item))
        throw EPayrollError(QStringLiteral("Nie znaleziono pozycji listy płac."));
    TPayroll payroll;
    if (!ARepository.FindPayroll(item.PayrollId, payroll))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    TEmploymentContract contract;
    if (!ARepository.FindContract(item.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę."));
    TContractPerson person;
    if (!ARepository.Persons().FindPerson(item.PersonId, person))
        throw EPayrollError(QStringLiteral("Nie znaleziono pracownika."));
    TCompany company;
    if (!ARepository.Companies().FindById(payroll.CompanyId, company))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy listy płac."));
    // Takes the terms of the last day the item covers: for an item from 1 to 15 March those of 15
    // March. Without a period the end of the payroll's month is used.
    const TEmploymentTerms terms = ARepository.TermsOn(contract, item.PeriodTo != 0 ? item.PeriodTo : payroll.MonthEnd());

    Currency previousExempt;
    Currency exemptLeft;
    // Without social fund benefits both amounts stay zero and the fund is not read;
    // FillPayslipDocument tests the same condition and leaves their rows out.
    if (item.SocialBenefits > Currency()) {
        TSocialFundRepository fund(&ARepository);
        // The year is that of the payment and not of the month worked: December's pay paid out on
        // 5 January uses the new year's limit.
        previousExempt = fund.PreviousExempt(item.PersonId, PpYearOf(item.PaymentDate));
        // The person's items are passed unfiltered, since SocialExemptionLeft picks the year and
        // the earlier payments itself.
        exemptLeft = SocialExemptionLeft(item, ARepository.GetPersonItems(item.PersonId), previousExempt);
    }
    return FillPayslipDocument(company, payroll, item, contract, terms, person, previousExempt, exemptLeft);
}

// The callback keeps only the pointer, so the repository must outlive it. The document is built
// anew at each call, and an EPayrollError from the loading reaches whoever calls it.
TPayrollPrintProc TPayrollPrint::PayrollPrintProc(TPayrollRepository* ARepository)
{
    return [ARepository](const TPayroll& APayroll) { TPrintReport::ShowDocument(PayrollDocument(*ARepository, APayroll)); };
}

// The same arrangement for a single payslip, with the same demand on the repository's lifetime.
TPayslipPrintProc TPayrollPrint::PayslipPrintProc(TPayrollRepository* ARepository)
{
    return [ARepository](const TPayrollItem& AItem) { TPrintReport::ShowDocument(PayslipDocument(*ARepository, AItem)); };
}
