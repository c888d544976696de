/*
 * Builds the default Polish text of each documentation section from a policy context: company,
 * fiscal year, options and program details. KrPolicyTemplateText turns the section into an index
 * into KrPolicySectionWriters, derives the shared values once, lets the chosen writer append its
 * paragraphs, then closes and joins them into one normalised string. KrPolicyTemplateTexts repeats
 * this for all sections. The writers keep no state between calls and pick their wording from the
 * unit type, the legal form and the options alone. The small classification functions near the end
 * decide tax status, non-profit status, court registration and the statement annex, so that
 * sections agree with each other.
 */
#include "ledger/core/uKrPolicyTemplates.h"

#include "ledger/core/uKrChartTemplates.h"
#include "ledger/core/uKrMarkers.h"
#include "platform/rtl/Format.h"

#include <QStringList>

namespace {

// The values every section may use, derived once from the context.
struct TKrPolicyTemplateValues {
    // Held by reference and not copied, so the context must outlive this object.
    // KrPolicyTemplateText meets this by building the values as a local while it still holds the
    // caller's context.
    const TKrPolicyContext& C;
    QString U; // unit name
    // Selects the wording about the entity's own income tax in the fiscal year, period, currency,
    // provision, result and chart sections. False means that the partners or the owner are taxed
    // instead.
    bool T;    // income-tax payer
    // Wider than K being kutNonProfit, because the legal form alone can set it. A foundation kept
    // as kutMicro has N true while its annex is 4, so a writer must choose between N and K with
    // care.
    bool N;    // non-profit
    // The threshold already formatted as an amount. The materiality and accruals sections both
    // print this same string, so they cannot quote different limits.
    QString M; // materiality
    QString P; // program
    QString D; // database
    TKrUnitType K;
    // 1, 4, 5 or 6, taken from the unit type only. The legal form has no influence on it.
    int A; // statement annex

    // The initialiser list follows the order in which the members are declared, which is the order
    // C++ initialises them in whatever the list says. The strings start empty and are filled in
    // the body, because some of them need a fallback after trimming.
    explicit TKrPolicyTemplateValues(const TKrPolicyContext& AContext)
        : C(AContext), T(KrPolicyIsIncomeTaxPayer(AContext)), N(KrPolicyIsNonProfit(AContext)),
          K(AContext.Year.UnitType), A(KrPolicyStatementAnnex(AContext.Year.UnitType))
    {
        // The name falls back to a common noun in the accusative, because KrPolicyBasis places it
        // after the preposition "przez". A replacement in another case would break that sentence.
        U = KrPolicyUnitName(AContext);
        if (U.isEmpty())
            U = QString::fromUtf8("jednostkę");
        M = KrPolicyAmountText(AContext.Options.Materiality);
        // A name made of spaces counts as missing. The fallback is an adjective that completes the
        // phrase "w programie %s" in KrPolicyBookList. KrPolicySystem also relies on this member
        // never being blank when it has no program text of its own.
        P = AContext.System.ProgramName.trimmed();
        if (P.isEmpty())
            P = QString::fromUtf8("księgowym");
        // Trimmed and replaced in the same way as the program name, so the placeholders for the
        // database in the data set and system sections are never filled with an empty string.
        D = AContext.System.Database.trimmed();
        if (D.isEmpty())
            D = QStringLiteral("programu");
    }
};

using TKrParagraphs = QStringList;

// Like every section writer, it appends paragraphs to R in reading order and leaves joining and
// final punctuation to KrPolicyTemplateText. The unit name, board and bookkeeper vary here; the
// rest is fixed wording.
void KrPolicyBasis(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << Format(QStringLiteral("Dokumentacja opisuje zasady (politykę) rachunkowości przyjęte przez %s (dalej: jednostka) zgodnie "
                               "z art. 10 ustawy z dnia 29 września 1994 r. o rachunkowości (dalej: ustawa). Kierownik jednostki "
                               "ustala dokumentację w formie pisemnej i ją aktualizuje (art. 10 ust. 2 ustawy) zarządzeniem, które "
                               "określa datę jej przyjęcia i datę, od której obowiązuje."),
                V.U);
    R << QStringLiteral("W sprawach nieuregulowanych w dokumentacji stosuje się przepisy ustawy, a w sprawach nieuregulowanych "
                        "w ustawie - krajowe standardy rachunkowości wydane przez Komitet Standardów Rachunkowości (art. 10 "
                        "ust. 3 ustawy).");
    R << QStringLiteral("Kierownik jednostki ponosi odpowiedzialność za wykonywanie obowiązków w zakresie rachunkowości, także "
                        "wtedy, gdy prowadzenie ksiąg rachunkowych powierzył innej osobie albo biuru rachunkowemu (art. 4 ust. 5 "
                        "ustawy).");
    // The board line is left out when no names are known, since a label followed by nothing would
    // read as an unfinished sentence. The names are inserted as they come from the context,
    // functions in brackets included.
    if (!V.C.Board.trimmed().isEmpty())
        R << Format(QStringLiteral("Kierownik jednostki: %s."), V.C.Board.trimmed());
    // Unlike the board, the bookkeeper always gets a paragraph. Without a name the sentence refers
    // to the person or office appointed by the head of the entity, so the section still says who
    // keeps the books.
    if (!V.C.Bookkeeper.trimmed().isEmpty())
        R << Format(QStringLiteral("Księgi rachunkowe prowadzi: %s."), V.C.Bookkeeper.trimmed());
    else
        R << QStringLiteral("Księgi rachunkowe prowadzi osoba albo biuro rachunkowe wskazane przez kierownika jednostki.");
    R << QStringLiteral("Księgi rachunkowe prowadzi się w siedzibie jednostki albo w siedzibie biura rachunkowego; o prowadzeniu "
                        "ksiąg poza siedzibą jednostki kierownik jednostki zawiadamia właściwy urząd skarbowy w terminie 15 dni "
                        "od dnia zawarcia umowy (art. 11 ust. 2 ustawy).");
    R << QStringLiteral("Integralną część dokumentacji stanowią załączniki sporządzane z ksiąg: zakładowy plan kont roku "
                        "obrotowego z przyporządkowaniem kont do pozycji sprawozdania finansowego, wykaz kont ksiąg pomocniczych, "
                        "wykaz dzienników częściowych, schematy księgowań i konta kategorii, wykaz zbiorów danych oraz opis "
                        "programu.");
}

// Combines general rules with two variable parts: the materiality threshold and one paragraph
// chosen by the unit type. The simplifications promised in that paragraph are worked out in the
// fixed asset, investment, accrual and provision sections, so a change here has to be carried over
// to those writers.
void KrPolicyMateriality(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Jednostka stosuje przyjęte zasady rachunkowości w sposób ciągły, jednakowo z roku na rok, tak aby dane "
                        "kolejnych lat obrotowych były porównywalne (art. 5 ust. 1 ustawy). Zmiana zasad obowiązuje od "
                        "pierwszego dnia roku obrotowego, a jej przyczyny i skutki jednostka ujawnia w informacji dodatkowej.");
    R << QStringLiteral("Jednostka może stosować uproszczenia, jeżeli nie wywiera to istotnie ujemnego wpływu na rzetelne i jasne "
                        "przedstawienie sytuacji majątkowej i finansowej oraz wyniku finansowego (art. 4 ust. 4 ustawy).");
    // This limit is Options.Materiality. The limit for writing off low-value assets is a separate
    // option printed by KrPolicyFixedAssets, and changing one leaves the other as it was.
    R << Format(QStringLiteral("Próg istotności: za istotne uznaje się pojedyncze pozycje i ich sumy o wartości przekraczającej %s, "
                               "o ile dokumentacja albo przepisy nie stanowią inaczej. Kwoty nieprzekraczające progu ujmuje się "
                               "w sposób uproszczony - w kosztach albo przychodach okresu, w którym powstały, bez rozliczeń "
                               "międzyokresowych i rezerw."),
                V.M);
    // The annex numbers are written out in these literals and do not come from V.A. They have to
    // stay equal to the results of KrPolicyStatementAnnex: 4 for micro, 5 for small, 1 for other
    // and 6 for non-profit. With no default branch, a value outside the four enumerators adds no
    // paragraph.
    switch (V.K) {
    case kutMicro:
        R << QStringLiteral("Jednostka spełnia warunki jednostki mikro (art. 3 ust. 1a ustawy) i korzysta z przewidzianych dla "
                            "niej uproszczeń: sporządza sprawozdanie finansowe według załącznika nr 4 do ustawy, nie ustala "
                            "podatku odroczonego, nie wycenia składników aktywów i pasywów w wartości godziwej i nie rozlicza "
                            "w czasie kosztów nieprzekraczających progu istotności. Spełnienie warunków sprawdza się na koniec "
                            "każdego roku obrotowego.");
        break;
    case kutSmall:
        // The statements about deferred tax and leasing match what the other sections print for
        // kutSmall. KrPolicyProvisions describes deferred tax only for kutOther, and
        // KrPolicyFixedAssets gives small units the lease rule based on tax regulations.
        R << QStringLiteral("Jednostka spełnia warunki jednostki małej (art. 3 ust. 1c ustawy) i sporządza sprawozdanie "
                            "finansowe według załącznika nr 5 do ustawy z uproszczeniami przewidzianymi dla jednostek małych: "
                            "nie sporządza rachunku przepływów pieniężnych ani zestawienia zmian w kapitale (funduszu) własnym, "
                            "nie ustala podatku odroczonego, a umowy leasingu kwalifikuje według przepisów podatkowych. "
                            "Spełnienie warunków sprawdza się na koniec każdego roku obrotowego.");
        break;
    case kutOther:
        R << QStringLiteral("Jednostka nie korzysta z uproszczeń przewidzianych dla jednostek mikro i małych - sprawozdanie "
                            "finansowe sporządza według załącznika nr 1 do ustawy.");
        break;
    case kutNonProfit:
        R << QStringLiteral("Jednostka jest organizacją pozarządową, sporządza uproszczone sprawozdanie finansowe według "
                            "załącznika nr 6 do ustawy i korzysta z uproszczeń przewidzianych dla tych jednostek: nie ustala "
                            "aktywów i rezerw z tytułu odroczonego podatku dochodowego.");
        break;
    }
}

