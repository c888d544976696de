/*
 * Builds the starter pay components and bonus types in memory and saves them for a company that
 * has none. SeedStarterCatalog is the automatic path: it checks the rights, then runs the two
 * scopes one after the other through SeedScope, which tests the mark, adds the entries and writes
 * the mark in one transaction. The SeedStarter functions do the adding and skip names already
 * present, so they can also be called on their own, without any mark. The two lists compare names
 * by different rules, SameTemplateName for components and SameBonusTypeName for bonus types.
 */
#include "payroll/declarations/uPayStarter.h"

#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Exception.h"
#include "users/uUsers.h"

#include <QCollator>
#include <algorithm>
#include <functional>
#include <QLocale>
#include "platform/data/DbQuery.h"

namespace {

// One line of the starter table. The flags are filled by position, so their order matters: false,
// true, true, false on „Premia uznaniowa” means not fixed, with ZUS and PIT, outside the sickness
// base.
struct TStarterTemplateRow {
    const char* Name;
    TPayComponentKind Kind;
    bool Fixed, Zus, Pit, SicknessBase;
    const char* Notes;
};

using enum TPayComponentKind;

// Rows are offered and saved in this order. The name is the key by which seeding recognises an
// entry, so a renamed row counts as missing wherever the old name was saved and would be added
// beside it. There is no amount column: StarterTemplates sets zero and the notes tell the user
// where to enter it.
const TStarterTemplateRow StarterTemplateRows[] = {
    {"Dodatek funkcyjny", pckAllowance, true, true, true, true,
     "Dodatek za pełnioną funkcję (np. kierownik, brygadzista). Kwotę za pełny miesiąc wpisz w umowie o pracę (zakładka „Składniki stałe”)."},
    {"Dodatek stażowy", pckAllowance, true, true, true, true,
     "Dodatek za staż pracy według regulaminu wynagradzania albo umowy - program liczy % wynagrodzenia zasadniczego ze stażu (jak do nagród "
     "jubileuszowych: umowy, „staż od”, świadectwa pracy). Na start: 1% za każdy rok od 5 lat, najwyżej 20% (jak w ustawie o pracownikach "
     "samorządowych) - zmień według regulaminu. W umowie o pracę (zakładka „Składniki stałe”) wystarczy dodać składnik."},
    {"Dodatek za pracę w warunkach szkodliwych", pckAllowance, true, true, true, true,
     "Dodatek za pracę w warunkach szkodliwych lub uciążliwych według regulaminu wynagradzania albo umowy. Kwotę za pełny miesiąc wpisz w "
     "umowie o pracę (zakładka „Składniki stałe”)."},
    {"Dodatek za dodatkowe obowiązki", pckAllowance, true, true, true, true,
     "Dodatek za obowiązki ponad zakres stanowiska (np. zastępstwo, sprawy BHP). Kwotę za pełny miesiąc wpisz w umowie o pracę (zakładka "
     "„Składniki stałe”)."},
    {"Premia regulaminowa miesięczna", pckBonus, false, true, true, true,
     "Premia według regulaminu wynagradzania, obniżana za czas choroby - w podstawie wynagrodzenia chorobowego i zasiłków (art. 41 ustawy "
     "zasiłkowej). Premie wyliczane przez program (% zasadniczego, od sprzedaży, frekwencyjne) - okno „Premie”."},
    {"Premia uznaniowa", pckBonus, false, true, true, false,
     "Premia według uznania pracodawcy, nieobniżana za chorobę - poza podstawą chorobowego. Gdy regulamin obniża ją za czas choroby, zaznacz "
     "„Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków”."},
    {"Nagroda uznaniowa", pckAward, false, true, true, false,
     "Nagroda za szczególne osiągnięcia według uznania pracodawcy - poza podstawą chorobowego i średnią urlopową."},
    {"Ekwiwalent za odzież roboczą", pckOther, false, false, false, false,
     "Art. 237⁷ § 1 KP: pracownik używa własnej odzieży roboczej za zgodą pracodawcy. Bez PIT i ZUS (świadczenie z przepisów BHP), gdy kwota "
     "odpowiada kosztom zakupu i zużycia odzieży."},
    {"Ekwiwalent za pranie odzieży roboczej", pckOther, false, false, false, false,
     "Art. 237⁹ § 3 KP: pracownik sam pierze odzież roboczą. Bez PIT i ZUS (świadczenie z przepisów BHP), gdy kwota odpowiada kosztom prania."},
    {"Ekwiwalent za własne narzędzia i sprzęt", pckOther, false, false, false, false,
     "Ekwiwalent za narzędzia, materiały lub sprzęt pracownika używane w pracy. Bez PIT i ZUS, gdy kwota odpowiada kosztom ich zużycia."},
    {"Zwrot kosztów okularów do pracy przy monitorze", pckOther, false, false, false, false,
     "Okulary korygujące wzrok do pracy przy monitorze, zalecone przez lekarza medycyny pracy (przepisy BHP o stanowiskach z monitorami "
     "ekranowymi). Bez PIT i ZUS."},
    {"Ryczałt za pracę zdalną", pckOther, true, false, false, false,
     "Art. 67²⁴ KP: pokrycie kosztów pracy zdalnej (energia, łącze). Bez PIT i ZUS, gdy ryczałt odpowiada przewidywanym kosztom - nadwyżka "
     "jest przychodem ze składkami. Kwotę za pełny miesiąc wpisz w umowie o pracę (zakładka „Składniki stałe”)."},
    {"Odprawa emerytalna / rentowa", pckOther, false, false, true, false,
     "Art. 92¹ KP: jednomiesięczne wynagrodzenie przy przejściu na emeryturę lub rentę. Bez ZUS, z PIT (zwolnienie w uldze dla pracujących "
     "seniorów - przy spełnieniu jej warunków)."},
};

// Must match the row's name above to the letter. Otherwise no row gets the seniority method and
// the allowance stays a plain zero amount.
const char SeniorityTemplateName[] = "Dodatek stażowy";

// The table's texts hold Polish letters and typographic quotes, so they must be read as UTF-8; the
// query parameter names below are plain ASCII.
QString StarterText(const char* AText) { return QString::fromUtf8(AText); }
QString StarterParam(const char* AName) { return QString::fromLatin1(AName); }

// Equality by Polish collation after trimming, so "premia uznaniowa " matches „Premia uznaniowa”.
bool SameTemplateName(const QString& A, const QString& B)
{
    // Built on the first call and kept, since one seeding compares every starter name with many
    // stored ones.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Polish, QLocale::Poland));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(A.trimmed(), B.trimmed()) == 0;
}

// Shifts A to Z by 32 and returns other characters as they came: P becomes p, while Ś stays Ś.
QChar AsciiLower(QChar AChar) { return AChar >= u'A' && AChar <= u'Z' ? QChar(AChar.unicode() + (u'a' - u'A')) : AChar; }

// „PREMIA” equals „premia”, but a trailing blank or a different case of a Polish letter makes two
// names.
bool SameBonusTypeName(const QString& A, const QString& B)
{
    // Equal lengths are also what lets the loop index both strings with one counter.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (AsciiLower(A[i]) != AsciiLower(B[i]))
            return false;
    return true;
}

// The scope's check, its additions and its mark as one unit, so that a second workstation waits for the
// first and then finds the mark, and a failure leaves the scope unmarked for the next opening.
void SeedScope(TPayrollRepository& APayroll, qint32 ACompanyId, TPayStarterScope AScope, const QString& AUser,
               const std::function<int()>& AAddIfEmpty, int& AAdded)
{
    RunInTransaction(APayroll.Connection(), [&] {
        // Tested inside the transaction, not before it; a check made earlier could be out of date
        // by the time the entries are added.
        if (StarterSeeded(APayroll, ACompanyId, AScope))
            return;
        // Gives 0 when the list already has entries. The scope is marked all the same, so a
        // company with its own dictionary is not considered again after it empties it.
        const int added = AAddIfEmpty();
        MarkStarterSeeded(APayroll, ACompanyId, AScope, AUser);
        // Set after the mark is written, so a failed save or mark leaves the caller's count as it
        // was.
        AAdded = added;
    });
}

} // namespace

