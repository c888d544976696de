/*
 * Exercises the statement module's value types and free functions: code conversions, display
 * codes, note attachments, keyed texts and the options built from them, tax figures, schema names
 * and account marker checks. Each test builds its own records, so none depends on the order in
 * which the tests run. Error and validation texts are compared in full, so rewording one in the
 * module breaks its test. One test goes further and compares the schema names with XSD files
 * opened from the Qt resources, which must be linked into the test binary.
 */
#include "db/uCompanySeat.h"
#include "ledger/statements/uKrStatement.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

Currency C(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Sets just the element and the stored code, so a result can depend on nothing else that differs
// between calls. Leaving out ACode gives an empty stored code, the case where the display code has
// to be derived from the element name.
QString Code(const char* AElement, const char* ACode = "")
{
    TKrStatementPosition p;
    p.Element = QString::fromUtf8(AElement);
    p.Code = QString::fromUtf8(ACode);
    return KrStatementDisplayCode(p);
}

} // namespace

TEST(KrStatementTest, StoredCodesRoundTripAndUnknownCodesRaise)
{
    // The codes run without gaps from 1, to 4 for structures and to 8 for parts. A new enumerator
    // has to move the loop limit and the first refused code below (5 or 9) together.
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(KrStatementStructureCode(KrStatementStructureFromCode(c)), c);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(KrStatementPartCode(KrStatementPartFromCode(c)), c);
    // A round trip alone would still pass if two structures were swapped in both directions, so
    // one code is tied to its enumerator.
    EXPECT_EQ(KrStatementStructureFromCode(4), kssNonProfit);
    EXPECT_EQ(MessageOf<EKrStatementError>([] { KrStatementStructureFromCode(5); }),
              QString::fromUtf8("Nieznany kod struktury sprawozdania: 5."));
    EXPECT_EQ(MessageOf<EKrStatementError>([] { KrStatementStructureFromCode(0); }),
              QString::fromUtf8("Nieznany kod struktury sprawozdania: 0."));
    EXPECT_EQ(MessageOf<EKrStatementError>([] { KrStatementPartFromCode(9); }),
              QString::fromUtf8("Nieznany kod części sprawozdania: 9."));
    EXPECT_EQ(MessageOf<EKrStatementError>([] { KrStatementStateFromCode(5); }),
              QString::fromUtf8("Nieznany kod stanu sprawozdania: 5."));
    // Side codes are letters and a lower-case one is refused. The exception expected here is
    // EKrError, not the EKrStatementError of the numeric lookups above.
    EXPECT_EQ(MessageOf<EKrError>([] { KrStatementSideFromCode(QStringLiteral("a")); }),
              QString::fromUtf8("Nieznana strona pozycji sprawozdania: a."));
    EXPECT_EQ(KrStatementSideFromCode(QStringLiteral("E")), kssComputed);
    EXPECT_EQ(KrStatementSideFromCode(QStringLiteral("P")), kssLiabilities);
    EXPECT_EQ(KrStatementStateCaption(kstFiled), QString::fromUtf8("Złożone"));

    // Starts from a value that neither call should leave behind. The successful call ignores the
    // spaces around 2, and the failed one resets the output to kcmNone instead of keeping
    // kcmDirect, so a caller that ignores the result does not go on with an old method.
    TKrCashFlowMethod m = kcmIndirect;
    EXPECT_TRUE(KrCashFlowMethodFromCode(QStringLiteral(" 2 "), m));
    EXPECT_EQ(m, kcmDirect);
    EXPECT_FALSE(KrCashFlowMethodFromCode(QStringLiteral("4"), m));
    EXPECT_EQ(m, kcmNone);
    for (TKrUnitType u : {kutMicro, kutSmall, kutOther, kutNonProfit})
        EXPECT_EQ(KrUnitTypeOfStructure(KrStatementStructureOfUnit(u)), u);
}

