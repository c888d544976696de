/*
 * Builds the printable letters a payer sends to the bailiff about a seizure: the reply, the notice
 * that employment or a contract ended, and the notice of changed circumstances.
 * DeductionLetterDocument is the entry point: it checks the title, reloads it from the repository,
 * picks the caption and legal basis, adds the common data section and hands over to one builder
 * per letter kind. The builders read the payroll and contract data through the repository, append
 * sections to the same document and end with the signature block. The Item functions at the end
 * split one payroll item into wage, social insurance benefit and other payments, and the wage
 * tables and the deduction forecast both rest on that split.
 */
#include "payroll/additions/windows/uDeductionLetters.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Paragraphs inside a section's Notes are separated by this break, since the notices and the
// signature are one running text.
const QString LetterBreak = QStringLiteral("\r\n");

QString DlSpaces(int ACount) { return QString(ACount, u' '); }

// A * ANumerator / ADenominator to the grosz, halves away from zero, in one exact step: MulDiv keeps four
// places, so dividing by a hundred more and scaling back rounds at the grosz and nowhere else.
Currency DlShare(Currency AAmount, std::int64_t ANumerator, std::int64_t ADenominator)
{
    // 100.00 shared 1/3 gives 100.00 / 300 = 0.3333, and times 100 that is 33.33. A plain MulDiv
    // by 3 would keep 33.3333 and need a second rounding. The denominator must not be zero, which
    // both callers check first.
    return Currency::MulDiv(AAmount, ANumerator, ADenominator * 100, TRoundingMode::HalfAwayFromZero) * 100;
}

// The first day of the month AMonthsBack months before the month of ADay.
void DlMonthBefore(TDateTime ADay, int AMonthsBack, int& AYear, int& AMonth)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    // Months are counted from year zero with January as 0, so stepping back over a new year needs
    // no special case. For February 2024 and three months back: 2024 * 12 + 1 - 3 = 24286, which
    // divides into year 2023 and remainder 10, so November 2023.
    const int index = y * 12 + (m - 1) - AMonthsBack;
    AYear = index / 12;
    AMonth = index % 12 + 1;
}

// Joins the numbers with commas in the order they first appear, dropping empty ones and repeats,
// so a payroll or bill met twice in one month is named once. Nothing to join gives an empty cell.
QString DlJoinDistinct(const QStringList& ANumbers)
{
    QStringList seen;
    for (const QString& n : ANumbers)
        if (!n.isEmpty() && !seen.contains(n))
            seen << n;
    return seen.join(QStringLiteral(", "));
}

bool DlInMonth(TDateTime ADay, int AYear, int AMonth)
{
    // Zero means no date here, and without this check it would be decoded as if it were a real
    // day.
    if (ADay == 0)
        return false;
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y == AYear && m == AMonth;
}

// One calendar month of the reply's look-back period, with Month running from 1 to 12 as
// DlMonthBefore delivers it.
struct TDlMonth {
    int Year = 0;
    int Month = 0;
};

