/*
 * Checks the rules of the project model in memory: how projects, tasks and board columns are
 * normalised and validated, how hours are rounded, how stored codes map to enums and how id lists
 * are edited. Most tests begin with a record that passes, change one thing and compare the result.
 * Normalising and validating are separate calls on the same raw record, so a value can be tidied
 * by one and still be refused by the other. A validation result pairs a field with a message; an
 * empty message goes with the "none" field.
 */
#include "projects/uProject.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The least a project needs to pass validation is a code and a name, so a failure in a test comes
// from the value that test changed.
TProject ValidProject()
{
    TProject p;
    p.Code = QStringLiteral("WWW");
    p.Name = QStringLiteral("Sklep internetowy");
    return p;
}

// Building from text keeps limits such as 1000.0001 exact, with no binary floating point in
// between.
Currency Amount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The hyphen is barred because NumberText puts it between the project code and the task number, as
// in WWW-7.
const QString CodeCharsMessage = QStringLiteral(
    "Kod projektu może zawierać tylko litery, cyfry, kropkę i podkreślenie (bez spacji i myślnika - myślnik "
    "oddziela numer zadania).");

} // namespace

// Each case checks what is stored and what is reported. A refused code is not repaired: "AB 1"
// keeps its inner space and gets the message, while outer spaces are dropped and letters go to
// upper case, Polish ones included. Blanks shrink to an empty code, which counts as missing, and
// 21 letters are one more than the limit.
TEST(ProjectModelTest, ProjectCodesNormaliseAndValidate)
{
    struct Case {
        QString Typed;
        QString Stored;
        QString Message;
    } cases[] = {
        {QStringLiteral(" ab.1 "), QStringLiteral("AB.1"), {}},
        {QStringLiteral("AB-1"), QStringLiteral("AB-1"), CodeCharsMessage},
        {QStringLiteral("AB 1"), QStringLiteral("AB 1"), CodeCharsMessage},
        {QStringLiteral("łódź"), QStringLiteral("ŁÓDŹ"), {}},
        {QStringLiteral("a_b"), QStringLiteral("A_B"), {}},
        {QStringLiteral("  "), QString(), QStringLiteral("Podaj kod projektu (np. WWW) - jest prefiksem numerów zadań.")},
        {QString(21, QLatin1Char('A')), QString(21, QLatin1Char('A')),
         QStringLiteral("Kod projektu może mieć najwyżej 20 znaków.")},
    };
    for (const Case& c : cases) {
        TProject p = ValidProject();
        p.Code = c.Typed;
        EXPECT_EQ(NormalizeProject(p).Code, c.Stored) << c.Typed.toStdString();
        // The raw record goes in, not the normalised one, so " ab.1 " passes only if validation
        // ignores the outer spaces and the letter case by itself.
        const TProjectValidationResult r = ValidateProject(p);
        EXPECT_EQ(r.Message, c.Message) << c.Typed.toStdString();
        EXPECT_EQ(r.Field, c.Message.isEmpty() ? TProjectField::pjfNone : TProjectField::pjfCode);
    }
}

// The tax number loses spaces and hyphens and gets an upper-case prefix, the VAT rate takes the
// spelling used in the list ("NP II" becomes "np II"), and a run of blanks, tabs and line breaks
// inside a name becomes one space.
TEST(ProjectModelTest, ClientVatRateAndTextsNormalise)
{
    TProject p = ValidProject();
    p.ClientNip = QStringLiteral("pl 123-456-78-19");
    p.VatRate = QStringLiteral(" NP II ");
    p.Name = QStringLiteral("  Sklep \t\n internetowy ");
    const TProject n = NormalizeProject(p);
    EXPECT_EQ(n.ClientNip, QStringLiteral("PL1234567819"));
    EXPECT_EQ(n.VatRate, QStringLiteral("np II"));
    EXPECT_EQ(n.Name, QStringLiteral("Sklep internetowy"));
    EXPECT_TRUE(ValidateProject(p).IsValid());

    // The other untidy values are still in place, so the VAT message also shows that none of them
    // is reported first.
    p.VatRate = QStringLiteral("7");
    EXPECT_EQ(ValidateProject(p).Message,
              QStringLiteral("Wybierz stawkę VAT pozycji faktury z listy (23, 8, 5, 0 KR, zw, oo, np I, np II)."));
    // The letter ł has no Unicode decomposition, so dropping combining marks would not turn it
    // into L; it needs a mapping of its own.
    EXPECT_EQ(UnaccentUpper(QStringLiteral("Zażółć gęślą jaźń")), QStringLiteral("ZAZOLC GESLA JAZN"));
}

