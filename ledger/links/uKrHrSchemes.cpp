/*
 * Supplies the standard posting schemes, category accounts and sample documents for payroll,
 * contract bills, ZUS and PIT declarations, stock documents and business trips. RegisterTemplates
 * offers them to TKrStandardSchemes, while the two Install methods copy them into a company's own
 * settings. The parts are joined by text: the categories and value names written by the line
 * builders are the ones the templates read and the category accounts are keyed by, so a name
 * changed in one place must change in all. The samples use the same line builders, and their
 * amounts agree with each other across documents.
 */
#include "ledger/links/uKrHrSchemes.h"

#include "ledger/posting/uKrTemplateScheme.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

// The key under which the provider is registered and later removed; both calls must use the same
// text.
const char* const TKrHrSchemes::ProviderName = "VerbilZrodlaPelvan";

namespace {

void HrValue(TKrNamedValues& AValues, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(AValues, {QString::fromLatin1(AName), AValue});
}

// Adds the amounts only and leaves the person's id and name alone, since the total belongs to
// nobody. A new amount field has to be added here too, or the document totals will miss it while
// the person lines show it.
void HrAdd(TKrHrPersonAmounts& ATotal, const TKrHrPersonAmounts& A)
{
    ATotal.Wages += A.Wages;
    ATotal.Benefits += A.Benefits;
    ATotal.InsuredZus += A.InsuredZus;
    ATotal.Health += A.Health;
    ATotal.Tax += A.Tax;
    ATotal.PpkEmployee += A.PpkEmployee;
    ATotal.PpkEmployer += A.PpkEmployer;
    ATotal.DeductionsEmployer += A.DeductionsEmployer;
    ATotal.DeductionsOther += A.DeductionsOther;
    ATotal.Net += A.Net;
    ATotal.TripRefund += A.TripRefund;
    ATotal.PpkRefund += A.PpkRefund;
    ATotal.PayerZus += A.PayerZus;
    ATotal.LaborFund += A.LaborFund;
    ATotal.Fgsp += A.Fgsp;
    ATotal.Fep += A.Fep;
}

// Micro and non-profit units share the shorter choice of settlement accounts, so both account
// methods below ask here.
bool HrSmallUnit(TKrUnitType AUnitType)
{
    return AUnitType == kutMicro || AUnitType == kutNonProfit;
}

} // namespace

QString HrDateText(TDateTime ADate)
{
    // Zero stands for no date and gives an empty text rather than the day that zero would convert
    // to.
    if (ADate == 0)
        return QString();
    return ToQDate(DateOf(ADate)).toString(QStringLiteral("yyyy-MM-dd"));
}

// Pads with zeros, so year 2024 and month 3 give "2024-03" and the keys sort by time as plain
// text.
QString HrMonthKey(int AYear, int AMonth)
{
    return Format(QStringLiteral("%.4d-%.2d"), AYear, AMonth);
}

void AddHrAmountLine(TKrSourceDocument& ADocument, const QString& ACategory, const QString& ADescription, Currency AAmount, qint32 APersonId)
{
    // A zero amount leaves no line, so callers can pass every component without checking it first.
    // Negative amounts do get a line.
    if (AAmount.IsZero())
        return;
    TKrSourceLine line;
    line.Category = ACategory;
    line.Description = ADescription;
    HrValue(line.Values, "KWOTA", AAmount);
    // Id 0 means that the amount belongs to no single person, as in the ZUS declaration, and the
    // line then has no employee reference.
    if (APersonId != 0)
        TKrNamedIdArrayHelper::Add(line.Refs, {QStringLiteral("PRACOWNIK"), APersonId});
    ADocument.Lines.append(line);
}

