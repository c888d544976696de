/*
 * Keeps two fixed tables of employment termination codes, the modes and the legal bases, and
 * answers questions about them. The public functions are thin: each hands one table to a shared
 * template that lists codes, builds display items or finds a text. Lists follow the table order,
 * so a position in the codes matches the same position in the items. The validity tests rest on
 * the text lookup, and TerminationCodeFromItem turns a display item back into its code.
 */
#include "payroll/model/uEmploymentTermination.h"

#include <cstddef>

namespace {

// Both strings are UTF-8 literals, and the functions below convert them with fromUtf8 on each
// call; the Polish letters and superscripts depend on that encoding.
struct TTerminationEntry {
    // Must not contain a space, because TerminationCodeFromItem cuts an item at the first one. It
    // must also be unique in its table, since a lookup stops at the first match.
    const char* Code;
    // Must not be empty: a code with an empty text would be listed but would fail the validity
    // test.
    const char* Text;
};

// The letter is part of the code, so "23" alone is not found. Moving an entry changes its position
// in both the code list and the item list.
const TTerminationEntry TerminationModeTable[] = {
    {"20R", "bez wypowiedzenia przez pracownika w związku z przejściem zakładu pracy na innego pracodawcę"},
    {"21R", "nieuzgodnienie nowych warunków pracy i płacy po przejęciu zakładu pracy"},
    {"22R", "na mocy porozumienia stron"},
    {"23R", "wypowiedzenie przez pracodawcę"},
    {"24R", "wypowiedzenie przez pracownika"},
    {"25R", "bez wypowiedzenia przez pracodawcę - naruszenie obowiązków pracowniczych"},
    {"26R", "bez wypowiedzenia przez pracodawcę - popełnienie przestępstwa"},
    {"27R", "bez wypowiedzenia przez pracodawcę - utrata koniecznych uprawnień"},
    {"28R", "z upływem czasu, na który była zawarta umowa o pracę"},
    {"29R", "z dniem ukończenia pracy, dla której wykonania była zawarta umowa"},
    {"30R", "ze skróconym okresem wypowiedzenia (art. 36¹ KP albo przepisy innych ustaw)"},
    {"31R", "przywrócenie do pracy i zatrudnienie u innego pracodawcy"},
    {"32R", "bez wypowiedzenia przez pracodawcę - niezdolność do pracy dłuższa niż 3 miesiące"},
    {"33R", "bez wypowiedzenia przez pracodawcę - wyczerpanie okresu zasiłkowego, świadczenia rehabilitacyjnego"},
    {"34R", "bez wypowiedzenia przez pracodawcę - usprawiedliwiona nieobecność dłuższa niż 1 miesiąc"},
    {"35R", "bez wypowiedzenia przez pracownika - orzeczenie o szkodliwym wpływie pracy na zdrowie"},
    {"36R", "bez wypowiedzenia przez pracownika - naruszenie obowiązków przez pracodawcę"},
    {"37R", "w przypadkach określonych w przepisach szczególnych, innych niż w części XVI"},
    {"38R", "powołanie u innego pracodawcy"},
    {"39R", "odwołanie"},
    {"40R", "odwołanie bez wypowiedzenia"},
    {"41R", "wygaśnięcie mandatu"},
    {"42R", "z pracownikiem młodocianym - orzeczenie lekarskie o pracy zagrażającej zdrowiu"},
    {"43R", "z przyczyn niedotyczących pracownika, grupowe zwolnienie - porozumienie stron"},
    {"44R", "z przyczyn niedotyczących pracownika, grupowe zwolnienie - wypowiedzenie"},
    {"45R", "z przyczyn niedotyczących pracownika, indywidualne zwolnienie - wypowiedzenie"},
    {"46R", "z przyczyn niedotyczących pracownika, indywidualne zwolnienie - porozumienie stron"},
    {"47W", "brak powrotu do pracy po zakończeniu stosunku pracy z wyboru"},
    {"48W", "śmierć pracownika"},
    {"49W", "śmierć pracodawcy"},
    {"50W", "tymczasowe aresztowanie"},
    {"51W", "powołanie do zawodowej służby wojskowej"},
    {"52W", "brak powrotu do pracy po zwolnieniu z czynnej służby wojskowej"},
    {"53W", "w przypadkach określonych w przepisach szczególnych"},
};

// The numbering has gaps: 456 is not a known code, and 463 is followed by 550. A code therefore
// has to be looked up, not computed from a position. None of these codes can be confused with a
// mode code, which ends in a letter.
const TTerminationEntry TerminationLegalTable[] = {
    {"400", "art. 23¹ § 4 KP (wypowiedzenie przez pracownika po przejściu zakładu pracy)"},
    {"401", "art. 23¹ § 5 KP (nieprzyjęcie nowych warunków po przejściu zakładu pracy)"},
    {"402", "art. 30 § 1 pkt 1 KP (porozumienie stron)"},
    {"403", "art. 30 § 1 pkt 2 KP (wypowiedzenie)"},
    {"404", "art. 30 § 1 pkt 3 w zw. z art. 52 § 1 pkt 1 KP"},
    {"405", "art. 30 § 1 pkt 3 w zw. z art. 52 § 1 pkt 2 KP"},
    {"406", "art. 30 § 1 pkt 3 w zw. z art. 52 § 1 pkt 3 KP"},
    {"407", "art. 30 § 1 pkt 4 KP (upływ czasu, na który zawarto umowę)"},
    {"408", "art. 30 § 1 pkt 5 KP w brzmieniu do 21.02.2016 r."},
    {"409", "art. 42 § 3 KP"},
    {"410", "art. 48 § 2 KP"},
    {"411", "art. 30 § 1 pkt 3 w zw. z art. 53 § 1 pkt 1 lit. a KP"},
    {"412", "art. 30 § 1 pkt 3 w zw. z art. 53 § 1 pkt 1 lit. b KP"},
    {"413", "art. 30 § 1 pkt 3 w zw. z art. 53 § 1 pkt 2 KP"},
    {"414", "art. 30 § 1 pkt 3 w zw. z art. 55 § 1 KP"},
    {"415", "art. 30 § 1 pkt 3 w zw. z art. 55 § 1¹ KP"},
    {"416", "art. 68³ KP"},
    {"417", "art. 70 § 2 KP"},
    {"418", "art. 70 § 3 KP"},
    {"419", "art. 73 § 2 KP"},
    {"420", "art. 201 § 2 KP"},
    {"421", "art. 30 § 1 pkt 2 KP w zw. z art. 1 ust. 1 ustawy o zwolnieniach grupowych (13.03.2003)"},
    {"422", "art. 30 § 1 pkt 2 KP w zw. z art. 10 ust. 1 ustawy o zwolnieniach grupowych (13.03.2003)"},
    {"423", "art. 74 KP"},
    {"424", "art. 63¹ § 1 KP (śmierć pracownika)"},
    {"425", "art. 63² § 1 KP (śmierć pracodawcy)"},
    {"426", "art. 66 § 1 KP (tymczasowe aresztowanie)"},
    {"427", "art. 63 KP w zw. z art. 18 ust. 2 ustawy o służbie wojskowej żołnierzy zawodowych"},
    {"428", "art. 63 KP w zw. z art. 122 ust. 1 ustawy o powszechnym obowiązku obrony RP"},
    {"429", "art. 30 § 1 pkt 1 KP w zw. z art. 2 ust. 1 pkt 29 lit. a ustawy o promocji zatrudnienia"},
    {"430", "art. 30 § 1 pkt 2 KP w zw. z art. 2 ust. 1 pkt 29 lit. a ustawy o promocji zatrudnienia"},
    {"431", "art. 30 § 1 pkt 1 KP w zw. z art. 2 ust. 1 pkt 29 lit. b ustawy o promocji zatrudnienia"},
    {"432", "art. 30 § 1 pkt 2 KP w zw. z art. 2 ust. 1 pkt 29 lit. b ustawy o promocji zatrudnienia"},
    {"433", "art. 30 § 1 pkt 1 KP w zw. z art. 3 ustawy o ochronie roszczeń pracowniczych"},
    {"434", "art. 30 § 1 pkt 2 KP w zw. z art. 3 ustawy o ochronie roszczeń pracowniczych"},
    {"435", "art. 30 § 1 pkt 1 KP w zw. z art. 4 ustawy o ochronie roszczeń pracowniczych"},
    {"436", "art. 30 § 1 pkt 2 KP w zw. z art. 4 ustawy o ochronie roszczeń pracowniczych"},
    {"437", "art. 30 § 1 pkt 1 KP w zw. z art. 5 ustawy o ochronie roszczeń pracowniczych"},
    {"438", "art. 30 § 1 pkt 2 KP w zw. z art. 5 ustawy o ochronie roszczeń pracowniczych"},
    {"439", "art. 30 § 1 pkt 1 KP w zw. z art. 6 ustawy o ochronie roszczeń pracowniczych"},
    {"440", "art. 30 § 1 pkt 2 KP w zw. z art. 6 ustawy o ochronie roszczeń pracowniczych"},
    {"441", "art. 30 § 1 pkt 1 KP w zw. z art. 8 ustawy o ochronie roszczeń pracowniczych"},
    {"442", "art. 30 § 1 pkt 2 KP w zw. z art. 8 ustawy o ochronie roszczeń pracowniczych"},
    {"443", "art. 30 § 1 pkt 1 KP w zw. z art. 8a ustawy o ochronie roszczeń pracowniczych"},
    {"444", "art. 30 § 1 pkt 2 KP w zw. z art. 8a ustawy o ochronie roszczeń pracowniczych"},
    {"445", "art. 27 ust. 1 pkt 2 ustawy o kuratorach sądowych"},
    {"446", "art. 62 ust. 1 pkt 2 ustawy o Państwowej Inspekcji Pracy"},
    {"447", "art. 71 ust. 1 pkt 4 ustawy o służbie cywilnej"},
    {"448", "art. 13 ust. 1 pkt 2 ustawy o pracownikach urzędów państwowych"},
    {"449", "art. 170 ust. 1 pkt 1 ustawy - Przepisy wprowadzające ustawę o Krajowej Administracji Skarbowej"},
    {"450", "art. 97 ust. 3 ustawy - Przepisy wprowadzające ustawę o zasadach zarządzania mieniem państwowym"},
    {"451", "art. 30 § 1 pkt 1 KP w okolicznościach z art. 20 ust. 1 pkt 1 lub 2 Karty Nauczyciela"},
    {"452", "art. 30 § 1 pkt 2 KP w okolicznościach z art. 20 ust. 1 pkt 1 lub 2 Karty Nauczyciela"},
    {"453", "art. 20 ust. 1 pkt 1 Karty Nauczyciela"},
    {"454", "art. 20 ust. 1 pkt 2 Karty Nauczyciela"},
    {"455", "art. 20 ust. 5c Karty Nauczyciela"},
    {"457", "art. 20 ust. 7 Karty Nauczyciela"},
    {"458", "art. 23 ust. 1 pkt 1 Karty Nauczyciela"},
    {"459", "art. 23 ust. 4 pkt 1 Karty Nauczyciela"},
    {"460", "art. 27 ust. 1 Karty Nauczyciela"},
    {"461", "art. 225 ust. 1, 6 i 10 ustawy - Przepisy wprowadzające ustawę - Prawo oświatowe"},
    {"462", "art. 225 ust. 7 pkt 1 ustawy - Przepisy wprowadzające ustawę - Prawo oświatowe"},
    {"463", "art. 226 ust. 1 ustawy - Przepisy wprowadzające ustawę - Prawo oświatowe"},
    {"550", "inna podstawa prawna (wpisz ją w opisie)"},
};

// Taking the array by reference lets the compiler deduce N, so a new table entry needs no count to
// be changed elsewhere.
template <std::size_t N>
QStringList TerminationCodesOf(const TTerminationEntry (&ATable)[N])
{
    QStringList result;
    result.reserve(int(N));
    for (const auto& e : ATable)
        result << QString::fromUtf8(e.Code);
    return result;
}

// Builds items such as "23R - wypowiedzenie przez pracodawcę". The space right after the code is
// what TerminationCodeFromItem relies on, so the two have to change together.
template <std::size_t N>
QStringList TerminationItemsOf(const TTerminationEntry (&ATable)[N])
{
    QStringList result;
    result.reserve(int(N));
    for (const auto& e : ATable)
        result << QString::fromUtf8(e.Code) + QStringLiteral(" - ") + QString::fromUtf8(e.Text);
    return result;
}

// An empty result means that the code is unknown, and callers use it as the test for that. The
// caller chooses whether letter case matters.
template <std::size_t N>
QString TerminationTextOf(const TTerminationEntry (&ATable)[N], const QString& ACode, Qt::CaseSensitivity ACase)
{
    // Spaces around a typed or stored code are ignored, so " 402 " finds the text of 402.
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return {};
    // A plain scan is enough for tables of this size, and it lets them stay in display order
    // instead of being sorted for searching.
    for (const auto& e : ATable)
        if (code.compare(QString::fromUtf8(e.Code), ACase) == 0)
            return QString::fromUtf8(e.Text);
    return {};
}

} // namespace

