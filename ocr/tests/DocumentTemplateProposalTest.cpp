/*
 * Checks how a supplier template, which remembers where labels and values stood on a page, is
 * applied to the layout text of a new page. The layout fixture turns words at pixel positions into
 * text, LayoutDataFromText parses that text, and the lookups search the parsed data. The tests go
 * from finding a value near its label or its box, through reading typed values from a span of
 * words, to merging the findings with a proposal made without a template.
 */
#include "ocr/tests/DocumentLinesTestSupport.h"
#include "ocr/uDocumentTemplate.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TDateTime Day(int AYear, int AMonth, int ADay)
{
    return DateTimeFromQDate(QDate(AYear, AMonth, ADay));
}

// Boxes hold left, top, right and bottom as fractions of the page. On a 1000 by 1000 fixture the
// label is thus learned at 100 across and 100 down, and the date under it at 100 across and 150
// down.
TDocumentTemplateField DateBelowLabel()
{
    TDocumentTemplateField f;
    f.Field = TDocumentProposalField::dpfDate;
    f.AnchorKind = TDocumentAnchorKind::dakAbove;
    f.Anchor = QStringLiteral("DATA WYSTAWIENIA");
    f.AnchorBox = TDocumentTemplateBox{0.1, 0.1, 0.42, 0.13};
    f.Page = 1;
    f.Box = TDocumentTemplateBox{0.1, 0.15, 0.3, 0.18};
    f.WordCount = 1;
    return f;
}

TDocumentTemplate TemplateWith(const QList<TDocumentTemplateField>& AFields)
{
    TDocumentTemplate t;
    t.Nip = QStringLiteral("1234563218");
    t.Name = QStringLiteral("Hurtownia Papieru Sp. z o.o., ul. Długa 5");
    t.Fields = AFields;
    return t;
}

// No label or box is set, so what counts is the stored value: it is the answer itself for a kind,
// a contractor or a currency, and a pattern to follow for a number.
TDocumentTemplateField ValueField(TDocumentProposalField AKind, const QString& AValue)
{
    TDocumentTemplateField f;
    f.Field = AKind;
    f.Value = AValue;
    return f;
}

} // namespace

TEST(DocumentTemplateProposalTest, ValueBelowItsLabelWithinFifteenHundredths)
{
    // The learned left edge is 0.1. A date at pixel 250 is 0.15 to the right of it and still
    // accepted, one at 260 is 0.16 away and refused.
    for (const auto& [x, found] : {std::pair(250, true), std::pair(260, false)}) {
        TLayoutFixture f(1000, 1000);
        f.Row(100, {{100, "Data wystawienia:"}}).Row(150, {{x, "12.03.2024"}});
        const TLayoutData data = LayoutDataFromText(f.Text());
        TWordSpan span;
        TFieldValue value;
        EXPECT_EQ(FindTemplateFieldValue(data, DateBelowLabel(), span, value), found) << x;
        if (found) {
            EXPECT_EQ(value.Date, Day(2024, 3, 12));
        }
    }
    // Below the label's reach (two row heights and the learned gap) nothing is looked at.
    TLayoutFixture far(1000, 1000);
    // The date stands exactly at the learned left edge, so its distance below the label, 120
    // pixels from row to row, is what rules it out.
    far.Row(100, {{100, "Data wystawienia:"}}).Row(220, {{100, "12.03.2024"}});
    TWordSpan span;
    TFieldValue value;
    // The search around the label is called directly, which keeps the box fallback of
    // FindTemplateFieldValue out of the answer. Taking first() needs a non-empty list, so the
    // printed "Data wystawienia:" must match the upper-case label that has no colon.
    EXPECT_FALSE(FindValueNearAnchor(LayoutDataFromText(far.Text()), DateBelowLabel(), FindAnchorSpans(LayoutDataFromText(far.Text()),
                                                                                                         QStringLiteral("DATA WYSTAWIENIA"))
                                                                                              .first(),
                                     span, value));
}

