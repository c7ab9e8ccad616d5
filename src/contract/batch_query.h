// The batch-query protocol: what a run sends to the service, and how many
// pages the window counts. The run logic, the window table and the built-in
// service all take it from here.
//
//   http://<host>/seo/seo.asp?url=<domain>/&page=52&auto=yes&ttime=<seconds>
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnel::batch_query {

inline constexpr std::int32_t pageCount = 52;

inline constexpr std::string_view scheme = "http://";
inline constexpr std::string_view path = "/seo/seo.asp";
inline constexpr std::string_view domainParameter = "url";
inline constexpr std::string_view pageCountParameter = "page";
inline constexpr std::string_view automaticParameter = "auto";
inline constexpr std::string_view periodParameter = "ttime";

// The domain is closed with a slash; the walk starts by itself.
inline constexpr std::string_view domainEnd = "/";
inline constexpr std::string_view automaticValue = "yes";

// The built-in service's own: the header that the pane's load of the batch
// page carries, with the run's pass, and the only request that makes a walk.
inline constexpr std::string_view walkPassHeader = "X-Tarnel-Walk";

// Progress captions of the window: "<k>/52".
inline constexpr std::string_view pageCountSuffix = "/52";
inline constexpr std::string_view noPage = "0/52";
inline constexpr std::string_view firstPage = "1/52";
inline constexpr std::string_view lastPage = "52/52";

} // namespace tarnel::batch_query
