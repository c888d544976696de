/*
 * Describes the columns that each kind of import understands and works out which file column feeds
 * which field. The field lists are the base: a field's position in its list is its position in a
 * mapping, whose entries hold a 0-based file column or -1 for none. Headers are compared in a
 * folded form, first with captions and then with synonyms. The same lists give the template's
 * header and sample rows, while chosen columns are remembered as text by field key, so that they
 * can be found again for a file with the same headers.
 */
#include "payroll/import/uPayrollImportFields.h"

#include "payroll/import/uPayrollTableFile.h"
#include "payroll/model/uPayrollTypes.h"

namespace {

// Decodes as UTF-8, which the Polish letters of captions and examples need. Field keys are plain
// ASCII, which is why other places can read them with fromLatin1.
QString U(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Synonyms pass through Normalize before they are compared, so their spelling here is free:
// "poczta elektroniczna" matches as "pocztaelektroniczna".
QStringList Aliases(std::initializer_list<const char*> ANames)
{
    QStringList list;
    for (const char* n : ANames)
        list << QString::fromUtf8(n);
    return list;
}

// The sample person of the templates: the PESEL belongs to the birth date.
const char* const SamplePesel = "85031510007";
// The PESEL above starts with 850315, that is 1985-03-15. Change the two together, or the sample
// no longer agrees with itself.
const char* const SampleBirthDate = "1985-03-15";

// These fields open the list of every table kind, so PESEL, surname and first name have mapping
// positions 0, 1 and 2. The names are required only for employees, where a new card may be created
// from them.
TPayrollImportFieldList CommonFields(TPayrollImportKind AKind)
{
    const bool employees = AKind == pikEmployees;
    return {
        MakeImportField(U("pesel"), U("PESEL"), iftText, true, Aliases({"numerpesel", "nrpesel", "peselpracownika"}), U(SamplePesel)),
        MakeImportField(U("nazwisko"), U("Nazwisko"), iftText, employees, Aliases({"nazwiskopracownika"}), U("Kowalska")),
        MakeImportField(U("imie"), U("Imię"), iftText, employees, Aliases({"pierwszeimie", "imie1", "imiepracownika"}), U("Anna")),
    };
}

// The order here sets the template's column order and the meaning of mapping positions. It also
// sets precedence in AutoMap: when two fields share a synonym, the earlier one gets the column.
// Nothing in this part is required, so a file with person data alone is accepted.
TPayrollImportFieldList EmployeeFields()
{
    return {
        MakeImportField(U("drugie_imie"), U("Drugie imię"), iftText, false, Aliases({"imie2", "drugieimiepracownika"}), {}),
        MakeImportField(U("nazwisko_rodowe"), U("Nazwisko rodowe"), iftText, false, {}, {}),
        MakeImportField(U("data_urodzenia"), U("Data urodzenia"), iftDate, false, Aliases({"urodzony", "dataur", "urodzonydnia"}), U(SampleBirthDate)),
        MakeImportField(U("obywatelstwo"), U("Obywatelstwo"), iftText, false, {}, {}),
        MakeImportField(U("nip"), U("NIP"), iftText, false, Aliases({"nippracownika"}), {}),
        MakeImportField(U("ulica"), U("Ulica"), iftText, false, Aliases({"ulicaadres", "adresulica"}), U("Długa")),
        MakeImportField(U("nr_domu"), U("Nr domu"), iftText, false, Aliases({"numerdomu", "dom", "nrbudynku", "numerbudynku"}), U("7")),
        MakeImportField(U("nr_lokalu"), U("Nr lokalu"), iftText, false, Aliases({"numerlokalu", "lokal", "nrmieszkania", "mieszkanie"}), U("12")),
        MakeImportField(U("kod_pocztowy"), U("Kod pocztowy"), iftText, false, Aliases({"kod", "kodpoczt"}), U("00-950")),
        MakeImportField(U("miejscowosc"), U("Miejscowość"), iftText, false, Aliases({"miasto", "miejscowoscadres"}), U("Warszawa")),
        MakeImportField(U("poczta"), U("Poczta"), iftText, false, {}, {}),
        MakeImportField(U("gmina"), U("Gmina"), iftText, false, Aliases({"gminadzielnica"}), U("Warszawa")),
        MakeImportField(U("powiat"), U("Powiat"), iftText, false, {}, U("Warszawa")),
        MakeImportField(U("wojewodztwo"), U("Województwo"), iftText, false, {}, U("mazowieckie")),
        MakeImportField(U("kraj"), U("Kraj"), iftText, false, Aliases({"kodkraju"}), {}),
        MakeImportField(U("urzad_skarbowy"), U("Kod urzędu skarbowego"), iftText, false, Aliases({"urzadskarbowy", "kodurzedu", "kodus", "us"}), {}),
        MakeImportField(U("nfz"), U("Oddział NFZ"), iftText, false, Aliases({"nfz", "kodnfz"}), U("06R")),
        MakeImportField(U("rachunek"), U("Rachunek bankowy"), iftText, false,
                        Aliases({"rachunek", "nrrachunku", "numerrachunku", "konto", "iban", "kontobankowe"}), {}),
        MakeImportField(U("email"), U("E-mail"), iftText, false, Aliases({"adresemail", "mail", "poczta elektroniczna"}), {}),
        MakeImportField(U("telefon"), U("Telefon"), iftText, false, Aliases({"tel", "nrtelefonu", "numertelefonu", "telefonkomorkowy"}), {}),
        MakeImportField(U("wiersz"), U("Rodzaj wiersza (umowa / zmiana)"), iftText, false, Aliases({"rodzajwiersza", "wiersz", "typwiersza"}), U("umowa")),
        MakeImportField(U("od"), U("Data od"), iftDate, false,
                        Aliases({"od", "datarozpoczecia", "datarozpoczeciapracy", "datazawarcia", "datazawarciaumowy", "zatrudnionyod",
                                 "obowiazujeod", "oddnia", "dataodumowy", "poczatekumowy"}),
                        U("2020-06-01")),
        MakeImportField(U("do"), U("Data do"), iftDate, false,
                        Aliases({"do", "datazakonczenia", "datazakonczeniaumowy", "zatrudnionydo", "obowiazujedo", "dodnia", "datarozwiazania",
                                 "koniecumowy"}),
                        {}),
        MakeImportField(U("rodzaj_umowy"), U("Rodzaj umowy"), iftText, false, Aliases({"rodzajumowy", "typumowy", "umowa", "rodzajzatrudnienia"}),
                        U("na czas nieokreślony")),
        MakeImportField(U("numer"), U("Numer umowy"), iftText, false, Aliases({"numer", "nrumowy", "numerumowy"}), {}),
        MakeImportField(U("stanowisko"), U("Stanowisko"), iftText, false, Aliases({"stanowiskopracy", "nazwastanowiska"}), U("Księgowa")),
        MakeImportField(U("etat"), U("Etat"), iftText, false, Aliases({"wymiaretatu", "wymiarczasupracy", "wymiar", "czescetatu"}), U("1/1")),
        MakeImportField(U("sposob"), U("Sposób wynagradzania (miesięczne / godzinowe)"), iftText, false,
                        Aliases({"sposobwynagradzania", "rodzajwynagrodzenia", "typwynagrodzenia", "rodzajstawki"}), U("miesięczne")),
        MakeImportField(U("kwota"), U("Wynagrodzenie (miesięcznie albo za godzinę)"), iftAmount, false,
                        Aliases({"wynagrodzenie", "wynagrodzeniezasadnicze", "stawka", "stawkazaszeregowania", "stawkaosobistego", "pensja", "placa",
                                 "kwota", "wynagrodzeniebrutto", "stawkagodzinowa", "stawkamiesieczna"}),
                        U("6500")),
        MakeImportField(U("staz"), U("Staż przed pierwszą umową (miesiące)"), iftInteger, false,
                        Aliases({"stazprzed", "stazpracyprzed", "stazmiesiace", "stazpracy", "staz", "stazwczesniejszy"}), U("24")),
        MakeImportField(U("wyksztalcenie"), U("Wykształcenie"), iftText, false, Aliases({"szkola", "ukonczonaszkola", "poziomwyksztalcenia"}), U("wyższe")),
    };
}

// No field is marked as required, although a period is needed: it can come as one column or as
// year and month, and a flag on a single field cannot say that. MissingRequired checks the pair.
// Keys and synonyms are looked up within one kind only, so "wynagrodzeniezasadnicze" can mean the
// fixed components here and the contract's pay among the employee fields.
TPayrollImportFieldList WageFields()
{
    return {
        MakeImportField(U("okres"), U("Okres (RRRR-MM)"), iftText, false, Aliases({"okres", "miesiacrok", "miesiacirok", "okresrozliczeniowy", "zaokres"}),
                        U("2026-06")),
        MakeImportField(U("rok"), U("Rok"), iftInteger, false, Aliases({"rokwyplaty"}), {}),
        MakeImportField(U("miesiac"), U("Miesiąc"), iftInteger, false, Aliases({"miesiacwyplaty", "nrmiesiaca"}), {}),
        MakeImportField(U("stale"), U("Składniki stałe"), iftAmount, false, Aliases({"skladnikistale", "stale", "wynagrodzeniezasadnicze", "zasadnicze"}),
                        U("5000")),
        MakeImportField(U("pomniejszenie"), U("Pomniejszenie za nieobecności"), iftAmount, false,
                        Aliases({"pomniejszenie", "potraceniezanieobecnosci", "pomniejszeniezanieobecnosc"}), {}),
        MakeImportField(U("zmienne"), U("Składniki zmienne"), iftAmount, false, Aliases({"skladnikizmienne", "zmienne", "premie"}), U("2000")),
        MakeImportField(U("podstawa_emerytalna"), U("Podstawa składek emerytalnej i rentowych"), iftAmount, false,
                        Aliases({"podstawaemerytalna", "podstawaskladekspolecznych", "podstawazus", "podstawaemerytalnorentowa"}), {}),
        MakeImportField(U("dni_pracy"), U("Dni pracy w miesiącu"), iftInteger, false, Aliases({"dnipracy", "dnirobocze", "dnidoprzepracowania"}), {}),
        MakeImportField(U("przepracowane"), U("Dni przepracowane"), iftInteger, false, Aliases({"przepracowane", "dniprzepracowane"}), {}),
        MakeImportField(U("usprawiedliwione"), U("Dni nieobecności usprawiedliwionych"), iftInteger, false,
                        Aliases({"usprawiedliwione", "dninieobecnosci", "nieobecnosciusprawiedliwione"}), {}),
        MakeImportField(U("pelny_miesiac"), U("Pełny miesiąc zatrudnienia"), iftBoolean, false, Aliases({"pelnymiesiac"}), U("tak")),
        MakeImportField(U("etat"), U("Etat"), iftText, false, Aliases({"wymiaretatu", "wymiar"}), U("1/1")),
        MakeImportField(U("zmienne_urlop"), U("Składniki zmienne do średniej urlopowej"), iftAmount, false,
                        Aliases({"zmienneurlop", "skladnikidourlopu", "dosredniejurlopowej"}), U("900")),
        MakeImportField(U("godziny"), U("Godziny przepracowane"), iftAmount, false, Aliases({"godziny", "godzinyprzepracowane", "liczbagodzin"}), U("168")),
        MakeImportField(U("premia_rodzaj"), U("Premia (kwartalna / roczna)"), iftText, false, Aliases({"rodzajpremii", "premiaokresowa"}), {}),
        MakeImportField(U("premia_kwota"), U("Kwota premii"), iftAmount, false, Aliases({"premiakwota", "premiakwartalna", "premiaroczna"}), {}),
        MakeImportField(U("premia_od"), U("Premia za okres od"), iftDate, false, Aliases({"premiaod", "premiazaod"}), {}),
        MakeImportField(U("premia_do"), U("Premia za okres do"), iftDate, false, Aliases({"premiado", "premiazado"}), {}),
        MakeImportField(U("uwagi"), U("Uwagi"), iftText, false, Aliases({"opis"}), {}),
    };
}

// Of this kind's columns only the PESEL from the common fields is required; a file may bring just
// the totals it has. The 50% captions keep their percent sign when folded, so a synonym without
// it, such as "koszty50", is what catches a header written without the sign.
TPayrollImportFieldList OpeningFields()
{
    return {
        MakeImportField(U("przychod"), U("Przychód"), iftAmount, false, Aliases({"przychod", "przychodopodatkowany", "przychodzestosunkupracy"}), U("36000")),
        MakeImportField(U("koszty"), U("Koszty uzyskania przychodu"), iftAmount, false, Aliases({"koszty", "kup", "kosztyuzyskania"}), U("1500")),
        MakeImportField(U("przychod_autorskie"), U("Przychód z kosztami 50%"), iftAmount, false, Aliases({"przychodautorskie", "przychodzkosztami50"}), {}),
        MakeImportField(U("koszty_autorskie"), U("Koszty 50%"), iftAmount, false, Aliases({"kosztyautorskie", "koszty50"}), {}),
        MakeImportField(U("podstawa_opodatkowania"), U("Podstawa opodatkowania"), iftAmount, false, Aliases({"podstawaopodatkowania", "dochod"}), {}),
        MakeImportField(U("zaliczka"), U("Pobrane zaliczki na podatek"), iftAmount, false,
                        Aliases({"zaliczka", "zaliczki", "zaliczkapit", "pobranezaliczki", "podatek"}), U("2500")),
        MakeImportField(U("skladki_odliczone"), U("Składki społeczne pracownika"), iftAmount, false,
                        Aliases({"skladkispoleczne", "skladkiodliczone", "skladkizus", "skladkiubezpieczonego"}), U("4935")),
        MakeImportField(U("zdrowotna"), U("Składka zdrowotna"), iftAmount, false, Aliases({"skladkazdrowotna", "zdrowotna"}), U("2800")),
        MakeImportField(U("przychod_zwolniony"), U("Przychód zwolniony (ulga)"), iftAmount, false, Aliases({"przychodzwolniony", "ulga"}), {}),
        MakeImportField(U("podstawa_emerytalna"), U("Podstawa składek emerytalnej i rentowych"), iftAmount, false,
                        Aliases({"podstawaemerytalna", "podstawazus", "podstawaskladekspolecznych"}), U("36000")),
        MakeImportField(U("nadgodziny"), U("Godziny nadliczbowe"), iftAmount, false, Aliases({"nadgodziny", "godzinynadliczbowe"}), {}),
        MakeImportField(U("dni_chorobowego"), U("Dni wynagrodzenia chorobowego"), iftInteger, false,
                        Aliases({"dnichorobowego", "wynagrodzeniechorobowedni", "dnichoroby"}), U("5")),
        MakeImportField(U("niezdolnosc_od"), U("Niezdolność do pracy trwająca od"), iftDate, false, Aliases({"niezdolnoscod"}), {}),
        MakeImportField(U("dni_zasilkowe"), U("Dni okresu zasiłkowego"), iftInteger, false, Aliases({"dniokresuzasilkowego", "okreszasilkowy"}), {}),
        MakeImportField(U("urlop_godziny"), U("Urlop wypoczynkowy wykorzystany (godziny)"), iftAmount, false,
                        Aliases({"urlopgodziny", "urlopwykorzystany", "urlopwykorzystanygodziny"}), U("40")),
        MakeImportField(U("urlop_na_zadanie"), U("W tym urlop na żądanie (dni)"), iftInteger, false, Aliases({"urlopnazadanie", "nazadanie"}), {}),
        MakeImportField(U("opieka_188"), U("Opieka nad dzieckiem art. 188 (godziny)"), iftAmount, false, Aliases({"opieka188", "opiekanaddzieckiem"}), {}),
        MakeImportField(U("sila_wyzsza"), U("Siła wyższa (godziny)"), iftAmount, false, Aliases({"silawyzsza"}), {}),
        MakeImportField(U("urlop_opiekunczy"), U("Urlop opiekuńczy (dni)"), iftInteger, false, Aliases({"urlopopiekunczy"}), {}),
        MakeImportField(U("uwagi"), U("Uwagi"), iftText, false, Aliases({"opis"}), {}),
    };
}

// The kind and the start day are required, the end day is not. The synonyms are as wide as "typ"
// or "koniec", which works because only this kind's fields compete for the headers.
TPayrollImportFieldList AbsenceFields()
{
    return {
        MakeImportField(U("rodzaj"), U("Rodzaj nieobecności (nazwa albo kod ZUS)"), iftText, true,
                        Aliases({"rodzaj", "rodzajnieobecnosci", "nieobecnosc", "typnieobecnosci", "rodzajabsencji", "absencja", "kodswiadczenia",
                                 "kodprzerwy", "kodswiadczeniaprzerwy", "kodswiadczenialubprzerwy", "kodzus", "typ", "nazwanieobecnosci"}),
                        U("zwolnienie lekarskie")),
        MakeImportField(U("od"), U("Data od"), iftDate, true,
                        Aliases({"od", "dataod", "okresod", "nieobecnoscod", "oddnia", "poczatek", "datarozpoczecia", "datapoczatku"}), U("2026-03-02")),
        MakeImportField(U("do"), U("Data do"), iftDate, false,
                        Aliases({"do", "datado", "okresdo", "nieobecnoscdo", "dodnia", "koniec", "datazakonczenia", "datakonca"}), U("2026-03-06")),
        MakeImportField(U("zaswiadczenie"), U("Seria i numer zaświadczenia (e-ZLA)"), iftText, false,
                        Aliases({"zaswiadczenie", "numerzaswiadczenia", "nrzaswiadczenia", "seriainumer", "ezla", "zla", "numerzwolnienia"}), {}),
        MakeImportField(U("uwagi"), U("Uwagi"), iftText, false, Aliases({"opis"}), {}),
    };
}

// True when the field exists in this kind and has a file column. The size check lets a mapping
// shorter than the field list count as unmapped, and column 0 is a valid one, hence the comparison
// with >= 0.
bool HasColumn(TPayrollImportKind AKind, const TPayrollImportMapping& AMapping, const char* AKey)
{
    const int i = TPayrollImportFields::IndexOf(AKind, QString::fromLatin1(AKey));
    return i >= 0 && i < AMapping.size() && AMapping[i] >= 0;
}

// Per kind, in the enumeration's order: the caption, the description of the file and the template's file
// name (none for KEDU, which has no table to fill).
struct TImportKindTexts {
    const char* Caption;
    const char* Description;
    const char* TemplateFileName;
};
// Indexed by the enumeration value, so a new kind needs its row at the matching place.
const TImportKindTexts ImportKindTexts[] = {
    {"Pracownicy i umowy o pracę",
     "Plik CSV albo Excel (XLSX): wiersz na umowę o pracę albo zmianę warunków pracownika (dane osoby - w pierwszym wierszu osoby; "
     "wiersz bez daty od - tylko dane osoby). Umowy - przebieg zatrudnienia sprzed przejścia: zakończone - tylko historia, trwająca - "
     "rozliczana w programie od dnia przejścia.",
     "Szablon - pracownicy i umowy.csv"},
    {"Historia wynagrodzeń (miesiące sprzed programu)",
     "Plik CSV albo Excel (XLSX): wiersz na pracownika (PESEL) i miesiąc - składniki do podstawy chorobowego, Z-3, urlopu i ekwiwalentu "
     "(miesiąc już w historii - poprawiany).",
     "Szablon - historia wynagrodzeń.csv"},
    {"Dane roku przejścia (PIT, ZUS, chorobowe, urlopy)",
     "Plik CSV albo Excel (XLSX): wiersz na pracownika (PESEL) - sumy roku od 1 stycznia do dnia przed przejściem (PIT-11, limit "
     "30-krotności, dni chorobowego, urlopy); dane na ten rok - poprawiane.",
     "Szablon - dane roku przejścia.csv"},
    {"Nieobecności sprzed programu (choroby, zasiłki, urlopy bezpłatne)",
     "Plik CSV albo Excel (XLSX): wiersz na okres nieobecności pracownika (PESEL) sprzed rozliczeń w programie - rodzaj (nazwa albo kod "
     "ZUS z raportu RSA), daty od - do. Zapis jako nieobecność „Rozliczona w poprzednim programie” (świadectwo pracy, Z-3, ciągłość "
     "choroby); okresy stykające się - łączone.",
     "Szablon - nieobecności.csv"},
    {"Plik KEDU z Płatnika (ZUA / ZZA / ZWUA / ZIUA, raporty RCA i RSA)",
     "Plik KEDU (XML) wyeksportowany z Płatnika albo poprzedniego programu: osoby ze zgłoszeń ZUA / ZZA (dane, adresy, oddział NFZ), "
     "ZWUA i ZIUA, miesiące raportów RCA do historii wynagrodzeń oraz świadczenia i przerwy z raportów RSA jako nieobecności sprzed "
     "programu.",
     nullptr},
};
// Checks the number of rows against pikKedu as the last kind. It cannot see the order, so two
// swapped rows would still compile and show each other's texts.
static_assert(std::size(ImportKindTexts) == std::size_t(pikKedu) + 1);

// Indexes the table directly, so AKind has to be one of the enumeration's values.
const TImportKindTexts& ImportKindRow(TPayrollImportKind AKind) { return ImportKindTexts[int(AKind)]; }

} // namespace

QString ImportKindCaption(TPayrollImportKind AKind) { return U(ImportKindRow(AKind).Caption); }

QString ImportKindDescription(TPayrollImportKind AKind) { return U(ImportKindRow(AKind).Description); }

QString ImportTemplateFileName(TPayrollImportKind AKind)
{
    const char* name = ImportKindRow(AKind).TemplateFileName;
    // The KEDU row holds a null name, which comes back as an empty string.
    return name ? U(name) : QString();
}

bool IsTableKind(TPayrollImportKind AKind)
{
    return AKind != pikKedu;
}

// Fills the struct by position. The key and the caption are both strings, so reordering the
// members of TPayrollImportField would swap them without a compile error.
TPayrollImportField MakeImportField(const QString& AKey, const QString& ACaption, TPayrollImportFieldType AType, bool ARequired,
                                    const QStringList& ASynonyms, const QString& AExample)
{
    return {AKey, ACaption, AType, ARequired, ASynonyms, AExample};
}

// Builds the list afresh on each call, the common fields first and then those of the kind. The
// order is the same each time, which is what lets a mapping made from one call be read with the
// list of another.
TPayrollImportFieldList TPayrollImportFields::ForKind(TPayrollImportKind AKind)
{
    // KEDU has no columns. With an empty list the loops of the other methods have nothing to do,
    // and mappings for this kind are empty.
    if (AKind == pikKedu)
        return {};
    TPayrollImportFieldList list = CommonFields(AKind);
    switch (AKind) {
    case pikEmployees:
        list << EmployeeFields();
        break;
    case pikWages:
        list << WageFields();
        break;
    case pikOpenings:
        list << OpeningFields();
        break;
    case pikAbsences:
        list << AbsenceFields();
        break;
    // Not reached because of the return above; it makes the switch name every kind.
    case pikKedu:
        break;
    }
    return list;
}

// Gives the field's position in ForKind, which is also its position in a mapping. The key must
// match exactly, without folding. The result is -1 for a key the kind does not have, so callers
// have to test it before indexing.
int TPayrollImportFields::IndexOf(TPayrollImportKind AKind, const QString& AKey)
{
    const TPayrollImportFieldList fields = ForKind(AKind);
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].Key == AKey)
            return static_cast<int>(i);
    return -1;
}

