// The fixed-asset card on a temporary database with the real register, driven the way a user does.

#include "assets/windows/uFixedAssetForm.h"
#include "assets/windows/tests/KstNoticeCheck.h"

#include "assets/windows/tests/AssetWindowsTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "platform/testing/MessageOf.h"
#include "ui/testing/uAppWindowChecks.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The day the register keeps the company's assets from.
class TCardCompanyData : public IFixedAssetCompanyData {
public:
    // Zero stands for a company without a transition day. A test may set it after the register has
    // been built, because both hold the same object.
    TDateTime Transition = 0;
    // The one value is kept in memory, so there is no table to create.
    void CreateSchema() override {}
    TDateTime TransitionDate(qint32) override { return Transition; }
    QString OwnersText(qint32, const TDepreciationEntries&) override { return QString(); }
};

// Wraps the registration in a constructor so that it can run as a member initialiser, at a fixed
// place in the order of construction.
struct TCardSteps {
    TCardSteps() { RegisterFixedAssetMigrations(); }
};

// The common ground of the tests and of the window samples. Members are built in the order of
// declaration and destroyed in reverse, and that order matters: the migrations are registered
// before the database is built, the company is added to a finished database, and the two
// repositories, which point at its connection, are destroyed before it.
struct TCardBase {
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TCardSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    // Kept here as well as handed to the register, so that a test can change the transition day
    // through this pointer.
    std::shared_ptr<TCardCompanyData> CompanyData = std::make_shared<TCardCompanyData>();
    TXmlSchemaRepository Schemas{&Db.Connection()};
    // Must stay below Db, CompanyData and Schemas: it takes the first two on construction and a
    // pointer to the third in the constructor's body.
    TFixedAssetRepository Repo{&Db.Connection(), CompanyData};

    // AWithClassification false: only the rate list is installed, as the program ships it; AWithRates false
    // too: the store holds neither and the program's own copy is used.
    explicit TCardBase(bool AWithClassification = true, bool AWithRates = true)
    {
        // The session user is shared by the whole process, and the register checks the user's
        // right at each save, so it has to be set before a test stores anything.
        SetSessionUser(User);
        // The table must exist before AddText writes a list into it.
        Schemas.CreateSchema();
        // Three levels of symbols, of one, two and three digits. An asset carries a third-level
        // symbol: 491 for the laptop, which is why that branch has to be here.
        if (AWithClassification)
            AddText(QStringLiteral("KST"), QString::fromUtf8("symbol;poziom;nazwa\n0;1;GRUNTY\n01;2;GRUNTY ROLNE\n010;3;Grunty orne\n"
                                                           "1;1;BUDYNKI I LOKALE\n11;2;BUDYNKI MIESZKALNE\n110;3;Budynki mieszkalne\n"
                                                           "4;1;MASZYNY\n49;2;POZOSTAŁE MASZYNY\n491;3;Zespoły komputerowe\n"
                                                           "7;1;ŚRODKI TRANSPORTU\n74;2;POJAZDY MECHANICZNE\n741;3;Samochody osobowe\n"));
        // Symbol 491 has two rows, at 20 and at 30, so the catalogue has to choose a default among
        // them; 741 has one.
        if (AWithRates)
            AddText(QStringLiteral("KST_STAWKI"), QString::fromUtf8("pozycja;stawka;symbol;zakres;nazwa\n01;20;491;C;Zespoły komputerowe\n"
                                                                      "02;30;491;W;Komputery przenośne\n07;20;741;C;Samochody osobowe\n"));
        Repo.SetSchemas(&Schemas);
        // A fixed day keeps the results independent of the clock. The tests' blank cards are
        // created with the same 14.03.2025.
        Repo.SetToday(EncodeDate(2025, 3, 14));
    }

    void AddText(const QString& AStructure, const QString& AContent) { AddAssetSchemaText(Schemas, AStructure, AContent); }
    // Clears the process-wide user, so a test that signed in somebody else leaves nothing behind
    // for the next one.
    ~TCardBase() { SetSessionUser(nullptr); }

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    TUser Jan() { return AssetTestJan(); }

    // The 12 000 zł laptop at 20 %, in use from 10.03.2025: 200 zł a month from April.
    TFixedAsset Laptop()
    {
        // This date decides the whole plan: use in March 2025 puts the first write-off in April,
        // and 60 months of 200 zł end in March 2030.
        TFixedAsset a = NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 10));
        a.InventoryNumber = QStringLiteral("ST/2025/001");
        a.Name = QStringLiteral("Laptop");
        // Has to be one of the symbols installed by the constructor if the card is to find it in
        // its list.
        a.KstSymbol = QStringLiteral("491");
        a.InitialValue = Currency::FromInt(12000);
        // Equal to the first listed rate of 491. A rate above the list would be refused at the
        // save.
        a.Rate = Currency::FromInt(20);
        return a;
    }

    // Works on its own copy: Save writes the new id into it and the copy is returned. The caller's
    // asset keeps an Id of 0 unless the result is assigned back, as in "a = Stored(a)".
    TFixedAsset Stored(TFixedAsset AAsset)
    {
        Repo.Save(AAsset);
        return AAsset;
    }

    // The form has no parent, so the returned pointer owns it. It keeps a pointer to Repo and
    // therefore must not outlive this base. AAsset decides the state it opens in: with Id 0 it is
    // a new card, otherwise a saved one.
    std::unique_ptr<TfrmFixedAsset> Card(const TFixedAsset& AAsset, bool ACanEdit = true)
    {
        auto w = std::make_unique<TfrmFixedAsset>(nullptr, &Repo, AAsset, Company(), Jan(), ACanEdit);
        // Replaces printing with a step that does nothing. A test interested in the document
        // installs its own function over this one.
        w->PrintProc() = [](const TPrintDocument&) {};
        return w;
    }

    // AFrom is joined to the statement as it stands, so pass a literal table name, with a
    // condition after it if needed. A COUNT yields one row even for an empty table, so the field
    // can be read without checking for a record.
    qint64 Count(const QString& AFrom)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + AFrom);
        q.Open();
        return q.Fields(0).AsInt64();
    }
};

// Both lists are installed. googletest builds a new fixture for each test, so each one starts with
// an empty register in a database of its own.
class FixedAssetFormTest : public ::testing::Test, protected TCardBase {};

class FixedAssetNoClassificationTest : public ::testing::Test, protected TCardBase {
protected:
    // The rate list without the classification: the card has no symbols to offer, yet rates can
    // still be looked up.
    FixedAssetNoClassificationTest() : TCardBase(false) {}
};

class FixedAssetShippedRatesTest : public ::testing::Test, protected TCardBase {
protected:
    // Neither list is in the store, so the rates come from the program's own copy.
    FixedAssetShippedRatesTest() : TCardBase(false, false) {}
};

// Returns the first item whose text begins with the prefix, or -1. The order of the items and a
// closing space both matter: "0" stops at the first symbol starting with that digit, while "491 "
// matches the whole symbol and not a longer one.
int KstIndex(TfrmFixedAsset* AForm, const QString& APrefix)
{
    for (int i = 0; i < AForm->KstCombo()->count(); ++i)
        if (AForm->KstCombo()->itemText(i).startsWith(APrefix))
            return i;
    return -1;
}

// Reads the colour the label is really painted with, so a verdict that was computed but not shown
// would be noticed.
bool InfoIsWarning(TfrmFixedAsset* AForm)
{
    return AForm->InfoLabel()->palette().color(QPalette::WindowText) == WarningTextColor();
}

} // namespace

