/*
 * Turns engine failures into errors whose message the user can read. OdbcErrorKind,
 * OdbcEngineFault and SqlServerConstraintName sort SQL Server diagnostics into a kind, a fault and
 * a constraint name; DbEngineError takes such values, passes the engine's text to the log hook and
 * builds the exception. Registered constraint messages and the hook sit in one process-wide
 * registry, reached only under its lock. CheckStorableAmount stands apart and refuses amounts too
 * large to store.
 */
#include "platform/data/DbErrors.h"

#include "platform/rtl/Format.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

// Lock guards both the messages and the hook; take it before touching either.
struct TDbErrorRegistry {
    QMutex Lock;
    QHash<QString, QString> ConstraintMessages; // case-folded name -> message
    TDbErrorLogHook LogHook;
};

TDbErrorRegistry& DbErrorRegistry()
{
    // Built on first use, so a registration made during static initialisation in another source
    // file already finds it ready.
    static TDbErrorRegistry registry;
    return registry;
}

} // namespace

QString DbErrorMessage(TDbErrorKind AKind, const QString& AConstraint)
{
    // Relies on the order of TDbErrorKind: kinds declared before Unique never take a registered
    // message, even when a constraint name is given. A new constraint kind therefore belongs after
    // Unique.
    if (!AConstraint.isEmpty() && AKind >= TDbErrorKind::Unique) {
        TDbErrorRegistry& r = DbErrorRegistry();
        QMutexLocker lock(&r.Lock);
        // Must fold case just as RegisterDbConstraintMessage does, or names would not meet. A name
        // that is not registered falls through to the general message of its kind.
        const auto it = r.ConstraintMessages.constFind(AConstraint.toCaseFolded());
        if (it != r.ConstraintMessages.constEnd())
            return it.value();
    }
    switch (AKind) {
    case TDbErrorKind::Busy: return QStringLiteral("Baza danych jest zajęta przez inne stanowisko - spróbuj ponownie.");
    case TDbErrorKind::DiskFull:
        return QStringLiteral("Brak miejsca na dysku - nie można zapisać zmian w bazie danych. Zwolnij miejsce na dysku i spróbuj ponownie.");
    case TDbErrorKind::Corrupt:
        return QStringLiteral("Plik bazy danych jest uszkodzony albo nie jest bazą danych. Odtwórz bazę danych z kopii zapasowej.");
    case TDbErrorKind::ReadOnly:
        return QStringLiteral("Baza danych jest tylko do odczytu - nie można zapisać zmian. Sprawdź uprawnienia do pliku bazy danych.");
    case TDbErrorKind::Unique: return QStringLiteral("Nie można zapisać zmian: taki wpis już istnieje, a ta wartość musi być niepowtarzalna.");
    case TDbErrorKind::ForeignKey:
        return QStringLiteral("Nie można zapisać zmian: wpis jest powiązany z innymi danymi albo wskazuje dane, których nie ma.");
    case TDbErrorKind::NotNull: return QStringLiteral("Nie można zapisać zmian: brak wymaganej wartości.");
    case TDbErrorKind::Check: return QStringLiteral("Nie można zapisać zmian: wartość nie spełnia warunków poprawności.");
    case TDbErrorKind::Constraint: return QStringLiteral("Nie można zapisać zmian: naruszają one reguły poprawności danych.");
    case TDbErrorKind::Other: break;
    }
    return {};
}

void RegisterDbConstraintMessage(const QString& AConstraint, const QString& AMessage)
{
    TDbErrorRegistry& r = DbErrorRegistry();
    QMutexLocker lock(&r.Lock);
    // Removing the entry, rather than storing an empty text, brings the general message back.
    if (AMessage.isEmpty())
        r.ConstraintMessages.remove(AConstraint.toCaseFolded());
    else
        r.ConstraintMessages.insert(AConstraint.toCaseFolded(), AMessage);
}

void SetDbErrorLogHook(TDbErrorLogHook AHook)
{
    TDbErrorRegistry& r = DbErrorRegistry();
    QMutexLocker lock(&r.Lock);
    r.LogHook = std::move(AHook);
}

QString DbEngineFaultMessage(TDbEngineFault AFault)
{
    switch (AFault) {
    case TDbEngineFault::IoError:
        return QStringLiteral("Błąd odczytu lub zapisu pliku bazy danych na dysku. Sprawdź dysk i dostęp do pliku bazy danych, "
                              "a następnie spróbuj ponownie.");
    case TDbEngineFault::CannotOpen:
        return QStringLiteral("Nie można otworzyć pliku bazy danych. Sprawdź, czy plik i jego folder istnieją i czy masz do nich dostęp.");
    case TDbEngineFault::TooBig: return QStringLiteral("Tekst albo plik jest za duży, aby go zapisać w bazie danych.");
    case TDbEngineFault::NoMemory: return QStringLiteral("Za mało pamięci, aby wykonać operację na bazie danych.");
    case TDbEngineFault::MissingObject:
        return QStringLiteral("W bazie danych brakuje tabeli albo kolumny, której potrzebuje program - baza jest niepełna albo "
                              "pochodzi z innej wersji programu. Zaktualizuj bazę danych albo odtwórz ją z kopii zapasowej.");
    case TDbEngineFault::None: break;
    }
    // None has no text; DbEngineError deals with the kind Other and no fault before it asks for
    // one.
    return {};
}