TEST(KrStatementTest, IncomePartFollowsStructureAndVariant)
{
    // The first two structures are expected to give the plain income part whichever variant they
    // are passed here, while for the other two the variant selects the comparative or the
    // calculation part.
    EXPECT_EQ(KrStatementIncomePart(kssMicro, kivCalculation), kspIncome);
    EXPECT_EQ(KrStatementIncomePart(kssNonProfit, kivComparative), kspIncome);
    EXPECT_EQ(KrStatementIncomePart(kssOther, kivComparative), kspIncomeComparative);
    EXPECT_EQ(KrStatementIncomePart(kssSmall, kivCalculation), kspIncomeCalculation);
    EXPECT_TRUE(KrStatementPartIsExtra(kspEquity));
    EXPECT_FALSE(KrStatementPartIsExtra(kspIncome));
    EXPECT_TRUE(KrStatementPartIsIncome(kspIncome));

    TKrYear y;
    y.Id = 7;
    y.CompanyId = 3;
    y.UnitType = kutOther;
    y.IncomeVariant = kivCalculation;
    y.InThousands = true;
    const TKrStatement s = NewKrStatement(y);
    EXPECT_EQ(s.CompanyId, 3);
    EXPECT_EQ(s.YearId, 7);
    EXPECT_EQ(s.Structure, kssOther);
    EXPECT_TRUE(s.IsDraft());
    EXPECT_EQ(s.IncomePart(), kspIncomeCalculation);
    // The root element with the WTys ending is the one for amounts in thousands, which shows that
    // InThousands was carried over from the year as well.
    EXPECT_EQ(s.Schema().RootElement, QStringLiteral("JednostkaInnaWTys"));
}

