/*
 * Composes the Polish texts and print documents about employee capital plans (PPK): the
 * resignation declaration, the receipt for a filed document, and the letters on resumed payments
 * and on transfers. Small helpers turn names, addresses, dates and rates into ready phrases, the
 * text functions join these into paragraphs, and the functions ending in Print put the paragraphs
 * into sections of a TPrintDocument. Each call builds its result from its arguments and the fixed
 * strings below, so no state passes from one call to the next. A missing value becomes dots to
 * fill in by hand, a dash or a general phrase, or is left out with the words around it.
 */
#include "payroll/additions/windows/uPpkDocumentPrint.h"

#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/additions/windows/uDeductionLetters.h"
#include "payroll/model/uPayrollPpk.h"
#include "payroll/model/uPpkFile.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace {

// PpCrLf2 leaves one empty line and PpCrLf3 leaves two, which gives room for a signature. Each is
// built from the one before, so they must stay in this order: constants in one source file are
// initialized from top to bottom.
const QString PpCrLf = QStringLiteral("\r\n");
const QString PpCrLf2 = PpCrLf + PpCrLf;
const QString PpCrLf3 = PpCrLf2 + PpCrLf;
const QString PpDots50 = QString(50, u'.');
// Used after "przez" when the name of the institution is blank, so it is in the accusative, starts
// with a small letter and has no final period.
const QString PpGenericInstitution = QStringLiteral("instytucję finansową, z którą podmiot zatrudniający zawarł umowę o zarządzanie PPK");

// Decodes the UTF-8 bytes of a literal, so the Polish letters survive whatever the system code
// page is. The result often serves as a pattern for Format, where a literal percent sign would
// have to be doubled.
QString PpText(const char* AText) { return QString::fromUtf8(AText); }

// Gives the month without the day, because the resignation text speaks of the whole month in which
// the declaration was filed.
QString PpMonthOfDay(TDateTime ADay) { return PrintMonth(YearOfDay(ADay), MonthOfDay(ADay)); }

// Builds a clause without a final period; the patterns that take it add their own. Rates 1.5 and 1
// give "wpłata podstawowa uczestnika PPK 1,5% wynagrodzenia, wpłata dodatkowa uczestnika PPK 1%
// wynagrodzenia" and then the note on the lowered basic payment.
QString PpRatesText(const TPpkDocument& ADocument)
{
    QString text = Format(PpText("wpłata podstawowa uczestnika PPK %s wynagrodzenia"), ppkprint::RatePercentText(ADocument.EmployeeBasic));
    // The extra payment is voluntary, so a zero rate leaves the clause out instead of printing 0%.
    if (ADocument.EmployeeExtra > Currency())
        text += Format(PpText(", wpłata dodatkowa uczestnika PPK %s wynagrodzenia"), ppkprint::RatePercentText(ADocument.EmployeeExtra));
    // The comparison is strict: a rate of exactly 2 is the full basic payment and gets no note,
    // while 1.99 gets it.
    if (ADocument.EmployeeBasic < Currency::FromInt(2))
        text += PpText(" (obniżona wpłata podstawowa - w miesiącach, w których wynagrodzenie nie przekracza "
                  "1,2-krotności minimalnego wynagrodzenia, art. 27 ust. 2)");
    return text;
}

// Joins up to three parts: what happens from the month of filing, what happens at the next renewal
// of payments, and the right to ask for payments again. The later parts begin with a space, so
// they can be appended directly.
QString PpResignationEffects(const TPpkDocument& d, const TContractPerson& APerson)
{
    using namespace ppkprint;
    // Without a filing date the month, the reporting deadline and the whole renewal part are left
    // out, as all three are counted from that date.
    const bool dated = d.Date != 0;
    QString text = Format(PpText("Od miesiąca, w którym złożono deklarację%s, podmiot zatrudniający nie dokonuje wpłat do PPK, a wpłaty pobrane w "
                            "tym miesiącu podlegają zwrotowi (art. 23 ust. 4). O złożeniu deklaracji podmiot zatrudniający informuje "
                            "instytucję finansową w terminie 7 dni od dnia jej złożenia (art. 23 ust. 3)%s."),
                          dated ? QStringLiteral(" (") + PpMonthOfDay(d.Date) + u')' : QString(),
                          dated ? QStringLiteral(" - do ") + PrintDate(d.ReportDeadline()) : QString());
    const TDateTime born = PersonBirthDate(APerson);
    // A missing birth day never counts as an age reached.
    const auto reached = [born](TDateTime ADay, int AYears) { return born != 0 && HasReachedAge(born, ADay, AYears); };
    if (dated) {
        // r is the day payments start again and f is the deadline printed with it. Age is measured
        // on r, not on the day of filing, because the rules depend on the age reached by the
        // renewal.
        const TDateTime r = NextPpkReenrolDate(d.Date);
        const TDateTime f = EndOfFebruary(r);
        // The higher age must be tested first, since a person of 70 has also reached 55. Someone
        // aged 72 on r gets the text that payments do not return, someone aged 60 the text that
        // they return on request, and someone aged 40 the text that they return without one.
        if (reached(r, 70))
            text += Format(PpText(" W dniu %s uczestnik PPK będzie mieć ukończone 70 lat - wpłat do PPK ponownie się nie dokonuje (art. 23 ust. 8)."),
                           PrintDate(r));
        else if (reached(r, 55))
            text += Format(PpText(" W dniu %s uczestnik PPK będzie mieć ukończone 55 lat - od tego dnia wpłaty do PPK będą ponownie dokonywane "
                             "tylko na wniosek uczestnika PPK złożony do %s (art. 23 ust. 9)."),
                           PrintDate(r), PrintDate(f));
        else
            text += Format(PpText(" Od %s podmiot zatrudniający ponownie dokona wpłat do PPK, chyba że uczestnik PPK ponownie złoży deklarację o "
                             "rezygnacji (art. 23 ust. 6) - informację o ponownym dokonywaniu wpłat przekaże uczestnikowi PPK do %s "
                             "(art. 23 ust. 5)."),
                           PrintDate(r), PrintDate(f));
    }
    // Here the age on the filing day counts. A person who is 68 when filing and 70 on r is told
    // that payments will not restart, yet still gets this sentence, because the request can be
    // made before turning 70. An unknown birth date also keeps the sentence.
    if (!reached(d.Date, 70))
        text += PpText(" Uczestnik PPK może w każdym czasie złożyć wniosek o dokonywanie wpłat do PPK (art. 23 ust. 10).");
    return text;
}

