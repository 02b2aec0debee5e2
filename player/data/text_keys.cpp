/*
 * Reads decimal values out of plain text without ever failing on a number: blanks and a sign are
 * passed, and values too large are held at the 32-bit ends. Key lookup and lists both build on
 * read_decimal.
 */
#include "player/data/text_keys.h"

#include <cstring>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t read_decimal(const char* text, const char** end) {
    const char* p = text;
    while (is_blank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        if (end) *end = text;
        return 0;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Growth stops above 2147483648, so a long row of digits cannot overflow 64 bits; the loop
        // still walks over them to put *end behind the whole number.
        if (value <= int64_t{INT32_MAX} + 1) value = value * 10 + (*p - '0');
    }
    if (end) *end = p;
    if (negative) return value > int64_t{INT32_MAX} ? INT32_MIN : int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

const char* find_key(const char* text, const char* key) {
    return std::strstr(text, key);
}

char* find_key(char* text, const char* key) {
    return std::strstr(text, key);
}

bool read_key_value(const char* text, const char* key, int32_t* value) {
    const char* found = find_key(text, key);
    if (!found) return false;
    *value = read_decimal(found + std::strlen(key));
    return true;
}

bool read_decimal_list(const char* text, int32_t* items, int32_t capacity, int32_t* count) {
    *count = 0;
    const char* end = std::strchr(text, ';');
    if (!end) return false;
    int32_t n = 0;
    const char* p = text;
    for (;;) {
        if (n == capacity) {
            *count = capacity + 1;
            return false;
        }
        const char* behind;
        items[n++] = read_decimal(p, &behind);
        const char* comma = std::strchr(behind, ',');
        // The search for a comma runs through the whole text, so one found behind the semicolon
        // belongs to something else and ends this list.
        if (!comma || comma > end) break;
        p = comma + 1;
    }
    *count = n;
    return true;
}
