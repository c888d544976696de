/*
 * Pins down the invoice model's code conversions, VAT rate categories, KSeF deadlines and record
 * helpers through fixed inputs and expected results. The InvoiceTypes group covers conversions and
 * texts, including the exact Polish error messages, which MessageOf captures from the thrown
 * exception. The InvoiceRecords group builds TInvoice values in memory and checks the rules on
 * dates, parties, totals and bank accounts. Several tests change one object step by step, so their
 * later expectations depend on the statements before them.
 */
#include "invoices/model/uInvoice.h"
#include "InvoiceTestSupport.h"

#include "refdata/calendar/uTaxCalendar.h"

#include <gtest/gtest.h>

namespace {

// Parsing a kind code ignores case and outer spaces, but the underscore is required: " kor_zal "
// is accepted and "KORZAL" throws.
TEST(InvoiceTypes, KindCodes)
{
    EXPECT_EQ(InvoiceKindFromCode(QStringLiteral(" kor_zal ")), TInvoiceKind::ikAdvanceCorrection);
    EXPECT_EQ(InvoiceKindCode(TInvoiceKind::ikSettlementCorrection), QStringLiteral("KOR_ROZ"));
    EXPECT_EQ(MessageOf<EInvoiceType>([] { InvoiceKindFromCode(QStringLiteral("KORZAL")); }),
              Utf8("Nieznany rodzaj faktury: \"KORZAL\"."));
    // Starts from a value other than ikVat to show that a failed parse still writes its output:
    // ikSettlement becomes ikVat. The returned bool is therefore the only sign of failure.
    TInvoiceKind kind = TInvoiceKind::ikSettlement;
    EXPECT_FALSE(TryInvoiceKindFromCode(QStringLiteral("X"), kind));
    EXPECT_EQ(kind, TInvoiceKind::ikVat);
    EXPECT_EQ(CorrectionKindFor(TInvoiceKind::ikAdvance), TInvoiceKind::ikAdvanceCorrection);
    EXPECT_EQ(CorrectionKindFor(TInvoiceKind::ikSettlement), TInvoiceKind::ikSettlementCorrection);
    // A simplified invoice has no correction kind of its own and falls back to the plain one,
    // unlike advance and settlement invoices.
    EXPECT_EQ(CorrectionKindFor(TInvoiceKind::ikSimplified), TInvoiceKind::ikCorrection);
    EXPECT_TRUE(IsCorrectionKind(TInvoiceKind::ikSettlementCorrection));
    EXPECT_FALSE(IsAdvanceKind(TInvoiceKind::ikSettlement));
}

// Stored codes fall into two groups. Invoice state and payment form reject codes outside their
// range with a message naming the field, while the offline reason maps unknown codes to a default.
TEST(InvoiceTypes, StoredCodes)
{
    // Codes 0 and 4 lie just outside the two ends of the accepted range 1 to 3.
    EXPECT_EQ(MessageOf<EInvoiceType>([] { InvoiceStateFromDb(0); }), Utf8("Nieznany kod (stan faktury): 0."));
    EXPECT_EQ(MessageOf<EInvoiceType>([] { InvoiceStateFromDb(4); }), Utf8("Nieznany kod (stan faktury): 4."));
    EXPECT_EQ(MessageOf<EInvoiceType>([] { PaymentFormFromDb(8); }), Utf8("Nieznany kod (forma płatności): 8."));
    EXPECT_EQ(InvoiceStateFromDb(InvoiceStateToDb(TInvoiceState::isCancelled)), TInvoiceState::isCancelled);
    EXPECT_EQ(CorrectionTypeFromDb(0), TCorrectionType::ctNone);
    EXPECT_EQ(PaymentFormFromDb(7), TPaymentForm::pfMobile);
    EXPECT_EQ(PartyKindFromDb(6), TInvoicePartyKind::ipkBuyerBefore);
    EXPECT_EQ(KsefInvoiceStateFromDb(3), TKsefInvoiceState::kisAccepted);
    // Neither 0 nor 9 throws here: both read as korOffline24, so a row without a usable reason can
    // still be loaded.
    EXPECT_EQ(KsefOfflineReasonFromDb(0), TKsefOfflineReason::korOffline24);
    EXPECT_EQ(KsefOfflineReasonFromDb(9), TKsefOfflineReason::korOffline24);
    EXPECT_EQ(KsefOfflineReasonFromDb(3), TKsefOfflineReason::korFailure);
    EXPECT_EQ(PaymentFormName(TPaymentForm::pfMobile), Utf8("Płatność mobilna"));
    // The cast makes a value outside the enum; the name lookup answers with an empty string
    // instead of throwing.
    EXPECT_EQ(PaymentFormName(static_cast<TPaymentForm>(9)), QString());
}

TEST(InvoiceTypes, RatesAndCategories)
{
    // The flags can outweigh the rate: "23" gives vsc1 by itself but vsc5 with oss set, and "zw"
    // with margin set gives vsc11.
    struct Case { const char* rate; bool oss; bool margin; TVatSummaryCategory category; };
    using C = TVatSummaryCategory;
    const Case cases[] = {
        {"23", false, false, C::vsc1}, {"22", false, false, C::vsc1}, {"7", false, false, C::vsc2},
        {"5", false, false, C::vsc3},  {"3", false, false, C::vsc4},  {"0 WDT", false, false, C::vsc6_2},
        {"np I", false, false, C::vsc8}, {"np II", false, false, C::vsc9}, {"oo", false, false, C::vsc10},
        {"zw", false, true, C::vsc11}, {"23", true, false, C::vsc5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(VatSummaryCategoryOf(QString::fromLatin1(c.rate), c.oss, c.margin), c.category);
    }
    // Rate codes are matched exactly. The trailing space in "23 " makes it unknown, and "NP I"
    // below fails on letter case, so callers must pass the code in its listed form.
    EXPECT_EQ(MessageOf<EInvoiceType>([] { VatSummaryCategoryOf(QStringLiteral("23 "), false, false); }),
              Utf8("Nieznana stawka VAT: \"23 \"."));
    EXPECT_FALSE(IsVatRateCode(QStringLiteral("NP I")));
    EXPECT_EQ(VatRateCodes().size(), 14);
    // Starting at -1 proves that the call writes the output even when it returns false: "0 KR"
    // leaves 0 in p. A zero there doesn't mean that the call succeeded.
    int p = -1;
    EXPECT_FALSE(TryVatRatePercent(QStringLiteral("0 KR"), p));
    EXPECT_EQ(p, 0);
    EXPECT_FALSE(TryVatRatePercent(QStringLiteral("zw"), p));
    EXPECT_TRUE(TryVatRatePercent(QStringLiteral("8"), p));
    EXPECT_EQ(p, 8);
    EXPECT_EQ(VatCategoryNetElement(C::vsc6_3), QStringLiteral("P_13_6_3"));
    EXPECT_EQ(VatCategoryVatElement(C::vsc5), QStringLiteral("P_14_5"));
    // vsc7 has no VAT element, which is reported as an empty name; code that writes elements has
    // to expect that.
    EXPECT_EQ(VatCategoryVatElement(C::vsc7), QString());
    TVatSummaryCategory parsed;
    EXPECT_TRUE(TryVatSummaryCategory(QStringLiteral(" 6_2 "), parsed));
    EXPECT_EQ(parsed, C::vsc6_2);
    EXPECT_TRUE(IsGtuCode(QStringLiteral("GTU_07")));
    // The number in a GTU code needs its leading zero.
    EXPECT_FALSE(IsGtuCode(QStringLiteral("GTU_7")));
    EXPECT_TRUE(IsProcedureCode(QStringLiteral("B_MPV_PROWIZJA")));
}

// The second argument is the issue date and the third the end of the disruption. Offline24 counts
// from the issue date, failure and unavailability from the end, and 0 stands for a date that isn't
// known or doesn't apply. Time of day is ignored.
TEST(InvoiceTypes, OfflineSendingDeadlines)
{
    using R = TKsefOfflineReason;
    const TDateTime d20260306 = EncodeDate(2026, 3, 6);
    // Seven working days after Friday 6 March 2026: 9 to 13 March are five, then 16 and 17 March.
    EXPECT_EQ(KsefOfflineSendDeadline(R::korFailure, 0, d20260306 + 0.5), EncodeDate(2026, 3, 17));
    // 3 April 2026 is Good Friday, so the next working day comes after the weekend and Easter
    // Monday: Tuesday 7 April.
    EXPECT_EQ(KsefOfflineSendDeadline(R::korOffline24, EncodeDate(2026, 4, 3) + 0.7, 0), EncodeDate(2026, 4, 7));
    EXPECT_EQ(KsefOfflineSendDeadline(R::korOffline24, d20260306, 0), EncodeDate(2026, 3, 9));
    // While the end of a failure is unknown there is no deadline yet, and the result is 0 even
    // though the issue date is given.
    EXPECT_EQ(KsefOfflineSendDeadline(R::korFailure, d20260306, 0), 0);
    EXPECT_EQ(KsefOfflineSendDeadline(R::korUnavailability, d20260306, 0), 0);
    // One working day after 23 December 2025 skips 24 to 26 December, which are public holidays in
    // Poland, and the weekend, giving Monday 29 December.
    EXPECT_EQ(KsefOfflineSendDeadline(R::korUnavailability, 0, EncodeDate(2025, 12, 23)), EncodeDate(2025, 12, 29));
    // A total failure has no sending deadline, even with both dates present.
    EXPECT_EQ(KsefOfflineSendDeadline(R::korTotalFailure, d20260306, d20260306), 0);
    EXPECT_TRUE(KsefOfflineReasonHasEnd(R::korFailure));
    EXPECT_FALSE(KsefOfflineReasonHasEnd(R::korTotalFailure));
}

TEST(InvoiceTypes, RateSuggestionText)
{
    // The rate is printed with four decimals and a decimal comma, and the currency code in upper
    // case, so 4.3 and "eur" become "EUR: 4,3000".
    TInvoiceRate rate{4.3, EncodeDate(2025, 4, 18), QStringLiteral("075/A/NBP/2025"), {}};
    EXPECT_EQ(rate.SuggestionText(QStringLiteral("eur"), EncodeDate(2025, 4, 22)),
              Utf8("Kurs EUR: 4,3000 - średni kurs NBP z 18.04.2025 (tabela 075/A/NBP/2025), ostatni przed dniem "
                   "22.04.2025; można go zmienić."));
    // Without a table number the whole bracketed part disappears, and a warning is added after the
    // closing sentence, separated by one space.
    rate.TableNo.clear();
    rate.Warning = QStringLiteral("Uwaga.");
    EXPECT_TRUE(rate.SuggestionText(QStringLiteral("EUR"), EncodeDate(2025, 4, 22))
                    .endsWith(Utf8("z 18.04.2025, ostatni przed dniem 22.04.2025; można go zmienić. Uwaga.")));
}

TEST(InvoiceRecords, KsefNumberForm)
{
    EXPECT_TRUE(IsKsefNumberFormat(QStringLiteral("5265877635-20260105-0123456789ab-cd")));
    EXPECT_TRUE(IsKsefNumberFormat(QStringLiteral(" 5265877635-20260105-0123456789AB-CD ")));
    // The third group has 11 characters, so the total is 34 and the length check already fails.
    EXPECT_FALSE(IsKsefNumberFormat(QStringLiteral("5265877635-20260105-0123456789a-cd")));
    // The total is still 35, but the dash is one place too early, giving groups of 7 and 13. Only
    // the check of the group sizes catches this.
    EXPECT_FALSE(IsKsefNumberFormat(QStringLiteral("5265877635-2026010-50123456789ab-cd")));
    // The date group holds the letter O in place of a zero.
    EXPECT_FALSE(IsKsefNumberFormat(QStringLiteral("5265877635-2026O105-0123456789ab-cd")));
    EXPECT_FALSE(IsKsefNumberFormat(QStringLiteral("5265877635-20260105-0123456789ag-cd")));
}

TEST(InvoiceRecords, CurrencyTaxPointAndKsefNumber)
{
    // The fraction 0.4 is a time of day, which NewInvoice must drop.
    TInvoice inv = NewInvoice(3, TInvoiceKind::ikVat, EncodeDate(2025, 3, 5) + 0.4);
    EXPECT_EQ(inv.IssueDate, EncodeDate(2025, 3, 5));
    EXPECT_EQ(inv.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_FALSE(inv.IsForeignCurrency());
    inv.CurrencyCode = QStringLiteral("pln");
    EXPECT_FALSE(inv.IsForeignCurrency());
    inv.CurrencyCode.clear();
    EXPECT_FALSE(inv.IsForeignCurrency());
    inv.CurrencyCode = QStringLiteral("EUR");
    EXPECT_TRUE(inv.IsForeignCurrency());

    EXPECT_EQ(inv.TaxPointDate(), EncodeDate(2025, 3, 5));
    // A sale before the issue date moves the tax point to the sale day, without its time. The
    // later sale on 10 March below leaves it at the issue date.
    inv.SaleDate = EncodeDate(2025, 2, 28) + 0.5;
    EXPECT_EQ(inv.TaxPointDate(), EncodeDate(2025, 2, 28));
    inv.SaleDate = EncodeDate(2025, 3, 10);
    EXPECT_EQ(inv.TaxPointDate(), EncodeDate(2025, 3, 5));

    inv.External = true;
    inv.ExternalKsefNumber = QStringLiteral(" typed ");
    EXPECT_EQ(inv.EffectiveKsefNumber(), QStringLiteral("typed"));
    // A number accepted by KSeF takes precedence over the typed one, although the invoice is still
    // marked External.
    inv.Ksef.Exists = true;
    inv.Ksef.State = TKsefInvoiceState::kisAccepted;
    inv.Ksef.KsefNumber = QStringLiteral("accepted");
    EXPECT_EQ(inv.EffectiveKsefNumber(), QStringLiteral("accepted"));
    // An accepted invoice no longer waits for sending, even if it was issued offline.
    inv.Ksef.Offline = true;
    EXPECT_FALSE(inv.Ksef.IsOfflinePending());
}

TEST(InvoiceRecords, PartiesSummaryAndArrays)
{
    TInvoice inv;
    TInvoiceParty a, b, third;
    a.Name = QStringLiteral("A");
    b.Name = QStringLiteral("B");
    third.Name = QStringLiteral("C");
    // The buyer is entered twice on purpose: SetParty has to remove both entries, not just the
    // first one.
    inv.Parties << MakePartyEntry(TInvoicePartyKind::ipkBuyer, a) << MakePartyEntry(TInvoicePartyKind::ipkThirdParty, third)
                << MakePartyEntry(TInvoicePartyKind::ipkBuyer, a);
    inv.SetParty(TInvoicePartyKind::ipkBuyer, b);
    EXPECT_EQ(PartyEntriesOfKind(inv.Parties, TInvoicePartyKind::ipkBuyer).size(), 1);
    EXPECT_EQ(inv.Party(TInvoicePartyKind::ipkBuyer).Name, QStringLiteral("B"));
    EXPECT_FALSE(inv.HasParty(TInvoicePartyKind::ipkSeller));
    const TInvoiceParties parties = inv.GetParties();
    EXPECT_EQ(parties.Buyer.Name, QStringLiteral("B"));
    ASSERT_EQ(parties.ThirdParties.size(), 1);
    EXPECT_EQ(parties.ThirdParties[0].Name, QStringLiteral("C"));

    // SetParty left two entries, the third party at 0 and the new buyer at 1, so index 2 is the
    // first invalid one.
    EXPECT_EQ(MessageOf<ERangeError>([&] { DeletePartyEntry(inv.Parties, 2); }),
              QStringLiteral("Indeks 2 poza zakresem tablicy (0..1)."));
    DeletePartyEntry(inv.Parties, 0);
    EXPECT_EQ(inv.Parties.size(), 1);

    TInvoiceSummary summary;
    // vsc7 goes in first so that SortSummary has something to reorder. The two vsc1 amounts merge
    // into one item: 100 + 50 = 150 net, and 23 + 11.5 = 34.5 VAT.
    AddToVatSummary(summary, TVatSummaryCategory::vsc7, Amount("10"), {}, {});
    AddToVatSummary(summary, TVatSummaryCategory::vsc1, Amount("100"), Amount("23"), Amount("1"));
    AddToVatSummary(summary, TVatSummaryCategory::vsc1, Amount("50"), Amount("11.5"), {});
    SortSummary(summary);
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary[0].Category, TVatSummaryCategory::vsc1);
    EXPECT_EQ(summary[0].Net, Amount("150"));
    EXPECT_EQ(SummaryNet(summary), Amount("160"));
    EXPECT_EQ(SummaryVat(summary), Amount("34.5"));

    // The first account belongs to a factor and the second has a blank number, so index 2 is the
    // first usable one. Once it is removed, no seller account is left.
    TInvoiceBankAccounts accounts{{true, QStringLiteral("1"), {}, 0, {}, {}}, {false, QStringLiteral("  "), {}, 0, {}, {}},
                                  {false, QStringLiteral("PL61"), {}, 0, {}, {}}};
    EXPECT_EQ(SellerBankAccountIndex(accounts), 2);
    accounts.removeLast();
    EXPECT_FALSE(HasSellerBankAccount(accounts));
}

} // namespace