// Chooses the article that the transfer texts cite. Any source other than a change of institution
// gives art. 19, so a case with ptsNone has to be dropped before it gets here, as
// PpkTransferLettersPrint does.
QString PpAct(const TPpkTransferStatus& ACase)
{
    return ACase.Source == TPpkTransferSource::ptsInstitutionChange ? QStringLiteral("art. 12") : QStringLiteral("art. 19");
}

// For places where the sentence needs a word, so a blank value has to leave a visible mark.
QString PpOrDash(const QString& AText)
{
    const QString t = AText.trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

// The leading space belongs to the result, so a blank value leaves neither empty parentheses nor a
// double space in the sentence.
QString PpInParentheses(const QString& AText)
{
    const QString t = AText.trimmed();
    return t.isEmpty() ? QString() : QStringLiteral(" (") + t + u')';
}

} // namespace

namespace ppkprint {

// Starts with the genitive "ustawy", so it can directly follow an article number, as in "art. 23
// ust. 5 ustawy z dnia...". It would not fit at the start of a sentence.
QString ActText() { return PpText("ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych"); }

QString UpperTrimmed(const QString& AText) { return AText.trimmed().toUpper(); }

// Prevents a double period after names that already end with one: "Fundusz S.A." stays as it is,
// while "Fundusz" becomes "Fundusz.".
QString WithFinalPeriod(const QString& AText) { return AText.endsWith(u'.') ? AText : AText + u'.'; }

// Day 0 means that no date is known; ten dots then leave a place to write it by hand.
QString DateOrDots(TDateTime ADay) { return ADay == 0 ? QString(10, u'.') : PrintDate(ADay); }

// The full name comes first; the short name is used only when the full one is empty or just
// spaces.
QString CompanyDisplayName(const TCompany& ACompany)
{
    const QString name = ACompany.Name.trimmed();
    return name.isEmpty() ? ACompany.ShortName.trimmed() : name;
}

// The tax number is tested in its raw form but printed through NipText, and a blank one also
// removes the ", NIP " label.
QString CompanyNameWithNip(const TCompany& ACompany)
{
    return ACompany.Nip.trimmed().isEmpty() ? CompanyDisplayName(ACompany)
                                            : CompanyDisplayName(ACompany) + QStringLiteral(", NIP ") + ACompany.NipText();
}

// The comma is added only between two filled lines. When one is empty, joining them simply gives
// the other, and two empty lines give an empty text, which the callers use to skip the address
// row.
QString CompanyAddressText(const TCompany& ACompany)
{
    const QString first = ACompany.AddressLine1.trimmed();
    const QString second = ACompany.AddressLine2.trimmed();
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + QStringLiteral(", ") + second;
}

// The outer trim removes the space left over when either name is missing.
QString PersonFirstNames(const TContractPerson& APerson)
{
    return (APerson.FirstName.trimmed() + u' ' + APerson.SecondName.trimmed()).trimmed();
}

QString PersonFullName(const TContractPerson& APerson)
{
    return (PersonFirstNames(APerson) + u' ' + APerson.LastName.trimmed()).trimmed();
}

// The date on the card takes precedence over the one encoded in the PESEL number. The result is 0
// when neither gives a date, so callers must test for 0 before they work out an age.
TDateTime PersonBirthDate(const TContractPerson& APerson)
{
    if (APerson.BirthDate != 0)
        return DateOf(APerson.BirthDate);
    // The value left in born counts only when PeselBirthDate reports success; otherwise 0 is
    // returned, whatever was written there.
    TDateTime born = 0;
    return PeselBirthDate(DigitsOnly(APerson.Pesel), born) ? born : 0;
}

// Any digits in the field are printed as the PESEL number without checking that they are valid;
// the birth date is used only when there are none. The result is empty when both are missing, and
// PpkObjectionFormText then omits the comma before it.
QString PersonIdentityText(const TContractPerson& APerson)
{
    const QString digits = DigitsOnly(APerson.Pesel);
    if (!digits.isEmpty())
        return QStringLiteral("PESEL ") + digits;
    const TDateTime born = PersonBirthDate(APerson);
    return born != 0 ? QStringLiteral("data urodzenia ") + PrintDate(born) : QString();
}

// A blank citizenship counts as Polish, so the declaration asks for an identity document only when
// another country is actually entered.
bool IsForeignParticipant(const TContractPerson& APerson)
{
    const QString citizenship = APerson.Citizenship.trimmed();
    return !citizenship.isEmpty() && PpkCountryCode(citizenship) != QStringLiteral("PL");
}

// The number must pass validation before the sex is read from it. A missing or invalid number
// gives the neutral plural form, which also suits a person whose card was not found.
QString SalutationText(const TContractPerson& APerson)
{
    const QString digits = DigitsOnly(APerson.Pesel);
    if (!IsValidPesel(digits))
        return PpText("Szanowni Państwo,");
    return PeselIsFemale(digits) ? QStringLiteral("Szanowna Pani,") : QStringLiteral("Szanowny Panie,");
}

// Joins the city and the day with a comma, then strips spaces and commas from both ends. With no
// city, ", " and the date become just the date, so the separator needs no conditions of its own.
QString PlaceAndDateText(const TCompany& ACompany, TDateTime ADay)
{
    QString text = CompanyCityText(ACompany) + QStringLiteral(", ") + PrintDate(ADay);
    const auto trimmable = [](QChar c) { return c == u' ' || c == u','; };
    // The test for an empty text must come first, because front and back may not be called on an
    // empty string.
    while (!text.isEmpty() && trimmable(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && trimmable(text.back()))
        text.chop(1);
    return text;
}

// Puts the value, or a dotted line when it is empty, above its caption. Most callers pass an empty
// value to get a line for signing; the declaration passes the filing date.
QString SignatureLineText(const QString& AValue, const QString& ACaption)
{
    return (AValue.isEmpty() ? PpDots50 : AValue) + PpCrLf + ACaption;
}

// Both lines get the same indent of 90 spaces, which moves the signature to the right and keeps
// the caption under the dots.
QString EmployerSignatureText()
{
    const QString indent(90, u' ');
    return indent + PpDots50 + PpCrLf + indent + PpText("podpis osoby reprezentującej podmiot zatrudniający");
}

QString ParticipantReceiptText()
{
    return QStringLiteral("Potwierdzam otrzymanie informacji:") + PpCrLf3 + SignatureLineText(QString(), QStringLiteral("data i podpis uczestnika PPK"));
}

// Seventy repeats of a dash and a space make 140 characters; the trim drops the last space and
// leaves 139, ending with a dash.
QString CutLineText() { return QStringLiteral("- ").repeated(70).trimmed(); }

// Sets the decimal comma explicitly, so the print does not depend on the regional settings of the
// computer. The pattern drops trailing zeros: 2 gives "2%", 1.5 gives "1,5%" and 0.25 gives
// "0,25%".
QString RatePercentText(Currency ARate)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = u',';
    return FormatCurr(QStringLiteral("0.##"), ARate, settings) + u'%';
}

} // namespace ppkprint

