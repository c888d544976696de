/*
 * Turns a stored civil contract bill into a one-section print document and shows it. PrintProc
 * wraps this in a callback of the type the bill list and the bill dialog take, and Document does
 * the work on each call. Document settles which copy of the bill to print, follows its ids to the
 * contract, the contractor and the company, and then adds the header pairs, the amount rows, the
 * total and the notes. The amounts come ready from the bill; the only sum made here is the one
 * before deductions.
 */
#include "payroll/contracts/windows/uContractBillPrint.h"

#include "db/uCompanyRepository.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintReport.h"

namespace {

QString BillPrintZloty(Currency AAmount)
{
    return PrintAmount(AAmount) + QString::fromUtf8(" zł");
}

QString BillPrintOneLine(const QString& AText)
{
    QString text = AText;
    // The pair goes first so that a Windows line break becomes one blank: "a\r\nb" gives "a b",
    // while replacing the single characters first would give two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString BillStatementBlock()
{
    // The layout is counted in characters: the second dotted line starts after 52 + 16 = 68, its
    // caption after 6 + 16 + 53 = 75. A change to a caption's length needs the blanks adjusted.
    const QString crlf = QStringLiteral("\r\n");
    return QString::fromUtf8("Oświadczam, że prace objęte umową zostały wykonane. Proszę o wypłatę wynagrodzenia.") + crlf + crlf +
           QString(52, u'.') + QString(16, u' ') + QString(52, u'.') + crlf + QString(6, u' ') + QStringLiteral("podpis wykonawcy") +
           QString(53, u' ') + QString::fromUtf8("zatwierdzam (zamawiający)");
}

} // namespace

TContractBillPrintProc TContractBillPrint::PrintProc(TCivilContractRepository* ARepository)
{
    // The lambda keeps the bare repository pointer, so the repository must outlive every copy of
    // the procedure.
    return [ARepository](const TContractBill& ABill) { TPrintReport::ShowDocument(Document(ARepository, ABill)); };
}

TPrintDocument TContractBillPrint::Document(TCivilContractRepository* ARepository, const TContractBill& ABill)
{
    // The stored bill wins over the one passed in, so changes not yet saved are not printed. A
    // bill with Id 0, or one the repository does not find, is printed as given.
    TContractBill bill = ABill;
    TContractBill stored;
    if (bill.Id != 0 && ARepository->FindBill(bill.Id, stored))
        bill = stored;
    // Each lookup needs an id from the record before it, and a missing record raises
    // ECivilContractError before anything is built. The company is the contract's own.
    TCivilContract contract;
    if (!ARepository->FindContract(bill.ContractId, contract))
        throw ECivilContractError(QString::fromUtf8("Nie znaleziono umowy rachunku."));
    TContractPerson person;
    if (!ARepository->FindPerson(contract.PersonId, person))
        throw ECivilContractError(QString::fromUtf8("Nie znaleziono wykonawcy umowy."));
    TCompany company;
    if (!ARepository->Companies().FindById(contract.CompanyId, company))
        throw ECivilContractError(QString::fromUtf8("Nie znaleziono firmy umowy."));

    const QString kind = ContractKindText(contract.Kind);
    const QString title = QStringLiteral("Rachunek ") + bill.Number;
    TPrintDocument document = TPrintDocument::Make(
        title, Format(QStringLiteral("%s z dnia %s"), kind + QStringLiteral(" nr ") + contract.Number, PrintDate(contract.ConclusionDate)),
        false);
    TPrintSection section = TPrintSection::Make(title);
    section.AddPair(QStringLiteral("Data wystawienia"), PrintDate(bill.IssueDate));
    section.AddPair(QStringLiteral("Wykonawca (wystawca rachunku)"), person.FullName());
    section.AddPair(QStringLiteral("PESEL"), person.Pesel);
    section.AddPair(QStringLiteral("Adres zamieszkania"), person.AddressText());
    if (!person.BankAccount.isEmpty())
        section.AddPair(QString::fromUtf8("Rachunek bankowy do wypłaty"), person.BankAccount);
    const QString nip = company.NipText();
    // Trimming drops the leading blank of " NIP " when the company has no name.
    section.AddPair(QString::fromUtf8("Zamawiający (płatnik)"),
                    (company.Name + (nip.isEmpty() ? QString() : QStringLiteral(" NIP ") + nip)).trimmed());
    const QString address = (company.AddressLine1 + u' ' + company.AddressLine2).trimmed();
    if (!address.isEmpty())
        section.AddPair(QString::fromUtf8("Adres zamawiającego"), address);
    section.AddPair(QStringLiteral("Umowa"), Format(QStringLiteral("%s nr %s z dnia %s"), kind, contract.Number, PrintDate(contract.ConclusionDate)));
    section.AddPair(QStringLiteral("Przedmiot umowy"), BillPrintOneLine(contract.Subject));
    // One known date is enough for the row; the other is then passed to PrintDate as 0.
    if (bill.PeriodFrom != 0 || bill.PeriodTo != 0)
        section.AddPair(QStringLiteral("Okres wykonania"), PrintDate(bill.PeriodFrom) + QStringLiteral(" - ") + PrintDate(bill.PeriodTo));
    if (bill.Hours > Currency())
        section.AddPair(QStringLiteral("Liczba godzin"), PrintAmount(bill.Hours));
    section.AddPair(QString::fromUtf8("Dzień wypłaty"), PrintDate(bill.PaymentDate));

    section.AddColumn(QStringLiteral("Pozycja"), 70, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Kwota"), 30, TPrintAlign::paRight);
    auto row = [&section](const QString& ACaption, Currency AAmount, bool ABold = false) {
        section.AddRow({ACaption, BillPrintZloty(AAmount)}, ABold);
    };
    row(QStringLiteral("Wynagrodzenie brutto (przychód)"), bill.Gross, true);
    // Also decides below whether the payer's contributions appear in the notes. Pension and
    // disability rows are printed even at zero, sickness only above zero.
    const bool social = ContractInsuranceHasSocial(bill.Insurance);
    if (social) {
        row(QString::fromUtf8("Składka emerytalna (finansowana przez wykonawcę)"), bill.PensionInsured);
        row(QString::fromUtf8("Składki rentowe (finansowane przez wykonawcę)"), bill.DisabilityInsured);
        if (bill.Sickness > Currency())
            row(QString::fromUtf8("Składka chorobowa"), bill.Sickness);
    }
    if (bill.Insurance != ciNone)
        row(QString::fromUtf8("Składka na ubezpieczenie zdrowotne"), bill.Health);
    // The modes print different rows; an exempt bill shows a fixed zero, whatever bill.Tax holds.
    switch (bill.TaxMode) {
    case ctmAdvance:
        row(QStringLiteral("Koszty uzyskania przychodu"), bill.Costs);
        row(QStringLiteral("Podstawa obliczenia zaliczki"), bill.TaxBase);
        row(QStringLiteral("Zaliczka na podatek dochodowy"), bill.Tax);
        break;
    case ctmLumpSum:
        row(QString::fromUtf8("Zryczałtowany podatek dochodowy (art. 30 ust. 1 pkt 5a)"), bill.Tax);
        break;
    case ctmExempt:
        row(QString::fromUtf8("Podatek - przychód zwolniony (ulga w PIT)"), Currency());
        break;
    }
    // Net is already reduced by the deductions, so adding them back gives the starting amount:
    // with Net 800 and deductions of 200 the row shows 1000, the deductions follow and the total
    // is 800.
    if (bill.DeductionTotal != Currency()) {
        row(QString::fromUtf8("Kwota przed potrąceniami"), bill.Net + bill.DeductionTotal);
        for (const TBillDeduction& d : bill.Deductions)
            row(QString::fromUtf8("Potrącenie: ") + d.Description, d.Amount);
    }
    section.AddTotal({QString::fromUtf8("Do wypłaty"), BillPrintZloty(bill.Net)});
    // The payer's contributions stay out of the table because they do not reduce the payout. Both
    // branches end with the statement and signature lines.
    if (social)
        section.Notes = Format(QString::fromUtf8("Składki finansowane przez płatnika (informacyjnie): emerytalna %s, rentowe %s, wypadkowa %s, "
                                                 "Fundusz Pracy i Solidarnościowy %s, FGŚP %s."),
                               BillPrintZloty(bill.PensionPayer), BillPrintZloty(bill.DisabilityPayer), BillPrintZloty(bill.Accident),
                               BillPrintZloty(bill.LaborFund), BillPrintZloty(bill.Fgsp)) +
                        QStringLiteral("\r\n\r\n") + BillStatementBlock();
    else
        section.Notes = BillStatementBlock();
    AddPrintSection(document, section);
    return document;
}
