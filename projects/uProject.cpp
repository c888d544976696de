/*
 * Converts the project model between enums and stored codes, tidies user text, dates and hours,
 * and judges projects, boards and tasks by fixed rules. Each validator works on a normalised copy
 * and returns the first rule broken, so the order of its checks decides which message the user
 * sees. The caller's object stays as typed, so code that stores it has to call NormalizeProject or
 * NormalizeTask itself. Nothing here touches a database or keeps changing state; the only statics
 * are constant tables. The small list functions at the end work on plain vectors and share one
 * search by id.
 */
#include "projects/uProject.h"

#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a stored code back into an enumerator: with ACount 4, code 2 gives ordinal 1, while 0, 5
// or a negative code gives ADefault. ACount must equal the number of enumerators, otherwise a
// newly added last one is written but reads back as the default.
template <typename E>
E EnumFromStoredCode(int ACode, int ACount, E ADefault)
{
    if (ACode < 1 || ACode > ACount)
        return ADefault;
    return static_cast<E>(ACode - 1);
}

// Codes start at 1, so 0 never stands for a real value. Reordering the enumerators would change
// the meaning of codes already stored.
template <typename E>
int StoredCodeOf(E AValue)
{
    return static_cast<int>(AValue) + 1;
}

// Changes only a to z, whatever the locale, and leaves every other character alone.
QChar AsciiUpper(QChar AChar)
{
    const char16_t c = AChar.unicode();
    return (c >= u'a' && c <= u'z') ? QChar(char16_t(c - u'a' + u'A')) : AChar;
}

QString AsciiUpperText(const QString& AText)
{
    QString result = AText;
    for (QChar& ch : result)
        ch = AsciiUpper(ch);
    return result;
}

// Cuts off the time of day, so 45000.75 becomes 45000. A date of 0, which the validators treat as
// not set, stays 0.
TDate WholeDay(TDate ADate)
{
    return std::trunc(ADate);
}

// Both ends are allowed: 0 passes and so does MaxProjectAmount itself.
bool IsProjectAmountInRange(Currency AValue)
{
    return AValue >= Currency() && AValue <= MaxProjectAmount;
}

// Currency counts in ten-thousandths, so a quarter of an hour is 2500 raw units. Working in raw
// integers keeps the rounding exact.
constexpr std::int64_t QuarterHourRaw = Currency::Scale / 4;
// 9999 hours and three quarters, that is 9999.75 or 99997500 raw. The hours message in
// ValidateTask quotes the same limit as text, so the two must change together.
const Currency MaxTaskHours = Currency::FromRaw(9999 * Currency::Scale + 3 * QuarterHourRaw);

} // namespace

int ProjectKindCode(TProjectKind AKind) { return StoredCodeOf(AKind); }
// The 4 here, and the 4 or 7 in the functions below, is the number of enumerators of that type and
// has to grow with it.
TProjectKind ProjectKindFromCode(int ACode) { return EnumFromStoredCode(ACode, 4, TProjectKind::prkOrder); }
int ProjectStateCode(TProjectState AState) { return StoredCodeOf(AState); }
TProjectState ProjectStateFromCode(int ACode) { return EnumFromStoredCode(ACode, 4, TProjectState::pstActive); }
int BillingBasisCode(TBillingBasis ABasis) { return StoredCodeOf(ABasis); }
TBillingBasis BillingBasisFromCode(int ACode)
{
    // Only code 1 means planned; 2 and every unknown code, 0 included, read as actual.
    return ACode == 1 ? TBillingBasis::bbPlanned : TBillingBasis::bbActual;
}
int ColumnKindCode(TBoardColumnKind AKind) { return StoredCodeOf(AKind); }
TBoardColumnKind ColumnKindFromCode(int ACode) { return EnumFromStoredCode(ACode, 4, TBoardColumnKind::bckToDo); }
int TaskPriorityCode(TTaskPriority APriority) { return StoredCodeOf(APriority); }
TTaskPriority TaskPriorityFromCode(int ACode) { return EnumFromStoredCode(ACode, 4, TTaskPriority::tprNormal); }
int TaskEventKindCode(TTaskEventKind AKind) { return StoredCodeOf(AKind); }
TTaskEventKind TaskEventKindFromCode(int ACode) { return EnumFromStoredCode(ACode, 7, TTaskEventKind::tekComment); }

