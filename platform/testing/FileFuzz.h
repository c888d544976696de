#pragma once
// Bounded fuzzing of the readers of outside files (XML, CSV, JSON): mutations of a small valid file, made
// the same way from the same seed on every run, so a failing case is named and can be run again. A reader
// passes a case by returning or by raising the program's Exception; a crash ends the test executable,
// which ctest reports with the case printed just before it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

struct TFuzzCase {
    int Index = 0;
    QString Kind; // what was done to the file, for the failure message
    QByteArray Data;
};

class TFileFuzzer {
public:
    TFileFuzzer(QByteArray AValid, std::uint32_t ASeed);
    TFuzzCase Next();

private:
    std::uint32_t Random();
    int Below(int ALimit);

    QByteArray FValid;
    std::uint64_t FState;
    int FIndex = 0;
};

struct TFuzzTally {
    int Read = 0;
    int Refused = 0;
};

// Runs ACount mutations of AValid through ARead and prints the seed, the count and how many were read and
// refused. Any exception other than Exception fails the test, naming the case.
TFuzzTally RunFileFuzz(const char* AReader, const QByteArray& AValid, std::uint32_t ASeed, int ACount,
                       const std::function<void(const QByteArray&)>& ARead);

// A text file in a malformed state that once crashed the XML layer: AValid (a well-formed document) without
// its last closing tag, then text holding ACount misplaced "]]>" up to ABytes in all, the file cut there.
QByteArray MisplacedCdataEndXml(const QByteArray& AValid, int ABytes, int ACount);
// The two such files of the crash: 157 200 bytes with 94 "]]>", 300 000 bytes with 150.
QList<QByteArray> MisplacedCdataEndCases(const QByteArray& AValid);
