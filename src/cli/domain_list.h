// The domains of a command-line run, in order: the arguments, then each
// domains file's lines. They are held as their UTF-8 bytes in one block, so
// that a list of a million domains costs its bytes and no more, and what is
// read is bounded: a file or standard input past these limits is refused
// whole, before any run starts.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

namespace tarnel::cli {

// Of each domains file (or standard input), and of all domains together.
inline constexpr qint64 largestDomainsBytes = 32 * 1024 * 1024;
inline constexpr qsizetype longestDomainsLineBytes = 4096;

class DomainList final {
public:
    // A domain holds no NUL, which ends each in the block.
    void append(QStringView domain);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    qint64 heldBytes() const { return m_bytes.size(); }

    // The domains one after another: `position` starts at 0 and is moved
    // past the one returned; nullopt after the last.
    std::optional<QString> next(qsizetype &position) const;

private:
    QByteArray m_bytes;
    qsizetype m_count = 0;
};

// Reads a domains file into `into`: one domain a line, "#" to the line's end
// a comment, blank lines and the blanks around a domain ignored. Returns why
// it cannot be taken (a line or the whole too long, not UTF-8 text), worded
// to follow "the domains file 'name' "; a read error is the device's to tell.
std::optional<QString> readDomains(QIODevice &input, DomainList &into);

} // namespace tarnel::cli
