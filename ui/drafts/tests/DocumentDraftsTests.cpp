/*
 * Takes working copies of a document through begin, change, commit, discard and takeover, and
 * checks both the messages and the rows left in the tables. The stored document has id 1 and
 * version 3, line A (id 10) with two sub-rows, and line B (id 11) pointing to A. Beginning an edit
 * copies these rows into the _rob tables and locks the document; a commit compares the version,
 * writes the rows back and clears the copy. The users share one connection and one Definition, so
 * a hook set on it acts on them all. A fake clock fixes the times in messages and sort orders.
 */
#include "DraftTestSupport.h"

#include "platform/testing/FakeClock.h"
#include "platform/testing/MessageOf.h"

namespace {

// The text promises that the working copy is kept, and the conflict test checks that promise along
// with the message.
QString ConflictChanged()
{
    return QStringLiteral("Dokument został zmieniony po rozpoczęciu edycji (przez innego użytkownika lub program). "
                          "Zmian nie zapisano - wersja robocza została zachowana.");
}

} // namespace

// Gives each test the stored document and three users with their own TDocumentDrafts; the last one
// has the administrator flag. The objects hold plain pointers to Conn and Definition of the base
// class, and as members of the derived class they are destroyed before those.
class DocumentDraftsTest : public DraftDbTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the document is inserted through its connection and into its
        // tables.
        DraftDbTest::SetUp();
        InsertStoredDocument();
        Jan = std::make_unique<TDocumentDrafts>(Conn, &Definition, Owner(1, QStringLiteral("Jan")));
        Ewa = std::make_unique<TDocumentDrafts>(Conn, &Definition, Owner(2, QStringLiteral("Ewa")));
        Admin = std::make_unique<TDocumentDrafts>(Conn, &Definition, Owner(3, QStringLiteral("Admin"), true));
    }
    // Lines of a working copy by name.
    int DraftLine(int ADraftId, const QString& AName)
    {
        // Returns the id in the working table, not the id in doc_poz. The first match wins, and 0
        // means that no line has the name. Reading through Jan works for any owner's copy, because
        // reads are not limited to the owner.
        for (int id : Jan->RowIds(ADraftId, QStringLiteral("doc_poz")))
            if (Jan->GetValue(ADraftId, QStringLiteral("doc_poz"), id, QStringLiteral("nazwa")).toString() == AName)
                return id;
        return 0;
    }

    // Built before SetUp runs, so every time stamp in a test starts from 08:30.
    TFakeClock Clock{QDateTime(QDate(2024, 5, 6), QTime(8, 30))};
    std::unique_ptr<TDocumentDrafts> Jan;
    std::unique_ptr<TDocumentDrafts> Ewa;
    std::unique_ptr<TDocumentDrafts> Admin;
};

