#pragma once
// Shared libcurl set-up of the network layer (internal): one global initialisation, an owned easy handle,
// the options every transfer gets (verification on, no signals) and the error text of a failed transfer.

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <memory>

struct TCurlEasyDeleter {
    void operator()(CURL* AHandle) const { curl_easy_cleanup(AHandle); }
};
using TCurlEasy = std::unique_ptr<CURL, TCurlEasyDeleter>;

struct TCurlSlistDeleter {
    void operator()(curl_slist* AList) const { curl_slist_free_all(AList); }
};
using TCurlSlist = std::unique_ptr<curl_slist, TCurlSlistDeleter>;

// A new handle with certificate and host-name checks on, signals off and the time-outs set (a time-out of
// 0 or less: 30 s to connect, 300 s for the whole exchange - never unlimited).
// Raises ENetError when libcurl cannot start.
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