QStringList TerminationModeCodes() { return TerminationCodesOf(TerminationModeTable); }
QStringList TerminationLegalCodes() { return TerminationCodesOf(TerminationLegalTable); }
QStringList TerminationModeItems() { return TerminationItemsOf(TerminationModeTable); }
QStringList TerminationLegalItems() { return TerminationItemsOf(TerminationLegalTable); }

// Accepts lower case as well, so "23r" gives the same text as "23R".
QString TerminationModeText(const QString& ACode)
{
    return TerminationTextOf(TerminationModeTable, ACode, Qt::CaseInsensitive);
}

// Legal codes consist of digits only, so the exact comparison turns away nothing that differs
// merely in case.
QString TerminationLegalBasisText(const QString& ACode)
{
    return TerminationTextOf(TerminationLegalTable, ACode, Qt::CaseSensitive);
}

// Inherits the tolerance of the lookup: "23r" and " 23R " both pass. A caller that needs the exact
// spelling of the table has to normalise the value itself.
bool IsTerminationModeCode(const QString& ACode) { return !TerminationModeText(ACode).isEmpty(); }
// Says only that the code is in the table, not that the legal basis fits a given termination mode;
// nothing here links the two tables.
bool IsTerminationLegalCode(const QString& ACode) { return !TerminationLegalBasisText(ACode).isEmpty(); }

// Takes either a full item or a bare code, from either table: "402 - art. 30 § 1 pkt 1 KP
// (porozumienie stron)" and "402" both give "402". The description is not compared, so an item
// with an altered text still gives its code.
QString TerminationCodeFromItem(const QString& AItem)
{
    // Trimming has to come before the search, since a leading space would be found at position 0
    // and leave an empty code.
    const QString text = AItem.trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    // Without a space the whole text is tried as a code, so "23R-x" is looked up as it stands and
    // rejected.
    const QString code = space < 0 ? text : text.left(space);
    // The code comes back as it was written, not as the table spells it: "23r - x" gives "23r".
    if (IsTerminationModeCode(code) || IsTerminationLegalCode(code))
        return code;
    // Free text whose first word is not a known code gives an empty string, not a part of the
    // text.
    return {};
}

// The result is the Polish word for the employee (1) or the employer (2), in lower case.
QString TerminationInitiatorText(int AParty)
{
    switch (AParty) {
    case 1:
        return QStringLiteral("pracownik");
    case 2:
        return QStringLiteral("pracodawca");
    // Any other number, 0 included, gives an empty text, so the caller has to expect one.
    default:
        return {};
    }
}
