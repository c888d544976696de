/*
 * Lays out a finished certificate as a printable document of four sections. Three follow the order
 * of the official form: the claim and the people, the monthly pay table, and the remaining pay
 * points with remarks and signatures. The fourth holds the program's own figures for checking. The
 * section builders only read the certificate, turning its values into text and leaving a field
 * blank where it does not apply. They share small text helpers, and the two form-like sections
 * also share a table class that fixes their columns.
 */
#include "payroll/hr/uZ3Print.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString PersonName(const TContractPerson& APerson)
{
    // The trim removes the joining space when one of the two names is empty.
    return (APerson.LastName + QLatin1Char(' ') + APerson.FirstName).trimmed();
}

QString MonthOf(TDateTime ADate)
{
    // An unset date gives blank text instead of a month decoded from day zero.
    if (ADate == 0)
        return {};
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return PrintMonth(y, m);
}

// Blank without a start date, which is how the record begins. Without an end date the text is "od"
// and the start day; otherwise it is the span of both days.
QString EmploymentText(const TZ3Certificate& C)
{
    if (C.EmploymentFrom == 0)
        return {};
    const QString span = C.EmploymentTo != 0
        ? PrintDate(C.EmploymentFrom) + QStringLiteral(" - ") + PrintDate(C.EmploymentTo)
        : QStringLiteral("od ") + PrintDate(C.EmploymentFrom);
    return span + QStringLiteral(" (umowa o pracę ") + EmploymentKindText(C.ContractKind).toLower()
        + QLatin1Char(')');
}

// Called once for each kind of benefit on the form. Only the line that matches the certificate's
// benefit gets the X and the periods, so at most one claim is ticked.
QString ClaimText(const TZ3Certificate& C, TZ3Benefit ABenefit)
{
    if (C.Benefit != ABenefit)
        return {};
    return QStringLiteral("X  za okres: ") + Z3PeriodsText(C.BenefitPeriods);
}

// Serves points 2 and 3 with the same wording, except that the quarter is written for quarterly
// bonuses alone. A bonus for the first quarter of 2025 with 60 of 62 days worked begins "2025,
// kwartał 1:" and goes on with the amount and "dni 60 / 62". The reason follows the days only if
// there is one.
QString BonusesText(const TZ3Certificate& C, TBonusPeriod APeriod)
{
    QStringList texts;
    for (const TZ3PeriodicBonus& b : C.PeriodicBonuses) {
        if (b.Period != APeriod)
            continue;
        // One multi-argument call, so that a reason never takes the place of a later value.
        texts << QStringLiteral("%1%2: %3 zł, dni %4 / %5%6, składka %7%")
                     .arg(QString::number(b.Year),
                         APeriod == TBonusPeriod::bnpQuarterly ? QStringLiteral(", kwartał %1").arg(b.Quarter)
                                                               : QString(),
                         PrintAmount(b.Amount), QString::number(b.WorkedDays), QString::number(b.RequiredDays),
                         b.Reason.isEmpty() ? QString() : QStringLiteral(", ") + b.Reason,
                         PrintAmount(b.SocialRate));
    }
    return texts.isEmpty() ? QStringLiteral("brak") : texts.join(QStringLiteral("; "));
}

QString AbsenceText(const TZ3Certificate& C)
{
    return QStringLiteral("%1, %2 - %3")
        .arg(AbsenceKindText(C.AbsenceKind), PrintDate(C.AbsenceFrom), PrintDate(C.AbsenceTo));
}

