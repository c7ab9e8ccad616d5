// The text of a webmaster tool's export, as its site or a spreadsheet saved
// it: UTF-8 with or without a byte-order mark, or UTF-16 (LE or BE) with
// one; and its records, in CSV with "," ";" or tab between the fields.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace tarnel::history {

enum class TextProblem {
    binary, // NUL bytes or characters: not a text file
    encoding, // neither UTF-8 nor UTF-16 with a byte-order mark
};

std::variant<QString, TextProblem> decodeExportText(const QByteArray &bytes);

// The records of `text`, their fields unquoted ("" inside quotes is one ");
// CRLF, LF or CR ends a record outside quotes, and blank records are left
// out. The separator is the one a leading "sep=" line names (a spreadsheet's
// hint, then skipped), else whichever of , ; and tab the first record holds
// most of outside quotes.
QList<QStringList> csvRecords(const QString &text);

} // namespace tarnel::history
