#include "platform/data/OdbcConnectionString.h"

QString OdbcQuoteValue(const QString& AValue)
{
    QString v = AValue;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + v + u'}';
}

QString BuildSqlServerOdbcConnectionString(const QString& ADriver, const QString& AServer, int APort,
                                           const QString& ADatabase, const QString& AUserName,
                                           const QString& APassword)
{
    QString server = AServer.trimmed();
    QString s = QStringLiteral("DRIVER=") + OdbcQuoteValue(ADriver);
    s += QStringLiteral(";SERVER=") + OdbcQuoteValue(server);
    if (APort > 0)
        s += QStringLiteral(";PORT=") + QString::number(APort);
    if (!ADatabase.trimmed().isEmpty())
        s += QStringLiteral(";DATABASE=") + OdbcQuoteValue(ADatabase.trimmed());
    s += QStringLiteral(";UID=") + OdbcQuoteValue(AUserName);
    s += QStringLiteral(";PWD=") + OdbcQuoteValue(APassword);
    s += QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    return s;
}
