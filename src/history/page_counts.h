// A run's counts from the pages the history holds of it, by proof::RunCounts
// alone: the writer counts a run again at each of its pages, and the schema's
// steps every run of an older file, so no SQL of the history says what
// "shown" or "not followed" means.
#pragma once

#include "proof/page_outcome.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>

#include <optional>

namespace tarnel::history {

// The counts of `run`'s pages, or of every run's when none is given, by the
// run's id; a run without pages is left out. False, with the error, when
// the pages could not be read.
bool countPages(const QSqlDatabase &database, std::optional<qint64> run,
    QHash<qint64, proof::RunCounts> *counts, QSqlError *error);

} // namespace tarnel::history
