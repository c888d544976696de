#pragma once
// The travel order and the settlement of a trip as print documents, shown through a replaceable presenter.

#include "trips/uBusinessTripRepository.h"

#include "ui/print/uPrintDocument.h"

#include <functional>

class TBusinessTripRepository;

using TTripPrintPresenterProc = std::function<void(const TPrintDocument& ADocument)>;
// The preview with printing and PDF export unless a caller puts another in its place.
extern TTripPrintPresenterProc TripPrintPresenter;

void PrintTravelOrder(TBusinessTripRepository& ARepository, qint32 ATripId);
// The settlement as calculated now; the stored trip is not changed.
void PrintTripSettlement(TBusinessTripRepository& ARepository, qint32 ATripId);
TPrintDocument BuildTravelOrder(const TCompany& ACompany, const TBusinessTrip& ATrip);
TPrintDocument BuildTripSettlement(const TCompany& ACompany, const TBusinessTrip& ATrip, const TTripSettlement& ASettlement);

QString TripEmployerLine(const TCompany& ACompany);
QString TripStartPlaceText(const TBusinessTrip& ATrip);
// "1 234,50 zł" in złoty, "100,00 EUR" otherwise.
QString TripPrintAmount(Currency AAmount, const QString& ACurrency);
QString TripSettlementTitle(const TBusinessTrip& ATrip);
