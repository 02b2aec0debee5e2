#pragma once
// The text files of the player are keys, each followed by a decimal value, found by plain text
// search.

#include <cstdint>

// The decimal integer at text: leading blanks skipped, an optional sign, then digits (none give
// 0). Values beyond the 32-bit range are held at its ends. *end, when given, gets the first
// character behind the number (or text, when there are no digits).
int32_t read_decimal(const char* text, const char** end = nullptr);

// The first occurrence of key in text, or null.
const char* find_key(const char* text, const char* key);
// The same in a text that the caller rewrites in place.
char* find_key(char* text, const char* key);

// Reads the value behind the first occurrence of key in text; false when there is none.
bool read_key_value(const char* text, const char* key, int32_t* value);

// The numbers of a list at text: read as read_decimal reads them (a place without digits is 0),
// separated by "," and ended by the first ";". Fails without a ";" (*count 0) and with more than
// capacity numbers (*count capacity + 1).
bool read_decimal_list(const char* text, int32_t* items, int32_t capacity, int32_t* count);
