/*
 * Drives the chart import form as a user would, with the file dialog and the confirmation replaced
 * by functions, and checks its captions, button state, grid and status line. The first test
 * follows one file through analysis, import and a refused repeat; the second covers a view-only
 * user, an unrecognised file, a form without a writer and a closed year. Forms and journal work on
 * the fixture's Repo, so what one step stores is what the next analysis finds, and the order of
 * the steps matters.
 */
#include "ledger/windows/tests/KrImportFixture.h"
#include "ledger/windows/uKrImportForm.h"

#include <QLabel>
#include <QPushButton>

namespace {

class KrImportFormTest : public KrImportFixture {
protected:
    // Outlives any single form, because the document stored by one import must still be there to
    // refuse the next one.
    TKrJournalRepository Journal{&Repo};
    // Text of the last question asked; it stays empty until a form reaches its confirmation.
    QString Asked;

    // The confirmation is answered yes and its text kept in Asked. The lambda captures this, so
    // the form must not outlive the fixture. With AWriter false the form gets an empty writer and
    // can import only the chart.
    std::unique_ptr<TfrmKrImport> NewForm(bool ACanEdit = true, bool AWriter = true)
    {
        auto form = std::make_unique<TfrmKrImport>(nullptr, &Repo, Year.Id, ACanEdit, QStringLiteral("Ewa"),
                                                   AWriter ? KrJournalDocumentWriter(&Journal) : TKrDocumentWriter());
        form->Confirm() = [this](const QString& AText) {
            Asked = AText;
            return true;
        };
        return form;
    }
    // Reads what the grid shows rather than the analysis behind it: column 2 is the account number
    // and column 11 the state, joined as "201/dodane".
    QStringList States(const TfrmKrImport& AForm)
    {
        QStringList r;
        for (int i = 0; i < GridRowCount(AForm.RowsView()); ++i)
            r << GetGridValue(AForm.RowsView(), i, 2).toString() + u'/' + GetGridValue(AForm.RowsView(), i, 11).toString();
        return r;
    }
};

} // namespace

TEST_F(KrImportFormTest, AnalysesTheChosenFileAndImportsIt)
{
    auto form = NewForm();
    EXPECT_EQ(form->TitleText(), QStringLiteral("Import planu kont i bilansu otwarcia"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Alfa (NIP 526-025-02-74) - rok obrotowy 2025"));
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Nie wybrano pliku."));
    EXPECT_FALSE(form->ImportButton()->isEnabled());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz plik CSV, JPK_KR albo JPK_KR_PD z planem kont i bilansem otwarcia."));

    // A cancelled dialog changes nothing.
    form->FileNameFunc() = [] { return QString(); };
    EXPECT_FALSE(form->ChooseFile());
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Nie wybrano pliku."));

    const QString file = WriteFile(QStringLiteral("plan.csv"), KrImportSampleCsv().toUtf8());
    form->FileNameFunc() = [&] { return file; };
    ASSERT_TRUE(form->ChooseFile());
    // The file names only 201-01-01 and 860; the two rows marked as parents are created so that
    // 201-01-01 has accounts above it.
    EXPECT_EQ(States(*form), (QStringList{"201/nowe (nadrzędne)", "201-01/nowe (nadrzędne)", "201-01-01/nowe", "860/nowe"}));
    EXPECT_EQ(form->MessagesTabCaption(), QStringLiteral("Uwagi (2)"));
    EXPECT_TRUE(form->ImportButton()->isEnabled());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Analiza pliku zakończona - sprawdź podgląd i uwagi, potem „Importuj”."));
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("plan.csv - CSV (UTF-8, separator „;”)")));

    ASSERT_TRUE(form->Import());
    EXPECT_EQ(Asked, QStringLiteral("Zaimportować plik plan.csv do planu kont roku 2025?\r\nNowe konta: 4, konta istniejące "
                                    "(pominięte): 0, wiersze z błędami (pominięte): 0, bilans otwarcia: Wn = Ma = 100,00."));
    EXPECT_EQ(States(*form), (QStringList{"201/dodane", "201-01/dodane", "201-01-01/dodane", "860/dodane"}));
    EXPECT_FALSE(form->ImportButton()->isEnabled());
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dodano kont: 4, pominięto istniejących: 0; bilans otwarcia przekazany do zapisu "
                                                 "(Wn = Ma = 100,00)."));
    // The tab now counts the import's messages: the analysis's two and the note about the document.
    EXPECT_EQ(form->MessagesTabCaption(), QStringLiteral("Uwagi (3)"));
    // After a successful import the analysis is used up, so a second call returns false and the
    // document count stays at 1.
    EXPECT_FALSE(form->Import());
    EXPECT_EQ(Count(QStringLiteral("kr_dokument")), 1);

    // The same file again: nothing new, and the journal refuses the balance entered once already.
    ASSERT_TRUE(form->AnalyzeFile(file));
    // Two rows instead of four: the parents 201 and 201-01 now exist and no longer have to be
    // generated.
    EXPECT_EQ(States(*form), (QStringList{"201-01-01/istnieje", "860/istnieje"}));
    // No account is new, but the file still carries an opening balance, which is enough to enable
    // the import.
    ASSERT_TRUE(form->ImportButton()->isEnabled());
    EXPECT_FALSE(form->Import());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Import nie został wykonany (zmiany wycofane): Ten bilans otwarcia "
                                                             "został już wprowadzony")))
        << form->StatusText().toStdString();
    // A refused import keeps the analysis, unlike a successful one, so the user can try again.
    EXPECT_TRUE(form->ImportButton()->isEnabled());
}