// Folds a text for comparison: Polish letters lose their accents, letters become lower case, and
// all but letters, digits and % is dropped. "Składka zdrowotna" gives "skladkazdrowotna" and
// "Koszty 50%" gives "koszty50%". Remembered header signatures are made of this form, so a change
// to the rules here stops stored ones from matching.
QString TPayrollImportFields::Normalize(const QString& AText)
{
    // The two strings are paired by position, so a letter added to one needs its counterpart at
    // the same place in the other.
    static const QString from = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString folded;
    folded.reserve(AText.size());
    // Taken by value, because the loop replaces the character with its unaccented form before
    // testing it.
    for (QChar c : AText) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to[at];
        if (c.isLetter() || c.isDigit() || c == u'%')
            folded += c.toLower();
    }
    return folded;
}

// Returns one entry per field of the kind. For employees with the headers "Nazwisko", "Imię", "Nr
// PESEL", the caption pass finds the surname in column 0 and the first name in column 1, then the
// synonym "nrpesel" finds column 2, so the mapping starts 2, 0, 1. Headers that nothing matches
// are left out, and fields without a header stay at -1.
TPayrollImportMapping TPayrollImportFields::AutoMap(TPayrollImportKind AKind, const QStringList& AHeaders)
{
    const TPayrollImportFieldList fields = ForKind(AKind);
    QStringList folded;
    for (const QString& h : AHeaders)
        folded << Normalize(h);
    // Marks columns already given away, so one column feeds at most one field.
    QList<bool> used(folded.size(), false);
    TPayrollImportMapping mapping(fields.size(), -1);
    // Claims the leftmost free column with this folded header, or gives -1. When a header occurs
    // twice, the second column stays free for a later field that accepts the same name.
    const auto take = [&](const QString& AFolded) {
        for (qsizetype h = 0; h < folded.size(); ++h)
            if (!used[h] && folded[h] == AFolded) {
                used[h] = true;
                return static_cast<int>(h);
            }
        return -1;
    };
    // The captions of all fields are tried before any synonym. In a single pass an early field
    // could take, by a synonym, the column that carries a later field's exact caption.
    for (qsizetype f = 0; f < fields.size(); ++f)
        mapping[f] = take(Normalize(fields[f].Caption));
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (mapping[f] >= 0)
            continue;
        // Synonyms are tried in their listed order, so when the file has several matching columns
        // the earlier synonym wins, not the column further left.
        for (const QString& alias : fields[f].Synonyms) {
            mapping[f] = take(Normalize(alias));
            if (mapping[f] >= 0)
                break;
        }
    }
    return mapping;
}

