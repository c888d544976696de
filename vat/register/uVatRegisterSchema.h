#pragma once
// The tables of the VAT register, of the stored JPK_VAT files and of the companies' JPK send settings: the
// eleven steps of the migration module "EwidencjaVAT".

#include <QString>

inline const QString VatRegisterModule = QStringLiteral("EwidencjaVAT");

// Registers the module's steps with the program-wide migrator (once); the invoice modules it builds on too.
bool RegisterVatRegisterMigrations();