// Writes one main line per person in the given category, then a separate line for each non-zero
// component that is posted to an account of its own, and at the end the document totals. The
// totals cover only the list passed in this call, so all people of a document go in together.
void AddHrPersonLines(TKrSourceDocument& ADocument, const TKrHrPersonAmountsList& AAmounts, const QString& ACategory)
{
    TKrHrPersonAmounts t;
    for (const TKrHrPersonAmounts& p : AAmounts) {
        // The main line is written even when the wages are zero, because it also carries the
        // person's other amounts.
        TKrSourceLine line;
        line.Category = ACategory;
        line.Description = p.PersonName;
        if (p.PersonId != 0)
            TKrNamedIdArrayHelper::Add(line.Refs, {QStringLiteral("PRACOWNIK"), p.PersonId});
        // KWOTA is the amount the category rows of the templates post. It holds wages alone, since
        // benefits get their own ZASILKI line below; putting the gross here would post the
        // benefits twice.
        HrValue(line.Values, "KWOTA", p.Wages);
        HrValue(line.Values, "BRUTTO", p.Gross());
        HrValue(line.Values, "WYNAGRODZENIA", p.Wages);
        HrValue(line.Values, "ZASILKI", p.Benefits);
        HrValue(line.Values, "ZUS_UBEZPIECZONY", p.InsuredZus);
        HrValue(line.Values, "ZDROWOTNA", p.Health);
        HrValue(line.Values, "PIT", p.Tax);
        HrValue(line.Values, "PPK_PRACOWNIK", p.PpkEmployee);
        HrValue(line.Values, "PPK_PRACODAWCA", p.PpkEmployer);
        // Both kinds of deduction together; the split between employer and others is found in the
        // separate lines below and in the document totals.
        HrValue(line.Values, "POTRACENIA", p.Deductions());
        HrValue(line.Values, "DO_WYPLATY", p.Net);
        HrValue(line.Values, "ZWROT_PODROZY", p.TripRefund);
        HrValue(line.Values, "ZWROT_PPK", p.PpkRefund);
        HrValue(line.Values, "ZUS_PLATNIK", p.PayerZus);
        HrValue(line.Values, "FP", p.LaborFund);
        HrValue(line.Values, "FGSP", p.Fgsp);
        HrValue(line.Values, "FEP", p.Fep);
        ADocument.Lines.append(line);
        // These lines have KWOTA as their only value and repeat amounts already named on the main
        // line. Code that adds up lines must therefore pick by category or by value name, not mix
        // the two. The PPK refund has no line here, because the template posts it from the
        // document total ZWROT_PPK.
        AddHrAmountLine(ADocument, QStringLiteral("ZASILKI"), p.PersonName, p.Benefits, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("PPK_PRACODAWCA"), p.PersonName, p.PpkEmployer, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("POTRACENIA_PRACODAWCA"), p.PersonName, p.DeductionsEmployer, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("POTRACENIA_INNE"), p.PersonName, p.DeductionsOther, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("ZWROT_PODROZY"), p.PersonName, p.TripRefund, p.PersonId);
        HrAdd(t, p);
    }
    // Gross(), Deductions() and PayerCost() are worked out from the summed fields, so they follow
    // the same formulas as for one person. There is no KWOTA among the totals: at document level
    // the templates use the named amounts.
    const std::pair<const char*, Currency> totals[] = {
        {"BRUTTO", t.Gross()},
        {"WYNAGRODZENIA", t.Wages},
        {"ZASILKI", t.Benefits},
        {"ZUS_UBEZPIECZONY", t.InsuredZus},
        {"ZDROWOTNA", t.Health},
        {"PIT", t.Tax},
        {"PPK_PRACOWNIK", t.PpkEmployee},
        {"PPK_PRACODAWCA", t.PpkEmployer},
        {"POTRACENIA", t.Deductions()},
        {"POTRACENIA_PRACODAWCA", t.DeductionsEmployer},
        {"POTRACENIA_INNE", t.DeductionsOther},
        {"DO_WYPLATY", t.Net},
        {"ZWROT_PODROZY", t.TripRefund},
        {"ZWROT_PPK", t.PpkRefund},
        {"ZUS_PLATNIK", t.PayerZus},
        {"FP", t.LaborFund},
        {"FGSP", t.Fgsp},
        {"FEP", t.Fep},
        {"KOSZT_PLATNIKA", t.PayerCost()},
    };
    for (const auto& [name, value] : totals)
        TKrNamedValueArrayHelper::SetValue(ADocument.Values, QString::fromLatin1(name), value);
}

// Used for the employee's and the employer's PPK contributions and for refunds, so all three meet
// on one account: 240 for micro and non-profit units, 226 for the others.
QString TKrHrSchemes::PpkAccount(TKrUnitType AUnitType)
{
    return HrSmallUnit(AUnitType) ? QStringLiteral("240") : QStringLiteral("226");
}

// Credited by the owner's trip template in place of the employee account 234, which needs an
// employee reference that an owner's trip does not have.
QString TKrHrSchemes::OwnerTripAccount(TKrUnitType AUnitType)
{
    return HrSmallUnit(AUnitType) ? QStringLiteral("240") : QStringLiteral("249");
}