// pssComponents is stored as 1 and pssBonusTypes as 2. Reordering the enum would make existing
// marks speak for the wrong scope; a new scope belongs at its end.
int StarterScopeToDb(TPayStarterScope AScope) { return int(AScope) + 1; }

// Builds a fresh list for the company and saves nothing. NewPayComponentTemplate gives the
// defaults for the kind, and the table then overrides the fields it decides.
TPayComponentTemplates StarterTemplates(qint32 ACompanyId)
{
    TPayComponentTemplates list;
    for (const TStarterTemplateRow& row : StarterTemplateRows) {
        TPayComponentTemplate t = NewPayComponentTemplate(ACompanyId, row.Kind);
        t.Name = StarterText(row.Name);
        t.Amount = Currency();
        t.Fixed = row.Fixed;
        t.Zus = row.Zus;
        t.Pit = row.Pit;
        t.SicknessBase = row.SicknessBase;
        t.Active = true;
        t.Notes = StarterText(row.Notes);
        // The plain-amount defaults for the method and its three parameters; the seniority row
        // replaces all four just below.
        t.Method = TPayComponentMethod::pcmAmount;
        t.Percent = Currency();
        t.SeniorityFrom = 0;
        t.PercentMax = Currency();
        // The values repeat what the row's note tells the user: 1% for each year from 5 years, at
        // most 20%. Change the note together with them.
        if (t.Name == StarterText(SeniorityTemplateName)) {
            t.Method = TPayComponentMethod::pcmSeniority;
            t.Percent = Currency::FromInt(1);
            t.SeniorityFrom = 5;
            t.PercentMax = Currency::FromInt(20);
        }
        list.append(t);
    }
    return list;
}

