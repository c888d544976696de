/*
 * Moves chosen environment variables into a process-wide list and answers lookups from the live
 * environment first, then from that list.
 */
#include "platform/rtl/SecretEnvironment.h"

#include <QList>
#include <QPair>
#include <cstdlib>

namespace {

// Written only by TakeSecretEnvironment before any thread starts; read-only afterwards.
QList<QPair<QByteArray, QByteArray>>& TakenSecretVariables()
{
    static QList<QPair<QByteArray, QByteArray>> taken;
    return taken;
}

} // namespace

void TakeSecretEnvironment(std::initializer_list<const char*> ANames)
{
    // A filled store marks an earlier call, so its values are never taken twice.
    if (!TakenSecretVariables().isEmpty())
        return;
    for (const char* name : ANames) {
        if (!qEnvironmentVariableIsSet(name))
            continue;
        // The value is copied before unsetenv removes it.
        TakenSecretVariables().append({QByteArray(name), qgetenv(name)});
        ::unsetenv(name);
    }
}

QByteArray SecretEnvironmentValue(const char* AName)
{
    // A variable set to an empty value still counts as set and hides the taken one.
    if (qEnvironmentVariableIsSet(AName))
        return qgetenv(AName);
    for (const auto& taken : TakenSecretVariables())
        if (taken.first == AName)
            return taken.second;
    return QByteArray();
}

void AddSecretEnvironment(QProcessEnvironment& AEnvironment)
{
    for (const auto& taken : TakenSecretVariables())
        AEnvironment.insert(QString::fromLatin1(taken.first), QString::fromLocal8Bit(taken.second));
}