// The form's table of sections 1 and 3: bold headings and numbered fields.
class TFormTable {
public:
    // The columns are added on construction, so a section should get one such table, created
    // before its first row. The widths 6, 46 and 48 add up to 100, as the column widths of the
    // other two tables do.
    explicit TFormTable(TPrintSection& ASection) : FSection(ASection)
    {
        FSection.AddColumn(QStringLiteral("Pkt"), 6, TPrintAlign::paCenter);
        FSection.AddColumn(QStringLiteral("Pole formularza"), 46, TPrintAlign::paLeft);
        FSection.AddColumn(QStringLiteral("Treść"), 48, TPrintAlign::paLeft);
    }
    // The caption goes in the middle cell with empty cells on both sides, so a heading has as many
    // cells as the table has columns.
    void Heading(const QString& ACaption) { FSection.AddRow({QString(), ACaption, QString()}, true); }
    void Field(const QString& APoint, const QString& ACaption, const QString& AValue)
    {
        FSection.AddRow({APoint, ACaption, AValue});
    }
    // For rows that have no point number on the form; the first cell stays empty.
    void Field(const QString& ACaption, const QString& AValue) { Field(QString(), ACaption, AValue); }
    // The five address fields of the payer and of the insured person.
    void Address(const QString& AStreet, const QString& AHouse, const QString& AFlat, const QString& APostalCode,
                 const QString& ACity)
    {
        Field(QStringLiteral("Ulica"), AStreet);
        Field(QStringLiteral("Numer domu"), AHouse);
        Field(QStringLiteral("Numer lokalu"), AFlat);
        Field(QStringLiteral("Kod pocztowy"), APostalCode);
        Field(QStringLiteral("Miejscowość"), ACity);
    }

private:
    // A reference, not a copy: rows go straight into the caller's section, which therefore has to
    // outlive the table object.
    TPrintSection& FSection;
};