EDatabaseError DbEngineError(TDbErrorKind AKind, const QString& AEngineText, const QString& AConstraint, const QString& AContext,
                             TDbEngineFault AFault)
{
    // An unclassified failure keeps the engine's text as its message and returns before the log
    // hook is called.
    if (AKind == TDbErrorKind::Other && AFault == TDbEngineFault::None)
        return EDatabaseError(AEngineText, AKind, AEngineText, AConstraint);
    TDbErrorLogHook hook;
    {
        TDbErrorRegistry& r = DbErrorRegistry();
        QMutexLocker lock(&r.Lock);
        // The hook is copied under the lock and called after its release. The mutex is not
        // recursive, so a hook that called back into this registry while it was held would
        // deadlock.
        hook = r.LogHook;
    }
    if (hook) {
        // Line breaks and runs of spaces in the statement become single spaces, and at most 500
        // characters of it follow the engine's text after " - ". A blank context adds nothing.
        const QString context = AContext.simplified();
        hook(AKind, context.isEmpty() ? AEngineText : AEngineText + QStringLiteral(" - ") + context.left(500));
    }
    // AFault counts only for the kind Other. With Unique and a constraint name, for example, the
    // registered message is used if there is one, otherwise the general one for Unique.
    const QString message = AKind == TDbErrorKind::Other ? DbEngineFaultMessage(AFault) : DbErrorMessage(AKind, AConstraint);
    return EDatabaseError(message, AKind, AEngineText, AConstraint);
}

void CheckStorableAmount(Currency AValue)
{
    // The limit is in the raw integer units of Currency, so the comparison involves no
    // floating-point rounding.
    constexpr std::int64_t kLimit = std::int64_t(10000000000000) * Currency::Scale; // 10^13
    // The limit itself is refused, with either sign: 9 999 999 999 999.99 passes, 10 000 000 000
    // 000.00 raises.
    if (AValue.Raw() >= kLimit || AValue.Raw() <= -kLimit)
        throw EDatabaseError(QStringLiteral("Kwota %1 jest za duża, aby ją zapisać w bazie danych: kwota musi być mniejsza niż "
                                            "10 000 000 000 000,00.")
                                 .arg(FormatAmount(AValue)));
}

// The server's error number is tried first because it is finer than the SQLSTATE: 2627 and 515
// both arrive under class 23, yet give Unique and NotNull. Numbers not listed fall through to the
// SQLSTATE tests.
TDbErrorKind OdbcErrorKind(const QString& ASqlState, int ANativeError, const QString& AText)
{
    switch (ANativeError) {
    case 1205: // chosen as a deadlock victim
    case 1222: // lock request time-out
        return TDbErrorKind::Busy;
    case 1101: // no room in a filegroup
    case 1105:
    case 9002: // transaction log full
        return TDbErrorKind::DiskFull;
    case 3906: // database is read-only
        return TDbErrorKind::ReadOnly;
    case 823: // I/O and page consistency errors
    case 824:
    case 825:
    case 5172: // not a database file header
        return TDbErrorKind::Corrupt;
    case 2601: // duplicate key in a unique index
    case 2627: // unique or primary key constraint
        return TDbErrorKind::Unique;
    case 515: return TDbErrorKind::NotNull;
    // One number covers foreign keys and checks, so the message text decides. An insert or update
    // names a FOREIGN KEY constraint, while deleting a row still in use names a REFERENCE
    // constraint. Text with none of these words gives the general Constraint.
    case 547:
        if (AText.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive)
            || AText.contains(QLatin1String("REFERENCE"), Qt::CaseInsensitive))
            return TDbErrorKind::ForeignKey;
        if (AText.contains(QLatin1String("CHECK"), Qt::CaseInsensitive))
            return TDbErrorKind::Check;
        return TDbErrorKind::Constraint;
    default: break;
    }
    // 40001 is a serialization failure and HYT00 an expired timeout; both may succeed when tried
    // again.
    if (ASqlState == QLatin1String("40001") || ASqlState == QLatin1String("HYT00"))
        return TDbErrorKind::Busy;
    if (ASqlState == QLatin1String("25000") && AText.contains(QLatin1String("read-only"), Qt::CaseInsensitive))
        return TDbErrorKind::ReadOnly;
    // Class 23 is any integrity violation, so without a known number nothing more exact can be
    // said.
    if (ASqlState.startsWith(QLatin1String("23")))
        return TDbErrorKind::Constraint;
    return TDbErrorKind::Other;
}

TDbEngineFault OdbcEngineFault(const QString& ADiagnostics)
{
    // The brackets are part of the search, so the same characters elsewhere in the text do not
    // match. With several states joined, the order of these tests decides, not their order in the
    // text: "[22001] [42S02]" gives MissingObject.
    if (ADiagnostics.contains(QLatin1String("[42S02]")) || ADiagnostics.contains(QLatin1String("[42S22]")))
        return TDbEngineFault::MissingObject; // table or column not found
    if (ADiagnostics.contains(QLatin1String("[22001]")))
        return TDbEngineFault::TooBig; // the value does not fit its column
    if (ADiagnostics.contains(QLatin1String("[HY001]")))
        return TDbEngineFault::NoMemory;
    if (ADiagnostics.contains(QLatin1String("[08S01]")))
        return TDbEngineFault::IoError; // the link to the server broke
    return TDbEngineFault::None;
}

QString SqlServerConstraintName(const QString& AText)
{
    // The name must follow "constraint" or "unique index" and stand in single or double quotes.
    // From "UNIQUE KEY constraint 'uq_x' ... in object 'dbo.t'" it takes uq_x, and the object's
    // name is passed over. Only the first match counts, and text without one gives an empty name.
    static const QRegularExpression nameRe(QStringLiteral("(?:constraint|unique index)\\s+['\"]([^'\"]+)['\"]"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = nameRe.match(AText);
    return m.hasMatch() ? m.captured(1) : QString();
}
