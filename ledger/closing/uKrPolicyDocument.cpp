/*
 * Turns a year's accounting policy into a printable document in two steps. BuildPolicyPrintData
 * reads the year, company, texts, chart, journals, schemes and history into one plain record, and
 * BuildPolicyDocument lays that record out without touching a repository. The layout is a series
 * of functions that each add their sections to the document: directive with contents, chapters,
 * seven annexes, history. Their order of calls must match the table of contents, which is written
 * out separately. A version id of 0 stands for the template of a year with no stored version
 * chosen.
 */
#include "ledger/closing/uKrPolicyDocument.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrMarkers.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <vector>

namespace {

const TPrintAlign PolLeft = TPrintAlign::paLeft;
const TPrintAlign PolCenter = TPrintAlign::paCenter;
const TPrintAlign PolRight = TPrintAlign::paRight;

QString PolYesNo(bool AValue) { return AValue ? QStringLiteral("tak") : QStringLiteral("nie"); }

// The number of accounts under each account of a chart, from the numbers sorted once: the accounts under
// "100" are "100" itself and those beginning "100-", which sort as one run ('.' follows '-').
class TKrPolicyUnderCounts {
public:
    // Copies the numbers and sorts them by QString's plain character order. Count relies on that
    // order for its binary searches, so a locale-aware sort must not replace it.
    explicit TKrPolicyUnderCounts(const TKrAccounts& AAccounts)
    {
        FNumbers.reserve(static_cast<std::size_t>(AAccounts.size()));
        for (const TKrAccount& a : AAccounts)
            FNumbers.push_back(a.Number);
        std::sort(FNumbers.begin(), FNumbers.end());
    }
    // The other accounts under the number: the same number once more, or the number, "-" and more.
    int Count(const QString& ANumber) const
    {
        // Finds the copies of the number itself. With 100, 100-1, 100-1-2, 100-2 and 101, asking
        // for 100 gives a run of one.
        const auto same = std::equal_range(FNumbers.begin(), FNumbers.end(), ANumber);
        // The search can start behind those copies because a longer text sorts after its own
        // beginning. In the example it stops at 100-1.
        const auto from = std::lower_bound(same.second, FNumbers.end(), ANumber + u'-');
        // Ends the run at the first number not below "100.", here 101. A number such as 1001 also
        // falls outside, because a digit sorts after the full stop.
        const auto to = std::lower_bound(from, FNumbers.end(), ANumber + u'.');
        const auto sameCount = same.second - same.first;
        // One copy is the account itself and is not counted, and the test for zero keeps a number
        // absent from the chart from giving -1. The example yields 0 + 3 = 3 for 100 and 1 for
        // 100-1, so accounts at all depths count, not just the next level.
        return static_cast<int>((sameCount > 0 ? sameCount - 1 : 0) + (to - from));
    }

private:
    std::vector<QString> FNumbers;
};

// Joins whichever features the account has, in a fixed order, and returns an empty text when it
// has none. A settlement account in EUR with three accounts under it gives "rozrachunkowe,
// walutowe EUR, kont analitycznych: 3".
QString PolAnalytics(const TKrAccount& AAccount, int AUnder)
{
    QStringList parts;
    if (AAccount.Dictionary != kdkNone)
        parts << QStringLiteral("słownik: ") + KrDictionaryKindCaption(AAccount.Dictionary).toLower();
    if (AAccount.Settlement)
        parts << QStringLiteral("rozrachunkowe");
    if (!AAccount.CurrencyCode.trimmed().isEmpty())
        parts << QStringLiteral("walutowe ") + AAccount.CurrencyCode.trimmed();
    if (AUnder > 0)
        parts << Format(QStringLiteral("kont analitycznych: %d"), AUnder);
    return parts.join(QStringLiteral(", "));
}

QString PolTaxCategory(const TKrAccount& AAccount)
{
    // A tax category is shown for result accounts alone. For other kinds the column stays empty
    // even if a category is stored.
    if (!KrAccountKindIsResult(AAccount.Kind) || AAccount.TaxCategory == ktcNone)
        return {};
    QString r = KrTaxCategoryCaption(AAccount.TaxCategory);
    if (AAccount.IncomeSource != kisNone)
        r += QStringLiteral(" (") + KrIncomeSourceCaption(AAccount.IncomeSource).toLower() + u')';
    return r;
}

// Blanks and full stops at the end go, so a position without a description shows its number alone.
QString PolTrimEnd(const QString& AText)
{
    // For a scheme line numbered 3 without a description the formatted text "3. " shrinks to "3".
    // A full stop that ends a real description is removed as well.
    qsizetype n = AText.size();
    while (n > 0 && (AText.at(n - 1).isSpace() || AText.at(n - 1) == u'.'))
        --n;
    return AText.left(n);
}

void PolDirective(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    const TKrPolicyVersion& v = AData.Version;
    // The template has Id 0 and was never stored, so it gets no adoption dates, basis or name of
    // the adopter.
    const bool adopted = v.Id != 0 && v.IsAdopted();
    TPrintSection s = TPrintSection::Make(QStringLiteral("Zarządzenie kierownika jednostki w sprawie zasad (polityki) rachunkowości"));
    s.AddPair(QStringLiteral("Jednostka"), AData.UnitName());
    s.AddPair(QStringLiteral("NIP"), AData.Company.NipText());
    if (!AData.CompanyData.Krs.trimmed().isEmpty())
        s.AddPair(QStringLiteral("KRS"), AData.CompanyData.Krs);
    s.AddPair(QStringLiteral("Forma prawna"), KrLegalFormCaption(AData.CompanyData.LegalForm));
    s.AddPair(QStringLiteral("Typ jednostki"), KrUnitTypeCaption(AData.Year.UnitType));
    s.AddPair(QStringLiteral("Rok obrotowy"), Format(QStringLiteral("%s (%s - %s)"), AData.Year.DisplayName(),
                                                     PrintDate(AData.Year.DateFrom), PrintDate(AData.Year.DateTo)));
    s.AddPair(QStringLiteral("Wersja dokumentacji"), AData.VersionCaption());
    if (adopted) {
        s.AddPair(QStringLiteral("Data przyjęcia"), PrintDate(v.AdoptedAt));
        s.AddPair(QStringLiteral("Obowiązuje od"), PrintDate(v.ValidFrom));
        s.AddPair(QStringLiteral("Podstawa"), v.Basis);
        s.AddPair(QStringLiteral("Przyjął (kierownik jednostki)"), v.AdoptedBy);
    }
    // An adopted version prints the wording that puts it into force, with its number and date.
    // Otherwise the text says openly that this is a draft, so the printout cannot pass for a
    // directive.
    s.AddPair(QStringLiteral("Treść zarządzenia"),
              v.IsAdopted()
                  ? Format(QStringLiteral("Na podstawie art. 10 ust. 2 ustawy z dnia 29 września 1994 r. o rachunkowości wprowadza "
                                          "się do stosowania dokumentację zasad (polityki) rachunkowości jednostki (wersja %d) w "
                                          "brzmieniu określonym w niniejszym dokumencie, obowiązującą od %s."),
                           v.Number, PrintDate(v.ValidFrom))
                  : QStringLiteral("PROJEKT - dokumentacja nie została przyjęta. Po przyjęciu wersji w programie wydruk zawiera "
                                   "datę przyjęcia, podstawę i datę, od której dokumentacja obowiązuje."));
    if (!v.ChangeNote.trimmed().isEmpty())
        s.AddPair(QStringLiteral("Opis zmian"), v.ChangeNote);
    const QString board = AData.Board.isEmpty() ? QStringLiteral("kierownik jednostki") : AData.Board;
    // Without known names a general title stands above the signature. The blank line and the row
    // of dots leave room for signing on paper.
    s.AddPair(QStringLiteral("Podpisy kierownika jednostki"), board + QStringLiteral("\r\n\r\n") + QString(61, u'.'));

    s.AddColumn(QStringLiteral("Nr"), 10, PolLeft);
    s.AddColumn(QStringLiteral("Spis treści"), 90, PolLeft);
    // Counts through the chapters by number, which relies on kpcChapter6 being the last of an
    // unbroken sequence from 0. PolChapters runs the same loop, so the contents and the chapters
    // agree in order.
    for (int c = 0; c <= static_cast<int>(kpcChapter6); ++c) {
        const auto chapter = static_cast<TKrPolicyChapter>(c);
        s.AddRow({QString::number(KrPolicyChapterNumber(chapter)), KrPolicyChapterHeading(chapter)}, true);
        for (TKrPolicySection section : KrPolicyChapterSections(chapter))
            s.AddRow({KrPolicySectionNumber(section), KrPolicySectionName(section)});
    }
    // These titles repeat the headings of the annex functions by hand. Adding, renaming or moving
    // an annex means changing this list, the heading with its number and the order of calls in
    // BuildPolicyDocument together.
    const QStringList annexes{QStringLiteral("Zakładowy plan kont roku obrotowego"),
                              QStringLiteral("Księgi pomocnicze - konta z analityką"),
                              QStringLiteral("Dzienniki częściowe"),
                              QStringLiteral("Schematy księgowań"),
                              QStringLiteral("Konta kategorii"),
                              QStringLiteral("Wykaz zbiorów danych"),
                              QStringLiteral("Opis programu")};
    // Annex numbers start at 1 and list positions at 0, hence n - 1: annex 3 takes the entry at
    // position 2, the partial journals. The first row is emphasised to open the group, as the
    // chapter rows are.
    for (int n = 1; n <= annexes.size(); ++n)
        s.AddRow({Format(QStringLiteral("Zał. %d"), n), annexes.at(n - 1)}, n == 1);
    s.AddRow({QString(), QStringLiteral("Historia zmian dokumentacji")}, true);
    AddPrintSection(ADoc, s);
}

void PolChapters(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    for (int c = 0; c <= static_cast<int>(kpcChapter6); ++c) {
        const auto chapter = static_cast<TKrPolicyChapter>(c);
        TPrintSection s = TPrintSection::Make(KrPolicyChapterHeading(chapter));
        for (TKrPolicySection section : KrPolicyChapterSections(chapter)) {
            const QStringList paragraphs = KrPolicyTextLines(TKrPolicyTextArrayHelper::TextOf(AData.Texts, section));
            // A section without text still appears, with a placeholder, so the printout keeps the
            // numbering promised by the contents and shows what is left to write.
            if (paragraphs.isEmpty()) {
                s.AddPair(KrPolicySectionTitle(section), QStringLiteral("(brak treści)"));
                continue;
            }
            // The title stands beside the first paragraph and the rest have an empty caption. A
            // section of three paragraphs gives three pairs, of which one is titled.
            for (int i = 0; i < paragraphs.size(); ++i)
                s.AddPair(i == 0 ? KrPolicySectionTitle(section) : QString(), paragraphs.at(i));
        }
        AddPrintSection(ADoc, s);
    }
}

void PolChart(TPrintDocument& ADoc, const TKrPolicyPrintData& AData, const TKrPolicyUnderCounts& AUnder)
{
    TPrintSection s =
        TPrintSection::Make(Format(QStringLiteral("Załącznik 1. Zakładowy plan kont roku obrotowego %s"), AData.Year.DisplayName()));
    // The marker dictionary depends on the year's unit type, so the same marker has to be
    // explained from the dictionary picked here and not from a fixed one.
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(kmfS12_1, AData.Year.UnitType);
    s.AddPair(QStringLiteral("Słownik znaczników S_12_1"), MarkerDictionaryCaption(dictionary) + QStringLiteral(" (struktura JPK_KR_PD)"));
    s.AddColumn(QStringLiteral("Konto"), 11, PolLeft);
    s.AddColumn(QStringLiteral("Nazwa"), 28, PolLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 13, PolLeft);
    s.AddColumn(QStringLiteral("Analityka"), 16, PolLeft);
    s.AddColumn(QStringLiteral("S_12_1"), 11, PolLeft);
    s.AddColumn(QStringLiteral("Pozycja sprawozdania"), 26, PolLeft);
    s.AddColumn(QStringLiteral("Kategoria podatkowa"), 15, PolLeft);
    int synthetic = 0;
    for (const TKrAccount& a : AData.Accounts) {
        // Level 1 marks the synthetic accounts. The same test emphasises their rows below, so the
        // count in the note equals the number of bold rows.
        synthetic += a.Level == 1 ? 1 : 0;
        const QString marker = a.MarkerS12_1;
        // Inactive accounts stay in the chart with a remark after the name. An account without a
        // marker gets an empty statement position and no dictionary lookup.
        s.AddRow({a.Number, a.Active ? a.Name : a.Name + QStringLiteral(" (nieaktywne)"), KrAccountKindCaption(a.Kind),
                  PolAnalytics(a, AUnder.Count(a.Number)), marker,
                  marker.isEmpty() ? QString() : MarkerDisplayText(dictionary, marker), PolTaxCategory(a)},
                 a.Level == 1);
    }
    // An empty chart gets a hint on how to create one instead of a note full of zeros. The count
    // of lowest-level accounts without a marker points to gaps in the assignment to the
    // statements.
    if (AData.Accounts.isEmpty())
        s.Notes = QStringLiteral("Plan kont roku jest pusty - załóż plan kont (wzorcowy plan kont w oknie planu kont).");
    else
        s.Notes = Format(QStringLiteral("Kont: %d, w tym syntetycznych (księga główna, pogrubione): %d. Konta najniższego poziomu "
                                        "bez znacznika S_12_1: %d. Znacznik S_12_1 przyporządkowuje saldo albo obroty konta do "
                                        "pozycji bilansu albo rachunku zysków i strat."),
                         static_cast<int>(AData.Accounts.size()), synthetic,
                         static_cast<int>(LeafAccountsWithoutMarker(AData.Accounts).size()));
    AddPrintSection(ADoc, s);
}

void PolSubsidiary(TPrintDocument& ADoc, const TKrPolicyPrintData& AData, const TKrPolicyUnderCounts& AUnder)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Załącznik 2. Księgi pomocnicze - konta z analityką"));
    s.AddColumn(QStringLiteral("Konto"), 12, PolLeft);
    s.AddColumn(QStringLiteral("Nazwa"), 36, PolLeft);
    s.AddColumn(QStringLiteral("Analityka"), 40, PolLeft);
    s.AddColumn(QStringLiteral("Kont anal."), 12, PolRight);
    for (const TKrAccount& a : AData.Accounts) {
        // The annex is about subsidiary ledgers of the synthetic accounts, so lower levels enter
        // only through their number in the last column.
        if (a.Level != 1)
            continue;
        const int under = AUnder.Count(a.Number);
        const bool dictionary = a.Dictionary != kdkNone;
        const QString currency = a.CurrencyCode.trimmed();
        // An account is left out when nothing gives it analytics: no accounts under it, no
        // dictionary, no settlements and no currency. One of these is enough to list it, so a
        // dictionary account with no analytic accounts yet appears with the number 0.
        if (under == 0 && !dictionary && !a.Settlement && currency.isEmpty())
            continue;
        QStringList parts;
        if (dictionary)
            parts << QStringLiteral("ze słownika: ") + KrDictionaryKindCaption(a.Dictionary).toLower() +
                         QStringLiteral(" (zakładana automatycznie)");
        if (a.Settlement)
            parts << QStringLiteral("rozrachunki według dokumentów rozrachunkowych");
        if (!currency.isEmpty())
            parts << QStringLiteral("w walucie ") + currency + QStringLiteral(" i w złotych");
        // Where a dictionary supplies the analytics, its phrase already explains the accounts
        // underneath, so the general phrase is added only without one. The last column shows their
        // number in both cases.
        if (under > 0 && !dictionary)
            parts << QStringLiteral("konta analityczne według planu kont");
        s.AddRow({a.Number, a.Name, parts.join(QStringLiteral("; ")), QString::number(under)});
    }
    s.Notes = QStringLiteral("Zapisy dokonuje się na kontach najniższego poziomu; obroty i salda konta syntetycznego są sumą "
                             "obrotów i sald jego kont analitycznych, a zgodność ksiąg pomocniczych z księgą główną potwierdza "
                             "zestawienie obrotów i sald na koniec każdego miesiąca.");
    AddPrintSection(ADoc, s);
}

