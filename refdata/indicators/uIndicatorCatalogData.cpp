// The catalog data: the 101 definitions in their fixed order and the legal basis of each group.

#include "refdata/indicators/uIndicatorCatalogData.h"

#include <iterator>

namespace {

using G = TIndicatorGroup;
using U = TIndicatorUnit;

// Each row fills the fields in the order TIndicatorDefinition declares them: code, group, name,
// unit, legal basis, optional flag. Code, name and legal basis are all strings, so two of them
// swapped still compile, while a swapped group and unit do not. Rows of one group stand together
// and the groups follow the order of TIndicatorGroup; a new row belongs inside its group's block
// to keep that. Codes are unique, in capital ASCII letters, digits and underscores. No row holds a
// rate or limit itself: those are dated and sit in TIndicatorValue, which carries the same kind of
// code.
const TIndicatorDefinitionRow IndicatorDefinitionRows[] = {
    {u"KM_SAMOCHOD_DO_900", G::igMileageRates, u"Samochód osobowy - silnik do 900 cm³", U::iuRatePerKm, u"§ 2 pkt 1 lit. a rozporządzenia MI z 25.03.2002", false},
    {u"KM_SAMOCHOD_PONAD_900", G::igMileageRates, u"Samochód osobowy - silnik powyżej 900 cm³", U::iuRatePerKm, u"§ 2 pkt 1 lit. b rozporządzenia MI z 25.03.2002", false},
    {u"KM_MOTOCYKL", G::igMileageRates, u"Motocykl", U::iuRatePerKm, u"§ 2 pkt 2 rozporządzenia MI z 25.03.2002", false},
    {u"KM_MOTOROWER", G::igMileageRates, u"Motorower", U::iuRatePerKm, u"§ 2 pkt 3 rozporządzenia MI z 25.03.2002", false},
    {u"LIMIT_KM_DO_100K", G::igMileageLimits, u"Gmina lub miasto do 100 000 mieszkańców", U::iuKilometers, u"§ 3 ust. 1 pkt 1 rozporządzenia MI z 25.03.2002", false},
    {u"LIMIT_KM_DO_200K", G::igMileageLimits, u"Gmina lub miasto od 100 001 do 200 000 mieszkańców", U::iuKilometers, u"§ 3 ust. 1 pkt 2 rozporządzenia MI z 25.03.2002", false},
    {u"LIMIT_KM_PONAD_200K", G::igMileageLimits, u"Gmina lub miasto powyżej 200 000 mieszkańców", U::iuKilometers, u"§ 3 ust. 1 pkt 3 rozporządzenia MI z 25.03.2002", false},
    {u"DIETA_KRAJOWA", G::igDomesticAllowances, u"Dieta za dobę podróży krajowej", U::iuAmount, u"§ 7 ust. 1 rozporządzenia MPiPS z 29.01.2013", false},
    {u"DIETA_NOCLEG_LIMIT", G::igDomesticAllowances, u"Limit zwrotu za nocleg (20-krotność diety)", U::iuAmount, u"§ 8 ust. 1 rozporządzenia MPiPS z 29.01.2013", false},
    {u"DIETA_NOCLEG_RYCZALT", G::igDomesticAllowances, u"Ryczałt za nocleg (150% diety)", U::iuAmount, u"§ 8 ust. 3 rozporządzenia MPiPS z 29.01.2013", false},
    {u"DIETA_DOJAZDY_RYCZALT", G::igDomesticAllowances, u"Ryczałt na dojazdy komunikacją miejscową (20% diety)", U::iuAmount, u"§ 9 ust. 1 rozporządzenia MPiPS z 29.01.2013", false},
    {u"DIETA_SNIADANIE", G::igDomesticAllowances, u"Zmniejszenie diety - śniadanie", U::iuPercent, u"§ 7 ust. 4 rozporządzenia MPiPS z 29.01.2013", false},
    {u"DIETA_OBIAD", G::igDomesticAllowances, u"Zmniejszenie diety - obiad", U::iuPercent, u"§ 7 ust. 4 rozporządzenia MPiPS z 29.01.2013", false},
    {u"DIETA_KOLACJA", G::igDomesticAllowances, u"Zmniejszenie diety - kolacja", U::iuPercent, u"§ 7 ust. 4 rozporządzenia MPiPS z 29.01.2013", false},
    {u"ZUS_EMERYTALNA", G::igZusRates, u"Składka emerytalna", U::iuPercent, u"Art. 22 ust. 1 pkt 1 ustawy o sus", false},
    {u"ZUS_EMERYTALNA_PLATNIK", G::igZusRates, u"Składka emerytalna - część płatnika", U::iuPercent, u"Art. 16 ust. 1 ustawy o sus", false},
    {u"ZUS_EMERYTALNA_UBEZPIECZONY", G::igZusRates, u"Składka emerytalna - część ubezpieczonego", U::iuPercent, u"Art. 16 ust. 1 ustawy o sus", false},
    {u"ZUS_RENTOWA", G::igZusRates, u"Składki rentowe", U::iuPercent, u"Art. 22 ust. 1 pkt 2 ustawy o sus", false},
    {u"ZUS_RENTOWA_PLATNIK", G::igZusRates, u"Składki rentowe - część płatnika", U::iuPercent, u"Art. 16 ust. 1b ustawy o sus", false},
    {u"ZUS_RENTOWA_UBEZPIECZONY", G::igZusRates, u"Składki rentowe - część ubezpieczonego", U::iuPercent, u"Art. 16 ust. 1b ustawy o sus", false},
    {u"ZUS_CHOROBOWA", G::igZusRates, u"Składka chorobowa", U::iuPercent, u"Art. 22 ust. 1 pkt 3 ustawy o sus", false},
    {u"ZUS_WYPADKOWA", G::igZusRates, u"Składka wypadkowa - płatnik zgłaszający do 9 ubezpieczonych", U::iuPercent, u"Art. 28 ustawy o ubezpieczeniu wypadkowym", false},
    {u"ZUS_FP_FS", G::igZusRates, u"Fundusz Pracy i Fundusz Solidarnościowy", U::iuPercent, u"Przepisy o Funduszu Pracy i Funduszu Solidarnościowym", false},
    {u"ZUS_FGSP", G::igZusRates, u"Fundusz Gwarantowanych Świadczeń Pracowniczych", U::iuPercent, u"Ustawa o ochronie roszczeń pracowniczych w razie niewypłacalności pracodawcy", false},
    {u"ZUS_FEP", G::igZusRates, u"Fundusz Emerytur Pomostowych", U::iuPercent, u"Art. 35 ustawy o emeryturach pomostowych", false},
    {u"ZUS_ZDROWOTNA", G::igZusRates, u"Składka zdrowotna", U::iuPercent, u"Art. 79 ust. 1 ustawy o świadczeniach", false},
    {u"ZUS_ZDROWOTNA_LINIOWY", G::igZusRates, u"Składka zdrowotna - podatek liniowy", U::iuPercent, u"Art. 79 ust. 1a ustawy o świadczeniach", false},
    {u"ZUS_PODSTAWA", G::igZusBases, u"Najniższa podstawa składek przedsiębiorcy (60% prognozowanego przeciętnego wynagrodzenia)", U::iuAmount, u"Art. 18 ust. 8 ustawy o sus", false},
    {u"ZUS_PODSTAWA_PREFERENCYJNA", G::igZusBases, u"Preferencyjna podstawa składek (30% minimalnego wynagrodzenia)", U::iuAmount, u"Art. 18a ustawy o sus", false},
    {u"ZUS_LIMIT_ROCZNY", G::igZusBases, u"Roczny limit podstawy składek emerytalnej i rentowych (30-krotność)", U::iuAmount, u"Art. 19 ust. 1 ustawy o sus", false},
    {u"ZUS_MALY_ZUS_LIMIT_PRZYCHODU", G::igZusBases, u"Mały ZUS plus - limit przychodu poprzedniego roku", U::iuAmount, u"Art. 18c ust. 1 ustawy o sus", false},
    {u"ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY", G::igZusBases, u"Podstawa składki zdrowotnej - urlop wychowawczy", U::iuAmount, u"Art. 81 ustawy o świadczeniach", false},
    {u"ZUS_ZDROWOTNA_PODSTAWA_MIN", G::igZusBases, u"Najniższa podstawa składki zdrowotnej (skala, podatek liniowy)", U::iuAmount, u"Art. 81 ust. 2 ustawy o świadczeniach", false},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1", G::igZusBases, u"Składka zdrowotna, ryczałt - podstawa przy przychodzie do 60 000 zł (60%)", U::iuAmount, u"Art. 81 ust. 2b pkt 1 ustawy o świadczeniach", false},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2", G::igZusBases, u"Składka zdrowotna, ryczałt - podstawa przy przychodzie do 300 000 zł (100%)", U::iuAmount, u"Art. 81 ust. 2b pkt 2 ustawy o świadczeniach", false},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3", G::igZusBases, u"Składka zdrowotna, ryczałt - podstawa przy przychodzie powyżej 300 000 zł (180%)", U::iuAmount, u"Art. 81 ust. 2b pkt 3 ustawy o świadczeniach", false},
    {u"ZUS_ZDROWOTNA_RYCZALT_PROG_1", G::igZusBases, u"Składka zdrowotna, ryczałt - pierwszy próg przychodu", U::iuAmount, u"Art. 81 ust. 2b ustawy o świadczeniach", false},
    {u"ZUS_ZDROWOTNA_RYCZALT_PROG_2", G::igZusBases, u"Składka zdrowotna, ryczałt - drugi próg przychodu", U::iuAmount, u"Art. 81 ust. 2b ustawy o świadczeniach", false},
    {u"ZASILEK_KWOTA_WOLNA_ALIMENTY", G::igZusBases, u"Kwota wolna od potrąceń z zasiłków - egzekucja alimentów (miesięcznie, netto)", U::iuAmount, u"Art. 141 ust. 1 pkt 1 ustawy o emeryturach i rentach z FUS", false},
    {u"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", G::igZusBases, u"Kwota wolna od potrąceń z zasiłków - egzekucja innych należności (miesięcznie, netto)", U::iuAmount, u"Art. 141 ust. 1 pkt 2 ustawy o emeryturach i rentach z FUS", false},
    {u"ODSETKI_USTAWOWE", G::igStatutoryInterest, u"Odsetki ustawowe (kapitałowe)", U::iuPercent, u"Art. 359 § 2 KC", false},
    {u"ODSETKI_ZA_OPOZNIENIE", G::igStatutoryInterest, u"Odsetki ustawowe za opóźnienie", U::iuPercent, u"Art. 481 § 2 KC", false},
    {u"ODSETKI_MAKSYMALNE", G::igStatutoryInterest, u"Odsetki maksymalne (kapitałowe)", U::iuPercent, u"Art. 359 § 2¹ KC", false},
    {u"ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE", G::igStatutoryInterest, u"Odsetki maksymalne za opóźnienie", U::iuPercent, u"Art. 481 § 2¹ KC", false},
    {u"ODSETKI_HANDLOWE", G::igStatutoryInterest, u"Odsetki za opóźnienie w transakcjach handlowych", U::iuPercent, u"Art. 4 pkt 3 lit. b ustawy o przeciwdziałaniu nadmiernym opóźnieniom", false},
    {u"ODSETKI_HANDLOWE_LECZNICZE", G::igStatutoryInterest, u"Odsetki w transakcjach handlowych - dłużnik będący publicznym podmiotem leczniczym", U::iuPercent, u"Art. 4 pkt 3 lit. a ustawy o przeciwdziałaniu nadmiernym opóźnieniom", false},
    {u"ODSETKI_PODATKOWE", G::igTaxArrearsInterest, u"Stawka podstawowa odsetek za zwłokę", U::iuPercent, u"Art. 56 § 1 Ordynacji podatkowej", false},
    {u"ODSETKI_PODATKOWE_OBNIZONE", G::igTaxArrearsInterest, u"Obniżona stawka odsetek za zwłokę (50%)", U::iuPercent, u"Art. 56a Ordynacji podatkowej", false},
    {u"ODSETKI_PODATKOWE_PODWYZSZONE", G::igTaxArrearsInterest, u"Podwyższona stawka odsetek za zwłokę (150%)", U::iuPercent, u"Art. 56b Ordynacji podatkowej", false},
    {u"ODSETKI_PODATKOWE_PROG", G::igTaxArrearsInterest, u"Próg poboru odsetek (odsetek nie pobiera się do tej kwoty)", U::iuAmount, u"Art. 54 § 1 pkt 5 Ordynacji podatkowej", false},
    {u"PIT_SKALA_STAWKA_1", G::igIncomeTaxRates, u"Skala podatkowa - pierwsza stawka", U::iuPercent, u"Art. 27 ust. 1 ustawy o PIT", false},
    {u"PIT_SKALA_STAWKA_2", G::igIncomeTaxRates, u"Skala podatkowa - druga stawka", U::iuPercent, u"Art. 27 ust. 1 ustawy o PIT", false},
    {u"PIT_SKALA_PROG", G::igIncomeTaxRates, u"Skala podatkowa - pierwszy próg dochodu", U::iuAmount, u"Art. 27 ust. 1 ustawy o PIT", false},
    {u"PIT_SKALA_PROG_2", G::igIncomeTaxRates, u"Skala podatkowa - drugi próg dochodu", U::iuAmount, u"Art. 27 ust. 1 ustawy o PIT", true},
    {u"PIT_SKALA_STAWKA_3", G::igIncomeTaxRates, u"Skala podatkowa - trzecia stawka", U::iuPercent, u"Art. 27 ust. 1 ustawy o PIT", true},
    {u"PIT_SKALA_PROG_3", G::igIncomeTaxRates, u"Skala podatkowa - trzeci próg dochodu", U::iuAmount, u"Art. 27 ust. 1 ustawy o PIT", true},
    {u"PIT_SKALA_STAWKA_4", G::igIncomeTaxRates, u"Skala podatkowa - czwarta stawka", U::iuPercent, u"Art. 27 ust. 1 ustawy o PIT", true},
    {u"PIT_KWOTA_WOLNA", G::igIncomeTaxRates, u"Kwota wolna od podatku", U::iuAmount, u"Art. 27 ust. 1 ustawy o PIT", false},
    {u"PIT_KWOTA_ZMNIEJSZAJACA", G::igIncomeTaxRates, u"Kwota zmniejszająca podatek (roczna)", U::iuAmount, u"Art. 27 ust. 1a ustawy o PIT", false},
    {u"PIT_LINIOWY", G::igIncomeTaxRates, u"Podatek liniowy", U::iuPercent, u"Art. 30c ust. 1 ustawy o PIT", false},
    {u"PIT_LINIOWY_LIMIT_ZDROWOTNEJ", G::igIncomeTaxRates, u"Podatek liniowy - roczny limit odliczenia składki zdrowotnej", U::iuAmount, u"Art. 30c ust. 2 pkt 2 ustawy o PIT", false},
    {u"PIT_IP_BOX", G::igIncomeTaxRates, u"IP Box - kwalifikowany dochód z praw własności intelektualnej", U::iuPercent, u"Art. 30ca ust. 1 ustawy o PIT", false},
    {u"PIT_DANINA", G::igIncomeTaxRates, u"Danina solidarnościowa", U::iuPercent, u"Art. 30h ust. 1 ustawy o PIT", false},
    {u"PIT_DANINA_PROG", G::igIncomeTaxRates, u"Danina solidarnościowa - próg dochodów", U::iuAmount, u"Art. 30h ust. 1 ustawy o PIT", false},
    {u"PIT_ULGI_LIMIT", G::igIncomeTaxRates, u"Ulgi dla młodych, na powrót, dla rodzin 4+ i dla seniorów - roczny limit przychodów zwolnionych", U::iuAmount, u"Art. 21 ust. 1 pkt 148 i 152-154 ustawy o PIT", false},
    {u"PIT_RYCZALT_UMOWY", G::igIncomeTaxRates, u"Podatek zryczałtowany - umowy zlecenia i o dzieło do progu kwoty", U::iuPercent, u"Art. 30 ust. 1 pkt 5a ustawy o PIT", false},
    {u"PIT_RYCZALT_UMOWY_PROG", G::igIncomeTaxRates, u"Podatek zryczałtowany - kwota umowy najwyżej", U::iuAmount, u"Art. 30 ust. 1 pkt 5a ustawy o PIT", false},
    {u"RYCZALT_17", G::igIncomeTaxRates, u"Ryczałt - stawka 17%", U::iuPercent, u"Art. 12 ust. 1 pkt 1 ustawy o ryczałcie", false},
    {u"RYCZALT_15", G::igIncomeTaxRates, u"Ryczałt - stawka 15%", U::iuPercent, u"Art. 12 ust. 1 pkt 2 ustawy o ryczałcie", false},
    {u"RYCZALT_14", G::igIncomeTaxRates, u"Ryczałt - stawka 14%", U::iuPercent, u"Art. 12 ust. 1 pkt 2a ustawy o ryczałcie", false},
    {u"RYCZALT_12_5", G::igIncomeTaxRates, u"Ryczałt - stawka 12,5%", U::iuPercent, u"Art. 12 ust. 1 pkt 2b ustawy o ryczałcie", false},
    {u"RYCZALT_12", G::igIncomeTaxRates, u"Ryczałt - stawka 12%", U::iuPercent, u"Art. 12 ust. 1 pkt 2c ustawy o ryczałcie", false},
    {u"RYCZALT_10", G::igIncomeTaxRates, u"Ryczałt - stawka 10%", U::iuPercent, u"Art. 12 ust. 1 pkt 3 ustawy o ryczałcie", false},
    {u"RYCZALT_8_5", G::igIncomeTaxRates, u"Ryczałt - stawka 8,5%", U::iuPercent, u"Art. 12 ust. 1 pkt 4 ustawy o ryczałcie", false},
    {u"RYCZALT_5_5", G::igIncomeTaxRates, u"Ryczałt - stawka 5,5%", U::iuPercent, u"Art. 12 ust. 1 pkt 5 ustawy o ryczałcie", false},
    {u"RYCZALT_3", G::igIncomeTaxRates, u"Ryczałt - stawka 3%", U::iuPercent, u"Art. 12 ust. 1 pkt 6 ustawy o ryczałcie", false},
    {u"RYCZALT_NAJEM_PROG", G::igIncomeTaxRates, u"Ryczałt od najmu prywatnego - próg przychodu dla stawki 8,5%", U::iuAmount, u"Art. 12 ust. 1 pkt 4 lit. a ustawy o ryczałcie", false},
    {u"RYCZALT_LIMIT_PRZYCHODU", G::igIncomeTaxRates, u"Ryczałt - limit przychodu poprzedniego roku", U::iuAmount, u"Art. 6 ust. 4 pkt 1 ustawy o ryczałcie", false},
    {u"RYCZALT_KWARTALNY_LIMIT", G::igIncomeTaxRates, u"Ryczałt kwartalny - limit przychodu poprzedniego roku (200 000 euro)", U::iuAmount, u"Art. 21 ust. 1a ustawy o ryczałcie", false},
    {u"PIT_KASOWY_LIMIT", G::igIncomeTaxRates, u"Metoda kasowa PIT - limit przychodu poprzedniego roku", U::iuAmount, u"Art. 14c ust. 1 pkt 1 ustawy o PIT; art. 6 ust. 1g ustawy o ryczałcie", false},
    {u"CIT_STAWKA", G::igIncomeTaxRates, u"CIT - stawka podstawowa", U::iuPercent, u"Art. 19 ust. 1 pkt 1 ustawy o CIT", false},
    {u"CIT_STAWKA_OBNIZONA", G::igIncomeTaxRates, u"CIT - stawka obniżona (mały podatnik, rozpoczynający działalność)", U::iuPercent, u"Art. 19 ust. 1 pkt 2 ustawy o CIT", false},
    {u"CIT_STAWKA_PODWYZSZONA", G::igIncomeTaxRates, u"CIT - stawka podwyższona (przychody powyżej 50 mln euro, duże grupy)", U::iuPercent, u"Art. 19 ust. 1 pkt 6 ustawy o CIT (od roku podatkowego rozpoczętego po 31.12.2026)", true},
    {u"KUP_PRACA", G::igDeductibleCosts, u"Stosunek pracy - koszty miesięczne", U::iuAmount, u"Art. 22 ust. 2 pkt 1 ustawy o PIT", false},
    {u"KUP_PRACA_ROCZNY_MAKS", G::igDeductibleCosts, u"Kilka stosunków pracy - koszty roczne najwyżej", U::iuAmount, u"Art. 22 ust. 2 pkt 2 ustawy o PIT", false},
    {u"KUP_PRACA_PODWYZSZONE", G::igDeductibleCosts, u"Pracownik dojeżdżający - koszty miesięczne", U::iuAmount, u"Art. 22 ust. 2 pkt 3 ustawy o PIT", false},
    {u"KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS", G::igDeductibleCosts, u"Pracownik dojeżdżający, kilka stosunków pracy - koszty roczne najwyżej", U::iuAmount, u"Art. 22 ust. 2 pkt 4 ustawy o PIT", false},
    {u"KUP_ZLECENIE_DZIELO", G::igDeductibleCosts, u"Umowy zlecenia i o dzieło - koszty ryczałtowe", U::iuPercent, u"Art. 22 ust. 9 pkt 4 ustawy o PIT", false},
    {u"KUP_PRAWA_AUTORSKIE", G::igDeductibleCosts, u"Prawa autorskie i pokrewne - koszty ryczałtowe", U::iuPercent, u"Art. 22 ust. 9 pkt 2-3 ustawy o PIT", false},
    {u"KUP_PRAWA_AUTORSKIE_LIMIT", G::igDeductibleCosts, u"Prawa autorskie - roczny limit kosztów 50%", U::iuAmount, u"Art. 22 ust. 9a ustawy o PIT", false},
    {u"VAT_ZWOLNIENIE_PODMIOTOWE", G::igVatThresholds, u"Zwolnienie podmiotowe - limit sprzedaży", U::iuAmount, u"Art. 113 ust. 1 ustawy o VAT", false},
    {u"VAT_MALY_PODATNIK", G::igVatThresholds, u"Mały podatnik (VAT i PIT) - limit sprzedaży brutto (2 000 000 euro)", U::iuAmount, u"Art. 2 pkt 25 ustawy o VAT; art. 5a pkt 20 ustawy o PIT", false},
    {u"VAT_SPRZEDAZ_NA_ODLEGLOSC", G::igVatThresholds, u"Sprzedaż na odległość w UE - próg (10 000 euro)", U::iuAmount, u"Art. 22a ust. 1 ustawy o VAT", false},
    {u"VAT_MPP_PROG", G::igVatThresholds, u"Mechanizm podzielonej płatności - kwota faktury powyżej", U::iuAmount, u"Art. 108a ust. 1a ustawy o VAT", false},
    {u"VAT_KASA_ZWOLNIENIE", G::igVatThresholds, u"Kasa rejestrująca - limit zwolnienia", U::iuAmount, u"Rozporządzenie MF w sprawie zwolnień z obowiązku stosowania kas rejestrujących", false},
    {u"MINIMALNE_WYNAGRODZENIE", G::igMinimumWage, u"Minimalne wynagrodzenie miesięczne", U::iuAmount, u"Art. 2 ustawy o minimalnym wynagrodzeniu za pracę", false},
    {u"MINIMALNA_STAWKA_GODZINOWA", G::igMinimumWage, u"Minimalna stawka godzinowa", U::iuAmount, u"Art. 2 ust. 3a ustawy o minimalnym wynagrodzeniu za pracę", false},
    {u"PRZECIETNE_PROGNOZOWANE", G::igAverageWage, u"Prognozowane przeciętne wynagrodzenie (ustawa budżetowa)", U::iuAmount, u"Art. 19 ust. 1 ustawy o sus", false},
    {u"PRZECIETNE_IV_KW_Z_ZYSKIEM", G::igAverageWage, u"Przeciętne wynagrodzenie w sektorze przedsiębiorstw w IV kwartale z wypłatami z zysku", U::iuAmount, u"Art. 81 ust. 2b ustawy o świadczeniach", false},
    {u"PRZECIETNE_KWARTALNE", G::igAverageWage, u"Przeciętne wynagrodzenie w gospodarce narodowej w kwartale", U::iuAmount, u"Komunikat Prezesa GUS", false},
    {u"PRZECIETNE_ROCZNE", G::igAverageWage, u"Przeciętne wynagrodzenie w gospodarce narodowej w roku", U::iuAmount, u"Komunikat Prezesa GUS", false},
    {u"ZFSS_PODSTAWA", G::igAverageWage, u"ZFŚS - przeciętne miesięczne wynagrodzenie, podstawa odpisu", U::iuAmount, u"Art. 5 ust. 2 ustawy o zakładowym funduszu świadczeń socjalnych", false},
};

} // namespace