TEST_F(KrImportFormTest, ViewOnlyUnrecognisedAndNothingToImport)
{
    auto viewer = NewForm(false);
    EXPECT_EQ(viewer->StatusText(),
              QStringLiteral("Tylko podgląd - import wymaga prawa „Księgi rachunkowe - plan kont, schematy, ustawienia ksiąg”."));
    // Without the right to edit, a file can still be analysed and previewed; only the import is
    // closed.
    ASSERT_TRUE(viewer->AnalyzeFile(WriteFile(QStringLiteral("plan.csv"), KrImportSampleCsv().toUtf8())));
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Analiza pliku zakończona - tylko podgląd (import niedostępny)."));
    EXPECT_FALSE(viewer->ImportButton()->isEnabled());
    EXPECT_FALSE(viewer->Import());

    auto form = NewForm(true, false);
    EXPECT_FALSE(form->AnalyzeFile(WriteFile(QStringLiteral("faktura.xml"), "<Faktura/>")));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie można zaimportować pliku faktura.xml - szczegóły na zakładce „Uwagi”."));
    EXPECT_FALSE(form->ImportButton()->isEnabled());

    // The account is added after the form was built, so the analysis has to read the chart when it
    // runs, not when the form opens.
    AddAccount(QStringLiteral("201"), kakAssetLiability);
    ASSERT_TRUE(form->AnalyzeFile(WriteFile(QStringLiteral("stare.csv"), "Numer;Nazwa\n201;Rozrachunki\n")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Analiza pliku zakończona - brak nowych kont i bilansu otwarcia do zapisu."));
    EXPECT_FALSE(form->ImportButton()->isEnabled());

    // Without a writer the question says the balance is not stored.
    ASSERT_TRUE(form->AnalyzeFile(WriteFile(QStringLiteral("plan.csv"), KrImportSampleCsv().toUtf8())));
    // Account 201 already exists here, and the import goes through all the same: existing accounts
    // are skipped, not treated as errors.
    ASSERT_TRUE(form->Import());
    EXPECT_TRUE(Asked.endsWith(QStringLiteral(", bilans otwarcia nie zostanie zapisany."))) << Asked.toStdString();

    Repo.SetYearState(Year.Id, kysClosed, QStringLiteral("test"));
    // NewForm passes ACanEdit as true, so the false from CanEdit below comes from the closed year
    // alone.
    auto closed = NewForm();
    EXPECT_EQ(closed->StatusText(), QStringLiteral("Rok obrotowy 2025 jest zamknięty - tylko podgląd pliku."));
    EXPECT_FALSE(closed->CanEdit());
    // Year 999 is not in the repository; the constructor throws at once instead of opening an
    // empty form.
    EXPECT_THROW(TfrmKrImport(nullptr, &Repo, 999, true, QStringLiteral("Ewa"), {}), EKrError);
    EXPECT_THROW(TfrmKrImport(nullptr, nullptr, Year.Id, true, QStringLiteral("Ewa"), {}), EArgumentNilException);
}