// Fills two tables in one pass over the months: wages, and social insurance benefits, which are
// kept out of the wage figures because other deduction rules apply to them. Each month gets a row
// even when nothing was paid, so the letter shows zero amounts and not a gap. The wage table goes
// into the document in every case, the benefit table only when some benefit was found.
void AddWageSections(TPrintDocument& ADocument, const TPayrollItems& AItems, const QList<TDlMonth>& AMonths)
{
    TPrintSection wages = TPrintSection::Make(QStringLiteral("1. Wynagrodzenie za pracę za trzy miesiące poprzedzające zajęcie (art. 882 § 1 pkt 1 KPC)"));
    wages.AddColumn(QStringLiteral("Miesiąc"), 14, TPrintAlign::paLeft);
    wages.AddColumn(QStringLiteral("Lista płac"), 16, TPrintAlign::paLeft);
    wages.AddColumn(QStringLiteral("Brutto"), 16, TPrintAlign::paRight);
    wages.AddColumn(QStringLiteral("Składki, zaliczka PIT, PPK"), 20, TPrintAlign::paRight);
    wages.AddColumn(QStringLiteral("Netto"), 16, TPrintAlign::paRight);
    wages.AddColumn(QStringLiteral("Potrącenia"), 14, TPrintAlign::paRight);

    TPrintSection benefits = TPrintSection::Make(QStringLiteral("Zasiłki z ubezpieczenia społecznego wypłacane dłużnikowi przez płatnika (art. 882 § 1 pkt 1 KPC)"));
    benefits.AddColumn(QStringLiteral("Miesiąc"), 14, TPrintAlign::paLeft);
    benefits.AddColumn(QStringLiteral("Lista płac"), 16, TPrintAlign::paLeft);
    benefits.AddColumn(QStringLiteral("Brutto"), 16, TPrintAlign::paRight);
    benefits.AddColumn(QStringLiteral("Zaliczka PIT, zdrowotna"), 20, TPrintAlign::paRight);
    benefits.AddColumn(QStringLiteral("Netto"), 16, TPrintAlign::paRight);

    bool anyItem = false;
    Currency nonWage, benefitTotal;
    for (const TDlMonth& m : AMonths) {
        Currency gross, net, deducted, benefitGross, benefitNet;
        QStringList numbers, benefitNumbers;
        for (const TPayrollItem& item : AItems) {
            // Items are matched by their own Year and Month, unlike contract bills, which
            // AddOtherIncomeSection matches by payment date.
            if (item.Year != m.Year || item.Month != m.Month)
                continue;
            anyItem = true;
            gross += ItemWageGross(item);
            net += ItemWageNet(item);
            // This is the item's whole deduction total, not just the part taken for the title the
            // letter is about.
            deducted += item.DeductionTotal;
            numbers << item.PayrollNumber;
            // Summed over all the months, because it feeds one sentence in the note and not a
            // column.
            nonWage += ItemNonWageTotal(item);
            const Currency bg = ItemBenefitGross(item);
            // Only items that carry a benefit add their number, so the benefit table doesn't name
            // payrolls that paid wages alone.
            if (bg > Currency()) {
                benefitGross += bg;
                benefitNet += ItemBenefitNet(item);
                benefitNumbers << item.PayrollNumber;
            }
        }
        const QString month = PrintMonth(m.Year, m.Month);
        // The column for contributions and tax is the difference between gross and net, not a sum
        // of separate items, so the three amounts in a row always agree. Any change to ItemWageNet
        // therefore shows up here too.
        wages.AddRow({month, DlJoinDistinct(numbers), LetterAmount(gross), LetterAmount(gross - net), LetterAmount(net),
                      LetterAmount(deducted)});
        benefits.AddRow({month, DlJoinDistinct(benefitNumbers), LetterAmount(benefitGross), LetterAmount(benefitGross - benefitNet),
                         LetterAmount(benefitNet)});
        benefitTotal += benefitGross;
    }
    // The first note depends on whether any payroll item exists in these months, not on the
    // amounts, so an item with a zero wage doesn't produce the statement that nothing was paid.
    if (!anyItem)
        wages.Notes = QStringLiteral("W tych miesiącach płatnik nie wypłacał dłużnikowi wynagrodzenia za pracę.");
    else if (nonWage > Currency())
        wages.Notes = Format(QStringLiteral("Kwoty bez świadczeń, które nie są wynagrodzeniem za pracę (świadczenia z zakładowego funduszu "
                                            "świadczeń socjalnych, świadczenie urlopowe, należności z tytułu podróży służbowej, zwrot wpłat "
                                            "PPK) - w tych miesiącach razem %s; nie podlegają potrąceniom z wynagrodzenia (art. 87 Kodeksu "
                                            "pracy)."),
                             LetterAmount(nonWage));
    AddPrintSection(ADocument, wages);
    if (benefitTotal > Currency()) {
        benefits.Notes = QStringLiteral("Zasiłki (chorobowy, opiekuńczy, macierzyński z podwyższeniem, świadczenie rehabilitacyjne) nie są "
                                        "wynagrodzeniem za pracę - nie ma ich w zestawieniu wynagrodzenia; potrąca się z nich według art. "
                                        "139-141 ustawy o emeryturach i rentach z Funduszu Ubezpieczeń Społecznych.");
        AddPrintSection(ADocument, benefits);
    }
}

// Lists the debtor's income from civil contracts for the same months as the wage table. A bill
// belongs to the month of its PaymentDate, so one without a payment date appears in no row. The
// net column is taken before deductions.
void AddOtherIncomeSection(TPrintDocument& ADocument, const TContractBills& ABills, const QList<TDlMonth>& AMonths)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dochód dłużnika z innych tytułów u płatnika - umowy zlecenia i o dzieło (art. 882 § 1 pkt 1 KPC)"));
    s.AddColumn(QStringLiteral("Miesiąc"), 14, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rachunki"), 30, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Brutto"), 18, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Do wypłaty"), 18, TPrintAlign::paRight);
    bool anyBill = false;
    for (const TDlMonth& m : AMonths) {
        Currency gross, net;
        QStringList numbers;
        for (const TContractBill& b : ABills) {
            if (!DlInMonth(b.PaymentDate, m.Year, m.Month))
                continue;
            anyBill = true;
            gross += b.Gross;
            net += b.NetBeforeDeductions();
            numbers << b.Number;
        }
        s.AddRow({PrintMonth(m.Year, m.Month), DlJoinDistinct(numbers), LetterAmount(gross), LetterAmount(net)});
    }
    if (!anyBill)
        s.Notes = QStringLiteral("Dłużnik nie uzyskiwał u płatnika dochodu z innych tytułów.");
    AddPrintSection(ADocument, s);
}

