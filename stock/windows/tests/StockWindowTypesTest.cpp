/*
 * Checks how the default confirm of the stock windows asks its question, with a dialog handler
 * that records the options and answers no.
 */
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppDialogs.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(StockWindowTypes, DefaultConfirmAsksWithTheWindowTitleAndYesFirst)
{
    QWidget window;
    window.setWindowTitle("Magazyn");
    TAppDialogOptions asked;
    SetAppDialogHandler([&asked](const TAppDialogOptions& AOptions) {
        asked = AOptions;
        return mrNo;
    });
    const TProductConfirmFunc confirm = DefaultStockConfirm(&window);
    // Renamed after the confirm was made, to show that the title is read when asking.
    window.setWindowTitle("Magazyn - dokument");
    EXPECT_FALSE(confirm("Usunąć?"));
    // The handler refers to the local asked and must not outlive it.
    SetAppDialogHandler({});
    EXPECT_EQ(asked.Message, "Usunąć?");
    EXPECT_EQ(asked.Title, "Magazyn - dokument");
    EXPECT_EQ(asked.EffectiveDefaultButton(), TAppDialogButton::dbYes);
}
