/*
 * Runs billings through the project repository and its database: saving, numbering, invoice links,
 * deletion and rights. The fixture prepares a client project with its board, and helpers build
 * tasks, costs and billings that carry little more than ids, so the repository must fill in hours,
 * rates, names and the client. Costs come from a list the test controls and hands over with
 * SetCosts. Refusals are checked by their full message, and then by what the tables or later
 * queries show.
 */
#include "ProjectTestSupport.h"

#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"

namespace {

Currency BillMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Costs as a cost module would hand them over; the billing marks it sets must be replaced.
class TListedCosts : public IProjectCosts {
public:
    // Kept in the order the test gives, so any sorting seen in results is the repository's work.
    TProjectCosts Costs;
    int Calls = 0;
    // The company is ignored and project 0 means all projects. The caller gets copies, so marks
    // set on the result do not reach Costs.
    TProjectCosts GetCosts(int, int AProjectId) override
    {
        ++Calls;
        TProjectCosts result;
        for (const TProjectCost& c : Costs)
            if (AProjectId == 0 || c.ProjectId == AProjectId)
                result.push_back(c);
        return result;
    }
};

// Starts every test with the project WWW saved and its columns loaded. The provider is created but
// not connected: until a test calls SetCosts, the repository has no source of costs, and one test
// depends on that.
class ProjectBillingStoreFixture : public ProjectRepositoryFixture {
protected:
    std::shared_ptr<TListedCosts> CostList = std::make_shared<TListedCosts>();
    TProject Www;
    // Columns by position: the tests treat 3 as a done column and 1 as unfinished, and 4 is one a
    // billed task may not move to.
    TProjectColumns Board;

    void SetUp() override
    {
        // Must come first, since the lines below already use Repo.
        ProjectRepositoryFixture::SetUp();
        // A fixed clock keeps the tests independent of the day they run.
        Repo.SetClock([] { return EncodeDateTime(2025, 3, 15, 12, 0, 0, 0); });
        Www = ClientProject(QStringLiteral("WWW"), QStringLiteral("Klient SA"), QStringLiteral("PL1234567819"));
        Board = Repo.GetColumns(Www.Id);
    }

    TProject ClientProject(const QString& ACode, const QString& AClient, const QString& ANip)
    {
        TProject p = NewProject(ACode);
        p.ClientName = AClient;
        p.ClientNip = ANip;
        p.ClientRate = BillMoney("150.00");
        p.InternalRate = BillMoney("80.00");
        // Used for costs that have no mark-up of their own: 33.33 at 5 percent becomes 35.00.
        p.CostMarkup = BillMoney("5");
        // The id is assigned to p during the save, so callers can use the returned project at
        // once.
        Repo.SaveProject(p, QStringLiteral("anna"));
        return p;
    }

    // Finished only with the default column; passing another position, such as 1, makes an open
    // task. The save also gives the task its id and its next number in the project, so the first
    // one in WWW is WWW-1.
    TTask DoneTask(const TProject& AProject, const char* APlanned, const char* AActual, int AColumn = 3)
    {
        TTask t;
        t.ProjectId = AProject.Id;
        // Looked up for the task's own project, because columns have different ids in each one.
        t.ColumnId = Repo.GetColumns(AProject.Id)[AColumn].Id;
        t.Title = QStringLiteral("Strona główna");
        t.Billable = true;
        t.PlannedHours = BillMoney(APlanned);
        t.ActualHours = BillMoney(AActual);
        Repo.SaveTask(t, QStringLiteral("anna"));
        return t;
    }

    // Source, document id and line number together identify a cost. No mark-up is set, so the
    // project's applies unless the test adds one.
    static TProjectCost Purchase(int AProjectId, int AId, int ALine, const char* ANumber, const char* AAmount)
    {
        TProjectCost c;
        c.Source = TProjectCostSource::pcsPurchase;
        c.SourceId = AId;
        c.LineNo = ALine;
        c.ProjectId = AProjectId;
        c.Date = EncodeDate(2025, 2, 10);
        c.DocumentNo = QString::fromLatin1(ANumber);
        c.Counterparty = QStringLiteral("Dostawca");
        c.Description = QStringLiteral("Hosting");
        c.Amount = BillMoney(AAmount);
        c.VatRate = QStringLiteral("23");
        return c;
    }