void PolJournals(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Załącznik 3. Dzienniki częściowe"));
    // Unavailable means that no journal repository was given to BuildPolicyPrintData; a company
    // without journals is a different case, dealt with at the end. The section is added before
    // returning so that annex 3 keeps its place and heading.
    if (!AData.JournalsAvailable) {
        s.Notes = QStringLiteral("Wykaz dzienników częściowych jest niedostępny w tym wydruku (moduł dziennika nie został przekazany).");
        AddPrintSection(ADoc, s);
        return;
    }
    s.AddColumn(QStringLiteral("Skrót"), 10, PolLeft);
    s.AddColumn(QStringLiteral("Nazwa"), 36, PolLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 22, PolLeft);
    s.AddColumn(QStringLiteral("Wzór numeru"), 22, PolLeft);
    s.AddColumn(QStringLiteral("Aktywny"), 10, PolCenter);
    for (const TKrJournal& j : AData.Journals)
        s.AddRow({j.Code, j.Name, KrJournalKindCaption(j.Kind), j.NumberPattern, PolYesNo(j.Active)});
    // The braces are literal text for the reader here: this string is assigned directly and does
    // not pass through Format.
    s.Notes = QStringLiteral("Wzór numeru: {KOD} - skrót dziennika, {NR} - kolejny numer dokumentu w dzienniku w roku obrotowym, "
                             "{RRRR} / {RR} - rok, {MM} - miesiąc daty księgowania. Pozycję dziennika (numerację ciągłą w roku "
                             "obrotowym) dokument otrzymuje przy zatwierdzeniu.");
    // The remark about missing journals goes in front of the general note, which must therefore be
    // assigned first; the other order would overwrite it.
    if (AData.Journals.isEmpty())
        s.Notes.prepend(QStringLiteral("Firma nie ma jeszcze dzienników częściowych (program zakłada je przy pierwszym otwarciu "
                                       "dokumentów księgowych). "));
    AddPrintSection(ADoc, s);
}

