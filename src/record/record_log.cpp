/*
 * Warnings under this category show by default; lower levels do not.
 */
#include "record/record_log.h"

namespace tarnel::record {

Q_LOGGING_CATEGORY(recordLog, "tarnel.record", QtWarningMsg)

} // namespace tarnel::record
