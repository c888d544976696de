/*
 * Checks how dictionary providers and document sources are registered and found, using fakes that
 * need no database. The dictionary and the registry follow the same rules: one entry per kind, a
 * later one takes the earlier one's place in the order, null is ignored, and a failed search
 * clears what the caller passed in. The fakes carry a prefix or a caption, which tells two entries
 * of the same kind apart.
 */
#include "ledger/posting/uKrSources.h"

#include <gtest/gtest.h>

namespace {

// A provider that answers from a fixed list and counts the calls it gets.
class FakeDictionaryProvider : public IKrDictionaryProvider {
public:
    FakeDictionaryProvider(TKrDictionaryKind AKind, const QString& APrefix) : FKind(AKind), FPrefix(APrefix) {}
    TKrDictionaryKind Kind() override { return FKind; }
    // Ids up to 100 are found and higher ones are not, so one provider serves both outcomes. The
    // company id goes into the name to prove that it was passed through.
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override
    {
        ++Calls;
        if (AObjectId > 100)
            return false;
        // Deliberately wrong kind and id: the dictionary must overrule them.
        AItem.Kind = kdkVehicle;
        AItem.Id = AObjectId + 1000;
        AItem.Code = FPrefix + QString::number(AObjectId);
        AItem.Name = QStringLiteral("Firma %1").arg(ACompanyId);
        return true;
    }
    TKrDictionaryItems GetItems(qint32) override
    {
        ++Calls;
        TKrDictionaryItem item;
        item.Kind = FKind;
        item.Id = 1;
        item.Code = FPrefix + u'1';
        return {item};
    }
    // Find and GetItems share this counter; zero means the provider was never asked at all.
    int Calls = 0;

private:
    TKrDictionaryKind FKind;
    QString FPrefix;
};

// It has no documents to give, as the registry tests look only at the kind and the caption.
class FakeDocumentSource : public IKrDocumentSource {
public:
    FakeDocumentSource(TKrSourceKind AKind, const QString& ACaption) : FKind(AKind), FCaption(ACaption) {}
    TKrSourceKind Kind() override { return FKind; }
    QString Caption() override { return FCaption; }
    TKrSourceDocuments GetDocuments(qint32, TDateTime, TDateTime) override { return {}; }

private:
    TKrSourceKind FKind;
    QString FCaption;
};

IKrDocumentSourcePtr Source(TKrSourceKind AKind, const char* ACaption)
{
    return std::make_shared<FakeDocumentSource>(AKind, QString::fromLatin1(ACaption));
}

// Lists the captions in the registry's own order, so one comparison checks both which sources are
// present and where they stand.
QStringList Captions(const TKrDocumentSources& ASources)
{
    QStringList r;
    for (const IKrDocumentSourcePtr& s : ASources)
        r << s->Caption();
    return r;
}

} // namespace

TEST(KrSourceDictionary, FindAsksOnlyTheProviderOfTheKindAndOverrulesItsKindAndId)
{
    TKrSourceDictionary dictionary;
    auto contractors = std::make_shared<FakeDictionaryProvider>(kdkContractor, QStringLiteral("K"));
    dictionary.Add(contractors);
    dictionary.Add(nullptr);

    TKrDictionaryItem item;
    item.Code = QStringLiteral("stale");
    struct Case { TKrDictionaryKind kind; qint32 id; };
    // Two cases name a kind without a provider and two give an id that is not positive. All four
    // must be refused before any provider is called, and the stale item must come back blank.
    for (const Case c : {Case{kdkNone, 5}, Case{kdkEmployee, 5}, Case{kdkContractor, 0}, Case{kdkContractor, -5}}) {
        EXPECT_FALSE(dictionary.Find(1, c.kind, c.id, item));
        EXPECT_EQ(item.Kind, kdkNone);
        EXPECT_EQ(item.Id, 0);
        EXPECT_TRUE(item.Code.isEmpty());
    }
    EXPECT_EQ(contractors->Calls, 0);

    ASSERT_TRUE(dictionary.Find(3, kdkContractor, 7, item));
    EXPECT_EQ(item.Kind, kdkContractor);
    EXPECT_EQ(item.Id, 7);
    EXPECT_EQ(item.Code, QStringLiteral("K7"));
    EXPECT_EQ(item.Name, QStringLiteral("Firma 3"));
    EXPECT_FALSE(dictionary.Find(3, kdkContractor, 101, item));
    // Only ids 7 and 101 reached the provider. An id that is asked for and not found still counts
    // as a call.
    EXPECT_EQ(contractors->Calls, 2);
    EXPECT_TRUE(dictionary.GetItems(3, kdkCash).isEmpty());
}