// Writes the section on how much will be passed on and when, as text only, without a table. With a
// paid payroll item at hand it forecasts the monthly deduction from it; otherwise it states only
// the pay day and the legal limit.
void AddTransferSection(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                        const TDeductionTitles& AOthers, const TPayrollItems& AItems, const QString& APayDay, const QString& AAccount)
{
    const TPayrollItem* latest = nullptr;
    // The forecast uses the item with the latest payment date among all the debtor's items, not
    // only those of the three reported months. Items without a payment date are skipped, and on
    // equal dates the first one met stays.
    for (const TPayrollItem& item : AItems)
        if (item.PaymentDate != 0 && (!latest || item.PaymentDate > latest->PaymentDate))
            latest = &item;
    const QString limit = DeductionKindLimitText(ATitle.Kind);
    QString note;
    if (latest) {
        // Computed once, because the same free amount must drive the deduction and be quoted in
        // the sentence next to it.
        const Currency free = ItemFreeAmount(ARepository, *latest);
        // AAccount is either empty or starts with its own space, which is why the placeholder
        // stands directly after the word before it. The net quoted here is the wage part alone,
        // the same base TitleMonthlyDeduction works on.
        note = Format(QStringLiteral("Zajęte wynagrodzenie będzie przekazywane%s w dniu wypłaty wynagrodzenia (termin wypłaty u płatnika: %s). "
                                     "Przy obecnym wynagrodzeniu (netto %s, lista płac %s) potrącenie z tytułu tego zajęcia wyniesie %s "
                                     "miesięcznie - w granicach art. 87 Kodeksu pracy (%s), z uwzględnieniem kwoty wolnej %s i innych zajęć."),
                      AAccount, APayDay, LetterAmount(ItemWageNet(*latest)), latest->PayrollNumber,
                      LetterAmount(TitleMonthlyDeduction(ATitle, AOthers, *latest, free)), limit, LetterAmount(free));
    } else {
        note = Format(QStringLiteral("Zajęte wynagrodzenie będzie przekazywane%s w dniu wypłaty wynagrodzenia (termin wypłaty u płatnika: %s) "
                                     "w granicach art. 87 Kodeksu pracy (%s)."),
                      AAccount, APayDay, limit);
    }
    // A title without a debt amount has no ceiling to announce, so the sentence is left out.
    if (ATitle.Debt > Currency())
        note += Format(QStringLiteral(" Potrącenia - do wysokości egzekwowanej należności %s."), LetterAmount(ATitle.Debt));
    TPrintSection s = TPrintSection::Make(QStringLiteral("2. Kwota i terminy przekazywania zajętego wynagrodzenia (art. 882 § 1 pkt 2 KPC)"));
    s.Notes = note;
    AddPrintSection(ADocument, s);
}

// Writes the statement on claims from civil contracts. The table lists every contract that wasn't
// cancelled, including ended ones, while the note depends only on those still in force on
// AReference.
void AddClaimsSection(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                      const TContractBills& ABills, TDateTime AReference, const QString& AAccount)
{
    // When the title also covers wages, numbers 1 and 2 are already used by the wage and transfer
    // sections, so this one goes unnumbered. For a title on contracts alone it is the first
    // numbered section, and AddReplySections then numbers the closing one 2.
    const QString caption = DeductionScopeCoversWages(ATitle.Scope) ? QStringLiteral("Wierzytelności z umów zlecenia i o dzieło")
                                                                    : QStringLiteral("1. Wierzytelności dłużnika z umów zlecenia i o dzieło");
    TPrintSection s = TPrintSection::Make(caption + QStringLiteral(" (art. 896 § 2 KPC)"));
    s.AddColumn(QStringLiteral("Umowa"), 16, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 16, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Zawarta"), 11, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Okres"), 20, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Wynagrodzenie"), 18, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Ochrona (art. 833 § 2¹)"), 14, TPrintAlign::paLeft);
    int inForce = 0;
    bool allProtected = true;
    for (const TCivilContract& c : ARepository.Persons().GetContracts(ATitle.CompanyId, ATitle.PersonId, 0)) {
        if (c.Status == cstCancelled)
            continue;
        // No end date means the contract runs on, and one ending on the reference day itself still
        // counts as in force.
        if (c.EndDate == 0 || c.EndDate >= AReference) {
            ++inForce;
            // A single contract in force without protection turns this off for good, and the note
            // then says the claim is passed on in full. Ended contracts have no influence on it.
            allProtected = allProtected && c.EnforcementProtected;
        }
        const QString period = LetterDate(c.StartDate) + QStringLiteral(" - ")
                               + (c.EndDate == 0 ? QStringLiteral("bez terminu") : LetterDate(c.EndDate));
        // An hourly contract has a rate and no fixed sum, so the rate is printed with its unit.
        const QString pay = c.PayKind == cpkHourly ? LetterAmount(c.HourlyRate) + QStringLiteral(" / godz.") : LetterAmount(c.Amount);
        s.AddRow({c.Number, ContractKindText(c.Kind), LetterDate(c.ConclusionDate), period, pay,
                  c.EnforcementProtected ? QStringLiteral("tak") : QStringLiteral("nie")});
    }
    Currency unpaid;
    // Draft bills are the ones counted as not yet paid out, whatever their date, at the amount
    // before deductions.
    for (const TContractBill& b : ABills)
        if (b.Status == cbsDraft)
            unpaid += b.NetBeforeDeductions();
    // Without a contract in force the note denies the claim, and neither the unpaid sum nor the
    // protection flag is used.
    if (inForce > 0)
        s.Notes = Format(QStringLiteral("Zajęta wierzytelność przysługuje dłużnikowi z umów wymienionych w tabeli (wynagrodzenie według "
                                        "rachunków; rachunki niewypłacone: %s do wypłaty). Wierzytelność uznaję i nie odmawiam zapłaty: "
                                        "zajęte kwoty będą przekazywane%s w dniu wypłaty wynagrodzenia z rachunku - %s."),
                         LetterAmount(unpaid), AAccount,
                         allProtected ? QStringLiteral("w granicach art. 87 i 87¹ Kodeksu pracy (świadczenia powtarzające się, których "
                                                       "celem jest zapewnienie utrzymania - art. 833 § 2¹ KPC)")
                                      : QStringLiteral("w całości (umowa bez ochrony z art. 833 § 2¹ KPC)"));
    else
        s.Notes = QStringLiteral("Zajęta wierzytelność nie przysługuje dłużnikowi - płatnik nie ma z dłużnikiem obowiązującej umowy "
                                 "zlecenia ani o dzieło.");
    AddPrintSection(ADocument, s);
}

} // namespace

