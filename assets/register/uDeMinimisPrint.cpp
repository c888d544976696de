/*
 * Builds three printouts as documents made of titled sections: a request or statement about one
 * aid, the register table with its three-year total, and the information form handed in when
 * applying for aid. Each builder makes a document, fills sections with label and value pairs,
 * table rows and notes, adds them with AddPrintSection and returns the result; nothing is kept
 * between calls. Euro values and the choice of aids by period or by asset come from
 * TDeMinimisRules, while the small helpers at the top shape percentages, rates, addresses, tick
 * boxes and blanks to be filled in by hand.
 */
#include "assets/register/uDeMinimisPrint.h"

#include "platform/rtl/Format.h"

namespace {

const QString DmpDots = QStringLiteral("..................................................");
const QString DmpCrLf = QStringLiteral("\r\n");

QString DmpZl(Currency AAmount)
{
    return PrintAmount(AAmount) + QString::fromUtf8(" zł");
}

// Two empty lines, the line to sign on and what signs there.
QString DmpSignature(const QString& AWho)
{
    return DmpCrLf + DmpCrLf + DmpDots + DmpCrLf + AWho;
}

} // namespace

QString DeMinimisPercentText(Currency ARate)
{
    // ARate is already in percent and is not multiplied here. The # places drop trailing zeros, so
    // 20 gives "20%", while a longer fraction is rounded to four decimals.
    return FormatFloat(QStringLiteral("0.####"), ARate.ToDouble()) + u'%';
}

QString DeMinimisEuroRateText(double ARate)
{
    // The 0 places keep all four decimals, so a rate of 4.3 is printed with three trailing zeros,
    // unlike the percentages above.
    return FormatFloat(QStringLiteral("0.0000"), ARate);
}

QString CompanyAddressText(const TCompany& ACompany)
{
    // Joins both lines first and removes a stray comma afterwards. With an empty first line and
    // "Town" as the second, the text is ", Town" and the leading comma goes; with an empty second
    // line the trailing one goes. When both are empty only "," is left, the first test removes it
    // and the result is empty, which callers use to skip the address or to print dots.
    QString text = (ACompany.AddressLine1.trimmed() + QStringLiteral(", ") + ACompany.AddressLine2.trimmed()).trimmed();
    if (text.startsWith(u','))
        text = text.mid(1).trimmed();
    if (text.endsWith(u','))
        text = text.left(text.size() - 1).trimmed();
    return text;
}

// AOpen takes precedence over AYes: both boxes stay blank for an answer by hand, and AYes is then
// ignored.
QString YesNoBoxes(bool AYes, bool AOpen)
{
    if (AOpen)
        return QStringLiteral("[ ] tak   [ ] nie");
    return AYes ? QStringLiteral("[X] tak   [ ] nie") : QStringLiteral("[ ] tak   [X] nie");
}

QString CheckedItemText(bool AChecked, const QString& AText)
{
    return (AChecked ? QStringLiteral("[X] ") : QStringLiteral("[ ] ")) + AText;
}

// Text made only of spaces counts as empty, but other text is returned as it was given, without
// trimming.
QString DottedIfEmpty(const QString& AText)
{
    return AText.trimmed().isEmpty() ? QStringLiteral("......................................................") : AText;
}

// Adds the columns, rows and total to the caller's section. There are seven columns, so each row
// and the total need seven cells in the same order; a new column has to be added in all three
// places.
void DeMinimisPriorAidTable(TPrintSection& ASection, const TDeMinimisAids& AAids)
{
    ASection.AddColumn(QStringLiteral("Lp."), 5, TPrintAlign::paRight);
    ASection.AddColumn(QString::fromUtf8("Podmiot udzielający pomocy"), 30, TPrintAlign::paLeft);
    ASection.AddColumn(QStringLiteral("Podstawa prawna / forma"), 30, TPrintAlign::paLeft);
    ASection.AddColumn(QStringLiteral("Dzień udzielenia"), 12, TPrintAlign::paLeft);
    ASection.AddColumn(QStringLiteral("Wartość brutto (zł)"), 13, TPrintAlign::paRight);
    ASection.AddColumn(QStringLiteral("Wartość (euro)"), 12, TPrintAlign::paRight);
    ASection.AddColumn(QString::fromUtf8("Nr zaświadczenia"), 14, TPrintAlign::paLeft);
    Currency pln, eur;
    int ordinal = 0;
    for (const TDeMinimisAid& a : AAids) {
        const Currency valueEur = TDeMinimisRules::ValueEur(a);
        // The legal basis and the form of aid share one column; trimming removes the joining space
        // when one of them is empty.
        ASection.AddRow({QString::number(++ordinal), a.Grantor, (a.LegalBasis + u' ' + a.AidForm).trimmed(), PrintDate(a.GrantDate),
                         PrintAmount(a.ValuePln), PrintAmount(valueEur), a.CertificateNo});
        pln += a.ValuePln;
        // Adds up the euro value of each aid instead of converting the zloty total, because each
        // aid carries its own euro rate.
        eur += valueEur;
    }
    ASection.AddTotal({QString(), QStringLiteral("Razem"), QString(), QString(), PrintAmount(pln), PrintAmount(eur), QString()});
}

