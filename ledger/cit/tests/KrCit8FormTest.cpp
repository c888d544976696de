/*
 * Runs the CIT-8 return window against a real test database, with the books, the clock, the
 * dialogs and the sending service replaced by hooks the test controls. A return goes from draft to
 * ready once its XML is stored, to sent once a reference comes back, and then to accepted or
 * rejected. The tests call the window's methods or click its buttons, then compare three places:
 * the status text, the window's current return and the row read again from the store. The
 * fixture's world owns the database and repositories that the window points to, so it has to
 * outlive every window built from it. Changes made directly in the store reach a window after
 * RefreshData.
 */
#include "ledger/cit/uKrCit8Form.h"

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/LogText.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "efiling/testing/EDeclarationFakeServer.h"
#include "efiling/testing/OfficialSendClicks.h"
#include "efiling/uKrLinkSubmission.h"
#include "efiling/uOfficialSendPanel.h"
#include "ledger/cit/uKrCit8TaxpayerForm.h"
#include "ledger/cit/uKrCit8Xml.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/uKrPendingSends.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/print/uPrintDocument.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "users/uUsers.h"
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "vat/jpk/testing/CompanySeatTesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The default rights of a window built by the world. Tests of a restricted user pass a smaller
// set, and what they leave out is what the window has to refuse.
const TUserPermissions Cit8AllRights{upView, upAdd, upEdit, upDelete, upPrint, upSend};

// The rights sit in the access record handed to the window, separate from the signed-in session
// user. A test that changes one may have to change the other as well.
TKrCitAccess Cit8Access(TUserPermissions ARights)
{
    TKrCitAccess a;
    a.UserName = QStringLiteral("anna");
    a.Cit = ARights;
    return a;
}

// Amounts are cumulative from the start of the year, so one row per account is enough whatever
// period is asked for. The income source is fixed to operating, which keeps the whole result in
// one basket.
TKrTurnover Cit8Turnover(const char* ANumber, TKrTaxCategory ACategory, const char* ADebit, const char* ACredit)
{
    TKrTurnover t;
    t.AccountNumber = QString::fromLatin1(ANumber);
    t.TaxCategory = ACategory;
    t.IncomeSource = kisOperating;
    t.CumulativeDebit = Zl(ADebit);
    t.CumulativeCredit = Zl(ACredit);
    return t;
}

// The approved books of any year: 1 000 000 zł of revenue and 800 000 zł of costs by every period's end.
class TCit8FormTurnovers : public IKrTurnoverSource {
public:
    // The four range arguments are ignored, so any year gives the same profit: 1 000 000 - 800 000
    // = 200 000, and 19% of it is the 38 000 expected in P_148 throughout the tests. The
    // expectation inside the method fails the running test if the window ever asks for unapproved
    // documents too.
    TKrTurnovers GetTurnovers(qint32, qint32, int, int, bool AApprovedOnly) override
    {
        EXPECT_TRUE(AApprovedOnly) << "the return is computed from approved documents only";
        return {Cit8Turnover("700", ktcTaxableRevenue, "0", "1000000"), Cit8Turnover("401", ktcDeductibleCost, "800000", "0")};
    }
};

// The sending service as the window sees it: answers set by the test, requests kept. A status check with
// Late set answers only when the wait is cancelled (or after a minute).
class TCit8FakeSubmission : public IKrSubmission {
public:
    // Both results are set before the window is asked and returned unchanged. Sent keeps the
    // requests in order, cancelled and failed ones included, so an empty list proves that the
    // gateway was not reached.
    TKrSubmissionResult SendResult;
    TKrSubmissionResult StatusResult;
    QList<TKrSubmissionRequest> Sent;
    // Atomic because the status check runs on a worker thread while the test sets or reads these
    // flags from the window thread.
    std::atomic<bool> Late{false};
    std::atomic<bool> AskedOffTheWindowThread{false};
    TKrSubmissionResult Send(const TKrSubmissionRequest& ARequest) override
    {
        Sent << ARequest;
        return SendResult;
    }
    TKrSubmissionResult CheckStatus(const QString&, const QString&, TKrGateway) override
    {
        // The application object lives in the window thread, so comparing threads here tells
        // whether the window moved the wait off it. The flag holds the answer of the latest check.
        AskedOffTheWindowThread = QThread::currentThread() != qApp->thread();
        QElapsedTimer clock;
        clock.start();
        // Leaves the loop on whichever comes first: Late switched off, a cancel request, or the
        // time limit that keeps a broken cancel from hanging the run. With Late off from the start
        // there is no wait. StatusResult is returned even after a cancel, so it is the window that
        // has to discard it.
        while (Late && !WorkCancelRequested() && clock.elapsed() < TestWaitingWorkMs)
            QThread::msleep(10);
        return StatusResult;
    }
};

// Builds a minimal receipt around the given number. An empty reference gives a well-formed receipt
// with an empty number element, which the loading test needs as a case of its own.
QString Cit8Upo(const QString& AReference, const QString& ARoot = QStringLiteral("Potwierdzenie"))
{
    // The two-argument arg replaces both markers in one pass, so a percent sign inside the
    // reference cannot be taken for the root marker, and the root name lands in the opening and
    // the closing tag alike.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%2 xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/"
                          "Potwierdzenie/\"><NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>"
                          "<NumerReferencyjny>%1</NumerReferencyjny></%2>")
        .arg(AReference, ARoot);
}

// Address and tax office under the dotted keys of the return's values. NIP and full name are left
// out because they come from the company, or from Stored when a return is written directly.
const std::pair<const char*, const char*> Cit8Taxpayer[] = {
    {"Naglowek.KodUrzedu", "1471"}, {"Podmiot.KodKraju", "PL"},      {"Podmiot.Wojewodztwo", "mazowieckie"},
    {"Podmiot.Powiat", "Warszawa"}, {"Podmiot.Gmina", "Warszawa"},   {"Podmiot.Ulica", "Prosta"},
    {"Podmiot.NrDomu", "12"},       {"Podmiot.Miejscowosc", "Warszawa"}, {"Podmiot.KodPocztowy", "00-950"}};

// Books of one company with the calendar years 2024 to 2026, the CIT store and a fake gateway.
struct TKrCit8FormWorld {
    // Members are built in this order and destroyed in reverse. The repositories take pointers to
    // the members above them, so the database has to come before Companies, Companies before
    // Books, and Books before Cit.
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrCitRepository Cit{&Books};
    std::shared_ptr<TCit8FormTurnovers> Turnovers = std::make_shared<TCit8FormTurnovers>();
    std::shared_ptr<TCit8FakeSubmission> Gateway = std::make_shared<TCit8FakeSubmission>();
    TCompany Firm;
    TKrYear Y2024, Y2025, Y2026;
    // Confirmed collects the question texts in the order asked, so value(0) is the first question
    // of the test. SchemaAnswer is the schema check's verdict: empty accepts the XML, any text
    // refuses it with that text.
    QStringList Confirmed;
    QString SchemaAnswer;