// Returns captions ready to be shown to the user; an empty list means that the mapping is
// sufficient. It looks at the mapping alone, so a mapped column with blank cells still passes.
QStringList TPayrollImportFields::MissingRequired(TPayrollImportKind AKind, const TPayrollImportMapping& AMapping)
{
    const TPayrollImportFieldList fields = ForKind(AKind);
    QStringList missing;
    // A mapping that ends before this field counts as not having it, which also keeps the index
    // within range.
    for (qsizetype f = 0; f < fields.size(); ++f)
        if (fields[f].Required && (f >= AMapping.size() || AMapping[f] < 0))
            missing << fields[f].Caption;
    // Wages need either "okres" or both "rok" and "miesiac". A mapping with the year alone is
    // reported as missing, with one entry that names both ways.
    if (AKind == pikWages && !HasColumn(AKind, AMapping, "okres") && !(HasColumn(AKind, AMapping, "rok") && HasColumn(AKind, AMapping, "miesiac")))
        missing << U("Okres (RRRR-MM) albo Rok i Miesiąc");
    return missing;
}

// Used as the template's header row. AutoMap tries captions first, so a template with its header
// left intact maps back onto the fields as 0, 1, 2 and so on.
QStringList TPayrollImportFields::Captions(TPayrollImportKind AKind)
{
    QStringList captions;
    for (const TPayrollImportField& f : ForKind(AKind))
        captions << f.Caption;
    return captions;
}

