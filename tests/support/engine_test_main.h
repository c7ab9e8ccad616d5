// The main() of a test that drives the real engine against the local server:
// the engine's process switches first, then the application, then the server,
// whose port the stand-in host names must know before the engine starts.
#pragma once

#include "browser/browser_process.h"
#include "support/local_http_server.h"
#include "support/standin_network.h"

#include <QApplication>
#include <QTest>

namespace tarnel::testing {

template <typename Test> int runEngineTest(int argc, char **argv)
{
    browser::prepareProcess();
    QApplication application(argc, argv);
    LocalHttpServer server;
    useStandInHosts(server.port());
    Test test(server);
    return QTest::qExec(&test, argc, argv);
}

} // namespace tarnel::testing
