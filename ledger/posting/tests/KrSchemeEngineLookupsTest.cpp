/*
 * Checks the static lookup functions of the scheme engine, which turn a source document into
 * dates, texts, amounts and a ledger header without any database. The tests start mostly from one
 * sample invoice and change a field at a time to show which source of a value wins and what is
 * used when it is missing. The last test shows the results meeting in BaseDocument, which takes
 * its dates, due date and description by the same rules.
 */
#include "ledger/posting/uKrSchemeEngine.h"

#include <gtest/gtest.h>

namespace {

Currency LkAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

TKrSourceDocument LkInvoice()
{
    TKrSourceDocument d;
    d.Kind = kskSalesInvoice;
    d.Id = 4;
    d.DocumentKind = QStringLiteral("FV");
    d.Number = QStringLiteral("FV/7/2025");
    d.IssueDate = EncodeDate(2025, 3, 10);
    d.ContractorId = 3;
    d.Description = QStringLiteral("Usługi marcowe");
    // The blanks and lower case are deliberate: DocumentText must answer EUR, while BaseDocument
    // must pass the code on unchanged.
    d.CurrencyCode = QStringLiteral(" eur ");
    d.Rate = 4.2;
    return d;
}

} // namespace

// A written date in TERMIN takes precedence over the day count in TERMIN_DNI. Input that cannot be
// used gives date 0 and a warning, not an exception.
TEST(KrSchemeEngineLookups, DueDateFromTerminOrDaysAfterTheIssueDate)
{
    struct Case {
        const char* Termin;      // nullptr = no attribute
        const char* Days;        // nullptr = no value
        TDateTime Issue;
        TDateTime Expected;
        // Holds the whole message for TERMIN cases but only the number to be put into badDays for
        // day-count cases. An empty string means no warning is expected.
        const char* Warning;
    };
    const TDateTime march10 = EncodeDate(2025, 3, 10);
    const char* const badDays = "Niepoprawny termin płatności w dniach (TERMIN_DNI = %s) - dokument bez terminu.";
    // A date may lack leading zeros and have blanks around it, but needs a four-digit year,
    // exactly three parts and no signs, and must exist in the calendar; 2100-01-01 is already
    // refused. Days must be whole and from 0 to 3650: 14 days after 10 March gives 24 March, while
    // 3651 is refused. An unusable TERMIN does not fall back to the days, as the 2025-13-01 row
    // shows, whereas a blank one counts as absent.
    const Case cases[] = {
        {"2025-02-30", nullptr, march10, 0,
         "Niepoprawny termin płatności „2025-02-30” (cecha TERMIN, oczekiwany zapis rrrr-mm-dd) - dokument bez terminu."},
        {"2025-2-5", nullptr, march10, EncodeDate(2025, 2, 5), ""},
        {" 2024-02-29 ", nullptr, march10, EncodeDate(2024, 2, 29), ""},
        {"25-02-10", nullptr, march10, 0,
         "Niepoprawny termin płatności „25-02-10” (cecha TERMIN, oczekiwany zapis rrrr-mm-dd) - dokument bez terminu."},
        {"2025-02-10-1", nullptr, march10, 0,
         "Niepoprawny termin płatności „2025-02-10-1” (cecha TERMIN, oczekiwany zapis rrrr-mm-dd) - dokument bez terminu."},
        {"2100-01-01", nullptr, march10, 0,
         "Niepoprawny termin płatności „2100-01-01” (cecha TERMIN, oczekiwany zapis rrrr-mm-dd) - dokument bez terminu."},
        {"2025-+1-05", nullptr, march10, 0,
         "Niepoprawny termin płatności „2025-+1-05” (cecha TERMIN, oczekiwany zapis rrrr-mm-dd) - dokument bez terminu."},
        {"  ", nullptr, march10, 0, ""},
        {nullptr, "14", march10, EncodeDate(2025, 3, 24), ""},
        {nullptr, "0", march10, march10, ""},
        {nullptr, "3650", march10, march10 + 3650, ""},
        {nullptr, "14.5", march10, 0, "14,5"},
        {nullptr, "-1", march10, 0, "-1"},
        {nullptr, "3651", march10, 0, "3651"},
        {nullptr, "14", 0, 0, "14"}, // no date to count from
        {"2025-04-01", "14", march10, EncodeDate(2025, 4, 1), ""},
        {"2025-13-01", "14", march10, 0,
         "Niepoprawny termin płatności „2025-13-01” (cecha TERMIN, oczekiwany zapis rrrr-mm-dd) - dokument bez terminu."},
        {nullptr, nullptr, march10, 0, ""},
    };
    for (const Case& c : cases) {
        TKrSourceDocument d = LkInvoice();
        d.IssueDate = c.Issue;
        // Set under a lower-case name, so the rows also show that the attribute is found
        // regardless of case.
        if (c.Termin)
            TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("termin"), QString::fromUtf8(c.Termin));
        if (c.Days)
            TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("TERMIN_DNI"), LkAmount(c.Days));
        // Filled beforehand to prove that DueDateOf clears the warning when there is nothing to
        // report.
        QString warning = QStringLiteral("stale");
        EXPECT_EQ(TKrSchemeEngine::DueDateOf(d, warning), c.Expected) << (c.Termin ? c.Termin : c.Days);
        // A day-count case with a warning has its number inserted into the common text. The number
        // appears with a decimal comma, so 14.5 is expected as 14,5.
        const QString expected = c.Termin || !*c.Warning ? QString::fromUtf8(c.Warning)
                                                         : QString::fromUtf8(badDays).replace(QStringLiteral("%s"),
                                                                                              QString::fromUtf8(c.Warning));
        EXPECT_EQ(warning, expected) << (c.Termin ? c.Termin : c.Days);
    }
    // Without an issue date the days count from the posting date.
    TKrSourceDocument d = LkInvoice();
    d.IssueDate = 0;
    // One day after 31 January must carry over into 1 February.
    d.PostingDate = EncodeDate(2025, 1, 31);
    TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("TERMIN_DNI"), LkAmount("1"));
    QString warning;
    EXPECT_EQ(TKrSchemeEngine::DueDateOf(d, warning), EncodeDate(2025, 2, 1));
}