TEST(KrStatementTest, DisplayCodesOfElements)
{
    // Each row gives the element, the stored code and the expected text. A stored code wins, and
    // "-" suppresses the code altogether. With an empty one the Aktywa_ or Pasywa_ prefix is
    // dropped, underscores become dots and a letter after a number turns lower case, so
    // Aktywa_A_IV_3_A_1 gives A.IV.3.a.1. In A_B the second letter follows a letter and stays
    // upper case. A bare Aktywa gives nothing, and neither does A_J, so not every pair of letters
    // is accepted.
    const struct {
        const char* Element;
        const char* Code;
        const char* Shown;
    } cases[] = {
        {"X", "I.a", "I.a"},           {"Aktywa_A", "-", ""},         {"Pasywa_A_II", "", "A.II"},
        {"Aktywa_B_III_1_A", "", "B.III.1.a"}, {"Aktywa_A_IV_3_A_1", "", "A.IV.3.a.1"},
        {"Aktywa_A_II_1_A", "", "A.II.1.a"},   {"Pasywa_B_I", "", "B.I"}, {"A_IV", "", "A.IV"},
        {"Aktywa", "", ""},            {"A_J", "", ""},               {"A_B", "", "A.B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code(c.Element, c.Code), QString::fromUtf8(c.Shown)) << c.Element;

    TKrStatementLine line;
    // With no stored code the derived "A" goes before the name. Once the code is "-", the name
    // must stand alone without a leading space.
    line.Position.Element = QStringLiteral("Aktywa_A");
    line.Position.Name = QStringLiteral("Aktywa trwałe");
    EXPECT_EQ(line.DisplayName(), QString::fromUtf8("A Aktywa trwałe"));
    line.Position.Code = QStringLiteral("-");
    EXPECT_EQ(line.DisplayName(), QString::fromUtf8("Aktywa trwałe"));
    // The value of a line is the computed amount plus the adjustment, 10.00 + 2.50 = 12.50.
    // Elements are matched case-sensitively, and one that is not found reads as a zero amount, not
    // as an error.
    line.Computed = C("10.00");
    line.Adjustment = C("2.50");
    TKrStatementLines lines{line};
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(lines, QStringLiteral("Aktywa_A")), C("12.50"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(lines, QStringLiteral("aktywa_a")), Currency());
}

TEST(KrStatementTest, NoteFileNamesAndValidation)
{
    // Both Windows and Unix paths are cut down to the file name, spaces become underscores and
    // Polish letters are replaced by their Latin base letters.
    EXPECT_EQ(KrStatementNoteFileName(QString::fromUtf8("C:\\dane\\Bilans łódź.pdf")), QStringLiteral("Bilans_lodz.pdf"));
    EXPECT_EQ(KrStatementNoteFileName(QStringLiteral("/home/anna/raport roczny.pdf")), QStringLiteral("raport_roczny.pdf"));
    // Three characters are below the minimum of five, so two underscores are put in front, which
    // leaves the extension intact.
    EXPECT_EQ(KrStatementNoteFileName(QStringLiteral("a.b")), QStringLiteral("__a.b"));
    // 56 letters and ".pdf" make 60 characters. The last 55 are kept, that is 51 letters and the
    // extension, because cutting from the end would lose the file type.
    const QString long60 = QString(56, QLatin1Char('x')) + QStringLiteral(".pdf");
    EXPECT_EQ(KrStatementNoteFileName(long60), long60.right(55));

    // An empty result from Validate means the note is valid. The description is tested on both
    // sides of its limit: 3500 characters pass and one more fails.
    TKrStatementNote n;
    EXPECT_EQ(n.Validate(), QString::fromUtf8("Podaj opis pozycji informacji dodatkowej."));
    n.Description = QString(3500, QLatin1Char('d'));
    EXPECT_EQ(n.Validate(), QString());
    n.Description += QLatin1Char('d');
    EXPECT_EQ(n.Validate(), QString::fromUtf8("Opis pozycji informacji dodatkowej może mieć najwyżej 3500 znaków."));
    // A valid description is restored first, so that the message that follows can come only from
    // the file name.
    n.Description = QStringLiteral("Opis");
    n.FileName = QString::fromUtf8("łódź.pdf");
    EXPECT_EQ(n.Validate(),
              QString::fromUtf8("Nazwa pliku może zawierać tylko litery łacińskie, cyfry i znaki „_ . -” (5-55 znaków)."));
    n.FileName = QStringLiteral("lodz.pdf");
    EXPECT_EQ(n.Validate(), QString());
    // A file name alone does not count as an attachment; HasFile turns true once there is content.
    EXPECT_FALSE(n.HasFile());
    n.Content = QStringLiteral("JVBERi0=");
    EXPECT_TRUE(n.HasFile());
}

TEST(KrStatementTest, TextsOptionsAndTaxData)
{
    TKrStatementTexts t;
    // Keys are stored in upper case and found whatever the case of the key asked for.
    TKrStatementTextArrayHelper::SetText(t, QStringLiteral("kod_pocztowy"), QStringLiteral("00-950"));
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t.first().Key, QStringLiteral("KOD_POCZTOWY"));
    EXPECT_EQ(TKrStatementTextArrayHelper::TextOf(t, QStringLiteral("Kod_Pocztowy")), QStringLiteral("00-950"));

    TKrStatementTexts o;
    // The "2" under RPP is the same code that KrCashFlowMethodFromCode turns into kcmDirect.
    // ExtraParts therefore lists the direct cash flow and Includes refuses the indirect one. The
    // balance is not among the extra parts, yet Includes accepts it.
    TKrStatementTextArrayHelper::SetText(o, QStringLiteral("BADANIE"), QStringLiteral("1"));
    TKrStatementTextArrayHelper::SetText(o, QStringLiteral("RPP"), QStringLiteral("2"));
    TKrStatementTextArrayHelper::SetText(o, QStringLiteral("ZZWK"), QStringLiteral("x"));
    const TKrStatementOptions opts = TKrStatementOptions::FromTexts(o, kssOther, klfLimitedLiability);
    EXPECT_EQ(opts.CashFlow, kcmDirect);
    EXPECT_TRUE(opts.EquityChanges);
    EXPECT_EQ(opts.ExtraParts(), (QList<TKrStatementPart>{kspEquity, kspCashFlowDirect, kspIncomeTax}));
    EXPECT_FALSE(opts.Includes(kspCashFlowIndirect));
    EXPECT_TRUE(opts.Includes(kspBalance));
    // The options are compared through ExtraParts, so this round trip proves that the same parts
    // are chosen, not that the texts are identical.
    const TKrStatementTexts back = opts.ToTexts();
    EXPECT_EQ(TKrStatementOptions::FromTexts(back, kssOther, klfLimitedLiability).ExtraParts(), opts.ExtraParts());

    // A new statement is not audited: no cash flow and no equity statement.
    const TKrStatementTexts d = KrStatementDefaultTexts(TCompanySeat(), kssOther, klfSoleTrader);
    const TKrStatementOptions fresh = TKrStatementOptions::FromTexts(d, kssOther, klfSoleTrader);
    EXPECT_TRUE(fresh.ExtraParts().isEmpty());
    // The last argument does not decide the tax reconciliation in these cases: the foundation has
    // it with false, the civil partnership lacks it with true. Nor does true give the small
    // structure a cash flow.
    EXPECT_TRUE(TKrStatementOptions::Defaults(kssOther, klfFoundation, false).TaxReconciliation);
    EXPECT_FALSE(TKrStatementOptions::Defaults(kssSmall, klfCivilPartnership, true).TaxReconciliation);
    EXPECT_EQ(TKrStatementOptions::Defaults(kssSmall, klfNone, true).CashFlow, kcmNone);

    TKrStatementTaxData tax;
    // Keys are trimmed and matched without regard to case, so " a " is read back as "a". The base
    // is 100.00 - 30.00 = 70.00, and the 999.00 under J takes no part in it. K was never set, and
    // the value given for Z is not kept, so both read as zero.
    tax.SetValue(QStringLiteral(" a "), C("100.00"));
    tax.SetValue(QStringLiteral("B"), C("30.00"));
    tax.SetValue(QStringLiteral("J"), C("999.00"));
    tax.SetValue(QStringLiteral("Z"), C("5.00"));
    EXPECT_EQ(tax.ComputedBase(), C("70.00"));
    EXPECT_EQ(tax.ValueOf(QStringLiteral("k")), Currency());
    EXPECT_EQ(tax.ValueOf(QStringLiteral("Z")), Currency());
    EXPECT_EQ(tax.ValueOf(QStringLiteral("a")), C("100.00"));
}

TEST(KrStatementTest, DefaultTextsSplitTheAddress)
{
    using H = TKrStatementTextArrayHelper;
    // The street loses its "ul." prefix, "5/12" is split into house and flat number, and the
    // padded second line into postal code and town.
    const TKrStatementTexts t =
        KrStatementDefaultTexts(SplitCompanyAddress(QString::fromUtf8("ul. Długa 5/12"), QStringLiteral(" 00-950 Warszawa ")), kssMicro,
                                klfLimitedLiability);
    EXPECT_EQ(H::TextOf(t, QStringLiteral("ULICA")), QString::fromUtf8("Długa"));
    EXPECT_EQ(H::TextOf(t, QStringLiteral("NR_DOMU")), QStringLiteral("5"));
    EXPECT_EQ(H::TextOf(t, QStringLiteral("NR_LOKALU")), QStringLiteral("12"));
    EXPECT_EQ(H::TextOf(t, QStringLiteral("KOD_POCZTOWY")), QStringLiteral("00-950"));
    EXPECT_EQ(H::TextOf(t, QStringLiteral("MIEJSCOWOSC")), QStringLiteral("Warszawa"));
    EXPECT_EQ(H::TextOf(t, QStringLiteral("FORMA_PRAWNA")), QStringLiteral("17"));
    EXPECT_TRUE(H::TextOf(t, QStringLiteral("UPROSZCZENIA")).contains(QStringLiteral("nr 4")));

    // An address without numbers or a postal code keeps its whole text as street and town, and the
    // parts that were not found stay empty. klfOther gives no legal form code either, whereas
    // ZATRUDNIENIE starts at "0" and not empty.
    const TKrStatementTexts r = KrStatementDefaultTexts(SplitCompanyAddress(QStringLiteral("Rynek"), QStringLiteral("Warszawa")), kssOther,
                                                        klfOther);
    EXPECT_EQ(H::TextOf(r, QStringLiteral("ULICA")), QStringLiteral("Rynek"));
    EXPECT_EQ(H::TextOf(r, QStringLiteral("MIEJSCOWOSC")), QStringLiteral("Warszawa"));
    for (const char* k : {"NR_DOMU", "NR_LOKALU", "KOD_POCZTOWY", "UPROSZCZENIA", "FORMA_PRAWNA"})
        EXPECT_TRUE(H::TextOf(r, QLatin1String(k)).isEmpty()) << k;
    EXPECT_EQ(H::TextOf(r, QStringLiteral("ZATRUDNIENIE")), QStringLiteral("0"));
}

TEST(KrStatementTest, SchemaNamesOfTheForms)
{
    // The thousands flag picks a different form with its own root element and code, not just
    // another caption. FormSymbol is the form code without the number in brackets.
    const TKrStatementSchema s = KrStatementSchemaFor(kssOther, true);
    EXPECT_EQ(s.RootElement, QStringLiteral("JednostkaInnaWTys"));
    EXPECT_EQ(s.FormCode, QStringLiteral("SFJINT (2)"));
    EXPECT_EQ(s.Caption(), QString::fromUtf8("SFJINT (2), w tysiącach złotych"));
    EXPECT_EQ(s.FormSymbol(), QStringLiteral("SFJINT"));
    EXPECT_EQ(KrStatementSchemaFor(kssMicro, false).Caption(), QString::fromUtf8("SFJMIZ (2), w złotych"));
    EXPECT_EQ(KrStatementSchemaFor(kssNonProfit, false).CashFlowElement, QStringLiteral("RachPrzeplywow"));
    // The small structure is expected to use an equity element whose name ends in JednostkaInna,
    // so the ending does not tell which structure a schema belongs to.
    EXPECT_EQ(KrStatementSchemaFor(kssSmall, false).EquityElement, QStringLiteral("ZestZmianWKapitaleJednostkaInna"));
}

// The official form schemas read as data: their namespaces and the element names of the record. The
// non-profit forms (SFJOPZ (2), SFJOPT (2)) are not at hand and are not checked here.
TEST(KrStatementTest, SchemaNamesAgreeWithTheOfficialForms)
{
    const struct {
        TKrStatementStructure Structure;
        bool InThousands;
    } forms[] = {{kssMicro, false}, {kssMicro, true}, {kssSmall, false}, {kssSmall, true}, {kssOther, false},
                 {kssOther, true}};
    for (const auto& f : forms) {
        const TKrStatementSchema s = KrStatementSchemaFor(f.Structure, f.InThousands);
        // Takes the five characters after the first eight of the schema file name as the form
        // number, which also names the resource folder. A change to the layout of SchemaFile would
        // make the open below fail.
        const QString number = s.SchemaFile.mid(8, 5);
        QFile file(QStringLiteral(":/testdata/wzor-%1/schemat.xsd").arg(number));
        // A file that cannot be opened ends the whole test, so the forms after it in the table are
        // not checked in that run.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << number.toStdString();
        const QString xsd = QString::fromUtf8(file.readAll());
        // All forms share the checks below, so the trace adds the form code to a failure message.
        SCOPED_TRACE(s.FormCode.toStdString());
        EXPECT_TRUE(s.Namespace.startsWith(QStringLiteral("http://crd.gov.pl/wzor/")));
        // These are plain text searches, not XML parsing: quotes and spacing must match the file
        // exactly, and a name is only shown to occur somewhere, not in the right place.
        EXPECT_TRUE(xsd.contains(QStringLiteral("targetNamespace=\"%1\"").arg(s.Namespace)));
        EXPECT_TRUE(xsd.contains(QStringLiteral("xmlns:%1=\"%2\"").arg(s.StructPrefix, s.StructNamespace)));
        for (const QString& e : {s.RootElement, s.IntroElement, s.BalanceElement, s.IncomeElement, s.NotesElement,
                                 s.NoteItemElement, s.EquityElement, s.CashFlowElement, s.TaxNoteElement})
            EXPECT_TRUE(xsd.contains(QStringLiteral("name=\"%1\"").arg(e))) << e.toStdString();
    }
}

TEST(KrStatementTest, ArrayHelpers)
{
    TKrStatementAmounts a;
    // Part and element only identify an amount, so setting them leaves it empty, and so does a
    // note made of spaces. HasPrevious alone makes it count as filled, even though no figure was
    // entered.
    TKrStatementAmount x;
    x.Part = kspIncome;
    x.Element = QStringLiteral("A");
    EXPECT_TRUE(x.IsEmpty());
    x.CorrectionNote = QStringLiteral("  ");
    EXPECT_TRUE(x.IsEmpty());
    x.HasPrevious = true;
    EXPECT_FALSE(x.IsEmpty());
    TKrStatementAmountArrayHelper::Add(a, x);
    // The lookup needs both part and element to match: the same element under another part gives
    // -1.
    EXPECT_EQ(TKrStatementAmountArrayHelper::IndexOf(a, kspIncome, QStringLiteral("A")), 0);
    EXPECT_EQ(TKrStatementAmountArrayHelper::IndexOf(a, kspBalance, QStringLiteral("A")), -1);

    TKrStatementIssues i;
    // The flag marks an error when true and a remark when false. ErrorCount counts just the
    // former, while both text lists keep every issue in the order added.
    TKrStatementIssueArrayHelper::AddIssue(i, true, QStringLiteral("e"), QStringLiteral("100"));
    TKrStatementIssueArrayHelper::AddIssue(i, false, QStringLiteral("w"));
    EXPECT_EQ(TKrStatementIssueArrayHelper::ErrorCount(i), 1);
    EXPECT_EQ(TKrStatementIssueArrayHelper::KindTexts(i), (QStringList{QString::fromUtf8("Błąd"), QStringLiteral("Uwaga")}));
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(i), (QStringList{QStringLiteral("e"), QStringLiteral("w")}));
}