// Describes the year from its dates, not from a stored label. The length in months and the first
// day select exactly one of four wordings, and the name and date span are prepared beforehand
// because each of them uses both.
void KrPolicyFiscalYear(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    const TKrYear& y = V.C.Year;
    const QString name = y.DisplayName();
    const QString span = Format(QStringLiteral("od %s do %s"), KrPolicyDateText(y.DateFrom), KrPolicyDateText(y.DateTo));
    const int months = y.MonthCount();
    // DecodeDate returns its three parts through these variables. Only the month and day are
    // tested below; the year number is received because the call requires it.
    int year = 0, month = 0, day = 0;
    DecodeDate(y.DateFrom, year, month, day);
    // All three conditions are needed: a six-month year starting on 1 January is not a calendar
    // year. With MonthCount giving 12, a year from 1 January takes this branch and one from 1 July
    // to 30 June takes the next. A span of 6 months takes the third branch, and one of 15 months,
    // such as October to December of the following year, reaches the last.
    if (month == 1 && day == 1 && months == 12)
        R << Format(QStringLiteral("Rokiem obrotowym jednostki jest rok kalendarzowy. Rok obrotowy %s trwa %s."), name, span);
    else if (months == 12)
        R << Format(QStringLiteral("Rokiem obrotowym jednostki jest okres 12 kolejnych pełnych miesięcy kalendarzowych inny niż "
                                   "rok kalendarzowy (art. 3 ust. 1 pkt 9 ustawy). Rok obrotowy %s trwa %s."),
                    name, span);
    else if (months < 12)
        R << Format(QStringLiteral("Rok obrotowy %s trwa %s (%d miesięcy) - jest krótszy niż 12 miesięcy (rozpoczęcie albo "
                                   "zakończenie działalności, zmiana roku obrotowego)."),
                    name, span, months);
    else
        R << Format(QStringLiteral("Rok obrotowy %s trwa %s (%d miesięcy): jednostka rozpoczęła działalność w drugiej połowie "
                                   "roku i księgi tego okresu połączyła z księgami następnego roku obrotowego (art. 3 ust. 1 pkt 9 "
                                   "ustawy). Kolejne lata obrotowe trwają 12 miesięcy."),
                    name, span, months);
    R << QStringLiteral("Księgi rachunkowe otwiera się na dzień rozpoczęcia roku obrotowego i zamyka na dzień jego zakończenia - "
                        "dzień bilansowy (art. 12 ustawy).");
    // Added only when the entity pays the tax itself. For a partnership or sole trader taxed
    // through its owners, a sentence about the entity's corporate tax year would have no subject.
    if (V.T)
        R << QStringLiteral("Rok podatkowy w podatku dochodowym od osób prawnych pokrywa się z rokiem obrotowym.");
}

// Almost entirely fixed text; the tax status is the only value that changes it. The periods named
// here, an opening period, the months and a closing period, are the same ones that
// KrPolicyAlgorithms relies on when it describes balances and year closing.
void KrPolicyPeriods(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Okresami sprawozdawczymi są miesiące kalendarzowe roku obrotowego. Na koniec każdego miesiąca zatwierdza "
                        "się dokumenty z bufora (zapisy w dzienniku stają się trwałe), sporządza zestawienie obrotów i sald kont "
                        "księgi głównej oraz sald kont ksiąg pomocniczych (art. 18 ustawy) i zamyka okres w programie.");
    R << QStringLiteral("Księgi roku obrotowego obejmują bilans otwarcia (okres BO - salda zamknięcia roku poprzedniego), miesiące "
                        "roku obrotowego oraz okres zamknięcia (zapisy ustalające wynik finansowy na dzień bilansowy).");
    R << QStringLiteral("Księgi rachunkowe prowadzi się na bieżąco (art. 24 ust. 5 ustawy), tak aby można było terminowo "
                        "sporządzać informacje, deklaracje i sprawozdania; dane miesiąca wprowadza się do ksiąg przed terminem "
                        "rozliczenia podatków za ten miesiąc.");
    R << QStringLiteral("Sprawozdanie finansowe sporządza się na dzień bilansowy w terminie 3 miesięcy od tego dnia (art. 52 "
                        "ust. 1 ustawy) i zatwierdza nie później niż 6 miesięcy od dnia bilansowego (art. 53 ust. 1 ustawy).");
    // The sentence refers to the choice made in the year's tax settings without printing it.
    // Changing between monthly, quarterly and simplified advances therefore does not change this
    // text.
    if (V.T)
        R << QStringLiteral("Zaliczki na podatek dochodowy od osób prawnych ustala się z ksiąg za okresy miesięczne albo "
                            "kwartalne albo w formie uproszczonej - zgodnie z wyborem w ustawieniach CIT roku.");
}

// Combines two policy options with the unit type. The depreciation method selects one of two
// paragraphs, the low-value limit is printed as an amount, and the unit type decides on the lease
// paragraph.
void KrPolicyFixedAssets(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Wartości niematerialne i prawne oraz środki trwałe wycenia się według cen nabycia albo kosztów "
                        "wytworzenia, pomniejszonych o odpisy amortyzacyjne oraz odpisy z tytułu trwałej utraty wartości "
                        "(art. 28 ust. 1 pkt 1 ustawy). Środki trwałe w budowie wycenia się w wysokości ogółu kosztów "
                        "pozostających w bezpośrednim związku z ich nabyciem lub wytworzeniem, pomniejszonych o odpisy z tytułu "
                        "trwałej utraty wartości.");
    // Only kpdUsefulLife selects individually set periods. Every other value of the option falls
    // to the paragraph based on tax rates, so a depreciation method added later would be described
    // that way until it gets a branch of its own.
    if (V.C.Options.Depreciation == kpdUsefulLife)
        R << QStringLiteral("Odpisów amortyzacyjnych dokonuje się metodą liniową, począwszy od miesiąca następującego po "
                            "miesiącu przyjęcia składnika do używania, przez okres jego ekonomicznej użyteczności ustalony "
                            "indywidualnie przy przyjęciu do używania (art. 32 ustawy). Okresy i stawki amortyzacji okresowo się "
                            "weryfikuje, a różnicę między amortyzacją bilansową a podatkową uwzględnia się przy ustalaniu "
                            "podstawy opodatkowania.");
    else
        R << QStringLiteral("Odpisów amortyzacyjnych dokonuje się metodą liniową, począwszy od miesiąca następującego po "
                            "miesiącu przyjęcia składnika do używania, według stawek z wykazu rocznych stawek amortyzacyjnych "
                            "przepisów o podatku dochodowym, odpowiadających okresowi ekonomicznej użyteczności składnika "
                            "(art. 32 ustawy). Gdy stawka podatkowa wyraźnie odbiega od okresu użyteczności, stosuje się "
                            "indywidualną stawkę bilansową.");
    // Formatted here and not in TKrPolicyTemplateValues, because no other section prints this
    // limit. An asset whose initial value equals the limit still qualifies, as the wording is "not
    // exceeding".
    R << Format(QStringLiteral("Składniki o wartości początkowej nieprzekraczającej %s odpisuje się jednorazowo w koszty w miesiącu "
                               "przyjęcia do używania (uproszczenie dopuszczone przez art. 32 ustawy)."),
                KrPolicyAmountText(V.C.Options.LowValueLimit));
    R << QStringLiteral("Na dzień bilansowy ocenia się, czy nie nastąpiła trwała utrata wartości składników; odpis "
                        "aktualizujący obciąża pozostałe koszty operacyjne.");
    // Micro and small units share the tax-based classification, and kutOther gets the balance
    // sheet rule. A kutNonProfit unit matches neither condition, so its text says nothing about
    // leases.
    if (V.K == kutMicro || V.K == kutSmall)
        R << QStringLiteral("Umowy leasingu kwalifikuje się według przepisów podatkowych (uproszczenie dopuszczone dla "
                            "jednostek mikro i małych).");
    else if (V.K == kutOther)
        R << QStringLiteral("Przedmiot umowy leasingu, która spełnia warunki określone w art. 3 ust. 4 ustawy, ujmuje się jako "
                            "środek trwały korzystającego.");
    R << QStringLiteral("Środki trwałe i wartości niematerialne i prawne ewidencjonuje się w ewidencji środków trwałych programu "
                        "(karty i plany amortyzacji); odpisy amortyzacyjne księguje się co miesiąc.");
}

// Long-term investments, short-term investments, loans and cash each have a fixed paragraph. Only
// the fair value sentence depends on the unit type.
void KrPolicyInvestments(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Udziały w innych jednostkach oraz inne inwestycje długoterminowe wycenia się według ceny nabycia "
                        "pomniejszonej o odpisy z tytułu trwałej utraty wartości (art. 28 ustawy).");
    R << QStringLiteral("Inwestycje krótkoterminowe (akcje, obligacje, jednostki uczestnictwa w funduszach) wycenia się według "
                        "ceny nabycia albo ceny rynkowej, zależnie od tego, która z nich jest niższa (art. 28 ustawy).");
    // Repeats for investments what the micro paragraph of KrPolicyMateriality says about fair
    // value. If one of them changes, the two sections of the same document would contradict each
    // other.
    if (V.K == kutMicro)
        R << QStringLiteral("Jako jednostka mikro jednostka nie wycenia aktywów finansowych w wartości godziwej.");
    R << QStringLiteral("Udzielone pożyczki wycenia się w kwocie wymaganej zapłaty, z zachowaniem zasady ostrożności.");
    R << QStringLiteral("Środki pieniężne w kasie i na rachunkach bankowych wycenia się według wartości nominalnej, a środki "
                        "w walutach obcych - według zasad wyceny operacji w walutach obcych. Środki pieniężne ewidencjonuje się "
                        "na kontach kas i rachunków bankowych z analityką według kas i rachunków.");
}