// Registers a blank card as a sample window. The base travels with the sample because the form
// points into its register and database: if it were dropped when the function returned, the window
// would be left with dangling pointers.
ARDENO_APP_WINDOW(FixedAssetFormNew, [] {
    auto base = std::make_shared<TCardBase>();
    return AppWindowSample(std::unique_ptr<QWidget>(base->Card(NewFixedAsset(base->CompanyId, fakTangible, EncodeDate(2025, 3, 14))).release()), base);
});
// The sample of a saved card with an improvement of 1000 zł, so that the list of changes and the
// recalculated plan have something to show.
ARDENO_APP_WINDOW(FixedAssetFormStored, [] {
    auto base = std::make_shared<TCardBase>();
    // The returned copy is needed here, as the change refers to the asset by its id.
    TFixedAsset a = base->Stored(base->Laptop());
    TFixedAssetChange c;
    c.AssetId = a.Id;
    c.Date = EncodeDate(2025, 6, 10);
    c.Amount = Currency::FromInt(1000);
    // Stored before the card is created, so the card loads the change together with the asset.
    base->Repo.SaveChange(c);
    return AppWindowSample(std::unique_ptr<QWidget>(base->Card(a).release()), base);
});

TEST_F(FixedAssetFormTest, ACardNeedsTheRegister)
{
    // The null register is refused in the constructor itself, so the temporary form is never
    // completed. MessageOf hands back the text of the expected exception type.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmFixedAsset(nullptr, nullptr, Laptop(), Company(), Jan(), true); }),
              QString::fromUtf8("Karta środka trwałego wymaga ewidencji środków trwałych."));
}

// Follows one card through its states: unsaved, where changes and the receipt are closed; saved,
// where they open; and saved once more with data that draws a warning.
TEST_F(FixedAssetFormTest, ANewCardBecomesASavedOneAtItsFirstSave)
{
    auto w = Card(Laptop());
    EXPECT_EQ(w->TitleText(), QString::fromUtf8("Nowy środek trwały"));
    EXPECT_EQ(w->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));
    EXPECT_TRUE(w->SaveButton()->isEnabled());
    // The two print buttons wait for different things: the receipt for a saved card, the
    // liquidation document for a disposal date and kind.
    EXPECT_FALSE(w->ReceiptButton()->isEnabled());
    EXPECT_FALSE(w->LiquidationButton()->isEnabled());
    for (QWidget* c : std::initializer_list<QWidget*>{w->ChangeKindCombo(), w->ChangeDateEdit(), w->ChangeAmountEdit(), w->AddChangeButton()})
        EXPECT_FALSE(c->isEnabled());
    // Called directly, past the disabled button: the method checks for itself that the card is
    // saved and explains the refusal in the footer.
    EXPECT_FALSE(w->AddChange());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Najpierw zapisz kartę - zmiany należą do zapisanego środka trwałego."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->PrintReceipt());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Najpierw zapisz kartę."));
    EXPECT_FALSE(w->PrintLiquidation());
    // This card is unsaved as well, but the check of the disposal data answers first, hence a
    // different message from the receipt's.
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj datę i sposób zbycia lub likwidacji."));

    ASSERT_TRUE(w->SaveAsset()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano kartę - możesz dodawać zmiany (ulepszenia, stawka)."));
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_TRUE(w->WasSaved());
    EXPECT_TRUE(w->DataChanged());
    EXPECT_NE(w->Asset().Id, 0);
    // The title changes from the general one to the number, name and symbol of the stored asset.
    EXPECT_EQ(w->TitleText(), QStringLiteral("ST/2025/001 Laptop (491)"));
    EXPECT_TRUE(w->ReceiptButton()->isEnabled());
    for (QWidget* c : std::initializer_list<QWidget*>{w->ChangeKindCombo(), w->ChangeDateEdit(), w->ChangeAmountEdit(), w->AddChangeButton()})
        EXPECT_TRUE(c->isEnabled());
    // Saving stores the card alone. The plan on the screen is calculated and leaves no rows in the
    // table of write-offs.
    EXPECT_EQ(Count(QStringLiteral("amortyzacja_odpis")), 0) << "write-offs come with the month's generation";

    QList<TPrintDocument> printed;
    // Collects the documents in place of the empty step set by Card, so their number and titles
    // can be checked.
    w->PrintProc() = [&](const TPrintDocument& ADocument) { printed.append(ADocument); };
    EXPECT_TRUE(w->PrintReceipt());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().Title, QString::fromUtf8("OT - przyjęcie środka trwałego"));

    // A second save of a card that now draws a warning: entered in the register a month after its use.
    w->EntryEdit()->SetDate(QDate(2025, 4, 20));
    // In use from 10.03.2025 but entered on 20.04.2025: this earns a warning, and a warning does
    // not stop the save.
    ASSERT_TRUE(w->SaveAsset());
    // The expected text comes from the same check and catalogue that the rules use, so rewording
    // the message does not break this test.
    const TFixedAssetValidationResult verdict = ValidateFixedAsset(w->Asset(), Repo.Catalog(), Currency());
    ASSERT_EQ(verdict.Kind, TStatusKind::skWarning);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano kartę. Uwaga: ") + verdict.Message);
    // The flag is raised although the card was stored: it marks a status that needs attention, not
    // just a failed action. SaveAsset's result tells whether the save went through.
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(InfoIsWarning(w.get()));
}

// Covers two separate barriers: the flag given to the form, which stops the save before the
// register is reached, and the register's own check of the session user, which applies even when
// the form was told that editing is allowed.
TEST_F(FixedAssetFormTest, WithoutTheRightNothingIsStored)
{
    auto w = Card(Laptop(), false);
    EXPECT_FALSE(w->SaveButton()->isEnabled());
    // Without the right the fields still accept input, so a user can try out values; the save is
    // what is closed.
    EXPECT_TRUE(w->NameEdit()->isEnabled());
    EXPECT_TRUE(w->ValueEdit()->isEnabled());
    EXPECT_FALSE(w->SaveAsset());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Brak prawa zmian - karty nie można zapisać."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 0);

    // The caller's right is checked again by the register: its refusal reaches the footer unchanged.
    const TFixedAsset stored = Stored(Laptop());
    // Switched only after the asset has been stored, since this user's save would be refused. The
    // fixture's destructor removes the user again.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:podglad")}));
    // Opened with the editing flag on, so the refusal expected below has to come from the
    // register.
    auto clerk = Card(stored, true);
    // Save writes to its argument, so the constant original cannot be passed.
    TFixedAsset probe = stored;
    const QString refusal = MessageOf<EFixedAssetError>([&] { Repo.Save(probe); });
    // An empty text would mean that the register accepted the save, and the comparison with the
    // footer would prove nothing.
    ASSERT_FALSE(refusal.isEmpty());
    clerk->NameEdit()->setText(QStringLiteral("Laptop biurowy"));
    EXPECT_FALSE(clerk->SaveAsset());
    EXPECT_EQ(clerk->StatusText(), refusal);
    EXPECT_TRUE(clerk->StatusIsError());
    // Amount and date are both given, so the change is not turned away for lack of input.
    clerk->ChangeAmountEdit()->SetValue(500);
    clerk->ChangeDateEdit()->SetDate(QDate(2025, 6, 1));
    EXPECT_FALSE(clerk->AddChange());
    EXPECT_TRUE(clerk->StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_zmiana")), 0);
    TFixedAsset again;
    // Read from the database again, because the card on the screen still shows the edited name.
    ASSERT_TRUE(Repo.FindById(stored.Id, again));
    EXPECT_EQ(again.Name, QStringLiteral("Laptop"));
}

// Chooses land first and computers second on the same card, so the second choice also has to undo
// what the first one did to the method.
TEST_F(FixedAssetFormTest, TheKstSymbolChoosesTheRateAndWhetherTheAssetDepreciates)
{
    auto w = Card(NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 14)));
    const int land = KstIndex(w.get(), QStringLiteral("0"));
    // The closing space ends the symbol, see KstIndex.
    const int computers = KstIndex(w.get(), QStringLiteral("491 "));
    ASSERT_GE(land, 0);
    ASSERT_GE(computers, 0);
    w->KstCombo()->setCurrentIndex(land);
    // Choosing land switches the method off by itself, and the information line says why.
    EXPECT_EQ(w->MethodCombo()->currentText(), QStringLiteral("Bez amortyzacji"));
    EXPECT_TRUE(w->InfoText().contains(QString::fromUtf8("Grunty nie podlegają amortyzacji")));
    w->KstCombo()->setCurrentIndex(computers);
    // The method returns to linear without being touched by the user.
    EXPECT_EQ(w->MethodCombo()->currentText(), QStringLiteral("Liniowa"));
    TKstRate rate;
    // Two rows are listed for 491, so the expected rate is asked of the catalogue and not written
    // here as a number.
    ASSERT_TRUE(Repo.Catalog()->DefaultRate(QStringLiteral("491"), rate));
    EXPECT_EQ(w->RateEdit()->AsCurrency(), rate.Rate);
    // A valid index is required before the text is compared: with nothing selected the row's text
    // would say nothing about the rate.
    ASSERT_GE(w->RateRowCombo()->currentIndex(), 0);
    EXPECT_TRUE(w->RateRowCombo()->currentText().startsWith(rate.Text()));
    EXPECT_EQ(w->EditedAsset().KstSymbol, QStringLiteral("491"));
    EXPECT_TRUE(w->InfoText().contains(QStringLiteral("Stawka z wykazu: ") + rate.Text() + u'.'));
}