bool IsClosedColumnKind(TBoardColumnKind AKind)
{
    return AKind == TBoardColumnKind::bckDone || AKind == TBoardColumnKind::bckCancelled;
}

TProjectColumn TProjectColumn::Make(const QString& AName, TBoardColumnKind AKind, int ATaskLimit)
{
    TProjectColumn column;
    column.Name = AName;
    column.Kind = AKind;
    column.TaskLimit = ATaskLimit;
    return column;
}

QString TTask::NumberText() const
{
    if (ProjectCode.isEmpty())
        return QString::number(Number);
    return Format(QStringLiteral("%s-%d"), ProjectCode, Number);
}

TProjectValidationResult TProjectValidationResult::Make(TProjectField AField, const QString& AMessage)
{
    return {AField, AMessage};
}

TTaskValidationResult TTaskValidationResult::Make(TTaskField AField, const QString& AMessage)
{
    return {AField, AMessage};
}

// These definitions must stay in the namespace the header declares them in, or they would become
// different functions from the declared ones.
inline namespace project_text {

// Collapses each run of whitespace and control characters into one space and drops such runs at
// both ends: a tab, "Ala", two line breaks and "ma" give "Ala ma".
QString NormalizeText(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    bool pendingSpace = false;
    for (const QChar ch : AText) {
        if (ch.isSpace() || ch.category() == QChar::Other_Control) {
            // A gap is only remembered here and written before the next visible character, so
            // trailing space never reaches the result. While the result is empty the gap is
            // ignored, which drops leading space.
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result += QLatin1Char(' ');
        pendingSpace = false;
        result += ch;
    }
    return result;
}

// Replaces Polish letters with their plain ones and raises a to z, so "Łódź" gives "LODZ". Other
// accented letters, such as é, pass through unchanged.
QString UnaccentUpper(const QString& AText)
{
    // The two strings are read in parallel by index, so they must keep the same length and order.
    static const QString accented = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString plain = QStringLiteral("acelnoszzACELNOSZZ");
    QString result = AText;
    for (QChar& ch : result) {
        const qsizetype at = accented.indexOf(ch);
        if (at >= 0)
            ch = plain.at(at);
        ch = AsciiUpper(ch);
    }
    return result;
}

// The spellings here are the ones that get stored, and the default rate of TProject has to be
// among them. ValidateProject repeats the list in its message.
const QStringList& InvoiceVatRates()
{
    static const QStringList rates{QStringLiteral("23"), QStringLiteral("8"),    QStringLiteral("5"),
                                   QStringLiteral("0 KR"), QStringLiteral("zw"), QStringLiteral("oo"),
                                   QStringLiteral("np I"), QStringLiteral("np II")};
    return rates;
}

// Matches without regard to ASCII case and returns the listed spelling, so " NP ii " becomes "np
// II". Spaces inside the text are not collapsed.
QString NormalizeVatRate(const QString& AText)
{
    const QString trimmed = AText.trimmed();
    const QString key = AsciiUpperText(trimmed);
    for (const QString& rate : InvoiceVatRates())
        if (AsciiUpperText(rate) == key)
            return rate;
    // An unknown rate comes back trimmed instead of being replaced, which lets validation refuse
    // it rather than store a rate nobody chose.
    return trimmed;
}

bool IsInvoiceVatRate(const QString& AText)
{
    return InvoiceVatRates().contains(NormalizeVatRate(AText));
}

} // namespace project_text

Currency RoundUpToQuarterHour(Currency AHours)
{
    // Zero and negative hours both give 0, so a caller that must refuse negative input has to look
    // at the value before rounding.
    if (AHours.Raw() <= 0)
        return Currency();
    // Adding one unit less than a quarter before the integer division rounds up and leaves exact
    // quarters alone. For 1.10 hours: (11000 + 2499) / 2500 = 5 quarters, that is 1.25.
    const std::int64_t quarters = (AHours.Raw() + QuarterHourRaw - 1) / QuarterHourRaw;
    return Currency::FromRaw(quarters * QuarterHourRaw);
}

// Never gives less than a quarter of an hour: 0 becomes 0.25, while 1.10 becomes 1.25 as in the
// plain rounding.
Currency RoundUpToQuarterHourMin(Currency AHours)
{
    return std::max(RoundUpToQuarterHour(AHours), Currency::FromRaw(QuarterHourRaw));
}

// Works on a copy and changes only the texts, dates and VAT rate; amounts, ids and enums pass
// through even when out of range, for ValidateProject to judge.
TProject NormalizeProject(const TProject& AProject)
{
    TProject result = AProject;
    result.Code = NormalizeText(AProject.Code).toUpper();
    result.Name = NormalizeText(AProject.Name);
    result.ClientName = NormalizeText(AProject.ClientName);
    QString nip;
    // Keeps letters and digits only, so "pl 123-456" becomes "PL123456" and the same identifier
    // typed with other separators is stored alike.
    for (const QChar ch : AProject.ClientNip)
        if (ch.isLetter() || ch.isDigit())
            nip += AsciiUpper(ch);
    result.ClientNip = nip;
    result.StartDate = WholeDay(AProject.StartDate);
    result.EndDate = WholeDay(AProject.EndDate);
    // Only the ends are trimmed, because a description may hold line breaks that NormalizeText
    // would flatten.
    result.Description = AProject.Description.trimmed();
    result.VatRate = NormalizeVatRate(AProject.VatRate);
    return result;
}

namespace {

// Allows letters of any script, decimal digits, dot and underscore. The hyphen is refused because
// NumberText puts one between the code and the task number. Empty text passes here, so the caller
// checks for it first.
bool IsProjectCodeText(const QString& ACode)
{
    // Whole code points, so a letter outside the basic plane counts as one letter.
    for (const char32_t cp : ACode.toUcs4()) {
        if (cp == U'.' || cp == U'_')
            continue;
        if (!QChar::isLetter(cp) && QChar::category(cp) != QChar::Number_DecimalDigit)
            return false;
    }
    return true;
}

} // namespace

TProjectValidationResult ValidateProject(const TProject& AProject)
{
    using F = TProjectField;
    // Lengths are measured after normalising, so surplus spaces don't count against the user,
    // while upper-casing that lengthens the text, as ß to SS, does.
    const TProject p = NormalizeProject(AProject);
    const auto fail = &TProjectValidationResult::Make;
    if (p.Code.isEmpty())
        return fail(F::pjfCode, QStringLiteral("Podaj kod projektu (np. WWW) - jest prefiksem numerów zadań."));
    // The size counts UTF-16 units, so a letter outside the basic plane takes two of the 20
    // places.
    if (p.Code.size() > 20)
        return fail(F::pjfCode, Format(QStringLiteral("Kod projektu może mieć najwyżej %d znaków."), 20));
    if (!IsProjectCodeText(p.Code))
        return fail(F::pjfCode, QStringLiteral("Kod projektu może zawierać tylko litery, cyfry, kropkę i podkreślenie "
                                               "(bez spacji i myślnika - myślnik oddziela numer zadania)."));
    if (p.Name.isEmpty())
        return fail(F::pjfName, QStringLiteral("Podaj nazwę projektu."));
    if (p.Name.size() > 200)
        return fail(F::pjfName, Format(QStringLiteral("Nazwa projektu może mieć najwyżej %d znaków."), 200));
    if (p.ClientName.size() > 200)
        return fail(F::pjfClient, Format(QStringLiteral("Nazwa klienta może mieć najwyżej %d znaków."), 200));
    if (p.ClientNip.size() > 20)
        return fail(F::pjfClient, Format(QStringLiteral("Identyfikator klienta może mieć najwyżej %d znaków."), 20));
    // The order is checked only when both dates are set, and a project may start and end on the
    // same day.
    if (p.StartDate != 0 && p.EndDate != 0 && p.StartDate > p.EndDate)
        return fail(F::pjfDates, QStringLiteral("Data zakończenia projektu jest wcześniejsza niż data rozpoczęcia."));
    const Currency budgets[] = {p.RevenueBudget, p.CostBudget, p.ExternalBudget};
    // All three budgets are tested for a negative value before any is tested for size, so a
    // negative external budget is reported ahead of a revenue budget that is too large.
    for (const Currency budget : budgets)
        if (budget < Currency())
            return fail(F::pjfBudget, QStringLiteral("Budżet nie może być ujemny."));
    for (const Currency budget : budgets)
        if (budget > MaxProjectAmount)
            return fail(F::pjfBudget, QStringLiteral("Kwota budżetu jest zbyt duża."));
    if (p.Description.size() > 1000)
        return fail(F::pjfDescription, Format(QStringLiteral("Opis projektu może mieć najwyżej %d znaków."), 1000));
    if (!IsProjectAmountInRange(p.ClientRate) || !IsProjectAmountInRange(p.InternalRate))
        return fail(F::pjfRates, QStringLiteral("Stawka godzinowa nie może być ujemna ani zbyt duża."));
    if (!IsInvoiceVatRate(p.VatRate))
        return fail(F::pjfRates, QStringLiteral("Wybierz stawkę VAT pozycji faktury z listy "
                                                "(23, 8, 5, 0 KR, zw, oo, np I, np II)."));
    // The markup is a percentage, and both 0 and 1000 are accepted.
    if (p.CostMarkup < Currency() || p.CostMarkup > Currency::FromInt(1000))
        return fail(F::pjfMarkup, Format(QStringLiteral("Narzut na koszty refakturowane: od 0 do %d%%."), 1000));
    // An empty message is what IsValid reads as success.
    return {};
}

// The starting board satisfies ValidateBoard, as it has a column for new tasks and one for
// finished ones. Ids and project ids stay 0.
TProjectColumns DefaultColumns()
{
    using K = TBoardColumnKind;
    TProjectColumns columns{TProjectColumn::Make(QStringLiteral("Do zrobienia"), K::bckToDo, 0),
                            TProjectColumn::Make(QStringLiteral("W toku"), K::bckInProgress, 0),
                            TProjectColumn::Make(QStringLiteral("Do sprawdzenia"), K::bckInProgress, 0),
                            TProjectColumn::Make(QStringLiteral("Zrobione"), K::bckDone, 0),
                            TProjectColumn::Make(QStringLiteral("Anulowane"), K::bckCancelled, 0)};
    // Positions run from 1 to 5 in the order listed above.
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].Position = int(i) + 1;
    return columns;
}

