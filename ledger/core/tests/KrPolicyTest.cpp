/*
 * Checks the wording and rules of the accounting policy document without a database. A small set
 * of helpers builds an in-memory context of company, year, options and program description. The
 * model tests feed codes, dates, amounts and options to the policy functions and compare the
 * Polish results literally. The template tests change one part of the context and look at which
 * paragraphs of a section appear. Both groups rely on the same text conventions, namely paragraphs
 * joined by CR LF and amounts and dates written as in a Polish document.
 */
#include "KrTestSupport.h"
#include "ledger/core/uKrPolicy.h"
#include "ledger/core/uKrPolicyTemplates.h"
#include "platform/testing/MessageOf.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// Takes the amount as text with a decimal point, so that a value such as 1000.50 reaches Currency
// without passing through a floating-point literal. The text is read as Latin-1, which is enough
// for digits, sign and point.
Currency KrAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The unit type is set after InitKrYear, so the argument wins over whatever the initialiser leaves
// there. The dates are passed on unchanged, which lets a test build short, long or shifted years.
TKrYear KrPolicyYear(TDateTime AFrom, TDateTime ATo, TKrUnitType AUnitType = kutSmall)
{
    TKrYear y;
    InitKrYear(y, 1, AFrom, ATo);
    y.UnitType = AUnitType;
    return y;
}

// A limited-liability company of unit type small, calendar year 2025, with a program description.
TKrPolicyContext KrPolicyContextFor(TKrLegalForm AForm = klfLimitedLiability, TKrUnitType AUnitType = kutSmall)
{
    TKrPolicyContext c;
    c.Company.Name = QStringLiteral("Alfa sp. z o.o.");
    c.CompanyData.CompanyId = 1;
    c.CompanyData.LegalForm = AForm;
    c.Year = KrPolicyYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), AUnitType);
    // Must follow the assignment of c.Year: the default options take the program's start date from
    // the first day of the year, and the stock method from the unit type. A test that replaces
    // c.Year later keeps the options made here.
    c.Options = KrPolicyDefaultOptions(c.Year);
    c.System.ProgramName = QStringLiteral("Verbil");
    c.System.ProgramVersion = QStringLiteral("2.5.0.1");
    c.System.Producer = QStringLiteral("QEV Software");
    c.System.Database = QStringLiteral("SQLite (baza lokalna)");
    return c;
}

// Splits on the full CR LF pair, so a lone line feed would stay inside a paragraph and change the
// counts the tests expect. Empty parts are kept, hence the list has at least one element and
// first() and last() can be called on it.
QStringList KrParagraphsOf(TKrPolicySection ASection, const TKrPolicyContext& AContext)
{
    return KrPolicyTemplateText(ASection, AContext).split(QStringLiteral("\r\n"));
}

} // namespace

// Section numbers combine the chapter with the position inside it, so the second digit group
// starts again at 1 in a new chapter: kpsStatement is 3.11 and kpsChart, in the next chapter, is
// 4.1. Inserting a section shifts the numbers after it in its chapter.
TEST(KrPolicyModel, SectionsAreNumberedWithinTheirChapters)
{
    const std::pair<TKrPolicySection, const char*> numbers[] = {
        {kpsBasis, "1.1"}, {kpsPeriods, "2.2"}, {kpsStatement, "3.11"}, {kpsChart, "4.1"}, {kpsDataSets, "4.5"},
        {kpsAccess, "5.3"}, {kpsArchive, "6.2"}};
    for (const auto& [section, number] : numbers)
        EXPECT_EQ(KrPolicySectionNumber(section), QString::fromLatin1(number));
    EXPECT_EQ(KrPolicyAllSections().size(), 25);
    EXPECT_EQ(KrPolicySectionTitle(kpsCurrency), QString::fromUtf8("3.5 Operacje w walutach obcych i różnice kursowe"));
    EXPECT_EQ(KrPolicyChapterHeading(kpcChapter3),
              QString::fromUtf8("3. Metody wyceny aktywów i pasywów oraz ustalania wyniku finansowego (art. 10 ust. 1 pkt 2)"));
    EXPECT_EQ(KrPolicyChapterHeading(kpcChapter1), QString::fromUtf8("1. Postanowienia ogólne"));
    // Numbers joins the section numbers with a comma and a space, for lists inside a sentence.
    EXPECT_EQ(TKrPolicySectionArrayHelper::Numbers({kpsFiscalYear, kpsStock}), QStringLiteral("2.1, 3.3"));

    // Starts from a section other than the expected one, so that the check after the look-up can
    // pass only if the function really wrote the result. The code is found despite the surrounding
    // spaces and the lower case.
    TKrPolicySection s = kpsArchive;
    EXPECT_TRUE(KrPolicySectionFromCode(QStringLiteral(" plan_kont "), s));
    EXPECT_EQ(s, kpsChart);
    // An unknown code does more than return false: it sets the output to kpsBasis, the previous
    // kpsChart is not kept. A caller must therefore test the result before using the section.
    EXPECT_FALSE(KrPolicySectionFromCode(QStringLiteral("XYZ"), s));
    EXPECT_EQ(s, kpsBasis);
    // Round trip through the stored codes. Two sections sharing a code would fail here, because
    // the look-up could return only one of them.
    for (TKrPolicySection each : KrPolicyAllSections()) {
        ASSERT_TRUE(KrPolicySectionFromCode(KrPolicySectionCode(each), s));
        EXPECT_EQ(s, each);
    }
}