// Checks how the two season lists become a mask of months, how the deducted part of VAT defaults,
// and that both survive a save and a new card.
TEST_F(FixedAssetFormTest, TheSeasonAndTheDeductedPartAsTheyAreStored)
{
    auto w = Card(Laptop());
    // The lists count differently. In "from" index 0 is the whole year and index 11 is November;
    // in "to" index 0 is January, so 1 is February. The pair 11 and 1 therefore gives
    // SeasonMask(11, 2). A mask of 0 means no season, and January to December is reduced to it
    // too.
    const struct {
        const char* Case;
        int From;
        int To;
        qint32 Mask;
    } cases[] = {
        {"November to February", 11, 1, SeasonMask(11, 2)},
        {"January to December", 1, 11, 0},
        {"the whole year, whatever \"do:\" shows", 0, 4, 0},
        {"from May without an end: to December", 5, -1, SeasonMask(5, 12)},
    };
    for (const auto& c : cases) {
        // Both lists are set in each case, so nothing carries over from the case before.
        w->SeasonFromCombo()->setCurrentIndex(c.From);
        w->SeasonToCombo()->setCurrentIndex(c.To);
        EXPECT_EQ(w->EditedAsset().SeasonMonths, c.Mask) << c.Case;
    }
    w->SeasonFromCombo()->setCurrentIndex(0);
    // With the whole year chosen the end has no meaning and cannot be changed.
    EXPECT_FALSE(w->SeasonToCombo()->isEnabled());
    // Brings back November to February, the season that is saved and read again below.
    w->SeasonFromCombo()->setCurrentIndex(11);
    w->SeasonToCombo()->setCurrentIndex(1);
    EXPECT_TRUE(w->SeasonToCombo()->isEnabled());
    EXPECT_EQ(w->SeasonFromCombo()->currentText(), QStringLiteral("listopad"));

    // The percentage opens only when there is VAT to deduct, and shows 100 until then.
    EXPECT_FALSE(w->VatPercentEdit()->isEnabled());
    EXPECT_EQ(w->VatPercentEdit()->AsCurrency(), Currency::FromInt(100));
    w->InputVatEdit()->SetValue(2760);
    EXPECT_TRUE(w->VatPercentEdit()->isEnabled());
    // An empty value clears the field. It is read as 100 and not as 0, so a blank percentage means
    // full deduction.
    w->VatPercentEdit()->SetValue(QVariant());
    EXPECT_EQ(w->EditedAsset().VatDeductionPercent, Currency::FromInt(100));
    ASSERT_TRUE(w->SaveAsset()) << w->StatusText().toStdString();

    // Shown again as stored: the season over the year's end.
    auto again = Card(w->Asset());
    // The mask holds November, December, January and February. The start has to be found at the
    // gap in the months: taking the lowest month would show January as the beginning.
    EXPECT_EQ(again->SeasonFromCombo()->currentIndex(), 11);
    EXPECT_EQ(again->SeasonToCombo()->currentIndex(), 1);
    EXPECT_EQ(again->EditedAsset().SeasonMonths, SeasonMask(11, 2));
    EXPECT_EQ(again->Asset().VatDeductionPercent, Currency::FromInt(100));
}

// Contrasts two kinds of absence: a list that is shown but lacks the stored vehicle drops the
// link, while a project list that is hidden must leave the stored project alone.
TEST_F(FixedAssetFormTest, TheLinksToAVehicleAndAProject)
{
    // A vehicle no longer offered shows as unlinked, and unlinking clears the car's cost limit.
    TFixedAsset a = Laptop();
    // No vehicle with this id exists in the database. The cost limit belongs to the car, so it has
    // to go along with the link.
    a.VehicleId = 99;
    a.CostLimit = Currency::FromInt(150000);
    a.ProjectId = 7;
    auto w = Card(a);
    EXPECT_EQ(w->VehicleCombo()->currentIndex(), 0);
    EXPECT_EQ(w->EditedAsset().VehicleId, 0);
    EXPECT_EQ(w->EditedAsset().CostLimit, Currency());
    // Without a provider of projects the list is hidden and the stored project stays.
    EXPECT_TRUE(w->ProjectCombo()->isHidden());
    // The user cannot see or change the project here, so an edit of other fields must not erase
    // it.
    EXPECT_EQ(w->EditedAsset().ProjectId, 7);

    QList<int> kept;
    // A function slot shared by all cards. It receives the ids that must stay in the list even if
    // they would no longer be offered, here the card's own project 7, and the call is recorded in
    // kept.
    ProjectChoiceProvider() = [&](int, const QList<int>& AKeep) {
        kept = AKeep;
        TProjectChoice p1{3, QStringLiteral("P1"), QStringLiteral("Hala"), false, false, true};
        TProjectChoice p7{7, QStringLiteral("P7"), QStringLiteral("Biuro"), true, false, false};
        return TProjectChoices{p1, p7};
    };
    // Resets the slot on every way out, including a failed ASSERT that returns early. Declared
    // after kept, it runs before kept is destroyed, so no card can call a function that refers to
    // a dead variable.
    struct TProviderReset {
        ~TProviderReset() { ProjectChoiceProvider() = nullptr; }
    } reset;
    // A new card is needed, because the list is filled when the card is created.
    auto offered = Card(a);
    EXPECT_EQ(kept, QList<int>{7});
    EXPECT_FALSE(offered->ProjectCombo()->isHidden());
    // Index 0 is "no project", P1 is 1 and P7 is 2.
    EXPECT_EQ(offered->ProjectCombo()->currentIndex(), 2);
    EXPECT_EQ(offered->ProjectCombo()->itemText(0), QStringLiteral("(bez projektu)"));
    offered->ProjectCombo()->setCurrentIndex(1);
    EXPECT_EQ(offered->EditedAsset().ProjectId, 3);
    offered->ProjectCombo()->setCurrentIndex(0);
    // With the list visible, choosing its first item is a real decision and clears the project,
    // unlike the hidden list above.
    EXPECT_EQ(offered->EditedAsset().ProjectId, 0);
}