// Lines A and B go in; B, C and D come out, with C pointing to D and D to B. Along the way each
// kind of link is translated from document ids to working ids and back.
TEST_F(DocumentDraftsTest, EditChangeAndCommitRaisesVersionByOne)
{
    const TDocumentDraftInfo info = Jan->BeginEdit(1);
    EXPECT_EQ(info.DocumentId, 1);
    // The version found at the start is kept with the copy, and the commit compares it with the
    // document's version at that time.
    EXPECT_EQ(info.SourceVersion, 3);
    EXPECT_FALSE(info.Changed);
    EXPECT_EQ(info.Caption, QStringLiteral("DOK_TEST - dokument 1"));
    EXPECT_EQ(info.Station, QStringLiteral("STACJA-1"));
    EXPECT_EQ(Count(QStringLiteral("dokument_blokada")), 1);
    EXPECT_EQ(Count(QStringLiteral("doc_poz_sub_rob")), 2);

    // Copy-in: parent columns and references hold working-row ids, id_zrodlowy the document ids.
    const int a = DraftLine(info.Id, QStringLiteral("A"));
    const int b = DraftLine(info.Id, QStringLiteral("B"));
    // In the document B points to id 10; in the copy it points to whatever id A's working row
    // received.
    EXPECT_EQ(Jan->GetValue(info.Id, QStringLiteral("doc_poz"), b, QStringLiteral("id_poz_powiazana")).toInt(), a);
    EXPECT_EQ(Jan->GetValue(info.Id, QStringLiteral("doc_poz"), a, QStringLiteral("ID_DOC")).toInt(), info.HeaderRowId);
    // This column separates kept lines from new ones: 11 leads back to the stored row B, while an
    // added line has no such id.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_zrodlowy FROM doc_poz_rob WHERE id = %1").arg(b)).toInt(), 11);

    // Change: a value, a new line with a sub-row pointing forward, deletion of line A with its sub-rows.
    Clock.AdvanceSeconds(60);
    Jan->SetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("uwagi"), QStringLiteral("poprawione"));
    // The parent is given by its working-row id, here the header's, and the new row's working id
    // is returned.
    const int c = Jan->AddRow(info.Id, QStringLiteral("doc_poz"), info.HeaderRowId);
    const int d = Jan->AddRow(info.Id, QStringLiteral("doc_poz"), info.HeaderRowId);
    Jan->SetValue(info.Id, QStringLiteral("doc_poz"), c, QStringLiteral("nazwa"), QStringLiteral("C"));
    // D has no document id yet and is stored after C, so this link can get its final value only
    // once both lines have been inserted.
    Jan->SetValue(info.Id, QStringLiteral("doc_poz"), c, QStringLiteral("id_poz_powiazana"), d); // forward to a new line
    Jan->SetValue(info.Id, QStringLiteral("doc_poz"), d, QStringLiteral("nazwa"), QStringLiteral("D"));
    Jan->SetValue(info.Id, QStringLiteral("doc_poz"), d, QStringLiteral("id_poz_powiazana"), b); // to a kept line
    // B lets go of A, which is deleted below; a kept line would otherwise point to a row the
    // commit removes.
    Jan->SetValue(info.Id, QStringLiteral("doc_poz"), b, QStringLiteral("id_poz_powiazana"), QVariant());
    const int sub = Jan->AddRow(info.Id, QStringLiteral("doc_poz_sub"), c);
    Jan->SetValue(info.Id, QStringLiteral("doc_poz_sub"), sub, QStringLiteral("opis"), QStringLiteral("c1"));
    Jan->DeleteRow(info.Id, QStringLiteral("doc_poz"), a);
    // Two sub-rows came with A and one was added under C; deleting A takes its two, which leaves
    // one.
    EXPECT_EQ(Count(QStringLiteral("doc_poz_sub_rob")), 1) << "sub-rows go with their line";
    const TDocumentDraftInfo changed = Jan->Get(info.Id);
    EXPECT_TRUE(changed.Changed);
    // Holds because the clock was moved on by 60 seconds before the first change.
    EXPECT_GT(changed.Modified, changed.Started);

    // An existing document keeps its id, and the commit returns it.
    EXPECT_EQ(Jan->Commit(info.Id), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wersja FROM doc WHERE id = 1")).toInt(), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uwagi FROM doc WHERE id = 1")).toString(), QStringLiteral("poprawione"));
    // Columns nobody touched must survive the way there and back: text, a time with milliseconds
    // and an amount with decimals.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT numer FROM doc WHERE id = 1")).toString(), QStringLiteral("FV/1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT data_dok FROM doc WHERE id = 1")).toString(), QStringLiteral("2024-03-05 10:15:00.000"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT kwota FROM doc WHERE id = 1")).toDouble(), 150.5);
    // The inner ORDER BY id fixes the order of the joined names. B keeps id 11 and the new lines
    // follow it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(nazwa, ',') FROM (SELECT nazwa FROM doc_poz WHERE id_doc = 1 ORDER BY id)")).toString(),
              QStringLiteral("B,C,D"));
    // The new lines' document ids are unrelated to c and d, so they are looked up by name.
    const int cReal = Scalar(QStringLiteral("SELECT id FROM doc_poz WHERE nazwa = 'C'")).toInt();
    const int dReal = Scalar(QStringLiteral("SELECT id FROM doc_poz WHERE nazwa = 'D'")).toInt();
    EXPECT_LT(cReal, dReal) << "new lines get ascending ids in the order they were added";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_poz_powiazana FROM doc_poz WHERE id = %1").arg(cReal)).toInt(), dReal);
    // The link to a kept line goes back from B's working id to its document id 11.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_poz_powiazana FROM doc_poz WHERE id = %1").arg(dReal)).toInt(), 11);
    // The empty QVariant set in the copy is stored as NULL, which Scalar returns as an invalid
    // value.
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT id_poz_powiazana FROM doc_poz WHERE id = 11")).isValid());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM doc_poz_sub WHERE id_doc_poz = %1").arg(cReal)).toString(), QStringLiteral("c1"));
    EXPECT_EQ(Count(QStringLiteral("doc_poz_sub")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT kwota FROM doc_poz WHERE id = 11")).toDouble(), 50.5);
    // A commit also removes the registry row, the lock and the rows of all three working tables.
    for (const char* t : {"dokument_roboczy", "dokument_blokada", "doc_rob", "doc_poz_rob", "doc_poz_sub_rob"})
        EXPECT_EQ(Count(QString::fromLatin1(t)), 0) << t;
    EXPECT_TRUE(LogText().contains(QStringLiteral("Zapisano dokument DOK_TEST (id 1) z wersji roboczej %1.").arg(info.Id)));
    // A committed copy is gone for good, so its id can no longer be used, even by its owner.
    EXPECT_EQ(MessageOf([&] { Jan->Get(info.Id); }),
              QStringLiteral("Wersja robocza %1 nie istnieje (została zatwierdzona lub odrzucona).").arg(info.Id));
}

// One copy passes through the hands of all three users: others are refused, the administrator
// takes it over, and the former owner is then refused in turn.
TEST_F(DocumentDraftsTest, LocksAndOwners)
{
    const TDocumentDraftInfo info = Jan->BeginEdit(1);
    // Caught by type instead of through MessageOf, because the caller also needs SameUser and Info
    // to decide what to offer. FAIL covers the case where nothing is thrown.
    try {
        Ewa->BeginEdit(1);
        FAIL();
    } catch (const EDocumentDraftLocked& e) {
        EXPECT_FALSE(e.SameUser);
        EXPECT_EQ(e.Info.Id, info.Id);
        EXPECT_EQ(e.Message(), QStringLiteral("Dokument edytuje użytkownik Jan (stanowisko STACJA-1) od 06.05.2024 08:30."));
    }
    // The lock holds against its own user too, so a second edit cannot start beside an unfinished
    // one; the text points to restoring or discarding it.
    try {
        Jan->BeginEdit(1);
        FAIL();
    } catch (const EDocumentDraftLocked& e) {
        EXPECT_TRUE(e.SameUser);
        EXPECT_EQ(e.Message(), QStringLiteral("Dokument ma niezakończoną edycję rozpoczętą 06.05.2024 08:30 na stanowisku STACJA-1. "
                                              "Przywróć ją albo odrzuć."));
    }

    // Another user's working copy is never changed or committed by this one, administrator included.
    const QString notYours = QStringLiteral("Wersja robocza należy do użytkownika Jan - zmienić ją może tylko on. Administrator może ją przejąć.");
    EXPECT_EQ(MessageOf([&] { Ewa->Commit(info.Id); }), notYours);
    EXPECT_EQ(MessageOf([&] { Ewa->SetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("uwagi"), QStringLiteral("x")); }),
              notYours);
    // Administrator rights alone do not allow a commit; the copy has to be taken over first.
    EXPECT_EQ(MessageOf([&] { Admin->Commit(info.Id); }), notYours);
    // Discard is open to the owner and administrators, TakeOver to administrators only, hence the
    // two different messages.
    EXPECT_EQ(MessageOf([&] { Ewa->Discard(info.Id); }),
              QStringLiteral("Wersję roboczą użytkownika Jan może odrzucić tylko on albo administrator."));
    EXPECT_EQ(MessageOf([&] { Ewa->TakeOver(info.Id); }), QStringLiteral("Wersję roboczą użytkownika Jan może przejąć tylko administrator."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wersja FROM doc WHERE id = 1")).toInt(), 3);
    // Reading another user's copy is allowed; only changes are refused.
    EXPECT_EQ(Ewa->GetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("numer")).toString(), QStringLiteral("FV/1"));

    Admin->TakeOver(info.Id);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Przejęto wersję roboczą %1 dokumentu DOK_TEST użytkownika Jan (stanowisko STACJA-1) od "
                                                  "06.05.2024 08:30 (przejął: Admin).").arg(info.Id)));
    // Takeover moves ownership rather than sharing it: even a Touch by Jan now fails, and the
    // message names Admin as owner.
    EXPECT_EQ(MessageOf([&] { Jan->Touch(info.Id); }),
              QStringLiteral("Wersja robocza należy do użytkownika Admin - zmienić ją może tylko on. Administrator może ją przejąć."));
    EXPECT_EQ(Admin->Commit(info.Id), 1);
    // The refused commits counted for nothing: the version goes from 3 to 4 with Admin's commit
    // alone.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wersja FROM doc WHERE id = 1")).toInt(), 4);

    // Discard by an administrator is logged; by the owner it is not.
    const TDocumentDraftInfo again = Ewa->BeginEdit(1);
    Admin->Discard(again.Id);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Odrzucono wersję roboczą %1 dokumentu DOK_TEST użytkownika Ewa").arg(again.Id)));
    // Beginning again works only because the discard released the lock as well.
    const TDocumentDraftInfo own = Ewa->BeginEdit(1);
    const QString before = LogText();
    Ewa->Discard(own.Id);
    // The whole log is compared, so any entry at all for the owner's own discard would fail here.
    EXPECT_EQ(LogText(), before);
    EXPECT_EQ(Count(QStringLiteral("dokument_blokada")), 0);
}

