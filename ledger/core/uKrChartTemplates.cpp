/*
 * Builds ready-made charts of accounts from constant tables and writes a chosen one into a year
 * that has no accounts yet. Table rows pass through KrAddRows into a TTemplateBuilder;
 * KrChartTemplateAccounts amends the result for the chosen kind, sorts it by number and returns
 * it. Apply saves that list in a transaction, and KrChartTemplateCheck tests the same list without
 * a repository. Both rely on the number order to meet a parent account before its analytic
 * accounts. The remaining functions give captions, or derive a proposal or a warning from a year's
 * settings or an account number.
 */
#include "ledger/core/uKrChartTemplates.h"

#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrMarkers.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"

#include <QHash>

#include <algorithm>

namespace {

// One account in literal form. Pointers and enum values mean that no QString is built until
// KrAddRows reads the row. A row has room for the fields of both balance and result accounts; its
// Kind decides which of them are used, and the others are dropped without a message.
struct TKrTemplateRow {
    const char16_t* Number;
    const char16_t* Name;
    TKrAccountKind Kind;
    // Belongs to the marker dictionary of the chart the row is used in: balance rows of the
    // non-profit chart have codes starting with B6, those of the other charts codes such as
    // BAAI3_W. KrChartTemplateCheck reports a code its dictionary lacks, while Apply clears it.
    const char16_t* MarkerS12_1;
    // Read for balance accounts, as is Settlement: row 201 passes on kdkContractor and true. In a
    // result row such as 400 both values are ignored.
    TKrDictionaryKind Dictionary;
    bool Settlement;
    // Read for result accounts. Setting it in a balance row has no effect, because AddBalance has
    // no parameter for it.
    TKrTaxCategory TaxCategory;
    // Goes together with the tax category: the rows name a source where the category is
    // ktcTaxableRevenue or ktcDeductibleCost, and have kisNone where it is ktcNonDeductibleCost or
    // ktcNone. Keep the pair consistent when adding a row.
    TKrIncomeSource IncomeSource;
    // Looked up in the income tax dictionary whatever the chart. In the tables it is PD4 on the
    // non-deductible costs and empty elsewhere.
    const char16_t* MarkerS12_3;
    const char16_t* Description;
};

// 35 accounts
const TKrTemplateRow KrBalanceBlock[] = {
    {u"010", u"Środki trwałe", kakAsset, u"BAAII1e_W", kdkNone, false, ktcNone, kisNone, u"", u"Znacznik S_12_1 zależy od grupy środków trwałych (grunty, budynki, urządzenia techniczne i maszyny, środki transportu, inne) - wzorzec daje znacznik grupy „inne środki trwałe”: zmień go albo utwórz analitykę grup ze znacznikami."},
    {u"020", u"Wartości niematerialne i prawne", kakAsset, u"BAAI3_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"030", u"Długoterminowe aktywa finansowe", kakAsset, u"BAAIV3c_ULA_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"070", u"Odpisy umorzeniowe środków trwałych", kakLiability, u"BAAII1e_U", kdkNone, false, ktcNone, kisNone, u"", u"Znacznik S_12_1 zależy od grupy umarzanych środków trwałych (umorzenie: grunty, budynki, maszyny, środki transportu, inne) - wzorzec daje znacznik grupy „inne środki trwałe”: zmień go albo utwórz analitykę grup ze znacznikami."},
    {u"071", u"Odpisy umorzeniowe wartości niematerialnych i prawnych", kakLiability, u"BAAI3_U", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"080", u"Środki trwałe w budowie", kakAsset, u"BAAII2_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"100", u"Kasa", kakAsset, u"BABIII1c1_SPKR", kdkCash, false, ktcNone, kisNone, u"", u""},
    {u"130", u"Rachunki bankowe", kakAsset, u"BABIII1c1_SPKR", kdkBankAccount, false, ktcNone, kisNone, u"", u""},
    {u"131", u"Rachunki VAT (mechanizm podzielonej płatności)", kakAsset, u"BABIII1c1_SPKR", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"132", u"Rachunki bankowe walutowe", kakAsset, u"BABIII1c1_SPKR", kdkBankAccount, false, ktcNone, kisNone, u"", u""},
    {u"134", u"Kredyty bankowe", kakLiability, u"BPBIII3a", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"138", u"Inne środki pieniężne", kakAsset, u"BABIII1c2_ISP", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"139", u"Inne aktywa pieniężne", kakAsset, u"BABIII1c3_IAP", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"140", u"Krótkoterminowe aktywa finansowe", kakAsset, u"BABIII1b2_IPW_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"141", u"Środki pieniężne w drodze", kakAsset, u"BABIII1c2_ISP", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"201", u"Rozrachunki z odbiorcami", kakAssetLiability, u"BABII3a_D12", kdkContractor, true, ktcNone, kisNone, u"", u""},
    {u"202", u"Rozrachunki z dostawcami", kakAssetLiability, u"BPBIII3d_D12", kdkContractor, true, ktcNone, kisNone, u"", u""},
    {u"220", u"Rozrachunki z tytułu podatku dochodowego od osób prawnych", kakAssetLiability, u"BPBIII3g", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"221", u"Rozrachunki z tytułu VAT naliczonego", kakAssetLiability, u"BABII3b", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"222", u"Rozrachunki z tytułu VAT należnego", kakAssetLiability, u"BPBIII3g", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"223", u"Rozrachunki z tytułu podatku dochodowego od osób fizycznych", kakAssetLiability, u"BPBIII3g", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"224", u"Rozrachunki z tytułu VAT do zapłaty i do zwrotu", kakAssetLiability, u"BPBIII3g", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"225", u"Rozrachunki z ZUS", kakAssetLiability, u"BPBIII3g", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"226", u"Rozrachunki z tytułu PPK", kakAssetLiability, u"BPBIII3i", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"229", u"Pozostałe rozrachunki publicznoprawne", kakAssetLiability, u"BPBIII3g", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"230", u"Rozrachunki z tytułu wynagrodzeń", kakAssetLiability, u"BPBIII3h", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"231", u"Rozrachunki z tytułu umów cywilnoprawnych", kakAssetLiability, u"BPBIII3h", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"234", u"Pozostałe rozrachunki z pracownikami", kakAssetLiability, u"BABII3c_W", kdkEmployee, true, ktcNone, kisNone, u"", u""},
    {u"240", u"Pozostałe rozrachunki", kakAssetLiability, u"BABII3c_W", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"249", u"Rozrachunki z udziałowcami (wspólnikami)", kakAssetLiability, u"BPBIII3i", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"290", u"Odpisy aktualizujące należności", kakLiability, u"BABII3a_D12_A", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"300", u"Rozliczenie zakupu", kakAssetLiability, u"BABI4", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"310", u"Materiały", kakAsset, u"BABI1", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"330", u"Towary", kakAsset, u"BABI4", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"340", u"Odchylenia od cen ewidencyjnych towarów", kakAssetLiability, u"BABI4_O", kdkNone, false, ktcNone, kisNone, u"", u""},
};

// 10 accounts
const TKrTemplateRow KrCostsByNatureBlock[] = {
    {u"400", u"Amortyzacja", kakCost, u"RPBI", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"401", u"Zużycie materiałów i energii", kakCost, u"RPBII", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"402", u"Usługi obce", kakCost, u"RPBIII", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"403", u"Podatki i opłaty", kakCost, u"RPBIV_POZ", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"404", u"Wynagrodzenia", kakCost, u"RPBV", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"405", u"Ubezpieczenia społeczne i inne świadczenia na rzecz pracowników", kakCost, u"RPBVI", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"406", u"Podróże służbowe", kakCost, u"RPBVII", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"407", u"Koszty reprezentacji", kakCost, u"RPBVII", kdkNone, false, ktcNonDeductibleCost, kisNone, u"PD4", u""},
    {u"408", u"Koszty niestanowiące kosztów uzyskania przychodów", kakCost, u"RPBVII", kdkNone, false, ktcNonDeductibleCost, kisNone, u"PD4", u""},
    {u"409", u"Pozostałe koszty rodzajowe", kakCost, u"RPBVII", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
};

// 11 accounts
const TKrTemplateRow KrFinancialBlock[] = {
    {u"750", u"Przychody finansowe", kakRevenue, u"RPGV_RKJV_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u"Zapisy na kontach analitycznych: 750-01 odsetki, 750-02 dodatnie różnice kursowe, 750-03 dywidendy i udziały w zyskach, 750-09 pozostałe (schematy księgowań i różnice kursowe wskazują konta analityczne)."},
    {u"750-01", u"Odsetki", kakRevenue, u"RPGII_RKJII_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u"Odsetki od jednostek powiązanych - analityka ze znacznikiem RPGII_RKJII_POW; odsetki naliczone, a nieotrzymane nie są przychodem podatkowym (korekta CIT)."},
    {u"750-02", u"Dodatnie różnice kursowe", kakRevenue, u"RPGV_RKJV_RK", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"750-03", u"Dywidendy i udziały w zyskach", kakRevenue, u"RPGIb_RKJIb_POZ_p", kdkNone, false, ktcTaxableRevenue, kisCapitalGains, u"", u"Źródło „zyski kapitałowe” (art. 7b ust. 1 pkt 1 CIT); od jednostek powiązanych albo z zaangażowaniem w kapitale - inny znacznik RPGI...; dywidendy zwolnione - korekta CIT."},
    {u"750-09", u"Pozostałe przychody finansowe", kakRevenue, u"RPGV_RKJV_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"751", u"Koszty finansowe", kakCost, u"RPHIV_RKKIV_POZ", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u"Zapisy na kontach analitycznych: 751-01 odsetki, 751-02 ujemne różnice kursowe, 751-09 pozostałe (schematy księgowań i różnice kursowe wskazują konta analityczne)."},
    {u"751-01", u"Odsetki", kakCost, u"RPHI_RKKI_POZ", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u"Odsetki dla jednostek powiązanych - analityka ze znacznikiem RPHI_RKKI_POW; odsetki naliczone, a niezapłacone i odsetki od zaległości podatkowych nie są kosztem podatkowym (korekta CIT)."},
    {u"751-02", u"Ujemne różnice kursowe", kakCost, u"RPHIV_RKKIV_RK", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"751-09", u"Pozostałe koszty finansowe", kakCost, u"RPHIV_RKKIV_POZ", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u"Prowizje od kredytów i pożyczek, pozostałe koszty finansowe."},
    {u"752", u"Przychody ze zbycia aktywów finansowych", kakRevenue, u"RPGIII_RKJIII_POZ", kdkNone, false, ktcTaxableRevenue, kisCapitalGains, u"", u"Sprzedaż udziałów, akcji i papierów wartościowych - źródło „zyski kapitałowe” (art. 7b CIT); zbycie w jednostkach powiązanych - znacznik RPGIII_RKJIII_POW."},
    {u"753", u"Wartość sprzedanych aktywów finansowych", kakCost, u"RPHII_RKKII_POZ", kdkNone, false, ktcDeductibleCost, kisCapitalGains, u"", u"Koszty zbycia udziałów, akcji i papierów wartościowych - źródło „zyski kapitałowe”; w jednostkach powiązanych - znacznik RPHII_RKKII_POW."},
};

// 24 accounts
const TKrTemplateRow KrClosingBlock[] = {
    {u"640", u"Rozliczenia międzyokresowe kosztów", kakAsset, u"BABIV", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"641", u"Rozliczenia międzyokresowe kosztów długoterminowe", kakAsset, u"BAAV2_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"642", u"Aktywa z tytułu odroczonego podatku dochodowego", kakAsset, u"BAAV1_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"700", u"Przychody ze sprzedaży produktów i usług - kraj", kakRevenue, u"RPAI_RKAI_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u"Sprzedaż jednostkom powiązanym - analityka ze znacznikiem RPAI_RKAI_POW."},
    {u"701", u"Przychody ze sprzedaży produktów i usług - Unia Europejska", kakRevenue, u"RPAI_RKAI_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u"Schemat „Faktura sprzedaży - UE” (cecha KRAJ - kraj Unii Europejskiej)."},
    {u"702", u"Przychody ze sprzedaży produktów i usług - eksport", kakRevenue, u"RPAI_RKAI_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u"Schemat „Faktura sprzedaży - eksport” (cecha KRAJ - kraj spoza Unii Europejskiej)."},
    {u"730", u"Przychody ze sprzedaży towarów", kakRevenue, u"RPAIV_RKAII_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"731", u"Wartość sprzedanych towarów w cenach zakupu", kakCost, u"RPBVIII_RKBII_POZ", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"760", u"Pozostałe przychody operacyjne", kakRevenue, u"RPDIV_RKGIV_P", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"761", u"Pozostałe koszty operacyjne", kakCost, u"RPEIII_RKHIII_P", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"770", u"Przychody ze zbycia niefinansowych aktywów trwałych", kakRevenue, u"RPDI_RKGI_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"771", u"Koszty zbycia niefinansowych aktywów trwałych", kakCost, u"RPEI_RKHI_POZ", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"800", u"Kapitał zakładowy", kakLiability, u"BPAI", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"802", u"Kapitał zapasowy", kakLiability, u"BPAII_INN", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"803", u"Kapitał z aktualizacji wyceny", kakLiability, u"BPAIII_INN", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"804", u"Pozostałe kapitały rezerwowe", kakLiability, u"BPAIV_INN", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"820", u"Rozliczenie wyniku finansowego", kakAssetLiability, u"BPAV", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"840", u"Rezerwy na zobowiązania", kakLiability, u"BPBI3_K", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"841", u"Rezerwa z tytułu odroczonego podatku dochodowego", kakLiability, u"BPBI1", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"845", u"Rozliczenia międzyokresowe przychodów", kakLiability, u"BPBIV2_K", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"850", u"Zakładowy fundusz świadczeń socjalnych", kakLiability, u"BPBIII4", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"860", u"Wynik finansowy", kakAssetLiability, u"BPAVI", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"870", u"Podatek dochodowy od osób prawnych", kakCost, u"RPJ_RKM_B", kdkNone, false, ktcNonDeductibleCost, kisNone, u"PD4", u""},
    {u"871", u"Odroczony podatek dochodowy", kakCost, u"RPJ_RKM_O", kdkNone, false, ktcNonDeductibleCost, kisNone, u"PD4", u""},
};

// 15 accounts
const TKrTemplateRow KrProductionBlock[] = {
    {u"311", u"Odchylenia od cen ewidencyjnych materiałów", kakAssetLiability, u"BABI1_O", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"490", u"Rozliczenie kosztów", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u"Przeniesienie kosztów rodzajowych na konta zespołu 5 - saldo zerowe na koniec roku."},
    {u"500", u"Koszty działalności podstawowej", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"510", u"Koszty wydziałowe", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"527", u"Koszty sprzedaży", kakCost, u"RKD", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"530", u"Koszty działalności pomocniczej", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"540", u"Koszty zakupu", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"550", u"Koszty ogólnego zarządu", kakCost, u"RKE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"580", u"Rozliczenie kosztów działalności", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"600", u"Produkty gotowe", kakAsset, u"BABI3", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"601", u"Półprodukty i produkty w toku", kakAsset, u"BABI2", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"620", u"Odchylenia od cen ewidencyjnych produktów", kakAssetLiability, u"BABI3_O", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"711", u"Koszt wytworzenia sprzedanych produktów", kakCost, u"RKBI_POZ", kdkNone, false, ktcNone, kisNone, u"", u"Wariant kalkulacyjny - koszty podatkowe liczone z zespołu 4."},
    {u"740", u"Przychody ze sprzedaży materiałów", kakRevenue, u"RPAIV_RKAII_POZ", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"741", u"Wartość sprzedanych materiałów", kakCost, u"RPBVIII_RKBII_POZ", kdkNone, false, ktcNone, kisNone, u"", u"Bez kategorii podatkowej - koszt materiałów jest kosztem podatkowym na 401 w dniu zakupu (schemat faktury zakupu). Przy ewidencji materiałów na 310 (rozchód do zużycia) ustaw kategorię KUP."},
};

// 61 accounts
const TKrTemplateRow KrNonProfitChart[] = {
    {u"010", u"Środki trwałe", kakAsset, u"B6AAII1e_W", kdkNone, false, ktcNone, kisNone, u"", u"Znacznik S_12_1 zależy od grupy środków trwałych (grunty, budynki, urządzenia techniczne i maszyny, środki transportu, inne) - wzorzec daje znacznik grupy „inne środki trwałe”: zmień go albo utwórz analitykę grup ze znacznikami."},
    {u"020", u"Wartości niematerialne i prawne", kakAsset, u"B6AAI1_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"070", u"Odpisy umorzeniowe środków trwałych", kakLiability, u"B6AAII1e_U", kdkNone, false, ktcNone, kisNone, u"", u"Znacznik S_12_1 zależy od grupy umarzanych środków trwałych (umorzenie: grunty, budynki, maszyny, środki transportu, inne) - wzorzec daje znacznik grupy „inne środki trwałe”: zmień go albo utwórz analitykę grup ze znacznikami."},
    {u"071", u"Odpisy umorzeniowe wartości niematerialnych i prawnych", kakLiability, u"B6AAI1_U", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"080", u"Środki trwałe w budowie", kakAsset, u"B6AAII2_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"100", u"Kasa", kakAsset, u"B6ABIII_inne_W", kdkCash, false, ktcNone, kisNone, u"", u""},
    {u"130", u"Rachunki bankowe", kakAsset, u"B6ABIII_inne_W", kdkBankAccount, false, ktcNone, kisNone, u"", u""},
    {u"141", u"Środki pieniężne w drodze", kakAsset, u"B6ABIII_inne_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"201", u"Rozrachunki z odbiorcami", kakAssetLiability, u"B6ABII_W", kdkContractor, true, ktcNone, kisNone, u"", u""},
    {u"202", u"Rozrachunki z dostawcami", kakAssetLiability, u"B6PBIII", kdkContractor, true, ktcNone, kisNone, u"", u""},
    {u"220", u"Rozrachunki z tytułu podatku dochodowego od osób prawnych", kakAssetLiability, u"B6PBIII", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"221", u"Rozrachunki z tytułu VAT naliczonego", kakAssetLiability, u"B6ABII_W", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"222", u"Rozrachunki z tytułu VAT należnego", kakAssetLiability, u"B6PBIII", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"223", u"Rozrachunki z tytułu podatku dochodowego od osób fizycznych", kakAssetLiability, u"B6PBIII", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"225", u"Rozrachunki z ZUS", kakAssetLiability, u"B6PBIII", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"229", u"Pozostałe rozrachunki publicznoprawne", kakAssetLiability, u"B6PBIII", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"230", u"Rozrachunki z tytułu wynagrodzeń", kakAssetLiability, u"B6PBIII", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"231", u"Rozrachunki z tytułu umów cywilnoprawnych", kakAssetLiability, u"B6PBIII", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"234", u"Pozostałe rozrachunki z pracownikami", kakAssetLiability, u"B6ABII_W", kdkEmployee, true, ktcNone, kisNone, u"", u""},
    {u"240", u"Pozostałe rozrachunki", kakAssetLiability, u"B6ABII_W", kdkNone, true, ktcNone, kisNone, u"", u""},
    {u"310", u"Materiały", kakAsset, u"B6ABI1_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"330", u"Towary", kakAsset, u"B6ABI2_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"400", u"Amortyzacja", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"401", u"Zużycie materiałów i energii", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"402", u"Usługi obce", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"403", u"Podatki i opłaty", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"404", u"Wynagrodzenia", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"405", u"Ubezpieczenia społeczne i inne świadczenia na rzecz pracowników", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"409", u"Pozostałe koszty rodzajowe", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"490", u"Rozliczenie kosztów", kakCost, u"INNE", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"500", u"Koszty nieodpłatnej działalności pożytku publicznego", kakCost, u"R6BI_poddoch", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"501", u"Koszty odpłatnej działalności pożytku publicznego", kakCost, u"R6BII_poddoch", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"502", u"Koszty pozostałej działalności statutowej", kakCost, u"R6BIII", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"520", u"Koszty działalności gospodarczej", kakCost, u"R6EI", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"550", u"Koszty ogólnego zarządu", kakCost, u"R6G", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"640", u"Rozliczenia międzyokresowe kosztów", kakAsset, u"B6ABIV_W", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"700", u"Przychody z nieodpłatnej działalności pożytku publicznego - darowizny", kakRevenue, u"R6AI_darowizny_PRYW", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"701", u"Przychody z odpłatnej działalności pożytku publicznego", kakRevenue, u"R6AII_sprzedaz", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"702", u"Przychody z pozostałej działalności statutowej - składki członkowskie", kakRevenue, u"R6AIII_skladki", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"703", u"Dotacje na działalność statutową", kakRevenue, u"R6AI_dotacje", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"704", u"Przychody z tytułu 1,5% podatku dochodowego od osób fizycznych", kakRevenue, u"R6AI_poddoch", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"720", u"Przychody z działalności gospodarczej", kakRevenue, u"R6DI", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"730", u"Przychody ze sprzedaży towarów (działalność gospodarcza)", kakRevenue, u"R6DI", kdkNone, false, ktcTaxableRevenue, kisOperating, u"", u""},
    {u"731", u"Wartość sprzedanych towarów (działalność gospodarcza)", kakCost, u"R6EI", kdkNone, false, ktcDeductibleCost, kisOperating, u"", u""},
    {u"750", u"Przychody finansowe", kakRevenue, u"R6KVI_POZ", kdkNone, false, ktcNone, kisNone, u"", u"Zapisy na kontach analitycznych: 750-01 odsetki, 750-02 dodatnie różnice kursowe, 750-09 pozostałe (schematy księgowań i różnice kursowe wskazują konta analityczne)."},
    {u"750-01", u"Odsetki", kakRevenue, u"R6KII", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"750-02", u"Dodatnie różnice kursowe", kakRevenue, u"R6KVI_RK", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"750-09", u"Pozostałe przychody finansowe", kakRevenue, u"R6KVI_POZ", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"751", u"Koszty finansowe", kakCost, u"R6LV_POZ", kdkNone, false, ktcNone, kisNone, u"", u"Zapisy na kontach analitycznych: 751-01 odsetki, 751-02 ujemne różnice kursowe, 751-09 pozostałe (schematy księgowań i różnice kursowe wskazują konta analityczne)."},
    {u"751-01", u"Odsetki", kakCost, u"R6LI", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"751-02", u"Ujemne różnice kursowe", kakCost, u"R6LV_RK", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"751-09", u"Pozostałe koszty finansowe", kakCost, u"R6LV_POZ", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"760", u"Pozostałe przychody operacyjne", kakRevenue, u"R6IV", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"761", u"Pozostałe koszty operacyjne", kakCost, u"R6JIII", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"800", u"Fundusz statutowy", kakLiability, u"B6PAI", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"810", u"Pozostałe fundusze", kakLiability, u"B6PAII", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"820", u"Rozliczenie wyniku finansowego", kakAssetLiability, u"B6PAIII", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"840", u"Rezerwy na zobowiązania", kakLiability, u"B6PBI", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"845", u"Rozliczenia międzyokresowe przychodów", kakLiability, u"B6PBIV", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"860", u"Wynik finansowy", kakAssetLiability, u"B6PAIV", kdkNone, false, ktcNone, kisNone, u"", u""},
    {u"870", u"Podatek dochodowy", kakCost, u"R6N", kdkNone, false, ktcNonDeductibleCost, kisNone, u"PD4", u""},
};
// Taken out of the 80 rows of the trade and services chart, which leaves 54. The entries are exact
// numbers: 750-03 goes while 750 and its other analytic accounts stay. Removing a parent but not
// its analytic accounts would make KrChartTemplateCheck report a missing parent. 750 itself must
// not be listed, because KrChartTemplateAccounts looks it up after the removal and uses the index
// unchecked.
const char16_t* const KrMicroRemoved[] = {u"030", u"080", u"132", u"134", u"138", u"139", u"140", u"224", u"226",
                                          u"249", u"290", u"300", u"340", u"641", u"642", u"750-03", u"752", u"753",
                                          u"770", u"771", u"803", u"804", u"841", u"845", u"850", u"871"};

// Replaces the text of 750 from the financial block, which also names 750-03, an account the micro
// chart drops. The text of 751 needs no such replacement, since the three analytic accounts it
// names are all kept.
const char16_t KrMicroDescription750[] =
    u"Zapisy na kontach analitycznych: 750-01 odsetki, 750-02 dodatnie różnice kursowe, 750-09 pozostałe (schematy "
    u"księgowań i różnice kursowe wskazują konta analityczne).";

// The array is taken by reference so that N is deduced and the loop covers the whole table; a
// plain pointer would lose the row count. Several tables can be fed to the same builder one after
// another, which is how the blocks are combined into a chart.
template <std::size_t N>
void KrAddRows(TTemplateBuilder& ABuilder, const TKrTemplateRow (&ARows)[N])
{
    for (const TKrTemplateRow& r : ARows) {
        // Without a length, fromUtf16 reads up to the terminating zero that a string literal
        // carries. An empty literal becomes an empty string, which the later steps take as no
        // marker.
        const QString number = QString::fromUtf16(r.Number);
        const QString name = QString::fromUtf16(r.Name);
        const QString marker = QString::fromUtf16(r.MarkerS12_1);
        const QString description = QString::fromUtf16(r.Description);
        // The kind alone picks the route. Row 201 is a balance account and goes to AddBalance with
        // kdkContractor and Settlement true; row 407 is a cost and goes to AddResult with
        // ktcNonDeductibleCost, kisNone and PD4. Changing the kind of a row therefore also changes
        // which of its columns count.
        if (KrAccountKindIsResult(r.Kind))
            ABuilder.AddResult(number, name, r.Kind, marker, r.TaxCategory, r.IncomeSource, QString::fromUtf16(r.MarkerS12_3),
                               description);
        else
            ABuilder.AddBalance(number, name, r.Kind, marker, r.Dictionary, r.Settlement, description);
    }
}

// Trade and services: the common balance block, costs by nature, the closing block with the financial
// block between 731 and 760.
void KrBuildTradeServices(TTemplateBuilder& B)
{
    // Gives 35 + 10 + 24 + 11 = 80 rows. The order of the four calls does not show in the finished
    // chart, because KrChartTemplateAccounts sorts by number afterwards and so puts 750 to 753
    // between 731 and 760. A number must not occur in two of the blocks: KrChartTemplateCheck
    // treats that as an error.
    KrAddRows(B, KrBalanceBlock);
    KrAddRows(B, KrCostsByNatureBlock);
    KrAddRows(B, KrClosingBlock);
    KrAddRows(B, KrFinancialBlock);
}

} // namespace

// The switch has no default branch, so a compiler that warns about unhandled enum values can point
// here when a kind is added. A value outside the four cases gives an empty caption.
QString KrChartTemplateKindCaption(TKrChartTemplateKind AKind)
{
    switch (AKind) {
    case kctTradeServices:
        return QStringLiteral("Handel i usługi (zespół 4)");
    case kctProduction:
        return QStringLiteral("Produkcja (zespoły 4 i 5)");
    case kctMicro:
        return QStringLiteral("Jednostka mikro (plan uproszczony)");
    case kctNonProfit:
        return QStringLiteral("Organizacja pozarządowa");
    }
    return {};
}

// Has to be extended together with KrChartTemplateKindCaption: a kind with no case here has an
// empty description, not an error.
QString KrChartTemplateKindDescription(TKrChartTemplateKind AKind)
{
    switch (AKind) {
    case kctTradeServices:
        return QStringLiteral("Koszty rodzajowe w zespole 4, rachunek zysków i strat w wariancie porównawczym.");
    case kctProduction:
        return QStringLiteral("Koszty rodzajowe w zespole 4 i według typów działalności w zespole 5, rozliczenie kosztów 490, "
                              "produkty gotowe, koszt sprzedanych produktów.");
    case kctMicro:
        return QStringLiteral("Uproszczony plan kont jednostki mikro - koszty w zespole 4.");
    case kctNonProfit:
        return QStringLiteral("Plan kont organizacji pozarządowej (załącznik nr 6 UoR): działalność nieodpłatna, odpłatna i "
                              "gospodarcza, fundusz statutowy.");
    }
    return {};
}

QStringList KrChartTemplateKindCaptions()
{
    QStringList r;
    // The captions come in the order of this list, not by enum value. Code that turns a position
    // in the result back into a kind has to use the same order, and a new kind is missing from the
    // result until it is added here.
    for (TKrChartTemplateKind k : {kctTradeServices, kctProduction, kctMicro, kctNonProfit})
        r << KrChartTemplateKindCaption(k);
    return r;
}

// Makes an account of the given company and year out of the template entry. It neither validates
// nor saves: KrChartTemplateCheck calls Validate on the result, and Apply adjusts the markers
// before saving it.
TKrAccount TKrTemplateAccount::ToAccount(qint32 ACompanyId, qint32 AYearId) const
{
    TKrAccount a;
    // Comes first, so that the template's values assigned below have the last word over anything
    // set here.
    InitKrAccount(a, ACompanyId, AYearId);
    a.Number = Number;
    a.Name = Name;
    a.Kind = Kind;
    a.Settlement = Settlement;
    a.Dictionary = Dictionary;
    a.TaxCategory = TaxCategory;
    a.IncomeSource = IncomeSource;
    a.MarkerS12_1 = MarkerS12_1;
    // Neither AddBalance nor AddResult sets this marker and the tables have no column for it, so a
    // chart that uses it needs a further way to fill it.
    a.MarkerS12_2 = MarkerS12_2;
    a.MarkerS12_3 = MarkerS12_3;
    a.Description = Description;
    return a;
}

// Takes what a balance account needs and leaves the tax category, the income source and the S_12_3
// marker at the defaults of TKrTemplateAccount. The entry is filled completely before it is handed
// to Add.
void TTemplateBuilder::AddBalance(const QString& ANumber, const QString& AName, TKrAccountKind AKind, const QString& AMarkerS12_1,
                                  TKrDictionaryKind ADictionary, bool ASettlement, const QString& ADescription)
{
    TKrTemplateAccount a;
    a.Number = ANumber;
    a.Name = AName;
    a.Kind = AKind;
    a.MarkerS12_1 = AMarkerS12_1;
    a.Dictionary = ADictionary;
    a.Settlement = ASettlement;
    a.Description = ADescription;
    Add(a);
}

// The counterpart for costs and revenues: it carries the tax fields and leaves Dictionary and
// Settlement at their defaults. A result account that should have a dictionary cannot be expressed
// through this method.
void TTemplateBuilder::AddResult(const QString& ANumber, const QString& AName, TKrAccountKind AKind, const QString& AMarkerS12_1,
                                 TKrTaxCategory ATaxCategory, TKrIncomeSource AIncomeSource, const QString& AMarkerS12_3,
                                 const QString& ADescription)
{
    TKrTemplateAccount a;
    a.Number = ANumber;
    a.Name = AName;
    a.Kind = AKind;
    a.MarkerS12_1 = AMarkerS12_1;
    a.TaxCategory = ATaxCategory;
    a.IncomeSource = AIncomeSource;
    a.MarkerS12_3 = AMarkerS12_3;
    a.Description = ADescription;
    Add(a);
}

// Linear search for the first account with this number, or -1 if there is none. The argument is
// normalised but the stored numbers are compared as they are, so an account is found only if its
// number is already stored in normalised form. Callers that index with the result must know that
// the account exists.
int TTemplateBuilder::IndexOf(const QString& ANumber) const
{
    const QString n = NormalizeAccountNumber(ANumber);
    for (int i = 0; i < Accounts.size(); ++i)
        if (Accounts.at(i).Number == n)
            return i;
    return -1;
}

void TTemplateBuilder::Delete(int AIndex) { TKrArrayHelper<TKrTemplateAccount>::Delete(Accounts, AIndex); }

// Removes exact numbers and skips those that are not in the chart. Analytic accounts do not go
// with their parent: to drop 750 completely, 750-01, 750-02 and the others would have to be listed
// too.
void TTemplateBuilder::RemoveNumbers(const QStringList& ANumbers)
{
    for (const QString& n : ANumbers) {
        // Looked up again for every number, because a deletion moves the accounts behind it and
        // makes earlier indexes stale.
        const int i = IndexOf(n);
        if (i >= 0)
            Delete(i);
    }
}

// The order of the tests is the rule: the unit type outranks the cost and income variants. A micro
// unit with kivCalculation still gets kctMicro, and a non-profit one with kcvFunction gets
// kctNonProfit. The variants count for the remaining unit types.
TKrChartTemplateKind KrChartTemplateForYear(const TKrYear& AYear)
{
    if (AYear.UnitType == kutNonProfit)
        return kctNonProfit;
    if (AYear.UnitType == kutMicro)
        return kctMicro;
    // One of the three conditions is enough. A year with kcvNature and kivCalculation gets the
    // production chart, because the calculation variant needs accounts such as 527, 550 and 711,
    // which the trade and services chart does not have. Trade and services is what remains when
    // none of the three applies.
    if (AYear.CostVariant == kcvFunction || AYear.CostVariant == kcvBoth || AYear.IncomeVariant == kivCalculation)
        return kctProduction;
    return kctTradeServices;
}

// Returns a text to show, or an empty string when the settings fit together; it blocks nothing.
// The text appears when small or other units combine the calculation variant with costs by nature
// alone. With kcvFunction or kcvBoth the same unit gets no warning, and neither do micro and
// non-profit units.
QString KrChartTemplateYearWarning(const TKrYear& AYear)
{
    if ((AYear.UnitType == kutSmall || AYear.UnitType == kutOther) && AYear.IncomeVariant == kivCalculation
        && AYear.CostVariant == kcvNature)
        return QStringLiteral(
            "Uwaga: rachunek zysków i strat w wariancie kalkulacyjnym wymaga kont kosztów sprzedaży, ogólnego zarządu i "
            "kosztu wytworzenia sprzedanych produktów (zespół 5, konto 711). Przy ewidencji kosztów tylko w zespole 4 "
            "wybierz ewidencję w zespołach 4 i 5 albo dodaj te konta do planu kont (wzorzec: produkcja).");
    return {};
}

// Builds the chart anew on each call and returns it by value, so a caller may change its list
// without touching the tables. The rows number 80 for trade and services, 95 for production, 54
// for micro and 61 for non-profit. A kind outside the four cases gives an empty list.
TKrTemplateAccounts KrChartTemplateAccounts(TKrChartTemplateKind AKind)
{
    TTemplateBuilder b;
    switch (AKind) {
    case kctTradeServices:
        KrBuildTradeServices(b);
        break;
    case kctProduction:
        KrBuildTradeServices(b);
        // Production starts from the trade chart but gives account 300 the marker that 310 has, in
        // place of BABI4 from the balance block. The index is used without a test for -1, so 300
        // has to stay in KrBalanceBlock; dropping it there would make this line index outside the
        // list.
        b.Accounts[b.IndexOf(QStringLiteral("300"))].MarkerS12_1 = QStringLiteral("BABI1");
        KrAddRows(b, KrProductionBlock);
        break;
    case kctMicro: {
        KrBuildTradeServices(b);
        QStringList removed;
        for (const char16_t* n : KrMicroRemoved)
            removed << QString::fromUtf16(n);
        // Starting from the full chart and removing accounts means that a change to a shared row
        // also reaches the micro chart. A new row in the shared blocks appears there too, unless
        // its number is added to KrMicroRemoved.
        b.RemoveNumbers(removed);
        // Needs 750 to have survived the removal above, as the index is not tested.
        b.Accounts[b.IndexOf(QStringLiteral("750"))].Description = QString::fromUtf16(KrMicroDescription750);
        break;
    }
    case kctNonProfit:
        KrAddRows(b, KrNonProfitChart);
        break;
    }
    // Stable and ordinal, so that "750" precedes "750-01" and both precede "751".
    std::stable_sort(b.Accounts.begin(), b.Accounts.end(),
                     [](const TKrTemplateAccount& A, const TKrTemplateAccount& B) { return A.Number < B.Number; });
    return b.Accounts;
}

// Consistency test of the tables, to be run after changing them. It goes through the finished
// chart in number order and returns the text for the first account that breaks a rule, or an empty
// string if none does; correcting one error may therefore bring up the next.
QString KrChartTemplateCheck(TKrChartTemplateKind AKind)
{
    // Chosen by the kind of chart, whereas Apply chooses by the unit type of the year. A chart
    // that passes here can therefore still have markers that are unknown to the dictionary of the
    // year it is applied to.
    const TKrMarkerDictionary dictionary = AKind == kctNonProfit ? kmdNonProfit : kmdOther;
    QHash<QString, TKrAccountKind> seen;
    for (const TKrTemplateAccount& t : KrChartTemplateAccounts(AKind)) {
        // No stored company or year is involved, so both ids are simply 1 and Validate judges the
        // account's own fields.
        const QString error = t.ToAccount(1, 1).Validate();
        if (!error.isEmpty())
            return Format(QStringLiteral("Konto %s: %s"), t.Number, error);
        // Has to come before the insert below, or every account would be found as its own
        // duplicate.
        if (seen.contains(t.Number))
            return Format(QStringLiteral("Konto %s występuje we wzorcu dwa razy."), t.Number);
        const QString parent = ParentAccountNumber(t.Number);
        if (!parent.isEmpty()) {
            // Works because the list is sorted: a shorter number precedes the longer ones that
            // begin with it. When 750-01 is reached, 750 is already in seen, so a parent not found
            // at this point is missing from the chart rather than still to come.
            if (!seen.contains(parent))
                return Format(QStringLiteral("Konto %s: brak konta nadrzędnego %s przed analityką."), t.Number, parent);
            // The kinds must be equal, not merely both result or both balance kinds: a kakCost
            // account below 750, which is kakRevenue, is refused.
            if (seen.value(parent) != t.Kind)
                return Format(QStringLiteral("Konto %s: rodzaj inny niż konta nadrzędnego %s."), t.Number, parent);
        }
        seen.insert(t.Number, t.Kind);
        // An empty marker passes, so an account may go without one. The pointers let one test
        // serve both fields without copying the strings.
        for (const QString* marker : {&t.MarkerS12_1, &t.MarkerS12_2})
            if (!marker->isEmpty() && !MarkerExists(dictionary, *marker))
                return Format(QStringLiteral("Konto %s: znacznika %s nie ma w słowniku „%s”."), t.Number, *marker,
                              MarkerDictionaryCaption(dictionary));
        // Uses kmdIncomeTax for all four charts, independent of the dictionary chosen above: PD4
        // on account 870 is looked up here for the non-profit chart as well.
        if (!t.MarkerS12_3.isEmpty() && !MarkerExists(kmdIncomeTax, t.MarkerS12_3))
            return Format(QStringLiteral("Konto %s: znacznika S_12_3 %s nie ma w słowniku podatku dochodowego."), t.Number,
                          t.MarkerS12_3);
        // AddBalance takes no tax category, so accounts from the tables meet this rule as long as
        // the default in TKrTemplateAccount is ktcNone. The test covers entries that get a
        // category in another way.
        if (!KrAccountKindIsResult(t.Kind) && t.TaxCategory != ktcNone)
            return Format(QStringLiteral("Konto %s: kategoria podatkowa na koncie bilansowym."), t.Number);
    }
    return {};
}

// Makes all its tests before the first save and throws when one fails, so a refused call leaves
// the year as it was. The kind is the caller's choice and is not compared with
// KrChartTemplateForYear. Returns how many accounts were saved.
int TKrChartTemplates::Apply(TKrRepository* ARepository, qint32 AYearId, TKrChartTemplateKind AKind, const QString& AUser)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Wzorcowy plan kont wymaga repozytorium ksiąg."));
    // Comes before the year is read, so a user without the right learns nothing about whether the
    // id exists.
    RequireKrPermission(KrFunctionAccounts, upAdd);
    TKrYear year;
    if (!ARepository->FindYear(AYearId, year))
        throw EKrError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    // Takes the company from the year found, not from the caller, who passes no company id; the
    // same id is given to the new accounts below.
    ARepository->RequireBooksCompany(year.CompanyId);
    if (year.IsClosed())
        throw EKrError(Format(QStringLiteral("Rok obrotowy %s jest zamknięty - zmiany nie są możliwe."), year.DisplayName()));
    // One existing account is enough to refuse, so a template is not merged with accounts entered
    // by hand, and a second call for the same year fails here.
    if (!ARepository->GetAccounts(AYearId).isEmpty())
        throw EKrError(Format(QStringLiteral("Rok %s ma już plan kont - wzorzec można zastosować tylko w roku bez kont."),
                              year.DisplayName()));
    // Depends on the unit type of the year and not on AKind, because the accounts have to carry
    // markers valid for that year even if the chosen chart was made for another type of unit.
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(kmfS12_1, year.UnitType);
    const TKrTemplateAccounts accounts = KrChartTemplateAccounts(AKind);
    // The saves share one transaction because a partly written chart would block the next attempt:
    // the test for existing accounts above would refuse it. The sorted list also means that a
    // parent such as 750 is saved before 750-01.
    ARepository->InTransaction([&] {
        for (const TKrTemplateAccount& t : accounts) {
            TKrAccount a = t.ToAccount(year.CompanyId, AYearId);
            // An unknown marker is emptied instead of stopping the whole chart, and the account is
            // saved without it. If, for example, the non-profit chart goes into a year whose
            // dictionary has no B6PAI, account 800 is stored with an empty S_12_1 marker for the
            // user to fill. The S_12_3 marker is passed on as the template has it.
            if (!MarkerExists(dictionary, a.MarkerS12_1))
                a.MarkerS12_1.clear();
            if (!MarkerExists(dictionary, a.MarkerS12_2))
                a.MarkerS12_2.clear();
            ARepository->SaveAccountUnchecked(a, AUser);
        }
    });
    return static_cast<int>(accounts.size());
}

// Proposes a kind from the digits of the number alone, by group first and then by the second or
// third digit. It does not consult the template tables, which state the kind of their own accounts
// themselves, so a change in one place does not reach the other.
TKrAccountKind KrSuggestAccountKind(const QString& ANumber)
{
    const QString synthetic = SyntheticAccountNumber(ANumber);
    // A number with fewer than two characters gets a space, which equals none of the digits tested
    // below; the general answer of the group then applies.
    const QChar second = synthetic.size() >= 2 ? synthetic.at(1) : QChar(u' ');
    switch (AccountGroup(ANumber)) {
    case 0:
        // 070 and 071 give kakLiability, 010 and 080 give kakAsset.
        return second == u'7' ? kakLiability : kakAsset;
    case 2:
        // 290 gives kakLiability, while settlement accounts such as 201 or 240 can have a balance
        // on either side and give kakAssetLiability.
        return second == u'9' ? kakLiability : kakAssetLiability;
    case 4:
    case 5:
        return kakCost;
    case 7:
        // In this group a three-digit number ending in 1 is taken as the cost that belongs to a
        // revenue: 731 beside 730, 751 beside 750. The second digit must be 1 to 9, which keeps
        // 701, a sales revenue, out of the rule. So 711 gives kakCost, while 701 and 730 give
        // kakRevenue.
        if (synthetic.size() == 3 && second >= u'1' && second <= u'9' && synthetic.at(2) == u'1')
            return kakCost;
        return kakRevenue;
    case 8:
        // 820 and 860 hold a result that may be a profit or a loss, hence kakAssetLiability. 870
        // and 871 are the income tax and give kakCost, and the rest of the group, such as 800 or
        // 840, gives kakLiability.
        if (second == u'2' || second == u'6')
            return kakAssetLiability;
        return second == u'7' ? kakCost : kakLiability;
    case 9:
        return kakOffBalance;
    default:
        // Groups 1, 3 and 6 end up here, and so does any other value AccountGroup may return. The
        // answer is a proposal for them too: 100 and 310 fit it.
        return kakAsset;
    }
}