// Takes one unsaved card through the sentences of the information line: the plan, the VAT period,
// no depreciation, and the three ways of disposal.
TEST_F(FixedAssetFormTest, TheInformationLineSumsUpThePlanAndTheVatPeriod)
{
    TFixedAsset a = Laptop();
    // 23% of 12 000 zł. The disposal price and its VAT rate are given now as well, for the sale
    // checked further down.
    a.InputVat = Currency::FromInt(2760);
    a.DisposalValue = Currency::FromInt(5000);
    a.DisposalVatRate = QStringLiteral("23");
    auto w = Card(a);
    const QString text = w->InfoText();
    // Twenty per cent of 12 000 is 2 400 a year, or 200 a month. From April, 2025 holds nine
    // write-offs, 1 800 in total, and the sixtieth falls in March 2030.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Odpisy od 04.2025 do 03.2030, pierwszy 200,00 zł; razem w 2025 r.: 1 800,00 zł."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Korekta VAT art. 91: okres 1 lat od 2025 r., bez korekt."))) << text.toStdString();
    EXPECT_FALSE(InfoIsWarning(w.get()));
    // One row for each month of the plan.
    EXPECT_EQ(GridRowCount(w->PlanView()), 60);

    // No plan: its message instead, and the verdict's colour.
    w->MethodCombo()->setCurrentIndex(static_cast<int>(dmNone));
    EXPECT_TRUE(w->InfoText().contains(QStringLiteral("Bez amortyzacji."))) << w->InfoText().toStdString();
    EXPECT_FALSE(w->InfoText().contains(QStringLiteral("Odpisy od")));
    EXPECT_EQ(GridRowCount(w->PlanView()), 0);
    // The lists of methods and disposal kinds are indexed by the value of the enumeration, so
    // their items must stay in the same order as its members.
    w->MethodCombo()->setCurrentIndex(static_cast<int>(dmLinear));
    // The plan is still calculated, but a card without a name fails the validation, and that
    // verdict alone changes the colour.
    w->NameEdit()->clear();
    EXPECT_TRUE(InfoIsWarning(w.get()));
    w->NameEdit()->setText(QStringLiteral("Laptop"));
    EXPECT_FALSE(InfoIsWarning(w.get()));

    // A sale and a return to the seller.
    w->DisposalDateEdit()->SetDate(QDate(2025, 6, 30));
    w->DisposalKindCombo()->setCurrentIndex(static_cast<int>(dkLiquidation));
    // The month of disposal still takes its write-off: April, May and June make 600, and 12 000
    // less 600 leaves 11 400.
    EXPECT_TRUE(w->InfoText().contains(QString::fromUtf8("Wartość niezamortyzowana przy wyksięgowaniu: 11 400,00 zł."))) << w->InfoText().toStdString();
    // This card has not been saved: the date and the kind of disposal are enough to open the
    // button.
    EXPECT_TRUE(w->LiquidationButton()->isEnabled());
    // The reason reappears in brackets at the end of the sentence about the sale.
    w->DisposalReasonEdit()->setText(QStringLiteral("FV 9/2025"));
    w->DisposalKindCombo()->setCurrentIndex(static_cast<int>(dkSale));
    // 23% of the net price of 5 000 is 1 150.
    EXPECT_TRUE(w->InfoText().contains(QString::fromUtf8("Sprzedaż: cena netto 5 000,00 zł, VAT 23% 1 150,00 zł (FV 9/2025)."))) << w->InfoText().toStdString();
    w->DisposalKindCombo()->setCurrentIndex(static_cast<int>(dkReturn));
    // The same three write-offs of 200, April to June, are what has gone into costs by the day of
    // the return.
    EXPECT_TRUE(w->InfoText().contains(QString::fromUtf8("Zwrot do sprzedawcy (data - otrzymanie faktury korygującej): odpisy w kosztach 600,00 zł")))
        << w->InfoText().toStdString();
}

// The grid opens with the months written off before the transition day and goes on with the
// calculated plan. The two must not overlap.
TEST_F(FixedAssetFormTest, PreProgramWriteOffsComeAheadOfThePlan)
{
    // Set before the card is created, so the plan is already cut at this day when the grid is
    // filled.
    CompanyData->Transition = EncodeDate(2025, 1, 1);
    TFixedAsset a = Laptop();
    // In use from October 2024, so the write-offs start in November, and two of them fall before
    // the transition day.
    a.AcquisitionDate = a.UseDate = a.EntryDate = EncodeDate(2024, 10, 15);
    // November and December at 200 each, matching the two records below.
    a.OpeningAccumulated = Currency::FromInt(400);
    a = Stored(a);
    TDepreciationRecords previous;
    // For month 11 the accumulated amount is 200 and the net value 11 800; for month 12 they are
    // 400 and 11 600.
    for (int m : {11, 12}) {
        TDepreciationRecord r;
        r.Year = 2024;
        r.Month = m;
        r.Amount = Currency::FromInt(200);
        r.Accumulated = Currency::FromInt(200 * (m - 10));
        r.NetValue = Currency::FromInt(12000) - r.Accumulated;
        previous.append(r);
    }
    Repo.SavePreviousDepreciation(a.Id, previous, QStringLiteral("import"));
    // A row of the plan's months, left from a transition day that was later then.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO amortyzacja_odpis_poprzedni (id_firma, id_srodek_trwaly, rok, miesiac, kwota, "
                                           "kwota_niekosztowa, umorzenie, wartosc_netto, zrodlo, data_utworzenia) VALUES (%1, %2, 2025, 2, "
                                           "200, 0, 600, 11400, 'import', '2025-01-01 00:00:00.000')")
                                .arg(CompanyId)
                                .arg(a.Id));
    auto w = Card(a);
    TGridTableView* v = w->PlanView();
    const TDepreciationPlan plan = w->CurrentPlan();
    // Two rows ahead of the plan, not three: the earlier record for February 2025 is left out,
    // because the plan itself covers that month.
    ASSERT_EQ(GridRowCount(v), plan.Count() + 2);
    EXPECT_EQ(GetGridValue(v, 0, 0).toInt(), 2024);
    EXPECT_EQ(GetGridValue(v, 0, 6).toString(), QStringLiteral("poprzedni program"));
    EXPECT_EQ(GetGridValue(v, 1, 6).toString(), QStringLiteral("poprzedni program"));
    // Column 6 names the origin of a row, and the change falls right after the second one.
    EXPECT_EQ(GetGridValue(v, 2, 6).toString(), QStringLiteral("plan"));
    EXPECT_EQ(GetGridValue(v, 2, 0).toInt(), 2025);
    EXPECT_TRUE(w->OpeningAccumulatedEdit()->isEnabled());
}