using namespace ppkprint;

// The common head of the letters to participants. The address rows appear only when there is an
// address, while the place with the date, the employer and the addressee are added every time.
TPrintSection PpkLetterHeadSection(const QString& ATitle, const TCompany& ACompany, const QString& AName, const QString& AAddress,
                                   TDateTime ADay)
{
    TPrintSection s = TPrintSection::Make(ATitle);
    s.AddPair(PpText("Miejscowość i data"), PlaceAndDateText(ACompany, ADay));
    s.AddPair(PpText("Podmiot zatrudniający"), CompanyNameWithNip(ACompany));
    const QString address = CompanyAddressText(ACompany);
    if (!address.isEmpty())
        s.AddPair(PpText("Adres podmiotu zatrudniającego"), address);
    s.AddPair(QStringLiteral("Adresat - uczestnik PPK"), AName);
    if (!AAddress.isEmpty())
        s.AddPair(QStringLiteral("Adres adresata"), AAddress);
    return s;
}

// Chooses the text by the kind of document. The two kinds for letters sent by the employer have no
// effects to describe and give an empty text. There is no default branch, so a newly added kind
// would also end with an empty text until it gets its own case.
QString PpkDocumentEffectsText(const TPpkDocument& ADocument, const TContractPerson& APerson)
{
    const TPpkDocument& d = ADocument;
    // The kinds that start the payments end their text with the day and the rates.
    const auto fromDay = [&d](const char* AText) { return Format(PpText(AText), DateOrDots(d.EffectiveFrom), PpRatesText(d)); };
    switch (d.Kind) {
    case TPpkDocumentKind::pdkResignation: return PpResignationEffects(d, APerson);
    case TPpkDocumentKind::pdkResume:
        return fromDay("Podmiot zatrudniający dokonuje wpłat do PPK od miesiąca następującego po miesiącu, w którym uczestnik PPK złożył "
                       "wniosek (art. 23 ust. 11) - od %s: %s.");
    case TPpkDocumentKind::pdkEnrolRequest:
        return fromDay("Na wniosek osoby zatrudnionej, która ukończyła 55. rok życia, podmiot zatrudniający zawiera w jej imieniu i na jej "
                       "rzecz umowę o prowadzenie PPK (art. 15 ust. 2) - umowa i wpłaty do PPK od %s: %s.");
    case TPpkDocumentKind::pdkRateChange:
        return fromDay("Wpłaty do PPK w wysokości z deklaracji podmiot zatrudniający oblicza od miesiąca następującego po miesiącu jej "
                       "złożenia (art. 27 ust. 3a, 7 i 8) - od %s: %s.");
    case TPpkDocumentKind::pdkAccountsStatement:
        // The inserted part brings its own introduction, so without any institutions the sentence
        // runs straight on to the article number.
        return Format(PpText("Uczestnik PPK wskazał umowy o prowadzenie PPK zawarte w jego imieniu przez inne podmioty zatrudniające%s (art. 19 "
                        "ust. 1). Podmiot zatrudniający niezwłocznie przekaże uczestnikowi PPK informację o obowiązku złożenia w jego "
                        "imieniu wniosku o wypłatę transferową środków zgromadzonych na rachunkach PPK prowadzonych na podstawie tych "
                        "umów na rachunek PPK prowadzony przez instytucję finansową, z którą zawarł umowę o zarządzanie PPK (art. 19 "
                        "ust. 2). W terminie 7 dni od dnia otrzymania tej informacji uczestnik PPK może poinformować podmiot "
                        "zatrudniający na piśmie o braku zgody na złożenie wniosku (art. 19 ust. 3) - środki pozostają wtedy na "
                        "dotychczasowych rachunkach PPK (art. 19 ust. 5); bez tego podmiot zatrudniający złoży wniosek za "
                        "pośrednictwem swojej instytucji finansowej (art. 19 ust. 4)."),
                      d.Institutions.isEmpty() ? QString() : PpText(" z instytucjami finansowymi: ") + d.Institutions);
    case TPpkDocumentKind::pdkTransferObjection:
        return PpText("Podmiot zatrudniający nie złoży w imieniu uczestnika PPK wniosku o wypłatę transferową - środki zgromadzone na "
                 "dotychczasowym rachunku PPK pozostają na tym rachunku (art. 19 ust. 5, art. 12 ust. 5). Brak zgody składa się na "
                 "piśmie w terminie 7 dni od dnia otrzymania informacji o obowiązku złożenia wniosku o wypłatę transferową (art. 19 "
                 "ust. 3, art. 12 ust. 3).");
    case TPpkDocumentKind::pdkReenrolInfo:
    case TPpkDocumentKind::pdkTransferInfo: break;
    }
    return QString();
}