// Builds the list anew for the given unit type; only the PPK account and the owner's trip account
// differ between types. Stock and business trips have two templates each, a general one and one
// narrowed by a condition on the attribute RODZAJ or OSOBA, so the documents must carry those
// attributes with exactly these values.
TKrSchemes TKrHrSchemes::Templates(TKrUnitType AUnitType)
{
    // These arrays own the characters that ppk and own point to, so they have to live until the
    // list is built. Taking constData() from a temporary would leave the pointers dangling.
    const QByteArray ppkText = PpkAccount(AUnitType).toLatin1();
    const QByteArray ownText = OwnerTripAccount(AUnitType).toLatin1();
    const char* const ppk = ppkText.constData();
    const char* const own = ownText.constData();
    // Stands for the account set for the line's category, which is why each category used in a
    // template needs a row in CategoryAccounts.
    const char* const k = "{KONTO_KATEGORII}";
    // The item's own account, or 330 when it has none. In the transfer template both sides use it
    // and the third row takes the difference: 250.00 out and 240.00 in leave a debit of 10.00,
    // which makes the debits equal to the credit.
    const char* const g = "{KONTO_POZYCJI}|330";
    // Income tax is not posted by the payroll or bill templates but by the PIT declaration, and
    // the payer's ZUS by the DRA, so adding either here would post it twice. In the payroll sample
    // account 230 is left with 9500.00 - 1977.85 - 120.00 - 500.00 + 150.00 = 7052.15. The
    // declaration then takes 587.00, and the remaining 6465.15 is the net pay of both people,
    // 4304.43 + 2160.72.
    return {
        KrTemplateScheme(
            kskPayroll, "Lista płac", "", "PL", true, 10,
            "Wynagrodzenia brutto według składników (konto kategorii WYNAGRODZENIE, zasiłki płatnika zasiłków - ZASILKI) wobec "
            "rozrachunków z tytułu wynagrodzeń, składki pracowników i zdrowotna, PPK, potrącenia. Składki płatnika - DRA, zaliczki "
            "PIT - PIT-4R (miesiąc wypłaty).",
            {{ksDebit, k, "KWOTA", "Wynagrodzenia {NUMER}", ksrCategory, "KATEGORIA=WYNAGRODZENIE"},
             {ksDebit, k, "KWOTA", "Zasiłki wypłacone przez płatnika {NUMER}", ksrCategory, "KATEGORIA=ZASILKI"},
             {ksCredit, "230", "BRUTTO", "Wynagrodzenia brutto {NUMER}"},
             {ksDebit, "230", "ZUS_UBEZPIECZONY + ZDROWOTNA", "Składki ZUS pracowników {NUMER}"},
             {ksCredit, "225", "ZUS_UBEZPIECZONY + ZDROWOTNA", "Składki ZUS pracowników {NUMER}"},
             {ksDebit, "230", "PPK_PRACOWNIK", "Wpłaty PPK pracowników {NUMER}"},
             {ksCredit, ppk, "PPK_PRACOWNIK", "Wpłaty PPK pracowników {NUMER}"},
             {ksDebit, k, "KWOTA", "Wpłaty PPK pracodawcy {NUMER}", ksrCategory, "KATEGORIA=PPK_PRACODAWCA"},
             {ksCredit, ppk, "PPK_PRACODAWCA", "Wpłaty PPK pracodawcy {NUMER}"},
             {ksDebit, "230", "POTRACENIA", "Potrącenia z wynagrodzeń {NUMER}"},
             {ksCredit, k, "KWOTA", "Potrącenie {POZYCJA}", ksrLine, "KATEGORIA=POTRACENIA_PRACODAWCA,POTRACENIA_INNE"},
             {ksDebit, k, "KWOTA", "Zwrot kosztów podróży {POZYCJA}", ksrLine, "KATEGORIA=ZWROT_PODROZY"},
             {ksCredit, "230", "ZWROT_PODROZY", "Zwrot kosztów podróży służbowych {NUMER}"},
             {ksDebit, ppk, "ZWROT_PPK", "Zwrot wpłat PPK pracowników {NUMER}"},
             {ksCredit, "230", "ZWROT_PPK", "Zwrot wpłat PPK pracowników {NUMER}"}}),
        KrTemplateScheme(
            kskContractBill, "Rachunek do umowy cywilnoprawnej", "", "PL", true, 10,
            "Wynagrodzenie z umowy zlecenia / o dzieło (konto kategorii UMOWY) wobec rozrachunków z tytułu umów, składki wykonawcy "
            "i zdrowotna, PPK, potrącenia egzekucyjne. Składki płatnika - DRA, zaliczka albo podatek zryczałtowany - PIT-4R.",
            {{ksDebit, k, "KWOTA", "Wynagrodzenie z umowy {NUMER}", ksrCategory, "KATEGORIA=UMOWY"},
             {ksCredit, "231", "BRUTTO", "Rachunek {NUMER}"},
             {ksDebit, "231", "ZUS_UBEZPIECZONY + ZDROWOTNA", "Składki ZUS wykonawcy {NUMER}"},
             {ksCredit, "225", "ZUS_UBEZPIECZONY + ZDROWOTNA", "Składki ZUS wykonawcy {NUMER}"},
             {ksDebit, "231", "PPK_PRACOWNIK", "Wpłaty PPK wykonawcy {NUMER}"},
             {ksCredit, ppk, "PPK_PRACOWNIK", "Wpłaty PPK wykonawcy {NUMER}"},
             {ksDebit, k, "KWOTA", "Wpłaty PPK podmiotu zatrudniającego {NUMER}", ksrCategory, "KATEGORIA=PPK_PRACODAWCA"},
             {ksCredit, ppk, "PPK_PRACODAWCA", "Wpłaty PPK podmiotu zatrudniającego {NUMER}"},
             {ksDebit, "231", "POTRACENIA", "Potrącenia z rachunku {NUMER}"},
             {ksCredit, k, "KWOTA", "Potrącenie {POZYCJA}", ksrLine, "KATEGORIA=POTRACENIA_PRACODAWCA,POTRACENIA_INNE"}}),
        KrTemplateScheme(
            kskZus, "Deklaracja rozliczeniowa ZUS (DRA)", "", "PL", true, 10,
            "Składki finansowane przez płatnika z list płac za miesiąc i rachunków wypłaconych w miesiącu: ubezpieczenia społeczne "
            "(konto kategorii ZUS_PRACODAWCA), Fundusz Pracy i Solidarnościowy, FGŚP i FEP (FUNDUSZE) wobec rozrachunków z ZUS.",
            {{ksDebit, k, "KWOTA", "Składki ZUS płatnika {NUMER}", ksrCategory, "KATEGORIA=ZUS_PRACODAWCA"},
             {ksDebit, k, "KWOTA", "FP, FS, FGŚP i FEP {NUMER}", ksrCategory, "KATEGORIA=FUNDUSZE"},
             {ksCredit, "225", "ZUS_PLATNIK + FP + FGSP + FEP", "Składki płatnika {NUMER}"}}),
        KrTemplateScheme(
            kskPit4, "Zaliczki PIT płatnika (PIT-4R, PIT-8AR)", "", "PL", true, 10,
            "Zaliczki na podatek pobrane przy wypłacie w miesiącu: od wynagrodzeń (230) i z umów cywilnoprawnych - zaliczki i podatek "
            "zryczałtowany (231) wobec rozrachunków z tytułu podatku dochodowego od osób fizycznych.",
            {{ksDebit, "230", "ZALICZKI_PRACA", "Zaliczki PIT od wynagrodzeń {NUMER}"},
             {ksDebit, "231", "ZALICZKI_UMOWY + RYCZALT", "Zaliczki PIT i podatek zryczałtowany z umów {NUMER}"},
             {ksCredit, "223", "PIT", "Podatek PIT płatnika {NUMER}"}}),
        KrTemplateScheme(
            kskStock, "Dokument magazynowy", "", "MAG", true, 10,
            "Przychód i rozchód towarów w cenach FIFO / partii: konto towaru (konto pozycji albo 330) wobec konta kategorii rodzaju "
            "dokumentu (PZ, WZ - 731, RW - 401, PW i nadwyżki - 760, niedobory - 761).",
            {{ksDebit, g, "PRZYCHOD", "Przychód {NUMER}", ksrCategory},
             {ksCredit, k, "PRZYCHOD", "Przychód {KATEGORIA} {NUMER}", ksrCategory},
             {ksDebit, k, "ROZCHOD", "Rozchód {KATEGORIA} {NUMER}", ksrCategory},
             {ksCredit, g, "ROZCHOD", "Rozchód {NUMER}", ksrCategory}}),
        KrTemplateScheme(
            kskStock, "Przesunięcie i kompletacja", "RODZAJ=MM,KPL,DKP", "MAG", false, 5,
            "Przesunięcie międzymagazynowe, kompletacja i dekompletacja: przychód i rozchód na kontach towarów (konto pozycji albo "
            "330), różnica wyceny - konto kategorii rodzaju dokumentu.",
            {{ksDebit, g, "PRZYCHOD", "Przychód {NUMER}", ksrCategory},
             {ksCredit, g, "ROZCHOD", "Rozchód {NUMER}", ksrCategory},
             {ksDebit, k, "ROZCHOD - PRZYCHOD", "Różnica wyceny {NUMER}", ksrCategory}}),
        KrTemplateScheme(
            kskBusinessTrip, "Delegacja (podróż służbowa)", "", "PK", true, 10,
            "Zwrot kosztów podróży służbowej do limitów rozporządzenia (konto kategorii PODROZE - podróże służbowe) wobec pozostałych "
            "rozrachunków z pracownikiem. Nadwyżka pracownika ponad limity jest w brutto listy płac (404 / 230), innej osoby - w "
            "rachunku do umowy; zaliczki i wypłaty - kasa i bank (kategoria PRACOWNIK).",
            {{ksDebit, k, "KWOTA", "Delegacja {POZYCJA}", ksrLine},
             {ksCredit, "234-{PRACOWNIK}", "KOSZT + KOSZT_NKUP", "Delegacja {NUMER}"}}),
        KrTemplateScheme(
            kskBusinessTrip, "Delegacja właściciela / wspólnika", "OSOBA=WLASCICIEL", "PK", false, 5,
            "Podróż właściciela / wspólnika: koszt podatkowy (diety do wysokości diet pracowniczych, wydatki udokumentowane - "
            "PODROZE) i reszta należności (PODROZE_NKUP - koszty niestanowiące kosztów uzyskania przychodów) wobec rozrachunków "
            "ze wspólnikiem.",
            {{ksDebit, k, "KWOTA", "Delegacja {POZYCJA}", ksrLine},
             {ksCredit, own, "KOSZT + KOSZT_NKUP", "Delegacja {NUMER}"}}),
    };
}