// The stock method decides most of the section. It selects the valuation paragraph and controls
// whether year-end valuation is described separately, while the cost variant of the year adds the
// rule for finished products.
void KrPolicyStock(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    // The common opening of three methods. It ends in the middle of a sentence with a trailing
    // space, so each method has to append an ending that starts in lower case. The expensed method
    // does not use it, because it keeps no running stock records.
    const QString records = QStringLiteral("Zapasy materiałów i towarów ewidencjonuje się ilościowo-wartościowo według cen "
                                           "nabycia w ewidencji magazynowej programu, z partiami dostaw; rozchód wycenia się ");
    // Each case yields a single paragraph. The plus operator binds more tightly than the stream
    // operator, so "records" and its ending are joined first and enter the list as one item. A
    // value without a case would leave the section without a valuation method.
    switch (V.C.Options.StockMethod) {
    case kpmExpensed:
        R << QStringLiteral("Materiały i towary odpisuje się w koszty w momencie zakupu (art. 17 ust. 2 pkt 4 ustawy). Na dzień "
                            "bilansowy ustala się stan zapasów drogą spisu z natury, wycenia go według cen nabycia nie wyższych "
                            "od cen sprzedaży netto i o jego wartość koryguje koszty (konto zapasów na początek i koniec roku "
                            "obrotowego).");
        break;
    case kpmFifo:
        R << records + QStringLiteral("metodą „pierwsze przyszło - pierwsze wyszło” (FIFO, art. 34 ust. 4 ustawy).");
        break;
    case kpmAverage:
        R << records + QStringLiteral("po cenach przeciętnych, ustalonych jako średnia ważona cen (art. 34 ust. 4 ustawy).");
        break;
    case kpmSpecific:
        R << records + QStringLiteral("w drodze szczegółowej identyfikacji rzeczywistych cen składników dotyczących ściśle "
                                      "określonych przedsięwzięć (art. 34 ust. 4 ustawy).");
        break;
    }
    // The expensed method already states the year-end valuation in its own paragraph, so it is
    // excluded here to avoid saying it twice. KrPolicySubsidiary applies the same test before it
    // lists the warehouse records, which keeps both sections in step.
    if (V.C.Options.StockMethod != kpmExpensed)
        R << QStringLiteral("Na dzień bilansowy zapasy wycenia się według cen nabycia albo kosztów wytworzenia nie wyższych od "
                            "cen sprzedaży netto (art. 28 ust. 1 pkt 6 ustawy); odpisy aktualizujące obciążają pozostałe koszty "
                            "operacyjne.");
    // Production cost is described when costs are recorded by function, alone or together with the
    // record by nature. With kcvNature the paragraph is left out. KrPolicyResult reads the same
    // field to describe the cost accounts, so the two sections follow one setting.
    if (V.C.Year.CostVariant == kcvFunction || V.C.Year.CostVariant == kcvBoth)
        R << QStringLiteral("Produkty gotowe i produkcję w toku wycenia się według kosztu wytworzenia, obejmującego koszty "
                            "bezpośrednie i uzasadnioną część kosztów pośrednich (art. 28 ust. 3 ustawy); koszty ogólnego "
                            "zarządu, koszty sprzedaży i pozostałe koszty operacyjne nie zwiększają kosztu wytworzenia.");
    R << QStringLiteral("Zapasy inwentaryzuje się drogą spisu z natury według zasad inwentaryzacji.");
}

// The parameter has no name because nothing in the text depends on the context, yet it must stay
// in the signature for the function to fit KrPolicySectionWriters. The section reads the same for
// every entity and year.
void KrPolicyReceivables(const TKrPolicyTemplateValues&, TKrParagraphs& R)
{
    R << QStringLiteral("Należności wycenia się w kwocie wymaganej zapłaty, z zachowaniem zasady ostrożności (art. 28 ust. 1 "
                        "ustawy). Wartość należności aktualizuje się z uwzględnieniem stopnia prawdopodobieństwa ich zapłaty "
                        "(art. 35b ustawy), w szczególności należności od dłużników postawionych w stan likwidacji lub upadłości, "
                        "należności kwestionowanych oraz przeterminowanych, których zapłata nie jest prawdopodobna - do "
                        "wysokości niepokrytej gwarancją lub innym zabezpieczeniem. Odpisy aktualizujące obciążają pozostałe "
                        "koszty operacyjne albo koszty finansowe (odsetki).");
    R << QStringLiteral("Zobowiązania wycenia się w kwocie wymagającej zapłaty (art. 28 ust. 1 ustawy).");
    R << QStringLiteral("Rozrachunki z kontrahentami prowadzi się na kontach rozrachunkowych z analityką według kontrahentów. "
                        "Każdy zapis na koncie rozrachunkowym otwiera albo rozlicza dokument rozrachunkowy (numer, data, termin "
                        "płatności, kwota, waluta), dzięki czemu znane są saldo i wiek każdej pozycji.");
    R << QStringLiteral("Należności i zobowiązania wykazuje się w bilansie według tytułów i terminów wymagalności, a ich salda "
                        "uzgadnia się na dzień bilansowy w ramach inwentaryzacji.");
}

// Draws on two different sources: the outflow method is a policy option, while the method of
// taxing exchange differences is a property of the fiscal year. A change to either one alters this
// section.
void KrPolicyCurrency(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Operacje gospodarcze wyrażone w walutach obcych ujmuje się w księgach na dzień ich przeprowadzenia "
                        "(art. 30 ust. 2 ustawy) po kursie faktycznie zastosowanym, zależnie od rodzaju operacji: przy sprzedaży "
                        "lub kupnie walut oraz przy zapłacie należności i zobowiązań - po kursie zastosowanym w tej operacji, "
                        "a przy pozostałych operacjach (faktury, noty) - po kursie średnim NBP z dnia poprzedzającego ten dzień.");
    // Only kfoAverage selects the weighted average. Any other value is described as first in,
    // first out, so exactly one outflow method is always stated.
    if (V.C.Options.FxOutflow == kfoAverage)
        R << QStringLiteral("Rozchód waluty z rachunku walutowego wycenia się po średnim kursie ważonym środków na rachunku.");
    else
        R << QStringLiteral("Rozchód waluty z rachunku walutowego wycenia się metodą „pierwsze weszło - pierwsze wyszło” (FIFO).");
    R << QStringLiteral("Na dzień bilansowy składniki aktywów i pasywów wyrażone w walutach obcych (należności, zobowiązania, "
                        "środki pieniężne, kredyty i pożyczki) wycenia się po kursie średnim ogłoszonym dla danej waluty przez "
                        "NBP na ten dzień (art. 30 ust. 1 ustawy), z tabeli z ostatniego dnia roboczego roku obrotowego. "
                        "Różnice z wyceny odwraca się dokumentem z datą pierwszego dnia następnego roku obrotowego.");
    R << QStringLiteral("Różnice kursowe zrealizowane (przy zapłacie) i z wyceny zalicza się do przychodów albo kosztów "
                        "finansowych, a w uzasadnionych przypadkach - do ceny nabycia lub kosztu wytworzenia środków trwałych "
                        "i środków trwałych w budowie (art. 30 ust. 4 ustawy). Różnice zrealizowane program wylicza przy "
                        "rozliczeniu rozrachunku (kurs dokumentu wobec kursu zapłaty).");
    // Two yes-or-no values give four wordings, of which exactly one is added. A taxpayer with
    // kfmAccounting gets the accounting method with its minimum period. An entity taxed through
    // its owners with any other method reaches the last branch, which speaks of the owners' tax
    // instead of its own.
    const bool accounting = V.C.Year.FxTaxMethod == kfmAccounting;
    if (V.T && accounting)
        R << QStringLiteral("Różnice kursowe dla celów podatku dochodowego ustala się metodą rachunkową, tj. na podstawie "
                            "przepisów o rachunkowości (art. 9b ust. 1 pkt 2 ustawy o podatku dochodowym od osób prawnych); "
                            "wybór metody obowiązuje przez co najmniej 3 lata podatkowe.");
    else if (V.T)
        R << QStringLiteral("Różnice kursowe dla celów podatku dochodowego ustala się metodą podatkową (art. 15a ustawy o podatku "
                            "dochodowym od osób prawnych).");
    else if (accounting)
        R << QStringLiteral("Różnice kursowe dla celów podatku dochodowego wspólników (właściciela) ustala się metodą "
                            "rachunkową - na podstawie przepisów o rachunkowości.");
    else
        R << QStringLiteral("Różnice kursowe dla celów podatku dochodowego wspólników (właściciela) ustala się metodą podatkową.");
}

// The general rules on accruals apply to every entity. Micro units get an extra paragraph in front
// of them and non-profit units one after them.
void KrPolicyAccruals(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    // This must come first because its text refers to the rules "below" for larger amounts. It
    // does not replace them: there is no return here, and a micro unit still gets the full set of
    // paragraphs. The threshold in both places is the same string.
    if (V.K == kutMicro)
        R << Format(QStringLiteral("Jednostka mikro może nie dokonywać czynnych i biernych rozliczeń międzyokresowych kosztów "
                                   "(art. 39 ust. 4 ustawy). Jednostka korzysta z tego uproszczenia dla kwot nieprzekraczających "
                                   "%s; większe kwoty rozlicza się według zasad poniżej."),
                    V.M);
    R << Format(QStringLiteral("Czynne rozliczenia międzyokresowe kosztów (art. 39 ust. 1 ustawy) tworzy się, gdy poniesione "
                               "wydatki dotyczą przyszłych okresów sprawozdawczych i przekraczają %s; rozlicza się je "
                               "proporcjonalnie do upływu czasu (co miesiąc) albo do wielkości świadczeń. Wydatki "
                               "nieprzekraczające tej kwoty są kosztem okresu, w którym je poniesiono."),
                V.M);
    R << QStringLiteral("Bierne rozliczenia międzyokresowe kosztów (art. 39 ust. 2 ustawy) tworzy się w wysokości "
                        "prawdopodobnych zobowiązań przypadających na bieżący okres sprawozdawczy, w szczególności z tytułu "
                        "otrzymanych świadczeń, których kwotę można wiarygodnie oszacować, jeżeli są istotne.");
    R << QStringLiteral("Rozliczenia międzyokresowe przychodów (art. 41 ustawy) obejmują w szczególności środki otrzymane na "
                        "finansowanie nabycia lub wytworzenia środków trwałych (dotacje) oraz przychody otrzymane z góry "
                        "za świadczenia przyszłych okresów.");
    // Tests N and not the unit type, so a foundation or association gets the paragraph on
    // contributions and grants even when its year is kept as kutOther or kutMicro.
    if (V.N)
        R << QStringLiteral("Składki członkowskie, dotacje i darowizny na działalność statutową stanowią przychody okresu, "
                            "którego dotyczą; środki otrzymane na zadania realizowane w latach następnych ujmuje się jako "
                            "rozliczenia międzyokresowe przychodów.");
}

