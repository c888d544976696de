/*
 * Holds the rows of the equity statement, of two cash-flow variants and of the income-tax
 * reconciliation in one constant table, next to a table of named account groups that the row
 * formulas mention in braces. A request for a part filters the rows by part code, turns each into
 * a position and replaces every {GROUP} with the account conditions of the requested structure, so
 * one set of formulas serves non-profit organisations and the other structures alike. Positions
 * are built afresh on each call and nothing is cached. A group name that is not in the table ends
 * the build with EKrStatementError.
 */
#include "ledger/statements/uKrStatementExtraDefinitions.h"

#include "platform/rtl/Format.h"

#include <iterator>

namespace {

// Equity, then the indirect and the direct cash flow, then the income-tax reconciliation; printed order.
const TKrExtraPositionData KrExtraRows[] = {
    {7, "I", "", 0, false, true, false, "I", "-SO({EQ})", "Kapitał (fundusz) własny na początek okresu (BO)"},
    {7, "I_1", "I", 1, true, false, false, "-", "0", "– zmiany przyjętych zasad (polityki) rachunkowości"},
    {7, "I_2", "I", 1, true, false, false, "-", "0", "– korekty błędów"},
    {7, "IA", "", 0, false, false, false, "I.a", "@I+@I_1+@I_2", "Kapitał (fundusz) własny na początek okresu (BO), po korektach"},
    {7, "IA_1", "IA", 1, false, false, false, "1.", "-SO({CAP1})", "Kapitał (fundusz) podstawowy na początek okresu"},
    {7, "IA_1_1", "IA_1", 2, false, false, false, "1.1", "@IA_1_1_A-@IA_1_1_B", "Zmiany kapitału (funduszu) podstawowego"},
    {7, "IA_1_1_A", "IA_1_1", 3, false, false, false, "a)", "OM({CAP1})", "zwiększenie (z tytułu)"},
    {7, "IA_1_1_A_1", "IA_1_1_A", 4, true, false, false, "-", "OM({CAP1})", "– wydania udziałów (emisji akcji)"},
    {7, "IA_1_1_B", "IA_1_1", 3, false, false, false, "b)", "OW({CAP1})", "zmniejszenie (z tytułu)"},
    {7, "IA_1_1_B_1", "IA_1_1_B", 4, true, false, false, "-", "OW({CAP1})", "– umorzenia udziałów (akcji)"},
    {7, "IA_1_2", "IA_1", 2, true, false, false, "1.2", "-SZ({CAP1})", "Kapitał (fundusz) podstawowy na koniec okresu"},
    {7, "IA_2", "IA", 1, false, false, false, "2.", "-SO({CAP2})", "Kapitał (fundusz) zapasowy na początek okresu"},
    {7, "IA_2_1", "IA_2", 2, false, false, false, "2.1", "@IA_2_1_A-@IA_2_1_B", "Zmiany kapitału (funduszu) zapasowego"},
    {7, "IA_2_1_A", "IA_2_1", 3, false, false, false, "a)", "OM({CAP2})", "zwiększenie (z tytułu)"},
    {7, "IA_2_1_A_1", "IA_2_1_A", 4, true, false, false, "-", "OM({CAP2WS})", "– emisji akcji powyżej wartości nominalnej"},
    {7, "IA_2_1_A_2", "IA_2_1_A", 4, true, false, false, "-", "0", "– podziału zysku (ustawowo)"},
    {7, "IA_2_1_A_3", "IA_2_1_A", 4, true, false, false, "-", "0", "– podziału zysku (ponad wymaganą ustawowo minimalną wartość)"},
    {7, "IA_2_1_B", "IA_2_1", 3, false, false, false, "b)", "OW({CAP2})", "zmniejszenie (z tytułu)"},
    {7, "IA_2_1_B_1", "IA_2_1_B", 4, true, false, false, "-", "0", "– pokrycia straty"},
    {7, "IA_2_2", "IA_2", 2, true, false, false, "2.2", "-SZ({CAP2})", "Stan kapitału (funduszu) zapasowego na koniec okresu"},
    {7, "IA_3", "IA", 1, false, false, false, "3.", "-SO({CAP3})", "Kapitał (fundusz) z aktualizacji wyceny na początek okresu – zmiany przyjętych zasad (polityki) rachunkowości"},
    {7, "IA_3_1", "IA_3", 2, false, false, false, "3.1", "@IA_3_1_A-@IA_3_1_B", "Zmiany kapitału (funduszu) z aktualizacji wyceny"},
    {7, "IA_3_1_A", "IA_3_1", 3, true, false, false, "a)", "OM({CAP3})", "zwiększenie (z tytułu)"},
    {7, "IA_3_1_B", "IA_3_1", 3, false, false, false, "b)", "OW({CAP3})", "zmniejszenie (z tytułu)"},
    {7, "IA_3_1_B_1", "IA_3_1_B", 4, true, false, false, "-", "0", "– zbycia środków trwałych"},
    {7, "IA_3_2", "IA_3", 2, true, false, false, "3.2", "-SZ({CAP3})", "Kapitał (fundusz) z aktualizacji wyceny na koniec okresu"},
    {7, "IA_4", "IA", 1, false, false, false, "4.", "-SO({CAP4})", "Pozostałe kapitały (fundusze) rezerwowe na początek okresu"},
    {7, "IA_4_1", "IA_4", 2, false, false, false, "4.1", "@IA_4_1_A-@IA_4_1_B", "Zmiany pozostałych kapitałów (funduszy) rezerwowych"},
    {7, "IA_4_1_A", "IA_4_1", 3, true, false, false, "a)", "OM({CAP4})", "zwiększenie (z tytułu)"},
    {7, "IA_4_1_B", "IA_4_1", 3, true, false, false, "b)", "OW({CAP4})", "zmniejszenie (z tytułu)"},
    {7, "IA_4_2", "IA_4", 2, true, false, false, "4.2", "-SZ({CAP4})", "Pozostałe kapitały (fundusze) rezerwowe na koniec okresu"},
    {7, "IA_5", "IA", 1, false, false, false, "5.", "-SO({RET})", "Zysk (strata) z lat ubiegłych na początek okresu"},
    {7, "IA_5_1", "IA_5", 2, false, false, false, "5.1", "-SO-({RET})", "Zysk z lat ubiegłych na początek okresu"},
    {7, "IA_5_1_1", "IA_5_1", 3, true, false, false, "-", "0", "– zmiany przyjętych zasad (polityki) rachunkowości"},
    {7, "IA_5_1_2", "IA_5_1", 3, true, false, false, "-", "0", "– korekty błędów"},
    {7, "IA_5_2", "IA_5", 2, false, false, false, "5.2", "@IA_5_1+@IA_5_1_1+@IA_5_1_2", "Zysk z lat ubiegłych na początek okresu, po korektach"},
    {7, "IA_5_2_A", "IA_5_2", 3, false, false, false, "a)", "OM({RET})", "zwiększenie (z tytułu)"},
    {7, "IA_5_2_A_1", "IA_5_2_A", 4, true, false, false, "-", "0", "– podziału zysku z lat ubiegłych"},
    {7, "IA_5_2_B", "IA_5_2", 3, true, false, false, "b)", "OW({RET})", "zmniejszenie (z tytułu)"},
    {7, "IA_5_3", "IA_5", 2, true, false, false, "5.3", "@IA_5_2+@IA_5_2_A-@IA_5_2_B", "Zysk z lat ubiegłych na koniec okresu"},
    {7, "IA_5_4", "IA_5", 2, false, false, false, "5.4", "-SO+({RET})", "Strata z lat ubiegłych na początek okresu"},
    {7, "IA_5_4_1", "IA_5_4", 3, true, false, false, "-", "0", "– zmiany przyjętych zasad (polityki) rachunkowości"},
    {7, "IA_5_4_2", "IA_5_4", 3, true, false, false, "-", "0", "– korekty błędów"},
    {7, "IA_5_5", "IA_5", 2, false, false, false, "5.5", "@IA_5_4+@IA_5_4_1+@IA_5_4_2", "Strata z lat ubiegłych na początek okresu, po korektach"},
    {7, "IA_5_5_A", "IA_5_5", 3, false, false, false, "a)", "0", "zwiększenie (z tytułu)"},
    {7, "IA_5_5_A_1", "IA_5_5_A", 4, true, false, false, "-", "0", "– przeniesienia straty z lat ubiegłych do pokrycia"},
    {7, "IA_5_5_B", "IA_5_5", 3, true, false, false, "b)", "0", "zmniejszenie (z tytułu)"},
    {7, "IA_5_6", "IA_5", 2, true, false, false, "5.6", "@IA_5_5-@IA_5_5_A+@IA_5_5_B", "Strata z lat ubiegłych na koniec okresu"},
    {7, "IA_5_7", "IA_5", 2, true, false, false, "5.7", "@IA_5_3+@IA_5_6", "Zysk (strata) z lat ubiegłych na koniec okresu"},
    {7, "IA_6", "IA", 1, false, false, false, "6.", "@IA_6_A+@IA_6_B+@IA_6_C", "Wynik netto"},
    {7, "IA_6_A", "IA_6", 2, true, false, false, "a)", "ZN", "zysk netto"},
    {7, "IA_6_B", "IA_6", 2, true, false, false, "b)", "SN", "strata netto"},
    {7, "IA_6_C", "IA_6", 2, true, false, false, "c)", "-SZ({DRAW})", "odpisy z zysku"},
    {7, "II", "", 0, true, true, false, "II", "@IA_1_2+@IA_2_2+@IA_3_2+@IA_4_2+@IA_5_7+@IA_6", "Kapitał (fundusz) własny na koniec okresu (BZ)"},
    {7, "III", "", 0, true, true, false, "III", "@II", "Kapitał (fundusz) własny, po uwzględnieniu proponowanego podziału zysku (pokrycia straty)"},
    {5, "A", "", 0, false, false, true, "", "", "Przepływy środków pieniężnych z działalności operacyjnej"},
    {5, "A_I", "A", 1, true, false, false, "", "RZIS", "Zysk (strata) netto"},
    {5, "A_II", "A", 1, false, false, false, "", "CH", "Korekty razem"},
    {5, "A_II_1", "A_II", 2, true, false, false, "", "OM({U})", "Amortyzacja"},
    {5, "A_II_2", "A_II", 2, true, false, false, "", "0", "Zyski (straty) z tytułu różnic kursowych"},
    {5, "A_II_3", "A_II", 2, true, false, false, "", "0", "Odsetki i udziały w zyskach (dywidendy)"},
    {5, "A_II_4", "A_II", 2, true, false, false, "", "OM({FAG})+OM({IPG})+OM({FINR})+OM({FINON})-OW({U})-OM({FAREV})+OW({FAREV})-OM({FINREVR})+OW({FINREVR})-OM({FINREVO})+OW({FINREVO})", "Zysk (strata) z działalności inwestycyjnej"},
    {5, "A_II_5", "A_II", 2, true, false, false, "", "OM({RES})-OW({RES})", "Zmiana stanu rezerw"},
    {5, "A_II_6", "A_II", 2, true, false, false, "", "OM({INV})-OW({INV})", "Zmiana stanu zapasów"},
    {5, "A_II_7", "A_II", 2, true, false, false, "", "OM({REC})-OW({REC})", "Zmiana stanu należności"},
    {5, "A_II_8", "A_II", 2, true, false, false, "", "OM({STL})-OW({STL})", "Zmiana stanu zobowiązań krótkoterminowych, z wyjątkiem pożyczek i kredytów"},
    {5, "A_II_9", "A_II", 2, true, false, false, "", "OM({ACC})-OW({ACC})", "Zmiana stanu rozliczeń międzyokresowych"},
    {5, "A_II_10", "A_II", 2, true, false, false, "", "OM({IMP})-OW({IMP})", "Inne korekty"},
    {5, "A_III", "A", 1, true, false, false, "", "@A_I+@A_II", "Przepływy pieniężne netto z działalności operacyjnej (I±II)"},
    {5, "B", "", 0, false, false, true, "", "", "Przepływy środków pieniężnych z działalności inwestycyjnej"},
    {5, "B_I", "B", 1, false, false, false, "", "CH", "Wpływy"},
    {5, "B_I_1", "B_I", 2, true, false, false, "", "OM({FAREV})-OW({FAREV})", "Zbycie wartości niematerialnych i prawnych oraz rzeczowych aktywów trwałych"},
    {5, "B_I_2", "B_I", 2, true, false, false, "", "0", "Zbycie inwestycji w nieruchomości oraz wartości niematerialne i prawne"},
    {5, "B_I_3", "B_I", 2, false, false, false, "", "CH", "Z aktywów finansowych, w tym:"},
    {5, "B_I_3_A", "B_I_3", 3, true, false, false, "", "OM({FINREVR})-OW({FINREVR})+OM({FINRL})", "w jednostkach powiązanych"},
    {5, "B_I_3_B", "B_I_3", 3, false, false, false, "", "CH", "w pozostałych jednostkach"},
    {5, "B_I_3_B_1", "B_I_3_B", 4, true, false, false, "", "OM({FINREVO})-OW({FINREVO})", "– zbycie aktywów finansowych"},
    {5, "B_I_3_B_2", "B_I_3_B", 4, true, false, false, "", "0", "– dywidendy i udziały w zyskach"},
    {5, "B_I_3_B_3", "B_I_3_B", 4, true, false, false, "", "OM({FINOL})", "– spłata udzielonych pożyczek długoterminowych"},
    {5, "B_I_3_B_4", "B_I_3_B", 4, true, false, false, "", "0", "– odsetki"},
    {5, "B_I_3_B_5", "B_I_3_B", 4, true, false, false, "", "0", "– inne wpływy z aktywów finansowych"},
    {5, "B_I_4", "B_I", 2, true, false, false, "", "OM({OI})", "Inne wpływy inwestycyjne"},
    {5, "B_II", "B", 1, false, false, false, "", "CH", "Wydatki"},
    {5, "B_II_1", "B_II", 2, true, false, false, "", "OW({FAG})", "Nabycie wartości niematerialnych i prawnych oraz rzeczowych aktywów trwałych"},
    {5, "B_II_2", "B_II", 2, true, false, false, "", "OW({IPG})", "Inwestycje w nieruchomości oraz wartości niematerialne i prawne"},
    {5, "B_II_3", "B_II", 2, false, false, false, "", "CH", "Na aktywa finansowe, w tym:"},
    {5, "B_II_3_A", "B_II_3", 3, true, false, false, "", "OW({FINR})+OW({FINRL})", "w jednostkach powiązanych"},
    {5, "B_II_3_B", "B_II_3", 3, false, false, false, "", "CH", "w pozostałych jednostkach"},
    {5, "B_II_3_B_1", "B_II_3_B", 4, true, false, false, "", "OW({FINON})", "– nabycie aktywów finansowych"},
    {5, "B_II_3_B_2", "B_II_3_B", 4, true, false, false, "", "OW({FINOL})", "– udzielone pożyczki długoterminowe"},
    {5, "B_II_4", "B_II", 2, true, false, false, "", "OW({OI})", "Inne wydatki inwestycyjne"},
    {5, "B_III", "B", 1, true, false, false, "", "@B_I-@B_II", "Przepływy pieniężne netto z działalności inwestycyjnej (I–II)"},
    {5, "C", "", 0, false, false, true, "", "", "Przepływy środków pieniężnych z działalności finansowej"},
    {5, "C_I", "C", 1, false, false, false, "", "CH", "Wpływy"},
    {5, "C_I_1", "C_I", 2, true, false, false, "", "OM({CAPIN})+OM({DUE})-OW({DUE})", "Wpływy netto z wydania udziałów (emisji akcji) i innych instrumentów kapitałowych oraz dopłat do kapitału"},
    {5, "C_I_2", "C_I", 2, true, false, false, "", "OM({LOANS})", "Kredyty i pożyczki"},
    {5, "C_I_3", "C_I", 2, true, false, false, "", "OM({BONDS})", "Emisja dłużnych papierów wartościowych"},
    {5, "C_I_4", "C_I", 2, true, false, false, "", "OM({OFL})+OM({OLTL})", "Inne wpływy finansowe"},
    {5, "C_II", "C", 1, false, false, false, "", "CH", "Wydatki"},
    {5, "C_II_1", "C_II", 2, true, false, false, "", "OW({OWN})-OM({OWN})", "Nabycie udziałów (akcji) własnych"},
    {5, "C_II_2", "C_II", 2, true, false, false, "", "OW({EQ})-OM({EQ})+OM({CAPIN})", "Dywidendy i inne wypłaty na rzecz właścicieli"},
    {5, "C_II_3", "C_II", 2, true, false, false, "", "0", "Inne, niż wypłaty na rzecz właścicieli, wydatki z tytułu podziału zysku"},
    {5, "C_II_4", "C_II", 2, true, false, false, "", "OW({LOANS})", "Spłaty kredytów i pożyczek"},
    {5, "C_II_5", "C_II", 2, true, false, false, "", "OW({BONDS})", "Wykup dłużnych papierów wartościowych"},
    {5, "C_II_6", "C_II", 2, true, false, false, "", "0", "Z tytułu innych zobowiązań finansowych"},
    {5, "C_II_7", "C_II", 2, true, false, false, "", "OW({OFL})", "Płatności zobowiązań z tytułu umów leasingu finansowego"},
    {5, "C_II_8", "C_II", 2, true, false, false, "", "0", "Odsetki"},
    {5, "C_II_9", "C_II", 2, true, false, false, "", "OW({OLTL})", "Inne wydatki finansowe"},
    {5, "C_III", "C", 1, true, false, false, "", "@C_I-@C_II", "Przepływy pieniężne netto z działalności finansowej (I–II)"},
    {5, "D", "", 0, true, false, false, "", "@A_III+@B_III+@C_III", "Przepływy pieniężne netto razem (A.III±B.III±C.III)"},
    {5, "E", "", 0, false, false, false, "", "OW({CASH})-OM({CASH})", "Bilansowa zmiana stanu środków pieniężnych, w tym:"},
    {5, "E_1", "E", 1, true, false, false, "", "0", "– zmiana stanu środków pieniężnych z tytułu różnic kursowych"},
    {5, "F", "", 0, true, true, false, "", "SO({CASH})", "Środki pieniężne na początek okresu"},
    {5, "G", "", 0, false, true, false, "", "SZ({CASH})", "Środki pieniężne na koniec okresu (F±D), w tym:"},
    {5, "G_1", "G", 1, true, false, false, "", "0", "– o ograniczonej możliwości dysponowania"},
    {6, "A", "", 0, false, false, true, "", "", "Przepływy środków pieniężnych z działalności operacyjnej"},
    {6, "A_I", "A", 1, false, false, false, "", "CH", "Wpływy"},
    {6, "A_I_1", "A_I", 2, true, false, false, "", "PW({SALESIN})", "Sprzedaż"},
    {6, "A_I_2", "A_I", 2, true, false, false, "", "PW(*)-@A_I_1-@B_I-@C_I", "Inne wpływy z działalności operacyjnej"},
    {6, "A_II", "A", 1, false, false, false, "", "CH", "Wydatki"},
    {6, "A_II_1", "A_II", 2, true, false, false, "", "PR({SUPPL})", "Dostawy i usługi"},
    {6, "A_II_2", "A_II", 2, true, false, false, "", "PR({WAGES})", "Wynagrodzenia netto"},
    {6, "A_II_3", "A_II", 2, true, false, false, "", "PR({SOCIAL})", "Ubezpieczenia społeczne i zdrowotne oraz inne świadczenia"},
    {6, "A_II_4", "A_II", 2, true, false, false, "", "PR({TAXES})", "Podatki i opłaty o charakterze publicznoprawnym"},
    {6, "A_II_5", "A_II", 2, true, false, false, "", "PR(*)-@A_II_1-@A_II_2-@A_II_3-@A_II_4-@B_II-@C_II", "Inne wydatki operacyjne"},
    {6, "A_III", "A", 1, true, false, false, "", "@A_I-@A_II", "Przepływy pieniężne netto z działalności operacyjnej (I–II)"},
    {6, "B", "", 0, false, false, true, "", "", "Przepływy środków pieniężnych z działalności inwestycyjnej"},
    {6, "B_I", "B", 1, false, false, false, "", "CH", "Wpływy"},
    {6, "B_I_1", "B_I", 2, true, false, false, "", "PW({FAREV};{FAG};{U})", "Zbycie wartości niematerialnych i prawnych oraz rzeczowych aktywów trwałych"},
    {6, "B_I_2", "B_I", 2, true, false, false, "", "PW({IPG})", "Zbycie inwestycji w nieruchomości oraz wartości niematerialne i prawne"},
    {6, "B_I_3", "B_I", 2, false, false, false, "", "CH", "Z aktywów finansowych, w tym:"},
    {6, "B_I_3_A", "B_I_3", 3, true, false, false, "", "PW({FINR};{FINRL};{FINREVR};{FININR})", "w jednostkach powiązanych"},
    {6, "B_I_3_B", "B_I_3", 3, false, false, false, "", "CH", "w pozostałych jednostkach"},
    {6, "B_I_3_B_1", "B_I_3_B", 4, true, false, false, "", "PW({FINON};{FINREVO})", "– zbycie aktywów finansowych"},
    {6, "B_I_3_B_2", "B_I_3_B", 4, true, false, false, "", "PW({DIVO})", "– dywidendy i udziały w zyskach"},
    {6, "B_I_3_B_3", "B_I_3_B", 4, true, false, false, "", "PW({FINOL})", "– spłata udzielonych pożyczek długoterminowych"},
    {6, "B_I_3_B_4", "B_I_3_B", 4, true, false, false, "", "PW({INTO})", "– odsetki"},
    {6, "B_I_3_B_5", "B_I_3_B", 4, true, false, false, "", "0", "– inne wpływy z aktywów finansowych"},
    {6, "B_I_4", "B_I", 2, true, false, false, "", "PW({OI})", "Inne wpływy inwestycyjne"},
    {6, "B_II", "B", 1, false, false, false, "", "CH", "Wydatki"},
    {6, "B_II_1", "B_II", 2, true, false, false, "", "PR({FAG})", "Nabycie wartości niematerialnych i prawnych oraz rzeczowych aktywów trwałych"},
    {6, "B_II_2", "B_II", 2, true, false, false, "", "PR({IPG})", "Inwestycje w nieruchomości oraz wartości niematerialne i prawne"},
    {6, "B_II_3", "B_II", 2, false, false, false, "", "CH", "Na aktywa finansowe, w tym:"},
    {6, "B_II_3_A", "B_II_3", 3, true, false, false, "", "PR({FINR};{FINRL})", "w jednostkach powiązanych"},
    {6, "B_II_3_B", "B_II_3", 3, false, false, false, "", "CH", "w pozostałych jednostkach"},
    {6, "B_II_3_B_1", "B_II_3_B", 4, true, false, false, "", "PR({FINON})", "– nabycie aktywów finansowych"},
    {6, "B_II_3_B_2", "B_II_3_B", 4, true, false, false, "", "PR({FINOL})", "– udzielone pożyczki długoterminowe"},
    {6, "B_II_4", "B_II", 2, true, false, false, "", "PR({OI})", "Inne wydatki inwestycyjne"},
    {6, "B_III", "B", 1, true, false, false, "", "@B_I-@B_II", "Przepływy pieniężne netto z działalności inwestycyjnej (I–II)"},
    {6, "C", "", 0, false, false, true, "", "", "Przepływy środków pieniężnych z działalności finansowej"},
    {6, "C_I", "C", 1, false, false, false, "", "CH", "Wpływy"},
    {6, "C_I_1", "C_I", 2, true, false, false, "", "PW({EQ};{DUE})", "Wpływy netto z wydania udziałów (emisji akcji) i innych instrumentów kapitałowych oraz dopłat do kapitału"},
    {6, "C_I_2", "C_I", 2, true, false, false, "", "PW({LOANS})", "Kredyty i pożyczki"},
    {6, "C_I_3", "C_I", 2, true, false, false, "", "PW({BONDS})", "Emisja dłużnych papierów wartościowych"},
    {6, "C_I_4", "C_I", 2, true, false, false, "", "PW({OFL};{OLTL})", "Inne wpływy finansowe"},
    {6, "C_II", "C", 1, false, false, false, "", "CH", "Wydatki"},
    {6, "C_II_1", "C_II", 2, true, false, false, "", "PR({OWN})", "Nabycie udziałów (akcji) własnych"},
    {6, "C_II_2", "C_II", 2, true, false, false, "", "PR({EQ})", "Dywidendy i inne wypłaty na rzecz właścicieli"},
    {6, "C_II_3", "C_II", 2, true, false, false, "", "0", "Inne, niż wypłaty na rzecz właścicieli, wydatki z tytułu podziału zysku"},
    {6, "C_II_4", "C_II", 2, true, false, false, "", "PR({LOANS})", "Spłaty kredytów i pożyczek"},
    {6, "C_II_5", "C_II", 2, true, false, false, "", "PR({BONDS})", "Wykup dłużnych papierów wartościowych"},
    {6, "C_II_6", "C_II", 2, true, false, false, "", "0", "Z tytułu innych zobowiązań finansowych"},
    {6, "C_II_7", "C_II", 2, true, false, false, "", "PR({OFL})", "Płatności zobowiązań z tytułu umów leasingu finansowego"},
    {6, "C_II_8", "C_II", 2, true, false, false, "", "PR({INTCOST})", "Odsetki"},
    {6, "C_II_9", "C_II", 2, true, false, false, "", "PR({OLTL})", "Inne wydatki finansowe"},
    {6, "C_III", "C", 1, true, false, false, "", "@C_I-@C_II", "Przepływy pieniężne netto z działalności finansowej (I–II)"},
    {6, "D", "", 0, true, false, false, "", "@A_III+@B_III+@C_III", "Przepływy pieniężne netto, razem (A.III±B.III±C.III)"},
    {6, "E", "", 0, false, false, false, "", "OW({CASH})-OM({CASH})", "Bilansowa zmiana stanu środków pieniężnych, w tym:"},
    {6, "E_1", "E", 1, true, false, false, "", "0", "– zmiana stanu środków pieniężnych z tytułu różnic kursowych"},
    {6, "F", "", 0, true, true, false, "", "SO({CASH})", "Środki pieniężne na początek okresu"},
    {6, "G", "", 0, false, true, false, "", "SZ({CASH})", "Środki pieniężne na koniec okresu (F±D), w tym:"},
    {6, "G_1", "G", 1, true, false, false, "", "0", "– o ograniczonej możliwości dysponowania"},
    {8, "P_ID_1", "", 0, true, true, false, "A", "RZIS+OW({TAXCOST})-OM({TAXCOST})", "Zysk (strata) brutto za dany rok"},
    {8, "P_ID_2", "", 0, true, true, false, "B", "T(B)", "Przychody zwolnione z opodatkowania (trwałe różnice pomiędzy zyskiem/stratą dla celów rachunkowych a dochodem/stratą dla celów podatkowych)"},
    {8, "P_ID_3", "", 0, true, true, false, "C", "T(C)", "Przychody niepodlegające opodatkowaniu w roku bieżącym"},
    {8, "P_ID_4", "", 0, true, true, false, "D", "T(D)", "Przychody podlegające opodatkowaniu w roku bieżącym, ujęte w księgach rachunkowych lat ubiegłych"},
    {8, "P_ID_5", "", 0, true, true, false, "E", "T(E)", "Koszty niestanowiące kosztów uzyskania przychodów (trwałe różnice pomiędzy zyskiem/stratą dla celów rachunkowych a dochodem/stratą dla celów podatkowych)"},
    {8, "P_ID_6", "", 0, true, true, false, "F", "T(F)", "Koszty nieuznawane za koszty uzyskania przychodów w bieżącym roku"},
    {8, "P_ID_7", "", 0, true, true, false, "G", "T(G)", "Koszty uznawane za koszty uzyskania przychodów w roku bieżącym ujęte w księgach lat ubiegłych"},
    {8, "P_ID_8", "", 0, true, true, false, "H", "T(H)", "Strata z lat ubiegłych"},
    {8, "P_ID_9", "", 0, true, true, false, "I", "T(I)", "Inne zmiany podstawy opodatkowania"},
    {8, "P_ID_10", "", 0, true, true, false, "J", "T(J)", "Podstawa opodatkowania podatkiem dochodowym"},
    {8, "P_ID_11", "", 0, true, true, false, "K", "T(K)", "Podatek dochodowy"},
};

// Each group has two condition lists, the first for the other structures and the second for
// non-profit organisations. A semicolon separates alternatives, so a restriction must be repeated
// in each: FAG writes &!~U&!~A after both of its prefixes. Groups feed residual rows too. In part
// 6, A_I_2 is PW(*) less A_I_1, B_I and C_I: with 1000 received, 700 in A_I_1, 100 in B_I and 50
// in C_I it shows 150. Widening a group moves money out of that residual, and an account matched
// by the groups of two deducted rows is subtracted twice.
const TKrExtraGroupData KrExtraGroups[] = {
    {"CASH", "BABIII1c*", "B6ABIII_inne*&!~A&#1*", "środki pieniężne i inne aktywa pieniężne (organizacje: konta zespołu 1 ze znacznikiem inne krótkoterminowe aktywa finansowe)"},
    {"U", "~U", "~U", "umorzenie wartości niematerialnych, środków trwałych i inwestycji w nieruchomości"},
    {"FAG", "BAAI*&!~U&!~A;BAAII*&!~U&!~A", "B6AAI*&!~U&!~A;B6AAII*&!~U&!~A", "wartości niematerialne i prawne, rzeczowe aktywa trwałe (wartość początkowa)"},
    {"IPG", "BAAIV1*&!~U&!~A;BAAIV2*&!~U&!~A", "B6AAIV1*&!~U&!~A;B6AAIV2*&!~U&!~A", "inwestycje w nieruchomości i wartości niematerialne i prawne (wartość początkowa)"},
    {"IMP", "BAAI*&~A;BAAII*&~A;BAAIV*&~A;BABIII1a*&~A;BABIII1b*&~A;BABIII2*&~A", "B6AAI*&~A;B6AAII*&~A;B6AAIV*&~A;B6ABIII*&~A", "odpisy aktualizujące aktywów trwałych i inwestycji"},
    {"FINR", "BAAIV3a*&!~UP&!~A;BABIII1a*&!~UP&!~A", "", "aktywa finansowe w jednostkach powiązanych (bez pożyczek)"},
    {"FINRL", "BAAIV3a*&~UP&!~A;BABIII1a*&~UP&!~A", "", "pożyczki udzielone jednostkom powiązanym"},
    {"FINON", "BAAIV3b*&!~UP&!~A;BAAIV3c*&!~UP&!~A;BABIII1b*&!~UP&!~A", "B6AAIV3*&!~up&!~A;B6ABIII_uia*&!~A;B6ABIII_ipw*&!~A;B6ABIII_inne*&!~A&!#1*", "aktywa finansowe w pozostałych jednostkach (bez pożyczek)"},
    {"FINOL", "BAAIV3b*&~UP&!~A;BAAIV3c*&~UP&!~A;BABIII1b*&~UP&!~A", "B6AAIV3*&~up&!~A;B6ABIII_up*&!~A", "pożyczki udzielone pozostałym jednostkom"},
    {"OI", "BAAIV4*&!~A;BABIII2*&!~A", "B6AAIV4*&!~A", "inne inwestycje długo- i krótkoterminowe"},
    {"REC", "BAAIII*;BABII*", "B6AAIII*;B6ABII*", "należności długo- i krótkoterminowe"},
    {"INV", "BABI*", "B6ABI*", "zapasy"},
    {"ACC", "BAAV*;BABIV*;BPBIV*", "B6AAV*;B6ABIV*;B6PBIV", "rozliczenia międzyokresowe czynne i bierne"},
    {"RES", "BPBI*", "B6PBI", "rezerwy na zobowiązania"},
    {"STL", "BPBIII*&!BPBIII3a&!BPBIII3b&!BPBIII3c", "B6PBIII", "zobowiązania krótkoterminowe bez kredytów, pożyczek, dłużnych papierów i innych zobowiązań finansowych"},
    {"LOANS", "BPBII3a;BPBIII3a", "", "kredyty i pożyczki"},
    {"BONDS", "BPBII3b;BPBIII3b", "", "dłużne papiery wartościowe"},
    {"OFL", "BPBII3c;BPBIII3c", "", "inne zobowiązania finansowe (w tym leasing finansowy)"},
    {"OLTL", "BPBII1;BPBII2;BPBII3d;BPBII3e", "B6PBII", "pozostałe zobowiązania długoterminowe"},
    {"CAPIN", "BPAI;BPAIIWS", "B6PAI", "kapitał (fundusz) podstawowy i nadwyżka wartości emisyjnej"},
    {"EQ", "BPA*", "B6PA*", "kapitał (fundusz) własny"},
    {"DUE", "BAC", "B6AC", "należne wpłaty na kapitał (fundusz) podstawowy"},
    {"OWN", "BAD", "", "udziały (akcje) własne"},
    {"CAP1", "BPAI", "B6PAI", "kapitał (fundusz) podstawowy"},
    {"CAP2", "BPAII*", "", "kapitał (fundusz) zapasowy"},
    {"CAP2WS", "BPAIIWS", "", "nadwyżka wartości emisyjnej nad wartością nominalną udziałów (akcji)"},
    {"CAP3", "BPAIII*", "", "kapitał (fundusz) z aktualizacji wyceny"},
    {"CAP4", "BPAIV*", "B6PAII", "pozostałe kapitały (fundusze) rezerwowe"},
    {"RET", "BPAV*;BPAVI", "B6PAIII;B6PAIV", "zysk (strata) z lat ubiegłych i niepodzielony wynik roku poprzedniego"},
    {"DRAW", "BPAVII", "", "odpisy z zysku netto w ciągu roku obrotowego"},
    {"FAREV", "RPDI*", "R6I", "przychody ze zbycia niefinansowych aktywów trwałych"},
    {"FINREVR", "RPGIII*&~POW", "", "przychody z rozchodu aktywów finansowych w jednostkach powiązanych"},
    {"FINREVO", "RPGIII*&~POZ", "R6KIII", "przychody z rozchodu aktywów finansowych w pozostałych jednostkach"},
    {"FININR", "RPGIa*;RPGII*&~POW", "", "dywidendy i odsetki od jednostek powiązanych"},
    {"DIVO", "RPGIb*", "R6KI", "dywidendy i udziały w zyskach od pozostałych jednostek"},
    {"INTO", "RPGII*&~POZ", "R6KII", "odsetki od pozostałych jednostek"},
    {"INTCOST", "RPHI*", "R6LI", "odsetki (koszty finansowe)"},
    {"TAXCOST", "RPJ*;RPK*", "R6N", "podatek dochodowy i pozostałe obowiązkowe zmniejszenia zysku"},
    {"SALESIN", "BABII1a*;BABII2a*;BABII3a*;BPBIII3e;RPAI*;RPAIV*", "B6ABII*&#20*;R6AII_sprzedaz;R6DI", "należności z tytułu dostaw i usług, zaliczki otrzymane, przychody ze sprzedaży"},
    {"SUPPL", "BPBIII1a*;BPBIII2a*;BPBIII3d*;BABI*;RPBII;RPBIII;RPBVII;RPBVIII*;RKBI*;RKD;RKE", "B6PBIII&#20*;B6ABI*;R6B*;R6EI;R6G", "zobowiązania z tytułu dostaw i usług, zapasy, koszty działalności"},
    {"WAGES", "BPBIII3h;RPBV", "B6PBIII&#23*", "wynagrodzenia"},
    {"SOCIAL", "#225*;RPBVI*", "#225*", "ubezpieczenia społeczne i zdrowotne (konto 225)"},
    {"TAXES", "BPBIII3g&!#225*;BABII3b;RPBIV*;RPJ*", "B6PBIII&#22*&!#225*;R6N", "podatki i opłaty publicznoprawne"},
};

} // namespace