// The same working copy meets three conflicts in turn. That works only because each failed commit
// leaves it whole for the next.
TEST_F(DocumentDraftsTest, ConflictsLeaveDocumentAndWorkingCopyAsTheyWere)
{
    const TDocumentDraftInfo info = Jan->BeginEdit(1);
    const int b = DraftLine(info.Id, QStringLiteral("B"));
    Jan->SetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("uwagi"), QStringLiteral("moje"));
    Jan->DeleteRow(info.Id, QStringLiteral("doc_poz"), DraftLine(info.Id, QStringLiteral("A")));
    Jan->SetValue(info.Id, QStringLiteral("doc_poz"), b, QStringLiteral("id_poz_powiazana"), QVariant());

    // Someone else saved the document meanwhile.
    Conn->ExecSQL(QStringLiteral("UPDATE doc SET wersja = 4, uwagi = 'cudze' WHERE id = 1"));
    // Taken before the commit, to show afterwards that the failed attempt removed no working rows.
    const qint64 draftRows = Count(QStringLiteral("doc_poz_rob"));
    // The copy started from version 3 and the document now has 4, so the commit stops although Jan
    // still holds the lock.
    EXPECT_EQ(MessageOf([&] { Jan->Commit(info.Id); }), ConflictChanged());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uwagi FROM doc WHERE id = 1")).toString(), QStringLiteral("cudze"));
    EXPECT_EQ(Count(QStringLiteral("doc_poz")), 2) << "line A was not deleted";
    EXPECT_EQ(Count(QStringLiteral("doc_poz_sub")), 2);
    EXPECT_EQ(Count(QStringLiteral("doc_poz_rob")), draftRows);
    EXPECT_EQ(Jan->GetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("uwagi")).toString(), QStringLiteral("moje"));
    // The lock stays with the copy, so nobody else can begin an edit while Jan decides what to do.
    EXPECT_EQ(Count(QStringLiteral("dokument_blokada")), 1);

    // A line removed elsewhere while the working copy still holds it.
    Conn->ExecSQL(QStringLiteral("UPDATE doc SET wersja = 3 WHERE id = 1"));
    Conn->ExecSQL(QStringLiteral("UPDATE doc_poz SET id_poz_powiazana = NULL"));
    // With the version set back to 3 the version check passes, so the missing row has to be
    // noticed on its own.
    Conn->ExecSQL(QStringLiteral("DELETE FROM doc_poz WHERE id = 11"));
    EXPECT_EQ(MessageOf([&] { Jan->Commit(info.Id); }),
              QStringLiteral("Wiersz 11 tabeli doc_poz nie należy już do dokumentu (zmiana po rozpoczęciu edycji). "
                             "Zmian nie zapisano - wersja robocza została zachowana."));
    // Only A is left in the document. The copy has A deleted, so a count of 0 would mean that part
    // of the commit was written.
    EXPECT_EQ(Count(QStringLiteral("doc_poz")), 1);

    // The whole document deleted: with only the header left in the working copy.
    Jan->DeleteRow(info.Id, QStringLiteral("doc_poz"), b);
    // Rows go from the deepest table upwards, so that none is left pointing to a deleted parent.
    Conn->ExecSQL(QStringLiteral("DELETE FROM doc_poz_sub"));
    Conn->ExecSQL(QStringLiteral("DELETE FROM doc_poz"));
    Conn->ExecSQL(QStringLiteral("DELETE FROM doc"));
    EXPECT_EQ(MessageOf([&] { Jan->Commit(info.Id); }),
              QStringLiteral("Dokument został usunięty po rozpoczęciu edycji. Zmian nie zapisano - wersja robocza została zachowana."));
    EXPECT_NO_THROW(Jan->Get(info.Id));
}