// Each row has one cell per field, in list order, so the rows line up with Captions. The full
// sample row comes from the fields' own examples; the further rows name only the cells they need.
QList<QStringList> TPayrollImportFields::SampleRows(TPayrollImportKind AKind)
{
    const TPayrollImportFieldList fields = ForKind(AKind);
    QStringList sample;
    for (const TPayrollImportField& f : fields)
        sample << f.Example;
    // Places the values by key, not by position, so the rows below survive a reordering of the
    // fields. A key unknown to the kind is skipped and the other cells stay empty.
    const auto row = [&](std::initializer_list<std::pair<const char*, const char*>> AValues) {
        QStringList r(fields.size(), QString());
        for (const auto& [key, value] : AValues) {
            const int i = IndexOf(AKind, QString::fromLatin1(key));
            if (i >= 0)
                r[i] = QString::fromUtf8(value);
        }
        return r;
    };
    switch (AKind) {
    case pikEmployees:
        // A trial contract ends the day before the sample row's contract starts on 2020-06-01, and
        // a change of terms follows in 2024. The first and last rows carry no name: the rows share
        // a PESEL, and the import takes the first non-empty name among them.
        return {row({{"pesel", SamplePesel}, {"wiersz", "umowa"}, {"od", "2020-03-01"}, {"do", "2020-05-31"}, {"rodzaj_umowy", "na okres próbny"},
                     {"stanowisko", "Księgowa"}, {"etat", "1/1"}, {"sposob", "miesięczne"}, {"kwota", "5000"}}),
                sample,
                row({{"pesel", SamplePesel}, {"wiersz", "zmiana"}, {"od", "2024-09-01"}, {"stanowisko", "Główna księgowa"}, {"etat", "3/4"},
                     {"kwota", "8000"}})};
    case pikAbsences:
        // The second absence starts on 2026-03-07, the day after the sample row's ends, so the
        // template also shows periods that adjoin.
        return {sample, row({{"pesel", SamplePesel}, {"rodzaj", "313"}, {"od", "2026-03-07"}, {"do", "2026-03-20"}}),
                row({{"pesel", SamplePesel}, {"rodzaj", "urlop bezpłatny"}, {"od", "2025-08-04"}, {"do", "2025-08-08"}})};
    case pikWages:
    case pikOpenings:
        return {sample};
    case pikKedu:
        break;
    }
    // Reached for KEDU, which has no sample rows.
    return {};
}