    // Fills in the head and the keys of the items and nothing that can be computed. Whatever
    // hours, names or amounts a test sees after SaveBilling were therefore put there by the save.
    TProjectBilling Billing(TDate ADate, TBillingBasis ABasis, std::initializer_list<int> ATasks,
                            std::initializer_list<TProjectCost> ACosts = {})
    {
        TProjectBilling b;
        b.CompanyId = Company;
        b.Date = ADate;
        b.Basis = ABasis;
        for (int task : ATasks) {
            TProjectBillingLine l;
            l.TaskId = task;
            b.Lines.push_back(l);
        }
        for (const TProjectCost& c : ACosts) {
            TProjectBillingCost item;
            item.Source = c.Source;
            item.SourceId = c.SourceId;
            item.LineNo = c.LineNo;
            // Not part of the key, but a refusal of a cost that no longer exists can still name
            // its document, as the FZ/77 case shows.
            item.DocumentNo = c.DocumentNo;
            b.Costs.push_back(item);
        }
        return b;
    }

    // Writes a row directly, so a year can start from any number without saving that many
    // billings. %2 appears twice and one arg call replaces both, so the year in the date agrees
    // with the year column.
    void StoredBilling(int AYear, int ASequence)
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO projekt_rozliczenie (id_firma, rok, numer_kolejny, data, "
                                               "klient_nazwa, podstawa) VALUES (%1, %2, %3, '%2-06-01 00:00:00.000', "
                                               "'Klient', 2)")
                                    .arg(Company)
                                    .arg(AYear)
                                    .arg(ASequence));
    }
};

} // namespace

TEST_F(ProjectBillingStoreFixture, LinesAreWorthTheirHoursAndBillingsAreNumberedPerYear)
{
    const TTask actual = DoneTask(Www, "3", "1.1");
    const TTask planned = DoneTask(Www, "0", "2");
    // Makes 14 the highest number of 2024. The next billing of that year must get 15, while 2025
    // starts from 1.
    StoredBilling(2024, 14);
    TProjectBilling b = Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {actual.Id});
    Repo.SaveBilling(b, QStringLiteral("anna"));
    ASSERT_EQ(b.Lines.size(), 1u);
    const TProjectBillingLine& l = b.Lines.front();
    EXPECT_EQ(BillingNumberText(b), QStringLiteral("1/2025"));
    // 1.1 h go up to 1.25, worth 187.50 at 150.00 and costing 100.00 at 80.00. The planned cost
    // uses 3 h, so it is 240.00.
    EXPECT_EQ(l.Hours, BillMoney("1.25"));
    EXPECT_EQ(l.Net, BillMoney("187.50"));
    EXPECT_EQ(l.ActualCost, BillMoney("100.00"));
    EXPECT_EQ(l.PlannedCost, BillMoney("240.00"));
    EXPECT_EQ(l.TaskNumberText, QStringLiteral("WWW-1"));
    EXPECT_EQ(b.ClientName, QStringLiteral("Klient SA"));
    EXPECT_EQ(b.ClientNip, QStringLiteral("PL1234567819"));

    // The task has no planned hours, but it is finished, so the planned basis still bills a
    // quarter: 0.25 × 150.00 is 37.50.
    TProjectBilling p = Billing(EncodeDate(2024, 12, 20), TBillingBasis::bbPlanned, {planned.Id});
    Repo.SaveBilling(p, QStringLiteral("anna"));
    EXPECT_EQ(BillingNumberText(p), QStringLiteral("15/2024"));
    EXPECT_EQ(p.Lines.front().Hours, BillMoney("0.25"));
    EXPECT_EQ(p.Lines.front().Net, BillMoney("37.50"));

    // Saved again with its own task and moved into 2025: the number stays.
    p.Date = EncodeDate(2025, 1, 2);
    p.Notes = QStringLiteral("  po korekcie ");
    Repo.SaveBilling(p, QStringLiteral("jan"));
    EXPECT_EQ(BillingNumberText(p), QStringLiteral("15/2024"));
    EXPECT_EQ(p.Notes, QStringLiteral("po korekcie"));
    // The second save raised the version, and CreatedBy keeps the first user although jan saved
    // last.
    EXPECT_EQ(p.Version, 1);
    EXPECT_EQ(p.Lines.size(), 1u);
    EXPECT_EQ(p.CreatedBy, QStringLiteral("anna"));

    // Plays a second user who loaded the billing before the last save: one version behind, so the
    // write is refused instead of covering the newer data.
    TProjectBilling stale = p;
    stale.Version = 0;
    EXPECT_EQ(MessageOf<EProjectConflictError>([&] { Repo.SaveBilling(stale, QStringLiteral("anna")); }),
              QStringLiteral("Rozliczenie 15/2024 zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany "
                             "ponownie."));
    // The third one is the 14/2024 inserted directly. Newest come first, and here the order is the
    // same by date and by number.
    const TProjectBillings all = Repo.GetBillings(Company);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(BillingNumberText(all[0]), QStringLiteral("1/2025"));
    EXPECT_EQ(BillingNumberText(all[1]), QStringLiteral("15/2024"));

    // The billed task is locked to the done columns until the billing goes.
    EXPECT_EQ(MessageOf<EProjectError>(
                  [&] { Repo.MoveTask(actual.Id, Board[4].Id, 0, -1, QStringLiteral("anna")); }),
              QStringLiteral("Zadanie WWW-1 jest rozliczone z klientem (rozliczenie 1/2025) - zostaje wśród zakończonych "
                             "(nie można go otworzyć ponownie ani anulować). Najpierw usuń rozliczenie."));
    // A new billing, not a second save of the old one, so its claim on the same task is refused.
    TProjectBilling again = Billing(EncodeDate(2025, 3, 2), TBillingBasis::bbActual, {actual.Id});
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveBilling(again, QStringLiteral("anna")); }),
              QStringLiteral("Zadanie WWW-1 jest już rozliczone (rozliczenie 1/2025)."));
    Repo.DeleteBilling(b.Id);
    // The move refused above now succeeds. There is nothing to compare; an exception would fail
    // the test.
    Repo.MoveTask(actual.Id, Board[4].Id, 0, -1, QStringLiteral("anna"));
}