void PolSchemes(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Załącznik 4. Schematy księgowań"));
    // This flag also governs the category accounts in PolCategories, since both lists come from
    // the same scheme repository.
    if (!AData.SchemesAvailable) {
        s.Notes = QStringLiteral("Wykaz schematów księgowań jest niedostępny w tym wydruku (moduł schematów nie został przekazany).");
        AddPrintSection(ADoc, s);
        return;
    }
    s.AddColumn(QStringLiteral("Schemat / pozycja"), 32, PolLeft);
    s.AddColumn(QStringLiteral("Strona"), 7, PolCenter);
    s.AddColumn(QStringLiteral("Konto"), 19, PolLeft);
    s.AddColumn(QStringLiteral("Kwota"), 18, PolLeft);
    s.AddColumn(QStringLiteral("Warunek"), 15, PolLeft);
    s.AddColumn(QStringLiteral("Powtarzanie"), 12, PolLeft);
    for (const TKrScheme& scheme : AData.Schemes) {
        // Schemes that are inactive or the default are printed like the others and told apart by a
        // remark in the caption. Both remarks can appear together.
        QString caption = scheme.Caption();
        if (scheme.IsDefault)
            caption += QStringLiteral(" (domyślny)");
        if (!scheme.Active)
            caption += QStringLiteral(" (nieaktywny)");
        // The heading row of a scheme borrows the columns of its lines: the journal stands under
        // the account and the scheme's own condition under the condition. The empty texts keep the
        // row at six cells, one for each column.
        s.AddRow({caption, QString(), QStringLiteral("dziennik ") + scheme.JournalCode, QString(), scheme.Condition, QString()}, true);
        // Lines are printed in the order they hold in the scheme, and the number shown is their
        // stored order, not a fresh count.
        for (const TKrSchemeLine& line : scheme.Lines)
            s.AddRow({PolTrimEnd(Format(QStringLiteral("%d. %s"), line.Order, line.Description)), KrSideCaption(line.Side),
                      line.AccountPattern, line.AmountExpression, line.Condition, KrSchemeRepeatCaption(line.RepeatMode)});
    }
    s.Notes = QStringLiteral("Wzór konta: numer konta, analityka ze słownika (np. 201-{KONTRAHENT}), {KONTO_KATEGORII} - konto "
                             "kategorii pozycji dokumentu, {KONTO_POZYCJI} - konto wskazane w dokumencie, warianty rozdzielone "
                             "„|”. Kwota: wyrażenie na kwotach dokumentu albo pozycji (np. NETTO, VAT, BRUTTO). Warunek wybiera "
                             "schemat (pierwszy spełniony według kolejności, inaczej domyślny) albo pozycję.");
    if (AData.Schemes.isEmpty())
        s.Notes.prepend(QStringLiteral("Firma nie ma schematów księgowań - dokumenty dekretuje się ręcznie (polecenie księgowania). "));
    AddPrintSection(ADoc, s);
}

