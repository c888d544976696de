// The declaration window offscreen: the live settlement, the whole-złoty reader, what it refuses and where
// the focus goes, what it hands back, the preview hook, and the keyboard path to "Utwórz plik".

#include "VatWindowsSupport.h"

#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "vat/windows/uJpkVatDeclarationForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Requests for March 2026, built from one sale and one purchase, are put into the declaration
// window, and the tests compare its summary, its status line and the request it hands back. A
// window gets Initialize before its editors are used; typing alone refreshes the summary or the
// status, Accept validates and stores, and ReadRequest and Preview only read. Execute runs the
// window modally, so its test queues the key presses before the call. The declaration runner is a
// shared hook that its test sets back to null.
TCompany DeclarationCompany()
{
    TCompany c = VatTestCompany();
    c.Email = QStringLiteral("biuro@alfa.pl");
    return c;
}

// P_38 1 000 zł and P_48 300 zł.
TJpkVatRequest DeclarationRequest(TJpkVatPurpose APurpose = TJpkVatPurpose::jpFiling)
{
    // The month matters to the refusals tested below: March 2026 lies after January 2026, so the
    // 60-day refund term is not open to it.
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 3, DeclarationCompany(), QStringLiteral("1471"));
    r.Purpose = APurpose;
    TVatRegisterEntry sale = VatTestSale(QStringLiteral("FV/1"));
    // The tax of 1000 zł in jf20 becomes P_38, and the 300 zł in jf43 below becomes P_48. jf19 and
    // jf42 hold the net amounts: 23% of 4348 is 1000 after rounding.
    sale.Amounts.SetValue(TJpkField::jf19, Currency::FromInt(4348));
    sale.Amounts.SetValue(TJpkField::jf20, Currency::FromInt(1000));
    TVatRegisterEntry purchase = VatTestSale(QStringLiteral("Z/1"));
    // The helper makes a sale, so Kind has to be changed for the entry to count as a purchase.
    purchase.Kind = TVatRegisterKind::vrkPurchase;
    purchase.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(1304));
    purchase.Amounts.SetValue(TJpkField::jf43, Currency::FromInt(300));
    r.Entries = {sale, purchase};
    // The declaration has its own list of entries. For a single month it is the same as the list
    // of the file, so both give the same figures.
    r.DeclarationEntries = r.Entries;
    return r;
}

// A surplus: P_38 1 000 zł, P_48 3 000 zł.
TJpkVatRequest SurplusRequest()
{
    TJpkVatRequest r = DeclarationRequest();
    // The 2700 zł brought forward and the 300 zł of the purchase make P_48 3000 zł. Against 1000
    // zł of tax due this leaves a surplus of 2000 zł.
    r.CarryForward = 2700;
    return r;
}

// Focus checks need an active window, since Qt reports a focus widget only there. ASSERT_TRUE
// requires a void function and leaves only this helper, so the calling test goes on after a
// failure.
void Show(TfrmJpkVatDeclaration& AForm)
{
    AForm.show();
    QApplication::setActiveWindow(&AForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&AForm));
}

} // namespace

ARDENO_APP_WINDOW(JpkVatDeclarationForm, [] {
    auto form = std::make_unique<TfrmJpkVatDeclaration>();
    // The sample is a correction, so the reason editor, which is hidden for a filing, is part of
    // the picture.
    form->Initialize(DeclarationRequest(TJpkVatPurpose::jpCorrection));
    return AppWindowSample(std::move(form));
});

