/*
 * Builds a ready return for the tests by initialising it for one form and tax year and then
 * storing the taxpayer's fields one by one under their header keys.
 */
#pragma once
// A 2025 filing of the CIT-8 (34) form with the taxpayer's data of a Warsaw company and no positions yet.

#include "CitTestSupport.h"

// Decodes both literals as UTF-8, which keeps Polish letters such as those in "Długa" intact.
inline void SetKrCit8Sample(TKrCit8Return& AReturn, const char* AKey, const char* AValue)
{
    KrCit8SetValue(AReturn.Values, QString::fromUtf8(AKey), QString::fromUtf8(AValue));
}

inline TKrCit8Return KrCit8SampleReturn(TKrCit8Purpose APurpose = c8pFiling)
{
    TKrCit8Return r = InitKrCit8Return(1, 1, QStringLiteral("CIT-8 (34)"), D(2025, 1, 1), D(2025, 12, 31));
    // Set after the initialisation, which takes no purpose.
    r.Purpose = APurpose;
    SetKrCit8Sample(r, "Podmiot.NIP", "5250000001");
    SetKrCit8Sample(r, "Podmiot.PelnaNazwa", "Alfa Sp. z o.o.");
    SetKrCit8Sample(r, "Podmiot.Wojewodztwo", "MAZOWIECKIE");
    SetKrCit8Sample(r, "Podmiot.Powiat", "Warszawa");
    SetKrCit8Sample(r, "Podmiot.Gmina", "Warszawa");
    SetKrCit8Sample(r, "Podmiot.Ulica", "Długa");
    SetKrCit8Sample(r, "Podmiot.NrDomu", "5");
    SetKrCit8Sample(r, "Podmiot.KodPocztowy", "00-950");
    SetKrCit8Sample(r, "Podmiot.Miejscowosc", "Warszawa");
    return r;
}
