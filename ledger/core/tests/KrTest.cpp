/*
 * Exercises the bookkeeping enumerations, account-number functions, record types and named bags
 * from uKr.h in memory, with no database. Stored codes go in and typed errors, captions or codes
 * come out; the validators return a message that is empty when the input is valid. Records are
 * filled field by field and often reused, so a later check depends on the values left by the
 * earlier ones. Expected Polish messages are compared whole, so a change of wording in the library
 * has to be repeated here.
 */
#include "ledger/core/uKr.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Amounts are written as text so that expectations such as 99.99 never pass through a binary
// floating-point literal.
Currency Amt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

// A reader given an unknown code must throw EKrError with the number in its message, rather than
// cast the number to an enumerator.
TEST(KrEnumerations, StoredCodesOutsideTheEnumerationRaiseItsMessage)
{
    struct Case {
        std::function<void()> Read;
        const char* Message;
    };
    // Codes sit just outside the accepted range: source kind 21 is read successfully in the next
    // test, so 22 is the first one past it, and legal form 12 is valid while 13 is not.
    const Case cases[] = {
        {[] { KrSideFromDb(3); }, "Nieznany kod strony zapisu: 3."},
        {[] { KrSideFromDb(0); }, "Nieznany kod strony zapisu: 0."},
        {[] { KrSourceKindFromDb(22); }, "Nieznany kod źródła dokumentu księgowego: 22."},
        {[] { KrSourceKindFromDb(-1); }, "Nieznany kod źródła dokumentu księgowego: -1."},
        {[] { KrPersonRoleFromDb(0); }, "Nieznany kod funkcji osoby: 0."},
        {[] { KrLegalFormFromDb(13); }, "Nieznany kod formy prawnej: 13."},
        {[] { KrUnitTypeFromDb(5); }, "Nieznany kod typu jednostki: 5."},
        {[] { KrIncomeVariantFromDb(3); }, "Nieznany kod wariantu rachunku zysków i strat: 3."},
        {[] { KrCostVariantFromDb(4); }, "Nieznany kod ewidencji kosztów: 4."},
        {[] { KrFxTaxMethodFromDb(0); }, "Nieznany kod metody różnic kursowych: 0."},
        {[] { KrYearStateFromDb(3); }, "Nieznany kod stanu roku obrotowego: 3."},
        {[] { KrAccountKindFromDb(7); }, "Nieznany kod rodzaju konta: 7."},
        {[] { KrDictionaryKindFromDb(10); }, "Nieznany kod słownika analityki: 10."},
        {[] { KrTaxCategoryFromDb(5); }, "Nieznany kod kategorii podatkowej: 5."},
        {[] { KrIncomeSourceFromDb(3); }, "Nieznany kod źródła przychodów: 3."},
        {[] { KrJournalKindFromDb(11); }, "Nieznany kod rodzaju dziennika: 11."},
        {[] { KrDocumentStateFromDb(0); }, "Nieznany kod stanu dokumentu księgowego: 0."},
    };
    for (const Case& c : cases) {
        try {
            // Reaching the statement after Read means nothing was thrown. ADD_FAILURE is
            // non-fatal, so the remaining rows still run.
            c.Read();
            ADD_FAILURE() << c.Message;
        } catch (const EKrError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

// Pins the numbers kept in storage. Reordering or inserting enumerators so that these values shift
// would make existing rows read back as something else.
TEST(KrEnumerations, CodesRoundTripByTheirScheme)
{
    EXPECT_EQ(KrSideFromDb(1), ksDebit);
    EXPECT_EQ(KrSideToDb(ksCredit), 2);
    EXPECT_EQ(KrSourceKindFromDb(21), kskBusinessTrip);
    EXPECT_EQ(KrSourceKindCaption(kskBusinessTrip), QStringLiteral("Delegacja"));
    // Zero is a real value for the legal form, unlike the side or the person role, whose readers
    // reject it.
    EXPECT_EQ(KrLegalFormFromDb(0), klfNone);
    EXPECT_EQ(KrLegalFormFromDb(12), klfOther);
    EXPECT_EQ(KrPersonRoleFromDb(4), kprBookkeeper);
    EXPECT_EQ(KrYearStateToDb(kysOpen), 1);
    EXPECT_EQ(KrUnitTypeToDb(kutSmall), 2);
    EXPECT_EQ(KrDictionaryKindToDb(kdkCurrency), 9);
    EXPECT_EQ(KrJournalKindCaption(kjkGeneral), QStringLiteral("Polecenia księgowania"));
    EXPECT_EQ(KrJournalKindCode(kjkClosing), QStringLiteral("ZAM"));
    EXPECT_EQ(KrSideCaption(ksDebit), QStringLiteral("Wn"));
    EXPECT_EQ(KrSideOpposite(ksDebit), ksCredit);
    EXPECT_FALSE(KrLegalFormIsCitPayer(klfGeneralPartnership));
    EXPECT_FALSE(KrLegalFormIsCitPayer(klfProfessionalPartnership));
    EXPECT_TRUE(KrLegalFormIsCitPayer(klfFoundation));
    EXPECT_TRUE(KrAccountKindIsBalance(kakAssetLiability));
    // An off-balance account is neither a balance nor a result account, so one predicate can't be
    // replaced by the negation of the other.
    EXPECT_FALSE(KrAccountKindIsBalance(kakOffBalance));
    EXPECT_FALSE(KrAccountKindIsResult(kakOffBalance));

    // Starts from an unrelated value so that both writes show: a match sets kdkContractor after
    // trimming and ignoring case, and a failed lookup resets the variable to kdkNone instead of
    // leaving the previous match.
    TKrDictionaryKind kind = kdkCash;
    EXPECT_TRUE(KrDictionaryKindFromCode(QStringLiteral(" kontrahent "), kind));
    EXPECT_EQ(kind, kdkContractor);
    EXPECT_FALSE(KrDictionaryKindFromCode(QString(), kind));
    EXPECT_EQ(kind, kdkNone);
    EXPECT_EQ(KrDictionaryKindCode(kdkFixedAsset), QStringLiteral("SRODEK_TRWALY"));
    EXPECT_TRUE(KrDictionaryKindCode(kdkNone).isEmpty());
}

TEST(KrEnumerations, RoundAmountHalvesAwayFromZero)
{
    // Ties move away from zero on both sides: 1.2350 gives 1.24 and -1.2350 gives -1.24, where
    // rounding up would give -1.23. Below the tie, 0.0049 drops to zero, and 99.9950 carries into
    // the whole part.
    const std::pair<const char*, const char*> cases[] = {
        {"-0.005", "-0.01"}, {"0.005", "0.01"}, {"0.0049", "0.00"}, {"1.2350", "1.24"},
        {"-1.2350", "-1.24"}, {"0", "0"},       {"-0.0049", "0"},   {"99.9950", "100.00"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RoundAmount(Amt(in)), Amt(out)) << in;
}

TEST(KrAccountNumbers, NormalizeAndValidate)
{
    // Spaces inside the number go as well as those around it, and letters become upper case.
    EXPECT_EQ(NormalizeAccountNumber(QStringLiteral(" 201 - ab 1 ")), QStringLiteral("201-AB1"));
    const QString emptySegment =
        QString::fromUtf8("Numer konta zawiera pusty segment (dwa znaki „-” obok siebie albo „-” na końcu).");
    // An empty expected message means the number is valid. Limits are probed one step over: 6
    // digits against 5, a 21-character segment against 20, 7 levels against 6. The last row has 4
    // + 47 = 51 characters and also breaks the digit and segment rules, yet must report the total
    // length.
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("Podaj numer konta.")},
        {QStringLiteral("201-"), emptySegment},
        {QStringLiteral("-201"), emptySegment},
        {QStringLiteral("201--1"), emptySegment},
        {QStringLiteral("2010-01"), QString()},
        {QStringLiteral("201-ab-Z9"), QString()},
        {QStringLiteral("201010"), QString::fromUtf8("Konto syntetyczne może mieć najwyżej 5 cyfr.")},
        {QStringLiteral("20A"), QString::fromUtf8("Konto syntetyczne (pierwszy segment numeru) może zawierać tylko cyfry.")},
        {QString::fromUtf8("201-Łódź"), QString::fromUtf8("Analityka konta może zawierać tylko cyfry i litery bez polskich znaków.")},
        {QStringLiteral("201-") + QString(21, u'1'), QString::fromUtf8("Segment analityki może mieć najwyżej 20 znaków.")},
        {QStringLiteral("1-2-3-4-5-6-7"), QString::fromUtf8("Konto może mieć najwyżej 6 poziomów.")},
        // length is checked before any segment
        {QStringLiteral("20A-") + QString(47, u'1'), QString::fromUtf8("Numer konta może mieć najwyżej 50 znaków.")},
    };
    for (const auto& [number, message] : cases)
        EXPECT_EQ(ValidateAccountNumber(number), message) << qPrintable(number);
    EXPECT_TRUE(IsValidAccountNumber(QStringLiteral(" 201 - 01 ")));
}

TEST(KrAccountNumbers, SegmentsGroupsAndAncestry)
{
    EXPECT_EQ(AccountLevel(QString()), 0);
    EXPECT_EQ(AccountLevel(QStringLiteral("201-01-05")), 3);
    EXPECT_EQ(ParentAccountNumber(QStringLiteral("201-01-05")), QStringLiteral("201-01"));
    EXPECT_TRUE(ParentAccountNumber(QStringLiteral("201")).isEmpty());
    EXPECT_EQ(SyntheticAccountNumber(QStringLiteral("201-01")), QStringLiteral("201"));
    EXPECT_EQ(AccountGroup(QStringLiteral("201")), 2);
    // The group is the leading digit; -1 marks a number that has none, including an empty one.
    EXPECT_EQ(AccountGroup(QStringLiteral("X01")), -1);
    EXPECT_EQ(AccountGroup(QString()), -1);
    EXPECT_TRUE(AccountIsUnder(QStringLiteral("201-01"), QStringLiteral("201")));
    // Ancestry goes by whole segments. 2010 begins with the text 201 but is a separate synthetic
    // account, so a plain prefix test would be wrong here.
    EXPECT_FALSE(AccountIsUnder(QStringLiteral("2010"), QStringLiteral("201")));
    // An account counts as being under itself, while an empty ancestor matches nothing.
    EXPECT_TRUE(AccountIsUnder(QStringLiteral("201"), QStringLiteral("201")));
    EXPECT_FALSE(AccountIsUnder(QStringLiteral("201"), QString()));
    EXPECT_TRUE(AccountIsUnder(QStringLiteral("201-ab"), QStringLiteral(" 201 ")));
}

TEST(KrRecords, DocumentBalanceComparesEveryCurrencyOnce)
{
    TKrDocument d;
    InitKrDocument(d, 1, 1);
    // A document without entries counts as balanced.
    EXPECT_TRUE(d.IsBalanced());
    // AddEntry returns the zero-based position in Entries, whereas Lp counts from 1, so the second
    // entry has index 1 and Lp 2.
    const int wn = d.AddEntry(ksDebit, 10, Amt("100.00"), QStringLiteral("Wn"));
    const int ma = d.AddEntry(ksCredit, 11, Amt("100.00"), QStringLiteral("Ma"));
    EXPECT_EQ(d.Entries.at(ma).Lp, 2);
    EXPECT_TRUE(d.IsBalanced());

    // Base amounts still agree at 100.00, so only the currency totals can break the balance: 25.00
    // against 24.00. EUR and eur must fall into one total, otherwise equal amounts would not
    // cancel out.
    d.Entries[wn].CurrencyCode = QStringLiteral("EUR");
    d.Entries[wn].CurrencyAmount = Amt("25.00");
    d.Entries[ma].CurrencyCode = QStringLiteral("eur");
    d.Entries[ma].CurrencyAmount = Amt("24.00");
    EXPECT_FALSE(d.IsBalanced());
    d.Entries[ma].CurrencyAmount = Amt("25.00");
    EXPECT_TRUE(d.IsBalanced());

    // Now the currency sides match and the base amounts don't. Difference is debit minus credit:
    // 100.00 - 99.99 = 0.01.
    d.Entries[ma].Amount = Amt("99.99");
    EXPECT_FALSE(d.IsBalanced());
    EXPECT_EQ(d.Difference(), Amt("0.01"));

    // Deletions work on a copy. With two entries the valid indexes are 0 and 1, so 2 is the first
    // one rejected.
    TKrEntries entries = d.Entries;
    EXPECT_THROW(TKrEntryArrayHelper::Delete(entries, 2), ERangeError);
    try {
        TKrEntryArrayHelper::Delete(entries, -1);
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Indeks -1 poza zakresem tablicy (0..1)."));
    }
    TKrEntryArrayHelper::Delete(entries, 0);
    EXPECT_EQ(TKrEntryArrayHelper::Count(entries), 1);
    EXPECT_EQ(entries.at(0).Description, QStringLiteral("Ma"));
}

TEST(KrRecords, FiscalYearRulesAndNames)
{
    TKrYear y;
    InitKrYear(y, 1, EncodeDate(2024, 7, 1), EncodeDate(2025, 12, 31));
    EXPECT_EQ(y.State, kysOpen);
    EXPECT_EQ(y.UnitType, kutSmall);
    // July to December 2024 is 6 months and 2025 adds 12, a long first year within the 23-month
    // limit.
    EXPECT_EQ(y.MonthCount(), 18);
    EXPECT_TRUE(y.Validate().isEmpty());
    EXPECT_EQ(y.CalendarName(), QStringLiteral("2024/2025"));

    // Ranges are picked to meet the rules other than the one reported. January 2024 to December
    // 2025 is 24 months, one too many; the reversed range still starts and ends on month
    // boundaries; a date of 0 stands for one not given.
    const struct {
        TDateTime From, To;
        const char* Message;
    } cases[] = {
        {EncodeDate(2024, 1, 1), EncodeDate(2025, 12, 31), "Rok obrotowy może mieć najwyżej 23 miesiące."},
        {EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 30), "Rok obrotowy kończy się ostatniego dnia miesiąca."},
        {EncodeDate(2025, 1, 2), EncodeDate(2025, 12, 31), "Rok obrotowy zaczyna się pierwszego dnia miesiąca."},
        {EncodeDate(2100, 1, 1), EncodeDate(2100, 12, 31), "Rok obrotowy może kończyć się najpóźniej 31.12.2099."},
        {EncodeDate(2025, 2, 1), EncodeDate(2025, 1, 31), "Koniec roku obrotowego jest wcześniejszy niż początek."},
        {0, EncodeDate(2025, 1, 31), "Podaj daty początku i końca roku obrotowego."},
    };
    for (const auto& c : cases) {
        InitKrYear(y, 1, c.From, c.To);
        EXPECT_EQ(y.Validate(), QString::fromUtf8(c.Message));
    }
    InitKrYear(y, 1, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    EXPECT_EQ(y.CalendarName(), QStringLiteral("2025"));
    EXPECT_EQ(y.DisplayName(), QStringLiteral("2025"));
    // The end date is stored as midnight, so 23:59 on the last day is numerically later. Contains
    // must compare days, or entries timed on that day would fall outside the year.
    EXPECT_TRUE(y.Contains(EncodeDateTime(2025, 12, 31, 23, 59, 0, 0)));
    y.Name = QString(21, u'x');
    EXPECT_EQ(y.Validate(), QString::fromUtf8("Nazwa roku obrotowego może mieć najwyżej 20 znaków."));

    TKrPeriod p;
    p.DateFrom = EncodeDate(2025, 3, 1);
    p.Number = 3;
    EXPECT_EQ(p.Caption(), QStringLiteral("03/2025"));
    // Numbers 0 and 99 are special periods for the opening balance and the year closing; their
    // captions ignore DateFrom, which is still March.
    p.Number = 0;
    EXPECT_EQ(p.Caption(), QStringLiteral("BO"));
    p.Number = 99;
    EXPECT_EQ(p.Caption(), QString::fromUtf8("Zamknięcie roku"));
}

TEST(KrRecords, AccountCompanyPersonJournalAndTurnover)
{
    TKrAccount a;
    InitKrAccount(a, 1, 2);
    a.Number = QStringLiteral("401");
    a.Name = QStringLiteral("Zużycie materiałów");
    a.Kind = kakCost;
    // The tax category has to suit the account kind, so a revenue category on a cost account is
    // refused.
    a.TaxCategory = ktcNonTaxableRevenue;
    EXPECT_EQ(a.Validate(), QString::fromUtf8("Konto kosztowe nie może mieć kategorii przychodu."));
    a.TaxCategory = ktcNone;
    EXPECT_TRUE(a.Validate().isEmpty());
    // Validate doesn't fold case, so a lower-case code is an error. PLN is accepted but doesn't
    // make the account a currency account.
    a.CurrencyCode = QStringLiteral("eur");
    EXPECT_EQ(a.Validate(), QString::fromUtf8("Kod waluty konta ma 3 wielkie litery (np. EUR)."));
    a.CurrencyCode = QStringLiteral("PLN");
    EXPECT_TRUE(a.Validate().isEmpty());
    EXPECT_FALSE(a.IsCurrency());
    a.MarkerS12_3 = QString(41, u'M');
    EXPECT_EQ(a.Validate(), QString::fromUtf8("Znacznik JPK_KR_PD może mieć najwyżej 40 znaków."));

    TKrCompanyData c;
    c.CompanyId = 1;
    c.Krs = QStringLiteral("00001234AB");
    EXPECT_EQ(c.Validate(), QString::fromUtf8("Numer KRS może zawierać tylko cyfry."));
    // Validate returns a single message, so the KRS number is corrected first to let the negative
    // capital be reported.
    c.Krs = QStringLiteral("0000123456");
    c.ShareCapital = Amt("-0.01");
    EXPECT_EQ(c.Validate(), QString::fromUtf8("Kapitał zakładowy nie może być ujemny."));

    TKrPerson p;
    p.CompanyId = 1;
    p.FirstName = QStringLiteral(" Jan ");
    p.LastName = QStringLiteral(" Kowalski ");
    p.DateFrom = EncodeDate(2025, 1, 1);
    EXPECT_EQ(p.FullName(), QStringLiteral("Jan Kowalski"));
    // DateTo has not been set, which leaves the function open-ended.
    EXPECT_TRUE(p.IsActiveOn(EncodeDateTime(2030, 1, 1, 12, 0, 0, 0)));
    EXPECT_FALSE(p.IsActiveOn(EncodeDate(2024, 12, 31)));
    p.DateTo = EncodeDate(2024, 12, 31);
    EXPECT_EQ(p.Validate(), QString::fromUtf8("Data końcowa pełnienia funkcji jest wcześniejsza niż początkowa."));

    TKrJournal j;
    // Code and NumberPattern are filled from the journal kind, and the result is already valid.
    InitKrJournal(j, 1, kjkBank);
    EXPECT_EQ(j.Code, QStringLiteral("BANK"));
    EXPECT_EQ(j.NumberPattern, QStringLiteral("{KOD}/{NR}/{RRRR}"));
    EXPECT_TRUE(j.Validate().isEmpty());
    j.Code = QStringLiteral("ABCDEFGHIJK");
    EXPECT_EQ(j.Validate(), QString::fromUtf8("Skrót dziennika może mieć najwyżej 10 znaków."));

    TKrTurnover t;
    t.OpeningDebit = Amt("100");
    t.CumulativeCredit = Amt("30");
    // Balance is debit less credit, opening included: 100 - 30 = 70. The side without a surplus
    // reports zero, not -70.
    EXPECT_EQ(t.Balance(), Amt("70"));
    EXPECT_EQ(t.DebitBalance(), Amt("70"));
    EXPECT_EQ(t.CreditBalance(), Currency());
}

TEST(KrNamedBags, SettersStoreUpperCaseAndLookUpsIgnoreCase)
{
    TKrNamedValues values;
    TKrNamedValueArrayHelper::SetValue(values, QStringLiteral(" netto "), Amt("100"));
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values.at(0).Name, QStringLiteral("NETTO"));
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(values, QStringLiteral("Netto")), Amt("100"));
    // Setting an existing name replaces its value, so the size stays 1.
    TKrNamedValueArrayHelper::SetValue(values, QStringLiteral("NETTO"), Amt("50"));
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values.at(0).Value, Amt("50"));
    // A missing name reads as zero, the same as a stored zero; Has tells whether the name is
    // present.
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(values, QStringLiteral("VAT")), Currency());
    // Add keeps the name as given, so a name with spaces around is never found
    TKrNamedValueArrayHelper::Add(values, {QStringLiteral(" brutto"), Amt("1")});
    EXPECT_FALSE(TKrNamedValueArrayHelper::Has(values, QStringLiteral("brutto")));

    TKrNamedIds ids;
    TKrNamedIdArrayHelper::SetId(ids, QStringLiteral("kontrahent"), 7);
    TKrNamedIdArrayHelper::SetId(ids, QStringLiteral("kasa"), 8);
    TKrNamedIdArrayHelper::SetId(ids, QStringLiteral("pracownik"), 9);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(ids, QStringLiteral("Kontrahent")), 7);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(ids, QStringLiteral("URZAD")), 0);
    EXPECT_THROW(TKrNamedIdArrayHelper::Delete(ids, -1), ERangeError);
    EXPECT_THROW(TKrNamedIdArrayHelper::Delete(ids, 3), ERangeError);
    // Deletion closes the gap and keeps the order; moving the last item into the hole would put
    // PRACOWNIK first.
    TKrNamedIdArrayHelper::Delete(ids, 0);
    EXPECT_EQ(ids.at(0).Name, QStringLiteral("KASA"));
    EXPECT_EQ(ids.at(1).Name, QStringLiteral("PRACOWNIK"));

    TKrNamedTexts texts;
    TKrNamedTextArrayHelper::SetText(texts, QStringLiteral("opis"), QStringLiteral("a"));
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(texts, QStringLiteral(" OPIS ")), QStringLiteral("a"));
    EXPECT_TRUE(TKrNamedTextArrayHelper::TextOf(texts, QStringLiteral("inne")).isEmpty());
}
