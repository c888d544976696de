/*
 * Checks the window that gives a document line its batch: a receipt line gets a batch number and
 * an expiry, while an issue or transfer line is tied to the receipt line it draws from. Each test
 * over the store saves a document with a line, opens the window on the line as stored, changes its
 * fields or choice and calls Save. The result is then read from the store again, because copies of
 * a line taken earlier do not follow the change. One last test needs no store and covers the
 * constructor's refusal of a null repository.
 */
#include "stock/windows/uStockLineBatchForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLineEdit>

using namespace stockwin;

class StockLineBatchFormTest : public TStockDocumentWindowTest {
protected:
    // The document is read from the store at each opening, but the line is the caller's, so it
    // should be freshly read too.
    std::unique_ptr<TfrmStockLineBatch> Open(int ADocumentId, const TStockLine& ALine)
    {
        return std::make_unique<TfrmStockLineBatch>(nullptr, &Repo, CompanyRecord(), Stored(ADocumentId), ALine, QStringLiteral("jan"));
    }
    // An unknown id gives a default line with empty fields, so pass only ids that belong to this
    // document.
    TStockLine StoredLine(int ADocumentId, int ALineId)
    {
        for (const TStockLine& l : Stored(ADocumentId).Lines)
            if (l.Id == ALineId)
                return l;
        return {};
    }
};

TEST_F(StockLineBatchFormTest, ReceiptStoresBatchAndExpiryAndRefusesAnExpiryOutsideTheCentury)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    const TStockLine line = SavedLine(pw, Water, C("10"), C("1.80"));
    auto form = Open(pw.Id, StoredLine(pw.Id, line.Id));
    EXPECT_EQ(WindowParts<TLayoutGroup>(form.get(), "Partia przyjęcia").size(), 1);
    EXPECT_EQ(form->TitleText(), S("Partia - ") + Water.Name);
    EXPECT_TRUE(WindowPart<TDateEdit>(form, "Data ważności")->IsEmpty());
    EXPECT_TRUE(form->InfoText().startsWith(Format(S("%s: przyjęto 10 %s."), Water.Caption(), Water.UnitName))) << form->InfoText().toStdString();
    EXPECT_TRUE(form->InfoText().endsWith(S(" Towar bez ewidencji partii - numer partii do informacji, wydanie od najstarszej partii.")));

    WindowPart<QLineEdit>(form, "Numer partii")->setText(S("L-7"));
    // One day before the year 2000. The batch number typed above is valid, yet nothing of the line
    // may be stored when the expiry is refused.
    WindowPart<TDateEdit>(form, "Data ważności")->SetDate(QDate(1999, 12, 31));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Data ważności jest nieprawidłowa."));
    EXPECT_TRUE(StoredLine(pw.Id, line.Id).Batch.isEmpty());
    EXPECT_FALSE(form->WasSaved());

    // The number L-7 is still in its field, so this second try stores both values.
    WindowPart<TDateEdit>(form, "Data ważności")->SetDate(QDate(2030, 5, 1));
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->WasSaved());
    EXPECT_EQ(StoredLine(pw.Id, line.Id).Batch, S("L-7"));
    EXPECT_EQ(StoredLine(pw.Id, line.Id).Expiry, Day(1, 5, 2030));

    // Without an expiry nothing is stored for it.
    auto again = Open(pw.Id, StoredLine(pw.Id, line.Id));
    WindowPart<TDateEdit>(again, "Data ważności")->clear();
    ASSERT_TRUE(again->Save());
    EXPECT_EQ(StoredLine(pw.Id, line.Id).Expiry, 0);
}