// Adds, refuses and deletes changes on a stored card. The plan, the list and the footer have to
// follow each time.
TEST_F(FixedAssetFormTest, ValueChangesOfASavedCard)
{
    const TFixedAsset a = Stored(Laptop());
    auto w = Card(a);
    // Nothing is chosen in the list of kinds, and the change below is still stored, as an
    // improvement.
    EXPECT_EQ(w->ChangeKindCombo()->currentIndex(), -1);
    w->ChangeDateEdit()->SetDate(QDate(2025, 6, 10));
    w->ChangeAmountEdit()->SetValue(1200);
    w->ChangeDescriptionEdit()->setText(QStringLiteral("dysk"));
    ASSERT_TRUE(w->AddChange()) << w->StatusText().toStdString();
    ASSERT_EQ(w->Changes().size(), 1);
    EXPECT_EQ(w->Changes().first().Kind, fckImprovement);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano zmianę: ") + w->Changes().first().Text());
    EXPECT_EQ(GridRowCount(w->ChangeView()), 1);
    EXPECT_EQ(GetGridValue(w->ChangeView(), 0, 1).toString(), w->Changes().first().Text());
    // The base grows from 12 000 by 1 200, which shows that the plan was recalculated with the
    // change.
    EXPECT_EQ(w->CurrentPlan().Base, Currency::FromInt(13200));
    EXPECT_EQ(w->ChangeAmountEdit()->AsCurrency(), Currency::FromInt(1200)) << "the inputs keep their values";

    // The register's finding is shown unchanged.
    w->ChangeKindCombo()->setCurrentIndex(static_cast<int>(fckVatUseChange));
    // The date and amount are still those of the stored improvement, so the new kind is what
    // causes the refusal: this asset has no input VAT.
    EXPECT_FALSE(w->AddChange());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj na karcie VAT naliczony przy nabyciu - zmiana prawa do odliczenia dotyczy korekty art. 91."));
    EXPECT_TRUE(w->StatusIsError());

    // The card has a single change. A row that does not exist gives false and deletes nothing.
    EXPECT_FALSE(w->DeleteChange(5));
    EXPECT_TRUE(w->DeleteChange(0));
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Usunięto zmianę."));
    EXPECT_TRUE(w->Changes().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_zmiana")), 0);
}

// The information line is rebuilt at almost every edit, so the rate, which comes from outside, has
// to be remembered for its day.
TEST_F(FixedAssetFormTest, TheEuroRateOfADayIsAskedOnce)
{
    TFixedAsset a = Laptop();
    // This method brings the sentence with the euro limit into the information line, and that
    // sentence needs the rate.
    a.Method = dmOneOffDeMinimis;
    a.OneOffAmount = Currency::FromInt(12000);
    auto w = Card(a);
    int asked = 0;
    // Counts the questions. The rate it returns does not matter to the test.
    w->SetDeMinimis({}, [&](TDateTime) {
        ++asked;
        return 4.3;
    });
    const QString first = w->InfoText();
    EXPECT_TRUE(first.contains(QStringLiteral("De minimis: "))) << first.toStdString();
    // A direct refresh and one caused by editing the name. The day stays the same, so neither may
    // ask again.
    w->UpdateInfo();
    w->NameEdit()->setText(QStringLiteral("Laptop 2"));
    EXPECT_EQ(asked, 1);
    // Having no source of rates is allowed: the sentence remains in the line.
    w->SetDeMinimis({}, nullptr);
    EXPECT_TRUE(w->InfoText().contains(QStringLiteral("De minimis: ")));
}

TEST_F(FixedAssetFormTest, AReturnToTheSellerProposesTheCorrectionInvoice)
{
    auto w = Card(Stored(Laptop()));
    int calls = 0;
    // Stands in for the search among purchase invoices: it returns true for a found document and
    // passes its number and date back through the references.
    w->ReturnDocumentFunc() = [&](const TFixedAsset&, QString& ADocument, TDateTime& ADate) {
        ++calls;
        ADocument = QStringLiteral("KOR/5/2025");
        ADate = EncodeDate(2025, 7, 2);
        return true;
    };
    // Choosing the kind is enough to start the search; the number and the date land in the inputs
    // and the footer tells where they came from.
    w->DisposalKindCombo()->setCurrentIndex(static_cast<int>(dkReturn));
    EXPECT_EQ(w->DisposalReasonEdit()->text(), QStringLiteral("KOR/5/2025"));
    EXPECT_EQ(w->DisposalDateEdit()->Date(), QDate(2025, 7, 2));
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Z faktur zakupu: faktura korygująca KOR/5/2025 (otrzymana 02.07.2025)."));
    // A reason already typed is never replaced.
    w->DisposalKindCombo()->setCurrentIndex(static_cast<int>(dkSale));
    w->DisposalReasonEdit()->setText(QStringLiteral("FV 9/2025"));
    // The second choice of a return meets a filled reason, so the text stays.
    w->DisposalKindCombo()->setCurrentIndex(static_cast<int>(dkReturn));
    EXPECT_EQ(w->DisposalReasonEdit()->text(), QStringLiteral("FV 9/2025"));
    // With a reason present the function is not even called, so the date could not be overwritten
    // either.
    EXPECT_EQ(calls, 1);
}

// The disposal editor works on a stored asset, so opening it saves the card first, and a failed
// save keeps it closed.
TEST_F(FixedAssetFormTest, TheDisposalWindowOpensOnlyAfterTheCardIsSaved)
{
    auto w = Card(Laptop());
    // The button appears once an editor has been set, see below.
    EXPECT_TRUE(w->DisposalButton()->isHidden());
    int opened = 0;
    // The asset is passed by reference: what the editor writes into it has to show up on the card
    // afterwards. The message and the error flag go to the footer.
    w->SetDisposalEditor([&](TFixedAsset& AAsset, QString& AMessage, bool& AIsError) {
        ++opened;
        // Proof of the order: the card was created unsaved, so an id here means that the save came
        // first.
        EXPECT_NE(AAsset.Id, 0);
        AAsset.DisposalDate = EncodeDate(2025, 8, 31);
        AAsset.DisposalKind = dkLiquidation;
        // The surrounding spaces are deliberate; the footer is expected to show the text trimmed.
        AMessage = QStringLiteral(" Zapisano likwidację. ");
        AIsError = false;
        return true;
    });
    EXPECT_FALSE(w->DisposalButton()->isHidden());
    EXPECT_TRUE(w->DisposalHint()->text().startsWith(QString::fromUtf8("Cena sprzedaży albo wartość rynkowa netto i VAT, faktura")));
    // A card without a name cannot be saved, so the editor must not be reached.
    w->NameEdit()->clear();
    EXPECT_FALSE(w->OpenDisposal());
    EXPECT_EQ(opened, 0);
    w->NameEdit()->setText(QStringLiteral("Laptop"));
    EXPECT_TRUE(w->OpenDisposal());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano likwidację."));
    // The date set inside the editor is now in the card's own input, and together with the kind it
    // opens the liquidation document.
    EXPECT_EQ(w->DisposalDateEdit()->Date(), QDate(2025, 8, 31));
    EXPECT_TRUE(w->LiquidationButton()->isEnabled());
    QList<TPrintDocument> printed;
    w->PrintProc() = [&](const TPrintDocument& ADocument) { printed.append(ADocument); };
    EXPECT_TRUE(w->PrintLiquidation());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().Title, QStringLiteral("LT - likwidacja"));
}

