#pragma once
// The contractor register in the running program: the company's shared contractor repository, history of
// registry checks and contractor registry that the documents hub hands to document windows; the contractor
// card as the hub opens it (candidates, saving, registry commands); and the program-wide shortcuts that let
// any document window add or open a contractor.

class TContractorRepository;
class TfrmContractor;
class TVerbilDocuments;
struct TContractor;
class QString;

// Candidates of the card (active contractors but AExcludeId; parents only without a relation), saving
// through the hub with ACanEdit or a refusal without, the history and the four registry commands.
void ConfigureContractorForm(TVerbilDocuments& AHub, TfrmContractor* AForm, int AExcludeId, bool ACanEdit);
// The card's four registry commands through the hub's contractor registry.
void SetContractorRegistryCommands(TVerbilDocuments& AHub, TfrmContractor* AForm);
// The card's save: stored with an empty source and logged; any error becomes the refusal message.
void SaveHubContractor(TVerbilDocuments& AHub, TContractor& AContractor, QString& AMessage, bool& ASaved);
// A new contractor through the card (a document's party); its bank accounts are added after the save.
bool CreateHubContractor(TVerbilDocuments& AHub, TContractor& AContractor);
// Shows the card of a stored contractor; False without the view right or when it is gone.
bool OpenHubContractor(TVerbilDocuments& AHub, int AContractorId);
// Fills the two program-wide shortcuts for the session's user and company (empties them first).
void UpdateContractorShortcuts(TVerbilDocuments& AHub);

// Called once by the program's entry, before RegisterContractorWindows (which registers the list).
void RegisterContractorServices();