// The general rule on provisions is fixed, and one of three paragraphs on deferred tax follows it.
// Which one depends on the tax status first and on the unit type second.
void KrPolicyProvisions(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Rezerwy tworzy się na pewne lub o dużym stopniu prawdopodobieństwa przyszłe zobowiązania, których kwotę "
                        "można wiarygodnie oszacować (art. 35d ustawy), w szczególności na straty z transakcji gospodarczych "
                        "w toku, udzielone gwarancje i poręczenia, skutki toczącego się postępowania sądowego oraz świadczenia "
                        "pracownicze (odprawy emerytalne, nagrody jubileuszowe), jeżeli ich kwoty są istotne. Rezerwy wycenia "
                        "się w uzasadnionej, wiarygodnie oszacowanej wartości.");
    // The order of the tests matters. An entity that pays no income tax itself stops here even if
    // it is kutOther; with the tests swapped it would be told to calculate deferred tax. A
    // taxpayer goes on: kutOther calculates it, while kutMicro, kutSmall and kutNonProfit use the
    // exemption in the last branch.
    if (!V.T)
        R << QStringLiteral("Jednostka nie jest podatnikiem podatku dochodowego (podatek płacą wspólnicy albo właściciel), dlatego "
                            "nie ustala aktywów i rezerw z tytułu odroczonego podatku dochodowego.");
    else if (V.K == kutOther)
        R << QStringLiteral("Aktywa i rezerwy z tytułu odroczonego podatku dochodowego ustala się od różnic przejściowych między "
                            "wartością bilansową a podatkową aktywów i pasywów oraz od straty podatkowej możliwej do odliczenia "
                            "(art. 37 ustawy), według stawek podatku obowiązujących w roku powstania obowiązku podatkowego. "
                            "Wykazuje się je w bilansie oddzielnie, a ich zmiana wpływa na wynik finansowy, z wyjątkiem operacji "
                            "rozliczanych z kapitałem własnym.");
    else
        R << QStringLiteral("Jednostka korzysta z uproszczenia i nie ustala aktywów i rezerw z tytułu odroczonego podatku "
                            "dochodowego (art. 37 ust. 10 ustawy).");
}

// Describes equity by legal form, except for non-profit units, which have a fund and not a share
// capital. The opening paragraph on nominal value is common to all.
void KrPolicyEquity(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Kapitały (fundusze) własne ujmuje się w księgach według wartości nominalnej, z podziałem na rodzaje "
                        "i według zasad określonych przepisami prawa, statutem albo umową o utworzeniu jednostki (art. 36 ust. 1 "
                        "ustawy).");
    // Returning early skips both the legal form switch and the closing paragraph on profit
    // distribution. The paragraph added here already says what happens to a surplus or a deficit,
    // and the text about partners and shareholders would not fit.
    if (V.N) {
        R << QStringLiteral("Fundusz statutowy (w fundacji - fundusz założycielski) wykazuje się w wartości nominalnej wniesionych "
                            "środków. Nadwyżkę przychodów nad kosztami przeznacza się, zgodnie ze statutem i uchwałą organu "
                            "zatwierdzającego, na zwiększenie funduszu statutowego albo na przychody następnego roku "
                            "obrotowego, a nadwyżkę kosztów nad przychodami pokrywa się z funduszu statutowego albo zalicza do "
                            "kosztów następnego roku obrotowego.");
        return;
    }
    // Foundations and associations never get this far, because N is true for them and the branch
    // above returns. The forms are grouped by what their capital consists of: share capital,
    // contributions of partners, or the owner's capital.
    switch (V.C.CompanyData.LegalForm) {
    case klfLimitedLiability:
    case klfJointStock:
    case klfLimitedJointStockPartnership:
        R << QStringLiteral("Kapitał zakładowy wykazuje się w wysokości określonej w umowie (statucie) i wpisanej do rejestru "
                            "sądowego; zadeklarowane, lecz niewniesione wkłady wykazuje się jako należne wpłaty na kapitał "
                            "podstawowy. Kapitał zapasowy i rezerwowy tworzy się zgodnie z Kodeksem spółek handlowych, umową "
                            "(statutem) i uchwałami wspólników (akcjonariuszy).");
        break;
    // Kept apart from the other companies because its capital has a different name and is measured
    // by the contributions made, not by an amount fixed in the articles.
    case klfSimpleJointStock:
        R << QStringLiteral("Kapitał akcyjny prostej spółki akcyjnej wykazuje się w wysokości wkładów wniesionych na pokrycie "
                            "akcji; kapitał zapasowy i rezerwowy tworzy się zgodnie z Kodeksem spółek handlowych, umową spółki "
                            "i uchwałami akcjonariuszy.");
        break;
    case klfLimitedPartnership:
        R << QStringLiteral("Kapitał podstawowy stanowią wkłady komplementariuszy i komandytariuszy wniesione zgodnie z umową "
                            "spółki.");
        break;
    case klfGeneralPartnership:
    case klfProfessionalPartnership:
    case klfCivilPartnership:
        R << QStringLiteral("Kapitał podstawowy stanowią wkłady wspólników wniesione zgodnie z umową spółki; wynik finansowy "
                            "przypada wspólnikom w częściach określonych umową spółki.");
        break;
    case klfSoleTrader:
        R << QStringLiteral("Kapitał (fundusz) własny stanowi kapitał właściciela.");
        break;
    // Catches klfNone, klfOther and any form without a case of its own. The wording is general
    // enough to be used while the legal form of the company has not been filled in.
    default:
        R << QStringLiteral("Kapitał podstawowy wykazuje się w wysokości określonej w umowie (statucie) jednostki.");
        break;
    }
    R << QStringLiteral("Wynik finansowy roku obrotowego wykazuje się do czasu jego podziału w pozycji „Zysk (strata) netto”, "
                        "a niepodzielony wynik lat ubiegłych - w pozycji „Zysk (strata) z lat ubiegłych”. Podział wyniku ujmuje "
                        "się w księgach na podstawie uchwały organu zatwierdzającego sprawozdanie finansowe albo zgodnie "
                        "z umową spółki.");
}

// Fixed text for every context. It is laid out as an introduction ending in a colon, three items
// starting with a hyphen and a closing paragraph. Each item is a separate entry of R, so only the
// order of these statements keeps the list together.
void KrPolicyStocktaking(const TKrPolicyTemplateValues&, TKrParagraphs& R)
{
    R << QStringLiteral("Inwentaryzację przeprowadza się na ostatni dzień każdego roku obrotowego (art. 26 ust. 1 ustawy); spis "
                        "z natury rozpoczyna się nie wcześniej niż 3 miesiące przed końcem roku obrotowego i kończy do 15. dnia "
                        "następnego roku (art. 26 ust. 3 pkt 1 ustawy). Metody inwentaryzacji:");
    R << QStringLiteral("- spis z natury - środki pieniężne w kasie, papiery wartościowe w postaci materialnej, zapasy, środki "
                        "trwałe (art. 26 ust. 1 pkt 1 ustawy); nieruchomości i inne środki trwałe znajdujące się na terenie "
                        "strzeżonym - raz w ciągu 4 lat (art. 26 ust. 3 pkt 3 ustawy), a zapasy w strzeżonych składowiskach "
                        "objęte ewidencją ilościowo-wartościową - raz w ciągu 2 lat (art. 26 ust. 3 pkt 2 ustawy);");
    R << QStringLiteral("- potwierdzenie sald - środki na rachunkach bankowych, należności z wyjątkiem spornych i wątpliwych, "
                        "należności od osób nieprowadzących ksiąg rachunkowych i publicznoprawnych, udzielone pożyczki (art. 26 "
                        "ust. 1 pkt 2 ustawy);");
    R << QStringLiteral("- weryfikacja z dokumentami - grunty, wartości niematerialne i prawne, środki trwałe trudno dostępne, "
                        "należności sporne i wątpliwe, rozrachunki z pracownikami i publicznoprawne, rozliczenia "
                        "międzyokresowe, rezerwy i kapitały (art. 26 ust. 1 pkt 3 ustawy).");
    R << QStringLiteral("Różnice inwentaryzacyjne wyjaśnia się i rozlicza w księgach roku obrotowego, na który przypadał termin "
                        "inwentaryzacji (art. 27 ust. 2 ustawy). Inwentaryzację zarządza kierownik jednostki; arkusze spisowe, "
                        "potwierdzenia sald i protokoły weryfikacji przechowuje się z dowodami księgowymi roku.");
}

// Assembled from three independent choices: the layout of the income statement, the way costs are
// recorded, and who pays the income tax. Each choice adds its own paragraphs, so any combination
// of settings gives a complete section.
void KrPolicyResult(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    // Micro and non-profit units have one fixed layout, so the income variant of the year is read
    // only in the last branch. For example, a kutSmall year with kivCalculation prints
    // "kalkulacyjnym" and annex 5. Any variant other than kivCalculation is described as the
    // comparative one. The test uses K, because the annex also follows the unit type and not the
    // legal form.
    if (V.K == kutMicro)
        R << QStringLiteral("Wynik finansowy ustala się w rachunku zysków i strat w układzie uproszczonym według załącznika nr 4 "
                            "do ustawy.");
    else if (V.K == kutNonProfit)
        R << QStringLiteral("Wynik finansowy ustala się w rachunku zysków i strat według załącznika nr 6 do ustawy, wykazując "
                            "oddzielnie przychody i koszty nieodpłatnej i odpłatnej działalności statutowej, działalności "
                            "gospodarczej (jeżeli jest prowadzona), koszty ogólnego zarządu oraz pozostałe i finansowe przychody "
                            "i koszty.");
    else
        R << Format(QStringLiteral("Wynik finansowy ustala się w rachunku zysków i strat w wariancie %s (załącznik nr %d do "
                                   "ustawy)."),
                    V.C.Year.IncomeVariant == kivCalculation ? QStringLiteral("kalkulacyjnym") : QStringLiteral("porównawczym"),
                    V.A);
    // One paragraph for each cost variant, with no default. The account groups named here, 4 for
    // costs by nature and 5 for costs by function, are the ones listed in KrPolicyChart, and the
    // settlement account matters only when both records are kept.
    switch (V.C.Year.CostVariant) {
    case kcvNature:
        R << QStringLiteral("Koszty ewidencjonuje się według rodzajów na kontach zespołu 4 (amortyzacja, zużycie materiałów "
                            "i energii, usługi obce, podatki i opłaty, wynagrodzenia, ubezpieczenia społeczne i inne świadczenia, "
                            "pozostałe koszty rodzajowe), a wartość sprzedanych towarów i materiałów - na koncie wartości "
                            "sprzedanych towarów i materiałów w zespole 7.");
        break;
    case kcvFunction:
        R << QStringLiteral("Koszty ewidencjonuje się według funkcji, w przekroju miejsc powstawania i rodzajów działalności, "
                            "na kontach zespołu 5 (działalność podstawowa i pomocnicza, koszty zarządu i sprzedaży); koszty "
                            "rodzajowe potrzebne do sprawozdania finansowego ustala się z analityki tych kont.");
        break;
    case kcvBoth:
        R << QStringLiteral("Koszty ewidencjonuje się równolegle według rodzajów (zespół 4) i według funkcji (zespół 5); konto "
                            "490 „Rozliczenie kosztów” uzgadnia obie ewidencje i rozlicza koszty na koniec okresu.");
        break;
    }
    R << QStringLiteral("Przychody i koszty ujmuje się zgodnie z zasadą memoriału i współmierności (art. 6 ustawy) oraz zasadą "
                        "ostrożności (art. 7 ustawy); przychody ze sprzedaży ujmuje się w okresie dostawy towaru albo wykonania "
                        "usługi, w kwotach netto, bez podatku VAT.");
    // A taxpayer gets two paragraphs, one for the net result and one for the tax result derived
    // from the account categories. Otherwise a single paragraph explains that the tax does not
    // reduce the result of the entity. KrPolicyChart describes the tax categories under the same
    // condition.
    if (V.T) {
        R << QStringLiteral("Na koniec roku obrotowego przychody i koszty przenosi się na konto „Wynik finansowy”; wynik netto "
                            "stanowi wynik brutto pomniejszony o obciążenia z tytułu podatku dochodowego.");
        R << QStringLiteral("Wynik podatkowy i zaliczki na podatek dochodowy ustala się z ksiąg według kategorii podatkowych kont "
                            "wynikowych (przychód podatkowy, koszt uzyskania przychodu, koszt niestanowiący kosztu uzyskania "
                            "przychodu, przychód niepodatkowy) i źródła przychodów (zyski kapitałowe, inne źródła), "
                            "z uwzględnieniem korekt (np. różnic amortyzacji, kosztów niezapłaconych, wynagrodzeń wypłaconych "
                            "po terminie).");
    } else {
        R << QStringLiteral("Na koniec roku obrotowego przychody i koszty przenosi się na konto „Wynik finansowy”; podatek "
                            "dochodowy płacą wspólnicy (właściciel) i nie obciąża on wyniku jednostki.");
    }
}