    // The schema of the CIT store is created before anything is saved to it. The company comes
    // next because the years carry its Id.
    TKrCit8FormWorld()
    {
        Cit.CreateSchema();
        Firm = AddFirm(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
        // The pairs hold pointers, so the loop fills the world's own year records. The tests later
        // use their Ids and dates.
        for (auto [year, y] : {std::pair{2024, &Y2024}, std::pair{2025, &Y2025}, std::pair{2026, &Y2026}}) {
            InitKrYear(*y, Firm.Id, D(year, 1, 1), D(year, 12, 31));
            Books.CreateYear(*y, QStringLiteral("test"));
        }
    }

    TCompany AddFirm(const QString& AName, const QString& ANip) { return StoredCompany(Db, Db.AddCompany(AName, ANip)); }

    // The window on 15.03.2026 with every hook answered here; the schema check answers SchemaAnswer.
    std::unique_ptr<TfrmKrCit8> Form(TUserPermissions ARights = Cit8AllRights, qint32 AYearId = 0, const TCompany* ACompany = nullptr,
                                     std::shared_ptr<IKrSubmission> ASubmission = nullptr)
    {
        auto form = std::make_unique<TfrmKrCit8>(nullptr, &Books, &Cit, ACompany ? *ACompany : Firm, Cit8Access(ARights), Turnovers,
                                                 ASubmission ? ASubmission : Gateway, AYearId,
                                                 [] { return EncodeDateTime(2026, 3, 15, 10, 0, 0, 0); });
        // Answers yes to every question, so deletions go through. A test that cares about the
        // wording reads it from Confirmed afterwards.
        form->SetConfirm([this](const QString& AText) {
            Confirmed << AText;
            return true;
        });
        // Reads SchemaAnswer when the check runs, not when the window is built, so a test can turn
        // refusal on and off on a window that is already open.
        form->SetSchemaCheck([this](const TKrCit8Form&, const QString&) { return SchemaAnswer; });
        // Plays the user who fills in the address and presses save. Returning true stands for
        // accepting the dialog, and without this step a new return of this company fails its
        // checks.
        form->SetTaxpayerEditor([](TKrCit8Return& AReturn) {
            for (const auto& [key, value] : Cit8Taxpayer)
                KrCit8SetValue(AReturn.Values, QString::fromLatin1(key), QString::fromUtf8(value));
            return true;
        });
        return form;
    }

    // A return of 2025 stored as the repository keeps it, with the taxpayer and the given values.
    TKrCit8Return Stored(std::initializer_list<std::pair<const char*, const char*>> AValues = {}, TKrCit8Purpose APurpose = c8pFiling,
                         qint32 ACorrected = 0)
    {
        TKrCit8Return r = InitKrCit8Return(Firm.Id, Y2025.Id, QStringLiteral("CIT-8 (34)"), Y2025.DateFrom, Y2025.DateTo);
        r.Purpose = APurpose;
        r.CorrectedId = ACorrected;
        KrCit8SetValue(r.Values, QStringLiteral("Podmiot.NIP"), QStringLiteral("5260250274"));
        KrCit8SetValue(r.Values, QStringLiteral("Podmiot.PelnaNazwa"), QStringLiteral("Alfa sp. z o.o."));
        for (const auto& [key, value] : Cit8Taxpayer)
            KrCit8SetValue(r.Values, QString::fromLatin1(key), QString::fromUtf8(value));
        // Applied last, so a test can override any taxpayer value set above.
        for (const auto& [key, value] : AValues)
            KrCit8SetValue(r.Values, QString::fromLatin1(key), QString::fromUtf8(value));
        // Saving also gives the record its Id, which callers use in later store calls and lookups.
        Cit.SaveReturn(r, QStringLiteral("anna"));
        return r;
    }
    // Puts a return in the state in which it can be sent, without building or checking its XML.
    // The second save carries the Id from the first, so it updates the same row instead of adding
    // another.
    TKrCit8Return Ready(const char* AXml = "<Deklaracja/>")
    {
        TKrCit8Return r = Stored({{"P_148", "38000"}});
        r.Xml = QString::fromLatin1(AXml);
        r.State = c8sReady;
        Cit.SaveReturn(r, QStringLiteral("anna"));
        return r;
    }
    // Goes through Ready because the store takes a sending for a return that has not been sent
    // yet. The gateway matters later: a return sent to the test gateway can be deleted but not
    // corrected, one sent to production the other way round.
    TKrCit8Return Sent(const QString& AReference, TKrGateway AGateway = kgwProduction)
    {
        TKrCit8Return r = Ready();
        Cit.SetReturnSent(r.Id, AReference, D(2026, 3, 1), QStringLiteral("anna"), AGateway, ksmAuthData);
        // Reads the row back so that the caller gets the state, reference and date as stored, not
        // the ready copy from before the sending.
        EXPECT_TRUE(Cit.FindReturn(r.Id, r));
        return r;
    }
    // Looks in the store rather than in the window, which tells a stored change from one that is
    // merely shown. If the row is gone the test fails and an empty return is handed back.
    TKrCit8Return Find(qint32 AId)
    {
        TKrCit8Return r;
        EXPECT_TRUE(Cit.FindReturn(AId, r));
        return r;
    }
};

class KrCit8FormTest : public ::testing::Test {
protected:
    TKrCit8FormWorld W;

    static QString Cell(TGridTableView* AView, int ARow, int AColumn) { return GetGridValue(AView, ARow, AColumn).toString(); }
    // Leaves the numeric code at its default, so cases that need one set it afterwards. The
    // signing method is fixed to authorising data and shows up as „dane autoryzujące” in the
    // status after a sending.
    static TKrSubmissionResult Answer(TKrSubmissionState AState, const QString& AReference = QString(), const QString& AMessage = QString())
    {
        TKrSubmissionResult r;
        r.State = AState;
        r.Reference = AReference;
        r.Message = AMessage;
        r.Method = ksmAuthData;
        return r;
    }
};

// The window holds pointers into the world's database and repositories, so the world is shared and
// handed over with it. A world local to this function would be destroyed on return and leave the
// window with dangling pointers.
TAppWindowSample Cit8FormSample()
{
    auto world = std::make_shared<TKrCit8FormWorld>();
    // P_259 is filled beside P_148 so that the summary has an amount to pay as well as the tax
    // due.
    world->Stored({{"P_148", "38000"}, {"P_259", "38000"}});
    std::unique_ptr<QWidget> window = world->Form(Cit8AllRights, world->Y2025.Id);
    return AppWindowSample(std::move(window), world);
}

} // namespace

// Passed as a lambda, so no database is opened until the sample is asked for.
ARDENO_APP_WINDOW(KrCit8Form, [] { return Cit8FormSample(); });