// The rows come in the order of the form, so that the content can be copied from top to bottom.
// Moving a row breaks that match even though the print still looks complete.
TPrintSection FormSection(const TZ3Certificate& C)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Zaświadczenie płatnika składek (ZUS Z-3)"));
    const TContractPerson& p = C.Person;
    s.AddPair(QStringLiteral("Pracownik"), QStringLiteral("%1, PESEL %2").arg(PersonName(p), p.Pesel));
    // An id of 0 means that no stored absence stands behind the certificate, so there is no kind
    // or span to show.
    if (C.AbsenceId != 0)
        s.AddPair(QStringLiteral("Nieobecność"), AbsenceText(C));
    s.AddPair(QStringLiteral("Wzór"),
        QStringLiteral("ZUS Z-3 (aktualizacja 2026-03-02) - urzędowy jest formularz ZUS, wydruk zawiera treść do "
                       "przepisania"));

    TFormTable t(s);
    t.Heading(QStringLiteral("Zaświadczenie płatnika składek"));
    // This row and the next are ticked from the same flag, so exactly one of them has the X.
    t.Field(QStringLiteral("Wniosek pierwszorazowy"), Z3TickText(!C.Continuation));
    t.Field(QStringLiteral("Wniosek o kontynuację świadczenia"), Z3TickText(C.Continuation));

    t.Heading(QStringLiteral("Dane płatnika składek"));
    t.Field(QStringLiteral("NIP"), C.PayerNip);
    // The identifiers replace one another in order: with a NIP both this field and the PESEL stay
    // blank, and with only a REGON just the PESEL does. The PESEL is printed when the other two
    // are empty.
    t.Field(QStringLiteral("REGON (jeśli nie podano NIP)"), C.PayerNip.isEmpty() ? C.PayerRegon : QString());
    t.Field(QStringLiteral("PESEL (jeśli brak NIP i REGON)"),
        C.PayerNip.isEmpty() && C.PayerRegon.isEmpty() ? C.PayerPesel : QString());
    // Printed blank because the certificate record has no field for the payer's identity document.
    t.Field(QStringLiteral("Rodzaj, seria i numer dokumentu potwierdzającego tożsamość (jeśli brak NIP, REGON i "
                           "PESEL)"),
        QString());
    t.Field(QStringLiteral("Nazwa albo imię i nazwisko"), C.PayerName);
    t.Address(C.PayerStreet, C.PayerHouse, C.PayerFlat, C.PayerPostalCode, C.PayerCity);
    t.Field(QStringLiteral("Nazwa państwa (adres inny niż polski)"), QString());
    t.Field(QStringLiteral("Numer telefonu (pole dobrowolne)"), C.PayerPhone);

    t.Heading(QStringLiteral("Dane osoby ubezpieczonej"));
    t.Field(QStringLiteral("PESEL"), p.Pesel);
    // The birth date stands in for a missing PESEL and is left out when there is one.
    t.Field(QStringLiteral("Data urodzenia (jeśli brak numeru PESEL)"),
        p.Pesel.isEmpty() ? PrintDate(p.BirthDate) : QString());
    t.Field(QStringLiteral("Rodzaj, seria i numer dokumentu potwierdzającego tożsamość (jeśli brak numeru PESEL)"),
        QString());
    t.Field(QStringLiteral("Imię"), p.FirstName);
    t.Field(QStringLiteral("Nazwisko"), p.LastName);
    t.Address(p.Street, p.HouseNumber, p.FlatNumber, p.PostalCode, p.City);
    // An empty country code is treated as a Polish address, and letter case is ignored, so "pl"
    // leaves the country field blank as well.
    const bool foreign =
        !p.CountryCode.isEmpty() && p.CountryCode.compare(QStringLiteral("PL"), Qt::CaseInsensitive) != 0;
    t.Field(QStringLiteral("Nazwa państwa (adres inny niż polski)"), foreign ? p.CountryCode : QString());

    t.Heading(QStringLiteral("Rachunek bankowy pracownika"));
    t.Field(QStringLiteral("Numer rachunku (pole dobrowolne - bez rachunku ZUS wypłaca zasiłek przekazem "
                           "pocztowym)"),
        p.BankAccount);

    t.Heading(QStringLiteral("Pracownik występuje o:"));
    t.Field(QStringLiteral("zasiłek chorobowy - za okres (daty od-do, seria i numer zaświadczenia lekarskiego)"),
        ClaimText(C, TZ3Benefit::zbSickness));
    t.Field(QStringLiteral("zasiłek opiekuńczy - za okres (daty od-do, seria i numer zaświadczenia lekarskiego)"),
        ClaimText(C, TZ3Benefit::zbCare));
    t.Field(QStringLiteral("zasiłek macierzyński - za okres (daty od-do)"), ClaimText(C, TZ3Benefit::zbMaternity));
    // This claim and the next stay blank, because TZ3Benefit has no value that stands for either
    // of them.
    t.Field(QStringLiteral("zasiłek w wysokości zasiłku macierzyńskiego - za okres"), QString());
    t.Field(QStringLiteral("zasiłek wyrównawczy - za okres"), QString());
    t.Field(QStringLiteral("świadczenie rehabilitacyjne - za okres"), ClaimText(C, TZ3Benefit::zbRehabilitation));

    t.Heading(QStringLiteral("Informacje o pracowniku"));
    const QString p1 = QStringLiteral("1.");
    t.Field(p1, QStringLiteral("Jest zatrudniony (data od kiedy albo okres zatrudnienia od-do)"), EmploymentText(C));
    // The fraction starts as 0/0 in the record. A denominator below 1 therefore means that it is
    // not known, and the field stays blank instead of showing a meaningless fraction.
    t.Field(p1, QStringLiteral("w wymiarze czasu pracy"),
        C.WorkTimeDenominator < 1 ? QString()
                                  : WorkTimeText(C.WorkTimeNumerator, C.WorkTimeDenominator)
                + QStringLiteral(" etatu"));
    t.Field(p1, QStringLiteral("od kiedy jest zatrudniony w tym wymiarze"), PrintDate(C.WorkTimeFrom));
    t.Field(QStringLiteral("2."), QStringLiteral("Czy jest zatrudniony na podstawie umowy o pracę tymczasową"),
        Z3YesNoText(C.TemporaryWork));
    t.Field(QStringLiteral("3."), QStringLiteral("Czy wykonuje pracę za granicą"), Z3YesNoText(C.WorkAbroad));
    QString cause;
    // There are three outcomes: blank when the question does not apply, "NIE" when it applies
    // without a cause, and "TAK" with the cause and a prompt for the document. The test for zcNone
    // is needed because Z3CauseText gives "NIE" for it, which would print as "TAK - NIE".
    if (C.CauseApplies)
        cause = C.Cause != TZ3Cause::zcNone
            ? QStringLiteral("TAK - ") + Z3CauseText(C.Cause) + QStringLiteral("; dokument, numer i data - uzupełnij")
            : QStringLiteral("NIE");
    t.Field(QStringLiteral("4."),
        QStringLiteral("Czy niezdolność do pracy powstała z powodu choroby zawodowej, wypadku przy pracy, wypadku "
                       "w drodze do pracy lub z pracy (rodzaj dokumentu, numer, data sporządzenia)"),
        cause);
    // An empty list is an answer here and prints "NIE". In point 6 below an empty list leaves the
    // field blank, since that point concerns maternity benefit alone.
    t.Field(QStringLiteral("5."),
        QStringLiteral("Czy w okresie niezdolności do pracy (opieki, macierzyństwa) korzysta z urlopu bezpłatnego, "
                       "urlopu opiekuńczego (Kodeks pracy), urlopu wychowawczego, przebywa w areszcie "
                       "tymczasowym, odbywa karę pozbawienia wolności (okresy od-do)"),
        C.LeavePeriods.isEmpty() ? QStringLiteral("NIE") : QStringLiteral("TAK - ") + Z3PeriodsText(C.LeavePeriods));
    t.Field(QStringLiteral("6."),
        QStringLiteral("Pracownikowi udzielono (zasiłek macierzyński): rodzaj urlopu, okres od-do, data złożenia "
                       "wniosku"),
        C.MaternityPeriods.isEmpty()
            ? QString()
            : Z3PeriodsText(C.MaternityPeriods)
                + QStringLiteral(" - zaznacz rodzaj urlopu i podaj datę złożenia wniosku"));
    // The record has no data for this point, so a maternity claim gets a prompt to fill it in and
    // other claims get a blank.
    t.Field(QStringLiteral("7."),
        QStringLiteral("Czy pracownik w czasie urlopu rodzicielskiego wykonuje pracę u swojego pracodawcy (okres, "
                       "wymiar)"),
        C.Benefit == TZ3Benefit::zbMaternity ? QStringLiteral("uzupełnij") : QString());

    t.Heading(QStringLiteral("Informacje o wypłaconych świadczeniach"));
    t.Field(p1,
        QStringLiteral("Czy wypłaciłeś wynagrodzenie za okresy orzeczonej niezdolności do pracy w danym roku "
                       "kalendarzowym (art. 92 Kodeksu pracy) - okresy od-do i kod literowy, także okresy z "
                       "poprzedniego roku w jednym okresie zasiłkowym"),
        C.HasSickPay() ? QStringLiteral("TAK - ") + Z3PeriodsText(C.SickPayPeriods) : QStringLiteral("NIE"));
    t.Field(QStringLiteral("2."), QStringLiteral("Czy wypłaciłeś zasiłek chorobowy / świadczenie rehabilitacyjne"),
        Z3YesNoText(C.PaidSicknessBenefit));
    t.Field(QStringLiteral("3."), QStringLiteral("Czy wypłaciłeś zasiłek macierzyński"),
        Z3YesNoText(C.PaidMaternityBenefit));

    t.Heading(QStringLiteral("Pozostałe informacje"));
    // Both rows come from Over20, one of them negated, so exactly one is ticked. The head count
    // behind the flag is printed only in the program section.
    t.Field(QStringLiteral("Czy zgłosiłeś do ubezpieczenia chorobowego: do 20 ubezpieczonych"), Z3TickText(!C.Over20));
    t.Field(QStringLiteral("Czy zgłosiłeś do ubezpieczenia chorobowego: powyżej 20 ubezpieczonych"),
        Z3TickText(C.Over20));
    return s;
}

