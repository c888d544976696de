#pragma once
// xmllint --nonet over a written file with a schema of the official folder and the XML catalog given
// (relative to that folder): empty when the file is valid, else what xmllint said. The test target
// defines ARDENO_SCHEMA_DIR, the official schemas' folder.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

inline QString XmllintSchemaErrors(const QString& AFile, const QString& ASchema, const QString& ACatalog = QStringLiteral("catalog.xml"))
{
    const QString schemas = QStringLiteral(ARDENO_SCHEMA_DIR);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"), schemas + u'/' + ACatalog);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), schemas + u'/' + ASchema, AFile});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}