TEST_F(ProjectBillingStoreFixture, RefusalsLeaveNothingWritten)
{
    const TTask www = DoneTask(Www, "1", "1");
    const TProject shop = ClientProject(QStringLiteral("SKLEP"), QStringLiteral("Inny klient"), QStringLiteral("5260250274"));
    const TTask other = DoneTask(shop, "1", "1");
    // The name differs from that of WWW on purpose, while the tax id is the same apart from case
    // and blanks.
    const TProject same = ClientProject(QStringLiteral("MOBI"), QStringLiteral("Klient S.A. oddział"),
                                        QStringLiteral("  pl1234567819 "));
    const TTask sameClient = DoneTask(same, "1", "1");
    // Second task in WWW and not in a done column, which is why its message names WWW-2.
    const TTask open = DoneTask(Www, "1", "1", 1);

    // The first two cases fail on the tasks chosen, the third because this test never calls
    // SetCosts, and the last because nothing was selected.
    struct Case {
        const char* What;
        TProjectBilling Billing;
        QString Error;
    } cases[] = {
        {"two clients", Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {www.Id, other.Id}),
         QStringLiteral("Rozliczenie obejmuje zadania i koszty jednego klienta - projekt SKLEP ma klienta Inny klient "
                        "(NIP 5260250274), a pozostałe pozycje - Klient SA (NIP PL1234567819).")},
        {"not finished", Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {open.Id}),
         QStringLiteral("Zadanie WWW-2 nie jest zakończone - rozlicza się tylko zadania z kolumny zakończonych.")},
        {"costs without a provider",
         Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {www.Id}, {Purchase(Www.Id, 1, 1, "FZ/1", "10")}),
         QStringLiteral("Refaktura kosztów wymaga programu z dokumentami kosztowymi (np. Solvik).")},
        {"nothing", Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {}),
         QStringLiteral("Zaznacz zadania lub koszty do rozliczenia.")},
    };
    // The reference is not const because SaveBilling writes into the billing it is given.
    for (Case& c : cases)
        EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveBilling(c.Billing, QStringLiteral("anna")); }), c.Error)
            << c.What;
    // Checked once after all the cases: none of the refused saves may leave a billing row.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM projekt_rozliczenie")), 0);

    // The same tax id in other letter case and blanks is one client, whatever the names.
    TProjectBilling together = Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {www.Id, sameClient.Id});
    Repo.SaveBilling(together, QStringLiteral("anna"));
    EXPECT_EQ(together.Lines.size(), 2u);

    // The invoice link.
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SetBillingInvoice(together.Id, -1, 0, QStringLiteral("  "), QStringLiteral("anna")); }),
              QStringLiteral("Podaj numer faktury."));
    // 7 is not the stored version, so this is a conflict. The calls with -1 pass no version to
    // compare and are accepted or refused for other reasons.
    EXPECT_EQ(MessageOf<EProjectConflictError>(
                  [&] { Repo.SetBillingInvoice(together.Id, 7, 0, QStringLiteral("FV/1/2025"), QStringLiteral("anna")); }),
              QStringLiteral("Rozliczenie 1/2025 zmienił w międzyczasie inny użytkownik - odśwież dane."));
    Repo.ClearBillingInvoice(together.Id, 7, QStringLiteral("anna")); // prepared: nothing to clear
    // The blanks around the number are trimmed, and an invoice id of 0 is allowed as long as there
    // is a number.
    Repo.SetBillingInvoice(together.Id, together.Version, 0, QStringLiteral(" FV/1/2025 "), QStringLiteral("anna"));
    TProjectBilling invoiced;
    ASSERT_TRUE(Repo.FindBilling(together.Id, invoiced));
    EXPECT_EQ(invoiced.State, TBillingState::blsInvoiced);
    EXPECT_EQ(invoiced.InvoiceNumber, QStringLiteral("FV/1/2025"));
    // Linking the invoice raised the version by one. The clear before it did not count, as there
    // was no link to remove.
    EXPECT_EQ(invoiced.Version, 1);
    // Even without a version check a second invoice does not replace the first.
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SetBillingInvoice(together.Id, -1, 0, QStringLiteral("FV/2"), QStringLiteral("anna")); }),
              QStringLiteral("Rozliczenie 1/2025 ma już fakturę FV/1/2025."));
    // While the link exists the billing can be neither saved nor deleted; clearing it below opens
    // both again.
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveBilling(invoiced, QStringLiteral("anna")); }),
              QStringLiteral("Rozliczenie 1/2025 jest zafakturowane - aby je zmienić, najpierw odłącz fakturę."));
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.DeleteBilling(together.Id); }),
              QStringLiteral("Rozliczenie 1/2025 jest zafakturowane - aby je usunąć, najpierw odłącz fakturę."));
    Repo.ClearBillingInvoice(together.Id, -1, QStringLiteral("anna"));
    Repo.DeleteBilling(together.Id);
    // Deleting a billing that is already gone is not an error.
    Repo.DeleteBilling(together.Id);
    // The lines must go together with their billing, or their tasks would stay taken.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM projekt_rozliczenie_pozycja")), 0);
    // Project 0 covers the whole company: the finished tasks of WWW, SKLEP and MOBI are free
    // again, and the open one is not counted.
    EXPECT_EQ(Repo.GetUnbilledTasks(Company, 0).size(), 3u);
}