// The table has internal linkage, so this pointer and the one past the end are how other units
// reach it. The rows have static storage, so the pointer stays valid for the whole run and the
// caller must not free it. Walking from here gives the definitions in table order.
const TIndicatorDefinitionRow* IndicatorDefinitionRowsBegin() { return std::begin(IndicatorDefinitionRows); }
// Points one past the last row: it may be compared with, but never dereferenced. std::end takes
// the length from the array type, so an added or removed row moves this bound with no count to
// keep in step. That works only here, where the array and its size are visible, which is why both
// bounds are functions and not left to the caller.
const TIndicatorDefinitionRow* IndicatorDefinitionRowsEnd() { return std::end(IndicatorDefinitionRows); }

// Returns the legal basis of a whole group, with fuller titles of the acts than the short
// references in the rows; when a regulation is replaced, both places have to be changed. The
// result points to a string literal, so it needs no freeing, outlives every caller and is never
// null. The texts are char16_t literals with Polish letters, § and superscripts, and they come out
// right only if the compiler reads the file in the encoding it was saved in.
const char16_t* IndicatorGroupLegalBasisText(TIndicatorGroup AGroup)
{
    // There is one case for each of the twelve enumerators and no default, so a compiler that
    // checks switches over enums can warn when a new group has no text. IndicatorGroupCount in the
    // header is a separate literal that does not follow the enum, so a new group means changing
    // the enum, that count and this switch together.
    switch (AGroup) {
    // Goes with the four rows split by kind of vehicle, the only ones measured in iuRatePerKm. The
    // two car rows meet at 900 cm³: an engine of exactly 900 belongs to KM_SAMOCHOD_DO_900, one of
    // 901 to KM_SAMOCHOD_PONAD_900.
    case G::igMileageRates:
        return u"Art. 34a ustawy z 6 września 2001 r. o transporcie drogowym; § 2 rozporządzenia Ministra Infrastruktury z 25 marca 2002 r. w sprawie warunków ustalania oraz sposobu dokonywania zwrotu kosztów używania do celów służbowych samochodów osobowych, motocykli i motorowerów niebędących własnością pracodawcy (Dz.U. 2002 nr 27 poz. 271 ze zm., stawki: Dz.U. 2023 poz. 5); art. 23 ust. 1 pkt 36 ustawy o PIT.";
    // Goes with the only rows in iuKilometers, so their values are distances and not money. The
    // bands close at the top: 100 000 residents fall under LIMIT_KM_DO_100K, 100 001 and 200 000
    // under LIMIT_KM_DO_200K, and 200 001 under LIMIT_KM_PONAD_200K.
    case G::igMileageLimits:
        return u"§ 3 i § 4 rozporządzenia Ministra Infrastruktury z 25 marca 2002 r. (Dz.U. 2002 nr 27 poz. 271 ze zm.) - jazdy lokalne; art. 21 ust. 1 pkt 23b ustawy o PIT.";
    // This group mixes units: the three meal reductions are percentages, the other rows are
    // amounts, so the unit has to be read from the row and not assumed for the group. The names
    // tie three amounts to the daily allowance, yet each is an indicator of its own and the table
    // computes none of them. By those names an allowance of 40.00 would go with 800.00 for the
    // lodging limit, 60.00 for the lodging lump sum and 8.00 for local travel.
    case G::igDomesticAllowances:
        return u"Art. 77⁵ Kodeksu pracy; rozporządzenie Ministra Pracy i Polityki Społecznej z 29 stycznia 2013 r. w sprawie należności przysługujących pracownikowi zatrudnionemu w państwowej lub samorządowej jednostce sfery budżetowej z tytułu podróży służbowej (Dz.U. 2013 poz. 167 ze zm., dieta: Dz.U. 2022 poz. 2302); art. 21 ust. 1 pkt 16 lit. a i art. 23 ust. 1 pkt 52 ustawy o PIT.";
    // Every row of this group is a percentage. The pension and disability contributions have three
    // rows each, the whole rate and the payer's and insured person's parts; a sum over the group
    // would therefore count them twice. The text also spells out the acts that the rows shorten to
    // "ustawy o sus" and "ustawy o świadczeniach".
    case G::igZusRates:
        return u"Art. 22 ustawy z 13 października 1998 r. o systemie ubezpieczeń społecznych; ustawa z 30 października 2002 r. o ubezpieczeniu społecznym z tytułu wypadków przy pracy i chorób zawodowych (stopa wypadkowa); przepisy o Funduszu Pracy, Funduszu Solidarnościowym, Funduszu Gwarantowanych Świadczeń Pracowniczych i Funduszu Emerytur Pomostowych; art. 79 ustawy z 27 sierpnia 2004 r. o świadczeniach opieki zdrowotnej finansowanych ze środków publicznych (składka zdrowotna).";
    // All rows here are amounts. Group membership comes from the Group field and not from the
    // code's prefix: the two ZASILEK_ rows belong here beside the ZUS_ ones, which is why the text
    // ends with the rules on deductions from benefits. The 60 000 and 300 000 in the names of the
    // lump-sum bases are plain text, while the thresholds are indicators of their own,
    // ZUS_ZDROWOTNA_RYCZALT_PROG_1 and _PROG_2. If a threshold changes, the names do not follow.
    case G::igZusBases:
        return u"Art. 18 ust. 8, art. 18a, art. 18c i art. 19 ust. 1 ustawy o systemie ubezpieczeń społecznych; art. 81 ustawy o świadczeniach opieki zdrowotnej finansowanych ze środków publicznych; ustawa budżetowa i komunikaty Prezesa GUS (przeciętne wynagrodzenie); art. 139-141 ustawy o emeryturach i rentach z FUS i komunikaty Prezesa ZUS (kwoty wolne od potrąceń z zasiłków).";
    // Every row here is a percentage. The ODSETKI_ prefix is shared with the tax arrears group
    // that follows, so a search by prefix would mix civil and commercial interest with tax
    // interest; select by group instead.
    case G::igStatutoryInterest:
        return u"Art. 359 § 2-2¹ i art. 481 § 2-2¹ Kodeksu cywilnego (obwieszczenia Ministra Sprawiedliwości); art. 4 pkt 3, art. 10 i art. 11c ustawy z 8 marca 2013 r. o przeciwdziałaniu nadmiernym opóźnieniom w transakcjach handlowych (obwieszczenia ministra właściwego do spraw gospodarki).";
    // Three rows are percentages, but ODSETKI_PODATKOWE_PROG is an amount, and by its name
    // interest is not charged up to and including it, so only a sum above it counts. The 50% and
    // 150% in the names are shares of the basic rate, not the values of the rows: a basic rate of
    // 10% would give 5% and 15%.
    case G::igTaxArrearsInterest:
        return u"Art. 53, art. 54 § 1 pkt 5, art. 56, 56a, 56b i art. 63 § 1 Ordynacji podatkowej (obwieszczenia Ministra Finansów); art. 23 ustawy o systemie ubezpieczeń społecznych (zaległe składki).";
    // Covers the largest group, with percentages and amounts side by side. In the tax scale the
    // rates are numbered from 1, while the first threshold is PIT_SKALA_PROG with no number and
    // the next ones are _PROG_2 and _PROG_3. A scale has one threshold fewer than rates: two rates
    // need only PIT_SKALA_PROG, four need all three. The steps beyond the second rate, and
    // CIT_STAWKA_PODWYZSZONA, are the rows marked optional.
    case G::igIncomeTaxRates:
        return u"Art. 27 ust. 1 i 1a, art. 30c, art. 30ca i art. 30h ustawy o PIT; art. 12 ustawy z 20 listopada 1998 r. o zryczałtowanym podatku dochodowym od niektórych przychodów osiąganych przez osoby fizyczne; limit odliczenia składki zdrowotnej - art. 30c ust. 2 pkt 2 ustawy o PIT.";
    case G::igDeductibleCosts:
        return u"Art. 22 ust. 2, 9 i 9a ustawy o PIT.";
    // All rows here are amounts. The figures in euro appear only in the names; a definition has no
    // currency field, so the unit alone does not tell that a limit was set in euro.
    case G::igVatThresholds:
        return u"Art. 2 pkt 25, art. 21, art. 22a, art. 99 ust. 2-3, art. 108a ust. 1a i art. 113 ustawy o VAT; rozporządzenie Ministra Finansów w sprawie zwolnień z obowiązku prowadzenia ewidencji przy zastosowaniu kas rejestrujących.";
    // The monthly wage and the hourly rate are both iuAmount, so only the code tells them apart.
    // Another group leans on this one: by its name ZUS_PODSTAWA_PREFERENCYJNA is 30% of the
    // minimum wage, so a wage of 5 000.00 would go with a base of 1 500.00.
    case G::igMinimumWage:
        return u"Art. 2 i art. 8a ustawy z 10 października 2002 r. o minimalnym wynagrodzeniu za pracę; coroczne rozporządzenie Rady Ministrów (ogłaszane do 15 września).";
    // The rows differ in the period they describe (forecast, fourth quarter, any quarter, year),
    // so one cannot stand in for another. By their names ZUS_PODSTAWA is 60% of the forecast wage
    // and ZUS_LIMIT_ROCZNY thirty times it: a forecast of 9 000.00 would go with 5 400.00 and 270
    // 000.00. These are stored as separate indicators, so a new forecast does not alter them in
    // this table.
    case G::igAverageWage:
        return u"Ustawa budżetowa (prognozowane przeciętne wynagrodzenie, art. 19 ust. 1 ustawy o systemie ubezpieczeń społecznych); komunikaty i obwieszczenia Prezesa GUS (przeciętne wynagrodzenie w gospodarce narodowej; w sektorze przedsiębiorstw w IV kwartale z wypłatami z zysku - art. 81 ust. 2b ustawy o świadczeniach opieki zdrowotnej).";
    }
    // Reached only by a value outside the enumerators, such as a number cast to TIndicatorGroup.
    // An empty text and not a null pointer keeps the result usable as a string, and it also gives
    // the function a return on every path.
    return u"";
}