QString DeductionLetterKindText(TDeductionLetterKind AKind)
{
    switch (AKind) {
    case dlkReply:
        return QStringLiteral("Odpowiedź na zajęcie (art. 882 § 1 / art. 896 § 2 KPC)");
    case dlkEnd:
        return QStringLiteral("Zawiadomienie o ustaniu zatrudnienia lub zakończeniu umowy (art. 884 § 2 KPC)");
    case dlkChange:
        return QStringLiteral("Zawiadomienie o zmianie okoliczności - zbieg egzekucji (art. 882 § 2 KPC)");
    }
    // Reached only by a value outside the enumeration, and gives an empty text.
    return {};
}

TDeductionLetterOptions TDeductionLetterOptions::New(TDeductionLetterKind AKind, TDateTime ADate)
{
    TDeductionLetterOptions o;
    o.Kind = AKind;
    // The time of day is dropped because the date is later compared with the titles' end dates:
    // with 14:00 left in it, a title whose last day is the letter's day would already look
    // expired.
    o.Date = DateOf(ADate);
    return o;
}

QString LetterAmount(Currency AAmount) { return PrintAmount(AAmount) + QStringLiteral(" zł"); }

QString LetterDate(TDateTime ADate) { return ADate == 0 ? QStringLiteral("-") : PrintDate(ADate); }

// Takes the town out of the second address line: "00-001 Warszawa" gives "Warszawa". A line that
// doesn't start with a postal code of that form is returned whole, only trimmed.
QString CompanyCityText(const TCompany& ACompany)
{
    static const QRegularExpression postal(QStringLiteral("^\\d{2}-\\d{3}\\s+(.+)$"));
    const QString line = ACompany.AddressLine2.trimmed();
    const QRegularExpressionMatch m = postal.match(line);
    return m.hasMatch() ? m.captured(1).trimmed() : line;
}

// Finds the day on which the last of the debtor's contracts within the title's scope ends; for a
// title covering both kinds the later end wins. The result is 0 when at least one contract has no
// end date, and also when there is no contract at all, so the caller can't tell these two apart.
TDateTime DeductionLetterEndDate(TPayrollRepository& ARepository, const TDeductionTitle& ATitle)
{
    bool openEnded = false;
    TDateTime latest = 0;
    const auto take = [&](TDateTime AEnd) {
        // One open-ended contract outweighs all known end dates, since the relation with the
        // debtor then has no end yet.
        if (AEnd == 0)
            openEnded = true;
        else if (AEnd > latest)
            latest = AEnd;
    };
    if (DeductionScopeCoversWages(ATitle.Scope))
        for (const TEmploymentContract& c : ARepository.GetContracts(ATitle.CompanyId, ATitle.PersonId))
            if (c.PersonId == ATitle.PersonId)
                take(c.EndDate);
    if (DeductionScopeCoversContracts(ATitle.Scope))
        for (const TCivilContract& c : ARepository.Persons().GetContracts(ATitle.CompanyId, ATitle.PersonId, 0))
            if (c.Status != cstCancelled)
                take(c.EndDate);
    return openEnded ? 0 : latest;
}

// Builds the heading data common to the three letters: place and day, payer, addressee, case
// reference, debtor and scope. Addresses and the day of service are left out when unknown, so no
// empty labels are printed.
TPrintSection LetterDataSection(const TCompany& ACompany, const TContractPerson& APerson, const TDeductionTitle& ATitle,
                                const TDeductionLetterOptions& AOptions)
{
    static const QRegularExpression leading(QStringLiteral("^[, ]+"));
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dane pisma"));
    QString placeAndDay = (AOptions.Place + QStringLiteral(", ") + PrintDate(AOptions.Date)).trimmed();
    // Without a place the text would begin with a comma, which trimmed() doesn't remove, so
    // leading commas and spaces are cut off.
    placeAndDay.remove(leading);
    s.AddPair(QStringLiteral("Miejscowość i data"), placeAndDay);
    s.AddPair(QStringLiteral("Płatnik (pracodawca, zleceniodawca)"),
              (ACompany.Name + (ACompany.Nip.isEmpty() ? QString() : QStringLiteral(", NIP ") + ACompany.NipText())).trimmed());
    const QString address = (ACompany.AddressLine1 + u' ' + ACompany.AddressLine2).trimmed();
    if (!address.isEmpty())
        s.AddPair(QStringLiteral("Adres płatnika"), address);
    s.AddPair(QStringLiteral("Adresat"),
              (ATitle.Creditor + u' ' + (ATitle.Address1 + u' ' + ATitle.Address2).trimmed()).trimmed());
    s.AddPair(QStringLiteral("Sygnatura sprawy"), ATitle.Reference);
    s.AddPair(QStringLiteral("Dłużnik"),
              (APerson.FullName() + (APerson.Pesel.isEmpty() ? QString() : QStringLiteral(", PESEL ") + APerson.Pesel)).trimmed());
    const QString debtorAddress = APerson.AddressText();
    if (!debtorAddress.isEmpty())
        s.AddPair(QStringLiteral("Adres dłużnika"), debtorAddress);
    s.AddPair(QStringLiteral("Egzekucja"), DeductionKindText(ATitle.Kind));
    s.AddPair(QStringLiteral("Zajęcie obejmuje"), DeductionScopeText(ATitle.Scope));
    if (ATitle.ServedDate != 0)
        s.AddPair(QStringLiteral("Zajęcie doręczono"), PrintDate(ATitle.ServedDate));
    return s;
}