// Gives the accounts that the category placeholder of the templates leads to. The codes must match
// the categories on the document lines letter for letter, for payroll those written by
// AddHrPersonLines and for stock the document kind itself.
TKrCategoryAccounts TKrHrSchemes::CategoryAccounts(TKrUnitType AUnitType)
{
    // Only the two trip categories depend on the unit type. Micro units take the same trip
    // accounts as larger ones here, unlike in PpkAccount and OwnerTripAccount.
    const bool nonProfit = AUnitType == kutNonProfit;
    // An account with {PRACOWNIK} needs the employee of the line, so the payroll templates post
    // those categories line by line. MM, KPL and DKP point back to 330, which keeps a valuation
    // difference within the goods account.
    const struct {
        TKrCategoryKind Kind;
        const char* Code;
        const char* Account;
        const char* Description;
    } rows[] = {
        {kckPayroll, "WYNAGRODZENIE", "404", "Wynagrodzenie brutto"},
        {kckPayroll, "ZUS_PRACODAWCA", "405", "Składki ZUS pracodawcy"},
        {kckPayroll, "ZASILKI", "225", "Zasiłki z ubezpieczeń społecznych wypłacone przez płatnika (rozliczenie w DRA)"},
        {kckPayroll, "UMOWY", "404", "Wynagrodzenia z umów zlecenia i o dzieło"},
        {kckPayroll, "FUNDUSZE", "405", "Fundusz Pracy i Solidarnościowy, FGŚP, FEP"},
        {kckPayroll, "PPK_PRACODAWCA", "405", "Wpłaty PPK finansowane przez pracodawcę"},
        {kckPayroll, "POTRACENIA_PRACODAWCA", "234-{PRACOWNIK}", "Potrącenia na rzecz pracodawcy (zaliczki, kary, potrącenia dobrowolne)"},
        {kckPayroll, "POTRACENIA_INNE", "240", "Potrącenia na rzecz innych podmiotów (komornik, alimenty, potrącenia dobrowolne)"},
        {kckPayroll, "ZWROT_PODROZY", "234-{PRACOWNIK}", "Zwrot kosztów podróży służbowej na liście płac (rozliczenie delegacji)"},
        {kckPurchaseCost, "PODROZE", nonProfit ? "409" : "406", "Podróże służbowe (delegacje)"},
        {kckPurchaseCost, "PODROZE_NKUP", nonProfit ? "409" : "408",
         "Podróże służbowe niestanowiące kosztów uzyskania przychodów (właściciel ponad limity)"},
        {kckStock, "PZ", "731", "Przyjęcie z zakupu - przeksięgowanie kosztu zakupu towarów"},
        {kckStock, "WZ", "731", "Wydanie ze sprzedaży - wartość sprzedanych towarów"},
        {kckStock, "RW", "401", "Rozchód wewnętrzny - zużycie"},
        {kckStock, "PW", "760", "Przyjęcie wewnętrzne - nadwyżka (stan początkowy wprowadza bilans otwarcia)"},
        {kckStock, "INW_NADWYZKA", "760", "Nadwyżki z inwentaryzacji i spisu z natury"},
        {kckStock, "INW_NIEDOBOR", "761", "Niedobory z inwentaryzacji i spisu z natury"},
        {kckStock, "MM", "330", "Przesunięcie międzymagazynowe"},
        {kckStock, "KPL", "330", "Kompletacja (różnica wyceny)"},
        {kckStock, "DKP", "330", "Dekompletacja (różnica wyceny)"},
    };
    TKrCategoryAccounts list;
    for (const auto& row : rows) {
        TKrCategoryAccount a;
        // The company is left at 0 here; InstallCategoryAccounts fills it in when it makes a
        // company's copy.
        InitKrCategoryAccount(a, 0, row.Kind);
        a.Code = QString::fromLatin1(row.Code);
        a.AccountNumber = QString::fromLatin1(row.Account);
        // Descriptions hold Polish letters and need UTF-8, while codes and account numbers are
        // plain ASCII.
        a.Description = QString::fromUtf8(row.Description);
        list.append(a);
    }
    return list;
}