// Gives the index in the vector, not the column's id, or -1 when no column is of that kind. The
// lowest Position wins whatever the vector's order, and on equal positions the earlier entry does.
// On the default board, in-progress columns sit at positions 2 and 3, so the result is index 1.
int FirstColumnOfKind(const TProjectColumns& AColumns, TBoardColumnKind AKind)
{
    int found = -1;
    for (int i = 0; i < int(AColumns.size()); ++i)
        if (AColumns[i].Kind == AKind && (found < 0 || AColumns[i].Position < AColumns[found].Position))
            found = i;
    return found;
}

// Returns the message to show, or an empty string when the column is fine.
QString ValidateColumn(const TProjectColumn& AColumn)
{
    const QString name = NormalizeText(AColumn.Name);
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę kolumny.");
    if (name.size() > 50)
        return Format(QStringLiteral("Nazwa kolumny może mieć najwyżej %d znaków."), 50);
    if (AColumn.TaskLimit < 0 || AColumn.TaskLimit > 999)
        return Format(QStringLiteral("Limit zadań w kolumnie: od 0 (bez limitu) do %d."), 999);
    return {};
}

// Checks each column in turn, then the board as a whole. Only a to-do and a done column are
// compulsory, so an empty board fails on the first of these.
QString ValidateBoard(const TProjectColumns& AColumns)
{
    QStringList seen;
    for (const TProjectColumn& column : AColumns) {
        const QString message = ValidateColumn(column);
        if (!message.isEmpty())
            return message;
        const QString name = NormalizeText(column.Name);
        // Names are compared after tidying and lower-casing, so "W toku" and " w  TOKU" count as
        // the same column.
        for (const QString& earlier : seen)
            if (QString::localeAwareCompare(earlier.toLower(), name.toLower()) == 0)
                return Format(QStringLiteral("Kolumna „%s” występuje dwa razy - nazwy kolumn muszą być różne."), name);
        seen << name;
    }
    if (FirstColumnOfKind(AColumns, TBoardColumnKind::bckToDo) < 0)
        return QStringLiteral("Tablica musi mieć co najmniej jedną kolumnę rodzaju „Do zrobienia” - trafiają do niej "
                              "nowe zadania.");
    if (FirstColumnOfKind(AColumns, TBoardColumnKind::bckDone) < 0)
        return QStringLiteral("Tablica musi mieć co najmniej jedną kolumnę rodzaju „Zakończone”.");
    return {};
}

