/*
 * Checks how invoices are tied to projects: the constraints of the faktura_projekt table, the
 * replaceable functions that read, write and offer projects, and the provider that reports
 * reinvoiced costs. Lambdas put into those program-wide slots stand in for the project module and
 * record what they are asked. They capture local variables by reference, so a slot has to be
 * emptied before another test can call it; ProjectHooksTest does this in TearDown, the last test
 * by itself.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "invoices/storage/uProjectCostLinks.h"
#include "invoices/storage/uProjectRevenues.h"

namespace {

// Active is always the opposite of AClosed, so an internal project is still active.
TProjectChoice Project(int AId, const char* ACode, const char* AName, bool AClosed = false, bool AInternal = false)
{
    TProjectChoice c;
    c.Id = AId;
    c.Code = Utf8(ACode);
    c.Name = Utf8(AName);
    c.Closed = AClosed;
    c.Internal = AInternal;
    c.Active = !AClosed;
    return c;
}

// Leaves the program-wide slots as every other test expects them: empty.
class ProjectHooksTest : public InvoiceStorageTest {
protected:
    // Runs also after a failed assertion in the test body, so a failure does not leave hooks
    // behind. The choice provider is reset separately from the revenue hooks.
    void TearDown() override
    {
        ClearProjectRevenueHooks();
        ProjectChoiceProvider() = nullptr;
    }
};

} // namespace

// Inserts into the table directly, past the hooks. The last insert uses another invoice id, so
// that the foreign key and not the unique constraint is what breaks.
TEST_F(ProjectHooksTest, TheTableAllowsOneProjectPerInvoice)
{
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'FakturyProjekty'")), 1);
    // A real invoice row is needed for the foreign key. Series 0 and number 0 are stored as NULL
    // by the helper.
    const int invoice = InsertInvoiceRow(Db.Connection(), Company, 0, 0, EncodeDate(2026, 3, 5), QString());
    const QString row = QStringLiteral("INSERT INTO faktura_projekt (id_firma, id_faktura, id_projekt, zmienil) VALUES (%1, %2, %3, 'jan')");
    // No project 7 has been created anywhere, yet the row is accepted: the table does not check
    // that the project exists. The second insert fails because the invoice already has a project.
    EXPECT_EQ(ViolatedConstraint(Db.Connection(), row.arg(Company).arg(invoice).arg(7)), QString());
    EXPECT_EQ(ViolatedConstraint(Db.Connection(), row.arg(Company).arg(invoice).arg(8)), QStringLiteral("uq_faktura_projekt"));
    // SQLite names no foreign key in its message; the key is there all the same.
    EXPECT_TRUE(ViolatedConstraint(Db.Connection(), row.arg(Company + 100).arg(invoice + 1).arg(8)).contains(QStringLiteral("FOREIGN KEY")));
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_faktura_projekt_projekt'")), 1);
}

// Starts with empty slots, then fills them one by one to show when the feature counts as available
// and what reaches the hooks.
TEST_F(ProjectHooksTest, WithoutHooksNothingIsAssigned)
{
    EXPECT_FALSE(HasProjectChoices());
    EXPECT_TRUE(ProjectChoices(Company, {3}).isEmpty());
    EXPECT_FALSE(HasProjectRevenues());
    EXPECT_EQ(InvoiceProjectId(12), 0);
    SaveInvoiceProject(Company, 12, 3, QStringLiteral("jan")); // no writer: nothing to do, nothing raised

    // Both hooks without project choices are still not enough; the choices provider completes them.
    QList<QList<int>> written;
    InvoiceProjectReader() = [](int AInvoiceId) { return AInvoiceId == 12 ? 3 : 0; };
    InvoiceProjectWriter() = [&](int ACompanyId, int AInvoiceId, int AProjectId, const QString& ALogin) {
        written.append({ACompanyId, AInvoiceId, AProjectId});
        EXPECT_EQ(ALogin, QStringLiteral("jan"));
    };
    EXPECT_FALSE(HasProjectRevenues());
    QList<int> asked;
    // Keeps the list of project ids it was given, so the test can see that ProjectChoices passes
    // it on.
    ProjectChoiceProvider() = [&](int, const QList<int>& AKeep) {
        asked = AKeep;
        return TProjectChoices{Project(3, "WWW", "Sklep")};
    };
    EXPECT_TRUE(HasProjectRevenues());
    EXPECT_EQ(InvoiceProjectId(12), 3);
    EXPECT_EQ(InvoiceProjectId(0), 0) << "an unsaved invoice has no project";
    // Project 0 still goes to the writer, which is how an assignment is cleared. The single entry
    // in written also shows that the save made before the writer was set was not kept for later.
    SaveInvoiceProject(Company, 12, 0, QStringLiteral("jan"));
    EXPECT_EQ(written, (QList<QList<int>>{{Company, 12, 0}}));
    EXPECT_EQ(ProjectChoices(Company, {3}).size(), 1);
    EXPECT_EQ(asked, QList<int>{3});

    // An error raised by the writer must reach the caller unchanged, so a refused assignment is
    // not taken for a saved one.
    InvoiceProjectWriter() = [](int, int, int, const QString&) { throw EInvoiceError(QStringLiteral("zajęte")); };
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { SaveInvoiceProject(Company, 12, 3, QStringLiteral("jan")); }), QStringLiteral("zajęte"));
}

TEST(ProjectChoicesTest, CaptionsAndTheChoicesOfAnInvoice)
{
    // A caption is the code, a dash and the name, with a suffix for closed projects. Without a
    // code the dash goes too.
    EXPECT_EQ(Project(1, "WWW", "Sklep internetowy", true).Caption(), Utf8("WWW - Sklep internetowy (zamknięty)"));
    EXPECT_EQ(Project(2, "", "Wdrożenie").Caption(), Utf8("Wdrożenie"));

    // Project 2 is closed and 3 is internal, so a new invoice is offered only 1 and 4. Either of
    // them is offered again when it is the project the invoice already has.
    const TProjectChoices all{Project(1, "A", "otwarty"), Project(2, "B", "zamknięty", true), Project(3, "C", "wewnętrzny", false, true),
                              Project(4, "D", "drugi")};
    const auto ids = [](const TProjectChoices& AChoices) {
        QList<int> r;
        for (const TProjectChoice& c : AChoices)
            r.append(c.Id);
        return r;
    };
    EXPECT_EQ(ids(InvoiceProjectChoices(all, 0)), (QList<int>{1, 4}));
    EXPECT_EQ(ids(InvoiceProjectChoices(all, 2)), (QList<int>{1, 2, 4})) << "the kept project stays in its place";
    EXPECT_EQ(ids(InvoiceProjectChoices(all, 3)), (QList<int>{1, 3, 4}));
    // Counts all four entries, closed and internal ones included. The index below starts at 0, so
    // id 3 is at 2, and -1 means not found.
    EXPECT_EQ(ProjectChoiceCount(all), 4);
    EXPECT_EQ(IndexOfProjectChoice(all, 3), 2);
    EXPECT_EQ(IndexOfProjectChoice(all, 9), -1);
}

TEST(ProjectChoicesTest, ReinvoicedCostsBlockOnlyWithAProviderThatNamesABilling)
{
    // With no provider set the message is empty, which means that nothing blocks the change.
    EXPECT_EQ(ReinvoicedCostMessage(TProjectCostSource::pcsPurchase, 5, QStringLiteral("faktura FV 1"), QStringLiteral("x")), QString());
    QList<int> asked;
    // Names a billing only for purchase 5. Expense 5 is asked about too but gets an empty answer,
    // so the kind of source matters as well as the id.
    ReinvoicedCostProvider() = [&](TProjectCostSource ASource, int AId) {
        asked.append(AId);
        return ASource == TProjectCostSource::pcsPurchase && AId == 5 ? QStringLiteral("RP/1/2026") : QString();
    };
    EXPECT_EQ(ReinvoicedCostBillings(TProjectCostSource::pcsPurchase, 0), QString());
    EXPECT_EQ(ReinvoicedCostBillings(TProjectCostSource::pcsExpense, 5), QString());
    EXPECT_EQ(ReinvoicedCostMessage(TProjectCostSource::pcsPurchase, 5, QStringLiteral("faktura FV 1"), QStringLiteral("nie można jej usunąć")),
              Utf8("Koszty z dokumentu (faktura FV 1) są refakturowane klientowi w rozliczeniu projektu RP/1/2026 - nie można jej "
                   "usunąć. Najpierw usuń koszt z rozliczenia (rozliczenie przygotowane, bez faktury)."));
    EXPECT_EQ(asked, (QList<int>{5, 5})) << "document id 0 never reaches the provider";
    // This test has no fixture to clean up after it, and the lambda refers to the local list
    // asked, so the slot must be emptied before the function ends.
    ReinvoicedCostProvider() = nullptr;
}