// A document saved without a version can still be edited: NULL is read as 0, the commit must treat
// it as equal to that 0, and then writes 1.
TEST_F(DocumentDraftsTest, NullVersionCountsAsZero)
{
    Conn->ExecSQL(QStringLiteral("UPDATE doc SET wersja = NULL"));
    const TDocumentDraftInfo info = Jan->BeginEdit(1);
    EXPECT_EQ(info.SourceVersion, 0);
    Jan->Commit(info.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wersja FROM doc WHERE id = 1")).toInt(), 1);
}

TEST_F(DocumentDraftsTest, NewAndCopiedDocuments)
{
    const TDocumentDraftInfo fresh = Jan->BeginNew();
    EXPECT_TRUE(fresh.IsNew());
    // The column's own default is BRAK, so NOWY shows that the definition's InitializeNew has
    // filled the header.
    EXPECT_EQ(Jan->GetValue(fresh.Id, QStringLiteral("doc"), fresh.HeaderRowId, QStringLiteral("numer")).toString(), QStringLiteral("NOWY"));
    EXPECT_FALSE(Jan->Get(fresh.Id).Changed) << "InitializeNew is not a change";
    // There is no stored document yet, so there is nothing to lock.
    EXPECT_EQ(Count(QStringLiteral("dokument_blokada")), 0);
    const int line = Jan->AddRow(fresh.Id, QStringLiteral("doc_poz"), fresh.HeaderRowId);
    // The amount has three decimals and the column keeps two; the half is rounded up, so 12.345 is
    // stored as 12.35.
    Jan->SetValue(fresh.Id, QStringLiteral("doc_poz"), line, QStringLiteral("kwota"), QVariant::fromValue(Currency::FromString(QStringLiteral("12,345"))));
    const int newId = Jan->Commit(fresh.Id);
    EXPECT_GT(newId, 1);
    // A new document starts at version 1, whatever the copy held.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wersja FROM doc WHERE id = %1").arg(newId)).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT kwota FROM doc_poz WHERE id_doc = %1").arg(newId)).toDouble(), 12.35) << "rounded to the column's scale";
    EXPECT_TRUE(LogText().contains(QStringLiteral("Zapisano dokument DOK_TEST (id %1) z wersji roboczej %2 - nowy dokument.").arg(newId).arg(fresh.Id)));

    // A copy: every row new, references pointing to the new rows, the source may be under edit.
    Ewa->BeginEdit(1);
    const TDocumentDraftInfo copy = Jan->BeginCopy(1);
    // Without source ids the commit inserts every line, so the original's rows stay untouched.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM doc_poz_rob WHERE id_dokument_roboczy = %1 AND id_zrodlowy IS NOT NULL").arg(copy.Id)).toInt(), 0);
    const int copyId = Jan->Commit(copy.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wersja FROM doc WHERE id = %1").arg(copyId)).toInt(), 1);
    // Two documents now have a line A, so the search needs the document id as well as the name.
    const int newA = Scalar(QStringLiteral("SELECT id FROM doc_poz WHERE id_doc = %1 AND nazwa = 'A'").arg(copyId)).toInt();
    EXPECT_NE(newA, 10);
    // B must point to the A of its own document; 10 here would tie the copy to the original.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_poz_powiazana FROM doc_poz WHERE id_doc = %1 AND nazwa = 'B'").arg(copyId)).toInt(), newA);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM doc_poz_sub WHERE id_doc_poz = %1").arg(newA)).toInt(), 2);

    // Unchanged working copies of the owner go; changed ones and other users' stay.
    const TDocumentDraftInfo idle = Jan->BeginNew();
    const TDocumentDraftInfo busy = Jan->BeginNew();
    // Touch marks a copy as changed without setting any value, which is enough to keep it.
    Jan->Touch(busy.Id);
    Ewa->BeginNew();
    // Of Jan's two open copies only idle is unchanged. Ewa's are unchanged too, but belong to
    // another user.
    EXPECT_EQ(Jan->DiscardUnchanged(), 1);
    EXPECT_EQ(MessageOf([&] { Jan->Get(idle.Id); }),
              QStringLiteral("Wersja robocza %1 nie istnieje (została zatwierdzona lub odrzucona).").arg(idle.Id));
    EXPECT_EQ(Jan->List(false).size(), 1);
    // False lists the user's own copies, here busy. True adds other users' copies: Ewa's edit of
    // document 1 and her new document, three in all.
    EXPECT_EQ(Jan->List(true).size(), 3);
    EXPECT_EQ(TDocumentDrafts::ListForUser(Conn, Owner(2, QStringLiteral("Ewa"))).size(), 2);
}

// Each refusal is followed, directly or at the end, by a look at the data: no registry row, no
// foreign row changed, no new version.
TEST_F(DocumentDraftsTest, RefusalsWriteNothing)
{
    EXPECT_EQ(MessageOf([&] { Jan->BeginEdit(0); }), QStringLiteral("Podaj dokument do edycji."));
    EXPECT_EQ(MessageOf([&] { Jan->BeginCopy(0); }), QStringLiteral("Podaj dokument do skopiowania."));
    EXPECT_EQ(MessageOf([&] { Jan->BeginEdit(99); }), QStringLiteral("Dokument DOK_TEST o id 99 nie istnieje."));
    // The refused begins, including the one for a document that does not exist, leave no registry
    // row behind.
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 0);

    // A reason made of blanks counts as none, so the general text is shown instead; a real reason,
    // as in the next hook, is passed on word for word.
    Definition.OnCanEdit = [](int, QString& AReason) {
        AReason = QStringLiteral("   ");
        return false;
    };
    EXPECT_EQ(MessageOf([&] { Jan->BeginEdit(1); }), QStringLiteral("Tego dokumentu nie można zmieniać."));
    Definition.OnCanEdit = [](int, QString& AReason) {
        AReason = QStringLiteral("Okres zamknięty.");
        return false;
    };
    EXPECT_EQ(MessageOf([&] { Jan->BeginEdit(1); }), QStringLiteral("Okres zamknięty."));
    // The hook sits on the shared Definition, so it has to be removed or the next BeginEdit would
    // be refused too.
    Definition.OnCanEdit = nullptr;

    const TDocumentDraftInfo info = Jan->BeginEdit(1);
    // The hook adds its errors to a list and the commit reports them together, so the user sees
    // both at once.
    Definition.OnValidate = [](QStringList& AErrors) { AErrors << QStringLiteral("Brak daty.") << QStringLiteral("Brak kwoty."); };
    try {
        Jan->Commit(info.Id);
        FAIL();
    } catch (const EDocumentDraftValidation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dokument zawiera błędy:\r\nBrak daty.\r\nBrak kwoty."));
        // The exception keeps the errors as a list beside the joined message, so a caller can show
        // them one by one.
        EXPECT_EQ(e.Errors.size(), 2);
    }
    Definition.OnValidate = nullptr;

    // The header is the root of the copy: there is exactly one, and it goes only with the whole
    // copy through Discard.
    EXPECT_EQ(MessageOf([&] { Jan->AddRow(info.Id, QStringLiteral("doc"), 0); }),
              QStringLiteral("Nagłówek dokumentu jest jeden - nie można dodać kolejnego."));
    EXPECT_EQ(MessageOf([&] { Jan->DeleteRow(info.Id, QStringLiteral("doc"), info.HeaderRowId); }),
              QStringLiteral("Nie można usunąć nagłówka dokumentu - odrzuć wersję roboczą."));
    // The column does exist in doc_rob, but only the document's own columns can be set, so it is
    // reported as unknown.
    EXPECT_EQ(MessageOf([&] { Jan->SetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("id_zrodlowy"), 5); }),
              QStringLiteral("Tabela doc nie ma kolumny id_zrodlowy."));
    // A column name is looked up among the known columns before it is used; anything else, quotes
    // included, is simply a name the table lacks.
    EXPECT_EQ(MessageOf([&] { Jan->SetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("numer\" = 'x' --"), 5); }),
              QStringLiteral("Tabela doc nie ma kolumny numer\" = 'x' --."));
    // A second copy supplies a row id that exists in the same working table but belongs elsewhere,
    // so existence alone must not be enough.
    const TDocumentDraftInfo other = Jan->BeginNew();
    EXPECT_EQ(MessageOf([&] { Jan->AddRow(info.Id, QStringLiteral("doc_poz"), other.HeaderRowId); }),
              QStringLiteral("Wiersz nadrzędny %1 tabeli doc nie należy do wersji roboczej %2.").arg(other.HeaderRowId).arg(info.Id));
    EXPECT_EQ(MessageOf([&] { Jan->SetValue(info.Id, QStringLiteral("doc"), other.HeaderRowId, QStringLiteral("numer"), QStringLiteral("x")); }),
              QStringLiteral("Wiersz %1 tabeli doc nie należy do wersji roboczej %2.").arg(other.HeaderRowId).arg(info.Id));
    EXPECT_EQ(Jan->GetValue(other.Id, QStringLiteral("doc"), other.HeaderRowId, QStringLiteral("numer")).toString(), QStringLiteral("NOWY"));

    // Both kinds use the table doc, so it is the type name stored with the copy that keeps them
    // apart.
    TDocumentDefinition otherKind(QStringLiteral("INNY"), QStringLiteral("doc"));
    TDocumentDrafts foreign(Conn, &otherKind, Owner(1, QStringLiteral("Jan")));
    EXPECT_EQ(MessageOf([&] { foreign.Get(info.Id); }),
              QStringLiteral("Wersja robocza %1 dotyczy dokumentu typu DOK_TEST, a nie INNY.").arg(info.Id));
    // Both pointers are checked in the constructor, so a missing one is reported there and not at
    // the first query.
    EXPECT_EQ(MessageOf([&] { TDocumentDrafts(nullptr, &Definition, TDocumentDraftOwner()); }),
              QStringLiteral("Wersje robocze dokumentów: brak połączenia z bazą danych."));
    EXPECT_EQ(MessageOf([&] { TDocumentDrafts(Conn, nullptr, TDocumentDraftOwner()); }),
              QStringLiteral("Wersje robocze dokumentów: brak definicji typu dokumentu."));
    EXPECT_EQ(MessageOf([&] { Jan->RowIds(info.Id, QStringLiteral("kontrahent")); }),
              QStringLiteral("Dokument typu DOK_TEST nie ma tabeli kontrahent."));

    // A failing AfterCommit rolls the whole commit back.
    Definition.OnAfterCommit = [](TDocumentDraftContext&) { throw EDocumentDraftError(QStringLiteral("Przerwano.")); };
    Jan->SetValue(info.Id, QStringLiteral("doc"), info.HeaderRowId, QStringLiteral("uwagi"), QStringLiteral("nowe"));
    // The hook runs after the rows have been written, inside the same transaction, so its
    // exception undoes them. The version stays 3, the old remark stays, and the copy the commit
    // would have cleared is still there.
    EXPECT_EQ(MessageOf([&] { Jan->Commit(info.Id); }), QStringLiteral("Przerwano."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wersja FROM doc WHERE id = 1")).toInt(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT uwagi FROM doc WHERE id = 1")).toString(), QStringLiteral("uwagi"));
    EXPECT_NO_THROW(Jan->Get(info.Id));
}