void PolCategories(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Załącznik 5. Konta kategorii"));
    // With no scheme repository the table is replaced by a note, and the annex still appears so
    // that the numbering in the contents holds.
    if (!AData.SchemesAvailable) {
        s.Notes = QStringLiteral("Wykaz kont kategorii jest niedostępny w tym wydruku (moduł schematów nie został przekazany).");
        AddPrintSection(ADoc, s);
        return;
    }
    s.AddColumn(QStringLiteral("Rodzaj"), 26, PolLeft);
    s.AddColumn(QStringLiteral("Kod"), 18, PolLeft);
    s.AddColumn(QStringLiteral("Konto"), 18, PolLeft);
    s.AddColumn(QStringLiteral("Opis"), 38, PolLeft);
    for (const TKrCategoryAccount& c : AData.CategoryAccounts)
        s.AddRow({KrCategoryKindCaption(c.Kind), c.Code, c.AccountNumber, c.Description});
    s.Notes = QStringLiteral("Konta kategorii wskazują konta planu kont dla kategorii kosztów zakupu, rodzajów przychodów, składników "
                             "płac, rodzajów dokumentów magazynowych i operacji bankowych - schematy księgowań odwołują się do nich "
                             "wzorem {KONTO_KATEGORII}.");
    // An empty list is stated in words ahead of the general note, because a table without rows
    // could be taken for a printing error.
    if (AData.CategoryAccounts.isEmpty())
        s.Notes.prepend(QStringLiteral("Firma nie ma kont kategorii. "));
    AddPrintSection(ADoc, s);
}

