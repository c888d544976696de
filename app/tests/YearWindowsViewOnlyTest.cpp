// Every window of the year-end modules on the ribbon, opened by a user who holds nothing but the view right of
// its module: the item is offered, the window opens over the company and passes the frame's checks at 100,
// 125 and 150 %, and what it shows says it is read-only or offers no write. The administrator's side of the
// same windows is walked by each module's ribbon test.

#include "AppTestSupport.h"
#include "ledger/core/uKr.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrLinkContext.h"
#include "shell/uVerbilRibbonItems.h"

namespace {

struct TViewOnlyCase {
    const char* Key;
    // The text that says the window is read-only, shown once Press (when given) is pressed; without Press
    // every button that writes is off too. Empty: those buttons are off, the window has no notice. "-": the
    // window stores nothing (a calculator, the built-in definitions).
    const char* Notice = "";
    const char* Press = "";
};

struct TItemRight {
    QString FunctionCode;
    bool Modal = false;
};

TItemRight ItemRightOf(const QString& AKey)
{
    for (const TVerbilDocumentItem& item : VerbilDocumentItems())
        if (item.Key == AKey) return {item.FunctionCode, item.IsAction};
    for (const TKrWindowEntry& entry : TKrWindowCatalog::Entries())
        if (entry.Key == AKey) return {entry.FunctionCode, entry.Kind == kwkModal};
    return {};
}

class YearWindowsViewOnlyTest : public AppTest, public ::testing::WithParamInterface<TViewOnlyCase> {};

TEST_P(YearWindowsViewOnlyTest, TheWindowOpensReadOnlyAndPassesTheWindowChecks)
{
    const QString key = QString::fromLatin1(GetParam().Key);
    const TItemRight right = ItemRightOf(key);
    ASSERT_FALSE(right.FunctionCode.isEmpty()) << "no ribbon item " << key.toStdString();
    // Books of 2025, made by the administrator, so the books' windows show a year and not only its absence.
    TKrYear year;
    InitKrYear(year, Session.Company.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    Session.Books->Books().CreateYear(year, QStringLiteral("Admin"));
    Session.User = Clerk({{right.FunctionCode, TUserPermissions{upView}}});
    OpenMain();
    ASSERT_TRUE(Main->RibbonItem(key) && Main->RibbonItem(key)->isVisible()) << "the view right does not offer the item";

    const QString notice = QString::fromUtf8(GetParam().Notice);
    const QString press = QString::fromUtf8(GetParam().Press);
    const auto inspect = [&](QWidget* AForm) {
        if (notice == QLatin1String("-")) return;
        if (press.isEmpty()) {
            const QStringList writes = WriteButtons(AForm, true);
            EXPECT_TRUE(writes.isEmpty()) << "enabled for a view-only user: " << writes.join(QStringLiteral(", ")).toStdString();
            if (notice.isEmpty()) {
                EXPECT_FALSE(WriteButtons(AForm, false).isEmpty()) << "the window shows no button that writes: name its notice";
                return;
            }
        }
        if (!press.isEmpty()) {
            QAbstractButton* button = nullptr;
            for (QAbstractButton* b : AForm->findChildren<QAbstractButton*>())
                if (b->isVisibleTo(AForm) && b->text().remove(QLatin1Char('&')) == press) button = b;
            ASSERT_TRUE(button) << "no button " << press.toStdString();
            button->click();
        }
        const QStringList texts = ShownTexts(AForm);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(notice); }))
            << "no read-only notice; shown: " << texts.join(QStringLiteral(" | ")).toStdString();
    };
    if (right.Modal) {
        ExpectModalFromRibbonPasses<QWidget>(key, inspect);
    } else {
        ExpectTabFromRibbonPasses<QWidget>(key, key);
        Click(key);
        QWidget* form = TAppMdi::FindWindow(key);
        ASSERT_TRUE(form);
        inspect(form);
    }
}

INSTANTIATE_TEST_SUITE_P(Ribbon, YearWindowsViewOnlyTest, ::testing::Values(
    TViewOnlyCase{"CASH_DOCUMENTS", "Tylko podgląd - zmiany wymagają prawa „Kasa gotówkowa”."},
    TViewOnlyCase{"CASH_REPORTS"},
    TViewOnlyCase{"CASH_DESKS", "Tylko podgląd - zmiany kas wymagają prawa „Kasa gotówkowa”."},
    TViewOnlyCase{"TRANSFERS", "Tylko podgląd - bez prawa dodawania lub zmiany przelewów nie można ich zmieniać ani eksportować."},
    TViewOnlyCase{"DOCUMENT_SETTLEMENTS"},
    TViewOnlyCase{"PAYMENT_REMINDERS"},
    TViewOnlyCase{"ArrearsInterest", "-"},
    TViewOnlyCase{"WHITE_LIST", "Brak uprawnień do sprawdzania kontrahentów - tylko podgląd historii."},
    TViewOnlyCase{"VEHICLES"},
    TViewOnlyCase{"VEHICLE_MILEAGE", "Brak prawa zmian - ewidencja tylko do podglądu.", "Dodaj wpis"},
    TViewOnlyCase{"KR_YEAR_CLOSING", "Tylko podgląd - zamknięcie roku wymaga prawa „Księgi rachunkowe - zamknięcie okresów i roku”."},
    TViewOnlyCase{"KR_CLOSING_SETTINGS", "Tylko podgląd - zmiana kont zamknięcia wymaga prawa"},
    TViewOnlyCase{"KR_STATEMENT", "Tylko podgląd - brak prawa zmian sprawozdań finansowych."},
    TViewOnlyCase{"KR_JPK", "Tylko podgląd - plik wymaga prawa „Księgi rachunkowe - JPK_KR_PD i JPK_ST_KR”."},
    TViewOnlyCase{"KR_JPK_ST", "Tylko podgląd - plik wymaga prawa „Księgi rachunkowe - JPK_KR_PD i JPK_ST_KR”."},
    TViewOnlyCase{"KR_STATEMENT_DEFINITIONS", "-"},
    TViewOnlyCase{"KR_POLICY", "Tylko podgląd - zmiany dokumentacji wymagają prawa do zmian ustawień ksiąg."},
    TViewOnlyCase{"KR_SOURCE_SETTINGS", "Tylko podgląd - zmiana ustawień dokumentów wymaga prawa do zmian ustawień ksiąg."},
    TViewOnlyCase{"KR_ACCRUALS", "Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - dokumenty księgowe”."},
    TViewOnlyCase{"FIXED_ASSETS"},
    TViewOnlyCase{"FIXED_ASSET_CONSTRUCTIONS", "Tylko podgląd - brak prawa zmian w ewidencji środków trwałych."},
    TViewOnlyCase{"KR_CIT_ADVANCES", "Tylko podgląd - zapis zaliczek wymaga prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."},
    TViewOnlyCase{"KR_CIT8", "Tylko podgląd - zeznanie wymaga prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."},
    TViewOnlyCase{"KR_CIT_SETTINGS", "Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - CIT"}),
    [](const ::testing::TestParamInfo<TViewOnlyCase>& AInfo) { return std::string(AInfo.param.Key); });

} // namespace
