/*
 * Maps curl result codes to short error texts, folding related codes into one; an empty text means
 * success.
 */
#include <curl/curl.h>

#include "engine/net/reply.h"

namespace qh::net_detail {

std::string CurlErrorText(int curlCode) {
  switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return {};
    case CURLE_COULDNT_RESOLVE_HOST: return "Cannot resolve destination host";
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve proxy";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_URL_MALFORMAT: return "Malformed URL";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    // Handshake, peer verification and certificate problems all read the same.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return "Unable to complete SSL connection";
    case CURLE_GOT_NOTHING: return "Received no data in response";
    case CURLE_SEND_ERROR: return "Failed to transmit data";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return "Failed to receive data";
    // OnBody refuses an oversized body by returning 0, which curl reports as a write error, so
    // both codes stand for the size limit.
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED: return "Response too large";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
    case CURLE_OUT_OF_MEMORY: return "Out of memory";
    // Also reached by the -1 that the worker passes when a transfer cannot be added.
    default: return "Unknown Error";
  }
}

}  // namespace qh::net_detail