// The annex number and the rounding unit go into the first paragraph, the unit type decides which
// parts the statement has, and the registration status decides where it is filed.
void KrPolicyStatement(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    // The annex comes from V.A here, so this sentence follows KrPolicyStatementAnnex without an
    // edit. InThousands switches only the words for the unit of presentation; no amount in this
    // documentation is rescaled.
    R << Format(QStringLiteral("Sprawozdanie finansowe sporządza się według załącznika nr %d do ustawy, w %s, w postaci "
                               "elektronicznej, w strukturze logicznej e-Sprawozdania udostępnionej przez Ministra Finansów "
                               "(art. 45 ustawy)."),
                V.A, V.C.Year.InThousands ? QString::fromUtf8("tysiącach złotych") : QString::fromUtf8("złotych i groszach"));
    // The list of parts must agree with the simplifications in KrPolicyMateriality. A small unit
    // is told in both places that it prepares neither a cash flow statement nor a statement of
    // changes in equity.
    switch (V.K) {
    case kutMicro:
        R << QStringLiteral("Sprawozdanie obejmuje bilans, rachunek zysków i strat oraz informacje uzupełniające do bilansu.");
        break;
    case kutSmall:
        R << QStringLiteral("Sprawozdanie obejmuje wprowadzenie, bilans, rachunek zysków i strat oraz informację dodatkową - bez "
                            "rachunku przepływów pieniężnych i zestawienia zmian w kapitale (funduszu) własnym.");
        break;
    case kutOther:
        R << QStringLiteral("Sprawozdanie obejmuje wprowadzenie, bilans, rachunek zysków i strat oraz informację dodatkową, "
                            "a jednostka podlegająca badaniu sporządza także rachunek przepływów pieniężnych (metodą pośrednią) "
                            "i zestawienie zmian w kapitale (funduszu) własnym (art. 45 ust. 3 ustawy).");
        break;
    case kutNonProfit:
        R << QStringLiteral("Sprawozdanie obejmuje wprowadzenie, bilans, rachunek zysków i strat oraz informację dodatkową.");
        break;
    }
    R << QStringLiteral("Pozycje bilansu i rachunku zysków i strat wylicza się z sald i obrotów kont według znaczników S_12_1 "
                        "zakładowego planu kont; dane porównawcze roku poprzedniego pochodzą z ksiąg albo z e-Sprawozdania roku "
                        "poprzedniego.");
    R << QStringLiteral("Sprawozdanie finansowe podpisują kierownik jednostki (wszyscy członkowie organu wieloosobowego) oraz "
                        "osoba, której powierzono prowadzenie ksiąg rachunkowych (art. 52 ust. 2 ustawy).");
    // Evaluated directly instead of being stored with the shared values, since no other section
    // asks for it. Registered entities are pointed to the court repository, and the others to the
    // tax administration if tax law requires it.
    if (KrPolicyIsKrsRegistered(V.C))
        R << QStringLiteral("Zatwierdzone sprawozdanie finansowe składa się w Repozytorium Dokumentów Finansowych (eKRS) "
                            "w terminie 15 dni od dnia zatwierdzenia (art. 69 ust. 1 ustawy), wraz z uchwałą o jego "
                            "zatwierdzeniu i o podziale wyniku finansowego.");
    else
        R << QStringLiteral("Zatwierdzone sprawozdanie przekazuje się Szefowi Krajowej Administracji Skarbowej, jeżeli wymagają "
                            "tego przepisy podatkowe, w terminie 15 dni od dnia zatwierdzenia.");
}

// Ties the text to the actual chart: the name of the template and the caption of the marker
// dictionary are looked up from the year, while the numbering rules are fixed wording.
void KrPolicyChart(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    // The template caption is derived from the settings of the year through
    // KrChartTemplateForYear, not from the stored accounts. Changing those settings can therefore
    // change this sentence even if no account has been touched.
    R << Format(QStringLiteral("Zakładowy plan kont roku obrotowego %s stanowi załącznik do dokumentacji (wykaz kont z rodzajem, "
                               "analityką, znacznikami pozycji sprawozdania i kategoriami podatkowymi). Plan kont oparto na "
                               "wzorcowym planie kont programu „%s” i dostosowano do potrzeb jednostki."),
                V.C.Year.DisplayName(), KrChartTemplateKindCaption(KrChartTemplateForYear(V.C.Year)));
    // The length of one to five digits and the meaning of the first digit are plain text with no
    // link to the code that checks account numbers. A change to the numbering rules has to be
    // repeated here by hand.
    R << QStringLiteral("Konta księgi głównej (syntetyczne) mają numery od 1 do 5 cyfr, a pierwsza cyfra oznacza zespół kont: "
                        "0 - aktywa trwałe; 1 - środki pieniężne, rachunki bankowe oraz inne krótkoterminowe aktywa finansowe; "
                        "2 - rozrachunki i roszczenia; 3 - materiały i towary; 4 - koszty według rodzajów i ich rozliczenie; "
                        "5 - koszty według typów działalności i ich rozliczenie; 6 - produkty i rozliczenia międzyokresowe; "
                        "7 - przychody i koszty ich uzyskania; 8 - kapitały (fundusze) własne, fundusze specjalne i wynik "
                        "finansowy; 9 - konta pozabilansowe.");
    R << QStringLiteral("Konta analityczne (ksiąg pomocniczych) są kolejnymi segmentami numeru konta oddzielonymi znakiem „-” "
                        "(do 6 poziomów, np. 201-00123). Konta analityczne słownikowe (kontrahenci, pracownicy, rachunki "
                        "bankowe, kasy, środki trwałe, urzędy, projekty, pojazdy, waluty) program zakłada z rejestrów, "
                        "a pozostałe konta analityczne zakłada księgowy bez zmiany dokumentacji.");
    R << QStringLiteral("Zapisy księguje się wyłącznie na kontach najniższego poziomu; konto, na którym są zapisy, zachowuje "
                        "numer i rodzaj i nie może zostać usunięte. Nowe konto syntetyczne wprowadza się do planu kont wraz "
                        "z aktualizacją dokumentacji.");
    // The dictionary is chosen by the field and the unit type, so units of different types may be
    // referred to different dictionaries. Passing the legal form status N instead would not be
    // equivalent: a foundation with kutMicro needs the dictionary of its unit type.
    R << Format(QStringLiteral("Każde konto najniższego poziomu ma znacznik S_12_1 ze słownika „%s” struktury JPK_KR_PD - pozycję "
                               "bilansu albo rachunku zysków i strat, do której trafia saldo albo obroty konta. Znaczniki "
                               "przyporządkowują konta do pozycji sprawozdania finansowego i pliku JPK_KR_PD; przyporządkowanie "
                               "podaje wykaz kont w załączniku."),
                MarkerDictionaryCaption(MarkerDictionaryFor(kmfS12_1, V.K)));
    // Added under the same condition as the tax result paragraph in KrPolicyResult. Without it a
    // taxpayer's documentation would use categories in one section that the chart description
    // never introduces.
    if (V.T)
        R << QStringLiteral("Konta wynikowe mają kategorię podatkową (przychód podatkowy, koszt uzyskania przychodu, koszt "
                            "niestanowiący kosztu uzyskania przychodu, przychód niepodatkowy) i źródło przychodów, z których "
                            "program ustala wynik podatkowy.");
    R << QStringLiteral("Plan kont kolejnego roku obrotowego powstaje przez skopiowanie planu kont roku poprzedniego przy "
                        "otwarciu roku.");
}

// Fixed text that follows a document from evidence to permanent entry: checks, assignment to
// accounts, automatic posting schemes, manual entries, the buffer and corrections. Nothing in it
// depends on the context, hence the unnamed parameter.
void KrPolicyClassification(const TKrPolicyTemplateValues&, TKrParagraphs& R)
{
    R << QStringLiteral("Podstawą zapisów w księgach są dowody księgowe stwierdzające dokonanie operacji gospodarczej (art. 20 "
                        "ust. 1 ustawy): zewnętrzne obce i własne, wewnętrzne oraz zbiorcze, korygujące, zastępcze "
                        "i rozliczeniowe (art. 20 ust. 2 i 3 ustawy). Dowód księgowy zawiera co najmniej dane określone w art. 21 "
                        "ust. 1 ustawy.");
    R << QStringLiteral("Dowody sprawdza się pod względem merytorycznym, formalnym i rachunkowym i kwalifikuje do ujęcia "
                        "w księgach (dekretacja) przez wskazanie miesiąca oraz sposobu ujęcia w księgach. W programie "
                        "dekretacją jest dekret dokumentu księgowego wraz z identyfikacją osoby, która go wprowadziła, i osoby, "
                        "która go zatwierdziła.");
    R << QStringLiteral("Zdarzenia klasyfikuje się: do okresu - według daty księgowania (art. 6 ustawy), do dziennika częściowego - "
                        "według rodzaju dowodu (wykaz dzienników w załączniku), do kont - według treści ekonomicznej opisanej "
                        "w planie kont, a na kontach wynikowych także według kategorii podatkowej.");
    R << QStringLiteral("Dokumenty źródłowe programu (faktury sprzedaży i zakupu, wyciągi bankowe, raporty kasowe, amortyzacja, "
                        "listy płac, dokumenty magazynowe, noty i inne) księguje się automatycznie według schematów księgowań. "
                        "Schemat wybrany według warunku (np. rodzaju faktury, waluty, kraju kontrahenta) określa dziennik "
                        "i pozycje dekretu, każdą ze stroną, kontem (stałym, z analityką słownikową albo kontem kategorii) "
                        "i kwotą. Konta kategorii przyporządkowują konta planu kont kategoriom kosztów zakupu, rodzajom "
                        "przychodów, składnikom płac, dokumentom magazynowym i operacjom bankowym. Schematy księgowań i konta "
                        "kategorii stanowią załącznik do dokumentacji.");
    R << QStringLiteral("Pozostałe zdarzenia (rozliczenia, przeksięgowania, korekty) ujmuje się poleceniem księgowania (PK) "
                        "wprowadzanym ręcznie.");
    // The buffer, approval and both kinds of reversal are described again in more detail in
    // KrPolicyAlgorithms. A change in the posting rules has to be made in both sections, or the
    // document will contradict itself.
    R << QStringLiteral("Dokument wprowadzony do ksiąg pozostaje w buforze do czasu zatwierdzenia; zatwierdzenie nadaje mu pozycję "
                        "w dzienniku i czyni zapis trwałym (art. 23 ustawy). Błędy w zatwierdzonych zapisach poprawia się "
                        "wyłącznie dowodem korygującym - stornem czerwonym (zapisy ujemne) albo stornem czarnym (zapisy po "
                        "przeciwnej stronie) - i zapisem poprawnym (art. 25 ust. 1 ustawy).");
}

