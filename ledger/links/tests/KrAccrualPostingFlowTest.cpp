/*
 * Checks that a month's accrual is booked once, whichever of two windows posts it: the general
 * posting window or the accruals window. Both work over one context and one stored insurance, and
 * the tests compare the window's plan, the journal and the document number on the schedule line.
 * Posting goes in two steps, PreparePlan and then ExecutePlan, and the second test lets the books
 * change between them. The windows are created through the catalog by their keys, so the catalog
 * entries are exercised too.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/closing/uKrAccrualsForm.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uVerbilVatCompanyData.h"
#include "ledger/windows/uKrPostingForm.h"

#include <QPushButton>
#include <QTest>

namespace {

// The books of 2026 with a monthly VAT payer's settings and an insurance of 1 200,00 settled 100,00 a month
// (402 against 640); the accrual module's link of posted months registered as in the program.
class KrAccrualPostingFlowTest : public KrBooksFlowTest {
protected:
    // The base fixture has already saved the company and set up the year. The insurance is saved
    // last, and LineDocument later relies on the id that Insurance holds after that.
    void SetUp() override
    {
        ASSERT_TRUE(RegisterKrAccrualModule());
        Context.Accruals().CreateSchema();
        SaveVatSettings();
        RegisterVerbilVatCompanyData();
        Insurance = KrLinkPrepaidCost(Firm.Id, QStringLiteral("Ubezpieczenie OC 2026"), "402", 1200, EncodeDate(2026, 1, 1),
                                      EncodeDate(2026, 12, 31));
        Context.Accruals().Save(Insurance, Admin.Login);
    }
    // The registrations do not belong to the fixture's objects and would outlive the test, so they
    // are undone here, in the reverse order.
    void TearDown() override
    {
        UnregisterVerbilVatCompanyData();
        UnregisterKrAccrualModule();
    }

    // Creates a window by its catalog key. An unknown key, or a window of a type other than TForm,
    // gives null and a recorded failure that names the key.
    template <class TForm>
    std::unique_ptr<TForm> Open(const char* AKey)
    {
        const TKrWindowEntries entries = TKrWindowCatalog::Entries();
        const int index = TKrWindowCatalog::IndexOf(entries, QString::fromLatin1(AKey));
        EXPECT_GE(index, 0) << AKey;
        std::unique_ptr<TForm> form(index < 0 ? nullptr : qobject_cast<TForm*>(entries[index].CreateForm(Context)));
        EXPECT_TRUE(form) << AKey;
        return form;
    }
    std::unique_ptr<TfrmKrPosting> Posting(int AMonth)
    {
        auto form = Open<TfrmKrPosting>("KR_POSTING");
        // Answers yes in place of a dialog, so a run does not wait for a person.
        form->Confirm() = [](const QString&) { return true; };
        form->SelectPeriod(Year.Id, AMonth);
        return form;
    }
    // The pointer leads into the form's current plan, so tests look the item up again after
    // another PreparePlan. Null means the plan has no item of that kind.
    const TKrPlanItem* ItemOf(const TfrmKrPosting& AForm, TKrSourceKind AKind)
    {
        for (const TKrPlanItem& item : AForm.Plan().Items)
            if (item.Source.Kind == AKind)
                return &item;
        return nullptr;
    }
    TKrPeriod Month(int AMonth)
    {
        TKrPeriod p;
        EXPECT_TRUE(Context.Books().FindPeriodByNumber(Year.Id, AMonth, p));
        return p;
    }
    qint32 LineDocument(int AMonth) { return Context.Accruals().GetAccrual(Insurance.Id).Lines.at(AMonth - 1).DocumentId; }

    TKrAccrual Insurance;
};

} // namespace

TEST_F(KrAccrualPostingFlowTest, TheMonthIsPostedAsOneDocumentAndAMonthWithoutVatIsSkippedWithANote)
{
    auto form = Posting(4);
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->SummaryLabel()->text().contains(QStringLiteral("błędy: 0"))) << form->SummaryLabel()->text().toStdString();
    const TKrPlanItem* vat = ItemOf(*form, kskVat);
    ASSERT_TRUE(vat);
    EXPECT_EQ(vat->Action, kpaNone);
    EXPECT_EQ(vat->Note, QStringLiteral("Miesiąc bez zapisów VAT - rozliczenie pominięte, nie ma czego księgować."));
    const TKrPlanItem* month = ItemOf(*form, kskAccrual);
    ASSERT_TRUE(month);
    EXPECT_EQ(month->Action, kpaNew);
    EXPECT_EQ(month->Source.Number, QStringLiteral("RMK ") + Month(4).Caption());
    EXPECT_EQ(month->Posting.SchemeName, QStringLiteral("Rozliczenia międzyokresowe"));
    // The VAT item stays in the plan with its note but is not counted, which leaves the accrual as
    // the one item to carry out.
    EXPECT_EQ(form->Plan().ExecutableCount(form->Options()), 1);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();

    const TKrTurnovers april = Context.Journals().GetTurnovers(Firm.Id, Year.Id, 4, 4, false);
    EXPECT_EQ(KrTurnoverOf(april, QStringLiteral("402")).PeriodDebit, Currency::FromInt(100));
    EXPECT_EQ(KrTurnoverOf(april, QStringLiteral("640")).PeriodCredit, Currency::FromInt(100));
    // The link is checked from both ends: the journal finds the document by its source period, and
    // the April line holds that document's id.
    const TKrDocuments booked = Context.Journals().FindDocumentsBySource(Firm.Id, kskAccrual, Month(4).Id);
    ASSERT_EQ(booked.size(), 1);
    EXPECT_EQ(LineDocument(4), booked[0].Id);
    Currency pending;
    EXPECT_EQ(Context.Accruals().PendingInPeriod(Firm.Id, Month(4).Id, pending), 0);

    // The accruals window finds April booked; a second plan has nothing to do.
    auto accruals = Open<TfrmKrAccruals>("KR_ACCRUALS");
    ASSERT_TRUE(accruals->SelectMonth(4));
    QTest::mouseClick(accruals->PostButton(), Qt::LeftButton);
    EXPECT_EQ(accruals->StatusText(), QStringLiteral("Brak pozycji rozliczeń do zaksięgowania w %1.").arg(Month(4).Caption()));
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(ItemOf(*form, kskAccrual)->Action, kpaNone);
    // With nothing to carry out ExecutePlan reports false, and the journal still has one document
    // for April.
    EXPECT_FALSE(form->ExecutePlan());
    EXPECT_EQ(Context.Journals().FindDocumentsBySource(Firm.Id, kskAccrual, Month(4).Id).size(), 1);
}

TEST_F(KrAccrualPostingFlowTest, AMonthPostedByTheAccrualsWindowIsNotPostedAgain)
{
    auto accruals = Open<TfrmKrAccruals>("KR_ACCRUALS");
    ASSERT_TRUE(accruals->SelectMonth(5));
    QTest::mouseClick(accruals->PostButton(), Qt::LeftButton);
    ASSERT_TRUE(accruals->StatusText().startsWith(QStringLiteral("Utworzono dokument "))) << accruals->StatusText().toStdString();
    // Counted after May is booked, so any later growth comes from June alone.
    const qint64 documents = Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));

    auto may = Posting(5);
    ASSERT_TRUE(may->PreparePlan()) << may->StatusText().toStdString();
    const TKrPlanItem* month = ItemOf(*may, kskAccrual);
    ASSERT_TRUE(month);
    EXPECT_EQ(month->Action, kpaNone) << month->Note.toStdString();
    // The plan recognises the document made by the other window and points to the same one as the
    // schedule line.
    EXPECT_EQ(month->Existing.DocumentId, LineDocument(5));
    EXPECT_FALSE(may->ExecutePlan());

    // A plan made before the window posted June is refused when carried out: June stays booked once.
    auto june = Posting(6);
    // This plan is made while June is still open. The accruals window then books June, which
    // leaves the plan out of date.
    ASSERT_TRUE(june->PreparePlan());
    ASSERT_EQ(ItemOf(*june, kskAccrual)->Action, kpaNew);
    ASSERT_TRUE(accruals->SelectMonth(6));
    QTest::mouseClick(accruals->PostButton(), Qt::LeftButton);
    EXPECT_FALSE(june->ExecutePlan());
    EXPECT_TRUE(june->StatusText().contains(QStringLiteral("Rozliczenia międzyokresowe %1 zmieniły się od przygotowania dekretu - "
                                                           "przygotuj plan ponownie.")
                                                .arg(Month(6).Caption())))
        << june->StatusText().toStdString();
    // One more document than after May: the window's own for June. The refused plan added none.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), documents + 1);
    const TKrTurnovers t = Context.Journals().GetTurnovers(Firm.Id, Year.Id, 5, 6, false);
    // May and June at 100 each give 200; a second posting of either month would give 300.
    EXPECT_EQ(KrTurnoverOf(t, QStringLiteral("402")).PeriodDebit, Currency::FromInt(200));
}
