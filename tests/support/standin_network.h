// Stand-in host names for tests of the real engine.
//
// The test suite's build settings name hosts under tarnel.test (see
// tests/CMakeLists.txt). Chromium's host resolver rules send every such name
// to the local server, and refuse to resolve any other name, so that nothing
// a test loads can leave the machine. Loopback addresses (127.0.0.*) keep working.
//
//   QApplication app(argc, argv);
//   tarnel::testing::LocalHttpServer server;
//   tarnel::testing::useStandInHosts(server.port());
//   tarnel::browser::Engine engine;   // the engine starts after this
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tarnel::testing {

inline constexpr char standInDomain[] = "tarnel.test";

// The Chromium switch, quoted as QTWEBENGINE_CHROMIUM_FLAGS needs it (the
// rules contain spaces), e.g.
// "--host-resolver-rules=MAP *.tarnel.test 127.0.0.1:4711, MAP * ~NOTFOUND, ..."
QByteArray standInHostRulesSwitch(quint16 port);

// Appends that switch to QTWEBENGINE_CHROMIUM_FLAGS, keeping what is there.
// Chromium reads the variable once, when the first profile or page is
// created: call this before, and only once per process.
void useStandInHosts(quint16 port);

} // namespace tarnel::testing
