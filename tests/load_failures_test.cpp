// How the engine's word on a finished load reads as a failure, for the
// errors a loopback test cannot bring about as well as for those it can.
#include "browser/load_failures.h"

#include <gtest/gtest.h>

using namespace tarnel;
using browser::loadOutcome;
using Info = QWebEngineLoadingInfo;
using ui::LoadFailure;

namespace {

// One row of the table: what the engine reports, and what must be made of it. The name becomes the
// last part of the test's name, so it must differ from row to row and hold only letters, digits
// and underscores.
struct Case {
    const char *name;
    Info::LoadStatus status;
    Info::ErrorDomain domain;
    int code;
    LoadFailure failure;
    // Compared only when a failure is expected. The 0 in the rows with LoadFailure::none is a
    // filler: the row for status 304 passes whatever status comes back.
    int reported;
};

class LoadOutcomeTest : public ::testing::TestWithParam<Case> { };

TEST_P(LoadOutcomeTest, ReadsAsItsFailure)
{
    const Case &c = GetParam();
    const browser::LoadOutcome outcome = loadOutcome(c.status, c.domain, c.code);
    EXPECT_EQ(outcome.failure, c.failure);
    // Without a failure the status is left open, so loadOutcome may put anything there.
    if (c.failure != LoadFailure::none) {
        EXPECT_EQ(outcome.status, c.reported);
    }
}

constexpr auto failed = Info::LoadFailedStatus;
constexpr auto connection = Info::ConnectionErrorDomain;

// The code alone does not decide, so keep rows that differ in one value only. LoadSucceededStatus
// with HttpStatusCodeDomain gives none for 200 and 304 but httpStatus for 503. Code -3 gives none
// both as a stopped and as a failed load. Connection errors split by code: -105 is unknownHost,
// -102 refused, -7 and -118 timedOut, while -20 falls to the general network failure.
INSTANTIATE_TEST_SUITE_P(EngineReports, LoadOutcomeTest,
    ::testing::Values(Case{"loaded", Info::LoadSucceededStatus, Info::HttpStatusCodeDomain, 200,
                          LoadFailure::none, 0},
        Case{
            "about_blank", Info::LoadSucceededStatus, Info::NoErrorDomain, 0, LoadFailure::none, 0},
        // A later write, or a stop, ends a load so.
        Case{"stopped", Info::LoadStoppedStatus, Info::InternalErrorDomain, -3, LoadFailure::none,
            0},
        Case{"aborted", failed, Info::InternalErrorDomain, -3, LoadFailure::none, 0},
        Case{"name_not_resolved", failed, connection, -105, LoadFailure::unknownHost, -105},
        Case{"dns_domain", failed, Info::DnsErrorDomain, -800, LoadFailure::unknownHost, -800},
        Case{"refused", failed, connection, -102, LoadFailure::refused, -102},
        Case{"address_unreachable", failed, connection, -109, LoadFailure::unreachable, -109},
        Case{"internet_disconnected", failed, connection, -106, LoadFailure::unreachable, -106},
        Case{"connection_timed_out", failed, connection, -118, LoadFailure::timedOut, -118},
        Case{"timed_out", failed, connection, -7, LoadFailure::timedOut, -7},
        Case{"status_500", failed, Info::HttpStatusCodeDomain, 500, LoadFailure::httpStatus, 500},
        Case{"status_404", failed, Info::HttpStatusCodeDomain, 404, LoadFailure::httpStatus, 404},
        // Reported as loaded, but an error status all the same.
        Case{"status_503_loaded", Info::LoadSucceededStatus, Info::HttpStatusCodeDomain, 503,
            LoadFailure::httpStatus, 503},
        Case{"status_304", Info::LoadSucceededStatus, Info::HttpStatusCodeDomain, 304,
            LoadFailure::none, 0},
        Case{"certificate", failed, Info::CertificateErrorDomain, -202, LoadFailure::certificate,
            -202},
        Case{"empty_response", failed, Info::HttpErrorDomain, -324, LoadFailure::network, -324},
        Case{"blocked", failed, connection, -20, LoadFailure::network, -20}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
