/*
 * localtime_s fills the caller's struct rather than a shared one.
 */
#include "platform/LocalTime.h"

std::tm LocalTime(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);
    return local;
}
