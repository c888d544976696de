/*
 * Checks the printed accounting policy in two ways. The fixture tests store years, versions and
 * people, gather them with BuildPolicyPrintData and lay them out with BuildPolicyDocument. The
 * layout tests skip the database: they fill the print data by hand from KrPolBareData and look at
 * what BuildPolicyDocument makes of it. Both find sections, pairs and rows by their text, so a
 * changed title or caption shows up here as well.
 */
#include "KrPolicyTestSupport.h"

#include "platform/rtl/Format.h"
#include "ledger/core/uKrMarkers.h"
#include "platform/testing/MessageOf.h"

namespace {

// What follows a signatory's name in the expected text: an empty line and 61 dots to sign on.
const QString KrPolSignLine = QStringLiteral("\r\n\r\n") + QString(61, u'.');

// A record laid out without a database: the year 2025 of "Alfa", the template, no history.
TKrPolicyPrintData KrPolBareData()
{
    TKrPolicyPrintData d;
    d.Company.Name = QStringLiteral("  Alfa sp. z o.o. ");
    d.Company.ShortName = QStringLiteral("Alfa");
    d.Company.Nip = QStringLiteral("5260250274");
    InitKrYear(d.Year, 1, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    // Nothing is saved, so the ids are given by hand. Year.Id and Version.YearId have to agree.
    d.Year.Id = 1;
    d.Version.CompanyId = 1;
    d.Version.YearId = 1;
    // The options are derived from the year, so InitKrYear must have run before this line.
    d.Version.Options = KrPolicyDefaultOptions(d.Year);
    d.System.ProgramName = QStringLiteral("Verbil");
    d.System.ProgramVersion = QStringLiteral("1.0.0.0");
    return d;
}

// Makes an account that is never saved, so its Level is worked out from the number here. AChange
// runs last and can override anything set before it.
TKrAccount KrPolAccount(const QString& ANumber, TKrAccountKind AKind, const std::function<void(TKrAccount&)>& AChange = {})
{
    TKrAccount a;
    InitKrAccount(a, 1, 1);
    a.Number = ANumber;
    a.Name = QStringLiteral("Konto ") + ANumber;
    a.Kind = AKind;
    a.Level = AccountLevel(ANumber);
    if (AChange)
        AChange(a);
    return a;
}

// Gives these tests a suite name of their own while keeping the shared fixture.
class KrPolicyDocumentTest : public KrPolicyTest {};

} // namespace

TEST_F(KrPolicyDocumentTest, TemplateOfAYearWithoutVersionsIsADraftDirectiveWithTheSixChapters)
{
    // Version id 0 asks for the template: the result has no stored version, yet a text for each of
    // the sections.
    const TKrPolicyPrintData data = BuildPolicyPrintData(&Policies, &Journals, &Schemes, Year.Id, 0, System);
    EXPECT_EQ(data.Version.Id, 0);
    EXPECT_EQ(data.Texts.size(), KrPolicySectionCount);
    const TPrintDocument doc = BuildPolicyDocument(data);
    // Validate returns the first fault as text, so an empty string means the document can be
    // printed.
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_EQ(doc.Title, QStringLiteral("Zasady (polityka) rachunkowości"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa sp. z o.o., NIP 526-025-02-74 - rok obrotowy 2025"));
    EXPECT_FALSE(doc.Landscape);
    EXPECT_EQ(doc.Footer, QStringLiteral("Dokumentacja zasad rachunkowości - wzór - dokumentacja nieutworzona"));

    const TPrintSection directive = doc.Sections.at(0);
    EXPECT_EQ(directive.Title, QStringLiteral("Zarządzenie kierownika jednostki w sprawie zasad (polityki) rachunkowości"));
    EXPECT_TRUE(KrPolicyPairOf(directive, QStringLiteral("Treść zarządzenia")).startsWith(QStringLiteral("PROJEKT - dokumentacja nie została przyjęta.")));
    // There is no adoption yet, and the company has no KRS number on record, so none of these
    // captions has a value. The next test gives an adopted version and a KRS number and finds them
    // filled.
    for (const char* caption : {"Data przyjęcia", "Obowiązuje od", "Podstawa", "Przyjął (kierownik jednostki)", "Opis zmian", "KRS"})
        EXPECT_EQ(KrPolicyPairOf(directive, QString::fromUtf8(caption)), QStringLiteral("<none>")) << caption;
    EXPECT_EQ(KrPolicyPairOf(directive, QStringLiteral("Rok obrotowy")), QStringLiteral("2025 (2025.01.01 - 2025.12.31)"));
    EXPECT_EQ(KrPolicyPairOf(directive, QStringLiteral("Podpisy kierownika jednostki")), QStringLiteral("kierownik jednostki") + KrPolSignLine);

    // The contents: 6 chapters with their 25 sections, the seven annexes (only the first bold), the history.
    ASSERT_EQ(directive.Rows.size(), 6 + 25 + 7 + 1);
    // A chapter row repeats the number inside its title, while a section row splits number and
    // title between the two cells.
    EXPECT_EQ(directive.Rows[0].Cells, (QStringList{QStringLiteral("1"), QStringLiteral("1. Postanowienia ogólne")}));
    EXPECT_TRUE(directive.Rows[0].Bold);
    EXPECT_EQ(directive.Rows[1].Cells, (QStringList{QStringLiteral("1.1"), QStringLiteral("Podstawa prawna i zakres dokumentacji")}));
    EXPECT_FALSE(directive.Rows[1].Bold);
    // Chapters and sections take rows 0 to 30, so the annexes are rows 31 to 37 and the history is
    // row 38. A new section would shift all of these indexes along with the sum asserted above.
    EXPECT_EQ(directive.Rows[31].Cells, (QStringList{QStringLiteral("Zał. 1"), QStringLiteral("Zakładowy plan kont roku obrotowego")}));
    EXPECT_TRUE(directive.Rows[31].Bold);
    EXPECT_FALSE(directive.Rows[32].Bold);
    EXPECT_EQ(directive.Rows[38].Cells, (QStringList{QString(), QStringLiteral("Historia zmian dokumentacji")}));
    EXPECT_TRUE(directive.Rows[38].Bold);

    const QStringList chapters{QStringLiteral("1. Postanowienia ogólne"),
                               QStringLiteral("2. Rok obrotowy i okresy sprawozdawcze (art. 10 ust. 1 pkt 1)"),
                               QStringLiteral("3. Metody wyceny aktywów i pasywów oraz ustalania wyniku finansowego (art. 10 ust. 1 pkt 2)"),
                               QStringLiteral("4. Sposób prowadzenia ksiąg rachunkowych (art. 10 ust. 1 pkt 3 lit. a i b)"),
                               QStringLiteral("5. Opis systemu informatycznego (art. 10 ust. 1 pkt 3 lit. c)"),
                               QStringLiteral("6. System ochrony danych i ich zbiorów (art. 10 ust. 1 pkt 4, art. 71-76)")};
    // One directive, six chapters, seven annexes and the history make 15. The check stops the test
    // before the loop could read past the end.
    ASSERT_EQ(doc.Sections.size(), 1 + 6 + 7 + 1);
    for (int i = 0; i < chapters.size(); ++i) {
        // The directive is section 0, so chapter i stands at 1 + i. Chapters consist of captioned
        // paragraphs and carry no table.
        EXPECT_EQ(doc.Sections.at(1 + i).Title, chapters.at(i));
        EXPECT_FALSE(doc.Sections.at(1 + i).HasTable());
    }
    // Inside a chapter the section's number and title are joined into one caption, unlike in the
    // contents.
    EXPECT_EQ(doc.Sections.at(1).Pairs.first().Caption, QStringLiteral("1.1 Podstawa prawna i zakres dokumentacji"));

    // Annexes are found by the opening of their title, with the full stop, so the lookup does not
    // depend on the rest of the wording.
    const TPrintSection program = KrPolicySectionOf(doc, QStringLiteral("Załącznik 7."));
    EXPECT_EQ(KrPolicyPairOf(program, QStringLiteral("Data rozpoczęcia eksploatacji")), QStringLiteral("2025.01.01"));
    EXPECT_EQ(KrPolicyPairOf(program, QStringLiteral("Producent")), QStringLiteral("QEV Software"));
    const TPrintSection history = doc.Sections.last();
    EXPECT_EQ(history.Title, QStringLiteral("Historia zmian dokumentacji roku obrotowego 2025"));
    // With no stored versions the history section is still printed, with a note in place of rows.
    EXPECT_TRUE(history.Rows.isEmpty());
    EXPECT_EQ(history.Notes, QStringLiteral("Dokumentacja roku nie ma jeszcze zapisanych wersji."));

    // The journals and schemes were given: their annexes have tables; the data sets say what the base holds.
    EXPECT_TRUE(KrPolicySectionOf(doc, QStringLiteral("Załącznik 3.")).HasTable());
    EXPECT_TRUE(KrPolicySectionOf(doc, QStringLiteral("Załącznik 4.")).Notes.startsWith(QStringLiteral("Firma nie ma schematów księgowań")));
    const TPrintSection sets = KrPolicySectionOf(doc, QStringLiteral("Załącznik 6."));
    EXPECT_EQ(KrPolicyRowOf(sets, QStringLiteral("kr_konto")).Cells.value(4), QStringLiteral("tak"));
}

TEST_F(KrPolicyDocumentTest, AdoptedVersionSignsWithItsAdopterAndADraftWithTheBoard)
{
    // The board president is a different person from the adopter named below, so the signature
    // shows which of the two sources was used.
    AddPerson(QStringLiteral("Kowalska"), kprBoardPresident);
    TKrCompanyData company = Repo.GetCompanyData(Firm);
    company.LegalForm = klfLimitedLiability;
    company.Krs = QStringLiteral("0000123456");
    Repo.SaveCompanyData(company, QStringLiteral("test"));
    // The order gives the numbers: the adopted version becomes 1 and the draft created after it 2,
    // as the footers below expect.
    const TKrPolicyVersion adopted = Adopted(EncodeDate(2025, 1, 1), QStringLiteral("Jan Nowak, prezes zarządu"));
    TKrPolicyVersion draft = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));

    // Null journal and scheme stores are allowed here. Annexes 3, 4 and 5 then explain in a note
    // that their lists are not available, instead of making the print fail.
    const TPrintDocument printed = BuildPolicyDocument(BuildPolicyPrintData(&Policies, nullptr, nullptr, Year.Id, adopted.Id, System));
    const TPrintSection directive = printed.Sections.at(0);
    EXPECT_EQ(printed.Footer, QStringLiteral("Dokumentacja zasad rachunkowości - wersja 1 przyjęta 2025.01.01"));
    EXPECT_EQ(KrPolicyPairOf(directive, QStringLiteral("KRS")), QStringLiteral("0000123456"));
    EXPECT_EQ(KrPolicyPairOf(directive, QStringLiteral("Obowiązuje od")), QStringLiteral("2025.01.01"));
    EXPECT_EQ(KrPolicyPairOf(directive, QStringLiteral("Podstawa")), QStringLiteral("Zarządzenie nr 1/2025"));
    EXPECT_EQ(KrPolicyPairOf(directive, QStringLiteral("Opis zmian")), QStringLiteral("Zmiana sekcji 1.1."));
    // Just the end of the text is compared; it carries the version number and the day the policy
    // takes effect.
    EXPECT_TRUE(KrPolicyPairOf(directive, QStringLiteral("Treść zarządzenia"))
                    .endsWith(QStringLiteral("jednostki (wersja 1) w brzmieniu określonym w niniejszym dokumencie, obowiązującą od 2025.01.01.")));
    // An adopted version is signed by the person entered at adoption, exactly as typed, and not by
    // the board on record.
    EXPECT_EQ(KrPolicyPairOf(directive, QStringLiteral("Podpisy kierownika jednostki")),
              QStringLiteral("Jan Nowak, prezes zarządu") + KrPolSignLine);
    // The printed version's history row is bold, the draft's is not.
    const TPrintSection history = printed.Sections.last();
    // Both versions are listed whichever one is printed, the older first.
    ASSERT_EQ(history.Rows.size(), 2);
    EXPECT_TRUE(history.Rows[0].Bold);
    EXPECT_FALSE(history.Rows[1].Bold);
    EXPECT_EQ(history.Rows[1].Cells.value(1), QStringLiteral("Robocza"));
    // Without the journal and scheme stores their annexes have a title and a note only.
    const TPrintSection journals = KrPolicySectionOf(printed, QStringLiteral("Załącznik 3. Dzienniki częściowe"));
    EXPECT_FALSE(journals.HasTable());
    EXPECT_EQ(journals.Notes,
              QStringLiteral("Wykaz dzienników częściowych jest niedostępny w tym wydruku (moduł dziennika nie został przekazany)."));
    EXPECT_FALSE(KrPolicySectionOf(printed, QStringLiteral("Załącznik 4.")).HasTable());
    EXPECT_EQ(KrPolicySectionOf(printed, QStringLiteral("Załącznik 5.")).Notes,
              QStringLiteral("Wykaz kont kategorii jest niedostępny w tym wydruku (moduł schematów nie został przekazany)."));

    // The same call with the draft's id. Nobody has adopted it, so the signature falls back to the
    // board, with the role in brackets, and the adoption date has no value.
    const TPrintDocument drafted = BuildPolicyDocument(BuildPolicyPrintData(&Policies, nullptr, nullptr, Year.Id, draft.Id, System));
    EXPECT_EQ(drafted.Footer, QStringLiteral("Dokumentacja zasad rachunkowości - wersja 2 - projekt (wersja robocza)"));
    EXPECT_EQ(KrPolicyPairOf(drafted.Sections.at(0), QStringLiteral("Podpisy kierownika jednostki")),
              QStringLiteral("Anna Kowalska (prezes zarządu)") + KrPolSignLine);
    EXPECT_EQ(KrPolicyPairOf(drafted.Sections.at(0), QStringLiteral("Data przyjęcia")), QStringLiteral("<none>"));
}

TEST_F(KrPolicyDocumentTest, MissingYearOrAVersionOfAnotherYearIsRefused)
{
    // A second year of the same company, with a draft of its own, supplies a version id that
    // exists but belongs elsewhere.
    TKrYear next;
    InitKrYear(next, Firm, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    Repo.CreateYear(next, QStringLiteral("test"));
    const TKrPolicyVersion other = Policies.CreateDraft(next.Id, System, QStringLiteral("anna"));
    // Wraps the arguments into a call without parameters, as MessageOf expects. The inner lambda
    // copies both ids, because the parameters of the outer one are gone when it runs.
    const auto build = [this](qint32 AYearId, qint32 AVersionId) {
        return [=, this] { BuildPolicyPrintData(&Policies, &Journals, &Schemes, AYearId, AVersionId, System); };
    };
    // An unknown id and the id of another year's version give the same text: a version is looked
    // for within its year.
    EXPECT_EQ(MessageOf<EKrPolicyError>(build(Year.Id, 7)), QStringLiteral("Nie znaleziono wersji dokumentacji roku (id 7)."));
    EXPECT_EQ(MessageOf<EKrPolicyError>(build(Year.Id, other.Id)),
              Format(QStringLiteral("Nie znaleziono wersji dokumentacji roku (id %d)."), other.Id));
    // Version 0 would mean the template, so this shows that the year itself is checked even when
    // no stored version is asked for.
    EXPECT_EQ(MessageOf<EKrPolicyError>(build(999, 0)), QStringLiteral("Nie znaleziono roku obrotowego (id 999)."));
}

TEST(KrPolicyLayoutTest, ChartAnnexesCountTheAccountsUnderEachAccountAndShowTaxCategoriesOfResultAccounts)
{
    TKrPolicyPrintData d = KrPolBareData();
    // Eight accounts covering the cases of both chart annexes: one with two levels beneath it, an
    // inactive one, one with a dictionary, settlements and a currency, and result accounts with
    // tax categories. Account 010 comes last, with a category that does not suit its kind.
    d.Accounts = {KrPolAccount(QStringLiteral("100"), kakAsset), KrPolAccount(QStringLiteral("100-1"), kakAsset),
                  KrPolAccount(QStringLiteral("100-1-01"), kakAsset, [](TKrAccount& a) { a.Active = false; }),
                  KrPolAccount(QStringLiteral("200"), kakAssetLiability),
                  KrPolAccount(QStringLiteral("201"), kakAssetLiability,
                               [](TKrAccount& a) {
                                   a.Settlement = true;
                                   a.CurrencyCode = QStringLiteral("EUR");
                                   a.Dictionary = kdkContractor;
                               }),
                  KrPolAccount(QStringLiteral("401"), kakCost, [](TKrAccount& a) { a.TaxCategory = ktcDeductibleCost; }),
                  KrPolAccount(QStringLiteral("700"), kakRevenue,
                               [](TKrAccount& a) {
                                   a.TaxCategory = ktcTaxableRevenue;
                                   a.IncomeSource = kisOperating;
                               }),
                  KrPolAccount(QStringLiteral("010"), kakAsset, [](TKrAccount& a) {
                      a.TaxCategory = ktcDeductibleCost;
                      a.MarkerS12_1 = QStringLiteral("BAAI1_W");
                  })};
    const TPrintDocument doc = BuildPolicyDocument(d);
    EXPECT_EQ(doc.Validate(), QString());

    const TPrintSection chart = KrPolicySectionOf(doc, QStringLiteral("Załącznik 1."));
    EXPECT_EQ(chart.Title, QStringLiteral("Załącznik 1. Zakładowy plan kont roku obrotowego 2025"));
    EXPECT_EQ(KrPolicyPairOf(chart, QStringLiteral("Słownik znaczników S_12_1")),
              MarkerDictionaryCaption(kmdOther) + QStringLiteral(" (struktura JPK_KR_PD)"));
    // Accounts 100-1 and 100-1-01 both count, so depth and the inactive state make no difference.
    EXPECT_TRUE(KrPolicyRowOf(chart, QStringLiteral("100")).Cells.value(3).endsWith(QStringLiteral("kont analitycznych: 2")));
    // Bold marks a synthetic account. 100-1 also has an account beneath it but is analytic itself,
    // so it stays plain.
    EXPECT_TRUE(KrPolicyRowOf(chart, QStringLiteral("100")).Bold);
    EXPECT_FALSE(KrPolicyRowOf(chart, QStringLiteral("100-1")).Bold);
    EXPECT_EQ(KrPolicyRowOf(chart, QStringLiteral("100-1-01")).Cells.value(1), QStringLiteral("Konto 100-1-01 (nieaktywne)"));
    // The features are joined with commas in a fixed order: dictionary, settlements, currency. The
    // dictionary's caption is put in lower case because it stands inside a sentence.
    EXPECT_EQ(KrPolicyRowOf(chart, QStringLiteral("201")).Cells.value(3),
              QStringLiteral("słownik: ") + KrDictionaryKindCaption(kdkContractor).toLower() + QStringLiteral(", rozrachunkowe, walutowe EUR"));
    EXPECT_EQ(KrPolicyRowOf(chart, QStringLiteral("401")).Cells.value(6), KrTaxCategoryCaption(ktcDeductibleCost));
    // The income source follows the tax category in brackets when the account has one.
    EXPECT_EQ(KrPolicyRowOf(chart, QStringLiteral("700")).Cells.value(6),
              KrTaxCategoryCaption(ktcTaxableRevenue) + QStringLiteral(" (") + KrIncomeSourceCaption(kisOperating).toLower() + u')');
    // An asset account prints no tax category even with one stored; its marker prints with its position.
    EXPECT_EQ(KrPolicyRowOf(chart, QStringLiteral("010")).Cells.value(6), QString());
    EXPECT_EQ(KrPolicyRowOf(chart, QStringLiteral("010")).Cells.value(5), QStringLiteral("Koszty zakończonych prac rozwojowych"));
    EXPECT_EQ(KrPolicyRowOf(chart, QStringLiteral("100")).Cells.value(5), QString());
    // Synthetic are 100, 200, 201, 401, 700 and 010, which makes 6. The lowest level consists of
    // 100-1-01, 200, 201, 401, 700 and 010; of these 010 has a marker, which leaves 5. The
    // inactive account is counted too.
    EXPECT_TRUE(chart.Notes.startsWith(QStringLiteral("Kont: 8, w tym syntetycznych (księga główna, pogrubione): 6. Konta najniższego "
                                                      "poziomu bez znacznika S_12_1: 5.")))
        << chart.Notes.toStdString();

    const TPrintSection ledgers = KrPolicySectionOf(doc, QStringLiteral("Załącznik 2."));
    // This annex lists synthetic accounts whose analytics come from the chart or from a
    // dictionary. For 100 they come from the chart, and the last cell holds their number, 2.
    EXPECT_EQ(KrPolicyRowOf(ledgers, QStringLiteral("100")).Cells,
              (QStringList{QStringLiteral("100"), QStringLiteral("Konto 100"), QStringLiteral("konta analityczne według planu kont"),
                           QStringLiteral("2")}));
    EXPECT_EQ(KrPolicyRowOf(ledgers, QStringLiteral("201")).Cells.value(2),
              QStringLiteral("ze słownika: ") + KrDictionaryKindCaption(kdkContractor).toLower() +
                  QStringLiteral(" (zakładana automatycznie); rozrachunki według dokumentów rozrachunkowych; w walucie EUR i w złotych"));
    // An account without a row comes back with empty cells. 100-1 is missing although 100-1-01
    // lies beneath it, because it is not synthetic; the other three have neither accounts below
    // them nor a dictionary.
    for (const char* none : {"200", "100-1", "401", "010"})
        EXPECT_TRUE(KrPolicyRowOf(ledgers, QString::fromLatin1(none)).Cells.isEmpty()) << none;

    // A code of the list prints as its position's caption; one outside the list says so.
    d.Accounts = {KrPolAccount(QStringLiteral("030"), kakAsset, [](TKrAccount& a) { a.MarkerS12_1 = QStringLiteral("BAAI2_W"); }),
                  KrPolAccount(QStringLiteral("031"), kakAsset, [](TKrAccount& a) { a.MarkerS12_1 = QStringLiteral("XYZ"); })};
    const TPrintSection markers = KrPolicySectionOf(BuildPolicyDocument(d), QStringLiteral("Załącznik 1."));
    EXPECT_EQ(KrPolicyRowOf(markers, QStringLiteral("030")).Cells.value(5), QString::fromUtf8("Wartość firmy"));
    EXPECT_EQ(KrPolicyRowOf(markers, QStringLiteral("031")).Cells.value(5), QStringLiteral("(spoza słownika)"));

    // An empty chart is not a fault: the annex is printed with a note that tells the user what to
    // do.
    d.Accounts.clear();
    EXPECT_EQ(KrPolicySectionOf(BuildPolicyDocument(d), QStringLiteral("Załącznik 1.")).Notes,
              QStringLiteral("Plan kont roku jest pusty - załóż plan kont (wzorcowy plan kont w oknie planu kont)."));
}

TEST(KrPolicyLayoutTest, AnalyticsCountEveryDepthUnderTheNumberButNoNumberThatMerelyBeginsAlike)
{
    // An account belongs under a number when that number is followed by a hyphen. Under 100 are
    // 100-1, 100-10, 100-1-01 and 100-1-01-A, so 4, but not 1000. Under 100-1 are 100-1-01 and
    // 100-1-01-A, so 2, but not 100-10. 10 has none, though four characters or fewer would match
    // 100 and 1000.
    const TKrAccounts chart = {KrPolAccount(QStringLiteral("100"), kakAsset),      KrPolAccount(QStringLiteral("1000"), kakAsset),
                               KrPolAccount(QStringLiteral("100-1"), kakAsset),    KrPolAccount(QStringLiteral("100-10"), kakAsset),
                               KrPolAccount(QStringLiteral("100-1-01"), kakAsset), KrPolAccount(QStringLiteral("100-1-01-A"), kakAsset),
                               KrPolAccount(QStringLiteral("10"), kakAsset)};
    // Index is the position in the chart above, so reordering the chart changes the expected
    // texts. An account with nothing beneath it gives an empty text, not a zero.
    const struct {
        int Index;
        const char* Text;
    } cases[] = {{0, "kont analitycznych: 4"}, {1, ""}, {2, "kont analitycznych: 2"}, {3, ""},
                 {4, "kont analitycznych: 1"}, {5, ""}, {6, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(AccountAnalyticsText(chart, c.Index), QString::fromUtf8(c.Text)) << chart.at(c.Index).Number.toStdString();
    // An index outside the chart gives an empty text as well, not an error.
    EXPECT_EQ(AccountAnalyticsText(chart, 99), QString());
}

TEST(KrPolicyLayoutTest, SectionsPrintOneParagraphPerLineAndAnnexesKeepTheirCellsToTheColumns)
{
    TKrPolicyPrintData d = KrPolBareData();
    TKrPolicyText basis;
    basis.Section = kpsBasis;
    // Empty lines, a line holding just a space, and outer spaces all have to disappear, leaving
    // three paragraphs.
    basis.Text = QStringLiteral("Pierwszy akapit.\r\n\r\n   Drugi akapit.   \r\n \r\nTrzeci.");
    TKrPolicyText system;
    system.Section = kpsSystem;
    system.Text = QStringLiteral("Program Verbil w wersji 0.9.");
    // Texts exist for two sections; the others are left out to see how a section without content
    // prints.
    d.Texts = {basis, system};
    // No stores are involved, so these flags tell the layout that the lists were supplied.
    // Otherwise the annexes would carry the note about lists that are not available.
    d.JournalsAvailable = true;
    d.SchemesAvailable = true;
    TKrScheme scheme;
    InitKrScheme(scheme, 1, kskSalesInvoice);
    scheme.Name = QStringLiteral("Sprzedaż");
    scheme.JournalCode = QStringLiteral("S");
    // Default and inactive at the same time, so both marks have to appear one after the other in
    // the row.
    scheme.IsDefault = true;
    scheme.Active = false;
    TKrSchemeLine plain;
    InitKrSchemeLine(plain, ksDebit);
    plain.Order = 3;
    // A copy that differs from the first line in its order and description. The description ends
    // with a full stop and a space, which the printed cell has to lose.
    TKrSchemeLine described = plain;
    described.Order = 4;
    described.Description = QStringLiteral("Należność od odbiorcy. ");
    scheme.Lines = {plain, described};
    d.Schemes = {scheme};
    TKrJournal journal;
    InitKrJournal(journal, 1, kjkSales);
    journal.Code = QStringLiteral("S");
    d.Journals = {journal};
    const TPrintDocument doc = BuildPolicyDocument(d);
    EXPECT_EQ(doc.Validate(), QString());

    const TPrintSection general = doc.Sections.at(1);
    // Guards the four indexes read below. Sections that have no text still add a pair each, so the
    // exact number is left open.
    ASSERT_GE(general.Pairs.size(), 4);
    EXPECT_EQ(general.Pairs[0].Caption, QStringLiteral("1.1 Podstawa prawna i zakres dokumentacji"));
    EXPECT_EQ(general.Pairs[0].Value, QStringLiteral("Pierwszy akapit."));
    // The caption stands at the first paragraph; an empty one marks the paragraphs that continue
    // the same section.
    EXPECT_EQ(general.Pairs[1].Caption, QString());
    EXPECT_EQ(general.Pairs[1].Value, QStringLiteral("Drugi akapit."));
    EXPECT_EQ(general.Pairs[2].Value, QStringLiteral("Trzeci."));
    // The basis took pairs 0 to 2, so the next section starts at 3. It was given no text and says
    // so instead of vanishing.
    EXPECT_EQ(general.Pairs[3].Caption, QStringLiteral("1.2 Ciągłość, istotność i uproszczenia"));
    EXPECT_EQ(general.Pairs[3].Value, QStringLiteral("(brak treści)"));

    const TPrintSection schemes = KrPolicySectionOf(doc, QStringLiteral("Załącznik 4."));
    // One heading row for the scheme and one row for each of its two lines.
    ASSERT_EQ(schemes.Rows.size(), 3);
    EXPECT_EQ(schemes.Rows[0].Cells.value(0), scheme.Caption() + QStringLiteral(" (domyślny) (nieaktywny)"));
    EXPECT_EQ(schemes.Rows[0].Cells.value(2), QStringLiteral("dziennik S"));
    EXPECT_TRUE(schemes.Rows[0].Bold);
    // Lines print with their stored order, 3 and 4, and are not counted again from 1. Without a
    // description the number stands alone, with no full stop after it.
    EXPECT_EQ(schemes.Rows[1].Cells.value(0), QStringLiteral("3"));
    EXPECT_EQ(schemes.Rows[2].Cells.value(0), QStringLiteral("4. Należność od odbiorcy"));
    EXPECT_FALSE(schemes.Notes.startsWith(QStringLiteral("Firma nie ma")));
    // Category accounts were not supplied although the schemes were, so this annex has its own
    // note about the empty list.
    EXPECT_TRUE(KrPolicySectionOf(doc, QStringLiteral("Załącznik 5.")).Notes.startsWith(QStringLiteral("Firma nie ma kont kategorii. ")));
    EXPECT_EQ(KrPolicySectionOf(doc, QStringLiteral("Załącznik 3.")).Rows.size(), 1);

    // The program section names another version: the program annex says so; without a version it never does.
    const QString note = KrPolicySectionOf(doc, QStringLiteral("Załącznik 7.")).Notes;
    EXPECT_TRUE(note.startsWith(QStringLiteral("Uwaga: sekcja 5.1 dokumentacji nie zawiera bieżącej wersji programu (1.0.0.0)")))
        << note.toStdString();
    // With no current version there is nothing to compare the text of section 5.1 with, so the
    // note is left out entirely.
    d.System.ProgramVersion.clear();
    EXPECT_EQ(KrPolicySectionOf(BuildPolicyDocument(d), QStringLiteral("Załącznik 7.")).Notes, QString());
}
