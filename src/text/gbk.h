// GBK at the contract's surface: controls hold Unicode, handlers see bytes.
#pragma once

#include "contract/contract.h"

#include <QString>

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace tarnel::text {

// Raised when memory for a text handed to a handler cannot be had.
class TextAllocationError final : public std::runtime_error {
public:
    explicit TextAllocationError(std::size_t bytes)
        : std::runtime_error("text allocation failed")
        , m_bytes(bytes)
    {
    }
    std::size_t bytes() const { return m_bytes; }

private:
    std::size_t m_bytes;
};

// Bytes that do not form a GBK character become U+FFFD.
QString fromGbk(std::string_view gbk);

// Characters that GBK cannot hold become "?", as the ANSI conversion does.
// Throws TextAllocationError when the copy cannot be allocated.
ui::Text toGbk(const QString &text);

// The text as GBK bytes, for texts written in this source as UTF-8.
ui::Text gbkFromUtf8(std::string_view utf8);

} // namespace tarnel::text
