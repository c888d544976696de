/*
 * Supplies ready-made posting schemes, category accounts and preview documents for each kind of
 * accounting unit, and lets modules add their own through a mutex-guarded list of named providers.
 * Schemes and CategoryAccounts start from the built-in set and merge in what the providers return:
 * a provider's scheme may replace a built-in one, whereas a category account is added where its
 * kind and code are still free. SampleDocument asks the providers first, then varies the built-in
 * sample until the scheme's condition holds. TKrSampleDictionary makes up dictionary entries for
 * the object ids those samples refer to. Provider callbacks run on a copy of the list, outside the
 * lock.
 */
#include "ledger/posting/uKrSchemeTemplates.h"

#include "ledger/posting/uKrTemplateScheme.h"

#include "ledger/posting/uKrSchemeEngine.h"
#include "platform/rtl/Format.h"

#include <mutex>

namespace {

// Modules register at start-up on the main thread, but a posting run on a worker thread may read the
// list while a module unloads: the list is guarded and read as a copy.
std::mutex& TplProvidersMutex()
{
    // Being local to the function, the mutex is constructed on first use, so a registration made
    // while other static objects are still being initialised finds it ready.
    static std::mutex m;
    return m;
}

// Hands out the shared list itself, so the caller must hold TplProvidersMutex for as long as it
// uses the reference.
TKrTemplateProviders& TplProviders()
{
    static TKrTemplateProviders providers;
    return providers;
}

// Returns -1 when no provider has the name. The caller holds the lock and passes a trimmed name,
// as the stored names were trimmed on registration.
int TplIndexOfProvider(const TKrTemplateProviders& AProviders, const QString& AName)
{
    for (int i = 0; i < AProviders.size(); ++i)
        if (KrSameAsciiText(AProviders.at(i).Name, AName))
            return i;
    return -1;
}

// Trims the entries of the list but not AName, which comes from a registered provider and is
// therefore trimmed already.
bool TplNamedIn(const QStringList& ANames, const QString& AName)
{
    for (const QString& n : ANames)
        if (KrSameAsciiText(n.trimmed(), AName))
            return true;
    return false;
}

// The literals hold Polish letters in UTF-8; reading them as Latin-1 would garble them.
QString TplText(const char* AText) { return QString::fromUtf8(AText); }

// PL is left out on purpose, because a domestic sale is neither a Union sale nor an export. Greece
// appears under both EL and GR, and XI stands for Northern Ireland. The Union scheme requires a
// code from this list and the export scheme excludes the same list, so one edit here moves a
// country from one scheme to the other.
const char* const TplEuCountries = "AT,BE,BG,CY,CZ,DE,DK,EE,EL,ES,FI,FR,GR,HR,HU,IE,IT,LT,LU,LV,MT,NL,PT,RO,SE,SI,SK,XI";
// Names exactly the categories that have lines of their own in the bank statement scheme. The two
// catch-all lines there use it, so a category given its own line must be added here too, or its
// operations would be posted twice.
const char* const TplBankOther = "KATEGORIA<>NALEZNOSC,ZOBOWIAZANIE,PROWIZJA,PROWIZJA_FINANSOWA,ODSETKI";
const char* const TplCorrectionDescription =
    "Korekta - kwoty z dokumentu ze znakiem (zmniejszenie - kwoty ujemne, storno czerwone).";

} // namespace

// Registering a name again replaces the earlier entry in place instead of adding a second one. The
// position matters, because Schemes merges providers in list order and a later one can replace the
// schemes of an earlier one.
void TKrStandardSchemes::RegisterProvider(const QString& AName, TKrTemplateSchemes ASchemes,
                                          TKrTemplateCategories ACategories, TKrTemplateSample ASample)
{
    const QString name = AName.trimmed();
    // Checked before the lock is taken: without a name the provider could be neither excluded
    // through AExcept nor unregistered.
    if (name.isEmpty())
        throw EArgumentException(QStringLiteral("Rejestracja wzorców schematów wymaga nazwy modułu."));
    TKrTemplateProvider provider{name, std::move(ASchemes), std::move(ACategories), std::move(ASample)};
    // The search and the change sit under one lock; otherwise two threads registering the same
    // name could both miss it and append it twice.
    const std::lock_guard lock(TplProvidersMutex());
    TKrTemplateProviders& providers = TplProviders();
    const int i = TplIndexOfProvider(providers, name);
    if (i >= 0)
        providers[i] = std::move(provider);
    else
        providers.append(std::move(provider));
}

// An unknown name is ignored, so unregistering twice does no harm. A copy taken earlier through
// Providers still contains the removed entry.
void TKrStandardSchemes::UnregisterProvider(const QString& AName)
{
    const std::lock_guard lock(TplProvidersMutex());
    TKrTemplateProviders& providers = TplProviders();
    const int i = TplIndexOfProvider(providers, AName.trimmed());
    if (i >= 0)
        providers.removeAt(i);
}