TPrintSection MonthsSection(const TZ3Certificate& C)
{
    TPrintSection s = TPrintSection::Make(
        QStringLiteral("Informacje o składnikach wynagrodzenia - 1. Składniki wynagrodzenia za okresy miesięczne"));
    // The month named here is the reference month, which itself has no row: for April 2025 the
    // rows can reach from April 2024 to March 2025. Months that were left out are listed in the
    // program section.
    s.AddPair(QStringLiteral("Okres"),
        QStringLiteral("12 miesięcy kalendarzowych przed miesiącem %1 - pełne miesiące zatrudnienia, zatwierdzone "
                       "listy płac (miesiąc, za który przysługuje wynagrodzenie)")
            .arg(MonthOf(C.ReferenceDate)));
    s.AddColumn(QStringLiteral("1. Rok"), 6, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("2. Miesiąc"), 7, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("3. Dni przepracowane"), 9, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("4. Dni do przepracowania"), 9, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("5. Przyczyna nieprzepracowania całego miesiąca"), 24, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("6. Stałe wynagrodzenie i składniki stałe w pełnej kwocie z umowy (brutto)"), 13,
        TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("7. Zmienne - pomniejszane proporcjonalnie"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("8. Premie i inne w kwocie faktycznej"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("9. Procent potrąconej składki"), 8, TPrintAlign::paRight);
    // The month is padded to two digits, so 3 prints as "03". Fixed pay and the contribution rate
    // are printed even when zero, while the two variable columns stay blank at zero.
    for (const TZ3Month& m : C.Months)
        s.AddRow({QString::number(m.Year), QStringLiteral("%1").arg(m.Month, 2, 10, QLatin1Char('0')),
            QString::number(m.WorkedDays), QString::number(m.RequiredDays), m.Reason, PrintAmount(m.Fixed),
            Z3OptionalAmountText(m.Proportional), Z3OptionalAmountText(m.Actual), PrintAmount(m.SocialRate)});
    // An empty table still gets one row, with nine cells to match the nine columns. It points to
    // the remarks, where FillMonths may have put the full monthly pay under the contract.
    if (C.Months.isEmpty())
        s.AddRow({QString(), QString(), QString(), QString(), QStringLiteral("brak pełnych miesięcy - zob. Uwagi"),
            QString(), QString(), QString(), QString()});
    // This explanation of columns 6 to 8 describes how FillMonths sorts components into Fixed,
    // Proportional and Actual. A change to that sorting needs a change to this text as well.
    s.Notes = QStringLiteral(
        "Kwoty brutto (niepomniejszone o składki), tylko składniki wliczane do podstawy wymiaru zasiłku. Kol. 6 - "
        "wynagrodzenie zasadnicze miesięczne i składniki stałe w pełnej kwocie z umowy (wypłacone i pomniejszenia "
        "za nieobecności); kol. 7 - premie, dodatki i inne składniki zmienne, wynagrodzenie godzinowe i za urlop "
        "(ZUS uzupełnia je za okres nieobecności); kol. 8 - nadgodziny i dodatek za pracę w nocy (kwota "
        "faktyczna). Dni przepracowane i do przepracowania - dni pracy z listy płac (urlop wypoczynkowy jak "
        "praca).");
    return s;
}

QString OtherContractValue(const TZ3Certificate& C)
{
    if (!C.OtherContract)
        return QStringLiteral("NIE");
    QString text = QStringLiteral("TAK - ") + C.OtherContractText;
    // The contract is still reported when no income was found. The wording limits that to the
    // months of the table, because FillOtherContracts ignores bills paid in other months.
    if (C.OtherIncome.isEmpty())
        return text + QStringLiteral("; przychód w miesiącach tabeli: brak");
    QStringList months;
    for (const TZ3OtherIncome& i : C.OtherIncome)
        months << PrintMonth(i.Year, i.Month) + QStringLiteral(" - ") + PrintAmount(i.Amount) + QStringLiteral(" zł");
    return text + QStringLiteral("; przychód: ") + months.join(QStringLiteral("; "));
}

// Continues the numbering after the monthly table, which is point 1 of the same part of the form,
// and ends with the remarks, the declaration and the place for signatures.
TPrintSection StatementSection(const TZ3Certificate& C)
{
    TPrintSection s = TPrintSection::Make(
        QStringLiteral("Informacje o składnikach wynagrodzenia (pkt 2-5), uwagi i oświadczenie"));
    TFormTable t(s);
    t.Field(QStringLiteral("2."),
        QStringLiteral("Składniki wynagrodzenia za okresy kwartalne (rok, kwartał, kwota, dni, przyczyna, procent "
                       "składki)"),
        BonusesText(C, TBonusPeriod::bnpQuarterly));
    t.Field(QStringLiteral("3."),
        QStringLiteral("Składniki wynagrodzenia za okresy roczne (rok, kwota, dni, przyczyna, procent składki)"),
        BonusesText(C, TBonusPeriod::bnpAnnual));
    t.Field(QStringLiteral("4."),
        QStringLiteral("Składniki wynagrodzenia za inne okresy (okres, kwota, dni, przyczyna, procent składki)"),
        QStringLiteral("brak"));
    t.Field(QStringLiteral("5."),
        QStringLiteral("Czy z pracownikiem jest zawarta umowa zlecenia, agencyjna, inna umowa o świadczenie usług, "
                       "umowa o dzieło lub czy przysługuje mu składnik wynagrodzenia przyznany do określonego "
                       "terminu (data, do której zawarta jest umowa, kwoty za poszczególne miesiące)"),
        OtherContractValue(C));
    t.Heading(QStringLiteral("Uwagi"));
    // Remarks keep the order in which the fill steps added them and are numbered from 1. Without
    // any, a single row says "brak", so the heading is not left without content.
    for (int i = 0; i < C.Remarks.size(); ++i)
        t.Field(QStringLiteral("Uwaga %1").arg(i + 1), C.Remarks.at(i));
    if (C.Remarks.isEmpty())
        t.Field(QStringLiteral("Uwagi"), QStringLiteral("brak"));
    // Used twice with 10 spaces between, which makes two signature lines side by side, 114
    // characters in all. The captions beneath are placed with fixed spaces, so another length here
    // means adjusting them too.
    const QString dots(52, QLatin1Char('.'));
    s.Notes = QStringLiteral("Oświadczam, że dane zawarte w zaświadczeniu podałem zgodnie z prawdą. Jeżeli ulegną "
                             "one zmianie, zobowiązuję się poinformować o tym ZUS.")
        + CrLf + CrLf + QStringLiteral("Data: ") + PrintDate(C.FillDate) + CrLf + CrLf + CrLf + dots
        + QString(10, QLatin1Char(' ')) + dots + CrLf
        + QStringLiteral("   Pieczątka płatnika składek (jeśli ją posiadasz)                   Podpis osoby "
                         "upoważnionej oraz pieczątka zawierająca imię, nazwisko i stanowisko")
        + CrLf + CrLf
        + QStringLiteral("Pouczenie: do zaświadczenia dołącz dokumenty otrzymane od pracownika, określone w "
                         "rozporządzeniu MRPiPS z 8 grudnia 2015 r. (np. protokół lub kartę wypadku, decyzję o "
                         "chorobie zawodowej). Zaświadczenie Z-3 złóż ponownie, jeśli zmieni się rodzaj zasiłku "
                         "pobieranego przez pracownika.");
    return s;
}

// The public web site of ZUS, where the official form can be downloaded.
const QString ZusSite = QStringLiteral("www.zus.pl");

// Shows what the certificate was built from but the form does not ask for: the days behind the
// claim, the base worked out by the program, the months left out and the warnings. The values were
// set by the fill steps; the only arithmetic done here is the monthly total.
TPrintSection ProgramSection(const TZ3Certificate& C)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dane z programu do sprawdzenia (poza wzorem Z-3)"));
    if (C.AbsenceId != 0)
        s.AddPair(QStringLiteral("Nieobecność"),
            AbsenceText(C)
                + (C.Certificate.isEmpty() ? QString() : QStringLiteral(", zaświadczenie ") + C.Certificate));
    s.AddPair(QStringLiteral("Niezdolność do pracy (opieka, macierzyństwo) od"), PrintDate(C.IncapacityStart));
    s.AddPair(QStringLiteral("Zasiłek wypłaca ZUS od"), PrintDate(C.ZusFrom));
    // The note appears when the reference day lies before the incapacity. It explains why the 12
    // months are not the ones just before this absence.
    s.AddPair(QStringLiteral("Wynagrodzenie z 12 miesięcy przed miesiącem"),
        MonthOf(C.ReferenceDate)
            + (C.BaseNotRenewed() ? QStringLiteral(" (art. 43 - poprzedni okres świadczeń)") : QString()));
    // The first arg call fills %1 and %2 together and the second fills the remaining %3. The part
    // about previous employers has its own %1 filled before it is inserted, and it is left out
    // when there are no such days.
    s.AddPair(QStringLiteral("Wynagrodzenie chorobowe w roku"),
        QStringLiteral("%1 u płatnika%2; limit %3 dni (art. 92 KP)")
            .arg(DaysText(C.SickPayDays),
                C.PreviousSickDays >= 1
                    ? QStringLiteral(" + %1 u poprzednich pracodawców").arg(DaysText(C.PreviousSickDays))
                    : QString())
            .arg(C.SickPayLimit));
    // A benefit day of 0 means that no position in the benefit period was determined, so the line
    // is left out instead of reading "dzień 0".
    if (C.BenefitDay > 0)
        s.AddPair(QStringLiteral("Okres zasiłkowy"),
            QStringLiteral("dzień %1 z %2 (w ostatnim dniu nieobecności)").arg(C.BenefitDay).arg(C.BenefitLimit));
    s.AddPair(QStringLiteral("Kod tytułu ubezpieczenia (lista płac)"), C.InsuranceCode);
    s.AddPair(QStringLiteral("Ubezpieczenie chorobowe bez przerwy od"), PrintDate(C.SicknessInsuredFrom));
    // The amount and its rule are shown together or not at all; a base of zero leaves the value
    // blank.
    s.AddPair(QStringLiteral("Podstawa wymiaru według programu (informacyjnie - zasiłek ustala ZUS)"),
        C.ProgramBase > Currency() ? PrintAmount(C.ProgramBase) + QStringLiteral(" zł - ") + C.ProgramBaseRule
                                   : QString());
    // The brackets after each span hold the reason, because FillProgramInfo stores the text of the
    // day, or of the missing contract, in the Code of the period.
    s.AddPair(QStringLiteral("Przerwy w ubezpieczeniu i nieobecności niepłatne (12 miesięcy)"),
        C.Breaks.isEmpty() ? QStringLiteral("brak") : Z3PeriodsText(C.Breaks));
    s.AddPair(QStringLiteral("Miesiące okresu pominięte w tabeli"),
        C.SkippedMonths.isEmpty() ? QStringLiteral("brak") : C.SkippedMonths.join(QStringLiteral("; ")));
    s.AddPair(QStringLiteral("Zgłoszeni do ubezpieczenia chorobowego (pracownicy, 30 listopada poprzedniego roku)"),
        QString::number(C.InsuredCount));

    s.AddColumn(QStringLiteral("Miesiąc"), 14, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Kol. 6-8 razem (brutto)"), 22, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Do podstawy po odliczeniu składek, z uzupełnieniem (program)"), 34,
        TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Wliczany - przepracowano co najmniej połowę czasu pracy (art. 38)"), 30,
        TPrintAlign::paCenter);
    // Each row of the pay table comes back with its gross total beside the amount that enters the
    // base. A month below half of the required days stays in the list and is marked "nie", so the
    // reader can see why it has no effect on the base.
    for (const TZ3Month& m : C.Months)
        s.AddRow({PrintMonth(m.Year, m.Month), PrintAmount(m.Total()), PrintAmount(m.BaseWage),
            m.Counted ? QStringLiteral("tak") : QStringLiteral("nie - pominięty przez ZUS")});
    if (C.Months.isEmpty())
        s.AddRow({QStringLiteral("brak"), QString(), QString(), QString()});

    s.Notes = QStringLiteral("Wydruk zawiera treść zaświadczenia w kolejności wzoru ZUS Z-3 (aktualizacja "
                             "2026-03-02). Urzędowy jest formularz ZUS Z-3 - przepisz dane do formularza w eZUS "
                             "(PUE ZUS) albo na druk ze strony ")
        + ZusSite
        + QStringLiteral(". Z-3 składa się w ciągu 7 dni od otrzymania zaświadczenia lekarskiego (e-ZLA).");
    // Warnings are printed here and in no other section, which keeps them out of the text meant
    // for the form. Each one gets its own line.
    if (!C.Warnings.isEmpty()) {
        s.Notes += CrLf + CrLf + QStringLiteral("Do sprawdzenia i uzupełnienia:");
        for (const QString& w : C.Warnings)
            s.Notes += CrLf + QStringLiteral("- ") + w;
    }
    return s;
}

} // namespace

