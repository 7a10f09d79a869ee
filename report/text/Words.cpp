#include "text/Words.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr char kMinus[] = "\u2212";

}  // namespace

double Tenths(double value)
{
    return std::rint(value * 10.0) / 10.0;
}

std::string Level(double value, bool withPlus)
{
    if (std::isnan(value)) {
        return "nan";
    }
    const double tenths = Tenths(value);
    std::string sign;
    if (tenths < 0.0) {
        sign = kMinus;
    } else if (withPlus && tenths > 0.0) {
        sign = "+";
    }
    if (std::isinf(value)) {
        return sign + "inf";
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.1f", std::fabs(tenths));
    return sign + digits;
}

std::string Clock(double seconds)
{
    if (!std::isfinite(seconds)) {
        return "--:--.-";
    }
    const auto tenths = static_cast<long long>(std::rint(std::fmax(seconds, 0.0) * 10.0));
    const long long whole = tenths / 10;
    char text[48];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", whole / 3600, whole / 60 % 60, whole % 60,
                      tenths % 10);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld.%lld", whole / 60, whole % 60, tenths % 10);
    }
    return text;
}

std::string ClockUp(double seconds)
{
    // A margin for the steps' ends, sums of tenths that fall a little over.
    return Clock(std::ceil(seconds * 10.0 - 1e-6) / 10.0);
}

std::string TickLabel(double seconds, bool hours)
{
    const auto whole = static_cast<long long>(std::rint(std::fmax(seconds, 0.0)));
    char text[48];
    if (hours) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

std::string IsoTime(std::int64_t secondsSince1970)
{
    const auto moment = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    if (!::localtime_r(&moment, &local)) {
        return "";
    }
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return std::string(text) + zone;
}

std::string Counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string UpperFirst(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

std::string LowerFirst(std::string text)
{
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}