// Used with bamForfeit by the attendance bonus, so adding a kind here makes it cost an employee
// the whole bonus. Maternity and parental leave are left out on purpose, for the reason given in
// that bonus type's note.
TBonusAbsenceKinds StarterAttendanceAbsenceKinds()
{
    TBonusAbsenceKinds kinds;
    for (const TAbsenceKind k : {TAbsenceKind::akSickness, TAbsenceKind::akCommute, TAbsenceKind::akWorkAccident, TAbsenceKind::akUnpaidLeave,
                                 TAbsenceKind::akExcusedUnpaid, TAbsenceKind::akUnexcused, TAbsenceKind::akRehabilitation})
        kinds.Include(k);
    return kinds;
}

// Builds the list in memory, unsaved. Fields that make does not set keep what TBonusType::New
// gives them.
TBonusTypes StarterBonusTypes(qint32 ACompanyId)
{
    // The meaning of AValue follows AMethod: 10 with bmPercent is 10%, while a zero with bmAmount
    // is an amount still to be entered.
    const auto make = [ACompanyId](const char* AName, TBonusKind AKind, TBonusPeriod APeriod, TBonusMethod AMethod, Currency AValue,
                                   TBonusAbsenceKinds AAbsences, TBonusAbsenceMode AMode, const char* ANotes) {
        TBonusType t = TBonusType::New(ACompanyId);
        t.Name = StarterText(AName);
        t.Kind = AKind;
        t.Period = APeriod;
        t.Method = AMethod;
        t.Value = AValue;
        t.AbsenceKinds = AAbsences;
        t.AbsenceMode = AMode;
        t.Notes = StarterText(ANotes);
        return t;
    };
    return {
        make("Premia uznaniowa", TBonusKind::bkDiscretionary, TBonusPeriod::bnpNone, TBonusMethod::bmAmount, Currency(), TBonusAbsenceKinds(),
             TBonusAbsenceMode::bamProportional,
             "Rodzaj startowy - kwotę wpisz przy przyznaniu premii. Jednorazowa, bez obniżenia za nieobecności - poza podstawą zasiłku."),
        make("Premia regulaminowa miesięczna", TBonusKind::bkRegulation, TBonusPeriod::bnpMonthly, TBonusMethod::bmPercent, Currency::FromInt(10),
             DefaultBonusAbsenceKinds(), TBonusAbsenceMode::bamProportional,
             "Rodzaj startowy - 10% wynagrodzenia zasadniczego (zmień według regulaminu wynagradzania). Obniżana proporcjonalnie za dni choroby i "
             "zasiłków - w podstawie zasiłku (art. 41 ustawy zasiłkowej)."),
        make("Premia frekwencyjna", TBonusKind::bkRegulation, TBonusPeriod::bnpMonthly, TBonusMethod::bmAmount, Currency(),
             StarterAttendanceAbsenceKinds(), TBonusAbsenceMode::bamForfeit,
             "Rodzaj startowy - uzupełnij kwotę (Edytuj) albo wpisuj ją przy przyznaniu. Utrata premii od 1 dnia choroby, urlopu bezpłatnego albo "
             "nieobecności niepłatnej lub nieusprawiedliwionej. Bez urlopów i uprawnień rodzicielskich (choroba w ciąży, macierzyński, opieka) - "
             "obniżenie za nie może być dyskryminacją (art. 18³a KP)."),
    };
}

