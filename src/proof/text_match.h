// Case-blind comparison of UTF-8 text without a locale: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic fold to their small letters; other
// scripts have no case, or are compared as they are.
#pragma once

#include <string>
#include <string_view>

namespace tarnel::proof {

std::u32string foldedCodePoints(std::string_view utf8);
std::string utf8Of(std::u32string_view codePoints);
// Letters, digits and '-': what a host name's label is made of, in the
// scripts above. Han, kana and the like stand beside a name without a space.
bool isLabelCharacter(char32_t c);

} // namespace tarnel::proof