TKrTemplateProviders TKrStandardSchemes::Providers()
{
    // The returned copy is made before the lock is released. Callers then invoke the callbacks
    // unlocked, so a callback may itself register or unregister a provider without deadlocking on
    // this non-recursive mutex.
    const std::lock_guard lock(TplProvidersMutex());
    return TplProviders();
}

// Builds the receivable, revenue and VAT lines shared by the Union and export schemes. The two
// NETTO lines carry opposite conditions on the same three categories, so a category falls under
// one of them: USLUGI goes to the item's account or ARevenueAccount, TOWARY to the item's account
// or the category account. Changing one list without the other would post revenue twice or drop
// it.
TKrScheme TKrStandardSchemes::ForeignSalesScheme(const QString& AName, const QString& ACondition,
                                                 const QString& ARevenueAccount, const QString& ALabel, int AOrder,
                                                 const QString& ADescription)
{
    // Both byte arrays are named locals because the line templates take bare pointers into them;
    // the buffers have to live until KrTemplateScheme returns.
    const QByteArray revenuePattern = (QStringLiteral("{KONTO_POZYCJI}|") + ARevenueAccount).toUtf8();
    const QByteArray text = (TplText("Sprzedaż ") + ALabel + QStringLiteral(" {KATEGORIA}")).toUtf8();
    return KrTemplateScheme(kskSalesInvoice, AName, ACondition, "SPR", false, AOrder, ADescription,
                     {{ksDebit, "201-{KONTRAHENT}", "BRUTTO", "Należność {NUMER}"},
                      {ksCredit, revenuePattern.constData(), "NETTO", text.constData(), ksrCategory,
                       "KATEGORIA=PRODUKTY,USLUGI,INNE"},
                      {ksCredit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "NETTO", text.constData(), ksrCategory,
                       "KATEGORIA<>PRODUKTY,USLUGI,INNE"},
                      {ksCredit, "222", "VAT", "VAT należny {NUMER}"}});
}

