/*
 * Builds a payment demand or an interest note from a debtor's overdue invoices and lays it out for
 * printing. BuildDebtLetter checks the options, selects the invoices, settles on a single
 * currency, and works out interest and compensation per invoice; the totals, title and summary are
 * computed from the finished letter on each call. DebtLetterToPrintDocument only formats that
 * letter and calculates no interest itself. Problems that make the letter impossible raise
 * EDebtLetterError, while lesser ones are collected as warnings that appear in both the summary
 * and the printout.
 */
#include "finance/settlements/uDebtCollection.h"

#include "platform/rtl/Format.h"

#include <cmath>

namespace {

// Drops the time of day so that dates compare as whole days: 45000.75 becomes 45000.
TDateTime DebtDay(TDateTime ADay) { return std::floor(ADay); }

bool DebtSameCurrency(const QString& A, const QString& B) { return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0; }

const QString DebtCrLf = QStringLiteral("\r\n");

void AddDebtPartyPairs(TPrintSection& ASection, const QString& ACaption, const TDebtParty& AParty)
{
    ASection.AddPair(ACaption, AParty.Name);
    const QString line1 = AParty.AddressLine1.trimmed();
    const QString line2 = AParty.AddressLine2.trimmed();
    // The comma is used only when both lines have text; otherwise one of them is empty and plain
    // joining returns the other.
    const QString address = (line1.isEmpty() || line2.isEmpty() ? line1 + line2 : line1 + QStringLiteral(", ") + line2).trimmed();
    if (!address.isEmpty())
        ASection.AddPair(QStringLiteral("Adres"), address);
    if (!AParty.TaxId.isEmpty())
        ASection.AddPair(QStringLiteral("NIP"), AParty.TaxId);
}

// One late payment is enough, even a partial one. A payment on the due day itself is on time, one
// made on ADay still counts, and amounts of zero or less are ignored. APaidFrom narrows the search
// to payments from that day on; zero or less means no lower limit. ADay is compared as given, so
// pass a whole day.
bool IsPaidLate(const TDebtInvoice& AInvoice, TDateTime ADay, TDateTime APaidFrom)
{
    const TDateTime due = InterestDueDate(AInvoice.DueDate);
    for (const TInterestPayment& p : AInvoice.Payments) {
        const TDateTime d = DebtDay(p.PaymentDate);
        if (p.Amount > Currency() && d > due && d <= ADay && (APaidFrom <= 0 || d >= DebtDay(APaidFrom)))
            return true;
    }
    return false;
}

} // namespace

// Counted from the document date, not from the interest date: a letter dated the 10th with 7 days
// is payable by the 17th.
TDateTime TDebtLetterOptions::PaymentDeadline() const { return DebtDay(DocumentDate) + PaymentDays; }

// Returns the message for the first problem found, or an empty string when the options can be
// used. BuildDebtLetter raises that message as its exception.
QString TDebtLetterOptions::Validate() const
{
    if (DocumentDate <= 0)
        return QStringLiteral("Podaj datę dokumentu.");
    if (InterestDate <= 0)
        return QStringLiteral("Podaj dzień, do którego liczyć odsetki.");
    if (PaymentDays < 1 || PaymentDays > 90)
        return QStringLiteral("Termin zapłaty: od 1 do 90 dni.");
    // Only an interest note must have a number; a demand without one simply gets a title without
    // it.
    if (Kind == TDebtLetterKind::dlkInterestNote && Number.trimmed().isEmpty())
        return QStringLiteral("Podaj numer noty odsetkowej.");
    if (WithCompensation && InterestKind == TInterestKind::ikStatutory)
        return QStringLiteral("Rekompensata przysługuje tylko w transakcjach handlowych - wybierz odsetki handlowe.");
    return {};
}

// Without a payment history the stored Outstanding is returned and ADay has no effect. With one,
// the amount is worked back from Gross: 1000.00 with 400.00 paid by that day leaves 600.00, and an
// overpaid invoice gives a negative result.
Currency TDebtInvoice::OutstandingOn(TDateTime ADay) const
{
    if (!HasPayments)
        return Outstanding;
    return Gross - Payments.PaidUpTo(ADay);
}

// A plain sum without conversion, which works because BuildDebtLetter admits items of one currency
// only.
Currency TDebtLetter::TotalOutstanding() const
{
    Currency total;
    for (const TDebtLetterItem& i : Items)
        total += i.Outstanding;
    return total;
}

Currency TDebtLetter::TotalInterest() const
{
    Currency total;
    for (const TDebtLetterItem& i : Items)
        total += i.Interest.Interest;
    return total;
}