TEST(KrSchemeEngineLookups, DocumentTextsAndValues)
{
    TKrSourceDocument d = LkInvoice();
    QString text;
    EXPECT_TRUE(TKrSchemeEngine::DocumentText(d, QStringLiteral(" waluta "), text));
    EXPECT_EQ(text, QStringLiteral("EUR"));
    // Without a currency code the document is taken to be in PLN, so the lookup still succeeds.
    d.CurrencyCode.clear();
    EXPECT_TRUE(TKrSchemeEngine::DocumentText(d, QStringLiteral("WALUTA"), text));
    EXPECT_EQ(text, QStringLiteral("PLN"));
    // An attribute of the same name hides the built-in field and comes back exactly as written:
    // usd, not USD.
    TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("Waluta"), QStringLiteral("usd"));
    TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("KRAJ"), QStringLiteral("DE"));
    EXPECT_TRUE(TKrSchemeEngine::DocumentText(d, QStringLiteral("waluta"), text));
    EXPECT_EQ(text, QStringLiteral("usd"));
    EXPECT_TRUE(TKrSchemeEngine::DocumentText(d, QStringLiteral("kraj"), text));
    EXPECT_EQ(text, QStringLiteral("DE"));
    EXPECT_TRUE(TKrSchemeEngine::DocumentText(d, QStringLiteral("NUMER"), text));
    EXPECT_EQ(text, QStringLiteral("FV/7/2025"));
    EXPECT_TRUE(TKrSchemeEngine::DocumentText(d, QStringLiteral("rodzaj_dowodu"), text));
    EXPECT_EQ(text, QStringLiteral("FV"));
    // Names must match in full, so RODZAJ does not find rodzaj_dowodu. A failed lookup also
    // empties the text left over from the call before.
    EXPECT_FALSE(TKrSchemeEngine::DocumentText(d, QStringLiteral("RODZAJ"), text));
    EXPECT_EQ(text, QString());
    // FindText searches just the list it is given, so NUMER, a header field, is not found among
    // the attributes.
    EXPECT_FALSE(TKrSchemeEngine::FindText(d.Attributes, QStringLiteral("NUMER"), text));
    EXPECT_TRUE(TKrSchemeEngine::FindText(d.Attributes, QStringLiteral(" Kraj"), text));

    TKrSourceLine a, b;
    a.Values = {{QStringLiteral("NETTO"), LkAmount("100")}, {QStringLiteral("VAT"), LkAmount("23")}};
    b.Values = {{QStringLiteral("NETTO"), LkAmount("50")}};
    d.Lines = {a, b};
    // With no value on the document itself the lines are added up: 100 + 50 = 150. A line lacking
    // the value adds nothing, so VAT is 23, and a name found nowhere gives zero.
    EXPECT_EQ(TKrSchemeEngine::DocumentValue(d, QStringLiteral("netto")), LkAmount("150"));
    EXPECT_EQ(TKrSchemeEngine::DocumentValue(d, QStringLiteral("VAT")), LkAmount("23"));
    EXPECT_EQ(TKrSchemeEngine::DocumentValue(d, QStringLiteral("BRUTTO")), Currency());
    // The document's own value wins over the sum of its lines, even where they differ: 149.99 and
    // not 150.
    d.Values = {{QStringLiteral("NETTO"), LkAmount("149.99")}};
    EXPECT_EQ(TKrSchemeEngine::DocumentValue(d, QStringLiteral("NETTO")), LkAmount("149.99"));
}