TEST_F(ProjectBillingStoreFixture, CostsAreMarkedSortedAndReinvoicedOnce)
{
    // With no provider the lists are empty rather than an error; only billing a cost is refused
    // then.
    EXPECT_TRUE(Repo.GetCosts(Company, 0).empty());
    EXPECT_TRUE(Repo.GetUnbilledCosts(Company, 0).empty());
    EXPECT_TRUE(Repo.GetRevenues(Company, 0).empty());

    TProjectCost hosting = Purchase(Www.Id, 12, 1, "FZ/12/2025", "1000.00");
    hosting.HasMarkup = true;
    hosting.MarkupPercent = BillMoney("10");
    hosting.BillingId = 99; // a provider's mark is never trusted
    TProjectCost plain = Purchase(Www.Id, 12, 2, "FZ/12/2025", "33.33");
    plain.Description = QStringLiteral("Domena");
    TProjectCost correction = Purchase(Www.Id, 13, 1, "KFZ/1/2025", "-200.00");
    TProjectCost earlier = Purchase(Www.Id, 14, 1, "fz/13/2025", "50.00");
    TProjectCost lower = Purchase(Www.Id, 15, 1, "FZ/1/2025", "50.00");
    lower.Date = EncodeDate(2025, 2, 11);
    // Deliberately out of order, so the sequence checked below must come from sorting.
    CostList->Costs = {lower, plain, correction, hosting, earlier};
    Repo.SetCosts(CostList);

    QStringList order;
    // Sorted by date, then by document number without regard to case, then by line. FZ/1/2025
    // would lead by number but is a day later. A case-sensitive order would put fz/13 after KFZ/1.
    // The zeros show that the provider's mark 99 was replaced.
    for (const TProjectCost& c : Repo.GetCosts(Company, Www.Id))
        order << QStringLiteral("%1/%2:%3").arg(c.DocumentNo).arg(c.LineNo).arg(c.BillingId);
    EXPECT_EQ(order, (QStringList{QStringLiteral("FZ/12/2025/1:0"), QStringLiteral("FZ/12/2025/2:0"),
                                  QStringLiteral("fz/13/2025/1:0"), QStringLiteral("KFZ/1/2025/1:0"),
                                  QStringLiteral("FZ/1/2025/1:0")}));
    EXPECT_EQ(Repo.GetUnbilledCosts(Company, 0).size(), 4u); // the correction never

    TProjectBilling b = Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {}, {hosting, plain});
    Repo.SaveBilling(b, QStringLiteral("anna"));
    ASSERT_EQ(b.Costs.size(), 2u);
    EXPECT_EQ(b.Costs[0].Name, QStringLiteral("Hosting"));
    EXPECT_EQ(b.Costs[0].Net, BillMoney("1100.00")); // the line's own mark-up
    EXPECT_EQ(b.Costs[1].MarkupPercent, BillMoney("5"));
    EXPECT_EQ(b.Costs[1].Net, BillMoney("35.00")); // 33.33 × 1.05 = 34.9965
    EXPECT_EQ(b.Costs[0].ProjectCode, QStringLiteral("WWW"));
    EXPECT_EQ(CostCaption(hosting), QStringLiteral("Faktura zakupu FZ/12/2025 - Hosting"));
    EXPECT_EQ(b.ClientName, QStringLiteral("Klient SA"));
    Repo.SaveBilling(b, QStringLiteral("anna")); // its own costs stay available to it

    // The sort puts hosting first, so marked[0] is a cost billed above.
    const TProjectCosts marked = Repo.GetCosts(Company, 0);
    EXPECT_EQ(marked[0].BillingNumber, QStringLiteral("1/2025"));
    EXPECT_EQ(marked[0].BillingId, b.Id);
    // Four could be billed and two now are, which leaves fz/13/2025 and FZ/1/2025.
    EXPECT_EQ(Repo.GetUnbilledCosts(Company, 0).size(), 2u);
    // Both lines of document 12 are on one billing, which is named once. The next check shows that
    // the source is part of the key: the same id under another source finds nothing.
    EXPECT_EQ(Repo.BilledCostNumbers(TProjectCostSource::pcsPurchase, 12), QStringLiteral("1/2025"));
    EXPECT_EQ(Repo.BilledCostNumbers(TProjectCostSource::pcsDepreciation, 12), QString());

    struct Case {
        const char* What;
        TProjectCost Cost;
        QString Error;
    } cases[] = {
        {"correction", correction,
         QStringLiteral("Koszt Faktura zakupu KFZ/1/2025 - Hosting nie ma kwoty do refaktury (korekta zmniejszająca "
                        "koszt).")},
        {"billed", hosting,
         QStringLiteral("Koszt Faktura zakupu FZ/12/2025 - Hosting jest już refakturowany (rozliczenie 1/2025).")},
        {"gone", Purchase(Www.Id, 77, 1, "FZ/77", "5"),
         QStringLiteral("Koszt Faktura zakupu FZ/77 nie jest już przypisany do projektu (dokument zmieniony albo "
                        "usunięty) - odśwież listę kosztów.")},
    };
    // The billing is built anew for each case, with a single cost, so one refusal cannot hide
    // another.
    for (const Case& c : cases) {
        TProjectBilling refused = Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {}, {c.Cost});
        EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveBilling(refused, QStringLiteral("anna")); }), c.Error)
            << c.What;
    }

    // A project with costs is kept; the billings' numbers of a document, in order and once each.
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.DeleteProject(Www.Id); }),
              QStringLiteral("Do projektu WWW przypisano koszty (5) - zamiast usuwać, oznacz go jako zakończony albo "
                             "anulowany."));
    // Number 5 goes in before 2, so an ascending result cannot come from the order of insertion.
    StoredBilling(2024, 5);
    StoredBilling(2024, 2);
    // Attaches a line of purchase document 40 to a 2024 billing found by its number. The markers
    // take project, line and number in that order, which is not the order of the parameters.
    const auto item = [&](int ASequence, int ALine) {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO projekt_rozliczenie_koszt (id_rozliczenie, id_projekt, kolejnosc, "
                                               "zrodlo, id_zrodla, pozycja_zrodla, nazwa, koszt, narzut, netto, stawka_vat) "
                                               "SELECT id, %1, 1, 1, 40, %2, 'x', 1, 0, 1, '23' FROM projekt_rozliczenie "
                                               "WHERE rok = 2024 AND numer_kolejny = %3")
                                    .arg(Www.Id)
                                    .arg(ALine)
                                    .arg(ASequence));
    };
    item(5, 3);
    item(2, 1);
    item(2, 2);
    // Three rows on two billings: the two lines on 2/2024 give one entry.
    EXPECT_EQ(Repo.BilledCostNumbers(TProjectCostSource::pcsPurchase, 40), QStringLiteral("2/2024, 5/2024"));
}