// Table of enforcement titles used by both the reply and the change notice. A title without a debt
// amount is shown as a current obligation and not as zero zloty.
TPrintSection SeizuresSection(const QString& ACaption, const TDeductionTitles& ATitles)
{
    TPrintSection s = TPrintSection::Make(ACaption);
    s.AddColumn(QStringLiteral("Egzekucja"), 24, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Komornik / wierzyciel"), 28, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Sygnatura"), 14, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Doręczono"), 10, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Zadłużenie"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Potrącono"), 12, TPrintAlign::paRight);
    for (const TDeductionTitle& t : ATitles)
        s.AddRow({DeductionKindText(t.Kind), t.Creditor, t.Reference, LetterDate(t.ServedDate),
                  t.Debt > Currency() ? LetterAmount(t.Debt) : QStringLiteral("bieżące"), LetterAmount(t.DeductedTotal())});
    return s;
}

// Returns the dotted line with its caption, set to the right by spaces, and the signatory's name
// when given. It begins with two breaks because callers append it straight to the text of their
// last note.
QString LetterSignature(const TDeductionLetterOptions& AOptions)
{
    QString text = LetterBreak + LetterBreak + DlSpaces(66) + QString(52, u'.') + LetterBreak + DlSpaces(72)
                   + QStringLiteral("podpis płatnika");
    if (!AOptions.Signatory.isEmpty())
        text += LetterBreak + DlSpaces(66) + AOptions.Signatory;
    return text;
}

// Returns the person's enforcement titles still valid on ADay, leaving out the one with
// AExcludedId. A title without an end date stays valid, and the end date itself is included. The
// reply excludes its own title to list the others, while the change notice passes 0 to show them
// all.
TDeductionTitles OtherEnforcementTitles(TPayrollRepository& ARepository, const TDeductionTitle& ATitle, TDateTime ADay,
                                        qint32 AExcludedId)
{
    TDeductionTitles result;
    for (const TDeductionTitle& t : ARepository.GetDeductions(ATitle.CompanyId, ATitle.PersonId))
        if (t.Id != AExcludedId && DeductionKindIsEnforcement(t.Kind) && (t.DateTo == 0 || t.DateTo >= ADay))
            TDeductionTitleArrayHelper::Add(result, t);
    return result;
}

// Writes the end notice: a table of everything deducted for this title, then a note with the end
// date, the remaining debt and the new employer, closed by the signature.
void AddEndNoticeSections(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                          const TDeductionLetterOptions& AOptions)
{
    // A date given in the options has priority over the one worked out from the contracts. If both
    // are 0, the letter prints a dash in its place.
    const TDateTime end = AOptions.EndDate != 0 ? AOptions.EndDate : DeductionLetterEndDate(ARepository, ATitle);
    // A title with Id 0 hasn't been stored, so there is no history to ask for and only the prior
    // amount can appear.
    const TDeductionHistoryLines history =
        ATitle.Id != 0 ? ARepository.GetDeductionHistory(ATitle.CompanyId, ATitle.Id) : TDeductionHistoryLines();
    TPrintSection s = TPrintSection::Make(QStringLiteral("Kwoty potrącone z tytułu zajęcia"));
    s.AddColumn(QStringLiteral("Dzień wypłaty"), 20, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Lista płac / rachunek"), 40, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Kwota"), 20, TPrintAlign::paRight);
    Currency total;
    // Deductions made before the data was kept here have no payroll or payment day, so they enter
    // as one row and count towards the total.
    if (ATitle.PriorDeducted > Currency()) {
        s.AddRow({QString(), QStringLiteral("przed przejściem do programu"), LetterAmount(ATitle.PriorDeducted)});
        total += ATitle.PriorDeducted;
    }
    for (const TDeductionHistoryLine& line : history) {
        s.AddRow({LetterDate(line.PaymentDate), line.PayrollNumber, LetterAmount(line.Amount)});
        total += line.Amount;
    }
    s.AddTotal({QStringLiteral("Razem potrącono"), QString(), LetterAmount(total)});

    // Only a title limited to contracts speaks of a contract ending; one that covers both kinds
    // uses the wording about employment.
    const bool contractsOnly = ATitle.Scope == TDeductionScope::dsContracts;
    QString note = Format(QStringLiteral("Uprzejmie informuję, że z dniem %s %s. Z tytułu zajęcia potrącono łącznie %s"), LetterDate(end),
                          contractsOnly ? QStringLiteral("zakończyła się umowa z dłużnikiem (zlecenia / o dzieło)")
                                        : QStringLiteral("ustało zatrudnienie dłużnika"),
                          LetterAmount(total));
    // The remainder is held at zero, so deductions above the debt don't print as a negative
    // amount. With a debt of 5000, 1200 deducted earlier and three deductions of 500, the total is
    // 2700 and 2300 remains.
    if (ATitle.Debt > Currency())
        note += Format(QStringLiteral(", do potrącenia pozostało %s"), LetterAmount(MaxCurrency(Currency(), ATitle.Debt - total)));
    // The full stop comes after the optional remainder, which continues the same sentence.
    note += u'.';
    if (DeductionScopeCoversWages(ATitle.Scope))
        note += QStringLiteral(" W świadectwie pracy zamieszczono informację o zajęciu wynagrodzenia (komornik, sygnatura, kwoty potrącone).");
    if (!AOptions.NewEmployer.isEmpty())
        note += Format(QStringLiteral(" Nowym pracodawcą dłużnika jest: %s. Przesłano mu zawiadomienie o zajęciu wraz z dokumentami - "
                                      "zajęcie obowiązuje u nowego pracodawcy od chwili dojścia zawiadomienia (art. 884 § 2 KPC)."),
                       AOptions.NewEmployer);
    else
        note += QStringLiteral(" Nowy pracodawca dłużnika nie jest płatnikowi znany.");
    note += LetterBreak + LetterBreak + QStringLiteral("Do wiadomości: dłużnik.") + LetterSignature(AOptions);
    s.Notes = note;
    AddPrintSection(ADocument, s);
}