// The schemes with a condition carry lower order numbers (3, 4 and 5) than the unconditional ones
// at 10. Account patterns separated by a bar are alternatives, the later one serving when the
// earlier gives no account.
TKrSchemes TKrStandardSchemes::BuiltInSchemes(TKrUnitType AUnitType)
{
    TKrSchemes r;
    // Both foreign schemes are tied to accounts 701 and 702, while the category accounts of a
    // non-profit unit put its sales on 720, so such a unit gets neither.
    if (AUnitType != kutNonProfit) {
        r << ForeignSalesScheme(
            TplText("Faktura sprzedaży - UE"), QStringLiteral("KRAJ=") + QLatin1String(TplEuCountries), QStringLiteral("701"),
            QStringLiteral("UE"), 3,
            TplText("Sprzedaż do Unii Europejskiej (cecha KRAJ - kraj Unii): faktury i korekty (kwoty ze znakiem), produkty i "
              "usługi na 701, pozostałe rodzaje przychodu na konto kategorii."));
        // PL is put in front of the Union codes because that list lacks it; without it a domestic
        // sale would pass as an export. KRAJ=US gets past this list, KRAJ=DE and KRAJ=PL do not.
        r << ForeignSalesScheme(
            TplText("Faktura sprzedaży - eksport"),
            QStringLiteral("KRAJ<>PL,") + QLatin1String(TplEuCountries) + QStringLiteral("; KRAJ<>"),
            QStringLiteral("702"), QStringLiteral("eksport"), 4,
            TplText("Eksport (cecha KRAJ - kraj spoza Polski i Unii Europejskiej): faktury i korekty (kwoty ze znakiem), "
              "produkty i usługi na 702, pozostałe rodzaje przychodu na konto kategorii."));
    }
    r << KrTemplateScheme(kskSalesInvoice, TplText("Faktura sprzedaży"), {}, "SPR", true, 10,
                   TplText("Należność od odbiorcy, przychód według rodzaju przychodu pozycji, VAT należny."),
                   {{ksDebit, "201-{KONTRAHENT}", "BRUTTO", "Należność {NUMER}"},
                    {ksCredit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "NETTO", "Sprzedaż {KATEGORIA}", ksrCategory},
                    {ksCredit, "222", "VAT", "VAT należny {NUMER}"}});
    // Keeps the sides and accounts of the ordinary sales scheme, because the amounts arrive
    // signed: a reduction of 100.00 net and 23.00 VAT gives -123.00 on the debit side and -100.00
    // and -23.00 on the credit side.
    r << KrTemplateScheme(kskSalesInvoice, TplText("Korekta faktury sprzedaży"), QStringLiteral("RODZAJ=KOR"), "SPR", false, 5,
                   TplText(TplCorrectionDescription),
                   {{ksDebit, "201-{KONTRAHENT}", "BRUTTO", "Korekta należności {NUMER}"},
                    {ksCredit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "NETTO", "Korekta sprzedaży {KATEGORIA}", ksrCategory},
                    {ksCredit, "222", "VAT", "Korekta VAT należnego {NUMER}"}});
    // Non-deductible VAT is moved from account 221 into the cost, and the two formulas together
    // still give NETTO + VAT, which equals BRUTTO. For fuel at 200.00 net with 46.00 VAT, half of
    // it non-deductible, the cost is 223.00 and the input VAT 23.00, against a liability of
    // 246.00.
    r << KrTemplateScheme(kskPurchaseInvoice, TplText("Faktura zakupu"), {}, "ZAK", true, 10,
                   TplText("Koszt według konta pozycji albo kategorii kosztu (z VAT nieodliczonym), VAT naliczony, zobowiązanie."),
                   {{ksDebit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "NETTO + VAT_NIEODLICZONY", "Koszt {KATEGORIA}", ksrCategory},
                    {ksDebit, "221", "VAT - VAT_NIEODLICZONY", "VAT naliczony {NUMER}"},
                    {ksCredit, "202-{KONTRAHENT}", "BRUTTO", "Zobowiązanie {NUMER}"}});
    r << KrTemplateScheme(kskPurchaseInvoice, TplText("Korekta faktury zakupu"), QStringLiteral("RODZAJ=KOR"), "ZAK", false, 5,
                   TplText(TplCorrectionDescription),
                   {{ksDebit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "NETTO + VAT_NIEODLICZONY", "Korekta kosztu {KATEGORIA}",
                     ksrCategory},
                    {ksDebit, "221", "VAT - VAT_NIEODLICZONY", "Korekta VAT naliczonego {NUMER}"},
                    {ksCredit, "202-{KONTRAHENT}", "BRUTTO", "Korekta zobowiązania {NUMER}"}});
    // The first two lines book every operation on the bank account, and the rest supply the other
    // side by category. Each category needs both a WPLYW and a WYDATEK line, since money can flow
    // either way (a payment or its refund); with one of them missing, that direction would leave
    // the entry unbalanced.
    r << KrTemplateScheme(kskBankStatement, TplText("Wyciąg bankowy"), {}, "BANK", true, 10,
                   TplText("Operacje wyciągu: wpływy i wydatki na rachunku wobec rozrachunków z kontrahentami, prowizji, odsetek "
                     "i kont kategorii operacji bankowych (ZUS, podatki, wynagrodzenia, przelewy własne, gotówka, "
                     "pracownicy, wspólnicy)."),
                   {{ksDebit, "130-{RACHUNEK}", "WPLYW", "{POZYCJA}", ksrLine},
                    {ksCredit, "130-{RACHUNEK}", "WYDATEK", "{POZYCJA}", ksrLine},
                    {ksCredit, "201-{KONTRAHENT}", "WPLYW", "Zapłata należności", ksrLine, "KATEGORIA=NALEZNOSC"},
                    {ksDebit, "201-{KONTRAHENT}", "WYDATEK", "Zwrot należności", ksrLine, "KATEGORIA=NALEZNOSC"},
                    {ksDebit, "202-{KONTRAHENT}", "WYDATEK", "Zapłata zobowiązania", ksrLine, "KATEGORIA=ZOBOWIAZANIE"},
                    {ksCredit, "202-{KONTRAHENT}", "WPLYW", "Zwrot od dostawcy", ksrLine, "KATEGORIA=ZOBOWIAZANIE"},
                    {ksDebit, "402", "WYDATEK", "Prowizja bankowa", ksrLine, "KATEGORIA=PROWIZJA"},
                    {ksCredit, "402", "WPLYW", "Zwrot prowizji bankowej", ksrLine, "KATEGORIA=PROWIZJA"},
                    {ksDebit, "751-09", "WYDATEK", "Prowizja finansowa", ksrLine, "KATEGORIA=PROWIZJA_FINANSOWA"},
                    {ksCredit, "751-09", "WPLYW", "Zwrot prowizji finansowej", ksrLine, "KATEGORIA=PROWIZJA_FINANSOWA"},
                    {ksCredit, "750-01", "WPLYW", "Odsetki bankowe", ksrLine, "KATEGORIA=ODSETKI"},
                    {ksDebit, "751-01", "WYDATEK", "Odsetki zapłacone", ksrLine, "KATEGORIA=ODSETKI"},
                    {ksDebit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "WYDATEK", "{POZYCJA}", ksrLine, TplBankOther},
                    {ksCredit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "WPLYW", "{POZYCJA}", ksrLine, TplBankOther}});
    r << KrTemplateScheme(kskFiscalReport, TplText("Raport z kasy fiskalnej"), {}, "SPR", true, 10,
                   TplText("Utarg gotówkowy (kasa gotówkowa przypisana do urządzenia fiskalnego; firma bez kas gotówkowych - "
                     "100), przychód według rodzaju przychodu, VAT należny."),
                   {{ksDebit, "100-{KASA}|100", "BRUTTO", "Utarg {NUMER}"},
                    {ksCredit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "NETTO", "Sprzedaż detaliczna {KATEGORIA}", ksrCategory},
                    {ksCredit, "222", "VAT", "VAT należny {NUMER}"}});
    // The single debit is the sum of the two credits, so the entry balances even if one amount is
    // zero: 2000.00 and 500.00 give 2500.00 on account 400.
    r << KrTemplateScheme(kskDepreciation, TplText("Amortyzacja"), {}, "ST", true, 10,
                   TplText("Odpisy amortyzacyjne (plan podatkowy): środki trwałe - kwota AMORTYZACJA_ST (umorzenie 070), "
                     "wartości niematerialne i prawne - kwota AMORTYZACJA_WNIP (umorzenie 071)."),
                   {{ksDebit, "400", "AMORTYZACJA_ST + AMORTYZACJA_WNIP", "Amortyzacja {NUMER}"},
                    {ksCredit, "070", "AMORTYZACJA_ST", "Umorzenie środków trwałych {NUMER}"},
                    {ksCredit, "071", "AMORTYZACJA_WNIP", "Umorzenie wartości niematerialnych i prawnych {NUMER}"}});
    r << KrTemplateScheme(kskNote, TplText("Nota odsetkowa wystawiona"), {}, "PK", true, 10,
                   TplText("Odsetki naliczone odbiorcy - przychód finansowy (odsetki)."),
                   {{ksDebit, "201-{KONTRAHENT}", "KWOTA", "Nota odsetkowa {NUMER}"},
                    {ksCredit, "750-01", "KWOTA", "Odsetki od należności {NUMER}"}});
    // Mirrors the issued note: the interest is a cost and the contractor is a supplier, so account
    // 202 is credited instead of 201 being debited. It is chosen by RODZAJ=OTRZYMANA, while the
    // issued note has no condition.
    r << KrTemplateScheme(kskNote, TplText("Nota odsetkowa otrzymana"), QStringLiteral("RODZAJ=OTRZYMANA"), "PK", false, 5,
                   TplText("Odsetki naliczone przez dostawcę - koszt finansowy (odsetki)."),
                   {{ksDebit, "751-01", "KWOTA", "Odsetki od zobowiązań {NUMER}"},
                    {ksCredit, "202-{KONTRAHENT}", "KWOTA", "Nota odsetkowa {NUMER}"}});
    r << KrTemplateScheme(kskOtherRevenue, TplText("Pozostały przychód"), {}, "SPR", true, 10,
                   TplText("Pozostałe przychody operacyjne z VAT należnym."),
                   {{ksDebit, "201-{KONTRAHENT}", "BRUTTO", "Należność {NUMER}"},
                    {ksCredit, "760", "NETTO", "Pozostały przychód operacyjny {NUMER}"},
                    {ksCredit, "222", "VAT", "VAT należny {NUMER}"}});
    return r;
}

