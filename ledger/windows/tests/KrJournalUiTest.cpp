/*
 * Tests the helpers that turn ledger periods, years, accounts and amounts into window texts and
 * sort keys, and the routing of errors to a form's status line. Two small builders make years and
 * periods in memory for the plain tests. Opening and closing entries are marked only by a fraction
 * of a day in their date, and the last test carries such dates through a real grid to check cell
 * text, sorting, search and grouping together. That test depends on its fixture redirecting the
 * registry file before the form is built.
 */
#include "db/uCompany.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/drafts/uDocumentDraftDefs.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGridSearch.h"
#include "platform/testing/QtPrinters.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// InitKrYear runs first and the id and state are written over its result, so the order matters.
// Each year spans a full calendar year, so a day such as 10 June 2024 falls in just one of the
// years of a test.
TKrYear KrUiYear(qint32 AId, int AYear, bool AClosed = false)
{
    TKrYear y;
    InitKrYear(y, 1, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
    y.Id = AId;
    y.State = AClosed ? kysClosed : kysOpen;
    return y;
}

// Sets only the number and the first day, which is enough for captions; the other fields keep
// their defaults.
TKrPeriod KrUiPeriod(int ANumber, TDateTime AFrom)
{
    TKrPeriod p;
    p.Number = ANumber;
    p.DateFrom = AFrom;
    return p;
}

// Grid layouts are kept per window: the window test starts from none.
class KrPeriodColumnTest : public TTempDirTest {
protected:
    // Must run before the test body builds a form, or a layout stored earlier could change the
    // columns the test looks at.
    void SetUp() override { TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini"))); }
    // The path is set through a static call, so without this step the following tests would go on
    // using this fixture's temporary file.
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
};

} // namespace

TEST(KrJournalUiTest, PeriodSortDateAndItsText)
{
    const TDateTime D = EncodeDate(2025, 1, 1);
    // The opening (0) moves back by 0.75 day, to 06:00 of 31 December, so it sorts before the rows
    // of 1 January but after midnight of the day before. The closing (99) moves forward to noon
    // and sorts after the rows of its own day. Other numbers, even 23, keep the plain date and
    // have no text.
    struct {
        int Period;
        TDateTime Expected;
        const char* Text;
    } cases[] = {{0, D - 0.75, "BO"}, {99, D + 0.5, "Zamknięcie roku"}, {5, D, ""}, {1, D, ""}, {23, D, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Period);
        // The 0.7 is a time of day that must be dropped before the shift: period 5 gives D, not D
        // + 0.7. If it stayed, the fraction could no longer tell the kinds of row apart.
        const TDateTime sortDate = KrPeriodSortDate(c.Period, D + 0.7);
        EXPECT_EQ(sortDate, c.Expected);
        EXPECT_EQ(KrPeriodDateText(sortDate), QString::fromUtf8(c.Text));
        // A grid cell holds a date-time: the same words.
        EXPECT_EQ(KrPeriodDateText(ToQDateTime(sortDate)), QString::fromUtf8(c.Text));
    }
    // An invalid variant, a null and a text that is no date all give an empty text, so empty grid
    // cells can be passed in unchecked.
    EXPECT_EQ(KrPeriodDateText(QVariant()), QString());
    EXPECT_EQ(KrPeriodDateText(QVariant::fromValue(nullptr)), QString());
    EXPECT_EQ(KrPeriodDateText(QStringLiteral("nie data")), QString());
    // Any value with such a fraction reads the same, whatever row it belongs to.
    EXPECT_EQ(KrPeriodDateText(45000.25005), QStringLiteral("BO"));
    // The fraction is compared with a tolerance: 0.00005 day (about 4 seconds) away from a quarter
    // still reads as the opening, 0.0002 day (about 17 seconds) does not.
    EXPECT_EQ(KrPeriodDateText(45000.2502), QString());
    EXPECT_EQ(KrPeriodDateText(45000.5), QStringLiteral("Zamknięcie roku"));
}

TEST(KrJournalUiTest, DefaultYearFollowsTheIdThenTodayThenTheLastYear)
{
    const TKrYears years{KrUiYear(11, 2023), KrUiYear(12, 2024), KrUiYear(13, 2025)};
    TDateTime today = EncodeDate(2024, 6, 10) + 0.9;
    // The lambda reads today by reference, so assigning today later moves the clock without making
    // a new one.
    const TKrClock clock = [&] { return today; };
    EXPECT_EQ(DefaultYearIndex(years, 13, clock), 2);
    // Id 0 and the unknown id 999 both fall back to the year that holds the clock's day: 2024, at
    // index 1.
    EXPECT_EQ(DefaultYearIndex(years, 0, clock), 1);
    EXPECT_EQ(DefaultYearIndex(years, 999, clock), 1);
    // No year holds a day in 2031, so the choice falls to the last one in the list, index 2.
    today = EncodeDate(2031, 1, 1);
    EXPECT_EQ(DefaultYearIndex(years, 0, clock), 2);
    EXPECT_EQ(DefaultYearIndex(years, 999, clock), 2);
    // An empty list gives -1 even when an id is asked for, so callers must check before indexing.
    EXPECT_EQ(DefaultYearIndex(TKrYears(), 0, clock), -1);
    EXPECT_EQ(DefaultYearIndex(TKrYears(), 12, clock), -1);

    // Without a clock of its own it asks the program's clock.
    TFakeClock programClock(QDateTime(QDate(2023, 12, 31), QTime(23, 59)));
    // The year ends on 31 December at midnight, yet 23:59 of that day still belongs to it.
    // Comparing with the time included would find no year and give index 2 instead of 0.
    EXPECT_EQ(DefaultYearIndex(years, 0), 0);
}

TEST(KrJournalUiTest, CaptionsAndTexts)
{
    EXPECT_TRUE(KrYearCaptions(TKrYears()).isEmpty());
    EXPECT_EQ(KrYearCaptions({KrUiYear(1, 2023, true), KrUiYear(2, 2024)}), QStringList({QStringLiteral("2023 (zamknięty)"), QStringLiteral("2024")}));

    // A month's caption comes from its first day (1 February 2025 gives 02/2025), while 0 and 99
    // get words whatever their date is.
    const TKrPeriods periods{KrUiPeriod(0, EncodeDate(2025, 1, 1)), KrUiPeriod(2, EncodeDate(2025, 2, 1)), KrUiPeriod(99, EncodeDate(2025, 12, 31))};
    EXPECT_EQ(KrPeriodCaptions(periods, QString()), QStringList({QStringLiteral("BO"), QStringLiteral("02/2025"), QStringLiteral("Zamknięcie roku")}));
    // A non-empty text becomes an extra first entry, so 3 periods give 4 captions and each
    // period's index in the list moves up by one.
    EXPECT_EQ(KrPeriodCaptions(periods, QStringLiteral("Wszystkie")).size(), 4);
    EXPECT_EQ(KrPeriodCaptions(periods, QStringLiteral("Wszystkie")).first(), QStringLiteral("Wszystkie"));

    TKrAccount account;
    account.Number = QStringLiteral("201-1");
    account.Name = QStringLiteral("Rozrachunki z odbiorcami");
    EXPECT_EQ(KrAccountText(account), QStringLiteral("201-1  Rozrachunki z odbiorcami"));

    // The sign turns into a side: minus gives Ma, plus gives Wn, and zero has no side. The amount
    // itself is printed without its sign and rounded to two places, so 1234567.891 ends in 567,89.
    const struct {
        const char* Amount;
        const char* Text;
    } balances[] = {{"-1234.5", "1 234,50 Ma"}, {"0", "0,00"}, {"1234567.891", "1 234 567,89 Wn"}, {"-0.01", "0,01 Ma"}};
    for (const auto& b : balances)
        EXPECT_EQ(KrBalanceText(Currency::FromString(QString::fromLatin1(b.Amount))), QString::fromUtf8(b.Text)) << b.Amount;
    // Unlike the balance text, the plain amount keeps its minus sign.
    EXPECT_EQ(FormatKrAmount(Currency::FromString(QStringLiteral("-98765.4"))), QStringLiteral("-98 765,40"));
}

TEST(KrJournalUiTest, LedgerErrorsGoToTheStatusLineOthersPassOn)
{
    TAppCodeForm form(nullptr, QStringLiteral("Dokumenty księgowe"));
    const QString conflict = QStringLiteral("Dokument PK/1/2025 zmienił w międzyczasie inny użytkownik.");
    // The flag tells whether HandleKrError should take the exception. Ledger, company and print
    // errors are taken; a draft error, the plain base Exception and a standard runtime_error are
    // left to the caller.
    const std::pair<std::function<void()>, bool> cases[] = {
        {[&] { throw EKrConflictError(conflict); }, true},
        {[] { throw EKrError(QStringLiteral("Błąd księgi")); }, true},
        {[] { throw ECompanyError(QStringLiteral("Firma o identyfikatorze 5 nie istnieje.")); }, true},
        {[] { throw EPrintDocumentError(QStringLiteral("Wiersz ma 3 komórki zamiast 4.")); }, true},
        {[] { throw EDocumentDraftError(QStringLiteral("Wersja robocza 3 nie istnieje.")); }, false},
        {[] { throw Exception(QStringLiteral("Baza danych jest zajęta.")); }, false},
        {[] { throw std::runtime_error("access violation"); }, false},
    };
    for (const auto& [raise, handled] : cases) {
        // Set anew for each case, so an error that is not handled can be seen to leave both the
        // text and the error flag untouched.
        form.SetStatus(QStringLiteral("Gotowe"), false);
        try {
            raise();
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_EQ(HandleKrError(&form, e), handled) << qPrintable(message);
            EXPECT_EQ(form.StatusText(), handled ? message : QStringLiteral("Gotowe"));
            EXPECT_EQ(form.StatusIsError(), handled);
        }
    }
    form.SetStatus(QString(), false);
    try {
        throw EKrConflictError(conflict);
    } catch (const std::exception& e) {
        EXPECT_TRUE(HandleKrError(&form, e));
    }
    EXPECT_EQ(form.StatusText(), conflict);
}

TEST_F(KrPeriodColumnTest, NamesTheOpeningAndClosingRowsAndSortsThemAroundTheirDay)
{
    TAppCodeForm form(nullptr, QStringLiteral("Kartoteka konta"));
    TGridTableView* view = form.AddGrid(form.Body());
    AddGridColumn(view, QStringLiteral("id"), TGridValueType::Integer, 0, true);
    TGridColumn* date = AddGridDateColumn(view, QStringLiteral("Data"), 110);
    AddGridColumn(view, QStringLiteral("Opis"), TGridValueType::String, 200);
    // From here the column shows words for the two special fractions; the stored values stay
    // dates, which is what keeps sorting by day possible.
    SetKrPeriodColumn(date);
    auto* search = new TAppGridSearch(&form, form.Body(), {view}, 200);

    const TDateTime first = EncodeDate(2025, 1, 1), last = EncodeDate(2025, 12, 31);
    // Listed out of order: a month row of the first day, the closing, the opening, a month row of the last day.
    const struct {
        int Id;
        int Period;
        TDateTime Day;
        const char* Description;
    } rows[] = {{1, 1, first, "Wpłata"}, {2, 99, last, "Przeksięgowanie wyniku"}, {3, 0, first, "Otwarcie ksiąg"}, {4, 12, last, "Wypłata"}};
    view->BeginUpdate();
    SetGridRowCount(view, 4);
    for (int r = 0; r < 4; ++r) {
        SetGridValue(view, r, 0, rows[r].Id);
        SetGridDate(view, r, 1, KrPeriodSortDate(rows[r].Period, rows[r].Day));
        SetGridValue(view, r, 2, QString::fromUtf8(rows[r].Description));
    }
    view->EndUpdate();
    form.show();

    QAbstractItemModel* model = view->Table()->model();
    const std::vector<TGridColumn*> shown = view->ShownColumns();
    // The model is addressed by position among the shown columns, which need not equal the
    // column's own index, so the position is looked up.
    const int dateSection = static_cast<int>(std::find(shown.begin(), shown.end(), date) - shown.begin());
    auto cellText = [&](int ARecord) {
        return model->data(model->index(view->DisplayRowOfRecord(ARecord), dateSection), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(cellText(0), QStringLiteral("01.01.2025"));
    EXPECT_EQ(cellText(1), QStringLiteral("Zamknięcie roku"));
    EXPECT_EQ(cellText(2), QStringLiteral("BO"));
    EXPECT_EQ(cellText(3), QStringLiteral("31.12.2025"));

    date->SetSortOrder(TGridSortOrder::Ascending);
    std::vector<int> order;
    for (int r = 0; r < view->DisplayRowCount(); ++r)
        order.push_back(view->DisplayRow(r).Record);
    // The keys in order are 1 January less 0.75, 1 January, 31 December and 31 December plus 0.5,
    // which are records 2, 0, 3 and 1.
    EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1}));

    // The search works on the displayed words, not on the date beneath, and ignores case: the
    // lower-case word below finds the closing row.
    search->SetSearchText(QStringLiteral("BO"));
    EXPECT_EQ(view->FilteredRecords(), std::vector<int>{2});
    search->SetSearchText(QStringLiteral("zamknięcie"));
    EXPECT_EQ(view->FilteredRecords(), std::vector<int>{1});
    // Clears the filter, since the grouping below expects all four records.
    search->SetSearchText(QString());

    view->GroupBy(date);
    QStringList groups;
    for (int r = 0; r < view->DisplayRowCount(); ++r)
        if (view->DisplayRow(r).Kind == TGridRowKind::Group)
            groups.append(view->GroupRowText(r));
    // Four different date values make four groups, even though there are only two calendar days.
    // The check stops the test here because at(3) below would be out of range.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_TRUE(groups.at(0).contains(QStringLiteral("Data: BO"))) << qPrintable(groups.at(0));
    EXPECT_TRUE(groups.at(3).contains(QStringLiteral("Data: Zamknięcie roku"))) << qPrintable(groups.at(3));
    // The picture is kept for looking at; no check depends on it.
    form.grab().save(TestArtifactsDir() + QStringLiteral("/kr-period-column.png"));
}