// Writes the change notice: the table of seizures, the reason for the change, the order of
// deductions and the signature.
void AddChangeNoticeSections(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                             const TDeductionLetterOptions& AOptions)
{
    // The excluded Id is 0 so that the letter's own title is listed together with the others. The
    // count below relies on this.
    const TDeductionTitles titles = OtherEnforcementTitles(ARepository, ATitle, AOptions.Date, 0);
    TPrintSection s = SeizuresSection(QStringLiteral("Zajęcia wynagrodzenia i wierzytelności dłużnika u płatnika"), titles);
    QString change = AOptions.Change.trimmed();
    // The user's own description wins. Otherwise fewer than two titles means there is no overlap
    // of enforcements to report, and a general sentence is used; from two up the overlap itself is
    // given as the reason.
    if (change.isEmpty())
        change = TDeductionTitleArrayHelper::Count(titles) < 2
                     ? QStringLiteral("Zmiana okoliczności podanych w odpowiedzi na zajęcie.")
                     : QStringLiteral("Do wynagrodzenia dłużnika skierowano egzekucję także na rzecz innych wierzycieli (zbieg egzekucji) - "
                                      "zajęcia w tabeli.");
    s.Notes = QStringLiteral("Na podstawie art. 882 § 2 KPC zawiadamiam o zmianie okoliczności: ") + change + LetterBreak
              + QStringLiteral("Potrącenia są dokonywane w kolejności: alimenty, inne należności (art. 87 § 2 Kodeksu pracy), a w rodzaju - "
                               "według kolejności zajęć.")
              + LetterBreak + LetterBreak + QStringLiteral("Do wiadomości: wierzyciel.") + LetterSignature(AOptions);
    AddPrintSection(ADocument, s);
}

// Gathers the data once and passes it to the section builders, whose order and numbering depend on
// the title's scope. With wages covered the numbers run 1, 2, 3, with the other sections
// unnumbered between them; for contracts alone they are 1 and 2.
void AddReplySections(TPrintDocument& ADocument, TPayrollRepository& ARepository, const TDeductionTitle& ATitle,
                      const TDeductionLetterOptions& AOptions)
{
    // The look-back is counted from the day of service, then from the title's start, then from the
    // letter's date, so there is a reference day even for a title with incomplete dates. The
    // claims section uses the same day to decide which contracts are in force.
    TDateTime reference = ATitle.ServedDate;
    if (reference == 0)
        reference = ATitle.DateFrom;
    if (reference == 0)
        reference = AOptions.Date;
    QList<TDlMonth> months;
    // Counting down puts the oldest month first. A seizure served on 10 April gives January,
    // February and March; the month of service is not included.
    for (int k = 3; k >= 1; --k) {
        TDlMonth m;
        DlMonthBefore(reference, k, m.Year, m.Month);
        months << m;
    }
    // Validity is judged on the letter's date, not on the reference day, so the reply shows the
    // seizures that exist when it is written. Leaving out the own title also matters to
    // TitleMonthlyDeduction, which adds it separately.
    const TDeductionTitles others = OtherEnforcementTitles(ARepository, ATitle, AOptions.Date, ATitle.Id);
    // Items are fetched without a date limit, because the month tables do their own filtering and
    // the transfer section needs the latest item of all.
    const TPayrollItems items = ARepository.GetPersonItems(ATitle.PersonId);
    TContractBillFilter billsOfDebtor;
    billsOfDebtor.PersonId = ATitle.PersonId;
    const TContractBills bills = ARepository.Persons().GetBills(ATitle.CompanyId, billsOfDebtor);
    const QString payDay = ARepository.Persons().GetPayerSettings(ATitle.CompanyId).PayDayText();
    // The leading space belongs to this text, so that sentences with and without an account both
    // read correctly.
    const QString account = ATitle.Account.isEmpty() ? QString() : QStringLiteral(" na rachunek ") + ATitle.Account;

    const bool wages = DeductionScopeCoversWages(ATitle.Scope);
    if (wages) {
        AddWageSections(ADocument, items, months);
        AddOtherIncomeSection(ADocument, bills, months);
        AddTransferSection(ADocument, ARepository, ATitle, others, items, payDay, account);
    }
    if (DeductionScopeCoversContracts(ATitle.Scope))
        AddClaimsSection(ADocument, ARepository, ATitle, bills, reference, account);

    TPrintSection last = SeizuresSection((wages ? QStringLiteral("3. ") : QStringLiteral("2. "))
                                             + QStringLiteral("Przeszkody, inne osoby i egzekucje innych wierzycieli (art. 882 § 1 pkt 3, "
                                                              "art. 896 § 2 KPC)"),
                                         others);
    // This section closes the reply in every scope, which is why the signature is attached here.
    last.Notes = (others.isEmpty()
                      ? QStringLiteral("Inne osoby nie roszczą sobie praw do zajętego wynagrodzenia i wierzytelności, nie toczy się sprawa "
                                       "o nie i nie skierowano do nich egzekucji innych wierzycieli.")
                      : QStringLiteral("Inne osoby nie roszczą sobie praw do zajętego wynagrodzenia i wierzytelności i nie toczy się sprawa "
                                       "o nie. Do wynagrodzenia dłużnika skierowano także egzekucje wymienione w tabeli (zbieg egzekucji) - "
                                       "potrącenia w kolejności: alimenty, inne należności (art. 87 § 2 KP), a w rodzaju - według "
                                       "kolejności zajęć."))
                 + LetterSignature(AOptions);
    AddPrintSection(ADocument, last);
}

