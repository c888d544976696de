/*
 * Tests the VAT proportion window against real repositories on a test database. A shared context
 * registers the migrations, adds a company and creates the schemas; the fixture opens the form
 * over it with a chosen date, so the year shown doesn't depend on the clock. Tests then work the
 * form by keys, clicks or direct calls and check its widgets, its status text and the stored rows.
 * The same context also backs the sample window registered at the end.
 */
#include "VatWindowsSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/windows/uVatProportionForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared, and that order matters. The migrations are
// registered before the test database is created, because it runs the modules registered by then.
// The repositories keep using the connection of Db, so Db stands above them and is destroyed after
// them.
struct TProportionContext {
    bool Registered = RegisterVatProportionMigrations() && RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TVatProportionRepository Store{&Db.Connection()};
    TVatRegisterRepository Reg{&Db.Connection()};
    TPurchaseRepository Purchases{&Db.Connection(), Company};

    TProportionContext()
    {
        Store.CreateSchema();
        Reg.CreateSchema();
        Purchases.CreateSchema();
    }

    // The form gets the shared test company, but under the id of the row in this database; with
    // another id it would not find the years and purchases saved here.
    TCompany Record() const
    {
        TCompany c = VatTestCompany();
        c.Id = Company;
        return c;
    }

    // An approved purchase of March 2024 with one line of 1 000,00 zł VAT deducted at APercent by the proportion.
    void AddPurchase(const char* ANumber, int APercent)
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, EncodeDate(2024, 3, 10));
        p.State = TPurchaseState::pstApproved;
        p.Number = QString::fromLatin1(ANumber);
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("5265877635");
        p.IssueDate = p.PurchaseDate = p.ReceiptDate = EncodeDate(2024, 3, 10);
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        TPurchaseLine l;
        l.Name = QStringLiteral("Usługa");
        l.Rate = QStringLiteral("23");
        // 23% of 4 347,83 is 1 000,0009, which rounds to the 1 000,00 VAT below, so net, rate and
        // VAT agree when the invoice is recalculated.
        l.Net = Zl("4347.83");
        l.Vat = Zl("1000");
        l.OwnSettlement = true;
        l.VatProportion = true;
        l.VatDeductionPercent = APercent;
        p.Lines = {l};
        p.Recalculate();
        Purchases.Save(p, QStringLiteral("admin"));
    }

    // Sets just the final percent; the preliminary one stays at the 100 given by Make.
    void SaveYear(int AYear, int AFinal)
    {
        TVatProportionYear y = TVatProportionYear::Make(Company, AYear);
        y.FinalPercent = AFinal;
        Store.Save(y, QStringLiteral("admin"));
    }
};

class VatProportionFormTest : public ::testing::Test {
protected:
    // The dialog handler is global, so an answer installed by one test is removed here before the
    // next one runs.
    ~VatProportionFormTest() override { SetAppDialogHandler(nullptr); }
    TProportionContext C;

