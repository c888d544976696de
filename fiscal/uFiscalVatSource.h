#pragma once
// The VAT register's source of final daily reports (its RO entry and the exemption check read it).

void RegisterFiscalVatSource();
void UnregisterFiscalVatSource();
