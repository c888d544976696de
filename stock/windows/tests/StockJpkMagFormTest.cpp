// The JPK_MAG window over a real store: the structure and period chosen by the day, the version's controls,
// stocktakings in and out of the file, count times of sheets and of program counts, the check and the save.

#include "stock/windows/uStockJpkMagForm.h"
#include "stock/windows/uStockInventoryForm.h"
#include "stock/jpk/uStockJpkMagSchemas.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/XmllintCheck.h"
#include "platform/widgets/DateEdit.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppListFilters.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace stockwin;

namespace {

// A subject complete enough for the file to pass the check. A test that needs an error takes one
// field away from it.
TStockJpkMagSubject JpkMagTestSubject()
{
    TStockJpkMagSubject s;
    s.Nip = QStringLiteral("5260250274");
    s.FullName = S("Hurtownia Alfa Sp. z o.o.");
    s.TaxOfficeCode = QStringLiteral("1471");
    s.CountryCode = QStringLiteral("PL");
    s.Province = QStringLiteral("mazowieckie");
    s.District = QStringLiteral("Warszawa");
    s.Commune = QStringLiteral("Warszawa");
    s.Street = S("Długa");
    s.HouseNumber = QStringLiteral("5");
    s.City = QStringLiteral("Warszawa");
    s.PostCode = QStringLiteral("00-950");
    return s;
}

// Counts kept outside the sheets: one program count whose times may or may not change.
class TFakeJpkMagCounts : public IStockJpkMagCounts {
public:
    // Ignores the company and the period, so the count shows up in whatever period is loaded. It
    // hands out the current Count, so times stored by SaveTimes appear at the next load.
    void GetCounts(int, TDateTime, TDateTime, TStockJpkMagCounts& ACounts) override { ACounts = {Count}; }
    bool CanEditTimes(const TStockJpkMagCount&) override { return Editable; }
    // Takes just the two times from the argument and remembers the user; the rest of Count stays
    // as the test set it.
    void SaveTimes(const TStockJpkMagCount& ACount, const QString& AUser) override
    {
        Count.CountStart = ACount.CountStart;
        Count.CountEnd = ACount.CountEnd;
        SavedBy = AUser;
    }
    TStockJpkMagCount Count;
    bool Editable = false;
    QString SavedBy;
};

} // namespace

// Sheets are put into the store directly and the window is then opened over the same Repo, so the
// tests can compare what the window shows with what is stored.
class StockJpkMagFormTest : public TStockWindowTest {
protected:
    // The default day selects JPK_MAG (2). The clock is fixed to 9:00 of the same day, which keeps
    // results independent of the machine's date, and it captures the day by value because the form
    // outlives this call.
    std::unique_ptr<TfrmStockJpkMag> Open(TDateTime AToday = EncodeDate(2027, 1, 10))
    {
        auto form = std::make_unique<TfrmStockJpkMag>(nullptr, &Repo, CompanyRecord(), AToday, QStringLiteral("1471"));
        form->SetUserName(S("admin"));
        form->Clock = [AToday] { return AToday + EncodeTime(9, 0, 0, 0); };
        form->SetSubject(JpkMagTestSubject());
        return form;
    }
    // Creates a sheet dated 31 January 2026. An open one is returned as created; a closed one is
    // counted in full, with times of 0 meaning that none were given.
    TStockInventory Sheet(bool AClose, TDateTime AStart = 0, TDateTime AEnd = 0)
    {
        TStockInventory v;
        v.InitNew(Company, Day(31, 1, 2026));
        Inventories.CreateInventory(v, false, S("admin"));
        if (AClose) {
            // Counting each line at its stock leaves no difference between the count and the
            // store. IsCounted is a separate flag and has to be set along with the quantity.
            for (TStockInventoryLine& l : v.Lines) {
                l.Counted = l.Stock;
                l.IsCounted = true;
            }
            v.CountStart = AStart;
            v.CountEnd = AEnd;
            // The save must come before the close: CloseInventory gets only the id, so counts and
            // times not yet stored would be unknown to it. The last read refreshes v with the
            // state after closing.
            Inventories.SaveInventory(v, S("admin"));
            Inventories.CloseInventory(v.Id, S("admin"));
            Inventories.FindInventory(v.Id, v);
        }
        return v;
    }
    // Repo belongs to the base class and is constructed before this member, so its address can be
    // used here.
    TStockInventoryRepository Inventories{&Repo};
};