TPrintDocument DeductionLetterDocument(TPayrollRepository& ARepository, const TCompany& ACompany, const TDeductionTitle& ATitle,
                                       const TDeductionLetterOptions& AOptions)
{
    // Only alimony and other enforcement titles have such letters. The check comes first, so a
    // wrong kind is refused before anything is read.
    if (!DeductionKindIsEnforcement(ATitle.Kind))
        throw EPayrollError(QStringLiteral("Pisma do komornika dotyczą zajęć - tytułów egzekucji alimentów albo innych należności."));
    TContractPerson debtor;
    if (!ARepository.Persons().FindPerson(ATitle.PersonId, debtor))
        throw EPayrollError(QStringLiteral("Nie znaleziono osoby tytułu potrącenia."));
    // The stored record replaces the caller's copy, so the letter uses saved data. If the title
    // has no Id or can't be found, the caller's copy is used. From here on the code must read
    // title and not ATitle.
    TDeductionTitle title = ATitle;
    if (ATitle.Id != 0) {
        TDeductionTitle stored;
        if (ARepository.FindDeduction(ATitle.Id, stored))
            title = stored;
    }
    QString caption, basis;
    // Caption and basis are needed to create the document, so the kind is examined here and once
    // more below, where the sections are added. A new letter kind has to be handled in both
    // places.
    switch (AOptions.Kind) {
    case dlkReply:
        if (title.Scope == TDeductionScope::dsContracts) {
            caption = QStringLiteral("Oświadczenie dłużnika zajętej wierzytelności");
            basis = QStringLiteral("art. 896 § 2 Kodeksu postępowania cywilnego");
        } else {
            caption = QStringLiteral("Odpowiedź na zajęcie wynagrodzenia za pracę");
            // A title covering both wages and contracts is answered in one letter, so both
            // articles are quoted.
            basis = title.Scope == TDeductionScope::dsBoth ? QStringLiteral("art. 882 § 1 i art. 896 § 2 Kodeksu postępowania cywilnego")
                                                           : QStringLiteral("art. 882 § 1 Kodeksu postępowania cywilnego");
        }
        break;
    case dlkEnd:
        caption = title.Scope == TDeductionScope::dsContracts ? QStringLiteral("Zawiadomienie o zakończeniu umowy z dłużnikiem")
                                                              : QStringLiteral("Zawiadomienie o ustaniu zatrudnienia dłużnika");
        basis = QStringLiteral("art. 884 § 2 Kodeksu postępowania cywilnego");
        break;
    case dlkChange:
        caption = QStringLiteral("Zawiadomienie o zmianie okoliczności");
        basis = QStringLiteral("art. 882 § 2 Kodeksu postępowania cywilnego");
        break;
    }
    TPrintDocument document = TPrintDocument::Make(caption, Format(QStringLiteral("%s - sygn. %s"), basis, title.Reference), false);
    // The data section goes first in all letters, ahead of anything specific to the kind.
    AddPrintSection(document, LetterDataSection(ACompany, debtor, title, AOptions));
    switch (AOptions.Kind) {
    case dlkReply:
        AddReplySections(document, ARepository, title, AOptions);
        break;
    case dlkEnd:
        AddEndNoticeSections(document, ARepository, title, AOptions);
        break;
    case dlkChange:
        AddChangeNoticeSections(document, ARepository, title, AOptions);
        break;
    }
    return document;
}

// ---- the item's amounts ------------------------------------------------------------------------------------

Currency ItemNonWageTaxable(const TPayrollItem& AItem)
{
    using H = TPayComponentArrayHelper;
    // These payments are part of the item's gross but are not wages, so ItemWageGross subtracts
    // them.
    return RoundMoney(H::KindTotal(AItem.Components, TPayComponentKind::pckSocialBenefit)
                      + H::KindTotal(AItem.Components, TPayComponentKind::pckHolidayBenefit)
                      + H::KindTotal(AItem.Components, TPayComponentKind::pckTripTaxable));
}

