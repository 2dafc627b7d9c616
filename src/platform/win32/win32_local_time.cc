#include "platform/win32/win32_local_time.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace prtupg {

namespace {

// The years of the zone's table of rules ("Dynamic DST" of its key);
// nullopt for a zone without one.
std::optional<std::pair<int, int>> table_years(const DYNAMIC_TIME_ZONE_INFORMATION& zone) {
  std::wstring key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\";
  key += zone.TimeZoneKeyName;
  key += L"\\Dynamic DST";
  DWORD years[2] = {0, 0};
  const wchar_t* names[2] = {L"FirstEntry", L"LastEntry"};
  for (int i = 0; i < 2; ++i) {
    DWORD size = sizeof years[i];
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), names[i], RRF_RT_REG_DWORD, nullptr,
                     &years[i], &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
  }
  if (years[0] > years[1]) return std::nullopt;
  return std::make_pair(static_cast<int>(years[0]), static_cast<int>(years[1]));
}

// The system's zone as it was first asked for, and the rules of the years
// asked for since.
struct SystemZone {
  DYNAMIC_TIME_ZONE_INFORMATION zone = {};
  bool by_year = false;  // the zone is known by name and keeps daylight time
  std::optional<std::pair<int, int>> years;
  std::mutex mutex;
  std::map<int, std::optional<TIME_ZONE_INFORMATION>> rules;

  std::optional<TIME_ZONE_INFORMATION> rules_of(int year) {
    if (year < 1601 || year > 30827) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex);
    auto known = rules.find(year);
    if (known != rules.end()) return known->second;
    // Windows gives the table's first year's rules for the years before
    // it; Wine gives today's, which are wrong for them (New York in 1998).
    int asked = years ? std::clamp(year, years->first, years->second) : year;
    TIME_ZONE_INFORMATION found;
    std::optional<TIME_ZONE_INFORMATION> result;
    if (by_year && GetTimeZoneInformationForYear(static_cast<USHORT>(asked), &zone, &found)) {
      result = found;
    } else if (GetTimeZoneInformation(&found) != TIME_ZONE_ID_INVALID) {
      result = found;
    }
    rules.emplace(year, result);
    return result;
  }
};

}  // namespace

ZoneRules system_zone_rules() {
  auto system = std::make_shared<SystemZone>();
  system->by_year = GetDynamicTimeZoneInformation(&system->zone) != TIME_ZONE_ID_INVALID &&
                    !system->zone.DynamicDaylightTimeDisabled && system->zone.TimeZoneKeyName[0];
  if (system->by_year) system->years = table_years(system->zone);
  return [system](int year) { return system->rules_of(year); };
}

std::optional<SYSTEMTIME> local_time_of(const SYSTEMTIME& utc, const ZoneRules& rules) {
  // The rules of the UTC year first; when the local time falls in another
  // year (near New Year), that year's rules decide.
  int year = utc.wYear;
  SYSTEMTIME local = {};
  for (int pass = 0; pass < 2; ++pass) {
    std::optional<TIME_ZONE_INFORMATION> zone = rules(year);
    if (!zone || !SystemTimeToTzSpecificLocalTime(&*zone, &utc, &local)) return std::nullopt;
    if (local.wYear == year) break;
    year = local.wYear;
  }
  return local;
}

std::optional<SYSTEMTIME> utc_time_of(const SYSTEMTIME& local, const ZoneRules& rules) {
  std::optional<TIME_ZONE_INFORMATION> zone = rules(local.wYear);
  SYSTEMTIME utc = {};
  if (!zone || !TzSpecificLocalTimeToSystemTime(&*zone, &local, &utc)) return std::nullopt;
  return utc;
}

}  // namespace prtupg