TEST_F(StockJpkMagFormTest, TheDayChoosesTheStructureAndThePreviousMonth)
{
    // The period is the whole calendar month before the day, also across a year's end: 10 January
    // 2027 gives 1 to 31 December 2026. Version is the index in the combo box, 0 for JPK_MAG (1)
    // and 1 for JPK_MAG (2).
    struct TCase {
        TDateTime Today;
        int Version;
        TDateTime From;
        TDateTime To;
    } cases[] = {
        {EncodeDate(2026, 12, 15), 0, EncodeDate(2026, 11, 1), EncodeDate(2026, 11, 30)},
        {EncodeDate(2027, 1, 10), 1, EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 31)},
    };
    for (const TCase& c : cases) {
        auto form = Open(c.Today);
        EXPECT_EQ(WindowPart<QComboBox>(form.get(), "cmbVersion")->currentIndex(), c.Version);
        EXPECT_EQ(WindowObject<TAppDateRangeFilter>(form)->Range().DateFrom, c.From);
        EXPECT_EQ(WindowObject<TAppDateRangeFilter>(form)->Range().DateTo, c.To);
    }

    AddStockLine(Water.Id, C("5"), 0, C("2.00"));
    Sheet(false);
    auto form = Open();
    form->SetPeriod(Day(1, 1, 2026), Day(31, 1, 2026));
    // An open sheet is listed in the period too; being closed matters only for going into the
    // file.
    EXPECT_EQ(form->PeriodInventories().size(), 1);
    EXPECT_EQ(form->Documents().size(), 1);
    EXPECT_TRUE(WindowPart<QComboBox>(form.get(), "cmbMethod")->isEnabled());
    EXPECT_FALSE(WindowPart<QLineEdit>(form.get(), "Poczta")->isEnabled());
    // The two versions enable opposite controls: the method belongs to (2) and the post office to
    // (1). Changing the version must also empty the stocktaking list, although the sheet is still
    // in the store.
    form->SetVersion(TStockJpkMagVersion::jmv1);
    EXPECT_FALSE(WindowPart<QComboBox>(form.get(), "cmbMethod")->isEnabled());
    EXPECT_TRUE(WindowPart<QLineEdit>(form.get(), "Poczta")->isEnabled());
    EXPECT_TRUE(form->PeriodInventories().isEmpty());
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Początek spisu")), 0);
    EXPECT_TRUE(form->Documents().isEmpty()); // read again: JPK_MAG (1) has no PW section
}

TEST_F(StockJpkMagFormTest, AnOpenStocktakingStaysOutOfAValidFileWhichIsSavedUnderItsDefaultName)
{
    // The value in the texts below comes from here: 1234.5 x 2.00 = 2469.00, shown as 2 469,00 zł.
    AddStockLine(Water.Id, C("1234.5"), 0, C("2.00"));
    // Closed and with both times, so it qualifies for the file; the next sheet stays open and must
    // be left out.
    const TStockInventory closed = Sheet(true, EncodeDateTime(2026, 1, 31, 8, 0, 0, 0), EncodeDateTime(2026, 1, 31, 12, 0, 0, 0));
    const TStockInventory open = Sheet(false);
    auto form = Open();
    form->SetPeriod(Day(1, 1, 2026), Day(31, 1, 2026));
    ASSERT_EQ(form->PeriodInventories().size(), 2);
    ASSERT_EQ(form->FileInventories().size(), 1);
    EXPECT_EQ(form->FileInventories()[0].Id, closed.Id);
    // Only the start and the end of the summary are compared, so the wording between them may
    // change freely.
    EXPECT_THAT(form->SummaryText().toStdString(),
                testing::StartsWith(S("Dokumentów: 1, pozycji: 1, wartość: 2 469,00 zł (JPK_MAG (2), ").toStdString()));
    EXPECT_THAT(form->SummaryText().toStdString(), testing::EndsWith(" Inwentaryzacji: 2, w pliku: 1."));

    ASSERT_TRUE(form->CheckFile()) << NotesGridText(WindowPart<TGridTableView>(form, "grdIssues")).toStdString();
    EXPECT_THAT(form->StatusText().toStdString(), testing::StartsWith("Plik zgodny ze schematem JPK_MAG (2) 1-0 (dokumentów: 1, wartość: 2 469,00 zł)."));
    EXPECT_THAT(form->StatusText().toStdString(), testing::EndsWith(S(" Inwentaryzacji poza plikiem: 1 (zakładka „Uwagi”).").toStdString()));
    // The notes tab comes to the front even after a successful check, because the sheet left out
    // of the file is reported there.
    EXPECT_EQ(form->Tabs()->currentIndex(), 3);
    EXPECT_THAT(NotesGridText(WindowPart<TGridTableView>(form, "grdIssues")).toStdString(), testing::HasSubstr(open.Number().toStdString()));

    QTemporaryDir dir;
    QString proposed;
    // Writes into a temporary folder and reports the full path, which the status then shows. The
    // local QFile is closed on return, so the content is on disk before the test reads it.
    form->FileSaver = [&](const QString& AName, const QString& AXml, QString& ASaved) {
        proposed = AName;
        ASaved = dir.filePath(AName);
        QFile f(ASaved);
        return f.open(QIODevice::WriteOnly) && f.write(AXml.toUtf8()) > 0;
    };
    ASSERT_TRUE(form->SaveFile());
    EXPECT_EQ(proposed, TStockJpkMagBuilder::DefaultFileName(form->Data()));
    EXPECT_THAT(form->StatusText().toStdString(),
                testing::StartsWith(Format(S("Zapisano plik %s (JPK_MAG (2), dokumentów: 1)."), dir.filePath(proposed)).toStdString()));
    QFile saved(dir.filePath(proposed));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The file must begin with the XML itself, without a UTF-8 byte order mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // The bytes read from disk are validated, not the XML held by the form. The program's own
    // validator and xmllint both have to accept them, so a mistake in one does not hide an error.
    EXPECT_TRUE(TStockJpkMagSchemas::ValidateXml(QString::fromUtf8(bytes), TStockJpkMagVersion::jmv2).isEmpty());
    saved.close();
    EXPECT_EQ(XmllintSchemaErrors(dir.filePath(proposed), S("jpk-mag/") + TStockJpkMagBuilder::SchemaFileName(TStockJpkMagVersion::jmv2)).toStdString(), std::string());

    // A cancelled dialog adds nothing to the check's status.
    form->FileSaver = [](const QString&, const QString&, QString&) { return false; };
    // After the earlier save the status began with "Zapisano plik". Finding the check's text here
    // shows that SaveFile sets it again before it asks where to save.
    EXPECT_FALSE(form->SaveFile());
    EXPECT_THAT(form->StatusText().toStdString(), testing::StartsWith("Plik zgodny ze schematem"));
}