// Walks the starter list and saves what the dictionary lacks. It opens no transaction of its own;
// in the automatic path SeedScope's transaction surrounds it, so there a failed save undoes the
// earlier ones too.
int SeedStarterTemplates(TPayComponentCatalog* ACatalog, qint32 ACompanyId, const QString& AUser)
{
    if (!ACatalog)
        throw EArgumentNilException(QStringLiteral("Składniki startowe wymagają słownika składników wynagrodzenia."));
    // Inactive templates are read too, so an entry the user switched off is not added a second
    // time.
    TPayComponentTemplates existing = ACatalog->GetTemplates(ACompanyId, false);
    int added = 0;
    for (TPayComponentTemplate t : StarterTemplates(ACompanyId)) {
        const bool present = std::any_of(existing.cbegin(), existing.cend(),
                                         [&](const TPayComponentTemplate& AOld) { return SameTemplateName(AOld.Name, t.Name); });
        if (present)
            continue;
        ACatalog->SaveTemplate(t, AUser);
        // The saved entry joins the comparison, so two starter rows with the same name would give
        // one template.
        existing.append(t);
        ++added;
    }
    return added;
}

// Works like SeedStarterTemplates, on the bonus repository and with the stricter
// SameBonusTypeName.
int SeedStarterBonusTypes(TPayrollBonusRepository* ARepository, qint32 ACompanyId, const QString& AUser)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Rodzaje premii startowe wymagają repozytorium premii."));
    // Includes the inactive types, which count as present.
    TBonusTypes existing = ARepository->GetBonusTypes(ACompanyId, false);
    int added = 0;
    for (TBonusType t : StarterBonusTypes(ACompanyId)) {
        const bool present =
            std::any_of(existing.cbegin(), existing.cend(), [&](const TBonusType& AOld) { return SameBonusTypeName(AOld.Name, t.Name); });
        if (present)
            continue;
        ARepository->SaveBonusType(t, AUser);
        existing.append(t);
        ++added;
    }
    return added;
}

