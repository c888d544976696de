#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGridKeys.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list window: two rows grouped under one group row, a default footer button and a Delete shortcut of
// the window; every count says what reached whom.
struct TGridKeysWindow {
    TAppCodeForm Form{nullptr, QStringLiteral("Lista")};
    TGridTableView* View = nullptr;
    int Edits = 0, Deletes = 0, Inserts = 0, Defaults = 0, Shortcuts = 0;
    int EditedRecord = -2;

    TGridKeysWindow()
    {
        View = Form.AddGrid(Form.Body());
        AddGridColumn(View, QStringLiteral("id"), TGridValueType::Integer, 0, true);
        AddGridColumn(View, QStringLiteral("Nazwa"), TGridValueType::String, 200);
        SetGridRowCount(View, 2);
        SetGridValue(View, 0, 0, 7);
        SetGridValue(View, 0, 1, QStringLiteral("Alfa"));
        SetGridValue(View, 1, 0, 8);
        SetGridValue(View, 1, 1, QStringLiteral("Beta"));
        QPushButton* ok = Form.AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiOk, [this] { ++Defaults; });
        ok->setDefault(true);
        auto* del = new QAction(&Form);
        del->setShortcut(QKeySequence(Qt::Key_Delete));
        del->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(del, &QAction::triggered, &Form, [this] { ++Shortcuts; });
        Form.addAction(del);
        Form.show();
        QApplication::setActiveWindow(&Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Form));
        View->Table()->setFocus();
        EXPECT_TRUE(View->FocusRecord(1));
    }
    void Bind(bool AEdit, bool ADelete, bool AInsert)
    {
        TAppGridActions a;
        if (AEdit)
            a.Edit = [this] { ++Edits; EditedRecord = View->FocusedRecordIndex(); };
        if (ADelete)
            a.Delete = [this] { ++Deletes; };
        if (AInsert)
            a.Insert = [this] { ++Inserts; };
        BindGridActions(View, a);
    }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) { QTest::keyClick(View->Table(), AKey, AModifiers); }
};

// Grid layouts are kept per window: each test starts from none.
class AppGridKeysTest : public TTempDirTest {
protected:
    void SetUp() override { TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini"))); }
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
};

} // namespace

TEST_F(AppGridKeysTest, KeysRunTheirActionsAndNeverReachTheWindow)
{
    TGridKeysWindow w;
    w.Bind(true, true, true);
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.Edits, 2);
    EXPECT_EQ(w.EditedRecord, 1);
    w.Key(Qt::Key_Delete);
    EXPECT_EQ(w.Deletes, 1);
    w.Key(Qt::Key_Insert);
    EXPECT_EQ(w.Inserts, 1);
    EXPECT_EQ(w.Defaults, 0);
    EXPECT_EQ(w.Shortcuts, 0);

    // With a modifier the key is not the list's.
    w.Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(w.Deletes, 1);

    // Double click on a data row edits that row.
    QTableView* table = w.View->Table();
    const int row = w.View->DisplayRowOfRecord(0);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    EXPECT_EQ(w.Edits, 3);
    EXPECT_EQ(w.EditedRecord, 0);
}

TEST_F(AppGridKeysTest, EnterIsTakenWithoutAnEditActionAndRowActionsNeedADataRow)
{
    TGridKeysWindow w;
    w.Bind(false, false, false);
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.Defaults, 0);
    // An unbound Delete stays the window's.
    w.Key(Qt::Key_Delete);
    EXPECT_EQ(w.Shortcuts, 1);

    // Binding again replaces the actions; on a group row only Insert runs.
    w.Bind(true, true, true);
    w.View->GroupBy(w.View->Column(1));
    w.View->SetFocusedRow(0);
    ASSERT_EQ(w.View->DisplayRow(0).Kind, TGridRowKind::Group);
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_Delete);
    w.Key(Qt::Key_Insert);
    EXPECT_EQ(w.Edits, 0);
    EXPECT_EQ(w.Deletes, 0);
    EXPECT_EQ(w.Inserts, 1);
    EXPECT_EQ(w.Defaults, 0);
    EXPECT_EQ(w.Shortcuts, 1);
    // A double click on a group row edits nothing.
    QTableView* table = w.View->Table();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    EXPECT_EQ(w.Edits, 0);

    // An empty list: Enter and Delete do nothing, Insert still adds.
    SetGridRowCount(w.View, 0);
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_Delete);
    w.Key(Qt::Key_Insert);
    EXPECT_EQ(w.Edits, 0);
    EXPECT_EQ(w.Deletes, 0);
    EXPECT_EQ(w.Inserts, 2);
    EXPECT_EQ(w.Defaults, 0);
}