// Fills in the card with the keyboard alone, so it also guards the tab order: the fields must
// follow one another as typed here, and both buttons must be reachable with Tab.
TEST_F(FixedAssetFormTest, ANewCardIsTypedAndImprovedByKeys)
{
    auto w = Card(NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 14)));
    w->show();
    // The keys are sent to the focused widget, and there is one only while a window is active, so
    // the test waits for that.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    // Tabs forward until the focus is on the control or inside it, since combined controls may
    // give the focus to an inner edit. At most 40 steps are made, so a control that cannot be
    // reached fails the test and does not hang it.
    auto typeInto = [&](QWidget* AControl, const char* AText) {
        for (int i = 0; i < 40 && !AControl->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != AControl; ++i)
            tab();
        ASSERT_TRUE(QApplication::focusWidget() == AControl || AControl->isAncestorOf(QApplication::focusWidget())) << AText;
        // Selects what is already there, such as a proposed date, so the typed text replaces it
        // and is not appended.
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), AText);
    };
    w->FocusControl(w->NumberEdit());
    ASSERT_EQ(QApplication::focusWidget(), w->NumberEdit());
    QTest::keyClicks(w->NumberEdit(), "ST/2025/010");
    typeInto(w->NameEdit(), "Serwer");
    typeInto(w->KstCombo(), "491");
    typeInto(w->AcquisitionEdit(), "03.03.2025");
    typeInto(w->UseEdit(), "10.03.2025");
    typeInto(w->EntryEdit(), "10.03.2025");
    typeInto(w->ValueEdit(), "24000");
    // Passes over the remaining fields of the page; the limit again keeps an unreachable button
    // from looping for ever.
    for (int i = 0; i < 60 && QApplication::focusWidget() != w->SaveButton(); ++i)
        tab();
    ASSERT_EQ(QApplication::focusWidget(), w->SaveButton());
    QTest::keyClick(w->SaveButton(), Qt::Key_Space);
    // A key press returns no result, so the card is asked whether it was saved.
    ASSERT_TRUE(w->WasSaved()) << w->StatusText().toStdString();
    EXPECT_EQ(w->Asset().InventoryNumber, QStringLiteral("ST/2025/010"));
    EXPECT_EQ(w->Asset().Name, QStringLiteral("Serwer"));
    EXPECT_EQ(w->Asset().KstSymbol, QStringLiteral("491"));
    EXPECT_EQ(w->Asset().AcquisitionDate, EncodeDate(2025, 3, 3));
    EXPECT_EQ(w->Asset().UseDate, EncodeDate(2025, 3, 10));
    EXPECT_EQ(w->Asset().InitialValue, Currency::FromInt(24000));

    // "Zmiany i zbycie" by keys: Ctrl+Tab from inside the tabs, the kind chosen with the arrow, then "Dodaj zmianę".
    w->FocusControl(w->NumberEdit());
    // A list takes Ctrl+Tab for its own search: the user tabs on to a text box first.
    for (int i = 0; i < 12 && w->Tabs()->currentIndex() != 2; ++i) {
        // From a list a plain Tab moves on to the next control; from other controls Ctrl+Tab
        // changes the page. Twelve steps are allowed to reach the third page, index 2.
        if (qobject_cast<QComboBox*>(QApplication::focusWidget()))
            tab();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    }
    ASSERT_EQ(w->Tabs()->currentIndex(), 2);
    // The empty text types nothing: the call just brings the focus to the list.
    typeInto(w->ChangeKindCombo(), "");
    // Nothing was selected, so one step down lands on the first kind.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w->ChangeKindCombo()->currentIndex(), 0);
    typeInto(w->ChangeDateEdit(), "20.05.2025");
    typeInto(w->ChangeAmountEdit(), "3000");
    for (int i = 0; i < 20 && QApplication::focusWidget() != w->AddChangeButton(); ++i)
        tab();
    ASSERT_EQ(QApplication::focusWidget(), w->AddChangeButton());
    QTest::keyClick(w->AddChangeButton(), Qt::Key_Space);
    ASSERT_EQ(w->Changes().size(), 1) << w->StatusText().toStdString();
    EXPECT_EQ(w->Changes().first().Amount, Currency::FromInt(3000));
    EXPECT_EQ(w->Changes().first().Date, EncodeDate(2025, 5, 20));
    // The change is in the database as well as in the card's list.
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_zmiana")), 1);
}

namespace {

// A company that keeps balance-sheet plans in 2025.
struct TBalanceCardBase : TCardBase {
    // Built on the register of the base, which is constructed earlier and destroyed later.
    TFixedAssetBalanceRepository Balance{&Repo};

    // Done in the constructor, so the setting is in place before a card opens and decides whether
    // to show the balance tabs.
    TBalanceCardBase() { Balance.Enable(CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), QStringLiteral("jan")); }
};

class FixedAssetBalanceFormTest : public ::testing::Test, protected TBalanceCardBase {};

// A cell that holds no Currency comes back as a zero amount, so a zero read here does not by
// itself prove that the cell is filled.
Currency GridAmount(TGridTableView* AView, int ARow, int AColumn)
{
    return GetGridValue(AView, ARow, AColumn).value<Currency>();
}

} // namespace

// The sample of a card with the balance tabs, holding one impairment of 1 000 zł.
ARDENO_APP_WINDOW(FixedAssetFormBalance, [] {
    auto base = std::make_shared<TBalanceCardBase>();
    TFixedAsset a = base->Stored(base->Laptop());
    TFixedAssetBalanceEvent e;
    e.AssetId = a.Id;
    e.Date = EncodeDate(2025, 6, 30);
    e.Amount = Currency::FromInt(1000);
    e.Description = QString::fromUtf8("utrata wartości");
    // The event needs the stored asset's id and must be written before the card loads its data.
    base->Balance.AddEvent(e, QStringLiteral("jan"));
    return AppWindowSample(std::unique_ptr<QWidget>(base->Card(a).release()), base);
});

// The plain fixture does not enable balance plans: the pages stay hidden, the information line
// leaves them out, and a save writes nothing to their table.
TEST_F(FixedAssetFormTest, WithoutBalancePlansNeitherTabNorSentence)
{
    auto w = Card(Stored(Laptop()));
    EXPECT_FALSE(w->BalanceEnabled());
    // The page is looked up by its widget, so the check does not depend on the order of the tabs.
    EXPECT_FALSE(w->Tabs()->isTabVisible(w->Tabs()->indexOf(w->BalanceTab())));
    EXPECT_FALSE(w->Tabs()->isTabVisible(w->Tabs()->indexOf(w->EventsTab())));
    EXPECT_FALSE(w->InfoText().contains(QStringLiteral("Plan bilansowy")));
    w->NameEdit()->setText(QStringLiteral("Laptop biurowy"));
    ASSERT_TRUE(w->SaveAsset());
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_bilansowy")), 0);
}

// Walks through the methods and compares which inputs are open with the table below.
TEST_F(FixedAssetBalanceFormTest, TheMethodDecidesWhichInputsTakeValues)
{
    auto w = Card(NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 14)));
    ASSERT_TRUE(w->BalanceEnabled());
    EXPECT_TRUE(w->Tabs()->isTabVisible(w->Tabs()->indexOf(w->BalanceTab())));
    EXPECT_TRUE(w->Tabs()->isTabVisible(w->Tabs()->indexOf(w->EventsTab())));
    EXPECT_EQ(w->BalanceMethodCombo()->currentText(), QStringLiteral("Jak w planie podatkowym"));
    // A life and a rate exclude each other for the linear method: 60 months close the rate, 0
    // opens it. Degressive takes a rate and a coefficient, units take a total, and a plan that
    // follows the tax one takes no values of its own.
    const struct {
        const char* Case;
        TBalanceMethod Method;
        int Life;
        bool LifeOn, RateOn, CoefficientOn, OwnOn, UnitsOn;
    } cases[] = {
        {"as in the tax plan", bmTax, 0, false, false, false, false, false},
        {"linear with a life", bmLinear, 60, true, false, false, true, false},
        {"linear without a life", bmLinear, 0, true, true, false, true, false},
        {"degressive", bmDegressive, 0, false, true, true, true, false},
        {"units", bmUnits, 0, false, false, false, true, true},
    };
    for (const auto& c : cases) {
        w->BalanceMethodCombo()->setCurrentIndex(static_cast<int>(c.Method));
        // Set in each case, even where the input is closed, so the 60 of one case does not decide
        // the next.
        w->BalanceLifeEdit()->SetValue(c.Life);
        EXPECT_EQ(w->BalanceLifeEdit()->isEnabled(), c.LifeOn) << c.Case;
        EXPECT_EQ(w->BalanceRateEdit()->isEnabled(), c.RateOn) << c.Case;
        EXPECT_EQ(w->BalanceCoefficientEdit()->isEnabled(), c.CoefficientOn) << c.Case;
        // These five belong to a plan of its own and open together for every method except the one
        // that follows the tax plan.
        for (QWidget* own : std::initializer_list<QWidget*>{w->BalanceInitialEdit(), w->BalanceResidualEdit(), w->BalanceStartEdit(),
                                                            w->BalanceOpeningEdit(), w->BalanceOpeningMonthEdit()})
            EXPECT_EQ(own->isEnabled(), c.OwnOn) << c.Case;
        EXPECT_EQ(w->BalanceTotalUnitsEdit()->isEnabled(), c.UnitsOn) << c.Case;
        // Must stay open, or the user could not leave the method chosen.
        EXPECT_TRUE(w->BalanceMethodCombo()->isEnabled()) << c.Case;
        // A new card takes no units of a month and no events, whatever the method.
        EXPECT_FALSE(w->UnitsMonthEdit()->isEnabled()) << c.Case;
        EXPECT_FALSE(w->SaveUnitsButton()->isEnabled()) << c.Case;
        EXPECT_FALSE(w->AddEventButton()->isEnabled()) << c.Case;
    }
    // Called past the disabled buttons: each method refuses an unsaved card itself, with its own
    // message.
    EXPECT_FALSE(w->AddBalanceEvent());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Najpierw zapisz kartę - odpisy aktualizujące należą do zapisanego środka trwałego."));
    EXPECT_FALSE(w->SaveBalanceUnits());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Najpierw zapisz kartę."));
}

