/*
 * Watches executed SQL statements through a monitor and throws when an input parameter has neither
 * a type nor a value. One state object holds the lock, the handler and the monitor id; an id of 0
 * means not installed. Static initialisation reads the environment and may install the monitor;
 * the install and remove functions can also be called directly, and repeating either changes
 * nothing.
 */
#include "db/uDbParamCheck.h"
#include "platform/rtl/Format.h"

#include <QMutex>
#include <memory>

namespace {

struct TParamCheckState {
    QMutex Lock;
    std::unique_ptr<TParamCheckHandler> Handler;
    int MonitorId = 0;
};

TParamCheckState& ParamCheckState()
{
    // Built on first use, so the static initialiser below finds it ready.
    static TParamCheckState state;
    return state;
}

// Switched on before any connection opens; once on, it watches every statement until the process ends.
struct TParamCheckUnit {
    TParamCheckUnit() { InstallParamCheckFromEnvironment(); }
};

const TParamCheckUnit kParamCheckUnit;

} // namespace

void TParamCheckHandler::DoSql(const TDbMonitorEvent& AEvent)
{
    if (AEvent.Flag != TDbTraceFlag::Execute || !AEvent.Params)
        return;
    QStringList missing;
    for (const TDbParam& p : *AEvent.Params) {
        const bool input = p.ParamType() == TParamDirection::Unknown || p.ParamType() == TParamDirection::Input
            || p.ParamType() == TParamDirection::InputOutput;
        // All three conditions must hold, so a parameter with a known type but no value passes as
        // an intended NULL. Direction Unknown counts as input.
        if (input && p.DataType() == TFieldType::Unknown && !p.Assigned())
            missing << u':' + p.Name();
    }
    if (missing.isEmpty())
        return;
    QString sql = AEvent.SQL;
    sql.replace(u'\r', u' ');
    sql.replace(u'\n', u' ');
    sql = sql.trimmed();
    // A text of 450 characters is cut to 300 plus three dots; line breaks became spaces above.
    if (sql.size() > 300)
        sql = sql.left(300) + QStringLiteral("...");
    throw EDbParamNotSet(Format(QStringLiteral("Parametr zapytania bez wartości: %s - warstwa danych zapisałaby NULL (kontrola wersji Debug, "
                                               "uDbParamCheck). Ustaw wartość; zamierzony NULL: typ parametru przed Clear albo "
                                               "Value := Null. SQL: %s"),
                                missing.join(QStringLiteral(", ")), sql));
}

void InstallParamCheck()
{
    TParamCheckState& s = ParamCheckState();
    QMutexLocker lock(&s.Lock);
    if (s.MonitorId != 0)
        return;
    s.Handler = std::make_unique<TParamCheckHandler>();
    TParamCheckHandler* handler = s.Handler.get();
    // The callback keeps a plain pointer, so the handler must outlive the monitor;
    // RemoveParamCheck therefore unregisters before it frees the handler.
    s.MonitorId = AddSqlMonitor([handler](const TDbMonitorEvent& AEvent) { handler->DoSql(AEvent); });
}

void RemoveParamCheck()
{
    TParamCheckState& s = ParamCheckState();
    QMutexLocker lock(&s.Lock);
    if (s.MonitorId == 0)
        return;
    RemoveSqlMonitor(s.MonitorId);
    s.MonitorId = 0;
    s.Handler.reset();
}

bool IsParamCheckInstalled()
{
    TParamCheckState& s = ParamCheckState();
    QMutexLocker lock(&s.Lock);
    return s.MonitorId != 0;
}

void InstallParamCheckFromEnvironment()
{
    // Only 1 switches the check on, spaces around it ignored; unset or "true" leaves it off.
    if (qEnvironmentVariable("QEV_PARAM_CHECK").trimmed() == QLatin1String("1"))
        InstallParamCheck();
}