// Puts a provider's scheme into the list in one of three ways: over a scheme of the same source
// and name, else, if it is a default, over the first default of that source, else at the end. A
// default depreciation scheme with a new name therefore takes the place of the built-in
// "Amortyzacja" instead of standing beside it.
void TKrStandardSchemes::MergeScheme(TKrSchemes& AList, const TKrScheme& AScheme)
{
    TKrScheme copy = AScheme;
    // Identity, company and version are cleared because a template is not a stored record,
    // whatever the provider left in these fields.
    copy.Id = 0;
    copy.CompanyId = 0;
    copy.Version = 0;
    const QString name = copy.Name.trimmed();
    // The name is compared before the default flag, so a provider can replace one particular
    // scheme, such as a correction, without touching the default of that source.
    for (TKrScheme& s : AList)
        if (s.Source == copy.Source && KrSameAsciiText(s.Name.trimmed(), name)) {
            s = copy;
            return;
        }
    if (copy.IsDefault)
        for (TKrScheme& s : AList)
            if (s.Source == copy.Source && s.IsDefault) {
                s = copy;
                return;
            }
    AList.append(copy);
}

TKrSchemes TKrStandardSchemes::Schemes(TKrUnitType AUnitType, const QStringList& AExcept)
{
    // The built-in set comes first and providers follow in registration order, so when two of them
    // supply the same scheme the later one wins. A provider may be registered without a scheme
    // callback, hence the test before the call.
    TKrSchemes list = BuiltInSchemes(AUnitType);
    for (const TKrTemplateProvider& p : Providers())
        if (p.Schemes && !TplNamedIn(AExcept, p.Name))
            for (const TKrScheme& s : p.Schemes(AUnitType))
                MergeScheme(list, s);
    return list;
}