    // The form keeps using the repositories in C, so it must be gone before the fixture is; tests
    // hold it in a local variable. Without AWithRegister it gets a null register. The wait for
    // activation matters to the keyboard test, as focusWidget is null while no window of the
    // application is active.
    std::unique_ptr<TfrmVatProportion> Open(TDateTime AToday, bool ACanEdit = true, bool AWithRegister = true)
    {
        auto form = std::make_unique<TfrmVatProportion>(nullptr, &C.Store, AWithRegister ? &C.Reg : nullptr, C.Record(),
                                                        QStringLiteral("admin"), ACanEdit, AToday);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Reads the table itself instead of asking the repository, so a duplicate correction would
    // show up as 2.
    int CorrectionEntries()
    {
        TDbQuery q(C.Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM rejestr_vat WHERE numer_dokumentu = 'KOR-90/2024'"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(VatProportionFormTest, OpensOnThePreviousYearWithTheFinalOfTheYearBefore)
{
    C.SaveYear(2023, 73);
    // In March 2025 the list runs from next year, 2026, down to 2020 and the form starts on 2024.
    // That year has no row yet, so its preliminary percent is the final 73 of 2023 and its final
    // stays empty.
    auto form = Open(EncodeDate(2025, 3, 15));
    EXPECT_EQ(form->TitleText(), QStringLiteral("Proporcja VAT (art. 90)"));
    ASSERT_EQ(form->YearCombo()->count(), 7);
    EXPECT_EQ(form->YearCombo()->itemText(0), QStringLiteral("2026"));
    EXPECT_EQ(form->YearCombo()->itemText(6), QStringLiteral("2020"));
    EXPECT_EQ(form->YearCombo()->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(form->PreliminaryEdit()->Value().toInt(), 73);
    EXPECT_TRUE(form->FinalEdit()->Value().isNull());
    EXPECT_EQ(form->CorrectionInfo()->text(), QStringLiteral("Korekta po ustaleniu proporcji ostatecznej roku."));

    // 2026 has neither a row of its own nor a final percent for 2025 to take over, so the
    // preliminary percent falls back to 100.
    form->YearCombo()->setCurrentIndex(0);
    EXPECT_EQ(form->Item().Year, 2026);
    EXPECT_EQ(form->PreliminaryEdit()->Value().toInt(), 100);

    form->TaxableEdit()->SetValue(QVariant());
    form->ExemptEdit()->SetValue(QVariant());
    form->TakeTurnoverPercent();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj obroty roku."));
    EXPECT_EQ(form->TurnoverInfo()->text(), QStringLiteral("Podaj obroty roku (albo oblicz je z ewidencji VAT)."));
}

// Walks the whole tab order using only the keyboard until the year is saved. Each focus check is
// an ASSERT, because after a wrong stop the following keys would land in another widget.
TEST_F(VatProportionFormTest, TypedThroughToSavingTheYear)
{
    auto form = Open(EncodeDate(2025, 3, 15));
    form->PreliminaryEdit()->setFocus();
    // Selecting everything first makes the typed digits replace the value loaded into the field
    // rather than join it.
    form->PreliminaryEdit()->selectAll();
    QTest::keyClicks(form->PreliminaryEdit(), "80");
    QTest::keyClick(form->PreliminaryEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->BasisCombo());
    QTest::keyClick(form->BasisCombo(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->TaxableEdit());
    form->TaxableEdit()->selectAll();
    QTest::keyClicks(form->TaxableEdit(), "98 500,00");
    QTest::keyClick(form->TaxableEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->ExemptEdit());
    form->ExemptEdit()->selectAll();
    QTest::keyClicks(form->ExemptEdit(), "1 500,00");
    QTest::keyClick(form->ExemptEdit(), Qt::Key_Tab);
    // 98 500 of 100 000 is 98.5%, rounded up to 99. The info is already refreshed when focus
    // leaves the exempt field, without pressing the calculate button.
    EXPECT_EQ(form->TurnoverInfo()->text(),
              QStringLiteral("Proporcja z obrotów: 99% (zaokrąglona w górę, art. 90 ust. 4). ") + VatProportionThresholdHint(99));
    ASSERT_EQ(QApplication::focusWidget(), form->CalculateButton());
    QTest::keyClick(form->CalculateButton(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->FinalEdit());
    // The final percent is passed over empty; the take button then fills it with the 99 worked out
    // from the turnover.
    QTest::keyClick(form->FinalEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->TakeButton());
    QTest::keyClick(form->TakeButton(), Qt::Key_Space);
    EXPECT_EQ(form->FinalEdit()->Value().toInt(), 99);
    QTest::keyClick(form->TakeButton(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->NotesEdit());
    form->NotesEdit()->setText(QStringLiteral("według zeznania"));
    QTest::keyClick(form->NotesEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->SaveButton());
    QTest::keyClick(form->SaveButton(), Qt::Key_Space);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano proporcję 2024 r.: wstępna 80%, ostateczna 99%."));
    EXPECT_EQ(C.Store.FinalFor(C.Company, 2024), 99);
    TVatProportionYear stored;
    ASSERT_TRUE(C.Store.Find(C.Company, 2024, stored));
    EXPECT_EQ(stored.TaxableTurnover, Zl("98500"));
    EXPECT_EQ(stored.Notes, QStringLiteral("według zeznania"));
    EXPECT_EQ(form->CorrectionInfo()->text(), QStringLiteral("Brak zakupów 2024 r. odliczanych według proporcji."));
}

TEST_F(VatProportionFormTest, TheCorrectionIsRecordedOnceFromJanuaryOfTheNextYear)
{
    // 1 000,00 was deducted at 40% and the final percent is 60, so the correction is 1 000 × (60 −
    // 40)% = 200,00.
    C.AddPurchase("FZ/1", 40);
    C.SaveYear(2024, 60);
    // Answers yes to whatever the form asks, so recording can go through without a person at the
    // screen.
    SetAppDialogHandler([](const TAppDialogOptions&) { return mrYes; });

    auto early = Open(EncodeDate(2024, 12, 31));
    // On the last day of 2024 the form would start on 2023, so the year is loaded explicitly. The
    // correction is already calculated and shown, but can't be recorded before January 2025.
    early->LoadYear(2024);
    ASSERT_EQ(early->Correction().size(), 1);
    EXPECT_EQ(early->Correction()[0].Amount, Zl("200"));
    EXPECT_TRUE(early->CorrectionInfo()->text().endsWith(QStringLiteral(" - do ujęcia.")));
    EXPECT_FALSE(early->RecordCorrection());
    EXPECT_EQ(early->StatusText(), QStringLiteral("Korektę za 2024 r. ujmuje się w deklaracji za styczeń 2025 r."));
    // An edited final percent that differs from the saved 60 blocks recording too. The date is
    // still too early here, yet the message speaks of saving, so this check comes before the one
    // on the date.
    early->FinalEdit()->SetValue(50);
    EXPECT_FALSE(early->RecordCorrection());
    EXPECT_EQ(early->StatusText(), QStringLiteral("Najpierw zapisz proporcję ostateczną roku."));
    early.reset();

    // The 50 typed above was never saved, so this form loads 60 again and the amount is back at
    // 200,00.
    auto form = Open(EncodeDate(2025, 1, 2));
    ASSERT_EQ(form->Item().Year, 2024);
    QTest::mouseClick(form->RecordButton(), Qt::LeftButton);
    EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Ujęto korektę w ewidencji VAT za 01.2025: K_45 200,00 zł."));
    TVatRegisterEntry entry;
    ASSERT_TRUE(C.Reg.FindPurchaseByNumber(C.Company, QStringLiteral("KOR-90/2024"), entry));
    // The entry belongs to January of the year after the corrected one, while its number keeps
    // 2024.
    EXPECT_EQ(entry.Year, 2025);
    EXPECT_EQ(entry.Month, 1);
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf45), Zl("200"));
    EXPECT_TRUE(form->CorrectionInfo()->text().contains(QStringLiteral("w ewidencji VAT (")));

    // A second attempt must be refused with an error and leave the single entry as it was.
    EXPECT_FALSE(form->RecordCorrection());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(CorrectionEntries(), 1);
}

TEST_F(VatProportionFormTest, ACorrectionNettingToZeroAndAUserWithoutTheRight)
{
    // Against the final 60 these give 1 000 × 20% = 200 and 1 000 × −20% = −200. Both items are
    // listed, but their total is zero, so there is nothing to record.
    C.AddPurchase("FZ/1", 40);
    C.AddPurchase("FZ/2", 80);
    C.SaveYear(2024, 60);
    auto form = Open(EncodeDate(2025, 2, 1));
    ASSERT_EQ(form->Correction().size(), 2);
    EXPECT_FALSE(form->RecordCorrection());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak kwoty korekty do ujęcia."));
    form.reset();

    // Opened without the edit right and without a register. Calculating and taking the percent
    // stay available, since neither stores anything by itself.
    auto viewer = Open(EncodeDate(2025, 2, 1), false, false);
    for (QWidget* w : std::initializer_list<QWidget*>{viewer->PreliminaryEdit(), viewer->FinalEdit(), viewer->NotesEdit(),
                                                      viewer->SaveButton(), viewer->RecordButton()})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(viewer->CalculateButton()->isEnabled());
    EXPECT_TRUE(viewer->TakeButton()->isEnabled());
    // Called directly, past the disabled buttons: the methods check the right themselves and don't
    // rely on the widgets.
    EXPECT_FALSE(viewer->SaveYear());
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Brak prawa zmian."));
    EXPECT_FALSE(viewer->RecordCorrection());
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Ujęcie korekty w ewidencji VAT wymaga prawa zmian JPK_VAT."));
}

// Needs no database: a missing store is refused in the constructor, before any window can be used.
// Amounts are written with a space between thousands, a decimal comma and two places.
TEST(VatProportionFormBare, NeedsItsStoreAndFormatsAmounts)
{
    EXPECT_THROW(TfrmVatProportion(nullptr, nullptr, nullptr, VatTestCompany(), QString(), true), EArgumentNilException);
    EXPECT_EQ(FormatProportionAmount(Zl("1234.5")), QStringLiteral("1 234,50 zł"));
}

} // namespace

// The form holds plain pointers into the context, so the context is shared and handed over
// together with the form to keep the database and repositories alive as long as the sample. The
// fixed date makes it open on 2024 at any time.
ARDENO_APP_WINDOW(VatProportionForm, [] {
    auto context = std::make_shared<TProportionContext>();
    auto form = std::make_unique<TfrmVatProportion>(nullptr, &context->Store, &context->Reg, context->Record(), QStringLiteral("admin"), true,
                                                    EncodeDate(2025, 3, 15));
    return AppWindowSample(std::move(form), context);
});