Currency ItemNonWageTotal(const TPayrollItem& AItem)
{
    // Adds the components paid outside the gross to the taxable ones. This is the figure quoted in
    // the wage table's note, while the gross calculation needs only the taxable part.
    return RoundMoney(ItemNonWageTaxable(AItem) + TPayComponentArrayHelper::OutsideGrossTotal(AItem.Components));
}

Currency ItemBenefitGross(const TPayrollItem& AItem)
{
    using H = TPayComponentArrayHelper;
    // Benefits, maternity pay and the parental top-up are one group for the letters: shown in
    // their own table and removed from the wage figures.
    return RoundMoney(H::BenefitTotal(AItem.Components) + H::MaternityTotal(AItem.Components) + H::ParentalTopUpTotal(AItem.Components));
}

// Works out what remains of the benefits after their tax and their part of the health
// contribution. ItemWageNet subtracts the result, so whatever isn't assigned to the benefits here
// ends up in the wage.
Currency ItemBenefitNet(const TPayrollItem& AItem)
{
    const Currency gross = ItemBenefitGross(AItem);
    if (gross <= Currency())
        return {};
    const Currency rehabilitation = RoundMoney(TPayComponentArrayHelper::RehabilitationTotal(AItem.Components));
    Currency health;
    // Of the benefits, only the rehabilitation part is charged with health contribution, in
    // proportion to its share of the base. With a contribution of 90.00 on a base of 1000.00 and
    // 400.00 of rehabilitation the share is 36.00. The check on the base also prevents a division
    // by zero.
    if (rehabilitation > Currency() && AItem.HealthBase > Currency())
        health = DlShare(AItem.Health, rehabilitation.Raw(), AItem.HealthBase.Raw());
    // The benefit can't be larger than what the item actually leaves after payments outside the
    // gross.
    const Currency cap = RoundMoney(AItem.NetBeforeDeductions() - TPayComponentArrayHelper::OutsideGrossTotal(AItem.Components));
    // Benefits of 1000 with 50 of tax and 36 of health contribution leave 914, but under a cap of
    // 700 the result is 700. The outer limit keeps a negative difference at zero.
    return MaxCurrency(Currency(), MinCurrency(cap, gross - AItem.BenefitTax - AItem.MaternityTax - health));
}

Currency ItemWageGross(const TPayrollItem& AItem)
{
    // Payments outside the gross aren't subtracted, because they were never in it. From a gross of
    // 8000 with 500 of taxable non-wage payments and 1500 of benefits, 6000 is wage.
    return RoundMoney(AItem.Gross - ItemNonWageTaxable(AItem) - ItemBenefitGross(AItem));
}

// Derives the net wage by removing from the item's net whatever isn't wage. It is the base for the
// deduction forecast and the net column of the wage table.
Currency ItemWageNet(const TPayrollItem& AItem)
{
    const Currency refunds = TPayComponentArrayHelper::OutsideGrossTotal(AItem.Components);
    // Despite its name this holds what is left of the taxable non-wage payments after the
    // components without payout are taken off. Those aren't in the net any more, so subtracting
    // them again would lower the wage twice.
    const Currency inKind =
        MaxCurrency(Currency(), ItemNonWageTaxable(AItem) - RoundMoney(TPayComponentArrayHelper::NoPayoutTotal(AItem.Components)));
    // A net of 5200 with 200 of refunds, 200 left from the line above and 800 of net benefits
    // gives a wage of 4000. The result never falls below zero.
    return MaxCurrency(Currency(), RoundMoney(AItem.NetBeforeDeductions() - refunds - inKind - ItemBenefitNet(AItem)));
}

Currency ItemFreeAmount(TPayrollRepository& ARepository, const TPayrollItem& AItem)
{
    // An amount already recorded on the item is used as it stands, without scaling by working
    // time.
    if (AItem.FreeAmount > Currency())
        return AItem.FreeAmount;
    const Currency full = ARepository.ContractFreeAmount(AItem.PersonId, AItem.PaymentDate);
    // For part-time work the full amount is reduced in proportion: 3600 at 1/2 gives 1800.00. Both
    // parts of the fraction must be positive; otherwise the full amount applies.
    if (AItem.WorkTimeNumerator > 0 && AItem.WorkTimeDenominator > 0)
        return DlShare(full, AItem.WorkTimeNumerator, AItem.WorkTimeDenominator);
    return full;
}

// Forecasts what one title would receive from this item's wage by running the allocation over all
// competing titles and picking out its share. AOthers must not contain ATitle, or it would enter
// the allocation twice.
Currency TitleMonthlyDeduction(const TDeductionTitle& ATitle, const TDeductionTitles& AOthers, const TPayrollItem& AItem,
                               Currency AFreeAmount)
{
    TDeductionRequests requests;
    const auto request = [&](const TDeductionTitle& ATitleOf) {
        // Titles limited to contracts don't compete for the wage, so they are left out of the
        // allocation.
        if (DeductionScopeCoversWages(ATitleOf.Scope))
            requests.append(TDeductionRequest{ATitleOf, Currency(), Currency()});
    };
    request(ATitle);
    for (const TDeductionTitle& t : AOthers)
        request(t);
    // The allocation starts from an empty TDeductionMonth, so the forecast doesn't take into
    // account amounts already deducted in that month.
    const TItemDeductions lines = AllocateWageDeductions(ItemWageNet(AItem), TDeductionMonth(), AFreeAmount, requests);
    return TItemDeductionArrayHelper::TitleTotal(lines, ATitle.Id);
}
