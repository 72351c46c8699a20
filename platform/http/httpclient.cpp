/*
 * Sends one blocking HTTP POST through libcurl and sorts the result into an Outcome. post sets up
 * an easy handle whose three callbacks share one Transfer: onBody collects the answer, onHeader
 * keeps the latest status line, and onProgress calls the caller's pump and cancels when it returns
 * false. Handles frees the curl resources on every return. After curl_easy_perform, curl errors
 * are split into connect and transfer failures, and answers outside 2xx become HttpError with the
 * status line as the error text.
 */
#include "platform/http/httpclient.h"

#include <curl/curl.h>

#include <mutex>

namespace platform::http {

namespace {

void globalInit()
{
    // curl_global_init must run once per process before any handle is used; call_once ensures that
    // even with several threads calling post.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    QByteArray body;
    // Overwritten by each new status line, so after interim answers it holds the last one.
    QByteArray statusLine; // the last "HTTP/1.1 500 ..." line seen
    const std::function<bool()> *pump = nullptr;
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    t->body.append(data, qsizetype(size * count));
    // Returning less than size * count would make curl abort the transfer; everything is accepted
    // here.
    return size * count;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    // trimmed() removes the CRLF that ends each header line.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        t->statusLine = line;
    return size * count;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    // A null pointer or an empty std::function both mean "never cancel".
    if (t->pump && *t->pump && !(*t->pump)())
        return 1; // cancels the transfer
    return 0;
}

bool isConnectError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    // A URL that is malformed or uses a protocol other than http or https counts as a connect
    // failure, since no connection is tried at all.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return true;
    default:
        return false;
    }
}

// Frees the handle and the header list however post() leaves.
struct Handles {
    // curl_easy_init can return null; post checks for this before using the handle.
    CURL *curl = curl_easy_init();
    curl_slist *headers = nullptr;
    ~Handles()
    {
        curl_slist_free_all(headers);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

} // namespace

PostResult post(const PostRequest &request)
{
    globalInit();
    PostResult result;
    Handles h;
    if (!h.curl) {
        result.error = QStringLiteral("HTTP-Client konnte nicht angelegt werden");
        return result;
    }
    CURL *c = h.curl;
    Transfer t;
    // A pointer is enough, because curl_easy_perform is synchronous and the request outlives the
    // transfer.
    t.pump = &request.pump;
    // Zeroed, so an empty first byte means curl wrote no message and curl_easy_strerror is used
    // instead.
    char errbuf[CURL_ERROR_SIZE] = {};

    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Limits curl to these two protocols; any other scheme fails with CURLE_UNSUPPORTED_PROTOCOL,
    // which is treated as a connect failure.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which a multithreaded program cannot use
    // safely.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so request.body must stay alive until curl_easy_perform
    // returns, which it does here.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    // The explicit size makes bytes after a NUL go out too, instead of the body ending at the
    // first zero byte.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    if (request.totalTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Without NOPROGRESS set to 0 the xferinfo callback never runs, and pump would never be
    // called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const QByteArray contentType = "Content-Type: " + request.contentType;
    h.headers = curl_slist_append(h.headers, contentType.constData());
    // Some servers answer "100 Continue" badly; send the body at once.
    h.headers = curl_slist_append(h.headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
    // When no user agent is set, libcurl sends no User-Agent header.
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.constData());

    QByteArray proxyUrl, proxyUser, proxyPassword;
    if (request.proxy) {
        // The scheme is always http; host and port come from the request.
        proxyUrl = QStringLiteral("http://%1:%2").arg(request.proxy->host).arg(request.proxy->port).toUtf8();
        curl_easy_setopt(c, CURLOPT_PROXY, proxyUrl.constData());
        if (request.proxy->basicAuth) {
            proxyUser = request.proxy->user.toUtf8();
            proxyPassword = request.proxy->password.toUtf8();
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    } else {
        // An empty proxy keeps http_proxy and friends from the environment out.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }

    const CURLcode code = curl_easy_perform(c);
    // Clears the local copy of the password once curl no longer needs it.
    proxyPassword.fill('\0');

    long status = 0;
    // Stays 0 when no answer arrived, for example when the connection was refused.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    // The body is kept for every outcome, including error statuses.
    result.body = t.body;

    if (code != CURLE_OK) {
        curl_off_t connectTime = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime);
        // A time-out before the connection stood is a connect failure too.
        const bool connectTimeout = code == CURLE_OPERATION_TIMEDOUT && connectTime == 0;
        result.outcome = (isConnectError(code) || connectTimeout) ? Outcome::ConnectFailed
                                                                  : Outcome::TransferFailed;
        // curl's own buffer usually gives more detail than the generic text for the code.
        result.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(code));
        return result;
    }
    if (status < 200 || status >= 300) {
        result.outcome = Outcome::HttpError;
        // The fallback text carries only the number, for example "HTTP-Status 404".
        result.error = t.statusLine.isEmpty() ? QStringLiteral("HTTP-Status %1").arg(status)
                                              : QString::fromLatin1(t.statusLine);
        return result;
    }
    result.outcome = Outcome::Ok;
    return result;
}

} // namespace platform::http