// The dates are filled from the weakest to the strongest, so each assignment takes over from the
// one before: issue, then operation, then posting date.
TEST(KrSchemeEngineLookups, PostingDateFallsBackToOperationThenIssueDate)
{
    TKrSourceDocument d;
    EXPECT_EQ(TKrSchemeEngine::PostingDateOf(d), 0);
    d.IssueDate = EncodeDateTime(2025, 1, 3, 10, 0, 0, 0);
    EXPECT_EQ(TKrSchemeEngine::PostingDateOf(d), EncodeDate(2025, 1, 3));
    d.OperationDate = EncodeDate(2025, 1, 2);
    EXPECT_EQ(TKrSchemeEngine::PostingDateOf(d), EncodeDate(2025, 1, 2));
    // The time is cut off, not rounded, so 23:59 stays on 5 January. Range filters that compare
    // with a plain end date depend on this to include its last day.
    d.PostingDate = EncodeDateTime(2025, 1, 5, 23, 59, 0, 0);
    EXPECT_EQ(TKrSchemeEngine::PostingDateOf(d), EncodeDate(2025, 1, 5));
}

TEST(KrSchemeEngineLookups, EntryTextsFromTemplates)
{
    TKrSourceDocument d = LkInvoice();
    // An empty contractor name shows what happens to the blanks around a placeholder that yields
    // nothing.
    d.ContractorName.clear();
    TKrSchemeEngine::TLineContext line;
    line.HasLine = true;
    line.Category = QStringLiteral("USLUGI");
    line.VatRate = QStringLiteral("23");
    line.Description = QStringLiteral("Serwis");
    const TKrSchemeEngine::TLineContext none;
    struct Case {
        const char* Template;
        bool Line;
        const char* Text;
    };
    // Placeholders ignore case, and unknown or unclosed ones stay in the text. An empty value
    // leaves two blanks side by side, which shrink to one, and blanks at the ends are trimmed.
    // Three blanks become two, since the pass is not repeated. A template that ends up empty gives
    // way to the document's description.
    const Case cases[] = {
        {"{NUMER} {KONTRAHENT} {OPIS}", false, "FV/7/2025 Usługi marcowe"},
        {"{NUMER} {KONTRAHENT}", false, "FV/7/2025"},
        {"  ", false, "Usługi marcowe"},
        {"{kontrahent}", false, "Usługi marcowe"}, // nothing left: the document's text
        {"Sprzedaż {Kategoria} {stawka}% - {POZYCJA}", true, "Sprzedaż USLUGI 23% - Serwis"},
        {"Sprzedaż {KATEGORIA}", false, "Sprzedaż"},
        {"{NUMER}   {OPIS}", false, "FV/7/2025  Usługi marcowe"}, // pairs of spaces, one pass
        {"{NUMERY} {NUMER", false, "{NUMERY} {NUMER"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKrSchemeEngine::EntryText(d, c.Line ? line : none, QString::fromUtf8(c.Template)),
                  QString::fromUtf8(c.Text))
            << c.Template;
    // The text is cut at 200 characters, so a long template shortens the entry and does not fail.
    EXPECT_EQ(TKrSchemeEngine::EntryText(d, none, QString(250, u'x')), QString(200, u'x'));
    // A value put into the text is not searched for placeholders again.
    d.ContractorName = QStringLiteral("{NUMER}");
    // The contractor is named {NUMER} here. The name must stay as it is while the real placeholder
    // beside it becomes FV/7/2025.
    EXPECT_EQ(TKrSchemeEngine::EntryText(d, none, QStringLiteral("{KONTRAHENT}/{NUMER}")), QStringLiteral("{NUMER}/FV/7/2025"));
    d.Description = QStringLiteral("  ");
    // With neither template nor description the text is made from the caption of the document kind
    // and the number; without a number the caption stands alone, with no trailing blank.
    EXPECT_EQ(TKrSchemeEngine::EntryText(d, none, QString()), QStringLiteral("Faktura sprzedaży FV/7/2025"));
    d.Number.clear();
    EXPECT_EQ(TKrSchemeEngine::EntryText(d, none, QString()), QStringLiteral("Faktura sprzedaży"));
}

TEST(KrSchemeEngineLookups, BaseDocumentCarriesTheSourceHeader)
{
    TKrSourceDocument d = LkInvoice();
    d.OperationDate = EncodeDateTime(2025, 3, 8, 12, 0, 0, 0);
    TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("TERMIN"), QStringLiteral("2025-03-24"));
    TKrDocument doc = TKrSchemeEngine::BaseDocument(9, d);
    EXPECT_EQ(doc.CompanyId, 9);
    // Year, period and journal stay unset because the header is built from the source document
    // alone, with no access to the books.
    EXPECT_EQ(doc.YearId, 0);
    EXPECT_EQ(doc.PeriodId, 0);
    EXPECT_EQ(doc.JournalCode, QString());
    EXPECT_EQ(doc.State, kdsBuffer);
    EXPECT_EQ(doc.DocumentKind, QStringLiteral("FV"));
    EXPECT_EQ(doc.DocumentNumber, QStringLiteral("FV/7/2025"));
    // No posting date was given, so the operation date serves, stripped of its noon time. The
    // document date still comes from the issue date.
    EXPECT_EQ(doc.PostingDate, EncodeDate(2025, 3, 8));
    EXPECT_EQ(doc.OperationDate, EncodeDate(2025, 3, 8));
    EXPECT_EQ(doc.DocumentDate, EncodeDate(2025, 3, 10));
    EXPECT_EQ(doc.DueDate, EncodeDate(2025, 3, 24));
    EXPECT_EQ(doc.ContractorId, 3);
    EXPECT_EQ(doc.Description, QStringLiteral("Usługi marcowe"));
    EXPECT_EQ(doc.CurrencyCode, QStringLiteral(" eur "));
    EXPECT_EQ(doc.Rate, 4.2);
    EXPECT_EQ(doc.Source, kskSalesInvoice);
    EXPECT_EQ(doc.SourceId, 4);
    // A source that brings no hash of its own gets one computed from its content; the second half
    // shows that a supplied hash is taken over as it is.
    EXPECT_EQ(doc.SourceHash, TKrSourceHash::Compute(d));
    EXPECT_TRUE(doc.Entries.isEmpty());

    d.Hash = QStringLiteral("wlasny");
    d.Description.clear();
    d.OperationDate = 0;
    d.IssueDate = 0;
    // Only the posting date is left, and it now has to fill the operation and document dates too.
    d.PostingDate = EncodeDate(2025, 4, 2);
    TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("TERMIN"), QStringLiteral("zaraz"));
    doc = TKrSchemeEngine::BaseDocument(9, d);
    EXPECT_EQ(doc.SourceHash, QStringLiteral("wlasny"));
    EXPECT_EQ(doc.Description, QStringLiteral("Faktura sprzedaży FV/7/2025"));
    EXPECT_EQ(doc.OperationDate, EncodeDate(2025, 4, 2));
    EXPECT_EQ(doc.DocumentDate, EncodeDate(2025, 4, 2));
    // An unreadable TERMIN does not stop the header from being built; the document merely has no
    // due date.
    EXPECT_EQ(doc.DueDate, 0);
}