// Copies the templates for the company's unit type and returns how many were saved. It fills gaps
// only and does not touch the schemes a company already has, so a second run after a full one adds
// nothing.
int TKrHrSchemes::InstallSchemes(TKrSchemeRepository* ASchemes, qint32 ACompanyId, const QString& AUser)
{
    if (!ASchemes)
        throw EArgumentNilException(QString::fromUtf8("Kopiowanie schematów wymaga repozytorium schematów."));
    // Read once: both stock or both trip templates go to a company that had none of that kind.
    const TKrSchemes existing = ASchemes->GetSchemes(ACompanyId);
    int added = 0;
    for (TKrScheme t : Templates(ASchemes->CompanyUnitType(ACompanyId))) {
        // The test is by source kind, not by name: a company with one payroll scheme of its own,
        // whatever it is called, gets no payroll template.
        if (!TKrSchemeArrayHelper::OfSource(existing, t.Source, false).isEmpty())
            continue;
        // The copy belongs to the company and starts with no id or version of its own.
        t.Id = 0;
        t.CompanyId = ACompanyId;
        t.Version = 0;
        ASchemes->SaveScheme(t, AUser);
        ++added;
    }
    return added;
}

// Works row by row, unlike InstallSchemes: a company that has set only some categories receives
// the rest. Accounts it has already chosen stay as they are, even where they differ from the
// standard ones.
int TKrHrSchemes::InstallCategoryAccounts(TKrSchemeRepository* ASchemes, qint32 ACompanyId, const QString& AUser)
{
    if (!ASchemes)
        throw EArgumentNilException(QString::fromUtf8("Kopiowanie kont kategorii wymaga repozytorium schematów."));
    TKrCategoryAccounts existing = ASchemes->GetCategoryAccounts(ACompanyId);
    int added = 0;
    for (TKrCategoryAccount a : CategoryAccounts(ASchemes->CompanyUnitType(ACompanyId))) {
        const QString code = a.Code.trimmed();
        // Kind and code together identify a row. Spaces around the code and its case do not count,
        // so an existing " rw " of the stock kind keeps the standard RW from being added.
        const bool present = std::any_of(existing.begin(), existing.end(), [&](const TKrCategoryAccount& AHave) {
            return AHave.Kind == a.Kind && AHave.Code.trimmed().compare(code, Qt::CaseInsensitive) == 0;
        });
        if (present)
            continue;
        a.Id = 0;
        a.CompanyId = ACompanyId;
        a.Version = 0;
        ASchemes->SaveCategoryAccount(a, AUser);
        // Keeps the list in step with what was saved, so a code repeated among the standard rows
        // would be added once.
        existing.append(a);
        ++added;
    }
    return added;
}

// Hands over three callbacks: templates and accounts by unit type, and a sample for a given
// scheme. The lists are built when the callbacks run, not at registration.
void TKrHrSchemes::RegisterTemplates()
{
    TKrStandardSchemes::RegisterProvider(QString::fromLatin1(ProviderName), &TKrHrSchemes::Templates, &TKrHrSchemes::CategoryAccounts,
                                         [](const TKrScheme& AScheme, TDateTime ADate, TKrSourceDocument& ASample) {
                                             // Cleared before the kind is checked, so a caller
                                             // that gets false is not left with the sample of an
                                             // earlier scheme.
                                             ASample = TKrSourceDocument();
                                             if (!SampleKinds().contains(AScheme.Source))
                                                 return false;
                                             ASample = SchemeSample(AScheme, ADate);
                                             return true;
                                         });
}

void TKrHrSchemes::UnregisterTemplates()
{
    TKrStandardSchemes::UnregisterProvider(QString::fromLatin1(ProviderName));
}

// Fills one person's amounts and works out the net. The trip refund, the PPK refund and FEP are
// not parameters; a caller who sets a refund afterwards has to correct Net as well, as the payroll
// sample does.
TKrHrPersonAmounts TKrHrPersonAmounts::Make(qint32 APersonId, const QString& APersonName, Currency AWages, Currency ABenefits,
                                            Currency AInsuredZus, Currency AHealth, Currency ATax, Currency APpkEmployee,
                                            Currency APpkEmployer, Currency ADeductionsEmployer, Currency ADeductionsOther,
                                            Currency APayerZus, Currency ALaborFund, Currency AFgsp)
{
    TKrHrPersonAmounts a;
    a.PersonId = APersonId;
    a.PersonName = APersonName;
    a.Wages = AWages;
    a.Benefits = ABenefits;
    a.InsuredZus = AInsuredZus;
    a.Health = AHealth;
    a.Tax = ATax;
    a.PpkEmployee = APpkEmployee;
    a.PpkEmployer = APpkEmployer;
    a.DeductionsEmployer = ADeductionsEmployer;
    a.DeductionsOther = ADeductionsOther;
    a.PayerZus = APayerZus;
    a.LaborFund = ALaborFund;
    a.Fgsp = AFgsp;
    // Must follow the assignments above, because Gross() and Deductions() read the fields. The
    // employer's PPK, the payer's ZUS and the funds are costs of the payer and do not lower the
    // net. For the sample contractor 3000.00 - 411.30 - 232.98 - 214.00 - 60.00 - 100.00 gives
    // 1981.72.
    a.Net = a.Gross() - a.InsuredZus - a.Health - a.Tax - a.PpkEmployee - a.Deductions();
    return a;
}