// The count is taken from the array itself, so a new row needs no second edit here. The cast turns
// the unsigned result of std::size into the int that KrExtraPositionRow takes as its index; the
// table is far too small for it to overflow.
int KrExtraPositionCount() { return static_cast<int>(std::size(KrExtraRows)); }

// Gives the raw row, whose formula still contains {GROUP} placeholders; MakeExtraPosition is what
// expands them. AIndex is not checked and must lie between 0 and KrExtraPositionCount() - 1, as
// reading outside the array is undefined behaviour. The index runs over the whole table, where the
// parts follow each other as 7, 5, 6 and 8, so it is not the number of a row within its part. The
// reference stays valid for the whole run because the array has static storage.
const TKrExtraPositionData& KrExtraPositionRow(int AIndex) { return KrExtraRows[AIndex]; }

// Upper bound for walking the groups by index; like the row count it follows the array without
// further edits.
int KrExtraGroupCount() { return static_cast<int>(std::size(KrExtraGroups)); }

// Gives both condition lists of a group at once, whereas ExtraGroupAccounts picks one by
// structure. AIndex must lie between 0 and KrExtraGroupCount() - 1 and is not checked.
const TKrExtraGroupData& KrExtraGroupRow(int AIndex) { return KrExtraGroups[AIndex]; }