TEST_F(DocumentDraftsTest, SecondWorkstationLosesTheRaceWithLockedError)
{
    // Workstation B checks for a working copy, then A begins the same document before B writes its lock.
    auto connA = OpenConnection();
    // A gets a connection of its own to the same database, as a second workstation would; Ewa on
    // Conn plays B.
    TDocumentDrafts a(connA.get(), &Definition, Owner(1, QStringLiteral("Jan")));
    int aDraft = 0;
    // The hook runs in the middle of Ewa's BeginEdit, after her check for an existing copy and
    // before her lock is written. Jan's whole BeginEdit is carried out in that gap.
    Definition.OnCanEdit = [&](int ADocumentId, QString&) {
        // The value goes from 0 to -1 and then to the real id. Jan's BeginEdit calls this same
        // hook, finds -1 and passes straight through; if it were still 0, the hook would call
        // itself without end.
        if (aDraft == 0) {
            aDraft = -1; // A's own CanEdit comes through here too
            aDraft = a.BeginEdit(ADocumentId).Id;
        }
        return true;
    };
    try {
        Ewa->BeginEdit(1);
        FAIL();
    } catch (const EDocumentDraftLocked& e) {
        // Ewa's first check found nothing, so these details must come from a new look after her
        // lock was refused.
        EXPECT_EQ(e.Info.Id, aDraft);
        EXPECT_FALSE(e.SameUser);
    }
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 1) << "B's registry row was rolled back";
}