// A bulleted list of subsidiary ledgers between an introduction and two closing paragraphs. The
// stock method is the only value read, and it decides whether one item appears.
void KrPolicySubsidiary(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << QStringLiteral("Księgi pomocnicze prowadzi się w postaci kont analitycznych - uszczegółowienia zapisów kont księgi "
                        "głównej (art. 17 ust. 1 ustawy) - w szczególności dla:");
    R << QStringLiteral("- środków trwałych, wartości niematerialnych i prawnych oraz odpisów amortyzacyjnych - w ewidencji środków "
                        "trwałych programu (karty i plany amortyzacji), uzgadnianej z kontami zespołu 0;");
    R << QStringLiteral("- rozrachunków z odbiorcami i dostawcami - konta rozrachunkowe z analityką według kontrahentów "
                        "i dokumentów rozrachunkowych;");
    R << QStringLiteral("- rozrachunków publicznoprawnych (VAT, podatki, składki ZUS) - według tytułów i urzędów;");
    R << QStringLiteral("- rozrachunków z pracownikami - według pracowników, a wynagrodzeń - na listach płac modułu płacowego;");
    R << QStringLiteral("- środków pieniężnych - według kas i rachunków bankowych, a operacji w walutach obcych - w walucie "
                        "i w złotych na kontach walutowych;");
    // The item sits in the middle of the list and ends in a semicolon, while the full stop that
    // closes the list belongs to the next item. It can therefore be left out for kpmExpensed
    // without leaving broken punctuation behind.
    if (V.C.Options.StockMethod != kpmExpensed)
        R << QStringLiteral("- zapasów - w ewidencji magazynowej programu (ilościowo-wartościowej, z partiami dostaw), "
                            "uzgadnianej z kontami zespołu 3;");
    R << QStringLiteral("- kosztów i przychodów - według rodzajów, projektów i miejsc powstawania kosztów, w przekroju potrzebnym "
                        "do sprawozdania finansowego i rozliczenia podatku dochodowego.");
    R << QStringLiteral("Zapis na koncie analitycznym jest jednocześnie zapisem na jego koncie syntetycznym: dokumenty księguje się "
                        "na kontach najniższego poziomu, a obroty i salda konta syntetycznego są sumą obrotów i sald jego kont "
                        "analitycznych. Zgodność ksiąg pomocniczych z księgą główną sprawdza się zestawieniem obrotów i sald na "
                        "koniec każdego miesiąca (art. 18 ustawy); wykaz kont z analityką stanowi załącznik.");
    R << QStringLiteral("Ewidencje prowadzone poza kontami (środki trwałe, magazyn, listy płac, ewidencje VAT) uzgadnia się "
                        "z kontami księgi głównej co najmniej na koniec roku obrotowego.");
}

// Only the program name varies. The remaining paragraphs are the list of books required by the
// act, in which the journal, ledger, subsidiary ledgers, trial balances and inventory each form
// one entry.
void KrPolicyBookList(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << Format(QStringLiteral("Księgi rachunkowe prowadzi się przy użyciu komputera, w programie %s. Obejmują one (art. 13 ust. 1 "
                               "ustawy):"),
                V.P);
    R << QStringLiteral("- dziennik - zdarzenia roku obrotowego w porządku chronologicznym, z numeracją pozycji ciągłą w roku "
                        "obrotowym i narastająco liczonymi sumami zapisów (art. 14 ustawy); dziennik składa się z dzienników "
                        "częściowych (wykaz w załączniku), których obroty sumuje się za każdy okres sprawozdawczy;");
    R << QStringLiteral("- księgę główną - zapisy na kontach syntetycznych w ujęciu systematycznym, zgodne z zapisami dziennika "
                        "(art. 15 ustawy);");
    R << QStringLiteral("- księgi pomocnicze - konta analityczne (art. 17 ustawy);");
    R << QStringLiteral("- zestawienia obrotów i sald kont księgi głównej oraz sald kont ksiąg pomocniczych - na koniec każdego "
                        "miesiąca i na dzień bilansowy (art. 18 ustawy);");
    R << QStringLiteral("- wykaz składników aktywów i pasywów (inwentarz) - na dzień bilansowy, na podstawie inwentaryzacji i sald "
                        "kont (art. 18 ustawy).");
    R << QStringLiteral("Wydruki ksiąg i zestawień zawierają nazwę jednostki, nazwę księgi i okres, którego dotyczą, datę wydruku "
                        "i numerację stron (art. 13 ust. 4 ustawy).");
    // States the two equalities a reader can check. A document with 100.00 on the debit side needs
    // 100.00 on the credit side, and the journal turnover for a period has to equal the turnover
    // total of the trial balance.
    R << QStringLiteral("Kontrola kompletności: każdy dokument księgowy musi się bilansować (Wn = Ma), a suma obrotów dziennika "
                        "jest równa sumie obrotów zestawienia obrotów i sald.");
}

// Names the database and the program in the first paragraph and then explains how the data sets
// are connected, from the source document to the final reports.
void KrPolicyDataSetsText(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    R << Format(QStringLiteral("Księgi rachunkowe w postaci elektronicznej tworzą zbiory danych (tabele) bazy danych (%s) programu "
                               "%s. Wykaz zbiorów danych z opisem ich zawartości (struktury), powiązań i roli w księgach stanowi "
                               "załącznik do dokumentacji."),
                V.D, V.P);
    // The table names are part of the sentence and are not taken from the schema. Renaming a table
    // in a migration leaves this text as it was, so it has to be edited together with the schema.
    R << QStringLiteral("Podstawowe zbiory danych ksiąg to: lata obrotowe i okresy (kr_rok, kr_okres), zakładowy plan kont "
                        "(kr_konto), dzienniki częściowe (kr_dziennik), dokumenty księgowe i zapisy, tj. dziennik, księga główna "
                        "i księgi pomocnicze (kr_dokument, kr_zapis), rozrachunki (kr_rozrachunek, kr_rozliczenie) oraz "
                        "schematy księgowań i konta kategorii (kr_schemat, kr_schemat_pozycja, kr_konto_kategorii). "
                        "Zestawienia (obroty i salda, księga główna, kartoteki kont) program wylicza z zapisów - nie są one "
                        "odrębnymi zbiorami danych.");
    R << QStringLiteral("Zbiory danych dokumentów źródłowych (faktury, wyciągi bankowe, raporty kasowe, ewidencja środków "
                        "trwałych, listy płac, dokumenty magazynowe) prowadzą moduły programu. Dokument księgowy zachowuje "
                        "rodzaj i identyfikator swojego dokumentu źródłowego oraz skrót jego treści, co wiąże zapis z dowodem "
                        "i ujawnia zmianę dowodu po zaksięgowaniu.");
    R << QStringLiteral("Kolejność przetwarzania: dokument źródłowy albo polecenie księgowania, dekretacja (schemat księgowania "
                        "albo zapis ręczny), dokument w buforze, zatwierdzenie (pozycja dziennika), obroty i salda kont, "
                        "zestawienia, sprawozdanie finansowe, rozliczenie podatku dochodowego i JPK_KR_PD.");
    R << QStringLiteral("Na żądanie organów podatkowych księgi udostępnia się w strukturze JPK_KR_PD tworzonej przez program z tych "
                        "samych zbiorów.");
}

// Identifies the software in use. Each detail that may be missing from the system information has
// a fallback, so the section reads as complete even for a context in which only the year is filled
// in.
void KrPolicySystem(const TKrPolicyTemplateValues& V, TKrParagraphs& R)
{
    const TKrPolicySystemInfo& s = V.C.System;
    // Trimmed before the test so that a value of spaces counts as missing. The built-in producer
    // name is used only in that case; a name supplied in the system information takes precedence.
    QString producer = s.Producer.trimmed();
    if (producer.isEmpty())
        producer = QStringLiteral("QEV Software");
    // A zero date stands for an option that has not been set. The first day of the fiscal year is
    // used in its place, which gives the sentence a valid date but ties it to the year being
    // documented.
    const TDateTime start = V.C.Options.SystemStartDate > 0 ? V.C.Options.SystemStartDate : V.C.Year.DateFrom;
    // The full program text is preferred, and the plain name is used when that text is blank. V.P
    // has already received a fallback of its own in the constructor, so this variable cannot end
    // up empty.
    QString program = s.ProgramText();
    if (program.trimmed().isEmpty())
        program = V.P;
    // The format ends in the date and has no full stop of its own. Final punctuation is applied
    // later, when KrPolicyTemplateText passes each paragraph through EndSentence.
    R << Format(QStringLiteral("Księgi rachunkowe prowadzi się przy użyciu programu %s, producent: %s. Program eksploatowany jest "
                               "od %s"),
                program, producer, KrPolicyDateText(start));
    // The program runs on Linux; the database is named as the connection gives it.
    R << Format(QStringLiteral("Baza danych: %s. Program działa w systemie Linux (64-bitowym) na stanowiskach użytkowników "
                               "połączonych z serwerem bazy danych albo z lokalną bazą danych."),
                V.D);
    // A list of modules in the system information replaces the built-in list completely; the two
    // are not merged. The built-in sentence is used only when the supplied list is blank.
    if (!s.Modules.trimmed().isEmpty())
        R << Format(QStringLiteral("Moduły programu wykorzystywane w księgach: %s."), s.Modules.trimmed());
    else
        R << QStringLiteral("Moduły programu wykorzystywane w księgach: lata obrotowe i plan kont, dokumenty księgowe i dziennik, "
                            "schematy księgowań (dekretacja automatyczna), rozrachunki i wycena walut, zestawienia i wydruki, "
                            "zamknięcie roku, sprawozdanie finansowe (e-Sprawozdanie), CIT, JPK_KR_PD, dokumentacja zasad "
                            "rachunkowości oraz moduły dokumentów źródłowych.");
    R << QStringLiteral("Program jest oprogramowaniem standardowym, którego producent dostarcza aktualizacje uwzględniające zmiany "
                        "przepisów. Przy zmianie wersji programu aktualizuje się numer wersji w dokumentacji, a przy zmianie "
                        "zasad przetwarzania - także opis algorytmów.");
    R << QStringLiteral("Ustawienia programu wpływające na księgi (rok obrotowy, typ jednostki, wariant rachunku zysków i strat, "
                        "ewidencja kosztów, metoda różnic kursowych, dzienniki, schematy księgowań) zmienia osoba mająca "
                        "uprawnienie do ustawień ksiąg; zmiana zasad wymaga aktualizacji dokumentacji.");
}

