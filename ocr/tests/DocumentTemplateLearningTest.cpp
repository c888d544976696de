/*
 * Covers how a supplier's template is learned from a saved document and the layout of its
 * recognition. The helpers make matching pairs of the two, and the tests pass them to
 * LearnSupplierTemplate, feeding the learned template back in to see what a second round changes.
 * Along the way they check the hit counts, the messages shown to the user and the cases that teach
 * nothing. The last test takes the searches for names and currencies on the page by themselves.
 */
#include "ocr/tests/DocumentLinesTestSupport.h"
#include "ocr/uDocumentTemplate.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// One invoice of the supplier as the layout of its recognition.
QString SupplierInvoiceLayout(const QString& ANumber, const QString& ADate, const QString& AAmount)
{
    // The issue date and the sale date are equal and share a row, so the value alone cannot tell
    // which is which; the label has to decide.
    TLayoutFixture f;
    f.Row(100, {{100, "Faktura VAT nr " + ANumber}})
        .Row(160, {{100, "Data wystawienia: " + ADate}, {1300, "Data sprzedaży: " + ADate}})
        .Row(220, {{100, "Sprzedawca: Hurtownia Papieru Sp. z o.o."}})
        .Row(280, {{100, "NIP 123-456-32-18"}})
        .Row(400, {{100, "Do zapłaty: " + AAmount + " PLN"}});
    return f.Text();
}

TArchiveDocument SavedDocument(int32_t AId, const QString& ANumber, const QDate& ADate, const char* AAmount)
{
    TArchiveDocument d;
    d.Id = AId;
    d.Kind = TDocumentKind::dkPurchaseInvoice;
    d.Number = ANumber;
    d.DocumentDate = DateTimeFromQDate(ADate);
    // Written with a country prefix and dashes, and the currency below in lower case, so that the
    // tests also cover tidying: the template has to hold 1234563218 and PLN.
    d.ContractorNip = QStringLiteral("PL 123-456-32-18");
    d.ContractorName = QStringLiteral("Hurtownia Papieru Sp. z o.o.");
    d.GrossAmount = Currency::FromString(QLatin1String(AAmount));
    d.HasAmount = true;
    d.CurrencyCode = QStringLiteral("pln");
    return d;
}

TDocumentRecognition RecognitionOf(const QString& ALayout)
{
    // Only the layout is filled in, so whatever is learned has to come from there.
    TDocumentRecognition r;
    r.Layout = ALayout;
    return r;
}

// Returns a pointer into the template's own list, valid only while that template lives and its
// fields stay unchanged, or null when the field was not learned.
const TDocumentTemplateField* FieldOf(const TDocumentTemplate& ATemplate, TDocumentProposalField AKind)
{
    for (const TDocumentTemplateField& f : ATemplate.Fields)
        if (f.Field == AKind)
            return &f;
    return nullptr;
}

} // namespace

