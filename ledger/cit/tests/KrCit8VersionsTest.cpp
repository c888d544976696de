/*
 * Builds a correction for CIT-8 (34) and CIT-8 (35) from the form definition itself and compares
 * the UTF-8 bytes with a golden file in the Qt resources. The form supplies the positions to fill
 * and, through its schema directory, the name of the golden file. A moved position or a changed
 * caption therefore shows as a byte difference.
 */
#include "ledger/cit/uKrCit8Xml.h"

#include "CitTestSupport.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A correction with every position of every part filled with its kind and the form's text for it, so the
// file shows each version's positions, their order, kinds and captions, the schedules' headers and
// namespaces.
TKrCit8Return EveryPosition(const TKrCit8Form& AForm)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(AForm.PeriodFrom, year, month, day);
    // The period starts on the form's own first day and ends on 31 December of that year, so the
    // dates written don't depend on the day the test runs.
    TKrCit8Return r = InitKrCit8Return(1, 1, AForm.Name, AForm.PeriodFrom, EncodeDate(year, 12, 31));
    r.Purpose = c8pCorrection;
    KrCit8SetValue(r.Values, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1471"));
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.NIP"), QStringLiteral("5260250274"));
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.PelnaNazwa"), QStringLiteral("Alfa sp. z o.o."));
    for (const TKrCit8Part& part : AForm.Parts)
        for (const TKrCit8Position& p : part.Positions)
            KrCit8SetValue(r.Values, KrCit8ValueKey(part.Code, p.Name),
                           KrCit8PositionKindCaption(p.Kind) + QStringLiteral(" | ") + p.Caption);
    return r;
}

TEST(KrCit8VersionsTest, EveryPositionOfEachVersionWrittenByteForByteAsTheGoldenFile)
{
    for (const char* name : {"CIT-8 (34)", "CIT-8 (35)"}) {
        TKrCit8Form form;
        ASSERT_TRUE(KrCit8FormByName(QString::fromLatin1(name), form)) << name;
        const QByteArray bytes = BuildKrCit8Xml(form, EveryPosition(form)).toUtf8();
        const QString file = form.SchemaDir + QStringLiteral("_all.xml");
        QFile golden(QStringLiteral(":/cit/") + file);
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name;
        const QByteArray expected = golden.readAll();
        // A failure to open the output is passed over, because the comparison below reports the
        // mismatch anyway.
        if (bytes != expected) {
            QFile out(QDir(TestArtifactsDir()).filePath(file));
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
        }
        EXPECT_EQ(bytes, expected) << name << ": the file written is in test-artifacts";
    }
}

} // namespace