// Returns two paragraphs: why the employer has to request the transfer, and how the participant
// can object. The first depends on the source of the case; the second is shared and differs only
// in the article and in the number of accounts.
QString PpkTransferInfoText(const TPpkTransferStatus& ACase)
{
    const bool change = ACase.Source == TPpkTransferSource::ptsInstitutionChange;
    QString first;
    // Here the institutions stand after labels in parentheses, so a blank name becomes a dash. In
    // the other branch the name is an optional part of the sentence and disappears together with
    // its introduction.
    if (change)
        first = Format(PpText("Informujemy, że podmiot zatrudniający zmienił instytucję finansową, z którą zawarł umowę o zarządzanie PPK "
                         "(dotychczasowa instytucja: %s; nowa instytucja: %s - umowa o zarządzanie PPK z dnia %s), i zawiera w imieniu i "
                         "na rzecz uczestnika PPK umowę o prowadzenie PPK w nowej instytucji finansowej (art. 12 ust. 2 pkt 1 %s). "
                         "Zgodnie z art. 12 ust. 2 pkt 2 tej ustawy podmiot zatrudniający ma obowiązek złożyć w imieniu uczestnika PPK "
                         "wniosek o wypłatę transferową środków zgromadzonych na rachunku PPK w dotychczasowej instytucji finansowej na "
                         "rachunek PPK w nowej instytucji finansowej."),
                       PpOrDash(ACase.Institutions), PpOrDash(ACase.NewInstitution), DateOrDots(ACase.SourceDate), ActText());
    else {
        const QString institutions = ACase.Institutions.trimmed();
        first = Format(PpText("W związku z oświadczeniem z dnia %s o umowach o prowadzenie PPK zawartych w imieniu uczestnika PPK przez inne "
                         "podmioty zatrudniające%s (art. 19 ust. 1 %s) informujemy, że zgodnie z art. 19 ust. 2 tej ustawy podmiot "
                         "zatrudniający ma obowiązek złożyć w imieniu uczestnika PPK wniosek o wypłatę transferową środków zgromadzonych "
                         "na rachunkach PPK prowadzonych na podstawie tych umów na rachunek PPK prowadzony przez instytucję finansową, z "
                         "którą podmiot zatrudniający zawarł umowę o zarządzanie PPK%s."),
                       DateOrDots(ACase.SourceDate), institutions.isEmpty() ? QString() : PpText(" z instytucjami finansowymi: ") + institutions,
                       ActText(), PpInParentheses(ACase.NewInstitution));
    }
    // Numbered places let one argument be used several times: %0:s is the article, repeated before
    // each paragraph number, and %1:s the account. A change of institution gives "art. 12 ust. 3",
    // "ust. 5" and "ust. 4" with one account; a statement gives art. 19 with several accounts.
    const QString second =
        Format(PpText("W terminie 7 dni od dnia otrzymania tej informacji uczestnik PPK może poinformować podmiot zatrudniający na piśmie o "
                 "braku zgody na złożenie wniosku o wypłatę transferową (%0:s ust. 3) - środki pozostają wtedy na %1:s (%0:s ust. 5). "
                 "Jeżeli uczestnik PPK nie poinformuje o braku zgody, podmiot zatrudniający po upływie tego terminu złoży wniosek o "
                 "wypłatę transferową za pośrednictwem instytucji finansowej, z którą zawarł umowę o zarządzanie PPK (%0:s ust. 4). "
                 "Brak zgody można złożyć na wzorze poniżej."),
               PpAct(ACase), change ? QStringLiteral("dotychczasowym rachunku PPK") : QStringLiteral("dotychczasowych rachunkach PPK"));
    return first + PpCrLf2 + second;
}