// Writes only the sides that are not zero, so a receipt line has no ROZCHOD value and an issue
// line no PRZYCHOD.
TKrSourceLine StockSampleLine(const QString& ACategory, const QString& ADescription, Currency AIn, Currency AOut)
{
    TKrSourceLine line;
    line.Category = ACategory;
    line.Description = ADescription;
    if (AIn != Currency())
        TKrNamedValueArrayHelper::SetValue(line.Values, QStringLiteral("PRZYCHOD"), AIn);
    if (AOut != Currency())
        TKrNamedValueArrayHelper::SetValue(line.Values, QStringLiteral("ROZCHOD"), AOut);
    return line;
}

namespace {

// Amounts are given as text, so the grosze never pass through a floating-point literal.
Currency HrSampleMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

void HrSampleText(TKrSourceDocument& ADoc, const char* AName, const QString& AText)
{
    TKrNamedTextArrayHelper::SetText(ADoc.Attributes, QString::fromLatin1(AName), AText);
}

void HrSampleValue(TKrSourceDocument& ADoc, const char* AName, const char* AAmount)
{
    TKrNamedValueArrayHelper::SetValue(ADoc.Values, QString::fromLatin1(AName), HrSampleMoney(AAmount));
}

} // namespace

// The registered callback declines every kind that is not listed here. A template for a new kind
// needs an entry here and its own case in SampleDocument, or its sample will be the bare default
// document.
QList<TKrSourceKind> TKrHrSchemes::SampleKinds() { return {kskPayroll, kskContractBill, kskZus, kskPit4, kskStock, kskBusinessTrip}; }

// Picks a sample that meets the scheme's own condition: MM for the transfer template and an
// owner's trip for the owner's template. The choice goes by the scheme's name, so these texts must
// equal the names in Templates; a renamed scheme gets the general sample of its kind.
TKrSourceDocument TKrHrSchemes::SchemeSample(const TKrScheme& AScheme, TDateTime ADate)
{
    if (AScheme.Source == kskStock && AScheme.Name == QString::fromUtf8("Przesunięcie i kompletacja"))
        return SampleDocument(kskStock, ADate, QStringLiteral("MM"));
    if (AScheme.Source == kskBusinessTrip && AScheme.Name == QString::fromUtf8("Delegacja właściciela / wspólnika"))
        return TripSample(ADate, true);
    // The stock kind is read for stock documents only; for other sources "WZ" has no effect.
    return SampleDocument(AScheme.Source, ADate, QStringLiteral("WZ"));
}

// Builds the same trip for an employee or for an owner. OSOBA decides which of the two trip
// templates the document fits.
TKrSourceDocument TKrHrSchemes::TripSample(TDateTime ADate, bool AOwner)
{
    TKrSourceDocument d;
    d.Kind = kskBusinessTrip;
    d.Id = 1;
    d.DocumentKind = QStringLiteral("DS");
    d.Number = QString::fromUtf8("DS/1/PRZYKŁAD");
    d.IssueDate = d.OperationDate = d.PostingDate = DateOf(ADate);
    HrSampleText(d, "RODZAJ", QStringLiteral("DELEGACJA"));
    HrSampleText(d, "ZAGRANICZNA", QStringLiteral("NIE"));
    HrSampleText(d, "OSOBA", AOwner ? QStringLiteral("WLASCICIEL") : QStringLiteral("PRACOWNIK"));
    d.Description = QString::fromUtf8(AOwner ? "Delegacja DS/1/PRZYKŁAD - właściciel przykładowy, Warszawa"
                                             : "Delegacja DS/1/PRZYKŁAD - Pracownik przykładowy 1, Warszawa");
    // The employee template credits 234-{PRACOWNIK} and needs this reference; the owner's template
    // posts to a fixed account and does without it.
    if (!AOwner)
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("PRACOWNIK"), 1);
    // The columns agree within themselves. For the employee 300.00 exempt and 30.00 of excess make
    // 330.00, and 300.00 less the advance of 100.00 leaves 200.00 to pay. For the owner 200.00 and
    // 50.00 outside tax costs make 250.00, which less 100.00 leaves 150.00.
    const struct {
        const char *Name, *Employee, *Owner;
    } values[] = {{"RAZEM", "330.00", "250.00"},     {"ZWOLNIONE", "300.00", "0"}, {"NADWYZKA", "30.00", "0"},
                  {"KOSZT_PODATKOWY", "0", "200.00"}, {"KOSZT", "300.00", "200.00"}, {"KOSZT_NKUP", "0", "50.00"},
                  {"ZALICZKI", "100.00", "100.00"},   {"DO_WYPLATY", "200.00", "150.00"}};
    for (const auto& v : values)
        HrSampleValue(d, v.Name, AOwner ? v.Owner : v.Employee);
    // The lines read their amounts back from the document values, so the debits by line and the
    // credit of KOSZT + KOSZT_NKUP stay equal when the table above is changed.
    AddHrAmountLine(d, QStringLiteral("PODROZE"), QString::fromUtf8("Podróż służbowa"),
                    TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("KOSZT")), AOwner ? 0 : 1);
    // For the employee this amount is 0 and no line appears, so the person id of 0 only ever
    // reaches the owner's sample.
    AddHrAmountLine(d, QStringLiteral("PODROZE_NKUP"), QString::fromUtf8("Podróż służbowa - poza kosztami podatkowymi"),
                    TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("KOSZT_NKUP")), 0);
    return d;
}