TTask NormalizeTask(const TTask& ATask)
{
    TTask result = ATask;
    result.Title = NormalizeText(ATask.Title);
    result.Description = ATask.Description.trimmed();
    result.DueDate = WholeDay(ATask.DueDate);
    // A task that is not on hold loses its reason, so an old one can't linger after the task is
    // resumed.
    result.HoldReason = ATask.OnHold ? NormalizeText(ATask.HoldReason) : QString();
    result.PlannedHours = RoundUpToQuarterHour(ATask.PlannedHours);
    result.ActualHours = RoundUpToQuarterHour(ATask.ActualHours);
    result.ClientDescription = NormalizeText(ATask.ClientDescription);
    return result;
}

// Judges the normalised copy except for negative hours, which need the typed values. The upper
// limit uses rounded hours: 9999.60 becomes 9999.75 and passes, 9999.80 becomes 10000 and fails.
TTaskValidationResult ValidateTask(const TTask& ATask)
{
    using F = TTaskField;
    const TTask t = NormalizeTask(ATask);
    const auto fail = &TTaskValidationResult::Make;
    if (t.Title.isEmpty())
        return fail(F::tkfTitle, QStringLiteral("Podaj tytuł zadania."));
    if (t.Title.size() > 200)
        return fail(F::tkfTitle, Format(QStringLiteral("Tytuł zadania może mieć najwyżej %d znaków."), 200));
    if (t.ProjectId == 0)
        return fail(F::tkfProject, QStringLiteral("Wybierz projekt zadania."));
    if (t.ColumnId == 0)
        return fail(F::tkfColumn, QStringLiteral("Wybierz kolumnę tablicy (status zadania)."));
    // A task with id 0 has no identity yet and can't be its own parent. Only this direct loop
    // shows from a single task.
    if (t.ParentId != 0 && t.Id != 0 && t.ParentId == t.Id)
        return fail(F::tkfParent, QStringLiteral("Zadanie nie może być własnym podzadaniem."));
    if (t.Description.size() > 4000)
        return fail(F::tkfDescription, Format(QStringLiteral("Opis zadania może mieć najwyżej %d znaków."), 4000));
    if (t.OnHold && t.HoldReason.isEmpty())
        return fail(F::tkfHoldReason, QStringLiteral("Podaj powód wstrzymania zadania (np. czeka na klienta)."));
    if (t.HoldReason.size() > 200)
        return fail(F::tkfHoldReason, Format(QStringLiteral("Powód wstrzymania może mieć najwyżej %d znaków."), 200));
    // Negative hours are judged as typed: rounding would turn them into 0.
    if (ATask.PlannedHours < Currency() || ATask.ActualHours < Currency() || t.PlannedHours > MaxTaskHours
        || t.ActualHours > MaxTaskHours)
        return fail(F::tkfHours, QStringLiteral("Roboczogodziny: od 0 do 9 999,75 (co 15 minut)."));
    if (!IsProjectAmountInRange(t.ClientRate) || !IsProjectAmountInRange(t.InternalRate))
        return fail(F::tkfRates, QStringLiteral("Stawka godzinowa zadania nie może być ujemna ani zbyt duża."));
    if (t.ClientDescription.size() > 512)
        return fail(F::tkfRates, Format(QStringLiteral("Nazwa pozycji faktury może mieć najwyżej %d znaków."), 512));
    return {};
}