// This total is in PLN. BuildDebtLetter sets compensation only in PLN letters, so in other
// currencies it is zero.
Currency TDebtLetter::TotalCompensation() const
{
    Currency total;
    for (const TDebtLetterItem& i : Items)
        total += i.Compensation;
    return total;
}

Currency TDebtLetter::TotalDue() const
{
    Currency total = TotalInterest() + TotalCompensation();
    if (Options.Kind == TDebtLetterKind::dlkPaymentDemand)
        total += TotalOutstanding();
    return total;
}

QString TDebtLetter::Title() const
{
    QString title = DebtLetterKindText(Options.Kind);
    const QString number = Options.Number.trimmed();
    if (!number.isEmpty())
        title += QStringLiteral(" nr ") + number;
    return title;
}

QString TDebtLetter::Summary() const
{
    QString s = Format(QStringLiteral("%s: faktury %d, należność %s %s, odsetki do %s: %s %s"), Title(), static_cast<int>(Items.size()),
                       PrintAmount(TotalOutstanding()), CurrencyCode, PrintDate(Options.InterestDate), PrintAmount(TotalInterest()),
                       CurrencyCode);
    if (TotalCompensation() > Currency())
        s += Format(QStringLiteral(", rekompensata %s PLN"), PrintAmount(TotalCompensation()));
    s += QLatin1Char('.');
    for (const QString& w : Warnings)
        s += QLatin1Char(' ') + w;
    return s;
}

QString DebtLetterKindText(TDebtLetterKind AKind)
{
    return AKind == TDebtLetterKind::dlkInterestNote ? QStringLiteral("Nota odsetkowa") : QStringLiteral("Wezwanie do zapłaty");
}

// Commercial interest goes together with the compensation switched on for a note, since Validate
// refuses compensation with statutory interest.
TDebtLetterOptions DefaultDebtLetterOptions(TDebtLetterKind AKind, TDateTime ADay)
{
    TDebtLetterOptions o;
    o.Kind = AKind;
    o.DocumentDate = DebtDay(ADay);
    o.InterestDate = DebtDay(ADay);
    o.PaymentDays = 7;
    o.InterestKind = TInterestKind::ikCommercial;
    o.WithCompensation = AKind == TDebtLetterKind::dlkInterestNote;
    if (AKind == TDebtLetterKind::dlkInterestNote) {
        int y, m, d;
        DecodeDate(DebtDay(ADay), y, m, d);
        // The number is a fixed first proposal for the year, such as NO/1/2024; no earlier notes
        // are looked up, so the caller has to replace it for later ones.
        o.Number = Format(QStringLiteral("NO/1/%d"), y);
    }
    return o;
}