QString Z3TickText(bool AValue)
{
    return AValue ? QStringLiteral("X") : QString();
}

QString Z3YesNoText(bool AValue)
{
    return AValue ? QStringLiteral("TAK") : QStringLiteral("NIE");
}

QString Z3OptionalAmountText(Currency AAmount)
{
    // Only an exact zero is blank; a negative amount is still printed.
    return AAmount == Currency() ? QString() : PrintAmount(AAmount);
}

// Joins the periods with "; " and puts a code, if there is one, in brackets after its dates. An
// empty list gives an empty string, so callers that want "NIE" or "brak" have to test the list
// themselves.
QString Z3PeriodsText(const TZ3Periods& APeriods)
{
    QStringList texts;
    for (const TZ3Period& p : APeriods) {
        QString text = PrintDate(p.DateFrom);
        // Compares whole days, so a one-day period prints a single date even when its two ends
        // carry different times.
        if (DateOf(p.DateTo) != DateOf(p.DateFrom))
            text += QStringLiteral(" - ") + PrintDate(p.DateTo);
        if (!p.Code.isEmpty())
            text += QStringLiteral(" (") + p.Code + QLatin1Char(')');
        texts << text;
    }
    return texts.join(QStringLiteral("; "));
}

TPrintDocument TZ3Print::Document(const TZ3Certificate& ACertificate)
{
    const TZ3Certificate c = ACertificate;
    // The subtitle names the person and the benefit. The words "za okres" are added only when
    // there are periods, otherwise the line would break off after them. All three values go in
    // through one arg call, so a percent sign in a name cannot be taken for a placeholder.
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Zaświadczenie płatnika składek Z-3"),
        QStringLiteral("%1 - %2%3")
            .arg(PersonName(c.Person), Z3BenefitText(c.Benefit),
                c.BenefitPeriods.isEmpty() ? QString() : QStringLiteral(" za okres ") + Z3PeriodsText(c.BenefitPeriods)),
        false);
    doc.Footer = QStringLiteral("Treść zaświadczenia ZUS Z-3 - urzędowy jest formularz ZUS");
    // The three form sections come first, in the form's order, and the program data last, since
    // that part is for checking and not for copying.
    AddPrintSection(doc, FormSection(c));
    AddPrintSection(doc, MonthsSection(c));
    AddPrintSection(doc, StatementSection(c));
    AddPrintSection(doc, ProgramSection(c));
    return doc;
}