void TPayrollImportFields::SaveTemplate(TPayrollImportKind AKind, const QString& AFileName)
{
    // Refuses KEDU before anything is written; with its empty field list the result would be a
    // file without columns.
    if (!IsTableKind(AKind))
        throw EPayrollError(U("Plik KEDU tworzy Płatnik albo program płacowy - bez szablonu."));
    SaveCsvTable(AFileName, Captions(AKind), SampleRows(AKind));
}

QString TPayrollImportFields::ColumnsKey(TPayrollImportKind AKind)
{
    // Indexed by the enumeration value, like ImportKindTexts, so a new kind needs a word here too.
    // The words become part of the settings key: changing one makes the columns remembered under
    // the old key unreachable.
    static const char* const words[] = {"pracownicy", "historia wynagrodzeń", "dane roku przejścia", "nieobecności", "KEDU"};
    return U("Pelvan i płace\\Import z innego programu - kolumny - ") + U(words[static_cast<int>(AKind)]);
}

// Identifies a file layout by its folded headers in order: "PESEL", "Data od" gives
// "pesel|dataod". Letter case and spacing do not matter, but a moved, added or removed column
// gives another signature. Normalize drops bars, tabs and line breaks, so a header cannot bring in
// the separators used here or in the stored text.
QString TPayrollImportFields::HeaderSignature(const QStringList& AHeaders)
{
    QStringList folded;
    for (const QString& h : AHeaders)
        folded << Normalize(h);
    return folded.join(u'|');
}