// The limits are inclusive: a mark-up of 1000 passes and 1000.0001 fails. The three budgets share
// one error field, so the message tells a negative amount from one that is too large.
TEST(ProjectModelTest, AmountsDatesAndMarkupHaveTheirLimits)
{
    struct Case {
        const char* What;
        // A plain function pointer accepts only lambdas without captures, so each change has to be
        // complete in itself.
        void (*Change)(TProject&);
        TProjectField Field;
        QString Message;
    } cases[] = {
        {"mark-up 1000", [](TProject& p) { p.CostMarkup = Amount("1000"); }, TProjectField::pjfNone, {}},
        {"mark-up 1000.0001", [](TProject& p) { p.CostMarkup = Amount("1000.0001"); }, TProjectField::pjfMarkup,
         QStringLiteral("Narzut na koszty refakturowane: od 0 do 1000%.")},
        {"mark-up negative", [](TProject& p) { p.CostMarkup = Amount("-0.01"); }, TProjectField::pjfMarkup,
         QStringLiteral("Narzut na koszty refakturowane: od 0 do 1000%.")},
        {"budget at the top", [](TProject& p) { p.RevenueBudget = Amount("9999999999.99"); }, TProjectField::pjfNone, {}},
        {"budget above", [](TProject& p) { p.ExternalBudget = Amount("10000000000"); }, TProjectField::pjfBudget,
         QStringLiteral("Kwota budżetu jest zbyt duża.")},
        {"budget negative", [](TProject& p) { p.CostBudget = Amount("-1"); }, TProjectField::pjfBudget,
         QStringLiteral("Budżet nie może być ujemny.")},
        {"rate negative", [](TProject& p) { p.InternalRate = Amount("-1"); }, TProjectField::pjfRates,
         QStringLiteral("Stawka godzinowa nie może być ujemna ani zbyt duża.")},
        {"same day", [](TProject& p) { p.StartDate = p.EndDate = EncodeDate(2025, 1, 5); }, TProjectField::pjfNone, {}},
        {"only the end", [](TProject& p) { p.EndDate = EncodeDate(2025, 1, 5); }, TProjectField::pjfNone, {}},
        {"start after end",
         [](TProject& p) {
             p.StartDate = EncodeDate(2025, 1, 6);
             // The fraction puts the end late on 5 January, still before the start. Rounding it to
             // the nearest day would give 6 January, equal to the start, and the project would
             // wrongly pass like the "same day" case.
             p.EndDate = EncodeDate(2025, 1, 5) + 0.9;
         },
         TProjectField::pjfDates, QStringLiteral("Data zakończenia projektu jest wcześniejsza niż data rozpoczęcia.")},
        {"no name", [](TProject& p) { p.Name = QStringLiteral(" "); }, TProjectField::pjfName,
         QStringLiteral("Podaj nazwę projektu.")},
    };
    for (const Case& c : cases) {
        TProject p = ValidProject();
        c.Change(p);
        const TProjectValidationResult r = ValidateProject(p);
        EXPECT_EQ(r.Field, c.Field) << c.What;
        EXPECT_EQ(r.Message, c.Message) << c.What;
    }
}

// Hours go up to the next quarter, an exact quarter stays, and a negative value becomes zero. The
// variant with a minimum lifts zero to 0.25.
TEST(ProjectModelTest, TaskHoursRoundUpToQuarters)
{
    EXPECT_EQ(RoundUpToQuarterHour(Amount("1.1")), Amount("1.25"));
    EXPECT_EQ(RoundUpToQuarterHour(Amount("1.25")), Amount("1.25"));
    EXPECT_EQ(RoundUpToQuarterHour(Amount("-2")), Currency());
    EXPECT_EQ(RoundUpToQuarterHourMin(Currency()), Amount("0.25"));

    const QString hoursMessage = QStringLiteral("Roboczogodziny: od 0 do 9 999,75 (co 15 minut).");
    // The upper limit applies to the rounded value: 9999.70 becomes 9999.75 and passes, 9999.80
    // becomes 10000 and is refused. The sign has to be judged before rounding, because -0.25 is
    // stored as 0 and yet must be reported.
    struct Case {
        const char* Typed;
        const char* Stored;
        QString Message;
    } cases[] = {
        {"0.1", "0.25", {}},
        {"9999.70", "9999.75", {}},
        {"9999.80", "10000", hoursMessage},
        {"-0.25", "0", hoursMessage},
    };
    for (const Case& c : cases) {
        TTask t;
        t.Title = QStringLiteral("Koszyk");
        t.ProjectId = 1;
        t.ColumnId = 1;
        t.ActualHours = Amount(c.Typed);
        EXPECT_EQ(NormalizeTask(t).ActualHours, Amount(c.Stored)) << c.Typed;
        EXPECT_EQ(ValidateTask(t).Message, c.Message) << c.Typed;
    }
}