// Builds the tear-off form placed under the transfer letter: a cut line, the title with its legal
// basis, both parties, the refusal, and two signature places, the participant's and the employer's
// for the day of receipt.
QString PpkObjectionFormText(const TPpkTransferStatus& ACase, const QString& AName, const QString& AIdentity, const TCompany& ACompany)
{
    const QString newInstitution = ACase.NewInstitution.trimmed();
    const QString target = newInstitution.isEmpty() ? PpGenericInstitution : newInstitution;
    QString funds;
    // After a change of institution the money lies on one account in the former institution.
    // Otherwise it lies on the accounts named in the participant's statement, so the phrase refers
    // to that statement by its date.
    if (ACase.Source == TPpkTransferSource::ptsInstitutionChange) {
        const QString former = ACase.Institutions.trimmed();
        funds = PpText("zgromadzonych na rachunku PPK prowadzonym przez ") + (former.isEmpty() ? PpText("dotychczasową instytucję finansową") : former);
    } else
        funds = Format(PpText("zgromadzonych na rachunkach PPK prowadzonych na podstawie umów wskazanych w oświadczeniu z dnia %s%s"),
                       DateOrDots(ACase.SourceDate), PpInParentheses(ACase.Institutions));
    // The variable texts go into Format as arguments and not as part of the pattern, so a percent
    // sign in an institution's name is printed as it is. WithFinalPeriod closes the refusal,
    // because the sentence ends with that name.
    return CutLineText() + PpCrLf2 + PpText("BRAK ZGODY NA ZŁOŻENIE WNIOSKU O WYPŁATĘ TRANSFEROWĄ") + PpCrLf +
           Format(PpText("(%s ust. 3 %s - składa uczestnik PPK podmiotowi zatrudniającemu na piśmie w terminie 7 dni od dnia otrzymania "
                    "informacji)"),
                  PpAct(ACase), ActText()) +
           PpCrLf2 + QStringLiteral("Uczestnik PPK: ") + AName + (AIdentity.isEmpty() ? QString() : QStringLiteral(", ") + AIdentity) + PpCrLf +
           PpText("Podmiot zatrudniający: ") + CompanyNameWithNip(ACompany) + PpCrLf2 +
           WithFinalPeriod(Format(PpText("Nie wyrażam zgody na złożenie w moim imieniu wniosku o wypłatę transferową środków %s na rachunek PPK "
                                    "prowadzony przez %s"),
                                  funds, target)) +
           PpCrLf3 + SignatureLineText(QString(), QStringLiteral("data i podpis uczestnika PPK")) + PpCrLf3 +
           SignatureLineText(QString(), PpText("data otrzymania przez podmiot zatrudniający"));
}

