// The transfer module as the program's entry wires it into a session.

#include "AppTestSupport.h"
#include "finance/transfers/uTransferService.h"

namespace {

class TransferWiringTest : public AppTest {};

TEST_F(TransferWiringTest, SessionHasTheStoreTheServiceAndTheBuiltInFormats)
{
    ASSERT_TRUE(Session.TransferRepository);
    ASSERT_TRUE(Session.Transfers);
    EXPECT_TRUE(Session.TransferRepository->SchemaExists());
    EXPECT_EQ(Session.Transfers->Repository(), Session.TransferRepository.get());
    EXPECT_EQ(Session.Transfers->WhiteList(), Session.WhiteList.get());
    EXPECT_EQ(Session.Transfers->CurrentUser(), QStringLiteral("Admin"));
    // The start-up stored the program's formats already.
    EXPECT_EQ(Session.TransferRepository->GetFormats(true).size(), 2u);
    EXPECT_EQ(Session.TransferRepository->EnsureBuiltInFormats(), 0);
}

} // namespace