void PolDataSets(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Załącznik 6. Wykaz zbiorów danych tworzących księgi rachunkowe"));
    s.AddPair(QStringLiteral("Baza danych"), AData.System.Database);
    s.AddColumn(QStringLiteral("Zbiór (tabela)"), 20, PolLeft);
    s.AddColumn(QStringLiteral("Moduł"), 15, PolLeft);
    s.AddColumn(QStringLiteral("Zawartość i funkcja"), 43, PolLeft);
    s.AddColumn(QStringLiteral("Powiązania"), 22, PolLeft);
    s.AddColumn(QStringLiteral("W bazie"), 8, PolCenter);
    // Sets whose table is absent are listed too, with "nie" in the last column. The Exists flag
    // was filled in by BuildPolicyPrintData, so a record put together elsewhere must set it
    // itself.
    for (const TKrPolicyDataSet& d : AData.DataSets)
        s.AddRow({d.Table, d.Module, d.Description, d.Relations, PolYesNo(d.Exists)});
    s.Notes = QStringLiteral("Zbiory oznaczone „nie” należą do modułów, których ta baza jeszcze nie używa. Obroty i salda, księga "
                             "główna i kartoteki kont nie są odrębnymi zbiorami - program wylicza je z zapisów (kr_zapis).");
    AddPrintSection(ADoc, s);
}

