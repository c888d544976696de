/*
 * Covers the buyer status kept for an invoice and the lock on changing it. A check goes in through
 * SaveBuyerStatus and comes back through FindBuyerStatus, with one row for an invoice, so a later
 * save replaces the earlier one. RequireBuyerStatusChangeAllowed looks at the months in which the
 * invoice has entries and throws when one of them is closed by a sent file.
 */
#include "VatRegisterFixture.h"
#include "platform/testing/MessageOf.h"

namespace {

class VatBuyerStatusStoreTest : public VatRegisterFixture {
protected:
    void SetUp() override { Reg.CreateSchema(); }

    TVatBuyerStatusCheck Check(qint32 AInvoiceId, TVatBuyerStatus AStatus, TVatBuyerStatusSource ASource)
    {
        TVatBuyerStatusCheck c;
        c.InvoiceId = AInvoiceId;
        c.Nip = QStringLiteral("5265877635");
        c.Status = AStatus;
        // The fraction 0.4 of a day is 09:36. AsOfDate must come back as the plain day, while
        // CheckedAt below keeps its time to the second.
        c.AsOfDate = EncodeDate(2026, 3, 10) + 0.4;
        c.Source = ASource;
        c.CheckedAt = EncodeDateTime(2026, 4, 2, 9, 15, 30, 0);
        c.CheckedBy = QStringLiteral("admin");
        return c;
    }
};

} // namespace

TEST_F(VatBuyerStatusStoreTest, TheLastCheckOrConfirmationReplacesTheStoredOne)
{
    const int invoice = AddInvoice();
    TVatBuyerStatusCheck found;
    EXPECT_FALSE(Reg.FindBuyerStatus(invoice, found));

    TVatBuyerStatusCheck list = Check(invoice, TVatBuyerStatus::vbsActive, TVatBuyerStatusSource::vbssWhiteList);
    // Both texts are longer than what is stored: 70 characters of the request number are cut to
    // 64, and 300 of the reason to 256.
    list.RequestId = QString(70, u'r');
    Reg.SaveBuyerStatus(list);
    TVatBuyerStatusCheck manual = Check(invoice, TVatBuyerStatus::vbsNotRegistered, TVatBuyerStatusSource::vbssManual);
    manual.Reason = QString(300, u'p');
    Reg.SaveBuyerStatus(manual);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_status_nabywcy")), 1);

    ASSERT_TRUE(Reg.FindBuyerStatus(invoice, found));
    EXPECT_EQ(found.InvoiceId, invoice);
    EXPECT_EQ(found.Status, TVatBuyerStatus::vbsNotRegistered);
    EXPECT_EQ(found.Source, TVatBuyerStatusSource::vbssManual);
    EXPECT_EQ(found.AsOfDate, EncodeDate(2026, 3, 10));
    EXPECT_EQ(found.CheckedAt, EncodeDateTime(2026, 4, 2, 9, 15, 30, 0));
    EXPECT_EQ(found.Reason, QString(256, u'p'));
    // The request number of the earlier white list check is gone, so the row is replaced whole and
    // not merged.
    EXPECT_TRUE(found.RequestId.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT status FROM rejestr_vat_status_nabywcy")).toInt(), 3);

    Reg.SaveBuyerStatus(list);
    ASSERT_TRUE(Reg.FindBuyerStatus(invoice, found));
    EXPECT_EQ(found.RequestId, QString(64, u'r'));
    EXPECT_EQ(found.Source, TVatBuyerStatusSource::vbssWhiteList);
    EXPECT_TRUE(found.Reason.isEmpty());

}

TEST_F(VatBuyerStatusStoreTest, AStatusCannotChangeWhileAMonthOfTheInvoiceIsLocked)
{
    const int invoice = AddInvoice();
    Reg.RequireBuyerStatusChangeAllowed(invoice); // no entry: never locked
    TVatRegisterEntry e = SalesEntry(2026, 4, QStringLiteral("FV/4/2026"));
    e.InvoiceId = invoice;
    Reg.Save(e);
    Reg.RequireBuyerStatusChangeAllowed(invoice);

    // Status 120 means the file is sent and awaits its confirmation, status 200 that it is
    // accepted. Both lock the month, but the messages advise different steps.
    AddJpkFile(2026, 4, "PROD", 120, "R1");
    EXPECT_EQ(MessageOf<EVatRegisterLocked>([&] { Reg.RequireBuyerStatusChangeAllowed(invoice); }),
              QStringLiteral("Status nabywcy wpływa na ujęcie faktury w zamkniętym okresie 04.2026 (JPK_VAT wysłany, czeka na UPO) - zmiana "
                             "jest możliwa po odrzuceniu pliku albo po otwarciu okresu do korekty (po UPO)."));
    AddJpkFile(2026, 4, "PROD", 200, "R1");
    EXPECT_EQ(MessageOf<EVatRegisterLocked>([&] { Reg.RequireBuyerStatusChangeAllowed(invoice); }),
              QStringLiteral("Status nabywcy wpływa na ujęcie faktury w zamkniętym okresie 04.2026 - najpierw otwórz okres do korekty."));
    // Another invoice, with no entry in April, is not touched by that month's lock.
    Reg.RequireBuyerStatusChangeAllowed(AddInvoice());
}
