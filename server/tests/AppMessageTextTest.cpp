/*
 * Compares the HTML made from message text, written in a small subset of Markdown, with exact
 * expected strings. BodyHtml handles blocks such as headings, lists, tables and code, InlineHtml
 * handles links and emphasis within a line, and PageHtml puts a title, a line of details and the
 * rendered body into a complete document. Markup in the input comes out escaped at each of these
 * levels. Line breaks in the output are part of the comparison, so a change in layout alone fails
 * a test.
 */
#include "server/uAppMessageText.h"

#include <gtest/gtest.h>

// Heading levels are shifted so that the highest one used in the text becomes h2, leaving h1 to
// the page title. With only ### the shift is from 3 to 2; with # and ### it is from 1 to 2 and
// from 3 to 4, so the distance between them stays.
TEST(AppMessageTextTest, BlocksRenderAsTheSubsetSays)
{
    // An indented bullet nests one level however deep the indent is: two blanks and eight give the
    // same list. A change from bullets to numbers closes the list and opens another, and an
    // indented line without a marker continues the item, while an unindented one starts a
    // paragraph.
    const struct {
        const char* Name;
        // Two blanks or a backslash before a line break give <br>, but two blanks at the end of a
        // paragraph give nothing. An unclosed code fence runs to the end of the text, and its
        // content is escaped but not formatted.
        QString In;
        // A cell that looks like a number, with or without a currency, gets the class num only in
        // a column without its own alignment: "1 234,56 zł" and "-5" do, but "12%" in the centred
        // column keeps that column's style. A row with too few cells is not filled up.
        QString Out;
    } cases[] = {
        {"empty", {}, {}},
        {"only h3 are h2", QStringLiteral("### A\n### B"), QStringLiteral("<h2>A</h2>\n<h2>B</h2>\n")},
        {"# and ###", QStringLiteral("# A\n### B"), QStringLiteral("<h2>A</h2>\n<h4>B</h4>\n")},
        {"seven hashes", QStringLiteral("####### A"), QStringLiteral("<p>####### A</p>\n")},
        {"trailing hash", QStringLiteral("## C#"), QStringLiteral("<h2>C</h2>\n")},
        {"rule of stars", QStringLiteral("***"), QStringLiteral("<hr>\n")},
        {"spaced stars are an item", QStringLiteral("* * *"), QStringLiteral("<ul>\n<li>* *</li></ul>\n")},
        {"nested list", QStringLiteral("- a\n  - b"), QStringLiteral("<ul>\n<li>a<ul>\n<li>b</li></ul>\n</li></ul>\n")},
        {"deep indent nests once", QStringLiteral("- a\n        - b"), QStringLiteral("<ul>\n<li>a<ul>\n<li>b</li></ul>\n</li></ul>\n")},
        {"bullet then number", QStringLiteral("- a\n1. b"), QStringLiteral("<ul>\n<li>a</li></ul>\n<ol>\n<li>b</li></ol>\n")},
        {"continued item", QStringLiteral("- a\n  dalej\ntekst"), QStringLiteral("<ul>\n<li>a dalej</li></ul>\n<p>tekst</p>\n")},
        {"hard breaks", QStringLiteral("a  \nb\\\nc\nd  "), QStringLiteral("<p>a<br>b<br>c d</p>\n")},
        {"code block", QStringLiteral("```cpp\n  if (a<b)\n```\npo"), QStringLiteral("<pre>  if (a&lt;b)\n</pre>\n<p>po</p>\n")},
        {"unclosed fence", QStringLiteral("```\n# x\n**y**"), QStringLiteral("<pre># x\n**y**\n</pre>\n")},
        {"quote", QStringLiteral("> ## T\n> tekst"), QStringLiteral("<blockquote><h2>T</h2>\n<p>tekst</p>\n</blockquote>\n")},
        {"table without alignment", QStringLiteral("| a | 5 |"), QStringLiteral("<table>\n<tbody>\n<tr><td>a</td><td class=\"num\">5</td></tr>\n</tbody></table>\n")},
        {"table with header",
         QString::fromUtf8("| Kwota | % | Opis |\n|---|:---:|---:|\n| 1 234,56 zł | 12% | a \\| b |\n| -5 | x |"),
         QString::fromUtf8("<table>\n<thead><tr><th>Kwota</th><th style=\"text-align:center\">%</th><th style=\"text-align:right\">Opis</th></tr></thead>\n"
                           "<tbody>\n<tr><td class=\"num\">1 234,56 zł</td><td style=\"text-align:center\">12%</td>"
                           "<td style=\"text-align:right\">a | b</td></tr>\n<tr><td class=\"num\">-5</td><td style=\"text-align:center\">x</td></tr>\n"
                           "</tbody></table>\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAppMessageText::BodyHtml(c.In), c.Out) << c.Name;
}

TEST(AppMessageTextTest, InlineRulesAndHostileInputStayInert)
{
    // Links are made for http, https and mailto in either letter case; with another scheme only
    // the label remains. The target ends at the first closing bracket, so "javascript:alert(1))"
    // leaves one ")" behind the label.
    const struct {
        const char* Name;
        // Stars between digits are left alone, so 2*3*4 stays a product, while between letters,
        // Polish ones included, they mark emphasis. Inside a link's label they are not
        // interpreted.
        QString In;
        // In the last case the control characters 1 and 2 are dropped from the input while the 0
        // between them stays, which gives "a0b".
        QString Out;
    } cases[] = {
        {"script", QStringLiteral("<script>alert(1)</script>"), QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")},
        {"raw attribute", QStringLiteral("<img src=x onerror=\"a()\">"), QStringLiteral("&lt;img src=x onerror=&quot;a()&quot;&gt;")},
        {"javascript link", QStringLiteral("[kliknij](javascript:alert(1))"), QStringLiteral("kliknij)")},
        {"javascript link plain", QStringLiteral("[kliknij](javascript:x)"), QStringLiteral("kliknij")},
        {"ftp link", QStringLiteral("[plik](ftp://a/b)"), QStringLiteral("plik")},
        {"quote in target", QStringLiteral("[a](http://x/\"onclick=\"b)"), QStringLiteral("<a href=\"http://x/&quot;onclick=&quot;b\">a</a>")},
        {"https link with bold text", QStringLiteral("[**x**](https://a.pl)"), QStringLiteral("<a href=\"https://a.pl\">**x**</a>")},
        {"mailto", QStringLiteral("[biuro](MAILTO:a@b.pl)"), QStringLiteral("<a href=\"MAILTO:a@b.pl\">biuro</a>")},
        {"bare link, full stop", QStringLiteral("Zobacz https://a.pl/x."), QStringLiteral("Zobacz <a href=\"https://a.pl/x\">https://a.pl/x</a>.")},
        {"bare link in parens", QStringLiteral("(http://a.pl)"), QStringLiteral("(<a href=\"http://a.pl\">http://a.pl</a>)")},
        {"no emphasis between digits", QStringLiteral("2*3*4"), QStringLiteral("2*3*4")},
        {"emphasis between Polish letters", QString::fromUtf8("ą*x*ć"), QString::fromUtf8("ą<em>x</em>ć")},
        {"strong and emphasis", QStringLiteral("**a b** i *c*"), QStringLiteral("<strong>a b</strong> i <em>c</em>")},
        {"underscores", QStringLiteral("_a_ __b__"), QStringLiteral("_a_ __b__")},
        {"escaped star", QStringLiteral("\\*a*"), QStringLiteral("*a*")},
        {"unknown escape stays", QStringLiteral("\\q"), QStringLiteral("\\q")},
        {"code keeps stars", QStringLiteral("`*a* <b>`"), QStringLiteral("<code>*a* &lt;b&gt;</code>")},
        {"placeholders from input vanish", QStringLiteral("a\x01" "0\x02" "b"), QStringLiteral("a0b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAppMessageText::InlineHtml(c.In), c.Out) << c.Name;
    // A leading blank must not get the address past the check of its scheme.
    EXPECT_EQ(TAppMessageText::IsSafeUrl(QStringLiteral(" javascript:x")), false);
    // Header and body cells are both escaped, so a table is no way round the inline rules.
    EXPECT_EQ(TAppMessageText::BodyHtml(QStringLiteral("| <b> |\n|---|\n| <i>x</i> |")),
              QStringLiteral("<table>\n<thead><tr><th>&lt;b&gt;</th></tr></thead>\n<tbody>\n<tr><td>&lt;i&gt;x&lt;/i&gt;</td></tr>\n</tbody></table>\n"));
}

TEST(AppMessageTextTest, ThePageHasItsHeadTitleAndMeta)
{
    // The title is used twice, in the head and as h1, and is escaped in both places; the line of
    // details is escaped too.
    const QString page = TAppMessageText::PageHtml(QStringLiteral("A & B"), QStringLiteral("2026-03-02 <x>"), QStringLiteral("tekst"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html><html><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
                                               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>A &amp; B</title><style>body{")));
    EXPECT_TRUE(page.contains(QStringLiteral("td.num{text-align:right;white-space:nowrap}")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</style></head><body><h1>A &amp; B</h1><div class=\"meta\">2026-03-02 &lt;x&gt;</div><p>tekst</p>\n</body></html>")));
    // With nothing to show, the h1 and the details block are left out, but the title element
    // stays, empty.
    const QString bare = TAppMessageText::PageHtml({}, {}, {});
    EXPECT_TRUE(bare.contains(QStringLiteral("<title></title>")));
    EXPECT_TRUE(bare.endsWith(QStringLiteral("<body></body></html>")));
    EXPECT_FALSE(bare.contains(QStringLiteral("\n")));
}
