/*
 * Checks how register entries become the whole-zloty positions of a VAT declaration and which
 * requests are refused before a file is written. Calculate works on entries directly, while
 * Declaration on a request also applies the refund, the offset and the correction reason. Check
 * returns the first blocking message or an empty text, and Build must throw with that same
 * message. The check cases all start from one valid refund request with a surplus of 1,200 zł and
 * change as little as they need, so the amounts and document numbers set by the helpers reappear
 * in the expected messages.
 */
#include "JpkVatTestSupport.h"

#include <functional>

namespace {

using enum TJpkField;

// Puts the net amount into ANetField and the tax into the field JpkNextFieldForTest gives for it,
// jf20 for the default jf19. ANetField must therefore be the net half of a net and tax pair.
TVatRegisterEntry JpkDeclSale(const char* ANet, const char* ATax, TJpkField ANetField = jf19)
{
    // The number FV/S is quoted in expected messages of the check cases, as is FZ/P of the
    // purchase helper, so renaming either breaks them.
    TVatRegisterEntry e = JpkTestSale(2026, 3, QStringLiteral("FV/S"), 10);
    JpkTestSet(e, ANetField, ANet);
    JpkTestSet(e, JpkNextFieldForTest(ANetField), ATax);
    return e;
}

TVatRegisterEntry JpkDeclPurchase(const char* ANet, const char* ATax)
{
    TVatRegisterEntry e = JpkTestPurchase(2026, 3, QStringLiteral("FZ/P"), 10);
    JpkTestSet(e, jf42, ANet);
    JpkTestSet(e, jf43, ATax);
    return e;
}

// Output tax 300, input tax 1,000: with a relief of 500 the surplus P_53 is 1,200.
TJpkVatRequest JpkRefundRequest()
{
    // March 2026 falls under schema version 3, which the cases about the 60-day term and K_360
    // depend on.
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 3, JpkTestCompany(), QStringLiteral("1471"));
    // The check cases address these by position: index 0 is the sale FV/S, index 1 the purchase
    // FZ/P.
    r.Entries = {JpkDeclSale("1304.35", "300.00"), JpkDeclPurchase("4347.83", "1000.00")};
    // A separate copy, so a case can change the register rows without touching the declaration's
    // entries, or the reverse.
    r.DeclarationEntries = r.Entries;
    // Input tax exceeds output tax by 700, so there is no tax to set the relief against and all of
    // it joins the surplus: 1000 - 300 + 500 = 1200.
    r.CashRegisterRelief = 500;
    return r;
}

} // namespace

TEST(JpkVatDeclarationTest, RoundToZlotyCutsToGroszeThenRoundsHalfAwayFromZero)
{
    // The amounts with four decimals show the order of the two steps. 0.4999 is cut to 0.49 and
    // gives 0, whereas rounding it to grosze first would make 0.50 and then 1. Halves move away
    // from zero on both sides: 10.50 gives 11 and -10.50 gives -11.
    const struct {
        const char* Amount;
        std::int64_t Zloty;
    } cases[] = {{"0.50", 1},    {"-0.50", -1},   {"0.4999", 0},    {"10.4999", 10}, {"0.0050", 0}, {"10.49", 10},
                 {"10.50", 11},  {"-10.49", -10}, {"-10.50", -11},  {"12.3456", 12}, {"0", 0},      {"-0.4999", 0},
                 {"123456789.50", 123456790}};
    for (const auto& c : cases)
        EXPECT_EQ(TJpkVatDeclaration::RoundToZloty(JpkTestAmount(c.Amount)), c.Zloty) << c.Amount;
}

