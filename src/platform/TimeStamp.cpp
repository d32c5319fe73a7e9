/*
 * Formats a time in local time as a fixed-width line in the manner of ctime, ending with a
 * newline, into a buffer of kSize characters. Now formats the current time.
 */
#include "platform/TimeStamp.h"

#include <cstdio>

#include "platform/LocalTime.h"

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void TimeStamp::Format(std::time_t when, char (&dest)[kSize]) {
    const std::tm local = LocalTime(when);
    // The modulo operations keep the day and month indices inside their tables, and the year is
    // limited to four digits. The day of the month is padded with a zero, unlike in ctime.
    std::snprintf(dest, kSize, "%s %s %02d %02d:%02d:%02d %04d\n", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, (local.tm_year + 1900) % 10000);
}

void TimeStamp::Now(char (&dest)[kSize]) {
    Format(std::time(nullptr), dest);
}
