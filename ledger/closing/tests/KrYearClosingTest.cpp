/*
 * Checks the year-closing rules on values held in memory: default account settings and their
 * validation, conversion of stored codes, the order of the closing steps and the right to reopen a
 * year. The settings checks build a fresh set of defaults for each case, so a change made by one
 * case can't reach the next. Validation answers with a message, where an empty string means valid,
 * while unknown codes raise EKrError.
 */
#include "ledger/closing/uKrYearClosing.h"
#include "ledger/core/uKrAccess.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

TKrClosingSettings KrYcDefaults()
{
    TKrClosingSettings s;
    InitKrClosingSettings(s, 7);
    return s;
}

} // namespace

TEST(KrYearClosingTest, DefaultSettingsAndTheirValidation)
{
    const TKrClosingSettings d = KrYcDefaults();
    EXPECT_EQ(d.CompanyId, 7);
    EXPECT_EQ(d.Id, 0);
    EXPECT_EQ(d.Version, 0);
    // Comparing both lists in one go pins each default to its field, so two swapped accounts fail
    // as well as a wrong number.
    EXPECT_EQ(QStringList({d.CostSettlementAccount, d.ResultAccount, d.IncomeTaxAccount, d.TaxLiabilityAccount, d.RetainedResultAccount,
                           d.ReserveCapitalAccount, d.DividendAccount}),
              QStringList({"490", "860", "870", "220", "820", "802", "249"}));
    EXPECT_EQ(ValidateKrClosingSettings(d), QString());

    struct Case {
        const char* Name;
        std::function<void(TKrClosingSettings&)> Change;
        QString Expected;
    };
    // Each case changes valid defaults, and an empty Expected means the result must still be
    // valid. " 8 70 " has to clash with the income tax account because it becomes 870 once its
    // spaces are gone. With two accounts blank, the message names the income tax account, not the
    // dividend one.
    const Case cases[] = {
        {"result and retained result alike", [](TKrClosingSettings& S) { S.RetainedResultAccount = "860"; },
         "Konto wyniku finansowego i konto wyniku w zatwierdzeniu muszą być różne."},
        {"alike after normalising", [](TKrClosingSettings& S) { S.TaxLiabilityAccount = " 8 70 "; },
         "Konto podatku dochodowego i konto zobowiązania z tytułu podatku muszą być różne."},
        {"reserve capital and dividends may be one account", [](TKrClosingSettings& S) { S.DividendAccount = "802"; }, ""},
        {"reserve capital may equal the result account", [](TKrClosingSettings& S) { S.ReserveCapitalAccount = "860"; }, ""},
        {"first empty account wins", [](TKrClosingSettings& S) { S.IncomeTaxAccount = " "; S.DividendAccount.clear(); },
         "Podaj konto podatku dochodowego."},
        {"invalid number", [](TKrClosingSettings& S) { S.CostSettlementAccount = "49#"; }, "Konto rozliczenia kosztów: "},
    };
    for (const Case& c : cases) {
        TKrClosingSettings s = KrYcDefaults();
        c.Change(s);
        const QString error = ValidateKrClosingSettings(s);
        // The text after the prefix comes from the account number check, so here only the prefix
        // and the presence of some reason are tested. The case is picked by its Name, so renaming
        // it would send it to the exact comparison.
        if (QString::fromLatin1(c.Name) == QLatin1String("invalid number"))
            EXPECT_TRUE(error.startsWith(c.Expected) && error.size() > c.Expected.size()) << c.Name << ": " << qPrintable(error);
        else
            EXPECT_EQ(error, c.Expected) << c.Name;
    }
}