// Produces one of two documents, depending on the source of AAid: a request for a certificate when
// the aid is a one-off depreciation, otherwise a statement describing the aid. AAids is the
// register from which the earlier aids for the declaration are picked.
TPrintDocument DeMinimisRequestDocument(const TCompany& ACompany, const TDeMinimisAid& AAid, const TDeMinimisAids& AAids,
                                        const QString& ATaxOffice)
{
    const bool oneOff = AAid.Source == dmsOneOffDepreciation;
    TPrintDocument doc = TPrintDocument::Make(
        oneOff ? QString::fromUtf8("Wniosek o wydanie zaświadczenia o pomocy de minimis") : QStringLiteral("Informacja o pomocy de minimis"),
        oneOff ? QString::fromUtf8("z tytułu jednorazowej amortyzacji (art. 22k ust. 7 ustawy o podatku dochodowym od osób fizycznych)")
               : AAid.AssetName,
        false);
    TPrintSection s = TPrintSection::Make(oneOff ? QStringLiteral("Wniosek") : QStringLiteral("Pomoc de minimis"));
    s.AddPair(QStringLiteral("Miejscowość i data"), QStringLiteral("......................................., ......................."));
    // Without a tax office the addressee is still printed, with dots in place of the town.
    s.AddPair(QStringLiteral("Adresat"), QStringLiteral("Naczelnik ")
                                             + (ATaxOffice.trimmed().isEmpty()
                                                    ? QString::fromUtf8("Urzędu Skarbowego w ...............................................")
                                                    : ATaxOffice));
    // The short name follows in brackets only when it differs from the full name, so the same name
    // is not printed twice.
    s.AddPair(QStringLiteral("Wnioskodawca"),
              ACompany.ShortName != ACompany.Name ? ACompany.Name + QStringLiteral(" (") + ACompany.ShortName + u')' : ACompany.Name);
    if (!ACompany.NipText().isEmpty())
        s.AddPair(QStringLiteral("NIP"), ACompany.NipText());
    if (!ACompany.Regon.trimmed().isEmpty())
        s.AddPair(QStringLiteral("REGON"), ACompany.Regon);
    const QString address = CompanyAddressText(ACompany);
    if (!address.isEmpty())
        s.AddPair(QStringLiteral("Adres"), address);
    // The asset, its initial value, the write-off and the depreciation rate are printed only for
    // one-off depreciation; other aids show the grantor, legal basis and form as entered.
    if (oneOff) {
        s.AddPair(QStringLiteral("Podstawa prawna"),
                  QString::fromUtf8("art. 5 ust. 3 ustawy z dnia 30 kwietnia 2004 r. o postępowaniu w sprawach dotyczących pomocy "
                                    "publicznej; art. 22k ust. 7-13 ustawy z dnia 26 lipca 1991 r. o podatku dochodowym od osób "
                                    "fizycznych; rozporządzenie Komisji (UE) 2023/2831 z dnia 13 grudnia 2023 r. w sprawie stosowania "
                                    "art. 107 i 108 TFUE do pomocy de minimis"));
        s.AddPair(QString::fromUtf8("Treść wniosku"),
                  QString::fromUtf8("Wnoszę o wydanie zaświadczenia o pomocy de minimis udzielonej w formie jednorazowego odpisu "
                                    "amortyzacyjnego od wartości początkowej środka trwałego opisanego poniżej."));
        s.AddPair(QString::fromUtf8("Środek trwały"), AAid.AssetName);
        s.AddPair(QString::fromUtf8("Wartość początkowa"), DmpZl(AAid.InitialValue));
        s.AddPair(QStringLiteral("Kwota jednorazowego odpisu"), DmpZl(AAid.OneOffAmount));
        // Only the year and month are printed, so a date of 1 March 2024 appears as 2024.03.
        s.AddPair(QStringLiteral("Miesiąc dokonania odpisu"), FormatDateTime(QStringLiteral("yyyy.mm"), AAid.OneOffMonth));
        s.AddPair(QStringLiteral("Stawka amortyzacji z wykazu"), DeMinimisPercentText(AAid.StandardRate));
    } else {
        s.AddPair(QStringLiteral("Pomoc"), AAid.AssetName);
        s.AddPair(QString::fromUtf8("Podmiot udzielający"), AAid.Grantor);
        s.AddPair(QStringLiteral("Podstawa prawna"), AAid.LegalBasis);
        s.AddPair(QStringLiteral("Forma pomocy"), AAid.AidForm);
    }
    // An estimated aid gets a remark beside its value whatever its source. The remark beside the
    // grant date, saying that the day is assumed from the tax advance deadline, needs a one-off
    // depreciation as well.
    const bool estimated = AAid.State == dmtEstimated;
    s.AddPair(QStringLiteral("Dzień udzielenia pomocy"),
              PrintDate(AAid.GrantDate)
                  + (oneOff && estimated ? QString::fromUtf8(" (przyjęty: termin zapłaty zaliczki za miesiąc odpisu)") : QString()));
    // The zloty value, the euro value and the rate stand in one line, so that a reader can check
    // the conversion.
    s.AddPair(QStringLiteral("Wartość pomocy brutto"),
              PrintAmount(AAid.ValuePln) + QString::fromUtf8(" zł = ") + PrintAmount(TDeMinimisRules::ValueEur(AAid))
                  + QStringLiteral(" euro (kurs ") + DeMinimisEuroRateText(AAid.EuroRate) + QString::fromUtf8(" zł/euro)")
                  + (estimated ? QString::fromUtf8(" - wartość wyliczona przez wnioskodawcę") : QString()));
    // The percent signs come in with the arguments. A bare % written into the format string would
    // be read as the start of a placeholder.
    if (oneOff)
        s.AddPair(QStringLiteral("Sposób wyliczenia"),
                  Format(QString::fromUtf8("§ 4 pkt 22 rozporządzenia Rady Ministrów z dnia 11 sierpnia 2004 r. w sprawie szczegółowego "
                                           "sposobu obliczania wartości pomocy publicznej udzielanej w różnych formach (t.j. Dz.U. 2018 "
                                           "poz. 461): stawka podatku %s, stopa referencyjna %s."),
                         DeMinimisPercentText(AAid.TaxRate), DeMinimisPercentText(AAid.DiscountRate)));
    if (!AAid.CertificateNo.trimmed().isEmpty())
        s.AddPair(QString::fromUtf8("Zaświadczenie"), AAid.CertificateNo + QStringLiteral(" z dnia ") + PrintDate(AAid.CertificateDate));

    // This one list decides the wording of the declaration and fills the table, so the two cannot
    // disagree on whether there was earlier aid.
    const TDeMinimisAids prior = TDeMinimisRules::AidsInThreeYears(AAids, AAid);
    // The printed period begins the day after WindowStart: if that returns 14 May 2021, the text
    // says from 15 May 2021. DateOf drops the time of day first, and adding 1 to a TDateTime moves
    // it by one whole day.
    const QString from = PrintDate(TDeMinimisRules::WindowStart(DateOf(AAid.GrantDate)) + 1);
    const QString to = PrintDate(AAid.GrantDate);
    QString notes;
    if (prior.isEmpty()) {
        notes = Format(QString::fromUtf8("Oświadczam, że w okresie 3 lat przed dniem udzielenia pomocy (od %s do %s) nie otrzymałem/am "
                                         "pomocy de minimis."),
                       from, to);
    } else {
        // The table has to go into the same section as the notes, because the declaration below
        // refers to "the table above".
        DeMinimisPriorAidTable(s, prior);
        // The table helper returns nothing, so its euro total is added up again here in the same
        // way. Both have to keep using ValueEur per aid, or the declared sum would differ from the
        // total in the table.
        Currency sum;
        for (const TDeMinimisAid& a : prior)
            sum += TDeMinimisRules::ValueEur(a);
        // The limit is plain text here and in the register notes, while the register's remaining
        // amount is calculated from TDeMinimisRules::LimitEur. A change of the limit has to reach
        // all of these places.
        notes = Format(QString::fromUtf8("Oświadczam, że w okresie 3 lat przed dniem udzielenia pomocy (od %s do %s) otrzymałem/am "
                                         "pomoc de minimis wymienioną w tabeli powyżej - łącznie %s euro (limit 300 000 euro)."),
                       from, to, PrintAmount(sum));
    }
    // Attachments are listed only for the certificate request. The fifth one is the form that
    // DeMinimisInformationFormDocument builds.
    if (oneOff)
        notes += DmpCrLf + DmpCrLf + QString::fromUtf8("Załączniki:") + DmpCrLf
            + QString::fromUtf8("1. Kopia faktury (dowodu) nabycia środka trwałego i dowodu zapłaty.") + DmpCrLf
            + QString::fromUtf8("2. Wyciąg z ewidencji środków trwałych (karta środka trwałego).") + DmpCrLf
            + QString::fromUtf8("3. Wyciąg z podatkowej księgi przychodów i rozchodów z ujętym odpisem amortyzacyjnym.") + DmpCrLf
            + QString::fromUtf8("4. Zaświadczenia o pomocy de minimis otrzymanej w okresie 3 lat (jeśli wydano).") + DmpCrLf
            + QString::fromUtf8("5. Formularz informacji przedstawianych przy ubieganiu się o pomoc de minimis.");
    // The signature block is appended last, so it stands below both the declaration and the
    // attachments.
    s.Notes = notes + DmpSignature(QStringLiteral("podpis wnioskodawcy"));
    AddPrintSection(doc, s);
    return doc;
}