TEST(KrStatementTest, MarkerLookUpsByStructure)
{
    // For the first two marker fields the dictionary follows the structure. The third gives the
    // income tax dictionary even for a non-profit unit.
    EXPECT_EQ(MarkerDictionaryFor(kmfS12_1, kssNonProfit), kmdNonProfit);
    EXPECT_EQ(MarkerDictionaryFor(kmfS12_2, kssOther), kmdOther);
    EXPECT_EQ(MarkerDictionaryFor(kmfS12_3, kssNonProfit), kmdIncomeTax);
    EXPECT_EQ(ValidateMarker(kmfS12_1, kssNonProfit, QStringLiteral("BAAI1_W")),
              QString::fromUtf8("Znacznika S_12_1 „BAAI1_W” nie ma w słowniku „Organizacje pożytku publicznego i "
                                "organizacje pozarządowe” (schemat JPK_KR_PD)."));
    // A cost account carrying a balance sheet marker gives a remark, not an error. Exactly one
    // issue is expected, so the marker must not also be reported as unknown for the small
    // structure.
    TKrAccount a;
    a.Number = QStringLiteral("401");
    a.Kind = kakCost;
    a.MarkerS12_1 = QStringLiteral("BAAI1_W");
    const QList<TKrMarkerIssue> issues = CheckAccountMarkers(QList<TKrAccount>{a}, kssSmall);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].Text, QString::fromUtf8("Konto wynikowe ma znacznik bilansu BAAI1_W."));
    EXPECT_FALSE(issues[0].IsError);
}