TEST_F(StockLineBatchFormTest, IssueListsAUsedUpBatchOnceAndAutomaticStoresNoBatchLine)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    const TStockLine receipt = SavedLine(pw, Water, C("4"), C("2.00"));
    Repo.SetLineBatch(receipt.Id, S("A1"), Day(1, 5, 2030), 0, S("admin"));
    const TStockDocument rw = SavedDocument(TStockDocumentKind::sdkIssue);
    // Takes all 4 pieces received, leaving 4 - 4 = 0 of batch A1. It must still be offered here,
    // since this very line used it up.
    const TStockLine issue = SavedLine(rw, Water, C("4"));

    auto form = Open(rw.Id, StoredLine(rw.Id, issue.Id));
    EXPECT_EQ(WindowParts<TLayoutGroup>(form.get(), "Partia wydania").size(), 1);
    auto* choice = WindowPart<TFilterComboBox>(form, "Partia");
    // Ids stand in the same order as the combo box items, and 0 is the automatic choice. The batch
    // is listed once although it is both received and taken.
    ASSERT_EQ(form->ChoiceIds(), (QList<int>{0, receipt.Id}));
    EXPECT_EQ(choice->itemText(0), S("Automatycznie - najstarsza partia (FIFO)"));
    EXPECT_EQ(choice->itemText(1), S("partia A1 ważna do ") + DateToStr(Day(1, 5, 2030)) + S(" (pobrana przez tę pozycję)"));
    EXPECT_EQ(form->InfoText(), Format(S("%s: wydano 4 %s. Pobrane partie: 4 %s po %s (partia A1)."), Water.Caption(), Water.UnitName,
                                       Water.UnitName, FormatPrice(C("2"))));
    // An id that is not among the choices is refused.
    EXPECT_FALSE(form->SelectBatch(999));
    ASSERT_TRUE(form->SelectBatch(receipt.Id));
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(StoredLine(rw.Id, issue.Id).BatchLineId, receipt.Id);

    auto tied = Open(rw.Id, StoredLine(rw.Id, issue.Id));
    // Reopening must show the stored tie, item 1. Going back to item 0 then clears it, so the line
    // holds 0 instead of a batch line id.
    EXPECT_EQ(WindowPart<TFilterComboBox>(tied, "Partia")->currentIndex(), 1);
    WindowPart<TFilterComboBox>(tied, "Partia")->setCurrentIndex(0);
    ASSERT_TRUE(tied->Save());
    EXPECT_EQ(StoredLine(rw.Id, issue.Id).BatchLineId, 0);
}

TEST_F(StockLineBatchFormTest, TransferShowsAndStoresTheOutgoingTwin)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    const TStockLine receipt = SavedLine(pw, Water, C("10"), C("1.80"));
    const TStockDocument mm = SavedDocument(TStockDocumentKind::sdkTransfer, 0, Shop.Id);
    SavedLine(mm, Water, C("5"));
    TStockLine incoming, outgoing;
    // A transfer is stored as two lines. The conditional picks the variable to assign to, and both
    // ids must differ from 0 afterwards, which shows that each half was found.
    for (const TStockLine& l : Stored(mm.Id).Lines)
        (l.Role == TStockLineRole::slrTransferOut ? outgoing : incoming) = l;
    ASSERT_NE(incoming.Id, 0);
    ASSERT_NE(outgoing.Id, 0);
    auto form = Open(mm.Id, incoming);
    EXPECT_EQ(WindowParts<TLayoutGroup>(form.get(), "Partia wydania").size(), 1);
    // Opened on the incoming half, the window works on the outgoing one, because that is the line
    // that takes goods from a batch.
    EXPECT_EQ(form->Target().Id, outgoing.Id);
    ASSERT_TRUE(form->SelectBatch(receipt.Id));
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(StoredLine(mm.Id, outgoing.Id).BatchLineId, receipt.Id);
}

// A plain TEST without the fixture: the constructor must throw before it needs a store or a
// document.
TEST(StockLineBatchFormNil, NullRepositoryIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmStockLineBatch(nullptr, nullptr, TCompany(), TStockDocument(), TStockLine(), QString()); }),
              QStringLiteral("Okno partii wymaga repozytorium kartoteki."));
}