namespace {

// Linear search giving the first match or -1. Items whose id is still 0 all look alike, so
// searching for 0 finds the first of them.
template <typename T>
int IndexById(const std::vector<T>& AItems, int AId)
{
    const auto it = std::find_if(AItems.begin(), AItems.end(), [AId](const T& AItem) { return AItem.Id == AId; });
    return it == AItems.end() ? -1 : int(it - AItems.begin());
}

} // namespace

int ProjectCount(const TProjects& AProjects) { return int(AProjects.size()); }
void AddProject(TProjects& AProjects, const TProject& AProject) { AProjects.push_back(AProject); }
int IndexOfProject(const TProjects& AProjects, int AId) { return IndexById(AProjects, AId); }
void AddColumn(TProjectColumns& AColumns, const TProjectColumn& AColumn) { AColumns.push_back(AColumn); }
void DeleteColumnAt(TProjectColumns& AColumns, int AIndex)
{
    // The bound is the last valid index, -1 for an empty list. The check has to come before the
    // erase, which is undefined for a position outside the vector.
    CheckArrayIndex(AIndex, int(AColumns.size()) - 1);
    AColumns.erase(AColumns.begin() + AIndex);
}
int IndexOfColumn(const TProjectColumns& AColumns, int AId) { return IndexById(AColumns, AId); }
int TaskIdCount(const TTaskIds& AIds) { return int(AIds.size()); }
void AddTaskId(TTaskIds& AIds, int AId) { AIds.push_back(AId); }
int IndexOfTaskId(const TTaskIds& AIds, int AId)
{
    const auto it = std::find(AIds.begin(), AIds.end(), AId);
    return it == AIds.end() ? -1 : int(it - AIds.begin());
}
void InsertTaskId(TTaskIds& AIds, int AIndex, int AId)
{
    // An index out of range is moved to the nearest end: with four ids, -3 inserts at the front
    // and 10 appends. Ids already present are not looked for.
    const int at = std::clamp(AIndex, 0, int(AIds.size()));
    AIds.insert(AIds.begin() + at, AId);
}
int TaskCount(const TTasks& ATasks) { return int(ATasks.size()); }
void AddTask(TTasks& ATasks, const TTask& ATask) { ATasks.push_back(ATask); }
int IndexOfTask(const TTasks& ATasks, int AId) { return IndexById(ATasks, AId); }
void AddTaskEvent(TTaskEvents& AEvents, const TTaskEvent& AEvent) { AEvents.push_back(AEvent); }
void AddChecklistItem(TTaskChecklistItems& AItems, const TTaskChecklistItem& AItem) { AItems.push_back(AItem); }
