/*
 * Runs HttpRequest::get against a loopback listener with a canned reply and against targets that
 * cannot work, keeping the returned error code apart from the HTTP status.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Error.h"
#include "platform/http/HttpRequest.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/Patience.h"

using plat::HttpRequest;
using velmora::test::LoopbackListener;

TEST(HttpRequest, SendsOneGetAndReportsTheReply) {
    LoopbackListener server("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    long status = 0;
    // A 404 still returns 0, since the exchange itself went through; the server's answer shows
    // only in status. The path goes in without its leading slash, which the request line then has.
    EXPECT_EQ(HttpRequest::get(u"Example", u"127.0.0.1", server.port(), u"de/page.asp", 5000, &status), 0u);
    EXPECT_EQ(status, 404);
    velmora::test::eventually([&] { return !server.lastRequest().empty(); });
    EXPECT_EQ(server.lastRequest().rfind("GET /de/page.asp HTTP/1.1\r\n", 0), 0u) << server.lastRequest();
    EXPECT_NE(server.lastRequest().find("User-Agent: Example\r\n"), std::string::npos);
}

TEST(HttpRequest, FailsOnRefusedPortsAndBadHosts) {
    EXPECT_NE(HttpRequest::get(u"Example", u"127.0.0.1", LoopbackListener::closedPort(), u"x", 2000), 0u);
    // A malformed or empty host counts as a bad parameter, while the refused port above may give
    // any nonzero code.
    EXPECT_EQ(HttpRequest::get(u"Example", u"evil.example/@x", 80, u"x", 2000), DWORD(plat::kErrInvalidParameter));
    EXPECT_EQ(HttpRequest::get(u"Example", u"", 80, u"x", 2000), DWORD(plat::kErrInvalidParameter));
}
