// Modules above the books join every books context through named extensions.

#include "ledger/links/testing/KrLinkTestSupport.h"

#include "ledger/posting/uKrPostingStoreJournal.h"
#include "platform/testing/MessageOf.h"

namespace {

// Records the calls made to registered extensions. Registrations are static and belong to no
// single context, so what a test adds stays in force for every context built afterwards until it
// is removed.
class KrLinkExtensionTest : public KrLinkTest {
protected:
    QStringList Calls;

    // The registered callbacks capture this fixture. Left behind, they would be called by a
    // context of a later test after the fixture is gone. Names are matched without regard to case,
    // so "A" removes "a" as well.
    ~KrLinkExtensionTest() override
    {
        for (const char* name : {"A", "B", "C"})
            TKrBooksContext::UnregisterExtension(QString::fromLatin1(name));
    }

    void Add(const QString& AName)
    {
        // The name is passed untrimmed but logged trimmed, in the case it was given. The log
        // therefore shows which registration of a name is the one in force.
        TKrBooksContext::RegisterExtension(
            AName, [this, AName](TKrBooksContext&) { Calls << QStringLiteral("link %1").arg(AName.trimmed()); },
            [this, AName](TKrBooksContext&) { Calls << QStringLiteral("unlink %1").arg(AName.trimmed()); });
    }
};

TEST_F(KrLinkExtensionTest, ExtensionsLinkInOrderAndUnlinkInReverse)
{
    Add(QStringLiteral(" A "));
    Add(QStringLiteral("B"));
    Add(QStringLiteral("C"));
    // Same name as " A " once trimmed and compared without case, so it replaces that entry: the
    // order becomes B, C, a, and only the new callbacks run.
    Add(QStringLiteral("a")); // again: moves to the end
    EXPECT_TRUE(Calls.isEmpty()) << "registration calls nothing";
    EXPECT_TRUE(TKrBooksContext::HasExtension(QStringLiteral(" b ")));
    {
        TKrBooksContext context(TKrProgramData{&Db.Connection(), &Companies, {}, {}});
        EXPECT_EQ(Calls, (QStringList{QStringLiteral("link B"), QStringLiteral("link C"), QStringLiteral("link a")}));
        Calls.clear();
    }
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("unlink a"), QStringLiteral("unlink C"), QStringLiteral("unlink B")}));

    TKrBooksContext::UnregisterExtension(QStringLiteral("c"));
    EXPECT_FALSE(TKrBooksContext::HasExtension(QStringLiteral("C")));
    EXPECT_EQ(MessageOf<EArgumentException>([] { TKrBooksContext::RegisterExtension(QStringLiteral("  "), nullptr, nullptr); }),
              QStringLiteral("Rozszerzenie kontekstu ksiąg wymaga nazwy."));
}

TEST_F(KrLinkExtensionTest, AFailingLinkUnlinksEveryExtensionBeforeTheConstructorGivesUp)
{
    Add(QStringLiteral("A"));
    // The unlink of B runs although its link threw, so an unlink must cope with a link that was
    // never completed. The constructor has to make these calls itself, as C++ runs no destructor
    // for an object whose constructor throws.
    TKrBooksContext::RegisterExtension(QStringLiteral("B"), [](TKrBooksContext&) { throw EArgumentException(QStringLiteral("nie tym razem")); },
                                       [this](TKrBooksContext&) { Calls << QStringLiteral("unlink B"); });
    Calls.clear();
    EXPECT_EQ(MessageOf<EArgumentException>([&] { TKrBooksContext context(TKrProgramData{&Db.Connection(), &Companies, {}, {}}); }),
              QStringLiteral("nie tym razem"));
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("link A"), QStringLiteral("unlink B"), QStringLiteral("unlink A")}));
}

TEST_F(KrLinkExtensionTest, ConnectionsAndThePostingStore)
{
    EXPECT_TRUE(TKrBooksContext::IsSupportedConnection(&Db.Connection()));
    EXPECT_FALSE(TKrBooksContext::IsSupportedConnection(nullptr));
    // Never opened: the connection is judged without a working database behind it.
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_FALSE(TKrBooksContext::IsSupportedConnection(&other));
    // An empty server description is shown as a dash. Only the beginning is compared, so the rest
    // of the text may change.
    EXPECT_TRUE(TKrBooksContext::UnsupportedText(QStringLiteral("Ardeno"), QString()).startsWith(
        QStringLiteral("Księgi rachunkowe działają tylko na bazie MS SQL Server (baza programu Ardeno: -). ")));
    const auto store = std::dynamic_pointer_cast<TKrJournalPostingStore>(Context.PostingStore());
    ASSERT_TRUE(store);
    EXPECT_EQ(&store->Journals(), &Context.Journals());
    EXPECT_EQ(store->ReversalKind(), TKrReversalKind::krkRed);
}

} // namespace
