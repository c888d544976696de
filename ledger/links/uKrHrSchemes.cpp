#include "ledger/links/uKrHrSchemes.h"

#include "ledger/posting/uKrTemplateScheme.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

const char* const TKrHrSchemes::ProviderName = "VerbilZrodlaPelvan";

namespace {

void HrValue(TKrNamedValues& AValues, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(AValues, {QString::fromLatin1(AName), AValue});
}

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

bool HrSmallUnit(TKrUnitType AUnitType)
{
    return AUnitType == kutMicro || AUnitType == kutNonProfit;
}

} // namespace

QString HrDateText(TDateTime ADate)
{
    if (ADate == 0)
        return QString();
    return ToQDate(DateOf(ADate)).toString(QStringLiteral("yyyy-MM-dd"));
}

QString HrMonthKey(int AYear, int AMonth)
{
    return Format(QStringLiteral("%.4d-%.2d"), AYear, AMonth);
}

void AddHrAmountLine(TKrSourceDocument& ADocument, const QString& ACategory, const QString& ADescription, Currency AAmount, qint32 APersonId)
{
    if (AAmount.IsZero())
        return;
    TKrSourceLine line;
    line.Category = ACategory;
    line.Description = ADescription;
    HrValue(line.Values, "KWOTA", AAmount);
    if (APersonId != 0)
        TKrNamedIdArrayHelper::Add(line.Refs, {QStringLiteral("PRACOWNIK"), APersonId});
    ADocument.Lines.append(line);
}

void AddHrPersonLines(TKrSourceDocument& ADocument, const TKrHrPersonAmountsList& AAmounts, const QString& ACategory)
{
    TKrHrPersonAmounts t;
    for (const TKrHrPersonAmounts& p : AAmounts) {
        TKrSourceLine line;
        line.Category = ACategory;
        line.Description = p.PersonName;
        if (p.PersonId != 0)
            TKrNamedIdArrayHelper::Add(line.Refs, {QStringLiteral("PRACOWNIK"), p.PersonId});
        HrValue(line.Values, "KWOTA", p.Wages);
        HrValue(line.Values, "BRUTTO", p.Gross());
        HrValue(line.Values, "WYNAGRODZENIA", p.Wages);
        HrValue(line.Values, "ZASILKI", p.Benefits);
        HrValue(line.Values, "ZUS_UBEZPIECZONY", p.InsuredZus);
        HrValue(line.Values, "ZDROWOTNA", p.Health);
        HrValue(line.Values, "PIT", p.Tax);
        HrValue(line.Values, "PPK_PRACOWNIK", p.PpkEmployee);
        HrValue(line.Values, "PPK_PRACODAWCA", p.PpkEmployer);
        HrValue(line.Values, "POTRACENIA", p.Deductions());
        HrValue(line.Values, "DO_WYPLATY", p.Net);
        HrValue(line.Values, "ZWROT_PODROZY", p.TripRefund);
        HrValue(line.Values, "ZWROT_PPK", p.PpkRefund);
        HrValue(line.Values, "ZUS_PLATNIK", p.PayerZus);
        HrValue(line.Values, "FP", p.LaborFund);
        HrValue(line.Values, "FGSP", p.Fgsp);
        HrValue(line.Values, "FEP", p.Fep);
        ADocument.Lines.append(line);
        AddHrAmountLine(ADocument, QStringLiteral("ZASILKI"), p.PersonName, p.Benefits, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("PPK_PRACODAWCA"), p.PersonName, p.PpkEmployer, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("POTRACENIA_PRACODAWCA"), p.PersonName, p.DeductionsEmployer, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("POTRACENIA_INNE"), p.PersonName, p.DeductionsOther, p.PersonId);
        AddHrAmountLine(ADocument, QStringLiteral("ZWROT_PODROZY"), p.PersonName, p.TripRefund, p.PersonId);
        HrAdd(t, p);
    }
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

QString TKrHrSchemes::PpkAccount(TKrUnitType AUnitType)
{
    return HrSmallUnit(AUnitType) ? QStringLiteral("240") : QStringLiteral("226");
}

QString TKrHrSchemes::OwnerTripAccount(TKrUnitType AUnitType)
{
    return HrSmallUnit(AUnitType) ? QStringLiteral("240") : QStringLiteral("249");
}

TKrSchemes TKrHrSchemes::Templates(TKrUnitType AUnitType)
{
    const QByteArray ppkText = PpkAccount(AUnitType).toLatin1();
    const QByteArray ownText = OwnerTripAccount(AUnitType).toLatin1();
    const char* const ppk = ppkText.constData();
    const char* const own = ownText.constData();
    const char* const k = "{KONTO_KATEGORII}";
    const char* const g = "{KONTO_POZYCJI}|330";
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

TKrCategoryAccounts TKrHrSchemes::CategoryAccounts(TKrUnitType AUnitType)
{
    const bool nonProfit = AUnitType == kutNonProfit;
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
        InitKrCategoryAccount(a, 0, row.Kind);
        a.Code = QString::fromLatin1(row.Code);
        a.AccountNumber = QString::fromLatin1(row.Account);
        a.Description = QString::fromUtf8(row.Description);
        list.append(a);
    }
    return list;
}

int TKrHrSchemes::InstallSchemes(TKrSchemeRepository* ASchemes, qint32 ACompanyId, const QString& AUser)
{
    if (!ASchemes)
        throw EArgumentNilException(QString::fromUtf8("Kopiowanie schematów wymaga repozytorium schematów."));
    // Read once: both stock or both trip templates go to a company that had none of that kind.
    const TKrSchemes existing = ASchemes->GetSchemes(ACompanyId);
    int added = 0;
    for (TKrScheme t : Templates(ASchemes->CompanyUnitType(ACompanyId))) {
        if (!TKrSchemeArrayHelper::OfSource(existing, t.Source, false).isEmpty())
            continue;
        t.Id = 0;
        t.CompanyId = ACompanyId;
        t.Version = 0;
        ASchemes->SaveScheme(t, AUser);
        ++added;
    }
    return added;
}

int TKrHrSchemes::InstallCategoryAccounts(TKrSchemeRepository* ASchemes, qint32 ACompanyId, const QString& AUser)
{
    if (!ASchemes)
        throw EArgumentNilException(QString::fromUtf8("Kopiowanie kont kategorii wymaga repozytorium schematów."));
    TKrCategoryAccounts existing = ASchemes->GetCategoryAccounts(ACompanyId);
    int added = 0;
    for (TKrCategoryAccount a : CategoryAccounts(ASchemes->CompanyUnitType(ACompanyId))) {
        const QString code = a.Code.trimmed();
        const bool present = std::any_of(existing.begin(), existing.end(), [&](const TKrCategoryAccount& AHave) {
            return AHave.Kind == a.Kind && AHave.Code.trimmed().compare(code, Qt::CaseInsensitive) == 0;
        });
        if (present)
            continue;
        a.Id = 0;
        a.CompanyId = ACompanyId;
        a.Version = 0;
        ASchemes->SaveCategoryAccount(a, AUser);
        existing.append(a);
        ++added;
    }
    return added;
}

void TKrHrSchemes::RegisterTemplates()
{
    // The sample documents of the scheme windows' preview come with the stock and trip sources.
    TKrStandardSchemes::RegisterProvider(QString::fromLatin1(ProviderName), &TKrHrSchemes::Templates, &TKrHrSchemes::CategoryAccounts, {});
}

void TKrHrSchemes::UnregisterTemplates()
{
    TKrStandardSchemes::UnregisterProvider(QString::fromLatin1(ProviderName));
}
