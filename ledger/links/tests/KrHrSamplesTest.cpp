/*
 * Checks the sample documents that scheme windows show as a preview. The first test asks the HR
 * schemes directly, by source kind or by a whole scheme, and compares texts and amounts from two
 * tables. The second goes through the standard schemes after registering the HR templates, to see
 * which kinds are taken over and which keep the built-in sample. That registration is shared state
 * and is undone at the end of the test.
 */
#include "ledger/links/uKrHrSchemes.h"
#include "ledger/posting/uKrSchemeTemplates.h"

#include <gtest/gtest.h>

namespace {

Currency KsMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

Currency KsValue(const TKrSourceDocument& ADoc, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(ADoc.Values, QString::fromLatin1(AName));
}

QString KsText(const TKrSourceDocument& ADoc, const char* AName)
{
    return TKrNamedTextArrayHelper::TextOf(ADoc.Attributes, QString::fromLatin1(AName));
}

// Fills just the source kind and the name, which are what the samples in these tests are chosen
// by.
TKrScheme KsScheme(TKrSourceKind AKind, const QString& AName)
{
    TKrScheme s;
    s.Source = AKind;
    s.Name = AName;
    return s;
}

} // namespace

TEST(KrHrSamples, DocumentsOfTheSchemeWindowsPreview)
{
    const TKrSourceDocument payroll = TKrHrSchemes::SampleDocument(kskPayroll, EncodeDate(2025, 3, 17), QString());
    const TKrSourceDocument bill = TKrHrSchemes::SampleDocument(kskContractBill, EncodeDate(2025, 3, 17), QString());
    const TKrSourceDocument zus = TKrHrSchemes::SampleDocument(kskZus, EncodeDate(2025, 12, 5), QString());
    // For stock and business trips the scheme's name picks the sample. The match is
    // case-sensitive: the same words with a small first letter fall back to an ordinary WZ issue,
    // as the next sample shows.
    const TKrSourceDocument moved = TKrHrSchemes::SchemeSample(KsScheme(kskStock, QString::fromUtf8("Przesunięcie i kompletacja")), EncodeDate(2025, 3, 1));
    const TKrSourceDocument lower = TKrHrSchemes::SchemeSample(KsScheme(kskStock, QString::fromUtf8("przesunięcie i kompletacja")), EncodeDate(2025, 3, 1));
    const TKrSourceDocument owner = TKrHrSchemes::SchemeSample(KsScheme(kskBusinessTrip, QString::fromUtf8("Delegacja właściciela / wspólnika")), EncodeDate(2025, 3, 1));
    const TKrSourceDocument employee = TKrHrSchemes::SchemeSample(KsScheme(kskBusinessTrip, QStringLiteral("Delegacja")), EncodeDate(2025, 3, 1));
    // A payroll sample for 17 March keeps that day as its issue date, is posted on the month's
    // last day, 31 March, and is paid on 10 April. Lines are read with value(), which gives an
    // empty line when the index is out of range, so a missing line fails the comparison instead of
    // breaking the run.
    const struct {
        const char* Case;
        QString Actual, Expected;
    } texts[] = {
        {"payroll month", KsText(payroll, "MIESIAC"), QStringLiteral("2025-03")},
        {"payroll pay day", KsText(payroll, "DATA_WYPLATY"), QStringLiteral("2025-04-10")},
        {"payroll posting date", HrDateText(payroll.PostingDate), QStringLiteral("2025-03-31")},
        {"payroll issue date", HrDateText(payroll.IssueDate), QStringLiteral("2025-03-17")},
        {"ZUS number", zus.Number, QStringLiteral("DRA 12/2025")},
        {"moved stock kind", moved.DocumentKind, QStringLiteral("MM")},
        {"moved first line", moved.Lines.value(0).Description, QStringLiteral("Towar A (magazyn docelowy)")},
        {"moved second line", moved.Lines.value(1).Description, QString::fromUtf8("Towar A (magazyn źródłowy)")},
        {"lower-case name gets WZ", lower.DocumentKind, QStringLiteral("WZ")},
        {"owner's trip", KsText(owner, "OSOBA"), QStringLiteral("WLASCICIEL")},
        {"employee's trip", KsText(employee, "OSOBA"), QStringLiteral("PRACOWNIK")},
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.Actual, t.Expected) << t.Case;
    // The payroll's net is the sum over its lines: 6465.15 less the first employee's 4304.43
    // leaves 2160.72 for the rest. A stock move brings in and takes out the same 250.00, so it
    // changes no total value.
    const struct {
        const char* Case;
        Currency Actual;
        const char* Expected;
    } values[] = {
        {"payroll gross", KsValue(payroll, "BRUTTO"), "9500.00"},
        {"payroll net", KsValue(payroll, "DO_WYPLATY"), "6465.15"},
        {"payroll first employee's net", TKrNamedValueArrayHelper::ValueOf(payroll.Lines.value(0).Values, QStringLiteral("DO_WYPLATY")), "4304.43"},
        {"payroll payer's cost", KsValue(payroll, "KOSZT_PLATNIKA"), "10933.20"},
        {"bill's net", KsValue(bill, "DO_WYPLATY"), "1981.72"},
        {"moved in", TKrNamedValueArrayHelper::ValueOf(moved.Lines.value(0).Values, QStringLiteral("PRZYCHOD")), "250.00"},
        {"moved out", TKrNamedValueArrayHelper::ValueOf(moved.Lines.value(1).Values, QStringLiteral("ROZCHOD")), "250.00"},
        {"WZ out", KsValue(lower, "ROZCHOD"), "419.99"},
        {"WZ in", KsValue(lower, "PRZYCHOD"), "0"},
        {"owner's trip cost", KsValue(owner, "KOSZT"), "200.00"},
    };
    for (const auto& v : values)
        EXPECT_EQ(v.Actual, KsMoney(v.Expected)) << v.Case;
    // The id is built from year and month: 2025 x 100 + 12 = 202512.
    EXPECT_EQ(zus.Id, 202512);
    EXPECT_EQ(owner.Lines.size(), 2);
    EXPECT_EQ(employee.Lines.size(), 1);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(employee.Refs, QStringLiteral("PRACOWNIK")), 1);
}

TEST(KrHrSamples, ProviderAnswersOnlyItsKindsAndTheBuiltInSamplesStay)
{
    // Must come before the SampleDocument calls, since the payroll sample is reached through this
    // registration.
    TKrHrSchemes::RegisterTemplates();
    const TKrSourceDocument sales = TKrStandardSchemes::SampleDocument(KsScheme(kskSalesInvoice, QStringLiteral("Sprzedaż")), EncodeDate(2025, 3, 1));
    EXPECT_EQ(sales.Number, QString::fromUtf8("FV/1/PRZYKŁAD")) << "a sales scheme keeps the built-in sample";
    const TKrSourceDocument payroll = TKrStandardSchemes::SampleDocument(KsScheme(kskPayroll, QStringLiteral("Lista")), EncodeDate(2025, 3, 1));
    EXPECT_EQ(payroll.Number, QString::fromUtf8("LP/1/PRZYKŁAD"));
    EXPECT_EQ(KsValue(payroll, "BRUTTO"), KsMoney("9500.00"));
    // The registration would otherwise outlive this test and affect later ones in the same
    // process. The checks above use EXPECT and not ASSERT, so a failed one still lets control get
    // here.
    TKrHrSchemes::UnregisterTemplates();
}