// Reads the mark for one company and one scope; a mark for components says nothing about bonus
// types.
bool StarterSeeded(TPayrollRepository& APayroll, qint32 ACompanyId, TPayStarterScope AScope)
{
    // Comes before the query, which would fail on a database without the table.
    if (!TableExists(APayroll.Connection(), QStringLiteral("pelvan_start")))
        return true;
    auto q = std::make_unique<TDbQuery>(APayroll.Connection(), QStringLiteral("SELECT COUNT(*) AS ile FROM pelvan_start WHERE id_firma = :id_firma AND zakres = :zakres"));
    SetParamInt(*q, StarterParam("id_firma"), ACompanyId);
    SetParamInt(*q, StarterParam("zakres"), StarterScopeToDb(AScope));
    q->Open();
    return TDbRow(*q).Int("ile") > 0;
}

// Inserts the mark without looking first; a collision is sorted out afterwards in the catch.
void MarkStarterSeeded(TPayrollRepository& APayroll, qint32 ACompanyId, TPayStarterScope AScope, const QString& AUser)
{
    auto q = std::make_unique<TDbQuery>(APayroll.Connection(), QStringLiteral("INSERT INTO pelvan_start (id_firma, zakres, utworzyl, data_utworzenia) "
                                              "VALUES (:id_firma, :zakres, :utworzyl, :data_utworzenia)"));
    SetParamInt(*q, StarterParam("id_firma"), ACompanyId);
    SetParamInt(*q, StarterParam("zakres"), StarterScopeToDb(AScope));
    SetParamTrimmedText(*q, StarterParam("utworzyl"), AUser, 100);
    SetParamDateTime(*q, StarterParam("data_utworzenia"), APayroll.Now());
    try {
        q->ExecSQL();
    } catch (const Exception&) {
        // Any failure leads here, so the table is asked again: a mark present now means the goal
        // is reached, otherwise the original exception goes on. A missing table also ends quietly,
        // because StarterSeeded answers true for it.
        if (!StarterSeeded(APayroll, ACompanyId, AScope))
            throw;
    }
}

// Fills the result step by step, so what it returns after a failure still tells what was added
// before it.
TPayStarterResult SeedStarterCatalog(TPayrollRepository* APayroll, qint32 ACompanyId, const TPayrollAccess& AAccess)
{
    TPayStarterResult result;
    // A refusal here or below returns zero counts and an empty Error, the same as a scope that was
    // already seeded.
    if (!APayroll || ACompanyId == 0 || !AAccess.CanEditPayrolls())
        return result;
    // Asks the session's rights as well as AAccess, which the caller passed in.
    if (!SessionHasRight(PayrollsFunction, TUserPermissions{upAdd, upEdit}))
        return result;
    try {
        // The scopes have separate transactions. A failure here skips the bonus types; a failure
        // there leaves the components added and marked.
        SeedScope(*APayroll, ACompanyId, TPayStarterScope::pssComponents, AAccess.UserName, [&] {
            TPayComponentCatalog catalog(APayroll);
            // A single entry, even an inactive one, makes the list non-empty and stops the
            // automatic adding. The name check in SeedStarterTemplates therefore matters mainly
            // for calls made on demand.
            return catalog.GetTemplates(ACompanyId, false).isEmpty() ? SeedStarterTemplates(&catalog, ACompanyId, AAccess.UserName) : 0;
        }, result.ComponentsAdded);
        SeedScope(*APayroll, ACompanyId, TPayStarterScope::pssBonusTypes, AAccess.UserName, [&] {
            TPayrollBonusRepository bonuses(APayroll);
            return bonuses.GetBonusTypes(ACompanyId, false).isEmpty() ? SeedStarterBonusTypes(&bonuses, ACompanyId, AAccess.UserName) : 0;
        }, result.BonusTypesAdded);
    } catch (const Exception& E) {
        // The failure becomes text here, so the caller must look at Error to learn of it.
        result.Error = E.Message();
    } catch (const std::exception& E) {
        result.Error = QString::fromUtf8(E.what());
    }
    return result;
}