// Returns the new stored text without saving it. Each line is a signature, a tab and key=column
// pairs, for instance "pesel|nazwisko", a tab, then "pesel=0,nazwisko=1". Fields are written by
// key, not by position, so the text stays readable after fields are added or reordered.
QString TPayrollImportFields::RememberColumns(const QString& AStored, TPayrollImportKind AKind, const QStringList& AHeaders,
                                              const TPayrollImportMapping& AMapping)
{
    const TPayrollImportFieldList fields = ForKind(AKind);
    const QString signature = HeaderSignature(AHeaders);
    QStringList entries;
    // Fields without a column, or with one beyond the headers, are left out; RecallColumns gives
    // them -1.
    for (qsizetype f = 0; f < fields.size() && f < AMapping.size(); ++f)
        if (AMapping[f] >= 0 && AMapping[f] < AHeaders.size())
            entries << fields[f].Key + u'=' + QString::number(AMapping[f]);
    // The current layout goes first, which keeps the text ordered from the most recently used to
    // the oldest.
    QStringList lines{signature + u'\t' + entries.join(u',')};
    for (QString piece : AStored.split(u'\n')) {
        // Handles stored text with CRLF line ends: a stray carriage return would spoil the
        // comparison of signatures or make a blank line look filled.
        while (piece.startsWith(u'\r'))
            piece.remove(0, 1);
        while (piece.endsWith(u'\r'))
            piece.chop(1);
        // Drops the older entry of the same layout, so the new choice replaces it and a signature
        // occurs once.
        if (piece.isEmpty() || piece.section(u'\t', 0, 0) == signature)
            continue;
        // The count includes the line just made, so at most RememberedHeaderSets layouts are kept
        // and the oldest, at the end, fall away.
        if (lines.size() >= RememberedHeaderSets)
            break;
        lines << piece;
    }
    return lines.join(u'\n');
}

