#pragma once
// The tables of the maker's content: "Wiadomosci", "PytaniaOdpowiedzi" and "Pytania" step 1. Registers once per process.

#include <QString>

void RegisterServerMigrations();

QString AppMessageModule();  // "Wiadomosci"
QString AppFaqModule();      // "PytaniaOdpowiedzi"
QString AppQuestionModule(); // "Pytania"