TEST(JpkVatDeclarationForm, SummaryFollowsTheReliefAndTheRefund)
{
    TfrmJpkVatDeclaration form;
    form.Initialize(DeclarationRequest());
    EXPECT_EQ(form.TitleText(), QStringLiteral("Deklaracja VAT-7 - marzec 2026"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Deklaracja VAT-7 - marzec 2026"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Alfa (NIP 526-587-76-35)"));
    EXPECT_EQ(form.SummaryText(), QStringLiteral("Podatek należny (P_38): 1 000 zł. Podatek naliczony do odliczenia (P_48): 300 zł. "
                                                 "Do zapłaty (P_51): 700 zł."));
    EXPECT_FALSE(form.RefundEdit()->isEnabled()) << "no surplus and no refund";

    // The relief of 900 zł meets 700 zł to pay: 700 is used up in P_49 and the remaining 200
    // becomes P_52 and P_53. With no refund typed, all 200 is carried forward in P_62.
    form.ReliefEdit()->setText(QStringLiteral("900"));
    EXPECT_EQ(form.SummaryText(),
              QStringLiteral("Podatek należny (P_38): 1 000 zł. Podatek naliczony do odliczenia (P_48): 300 zł. Ulga na kasy: odliczona 700 zł "
                             "(P_49), do zwrotu / przeniesienia 200 zł (P_52). Do zapłaty: 0 zł. Nadwyżka podatku naliczonego (P_53): 200 zł, "
                             "zwrot (P_54): 0 zł, do przeniesienia (P_62): 200 zł."));
    // The editors open in a chain: a surplus enables the refund, a refund enables the term and the
    // offset, and an offset enables the description of its obligation.
    EXPECT_TRUE(form.RefundEdit()->isEnabled()) << "a surplus may be refunded";
    EXPECT_FALSE(form.RefundTermCombo()->isEnabled());
    EXPECT_FALSE(form.OffsetEdit()->isEnabled());

    // Of the surplus of 200 zł, 150 is refunded, so 50 is left to carry forward.
    form.RefundEdit()->setText(QStringLiteral("150"));
    EXPECT_TRUE(form.SummaryText().endsWith(QStringLiteral("zwrot (P_54): 150 zł, do przeniesienia (P_62): 50 zł.")));
    EXPECT_TRUE(form.RefundTermCombo()->isEnabled());
    EXPECT_TRUE(form.OffsetEdit()->isEnabled());
    EXPECT_FALSE(form.OffsetObligationEdit()->isEnabled());
    form.OffsetEdit()->setText(QStringLiteral("50"));
    EXPECT_TRUE(form.OffsetObligationEdit()->isEnabled());

    // A relief with no tax due is refunded or carried in full.
    TfrmJpkVatDeclaration surplus;
    surplus.Initialize(SurplusRequest());
    // Input tax exceeds output tax by 2000 zł, so none of the 400 zł can be deducted; it is added
    // to the surplus, which gives 2400 zł in P_53 and P_62.
    surplus.ReliefEdit()->setText(QStringLiteral("400"));
    EXPECT_EQ(surplus.SummaryText(),
              QStringLiteral("Podatek należny (P_38): 1 000 zł. Podatek naliczony do odliczenia (P_48): 3 000 zł. Ulga na kasy: odliczona 0 zł "
                             "(P_49), do zwrotu / przeniesienia 400 zł (P_52). Do zapłaty: 0 zł. Nadwyżka podatku naliczonego (P_53): 2 400 zł, "
                             "zwrot (P_54): 0 zł, do przeniesienia (P_62): 2 400 zł."));
}