TKrSchemes TKrStandardSchemes::ForSource(TKrSourceKind AKind, TKrUnitType AUnitType)
{
    return TKrSchemeArrayHelper::OfSource(Schemes(AUnitType), AKind, true);
}

// Gives the account for each pair of kind and code. The code alone is not a key: TOWARY means 731
// as a purchase cost and 730 as revenue.
TKrCategoryAccounts TKrStandardSchemes::BuiltInCategoryAccounts(TKrUnitType AUnitType)
{
    // These three accounts depend on the unit type. A micro unit gets 700, 222 and 240, a
    // non-profit unit 720, 222 and no partner account, and the remaining types 700, 224 and 249.
    const char* revenue = AUnitType == kutNonProfit ? "720" : "700";
    const char* vat = AUnitType == kutMicro || AUnitType == kutNonProfit ? "222" : "224";
    const char* partner = AUnitType == kutMicro ? "240" : AUnitType == kutNonProfit ? nullptr : "249";
    struct TRow {
        TKrCategoryKind Kind;
        const char* Code;
        const char* Account;
        const char* Description;
    };
    const TRow rows[] = {
        {kckPurchaseCost, "TOWARY", "731", "Towary handlowe (koszt przy zakupie)"},
        {kckPurchaseCost, "MATERIALY", "401", "Materiały"},
        {kckPurchaseCost, "ENERGIA", "401", "Energia, paliwo, media"},
        {kckPurchaseCost, "USLUGI", "402", "Usługi obce"},
        {kckPurchaseCost, "PODATKI", "403", "Podatki i opłaty"},
        {kckPurchaseCost, "WYNAGRODZENIA", "404", "Wynagrodzenia"},
        {kckPurchaseCost, "UBEZPIECZENIA", "405", "Ubezpieczenia społeczne i inne świadczenia"},
        {kckPurchaseCost, "POZOSTALE", "409", "Pozostałe koszty rodzajowe"},
        {kckPurchaseCost, "FINANSOWE", "751-09", "Koszty finansowe (pozostałe)"},
        {kckPurchaseCost, "POZOSTALE_OPERACYJNE", "761", "Pozostałe koszty operacyjne"},
        {kckRevenue, "PRODUKTY", revenue, "Sprzedaż produktów"},
        {kckRevenue, "USLUGI", revenue, "Sprzedaż usług"},
        {kckRevenue, "INNE", revenue, "Sprzedaż pozostała"},
        {kckRevenue, "TOWARY", "730", "Sprzedaż towarów"},
        {kckRevenue, "POZOSTALE_OPERACYJNE", "760", "Pozostałe przychody operacyjne"},
        {kckRevenue, "FINANSOWE", "750-09", "Przychody finansowe (pozostałe)"},
        {kckPayroll, "WYNAGRODZENIE", "404", "Wynagrodzenie brutto"},
        {kckPayroll, "ZUS_PRACODAWCA", "405", "Składki ZUS pracodawcy"},
        {kckBankOperation, "ZUS", "225", "Składki ZUS"},
        {kckBankOperation, "VAT", vat, "Podatek VAT (zapłata, zwrot)"},
        {kckBankOperation, "PIT", "223", "Podatek dochodowy od osób fizycznych (PIT-4R, PIT-8AR)"},
        {kckBankOperation, "CIT", "220", "Podatek dochodowy od osób prawnych (zaliczki, zapłata, zwrot)"},
        {kckBankOperation, "PODATKI_INNE", "229", "Pozostałe rozrachunki publicznoprawne (np. PFRON, podatki lokalne)"},
        {kckBankOperation, "WYNAGRODZENIA", "230", "Wypłata wynagrodzeń"},
        {kckBankOperation, "UMOWY", "231", "Wypłata z umów cywilnoprawnych"},
        {kckBankOperation, "PRZELEW_WLASNY", "141", "Przelew własny (środki pieniężne w drodze)"},
        {kckBankOperation, "GOTOWKA", "141", "Wpłata i wypłata gotówki (środki pieniężne w drodze do / z kasy)"},
        {kckBankOperation, "PRACOWNIK", "234-{PRACOWNIK}", "Rozrachunki z pracownikiem (zaliczki, zwrot wydatków)"},
        {kckBankOperation, "WSPOLNIK", partner, "Rozrachunki ze wspólnikiem (pożyczki, dywidendy)"},
        {kckBankOperation, "POZOSTALE_KOSZTY", "409", "Wydatek bez faktury - pozostałe koszty rodzajowe"},
        {kckBankOperation, "POZOSTALE_PRZYCHODY", "760", "Wpływ bez faktury (dowód KP) - pozostałe przychody operacyjne"},
    };
    TKrCategoryAccounts r;
    for (const TRow& row : rows) {
        if (!row.Account)
            continue; // a non-profit unit has no partners
        TKrCategoryAccount a;
        InitKrCategoryAccount(a, 0, row.Kind);
        // Codes and account numbers are plain ASCII, so Latin-1 is enough for them; the
        // description has Polish letters and goes through TplText.
        a.Code = QString::fromLatin1(row.Code);
        a.AccountNumber = QString::fromLatin1(row.Account);
        a.Description = TplText(row.Description);
        r.append(a);
    }
    return r;
}

