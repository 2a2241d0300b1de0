// The five libcurl functions Tesseract refers to, none of which fetches anything: a picture named
// by URL fails to load. Loaded in place of libcurl, they keep libcurl and its TLS, LDAP, SSH and
// HTTP/2 libraries (about 5 MB once mapped and started) out of the app.

namespace {
constexpr int failedInit = 2; // CURLE_FAILED_INIT
}

extern "C" {

void* curl_easy_init()
{
    return nullptr;
}

int curl_easy_setopt(void*, int, ...)
{
    return failedInit;
}

int curl_easy_perform(void*)
{
    return failedInit;
}

void curl_easy_cleanup(void*) {}

const char* curl_easy_strerror(int)
{
    return "reading from a URL is not available";
}
}
