#pragma once
// The fixed-asset windows in the documents hub: "FIXED_ASSETS", the chosen company's register of fixed and
// intangible assets, and "FIXED_ASSET_CONSTRUCTIONS", its assets under construction, both changed with the
// right on FIXED_ASSETS.

#include "assets/windows/uFixedAssetsForm.h"

#include <functional>
#include <memory>

class TVerbilDocuments;
struct TVerbilSession;

// How the program sets up every register the hub makes (schemas, the de minimis limit); the program's wiring
// fills it, empty leaves the register as made.
using TFixedAssetRepositorySetup = std::function<void(const TVerbilSession& ASession, TFixedAssetRepository& ARepository)>;
TFixedAssetRepositorySetup& FixedAssetRepositorySetup();

// A register on the session's connection (the company data of the books), set up and with its tables.
std::unique_ptr<TFixedAssetRepository> CreateHubFixedAssetRepository(const TVerbilSession& ASession);
// The sale invoice of a sold card through the invoice window of the hub's company, the open document lists
// reloaded after it was saved.
TFixedAssetSaleInvoiceFunc HubAssetSaleInvoicing(TVerbilDocuments& AHub);

void RegisterAssetWindows();
