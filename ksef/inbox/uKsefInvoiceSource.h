#pragma once
// The receive path of the KSeF inbox: a source that lists the company's invoices in KSeF and downloads
// their files, the optional sign-in step of a source, and the progress reports of a fetch.

#include "ksef/uKsefApi.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class IKsefInvoiceSource {
public:
    virtual ~IKsefInvoiceSource() = default;
    // Every invoice of the company in the role from AFrom (UTC) up to now; AHwm is the UTC moment up to which
    // the listing is complete.
    virtual TKsefInvoiceMetadataList Query(TKsefInvoiceSubject ASubject, TDateTime AFrom, TDateTime& AHwm) = 0;
    virtual QByteArray Download(const TKsefInvoiceMetadata& AMetadata) = 0;
    // Called once by the caller when it is done with the source.
    virtual void Finish() = 0;
};
using IKsefInvoiceSourcePtr = std::shared_ptr<IKsefInvoiceSource>;

// Offered by a source that may have to sign in first.
class IKsefInvoiceSourceLogin {
public:
    virtual ~IKsefInvoiceSourceLogin() = default;
    // Empty when no sign-in is needed, otherwise the progress text to show while signing in.
    virtual QString LoginStep() = 0;
    virtual void Login() = 0;
};

// A progress text with the files done and planned (both 0 for steps without a count); may be empty.
using TKsefFetchProgress = std::function<void(const QString& AText, int ADone, int APlanned)>;