void PolProgram(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Załącznik 7. Opis programu"));
    s.AddPair(QStringLiteral("Program"), AData.System.ProgramName);
    s.AddPair(QStringLiteral("Wersja"), AData.System.ProgramVersion);
    s.AddPair(QStringLiteral("Producent"), AData.System.Producer.isEmpty() ? QStringLiteral("QEV Software") : AData.System.Producer);
    s.AddPair(QStringLiteral("Baza danych"), AData.System.Database);
    // The start date comes from the options of the printed version, while the program's name and
    // version above describe the system passed in for this printout. An older version can
    // therefore be printed with newer program details.
    s.AddPair(QStringLiteral("Data rozpoczęcia eksploatacji"), PrintDate(AData.Version.Options.SystemStartDate));
    if (!AData.System.Modules.trimmed().isEmpty())
        s.AddPair(QStringLiteral("Moduły"), AData.System.Modules);
    // Compares the text of the system section with the current program details. The note only
    // warns: printing does not alter the texts, and the reader is told to renew the section in a
    // new version.
    if (KrPolicySystemTextOutdated(TKrPolicyTextArrayHelper::TextOf(AData.Texts, kpsSystem), AData.System))
        s.Notes = Format(QStringLiteral("Uwaga: sekcja %s dokumentacji nie zawiera bieżącej wersji programu (%s) - zaktualizuj "
                                        "dokumentację (przywróć wzór sekcji i przyjmij nową wersję)."),
                         KrPolicySectionNumber(kpsSystem), AData.System.ProgramVersion);
    AddPrintSection(ADoc, s);
}

