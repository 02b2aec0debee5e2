#pragma once
// The command line of the player: which face the program shows.

#include <cstdint>
#include <string>
#include <vector>

// At most this many tokens count, including the slot of the program itself.
constexpr int max_command_tokens = 15;

// The text after the program's name split at white space (space, tab, line feed, vertical tab,
// form feed, carriage return), with quotation marks taken as ordinary characters; at most
// max_command_tokens − 1 tokens.
std::vector<std::string> command_tokens(const char* text);

// A decimal number at the start of the token: blanks skipped, an optional sign, then digits up to
// the first non-digit; 0 without digits. Values beyond 32 bits saturate.
int32_t read_decimal(const std::string& token);

// Sets start_mode, test_show, test_item and preview_parent from the command line (the text after
// the program's name). The switch letter is the second character of the first token, lower-cased.
// A screen-saver host's command line (is_host_command_line) sets host_show and host_options
// instead, and the Preview mode into the host's window; one that does not read gives NoMode and
// host_problem.
void parse_command_line(const char* text);

// What is wrong with a host's command line that gave NoMode; "" otherwise.
extern std::string host_problem;
