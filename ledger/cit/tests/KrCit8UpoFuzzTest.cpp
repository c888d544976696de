#include "ledger/cit/uKrCit8Form.h"
#include "platform/testing/FileFuzz.h"

#include <gtest/gtest.h>

namespace {

const QString Cit8FuzzReference = QStringLiteral("f1e2d3c4b5a6978812345678abcdef01");

const QString Cit8FuzzUpo = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Potwierdzenie xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/UPO/\">"
    "<NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>"
    "<NumerReferencyjny>f1e2d3c4b5a6978812345678abcdef01</NumerReferencyjny><Skrot>Y2FmZQ==</Skrot>"
    "<NazwaStrukturyLogicznej>CIT-8(34)</NazwaStrukturyLogicznej><KodFormularza>CIT-8</KodFormularza>"
    "<DataWplyniecia>2026-03-30T10:00:00</DataWplyniecia></Potwierdzenie>");

} // namespace

// The CIT-8 receipt read from the gateway or a file is outside input: a hundred and more misplaced "]]>"
// and mutations of a real one are taken or refused with the window's message, never a crash.
TEST(KrCit8UpoFuzz, ReceiptsAreTakenOrRefusedWithoutACrash)
{
    ASSERT_EQ(KrCit8UpoRefusal(Cit8FuzzUpo, Cit8FuzzReference), QString());
    for (const QByteArray& file : MisplacedCdataEndCases(Cit8FuzzUpo.toUtf8()))
        EXPECT_EQ(KrCit8UpoRefusal(QString::fromUtf8(file), Cit8FuzzReference), KrCit8NotUpoMessage());
    int taken = 0;
    RunFileFuzz("UPO CIT-8", Cit8FuzzUpo.toUtf8(), 41, 2000,
                [&](const QByteArray& AData) { taken += KrCit8UpoRefusal(QString::fromUtf8(AData), Cit8FuzzReference).isEmpty() ? 1 : 0; });
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 2000);
}
