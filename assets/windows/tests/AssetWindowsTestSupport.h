#pragma once
// Small helpers of the fixed-asset window tests.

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