// One task is completed step by step, and each check expects the next missing thing: title,
// project, column, parent, hold reason. The order of the assignments matters, since an earlier gap
// would hide the later ones.
TEST(ProjectModelTest, TaskRulesInTheirOrder)
{
    TTask t;
    EXPECT_EQ(ValidateTask(t).Field, TTaskField::tkfTitle);
    t.Title = QStringLiteral("Koszyk");
    EXPECT_EQ(ValidateTask(t).Message, QStringLiteral("Wybierz projekt zadania."));
    t.ProjectId = 3;
    EXPECT_EQ(ValidateTask(t).Field, TTaskField::tkfColumn);
    t.ColumnId = 4;
    t.Id = 9;
    t.ParentId = 9;
    EXPECT_EQ(ValidateTask(t).Message, QStringLiteral("Zadanie nie może być własnym podzadaniem."));
    t.ParentId = 0;
    // A reason without the hold flag is no error; normalising drops it. With the flag set, a
    // reason made of blanks counts as missing.
    t.HoldReason = QStringLiteral("  dowolny tekst  ");
    EXPECT_TRUE(ValidateTask(t).IsValid());
    EXPECT_TRUE(NormalizeTask(t).HoldReason.isEmpty());
    t.OnHold = true;
    t.HoldReason = QStringLiteral("  ");
    EXPECT_EQ(ValidateTask(t).Field, TTaskField::tkfHoldReason);

    t.ProjectCode = QStringLiteral("WWW");
    t.Number = 7;
    EXPECT_EQ(t.NumberText(), QStringLiteral("WWW-7"));
    t.ProjectCode.clear();
    EXPECT_EQ(t.NumberText(), QStringLiteral("7"));
}

// Indices count from 0 and positions from 1, so the last default column has index 4 and position
// 5. FirstColumnOfKind returns an index, not an id or a position.
TEST(ProjectModelTest, BoardRules)
{
    TProjectColumns board = DefaultColumns();
    ASSERT_EQ(board.size(), 5u);
    EXPECT_EQ(board[3].Name, QStringLiteral("Zrobione"));
    EXPECT_EQ(board[4].Position, 5);
    EXPECT_TRUE(ValidateBoard(board).isEmpty());
    EXPECT_EQ(FirstColumnOfKind(board, TBoardColumnKind::bckInProgress), 1);

    // Names are compared after trimming and without regard to case, so "Gotowe" and "gotowe "
    // clash. The message quotes the second one, already trimmed.
    TProjectColumns twice = board;
    twice.push_back(TProjectColumn::Make(QStringLiteral("Gotowe"), TBoardColumnKind::bckInProgress, 0));
    twice.push_back(TProjectColumn::Make(QStringLiteral("gotowe "), TBoardColumnKind::bckInProgress, 0));
    EXPECT_EQ(ValidateBoard(twice), QStringLiteral("Kolumna „gotowe” występuje dwa razy - nazwy kolumn muszą być różne."));

    TProjectColumns noDone = board;
    // Index 3 is "Zrobione", the one column of the finished kind. Four columns remain, which makes
    // 4 the first index out of range in the last check.
    DeleteColumnAt(noDone, 3);
    EXPECT_EQ(ValidateBoard(noDone), QStringLiteral("Tablica musi mieć co najmniej jedną kolumnę rodzaju „Zakończone”."));
    // An empty board lacks both required kinds; the "to do" rule is reported first.
    EXPECT_EQ(ValidateBoard({}), QStringLiteral("Tablica musi mieć co najmniej jedną kolumnę rodzaju „Do zrobienia” - "
                                                "trafiają do niej nowe zadania."));
    EXPECT_EQ(ValidateColumn(TProjectColumn::Make(QStringLiteral("X"), TBoardColumnKind::bckToDo, 1000)),
              QStringLiteral("Limit zadań w kolumnie: od 0 (bez limitu) do 999."));
    EXPECT_EQ(MessageOf<ERangeError>([&] { DeleteColumnAt(noDone, 4); }),
              QStringLiteral("Indeks 4 poza zakresem tablicy (0..3)."));
}

TEST(ProjectModelTest, CodesAndArrays)
{
    EXPECT_EQ(ProjectStateCode(TProjectState::pstCancelled), 4);
    // A code with no matching state falls back to the active one instead of raising an error.
    EXPECT_EQ(ProjectStateFromCode(9), TProjectState::pstActive);
    EXPECT_EQ(BillingBasisFromCode(0), TBillingBasis::bbActual);
    EXPECT_EQ(BillingBasisFromCode(1), TBillingBasis::bbPlanned);
    EXPECT_EQ(ColumnKindFromCode(0), TBoardColumnKind::bckToDo);
    EXPECT_EQ(TaskEventKindFromCode(7), TTaskEventKind::tekResumed);

    TTaskIds ids{1, 2};
    // An index outside the list is moved to the nearest end: -3 puts 5 in front, giving 5, 1, 2,
    // and 99 puts 6 at the back, giving 5, 1, 2, 6.
    InsertTaskId(ids, -3, 5);
    InsertTaskId(ids, 99, 6);
    EXPECT_EQ(ids, (TTaskIds{5, 1, 2, 6}));
    EXPECT_EQ(IndexOfTaskId(ids, 2), 2);
    EXPECT_EQ(IndexOfTaskId(ids, 8), -1);
}