QString EurRateText(double ARate)
{
    // QString::number writes a dot whatever the locale, so the comma is put in by hand: 4.3
    // becomes 4,3000.
    return QString::number(ARate, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Raises EDebtLetterError for invalid options, for no overdue invoice, for an interest calculation
// that reports an error, and for a note with nothing new to charge. A missing euro rate only drops
// the compensation of that invoice and adds a warning.
TDebtLetter BuildDebtLetter(const TDebtLetterOptions& AOptions, const TDebtParty& ACreditor, const QString& ACreditorAccount,
                            const TDebtParty& ADebtor, const QList<TDebtInvoice>& AInvoices, const TReferenceRates& ARates,
                            const TDebtEurRateFunc& AEurRate)
{
    const QString invalid = AOptions.Validate();
    if (!invalid.isEmpty())
        throw EDebtLetterError(invalid);
    TDebtLetter letter;
    letter.Options = AOptions;
    letter.Creditor = ACreditor;
    letter.CreditorAccount = ACreditorAccount;
    letter.Debtor = ADebtor;
    const TDateTime day = DebtDay(AOptions.InterestDate);
    const bool note = AOptions.Kind == TDebtLetterKind::dlkInterestNote;

    // Pointers into AInvoices, used only within this call, while the caller's list is alive.
    QList<const TDebtInvoice*> taken;
    for (const TDebtInvoice& inv : AInvoices) {
        // An invoice without a due date is never overdue, and one due on the interest day itself
        // is not overdue yet.
        if (inv.DueDate <= 0 || InterestDueDate(inv.DueDate) >= day)
            continue;
        // A demand takes only invoices still owing on the day. A note also takes settled ones with
        // a late payment, because their interest can still be charged.
        const bool owing = inv.OutstandingOn(day) > Currency();
        if (owing || (note && inv.HasPayments && IsPaidLate(inv, day, AOptions.PaidFrom)))
            taken.append(&inv);
    }
    if (taken.isEmpty())
        throw EDebtLetterError(Format(QStringLiteral("%s nie ma należności po terminie na dzień %s%s."), ADebtor.Name,
                                      PrintDate(AOptions.InterestDate), note ? QStringLiteral(" ani faktur zapłaconych po terminie") : QString()));

    // PLN wins if at least one selected invoice uses it; otherwise the first one decides. For EUR,
    // PLN, EUR the letter is in PLN and two invoices are skipped with a warning. The check above
    // guarantees that there is a first invoice.
    letter.CurrencyCode = taken.first()->CurrencyCode.trimmed().toUpper();
    for (const TDebtInvoice* inv : taken)
        if (DebtSameCurrency(inv->CurrencyCode, QStringLiteral("PLN"))) {
            letter.CurrencyCode = QStringLiteral("PLN");
            break;
        }
    const bool pln = letter.CurrencyCode == QStringLiteral("PLN");

    int skipped = 0;
    for (const TDebtInvoice* inv : taken) {
        if (!DebtSameCurrency(inv->CurrencyCode, letter.CurrencyCode)) {
            ++skipped;
            continue;
        }
        TDebtLetterItem item;
        item.DocumentId = inv->DocumentId;
        item.Number = inv->Number;
        item.IssueDate = inv->IssueDate;
        item.DueDate = inv->DueDate;
        item.Gross = inv->Gross;
        item.Outstanding = inv->OutstandingOn(day);
        // Without a payment history interest runs on the amount outstanding now. With one it
        // starts from Gross and the payments are passed along, so passing Outstanding there would
        // deduct them twice.
        if (!inv->HasPayments) {
            item.Interest = CalculateInterest(ARates, AOptions.InterestKind, inv->Outstanding, inv->DueDate, day, inv->NotedUntil);
        } else {
            item.Interest = CalculateInterestWithPayments(ARates, AOptions.InterestKind, inv->Gross, inv->DueDate, day, inv->Payments,
                                                          inv->NotedUntil);
            // Set only when nothing is left to pay on the interest day; the printout uses it to
            // mark and count paid invoices.
            if (item.Outstanding <= Currency())
                item.PaidDate = inv->Payments.LastPaymentUpTo(day);
        }
        // One failed calculation stops the whole letter, so no invoice goes out with incomplete
        // interest.
        if (!item.Interest.Error.isEmpty())
            throw EDebtLetterError(Format(QStringLiteral("Faktura %s: %s"), inv->Number, item.Interest.Error));
        // CompensationCharged keeps an invoice from being charged compensation a second time.
        if (AOptions.WithCompensation && pln && !inv->CompensationCharged) {
            const TDateTime rateDay = CompensationRateMonthStart(inv->DueDate);
            double rate = 0;
            TDateTime rateDate = 0;
            QString reason;
            // The provider is tested before it is called, and a rate of zero or less counts as
            // missing even if the provider reports success.
            if (AEurRate && AEurRate(rateDay, rate, rateDate, reason) && rate > 0) {
                // The euro amount depends on the full Gross, not on what remains to be paid. At 40
                // EUR and a rate of 4.2512 the product is 170.048, stored as 170.05.
                item.CompensationEur = CompensationAmountEur(inv->Gross);
                item.EurRate = rate;
                item.EurRateDate = rateDate;
                item.Compensation = RoundToCents(item.CompensationEur * rate);
            } else {
                letter.Warnings << Format(QStringLiteral("Faktura %s: rekompensata pominięta - brak kursu euro NBP sprzed %s%s"), inv->Number,
                                          PrintDate(rateDay),
                                          reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + reason + QStringLiteral(")."));
            }
        }
        // A note claims only interest and compensation, so an invoice with neither has no place in
        // it. A demand keeps such an invoice because it still claims the principal.
        if (note && item.Interest.Interest == Currency() && item.Compensation == Currency())
            continue;
        letter.Items.append(item);
    }
    // Only a note can get here with no items: the letter's currency comes from a selected invoice,
    // so a demand holds at least that one.
    if (letter.Items.isEmpty())
        throw EDebtLetterError(Format(QStringLiteral("%s: brak nowych odsetek - wcześniejsze noty obejmują odsetki do dnia %s."), ADebtor.Name,
                                      PrintDate(AOptions.InterestDate)));
    if (AOptions.WithCompensation && !pln)
        letter.Warnings << QStringLiteral("Rekompensata liczona tylko dla faktur w PLN.");
    if (skipped > 0)
        letter.Warnings << Format(QStringLiteral("Pominięto faktury w innej walucie niż %s: %d."), letter.CurrencyCode, skipped);
    return letter;
}

// Both kinds share the header, the two parties, the warnings and the signature line; the table and
// the text differ. Amounts are taken from the letter as built, so changing its options afterwards
// would alter the wording but not recalculate the interest.
TPrintDocument DebtLetterToPrintDocument(const TDebtLetter& ALetter)
{
    const TDebtLetterOptions& o = ALetter.Options;
    const QString place = o.Place.trimmed();
    TPrintDocument doc = TPrintDocument::Make(ALetter.Title(),
                                              (place.isEmpty() ? QString() : place + QStringLiteral(", ")) + QStringLiteral("dnia ")
                                                  + PrintDate(o.DocumentDate),
                                              false);
    const bool note = o.Kind == TDebtLetterKind::dlkInterestNote;
    TPrintSection s = TPrintSection::Make(note ? QStringLiteral("Odsetki za opóźnienie w zapłacie") : QStringLiteral("Należności po terminie"));
    AddDebtPartyPairs(s, QStringLiteral("Wierzyciel"), ALetter.Creditor);
    AddDebtPartyPairs(s, QStringLiteral("Dłużnik"), ALetter.Debtor);
    const QString c = ALetter.CurrencyCode;
    const QString account = ALetter.CreditorAccount.isEmpty() ? QString() : QStringLiteral(" na rachunek bankowy nr ") + ALetter.CreditorAccount;
    const Currency compensation = ALetter.TotalCompensation();
    QString n;
    if (!note) {
        s.AddColumn(QStringLiteral("Lp."), 5, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Faktura"), 20, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("Wystawiona"), 12, TPrintAlign::paCenter);
        s.AddColumn(QStringLiteral("Termin zapłaty"), 12, TPrintAlign::paCenter);
        s.AddColumn(QStringLiteral("Kwota faktury"), 14, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Do zapłaty"), 14, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Dni po terminie"), 10, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Odsetki do ") + PrintDate(o.InterestDate), 14, TPrintAlign::paRight);
        int position = 0;
        for (const TDebtLetterItem& i : ALetter.Items)
            s.AddRow({QString::number(++position), i.Number, PrintDate(i.IssueDate), PrintDate(i.DueDate), PrintAmount(i.Gross),
                      PrintAmount(i.Outstanding), QString::number(i.Interest.Days), PrintAmount(i.Interest.Interest)});
        // The cells match the eight columns by position, so the empty strings keep the two sums
        // under the outstanding amount and the interest.
        s.AddTotal({QString(), QStringLiteral("Razem ") + c, QString(), QString(), QString(), PrintAmount(ALetter.TotalOutstanding()), QString(),
                    PrintAmount(ALetter.TotalInterest())});
        n = Format(QStringLiteral("Wzywamy do zapłaty kwoty %s %s (należność główna) wraz z %s liczonymi od dnia następującego po terminie "
                                  "zapłaty do dnia zapłaty - na dzień %s odsetki wynoszą %s %s"),
                   PrintAmount(ALetter.TotalOutstanding()), c, InterestKindName(o.InterestKind), PrintDate(o.InterestDate),
                   PrintAmount(ALetter.TotalInterest()), c);
        if (compensation > Currency())
            n += Format(QStringLiteral(", a rekompensata za koszty odzyskiwania należności (art. 10 ustawy o przeciwdziałaniu nadmiernym "
                                       "opóźnieniom w transakcjach handlowych) - %s PLN"),
                        PrintAmount(compensation));
        // One combined sum is possible because compensation is present only when the letter's
        // currency is PLN too.
        n += Format(QStringLiteral(". Łącznie do zapłaty: %s %s. Wpłaty należy dokonać do dnia %s%s."), PrintAmount(ALetter.TotalDue()), c,
                    PrintDate(o.PaymentDeadline()), account);
        n += DebtCrLf + QStringLiteral("W przypadku braku zapłaty w wyznaczonym terminie sprawa zostanie skierowana na drogę postępowania sądowego, ")
             + QStringLiteral("co narazi dłużnika na dodatkowe koszty. Jeżeli należność została już uregulowana, prosimy uznać wezwanie za ")
             + QStringLiteral("bezprzedmiotowe.");
    } else {
        s.AddColumn(QStringLiteral("Faktura"), 18, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("Termin zapłaty"), 11, TPrintAlign::paCenter);
        s.AddColumn(QStringLiteral("Kwota zaległości"), 13, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Od dnia"), 11, TPrintAlign::paCenter);
        s.AddColumn(QStringLiteral("Do dnia"), 11, TPrintAlign::paCenter);
        s.AddColumn(QStringLiteral("Dni"), 6, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Stopa %"), 8, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Odsetki"), 13, TPrintAlign::paRight);
        int paidCount = 0;
        for (const TDebtLetterItem& i : ALetter.Items) {
            // An invoice takes one row per interest period; its number and due date appear only on
            // the first, so the rows read as one group.
            bool first = true;
            for (const TInterestPeriod& p : i.Interest.Periods) {
                s.AddRow({first ? i.Number : QString(), first ? PrintDate(i.DueDate) : QString(), PrintAmount(p.Amount), PrintDate(p.DateFrom),
                          PrintDate(p.DateTo), QString::number(p.Days), PrintAmount(p.Rate), PrintAmount(p.Interest)});
                first = false;
            }
            if (i.PaidDate > 0)
                ++paidCount;
            // An unpaid invoice with a single period needs no subtotal, which would repeat the row
            // above. A paid one gets it even then, because this row carries the payment date.
            if (i.Interest.Periods.size() > 1 || i.PaidDate > 0)
                s.AddRow({QString(), QString(), QString(), i.PaidDate > 0 ? QStringLiteral("zapłacona ") + PrintDate(i.PaidDate) : QString(),
                          QStringLiteral("razem"), QString::number(i.Interest.Days), QString(), PrintAmount(i.Interest.Interest)},
                         true);
        }
        s.AddTotal({QStringLiteral("Razem odsetki ") + c, QString(), QString(), QString(), QString(), QString(), QString(),
                    PrintAmount(ALetter.TotalInterest())});
        n = Format(QStringLiteral("Naliczono %s od kwot zaległości za dni od dnia następującego po terminie zapłaty do dnia zapłaty, a od kwot "
                                  "niezapłaconych - do dnia %s włącznie (stopa roczna, rok = 365 dni; wpłata zmniejsza zaległość od następnego "
                                  "dnia). Podstawa: %s."),
                   InterestKindName(o.InterestKind), PrintDate(o.InterestDate), InterestLegalBasis(o.InterestKind));
        if (paidCount > 0)
            n += DebtCrLf + Format(QStringLiteral("Faktury zapłacone po terminie: %d."), paidCount);
        // Mentioned for information only; the amount due below leaves the principal out.
        if (ALetter.TotalOutstanding() > Currency())
            n += DebtCrLf + Format(QStringLiteral("Należność główna pozostała do zapłaty: %s %s (nie jest objęta notą)."),
                                   PrintAmount(ALetter.TotalOutstanding()), c);
        if (compensation > Currency()) {
            n += DebtCrLf + QStringLiteral("Rekompensata za koszty odzyskiwania należności (art. 10 ust. 1 ustawy ")
                 + QStringLiteral("o przeciwdziałaniu nadmiernym opóźnieniom w transakcjach handlowych):");
            // Shows the calculation per invoice and passes over those without compensation, whose
            // rate fields were not set.
            for (const TDebtLetterItem& i : ALetter.Items)
                if (i.Compensation > Currency())
                    n += DebtCrLf + Format(QStringLiteral("  %s: %d EUR × %s (kurs średni NBP z %s) = %s PLN"), i.Number, i.CompensationEur,
                                           EurRateText(i.EurRate), PrintDate(i.EurRateDate), PrintAmount(i.Compensation));
        }
        // Interest and compensation are stated as two amounts here, unlike the single sum in a
        // demand.
        n += DebtCrLf + Format(QStringLiteral("Kwota do zapłaty: %s %s"), PrintAmount(ALetter.TotalInterest()), c);
        if (compensation > Currency())
            n += Format(QStringLiteral(" oraz %s PLN rekompensaty"), PrintAmount(compensation));
        n += Format(QStringLiteral(". Termin zapłaty: %s%s."), PrintDate(o.PaymentDeadline()), account);
    }
    // Warnings are printed in the letter itself, so their wording has to suit the debtor as well
    // as the user.
    for (const QString& w : ALetter.Warnings)
        n += DebtCrLf + QStringLiteral("Uwaga: ") + w;
    s.Notes = n + DebtCrLf + DebtCrLf + DebtCrLf + QString(46, QLatin1Char('.')) + DebtCrLf + QStringLiteral("podpis wierzyciela");
    AddPrintSection(doc, s);
    return doc;
}
