/*
 * Maps each Quantity to its archive column name, its CSV header and its decimals through a single
 * table indexed by the enum's integer value. The table's rows must therefore stay in the enum's
 * order, and there must be exactly QuantityCount of them. The three functions only look up that
 * row.
 */
#include "quantity.h"

namespace {

// One row per quantity. Humidities and the UV index carry 0 decimals; every other quantity carries
// 1.
struct QuantityInfo
{
    const char *column;
    const char *csv;
    int decimals;
};

constexpr QuantityInfo infos[QuantityCount] = {
    {"indoor_temperature", "indoor_temperature_c", 1},
    {"indoor_humidity", "indoor_humidity_pct", 0},
    {"outdoor_temperature", "outdoor_temperature_c", 1},
    {"outdoor_humidity", "outdoor_humidity_pct", 0},
    {"absolute_pressure", "absolute_pressure_hpa", 1},
    {"relative_pressure", "relative_pressure_hpa", 1},
    {"wind_speed", "wind_speed_ms", 1},
    {"wind_gust", "wind_gust_ms", 1},
    {"wind_direction", "wind_direction_deg", 1},
    {"rain", "rain_mm", 1},
    {"dew_point", "dew_point_c", 1},
    {"wind_chill", "wind_chill_c", 1},
    {"heat_index", "heat_index_c", 1},
    {"feels_like", "feels_like_c", 1},
    {"illuminance", "illuminance_lux", 1},
    {"solar_radiation", "solar_radiation_wm2", 1},
    {"uv_index", "uv_index", 0},
};

} // namespace

const char *quantityColumn(Quantity quantity)
{
    // There is no range check: the quantity must be one of the enum's values, or the index runs
    // past the table.
    return infos[int(quantity)].column;
}

const char *quantityCsvName(Quantity quantity)
{
    return infos[int(quantity)].csv;
}

int quantityDecimals(Quantity quantity)
{
    return infos[int(quantity)].decimals;
}