void PolHistory(TPrintDocument& ADoc, const TKrPolicyPrintData& AData)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Historia zmian dokumentacji roku obrotowego ") + AData.Year.DisplayName());
    s.AddColumn(QStringLiteral("Wersja"), 8, PolRight);
    s.AddColumn(QStringLiteral("Stan"), 10, PolLeft);
    s.AddColumn(QStringLiteral("Przyjęta"), 11, PolLeft);
    s.AddColumn(QStringLiteral("Obowiązuje od"), 11, PolLeft);
    s.AddColumn(QStringLiteral("Podstawa"), 18, PolLeft);
    s.AddColumn(QStringLiteral("Przyjął"), 16, PolLeft);
    s.AddColumn(QStringLiteral("Opis zmian"), 16, PolLeft);
    s.AddColumn(QStringLiteral("Zmienione sekcje"), 12, PolLeft);
    for (const TKrPolicyHistoryItem& item : AData.History) {
        const TKrPolicyVersion& v = item.Version;
        // A dash stands for no changed sections, so the cell does not look forgotten.
        const QString changed = item.Changed.isEmpty() ? QStringLiteral("-") : TKrPolicySectionArrayHelper::Numbers(item.Changed);
        // The row of the printed version is emphasised. The test against 0 comes first because a
        // template has no stored version behind it, and then no row should stand out.
        s.AddRow({QString::number(v.Number), KrPolicyStateCaption(v.State), PrintDate(v.AdoptedAt), PrintDate(v.ValidFrom), v.Basis,
                  v.AdoptedBy, v.ChangeNote, changed},
                 AData.Version.Id != 0 && v.Id == AData.Version.Id);
    }
    // An empty history gets a sentence of its own, as the legend would explain columns that have
    // no rows.
    s.Notes = AData.History.isEmpty()
                  ? QStringLiteral("Dokumentacja roku nie ma jeszcze zapisanych wersji.")
                  : QStringLiteral("Zmienione sekcje - względem poprzedniej przyjętej wersji (w roku albo w roku poprzednim); "
                                   "pogrubiona - wersja na tym wydruku.");
    AddPrintSection(ADoc, s);
}

} // namespace

QString TKrPolicyPrintData::UnitName() const
{
    // A name made up of blanks counts as missing, so the short name takes its place. The directive
    // and the document's subtitle both use this result.
    const QString name = Company.Name.trimmed();
    return name.isEmpty() ? Company.ShortName.trimmed() : name;
}

QString TKrPolicyPrintData::VersionCaption() const
{
    // The template is recognised by its Id before the state is asked, because it has neither a
    // number nor an adoption worth printing. A stored version that is not a draft is treated as
    // adopted and shows its adoption date. The same caption goes into the directive and the
    // footer.
    if (Version.Id == 0)
        return QStringLiteral("wzór - dokumentacja nieutworzona");
    if (Version.IsDraft())
        return Format(QStringLiteral("wersja %d - projekt (wersja robocza)"), Version.Number);
    return Format(QStringLiteral("wersja %d przyjęta %s"), Version.Number, PrintDate(Version.AdoptedAt));
}

