#pragma once
// libcurl's functions, reached through one table. Where the build opens
// libcurl at run time (desktop Linux: OVRILLA_CURL_AT_RUN_TIME), the library
// is loaded by the first request that really goes out or the first address
// only libcurl can read: a headless run, which reaches nothing but this
// machine, loads neither libcurl nor the libraries it brings (TLS, Kerberos,
// LDAP, SSH) unless it talks to a stand-in; elsewhere the table holds the
// linked functions.
//
//   if (const rt::net::CurlApi* curl = rt::net::curlApi()) CURL* easy = curl->easy_init();
#include <curl/curl.h>

namespace rt::net {

// Every libcurl function the runtime calls.
#define OVRILLA_CURL_FUNCTIONS(X)                                                                           \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror) X(free)      \
  X(slist_append) X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) \
  X(multi_wait) X(multi_info_read) X(url) X(url_cleanup) X(url_get) X(url_set)

struct CurlApi {
#define OVRILLA_CURL_SLOT(name) decltype(&curl_##name) name;
  OVRILLA_CURL_FUNCTIONS(OVRILLA_CURL_SLOT)
#undef OVRILLA_CURL_SLOT
};

// The table, initialised (curl_global_init), or null when libcurl cannot be
// loaded (logged once: the game goes on without network).
const CurlApi* curlApi();
// Whether the table has been asked for in this process (libcurl loaded).
bool curlApiLoaded();

}  // namespace rt::net
