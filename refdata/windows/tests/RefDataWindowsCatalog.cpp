// The reference-data windows in the frame's window checks.

#include "RefDataWindowsFixture.h"
#include "refdata/windows/uExchangeRatesForm.h"
#include "refdata/windows/uIndicatorsForm.h"
#include "ui/testing/uAppWindowCatalog.h"

// The fake server answers with 404 and an empty body, so the window is shown without rates from
// the client. The base goes into the sample with the form, which holds only a raw pointer to its
// service.
ARDENO_APP_WINDOW(ExchangeRatesForm, [] {
    auto base = std::make_shared<TRefDataWindowsBase>(EncodeDateTime(2025, 6, 10, 14, 0, 0, 0), NbpJsonReply(404));
    auto form = std::make_unique<TfrmExchangeRates>();
    form->Initialize(base->Rates.get(), true);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(IndicatorsForm, [] {
    auto base = std::make_shared<TRefDataWindowsBase>(EncodeDateTime(2026, 1, 15, 10, 0, 0, 0));
    // Fills the indicators before the form is initialised, so the selected group has values to
    // show.
    base->Indicators->UpdateFromCatalog();
    auto form = std::make_unique<TfrmIndicators>();
    form->Initialize(base->Indicators.get(), true);
    form->SelectGroup(TIndicatorGroup::igZusBases);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(IndicatorValueForm, [] {
    auto base = std::make_shared<TRefDataWindowsBase>(EncodeDateTime(2026, 1, 15, 10, 0, 0, 0));
    auto form = std::make_unique<TfrmIndicatorValue>();
    TIndicatorValue value;
    // Only the code is set; the other fields keep their defaults, and the store has just its
    // schema.
    value.Code = QStringLiteral("ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3");
    form->Initialize(base->Indicators.get(), TIndicatorGroup::igZusBases, value);
    return AppWindowSample(std::move(form), base);
});