TEST(DocumentTemplateProposalTest, WithoutALabelTheBoxAloneWithinSixHundredths)
{
    TDocumentTemplateField f = DateBelowLabel();
    f.AnchorKind = TDocumentAnchorKind::dakNone;
    f.Box = TDocumentTemplateBox{0.5, 0.5, 0.7, 0.53};
    // With the learned left edge at 0.5, pixel 560 is 0.06 away and accepted, pixel 570 is 0.07
    // away and refused. The tolerance is tighter than under a label, because nothing but the
    // position vouches for the value.
    for (const auto& [x, found] : {std::pair(560, true), std::pair(570, false)}) {
        TLayoutFixture page(1000, 1000);
        page.Row(500, {{x, "12.03.2024"}});
        TWordSpan span;
        TFieldValue value;
        EXPECT_EQ(FindTemplateFieldValue(LayoutDataFromText(page.Text()), f, span, value), found) << x;
    }
    // A label the document does not print falls back on the box.
    f.AnchorKind = TDocumentAnchorKind::dakLeft;
    f.Anchor = QStringLiteral("DATA");
    TLayoutFixture page(1000, 1000);
    // "Wystawiono" does not match the label "DATA", so the date is found by its box: 0.55 lies
    // within 0.06 of the learned 0.5.
    page.Row(500, {{200, "Wystawiono"}, {550, "12.03.2024"}});
    TWordSpan span;
    TFieldValue value;
    EXPECT_TRUE(FindTemplateFieldValue(LayoutDataFromText(page.Text()), f, span, value));
}

TEST(DocumentTemplateProposalTest, SpansReadWholeAmountsDatesAndNumbers)
{
    TLayoutFixture f;
    // MakeWordSpan takes a row, a first word and a last word, counted from zero with both ends
    // included. Row 0 splits into "Do", "zapłaty:", "1", "234,56" and "zł", so words 2 to 3 are
    // the whole amount and word 3 alone would read as 234,56.
    f.Row(100, {{100, "Do zapłaty: 1 234,56 zł"}}).Row(200, {{100, "Nr: FV 12/2024,"}}).Row(300, {{100, "Data 12.03.2024"}});
    const TLayoutData data = LayoutDataFromText(f.Text());
    Currency amount;
    EXPECT_FALSE(TryReadSpanAmount(data, MakeWordSpan(data, 0, 3, 3), amount)) << "the tail of a split thousands group";
    ASSERT_TRUE(TryReadSpanAmount(data, MakeWordSpan(data, 0, 2, 3), amount));
    EXPECT_EQ(amount, Currency::FromString("1234.56"));
    EXPECT_FALSE(TryReadSpanAmount(data, MakeWordSpan(data, 0, 2, 4), amount)) << "the currency adds nothing to the amount";

    TDocumentTemplateField number = ValueField(TDocumentProposalField::dpfNumber, QStringLiteral("FV 11/2024"));
    number.WordCount = 2;
    TFieldValue value;
    // The comma printed after the number is not part of the value.
    ASSERT_TRUE(TryReadFieldValue(data, number, MakeWordSpan(data, 1, 1, 2), value));
    EXPECT_EQ(value.Text, QStringLiteral("FV 12/2024"));
    // The learned value decides how the words are joined: "FV 11/2024" has a space and keeps it in
    // "FV 12/2024", while "FV/11/2024" has none and gives "FV12/2024".
    number.Value = QStringLiteral("FV/11/2024");
    ASSERT_TRUE(TryReadFieldValue(data, number, MakeWordSpan(data, 1, 1, 2), value));
    EXPECT_EQ(value.Text, QStringLiteral("FV12/2024"));
    EXPECT_FALSE(TryReadFieldValue(data, number, MakeWordSpan(data, 1, 2, 2), value)) << "one word where the template learned two";

    TDateTime date = 0;
    EXPECT_FALSE(TryReadSpanDate(data, MakeWordSpan(data, 2, 0, 1), date)) << "only the shortest run holding the date";
    EXPECT_TRUE(TryReadSpanDate(data, MakeWordSpan(data, 2, 1, 1), date));
    // Label text is compared in upper case, without Polish diacritics and without the closing
    // colon. A number key folds letters the same way and drops spaces, but keeps the slash.
    EXPECT_EQ(SpanLabelText(data, MakeWordSpan(data, 0, 0, 1)), QStringLiteral("DO ZAPLATY"));
    EXPECT_EQ(NumberKey(QStringLiteral("fv 12/ż")), QStringLiteral("FV12/Z"));
}