TEST_F(StockJpkMagFormTest, AFileWithErrorsIsNotMadeAndTheNotesComeToTheFront)
{
    AddStockLine(Water.Id, C("5"), 0, C("2.00"));
    Sheet(true); // closed without count times: its file would lack INW dates
    auto form = Open();
    TStockJpkMagSubject s = JpkMagTestSubject();
    // The second gap beside the missing count times; together they give at least two errors.
    s.TaxOfficeCode.clear();
    form->SetSubject(s);
    form->SetPeriod(Day(1, 1, 2026), Day(31, 1, 2026));
    EXPECT_THAT(form->SummaryText().toStdString(), testing::EndsWith(", bez godzin spisu: 1 (plik nie powstanie)."));
    EXPECT_FALSE(form->CheckFile());
    EXPECT_TRUE(form->Xml().isEmpty());
    const int errors = StockJpkMagErrorCount(form->Issues());
    // A lower bound, because one gap may cause more than one error. The number actually found is
    // then used to build the expected status.
    EXPECT_GE(errors, 2);
    EXPECT_EQ(form->StatusText(), Format(S("Plik nie powstał - błędów: %d (zakładka „Uwagi”)."), errors));
    EXPECT_EQ(form->Tabs()->currentIndex(), 3);
    // The tab shows the number of all notes while the status counts errors only, so the two may
    // differ. Ampersands are removed because Qt marks a tab's shortcut key with them.
    EXPECT_EQ(form->Tabs()->tabText(3).remove(QLatin1Char('&')), Format(S("Uwagi (%d)"), static_cast<int>(form->Issues().size())));
    bool saved = false;
    // The assignment is also the return value: a call would both record itself and report success.
    // That saved stays false proves that no file name was asked for.
    form->FileSaver = [&](const QString&, const QString&, QString&) { return saved = true; };
    EXPECT_FALSE(form->SaveFile());
    EXPECT_FALSE(saved);
}

