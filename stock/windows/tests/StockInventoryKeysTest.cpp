// A stocktaking by keys alone: a sheet created from the list, two codes scanned, a count typed, the sheet
// closed; then the JPK_MAG window of that period with the count times typed and saved, checked and saved.
#include "stock/windows/uStockInventoriesForm.h"
#include "stock/windows/uStockInventoryForm.h"
#include "stock/windows/uStockJpkMagForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/widgets/DateEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppDialogs.h"

#include <QApplication>

using namespace stockwin;

// Adds nothing of its own: the store, the sample products and AddStockLine come from the base
// fixture.
class StockInventoryKeysTest : public TStockWindowTest {};

// Two key scripts run one after the other. The second depends on the sheet that the first one
// closes, and both windows work on the same Repo, so a failure in the first makes the second
// meaningless; hence the ASSERT between them.
TEST_F(StockInventoryKeysTest, ASheetIsCountedClosedAndFiledInJpkMagByKeysOnly)
{
    AddStockLine(Water.Id, C("30"), 0, C("2.00"));
    AddStockLine(Glass.Id, C("4"), 0, C("1.50"));
    TStockInventoryRepository inventories(&Repo);
    // The day given here puts the sheet in January 2026, the period that is typed into the JPK_MAG
    // window later.
    TfrmStockInventories list(nullptr, &inventories, CompanyRecord(), S("admin"), Day(31, 1, 2026));
    list.show();
    // Looked up anew at each call, because the sheet does not exist yet when the steps are written
    // and is not the modal window while the closing question is open.
    const auto sheet = [] { return Modal<TfrmStockInventory>(); };
    TKeyScript script;
    // A step has a name, a condition to wait for and the keys to send once it holds. Run returns
    // the name of the step it stopped at, or an empty text when it got through.
    script.Then("the list", [&] { return WindowHasKeys(&list); }, [&] { AltFor(&list, S("Utwórz arkusz")); });
    script.Then("the new sheet", [&] { return sheet() != nullptr; }, [&] {
        TypeText(S("15901234123454")); // a carton of water
        PressKey(Qt::Key_Return);
        TypeText(S("TOW-0002"));
        PressKey(Qt::Key_Return);
        // The glass was scanned last, so its line is the selected one and takes the count. Ctrl+A
        // makes the typed 3 replace the old text; a 1 left there would turn it into 13 or 31.
        AltFor(sheet(), S("Spisano (zaznaczona pozycja):"));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("3"));
        PressKey(Qt::Key_Return);
        AltFor(sheet(), S("Zamknij inwentaryzację"));
    });
    script.Then("the closing question", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    // The null check comes first, as sheet() gives nothing until the question has gone. A disabled
    // description field is the visible sign that the sheet was closed.
    script.Then("the closed sheet", [&] { return sheet() && !WindowPart<QLineEdit>(sheet(), "Opis")->isEnabled(); }, [&] { AltFor(sheet(), S("Zamknij")); });
    script.Then("back in the list", [&] { return WindowHasKeys(&list); }, [] {});
    QString stuck = script.Run(20000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << list.StatusText().toStdString();
    ASSERT_EQ(list.Items().size(), 1);
    const TStockInventory closed = list.Items()[0];
    EXPECT_TRUE(closed.Closed);
    // One scan of the carton code counts as 12 waters, not as 1.
    EXPECT_EQ(closed.Lines[IndexOfInventoryProduct(closed.Lines, Water.Id)].Counted, C("12"));
    EXPECT_EQ(closed.Lines[IndexOfInventoryProduct(closed.Lines, Glass.Id)].Counted, C("3"));
    EXPECT_TRUE(closed.ReceiptNumber.isEmpty()); // only shortages: 12 of 30 waters, 3 of 4 glasses
    // The missing 30 - 12 = 18 waters and 4 - 3 = 1 glass are what the issue is for.
    EXPECT_FALSE(closed.IssueNumber.isEmpty());
    list.close();

    // A day in January 2027 makes the window propose December 2026, so the script has to type the
    // sheet's month itself.
    const TDateTime today = EncodeDate(2027, 1, 10);
    TfrmStockJpkMag jpk(nullptr, &Repo, CompanyRecord(), today, S("1471"));
    jpk.SetUserName(S("admin"));
    jpk.Clock = [today] { return today; };
    // Fields not set below, such as the tax office code, stay as LoadSubject returned them.
    TStockJpkMagSubject subject = TfrmStockJpkMag::LoadSubject(CompanyRecord(), S("1471"));
    subject.Nip = S("5260250274");
    subject.FullName = S("Hurtownia Alfa Sp. z o.o.");
    subject.Province = S("mazowieckie");
    subject.District = S("Warszawa");
    subject.Commune = S("Warszawa");
    subject.Street = S("Długa");
    subject.HouseNumber = S("5");
    subject.City = S("Warszawa");
    subject.PostCode = S("00-950");
    jpk.SetSubject(subject);
    QString savedXml;
    // Stands in for the file dialog, which would wait for a user. The captured XML also ends the
    // script: its last step waits until savedXml is filled.
    jpk.FileSaver = [&](const QString& AName, const QString& AXml, QString& ASaved) {
        savedXml = AXml;
        ASaved = AName;
        return true;
    };
    jpk.show();
    TKeyScript file;
    file.Then("the JPK_MAG window", [&] { return WindowHasKeys(&jpk); }, [&] {
        AltFor(&jpk, S("Okres:"));
        PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("01.01.2026"));
        PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("31.01.2026"));
        PressKey(Qt::Key_Tab);
    });
    file.Then("the period's stocktaking", [&] { return jpk.PeriodInventories().size() == 1; }, [&] {
        AltFor(&jpk, S("Inwentaryzacje"));
        // Tab from the tab's list to its first time editor.
        TDateEdit* start = WindowPart<TDateEdit>(&jpk, "Początek spisu");
        // Stops when the focus is on the editor or on a child widget inside it. The limit of 12
        // keeps a changed tab order from looping for ever; the script then gets stuck at a named
        // step instead.
        for (int i = 0; i < 12 && QApplication::focusWidget() != start && !start->isAncestorOf(QApplication::focusWidget()); ++i)
            PressKey(Qt::Key_Tab);
        TypeText(S("31.01.2026 08:00"));
        PressKey(Qt::Key_Tab);
        TypeText(S("31.01.2026 12:30"));
        PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Space); // "Zapisz godziny spisu"
    });
    // The check must wait for the times, because a closed sheet without them keeps the file from
    // being made. The size is tested before element 0 is read.
    file.Then("the times saved", [&] { return jpk.FileInventories().size() == 1 && jpk.FileInventories()[0].HasTimes(); },
              [&] { AltFor(&jpk, S("Sprawdź")); });
    // Xml stays empty after a failed check, so errors in the file stop the script here and the
    // status text tells why.
    file.Then("the file checked", [&] { return !jpk.Xml().isEmpty(); }, [&] { AltFor(&jpk, S("Zapisz plik...")); });
    file.Then("the file saved", [&] { return !savedXml.isEmpty(); }, [] {});
    stuck = file.Run(20000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << jpk.StatusText().toStdString();
    TStockInventory stored;
    // Read back from the repository, so the times are proved to be stored and not just shown in
    // the window.
    ASSERT_TRUE(inventories.FindInventory(closed.Id, stored));
    EXPECT_EQ(stored.CountStart, EncodeDateTime(2026, 1, 31, 8, 0, 0, 0));
    EXPECT_EQ(stored.CountEnd, EncodeDateTime(2026, 1, 31, 12, 30, 0, 0));
    EXPECT_TRUE(savedXml.contains(S("INW>"))) << savedXml.left(400).toStdString();
    EXPECT_TRUE(jpk.StatusText().startsWith(S("Zapisano plik "))) << jpk.StatusText().toStdString();
}