TEST(DocumentTemplateProposalTest, TemplateFieldsMergedWithTheGenericProposal)
{
    TDocumentTemplateField date = DateBelowLabel();
    date.AnchorKind = TDocumentAnchorKind::dakLeft;
    date.Anchor = QStringLiteral("DATA");
    // On a page of 2480 by 3508 pixels these fractions put the label at 100 to 180 across and the
    // date at 200 to 400, both 100 to 130 down, which agrees with the row printed below.
    date.AnchorBox = TDocumentTemplateBox{0.04032, 0.02851, 0.07258, 0.03706};
    date.Box = TDocumentTemplateBox{0.08065, 0.02851, 0.16129, 0.03706};
    const TDocumentTemplate t = TemplateWith({ValueField(TDocumentProposalField::dpfKind, QStringLiteral("1")),
                                              ValueField(TDocumentProposalField::dpfContractor, QStringLiteral("Hurtownia Papieru Sp. z o.o., ul. Długa 5")),
                                              ValueField(TDocumentProposalField::dpfCurrency, QStringLiteral("eur")), date});
    // The generic proposal knows the kind, amount, currency and number but no date or contractor,
    // so each merge rule has a case: a conflict, a gap to fill and a value the template lacks.
    TDocumentProposal generic;
    generic.Fields = {TDocumentProposalField::dpfKind, TDocumentProposalField::dpfAmount, TDocumentProposalField::dpfCurrency,
                      TDocumentProposalField::dpfNumber};
    generic.Kind = TDocumentKind::dkCorrectionInvoice;
    generic.GrossAmount = Currency::FromInt(100);
    generic.CurrencyCode = QStringLiteral("USD");
    generic.Number = QStringLiteral("K/1");

    TLayoutFixture f;
    f.Row(100, {{100, "Data 12.03.2024"}});
    TDocumentProposal p = ProposeWithTemplate(t, f.Text(), generic);
    using F = TDocumentProposalField;
    EXPECT_EQ(p.Kind, TDocumentKind::dkCorrectionInvoice) << "a correction seen in the text beats the supplier's usual kind";
    EXPECT_TRUE(p.Fields.Contains(F::dpfKind));
    EXPECT_FALSE(p.TemplateFields.Contains(F::dpfKind));
    EXPECT_EQ(p.DocumentDate, Day(2024, 3, 12));
    EXPECT_TRUE(p.TemplateFields.Contains(F::dpfDate));
    EXPECT_EQ(p.Number, QStringLiteral("K/1"));
    EXPECT_FALSE(p.TemplateFields.Contains(F::dpfNumber));
    EXPECT_EQ(p.GrossAmount, Currency::FromInt(100));
    EXPECT_EQ(p.CurrencyCode, QStringLiteral("USD")) << "an amount and its currency come from one source";
    EXPECT_FALSE(p.TemplateFields.Contains(F::dpfCurrency));
    // The stored contractor value also holds an address; the name ends before the comma that
    // starts it.
    EXPECT_EQ(p.ContractorName, QStringLiteral("Hurtownia Papieru Sp. z o.o."));
    EXPECT_EQ(p.TemplateNip, QStringLiteral("1234563218"));
    // The template's field list has no tax id entry: this one comes from the template's own Nip
    // and still counts as a template field.
    EXPECT_TRUE(p.TemplateFields.Contains(F::dpfNip));

    // A date in a row citing an act is the statute's, not the issue date; an empty layout keeps the values.
    TLayoutFixture legal;
    legal.Row(100, {{100, "Data 12.03.2024 Dz.U. poz. 361"}});
    EXPECT_FALSE(ProposeFromTemplate(t, legal.Text()).Fields.Contains(F::dpfDate));
    // Without any text there is no place to read the date from, so it is missing, while the stored
    // values still apply. With no generic amount to conflict with, the currency "eur" is now taken
    // and written in upper case.
    p = ProposeFromTemplate(t, QString());
    EXPECT_EQ(p.TemplateFields, (TDocumentProposalFields{F::dpfKind, F::dpfNip, F::dpfContractor, F::dpfCurrency}));
    EXPECT_EQ(p.Kind, TDocumentKind::dkPurchaseInvoice);
    EXPECT_EQ(p.CurrencyCode, QStringLiteral("EUR"));
    // A stored kind that is outside the accepted numbers or is not a number leaves the field out
    // of the proposal instead of raising an error.
    for (const char* code : {"0", "7", "x"})
        EXPECT_FALSE(ProposeFromTemplate(TemplateWith({ValueField(F::dpfKind, QLatin1String(code))}), QString()).Fields.Contains(F::dpfKind))
            << code;
}