TKrPolicyPrintData BuildPolicyPrintData(TKrPolicyRepository* APolicies, TKrJournalRepository* AJournals,
                                        TKrSchemeRepository* ASchemes, qint32 AYearId, qint32 AVersionId,
                                        const TKrPolicySystemInfo& ASystem)
{
    // The policy repository is required, as the year, company and texts are reached through it.
    // The journal and scheme repositories may be null, and their annexes then say that the lists
    // are unavailable.
    if (!APolicies)
        throw EArgumentNilException(QStringLiteral("Wydruk dokumentacji zasad rachunkowości wymaga repozytorium dokumentacji."));
    TKrRepository& books = APolicies->Books();
    TKrPolicyPrintData d;
    // The year comes first because the company, journals, schemes and category accounts are looked
    // up by the company id it carries. If the year or the company is missing, an exception ends
    // the build and no partial record is returned.
    if (!books.FindYear(AYearId, d.Year))
        throw EKrPolicyError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    if (!books.Companies().FindById(d.Year.CompanyId, d.Company))
        throw EKrPolicyError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), d.Year.CompanyId));
    d.CompanyData = books.GetCompanyData(d.Year.CompanyId);
    d.System = ASystem;
    if (AVersionId != 0) {
        // FindVersion fills d.Version before its year is compared, so the order of the two tests
        // matters. A version that exists but belongs to another year is refused with the same
        // message as an unknown one.
        if (!APolicies->FindVersion(AVersionId, d.Version) || d.Version.YearId != AYearId)
            throw EKrPolicyError(Format(QStringLiteral("Nie znaleziono wersji dokumentacji roku (id %d)."), AVersionId));
        d.Texts = APolicies->FullTexts(d.Version, ASystem);
    } else {
        // No version chosen: a blank one is prepared with Id 0, the value by which the layout
        // functions recognise the template. Company, year and default options are filled in
        // because they are read later, for instance for the start date in annex 7.
        d.Version = TKrPolicyVersion();
        d.Version.CompanyId = d.Year.CompanyId;
        d.Version.YearId = AYearId;
        d.Version.Options = KrPolicyDefaultOptions(d.Year);
        d.Texts = APolicies->TemplateTexts(AYearId, ASystem);
    }
    d.History = APolicies->History(AYearId);
    d.Accounts = books.GetAccounts(AYearId);
    // The flag records whether a repository was given, which an empty list could not tell.
    // PolJournals needs the difference to choose between "unavailable" and "none yet".
    d.JournalsAvailable = AJournals != nullptr;
    if (AJournals)
        d.Journals = AJournals->GetJournals(d.Year.CompanyId, false);
    d.SchemesAvailable = ASchemes != nullptr;
    // Schemes and category accounts are loaded together under one flag; loading one without the
    // other would make its annex claim that the company has none.
    if (ASchemes) {
        d.Schemes = ASchemes->GetSchemes(d.Year.CompanyId);
        d.CategoryAccounts = ASchemes->GetCategoryAccounts(d.Year.CompanyId);
    }
    d.DataSets = KrPolicyDataSets();
    // Taken by reference, because the result is written back into the list. The tables are looked
    // up through the connection of the books, so the answer is about the database being printed.
    for (TKrPolicyDataSet& set : d.DataSets)
        set.Exists = TableExists(books.Connection(), set.Table);
    const QString adoptedBy = d.Version.AdoptedBy.trimmed();
    // For an adopted version the recorded name of the adopter goes above the signature, so a later
    // change of the board does not alter a reprint. A draft, the template or an adoption without a
    // name takes the board from the current context, which is fetched in that case alone.
    d.Board = d.Version.IsAdopted() && !adoptedBy.isEmpty() ? adoptedBy
                                                             : APolicies->Context(AYearId, d.Version.Options, ASystem).Board;
    return d;
}

// Works from the record alone, so the same data gives the same content however it was gathered.
// The sections appear in the order of the calls below.
TPrintDocument BuildPolicyDocument(const TKrPolicyPrintData& AData)
{
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Zasady (polityka) rachunkowości"),
                                              Format(QStringLiteral("%s, NIP %s - rok obrotowy %s"), AData.UnitName(),
                                                     AData.Company.NipText(), AData.Year.DisplayName()),
                                              false);
    doc.Footer = QStringLiteral("Dokumentacja zasad rachunkowości - ") + AData.VersionCaption();
    // Built once and shared by annexes 1 and 2, which both ask for a count per account. Sorting
    // once and searching in the sorted list avoids comparing every account with every other in a
    // large chart.
    const TKrPolicyUnderCounts under(AData.Accounts);
    PolDirective(doc, AData);
    PolChapters(doc, AData);
    PolChart(doc, AData, under);
    PolSubsidiary(doc, AData, under);
    PolJournals(doc, AData);
    PolSchemes(doc, AData);
    PolCategories(doc, AData);
    PolDataSets(doc, AData);
    PolProgram(doc, AData);
    PolHistory(doc, AData);
    return doc;
}

QString AccountAnalyticsText(const TKrAccounts& AAccounts, int AIndex)
{
    // An index outside the list gives an empty text and no error, which suits a caller with no row
    // selected, such as index -1.
    if (AIndex < 0 || AIndex >= AAccounts.size())
        return {};
    // Sorts the numbers of the whole chart on each call, which is fine for a single account. Code
    // that goes through many accounts should keep one TKrPolicyUnderCounts, as BuildPolicyDocument
    // does.
    return PolAnalytics(AAccounts.at(AIndex), TKrPolicyUnderCounts(AAccounts).Count(AAccounts.at(AIndex).Number));
}