TEST(KrSourceDictionary, ALaterProviderOfAKindReplacesTheEarlierInPlace)
{
    TKrSourceDictionary dictionary;
    auto first = std::make_shared<FakeDictionaryProvider>(kdkContractor, QStringLiteral("A"));
    auto cash = std::make_shared<FakeDictionaryProvider>(kdkCash, QStringLiteral("C"));
    auto second = std::make_shared<FakeDictionaryProvider>(kdkContractor, QStringLiteral("B"));
    dictionary.Add(first);
    dictionary.Add(cash);
    dictionary.Add(second);
    // Three providers were added but two share a kind, so two remain, and the newer contractor
    // provider stands at index 0, ahead of cash.
    ASSERT_EQ(dictionary.Providers().size(), 2);
    EXPECT_EQ(dictionary.Providers().at(0), second);
    EXPECT_TRUE(dictionary.HasKind(kdkContractor));
    const TKrDictionaryItems items = dictionary.GetItems(1, kdkContractor);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).Code, QStringLiteral("B1"));
    // The replaced provider must not be consulted even as a fallback.
    EXPECT_EQ(first->Calls, 0);
    dictionary.Clear();
    EXPECT_FALSE(dictionary.HasKind(kdkCash));
}

TEST(KrSourceRegistry, OneSourcePerKindInRegistrationOrder)
{
    TKrSourceRegistry registry;
    registry.AddSource(Source(kskSalesInvoice, "sprzedaz 1"));
    registry.AddSource(Source(kskBankStatement, "bank"));
    registry.AddSource(nullptr);
    registry.AddSource(Source(kskSalesInvoice, "sprzedaz 2"));
    // The second sales source takes the first one's place, not the end of the list.
    EXPECT_EQ(Captions(registry.Sources()), QStringList({QStringLiteral("sprzedaz 2"), QStringLiteral("bank")}));

    // The pointer starts out set, which shows that a failed search resets it to null and does not
    // leave the old source in the caller's hands.
    IKrDocumentSourcePtr found = Source(kskCash, "stary");
    EXPECT_FALSE(registry.FindSource(kskPurchaseInvoice, found));
    EXPECT_EQ(found, nullptr);
    ASSERT_TRUE(registry.FindSource(kskSalesInvoice, found));
    EXPECT_EQ(found->Caption(), QStringLiteral("sprzedaz 2"));

    registry.RemoveSource(kskSalesInvoice);
    // Removing a kind that was never registered does nothing and leaves the bank source in place.
    registry.RemoveSource(kskPayroll);
    EXPECT_FALSE(registry.FindSource(kskSalesInvoice, found));
    EXPECT_EQ(Captions(registry.Sources()), QStringList({QStringLiteral("bank")}));
}

TEST(KrSourceRegistry, TheDictionaryOutlivesTheRegistry)
{
    std::shared_ptr<IKrDictionary> dictionary;
    {
        TKrSourceRegistry registry;
        registry.AddDictionary(std::make_shared<FakeDictionaryProvider>(kdkEmployee, QStringLiteral("P")));
        registry.AddDictionary(nullptr);
        EXPECT_TRUE(registry.DictionaryObject().HasKind(kdkEmployee));
        // The caller's shared pointer keeps the dictionary and its providers alive after the
        // registry is destroyed at the end of this block. A dictionary held by value in the
        // registry would leave it dangling.
        dictionary = registry.Dictionary();
    }
    TKrDictionaryItem item;
    ASSERT_TRUE(dictionary->Find(1, kdkEmployee, 4, item));
    EXPECT_EQ(item.Code, QStringLiteral("P4"));
    EXPECT_EQ(item.Kind, kdkEmployee);
}
