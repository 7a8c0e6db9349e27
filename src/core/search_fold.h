// Texts of the PC character set compared the way a teacher searches: case
// and accents do not count.
#pragma once
#include <string>

// The text folded: letters in lower case and without accents (é, É, è, ê, ë
// are e; ñ is n; ç is c; ß is ss; æ is ae; å is a). Other bytes stay.
std::string FoldForSearch(const std::string& cp437);

// A UTF-8 text folded the same way, into the PC character set: a letter the
// PC character set has no byte for (É, Í, Ó, Õ ...) folds to its base letter;
// any other character without a PC byte becomes "?".
std::string FoldUtf8ForSearch(const std::string& utf8);

// 1 when the folded text holds the folded part (an empty part is in every
// text), else 0.
int FoldedContains(const std::string& text, const std::string& part);
