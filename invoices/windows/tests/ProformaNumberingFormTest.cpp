// The pro forma numbering window: what it shows for a company without settings, the messages of invalid
// settings, saving, and the read-only form.

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/ufrmProformaNumbering.h"
#include "platform/widgets/FilterComboBox.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Each test opens its own window over the repository in Base and can then read back what was
// stored. The fixed date makes the previewed numbers predictable.
class ProformaNumberingFormTest : public ::testing::Test {
protected:
    TInvoiceWindowsBase Base;
    const TDateTime Today = EncodeDate(2026, 1, 15);
};

} // namespace

TEST_F(ProformaNumberingFormTest, ShowsTheDefaultsAndTheNextNumber)
{
    TfrmProformaNumbering form(nullptr, &Base.Proformas, true, Today);
    form.show();
    EXPECT_EQ(form.TitleText(), QStringLiteral("Numeracja pro form"));
    // With nothing stored, the window starts from the default pattern. For 15 January 2026 and the
    // first number, {NR} gives 1, {MM} gives 01 and {RRRR} gives 2026, hence the preview
    // PF/1/01/2026 below.
    EXPECT_EQ(form.PatternEdit()->text(), QStringLiteral("PF/{NR}/{MM}/{RRRR}"));
    EXPECT_EQ(form.PeriodCombo()->currentText(), Utf8("Miesięczna"));
    EXPECT_EQ(form.PreviewLabel()->text(), Utf8("Następna pro forma: PF/1/01/2026"));
    EXPECT_EQ(form.InitialFocus(), form.PatternEdit());
    SaveScreenshot(&form, QStringLiteral("ProformaNumbering"));

    // The preview follows what is typed.
    TypeInto(form.PatternEdit(), QStringLiteral("PRO/{NR:3}/{RRRR}"));
    // The typed pattern has no {MM}, so the period is moved off monthly along with it. {NR:3} pads
    // the number to three digits, turning 1 into 001.
    form.PeriodCombo()->setCurrentIndex(1);
    EXPECT_EQ(form.PreviewLabel()->text(), Utf8("Następna pro forma: PRO/001/2026"));
    EXPECT_EQ(form.PreviewLabel()->toolTip(), form.PreviewLabel()->text());
}

TEST_F(ProformaNumberingFormTest, InvalidSettingsShowTheirMessageAndStoreNothing)
{
    // A null Expected means that the message is fetched from the numbering rules in the loop. That
    // branch asks about the daily period, so such a case must use period index 3.
    struct TCase {
        const char* Pattern;
        int Period;
        const char* Expected;   // the start of the message
    };
    const TCase cases[] = {
        {"", 0, "Podaj wzorzec numeru pro formy, np. PF/{NR}/{MM}/{RRRR}."},
        {"PF/{NR}/{MM}/{RRRR}", 3, nullptr},   // daily without {DD}: the series' own message
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pattern);
        // A new window for each case keeps the text and status of one case out of the next. The
        // repository is shared, so the last check also covers what earlier cases might have
        // stored.
        TfrmProformaNumbering form(nullptr, &Base.Proformas, true, Today);
        form.show();
        TypeInto(form.PatternEdit(), QString::fromUtf8(c.Pattern));
        form.PeriodCombo()->setCurrentIndex(c.Period);
        QString expected;
        if (c.Expected) {
            expected = QString::fromUtf8(c.Expected);
        } else {
            // The validator returns false and fills in its message. Taking the text from there
            // keeps this test in step with the wording used for the series.
            ASSERT_FALSE(ValidatePatternForPeriod(QString::fromUtf8(c.Pattern), TNumberingPeriod::npDaily, expected));
            ASSERT_FALSE(expected.isEmpty());
        }
        // The message already stands in the preview before any attempt to save; the click then
        // repeats it as an error status.
        EXPECT_EQ(form.PreviewLabel()->text(), expected);
        form.SaveButton()->click();
        EXPECT_TRUE(form.isVisible()) << "the window stays open";
        EXPECT_EQ(form.StatusText(), expected);
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_TRUE(Base.Proformas.Numbering().SameAs(TProformaNumbering::Default()));
    }
}

TEST_F(ProformaNumberingFormTest, SaveStoresTheSettingsAndCloses)
{
    TfrmProformaNumbering form(nullptr, &Base.Proformas, true, Today);
    form.show();
    // The outer spaces are typed on purpose: the stored pattern must come back trimmed, with its
    // placeholders unexpanded. It contains {DD}, which the daily period at index 3 requires.
    TypeInto(form.PatternEdit(), QStringLiteral("  PRO/{NR}/{DD}.{MM}.{RR} "));
    form.PeriodCombo()->setCurrentIndex(3);
    form.SaveButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TProformaNumbering stored = Base.Proformas.Numbering();
    EXPECT_EQ(stored.Pattern, QStringLiteral("PRO/{NR}/{DD}.{MM}.{RR}"));
    EXPECT_EQ(stored.Period, TNumberingPeriod::npDaily);
}

TEST_F(ProformaNumberingFormTest, WithoutTheEditRightItOnlyShows)
{
    // Stored before the window is built, with values other than the defaults, so the fields prove
    // that they were read from the repository.
    Base.Proformas.SaveNumbering({QStringLiteral("P/{NR}/{RRRR}"), TNumberingPeriod::npYearly});
    TfrmProformaNumbering form(nullptr, &Base.Proformas, false, Today);
    form.show();
    EXPECT_EQ(form.PatternEdit()->text(), QStringLiteral("P/{NR}/{RRRR}"));
    EXPECT_EQ(form.PeriodCombo()->currentText(), QStringLiteral("Roczna"));
    EXPECT_FALSE(form.PatternEdit()->isEnabled());
    EXPECT_FALSE(form.PeriodCombo()->isEnabled());
    EXPECT_FALSE(form.SaveButton()->isEnabled());
    EXPECT_EQ(form.CloseButton()->text().remove(u'&'), QStringLiteral("Zamknij"));
    EXPECT_EQ(form.InitialFocus(), nullptr);
    // Called directly because the disabled button does not cover other ways into Save; without the
    // edit right it must refuse by itself.
    EXPECT_FALSE(form.Save());
    form.CloseButton()->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(ProformaNumberingForm, NeedsARepository)
{
    // The missing repository is reported by the constructor, so no database and no fixture are
    // needed.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmProformaNumbering form(nullptr, nullptr, true, 0); }),
              QStringLiteral("Numeracja pro form wymaga repozytorium pro form."));
}
