#pragma once
// The 8-bit "system code page" of names in record files and of the text files
// written from string lists: windows-1252, decided here only.
#include <QString>
#include <string>
#include <string_view>

namespace scrivo::cp {
std::string ToAnsi(const QString &s);  // unmappable characters become '?'
QString FromAnsi(std::string_view bytes);
}
