/*
 * Checks the window that lists a user's unfinished documents, first with no drafts and then with
 * drafts of two kinds plus one of another user. The window itself knows no document kind: opening,
 * discarding and naming go through callbacks, and the tests drive these through the keyboard, the
 * button and direct calls. The second test is one continuous story in which each step relies on
 * the drafts and the focus left by the step before.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uPendingDraftsForm.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

class PendingDraftsFormTest : public KrWindowsFixture {
protected:
    // A draft of another kind, as the invoice windows leave them.
    int ForeignDraft(const QString& AType)
    {
        TDbQuery q(Db.Connection(),
                   QStringLiteral("INSERT INTO dokument_roboczy (typ_dokumentu, id_dokument, id_firma, id_uzytkownik, uzytkownik, "
                                  "stanowisko, wersja_zrodla, rozpoczeto, zmieniono, zmieniony, opis) VALUES (:t, 0, :f, :u, 'Ewa', "
                                  "'KSIEGOWOSC-1', 0, '2025-03-10 10:00:00.000', '2025-03-10 10:00:00.000', 1, '')"));
        q.ParamByName(QStringLiteral("t")).SetAsString(AType);
        q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
        q.ParamByName(QStringLiteral("u")).SetAsInteger(Access.UserId);
        q.ExecSQL();
        // The new row is found as the highest id, which holds because nothing else inserts between
        // the two statements.
        TDbQuery id(Db.Connection(), QStringLiteral("SELECT MAX(id) FROM dokument_roboczy"));
        id.Open();
        return id.Fields(0).AsInteger();
    }
};

TEST_F(PendingDraftsFormTest, WithoutDraftsNothingToDo)
{
    EXPECT_FALSE(TfrmPendingDrafts::HasPending(&Db.Connection(), Access.DraftOwner(CompanyId)));
    TfrmPendingDrafts form(nullptr, &Db.Connection(), Access.DraftOwner(CompanyId));
    form.SetOnOpen([](const TDocumentDraftInfo&) { return true; });
    form.SetOnDiscard([](const TDocumentDraftInfo&) {});
    // Both callbacks are set, so the disabled buttons below can only come from the empty list.
    form.LoadDrafts(0);
    EXPECT_EQ(GridRowCount(form.View()), 0);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Brak niezakończonych dokumentów."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_FALSE(form.OpenButton()->isEnabled());
    EXPECT_FALSE(form.DiscardButton()->isEnabled());
    EXPECT_THROW(TfrmPendingDrafts::HasPending(nullptr, Access.DraftOwner(CompanyId)), EDocumentDraftError);
}

TEST_F(PendingDraftsFormTest, OpenAndDiscardThroughTheCallbacks)
{
    const int foreign = ForeignDraft(QStringLiteral("FAKTURA"));
    const TDocumentDraftInfo mine = Definition.BeginNew(Drafts, 0, 0, 0, kskManual);
    // Another user's draft never shows.
    TDocumentDraftOwner other = Access.DraftOwner(CompanyId);
    // Same company, different user: only the user id keeps this draft out of the list.
    other.UserId = 99;
    TDocumentDrafts theirs(&Db.Connection(), &Definition, other);
    Definition.BeginNew(theirs, 0, 0, 0, kskManual);
    EXPECT_TRUE(TfrmPendingDrafts::HasPending(&Db.Connection(), Access.DraftOwner(CompanyId)));

    TfrmPendingDrafts form(nullptr, &Db.Connection(), Access.DraftOwner(CompanyId));
    QList<int> opened;
    // Returning false refuses the draft. The id is recorded first, so the test can tell a refused
    // call from one that never came.
    form.SetOnOpen([&](const TDocumentDraftInfo& AInfo) {
        opened << AInfo.Id;
        return AInfo.DocumentType == QStringLiteral("DOKUMENT_KSIEGOWY");
    });
    form.SetOnTypeName([](const QString& AType) {
        return AType == QStringLiteral("FAKTURA") ? QStringLiteral("Faktura sprzedaży") : QStringLiteral("Dokument księgowy");
    });
    form.LoadDrafts(foreign);
    form.show();
    // Three drafts are stored, but only the invoice and the user's own one belong to this owner.
    // The assertion stops the test here because the lines below index into the list.
    ASSERT_EQ(form.Drafts().size(), 2);
    EXPECT_FALSE(form.DiscardButton()->isEnabled()); // no discard callback
    const int row = form.View()->FocusedRecordIndex();
    EXPECT_EQ(form.Drafts()[form.SelectedIndex()].Id, foreign);
    EXPECT_EQ(GetGridValue(form.View(), row, 1).toString(), QStringLiteral("FAKTURA")); // empty caption: the kind
    EXPECT_EQ(GetGridValue(form.View(), row, 2).toString(), QStringLiteral("Faktura sprzedaży"));

    form.View()->Table()->setFocus();
    QTest::keyClick(form.View()->Table(), Qt::Key_Return);
    EXPECT_EQ(opened, QList<int>{foreign});
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie można otworzyć dokumentu rodzaju „Faktura sprzedaży”."));
    EXPECT_EQ(form.Drafts()[form.SelectedIndex()].Id, foreign); // still listed and focused

    // A discard callback refuses by throwing. DiscardDraft must then return false and show the
    // exception's text in the status line.
    form.SetOnDiscard([&](const TDocumentDraftInfo& AInfo) {
        if (AInfo.DocumentType != QStringLiteral("DOKUMENT_KSIEGOWY"))
            throw EDocumentDraftError(QStringLiteral("Nieobsługiwany rodzaj dokumentu: ") + AInfo.DocumentType + QLatin1Char('.'));
        Drafts.Discard(AInfo.Id);
    });
    EXPECT_FALSE(form.DiscardDraft(form.SelectedIndex()));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nieobsługiwany rodzaj dokumentu: FAKTURA."));
    // The draft is looked up by id, so the test does not depend on the order in which the window
    // lists the two.
    int index = -1;
    for (int i = 0; i < form.Drafts().size(); ++i)
        if (form.Drafts()[i].Id == mine.Id)
            index = i;
    ASSERT_GE(index, 0);
    // Answers the confirmation with yes, so the click below runs through to the callback without
    // waiting for a person.
    SetAppDialogHandler([](const TAppDialogOptions& AOptions) {
        EXPECT_EQ(AOptions.Title, QStringLiteral("Niezakończone dokumenty"));
        return mrYes;
    });
    form.View()->FocusRecord(index);
    form.DiscardButton()->click();
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Odrzucono zmiany: "))) << form.StatusText().toStdString();
    ASSERT_EQ(form.Drafts().size(), 1);
    EXPECT_EQ(form.Drafts()[0].Id, foreign);
    // The picture is saved only when the variable names a directory; an ordinary run writes
    // nothing.
    const QString dir = qEnvironmentVariable("ARDENO_TEST_ARTIFACTS");
    if (!dir.isEmpty())
        form.grab().save(dir + QStringLiteral("/PendingDrafts.png"));
}
