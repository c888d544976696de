/*
 * Holds the ribbon as two constant tables that meet only through text keys. VerbilGroupPlaces
 * gives each group its tab and the keys of its main and secondary items; VerbilDocumentItems gives
 * the caption, icon, hint, right and condition behind those keys which belong to the documents
 * hub. Keys such as KR_JOURNALS or STOCK stand in the first table without a row in the second.
 * Nothing checks the spelling at compile time, so renaming a key, or moving an item to another
 * group, means changing both tables together.
 */
#include "shell/uVerbilRibbonItems.h"

// Groups of one tab stand next to each other, and the order of rows carries the layout, so a new
// group belongs inside the run of its tab rather than at the end of the table. Group names are
// unique over the whole table, not only within a tab. This matters because the rows of
// VerbilDocumentItems name a group without its tab: a second "VAT" under another tab would leave
// that reference ambiguous.
const QList<TVerbilGroupPlace>& VerbilGroupPlaces()
{
    // In each row the first list leads the group and the second follows it. In "Sprzedaż",
    // INVOICES and FISCAL come first, then PROFORMAS, RECURRING_INVOICES, ShowPendingDrafts and
    // FISCAL_OBLIGATION. Either list may be empty: "Zakupy" has no secondary items and "Kursy i
    // wskaźniki" has no main ones, so code walking the table must not take the first element of a
    // list unasked. The literals hold Polish letters and become QString as UTF-8, so the file has
    // to stay saved in that encoding.
    static const QList<TVerbilGroupPlace> places = {
        {"Start", "Księgowanie", {"KR_DOCUMENTS", "KR_POSTING"}, {"KR_JOURNALS", "KR_PERIODS", "KR_ACCRUALS"}},
        {"Start", "Sprzedaż", {"INVOICES", "FISCAL"}, {"PROFORMAS", "RECURRING_INVOICES", "ShowPendingDrafts", "FISCAL_OBLIGATION"}},
        {"Start", "Zakupy", {"PURCHASES"}, {}},
        {"Start", "KSeF", {"KSEF_INBOX"}, {"ShowKsefSettings"}},
        {"Start", "Dokumenty", {"ScanDocument", "DOCUMENTS"}, {"ShowOcrSettings"}},
        {"Kartoteki", "Kontrahenci", {"CONTRACTORS"}, {"WHITE_LIST"}},
        {"Kartoteki", "Majątek", {"FIXED_ASSETS"}, {"FIXED_ASSET_CONSTRUCTIONS", "VEHICLES", "VEHICLE_MILEAGE"}},
        {"Kartoteki", "Kursy i wskaźniki", {}, {"EXCHANGE_RATES", "INDICATORS"}},
        {"Kartoteki", "Towary i magazyn", {"PRODUCTS", "STOCK"},
         {"PRODUCTS_SERVICES", "STOCK_PRICELISTS", "STOCK_ORDERS", "STOCK_INVENTORY", "STOCK_BATCHES", "STOCK_ASSEMBLY"}},
        {"Księgi", "Ustawienia ksiąg", {"KR_CHART", "KR_YEARS"}, {"KR_COMPANY", "KR_POLICY", "KR_IMPORT", "KR_SOURCE_SETTINGS"}},
        {"Księgi", "Schematy", {"KR_SCHEMES"}, {"KR_CATEGORY_ACCOUNTS"}},
        {"Księgi", "Zamknięcie roku", {"KR_YEAR_CLOSING"}, {"KR_CLOSING_SETTINGS"}},
        {"Księgi", "Zestawienia", {"KR_TURNOVERS"}, {"KR_LEDGER"}},
        {"Księgi", "Sprawozdawczość", {"KR_STATEMENT", "KR_JPK"}, {"KR_JPK_ST", "KR_STATEMENT_DEFINITIONS"}},
        {"Podatki", "CIT", {"KR_CIT_ADVANCES", "KR_CIT8"}, {}},
        {"Podatki", "VAT", {"JPK_VAT"}, {"ShowJpkFa", "VAT_UE", "ShowVatProportion", "VAT_EXEMPTION"}},
        {"Podatki", "Korekty", {"CORRECTIONS"}, {}},
        {"Podatki", "Ustawienia", {"ShowVatSettings", "KR_CIT_SETTINGS"}, {}},
        {"Finanse", "Bank", {"ShowBankStatement", "TRANSFERS"}, {"ShowCompanyAccounts"}},
        {"Finanse", "Rozrachunki", {"KR_SETTLEMENTS", "DOCUMENT_SETTLEMENTS"}, {"PAYMENT_REMINDERS", "ArrearsInterest", "KR_FX_VALUATION"}},
        {"Finanse", "Kasa gotówkowa", {"CASH_DOCUMENTS"}, {"CASH_REPORTS", "CASH_DESKS"}},
        {"Finanse", "Delegacje", {"DELEGACJE"}, {"DELEGACJE_DIETY", "DELEGACJE_USTAWIENIA"}},
        {"Pelvan i płace", "Pelvan", {"PELVAN_OSOBY", "PELVAN_UMOWY_O_PRACE"},
         {"PELVAN_NIEOBECNOSCI", "PELVAN_CZAS_PRACY", "PELVAN_UPRAWNIENIA_RODZICIELSKIE", "PELVAN_DYZURY_MEDYCZNE", "PELVAN_NAUCZYCIELE"}},
        {"Pelvan i płace", "Płace", {"PELVAN_LISTY_PLAC"},
         {"PELVAN_PPK", "PELVAN_POTRACENIA", "PELVAN_PREMIE", "PELVAN_NAGRODY_JUBILEUSZOWE", "PELVAN_ZFSS", "PELVAN_SWIADCZENIE_URLOPOWE",
          "PELVAN_SLOWNIK_SKLADNIKOW"}},
        {"Pelvan i płace", "Umowy cywilnoprawne", {"PELVAN_UMOWY", "PELVAN_RACHUNKI"}, {}},
        {"Pelvan i płace", "Płatnik", {"PELVAN_ZUS_PIT"}, {"PELVAN_USTAWIENIA_PLATNIKA"}},
    };
    // The table is built at the first call and lives until the program ends, so callers may keep
    // the reference. Being const and shared, it holds nothing that depends on the user or the
    // company.
    return places;
}