TEST(JpkVatDeclarationTest, PositionsFromTheRegister)
{
    // Expect looks only at the positions its case is about; the checks common to all cases are in
    // the loop below.
    struct TCase {
        const char* Name;
        TVatRegisterEntries Entries;
        std::int64_t Relief;
        std::function<void(const TJpkVatDeclaration&)> Expect;
    };
    TVatRegisterEntry fp = JpkDeclSale("1000.00", "230.00");
    // An invoice issued to a receipt. Its 1000.00 and 230.00 must not reach the declaration, which
    // the FP case below confirms.
    fp.SalesDocument = TJpkSalesDocument::jsdReceiptInvoice;
    TVatRegisterEntry noDue = JpkDeclSale("-100.00", "-23.00");
    noDue.Correction89a = true;
    // Only a payment date is given here, which keeps this correction out of P_68 and P_69.
    noDue.Correction89aPaymentDate = EncodeDate(2026, 3, 5);
    TVatRegisterEntry due = noDue;
    // Copied from the entry above, so the payment date has to be cleared before the due date takes
    // its place.
    due.Correction89aPaymentDate = 0;
    due.Correction89aDueDate = EncodeDate(2025, 9, 1);
    TVatRegisterEntry positive = due;
    // Chosen to outweigh the -100.00 and -23.00 of the other correction: together they make 50.00
    // and 11.50, both above zero.
    JpkTestSet(positive, jf19, "150.00");
    JpkTestSet(positive, jf20, "34.50");

    const std::vector<TCase> cases = {
        {"two K_19 of 100.30 round once", {JpkDeclSale("100.30", "23.07"), JpkDeclSale("100.30", "23.07")}, 0,
         [](const TJpkVatDeclaration& d) {
             // The sum is rounded, not each entry: 100.30 + 100.30 = 200.60 gives 201, while
             // rounding each one first would give 200. The tax of 46.14 gives 46.
             EXPECT_EQ(d.Field(jf19), 201);
             EXPECT_EQ(d.Field(jf20), 46);
             EXPECT_EQ(d.P37, 201);
             EXPECT_EQ(d.P38, 46);
         }},
        {"relief partly used", {JpkDeclSale("4347.83", "1000.00"), JpkDeclPurchase("1304.35", "300.00")}, 900,
         [](const TJpkVatDeclaration& d) {
             // Tax of 1000 - 300 = 700 is left to pay. The relief of 900 covers all 700 (P_49),
             // and the unused 200 goes to P_52 and from there into the surplus P_53.
             EXPECT_EQ(d.P38, 1000);
             EXPECT_EQ(d.P48, 300);
             EXPECT_EQ(d.P49, 700);
             EXPECT_EQ(d.P52, 200);
             EXPECT_EQ(d.P51, 0);
             EXPECT_EQ(d.P53, 200);
         }},
        {"relief wholly carried", {JpkDeclSale("1304.35", "300.00"), JpkDeclPurchase("4347.83", "1000.00")}, 500,
         [](const TJpkVatDeclaration& d) {
             // With 300 of output and 1000 of input tax nothing is left to pay, so P_49 is 0 and
             // the whole relief of 500 is added to the surplus of 700.
             EXPECT_EQ(d.P49, 0);
             EXPECT_EQ(d.P52, 500);
             EXPECT_EQ(d.P51, 0);
             EXPECT_EQ(d.P53, 1200);
         }},
        {"tax due without relief", {JpkDeclSale("4347.83", "1000.00"), JpkDeclPurchase("1304.35", "300.00")}, 0,
         [](const TJpkVatDeclaration& d) {
             // The full difference 1000 - 300 is due, which leaves nothing to carry forward.
             EXPECT_EQ(d.P51, 700);
             EXPECT_EQ(d.P53, 0);
             EXPECT_EQ(d.P62, 0);
         }},
        {"negative relief counts as none", {JpkDeclSale("100.00", "23.00")}, -40,
         [](const TJpkVatDeclaration& d) {
             // The relief of -40 must not raise the tax due: it stays at 23, not 63.
             EXPECT_EQ(d.P49, 0);
             EXPECT_EQ(d.P52, 0);
             EXPECT_EQ(d.P51, 23);
         }},
        {"FP sale left out, purchase counted", {fp, JpkDeclPurchase("100.00", "23.00")}, 0,
         [](const TJpkVatDeclaration& d) {
             // Only the purchase's 23 is left once the FP sale is skipped. Counting that sale
             // would turn the surplus of 23 into 207 to pay.
             EXPECT_EQ(d.Field(jf19), 0);
             EXPECT_EQ(d.Field(jf20), 0);
             EXPECT_EQ(d.P37, 0);
             EXPECT_EQ(d.P38, 0);
             EXPECT_EQ(d.Field(jf43), 23);
             EXPECT_EQ(d.P48, 23);
             EXPECT_EQ(d.P53, 23);
         }},
        {"art. 89a without a due date", {noDue}, 0,
         [](const TJpkVatDeclaration& d) {
             EXPECT_EQ(d.P68, 0);
             EXPECT_EQ(d.P69, 0);
             // The entry still lowers P_19 like an ordinary correction; it is missing only from
             // the two extra positions.
             EXPECT_EQ(d.Field(jf19), -100);
         }},
        {"art. 89a with a due date", {noDue, due}, 0,
         [](const TJpkVatDeclaration& d) {
             // Both corrections are in the entries, but only the one with a due date counts, so
             // the result is -100 and not -200.
             EXPECT_EQ(d.P68, -100);
             EXPECT_EQ(d.P69, -23);
         }},
        {"art. 89a corrections summing above zero", {due, positive}, 0,
         [](const TJpkVatDeclaration& d) {
             // The two corrections add up to 50.00 and 11.50. These positions do not go above
             // zero, so both are reported as 0.
             EXPECT_EQ(d.P68, 0);
             EXPECT_EQ(d.P69, 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TJpkVatDeclaration d = TJpkVatDeclaration::Calculate(c.Entries, 0, 0, TJpkVatRefundTerm::jrtNone, c.Relief);
        // No case sets a margin amount, so a value here would mean that something leaked in from
        // another field.
        EXPECT_EQ(d.Field(jfSalesMargin), 0);
        EXPECT_EQ(d.Field(jfPurchaseMargin), 0);
        c.Expect(d);
    }
}

TEST(JpkVatDeclarationTest, RequestFillsRefundOffsetAndReasonOnlyWhenTheyApply)
{
    TJpkVatRequest r = JpkRefundRequest();
    // The offset, its obligation and the reason are all filled in before there is a refund or a
    // correction, to see that the request leaves them out of the declaration.
    r.RefundOffset = 300;
    r.RefundOffsetObligation = QStringLiteral("  CIT  ");
    r.CorrectionReason = QStringLiteral("  pomyłka  ");
    r.Flags.Include(TJpkVatDeclarationFlag::jdfArt136);
    // The first result is taken while Refund is still 0 and the purpose is a filing. The flag does
    // not depend on either and is passed on.
    TJpkVatDeclaration d = r.Declaration();
    EXPECT_EQ(d.P60, 0) << "no refund, no offset";
    EXPECT_TRUE(d.P61.isEmpty());
    EXPECT_TRUE(d.CorrectionReason.isEmpty()) << "a filing drops the reason";
    EXPECT_TRUE(d.Flags.Contains(TJpkVatDeclarationFlag::jdfArt136));

    // Of the surplus of 1200, 1000 is refunded and 200 carried forward. The offset of 300 is a
    // part of the refund, so it does not lower P_62 any further.
    r.Refund = 1000;
    r.RefundTerm = TJpkVatRefundTerm::jrt25Days;
    r.Purpose = TJpkVatPurpose::jpCorrection;
    d = r.Declaration();
    EXPECT_EQ(d.P54, 1000);
    EXPECT_EQ(d.P62, 200);
    EXPECT_EQ(d.P60, 300);
    // The blanks around both texts were put there on purpose and must be gone from the
    // declaration.
    EXPECT_EQ(d.P61, "CIT");
    EXPECT_EQ(d.CorrectionReason, QString::fromUtf8("pomyłka"));
}

TEST(JpkVatDeclarationTest, SchemaVersionsAndDeclarationMonths)
{
    // The rows stand on both sides of each limit: version 2 runs from January 2022 to January
    // 2026, version 3 from February 2026 to December 2050. Zero means that no schema applies,
    // which is also the answer for months 0 and 13.
    const struct {
        int Year, Month, Version;
    } versions[] = {{2050, 12, 3}, {2051, 1, 0}, {2021, 12, 0}, {2022, 1, 2}, {2026, 1, 2},
                    {2026, 2, 3},  {2027, 1, 3}, {2026, 0, 0},  {2026, 13, 0}};
    for (const auto& v : versions)
        EXPECT_EQ(JpkVatSchemaVersionFor(v.Year, v.Month), v.Version) << v.Month << "." << v.Year;

    for (int month = 1; month <= 12; ++month) {
        const TJpkVatRequest m = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, month, JpkTestCompany(), "1471");
        const TJpkVatRequest k = TJpkVatRequest::Make(TJpkVatVariant::jvQuarterly, 2026, month, JpkTestCompany(), "1471");
        EXPECT_TRUE(m.HasDeclaration()) << month;
        // A quarterly taxpayer declares in months 3, 6, 9 and 12 only; the other months carry just
        // the register.
        EXPECT_EQ(k.HasDeclaration(), month % 3 == 0) << month;
    }
}

TEST(JpkVatDeclarationTest, MakeFillsTheDefaults)
{
    // Make takes CreatedAt from the clock, so the fake one must be in place before the request is
    // made.
    TFakeClock clock(QDateTime(QDate(2026, 4, 10), QTime(9, 30)));
    const TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvQuarterly, 2026, 6, JpkTestPerson(), "0271");
    EXPECT_EQ(r.SystemName, "QEV Solvik");
    EXPECT_EQ(r.CreatedAt, EncodeDateTime(2026, 4, 10, 9, 30, 0, 0));
    EXPECT_EQ(r.Purpose, TJpkVatPurpose::jpFiling);
    EXPECT_EQ(r.Taxpayer.LastName, "Kowalski");
    EXPECT_TRUE(r.IsNaturalPerson());
    EXPECT_EQ(r.DeclarationSymbol(), "VAT-7K");
    // The argument is the schema version, while the number in brackets belongs to the declaration
    // form and is counted separately.
    EXPECT_EQ(r.DeclarationSystemCode(3), "VAT-7K (17)");
    EXPECT_EQ(TJpkVatBuilder::SystemCodes(TJpkVatVariant::jvMonthly), QStringList({"JPK_V7M (2)", "JPK_V7M (3)"}));
    EXPECT_EQ(JpkVatPurposeCode(TJpkVatPurpose::jpCorrection), 2);
}

TEST(JpkVatDeclarationTest, CheckGivesTheFirstBlockingReason)
{
    struct TCase {
        const char* Name;
        std::function<void(TJpkVatRequest&)> Change;
        const char* Message; // empty: passes
    };
    // Each case works on its own valid request, and an empty message means it must still pass.
    // Limits are tried from both sides: the phone of 16 characters is written with blanks around
    // it, 18 in all, and passes because it is trimmed before it is measured, while 17 are refused.
    const std::vector<TCase> cases = {
        {"valid", [](TJpkVatRequest&) {}, ""},
        {"December 2021", [](TJpkVatRequest& r) { r.Year = 2021; r.Month = 12; },
         "Okres JPK_V7: miesiąc od stycznia 2022 r. (JPK_V7(2) do stycznia 2026, JPK_V7(3) od lutego 2026)."},
        {"60 days in version 3", [](TJpkVatRequest& r) { r.RefundTerm = TJpkVatRefundTerm::jrt60Days; },
         "Zwrot w terminie 60 dni (P_57) dotyczy tylko okresów do stycznia 2026 - wybierz inny termin zwrotu."},
        {"K_360 in version 2",
         [](TJpkVatRequest& r) {
             // January 2026 is still version 2. The entries have to move to January with the
             // request, so that K_360 is the only thing wrong with it.
             r.Month = 1;
             for (auto& e : r.Entries)
                 e.Month = 1;
             r.DeclarationEntries = r.Entries;
             // Set only in the declaration's copy of the purchase, which shows that the version
             // rule covers those entries as well as the register rows.
             JpkTestSet(r.DeclarationEntries[1], jf360, "5.00");
         },
         "Dokument FZ/P: pole K_360 istnieje dopiero w JPK_V7(3) (od lutego 2026)."},
        {"office of three digits", [](TJpkVatRequest& r) { r.TaxOfficeCode = "147"; },
         "Podaj kod urzędu skarbowego (4 cyfry) w ustawieniach VAT firmy."},
        {"office with a blank", [](TJpkVatRequest& r) { r.TaxOfficeCode = "1471 "; },
         "Podaj kod urzędu skarbowego (4 cyfry) w ustawieniach VAT firmy."},
        {"NIP with dashes", [](TJpkVatRequest& r) { r.Taxpayer.Nip = "526-025-02-74"; },
         "Firma nie ma poprawnego NIP-u - JPK_VAT składa podatnik z numerem NIP."},
        {"no e-mail", [](TJpkVatRequest& r) { r.Taxpayer.Email = "  "; },
         "Podaj adres e-mail firmy - jest wymagany w JPK_VAT (Plik → Zmień firmę → Dane firmy, pole „E-mail”)."},
        {"phone of 16", [](TJpkVatRequest& r) { r.Taxpayer.Phone = " +48 22 123 45 67 "; }, ""},
        {"phone of 17", [](TJpkVatRequest& r) { r.Taxpayer.Phone = "+48 22 123 45 678"; },
         "Numer telefonu firmy może mieć najwyżej 16 znaków."},
        {"first name without surname", [](TJpkVatRequest& r) { r.Taxpayer.FirstName = "Jan"; },
         "Podaj imię i nazwisko właściciela firmy."},
        {"person without birth date",
         [](TJpkVatRequest& r) {
             // The whole taxpayer is replaced because the birth date is asked of a natural person
             // and the base request is for a company. A date of 0 stands for none.
             r.Taxpayer = JpkTestPerson();
             r.Taxpayer.BirthDate = 0;
         },
         "Podaj datę urodzenia właściciela firmy - jest wymagana w JPK_VAT osoby fizycznej."},
        {"company without name", [](TJpkVatRequest& r) { r.Taxpayer.Name = " "; }, "Podaj pełną nazwę firmy."},
        {"entry of another month", [](TJpkVatRequest& r) { r.Entries[0].Month = 2; },
         "Dokument FV/S należy do okresu 02.2026, a plik dotyczy 03.2026."},
        {"entry without counterparty", [](TJpkVatRequest& r) { r.Entries[1].CounterpartyName.clear(); },
         "Dokument FZ/P: Podaj nazwę kontrahenta."},
        {"declaration entries are not validated", [](TJpkVatRequest& r) { r.DeclarationEntries[1].CounterpartyName.clear(); }, ""},
        {"negative carry-forward", [](TJpkVatRequest& r) { r.CarryForward = -1; },
         "Nadwyżka z poprzedniej deklaracji (P_39) nie może być ujemna."},
        {"negative P_33", [](TJpkVatRequest& r) { JpkTestSet(r.DeclarationEntries[0], jf33, "-10.00"); },
         "Pole P_33 deklaracji nie może być ujemne."},
        {"negative P_360", [](TJpkVatRequest& r) { JpkTestSet(r.DeclarationEntries[0], jf360, "-10.00"); },
         "Pole P_360 deklaracji nie może być ujemne."},
        {"positive P_46", [](TJpkVatRequest& r) { JpkTestSet(r.DeclarationEntries[1], jf46, "10.00"); },
         "Korekta art. 89b ust. 1 (P_46) nie może być dodatnia."},
        {"negative refund", [](TJpkVatRequest& r) { r.Refund = -1; }, "Kwota zwrotu nie może być ujemna."},
        {"refund of the whole surplus",
         [](TJpkVatRequest& r) {
             // Exactly the surplus is the highest refund allowed; the next case goes one zloty
             // above it and is refused.
             r.Refund = 1200;
             r.RefundTerm = TJpkVatRefundTerm::jrt25Days;
         },
         ""},
        {"refund above the surplus",
         [](TJpkVatRequest& r) {
             r.Refund = 1201;
             r.RefundTerm = TJpkVatRefundTerm::jrt25Days;
         },
         "Kwota zwrotu (1201 zł) przekracza nadwyżkę podatku naliczonego (1200 zł)."},
        {"refund without term", [](TJpkVatRequest& r) { r.Refund = 100; }, "Wybierz sposób zwrotu nadwyżki podatku."},
        {"negative relief", [](TJpkVatRequest& r) { r.CashRegisterRelief = -1; },
         "Kwota ulgi na zakup kas rejestrujących nie może być ujemna."},
        {"negative offset", [](TJpkVatRequest& r) { r.RefundOffset = -1; },
         "Kwota zwrotu zaliczanego na poczet przyszłych zobowiązań nie może być ujemna."},
        {"offset without refund", [](TJpkVatRequest& r) { r.RefundOffset = 10; },
         "Zaliczenie zwrotu na poczet przyszłych zobowiązań wymaga kwoty zwrotu (P_54)."},
        {"offset above refund",
         [](TJpkVatRequest& r) {
             r.Refund = 100;
             r.RefundTerm = TJpkVatRefundTerm::jrt15Days;
             // One zloty more than the refund of 100. The refund itself is within the surplus of
             // 1200 and has a term, so only the offset is at fault.
             r.RefundOffset = 101;
         },
         "Kwota zaliczana na poczet przyszłych zobowiązań (101 zł) przekracza kwotę zwrotu (100 zł)."},
        {"offset without obligation",
         [](TJpkVatRequest& r) {
             r.Refund = 100;
             r.RefundTerm = TJpkVatRefundTerm::jrt15Days;
             r.RefundOffset = 50;
             // Blanks alone do not count as an obligation.
             r.RefundOffsetObligation = "   ";
         },
         "Podaj rodzaj przyszłego zobowiązania podatkowego (P_61)."},
        {"obligation of 241",
         [](TJpkVatRequest& r) {
             r.Refund = 100;
             r.RefundTerm = TJpkVatRefundTerm::jrt15Days;
             r.RefundOffset = 50;
             // One character above the limit of 240.
             r.RefundOffsetObligation = QString(241, u'x');
         },
         "Rodzaj przyszłego zobowiązania podatkowego może mieć najwyżej 240 znaków."},
        {"correction of blanks",
         [](TJpkVatRequest& r) {
             r.Purpose = TJpkVatPurpose::jpCorrection;
             // The purpose alone makes a reason necessary here, because this monthly request
             // carries a declaration. Blanks do not satisfy it.
             r.CorrectionReason = "  ";
         },
         "Podaj uzasadnienie przyczyn złożenia korekty (P_ORDZU)."},
        {"quarterly correction without declaration",
         [](TJpkVatRequest& r) {
             // In May a quarterly file has no declaration. The missing reason and the negative
             // carry-forward, each refused elsewhere in this table, are therefore ignored, and so
             // are the March entries still in DeclarationEntries.
             r.Variant = TJpkVatVariant::jvQuarterly;
             r.Month = 5;
             for (auto& e : r.Entries)
                 e.Month = 5;
             r.Purpose = TJpkVatPurpose::jpCorrection;
             r.CarryForward = -5;
         },
         ""},
    };
    for (const TCase& c : cases) {
        // A new request for each case keeps changes from piling up.
        TJpkVatRequest r = JpkRefundRequest();
        c.Change(r);
        const TJpkVatRequest copy = r;
        EXPECT_EQ(TJpkVatBuilder::Check(r), QString::fromUtf8(c.Message)) << c.Name;
        // Only the number of entries is compared, which shows that Check neither adds nor drops
        // any.
        EXPECT_EQ(r.Entries.size(), copy.Entries.size()) << c.Name;
        // Refused requests go through Build as well, to prove that it applies the same rules by
        // itself and that a caller who skips Check gets the same message.
        if (*c.Message) {
            try {
                TJpkVatBuilder::Build(r);
                // Reached only if Build returned normally, so it reports a file written from a
                // request that Check refused.
                ADD_FAILURE() << c.Name << ": Build wrote a refused request";
            } catch (const EJpkVatError& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Name;
            }
        }
    }
}