// Unlike MergeScheme, the first entry wins here: a provider can add new codes but cannot redirect
// an existing one, be it built-in or from an earlier provider.
TKrCategoryAccounts TKrStandardSchemes::CategoryAccounts(TKrUnitType AUnitType, const QStringList& AExcept)
{
    TKrCategoryAccounts list = BuiltInCategoryAccounts(AUnitType);
    for (const TKrTemplateProvider& p : Providers()) {
        if (!p.Categories || TplNamedIn(AExcept, p.Name))
            continue;
        // Iterates by value, because the entry is reset and its code normalised before it is
        // appended.
        for (TKrCategoryAccount a : p.Categories(AUnitType)) {
            if (TKrCategoryAccountArrayHelper::Find(list, a.Kind, a.Code) >= 0)
                continue;
            a.Id = 0;
            a.CompanyId = 0;
            a.Version = 0;
            a.Code = KrUpperAscii(a.Code.trimmed());
            list.append(a);
        }
    }
    return list;
}

// ---- Preview samples ----

namespace {

// Amounts in hundredths of a złoty, so that no text is parsed under the user's settings.
Currency SmpAmount(std::int64_t AGrosze) { return Currency::FromRaw(AGrosze * (Currency::Scale / 100)); }

// An amount in hundredths: 60000 stands for 600.00.
struct TSmpValue {
    const char* Name;
    std::int64_t Grosze;
};

void SmpSetValues(TKrNamedValues& AValues, std::initializer_list<TSmpValue> AList)
{
    for (const TSmpValue& v : AList)
        TKrNamedValueArrayHelper::SetValue(AValues, QString::fromLatin1(v.Name), SmpAmount(v.Grosze));
}

// VatRate is text and may be empty, as it is for the bank operations, which carry no VAT rate.
TKrSourceLine SmpLine(const char* ACategory, const char* ARate, const char* ADescription, std::initializer_list<TSmpValue> AValues)
{
    TKrSourceLine l;
    l.Category = QString::fromLatin1(ACategory);
    l.VatRate = QString::fromLatin1(ARate);
    l.Description = QString::fromUtf8(ADescription);
    SmpSetValues(l.Values, AValues);
    return l;
}

void SmpFrame(TKrSourceDocument& ADoc, const char* AKind, const char* ANumber, const QString& ADescription)
{
    ADoc.DocumentKind = QString::fromLatin1(AKind);
    ADoc.Number = QString::fromUtf8(ANumber);
    ADoc.Description = ADescription;
}

// Attribute sets that SampleDocument tries in this order, the first match winning. The sales
// variants with one attribute stand before those with two, so a scheme that asks just for a
// correction is not shown a foreign one. DE serves the Union condition and US the export
// condition.
const char* const SmpConditionVariants[] = {"RODZAJ=KOR", "KRAJ=DE", "KRAJ=US", "RODZAJ=KOR;KRAJ=DE", "RODZAJ=KOR;KRAJ=US",
                                            "RODZAJ=OTRZYMANA"};

} // namespace