// Three copies of one user in company 0 and one in company 1 show both the sort order and the
// company filter.
TEST_F(DocumentDraftsTest, ListsNewestFirstAndCompanyZeroAsNull)
{
    TDocumentDraftOwner noCompany = Owner(1, QStringLiteral("Jan"));
    noCompany.CompanyId = 0;
    TDocumentDrafts mine(Conn, &Definition, noCompany);
    const int first = mine.BeginNew().Id;
    const int second = mine.BeginNew().Id; // same time as the first: the higher id comes first
    Clock.AdvanceSeconds(5);
    const int third = mine.BeginNew().Id;
    Clock.AdvanceSeconds(5);
    // Touch moves the first copy's change time to 08:30:10, which carries it from the end of the
    // list to the top.
    mine.Touch(first);
    Jan->BeginNew(); // company 1: not on the list of company 0

    QList<int> ids;
    for (const TDocumentDraftInfo& i : mine.List(false)) {
        ids << i.Id;
        EXPECT_EQ(i.CompanyId, 0);
        // The list entries are complete: each one also carries the id of its header row.
        EXPECT_GT(i.HeaderRowId, 0);
    }
    // Sorted by change time, latest first: first at :10, third at :05, second at :00.
    EXPECT_EQ(ids, QList<int>({first, third, second}));
    // Company 0 is stored as NULL and read back as 0, as the loop above has seen.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM dokument_roboczy WHERE id_firma IS NULL")).toInt(), 3);
    const TDocumentDraftInfo touched = mine.Get(first);
    EXPECT_TRUE(touched.Changed);
    // Two steps of 5 seconds passed before the Touch; only Modified follows, while Started stays
    // at 08:30:00.
    EXPECT_EQ(touched.Modified, EncodeDateTime(2024, 5, 6, 8, 30, 10, 0));
    EXPECT_EQ(touched.Started, EncodeDateTime(2024, 5, 6, 8, 30, 0, 0));
    // Jan's copy in company 1 has the same user id but is not counted, so the company filter
    // applies here too.
    EXPECT_EQ(DraftListCount(TDocumentDrafts::ListForUser(Conn, noCompany)), 3);
    // The static call works without an object, so the constructor's check does not cover it and it
    // needs its own.
    EXPECT_EQ(MessageOf([] { TDocumentDrafts::ListForUser(nullptr, TDocumentDraftOwner()); }),
              QStringLiteral("Wersje robocze dokumentów: brak połączenia z bazą danych."));

    // The definition's restore warnings come with the working copy untouched.
    QStringList warnings{QStringLiteral("stare")};
    // The list starts with an old entry, so an empty result shows that the call clears what the
    // caller passed in. The copy used is one that was never touched, which lets the next check
    // show that asking for warnings is not a change.
    mine.RestoreWarnings(second, warnings);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(mine.Get(second).Changed);
}