TEST(DocumentTemplateLearningTest, FirstSavedDocumentGivesATemplateAndSavingItAgainCountsNothing)
{
    const QString layout = SupplierInvoiceLayout(QStringLiteral("FV/12/2026"), QStringLiteral("15.12.2026"), QStringLiteral("1 230,00"));
    const TArchiveDocument document = SavedDocument(5, QStringLiteral("FV/12/2026"), QDate(2026, 12, 15), "1230");
    TDocumentTemplate learned;
    TDocumentTemplateLearnResult result;
    ASSERT_TRUE(LearnSupplierTemplate(document, RecognitionOf(layout), {}, TDocumentTemplate(), learned, result)) << result.Reason.toStdString();
    EXPECT_TRUE(result.Created);
    EXPECT_EQ(result.Message(), QStringLiteral("Zapamiętano wzorzec dostawcy Hurtownia Papieru Sp. z o.o. (NIP 1234563218): rodzaj, "
                                               "numer, data, kontrahent, kwota, waluta."));
    EXPECT_EQ(learned.Nip, QStringLiteral("1234563218"));
    // The template remembers which documents taught it. That is how saving document 5 a second
    // time can be told from a new document.
    EXPECT_EQ(learned.Documents, (TDocumentIdArray{5}));
    const TDocumentTemplateField* date = FieldOf(learned, TDocumentProposalField::dpfDate);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->Anchor, QStringLiteral("DATA WYSTAWIENIA")) << "the issue date's label beats the sale date's";
    EXPECT_EQ(date->AnchorKind, TDocumentAnchorKind::dakLeft);
    // Values are kept in one fixed form whatever the page prints: dates as year-month-day, amounts
    // without needless decimals. Labels are kept in capitals without Polish marks, so Do zapłaty
    // becomes DO ZAPLATY.
    EXPECT_EQ(date->Value, QStringLiteral("2026-12-15"));
    const TDocumentTemplateField* amount = FieldOf(learned, TDocumentProposalField::dpfAmount);
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->Anchor, QStringLiteral("DO ZAPLATY"));
    // The space in 1 230,00 splits the amount into two words, and the PLN after it is not part of
    // the count.
    EXPECT_EQ(amount->WordCount, 2);
    EXPECT_EQ(amount->Value, QStringLiteral("1230"));
    EXPECT_EQ(FieldOf(learned, TDocumentProposalField::dpfNumber)->Anchor, QStringLiteral("FAKTURA VAT NR"));
    EXPECT_EQ(FieldOf(learned, TDocumentProposalField::dpfCurrency)->Value, QStringLiteral("PLN"));

    // Stands for the id a stored template has. Learning has to carry it over, as checked below.
    learned.Id = 7;
    TDocumentTemplate again;
    ASSERT_TRUE(LearnSupplierTemplate(document, RecognitionOf(layout), {}, learned, again, result));
    // The document was already known, so it adds neither a use nor hits, and the message leaves
    // out its sentence about hits.
    EXPECT_FALSE(result.Counted);
    EXPECT_FALSE(result.Created);
    EXPECT_TRUE(result.Message().startsWith(QStringLiteral("Zaktualizowano wzorzec dostawcy"))) << result.Message().toStdString();
    EXPECT_FALSE(result.Message().contains(QStringLiteral("Trafienia")));
    EXPECT_EQ(again.UseCount, 0);
    EXPECT_EQ(again.HitCount, 0);
    EXPECT_EQ(again.Documents, (TDocumentIdArray{5}));
    EXPECT_EQ(again.Id, 7);

    // The higher score wins when a value stands beside several labels, so 13 against 9 is what
    // makes the issue date's label beat the sale date's. An empty label scores nothing.
    EXPECT_EQ(AnchorLabelScore(TDocumentProposalField::dpfDate, true, QStringLiteral("DATA WYSTAWIENIA")), 13);
    EXPECT_EQ(AnchorLabelScore(TDocumentProposalField::dpfDate, true, QStringLiteral("DATA SPRZEDAZY")), 9);
    EXPECT_EQ(AnchorLabelScore(TDocumentProposalField::dpfAmount, true, QStringLiteral("RAZEM BRUTTO")), 12);
    EXPECT_EQ(AnchorLabelScore(TDocumentProposalField::dpfNumber, false, QString()), 0);
}

TEST(DocumentTemplateLearningTest, ACountedDocumentScoresTheTemplatesProposal)
{
    // The first document's kind is unknown, so the template has five fields to compare.
    TArchiveDocument first = SavedDocument(5, QStringLiteral("FV/12/2026"), QDate(2026, 12, 15), "1230");
    // Without a kind the template keeps number, date, contractor, amount and currency.
    first.Kind = TDocumentKind::dkUnknown;
    TDocumentTemplate learned;
    TDocumentTemplateLearnResult result;
    ASSERT_TRUE(LearnSupplierTemplate(first, RecognitionOf(SupplierInvoiceLayout("FV/12/2026", "15.12.2026", "1 230,00")), {},
                                      TDocumentTemplate(), learned, result));
    ASSERT_EQ(learned.Fields.size(), 5);
    learned.Id = 7;

    // The user saved the number with a suffix the page does not print: the template was right on 4 of 5.
    const TArchiveDocument second = SavedDocument(6, QStringLiteral("FV/13/2026A"), QDate(2026, 12, 16), "2460");
    TDocumentTemplate updated;
    // The old template first makes its own proposal for this page, which is compared with what the
    // user saved; the updated template comes out separately.
    ASSERT_TRUE(LearnSupplierTemplate(second, RecognitionOf(SupplierInvoiceLayout("FV/13/2026", "16.12.2026", "2 460,00")), {}, learned,
                                      updated, result));
    EXPECT_TRUE(result.Counted);
    // Only the five fields of the old template are compared. The kind, known for the first time in
    // this document, is learned but does not count.
    EXPECT_EQ(result.Compared, 5);
    EXPECT_EQ(result.Hits, 4);
    EXPECT_TRUE(result.Message().endsWith(QStringLiteral(" Trafienia wzorca w tym dokumencie: 4 z 5."))) << result.Message().toStdString();
    // One counts documents, the other counts fields that were right, so a single document can add
    // several hits. The first document added no use, as there was no template to try on it.
    EXPECT_EQ(updated.UseCount, 1);
    EXPECT_EQ(updated.HitCount, 4);
    EXPECT_EQ(updated.Documents, (TDocumentIdArray{5, 6}));
    EXPECT_FALSE(FieldOf(updated, TDocumentProposalField::dpfNumber)) << "neither found again nor proposed right: forgotten";
    EXPECT_EQ(FieldOf(updated, TDocumentProposalField::dpfDate)->Hits, 1);
    EXPECT_EQ(FieldOf(updated, TDocumentProposalField::dpfKind)->Hits, 0) << "new fields start without hits";
}