// Builds a document whose figures agree with each other, so that the built-in schemes balance on
// it; the document totals must stay equal to the sums of the lines when either is edited. In the
// sales invoice 600.00 and 400.00 net make the 1000.00 of the document.
TKrSourceDocument TKrStandardSchemes::BuiltInSample(TKrSourceKind AKind, TDateTime ADate)
{
    TKrSourceDocument d;
    d.Kind = AKind;
    d.Id = 1;
    // The time of day is dropped and all three dates are set to the same day.
    d.IssueDate = DateOf(ADate);
    d.OperationDate = d.IssueDate;
    d.PostingDate = d.IssueDate;
    d.ContractorId = 1;
    d.ContractorName = QStringLiteral("Kontrahent przykładowy");
    TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KONTRAHENT"), 1);
    auto text = [&](const char* AName, const QString& AText) { TKrNamedTextArrayHelper::SetText(d.Attributes, QString::fromLatin1(AName), AText); };
    switch (AKind) {
    case kskSalesInvoice:
        SmpFrame(d, "FV", "FV/1/PRZYKŁAD", QStringLiteral("Sprzedaż usług i towarów"));
        text("RODZAJ", QStringLiteral("VAT"));
        text("KRAJ", QStringLiteral("PL"));
        // Adding 14 to a TDateTime moves it by 14 days, which gives the payment term. The fixed
        // year-month-day pattern keeps the text independent of the user's date settings.
        text("TERMIN", FormatDateTime(QStringLiteral("yyyy-mm-dd"), d.IssueDate + 14));
        d.Lines << SmpLine("USLUGI", "23", "Usługa wdrożenia", {{"NETTO", 60000}, {"VAT", 13800}, {"BRUTTO", 73800}})
                << SmpLine("TOWARY", "23", "Towar", {{"NETTO", 40000}, {"VAT", 9200}, {"BRUTTO", 49200}});
        SmpSetValues(d.Values, {{"NETTO", 100000}, {"VAT", 23000}, {"BRUTTO", 123000}});
        break;
    case kskPurchaseInvoice:
        SmpFrame(d, "FZ", "FZ/15/PRZYKŁAD", QStringLiteral("Zakup materiałów, usług i paliwa"));
        // Number, name and reference are switched together to contractor 2, replacing the customer
        // set above for all kinds.
        d.ContractorId = 2;
        d.ContractorName = QStringLiteral("Dostawca przykładowy");
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KONTRAHENT"), 2);
        text("RODZAJ", QStringLiteral("VAT"));
        // Only the fuel line has non-deductible VAT, 23.00 out of 46.00, so the preview shows both
        // a full and a partial deduction.
        d.Lines << SmpLine("MATERIALY", "23", "Materiały biurowe", {{"NETTO", 50000}, {"VAT", 11500}, {"BRUTTO", 61500}})
                << SmpLine("USLUGI", "23", "Usługa serwisowa", {{"NETTO", 30000}, {"VAT", 6900}, {"BRUTTO", 36900}})
                << SmpLine("ENERGIA", "23", "Paliwo do samochodu (50% VAT)",
                           {{"NETTO", 20000}, {"VAT", 4600}, {"VAT_NIEODLICZONY", 2300}, {"BRUTTO", 24600}});
        // TERMIN_DNI is a number of days, yet it passes through SmpAmount like the amounts, so
        // 3000 comes out as 30.
        SmpSetValues(d.Values, {{"NETTO", 100000}, {"VAT", 23000}, {"VAT_NIEODLICZONY", 2300}, {"BRUTTO", 123000}, {"TERMIN_DNI", 3000}});
        break;
    // The braces are required: without them the later case labels would jump past the
    // initialisation of the two local lines, which C++ rejects. Contractors are set on the lines
    // because one statement covers several of them, and the amounts stand on the lines alone, as
    // the bank scheme works line by line.
    case kskBankStatement: {
        SmpFrame(d, "WB", "WB/10/PRZYKŁAD", QStringLiteral("Wyciąg bankowy"));
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("RACHUNEK"), 1);
        TKrSourceLine receivable = SmpLine("NALEZNOSC", "", "Zapłata za FV/1", {{"WPLYW", 123000}});
        TKrNamedIdArrayHelper::SetId(receivable.Refs, QStringLiteral("KONTRAHENT"), 1);
        TKrSourceLine payable = SmpLine("ZOBOWIAZANIE", "", "Zapłata za FZ/15", {{"WYDATEK", 123000}});
        TKrNamedIdArrayHelper::SetId(payable.Refs, QStringLiteral("KONTRAHENT"), 2);
        d.Lines << receivable << payable << SmpLine("PROWIZJA", "", "Prowizja za prowadzenie rachunku", {{"WYDATEK", 1500}})
                << SmpLine("ODSETKI", "", "Odsetki od środków na rachunku", {{"WPLYW", 125}});
        break;
    }
    case kskFiscalReport:
        SmpFrame(d, "RF", "RF/1/PRZYKŁAD", QStringLiteral("Raport dobowy kasy fiskalnej"));
        // Worked back from the gross takings: 1000.00 / 1.23 = 813.01 net, which leaves 186.99
        // VAT.
        d.Lines << SmpLine("TOWARY", "23", "Sprzedaż towarów", {{"NETTO", 81301}, {"VAT", 18699}, {"BRUTTO", 100000}});
        SmpSetValues(d.Values, {{"NETTO", 81301}, {"VAT", 18699}, {"BRUTTO", 100000}});
        break;
    case kskDepreciation:
        SmpFrame(d, "AM", "AM/1/PRZYKŁAD", QStringLiteral("Amortyzacja środków trwałych i wartości niematerialnych i prawnych"));
        SmpSetValues(d.Values, {{"AMORTYZACJA_ST", 200000}, {"AMORTYZACJA_WNIP", 50000}});
        break;
    case kskNote:
        SmpFrame(d, "NO", "NO/1/PRZYKŁAD", QStringLiteral("Nota odsetkowa"));
        // Any value other than OTRZYMANA keeps the plain sample out of the received-note scheme;
        // the last condition variant overwrites it for that scheme.
        text("RODZAJ", QStringLiteral("WYSTAWIONA"));
        SmpSetValues(d.Values, {{"KWOTA", 4560}});
        break;
    case kskOtherRevenue:
        SmpFrame(d, "PP", "PP/1/PRZYKŁAD", QStringLiteral("Pozostały przychód"));
        SmpSetValues(d.Values, {{"NETTO", 50000}, {"VAT", 11500}, {"BRUTTO", 61500}});
        break;
    // Other kinds get both the invoice amounts and KWOTA, the latter equal to BRUTTO, so formulas
    // of either style find a value.
    default:
        SmpFrame(d, "PK", "DOK/1/PRZYKŁAD", KrSourceKindCaption(AKind));
        SmpSetValues(d.Values, {{"NETTO", 10000}, {"VAT", 2300}, {"BRUTTO", 12300}, {"KWOTA", 12300}});
        break;
    }
    return d;
}