// Explains in prose the rules that the ledger applies: numbering, approval, reversal, closing,
// balances, automatic posting and rounding. No setting is read, so a change in how the ledger
// behaves does not reach this text until the literals are edited.
void KrPolicyAlgorithms(const TKrPolicyTemplateValues&, TKrParagraphs& R)
{
    R << QStringLiteral("Numeracja dokumentów: przy pierwszym zapisie dokument otrzymuje kolejny numer w swoim dzienniku "
                        "częściowym w roku obrotowym oraz numer według wzoru dziennika (np. ZAK/12/2027: skrót dziennika, numer, "
                        "rok); przy zatwierdzeniu otrzymuje kolejną pozycję dziennika (numeracja ciągła w całym roku "
                        "obrotowym) oraz identyfikator osoby zatwierdzającej i czas zatwierdzenia.");
    R << QStringLiteral("Bufor i zatwierdzanie: dokumenty wprowadzone ręcznie, ze schematów księgowań albo z importu trafiają do "
                        "bufora, gdzie można je zmieniać i usuwać. Dokument można zatwierdzić, gdy się bilansuje (Wn = Ma "
                        "w złotych i w każdej walucie), jest zaksięgowany na aktywnych kontach najniższego poziomu i należy do "
                        "otwartego okresu - pojedynczo, zaznaczone albo wszystkie dokumenty okresu. Każda zmiana lub usunięcie "
                        "zatwierdzonego dokumentu jest odrzucana (trwałość zapisu, art. 23 ustawy).");
    // The date rule has two outcomes. If the period of the corrected document is still open, the
    // reversal keeps its posting date. If March is closed and April is the first open month after
    // it, the reversal is dated 1 April.
    R << QStringLiteral("Storno: błąd w zatwierdzonym dokumencie poprawia się nowym dokumentem w buforze, wskazującym dokument "
                        "korygowany - stornem czerwonym (te same strony, kwoty ujemne) albo stornem czarnym (strony przeciwne). "
                        "Datą storna jest data księgowania dokumentu, gdy jego okres jest otwarty, a w przeciwnym razie pierwszy "
                        "dzień pierwszego otwartego miesiąca po nim.");
    R << QStringLiteral("Zamykanie okresów: miesiąc można zamknąć, gdy nie ma dokumentów w buforze i wcześniejsze miesiące są "
                        "zamknięte; w zamkniętym okresie nie można zapisywać dokumentów. Okres (wraz z późniejszymi zamkniętymi "
                        "okresami) otwiera ponownie administrator, podając powód, który program zapisuje w historii okresu "
                        "i w dzienniku zdarzeń.");
    R << QStringLiteral("Zamknięcie roku: lista kontrolna (zamknięte miesiące, pusty bufor, rozliczenie kosztów, przeniesienie "
                        "przychodów i kosztów na wynik, podatek dochodowy, wynik netto); zamknięty rok blokuje księgowania. "
                        "Otwarcie następnego roku kopiuje plan kont, tworzy bilans otwarcia z sald kont bilansowych i przenosi "
                        "rozrachunki jako pozycje otwarte.");
    // The balance is defined as the opening balance plus cumulative turnover. With an opening
    // balance of 500.00, turnover of 200.00 up to the previous month and 50.00 in the current one,
    // it is 750.00; adding only the turnover of the period would give 550.00.
    R << QStringLiteral("Obroty i salda: wylicza się je z zapisów dokumentów (tylko zatwierdzonych albo także z bufora - według "
                        "wyboru w zestawieniu); bilans otwarcia pochodzi z okresu BO, obroty - z okresu i narastająco od "
                        "początku roku; saldo to bilans otwarcia powiększony o obroty narastające; obroty kont syntetycznych są "
                        "sumą obrotów kont analitycznych.");
    R << QStringLiteral("Dekretacja automatyczna: dla dokumentu źródłowego wybiera się pierwszy schemat źródła, którego warunek "
                        "jest spełniony (albo schemat domyślny); pozycje schematu tworzą zapisy (konto z wzorca, kwota "
                        "z wyrażenia nad kwotami dokumentu), także dla każdej pozycji, stawki VAT albo kategorii dokumentu. "
                        "Zmianę dokumentu źródłowego po zaksięgowaniu wykrywa skrót jego treści: dekret w buforze jest "
                        "odświeżany, a dla zatwierdzonego program proponuje storno i nowy dekret.");
    // Halves are described as rounded away from zero, so 10.005 becomes 10.01 and -10.005 becomes
    // -10.01. The symmetry matters for red reversals, whose negative amounts have to cancel the
    // original ones exactly.
    R << QStringLiteral("Kwoty i kursy: kwoty zaokrągla się do pełnych groszy (połówki od zera), a kursy walut zapisuje się "
                        "z dokładnością do 8 miejsc po przecinku; różnice kursowe zrealizowane wylicza się przy rozliczeniu "
                        "rozrachunku, a różnice z wyceny - w bilansowej wycenie walut.");
}

// Fixed text on user accounts, rights and the recording of changes. It is the same for every
// entity, because it describes what the program does and not how a particular company has set it
// up.
void KrPolicyAccess(const TKrPolicyTemplateValues&, TKrParagraphs& R)
{
    R << QStringLiteral("Dostęp do programu mają wyłącznie użytkownicy założeni przez administratora, z których każdy loguje się "
                        "indywidualną nazwą i hasłem. Hasła przechowuje się wyłącznie jako skróty PBKDF2-HMAC-SHA256 z losową "
                        "solą; zapamiętane logowanie na stanowisku działa tylko dla tej samej bazy danych.");
    // The permission codes are spelled out inside the sentence and are not built from any
    // constants. A code that is added, renamed or given another meaning has to be corrected here
    // as well.
    R << QStringLiteral("Administrator nadaje uprawnienia przez role, także odrębnie dla każdej firmy, do funkcji ksiąg o kodach "
                        "KR_ACCOUNTS (plan kont, lata obrotowe, schematy i ustawienia ksiąg), KR_JOURNAL (dokumenty księgowe "
                        "i dekretacja), KR_APPROVE (zatwierdzanie i storno), KR_REPORTS (zestawienia), KR_CLOSING (zamykanie "
                        "okresów i roku), KR_STATEMENTS (sprawozdania finansowe), KR_CIT (CIT) i KR_JPK (JPK), z prawami "
                        "podglądu, dodawania, zmiany, usuwania i wydruku; tylko administrator otwiera ponownie okres albo rok.");
    R << QStringLiteral("Program zapisuje przy danych osobę i czas utworzenia oraz ostatniej zmiany, a przy dokumentach księgowych - "
                        "osobę i czas zatwierdzenia. Jednoczesne zmiany tych samych danych przez kilku użytkowników są "
                        "wykrywane (wersja rekordu), dokument edytowany przez jednego użytkownika jest zablokowany dla "
                        "pozostałych, a zdarzenia (logowania, ponowne otwarcia okresów i lat, zmiany ustawień, błędy) trafiają "
                        "do dziennika zdarzeń programu.");
}

// Fixed text in the form of a list: an introduction ending in a colon, four items ending in
// semicolons and a fifth ending in a full stop. An item added at the end has to take over the full
// stop, and the one before it needs a semicolon.
void KrPolicyProtection(const TKrPolicyTemplateValues&, TKrParagraphs& R)
{
    R << QStringLiteral("Dowody księgowe, księgi rachunkowe, sprawozdania finansowe i inne dokumenty stanowiące podstawę zapisów "
                        "przechowuje się w należyty sposób i chroni przed niedozwolonymi zmianami, nieupoważnionym "
                        "rozpowszechnianiem, uszkodzeniem lub zniszczeniem (art. 71 ust. 1 ustawy).");
    R << QStringLiteral("Ochrona danych ksiąg prowadzonych komputerowo (art. 71 ust. 2 ustawy) polega na:");
    // The backup interval, the number of copies kept and the method for each database type are
    // literals. They describe defaults and do not reflect the backup settings of the installation.
    R << QStringLiteral("- wykonywaniu kopii zapasowych bazy danych - automatyczną kopią programu (domyślnie raz dziennie; dla "
                        "serwera SQL Server pełna kopia z sumami kontrolnymi sprawdzana po wykonaniu, dla lokalnej bazy danych "
                        "spójny obraz pliku bazy w archiwum ZIP), z przechowywaniem co najmniej 14 ostatnich kopii "
                        "i przypomnieniem o braku kopii;");
    R << QStringLiteral("- przechowywaniu kopii poza komputerem z bazą danych - co najmniej raz w miesiącu i po zamknięciu roku, "
                        "na zewnętrznym nośniku albo w zabezpieczonej lokalizacji sieciowej, poza siedzibą jednostki;");
    R << QStringLiteral("- odtwarzaniu danych z kopii wyłącznie przez administratora - program przed odtworzeniem wykonuje kopię "
                        "bieżącej bazy;");
    R << QStringLiteral("- zabezpieczeniu sprzętu i sieci - serwer bazy danych i stanowiska w pomieszczeniach dostępnych tylko dla "
                        "osób upoważnionych, awaryjne zasilanie, zapora sieciowa, oprogramowanie antywirusowe i aktualizacje "
                        "systemu operacyjnego;");
    R << QStringLiteral("- programowych zabezpieczeniach dostępu i trwałości zapisów opisanych w opisie systemu informatycznego.");
    R << QStringLiteral("Dowody księgowe w postaci papierowej przechowuje się według dzienników częściowych i numerów dokumentów "
                        "w zamykanych pomieszczeniach lub szafach, a dowody elektroniczne (np. faktury z KSeF) - w programie "
                        "i w kopiach zapasowych.");
    R << QStringLiteral("Za ochronę danych odpowiada kierownik jednostki, a za wykonywanie i przechowywanie kopii zapasowych - "
                        "osoba wskazana przez kierownika jednostki.");
}

