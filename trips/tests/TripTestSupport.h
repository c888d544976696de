#pragma once
// Small builders shared by the trip tests: amounts from text, moments, a valid trip and the fixture rates.

#include "trips/uTripSettlement.h"

#include "platform/rtl/DateTime.h"

#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>

inline Currency TripAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }
inline QString TripPlain(Currency AValue) { return AValue.ToPlainString(2); }

inline TDateTime TripAt(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

inline TDateTime TripMinutesLater(TDateTime AFrom, int AMinutes) { return AFrom + AMinutes / 1440.0; }

// An employee's domestic trip that passes validation, from 3 March 2025 08:00 for AMinutes.
inline TBusinessTrip TripOf(int AMinutes, TTripPersonKind AKind = tpkEmployee)
{
    TBusinessTrip t = TBusinessTrip::New(1, AKind, EncodeDate(2025, 3, 3));
    t.Id = 7;
    t.PersonId = AKind == tpkOwner ? 0 : 12;
    t.PersonName = QStringLiteral("Anna Kowalska");
    t.Purpose = QStringLiteral("Szkolenie");
    t.Destination = QStringLiteral("Kraków");
    t.LocalLumpSum = false;
    t.ReturnAt = TripMinutesLater(t.DepartureAt, AMinutes);
    return t;
}

// Adds a foreign stage that starts ADomesticBefore minutes after the departure and lasts AMinutes; the
// trip returns at the border crossing, so no domestic time follows it.
inline TTripStage& AddTripStage(TBusinessTrip& ATrip, const QString& ACode, int ADomesticBefore, int AMinutes)
{
    TTripStage s;
    s.Id = 100 + int(ATrip.Stages.size());
    s.TripId = ATrip.Id;
    s.CountryCode = ACode;
    s.StartAt = TripMinutesLater(ATrip.DepartureAt, ADomesticBefore);
    ATrip.Stages.push_back(s);
    ATrip.ForeignEndAt = TripMinutesLater(s.StartAt, AMinutes);
    ATrip.ReturnAt = ATrip.ForeignEndAt;
    return ATrip.Stages.back();
}

// The statutory values of 2023 on (domestic diet 45.00, mileage maxima of Dz.U. 2023 poz. 5) over a
// fixture table: 60.00 EUR a day and 150.00 EUR a night in DE, and the row for the other countries.
inline TTripRates TripFixtureRates()
{
    TTripRates r = TTripRates::Defaults();
    r.DomesticDiet = TripAmount("45");
    r.Foreign = {TForeignDietRate::Make(QStringLiteral("DE"), QStringLiteral("Niemcy"), QStringLiteral("EUR"), TripAmount("60"), TripAmount("150"),
                                        EncodeDate(2022, 11, 29), QStringLiteral("test")),
                 TForeignDietRate::Make(QStringLiteral("XX"), QStringLiteral("Państwa inne niż wymienione"), QStringLiteral("EUR"), TripAmount("41"),
                                        TripAmount("140"), EncodeDate(2022, 11, 29), QStringLiteral("test"))};
    return r;
}

inline TTripCurrencyRate TripRate(const char* ACurrency, double ARate)
{
    TTripCurrencyRate r;
    r.Currency = QString::fromLatin1(ACurrency);
    r.Rate = ARate;
    return r;
}

// What AWork wrote to the program log, read from a log folder of its own.
inline QString TripLoggedText(const std::function<void()>& AWork)
{
    TTempDir logs;
    const QByteArray saved = qgetenv("QEV_LOG_DIRECTORY");
    qputenv("QEV_LOG_DIRECTORY", logs.Path().toUtf8());
    AWork();
    qputenv("QEV_LOG_DIRECTORY", saved);
    QString logged;
    for (const QFileInfo& f : QDir(logs.Path()).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            logged += QString::fromUtf8(file.readAll());
    }
    return logged;
}