TEST(KrYearClosingTest, StoredCodesKindsAndCaptions)
{
    // Stored codes run from 1 to 11 while the enum values run from 0 to 10; 0 and 12 are the
    // nearest codes outside the range.
    for (int code = 1; code <= 11; ++code)
        EXPECT_EQ(KrClosingStepToDb(KrClosingStepFromDb(code)), code);
    EXPECT_EQ(MessageOf<EKrError>([] { KrClosingStepFromDb(0); }), QString("Nieznany krok zamknięcia roku: 0."));
    EXPECT_EQ(MessageOf<EKrError>([] { KrClosingStepFromDb(12); }), QString("Nieznany krok zamknięcia roku: 12."));
    EXPECT_EQ(KrYearHistoryActionFromDb(1), kyaClose);
    EXPECT_EQ(KrYearHistoryActionFromDb(2), kyaReopen);
    EXPECT_EQ(MessageOf<EKrError>([] { KrYearHistoryActionFromDb(3); }), QString("Nieznane zdarzenie roku obrotowego: 3."));

    // Listed in enum order, since the loop below casts the index straight to a step.
    const TKrClosingStepKind kinds[] = {kckCheck, kckCheck, kckConfirmation, kckConfirmation, kckConfirmation, kckConfirmation,
                                        kckDocument, kckDocument, kckDocument, kckDocument, kckYear};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(KrClosingStepKindOf(static_cast<TKrClosingStep>(i)), kinds[i]) << i;
    EXPECT_EQ(KrClosingStepCaption(kcsTaxTransfer), QString("Przeksięgowanie podatku na wynik finansowy"));
    EXPECT_EQ(KrClosingStepStatusCaption(kssNotApplicable), QString("Nie dotyczy"));
    EXPECT_EQ(KrDistributionKindCaption(kdkDividend), QString("Dywidendy"));
}

TEST(KrYearClosingTest, FirstOpenStepCountsNotApplicableAsFinished)
{
    TKrClosingStatus status;
    // Starts on a different step, so the check after the call proves that the output is written
    // even when the result is false.
    TKrClosingStep open = kcsBuffer;
    EXPECT_FALSE(status.FirstOpenStepBefore(kcsMonths, open));
    EXPECT_EQ(open, kcsMonths);
    // Without states every earlier step is open.
    EXPECT_TRUE(status.FirstOpenStepBefore(kcsCloseYear, open));
    EXPECT_EQ(open, kcsMonths);

    for (int i = 0; i < 11; ++i) {
        TKrClosingStepState s;
        s.Step = static_cast<TKrClosingStep>(i);
        // Step 6 doesn't apply and step 9 is pending. Nothing is open before the tax transfer, so
        // step 6 counts as finished, and the tax transfer itself is what holds up closing the
        // year.
        s.Status = i == 6 ? kssNotApplicable : (i == 9 ? kssPending : kssDone);
        status.Steps.append(s);
    }
    EXPECT_FALSE(status.FirstOpenStepBefore(kcsTaxTransfer, open));
    EXPECT_TRUE(status.FirstOpenStepBefore(kcsCloseYear, open));
    EXPECT_EQ(open, kcsTaxTransfer);
    status.GrossResult = Currency::FromInt(300);
    status.IncomeTax = Currency::FromInt(57);
    EXPECT_EQ(status.NetResult(), Currency::FromInt(243));
}

TEST(KrYearClosingTest, ReopeningNeedsAnAdministratorWithTheEditRight)
{
    struct Case {
        bool Admin;
        TUserPermissions Rights;
        bool CanEdit;
        bool CanReopen;
    };
    // An administrator with view rights only may do neither, and edit rights alone don't allow
    // reopening; it takes both.
    const Case cases[] = {{true, {upView}, false, false}, {false, {upView, upEdit}, true, false}, {true, {upView, upEdit}, true, true}};
    for (const Case& c : cases) {
        TKrClosingAccess a;
        a.IsAdmin = c.Admin;
        a.Closing = c.Rights;
        EXPECT_EQ(a.CanEdit(), c.CanEdit);
        EXPECT_EQ(a.CanReopen(), c.CanReopen);
    }
}