TEST_F(ProjectBillingStoreFixture, BillingWritesNeedTheirRights)
{
    const TTask first = DoneTask(Www, "1", "1");
    // Left unbilled for the "new billing" case; the first task is already taken by the stored
    // billing, so a save with it would fail for another reason.
    const TTask second = DoneTask(Www, "1", "1");
    TProjectBilling stored = Billing(EncodeDate(2025, 3, 1), TBillingBasis::bbActual, {first.Id});
    Repo.SaveBilling(stored, QStringLiteral("anna"));

    // Each entry pairs a write with the name of the right it needs. The delete takes no user name
    // and still needs its right, so the check cannot rest on the name passed in.
    const std::vector<TProjectRightsWrite> writes = {
        {"new billing", QStringLiteral("dodawanie"),
         [&] {
             TProjectBilling b = Billing(EncodeDate(2025, 3, 2), TBillingBasis::bbActual, {second.Id});
             Repo.SaveBilling(b, QStringLiteral("ola"));
         }},
        {"stored billing", QStringLiteral("edycja"),
         [&] {
             // Loaded again inside the write, so it carries the current version and does not end
             // in a conflict.
             TProjectBilling b;
             Repo.FindBilling(stored.Id, b);
             b.Notes = QStringLiteral("Uwagi");
             Repo.SaveBilling(b, QStringLiteral("ola"));
         }},
        {"invoice link", QStringLiteral("edycja"),
         [&] { Repo.SetBillingInvoice(stored.Id, -1, 0, QStringLiteral("FV/9"), QStringLiteral("ola")); }},
        {"invoice unlink", QStringLiteral("edycja"), [&] { Repo.ClearBillingInvoice(stored.Id, -1, QStringLiteral("ola")); }},
        {"delete", QStringLiteral("kasowanie"), [&] { Repo.DeleteBilling(stored.Id); }},
    };
    // Puts row count and versions into one number: a billing added or removed moves it by at least
    // 1000 or close to it, an edit or invoice link by the version step. One billing at version 1
    // gives 1001. COALESCE is needed because SUM over no rows is NULL.
    const auto snapshot = [&] {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM projekt_rozliczenie")) * 1000
               + Scalar(QStringLiteral("SELECT COALESCE(SUM(wersja), 0) FROM projekt_rozliczenie"));
    };
    ExpectWritesNeedTheirRights(writes, snapshot);
}