// Uses only the filing date and the identity document from ADocument. The title is always that of
// a resignation, whatever the kind, so the caller should pass a resignation.
TPrintDocument PpkDeclarationPrint(const TPpkDocument& ADocument, const TContractPerson& APerson, const TCompany& ACompany)
{
    TPrintDocument doc = TPrintDocument::Make(PpkDocumentKindCaption(TPpkDocumentKind::pdkResignation), PersonFullName(APerson), false);
    doc.Footer = PpText("Rozporządzenie MF z 12.06.2019 r. (t.j. Dz.U. 2023 poz. 2148)");
    TPrintSection s =
        TPrintSection::Make(PpText("DEKLARACJA O REZYGNACJI Z DOKONYWANIA WPŁAT DO PRACOWNICZYCH PLANÓW KAPITAŁOWYCH (PPK)"));
    // The mark ¹) refers to the footnote at the end of the notes, which explains who counts as the
    // employer; the two must be changed together.
    s.AddPair(PpText("Deklarację należy wypełnić wielkimi literami."), PpText("Deklarację składa się podmiotowi zatrudniającemu¹)."));
    s.AddColumn(QStringLiteral("Pozycja deklaracji"), 50, TPrintAlign::paLeft);
    s.AddColumn(PpText("Treść"), 50, TPrintAlign::paLeft);
    // The row accepts either identifier, so the birth date takes the place of a missing PESEL
    // number.
    QString pesel = DigitsOnly(APerson.Pesel);
    if (pesel.isEmpty())
        pesel = PrintDate(PersonBirthDate(APerson));
    s.AddRow({QStringLiteral("1. Dane dotyczące uczestnika PPK"), QString()}, true);
    s.AddRow({QStringLiteral("Imię (imiona)"), UpperTrimmed(PersonFirstNames(APerson))});
    s.AddRow({QStringLiteral("Nazwisko"), UpperTrimmed(APerson.LastName)});
    s.AddRow({PpText("Numer PESEL, a w przypadku osób nieposiadających numeru PESEL data urodzenia"), pesel});
    // The document number is printed only for a foreign citizen. Others get a dash even when a
    // number is stored, as the row concerns only people without Polish citizenship.
    s.AddRow({PpText("Seria i numer dowodu osobistego lub numer paszportu albo innego dokumentu potwierdzającego tożsamość w przypadku osób "
                "nieposiadających obywatelstwa polskiego"),
              IsForeignParticipant(APerson) ? UpperTrimmed(ADocument.IdentityDocument) : QStringLiteral("-")});
    s.AddRow({PpText("2. Nazwa podmiotu zatrudniającego"), UpperTrimmed(CompanyDisplayName(ACompany))});
    s.AddRow({PpText("3. Oświadczenie uczestnika PPK"), QString()}, true);
    // The amounts of 250 zł and 240 zł and the rate of 1.5% are fixed wording of the declaration.
    // They are not taken from the document or from any rate table, so a change in the law has to
    // be entered here.
    const QString statement =
        PpText("Oświadczam, że rezygnuję z dokonywania wpłat do PPK oraz posiadam wiedzę o konsekwencjach złożenia niniejszej deklaracji, w "
          "tym:") +
        PpCrLf +
        PpText("1) nieotrzymania wpłaty powitalnej w wysokości 250 zł, należnej uczestnikom PPK (dotyczy uczestnika PPK, który nie nabył "
          "uprawnienia do wpłaty powitalnej przed złożeniem deklaracji);") +
        PpCrLf +
        PpText("2) nieotrzymywania dopłat rocznych do PPK w wysokości 240 zł, należnych uczestnikom PPK po spełnieniu warunków określonych w "
          "art. 32 ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych (Dz. U. z 2023 r. poz. 46, z późn. zm.);") +
        PpCrLf + PpText("3) nieotrzymywania wpłat podstawowych finansowanych przez podmiot zatrudniający w wysokości 1,5% wynagrodzenia.") + PpCrLf3;
    const QString footnote =
        PpText("¹) Podmiot zatrudniający oznacza:") + PpCrLf +
        PpText("a) pracodawcę, o którym mowa w art. 3 ustawy z dnia 26 czerwca 1974 r. – Kodeks pracy (Dz. U. z 2023 r. poz. 1465) – w "
          "stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. a ustawy z dnia 4 października 2018 r. o "
          "pracowniczych planach kapitałowych (Dz. U. z 2023 r. poz. 46, z późn. zm.), jeżeli posiada NIP lub REGON,") +
        PpCrLf +
        PpText("b) nakładcę – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. b ustawy z dnia 4 października "
          "2018 r. o pracowniczych planach kapitałowych,") +
        PpCrLf +
        PpText("c) rolnicze spółdzielnie produkcyjne lub spółdzielnie kółek rolniczych – w stosunku do osób zatrudnionych, o których mowa w "
          "art. 2 ust. 1 pkt 18 lit. c ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych,") +
        PpCrLf +
        PpText("d) zleceniodawcę – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. d ustawy z dnia 4 października "
          "2018 r. o pracowniczych planach kapitałowych, jeżeli posiada numer NIP lub REGON,") +
        PpCrLf +
        PpText("e) podmiot, w którym działa rada nadzorcza – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. e "
          "ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych,") +
        PpCrLf +
        PpText("f) płatnika – jeżeli pracodawca, o którym mowa w lit. a, lub zleceniodawca, o którym mowa w lit. d, nie posiada NIP lub REGON.");
    // The notes follow the order of the paper form: statement, participant's signature, date of
    // filing with the employer, then a short rule of 20 underscores that separates the footnote.
    s.Notes = statement + SignatureLineText(QString(), QStringLiteral("data i podpis uczestnika PPK")) + PpCrLf3 +
              SignatureLineText(PrintDate(ADocument.Date), PpText("data złożenia deklaracji podmiotowi zatrudniającemu")) + PpCrLf3 +
              QString(20, u'_') + PpCrLf + footnote;
    AddPrintSection(doc, s);
    return doc;
}

