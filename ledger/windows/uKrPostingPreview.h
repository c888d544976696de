#pragma once
// What the scheme windows show of a built accounting document: its entries with the names of their
// accounts, and the engine's remarks in a notes list whose tab counts them.

#include "ledger/posting/uKrSchemeEngine.h"

class QTabWidget;
class TGridTableView;

// Hidden "Nr", then "Lp", "Konto", "Nazwa konta", "Wn", "Ma" and "Opis" of the given width.
void SetupKrEntriesGrid(TGridTableView* AView, int ADescriptionWidth);
// One row per entry; an account the chart does not hold yet reads "(nowe konto analityczne)".
void FillKrEntriesGrid(TGridTableView* AView, const TKrEntries& AEntries, const TKrAccounts& AAccounts);
// The remarks into the notes list, and the tab ATab captioned "Uwagi" or "Uwagi (N)".
void FillKrIssues(TGridTableView* AView, QTabWidget* ATabs, int ATab, const TKrPostingIssues& AIssues);