// Fixed text on storage, retention periods and access. The retention list starts with a sentence
// that defines how the periods are counted, so the items have to stay directly after it.
void KrPolicyArchive(const TKrPolicyTemplateValues&, TKrParagraphs& R)
{
    R << QStringLiteral("Księgi rachunkowe, dowody księgowe, dokumenty inwentaryzacyjne i sprawozdania finansowe przechowuje się "
                        "w oryginalnej postaci, w ustalonym porządku dostosowanym do sposobu prowadzenia ksiąg, w podziale na "
                        "okresy sprawozdawcze, w sposób pozwalający na ich łatwe odszukanie (art. 73 ust. 1 ustawy).");
    R << QStringLiteral("Księgi prowadzone komputerowo przechowuje się w kopiach bazy danych, a po zamknięciu roku obrotowego "
                        "także w postaci wydruków albo plików na informatycznym nośniku danych (PDF, JPK_KR_PD), zapewniających "
                        "trwałość zapisów przez cały okres przechowywania.");
    // Periods run from the start of the year after the fiscal year concerned. For the books of a
    // fiscal year ending on 31 December 2027, five years are counted from 1 January 2028 and end
    // on 31 December 2032.
    R << QStringLiteral("Okresy przechowywania (art. 74 ustawy), liczone od początku roku następującego po roku obrotowym, którego "
                        "dotyczą:");
    R << QStringLiteral("- zatwierdzone roczne sprawozdania finansowe - trwale;");
    R << QStringLiteral("- księgi rachunkowe - 5 lat;");
    R << QStringLiteral("- dowody księgowe i dokumenty inwentaryzacyjne - 5 lat;");
    R << QStringLiteral("- dowody księgowe dotyczące środków trwałych w budowie, pożyczek, kredytów, umów handlowych oraz roszczeń "
                        "dochodzonych w postępowaniu cywilnym albo objętych postępowaniem karnym lub podatkowym - 5 lat od "
                        "początku roku następującego po roku obrotowym, w którym operacje zostały zakończone, spłacone, "
                        "rozliczone albo przedawnione;");
    R << QStringLiteral("- dokumentacja przyjętego sposobu prowadzenia rachunkowości (niniejsza dokumentacja) - nie krócej niż "
                        "5 lat od upływu jej ważności;");
    R << QStringLiteral("- dokumentacja płacowa - przez okres wymagany przepisami prawa pracy i ubezpieczeń społecznych.");
    R << QStringLiteral("Jeżeli przepisy podatkowe wymagają dłuższego okresu (do upływu terminu przedawnienia zobowiązania "
                        "podatkowego), dokumenty przechowuje się do upływu tego okresu.");
    R << QStringLiteral("Udostępnienie zbiorów osobie trzeciej wymaga zgody kierownika jednostki i następuje do wglądu na terenie "
                        "jednostki albo przez wydanie kopii (art. 75 ustawy); nie dotyczy to organów uprawnionych do kontroli "
                        "na podstawie odrębnych przepisów.");
    R << QStringLiteral("W razie zakończenia działalności (likwidacji, upadłości) jednostka wskazuje miejsce przechowywania zbiorów "
                        "zgodnie z art. 76 ustawy.");
}

using TKrPolicySectionWriter = void (*)(const TKrPolicyTemplateValues&, TKrParagraphs&);

// The position in this table is the numeric value of TKrPolicySection, so the order must match the
// enumeration exactly: index 0 is KrPolicyBasis, 20 is KrPolicySystem and 24 is KrPolicyArchive.
// Two swapped entries still compile and silently put each text under the other's section. A
// missing entry at the end leaves a null pointer that would be called, while a surplus one is
// rejected by the compiler.
const TKrPolicySectionWriter KrPolicySectionWriters[KrPolicySectionCount] = {
    KrPolicyBasis,         KrPolicyMateriality,  KrPolicyFiscalYear,     KrPolicyPeriods,    KrPolicyFixedAssets,
    KrPolicyInvestments,   KrPolicyStock,        KrPolicyReceivables,    KrPolicyCurrency,   KrPolicyAccruals,
    KrPolicyProvisions,    KrPolicyEquity,       KrPolicyStocktaking,    KrPolicyResult,     KrPolicyStatement,
    KrPolicyChart,         KrPolicyClassification, KrPolicySubsidiary,   KrPolicyBookList,   KrPolicyDataSetsText,
    KrPolicySystem,        KrPolicyAlgorithms,   KrPolicyAccess,         KrPolicyProtection, KrPolicyArchive,
};

} // namespace

// Prefers the full name and falls back to the short one, treating a name of spaces as missing. A
// blank full name with the short name "ABC" gives "ABC". The result is empty when both are blank,
// and callers have to handle that, as the constructor of TKrPolicyTemplateValues does.
QString KrPolicyUnitName(const TKrPolicyContext& AContext)
{
    const QString name = AContext.Company.Name.trimmed();
    return name.isEmpty() ? AContext.Company.ShortName.trimmed() : name;
}

// Besides the forms that KrLegalFormIsCitPayer accepts, an unset form and klfOther count as
// taxpayers. A company whose legal form has not been filled in therefore gets the corporate income
// tax wording until the form is set.
bool KrPolicyIsIncomeTaxPayer(const TKrPolicyContext& AContext)
{
    const TKrLegalForm form = AContext.CompanyData.LegalForm;
    return KrLegalFormIsCitPayer(form) || form == klfNone || form == klfOther;
}

// Either sign is enough: the unit type of the year or the legal form of the company. An
// association with kutSmall is non-profit here, yet KrPolicyStatementAnnex still gives 5 for it,
// because that function looks at the unit type alone.
bool KrPolicyIsNonProfit(const TKrPolicyContext& AContext)
{
    const TKrLegalForm form = AContext.CompanyData.LegalForm;
    return AContext.Year.UnitType == kutNonProfit || form == klfFoundation || form == klfAssociation;
}

// A register number settles the question whatever the legal form is, so even a form that is not
// listed below counts as registered once a number has been entered. The content of the number is
// not checked; any text other than spaces is accepted.
bool KrPolicyIsKrsRegistered(const TKrPolicyContext& AContext)
{
    if (!AContext.CompanyData.Krs.trimmed().isEmpty())
        return true;
    // Used when no number is known, so that a company which has yet to enter one still gets the
    // right filing rule. Sole traders, civil partnerships, klfOther and an unset form fall to the
    // default. An unset form thus means "not registered" here, although KrPolicyIsIncomeTaxPayer
    // counts it as a taxpayer.
    switch (AContext.CompanyData.LegalForm) {
    case klfLimitedLiability:
    case klfJointStock:
    case klfSimpleJointStock:
    case klfLimitedPartnership:
    case klfLimitedJointStockPartnership:
    case klfGeneralPartnership:
    case klfProfessionalPartnership:
    case klfFoundation:
    case klfAssociation:
        return true;
    default:
        return false;
    }
}

// The result is printed in the statement section and in the income statement sentence.
// KrPolicyMateriality and KrPolicyResult also contain some of these numbers as literals, so a
// change here has to be repeated there.
int KrPolicyStatementAnnex(TKrUnitType AUnitType)
{
    switch (AUnitType) {
    case kutMicro:
        return 4;
    case kutSmall:
        return 5;
    case kutNonProfit:
        return 6;
    // Listed without a value of its own so that the switch names every unit type and a compiler
    // can warn about a new one. This case and any value outside the enumeration end in annex 1.
    case kutOther:
        break;
    }
    return 1;
}

// Tells whether a stored text lacks the current program version. The version is searched for
// anywhere in the text, with case respected: for version "3.4", a text that mentions only "3.3"
// gives true and one containing "3.4" gives false. An unknown version gives false, because there
// is nothing to compare with.
bool KrPolicySystemTextOutdated(const QString& AText, const TKrPolicySystemInfo& ASystem)
{
    const QString version = ASystem.ProgramVersion.trimmed();
    return !version.isEmpty() && !AText.contains(version, Qt::CaseSensitive);
}

// The single entry point to the section writers. It returns the text without storing it and raises
// EKrPolicyError for a section outside the table. The same section and context lead through the
// same branches each time, so a text can be produced again whenever the options change.
QString KrPolicyTemplateText(TKrPolicySection ASection, const TKrPolicyContext& AContext)
{
    const auto i = static_cast<int>(ASection);
    // An enumeration variable can hold a number that has no enumerator, for instance after a cast
    // from a stored integer. Both ends are checked before the table is indexed, since a call
    // through a pointer read outside the array would be undefined behaviour. An index equal to
    // KrPolicySectionCount is already out of range.
    if (i < 0 || i >= KrPolicySectionCount)
        throw EKrPolicyError(Format(QStringLiteral("Nieznana sekcja dokumentacji: %d."), i));
    // Created after the check, so an invalid section is rejected before any value is derived. It
    // refers to AContext, which stays valid for the whole call.
    const TKrPolicyTemplateValues values(AContext);
    TKrParagraphs paragraphs;
    KrPolicySectionWriters[i](values, paragraphs);
    // A paragraph that ends in a date ("r.") gets no second full stop, and the text is stored as written
    // here, so it is kept in its normalised form.
    for (QString& p : paragraphs)
        p = EndSentence(p);
    // Joined with a carriage return and line feed, so each paragraph starts on its own line and no
    // separator follows the last one. Normalising comes last because it has to see the whole text,
    // including the separators added here.
    return KrPolicyNormalizeText(paragraphs.join(QStringLiteral("\r\n")));
}

// Returns one entry for each section, in the order given by KrPolicyAllSections. An exception from
// any section ends the whole call, so the caller never receives a partial list.
TKrPolicyTexts KrPolicyTemplateTexts(const TKrPolicyContext& AContext)
{
    TKrPolicyTexts texts;
    for (TKrPolicySection s : KrPolicyAllSections()) {
        // Only the section and the text are filled in; the other fields keep their defaults, which
        // leaves the entry unattached to any version or stored row. A caller that wants to save it
        // has to supply those fields first.
        TKrPolicyText t;
        t.Section = s;
        t.Text = KrPolicyTemplateText(s, AContext);
        texts.append(t);
    }
    return texts;
}