// The card and its balance plan are saved as one: a fault in the plan must leave no asset behind.
TEST_F(FixedAssetBalanceFormTest, AnInvalidBalancePlanBlocksTheWholeSave)
{
    TFixedAsset a = Laptop();
    auto w = Card(a);
    // Linear with neither a life nor a rate gives nothing to calculate from, which is the finding
    // expected below.
    w->BalanceMethodCombo()->setCurrentIndex(static_cast<int>(bmLinear));
    // Taken from the rule itself. The card puts the same words, behind a prefix, in the
    // information line and in the footer.
    const QString finding = ValidateBalancePlan(w->EditedBalancePlan(), w->EditedAsset());
    ASSERT_FALSE(finding.isEmpty());
    EXPECT_TRUE(w->InfoText().contains(QStringLiteral("Plan bilansowy: ") + finding));
    EXPECT_FALSE(w->SaveAsset());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Plan bilansowy: ") + finding);
    EXPECT_TRUE(w->StatusIsError());
    // The plan is checked before the asset is written, so there is no half-saved card.
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 0);

    // With a life the plan is stored with the card, under the card's id.
    w->BalanceLifeEdit()->SetValue(48);
    ASSERT_TRUE(w->SaveAsset()) << w->StatusText().toStdString();
    const TFixedAssetBalancePlan stored = Balance.GetPlan(w->Asset().Id);
    EXPECT_NE(stored.Id, 0);
    EXPECT_EQ(stored.Method, bmLinear);
    EXPECT_EQ(stored.UsefulLifeMonths, 48);
    EXPECT_TRUE(w->InfoText().contains(QStringLiteral("Plan bilansowy: ") + BalancePlanText(stored) + QStringLiteral("; odpisy do ")))
        << w->InfoText().toStdString();
    // Stored again with its version.
    w->BalanceLifeEdit()->SetValue(36);
    // Saving an existing plan again works only if the card took over the id and version of the
    // first save.
    ASSERT_TRUE(w->SaveAsset()) << w->StatusText().toStdString();
    EXPECT_EQ(Balance.GetPlan(w->Asset().Id).UsefulLifeMonths, 36);
}

// One row for each month, with the balance amount in column 2, the tax amount in column 3 and
// their difference in column 4.
TEST_F(FixedAssetBalanceFormTest, TheBalanceGridSetsBothPlansSideBySide)
{
    auto w = Card(Stored(Laptop()));
    w->BalanceMethodCombo()->setCurrentIndex(static_cast<int>(bmLinear));
    w->BalanceLifeEdit()->SetValue(60);
    // The tax plan starts in April and the balance one in June, so the first two rows have a tax
    // amount alone.
    w->BalanceStartEdit()->SetDate(QDate(2025, 6, 1));
    TGridTableView* v = w->BalanceView();
    ASSERT_GE(GridRowCount(v), 3);
    // April 2025: a tax write-off and no balance one yet.
    EXPECT_EQ(GetGridValue(v, 0, 0).toInt(), 2025);
    EXPECT_EQ(GridAmount(v, 0, 2), Currency());
    EXPECT_EQ(GridAmount(v, 0, 3), Currency::FromInt(200));
    // The difference is balance less tax: 0 less 200.
    EXPECT_EQ(GridAmount(v, 0, 4), Currency::FromInt(-200));
    const TBalancePlanResult result = w->CurrentBalancePlan();
    ASSERT_FALSE(result.Entries.isEmpty());
    // Rows 0, 1 and 2 are April, May and June.
    const int june = 2;
    EXPECT_EQ(GridAmount(v, june, 2), result.Entries.first().Amount);
    // The first month in which both sides have an amount.
    EXPECT_EQ(GridAmount(v, june, 4), result.Entries.first().Amount - Currency::FromInt(200));
}

// Books an impairment and a partial reversal, removes them in the order the register allows, then
// moves the card to units and records a month.
TEST_F(FixedAssetBalanceFormTest, ImpairmentsAndUnitsOfASavedCard)
{
    auto w = Card(Stored(Laptop()));
    EXPECT_TRUE(w->AddEventButton()->isEnabled());
    w->EventDateEdit()->SetDate(QDate(2025, 6, 30));
    w->EventAmountEdit()->SetValue(1000);
    w->EventDescriptionEdit()->setText(QString::fromUtf8("utrata wartości"));
    ASSERT_TRUE(w->AddBalanceEvent()) << w->StatusText().toStdString();
    ASSERT_EQ(w->BalanceEvents().size(), 1);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano: ") + BalanceEventText(w->BalanceEvents().first()));
    EXPECT_TRUE(w->DataChanged());
    // Index 1 is the reversal.
    w->EventKindCombo()->setCurrentIndex(1);
    w->EventDateEdit()->SetDate(QDate(2025, 9, 30));
    w->EventAmountEdit()->SetValue(400);
    w->EventDescriptionEdit()->clear();
    ASSERT_TRUE(w->AddBalanceEvent()) << w->StatusText().toStdString();
    ASSERT_EQ(GridRowCount(w->EventsView()), 2);
    EXPECT_EQ(GetGridValue(w->EventsView(), 1, 2).toString(), QStringLiteral("Rozwiązanie odpisu aktualizującego"));
    // Typed as 400 and shown with a minus, as it takes back part of the impairment of 1 000.
    EXPECT_EQ(GridAmount(w->EventsView(), 1, 3), Currency::FromInt(-400));

    // The register refuses to drop a reversed impairment: its words, unchanged.
    const QString refusal = MessageOf<EFixedAssetError>([&] { Balance.DeleteEvent(w->BalanceEvents().first().Id); });
    // The direct attempt must fail and leave the event in place, because the card repeats it in
    // the next step.
    ASSERT_FALSE(refusal.isEmpty());
    EXPECT_FALSE(w->DeleteBalanceEvent(0));
    EXPECT_EQ(w->StatusText(), refusal);
    // There is no such row, so the call returns false.
    EXPECT_FALSE(w->DeleteBalanceEvent(7));
    // The reversal itself can be removed, and the impairment remains.
    EXPECT_TRUE(w->DeleteBalanceEvent(1));
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Usunięto odpis aktualizujący."));
    EXPECT_EQ(w->BalanceEvents().size(), 1);

    w->BalanceMethodCombo()->setCurrentIndex(static_cast<int>(bmUnits));
    w->BalanceTotalUnitsEdit()->SetValue(1000);
    // Units of a month belong to a stored units plan, so the method has to be saved before they
    // can be entered.
    ASSERT_TRUE(w->SaveAsset()) << w->StatusText().toStdString();
    EXPECT_TRUE(w->SaveUnitsButton()->isEnabled());
    // The month is required; without it nothing is stored.
    EXPECT_FALSE(w->SaveBalanceUnits());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj miesiąc jednostek."));
    // The day stands for its month, as the footer's 05.2025 shows.
    w->UnitsMonthEdit()->SetDate(QDate(2025, 5, 1));
    w->UnitsValueEdit()->SetValue(50);
    ASSERT_TRUE(w->SaveBalanceUnits()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano jednostki za 05.2025."));
    ASSERT_EQ(Balance.GetUnits(w->Asset().Id).size(), 1);
    EXPECT_EQ(Balance.GetUnits(w->Asset().Id).first().Units, Currency::FromInt(50));
}

// Runs the dialog the way callers do: Execute blocks until it is closed, then returns whether the
// card was saved and passes the stored asset back.
TEST_F(FixedAssetFormTest, ExecuteConfiguresTheCardAndHandsOutTheStoredOne)
{
    // Has to be scheduled before Execute, which does not return while the dialog is open; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmFixedAsset*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // The final proportion is 50: half of 2 760 is 1 380, and as the whole amount was deducted
        // at first, 1 380 goes back in a single correction.
        EXPECT_TRUE(form->InfoText().contains(QStringLiteral("Korekta VAT art. 91: okres 1 lat od 2025 r., korekt 1, razem -1 380,00")))
            << form->InfoText().toStdString();
        form->NameEdit()->setText(QStringLiteral("Laptop serwisowy"));
        EXPECT_TRUE(form->SaveAsset()) << form->StatusText().toStdString();
        // Closed by rejecting after a save, and Execute still reports success: the save counts,
        // not the way the dialog was closed.
        form->reject();
    });
    TFixedAsset a = Laptop();
    a.InputVat = Currency::FromInt(2760);
    a.VatProportion = true;
    bool configured = false;
    bool changed = false;
    const bool saved = TfrmFixedAsset::Execute(&Repo, a, Company(), Jan(), true, [](int) { return 50; },
                                               [&](TfrmFixedAsset* AForm) {
                                                   // The proportion function is already set when the
                                                   // configuring step runs, so that step may rely on
                                                   // it.
                                                   configured = AForm->FinalProportionFunc() != nullptr;
                                                   AForm->PrintProc() = [](const TPrintDocument&) {};
                                               },
                                               changed);
    EXPECT_TRUE(configured);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(changed);
    // The caller's own asset is updated with the id and the edited name.
    EXPECT_NE(a.Id, 0);
    EXPECT_EQ(a.Name, QStringLiteral("Laptop serwisowy"));

    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TfrmFixedAsset*>(QApplication::activeModalWidget()))
            form->reject();
    });
    TFixedAsset untouched = Laptop();
    // Both functions may be null and the last argument left out. Closed without a save, the dialog
    // returns false and leaves the asset as it was.
    EXPECT_FALSE(TfrmFixedAsset::Execute(&Repo, untouched, Company(), Jan(), true, nullptr, nullptr));
    EXPECT_EQ(untouched.Id, 0);
}

