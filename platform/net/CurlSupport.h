#pragma once
// Shared libcurl set-up of the network layer (internal): the library opened by its soname with the first
// transfer (its TLS, Kerberos and LDAP chain stays out of the program's start), one global initialisation,
// an owned easy handle, the options every transfer gets (verification on, no signals) and the error text
// of a failed transfer.

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <memory>

#define ARDENO_CURL_FUNCTIONS(X) \
    X(curl_global_init) \
    X(curl_easy_init) \
    X(curl_easy_setopt) \
    X(curl_easy_getinfo) \
    X(curl_easy_perform) \
    X(curl_easy_reset) \
    X(curl_easy_cleanup) \
    X(curl_easy_strerror) \
    X(curl_slist_append) \
    X(curl_slist_free_all) \
    X(curl_multi_init) \
    X(curl_multi_add_handle) \
    X(curl_multi_remove_handle) \
    X(curl_multi_perform) \
    X(curl_multi_info_read) \
    X(curl_multi_timeout) \
    X(curl_multi_poll) \
    X(curl_multi_cleanup)

// The functions of the opened library, under libcurl's own names.
struct TCurlApi {
#define ARDENO_CURL_MEMBER(name) decltype(&::name) name = nullptr;
    ARDENO_CURL_FUNCTIONS(ARDENO_CURL_MEMBER)
#undef ARDENO_CURL_MEMBER
};

// The soname the program opens ("libcurl.so.4").
extern const char* const NetCurlSoname;
// Opens a libcurl by its soname and takes its functions; null with the loader's reason when it cannot
// (a missing file, a missing function). No global initialisation here.
std::unique_ptr<const TCurlApi> NetOpenCurlLibrary(const char* ASoname, QString& AReason);
// The program's libcurl, opened and initialised once per process; raises ENetError with the reason when
// it cannot be opened or started.
const TCurlApi& NetCurl();

struct TCurlEasyDeleter {
    void operator()(CURL* AHandle) const { NetCurl().curl_easy_cleanup(AHandle); }
};
using TCurlEasy = std::unique_ptr<CURL, TCurlEasyDeleter>;

struct TCurlSlistDeleter {
    void operator()(curl_slist* AList) const { NetCurl().curl_slist_free_all(AList); }
};
using TCurlSlist = std::unique_ptr<curl_slist, TCurlSlistDeleter>;

// A new handle with certificate and host-name checks on, signals off and the time-outs set (a time-out of
// 0 or less: 30 s to connect, 300 s for the whole exchange - never unlimited).
// Raises ENetError when libcurl cannot be opened or started.
TCurlEasy NetNewCurlHandle(int AConnectTimeoutSeconds, int ATimeoutSeconds);
// Puts those options on a handle again (after curl_easy_reset, which keeps its open connections);
// the connection time-out and the whole exchange's deadline in milliseconds.
void NetSetCurlDefaults(CURL* AHandle, long AConnectTimeoutMs, long ADeadlineMs);
// Appends a line to a list; raises ENetError when out of memory.
void NetSlistAppend(TCurlSlist& AList, const QByteArray& ALine);
// The Polish text of a failed transfer for the user; libcurl's own text (the error buffer when filled,
// else its text of the code) goes to the log hook.
QString NetCurlErrorText(CURLcode ACode, const char* AErrorBuffer);
// The Polish text of a libcurl code alone.
QString NetCurlCodeText(CURLcode ACode);
