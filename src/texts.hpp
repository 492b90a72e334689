// The texts the program prints about itself: version banner, usage, help,
// author block and copyright notice, each on the message stream.
#pragma once

#include <span>
#include <string_view>

namespace pairscan {

class Checker;
class OutputStream;

void print_lines(OutputStream& stream, std::span<const std::string_view> lines);

void show_version(Checker& checker);
// The banner, the line naming the unrecognized word when there is one, and
// the usage lines with the program name.
void show_usage(Checker& checker, std::string_view unrecognized = {});
// Like show_usage, with "Missing value for option [...]" in place of the
// unrecognized word.
void show_missing_value(Checker& checker, std::string_view option_word);
void show_help(Checker& checker);
void show_author(Checker& checker);
void show_copyright(Checker& checker);

}  // namespace pairscan