// AToday is both the date shown in the subtitle and the end of the three-year period used for the
// total, so the same register printed for another day can show a different total.
TPrintDocument DeMinimisRegisterDocument(const TCompany& ACompany, const TDeMinimisAids& AAids, TDateTime AToday)
{
    QString subtitle = ACompany.ShortName;
    if (!ACompany.NipText().isEmpty())
        subtitle += QStringLiteral(" (NIP ") + ACompany.NipText() + u')';
    subtitle += QStringLiteral(" - stan na ") + PrintDate(AToday);
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Rejestr pomocy de minimis"), subtitle, true);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Pomoc de minimis"));
    s.AddColumn(QStringLiteral("Lp."), 4, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Dzień udzielenia"), 10, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 14, TPrintAlign::paLeft);
    s.AddColumn(QString::fromUtf8("Środek trwały / opis"), 26, TPrintAlign::paLeft);
    s.AddColumn(QString::fromUtf8("Podmiot udzielający"), 22, TPrintAlign::paLeft);
    s.AddColumn(QString::fromUtf8("Wartość (zł)"), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Kurs euro"), 8, TPrintAlign::paRight);
    s.AddColumn(QString::fromUtf8("Wartość (euro)"), 11, TPrintAlign::paRight);
    s.AddColumn(QString::fromUtf8("Stan / zaświadczenie"), 18, TPrintAlign::paLeft);
    int ordinal = 0;
    for (const TDeMinimisAid& a : AAids) {
        QString state = DeMinimisStateText(a.State);
        // The certificate number is added to the state only when there is one, so an aid without
        // it shows the bare state text.
        if (!a.CertificateNo.trimmed().isEmpty())
            state += QStringLiteral(", nr ") + a.CertificateNo;
        s.AddRow({QString::number(++ordinal), PrintDate(a.GrantDate), DeMinimisSourceText(a.Source), a.AssetName, a.Grantor,
                  PrintAmount(a.ValuePln), DeMinimisEuroRateText(a.EuroRate), PrintAmount(TDeMinimisRules::ValueEur(a)), state});
    }
    // The rows list each aid in AAids, but this total covers only the three-year period, so it
    // need not equal the sum of the euro column.
    const Currency used = TDeMinimisRules::UsedEurInThreeYears(AAids, AToday, 0);
    // Empty cells keep the label under the description column and the amount under the euro
    // column. There is no zloty total, as the limit is counted in euro.
    s.AddTotal({QString(), QString(), QString(), QStringLiteral("Pomoc w okresie 3 lat do ") + PrintDate(AToday), QString(), QString(),
                QString(), PrintAmount(used), QString()});
    // The remaining amount is the limit less the amount used: with a limit of 300 000 and 120 000
    // used, 180 000 remains. LimitEur is converted to Currency first, so the subtraction is done
    // in Currency and not in floating point.
    s.Notes = Format(QString::fromUtf8("Limit pomocy de minimis: 300 000 euro w okresie 3 lat (rozporządzenie Komisji (UE) 2023/2831). "
                                       "Wykorzystano %s euro, pozostało %s euro. Pomoc anulowana nie liczy się do limitu. Wartości "
                                       "„wyliczone w programie” są szacunkowe - ostateczną wartość podaje zaświadczenie urzędu."),
                     PrintAmount(used), PrintAmount(Currency::FromDouble(TDeMinimisRules::LimitEur) - used));
    AddPrintSection(doc, s);
    return doc;
}

// Fills the official form in its own order, parts A to E, one section for each. The company and
// AApplicant supply the answers, AAid is the aid being applied for, and AAids serves to find other
// aids for the same asset in part D.
TPrintDocument DeMinimisInformationFormDocument(const TCompany& ACompany, const TDeMinimisApplicant& AApplicant,
                                                const TDeMinimisAid& AAid, const TDeMinimisAids& AAids, TDateTime AToday)
{
    // The rest of the method reads only this copy, so new fields should also be taken from it and
    // not from AApplicant.
    const TDeMinimisApplicant a = AApplicant.Normalized();
    const bool oneOff = AAid.Source == dmsOneOffDepreciation;
    TPrintDocument doc = TPrintDocument::Make(
        QString::fromUtf8("Formularz informacji przedstawianych przy ubieganiu się o pomoc de minimis"),
        QString::fromUtf8("Załącznik nr 1 do rozporządzenia Rady Ministrów z dnia 29 marca 2010 r. w sprawie zakresu informacji "
                          "przedstawianych przez podmiot ubiegający się o pomoc de minimis (Dz. U. z 2026 r. poz. 449) - pomoc de "
                          "minimis na warunkach rozporządzenia Komisji (UE) 2023/2831 z dnia 13 grudnia 2023 r."),
        false);

    TPrintSection sa = TPrintSection::Make(
        QString::fromUtf8("A. Informacje dotyczące podmiotu, któremu ma być udzielona pomoc de minimis"));
    sa.AddPair(QStringLiteral("1. NIP podmiotu"), DottedIfEmpty(ACompany.NipText()));
    sa.AddPair(QStringLiteral("2. Imię i nazwisko albo nazwa podmiotu"), ACompany.Name);
    sa.AddPair(QStringLiteral("3. Adres miejsca zamieszkania albo siedziby"), DottedIfEmpty(CompanyAddressText(ACompany)));
    sa.AddPair(QStringLiteral("4. Identyfikator gminy (TERYT)"), DottedIfEmpty(a.CommuneId));
    // The "other" box is always ticked and the applicant's legal form is written after it,
    // whatever that form is.
    sa.AddPair(QStringLiteral("5. Forma prawna podmiotu"), CheckedItemText(true, QStringLiteral("inna: ") + a.LegalForm));
    QStringList sizes;
    // Puts a box for each of the four sizes into one line and ticks the one equal to a.Size. A new
    // size has to be added to this list to be printed.
    for (const TDeMinimisEnterpriseSize size : {desMicro, desSmall, desMedium, desOther})
        sizes << CheckedItemText(a.Size == size, DeMinimisEnterpriseSizeText(size));
    sa.AddPair(QString::fromUtf8("6. Wielkość podmiotu (zał. I do rozporządzenia 651/2014)"), sizes.join(QStringLiteral("   ")));
    // The PKD edition is named only after a given code; a dotted blank is left without it, so no
    // edition is claimed for a missing code.
    QString pkd = DottedIfEmpty(a.Pkd);
    if (!a.Pkd.isEmpty())
        pkd += a.Pkd2007 ? QString::fromUtf8(" - według PKD 2007") : QString::fromUtf8(" - według PKD 2025");
    sa.AddPair(QString::fromUtf8("7. Klasa PKD działalności, w związku z którą podmiot ubiega się o pomoc"), pkd);
    // A date of 0 means that none was given. DottedIfEmpty with an empty string then supplies the
    // dots.
    sa.AddPair(QStringLiteral("8. Data utworzenia podmiotu"), a.FoundedDate != 0 ? PrintDate(a.FoundedDate) : DottedIfEmpty(QString()));
    // The position in this array is the index passed to HasLink, so changing the order would put
    // the answers beside the wrong questions. Neighbouring literals without a comma between them
    // join into one entry, which is why b) to e) each take two literals.
    static const char* const links[] = {
        "a) jeden przedsiębiorca posiada większość praw głosu akcjonariuszy lub wspólników drugiego przedsiębiorcy",
        "b) jeden przedsiębiorca ma prawo wyznaczyć lub odwołać większość członków organu zarządzającego lub nadzorczego innego "
        "przedsiębiorcy",
        "c) jeden przedsiębiorca ma prawo wywierać dominujący wpływ na innego przedsiębiorcę zgodnie z umową lub dokumentami "
        "założycielskimi",
        "d) jeden przedsiębiorca - akcjonariusz, wspólnik lub członek innego przedsiębiorcy - zgodnie z porozumieniem samodzielnie "
        "kontroluje większość praw głosu u tego przedsiębiorcy",
        "e) przedsiębiorca pozostaje w jakimkolwiek ze stosunków opisanych w lit. a-d przez jednego innego przedsiębiorcę lub kilku "
        "innych przedsiębiorców",
    };
    // The bound has to match the number of entries in links: a larger one would read past the
    // array, and a smaller one would leave questions out.
    for (int i = 0; i < 5; ++i)
        sa.AddPair(QString::fromUtf8("9. Powiązania z innymi przedsiębiorcami - ") + QString::fromUtf8(links[i]), YesNoBoxes(a.HasLink(i)));
    // The follow-up rows appear only when at least one link is recorded. The tax ids are then
    // printed as they stand, without a dotted blank.
    if (a.Links != 0) {
        sa.AddPair(QString::fromUtf8("9. NIP wszystkich powiązanych przedsiębiorców"), a.LinkedTaxIds);
        sa.AddPair(QString::fromUtf8("9. Łączna pomoc de minimis powiązanych przedsiębiorców w okresie 3 lat (euro)"),
                   PrintAmount(a.LinkedAidEur));
    }
    // As with the links, the order here is tied to the index given to HasReorganization, and the
    // loop bound of 4 to the number of entries.
    static const char* const reorganizations[] = {
        "a) powstał wskutek połączenia się innych przedsiębiorców",
        "b) przejął innego przedsiębiorcę",
        "c) powstał w wyniku podziału innego przedsiębiorcy",
        "d) powstał w wyniku przekształcenia przedsiębiorcy",
    };
    for (int i = 0; i < 4; ++i)
        sa.AddPair(QString::fromUtf8("10. W okresie 3 lat przed wnioskiem podmiot ") + QString::fromUtf8(reorganizations[i]),
                   YesNoBoxes(a.HasReorganization(i)));
    if (a.Reorganization != 0)
        sa.AddPair(QString::fromUtf8("10. NIP i pomoc de minimis tych przedsiębiorców (euro), kapitał przy podziale"), a.ReorganizationNotes);
    sa.Notes = QString::fromUtf8("A1. Informacje dotyczące wnioskodawcy niebędącego podmiotem, któremu ma być udzielona pomoc de minimis "
                                 "- nie dotyczy (wnioskuje sam podmiot).");
    AddPrintSection(doc, sa);

    TPrintSection sb = TPrintSection::Make(QString::fromUtf8("B. Informacje dotyczące sytuacji ekonomicznej podmiotu"));
    // Part B is always added to the document. For one-off depreciation it holds just a note on why
    // it is not filled in; for other aids the questions are printed with blank boxes, since
    // neither the applicant nor the aid is consulted for answers.
    if (oneOff) {
        sb.Notes = QString::fromUtf8("Nie wypełnia się - wartość pomocy z jednorazowego odpisu amortyzacyjnego nie jest obliczana po "
                                     "ustaleniu stopy referencyjnej podmiotu (przypis 11 do formularza: pożyczki, gwarancje, "
                                     "odroczenia, rozłożenia na raty).");
    } else {
        sb.AddPair(QString::fromUtf8("1. Postępowanie upadłościowe lub restrukturyzacyjne albo spełnienie kryteriów upadłości"),
                   YesNoBoxes(false, true));
        // Written out by hand because this question has a third answer, "not applicable", which
        // YesNoBoxes does not offer.
        sb.AddPair(QString::fromUtf8("2. Sytuacja gorsza niż kwalifikująca się do oceny kredytowej B-"),
                   QStringLiteral("[ ] tak   [ ] nie   [ ] nie dotyczy"));
        static const char* const signs[] = {
            "a) rosnące straty",
            "b) malejące obroty",
            "c) rosnące zapasy lub niewykorzystany potencjał do świadczenia usług",
            "d) nadwyżki produkcji",
            "e) zmniejszający się przepływ środków finansowych",
            "f) rosnąca suma zadłużenia",
            "g) rosnące kwoty odsetek od zobowiązań",
            "h) wartość aktywów netto zmniejsza się lub jest zerowa",
            "i) inne okoliczności wskazujące na trudności w zakresie płynności finansowej",
        };
        // Runs over the whole array without an index or a fixed bound, so a sign can be added or
        // moved in the array alone.
        for (const char* sign : signs)
            sb.AddPair(QStringLiteral("3. W okresie 3 lat przed wnioskiem: ") + QString::fromUtf8(sign), YesNoBoxes(false, true));
        sb.Notes = QString::fromUtf8("Część B wypełnia się tylko przy pomocy, której wartość oblicza się po ustaleniu stopy referencyjnej "
                                     "podmiotu (przypis 11) - zaznacz odpowiedzi ręcznie.");
    }
    AddPrintSection(doc, sb);

    TPrintSection sc = TPrintSection::Make(QString::fromUtf8("C. Informacje dotyczące działalności gospodarczej prowadzonej przez podmiot"));
    sc.AddPair(QString::fromUtf8("1 a) Produkcja podstawowa produktów rybołówstwa i akwakultury"), YesNoBoxes(a.Fishery));
    sc.AddPair(QString::fromUtf8("1 b) Produkcja podstawowa produktów rolnych (załącznik I do TFUE)"), YesNoBoxes(a.Agriculture));
    // Taken as the applicant stated it; it is not derived from the two answers above.
    sc.AddPair(QString::fromUtf8("2. Pomoc przeznaczona na działalność z pkt 1 lit. a lub b"), YesNoBoxes(a.AidForAgriFishery));
    // The question applies only to fishery or agriculture. With one of them set, a filled
    // Separation gives yes with the description and an empty one gives no. With neither set the
    // answer is "not applicable", even if Separation holds text.
    QString separation;
    if (a.Fishery || a.Agriculture)
        separation = !a.Separation.isEmpty() ? QStringLiteral("[X] tak: ") + a.Separation : QStringLiteral("[ ] tak   [X] nie   [ ] nie dotyczy");
    else
        separation = QStringLiteral("[ ] tak   [ ] nie   [X] nie dotyczy");
    sc.AddPair(QString::fromUtf8("3. Rozdzielność rachunkowa (w jaki sposób)"), separation);
    AddPrintSection(doc, sc);

    TPrintSection sd = TPrintSection::Make(QString::fromUtf8("D. Informacje dotyczące pomocy otrzymanej w odniesieniu do tych samych kosztów"));
    // The other register aids tied to the same asset. They feed the answer on other aid for the
    // same costs, the table and the wording of the notes.
    const TDeMinimisAids sameAsset = TDeMinimisRules::OtherAidsOfAsset(AAids, AAid);
    // Costs count as identifiable when the aid is a one-off depreciation or is linked to an asset
    // by an id above 0.
    const bool identifiable = oneOff || AAid.AssetId > 0;
    // Starts from the applicant's own answer, and a register aid with the dmsNonDeMinimis source
    // can only turn it to yes. An applicant's yes therefore stands even when the register shows no
    // such aid.
    bool sameCosts = a.SameCostsAid;
    for (const TDeMinimisAid& other : sameAsset)
        sameCosts = sameCosts || other.Source == dmsNonDeMinimis;
    sd.AddPair(QString::fromUtf8("1. Pomoc przeznaczona na pokrycie dających się zidentyfikować kosztów"),
               identifiable ? QStringLiteral("[X] tak   [ ] nie") : YesNoBoxes(false, true));
    // With identifiable costs the answer is a definite yes or no. Without them a known other aid
    // still gives yes, but its absence proves nothing, so all three boxes stay blank. For example,
    // an aid entered by hand with AssetId 0 and sameCosts false is left open.
    sd.AddPair(QString::fromUtf8("2. Pomoc inna niż de minimis na te same koszty"),
               identifiable || sameCosts ? YesNoBoxes(sameCosts) : QStringLiteral("[ ] tak   [ ] nie   [ ] nie dotyczy"));
    // The table lists all of sameAsset, not just the aids that made sameCosts true. When there are
    // none, the columns are left out too, so no empty table is declared.
    if (!sameAsset.isEmpty()) {
        sd.AddColumn(QStringLiteral("Lp."), 5, TPrintAlign::paRight);
        sd.AddColumn(QString::fromUtf8("Dzień udzielenia pomocy"), 12, TPrintAlign::paLeft);
        sd.AddColumn(QString::fromUtf8("Podmiot udzielający pomocy"), 20, TPrintAlign::paLeft);
        sd.AddColumn(QString::fromUtf8("Podstawa prawna udzielenia pomocy"), 22, TPrintAlign::paLeft);
        sd.AddColumn(QStringLiteral("Przeznaczenie pomocy"), 16, TPrintAlign::paLeft);
        sd.AddColumn(QStringLiteral("Forma pomocy"), 13, TPrintAlign::paLeft);
        sd.AddColumn(QString::fromUtf8("Wartość pomocy brutto (PLN)"), 12, TPrintAlign::paRight);
        int ordinal = 0;
        for (const TDeMinimisAid& other : sameAsset)
            sd.AddRow({QString::number(++ordinal), PrintDate(other.GrantDate), other.Grantor, other.LegalBasis, other.AssetName,
                       other.AidForm, PrintAmount(other.ValuePln)});
    }
    // Up to three sentences are joined here, depending on the source, the table and sameCosts. The
    // later ones start with a space as a separator, and the final trim removes it when the first
    // sentence is missing.
    QString dNotes;
    if (oneOff)
        dNotes = QStringLiteral("Koszty: ") + AAid.AssetName + QString::fromUtf8(" - wartość początkowa ") + PrintAmount(AAid.InitialValue)
            + QString::fromUtf8(" zł (jednorazowy odpis amortyzacyjny ") + PrintAmount(AAid.OneOffAmount) + QString::fromUtf8(" zł).");
    if (!sameAsset.isEmpty())
        dNotes += QString::fromUtf8(" Tabela (pkt 3) - pomoc z rejestru przypisana do tego samego środka trwałego; przeznaczenie i formę "
                                    "pomocy podaje się kodami z rozporządzenia RM z 7 sierpnia 2008 r. w sprawie sprawozdań o "
                                    "udzielonej pomocy publicznej.");
    // The request to fill in the table by hand is included only when no table was printed;
    // otherwise just point 4 is left to complete.
    if (sameCosts)
        dNotes += QString::fromUtf8(" Pomoc inna niż de minimis na te same koszty - wypełnij pkt 4 lit. a-h (opis przedsięwzięcia, "
                                    "koszty kwalifikujące się, intensywność, lokalizacja, cele, etapy, daty)")
            + (sameAsset.isEmpty() ? QString::fromUtf8(" oraz tabelę z pkt 3") : QString()) + QString::fromUtf8(" ręcznie.");
    sd.Notes = dNotes.trimmed();
    AddPrintSection(doc, sd);

    TPrintSection se = TPrintSection::Make(QString::fromUtf8("E. Informacje dotyczące osoby upoważnionej do przedstawienia informacji"));
    // The date is filled in from AToday, while a missing name, position or phone leaves dots to
    // write on.
    se.AddPair(QStringLiteral("Data"), PrintDate(AToday));
    se.AddPair(QStringLiteral("Imię i nazwisko"), DottedIfEmpty(a.PersonName));
    se.AddPair(QString::fromUtf8("Stanowisko służbowe"), DottedIfEmpty(a.Position));
    se.AddPair(QStringLiteral("Numer telefonu"), DottedIfEmpty(a.Phone));
    se.Notes = DmpSignature(QStringLiteral("podpis"));
    AddPrintSection(doc, se);
    return doc;
}
