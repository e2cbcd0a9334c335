#pragma once
// The TLS client context every secure client of ours uses (native builds only).

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

#include "net/io/socket.h"

namespace net {

// A client context that checks peers against the system's CA store and the extra trust; nullptr,
// with why, when the store or the extra certificates cannot be read.
std::shared_ptr<boost::asio::ssl::context> make_tls_context(const TlsTrust& trust, std::string& why);

}  // namespace net