// A row describes an item but does not place it. DOCUMENT_SETTLEMENTS stands before
// PAYMENT_REMINDERS here, and CASH_DESKS before CASH_DOCUMENTS, yet in VerbilGroupPlaces
// CASH_DOCUMENTS is a main item and CASH_DESKS the last secondary one. The Group written here must
// equal the group whose lists hold the key there. Rights and conditions are only named in the
// rows; no session is looked at while the table is built.
const QList<TVerbilDocumentItem>& VerbilDocumentItems()
{
    using enum TAppIcon;
    using enum TVerbilItemCondition;
    // Fields are filled by position and the trailing ones may be left out: a row ending at the
    // function code is a window needing upView, with no condition. To set a later field, those
    // before it must be spelled out, as in DOCUMENTS, which repeats upView and false to reach
    // vicArchiveUsable. ShowVatSettings fills all ten: TAX_SETTINGS with upEdit, an action,
    // vicNone, and true to have the bindings applied again. The function code need not match the
    // key or the group: ShowJpkFa stands under VAT but asks for the right to INVOICES.
    static const QList<TVerbilDocumentItem> items = {
        {"CONTRACTORS", "Kontrahenci", aiContractor, "Kontrahenci",
         "Kartoteka kontrahentów: dane z REGON, Wykazu VAT i VIES, rachunki, powiązania, historia sprawdzeń", "CONTRACTORS"},
        {"WHITE_LIST", "Biała lista", aiSearch, "Kontrahenci",
         "Biała lista podatników VAT (plik płaski MF), sprawdzenia kontrahentów", "WHITE_LIST"},
        {"FIXED_ASSETS", "Środki trwałe", aiFolder, "Majątek",
         "Środki trwałe i WNiP: amortyzacja podatkowa i plan bilansowy, odpisy aktualizujące, de minimis", "FIXED_ASSETS"},
        {"FIXED_ASSET_CONSTRUCTIONS", "Środki trwałe w budowie", aiAssembly, "Majątek",
         "Środki trwałe w budowie (konto 080): nakłady, przeniesienie na kartę OT, rozchód", "FIXED_ASSETS"},
        {"VEHICLES", "Pojazdy", aiVehicle, "Majątek", "Pojazdy firmy (także elektryczne): odliczenie VAT, limity kosztów, leasing",
         "VEHICLES"},
        {"VEHICLE_MILEAGE", "Ewidencja przebiegu", aiVehicle, "Majątek", "Ewidencja przebiegu pojazdów (pełne odliczenie VAT)",
         "VEHICLES"},
        {"INVOICES", "Faktury sprzedaży", aiEdit, "Sprzedaż",
         "Faktury sprzedaży: korekty, zaliczki, waluty, wersje robocze, wysyłka do KSeF i e-mailem, zapłaty", "INVOICES"},
        {"PROFORMAS", "Pro forma", aiCopy, "Sprzedaż",
         "Faktury pro forma: wystawienie, wydruk i e-mail (nie trafiają do KSeF), faktura VAT na podstawie pro formy", "INVOICES"},
        {"RECURRING_INVOICES", "Faktury cykliczne", aiRefresh, "Sprzedaż",
         "Szablony faktur cyklicznych (abonament, najem, usługi stałe) i faktury do wystawienia na dziś - wysyłka do KSeF i "
         "e-mailem",
         "INVOICES"},
        {"ShowPendingDrafts", "Niezakończone", aiFolder, "Sprzedaż",
         "Niezakończone dokumenty (wersje robocze faktur zalogowanego użytkownika)", "INVOICES", upView, true},
        {"FISCAL", "Kasa fiskalna", aiPrint, "Sprzedaż", "Raporty dobowe i paragony z kas fiskalnych", "FISCAL"},
        {"FISCAL_OBLIGATION", "Obowiązek kasy", aiVerify, "Sprzedaż",
         "Obowiązek ewidencji sprzedaży na kasie rejestrującej: limit 20 000 zł, sprzedaż osobom prywatnym i rolnikom "
         "ryczałtowym, zwolnienia, termin rozpoczęcia",
         "FISCAL"},
        {"PURCHASES", "Dokumenty zakupu", aiDownload, "Zakupy",
         "Dokumenty zakupu (faktury, rachunki, polisy, bilety, noty): pozycje z kontem księgowym, odliczenie VAT, sprawdzenie "
         "dostawcy, karta środka trwałego z pozycji",
         "PURCHASES"},
        {"KSEF_INBOX", "Faktury z KSeF", aiVerify, "KSeF", "Pobieranie faktur zakupu i sprzedaży z KSeF, przeniesienie do rejestrów",
         "KSEF_INBOX"},
        {"ShowKsefSettings", "Ustawienia KSeF", aiSettings, "KSeF", "Środowisko KSeF i dane dostępowe firmy (token, certyfikat)",
         "KSEF_SETTINGS", upView, true},
        {"DOCUMENTS", "Archiwum dokumentów", aiFolder, "Dokumenty",
         "Skany i pliki dokumentów spoza KSeF (faktury papierowe, paragony, umowy): dodawanie z pliku, folderu i skanera, "
         "podgląd, rozpoznawanie tekstu, opis, „Utwórz zakup”",
         "DOCUMENTS", upView, false, vicArchiveUsable},
        {"ScanDocument", "Skanuj dokument", aiPrint, "Dokumenty", "Skan dokumentu ze skanera (WIA) prosto do archiwum dokumentów firmy",
         "DOCUMENTS", upEdit, true, vicScannerUsable},
        {"ShowOcrSettings", "Ustawienia OCR", aiSettings, "Dokumenty",
         "Rozpoznawanie tekstu skanów na tym komputerze: silnik (Windows OCR albo Tesseract), język, kiedy rozpoznawać dokumenty "
         "dodane do archiwum",
         "DOCUMENTS", upView, true, vicArchiveUsable},
        {"JPK_VAT", "Ewidencja VAT i JPK", aiServer, "VAT", "Ewidencja VAT i JPK_V7: plik, deklaracja, wysyłka, UPO, wydruki, uzgodnienie z KSeF",
         "JPK_VAT", upEdit},
        {"ShowJpkFa", "JPK_FA", aiServer, "VAT",
         "Plik JPK_FA faktur sprzedaży na żądanie organu podatkowego (art. 193a Ordynacji podatkowej): faktury bez numeru KSeF "
         "albo wszystkie, sprawdzenie ze schematem MF, zapis XML",
         "INVOICES", upView, true},
        {"VAT_UE", "VAT-UE", aiServer, "VAT", "Informacja podsumowująca VAT-UE: plik, wysyłka, korekty, VIES", "JPK_VAT"},
        {"ShowVatProportion", "Proporcja VAT", aiPercent, "VAT", "Proporcja odliczenia VAT (art. 90) i korekta po roku", "JPK_VAT",
         upView, true},
        {"VAT_EXEMPTION", "Zwolnienie z VAT", aiVerify, "VAT", "Limit zwolnienia podmiotowego z VAT (art. 113) i sprzedaż wliczana do limitu",
         "JPK_VAT", upView, false, vicVatEverExempt},
        {"CORRECTIONS", "Korekty do zrobienia", aiOkAll, "Korekty",
         "Lista okresów i ewidencji do korekty (JPK_VAT, VAT-UE, dziennik ksiąg) po zatwierdzeniu lub cofnięciu zatwierdzenia "
         "dokumentu w zamkniętym okresie: otwarcie dokumentu, oznaczenie jako zrobione, automat „Wykonaj korekty” "
         "(administrator)",
         "CORRECTIONS"},
        {"ShowVatSettings", "Ustawienia VAT", aiSettings, "Ustawienia",
         "Ustawienia VAT spółki: status podatnika, okres JPK_V7, metoda kasowa, urząd skarbowy", "TAX_SETTINGS", upEdit, true, vicNone,
         true},
        {"ShowBankStatement", "Wyciąg bankowy", aiDownload, "Bank", "Wyciąg bankowy: import, rozliczenie zapłat faktur, biała lista, ZAW-NR",
         "SETTLEMENTS", upView, true},
        {"TRANSFERS", "Przelewy", aiDownload, "Bank", "Przelewy i pliki dla banku", "TRANSFERS"},
        {"ShowCompanyAccounts", "Rachunki firmy", aiEdit, "Bank", "Rachunki bankowe firmy (faktury i przelewy)", "TRANSFERS", upView,
         true},
        {"CASH_DESKS", "Kasy", aiCashDesk, "Kasa gotówkowa", "Kasy gotówkowe firmy: numeracja dowodów i raportów, stan początkowy",
         "CASH"},
        {"CASH_DOCUMENTS", "Dowody KP / KW", aiBilling, "Kasa gotówkowa", "Dowody kasowe KP i KW z rozliczeniem faktur", "CASH"},
        {"CASH_REPORTS", "Raporty kasowe", aiPrint, "Kasa gotówkowa", "Raporty kasowe: zamykanie okresów kasy, wydruk", "CASH"},
        {"DOCUMENT_SETTLEMENTS", "Należności i zobowiązania", aiExchangeRate, "Rozrachunki",
         "Należności i zobowiązania z dokumentów (z kont ksiąg dla firmy z księgami): noty odsetkowe, wezwania, potwierdzenia "
         "sald, przelew zobowiązania",
         "SETTLEMENTS"},
        {"ArrearsInterest", "Kalkulator odsetek", aiPercent, "Rozrachunki",
         "Kalkulator odsetek: ustawowe, w transakcjach handlowych, umowne, od zaległości podatkowych i składek ZUS, z wpłatami i "
         "wydrukiem",
         "SETTLEMENTS", upView, true},
        {"PAYMENT_REMINDERS", "Przypomnienia o płatnościach", aiMail, "Rozrachunki",
         "Przypomnienia e-mail o płatnościach przed terminem i po terminie: lista do wysłania z podglądem, historia wysyłek, "
         "ustawienia etapów",
         "SETTLEMENTS"},
    };
    // Rows with IsAction set use mixed-case keys such as ScanDocument, while windows use
    // upper-case ones such as JPK_VAT. Keep to this when adding a row, since the spelling is the
    // same one VerbilGroupPlaces has to repeat.
    return items;
}