// The numbers stored in the database are checked on the way in. A code just past the end of its
// table, such as stock method 5 when 4 is the last, raises an exception whose message carries the
// rejected number, instead of turning into an enum value with no meaning.
TEST(KrPolicyModel, StoredCodesOutsideTheirTablesAreRefused)
{
    EXPECT_EQ(KrPolicyStockMethodFromDb(4), kpmSpecific);
    EXPECT_EQ(KrPolicyStateToDb(kpvAdopted), 2);
    // Zero is refused too, so a column left at 0 cannot pass for a valid state.
    EXPECT_EQ(MessageOf([] { KrPolicyStateFromDb(0); }), QStringLiteral("Nieznany kod stanu wersji dokumentacji: 0."));
    EXPECT_EQ(MessageOf([] { KrPolicyStockMethodFromDb(5); }), QString::fromUtf8("Nieznany kod metody wyceny zapasów: 5."));
    EXPECT_EQ(MessageOf([] { KrPolicyFxOutflowFromDb(3); }), QStringLiteral("Nieznany kod metody rozchodu walut: 3."));
    EXPECT_EQ(MessageOf([] { KrPolicyDepreciationFromDb(-1); }), QStringLiteral("Nieznany kod stawek amortyzacji: -1."));
    // The captions match the four stock methods in number; a new method needs both a code and a
    // caption.
    EXPECT_EQ(KrPolicyStockMethodCaptions().size(), 4);
    TKrPolicyVersion v;
    v.Number = 2;
    v.State = kpvAdopted;
    EXPECT_EQ(v.Caption(), QString::fromUtf8("Wersja 2 - przyjęta"));
}

