// The "Skan" button of a document window over a fake scans object: when it shows, the pending scan of a
// new document, and the scans object's failures kept out of the window.

#include "platform/rtl/Exception.h"
#include "platform/widgets/LayoutGroup.h"
#include "purchases/windows/uAppDocumentScans.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Answers from lists in memory and records the calls it gets. Each kind of failure is switched on
// by a field, so one test can move from failing to working calls on the same object.
class TFakeScans : public IAppDocumentScans {
public:
    // Id 0 in this list stands for the scan of a document not stored yet.
    QList<int> WithScan;
    bool HasScanFails = false;
    QString ShowError;
    QString SavedError;
    QList<int> Shown;
    QList<int> SavedIds;

    bool HasScan(int AId) override
    {
        // Not the program's own Exception class, so the button must also cope with plain standard
        // exceptions.
        if (HasScanFails)
            throw std::runtime_error("archiwum niedostępne");
        return WithScan.contains(AId);
    }
    void ShowScan(QWidget*, int AId) override
    {
        // Thrown before recording, so Shown holds only the scans that were really shown.
        if (!ShowError.isEmpty())
            throw Exception(ShowError);
        Shown << AId;
    }
    void Saved(int AId) override
    {
        // Recorded before the throw, so a test can see that the call arrived even though it
        // failed.
        SavedIds << AId;
        if (!SavedError.isEmpty())
            throw Exception(SavedError);
    }
    void Removed(int) override {}
};

class AppDocumentScansTest : public ::testing::Test {
protected:
    TAppCodeForm Form{nullptr, QStringLiteral("Faktura zakupu")};
    // Built on Form, which must stay declared above it because members are initialized in order of
    // declaration.
    TAppDocumentScanButton* Button = new TAppDocumentScanButton(&Form);
    std::shared_ptr<TFakeScans> Scans = std::make_shared<TFakeScans>();
    QStringList Dialogs;

    void SetUp() override
    {
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. It answers OK and keeps the text, so no dialog waits for a user.
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs << AOptions.Title + QStringLiteral(" | ") + AOptions.Message;
            return mrOk;
        });
    }
    void TearDown() override { SetAppDialogHandler(nullptr); }

    // Asks the layout item and not the widget, since a widget in a window not yet shown counts as
    // invisible and the tests also check before Form.show().
    bool ButtonShown() const { return TLayoutItem::Of(Button->Button())->Visible(); }

    // Waits well past the 50 ms of a pending scan.
    static void Settle() { QTest::qWait(200); }
};

TEST_F(AppDocumentScansTest, WithoutAScansObjectThereIsNoButtonAndNothingPending)
{
    EXPECT_EQ(Button->Button()->text(), QStringLiteral("Skan"));
    EXPECT_FALSE(ButtonShown());
    Button->Bind(nullptr, 0);
    Form.show();
    Button->ShowPending();
    Settle();
    EXPECT_FALSE(ButtonShown());
    EXPECT_FALSE(Button->ShowScan());
    // With nothing to link, saving succeeds and the button still takes over the new id.
    EXPECT_TRUE(Button->Saved(4));
    EXPECT_EQ(Button->DocumentId(), 4);
    EXPECT_TRUE(Dialogs.isEmpty());

    try {
        TAppDocumentScanButton none(nullptr);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Przycisk skanu wymaga okna dokumentu."));
    }
}

TEST_F(AppDocumentScansTest, APendingScanOfANewDocumentShowsShortlyAfterTheWindowUnlessItWasHidden)
{
    Scans->WithScan = {0, 8};
    Button->Bind(Scans, 0);
    EXPECT_TRUE(ButtonShown());
    Form.show();
    Button->ShowPending();
    // ShowPending only schedules the scan; nothing opens until the event loop runs in the wait
    // below.
    EXPECT_TRUE(Scans->Shown.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Scans->Shown.isEmpty(); }, 2000));
    EXPECT_EQ(Scans->Shown, QList<int>{0});

    // The window is hidden before the delay ends, so the second request adds nothing and the list
    // still holds a single 0.
    Button->ShowPending();
    Form.hide();
    Settle();
    EXPECT_EQ(Scans->Shown, QList<int>{0});

    // A stored document never opens its scan by itself.
    Button->Bind(Scans, 8);
    Form.show();
    Button->ShowPending();
    Settle();
    EXPECT_EQ(Scans->Shown, QList<int>{0});
    Button->Button()->click();
    EXPECT_EQ(Scans->Shown, (QList<int>{0, 8}));
}

TEST_F(AppDocumentScansTest, FailuresOfTheScansObjectStayInTheWindow)
{
    Scans->WithScan = {0};
    Scans->SavedError = QStringLiteral("skan jest już powiązany z inną fakturą.");
    Button->Bind(Scans, 0);
    // False reports the failed link, yet the button moves on to id 12, because the document itself
    // was stored.
    EXPECT_FALSE(Button->Saved(12));
    EXPECT_EQ(Dialogs, QStringList{QStringLiteral("Skan dokumentu | Dokument zapisano, ale skanu z archiwum nie powiązano z dokumentem: "
                                                  "skan jest już powiązany z inną fakturą.")});
    EXPECT_EQ(Scans->SavedIds, QList<int>{12});
    EXPECT_EQ(Button->DocumentId(), 12);
    // The saved document has no scan of its own.
    EXPECT_FALSE(ButtonShown());

    Scans->SavedError.clear();
    // Saved looks for a scan again under the new id, which brings the button back without another
    // Bind.
    Scans->WithScan = {13};
    EXPECT_TRUE(Button->Saved(13));
    EXPECT_TRUE(ButtonShown());

    Scans->ShowError = QStringLiteral("plik skanu nie istnieje.");
    // This failure goes to the status line of the form, while the failed Saved above opened a
    // dialog.
    EXPECT_FALSE(Button->ShowScan());
    EXPECT_EQ(Form.StatusText(), QStringLiteral("Nie można pokazać skanu dokumentu: plik skanu nie istnieje."));
    EXPECT_TRUE(Form.StatusIsError());

    // A failing query counts as having no scan: 13 is still in WithScan, but the button hides.
    Scans->HasScanFails = true;
    EXPECT_FALSE(Button->HasScan());
    Button->Bind(Scans, 13);
    EXPECT_FALSE(ButtonShown());
}

} // namespace