// Falls back step by step: a provider's own sample, the plain built-in one, then a variant that
// meets the scheme's condition. If no variant fits, the plain document is returned although the
// condition may not hold for it, so the caller gets a document in every case.
TKrSourceDocument TKrStandardSchemes::SampleDocument(const TKrScheme& AScheme, TDateTime ADate)
{
    for (const TKrTemplateProvider& p : Providers()) {
        // Created anew for each provider, so whatever one of them filled in before declining does
        // not reach the next.
        TKrSourceDocument sample;
        if (p.Sample && p.Sample(AScheme, ADate, sample))
            return sample;
    }
    const TKrSourceDocument plain = BuiltInSample(AScheme.Source, ADate);
    if (AScheme.Condition.trimmed().isEmpty())
        return plain;
    for (const char* variant : SmpConditionVariants) {
        // Starts again from the plain sample, so attributes do not pile up: when KRAJ=DE is tried,
        // RODZAJ is back to VAT and not KOR from the variant before. The amounts are not varied,
        // so a correction is previewed with positive figures.
        TKrSourceDocument sample = BuiltInSample(AScheme.Source, ADate);
        for (const QString& part : QString::fromLatin1(variant).split(u';')) {
            const qsizetype eq = part.indexOf(u'=');
            if (eq < 0)
                continue;
            TKrNamedTextArrayHelper::SetText(sample.Attributes, KrUpperAscii(part.left(eq).trimmed()), part.mid(eq + 1));
        }
        if (SchemeConditionHolds(AScheme.Condition, sample))
            return sample;
    }
    return plain;
}

// Evaluates the condition against the document through two lookups of the scheme engine, one for
// texts and one for amounts. Only EKrError is turned into false; other exceptions reach the
// caller.
bool SchemeConditionHolds(const QString& ACondition, const TKrSourceDocument& ASource)
{
    try {
        return ConditionHolds(
            ACondition, [&](const QString& AName, QString& AText) { return TKrSchemeEngine::DocumentText(ASource, AName, AText); },
            [&](const QString& AName) { return TKrSchemeEngine::DocumentValue(ASource, AName); });
    } catch (const EKrError&) {
        // A condition that cannot be read holds for no sample.
        return false;
    }
}

// Accepts any positive id and invents the entry, so every reference in a sample can be resolved
// without a database. Id 2 gets the code "00002".
bool TKrSampleDictionary::Find(qint32 /*ACompanyId*/, TKrDictionaryKind AKind, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    // Cleared before the checks, so after a false result the caller does not see data from an
    // earlier call.
    AItem = TKrDictionaryItem();
    if (AKind == kdkNone || AObjectId <= 0)
        return false;
    AItem.Kind = AKind;
    AItem.Id = AObjectId;
    AItem.Code = Format(QStringLiteral("%.5d"), AObjectId);
    AItem.Name = Format(QStringLiteral("%s - obiekt przykładowy %d"), KrDictionaryKindCaption(AKind), AObjectId);
    return true;
}

TKrDictionaryItems TKrSampleDictionary::GetItems(qint32 ACompanyId, TKrDictionaryKind AKind)
{
    TKrDictionaryItems items;
    TKrDictionaryItem item;
    // The same ids that the built-in samples use for the customer and the supplier. For kdkNone
    // both lookups fail and the list stays empty.
    for (qint32 id : {1, 2})
        if (Find(ACompanyId, AKind, id, item))
            items.append(item);
    return items;
}
