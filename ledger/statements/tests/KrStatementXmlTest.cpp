/*
 * Tests the financial e-statement from its input to every place it ends up: TKrStatementXml::Build
 * turns an input into XML, that text goes on to the reader, the validator, xmllint and the golden
 * files, and TKrStatementPrint::Document makes a printout of the same input. The StX helpers build
 * inputs in memory, while the store fixture further down saves a company, a year and a statement
 * in a test database to check LoadInput, the import of comparatives and the choice of schema
 * store. Amounts in hand-made lines are not summed up, so a parent stays at zero unless a test
 * gives it an amount. The clock provider, the schema repository and the registered modules outlive
 * a single test, so whatever sets one has to put it back.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementPrint.h"
#include "ledger/statements/uKrStatementRepository.h"
#include "ledger/statements/uKrStatementValidator.h"
#include "ledger/statements/uKrStatementXml.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/FileFuzz.h"
#include "platform/testing/MessageOf.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Amounts are given as decimal text with a point, such as "1499.99", so that the half-way cases of
// the rounding tests are exact and never pass through a floating-point literal.
Currency StXAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Returns one line for each position the structure defines in that part, in the order of
// StatementPositions. AAmounts is keyed by element name, and a position without an entry gets the
// default zero. A key that matches no position is dropped silently, so a mistyped element shows up
// only as a missing amount in the test that uses it.
TKrStatementLines StXLines(TKrStatementStructure AStructure, TKrStatementPart APart,
                           const QMap<QString, Currency>& AAmounts = {})
{
    TKrStatementLines lines;
    for (const TKrStatementPosition& p : StatementPositions(AStructure, APart)) {
        TKrStatementLine line;
        line.Position = p;
        line.Computed = AAmounts.value(p.Element);
        lines.append(line);
    }
    return lines;
}

// The key is read as Latin-1, the text is taken as it is. A caller with Polish letters in a plain
// literal has to convert it with fromUtf8 first, as the table in StXInput does.
void StXSetText(TKrStatementXmlInput& AInput, const char* AKey, const QString& AText)
{
    TKrStatementTextArrayHelper::SetText(AInput.Texts, QString::fromLatin1(AKey), AText);
}

// A complete statement of a limited company for 2025: every text the writer needs, one note, no amounts.
TKrStatementXmlInput StXInput(TKrStatementStructure AStructure, bool AThousands)
{
    TKrStatementXmlInput in;
    in.Statement.Id = 1;
    in.Statement.CompanyId = 1;
    in.Statement.YearId = 1;
    // The structure has to be set before IncomePart() is called further down, because that call
    // takes no argument and can only go by what the statement already holds.
    in.Statement.Structure = AStructure;
    in.Statement.InThousands = AThousands;
    in.Year.Name = QStringLiteral("2025");
    in.Year.DateFrom = EncodeDate(2025, 1, 1);
    in.Year.DateTo = EncodeDate(2025, 12, 31);
    in.Company.Name = QStringLiteral("Alfa sp. z o.o.");
    in.Company.ShortName = QStringLiteral("Alfa");
    in.Company.Nip = QStringLiteral("5260250274");
    in.CompanyData.LegalForm = klfLimitedLiability;
    in.CompanyData.Krs = QStringLiteral("0000123456");
    // One set of texts serves every structure: PKD is needed by an other unit and UPROSZCZENIA by
    // micro and small ones, yet both are here, so a test can change the structure without adding
    // texts. Tests of missing data then blank a single entry.
    const std::pair<const char*, const char*> texts[] = {
        {"WOJEWODZTWO", "mazowieckie"}, {"POWIAT", "Warszawa"}, {"GMINA", "Warszawa"}, {"ULICA", "Polna"},
        {"NR_DOMU", "7"}, {"MIEJSCOWOSC", "Warszawa"}, {"KOD_POCZTOWY", "00-950"}, {"PKD", "62.10.A"},
        {"UPROSZCZENIA", "Jednostka nie stosuje uproszczeń."}, {"KONTYNUACJA", "1"}, {"ZAGROZENIE", "1"},
        {"ZASADY_WYCENY", "Według cen nabycia."}, {"ZASADY_WYNIKU", "Wariant porównawczy."},
        {"ZASADY_SPORZADZENIA", "Z ksiąg rachunkowych."}, {"ZATRUDNIENIE", "3"}, {"BADANIE", "2"}};
    for (const auto& [key, text] : texts)
        StXSetText(in, key, QString::fromUtf8(text));
    TKrStatementNote note;
    note.Lp = 1;
    note.Description = QStringLiteral("Brak zdarzeń po dniu bilansowym.");
    in.Notes.append(note);
    // The lines are present but all zero. The writer still puts out the required positions, so
    // even this bare input gives a file; tests that need amounts replace Balance or Income
    // afterwards.
    in.Balance = StXLines(AStructure, kspBalance);
    in.Income = StXLines(AStructure, in.Statement.IncomePart());
    in.PreparedAt = EncodeDate(2026, 3, 20);
    return in;
}

// Every seventh position of each part with an amount, so that the files carry nesting and zeros alike.
TKrStatementLines StXFilled(TKrStatementStructure AStructure, TKrStatementPart APart)
{
    TKrStatementLines lines = StXLines(AStructure, APart);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Containers carry no amounts of their own, so an index that falls on one is left at zero
        // and not moved to the next line.
        if (i % 7 != 0 || lines[i].Position.Container)
            continue;
        // Raw values count ten-thousandths: index 0 gets 12345678, which is 1234.5678. It is
        // written as 1234.57 in złoty and as 1 in thousands, so both kinds of rounding have
        // something to do.
        lines[i].Computed = Currency::FromRaw(12345678 * (i + 1));
        // Every second filled line also gets a negative previous year. Index 0 gets -5000000 * 3,
        // which is -1500.00 and sits exactly half-way in thousands; index 7 keeps a previous
        // amount of zero beside a current one.
        if (i % 14 == 0)
            lines[i].Previous = Currency::FromRaw(-5000000 * (i + 3));
    }
    return lines;
}

TKrStatementXmlInput StXGoldenInput(TKrStatementStructure AStructure, bool AThousands)
{
    TKrStatementXmlInput in = StXInput(AStructure, AThousands);
    in.Balance = StXFilled(AStructure, kspBalance);
    in.Income = StXFilled(AStructure, in.Statement.IncomePart());
    // The micro input is left without the extra parts, so its golden files pin the short form,
    // while the other three structures carry equity, cash flow and tax.
    if (AStructure != kssMicro) {
        in.Options.EquityChanges = true;
        // The other unit takes the direct method and the remaining ones the indirect, so that the
        // golden files cover both layouts of the cash flow. CashFlowPart() below reads this
        // option, so it must be set before CashFlow is filled.
        in.Options.CashFlow = AStructure == kssOther ? kcmDirect : kcmIndirect;
        in.Options.TaxReconciliation = true;
        in.Equity = StXFilled(AStructure, kspEquity);
        in.CashFlow = StXFilled(AStructure, in.Options.CashFlowPart());
        in.Tax = StXFilled(AStructure, kspIncomeTax);
    }
    TKrStatementNote second;
    second.Lp = 2;
    // An ampersand, double quotes and apostrophes in one text, so that the golden files also pin
    // how each of them is written.
    second.Description = QStringLiteral("Zasady & metody \"wyceny\" oraz 'rezerwy'.");
    second.FileName = QStringLiteral("zalacznik.pdf");
    second.Content = QStringLiteral("JVBERi0xLjQK");
    in.Notes.append(second);
    return in;
}

QString StXResource(const QString& AName)
{
    QFile f(QStringLiteral(":/testdata/") + AName);
    // A missing resource gives an empty string instead of an error. The golden comparison then
    // fails on the text, since a built statement is never empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Tests pass an opening such as "<dtsf:P_ID_" or "xmlns:jin=". The closing tags begin with "</"
// and so do not add to the count.
int StXCount(const QString& AText, const QString& AWhat)
{
    return static_cast<int>(AText.count(AWhat));
}

// The element path of the first element with the local name, as "a/b/c" of local names.
QString StXPathOf(const TXmlNode& ANode, const QString& AName, const QString& APath = {})
{
    // Searches depth first, each child before its own children. The node passed in is neither
    // matched nor put in the path, so a search from the root starts with "TrescDokumentu" and not
    // with "Dokument". An empty result means the name was not found.
    for (const TXmlNode& c : ANode.Children()) {
        const QString path = APath.isEmpty() ? c.Name() : APath + u'/' + c.Name();
        if (c.Name() == AName)
            return path;
        const QString inner = StXPathOf(c, AName, path);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// xmllint over the official schemas' catalog, network off; empty when it accepts the text.
QString StXXmllint(const QString& AXml, const TKrStatementSchema& ASchema)
{
    // A machine without xmllint yields a text and not an empty string, so the golden test fails
    // there instead of passing without the check.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        return QStringLiteral("xmllint missing");
    // The schema's folder is named after the number in its file name: "schemat_13819.xsd" leaves
    // "13819", and the path becomes "sprawozdania/wzor-13819/schemat.xsd".
    const QString number = QString(ASchema.SchemaFile).remove(QStringLiteral("schemat_")).remove(QStringLiteral(".xsd"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("e.xml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + file;
    out.write(AXml.toUtf8());
    // Closing flushes the buffered bytes; xmllint opens the file by its path and could otherwise
    // find it empty or cut short.
    out.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With --nonet xmllint may not fetch the schemas that the main one imports by web address. The
    // catalog maps those addresses to local copies, and without it the schema would not load.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), QStringLiteral(ARDENO_SCHEMA_DIR "/catalog.xml"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
             QStringLiteral(ARDENO_SCHEMA_DIR "/sprawozdania/wzor-") + number + QStringLiteral("/schemat.xsd"), file});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

} // namespace

// ---- Writer ----

TEST(KrStatementXmlTest, AmountsInZlotyAndThousands)
{
    // Pins the two roundings. Thousands go half away from zero: 1500.00 gives 2, -1500.00 gives -2
    // and 500.00 gives 1. Złoty go half to even at two decimals: 0.125 gives 0.12 while 0.135
    // gives 0.14. The amount 499.99 rounds to 0 in thousands, and since Aktywa_A_I is not a
    // required position its line disappears from the file.
    struct TCase {
        bool Thousands;
        const char* Amount;
        const char* Written; // nullptr: the line is not written
    } cases[] = {
        {true, "1499.99", "<dtsf:KwotaA>1</dtsf:KwotaA>"},
        {true, "1500.00", "<dtsf:KwotaA>2</dtsf:KwotaA>"},
        {true, "-1500.00", "<dtsf:KwotaA>-2</dtsf:KwotaA>"},
        {true, "500.00", "<dtsf:KwotaA>1</dtsf:KwotaA>"},
        {true, "499.99", nullptr},
        {false, "0.125", "<dtsf:KwotaA>0.12</dtsf:KwotaA>"},
        {false, "0.135", "<dtsf:KwotaA>0.14</dtsf:KwotaA>"},
        {false, "1234.5", "<dtsf:KwotaA>1234.50</dtsf:KwotaA>"},
        {false, "-0.4", "<dtsf:KwotaA>-0.40</dtsf:KwotaA>"},
    };
    for (const TCase& c : cases) {
        TKrStatementXmlInput in = StXInput(kssSmall, c.Thousands);
        in.Balance = StXLines(kssSmall, kspBalance, {{QStringLiteral("Aktywa_A_I"), StXAmount(c.Amount)}});
        const QString xml = TKrStatementXml::Build(in);
        const qsizetype at = xml.indexOf(QLatin1String("<jma:Aktywa_A_I>"));
        SCOPED_TRACE(c.Amount);
        if (!c.Written) {
            EXPECT_LT(at, 0);
            continue;
        }
        ASSERT_GE(at, 0);
        // The opening tag "<jma:Aktywa_A_I>" is 16 characters long, so the comparison starts right
        // behind it and also proves that KwotaA is the first thing in the element.
        EXPECT_EQ(xml.mid(at + 16, qstrlen(c.Written)), QString::fromLatin1(c.Written));
    }
    // A required position with nothing is still written, as zero.
    const QString zero = TKrStatementXml::Build(StXInput(kssSmall, true));
    EXPECT_TRUE(zero.contains(QLatin1String("<jma:Aktywa><dtsf:KwotaA>0</dtsf:KwotaA><dtsf:KwotaB>0</dtsf:KwotaB></jma:Aktywa>")));
    const QString zloty = TKrStatementXml::Build(StXInput(kssSmall, false));
    EXPECT_TRUE(zloty.contains(QLatin1String("<jma:Aktywa><dtsf:KwotaA>0.00</dtsf:KwotaA><dtsf:KwotaB>0.00</dtsf:KwotaB>")));
}

TEST(KrStatementXmlTest, MissingDataStopsTheBuild)
{
    // Each case spoils one complete input and expects the exact list from MissingData. This also
    // proves that StXInput lacks nothing else, as any other gap would show up in the joined text.
    struct TCase {
        std::function<void(TKrStatementXmlInput&)> Change;
        const char* Missing;
    } cases[] = {
        {[](TKrStatementXmlInput& in) { in.Company.Name.clear(); in.Company.ShortName = QStringLiteral("  ");
                                        in.Company.Nip = QStringLiteral("0123456789"); },
         "nazwa firmy, NIP firmy (10 cyfr)"},
        {[](TKrStatementXmlInput& in) { in.Company.Nip = QStringLiteral("123-456-78-90"); }, "NIP firmy (10 cyfr)"},
        {[](TKrStatementXmlInput& in) { in.CompanyData.Krs = QStringLiteral("123"); }, "numer KRS (10 cyfr)"},
        {[](TKrStatementXmlInput& in) { StXSetText(in, "WOJEWODZTWO", QStringLiteral("   ")); }, "województwo siedziby"},
        {[](TKrStatementXmlInput& in) { StXSetText(in, "FORMA_PRAWNA", {}); in.CompanyData.LegalForm = klfNone; },
         "forma prawna (dane spółki)"},
        {[](TKrStatementXmlInput& in) { StXSetText(in, "UPROSZCZENIA", {}); }, "zastosowane uproszczenia"},
        {[](TKrStatementXmlInput& in) { StXSetText(in, "ZAGROZENIE", QStringLiteral("2")); },
         "opis zagrożenia kontynuacji działalności"},
        {[](TKrStatementXmlInput& in) { StXSetText(in, "ZATRUDNIENIE", QStringLiteral("-1")); },
         "średnioroczne zatrudnienie (liczba nieujemna)"},
        {[](TKrStatementXmlInput& in) { StXSetText(in, "ZATRUDNIENIE", QStringLiteral("dwa")); },
         "średnioroczne zatrudnienie (liczba nieujemna)"},
        {[](TKrStatementXmlInput& in) { in.Notes.clear(); }, "informacja dodatkowa (co najmniej jedna pozycja)"},
        {[](TKrStatementXmlInput& in) { in.Notes[0].Lp = 4; in.Notes[0].Description = QStringLiteral(" "); },
         "informacja dodatkowa poz. 4: Podaj opis pozycji informacji dodatkowej."},
    };
    for (const TCase& c : cases) {
        TKrStatementXmlInput in = StXInput(kssSmall, false);
        // The change is made on a fresh input each time, so the cases do not depend on one another
        // or on their order.
        c.Change(in);
        SCOPED_TRACE(c.Missing);
        EXPECT_EQ(TKrStatementXml::MissingData(in).join(QStringLiteral(", ")), QString::fromUtf8(c.Missing));
        // Build runs the same check before it writes and throws with the whole list in one
        // message, so the user sees every gap at once.
        EXPECT_EQ(MessageOf<EKrStatementError>([&] { TKrStatementXml::Build(in); }),
                  QStringLiteral("Brak danych sprawozdania: ") + QString::fromUtf8(c.Missing) + u'.');
    }
    // The PKD is asked of an other unit only, the simplifications of micro and small units only.
    TKrStatementXmlInput other = StXInput(kssOther, false);
    StXSetText(other, "PKD", {});
    StXSetText(other, "UPROSZCZENIA", {});
    EXPECT_EQ(TKrStatementXml::MissingData(other), QStringList{QStringLiteral("podstawowa działalność - kod PKD (np. 6210A)")});
}

TEST(KrStatementXmlTest, IntroductionValues)
{
    // Each case sets one text over the complete input and looks for a fragment of the file. Where
    // the fragment spans neighbouring elements it also pins their order and that nothing stands
    // between them. The field numbers differ by structure: the audit answer is P_8 for a small
    // unit, P_9 for an other one and P_7 for a non-profit one.
    struct TCase {
        TKrStatementStructure Structure;
        const char* Key;
        const char* Text;
        const char* Written;
    } cases[] = {
        {kssSmall, "ZATRUDNIENIE", "12,5", "<P_7>12.50</P_7>"},
        {kssSmall, "ZATRUDNIENIE", "", "<P_7>0.00</P_7>"},
        {kssSmall, "BADANIE", "", "<P_8>2</P_8>"},
        {kssSmall, "BADANIE", "1", "<P_8>1</P_8>"},
        {kssSmall, "KONTYNUACJA", "", "<P_5><P_5A>1</P_5A><P_5B>1</P_5B></P_5>"},
        {kssOther, "DANE_LACZNE", "", "<P_4>2</P_4>"},
        {kssOther, "BADANIE", "", "<P_9>2</P_9>"},
        {kssOther, "PKD", "62.10.a", "<P_1C><dtsf:KodPKD>6210A</dtsf:KodPKD></P_1C><P_1D>5260250274</P_1D><P_1E>0000123456</P_1E>"},
        {kssMicro, "ZASADY_POZOSTALE", "Inne.", "<P_6A>Według cen nabycia.</P_6A><P_6B>Wariant porównawczy.</P_6B><P_6C>Z ksiąg rachunkowych.</P_6C><P_6D>Inne.</P_6D>"},
        {kssNonProfit, "ZATRUDNIENIE", "4", "<P_6>4.00</P_6><P_7>2</P_7>"},
        {kssSmall, "ULICA", "   ", "<dtsf:Gmina>Warszawa</dtsf:Gmina><dtsf:NrDomu>7</dtsf:NrDomu>"},
        {kssSmall, "FORMA_PRAWNA", "", "<P_1B><FormaPrawna>17</FormaPrawna></P_1B>"},
    };
    for (const TCase& c : cases) {
        TKrStatementXmlInput in = StXInput(c.Structure, false);
        StXSetText(in, c.Key, QString::fromUtf8(c.Text));
        SCOPED_TRACE(c.Written);
        EXPECT_TRUE(TKrStatementXml::Build(in).contains(QString::fromUtf8(c.Written)));
    }
    // A legal form without a code names itself.
    TKrStatementXmlInput other = StXInput(kssSmall, false);
    StXSetText(other, "FORMA_PRAWNA", {});
    other.CompanyData.LegalForm = klfOther;
    EXPECT_TRUE(TKrStatementXml::Build(other).contains(
        QStringLiteral("<P_1B><InneWybor>1</InneWybor><InneNazwa>") + KrLegalFormCaption(klfOther) + QStringLiteral("</InneNazwa></P_1B>")));
}

// Only Aktywa_A_I has an amount. Its parents Aktywa and Aktywa_A are zero, yet they must be
// written because the line can only stand inside them.
TEST(KrStatementXmlTest, PositionsNestUnderTheirEmittedAncestors)
{
    TKrStatementXmlInput in = StXInput(kssSmall, false);
    in.Balance = StXLines(kssSmall, kspBalance, {{QStringLiteral("Aktywa_A_I"), StXAmount("10")}});
    const QString xml = TKrStatementXml::Build(in);
    const TXmlDocument doc = TXmlDocument::Parse(xml.toUtf8());
    EXPECT_EQ(StXPathOf(doc.Root(), QStringLiteral("Aktywa_A_I")),
              QStringLiteral("TrescDokumentu/JednostkaMala/BilansJednostkaMala/Aktywa/Aktywa_A/Aktywa_A_I"));
    // Each written position has its amounts first (the fixture sums nothing up).
    for (const char* element : {"Aktywa", "Aktywa_A", "Aktywa_A_I"}) {
        const QString open = QStringLiteral("<jma:") + QString::fromLatin1(element) + u'>';
        SCOPED_TRACE(element);
        // Eighteen characters are the 13 of "<dtsf:KwotaA>" and five more: "10.00" for the line
        // with the amount, and "0.00<" for a parent, where the fifth is the start of the closing
        // tag.
        EXPECT_EQ(xml.mid(xml.indexOf(open) + open.size(), 18), QStringLiteral("<dtsf:KwotaA>")
                                                                      + (QString::fromLatin1(element) == u"Aktywa_A_I" ? QStringLiteral("10.00") : QStringLiteral("0.00<")));
    }
    // No zero sibling that is not required.
    EXPECT_FALSE(xml.contains(QLatin1String("<jma:Aktywa_A_II>")));
    EXPECT_FALSE(xml.contains(QLatin1String("<jma:Aktywa_B>")));
    // The namespace of the structure is where the prefix says.
    const TXmlNode a = doc.Root().FirstChild(QStringLiteral("TrescDokumentu")).FirstChild(QStringLiteral("JednostkaMala"))
                           .FirstChild(QStringLiteral("BilansJednostkaMala")).FirstChild(QStringLiteral("Aktywa"));
    // Prefixes are only shorthand, so these checks go by namespace. The document, the structure's
    // positions and the amount elements each belong to a different one.
    EXPECT_EQ(a.NamespaceUri(), QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2025/07/31/eD/JednostkaMalaStruktury/"));
    EXPECT_EQ(a.FirstChild(QStringLiteral("KwotaA")).NamespaceUri(), KrStatementDtsfNamespace());
    EXPECT_EQ(doc.Root().NamespaceUri(), QStringLiteral("http://crd.gov.pl/wzor/2025/08/07/13818/"));
}

TEST(KrStatementXmlTest, ContainersAndExtraParts)
{
    // A small unit writes its balance with the prefix jma but borrows the equity and cash flow
    // layouts of the other unit, which use jin. That second namespace has to be declared exactly
    // once however many parts need it.
    TKrStatementXmlInput in = StXInput(kssSmall, false);
    in.Options.EquityChanges = true;
    in.Options.CashFlow = kcmIndirect;
    in.Options.TaxReconciliation = true;
    in.Equity = StXLines(kssSmall, kspEquity);
    in.CashFlow = StXLines(kssSmall, kspCashFlowIndirect);
    // The only amount of the cash flow sits below the container A.
    for (TKrStatementLine& l : in.CashFlow)
        if (!l.Position.Container && l.Position.Parent == u"A" && l.Computed.IsZero()) {
            // Stopping after the first line keeps this the only amount, so the cash flow can
            // appear in the file only if the writer finds it below the zero container A.
            l.Computed = StXAmount("5");
            break;
        }
    in.Tax = StXLines(kssSmall, kspIncomeTax, {{QStringLiteral("P_ID_2"), StXAmount("7")}});
    const QString xml = TKrStatementXml::Build(in);
    EXPECT_EQ(StXCount(xml, QStringLiteral("xmlns:jin=")), 1);
    // The tag after jin:A is already a position, with no KwotaA between them: a container opens
    // straight into its children.
    EXPECT_TRUE(xml.contains(QLatin1String("<RachPrzeplywowJednostkaInna><jin:PrzeplywyPosr><jin:A><jin:")));
    EXPECT_TRUE(xml.contains(QLatin1String("<ZestZmianWKapitaleJednostkaInna><jin:")));
    // Every tax line, zero or not, in its two shapes.
    EXPECT_EQ(StXCount(xml, QStringLiteral("<dtsf:P_ID_")), 11);
    // Tax lines have two shapes. P_ID_1 holds the figures directly in RB and RP, while P_ID_2
    // wraps them in Kwota and repeats KwotaA inside. RB is the current year and RP the previous
    // one.
    EXPECT_TRUE(xml.contains(QLatin1String("<dtsf:P_ID_1><dtsf:RB>0.00</dtsf:RB><dtsf:RP>0.00</dtsf:RP></dtsf:P_ID_1>")));
    EXPECT_TRUE(xml.contains(QLatin1String("<dtsf:P_ID_2><dtsf:Kwota><dtsf:RB><dtsf:KwotaA>7.00</dtsf:KwotaA></dtsf:RB>"
                                           "<dtsf:RP><dtsf:KwotaA>0.00</dtsf:KwotaA></dtsf:RP></dtsf:Kwota></dtsf:P_ID_2>")));

    // An other unit's own prefix is jin: declared once.
    TKrStatementXmlInput other = StXInput(kssOther, false);
    other.Options.EquityChanges = true;
    other.Equity = StXLines(kssOther, kspEquity);
    EXPECT_EQ(StXCount(TKrStatementXml::Build(other), QStringLiteral("xmlns:jin=")), 1);

    // Equity asked but without lines: no element, the namespace is still declared.
    TKrStatementXmlInput empty = StXInput(kssMicro, false);
    empty.Options.EquityChanges = true;
    const QString noEquity = TKrStatementXml::Build(empty);
    EXPECT_EQ(StXCount(noEquity, QStringLiteral("xmlns:jin=")), 1);
    EXPECT_FALSE(noEquity.contains(QLatin1String("ZestZmian")));
}

TEST(KrStatementXmlTest, TextsAreEscapedAndNotesCarryFilesOnlyWithContent)
{
    TKrStatementXmlInput in = StXInput(kssMicro, false);
    in.Company.Name = QStringLiteral("Kowalski & Syn 'Alfa' <sp. j.>");
    // XML 1.0 allows neither the control character U+0001 nor half of a surrogate pair, even when
    // escaped. The writer drops both, so the text comes out as "Przedpo!".
    in.Notes[0].Description = QStringLiteral("Przed") + QChar(0x0001) + QStringLiteral("po") + QChar(0xD800) + u'!';
    // This note has a file name but no content, so it gets no Plik element; only the second note,
    // which has both, is counted below.
    in.Notes[0].FileName = QStringLiteral("plik.pdf");
    TKrStatementNote withFile;
    withFile.Lp = 2;
    withFile.Description = QStringLiteral("Z plikiem");
    withFile.FileName = QStringLiteral("plik2.pdf");
    withFile.Content = QStringLiteral("QUJD");
    in.Notes.append(withFile);
    const QString xml = TKrStatementXml::Build(in);
    EXPECT_TRUE(xml.contains(QLatin1String("<dtsf:NazwaFirmy>Kowalski &amp; Syn 'Alfa' &lt;sp. j.&gt;</dtsf:NazwaFirmy>")));
    EXPECT_TRUE(xml.contains(QLatin1String("<dtsf:Opis>Przedpo!</dtsf:Opis></InformacjeUzupelniajaceDoBilansu>")));
    EXPECT_EQ(StXCount(xml, QStringLiteral("<dtsf:Plik>")), 1);
    EXPECT_TRUE(xml.contains(QLatin1String("<dtsf:Plik><dtsf:Nazwa>plik2.pdf</dtsf:Nazwa><dtsf:Zawartosc>QUJD</dtsf:Zawartosc></dtsf:Plik>")));
    // And the file stays readable.
    EXPECT_NO_THROW(TXmlDocument::Parse(xml.toUtf8()));
}

TEST(KrStatementXmlTest, PreparationDateDefaultsToToday)
{
    // Fixes the clock for the whole process, so that "today" is known. It must be reset after
    // Build, or the tests that run later would get this date too.
    SetNowProvider([] { return QDateTime(QDate(2026, 4, 2), QTime(10, 0)); });
    TKrStatementXmlInput in = StXInput(kssMicro, false);
    // Zero stands for a date not given, in which case the writer takes the current day from the
    // clock.
    in.PreparedAt = 0;
    const QString xml = TKrStatementXml::Build(in);
    SetNowProvider({});
    EXPECT_TRUE(xml.contains(QLatin1String("<dtsf:DataSporzadzenia>2026-04-02</dtsf:DataSporzadzenia>")));
    // The start of the file is pinned too: the declaration, a CRLF after it and the namespace of
    // the micro form as the default one.
    EXPECT_TRUE(xml.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Dokument xmlns=\"http://crd.gov.pl/wzor/2025/08/12/13821/\"")));
}

// The written files of every structure and unit, pinned byte for byte and, where the program holds the
// official schema, valid against it.
TEST(KrStatementXmlTest, GoldenFilesAndTheirSchemas)
{
    // Setting this variable to a folder writes the eight files there, to renew the golden ones.
    // The comparison below still uses the files in the program's resources, so changed output
    // keeps failing until those are replaced and rebuilt.
    const QString regenerate = qEnvironmentVariable("ARDENO_STATEMENT_GOLDEN_DIR");
    TKrStatementValidator validator;
    for (const TKrStatementStructure structure : {kssMicro, kssSmall, kssOther, kssNonProfit}) {
        for (const bool thousands : {false, true}) {
            const TKrStatementXmlInput in = StXGoldenInput(structure, thousands);
            // Structure and unit together pick the schema, and its form symbol goes into the file
            // name, so złoty and thousands get files of their own.
            const TKrStatementSchema schema = in.Statement.Schema();
            const QString name = QStringLiteral("e-sprawozdanie-") + schema.FormSymbol() + QStringLiteral("-2025.xml");
            const QString xml = TKrStatementXml::Build(in);
            SCOPED_TRACE(name.toStdString());
            if (!regenerate.isEmpty()) {
                QFile out(QDir(regenerate).filePath(name));
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(xml.toUtf8());
            }
            EXPECT_EQ(xml, StXResource(name));
            const QString error = validator.Validate(xml, schema);
            // SFJOPZ (2) is built in; its statement in thousands, SFJOPT (2), has no official schema yet.
            if (structure == kssNonProfit && thousands) {
                EXPECT_EQ(error, QStringLiteral("Brak wbudowanego schematu %1.").arg(schema.SchemaFile));
            } else {
                EXPECT_EQ(error, QString());
                // xmllint checks the same text a second time against the schema files on disk,
                // independently of the program's own validator.
                EXPECT_EQ(StXXmllint(xml, schema), QString());
            }
        }
    }
}

// ---- Reader ----

TEST(KrStatementXmlTest, ReadGivesBackWhatWasWritten)
{
    // The round trip compares each position with the input lines after the writer's rounding, as
    // the file holds no more than that. Index 0 of a filled part, 1234.5678, comes back as 1234.57
    // from złoty and as 1000 from thousands.
    for (const TKrStatementStructure structure : {kssMicro, kssSmall, kssOther}) {
        for (const bool thousands : {false, true}) {
            const TKrStatementXmlInput in = StXGoldenInput(structure, thousands);
            const TKrStatementImport read = TKrStatementXml::Read(TKrStatementXml::Build(in));
            SCOPED_TRACE(in.Statement.Schema().FormCode.toStdString());
            EXPECT_EQ(read.Structure, structure);
            EXPECT_EQ(read.InThousands, thousands);
            EXPECT_EQ(read.IncomePart, in.Statement.IncomePart());
            EXPECT_EQ(read.PeriodFrom, EncodeDate(2025, 1, 1));
            EXPECT_EQ(read.PeriodTo, EncodeDate(2025, 12, 31));
            EXPECT_EQ(read.Unreadable, 0);
            // Each written position (not containers, which carry no amount) comes back with what was written;
            // a zero line is there only as an ancestor of a written one.
            QList<std::pair<TKrStatementPart, const TKrStatementLines*>> parts = {{kspBalance, &in.Balance},
                                                                                  {in.Statement.IncomePart(), &in.Income}};
            if (structure != kssMicro)
                parts << std::pair{kspEquity, &in.Equity} << std::pair{in.Options.CashFlowPart(), &in.CashFlow}
                      << std::pair{kspIncomeTax, &in.Tax};
            int expected = 0;
            for (const auto& [part, lines] : parts) {
                for (const TKrStatementLine& line : *lines) {
                    if (line.Position.Container)
                        continue;
                    // Repeats the writer's rule for leaving lines out: tax lines and required
                    // positions always appear, the rest only when the current or the previous
                    // amount is not zero after rounding. In thousands 499.99 therefore counts as
                    // nothing.
                    const bool written = part == kspIncomeTax || line.Position.Required
                                         || (thousands ? TKrStatementCalculator::RoundToThousands(line.Value()) != 0
                                                             || TKrStatementCalculator::RoundToThousands(line.Previous) != 0
                                                       : !line.Value().IsZero() || !line.Previous.IsZero());
                    // Items are searched by part and element together, because the same element
                    // name, such as A, occurs in more than one part.
                    int found = -1;
                    for (int i = 0; i < read.Items.size(); ++i)
                        if (read.Items[i].Part == part && read.Items[i].Element == line.Position.Element)
                            found = i;
                    if (!written && found < 0)
                        continue;
                    ASSERT_GE(found, 0) << line.Position.Element.toStdString();
                    ++expected;
                    // The reader always gives złoty, so a figure from a file in thousands is
                    // multiplied by 1000 again. A previous amount of -1500.00 is written as -2 and
                    // read back as -2000.
                    const Currency current = thousands ? Currency::FromInt(TKrStatementCalculator::RoundToThousands(line.Value()) * 1000)
                                                       : line.Value().Round(2, TRoundingMode::HalfEven);
                    const Currency previous = thousands ? Currency::FromInt(TKrStatementCalculator::RoundToThousands(line.Previous) * 1000)
                                                        : line.Previous.Round(2, TRoundingMode::HalfEven);
                    EXPECT_EQ(read.Items[found].Current, current) << line.Position.Element.toStdString();
                    EXPECT_EQ(read.Items[found].Previous, previous) << line.Position.Element.toStdString();
                }
            }
            // Every item found above has been counted, so equal sizes prove that the reader added
            // no positions of its own.
            EXPECT_EQ(read.Items.size(), expected);
        }
    }
}

TEST(KrStatementXmlTest, ReadRefusals)
{
    struct TCase {
        const char* Xml;
        const char* Message; // the message, or its beginning when it ends with ": "
    } cases[] = {
        {"<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>", "Plik nie jest poprawnym XML: "},
        {"<Dokument><Bilans/>", "Plik nie jest poprawnym XML: "},
        {"<Dokument><TrescDokumentu><Inna/></TrescDokumentu></Dokument>",
         "Plik nie jest e-Sprawozdaniem finansowym (brak elementu jednostki: mikro, mała, inna, organizacja)."},
        {"<Dokument><JednostkaMala><BilansJednostkaMala/></JednostkaMala></Dokument>",
         "W pliku nie ma kwot bilansu ani rachunku zysków i strat."},
    };
    for (const TCase& c : cases) {
        const QString message = MessageOf<EKrStatementError>([&] { TKrStatementXml::Read(QString::fromUtf8(c.Xml)); });
        const QString expected = QString::fromUtf8(c.Message);
        SCOPED_TRACE(c.Xml);
        if (expected.endsWith(QLatin1String(": "))) {
            EXPECT_TRUE(message.startsWith(expected)) << message.toStdString();
            // The parser's own explanation follows the fixed beginning, and the message must be
            // longer than that beginning to carry one.
            EXPECT_GT(message.size(), expected.size());
        } else {
            EXPECT_EQ(message, expected);
        }
    }
}

TEST(KrStatementXmlTest, ReadFindsTheUnitAndItsAmountsByLocalNames)
{
    // A structure (1) file: the unit element is the root, another prefix, tax items in both shapes, and
    // amounts that are not plain numbers.
    const QString xml = QString::fromUtf8(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<x:JednostkaInna xmlns:x=\"urn:a\" xmlns:d=\"urn:d\"><x:Naglowek><d:OkresOd>2024-01-01</d:OkresOd>"
        "<d:OkresDo>2024-13-31</d:OkresDo><x:KodSprawozdania>SprFinJednostkaInnaWTysiacach</x:KodSprawozdania></x:Naglowek>"
        "<x:Bilans><x:Aktywa><d:KwotaA>12</d:KwotaA><d:KwotaB>1,234.00</d:KwotaB>"
        "<x:Aktywa_A><d:KwotaA>12,50</d:KwotaA><d:KwotaB1>9</d:KwotaB1></x:Aktywa_A>"
        "<x:PozycjaUszczegolawiajaca_1><d:KwotaA>5</d:KwotaA></x:PozycjaUszczegolawiajaca_1></x:Aktywa></x:Bilans>"
        "<x:RZiS><x:RZiSKalk><x:A><d:KwotaA>-3.5</d:KwotaA></x:A></x:RZiSKalk></x:RZiS>"
        "<x:DodatkoweInformacje><x:InformacjaDodatkowaDotyczacaPodatkuDochodowego>"
        "<d:P_ID_1><d:RB>4</d:RB><d:RP>1</d:RP></d:P_ID_1>"
        "<d:P_ID_2><d:Kwota><d:RB><d:KwotaA>4</d:KwotaA></d:RB></d:Kwota></d:P_ID_2>"
        "</x:InformacjaDodatkowaDotyczacaPodatkuDochodowego></x:DodatkoweInformacje></x:JednostkaInna>");
    // KodSprawozdania ends in WTysiacach, which makes the amounts thousands, so 12 is read as
    // 12000 and -3.5 as -3500. RZiSKalk selects the calculation variant of the income statement.
    // KwotaB1 is ignored without being counted, and PozycjaUszczegolawiajaca_1 gives no item
    // though it has an amount.
    const TKrStatementImport read = TKrStatementXml::Read(xml);
    EXPECT_EQ(read.Structure, kssOther);
    EXPECT_TRUE(read.InThousands);
    EXPECT_EQ(read.IncomePart, kspIncomeCalculation);
    EXPECT_EQ(read.PeriodFrom, EncodeDate(2024, 1, 1));
    // Month 13 does not stop the reading: the date stays 0 and is counted as unreadable.
    EXPECT_EQ(read.PeriodTo, 0);
    // "1,234.00", "12,50" and the impossible date.
    EXPECT_EQ(read.Unreadable, 3);
    struct TItem {
        TKrStatementPart Part;
        const char* Element;
        const char* Current;
        const char* Previous;
    } expected[] = {
        {kspBalance, "Aktywa", "12000", "0"},
        {kspBalance, "Aktywa_A", "0", "0"},
        {kspIncomeCalculation, "A", "-3500", "0"},
        {kspIncomeTax, "P_ID_1", "4000", "1000"},
        {kspIncomeTax, "P_ID_2", "4000", "0"},
    };
    ASSERT_EQ(read.Items.size(), std::size(expected));
    for (int i = 0; i < read.Items.size(); ++i) {
        SCOPED_TRACE(expected[i].Element);
        EXPECT_EQ(read.Items[i].Part, expected[i].Part);
        EXPECT_EQ(read.Items[i].Element, QString::fromLatin1(expected[i].Element));
        EXPECT_EQ(read.Items[i].Current, StXAmount(expected[i].Current));
        EXPECT_EQ(read.Items[i].Previous, StXAmount(expected[i].Previous));
    }
    // The unit element is also found deeper than the envelope.
    const TKrStatementImport deep = TKrStatementXml::Read(QStringLiteral(
        "<a><b><c/><JednostkaMikroWTys><BilansJednostkaMikro><Aktywa><KwotaA>1</KwotaA></Aktywa></BilansJednostkaMikro>"
        "</JednostkaMikroWTys></b></a>"));
    EXPECT_EQ(deep.Structure, kssMicro);
    // The ending WTys in the element's name does not switch to thousands by itself. There is no
    // KodSprawozdania here, so 1 stays 1.
    EXPECT_FALSE(deep.InThousands);
    EXPECT_EQ(deep.Items.value(0).Current, StXAmount("1"));
}

TEST(KrStatementXmlTest, AFileReadPieceByPieceGivesWhatItsTextGives)
{
    // Makes a source that hands out at most APiece bytes a call and returns 0 at the end. The
    // position sits behind a shared pointer so that copies of the callback go on from the same
    // place; a position captured by value would start again in each copy.
    const auto pieces = [](const QByteArray& AData, qint64 APiece) {
        auto at = std::make_shared<qint64>(0);
        return [AData, APiece, at](char* ABuffer, qint64 ASize) -> qint64 {
            const qint64 n = std::min({APiece, ASize, AData.size() - *at});
            std::memcpy(ABuffer, AData.constData() + *at, static_cast<size_t>(n));
            *at += n;
            return n;
        };
    };
    QString golden = TKrStatementXml::Build(StXGoldenInput(kssOther, false));
    // The declaration now claims windows-1250 while the bytes handed over are UTF-8. Both ways of
    // reading must still agree, so the declared encoding must not decide how the bytes are
    // decoded.
    golden = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>") + KrStatementXmlWithoutDeclaration(golden);
    ASSERT_TRUE(golden.contains(QStringLiteral("ó")) || golden.contains(QStringLiteral("ł"))) << "letters of more than one byte";
    const QString texts[] = {
        golden,
        QStringLiteral("\uFEFF<JednostkaMala><BilansJednostkaMala><Aktywa><Aktywa_A><KwotaA>2</KwotaA></Aktywa_A><KwotaA>1</KwotaA>"
                       "<KwotaB>3</KwotaB></Aktywa></BilansJednostkaMala></JednostkaMala>"),
    };
    for (const QString& text : texts) {
        const TKrStatementImport whole = TKrStatementXml::Read(text);
        // Pieces of one byte split every Polish letter and every tag, seven bytes cut at shifting
        // places, and 65536 takes the short text in a single call.
        for (const qint64 piece : {qint64(1), qint64(7), qint64(65536)}) {
            SCOPED_TRACE(piece);
            const TKrStatementImport read = TKrStatementXml::Read(pieces(text.toUtf8(), piece));
            EXPECT_EQ(read.Structure, whole.Structure);
            EXPECT_EQ(read.ReportCode, whole.ReportCode);
            EXPECT_EQ(read.PeriodTo, whole.PeriodTo);
            EXPECT_EQ(read.Unreadable, whole.Unreadable);
            ASSERT_EQ(read.Items.size(), whole.Items.size());
            for (int i = 0; i < read.Items.size(); ++i) {
                EXPECT_EQ(read.Items[i].Element, whole.Items[i].Element);
                EXPECT_EQ(read.Items[i].Current, whole.Items[i].Current);
                EXPECT_EQ(read.Items[i].Previous, whole.Items[i].Previous);
            }
        }
    }
    // A position comes before the positions nested in it, whatever the order of its amounts.
    const TKrStatementImport nested = TKrStatementXml::Read(texts[1]);
    ASSERT_EQ(nested.Items.size(), 2);
    EXPECT_EQ(nested.Items[0].Element, QStringLiteral("Aktywa"));
    EXPECT_EQ(nested.Items[0].Current, StXAmount("1"));
    EXPECT_EQ(nested.Items[0].Previous, StXAmount("3"));
    EXPECT_EQ(nested.Items[1].Element, QStringLiteral("Aktywa_A"));

    QByteArray broken = texts[1].toUtf8();
    // 0xC5 opens a two-byte letter and 0xFF can never follow it. Read byte by byte, the pair falls
    // into two calls, and the message has to be the same as when both arrive together.
    broken.insert(broken.indexOf("<KwotaB>"), "\xC5\xFF");
    for (const qint64 piece : {qint64(1), qint64(65536)})
        EXPECT_EQ(MessageOf<EKrStatementError>([&] { TKrStatementXml::Read(pieces(broken, piece)); }),
                  QStringLiteral("Plik nie jest tekstem UTF-8: niepoprawna sekwencja bajtów UTF-8."))
            << piece;
}

// ---- Import, validator and printout over a stored statement ----

class KrStatementXmlStoreTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared and destroyed in reverse. The statement module
    // is registered before the test database is created, and each repository takes the address of,
    // or a source from, one declared above it, so the order must not be changed.
    TSignedInAdmin SignedIn;
    bool FRegistered = RegisterKrStatementModule();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Repo};
    TKrStatementRepository Statements{&Repo, Journals.TurnoverSource()};
    TKrYear Year;
    TKrStatement Statement;

    void SetUp() override
    {
        Journals.CreateSchema();
        Statements.CreateSchema();
        TCompany company;
        InitCompany(company, TCompanyKind::ckBusiness);
        company.ShortName = QStringLiteral("Alfa");
        company.Name = QStringLiteral("Alfa sp. z o.o.");
        company.Nip = QStringLiteral("5260250274");
        company.AddressLine1 = QStringLiteral("ul. Polna 7");
        company.AddressLine2 = QStringLiteral("00-950 Warszawa");
        // Saving gives the company its Id, which the company data and the year below refer to.
        Companies.Save(company);
        TKrCompanyData data = Repo.GetCompanyData(company.Id);
        data.CompanyId = company.Id;
        data.LegalForm = klfLimitedLiability;
        Repo.SaveCompanyData(data, QStringLiteral("test"));
        InitKrYear(Year, company.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        // The unit type has to be set before the year is created, because Ensure takes only the
        // year's Id. The statement it returns has the structure of an other unit, in złoty.
        Year.UnitType = kutOther;
        Repo.CreateYear(Year, QStringLiteral("test"));
        Statement = Statements.Ensure(Year.Id, QStringLiteral("anna"));
    }
    // Registration goes beyond one test, so it is undone here. TearDown runs before the members
    // are destroyed, so the database is still there.
    void TearDown() override
    {
        UnregisterKrStatementModule();
        UnregisterKrJournalModule();
    }
    // Stands in for a file already read: amounts are in złoty and the income statement is in the
    // variant the fixture's statement uses, unless a test changes it.
    TKrStatementImport Import(TKrStatementStructure AStructure, const TKrStatementImportItems& AItems)
    {
        TKrStatementImport i;
        i.Structure = AStructure;
        i.IncomePart = AStructure == kssMicro ? kspIncome : kspIncomeComparative;
        i.Items = AItems;
        return i;
    }
    // Returns only the stored amounts that have a comparative, leaving out any others, so its size
    // shows exactly how many positions an import has filled.
    TKrStatementAmounts Previous()
    {
        TKrStatementAmounts r;
        for (const TKrStatementAmount& a : Statements.GetAmounts(Statement.Id))
            if (a.HasPrevious)
                r << a;
        return r;
    }
};

TEST_F(KrStatementXmlStoreTest, ComparativesFromASmallUnitsFile)
{
    TKrStatementImport file = Import(kssSmall, {{kspBalance, QStringLiteral("Aktywa_A"), StXAmount("100"), StXAmount("1")},
                                                {kspBalance, QStringLiteral("Aktywa_X"), StXAmount("5"), {}},
                                                {kspIncomeComparative, QStringLiteral("A"), StXAmount("300"), {}},
                                                {kspIncomeTax, QStringLiteral("P_ID_1"), StXAmount("7"), {}},
                                                {kspIncomeTax, QStringLiteral("P_ID_2"), StXAmount("8"), {}}});
    // Only sets off the warning about thousands. Read has already multiplied the amounts, so 100
    // is stored as 100 and not as 100000.
    file.InThousands = true;
    file.Unreadable = 2;
    TKrStatementTexts noTax;
    // The answer "2" turns off the tax part of this statement. Its two items in the file then give
    // one warning for the whole part and are not listed among the unmatched positions.
    TKrStatementTextArrayHelper::SetText(noTax, QStringLiteral("ROZLICZENIE_PODATKU"), QStringLiteral("2"));
    Statements.SaveTexts(Statement.Id, noTax, QStringLiteral("anna"));
    const TKrStatementComparativeReport report = TKrStatementXml::ApplyComparative(Statements, Statement, file, QStringLiteral("anna"));
    EXPECT_EQ(report.Warnings,
              (QStringList{QStringLiteral("Plik ma strukturę „Jednostka mała (załącznik nr 5)”, sprawozdanie - „Jednostka inna "
                                          "(załącznik nr 1)”: przeniesiono tylko pozycje o tych samych elementach."),
                           QStringLiteral("Plik w tysiącach złotych - kwoty przeliczone na złote (× 1000)."),
                           QStringLiteral("Kwoty nieczytelne w pliku (przyjęto 0): 2."),
                           QStringLiteral("Plik zawiera część „%1”, której sprawozdanie nie sporządza (ustawienia części "
                                          "dodatkowych) - kwot nie przeniesiono.").arg(KrStatementPartCaption(kspIncomeTax))}));
    // Of the five items Aktywa_A and the income position A are taken, Aktywa_X has no counterpart,
    // and the two tax lines belong to the part that is turned off.
    EXPECT_EQ(report.Imported, 2);
    EXPECT_EQ(report.Unmatched, QStringList{QStringLiteral("Aktywa_X")});
    const TKrStatementAmounts stored = Previous();
    ASSERT_EQ(stored.size(), 2);
    const int a = TKrStatementAmountArrayHelper::IndexOf(stored, kspBalance, QStringLiteral("Aktywa_A"));
    ASSERT_GE(a, 0);
    // The file's current year is this statement's previous year; the file's own comparatives are not used.
    EXPECT_EQ(stored[a].Previous, StXAmount("100"));
    EXPECT_GE(TKrStatementAmountArrayHelper::IndexOf(stored, kspIncomeComparative, QStringLiteral("A")), 0);
}

TEST_F(KrStatementXmlStoreTest, AnotherIncomeVariantAndNothingMatching)
{
    TKrStatementImport file = Import(kssOther, {{kspBalance, QStringLiteral("Aktywa_A"), StXAmount("100"), {}},
                                                {kspIncomeCalculation, QStringLiteral("A"), StXAmount("3"), {}}});
    // The calculation variant does not match the comparative one of the statement. Position A
    // exists in both but means something else, so the whole part is skipped with a warning instead
    // of being matched by name.
    file.IncomePart = kspIncomeCalculation;
    const TKrStatementComparativeReport report = TKrStatementXml::ApplyComparative(Statements, Statement, file, QStringLiteral("anna"));
    EXPECT_EQ(report.Warnings,
              QStringList{QStringLiteral("Plik ma „%1”, sprawozdanie - „%2”: kwot rachunku zysków i strat nie przeniesiono.")
                              .arg(KrStatementPartCaption(kspIncomeCalculation), KrStatementPartCaption(kspIncomeComparative))});
    EXPECT_EQ(report.Imported, 1);
    EXPECT_TRUE(report.Unmatched.isEmpty());

    const TKrStatementImport nothing = Import(kssOther, {{kspBalance, QStringLiteral("Nieznana"), StXAmount("1"), {}}});
    EXPECT_EQ(MessageOf<EKrStatementError>([&] { TKrStatementXml::ApplyComparative(Statements, Statement, nothing, QStringLiteral("anna")); }),
              QStringLiteral("W pliku nie ma pozycji odpowiadających pozycjom sprawozdania."));
    // The refused import must not touch what is stored: the 100 from the first file is still the
    // only comparative.
    ASSERT_EQ(Previous().size(), 1);
    EXPECT_EQ(Previous()[0].Previous, StXAmount("100"));
}

TEST_F(KrStatementXmlStoreTest, LoadInputBuildValidateAndPrint)
{
    // No street, house number, town or postcode is saved as a text, yet nothing is reported
    // missing below. SetUp gives the company these in its address lines.
    TKrStatementTexts texts;
    const std::pair<const char*, const char*> values[] = {
        {"WOJEWODZTWO", "mazowieckie"}, {"POWIAT", "Warszawa"}, {"GMINA", "Warszawa"}, {"PKD", "6210A"},
        {"ZASADY_WYCENY", "Ceny nabycia."}, {"ZASADY_WYNIKU", "Porównawczy."}, {"ZASADY_SPORZADZENIA", "Z ksiąg."},
        {"ZATRUDNIENIE", "2"}};
    for (const auto& [key, text] : values)
        TKrStatementTextArrayHelper::SetText(texts, QString::fromLatin1(key), QString::fromUtf8(text));
    Statements.SaveTexts(Statement.Id, texts, QStringLiteral("anna"));
    TKrStatementNote note;
    note.StatementId = Statement.Id;
    note.Description = QStringLiteral("Brak zdarzeń.");
    Statements.SaveNote(note, QStringLiteral("anna"));

    const TKrStatementXmlInput in = TKrStatementXml::LoadInput(Statements, Statement, EncodeDate(2026, 3, 20));
    EXPECT_EQ(in.Company.Name, QStringLiteral("Alfa sp. z o.o."));
    EXPECT_EQ(in.CompanyData.LegalForm, klfLimitedLiability);
    EXPECT_EQ(in.Year.Id, Year.Id);
    EXPECT_EQ(in.Notes.size(), 1);
    EXPECT_FALSE(in.Balance.isEmpty());
    EXPECT_EQ(TKrStatementXml::MissingData(in), QStringList());
    const QString xml = TKrStatementXml::Build(in);
    EXPECT_EQ(TKrStatementValidator().Validate(xml, Statement.Schema()), QString());
    // The same text against another structure's schema is refused with one message.
    const QString wrong = TKrStatementValidator().Validate(xml, KrStatementSchemaFor(kssSmall, false));
    // The message is shown as one line, so a schema error must not bring line breaks from the
    // parser.
    EXPECT_FALSE(wrong.isEmpty());
    EXPECT_FALSE(wrong.contains(QLatin1Char('\n')));

    const TPrintDocument doc = TKrStatementPrint::Document(in);
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa sp. z o.o. - rok obrotowy %1 - SFJINZ (2), w złotych").arg(Year.DisplayName()));
    EXPECT_EQ(doc.Validate(), QString());
}

TEST_F(KrStatementXmlStoreTest, ValidatorUsesTheSchemaStoreItIsGiven)
{
    ASSERT_TRUE(RegisterXmlSchemaMigrations());
    TXmlSchemaRepository schemas(&Db.Connection());
    schemas.CreateSchema();
    schemas.AddMissing(BuiltInSchemaFiles());
    const TXmlSchemaFiles builtIn = BuiltInSchemaFiles();
    const int at = IndexOfSchemaFile(builtIn, QStringLiteral("JPK_V7M_3.xsd"));
    ASSERT_GE(at, 0);
    // The built-in schema is copied under another file name. Its Id and hash are cleared so that
    // the copy goes in as a new entry, and finding it by that name proves that the given store is
    // consulted.
    TXmlSchemaFile jpk = builtIn[at];
    ASSERT_FALSE(jpk.Content.isEmpty());
    jpk.Id = 0;
    jpk.Sha256.clear();
    jpk.FileName = QStringLiteral("Schemat_JPK_V7M(3)_v1-0E.xsd");
    schemas.Add(jpk);
    // The validator keeps using this repository through a plain pointer. It points to a local
    // variable, so it must be set back to nullptr before the test ends, or later validations would
    // use a destroyed object.
    SetKrStatementSchemaRepository(&schemas);

    QFile f(QStringLiteral(":/testdata/JPK_V7M_2026-03.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString plain = KrStatementXmlWithoutDeclaration(QString::fromUtf8(f.readAll()));
    TKrStatementSchema named;
    named.SchemaFile = QStringLiteral("Schemat_JPK_V7M(3)_v1-0E.xsd");
    const TKrStatementValidator validator;
    EXPECT_EQ(validator.Validate(plain, named), QString());
    // A byte order mark and a declaration in front, even one written as "<?XML", are removed
    // before validation; left in place, an upper-case declaration is not valid XML.
    EXPECT_EQ(validator.Validate(QChar(0xFEFF) + QStringLiteral("<?XML version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + plain, named),
              QString());
    // A broken text gives one message.
    const QString broken = validator.Validate(QString(plain).replace(QLatin1String("<tns:WariantFormularza>3<"), QLatin1String("<tns:WariantFormularza>X<")), named);
    EXPECT_FALSE(broken.isEmpty());
    // A structure whose schema the store lacks gets the store's own message.
    EXPECT_EQ(validator.Validate(plain, KrStatementSchemaFor(kssNonProfit, true)),
              QStringLiteral("Brak schematu XSD schemat_13820.xsd w bazie schematów programu."));
    // A micro unit in thousands is checked against its own schema.
    const TKrStatementSchema micro = KrStatementSchemaFor(kssMicro, true);
    EXPECT_EQ(micro.SchemaFile, QStringLiteral("schemat_13819.xsd"));
    EXPECT_EQ(validator.Validate(TKrStatementXml::Build(StXGoldenInput(kssMicro, true)), micro), QString());
    SetKrStatementSchemaRepository(nullptr);
}

// ---- Printout ----

TEST(KrStatementPrintTest, DocumentOfAStatement)
{
    TKrStatementXmlInput in = StXInput(kssSmall, false);
    in.Balance = StXLines(kssSmall, kspBalance, {{QStringLiteral("Aktywa_A_I"), StXAmount("1234.5")}});
    // An unanswered audit question is printed as "podlega", just as the file falls back to a
    // default value for it.
    StXSetText(in, "BADANIE", {});
    const TPrintDocument doc = TKrStatementPrint::Document(in);
    EXPECT_EQ(doc.Title, QStringLiteral("Sprawozdanie finansowe"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa sp. z o.o. - rok obrotowy 2025 - SFJMAZ (2), w złotych"));
    EXPECT_EQ(doc.Footer, QStringLiteral("Sprawozdanie finansowe - stan: Robocze"));
    EXPECT_FALSE(doc.Landscape);
    ASSERT_GE(doc.Sections.size(), 4);
    const TPrintSection& intro = doc.Sections[0];
    QMap<QString, QString> pairs;
    // Captions become keys so that the checks do not depend on the order of the pairs.
    for (const TPrintPair& p : intro.Pairs)
        pairs[p.Caption] = p.Value;
    EXPECT_EQ(pairs.value(QStringLiteral("Badanie przez biegłego rewidenta")), QStringLiteral("podlega"));
    EXPECT_EQ(pairs.value(QStringLiteral("Siedziba")), QStringLiteral("Polna 7, 00-950 Warszawa (gmina Warszawa, powiat Warszawa, woj. mazowieckie)"));
    EXPECT_EQ(pairs.value(QStringLiteral("Forma prawna")), KrLegalFormCaption(klfLimitedLiability));
    // The PKD text is set in the input, but a small unit's introduction has no such field, so it
    // is not printed. The other rules are missing for another reason: their text was never given.
    EXPECT_FALSE(pairs.contains(QStringLiteral("Podstawowa działalność (PKD)")));
    EXPECT_FALSE(pairs.contains(QStringLiteral("Pozostałe zasady")));
    const TPrintSection& balance = doc.Sections[1];
    EXPECT_EQ(balance.Title, QStringLiteral("Bilans"));
    EXPECT_EQ(balance.Notes, QStringLiteral("Kwoty w złotych."));
    bool found = false;
    // Cell 0 of a row holds the position's symbol, cell 1 its name indented by depth and cell 2
    // the current year. The name is trimmed before the comparison, and the indent is checked
    // separately.
    for (const TPrintRow& row : balance.Rows)
        if (row.Cells.value(1).trimmed() == StatementPositions(kssSmall, kspBalance)[TKrStatementPositionArrayHelper::IndexOf(
                                                StatementPositions(kssSmall, kspBalance), QStringLiteral("Aktywa_A_I"))].Name) {
            found = true;
            EXPECT_EQ(row.Cells.value(2), QStringLiteral("1 234,50"));
            EXPECT_TRUE(row.Cells.value(1).startsWith(QLatin1String("    ")));
            EXPECT_FALSE(row.Bold);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(doc.Sections[2].Title, KrStatementPartCaption(in.Statement.IncomePart()));
    EXPECT_EQ(doc.Sections.last().Title, QStringLiteral("Informacja dodatkowa"));
    EXPECT_EQ(doc.Sections.last().Rows.size(), 1);
    EXPECT_EQ(doc.Validate(), QString());

    // No notes, a flat number, and the direct cash flow.
    in.Notes.clear();
    StXSetText(in, "NR_LOKALU", QStringLiteral("4"));
    StXSetText(in, "ULICA", {});
    in.Options.CashFlow = kcmDirect;
    in.CashFlow = StXLines(kssSmall, kspCashFlowDirect);
    const TPrintDocument other = TKrStatementPrint::Document(in);
    EXPECT_EQ(other.Sections.last().Notes, QStringLiteral("Brak pozycji informacji dodatkowej."));
    EXPECT_TRUE(other.Sections.last().Rows.isEmpty());
    // With no street the address begins with the house and flat numbers. The first 11 characters
    // are exactly "7/4, 00-950".
    EXPECT_EQ(other.Sections[0].Pairs[1].Value.left(11), QStringLiteral("7/4, 00-950"));
    // The cash flow comes after the income statement at index 3, and the notes stay last.
    EXPECT_EQ(other.Sections[3].Title, QStringLiteral("Rachunek przepływów pieniężnych (metoda bezpośrednia)"));
}

TEST(KrStatementPrintTest, AmountsInThousands)
{
    struct TCase {
        const char* Amount;
        // Rounds as the file does, from 1234567890.00 to 1 234 568. The row for 0.40 stays in the
        // printout as "0", while the file leaves out a line that is not required and rounds to
        // zero.
        const char* Printed;
    } cases[] = {{"1499.99", "1"}, {"1500.00", "2"}, {"0.40", "0"}, {"1234567890.00", "1 234 568"}};
    for (const TCase& c : cases) {
        TKrStatementXmlInput in = StXInput(kssSmall, true);
        in.Balance = StXLines(kssSmall, kspBalance, {{QStringLiteral("Aktywa_A_I"), StXAmount(c.Amount)}});
        const TPrintSection balance = TKrStatementPrint::Document(in).Sections[1];
        SCOPED_TRACE(c.Amount);
        EXPECT_EQ(balance.Notes, QStringLiteral("Kwoty w tysiącach złotych."));
        QString printed;
        for (const TPrintRow& row : balance.Rows)
            if (row.Cells.value(0) == u"A.I")
                printed = row.Cells.value(2);
        EXPECT_EQ(printed, QString::fromUtf8(c.Printed));
    }
    // A container has no amounts and is bold.
    TKrStatementXmlInput in = StXInput(kssSmall, true);
    in.Options.CashFlow = kcmIndirect;
    in.CashFlow = StXLines(kssSmall, kspCashFlowIndirect, {{QStringLiteral("A_I"), StXAmount("3000")}});
    const TPrintDocument doc = TKrStatementPrint::Document(in);
    const TPrintSection& cash = doc.Sections[3];
    ASSERT_FALSE(cash.Rows.isEmpty());
    // The first row of the cash flow is the container A. Its amount cell is empty and not "0",
    // though a position below it has 3000.
    EXPECT_EQ(cash.Rows[0].Cells.value(2), QString());
    EXPECT_TRUE(cash.Rows[0].Bold);
}

// In thousands the file and the printout carry the same figures, each total the sum of its parts.
TEST(KrStatementPrintTest, ThousandsAddUpAlikeInTheFileAndThePrintout)
{
    TKrStatementXmlInput in = StXInput(kssSmall, true);
    // The exact amounts add up, but rounded one by one they would not: 700450 and 720150 give 700
    // and 720, while their total 1420600 gives 1421. The missing thousand goes to the larger part,
    // so Aktywa_B becomes 721, and then to Aktywa_B_I, which becomes 361 beside 360.
    const std::pair<const char*, const char*> exact[] = {
        {"Aktywa", "1420600"},   {"Aktywa_A", "700450"},   {"Aktywa_A_I", "700450"},   {"Aktywa_B", "720150"},
        {"Aktywa_B_I", "360400"}, {"Aktywa_B_III", "359750"}, {"Pasywa", "1420600"},   {"Pasywa_A", "351300"},
        {"Pasywa_A_I", "351300"}, {"Pasywa_B", "1069300"},  {"Pasywa_B_III", "1069300"}};
    QMap<QString, Currency> amounts;
    for (const auto& [element, amount] : exact)
        amounts.insert(QLatin1String(element), StXAmount(amount));
    in.Balance = StXLines(kssSmall, kspBalance, amounts);

    const TKrStatementImport read = TKrStatementXml::Read(TKrStatementXml::Build(in));
    QStringList written, printed;
    for (const TKrStatementImportItem& item : read.Items)
        if (item.Part == kspBalance)
            written << item.Element + u'=' + QString::number(item.Current.Raw() / 10'000'000);
    EXPECT_EQ(written, (QStringList{"Aktywa=1421", "Aktywa_A=700", "Aktywa_A_I=700", "Aktywa_B=721", "Aktywa_B_I=361",
                                    "Aktywa_B_III=360", "Pasywa=1421", "Pasywa_A=351", "Pasywa_A_I=351",
                                    "Pasywa_B=1070", "Pasywa_B_III=1070"}));
    const TPrintDocument doc = TKrStatementPrint::Document(in);
    for (const TPrintRow& row : doc.Sections[1].Rows)
        printed << row.Cells.value(2);
    // The printout drops the zero positions as the file does, so the two lists match row by row
    // and differ only in the grouping of digits.
    EXPECT_EQ(printed, (QStringList{"1 421", "700", "700", "721", "361", "360", "1 421", "351", "351", "1 070", "1 070"}));
}

// Last year's statement is a file from outside: a hundred and more misplaced "]]>" and mutations of a real
// statement are read or refused with the reader's error, never more.
TEST(KrStatementXmlTest, MalformedAndFuzzedStatementsAreReadOrRefused)
{
    const QString valid = TKrStatementXml::Build(StXGoldenInput(kssSmall, false));
    // These cases must all be refused, and for the stated reason; the second check makes sure that
    // another parsing error does not pass for this one.
    for (const QByteArray& file : MisplacedCdataEndCases(valid.toUtf8())) {
        const QString message = MessageOf<EKrStatementError>([&] { TKrStatementXml::Read(QString::fromUtf8(file)); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Plik nie jest poprawnym XML: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Tekst zawiera niedozwolony ciąg ]]>."))) << message.toStdString();
    }
    const TFuzzTally tally = RunFileFuzz("e-sprawozdanie", valid.toUtf8(), 7, 2000, [](const QByteArray& AData) {
        // The bytes are decoded before the reader sees them, so a broken UTF-8 sequence arrives as
        // replacement characters. The refusal of raw broken bytes is covered by the test that
        // reads in pieces.
        const TKrStatementImport read = TKrStatementXml::Read(QString::fromUtf8(AData));
        (void)read;
    });
    // Both counts must be above zero. If every mutation were refused, or every one read, the run
    // would have exercised only one of the two outcomes.
    EXPECT_GT(tally.Refused, 0);
    EXPECT_GT(tally.Read, 0);
}