TEST_F(KrCit8FormTest, TheYearOfTheDayAYearAgoIsShownAndACompanyWithoutYearsCanDoNothing)
{
    // Nothing is passed for the year, so the choice comes from the clock alone: 15.03.2025 falls
    // in 2025, although 2026 is also in the books.
    const auto form = W.Form();
    EXPECT_EQ(form->Year().Id, W.Y2025.Id);
    EXPECT_EQ(form->YearCombo()->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(form->Cit8Form().Name, QStringLiteral("CIT-8 (34)"));
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Rok 2025: brak zeznania - „Nowe zeznanie” wylicza zeznanie z ksiąg."));
    EXPECT_TRUE(form->NewButton()->isEnabled());
    EXPECT_EQ(form->TitleText(), QStringLiteral("Zeznanie CIT-8"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Alfa (NIP %1)").arg(W.Firm.NipText()));
    // A day twelve months back that no year holds: the last year.
    TKrYear later;
    InitKrYear(later, W.Firm.Id, D(2030, 1, 1), D(2030, 12, 31));
    W.Books.CreateYear(later, QStringLiteral("test"));
    // Built by hand because the world's helper fixes the clock at 2026. Here twelve months back
    // from 01.06.2029 is 01.06.2028, which lies in the gap between 2026 and 2030, so the window
    // takes 2030.
    auto far = std::make_unique<TfrmKrCit8>(nullptr, &W.Books, &W.Cit, W.Firm, Cit8Access(Cit8AllRights), W.Turnovers, W.Gateway, 0,
                                            [] { return EncodeDateTime(2029, 6, 1, 8, 0, 0, 0); });
    EXPECT_EQ(far->Year().Id, later.Id);
    // A year Id passed by the caller wins over the date: 2024 is opened even though the clock
    // points at 2025.
    EXPECT_EQ(W.Form(Cit8AllRights, W.Y2024.Id)->Year().Id, W.Y2024.Id);

    const TCompany empty = W.AddFirm(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    const auto none = W.Form(Cit8AllRights, 0, &empty);
    EXPECT_EQ(none->StatusText(), QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."));
    EXPECT_TRUE(none->StatusIsError());
    EXPECT_EQ(none->SummaryLabel()->text(), QString());
    // Walks all buttons found in the window, so a new button has to respect the rule as well. The
    // ampersand marks the keyboard shortcut and is removed before the caption is compared.
    for (QPushButton* b : none->findChildren<QPushButton*>()) {
        if (b->text().remove(u'&') != QStringLiteral("Zamknij")) {
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        }
    }
    // Called directly, past the disabled button: the method has to refuse on its own.
    EXPECT_FALSE(none->NewReturn());
    // The books are given and the CIT store is not, which is enough for the constructor to throw.
    // The absent turnovers and submission do not change the message, so the repositories are
    // checked first.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] {
                  TfrmKrCit8 f(nullptr, &W.Books, nullptr, W.Firm, Cit8Access(Cit8AllRights), nullptr, nullptr, 0);
              }),
              QStringLiteral("Okno zeznania CIT-8 wymaga repozytoriów ksiąg i CIT."));
}

TEST_F(KrCit8FormTest, AYearWithoutAFormIsShownButCannotHaveAReturn)
{
    TKrYear old;
    InitKrYear(old, W.Firm.Id, D(2015, 1, 1), D(2015, 12, 31));
    W.Books.CreateYear(old, QStringLiteral("test"));
    // The year is opened by its Id, since the date rule would choose 2025.
    const auto form = W.Form(Cit8AllRights, old.Id);
    EXPECT_EQ(form->StatusText(), KrCit8NoFormText(old.DateFrom));
    EXPECT_TRUE(form->StatusIsError());
    // A form without parts is how the window says that it has no layout for the year, and the ban
    // on new returns follows from it.
    EXPECT_FALSE(form->Cit8Form().HasParts());
    EXPECT_FALSE(form->NewButton()->isEnabled());
}

TEST_F(KrCit8FormTest, ANewReturnIsComputedFromTheBooksAndOnlyOncePerYear)
{
    // The taxpayer of an earlier return of the company is taken over; NIP and name come from the company.
    TKrCit8Return earlier = InitKrCit8Return(W.Firm.Id, W.Y2024.Id, QStringLiteral("CIT-8 (34)"), W.Y2024.DateFrom, W.Y2024.DateTo);
    // Two values with opposite fates: the tax office code has to be carried over to the new
    // return, while the old name has to give way to the name on the company card.
    KrCit8SetValue(earlier.Values, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1471"));
    KrCit8SetValue(earlier.Values, QStringLiteral("Podmiot.PelnaNazwa"), QStringLiteral("Dawna nazwa"));
    W.Cit.SaveReturn(earlier, QStringLiteral("anna"));

    const auto form = W.Form();
    ASSERT_TRUE(form->NewReturn()) << form->StatusText().toStdString();
    // Compares the beginning of the text, which leaves room for remarks the window may add after
    // it.
    EXPECT_TRUE(form->StatusText().startsWith(
        QStringLiteral("Utworzono zeznanie CIT-8 (34) z ksiąg roku 2025. Uzupełnij dane podatnika i utwórz XML.")))
        << form->StatusText().toStdString();
    ASSERT_EQ(form->Returns().size(), 1);
    const TKrCit8Return& r = form->Current();
    EXPECT_EQ(r.State, c8sDraft);
    // Profit of 200 000 at 19% gives 38 000. The value is stored as plain digits, and the grouping
    // with decimals seen in the grid is added for display.
    EXPECT_EQ(KrCit8ValueOf(r.Values, QStringLiteral("P_148")), QStringLiteral("38000"));
    EXPECT_EQ(KrCit8ValueOf(r.Values, QStringLiteral("Naglowek.KodUrzedu")), QStringLiteral("1471"));
    EXPECT_EQ(KrCit8ValueOf(r.Values, QStringLiteral("Podmiot.PelnaNazwa")), QStringLiteral("Alfa sp. z o.o."));
    // The same amount fills both places because no advances were paid in these books, so the whole
    // tax remains to be paid.
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Złożenie zeznania CIT-8 (34), stan: Robocze. Podatek należny: %1 zł, do zapłaty: %1 zł.")
                  .arg(FormatCurr(QStringLiteral(",0"), Zl("38000"))));
    // The year now has its return, so a second filing is blocked.
    EXPECT_FALSE(form->NewButton()->isEnabled());
    // The main grid lists the positions that have a value, by their short number, computed.
    bool found = false;
    for (int i = 0; i < GridRowCount(form->MainView()); ++i)
        if (Cell(form->MainView(), i, 1) == QStringLiteral("148")) {
            found = true;
            EXPECT_EQ(Cell(form->MainView(), i, 3), QStringLiteral("38 000,00"));
            EXPECT_EQ(Cell(form->MainView(), i, 4), QStringLiteral("wyliczona"));
        }
    // Guards the loop above: if the grid had no row 148, the expectations inside it would not run
    // and the test would pass without checking anything.
    EXPECT_TRUE(found);

    // A rejected return is still the year's return.
    W.Cit.SetReturnSent(r.Id, QStringLiteral("R-1"), D(2026, 3, 2), QStringLiteral("anna"), kgwProduction, ksmAuthData);
    W.Cit.SetReturnStatus(r.Id, c8sRejected, QStringLiteral("Błąd"), QString(), QStringLiteral("anna"), 409);
    // The sending and the rejection were written straight to the store, so the window learns of
    // them here.
    form->RefreshData();
    EXPECT_FALSE(form->NewReturn());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zeznanie za ten rok już jest - przelicz je albo złóż korektę."));
    EXPECT_TRUE(form->StatusIsError());
    // Counted in the store, to show that the refusal came before anything was saved.
    EXPECT_EQ(W.Cit.GetReturns(W.Y2025.Id).size(), 1);
}

TEST_F(KrCit8FormTest, ANewReturnsTaxpayerDataComeFromTheCompanyCardAndPassTheChecks)
{
    SaveTestCompanySeat(W.Companies, W.Firm);
    // Dated from the first day of the return's year, so the office is in force for the whole of
    // 2025.
    SaveTestVatTaxOffice(W.Db.Connection(), W.Firm.Id, D(2025, 1, 1), QStringLiteral("1471"));

    const auto form = W.Form();
    ASSERT_TRUE(form->NewReturn()) << form->StatusText().toStdString();
    // The dialog is built on the window's current return but not shown. Its fields can be read and
    // changed in code, and nothing reaches the return before Apply.
    TfrmKrCit8Taxpayer dialog(nullptr, form->Current(), true);
    EXPECT_TRUE(dialog.TaxOfficeCombo()->currentText().startsWith(QStringLiteral("1471 - "))) << dialog.TaxOfficeCombo()->currentText().toStdString();
    // An empty list means that every seat field compared by the helper agrees with the company
    // card.
    EXPECT_EQ(TestSeatMismatches(dialog), QStringList());
    EXPECT_TRUE(dialog.CommuneEdit()->isEnabled()) << "the data stay editable";
    // No taxpayer dialog is needed before the check passes.
    EXPECT_TRUE(form->CheckReturn()) << KrCit8IssueTexts(form->Issues()).join(QLatin1Char('\n')).toStdString();

    // A commune typed in the return stays after it is computed again.
    dialog.CommuneEdit()->setText(QStringLiteral("Włochy"));
    ASSERT_TRUE(dialog.Apply());
    // Hands the window what the dialog produced in Apply. The lambda refers to the local dialog,
    // so the window may call it only while this test is running.
    form->SetTaxpayerEditor([&](TKrCit8Return& AReturn) {
        AReturn = dialog.Cit8Return();
        return true;
    });
    ASSERT_TRUE(form->EditTaxpayer()) << form->StatusText().toStdString();
    // The recalculation is the point at which the card's commune could overwrite the typed one.
    // The last expectation shows that the typed value wins.
    ASSERT_TRUE(form->Recalculate()) << form->StatusText().toStdString();
    EXPECT_EQ(KrCit8ValueOf(form->Current().Values, QStringLiteral("Podmiot.Gmina")), QStringLiteral("Włochy"));
}

TEST_F(KrCit8FormTest, TheGridsTheSummaryAndTheSelectionOfReturns)
{
    const TKrCit8Form f = Form34();
    ASSERT_GE(f.Parts.size(), 3);
    // Part 0 is the main form, so index 2 is the second attachment.
    const TKrCit8Part& second = f.Parts[2];
    ASSERT_GE(second.Positions.size(), 3);
    // Attachment positions are keyed by part code, a dot and the name, while positions of the main
    // form have the bare name, such as P_148. This keeps equal names in different parts apart.
    const QString attachmentKey = second.Code + QLatin1Char('.') + second.Positions[2].Name;
    // P_259 is the amount to pay and P_260 the overpayment. With 0 to pay and 0.01 overpaid the
    // summary has to take the overpayment wording, although 0.01 shown in whole złoty reads as 0.
    TKrCit8Return filing = W.Stored({{"P_148", "1000"}, {"P_259", "0"}, {"P_260", "0.01"}});
    KrCit8SetValue(filing.Values, attachmentKey, QStringLiteral("5"));
    // The mark, not the value itself, makes the grid describe the position as typed by hand.
    filing.SetManual(attachmentKey, true);
    W.Cit.SaveReturn(filing, QStringLiteral("anna"));
    W.Cit.SetReturnSent(filing.Id, QStringLiteral("R-1"), D(2026, 3, 2), QStringLiteral("anna"), kgwProduction, ksmAuthData);
    // Saved after the filing, so it is the newest return and the one the window opens with.
    // Raising the tax from 1000 to 1200 leaves the 200 shown as payable.
    const TKrCit8Return correction = W.Stored({{"P_148", "1200"}, {"P_259", "200"}}, c8pCorrection, filing.Id);

    const auto form = W.Form();
    EXPECT_EQ(form->Current().Id, correction.Id) << "the newest return of the year";
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Korekta zeznania CIT-8 (34), stan: Robocze. Podatek należny: %1 zł, do zapłaty: 200 zł.")
                                                .arg(FormatCurr(QStringLiteral(",0"), Zl("1200"))));
    ASSERT_TRUE(form->SelectReturn(filing.Id));
    // An unknown Id is refused and the selection stays where it was, as the next line checks.
    EXPECT_FALSE(form->SelectReturn(filing.Id + 100));
    EXPECT_EQ(form->Current().Id, filing.Id);
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Złożenie zeznania CIT-8 (34), stan: Wysłane. Podatek należny: %1 zł, nadpłata: 0 zł.").arg(FormatCurr(QStringLiteral(",0"), Zl("1000"))));
    // The tooltip repeats the full text, so a summary cut off by a narrow window can still be
    // read.
    EXPECT_EQ(form->SummaryLabel()->toolTip(), form->SummaryLabel()->text());

    // The attachment row of the second attachment's third position.
    ASSERT_TRUE(LocateGridRow(form->AttachmentsView(), 20003, 0));
    // The argument picks the grid: true reads the attachments, false the main form. The row
    // located above has the record number 20003, which joins attachment 2 with position 3.
    EXPECT_EQ(form->SelectedKey(true), attachmentKey);
    EXPECT_EQ(Cell(form->AttachmentsView(), FocusedGridRow(form->AttachmentsView()), 1), second.Caption);
    EXPECT_EQ(Cell(form->AttachmentsView(), FocusedGridRow(form->AttachmentsView()), 5), QStringLiteral("wpisana ręcznie"));
    // The main form is left out, so the indexes shift by one: entry 1 of this list is part 2 of
    // the form.
    EXPECT_EQ(form->AttachmentPartCodes().size(), f.Parts.size() - 1);
    EXPECT_EQ(form->AttachmentPartCodes().value(1), second.Code);

    // The sending grid: one row per return, the gateway only beside a reference.
    ASSERT_EQ(GridRowCount(form->ReturnsView()), 2);
    // Rows run from the oldest return to the newest, so the filing is row 0 and the correction row
    // 1, even though the window opens on the newest.
    EXPECT_EQ(Cell(form->ReturnsView(), 0, 1), QStringLiteral("Złożenie zeznania"));
    EXPECT_EQ(Cell(form->ReturnsView(), 0, 3), QStringLiteral("Wysłane"));
    EXPECT_EQ(Cell(form->ReturnsView(), 0, 6), QStringLiteral("R-1"));
    EXPECT_EQ(Cell(form->ReturnsView(), 0, 11), QStringLiteral("produkcyjna"));
    EXPECT_EQ(Cell(form->ReturnsView(), 1, 11), QString());

    // A deletion made elsewhere: the refresh falls back on the newest return left.
    W.Cit.DeleteReturn(correction.Id);
    // Still succeeds after the deletion, because the window selects from the list it has already
    // loaded. The refresh is what notices that the row is gone.
    ASSERT_TRUE(form->SelectReturn(correction.Id));
    form->RefreshData();
    EXPECT_EQ(form->Current().Id, filing.Id);
    // The result is the number of open windows refreshed. One window of this company is open, an
    // unknown company has none, and company 0 in the shared slot means all companies.
    EXPECT_EQ(TfrmKrCit8::RefreshOpen(W.Firm.Id), 1);
    EXPECT_EQ(TfrmKrCit8::RefreshOpen(W.Firm.Id + 1000), 0);
    EXPECT_EQ(KrRefreshOpen(KrCit8RefreshOpenSlot(), 0), 1);
}

TEST_F(KrCit8FormTest, WithoutTheEditRightTheWindowOnlyShows)
{
    W.Stored({{"P_148", "38000"}});
    const auto form = W.Form(TUserPermissions{upView});
    // Lack of the edit right is explained in the status but is not an error, since looking at the
    // return is allowed.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - zeznanie wymaga prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));
    EXPECT_FALSE(form->StatusIsError());
    // Everything that would change the return, send it or use the gateway is off, while the
    // buttons in the next loop open, print or check without storing.
    for (QPushButton* b : {form->NewButton(), form->RecalculateButton(), form->CreateXmlButton(), form->DeleteAttachmentButton(),
                           form->SendButton(), form->StatusButton(), form->UpoButton(), form->CorrectionButton(), form->DeleteButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QPushButton* b : {form->TaxpayerButton(), form->EditValueButton(), form->PrintButton(), form->CheckButton()})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // The dialogs still open, to look.
    int opened = 0;
    // Pretends that the user changed the value and pressed save, which is the worst case for a
    // view-only window. The calls have to return false and leave the store alone.
    form->SetValueEditor([&](const QStringList&, const QString&, TKrCit8ValueEdit& AEdit) {
        ++opened;
        AEdit.Key = QStringLiteral("P_148");
        AEdit.Value = QStringLiteral("1");
        return true;
    });
    // The comparison is true on each call, so the editor both counts its opening and accepts.
    form->SetTaxpayerEditor([&](TKrCit8Return&) { return ++opened > 0; });
    EXPECT_FALSE(form->EditValue({QStringLiteral("CIT-8")}, QStringLiteral("P_148")));
    EXPECT_FALSE(form->EditTaxpayer());
    // Two openings show that the refusal came after the dialogs, not instead of them.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(KrCit8ValueOf(W.Cit.GetReturns(W.Y2025.Id).at(0).Values, QStringLiteral("P_148")), QStringLiteral("38000"));
}

TEST_F(KrCit8FormTest, ValuesTypedByHandTheTaxpayerAndTheAttachments)
{
    const auto form = W.Form();
    ASSERT_TRUE(form->NewReturn());
    QStringList offered;
    QString askedKey;
    TKrCit8ValueEdit answer;
    // Records what the window offered and asked for, then gives back the prepared answer. It is
    // held by reference, so assigning to answer before each call is enough to script the next
    // dialog.
    form->SetValueEditor([&](const QStringList& ACodes, const QString& AKey, TKrCit8ValueEdit& AEdit) {
        offered = ACodes;
        askedKey = AKey;
        AEdit = answer;
        return true;
    });

    // The three fields are the key, the typed value and a flag. The flag set to true asks to drop
    // the typed value and return to the calculated one.
    answer = {QStringLiteral("P_148"), QStringLiteral("40000"), false};
    ASSERT_TRUE(form->EditValue({QStringLiteral("CIT-8")}, QStringLiteral("P_148"))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Pozycja P_148 - zapisano wartość wpisaną ręcznie."))) << form->StatusText().toStdString();
    // The mark is what makes a later recalculation leave 40000 alone instead of putting 38000
    // back.
    EXPECT_TRUE(form->Current().IsManual(QStringLiteral("P_148")));
    EXPECT_EQ(KrCit8ValueOf(form->Current().Values, QStringLiteral("P_148")), QStringLiteral("40000"));

    // The focused row of the main grid gives the key when none is passed.
    for (int i = 0; i < GridRowCount(form->MainView()); ++i)
        if (Cell(form->MainView(), i, 1) == QStringLiteral("148"))
            form->MainView()->FocusRecord(i);
    EXPECT_EQ(form->SelectedKey(false), QStringLiteral("P_148"));
    answer = {QStringLiteral("P_148"), QString(), true};
    // An empty key makes the window take the focused row, and askedKey below shows which key it
    // passed to the dialog.
    ASSERT_TRUE(form->EditValue({QStringLiteral("CIT-8")}, QString()));
    EXPECT_EQ(askedKey, QStringLiteral("P_148"));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Pozycja P_148 - przywrócono wyliczenie.")));
    EXPECT_FALSE(form->Current().IsManual(QStringLiteral("P_148")));
    EXPECT_EQ(KrCit8ValueOf(form->Current().Values, QStringLiteral("P_148")), QStringLiteral("38000"));

    // An empty value typed with "Zapisz" drops the mark and the position is computed again.
    answer = {QStringLiteral("P_148"), QString(), false};
    // The flag is false, so the status speaks of a typed value even though the result is a
    // calculated one. An empty position cannot be held by hand, so 38000 comes back without a
    // mark.
    ASSERT_TRUE(form->EditValue({QStringLiteral("CIT-8")}, QStringLiteral("P_148")));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Pozycja P_148 - zapisano wartość wpisaną ręcznie.")));
    EXPECT_FALSE(form->Current().IsManual(QStringLiteral("P_148")));
    EXPECT_EQ(KrCit8ValueOf(form->Current().Values, QStringLiteral("P_148")), QStringLiteral("38000"));

    // The attachments: the dialog offers their parts; deleting one keeps the main form's manual values.
    answer = {QStringLiteral("ORD-ZU.P_13"), QStringLiteral("Uzasadnienie"), false};
    ASSERT_TRUE(form->EditValue(form->AttachmentPartCodes(), QString()));
    EXPECT_EQ(offered, form->AttachmentPartCodes());
    // A second manual value, this time in the main form. It has to survive the deletion of the
    // attachment below, which shows that the deletion goes by part.
    answer = {QStringLiteral("P_8"), QStringLiteral("1"), false};
    ASSERT_TRUE(form->EditValue({QStringLiteral("CIT-8")}, QString()));
    // The code is given in lower case and still matches ORD-ZU, whereas the question and the
    // status repeat it as it was passed.
    ASSERT_TRUE(form->DeleteAttachment(QStringLiteral("ord-zu")));
    EXPECT_EQ(W.Confirmed.value(0),
              QStringLiteral("Usunąć wartości wpisane ręcznie w załączniku ord-zu? Pozycje wyliczane z ksiąg zostaną wyliczone od nowa."));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Usunięto wartości załącznika ord-zu.")));
    // Read from the store, so the checks below cover what was saved and not just what the window
    // holds.
    const TKrCit8Return after = W.Find(form->Current().Id);
    EXPECT_FALSE(KrCit8HasValue(after.Values, QStringLiteral("ORD-ZU.P_13")));
    EXPECT_FALSE(after.IsManual(QStringLiteral("ORD-ZU.P_13")));
    EXPECT_EQ(KrCit8ValueOf(after.Values, QStringLiteral("P_8")), QStringLiteral("1"));
    EXPECT_TRUE(after.IsManual(QStringLiteral("P_8")));
    // The main form is not an attachment, and deleting it this way would empty the return itself.
    EXPECT_FALSE(form->DeleteAttachment(QStringLiteral("CIT-8")));

    // The taxpayer of a ready return: stored as a draft without XML, the amounts left as they were.
    TKrCit8Return ready = W.Find(form->Current().Id);
    // An amount that does not follow from the books, with the manual marks cleared so that nothing
    // protects it. If saving the taxpayer recalculated the return, the 1 would be replaced and the
    // check below would fail.
    KrCit8SetValue(ready.Values, QStringLiteral("P_259"), QStringLiteral("1"));
    ready.Manual.clear();
    ready.Xml = QStringLiteral("<Deklaracja/>");
    ready.State = c8sReady;
    W.Cit.SaveReturn(ready, QStringLiteral("anna"));
    form->RefreshData();
    ASSERT_TRUE(form->EditTaxpayer());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano dane podatnika."));
    // The stored XML holds the old taxpayer data, so it is dropped and the return has to go
    // through CreateXml again before it can be sent.
    EXPECT_EQ(form->Current().State, c8sDraft);
    EXPECT_TRUE(form->Current().Xml.isEmpty());
    EXPECT_EQ(KrCit8ValueOf(form->Current().Values, QStringLiteral("P_259")), QStringLiteral("1"));
    EXPECT_EQ(KrCit8ValueOf(form->Current().Values, QStringLiteral("Podmiot.KodPocztowy")), QStringLiteral("00-950"));
}

TEST_F(KrCit8FormTest, TheXmlIsStoredOnlyWhenTheSchemaAcceptsIt)
{
    const auto form = W.Form();
    ASSERT_TRUE(form->NewReturn());
    // Without the taxpayer's address the checks stop it before any XML.
    EXPECT_FALSE(form->CreateXml());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono XML - popraw błędy z listy uwag."));
    // Tab 2 is the list of remarks. The window switches to it so that the errors named in the
    // status are in view.
    EXPECT_EQ(form->Tabs()->currentIndex(), 2);
    EXPECT_FALSE(form->CheckReturn());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zeznanie ma błędy - popraw je przed utworzeniem XML."));
    // The world's editor fills in the address, after which the same check passes on otherwise
    // unchanged data.
    ASSERT_TRUE(form->EditTaxpayer());
    ASSERT_TRUE(form->CheckReturn());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Kontrola zeznania bez błędów (uwagi: "))) << form->StatusText().toStdString();

    // A check that refuses: nothing is stored.
    const QString refusal = QStringLiteral("Dokument niezgodny ze schematem CIT-8 (34): element P_1 brak.");
    form->SetSchemaCheck([&](const TKrCit8Form&, const QString&) { return refusal; });
    // Goes back to the first tab, because the earlier failure left the window on the remarks and
    // the switch would otherwise prove nothing.
    form->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(form->CreateXml());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono XML - popraw błędy z listy uwag."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Tabs()->currentIndex(), 2);
    const QStringList kinds = KrCit8IssueKinds(form->Issues());
    const QStringList texts = KrCit8IssueTexts(form->Issues());
    ASSERT_FALSE(texts.isEmpty());
    // The schema's refusal is added after the window's own remarks, so it is the last entry and
    // carries the error kind.
    EXPECT_EQ(kinds.last(), QStringLiteral("Błąd"));
    EXPECT_EQ(texts.last(), refusal);
    EXPECT_TRUE(NotesGridText(form->IssuesView()).contains(texts.last()));
    // A refused XML leaves the stored return as it was: still a draft, with no partial or rejected
    // text kept.
    TKrCit8Return stored = W.Find(form->Current().Id);
    EXPECT_EQ(stored.State, c8sDraft);
    EXPECT_TRUE(stored.Xml.isEmpty());

    // The program's own check, through the stand-in of KodyKrajowUE: the return becomes ready, the status names
    // the stand-in, and its XML is shown line by line.
    form->SetSchemaCheck([](const TKrCit8Form& AForm, const QString& AXml) { return CheckKrCit8Xml(AForm, AXml); });
    form->SetSchemaNote([](const TKrCit8Form& AForm) { return KrCit8SchemaNote(AForm); });
    ASSERT_TRUE(form->CreateXml()) << form->StatusText().toStdString() << KrCit8IssueTexts(form->Issues()).join(u'|').toStdString();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Utworzono XML zeznania zgodny ze schematem CIT-8 (34) (sprawdzono ze schematem zastępczym "
                                                    "KodyKrajowUE_v3-0E) - zeznanie gotowe do wysyłki."));
    stored = W.Find(form->Current().Id);
    EXPECT_EQ(stored.State, c8sReady);
    // Building the XML again from the stored return gives the same text, so the stored XML matches
    // the stored values and does not depend on the return's state.
    EXPECT_EQ(stored.Xml, BuildKrCit8Xml(Form34(), stored));
    EXPECT_EQ(GridRowCount(form->XmlView()), KrCit8XmlLines(stored.Xml).size());
    EXPECT_TRUE(form->SendButton()->isEnabled());

    // A recalculation makes it a draft again; an outdated form is stored but named in the status.
    ASSERT_TRUE(form->Recalculate());
    EXPECT_EQ(form->Current().State, c8sDraft);
    EXPECT_TRUE(form->Current().Xml.isEmpty());
    // A newer official form does not stop the XML from being made, but it does stop the sending.
    // The checker is set for the whole program, not for this window.
    SetKrFormChecker([](const QString&, const QString&, const QString&, TDateTime, TDateTime) {
        TKrFormCheck c;
        c.State = kfsNewer;
        c.Text = QStringLiteral("obowiązuje nowszy wzór");
        return c;
    });
    const bool created = form->CreateXml();
    const bool sent = form->Send();
    // Both results are kept in variables so that the checker is reset before anything is compared.
    // Left in place, it would affect the tests that run after this one.
    SetKrFormChecker(nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(form->Current().State, c8sReady);
    EXPECT_TRUE(KrCit8IssueTexts(form->Issues()).contains(QStringLiteral("obowiązuje nowszy wzór")));
    EXPECT_FALSE(sent);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie wysłano - obowiązuje nowszy wzór"));
    // The refusal comes before the gateway is asked, so no request was recorded.
    EXPECT_TRUE(W.Gateway->Sent.isEmpty());
}

TEST_F(KrCit8FormTest, FilesViewsAndThePrintout)
{
    // Three lines ending in CR LF. The final line break must not produce a fourth, empty row in
    // the XML view.
    W.Ready("<Deklaracja>\r\n  <P_148>38000</P_148>\r\n</Deklaracja>\r\n");
    const auto form = W.Form();
    QString savedName, savedText, viewed, printed;
    form->SetFileSaver([&](const QString& AName, const QString& AText) {
        savedName = AName;
        savedText = AText;
        return true;
    });
    ASSERT_TRUE(form->SaveFile());
    // The name is built from the form code, the NIP and the year, so files of different companies
    // or years do not overwrite one another.
    EXPECT_EQ(savedName, QStringLiteral("CIT-8_5260250274_2025.xml"));
    EXPECT_EQ(savedText, form->Current().Xml);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik XML zeznania."));
    EXPECT_EQ(GridRowCount(form->XmlView()), 3);

    form->SetViewer([&](const QString& ATitle, const QString&) { viewed = ATitle; });
    ASSERT_TRUE(form->ViewXml());
    EXPECT_EQ(viewed, QStringLiteral("Złożenie zeznania CIT-8 (34) - 2025"));
    // A viewer that throws must not bring down the window: the exception is caught, its text goes
    // into the status and the call returns false.
    form->SetViewer([](const QString&, const QString&) { throw Exception(QStringLiteral("brak arkusza stylów")); });
    EXPECT_FALSE(form->ViewXml());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wizualizacja niedostępna: brak arkusza stylów"));

    form->SetPrintProc([&](const TPrintDocument& ADocument) { printed = ADocument.Title; });
    ASSERT_TRUE(form->Print());
    EXPECT_EQ(printed, QStringLiteral("Zeznanie CIT-8 (34)"));

    // The default saver writes the file whole, UTF-8 without a byte-order mark, over an older one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CIT-8.xml"));
    // The first text is longer than the second on purpose. If the older file were written over
    // without being cut, its tail would remain and the byte comparison below would fail.
    SaveKrCit8File(QStringLiteral("<a>dłuższy tekst</a>"), path);
    SaveKrCit8File(QStringLiteral("<ż/>"), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("<ż/>").toUtf8());
    // Masks the permissions to the read rights of the group and of others and expects none of
    // them, so the saved file is not readable by other accounts.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // The path is an existing directory, which cannot be written as a file, so the failure has to
    // surface as the module's own exception with a readable message.
    EXPECT_TRUE(MessageOf<EKrCit8Error>([&] { SaveKrCit8File(QStringLiteral("x"), dir.path()); })
                    .startsWith(QStringLiteral("Nie zapisano pliku ")));
}

TEST_F(KrCit8FormTest, CorrectionsAndDeletion)
{
    // Sent to the test gateway, so the office does not have it: there is nothing to correct, and
    // deletion is the way forward.
    const TKrCit8Return test = W.Sent(QStringLiteral("T-1"), kgwTest);
    {
        // The inner block closes this window before the next return is stored, so the second half
        // starts with a fresh one.
        const auto form = W.Form();
        EXPECT_FALSE(form->CorrectionButton()->isEnabled());
        EXPECT_TRUE(form->DeleteButton()->isEnabled());
        EXPECT_FALSE(form->CreateCorrection());
        EXPECT_EQ(form->StatusText(),
                  QStringLiteral("Zeznanie wysłano na bramkę testową - nie trafiło do urzędu; usuń je i wyślij zeznanie na bramkę produkcyjną."));
        ASSERT_TRUE(form->DeleteReturn());
        EXPECT_EQ(W.Confirmed.value(0), QStringLiteral("Usunąć Złożenie zeznania CIT-8 (34) (stan: Wysłane, bramka testowa)?"));
        EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto: Złożenie zeznania CIT-8 (34)."));
        EXPECT_TRUE(W.Cit.GetReturns(W.Y2025.Id).isEmpty());
        (void)test;
    }

    // The same state but on the production gateway, and the two buttons trade places: the return
    // can no longer be deleted and a correction is allowed.
    TKrCit8Return filing = W.Sent(QStringLiteral("P-1"));
    filing.Manual = QStringList();
    const auto form = W.Form();
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    EXPECT_FALSE(form->DeleteReturn());
    ASSERT_TRUE(form->CreateCorrection()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Utworzono korektę zeznania - wprowadź zmiany i utwórz XML.")));
    const TKrCit8Return c = form->Current();
    EXPECT_EQ(c.Purpose, c8pCorrection);
    // The correction starts as a draft of its own that points at the filing. It copies the
    // taxpayer data and takes no reference from it.
    EXPECT_EQ(c.CorrectedId, filing.Id);
    EXPECT_EQ(c.State, c8sDraft);
    EXPECT_TRUE(c.Reference.isEmpty());
    EXPECT_EQ(KrCit8ValueOf(c.Values, QStringLiteral("Naglowek.KodUrzedu")), QStringLiteral("1471"));
    // No second correction while this one waits, even when rejected.
    W.Cit.SetReturnSent(c.Id, QStringLiteral("P-2"), D(2026, 3, 5), QStringLiteral("anna"), kgwProduction, ksmAuthData);
    // A rejected correction still has to be sent again or deleted, so it counts as one waiting to
    // be sent and blocks another.
    W.Cit.SetReturnStatus(c.Id, c8sRejected, QStringLiteral("Błąd"), QString(), QStringLiteral("anna"), 409);
    form->RefreshData();
    // The refresh keeps the correction selected, so the filing has to be chosen before a new
    // correction can be asked for.
    ASSERT_TRUE(form->SelectReturn(filing.Id));
    EXPECT_FALSE(form->CreateCorrection());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Rok ma zeznanie przed wysyłką (Korekta zeznania CIT-8 (34)) - wyślij je albo usuń przed nową korektą."));
    ASSERT_TRUE(form->SelectReturn(c.Id));
    // Unlike the filing on production, a rejected return was not taken by the office, so it may be
    // deleted even though it has a reference.
    ASSERT_TRUE(form->DeleteReturn());
    EXPECT_EQ(form->Current().Id, filing.Id);
}

TEST_F(KrCit8FormTest, SendingAReadyReturn)
{
    const TKrCit8Return ready = W.Ready();
    const auto form = W.Form();
    ASSERT_EQ(form->Current().Id, ready.Id);
    ASSERT_TRUE(form->SendButton()->isEnabled());

    // A cancelled sending is the user's choice, so the status is no error and the return stays
    // ready for another attempt.
    W.Gateway->SendResult = KrSubmissionCancelled();
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Anulowano wysyłkę zeznania."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(W.Find(ready.Id).State, c8sReady);
    ASSERT_EQ(W.Gateway->Sent.size(), 1);
    // Refers into the list of kept requests, which the next sending may move in memory. Its fields
    // are therefore checked before Send is called again.
    const TKrSubmissionRequest& request = W.Gateway->Sent[0];
    EXPECT_EQ(request.Structure, QStringLiteral("CIT-8"));
    EXPECT_EQ(request.CompanyId, W.Firm.Id);
    EXPECT_EQ(request.Title, QStringLiteral("Złożenie zeznania CIT-8 (34) - rok 2025"));
    EXPECT_EQ(request.FileName, QStringLiteral("CIT-8_5260250274_2025.xml"));
    EXPECT_EQ(request.Xml, ready.Xml);
    EXPECT_FALSE(request.Correction);

    // A reference made of spaces counts as none, even when the gateway reports the document as
    // sent. In the second row the message is trimmed and the code is put before it, so 401 and the
    // padded text become „401 - Błąd podpisu”.
    const struct {
        const char* Case;
        TKrSubmissionResult Result;
        QString Status;
    } failures[] = {
        {"sent without a reference", Answer(kssSent, QStringLiteral("   "), QStringLiteral("brak numeru")), QStringLiteral("Nie wysłano zeznania: brak numeru")},
        {"a gateway error", [] {
             TKrSubmissionResult r = Answer(kssError, QString(), QStringLiteral(" Błąd podpisu "));
             r.Code = 401;
             return r;
         }(),
         QStringLiteral("Nie wysłano zeznania: 401 - Błąd podpisu")},
    };
    for (const auto& c : failures) {
        W.Gateway->SendResult = c.Result;
        EXPECT_FALSE(form->Send()) << c.Case;
        EXPECT_EQ(form->StatusText(), c.Status) << c.Case;
        EXPECT_TRUE(form->StatusIsError()) << c.Case;
        // The return has to stay ready after every failure, or the user could not try again.
        EXPECT_EQ(W.Find(ready.Id).State, c8sReady) << c.Case;
    }

    // The schema check runs again before the gateway is asked.
    W.SchemaAnswer = QStringLiteral("element P_1 nieoczekiwany");
    // Emptied so that the check below speaks of this attempt alone, since the earlier attempts
    // were all recorded.
    W.Gateway->Sent.clear();
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie wysłano - XML zeznania niezgodny ze schematem (utwórz XML ponownie): element P_1 nieoczekiwany"));
    EXPECT_TRUE(W.Gateway->Sent.isEmpty());
    // The refusal would otherwise also stop the successful sending that follows.
    W.SchemaAnswer.clear();

    W.Gateway->SendResult = Answer(kssSent, QStringLiteral("REF-CIT-1"));
    ASSERT_TRUE(form->Send()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Wysłano zeznanie (bramka produkcyjna, dane autoryzujące) - numer referencyjny REF-CIT-1. Sprawdź stan, aby pobrać UPO."));
    const TKrCit8Return sent = W.Find(ready.Id);
    EXPECT_EQ(sent.State, c8sSent);
    EXPECT_EQ(sent.Reference, QStringLiteral("REF-CIT-1"));
    // The time comes from the window's clock, not from the database or the gateway, which is why
    // it can be compared exactly.
    EXPECT_EQ(sent.SentAt, EncodeDateTime(2026, 3, 15, 10, 0, 0, 0));
    EXPECT_EQ(sent.SignMethod, ksmAuthData);
    EXPECT_EQ(form->Current().State, c8sSent);
    // The reference is logged as well as stored, because it is the key to the receipt.
    EXPECT_FALSE(TestLogLines(QStringLiteral("numer referencyjny REF-CIT-1")).isEmpty());
    EXPECT_TRUE(form->StatusButton()->isEnabled());
    EXPECT_TRUE(form->CorrectionButton()->isEnabled());
}

TEST_F(KrCit8FormTest, AReferenceTheStoreCouldNotKeepIsNamedAndLogged)
{
    const TKrCit8Return ready = W.Ready();
    // Opened before the other sending is written, so the window goes on holding a copy in the
    // ready state and lets the user send it.
    const auto form = W.Form();
    // Another workstation sent the same return meanwhile.
    W.Cit.SetReturnSent(ready.Id, QStringLiteral("REF-OTHER"), D(2026, 3, 14), QStringLiteral("ola"), kgwProduction, ksmAuthData);
    W.Gateway->SendResult = Answer(kssSent, QStringLiteral("REF-LOST"));
    // The gateway has taken the document, yet the store refuses a second sending. The result is
    // false, and the status gives both the new reference and the reason.
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zeznanie wysłano (numer referencyjny REF-LOST), ale nie zapisano tego w programie: "
                                                 "Zeznanie w stanie „Wysłane” zostało już wysłane."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(TestLogLines(QStringLiteral("numer referencyjny REF-LOST")).isEmpty());
    // The first reference is not overwritten. REF-LOST is then found in the status and the log,
    // which is why both are checked.
    EXPECT_EQ(W.Find(ready.Id).Reference, QStringLiteral("REF-OTHER"));
}

TEST_F(KrCit8FormTest, TheStatusIsAskedOffTheWindowThread)
{
    const TKrCit8Return sent = W.Sent(QStringLiteral("REF-9"));
    const auto form = W.Form();
    ASSERT_TRUE(form->StatusButton()->isEnabled());

    W.Gateway->StatusResult = Answer(kssInProgress, QStringLiteral("REF-9"), QStringLiteral("Dokument w trakcie przetwarzania"));
    W.Gateway->StatusResult.Code = 302;
    // True means that the gateway answered, not that the document was accepted. The return stays
    // sent and can be asked about again.
    ASSERT_TRUE(form->CheckStatus());
    EXPECT_TRUE(W.Gateway->AskedOffTheWindowThread);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zeznanie w trakcie przetwarzania: 302 - Dokument w trakcie przetwarzania. Sprawdź stan później."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(W.Find(sent.Id).State, c8sSent);

    W.Gateway->StatusResult = Answer(kssError, QString(), QStringLiteral("Brak połączenia"));
    // A connection error says nothing about the document, so the call fails and the stored state
    // is left unchanged.
    EXPECT_FALSE(form->CheckStatus());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie sprawdzono stanu wysyłki: Brak połączenia"));

    // An answer that comes late is cut short with the wait window's button: nothing is stored.
    W.Gateway->StatusResult = Answer(kssAccepted, QStringLiteral("REF-9"), QStringLiteral("Przyjęto"));
    // The prepared answer would accept the return and bring a receipt. If the window used it after
    // the cancel, the stored state would change and the checks below would notice.
    W.Gateway->StatusResult.Upo = Cit8Upo(QStringLiteral("REF-9"));
    W.Gateway->Late = true;
    // CheckStatus does not return until the wait ends, so the click has to come from a timer that
    // fires while the window's wait still handles events. It tries every 50 ms, until the cancel
    // button is visible and enabled.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmAppBackgroundWork*>(w); f && f->isVisible() && f->CancelButton() && f->CancelButton()->isEnabled())
                QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
    });
    watch.start();
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(form->CheckStatus());
    watch.stop();
    // Switched off before the next check, which would otherwise wait as well.
    W.Gateway->Late = false;
    // Measures the time so that a cancel which merely waited for the answer and then threw it away
    // would fail.
    EXPECT_TRUE(EndedByTheStopRequest(0, took.elapsed())) << "the late answer was waited for";
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przerwano sprawdzanie stanu zeznania - stan nie zmienił się."));
    EXPECT_EQ(W.Find(sent.Id).State, c8sSent);
    EXPECT_TRUE(W.Find(sent.Id).Upo.isEmpty());

    // The same prepared answer is now used, which shows that the cancelled check left the return
    // fit to be asked about again.
    ASSERT_TRUE(form->CheckStatus());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zeznanie przyjęte - zapisano UPO (Podgląd UPO - wydruk, Zapisz UPO... - plik)."));
    EXPECT_EQ(W.Find(sent.Id).State, c8sAccepted);
    EXPECT_TRUE(form->UpoViewButton()->isEnabled());
}

TEST_F(KrCit8FormTest, ARejectionOfAFilingNamesTheCorrection)
{
    const TKrCit8Return sent = W.Sent(QStringLiteral("REF-411"));
    const auto form = W.Form();
    W.Gateway->StatusResult = Answer(kssRejected, QStringLiteral("REF-411"), QStringLiteral("Istnieje już złożone zeznanie"));
    // For a filing this code means that the year already has one, so the window adds the advice to
    // send a correction to the gateway's own message.
    W.Gateway->StatusResult.Code = 411;
    ASSERT_TRUE(form->CheckStatus());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zeznanie odrzucone: 411 - Istnieje już złożone zeznanie - zeznanie za ten rok już złożono, "
                                                 "wyślij korektę. Popraw zeznanie i wyślij ponownie."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(W.Find(sent.Id).State, c8sRejected);
    // A rejected return can be worked on again, unlike one that is waiting for its status.
    EXPECT_TRUE(form->RecalculateButton()->isEnabled());
}

TEST_F(KrCit8FormTest, AReceiptFromAFileIsTakenOnlyForThisSending)
{
    const TKrCit8Return sent = W.Sent(QStringLiteral("REF-5"));
    // Edit without the send right: the receipt can be loaded, the gateway not used.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("KR_CIT:podglad"), QStringLiteral("KR_CIT:edycja")});
    // The rights given to the window match those of the session user installed above: view and
    // edit, without send. Loading a receipt needs the edit right, asking the gateway the send
    // right.
    const auto form = W.Form(TUserPermissions{upView, upEdit});
    EXPECT_FALSE(form->SendButton()->isEnabled());
    EXPECT_FALSE(form->StatusButton()->isEnabled());
    EXPECT_TRUE(form->UpoButton()->isEnabled());
    EXPECT_FALSE(form->CheckStatus());
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(upSend));

    // Every case has to leave the return sent. The root element decides whether a file is a
    // receipt, so neither the word alone nor another document with the same number will do. A
    // document type is refused even though its entity would expand to REF-5. The last case is a
    // valid receipt padded with as many spaces as the size limit, so it exceeds the limit by the
    // receipt's own length.
    const struct {
        const char* Case;
        QString Text;
        QString Status;
    } refused[] = {
        {"no receipt at all", QStringLiteral("<Deklaracja><NumerReferencyjny>REF-5</NumerReferencyjny></Deklaracja>"), KrCit8NotUpoMessage()},
        {"the word alone", QStringLiteral("Potwierdzenie NumerReferencyjny REF-5"), KrCit8NotUpoMessage()},
        {"a receipt without a number", Cit8Upo(QString()), KrCit8NotUpoMessage()},
        {"a document type", QStringLiteral("<!DOCTYPE Potwierdzenie [<!ENTITY r \"REF-5\">]><Potwierdzenie><NumerReferencyjny>&r;</NumerReferencyjny></Potwierdzenie>"),
         KrCit8NotUpoMessage()},
        {"another sending's receipt", Cit8Upo(QStringLiteral("REF-6")),
         QStringLiteral("Plik UPO dotyczy innej wysyłki (numer referencyjny REF-6) - nie wczytano.")},
        {"too large", Cit8Upo(QStringLiteral("REF-5")) + QString(int(KrCit8UpoMaxBytes), u' '), KrCit8NotUpoMessage()},
    };
    for (const auto& c : refused) {
        form->SetUpoLoader([&] { return c.Text; });
        EXPECT_FALSE(form->LoadUpo()) << c.Case;
        EXPECT_EQ(form->StatusText(), c.Status) << c.Case;
        EXPECT_TRUE(form->StatusIsError()) << c.Case;
        EXPECT_EQ(W.Find(sent.Id).State, c8sSent) << c.Case;
    }
    // Blank text means that no file was chosen or that it was empty, so nothing is loaded.
    form->SetUpoLoader([] { return QStringLiteral("   "); });
    EXPECT_FALSE(form->LoadUpo());

    // Spaces around the number are ignored when it is compared with REF-5, but the receipt is
    // stored exactly as loaded, spaces included.
    form->SetUpoLoader([] { return Cit8Upo(QStringLiteral(" REF-5 ")); });
    ASSERT_TRUE(form->LoadUpo()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano UPO - zeznanie przyjęte."));
    const TKrCit8Return accepted = W.Find(sent.Id);
    EXPECT_EQ(accepted.State, c8sAccepted);
    EXPECT_EQ(accepted.StatusMessage, QStringLiteral("UPO wczytane z pliku"));
    // No gateway was asked, so there is no code to keep, and the message records where the receipt
    // came from.
    EXPECT_EQ(accepted.StatusCode, 0);
    EXPECT_EQ(accepted.Upo, Cit8Upo(QStringLiteral(" REF-5 ")));

    QString title, saved;
    form->SetUpoViewer([&](const QString& ATitle, const QString&) { title = ATitle; });
    ASSERT_TRUE(form->ViewUpo());
    EXPECT_EQ(title, QStringLiteral("UPO - Złożenie zeznania CIT-8 (34) - rok 2025"));
    // As with the XML, a receipt that cannot be displayed gives an error in the status and the
    // window stays usable.
    form->SetUpoViewer([](const QString&, const QString&) { throw Exception(QStringLiteral("nieznany wzór UPO")); });
    EXPECT_FALSE(form->ViewUpo());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podgląd UPO niedostępny: nieznany wzór UPO"));
    form->SetFileSaver([&](const QString& AName, const QString&) {
        saved = AName;
        return true;
    });
    ASSERT_TRUE(form->SaveUpo());
    EXPECT_EQ(saved, QStringLiteral("UPO_CIT-8_5260250274_2025.xml"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano UPO zeznania."));
}

TEST_F(KrCit8FormTest, WithoutTheSendRightNothingGoesOut)
{
    W.Ready();
    // The rights to add and edit are given on purpose, to show that they do not imply sending.
    const auto form = W.Form(TUserPermissions{upView, upEdit, upAdd});
    EXPECT_FALSE(form->SendButton()->isEnabled());
    // Calls the method past its disabled button. The right is checked in Send itself, and the
    // empty list of requests shows that this happens before the gateway.
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(upSend));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(W.Gateway->Sent.isEmpty());
}

// Through the program's own sending service against the fake e-Deklaracje: the send panel sends the
// return signed, asks its status until the receipt comes, then shows and saves the receipt.
TEST_F(KrCit8FormTest, ThePanelSendsAsksAndReadsTheReceiptThroughEDeclarations)
{
    // Declared first, so the fake server is there before the service is used and outlives the
    // window.
    TEDeclarationFakeServer fake;
    auto submission = std::make_shared<TKrGatewaySubmission>(&W.Companies);
    // Takes the place of the options dialog: it chooses the qualified signature, supplies a test
    // signer and returns true to go on.
    submission->SetOptionsFunc([](TKrGatewaySubmission&, const TKrSubmissionRequest&, TKrSendOptions& AOptions) {
        AOptions.Method = ksmQualified;
        AOptions.Signer = TJpkTestSigner::Create(false);
        return true;
    });
    // The window still has the world's schema hook, which accepts this text, so the XML need not
    // be complete. Its P_148 is looked for later in the document that reached the server.
    const TKrCit8Return ready = W.Ready(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Deklaracja xmlns=\"http://crd.gov.pl/wzor/2025/01/17/13470/\"><Naglowek>"
        "<KodFormularza kodSystemowy=\"CIT-8 (34)\" kodPodatku=\"CIT\" wersjaSchemy=\"1-0E\">CIT-8</KodFormularza><Rok>2025</Rok>"
        "</Naglowek><Podmiot1><NIP>5260250274</NIP></Podmiot1><PozycjeSzczegolowe><P_148>38000</P_148></PozycjeSzczegolowe></Deklaracja>\n");
    const auto form = W.Form();
    // Replaces the service after the window was built, and the send panel has to follow. If it
    // kept the old one, the fake gateway would take the click and the server would see no call.
    form->SetSubmission(submission);
    EXPECT_EQ(form->SendPanel().Submission(), submission);
    EXPECT_EQ(form->SendPanel().StatusButton(), form->StatusButton());
    ASSERT_EQ(form->Current().Id, ready.Id);

    // The real button is clicked, which also covers its connection to the panel and not just the
    // Send method.
    QTest::mouseClick(form->SendButton(), Qt::LeftButton);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano zeznanie (bramka produkcyjna, %1) - numer referencyjny REF-E-DEKL-0001. "
                                                 "Sprawdź stan, aby pobrać UPO.")
                                      .arg(KrSignMethodCaption(ksmQualified)));
    ASSERT_FALSE(fake.Calls().isEmpty());
    EXPECT_EQ(fake.Calls().last().Operation, QStringLiteral("sendDocument"));
    EXPECT_TRUE(fake.Calls().last().Document.contains("<P_148>38000</P_148>"));
    EXPECT_EQ(W.Find(ready.Id).State, c8sSent);

    // Code 302 means that processing goes on, so the return stays sent. The server's record of the
    // call shows that the stored reference was used for the question.
    fake.SetUpoAnswer({302, QStringLiteral("Dokument w trakcie przetwarzania"), QString(), QString()});
    QTest::mouseClick(form->StatusButton(), Qt::LeftButton);
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zeznanie w trakcie przetwarzania: 302 - "))) << form->StatusText().toStdString();
    EXPECT_EQ(fake.Calls().last().RefId, QStringLiteral("REF-E-DEKL-0001"));
    EXPECT_EQ(W.Find(ready.Id).State, c8sSent);

    // With code 200 and the text fields empty, the server still delivers a receipt. It carries the
    // reference given at sending, which ties it to this return.
    fake.SetUpoAnswer({200, QString(), QString(), QString()});
    QTest::mouseClick(form->StatusButton(), Qt::LeftButton);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zeznanie przyjęte - zapisano UPO (Podgląd UPO - wydruk, Zapisz UPO... - plik)."));
    const TKrCit8Return accepted = W.Find(ready.Id);
    EXPECT_EQ(accepted.State, c8sAccepted);
    EXPECT_TRUE(accepted.Upo.contains(QStringLiteral("REF-E-DEKL-0001")));

    const TOfficialUpoClicks clicks = ClickUpoViewAndSave(*form);
    // The viewer and the saver both have to get the stored receipt unchanged.
    EXPECT_EQ(clicks.Viewed, accepted.Upo);
    EXPECT_EQ(clicks.SavedText, accepted.Upo);
    EXPECT_EQ(clicks.SavedName, QStringLiteral("UPO_CIT-8_5260250274_2025.xml"));
}

// A return of 2025 recalculated, checked by the program's own schema set (through the stand-in of
// KodyKrajowUE, named in the status), sent signed to the e-Deklaracje fake, and its UPO read with
// "Sprawdź stan".
TEST_F(KrCit8FormTest, AReturnOf2025IsSentToTheGatewayAndItsUpoIsRead)
{
    TEDeclarationFakeServer gateway;
    auto submission = std::make_shared<TKrGatewaySubmission>(&W.Companies);
    // Fixes the signing time to the moment of the window's clock, so the signed document does not
    // depend on the day the test runs.
    submission->SetSigningTime([] { return EncodeDateTime(2026, 3, 15, 10, 0, 0, 0); });
    // Chooses the signature as in the test above and also checks that the request names the CIT-8
    // structure.
    submission->SetOptionsFunc([](TKrGatewaySubmission&, const TKrSubmissionRequest& ARequest, TKrSendOptions& AOptions) {
        EXPECT_EQ(ARequest.Structure, QStringLiteral("CIT-8"));
        AOptions.Method = ksmQualified;
        AOptions.Signer = TJpkTestSigner::Create(false);
        return true;
    });
    const TKrCit8Return stored = W.Stored({{"P_148", "38000"}});
    // The service is given at construction here, so this window has no contact with the fake
    // gateway at all.
    const auto form = W.Form(Cit8AllRights, W.Y2025.Id, nullptr, submission);
    // Replaces the hook that accepts everything, so the XML built from this return really has to
    // pass the schema.
    form->SetSchemaCheck([](const TKrCit8Form& AForm, const QString& AXml) { return CheckKrCit8Xml(AForm, AXml); });
    form->SetSchemaNote([](const TKrCit8Form& AForm) { return KrCit8SchemaNote(AForm); });
    ASSERT_EQ(form->Current().Id, stored.Id);
    // The order is fixed: a recalculation drops the XML and returns to draft, so it has to come
    // before CreateXml, and Send needs the ready state that CreateXml leaves.
    ASSERT_TRUE(form->Recalculate()) << form->StatusText().toStdString();
    ASSERT_TRUE(form->CreateXml()) << form->StatusText().toStdString() << KrCit8IssueTexts(form->Issues()).join(u'|').toStdString();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Utworzono XML zeznania zgodny ze schematem CIT-8 (34) (sprawdzono ze schematem zastępczym "
                                                    "KodyKrajowUE_v3-0E) - zeznanie gotowe do wysyłki."));
    ASSERT_TRUE(form->SendButton()->isEnabled());
    ASSERT_TRUE(form->Send()) << form->StatusText().toStdString();
    ASSERT_FALSE(gateway.Calls().isEmpty());
    EXPECT_EQ(gateway.Calls().last().Operation, QStringLiteral("sendDocument"));
    // The amount worked out from the books is found in the document the server received, so it
    // came unchanged through the calculation, the XML and the signing.
    EXPECT_TRUE(gateway.Calls().last().Document.contains("<P_148>38000</P_148>"));
    EXPECT_EQ(W.Find(stored.Id).State, c8sSent);
    EXPECT_EQ(W.Find(stored.Id).Reference, QStringLiteral("REF-E-DEKL-0001"));

    // Set after the sending, so the reference is already stored and the status check that follows
    // can fetch its receipt at the first attempt.
    gateway.SetUpoAnswer({200, QString(), QString(), QString()});
    ASSERT_TRUE(form->StatusButton()->isEnabled());
    ASSERT_TRUE(form->CheckStatus()) << form->StatusText().toStdString();
    const TKrCit8Return accepted = W.Find(stored.Id);
    EXPECT_EQ(accepted.State, c8sAccepted);
    EXPECT_TRUE(accepted.Upo.contains(QStringLiteral("REF-E-DEKL-0001")));
    EXPECT_TRUE(form->UpoViewButton()->isEnabled());
}