// Each refusal puts its cause in Reason while Message stays empty, unless IsError is set. The
// result object is reused throughout, so each call has to replace the reason left by the one
// before.
TEST(DocumentTemplateLearningTest, WhatTeachesNothing)
{
    const QString layout = SupplierInvoiceLayout(QStringLiteral("FV/12/2026"), QStringLiteral("15.12.2026"), QStringLiteral("1 230,00"));
    TArchiveDocument document = SavedDocument(5, QStringLiteral("FV/12/2026"), QDate(2026, 12, 15), "1230");
    TDocumentTemplate learned;
    TDocumentTemplateLearnResult result;

    // Text without a single digit counts as no NIP at all, just like an empty field.
    document.ContractorNip = QStringLiteral(" - ");
    EXPECT_FALSE(LearnSupplierTemplate(document, RecognitionOf(layout), {}, TDocumentTemplate(), learned, result));
    EXPECT_EQ(result.Reason, QStringLiteral("Dokument bez NIP-u kontrahenta - bez wzorca dostawcy."));
    EXPECT_EQ(result.Message(), QString());

    document.ContractorNip = QStringLiteral("1234563218");
    EXPECT_FALSE(LearnSupplierTemplate(document, RecognitionOf(QString()), {}, TDocumentTemplate(), learned, result));
    EXPECT_TRUE(result.Reason.startsWith(QStringLiteral("Rozpoznanie bez układu stron")));

    // The contractor and the currency still agree with the page, but they are not enough: at least
    // the number, the date or the amount has to be found. The unknown kind adds nothing either.
    TArchiveDocument elsewhere = SavedDocument(5, QStringLiteral("X/1"), QDate(2020, 1, 2), "5");
    elsewhere.Kind = TDocumentKind::dkUnknown;
    EXPECT_FALSE(LearnSupplierTemplate(elsewhere, RecognitionOf(layout), {}, TDocumentTemplate(), learned, result));
    EXPECT_EQ(result.Reason, QStringLiteral("Numeru, daty ani kwoty z opisu nie odnaleziono w rozpoznanym układzie - bez wzorca dostawcy."));

    // The flag alone decides: the same result that would stay silent as a refusal now shows its
    // reason to the user.
    result.IsError = true;
    result.Reason = QStringLiteral("Błąd bazy");
    EXPECT_EQ(result.Message(), QStringLiteral("Błąd bazy"));
}

TEST(DocumentTemplateLearningTest, NamesAndCurrenciesPrintedOnThePage)
{
    TLayoutFixture f;
    f.Row(100, {{100, "ACME Sp. z o.o. Alfa Beta Gamma"}}).Row(200, {{100, "Razem € 10,00"}}).Row(300, {{100, "XEURO"}});
    const TLayoutData data = LayoutDataFromText(f.Text());
    EXPECT_TRUE(ContractorNameInLayout(data, QStringLiteral("ACME Sp. z o.o.")));
    // Three of the five words are on the page, which is enough. In the next case only Alfa and
    // Beta are found, and two of five is too few.
    EXPECT_TRUE(ContractorNameInLayout(data, QStringLiteral("Alfa Beta Gamma Delta Epsilon")));
    EXPECT_FALSE(ContractorNameInLayout(data, QStringLiteral("Alfa Beta Zeta Delta Epsilon")));
    // Leaves no words to look for, which has to mean not found instead of a match with every page.
    EXPECT_FALSE(ContractorNameInLayout(data, QStringLiteral(" . ")));
    EXPECT_TRUE(CurrencyInLayout(data, QStringLiteral("EUR"))) << "the euro sign names EUR";
    EXPECT_FALSE(CurrencyInLayout(data, QStringLiteral("USD")));
    // An empty code would be found in any text, so it has to be refused outright.
    EXPECT_FALSE(CurrencyInLayout(data, QString()));
    // A code read from a document is only ever a literal: its characters cannot change the pattern.
    EXPECT_FALSE(CurrencyInLayout(data, QStringLiteral(".*")));
    // Read as a pattern, the part after the bar would match the 10 in 10,00.
    EXPECT_FALSE(CurrencyInLayout(data, QStringLiteral("ZZZ|10")));
    // With 3 as the shortest length, the words Sp, z and o of the legal form drop out. Otherwise
    // they would match nearly any company's page.
    EXPECT_EQ(NameTokens(QStringLiteral("ACME Sp. z o.o."), 3), QStringList{"ACME"});
}