// Confirms to the participant what was filed and what follows from it. The rows after the filing
// date depend on the kind; a resignation or an objection to a transfer adds none.
TPrintDocument PpkReceiptPrint(const TPpkDocument& ADocument, const TContractPerson& APerson, const TCompany& ACompany,
                               const QString& AReceivedBy)
{
    // Everything below reads the normalized copy d, so the rows and the effects text are based on
    // the same values. Reading ADocument further down could make them differ.
    const TPpkDocument d = NormalizePpkDocument(ADocument);
    const QString title = PpText("Potwierdzenie przyjęcia dokumentu PPK");
    TPrintDocument doc = TPrintDocument::Make(title, PersonFullName(APerson), false);
    TPrintSection s = TPrintSection::Make(title);
    s.AddPair(PpText("Podmiot zatrudniający"), CompanyNameWithNip(ACompany));
    const QString address = CompanyAddressText(ACompany);
    if (!address.isEmpty())
        s.AddPair(PpText("Adres podmiotu zatrudniającego"), address);
    s.AddPair(QStringLiteral("Uczestnik PPK"), PersonFullName(APerson));
    const QString pesel = DigitsOnly(APerson.Pesel);
    if (!pesel.isEmpty())
        s.AddPair(QStringLiteral("Numer PESEL"), pesel);
    else
        s.AddPair(QStringLiteral("Data urodzenia (bez numeru PESEL)"), PrintDate(PersonBirthDate(APerson)));
    s.AddPair(QStringLiteral("Rodzaj dokumentu"), PpkDocumentKindCaption(d.Kind));
    s.AddPair(QStringLiteral("Podstawa prawna"), PpkDocumentKindBasis(d.Kind) + u' ' + ActText());
    s.AddPair(PpText("Dzień złożenia"), DateOrDots(d.Date));
    if (d.Kind == TPpkDocumentKind::pdkResume || d.Kind == TPpkDocumentKind::pdkRateChange)
        s.AddPair(QStringLiteral("Wpłaty od dnia"), DateOrDots(d.EffectiveFrom));
    else if (d.Kind == TPpkDocumentKind::pdkEnrolRequest)
        s.AddPair(QStringLiteral("Umowa o prowadzenie PPK od dnia"), DateOrDots(d.EffectiveFrom));
    else if (d.Kind == TPpkDocumentKind::pdkAccountsStatement)
        s.AddPair(QStringLiteral("Instytucje finansowe (umowy o prowadzenie PPK)"), d.Institutions);
    if (PpkHasRates(d.Kind)) {
        s.AddPair(PpText("Wpłata podstawowa uczestnika PPK"), RatePercentText(d.EmployeeBasic) + QStringLiteral(" wynagrodzenia"));
        s.AddPair(PpText("Wpłata dodatkowa uczestnika PPK"), RatePercentText(d.EmployeeExtra) + QStringLiteral(" wynagrodzenia"));
    }
    // A blank name leaves a dotted line, so the receipt can be printed first and completed by
    // hand.
    const QString receivedBy = AReceivedBy.trimmed();
    s.AddPair(PpText("Przyjął"), receivedBy.isEmpty() ? PpDots50 : receivedBy);
    s.Notes = PpText("Skutki złożenia dokumentu:") + PpCrLf + PpkDocumentEffectsText(d, APerson) + PpCrLf3 +
              SignatureLineText(QString(), PpText("data i podpis osoby przyjmującej dokument w imieniu podmiotu zatrudniającego"));
    AddPrintSection(doc, s);
    return doc;
}