// Builds a made-up document of the given kind around the date. Trips leave at once through
// TripSample, and the remaining kinds start from the shared fields below and complete them in the
// switch.
TKrSourceDocument TKrHrSchemes::SampleDocument(TKrSourceKind AKind, TDateTime ADate, const QString& AStockKind)
{
    if (AKind == kskBusinessTrip)
        return TripSample(ADate, false);
    const TDateTime day = DateOf(ADate);
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    const TDateTime monthEnd = TKrSourceTools::MonthEnd(year, month);
    const QString monthKey = HrMonthKey(year, month);
    TKrSourceDocument d;
    d.Kind = AKind;
    d.Id = 1;
    d.IssueDate = d.OperationDate = d.PostingDate = day;
    const TKrHrPersonAmounts contractor =
        TKrHrPersonAmounts::Make(1, QString::fromUtf8("Wykonawca przykładowy"), HrSampleMoney("3000.00"), Currency(), HrSampleMoney("411.30"),
                                 HrSampleMoney("232.98"), HrSampleMoney("214.00"), HrSampleMoney("60.00"), HrSampleMoney("45.00"), Currency(),
                                 HrSampleMoney("100.00"), HrSampleMoney("537.90"), HrSampleMoney("73.50"), HrSampleMoney("3.00"));
    // A monthly declaration: numbered by its month, posted on the month's last day.
    auto declaration = [&](const QString& AKindCode, const QString& ANumber, const QString& ADescription, const QString& AType) {
        // Year and month make an id that is unique per month, for example 202405 for May 2024. The
        // issue and operation dates stay on the given day; only the posting date moves to the
        // month's end.
        d.Id = year * 100 + month;
        d.DocumentKind = AKindCode;
        d.Number = ANumber;
        d.Description = ADescription + monthKey;
        d.PostingDate = monthEnd;
        HrSampleText(d, "RODZAJ", AType);
        HrSampleText(d, "MIESIAC", monthKey);
    };
    switch (AKind) {
    case kskPayroll: {
        d.DocumentKind = QStringLiteral("LP");
        d.Number = QString::fromUtf8("LP/1/PRZYKŁAD");
        d.Description = QString::fromUtf8("Lista płac za ") + monthKey;
        d.PostingDate = monthEnd;
        HrSampleText(d, "RODZAJ", QStringLiteral("LISTA_PLAC"));
        HrSampleText(d, "MIESIAC", monthKey);
        // Ten days past the month's end is the 10th of the next month, so the pay date falls in a
        // later month than the wages it pays.
        HrSampleText(d, "DATA_WYPLATY", HrDateText(monthEnd + 10));
        HrSampleText(d, "TERMIN", HrDateText(monthEnd + 10));
        TKrHrPersonAmounts first = TKrHrPersonAmounts::Make(
            1, QString::fromUtf8("Pracownik przykładowy 1"), HrSampleMoney("6000.00"), Currency(), HrSampleMoney("822.60"),
            HrSampleMoney("465.97"), HrSampleMoney("437.00"), HrSampleMoney("120.00"), HrSampleMoney("90.00"), Currency(), Currency(),
            HrSampleMoney("1075.80"), HrSampleMoney("147.00"), HrSampleMoney("6.00"));
        // Make knows nothing of the refund, so it is added to the net by hand: 4154.43 + 150.00 =
        // 4304.43. Without this the net would not match the balance left on account 230.
        first.TripRefund = HrSampleMoney("150.00");
        first.Net += first.TripRefund;
        // This person covers what the first lacks: benefits and both kinds of deduction. The net
        // is 3000.00 + 500.00 - 411.30 - 277.98 - 150.00 - 500.00 = 2160.72.
        const TKrHrPersonAmounts second = TKrHrPersonAmounts::Make(
            2, QString::fromUtf8("Pracownik przykładowy 2"), HrSampleMoney("3000.00"), HrSampleMoney("500.00"), HrSampleMoney("411.30"),
            HrSampleMoney("277.98"), HrSampleMoney("150.00"), Currency(), Currency(), HrSampleMoney("200.00"), HrSampleMoney("300.00"),
            HrSampleMoney("537.90"), HrSampleMoney("73.50"), HrSampleMoney("3.00"));
        AddHrPersonLines(d, {first, second}, QStringLiteral("WYNAGRODZENIE"));
        break;
    }
    // Unlike the payroll, a bill keeps the given day as its posting date and is paid on that day.
    case kskContractBill:
        d.DocumentKind = QStringLiteral("RU");
        d.Number = QString::fromUtf8("R/1/PRZYKŁAD");
        d.Description = QString::fromUtf8("Rachunek do umowy zlecenia UZ/1/PRZYKŁAD");
        HrSampleText(d, "RODZAJ", QStringLiteral("RACHUNEK"));
        HrSampleText(d, "UMOWA", QString::fromUtf8("UZ/1/PRZYKŁAD"));
        HrSampleText(d, "RODZAJ_UMOWY", QStringLiteral("ZLECENIE"));
        HrSampleText(d, "OPODATKOWANIE", QStringLiteral("ZALICZKA"));
        HrSampleText(d, "MIESIAC", monthKey);
        HrSampleText(d, "DATA_WYPLATY", HrDateText(day));
        HrSampleText(d, "TERMIN", HrDateText(day));
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("PRACOWNIK"), 1);
        AddHrPersonLines(d, {contractor}, QStringLiteral("UMOWY"));
        break;
    case kskZus:
        declaration(QStringLiteral("DRA"), Format(QStringLiteral("DRA %.2d/%d"), month, year),
                    QStringLiteral("Deklaracja rozliczeniowa ZUS za "), QStringLiteral("DRA"));
        // The figures are the sums of the two payroll people, for example 1075.80 + 537.90 =
        // 1613.70. The amount due is 1613.70 + 220.50 + 9.00 + 1233.90 + 743.95 less the 500.00 of
        // benefits already paid out, which gives 3321.05. The first entry has to spell out
        // std::pair, since it alone fixes the type of the list.
        for (const auto& [name, amount] : {std::pair{"ZUS_PLATNIK", "1613.70"}, {"FP", "220.50"}, {"FGSP", "9.00"}, {"FEP", "0"},
                                           {"ZUS_UBEZPIECZONY", "1233.90"}, {"ZDROWOTNA", "743.95"}, {"ZASILKI", "500.00"},
                                           {"DO_ZAPLATY", "3321.05"}})
            HrSampleValue(d, name, amount);
        // The two lines have to equal the credit of the template: 1613.70 + 229.50 = 1843.20,
        // where 229.50 is FP 220.50 plus FGSP 9.00. A change in the table above must be repeated
        // here.
        AddHrAmountLine(d, QStringLiteral("ZUS_PRACODAWCA"), QString::fromUtf8("Ubezpieczenia społeczne płatnika"), HrSampleMoney("1613.70"), 0);
        AddHrAmountLine(d, QStringLiteral("FUNDUSZE"), QString::fromUtf8("FP, FS, FGŚP i FEP"), HrSampleMoney("229.50"), 0);
        break;
    case kskPit4:
        declaration(QStringLiteral("PIT"), Format(QStringLiteral("PIT-4R %.2d/%d"), month, year),
                    QStringLiteral("Zaliczki PIT płatnika za "), QStringLiteral("PIT4R"));
        // The 587.00 is the tax of both payroll people, 437.00 + 150.00, and 214.00 that of the
        // sample contractor. PIT must be the sum of the other three, 825.00, or the entry will not
        // balance. There are no lines, as the template posts from document values alone.
        for (const auto& [name, amount] :
             {std::pair{"ZALICZKI_PRACA", "587.00"}, {"ZALICZKI_UMOWY", "214.00"}, {"RYCZALT", "24.00"}, {"PIT", "825.00"}})
            HrSampleValue(d, name, amount);
        break;
    case kskStock: {
        // Brought to the spelling of the category codes, because the kind also becomes the
        // category of each line and the RODZAJ attribute that the transfer template tests.
        const QString kind = AStockKind.trimmed().toUpper();
        d.DocumentKind = kind;
        d.Number = kind + QString::fromUtf8(" 1/PRZYKŁAD");
        d.Description = QStringLiteral("Dokument magazynowy ") + kind;
        HrSampleText(d, "RODZAJ", kind);
        d.ContractorId = 1;
        d.ContractorName = QStringLiteral("Kontrahent przykładowy");
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KONTRAHENT"), 1);
        // Goods move within the company, so there is one line in and one line out at the same
        // 250.00, and the valuation difference comes to zero.
        if (kind == QStringLiteral("MM") || kind == QStringLiteral("KPL") || kind == QStringLiteral("DKP")) {
            d.Lines << StockSampleLine(kind, QStringLiteral("Towar A (magazyn docelowy)"), HrSampleMoney("250.00"), Currency());
            d.Lines << StockSampleLine(kind, QString::fromUtf8("Towar A (magazyn źródłowy)"), Currency(), HrSampleMoney("250.00"));
        } else if (kind == QStringLiteral("PZ") || kind == QStringLiteral("PW") || kind == QStringLiteral("INW_NADWYZKA")) {
            // Kinds that only bring goods in; the document's PRZYCHOD comes to 550.55.
            d.Lines << StockSampleLine(kind, QStringLiteral("Towar A"), HrSampleMoney("400.00"), Currency());
            d.Lines << StockSampleLine(kind, QStringLiteral("Towar B"), HrSampleMoney("150.55"), Currency());
        } else {
            // Every other code is treated as an issue, including one that is not known here;
            // ROZCHOD comes to 419.99.
            d.Lines << StockSampleLine(kind, QStringLiteral("Towar A"), Currency(), HrSampleMoney("320.00"));
            d.Lines << StockSampleLine(kind, QStringLiteral("Towar B"), Currency(), HrSampleMoney("99.99"));
        }
        // Adds up the lines just made, so the totals follow any change to the sample amounts. Both
        // are set for each stock kind, also when one side is zero.
        Currency in, out;
        for (const TKrSourceLine& line : d.Lines) {
            in += TKrNamedValueArrayHelper::ValueOf(line.Values, QStringLiteral("PRZYCHOD"));
            out += TKrNamedValueArrayHelper::ValueOf(line.Values, QStringLiteral("ROZCHOD"));
        }
        TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("PRZYCHOD"), in);
        TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("ROZCHOD"), out);
        break;
    }
    // Kinds without a sample of their own get a header with no lines and no amounts.
    default:
        d.DocumentKind = QStringLiteral("PK");
        d.Number = QString::fromUtf8("DOK/1/PRZYKŁAD");
        d.Description = KrSourceKindCaption(AKind);
        break;
    }
    return d;
}