TEST(KrPolicyModel, TextsAmountsAndDates)
{
    // Amounts are grouped by thousands and use a decimal comma. The two decimals appear together
    // or not at all: 1234.5 is padded to 1 234,50, while 10000.00 loses its zeros and becomes 10
    // 000.
    EXPECT_EQ(KrPolicyAmountText(KrAmount("1000.50")), QString::fromUtf8("1 000,50 zł"));
    EXPECT_EQ(KrPolicyAmountText(KrAmount("10000.00")), QString::fromUtf8("10 000 zł"));
    EXPECT_EQ(KrPolicyAmountText(KrAmount("1234.5")), QString::fromUtf8("1 234,50 zł"));
    EXPECT_EQ(KrPolicyAmountText(Currency()), QString::fromUtf8("0 zł"));
    EXPECT_EQ(KrPolicyDateText(EncodeDate(2025, 12, 31)), QStringLiteral("31 grudnia 2025 r."));
    // Adding 0.5 to a TDateTime means noon. The time of day must not show in the text nor move the
    // date.
    EXPECT_EQ(KrPolicyDateText(EncodeDate(2026, 3, 1) + 0.5), QStringLiteral("1 marca 2026 r."));
    // A zero date stands for no date and gives an empty text, not the first day of the TDateTime
    // calendar.
    EXPECT_EQ(KrPolicyDateText(0), QString());

    // Equality ignores what an editor may change without changing the content: blanks at line
    // ends, blank lines at the end, blanks before the first word and the kind of line break.
    // Spaces between words still count, as the third check shows.
    EXPECT_TRUE(KrPolicyTextsEqual(QStringLiteral("Akapit  \r\nDrugi\t\r\n\r\n"), QStringLiteral("  Akapit\nDrugi")));
    EXPECT_TRUE(KrPolicyTextsEqual(QStringLiteral("a\rb"), QStringLiteral("a\r\nb")));
    EXPECT_FALSE(KrPolicyTextsEqual(QStringLiteral("a b"), QStringLiteral("a  b")));
    // Worked through: the lone LF and CR are both line breaks, trailing blanks are cut from the
    // lines, then the whole text is trimmed. The first line, being blank, disappears, " x  "
    // becomes "x", and " y" keeps its indent because it is no longer at the start.
    EXPECT_EQ(KrPolicyNormalizeText(QStringLiteral(" \n x  \r y\n\n")), QStringLiteral("x\r\n y"));
    // Unlike normalising, this drops blank lines in the middle as well and trims both sides of a
    // line.
    EXPECT_EQ(KrPolicyTextLines(QStringLiteral("a\n\n  b  \n")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(KrPolicyModel, OptionsAndAdoptionValidation)
{
    const TKrYear year = KrPolicyYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TKrPolicyOptions o = KrPolicyDefaultOptions(year);
    EXPECT_EQ(o.SystemStartDate, EncodeDate(2025, 1, 1));
    EXPECT_EQ(o.Materiality, KrAmount("1000"));
    EXPECT_EQ(o.LowValueLimit, KrAmount("10000"));
    EXPECT_EQ(o.StockMethod, kpmFifo);
    // The stock method is the default that depends on the unit type: a non-profit unit expenses
    // its purchases, the small unit above uses FIFO.
    EXPECT_EQ(KrPolicyDefaultOptions(KrPolicyYear(year.DateFrom, year.DateTo, kutNonProfit)).StockMethod, kpmExpensed);
    EXPECT_EQ(o.Validate(), QString());
    // The two dates are neighbours and mark the border: the last day of 1999 is refused, the first
    // day of 2000 is accepted.
    o.SystemStartDate = EncodeDate(1999, 12, 31);
    EXPECT_EQ(o.Validate(), QString::fromUtf8("Data rozpoczęcia eksploatacji programu jest niepoprawna."));
    o.SystemStartDate = EncodeDate(2000, 1, 1);
    EXPECT_EQ(o.Validate(), QString());
    o.LowValueLimit = KrAmount("-0.01");
    EXPECT_EQ(o.Validate(), QString::fromUtf8("Wartość składnika odpisywanego jednorazowo nie może być ujemna."));
    // The negative limit set above is still there, so the options now break two rules. The message
    // about the date shows that Validate checks the date first and reports one problem at a time.
    o.SystemStartDate = 0;
    EXPECT_EQ(o.Validate(), QString::fromUtf8("Podaj datę rozpoczęcia eksploatacji programu."));

    TKrPolicyAdoption a;
    a.AdoptedAt = EncodeDate(2025, 12, 20);
    // The last day of the year, to show that the end of the range is included. One day later, 1
    // January 2026, is refused below.
    a.ValidFrom = EncodeDate(2025, 12, 31);
    a.Basis = QStringLiteral("Zarządzenie 1/2025");
    a.AdoptedBy = QStringLiteral("Jan Nowak");
    EXPECT_EQ(a.Validate(year, false), QString());
    // The second argument tells whether a change note is required. The same data pass with false
    // and fail with true, because ChangeNote was left empty.
    EXPECT_EQ(a.Validate(year, true), QString::fromUtf8("Podaj opis zmian względem poprzedniej wersji dokumentacji."));
    a.ValidFrom = EncodeDate(2026, 1, 1);
    EXPECT_EQ(a.Validate(year, false), QString::fromUtf8("Data „obowiązuje od” musi przypadać w roku obrotowym 2025."));
    // The date goes back inside the year first, otherwise the date message could hide the one
    // about the person. A name made of spaces counts as missing.
    a.ValidFrom = EncodeDate(2025, 6, 1);
    a.AdoptedBy = QStringLiteral("  ");
    EXPECT_EQ(a.Validate(year, false),
              QString::fromUtf8("Podaj, kto przyjął dokumentację (kierownik jednostki - np. członkowie zarządu)."));

    // Made after the year's end, version 3 is valid from the year's last day; version 1 from its first.
    const TKrPolicyAdoption late = KrPolicyDefaultAdoption(year, 3, QStringLiteral(" Jan Nowak (prezes zarządu) "),
                                                           {kpsStock, kpsChart}, EncodeDateTime(2026, 2, 10, 9, 0, 0, 0));
    // The moment of creation was 9:00 on 10 February; AdoptedAt keeps the day without the hour.
    // ValidFrom cannot follow it, since that day lies outside 2025, and so it is held at the last
    // day of the year, which Validate would accept.
    EXPECT_EQ(late.AdoptedAt, EncodeDate(2026, 2, 10));
    EXPECT_EQ(late.ValidFrom, EncodeDate(2025, 12, 31));
    EXPECT_EQ(late.Basis, QString::fromUtf8("Zarządzenie nr 3/2025 kierownika jednostki"));
    EXPECT_EQ(late.AdoptedBy, QString::fromUtf8("Jan Nowak (prezes zarządu)"));
    // The note is assembled from the full section titles, separated by semicolons and closed with
    // a full stop. With no changed sections, as in the first version below, it stays empty.
    EXPECT_EQ(late.ChangeNote, QString::fromUtf8("Zmiana sekcji: 3.3 Zapasy; 4.1 Zakładowy plan kont."));
    EXPECT_EQ(a.Validate(year, false).isEmpty(), false);
    const TKrPolicyAdoption first = KrPolicyDefaultAdoption(year, 1, QString(), {}, EncodeDate(2025, 5, 5));
    EXPECT_EQ(first.ValidFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(first.ChangeNote, QString());
    // A later version made during the year is valid from the day it was made. Version 1 made on
    // the same 5 May reaches back to 1 January, so that the whole year is covered.
    EXPECT_EQ(KrPolicyDefaultAdoption(year, 2, QString(), {}, EncodeDate(2025, 5, 5)).ValidFrom, EncodeDate(2025, 5, 5));
}

TEST(KrPolicyModel, ArraysAndDataSets)
{
    TKrPolicyVersions versions;
    // The versions are deliberately out of order, so that a position in the list differs from a
    // version number. Adopted version 3 stands at index 1 and adopted version 2 after it, which
    // separates "highest number" from "last in the list". The draft has number 4, higher than
    // both, and must not be taken for an adopted version.
    for (const auto& [number, state] : {std::pair{1, kpvAdopted}, {3, kpvAdopted}, {2, kpvAdopted}, {4, kpvDraft}}) {
        TKrPolicyVersion v;
        v.Id = number * 10;
        v.Number = number;
        v.State = state;
        versions.append(v);
    }
    EXPECT_EQ(TKrPolicyVersionArrayHelper::IndexOfLatestAdopted(versions), 1);
    EXPECT_EQ(TKrPolicyVersionArrayHelper::IndexOfDraft(versions), 3);
    EXPECT_EQ(TKrPolicyVersionArrayHelper::IndexOfId(versions, 20), 2);
    EXPECT_EQ(TKrPolicyVersionArrayHelper::IndexOfId(versions, 5), -1);

    TKrPolicyTexts texts;
    // Fields are filled by position, so adding or reordering members of TKrPolicyText affects this
    // line. The section's own code serves as its text, which makes it easy to see below whose text
    // came back.
    for (TKrPolicySection s : {kpsArchive, kpsBasis, kpsStock})
        texts.append({0, 0, s, KrPolicySectionCode(s), false, {}, 0, 0});
    TKrPolicyTextArrayHelper::SortBySection(texts);
    EXPECT_EQ(texts.first().Section, kpsBasis);
    EXPECT_EQ(TKrPolicyTextArrayHelper::TextOf(texts, kpsArchive), QStringLiteral("ARCHIWUM"));
    // A section that is not in the list yields an empty text, not an error.
    EXPECT_EQ(TKrPolicyTextArrayHelper::TextOf(texts, kpsChart), QString());

    const TKrPolicyDataSets sets = KrPolicyDataSets();
    // Stops the test on a wrong size, because the checks below index into the list. A table added
    // to the described data sets changes this count and possibly the last entry.
    ASSERT_EQ(sets.size(), 45);
    EXPECT_EQ(sets.first().Table, QStringLiteral("firma"));
    EXPECT_EQ(sets.at(7).Relations, QString());
    EXPECT_EQ(sets.last().Table, QStringLiteral("kr_dokumentacja_sekcja"));
    // KrPolicyDataSets receives no connection, so it cannot know which tables are present and has
    // to leave Exists false. The description and module are fixed texts and must be filled in.
    for (const TKrPolicyDataSet& d : sets)
        EXPECT_FALSE(d.Exists || d.Description.isEmpty() || d.Module.isEmpty());
}

TEST(KrPolicyModel, SystemDescriptionFromTheRunningApplication)
{
    const QString version = QCoreApplication::applicationVersion();
    const QString name = QCoreApplication::applicationName();
    // The application's name and version are global to the process. The guard puts them back
    // however the test ends, so that other tests in the same program see the values they expect.
    auto restore = qScopeGuard([&] {
        QCoreApplication::setApplicationVersion(version);
        QCoreApplication::setApplicationName(name);
    });
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1"));
    QCoreApplication::setApplicationName(QStringLiteral("Verbil"));
    TKrPolicySystemInfo info = BuildKrPolicySystemInfo(QString(), QStringLiteral("SQLite (baza lokalna)"));
    // A version with three parts is padded with a zero to four.
    EXPECT_EQ(info.ProgramVersion, QStringLiteral("2.5.1.0"));
    EXPECT_EQ(info.ProgramName, QStringLiteral("Verbil"));
    EXPECT_EQ(info.Producer, QStringLiteral("QEV Software"));
    EXPECT_EQ(info.Database, QStringLiteral("SQLite (baza lokalna)"));
    EXPECT_EQ(info.ProgramText(), QStringLiteral("Verbil, wersja 2.5.1.0"));
    // An explicit program name takes precedence over the application's name and is trimmed. With
    // an empty one, as above, the application's name is used.
    EXPECT_EQ(BuildKrPolicySystemInfo(QStringLiteral(" Ardeno "), QString()).ProgramName, QStringLiteral("Ardeno"));

    // No version is no error: the text names the program alone.
    QCoreApplication::setApplicationVersion(QString());
    info = BuildKrPolicySystemInfo(QString(), QString());
    EXPECT_EQ(info.ProgramVersion, QString());
    EXPECT_EQ(info.ProgramText(), QStringLiteral("Verbil"));
    // Text without a version number is treated like a missing version, so it does not get into the
    // document.
    QCoreApplication::setApplicationVersion(QStringLiteral("wersja testowa"));
    EXPECT_EQ(BuildKrPolicySystemInfo(QString(), QString()).ProgramVersion, QString());
}

// Two things shape this section: the dates of the year decide how the first paragraph describes
// it, and the legal form decides whether a paragraph on the tax year follows.
TEST(KrPolicyTemplates, FiscalYearParagraphsFollowTheYearAndTheTaxPayer)
{
    TKrPolicyContext c = KrPolicyContextFor();
    QStringList p = KrParagraphsOf(kpsFiscalYear, c);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p.at(0), QString::fromUtf8("Rokiem obrotowym jednostki jest rok kalendarzowy. Rok obrotowy 2025 trwa od 1 stycznia "
                                         "2025 r. do 31 grudnia 2025 r."));
    EXPECT_TRUE(p.at(2).startsWith(QString::fromUtf8("Rok podatkowy")));

    struct Case {
        TDateTime From, To;
        const char* Start;
    };
    // The month count in brackets comes from the dates: July 2025 to December 2026 is 6 + 12 = 18
    // months, August to December 2025 is 5. Twelve months from July are described as a repeating
    // period instead. A year that starts on 1 January and ends on 15 December still gets the
    // calendar year wording.
    const Case cases[] = {
        {EncodeDate(2025, 7, 1), EncodeDate(2026, 6, 30), "Rokiem obrotowym jednostki jest okres 12 kolejnych"},
        {EncodeDate(2025, 7, 1), EncodeDate(2026, 12, 31), "Rok obrotowy 2025/2026 trwa od 1 lipca 2025 r. do 31 grudnia 2026 r. (18 miesięcy):"},
        {EncodeDate(2025, 8, 1), EncodeDate(2025, 12, 31), "Rok obrotowy 2025 trwa od 1 sierpnia 2025 r. do 31 grudnia 2025 r. (5 miesięcy) -"},
        {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 15), "Rokiem obrotowym jednostki jest rok kalendarzowy."},
    };
    for (const Case& each : cases) {
        c.Year = KrPolicyYear(each.From, each.To);
        // Compares just the start of the paragraph and prints the whole of it on failure, since
        // the case number alone would not say what was generated.
        EXPECT_TRUE(KrParagraphsOf(kpsFiscalYear, c).first().startsWith(QString::fromUtf8(each.Start)))
            << KrParagraphsOf(kpsFiscalYear, c).first().toStdString();
    }

    // A general partnership pays no income tax itself.
    c = KrPolicyContextFor(klfGeneralPartnership);
    // The paragraph about the tax year, third for the company above, is gone.
    EXPECT_EQ(KrParagraphsOf(kpsFiscalYear, c).size(), 2);
    c.Year.FxTaxMethod = kfmTax;
    EXPECT_EQ(KrParagraphsOf(kpsCurrency, c).last(),
              QString::fromUtf8("Różnice kursowe dla celów podatku dochodowego wspólników (właściciela) ustala się metodą podatkową."));
    // The same phrase is looked for in both variants. Without the second check, a change of
    // wording would let the first pass for the wrong reason.
    EXPECT_FALSE(KrPolicyTemplateText(kpsChart, c).contains(QStringLiteral("kategorię podatkową")));
    EXPECT_TRUE(KrPolicyTemplateText(kpsChart, KrPolicyContextFor()).contains(QStringLiteral("kategorię podatkową")));
    EXPECT_TRUE(KrParagraphsOf(kpsProvisions, c).last().startsWith(QString::fromUtf8("Jednostka nie jest podatnikiem")));
}

// Unit type and legal form are separate inputs. The unit type selects the pattern named in the
// chart section, while the legal form can override it, as the association below shows with its
// small unit type.
TEST(KrPolicyTemplates, UnitTypeAndLegalFormChooseTheParagraphs)
{
    const TKrPolicyContext nonProfit = KrPolicyContextFor(klfFoundation, kutNonProfit);
    const QString chart = KrPolicyTemplateText(kpsChart, nonProfit);
    EXPECT_TRUE(chart.contains(QString::fromUtf8("„Organizacje pożytku publicznego i organizacje pozarządowe”")));
    EXPECT_TRUE(chart.contains(QString::fromUtf8("„Organizacja pozarządowa”")));
    const QString micro = KrPolicyTemplateText(kpsChart, KrPolicyContextFor(klfLimitedLiability, kutMicro));
    EXPECT_TRUE(micro.contains(QString::fromUtf8("„Jednostki pozostałe (mikro, małe, inne)”")));
    EXPECT_TRUE(micro.contains(QString::fromUtf8("„Jednostka mikro (plan uproszczony)”")));

    // An association is non-profit whatever its unit type.
    const TKrPolicyContext association = KrPolicyContextFor(klfAssociation, kutSmall);
    const QStringList equity = KrParagraphsOf(kpsEquity, association);
    // Sizes are asserted before the paragraphs are indexed. The association has two equity
    // paragraphs, the limited-liability company three.
    ASSERT_EQ(equity.size(), 2);
    EXPECT_TRUE(equity.at(1).startsWith(QStringLiteral("Fundusz statutowy")));
    EXPECT_TRUE(KrParagraphsOf(kpsAccruals, association).last().startsWith(QStringLiteral("Składki członkowskie")));
    EXPECT_EQ(KrParagraphsOf(kpsProvisions, association).last(),
              QString::fromUtf8("Jednostka korzysta z uproszczenia i nie ustala aktywów i rezerw z tytułu odroczonego podatku "
                                "dochodowego (art. 37 ust. 10 ustawy)."));
    const QStringList company = KrParagraphsOf(kpsEquity, KrPolicyContextFor());
    ASSERT_EQ(company.size(), 3);
    EXPECT_TRUE(company.at(1).startsWith(QString::fromUtf8("Kapitał zakładowy")));

    // Statement: annex, thousands, KRS filing.
    TKrPolicyContext other = KrPolicyContextFor(klfSoleTrader, kutOther);
    other.Year.InThousands = true;
    other.Year.IncomeVariant = kivCalculation;
    EXPECT_TRUE(KrParagraphsOf(kpsStatement, other).first().startsWith(
        QString::fromUtf8("Sprawozdanie finansowe sporządza się według załącznika nr 1 do ustawy, w tysiącach złotych,")));
    EXPECT_TRUE(KrParagraphsOf(kpsStatement, other).last().startsWith(QStringLiteral("Zatwierdzone sprawozdanie przekazuje")));
    EXPECT_EQ(KrParagraphsOf(kpsResult, other).first(),
              QString::fromUtf8("Wynik finansowy ustala się w rachunku zysków i strat w wariancie kalkulacyjnym (załącznik nr 1 do ustawy)."));
    // The legal form stays a sole trader; entering a KRS number is enough to change the last
    // paragraph to electronic filing.
    other.CompanyData.Krs = QStringLiteral("0000123456");
    EXPECT_TRUE(KrParagraphsOf(kpsStatement, other).last().contains(QStringLiteral("eKRS")));

    // Amounts of the options appear as in a document.
    TKrPolicyContext amounts = KrPolicyContextFor(klfLimitedLiability, kutMicro);
    // One option feeds two sections, materiality and accruals, and both must show the same amount.
    // The fixed assets limit is a separate option, left here at its default of 10 000. The word
    // before the amount is part of the searched text, so a longer number ending in the same digits
    // would not match.
    amounts.Options.Materiality = KrAmount("1500.50");
    EXPECT_TRUE(KrPolicyTemplateText(kpsMateriality, amounts).contains(QString::fromUtf8("przekraczającej 1 500,50 zł,")));
    EXPECT_TRUE(KrParagraphsOf(kpsAccruals, amounts).first().contains(QString::fromUtf8("nieprzekraczających 1 500,50 zł;")));
    EXPECT_TRUE(KrPolicyTemplateText(kpsFixedAssets, amounts).contains(QString::fromUtf8("nieprzekraczającej 10 000 zł ")));
}

// Expensing purchases removes the stock line from the list of subsidiary ledgers. The test finds
// the line on cash and checks its neighbour, so it covers the position of the stock line as well
// as its presence.
TEST(KrPolicyTemplates, StockMethodChoosesTheStockLines)
{
    TKrPolicyContext c = KrPolicyContextFor();
    const QStringList withStock = KrParagraphsOf(kpsSubsidiary, c);
    c.Options.StockMethod = kpmExpensed;
    const QStringList expensed = KrParagraphsOf(kpsSubsidiary, c);
    ASSERT_EQ(withStock.size(), expensed.size() + 1);
    int cash = -1;
    for (int i = 0; i < expensed.size(); ++i)
        if (expensed.at(i).startsWith(QString::fromUtf8("- środków pieniężnych")))
            cash = i;
    // Must hold before the next lines: with cash still at -1, cash + 1 would point at the first
    // paragraph and the comparison would say nothing useful.
    ASSERT_GE(cash, 0);
    EXPECT_TRUE(expensed.at(cash + 1).startsWith(QString::fromUtf8("- kosztów i przychodów")));
    EXPECT_TRUE(withStock.at(cash + 1).startsWith(QString::fromUtf8("- zapasów")));
    // The context is still set to expensing here, which needs two paragraphs. Average cost with
    // both cost variants needs four.
    EXPECT_EQ(KrParagraphsOf(kpsStock, c).size(), 2);
    c.Options.StockMethod = kpmAverage;
    c.Year.CostVariant = kcvBoth;
    EXPECT_EQ(KrParagraphsOf(kpsStock, c).size(), 4);
}

TEST(KrPolicyTemplates, SystemSectionNamesTheProgramAndLinux)
{
    TKrPolicyContext c = KrPolicyContextFor();
    // A date other than the first day of the year, so that the text can show it only by reading
    // the option.
    c.Options.SystemStartDate = EncodeDate(2025, 3, 1);
    const QString text = KrPolicyTemplateText(kpsSystem, c);
    const QStringList p = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(p.at(0), QString::fromUtf8("Księgi rachunkowe prowadzi się przy użyciu programu Verbil, wersja 2.5.0.1, producent: "
                                         "QEV Software. Program eksploatowany jest od 1 marca 2025 r."));
    EXPECT_TRUE(p.at(1).startsWith(QString::fromUtf8("Baza danych: SQLite (baza lokalna). Program działa w systemie Linux (64-bitowym)")));
    EXPECT_FALSE(text.contains(QStringLiteral("Windows")));
    // The text is outdated when it does not name the program version now running. It was generated
    // from the same description, so it is current here and becomes outdated for 2.6.0.0.
    EXPECT_FALSE(KrPolicySystemTextOutdated(text, c.System));

    TKrPolicySystemInfo newer = c.System;
    newer.ProgramVersion = QStringLiteral("2.6.0.0");
    EXPECT_TRUE(KrPolicySystemTextOutdated(text, newer));
    // A blank version gives nothing to compare with, so the text is not reported as outdated.
    newer.ProgramVersion = QStringLiteral("  ");
    EXPECT_FALSE(KrPolicySystemTextOutdated(text, newer));

    // With these fields empty the sentence must still read well: the producer falls back to a
    // built-in name, the version phrase disappears with its comma, and a zero start date is
    // replaced by the first day of the year, 1 January 2025.
    c.System.Producer.clear();
    c.System.ProgramVersion.clear();
    c.System.Modules = QStringLiteral("księgi i faktury");
    c.Options.SystemStartDate = 0;
    const QStringList bare = KrParagraphsOf(kpsSystem, c);
    EXPECT_EQ(bare.at(0), QString::fromUtf8("Księgi rachunkowe prowadzi się przy użyciu programu Verbil, producent: QEV Software. "
                                            "Program eksploatowany jest od 1 stycznia 2025 r."));
    EXPECT_EQ(bare.at(2), QString::fromUtf8("Moduły programu wykorzystywane w księgach: księgi i faktury."));
}

TEST(KrPolicyTemplates, EveryTextJoinsItsParagraphsWithCrLf)
{
    // The last context is default-constructed, with no company, year or program data. It shows
    // that a template needs no filled field to give a non-empty text.
    for (const TKrPolicyContext& c : {KrPolicyContextFor(), KrPolicyContextFor(klfNone, kutMicro),
                                      KrPolicyContextFor(klfCivilPartnership, kutOther), TKrPolicyContext()}) {
        const TKrPolicyTexts texts = KrPolicyTemplateTexts(c);
        ASSERT_EQ(texts.size(), 25);
        for (int i = 0; i < texts.size(); ++i) {
            const TKrPolicyText& t = texts.at(i);
            // The texts come in the order of the enum, with the index equal to its value.
            // Reordering the enum without the templates, or the reverse, fails here.
            EXPECT_EQ(t.Section, static_cast<TKrPolicySection>(i));
            EXPECT_FALSE(t.Custom || t.Id != 0 || t.Version != 0);
            EXPECT_FALSE(t.Text.isEmpty());
            // The pattern finds a line feed that is not preceded by a carriage return. It needs a
            // character before the line feed, so a text beginning with one is left to the
            // normalising check below, which would trim it.
            EXPECT_FALSE(t.Text.endsWith(u'\n') || t.Text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
            // Templates are stored as they are generated.
            EXPECT_EQ(KrPolicyNormalizeText(t.Text), t.Text);
        }
    }
    // Missing data fall back to general words.
    const TKrPolicyContext empty;
    EXPECT_TRUE(KrPolicyTemplateText(kpsBasis, empty).contains(QString::fromUtf8("przyjęte przez jednostkę (dalej")));
    EXPECT_TRUE(KrPolicyTemplateText(kpsBookList, empty).contains(QString::fromUtf8("w programie księgowym.")));
    EXPECT_TRUE(KrPolicyTemplateText(kpsDataSets, empty).contains(QString::fromUtf8("bazy danych (programu) programu księgowym.")));
}