// True when this header layout was remembered, even if no columns were stored with it; the mapping
// is then all -1. A caller therefore has to go by the return value to tell a remembered choice
// from an unknown layout.
bool TPayrollImportFields::RecallColumns(const QString& AStored, TPayrollImportKind AKind, const QStringList& AHeaders, TPayrollImportMapping& AMapping)
{
    const TPayrollImportFieldList fields = ForKind(AKind);
    // Reset before any return, so that on false the caller also gets a mapping of full length with
    // nothing assigned.
    AMapping = TPayrollImportMapping(fields.size(), -1);
    // Without headers the signature is empty and would equal a blank line of the stored text,
    // giving a false match.
    if (AHeaders.isEmpty())
        return false;
    const QString signature = HeaderSignature(AHeaders);
    for (QString piece : AStored.split(u'\n')) {
        while (piece.startsWith(u'\r'))
            piece.remove(0, 1);
        while (piece.endsWith(u'\r'))
            piece.chop(1);
        // split returns at least one part even for an empty piece, so front() is valid here.
        const QStringList parts = piece.split(u'\t');
        if (parts.front() != signature)
            continue;
        if (parts.size() > 1)
            for (const QString& entry : parts[1].split(u',')) {
                const QStringList pair = entry.split(u'=');
                // A damaged entry is passed over and the rest of the line is still used.
                if (pair.size() != 2)
                    continue;
                const int field = IndexOf(AKind, pair[0]);
                bool ok = false;
                const int column = pair[1].toInt(&ok);
                // A key that the kind no longer has, a column that is not a number and one outside
                // the present headers are all ignored, so the mapping only gets columns that exist
                // in this file.
                if (field >= 0 && ok && column >= 0 && column < AHeaders.size())
                    AMapping[field] = column;
            }
        // The first matching line decides, which is the newest one in the order RememberColumns
        // writes.
        return true;
    }
    return false;
}