// Looks a group up by name and returns its condition list for the structure. The result is plain
// text in the condition language, ready to stand as a formula argument. For LOANS with ANonProfit
// false it is "BPBII3a;BPBIII3a", and for EQ it is "BPA*" or, with ANonProfit true, "B6PA*".
QString ExtraGroupAccounts(const QString& AGroupName, bool ANonProfit)
{
    // A linear search is enough for a table this short. The whole name is compared, so CAP2 does
    // not pick up CAP2WS, and case is ignored, so {cap2} works like {CAP2}. Blanks are not
    // trimmed: a name written with a space inside the braces is not found. Names must stay unique
    // even when case is ignored, because the first match wins and a later duplicate would never be
    // reached.
    for (const TKrExtraGroupData& g : KrExtraGroups)
        if (AGroupName.compare(QLatin1String(g.Name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(ANonProfit ? g.NonProfit : g.Other);
    // An unknown name is an error in a formula, not a group without accounts. Throwing keeps a
    // misspelt group from turning into a line that quietly shows a wrong amount. The exception
    // passes through ExpandExtraFormula and MakeExtraPosition up to whoever asked for the
    // positions.
    throw EKrStatementError(Format(QStringLiteral("Nieznana grupa kont formuły: %s."), AGroupName));
}

// Replaces each {GROUP} by its account conditions in one pass from left to right. "PW({EQ};{DUE})"
// becomes "PW(BPA*;BAC)", or "PW(B6PA*;B6AC)" for a non-profit organisation. The replacement is
// purely textual: a restriction written after a placeholder would attach only to the last
// alternative of the list, so {LOANS}&~A would give "BPBII3a;BPBIII3a&~A". Restrictions therefore
// belong inside the group table. Inserted text is not scanned again, so a group cannot refer to
// another group.
QString ExpandExtraFormula(const QString& AFormula, bool ANonProfit)
{
    QString r;
    // Only a starting capacity. A formula without placeholders fits exactly, while one with long
    // condition lists grows past it and the string reallocates as needed.
    r.reserve(AFormula.size());
    qsizetype i = 0;
    while (i < AFormula.size()) {
        // Everything outside braces is copied as it stands, including operators, @ references and
        // a closing brace that has no opening one. The syntax of the formula is not checked here.
        if (AFormula.at(i) != u'{') {
            r += AFormula.at(i++);
            continue;
        }
        // The nearest closing brace ends the placeholder, so braces cannot be nested: "{A{B}"
        // would be looked up as the name "A{B" and rejected as an unknown group.
        const qsizetype close = AFormula.indexOf(u'}', i);
        // indexOf returns -1 when the brace is never closed. Without this test the length passed
        // to mid would be negative, which Qt takes as "up to the end", and the index would then be
        // set back to 0 and the scan would start over.
        if (close < 0)
            throw EKrStatementError(Format(QStringLiteral("Formuła „%s”: brak nawiasu „}”."), AFormula));
        // The offsets cut off both braces. In "-SO({EQ})" the opening brace is at 4 and the
        // closing one at 7, so mid(5, 2) yields "EQ" and the finished text is "-SO(BPA*)" for the
        // other structures.
        r += ExtraGroupAccounts(AFormula.mid(i + 1, close - i - 1), ANonProfit);
        // Continues behind the closing brace, at 8 in the example above. If the index stayed on
        // the opening brace, the same group would be appended without end.
        i = close + 1;
    }
    return r;
}

// Turns a table row into the position type shared with the rest of the statement code. The row
// itself knows nothing of the structure; AStructure enters as a plain field and through the choice
// of condition lists in the formula. Building can throw EKrStatementError when the formula names
// an unknown group or leaves a brace open.
TKrStatementPosition MakeExtraPosition(TKrStatementStructure AStructure, const TKrExtraPositionData& ARow)
{
    TKrStatementPosition p;
    p.Structure = AStructure;
    // The table stores the part as a number, which is converted back here. ExtraPositions and
    // FindExtraPosition go the other way with KrStatementPartCode, so the two conversions have to
    // stay inverse to each other for a position to carry the part it was asked for.
    p.Part = KrStatementPartFromCode(ARow.P);
    p.Element = QString::fromLatin1(ARow.E);
    // The parent is given by element name, and element names repeat between parts: A_I exists in
    // both part 5 and part 6. A parent, like an @ reference in a formula, therefore has to be
    // resolved among the positions of the same part.
    p.Parent = QString::fromLatin1(ARow.Par);
    p.Level = ARow.L;
    // Names contain Polish letters and dashes, which take several bytes in UTF-8. Reading them as
    // Latin-1, as is done for the plain ASCII columns, would turn each such character into two or
    // more wrong ones.
    p.Name = QString::fromUtf8(ARow.N);
    // The same value for every row, since the table has no column for the side.
    p.Side = kssComputed;
    p.Leaf = ARow.Leaf;
    p.Required = ARow.Req;
    p.Container = ARow.Cont;
    // The printed symbol is not a key. "a)" stands on IA_1_1_A as well as on IA_2_1_A, so lookups
    // go by Element.
    p.Code = QString::fromLatin1(ARow.Sym);
    // Expansion happens here, so the stored formula is already specific to the structure and
    // contains no braces. Only kssNonProfit selects the non-profit lists; every other structure
    // shares the first list. A position must therefore not be reused for a different structure by
    // changing its Structure field alone: "OM({CAP4})" has become "OM(BPAIV*)" in one case and
    // "OM(B6PAII)" in the other.
    p.Formula = ExpandExtraFormula(QString::fromLatin1(ARow.F), AStructure == kssNonProfit);
    return p;
}

// Returns the positions of one part in table order, which is the printed order and puts a parent
// before its children. A part without rows in the table gives an empty list, not an error.
// Formulas may point forward: in part 6, A_I_2 subtracts @B_I and @C_I, which come later. The list
// order is thus no order of calculation, and a single pass from top to bottom cannot evaluate it.
TKrStatementPositions ExtraPositions(TKrStatementStructure AStructure, TKrStatementPart APart)
{
    const int part = KrStatementPartCode(APart);
    TKrStatementPositions r;
    // The whole table is scanned and not cut off at the first row of another part, so the result
    // would stay complete even if the rows of a part were not adjacent. One bad formula in the
    // part makes the whole call throw.
    for (const TKrExtraPositionData& row : KrExtraRows)
        if (row.P == part)
            r.append(MakeExtraPosition(AStructure, row));
    return r;
}

// Finds a single position by part and element name. Both are needed, because names such as B_I
// occur in more than one part. Returns false when nothing matches, and APosition is then a default
// position. AElement must not refer to a field of APosition, for example its Parent, since that
// field is cleared before the search reads the name.
bool FindExtraPosition(TKrStatementStructure AStructure, TKrStatementPart APart, const QString& AElement,
                       TKrStatementPosition& APosition)
{
    // Clearing first means a caller that passes in a used position never keeps old values after a
    // failed search. It also holds when the expansion throws, as the assignment below is then not
    // reached.
    APosition = TKrStatementPosition();
    const int part = KrStatementPartCode(APart);
    // The element comparison is case-sensitive, unlike the group lookup. Only the matching row is
    // converted, so a faulty formula in another row does not disturb this call.
    for (const TKrExtraPositionData& row : KrExtraRows)
        if (row.P == part && AElement == QLatin1String(row.E)) {
            APosition = MakeExtraPosition(AStructure, row);
            return true;
        }
    return false;
}

// Gives the conditions that mark an account as cash. They come from the same CASH group that rows
// E, F and G of both cash-flow variants use, so a change to the group reaches the balances in
// those rows and the users of this method together. The text is already free of braces. The lookup
// throws if the CASH row is ever removed or renamed in the group table.
QString CashAccounts(TKrStatementStructure AStructure)
{
    return ExtraGroupAccounts(QStringLiteral("CASH"), AStructure == kssNonProfit);
}