// Makes one section per person who is to be told about the return of payments. AReenrolDay decides
// the wording and the ages, while ADeliveryDay is only the date in the head of the letter.
TPrintDocument PpkReenrolLettersPrint(const TContractPersons& APersons, TDateTime AReenrolDay, const TCompany& ACompany,
                                      const QString& AInstitution, TDateTime ADeliveryDay)
{
    const TDateTime r = AReenrolDay == 0 ? 0 : DateOf(AReenrolDay);
    const TDateTime f = r == 0 ? 0 : EndOfFebruary(r);
    const QString institution = AInstitution.trimmed().isEmpty() ? PpGenericInstitution : AInstitution.trimmed();
    TPrintDocument doc = TPrintDocument::Make(PpkDocumentKindCaption(TPpkDocumentKind::pdkReenrolInfo),
                                              Format(QStringLiteral("%s - ponowne wpłaty od %s"), CompanyDisplayName(ACompany), PrintDate(r)),
                                              false);
    for (const TContractPerson& p : APersons) {
        const TDateTime born = PersonBirthDate(p);
        // People who are 70 on the renewal day get no letter, as payments do not return for them.
        // If r is 1 April 2027, a person born on 10 March 1957 is skipped, one born on 10 March
        // 1972 gets the text for age 55, and one born on 10 May 1972, still 54, gets the ordinary
        // text. A missing birth date also leads to the ordinary text.
        if (born != 0 && HasReachedAge(born, r, 70))
            continue;
        QString body;
        // In this pattern the institution ends a sentence, so WithFinalPeriod supplies the period.
        // In the other one the sentence continues after the name, which is therefore inserted as
        // it is.
        if (born != 0 && HasReachedAge(born, r, 55))
            body = Format(PpText("Na podstawie art. 23 ust. 5 %s informujemy, że w dniu %s uczestnik PPK będzie mieć ukończone 55 lat - wpłaty do "
                            "PPK są wtedy ponownie dokonywane tylko na wniosek uczestnika PPK (art. 23 ust. 9). Na wniosek złożony "
                            "podmiotowi zatrudniającemu do dnia %s podmiot zatrudniający od dnia %s ponownie dokonuje wpłat do PPK za "
                            "uczestnika PPK na rachunek PPK prowadzony przez %s Bez wniosku wpłat do PPK się nie dokonuje; wniosek o "
                            "dokonywanie wpłat uczestnik PPK może złożyć także później (art. 23 ust. 10)."),
                          ActText(), PrintDate(r), PrintDate(f), PrintDate(r), WithFinalPeriod(institution));
        else
            body = Format(PpText("Na podstawie art. 23 ust. 5 %s informujemy, że od dnia %s podmiot zatrudniający ponownie dokonuje wpłat do PPK "
                            "za uczestnika PPK na rachunek PPK prowadzony przez %s (art. 23 ust. 6), chyba że uczestnik PPK ponownie "
                            "złoży deklarację o rezygnacji z dokonywania wpłat do PPK. Deklarację składa się podmiotowi zatrudniającemu "
                            "na piśmie (art. 23 ust. 2)."),
                          ActText(), PrintDate(r), institution);
        TPrintSection s = PpkLetterHeadSection(QStringLiteral("Informacja o ponownym dokonywaniu wpłat do PPK"), ACompany, PersonFullName(p),
                                               p.AddressText(), ADeliveryDay);
        s.Notes = SalutationText(p) + PpCrLf2 + body + PpCrLf3 + EmployerSignatureText() + PpCrLf3 + ParticipantReceiptText();
        AddPrintSection(doc, s);
    }
    return doc;
}

// Makes one section per transfer case, with the information, the confirmation of receipt and the
// objection form together, so the participant can cut off the form and return it.
TPrintDocument PpkTransferLettersPrint(const TPpkTransferStatuses& ACases, const TContractPersons& APersons, const TCompany& ACompany,
                                       TDateTime ADeliveryDay)
{
    TPrintDocument doc = TPrintDocument::Make(PpkDocumentKindCaption(TPpkDocumentKind::pdkTransferInfo), CompanyDisplayName(ACompany), false);
    for (const TPpkTransferStatus& c : ACases) {
        // A case without a source has no transfer to announce, and the texts below would treat it
        // as a participant's statement.
        if (c.Source == TPpkTransferSource::ptsNone)
            continue;
        // A person missing from APersons still gets a letter. The name then comes from the case,
        // and the empty card leaves out the address and the identity and gives the neutral
        // salutation.
        const int index = TContractPersonArrayHelper::IndexOf(APersons, c.PersonId);
        const TContractPerson card = index >= 0 ? APersons[index] : TContractPerson();
        const QString name = index >= 0 ? PersonFullName(card) : c.PersonName.trimmed();
        TPrintSection s = PpkLetterHeadSection(PpText("Informacja o obowiązku złożenia w imieniu uczestnika PPK wniosku o wypłatę transferową"),
                                               ACompany, name, index >= 0 ? card.AddressText() : QString(), ADeliveryDay);
        s.Notes = SalutationText(card) + PpCrLf2 + PpkTransferInfoText(c) + PpCrLf3 + EmployerSignatureText() + PpCrLf3 + ParticipantReceiptText() +
                  PpCrLf3 + PpkObjectionFormText(c, name, PersonIdentityText(card), ACompany);
        AddPrintSection(doc, s);
    }
    return doc;
}
