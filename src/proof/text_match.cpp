/*
 * Decodes UTF-8 into code points folded to small letters, encodes code points back, and tells
 * which of them may belong to a host label. Folding maps one code point to exactly one, so places
 * and lengths in a folded text line up with its code points.
 */
#include "proof/text_match.h"

namespace tarnel::proof {

namespace {

char32_t folded(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    if (c >= 0x100 && c < 0x180) {
        if (c == 0x178)
            return 0xFF;
        // Capital and small letters alternate in this block, but which of them is even changes by
        // range: U+0100 goes to U+0101, U+0139 to U+013A. U+0130, the dotted capital I, is left
        // alone, as its small form is not the next code point.
        const bool upperIsEven = (c < 0x138 && c != 0x130) || (c >= 0x14A && c < 0x178);
        const bool upperIsOdd = (c >= 0x139 && c < 0x149) || (c >= 0x179 && c < 0x17F);
        if ((upperIsEven && c % 2 == 0) || (upperIsOdd && c % 2 == 1))
            return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    // Both small sigmas become one, so a word matches wherever the letter stands in it.
    if (c == 0x3C2) // final sigma
        return 0x3C3;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These capitals lie 80 before their small letters: U+0401 goes to U+0451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

} // namespace

std::u32string foldedCodePoints(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = 1;
        char32_t c = lead;
        if (lead >= 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            c = 0xFFFD; // a stray continuation byte
        }
        // A sequence cut off by the end of the text becomes one replacement character and ends the
        // decoding, which keeps the loop below within bounds.
        if (i + std::size_t(length) > utf8.size()) {
            out.push_back(0xFFFD);
            break;
        }
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
        out.push_back(folded(c));
        i += std::size_t(length);
    }
    return out;
}

std::string utf8Of(std::u32string_view codePoints)
{
    std::string out;
    for (const char32_t c : codePoints) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool isLabelCharacter(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')
        || c == U'-')
        return true;
    // U+00D7 and U+00F7 are the multiplication and division signs amid the letters.
    if (c >= 0xC0 && c <= 0x24F)
        return c != 0xD7 && c != 0xF7;
    return (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF);
}

} // namespace tarnel::proof