TEST(JpkVatDeclarationForm, WholeZlotyReader)
{
    struct Case {
        QString Text;
        bool Ok;
        std::int64_t Value;
    };
    // Blank text counts as zero and both kinds of space may group digits, but a dot or comma
    // refuses the text, so "1.234" is not read as 1234. The largest 64-bit value is refused
    // although it fits the type, so the accepted range ends below the type's limit.
    const Case cases[] = {
        {QString(), true, 0},
        {QStringLiteral("  "), true, 0},
        {QStringLiteral("1 234"), true, 1234},
        {QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("234"), true, 1234},
        {QStringLiteral("9223372036854775807"), false, 0},
        {QStringLiteral("900000000000000000"), true, 900000000000000000},
        {QStringLiteral("12,50"), false, 0},
        {QStringLiteral("12.5"), false, 0},
        {QStringLiteral("-5"), false, 0},
        {QStringLiteral("1.234"), false, 0},
        {QStringLiteral("12 zł"), false, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows up a reader that answers true without writing the value. What is
        // left in it after a refusal is not checked.
        std::int64_t value = -1;
        EXPECT_EQ(TfrmJpkVatDeclaration::TryParseWhole(c.Text, value), c.Ok) << c.Text.toStdString();
        if (c.Ok) {
            EXPECT_EQ(value, c.Value) << c.Text.toStdString();
        }
    }
}

TEST(JpkVatDeclarationForm, AWrongAmountNamesItsFieldAndKeepsTheWindowOpen)
{
    TfrmJpkVatDeclaration form;
    form.Initialize(SurplusRequest());
    Show(form);
    const QString before = form.SummaryText();
    // Setting the text is enough for the check to run and the status to name the field; no button
    // is pressed yet.
    form.RefundEdit()->setText(QStringLiteral("12,50"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kwota zwrotu: podaj kwotę w pełnych złotych (liczba nieujemna)."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.SummaryText(), before) << "the summary keeps its last figures";
    // The focus is first put on another editor, so that finding it in the refund editor after the
    // click proves that the refusal moved it there.
    form.ReliefEdit()->setFocus();
    form.OkButton()->click();
    EXPECT_EQ(QApplication::focusWidget(), form.RefundEdit());
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);

    // Each wrong text is cleared before the next one is typed, so the status can only name the
    // field under test. The offset is read even though an empty refund leaves its editor disabled.
    form.RefundEdit()->clear();
    form.OffsetEdit()->setText(QStringLiteral("-5"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zaliczenie na poczet zobowiązań: podaj kwotę w pełnych złotych (liczba nieujemna)."));
    form.OffsetEdit()->clear();
    form.ReliefEdit()->setText(QStringLiteral("1.5"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Ulga na zakup kas rejestrujących: podaj kwotę w pełnych złotych (liczba nieujemna)."));
    TJpkVatRequest read;
    // With the relief still at "1.5", reading fails and so does the preview: an unreadable number
    // stops both.
    EXPECT_FALSE(form.ReadRequest(read));
    EXPECT_FALSE(form.Preview());
}

TEST(JpkVatDeclarationForm, WhatAcceptanceRefusesAndWhatItStores)
{
    TfrmJpkVatDeclaration form;
    form.Initialize(SurplusRequest());
    // The lambda returns text, so it uses EXPECT_FALSE, as ASSERT works only in void functions.
    // Each step below mends one refusal and uncovers the next, which fixes the order of the
    // checks: size of the refund, term chosen, term allowed, obligation named.
    auto refusal = [&form] {
        EXPECT_FALSE(form.Accept());
        return form.StatusText();
    };
    form.RefundEdit()->setText(QStringLiteral("5000"));
    EXPECT_EQ(refusal(), QStringLiteral("Kwota zwrotu (5000 zł) przekracza nadwyżkę podatku naliczonego (2000 zł)."));
    form.RefundEdit()->setText(QStringLiteral("500"));
    EXPECT_EQ(refusal(), QStringLiteral("Wybierz sposób zwrotu nadwyżki podatku."));
    // The enumerator's number is used as the list index, so the list must keep its items in the
    // order of the enum.
    form.RefundTermCombo()->setCurrentIndex(static_cast<int>(TJpkVatRefundTerm::jrt60Days));
    EXPECT_EQ(refusal(), QStringLiteral("Zwrot w terminie 60 dni (P_57) dotyczy tylko okresów do stycznia 2026 - wybierz inny termin zwrotu."));
    form.RefundTermCombo()->setCurrentIndex(static_cast<int>(TJpkVatRefundTerm::jrt25Days));
    form.OffsetEdit()->setText(QStringLiteral("100"));
    EXPECT_EQ(refusal(), QStringLiteral("Podaj rodzaj przyszłego zobowiązania podatkowego (P_61)."));
    // The spaces around the text are deliberate: the stored obligation is expected without them.
    form.OffsetObligationEdit()->setText(QStringLiteral("  PIT-36 za 2026 r. "));
    // Clearing the refund keeps the offset, disabled, and acceptance names the cause.
    form.RefundEdit()->clear();
    EXPECT_FALSE(form.OffsetEdit()->isEnabled());
    EXPECT_EQ(form.OffsetEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(refusal(), QStringLiteral("Zaliczenie zwrotu na poczet przyszłych zobowiązań wymaga kwoty zwrotu (P_54)."));
    TJpkVatRequest read;
    // ReadRequest succeeds where acceptance refuses, because it stops at unreadable numbers and
    // not at amounts that do not fit together.
    ASSERT_TRUE(form.ReadRequest(read));
    EXPECT_EQ(read.RefundTerm, TJpkVatRefundTerm::jrtNone) << "a term without a refund is not kept";

    // Only the refund is typed again. The term chosen earlier is still in the list, so the stored
    // request carries jrt25Days.
    form.RefundEdit()->setText(QStringLiteral("500"));
    // Boxes 1 and 5 must come back as jdfArt120 and jdfArt108d, so the order of the check boxes is
    // tested as well.
    form.MarkingCheck(1)->setChecked(true);
    form.MarkingCheck(5)->setChecked(true);
    form.ReliefEdit()->setText(QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("000"));
    EXPECT_TRUE(form.Accept()) << form.StatusText().toStdString();
    const TJpkVatRequest& r = form.Request();
    EXPECT_EQ(r.CashRegisterRelief, 1000);
    EXPECT_EQ(r.Refund, 500);
    EXPECT_EQ(r.RefundTerm, TJpkVatRefundTerm::jrt25Days);
    EXPECT_EQ(r.RefundOffset, 100);
    EXPECT_EQ(r.RefundOffsetObligation, QStringLiteral("PIT-36 za 2026 r."));
    TJpkVatDeclarationFlags flags;
    flags.Include(TJpkVatDeclarationFlag::jdfArt120);
    flags.Include(TJpkVatDeclarationFlag::jdfArt108d);
    EXPECT_EQ(r.Flags, flags);
    EXPECT_EQ(r.CarryForward, 2700) << "what the window does not edit is kept";
}

TEST(JpkVatDeclarationForm, CorrectionReasonOnlyForACorrection)
{
    TJpkVatRequest filing = DeclarationRequest();
    // A reason is put into a plain filing to show that acceptance empties it; the editor for it is
    // hidden.
    filing.CorrectionReason = QStringLiteral("stary powód");
    // Zero amounts are shown as empty editors, not as "0".
    filing.Refund = 0;
    TfrmJpkVatDeclaration form;
    form.Initialize(filing);
    Show(form);
    EXPECT_FALSE(form.ReasonEdit()->isVisible());
    EXPECT_TRUE(form.ReliefEdit()->text().isEmpty());
    EXPECT_TRUE(form.RefundEdit()->text().isEmpty());
    EXPECT_TRUE(form.OffsetEdit()->text().isEmpty());
    ASSERT_TRUE(form.Accept()) << form.StatusText().toStdString();
    EXPECT_EQ(form.Request().CorrectionReason, QString());

    TfrmJpkVatDeclaration correction;
    correction.Initialize(DeclarationRequest(TJpkVatPurpose::jpCorrection));
    Show(correction);
    EXPECT_EQ(correction.SubtitleText(), QStringLiteral("Alfa (NIP 526-587-76-35) - korekta"));
    EXPECT_TRUE(correction.ReasonEdit()->isVisible());
    // A correction needs a reason before it can be accepted, and the spaces around the typed one
    // are cut off when it is stored.
    EXPECT_FALSE(correction.Accept());
    EXPECT_EQ(correction.StatusText(), QStringLiteral("Podaj uzasadnienie przyczyn złożenia korekty (P_ORDZU)."));
    correction.ReasonEdit()->setText(QStringLiteral(" Błędna kwota sprzedaży. "));
    ASSERT_TRUE(correction.Accept());
    EXPECT_EQ(correction.Request().CorrectionReason, QStringLiteral("Błędna kwota sprzedaży."));
}

TEST(JpkVatDeclarationForm, PreviewGoesToThePrinterHookWithoutValidating)
{
    TfrmJpkVatDeclaration form;
    form.Initialize(SurplusRequest());
    std::vector<TPrintDocument> printed;
    // The hook receives the finished document in place of a printer, and the vector shows that
    // exactly one was handed over.
    form.Printer = [&printed](const TPrintDocument& ADocument) { printed.push_back(ADocument); };
    form.RefundEdit()->setText(QStringLiteral("500")); // no term: acceptance would refuse it
    ASSERT_TRUE(form.Preview());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].Title, QStringLiteral("Deklaracja VAT-7 (23)"));
    EXPECT_EQ(PairValue(printed[0].Sections[0], QStringLiteral("Źródło danych")), QStringLiteral("dane przed utworzeniem pliku JPK_VAT (podgląd)"));
    // The printed figure is the 500 zł just typed, while Request still holds 0: the preview works
    // on values read from the editors, not on the stored request.
    EXPECT_EQ(RowOf(printed[0].Sections[2], QStringLiteral("P_54")).at(2), QStringLiteral("500"));
    EXPECT_EQ(form.Request().Refund, 0) << "the preview changes nothing";
}

TEST(JpkVatDeclarationForm, ExecuteByKeyboardHandsBackTheRequest)
{
    // Execute does not return until the window closes, so the key presses are queued first. A zero
    // timer fires once the event loop inside Execute runs, when the window is already the active
    // modal widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmJpkVatDeclaration*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        ASSERT_EQ(QApplication::focusWidget(), form->ReliefEdit()) << "the first editor has the focus";
        QTest::keyClicks(form->ReliefEdit(), "400");
        QTest::keyClick(form->ReliefEdit(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->RefundEdit());
        // The refund of 1000 zł fits the surplus of 2400 zł, which is 2000 plus the relief of 400
        // just typed.
        QTest::keyClicks(form->RefundEdit(), "1 000");
        QTest::keyClick(form->RefundEdit(), Qt::Key_Tab);
        QWidget* term = QApplication::focusWidget();
        // The focus may sit on a child widget inside the combo box and not on the box itself, so
        // either one counts.
        ASSERT_TRUE(term == form->RefundTermCombo() || form->RefundTermCombo()->isAncestorOf(term));
        form->RefundTermCombo()->setCurrentIndex(static_cast<int>(TJpkVatRefundTerm::jrt40Days));
        // The limit of 20 keeps the loop finite when Tab cannot reach the button; the assertion
        // after it then reports the failure.
        for (int i = 0; i < 20 && QApplication::focusWidget() != form->OkButton(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->OkButton());
        QTest::keyClick(form->OkButton(), Qt::Key_Space);
        // A refused acceptance leaves the window open and Execute waiting. Rejecting it ends the
        // modal loop, and the status text goes into the failure message.
        if (form->isVisible()) {
            ADD_FAILURE() << form->StatusText().toStdString();
            form->reject();
        }
    });
    TJpkVatRequest request = SurplusRequest();
    ASSERT_TRUE(TfrmJpkVatDeclaration::Execute(request));
    EXPECT_EQ(request.CashRegisterRelief, 400);
    EXPECT_EQ(request.Refund, 1000);
    EXPECT_EQ(request.RefundTerm, TJpkVatRefundTerm::jrt40Days);

    // Cancelled: the request stays as it was.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmJpkVatDeclaration*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // A relief is typed before Escape, so the unchanged request shows that the edit was thrown
        // away and not merely absent.
        form->ReliefEdit()->setText(QStringLiteral("5"));
        QTest::keyClick(form, Qt::Key_Escape);
    });
    TJpkVatRequest untouched = SurplusRequest();
    EXPECT_FALSE(TfrmJpkVatDeclaration::Execute(untouched));
    EXPECT_EQ(untouched.CashRegisterRelief, 0);

    // The JPK_VAT window's way in answers through the runner its tests install.
    SetJpkVatDeclarationRunner([](TJpkVatRequest& ARequest) {
        // The figure 7 comes from this runner alone, so finding it in the request shows that the
        // call went to the runner.
        ARequest.Refund = 7;
        return true;
    });
    TJpkVatRequest run = SurplusRequest();
    EXPECT_TRUE(RunJpkVatDeclaration(run));
    EXPECT_EQ(run.Refund, 7);
    // The runner is shared by the process and would answer for later tests if it stayed installed.
    SetJpkVatDeclarationRunner(nullptr);
}