// With nothing offered, a stored card's symbol is neither dropped on loading nor blanked by a save.
TEST_F(FixedAssetNoClassificationTest, ASymbolOutsideTheOfferedListIsKeptAsTyped)
{
    const TFixedAsset stored = Stored(Laptop());
    auto w = Card(stored);
    // No item matches, so nothing is selected, but the symbol stays as text in the edit part of
    // the list and is read from there.
    EXPECT_EQ(w->KstCombo()->currentIndex(), -1);
    EXPECT_EQ(w->KstCombo()->currentText(), QStringLiteral("491"));
    EXPECT_EQ(w->EditedAsset().KstSymbol, QStringLiteral("491"));
    w->NameEdit()->setText(QStringLiteral("Laptop 14"));
    ASSERT_TRUE(w->SaveAsset()) << w->StatusText().toStdString();
    TFixedAsset reread;
    // Read again from the database to show that the save kept the symbol and took the new name.
    ASSERT_TRUE(Repo.FindById(stored.Id, reread));
    EXPECT_EQ(reread.KstSymbol, QStringLiteral("491"));
    EXPECT_EQ(reread.Name, QStringLiteral("Laptop 14"));

    // A new card typed with a symbol of its own.
    auto fresh = Card(NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 14)));
    // A symbol typed by hand is accepted by the card's data without being matched to an item.
    fresh->KstCombo()->setEditText(QStringLiteral("803"));
    EXPECT_EQ(fresh->EditedAsset().KstSymbol, QStringLiteral("803"));
}

// The card's tabs and its main fields answer to Alt, each with a letter of its own.
TEST_F(FixedAssetFormTest, TheCardsTabsAndFieldsHaveAltLetters)
{
    auto card = Card(NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 14)));
    card->show();
    // The captions are examined once the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
    // Returns those captions of the list that lack a letter, so an empty list is the pass, and a
    // failure names the offenders.
    EXPECT_EQ(CaptionsWithoutLetter(card.get(), {QStringLiteral("Ewidencja"), QStringLiteral("Amortyzacja"), QStringLiteral("Zmiany i zbycie"),
                                                 QStringLiteral("Numer inwentarzowy:"), QStringLiteral("Data nabycia:"),
                                                 QStringLiteral("Wprowadzenie do ewidencji:"), QStringLiteral("Dokument nabycia:"),
                                                 QStringLiteral("Wartość początkowa (zł):"), QStringLiteral("VAT naliczony (zł):"),
                                                 QStringLiteral("Metoda:"), QStringLiteral("Stawka roczna (%):")}),
              QStringList());
    EXPECT_EQ(AcceleratorFaults(card.get()), QStringList());
    card->close();
}

// The program's own rate list without the classification: the typed symbol takes its rate from the list,
// a higher rate is refused, and the card says once what is missing.
TEST_F(FixedAssetShippedRatesTest, TheRateListProposesAndLimitsTheRateOfATypedSymbol)
{
    auto w = Card(NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 14)));
    // Stops here if there is no label, since the next line uses it.
    ASSERT_TRUE(w->KstNoticeLabel());
    EXPECT_EQ(w->KstNoticeLabel()->text(), KstNoClassificationMessage);
    EXPECT_EQ(KstNoticeCount(*w), 1);

    w->NumberEdit()->setText(QStringLiteral("ST/2025/010"));
    w->NameEdit()->setText(QStringLiteral("Serwer"));
    w->ValueEdit()->setText(QStringLiteral("12000"));
    // Symbol 487 does not occur in the fixture's own rate list, so the 30 below can come only from
    // the program's copy.
    w->KstCombo()->setEditText(QStringLiteral("487"));
    EXPECT_EQ(w->RateEdit()->AsCurrency(), Currency::FromInt(30));
    EXPECT_TRUE(w->InfoText().contains(QStringLiteral("Stawka z wykazu: 30% - poz. 04, KŚT 487: Zespoły komputerowe.")))
        << w->InfoText().toStdString();
    // One point above the listed 30 is enough for a refusal, and the count below confirms that
    // nothing was stored.
    w->RateEdit()->setText(QStringLiteral("31"));
    EXPECT_FALSE(w->SaveAsset());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Stawka 31% jest wyższa niż w wykazie stawek amortyzacyjnych (30%) - wyższą stawkę daje "
                                                 "tylko współczynnik podwyższenia."));
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 0);

    // Two digits name a group and not a kind, so the save is refused with a hint about the length.
    w->KstCombo()->setEditText(QStringLiteral("48"));
    EXPECT_FALSE(w->SaveAsset());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Symbol 48 nie jest rodzajem KŚT - wpisz rodzaj (3 cyfry)."));

    w->KstCombo()->setEditText(QStringLiteral("487"));
    // Typing the kind again proposes the listed rate anew and replaces the 31 entered by hand,
    // which makes the card valid.
    EXPECT_EQ(w->RateEdit()->AsCurrency(), Currency::FromInt(30));
    ASSERT_TRUE(w->SaveAsset()) << w->StatusText().toStdString();
    EXPECT_EQ(w->Asset().Rate, Currency::FromInt(30));
}
