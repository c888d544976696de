#pragma once
// Small helpers of the fixed-asset window tests.

#include "platform/data/DbQuery.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// The user "jan" the windows are given.
inline TUser AssetTestJan()
{
    TUser u;
    u.Id = 1;
    u.Login = QStringLiteral("jan");
    return u;
}

// A classification text (KST, KST_STAWKI) in the schema store, in force from 2020.
inline void AddAssetSchemaText(TXmlSchemaRepository& ASchemas, const QString& AStructure, const QString& AContent)
{
    TXmlSchemaFile f;
    f.FileName = AStructure.toLower() + QStringLiteral(".csv");
    f.Structure = AStructure;
    f.Code = AStructure;
    f.Content = AContent;
    f.ValidFrom = EncodeDate(2020, 1, 1);
    ASchemas.Add(f);
}

// Tab, as the user presses it, until AControl has the focus (AMost presses at the most).
inline void TabTo(QWidget* AControl, int AMost = 30)
{
    for (int i = 0; i < AMost && QApplication::focusWidget() != AControl; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), AControl);
}

// A JPK_VAT file of the month accepted by the ministry (made at ACreatedAt), which closes the month.
inline void AddAcceptedJpk(TDbConnection& AConnection, int ACompanyId, int AYear, int AMonth, const QString& ACreatedAt)
{
    TDbQuery q(AConnection,
               QStringLiteral("INSERT INTO rejestr_vat_jpk (id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, plik_xml, "
                              "skrot_pliku, numer_referencyjny, kod_statusu, data_utworzenia, korekta_otwarta) VALUES (:f, :r, :m, 1, "
                              "1, 'PROD', 'JPK.xml', '<JPK/>', 'skrot', 'R1', 200, :d, 0)"));
    q.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
    q.ParamByName(QStringLiteral("r")).SetAsInteger(AYear);
    q.ParamByName(QStringLiteral("m")).SetAsInteger(AMonth);
    q.ParamByName(QStringLiteral("d")).SetAsString(ACreatedAt);
    q.ExecSQL();
}