// Both kinds of count go through the same two editors and SaveCountTimes, but a sheet is stored by
// the repository and a program count by the Counts object.
TEST_F(StockJpkMagFormTest, CountTimesOfASheetAndOfAProgramCount)
{
    AddStockLine(Water.Id, C("5"), 0, C("2.00"));
    const TStockInventory closed = Sheet(true);
    auto counts = std::make_shared<TFakeJpkMagCounts>();
    counts->Count.Source = TStockJpkMagCountSource::jcsProgram;
    // Sheets and program counts are selected by separate methods, so this id need not differ from
    // the ids of sheets.
    counts->Count.Id = 7;
    counts->Count.Number = S("SPIS 7/2026");
    counts->Count.Date = Day(20, 1, 2026);
    counts->Count.Closed = true;
    TStockJpkMagCountLine line;
    line.ProductId = Water.Id;
    line.Quantity = C("1");
    line.Price = C("2.00");
    counts->Count.Lines = {line};
    auto form = Open();
    // Has to be set before SetPeriod, which loads the list; the two entries expected below are the
    // sheet and this count.
    form->Counts = counts;
    form->SetPeriod(Day(1, 1, 2026), Day(31, 1, 2026));
    ASSERT_EQ(form->PeriodInventories().size(), 2);
    TDateEdit* start = WindowPart<TDateEdit>(form.get(), "Początek spisu");
    TDateEdit* end = WindowPart<TDateEdit>(form.get(), "Koniec spisu");

    ASSERT_TRUE(form->SelectInventory(closed.Id));
    EXPECT_TRUE(start->isEnabled());
    // The start at 14:00 is later than the end at 9:00. The save must be refused as a whole, so
    // the stored start is still 0 afterwards.
    TfrmStockInventory::SetCountTime(start, EncodeDateTime(2026, 1, 31, 14, 0, 0, 0));
    TfrmStockInventory::SetCountTime(end, EncodeDateTime(2026, 1, 31, 9, 0, 0, 0));
    EXPECT_FALSE(form->SaveCountTimes());
    EXPECT_EQ(form->StatusText(), S("Koniec spisu jest wcześniejszy niż jego początek."));
    TStockInventory stored;
    Inventories.FindInventory(closed.Id, stored);
    EXPECT_EQ(stored.CountStart, 0);
    // Only the end is changed; the editor still holds the start of 14:00, so the pair is now 14:00
    // to 17:00 and passes.
    TfrmStockInventory::SetCountTime(end, EncodeDateTime(2026, 1, 31, 17, 0, 0, 0));
    ASSERT_TRUE(form->SaveCountTimes());
    Inventories.FindInventory(closed.Id, stored);
    EXPECT_EQ(stored.CountEnd, EncodeDateTime(2026, 1, 31, 17, 0, 0, 0));
    // Adding times to a closed sheet must neither reopen it nor change the numbers of its receipt
    // and issue.
    EXPECT_TRUE(stored.Closed);
    EXPECT_EQ(stored.ReceiptNumber + stored.IssueNumber, closed.ReceiptNumber + closed.IssueNumber);
    EXPECT_EQ(form->StatusText(), Format(S("Zapisano początek i koniec spisu: %s."), TStockJpkMagCount::FromInventory(stored).Caption()));

    ASSERT_TRUE(form->SelectProgramCount(7));
    EXPECT_FALSE(start->isEnabled());
    // The disabled editors are not the only guard: SaveCountTimes refuses by itself when called
    // directly.
    EXPECT_FALSE(form->SaveCountTimes());
    EXPECT_EQ(form->StatusText(), S("Zmiana początku i końca spisu SPIS 7/2026 nie jest dostępna."));
    counts->Editable = true;
    // The list is read and the count selected again after the flag changes, so that the editors
    // are set by the new answer of CanEditTimes.
    form->LoadDocuments();
    ASSERT_TRUE(form->SelectProgramCount(7));
    EXPECT_TRUE(start->isEnabled());
    TfrmStockInventory::SetCountTime(start, EncodeDateTime(2026, 1, 20, 7, 0, 0, 0));
    TfrmStockInventory::SetCountTime(end, EncodeDateTime(2026, 1, 20, 11, 0, 0, 0));
    ASSERT_TRUE(form->SaveCountTimes());
    // The user name is the one given to the form by SetUserName in Open.
    EXPECT_EQ(counts->SavedBy, S("admin"));
    EXPECT_EQ(counts->Count.CountEnd, EncodeDateTime(2026, 1, 20, 11, 0, 0, 0));
}

TEST_F(StockJpkMagFormTest, AnAssemblyGoesInAsAReceiptAndAnIssue)
{
    AddStockLine(Glass.Id, C("10"), 0, C("1.50"));
    AddStockLine(Water.Id, C("5"), 0, C("2.00"));
    Repo.SaveAssembly(Company, Tray.Id, C("1"), Day(20, 1, 2026), S("Taca"), false, S("admin"), 0);
    auto form = Open();
    form->SetPeriod(Day(1, 1, 2026), Day(31, 1, 2026));
    // The store holds three documents, two receipts of stock and one assembly. The window lists
    // four, because the assembly is shown once for each section it belongs to: 2 + 2 = 4.
    ASSERT_EQ(Repo.GetDocuments(Company, 2026, {}).size(), 3);
    ASSERT_EQ(form->Documents().size(), 4);
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Sekcja pliku")), 4);
    QList<TStockJpkMagSection> sections;
    for (const TStockJpkMagDocument& d : form->Documents())
        if (d.Kind == TStockDocumentKind::sdkAssembly)
            sections << d.Section;
    // The order of the two halves is not fixed; what matters is that there is exactly one PW and
    // one RW.
    EXPECT_THAT(sections, testing::UnorderedElementsAre(TStockJpkMagSection::jmsPW, TStockJpkMagSection::jmsRW));
    EXPECT_THAT(form->SummaryText().toStdString(), testing::StartsWith("Dokumentów: 4, "));
}
